// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Collections from and into spreadsheets, as a user runs talumo-cli on files made by other
// programs (LibreOffice and openpyxl, see sheets/make-fixtures), and its XLSX read back by
// openpyxl and LibreOffice; damaged and hostile files.

#include "cli/csv/csv_reader.h"
#include "cli/tests/support/process.h"

#include <QtTest>

#include <zip.h>

namespace {

// The directory comes from the build as a macro and holds both the input workbooks and
// check-output.py. The interpreter is named by its full path, so a python3 found earlier in PATH,
// which may lack openpyxl, is not picked up.
const QString kSheets = QStringLiteral(TALUMO_SHEETS_DIR);
const QString kPython = QStringLiteral("/usr/bin/python3");

using talumo::tests::Output;

// Every child process goes through here, talumo-cli as well as python3 and soffice. The UTF-8
// locale matters because arguments and expected messages hold characters such as the "â" of
// "crânios" and the "ç" of "validação", which must not depend on the locale of whoever runs the
// tests.
Output run(const QString& program, const QStringList& args, int timeout = 120000)
{
    talumo::tests::RunOptions options;
    options.environment = QStringList{QStringLiteral("LANG=C.UTF-8")};
    options.timeout = timeout;
    return talumo::tests::run(program, args, options);
}

Output cli(const QStringList& args)
{
    return run(QStringLiteral(TALUMO_CLI_PATH), args);
}

QByteArray readFile(const QString& path)
{
    return talumo::tests::readFile(path, {});
}

// A CSV file as rows of fields.
QList<QStringList> rows(const QString& path)
{
    const QByteArray bytes = readFile(path);
    // Splits at commas only, so a test that reads an output back must have it written with that
    // separator; spreadsheetsReadAsTheirCsv() asks for it explicitly when the input is a CSV.
    talumo::csv::Reader reader(',');
    talumo::csv::Record record;
    reader.feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    reader.finish();
    QList<QStringList> out;
    while (reader.next(record)) {
        QStringList row;
        // The fields are views, so each is copied into a QString before the next call to next()
        // fills the same record again.
        for (const std::string_view f : record.fields)
            row << QString::fromUtf8(f.data(), static_cast<qsizetype>(f.size()));
        out << row;
    }
    return out;
}

// A zip file of the given parts, or of another zip's parts with some replaced.
void writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& parts,
              const QString& from = QString())
{
    // Holds every part in memory in archive order: first those of the other zip, if one is named,
    // then the given ones laid over them. With no other zip the archive has just the given parts,
    // in the order given.
    QList<QPair<QString, QByteArray>> all;
    if (!from.isEmpty()) {
        zip_t* source = zip_open(QFile::encodeName(from).constData(), ZIP_RDONLY, nullptr);
        // QVERIFY and QCOMPARE leave the function they stand in with a plain return, which is why
        // this helper returns void and hands nothing back to the caller.
        QVERIFY(source);
        for (zip_int64_t i = 0; i < zip_get_num_entries(source, 0); ++i) {
            zip_stat_t st;
            QVERIFY(zip_stat_index(source, static_cast<zip_uint64_t>(i), 0, &st) == 0);
            // The buffer has the uncompressed size from the entry's record; the comparison below
            // then makes a short read or an error, which is negative, fail the test.
            QByteArray bytes(static_cast<qsizetype>(st.size), '\0');
            zip_file_t* f = zip_fopen_index(source, static_cast<zip_uint64_t>(i), 0);
            QCOMPARE(zip_fread(f, bytes.data(), st.size), static_cast<zip_int64_t>(st.size));
            zip_fclose(f);
            all.append({QString::fromUtf8(st.name), bytes});
        }
        // Closes the source without writing anything; names and bytes have already been copied
        // out.
        zip_discard(source);
    }
    for (const auto& part : parts) {
        // A part with a known name is replaced where it stands and an unknown one goes to the end.
        // Replacing xl/worksheets/sheet1.xml thus leaves the workbook's other parts as they were.
        const auto it = std::find_if(all.begin(), all.end(),
                                     [&](const auto& p) { return p.first == part.first; });
        if (it != all.end())
            it->second = part.second;
        else
            all.append(part);
    }
    // ZIP_EXCL makes zip_open fail on a file that already exists, so an earlier one has to go
    // first.
    QFile::remove(path);
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, nullptr);
    QVERIFY(z);
    QList<QByteArray> kept = {}; // the library reads the buffers when the file closes
    for (const auto& [name, bytes] : all) {
        kept.append(bytes);
        // The last argument, 0, tells the library not to free the buffer, which stays owned by the
        // list. When the list grows it moves the QByteArray objects but not the heap bytes they
        // point to, so pointers handed over earlier stay valid.
        zip_source_t* s = zip_source_buffer(z, kept.last().constData(),
                                            static_cast<zip_uint64_t>(bytes.size()), 0);
        QVERIFY(zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_OVERWRITE) >= 0);
    }
    // The entries are compressed and written here, so a source that cannot be read or a file that
    // cannot be written shows up only in this result.
    QCOMPARE(zip_close(z), 0);
}

