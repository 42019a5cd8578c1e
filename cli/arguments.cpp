// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/arguments.h"

#include "cli/signing.h"

#include "estimation/measurement.h"

#include <QCommandLineParser>

#include <algorithm>

namespace talumo::batch {

namespace {

// Turns the raw bytes of the command line into a request, or into a refusal worded in Portuguese.
// parseArguments hands one Options object and one parser to each step and stops at the first
// refusal: parsing, the checks common to all modes, the modes that estimate nothing, then the
// rules for one skull or for a collection. The rules share the request and their order counts, as
// checkScratch reads the format that checkOutputFormat settles. A byte that is not UTF-8 travels
// inside a QString as a lone low surrogate: text values that hold one are refused, while pathBytes
// writes it back as a byte for file names.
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
    QCommandLineOption labFile{QStringLiteral("laboratorio"), QString(), QStringLiteral("arquivo")};
    QCommandLineOption caseFile{QStringLiteral("caso-arquivo"), QString(),
                                QStringLiteral("arquivo")};
    // Report fields passed on by their names in a case file.
    QList<QCommandLineOption> fields{
        {QStringLiteral("numero-relatorio"), QString(), QStringLiteral("texto")},
        {QStringLiteral("endereco"), QString(), QStringLiteral("texto")},
        {QStringLiteral("autoridade"), QString(), QStringLiteral("texto")},
        {QStringLiteral("requisicao"), QString(), QStringLiteral("texto")},
        {QStringLiteral("data-recebimento"), QString(), QStringLiteral("data")},
        {QStringLiteral("vestigio"), QString(), QStringLiteral("texto")},
        {QStringLiteral("revisor"), QString(), QStringLiteral("texto")},
        {QStringLiteral("conclusao"), QString(), QStringLiteral("texto")},
        {QStringLiteral("faixa-indecisa"), QString(), QStringLiteral("faixa")},
        {QStringLiteral("validacao"), QString(), QStringLiteral("arquivo")},
        {QStringLiteral("data-validacao"), QString(), QStringLiteral("data")},
    };
    // The name must be the first name of an entry in the list, because the search result is
    // dereferenced without a test for the end. The result refers to the list's own element, so its
    // address can be compared with the pointers that reportDetails gives.
    const QCommandLineOption& field(const char* name) const
    {
        return *std::find_if(fields.cbegin(), fields.cend(), [&](const QCommandLineOption& f) {
            return f.names().first() == QLatin1String(name);
        });
    }
    QCommandLineOption sign{QStringLiteral("assinar"), QString(), QStringLiteral("apelido")};
    QCommandLineOption nss{QStringLiteral("nss"), QString(), QStringLiteral("pasta")};
    QCommandLineOption pinDescriptor{QStringLiteral("pin-fd"), QString(), QStringLiteral("n")};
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

    // The options whose value names a file; every other value is text.
    QList<const QCommandLineOption*> paths() const
    {
        // checkValues looks options up here by address, not by name, so both lists must come from
        // the same Options object. An option listed here may hold bytes that are not UTF-8 but,
        // except for --temporarios, is refused early when empty.
        return {&csv,
                &input,
                &output,
                &report,
                &observationsFile,
                &scratch,
                &labFile,
                &caseFile,
                &field("validacao"),
                &nss};
    }

    // These are the options that checkValues tests for repetition, empty file names and bad UTF-8.
    // A new option that takes a value must be listed here or under the report details, or it skips
    // those tests. Flags such as --json are left out, so repeating one is accepted.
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
        // The order decides which option a refusal names: givenReportDetail takes the first one
        // set. With four measurements, --nss x --caso 7 and no --relatorio, the message names
        // --caso, wherever it stood on the command line.
        QList<const QCommandLineOption*> all{
            &caseId,     &examiner, &institution, &registration, &measuredBy,
            &instrument, &place,    &examined,    &observations, &observationsFile,
            &labFile,    &caseFile, &sign,        &nss,          &pinDescriptor};
        // Taken by reference so that the pointers lead to the list's elements; pointers to a loop
        // copy would dangle and would not match those in paths().
        for (const QCommandLineOption& field : fields)
            all.append(&field);
        return all;
    }
};

