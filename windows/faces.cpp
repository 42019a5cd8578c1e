// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/faces.h"

#include "faces/carried_faces.h"

#include <cmath>

namespace talumo::windows {

namespace {

struct Face {
    const char* layout;  // as the layouts name it
    const char* carried; // a face of the resources' ":/faces/"
};
// "Times New Roman" and "Courier New" have metric twins; the "MS" faces are bitmap faces drawn
// like them, but each character one pixel of the screen they were designed on wider.
constexpr Face kFaces[] = {
    {"MS Serif", "Liberation Serif"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
};

// Extra pixels after each character of "MS Serif", by point size: fitted to the labels that take
// the width of their text (docs/fonts.md); a size without such labels takes one pixel of the
// 120-dpi screen the layouts were drawn on.
struct Spacing {
    double points;
    qreal pixels;
};
constexpr Spacing kSerifSpacing[] = {{7.8, 0.85}, {9.6, 0.77}};
constexpr qreal kSerifDefaultSpacing = 0.8;

qreal serifSpacing(double points)
{
    for (const Spacing& s : kSerifSpacing) {
        if (std::abs(s.points - points) < 0.01)
            return s.pixels;
    }
    return kSerifDefaultSpacing;
}

// The faces the opening window draws in (its figures are stored drawn); the sans bold and italic
// wait: each face the toolkit adds costs start-up the listing of what it covers (a million
// instructions, and the pages of the face it reads). Named, not listed from the resources, which
// would read the others too.
constexpr const char* kOpeningFaces[] = {
    "LiberationSans-Regular.ttf", "LiberationSans-BoldItalic.ttf", "LiberationSerif-Bold.ttf",
    "LiberationMono-BoldItalic.ttf"};

} // namespace

void installLayoutFaces()
{
    QStringList files;
    for (const char* file : kOpeningFaces)
        files.append(QString::fromLatin1(file));
    faces::addCarriedFaces(files);
    for (const Face& f : kFaces)
        faces::drawFamilyAs(QString::fromLatin1(f.layout), QString::fromLatin1(f.carried));
}

void installOtherFaces()
{
    faces::addCarriedFaces();
}

QFont layoutFont(const QString& family, double points, bool bold, bool italic)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    // Unhinted advances: the widths the table was measured with, on every desktop and scale.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    if (family == QLatin1String("MS Serif"))
        font.setLetterSpacing(QFont::AbsoluteSpacing, serifSpacing(points));
    return font;
}

} // namespace talumo::windows
