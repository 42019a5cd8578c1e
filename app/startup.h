// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QApplication;

namespace talumo::app {

// What the program sets once before the first window: the faces the layouts name mapped to
// installed faces, the classic 3-D look, Qt's own texts in Portuguese, and the icon of every
// window.
void prepareApplication(QApplication& app);

} // namespace talumo::app
