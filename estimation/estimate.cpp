// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "estimation/estimate.h"

#include "estimation/constants.h"
#include "estimation/format.h"

#include <algorithm>
#include <cmath>

namespace talumo {

namespace {

// P = e^L / (1 + e^L). Beyond the double range the quotient would be inf/inf; its limit is 1.
double probabilityFemale(double logit)
{
    const double e = std::exp(logit);
    if (std::isinf(e))
        return 1.0;
    return e / (1.0 + e);
}

double score(const std::array<Constant, kMeasurementCount + 1>& c, const MeasurementSet& m)
{
    // Left to right, as the formula is written.
    return c[0].value + c[1].value * m[1] + c[2].value * m[2] + c[3].value * m[3] +
           c[4].value * m[4];
}

Verdict limitVerdict(const ConfidenceLimits& l, double x)
{
    if (x <= l.femaleUpper.value)
        return Verdict::Female; // below the female range or inside it
    if (x < l.maleLower.value)
        return Verdict::Undetermined;
    return Verdict::Male; // inside the male range or above it
}

// The lines without a number, copied whole into each estimate.
constexpr Sentence kUndeterminedLine(sentences::kUndetermined);
constexpr std::array<Sentence, 2> kDiscriminantLines{Sentence(sentences::kDiscriminantFemale),
                                                     Sentence(sentences::kDiscriminantMale)};
constexpr auto kLimitLines = [] {
    std::array<std::array<Sentence, 2>, kMeasurementCount + 1> lines;
    for (std::size_t k = 0; k <= kMeasurementCount; ++k) // element 0 is unused, but written
        lines[k] = {Sentence(sentences::kLimitFemale[k]), Sentence(sentences::kLimitMale[k])};
    return lines;
}();

} // namespace

EstimationResult estimate(const MeasurementSet& m) noexcept
{
    const auto& b = kReference.logit;

    EstimationResult r;
    r.measurements = m;
    r.logit = b[0].value + b[2].value * m[2] + b[3].value * m[3] + b[4].value * m[4];
    r.probability = probabilityFemale(r.logit);
    // T = k / 10000 with k = 10000 P cut to a whole number, at least 1: the same double as
    // 0.0001 for k = 1, and k is what the percent sentences are written from.
    const double steps = std::max(std::floor(r.probability * 10000.0), 1.0);
    r.femaleSteps = static_cast<int>(steps);
    r.probability4 = steps / 10000.0;
    r.femalePercent = 100.0 * r.probability4;
    r.malePercent = 100.0 - r.femalePercent;
    r.logistic = r.probability > 0.5   ? Verdict::Female
                 : r.probability < 0.5 ? Verdict::Male
                                       : Verdict::Undetermined;

    r.femaleScore = score(kReference.female, m);
    r.maleScore = score(kReference.male, m);
    r.discriminant = r.femaleScore > r.maleScore ? Verdict::Female : Verdict::Male;
    for (int k = 1; k <= kMeasurementCount; ++k) {
        const auto i = static_cast<std::size_t>(k);
        r.limits[i] = limitVerdict(kReference.limits[i], m[k]);
    }
    return r;
}

ResultLines resultLines(const EstimationResult& r, char decimalMark) noexcept
{
    namespace s = sentences;
    ResultLines out;
    auto& lines = out.lines_;
    if (r.logistic != Verdict::Undetermined) {
        // 100 T and 100 - 100 T in hundredths: k and 10000 - k, the texts formatPattern gives
        // for the two percentages ("0.00", and "00.00" from 10 up, which pads nothing).
        const auto k = static_cast<unsigned>(r.femaleSteps);
        lines[kLineFemalePercent].assign(s::kPercentPrefix, formatHundredths(k, decimalMark).view(),
                                         s::kFemalePercentSuffix);
        lines[kLineMalePercent].assign(s::kPercentPrefix,
                                       formatHundredths(10000 - k, decimalMark).view(),
                                       s::kMalePercentSuffix);
    } else {
        lines[kLineFemalePercent] = kUndeterminedLine; // and line 2 stays empty
    }
    lines[kLineDiscriminant] = kDiscriminantLines[r.discriminant == Verdict::Female ? 0 : 1];
    for (int k = 1; k <= kMeasurementCount; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const Verdict v = r.limits[i];
        lines[static_cast<std::size_t>(kLineFirstLimit + k - 1)] =
            v == Verdict::Female ? kLimitLines[i][0]
            : v == Verdict::Male ? kLimitLines[i][1]
                                 : kUndeterminedLine;
    }
    return out;
}

} // namespace talumo
