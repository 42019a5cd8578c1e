// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/report.h"

#include "cli/reference_digest.h"
#include "cli/single.h"
#include "cli/validation.h"
#include "cli/validation_report.h"
#include "estimation/constants.h"
#include "estimation/format.h"
#include "talumo/version.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <charconv>
#include <cmath>

namespace talumo::batch {

namespace {

// Text from the program itself (names, sentences, numbers), made safe for HTML all the same.
QString html(std::string_view text)
{
    return QString::fromUtf8(text).toHtmlEscaped();
}

// Text the user typed: escaped, line breaks kept.
QString userHtml(const QString& text)
{
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return escaped;
}

QString label(int k)
{
    return html(kMeasurementNames[static_cast<std::size_t>(k)].label);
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

class Html {
public:
    explicit Html(char mark) : mark_(mark) {}

    QString number(double v) const { return html(formatGeneral(v, mark_).view()); }
    QString pattern(double v, std::string_view p) const
    {
        return html(formatPattern(v, p, mark_).view());
    }

    // "c0 + c1 × name1 − c2 × name2 ...", the terms with a zero coefficient left out.
    QString formula(const std::array<Constant, kMeasurementCount + 1>& c) const
    {
        QString out = number(c[0].value);
        for (int k = 1; k <= kMeasurementCount; ++k) {
            const double v = c[static_cast<std::size_t>(k)].value;
            if (v == 0.0)
                continue;
            out += v < 0 ? QStringLiteral(" &minus; ") : QStringLiteral(" + ");
            out += number(std::fabs(v)) + QStringLiteral(" &times; ") + label(k);
        }
        return out;
    }

private:
    char mark_;
};

QString row(std::initializer_list<QString> cells, bool header = false)
{
    const QString tag = header ? QStringLiteral("th") : QStringLiteral("td");
    QString out = QStringLiteral("<tr>");
    for (const QString& cell : cells)
        out += QStringLiteral("<%1>%2</%1>").arg(tag, cell);
    return out + QStringLiteral("</tr>");
}

QString sentence(const EstimationResult& r, int line)
{
    return html(r.lines[static_cast<std::size_t>(line)].view());
}

} // namespace

QString reportHtml(const ReportInfo& info, const EstimationResult& r)
{
    const Html h(info.decimalMark);
    const QString table =
        QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">");
    QString out;
    out += QStringLiteral("<h2>TALUMO &mdash; Relatório de estimativa do sexo</h2>");

