// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Spreadsheets made to mislead or exhaust the reader: counts that overflow, a zip with one part
// twice, markup nested without end, styles and merged areas by the million, parts outside the
// container; each is refused by talumo-cli with status 2, a message and no output. A hidden
// first sheet is passed over with a notice, and a spreadsheet on standard input is refused.
// The smallest file that shows each case is made here with libzip.

#include "cli/sheets/sheet_reader.h"
#include "cli/sheets/sheet_state.h"
#include "cli/tests/support/process.h"

#include <QtTest>

#include <zip.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using Parts = QList<QPair<QString, QByteArray>>;
using Renames = QList<QPair<QByteArray, QByteArray>>;

using talumo::tests::Output;

Output cli(const QStringList& args, const QString& standardInput = QString())
{
    talumo::tests::RunOptions options;
    options.environment = QStringList{QStringLiteral("LANG=C.UTF-8")};
    options.standardInputFile = standardInput;
    return talumo::tests::run(QStringLiteral(TALUMO_CLI_PATH), args, options);
}

// A zip of the parts as named, whatever the names hold; then every `rename` pair replaced in
// its bytes (libzip writes no two entries of one name: they are made by renaming).
void writeZip(const QString& path, const Parts& parts, const Renames& rename = {})
{
    QFile::remove(path);
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, nullptr);
    QVERIFY(z);
    for (const auto& [name, bytes] : parts) {
        zip_source_t* s =
            zip_source_buffer(z, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
        QVERIFY(zip_file_add(z, name.toUtf8().constData(), s, 0) >= 0);
    }
    QCOMPARE(zip_close(z), 0);
    if (rename.isEmpty())
        return;
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    for (const auto& [from, to] : rename) {
        QCOMPARE(from.size(), to.size());
        bytes.replace(from, to);
    }
    f.seek(0);
    f.write(bytes);
}

const QByteArray kHeader = "<row r=\"1\"><c t=\"inlineStr\"><is><t>PalMD-PalME</t></is></c>"
                           "<c t=\"inlineStr\"><is><t>Fi-Enp</t></is></c>"
                           "<c t=\"inlineStr\"><is><t>SfzD-SfzE</t></is></c>"
                           "<c t=\"inlineStr\"><is><t>B-L</t></is></c></row>";
const QByteArray kSkull = "<row r=\"2\"><c><v>34</v></c><c><v>41</v></c><c><v>93</v></c>"
                          "<c><v>122</v></c></row>";

QByteArray worksheet(const QByteArray& rows, const QByteArray& after = {})
{
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>" +
           rows + "</sheetData>" + after + "</worksheet>";
}

QByteArray relationship(const QByteArray& id, const QByteArray& type, const QByteArray& target)
{
    return "<Relationship Id=\"" + id +
           "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type +
           "\" Target=\"" + target + "\"/>";
}

// An XLSX workbook of the sheets listed (`<sheet>` elements) with the relationships given; the
// parts follow.
Parts xlsx(const QByteArray& sheets, const QByteArray& relationships, const Parts& parts)
{
    Parts all{
        {QStringLiteral("[Content_Types].xml"), "<Types/>"},
        {QStringLiteral("xl/workbook.xml"),
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<sheets>" +
             sheets + "</sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
             relationships + "</Relationships>"}};
    return all + parts;
}

// One sheet, "dados", of the rows given; more parts (styles) may follow.
Parts xlsx(const QByteArray& sheet, const Parts& more = {},
           const QByteArray& moreRelationships = {})
{
    return xlsx(R"(<sheet name="dados" r:id="rId1"/>)",
                relationship("rId1", "worksheet", "worksheets/sheet1.xml") + moreRelationships,
                Parts{{QStringLiteral("xl/worksheets/sheet1.xml"), sheet}} + more);
}

QByteArray odsCell(const QByteArray& text)
{
    return "<table:table-cell office:value-type=\"string\"><text:p>" + text +
           "</text:p></table:table-cell>";
}

QByteArray odsNumber(const QByteArray& value, const QByteArray& more = {})
{
    return R"(<table:table-cell office:value-type="float" office:value=")" + value + "\"" + more +
           "/>";
}

const QByteArray kOdsHeader = "<table:table-row>" + odsCell("PalMD-PalME") + odsCell("Fi-Enp") +
                              odsCell("SfzD-SfzE") + odsCell("B-L") + "</table:table-row>";
const QByteArray kOdsSkull = "<table:table-row>" + odsNumber("34") + odsNumber("41") +
                             odsNumber("93") + odsNumber("122") + "</table:table-row>";

QByteArray odsTable(const QByteArray& name, const QByteArray& rows, const QByteArray& style = {})
{
    return "<table:table table:name=\"" + name + "\"" +
           (style.isEmpty() ? QByteArray() : " table:style-name=\"" + style + "\"") + ">" + rows +
           "</table:table>";
}

