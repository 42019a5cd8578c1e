// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/single.h"

#include "cli/collection/fields.h"
#include "cli/collection/text_util.h"
#include "cli/collection/validation.h"
#include "estimation/format.h"
#include "estimation/measurement.h"
#include "estimation/reading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <array>
#include <charconv>

namespace talumo::batch {

namespace {

// The number a shown text stands for (the percentages are shown rounded to two decimals).
double shownValue(const NumberText& text)
{
    // Stays 0 if the text does not start with a number. from_chars knows only the point as decimal
    // mark, so the text must be formatted with '.', whatever mark the user sees.
    double value = 0.0;
    const std::string_view v = text.view();
    std::from_chars(v.data(), v.data() + v.size(), value);
    return value;
}

// `k` counts from 1, as in the loops here, and indexes the table directly; it is not checked
// against the range.
std::string label(int k)
{
    return std::string(kMeasurementNames[static_cast<std::size_t>(k)].label);
}

} // namespace

// Reads the values in order and stops at the first blank or too large one, so a caller must look
// at `error` before using the values. Doubtful input only adds warnings and is still used.
SkullReading readSkull(const QStringList& texts, char mark)
{
    SkullReading out;
    for (int k = 1; k <= kMeasurementCount; ++k) {
        // value() gives an empty string past the end of the list, so a missing measurement is
        // reported as blank.
        const std::string text = texts.value(k - 1).toStdString();
        if (isBlank(text)) {
            out.error = "As medidas devem ser digitadas! " + label(k) + " está em branco";
            return out;
        }
        const Reading reading = readLeadingNumber(text);
        if (!isComputable(reading.value)) {
            out.error = label(k) + ": número grande demais para o cálculo";
            return out;
        }
        auto& warnings = out.warnings[static_cast<std::size_t>(k)];
        // Nothing consumed means the text does not begin with a number. Otherwise anything but
        // blanks after the number is reported: when "12,5" is read as 12, the rest ",5" triggers
        // the warning, while "12 " passes without one.
        if (reading.consumed == 0) {
            warnings.push_back(quotedForMessage(text) +
                               " não começa por um número e foi lido como 0, como nas janelas");
        } else if (!trimBlanks(std::string_view(text).substr(reading.consumed)).empty()) {
            warnings.push_back(quotedForMessage(text) + " foi lido como " +
                               std::string(formatGeneral(reading.value, mark).view()) +
                               " (só o ponto separa os decimais)");
        }
        // Checked on the value as read, so one text can earn both a reading warning and this one.
        std::string plausibility = plausibilityWarning(k, reading.value, mark);
        if (!plausibility.empty())
            warnings.push_back(std::move(plausibility));
        out.values[k] = reading.value;
    }
    return out;
}

// Lines count from 1, and an absent one is skipped without leaving an empty line.
std::string resultText(const EstimationResult& r, char decimalMark)
{
    std::string out;
    const ResultLines lines = resultLines(r, decimalMark);
    for (int line = 1; line <= kLastLine; ++line) {
        const Sentence& s = lines[line];
        if (s.empty())
            continue;
        out += s.view();
        out += '\n';
    }
    out += "Logito = ";
    out += formatGeneral(r.logit, decimalMark).view();
    out += "\nProb = ";
    out += formatPattern(r.probability4, "0.0000", decimalMark).view();
    out += '\n';
    return out;
}

QByteArray resultJson(const EstimationResult& r, char decimalMark)
{
    QJsonObject measurements;
    for (int k = 1; k <= kMeasurementCount; ++k)
        measurements.insert(QString::fromUtf8(kMeasurementNames[static_cast<std::size_t>(k)].label),
                            r.measurements[k]);

    QJsonObject verdicts;
    for (int method = 0; method < kMethodCount; ++method)
        verdicts.insert(QString::fromUtf8(methodKey(method)),
                        QString(QChar(static_cast<char>(verdictOf(r, method)))));

    // Unlike in resultText(), an absent line keeps its place as null, so element `line - 1` is the
    // same sentence in every result.
    QJsonArray lines;
    const ResultLines shown = resultLines(r, decimalMark);
    for (int line = 1; line <= kLastLine; ++line) {
        const Sentence& s = shown[line];
        lines.append(s.empty() ? QJsonValue(QJsonValue::Null)
                               : QJsonValue(QString::fromUtf8(s.view())));
    }

    QJsonObject o;
    o.insert(QStringLiteral("medidas"), measurements);
    o.insert(QStringLiteral("logito"), r.logit);
    o.insert(QStringLiteral("P"), r.probability);
    o.insert(QStringLiteral("probabilidade4"), r.probability4);
    // The number is read back from its two-decimal text, so it equals the percentage shown instead
    // of carrying further digits. The point is fixed here because shownValue() needs it;
    // `decimalMark` affects only the sentences.
    o.insert(QStringLiteral("percentual_feminino"),
             shownValue(formatPattern(r.femalePercent, "0.00", '.')));
    o.insert(QStringLiteral("percentual_masculino"),
             shownValue(formatPattern(r.malePercent, "0.00", '.')));
    o.insert(QStringLiteral("escore_feminino"), r.femaleScore);
    o.insert(QStringLiteral("escore_masculino"), r.maleScore);
    o.insert(QStringLiteral("vereditos"), verdicts);
    o.insert(QStringLiteral("concordancia"), QString::fromStdString(concordance(r)));
    o.insert(QStringLiteral("frases"), lines);
    // QJsonObject keeps its keys sorted, so the order of the insertions above does not set the
    // order in the output.
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

} // namespace talumo::batch
