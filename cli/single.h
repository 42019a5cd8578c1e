// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "estimation/estimate.h"

#include <QByteArray>
#include <QStringList>

#include <array>
#include <string>
#include <vector>

namespace talumo::batch {

// The four values of one skull as the command line gave them, read by the windows' rule, with
// what is doubtful about each: a text read only in part (or as 0), a value out of its plausible
// range. The same list goes to standard error and into the case report.
struct SkullReading {
    MeasurementSet values;
    std::array<std::vector<std::string>, kMeasurementCount + 1> warnings; // element 0 is unused
    std::string error; // when not empty, why the values cannot be estimated (nothing else is set)
};

// `texts` holds the four values in order; numbers in the warnings carry `decimalMark`.
SkullReading readSkull(const QStringList& texts, char decimalMark);

// The results of one skull as the results window shows them: the result sentences (line 2 left
// out when absent), then the logit in the general form and the probability as "0.0000", both
// with `decimalMark`. One line each, UTF-8.
std::string resultText(const EstimationResult& r, char decimalMark);

// The same results as one JSON object (numbers always with a point): the four measurements, the
// logit, P, the four-decimal probability, both percentages, both discriminant scores, every
// method's verdict code (F, M or I) and the seven sentences with `decimalMark` (null for an
// absent line 2).
QByteArray resultJson(const EstimationResult& r, char decimalMark);

} // namespace talumo::batch
