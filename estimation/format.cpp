// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "estimation/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace talumo {

namespace {

void replacePoint(char* first, char* last, char decimalMark)
{
    std::replace(first, last, '.', decimalMark);
}

} // namespace

NumberText formatPattern(double value, std::string_view pattern, char decimalMark) noexcept
{
    std::size_t point = 0; // a loop, not find(): the patterns are a few characters long
    while (point < pattern.size() && pattern[point] != '.')
        ++point;
    if (point == pattern.size())
        point = std::string_view::npos;
    const int wholeDigits =
        static_cast<int>(point == std::string_view::npos ? pattern.size() : point);
    const int decimals =
        point == std::string_view::npos ? 0 : static_cast<int>(pattern.size() - point - 1);

    NumberText text;
    char* out = text.buffer_.data();
    char* const end = out + NumberText::kCapacity;
    if (!std::isfinite(value)) {
        // Unreachable from the estimation; keeps the contract of a bounded, readable text.
        const std::string_view marker = std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
        text.size_ = static_cast<std::size_t>(std::copy(marker.begin(), marker.end(), out) - out);
        return text;
    }

    const auto [digitsEnd, error] =
        std::to_chars(out, end, value, std::chars_format::fixed, decimals);
    if (error != std::errc{}) {
        // A value too long for the buffer: fall back to the general form, still bounded.
        // (Assigned, so that every return gives back the one object built in place.)
        text = formatGeneral(value, decimalMark);
        return text;
    }
    char* last = digitsEnd;

    // Pad the whole part with leading zeros up to the pattern's minimum.
    char* wholeStart = out + (*out == '-' ? 1 : 0);
    const char* wholeEnd = std::find(wholeStart, last, '.');
    const int have = static_cast<int>(wholeEnd - wholeStart);
    if (have < wholeDigits &&
        (last - out) + (wholeDigits - have) <= static_cast<long>(NumberText::kCapacity)) {
        const int pad = wholeDigits - have;
        std::copy_backward(wholeStart, last, last + pad);
        std::fill(wholeStart, wholeStart + pad, '0');
        last += pad;
    }
    replacePoint(out, last, decimalMark);
    text.size_ = static_cast<std::size_t>(last - out);
    return text;
}

NumberText formatHundredths(unsigned hundredths, char decimalMark) noexcept
{
    NumberText text;
    char* const out = text.buffer_.data();
    std::size_t size = 4; // at least "0.05"
    for (unsigned whole = hundredths / 100; whole >= 10; whole /= 10)
        ++size;
    char* d = out + size;
    *--d = static_cast<char>('0' + hundredths % 10);
    *--d = static_cast<char>('0' + hundredths / 10 % 10);
    *--d = decimalMark;
    for (unsigned whole = hundredths / 100; d > out; whole /= 10)
        *--d = static_cast<char>('0' + whole % 10);
    text.size_ = size;
    return text;
}

NumberText formatGeneral(double value, char decimalMark) noexcept
{
    NumberText text;
    char* out = text.buffer_.data();
    if (value == 0.0)
        value = 0.0; // drops the sign of a negative zero
    const auto [last, error] =
        std::to_chars(out, out + NumberText::kCapacity, value, std::chars_format::general, 15);
    if (error != std::errc{})
        return text; // cannot happen: 15 digits, sign, point and exponent fit in the buffer
    replacePoint(out, last, decimalMark);
    text.size_ = static_cast<std::size_t>(last - out);
    return text;
}

} // namespace talumo
