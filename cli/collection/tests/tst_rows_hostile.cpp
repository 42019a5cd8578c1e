// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A CSV collection under conditions that a quiet run never meets: threads that cannot be
// started, rows that come out many times longer than they went in, standard input that is the
// output file, an output file that grows past a size limit, a file that changes its encoding
// half way, and first lines that are not the header a user meant. Each must give the run row by
// row, or a message that names the cause.

#include "cli/collection/batch.h"
#include "cli/collection/parallel_run.h"
#include "cli/collection/runner.h"
#include "cli/csv/csv_reader.h"
#include "cli/tests/support/in_memory_run.h"
#include "cli/tests/support/process.h"

#include <QtTest>

#include <system_error>
#include <thread>
#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace talumo::batch;

namespace {

// A sanitized build reserves memory of its own, and its leak check needs a thread at exit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

using talumo::tests::Run;

Run runOn(const QByteArray& input, const Options& options, std::size_t piece = std::size_t(-1))
{
    return talumo::tests::runInMemory(input, options, piece);
}

using talumo::tests::Output;
using talumo::tests::readFile;
using talumo::tests::writeFile;

// The built program; `program` may put a command before it (setpriv, prlimit), `stdinFile`
// becomes its standard input.
Output runCli(const QStringList& args, const QString& stdinFile = QString(),
              const QStringList& program = {})
{
    talumo::tests::RunOptions options;
    options.wrapper = program;
    options.standardInputFile = stdinFile;
    return talumo::tests::run(QStringLiteral(TALUMO_CLI_PATH), args, options);
}

const QByteArray kHeader = "id,PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L,obs\n";

// Good rows, rows in error and rows with warnings, enough for many small parts.
QByteArray mixedCollection()
{
    QByteArray bytes = kHeader;
    for (int i = 0; i < 300; ++i) {
        bytes += QByteArray::number(i) + (i % 7 == 0   ? ",34,x,93,122,\n"
                                          : i % 5 == 0 ? ",1,1,1,1,\n"
                                                       : ",34,41,93,122,ok\n");
    }
    return bytes;
}

} // namespace

class TestRowsHostile : public QObject {
    Q_OBJECT

private slots:
    void threadsThatCannotStart_data();
    void threadsThatCannotStart();
    void threadLimitOfTheProcess_data();
    void threadLimitOfTheProcess();
    void addressSpaceLimit();
    void standardInputAsOutput();
    void standardOutputAppendedToInput_data();
    void standardOutputAppendedToInput();
    void partsInFlightStayBounded_data();
    void partsInFlightStayBounded();
    void largeOutputFile_data();
    void largeOutputFile();
    void firstLinesThatSayWhy_data();
    void firstLinesThatSayWhy();
    void utf8RowsOfAWindows1252File_data();
    void utf8RowsOfAWindows1252File();
};

void TestRowsHostile::threadsThatCannotStart_data()
{
    QTest::addColumn<int>("starts"); // threads that start before the rest fail
    QTest::newRow("none starts") << 0;
    QTest::newRow("one of eight starts") << 1;
    QTest::newRow("three of eight start") << 3;
    // The thread that writes the output, asked for after the eight: the calling thread writes.
    QTest::newRow("all eight start, the output's thread does not") << 8;
}

