// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace talumo::app {

// Whether something maximizes a window the program asks to be maximized: the window manager of
// an X server, if it has one that says it can, or any other window system. Under a bare X server
// (a kiosk, a remote session without a window manager) nothing does.
bool windowsCanBeMaximized();

// A window just asked to be maximized gets the screen's available area from the program itself
// where nothing else would give it, as maximizing would: at its restored size the layouts do not
// fit, and the buttons at the bottom would be out of reach.
void maximizeWhereNothingElseDoes(QWidget& window);

} // namespace talumo::app
