// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/arguments.h"

#include "estimation/measurement.h"

#include <QCommandLineParser>

namespace talumo::batch {

namespace {

struct Options {
    QCommandLineOption json{QStringLiteral("json")};
    QCommandLineOption csv{QStringLiteral("csv"), QString(), QStringLiteral("arquivo")};
    QCommandLineOption output{
        {QStringLiteral("o"), QStringLiteral("saida")}, QString(), QStringLiteral("arquivo")};
    QCommandLineOption outputDelimiter{QStringLiteral("separador-saida"), QString(),
                                       QStringLiteral("separador")};
    QCommandLineOption outputMark{QStringLiteral("decimal-saida"), QString(),
                                  QStringLiteral("separador")};
    QCommandLineOption validate{QStringLiteral("validar")};
    QCommandLineOption report{QStringLiteral("relatorio"), QString(), QStringLiteral("arquivo")};
    QCommandLineOption caseId{QStringLiteral("caso"), QString(), QStringLiteral("id")};
    QCommandLineOption examiner{QStringLiteral("examinador"), QString(), QStringLiteral("texto")};
    QCommandLineOption institution{QStringLiteral("instituicao"), QString(),
                                   QStringLiteral("texto")};
    QCommandLineOption registration{QStringLiteral("registro"), QString(), QStringLiteral("texto")};
    QCommandLineOption measuredBy{QStringLiteral("medido-por"), QString(), QStringLiteral("texto")};
    QCommandLineOption instrument{QStringLiteral("instrumento"), QString(),
                                  QStringLiteral("texto")};
    QCommandLineOption place{QStringLiteral("local"), QString(), QStringLiteral("texto")};
    QCommandLineOption examined{QStringLiteral("data-exame"), QString(), QStringLiteral("data")};
    QCommandLineOption observations{QStringLiteral("observacoes"), QString(),
                                    QStringLiteral("texto")};
    QCommandLineOption observationsFile{QStringLiteral("observacoes-arquivo"), QString(),
                                        QStringLiteral("arquivo")};
    QCommandLineOption constants{QStringLiteral("constantes")};
    QCommandLineOption input{QStringLiteral("entrada"), QString(), QStringLiteral("arquivo")};
    QCommandLineOption sheet{QStringLiteral("planilha"), QString(), QStringLiteral("nome")};
    QCommandLineOption outputFormat{QStringLiteral("formato-saida"), QString(),
                                    QStringLiteral("formato")};
    QCommandLineOption threads{QStringLiteral("threads"), QString(), QStringLiteral("n")};
    QCommandLineOption scratch{QStringLiteral("temporarios"), QString(), QStringLiteral("lugar")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("ajuda")}};
    QCommandLineOption version{
        {QStringLiteral("V"), QStringLiteral("version"), QStringLiteral("versao")}};

    QList<const QCommandLineOption*> valued() const
    {
        return QList<const QCommandLineOption*>{&csv,     &output, &outputDelimiter, &outputMark,
                                                &report,  &input,  &sheet,           &outputFormat,
                                                &threads, &scratch} +
               reportDetails();
    }

