// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every reading and every estimate must satisfy, whatever the input. The fuzz targets and
// the sweep of short entries check these; none of them repeats how the core computes.

#include "estimation/estimate.h"
#include "estimation/reading.h"

#include <cstddef>
#include <string_view>

namespace talumo::properties {

// nullptr when the property holds, else a short text saying what is wrong.
using Violation = const char*;

// The reading of `text` as a second, independent implementation gives it: a table-driven state
// machine finds the extent of the number and strtod converts it. The "C" locale must be in force
// (it is, unless the program calls setlocale).
Reading referenceReading(std::string_view text);

// The reading `r` of `text` checked against the reference and against itself: nothing read past
// the text, the consumed prefix reads the same again, the next character cannot continue the
// number, and a text without a number reads 0.
Violation checkReading(std::string_view text, const Reading& r);

// The same reading with every character that can take no part in a number replaced by ',', and
// tabs by spaces: so the texts of the entry alphabet stand for all texts of their length.
Violation checkAlphabetReduction(std::string_view text, const Reading& r);

// An estimate `r` of `m` (every measurement computable) and its sentences `lines` with
// `decimalMark`: every number finite, P and T in range, k = 10000 T, each line one of the allowed
// sentences and consistent with the verdicts, the percentages with the decimal mark in force and
// adding up to 100.
Violation checkEstimate(const MeasurementSet& m, char decimalMark, const EstimationResult& r,
                        const ResultLines& lines);

// The numbers the results window shows for `r`: T in the four-decimal form between 0.0001 and
// 1.0000, the logit and the measurements in the general form, each reading back as its value.
Violation checkShownNumbers(const EstimationResult& r, char decimalMark);

// The part of checkShownNumbers that depends on more than one measurement: T and the logit.
Violation checkShownProbabilityAndLogit(const EstimationResult& r, char decimalMark);

// The sentences of one estimate with '.' and with ',' differ only in the decimal mark.
Violation checkMarksAgree(const ResultLines& point, const ResultLines& comma);

// The general form of a finite value: optional minus, digits with at most one `decimalMark`,
// optional exponent; at most 15 significant digits, no trailing zero after the mark, never "-0",
// and it reads back as `value` to 15 digits.
Violation checkGeneralForm(double value, char decimalMark, std::string_view text);

// A pattern form ("0.00", "00.00", "0.0000") of a finite value: the least whole digits, exactly the
// pattern's decimals, `decimalMark`, correctly rounded. Values too long for the text fall back to
// the general form.
Violation checkPatternForm(double value, std::string_view pattern, char decimalMark,
                           std::string_view text);

} // namespace talumo::properties
