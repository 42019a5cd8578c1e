// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/case_file.h"

#include "cli/collection/native_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

namespace talumo::batch {

namespace {

// Gathers the fields of a case report from up to two text files and the command line, checks them
// and fills the report's record. parseCaseFile() runs on the laboratory's file and then the
// case's, so later values replace earlier ones in one shared map, and caseRecord() lays the
// options over both before it checks anything by kind. Each value carries its origin, so a problem
// found late still names its line or option. Problems travel as strings, empty meaning success,
// and the first one ends the work. A validation file named by a field is read and checked on the
// way.
enum class Kind {
    Text,     // one line, up to kFieldLimit characters
    Identity, // the same, and it must show a mark
    Lines,    // several lines, up to kLongTextLimit characters
    // A day that dateNamed() can read and that exists.
    Date,
    // Two shares of P, read by bandNamed().
    Band,
    // The path of a validation file; the report takes the figures read from it, not the path.
    Path,
};

// One row of kFields, the table that decides which names are accepted and how each value is
// checked. Its order is also the order of caseFileFields() and of the list in the unknown-field
// message.
struct FieldKind {
    const char* name;
    Kind kind;
};

// Every field, by its name in a case file (the option's name without the dashes).
constexpr FieldKind kFields[] = {
    {"caso", Kind::Identity},         {"numero-relatorio", Kind::Identity},
    {"instituicao", Kind::Text},      {"endereco", Kind::Text},
    {"autoridade", Kind::Text},       {"requisicao", Kind::Text},
    {"data-recebimento", Kind::Date}, {"vestigio", Kind::Text},
    {"examinador", Kind::Identity},   {"registro", Kind::Identity},
    {"revisor", Kind::Text},          {"medido-por", Kind::Text},
    {"instrumento", Kind::Text},      {"local", Kind::Text},
    {"data-exame", Kind::Date},       {"observacoes", Kind::Lines},
    {"quesito", Kind::Lines},         {"resposta", Kind::Lines},
    {"conclusao", Kind::Lines},       {"faixa-indecisa", Kind::Band},
    {"validacao", Kind::Path},        {"data-validacao", Kind::Date},
};

// The match is exact and respects case, so "Caso" is unknown. The pointer leads into the constant
// table and stays good for the whole run; null means no such field.
const FieldKind* fieldNamed(const QString& name)
{
    for (const FieldKind& f : kFields) {
        if (name == QLatin1String(f.name))
            return &f;
    }
    return nullptr;
}

// A value and where it came from: "--caso", or "caso.txt:3: caso".
struct Given {
    QString text;
    // Also the sign that a value was given: a resposta with no text still has an origin, while a
    // question without one leaves it empty.
    QString origin;
    QString folder; // a case file's folder, for a relative path; empty for an option
};

struct GivenQuestion {
    Given question, answer;
};

// What the files and options add up to before any check by kind. Questions are kept apart from the
// map because their order matters and their names repeat.
struct Fields {
    std::map<QString, Given> values;
    QList<GivenQuestion> questions;
    QString problem;
};

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// At most `limit` bytes of the file at `path`, or why not (the size past it is a problem).
QString readBounded(const QString& path, qsizetype limit, QByteArray& bytes)
{
    const QString shown = shownPath(path);
    std::error_code ec;
    // Asked first because some systems open a folder for reading and fail only at the read, with a
    // less clear message.
    if (std::filesystem::is_directory(fileSystemPath(pathBytes(path).toStdString()), ec))
        return QStringLiteral("%1: é uma pasta, não um arquivo").arg(shown);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        openFile(pathBytes(path).toStdString(), "rb"), &std::fclose);
    if (!file)
        return QStringLiteral("%1: %2").arg(shown, errnoText(errno));
    // The one byte past the limit tells a full file from one too long without asking its size:
    // with a limit of 262144, a read of 262144 bytes passes and one of 262145 is refused.
    bytes.resize(limit + 1);
    const std::size_t n =
        std::fread(bytes.data(), 1, static_cast<std::size_t>(bytes.size()), file.get());
    if (std::ferror(file.get()))
        return QStringLiteral("%1: erro de leitura: %2").arg(shown, errnoText(errno));
    if (n > static_cast<std::size_t>(limit))
        return QStringLiteral("%1: passa de %2 bytes").arg(shown).arg(limit);
    bytes.truncate(static_cast<qsizetype>(n));
    return {};
}

bool indented(const QString& line)
{
    return !line.isEmpty() &&
           (line.front() == QLatin1Char(' ') || line.front() == QLatin1Char('\t'));
}

// The fields of one case file, into `into` (a later file's fields over an earlier one's).
QString parseCaseFile(const QString& path, Fields& into)
{
    QByteArray bytes;
    if (QString problem = readBounded(path, kCaseFileLimit, bytes); !problem.isEmpty())
        return problem;
    const QString shown = shownPath(path);
    // Made absolute, so that a relative path inside the file does not depend on the working
    // directory.
    const QString folder = QFileInfo(QString::fromUtf8(pathBytes(path))).absolutePath();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Cutting the bytes before decoding is sound, since in UTF-8 a line feed byte is never part of
    // a longer character.
    const QList<QByteArray> rawLines = bytes.split('\n');

    std::map<QString, int> lineOf; // of each field this file gives, for a repeat
    QList<GivenQuestion> questions;
    // Points into `questions` or into the map. Each unindented line clears it before a question is
    // appended, so a list that moves its items leaves no stale pointer in use.
    Given* current = nullptr; // the field a continuation line goes on with
    bool currentLines = false;
    int pendingBlanks = 0;
    for (qsizetype i = 0; i < rawLines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const auto at = [&](const QString& what) {
            return QStringLiteral("%1:%2: %3").arg(shown).arg(number).arg(what);
        };
        QByteArray raw = rawLines.at(i);
        if (raw.endsWith('\r'))
            raw.chop(1);
        // A new decoder for each line, so that an error is told on the line that holds it and does
        // not carry over to the next.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString line = decoder.decode(raw);
        if (decoder.hasError())
            return at(QStringLiteral("o texto não é UTF-8"));
        // Tested before the indentation, so a line of spaces alone counts as blank. It leaves the
        // current field open, and the next indented line decides what the blanks meant.
        if (line.trimmed().isEmpty()) {
            ++pendingBlanks;
            continue;
        }
        if (indented(line)) {
            if (!current)
                return at(QStringLiteral(
                    "linha recuada sem um campo antes (um campo começa no início da linha)"));
            // The name is cut back out of the origin: "caso.txt:3: caso" gives "caso", the part
            // after the last ": ".
            if (!currentLines)
                return at(QStringLiteral("o campo %1 é de uma linha só")
                              .arg(current->origin.section(QStringLiteral(": "), -1)));
            // The lines of a paragraph are joined as one; a blank line starts a new paragraph.
            // A value that starts on the next line starts there.
            if (!current->text.isEmpty())
                current->text += pendingBlanks > 0 ? QStringLiteral("\n\n") : QStringLiteral(" ");
            current->text += line.trimmed();
            pendingBlanks = 0;
            continue;
        }
        // An unindented line ends the field above it, even when it is a comment: an indented line
        // right after a '#' line is refused as having no field.
        pendingBlanks = 0;
        current = nullptr;
        if (line.startsWith(QLatin1Char('#')))
            continue;
        // Only the first colon separates, so "local: Sala 3: bancada" keeps "Sala 3: bancada" as
        // its value.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return at(QStringLiteral("falta o \":\" entre o campo e o valor (campo: valor)"));
        const QString name = line.left(colon).trimmed();
        const FieldKind* field = fieldNamed(name);
        if (!field)
            return at(QStringLiteral("campo desconhecido \"%1\"; os campos são: %2")
                          .arg(name, caseFileFields().join(QStringLiteral(", "))));
        Given value{line.mid(colon + 1).trimmed(),
                    QStringLiteral("%1:%2: %3").arg(shown).arg(number).arg(name), folder};
        if (name == QLatin1String("quesito")) {
            if (questions.size() == kQuestionLimit)
                return at(QStringLiteral("mais de %1 quesitos").arg(kQuestionLimit));
            questions.append({value, {}});
            current = &questions.back().question;
        } else if (name == QLatin1String("resposta")) {
            // An answer goes to the last question read, and its origin shows whether that question
            // has one already.
            if (questions.isEmpty() || !questions.back().answer.origin.isEmpty())
                return at(QStringLiteral("resposta sem um quesito logo antes"));
            questions.back().answer = value;
            current = &questions.back().answer;
        } else {
            // The lines seen are kept per file, so a repeat inside one file is refused while the
            // same field in the case's file replaces the laboratory's.
            if (const auto seen = lineOf.find(name); seen != lineOf.end())
                return at(QStringLiteral("o campo %1 já foi dado na linha %2")
                              .arg(name)
                              .arg(seen->second));
            lineOf[name] = number;
            into.values[name] = value;
            // Later insertions into a std::map do not move its values, so this pointer holds while
            // continuation lines are added.
            current = &into.values[name];
        }
        currentLines = field->kind == Kind::Lines;
    }
    // The list is replaced whole, never merged; a file without questions leaves those of the file
    // before it.
    if (!questions.isEmpty())
        into.questions = questions; // the case's questions, not the laboratory's
    return {};
}

// "0,45 a 0,55": two shares of P, the smaller first.
std::optional<std::pair<double, double>> bandNamed(const QString& text)
{
    // The separator needs its spaces: "0,45 a 0,55" gives two parts, which become 0.45 and 0.55,
    // while "0,45a0,55" gives one and is refused.
    const QStringList parts = text.trimmed().split(QStringLiteral(" a "));
    if (parts.size() != 2)
        return std::nullopt;
    double ends[2] = {};
    for (int i = 0; i < 2; ++i) {
        QString number = parts.at(i).trimmed();
        number.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        ends[i] = number.toDouble(&ok);
        if (!ok || number.isEmpty() || !(ends[i] >= 0.0 && ends[i] <= 1.0))
            return std::nullopt;
    }
    // Equal ends are refused as well, so "0,5 a 0,5" is no band.
    if (!(ends[0] < ends[1]))
        return std::nullopt;
    return std::pair{ends[0], ends[1]};
}

// `ok` is only ever cleared here, so a caller can read several counts and test it once. The result
// means something only while `ok` is still true.
qint64 countIn(const QJsonObject& o, const char* key, bool& ok)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // A missing key or a value that is no number becomes -1 and is refused below.
    const double d = v.toDouble(-1);
    // Up to 1e15 a double holds every whole number exactly, and sums of a few such counts fit
    // easily in a qint64.
    if (!v.isDouble() || d < 0 || d != std::floor(d) || d > 1e15)
        ok = false;
    return static_cast<qint64>(d);
}

} // namespace

