// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "windows/window_id.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

namespace talumo::windows {

class Navigator;

// What the four windows share: a grey interior that holds the controls at fixed positions, the
// load step run once after creation, the initial state when first shown, the navigator through
// which it reaches the other windows, and the notice to the registry when the window's own close
// command (or the program) closes it.
class FormWindow : public QMainWindow {
    Q_OBJECT
public:
    FormWindow(WindowId id, Navigator& navigator);

    WindowId id() const { return id_; }
    QWidget* interior() const { return interior_; }

    virtual void load() {}
    // Puts a window that is not on screen there, normal or maximized as the window is meant to
    // open.
    virtual void showInitial() = 0;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The bounds of the restored window in twips, frame included, as the layouts give them.
    void setRestoredBounds(int left, int top, int width, int height);
    Navigator& navigator() const { return navigator_; }

    // The menu bar, built the same way by every window that has one; an item runs `handler`,
    // the same function as the button it repeats.
    QMenu* addMenu(const char* name, const char* text);
    template <class Window>
    QAction* addItem(QMenu* menu, const char* name, const char* text, void (Window::*handler)())
    {
        QAction* a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, static_cast<Window*>(this), handler);
        return a;
    }
    static void addSeparator(QMenu* menu, const char* name);

private:
    WindowId id_;
    Navigator& navigator_;
    QWidget* interior_;
};

} // namespace talumo::windows
