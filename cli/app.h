// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace talumo::batch {

// The whole command: reads the arguments, does what they ask and returns the exit status
// (0 done, 1 some rows had errors, 2 nothing could be done). Creates the application object
// itself: a QGuiApplication only when a case report is asked for.
int runCommand(int argc, char** argv);

} // namespace talumo::batch
