// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The built talumo-cli as a user runs it: exit status, what reaches stdout and stderr, the files
// it writes and leaves alone, the locale's decimal mark, and the case report read back as text.

#include "cli/csv/csv_reader.h"
#include "cli/reference_digest.h"
#include "cli/tests/support/process.h"
#include "talumo/version.h"

#include <QtTest>

#include <csignal>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {

using talumo::tests::Output;
using talumo::tests::readFile;
using talumo::tests::writeFile;

// Runs the program with `lang` as the only locale setting (LC_ALL would override it); with
// `stdoutFile`, standard output goes there.
Output runCli(const QStringList& args, const QString& lang = QStringLiteral("C.UTF-8"),
              const QString& workDir = QString(), const QString& stdoutFile = QString(),
              const QString& program = QStringLiteral(TALUMO_CLI_PATH))
{
    // LC_ALL, LC_NUMERIC and LC_MESSAGES each take precedence over LANG, and LANGUAGE can choose
    // the language of messages. All four are removed so that settings in the developer's own shell
    // cannot change the decimal mark or the texts that the tests compare.
    talumo::tests::RunOptions options;
    options.unset = QStringList{QStringLiteral("LC_ALL"), QStringLiteral("LC_NUMERIC"),
                                QStringLiteral("LC_MESSAGES"), QStringLiteral("LANGUAGE")};
    options.environment = QStringList{QStringLiteral("LANG=") + lang};
    options.workingDirectory = workDir;
    options.standardOutputFile = stdoutFile;
    options.timeout = 60000;
    // The caller gets the exit code and both streams together. A test that needs the process while
    // it is still running, such as interruptedRunLeavesNothing, starts its own QProcess instead.
    return talumo::tests::run(program, args, options);
}

// Whether LANG chooses a run's decimal mark and texts. On Windows they come from Windows' regional
// settings, which a test cannot change for one run (nor can wine without the locale installed).
#ifdef _WIN32
constexpr bool kLangSetsLocale = false;
#else
// Only SKIP_UNLESS_LANG_SETS reads this. It is a constant rather than a preprocessor test at each
// use, so the locale tests are compiled on both systems and skip themselves when they run.
constexpr bool kLangSetsLocale = true;
#endif
// QSKIP returns from the function it stands in, so the macro must be used directly in a test
// function, and the checks above it still count. A `lang` that starts with "C", such as "C" or
// "C.UTF-8", is let through on Windows too. "pt_BR.UTF-8" is skipped there.
#define SKIP_UNLESS_LANG_SETS(lang)                                                                \
    if (!kLangSetsLocale && !(lang).startsWith(QLatin1String("C")))                                \
    QSKIP("the Windows tool takes its decimal mark from Windows' regional settings, not from "     \
          "LANG")

// Counts records with the tool's own CSV reader instead of counting line ends, because a quoted
// field may hold a line ending and still belong to one record. The header counts as a record and
// blank records do not, so kGood gives 3.
qsizetype countRecords(const QByteArray& bytes, char delimiter)
{
    talumo::csv::Reader reader(delimiter);
    talumo::csv::Record record;
    reader.feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // All the bytes are already fed, so finish() tells the reader that no more input follows. It
    // comes before the loop so that a last record without a line ending can be completed too.
    reader.finish();
    qsizetype n = 0;
    // The same Record object is passed for each row, and the loop ends when next() returns false.
    while (reader.next(record))
        n += record.blank ? 0 : 1;
    return n;
}

const QByteArray kGood = "id,PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L\na,34,41,93,122\nb,36,44,98,127\n";
const QByteArray kOneBad = "id,PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L\na,34,41,93,122\nb,36,x,98,127\n";

// The hand-counted fixture of the validation (see tst_batch for the verdicts of each row).
const QByteArray kValidation = "id,sexo,PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L\n"
                               "A,F,34,41,93,122\n"
                               "B,M,36,44,98,127\n"
                               "C,M,35,42.5,95,125.3\n"
                               "D,F,33,40,92,121\n"
                               "E,F,36,44,98,127\n"
                               "G,M,37,45,99,128\n";

// The nine lines printed for the measurements 34, 41, 93 and 122. The four markers take the two
// percentages, the logit and the probability, written with the decimal mark of the locale under
// test. By hand: 33.968 - 0.1522*41 - 0.2236*93 - 0.048*122 = 1.077, and 1/(1+e^-1.077) = 0.7459,
// hence 74.59% and 25.41%. The percent sign after %1 and %2 is plain text that stays after the
// substitution.
const QString kLines34 =
    QString::fromUtf8("Há uma probabilidade de %1% de que seja um crânio do sexo FEMININO\n"
                      "Há uma probabilidade de %2% de que seja um crânio do sexo MASCULINO\n"
                      "Há uma probabilidade de se tratar de um crânio do sexo FEMININO\n"
                      "PalMD-PalME pertence a um crânio do sexo FEMININO\n"
                      "Fi-Enp pertence à um crânio do sexo FEMININO\n"
                      "SfzD-SfzE pertence à um crânio do sexo FEMININO\n"
                      "B-L pertence à um crânio do sexo FEMININO\n"
                      "Logito = %3\n"
                      "Prob = %4\n");

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot whose name ends in _data fills the table for the test of the same name, which then runs
// once per row. The class has no fields, and each test that needs files makes its own temporary
// folder, so no test depends on what another left behind.
class TestCli : public QObject {
    Q_OBJECT

private slots:
    void exitStatus_data();
    void exitStatus();
    void outputOverInputIsRefused();
    void failedRunLeavesOutputAlone();
    void outputHasOneRowPerInputRow();
    void outputsThatAreNotFiles();
    void fileSizeLimitIsAFailedWrite();
    void fullDisk();
    void standardOutputFailure_data();
    void standardOutputFailure();
    void interruptedRunLeavesNothing_data();
    void interruptedRunLeavesNothing();
    void oneSkullText_data();
    void oneSkullText();
    void oneSkullJson();
    void validation();
    void caseReport_data();
    void caseReport();
    void reportArchival();
    void decimalMarkIsOneThroughout_data();
    void decimalMarkIsOneThroughout();
    void constantsAndDigestAgree();
    void helpAndVersion();
    void manualsAgreeWithHelp_data();
    void manualsAgreeWithHelp();
};

