// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/collection/fields.h"

#include "cli/collection/text_util.h"
#include "estimation/constants.h"
#include "estimation/format.h"
#include "estimation/reading.h"

#include <algorithm>

namespace talumo::batch {

// The checks run in order and the first that fails names the problem. Empty and NotNumeric come
// with 0.0, while TextAfterNumber and TooLarge keep the number that was read.
FieldValue readField(std::string_view field, bool decimalComma)
{
    field = trimBlanks(field);
    if (field.empty())
        return {0.0, FieldProblem::Empty};
    // With a decimal comma the field is read as if it had points.
    std::string copy;
    // `text` views either the field or `copy`, which is declared outside the branch so that it
    // outlives the view.
    std::string_view text = field;
    // "52,5" is read as "52.5". One byte replaces another, so `consumed` can still be compared
    // with the length of `text`.
    if (decimalComma && field.find(',') != std::string_view::npos) {
        copy.assign(field);
        std::replace(copy.begin(), copy.end(), ',', '.');
        text = copy;
    }
    const Reading reading = readLeadingNumber(text);
    if (reading.consumed == 0)
        return {0.0, FieldProblem::NotNumeric};
    if (reading.consumed != text.size())
        return {reading.value, FieldProblem::TextAfterNumber};
    if (!isComputable(reading.value))
        return {reading.value, FieldProblem::TooLarge};
    return {reading.value, FieldProblem::None};
}

int measurementOfName(std::string_view name)
{
    name = trimBlanks(name);
    // Measurements count from 1, which leaves 0 free to mean that no name matched.
    for (int k = 1; k <= kMeasurementCount; ++k) {
        if (equalsIgnoringCase(name, kMeasurementNames[static_cast<std::size_t>(k)].label))
            return k;
    }
    return 0;
}

std::string_view problemText(FieldProblem problem)
{
    switch (problem) {
    case FieldProblem::None:
        return {};
    case FieldProblem::Empty:
        return "vazio";
    case FieldProblem::NotNumeric:
        return "não numérico";
    case FieldProblem::TextAfterNumber:
        return "texto depois do número";
    case FieldProblem::TooLarge:
        return "número grande demais";
    }
    // Reached only by a value outside the enumeration. Without a default case, a compiler that
    // checks switches can point out an enumerator that has no text yet.
    return {};
}

PlausibleRange plausibleRange(int k)
{
    // `k` is not checked here: the caller must pass a valid measurement number, never the 0 of
    // measurementOfName().
    const ConfidenceLimits& l = kReference.limits[static_cast<std::size_t>(k)];
    return {0.6 * l.femaleLower.value, 1.6 * l.maleUpper.value};
}

std::string plausibilityWarning(int k, double v, char mark)
{
    const PlausibleRange range = plausibleRange(k);
    if (range.holds(v))
        return {};
    std::string text(formatGeneral(v, mark).view());
    text += " fora da faixa plausível (";
    // The limits are printed to one decimal but compared unrounded, so a value just outside can
    // look equal to the limit shown.
    text += formatPattern(range.low, "0.0", mark).view();
    text += " a ";
    text += formatPattern(range.high, "0.0", mark).view();
    text += " mm)";
    // With a range of 30 to 90, say, 5.2 gets the ×10 hint (52) and 520 the ÷10 hint (52), while
    // 2000 fits neither way and gets no hint.
    if (range.holds(v * 10.0)) {
        text += " – ×10 = ";
        text += formatGeneral(v * 10.0, mark).view();
        text += ": em centímetros?";
    } else if (range.holds(v / 10.0)) {
        text += " – ÷10 = ";
        text += formatGeneral(v / 10.0, mark).view();
        text += ": sem o separador decimal ou em décimos de milímetro?";
    }
    return text;
}

} // namespace talumo::batch
