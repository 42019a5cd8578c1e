// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/report.h"

#include "cli/collection/validation.h"
#include "cli/reference_digest.h"
#include "cli/validation_report.h"
#include "estimation/constants.h"
#include "estimation/format.h"
#include "faces/carried_faces.h"
#include "talumo/version.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QThread>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace talumo::batch {

namespace {

const QString kProgram = QStringLiteral("talumo-cli ") + QString::fromUtf8(kVersion);

// The report's one minus sign, in numbers, formulas and time zones alike.
const QChar kMinus(0x2212);

// A line to fill in by hand, where the command line gave nothing.
const QString kBlank(40, QLatin1Char('_'));

// Hyphen-minus signs of numbers made the minus sign, outside double quotes (a quoted text is as
// the user typed it). A hyphen between letters, as in "PalMD-PalME", stays.
QString withMinusSign(QString text)
{
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('-') && i + 1 < text.size() &&
                 text.at(i + 1).isDigit() && (i == 0 || !text.at(i - 1).isLetterOrNumber()))
            text[i] = kMinus;
    }
    return text;
}

// Text from the program itself (names, sentences, numbers, warnings), made safe for HTML.
QString html(std::string_view text)
{
    return withMinusSign(QString::fromUtf8(text)).toHtmlEscaped();
}

// Text the user typed: escaped, line breaks and every space kept, so that the page shows the
// text the metadata hold.
QString userHtml(const QString& text)
{
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<span style=\"white-space: pre-wrap\">%1</span>").arg(escaped);
}

// What the user gave, or a line to fill in by hand.
QString givenOrBlank(const QString& text)
{
    return text.trimmed().isEmpty() ? kBlank : userHtml(text);
}

QString label(int k)
{
    return html(kMeasurementNames[static_cast<std::size_t>(k)].label);
}

// "14 de março de 2026": words, so that the date reads the same whatever the locale.
QString dayInWords(const QDate& day)
{
    static const char* const months[] = {"janeiro",  "fevereiro", "março",    "abril",
                                         "maio",     "junho",     "julho",    "agosto",
                                         "setembro", "outubro",   "novembro", "dezembro"};
    return QStringLiteral("%1 de %2 de %3")
        .arg(day.day())
        .arg(QString::fromUtf8(months[day.month() - 1]))
        .arg(day.year());
}

QString momentInWords(const QDateTime& when)
{
    const int offset = when.offsetFromUtc();
    return QStringLiteral("%1, %2 (UTC%3%4:%5)")
        .arg(dayInWords(when.date()), when.time().toString(QStringLiteral("HH:mm:ss")))
        .arg(offset < 0 ? kMinus : QLatin1Char('+'))
        .arg(std::abs(offset) / 3600, 2, 10, QLatin1Char('0'))
        .arg(std::abs(offset) % 3600 / 60, 2, 10, QLatin1Char('0'));
}

QString verdictName(Verdict v)
{
    switch (v) {
    case Verdict::Female:
        return QStringLiteral("F (feminino)");
    case Verdict::Male:
        return QStringLiteral("M (masculino)");
    case Verdict::Undetermined:
        break;
    }
    return QStringLiteral("I (indeterminado)");
}

