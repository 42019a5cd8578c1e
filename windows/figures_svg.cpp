// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Figures on Linux: any size the build did not store is drawn from the SVG.
#include "windows/figures.h"

#include "faces/carried_faces.h"

#include <QPainter>
#include <QSvgRenderer>

namespace talumo::windows {

QImage renderSvg(const QString& svg, QSize pixels)
{
    faces::addCarriedFaces(); // the labels' faces, the italic among them
    QSvgRenderer renderer(svg);
    if (!renderer.isValid() || pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
    return image;
}

QImage figureImage(const QString& resource, QSize pixels)
{
    QImage image = prerenderedImage(resource, pixels);
    return image.isNull() ? renderSvg(resource, pixels) : image;
}

} // namespace talumo::windows
