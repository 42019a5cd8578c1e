// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Notices the first paint of a top-level window, found by object name, and calls back once the
// event loop has come round again: by then the whole paint pass (every widget of the window
// painted and the backing store flushed) has returned and the posted events before it have run.
// Installed on the application, so it sees windows created after it.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

// Ends the process at once, as a start-up benchmark must at its painted-and-idle point: the
// user's wait is over there, and the program's exit (~QApplication loads the font configuration
// again only to tear it down) is no part of it. The floors end the same way, so that no program
// pays an exit the others do not.
[[noreturn]] inline void endAtFirstFrame()
{
    std::fflush(nullptr);
    std::_Exit(0);
}

class FirstPaint : public QObject {
public:
    FirstPaint() { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }

    // Waits for the next paint of the window named `window`; `done` runs once, on the loop.
    void arm(QString window, std::function<void()> done)
    {
        window_ = std::move(window);
        done_ = std::move(done);
        armed_ = true;
    }
    bool armed() const { return armed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (armed_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window()->objectName() == window_) {
            armed_ = false;
            QTimer::singleShot(0, this, [this] {
                if (done_)
                    std::exchange(done_, nullptr)();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString window_;
    std::function<void()> done_;
    bool armed_ = false;
};
