// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The batch tool's CSV reader on arbitrary bytes (stray quotes and the lines read again after
// them included). The first four bytes choose the delimiter, the
// limits and how the rest is cut into pieces; the rest is the file. Checked: the same records
// whether the file comes whole or in pieces (each piece in a buffer of its own, freed once read,
// so a reader that keeps a pointer into an old piece is caught by AddressSanitizer), line
// numbers that add up, the limits kept, UTF-8 judged as an independent decoder judges it, the
// records of a file without quotes as a plain split gives them, and quoted records that write
// back and read again the same.
#include "cli/csv/csv_reader.h"
#include "fuzz/require.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace talumo::csv;

namespace {

void require(bool holds, const char* what)
{
    talumo::fuzzing::require(holds, "csv", what);
}

// What the reader said of one record, its fields held by Records.
struct Owned {
    std::size_t firstField = 0; // in Records
    std::size_t fieldCount = 0;
    std::uint64_t line = 0;
    std::uint64_t lastLine = 0;
    std::string lineEnding; // one or two bytes: no block of memory of its own
    bool blank = false;
    bool quotes = false;
    bool unterminatedQuote = false;
    bool quoteRecovered = false;
    bool truncated = false;
    std::size_t badQuoteField = kNone;
    std::size_t invalidUtf8Field = kNone;
};

// The records read from a file, their fields' bytes back to back: a few blocks of memory for all
// of them rather than some for each record, and none once an earlier input's took the room.
class Records {
public:
    void clear()
    {
        records_.clear();
        bytes_.clear();
        ends_.clear();
    }
    void add(const Record& r)
    {
        Owned& o = records_.emplace_back();
        o.firstField = ends_.size();
        o.fieldCount = r.fields.size();
        for (const std::string_view field : r.fields) {
            bytes_ += field;
            ends_.push_back(bytes_.size());
        }
        o.line = r.line;
        o.lastLine = r.lastLine;
        o.lineEnding = r.lineEnding;
        o.blank = r.blank;
        o.quotes = r.quotes;
        o.unterminatedQuote = r.unterminatedQuote;
        o.quoteRecovered = r.quoteRecovered;
        o.truncated = r.truncated;
        o.badQuoteField = r.badQuoteField;
        o.invalidUtf8Field = r.invalidUtf8Field;
    }
    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    const Owned& operator[](std::size_t i) const { return records_[i]; }
    const Owned& back() const { return records_.back(); }
    std::vector<Owned>::const_iterator begin() const { return records_.begin(); }
    std::vector<Owned>::const_iterator end() const { return records_.end(); }
    std::string_view field(const Owned& r, std::size_t k) const
    {
        const std::size_t i = r.firstField + k;
        const std::size_t start = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(bytes_).substr(start, ends_[i] - start);
    }

private:
    std::vector<Owned> records_;
    std::string bytes_;
    std::vector<std::size_t> ends_; // of every field in bytes_
};

bool sameFields(const Records& a, const Owned& ra, const Records& b, const Owned& rb)
{
    if (ra.fieldCount != rb.fieldCount)
        return false;
    for (std::size_t k = 0; k < ra.fieldCount; ++k) {
        if (a.field(ra, k) != b.field(rb, k))
            return false;
    }
    return true;
}

// Which bytes a truncated record keeps is not part of its contract (it is reported, not used).
bool sameRecord(const Records& ra, const Owned& a, const Records& rb, const Owned& b)
{
    const bool sameHead = a.line == b.line && a.lastLine == b.lastLine &&
                          a.lineEnding == b.lineEnding && a.blank == b.blank &&
                          a.quotes == b.quotes && a.unterminatedQuote == b.unterminatedQuote &&
                          a.quoteRecovered == b.quoteRecovered && a.truncated == b.truncated &&
                          a.badQuoteField == b.badQuoteField && a.fieldCount == b.fieldCount;
    if (!sameHead)
        return false;
    return a.truncated || (sameFields(ra, a, rb, b) && a.invalidUtf8Field == b.invalidUtf8Field);
}

// Reads `bytes` cut into pieces of the given lengths (the last piece takes what is left) into
// `records`.
void readInPieces(std::string_view bytes, char delimiter, Limits limits,
                  const std::vector<std::size_t>& lengths, Records& records)
{
    Reader reader(delimiter, limits);
    records.clear();
    Record r;
    std::size_t at = 0;
    for (std::size_t i = 0; at < bytes.size() || i == 0; ++i) {
        const std::size_t n =
            i < lengths.size() ? std::min(lengths[i], bytes.size() - at) : bytes.size() - at;
        const auto piece = std::make_unique<char[]>(n + 1);
        std::copy_n(bytes.data() + at, n, piece.get());
        at += n;
        reader.feed(std::string_view(piece.get(), n));
        while (reader.next(r))
            records.add(r);
    }
    reader.finish();
    while (reader.next(r))
        records.add(r);
    require(reader.records() == records.size(), "records() differs from the records read");
}

// UTF-8 by decoding each code point, written apart from the reader's table of byte ranges.
bool referenceUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        int length = 0;
        std::uint32_t cp = 0;
        if ((b & 0x80U) == 0) {
            ++i;
            continue;
        }
        if ((b & 0xE0U) == 0xC0U) {
            length = 2;
            cp = b & 0x1FU;
        } else if ((b & 0xF0U) == 0xE0U) {
            length = 3;
            cp = b & 0x0FU;
        } else if ((b & 0xF8U) == 0xF0U) {
            length = 4;
            cp = b & 0x07U;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(length) > bytes.size())
            return false;
        for (int k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0U) != 0x80U)
                return false;
            cp = (cp << 6U) | (c & 0x3FU);
        }
        constexpr std::array<std::uint32_t, 5> kLeast{0, 0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[static_cast<std::size_t>(length)] || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

std::size_t lineEndings(std::string_view bytes)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
            ++n;
    }
    return n;
}

