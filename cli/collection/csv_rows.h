// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A collection in CSV: rows read from bytes (decoded to UTF-8, the delimiter chosen on the
// header), and rows written as bytes in pieces of about a megabyte. Pure C++, no Qt.

#include "cli/collection/rows.h"
#include "cli/csv/csv_reader.h"
#include "cli/csv/csv_writer.h"
#include "cli/csv/input_encoding.h"
#include "cli/csv/source.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talumo::batch {

// The delimiter, of ',', ';' and tab, under which a header line names most of the four
// measurements (then: gives most fields); ',' when none does better.
char chooseDelimiter(std::string_view line);

// Notes on `row` that it holds text kept as UTF-8 in a Windows-1252 file, when one of `lines`
// (DecodingSource::utf8Lines(), in order) is among the record's; takes the lines up to the
// record's last off the front.
void noteUtf8Lines(std::deque<std::uint64_t>& lines, InputRow& row);

class CsvRowSource final : public RowSource {
public:
    using Notice = std::function<void(std::string_view)>;
    // `notice` hears what the decoding says once about the file (another encoding).
    CsvRowSource(Source& in, Notice notice);

    bool next(InputRow& row) override;
    const InputForm& form() const override { return form_; }
    const std::string& failure() const override { return failure_; }

    // For the run in parts, which reads the header through this source and then cuts the
    // decoded bytes into parts itself. Call before the first next(): every decoded byte is kept
    // until takeRest().
    void keepBytes() { keeping_ = true; }
    // Right after next() gave `header`: the bytes read after it, from the start of the line
    // after it, which `line` is set to.
    std::string takeRest(const csv::Record& header, std::uint64_t& line);
    // Up to `size` more decoded bytes appended to `bytes`: how many, 0 at the end of the input,
    // negative on a failure (failure() says why).
    long readInto(std::string& bytes, std::size_t size);
    // Rows again: `bytes` start a record at `line`, and the input goes on after them.
    void resume(std::string bytes, std::uint64_t line);
    // The lines of a Windows-1252 file with text kept as UTF-8, decoded so far, not yet taken.
    std::deque<std::uint64_t>& utf8Lines() { return text_.utf8Lines(); }

private:
    bool start();
    bool fail(std::string reason);
    long read();

    DecodingSource text_;
    Notice notice_;
    std::vector<char> chunk_;
    std::size_t lastRead_ = 0;
    std::string head_; // the bytes up to the header's end, fed first
    std::string kept_;
    std::optional<csv::Reader> reader_;
    InputForm form_;
    std::string failure_;
    bool started_ = false;
    bool ended_ = false;
    bool finished_ = false;
    bool headerSeen_ = false;
    bool keeping_ = false;
    char hint_ = 0; // the delimiter that Excel's hint line names ("sep=;")
    bool hintSkipped_ = false;
};

// Rows as CSV fields; what becomes of the bytes is the subclass's.
class CsvFieldWriter : public RowWriter {
public:
    void copy(std::string_view text, const Cell& cell) override;
    void measurement(std::string_view text, double) override { writer_->field(text); }
    void text(std::string_view text) override { writer_->field(text); }
    void exact(double value) override { writer_->exact(value); }
    void hundredths(int n) override { writer_->hundredths(n); }
    void empty(std::size_t n) override { writer_->emptyFields(n); }

protected:
    std::optional<CsvWriter> writer_;
};

class CsvRowWriter final : public CsvFieldWriter {
public:
    explicit CsvRowWriter(Sink& out) : out_(out) {}

    void header(const std::vector<std::string_view>& names, const OutputForm& form) override;
    void endRow() override;
    // Whole rows that a CsvPartWriter wrote, taken as if written here.
    void rows(std::string_view bytes) { writer_->records(bytes); }
    bool flush() override;
    bool failed() const override { return failed_; }
    std::string error() const override { return "não foi possível gravar a saída"; }

private:
    Sink& out_;
    bool failed_ = false;
};

// The rows of one part of a collection, held with where each one ends, until the run in parts
// writes them in their turn (in the pieces a CsvRowWriter would have written).
class CsvPartWriter final : public CsvFieldWriter {
public:
    explicit CsvPartWriter(const OutputForm& form);

    // The collection's header is written once, before the parts.
    void header(const std::vector<std::string_view>&, const OutputForm&) override {}
    void endRow() override;
    bool flush() override { return true; }
    bool failed() const override { return false; }
    std::string error() const override { return {}; }

    void clear()
    {
        writer_->clear();
        rowEnds_.clear();
    }
    std::string_view bytes() const { return writer_->bytes(); }
    const std::vector<std::size_t>& rowEnds() const { return rowEnds_; }

private:
    std::vector<std::size_t> rowEnds_;
};

// What CsvRowWriter gathers before it writes.
inline constexpr std::size_t kWritePiece = std::size_t{1} << 20;

} // namespace talumo::batch
