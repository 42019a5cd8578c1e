// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/csv/csv_scan.h"

#include <array>
#include <cstring>

namespace talumo::csv {

namespace {

// The high bit of every byte of `word` that equals `c`.
std::uint64_t bytesEqual(std::uint64_t word, char c)
{
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    const std::uint64_t x = word ^ (0x0101010101010101ULL * static_cast<unsigned char>(c));
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

} // namespace

Scan scanRecords(std::string_view bytes, char delimiter, bool atEnd)
{
    const char* const b = bytes.data();
    const std::size_t n = bytes.size();
    Scan scan;
    // Most collections have neither quotes nor CR: then every LF ends a record. One pass, eight
    // bytes at a time, tells, and counts the lines.
    std::uint64_t lineFeeds = 0;
    bool other = false;
    std::size_t at = 0;
    for (std::uint64_t word; at + 8 <= n; at += 8) {
        std::memcpy(&word, b + at, 8);
        // One per LF in each byte, summed by the multiplication into the top byte.
        lineFeeds += ((bytesEqual(word, '\n') >> 7) * 0x0101010101010101ULL) >> 56;
        other = other || bytesEqual(word, '"') || bytesEqual(word, '\r');
    }
    for (; at < n; ++at) {
        lineFeeds += b[at] == '\n';
        other = other || b[at] == '"' || b[at] == '\r';
    }
    if (!other) {
        // The last LF is in the last line, a short way back from the end.
        const std::size_t last = bytes.rfind('\n');
        if (atEnd) {
            scan.end = n;
            scan.lines = lineFeeds;
        } else if (last != std::string_view::npos) {
            scan.end = last + 1;
            scan.lines = lineFeeds;
        }
        return scan;
    }

    std::array<bool, 256> stops{}; // what ends an unquoted run
    for (const char c : {delimiter, '"', '\r', '\n'})
        stops[static_cast<unsigned char>(c)] = true;
    const auto stopsAt = [&](std::size_t i) { return stops[static_cast<unsigned char>(b[i])]; };
    std::size_t i = 0;
    // The bytes end inside a record: whole only if the input ends there too.
    const auto unfinished = [&] {
        if (atEnd)
            scan.end = n;
        return scan;
    };
    for (;;) {
        // A record's start, then each field's.
        for (;;) {
            if (i == n)
                return i == scan.end || !atEnd ? scan : unfinished();
            if (b[i] == '"') {
                for (++i;; i += 2) {
                    while (i < n && b[i] != '"' && b[i] != '\r' && b[i] != '\n')
                        ++i;
                    if (i == n)
                        return unfinished();
                    if (b[i] != '"') {
                        scan.quotedLineEnding = true;
                        return scan;
                    }
                    if (i + 1 == n)
                        return unfinished();
                    if (b[i + 1] != '"') // a doubled quote is one quote of the text
                        break;
                }
                ++i; // past the closing quote; text after it is read unquoted
                if (b[i] == delimiter) {
                    ++i;
                    continue;
                }
            }
            // Unquoted: a quote here is only a character.
            while (i < n && (!stopsAt(i) || b[i] == '"'))
                ++i;
            if (i == n)
                return unfinished();
            if (b[i] == delimiter) {
                ++i;
                continue;
            }
            break; // a line ending
        }
        if (b[i] == '\r') {
            if (i + 1 == n && !atEnd)
                return scan; // a LF may follow
            i += i + 1 < n && b[i + 1] == '\n' ? 2 : 1;
        } else {
            ++i;
        }
        ++scan.lines;
        scan.end = i;
    }
}

std::size_t afterLines(std::string_view bytes, std::uint64_t lines)
{
    std::size_t i = 0;
    for (; lines > 0; --lines) {
        const std::size_t at = bytes.find_first_of("\r\n", i);
        if (at == std::string_view::npos)
            return bytes.size();
        i = at + 1;
        if (bytes[at] == '\r' && i < bytes.size() && bytes[i] == '\n')
            ++i;
    }
    return i;
}

} // namespace talumo::csv
