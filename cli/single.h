// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "estimation/estimate.h"

#include <QByteArray>

#include <string>

namespace talumo::batch {

// The results of one skull as the results window shows them: the result sentences (line 2 left
// out when absent), then the logit in the general form and the probability as "0.0000", both
// with `decimalMark`. One line each, UTF-8.
std::string resultText(const EstimationResult& r, char decimalMark);

// The same results as one JSON object (numbers always with a point): the four measurements, the
// logit, P, the four-decimal probability, both percentages, both discriminant scores, every
// method's verdict code (F, M or I) and the seven sentences (null for an absent line 2).
QByteArray resultJson(const EstimationResult& r);

} // namespace talumo::batch
