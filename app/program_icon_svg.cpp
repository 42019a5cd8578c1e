// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The icon on Linux: other sizes and modes than the stored ones go to Qt's SVG icon engine,
// loaded (a plug-in, several renders) only when one is asked for.
#include "app/program_icon.h"

#include "windows/figures.h"

#include <QIconEngine>
#include <QPainter>

#include <optional>

namespace talumo::app {

namespace {

const QString kIconSvg = QStringLiteral(":/icons/talumo.svg");

// The stored sizes, drawn at build time by Qt's SVG icon engine; the rest from that engine.
class ProgramIcon final : public QIconEngine {
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (mode == QIcon::Normal && state == QIcon::Off) {
            const QImage stored = windows::prerenderedImage(kIconSvg, size);
            if (!stored.isNull())
                return QPixmap::fromImage(stored);
        }
        return svg().pixmap(size, 1.0, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        svg().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        return size; // the drawing is square, as the SVG engine would say
    }
    QIconEngine* clone() const override { return new ProgramIcon; }
    QString key() const override { return QStringLiteral("talumo"); }

private:
    QIcon& svg()
    {
        if (!svg_)
            svg_.emplace(kIconSvg);
        return *svg_;
    }
    std::optional<QIcon> svg_;
};

} // namespace

QIcon programIcon()
{
    return QIcon(new ProgramIcon);
}

} // namespace talumo::app