void checkRecords(std::string_view text, char delimiter, const Records& records, Limits limits)
{
    std::uint64_t expectedLine = 1;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Owned& r = records[i];
        const bool last = i + 1 == records.size();
        require(r.fieldCount > 0, "a record without fields");
        require(r.fieldCount <= limits.maxFields, "more fields than the limit");
        std::size_t bytes = 0;
        for (std::size_t k = 0; k < r.fieldCount; ++k)
            bytes += records.field(r, k).size();
        require(bytes <= limits.maxRecordBytes, "more bytes than the limit");
        require(r.line == expectedLine,
                "a record does not start on the line after the previous one");
        require(r.lastLine >= r.line, "a record ends before it starts");
        require(r.lineEnding == "\n" || r.lineEnding == "\r\n" || r.lineEnding == "\r" ||
                    (r.lineEnding.empty() && last),
                "a line ending other than LF, CRLF or CR, or none before the last record");
        require(!r.unterminatedQuote || last, "an unterminated quote before the last record");
        // A record cut at a stray quote ends at its first line; the next one starts on the line
        // after.
        require(!r.quoteRecovered || (r.quotes && !r.lineEnding.empty() && !r.unterminatedQuote),
                "a record cut at a stray quote without its quote or its line ending");
        require(!r.blank || (r.fieldCount == 1 && records.field(r, 0).empty()),
                "a blank record with text");
        // Only a record with a quote can hold the delimiter, a quote or a line ending in a field.
        require(r.quotes || (!r.unterminatedQuote && r.badQuoteField == kNone),
                "a quote problem in a record without quotes");
        if (!r.quotes) {
            for (std::size_t k = 0; k < r.fieldCount; ++k) {
                for (const char c : records.field(r, k))
                    require(c != delimiter && c != '"' && c != '\r' && c != '\n',
                            "a record without quotes has a field with a delimiter, quote or line "
                            "ending");
            }
        }
        // A truncated record may name a field it could not keep.
        require(r.badQuoteField == kNone || r.badQuoteField < r.fieldCount || r.truncated,
                "badQuoteField past the fields");
        if (!r.truncated) {
            std::size_t firstInvalid = kNone;
            for (std::size_t k = 0; k < r.fieldCount && firstInvalid == kNone; ++k) {
                if (!referenceUtf8(records.field(r, k)))
                    firstInvalid = k;
            }
            require(r.invalidUtf8Field == firstInvalid,
                    "invalidUtf8Field is not the first ill-formed field");
        }
        expectedLine = r.lastLine + (r.lineEnding.empty() ? 0 : 1);
    }
    if (!records.empty()) {
        const Owned& last = records.back();
        require(last.lastLine == lineEndings(text) + (last.lineEnding.empty() ? 1 : 0),
                "the last record's line does not match the file's line endings");
    } else {
        require(text.empty(), "a file with bytes gave no record");
    }
}

// A file without quotes: lines at LF, CRLF or CR, fields at the delimiter.
void checkPlainSplit(std::string_view text, char delimiter, const Records& records)
{
    std::size_t i = 0;
    std::size_t at = 0;
    std::uint64_t line = 1;
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        std::string_view ending;
        if (end == std::string_view::npos)
            end = text.size();
        else
            ending = text.substr(
                end, text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        const std::string_view content = text.substr(at, end - at);
        require(i < records.size(), "a line of a file without quotes gave no record");
        const Owned& r = records[i++];
        std::size_t k = 0;
        bool same = true;
        for (std::size_t from = 0;; ++k) {
            const std::size_t d = content.find(delimiter, from);
            same = same && k < r.fieldCount &&
                   records.field(r, k) ==
                       content.substr(from, d == std::string_view::npos ? d : d - from);
            if (d == std::string_view::npos)
                break;
            from = d + 1;
        }
        require(same && k + 1 == r.fieldCount,
                "a line without quotes did not split at its delimiters");
        require(r.line == line && r.lastLine == line,
                "a line without quotes has the wrong line number");
        require(r.lineEnding == ending, "a line without quotes has the wrong line ending");
        require(r.blank == content.empty(), "blank is not 'the line has no bytes'");
        require(!r.quotes && !r.unterminatedQuote && r.badQuoteField == kNone,
                "quote marks in a file without quotes");
        at = end + ending.size();
        ++line;
    }
    require(i == records.size(), "a file without quotes gave more records than lines");
}

