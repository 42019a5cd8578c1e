// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/classic_style.h"

#include "windows/faces.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

namespace talumo::windows::classic {

namespace {

// The classic option circle, pixel by pixel: an outer ring (o), an inner ring (i), the well (w).
// The rings are dark on the upper left and light on the lower right, split along the diagonal.
constexpr const char* kRadio[] = {
    "....oooo....", "..ooiiiioo..", ".oiiwwwwiio.", ".oiwwwwwwio.", "oiwwwwwwwwio", "oiwwwwwwwwio",
    "oiwwwwwwwwio", "oiwwwwwwwwio", ".oiwwwwwwio.", ".oiiwwwwiio.", "..ooiiiioo..", "....oooo....",
};
constexpr int kRadioSize = 12;

bool inRadioMark(int x, int y)
{
    const bool inner = x >= 4 && x <= 7 && y >= 4 && y <= 7;
    const bool corner = (x == 4 || x == 7) && (y == 4 || y == 7);
    return inner && !corner;
}

// Qt's Windows style, with the option circle drawn as the classic bitmap: Qt draws it with
// smoothed curves, which blurs the rings into greys at the normal scale. Each pixel of the
// bitmap is a square of the logical grid, so a higher scale draws it larger and still sharp.
class ClassicStyle : public QProxyStyle {
public:
    ClassicStyle() : QProxyStyle(QStringLiteral("Windows")) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* p,
                       const QWidget* widget) const override
    {
        if (element != PE_IndicatorRadioButton) {
            QProxyStyle::drawPrimitive(element, option, p, widget);
            return;
        }
        const QPalette& pal = option->palette;
        const bool enabled = option->state & State_Enabled;
        const bool down = option->state & State_Sunken;
        const QColor well =
            enabled && !down ? pal.color(QPalette::Base) : pal.color(QPalette::Button);
        const QColor mark = enabled ? pal.color(QPalette::Text) : pal.color(QPalette::Dark);
        const QPoint origin =
            option->rect.topLeft() + QPoint((option->rect.width() - kRadioSize) / 2,
                                            (option->rect.height() - kRadioSize) / 2);
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        for (int y = 0; y < kRadioSize; ++y) {
            for (int x = 0; x < kRadioSize; ++x) {
                const bool upperLeft = x + y < kRadioSize - 1;
                QColor c;
                switch (kRadio[y][x]) {
                case 'o':
                    c = upperLeft ? pal.color(QPalette::Dark) : pal.color(QPalette::Light);
                    break;
                case 'i':
                    c = upperLeft ? pal.color(QPalette::Shadow) : pal.color(QPalette::Midlight);
                    break;
                case 'w':
                    c = (option->state & State_On) && inRadioMark(x, y) ? mark : well;
                    break;
                default:
                    continue;
                }
                p->fillRect(QRect(origin + QPoint(x, y), QSize(1, 1)), c);
            }
        }
        p->restore();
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