// Wraps rows in the least markup a worksheet needs. The rows go in as they are, without escaping,
// so a caller can pass any markup; the prolog comes before the root element, the only place where
// XML allows a DOCTYPE.
QString sheetXml(const QByteArray& rowsXml, const QByteArray& prolog = QByteArray())
{
    return QString::fromUtf8(
        prolog +
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetData>" +
        rowsXml + "</sheetData></worksheet>");
}

// The four measurement columns, A1 to D1, as inline strings, so the replaced sheet does not lean
// on the workbook's shared string table. With a usable header the run gets past the header check,
// and the refusal comes from what the test put after or before it.
const QByteArray kHeaderRow =
    "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>PalMD-PalME</t></is></c>"
    "<c r=\"B1\" t=\"inlineStr\"><is><t>Fi-Enp</t></is></c>"
    "<c r=\"C1\" t=\"inlineStr\"><is><t>SfzD-SfzE</t></is></c>"
    "<c r=\"D1\" t=\"inlineStr\"><is><t>B-L</t></is></c></row>";

// Looks for soffice in PATH. Only the second half of xlsxReadBack() depends on it.
bool haveOffice()
{
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

} // namespace

// Each test runs the real talumo-cli as a child process and judges it by its exit code, its
// messages and the files it leaves. The tests expect 1 when the output was written but some rows
// have errors, and 2 when the run was refused or its output could not be written. A slot ending in
// _data fills the table from which Qt Test runs the slot of the same name, once for each row.
class TestSheets : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row of one, so no
    // file carries over from one row to the next.
    void init();
    void spreadsheetsReadAsTheirCsv_data();
    void spreadsheetsReadAsTheirCsv();
    void typedCellsAndTheirWarnings();
    void xlsxReadBack_data();
    void xlsxReadBack();
    void validationSheet();
    void badFiles_data();
    void badFiles();
    void xlsxOutputFailures();
    void rowsPastTheXlsxBound();

private:
    std::unique_ptr<QTemporaryDir> dir_; // a fresh one for every test
    QString path(const QString& name) const { return dir_->filePath(name); }
};

void TestSheets::init()
{
    // Assigning the new directory destroys the previous object, which removes its directory and
    // files from the disk.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

// LibreOffice's XLSX and ODS of a CSV collection, under Brazilian and English settings, give
// the same results as the CSV itself; a number with three decimals stays that number.
void TestSheets::spreadsheetsReadAsTheirCsv_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("csv");
    // Gives four rows. The first, for instance, is collection-br.xlsx, compared with
    // collection-br.csv; the XLSX and the ODS of one setting share the same CSV.
    for (const char* settings : {"br", "en"}) {
        for (const char* format : {"xlsx", "ods"}) {
            const QString base = QStringLiteral("collection-%1").arg(QLatin1String(settings));
            QTest::newRow(qPrintable(base + QLatin1Char('.') + QLatin1String(format)))
                << base + QLatin1Char('.') + QLatin1String(format) << base + QStringLiteral(".csv");
        }
    }
}

