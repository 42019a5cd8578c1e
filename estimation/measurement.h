// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace talumo {

// The four distances, always in this order and with these indexes (1 to 4): the entry box k,
// the figure option k, the value display k and figure k all refer to measurement k.
inline constexpr int kMeasurementCount = 4;

struct MeasurementSet {
    std::array<double, kMeasurementCount + 1> mm{}; // element 0 is unused

    constexpr double& operator[](int k) { return mm[static_cast<std::size_t>(k)]; }
    constexpr double operator[](int k) const { return mm[static_cast<std::size_t>(k)]; }
};

struct MeasurementName {
    std::string_view label;   // as in the main window and the result sentences
    std::string_view formula; // as in the formula texts
    std::string_view meaning; // what is measured
};

inline constexpr std::array<MeasurementName, kMeasurementCount + 1> kMeasurementNames{{
    {},
    {"PalMD-PalME", "PalmDPalmE", "distância entre o forame palatino maior direito e o esquerdo"},
    {"Fi-Enp", "Fi-Enp", "distância da fossa incisiva à espinha nasal posterior"},
    {"SfzD-SfzE", "SfzDSfzE", "distância entre a sutura fronto-zigomática direita e a esquerda"},
    {"B-L", "B-L", "distância do bregma ao lambda"},
}};

// Every value the formulas can take without leaving the double range: products and sums of
// values below this bound stay finite. A typed entry (at most six characters) always is.
inline constexpr double kLargestComputable = 1e15;

constexpr bool isComputable(double mm)
{
    return mm > -kLargestComputable && mm < kLargestComputable;
}

constexpr bool isComputable(const MeasurementSet& m)
{
    for (int k = 1; k <= kMeasurementCount; ++k) {
        if (!isComputable(m[k]))
            return false;
    }
    return true;
}

} // namespace talumo
