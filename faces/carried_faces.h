// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace talumo::faces {

// The program carries the faces it draws in (the Liberation styles the layouts and the figures'
// labels use, compiled in as ":/faces/<file>"), so that nothing it shows depends on the faces of
// the desktop or of the machine that built it.

// Reads the font configuration with the desktop's own faces of the carried families left out
// (another version of Liberation, or another face under the same name, would otherwise be taken
// instead of the program's, or beside it). Once per process, on any thread, before anything
// resolves a font: it reads every font folder (several milliseconds), so start-up does it on a
// thread of its own while the toolkit starts; addCarriedFaces() does it first if nothing has.
void readFontConfiguration();

// Adds the carried faces `files` (of ":/faces/<file>"; all of them if none is named) that are not
// added yet to the toolkit's faces; with a QGuiApplication, on its thread. A font resolved before
// the face it asks for is added is drawn in another face or a made-up style until the toolkit
// resolves it again, which adding a face makes it do for every font.
void addCarriedFaces(const QStringList& files = {});

// Makes a font that asks for the family `name` draw in `carried`, a family of the carried faces,
// while it keeps the name it asked for. After addCarriedFaces(), before the first font is
// resolved.
void drawFamilyAs(const QString& name, const QString& carried);

// What the carried Liberation Sans, regular and bold alike, draws for a character: no glyph (a
// box, or another face's glyph, would stand in for it), a glyph without ink (a space) or a mark.
// With a QGuiApplication.
enum class Glyph { Missing, Blank, Inked };
Glyph sansGlyph(char32_t c);

// The family that Glyph is about.
inline const QString kSans = QStringLiteral("Liberation Sans");

} // namespace talumo::faces
