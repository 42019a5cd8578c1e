// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/locale_text.h"

#include "estimation/format.h"
#include "estimation/measurement.h"

#include <QLocale>

namespace talumo::windows {

// Reads the decimal mark from the system locale at each call, and builds accessible names from the
// shared measurement table.
char decimalMark()
{
    return decimalMarkOf(QLocale::system().decimalPoint().toStdU16String());
}

QString measurementAccessibleName(int k)
{
    // k must be a valid index counted from 0; the cast turns -1 into a huge one.
    return QStringLiteral("%1 (milímetros)")
        .arg(QString::fromUtf8(talumo::kMeasurementNames[static_cast<std::size_t>(k)].label));
}

} // namespace talumo::windows
