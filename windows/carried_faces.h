// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace talumo::windows {

// The program carries the faces it draws in (the Liberation styles the layouts and the figures'
// labels use, compiled in as ":/faces/<file>"), so that nothing it shows depends on the faces of
// the desktop or of the machine that built it. Adds them to the toolkit's faces; where the
// desktop has faces of the same family and style (another version of Liberation), the toolkit
// draws with these, the application's. Once, with a QGuiApplication, after the font
// configuration has been read.
void addCarriedFaces();

} // namespace talumo::windows