// One letter takes one dash and a longer name two: o gives -o, saida gives --saida.
QString dashed(const QString& name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// Takes the last name, so an option with several must end its list with the name to show in
// messages: the output option appears as --saida, not -o.
QString spelled(const QCommandLineOption& option)
{
    return dashed(option.names().last());
}

// A refusal carries no request, so half-checked values do not reach the caller.
Parsed refuse(const QString& why)
{
    return {std::nullopt, why};
}

// The results run from 0xDC80 to 0xDCFF, within the low surrogates. Valid UTF-8 does not decode to
// a surrogate standing alone, so an escaped byte cannot be confused with a character of the text:
// byte 0xE9 becomes 0xDCE9.
constexpr char16_t kEscapedByte = 0xDC00; // + the byte, from 0x80: a byte that is not UTF-8

// The length of the UTF-8 sequence that starts `bytes` (of `n`), or 0 where none does: a stray
// or missing continuation byte, an overlong form, a surrogate or a code point past U+10FFFF.
std::size_t utf8Length(const unsigned char* bytes, std::size_t n)
{
    // Needs n of at least 1, which the loop in argumentText ensures.
    const unsigned char lead = bytes[0];
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    char32_t c = 0;
    // The smallest code point that needs this many bytes; anything below it is an overlong form.
    // E0 80 AF decodes to 0x2F, below 0x800, and is rejected.
    char32_t least = 0;
    // 0x80 to 0xBF are continuation bytes and cannot lead, and 0xC0 and 0xC1 could only start
    // overlong forms, so the range begins at 0xC2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1Fu;
        least = 0x80;
    } else if ((lead & 0xF0u) == 0xE0) {
        length = 3;
        c = lead & 0x0Fu;
        // Below 0x800 two bytes are enough.
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        // A lead from 0xF5 up would pass U+10FFFF whatever followed. 0xF4 still can, as F4 90 80
        // 80 is 0x110000, so the final test is needed too.
        length = 4;
        c = lead & 0x07u;
        least = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the argument counts as bad; this also keeps the loop
    // below from reading past the buffer.
    if (n < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0u) != 0x80)
            return 0;
        // Each continuation byte adds its low six bits: for C3 A9, c goes from 3 to 3 << 6 | 0x29,
        // which is 0xE9.
        c = c << 6 | (bytes[i] & 0x3Fu);
    }
    // Refusing encoded surrogates protects the escape scheme: ED B3 A9 would otherwise decode to
    // 0xDCE9 and pass for an escaped byte 0xE9.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

// An argument's bytes as text, each byte that is not UTF-8 kept as an escaped byte.
QString argumentText(const QByteArray& bytes)
{
    QString text;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto n = static_cast<std::size_t>(bytes.size());
    for (std::size_t i = 0; i < n;) {
        const std::size_t length = utf8Length(b + i, n - i);
        if (length == 0) {
            // Just one byte is skipped, so the bytes after a bad one are tried afresh. The bytes
            // 61 E9 62 become a, the escaped 0xE9, and b, although E9 could have led a sequence of
            // three.
            text += QChar(static_cast<char16_t>(kEscapedByte + b[i]));
            ++i;
        } else {
            text += QString::fromUtf8(bytes.constData() + i, static_cast<qsizetype>(length));
            i += length;
        }
    }
    return text;
}

// The escaped byte at `i` of a path, or -1 where a character of the text stands.
int escapedByte(const QString& path, qsizetype i)
{
    const QChar c = path.at(i);
    // A low surrogate right after a high one is the second half of an ordinary character: U+1F600
    // is stored as D83D DE00, and both positions give -1. An escaped byte that follows such a pair
    // is still recognised, because the unit before it is then a low surrogate.
    if (!c.isLowSurrogate() || (i > 0 && path.at(i - 1).isHighSurrogate()))
        return -1;
    return c.unicode() - kEscapedByte;
}

