// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

namespace talumo::windows {

// The faces the layouts name ("MS Serif" ...) are drawn in installed faces chosen by measuring
// the layouts' own labels against them (docs/fonts.md). A font keeps the name and the point size
// the layout gives; the substitution picks the installed face, and the letter spacing makes up
// for what the installed face draws narrower.

// Maps every layout face to its installed face, once before the first window.
void substituteLayoutFaces();

// A font of the face and size a layout names, as the windows draw it.
QFont layoutFont(const QString& family, double points, bool bold, bool italic);

} // namespace talumo::windows
