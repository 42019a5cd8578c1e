// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

class QApplication;

namespace talumo::app {

// Reads the font configuration (fontconfig's files and caches, several milliseconds, with the
// desktop's faces of the families the program carries left out: faces/carried_faces.h) on a
// worker thread while the main thread starts the toolkit, which needs no font until the first
// window is built. Made first thing in main(); wait() before anything resolves or adds a font
// (the program adds its own faces in prepareApplication()), so that the toolkit finds this
// configuration and does not read one of its own.
class FontSetUp {
public:
    FontSetUp();
    ~FontSetUp();
    FontSetUp(const FontSetUp&) = delete;
    FontSetUp& operator=(const FontSetUp&) = delete;
    void wait();

private:
    std::thread worker_;
};

// What the program sets once before the first window, after FontSetUp::wait(): the faces the
// program carries, with the faces the layouts name mapped to them, the classic 3-D look and the
// icon of every window.
void prepareApplication(QApplication& app);

// Qt's own texts in Portuguese (an entry's context menu, the buttons of message boxes), with a
// QApplication; once, later calls do nothing. The opening window shows none of them: the registry
// loads them after its first frame or before another window.
void loadQtTexts();

} // namespace talumo::app
