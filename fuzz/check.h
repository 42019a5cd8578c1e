// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fuzz/properties.h"
#include "fuzz/require.h"

namespace talumo::properties {

inline void require(Violation v, const char* where)
{
    fuzzing::require(v == nullptr, where, v);
}

// Every property of one computable measurement set, its sentences written under both marks.
inline void requireEstimateProperties(const MeasurementSet& m)
{
    const EstimationResult r = estimate(m);
    const ResultLines point = resultLines(r, '.');
    const ResultLines comma = resultLines(r, ',');
    require(checkEstimate(m, '.', r, point), "estimate, point");
    require(checkEstimate(m, ',', r, comma), "estimate, comma");
    require(checkShownNumbers(r, '.'), "shown numbers, point");
    require(checkShownNumbers(r, ','), "shown numbers, comma");
    require(checkMarksAgree(point, comma), "decimal marks");
}

} // namespace talumo::properties