// An ODS file of the tables given, after the automatic styles given.
Parts ods(const QByteArray& tables, const QByteArray& styles = {})
{
    return {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
            {QStringLiteral("content.xml"),
             "<office:document-content "
             "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
             "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
             "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
             "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">"
             "<office:automatic-styles>" +
                 styles + "</office:automatic-styles><office:body><office:spreadsheet>" + tables +
                 "</office:spreadsheet></office:body></office:document-content>"}};
}

Parts odsSheet(const QByteArray& rows)
{
    return ods(odsTable("dados", kOdsHeader + rows));
}

const QByteArray kHiddenStyle = R"(<style:style style:name="ta2" style:family="table">)"
                                R"(<style:table-properties table:display="false"/></style:style>)";

QByteArray nested(const QByteArray& open, const QByteArray& close, int depth)
{
    return open.repeated(depth) + close.repeated(depth);
}

QByteArray many(int count, const std::function<QByteArray(int)>& one)
{
    QByteArray all;
    for (int i = 0; i < count; ++i)
        all += one(i);
    return all;
}

} // namespace

class TestSheetGuard : public QObject {
    Q_OBJECT

private slots:
    void init();
    void refused_data();
    void refused();
    void hiddenFirstSheet_data();
    void hiddenFirstSheet();
    void spreadsheetOnStandardInput();
    void spreadsheetThroughAPipe();
    void inflationEarnedByCells_data();
    void inflationEarnedByCells();
    void namespacesInScope_data();
    void namespacesInScope();
    void numbersCopiedAsWritten_data();
    void numbersCopiedAsWritten();
    void numbersCopiedAsWrittenSweep();
    void mergedAreasFoundAlongside_data();
    void mergedAreasFoundAlongside();
    void heldRowsComeBackWhole();
    void repeatedRowsKeepTheirAreas();
    void threadsThatCannotStart_data();
    void threadsThatCannotStart();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path(const QString& name) const { return dir_->filePath(name); }
};