// Each row streams its values in the order in which the columns are added here, with exactly these
// types. QFETCH in exitStatus looks them up by column name. The statuses used are 0 for success, 1
// for a run that finished with row errors and 2 for a refusal or failure.
void TestCli::exitStatus_data()
{
    QTest::addColumn<QByteArray>("file");  // written as in.csv unless empty of meaning below
    QTest::addColumn<QStringList>("args"); // "IN" stands for the input's path, "DIR" for the folder
    QTest::addColumn<int>("status");
    // A piece of text that standard error must contain. An empty string means that the row makes
    // no claim about the wording.
    QTest::addColumn<QString>("stderrHas");

    const QStringList csv{QStringLiteral("--csv"), QStringLiteral("IN")};
    QTest::newRow("every row estimated") << kGood << csv << 0 << QString();
    // A bad row does not stop the run: the status is 1 and not 2. The message gives the line, the
    // id, the column and the offending text, so a user can find the cell.
    QTest::newRow("a row with an error")
        << kOneBad << csv << 1
        << QString::fromUtf8("linha 3 (id \"b\"), coluna Fi-Enp: não numérico: \"x\"");
    // A header without data is a valid collection, so the status is 0, but the run still says that
    // there were no rows. Compare "empty file" below, where even the header is lacking and the
    // status is 2.
    QTest::newRow("header only") << QByteArray("PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L\n") << csv << 0
                                 << QString::fromUtf8("nenhuma linha de dados");
    QTest::newRow("missing file") << QByteArray() << QStringList{"--csv", "DIR/nao-existe.csv"} << 2
                                  << QString::fromUtf8("arquivo não encontrado");
    QTest::newRow("folder instead of a file")
        << QByteArray() << QStringList{"--csv", "DIR"} << 2 << QString::fromUtf8("é uma pasta");
    // The file is still created, with no bytes in it, because the arguments name IN. That sets
    // this case apart from "missing file", where nothing is written.
    QTest::newRow("empty file") << QByteArray("") << csv << 2
                                << QString::fromUtf8("o arquivo está vazio");
    // The first line is taken as the header even when it holds numbers, so a file that begins with
    // data is refused instead of losing its first row unnoticed.
    QTest::newRow("no measurement header")
        << QByteArray("34,41,93,122\n") << csv << 2 << QString::fromUtf8("o cabeçalho não tem");
    QTest::newRow("validation without a sex column")
        << kGood << csv + QStringList{"--validar"} << 2 << QString::fromUtf8("coluna de sexo");
    // The added row has "abc" as its first measurement. Validation goes on with the other rows and
    // reports the problem through status 1.
    QTest::newRow("validation with a row error")
        << kValidation + "X,M,abc,41,93,122\n"
        << csv + QStringList{"--validar"} << 1 << QString();
    QTest::newRow("json with a collection needs validation")
        << kGood << csv + QStringList{"--json"} << 2
        << QString::fromUtf8("com --csv, --json só vale");
    QTest::newRow("values together with a collection")
        << kGood << csv + QStringList{"34"} << 2
        << QString::fromUtf8("com --csv não se dão medidas");
    // Refusals name the input option that was given.
    const QStringList entrada{QStringLiteral("--entrada"), QStringLiteral("IN")};
    QTest::newRow("json with an --entrada collection")
        << kGood << entrada + QStringList{"--json"} << 2
        << QString::fromUtf8("com --entrada, --json só vale");
    QTest::newRow("values together with an --entrada collection")
        << kGood << entrada + QStringList{"34"} << 2
        << QString::fromUtf8("com --entrada não se dão medidas");
    QTest::newRow("report with an --entrada collection")
        << kGood << entrada + QStringList{"--relatorio", "DIR/r.pdf"} << 2
        << QString::fromUtf8("não vale com --entrada");
    QTest::newRow("one skull") << QByteArray() << QStringList{"34", "41", "93", "122"} << 0
                               << QString();
    // Two spaces count as blank, just like the empty string of the next row. Both are refused by
    // the name of the measurement, which comes from the position: the second value is Fi-Enp and
    // the fourth is B-L.
    QTest::newRow("blank value refused")
        << QByteArray() << QStringList{"34", "  ", "93", "122"} << 2
        << QString::fromUtf8("As medidas devem ser digitadas! Fi-Enp está em branco");
    QTest::newRow("empty value refused") << QByteArray() << QStringList{"34", "41", "93", ""} << 2
                                         << QString::fromUtf8("B-L está em branco");
    QTest::newRow("three values") << QByteArray() << QStringList{"34", "41", "93"} << 2
                                  << QString::fromUtf8("foram dadas 3");
    // Four hundred nines make a number near 1e400, while the largest double is about 1.8e308. The
    // value must be refused and not turned into infinity.
    QTest::newRow("value beyond the double range")
        << QByteArray() << QStringList{"34", "41", "93", QString(400, QLatin1Char('9'))} << 2
        << QString::fromUtf8("B-L: número grande demais");
    // For a single skull only the point separates decimals, so reading stops at the comma and 41
    // is used. The run succeeds, and the text on standard error is what tells the user that digits
    // were dropped.
    QTest::newRow("value read as the windows read it")
        << QByteArray() << QStringList{"34", "41,5", "93", "122"} << 0
        << QString::fromUtf8("Fi-Enp: \"41,5\" foi lido como 41");
    // After the double dash -41 is a value and no longer an option. It lies outside the plausible
    // range, which gives a warning but leaves the status at 0.
    QTest::newRow("negative value after a double dash")
        << QByteArray() << QStringList{"--", "34", "-41", "93", "122"} << 0
        << QString::fromUtf8("fora da faixa plausível");
    // The same number without the double dash looks like an option. The refusal has to tell the
    // user how to pass it.
    QTest::newRow("negative value without a double dash")
        << QByteArray() << QStringList{"34", "-41", "93", "122"} << 2
        << QString::fromUtf8("ponha -- antes");
    QTest::newRow("unknown option, named as typed")
        << QByteArray() << QStringList{"--nada"} << 2
        << QString::fromUtf8("opção desconhecida: --nada");
    QTest::newRow("input given twice")
        << kGood << csv + csv << 2 << QString::fromUtf8("--csv foi dada mais de uma vez");
    // -o and --saida are two names of one option, so giving one of each counts as giving it twice.
    QTest::newRow("output given twice")
        << kGood << csv + QStringList{"-o", "DIR/a.csv", "--saida", "DIR/b.csv"} << 2
        << QString::fromUtf8("--saida foi dada mais de uma vez");
    // "-o -" sends the CSV to standard output, which --validar --json already uses for its result.
    // The message points to a named file as the way out.
    QTest::newRow("validation and its CSV both on stdout")
        << kValidation << csv + QStringList{"--validar", "--json", "-o", "-"} << 2
        << QString::fromUtf8("-o ARQUIVO");
    QTest::newRow("unknown output delimiter")
        << kGood << csv + QStringList{"--separador-saida", "|"} << 2
        << QString::fromUtf8("use virgula, ponto-e-virgula ou tab");
    // The accented spellings the manual gives are names as good as the plain ones.
    QTest::newRow("output delimiter spelled with its accent")
        << kGood << csv + QStringList{"-o", "DIR/a.csv", "--separador-saida", "ponto-e-vírgula"}
        << 0 << QString();
    QTest::newRow("tab spelled with its accents")
        << kGood << csv + QStringList{"-o", "DIR/a.csv", "--separador-saida", "tabulação"} << 0
        << QString();
    // Each accented row writes to a file in the temporary folder and expects status 0, so a
    // spelling that was not recognised would show as status 2.
    QTest::newRow("output decimal mark spelled with its accent")
        << kGood << csv + QStringList{"-o", "DIR/a.csv", "--decimal-saida", "vírgula"} << 0
        << QString();
    QTest::newRow("output form without a collection")
        << QByteArray() << QStringList{"--decimal-saida", "virgula", "34", "41", "93", "122"} << 2
        << QString::fromUtf8("só valem com --csv");
    // Zero is a number but lies below the allowed range. The next row gives a word instead, and
    // both must end in the same message.
    QTest::newRow("no threads") << kGood << csv + QStringList{"--threads", "0"} << 2
                                << QString::fromUtf8("--threads: use um número inteiro de 1 a");
    QTest::newRow("threads not a number")
        << kGood << csv + QStringList{"--threads", "muitas"} << 2
        << QString::fromUtf8("--threads: use um número inteiro de 1 a");
    QTest::newRow("threads without a collection")
        << QByteArray() << QStringList{"--threads", "2", "34", "41", "93", "122"} << 2
        << QString::fromUtf8("--threads só valem com --csv");
    // One thread must give the same status and the same line number as the run with the default
    // number of threads in "a row with an error".
    QTest::newRow("one thread") << kOneBad << csv + QStringList{"--threads", "1"} << 1
                                << QString::fromUtf8("linha 3 (id \"b\")");
    QTest::newRow("report without a case")
        << QByteArray() << QStringList{"--relatorio", "DIR/r.pdf", "34", "41", "93", "122"} << 2
        << QString::fromUtf8("--caso");
    // The smallest set of options that makes a report: a file and a case. The rows below add one
    // thing to it, so a refusal can only come from that addition.
    const QStringList report{QStringLiteral("--relatorio"), QStringLiteral("DIR/r.pdf"),
                             QStringLiteral("--caso"), QStringLiteral("1")};
    const QStringList values{"34", "41", "93", "122"};
    QTest::newRow("report detail without a report")
        << QByteArray() << QStringList{"--local", "Curitiba"} + values << 2
        << QString::fromUtf8("--local só vale com --relatorio");
    QTest::newRow("report detail with a collection")
        << kGood << csv + QStringList{"--examinador", "X"} << 2
        << QString::fromUtf8("não vale com --csv");
    // The file exists and holds the same text as the option, so the refusal is about giving both
    // and not about a missing file or a difference between them.
    QTest::newRow("observations given both ways")
        << QByteArray("a")
        << report + QStringList{"--observacoes", "a", "--observacoes-arquivo", "IN"} + values << 2
        << QString::fromUtf8("não pelas duas");
    // Written in an accepted form but absent from the calendar. The day must be checked as a date
    // and not only by its pattern.
    QTest::newRow("examination day that does not exist")
        << QByteArray() << report + QStringList{"--data-exame", "2026-02-30"} + values << 2
        << QString::fromUtf8("--data-exame: use AAAA-MM-DD ou DD/MM/AAAA");
    QTest::newRow("examination day written the Brazilian way")
        << QByteArray() << report + QStringList{"--data-exame", "14/03/2026"} + values << 0
        << QString();
    QTest::newRow("observations file missing")
        << QByteArray() << report + QStringList{"--observacoes-arquivo", "DIR/nada.txt"} + values
        << 2 << QString::fromUtf8("nada.txt: arquivo não encontrado");
    // The byte E2 opens a three-byte sequence in UTF-8, but the letter n follows where a
    // continuation byte is due. Such a file is refused, not read with replacement characters.
    QTest::newRow("observations file not UTF-8")
        << QByteArray("Cr\xE2nio quebrado")
        << report + QStringList{"--observacoes-arquivo", "IN"} + values << 2
        << QString::fromUtf8("não é texto UTF-8");
    // Within the limit (else the message would say so), and then refused for the character,
    // which the report's faces lack.
    QTest::newRow("observations file at the limit, in four-byte characters")
        << QString::fromUtf8("𝐀").repeated(5000).toUtf8()
        << report + QStringList{"--observacoes-arquivo", "IN"} + values << 2
        << QString::fromUtf8("o relatório não imprime U+1D400");
    // One ASCII character over the limit. Together with the row above this fixes what is counted:
    // 5000 characters of four bytes are 20000 bytes and 10000 UTF-16 units yet pass the limit,
    // while 5001 bytes of "a" do not.
    QTest::newRow("observations file beyond the limit")
        << QByteArray(5001, 'a') << report + QStringList{"--observacoes-arquivo", "IN"} + values
        << 2 << QString::fromUtf8("as observações passam de 5000 caracteres");
    // The same limit applies to text given on the command line, and here the message begins with
    // the option's name.
    QTest::newRow("observations text beyond the limit")
        << QByteArray()
        << report + QStringList{"--observacoes", QString(5001, QLatin1Char('a'))} + values << 2
        << QString::fromUtf8("--observacoes: as observações passam de 5000 caracteres");
}

// Runs one row of the table: puts the real paths into the arguments, runs the tool, then compares
// the exit status and looks for the expected words on standard error.
void TestCli::exitStatus()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, stderrHas);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    // The input is made only when an argument is exactly "IN", so the rows for missing files and
    // for single skulls leave the folder empty.
    if (args.contains(QStringLiteral("IN")))
        writeFile(in, file);
    // "IN" is replaced only as a whole argument, while "DIR" is replaced wherever it occurs, as in
    // "DIR/r.pdf". The loop changes the fetched copy of the list, so the table itself is
    // untouched.
    for (QString& a : args) {
        if (a == QLatin1String("IN"))
            a = in;
        a.replace(QLatin1String("DIR"), dir.path());
    }
    const Output o = runCli(args);
    QCOMPARE(o.exitCode, status);
    // The bytes are decoded as UTF-8 before the search, because the expected texts hold accented
    // letters.
    if (!stderrHas.isEmpty())
        QVERIFY2(QString::fromUtf8(o.err).contains(stderrHas), o.err.constData());
    // This also covers rows without an expected text: a status of 2 with nothing on standard error
    // would leave the user without a reason.
    if (status == 2)
        QVERIFY2(!o.err.isEmpty(), "a failure says why");
}

// The output replaces what was in its file, so writing over the input would destroy the user's
// data. The test names the same file in several ways, which means that comparing the two names as
// text is not enough to pass.
void TestCli::outputOverInputIsRefused()
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    writeFile(in, kGood);
#ifdef _WIN32
    // Windows' QFile::link makes a shortcut (.lnk), no link that a file name goes through.
    const QStringList outputs{in, dir.path() + QStringLiteral("/./in.csv")};