// Whether the text shown for a constant stands for another magnitude than the one computed with.
bool shownDiffers(const Constant& c)
{
    std::string shown(c.shown);
    for (char& ch : shown) {
        if (ch == ',')
            ch = '.';
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(shown.data(), shown.data() + shown.size(), value);
    if (ec != std::errc{} || end != shown.data() + shown.size())
        return true;
    return value != std::fabs(c.value);
}

// "1,5 × 10<sup>−7</sup>": a number's exponent as it is written by hand.
QString powerOfTen(const QString& mantissa, long long exponent)
{
    return QStringLiteral("%1 &times; 10<sup>%2%3</sup>")
        .arg(mantissa, exponent < 0 ? QString(kMinus) : QString())
        .arg(std::abs(exponent));
}

class Html {
public:
    explicit Html(char mark) : mark_(mark) {}

    // A measurement or a constant as the windows show it (up to 15 significant digits), with
    // an exponent written as a power of ten.
    QString number(double v) const
    {
        const QString text = QString::fromUtf8(formatGeneral(v, mark_).view());
        const qsizetype e = text.indexOf(QLatin1Char('e'));
        if (e < 0)
            return html(text.toStdString());
        return powerOfTen(html(text.left(e).toStdString()), text.mid(e + 1).toLongLong());
    }
    // A computed value with `decimals` decimals, so that no rounding noise of the arithmetic
    // shows (2.19388 × 34 + ... is 7.02516, not 7.02516000000003).
    QString fixed(double v, int decimals) const
    {
        if (!std::isfinite(v) || std::fabs(v) >= 1e15)
            return number(v);
        const double scale = std::pow(10.0, decimals);
        if (std::round(v * scale) == 0.0)
            v = 0.0; // no "−0,00000" for a tiny negative value
        const std::string pattern = "0." + std::string(static_cast<std::size_t>(decimals), '0');
        return html(formatPattern(v, pattern, mark_).view());
    }
    QString pattern(double v, std::string_view p) const
    {
        return html(formatPattern(v, p, mark_).view());
    }
    // 10 to the power `log10`, with four significant digits.
    QString power(double log10) const
    {
        long long exponent = static_cast<long long>(std::floor(log10));
        double mantissa = std::pow(10.0, log10 - static_cast<double>(exponent));
        if (std::round(mantissa * 1000.0) >= 10000.0) {
            mantissa /= 10.0;
            ++exponent;
        }
        return powerOfTen(pattern(mantissa, "0.000"), exponent);
    }
    // P from the logit: six decimals, and a power of ten where six decimals would show 0 or 1
    // (the distance from 1 is taken from the logit itself, as P is 1 in double arithmetic
    // long before that distance underflows).
    QString probability(double logit, double p) const
    {
        if (!std::isfinite(logit) || (p >= kShownFloor && p <= 1.0 - kShownFloor))
            return fixed(p, 6);
        const double ln10 = std::log(10.0);
        if (logit < 0)
            return power((logit - std::log1p(std::exp(logit))) / ln10);
        return QStringLiteral("1 %1 ").arg(kMinus) +
               power((-logit - std::log1p(std::exp(-logit))) / ln10);
    }

    // "c0 + c1 × name1 − c2 × name2 ...", the terms with a zero coefficient left out.
    QString formula(const std::array<Constant, kMeasurementCount + 1>& c) const
    {
        QString out = number(c[0].value);
        for (int k = 1; k <= kMeasurementCount; ++k) {
            const double v = c[static_cast<std::size_t>(k)].value;
            if (v == 0.0)
                continue;
            out += v < 0 ? QStringLiteral(" %1 ").arg(kMinus) : QStringLiteral(" + ");
            out += number(std::fabs(v)) + QStringLiteral(" &times; ") + label(k);
        }
        return out;
    }

    // Below this, and above one minus it, P is written as a power of ten; Prob never goes
    // below it.
    static constexpr double kShownFloor = 0.0001;

private:
    char mark_;
};

QString row(std::initializer_list<QString> cells)
{
    QString out = QStringLiteral("<tr>");
    for (const QString& cell : cells)
        out += QStringLiteral("<td>%1</td>").arg(cell);
    return out + QStringLiteral("</tr>");
}

// A table's head, which the layout keeps with the table's first row and repeats on every page the
// table reaches; with a caption above the column names, so that no title is left alone at the
// foot of a page.
QString head(std::initializer_list<QString> names, const QString& caption = {})
{
    QString out = QStringLiteral("<thead>");
    if (!caption.isEmpty()) {
        out += QStringLiteral("<tr><td colspan=\"%1\" class=\"caption\"><b>%2</b></td></tr>")
                   .arg(static_cast<int>(names.size()))
                   .arg(caption);
    }
    out += QStringLiteral("<tr>");
    for (const QString& name : names)
        out += QStringLiteral("<th>%1</th>").arg(name);
    return out + QStringLiteral("</tr></thead>");
}

QString sentence(const ResultLines& lines, int line)
{
    return html(lines[line].view());
}

const std::vector<std::string>& warningsOf(const SkullReading& reading, int k)
{
    return reading.warnings[static_cast<std::size_t>(k)];
}

QString tableStart()
{
    return QStringLiteral(
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">");
}

QString questionsAsked(const ReportInfo& info);
QString endMark(const ReportInfo& info);

// The heading, the statement about warned values and who examined, where and with what.
QString identification(const ReportInfo& info, const SkullReading& reading)
{
    QString out;
    if (info.institution.trimmed().isEmpty())
        out += QStringLiteral("<p>Instituição ou laboratório: %1</p>").arg(kBlank);
    else
        out += QStringLiteral("<p class=\"institution\">%1</p>").arg(userHtml(info.institution));
    out += QStringLiteral("<h2>Relatório de estimativa do sexo pelo crânio (TALUMO)</h2>");
    out += QStringLiteral("<p><b>Relatório nº %1</b></p>").arg(userHtml(reportNumberOf(info)));

    int warned = 0;
    for (int k = 1; k <= kMeasurementCount; ++k)
        warned += warningsOf(reading, k).empty() ? 0 : 1;
    if (warned > 0) {
        out +=
            QStringLiteral(
                "<table border=\"2\" cellspacing=\"0\" cellpadding=\"5\" width=\"100%\"><tr><td "
                "class=\"warning\"><b>ATENÇÃO: %1 aviso</b> (valor fora da "
                "faixa plausível ou texto lido só em parte; veja os avisos junto de cada valor). "
                "Os resultados foram calculados com os valores tal como lidos: confira as medidas "
                "antes de assinar.</td></tr></table>")
                .arg(warned == kMeasurementCount ? QStringLiteral("as quatro medidas têm")
                     : warned == 1               ? QStringLiteral("uma das quatro medidas tem")
                     : warned == 2               ? QStringLiteral("duas das quatro medidas têm")
                                                 : QStringLiteral("três das quatro medidas têm"));
    }

    out += QStringLiteral("<h3>Requisição</h3>") + tableStart();
    out += row({QStringLiteral("<b>Endereço do laboratório</b>"), givenOrBlank(info.address)});
    out += row({QStringLiteral("<b>Autoridade requisitante</b>"), givenOrBlank(info.requester)});
    out += row(
        {QStringLiteral("<b>Requisição ou documento nº</b>"), givenOrBlank(info.requestNumber)});
    out += row({QStringLiteral("<b>Vestígio (identificação do crânio)</b>"),
                givenOrBlank(info.evidenceId)});
    out += row({QStringLiteral("<b>Recebido em</b>"),
                info.received.isValid() ? dayInWords(info.received) : kBlank});
    out += QStringLiteral("</table>") + questionsAsked(info);

    out += QStringLiteral("<h3>Exame</h3>");

    out += tableStart();
    out += row({QStringLiteral("<b>Relatório nº</b>"), userHtml(reportNumberOf(info))});
    out += row({QStringLiteral("<b>Caso</b>"), userHtml(info.caseId)});
    out += row({QStringLiteral("<b>Examinador(a)</b>"), givenOrBlank(info.examiner)});
    out += row({QStringLiteral("<b>Medido por</b>"), givenOrBlank(info.measuredBy)});
    out += row({QStringLiteral("<b>Instrumento de medida</b>"), givenOrBlank(info.instrument)});
    out += row({QStringLiteral("<b>Local do exame</b>"), givenOrBlank(info.place)});
    out += row({QStringLiteral("<b>Data do exame</b>"),
                info.examined.isValid() ? dayInWords(info.examined) : kBlank});
    out += row({QStringLiteral("<b>Revisor(a) técnico(a)</b>"), givenOrBlank(info.reviewer)});
    out += row({QStringLiteral("<b>Relatório gerado em</b>"), momentInWords(info.when)});
    out += row({QStringLiteral("<b>Programa</b>"), kProgram});
    out += row({QStringLiteral("<b>Constantes (SHA-256)</b>"),
                QStringLiteral("<span style=\"font-size: 7.5pt\">") +
                    QString::fromUtf8(referenceDigest()) + QStringLiteral("</span>")});
    out += QStringLiteral("</table>");

    out += QStringLiteral("<h3>Descrição do crânio e observações</h3>");
    if (info.observations.trimmed().isEmpty()) {
        const QString line =
            QStringLiteral("<p>%1</p>").arg(QString(2 * kBlank.size() + 5, QLatin1Char('_')));
        out += line + line + line;
    } else {
        // As typed: runs of spaces kept too.
        out += QStringLiteral("<p style=\"white-space: pre-wrap\">%1</p>")
                   .arg(userHtml(info.observations));
    }
    return out;
}

QString measurements(const Html& h, const SkullReading& reading, const EstimationResult& r)
{
    QString out = QStringLiteral("<h3>Medidas</h3>") + tableStart();
    out += head(
        {QStringLiteral("Medida"), QStringLiteral("O que é medido"), QStringLiteral("Valor (mm)")});
    for (int k = 1; k <= kMeasurementCount; ++k) {
        out += row({label(k), html(kMeasurementNames[static_cast<std::size_t>(k)].meaning),
                    h.number(r.measurements[k])});
        for (const std::string& warning : warningsOf(reading, k)) {
            out +=
                QStringLiteral(
                    "<tr><td colspan=\"3\" class=\"warning\"><b>Aviso sobre %1:</b> %2</td></tr>")
                    .arg(label(k), html(warning));
        }
    }
    return out + QStringLiteral("</table>");
}

QString results(const Html& h, const ReportInfo& info, const SkullReading& reading,
                const EstimationResult& r)
{
    const ResultLines lines = resultLines(r, info.decimalMark);
    QString out = QStringLiteral("<h3>Resultados</h3>");
    // Prob is P cut to four decimals and never below 0.0001: said where it is not plain.
    QString floor;
    if (r.probability < Html::kShownFloor)
        floor = QStringLiteral(" (P fica abaixo de %1: Prob, P truncado a quatro decimais, não "
                               "desce de %1)")
                    .arg(h.pattern(Html::kShownFloor, "0.0000"));
    else if (r.probability > 1.0 - Html::kShownFloor)
        floor = QStringLiteral(" (P truncado a quatro decimais)");
    out +=
        QStringLiteral("<p><b>Regressão logística.</b> Logito = %1; P = %2; Prob = %3%4.<br>%5")
            .arg(h.fixed(r.logit, 4), h.probability(r.logit, r.probability),
                 h.pattern(r.probability4, "0.0000"), floor, sentence(lines, kLineFemalePercent));
    if (r.hasMalePercentLine())
        out += QStringLiteral("<br>") + sentence(lines, kLineMalePercent);
    out += QStringLiteral("</p>");
    out += QStringLiteral(
               "<p><b>Funções discriminantes.</b> Fem = %1; Masc = %2; Fem %3 Masc = %4.<br>%5</p>")
               .arg(h.fixed(r.femaleScore, 5), h.fixed(r.maleScore, 5), kMinus,
                    h.fixed(r.femaleScore - r.maleScore, 5), sentence(lines, kLineDiscriminant));
    out += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"5\" width=\"100%\" "
                          "style=\"margin-bottom: 8px\"><tr><td class=\"caveat\"><b>Cuidado com "
                          "este resultado:</b> %1</td></tr></table>")
               .arg(html(discriminantNote(info.decimalMark, "\u2212")));

    out += tableStart();
    out += head({QStringLiteral("Medida"), QStringLiteral("Valor (mm)"),
                 QStringLiteral("Feminino (mm)"), QStringLiteral("Masculino (mm)"),
                 QStringLiteral("Veredito")},
                QStringLiteral("Limites de confiança"));
    for (int k = 1; k <= kMeasurementCount; ++k) {
        const ConfidenceLimits& l = kReference.limits[static_cast<std::size_t>(k)];
        const QString flag =
            warningsOf(reading, k).empty() ? QString() : QStringLiteral(" <b>(com aviso)</b>");
        out += row({label(k), h.number(r.measurements[k]) + flag,
                    h.pattern(l.femaleLower.value, "0.00") + QStringLiteral(" a ") +
                        h.pattern(l.femaleUpper.value, "0.00"),
                    h.pattern(l.maleLower.value, "0.00") + QStringLiteral(" a ") +
                        h.pattern(l.maleUpper.value, "0.00"),
                    verdictName(r.limits[static_cast<std::size_t>(k)])});
    }
    out += QStringLiteral("</table><p>");
    for (int k = 1; k <= kMeasurementCount; ++k) {
        // "Sexo indefinido" does not name its measurement; the report does.
        const std::string_view line = lines[kLineFirstLimit + k - 1].view();
        const bool named = line.starts_with(kMeasurementNames[static_cast<std::size_t>(k)].label);
        out += (k > 1 ? QStringLiteral("<br>") : QString()) +
               (named ? QString() : label(k) + QStringLiteral(": ")) + html(line);
    }
    out += QStringLiteral("</p>");
    std::array<int, 3> n{}; // F, M, I among the logistic verdict and the four limits
    const auto count = [&](Verdict v) {
        ++n[v == Verdict::Female ? 0 : v == Verdict::Male ? 1 : 2];
    };
    count(r.logistic);
    for (int k = 1; k <= kMeasurementCount; ++k)
        count(r.limits[static_cast<std::size_t>(k)]);
    out += QStringLiteral(
               "<p><b>Concordância dos cinco métodos que podem discordar</b> (logística e os "
               "quatro limites): F%1 M%2 I%3. O par discriminante fica de fora dessa conta, "
               "porque diz FEMININO para praticamente todo crânio: deu %4. Com ele, os seis "
               "vereditos dão %5.</p>")
               .arg(n[0])
               .arg(n[1])
               .arg(n[2])
               .arg(verdictName(r.discriminant), html(concordance(r)));
    return out;
}