    // What only the case report prints.
    QList<const QCommandLineOption*> reportDetails() const
    {
        return {&caseId,     &examiner, &institution, &registration, &measuredBy,
                &instrument, &place,    &examined,    &observations, &observationsFile};
    }
};

QString dashed(const QString& name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

QString spelled(const QCommandLineOption& option)
{
    return dashed(option.names().last());
}

Parsed refuse(const QString& why)
{
    return {std::nullopt, why};
}

std::optional<char> delimiterNamed(const QString& name)
{
    if (name == QLatin1String("virgula") || name == QLatin1String("vírgula") ||
        name == QLatin1String(","))
        return ',';
    if (name == QLatin1String("ponto-e-virgula") || name == QLatin1String("ponto-e-vírgula") ||
        name == QLatin1String(";"))
        return ';';
    if (name == QLatin1String("tab") || name == QLatin1String("tabulacao") ||
        name == QLatin1String("tabulação") || name == QLatin1String("\t"))
        return '\t';
    return std::nullopt;
}

std::optional<char> markNamed(const QString& name)
{
    if (name == QLatin1String("virgula") || name == QLatin1String("vírgula") ||
        name == QLatin1String(","))
        return ',';
    if (name == QLatin1String("ponto") || name == QLatin1String("."))
        return '.';
    return std::nullopt;
}

// A day as ISO 8601 (2026-03-14) or as written in Brazil (14/03/2026).
QDate dateNamed(const QString& text)
{
    const QDate iso = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return iso.isValid() ? iso : QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
}

} // namespace

Parsed parseArguments(const QStringList& arguments)
{
    const Options o;
    QCommandLineParser parser;
    parser.addOptions({o.json, o.csv, o.output, o.outputDelimiter, o.outputMark, o.validate,
                       o.report, o.constants, o.help, o.version});
    for (const QCommandLineOption* option : o.reportDetails())
        parser.addOption(*option);
    parser.addOptions({o.input, o.sheet, o.outputFormat, o.threads, o.scratch});
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            const QString& name = unknown.first();
            if (name.at(0).isDigit() || name.at(0) == QLatin1Char('.')) {
                return refuse(
                    QStringLiteral(
                        "opção desconhecida: %1 (para um valor negativo, ponha -- antes das "
                        "medidas: talumo-cli -- 34 -41 93 122)")
                        .arg(dashed(name)));
            }
            return refuse(QStringLiteral("opção desconhecida: %1").arg(dashed(name)));
        }
        return refuse(parser.errorText());
    }
    for (const QCommandLineOption* option : o.valued()) {
        if (parser.values(*option).size() > 1)
            return refuse(
                QStringLiteral("a opção %1 foi dada mais de uma vez").arg(spelled(*option)));
    }

    Request r;
    if (parser.isSet(o.help)) {
        r.mode = Request::Mode::Help;
        return {r, {}};
    }
    if (parser.isSet(o.version)) {
        r.mode = Request::Mode::Version;
        return {r, {}};
    }
    if (parser.isSet(o.constants)) {
        r.mode = Request::Mode::Constants;
        return {r, {}};
    }
    r.json = parser.isSet(o.json);
    r.values = parser.positionalArguments();
    r.report = parser.value(o.report);
    r.caseId = parser.value(o.caseId);
    r.examiner = parser.value(o.examiner);
    r.institution = parser.value(o.institution);
    r.registration = parser.value(o.registration);
    r.measuredBy = parser.value(o.measuredBy);
    r.instrument = parser.value(o.instrument);
    r.place = parser.value(o.place);
    r.observations = parser.value(o.observations);
    r.observationsFile = parser.value(o.observationsFile);
    const QCommandLineOption* reportDetail = nullptr;
    for (const QCommandLineOption* option : o.reportDetails()) {
        if (!reportDetail && parser.isSet(*option))
            reportDetail = option;
    }
    r.input = parser.isSet(o.input) ? parser.value(o.input) : parser.value(o.csv);
    r.sheet = parser.value(o.sheet);
    r.output = parser.value(o.output);
    r.validate = parser.isSet(o.validate);
    const bool collectionOnly = parser.isSet(o.output) || r.validate ||
                                parser.isSet(o.outputDelimiter) || parser.isSet(o.outputMark) ||
                                parser.isSet(o.sheet) || parser.isSet(o.outputFormat) ||
                                parser.isSet(o.threads);

    if (parser.isSet(o.csv) && parser.isSet(o.input))
        return refuse(QStringLiteral("--csv e --entrada dizem a mesma coisa; dê só uma delas"));
    if (!parser.isSet(o.csv) && !parser.isSet(o.input)) {
        if (collectionOnly)
            return refuse(QStringLiteral("-o, --validar, --separador-saida, --decimal-saida, "
                                         "--formato-saida, --planilha e --threads só valem com "
                                         "--csv ou --entrada"));
        if (parser.isSet(o.scratch))
            return refuse(QStringLiteral("--temporarios só vale com uma saída XLSX"));
        if (r.values.size() != kMeasurementCount) {
            return refuse(
                QStringLiteral("são precisas as quatro medidas (PalMD-PalME Fi-Enp SfzD-SfzE B-L); "
                               "foram dadas %1")
                    .arg(r.values.size()));
        }
        if (!parser.isSet(o.report) && reportDetail)
            return refuse(QStringLiteral("%1 só vale com --relatorio").arg(spelled(*reportDetail)));
        if (parser.isSet(o.report) && r.caseId.trimmed().isEmpty())
            return refuse(
                QStringLiteral("o relatório precisa da identificação do caso: --caso ID"));
        if (parser.isSet(o.observations) && parser.isSet(o.observationsFile))
            return refuse(QStringLiteral("dê as observações por --observacoes ou por "
                                         "--observacoes-arquivo, não pelas duas"));
        if (parser.isSet(o.examined)) {
            r.examined = dateNamed(parser.value(o.examined));
            if (!r.examined.isValid())
                return refuse(QStringLiteral(
                    "--data-exame: use AAAA-MM-DD ou DD/MM/AAAA, com uma data que existe"));
        }
        r.mode = Request::Mode::OneSkull;
        return {r, {}};
    }

    r.mode = Request::Mode::Collection;
    // The refusals name the input option as the user gave it.
    const QString inputOption =
        parser.isSet(o.input) ? QStringLiteral("--entrada") : QStringLiteral("--csv");
    if (!r.values.isEmpty())
        return refuse(
            QStringLiteral("com %1 não se dão medidas na linha de comando").arg(inputOption));
    if (parser.isSet(o.report) || reportDetail)
        return refuse(QStringLiteral("o relatório em PDF é de um crânio só; não vale com %1")
                          .arg(inputOption));
    if (r.json && !r.validate)
        return refuse(
            QStringLiteral("com %1, --json só vale junto com --validar").arg(inputOption));
    if (r.validate && parser.isSet(o.output) && !r.wantsOutputFile()) {
        return refuse(
            QStringLiteral("com --validar o relatório da validação vai para a saída padrão; o CSV "
                           "estimado precisa de um arquivo seu (-o ARQUIVO)"));
    }
    if (parser.isSet(o.outputDelimiter)) {
        const auto d = delimiterNamed(parser.value(o.outputDelimiter));
        if (!d)
            return refuse(QStringLiteral("--separador-saida: use virgula, ponto-e-virgula ou tab"));
        r.outputDelimiter = *d;
    }
    if (parser.isSet(o.outputMark)) {
        const auto m = markNamed(parser.value(o.outputMark));
        if (!m)
            return refuse(QStringLiteral("--decimal-saida: use virgula ou ponto"));
        r.outputDecimalMark = *m;
    }
    if (parser.isSet(o.threads)) {
        bool number = false;
        const uint n = parser.value(o.threads).toUInt(&number);
        if (!number || n < 1 || n > kMostThreads)
            return refuse(
                QStringLiteral("--threads: use um número inteiro de 1 a %1").arg(kMostThreads));
        r.threads = n;
    }
    if (parser.isSet(o.outputFormat)) {
        const QString format = parser.value(o.outputFormat).toLower();
        if (format == QLatin1String("xlsx"))
            r.outputFormat = Request::Format::Xlsx;
        else if (format != QLatin1String("csv"))
            return refuse(QStringLiteral("--formato-saida: use csv ou xlsx"));
    } else if (r.wantsOutputFile() &&
               r.output.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
        r.outputFormat = Request::Format::Xlsx;
    }
    if (r.outputFormat == Request::Format::Xlsx && parser.isSet(o.outputDelimiter))
        return refuse(
            QStringLiteral("--separador-saida é do CSV; uma saída XLSX não tem separador"));
    if (parser.isSet(o.scratch)) {
        if (r.outputFormat != Request::Format::Xlsx || (r.validate && !r.wantsOutputFile()))
            return refuse(QStringLiteral("--temporarios só vale com uma saída XLSX"));
        const QString place = parser.value(o.scratch);
        if (place.isEmpty())
            return refuse(QStringLiteral("--temporarios: dê uma pasta ou memoria"));
        r.scratchInMemory = place == QLatin1String("memoria") || place == QStringLiteral("memória");
        if (!r.scratchInMemory)
            r.scratchFolder = place;
    }
    return {r, {}};
}

} // namespace talumo::batch
