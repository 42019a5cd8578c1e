// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/collection/text_util.h"

#include "cli/csv/csv_reader.h"

#include <algorithm>

namespace talumo::batch {

std::string quotedForMessage(std::string_view text, std::size_t limit)
{
    const bool cut = text.size() > limit;
    std::string clean;
    csv::appendReplacingInvalidUtf8(clean, text.substr(0, std::min(text.size(), limit)));
    if (cut) {
        // Do not end inside a character.
        while (!clean.empty() && (static_cast<unsigned char>(clean.back()) & 0xC0) == 0x80)
            clean.pop_back();
        if (!clean.empty() && static_cast<unsigned char>(clean.back()) >= 0xC0)
            clean.pop_back();
    }
    std::string out = "\"";
    for (const char c : clean) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (static_cast<unsigned char>(c) < 0x20)
            out += '?';
        else
            out += c;
    }
    if (cut)
        out += "…";
    out += '"';
    return out;
}

std::string numberWithNoun(std::uint64_t n, std::string_view one, std::string_view many)
{
    return std::to_string(n) + ' ' + std::string(n == 1 ? one : many);
}

} // namespace talumo::batch
