// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the figures and the icon at build time at the sizes the windows show them, so that the
// program shows those sizes without parsing SVG (windows/figures.h):
//   talumo-prerender figure SVG WIDTHxHEIGHT OUTPUT   as an image box draws it (renderSvg)
//   talumo-prerender icon SVG SIZE OUTPUT             as the window icon's SVG engine draws it
#include "faces/carried_faces.h"
#include "windows/figures.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <cstdio>

namespace {

QSize parseSize(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    bool wOk = false;
    bool hOk = parts.size() == 1;
    const int w = parts.value(0).toInt(&wOk);
    const int h = parts.size() == 1 ? w : parts.value(1).toInt(&hOk);
    if (parts.size() > 2 || !wOk || !hOk || w < 1 || h < 1 || w > 4096 || h > 4096)
        return {};
    return {w, h};
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s figure|icon SVG SIZE OUTPUT\n", argv[0]);
        return 2;
    }
    // Runs during the build, where there may be no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The figures' labels in the faces the program carries, not in the build machine's.
    talumo::faces::addCarriedFaces();

    const QString kind = QString::fromLocal8Bit(argv[1]);
    const QString svg = QString::fromLocal8Bit(argv[2]);
    const QSize size = parseSize(QString::fromLocal8Bit(argv[3]));
    if (size.isEmpty() || (kind != QLatin1String("figure") && kind != QLatin1String("icon"))) {
        std::fprintf(stderr, "talumo-prerender: bad kind or size: %s %s\n", argv[1], argv[3]);
        return 2;
    }
    const QImage image = kind == QLatin1String("figure") ? talumo::windows::renderSvg(svg, size)
                                                         : QIcon(svg).pixmap(size, 1.0).toImage();
    if (image.isNull() || image.size() != size) {
        std::fprintf(stderr, "talumo-prerender: cannot draw %s at %s\n", argv[2], argv[3]);
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[4]));
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(talumo::windows::encodePrerendered(image)) < 0 || !out.flush()) {
        std::fprintf(stderr, "talumo-prerender: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
