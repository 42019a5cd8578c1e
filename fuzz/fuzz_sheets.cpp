// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The spreadsheet reader on arbitrary bytes taken as an XLSX or ODS container, and the whole row
// path after it. Checked: a file is read or refused with a reason, never half of both; every row
// stays within the limits, has one cell type per field and comes after the one before it; a
// number cell's text reads back as its number; and the runner writes one output record per row.
#include "cli/batch.h"
#include "cli/csv_rows.h"
#include "cli/sheet_reader.h"
#include "fuzz/require.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace talumo;
using namespace talumo::batch;

namespace {

void require(bool holds, const char* what)
{
    talumo::fuzzing::require(holds, "sheets", what);
}

SheetLimits smallLimits()
{
    SheetLimits limits;
    limits.inflationFloor = std::uint64_t{16} << 20;
    limits.maxRowBytes = 1 << 16;
    limits.maxMarkupGap = 1 << 16;
    limits.maxFields = 256;
    return limits;
}

// Every row as the reader gives it.
void readAll(std::string_view bytes)
{
    SheetSource source(smallLimits());
    if (!source.openBytes(bytes)) {
        require(!source.failure().empty(), "a refused file says why");
        return;
    }
    InputRow row;
    std::uint64_t last = 0;
    while (source.next(row)) {
        const csv::Record& r = row.record;
        require(r.line > last && r.line <= smallLimits().maxRows,
                "rows come in order within the bound");
        last = r.line;
        require(row.cells.size() == r.fields.size(), "one cell type per field");
        require(r.fields.size() <= smallLimits().maxFields, "the field limit holds");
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
        require(bytesOfRow <= smallLimits().maxRowBytes, "the row limit holds");
        for (const Note& note : row.notes)
            require(note.field == csv::kNone || note.field < r.fields.size(),
                    "a note names a field of its row");
    }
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

void runAll(std::string_view bytes)
{
    SheetSource source(smallLimits());
    if (!source.openBytes(bytes))
        return;
    StringSink sink;
    CsvRowWriter writer(sink);
    const Result result = run(source, &writer, Options(), [](std::string_view) {});
    if (result.outcome != Outcome::Failed)
        require(result.written == result.rows, "one output record per row");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    readAll(bytes);
    runAll(bytes);
    return 0;
}
