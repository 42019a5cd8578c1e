// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace talumo::windows {

// The decimal mark of the user's regional settings, for the numbers the windows write.
char decimalMark();

// What a screen reader announces for entry box k: the measurement and its unit.
QString measurementAccessibleName(int k);

} // namespace talumo::windows
