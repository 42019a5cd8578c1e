// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the batch tool takes from its command line for the case report and for its files: paths
// as bytes, texts that must be UTF-8 and printable in the report's faces, the files a report must
// not overwrite, and the report's numbers and clock read back from the PDF.

#include "cli/tests/support/process.h"

#include <QtTest>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

using talumo::tests::Output;

// A path as the tool's arguments give it: its bytes on Linux, UTF-8 on Windows.
QByteArray pathBytes(const QString& path)
{
#ifdef _WIN32
    return path.toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

// A shell word that gives exactly `bytes` (QProcess would pass every argument as UTF-8).
QByteArray shellWord(const QByteArray& bytes)
{
    QByteArray octal;
    for (const char c : bytes)
        octal += '\\' + QByteArray::number(static_cast<unsigned char>(c), 8).rightJustified(3, '0');
    return "\"$(printf '" + octal + "')\"";
}

// Runs the program in `dir` with the arguments byte for byte; `env` is added to the
// environment.
Output run(const QList<QByteArray>& args, const QString& dir,
           const QStringList& env = {QStringLiteral("LANG=pt_BR.UTF-8")})
{
#ifdef _WIN32
    // Windows passes arguments as UTF-16 text, so no shell is needed (nor can bytes that are not
    // UTF-8 be passed).
    QStringList text;
    for (const QByteArray& a : args) {
        // The three bytes of a surrogate are, on Windows, a surrogate without its pair.
        if (a.size() == 3 && static_cast<unsigned char>(a[0]) == 0xED &&
            static_cast<unsigned char>(a[1]) >= 0xA0)
            text.append(
                QChar(static_cast<char16_t>(0xD000 | ((a[1] & 0x3F) << 6) | (a[2] & 0x3F))));
        else
            text.append(QString::fromUtf8(a));
    }
    talumo::tests::RunOptions windows;
    windows.environment = env;
    windows.workingDirectory = dir;
    windows.timeout = 60000;
    return talumo::tests::run(QStringLiteral(TALUMO_CLI_PATH), text, windows);
#endif
    QByteArray script = "exec \"$CLI\"";
    for (const QByteArray& a : args)
        script += ' ' + shellWord(a);
    talumo::tests::RunOptions options;
    options.unset = QStringList{QStringLiteral("LC_ALL"), QStringLiteral("LC_NUMERIC"),
                                QStringLiteral("LANGUAGE")};
    options.environment = QStringList{QStringLiteral("CLI=" TALUMO_CLI_PATH)} + env;
    options.workingDirectory = dir;
    options.timeout = 60000;
    return talumo::tests::run(QStringLiteral("/bin/sh"),
                              {QStringLiteral("-c"), QString::fromLatin1(script)}, options);
}

QList<QByteArray> utf8(const QStringList& args)
{
    QList<QByteArray> bytes;
    for (const QString& a : args)
        bytes.append(a.toUtf8());
    return bytes;
}

// Whether a file of exactly this name (bytes) exists, and its bytes.
#ifdef _WIN32
QByteArray contents(const QByteArray& path)
{
    return talumo::tests::readFile(QString::fromUtf8(path));
}

void write(const QByteArray& path, const QByteArray& bytes)
{
    QVERIFY(talumo::tests::writeFile(QString::fromUtf8(path), bytes));
}

#else
bool exists(const QByteArray& path)
{
    return ::access(path.constData(), F_OK) == 0;
}

QByteArray contents(const QByteArray& path)
{
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return "(unreadable)";
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

// The names in a folder, as bytes (QDir leaves out a name that is not UTF-8).
QList<QByteArray> names(const QByteArray& folder)
{
    QList<QByteArray> found;
    if (DIR* d = ::opendir(folder.constData())) {
        while (const dirent* e = ::readdir(d)) {
            const QByteArray name(e->d_name);
            if (name != "." && name != "..")
                found.append(name);
        }
        ::closedir(d);
    }
    std::sort(found.begin(), found.end());
    return found;
}

void write(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
    ::close(fd);
}

#endif

QString tool(const QString& name, const QStringList& args)
{
    return talumo::tests::hostToolOutput(name, args);
}

bool hasPoppler()
{
    using talumo::tests::hostTool;
    return !hostTool(QStringLiteral("pdftotext")).isEmpty() &&
           !hostTool(QStringLiteral("pdffonts")).isEmpty() &&
           !hostTool(QStringLiteral("pdfinfo")).isEmpty();
}

// The PDF's text, every run of white space one space.
QString pdfText(const QString& pdf)
{
    return tool(QStringLiteral("pdftotext"),
                {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")})
        .simplified();
}

const QStringList kValues{"34", "41", "93", "122"};
const QByteArray kCollection = "id,PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L\na,34,41,93,122\n";

} // namespace

class TestReportInputs : public QObject {
    Q_OBJECT

private slots:
    void refused_data();
    void refused();
    void reportNeverOverwritesItsObservations_data();
    void reportNeverOverwritesItsObservations();
    void pathsAreBytes();
    void textsThatPrint_data();
    void textsThatPrint();
    void spacesAsGiven();
    void reportWithoutDesktopFonts();
    void reportNumbers_data();
    void reportNumbers();
    void oneMomentThroughout();
};

void TestReportInputs::refused_data()
{
    QTest::addColumn<QList<QByteArray>>("args"); // "IN" is a good collection, "OBS" notes
    QTest::addColumn<QString>("stderrHas");

    const auto report = [](const QStringList& more) {
        return utf8(QStringList{"--relatorio", "r.pdf", "--caso", "1"} + more + kValues);
    };
    const auto caseId = [](const QByteArray& id) {
        return QList<QByteArray>{"--relatorio", "r.pdf", "--caso", id, "34", "41", "93", "122"};
    };
    QTest::newRow("empty report path")
        << utf8(QStringList{"--relatorio", "", "--caso", "1"} + kValues)
        << QStringLiteral("--relatorio: o nome do arquivo está vazio");
    QTest::newRow("empty observations path")
        << report({"--observacoes-arquivo", ""}) << QStringLiteral("--observacoes-arquivo: o nome");
    QTest::newRow("empty output path") << utf8({"--csv", "IN", "-o", ""})
                                       << QStringLiteral("--saida: o nome do arquivo está vazio");
    QTest::newRow("empty input path")
        << utf8({"--entrada", ""}) << QStringLiteral("--entrada: o nome do arquivo está vazio");
    QTest::newRow("empty csv path")
        << utf8({"--csv", ""}) << QStringLiteral("--csv: o nome do arquivo está vazio");
    QTest::newRow("report onto standard output")
        << utf8(QStringList{"--relatorio", "-", "--caso", "1"} + kValues)
        << QStringLiteral("--relatorio: o relatório em PDF vai para um arquivo");
    QTest::newRow("empty sheet name") << utf8({"--entrada", "IN", "--planilha", ""})
                                      << QStringLiteral("--planilha: o nome da folha está vazio");
    for (const char* name : {"out.ods", "out.XLS", "out.xlsm", "out.xlsb", "out.fods"}) {
        QTest::addRow("output named %s", name)
            << utf8({"--csv", "IN", "-o", QString::fromLatin1(name)})
            << QStringLiteral("o talumo-cli não grava planilhas");
    }
    QTest::newRow("xlsx format into an ods name")
        << utf8({"--csv", "IN", "--formato-saida", "xlsx", "-o", "out.ods"})
        << QStringLiteral("não grava planilhas .ods");

    // Texts that are not UTF-8: refused, never printed with a replacement character.
    QTest::newRow("case not UTF-8")
        << caseId("IML \xE9") << QStringLiteral("--caso: o texto não é UTF-8 válido");
    QTest::newRow("overlong UTF-8 in the examiner")
        << QList<QByteArray>{"--relatorio", "r.pdf", "--caso", "1",  "--examinador",
                             "A\xC0\xAF",   "34",    "41",     "93", "122"}
        << QStringLiteral("--examinador: o texto não é UTF-8 válido (um byte \\xC0)");
    QTest::newRow("UTF-8 of a surrogate in the place")
        << QList<QByteArray>{"--relatorio",  "r.pdf", "--caso", "1",  "--local",
                             "\xED\xA0\x80", "34",    "41",     "93", "122"}
        << QStringLiteral("--local: o texto não é UTF-8 válido");
    QTest::newRow("measurement not UTF-8")
        << QList<QByteArray>{"34", "41", "93\xFF", "122"}
        << QStringLiteral("a medida \"93\\xFF\" não é texto UTF-8 válido");
    QTest::newRow("sheet name not UTF-8")
        << QList<QByteArray>{"--entrada", "IN", "--planilha", "Folha\xE7"}
        << QStringLiteral("--planilha: o texto não é UTF-8");

    // Texts that would show another thing than they hold, or nothing.
    QTest::newRow("invisible case")
        << caseId("\u200B") << QStringLiteral("--caso: o relatório não imprime U+200B");
    QTest::newRow("right-to-left override in the case")
        << caseId("IML \u202E6202/240") << QStringLiteral("--caso: o relatório não imprime U+202E");
    QTest::newRow("bidirectional isolate in the registration")
        << report({"--registro", "CRM \u2067123\u2069"})
        << QStringLiteral("--registro: o relatório não imprime U+2067");
    QTest::newRow("noncharacter in the case")
        << caseId("IML \uFFFF") << QStringLiteral("--caso: o relatório não imprime U+FFFF");
    QTest::newRow("control character in the case")
        << caseId("IML\t042") << QStringLiteral("--caso: o relatório não imprime U+0009");
    QTest::newRow("line break in the institution")
        << report({"--instituicao", "IML\nLaboratório"})
        << QStringLiteral("--instituicao: o relatório não imprime U+000A");
    QTest::newRow("emoji in the case")
        << caseId("IML \U0001F480") << QStringLiteral("--caso: o relatório não imprime U+1F480");
    QTest::newRow("Korean in the institution")
        << report({"--instituicao", "국립과학수사연구원"})
        << QStringLiteral("--instituicao: o relatório não imprime U+AD6D");
    QTest::newRow("emoji in the place")
        << report({"--local", "Curitiba \U0001F3D9"}) << QStringLiteral("--local: o relatório");
    QTest::newRow("format character in the instrument")
        << report({"--instrumento", "paqu\u00ADímetro"})
        << QStringLiteral("--instrumento: o relatório não imprime U+00AD");
    QTest::newRow("override in who measured")
        << report({"--medido-por", "\u202DJo\u00E3o"}) << QStringLiteral("--medido-por:");
    QTest::newRow("override in the observations")
        << report({"--observacoes", "fratura\n\u202Eoãn"})
        << QStringLiteral("--observacoes: o relatório não imprime U+202E");
    QTest::newRow("emoji in the observations file")
        << report({"--observacoes-arquivo", "OBS"})
        << QStringLiteral("--observacoes-arquivo: o relatório não imprime U+1F480");
    QTest::newRow("emoji in a measurement, quoted in its warning")
        << utf8(QStringList{"--relatorio", "r.pdf", "--caso", "1", "34", "41", "93",
                            "122\U0001F600"})
        << QStringLiteral("a medida B-L: o relatório não imprime U+1F600");
    QTest::newRow("override in a measurement")
        << utf8(QStringList{"--relatorio", "r.pdf", "--caso", "1", "34\u202E", "41", "93", "122"})
        << QStringLiteral("a medida PalMD-PalME: o relatório não imprime U+202E");
    QTest::newRow("blank examiner")
        << report({"--examinador", "   "}) << QStringLiteral("--examinador: está em branco");
    QTest::newRow("registration of an em space and a no-break space")
        << report({"--registro", "\u2003\u00A0"}) << QStringLiteral("--registro: está em branco");
    QTest::newRow("case of a Hangul filler")
        << caseId("\u3164") << QStringLiteral("--caso: o relatório não imprime U+3164");
    QTest::newRow("case too long")
        << caseId(QByteArray(301, '7')) << QStringLiteral("--caso: passa de 300 caracteres");
    QTest::newRow("institution too long, in two-byte characters")
        << report({"--instituicao", QString(301, QChar(0xE9))})
        << QStringLiteral("--instituicao: passa de 300 caracteres");
}

// Each refusal: status 2, the message, and no file written.
void TestReportInputs::refused()
{
    QFETCH(QList<QByteArray>, args);
    QFETCH(QString, stderrHas);
#ifdef _WIN32
    for (const QByteArray& a : args) {
        const bool surrogate = a.size() == 3 && static_cast<unsigned char>(a[0]) == 0xED &&
                               static_cast<unsigned char>(a[1]) >= 0xA0;
        if (!surrogate && !QUtf8StringView(a).isValidUtf8())
            QSKIP("Windows arguments are UTF-16 text: none is bytes that are not UTF-8");
    }
#endif
    QTemporaryDir dir;
    const QByteArray base = pathBytes(dir.path()) + '/';
    write(base + "in.csv", kCollection);
    write(base + "obs.txt", "Cr\xC3\xA2nio \xF0\x9F\x92\x80\n");
    for (QByteArray& a : args) {
        if (a == "IN")
            a = base + "in.csv";
        else if (a == "OBS")
            a = base + "obs.txt";
    }
    const Output o = run(args, dir.path());
    QCOMPARE(o.exitCode, 2);
    QVERIFY2(QString::fromUtf8(o.err).contains(stderrHas), o.err.constData());
    QVERIFY2(!o.err.contains("\xEF\xBF\xBD"), o.err.constData()); // no U+FFFD
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
             (QStringList{"in.csv", "obs.txt"}));
}

void TestReportInputs::reportNeverOverwritesItsObservations_data()
{
    QTest::addColumn<QString>("report");
    QTest::newRow("the same name") << QStringLiteral("notas.txt");
    QTest::newRow("the same name another way") << QStringLiteral("./sub/../notas.txt");
    QTest::newRow("a hard link") << QStringLiteral("hard.txt");
    QTest::newRow("a symbolic link") << QStringLiteral("symbolic.txt");
}

void TestReportInputs::reportNeverOverwritesItsObservations()
{
    QFETCH(QString, report);
    QTemporaryDir dir;
    const QByteArray base = pathBytes(dir.path()) + '/';
    const QByteArray notes = "Crânio seco, adulto.\n";
    write(base + "notas.txt", notes);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
#ifdef _WIN32
    if (report == QLatin1String("symbolic.txt"))
        QSKIP("a symbolic link on Windows needs an administrator or the developer mode");
    QVERIFY(CreateHardLinkW(QString::fromUtf8(base + "hard.txt").toStdWString().c_str(),
                            QString::fromUtf8(base + "notas.txt").toStdWString().c_str(), nullptr));
#else
    QCOMPARE(::link(base + "notas.txt", base + "hard.txt"), 0);
    QCOMPARE(::symlink("notas.txt", base + "symbolic.txt"), 0);
#endif
    const Output o = run(utf8(QStringList{"--relatorio", report, "--caso", "1",
                                          "--observacoes-arquivo", "notas.txt"} +
                              kValues),
                         dir.path());
    QCOMPARE(o.exitCode, 2);
    QVERIFY2(o.err.contains("o relatório não pode ser o próprio arquivo de observações"),
             o.err.constData());
    QCOMPARE(contents(base + "notas.txt"), notes);
}

// A file name that is not UTF-8 reaches exactly that file, read or written, and a message shows
// its bytes escaped.
void TestReportInputs::pathsAreBytes()
{
#ifdef _WIN32
    QSKIP("Windows file names and arguments are UTF-16 text: none is bytes that are not UTF-8");
#else
    QTemporaryDir dir;
    const QByteArray base = pathBytes(dir.path()) + '/';
    write(base + "cole\xE7\xE3o.csv", kCollection);

    const Output csv = run({"--csv", "cole\xE7\xE3o.csv", "-o",
                            "sa\xED"
                            "da.csv"},
                           dir.path());
    QCOMPARE(csv.exitCode, 0);
    QVERIFY(exists(base + "sa\xED"
                          "da.csv"));
    QVERIFY(contents(base + "sa\xED"
                            "da.csv")
                .startsWith("id,PalMD-PalME"));
    QCOMPARE(names(base), (QList<QByteArray>{"cole\xE7\xE3o.csv", "sa\xED"
                                                                  "da.csv"}));

    const Output report =
        run({"--relatorio", "relat\xF3rio.pdf", "--caso", "1", "--observacoes-arquivo",
             "cole\xE7\xE3o.csv", "34", "41", "93", "122"},
            dir.path());
    QCOMPARE(report.exitCode, 0);
    QVERIFY(contents(base + "relat\xF3rio.pdf").startsWith("%PDF-"));

    const Output missing = run({"--csv", "outra\xE7.csv"}, dir.path());
    QCOMPARE(missing.exitCode, 2);
    QVERIFY2(missing.err.contains("outra\\xE7.csv: arquivo não encontrado"),
             missing.err.constData());

    const Output same =
        run({"--csv", "cole\xE7\xE3o.csv", "-o", "./cole\xE7\xE3o.csv"}, dir.path());
    QCOMPARE(same.exitCode, 2);
    QVERIFY2(
        same.err.contains("a saída não pode ser o próprio arquivo de entrada (./cole\\xE7\\xE3o"),
        same.err.constData());
    QCOMPARE(contents(base + "cole\xE7\xE3o.csv"), kCollection);
    for (const QByteArray& name : names(base))
        ::unlink(base + name); // which QTemporaryDir cannot name
#endif
}

void TestReportInputs::textsThatPrint_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("accents, Greek, Cyrillic and Hebrew")
        << QStringList{"--caso",        "IML-042/2026 ção",
                       "--examinador",  "Ζωή Αλεξίου",
                       "--registro",    "Рег. 12345",
                       "--local",       "תל אביב",
                       "--observacoes", "Crânio “seco” – 3 × 4 ± 1"}
        << QStringList{"Caso IML-042/2026 ção", "Nome: Ζωή Αλεξίου", "Рег. 12345",
                       "Crânio “seco” – 3 × 4 ± 1"};
    QTest::newRow("the longest case") << QStringList{"--caso", QString(300, QLatin1Char('7'))}
                                      << QStringList{QStringLiteral("Caso 777")};
}

// What is not refused is drawn in the report's faces and read back as it was given.
void TestReportInputs::textsThatPrint()
{
    if (!hasPoppler())
        QSKIP("poppler-utils is not installed (scripts/setup-debian installs it)");
    QFETCH(QStringList, options);
    QFETCH(QStringList, shown);
    QTemporaryDir dir;
    const Output o = run(utf8(QStringList{"--relatorio", "r.pdf"} + options + kValues), dir.path());
    QCOMPARE(o.exitCode, 0);
    const QString text = pdfText(dir.filePath(QStringLiteral("r.pdf")));
    for (const QString& s : shown)
        QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral("\n") + text));
}

