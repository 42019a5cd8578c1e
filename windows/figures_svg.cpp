// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Figures on Linux: any size the build did not store is drawn from the SVG.
#include "windows/figures.h"

#include "faces/carried_faces.h"

#include <QImageReader>

namespace talumo::windows {

QImage renderSvg(const QString& svg, QSize pixels)
{
    faces::addCarriedFaces(); // the labels' faces, the italic among them
    if (pixels.isEmpty())
        return {};
    QImageReader reader(svg, "svg");
    reader.setScaledSize(pixels);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage figureImage(const QString& resource, QSize pixels)
{
    QImage image = prerenderedImage(resource, pixels);
    return image.isNull() ? renderSvg(resource, pixels) : image;
}

} // namespace talumo::windows
