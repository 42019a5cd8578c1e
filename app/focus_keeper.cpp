// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/focus_keeper.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace talumo::app {

FocusKeeper::FocusKeeper(QObject* parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

void FocusKeeper::activate(QWidget* window)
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

} // namespace talumo::app
