// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "estimation/measurement.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace talumo {

// A reference constant: the value the formulas compute with, and the text the windows show for
// it. The two differ in one place, the constant of the female discriminant function, and each
// keeps its own value.
struct Constant {
    double value;
    std::string_view shown;
};

// Confidence limits of one measurement, in millimetres: female range [a, b], male range [c, d],
// with b < c; a value strictly between the two ranges is undetermined.
struct ConfidenceLimits {
    Constant femaleLower; // a
    Constant femaleUpper; // b
    Constant maleLower;   // c
    Constant maleUpper;   // d
    std::string_view femaleShown;
    std::string_view maleShown;
};

struct ReferenceConstants {
    // L = b0 + b2 m2 + b3 m3 + b4 m4; measurement 1 is not in the logit (b[1] is unused).
    std::array<Constant, kMeasurementCount + 1> logit;
    // Fem = f0 + f1 m1 + ... + f4 m4 and Masc = g0 + g1 m1 + ... + g4 m4.
    std::array<Constant, kMeasurementCount + 1> female;
    std::array<Constant, kMeasurementCount + 1> male;
    std::array<ConfidenceLimits, kMeasurementCount + 1> limits; // element 0 is unused
};

// Negative coefficients show their magnitude after a minus sign that belongs to the formula text.
inline constexpr ReferenceConstants kReference{
    .logit = {{
        {33.968, "33,9680"},
        {0.0, ""},
        {-0.1522, "0.1522"},
        {-0.2236, "0.2236"},
        {-0.048, "0.0480"},
    }},
    .female = {{
        {-245.1922, "245.31922"},
        {2.19388, "2.19388"},
        {2.5227, "2.52270"},
        {2.1209, "2.12090"},
        {1.02936, "1.02936"},
    }},
    .male = {{
        {-274.0098, "274.00980"},
        {2.37371, "2.37371"},
        {2.4074, "2.40740"},
        {2.23445, "2.23445"},
        {1.06889, "1.06889"},
    }},
    .limits = {{
        {},
        {{33.22, "33.22"},
         {34.47, "34.47"},
         {35.38, "35.38"},
         {36.51, "36.51"},
         "  Fem: 33.22 à 34.47 mm",
         "Masc: 35.38 à 36.51 mm"},
        {{40.43, "40.43"},
         {42.1, "42.10"},
         {43.09, "43.09"},
         {44.72, "44.72"},
         "  Fem: 40.43 à 42.10 mm",
         "Masc: 43.09 à 44.72 mm"},
        {{91.74, "91.74"},
         {94.58, "94.58"},
         {97.3, "97.30"},
         {99.11, "99.11"},
         "  Fem: 91.74 à 94.58 mm",
         "Masc: 97.30 à 99.11 mm"},
        {{120.0, "120.00"},
         {125.07, "125.07"},
         {125.67, "125.67"},
         {129.22, "129.22"},
         "  Fem: 120.00 à 125.07 mm",
         "Masc: 125.67 à 129.22 mm"},
    }},
};

// Whether every constant of `r` is written: a row left out of a table would compute as zero,
// so each must carry its shown text (the logit has no coefficient of measurement 1).
constexpr bool isComplete(const ReferenceConstants& r)
{
    for (std::size_t k = 0; k <= kMeasurementCount; ++k) {
        if ((k != 1 && r.logit[k].shown.empty()) || r.female[k].shown.empty() ||
            r.male[k].shown.empty())
            return false;
        if (k == 0)
            continue;
        const ConfidenceLimits& l = r.limits[k];
        for (const Constant* c : {&l.femaleLower, &l.femaleUpper, &l.maleLower, &l.maleUpper}) {
            if (c->shown.empty())
                return false;
        }
        if (l.femaleShown.empty() || l.maleShown.empty())
            return false;
    }
    return true;
}
static_assert(isComplete(kReference), "every reference constant is written");

} // namespace talumo