void TestSheets::spreadsheetsReadAsTheirCsv()
{
    QFETCH(QString, sheet);
    QFETCH(QString, csv);
    const Output fromSheet = cli({QStringLiteral("--entrada"), kSheets + u'/' + sheet,
                                  QStringLiteral("-o"), path(QStringLiteral("a.csv"))});
    // Comma and decimal point are asked for so that rows() can split this output and the result
    // columns can be compared as text with those of the spreadsheet run.
    const Output fromCsv =
        cli({QStringLiteral("--csv"), kSheets + u'/' + csv, QStringLiteral("--separador-saida"),
             QStringLiteral("virgula"), QStringLiteral("--decimal-saida"), QStringLiteral("ponto"),
             QStringLiteral("-o"), path(QStringLiteral("b.csv"))});
    QCOMPARE(fromSheet.exitCode, 1); // row D has an error in both
    QCOMPARE(fromCsv.exitCode, 1);
    QVERIFY2(fromSheet.said().contains(
                 QStringLiteral("5 linhas lidas, 5 gravadas: 4 estimada(s), 1 com erro")),
             qPrintable(fromSheet.said()));
    const QList<QStringList> a = rows(path(QStringLiteral("a.csv")));
    const QList<QStringList> b = rows(path(QStringLiteral("b.csv")));
    // The header and five data rows: the row with the error is written too, not dropped.
    QCOMPARE(a.size(), 6);
    QCOMPARE(a.size(), b.size());
    // The columns from "logito" on are results and must agree as text. Those before it are input
    // carried through and may be spelled differently, so they are compared by value below.
    // Requiring more than 0 rejects both a missing column, -1, and one with no input before it.
    const qsizetype results = a[0].indexOf(QStringLiteral("logito"));
    QVERIFY(results > 0);
    QCOMPARE(a[0], b[0]);
    for (qsizetype r = 1; r < a.size(); ++r) {
        QCOMPARE(a[r].mid(results), b[r].mid(results));
        for (qsizetype c = 2; c < 6; ++c) // the measurements: numbers read, or the same bad text
            QCOMPARE(a[r][c].toDouble(), QString(b[r][c]).replace(u',', u'.').toDouble());
    }
    // A number cell never goes through a decimal mark: 4204,032 is not 4204032.
    QCOMPARE(a[5][6], QStringLiteral("4204.032"));
    // The formula's cached value, and the date as a date.
    QCOMPARE(a[1][8], QStringLiteral("75"));
    QCOMPARE(a[1][7], QStringLiteral("2024-03-05"));
}

void TestSheets::typedCellsAndTheirWarnings()
{
    const QString in = kSheets + QStringLiteral("/features.xlsx");
    const Output o =
        cli({QStringLiteral("--entrada"), in, QStringLiteral("--planilha"),
             QStringLiteral("crânios"), QStringLiteral("-o"), path(QStringLiteral("out.csv"))});
    QCOMPARE(o.exitCode, 1);
    // The line numbers are the sheet's own: A is in row 2, B to D in 3 to 5, and E in 7, because
    // the empty row 6 is skipped but still counted in the numbering. D and E have errors, which
    // leaves three estimated. B, C and D have warnings, so D counts in both tallies and the
    // figures add up to more than five.
    for (const char* said :
         {"linha 3 (id \"B\"), coluna Fi-Enp: aviso: número guardado como texto na planilha, lido "
          "do texto: \"44,125\"",
          "linha 4 (id \"C\"), coluna sexo: aviso: valor da célula mesclada B3:B4",
          "linha 5 (id \"D\"), coluna Fi-Enp: aviso: a fórmula da célula D5 não tem valor "
          "calculado guardado",
          "linha 5 (id \"D\"), coluna Fi-Enp: vazio",
          "linha 7 (id \"E\"): a linha tem 10 campos e o cabeçalho 8",
          "5 linhas lidas, 5 gravadas: 3 estimada(s), 2 com erro, 3 com aviso"})
        QVERIFY2(o.said().contains(QString::fromUtf8(said)), qPrintable(o.said()));
    const QList<QStringList> out = rows(path(QStringLiteral("out.csv")));
    QCOMPARE(out.size(), 6); // the empty row 6 is no row
    // Numbers come out without padding decimals, the date in ISO form and the boolean as a
    // Portuguese word; FALSO in the next row checks the other value.
    QCOMPARE(out[1].mid(0, 8),
             (QStringList{"A", "F", "34", "41", "93", "122", "1990-05-17", "VERDADEIRO"}));
    QCOMPARE(out[2][7], QStringLiteral("FALSO"));
    QCOMPARE(out[3][1], QStringLiteral("M")); // from the merged cell
    // The warning is also written to the last column of the row it concerns, not just to the
    // messages.
    QVERIFY(out[3].last().contains(QStringLiteral("mesclada B3:B4")));

    // The first sheet is read unless another is named; a name that is not there lists those that
    // are.
    const Output first = cli({QStringLiteral("--entrada"), in});
    // Without --planilha the sheet read is "resumo", whose header lacks the needed columns, so the
    // run is refused instead of moving on to "crânios". xlsxOutputFailures() relies on this same
    // refusal.
    QCOMPARE(first.exitCode, 2);
    QVERIFY2(first.said().contains(QStringLiteral("(folha \"resumo\"): o cabeçalho não tem")),
             qPrintable(first.said()));
    const Output missing = cli(
        {QStringLiteral("--entrada"), in, QStringLiteral("--planilha"), QStringLiteral("nada")});
    QCOMPARE(missing.exitCode, 2);
    QVERIFY2(missing.said().contains(
                 QString::fromUtf8("não tem a folha \"nada\"; tem \"resumo\", \"crânios\"")),
             qPrintable(missing.said()));
}

