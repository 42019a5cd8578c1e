// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as four entries, one a line (the rest of the input is the fourth): each entry
// and the whole input go through the reading rule, and the four readings, when computable,
// through the estimate with both decimal marks.
#include "fuzz/check.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace talumo;
using namespace talumo::properties;

namespace {

Reading readChecked(std::string_view text)
{
    const Reading r = readLeadingNumber(text);
    require(checkReading(text, r), "reading");
    require(checkAlphabetReduction(text, r), "alphabet reduction");
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    readChecked(input);

    MeasurementSet m;
    std::string_view rest = input;
    bool computable = true;
    for (int k = 1; k <= kMeasurementCount; ++k) {
        const std::size_t end = k < kMeasurementCount ? rest.find('\n') : std::string_view::npos;
        const std::string_view field = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        m[k] = readChecked(field).value;
        computable = computable && std::fabs(m[k]) < 1e15;
    }

    // The windows call estimate only with what six characters can hold; longer texts can reach
    // values beyond the formulas' range, and the test for them must catch each one.
    if (isComputable(m) != computable)
        require("isComputable disagrees with |v| < 1e15", "computable");
    if (!computable)
        return 0;

    requireEstimateProperties(m);
    return 0;
}
