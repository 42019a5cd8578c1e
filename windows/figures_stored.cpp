// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Figures on Windows, which has no SVG renderer at run time: every size the windows show at the
// display scales Windows offers (100 to 200 %) is stored by the build; another scale gets the
// nearest stored drawing scaled to it.
#include "windows/figures.h"

#include <QDir>

namespace talumo::windows {

QImage figureImage(const QString& resource, QSize pixels)
{
    QImage image = prerenderedImage(resource, pixels);
    if (!image.isNull() || pixels.isEmpty())
        return image;
    // The smallest stored size that covers `pixels`, or else the largest.
    QSize best;
    const QStringList sizes = QDir(QStringLiteral(":/prerendered")).entryList(QDir::Dirs);
    for (const QString& name : sizes) {
        const QStringList parts = name.split(QLatin1Char('x'));
        const QSize size(parts.value(0).toInt(), parts.value(1).toInt());
        if (size.isEmpty() || !QFile::exists(prerenderedPath(resource, size)))
            continue;
        const bool covers = size.width() >= pixels.width() && size.height() >= pixels.height();
        const bool bestCovers = best.width() >= pixels.width() && best.height() >= pixels.height();
        if (best.isEmpty() || (covers && (!bestCovers || size.width() < best.width())) ||
            (!covers && !bestCovers && size.width() > best.width()))
            best = size;
    }
    if (best.isEmpty())
        return {};
    return prerenderedImage(resource, best)
        .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace talumo::windows