QString constantsUsed(const Html& h)
{
    QString out = QStringLiteral("<h3>Coeficientes e limites usados</h3>");
    out +=
        QStringLiteral("<p>Logito = %1<br>Fem = %2<br>Masc = %3<br>P = e<sup>Logito</sup> / (1 + "
                       "e<sup>Logito</sup>); Prob = P truncado a quatro decimais, no mínimo %4. "
                       "Logito com quatro decimais, Fem e Masc com cinco, como os "
                       "coeficientes.</p>")
            .arg(h.formula(kReference.logit), h.formula(kReference.female),
                 h.formula(kReference.male), h.pattern(Html::kShownFloor, "0.0000"));
    out += tableStart();
    out += head({QStringLiteral("Constante"), QStringLiteral("Valor no cálculo"),
                 QStringLiteral("Texto nas janelas")});
    bool anyDiffers = false;
    const auto constants = [&](const QString& name,
                               const std::array<Constant, kMeasurementCount + 1>& c) {
        for (int i = 0; i <= kMeasurementCount; ++i) {
            const Constant& k = c[static_cast<std::size_t>(i)];
            if (k.shown.empty())
                continue; // not a term of this formula
            const bool differs = shownDiffers(k);
            anyDiffers = anyDiffers || differs;
            const QString term = i == 0 ? QStringLiteral("constante") : label(i);
            // The windows' text is quoted as they show it, decimal mark included.
            out += row({name + QStringLiteral(": ") + term, h.number(k.value),
                        QStringLiteral("“%1”").arg(html(k.shown)) +
                            (differs ? QStringLiteral(" (difere)") : QString())});
        }
    };
    constants(QStringLiteral("Logito"), kReference.logit);
    constants(QStringLiteral("Fem"), kReference.female);
    constants(QStringLiteral("Masc"), kReference.male);
    out += QStringLiteral("</table>");
    if (anyDiffers) {
        out += QStringLiteral(
            "<p>Onde o texto mostrado nas janelas difere do valor, o cálculo usa o valor "
            "(coluna do meio).</p>");
    }
    out += QStringLiteral("<h3>Alcance do método</h3>");
    out += QStringLiteral(
        "<p>Os coeficientes e limites vêm de uma amostra de referência; a estimativa só "
        "vale para crânios de uma população semelhante a ela, e não substitui o exame "
        "do perito.</p>");
    out +=
        QStringLiteral("<p>Para conferir as constantes: <b>talumo-cli --constantes</b> mostra o "
                       "texto canônico e a sua soma SHA-256, que deve ser a deste relatório.</p>");
    return out;
}