void TestSheetGuard::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestSheetGuard::refused_data()
{
    QTest::addColumn<Parts>("parts");
    QTest::addColumn<Renames>("rename");
    QTest::addColumn<QString>("said");
    const QByteArray huge = "18446744073709551615"; // 2^64 - 1: a sum with it wraps

    // A column counter that wraps puts 99 over a measurement; a row counter that wraps starts
    // the rows again.
    QTest::newRow("ODS cell repeated past the columns")
        << odsSheet("<table:table-row>" + odsNumber("34") + odsNumber("41") +
                    "<table:table-cell table:number-columns-repeated=\"18446744073709551614\"/>" +
                    odsNumber("99") + odsNumber("122") + "</table:table-row>")
        << Renames() << "table:number-columns-repeated=\"18446744073709551614\"";
    QTest::newRow("ODS row repeated past the rows")
        << odsSheet("<table:table-row table:number-rows-repeated=\"" + huge +
                    "\"><table:table-cell/></table:table-row>" + kOdsSkull)
        << Renames() << QString::fromLatin1("table:number-rows-repeated=\"" + huge + "\"");
    QTest::newRow("ODS span past the rows")
        << odsSheet("<table:table-row>" +
                    odsNumber("34", " table:number-rows-spanned=\"" + huge + "\"") +
                    "</table:table-row>")
        << Renames() << "table:number-rows-spanned";
    QTest::newRow("ODS count that is no number")
        << odsSheet("<table:table-row table:number-rows-repeated=\"-1\">" + odsNumber("1") +
                    "</table:table-row>")
        << Renames() << "table:number-rows-repeated=\"-1\"";
    // 900 bytes that ask for 400 million cells.
    QTest::newRow("ODS row of repeated cells repeated")
        << odsSheet("<table:table-row table:number-rows-repeated=\"100000\">" +
                    odsNumber("34", " table:number-columns-repeated=\"4096\"") +
                    "</table:table-row>")
        << Renames() << "as células que a planilha repete ou mescla passam de 16777216 células";

    // Two entries that readers take for one part: LibreOffice and openpyxl read the last. The
    // second is added under a name of the same length, then renamed in the zip's bytes.
    const auto twice = [&](const QByteArray& name) -> Parts {
        const QByteArray placeholder = "zz/" + QByteArray(name.size() - 3, 'q');
        return xlsx(
            worksheet(kHeader + kSkull),
            {{QString::fromLatin1(placeholder),
              worksheet(kHeader + "<row r=\"2\"><c><v>99</v></c><c><v>41</v></c><c><v>93</v></c>"
                                  "<c><v>122</v></c></row>")}});
    };
    const auto renamed = [](const QByteArray& name) {
        return Renames{{"zz/" + QByteArray(name.size() - 3, 'q'), name}};
    };
    for (const char* name :
         {"xl/worksheets/sheet1.xml", "xl/worksheets/Sheet1.xml", "xl\\worksheets\\sheet1.xml",
          "/xl/worksheets/sheet1.xml", "./xl/worksheets/sheet1.xml", "XL/WORKSHEETS/SHEET1.XML"}) {
        QTest::newRow(qPrintable(QStringLiteral("zip entry twice, as %1").arg(QLatin1String(name))))
            << twice(name) << renamed(name)
            << (std::strcmp(name, "xl/worksheets/sheet1.xml") == 0
                    ? QStringLiteral("o arquivo zip tem duas vezes a parte "
                                     "\"xl/worksheets/sheet1.xml\", e cada programa lê uma delas")
                    : QStringLiteral("(também como \"%1\")").arg(QLatin1String(name)));
    }

    QTest::newRow("ODS spans nested in a cell")
        << odsSheet("<table:table-row><table:table-cell office:value-type=\"string\"><text:p>" +
                    nested("<text:span>", "</text:span>", 100000) +
                    "</text:p></table:table-cell></table:table-row>")
        << Renames() << "tem elementos XML uns dentro dos outros a mais de 100 níveis";
    QTest::newRow("XLSX markup nested in a cell")
        << xlsx(worksheet(kHeader + "<row r=\"2\"><c>" + nested("<x>", "</x>", 100000) +
                          "</c></row>"))
        << Renames() << "tem elementos XML uns dentro dos outros a mais de 100 níveis";

    QTest::newRow("XLSX number formats by the hundred thousand")
        << xlsx(worksheet(kHeader + kSkull),
                {{QStringLiteral("xl/styles.xml"), "<styleSheet><numFmts>" +
                                                       many(100000,
                                                            [](int i) {
                                                                return R"(<numFmt numFmtId=")" +
                                                                       QByteArray::number(i) +
                                                                       R"(" formatCode="0.0"/>)";
                                                            }) +
                                                       "</numFmts></styleSheet>"}},
                relationship("rId2", "styles", "styles.xml"))
        << Renames() << "mais de 65536 formatos de número ou estilos de célula";
    QTest::newRow("XLSX merged areas by the hundred thousand")
        << xlsx(worksheet(kHeader + kSkull,
                          "<mergeCells>" +
                              QByteArray("<mergeCell ref=\"A2:A2\"/>").repeated(100000) +
                              "</mergeCells>"))
        << Renames() << "mais de 65536 áreas mescladas";

    QTest::newRow("XLSX cell twice in a row")
        << xlsx(worksheet(kHeader + "<row r=\"2\"><c r=\"A2\"><v>34</v></c><c r=\"A2\"><v>99</v>"
                                    "</c><c r=\"B2\"><v>41</v></c></row>"))
        << Renames() << "a célula A2 vem fora de ordem ou repetida na sua linha";
    QTest::newRow("XLSX sheet outside the container")
        << xlsx(R"(<sheet name="dados" r:id="rId1"/>)",
                relationship("rId1", "worksheet", "../../../sheet1.xml"), {})
        << Renames() << "a folha \"dados\" aponta para fora da planilha";
    QTest::newRow("XLSX sheet in another file")
        << xlsx(
               R"(<sheet name="dados" r:id="rId1"/>)",
               R"(<Relationship Id="rId1" TargetMode="External" Target="file:///etc/x.xml" )"
               R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"/>)",
               {{QStringLiteral("xl/worksheets/sheet1.xml"), worksheet(kHeader + kSkull)}})
        << Renames() << "a folha \"dados\" aponta para fora da planilha";
    QTest::newRow("XLSX two sheets of one name")
        << xlsx(R"(<sheet name="dados" r:id="rId1"/><sheet name="Dados" r:id="rId1"/>)",
                relationship("rId1", "worksheet", "worksheets/sheet1.xml"),
                {{QStringLiteral("xl/worksheets/sheet1.xml"), worksheet(kHeader + kSkull)}})
        << Renames() << "duas folhas se chamam \"Dados\"";
    QTest::newRow("XLSX relationship twice")
        << xlsx(R"(<sheet name="dados" r:id="rId1"/>)",
                relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
                    relationship("rId1", "worksheet", "worksheets/sheet2.xml"),
                {{QStringLiteral("xl/worksheets/sheet1.xml"), worksheet(kHeader + kSkull)}})
        << Renames() << "a relação \"rId1\" do livro aparece duas vezes";
    QTest::newRow("every sheet hidden")
        << xlsx(R"(<sheet name="a" r:id="rId1" state="hidden"/>)"
                R"(<sheet name="b" r:id="rId1" state="veryHidden"/>)",
                relationship("rId1", "worksheet", "worksheets/sheet1.xml"),
                {{QStringLiteral("xl/worksheets/sheet1.xml"), worksheet(kHeader + kSkull)}})
        << Renames() << "todas as folhas da planilha estão ocultas (\"a\", \"b\")";
}

void TestSheetGuard::refused()
{
    QFETCH(Parts, parts);
    QFETCH(Renames, rename);
    QFETCH(QString, said);
    const QString in = path(QStringLiteral("entrada.planilha"));
    writeZip(in, parts, rename);
    const QString out = path(QStringLiteral("saida.csv"));
    const Output o = cli({QStringLiteral("--entrada"), in, QStringLiteral("-o"), out});
    QCOMPARE(o.exitCode, 2);
    QVERIFY2(o.errText().contains(said), qPrintable(o.errText()));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("entrada.planilha")});
}

