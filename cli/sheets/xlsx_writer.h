// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The estimated collection as an Excel workbook (XLSX), through libxlsxwriter: measurements and
// results are number cells, verdicts, sentences, errors and warnings text; the header row bold
// and frozen; every column as wide as its longest text (up to a bound). The input's other cells
// keep the type they had in a spreadsheet; CSV fields stay text.
//
// A zip container is finished by seeking back, so the workbook is first built in an unnamed
// file in memory that vanishes with the process, whatever ends it; finish() then copies it
// through an OutputFile, which writes every output safely. Rows stream: a row's cells are handed
// to libxlsxwriter at once (its constant-memory mode), so memory grows with the finished
// workbook's compressed size only.
//
// The library keeps the sheet's XML in temporary files until the end (about 900 bytes a row of a
// typical collection, twice over while the sheet is assembled) and does not check its own
// writes into them. This file therefore supplies the library's temporary files itself: each is
// an unnamed file in the folder XlsxScratch names (or in memory), every read and write of it is
// checked, and the first failure fails the workbook. Before the copy, the finished container is
// read back: the sheet's part must inflate with its CRC intact and hold exactly the rows
// written. On Windows the temporaries are files deleted when they close, as plain streams (Windows
// has no stream over the program's own functions): a write of theirs that failed shows in that
// read-back. Pure C++, no Qt.

#include "cli/collection/rows.h"
#include "cli/collection/validation.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace talumo::batch {

class OutputFile;

// The sheet's bounds: rows with the header, columns, characters in one cell.
inline constexpr std::uint32_t kXlsxMaxRows = 1048576;
inline constexpr std::size_t kXlsxMaxColumns = 16384;
inline constexpr std::size_t kXlsxMaxText = 32767;

// Where the workbook's temporary data lives while it is built.
struct XlsxScratch {
    // In memory only: the sheet's temporaries and the workbook assembled.
    bool memory = false;
    // Otherwise the temporaries' folder, and the assembled workbook goes there too; empty: the
    // temporaries in $TMPDIR (or /tmp) and the assembled workbook in memory.
    std::string folder;
};

class XlsxRowWriter final : public RowWriter {
public:
    // `maxRows`: the rows a sheet holds with its header (smaller in tests).
    explicit XlsxRowWriter(std::uint32_t maxRows = kXlsxMaxRows);
    ~XlsxRowWriter() override;
    XlsxRowWriter(const XlsxRowWriter&) = delete;
    XlsxRowWriter& operator=(const XlsxRowWriter&) = delete;

    // Starts the workbook; false with error().
    bool open(const XlsxScratch& scratch = {});

    void header(const std::vector<std::string_view>& names, const OutputForm& form) override;
    void copy(std::string_view text, const Cell& cell) override;
    void measurement(std::string_view, double value) override { number(value, nullptr); }
    void text(std::string_view text) override;
    void exact(double value) override { number(value, nullptr); }
    void hundredths(int n) override { number(n / 100.0, hundredths_); }
    void empty(std::size_t n) override { column_ += static_cast<std::uint16_t>(n); }
    void endRow() override;
    bool flush() override;
    bool failed() const override { return failed_; }
    std::string error() const override { return error_; }
    std::size_t textLimit() const override { return kXlsxMaxText; }

    // A second sheet, "validação", with every method's confusion table and accuracies.
    void addValidation(const ValidationTally& tally);

    // Closes the workbook and copies it into `out` (not committed); false with error(), or
    // with out's own error when the copy failed.
    bool finish(OutputFile& out);

    // How the library's temporary files fared; shared with their stdio streams.
    struct Scratch {
        XlsxScratch where;
        int error = 0;         // the first failure's errno; 0 while none
        std::string doing;     // what failed then
        std::size_t files = 0; // made so far
        // Those the library has not closed: it leaves them open when a workbook fails.
        std::vector<std::FILE*> open;
    };

private:
    bool writable();
    void number(double value, lxw_format* format);
    bool write(lxw_worksheet* sheet, std::uint32_t row, std::uint16_t column, std::string_view text,
               lxw_format* format);
    void noteCell();
    void fit(std::size_t width);
    bool check(int error);
    bool checkScratch();
    bool fail(std::string reason);
    bool verify();

    Scratch scratch_;
    std::uint32_t maxRows_;
    int fd_ = -1;
    std::string assembled_; // on Windows, the assembled workbook's name while it has one
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* bold_ = nullptr;
    lxw_format* hundredths_ = nullptr;
    lxw_format* date_ = nullptr;
    lxw_format* dateTime_ = nullptr;
    std::uint32_t row_ = 0;
    std::uint32_t lastRow_ = 0;   // the last row of the first sheet with a cell
    std::uint64_t sheetRows_ = 0; // rows of the first sheet with a cell
    std::uint16_t column_ = 0;
    std::size_t columns_ = 0;
    std::vector<std::size_t> widths_; // per column: the widest cell, in characters
    std::string cellText_;            // a cell's text, ended by a zero for the library
    std::string error_;
    bool failed_ = false;
};

} // namespace talumo::batch