// The XLSX output read back by openpyxl, and by LibreOffice through its own ODS: every
// measurement and result a number equal to the CSV output's value, the other cells as they
// came in, the header bold and frozen, the columns as wide as their names.
void TestSheets::xlsxReadBack_data()
{
    // The arguments that name the input; the test adds only the output, so the XLSX and the CSV
    // come from identical runs.
    QTest::addColumn<QStringList>("input");
    QTest::newRow("from CSV") << QStringList{"--csv",
                                             kSheets + QStringLiteral("/collection-en.csv")};
    QTest::newRow("from LibreOffice's XLSX")
        << QStringList{"--entrada", kSheets + QStringLiteral("/collection-br.xlsx")};
    QTest::newRow("from LibreOffice's ODS")
        << QStringList{"--entrada", kSheets + QStringLiteral("/collection-br.ods")};
    QTest::newRow("from openpyxl's XLSX")
        << QStringList{"--entrada", kSheets + QStringLiteral("/features.xlsx"), "--planilha",
                       QStringLiteral("crânios")};
}

void TestSheets::xlsxReadBack()
{
    QFETCH(QStringList, input);
    // The file is looked for first, so a missing interpreter is never started; the import then
    // tells whether the module is there. Either lack skips the row instead of failing it.
    if (!QFile::exists(kPython) ||
        run(kPython, {QStringLiteral("-c"), QStringLiteral("import openpyxl")}).exitCode != 0)
        QSKIP("openpyxl (python3-openpyxl) is not installed");
    const QString xlsx = path(QStringLiteral("saida.xlsx")),
                  csv = path(QStringLiteral("saida.csv"));
    const Output a = cli(input + QStringList{QStringLiteral("-o"), xlsx});
    const Output b = cli(input + QStringList{QStringLiteral("-o"), csv});
    // The expected code is 1, not 0, because each of these collections has at least one row with
    // an error.
    QVERIFY2(a.exitCode == 1 && b.exitCode == 1, qPrintable(a.said() + b.said()));
    QStringList check{kSheets + QStringLiteral("/check-output.py"), xlsx, csv};
    if (haveOffice()) {
        // A profile of its own inside the temporary directory keeps the conversion away from the
        // user's settings and from a LibreOffice that is already running.
        const Output lo = run(
            QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=file://") + path(QStringLiteral("profile")),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("ods"),
             QStringLiteral("--outdir"), path(QStringLiteral("lo")), xlsx});
        // The converted file is looked for as well as the exit code, since the checking script is
        // about to open it.
        QVERIFY2(lo.exitCode == 0 && QFile::exists(path(QStringLiteral("lo/saida.ods"))),
                 qPrintable(lo.said()));
        check << path(QStringLiteral("lo/saida.ods"));
    }
    const Output checked = run(kPython, check);
    // The script has to exit with 0 and print nothing; whatever it does say becomes the failure
    // message.
    QVERIFY2(checked.exitCode == 0 && checked.said().isEmpty(), qPrintable(checked.said()));
    // The openpyxl comparison has already passed at this point. Ending in a skip keeps the missing
    // LibreOffice half visible in the report, where a plain pass would hide it.
    if (!haveOffice())
        QSKIP("LibreOffice (libreoffice-calc-nogui) is not installed: read back by openpyxl only");
}