// How each method decides, as the program computes it, what the reference study says of its
// accuracy, and the laboratory's band of indecision.
QString method(const Html& h, const ReportInfo& info, const EstimationResult& r)
{
    QString out = QStringLiteral("<h3>Método e regras de decisão</h3><p>");
    out += QStringLiteral(
               "<b>Regressão logística:</b> FEMININO quando P &gt; %1, MASCULINO quando P &lt; "
               "%1, indeterminado quando P = %1 exatamente.<br>"
               "<b>Funções discriminantes:</b> FEMININO quando Fem &gt; Masc, senão MASCULINO.<br>"
               "<b>Limites de confiança</b> (cada medida): FEMININO quando o valor não passa do "
               "limite superior feminino, MASCULINO quando chega ao limite inferior masculino, "
               "indeterminado entre os dois.</p>")
               .arg(h.number(0.5));
    out += QStringLiteral(
               "<p><b>Acurácia declarada.</b> O texto de ajuda do programa diz que a regressão "
               "logística tem em média %1% de acerto. Esse número é do estudo de referência, na "
               "amostra dele; não é uma medida deste laboratório nem deste crânio. A estimativa só "
               "vale para crânios de uma população semelhante à da amostra de referência, e o "
               "programa não corrige para outras populações, idades ou estados de conservação.</p>")
               .arg(h.number(82.7));
    if (!info.undecided) {
        out += QStringLiteral(
            "<p><b>Faixa de indecisão:</b> o laboratório não fixou nenhuma; vale a regra "
            "acima.</p>");
    } else {
        const auto [low, high] = *info.undecided;
        const bool inside = r.probability >= low && r.probability <= high;
        out += QStringLiteral("<p><b>Faixa de indecisão fixada pelo laboratório:</b> P de %1 a "
                              "%2. P = %3 está %4. O veredito calculado, %5, não muda.</p>")
                   .arg(h.number(low), h.number(high), h.probability(r.logit, r.probability),
                        inside ? QStringLiteral("dentro dela: <b>o resultado da regressão "
                                                "logística não decide o sexo deste crânio</b>")
                               : QStringLiteral("fora dela"),
                        verdictName(r.logistic));
    }
    return out;
}

