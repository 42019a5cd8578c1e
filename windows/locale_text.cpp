// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/locale_text.h"

#include "estimation/measurement.h"

#include <QLocale>

namespace talumo::windows {

char decimalMark()
{
    const QString mark = QLocale::system().decimalPoint();
    // The core writes one byte; a mark outside Latin-1 falls back to the point.
    return mark.size() == 1 && mark.at(0).unicode() < 0x80 ? mark.at(0).toLatin1() : '.';
}

QString measurementAccessibleName(int k)
{
    return QStringLiteral("%1 (milímetros)")
        .arg(QString::fromUtf8(talumo::kMeasurementNames[static_cast<std::size_t>(k)].label));
}

} // namespace talumo::windows
