// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Estimating a whole collection: reads a CSV stream, writes each row again with the results of
// the three methods, and reports every row it cannot estimate. Streams with constant memory.

#include "cli/validation.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace talumo::batch {

class Source {
public:
    virtual ~Source() = default;
    // Up to `size` bytes into `buffer`; 0 at the end of the input, negative on a read error.
    virtual long read(char* buffer, std::size_t size) = 0;
};

class Sink {
public:
    virtual ~Sink() = default;
    virtual bool write(std::string_view bytes) = 0;
};

// How a measurement field reads in a collection: as in the windows, but a field that is not
// exactly one number (after surrounding blanks) is an error instead of a zero or a partial
// reading; with `decimalComma`, a comma is a decimal mark as well as the point.
enum class FieldProblem { None, Empty, NotNumeric, TextAfterNumber, TooLarge };

struct FieldValue {
    double value = 0.0;
    FieldProblem problem = FieldProblem::None;
};

FieldValue readField(std::string_view field, bool decimalComma);

std::string_view problemText(FieldProblem problem); // Portuguese, for the error column

// The range of millimetres a measurement can plausibly take: from 0.6 times the lower female
// limit to 1.6 times the upper male limit.
struct PlausibleRange {
    double low, high;
};
PlausibleRange plausibleRange(int k);

// Empty when measurement k is in its plausible range; otherwise the warning, in Portuguese,
// with a hint when the value times or divided by ten would be in range (another unit, or a
// lost decimal mark). Numbers carry `mark`.
std::string plausibilityWarning(int k, double v, char mark);

// The numbers of the CSV columns, written at p (room for 32 bytes must be there) with
// `decimalMark`; both return the end of what they wrote.
// The logit, P and the scores: the shortest text that reads back as the same double, so that
// the file carries the exact values (the windows show them cut to 15 digits).
char* putExact(char* p, double value, char decimalMark) noexcept;
// A percentage given in hundredths (0 to 10000) as the "0.00" pattern writes it. The percentages
// of an estimate are 100 T and 100 - 100 T with T = N / 10000, so they are N and 10000 - N
// hundredths: this writes what formatPattern(percent, "0.00") would, without its cost.
char* putHundredths(char* p, int hundredths, char decimalMark) noexcept;
int hundredthsOfFemalePercent(double probability4) noexcept; // N, from T

// The column names added to every row, after the input's own columns.
inline constexpr std::array<std::string_view, 15> kAddedColumns{
    "logito", "P", "pct_feminino", "pct_masculino", "escore_feminino", "escore_masculino",
    "veredito_logistica", "veredito_discriminante", "veredito_PalMD-PalME", "veredito_Fi-Enp",
    "veredito_SfzD-SfzE", "veredito_B-L", "concordancia", "erro", "aviso"};

struct Options {
    bool validate = false;           // tally verdicts against the known-sex column
    std::size_t maxMessages = 100;   // diagnostics written before the rest are only counted
};

enum class Outcome { AllEstimated = 0, SomeRowErrors = 1, Fatal = 2 };

struct Result {
    Outcome outcome = Outcome::AllEstimated;
    std::string reason; // with Fatal: one line saying why, in Portuguese
    std::uint64_t rows = 0, estimated = 0, withErrors = 0, withWarnings = 0;
    char delimiter = ',';
    bool hasSexColumn = false;
    ValidationTally validation;
};

// Called with one diagnostic line (UTF-8, no line ending) per problem found in a row, and for
// a summary at the end.
using Diagnostics = std::function<void(std::string_view)>;

// Reads the collection from `in` and, when `out` is given, writes the estimated collection to
// it. With Fatal nothing useful was written and the output must be discarded.
Result run(Source& in, Sink* out, const Options& options, const Diagnostics& diagnostics);

} // namespace talumo::batch