// 95 % Wilson score interval of `right` out of `n`.
std::pair<double, double> wilson(qint64 right, qint64 n)
{
    constexpr double z = 1.959963984540054;
    const double p = static_cast<double>(right) / static_cast<double>(n);
    const double nn = static_cast<double>(n);
    const double centre = (p + z * z / (2 * nn)) / (1 + z * z / nn);
    const double half = z / (1 + z * z / nn) * std::sqrt(p * (1 - p) / nn + z * z / (4 * nn * nn));
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

QString labValidation(const Html& h, const ReportInfo& info)
{
    QString out = QStringLiteral("<h3>Validação do laboratório</h3>");
    if (!info.validation) {
        return out + QStringLiteral("<p>Nenhuma validação do laboratório foi anexada a este "
                                    "relatório (talumo-cli --validar --json). %1</p>")
                         .arg(kBlank);
    }
    const LabValidation& v = *info.validation;
    const auto percent = [&](double share) {
        return h.pattern(100.0 * share, "0.0") + QStringLiteral("%");
    };
    const auto withInterval = [&](qint64 right, qint64 n) {
        if (n == 0)
            return QStringLiteral("sem casos");
        const auto [low, high] = wilson(right, n);
        return QStringLiteral("%1 (%2 de %3; IC 95%: %4 a %5)")
            .arg(percent(static_cast<double>(right) / static_cast<double>(n)))
            .arg(right)
            .arg(n)
            .arg(percent(low), percent(high));
    };
    out += QStringLiteral("<p>Coleção de sexo conhecido: %1 crânios. Validação feita em: %2. "
                          "Arquivo da validação (SHA-256): <span style=\"font-size: "
                          "7.5pt\">%3</span>.</p>")
               .arg(v.cases)
               .arg(v.run.isValid() ? dayInWords(v.run) : kBlank, v.digest);
    out += tableStart();
    out += head({QStringLiteral("Método"), QStringLiteral("Acerto geral"),
                 QStringLiteral("Concordância entre os determinados")},
                QStringLiteral("Acerto de cada método nessa coleção (intervalos de Wilson)"));
    for (const MethodTally& m : v.methods) {
        out += row({html(m.title.toStdString()), withInterval(m.right, m.cases),
                    withInterval(m.right, m.cases - m.undetermined)});
    }
    out += QStringLiteral("</table>");
    out += QStringLiteral("<p>Um veredito indeterminado conta como não acerto no acerto geral e "
                          "fica fora da concordância entre os determinados.</p>");
    return out;
}

// The questions the request asks (quesitos), as the request words them.
QString questionsAsked(const ReportInfo& info)
{
    QString out = QStringLiteral("<h3>Quesitos</h3>");
    if (info.questions.isEmpty())
        return out + QStringLiteral("<p>1º quesito: %1<br>2º quesito: %1</p>").arg(kBlank);
    out += QStringLiteral("<p>");
    for (qsizetype i = 0; i < info.questions.size(); ++i) {
        out += QStringLiteral("%1<b>%2º quesito:</b> %3")
                   .arg(i > 0 ? QStringLiteral("<br>") : QString())
                   .arg(i + 1)
                   .arg(userHtml(info.questions.at(i).question));
    }
    return out + QStringLiteral("</p>");
}

// The examiner's answers to the questions and the conclusion, in the examiner's words.
QString conclusion(const ReportInfo& info)
{
    const QString longBlank(2 * kBlank.size() + 5, QLatin1Char('_'));
    QString out = QStringLiteral("<h3>Respostas aos quesitos</h3>");
    if (info.questions.isEmpty())
        out += QStringLiteral("<p>Ao 1º: %1<br>Ao 2º: %1</p>").arg(kBlank);
    for (qsizetype i = 0; i < info.questions.size(); ++i) {
        out += QStringLiteral("<p><b>Ao %1º quesito:</b> %2</p>")
                   .arg(i + 1)
                   .arg(givenOrBlank(info.questions.at(i).answer));
    }
    out += QStringLiteral("<h3>Conclusão</h3>");
    if (info.conclusion.trimmed().isEmpty())
        return out + QStringLiteral("<p>%1<br>%1</p>").arg(longBlank);
    return out + QStringLiteral("<p>%1</p>").arg(userHtml(info.conclusion));
}

// The two statements a report of results carries.
QString statements()
{
    return QStringLiteral(
        "<h3>Declarações</h3><p>Os resultados referem-se somente ao item examinado (o crânio "
        "identificado acima).<br>Este relatório só pode ser reproduzido por inteiro.</p>");
}

QString endMark(const ReportInfo& info)
{
    return QStringLiteral("<p align=\"center\"><b>Fim do relatório nº %1</b></p>")
        .arg(userHtml(reportNumberOf(info)));
}

// One table cell, which the layout keeps on one page, with the report's end mark.
QString signature(const ReportInfo& info)
{
    return QStringLiteral(
               "<h3>Assinatura</h3>"
               "<table border=\"0\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\"><tr><td>"
               "<p>Local: %1<br>Data: ____ de ____________________ de ________</p>"
               "<p><br><br>______________________________________________________________<br>"
               "Assinatura<br>Nome: %2<br>Registro profissional: %3</p>"
               "<p><br><br>______________________________________________________________<br>"
               "Assinatura do(a) revisor(a) técnico(a)<br>Nome do(a) revisor(a): %4</p>%5"
               "</td></tr></table>")
        .arg(givenOrBlank(info.place), givenOrBlank(info.examiner), givenOrBlank(info.registration),
             givenOrBlank(info.reviewer), endMark(info));
}

// A text on one line, without control characters (which XML metadata cannot hold).
QString oneLine(QString text)
{
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return text;
}

QString xmlText(const QString& text)
{
    return text.toHtmlEscaped();
}

// The document's XMP metadata for PDF/A-1b. Title, creator tool, producer and date repeat the
// entries the writer puts in the document information (PDF/A requires the two to agree); the
// examiner and the case are the author and the subject.
QByteArray xmpMetadata(const QString& title, const QString& author, const QString& subject,
                       const QString& identifier, const QDateTime& created)
{
    const QString date = created.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
    const QString creator =
        author.isEmpty()
            ? QString()
            : QStringLiteral("   <dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>\n")
                  .arg(xmlText(author));
    const QString xmp =
        QStringLiteral(
            "<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
            " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
            "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
            "   <dc:format>application/pdf</dc:format>\n"
            "   <dc:title><rdf:Alt>\n"
            "    <rdf:li xml:lang=\"x-default\">%1</rdf:li>\n"
            "   </rdf:Alt></dc:title>\n"
            "%2"
            "   <dc:description><rdf:Alt>\n"
            "    <rdf:li xml:lang=\"x-default\">%3</rdf:li>\n"
            "   </rdf:Alt></dc:description>\n"
            "   <dc:identifier>%7</dc:identifier>\n"
            "  </rdf:Description>\n"
            "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
            "   <xmp:CreatorTool>%4</xmp:CreatorTool>\n"
            "   <xmp:CreateDate>%5</xmp:CreateDate>\n"
            "   <xmp:ModifyDate>%5</xmp:ModifyDate>\n"
            "  </rdf:Description>\n"
            "  <rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
            "   <pdf:Producer>%6</pdf:Producer>\n"
            "  </rdf:Description>\n"
            "  <rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
            "   <pdfaid:part>1</pdfaid:part>\n"
            "   <pdfaid:conformance>B</pdfaid:conformance>\n"
            "  </rdf:Description>\n"
            " </rdf:RDF>\n"
            "</x:xmpmeta>\n"
            "<?xpacket end=\"w\"?>")
            .arg(xmlText(title), creator, xmlText(subject), xmlText(kProgram), date,
                 xmlText(QStringLiteral("Qt ") + QString::fromLatin1(qVersion())),
                 xmlText(identifier));
    return xmp.toUtf8();
}

// The report's face at `points`, with unhinted advances: the same widths, and so the same lines
// and pages, whatever the font configuration asks of hinting.
QFont reportFont(double points)
{
    QFont font(faces::kSans);
    font.setPointSizeF(points);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The page of a document's y coordinate.
int pageOf(double y, double pageHeight)
{
    return static_cast<int>(std::floor(y / pageHeight));
}

// The first block, in document order, that must start a page: a heading whose text would
// start on the next page (with the whole of a one-cell table that follows it, the signature,
// when that fits on a page), or the paragraph before a box of one cell (a warning, a caveat)
// that would be split or parted from it. An invalid block when there is none.
QTextBlock firstToMove(QTextDocument& document, double pageHeight)
{
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    const auto forced = [](const QTextBlock& b) {
        return (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) != 0;
    };
    const auto oneCell = [](QTextTable* t) { return t && t->rows() == 1 && t->columns() == 1; };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (forced(block) || !block.next().isValid())
            continue;
        const QRectF here = layout->blockBoundingRect(block);
        const QTextBlock next = block.next();
        QTextTable* table = QTextCursor(next).currentTable();
        if (block.blockFormat().headingLevel() > 0) {
            double end = layout->blockBoundingRect(next).top();
            if (next.layout() && next.layout()->lineCount() > 0)
                end += next.layout()->lineAt(0).rect().bottom();
            if (oneCell(table)) {
                const QRectF whole = layout->frameBoundingRect(table);
                if (whole.bottom() - here.top() < pageHeight * 0.8)
                    end = whole.bottom();
            }
            if (pageOf(here.top(), pageHeight) != pageOf(end, pageHeight))
                return block;
        } else if (oneCell(table) && !QTextCursor(block).currentTable() &&
                   table->firstPosition() == next.position()) {
            const QRectF box = layout->frameBoundingRect(table);
            if (box.bottom() - here.top() < pageHeight * 0.8 &&
                pageOf(here.top(), pageHeight) != pageOf(box.bottom() - 1, pageHeight))
                return block;
        }
    }
    return {};
}

// Lays `document` out with no heading alone at the foot of a page and no box of one cell split
// or parted from the paragraph it qualifies: the first such place, in document order, gets a
// page break before it, and the layout is made again. A break moves only what comes after it,
// so the places fixed before stay fixed.
void keepHeadingsWithText(QTextDocument& document, double pageHeight)
{
    for (int pass = 0; pass < 100; ++pass) {
        document.pageCount(); // the layout, now
        const QTextBlock block = firstToMove(document, pageHeight);
        if (!block.isValid())
            return;
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).setBlockFormat(format);
    }
}

