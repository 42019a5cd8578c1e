// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace talumo::windows {

// What the windows ask of the desktop beyond their own widgets: the beep, the two kinds of
// message box and the end of the program. The application gives the desktop's own
// (DesktopOperations); tests put a scripted answerer in its place, so no test waits in a modal
// loop.
class Operations {
public:
    enum class Icon { Exclamation, Question };

    virtual ~Operations() = default;
    virtual void beep() = 0;
    // A box with an OK button.
    virtual void message(QWidget* parent, const QString& text, const QString& title, Icon icon) = 0;
    // A box with Yes and No, Yes the default; true for Yes.
    virtual bool askYesNo(QWidget* parent, const QString& text, const QString& title,
                          Icon icon) = 0;
    // Leaves the event loop; the registry has already closed every window.
    virtual void quit() = 0;
};

} // namespace talumo::windows
