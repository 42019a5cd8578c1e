// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Keys as the window system delivers them to a fast typist's program: all the keys of a burst
// are addressed to the window that had the keyboard when the burst began, as they are already
// waiting while the program runs the actions among them, and nothing else is handled in between
// (no request to activate another window has been answered yet). Shortcuts and access keys are
// tried first, as for any key from the window system.

#include <QGuiApplication>
#include <QKeySequence>
#include <QPointer>
#include <QTest>
#include <QWindow>

namespace keyboard {

inline void send(const QPointer<QWindow>& to, QEvent::Type type, int key,
                 Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    // With no window to go to (none had the keyboard, or it is gone), the key is lost.
    if (to)
        qt_handleKeyEvent(to, type, key, modifiers, text);
}

// One key with its modifiers held around it, as a hand presses it.
inline void press(const QPointer<QWindow>& to, QKeyCombination combination,
                  const QString& text = {})
{
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    const Qt::Key key = combination.key();
    QString shown = text;
    if (shown.isEmpty() && !(mods & Qt::ControlModifier)) {
        if (const char c = QTest::keyToAscii(key); c >= ' ')
            shown = QString(QChar::fromLatin1(c));
    }
    Qt::KeyboardModifiers held;
    for (const auto& [mod, modKey] : {std::pair{Qt::ShiftModifier, Qt::Key_Shift},
                                      std::pair{Qt::ControlModifier, Qt::Key_Control},
                                      std::pair{Qt::AltModifier, Qt::Key_Alt}}) {
        if (mods & mod) {
            send(to, QEvent::KeyPress, modKey, held);
            held |= mod;
        }
    }
    send(to, QEvent::KeyPress, key, mods, shown);
    send(to, QEvent::KeyRelease, key, mods, shown);
    for (const auto& [mod, modKey] :
         {std::pair{Qt::AltModifier, Qt::Key_Alt}, std::pair{Qt::ControlModifier, Qt::Key_Control},
          std::pair{Qt::ShiftModifier, Qt::Key_Shift}}) {
        if (mods & mod) {
            send(to, QEvent::KeyRelease, modKey, held);
            held &= ~mod;
        }
    }
}

// Types a script of keys: characters as themselves, '\r' as Enter, and a key sequence in braces
// ("{Alt+C}", "{Down}", "{Ctrl+V}") as that key.
inline void type(const QString& script)
{
    const QPointer<QWindow> to = QGuiApplication::focusWindow();
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (c == QLatin1Char('{')) {
            const qsizetype end = script.indexOf(QLatin1Char('}'), i);
            const QKeySequence seq = QKeySequence::fromString(script.mid(i + 1, end - i - 1),
                                                              QKeySequence::PortableText);
            QTEST_ASSERT(end > i && seq.count() == 1);
            press(to, seq[0]);
            i = end;
        } else if (c == QLatin1Char('\r')) {
            press(to, Qt::Key_Return, QStringLiteral("\r"));
        } else {
            QTEST_ASSERT(c.unicode() < 0x80);
            press(to, QTest::asciiToKey(c.toLatin1()), QString(c));
        }
    }
}

} // namespace keyboard