#else
    // Outside Windows QFile::link makes a symbolic link, so link.csv leads to the very file that
    // is read.
    QVERIFY(QFile::link(in, link));
    const QStringList outputs{in, link, dir.path() + QStringLiteral("/./in.csv")};
#endif
    for (const QString& out : outputs) {
        const Output o = runCli({QStringLiteral("--csv"), in, QStringLiteral("-o"), out});
        QCOMPARE(o.exitCode, 2);
        QVERIFY(o.err.contains("a saída não pode ser o próprio arquivo de entrada"));
        // The input is read back after each attempt. A refusal that came after the file had been
        // opened for writing would already have emptied it.
        QCOMPARE(readFile(in), kGood);
    }
}

// The input has a header without any of the four measurements, so the run fails with status 2.
// What an earlier run wrote must still be there, which rules out emptying the output before the
// input has been accepted.
void TestCli::failedRunLeavesOutputAlone()
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    const QString out = dir.filePath(QStringLiteral("out.csv"));
    writeFile(in, "a,b,c\n1,2,3\n");
    writeFile(out, "resultado anterior\n");
    const Output o = runCli({QStringLiteral("--csv"), in, QStringLiteral("-o"), out});
    QCOMPARE(o.exitCode, 2);
    QCOMPARE(readFile(out), QByteArray("resultado anterior\n"));
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestCli::outputHasOneRowPerInputRow()
{
    // Good rows, bad rows of every kind and quoted fields holding line endings, in a file that
    // is longer than one read piece.
    QByteArray input = "\xEF\xBB\xBFid;PalMD-PalME;Fi-Enp;SfzD-SfzE;B-L;obs\r\n";
    // Kinds 0 and 4 can be estimated and the other five are errors: a word for a number, too few
    // fields, too many fields, a byte that is not UTF-8, and an empty measurement. Kind 4 has an
    // implausible 3,4 and a line ending inside quotes, so one record covers two lines. The
    // semicolon separates the fields here, which lets the comma be the decimal mark.
    const QList<QByteArray> kinds{
        "%1;34,5;41;93;122;ok\r\n",
        "%1;34;x;93;122;não numérico\r\n",
        "%1;34;41\r\n",
        "%1;34;41;93;122;a;b;c\r\n",
        "%1;3,4;41;93;122;\"cm\r\n?\"\r\n",
        "%1;\xFF;41;93;122;utf-8\r\n",
        "%1;;41;93;122;\"\"\"vazio\"\"\"\r\n",
    };
    // 30000 is 7*4285 + 5, so kinds 0 to 4 occur 4286 times and kinds 5 and 6 occur 4285 times.
    // That makes 8572 good rows and 21428 bad ones.
    const int rows = 30000;
    int bad = 0;
    for (int i = 0; i < rows; ++i) {
        const qsizetype kind = i % kinds.size();
        // The comparison adds 1 for a bad kind and 0 for a good one. The condition must follow the
        // order of `kinds`; a kind inserted before index 4 would shift it.
        bad += kind != 0 && kind != 4;
        // replace() changes the array it is called on, so it works on a copy and the pattern keeps
        // its %1 for later rows. The row number becomes the id.
        input += QByteArray(kinds[kind]).replace("%1", QByteArray::number(i));
    }
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    const QString out = dir.filePath(QStringLiteral("saida.csv"));
    writeFile(in, input);

    const Output toFile = runCli({QStringLiteral("--csv"), in, QStringLiteral("-o"), out});
    QCOMPARE(toFile.exitCode, 1);
    // With -o the rows go to the file alone, and standard output stays empty for whoever reads it.
    QVERIFY(toFile.out.isEmpty());
    const QByteArray written = readFile(out);
    // The header adds one to the 30000 rows. Bad rows are written too, so a user can set the
    // result beside the input row by row. The next check counts the input in the same way and so
    // guards the fixture itself.
    QCOMPARE(countRecords(written, ';'), qsizetype{rows + 1});
    QCOMPARE(countRecords(input, ';'), qsizetype{rows + 1});
    // The first arg() fills both places marked %1, because the number of rows read and the number
    // written must be equal. The two others take the good and the bad count.
    QVERIFY(
        QString::fromUtf8(toFile.err)
            .contains(QStringLiteral("%1 linhas lidas, %1 gravadas: %2 estimada(s), %3 com erro")
                          .arg(rows)
                          .arg(rows - bad)
                          .arg(bad)));

    // Without -o the rows go to standard output. They must be the same bytes as in the file, so
    // neither way may add or change anything.
    const Output toStdout = runCli({QStringLiteral("--csv"), in});
    QCOMPARE(toStdout.exitCode, 1);
    QCOMPARE(toStdout.out, written);
}

// An output that is replaced by renaming a finished file over it would turn a FIFO or a device
// into a plain file. These runs check that the rows are written into such a node and that it keeps
// its kind.
void TestCli::outputsThatAreNotFiles()
{
#ifdef _WIN32
    // Windows has no FIFO in its filesystems, and no device that is always full; its null
    // device (NUL) is written into and stays a device.
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    writeFile(in, kGood);
    const Output toNull =
        runCli({QStringLiteral("--csv"), in, QStringLiteral("-o"), QStringLiteral("NUL")});
    QCOMPARE(toNull.exitCode, 0);
    // The two data rows of kGood are counted as written even though the null device discards them.
    QVERIFY2(toNull.err.contains("2 gravadas"), toNull.err.constData());
#else
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    writeFile(in, kGood);

    // A FIFO's reader gets the rows; the FIFO stays a FIFO.
    const QString fifo = dir.filePath(QStringLiteral("fila"));
    // The system call takes bytes, so the name goes through QFile::encodeName. Mode 0600 lets only
    // the owner read and write.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QProcess reader;
    // Opening a FIFO for writing waits until someone has opened it for reading. The reader is
    // therefore started before the tool, which would otherwise hang until the timeout.
    reader.start(QStringLiteral("cat"), {fifo});
    QVERIFY(reader.waitForStarted());
    const Output o = runCli({QStringLiteral("--csv"), in, QStringLiteral("-o"), fifo});
    // `cat` ends when the writing end is closed, so waiting for it ensures that its output is
    // complete before the records are counted.
    QVERIFY(reader.waitForFinished(30000));
    QCOMPARE(o.exitCode, 0);
    // Three records: the header and the two rows of kGood.
    QCOMPARE(countRecords(reader.readAllStandardOutput(), ','), qsizetype{3});
    QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());

    // The checks on the FIFO above need no special rights and have already run. QSKIP ends the
    // function only for the device part.
    if (::geteuid() != 0)
        QSKIP("making device nodes needs root (CI runs as root)");
    const QString null = dir.filePath(QStringLiteral("nulo"));
    const QString full = dir.filePath(QStringLiteral("cheio"));
    // On Linux the major and minor numbers 1,3 are the null device and 1,7 the full device. The
    // test makes its own nodes in the temporary folder, so a tool that replaced its output by
    // mistake would not damage the system's /dev.
    if (::mknod(QFile::encodeName(null).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        ::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        QSKIP("this system does not let device nodes be made here");
    const Output toNull = runCli({QStringLiteral("--csv"), in, QStringLiteral("-o"), null});
    QCOMPARE(toNull.exitCode, 0);
    // The full device accepts being opened but fails a write with "no space left". The failure
    // thus appears only while writing, and it must still reach the user with status 2 and the
    // file's name.
    const Output toFull = runCli({QStringLiteral("--csv"), in, QStringLiteral("-o"), full});
    QCOMPARE(toFull.exitCode, 2);
    QVERIFY2(toFull.err.contains(
                 QStringLiteral("não foi possível gravar %1: não há espaço livre no disco")
                     .arg(full)
                     .toUtf8()),
             toFull.err.constData());
    // The PDF goes through a different output than the CSV, so the full device is tried with a
    // report too. Here only the first part of the message is compared, without the reason.
    const Output report = runCli({QStringLiteral("--relatorio"), full, QStringLiteral("--caso"),
                                  QStringLiteral("1"), QStringLiteral("34"), QStringLiteral("41"),
                                  QStringLiteral("93"), QStringLiteral("122")});
    QCOMPARE(report.exitCode, 2);
    QVERIFY2(report.err.contains(QStringLiteral("não foi possível gravar %1").arg(full).toUtf8()),
             report.err.constData());
    // Checked after the runs: both names must still lead to character devices.
    for (const QString& node : {null, full}) {
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(node).constData(), &st) == 0 &&
                S_ISCHR(st.st_mode)); // not replaced
    }
#endif
}

void TestCli::fileSizeLimitIsAFailedWrite()
{
#ifdef _WIN32
    QSKIP("Windows has no file size limit (ulimit -f); tst_output_file fails writes part way on "
          "both systems");
#else
    // A size limit (ulimit -f) makes writes fail part way, the way a full disk does, on every
    // machine: the earlier output stays whole and nothing is left beside it.
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    const QString out = dir.filePath(QStringLiteral("saida.csv"));
    // 100 rows make an output of about 16 KB, twice the limit set below, so the write fails after
    // part of the result has been accepted.
    QByteArray rows = "id,PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L\n";
    for (int i = 0; i < 100; ++i)
        rows += "a,34,41,93,122\n"; // about 16 KB of output
    writeFile(in, rows);
    writeFile(out, "resultado anterior\n");
    // With `bash -c`, the argument after the script becomes $0 and the rest become "$@", so `exec
    // "$0" "$@"` runs the tool with its own arguments and its status is what comes back. Going
    // over the limit normally kills a process with SIGXFSZ. The trap ignores that signal, and this
    // survives exec, so the write returns an error that the tool can report. `ulimit -f 8` allows
    // 8 units of 1024 bytes.
    const Output o = runCli(
        {QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; ulimit -f 8; exec \"$0\" \"$@\""),
         QStringLiteral(TALUMO_CLI_PATH), QStringLiteral("--csv"), in, QStringLiteral("-o"), out},
        QStringLiteral("C.UTF-8"), QString(), QString(), QStringLiteral("/bin/bash"));
    QCOMPARE(o.exitCode, 2);
    QVERIFY2(o.err.contains(
                 QStringLiteral("não foi possível gravar %1: o arquivo passou do tamanho máximo")
                     .arg(out)
                     .toUtf8()),
             o.err.constData());
    QVERIFY2(!o.err.contains("gravadas"), o.err.constData()); // no summary of a write that failed
    QCOMPARE(readFile(out), QByteArray("resultado anterior\n"));
    // Only in.csv and saida.csv remain, so the partly written result has been removed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
