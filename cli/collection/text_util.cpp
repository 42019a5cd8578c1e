// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/collection/text_util.h"

#include "cli/csv/csv_reader.h"

#include <algorithm>

namespace talumo::batch {

// Builds short pieces of text for messages. The quoting function returns a new string by way of
// the appending one, which repairs UTF-8, cuts, escapes and closes the quotes in that order.
std::string quotedForMessage(std::string_view text, std::size_t limit)
{
    std::string out;
    appendQuotedForMessage(out, text, limit);
    return out;
}

void appendQuotedForMessage(std::string& out, std::string_view text, std::size_t limit)
{
    const bool cut = text.size() > limit;
    out += '"';
    // Later steps work from here on, so text the caller already had in `out` is left alone.
    const std::size_t from = out.size();
    csv::appendReplacingInvalidUtf8(out, text.substr(0, std::min(text.size(), limit)));
    if (cut) {
        // Do not end inside a character.
        while (out.size() > from && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80)
            out.pop_back();
        // A character split by the cut has become U+FFFD (EF BF BD): the loop drops BD and BF,
        // this drops EF. A complete non-ASCII last character goes the same way; an ASCII one
        // stays.
        if (out.size() > from && static_cast<unsigned char>(out.back()) >= 0xC0)
            out.pop_back();
    }
    const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20; };
    // Escaping follows the cut, so no escape is split, though the result can exceed `limit`.
    if (std::any_of(out.begin() + static_cast<long>(from), out.end(), control)) {
        const std::string clean = out.substr(from);
        out.resize(from);
        for (const char c : clean) {
            if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else if (c == '\t')
                out += "\\t";
            else if (control(c))
                out += '?';
            else
                out += c;
        }
    }
    if (cut)
        out += "…";
    out += '"';
}

std::string numberWithNoun(std::uint64_t n, std::string_view one, std::string_view many)
{
    return std::to_string(n) + ' ' + std::string(n == 1 ? one : many);
}

} // namespace talumo::batch
