// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "estimation/reading.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace talumo {

namespace {

// Scans text once from left to right to find where a number ends, then hands exactly that span to
// std::from_chars. The scan alone settles the syntax, so an exponent is not read: "1e5" gives 1
// with one character consumed.
constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
constexpr bool isLeadingBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

Reading readLeadingNumber(std::string_view text) noexcept
{
    std::size_t i = 0;
    while (i < text.size() && isLeadingBlank(text[i]))
        ++i;

    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    // The sign stays out of the span because std::from_chars rejects a leading '+'.
    const std::size_t numberStart = i;
    bool seenPoint = false;
    bool seenDigit = false;
    bool nonZeroBeforePoint = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            seenDigit = true;
            nonZeroBeforePoint = nonZeroBeforePoint || (!seenPoint && c != '0');
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    // Text such as "-" or "." ends here with consumed 0, even though the scan moved past
    // characters.
    if (!seenDigit)
        return {};

    double magnitude = 0.0;
    const char* first = text.data() + numberStart;
    const char* last = text.data() + i;
    const auto [end, error] = std::from_chars(first, last, magnitude, std::chars_format::fixed);
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves the value alone out of range: a whole part above zero overflowed,
        // anything else is a fraction too small for a double.
        magnitude = nonZeroBeforePoint ? std::numeric_limits<double>::infinity() : 0.0;
    }
    (void)end;
    // The count includes blanks and sign: two spaces followed by "-2.5mm" give -2.5 and 6.
    return {negative ? -magnitude : magnitude, i};
}

bool isBlank(std::string_view text) noexcept
{
    // Empty text counts as blank; a lone tab does not.
    return text.find_first_not_of(' ') == std::string_view::npos;
}

} // namespace talumo
