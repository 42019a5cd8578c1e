// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/validation_report.h"

#include "estimation/constants.h"
#include "estimation/format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <cmath>

namespace talumo::batch {

namespace {

// An empty share means there was nothing to divide by, so the text says so and carries no percent
// sign. Otherwise the ratio is scaled here, not by the caller: 0.875 reaches the "0.00" pattern as
// 87.5, with mark as the decimal separator.
std::string percent(const std::optional<double>& share, char mark)
{
    if (!share)
        return "sem casos";
    return std::string(formatPattern(100.0 * *share, "0.00", mark).view()) + "%";
}

std::string fraction(std::uint64_t part, std::uint64_t whole, const std::optional<double>& share,
                     char mark)
{
    return std::to_string(part) + " de " + std::to_string(whole) + " (" + percent(share, mark) +
           ")";
}

// The comparison comes before the subtraction because both sizes are unsigned: a string longer
// than width would otherwise wrap round to a huge count of spaces. Such a string is returned
// whole, not cut.
std::string padLeft(const std::string& s, std::size_t width)
{
    return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
}

// The words of `text` in lines of at most `width` bytes, each starting with `indent`.
std::string wrapped(const std::string& text, const std::string& indent, std::size_t width)
{
    std::string out, line = indent;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(at, end - at);
        // The limit counts the indent and the joining space. The first test asks whether the line
        // already holds a word; without it, a word too long for width would first push out a line
        // of bare indent. Such a word gets a line to itself and overruns the limit. Sizes are in
        // bytes, so an accented UTF-8 letter counts more than once and the line breaks a little
        // early.
        if (line.size() > indent.size() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line = indent;
        }
        if (line.size() > indent.size())
            line += ' ';
        line += word;
        // Steps over the space. After the last word this is one past text.size(), which also ends
        // the loop.
        at = end + 1;
    }
    // The last line is still pending when the loop ends. Empty text therefore gives one line
    // holding just the indent.
    return out + line + "\n";
}

// Null keeps "no cases" apart from a true 0, and the key stays in the object. The ratio is written
// as it is, not multiplied by 100 as in percent().
QJsonValue share(const std::optional<double>& s)
{
    return s ? QJsonValue(*s) : QJsonValue(QJsonValue::Null);
}

// QJsonValue has no unsigned 64-bit constructor, so the cast settles which overload is taken.
// Counts must stay within the range of qint64.
QJsonValue count(std::uint64_t n)
{
    return QJsonValue(static_cast<qint64>(n));
}

} // namespace

std::string discriminantNote(char mark, std::string_view minus)
{
    // Fem - Masc, term by term, from the constants the estimate uses.
    std::string difference = "Fem ";
    difference.append(minus).append(" Masc = ");
    // Term 0 is the constant and gets no "m" suffix; term k multiplies measurement k. The sign is
    // written apart from the magnitude, so differences of -2.5, 0.3 and -0.1 read "-2.5 + 0.3 m1 -
    // 0.1 m2" when minus is "-".
    for (std::size_t k = 0; k < kReference.female.size(); ++k) {
        const double d = kReference.female[k].value - kReference.male[k].value;
        if (k > 0)
            difference += ' ';
        if (d < 0)
            difference.append(minus);
        else if (k > 0)
            difference += '+';
        if (k > 0)
            difference += ' ';
        // The constants have five decimals at most, and so has their difference.
        difference.append(formatGeneral(std::round(std::fabs(d) * 1e5) / 1e5, mark).view());
        if (k > 0)
            difference.append(" m").append(std::to_string(k));
    }
    // The formula follows kReference, but the range "+11 a +13" and the claims around it are fixed
    // text. They have to be checked by hand if the constants change.
    return "O par de funções discriminantes diz FEMININO para praticamente todo crânio nas "
           "faixas usuais: " +
           difference +
           " fica perto de +11 a +13. Por isso o acerto desse método nos crânios masculinos "
           "fica perto de zero; o resultado é mostrado tal como o método o dá.";
}

