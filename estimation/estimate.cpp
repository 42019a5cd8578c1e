// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "estimation/estimate.h"

#include "estimation/constants.h"
#include "estimation/format.h"

#include <algorithm>
#include <cmath>

namespace talumo {

Sentence::Sentence(std::string_view first, std::string_view number, std::string_view rest) noexcept
{
    char* out = buffer_.data();
    char* const end = out + kCapacity;
    for (const std::string_view part : {first, number, rest}) {
        const std::size_t n = std::min(part.size(), static_cast<std::size_t>(end - out));
        out = std::copy_n(part.data(), n, out);
    }
    size_ = static_cast<std::size_t>(out - buffer_.data());
}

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

} // namespace

EstimationResult estimate(const MeasurementSet& m, char decimalMark) noexcept
{
    namespace s = sentences;
    const auto& b = kReference.logit;

    EstimationResult r;
    r.measurements = m;
    r.logit = b[0].value + b[2].value * m[2] + b[3].value * m[3] + b[4].value * m[4];
    r.probability = probabilityFemale(r.logit);
    r.probability4 = std::max(std::floor(r.probability * 10000.0) / 10000.0, 0.0001);

    r.femalePercent = 100.0 * r.probability4;
    r.malePercent = 100.0 - r.femalePercent;
    if (r.probability != 0.5) {
        r.logistic = r.probability > 0.5 ? Verdict::Female : Verdict::Male;
        const NumberText female = formatPattern(r.femalePercent, "0.00", decimalMark);
        const NumberText male =
            formatPattern(r.malePercent, r.malePercent < 10.0 ? "0.00" : "00.00", decimalMark);
        r.lines[kLineFemalePercent] = Sentence(s::kPercentPrefix, female.view(), s::kFemalePercentSuffix);
        r.lines[kLineMalePercent] = Sentence(s::kPercentPrefix, male.view(), s::kMalePercentSuffix);
    } else {
        r.logistic = Verdict::Undetermined;
        r.lines[kLineFemalePercent] = Sentence(s::kUndetermined);
    }

    r.femaleScore = score(kReference.female, m);
    r.maleScore = score(kReference.male, m);
    r.discriminant = r.femaleScore > r.maleScore ? Verdict::Female : Verdict::Male;
    r.lines[kLineDiscriminant] = Sentence(r.discriminant == Verdict::Female ? s::kDiscriminantFemale
                                                                            : s::kDiscriminantMale);

    for (int k = 1; k <= kMeasurementCount; ++k) {
        const Verdict v = limitVerdict(kReference.limits[static_cast<std::size_t>(k)], m[k]);
        r.limits[static_cast<std::size_t>(k)] = v;
        const std::size_t i = static_cast<std::size_t>(k);
        r.lines[static_cast<std::size_t>(kLineFirstLimit + k - 1)] =
            Sentence(v == Verdict::Female ? s::kLimitFemale[i]
                     : v == Verdict::Male ? s::kLimitMale[i]
                                          : s::kUndetermined);
    }
    return r;
}

} // namespace talumo