// Each word of a PDF with its place on the page, the time of day left out.
QStringList wordPlaces(const QString& pdf)
{
    QStringList words;
    for (const QString& line :
         tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")})
             .split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(QLatin1String("<word")) &&
            !line.contains(QRegularExpression(QStringLiteral(">\\d\\d:\\d\\d:\\d\\d<"))))
            words.append(line.trimmed());
    }
    return words;
}

// The left edge of the first word `word` on the first page the PDF shows it.
double leftOf(const QString& pdf, const QString& word)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("xMin=\"([0-9.]+)\"[^>]*>%1<").arg(word))
            .match(tool(QStringLiteral("pdftotext"),
                        {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
}

// The page keeps every space of a text as given (the metadata and the footer hold them all): a
// second space between two words moves the second word to the right.
void TestReportInputs::spacesAsGiven()
{
    if (!hasPoppler())
        QSKIP("poppler-utils is not installed (scripts/setup-debian installs it)");
    QTemporaryDir dir;
    QList<double> gaps;
    for (const char* id : {"IML 042", "IML  042"}) {
        QCOMPARE(run(utf8(QStringList{"--relatorio", "r.pdf", "--caso", QString::fromLatin1(id)} +
                          kValues),
                     dir.path())
                     .exitCode,
                 0);
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        gaps.append(leftOf(pdf, QStringLiteral("042")) - leftOf(pdf, QStringLiteral("IML")));
    }
    QVERIFY2(gaps.at(1) > gaps.at(0) + 1.0,
             qPrintable(QStringLiteral("%1 %2").arg(gaps.at(0)).arg(gaps.at(1))));
}

// With no font fontconfig can find, the report is drawn in the faces the program carries, and
// only in them, every word where it is with the desktop's fonts and configuration.
void TestReportInputs::reportWithoutDesktopFonts()
{
#ifdef _WIN32
    QSKIP("the desktop's faces are hidden through fontconfig, which Windows has not; "
          "tst_report_case reads the faces of the Windows-made reports");
#else
    if (!hasPoppler())
        QSKIP("poppler-utils is not installed (scripts/setup-debian installs it)");
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("fonts.conf"));
    write(QFile::encodeName(config), "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" +
                                         pathBytes(dir.path()) +
                                         "/cache</cachedir></fontconfig>\n");
    QList<QStringList> places;
    for (const QStringList& env : {QStringList{QStringLiteral("LANG=pt_BR.UTF-8"),
                                               QStringLiteral("FONTCONFIG_FILE=") + config},
                                   QStringList{QStringLiteral("LANG=pt_BR.UTF-8")}}) {
        // A report number of its own: the one made from the moment would differ between runs.
        const Output o =
            run(utf8(QStringList{"--relatorio", "r.pdf", "--caso", "IML-042/2026 ção",
                                 "--examinador", "Dra. Conceição", "--numero-relatorio", "N-1"} +
                     kValues),
                dir.path(), env);
        QCOMPARE(o.exitCode, 0);
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        const QString text = pdfText(pdf);
        for (const char* s : {"Relatório de estimativa do sexo pelo crânio (TALUMO)",
                              "Caso IML-042/2026 ção Examinador(a) Dra. Conceição",
                              "Fem − Masc = 12,04787", "talumo-cli --constantes"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), qPrintable(env.join(' ') + text));
        QStringList fonts;
        for (const QString& row : tool(QStringLiteral("pdffonts"), {pdf})
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                      .mid(2))
            fonts.append(row.section(QLatin1Char(' '), 0, 0));
        fonts.sort();
        QCOMPARE(fonts, (QStringList{"LiberationSans", "LiberationSans-Bold"}));
        places.append(wordPlaces(pdf));
    }
    QVERIFY(places.first().size() > 500);
    QCOMPARE(places.first(), places.last());
#endif
}

void TestReportInputs::reportNumbers_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("usual skull")
        << kValues
        << QStringList{"Logito = 1,0770; P = 0,745926; Prob = 0,7459. Há",
                       "Fem = 255,65604; Masc = 243,60817; Fem − Masc = 12,04787."};
    // The logit of these is 0.975380000000006 in binary arithmetic.
    QTest::newRow("decimals that leave rounding noise")
        << QStringList{"34.2", "41.3", "93.1", "122.7"}
        << QStringList{"Logito = 0,9754; P = 0,726191; Prob = 0,7261. Há",
                       "Fem − Masc = 12,00747."};
    QTest::newRow("P below the floor")
        << QStringList{"34", "41", "200", "122"}
        << QStringList{"Logito = −22,8482; P = 1,194 × 10−10; Prob = 0,0001 (P fica abaixo de "
                       "0,0001: Prob, P truncado a quatro decimais, não desce de 0,0001).",
                       "Fem − Masc = −0,10198."};
    QTest::newRow("P next to one")
        << QStringList{"34", "20", "50", "80"}
        << QStringList{"Logito = 15,9040; P = 1 − 1,239 × 10−7; Prob = 0,9999 (P truncado a "
                       "quatro decimais)."};
}