void TestSheets::validationSheet()
{
    if (!QFile::exists(kPython) ||
        run(kPython, {QStringLiteral("-c"), QStringLiteral("import openpyxl")}).exitCode != 0)
        QSKIP("openpyxl (python3-openpyxl) is not installed");
    const QString xlsx = path(QStringLiteral("v.xlsx"));
    const Output o =
        cli({QStringLiteral("--entrada"), kSheets + QStringLiteral("/collection-en.xlsx"),
             QStringLiteral("--validar"), QStringLiteral("-o"), xlsx});
    QCOMPARE(o.exitCode, 1);
    // Four of the five rows count: D has an error and appears on a line of its own in the sheet.
    QVERIFY2(o.said().contains(QStringLiteral("Validação com 4 crânio(s)")), qPrintable(o.said()));
    // Prints the sheet names and the first eight rows of "validação" as Python tuples, so the
    // strings expected below are pieces of Python's own notation, quotes and commas included.
    const Output sheet = run(
        kPython,
        {QStringLiteral("-c"),
         QStringLiteral("import openpyxl,sys\n"
                        "b=openpyxl.load_workbook(sys.argv[1])\n"
                        "print(b.sheetnames)\n"
                        "for r in b['validação'].iter_rows(max_row=8,values_only=True): print(r)"),
         xlsx});
    // Of the two known F, A is judged F and E is judged M; of the two known M, B is judged M and C
    // is judged F. Each sex thus has one verdict of either kind and a share of 0.5.
    QCOMPARE(sheet.exitCode, 0);
    // A F, B M, C M, E F estimated; the logistic verdicts F, M, F, M (D has an error).
    for (const char* line : {"['estimativas', 'validação']", "('crânios de sexo conhecido', 4,",
                             "('linhas com erro (não contadas)', 1,", "('Regressão logística',",
                             "('F (feminino)', 1, 1, 0, 0.5)", "('M (masculino)', 1, 1, 0, 0.5)"})
        QVERIFY2(sheet.said().contains(QString::fromUtf8(line)), qPrintable(sheet.said()));
}

void TestSheets::badFiles_data()
{
    QTest::addColumn<QString>("make"); // how the input is made, see badFiles()
    QTest::addColumn<QStringList>("extra");
    // A fragment that must occur in the messages, specific enough to show that the file was
    // refused for the intended reason and not for another.
    QTest::addColumn<QString>("said");
    QTest::newRow("text named .xlsx")
        << "text" << QStringList() << "não é uma planilha XLSX nem ODS (não é um arquivo zip)";
    QTest::newRow("Excel 97-2003 or a password")
        << "ole" << QStringList() << "protegida por senha ou do Excel 97-2003";
    QTest::newRow("cut short") << "half" << QStringList() << "cortado";
    QTest::newRow("zip of something else")
        << "other zip" << QStringList() << "é um arquivo zip, mas não uma planilha";
    QTest::newRow("a part missing")
        << "no workbook" << QStringList() << "falta a parte xl/workbook.xml";
    QTest::newRow("XML entities") << "dtd" << QStringList() << "declara entidades XML (DTD)";
    QTest::newRow("zip bomb") << "bomb" << QStringList()
                              << "ao ser descomprimida (uma bomba de zip?)";
    QTest::newRow("text past the markup bound")
        << "long text" << QStringList() << "tem um texto ou uma marca de mais de 16 MiB";
    QTest::newRow("rows past the bound") << "far row" << QStringList() << "linhas além da 1048576";
    QTest::newRow("columns past the bound")
        << "far column" << QStringList() << "colunas além da 16384";
    QTest::newRow("ODS with a password")
        << "encrypted ods" << QStringList() << "protegida por senha";
    QTest::newRow("sheet option on a CSV")
        << "csv" << QStringList{"--planilha", "x"} << "--planilha só vale com uma planilha";
}

