// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where CSV records end, as csv::Reader reads them, found without reading their fields: so that
// a collection can be cut into parts at record boundaries, each part read by a reader of its
// own. A record whose quoted field runs over a line ending may be a stray quote, which only the
// reader can settle (it looks up to a record's length ahead); the scan stops there.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace talumo::csv {

struct Scan {
    std::size_t end = 0;     // where the last whole record found ends: the next record's start
    std::uint64_t lines = 0; // line endings before `end` (CRLF is one, as the reader counts)
    // The scan stopped at `end` because a quoted field of the record there holds a line ending.
    bool quotedLineEnding = false;
};

// The whole records of `bytes`, which start at a record's start. With `atEnd` the input ends
// with `bytes`, so the last record ends there; otherwise a record is whole only once the bytes
// after it tell (a CR at the very end may be followed by a LF).
Scan scanRecords(std::string_view bytes, char delimiter, bool atEnd);

// The offset in `bytes` after `lines` line endings (CRLF is one), or the size when there are
// fewer.
std::size_t afterLines(std::string_view bytes, std::uint64_t lines);

} // namespace talumo::csv
