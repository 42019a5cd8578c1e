// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as four doubles (8 bytes each, missing bytes zero), so that the estimate meets
// every computable value a text could never spell in a few characters: the extremes of the logit,
// subnormals, negative zeros. Every finite value also goes through both number forms.
#include "fuzz/check.h"

#include "estimation/format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace talumo;
using namespace talumo::properties;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::array<std::uint8_t, sizeof(double) * kMeasurementCount> bytes{};
    if (size > 0) // an empty input may come without storage
        std::memcpy(bytes.data(), data, std::min(size, bytes.size()));
    MeasurementSet m;
    for (std::size_t k = 1; k <= kMeasurementCount; ++k)
        std::memcpy(&m.mm[k], bytes.data() + sizeof(double) * (k - 1), sizeof(double));

    for (int k = 1; k <= kMeasurementCount; ++k) {
        const double x = m[k];
        if (!std::isfinite(x))
            continue;
        for (const char mark : {'.', ','}) {
            require(checkGeneralForm(x, mark, formatGeneral(x, mark).view()), "general form");
            for (const char* pattern : {"0.00", "00.00", "0.0000"})
                require(checkPatternForm(x, pattern, mark, formatPattern(x, pattern, mark).view()),
                        "pattern form");
        }
    }

    if (!isComputable(m))
        return 0;
    requireEstimateProperties(m);
    return 0;
}
