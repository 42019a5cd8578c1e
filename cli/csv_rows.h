// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A collection in CSV: rows read from bytes (decoded to UTF-8, the delimiter chosen on the
// header), and rows written as bytes in pieces of about a megabyte. Pure C++, no Qt.

#include "cli/csv_reader.h"
#include "cli/csv_writer.h"
#include "cli/input_encoding.h"
#include "cli/rows.h"
#include "cli/source.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talumo::batch {

// The delimiter, of ',', ';' and tab, under which a header line names most of the four
// measurements (then: gives most fields); ',' when none does better.
char chooseDelimiter(std::string_view line);

class CsvRowSource final : public RowSource {
public:
    using Notice = std::function<void(std::string_view)>;
    // `notice` hears what the decoding says once about the file (another encoding).
    CsvRowSource(Source& in, Notice notice);

    bool next(InputRow& row) override;
    const InputForm& form() const override { return form_; }
    const std::string& failure() const override { return failure_; }

private:
    bool start();
    bool fail(std::string reason);
    long read();

    DecodingSource text_;
    std::vector<char> chunk_;
    std::string head_; // the bytes up to the header's end, fed first
    std::optional<csv::Reader> reader_;
    InputForm form_;
    std::string failure_;
    bool started_ = false;
    bool ended_ = false;
    bool finished_ = false;
    bool headerSeen_ = false;
};

class CsvRowWriter final : public RowWriter {
public:
    explicit CsvRowWriter(Sink& out) : out_(out) {}

    void header(const std::vector<std::string_view>& names, const OutputForm& form) override;
    void copy(std::string_view text, const Cell& cell) override;
    void measurement(std::string_view text, double) override { writer_->field(text); }
    void text(std::string_view text) override { writer_->field(text); }
    void exact(double value) override { writer_->exact(value); }
    void hundredths(int n) override { writer_->hundredths(n); }
    void empty(std::size_t n) override { writer_->emptyFields(n); }
    void endRow() override;
    bool flush() override;
    bool failed() const override { return failed_; }
    std::string error() const override { return "não foi possível gravar a saída"; }

private:
    Sink& out_;
    std::optional<CsvWriter> writer_;
    bool failed_ = false;
};

} // namespace talumo::batch
