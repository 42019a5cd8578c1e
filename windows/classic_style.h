// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QLabel;
class QLineEdit;

// The classic 3-D look the windows are drawn in, whatever the desktop's own style: Qt's
// "Windows" style on the classic colour scheme. A control's own colours from its layout row are
// set on top of this and win.
namespace talumo::windows::classic {

inline const QColor kFace{0xC0, 0xC0, 0xC0};
inline const QColor kShadow{0x80, 0x80, 0x80};
inline const QColor kHighlight{0xFF, 0xFF, 0xFF};
inline const QColor kDark{0x00, 0x00, 0x00};

QPalette palette();
// The face of the menu bars, the drop-down menus and the message boxes: the classic system face,
// regular, whatever font the window itself carries.
QFont systemFont();

// Moves the caption of a label that stands beside an entry box, at the same top, onto the
// baseline of the entry's text.
void alignWithEntry(QLabel* label, const QLineEdit* entry);

// Installs the style, the palette and the system font for the whole program.
void apply();

} // namespace talumo::windows::classic
