// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// An XLSX output never passes for written when part of it was lost: a temporary folder that
// fills up, a file size limit, a folder that goes away; the sheet's row bound at its edge; and
// texts that a cell must keep whole (a zero byte, characters XML cannot hold, escapes).

#include "cli/collection/output_file.h"
#include "cli/sheets/xlsx_writer.h"
#include "cli/tests/support/process.h"

#include <QtTest>

#ifndef _WIN32
#include <sys/mount.h>
#endif
#include <zip.h>

using namespace talumo::batch;

namespace {

using talumo::tests::Output;

Output run(const QString& program, const QStringList& args,
           const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    talumo::tests::RunOptions options;
    options.baseEnvironment = env;
    options.timeout = 300000;
    return talumo::tests::run(program, args, options);
}

QByteArray readFile(const QString& path)
{
    return talumo::tests::readFile(path, {});
}

// One part of a zip file, or empty.
QByteArray zipPart(const QString& path, const char* name)
{
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, nullptr);
    if (!z)
        return {};
    QByteArray bytes;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        if (zip_file_t* f = zip_fopen(z, name, 0)) {
            bytes.resize(static_cast<qsizetype>(st.size));
            if (zip_fread(f, bytes.data(), st.size) != static_cast<zip_int64_t>(st.size))
                bytes.clear();
            zip_fclose(f);
        }
    }
    zip_discard(z);
    return bytes;
}

// A collection of `rows` skulls, every row alike.
void writeCollection(const QString& path, int rows)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("id,PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L,obs\n");
    for (int i = 0; i < rows; ++i)
        f.write(QStringLiteral("C%1,34.5,41.2,93.1,122.8,bem preservado\n").arg(i).toUtf8());
}

const QByteArray kEarlier = "a workbook from an earlier run\n";

} // namespace

class TestXlsxOutput : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void temporariesThatFail_data();
    void temporariesThatFail();
    void scratchFolderGoneBeforeTheEnd();
    void scratchOption_data();
    void scratchOption();
    void rowBound_data();
    void rowBound();
    void textsKeptWhole_data();
    void textsKeptWhole();
    void textTooLongOnceEscaped();

private:
    std::unique_ptr<QTemporaryDir> dir_; // a fresh one for every test
    QString mounted_;                    // a tmpfs of this test, unmounted at its end
    QString path(const QString& name) const { return dir_->filePath(name); }
    QString smallTmpfs();
};

void TestXlsxOutput::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestXlsxOutput::cleanup()
{
#ifndef _WIN32
    if (!mounted_.isEmpty())
        ::umount(QFile::encodeName(mounted_).constData());
#endif
    mounted_.clear();
}

// A tmpfs of 1 MiB, or empty where this process may not mount one.
QString TestXlsxOutput::smallTmpfs()
{
#ifdef _WIN32
    return {}; // no tmpfs
#else
    QString folder = path(QStringLiteral("tmpfs"));
    QDir().mkpath(folder);
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=1m") != 0)
        return {};
    mounted_ = folder;
    return folder;
#endif
}

// The sheet's temporaries (about 900 bytes a row, twice over) cannot be written: the run fails
// with the reason and the place, and the earlier output stays as it was. The same run with
// room to spare writes every row.
void TestXlsxOutput::temporariesThatFail_data()
{
    QTest::addColumn<QString>("limit");   // a `ulimit -f` in KiB, or "tmpfs"
    QTest::addColumn<QString>("scratch"); // --temporarios, or empty
    QTest::addColumn<QString>("message"); // empty: the run succeeds
    const QString full = QStringLiteral("não foi possível gravar os dados temporários da planilha "
                                        "XLSX %1: %2 (veja --temporarios)");
    const QString tooBig = QStringLiteral("o arquivo passou do tamanho máximo permitido");
    QTest::newRow("room to spare") << QString() << QString() << QString();
    QTest::newRow("file size limit, temporaries in TMPDIR")
        << QStringLiteral("1024") << QString() << full.arg(QStringLiteral("em %TMP%"), tooBig);
    QTest::newRow("file size limit, temporaries in memory")
        << QStringLiteral("1024") << QStringLiteral("memoria")
        << full.arg(QStringLiteral("na memória"), tooBig);
    QTest::newRow("file size limit, temporaries in a chosen folder")
        << QStringLiteral("1024") << QStringLiteral("%TMP%")
        << full.arg(QStringLiteral("em %TMP%"), tooBig);
    QTest::newRow("full tmpfs as TMPDIR")
        << QStringLiteral("tmpfs") << QString()
        << full.arg(QStringLiteral("em %TMP%"), QStringLiteral("não há espaço livre no disco"));
    QTest::newRow("full tmpfs chosen, TMPDIR roomy")
        << QStringLiteral("tmpfs") << QStringLiteral("%TMP%")
        << full.arg(QStringLiteral("em %TMP%"), QStringLiteral("não há espaço livre no disco"));
}