QStringList caseFileFields()
{
    QStringList names;
    for (const FieldKind& f : kFields)
        names.append(QLatin1String(f.name));
    return names;
}

ValidationRead validationFromJson(const QByteArray& bytes, const QString& shown)
{
    ValidationRead read;
    const auto refuse = [&](const QString& why) {
        read.problem = QStringLiteral("%1: %2").arg(shown, why);
        return read;
    };
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return refuse(QStringLiteral("não é JSON (a saída de talumo-cli --validar --json)"));
    const QJsonObject o = document.object();
    bool ok = true;
    read.validation.cases = countIn(o, "casos_com_sexo_conhecido", ok);
    // A missing or mistyped list comes out empty and is refused with the missing ones.
    const QJsonArray methods = o.value(QLatin1String("metodos")).toArray();
    if (!ok || methods.isEmpty())
        return refuse(QStringLiteral("faltam casos_com_sexo_conhecido ou metodos: não é a saída "
                                     "de talumo-cli --validar --json"));
    for (const auto& value : methods) {
        const QJsonObject m = value.toObject();
        MethodTally t;
        t.title = m.value(QLatin1String("titulo")).toString();
        const qint64 females = countIn(m, "femininos", ok);
        const qint64 males = countIn(m, "masculinos", ok);
        t.cases = females + males;
        t.right = countIn(m, "acertos_femininos", ok) + countIn(m, "acertos_masculinos", ok);
        t.undetermined = countIn(m, "indeterminados", ok);
        // Each method must cover the same cases, and its right and undetermined ones cannot exceed
        // them; the remainder are wrong verdicts. With 100 cases, 60 females and 40 males add up;
        // 90 right and 6 undetermined leave 4 wrong.
        if (!ok || t.cases != read.validation.cases || t.right + t.undetermined > t.cases)
            return refuse(QStringLiteral("as contagens do método \"%1\" não fecham com as %2 "
                                         "linhas de sexo conhecido")
                              .arg(t.title)
                              .arg(read.validation.cases));
        if (const QString problem = unprintable(t.title, true); !problem.isEmpty())
            return refuse(QStringLiteral("o título de um método: ") + problem);
        read.validation.methods.append(t);
    }
    // Taken over the exact bytes of the file, so the same figures with other spacing give another
    // digest. The date of the run is not set here; caseRecord() adds it.
    read.validation.digest =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    return read;
}

