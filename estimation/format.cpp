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

// |value| rounded to `decimals` places, as a whole number of steps of 10^-decimals, half to even
// on the exact binary value as to_chars rounds it; false where this short way does not apply.
// The product |value| * 10^decimals is held exactly as p + error, so a product that rounded onto
// a half step goes the way its error points, and only an exact tie goes to the even neighbour.
// A few times faster than to_chars, which matters: two percentages are formatted per estimate.
bool roundedSteps(double value, int decimals, std::uint64_t& steps)
{
    static constexpr double kScale[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
    if (decimals < 0 || decimals > 4)
        return false;
    const double scale = kScale[decimals];
    const double magnitude = std::fabs(value);
    const double p = magnitude * scale;
    if (!(p < 0x1p52))
        return false; // beyond this the product's spacing passes a half step, or not finite
    const double error = std::fma(magnitude, scale, -p); // exact: magnitude * scale = p + error
    const double n = std::rint(p);                       // the nearest integer, ties to even
    const double f = p - n;                              // exact, within a half step of zero
    double rounded = n;
    if (f == 0.5 && error > 0)
        rounded = n + 1;
    else if (f == -0.5 && error < 0)
        rounded = n - 1;
    steps = static_cast<std::uint64_t>(rounded);
    return true;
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

    std::uint64_t steps = 0;
    if (roundedSteps(value, decimals, steps)) {
        // Written in place from the right: the decimals, the mark, the whole digits padded
        // with zeros to the pattern's minimum, the sign.
        std::uint64_t whole = steps;
        for (int i = 0; i < decimals; ++i)
            whole /= 10;
        int width = 1;
        for (std::uint64_t w = whole; w >= 10; w /= 10)
            ++width;
        width = std::max(width, wholeDigits);
        const bool negative = std::signbit(value);
        const auto size =
            static_cast<std::size_t>(negative + width + (decimals > 0 ? 1 + decimals : 0));
        if (size <= NumberText::kCapacity) {
            char* d = out + size;
            for (int i = 0; i < decimals; ++i) {
                *--d = static_cast<char>('0' + steps % 10);
                steps /= 10;
            }
            if (decimals > 0)
                *--d = decimalMark;
            for (int i = 0; i < width; ++i) {
                *--d = static_cast<char>('0' + steps % 10);
                steps /= 10;
            }
            if (negative)
                *--d = '-';
            text.size_ = size;
            return text;
        }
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