void TestXlsxOutput::temporariesThatFail()
{
    QFETCH(QString, limit);
    QFETCH(QString, scratch);
    QFETCH(QString, message);
    const QString in = path(QStringLiteral("colecao.csv"));
    writeCollection(in, 5000);
    const QString out = path(QStringLiteral("saida.xlsx"));
    {
        QFile f(out);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(kEarlier) == kEarlier.size());
    }
#ifdef _WIN32
    if (!limit.isEmpty())
        QSKIP("Windows has no file size limit (ulimit -f) nor a small tmpfs to fill");
#endif
    QString tmp = path(QStringLiteral("tmp"));
    QDir().mkpath(tmp);
    if (limit == QLatin1String("tmpfs")) {
        tmp = smallTmpfs();
        if (tmp.isEmpty())
            QSKIP("this process may not mount a tmpfs (the ulimit rows run everywhere)");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With the chosen folder full, TMPDIR has room; with no choice, TMPDIR is the full one.
    env.insert(QStringLiteral("TMPDIR"),
               scratch.isEmpty() || scratch == QLatin1String("memoria") ? tmp : dir_->path());
    env.insert(QStringLiteral("TEMP"), env.value(QStringLiteral("TMPDIR"))); // Windows' TMPDIR
    QStringList args{QStringLiteral("--entrada"), in, QStringLiteral("-o"), out};
    if (!scratch.isEmpty())
        args << QStringLiteral("--temporarios") << QString(scratch).replace("%TMP%", tmp);
    QString command = QStringLiteral("exec \"$0\" \"$@\"");
    if (!limit.isEmpty() && limit != QLatin1String("tmpfs"))
        command.prepend(QStringLiteral("ulimit -f %1; ").arg(limit));
#ifdef _WIN32
    const Output o = run(QStringLiteral(TALUMO_CLI_PATH), args, env);
#else
    const Output o = run(
        QStringLiteral("/bin/sh"),
        QStringList{QStringLiteral("-c"), command, QStringLiteral(TALUMO_CLI_PATH)} + args, env);
#endif

    if (message.isEmpty()) {
        QVERIFY2(o.exitCode == 0, qPrintable(o.said()));
        // The header and 5000 rows, the last one whole.
        const QByteArray sheet = zipPart(out, "xl/worksheets/sheet1.xml");
        QCOMPARE(sheet.count("<row "), 5001);
        QVERIFY(sheet.contains("<row r=\"5001\"><c r=\"A5001\" t=\"inlineStr\"><is><t>C4999</t>"));
        return;
    }
    QCOMPARE(o.exitCode, 2);
    QVERIFY2(o.said().contains(QStringLiteral("não foi possível gravar ") + out +
                               QStringLiteral(": ") + QString(message).replace("%TMP%", tmp)),
             qPrintable(o.said()));
    QVERIFY2(!o.said().contains(QStringLiteral("gravadas")), qPrintable(o.said()));
    QCOMPARE(readFile(out), kEarlier);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("colecao.csv"), QStringLiteral("saida.xlsx")}));
}

// The library makes most of its temporaries when the workbook is closed: a folder that is gone
// by then fails the workbook, and nothing reaches the output.
void TestXlsxOutput::scratchFolderGoneBeforeTheEnd()
{
#ifdef _WIN32
    QSKIP("Windows removes no folder that holds an open file (the assembled workbook's)");
#endif
    const QString scratchFolder = path(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(scratchFolder));
    XlsxScratch scratch;
    scratch.folder = QFile::encodeName(scratchFolder).toStdString();
    XlsxRowWriter writer;
    QVERIFY(writer.open(scratch));
    writer.header({"id", "B-L"}, OutputForm());
    writer.text("C1");
    writer.exact(122.5);
    writer.endRow();
    QVERIFY(!writer.failed());
    QVERIFY(QDir(scratchFolder).removeRecursively());
    OutputFile out;
    const QString target = path(QStringLiteral("saida.xlsx"));
    QVERIFY(out.open(QFile::encodeName(target).toStdString()));
    QVERIFY(!writer.finish(out));
    QCOMPARE(QString::fromStdString(writer.error()),
             QStringLiteral("não foi possível criar os dados temporários da planilha XLSX em ") +
                 scratchFolder + QStringLiteral(": a pasta não existe (veja --temporarios)"));
    out.discard();
    QVERIFY(!QFile::exists(target));
}

