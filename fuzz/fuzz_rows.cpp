// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The batch tool's whole row path on arbitrary bytes, read row by row: decoding, reading,
// estimating and writing. The first byte chooses the options (validation, the output's delimiter
// and decimal mark) and how the file is cut into pieces; the rest is the file. Checked: the same
// output whether the file comes whole or in pieces; one output record per input record, in
// order, each with the header's number of fields; and every record estimated without an error
// carries the input's own fields through byte for byte. (fuzz_parts compares the run in parts
// on several threads with the run whole.)
#include "cli/collection/batch.h"
#include "cli/collection/text_util.h"
#include "cli/csv/csv_reader.h"
#include "cli/csv/input_encoding.h"
#include "fuzz/require.h"
#include "fuzz/row_runs.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace talumo;
using namespace talumo::batch;
using talumo::fuzzing::PiecesSource;

namespace {

void require(bool holds, const char* what)
{
    talumo::fuzzing::require(holds, "rows", what);
}

// The records of a CSV text, their fields' bytes held back to back: a few allocations for the
// whole table rather than one a field, and none once a table read before took the room. The
// reader tells which records' fields are all UTF-8.
class Table {
public:
    // `skipFirst`: the first record that is not blank is left out (Excel's hint line).
    void read(std::string_view text, char delimiter, bool skipBlank, bool skipFirst = false)
    {
        bytes_.clear();
        ends_.clear();
        firsts_.clear();
        utf8_.clear();
        csv::Limits limits;
        limits.maxRecordBytes = std::size_t{1} << 24;
        limits.maxFields = std::size_t{1} << 16;
        csv::Reader reader(delimiter, limits);
        reader.feed(text);
        reader.finish();
        csv::Record r;
        while (reader.next(r)) {
            if (skipBlank && r.blank)
                continue;
            if (skipFirst && !r.blank) {
                skipFirst = false;
                continue;
            }
            firsts_.push_back(ends_.size());
            utf8_.push_back(r.invalidUtf8Field == csv::kNone);
            for (const std::string_view field : r.fields) {
                bytes_ += field;
                ends_.push_back(bytes_.size());
            }
        }
        firsts_.push_back(ends_.size());
    }
    std::size_t size() const { return firsts_.size() - 1; }
    bool utf8(std::size_t record) const { return utf8_[record]; }
    bool utf8() const { return std::find(utf8_.begin(), utf8_.end(), false) == utf8_.end(); }
    std::size_t fields(std::size_t record) const { return firsts_[record + 1] - firsts_[record]; }
    std::string_view field(std::size_t record, std::size_t k) const
    {
        const std::size_t i = firsts_[record] + k;
        const std::size_t start = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(bytes_).substr(start, ends_[i] - start);
    }

private:
    std::string bytes_;
    std::vector<std::size_t> ends_;   // of every field in bytes_
    std::vector<std::size_t> firsts_; // every record's first field, and the end
    std::vector<bool> utf8_;          // every record's
};

void decode(std::string_view file, std::string& text)
{
    PiecesSource source(file, file.size() + 1);
    DecodingSource in(source, [](std::string_view) {});
    text.clear();
    char buffer[4096];
    for (long n; (n = in.read(buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
}

// What the checks of one input hold, kept for the next with the room it took.
struct Kept {
    fuzzing::WholeRun whole;
    Table written, read;
    std::string text; // the file decoded
} kept;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t knobs = data[0];
    const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
    const Options options = fuzzing::optionsOf(knobs);

    fuzzing::WholeRun& whole = kept.whole;
    fuzzing::runWhole(file, options, whole);
    const fuzzing::ComparedRun pieces =
        fuzzing::runAgainst(file, fuzzing::pieceOf(knobs), options, whole, false);
    require(pieces.sameOutput, "cutting the file into pieces changed the output");
    require(pieces.sameMessages, "cutting the file into pieces changed the messages");
    require(fuzzing::sameCounts(pieces.result, whole.result),
            "cutting the file into pieces changed the result");

    if (whole.result.outcome == ExitStatus::Failed)
        return 0;

    const Result& r = whole.result;
    require(r.written == r.rows, "not every row read was written");
    require(r.estimated + r.withErrors == r.rows, "a row neither estimated nor in error");
    const char outDelimiter = options.outputDelimiter ? options.outputDelimiter : r.delimiter;
    std::string_view out = whole.output;
    if (out.starts_with("\xEF\xBB\xBF"))
        out.remove_prefix(3);
    Table& written = kept.written;
    written.read(out, outDelimiter, false);
    // Between its fields the output has only delimiters, quotes and line endings.
    require(written.utf8(), "the output is not UTF-8");
    require(written.size() == r.rows + 1,
            "the output has another number of records than rows read");
    for (std::size_t i = 0; i < written.size(); ++i)
        require(written.fields(i) == written.fields(0),
                "an output record with another number of fields");

    // Rows estimated without an error: their own fields, as read, come through unchanged.
    std::string& text = kept.text;
    decode(file, text);
    // Excel's hint line ("sep=;") names the delimiter; it is no record of the collection.
    const std::string_view first = csv::firstLine(text, true);
    const bool hint = first.size() == 5 && equalsIgnoringCase(first.substr(0, 4), "sep=");
    Table& read = kept.read;
    read.read(text, r.delimiter, true, hint);
    require(read.size() == r.rows + 1, "the input read again gives another number of records");
    const std::size_t columns = read.fields(0);
    const std::size_t added = kAddedColumns.size();
    const bool rewritten = options.outputDecimalMark != 0;
    const std::size_t copied = written.fields(0) - added;
    if (copied != columns || rewritten)
        return 0; // an earlier run's result columns were dropped, or the measurements take a new
                  // mark
    for (std::size_t i = 1; i < read.size(); ++i) {
        if (!written.field(i, written.fields(i) - 2).empty() || read.fields(i) != columns ||
            !read.utf8(i))
            continue;
        for (std::size_t k = 0; k < columns; ++k)
            require(written.field(i, k) == read.field(i, k),
                    "a field of a row without errors was changed");
    }
    return 0;
}
