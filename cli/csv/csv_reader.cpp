// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/csv/csv_reader.h"

#include <algorithm>
#include <cstring>

namespace talumo::csv {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// What a reader's first record finds room for, fields and bytes.
constexpr std::size_t kUsualFields = 32;
constexpr std::size_t kUsualBytes = 512;

// Length of the well-formed sequence at the start of `s` (which is not empty), or, when it is
// ill-formed, minus the length of its maximal subpart (at least one byte).
long sequenceAt(const unsigned char* s, std::size_t n)
{
    const unsigned char b = s[0];
    if (b < 0x80)
        return 1;
    int length = 0;
    unsigned char lo = 0x80, hi = 0xBF; // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b == 0xE0) {
        length = 3, lo = 0xA0;
    } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
        length = 3;
    } else if (b == 0xED) {
        length = 3, hi = 0x9F;
    } else if (b == 0xF0) {
        length = 4, lo = 0x90;
    } else if (b >= 0xF1 && b <= 0xF3) {
        length = 4;
    } else if (b == 0xF4) {
        length = 4, hi = 0x8F;
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        if (static_cast<std::size_t>(i) >= n)
            return -i;
        const unsigned char c = s[i];
        const bool ok = i == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
        if (!ok)
            return -i;
    }
    return length;
}

