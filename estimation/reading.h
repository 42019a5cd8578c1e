// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string_view>

namespace talumo {

struct Reading {
    double value = 0.0;     // 0 when the text holds no number
    std::size_t consumed{}; // characters read: leading blanks, sign and number; 0 if no number
};

// The leading-number rule: blanks, an optional sign, then digits with at most one point; the
// first character that cannot continue the number ends it. Only the point is a decimal mark, so
// "33,5" reads 33. A text without a leading number reads 0. Never fails; a number beyond the
// double range reads as an infinity of its sign (only reachable with texts longer than an entry).
Reading readLeadingNumber(std::string_view text) noexcept;

inline double readMeasurement(std::string_view text) noexcept
{
    return readLeadingNumber(text).value;
}

// Empty once leading and trailing spaces are removed: such an entry is refused, not read.
bool isBlank(std::string_view text) noexcept;

} // namespace talumo