// The text is already a QString, so the question is really whether argumentText had to escape a
// byte in it.
bool isUtf8(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (escapedByte(text, i) >= 0)
            return false;
    }
    return true;
}

// A byte as \xNN.
QString written(int byte)
{
    return QStringLiteral("\\x") + QString::number(byte, 16).toUpper(); // from 0x80: two digits
}

// The first byte of `text` that is not UTF-8, as \xNN.
QString firstBadByte(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = escapedByte(text, i);
        if (b >= 0)
            return written(b);
    }
    return {};
}

// Takes the name with or without its accent, or the character itself. The comparison is exact, so
// TAB or an empty value gives nothing and the caller refuses it.
std::optional<char> delimiterNamed(const QString& name)
{
    if (name == u"virgula" || name == u"vírgula" || name == u",")
        return ',';
    if (name == u"ponto-e-virgula" || name == u"ponto-e-vírgula" || name == u";")
        return ';';
    if (name == u"tab" || name == u"tabulacao" || name == u"tabulação" || name == u"\t")
        return '\t';
    return std::nullopt;
}

// Spelled as for the delimiter, but with just the comma and the point as choices.
std::optional<char> markNamed(const QString& name)
{
    if (name == u"virgula" || name == u"vírgula" || name == u",")
        return ',';
    if (name == u"ponto" || name == u".")
        return '.';
    return std::nullopt;
}

} // namespace

// Tries the ISO form, then day before month: 05/03/2026 is 5 March. A date that does not exist,
// such as 31/02/2026, fits neither and comes back invalid, so the caller must test isValid().
QDate dateNamed(const QString& text)
{
    const QDate iso = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return iso.isValid() ? iso : QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
}

// Undoes the escaping of argumentText for use as a file name: a, 0xDCE9, b becomes the bytes 61 E9
// 62. A plain toUtf8() on the whole path would lose the escaped bytes, since a lone surrogate has
// no UTF-8 form.
QByteArray pathBytes(const QString& path)
{
    QByteArray bytes;
    qsizetype text = 0; // where the text not yet written starts
    for (qsizetype i = 0; i < path.size(); ++i) {
        const int b = escapedByte(path, i);
        if (b < 0)
            continue;
        // The run of text before the escaped byte is converted in one piece, which keeps surrogate
        // pairs together. It is empty when two escaped bytes are adjacent.
        bytes += QStringView(path).mid(text, i - text).toUtf8();
        bytes += static_cast<char>(b);
        text = i + 1;
    }
    // What follows the last escaped byte, or the whole path when there was none.
    return bytes + QStringView(path).mid(text).toUtf8();
}

// For messages, not for opening files: a name that really contains the four characters \xE9 looks
// the same as one holding that byte.
QString shownPath(const QString& path)
{
    QString shown;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const int b = escapedByte(path, i);
        shown += b < 0 ? QString(path.at(i)) : written(b);
    }
    return shown;
}

