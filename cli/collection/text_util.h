// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace talumo::batch {

constexpr bool isBlankChar(char c)
{
    return c == ' ' || c == '\t';
}

constexpr std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && isBlankChar(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlankChar(s.back()))
        s.remove_suffix(1);
    return s;
}

constexpr char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

// A field's text for a one-line message: quoted, control characters escaped, ill-formed UTF-8
// replaced, cut to about `limit` bytes.
std::string quotedForMessage(std::string_view text, std::size_t limit = 40);
// The same appended to `out`.
void appendQuotedForMessage(std::string& out, std::string_view text, std::size_t limit = 40);

// A number and its noun, which takes the plural unless the number is one: "1 linha", "3 linhas".
std::string numberWithNoun(std::uint64_t n, std::string_view one, std::string_view many);

} // namespace talumo::batch