void TestRowsHostile::threadsThatCannotStart()
{
    // A thread limit met half way: the run goes on with the threads it has, or with none, and
    // gives what the run row by row gives, byte for byte.
    QFETCH(int, starts);
    const QByteArray input = mixedCollection();
    Options one;
    one.maxMessages = 20;
    const Run expected = runOn(input, one);
    Options parts = one;
    parts.threads = 8;
    parts.partBytes = 100;
    int started = 0, refused = 0;
    parts.startThread = [&](std::function<void()> work) {
        if (started == starts) {
            ++refused;
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        ++started;
        auto thread = std::make_shared<std::jthread>(std::move(work));
        return std::function<void()>([thread] { thread->join(); });
    };
    const Run run = runOn(input, parts);
    QCOMPARE(refused, 1); // no thread is tried again once one could not start
    QCOMPARE(run.output, expected.output);
    QCOMPARE(run.diagnostics, expected.diagnostics);
    QCOMPARE(summary(run.result, true), summary(expected.result, true));
    QCOMPARE(static_cast<int>(run.result.outcome), static_cast<int>(expected.result.outcome));
}

void TestRowsHostile::threadLimitOfTheProcess_data()
{
    QTest::addColumn<QString>("processes"); // RLIMIT_NPROC of the user the run becomes
    QTest::newRow("no thread besides the main one") << QStringLiteral("1");
    QTest::newRow("two threads besides the main one") << QStringLiteral("3");
}

void TestRowsHostile::threadLimitOfTheProcess()
{
#ifdef _WIN32
    QSKIP("a limit on a user's threads is set by prlimit and setpriv, which Windows has not; "
          "threadsThatCannotStart fails the threads on both systems");
#else
    // The same under a real limit: root ignores RLIMIT_NPROC, so the run becomes the user
    // "nobody" (setpriv) with the limit set (prlimit), and its threads fail to start as in a
    // container with a small pid limit.
    QFETCH(QString, processes);
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty() || kSanitized)
        QSKIP("needs root, setpriv and prlimit, and a build without sanitizers");
    QTemporaryDir dir;
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner | QFile::ReadOther |
                                                  QFile::ExeOther));
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    writeFile(in, mixedCollection().repeated(1) + QByteArray("1,34,41,93,122,\n").repeated(40000));
    QVERIFY(QFile::setPermissions(in, QFile::ReadOwner | QFile::ReadOther));
    // A copy of the program that "nobody" can run wherever the build is (a build under /root is
    // closed to other users).
    const QString program = dir.filePath(QStringLiteral("talumo-cli"));
    QVERIFY(QFile::copy(QStringLiteral(TALUMO_CLI_PATH), program));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::ExeOther));
    const Output expected = talumo::tests::run(
        program, {QStringLiteral("--csv"), in, QStringLiteral("--threads"), QStringLiteral("1")});
    QCOMPARE(expected.exitCode, 1);
    talumo::tests::RunOptions limit;
    limit.wrapper = {QStringLiteral("setpriv"),       QStringLiteral("--reuid=65534"),
                     QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                     QStringLiteral("prlimit"),       QStringLiteral("--nproc=") + processes};
    const Output limited = talumo::tests::run(
        program, {QStringLiteral("--csv"), in, QStringLiteral("--threads"), QStringLiteral("8")},
        limit);
    QVERIFY2(limited.exitCode == expected.exitCode, limited.err.right(300).constData());
    QCOMPARE(limited.err, expected.err);
    QVERIFY(limited.out == expected.out);
#endif
}

void TestRowsHostile::addressSpaceLimit()
{
#ifdef _WIN32
    QSKIP("Windows has no address space limit (prlimit --as) for one run");
#else
    // Under ulimit -v, many threads take the address space that their stacks and the memory
    // allocator reserve: the run either gives the whole output or fails with the reason, the
    // earlier output left as it was; it never aborts.
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty() || kSanitized)
        QSKIP("needs prlimit, and a build without sanitizers (their memory comes first)");
    const QStringList limit = {QStringLiteral("prlimit"), QStringLiteral("--as=314572800")};
    if (runCli({QStringLiteral("--version")}, QString(), limit).exitCode != 0)
        QSKIP("the program does not start under 300 MB of address space");
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    const QString out = dir.filePath(QStringLiteral("out.csv"));
    writeFile(in, mixedCollection() + QByteArray("1,34,41,93,122,\n").repeated(200000));
    writeFile(out, "anterior\n");
    const Output expected = runCli({QStringLiteral("--csv"), in, QStringLiteral("--threads"),
                                    QStringLiteral("1"), QStringLiteral("-o"), out});
    QCOMPARE(expected.exitCode, 1);
    const QByteArray whole = readFile(out);
    for (const char* threads : {"8", "64", "256"}) {
        writeFile(out, "anterior\n");
        const Output o = runCli({QStringLiteral("--csv"), in, QStringLiteral("--threads"),
                                 QString::fromLatin1(threads), QStringLiteral("-o"), out},
                                QString(), limit);
        if (o.exitCode == 2) {
            QVERIFY2(o.err.contains("memória insuficiente para ler a coleção"), o.err.constData());
            QCOMPARE(readFile(out), QByteArray("anterior\n"));
        } else {
            QVERIFY2(o.exitCode == 1, o.err.right(300).constData());
            QCOMPARE(o.err, expected.err);
            QVERIFY(readFile(out) == whole);
        }
    }
