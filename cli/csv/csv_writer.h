// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Writes CSV records into a growing buffer: fields quoted when they hold the delimiter, a quote
// or a line ending (RFC 4180), numbers with a chosen decimal mark.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace talumo::batch {

// The shortest text that reads back as the same double (so that a file carries the exact
// values), with `decimalMark` for the point; never a negative zero.
void appendExact(std::string& out, double value, char decimalMark);

class CsvWriter {
public:
    CsvWriter(char delimiter, char decimalMark, std::string lineEnding);

    char delimiter() const { return delimiter_; }
    char decimalMark() const { return mark_; }

    void field(std::string_view text);
    void exact(double value);
    // A percentage given in hundredths (0 to 10000), as formatHundredths writes it (the core's
    // percent sentences are written the same way, from EstimationResult::femaleSteps).
    void hundredths(int n);
    void emptyFields(std::size_t n);
    void endRecord();
    // Whole records written by another writer of the same form.
    void records(std::string_view bytes) { buffer_ += bytes; }

    std::string_view bytes() const { return buffer_; }
    std::size_t size() const { return buffer_.size(); }
    void clear() { buffer_.clear(); }

private:
    void separate();
    // Quotes the number written from `start` when its decimal mark is the delimiter.
    void quoteNumberFrom(std::size_t start);

    char delimiter_;
    char mark_;
    std::string lineEnding_;
    std::array<bool, 256> special_{}; // bytes that make a field quoted
    std::string buffer_;
    bool recordStarted_ = false;
};

} // namespace talumo::batch
