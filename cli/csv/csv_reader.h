// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A streaming CSV reader (RFC 4180, with the leniencies real spreadsheets need). Pure C++, no
// Qt: it takes any bytes in pieces of any size and yields records; it never fails and never
// holds more than one record, cut at a fixed size, so memory stays constant however long the
// input is.
//
//     csv::Reader reader(';');
//     while (reading) {
//         reader.feed(chunk);                 // chunk must stay valid until next() says false
//         while (reader.next(record)) use(record);
//     }
//     reader.finish();
//     while (reader.next(record)) use(record);
//
// How the bytes are taken:
//  - a UTF-8 byte order mark at the very start is dropped (hadByteOrderMark() tells);
//  - a record ends at LF, CRLF or a lone CR outside quotes; the end of the input ends the last
//    record, and a final line ending does not start an empty one;
//  - a field that starts with a quote is quoted: inside it delimiters, CR and LF are data and a
//    doubled quote is one quote; text after the closing quote is kept, and the record marks it
//    (badQuoteField); a quote inside an unquoted field is kept as it is;
//  - a line with no bytes at all is a record with one empty field marked blank;
//  - every field is checked for valid UTF-8 (invalidUtf8Field names the first bad one);
//  - a quoted field that runs over a line ending and then never closes properly (the input
//    ends inside it, it outgrows the record limit, or text follows its closing quote) is a
//    stray quote, not a field: the record is cut at that first line ending and marked
//    quoteRecovered, and the lines after it are read again as records of their own, so that
//    one damaged quote cannot swallow the rest of a file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talumo::csv {

inline constexpr std::size_t kNone = static_cast<std::size_t>(-1);

struct Limits {
    std::size_t maxRecordBytes = std::size_t{1} << 20; // field bytes kept for one record
    std::size_t maxFields = 4096;                      // fields kept for one record
};

struct Record {
    // The fields, unquoted; they point into the reader and stay valid until its next call.
    std::vector<std::string_view> fields;
    // Every field's bytes back to back, in order (what `fields` cut up), for checks over a whole
    // record.
    std::string_view data;
    std::uint64_t line = 0; // physical line (from 1, the header's) where the record starts
    std::uint64_t lastLine =
        0; // where it ends; later than line when a quoted field holds a newline
    std::string_view lineEnding; // "\n", "\r\n", "\r", or empty at the end of the input
    bool blank = false;          // the line had no bytes at all
    // A quote appeared in the record (a quoted field, or a quote kept in an unquoted one). Only
    // then can a field hold the delimiter, a quote or a line ending.
    bool quotes = false;
    bool unterminatedQuote = false; // the input ended inside a quoted field
    // The record is the first line of a quoted field that never closed properly; the lines
    // after it were read again on their own. Its last field holds that line's part only.
    bool quoteRecovered = false;
    bool truncated = false;               // longer than the limits: fields or bytes were left out
    std::size_t badQuoteField = kNone;    // first field with text after its closing quote
    std::size_t invalidUtf8Field = kNone; // first field that is not valid UTF-8
};

class Reader {
public:
    explicit Reader(char delimiter, Limits limits = {});

    // The bytes to come are the rest of an input whose start another reader took: the first of
    // them starts physical line `line`, and no byte order mark is looked for. Call before the
    // first feed(). From a record's start, the records read are those a reader of the whole
    // input gives from there on.
    void continueAt(std::uint64_t line);
    // Gives the next bytes of the input. Call only after next() has returned false; the bytes
    // must stay valid until next() returns false again.
    void feed(std::string_view bytes);
    // No more bytes will come: the text still held becomes the last record.
    void finish();
    // The next complete record; false when the bytes given so far hold no more (or, after
    // finish(), when the input is exhausted).
    bool next(Record& out);

    char delimiter() const { return delimiter_; }
    bool hadByteOrderMark() const { return hadBom_; }
    std::uint64_t records() const { return records_; }

private:
    enum class State : unsigned char {
        FieldStart,
        Unquoted,
        Quoted,
        QuoteInQuoted,
        AfterCarriageReturn
    };

    void startRecordIfNeeded();
    void append(const char* first, const char* last);
    void appendChar(char c);
    void endField();
    void emitRecord(Record& out, std::string_view ending);
    bool nextSegment();
    void capture();
    void recover(Record& out);

    Limits limits_;
    std::array<bool, 256> stopsUnquoted_{}; // the delimiter, CR, LF and the quote

    // The bytes not yet read: the kept start of the input (while the mark is undecided), then
    // the caller's piece, and the pieces after it (the next last).
    std::string head_;
    const char* cur_ = nullptr;
    const char* end_ = nullptr;
    std::vector<std::string_view> pending_;

    // A quoted field that has run over a line ending: the bytes read since that line ending
    // (kept until the field closes, to be read again if it never closes properly), where the
    // record stood at it, and the bytes being read again.
    std::string raw_;
    const char* captureFrom_ = nullptr;
    std::size_t splitSpans_ = 0;
    std::size_t splitData_ = 0;
    std::uint64_t splitLine_ = 1;
    std::string replay_;

    // The record being read.
    std::uint64_t line_ = 1;
    std::uint64_t recordLine_ = 1;
    std::string data_;
    std::vector<std::pair<std::size_t, std::size_t>> spans_;
    std::size_t fieldStart_ = 0;
    std::size_t badQuoteField_ = kNone;
    std::size_t invalidUtf8Field_ = kNone;
    std::uint64_t records_ = 0;

    char delimiter_;
    char splitEnding_ = '\n';
    State state_ = State::FieldStart;
    bool bomDecided_ = false;
    bool hadBom_ = false;
    bool finished_ = false;
    bool spanning_ = false;
    bool inReplay_ = false; // the current piece is replay_
    bool inRecord_ = false;
    bool contentSeen_ = false; // the record has a byte other than its line ending
    bool quotes_ = false;      // the record has a quote character
    bool crInQuotes_ = false;  // the previous byte was a CR inside quotes
    bool truncated_ = false;
};

// The length of the well-formed UTF-8 sequence at the start of `bytes` (not empty), or, when it
// is ill-formed, minus the length of its maximal subpart (at least one byte).
long utf8SequenceAt(std::string_view bytes) noexcept;

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view bytes) noexcept;

// Appends the bytes with each ill-formed sequence replaced by U+FFFD.
void appendReplacingInvalidUtf8(std::string& out, std::string_view bytes);

// The first record's bytes, for choosing the delimiter before reading: after a byte order mark
// and any empty lines, up to the first line ending outside quotes (every quote toggles). Empty
// when the bytes end before such a line ending and `complete` is false (more bytes may come).
std::string_view firstLine(std::string_view bytes, bool complete);

// firstLine() of bytes that arrive in pieces, each byte looked at once: every call gives the
// bytes of the calls before it with more after them, and gets what firstLine() gives for them.
class FirstLineFinder {
public:
    std::string_view find(std::string_view bytes, bool complete);

private:
    std::size_t at_ = 0;        // bytes looked at
    std::size_t start_ = kNone; // the line's first byte, once one that is no line ending came
    bool markDecided_ = false;  // whether the bytes start with a byte order mark
    bool quoted_ = false;
};

} // namespace talumo::csv
