// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How a figure becomes pixels. Every figure is drawn from its SVG by renderSvg(). The sizes the
// windows show the figures at are drawn once at build time (tools/prerender.cpp, the sizes listed
// in assets/CMakeLists.txt) and compiled in as ":/prerendered/WxH/<resource>", so that start-up
// and the first paint of a window parse no SVG; on Linux any other size is drawn from the SVG when
// shown (figures_svg.cpp). The Windows build has no SVG renderer at run time: it stores every
// size at every display scale Windows offers, and scales the nearest stored drawing for any
// other (figures_stored.cpp).

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace talumo::windows {

// The drawing of `svg` (a file or a resource) stretched to `pixels` whatever its proportions,
// antialiased, on a transparent ground; premultiplied ARGB32. Null if the SVG cannot be read.
// Linux and the build-time renderer only.
QImage renderSvg(const QString& svg, QSize pixels);

// Where the build puts the pre-rendered image of `resource` at `pixels`.
QString prerenderedPath(const QString& resource, QSize pixels);

// The stored form of a pre-rendered image, and back; decoding gives a null image for data that
// is not an image of `pixels` written on a machine of this byte order. The decoded image shares
// `data`, which must outlive it.
QByteArray encodePrerendered(const QImage& image);
QImage decodePrerendered(const QByteArray& data, QSize pixels);

// The pre-rendered image of `resource` at `pixels`, or a null image where the build made none.
QImage prerenderedImage(const QString& resource, QSize pixels);

// The picture of `resource` at `pixels`: the pre-rendered image where the build made one; else
// the SVG drawn afresh on Linux (the same pixels), the nearest stored drawing scaled on Windows.
QImage figureImage(const QString& resource, QSize pixels);

} // namespace talumo::windows
