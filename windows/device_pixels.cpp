// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/device_pixels.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace talumo::windows {

int DevicePixels::unitFor(qreal ratio)
{
    return std::max(1, qRound(ratio));
}

DevicePixels::DevicePixels(QPainter& painter, const QRect& logical) : painter_(painter)
{
    painter.save();
    // Logical coordinates to the device's pixels: the widget's place in the window and the
    // scale, both possibly fractional.
    const QTransform toDevice = painter.deviceTransform();
    ratio_ = toDevice.m11();
    unit_ = unitFor(ratio_);
    const QPointF topLeft = toDevice.map(QPointF(logical.topLeft()));
    const QPointF end =
        toDevice.map(QPointF(logical.x() + logical.width(), logical.y() + logical.height()));
    // The edges rounded as the toolkit rounds a widget's own area, so that neighbours meet.
    rect_ = QRect(QPoint(qRound(topLeft.x()), qRound(topLeft.y())),
                  QPoint(qRound(end.x()) - 1, qRound(end.y()) - 1));
    painter.setWorldTransform(toDevice.inverted() * painter.worldTransform());
    painter.setRenderHint(QPainter::Antialiasing, false);
}

DevicePixels::~DevicePixels()
{
    painter_.restore();
}

int DevicePixels::scaled(qreal logical) const
{
    return qRound(logical * ratio_);
}

void DevicePixels::bevelRing(const QRect& r, int ring, const QColor& topLeft,
                             const QColor& bottomRight) const
{
    const int t = unit_, in = ring * t;
    const QRect band = r.adjusted(in, in, -in, -in);
    if (band.width() <= 0 || band.height() <= 0)
        return;
    if (topLeft.isValid()) {
        painter_.fillRect(QRect(band.left(), band.top(), band.width(), t), topLeft);
        painter_.fillRect(QRect(band.left(), band.top(), t, band.height()), topLeft);
    }
    if (bottomRight.isValid()) {
        painter_.fillRect(QRect(band.left(), band.bottom() - t + 1, band.width(), t), bottomRight);
        painter_.fillRect(QRect(band.right() - t + 1, band.top(), t, band.height()), bottomRight);
    }
}

} // namespace talumo::windows