#endif
}

void TestRowsHostile::standardInputAsOutput()
{
    // `--csv - -o in.csv < in.csv` would replace its own input: refused like `--csv in.csv -o
    // in.csv`, the file left as it was. A pipe on standard input is no file to replace.
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    const QByteArray input = kHeader + "a,34,41,93,122,\n";
    writeFile(in, input);
#ifdef _WIN32
    // Windows' QFile::link makes a shortcut (.lnk), no link that a file name goes through.
    const QStringList outputs{in};
#else
    QVERIFY(QFile::link(in, dir.filePath(QStringLiteral("link.csv"))));
    const QStringList outputs{in, dir.filePath(QStringLiteral("link.csv"))};
#endif
    for (const QString& out : outputs) {
        const Output o =
            runCli({QStringLiteral("--csv"), QStringLiteral("-"), QStringLiteral("-o"), out}, in);
        QCOMPARE(o.exitCode, 2);
        QVERIFY2(o.err.contains("a saída não pode ser o próprio arquivo de entrada"),
                 o.err.constData());
        QCOMPARE(readFile(in), input);
    }
    // Another file on standard input, and a pipe: the output is written.
    const QString other = dir.filePath(QStringLiteral("other.csv"));
    writeFile(other, input);
    QCOMPARE(runCli({QStringLiteral("--csv"), QStringLiteral("-"), QStringLiteral("-o"), in}, other)
                 .exitCode,
             0);
    QVERIFY(readFile(in).contains("logito"));
    QProcess pipe;
    pipe.start(QStringLiteral(TALUMO_CLI_PATH),
               {QStringLiteral("--csv"), QStringLiteral("-"), QStringLiteral("-o"), other});
    QVERIFY(pipe.waitForStarted());
    pipe.write(input);
    pipe.closeWriteChannel();
    QVERIFY(pipe.waitForFinished(60000));
    QCOMPARE(pipe.exitCode(), 0);
    QVERIFY(readFile(other).contains("logito"));
}

void TestRowsHostile::standardOutputAppendedToInput_data()
{
    QTest::addColumn<bool>("fromStandardInput");
    QTest::newRow("--csv in.csv >> in.csv") << false;
    QTest::newRow("--csv - < in.csv >> in.csv") << true;
}

void TestRowsHostile::standardOutputAppendedToInput()
{
    // Standard output appended to the input file: the run would read its own rows without end
    // (a 5 MB file grew to 2.8 GB in 20 s). Refused, the file left as it was.
    QFETCH(bool, fromStandardInput);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    const QByteArray input = kHeader + "a,34,41,93,122,\n";
    writeFile(in, input);
    QProcess p;
    if (fromStandardInput)
        p.setStandardInputFile(in);
    p.setStandardOutputFile(in, QIODevice::Append);
    p.start(QStringLiteral(TALUMO_CLI_PATH),
            {QStringLiteral("--csv"), fromStandardInput ? QStringLiteral("-") : in});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 2);
    QVERIFY(p.readAllStandardError().contains("a saída padrão é o próprio arquivo de entrada"));
    QCOMPARE(readFile(in), input);
}