namespace {

// A rule of the command line broken: why, in Portuguese; nothing while the rules hold.
using Refusal = std::optional<QString>;
// A group of rules; it may fill in the request what its checks read.
using Rules = Refusal (*)(const QCommandLineParser&, const Options&, Request&);

// Reads the arguments into `parser`; refuses an option it does not know.
Refusal parseInto(QCommandLineParser& parser, const Options& o, const QList<QByteArray>& arguments)
{
    // The first argument must be the program's name, because parse() skips it. parse() is used
    // rather than process(), which would print the error and exit by itself instead of letting the
    // refusal be returned.
    QStringList texts;
    for (const QByteArray& argument : arguments)
        texts.append(argumentText(argument));
    parser.addOptions({o.json, o.csv, o.output, o.outputDelimiter, o.outputMark, o.validate,
                       o.report, o.constants, o.help, o.version});
    for (const QCommandLineOption* option : o.reportDetails())
        parser.addOption(*option);
    parser.addOptions({o.input, o.sheet, o.outputFormat, o.threads, o.scratch});
    if (!parser.parse(texts)) {
        // A negative measurement looks like options: -41 is read as the one-letter options 4 and
        // 1, so the first unknown name is 4. A leading digit or point is therefore taken as a sign
        // that -- is missing.
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            const QString name = shownPath(unknown.first());
            if (name.at(0).isDigit() || name.at(0) == QLatin1Char('.')) {
                return QStringLiteral(
                           "opção desconhecida: %1 (para um valor negativo, ponha -- antes das "
                           "medidas: talumo-cli -- 34 -41 93 122)")
                    .arg(dashed(name));
            }
            return QStringLiteral("opção desconhecida: %1").arg(dashed(name));
        }
        // The names were all known, so the fault lies in a value: one missing, or one given to a
        // flag. The parser words that itself.
        return parser.errorText();
    }
    return std::nullopt;
}

// Every option's value, whatever the mode: given once, a file's name not empty, a text UTF-8.
Refusal checkValues(const QCommandLineParser& parser, const Options& o)
{
    // value() returns the last one given, so without this test --csv a --csv b would silently read
    // b.
    for (const QCommandLineOption* option : o.valued()) {
        if (parser.values(*option).size() > 1)
            return QStringLiteral("a opção %1 foi dada mais de uma vez").arg(spelled(*option));
    }

    for (const QCommandLineOption* option : o.valued()) {
        if (!parser.isSet(*option))
            continue;
        const QString value = parser.value(*option);
        // An empty --temporarios is told below, with what it takes.
        if (o.paths().contains(option) && option != &o.scratch && value.isEmpty())
            return QStringLiteral("%1: o nome do arquivo está vazio").arg(spelled(*option));
        if (!o.paths().contains(option) && !isUtf8(value))
            return QStringLiteral("%1: o texto não é UTF-8 válido (um byte %2)")
                .arg(spelled(*option), firstBadByte(value));
    }
    // The measurements belong to no option, so the loop above does not cover them.
    for (const QString& value : parser.positionalArguments()) {
        if (!isUtf8(value))
            return QStringLiteral("a medida \"%1\" não é texto UTF-8 válido").arg(shownPath(value));
    }
    // The sheet's name is text, not a path, so the test for empty file names passed it by.
    if (parser.isSet(o.sheet) && parser.value(o.sheet).isEmpty())
        return QStringLiteral(
            "--planilha: o nome da folha está vazio (sem a opção, é lida a primeira folha)");
    return std::nullopt;
}

// The modes that estimate nothing, when one is asked for.
std::optional<Request::Mode> modeWithoutSkull(const QCommandLineParser& parser, const Options& o)
{
    // The order settles what happens when several are given: help comes before version, and
    // version before the constants.
    if (parser.isSet(o.help))
        return Request::Mode::Help;
    if (parser.isSet(o.version))
        return Request::Mode::Version;
    if (parser.isSet(o.constants))
        return Request::Mode::Constants;
    return std::nullopt;
}

// The values taken as given; the checks below read the rest.
Request readRequest(const QCommandLineParser& parser, const Options& o)
{
    // value() gives an empty string for an option that was not given, so the rules below ask the
    // parser's isSet() where absent and empty must be told apart.
    Request r;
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
    r.labFile = parser.value(o.labFile);
    r.caseFile = parser.value(o.caseFile);
    // Fields that were not given are left out of the list, so one given as empty still differs
    // from one not given.
    for (const QCommandLineOption& field : o.fields) {
        if (parser.isSet(field))
            r.reportFields.append({field.names().first(), parser.value(field)});
    }
    r.signNick = parser.value(o.sign);
    r.nssDatabase = parser.value(o.nss);
    // Both options feed the same field. Giving both is refused in parseArguments after this call,
    // so the preference for --entrada does not show.
    r.input = parser.isSet(o.input) ? parser.value(o.input) : parser.value(o.csv);
    r.sheet = parser.value(o.sheet);
    r.output = parser.value(o.output);
    r.validate = parser.isSet(o.validate);
    return r;
}