    const int offset = info.when.offsetFromUtc();
    const QString zone = QStringLiteral("UTC%1%2:%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(std::abs(offset) / 3600, 2, 10, QLatin1Char('0'))
                             .arg(std::abs(offset) % 3600 / 60, 2, 10, QLatin1Char('0'));
    out += table;
    out += row({QStringLiteral("<b>Caso</b>"), userHtml(info.caseId)});
    out += row({QStringLiteral("<b>Examinador</b>"), info.examiner.isEmpty()
                                                         ? QStringLiteral("(não informado)")
                                                         : userHtml(info.examiner)});
    out += row({QStringLiteral("<b>Data e hora</b>"),
                info.when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral(" (") +
                    zone + QLatin1Char(')')});
    out += row({QStringLiteral("<b>Programa</b>"),
                QStringLiteral("talumo-cli ") + QString::fromUtf8(kVersion)});
    out += row({QStringLiteral("<b>Constantes (SHA-256)</b>"),
                QStringLiteral("<tt style=\"font-size: 7.5pt\">") +
                    QString::fromUtf8(referenceDigest()) + QStringLiteral("</tt>")});
    out += QStringLiteral("</table>");

    out += QStringLiteral("<h3>Medidas</h3>") + table;
    out += row(
        {QStringLiteral("Medida"), QStringLiteral("O que é medido"), QStringLiteral("Valor (mm)")},
        true);
    for (int k = 1; k <= kMeasurementCount; ++k) {
        out += row({label(k), html(kMeasurementNames[static_cast<std::size_t>(k)].meaning),
                    h.number(r.measurements[k])});
    }
    out += QStringLiteral("</table>");

    out += QStringLiteral("<h3>Resultados</h3>");
    out += QStringLiteral("<p><b>Regressão logística.</b> Logito = %1; P = %2; Prob = %3.<br>%4")
               .arg(h.number(r.logit), h.number(r.probability), h.pattern(r.probability4, "0.0000"),
                    sentence(r, kLineFemalePercent));
    if (r.hasMalePercentLine())
        out += QStringLiteral("<br>") + sentence(r, kLineMalePercent);
    out += QStringLiteral("</p>");
    out += QStringLiteral("<p><b>Funções discriminantes.</b> Fem = %1; Masc = %2; Fem &minus; Masc "
                          "= %3.<br>%4</p>")
               .arg(h.number(r.femaleScore), h.number(r.maleScore),
                    h.number(r.femaleScore - r.maleScore), sentence(r, kLineDiscriminant));
    out += QStringLiteral("<p><b>Limites de confiança.</b></p>") + table;
    out += row({QStringLiteral("Medida"), QStringLiteral("Valor (mm)"),
                QStringLiteral("Feminino (mm)"), QStringLiteral("Masculino (mm)"),
                QStringLiteral("Veredito")},
               true);
    for (int k = 1; k <= kMeasurementCount; ++k) {
        const ConfidenceLimits& l = kReference.limits[static_cast<std::size_t>(k)];
        out += row({label(k), h.number(r.measurements[k]),
                    h.pattern(l.femaleLower.value, "0.00") + QStringLiteral(" a ") +
                        h.pattern(l.femaleUpper.value, "0.00"),
                    h.pattern(l.maleLower.value, "0.00") + QStringLiteral(" a ") +
                        h.pattern(l.maleUpper.value, "0.00"),
                    verdictName(r.limits[static_cast<std::size_t>(k)])});
    }
    out += QStringLiteral("</table><p>");
    for (int k = 1; k <= kMeasurementCount; ++k) {
        // "Sexo indefinido" does not name its measurement; the report does.
        const std::string_view line =
            r.lines[static_cast<std::size_t>(kLineFirstLimit + k - 1)].view();
        const bool named = line.starts_with(kMeasurementNames[static_cast<std::size_t>(k)].label);
        out += (k > 1 ? QStringLiteral("<br>") : QString()) +
               (named ? QString() : label(k) + QStringLiteral(": ")) + html(line);
    }
    out += QStringLiteral("</p>");
    out += QStringLiteral(
               "<p><b>Concordância dos seis vereditos</b> (logística, discriminantes e os quatro "
               "limites): %1.</p>")
               .arg(html(concordance(r)));

    out += QStringLiteral(
        "<h3 style=\"page-break-before: always\">Coeficientes e limites usados</h3>");
    out +=
        QStringLiteral("<p>Logito = %1<br>Fem = %2<br>Masc = %3<br>P = e<sup>Logito</sup> / (1 + "
                       "e<sup>Logito</sup>); Prob = P truncado a quatro decimais.</p>")
            .arg(h.formula(kReference.logit), h.formula(kReference.female),
                 h.formula(kReference.male));
    out += table;
    out += row({QStringLiteral("Constante"), QStringLiteral("Valor no cálculo"),
                QStringLiteral("Texto nas janelas")},
               true);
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
            out += row({name + QStringLiteral(": ") + term, h.number(k.value),
                        html(k.shown) + (differs ? QStringLiteral(" (difere)") : QString())});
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

    out += QStringLiteral("<h3>Alcance do método</h3><p>");
    out += QStringLiteral(
        "Os coeficientes e limites vêm de uma amostra de referência; a estimativa só "
        "vale para crânios de uma população semelhante a ela, e não substitui o exame "
        "do perito. ");
    out += html(kDiscriminantNote);
    out += QStringLiteral(
        "</p><p>Para conferir as constantes: <tt>talumo-cli --constantes</tt> mostra o "
        "texto canônico e a sua soma SHA-256, que deve ser a deste relatório.</p>");
    return out;
}

QByteArray reportPdf(const ReportInfo& info, const EstimationResult& r)
{
    QByteArray pdf;
    QBuffer file(&pdf);
    file.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // The document adds margins of its own (2 cm) and the page numbers below them.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("TALUMO: relatório do caso ") + info.caseId);
        writer.setCreator(QStringLiteral("talumo-cli ") + QString::fromUtf8(kVersion));

        QTextDocument document;
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSizeF(9.5);
        document.setDefaultFont(font);
        document.setDefaultStyleSheet(
            QStringLiteral("th { background-color: #e8e8e8; text-align: left; }"
                           "h2 { font-size: 15pt; } h3 { font-size: 11.5pt; }"));
        document.setHtml(reportHtml(info, r));
        document.print(&writer);
    }
    return pdf;
}

} // namespace talumo::batch
