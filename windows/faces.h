// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

namespace talumo::windows {

// The faces the layouts name ("MS Serif" ...) are drawn in the Liberation faces, which the program
// carries, chosen by measuring the layouts' own labels against them (docs/fonts.md). A font keeps
// the name and the point size the layout gives; the Liberation family the name stands for
// (faces::drawFamilyAs) picks the face, and the letter spacing makes up for what it draws
// narrower.

// Adds the faces the program carries (faces/carried_faces.h) that the opening window draws in to
// the toolkit's faces, so that the layouts do not depend on the desktop's; then maps every layout
// face to them. Once, with a QGuiApplication, before the first window.
void installLayoutFaces();

// Adds the other carried faces: the bold of the labels of the main, results and help windows, and
// the italic of the figures' labels (which figures::renderSvg adds itself). Before another window
// is built; adding a face makes the toolkit resolve every font again.
void installOtherFaces();

// A font of the face and size a layout names, as the windows draw it.
QFont layoutFont(const QString& family, double points, bool bold, bool italic);

} // namespace talumo::windows