// The first option given that only the case report prints, or null.
const QCommandLineOption* givenReportDetail(const QCommandLineParser& parser, const Options& o)
{
    const QCommandLineOption* reportDetail = nullptr;
    for (const QCommandLineOption* option : o.reportDetails()) {
        if (!reportDetail && parser.isSet(*option))
            reportDetail = option;
    }
    return reportDetail;
}

// One skull: no collection's option, and its four measurements.
Refusal checkOneSkull(const QCommandLineParser& parser, const Options& o, Request& r)
{
    const bool collectionOnly = parser.isSet(o.output) || r.validate ||
                                parser.isSet(o.outputDelimiter) || parser.isSet(o.outputMark) ||
                                parser.isSet(o.sheet) || parser.isSet(o.outputFormat) ||
                                parser.isSet(o.threads);
    if (collectionOnly)
        return QStringLiteral("-o, --validar, --separador-saida, --decimal-saida, "
                              "--formato-saida, --planilha e --threads só valem com "
                              "--csv ou --entrada");
    if (parser.isSet(o.scratch))
        return QStringLiteral("--temporarios só vale com uma saída XLSX");
    // Just the count is checked; the values stay as the text typed.
    if (r.values.size() != kMeasurementCount) {
        return QStringLiteral("são precisas as quatro medidas (PalMD-PalME Fi-Enp SfzD-SfzE B-L); "
                              "foram dadas %1")
            .arg(r.values.size());
    }
    return std::nullopt;
}

// The case report of one skull: its options, its signature and its dates.
Refusal checkReport(const QCommandLineParser& parser, const Options& o, Request& r)
{
    // Past this test, a report detail that is set implies that --relatorio is set too, so the
    // rules below need not ask again.
    if (const QCommandLineOption* reportDetail = givenReportDetail(parser, o);
        !parser.isSet(o.report) && reportDetail)
        return QStringLiteral("%1 só vale com --relatorio").arg(spelled(*reportDetail));
    if (r.report == QLatin1String("-"))
        return QStringLiteral("--relatorio: o relatório em PDF vai para um arquivo; a "
                              "saída padrão leva o resultado em texto");
    // A name of nothing but spaces counts as missing. With --caso-arquivo or --laboratorio the
    // identification is not demanded here.
    if (parser.isSet(o.report) && r.caseId.trimmed().isEmpty() && r.caseFile.isEmpty() &&
        r.labFile.isEmpty())
        return QStringLiteral("o relatório precisa da identificação do caso: --caso ID");
    // Comes before the other signing rules, so that a build that cannot sign says so instead of
    // first asking for a nickname.
    if (!signingAvailable() &&
        (parser.isSet(o.sign) || parser.isSet(o.nss) || parser.isSet(o.pinDescriptor)))
        return QStringLiteral("esta versão do talumo-cli não assina o laudo (--assinar, --nss e "
                              "--pin-fd): assine-o com o talumo-cli para Linux");
    // The nickname is text, so checkValues let an empty one through.
    if (parser.isSet(o.sign) && r.signNick.trimmed().isEmpty())
        return QStringLiteral("--assinar: dê o apelido do certificado no banco NSS");
    if ((parser.isSet(o.nss) || parser.isSet(o.pinDescriptor)) && !parser.isSet(o.sign))
        return QStringLiteral("--nss e --pin-fd só valem com --assinar");
    // The conversion fails on text such as 3x or an empty value, and the range test refuses -1.
    // Zero, the standard input, is accepted.
    if (parser.isSet(o.pinDescriptor)) {
        bool number = false;
        r.pinDescriptor = parser.value(o.pinDescriptor).toInt(&number);
        if (!number || r.pinDescriptor < 0)
            return QStringLiteral("--pin-fd: use o número de um descritor de arquivo "
                                  "aberto (0, 3, 4...)");
    }
    if (parser.isSet(o.observations) && parser.isSet(o.observationsFile))
        return QStringLiteral("dê as observações por --observacoes ou por "
                              "--observacoes-arquivo, não pelas duas");
    // dateNamed signals failure through an invalid date, so the result is tested after it is
    // stored; on refusal the request is dropped anyway.
    if (parser.isSet(o.examined)) {
        r.examined = dateNamed(parser.value(o.examined));
        if (!r.examined.isValid())
            return QStringLiteral(
                "--data-exame: use AAAA-MM-DD ou DD/MM/AAAA, com uma data que existe");
    }
    return std::nullopt;
}