#endif
}

void TestCli::fullDisk()
{
#ifdef _WIN32
    QSKIP("a small disk of the test's own is a tmpfs mount, which Windows has not; tst_output_file "
          "fills a disk on both systems");
#else
    // A real full disk: a tiny tmpfs of the test's own.
    if (::geteuid() != 0)
        QSKIP("mounting a small tmpfs needs root (CI runs as root); the size-limit test covers the "
              "same path");
    QTemporaryDir dir;
    const QString mount = dir.filePath(QStringLiteral("disco"));
    // The mount point must exist before `mount` runs. It lies inside the temporary folder, so
    // several runs at once do not meet.
    QVERIFY(QDir().mkpath(mount));
    QProcess m;
    m.start(QStringLiteral("mount"),
            {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
             QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mount});
    // Root inside a container may still be refused a mount. That says nothing about the tool, so
    // the test is skipped and not failed.
    if (!m.waitForFinished(10000) || m.exitCode() != 0)
        QSKIP("this machine does not allow mounting a tmpfs");
    // QVERIFY and QCOMPARE return from the function when they fail, and the guard unmounts in that
    // case too. It is declared after `dir` and so runs before it: the disk is gone when the
    // temporary folder is deleted.
    const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {mount}); });
    // The input stays outside the small disk, so that it takes none of its 64 KB.
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    QByteArray rows = "id,PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L\n";
    for (int i = 0; i < 90; ++i)
        rows += "a,34,41,93,122\n";
    writeFile(in, rows);
    const QString out = mount + QStringLiteral("/saida.csv");
    // The earlier output is written before the disk is filled, while there is still room for it.
    // The filler then takes 56 of the 64 KB, which leaves less than 8 KB for the new result.
    writeFile(out, "resultado anterior\n");
    // Fill the disk, leaving a few kilobytes: less than the output needs.
    writeFile(mount + QStringLiteral("/enche"), QByteArray(64 * 1024 - 8 * 1024, 'x'));
    const Output o = runCli({QStringLiteral("--csv"), in, QStringLiteral("-o"), out});
    QCOMPARE(o.exitCode, 2);
    QVERIFY2(
        o.err.contains(QStringLiteral("não foi possível gravar %1: não há espaço livre no disco")
                           .arg(out)
                           .toUtf8()),
        o.err.constData());
    QCOMPARE(readFile(out), QByteArray("resultado anterior\n"));
    // The two entries are saida.csv and the filler. A temporary file left behind would keep the
    // disk full.
    QCOMPARE(QDir(mount).entryList(QDir::Files | QDir::Hidden).size(), 2);
#endif
}

// One row for each kind of result that goes to standard output. All of them must notice a failed
// write, including the short ones that could stay in a buffer until the program ends.
void TestCli::standardOutputFailure_data()
{
    QTest::addColumn<QStringList>("args"); // "IN" stands for a collection with a sex column
    const QStringList skull{QStringLiteral("34"), QStringLiteral("41"), QStringLiteral("93"),
                            QStringLiteral("122")};
    QTest::newRow("one skull") << skull;
    QTest::newRow("one skull, JSON") << QStringList{QStringLiteral("--json")} + skull;
    QTest::newRow("collection") << QStringList{"--csv", "IN"};
    QTest::newRow("validation") << QStringList{"--csv", "IN", "--validar"};
    QTest::newRow("validation, JSON") << QStringList{"--csv", "IN", "--validar", "--json"};
    QTest::newRow("constants") << QStringList{"--constantes"};
    QTest::newRow("help") << QStringList{"--help"};
    QTest::newRow("version") << QStringList{"--version"};
}

void TestCli::standardOutputFailure()
{
#ifdef _WIN32
    QSKIP("Windows has no device that is always full (/dev/full) to give as standard output");
#else
    // Standard output on a full disk: every mode says so and exits 2.
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    // kValidation serves both collection modes, since it has measurements and a sex column. It is
    // written for the other rows as well, which do not use it.
    writeFile(in, kValidation);
    // This replaces "IN" wherever it occurs in an argument, with regard to case. That works
    // because no other argument of the table contains those two capital letters.
    args.replaceInStrings(QStringLiteral("IN"), in);
    // /dev/full can be opened like any file, but a write that reaches it fails. An exit status of
    // 0 here would mean that the result was lost without notice.
    const Output o =
        runCli(args, QStringLiteral("C.UTF-8"), QString(), QStringLiteral("/dev/full"));
    QCOMPARE(o.exitCode, 2);
    QVERIFY2(
        o.err.contains("não foi possível escrever na saída padrão: não há espaço livre no disco"),
        o.err.constData());
#endif
}

void TestCli::interruptedRunLeavesNothing_data()
{
    // The signals that usually end a command-line program: Ctrl+C, a plain `kill`, and the closing
    // of the terminal where the system has that one.
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
#ifdef SIGHUP
    QTest::newRow("SIGHUP") << SIGHUP;
#endif
}

// A run stopped by a signal must take its temporary output with it and leave the earlier result
// whole. The test feeds the tool through a FIFO, stops it while it waits for more input, and then
// looks at the folder.
void TestCli::interruptedRunLeavesNothing()
{
#ifdef _WIN32
    QSKIP("no signals on Windows, and wine delivers no Ctrl+C to a child without a console of its "
          "own");
#else
    // The input is a FIFO kept open, so the run is certainly in the middle of its output when
    // the signal comes.
    QFETCH(int, signal);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("entrada"));
    const QString out = dir.filePath(QStringLiteral("saida.csv"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    writeFile(out, "resultado anterior\n");
    QProcess cli;
    // The tool is started without runCli, since the test needs its process id while it runs and
    // must go on to write the input.
    cli.start(QStringLiteral(TALUMO_CLI_PATH),
              {QStringLiteral("--csv"), fifo, QStringLiteral("-o"), out});
    QVERIFY(cli.waitForStarted());
    QFile writer(fifo);
    // Opening the FIFO for writing waits until the tool has opened it for reading, so from here on
    // the tool is known to be at its input.
    QVERIFY(writer.open(QIODevice::WriteOnly));
    // The rows come to about 300 KB, more than a pipe holds by default on Linux. The write can
    // therefore end only after the tool has read a large part of them.
    QByteArray rows = kGood;
    for (int i = 0; i < 20000; ++i)
        rows += "c,34,41,93,122\n";
    QCOMPARE(writer.write(rows), rows.size());
    writer.flush();
    // Gives the tool time to work through the rows still in the pipe before the signal is sent.
    QTest::qWait(300);
    // kill() returning 0 shows that the process still existed. Had the tool already ended and been
    // collected, the test would prove nothing.
    QCOMPARE(::kill(static_cast<pid_t>(cli.processId()), signal), 0);
    QVERIFY(cli.waitForFinished(30000));
    // The writing end stays open until the tool has ended. Closing it sooner would give the tool
    // an end of file, and it could finish normally before the signal took effect.
    writer.close();
    // Qt reports CrashExit when a signal ended the process. After cleaning up, the tool must thus
    // still die of the signal instead of calling exit, so that a shell or script can see that it
    // was interrupted.
    QCOMPARE(cli.exitStatus(), QProcess::CrashExit);
    QCOMPARE(readFile(out), QByteArray("resultado anterior\n"));
    // QDir::System is needed for the list to include the FIFO, which is no regular file. The exact
    // names are compared, so any additional file fails the test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{"entrada", "saida.csv"}));
#endif
}

// The rows vary the locale and the way the same four values are typed. The expected text differs
// only in the decimal mark.
void TestCli::oneSkullText_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("expected");
    // Plain "C" names no UTF-8 encoding, yet the accented sentences are expected as UTF-8 here
    // too. The encoding of the output does not follow the locale.
    QTest::newRow("C locale") << QStringLiteral("C") << QStringList{"34", "41", "93", "122"}
                              << kLines34.arg(QStringLiteral("74.59"), QStringLiteral("25.41"),
                                              QStringLiteral("1.077"), QStringLiteral("0.7459"));
    QTest::newRow("Brazilian locale")
        << QStringLiteral("pt_BR.UTF-8") << QStringList{"34", "41", "93", "122"}
        << kLines34.arg(QStringLiteral("74,59"), QStringLiteral("25,41"), QStringLiteral("1,077"),
                        QStringLiteral("0,7459"));
    // The windows' reading rule: "34.0" and " 34" are 34, so the same sentences.
    QTest::newRow("Brazilian locale, points typed")
        << QStringLiteral("pt_BR.UTF-8") << QStringList{" 34", "41.0", "93.", "+122"}
        << kLines34.arg(QStringLiteral("74,59"), QStringLiteral("25,41"), QStringLiteral("1,077"),
                        QStringLiteral("0,7459"));
}

void TestCli::oneSkullText()
{
    QFETCH(QString, lang);
    // The macro needs the row's locale, so `lang` is fetched first. On Windows the row for "C"
    // still runs.
    SKIP_UNLESS_LANG_SETS(lang);
    QFETCH(QStringList, values);
    QFETCH(QString, expected);
    const Output o = runCli(values, lang);
    QCOMPARE(o.exitCode, 0);
    // The whole output is compared, so an additional line or a changed line end fails as well.
    QCOMPARE(QString::fromUtf8(o.out), expected);
    // Forms such as "93." and "+122" are read in full, and nothing was cut off that a warning
    // would have to mention.
    QVERIFY2(o.err.isEmpty(), o.err.constData());
}