void TestXlsxOutput::scratchOption_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("a folder that does not exist")
        << QStringList{QStringLiteral("-o"), QStringLiteral("%DIR%/s.xlsx"),
                       QStringLiteral("--temporarios"), QStringLiteral("%DIR%/nada")}
        << 2
        << QStringLiteral("não foi possível gravar %DIR%/s.xlsx: não foi possível criar o arquivo "
                          "temporário da planilha XLSX em %DIR%/nada: a pasta não existe");
    QTest::newRow("with a CSV output")
        << QStringList{QStringLiteral("-o"), QStringLiteral("%DIR%/s.csv"),
                       QStringLiteral("--temporarios"), QStringLiteral("memoria")}
        << 2 << QStringLiteral("--temporarios só vale com uma saída XLSX");
    QTest::newRow("with one skull")
        << QStringList{QStringLiteral("--temporarios"),
                       QStringLiteral("memoria"),
                       QStringLiteral("34"),
                       QStringLiteral("41"),
                       QStringLiteral("93"),
                       QStringLiteral("122")}
        << 2 << QStringLiteral("--temporarios só vale com uma saída XLSX");
    QTest::newRow("empty") << QStringList{QStringLiteral("-o"), QStringLiteral("%DIR%/s.xlsx"),
                                          QStringLiteral("--temporarios="), QString()}
                           << 2 << QStringLiteral("--temporarios: dê uma pasta ou memoria");
#ifdef _WIN32
    QTest::newRow("in memory, refused")
        << QStringList{QStringLiteral("-o"), QStringLiteral("%DIR%/s.xlsx"),
                       QStringLiteral("--temporarios"), QStringLiteral("memória")}
        << 2 << QStringLiteral("--temporarios memoria: no Windows os dados temporários");
    QTest::newRow("in a folder, written")
        << QStringList{QStringLiteral("-o"), QStringLiteral("%DIR%/s.xlsx"),
                       QStringLiteral("--temporarios"), QStringLiteral("%DIR%")}
        << 0 << QStringLiteral("3 linhas lidas, 3 gravadas");
#else
    QTest::newRow("in memory, written")
        << QStringList{QStringLiteral("-o"), QStringLiteral("%DIR%/s.xlsx"),
                       QStringLiteral("--temporarios"), QStringLiteral("memória")}
        << 0 << QStringLiteral("3 linhas lidas, 3 gravadas");
#endif
}

void TestXlsxOutput::scratchOption()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString in = path(QStringLiteral("colecao.csv"));
    writeCollection(in, 3);
    args.removeAll(QString());
    for (QString& a : args)
        a.replace("%DIR%", dir_->path());
    if (!args.contains(QStringLiteral("34")))
        args.prepend(in), args.prepend(QStringLiteral("--entrada"));
    const Output o = run(QStringLiteral(TALUMO_CLI_PATH), args);
    QCOMPARE(o.exitCode, exitCode);
    QVERIFY2(o.said().contains(message.replace("%DIR%", dir_->path())), qPrintable(o.said()));
    if (exitCode != 0)
        QVERIFY(!QFile::exists(path(QStringLiteral("s.xlsx"))));
}

// A sheet holds 1,048,576 rows, the header one of them: the last data row that fits is written,
// the next is refused, never cut off.
void TestXlsxOutput::rowBound_data()
{
    QTest::addColumn<quint32>("bound");
    QTest::addColumn<quint32>("dataRows");
    QTest::newRow("the sheet's own bound, full") << kXlsxMaxRows << kXlsxMaxRows - 1;
    QTest::newRow("the sheet's own bound, one row more") << kXlsxMaxRows << kXlsxMaxRows;
    QTest::newRow("a bound of 3, full") << 3u << 2u;
    QTest::newRow("a bound of 3, one row more") << 3u << 3u;
}

