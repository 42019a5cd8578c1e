// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "faces/carried_faces.h"

#include <QDir>
#include <QFontDatabase>
#include <QPainterPath>
#include <QRawFont>
#include <QResource>
#include <QSet>

namespace talumo::faces {

namespace {

// Serves the font files compiled into the program in two ways: it registers them with the toolkit
// for drawing, and it inspects two of them directly to tell whether a character has a visible
// glyph. Both ways use byte arrays that point at the resource data without owning it.
QByteArray resourceData(const QString& file)
{
    const QResource face(QStringLiteral(":/faces/") + file);
    return QByteArray::fromRawData(reinterpret_cast<const char*>(face.data()),
                                   static_cast<qsizetype>(face.size()));
}

QStringList carriedFaceFiles()
{
    return QDir(QStringLiteral(":/faces")).entryList(QDir::Files);
}

} // namespace

void addCarriedFaces(const QStringList& files)
{
    readFontConfiguration();
    static QSet<QString> added;
    // The resources are stored uncompressed and read in place, without a copy.
    for (const QString& file : files.isEmpty() ? carriedFaceFiles() : files) {
        if (added.contains(file))
            continue;
        // Recorded before the attempt, so a face that fails is warned about once and not tried
        // again.
        added.insert(file);
        if (QFontDatabase::addApplicationFontFromData(resourceData(file)) < 0)
            qWarning("the face %s could not be added", qPrintable(file));
    }
}

Glyph sansGlyph(char32_t c)
{
    static const QRawFont faces[] = {
        QRawFont(resourceData(QStringLiteral("LiberationSans-Regular.ttf")), 12),
        QRawFont(resourceData(QStringLiteral("LiberationSans-Bold.ttf")), 12)};
    // Starts at the best answer. One blank face lowers it to Blank, but the loop goes on because
    // the other may still lack the character.
    Glyph seen = Glyph::Inked;
    for (const QRawFont& face : faces) {
        if (!face.supportsCharacter(c))
            return Glyph::Missing;
        const QString text = QString::fromUcs4(&c, 1);
        const QList<quint32> glyphs = face.glyphIndexesForString(text);
        // Glyph index 0 is the font's placeholder for a character it lacks.
        if (glyphs.size() != 1 || glyphs.front() == 0)
            return Glyph::Missing;
        if (face.pathForGlyph(glyphs.front()).isEmpty())
            seen = Glyph::Blank;
    }
    return seen;
}

} // namespace talumo::faces
