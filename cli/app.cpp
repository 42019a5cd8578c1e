// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/app.h"

#include "cli/arguments.h"
#include "cli/case_file.h"
#include "cli/collection/batch.h"
#include "cli/collection/csv_rows.h"
#include "cli/collection/exit_status.h"
#include "cli/collection/native_file.h"
#include "cli/collection/output_file.h"
#include "cli/collection/parallel_run.h"
#include "cli/collection/runner.h"
#include "cli/reference_digest.h"
#include "cli/report.h"
#include "cli/sheets/sheet_reader.h"
#include "cli/sheets/xlsx_writer.h"
#include "cli/signing.h"
#include "cli/single.h"
#include "cli/usage.h"
#include "cli/validation_report.h"
#include "estimation/estimate.h"
#include "estimation/format.h"
#include "estimation/measurement.h"
#include "faces/carried_faces.h"
#include "talumo/version.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QThread>
#include <QTranslator>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>

namespace talumo::batch {

namespace {

int status(ExitStatus s)
{
    return static_cast<int>(s);
}

void say(std::string_view line)
{
    std::string text = "talumo-cli: ";
    text += line;
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void say(const QString& line)
{
    say(line.toStdString());
}

int usageError(const QString& line)
{
    say(line);
    say(std::string_view("use --help para ver o uso"));
    return status(ExitStatus::Failed);
}

// Standard output, every write checked: a full disk or a closed pipe is an error, not a
// silent success.
class StandardOutput {
public:
    StandardOutput() { out_.openStandardOutput(); }
    void write(std::string_view text) { out_.write(text); }
    void write(const QByteArray& text)
    {
        out_.write(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    }
    OutputFile& file() { return out_; }
    // The status to exit with: `s`, or Failed (with the message) when a write failed.
    int finish(ExitStatus s)
    {
        if (out_.failed()) {
            say(out_.error());
            return status(ExitStatus::Failed);
        }
        return status(s);
    }

private:
    OutputFile out_;
};

// The decimal mark of the user's regional settings, as the windows use it.
char systemDecimalMark()
{
    return decimalMarkOf(QLocale::system().decimalPoint().toStdU16String());
}

std::string_view label(int k)
{
    return kMeasurementNames[static_cast<std::size_t>(k)].label;
}

class FileSource final : public Source {
public:
    // `head`: the file's first bytes, already read to tell its kind; they come first.
    FileSource(std::FILE* file, std::string head) : file_(file), head_(std::move(head)) {}
    long read(char* buffer, std::size_t size) override
    {
        if (at_ < head_.size()) {
            const std::size_t n = std::min(size, head_.size() - at_);
            std::memcpy(buffer, head_.data() + at_, n);
            at_ += n;
            return static_cast<long>(n);
        }
        const std::size_t n = std::fread(buffer, 1, size, file_);
        if (n == 0 && std::ferror(file_)) {
            error = errno;
            return -1;
        }
        return static_cast<long>(n);
    }
    int error = 0;

private:
    std::FILE* file_;
    std::string head_;
    std::size_t at_ = 0;
};

class OutputSink final : public Sink {
public:
    explicit OutputSink(OutputFile& out) : out_(out) {}
    bool write(std::string_view bytes) override { return out_.write(bytes); }

private:
    OutputFile& out_;
};

QString openError(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("arquivo não encontrado");
    case EACCES:
        return QStringLiteral("sem permissão de leitura");
    case EISDIR:
        return QStringLiteral("é uma pasta, não um arquivo");
    default:
        return QString::fromStdString(errorText(error));
    }
}

bool isFolder(const QString& path)
{
    std::error_code ec;
    return std::filesystem::is_directory(fileSystemPath(pathBytes(path).toStdString()), ec);
}

// Whether two paths name one file: the same name, a hard link or a symbolic link to it.
bool samePath(const QString& a, const QString& b)
{
    const std::filesystem::path pa = fileSystemPath(pathBytes(a).toStdString());
    const std::filesystem::path pb = fileSystemPath(pathBytes(b).toStdString());
    std::error_code ec;
    const bool same = std::filesystem::equivalent(pa, pb, ec);
    if (!ec)
        return same;
    // Neither exists yet: the names all the same.
    return std::filesystem::absolute(pa, ec).lexically_normal() ==
           std::filesystem::absolute(pb, ec).lexically_normal();
}

// Whether the regular file `in` reads is the file `out` (a descriptor, or else a path) names:
// the same device and inode, as with `--csv - -o in.csv < in.csv` or `--csv in.csv >> in.csv`.
// A pipe or a terminal is no file that the output could replace or grow.
bool sameFile(std::FILE* in, int out, const QString& path = QString())
{
    return sameOpenFile(fileno(in), out, pathBytes(path).toStdString());
}

// The observations the report prints: the option's text, or the file's, read as UTF-8.
Observations readObservations(const Request& request)
{
    if (request.observationsFile.isEmpty())
        return observationsFromText(request.observations);
    const QString path = shownPath(request.observationsFile);
    if (isFolder(request.observationsFile))
        return {{}, QStringLiteral("%1: %2").arg(path, openError(EISDIR))};
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        openFile(pathBytes(request.observationsFile).toStdString(), "rb"), &std::fclose);
    if (!file)
        return {{}, QStringLiteral("%1: %2").arg(path, openError(errno))};
    // Four bytes a character at most, and a byte order mark: a longer file is too long.
    QByteArray bytes(4 * kObservationsLimit + 4, Qt::Uninitialized);
    const std::size_t n =
        std::fread(bytes.data(), 1, static_cast<std::size_t>(bytes.size()), file.get());
    if (std::ferror(file.get()))
        return {{},
                QStringLiteral("%1: erro de leitura: %2")
                    .arg(path, QString::fromStdString(errorText(errno)))};
    if (n == static_cast<std::size_t>(bytes.size()))
        return {{},
                QStringLiteral("%1: as observações passam de %2 caracteres")
                    .arg(path)
                    .arg(kObservationsLimit)};
    bytes.truncate(static_cast<qsizetype>(n));
    Observations o = observationsFromUtf8(bytes);
    if (!o.problem.isEmpty())
        o.problem = QStringLiteral("%1: %2").arg(path, o.problem);
    return o;
}

// Whether the report can be drawn and the measurements' texts printed (the record's own texts
// are checked by caseRecord()); if not, says why.
bool reportTextsPrint(const Request& request)
{
    if (!facesReady()) {
        say(std::string_view(
            "as fontes do relatório não puderam ser carregadas; nada foi gravado"));
        return false;
    }
    // A measurement's text is quoted in its warning.
    for (int k = 1; k <= kMeasurementCount; ++k) {
        const QString problem = unprintable(request.values.at(k - 1), false);
        if (!problem.isEmpty()) {
            say(QStringLiteral("a medida %1: ").arg(QString::fromUtf8(label(k))) + problem);
            return false;
        }
    }
    return true;
}

ExitStatus oneSkull(const Request& request, StandardOutput& out)
{
    const char mark = systemDecimalMark();
    const SkullReading reading = readSkull(request.values, mark);
    if (!reading.error.empty()) {
        say(reading.error);
        return ExitStatus::Failed;
    }
    for (int k = 1; k <= kMeasurementCount; ++k) {
        for (const std::string& warning : reading.warnings[static_cast<std::size_t>(k)])
            say("aviso: " + std::string(label(k)) + ": " + warning);
    }
    const bool wantsReport = !request.report.isEmpty();
    Observations observations;
    CaseRecord record;
    if (wantsReport) {
        if (!reportTextsPrint(request))
            return ExitStatus::Failed;
        if (!request.observationsFile.isEmpty() &&
            samePath(request.report, request.observationsFile)) {
            say(QStringLiteral("o relatório não pode ser o próprio arquivo de observações (%1)")
                    .arg(shownPath(request.report)));
            return ExitStatus::Failed;
        }
        for (const QString& input : {request.labFile, request.caseFile}) {
            if (!input.isEmpty() && samePath(request.report, input)) {
                say(QStringLiteral("o relatório não pode ser gravado sobre um arquivo de dados que "
                                   "ele lê (%1)")
                        .arg(shownPath(request.report)));
                return ExitStatus::Failed;
            }
        }
        observations = readObservations(request);
        const QString option = request.observationsFile.isEmpty()
                                   ? QStringLiteral("--observacoes")
                                   : QStringLiteral("--observacoes-arquivo");
        if (observations.problem.isEmpty())
            observations.problem = unprintable(observations.text, false, true);
        if (!observations.problem.isEmpty()) {
            say(option + QStringLiteral(": ") + observations.problem);
            return ExitStatus::Failed;
        }
        record = caseRecord(request, observations.text);
        if (!record.problem.isEmpty()) {
            say(record.problem);
            return ExitStatus::Failed;
        }
    }

    const EstimationResult r = estimate(reading.values);
    if (request.json)
        out.write(resultJson(r, mark));
    else
        out.write(resultText(r, mark));

    if (wantsReport) {
        ReportInfo& info = record.info;
        info.decimalMark = mark;
        QByteArray bytes = reportPdf(info, reading, r);
        if (!request.signNick.isEmpty()) {
            // Signed before anything is written: a failed signature leaves the earlier file.
            const SignedPdf signedPdf =
                signPdf(bytes, {request.signNick, request.nssDatabase, request.pinDescriptor,
                                QStringLiteral("Relatório nº ") + reportNumberOf(info)});
            if (!signedPdf.problem.isEmpty()) {
                say(QStringLiteral("--assinar: ") + signedPdf.problem +
                    QStringLiteral("; nada foi gravado"));
                return ExitStatus::Failed;
            }
            bytes = signedPdf.pdf;
        }
        OutputFile pdf;
        if (!pdf.open(pathBytes(request.report).toStdString()) || !pdf.write(bytes.toStdString()) ||
            !pdf.commit()) {
            say(pdf.error());
            return ExitStatus::Failed;
        }
    }
    return ExitStatus::Done;
}

bool hasSpreadsheetName(const QString& path)
{
    for (const char* suffix : {".xlsx", ".xlsm", ".ods"}) {
        if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

ExitStatus failInput(const QString& inName, const QString& why)
{
    say(QStringLiteral("%1: %2").arg(inName, why));
    return ExitStatus::Failed;
}

// A collection's input, opened, with its first bytes read.
struct CollectionInput {
    std::FILE* in = stdin;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> owned{nullptr, &std::fclose};
    std::string head;
    bool spreadsheet = false;
};

// Opens the input and tells a spreadsheet's container from text by its first bytes; false once
// the reason is said.
bool openInput(const Request& request, const QString& inName, CollectionInput& input)
{
    const QString& inPath = request.input;
    const auto failIn = [&](const QString& why) {
        failInput(inName, why);
        return false;
    };
    std::string& head = input.head;
    if (inPath == QLatin1String("-")) {
        // A spreadsheet's container is read from its end: it needs the file itself.
        head.resize(8);
        head.resize(std::fread(head.data(), 1, head.size(), input.in));
        if (kindOfHead(head) != FileKind::Other)
            return failIn(QStringLiteral("é uma planilha, que não pode vir da entrada padrão; dê "
                                         "o nome do arquivo em --entrada"));
    } else {
        if (isFolder(inPath))
            return failIn(openError(EISDIR));
        input.owned.reset(openFile(pathBytes(inPath).toStdString(), "rb"));
        if (!input.owned)
            return failIn(openError(errno));
        input.in = input.owned.get();
        // The first bytes tell a spreadsheet's container from text, whatever the name says.
        head.resize(8);
        head.resize(std::fread(head.data(), 1, head.size(), input.in));
        switch (kindOfHead(head)) {
        case FileKind::Zip:
            // Opened again by its name and read from its end: a pipe's bytes would be gone.
            if (!isRegularFile(fileno(input.in)))
                return failIn(QStringLiteral(
                    "é uma planilha, que precisa ser um arquivo comum (um pipe ou um dispositivo "
                    "não pode ser lido a partir do fim); grave-a num arquivo e dê o nome dele em "
                    "--entrada"));
            input.spreadsheet = true;
            break;
        case FileKind::OleCompound:
            return failIn(QStringLiteral(
                "é uma planilha protegida por senha ou do Excel 97-2003 (.xls); salve-a "
                "sem senha como .xlsx, .ods ou .csv"));
        case FileKind::Other:
            if (hasSpreadsheetName(inPath)) {
                return failIn(
                    QStringLiteral("não é uma planilha XLSX nem ODS (não é um arquivo zip); se for "
                                   "texto, dê-lhe o nome .csv"));
            }
            break;
        }
    }
    if (!input.spreadsheet && !request.sheet.isEmpty())
        return failIn(QStringLiteral(
            "--planilha só vale com uma planilha XLSX ou ODS, e esta entrada é CSV"));
    return true;
}

// Opens the output the request names: its file, standard output, or none (validation alone);
// false once the reason is said, an output that is the input itself among them.
bool openOutput(const Request& request, std::FILE* in, StandardOutput& standardOutput,
                OutputFile& file, OutputFile*& output)
{
    const bool toFile = request.wantsOutputFile();
    const bool fromStdin = request.input == QLatin1String("-");
    if (toFile &&
        (fromStdin ? sameFile(in, -1, request.output) : samePath(request.input, request.output))) {
        say(QStringLiteral("a saída não pode ser o próprio arquivo de entrada (%1)")
                .arg(shownPath(request.output)));
        return false;
    }
    // Appended to its own input, the run would read what it writes, without end.
    if (!toFile && !request.validate && sameFile(in, fileno(stdout))) {
        say(QStringLiteral("a saída padrão é o próprio arquivo de entrada; grave a saída em outro "
                           "arquivo (-o ARQUIVO)"));
        return false;
    }
    if (toFile) {
        if (!file.open(pathBytes(request.output).toStdString())) {
            say(file.error());
            return false;
        }
        output = &file;
    } else if (!request.validate) {
        output = &standardOutput.file();
    }
    return true;
}

// The writer of the rows, XLSX or CSV, over `output`; false once the reason is said.
bool openWriter(const Request& request, OutputFile* output, std::unique_ptr<OutputSink>& sink,
                std::unique_ptr<RowWriter>& writer, XlsxRowWriter*& workbook)
{
    if (output && request.outputFormat == Request::Format::Xlsx) {
        auto w = std::make_unique<XlsxRowWriter>();
        XlsxScratch scratch;
        scratch.memory = request.scratchInMemory;
        scratch.folder = pathBytes(request.scratchFolder).toStdString();
        if (!w->open(scratch)) {
            say(QStringLiteral("não foi possível gravar %1: %2")
                    .arg(QString::fromStdString(output->name()),
                         QString::fromStdString(w->error())));
            return false;
        }
        workbook = w.get();
        writer = std::move(w);
    } else if (output) {
        sink = std::make_unique<OutputSink>(*output);
        writer = std::make_unique<CsvRowWriter>(*sink);
    }
    return true;
}

Options collectionOptions(const Request& request)
{
    Options options;
    options.validate = request.validate;
    options.outputDelimiter = request.outputDelimiter;
    options.outputDecimalMark = request.outputDecimalMark;
    options.threads = request.threads
                          ? request.threads
                          : static_cast<unsigned>(std::max(1, QThread::idealThreadCount()));
    return options;
}

// The run: a CSV collection written as CSV (or not written) is read in parts on every core; a
// spreadsheet's rows, and rows going into one, come one by one.
Result runCollection(RowSource* source, FileSource* csvFile, OutputSink* sink, RowWriter* writer,
                     const Options& options, const Diagnostics& tell)
{
    try {
        return source                ? run(*source, writer, options, tell)
               : options.threads > 1 ? runInParts(*csvFile, sink, options, tell)
                                     : run(*csvFile, sink, options, tell);
    } catch (const std::bad_alloc&) {
        // A memory limit met by a long record or many threads: a failure like any other, the
        // earlier output left as it was.
        Result result;
        result.outcome = ExitStatus::Failed;
        result.reason = std::string(kOutOfMemory);
        return result;
    }
}

// The sheet the request names, opened, its notice said; null once the reason is said. `inName`
// then names the sheet too.
std::unique_ptr<SheetSource> openSheet(const Request& request, QString& inName)
{
    auto sheet = std::make_unique<SheetSource>();
    if (!sheet->open(pathBytes(request.input).toStdString(), request.sheet.toStdString())) {
        failInput(inName, QString::fromStdString(sheet->failure()));
        return nullptr;
    }
    inName += QStringLiteral(" (folha \"%1\")").arg(QString::fromStdString(sheet->sheetName()));
    if (!sheet->notice().empty())
        say(QStringLiteral("%1: %2").arg(shownPath(request.input),
                                         QString::fromStdString(sheet->notice())));
    return sheet;
}

// The validation's tables on standard output, as text or JSON.
void writeValidation(const Request& request, const Result& result, StandardOutput& out)
{
    if (request.json)
        out.write(validationJson(result.validation, systemDecimalMark()));
    else
        out.write(validationText(result.validation, systemDecimalMark()));
}

ExitStatus collection(const Request& request, StandardOutput& standardOutput)
{
    const QString& inPath = request.input;
    QString inName =
        inPath == QLatin1String("-") ? QStringLiteral("entrada padrão") : shownPath(inPath);
    const auto failIn = [&](const QString& why) { return failInput(inName, why); };
    CollectionInput input;
    if (!openInput(request, inName, input))
        return ExitStatus::Failed;
    OutputFile file;
    OutputFile* output = nullptr;
    if (!openOutput(request, input.in, standardOutput, file, output))
        return ExitStatus::Failed;

    std::unique_ptr<RowSource> source;
    std::optional<FileSource> csvFile;
    if (input.spreadsheet) {
        input.owned.reset();
        source = openSheet(request, inName);
        if (!source)
            return ExitStatus::Failed;
    } else {
        csvFile.emplace(input.in, std::move(input.head));
    }

    std::unique_ptr<OutputSink> sink;
    std::unique_ptr<RowWriter> writer;
    XlsxRowWriter* workbook = nullptr;
    if (!openWriter(request, output, sink, writer, workbook))
        return ExitStatus::Failed;
    const auto failOut = [&](const std::string& why) {
        if (output->failed()) {
            if (output == &file)
                say(file.error()); // standard output's failure is told at the end
        } else {
            say("não foi possível gravar " + output->name() + ": " + why);
        }
        file.discard();
        return ExitStatus::Failed;
    };

    const Options options = collectionOptions(request);
    const Diagnostics tell = [](std::string_view line) { say(line); };
    if (!source && workbook)
        source = std::make_unique<CsvRowSource>(*csvFile, tell);
    const Result result = runCollection(source.get(), csvFile ? &*csvFile : nullptr, sink.get(),
                                        writer.get(), options, tell);
    if (result.outcome == ExitStatus::Failed) {
        if (result.outputFailed)
            return failOut(result.reason);
        file.discard();
        if (csvFile && csvFile->error != 0)
            return failIn(QStringLiteral("erro de leitura: %1")
                              .arg(QString::fromStdString(errorText(csvFile->error))));
        return failIn(QString::fromStdString(result.reason));
    }
    if (workbook) {
        if (request.validate)
            workbook->addValidation(result.validation);
        if (!workbook->finish(*output))
            return failOut(workbook->error());
    }
    if (request.wantsOutputFile() && !file.commit()) {
        say(file.error());
        return ExitStatus::Failed;
    }
    say(summary(result, output != nullptr));
    if (request.validate)
        writeValidation(request, result, standardOutput);
    return result.outcome;
}

QtMessageHandler qtHandler = nullptr;

// Qt's note that XDG_RUNTIME_DIR is not set (usual in batch jobs and containers) says nothing
// about the results; every other message of Qt reaches stderr as usual.
void filterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    // The report opens no window, so the display scaling that the Windows platform could not set
    // (wine, or an older Windows, has no per-monitor scaling of the second kind) is nothing to
    // tell.
    if (message.startsWith(QLatin1String("SetProcessDpiAwarenessContext(")))
        return;
    if (qtHandler) {
        qtHandler(type, context, message);
        return;
    }
    say(qFormatLogMessage(type, context, message));
}

} // namespace

int runCommand(int argc, char** argv)
{
#ifdef SIGXFSZ
    // Past a file size limit (ulimit -f), a write fails with EFBIG and is told like any other,
    // instead of the signal ending the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    qtHandler = qInstallMessageHandler(filterQtMessages);
    bool wantsReport = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--")
            break;
        if (arg == "--relatorio" || arg.starts_with("--relatorio="))
            wantsReport = true;
    }
    // The report is drawn with the GUI module's fonts and painter, but never needs a display. On
    // Windows the offscreen platform has no font database that takes the carried faces: the
    // Windows platform does, with FreeType (the engine of Linux), and shows no window either.
    std::unique_ptr<QCoreApplication> app;
    if (wantsReport) {
#ifdef _WIN32
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        if (platform.isEmpty() || platform == "offscreen")
            qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
#else
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("talumo-cli"));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(kVersion));