// Uses the measurements 36, 44, 98 and 127, for which the methods disagree, so that a mix-up
// between two verdicts would show. The program runs in the Brazilian locale, where a number
// printed with the locale's mark would break the JSON.
void TestCli::oneSkullJson()
{
    SKIP_UNLESS_LANG_SETS(QStringLiteral("pt_BR.UTF-8"));
    // JSON numbers keep the point whatever the locale; the sentences are those of the window.
    const Output o = runCli({QStringLiteral("--json"), QStringLiteral("36"), QStringLiteral("44"),
                             QStringLiteral("98"), QStringLiteral("127")},
                            QStringLiteral("pt_BR.UTF-8"));
    QCOMPARE(o.exitCode, 0);
    QJsonParseError error;
    const QJsonObject j = QJsonDocument::fromJson(o.out, &error).object();
    // The error is checked before any value is read. A failed parse gives an empty object, whose
    // missing keys would read as 0 or as empty strings and hide the cause.
    QCOMPARE(error.error, QJsonParseError::NoError);
    // L = 33.968 - 0.1522*44 - 0.2236*98 - 0.048*127 = -0.7376; P = 1/(1+e^0.7376) = 0.32353.
    QCOMPARE(
        j.value(QStringLiteral("medidas")).toObject().value(QStringLiteral("SfzD-SfzE")).toDouble(),
        98.0);
    QVERIFY(qAbs(j.value(QStringLiteral("logito")).toDouble() - -0.7376) < 1e-9);
    QVERIFY(qAbs(j.value(QStringLiteral("P")).toDouble() - 0.32353) < 1e-5);
    // The probability rounded to four places, 0.32353 to 0.3235. The percentages follow from this
    // rounded value: 32.35, and 100 - 32.35 = 67.65, so the two add up to 100.
    QCOMPARE(j.value(QStringLiteral("probabilidade4")).toDouble(), 0.3235);
    QCOMPARE(j.value(QStringLiteral("percentual_feminino")).toDouble(), 32.35);
    QCOMPARE(j.value(QStringLiteral("percentual_masculino")).toDouble(), 67.65);
    // Fem - Masc = 28.8176 - 0.17983*36 + 0.1153*44 - 0.11355*98 - 0.03953*127 = 11.26871.
    const double difference = j.value(QStringLiteral("escore_feminino")).toDouble() -
                              j.value(QStringLiteral("escore_masculino")).toDouble();
    // Only the difference of the two scores decides the verdict. It is positive, so the
    // discriminant says F, although the probability lies below one half and the logistic method
    // says M.
    QVERIFY(qAbs(difference - 11.26871) < 1e-6);
    const QJsonObject v = j.value(QStringLiteral("vereditos")).toObject();
    QCOMPARE(v.value(QStringLiteral("logistica")).toString(), QStringLiteral("M"));
    QCOMPARE(v.value(QStringLiteral("discriminante")).toString(), QStringLiteral("F"));
    for (const char* limit :
         {"limite_PalMD-PalME", "limite_Fi-Enp", "limite_SfzD-SfzE", "limite_B-L"})
        QCOMPARE(v.value(QLatin1String(limit)).toString(), QStringLiteral("M"));
    // The count of the six verdicts above: one F from the discriminant, five M from the logistic
    // method and the four limits, and none undetermined.
    QCOMPARE(j.value(QStringLiteral("concordancia")).toString(), QStringLiteral("F1 M5 I0"));
    const QJsonArray lines = j.value(QStringLiteral("frases")).toArray();
    // Two sentences for the probabilities, one for the discriminant and four for the limits, in
    // that order. The last index is therefore B-L.
    QCOMPARE(lines.size(), 7);
    QCOMPARE(
        lines.at(0).toString(),
        QString::fromUtf8("Há uma probabilidade de 32,35% de que seja um crânio do sexo FEMININO"));
    QCOMPARE(lines.at(1).toString(),
             QString::fromUtf8(
                 "Há uma probabilidade de 67,65% de que seja um crânio do sexo MASCULINO"));
    QCOMPARE(lines.at(6).toString(),
             QString::fromUtf8("B-L pertence à um crânio do sexo MASCULINO"));
    // Looks for numbers that slipped into the JSON with a decimal comma. In the sentences 32,35 is
    // followed by a percent sign, so "32,35," could only come from a numeric field. ": -0," would
    // be the start of the logit -0.7376 written with a comma.
    QVERIFY(!o.out.contains("32,35,") && !o.out.contains(": -0,"));
}

// Runs the validation of kValidation twice, as JSON and as text, against counts made by hand. The
// known females are rows A, D and E, the males B, C and G.
void TestCli::validation()
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("v.csv"));
    writeFile(in, kValidation);

    const Output json = runCli(
        {QStringLiteral("--csv"), in, QStringLiteral("--validar"), QStringLiteral("--json")});
    QCOMPARE(json.exitCode, 0);
    const QJsonObject j = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(j.value(QStringLiteral("casos_com_sexo_conhecido")).toInt(), 6);
    const QJsonArray methods = j.value(QStringLiteral("metodos")).toArray();
    QCOMPARE(methods.size(), 6);
    // By hand (tst_batch): logistic 2/3, 2/3; discriminant 3/3, 0/3; each limit 2/3, 2/3, 1 I.
    const struct {
        // Compared with the field "metodo" at the same index, so the table must list the methods
        // in the order in which the tool writes them.
        const char* key;
        // Shares between 0 and 1. An undetermined skull stays in the denominator: each limit has 4
        // of 6 right and 1 of 6 undetermined.
        double female, male, overall, undetermined;
        // Counts of skulls put in the wrong group. Row E is a female with the same measurements as
        // the male B, so the logistic method and the limits call her male. The logistic method
        // calls the male C female, with a logit of 0.2431, while the limits leave him
        // undetermined.
        int femaleAsMale, maleAsFemale;
    } expected[] = {
        {"logistica", 2.0 / 3, 2.0 / 3, 4.0 / 6, 0.0, 1, 1},
        {"discriminante", 1.0, 0.0, 0.5, 0.0, 0, 3},
        {"limite_PalMD-PalME", 2.0 / 3, 2.0 / 3, 4.0 / 6, 1.0 / 6, 1, 0},
        {"limite_Fi-Enp", 2.0 / 3, 2.0 / 3, 4.0 / 6, 1.0 / 6, 1, 0},
        {"limite_SfzD-SfzE", 2.0 / 3, 2.0 / 3, 4.0 / 6, 1.0 / 6, 1, 0},
        {"limite_B-L", 2.0 / 3, 2.0 / 3, 4.0 / 6, 1.0 / 6, 1, 0},
    };
    // The size was compared with 6 above, which keeps the index inside `expected`.
    for (qsizetype i = 0; i < methods.size(); ++i) {
        const QJsonObject m = methods.at(i).toObject();
        QCOMPARE(m.value(QStringLiteral("metodo")).toString(), QLatin1String(expected[i].key));
        // QCOMPARE allows doubles a small relative difference, so fractions such as 2.0 / 3 may be
        // given as expressions instead of rounded decimals.
        QCOMPARE(m.value(QStringLiteral("acuracia_femininos")).toDouble(), expected[i].female);
        QCOMPARE(m.value(QStringLiteral("acuracia_masculinos")).toDouble(), expected[i].male);
        QCOMPARE(m.value(QStringLiteral("acuracia_geral")).toDouble(), expected[i].overall);
        QCOMPARE(m.value(QStringLiteral("proporcao_indeterminados")).toDouble(),
                 expected[i].undetermined);
        const QJsonObject confusion = m.value(QStringLiteral("confusao")).toObject();
        // The outer key of the confusion table is the known sex and the inner key is the verdict.
        QCOMPARE(confusion.value(QStringLiteral("F")).toObject().value(QStringLiteral("M")).toInt(),
                 expected[i].femaleAsMale);
        QCOMPARE(confusion.value(QStringLiteral("M")).toObject().value(QStringLiteral("F")).toInt(),
                 expected[i].maleAsFemale);
    }
    // Index 1 is the discriminant, which called all six skulls female. Its result must carry a
    // remark, so that the 100% for females is not read as a good method.
    QVERIFY(methods.at(1)
                .toObject()
                .value(QStringLiteral("observacao"))
                .toString()
                .contains(QStringLiteral("perto de zero")));

    // Placed in the middle on purpose: the JSON checks above do not depend on the locale and run
    // on Windows too, while the text below has decimal commas.
    SKIP_UNLESS_LANG_SETS(QStringLiteral("pt_BR.UTF-8"));
    // The text, in the Brazilian locale; without -o no CSV is written to stdout.
    const Output text = runCli({QStringLiteral("--csv"), in, QStringLiteral("--validar")},
                               QStringLiteral("pt_BR.UTF-8"));
    QCOMPARE(text.exitCode, 0);
    const QString t = QString::fromUtf8(text.out);
    // Adjacent lines are compared as one block, which ties the figures to the heading of their
    // method. The same line could otherwise be found under another one.
    QVERIFY2(t.contains(QString::fromUtf8("Funções discriminantes\n"
                                          "  acerto nos femininos:         3 de 3 (100,00%)\n"
                                          "  acerto nos masculinos:        0 de 3 (0,00%)\n"
                                          "  acerto geral:                 3 de 6 (50,00%)\n")),
             text.out.constData());
    // With one skull undetermined, 4 of the remaining 5 are right, which is 80%. Over all six it
    // would be 66.67%.
    QVERIFY(t.contains(QString::fromUtf8("  indeterminados:               1 de 6 (16,67%)\n"
                                         "  acerto entre os determinados: 80,00%\n")));
    // The table of the discriminant: the columns are the verdicts F, M and undetermined, and both
    // groups of three fall into the first.
    QVERIFY(t.contains(QString::fromUtf8("  F (feminino)            3    0    0\n"
                                         "  M (masculino)           3    0    0\n")));
    QVERIFY(!t.contains(QStringLiteral("logito")));
}

