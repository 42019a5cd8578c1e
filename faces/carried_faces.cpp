// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "faces/carried_faces.h"

#include <QDir>
#include <QFontDatabase>
#include <QPainterPath>
#include <QRawFont>
#include <QResource>

#include <fontconfig/fontconfig.h>

#include <mutex>

namespace talumo::faces {

namespace {

// The families of the files in ":/faces".
constexpr const char* kHiddenDesktopFamilies =
    R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig><selectfont><rejectfont>
<pattern><patelt name="family"><string>Liberation Sans</string></patelt></pattern>
<pattern><patelt name="family"><string>Liberation Serif</string></patelt></pattern>
<pattern><patelt name="family"><string>Liberation Mono</string></patelt></pattern>
</rejectfont></selectfont></fontconfig>
)";

std::once_flag configurationRead;

QByteArray resourceData(const QString& file)
{
    const QResource face(QStringLiteral(":/faces/") + file);
    return QByteArray::fromRawData(reinterpret_cast<const char*>(face.data()),
                                   static_cast<qsizetype>(face.size()));
}

} // namespace

void readFontConfiguration()
{
    std::call_once(configurationRead, [] {
        // The desktop's configuration files, then the rule, then the font folders under it. The
        // toolkit asks fontconfig for its current configuration, which this becomes.
        FcConfig* config = FcInitLoadConfig();
        if (config == nullptr) {
            FcInit(); // the toolkit's own way, with the desktop's copies
            return;
        }
        if (!FcConfigParseAndLoadFromMemory(
                config, reinterpret_cast<const FcChar8*>(kHiddenDesktopFamilies), FcTrue) ||
            !FcConfigBuildFonts(config) || !FcConfigSetCurrent(config)) {
            FcConfigDestroy(config);
            FcInit();
            return;
        }
        FcConfigDestroy(config); // the current configuration keeps its own reference
    });
}

void addCarriedFaces()
{
    readFontConfiguration();
    // The resources are stored uncompressed and read in place, without a copy.
    const QStringList files = QDir(QStringLiteral(":/faces")).entryList(QDir::Files);
    for (const QString& file : files) {
        if (QFontDatabase::addApplicationFontFromData(resourceData(file)) < 0)
            qWarning("the face %s could not be added", qPrintable(file));
    }
}

Glyph sansGlyph(char32_t c)
{
    static const QRawFont faces[] = {
        QRawFont(resourceData(QStringLiteral("LiberationSans-Regular.ttf")), 12),
        QRawFont(resourceData(QStringLiteral("LiberationSans-Bold.ttf")), 12)};
    Glyph seen = Glyph::Inked;
    for (const QRawFont& face : faces) {
        if (!face.supportsCharacter(c))
            return Glyph::Missing;
        const QString text = QString::fromUcs4(&c, 1);
        const QList<quint32> glyphs = face.glyphIndexesForString(text);
        if (glyphs.size() != 1 || glyphs.front() == 0)
            return Glyph::Missing;
        if (face.pathForGlyph(glyphs.front()).isEmpty())
            seen = Glyph::Blank;
    }
    return seen;
}

} // namespace talumo::faces
