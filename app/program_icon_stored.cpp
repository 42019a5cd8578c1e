// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The icon on Windows, which has no SVG renderer at run time: every size the build stored (those
// the title bar, the taskbar and Alt+Tab take at 100 to 200 %), and Qt's own scaling of the
// nearest one for any other.
#include "app/program_icon.h"

#include "windows/figures.h"

#include <QDir>
#include <QPixmap>

namespace talumo::app {

QIcon programIcon()
{
    const QString svg = QStringLiteral(":/icons/talumo.svg");
    QIcon icon;
    const QStringList sizes = QDir(QStringLiteral(":/prerendered")).entryList(QDir::Dirs);
    for (const QString& name : sizes) {
        const QStringList parts = name.split(QLatin1Char('x'));
        const QImage image =
            windows::prerenderedImage(svg, QSize(parts.value(0).toInt(), parts.value(1).toInt()));
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace talumo::app