// The computed numbers with fixed decimals, a power of ten with the minus sign where six
// decimals would show 0 or 1, and the floor of Prob said where it is reached.
void TestReportInputs::reportNumbers()
{
#ifdef _WIN32
    QSKIP("the Windows tool takes its decimal mark from Windows' regional settings, not from LANG");
#endif
    if (!hasPoppler())
        QSKIP("poppler-utils is not installed (scripts/setup-debian installs it)");
    QFETCH(QStringList, values);
    QFETCH(QStringList, shown);
    QTemporaryDir dir;
    const Output o =
        run(utf8(QStringList{"--relatorio", "r.pdf", "--caso", "1", "--"} + values), dir.path());
    QCOMPARE(o.exitCode, 0);
    const QString text = pdfText(dir.filePath(QStringLiteral("r.pdf")));
    for (const QString& s : shown)
        QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral("\n") + text));
    QVERIFY2(!text.contains(QRegularExpression(QString::fromUtf8("\\d,\\d{7}|\\de[-+−]\\d"))),
             qPrintable(text));
    QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("(?<![\\w-])-\\d"))),
             qPrintable(text));
}

namespace {

// "25 de dezembro de 2026, 16:33:34 (UTC−03:00)" as an instant.
QDateTime pageMoment(const QString& text)
{
    static const QStringList months{"janeiro",  "fevereiro", "março",    "abril",
                                    "maio",     "junho",     "julho",    "agosto",
                                    "setembro", "outubro",   "novembro", "dezembro"};
    const QRegularExpressionMatch m =
        QRegularExpression(
            QString::fromUtf8("gerado em (\\d+) de (\\w+) de (\\d{4}), "
                              "(\\d\\d):(\\d\\d):(\\d\\d) \\(UTC([+−])(\\d\\d):(\\d\\d)\\)"))
            .match(text);
    if (!m.hasMatch())
        return {};
    const int offset = (m.captured(7) == QLatin1String("+") ? 1 : -1) *
                       (m.captured(8).toInt() * 3600 + m.captured(9).toInt() * 60);
    return QDateTime(QDate(m.captured(3).toInt(),
                           static_cast<int>(months.indexOf(m.captured(2))) + 1,
                           m.captured(1).toInt()),
                     QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()),
                     QTimeZone(offset));
}

} // namespace