    // Qt's own messages (a missing value of an option) in Portuguese.
    QTranslator qtMessages;
    if (qtMessages.load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtMessages);

    // The arguments as bytes: QCoreApplication::arguments() would make a file name that is not
    // UTF-8 another name. Qt's own options (-platform ...) are gone from argv by now.
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    const Parsed parsed = parseArguments(arguments);
    if (wantsReport)
        faces::addCarriedFaces(); // the report is drawn in them alone
    if (!parsed.request)
        return usageError(parsed.refusal);
    const Request& request = *parsed.request;
    StandardOutput out;
    switch (request.mode) {
    case Request::Mode::Help:
        out.write(kUsage);
        return out.finish(ExitStatus::Done);
    case Request::Mode::Version:
        out.write("talumo-cli " + std::string(kVersion) + "\n");
        return out.finish(ExitStatus::Done);
    case Request::Mode::Constants:
        out.write(canonicalReferenceText());
        out.write("SHA-256 " + referenceDigest() + "\n");
        return out.finish(ExitStatus::Done);
    case Request::Mode::OneSkull:
        return out.finish(oneSkull(request, out));
    case Request::Mode::Collection:
        try {
            return out.finish(collection(request, out));
        } catch (const std::bad_alloc&) {
            // Under a memory limit (ulimit -v): the outputs were discarded on the way out.
            say(std::string_view("não há memória suficiente para terminar; nada foi gravado"));
            return status(ExitStatus::Failed);
        }
    }
    return status(ExitStatus::Failed);
}

} // namespace talumo::batch
