// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "estimation/estimate.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talumo::batch {

enum class Sex { Female, Male };

// "F"/"M", "feminino"/"masculino", "female"/"male", in any case and with surrounding spaces.
std::optional<Sex> parseSex(std::string_view text);

// The verdicts of one skull, in the order the tool lists them: the logistic regression, the
// discriminant functions, then the confidence limits of each measurement.
enum Method : int {
    kLogistic = 0,
    kDiscriminant = 1,
    kFirstLimit = 2, // kFirstLimit + k - 1 is the limits of measurement k
};
inline constexpr int kMethodCount = kFirstLimit + kMeasurementCount;

std::string_view methodKey(int method);   // "logistica", "discriminante", "limite_PalMD-PalME", ...
std::string_view methodTitle(int method); // Portuguese, for the text report

Verdict verdictOf(const EstimationResult& r, int method);

// How many of the verdicts say F, M and I.
std::array<int, kVerdictKinds> verdictCounts(const EstimationResult& r);

// "F4 M2 I0": the same counts as text.
std::string concordance(const EstimationResult& r);

// Counts of verdicts by known sex, for every method.
struct ValidationTally {
    // counts[method][sex][verdict]: sex 0 female, 1 male; verdict 0 F, 1 M, 2 I.
    std::array<std::array<std::array<std::uint64_t, kVerdictKinds>, 2>, kMethodCount> counts{};
    std::uint64_t knownSex = 0;       // estimated rows with a recognised sex
    std::uint64_t unknownSex = 0;     // estimated rows whose sex is empty or not recognised
    std::uint64_t rowsWithErrors = 0; // not estimated, so not counted

    void add(Sex sex, const EstimationResult& r);
    void add(const ValidationTally& other); // the tally of another part of the collection
};

// What the validation reports for one method; shares are in [0, 1] and absent with no cases.
struct MethodFigures {
    std::uint64_t females = 0, males = 0;
    std::uint64_t femalesRight = 0, malesRight = 0;
    std::uint64_t undetermined = 0;
    std::optional<double> femaleAccuracy, maleAccuracy, overallAccuracy;
    std::optional<double> undeterminedShare;
    std::optional<double> accuracyWhenDetermined; // right / (cases with a verdict F or M)
};

MethodFigures figures(const ValidationTally& tally, int method);

// The labels of a method's table, the same in the text report and in the XLSX sheet.
inline constexpr std::string_view kSexByVerdictLabel = "sexo real \\ veredito";
inline constexpr std::array<std::string_view, 2> kKnownSexLabels{"F (feminino)", "M (masculino)"};
inline constexpr std::string_view kOverallAccuracyLabel = "acerto geral";
inline constexpr std::string_view kUndeterminedLabel = "indeterminados";
inline constexpr std::string_view kAccuracyWhenDeterminedLabel = "acerto entre os determinados";
inline constexpr std::string_view kUndeterminedNote =
    "Um veredito indeterminado (I) conta como não acerto.";

} // namespace talumo::batch
