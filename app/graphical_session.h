// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Started where there is no screen (a text console, ssh without X forwarding, a service), Qt would
// abort with a core dump and a message about reinstalling. The program says instead, in
// Portuguese, that it needs a graphical session, and exits with status 1.

namespace talumo::app {

// The display check, one per platform. On Linux, false when nothing names a platform for the
// windows: neither DISPLAY nor WAYLAND_DISPLAY nor QT_QPA_PLATFORM is set, and there is no
// -platform option; it then prints the explanation. On Windows always true: where nothing names
// a platform it picks the Windows one with FreeType's font engine (graphical_session_windows.cpp).
bool graphicalSessionNamed(int argc, char* argv[]);

// The explanation, with `what` went wrong first: on standard error on Linux, in a message box on
// Windows, where the program has no console.
void explainNoSession(const char* what);

// Whether the command line has a -platform option.
bool platformOnCommandLine(int argc, char* argv[]);

// From here on, a platform plugin that fails to start (an X server that cannot be reached, an
// unknown QT_QPA_PLATFORM) prints the explanation and ends the program with status 1. Qt reports
// that failure as a fatal message from QApplication's constructor; later fatal messages keep
// Qt's own handling.
void exitCleanlyOnPlatformFailure();

} // namespace talumo::app
