// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The spreadsheet reader on arbitrary bytes taken as an XLSX or ODS container, and the whole row
// path after it, in one pass. Checked: a file is read or refused with a reason, never half of
// both; every row stays within the limits, has one cell type per field and comes after the one
// before it; a number cell's text reads back as its number; the runner writes one output record
// per row read, each with the header's fields; and every row estimated without an error carries
// the fields the reader gave through byte for byte. Memory is bounded by the limits below (run
// with -rss_limit_mb), whatever the nesting or the counts in the file.
#include "cli/collection/batch.h"
#include "cli/collection/csv_rows.h"
#include "cli/collection/runner.h"
#include "cli/csv/csv_reader.h"
#include "cli/sheets/sheet_reader.h"
#include "fuzz/require.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace talumo;
using namespace talumo::batch;

namespace {

void require(bool holds, const char* what)
{
    talumo::fuzzing::require(holds, "sheets", what);
}

// libzip turns every entry's time into local time, and without TZ the C library reads
// /etc/localtime again for each: a file read per entry of every input.
const bool kZoneSet = [] { return ::setenv("TZ", "UTC", 0) == 0; }();

// Limits that keep every input's work small (a few megabytes inflated, a few thousand rows),
// so that the fuzzer spends its time on new inputs rather than on one that repeats a row.
SheetLimits smallLimits()
{
    SheetLimits limits;
    limits.inflationFloor = std::uint64_t{1} << 20;
    limits.maxRowBytes = 1 << 16;
    limits.maxMarkupGap = 1 << 16;
    limits.maxFields = 256;
    limits.maxRows = 4096;
    limits.maxCopiedCells = 1 << 14;
    limits.maxCopiedBytes = 1 << 20;
    return limits;
}

// The reader's rows, each checked as the runner takes it, and their fields kept for the output's
// check.
class CheckedRows final : public RowSource {
public:
    explicit CheckedRows(SheetSource& source) : source_(source) {}
    bool next(InputRow& row) override
    {
        if (!source_.next(row))
            return false;
        check(row);
        rows.emplace_back(row.record.fields.begin(), row.record.fields.end());
        return true;
    }
    const InputForm& form() const override { return source_.form(); }
    const std::string& failure() const override { return source_.failure(); }
    std::vector<std::vector<std::string>> rows;

private:
    void check(const InputRow& row);
    SheetSource& source_;
    std::uint64_t last_ = 0;
};

void CheckedRows::check(const InputRow& row)
{
    const SheetLimits limits = smallLimits();
    const csv::Record& r = row.record;
    require(r.line > last_ && r.line <= limits.maxRows, "rows come in order within the bound");
    last_ = r.line;
    require(row.cells.size() == r.fields.size(), "one cell type per field");
    require(r.fields.size() <= limits.maxFields, "the field limit holds");
    std::size_t bytesOfRow = 0;
    for (std::size_t i = 0; i < r.fields.size(); ++i) {
        bytesOfRow += r.fields[i].size();
        if (row.cells[i].type != CellType::Number)
            continue;
        double back = 0.0;
        const auto [end, ec] =
            std::from_chars(r.fields[i].data(), r.fields[i].data() + r.fields[i].size(), back);
        require(ec == std::errc() && end == r.fields[i].data() + r.fields[i].size() &&
                    back == row.cells[i].number,
                "a number cell's text is its number");
    }
    require(bytesOfRow <= limits.maxRowBytes, "the row limit holds");
    for (const Note& note : row.notes)
        require(note.field == csv::kNone || note.field < r.fields.size(),
                "a note names a field of its row");
}

class StringSink final : public Sink {
public:
    std::string bytes;
    bool write(std::string_view b) override
    {
        bytes += b;
        return true;
    }
};

std::vector<std::vector<std::string>> records(std::string_view text, char delimiter)
{
    csv::Limits limits;
    limits.maxRecordBytes = std::size_t{1} << 24;
    limits.maxFields = std::size_t{1} << 16;
    csv::Reader reader(delimiter, limits);
    reader.feed(text);
    reader.finish();
    std::vector<std::vector<std::string>> out;
    csv::Record r;
    while (reader.next(r))
        out.emplace_back(r.fields.begin(), r.fields.end());
    return out;
}

// The output of a run that did not fail: one record per row read, and the fields of every row
// estimated without an error as the reader gave them.
void checkOutput(const Result& result, const std::vector<std::vector<std::string>>& read,
                 std::string_view output)
{
    require(result.written == result.rows && result.rows + 1 == read.size(),
            "not every row read was written");
    require(result.estimated + result.withErrors == result.rows,
            "a row neither estimated nor in error");
    const auto written = records(output, result.delimiter);
    require(written.size() == read.size(), "the output has another number of records than rows");
    for (const auto& row : written)
        require(row.size() == written.front().size(),
                "an output record with another number of fields");
    const std::vector<std::string>& header = read.front();
    if (written.front().size() != header.size() + kAddedColumns.size())
        return; // an earlier run's result columns were dropped
    for (std::size_t i = 1; i < read.size(); ++i) {
        const std::vector<std::string>& row = written[i];
        if (!row[row.size() - 2].empty() || read[i].size() != header.size())
            continue;
        for (std::size_t k = 0; k < header.size(); ++k)
            require(row[k] == read[i][k], "a field of a row without errors was changed");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    require(kZoneSet, "the time zone is set");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    SheetSource source(smallLimits());
    if (!source.openBytes(bytes)) {
        require(!source.failure().empty(), "a refused file says why");
        return 0;
    }
    CheckedRows rows(source);
    StringSink sink;
    CsvRowWriter writer(sink);
    Options options;
    options.maxMessages = 3;
    const Result result = run(rows, &writer, options, [](std::string_view) {});
    if (result.outcome == ExitStatus::Failed) {
        require(!result.reason.empty(), "a failed run says why");
        return 0;
    }
    require(source.failure().empty(), "a run that did not fail read the whole sheet");
    checkOutput(result, rows.rows, sink.bytes);
    return 0;
}