// With no sheet named, the first one the user sees in the spreadsheet program is read, and a
// notice says which were passed over; a sheet named is read, hidden or not.
void TestSheetGuard::hiddenFirstSheet_data()
{
    QTest::addColumn<Parts>("parts");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("said");
    const QByteArray notASkull = worksheet("<row r=\"1\"><c t=\"inlineStr\"><is><t>notas</t></is>"
                                           "</c></row>");
    const QByteArray sheets = R"(<sheet name="rascunho" r:id="rId1" state="hidden"/>)"
                              R"(<sheet name="dados" r:id="rId2"/>)";
    const QByteArray relationships = relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
                                     relationship("rId2", "worksheet", "worksheets/sheet2.xml");
    const Parts parts{{QStringLiteral("xl/worksheets/sheet1.xml"), notASkull},
                      {QStringLiteral("xl/worksheets/sheet2.xml"), worksheet(kHeader + kSkull)}};
    const QString notice = QStringLiteral(
        "a primeira folha, \"rascunho\", está oculta; lida a folha \"dados\", a primeira visível");
    QTest::newRow("XLSX") << xlsx(sheets, relationships, parts) << QStringList() << notice;
    QTest::newRow("XLSX, very hidden")
        << xlsx(QByteArray(sheets).replace("\"hidden\"", "\"veryHidden\""), relationships, parts)
        << QStringList() << notice;
    const QByteArray notes = "<table:table-row>" + odsCell("notas") + "</table:table-row>";
    QTest::newRow("ODS") << ods(odsTable("rascunho", notes, "ta2") +
                                    odsTable("dados", kOdsHeader + kOdsSkull),
                                kHiddenStyle)
                         << QStringList() << notice;
    QTest::newRow("XLSX, two hidden")
        << xlsx(R"(<sheet name="a" r:id="rId1" state="hidden"/><sheet name="b" r:id="rId1" )"
                R"(state="hidden"/><sheet name="dados" r:id="rId2"/>)",
                relationships, parts)
        << QStringList()
        << "as primeiras folhas, \"a\", \"b\", estão ocultas; lida a folha \"dados\"";
    QTest::newRow("ODS, the visible sheet named")
        << ods(odsTable("rascunho", notes, "ta2") + odsTable("dados", kOdsHeader + kOdsSkull),
               kHiddenStyle)
        << QStringList{"--planilha", "dados"} << QString();
}

void TestSheetGuard::hiddenFirstSheet()
{
    QFETCH(Parts, parts);
    QFETCH(QStringList, extra);
    QFETCH(QString, said);
    const QString in = path(QStringLiteral("entrada.planilha"));
    writeZip(in, parts);
    const QString out = path(QStringLiteral("saida.csv"));
    const Output o =
        cli(QStringList{QStringLiteral("--entrada"), in, QStringLiteral("-o"), out} + extra);
    QVERIFY2(o.exitCode == 0, qPrintable(o.errText()));
    if (said.isEmpty())
        QVERIFY2(!o.errText().contains(QStringLiteral("oculta")), qPrintable(o.errText()));
    else
        QVERIFY2(o.errText().contains(in + QStringLiteral(": ") + said), qPrintable(o.errText()));
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    QVERIFY(lines.size() > 2);
    QVERIFY2(lines[1].startsWith("34,41,93,122,"), lines[1].constData());
}

// libzip reads a container from its end: a spreadsheet is refused on standard input, with the
// reason, rather than read as a CSV text.
void TestSheetGuard::spreadsheetOnStandardInput()
{
    const QString in = path(QStringLiteral("entrada.xlsx"));
    writeZip(in, xlsx(worksheet(kHeader + kSkull)));
    const QString out = path(QStringLiteral("saida.csv"));
    const Output o =
        cli({QStringLiteral("--entrada"), QStringLiteral("-"), QStringLiteral("-o"), out}, in);
    QCOMPARE(o.exitCode, 2);
    QVERIFY2(o.errText().contains(QStringLiteral(
                 "entrada padrão: é uma planilha, que não pode vir da entrada padrão")),
             qPrintable(o.errText()));
    QVERIFY(!QFile::exists(out));
    // Named, the same file is read.
    QCOMPARE(cli({QStringLiteral("--entrada"), in, QStringLiteral("-o"), out}).exitCode, 0);
}

// Named, a pipe that carries a spreadsheet is refused with the reason, as standard input is:
// its bytes cannot be read again from the end.
void TestSheetGuard::spreadsheetThroughAPipe()
{
#ifdef _WIN32
    QSKIP("Windows has no FIFO in its filesystems");
#else
    const QString sheet = path(QStringLiteral("entrada.xlsx"));
    writeZip(sheet, xlsx(worksheet(kHeader + kSkull)));
    const QString fifo = path(QStringLiteral("fila.xlsx"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QProcess writer;
    writer.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("cat \"$0\" > \"$1\""), sheet, fifo});
    QVERIFY(writer.waitForStarted());
    const QString out = path(QStringLiteral("saida.csv"));
    const Output o = cli({QStringLiteral("--entrada"), fifo, QStringLiteral("-o"), out});
    writer.kill();
    writer.waitForFinished();
    QCOMPARE(o.exitCode, 2);
    QVERIFY2(o.errText().contains(fifo + QStringLiteral(": é uma planilha, que precisa ser um "
                                                        "arquivo comum")),
             qPrintable(o.errText()));
    QVERIFY(!QFile::exists(out));
#endif
}