void TestRowsHostile::partsInFlightStayBounded_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("summary");
    // Eight-byte rows that come out with four warnings each, forty times their size: the parts
    // in flight hold a bounded output each, not forty times their input (680 MB before, and
    // 2.4 GB on 256 threads).
    QTest::newRow("rows forty times longer out than in")
        << "PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L\n" + QByteArray("1,1,1,1\n").repeated(1000000)
        << QByteArray("1000000 com aviso (3999900 mensagens não mostradas)\n");
    // A header of a megabyte: the parts share it instead of a copy each (240 MB before).
    QByteArray header = "PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L";
    for (int i = 0; i < 4000; ++i)
        header += ",c" + QByteArray::number(i) + QByteArray(240, 'x');
    QTest::newRow("header of a megabyte")
        << header + "\n" + ("34,41,93,122" + QByteArray(",1").repeated(4000) + "\n").repeated(1500)
        << QByteArray("1500 estimada(s), 0 com erro, 0 com aviso\n");
}

void TestRowsHostile::partsInFlightStayBounded()
{
    // On 64 threads, 128 parts in flight: the peak memory of the whole process stays far below
    // what a part's copy of what it need not own would take.
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, summary);
    if (kSanitized)
        QSKIP("a sanitized build's memory is not the program's");
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    writeFile(in, input);
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral(TALUMO_CLI_PATH),
            {QStringLiteral("--csv"), in, QStringLiteral("--threads"), QStringLiteral("64")});
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitCode(), 0);
    const QByteArray err = p.readAllStandardError();
    QVERIFY2(err.endsWith(summary), err.right(200).constData());
#ifdef _WIN32
    QSKIP("the run's output is checked; its peak memory is read by getrusage(RUSAGE_CHILDREN), "
          "which Windows has not");
#else
    // The largest child waited for so far; the runs before this one were small.
    rusage usage{};
    QCOMPARE(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    QVERIFY2(usage.ru_maxrss < 150L * 1024, qPrintable(QString::number(usage.ru_maxrss)));
#endif
}

void TestRowsHostile::largeOutputFile_data()
{
    QTest::addColumn<QString>("threads");
    QTest::newRow("one thread") << QStringLiteral("1");
    QTest::newRow("four threads") << QStringLiteral("4");
    QTest::newRow("fifteen threads") << QStringLiteral("15");
}