// Records written back with every field quoted read again as the same fields.
void checkRoundTrip(const Records& records, char delimiter)
{
    static std::string written;
    static std::vector<const Owned*> kept;
    static Records again;
    written.clear();
    kept.clear();
    for (const Owned& r : records) {
        if (r.truncated || r.unterminatedQuote || r.badQuoteField != kNone)
            continue;
        kept.push_back(&r);
        for (std::size_t k = 0; k < r.fieldCount; ++k) {
            if (k > 0)
                written += delimiter;
            written += '"';
            for (const char c : records.field(r, k)) {
                written += c;
                if (c == '"')
                    written += '"';
            }
            written += '"';
        }
        written += "\r\n";
    }
    readInPieces(written, delimiter, Limits{}, {}, again);
    require(again.size() == kept.size(), "records written back read as another number of records");
    for (std::size_t i = 0; i < kept.size(); ++i)
        require(sameFields(again, again[i], records, *kept[i]),
                "a record written back read as other fields");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::array<std::uint8_t, 4> control{};
    for (std::size_t i = 0; i < control.size() && i < size; ++i)
        control[i] = data[i];
    const std::string_view file =
        size > control.size()
            ? std::string_view(reinterpret_cast<const char*>(data) + control.size(),
                               size - control.size())
            : std::string_view{};

    constexpr std::array<char, 4> kDelimiters{';', ',', '\t', '|'};
    const char delimiter = kDelimiters[control[0] % kDelimiters.size()];
    Limits limits;
    const bool small = (control[0] & 0x80U) != 0;
    if (small) {
        limits.maxRecordBytes = control[1];
        limits.maxFields = 1 + control[2] % 16U;
    }

    static std::vector<std::size_t> lengths; // kept, with its room
    lengths.clear();
    std::uint32_t state = control[3] * 2654435761U + 1U;
    for (std::size_t total = 0; total < file.size();) {
        state ^= state << 13U;
        state ^= state >> 17U;
        state ^= state << 5U;
        const std::size_t n = state % 9U; // pieces of 0 to 8 bytes
        lengths.push_back(n);
        total += n;
    }

    // Kept from one input to the next, with the room they took.
    static Records whole, pieces;
    readInPieces(file, delimiter, limits, {}, whole);
    readInPieces(file, delimiter, limits, lengths, pieces);
    require(whole.size() == pieces.size(),
            "cutting the file into pieces changed the number of records");
    for (std::size_t i = 0; i < whole.size(); ++i)
        require(sameRecord(whole, whole[i], pieces, pieces[i]),
                "cutting the file into pieces changed a record");

    const std::string_view bom = "\xEF\xBB\xBF";
    const std::string_view text = file.starts_with(bom) ? file.substr(bom.size()) : file;
    checkRecords(text, delimiter, whole, limits);
    bool truncated = false;
    for (const Owned& r : whole)
        truncated = truncated || r.truncated;
    const bool plain = !small && !truncated && text.find('"') == std::string_view::npos;
    if (plain)
        checkPlainSplit(text, delimiter, whole);
    if (!small)
        checkRoundTrip(whole, delimiter);

    require(isValidUtf8(file) == referenceUtf8(file), "isValidUtf8 disagrees with a decoder");
    std::string replaced;
    appendReplacingInvalidUtf8(replaced, file);
    require(referenceUtf8(replaced), "replacing ill-formed UTF-8 left ill-formed UTF-8");
    require(!referenceUtf8(file) || replaced == file,
            "replacing ill-formed UTF-8 changed valid UTF-8");

    const std::string_view first = firstLine(file, true);
    require(first.empty() || (first.data() >= file.data() &&
                              first.data() + first.size() <= file.data() + file.size()),
            "firstLine is not a part of the bytes");
    if (plain) {
        // The first line with bytes, as the reader gives it.
        std::string expected;
        for (const Owned& r : whole) {
            if (r.blank)
                continue;
            for (std::size_t k = 0; k < r.fieldCount; ++k) {
                if (k > 0)
                    expected += delimiter;
                expected += whole.field(r, k);
            }
            break;
        }
        require(first == expected, "firstLine differs from the reader's first line with bytes");
    }
    return 0;
}