// What may be inflated grows with the rows and cells read: a sheet of many cells is read whole
// however far past the floor it inflates, and markup that gives no cell is refused as soon as it
// passes the floor, though the file is far from the ratio's bound.
void TestSheetGuard::inflationEarnedByCells_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QByteArray>("after"); // the rows
    QTest::addColumn<std::size_t>("rowsRead");
    QTest::addColumn<QString>("said");
    QByteArray skulls;
    for (int r = 2; r < 20000; ++r) {
        skulls += "<row r=\"" + QByteArray::number(r) + "\"><c><v>" +
                  QByteArray::number(30 + r % 7) + "</v></c><c><v>" +
                  QByteArray::number(r % 11 + 35) + "</v></c><c><v>93</v></c><c><v>" +
                  QByteArray::number(r) + "</v></c></row>";
    }
    QTest::newRow("cells") << skulls << QByteArray() << std::size_t{19999}
                           << QString(); // and the header
    QTest::newRow("cells and a merged area")
        << skulls << QByteArray("<mergeCells><mergeCell ref=\"E2:E3\"/></mergeCells>")
        << std::size_t{19999} << QString();
    QByteArray noCells;
    for (int i = 0; noCells.size() < (3 << 20); ++i)
        noCells += "<x n=\"" + QByteArray::number(i * 7919 % 100003) + "\"/>";
    QTest::newRow("markup without cells") << "<row r=\"2\"><c><v>1</v></c>" + noCells + "</row>"
                                          << QByteArray() << std::size_t{1} // the header
                                          << "MiB de XML para as linhas e células lidas até ali";
    // The pass that finds the merged areas, before any row is read, is bounded alike.
    QTest::newRow("markup without cells, and a merged area")
        << "<row r=\"2\"><c><v>1</v></c>" + noCells + "</row>"
        << QByteArray("<mergeCells><mergeCell ref=\"A2:A3\"/></mergeCells>") << std::size_t{0}
        << "MiB de XML para as linhas e células lidas até ali";
}

void TestSheetGuard::inflationEarnedByCells()
{
    QFETCH(QByteArray, rows);
    QFETCH(QByteArray, after);
    QFETCH(std::size_t, rowsRead);
    QFETCH(QString, said);
    const QString in = path(QStringLiteral("entrada.xlsx"));
    writeZip(in, xlsx(worksheet(kHeader + rows, after)));
    talumo::batch::SheetLimits limits;
    limits.inflationFloor = 1 << 20;
    talumo::batch::SheetSource source(limits);
    QVERIFY(source.open(QFile::encodeName(in).toStdString()) == (rowsRead > 0));
    talumo::batch::InputRow row;
    std::size_t read = 0;
    while (source.next(row))
        ++read;
    QCOMPARE(read, rowsRead);
    QCOMPARE(source.failure().empty(), said.isEmpty());
    QVERIFY2(QString::fromStdString(source.failure()).contains(said), source.failure().c_str());
}

// A sheet's elements are known by their names in any prefix the XML declares, and a prefix is
// known only within the element that declares it: one used outside is refused as XML.
void TestSheetGuard::namespacesInScope_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QString>("said"); // the refusal; none: the skull is read
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const auto prefixed = [](QByteArray xml, const QByteArray& prefix) {
        for (const char* name : {"row", "c", "v", "is", "t"}) {
            xml.replace("<" + QByteArray(name) + ">", "<" + prefix + name + ">")
                .replace("<" + QByteArray(name) + " ", "<" + prefix + name + " ")
                .replace("</" + QByteArray(name) + ">", "</" + prefix + name + ">");
        }
        return xml;
    };
    const QByteArray skullRow = prefixed(kSkull, "y:");
    const QByteArray scoped = QByteArray(skullRow).replace(
        R"(<y:row r="2">)", R"(<y:row r="2" xmlns:y=")" + main + "\">");
    QTest::newRow("prefixed") << "<x:worksheet xmlns:x=\"" + main + "\"><x:sheetData>" +
                                     prefixed(kHeader, "x:") + prefixed(kSkull, "x:") +
                                     "</x:sheetData></x:worksheet>"
                              << QString();
    QTest::newRow("declared in its row") << worksheet(kHeader + scoped) << QString();
    QTest::newRow("not declared") << worksheet(kHeader + skullRow)
                                  << "não é XML válido (linha 1: O prefixo de um espaço";
    QTest::newRow("declared in the row before")
        << worksheet(kHeader + scoped + QByteArray(skullRow).replace("r=\"2\"", "r=\"3\""))
        << "não é XML válido (linha 1: O prefixo de um espaço";
}

