// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/classic_style.h"

#include "windows/device_pixels.h"
#include "windows/faces.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

#include <cmath>

namespace talumo::windows::classic {

namespace {

// The classic option circle: an outer ring, an inner ring and the well, each ring a twelfth of
// the circle's width, and a round mark a third of it. The rings are dark on the upper left and
// light on the lower right, split along the diagonal. At the normal scale this is the classic
// 12-pixel bitmap, pixel for pixel; at any other it is the same shape in the screen's pixels,
// whole and symmetric (Qt draws the circle with smoothed curves, which blurs the rings into
// greys, and a pixel of the bitmap drawn on a fractional grid becomes one or two).
constexpr int kRadioSize = 12;

enum class RadioPart { Outside, OuterRing, InnerRing, Well, Mark };

// Which part pixel (x, y) of a circle `size` pixels wide falls in, by the distance of the
// pixel's centre from the circle's centre, in twelfths of the width.
RadioPart radioPart(int x, int y, int size)
{
    const double unit = size / double(kRadioSize);
    const double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0;
    const double d = std::sqrt(dx * dx + dy * dy) / unit;
    if (d > 6)
        return RadioPart::Outside;
    if (d > 5)
        return RadioPart::OuterRing;
    if (d > 4)
        return RadioPart::InnerRing;
    return d > 2 ? RadioPart::Well : RadioPart::Mark;
}

// Qt's Windows style, with the option circle drawn as above and the entry boxes' sunken frame
// drawn in whole screen pixels.
class ClassicStyle : public QProxyStyle {
public:
    ClassicStyle() : QProxyStyle(QStringLiteral("Windows")) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* p,
                       const QWidget* widget) const override
    {
        switch (element) {
        case PE_IndicatorRadioButton:
            drawRadio(option, p);
            return;
        case PE_FrameLineEdit:
            drawSunkenFrame(option, p);
            return;
        default:
            QProxyStyle::drawPrimitive(element, option, p, widget);
        }
    }

private:
    static void drawSunkenFrame(const QStyleOption* option, QPainter* p)
    {
        const QPalette& pal = option->palette;
        const DevicePixels d(*p, option->rect);
        d.bevelRing(d.rect(), 0, pal.color(QPalette::Dark), pal.color(QPalette::Light));
        d.bevelRing(d.rect(), 1, pal.color(QPalette::Shadow), pal.color(QPalette::Midlight));
    }

    static void drawRadio(const QStyleOption* option, QPainter* p)
    {
        const QPalette& pal = option->palette;
        const bool enabled = option->state & State_Enabled;
        const bool down = option->state & State_Sunken;
        const bool on = option->state & State_On;
        const QColor well =
            enabled && !down ? pal.color(QPalette::Base) : pal.color(QPalette::Button);
        const QColor mark = enabled ? pal.color(QPalette::Text) : pal.color(QPalette::Dark);
        const DevicePixels d(*p, option->rect);
        const int size = d.scaled(kRadioSize);
        const QPoint origin = d.rect().topLeft() +
                              QPoint((d.rect().width() - size) / 2, (d.rect().height() - size) / 2);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const bool upperLeft = x + y < size - 1;
                QColor c;
                switch (radioPart(x, y, size)) {
                case RadioPart::OuterRing:
                    c = upperLeft ? pal.color(QPalette::Dark) : pal.color(QPalette::Light);
                    break;
                case RadioPart::InnerRing:
                    c = upperLeft ? pal.color(QPalette::Shadow) : pal.color(QPalette::Midlight);
                    break;
                case RadioPart::Mark:
                    c = on ? mark : well;
                    break;
                case RadioPart::Well:
                    c = well;
                    break;
                case RadioPart::Outside:
                    continue;
                }
                p->fillRect(QRect(origin + QPoint(x, y), QSize(1, 1)), c);
            }
        }
    }
};

} // namespace

QPalette palette()
{
    QPalette pal(Qt::black, kFace, kHighlight, kShadow, kShadow, Qt::black, Qt::white);
    // Role by role, as the classic scheme names them: the face of every control, white and grey
    // for the outer light and shadow of a bevel, black for the inner shadow, the face again for
    // the inner light, white wells for text and option indicators, navy selection.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Window, kFace);
        pal.setColor(group, QPalette::Button, kFace);
        pal.setColor(group, QPalette::Light, kHighlight);
        pal.setColor(group, QPalette::Midlight, kFace);
        pal.setColor(group, QPalette::Mid, kShadow);
        pal.setColor(group, QPalette::Dark, kShadow);
        pal.setColor(group, QPalette::Shadow, kDark);
        pal.setColor(group, QPalette::Base, Qt::white);
        pal.setColor(group, QPalette::AlternateBase, kFace);
        pal.setColor(group, QPalette::Highlight, QColor(0x00, 0x00, 0x80));
        pal.setColor(group, QPalette::HighlightedText, Qt::white);
        pal.setColor(group, QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
        pal.setColor(group, QPalette::ToolTipText, Qt::black);
        const QColor text = group == QPalette::Disabled ? kShadow : QColor(Qt::black);
        pal.setColor(group, QPalette::WindowText, text);
        pal.setColor(group, QPalette::ButtonText, text);
        pal.setColor(group, QPalette::Text, text);
    }
    pal.setColor(QPalette::Disabled, QPalette::Base, kFace);
    return pal;
}

QFont systemFont()
{
    // Regular and upright set, not left to inherit from a window's bold face.
    return layoutFont(QStringLiteral("MS Sans Serif"), 7.8, false, false);
}

void alignWithEntry(QLabel* label, const QLineEdit* entry)
{
    // An entry draws its text from the top (the builder aligns it so), inside its frame and the
    // one pixel QLineEdit keeps between frame and text.
    const int textTop =
        entry->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, entry) + 1;
    label->setContentsMargins(0, entry->y() + textTop - label->y(), 0, 0);
}

void apply()
{
    QApplication::setStyle(new ClassicStyle);
    QApplication::setPalette(palette());
    QApplication::setFont(systemFont());
}

} // namespace talumo::windows::classic
