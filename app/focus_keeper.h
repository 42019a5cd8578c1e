// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

namespace talumo::app {

// Keeps the keyboard where the program puts it. Activating a window makes it the active one at
// once, without waiting for the window system (and a window manager, if any) to confirm, so the
// next key the user typed goes to it: keys the window system still delivers to another window of
// the program in that gap are passed on to the active one. When the active window closes, the
// window that was active before it takes the keyboard, as a window manager would arrange; without
// one, the keyboard would be left on the desktop.
class FocusKeeper : public QObject {
    Q_OBJECT
public:
    explicit FocusKeeper(QObject* parent = nullptr);

    // Makes `window` the active window; its own focus control keeps the focus.
    void activate(QWidget* window);
    // The same for a window the keeper is not asked about, such as a message box.
    static void makeActive(QWidget* window);
    // Gives `control` the keyboard focus and makes its window the active one.
    void focus(QWidget* control);
    // Called while a window that is still on screen closes.
    void closing(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* keyTarget(const QWindow* receiver) const;

    QList<QPointer<QWidget>> recent_; // top-level windows, the most recently active first
};

// An answer to a message box acts at once, while the window system may still have keys typed
// after it on their way, and the action it starts (putting the caret in an entry) runs only once
// the box is gone. From the answer, holdKeys() keeps every key the window system delivers;
// releaseHeldKeys(), called when the box has returned, gives them, in order and one action at a
// time, to the control that has the focus once the program comes back to its event loop.
void holdKeys();
void releaseHeldKeys();

} // namespace talumo::app
