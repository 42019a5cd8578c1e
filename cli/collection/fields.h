// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rules for one measurement field of a collection, and the range of values a measurement
// can plausibly take.

#include <string>
#include <string_view>

namespace talumo::batch {

// How a measurement field reads in a collection: as in the windows, but a field that is not
// exactly one number (after surrounding blanks) is an error instead of a zero or a partial
// reading; with `decimalComma`, a comma is a decimal mark as well as the point.
enum class FieldProblem { None, Empty, NotNumeric, TextAfterNumber, TooLarge };

struct FieldValue {
    double value = 0.0;
    FieldProblem problem = FieldProblem::None;
};

FieldValue readField(std::string_view field, bool decimalComma);

// Which measurement (1 to 4) a header's column names, in any case and with surrounding blanks;
// 0 for none.
int measurementOfName(std::string_view name);

std::string_view problemText(FieldProblem problem); // Portuguese, for the error column

// The range of millimetres a measurement can plausibly take: from 0.6 times the lower female
// limit to 1.6 times the upper male limit.
struct PlausibleRange {
    double low, high;
    bool holds(double v) const { return v >= low && v <= high; }
};
PlausibleRange plausibleRange(int k);

// Empty when measurement k is in its plausible range; otherwise the warning, in Portuguese,
// with a hint when the value times or divided by ten would be in range (another unit, or a
// lost decimal mark). Numbers carry `mark`.
std::string plausibilityWarning(int k, double v, char mark);

} // namespace talumo::batch