// A collection: what does not go with it, and how its output is written.
Refusal checkCollection(const QCommandLineParser& parser, const Options& o, Request& r)
{
    // The refusals name the input option as the user gave it.
    const QString inputOption =
        parser.isSet(o.input) ? QStringLiteral("--entrada") : QStringLiteral("--csv");
    if (!r.values.isEmpty())
        return QStringLiteral("com %1 não se dão medidas na linha de comando").arg(inputOption);
    // Any report detail is enough: --caso with --csv is refused here even without --relatorio.
    if (parser.isSet(o.report) || givenReportDetail(parser, o))
        return QStringLiteral("o relatório em PDF é de um crânio só; não vale com %1")
            .arg(inputOption);
    if (r.json && !r.validate)
        return QStringLiteral("com %1, --json só vale junto com --validar").arg(inputOption);
    // --validar alone passes, as then just the validation report goes to the standard output. With
    // an -o that does not name a file, the estimated CSV would be mixed into it.
    if (r.validate && parser.isSet(o.output) && !r.wantsOutputFile()) {
        return QStringLiteral(
            "com --validar o relatório da validação vai para a saída padrão; o CSV "
            "estimado precisa de um arquivo seu (-o ARQUIVO)");
    }
    // When the option is absent, the request keeps its default delimiter; the decimal mark and the
    // thread count work the same way.
    if (parser.isSet(o.outputDelimiter)) {
        const auto d = delimiterNamed(parser.value(o.outputDelimiter));
        if (!d)
            return QStringLiteral("--separador-saida: use virgula, ponto-e-virgula ou tab");
        r.outputDelimiter = *d;
    }
    if (parser.isSet(o.outputMark)) {
        const auto m = markNamed(parser.value(o.outputMark));
        if (!m)
            return QStringLiteral("--decimal-saida: use virgula ou ponto");
        r.outputDecimalMark = *m;
    }
    if (parser.isSet(o.threads)) {
        bool number = false;
        const uint n = parser.value(o.threads).toUInt(&number);
        // The conversion itself fails on -2, 2.5 or an empty value; 0 converts and is stopped by
        // the lower bound.
        if (!number || n < 1 || n > kMostThreads)
            return QStringLiteral("--threads: use um número inteiro de 1 a %1").arg(kMostThreads);
        r.threads = n;
    }
    return std::nullopt;
}