bool allAscii(const char* p, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < n; ++i) {
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

long utf8SequenceAt(std::string_view bytes) noexcept
{
    return sequenceAt(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

bool isValidUtf8(std::string_view bytes) noexcept
{
    if (allAscii(bytes.data(), bytes.size()))
        return true;
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const long n = sequenceAt(s + i, bytes.size() - i);
        if (n < 0)
            return false;
        i += static_cast<std::size_t>(n);
    }
    return true;
}

void appendReplacingInvalidUtf8(std::string& out, std::string_view bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const long n = sequenceAt(s + i, bytes.size() - i);
        if (n > 0) {
            out.append(bytes.data() + i, static_cast<std::size_t>(n));
            i += static_cast<std::size_t>(n);
        } else {
            out.append("\xEF\xBF\xBD");
            i += static_cast<std::size_t>(-n);
        }
    }
}

std::string_view firstLine(std::string_view bytes, bool complete)
{
    return FirstLineFinder().find(bytes, complete);
}

std::string_view FirstLineFinder::find(std::string_view bytes, bool complete)
{
    if (!markDecided_) {
        // Fewer bytes than a mark, and all of them its start: a mark, or text, may follow.
        if (!complete && bytes.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(bytes))
            return {};
        markDecided_ = true;
        at_ = bytes.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    }
    if (start_ == kNone) {
        while (at_ < bytes.size() && (bytes[at_] == '\r' || bytes[at_] == '\n'))
            ++at_;
        if (at_ == bytes.size())
            return {};
        start_ = at_;
    }
    for (; at_ < bytes.size(); ++at_) {
        const char c = bytes[at_];
        if (c == '"')
            quoted_ = !quoted_;
        else if (!quoted_ && (c == '\n' || c == '\r'))
            return bytes.substr(start_, at_ - start_); // at_ stays on the line ending
    }
    return complete ? bytes.substr(start_) : std::string_view{};
}

Reader::Reader(char delimiter, Limits limits) : limits_(limits), delimiter_(delimiter)
{
    for (const char c : {delimiter, '\n', '\r', '"'})
        stopsUnquoted_[static_cast<unsigned char>(c)] = true;
}

void Reader::continueAt(std::uint64_t line)
{
    line_ = line;
    bomDecided_ = true;
}

void Reader::feed(std::string_view bytes)
{
    pending_.clear();
    if (!bomDecided_) {
        const std::size_t take = std::min(kByteOrderMark.size() - head_.size(), bytes.size());
        head_.append(bytes.data(), take);
        bytes.remove_prefix(take);
        if (head_.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(head_)) {
            cur_ = end_ = nullptr; // not yet known whether the input starts with a mark
            return;
        }
        bomDecided_ = true;
        if (head_ == kByteOrderMark) {
            hadBom_ = true;
            head_.clear();
        }
        cur_ = head_.data();
        end_ = cur_ + head_.size();
        if (!bytes.empty())
            pending_.push_back(bytes);
        captureFrom_ = cur_;
        return;
    }
    cur_ = bytes.data();
    end_ = cur_ + bytes.size();
    captureFrom_ = cur_;
    inReplay_ = false;
}

void Reader::finish()
{
    if (!bomDecided_) {
        bomDecided_ = true; // fewer bytes than a whole mark: they are text
        cur_ = head_.data();
        end_ = cur_ + head_.size();
        captureFrom_ = cur_;
        pending_.clear();
    }
    finished_ = true;
}

void Reader::capture()
{
    if (spanning_)
        raw_.append(captureFrom_, static_cast<std::size_t>(cur_ - captureFrom_));
    captureFrom_ = cur_;
}

bool Reader::nextSegment()
{
    capture();
    if (pending_.empty())
        return false;
    const std::string_view next = pending_.back();
    pending_.pop_back();
    cur_ = next.data();
    end_ = cur_ + next.size();
    captureFrom_ = cur_;
    inReplay_ = false;
    return true;
}

void Reader::recover(Record& out)
{
    // The bytes after the field's first line ending are read again, before what follows.
    std::string again = std::move(raw_);
    again.append(captureFrom_, static_cast<std::size_t>(cur_ - captureFrom_));
    if (inReplay_)
        again.append(cur_, static_cast<std::size_t>(end_ - cur_));
    else if (cur_ != end_)
        pending_.emplace_back(cur_, static_cast<std::size_t>(end_ - cur_));
    std::string_view ending = splitEnding_ == '\r' ? "\r" : "\n";
    if (splitEnding_ == '\r' && !again.empty() && again.front() == '\n') {
        again.erase(0, 1);
        ending = "\r\n";
    }
    replay_ = std::move(again);
    inReplay_ = true;
    raw_.clear();
    spanning_ = false;
    cur_ = replay_.data();
    end_ = cur_ + replay_.size();
    captureFrom_ = cur_;

    // The damaged record: what came before the open field, and the open field's first line.
    spans_.resize(splitSpans_);
    data_.resize(splitData_);
    truncated_ = false;
    endField();
    line_ = splitLine_;
    crInQuotes_ = false;
    emitRecord(out, ending); // the next line is the one after the record's first
    out.quoteRecovered = true;
}

void Reader::startRecordIfNeeded()
{
    if (inRecord_)
        return;
    inRecord_ = true;
    recordLine_ = line_;
    data_.clear();
    spans_.clear();
    if (spans_.capacity() == 0) {
        // Room for a usual record at once, rather than growing to it a step at a time.
        spans_.reserve(kUsualFields);
        data_.reserve(kUsualBytes);
    }
    fieldStart_ = 0;
    truncated_ = false;
    badQuoteField_ = kNone;
    invalidUtf8Field_ = kNone;
    contentSeen_ = false;
    quotes_ = false;
    spanning_ = false;
    raw_.clear();
}

void Reader::append(const char* first, const char* last)
{
    auto n = static_cast<std::size_t>(last - first);
    if (data_.size() + n > limits_.maxRecordBytes) {
        truncated_ = true;
        n = limits_.maxRecordBytes - std::min(data_.size(), limits_.maxRecordBytes);
    }
    data_.append(first, n);
}

void Reader::appendChar(char c)
{
    if (data_.size() >= limits_.maxRecordBytes) {
        truncated_ = true;
        return;
    }
    data_.push_back(c);
}

void Reader::endField()
{
    const std::size_t end = data_.size();
    if (spans_.size() >= limits_.maxFields) {
        truncated_ = true;
        data_.resize(fieldStart_); // the field is not kept, nor are its bytes
        return;
    }
    spans_.emplace_back(fieldStart_, end);
    fieldStart_ = end;
}

void Reader::emitRecord(Record& out, std::string_view ending)
{
    out.fields.clear();
    const std::string_view data(data_);
    // Most records are plain ASCII: one check for the whole record, field by field otherwise.
    if (!allAscii(data.data(), data.size())) {
        for (std::size_t i = 0; i < spans_.size(); ++i) {
            const auto [first, last] = spans_[i];
            if (!isValidUtf8(data.substr(first, last - first))) {
                invalidUtf8Field_ = i;
                break;
            }
        }
    }
    out.fields.reserve(spans_.size());
    for (const auto& [first, last] : spans_)
        out.fields.push_back(data.substr(first, last - first));
    out.data = data;
    out.line = recordLine_;
    out.lastLine = line_;
    out.lineEnding = ending;
    out.blank = !contentSeen_;
    out.quotes = quotes_;
    out.unterminatedQuote = false;
    out.quoteRecovered = false;
    out.truncated = truncated_;
    out.badQuoteField = badQuoteField_;
    out.invalidUtf8Field = invalidUtf8Field_;
    if (!ending.empty())
        ++line_;
    inRecord_ = false;
    state_ = State::FieldStart;
    spanning_ = false;
    raw_.clear();
    ++records_;
}

bool Reader::next(Record& out)
{
    for (;;) {
        if (cur_ == end_ && !nextSegment()) {
            if (!finished_)
                return false;
            if (!inRecord_)
                return false;
            if (spanning_ && state_ == State::Quoted) {
                recover(out);
                return true;
            }
            // The end of the input ends the last record.
            const bool open = state_ == State::Quoted;
            if (state_ != State::AfterCarriageReturn)
                endField();
            emitRecord(out, state_ == State::AfterCarriageReturn ? std::string_view("\r")
                                                                 : std::string_view{});
            out.unterminatedQuote = open;
            return true;
        }

        switch (state_) {
        case State::AfterCarriageReturn: {
            // A CR ended the record; a LF right after it belongs to the same line ending.
            const bool crlf = *cur_ == '\n';
            if (crlf)
                ++cur_;
            emitRecord(out, crlf ? std::string_view("\r\n") : std::string_view("\r"));
            return true;
        }
        case State::FieldStart: {
            const char c = *cur_++;
            startRecordIfNeeded();
            if (c == '\n') {
                endField();
                emitRecord(out, "\n");
                return true;
            }
            if (c == '\r') {
                endField();
                state_ = State::AfterCarriageReturn;
                continue;
            }
            contentSeen_ = true;
            if (c == delimiter_) {
                endField();
            } else if (c == '"') {
                quotes_ = true;
                state_ = State::Quoted;
            } else {
                --cur_; // the unquoted scan takes this byte with the rest of the field
                state_ = State::Unquoted;
            }
            continue;
        }
        case State::Unquoted: {
            const char* p = cur_;
            const char d = delimiter_;
            while (p != end_ && !stopsUnquoted_[static_cast<unsigned char>(*p)])
                ++p;
            append(cur_, p);
            cur_ = p;
            if (p == end_)
                continue;
            const char c = *cur_++;
            if (c == '"') {
                quotes_ = true; // a quote inside an unquoted field is kept as it is
                appendChar(c);
                continue;
            }
            endField();
            if (c == d) {
                state_ = State::FieldStart;
                continue;
            }
            if (c == '\n') {
                emitRecord(out, "\n");
                return true;
            }
            state_ = State::AfterCarriageReturn;
            continue;
        }
        case State::Quoted: {
            const char* p = cur_;
            while (p != end_ && *p != '"' && *p != '\n' && *p != '\r')
                ++p;
            if (p != cur_) {
                append(cur_, p);
                crInQuotes_ = false;
            }
            cur_ = p;
            if (spanning_ && raw_.size() + static_cast<std::size_t>(cur_ - captureFrom_) >
                                 limits_.maxRecordBytes) {
                recover(out);
                return true;
            }
            if (p == end_)
                continue;
            const char c = *cur_++;
            if (c == '"') {
                crInQuotes_ = false;
                state_ = State::QuoteInQuoted;
                continue;
            }
            if (!spanning_) {
                // The field runs over a line ending: keep what follows, in case it never closes.
                spanning_ = true;
                splitSpans_ = spans_.size();
                splitData_ = data_.size();
                splitEnding_ = c;
                splitLine_ = line_;
                captureFrom_ = cur_;
                raw_.clear();
            }
            appendChar(c); // a line ending inside quotes is data; it still counts as a line
            if (c == '\r') {
                ++line_;
                crInQuotes_ = true;
            } else {
                if (!crInQuotes_)
                    ++line_;
                crInQuotes_ = false;
            }
            continue;
        }
        case State::QuoteInQuoted: {
            const char c = *cur_;
            if (c == '"') {
                ++cur_;
                appendChar('"');
                state_ = State::Quoted;
            } else if (c == delimiter_) {
                ++cur_;
                endField();
                spanning_ = false; // the field closed properly
                state_ = State::FieldStart;
            } else if (c == '\n' || c == '\r') {
                state_ = State::FieldStart; // the field start reads the line ending
                ++cur_;
                endField();
                if (c == '\n') {
                    emitRecord(out, "\n");
                    return true;
                }
                state_ = State::AfterCarriageReturn;
            } else if (spanning_) {
                // Text after a quote that closes a field begun on an earlier line: that quote
                // opened nothing.
                recover(out);
                return true;
            } else {
                // Text after the closing quote: kept, and the record says so.
                if (badQuoteField_ == kNone)
                    badQuoteField_ = spans_.size();
                state_ = State::Unquoted;
            }
            continue;
        }
        }
    }
}

} // namespace talumo::csv