std::string validationText(const ValidationTally& tally, char mark)
{
    // The female and male totals in the heading come from the logistic figures alone, so they
    // speak for the whole report only while every method counts the same cases.
    const MethodFigures all = figures(tally, kLogistic);
    std::string out = "Validação com " + std::to_string(tally.knownSex) +
                      " crânio(s) de sexo conhecido (" + std::to_string(all.females) +
                      " feminino(s), " + std::to_string(all.males) + " masculino(s)).\n";
    // One nonzero count is enough to print the sentence, and then both counts appear, even if the
    // other is 0.
    if (tally.unknownSex || tally.rowsWithErrors) {
        out += "Ficaram de fora: " + std::to_string(tally.unknownSex) +
               " linha(s) sem sexo reconhecido e " + std::to_string(tally.rowsWithErrors) +
               " linha(s) com erro.\n";
    }
    out += kUndeterminedNote;
    out += "\n";
    // A label and its colon, then the figure in a column of its own.
    const auto label = [](std::string_view text, std::size_t width, std::string_view colon) {
        // resize() could also shorten, hence the max: a long label is kept whole and pushes its
        // figure to the right. "acerto nos femininos" takes 23 bytes with indent and colon, so 9
        // spaces follow to reach 32.
        std::string s = "  " + std::string(text) + std::string(colon);
        s.resize(std::max(s.size(), width), ' ');
        return s;
    };

    for (int method = 0; method < kMethodCount; ++method) {
        const MethodFigures f = figures(tally, method);
        const auto& c = tally.counts[static_cast<std::size_t>(method)];
        out += "\n";
        out += methodTitle(method);
        out += "\n";
        out += label("acerto nos femininos", 32, ":") +
               fraction(f.femalesRight, f.females, f.femaleAccuracy, mark) + "\n";
        out += label("acerto nos masculinos", 32, ":") +
               fraction(f.malesRight, f.males, f.maleAccuracy, mark) + "\n";
        out +=
            label(kOverallAccuracyLabel, 32, ":") +
            fraction(f.femalesRight + f.malesRight, f.females + f.males, f.overallAccuracy, mark) +
            "\n";
        out += label(kUndeterminedLabel, 32, ":") +
               fraction(f.undetermined, f.females + f.males, f.undeterminedShare, mark) + "\n";
        out += label(kAccuracyWhenDeterminedLabel, 32, ":") +
               percent(f.accuracyWhenDetermined, mark) + "\n";

        // One width serves the header and both rows, so the columns line up. It starts at 3 and
        // grows to the longest count of this method: 12045 makes it 5.
        std::size_t width = 3;
        for (const auto& row : c) {
            for (const std::uint64_t n : row)
                width = std::max(width, std::to_string(n).size());
        }
        out += label(kSexByVerdictLabel, 24, "") + padLeft("F", width) + "  " +
               padLeft("M", width) + "  " + padLeft("I", width) + "\n";
        for (std::size_t s = 0; s < 2; ++s) {
            out += label(kKnownSexLabels[s], 24, "");
            for (std::size_t v = 0; v < 3; ++v)
                out += (v ? "  " : "") + padLeft(std::to_string(c[s][v]), width);
            out += "\n";
        }
        if (method == kDiscriminant)
            out += wrapped("Observação: " + discriminantNote(mark), "  ", 96);
    }
    return out;
}

// Here mark affects just the discriminant note; the figures are JSON numbers, whose decimal point
// does not depend on it.
QByteArray validationJson(const ValidationTally& tally, char mark)
{
    QJsonArray methods;
    for (int method = 0; method < kMethodCount; ++method) {
        const MethodFigures f = figures(tally, method);
        const auto& c = tally.counts[static_cast<std::size_t>(method)];
        const auto row = [&](std::size_t s) {
            QJsonObject o;
            o.insert(QStringLiteral("F"), count(c[s][0]));
            o.insert(QStringLiteral("M"), count(c[s][1]));
            o.insert(QStringLiteral("I"), count(c[s][2]));
            return o;
        };
        // The outer key is the known sex and the inner one the verdict, so confusao.F.M counts
        // females judged male.
        QJsonObject confusion;
        confusion.insert(QStringLiteral("F"), row(0));
        confusion.insert(QStringLiteral("M"), row(1));

        // QJsonObject keeps its keys sorted, so the order of these inserts does not show in the
        // output. The methods array does keep the loop's order.
        QJsonObject m;
        m.insert(QStringLiteral("metodo"), QString::fromUtf8(methodKey(method)));
        m.insert(QStringLiteral("titulo"), QString::fromUtf8(methodTitle(method)));
        m.insert(QStringLiteral("femininos"), count(f.females));
        m.insert(QStringLiteral("masculinos"), count(f.males));
        m.insert(QStringLiteral("acertos_femininos"), count(f.femalesRight));
        m.insert(QStringLiteral("acertos_masculinos"), count(f.malesRight));
        m.insert(QStringLiteral("indeterminados"), count(f.undetermined));
        m.insert(QStringLiteral("acuracia_femininos"), share(f.femaleAccuracy));
        m.insert(QStringLiteral("acuracia_masculinos"), share(f.maleAccuracy));
        m.insert(QStringLiteral("acuracia_geral"), share(f.overallAccuracy));
        m.insert(QStringLiteral("proporcao_indeterminados"), share(f.undeterminedShare));
        m.insert(QStringLiteral("acuracia_entre_determinados"), share(f.accuracyWhenDetermined));
        m.insert(QStringLiteral("confusao"), confusion);
        // The other methods have no "observacao" key at all, not an empty one.
        if (method == kDiscriminant)
            m.insert(QStringLiteral("observacao"), QString::fromStdString(discriminantNote(mark)));
        methods.append(m);
    }
    QJsonObject o;
    o.insert(QStringLiteral("casos_com_sexo_conhecido"), count(tally.knownSex));
    o.insert(QStringLiteral("linhas_sem_sexo_reconhecido"), count(tally.unknownSex));
    o.insert(QStringLiteral("linhas_com_erro"), count(tally.rowsWithErrors));
    o.insert(QStringLiteral("metodos"), methods);
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

} // namespace talumo::batch
