// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A collection read from one sheet of a spreadsheet file: Excel's XLSX or OpenDocument's ODS.
// The zip container is opened with libzip and each part's XML parsed by expat as it inflates, so
// that rows come one at a time whatever the sheet's size, as bytes from the part to the cell.
//
// Cells keep what they held: a number cell is a number (no decimal mark is ever guessed), a
// date a date, a text cell text (the runner reads a measurement from it by the CSV rules). A
// formula gives its cached value, or an empty cell and a warning when none was stored; a
// merged area gives its value to every cell it covers, with a warning (not in the header).
// A row with no cell holding anything is no row, as a blank line of a CSV file is not.
//
// Hostile files are refused, never followed: a part that inflates past the limits (a zip
// bomb), rows or columns past the format's bounds, counts or nesting past SheetLimits, an XML
// document type declaration (whose entities could expand without end), a damaged,
// password-protected or ambiguous container (one part twice, a part outside it).

#include "cli/collection/rows.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace talumo::batch {

struct SheetLimits {
    // Bytes inflated from all parts, checked as they inflate: at most inflationRatio times the
    // file's size (real sheets inflate ten to twenty times, a zip bomb a thousand), and at most
    // inflationFloor plus markupPerCell for every row and every filled cell read so far (with
    // the filled cells' text), so that markup which gives nothing is refused early however large
    // the file, and a large sheet is never refused for its size alone.
    std::uint64_t inflationFloor = std::uint64_t{64} << 20;
    std::uint64_t inflationRatio = 200;
    std::uint64_t markupPerCell = 2048; // LibreOffice writes some 110 bytes a cell, Excel 40
    std::uint64_t maxSharedStrings = std::uint64_t{256}
                                     << 20;         // XLSX's shared texts, held in memory
    std::size_t maxRowBytes = std::size_t{1} << 20; // a row's text, as for a CSV record
    // Bytes between two markup characters ('<') of a part: one text or tag, which the XML reader
    // holds whole (about twice over) however little of it is kept.
    std::size_t maxMarkupGap = std::size_t{16} << 20;
    std::size_t maxFields = 4096;     // a row's fields, as for a CSV record
    std::uint32_t maxRows = 1048576;  // rows of a sheet (both formats' bound)
    std::uint32_t maxColumns = 16384; // columns of a sheet (XLSX's bound)
    // Elements inside one another: a sheet's parts nest some ten deep; the XML reader keeps
    // every open element.
    int maxDepth = 100;
    // XLSX's number formats and cell styles, ODS's styles that hide a table, each held in
    // memory (Excel allows 64,000 cell styles).
    std::size_t maxStyles = 65536;
    std::size_t maxMergedAreas = 65536; // each held in memory until its last row
    // Cells that take another cell's value (a merged area, an ODS cell or row repeated), and
    // the bytes of text they take: the output they give comes from no bytes of the file.
    std::uint64_t maxCopiedCells = std::uint64_t{1} << 24;
    std::uint64_t maxCopiedBytes = std::uint64_t{1} << 30;
    // An XLSX sheet names its merged areas after its rows. In a sheet part of at least
    // mergesAlongsideFrom bytes (inflated, as the container says) they are looked for on a thread
    // of their own while the rows are read; the rows read meanwhile are held, at most
    // heldRowBytes of them, and given once the areas are known.
    std::uint64_t mergesAlongsideFrom = std::uint64_t{16} << 20;
    std::size_t heldRowBytes = std::size_t{64} << 20;
    // From a sheet part of this size (inflated, as the container says) the part is inflated on a
    // thread of its own ahead of its parsing, and its rows are made on another ahead of the
    // runner's work on them; a smaller one is read on the caller's thread alone.
    std::uint64_t aheadFrom = std::uint64_t{1} << 20;
};

class SheetSource final : public RowSource {
public:
    explicit SheetSource(const SheetLimits& limits = {});
    ~SheetSource() override;
    SheetSource(const SheetSource&) = delete;
    SheetSource& operator=(const SheetSource&) = delete;

    // Opens the file, XLSX or ODS by what the container holds, and the sheet named `sheet`
    // (empty: the first); false with failure().
    bool open(const std::string& path, const std::string& sheet = {});
    // The same from a file's bytes, which must outlive the source (for the fuzz target).
    bool openBytes(std::string_view bytes, const std::string& sheet = {});

    bool next(InputRow& row) override;
    const InputForm& form() const override { return form_; }
    const std::string& failure() const override;

    const std::string& sheetName() const;
    // What the user should know of the sheet chosen (the first sheet was hidden); empty if
    // nothing.
    const std::string& notice() const;

    struct State;

private:
    std::unique_ptr<State> state_;
    InputForm form_;
};

// What the first bytes of a file say it is, for choosing how to read it: a zip container (XLSX,
// ODS), an OLE compound file (Excel 97-2003, or an XLSX encrypted with a password), or else.
enum class FileKind { Zip, OleCompound, Other };
FileKind kindOfHead(std::string_view head);

} // namespace talumo::batch
