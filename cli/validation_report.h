// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/collection/validation.h"

#include <QByteArray>

#include <string>

namespace talumo::batch {

// What the discriminant pair does on usual skulls, said in every validation report and beside
// the pair's result in the case report. Numbers carry `decimalMark`; `minus` is the minus sign
// of the document the note goes into.
std::string discriminantNote(char decimalMark, std::string_view minus = "-");

// The validation as text, in Portuguese: per method the accuracy for each sex and overall, the
// share of undetermined verdicts and the confusion table. Percentages carry `decimalMark`.
std::string validationText(const ValidationTally& tally, char decimalMark);

// The same figures as one JSON object; shares are numbers in [0, 1], null without cases. The
// note's numbers, in a sentence, carry `decimalMark`, like the sentences of one skull's JSON.
QByteArray validationJson(const ValidationTally& tally, char decimalMark);

} // namespace talumo::batch
