// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace talumo {

// A formatted number held by value, so that formatting never allocates.
class NumberText {
public:
    static constexpr std::size_t kCapacity = 32;

    std::string_view view() const { return {buffer_.data(), size_}; }
    bool operator==(std::string_view other) const { return view() == other; }

private:
    friend NumberText formatPattern(double, std::string_view, char) noexcept;
    friend NumberText formatGeneral(double, char) noexcept;
    friend NumberText formatHundredths(unsigned, char) noexcept;
    std::array<char, kCapacity> buffer_{};
    std::size_t size_ = 0;
};

// The decimal mark written for a regional setting's mark, given as the toolkit gives it (UTF-16):
// numbers are written with one byte for the mark, so a mark of another length, or outside
// ASCII, falls back to the point.
constexpr char decimalMarkOf(std::u16string_view mark) noexcept
{
    return mark.size() == 1 && mark[0] < 0x80 ? static_cast<char>(mark[0]) : '.';
}

// Formats by a digit pattern such as "0.00", "00.00" or "0.0000": the zeros before the point
// are the least number of whole digits, those after it the number of decimals; the value is
// rounded to that many decimals. No thousands separator. `decimalMark` replaces the point.
NumberText formatPattern(double value, std::string_view pattern, char decimalMark) noexcept;

// A whole number of hundredths with its two decimals: 1234 is "12.34", 5 is "0.05". The same text
// as formatPattern(hundredths / 100.0, "0.00", decimalMark), without the rounding work.
NumberText formatHundredths(unsigned hundredths, char decimalMark) noexcept;

// The general form: up to 15 significant digits, no trailing zeros and no trailing decimal mark
// (as printf's %.15g), negative zero shown as 0.
NumberText formatGeneral(double value, char decimalMark) noexcept;

} // namespace talumo
