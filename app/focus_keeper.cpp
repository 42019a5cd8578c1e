// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/focus_keeper.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <deque>
#include <memory>

namespace talumo::app {

FocusKeeper::FocusKeeper(QObject* parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

void FocusKeeper::activate(QWidget* window)
{
    makeActive(window);
}

void FocusKeeper::makeActive(QWidget* window)
{
    window = window->window();
    window->activateWindow(); // asks the window system, which answers in its own time
    if (!window->isVisible())
        return;
    // The toolkit offers no other way to take the answer for given; the window system's
    // activation, when it comes, then changes nothing.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(window);
    QT_WARNING_POP
}

void FocusKeeper::focus(QWidget* control)
{
    // In a window that is not active yet this makes the control the one that takes the focus
    // when the window becomes active.
    control->setFocus(Qt::OtherFocusReason);
    activate(control->window());
}

void FocusKeeper::closing(QWidget* window)
{
    if (QApplication::activeWindow() != window)
        return;
    QList<QWidget*> candidates;
    for (const QPointer<QWidget>& w : std::as_const(recent_))
        candidates << w.data();
    candidates << QApplication::topLevelWidgets();
    for (QWidget* w : std::as_const(candidates)) {
        if (w && w != window && w->isVisible() && w->windowType() == Qt::Window) {
            activate(w);
            return;
        }
    }
}

QWidget* FocusKeeper::keyTarget(const QWindow* receiver) const
{
    QWidget* active = QApplication::activeWindow();
    if (!active || !active->windowHandle() || active->windowHandle() == receiver)
        return nullptr;
    // An open menu or message box takes the keys by the toolkit's own rules.
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return nullptr;
    return active;
}

bool FocusKeeper::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow()) {
            recent_.removeAll(QPointer<QWidget>());
            recent_.removeAll(w);
            recent_.prepend(w);
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        // Keys reach a window first when the window system delivers them; the window passes
        // them on to its focus control.
        if (watched->isWindowType()) {
            if (QWidget* to = keyTarget(static_cast<QWindow*>(watched))) {
                const std::unique_ptr<QEvent> copy(event->clone());
                QCoreApplication::sendEvent(to->windowHandle(), copy.get());
                event->setAccepted(copy->isAccepted());
                return true;
            }
        }
        break;
    default:
        break;
    }
    return false;
}

namespace {

// The keys held between an answer and the end of the action it started, in the order typed.
class KeyHold final : public QObject {
public:
    static KeyHold& instance()
    {
        static QPointer<KeyHold> hold;
        if (!hold)
            hold = new KeyHold;
        return *hold;
    }

    void start() { holding_ = true; }

    void releaseWhenIdle()
    {
        if (holding_ && !scheduled_) {
            scheduled_ = true;
            QMetaObject::invokeMethod(this, &KeyHold::releaseOne, Qt::QueuedConnection);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!holding_)
            return false;
        switch (event->type()) {
        case QEvent::Shortcut:
            // A shortcut a key matched (in the window the answer returns to): held for its
            // receiver, as the toolkit found it; not one a held key matches as it is given.
            if (delivering_)
                return false;
            held_.push_back({watched, std::unique_ptr<QEvent>(event->clone())});
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (!event->spontaneous() || !watched->isWindowType())
                return false;
            held_.push_back({nullptr, std::unique_ptr<QEvent>(event->clone())});
            return true;
        default:
            return false;
        }
    }

private:
    struct Held {
        QPointer<QObject> to; // a shortcut's receiver; null for a key
        std::unique_ptr<QEvent> event;
    };

    KeyHold() : QObject(QCoreApplication::instance())
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    // One key to the control that has the focus now, as if typed into it, or one shortcut to
    // its receiver; the next once that action has run, or in the loop of a box it opens.
    void releaseOne()
    {
        scheduled_ = false;
        if (held_.empty()) {
            holding_ = false;
            return;
        }
        const Held next = std::move(held_.front());
        held_.pop_front();
        releaseWhenIdle(); // a box the action opens takes the next key in its own loop
        QObject* to = next.to;
        if (!to) {
            QWidget* window = QApplication::activeModalWidget();
            if (!window)
                window = QApplication::activeWindow();
            to = window && window->focusWidget() ? window->focusWidget() : window;
        }
        if (to) {
            const bool outer = delivering_;
            delivering_ = true;
            QCoreApplication::sendEvent(to, next.event.get());
            delivering_ = outer;
        }
    }

    std::deque<Held> held_;
    bool holding_ = false;
    bool scheduled_ = false;
    bool delivering_ = false;
};

} // namespace

void holdKeys()
{
    KeyHold::instance().start();
}

void releaseHeldKeys()
{
    KeyHold::instance().releaseWhenIdle();
}

} // namespace talumo::app