void TestXlsxOutput::rowBound()
{
    QFETCH(quint32, bound);
    QFETCH(quint32, dataRows);
    XlsxRowWriter writer(bound);
    QVERIFY(writer.open());
    writer.header({"n"}, OutputForm());
    for (quint32 i = 0; i < dataRows && !writer.failed(); ++i) {
        writer.exact(i);
        writer.endRow();
    }
    OutputFile out;
    const QString target = path(QStringLiteral("saida.xlsx"));
    QVERIFY(out.open(QFile::encodeName(target).toStdString()));
    const bool fits = dataRows < bound;
    QCOMPARE(writer.finish(out) && out.commit(), fits);
    if (!fits) {
        QCOMPARE(QString::fromStdString(writer.error()),
                 QStringLiteral("a planilha XLSX comporta até %1 linhas com o cabeçalho, e a "
                                "entrada tem mais; grave a saída em CSV")
                     .arg(bound));
        return;
    }
    const QByteArray sheet = zipPart(target, "xl/worksheets/sheet1.xml");
    QCOMPARE(sheet.count("<row "), static_cast<qsizetype>(bound));
    QVERIFY(sheet.contains(QStringLiteral("<row r=\"%1\"><c r=\"A%1\"><v>%2</v></c></row>")
                               .arg(bound)
                               .arg(dataRows - 1)
                               .toUtf8()));
}

// Texts that XML cannot hold as they are, or that a spreadsheet would read as something else,
// are written as the escapes Excel and LibreOffice read back to the same characters; the
// others as they are. LibreOffice, where installed, reads the workbook back.
void TestXlsxOutput::textsKeptWhole_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("xml"); // in the sheet's XML
    QTest::newRow("zero byte") << QByteArray("a\0b", 3) << QByteArray("a_x0000_b");
    QTest::newRow("zero bytes at both ends")
        << QByteArray("\0mid\0", 5) << QByteArray("_x0000_mid_x0000_");
    QTest::newRow("an escape's own text")
        << QByteArray("lit _x0041_ x") << QByteArray("lit _x005F_x0041_ x");
    QTest::newRow("short escapes' own text")
        << QByteArray("_x4_ _x004_ _x41_") << QByteArray("_x005F_x4_ _x005F_x004_ _x005F_x41_");
    QTest::newRow("underscores that escape nothing")
        << QByteArray("_x00041_ _xZZZZ_ _x_ a_b _x0041")
        << QByteArray("_x00041_ _xZZZZ_ _x_ a_b _x0041");
    QTest::newRow("U+FFFE and U+FFFF")
        << QByteArray("\xEF\xBF\xBE \xEF\xBF\xBF") << QByteArray("_xFFFE_ _xFFFF_");
    QTest::newRow("control characters")
        << QByteArray("\x01\x1F\r") << QByteArray("_x0001__x001F__x000D_");
    QTest::newRow("tab, line feed, accents")
        << QByteArray("a\tb\nç ã \xEF\xBF\xBD") << QByteArray("a\tb\nç ã \xEF\xBF\xBD");
}

void TestXlsxOutput::textsKeptWhole()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, xml);
    XlsxRowWriter writer;
    QVERIFY(writer.open());
    writer.header({"texto"}, OutputForm());
    writer.text(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    writer.endRow();
    OutputFile out;
    const QString target = path(QStringLiteral("textos.xlsx"));
    QVERIFY(out.open(QFile::encodeName(target).toStdString()));
    QVERIFY2(writer.finish(out) && out.commit(), writer.error().c_str());
    QVERIFY(zipPart(target, "xl/worksheets/sheet1.xml").contains("<t>" + xml + "</t>"));

    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        QSKIP("LibreOffice is not installed: the XML checked, not read back");
    // LibreOffice's CSV holds the text as its first field, quoted where needed.
    const Output lo =
        run(QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=file://") + path(QStringLiteral("profile")),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"),
             QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"),
             path(QStringLiteral("lo")), target});
    QVERIFY2(lo.exitCode == 0, qPrintable(lo.said()));
    QByteArray back = readFile(path(QStringLiteral("lo/textos.csv")));
    QVERIFY(back.startsWith("texto\n"));
    back = back.mid(6);
    if (back.startsWith('"'))
        back = back.mid(1, back.lastIndexOf('"') - 1).replace("\"\"", "\"");
    else
        back.chop(1);
    QCOMPARE(back, text);
}

// The sheet's limit counts the escapes' characters: a text at the limit with a zero byte in it
// fails the workbook, saying so, instead of losing its end.
void TestXlsxOutput::textTooLongOnceEscaped()
{
    XlsxRowWriter writer;
    QVERIFY(writer.open());
    writer.header({"texto"}, OutputForm());
    std::string text(kXlsxMaxText, 'a');
    text[100] = '\0';
    writer.text(text);
    QVERIFY(writer.failed());
    QCOMPARE(QString::fromStdString(writer.error()),
             QStringLiteral("a linha 2 da planilha XLSX tem um texto que, com os caracteres "
                            "escritos como _xHHHH_, passa dos 32767 caracteres de uma célula"));
}

QTEST_GUILESS_MAIN(TestXlsxOutput)
#include "tst_xlsx_output.moc"
