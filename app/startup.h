// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

class QApplication;

namespace talumo::app {

// Does on a worker thread, while the main thread starts the toolkit, what needs no window system:
// reads the font configuration (fontconfig's files and caches, several milliseconds, with the
// desktop's faces of the families the program carries left out: faces/carried_faces.h) and, on
// Linux where the toolkit's accessibility goes through the session bus, opens the toolkit's
// connection to that bus. Made first thing in main(), with main's arguments; wait() before
// anything resolves or adds a font (the program adds its own faces in prepareApplication()), so
// that the toolkit finds this configuration and does not read one of its own.
class StartUpWorker {
public:
    StartUpWorker(int argc, char* argv[]);
    ~StartUpWorker();
    StartUpWorker(const StartUpWorker&) = delete;
    StartUpWorker& operator=(const StartUpWorker&) = delete;
    void wait();

private:
    std::thread worker_;
};

#if defined(__linux__)
// Whether the toolkit's accessibility will connect to the session bus, which StartUpWorker then
// opens: it does on X11 and Wayland, the platforms the toolkit starts where nothing names another
// (the -platform option, else QT_QPA_PLATFORM); offscreen, as the tests run, it does not.
bool platformUsesSessionBus(int argc, char* argv[]);
#endif

// What the program sets once before the first window, after StartUpWorker::wait(): the faces the
// program carries, with the faces the layouts name mapped to them, the classic 3-D look and the
// icon of every window.
void prepareApplication(QApplication& app);

// Qt's own texts in Portuguese (an entry's context menu, the buttons of message boxes), with a
// QApplication; once, later calls do nothing. The opening window shows none of them: the registry
// loads them after its first frame or before another window.
void loadQtTexts();

} // namespace talumo::app