namespace {

// The text of each page of a PDF as pdftotext reads it, every run of white space made one space.
QStringList pdfPages(const QString& pdf)
{
    const QString text = talumo::tests::hostToolOutput(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // No text gives an empty list, so a failed conversion shows up in the caller as a wrong number
    // of pages.
    if (text.isEmpty())
        return {};
    QStringList pages = text.split(QLatin1Char('\f'));
    // The form feed after the last page makes split() return an empty piece at the end. Without
    // this step a report of three pages would count as four.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast(); // pdftotext ends every page with a form feed
    // Line breaks depend on the width of the page and the font. With each run of white space made
    // one space, a sentence can be searched for wherever the report wraps it.
    for (QString& page : pages)
        page = page.simplified();
    return pages;
}

QString toolOutput(const QString& tool, const QStringList& args)
{
    return talumo::tests::hostToolOutput(tool, args);
}

// All three tools are asked for, although caseReport needs only pdftotext. The report tests thus
// run or skip together on a given machine.
bool hasPoppler()
{
    using talumo::tests::hostTool;
    return !hostTool(QStringLiteral("pdftotext")).isEmpty() &&
           !hostTool(QStringLiteral("pdfinfo")).isEmpty() &&
           !hostTool(QStringLiteral("pdffonts")).isEmpty();
}

// A search for this text also succeeds on a longer line, since 40 underscores are contained in it.
const QString kBlank(40, QLatin1Char('_')); // a line the report leaves to fill in by hand
const QStringList kValues34{"34", "41", "93", "122"};

} // namespace

// Each row gives the options and measurements of one report and the texts to look for. The
// expected texts are written with single spaces, the form pdfPages returns. A text that spans two
// labels, such as "Medido por Téc. João Lima Instrumento de medida", also checks the order of the
// fields and that nothing stands between them.
void TestCli::caseReport_data()
{
    // These follow the report's file name on the command line, and the measurements come after
    // them. "--caso" must be among them, because caseReport reads the case from the option's next
    // argument.
    QTest::addColumn<QStringList>(
        "options"); // after --relatorio; "OBS" stands for the observations file
    QTest::addColumn<QByteArray>("observationsFile");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("firstPageHas");
    QTest::addColumn<QStringList>("lastPageHas");
    QTest::addColumn<QStringList>("anywhereHas");
    QTest::addColumn<QStringList>("nowhereHas");

    // What a report on 34, 41, 93 and 122 must say somewhere: the program and the digest of its
    // constants, which tie the result to its source, then the results with decimal commas and the
    // limits they were compared with.
    const QStringList results34{
        QStringLiteral("talumo-cli ") + QString::fromUtf8(talumo::kVersion),
        QString::fromStdString(talumo::batch::referenceDigest()),
        QStringLiteral("Logito = 1,077"),
        QStringLiteral("Prob = 0,7459"),
        QString::fromUtf8("Há uma probabilidade de 74,59% de que seja um crânio do sexo FEMININO"),
        QString::fromUtf8("Há uma probabilidade de 25,41% de que seja um crânio do sexo MASCULINO"),
        QString::fromUtf8("PalMD-PalME pertence a um crânio do sexo FEMININO"),
        QString::fromUtf8("Fi-Enp pertence à um crânio do sexo FEMININO"),
        QString::fromUtf8("SfzD-SfzE pertence à um crânio do sexo FEMININO"),
        QString::fromUtf8("B-L pertence à um crânio do sexo FEMININO"),
        QStringLiteral("Fem = 255,65604"),
        QStringLiteral("Masc = 243,60817"),
        QStringLiteral("33,22 a 34,47"),
        QStringLiteral("125,67 a 129,22"),
    };
    const QStringList constants{
        QString::fromUtf8(
            "“245.31922” (difere)"), // the windows' text, quoted beside the value used
        QString::fromUtf8("−245,1922"),
    };

    // Gives all the details, so the last list forbids what a report has only when something is
    // lacking or warned about: blank lines, the placeholder for the institution and the notices.
    // The day given as 2026-03-14 is expected written out in Portuguese.
    QTest::newRow("every option given")
        << QStringList{"--caso",        "IML-042/2026",
                       "--instituicao", "Instituto Médico-Legal, Laboratório de Antropologia",
                       "--examinador",  "Dra. Conceição Souza",
                       "--registro",    "CRM-PR 12345",
                       "--medido-por",  "Téc. João Lima",
                       "--instrumento", "paquímetro digital",
                       "--local",       "Curitiba, PR",
                       "--data-exame",  "2026-03-14",
                       "--observacoes", "Crânio seco, adulto.\nSem mandíbula."}
        << QByteArray() << kValues34 << 3
        << QStringList{"Instituto Médico-Legal, Laboratório de Antropologia Relatório de "
                       "estimativa",
                       "Caso IML-042/2026 Examinador(a) Dra. Conceição Souza Medido por Téc. João "
                       "Lima "
                       "Instrumento de medida paquímetro digital Local do exame Curitiba, PR "
                       "Data do exame 14 de março de 2026",
                       "observações Crânio seco, adulto. Sem mandíbula. Medidas"}
        << QStringList{"Local: Curitiba, PR", "Nome: Dra. Conceição Souza",
                       "Registro profissional: CRM-PR 12345"}
        << results34 + constants + QStringList{"Cuidado com este resultado:"}
        << QStringList{"Instituição ou laboratório",
                       "ATENÇÃO",
                       "Aviso sobre",
                       "Examinador(a) _",
                       "Data do exame _",
                       "Local: _",
                       "Nome: _",
                       "Registro profissional: _"};
    // Only the case is required. The details not given become lines to fill in by hand, and this
    // must not count as a warning.
    QTest::newRow("nothing but the case, blank lines to fill in")
        << QStringList{"--caso", "1"} << QByteArray() << kValues34 << 3
        << QStringList{"Instituição ou laboratório: " + kBlank,
                       "Caso 1 Examinador(a) " + kBlank,
                       "Medido por " + kBlank,
                       "Instrumento de medida " + kBlank,
                       "Local do exame " + kBlank,
                       "Data do exame " + kBlank,
                       "Descrição do crânio e observações " + QString(85, QLatin1Char('_'))}
        << QStringList{"Local: " + kBlank, "Nome: " + kBlank, "Registro profissional: " + kBlank}
        << results34 << QStringList{"ATENÇÃO", "Aviso sobre"};
    // Texts the user typed are drawn as text, never read as markup.
    QTest::newRow("markup typed by the user")
        << QStringList{"--caso",        "IML-042/2026 <b>&amp;</b>",
                       "--examinador",  "Dra. Conceição & equipe",
                       "--observacoes", "<i>frágil</i> & \"quebrado\""}
        << QByteArray() << kValues34 << 3
        << QStringList{"Caso IML-042/2026 <b>&amp;</b>", "Examinador(a) Dra. Conceição & equipe",
                       "<i>frágil</i> & \"quebrado\""}
        << QStringList{"Nome: Dra. Conceição & equipe"} << QStringList() << QStringList();
    // The expected text shows how a file is cleaned: the byte order mark is gone and the control
    // character 07 has become a space, as in "direito .". The mark is a literal of its own because
    // a hexadecimal escape takes in all the hex digits that follow it, and the C of "Crânio" is
    // one.
    QTest::newRow("observations from a file, UTF-8 with a byte order mark")
        << QStringList{"--caso", "7", "--observacoes-arquivo", "OBS"}
        << QByteArray("\xEF\xBB\xBF"
                      "Crânio com fratura\r\nno parietal\tdireito\x07.\r\n")
        << kValues34 << 3
        << QStringList{"observações Crânio com fratura no parietal direito . Medidas"}
        << QStringList() << QStringList() << QStringList{QString(QChar::ByteOrderMark)};
    // The signature block stays whole on the last page however far the text runs.
    QTest::newRow("long observations")
        << QStringList{"--caso", "8", "--observacoes",
                       QStringLiteral("palavra ").repeated(600).trimmed()}
        << QByteArray() << kValues34 << 4 << QStringList() << QStringList() << QStringList()
        << QStringList();

    // The warnings of standard error beside the values they concern, and a statement at the top.
    QTest::newRow("every value warned about")
        << QStringList{"--caso", "9"} << QByteArray()
        << QStringList{"--", "3.4", "410", "-93", "1e14"} << 4
        << QStringList{"ATENÇÃO: as quatro medidas têm aviso"} << QStringList()
        << QStringList{// each warning after its value's row, before the next one
                       "Aviso sobre PalMD-PalME: 3,4 fora da faixa plausível (19,9 a 58,4 mm)",
                       "– ×10 = 34: em centímetros? Fi-Enp distância",
                       "Aviso sobre Fi-Enp: 410 fora da faixa plausível (24,3 a 71,6 mm)",
                       "sem o separador decimal ou em décimos de milímetro? SfzD-SfzE distância",
                       "Aviso sobre SfzD-SfzE: −93 fora da faixa plausível (55,0 a 158,6 mm)",
                       "(55,0 a 158,6 mm) B-L distância",
                       "Aviso sobre B-L: \"1e14\" foi lido como 1 (só o ponto separa os decimais)",
                       "(só o ponto separa os decimais) Aviso sobre B-L: 1 fora da faixa",
                       "B-L: 1 fora da faixa plausível (72,0 a 206,8 mm) Resultados",
                       "3,4 (com aviso)", "410 (com aviso)", "−93 (com aviso)", "1 (com aviso)"}
        << QStringList{"-93"};
    // One warning must mark only its own value. "12,2" is read as 12, which is then flagged, while
    // 34 and 93 appear without the remark.
    QTest::newRow("one value warned about")
        << QStringList{"--caso", "10"} << QByteArray() << QStringList{"34", "41", "93", "12,2"} << 3
        << QStringList{"ATENÇÃO: uma das quatro medidas tem aviso",
                       "Aviso sobre B-L: \"12,2\" foi lido como 12 (só o ponto separa os decimais)"}
        << QStringList() << QStringList{"12 (com aviso)", "SfzD-SfzE 93 91,74 a 94,58"}
        << QStringList{"34 (com aviso)"};
}

// Makes one report, reads it back as text page by page and checks first what all reports share,
// the footer, the time, the signature block and the caveat, and then the texts of the row.
void TestCli::caseReport()
{
    SKIP_UNLESS_LANG_SETS(QStringLiteral("pt_BR.UTF-8"));
    if (!hasPoppler())
        QSKIP("poppler-utils is not installed (scripts/setup-debian installs it)");
    QFETCH(QStringList, options);
    QFETCH(QByteArray, observationsFile);
    QFETCH(QStringList, values);
    QFETCH(int, pages);
    QFETCH(QStringList, firstPageHas);
    QFETCH(QStringList, lastPageHas);
    QFETCH(QStringList, anywhereHas);
    QFETCH(QStringList, nowhereHas);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("caso.pdf"));
    const QString observations = dir.filePath(QStringLiteral("obs.txt"));
    if (!observationsFile.isEmpty())
        writeFile(observations, observationsFile);
    // The anchors limit the replacement to an argument that is exactly OBS. A text that merely
    // contains those letters stays as it is.
    options.replaceInStrings(QRegularExpression(QStringLiteral("^OBS$")), observations);
    // The measurements go last because one row starts them with a double dash, after which nothing
    // is read as an option.
    const Output o = runCli(QStringList{QStringLiteral("--relatorio"), pdf} + options + values,
                            QStringLiteral("pt_BR.UTF-8"));
    // Warnings do not change the status, so the rows with implausible values expect 0 too.
    QCOMPARE(o.exitCode, 0);

