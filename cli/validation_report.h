// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/validation.h"

#include <QByteArray>

#include <string>

namespace talumo::batch {

// What the discriminant pair does on usual skulls, said in every validation report.
extern const std::string_view kDiscriminantNote;

// The validation as text, in Portuguese: per method the accuracy for each sex and overall, the
// share of undetermined verdicts and the confusion table. Percentages carry `decimalMark`.
std::string validationText(const ValidationTally& tally, char decimalMark);

// The same figures as one JSON object; shares are numbers in [0, 1], null without cases.
QByteArray validationJson(const ValidationTally& tally);

} // namespace talumo::batch