void TestSheets::badFiles()
{
    QFETCH(QString, make);
    QFETCH(QStringList, extra);
    QFETCH(QString, said);
    const QString en = kSheets + QStringLiteral("/collection-en.xlsx");
    QString in = path(QStringLiteral("in.xlsx"));
    // Writes raw bytes to the current input path; the QFile closes on return, so the contents are
    // on disk before talumo-cli starts.
    const auto write = [&](const QByteArray& bytes) {
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // The part replaced in a copy of collection-en.xlsx. The rest of that workbook stays valid, so
    // the reader gets as far as this sheet.
    const QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    if (make == u"text") {
        // A collection that would be fine as CSV: the contents have to contradict the name for the
        // refusal to be tested.
        write("PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L\n34,41,93,122\n");
    } else if (make == u"ole") {
        // Eight signature bytes and 504 zeros, 512 bytes in all, with no workbook behind them, so
        // the message can rest on the signature alone.
        write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'));
    } else if (make == u"half") {
        // A zip keeps its directory at the end, so the first half still starts like a zip but has
        // lost the list of its parts.
        const QByteArray whole = readFile(en);
        write(whole.left(whole.size() / 2));
    } else if (make == u"other zip") {
        writeZip(in, {{QStringLiteral("leia.txt"), "nada"}});
    } else if (make == u"no workbook") {
        // This one part is enough for the file to be taken for an XLSX, unlike the zip above; what
        // is then missing is the workbook.
        writeZip(in, {{QStringLiteral("[Content_Types].xml"), "<Types/>"}});
    } else if (make == u"dtd") {
        // Entity b would expand to ten times ten characters, but the sheet never uses it:
        // declaring entities is enough to be refused.
        const QByteArray prolog =
            "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\">"
            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>";
        writeZip(in, {{sheet, sheetXml(kHeaderRow, prolog).toUtf8()}}, en);
    } else if (make == u"bomb") {
        // About a hundred kilobytes that inflate to a hundred megabytes of well-formed XML.
        writeZip(in,
                 {{sheet, sheetXml(kHeaderRow + QByteArray("<x/>").repeated(25 << 20)).toUtf8()}},
                 en);
    } else if (make == u"long text") {
        // Within the inflation budget, but one text the XML reader would hold whole: 17 MiB.
        writeZip(in,
                 {{sheet, sheetXml(kHeaderRow + R"(<row r="2"><c r="A2" t="inlineStr"><is><t>)" +
                                   QByteArray(17 << 20, 'a') + "</t></is></c></row>")
                              .toUtf8()}},
                 en);
    } else if (make == u"far row") {
        // The row number is taken from the markup, so one row numbered 1048577, the first past the
        // bound, tests it without a million rows before it.
        writeZip(
            in,
            {{sheet, sheetXml(kHeaderRow + R"(<row r="1048577"><c r="A1048577"><v>1</v></c></row>)")
                         .toUtf8()}},
            en);
    } else if (make == u"far column") {
        // XFD is column 16384 (24 × 676 + 6 × 26 + 4), so XFE is the first one past the bound.
        writeZip(in,
                 {{sheet,
                   sheetXml(kHeaderRow + R"(<row r="2"><c r="XFE2"><v>1</v></c></row>)").toUtf8()}},
                 en);
    } else if (make == u"encrypted ods") {
        in = path(QStringLiteral("in.ods"));
        // Built from nothing, without another zip to start from. The encryption element in the
        // manifest marks the part as encrypted, and content.xml holds two bytes that are no XML,
        // so the password message has to come from the manifest.
        writeZip(
            in,
            {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
             {QStringLiteral("META-INF/manifest.xml"),
              R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">)"
              R"(<manifest:file-entry manifest:full-path="content.xml"><manifest:encryption-data/>)"
              "</manifest:file-entry></manifest:manifest>"},
             {QStringLiteral("content.xml"), "\x01\x02"}});
    } else if (make == u"csv") {
        in = kSheets + QStringLiteral("/collection-en.csv");
    }
    const QString out = path(QStringLiteral("saida.xlsx"));
    const Output o =
        cli(QStringList{QStringLiteral("--entrada"), in, QStringLiteral("-o"), out} + extra);
    QCOMPARE(o.exitCode, 2);
    QVERIFY2(o.said().contains(said), qPrintable(o.said()));
    QVERIFY2(!QFile::exists(out), "a failed run left an output");
    // Hidden files are listed too, so a temporary file left beside the output would be counted.
    const QStringList left = QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden);
    QVERIFY2(left.size() <= 1, qPrintable(left.join(u' '))); // the input at most
}