// The collection's output format: by the option, else by the output's name.
Refusal checkOutputFormat(const QCommandLineParser& parser, const Options& o, Request& r)
{
    // The option wins over the name: -o dados.xlsx --formato-saida csv does not select XLSX. The
    // value csv leaves the request's format as it was.
    if (parser.isSet(o.outputFormat)) {
        const QString format = parser.value(o.outputFormat).toLower();
        if (format == QLatin1String("xlsx"))
            r.outputFormat = Request::Format::Xlsx;
        else if (format != QLatin1String("csv"))
            return QStringLiteral("--formato-saida: use csv ou xlsx");
    } else if (r.wantsOutputFile() &&
               r.output.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
        r.outputFormat = Request::Format::Xlsx;
    }
    // A name the program cannot write in its kind: a file called .ods that holds CSV opens as
    // nothing, or as garbage, in the spreadsheet that the name promises.
    for (const char* suffix : {".ods", ".fods", ".xls", ".xlsm", ".xlsb"}) {
        // Holds even with --formato-saida xlsx, since it is the name that misleads. A name ending
        // in .xlsx passes, because none of these suffixes matches its end.
        if (r.wantsOutputFile() && r.output.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return QStringLiteral("-o %1: o talumo-cli não grava planilhas %2; dê à saída "
                                  "um nome .xlsx (planilha) ou .csv")
                .arg(shownPath(r.output), QLatin1String(suffix));
    }
    // Has to follow the choice of format above, as the output's name alone may have made it XLSX.
    if (r.outputFormat == Request::Format::Xlsx && parser.isSet(o.outputDelimiter))
        return QStringLiteral("--separador-saida é do CSV; uma saída XLSX não tem separador");
    return std::nullopt;
}

// Where an XLSX output keeps its temporary data.
Refusal checkScratch(const QCommandLineParser& parser, const Options& o, Request& r)
{
    if (parser.isSet(o.scratch)) {
        // --validar without an output file writes no spreadsheet, so the option is refused there
        // even with --formato-saida xlsx.
        if (r.outputFormat != Request::Format::Xlsx || (r.validate && !r.wantsOutputFile()))
            return QStringLiteral("--temporarios só vale com uma saída XLSX");
        const QString place = parser.value(o.scratch);
        if (place.isEmpty())
            return QStringLiteral("--temporarios: dê uma pasta ou memoria");
        // These exact words mean memory, so a folder of that name must be given as ./memoria.
        // Another spelling, such as Memoria, is taken as a folder.
        r.scratchInMemory = place == QLatin1String("memoria") || place == QStringLiteral("memória");
        if (!r.scratchInMemory)
            r.scratchFolder = place;
    }
    return std::nullopt;
}

} // namespace

Parsed parseArguments(const QList<QByteArray>& arguments)
{
    const Options o;
    QCommandLineParser parser;
    if (const Refusal why = parseInto(parser, o, arguments))
        return refuse(*why);
    if (const Refusal why = checkValues(parser, o))
        return refuse(*why);
    // Runs after checkValues but before the groups of rules: --ajuda with a repeated --csv is
    // refused, while --ajuda --threads 0 still gives the help.
    if (const auto mode = modeWithoutSkull(parser, o)) {
        // Carries just the mode; whatever else was on the command line is ignored.
        Request r;
        r.mode = *mode;
        return {r, {}};
    }
    Request r = readRequest(parser, o);
    // checkValues counts each option by itself, so it does not notice these two together.
    if (parser.isSet(o.csv) && parser.isSet(o.input))
        return refuse(QStringLiteral("--csv e --entrada dizem a mesma coisa; dê só uma delas"));
    // With no arguments at all this is one skull, and checkOneSkull then refuses it for having 0
    // measurements.
    const bool oneSkull = !parser.isSet(o.csv) && !parser.isSet(o.input);
    r.mode = oneSkull ? Request::Mode::OneSkull : Request::Mode::Collection;
    // Each group's rules, in the order they are told.
    const auto groups = oneSkull ? QList<Rules>{checkOneSkull, checkReport}
                                 : QList<Rules>{checkCollection, checkOutputFormat, checkScratch};
    // Each group sees what the earlier ones wrote in r, and the first refusal ends the run.
    for (const Rules rules : groups) {
        if (const Refusal why = rules(parser, o, r))
            return refuse(*why);
    }
    return {r, {}};
}

} // namespace talumo::batch