void TestSheetGuard::namespacesInScope()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QString, said);
    const QString in = path(QStringLiteral("entrada.xlsx"));
    writeZip(in, xlsx(sheet));
    const Output o = cli({QStringLiteral("--entrada"), in});
    QCOMPARE(o.exitCode, said.isEmpty() ? 0 : 2);
    QVERIFY2(o.errText().contains(said), qPrintable(o.errText()));
    if (said.isEmpty())
        QVERIFY2(o.out.split('\n').value(1).startsWith("34,41,93,122,"), o.out.constData());
}

// A number cell's text is copied as it is only when reading it and writing it back as its
// shortest text would give the same bytes and value; every other text takes that long way.
void TestSheetGuard::numbersCopiedAsWritten_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("copied");
    const auto row = [](const char* text, bool copied) {
        QTest::newRow(text) << QByteArray(text) << copied;
    };
    for (const char* text :
         {"0", "7", "-7", "42.5", "-0.5", "10000", "1230000", "0.001", "0.125", "123456789012345",
          "1234567890.12345", "0.0123456789012", "99999999999999.9"})
        row(text, true);
    for (const char* text : {"-0",
                             "00",
                             "07",
                             "1.",
                             ".5",
                             "1.50",
                             "100000",
                             "0.0001",
                             "1e5",
                             "0.00000000000001",
                             "+1",
                             " 1",
                             "1 ",
                             "1,5",
                             "1234567890123456",
                             "0.123456789012345",
                             "--1",
                             "-",
                             "",
                             "1.2.3",
                             "0x10"})
        row(text, false);
}

void TestSheetGuard::numbersCopiedAsWritten()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, copied);
    const std::string_view bytes(text.constData(), static_cast<std::size_t>(text.size()));
    double value = 0.0;
    QCOMPARE(talumo::batch::plainShortestNumber(bytes, value), copied);
    if (copied) {
        const std::optional<double> read = talumo::batch::numberOf(bytes);
        QVERIFY(read.has_value());
        QCOMPARE(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(*read));
        QCOMPARE(QByteArray::fromStdString(talumo::batch::shortest(value)), text);
    }
}

// Texts of digits, points, signs and runs of zeros: every one copied reads as the same value and
// writes back to itself (some that do are still taken the long way: 16 digits, say).
void TestSheetGuard::numbersCopiedAsWrittenSweep()
{
    QRandomGenerator random(20261225);
    static constexpr std::string_view kPieces[] = {"0", "1", "5", "9", "3", "000", "00000", "."};
    int copied = 0;
    for (int i = 0; i < 300000; ++i) {
        std::string text = random.bounded(4) == 0 ? "-" : "";
        const int pieces = 1 + static_cast<int>(random.bounded(9));
        for (int p = 0; p < pieces; ++p)
            text += kPieces[random.bounded(static_cast<quint32>(std::size(kPieces)))];
        double value = 0.0;
        const bool plain = talumo::batch::plainShortestNumber(text, value);
        const std::optional<double> read = talumo::batch::numberOf(text);
        if (plain) {
            QVERIFY2(read && talumo::batch::shortest(*read) == text, text.c_str());
            QVERIFY2(std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(*read),
                     text.c_str());
            ++copied;
        }
    }
    QVERIFY(copied > 10000);
}

// What a sheet gives, row by row: the line, every field with its type and value, the notes; then
// how the reading ended (a sheet refused as it opens, or at its first row, gives no row).
QStringList readAll(talumo::batch::SheetSource& source, bool opened)
{
    QStringList seen;
    talumo::batch::InputRow row;
    while (opened && source.next(row)) {
        QString line = QString::number(row.record.line) + QLatin1Char(':');
        for (std::size_t i = 0; i < row.record.fields.size(); ++i) {
            const talumo::batch::Cell cell =
                i < row.cells.size() ? row.cells[i] : talumo::batch::Cell{};
            line += QStringLiteral(" [%1 %2 %3]")
                        .arg(QString::fromStdString(std::string(row.record.fields[i])))
                        .arg(static_cast<int>(cell.type))
                        .arg(cell.number, 0, 'g', 17);
        }
        for (const talumo::batch::Note& note : row.notes)
            line +=
                QStringLiteral(" {%1 %2}").arg(note.field).arg(QString::fromStdString(note.text));
        seen << line;
    }
    seen << QStringLiteral("failure: ") + QString::fromStdString(source.failure());
    return seen;
}

