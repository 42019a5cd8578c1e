// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/collection/validation.h"

#include "cli/collection/text_util.h"

namespace talumo::batch {

// Turns one skull's estimation result into a verdict per method, and tallies those verdicts
// against the known sex. Both the per-skull counts and the tally read the result through
// verdictOf(), so they share one method numbering. Tallies of separate parts can be added together
// before figures() derives the accuracies, which it does without changing the tally. Method
// numbers run from 0 to kMethodCount - 1 and are used as array indexes unchecked, so callers must
// keep to that range.
std::optional<Sex> parseSex(std::string_view text)
{
    text = trimBlanks(text);
    for (const std::string_view f : {"f", "feminino", "female"}) {
        if (equalsIgnoringCase(text, f))
            return Sex::Female;
    }
    for (const std::string_view m : {"m", "masculino", "male"}) {
        if (equalsIgnoringCase(text, m))
            return Sex::Male;
    }
    return std::nullopt;
}

std::string_view methodKey(int method)
{
    static constexpr auto keys =
        std::to_array<std::string_view>({"logistica", "discriminante", "limite_PalMD-PalME",
                                         "limite_Fi-Enp", "limite_SfzD-SfzE", "limite_B-L"});
    // Stops the build when a measurement is added without its key. It checks the number of entries
    // only: their order must follow Method by hand.
    static_assert(keys.size() == kMethodCount);
    return keys[static_cast<std::size_t>(method)];
}

std::string_view methodTitle(int method)
{
    static constexpr auto titles = std::to_array<std::string_view>(
        {"Regressão logística", "Funções discriminantes", "Limites de confiança de PalMD-PalME",
         "Limites de confiança de Fi-Enp", "Limites de confiança de SfzD-SfzE",
         "Limites de confiança de B-L"});
    static_assert(titles.size() == kMethodCount);
    return titles[static_cast<std::size_t>(method)];
}

Verdict verdictOf(const EstimationResult& r, int method)
{
    if (method == kLogistic)
        return r.logistic;
    if (method == kDiscriminant)
        return r.discriminant;
    // Measurements count from 1 in `limits`: method 2 reads limits[1], method 5 reads limits[4].
    return r.limits[static_cast<std::size_t>(method - kFirstLimit + 1)];
}

std::array<int, kVerdictKinds> verdictCounts(const EstimationResult& r)
{
    std::array<int, kVerdictKinds> n{};
    for (int method = 0; method < kMethodCount; ++method) {
        const Verdict v = verdictOf(r, method);
        ++n[verdictIndex(v)];
    }
    return n;
}

// Adds one verdict per method but counts the row once in knownSex. The unknownSex and
// rowsWithErrors totals are not touched here.
void ValidationTally::add(Sex sex, const EstimationResult& r)
{
    const std::size_t s = sex == Sex::Female ? 0 : 1;
    for (int method = 0; method < kMethodCount; ++method) {
        const Verdict v = verdictOf(r, method);
        const std::size_t column = verdictIndex(v);
        ++counts[static_cast<std::size_t>(method)][s][column];
    }
    ++knownSex;
}

void ValidationTally::add(const ValidationTally& other)
{
    for (std::size_t m = 0; m < counts.size(); ++m) {
        for (std::size_t s = 0; s < 2; ++s) {
            for (std::size_t v = 0; v < kVerdictKinds; ++v)
                counts[m][s][v] += other.counts[m][s][v];
        }
    }
    knownSex += other.knownSex;
    unknownSex += other.unknownSex;
    rowsWithErrors += other.rowsWithErrors;
}

MethodFigures figures(const ValidationTally& tally, int method)
{
    const auto& c = tally.counts[static_cast<std::size_t>(method)];
    MethodFigures f;
    f.females = c[0][0] + c[0][1] + c[0][2];
    f.males = c[1][0] + c[1][1] + c[1][2];
    // A verdict is right when its index equals the sex index: F is 0 for females, M is 1 for
    // males.
    f.femalesRight = c[0][0];
    f.malesRight = c[1][1];
    f.undetermined = c[0][2] + c[1][2];
    // An empty group gives no value rather than a division by zero.
    const auto share = [](std::uint64_t part, std::uint64_t whole) -> std::optional<double> {
        if (whole == 0)
            return std::nullopt;
        return static_cast<double>(part) / static_cast<double>(whole);
    };
    const std::uint64_t all = f.females + f.males;
    f.femaleAccuracy = share(f.femalesRight, f.females);
    f.maleAccuracy = share(f.malesRight, f.males);
    f.overallAccuracy = share(f.femalesRight + f.malesRight, all);
    f.undeterminedShare = share(f.undetermined, all);
    f.accuracyWhenDetermined = share(f.femalesRight + f.malesRight, all - f.undetermined);
    return f;
}

std::string concordance(const EstimationResult& r)
{
    const std::array<int, kVerdictKinds> n = verdictCounts(r); // each 0 to 6
    // The digits at positions 1, 4 and 7 are overwritten in place, which works because no count
    // exceeds one digit.
    std::string text = "F0 M0 I0";
    text[1] = static_cast<char>('0' + n[0]);
    text[4] = static_cast<char>('0' + n[1]);
    text[7] = static_cast<char>('0' + n[2]);
    return text;
}

} // namespace talumo::batch