// Below the text of each page: the case on the left, "página x de y" on the right.
void drawFooter(QPainter& painter, const QRectF& page, double margin, const ReportInfo& info,
                int number, int count)
{
    painter.setFont(reportFont(8));
    painter.setPen(Qt::black);
    const double top = page.height() - margin * 0.8;
    painter.drawLine(QLineF(margin, top, page.width() - margin, top));
    const QRectF box(margin, top + painter.fontMetrics().descent(), page.width() - 2 * margin,
                     painter.fontMetrics().height());
    const QString pageText = QStringLiteral("página %1 de %2").arg(number).arg(count);
    const QString caseText = painter.fontMetrics().elidedText(
        QStringLiteral("TALUMO, relatório do caso %1, nº %2")
            .arg(oneLine(info.caseId), oneLine(reportNumberOf(info))),
        Qt::ElideMiddle, static_cast<int>(box.width() * 0.8));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignBottom, caseText);
    painter.drawText(box, Qt::AlignRight | Qt::AlignBottom, pageText);
}

QString normalized(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (QChar& c : text) {
        if (c != QLatin1Char('\n') && (c.category() == QChar::Other_Control ||
                                       c == QChar::LineSeparator || c == QChar::ParagraphSeparator))
            c = QLatin1Char(' ');
    }
    // Trailing blanks of each line off, and runs of blank lines cut short: a thousand line
    // breaks would otherwise be as many blank pages.
    QStringList lines = text.split(QLatin1Char('\n'));
    QStringList kept;
    int blanks = 0;
    for (const QString& line : lines) {
        const bool blank = line.trimmed().isEmpty();
        blanks = blank ? blanks + 1 : 0;
        if (blanks <= kBlankLinesKept)
            kept.append(blank ? QString() : line);
    }
    QString joined = kept.join(QLatin1Char('\n'));
    while (!joined.isEmpty() && joined.back().isSpace())
        joined.chop(1);
    return joined;
}

