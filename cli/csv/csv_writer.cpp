// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/csv/csv_writer.h"

#include "estimation/format.h"

#include <algorithm>
#include <charconv>

namespace talumo::batch {

namespace {

// The buffer's room to begin with: a short output in one block, a long one grows from there.
constexpr std::size_t kFirstRoom = std::size_t{4} << 10;

} // namespace

void appendExact(std::string& out, double value, char decimalMark)
{
    if (value == 0.0)
        value = 0.0; // no negative zero
    char text[32];
    char* const end = std::to_chars(text, text + sizeof text, value).ptr;
    if (decimalMark != '.')
        std::replace(text, end, '.', decimalMark); // one point at most, never in the exponent
    out.append(text, end);
}

CsvWriter::CsvWriter(char delimiter, char decimalMark, std::string lineEnding)
    : delimiter_(delimiter), mark_(decimalMark), lineEnding_(std::move(lineEnding))
{
    for (const char c : {delimiter, '"', '\n', '\r'})
        special_[static_cast<unsigned char>(c)] = true;
    buffer_.reserve(kFirstRoom);
}

void CsvWriter::separate()
{
    if (recordStarted_)
        buffer_ += delimiter_;
    recordStarted_ = true;
}

void CsvWriter::field(std::string_view text)
{
    separate();
    const bool quote = std::any_of(text.begin(), text.end(),
                                   [&](char c) { return special_[static_cast<unsigned char>(c)]; });
    if (!quote) {
        buffer_ += text;
        return;
    }
    buffer_ += '"';
    for (const char c : text) {
        if (c == '"')
            buffer_ += '"';
        buffer_ += c;
    }
    buffer_ += '"';
}

void CsvWriter::quoteNumberFrom(std::size_t start)
{
    // A decimal comma in a comma-separated file would split the number in two.
    if (mark_ == delimiter_) {
        buffer_.insert(start, 1, '"');
        buffer_ += '"';
    }
}

void CsvWriter::exact(double value)
{
    separate();
    const std::size_t start = buffer_.size();
    appendExact(buffer_, value, mark_);
    quoteNumberFrom(start);
}

void CsvWriter::hundredths(int n)
{
    separate();
    const std::size_t start = buffer_.size();
    buffer_ += formatHundredths(static_cast<unsigned>(n), mark_).view();
    quoteNumberFrom(start);
}

void CsvWriter::emptyFields(std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        separate();
}

void CsvWriter::endRecord()
{
    buffer_ += lineEnding_;
    recordStarted_ = false;
}

} // namespace talumo::batch
