// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/reference_digest.h"

#include "estimation/constants.h"

#include <QCryptographicHash>

#include <charconv>
#include <string_view>

namespace talumo::batch {

namespace {

void line(std::string& out, std::string_view name, const Constant& c)
{
    // The shortest form of a double needs at most 24 characters, so 32 are enough and the error
    // code can be ignored.
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, c.value);
    (void)ec;
    out += name;
    out += ' ';
    // to_chars writes no terminating zero, so the end pointer gives the length.
    out.append(buffer, end);
    out += " \"";
    out += c.shown;
    out += "\"\n";
}

void textLine(std::string& out, std::string_view name, std::string_view shown)
{
    out += name;
    out += " \"";
    out += shown;
    out += "\"\n";
}

} // namespace

// The order of the lines is part of the hashed text: moving, renaming or adding one changes the
// digest even if no constant changes.
std::string canonicalReferenceText()
{
    std::string out = "talumo-referencia 1\n";
    const auto index = [](std::string_view prefix, int i) {
        return std::string(prefix) + '.' + std::to_string(i);
    };
    // Index 0 is the formula's constant term, so each of these loops writes one entry more than
    // there are measurements.
    for (int i = 0; i <= kMeasurementCount; ++i)
        line(out, index("logito", i), kReference.logit[static_cast<std::size_t>(i)]);
    for (int i = 0; i <= kMeasurementCount; ++i)
        line(out, index("feminina", i), kReference.female[static_cast<std::size_t>(i)]);
    for (int i = 0; i <= kMeasurementCount; ++i)
        line(out, index("masculina", i), kReference.male[static_cast<std::size_t>(i)]);
    // Limits start at 1, since they belong to measurements; the names come out as
    // "limites.1.fem_inf".
    for (int k = 1; k <= kMeasurementCount; ++k) {
        const ConfidenceLimits& l = kReference.limits[static_cast<std::size_t>(k)];
        const std::string prefix = index("limites", k);
        line(out, prefix + ".fem_inf", l.femaleLower);
        line(out, prefix + ".fem_sup", l.femaleUpper);
        line(out, prefix + ".masc_inf", l.maleLower);
        line(out, prefix + ".masc_sup", l.maleUpper);
        textLine(out, prefix + ".texto_fem", l.femaleShown);
        textLine(out, prefix + ".texto_masc", l.maleShown);
    }
    return out;
}

std::string referenceDigest()
{
    const std::string text = canonicalReferenceText();
    // The view does not copy, so the text must stay alive until the hash is done.
    const QByteArray hash =
        QCryptographicHash::hash(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())),
                                 QCryptographicHash::Sha256);
    return hash.toHex().toStdString();
}

} // namespace talumo::batch