QString codePoint(char32_t c)
{
    return QStringLiteral("U+%1").arg(QString::number(c, 16).toUpper(), 4, QLatin1Char('0'));
}

} // namespace

QString unprintable(const QString& text, bool identity, bool lines)
{
    if (!lines && text.size() > kFieldLimit && QStringView(text).toUcs4().size() > kFieldLimit)
        return QStringLiteral("passa de %1 caracteres").arg(kFieldLimit);
    bool inked = false;
    for (const char32_t c : QStringView(text).toUcs4()) {
        if (lines && c == U'\n')
            continue;
        const QChar::Category category = QChar::category(c);
        QString what;
        if (QChar::isNonCharacter(c))
            what = QStringLiteral("um não caractere");
        else if (category == QChar::Other_Control || category == QChar::Separator_Line ||
                 category == QChar::Separator_Paragraph)
            what = QStringLiteral("um caractere de controle");
        else if (category == QChar::Other_Format)
            what = QStringLiteral("um caractere invisível de formatação ou de direção do texto");
        else if (const faces::Glyph glyph = faces::sansGlyph(c); glyph == faces::Glyph::Missing)
            what = QStringLiteral("um caractere que as fontes do relatório não têm");
        else
            inked = inked || glyph == faces::Glyph::Inked;
        if (!what.isEmpty())
            return QStringLiteral("o relatório não imprime %1, %2").arg(codePoint(c), what);
    }
    if (identity && !text.isEmpty() && !inked)
        return QStringLiteral("está em branco (só espaços ou caracteres invisíveis)");
    return {};
}

