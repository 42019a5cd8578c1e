// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "estimation/measurement.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace talumo {

// A method's verdict, with the one-letter code the batch tool writes.
enum class Verdict : char { Female = 'F', Male = 'M', Undetermined = 'I' };

// Where a verdict stands in a tally of verdicts: female, male, undetermined.
inline constexpr std::size_t kVerdictKinds = 3;
constexpr std::size_t verdictIndex(Verdict v) noexcept
{
    return v == Verdict::Female ? 0 : v == Verdict::Male ? 1 : 2;
}

// One result sentence (UTF-8), held by value so that an estimate never allocates.
class Sentence {
public:
    static constexpr std::size_t kCapacity = 96;

    // Empty. The buffer is left unwritten: only its first size_ characters are ever read, so
    // an estimate fills its lines without clearing them first. User-provided on purpose: with
    // "= default", Sentence{} and lines{} would clear the whole buffer.
    constexpr Sentence() noexcept {} // NOLINT(modernize-use-equals-default)
    constexpr Sentence(std::string_view first, std::string_view number,
                       std::string_view rest) noexcept
        : buffer_{}
    {
        assign(first, number, rest);
    }
    constexpr explicit Sentence(std::string_view whole) noexcept : Sentence(whole, {}, {}) {}

    // The parts joined in place, cut at kCapacity.
    constexpr void assign(std::string_view first, std::string_view number = {},
                          std::string_view rest = {}) noexcept
    {
        std::size_t size = 0;
        for (const std::string_view part : {first, number, rest}) {
            const std::size_t n = std::min(part.size(), kCapacity - size);
            std::copy_n(part.data(), n, buffer_.data() + size);
            size += n;
        }
        size_ = size;
    }

    std::string_view view() const { return {buffer_.data(), size_}; }
    bool empty() const { return size_ == 0; }
    bool operator==(std::string_view other) const { return view() == other; }

private:
    std::array<char, kCapacity> buffer_;
    std::size_t size_ = 0;
};

// The result lines, numbered as the labels of the results window that show them.
enum ResultLine : int {
    kLineFemalePercent = 1,
    kLineMalePercent = 2, // absent when P is exactly one half
    kLineDiscriminant = 3,
    kLineFirstLimit = 4, // lines 4 to 7: the limits of measurements 1 to 4
    kLastLine = 7,
};

// The numbers and verdicts of one skull: what the batch tool writes and what every sentence is
// built from. Nothing in it depends on the decimal mark.
struct EstimationResult {
    MeasurementSet measurements;
    double logit = 0.0;         // L
    double probability = 0.0;   // P, probability that the skull is female
    double probability4 = 0.0;  // T: P cut to four decimals, at least 0.0001
    double femalePercent = 0.0; // PF = 100 T
    double malePercent = 0.0;   // PM = 100 - PF
    double femaleScore = 0.0;   // Fem
    double maleScore = 0.0;     // Masc
    int femaleSteps = 1;        // k = 10000 T, from 1 to 10000: PF in hundredths of a percent
    Verdict logistic = Verdict::Undetermined;
    Verdict discriminant = Verdict::Male;
    std::array<Verdict, kMeasurementCount + 1> limits{}; // element 0 is unused

    // Line 2 is absent when P is exactly one half, where the logistic verdict is undetermined.
    bool hasMalePercentLine() const { return logistic != Verdict::Undetermined; }
};

// One skull, three methods: the logistic regression, the discriminant pair and the confidence
// limits. Every measurement must satisfy isComputable(); entries typed in the windows always do.
// All results are then finite: a logit whose exponential leaves the double range takes P at its
// limit (1 or 0). Numbers only: no sentence is written, nothing is allocated.
EstimationResult estimate(const MeasurementSet& m) noexcept;

// The result sentences, numbered as the labels of the results window that show them
// (element 0 is unused; line 2 is empty when P is exactly one half).
class ResultLines {
public:
    const Sentence& operator[](int line) const { return lines_[static_cast<std::size_t>(line)]; }

private:
    friend ResultLines resultLines(const EstimationResult&, char) noexcept;
    std::array<Sentence, kLastLine + 1> lines_{};
};

// The sentences of a result, written when a window or a report shows them; the percentages in
// lines 1 and 2 carry `decimalMark`.
ResultLines resultLines(const EstimationResult& r, char decimalMark) noexcept;

// The exact sentences, for callers that list or check them.
namespace sentences {
inline constexpr std::string_view kPercentPrefix = "Há uma probabilidade de ";
inline constexpr std::string_view kFemalePercentSuffix = "% de que seja um crânio do sexo FEMININO";
inline constexpr std::string_view kMalePercentSuffix = "% de que seja um crânio do sexo MASCULINO";
inline constexpr std::string_view kUndetermined = "Sexo indefinido";
inline constexpr std::string_view kDiscriminantFemale =
    "Há uma probabilidade de se tratar de um crânio do sexo FEMININO";
inline constexpr std::string_view kDiscriminantMale =
    "Há uma probabilidade de se tratar de um crânio do sexo MASCULINO";
inline constexpr std::array<std::string_view, kMeasurementCount + 1> kLimitFemale{
    "", "PalMD-PalME pertence a um crânio do sexo FEMININO",
    "Fi-Enp pertence à um crânio do sexo FEMININO",
    "SfzD-SfzE pertence à um crânio do sexo FEMININO", "B-L pertence à um crânio do sexo FEMININO"};
inline constexpr std::array<std::string_view, kMeasurementCount + 1> kLimitMale{
    "", "PalMD-PalME pertence a um crânio do sexo MASCULINO",
    "Fi-Enp pertence à um crânio do sexo MASCULINO",
    "SfzD-SfzE pertence à um crânio do sexo MASCULINO",
    "B-L pertence à um crânio do sexo MASCULINO"};
} // namespace sentences

} // namespace talumo