    const QStringList text = pdfPages(pdf);
    // Also guards first() and last() below, which need at least one page.
    QCOMPARE(text.size(), pages);
    const QString caseId = options.at(options.indexOf(QStringLiteral("--caso")) + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The case and the report's number, made from it and the moment (pdftotext may put a
        // word of the page's last line between the two halves of the footer).
        const QRegularExpression footer(
            QStringLiteral("TALUMO, relatório do caso %1, nº %1-\\d{8}-\\d{6} .*página %2 de %3$")
                .arg(QRegularExpression::escape(caseId))
                .arg(i + 1)
                .arg(pages));
        QVERIFY2(footer.match(text.at(i)).hasMatch(), qPrintable(text.at(i)));
    }
    const QString& first = text.first();
    const QString& last = text.last();
    // The moment itself cannot be known beforehand, so only its form is checked. The sign of the
    // UTC offset may be a plus or the true minus sign.
    QVERIFY(
        QRegularExpression(
            QString::fromUtf8("Relatório gerado em \\d+ de \\w+ de \\d{4}, \\d\\d:\\d\\d:\\d\\d "
                              "\\(UTC[+−]\\d\\d:\\d\\d\\)"))
            .match(first)
            .hasMatch());
    // The date beside the signature stays blank in all reports, even when the day of the
    // examination was given, since it belongs to the moment of signing. A run of at least 60
    // underscores is the line for the signature.
    QVERIFY2(
        QRegularExpression(
            QStringLiteral("Assinatura Local: .* Data: _+ de _+ de _+ _{60,} Assinatura Nome: .* "
                           "Registro profissional: "))
            .match(last)
            .hasMatch(),
        qPrintable(last));
    // The pages are joined with a space for texts whose page does not matter.
    const QString all = text.join(QLatin1Char(' '));
    // The caveat stands right after the result it qualifies.
    QVERIFY2(all.contains(QRegularExpression(
                 QString::fromUtf8("Funções discriminantes\\. Fem = [^.]*\\. Há uma "
                                   "probabilidade de se tratar de um crânio do sexo FEMININO "
                                   "Cuidado com este resultado: O par de funções "
                                   "discriminantes diz FEMININO para praticamente todo"))),
             qPrintable(all));
    // The messages carry the page's text, because the PDF is deleted with the temporary folder and
    // could not be looked at after a failure.
    for (const QString& w : firstPageHas)
        QVERIFY2(first.contains(w),
                 qPrintable(QStringLiteral("missing on page 1: %1\n%2").arg(w, first)));
    for (const QString& w : lastPageHas)
        QVERIFY2(last.contains(w),
                 qPrintable(QStringLiteral("missing on the last page: %1\n%2").arg(w, last)));
    for (const QString& w : anywhereHas)
        QVERIFY2(all.contains(w), qPrintable(QStringLiteral("missing: %1\n%2").arg(w, all)));
    for (const QString& w : nowhereHas)
        QVERIFY2(!all.contains(w),
                 qPrintable(QStringLiteral("should not be there: %1\n%2").arg(w, all)));
}

namespace {

// Values in an XMP packet by element, the innermost one not of RDF's own (dc:title, not rdf:li).
QMap<QString, QString> xmpValues(const QString& xmp, QString* error)
{
    QMap<QString, QString> values;
    QXmlStreamReader reader(xmp);
    // A stack of the elements now open, without those of RDF. In <dc:title><rdf:Alt><rdf:li>text,
    // the two inner names are left out, so the text is filed under dc:title.
    QStringList open;
    while (!reader.atEnd()) {
        reader.readNext();
        // The end of an element tests the same prefix as its start, which keeps pushes and pops in
        // step. Text is appended and not assigned, since the reader may deliver one value in
        // several pieces. White space between elements is passed over.
        if (reader.isStartElement() && !reader.qualifiedName().startsWith(QLatin1String("rdf:")))
            open.append(reader.qualifiedName().toString());
        else if (reader.isEndElement() && !reader.qualifiedName().startsWith(QLatin1String("rdf:")))
            open.removeLast();
        else if (reader.isCharacters() && !reader.isWhitespace() && !open.isEmpty())
            values[open.last()] += reader.text().toString();
    }
    // The error is set only when parsing fails, so the caller must pass in an empty string. What
    // was read up to that point is returned all the same.
    if (reader.hasError())
        *error = reader.errorString();
    return values;
}

} // namespace

// Checks what makes the report fit for keeping: the PDF/A-1b identification, metadata that agree
// in both places where a PDF holds them, the colour profile, the file identifier and embedded
// fonts. It runs in the default locale, because none of this depends on the decimal mark.
void TestCli::reportArchival()
{
    if (!hasPoppler())
        QSKIP("poppler-utils is not installed (scripts/setup-debian installs it)");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("caso.pdf"));
    // The case and the examiner hold characters that XML must escape. Missing escapes would break
    // the packet, and double escapes would show up in the values compared below.
    const QString caseId = QStringLiteral("IML 042/2026 <b>&amp;</b>");
    const QString examiner = QString::fromUtf8("Dra. Conceição & equipe");
    const Output o = runCli({QStringLiteral("--relatorio"), pdf, QStringLiteral("--caso"), caseId,
                             QStringLiteral("--examinador"), examiner, QStringLiteral("34"),
                             QStringLiteral("41"), QStringLiteral("93"), QStringLiteral("122")});
    QCOMPARE(o.exitCode, 0);

    // The PDF/A identification and the metadata, in the document's XMP packet.
    QString error;
    const QMap<QString, QString> xmp =
        xmpValues(toolOutput(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), pdf}), &error);
    // Checked before the values, since a packet that does not parse would only show missing
    // entries.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(xmp.value(QStringLiteral("pdfaid:part")), QStringLiteral("1"));
    QCOMPARE(xmp.value(QStringLiteral("pdfaid:conformance")), QStringLiteral("B"));
    QCOMPARE(xmp.value(QStringLiteral("dc:title")),
             QString::fromUtf8("TALUMO: relatório do caso ") + caseId);
    QCOMPARE(xmp.value(QStringLiteral("dc:creator")), examiner);
    QCOMPARE(xmp.value(QStringLiteral("dc:description")),
             QString::fromUtf8("Estimativa do sexo pelo crânio, caso ") + caseId);
    QCOMPARE(xmp.value(QStringLiteral("xmp:CreatorTool")),
             QStringLiteral("talumo-cli ") + QString::fromUtf8(talumo::kVersion));

    // PDF/A requires the document information to say what the XMP says.
    QMap<QString, QString> info;
    // The option -isodates makes pdfinfo print dates in the ISO form that Qt::ISODate can read.
    const QString infoText =
        toolOutput(QStringLiteral("pdfinfo"), {QStringLiteral("-isodates"), pdf});
    for (const QString& line : infoText.split(QLatin1Char('\n'))) {
        // Only the first colon separates the name from the value. The title begins with "TALUMO:"
        // and the dates hold colons, and these stay part of the value.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // Lines without a colon, such as the empty one at the end, are left out.
        if (colon > 0)
            info.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    QCOMPARE(info.value(QStringLiteral("Title")), xmp.value(QStringLiteral("dc:title")));
    QCOMPARE(info.value(QStringLiteral("Creator")), xmp.value(QStringLiteral("xmp:CreatorTool")));
    QCOMPARE(info.value(QStringLiteral("Producer")), xmp.value(QStringLiteral("pdf:Producer")));
    // Two dates that cannot be read would compare equal, so the entry must at least be there.
    QVERIFY(!info.value(QStringLiteral("CreationDate")).isEmpty());
    // The dates are compared as moments and not as text, because the two places may write the same
    // time in different ways.
    QCOMPARE(QDateTime::fromString(info.value(QStringLiteral("CreationDate")), Qt::ISODate),
             QDateTime::fromString(xmp.value(QStringLiteral("xmp:CreateDate")), Qt::ISODate));
    QCOMPARE(info.value(QStringLiteral("PDF version")),
             QStringLiteral("1.4")); // what PDF/A-1 is built on
    QCOMPARE(info.value(QStringLiteral("Encrypted")), QStringLiteral("no"));

    // The writer's PDF/A-1 mode: an sRGB output intent for PDF/A-1 and a file identifier (the
    // catalog and the trailer are not compressed).
    const QByteArray bytes = readFile(pdf);
    // The file is searched as raw bytes. That works only for parts of the PDF that are not
    // compressed.
    QVERIFY(bytes.contains("/OutputIntents") && bytes.contains("/GTS_PDFA1"));
    QVERIFY(bytes.contains("/ID ["));

    // Every font embedded: the rows after pdffonts' two header lines, "emb" the fourth column
    // from the right.
    const QStringList fonts = toolOutput(QStringLiteral("pdffonts"), {pdf})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                  .mid(2);
    QVERIFY(!fonts.isEmpty());
    for (const QString& font : fonts) {
        // The type of a font may hold a space, as in "CID TrueType", so columns are counted from
        // the right. The object ID is the last column but has two numbers, which makes "emb" the
        // fifth word from the end.
        const QStringList columns = font.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY2(columns.size() >= 7 && columns.at(columns.size() - 5) == QLatin1String("yes"),
                 qPrintable(font));
    }
}