// A large sheet's merged areas are looked for on a thread of their own while its rows are read
// and held, and its rows are made on another ahead of the runner: the rows, their notes and the
// failures are those of one thread reading the areas before the rows, with either thread or
// both, whether the room for held rows outlasts the scan or runs out at the first row, and
// whether the container is a file or bytes. (A failure of the areas then comes at the first row
// rather than as the sheet opens: the batch tool's message names the sheet.)
void TestSheetGuard::mergedAreasFoundAlongside_data()
{
    QTest::addColumn<Parts>("parts");
    QTest::addColumn<int>("mergedAreas"); // the limit
    const QByteArray skull3 = QByteArray(kSkull).replace("r=\"2\"", "r=\"3\"");
    const QByteArray emptyRow = "<row r=\"4\"/>";
    const QByteArray partial = "<row r=\"5\"><c><v>35</v></c><c/><c/><c><f>A5*2</f></c></row>";
    QTest::newRow("no merged areas") << xlsx(worksheet(kHeader + kSkull + skull3 + partial)) << 10;
    QTest::newRow("an area giving its value down and across")
        << xlsx(worksheet(kHeader + kSkull + skull3 + emptyRow + partial,
                          "<mergeCells><mergeCell ref=\"A2:A5\"/><mergeCell ref=\"A5:C5\"/>"
                          "</mergeCells>"))
        << 10;
    QTest::newRow("more areas than allowed")
        << xlsx(worksheet(kHeader + kSkull + skull3,
                          "<mergeCells><mergeCell ref=\"A2:A3\"/><mergeCell ref=\"B2:B3\"/>"
                          "</mergeCells>"))
        << 1;
    QTest::newRow("XML broken after the rows, no areas")
        << xlsx(worksheet(kHeader + kSkull + skull3 + "<row r=\"9\"><c><v>1</v></b></row>")) << 10;
    QTest::newRow("XML broken after the rows, an area named")
        << xlsx(worksheet(kHeader + kSkull + skull3 + "<row r=\"9\"><c><v>1</v></b></row>",
                          "<mergeCells><mergeCell ref=\"A2:A3\"/></mergeCells>"))
        << 10;
    QTest::newRow("ODS, a row repeated and a span")
        << odsSheet(kOdsSkull + "<table:table-row table:number-rows-repeated=\"3\">" +
                    odsNumber("35") +
                    R"(<table:table-cell table:number-columns-spanned="2" )"
                    R"(office:value-type="float" office:value="40"/></table:table-row>)" +
                    "<table:table-row><table:table-cell><text:p>x</text:p></table:table-cell>"
                    "</tbad>")
        << 10;
    QTest::newRow("no data") << xlsx("<worksheet/>") << 10;
}

void TestSheetGuard::mergedAreasFoundAlongside()
{
    QFETCH(Parts, parts);
    QFETCH(int, mergedAreas);
    const QString in = path(QStringLiteral("entrada.planilha"));
    writeZip(in, parts);
    QFile file(in);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const std::string name = QFile::encodeName(in).toStdString();

    constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
    talumo::batch::SheetLimits limits;
    limits.maxMergedAreas = static_cast<std::size_t>(mergedAreas);
    limits.mergesAlongsideFrom = kNever;
    limits.aheadFrom = kNever;
    talumo::batch::SheetSource first(limits);
    const QStringList expected = readAll(first, first.open(name));

    struct Way {
        std::uint64_t mergesAlongsideFrom, aheadFrom;
        std::size_t heldRowBytes;
    };
    for (const Way way : {Way{0, kNever, std::size_t{64} << 20}, Way{0, kNever, 1},
                          Way{kNever, 0, 1}, Way{0, 0, std::size_t{64} << 20}, Way{0, 0, 1}}) {
        limits.mergesAlongsideFrom = way.mergesAlongsideFrom;
        limits.aheadFrom = way.aheadFrom;
        limits.heldRowBytes = way.heldRowBytes;
        talumo::batch::SheetSource fromFile(limits);
        QCOMPARE(readAll(fromFile, fromFile.open(name)), expected);
        talumo::batch::SheetSource fromBytes(limits);
        QCOMPARE(
            readAll(fromBytes, fromBytes.openBytes(std::string_view(
                                   bytes.constData(), static_cast<std::size_t>(bytes.size())))),
            expected);
    }
}

// An ODS row repeated stands for that many rows with the same cells, an area spanned in it
// included: every one of them gives the area's value to the cells it covers, not the first alone.
void TestSheetGuard::repeatedRowsKeepTheirAreas()
{
    const QString in = path(QStringLiteral("entrada.ods"));
    writeZip(in, odsSheet("<table:table-row table:number-rows-repeated=\"3\">" +
                          odsNumber("34", R"( table:number-columns-spanned="2")") +
                          "<table:covered-table-cell/>" + odsNumber("93") + odsNumber("122") +
                          "</table:table-row>" + kOdsSkull));
    talumo::batch::SheetSource source;
    const QStringList seen = readAll(source, source.open(QFile::encodeName(in).toStdString()));
    const QString number = QString::number(static_cast<int>(talumo::batch::CellType::Number));
    QCOMPARE(seen.size(), 6); // the header, three rows, the skull, how it ended
    for (int row = 2; row <= 4; ++row) {
        QCOMPARE(seen[row - 1], QStringLiteral("%2: [34 %1 34] [34 %1 34] [93 %1 93] [122 %1 122]"
                                               " {1 valor da célula mesclada A%2:B%2}")
                                    .arg(number)
                                    .arg(row));
    }
    QVERIFY2(seen[4].startsWith(QStringLiteral("5: [34 %1 34] [41 %1 41]").arg(number)),
             qPrintable(seen[4]));
    QCOMPARE(seen[5], QStringLiteral("failure: "));
}