CaseRecord caseRecord(const Request& request, const QString& observations)
{
    CaseRecord record;
    Fields parsed;
    // The order gives the precedence: the second file writes over the first in the same map.
    for (const QString& file : {request.labFile, request.caseFile}) {
        if (file.isEmpty())
            continue;
        if (QString problem = parseCaseFile(file, parsed); !problem.isEmpty())
            return {{}, problem};
    }
    // The options, over the files.
    const auto option = [&](const char* name, const QString& text) {
        // An empty option counts as not given and leaves the files' value in place.
        if (!text.isEmpty())
            parsed.values[QLatin1String(name)] = {
                text, QStringLiteral("--") + QLatin1String(name), {}};
    };
    option("caso", request.caseId);
    option("examinador", request.examiner);
    option("instituicao", request.institution);
    option("registro", request.registration);
    option("medido-por", request.measuredBy);
    option("instrumento", request.instrument);
    option("local", request.place);
    // These replace a file's value even when empty. Each name must be in kFields, because the loop
    // below uses fieldNamed() without a null test, and it cannot be quesito or resposta, which
    // have no member to go to.
    for (const auto& [name, text] : request.reportFields)
        parsed.values[name] = {text, QStringLiteral("--") + name, {}};
    // The request decides, not the text: an observations file that gave an empty text still
    // replaces the files' observacoes.
    if (!request.observations.isEmpty() || !request.observationsFile.isEmpty())
        parsed.values[QStringLiteral("observacoes")] = {
            observations,
            request.observationsFile.isEmpty() ? QStringLiteral("--observacoes")
                                               : QStringLiteral("--observacoes-arquivo"),
            {}};

    ReportInfo& info = record.info;
    QDate validationRun;
    const auto fail = [&](const Given& g, const QString& why) {
        record.problem = g.origin + QStringLiteral(": ") + why;
        return record;
    };
    // A text as the report prints it, or empty with record.problem set.
    const auto checked = [&](const Given& g, Kind kind, qsizetype limit, bool& good) -> QString {
        // Success goes through `good` because an empty text can be a valid result. It is set to
        // true on entry, so a caller must look at it before the next call.
        good = true;
        QString text = g.text;
        if (kind == Kind::Lines) {
            const Observations o = linesFromText(text, limit);
            if (!o.problem.isEmpty()) {
                fail(g, o.problem);
                good = false;
                return {};
            }
            text = o.text;
        }
        const QString problem = unprintable(text, kind == Kind::Identity, kind == Kind::Lines);
        if (!problem.isEmpty()) {
            fail(g, problem);
            good = false;
            return {};
        }
        return text;
    };
    // The map goes by name, not by line, so with several bad values the first one reported is the
    // first in that order.
    for (const auto& [name, given] : parsed.values) {
        const Kind kind = fieldNamed(name)->kind;
        bool good = true;
        if (kind == Kind::Date) {
            const QDate day = dateNamed(given.text.trimmed());
            if (!day.isValid())
                return fail(
                    given, QStringLiteral("use AAAA-MM-DD ou DD/MM/AAAA, com uma data que existe"));
            if (name == QLatin1String("data-exame"))
                info.examined = day;
            else if (name == QLatin1String("data-recebimento"))
                info.received = day;
            else
                validationRun = day;
            continue;
        }
        if (kind == Kind::Band) {
            info.undecided = bandNamed(given.text);
            if (!info.undecided)
                return fail(given, QStringLiteral("use dois valores de P de 0 a 1, o menor "
                                                  "primeiro, como em 0,45 a 0,55"));
            continue;
        }
        if (kind == Kind::Path) {
            QString path = given.text;
            // Only a path from a case file has a folder: "validacao: v.json" in /casos/12/caso.txt
            // opens /casos/12/v.json, while one from an option is left to the working directory.
            if (!given.folder.isEmpty() && QDir::isRelativePath(path))
                path = given.folder + QLatin1Char('/') + path;
            QByteArray bytes;
            if (QString problem = readBounded(path, kValidationFileLimit, bytes);
                !problem.isEmpty())
                return fail(given, problem);
            ValidationRead read = validationFromJson(bytes, shownPath(path));
            if (!read.problem.isEmpty())
                return fail(given, read.problem);
            info.validation = read.validation;
            continue;
        }
        // The limit counts only for fields of several lines; checked() does not use it for the
        // others.
        const QString text = checked(
            given, kind, name == QLatin1String("observacoes") ? kObservationsLimit : kLongTextLimit,
            good);
        if (!good)
            return record;
        // A new text field needs a row here as well as in kFields, since at() throws for a name it
        // does not hold.
        static const std::map<QString, QString ReportInfo::*> members{
            {QStringLiteral("caso"), &ReportInfo::caseId},
            {QStringLiteral("numero-relatorio"), &ReportInfo::reportNumber},
            {QStringLiteral("instituicao"), &ReportInfo::institution},
            {QStringLiteral("endereco"), &ReportInfo::address},
            {QStringLiteral("autoridade"), &ReportInfo::requester},
            {QStringLiteral("requisicao"), &ReportInfo::requestNumber},
            {QStringLiteral("vestigio"), &ReportInfo::evidenceId},
            {QStringLiteral("examinador"), &ReportInfo::examiner},
            {QStringLiteral("registro"), &ReportInfo::registration},
            {QStringLiteral("revisor"), &ReportInfo::reviewer},
            {QStringLiteral("medido-por"), &ReportInfo::measuredBy},
            {QStringLiteral("instrumento"), &ReportInfo::instrument},
            {QStringLiteral("local"), &ReportInfo::place},
            {QStringLiteral("observacoes"), &ReportInfo::observations},
            {QStringLiteral("conclusao"), &ReportInfo::conclusion},
        };
        info.*members.at(name) = text;
    }
    // This comes after the loop, so it wins over data-exame from any source, though a malformed
    // data-exame has already been refused.
    if (request.examined.isValid())
        info.examined = request.examined;
    // "data-validacao" comes before "validacao" in the map, so its date waits in validationRun
    // until the figures exist. Without figures the date is dropped; without a date, the run's day
    // stays invalid.
    if (info.validation)
        info.validation->run = validationRun;
    for (const GivenQuestion& q : parsed.questions) {
        bool good = true;
        Question question;
        question.question = checked(q.question, Kind::Lines, kLongTextLimit, good);
        // The test of `good` comes first because checked() would set it to true again and hide a
        // bad question.
        if (good && !q.answer.origin.isEmpty())
            question.answer = checked(q.answer, Kind::Lines, kLongTextLimit, good);
        if (!good)
            return record;
        if (question.question.trimmed().isEmpty())
            return fail(q.question, QStringLiteral("o quesito está vazio"));
        info.questions.append(question);
    }
    // Catches a caso never given, which the loop over the given values cannot see.
    if (info.caseId.trimmed().isEmpty()) {
        record.problem = QStringLiteral(
            "o relatório precisa da identificação do caso: --caso ID, ou caso: no arquivo do caso");
    }
    return record;
}

} // namespace talumo::batch
