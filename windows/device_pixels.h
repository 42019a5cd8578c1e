// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace talumo::windows {

// The lines, bevels and option circles of the classic look, drawn in the pixels of the screen
// rather than on the logical grid. At a fractional scale the logical grid falls between pixels
// (at 1.5, two logical pixels are three of the screen), and a one-pixel line drawn on it is
// rounded to two pixels, to one, or away. Here every line is a whole number of screen pixels
// thick, the same number for every line of a scale.
class DevicePixels {
public:
    // Switches `painter` to screen pixels until destroyed; `logical` is the area in the
    // painter's coordinates before the switch.
    DevicePixels(QPainter& painter, const QRect& logical);
    ~DevicePixels();
    DevicePixels(const DevicePixels&) = delete;
    DevicePixels& operator=(const DevicePixels&) = delete;

    // The screen pixels the area covers, in the painter's new coordinates.
    QRect rect() const { return rect_; }
    // How many screen pixels thick a one-pixel line is drawn: the pixel ratio, rounded.
    int unit() const { return unit_; }
    // A logical distance in screen pixels, rounded.
    int scaled(qreal logical) const;

    // Ring `ring` of a bevel inside `r` (0 the outermost), `unit()` pixels thick: its top and
    // left sides in `topLeft`, its bottom and right sides in `bottomRight`, which takes the two
    // corners where they meet. An invalid colour leaves its sides as they are.
    void bevelRing(const QRect& r, int ring, const QColor& topLeft,
                   const QColor& bottomRight) const;

    static int unitFor(qreal ratio);

private:
    QPainter& painter_;
    QRect rect_;
    int unit_ = 1;
    qreal ratio_ = 1;
};

} // namespace talumo::windows
