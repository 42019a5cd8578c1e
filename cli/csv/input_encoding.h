// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Collections come from spreadsheets in whatever encoding the spreadsheet chose. The file is
// decided once, and everything after that reads UTF-8:
//  - a UTF-32 or UTF-16 byte order mark, or the zero bytes of such text without one: UTF-32 or
//    UTF-16 (LE or BE);
//  - otherwise, at the first byte that is not ASCII: UTF-8 when those bytes are mostly valid
//    UTF-8, else Windows-1252 (what a Brazilian spreadsheet saves as "texto"; its printable
//    part is Latin-1's);
//  - bytes that the decided encoding cannot read come through as the byte 0xFF, which is never
//    UTF-8, so that the row holding them is flagged instead of silently changed;
//  - in a file read as Windows-1252, a well-formed UTF-8 sequence of two or more bytes (what a
//    row pasted from another program brings, and that Windows-1252 would turn into "Ã©") is
//    kept as UTF-8, and its line is told (utf8Lines()), so that the row can say so.
// A file read as anything but UTF-8 gets one notice. Pure C++, decoders and all, the same on
// every system.

#include "cli/csv/source.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace talumo::batch {

enum class Encoding { Undecided, Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Windows1252 };

std::string_view encodingName(Encoding encoding);

class DecodingSource final : public Source {
public:
    using Notice = std::function<void(std::string_view)>;
    DecodingSource(Source& in, Notice notice);
    DecodingSource(const DecodingSource&) = delete;
    DecodingSource& operator=(const DecodingSource&) = delete;

    long read(char* buffer, std::size_t size) override;
    Encoding encoding() const { return encoding_; }
    // The physical lines (from 1, as csv::Reader counts them) of a Windows-1252 file that hold
    // text kept as UTF-8, in order, each once, as far as the bytes given out reach; the caller
    // takes them off the front.
    std::deque<std::uint64_t>& utf8Lines() { return utf8Lines_; }

private:
    bool sniff();
    bool fill();
    void decide(Encoding encoding);
    void convert(bool atEnd);
    void countLines(const char* bytes, std::size_t n);
    void keptAsUtf8();

    Source& in_;
    Notice notice_;
    Encoding encoding_ = Encoding::Undecided;
    std::vector<char> piece_; // what one read of the input brings
    std::size_t lastFill_ = 0;
    std::string raw_; // bytes read and not yet given out or converted
    std::size_t rawStart_ = 0;
    std::string decoded_; // converted bytes not yet given out
    std::size_t decodedStart_ = 0;
    std::uint64_t line_ = 1; // of the next byte read; counted while it may matter
    bool afterCarriageReturn_ = false;
    std::deque<std::uint64_t> utf8Lines_;
    bool started_ = false;
    bool ended_ = false;
};

} // namespace talumo::batch
