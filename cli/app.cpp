// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/app.h"

#include "cli/batch.h"
#include "cli/reference_digest.h"
#include "cli/report.h"
#include "cli/single.h"
#include "cli/text_util.h"
#include "cli/validation_report.h"
#include "estimation/estimate.h"
#include "estimation/format.h"
#include "estimation/measurement.h"
#include "estimation/reading.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTranslator>

#ifdef __linux__
#include <fcntl.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#ifndef TALUMO_CLI_VERSION
#define TALUMO_CLI_VERSION "0"
#endif

namespace talumo::batch {

namespace {

constexpr int kDone = 0;
constexpr int kRowErrors = 1;
constexpr int kFailed = 2;

constexpr std::string_view kUsage = R"(Uso:
  talumo-cli [--json] [--] PalMD-PalME Fi-Enp SfzD-SfzE B-L
  talumo-cli --relatorio caso.pdf --caso ID [--examinador TEXTO] [--json] PalMD-PalME Fi-Enp SfzD-SfzE B-L
  talumo-cli --csv entrada.csv [-o saida.csv]
  talumo-cli --csv entrada.csv --validar [--json] [-o saida.csv]
  talumo-cli --constantes | --help | --version

Estima o sexo de um crânio seco a partir de quatro distâncias em milímetros, pelos três métodos
do TALUMO: regressão logística, par de funções discriminantes e limites de confiança.

Um crânio:
  As quatro medidas, na ordem acima, são lidas como nas janelas do programa (só o ponto
  separa decimais: "33,5" é lido como 33). Mostra as frases de resultado, o logito e a
  probabilidade, com o separador decimal do sistema. Valores negativos vêm depois de --.

Opções:
  --json               resultado (ou a validação) como um objeto JSON
  --csv ARQUIVO        estima cada linha de um arquivo CSV ("-" é a entrada padrão)
  -o, --saida ARQUIVO  grava o CSV estimado em ARQUIVO (sem -o: na saída padrão)
  --validar            compara os vereditos com a coluna "sexo" (ou "sex") do arquivo
  --relatorio ARQUIVO  grava um relatório do caso em PDF
  --caso ID            identificação do caso, no relatório
  --examinador TEXTO   nome do examinador, no relatório
  --constantes         mostra as constantes de referência e a sua soma SHA-256
  -h, --help           mostra esta ajuda
  -V, --version        mostra a versão

Estado de saída: 0 tudo estimado; 1 alguma linha do CSV com erro; 2 nada pôde ser feito
(argumentos inválidos, arquivo ausente, ilegível, vazio ou sem as quatro colunas de medidas).
Documentação completa: docs/talumo-cli.md.
)";

void writeOut(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void writeOut(const QByteArray& text)
{
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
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
    return kFailed;
}

// The decimal mark of the user's regional settings, as the windows use it.
char systemDecimalMark()
{
    const QString mark = QLocale::system().decimalPoint();
    return mark.size() == 1 && mark.at(0).unicode() < 0x80 ? mark.at(0).toLatin1() : '.';
}

std::string_view label(int k)
{
    return kMeasurementNames[static_cast<std::size_t>(k)].label;
}

class FileSource final : public Source {
public:
    explicit FileSource(std::FILE* file) : file_(file) {}
    long read(char* buffer, std::size_t size) override
    {
        const std::size_t n = std::fread(buffer, 1, size, file_);
        if (n == 0 && std::ferror(file_))
            return -1;
        return static_cast<long>(n);
    }

private:
    std::FILE* file_;
};

class StdoutSink final : public Sink {
public:
    bool write(std::string_view bytes) override
    {
        return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    }
};

class SaveFileSink final : public Sink {
public:
    explicit SaveFileSink(QSaveFile& file) : file_(file) {}
    bool write(std::string_view bytes) override
    {
        if (file_.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
            return false;
        written_ += static_cast<qint64>(bytes.size());
#ifdef __linux__
        // Start writing the finished part to disk now, so that the sync at the commit has
        // little left to wait for.
        if (written_ - started_ >= kWritebackStep && file_.flush()) {
            ::sync_file_range(file_.handle(), started_, written_ - started_, SYNC_FILE_RANGE_WRITE);
            started_ = written_;
        }
#endif
        return true;
    }

private:
    static constexpr qint64 kWritebackStep = qint64{8} << 20;
    QSaveFile& file_;
    qint64 written_ = 0;
    qint64 started_ = 0;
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
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

bool samePath(const QString& a, const QString& b)
{
    std::error_code ec;
    const bool same = std::filesystem::equivalent(std::filesystem::path(QFile::encodeName(a).toStdString()),
                                                  std::filesystem::path(QFile::encodeName(b).toStdString()), ec);
    if (!ec)
        return same;
    // The output does not exist yet, so it cannot be the input; compare the names all the same.
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

struct Arguments {
    QCommandLineOption json{QStringLiteral("json")};
    QCommandLineOption csv{QStringLiteral("csv"), QString(), QStringLiteral("arquivo")};
    QCommandLineOption output{{QStringLiteral("o"), QStringLiteral("saida")}, QString(), QStringLiteral("arquivo")};
    QCommandLineOption validate{QStringLiteral("validar")};
    QCommandLineOption report{QStringLiteral("relatorio"), QString(), QStringLiteral("arquivo")};
    QCommandLineOption caseId{QStringLiteral("caso"), QString(), QStringLiteral("id")};
    QCommandLineOption examiner{QStringLiteral("examinador"), QString(), QStringLiteral("texto")};
    QCommandLineOption constants{QStringLiteral("constantes")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("ajuda")}};
    QCommandLineOption version{{QStringLiteral("V"), QStringLiteral("version"), QStringLiteral("versao")}};
    QCommandLineParser parser;

    Arguments()
    {
        parser.addOptions({json, csv, output, validate, report, caseId, examiner, constants, help, version});
    }
};

int oneSkull(const Arguments& a)
{
    const QStringList values = a.parser.positionalArguments();
    if (values.size() != kMeasurementCount) {
        return usageError(QStringLiteral("são precisas as quatro medidas (PalMD-PalME Fi-Enp SfzD-SfzE B-L); "
                                         "foram dadas %1")
                              .arg(values.size()));
    }
    if (!a.parser.isSet(a.report) && (a.parser.isSet(a.caseId) || a.parser.isSet(a.examiner)))
        return usageError(QStringLiteral("--caso e --examinador só valem com --relatorio"));
    if (a.parser.isSet(a.report) && a.parser.value(a.caseId).trimmed().isEmpty())
        return usageError(QStringLiteral("o relatório precisa da identificação do caso: --caso ID"));

    const char mark = systemDecimalMark();
    MeasurementSet m;
    for (int k = 1; k <= kMeasurementCount; ++k) {
        const std::string text = values.at(k - 1).toStdString();
        if (isBlank(text)) {
            say("As medidas devem ser digitadas! " + std::string(label(k)) + " está em branco");
            return kFailed;
        }
        const Reading reading = readLeadingNumber(text);
        if (!isComputable(reading.value)) {
            say(std::string(label(k)) + ": número grande demais para o cálculo");
            return kFailed;
        }
        if (reading.consumed == 0) {
            say("aviso: " + std::string(label(k)) + ": " + quotedForMessage(text) +
                " não começa por um número e foi lido como 0, como nas janelas");
        } else if (!trimBlanks(std::string_view(text).substr(reading.consumed)).empty()) {
            say("aviso: " + std::string(label(k)) + ": " + quotedForMessage(text) + " foi lido como " +
                std::string(formatGeneral(reading.value, mark).view()) + " (só o ponto separa os decimais)");
        }
        m[k] = reading.value;
        const std::string warning = plausibilityWarning(k, reading.value, mark);
        if (!warning.empty())
            say("aviso: " + std::string(label(k)) + ": " + warning);
    }

    const EstimationResult r = estimate(m, mark);
    if (a.parser.isSet(a.json))
        writeOut(resultJson(r));
    else
        writeOut(resultText(r, mark));

    if (a.parser.isSet(a.report)) {
        ReportInfo info;
        info.caseId = a.parser.value(a.caseId);
        info.examiner = a.parser.value(a.examiner);
        info.when = QDateTime::currentDateTime();
        info.decimalMark = mark;
        QString error;
        const QString path = a.parser.value(a.report);
        if (!writeReport(path, info, r, &error)) {
            say(QStringLiteral("não foi possível gravar o relatório %1: %2").arg(path, error));
            return kFailed;
        }
    }
    return kDone;
}

int collection(const Arguments& a)
{
    if (!a.parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("com --csv não se dão medidas na linha de comando"));
    if (a.parser.isSet(a.report) || a.parser.isSet(a.caseId) || a.parser.isSet(a.examiner))
        return usageError(QStringLiteral("o relatório em PDF é de um crânio só; não vale com --csv"));
    const bool validate = a.parser.isSet(a.validate);
    if (a.parser.isSet(a.json) && !validate)
        return usageError(QStringLiteral("com --csv, --json só vale junto com --validar"));

    const QString inPath = a.parser.value(a.csv);
    std::FILE* in = stdin;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> owned(nullptr, &std::fclose);
    if (inPath != QLatin1String("-")) {
        const QFileInfo info(inPath);
        if (info.isDir()) {
            say(QStringLiteral("%1: %2").arg(inPath, openError(EISDIR)));
            return kFailed;
        }
        owned.reset(std::fopen(QFile::encodeName(inPath).constData(), "rb"));
        if (!owned) {
            say(QStringLiteral("%1: %2").arg(inPath, openError(errno)));
            return kFailed;
        }
        in = owned.get();
    }

    const bool toFile = a.parser.isSet(a.output) && a.parser.value(a.output) != QLatin1String("-");
    const QString outPath = a.parser.value(a.output);
    if (toFile && inPath != QLatin1String("-") && samePath(inPath, outPath)) {
        say(QStringLiteral("a saída não pode ser o próprio arquivo de entrada (%1)").arg(outPath));
        return kFailed;
    }
    QSaveFile save(outPath);
    std::unique_ptr<Sink> sink;
    if (toFile) {
        if (!save.open(QIODevice::WriteOnly)) {
            say(QStringLiteral("não foi possível criar %1: %2").arg(outPath, save.errorString()));
            return kFailed;
        }
        sink = std::make_unique<SaveFileSink>(save);
    } else if (!validate || a.parser.isSet(a.output)) {
        sink = std::make_unique<StdoutSink>();
    }

    FileSource source(in);
    Options options;
    options.validate = validate;
    const Result result = run(source, sink.get(), options, [](std::string_view line) { say(line); });
    if (result.outcome == Outcome::Fatal) {
        if (toFile)
            save.cancelWriting();
        say(QStringLiteral("%1: %2").arg(inPath == QLatin1String("-") ? QStringLiteral("entrada padrão") : inPath,
                                         QString::fromStdString(result.reason)));
        return kFailed;
    }
    if (toFile && !save.commit()) {
        say(QStringLiteral("não foi possível gravar %1: %2").arg(outPath, save.errorString()));
        return kFailed;
    }
    if (!toFile && sink && std::fflush(stdout) != 0) {
        say(std::string_view("não foi possível escrever na saída padrão"));
        return kFailed;
    }

    if (validate) {
        if (a.parser.isSet(a.json))
            writeOut(validationJson(result.validation));
        else
            writeOut(validationText(result.validation, systemDecimalMark()));
    }
    return result.outcome == Outcome::SomeRowErrors ? kRowErrors : kDone;
}

QtMessageHandler qtHandler = nullptr;

// Qt's note that XDG_RUNTIME_DIR is not set (usual in batch jobs and containers) says nothing
// about the results; every other message of Qt reaches stderr as usual.
void filterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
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
    qtHandler = qInstallMessageHandler(filterQtMessages);
    bool wantsReport = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--")
            break;
        if (arg == "--relatorio" || arg.starts_with("--relatorio="))
            wantsReport = true;
    }
    // The report is drawn with the GUI module's fonts and painter, but never needs a display.
    std::unique_ptr<QCoreApplication> app;
    if (wantsReport) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("talumo-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TALUMO_CLI_VERSION));

    // The parser's own messages (a missing value, an unknown option) in Portuguese.
    QTranslator qtMessages;
    if (qtMessages.load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtMessages);

    Arguments a;
    if (!a.parser.parse(QCoreApplication::arguments())) {
        for (const QString& name : a.parser.unknownOptionNames()) {
            if (!name.isEmpty() && (name.at(0).isDigit() || name.at(0) == QLatin1Char('.'))) {
                return usageError(QStringLiteral("%1 (para um valor negativo, ponha -- antes das medidas: "
                                                 "talumo-cli -- 34 -41 93 122)")
                                      .arg(a.parser.errorText()));
            }
        }
        return usageError(a.parser.errorText());
    }
    if (a.parser.isSet(a.help)) {
        writeOut(kUsage);
        return kDone;
    }
    if (a.parser.isSet(a.version)) {
        writeOut(std::string_view("talumo-cli " TALUMO_CLI_VERSION "\n"));
        return kDone;
    }
    if (a.parser.isSet(a.constants)) {
        writeOut(canonicalReferenceText());
        writeOut("SHA-256 " + referenceDigest() + "\n");
        return kDone;
    }
    if (a.parser.isSet(a.csv))
        return collection(a);
    if (a.parser.isSet(a.output) || a.parser.isSet(a.validate))
        return usageError(QStringLiteral("-o e --validar só valem com --csv"));
    return oneSkull(a);
}

} // namespace talumo::batch