void TestRowsHostile::largeOutputFile()
{
    // An output of some 30 MB, which the file receives from the parts' output thread and hands
    // to the disk several megabytes at a time while the run goes on: the file holds exactly what
    // standard output gets, messages and all; and a size limit (ulimit -f) met half way fails
    // the run and leaves the earlier file whole, with nothing beside it.
    QFETCH(QString, threads);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    const QString out = dir.filePath(QStringLiteral("saida.csv"));
    QByteArray input = kHeader;
    for (int i = 0; i < 200000; ++i) {
        input += QByteArray::number(i) +
                 (i % 997 == 0 ? ",34,x,93,122,\n"
                               : "," + QByteArray::number(30 + i % 9) + "." +
                                     QByteArray::number(i % 100) + ",41,93,122,ok\n");
    }
    writeFile(in, input);
    const QStringList args = {QStringLiteral("--csv"), in, QStringLiteral("--threads"), threads};
    const Output stream = runCli(args);
    QCOMPARE(stream.exitCode, 1); // rows with errors
    QVERIFY(stream.out.size() > 24 << 20);
    const Output file = runCli(args + QStringList{QStringLiteral("-o"), out});
    QCOMPARE(file.exitCode, 1);
    QVERIFY(readFile(out) == stream.out); // not QCOMPARE: 30 MB in a message
    QCOMPARE(file.err, stream.err);

#ifndef _WIN32 // the size limit is ulimit -f's, which Windows has not
    writeFile(out, "resultado anterior\n");
    const Output limited =
        runCli(args + QStringList{QStringLiteral("-o"), out}, QString(),
               {QStringLiteral("/bin/bash"), QStringLiteral("-c"),
                QStringLiteral("trap '' XFSZ; ulimit -f 16384; exec \"$0\" \"$@\"")});
    QCOMPARE(limited.exitCode, 2);
    QVERIFY2(limited.err.contains(
                 QStringLiteral("não foi possível gravar %1: o arquivo passou do tamanho máximo")
                     .arg(out)
                     .toUtf8()),
             limited.err.right(300).constData());
    QCOMPARE(readFile(out), QByteArray("resultado anterior\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
#endif
}

void TestRowsHostile::firstLinesThatSayWhy_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("estimated"); // else the run fails, and the reason says why
    QTest::addColumn<QString>("says");   // in the reason, or in the messages of a run that went
    const QByteArray table = kHeader + "a,34,41,93,122,ok\n";
    const auto utf32 = [&](bool little, bool mark) {
        QByteArray bytes;
        for (const char c : (mark ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + table) {
            const char unit[4] = {little ? c : '\0', '\0', '\0', little ? '\0' : c};
            bytes += QByteArray(unit, 4);
        }
        if (mark) // the mark as one unit, not its three UTF-8 bytes
            bytes.replace(0, 12,
                          little ? QByteArray("\xFF\xFE\0\0", 4) : QByteArray("\0\0\xFE\xFF", 4));
        return bytes;
    };
    QTest::newRow("UTF-32LE with a mark") << utf32(true, true) << true << "UTF-32LE";
    QTest::newRow("UTF-32BE with a mark") << utf32(false, true) << true << "UTF-32BE";
    QTest::newRow("UTF-32LE without a mark") << utf32(true, false) << true << "UTF-32LE";
    QTest::newRow("Excel's hint line")
        << "sep=;\r\n" + QByteArray(table).replace(',', ';').replace("\n", "\r\n") << true
        << "indicação de delimitador do Excel (sep=;): o delimitador é ponto e vírgula";
    QTest::newRow("Excel's hint line after a byte order mark and blank lines")
        << "\xEF\xBB\xBF\n\nSEP=\t\n" + QByteArray(table).replace(',', '\t') << true
        << "o delimitador é tabulação";
    QTest::newRow("Excel's hint line with another delimiter")
        << "sep=|\n" + QByteArray(table).replace(',', '|') << false
        << "é a indicação de delimitador do Excel, e só vírgula, ponto e vírgula ou tabulação";
    QTest::newRow("only Excel's hint line, without a line ending")
        << QByteArray("sep=;") << false << "o arquivo só tem a indicação de delimitador do Excel";
    QTest::newRow("title above the header")
        << "Coleção do laboratório, 2026\n\n" + table << false
        << "a linha 3 é que nomeia as quatro medidas: apague a(s) linha(s) acima dela";
    QTest::newRow("title with another delimiter than the header's")
        << "Coleção, crânios\n" + QByteArray(table).replace(',', ';') << false
        << "a linha 2 é que nomeia as quatro medidas";
    QTest::newRow("header of 5000 columns")
        << "PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L" + QByteArray(",c").repeated(4996) + "\n1,2,3,4\n"
        << false << "o cabeçalho tem mais de 4096 colunas";
    QTest::newRow("header of 500000 columns")
        << "PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L" + QByteArray(",col").repeated(499996) + "\n1,2,3,4\n"
        << false
        << "a primeira linha passa de 1 MiB sem terminar e já tem mais de 262140 colunas "
           "(separadas por vírgula): um cabeçalho pode ter até 4096 colunas";
}

void TestRowsHostile::firstLinesThatSayWhy()
{
    // Whether read row by row or in parts.
    QFETCH(QByteArray, input);
    QFETCH(bool, estimated);
    QFETCH(QString, says);
    for (const unsigned threads : {1U, 3U}) {
        Options options;
        options.threads = threads;
        const Run run = runOn(input, options);
        if (estimated) {
            QCOMPARE(static_cast<int>(run.result.outcome), static_cast<int>(ExitStatus::Done));
            QCOMPARE(run.result.estimated, std::uint64_t{1});
            QVERIFY2(run.diagnostics.join('\n').contains(says),
                     qPrintable(run.diagnostics.join('\n')));
            QVERIFY(run.output.contains("ok,1.0770000000000035") ||
                    run.output.contains("ok;1,0770000000000035") ||
                    run.output.contains("ok\t1.0770000000000035"));
        } else {
            QCOMPARE(static_cast<int>(run.result.outcome), static_cast<int>(ExitStatus::Failed));
            QVERIFY2(QString::fromStdString(run.result.reason).contains(says),
                     run.result.reason.c_str());
        }
    }
}

void TestRowsHostile::utf8RowsOfAWindows1252File_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("obs");    // the obs column of the rows, one a line
    QTest::addColumn<QString>("warned"); // the lines whose rows say they hold UTF-8
    const QByteArray first = kHeader + "a,34,41,93,122,cr\xE2nio \x93\x80\x94\n";
    QTest::newRow("a row pasted in UTF-8")
        << first + "b,34,41,93,122,Jo\xC3\xA3o \xE2\x82\xAC\nc,34,41,93,122,S\xE3o\n"
        << QString::fromUtf8("crânio “€”\nJoão €\nSão") << "3";
    QTest::newRow("line endings of every kind and a field over lines before it")
        << first + "b,34,41,93,122,\"x\r\ny\ra\"\r\nc,34,41,93,122,\xC3\xA9\r\r\n"
                   "d,34,41,93,122,\xE9\n"
        << QString::fromUtf8("crânio “€”\nx\r\ny\ra\né\né") << "6";
    QTest::newRow("UTF-8 on the last line, which has no line ending")
        << first + "b,34,41,93,122,S\xE3o\nc,34,41,93,122,Jo\xC3\xA3o"
        << QString::fromUtf8("crânio “€”\nSão\nJoão") << "4";
    QTest::newRow("UTF-8 in a field over lines")
        << first + "b,34,41,93,122,\"x\n\xC3\xA9\"\nc,34,41,93,122,\xE9\n"
        << QString::fromUtf8("crânio “€”\nx\né\né") << "3";
    // Windows-1252 text that happens to be well-formed UTF-8 (É then ”) is read as UTF-8 too,
    // and said: the row is the place to look.
    QTest::newRow("Windows-1252 that looks like UTF-8")
        << first + "b,34,41,93,122,JOS\xC9\x94\n"
        << QString::fromUtf8("crânio “€”\nJOSɔ") << "3";
}

void TestRowsHostile::utf8RowsOfAWindows1252File()
{
    // A file decided Windows-1252 by its first rows, with rows in UTF-8 later: those are kept
    // as UTF-8 and say so, the rest read as Windows-1252; the same row by row and in parts,
    // whatever the pieces the input comes in.
    QFETCH(QByteArray, input);
    QFETCH(QString, obs);
    QFETCH(QString, warned);
    for (const std::size_t piece : {std::size_t(-1), std::size_t{1}, std::size_t{3}}) {
        for (const unsigned threads : {1U, 3U}) {
            Options options;
            options.threads = threads;
            options.partBytes = 7;
            const Run run = runOn(input, options, piece);
            QCOMPARE(static_cast<int>(run.result.outcome), static_cast<int>(ExitStatus::Done));
            QVERIFY(run.diagnostics.first().contains("Windows-1252"));
            QStringList lines;
            for (const QString& m : run.diagnostics.filter(QStringLiteral("texto em UTF-8")))
                lines << m.section(QLatin1Char(' '), 1, 1);
            QCOMPARE(lines.join(QLatin1Char(',')), warned);
            QStringList column;
            talumo::csv::Reader reader(',');
            reader.feed(std::string_view(run.output.constData(),
                                         static_cast<std::size_t>(run.output.size())));
            reader.finish();
            talumo::csv::Record record;
            reader.next(record);
            while (reader.next(record)) {
                column << QString::fromUtf8(record.fields[5].data(),
                                            static_cast<qsizetype>(record.fields[5].size()));
                const bool saysUtf8 =
                    record.fields.back().find("texto em UTF-8") != std::string_view::npos;
                QCOMPARE(saysUtf8, warned.split(',').contains(QString::number(record.line)));
            }
            QCOMPARE(column.join(QLatin1Char('\n')), obs);
        }
    }
}

QTEST_GUILESS_MAIN(TestRowsHostile)
#include "tst_rows_hostile.moc"