QString reportNumberOf(const ReportInfo& info)
{
    if (!info.reportNumber.trimmed().isEmpty())
        return info.reportNumber;
    return info.caseId + QStringLiteral("-") +
           info.when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

bool facesReady()
{
    return faces::sansGlyph(U'A') == faces::Glyph::Inked;
}

Observations linesFromText(const QString& text, qsizetype limit)
{
    const QString clean = normalized(text);
    const auto characters = clean.size() - std::count_if(clean.cbegin(), clean.cend(), [](QChar c) {
                                return c.isLowSurrogate();
                            });
    if (characters > limit)
        return {{}, QStringLiteral("passa de %1 caracteres").arg(limit)};
    return {clean, {}};
}

Observations observationsFromText(const QString& text)
{
    Observations o = linesFromText(text, kObservationsLimit);
    if (!o.problem.isEmpty())
        o.problem =
            QStringLiteral("as observações passam de %1 caracteres").arg(kObservationsLimit);
    return o;
}

Observations observationsFromUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {{}, QStringLiteral("o arquivo de observações não é texto UTF-8")};
    return observationsFromText(text.startsWith(QChar::ByteOrderMark) ? text.mid(1) : text);
}

QString reportHtml(const ReportInfo& info, const SkullReading& reading, const EstimationResult& r)
{
    const Html h(info.decimalMark);
    return identification(info, reading) + measurements(h, reading, r) +
           results(h, info, reading, r) + method(h, info, r) + labValidation(h, info) +
           conclusion(info) + constantsUsed(h) + statements() + signature(info);
}

QByteArray reportPdf(const ReportInfo& info, const SkullReading& reading, const EstimationResult& r)
{
    QByteArray pdf;
    QBuffer file(&pdf);
    file.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&file);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // The document keeps margins of its own (2 cm); the footer goes into the bottom one.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setResolution(300);
        const QString title = oneLine(QStringLiteral("TALUMO: relatório do caso ") + info.caseId);
        writer.setTitle(title);
        writer.setCreator(kProgram);

        QTextDocument document;
        document.documentLayout()->setPaintDevice(&writer);
        QFont font = reportFont(9.5);
        document.setDefaultFont(font);
        document.setDefaultStyleSheet(
            QStringLiteral("th { background-color: #e8e8e8; text-align: left; }"
                           "td.warning { background-color: #fff0c0; }"
                           "td.caveat { background-color: #eeeeee; }"
                           "p.institution { font-size: 13pt; font-weight: bold; }"
                           "h2 { font-size: 14pt; } h3 { font-size: 11.5pt; }"));
        const QRectF page(0, 0, writer.width(), writer.height());
        const double margin = 2.0 / 2.54 * writer.resolution();
        // One reading of the clock for the page's "gerado em", the document information (which
        // the writer stamps with the moment painting begins) and the metadata, to the second:
        // laid out with the second the clock was read in, and once more from the start of the
        // next second where the layout ran to the end of it.
        ReportInfo stamped = info;
        stamped.when = QDateTime::currentDateTime();
        for (int attempt = 1;; ++attempt) {
            document.setHtml(reportHtml(stamped, reading, r));
            QTextFrameFormat frame = document.rootFrame()->frameFormat();
            frame.setMargin(2.0 / 2.54 * 96); // the layout scales frame margins from 96 dpi
            document.rootFrame()->setFrameFormat(frame);
            document.setPageSize(page.size());
            keepHeadingsWithText(document, page.height());
            const QDateTime now = QDateTime::currentDateTime();
            if (attempt == 3 || (now.toSecsSinceEpoch() == stamped.when.toSecsSinceEpoch() &&
                                 now.time().msec() < 900))
                break;
            QThread::msleep(static_cast<unsigned long>(1000 - now.time().msec()));
            stamped.when = QDateTime::currentDateTime();
        }
        const int pages = document.pageCount();

        writer.setDocumentXmpMetadata(xmpMetadata(
            title, oneLine(info.examiner).trimmed(),
            oneLine(QStringLiteral("Estimativa do sexo pelo crânio, caso ") + info.caseId),
            oneLine(reportNumberOf(stamped)), stamped.when));

        QPainter painter(&writer);
        for (int i = 0; i < pages; ++i) {
            if (i > 0)
                writer.newPage();
            painter.save();
            painter.translate(0, -i * page.height());
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = page.translated(0, i * page.height());
            context.palette.setColor(QPalette::Text, Qt::black);
            painter.setClipRect(context.clip);
            document.documentLayout()->draw(&painter, context);
            painter.restore();
            drawFooter(painter, page, margin, stamped, i + 1, pages);
        }
    }
    return pdf;
}

} // namespace talumo::batch
