// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the batch runner reads a collection from and writes it to, whatever the file's format:
// rows of fields in, rows of fields out. A CSV field is text; a spreadsheet cell also says what
// it held (a number stays a number, never text to be read again). Pure C++, no Qt.

#include "cli/csv/csv_reader.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talumo::batch {

// What a spreadsheet cell held. Its text (the record's field) is what a CSV output writes:
// the shortest exact form of a number with a point, an ISO 8601 date, VERDADEIRO or FALSO.
enum class CellType : unsigned char { Text, Number, Boolean, Date };

struct Cell {
    CellType type = CellType::Text;
    double number =
        0.0; // Number; Date as days since 1899-12-30 (fraction: time of day); Boolean 0 or 1
};

// A problem the reading found in one field of a row: it becomes a warning of that row.
struct Note {
    std::size_t field = csv::kNone;
    std::string text;
};

struct InputRow {
    // The text of every field, where the row is, and what the CSV reading noticed.
    csv::Record record;
    // One per field for a spreadsheet's row; empty for a CSV row (every field text).
    std::vector<Cell> cells;
    std::vector<Note> notes;
};

// How the input was written, for an output that keeps its form.
struct InputForm {
    char delimiter = ',';
    bool byteOrderMark = false;
    bool typed = false; // a spreadsheet: cells carry their type
    std::string lineEnding = "\n";
};

// A collection's rows: the header first, then every row in order.
class RowSource {
public:
    virtual ~RowSource() = default;
    // The next row; false at the end of the input, or on a failure (then failure() says why).
    // The row's fields stay valid until the next call.
    virtual bool next(InputRow& row) = 0;
    virtual const InputForm& form() const = 0;
    // Why the reading stopped before the end, in Portuguese; empty when it did not.
    virtual const std::string& failure() const = 0;
};

// The form of a CSV output, chosen by the runner from the input's and the options.
struct OutputForm {
    char delimiter = ',';
    char decimalMark = '.';
    std::string lineEnding = "\n";
    bool byteOrderMark = false;
};

// Where the estimated collection goes, field by field. After a failure every call is ignored
// and failed() stays true.
class RowWriter {
public:
    virtual ~RowWriter() = default;
    virtual void header(const std::vector<std::string_view>& names, const OutputForm& form) = 0;
    // A field copied from the input, with what its cell held.
    virtual void copy(std::string_view text, const Cell& cell) = 0;
    // A measurement read from the text of a CSV field: the text, and the number it holds.
    virtual void measurement(std::string_view text, double value) = 0;
    virtual void text(std::string_view text) = 0;
    virtual void exact(double value) = 0;
    virtual void hundredths(int n) = 0; // a percentage in hundredths
    virtual void empty(std::size_t n) = 0;
    virtual void endRow() = 0;
    // Hands what is buffered to the output; false on a failure.
    virtual bool flush() = 0;
    virtual bool failed() const = 0;
    // Why it failed, in Portuguese.
    virtual std::string error() const = 0;
    // The longest text a field can hold, in characters; 0 when there is no limit.
    virtual std::size_t textLimit() const { return 0; }
};

} // namespace talumo::batch