// Rows held while the areas are looked for come back as they went in, in order: every cell's
// column, type, value (negative zero included) and text, and the notes, across the blocks they
// are kept in (a text of 3 MiB fills several).
void TestSheetGuard::heldRowsComeBackWhole()
{
    using talumo::batch::CellType;
    using talumo::batch::CellValue;
    using talumo::batch::HeldRows;
    std::vector<std::tuple<std::uint32_t, HeldRows::Cells, HeldRows::Notes>> rows;
    rows.emplace_back(1, HeldRows::Cells{{0, CellValue{CellType::Text, 0.0, "id"}}},
                      HeldRows::Notes{});
    rows.emplace_back(7, HeldRows::Cells{}, HeldRows::Notes{{3, "D7"}});
    for (std::uint32_t r = 8; r < 40000; ++r) {
        rows.emplace_back(
            r,
            HeldRows::Cells{{0, CellValue{CellType::Number, -0.0, "0"}},
                            {2, CellValue{CellType::Date, 45000.25 + r, "2023-03-15T06:00:00"}},
                            {16383, CellValue{CellType::Boolean, 1.0, ""}}},
            HeldRows::Notes{{talumo::csv::kNone, std::string(r % 7, 'x')}});
    }
    rows.emplace_back(
        40000, HeldRows::Cells{{1, CellValue{CellType::Text, 0.0, std::string(3 << 20, 'a')}}},
        HeldRows::Notes{});
    HeldRows held;
    for (const auto& [number, cells, notes] : rows)
        held.hold(number, cells, notes);
    QVERIFY(held.bytes() > std::size_t{4} << 20);
    std::uint32_t number = 0;
    HeldRows::Cells cells{{9, CellValue{}}};
    HeldRows::Notes notes{{9, "left over"}};
    for (const auto& [wantNumber, wantCells, wantNotes] : rows) {
        QVERIFY(held.take(number, cells, notes));
        QCOMPARE(number, wantNumber);
        QCOMPARE(cells.size(), wantCells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            QCOMPARE(cells[i].first, wantCells[i].first);
            QCOMPARE(cells[i].second.type, wantCells[i].second.type);
            QCOMPARE(std::bit_cast<std::uint64_t>(cells[i].second.number),
                     std::bit_cast<std::uint64_t>(wantCells[i].second.number));
            QCOMPARE(cells[i].second.text, wantCells[i].second.text);
        }
        QVERIFY(notes == wantNotes);
    }
    QVERIFY(!held.take(number, cells, notes));
}

void TestSheetGuard::threadsThatCannotStart_data()
{
    QTest::addColumn<QString>("processes"); // RLIMIT_NPROC of the user the run becomes
    QTest::newRow("no thread besides the main one") << QStringLiteral("1");
    QTest::newRow("the inflation's thread, not the rows'") << QStringLiteral("2");
}

// The sheet's part is inflated on a thread of its own and its rows made on another; where a
// process may start no thread, or one only, the reading goes on without it, the same output.
// Root ignores RLIMIT_NPROC: the run becomes the user "nobody" (setpriv) with the limit set
// (prlimit), as in a container with a small pid limit.
void TestSheetGuard::threadsThatCannotStart()
{
#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    QSKIP("needs setpriv and prlimit, and a build without sanitizers (they start threads)");
#else
    QFETCH(QString, processes);
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        QSKIP("needs root, setpriv and prlimit");
    QVERIFY(QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner | QFile::ReadOther |
                                                    QFile::ExeOther));
    QFile csv(path(QStringLiteral("in.csv")));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write("id,PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L\n");
    for (int i = 0; i < 3000; ++i) // batches of rows, a row with an error among them
        csv.write(i == 2500 ? "x,1,2,3,\n" : QByteArray::number(i) + ",34,41,93,122.5\n");
    csv.close();
    const QString book = path(QStringLiteral("in.xlsx"));
    QCOMPARE(cli({QStringLiteral("--csv"), csv.fileName(), QStringLiteral("-o"), book}).exitCode,
             1);
    QVERIFY(QFile::setPermissions(book, QFile::ReadOwner | QFile::ReadOther));
    const QString program = path(QStringLiteral("talumo-cli")); // one "nobody" can run
    QVERIFY(QFile::copy(QStringLiteral(TALUMO_CLI_PATH), program));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::ExeOther));
    const QStringList args = {QStringLiteral("--entrada"), book};
    const Output expected = talumo::tests::run(program, args);
    QCOMPARE(expected.exitCode, 1);
    QVERIFY(expected.out.count('\n') == 3001);
    talumo::tests::RunOptions limit;
    limit.wrapper = {QStringLiteral("setpriv"),       QStringLiteral("--reuid=65534"),
                     QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                     QStringLiteral("prlimit"),       QStringLiteral("--nproc=") + processes};
    const Output limited = talumo::tests::run(program, args, limit);
    QVERIFY2(limited.exitCode == expected.exitCode, limited.err.right(300).constData());
    QCOMPARE(limited.err, expected.err);
    QVERIFY(limited.out == expected.out);
#endif
}

QTEST_GUILESS_MAIN(TestSheetGuard)
#include "tst_sheet_guard.moc"
