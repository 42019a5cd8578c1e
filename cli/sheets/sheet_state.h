// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A sheet being read: the guard (sheet_guard.h) under the reader of its format (xlsx_reader.cpp,
// ods_reader.cpp), and what both give the runner: merged areas, the row being read and its
// notes (sheet_reader.cpp).

#include "cli/sheets/sheet_guard.h"
#include "cli/sheets/sheet_reader.h"

#include <QByteArrayView>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talumo::batch {

enum class SheetFormat { Xlsx, Ods };

struct CellValue {
    CellType type = CellType::Text;
    double number = 0.0;
    std::string text;
    bool empty() const { return type == CellType::Text && text.empty(); }
};

struct Merge {
    std::uint32_t firstRow, lastRow, firstColumn, lastColumn;
    std::optional<CellValue> value; // the top left cell's, once its row is read
    std::string name;               // "A2:B3"
    // In an ODS row repeated, each of its rows starts an area this many rows tall with the same
    // value: this area is their union (0: a single area).
    std::uint32_t eachRowsHeight = 0;

    // The name of the area, or of the repeated row's area, that covers row `row`.
    std::string nameAt(std::uint32_t row) const;
};

struct XlsxTargets;
struct XlsxCellXml;
struct XlsxRowReader;
struct OdsCellXml;
struct RowsAhead;

// Rows read while an XLSX sheet's merged areas are still looked for (xlsx_reader.cpp), kept as
// bytes in a few large blocks until the areas are known, then given back in their order, each
// block let go once its rows are given.
class HeldRows {
public:
    using Cells = std::vector<std::pair<std::uint32_t, CellValue>>;
    using Notes = std::vector<std::pair<std::size_t, std::string>>; // column, cell
    void hold(std::uint32_t row, const Cells& cells, const Notes& notes);
    // The next row held, into `row`, `cells` and `notes`; false once every one was given.
    bool take(std::uint32_t& row, Cells& cells, Notes& notes);
    std::size_t bytes() const { return bytes_; } // all held so far
    void clear() { *this = HeldRows(); }

private:
    std::vector<std::string> blocks_;
    std::size_t block_ = 0, at_ = 0; // the next row to give
    std::size_t bytes_ = 0;
};

// The last day count either format shows: 9999-12-31.
inline constexpr double kLastSerial = 2958465.99999;

// The cell texts both readers share (sheet_reader.cpp).
std::optional<double> numberOf(std::string_view text);    // a whole number text, else none
std::optional<double> serialOfIso(std::string_view text); // an ISO 8601 date as a day count
std::string isoOfSerial(double serial);                   // a day count as ISO 8601
std::string shortest(double value);
bool plainShortestNumber(std::string_view text, double& value); // both, for texts needing neither
std::string columnLetters(std::uint32_t column);                // 0 is "A"
// Bytes for Qt's reading of a number (blanks around it and a sign allowed, as Excel's readers do).
inline QByteArrayView asBytes(std::string_view text)
{
    return {text.data(), static_cast<qsizetype>(text.size())};
}
// The same readings, plain digits (what every cell has) read here: as toULongLong() and toInt().
inline bool plainDigits(std::string_view text, std::size_t most, std::uint64_t& value)
{
    if (text.empty() || text.size() > most)
        return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}
inline qulonglong wholeNumber(std::string_view text, bool* ok)
{
    std::uint64_t value = 0;
    if (!plainDigits(text, 18, value))
        return asBytes(text).toULongLong(ok);
    *ok = true;
    return value;
}
inline int wholeInt(std::string_view text)
{
    std::uint64_t value = 0;
    return plainDigits(text, 9, value) ? static_cast<int>(value) : asBytes(text).toInt();
}

struct SheetSource::State : SheetGuard {
    SheetFormat format = SheetFormat::Xlsx;
    std::string sheetName;
    std::string notice;

    std::unique_ptr<XmlPart> xml;            // the sheet's XML, streamed
    std::shared_ptr<XlsxRowReader> xlsxRows; // shared: its type is known in xlsx_reader.cpp alone
    bool ended = false;
    std::string sheetPart;
    std::uint64_t sheetBytes = 0; // its size inflated, as the container says

    // XLSX
    std::vector<std::string> shared;
    std::vector<bool> dateStyles;
    bool date1904 = false;
    // Both: merged areas, and the row being read as (column, value), columns rising
    std::vector<Merge> merges;       // by first row
    std::vector<std::size_t> active; // those that reach the current row
    std::size_t nextMerge = 0;
    HeldRows::Cells cells;
    HeldRows::Notes notesOfRow; // formulas without a value
    std::uint32_t rowNumber = 0;
    std::uint32_t repeatLeft = 0; // ODS: times the row just given comes again
    std::size_t headerFields = 0;
    bool headerSeen = false;
    std::vector<std::string> texts;
    // XLSX: the merged areas looked for alongside the rows, the rows held meanwhile and the rows'
    // own failure, told after them. `secondView` opens the container again over the same bytes
    // for another thread (none where that cannot be had); `abandoned`, in the scan's own state,
    // says its answer is no longer wanted.
    struct MergesScan;
    std::function<zip_t*()> secondView;
    std::shared_ptr<MergesScan> mergesScan; // shared: its type is known in xlsx_reader.cpp alone
    HeldRows held;
    std::string failureAfterHeld;
    const std::atomic<bool>* abandoned = nullptr;
    std::shared_ptr<RowsAhead> rowsAhead; // the rows made on a thread of their own, if one started
    bool rowsAheadTried = false;

    bool openXlsx(const std::string& sheet);
    bool readRelationships(const std::string& base, const std::string& name, XlsxTargets& targets);
    bool readStyles(const std::string& name);
    bool readSharedStrings(const std::string& name);
    bool readMerges(const std::string& name);
    bool findMerges();
    void holdRowsUntilMerges();
    bool emptyRow();
    bool openOds(const std::string& sheet);
    bool readOdsStyle(std::vector<std::string>& hiddenStyles);
    bool chooseSheet(const std::vector<std::string>& names, const std::vector<bool>& hidden,
                     const std::string& wanted, std::size_t& chosen);
    bool countOf(std::string_view attribute, std::uint64_t most, std::uint64_t& count);
    bool xlsxRow();
    bool xlsxRowNumber();
    bool xlsxCell(std::uint32_t& column, XlsxCellXml& c);
    bool dated(int style) const // whether an XLSX cell style shows a number as a date
    {
        return style >= 0 && static_cast<std::size_t>(style) < dateStyles.size() &&
               dateStyles[static_cast<std::size_t>(style)];
    }
    bool xlsxCellValue(const XlsxCellXml& c, std::uint32_t column, CellValue& cell);
    bool odsRow();
    bool odsCells(std::uint64_t row, std::uint64_t repeated);
    CellValue odsCell(const OdsCellXml& c, std::string shown, std::uint64_t column,
                      std::uint64_t row);
    std::string xlsxText(XmlPart& from, const std::string& name);
    std::string odsText(); // the paragraphs of an ODS cell
    void appendOdsText(std::string& text);
    bool addCell(std::uint32_t column, const CellValue& value, std::uint32_t times = 1);
    bool giveRow(InputRow& row);
    bool nextRow(InputRow& row);
    void activate(std::uint32_t row);
    bool coveredBelow(std::uint32_t row);
    bool addMerge(Merge m);
    bool start(std::uint64_t size, const std::string& sheet);
    bool mentionsMerges(const std::string& name);
};

} // namespace talumo::batch