// The moment on the page, in the document information and in the XMP metadata is one reading of
// the clock; thirty reports, each its own run, each a fair chance to cross a second.
void TestReportInputs::oneMomentThroughout()
{
    if (!hasPoppler())
        QSKIP("poppler-utils is not installed (scripts/setup-debian installs it)");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    for (int i = 0; i < 30; ++i) {
        const Output o =
            run(utf8(QStringList{"--relatorio", "r.pdf", "--caso", "1"} + kValues), dir.path(),
                {QStringLiteral("LANG=pt_BR.UTF-8"), QStringLiteral("TZ=America/Sao_Paulo")});
        QCOMPARE(o.exitCode, 0);
        const QDateTime page = pageMoment(pdfText(pdf));
        QVERIFY(page.isValid());
        const QString info = tool(QStringLiteral("pdfinfo"), {QStringLiteral("-isodates"), pdf});
        const QDateTime created = QDateTime::fromString(
            QRegularExpression(QStringLiteral("CreationDate:\\s+(\\S+)")).match(info).captured(1),
            Qt::ISODate);
        const QString xmp = tool(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), pdf});
        const QDateTime metadata = QDateTime::fromString(
            QRegularExpression(QStringLiteral("<xmp:CreateDate>([^<]+)<")).match(xmp).captured(1),
            Qt::ISODate);
        QCOMPARE(page.toUTC(), created.toUTC());
        QCOMPARE(page.toUTC(), metadata.toUTC());
    }
}

QTEST_GUILESS_MAIN(TestReportInputs)
#include "tst_report_inputs.moc"