void TestSheets::xlsxOutputFailures()
{
    const QString in = kSheets + QStringLiteral("/collection-en.csv");
    // A full disk is a failed write naming the output.
    const Output full =
        cli({QStringLiteral("--csv"), in, QStringLiteral("--formato-saida"), QStringLiteral("xlsx"),
             QStringLiteral("-o"), QStringLiteral("/dev/full")});
    QCOMPARE(full.exitCode, 2);
    QVERIFY2(full.said().contains(QStringLiteral("não foi possível gravar /dev/full")),
             qPrintable(full.said()));
    // A failed run leaves an earlier workbook as it was.
    const QString old = path(QStringLiteral("antiga.xlsx"));
    QFile::copy(kSheets + QStringLiteral("/features.xlsx"), old);
    // No sheet is named, so "resumo" is read and its header refused; the old file must then match
    // its source byte for byte.
    const Output bad = cli({QStringLiteral("--entrada"), kSheets + QStringLiteral("/features.xlsx"),
                            QStringLiteral("-o"), old});
    QCOMPARE(bad.exitCode, 2);
    QCOMPARE(readFile(old), readFile(kSheets + QStringLiteral("/features.xlsx")));
    // The separator is CSV's alone.
    const Output refused =
        cli({QStringLiteral("--csv"), in, QStringLiteral("-o"), path(QStringLiteral("s.xlsx")),
             QStringLiteral("--separador-saida"), QStringLiteral("tab")});
    QCOMPARE(refused.exitCode, 2);
    QVERIFY2(refused.said().contains(QStringLiteral("uma saída XLSX não tem separador")),
             qPrintable(refused.said()));
    // Covers the runs above together: neither s.xlsx nor a temporary file may remain, only the
    // earlier workbook.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("antiga.xlsx")});
}

// A collection with more rows than a worksheet holds is refused, not cut.
void TestSheets::rowsPastTheXlsxBound()
{
    const QString in = path(QStringLiteral("grande.csv"));
    {
        // The inner scope closes the file, which flushes its last bytes, before talumo-cli reads
        // it.
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L\n");
        // A block of 65536 rows, about 850 kB, written 16 times, so the whole collection is never
        // held in memory here.
        const QByteArray rows = QByteArray("34,41,93,122\n").repeated(1 << 16);
        for (int i = 0; i < 16; ++i)
            f.write(rows); // 1048576 rows and the header: one more than the sheet's rows
    }
    const QString out = path(QStringLiteral("grande.xlsx"));
    const Output o = cli({QStringLiteral("--csv"), in, QStringLiteral("-o"), out});
    QCOMPARE(o.exitCode, 2);
    // The bound of 1048576 lines includes the header, so the largest collection that fits has
    // 1048575 rows.
    QVERIFY2(o.said().contains(QStringLiteral("não foi possível gravar ") + out +
                               QStringLiteral(": a planilha XLSX comporta até 1048576 linhas")),
             qPrintable(o.said()));
    QVERIFY(!QFile::exists(out));
}

// Starts a QCoreApplication, so the tests run without a display. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSheets)
#include "tst_sheets.moc"