void TestCli::decimalMarkIsOneThroughout_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QChar>("mark");
    QTest::newRow("C locale") << QStringLiteral("C") << QChar(u'.');
    QTest::newRow("Brazilian locale") << QStringLiteral("pt_BR.UTF-8") << QChar(u',');
}

// The report, the validation text and the validation's JSON note write every decimal number
// with the locale's mark, and the report has one minus sign.
void TestCli::decimalMarkIsOneThroughout()
{
    if (!hasPoppler())
        QSKIP("poppler-utils is not installed (scripts/setup-debian installs it)");
    QFETCH(QString, lang);
    SKIP_UNLESS_LANG_SETS(lang);
    QFETCH(QChar, mark);
    // The mark that must not appear. Both patterns ask for a digit on either side, so a full stop
    // or a comma in a sentence does not count as a decimal mark.
    const QChar other = mark == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    const QRegularExpression wrongMark(QStringLiteral("\\d[%1]\\d").arg(other));
    const QRegularExpression rightMark(QStringLiteral("\\d[%1]\\d").arg(mark));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("caso.pdf"));
    // The values are chosen so that warnings with numbers appear as well: 3.4 and -93 lie outside
    // the plausible range. The double dash lets -93 pass as a value.
    const Output o = runCli({QStringLiteral("--relatorio"), pdf, QStringLiteral("--caso"),
                             QStringLiteral("1"), QStringLiteral("--"), QStringLiteral("3.4"),
                             QStringLiteral("41.5"), QStringLiteral("-93"), QStringLiteral("122")},
                            lang);
    QCOMPARE(o.exitCode, 0);
    QString report = pdfPages(pdf).join(QLatin1Char(' '));
    // The windows' texts are quoted as the windows show them, and a version is not a number.
    report.remove(QRegularExpression(QString::fromUtf8("“[^”]*”")));
    // The version has points between digits and would otherwise look like a wrong mark in the
    // Brazilian locale.
    report.remove(QStringLiteral("talumo-cli ") + QString::fromUtf8(talumo::kVersion));
    QVERIFY2(!report.contains(wrongMark), qPrintable(report));
    QVERIFY2(report.contains(rightMark), qPrintable(report));
    // Finds a keyboard hyphen used as a minus sign. A hyphen after a letter or digit is allowed,
    // so the parts of the report's number pass, while " -93" would fail.
    QVERIFY2(!report.contains(QRegularExpression(QStringLiteral("(?<![\\w-])-\\d"))),
             qPrintable(report));
    // The formula in the report uses the true minus sign. The text and the JSON of the validation
    // write the same formula with the plain hyphen, as the comparisons below expect.
    const QString note = QString::fromUtf8("Fem − Masc = 28") + mark +
                         QString::fromUtf8("8176 − 0") + mark + QStringLiteral("17983 m1");
    QVERIFY2(report.contains(note), qPrintable(report));

    const QString in = dir.filePath(QStringLiteral("v.csv"));
    writeFile(in, kValidation);
    const Output text = runCli({QStringLiteral("--csv"), in, QStringLiteral("--validar")}, lang);
    QCOMPARE(text.exitCode, 0);
    const QString t = QString::fromUtf8(text.out);
    QVERIFY2(!t.contains(wrongMark) && t.contains(rightMark), qPrintable(t));
    QVERIFY2(t.contains(QStringLiteral("Fem - Masc = 28") + mark + QStringLiteral("8176 - 0") +
                        mark + QStringLiteral("17983 m1")),
             qPrintable(t));

    const Output json = runCli(
        {QStringLiteral("--csv"), in, QStringLiteral("--validar"), QStringLiteral("--json")}, lang);
    QCOMPARE(json.exitCode, 0);
    // Only the remark of the discriminant, at index 1, is checked for the mark. The numbers of the
    // JSON itself keep the point in both locales and would not pass this test.
    const QString jsonNote = QJsonDocument::fromJson(json.out)
                                 .object()
                                 .value(QStringLiteral("metodos"))
                                 .toArray()
                                 .at(1)
                                 .toObject()
                                 .value(QStringLiteral("observacao"))
                                 .toString();
    QVERIFY2(jsonNote.contains(QStringLiteral("Fem - Masc = 28") + mark +
                               QStringLiteral("8176 - 0") + mark) &&
                 !jsonNote.contains(wrongMark),
             qPrintable(jsonNote));
}

// The last line of --constantes gives the SHA-256 of all the text before it. Hashing that text
// again shows that the digest belongs to the constants printed, so a user can repeat the check
// with any tool.
void TestCli::constantsAndDigestAgree()
{
    const Output o = runCli({QStringLiteral("--constantes")});
    QCOMPARE(o.exitCode, 0);
    // The last occurrence is taken, so the same words earlier in the text would do no harm.
    const qsizetype last = o.out.lastIndexOf("SHA-256 ");
    QVERIFY(last > 0);
    const QByteArray text = o.out.left(last);
    // The 8 is the length of "SHA-256 ", and trimmed() drops the line end. The text that is hashed
    // keeps its own final line end.
    const QByteArray digest = o.out.mid(last + 8).trimmed();
    QCOMPARE(digest, QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
    // The value used stands beside the text shown in the windows, and for this constant the two
    // differ. The quoted text must be listed as it is and not adapted to the value.
    QVERIFY(text.contains("feminina.0 -245.1922 \"245.31922\"\n"));
    QVERIFY(text.contains("limites.4.texto_masc \"Masc: 125.67 à 129.22 mm\"\n"));
}

void TestCli::helpAndVersion()
{
    const Output version = runCli({QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    // The whole output is compared, so a script can rely on a single line with the name and the
    // version.
    QCOMPARE(version.out,
             "talumo-cli " + QByteArray::fromStdString(std::string(talumo::kVersion)) + "\n");
    const Output help = runCli({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.startsWith("Uso:\n"));
    for (const char* option :
         {"--csv", "--validar", "--relatorio", "--caso", "--examinador", "--json", "-o",
          "--instituicao", "--registro", "--medido-por", "--instrumento", "--local", "--data-exame",
          "--observacoes", "--observacoes-arquivo"})
        QVERIFY2(help.out.contains(option), option);
}

void TestCli::manualsAgreeWithHelp_data()
{
    QTest::addColumn<QString>("manual");
    QTest::newRow("Portuguese") << QStringLiteral(TALUMO_SOURCE_DIR "/docs/talumo-cli.md");
    QTest::newRow("English") << QStringLiteral(TALUMO_SOURCE_DIR "/docs/talumo-cli.en.md");
}

// Collects the options from --help and from the manual's options section as two sets and compares
// them both ways, so that neither can gain or lose an option alone.
void TestCli::manualsAgreeWithHelp()
{
    // The manual pages are made from these documents; each names every option --help lists, in
    // its options section, and no option --help does not know.
    QFETCH(QString, manual);
    const Output help = runCli({QStringLiteral("--help")});
    const QString usage = QString::fromUtf8(help.out);
    // The search starts at the options heading, because the usage examples above it name options
    // too.
    const qsizetype from = usage.indexOf(QStringLiteral("\nOpções:\n"));
    QVERIFY(from > 0);
    // An entry begins with two spaces and may have a short name before the long one. A line such
    // as "  -o, --saida" gives both names.
    const QRegularExpression listed(QStringLiteral("^  (?:(-\\w), )?(--[a-z-]+)"),
                                    QRegularExpression::MultilineOption);
    QSet<QString> options;
    for (auto it = listed.globalMatch(usage.mid(from)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        options << m.captured(2);
        if (m.hasCaptured(1))
            options << m.captured(1);
    }
    // A guard on the pattern: if the layout of --help changed and few entries matched, the
    // comparisons below would have little to compare and could pass without meaning.
    QVERIFY2(options.size() >= 20, qPrintable(QStringList(options.values()).join(' ')));

    const QString text = QString::fromUtf8(readFile(manual));
    // The heading is accepted in either language. The lazy match ends at the next heading of the
    // same level, so another section must follow the options.
    const QRegularExpression section(QStringLiteral("\n## (?:OPÇÕES|OPTIONS)\n(.*?)\n## "),
                                     QRegularExpression::DotMatchesEverythingOption);
    const QString optionsSection = section.match(text).captured(1);
    QVERIFY2(!optionsSection.isEmpty(), qPrintable(manual));
    // An entry begins its line with the option in backquotes, closed at once or followed by a
    // space and the name of its argument. Options mentioned inside a paragraph are not counted as
    // documented.
    const QRegularExpression named(QStringLiteral("^`(-\\w|--[a-z-]+)[` ]"),
                                   QRegularExpression::MultilineOption);
    QSet<QString> documented;
    for (auto it = named.globalMatch(optionsSection); it.hasNext();)
        documented << it.next().captured(1);
    // Takes the second name from an entry that gives two, such as a short form with its argument
    // and then the long form. The first pattern sees only the name at the start of the line.
    const QRegularExpression also(QStringLiteral("^`(-\\w|--[a-z-]+)[^`]*`, `(--[a-z-]+)"),
                                  QRegularExpression::MultilineOption);
    for (auto it = also.globalMatch(optionsSection); it.hasNext();)
        documented << it.next().captured(2);
    for (const QString& o : options)
        QVERIFY2(documented.contains(o),
                 qPrintable(QStringLiteral("%1 is not in %2").arg(o, manual)));
    documented.remove(QStringLiteral("--"));
    // The other direction: an option removed from the tool must leave the manual too.
    for (const QString& o : documented)
        QVERIFY2(options.contains(o),
                 qPrintable(QStringLiteral("%1 is in %2 but not in --help").arg(o, manual)));
}

// Makes a main() with a QCoreApplication, so the tests run without a display. The .moc file is
// included because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
