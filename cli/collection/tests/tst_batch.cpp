// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A collection through the batch runner: what each output row says, how bad rows are reported,
// which inputs cannot be read at all, and the validation figures on a fixture counted by hand.

#include "cli/collection/batch.h"
#include "cli/collection/parallel_run.h"
#include "cli/collection/runner.h"
#include "cli/collection/validation.h"
#include "cli/csv/csv_reader.h"
#include "cli/csv/csv_writer.h"
#include "cli/tests/support/in_memory_run.h"
#include "estimation/estimate.h"
#include "estimation/format.h"

#include <QtTest>

#include <charconv>
#include <cmath>

using namespace talumo::batch;

namespace {

using talumo::tests::Run;

// The input in small pieces, so that the header and the rows cross piece boundaries.
Run runOn(const QByteArray& input, bool validate = false, Options options = {},
          std::size_t piece = 5, qsizetype outputLimit = -1)
{
    options.validate = validate;
    return talumo::tests::runInMemory(input, options, piece, outputLimit);
}

// The output as rows of fields, header first.
QList<QStringList> parse(const QByteArray& output, char delimiter)
{
    talumo::csv::Reader reader(delimiter);
    talumo::csv::Record record;
    QList<QStringList> rows;
    reader.feed(std::string_view(output.constData(), static_cast<std::size_t>(output.size())));
    reader.finish();
    while (reader.next(record)) {
        QStringList row;
        for (const std::string_view f : record.fields)
            row << QString::fromUtf8(f.data(), static_cast<qsizetype>(f.size()));
        rows << row;
    }
    return rows;
}

// The named columns of every data row, "a|b" per row, rows joined by newlines.
QString project(const QByteArray& output, char delimiter, const QStringList& columns)
{
    const QList<QStringList> rows = parse(output, delimiter);
    if (rows.isEmpty())
        return QStringLiteral("(no output)");
    QList<qsizetype> at;
    for (const QString& c : columns) {
        const qsizetype i = rows.first().indexOf(c);
        if (i < 0)
            return QStringLiteral("(no column %1)").arg(c);
        at << i;
    }
    QStringList lines;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        QStringList values;
        for (const qsizetype i : at)
            values << rows[r].value(i);
        lines << values.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

const QByteArray kHeader = "id,PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L\n";

} // namespace

class TestBatch : public QObject {
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
    void numbersReadBackExactly_data();
    void numbersReadBackExactly();
    void percentagesAsTheWindowsWriteThem();
    void outputKeepsMarkLineEndingAndQuotedFields();
    void diagnosticsNameLineAndColumn();
    void cannotBeRead_data();
    void cannotBeRead();
    void everyRecordAccountedForPastAStrayQuote();
    void encodings_data();
    void encodings();
    void textTheEncodingCannotRead_data();
    void textTheEncodingCannotRead();
    void ownOutputReadAgain();
    void outputForm_data();
    void outputForm();
    void validationFigures();
    void partsGiveTheSameRun_data();
    void partsGiveTheSameRun();
    void partsStopAtTheSameFailedWrite();
};

void TestBatch::rows_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<char>("delimiter");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("outcome");

    const int ok = static_cast<int>(ExitStatus::Done);
    const int bad = static_cast<int>(ExitStatus::RowErrors);
    const QStringList percents{QStringLiteral("pct_feminino"), QStringLiteral("pct_masculino")};
    const QStringList errors{QStringLiteral("id"), QStringLiteral("erro")};

    // 34 41 93 122: L = 33.968 - 0.1522*41 - 0.2236*93 - 0.048*122 = 1.077, P = 0.74593.
    QTest::newRow("comma file writes points")
        << kHeader + "a,34,41,93,122\n"
        << ',' << QStringList{"logito",       "P",    "pct_feminino", "pct_masculino",
                              "concordancia", "erro", "aviso"}
        << "1.0770000000000035|0.7459258414845887|74.59|25.41|F6 M0 I0||" << ok;
    // 34.5 41.5 93.5 122.5: L = 33.968 - 6.3163 - 20.9066 - 5.88 = 0.8651, P = 0.70373; the
    // decimal comma must be read (dropping the fractions would give 74.59 again).
    QTest::newRow("semicolon file reads and writes decimal commas")
        << QByteArray("id;PalMD-PalME;Fi-Enp;SfzD-SfzE;B-L\r\na;34,5;41,5;93,5;122,5\r\n") << ';'
        << percents << "70,37|29,63" << ok;
    QTest::newRow("semicolon file still reads a point")
        << QByteArray("PalMD-PalME;Fi-Enp;SfzD-SfzE;B-L\n34.5;41.5;93.5;122.5\n") << ';' << percents
        << "70,37|29,63" << ok;
    QTest::newRow("tab file writes points")
        << QByteArray("PalMD-PalME\tFi-Enp\tSfzD-SfzE\tB-L\n34.5\t41.5\t93.5\t122.5\n") << '\t'
        << percents << "70.37|29.63" << ok;
    QTest::newRow("reordered and extra columns pass through")
        << QByteArray("obs,B-L,id,SfzD-SfzE,Fi-Enp,PalMD-PalME\nsem dano,122,7,93,41,34\n") << ','
        << QStringList{"obs", "id", "B-L", "pct_feminino", "veredito_B-L"}
        << "sem dano|7|122|74.59|F" << ok;
    QTest::newRow("header names in any case with spaces")
        << QByteArray(" palmd-palme ,FI-ENP,\tSfzD-SfzE ,b-l\n34,41,93,122\n") << ',' << percents
        << "74.59|25.41" << ok;
    QTest::newRow("quoted header and values")
        << QByteArray(
               "\"PalMD-PalME\",\"Fi-Enp\",\"SfzD-SfzE\",\"B-L\"\n\"34\",\"41\",\" 93 \",\"122\"\n")
        << ',' << percents << "74.59|25.41" << ok;
    QTest::newRow("bad rows keep their place")
        << kHeader + "a,34,41,93,122\n"
                     "b,34,x41,93,122\n"
                     "c,34,,93,122\n"
                     "d,34,41\n"
                     "e,34,41,93,122,9\n"
                     "f,34mm,41,93,122\n"
                     "g, ,41,93,-\n"
                     "h,34,41,93,122\n"
        << ',' << errors
        << "a|\n"
           "b|Fi-Enp: não numérico\n"
           "c|Fi-Enp: vazio\n"
           "d|a linha tem 3 campos e o cabeçalho 5 | SfzD-SfzE: faltando | B-L: faltando\n"
           "e|a linha tem 6 campos e o cabeçalho 5 (os campos a mais não foram repetidos na "
           "saída)\n"
           "f|PalMD-PalME: texto depois do número\n"
           "g|PalMD-PalME: vazio | B-L: não numérico\n"
           "h|"
        << bad;
    QTest::newRow("bad row leaves the result columns empty")
        << kHeader + "b,34,x,93,122\n"
        << ',' << QStringList{"logito", "P", "veredito_logistica", "concordancia"} << "|||" << bad;
    QTest::newRow("digits beyond the double range")
        << kHeader + "big,34,41,93,1" + QByteArray(400, '0') + "\n"
        << ',' << errors << "big|B-L: número grande demais" << bad;
    QTest::newRow("value too large to compute with")
        << kHeader + "big,34,41,10000000000000000,122\n"
        << ',' << errors << "big|SfzD-SfzE: número grande demais" << bad;
    // A stray byte in a file that is otherwise UTF-8 (so the file is read as UTF-8).
    QTest::newRow("invalid UTF-8 outside the measurements is replaced and said")
        << QByteArray(
               "nome,PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L\nJosé,34,41,93,122\nJo\xE3o,34,41,93,122\n")
        << ',' << QStringList{"nome", "erro", "aviso", "pct_feminino"}
        << QString::fromUtf8(
               "José|||74.59\nJo\uFFFDo||nome: bytes que não são texto, trocados por U+FFFD|74.59")
        << ok;
    QTest::newRow("invalid UTF-8 in a measurement is an error")
        << QByteArray(
               "nome,PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L\nJosé,34,41,93,122\nJoão,34,41\xE9,93,122\n")
        << ',' << QStringList{"nome", "erro"}
        << QString::fromUtf8("José|\nJoão|Fi-Enp: UTF-8 inválido | Fi-Enp: texto depois do número")
        << bad;
    QTest::newRow("text after a closing quote")
        << kHeader + "q,\"34\"5,41,93,122\n"
        << ',' << errors << "q|PalMD-PalME: texto depois das aspas de fechamento" << bad;
    QTest::newRow("unterminated quote at the end")
        << kHeader + "a,34,41,93,122\nz,34,41,93,\"122" << ',' << errors
        << "a|\nz|aspas abertas sem fechamento até o fim do arquivo" << bad;
    QTest::newRow("stray quote gives the rows after it back")
        << QByteArray("id,PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L,obs\n"
                      "a,34,41,93,122,\"oops\n"
                      "b,34,41,93,122,\n"
                      "c,36,44,98,127,\n")
        << ',' << QStringList{"id", "pct_feminino", "erro"}
        << QString::fromUtf8(
               "a||aspas abertas nesta linha não se fecham direito: o campo foi cortado no fim da "
               "linha, e as linhas seguintes foram lidas cada uma por si\n"
               "b|74.59|\n"
               "c|32.35|")
        << bad;
    QTest::newRow("quoted field holding whole records is flagged")
        << QByteArray("id,PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L,obs\n"
                      "1,34,41,93,122,ok\n"
                      "2,34,41,93,122,\"fragmento\n"
                      "3,35,42,95,125,\n"
                      "4,36,44,98,127,\n"
                      "5,36,44,98,127,colado\"\n"
                      "6,34,41,93,122,ok\n")
        << ',' << QStringList{"id", "aviso"}
        << QString::fromUtf8(
               "1|\n2|obs: o campo entre aspas vai da linha 3 à 6 e tem 3 linhas com jeito de "
               "registro inteiro: confira se uma aspa ficou sem par\n6|")
        << ok;
    QTest::newRow("tab file from a spreadsheet with decimal commas")
        << QByteArray("id\tPalMD-PalME\tFi-Enp\tSfzD-SfzE\tB-L\nq\t34,5\t41,5\t93,5\t122,5\n")
        << '\t' << percents << "70.37|29.63" << ok;
    QTest::newRow("empty lines are no rows") << kHeader + "\na,34,41,93,122\n\n\nb,34,41,93,122\n\n"
                                             << ',' << errors << "a|\nb|" << ok;
    QTest::newRow("value in centimetres is estimated and flagged")
        << kHeader + "cm,3.4,41,93,122\n"
        << ',' << QStringList{"erro", "aviso", "veredito_PalMD-PalME"}
        << QString::fromUtf8("|PalMD-PalME: 3.4 fora da faixa plausível (19.9 a 58.4 mm) – ×10 = "
                             "34: em centímetros?|F")
        << ok;
    QTest::newRow("value without its decimal point is flagged")
        << kHeader + "x10,34,41,93,1220\n"
        << ',' << QStringList{"aviso"}
        << QString::fromUtf8(
               "B-L: 1220 fora da faixa plausível (72.0 a 206.8 mm) – ÷10 = 122: sem o separador "
               "decimal ou em décimos de milímetro?")
        << ok;
    QTest::newRow("implausible value without a unit hint")
        << QByteArray("PalMD-PalME;Fi-Enp;SfzD-SfzE;B-L\n34;41;0;122\n") << ';'
        << QStringList{"aviso"}
        << QString::fromUtf8("SfzD-SfzE: 0 fora da faixa plausível (55,0 a 158,6 mm)") << ok;
    // The plausible range runs from 0.6 a to 1.6 d: 19.932-58.416, 24.258-71.552, 55.044-158.576,
    // 72-206.752.
    QTest::newRow("values just inside the plausible range are not flagged")
        << kHeader + "lo,19.94,24.27,55.05,72.01\nhi,58.41,71.55,158.57,206.75\n"
        << ',' << QStringList{"aviso"} << "\n"
        << ok;
    QTest::newRow("values just outside the plausible range are flagged")
        << kHeader + "lo,19.92,41,93,122\nhi,34,41,93,206.76\n"
        << ',' << QStringList{"aviso"}
        << QString::fromUtf8("PalMD-PalME: 19.92 fora da faixa plausível (19.9 a 58.4 mm)\n"
                             "B-L: 206.76 fora da faixa plausível (72.0 a 206.8 mm)")
        << ok;
    // Undetermined limits: each value strictly between the female and the male range.
    QTest::newRow("undetermined limits count as I")
        << kHeader + "mid,35,42.5,95,125.3\n"
        << ','
        << QStringList{"veredito_PalMD-PalME", "veredito_Fi-Enp", "veredito_SfzD-SfzE",
                       "veredito_B-L", "concordancia"}
        << "I|I|I|I|F2 M0 I4" << ok;
}

void TestBatch::rows()
{
    QFETCH(QByteArray, input);
    QFETCH(char, delimiter);
    QFETCH(QStringList, columns);
    QFETCH(QString, expected);
    QFETCH(int, outcome);

    const Run run = runOn(input);
    QCOMPARE(run.result.delimiter, delimiter);
    QCOMPARE(project(run.output, delimiter, columns), expected);
    QCOMPARE(static_cast<int>(run.result.outcome), outcome);
    // Every output row has the header's number of fields.
    const QList<QStringList> rows = parse(run.output, delimiter);
    for (const QStringList& row : rows)
        QCOMPARE(row.size(), rows.first().size());
}

void TestBatch::numbersReadBackExactly_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<char>("delimiter");
    QTest::newRow("points") << QByteArray("PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L\n") << ',';
    QTest::newRow("decimal commas") << QByteArray("PalMD-PalME;Fi-Enp;SfzD-SfzE;B-L\n") << ';';
}

void TestBatch::numbersReadBackExactly()
{
    // The logit, P and the scores in the file are the very doubles of the estimate.
    QFETCH(QByteArray, header);
    QFETCH(char, delimiter);
    const QList<std::array<double, 4>> skulls{{34, 41, 93, 122},
                                              {36.17, 44.02, 98.5, 127.33},
                                              {30.01, 38.9, 88.12, 110.4},
                                              {0.5, 1, 2, 3}};
    QByteArray input = header;
    for (const auto& v : skulls) {
        QStringList fields;
        for (const double x : v)
            fields << QString::number(x, 'g', 17)
                          .replace(QLatin1Char('.'),
                                   delimiter == ';' ? QLatin1Char(',') : QLatin1Char('.'));
        input += fields.join(QLatin1Char(delimiter)).toUtf8() + '\n';
    }
    const Run run = runOn(input);
    const QList<QStringList> rows = parse(run.output, delimiter);
    QCOMPARE(rows.size(), skulls.size() + 1);
    const auto value = [&](qsizetype row, const char* column) {
        QString text = rows[row].value(rows[0].indexOf(QLatin1String(column)));
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        const std::string bytes = text.toStdString();
        double v = std::nan("");
        const auto [end, ec] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), v);
        return ec == std::errc{} && end == bytes.data() + bytes.size() ? v : std::nan("");
    };
    for (qsizetype i = 0; i < skulls.size(); ++i) {
        talumo::MeasurementSet m;
        for (int k = 1; k <= 4; ++k)
            m[k] = skulls[i][static_cast<std::size_t>(k - 1)];
        const talumo::EstimationResult r = talumo::estimate(m);
        QCOMPARE(value(i + 1, "logito"), r.logit);
        QCOMPARE(value(i + 1, "P"), r.probability);
        QCOMPARE(value(i + 1, "escore_feminino"), r.femaleScore);
        QCOMPARE(value(i + 1, "escore_masculino"), r.maleScore);
    }
}

void TestBatch::percentagesAsTheWindowsWriteThem()
{
    // The columns write the percentages from the hundredths; for every four-decimal probability
    // the estimate can give, that is what formatPattern writes for the window.
    for (int n = 1; n <= 10000; ++n) {
        const double steps = std::floor(n / 10000.0 * 10000.0); // femaleSteps of P = n / 10000
        const double t = steps / 10000.0;
        const double female = 100.0 * t;
        const double male = 100.0 - female;
        for (const char mark : {'.', ','}) {
            CsvWriter f(';', mark, "\n"), m(';', mark, "\n");
            f.hundredths(static_cast<int>(steps));
            m.hundredths(10000 - static_cast<int>(steps));
            QCOMPARE(f.bytes(), talumo::formatPattern(female, "0.00", mark).view());
            QCOMPARE(m.bytes(), talumo::formatPattern(male, "0.00", mark).view());
        }
    }
}

void TestBatch::outputKeepsMarkLineEndingAndQuotedFields()
{
    const QByteArray input = "\xEF\xBB\xBFid;PalMD-PalME;Fi-Enp;SfzD-SfzE;B-L;obs\r\n"
                             "1;34;41;93;122;\"duas\r\nlinhas; e \"\"aspas\"\"\"\r\n"
                             "2;34;41;93;122;simples\r\n";
    const Run run = runOn(input);
    QVERIFY(run.output.startsWith("\xEF\xBB\xBFid;PalMD-PalME;Fi-Enp;SfzD-SfzE;B-L;obs;logito;"));
    // Every line ending written is the input's CRLF.
    QCOMPARE(run.output.count("\r\n"), 4); // header, two rows, and the one inside the quoted field
    QCOMPARE(run.output.count('\n'), 4);
    const QList<QStringList> rows = parse(run.output.mid(3), ';');
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[1][5], QStringLiteral("duas\r\nlinhas; e \"aspas\""));
    QCOMPARE(rows[2][5], QStringLiteral("simples"));
    QCOMPARE(run.result.rows, 2u);

    // A quote kept in an unquoted field is written quoted, as RFC 4180 wants it.
    const Run kept = runOn("PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L,obs\n34,41,93,122,12\"5\n");
    QVERIFY2(kept.output.contains("\n34,41,93,122,\"12\"\"5\","), kept.output.constData());
}

void TestBatch::diagnosticsNameLineAndColumn()
{
    // The quoted field spans lines 2 and 3, so the bad row is on line 4.
    const Run run =
        runOn(kHeader + "a,34,41,93,\"122\"\n" + "b,\"34\n\",41,93,122\n" + "c,34,41,abc,122\n");
    QCOMPARE(run.diagnostics.first(),
             QString::fromUtf8(
                 "linha 3 (id \"b\"), coluna PalMD-PalME: texto depois do número: \"34\\n\""));
    QCOMPARE(run.diagnostics.at(1),
             QString::fromUtf8("linha 5 (id \"c\"), coluna SfzD-SfzE: não numérico: \"abc\""));
    QCOMPARE(
        QString::fromStdString(summary(run.result, true)),
        QString::fromUtf8("3 linhas lidas, 3 gravadas: 1 estimada(s), 2 com erro, 0 com aviso"));
}

void TestBatch::cannotBeRead_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("validate");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty file") << QByteArray() << false
                                << QString::fromUtf8("o arquivo está vazio");
    QTest::newRow("only a byte order mark")
        << QByteArray("\xEF\xBB\xBF") << false << QString::fromUtf8("o arquivo está vazio");
    QTest::newRow("only line endings")
        << QByteArray("\r\n\n") << false << QString::fromUtf8("o arquivo está vazio");
    QTest::newRow("header without the measurements")
        << QByteArray("a,b,c\n1,2,3\n") << false
        << QString::fromUtf8(
               "o cabeçalho não tem a(s) coluna(s) PalMD-PalME, Fi-Enp, SfzD-SfzE, B-L (a primeira "
               "linha deve nomear PalMD-PalME, Fi-Enp, SfzD-SfzE e B-L)");
    QTest::newRow("header missing one measurement")
        << QByteArray("PalMD-PalME;Fi-Enp;B-L\n1;2;3\n") << false
        << QString::fromUtf8(
               "o cabeçalho não tem a(s) coluna(s) SfzD-SfzE (a primeira linha deve nomear "
               "PalMD-PalME, Fi-Enp, SfzD-SfzE e B-L)");
    QTest::newRow("data without a header")
        << QByteArray("34,41,93,122\n") << false
        << QString::fromUtf8(
               "o cabeçalho não tem a(s) coluna(s) PalMD-PalME, Fi-Enp, SfzD-SfzE, B-L (a primeira "
               "linha deve nomear PalMD-PalME, Fi-Enp, SfzD-SfzE e B-L)");
    QTest::newRow("measurement named twice")
        << QByteArray("PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L,b-l\n") << false
        << QString::fromUtf8("a coluna B-L aparece mais de uma vez no cabeçalho");
    QTest::newRow("validation without a sex column")
        << kHeader + "a,34,41,93,122\n"
        << true
        << QString::fromUtf8(
               "a validação precisa de uma coluna de sexo conhecido (\"sexo\" ou \"sex\")");
}

void TestBatch::cannotBeRead()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, validate);
    QFETCH(QString, reason);
    const Run run = runOn(input, validate);
    QCOMPARE(static_cast<int>(run.result.outcome), static_cast<int>(ExitStatus::Failed));
    QCOMPARE(QString::fromStdString(run.result.reason), reason);
}

void TestBatch::everyRecordAccountedForPastAStrayQuote()
{
    // A quote opened in the first row's notes and never closed: the reader stops believing it
    // once the field outgrows a record (1 MiB), and every row after it is still estimated.
    QByteArray input = "id,PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L,obs\n1,34,41,93,122,\"oops\n";
    const int rows = 100001;
    for (int i = 2; i <= rows; ++i)
        input += QByteArray::number(i) + ",34,41,93,122,\n";
    const Run run = runOn(input);
    QCOMPARE(run.result.rows, std::uint64_t{rows});
    QCOMPARE(run.result.written, std::uint64_t{rows});
    QCOMPARE(run.result.withErrors, 1u);
    QCOMPARE(run.result.estimated, std::uint64_t{rows - 1});
    const QList<QStringList> out = parse(run.output, ',');
    QCOMPARE(out.size(), rows + 1);
    QCOMPARE(out.last().first(), QString::number(rows));
}

void TestBatch::encodings_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("notice"); // empty: none
    const QString text =
        QString::fromUtf8("código;Observação;PalMD-PalME;Fi-Enp;SfzD-SfzE;B-L\r\n"
                          "C-1;crânio íntegro, côndilos à mostra;34,5;41,5;93,5;122,5\r\n"
                          "C-2;;34,5;abc;93,5;122,5\r\n");
    const auto utf16 = [&](bool littleEndian, bool mark) {
        QByteArray bytes =
            mark ? (littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF")) : QByteArray();
        for (const QChar c : text) {
            const char hi = static_cast<char>(c.unicode() >> 8),
                       lo = static_cast<char>(c.unicode() & 0xFF);
            bytes += littleEndian ? lo : hi;
            bytes += littleEndian ? hi : lo;
        }
        return bytes;
    };
    QTest::newRow("UTF-8") << text.toUtf8() << QString();
    QTest::newRow("Windows-1252") << text.toLatin1() << QStringLiteral("Windows-1252");
    QTest::newRow("UTF-16LE with a mark") << utf16(true, true) << QStringLiteral("UTF-16LE");
    QTest::newRow("UTF-16BE with a mark") << utf16(false, true) << QStringLiteral("UTF-16BE");
    QTest::newRow("UTF-16LE without a mark") << utf16(true, false) << QStringLiteral("UTF-16LE");
    QTest::newRow("UTF-16BE without a mark") << utf16(false, false) << QStringLiteral("UTF-16BE");
    // The euro sign and curly quotes live in the part of Windows-1252 that is not Latin-1.
    QTest::newRow("Windows-1252 beyond Latin-1")
        << QByteArray("código;obs;PalMD-PalME;Fi-Enp;SfzD-SfzE;B-L\r\nC-1;\x93"
                      "cr\xE2nio\x94 \x80;34,5;41,5;93,5;122,5\r\n"
                      "C-2;;34,5;abc;93,5;122,5\r\n")
               .replace("código", "c\xF3"
                                  "digo")
        << QStringLiteral("Windows-1252");
}

void TestBatch::encodings()
{
    // Whatever the file's encoding, the row is estimated, the accents arrive whole, the id
    // column is found, and the output is UTF-8.
    QFETCH(QByteArray, input);
    QFETCH(QString, notice);
    const Run run = runOn(input);
    QVERIFY2(run.result.reason.empty(), run.result.reason.c_str());
    QCOMPARE(static_cast<int>(run.result.outcome), static_cast<int>(ExitStatus::RowErrors));
    const QByteArray out = run.output.startsWith("\xEF\xBB\xBF") ? run.output.mid(3) : run.output;
    QVERIFY(talumo::csv::isValidUtf8(
        std::string_view(out.constData(), static_cast<std::size_t>(out.size()))));
    const QList<QStringList> rows = parse(out, ';');
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[1].value(rows[0].indexOf(QStringLiteral("pct_feminino"))),
             QStringLiteral("70,37"));
    const QString obs = rows[1].value(1);
    QVERIFY2(obs == QString::fromUtf8("crânio íntegro, côndilos à mostra") ||
                 obs == QString::fromUtf8("“crânio” €"),
             qPrintable(obs));
    const QStringList notices = run.diagnostics.filter(QStringLiteral("foi lido como"));
    if (notice.isEmpty()) {
        QVERIFY2(notices.isEmpty(), qPrintable(notices.join('\n')));
    } else {
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.first().contains(notice), qPrintable(notices.first()));
    }
    // The id column is found by its accented name, so the messages name the row by it.
    QVERIFY2(run.diagnostics.contains(QString::fromUtf8(
                 "linha 3 (código \"C-2\"), coluna Fi-Enp: não numérico: \"abc\"")),
             qPrintable(run.diagnostics.join('\n')));
}

void TestBatch::textTheEncodingCannotRead_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("row");     // obs|erro|aviso of the one row
    QTest::addColumn<QString>("message"); // one of the messages, besides the file's notice
    const QByteArray header = "id,PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L,obs\n";
    const auto text = [](const QByteArray& ascii) {
        QList<char32_t> units;
        for (const char c : ascii)
            units << static_cast<char32_t>(c);
        return units;
    };
    // A mark, the header, then `units`, in units of `size` bytes.
    const auto unicode = [&](int size, bool little, const QList<char32_t>& units) {
        QByteArray bytes;
        for (const char32_t u : QList<char32_t>{0xFEFF} + text(header) + units) {
            for (int k = 0; k < size; ++k)
                bytes += static_cast<char>((u >> (8 * (little ? k : size - 1 - k))) & 0xFF);
        }
        return bytes;
    };
    const QList<char32_t> x = text("a,34,41,93,122,x");
    const QList<char32_t> yEnd = text("y\n");
    const QString flagged = QString::fromUtf8("obs: bytes que não são texto, trocados por U+FFFD");
    const QString said =
        QString::fromUtf8("linha 2 (id \"a\"), coluna obs: aviso: bytes que não são texto, "
                          "trocados por U+FFFD");
    const QString inMeasure =
        QString::fromUtf8("linha 2 (id \"a\"), coluna SfzD-SfzE: UTF-8 inválido");
    const QString measureError =
        QString::fromUtf8("|SfzD-SfzE: UTF-8 inválido | SfzD-SfzE: texto depois do número|");
    // The five bytes Windows-1252 leaves undefined, then the euro sign, which it has.
    QTest::newRow("Windows-1252, bytes not in the code page")
        << header + "a,34,41,93,122,\x81\x8D\x8F\x90\x9D\x80 \xE9\n"
        << QString::fromUtf8("\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD€ é||") + flagged << said;
    QTest::newRow("Windows-1252, a byte not in the code page in a measurement")
        << header + "a,34,41,93\x9D,122,y\xE9\n"
        << QString::fromUtf8("yé") + measureError << inMeasure;
    QTest::newRow("UTF-16LE, a pair")
        << unicode(2, true, x + QList<char32_t>{0xD83D, 0xDE00} + yEnd)
        << QString::fromUtf8("x😀y||") << QStringLiteral("aviso: o arquivo está em UTF-16LE");
    QTest::newRow("UTF-16BE, a high surrogate alone")
        << unicode(2, false, x + QList<char32_t>{0xD83D} + yEnd)
        << QString::fromUtf8("x\uFFFDy||") + flagged << said;
    QTest::newRow("UTF-16LE, a low surrogate alone")
        << unicode(2, true, x + QList<char32_t>{0xDE00} + yEnd)
        << QString::fromUtf8("x\uFFFDy||") + flagged << said;
    QTest::newRow("UTF-16LE, a pair the wrong way round")
        << unicode(2, true, x + QList<char32_t>{0xDE00, 0xD83D} + yEnd)
        << QString::fromUtf8("x\uFFFD\uFFFDy||") + flagged << said;
    QTest::newRow("UTF-16LE, a surrogate alone in a measurement")
        << unicode(2, true, text("a,34,41,93") + QList<char32_t>{0xD83D} + text(",122,y\n"))
        << "y" + measureError << inMeasure;
    QTest::newRow("UTF-16BE, an odd byte at the end")
        << unicode(2, false, x) + '\0' << QString::fromUtf8("x\uFFFD||") + flagged << said;
    QTest::newRow("UTF-16LE, a high surrogate at the end")
        << unicode(2, true, x + QList<char32_t>{0xD800}) << QString::fromUtf8("x\uFFFD||") + flagged
        << said;
    QTest::newRow("UTF-16LE, a high surrogate and a byte at the end")
        << unicode(2, true, x + QList<char32_t>{0xD800}) + 'y'
        << QString::fromUtf8("x\uFFFD||") + flagged << said;
    QTest::newRow("UTF-32LE, past U+10FFFF")
        << unicode(4, true, x + QList<char32_t>{0x110000} + yEnd)
        << QString::fromUtf8("x\uFFFDy||") + flagged << said;
    QTest::newRow("UTF-32BE, a surrogate") << unicode(4, false, x + QList<char32_t>{0xDC00} + yEnd)
                                           << QString::fromUtf8("x\uFFFDy||") + flagged << said;
    QTest::newRow("UTF-32LE, two bytes at the end")
        << unicode(4, true, x) + QByteArray("y\0", 2) << QString::fromUtf8("x\uFFFD||") + flagged
        << said;
}

void TestBatch::textTheEncodingCannotRead()
{
    // Text that the file's encoding cannot read is never dropped: each unreadable character
    // (or the bytes at the end that are only part of one) becomes one U+FFFD, and the row says
    // so; in a measurement it is an error. The same whatever the pieces the input comes in.
    QFETCH(QByteArray, input);
    QFETCH(QString, row);
    QFETCH(QString, message);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 16}) {
        const Run run = runOn(input, false, {}, piece);
        QCOMPARE(project(run.output, ',', {"obs", "erro", "aviso"}), row);
        QVERIFY2(run.diagnostics.filter(message).size() == 1,
                 qPrintable(run.diagnostics.join('\n')));
        QCOMPARE(run.result.written, std::uint64_t{1});
    }
}

void TestBatch::ownOutputReadAgain()
{
    // The output fed back: the earlier results are replaced, not repeated.
    const Run first = runOn(kHeader + "a,34,41,93,122\n");
    const Run second = runOn(first.output);
    QCOMPARE(static_cast<int>(second.result.outcome), static_cast<int>(ExitStatus::Done));
    const QList<QStringList> rows = parse(second.output, ',');
    QCOMPARE(rows.first(), parse(first.output, ',').first());
    QCOMPARE(rows[1], parse(first.output, ',')[1]);
    QVERIFY(second.diagnostics.first().contains(QString::fromUtf8("substituídas")));

    // Only some of the result names: refused, so that no column name appears twice.
    const Run clash = runOn("PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L,P,aviso\n34,41,93,122,1,x\n");
    QCOMPARE(static_cast<int>(clash.result.outcome), static_cast<int>(ExitStatus::Failed));
    QVERIFY2(QString::fromStdString(clash.result.reason).contains(QStringLiteral("P, aviso")),
             clash.result.reason.c_str());
}

void TestBatch::outputForm_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<char>("delimiter");
    QTest::addColumn<char>("mark");
    QTest::addColumn<QByteArray>("expectedRow");
    const QByteArray comma =
        "id,PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L,obs\na,34.125,41,93,122,\"x; y\"\n";
    // For a spreadsheet with Brazilian settings: semicolons and decimal commas, the copied
    // measurements too (34.125 would be read as thirty-four thousand).
    QTest::newRow("comma file to the Brazilian form")
        << comma << ';' << ','
        << QByteArray("a;34,125;41;93;122;\"x; "
                      "y\";1,0770000000000035;0,7459258414845887;74,59;25,41;255,930275;");
    QTest::newRow("semicolon file to points")
        << QByteArray("id;PalMD-PalME;Fi-Enp;SfzD-SfzE;B-L;obs\na;34,125;41;93;122;x, y\n") << ','
        << '.'
        << QByteArray("a,34.125,41,93,122,\"x, "
                      "y\",1.0770000000000035,0.7459258414845887,74.59,25.41,255.930275,");
    // Decimal commas in a comma-separated file: every number that carries one is quoted, or
    // each would split into two fields.
    QTest::newRow("comma out with decimal commas")
        << comma << ',' << ','
        << QByteArray("a,\"34,125\",41,93,122,x; y,\"1,0770000000000035\",\"0,7459258414845887\","
                      "\"74,59\",\"25,41\",\"255,930275\",");
    QTest::newRow("tab out, marks kept")
        << comma << '\t' << '\0'
        << QByteArray("a\t34.125\t41\t93\t122\tx; y\t1.0770000000000035\t");
}

void TestBatch::outputForm()
{
    QFETCH(QByteArray, input);
    QFETCH(char, delimiter);
    QFETCH(char, mark);
    QFETCH(QByteArray, expectedRow);
    Options options;
    options.outputDelimiter = delimiter;
    options.outputDecimalMark = mark;
    const Run run = runOn(input, false, options);
    const QList<QByteArray> lines = run.output.split('\n');
    QVERIFY2(lines.value(1).startsWith(expectedRow), lines.value(1).constData());
    const QList<QStringList> rows = parse(run.output, delimiter);
    QCOMPARE(rows.first().size(), 6 + 15);
    QCOMPARE(rows.value(1).size(), 6 + 15);
}

void TestBatch::validationFigures()
{
    // Verdicts by hand, from L = 33.968 - 0.1522 m2 - 0.2236 m3 - 0.048 m4 (F when L > 0), from
    // Fem - Masc (about +11 to +12 for all of these, so always F), and from the limits
    // (F up to b, M from c, I in between: b/c = 34.47/35.38, 42.10/43.09, 94.58/97.30,
    // 125.07/125.67).
    //
    //   row  sex  m1 m2   m3 m4     L                                 logistic  disc  limits
    //   A    F    34 41   93 122    33.968-6.2402-20.7948-5.856 = 1.077      F    F    F F F F
    //   B    M    36 44   98 127    33.968-6.6968-21.9128-6.096 = -0.7376    M    F    M M M M
    //   C    M    35 42.5 95 125.3  33.968-6.4685-21.242-6.0144 = 0.2431     F    F    I I I I
    //   D    F    33 40   92 121    33.968-6.088-20.5712-5.808 = 1.5008     F    F    F F F F
    //   E    F    36 44   98 127    (as B)  -0.7376                          M    F    M M M M
    //   G    M    37 45   99 128    33.968-6.849-22.1364-6.144 = -1.1614     M    F    M M M M
    //   U    ?    (sex not recognised: left out)     X   M   (not numeric: left out)
    //
    // Logistic: females A D right, E wrong -> 2/3; males B G right, C wrong -> 2/3; overall 4/6.
    // Discriminant: females 3/3, males 0/3, overall 3/6.
    // Each limit: females A D right, E wrong (M) -> 2/3; males B G right, C undetermined -> 2/3;
    // overall 4/6; undetermined 1/6; right among the five determined: 4/5.
    const QByteArray input = "id,sexo,PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L\n"
                             "A,F,34,41,93,122\n"
                             "B,M,36,44,98,127\n"
                             "C,masculino,35,42.5,95,125.3\n"
                             "D, feminino ,33,40,92,121\n"
                             "E,f,36,44,98,127\n"
                             "G,Male,37,45,99,128\n"
                             "U,?,34,41,93,122\n"
                             "X,M,abc,41,93,122\n";
    const Run run = runOn(input, true);
    const ValidationTally& t = run.result.validation;
    QCOMPARE(t.knownSex, 6u);
    QCOMPARE(t.unknownSex, 1u);
    QCOMPARE(t.rowsWithErrors, 1u);

    struct Expected {
        int method;
        std::uint64_t femalesRight, malesRight, undetermined;
        std::array<std::array<std::uint64_t, 3>, 2> confusion;
    };
    const Expected expected[] = {
        {kLogistic, 2, 2, 0, {{{2, 1, 0}, {1, 2, 0}}}},
        {kDiscriminant, 3, 0, 0, {{{3, 0, 0}, {3, 0, 0}}}},
        {kFirstLimit + 0, 2, 2, 1, {{{2, 1, 0}, {0, 2, 1}}}},
        {kFirstLimit + 1, 2, 2, 1, {{{2, 1, 0}, {0, 2, 1}}}},
        {kFirstLimit + 2, 2, 2, 1, {{{2, 1, 0}, {0, 2, 1}}}},
        {kFirstLimit + 3, 2, 2, 1, {{{2, 1, 0}, {0, 2, 1}}}},
    };
    for (const Expected& e : expected) {
        const MethodFigures f = figures(t, e.method);
        const QByteArray name(methodKey(e.method).data(),
                              static_cast<qsizetype>(methodKey(e.method).size()));
        QVERIFY2(t.counts[static_cast<std::size_t>(e.method)] == e.confusion, name.constData());
        QCOMPARE(f.females, 3u);
        QCOMPARE(f.males, 3u);
        QCOMPARE(f.femalesRight, e.femalesRight);
        QCOMPARE(f.malesRight, e.malesRight);
        QCOMPARE(f.undetermined, e.undetermined);
        QCOMPARE(*f.femaleAccuracy, static_cast<double>(e.femalesRight) / 3.0);
        QCOMPARE(*f.maleAccuracy, static_cast<double>(e.malesRight) / 3.0);
        QCOMPARE(*f.overallAccuracy, static_cast<double>(e.femalesRight + e.malesRight) / 6.0);
        QCOMPARE(*f.undeterminedShare, static_cast<double>(e.undetermined) / 6.0);
    }
    QCOMPARE(*figures(t, kFirstLimit).accuracyWhenDetermined, 4.0 / 5.0);
    // The unrecognised sex is flagged, not refused.
    QCOMPARE(
        project(run.output, ',', {QStringLiteral("id"), QStringLiteral("aviso")}).split('\n').at(6),
        QString::fromUtf8("U|sexo: sexo não reconhecido (use F ou M)"));
}

// Everything a run tells: the output, the messages, the counts and how it ended.
QString differences(const Run& a, const Run& b)
{
    QStringList d;
    if (a.output != b.output) {
        qsizetype at = 0;
        while (at < a.output.size() && at < b.output.size() && a.output[at] == b.output[at])
            ++at;
        d << QStringLiteral("output differs from byte %1").arg(at);
    }
    for (qsizetype i = 0; i < std::max(a.diagnostics.size(), b.diagnostics.size()); ++i) {
        if (a.diagnostics.value(i) != b.diagnostics.value(i)) {
            d << QStringLiteral("message %1: \"%2\" against \"%3\"")
                     .arg(i)
                     .arg(a.diagnostics.value(i), b.diagnostics.value(i));
            break;
        }
    }
    const Result& x = a.result;
    const Result& y = b.result;
    if (x.outcome != y.outcome || x.reason != y.reason || x.outputFailed != y.outputFailed)
        d << QString::fromStdString("ended \"" + x.reason + "\" against \"" + y.reason + "\"");
    if (x.outcome == ExitStatus::Failed)
        return d.join(QStringLiteral("; ")); // the counts of a failed run are not told
    if (summary(x, true) != summary(y, true) || x.unshown != y.unshown)
        d << QString::fromStdString(summary(x, true) + " against " + summary(y, true));
    const ValidationTally& v = x.validation;
    const ValidationTally& w = y.validation;
    if (v.counts != w.counts || v.knownSex != w.knownSex || v.unknownSex != w.unknownSex ||
        v.rowsWithErrors != w.rowsWithErrors)
        d << QStringLiteral("validation tallies differ");
    return d.join(QStringLiteral("; "));
}

void TestBatch::partsGiveTheSameRun_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("validate");

    const QByteArray obs = "id,sexo,PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L,obs\n";
    const QByteArray good = "a,F,34,41,93,122,ok\n";
    const QByteArray wrong = "w,F,34,x,93,122,\n"; // a message
    QTest::newRow("plain rows, no final line ending")
        << obs + good.repeated(20) + "z,M,36,44,98,127,fim" << true;
    QTest::newRow("quoted fields over lines, doubled quotes, delimiters in quotes")
        << obs + good + "b,M,36,44,98,127,\"duas\nlinhas, \"\"aspas\"\"\"\n" + good +
               "c,F,\"34\",\"4\n1\",93,122,\"\"\n" + good +
               "d,M,36,44,98,127,\"três\nlinhas\naqui\"\n" + good.repeated(3)
        << true;
    // Stray quotes: the field is cut at the line ending and the lines after it are read again,
    // whether text follows a later quote, the input ends inside it, or the field closes right.
    QTest::newRow("stray quote, text after a later quote")
        << obs + good + "b,M,36,44,98,127,\"aberta\n" + good + "c,F,34,41,93,122,\"x\"y\n" +
               good.repeated(3)
        << true;
    QTest::newRow("stray quote to the end of the input")
        << obs + good.repeated(4) + "b,M,36,44,98,127,\"aberta\n" + good.repeated(4) << true;
    QTest::newRow("stray quote as the last byte") << obs + good.repeated(3) + "\"" << false;
    QTest::newRow("quote closed right before a line ending")
        << obs + good + "b,M,36,44,98,127,\"a\nb\"\r\n" + good + "\"\"\n"
        << false;
    QTest::newRow("text after a closing quote on one line")
        << obs + good + "b,M,36,44,98,127,\"a\"b\"c\n" + good << false;
    QTest::newRow("CRLF, lone CR and LF line endings, CR in quotes")
        << QByteArray("id;PalMD-PalME;Fi-Enp;SfzD-SfzE;B-L;obs\r\n"
                      "a;34,5;41;93;122;x\r\nb;34;41;93;122;\"c\r\nd\"\rc;34;41;93;122;\r"
                      "\r\nd;34;41;93;122;\"\r\"\n\r\ne;1;2;3;4;\"\r\n\r\n\"\r\n") +
               QByteArray("f;34;41;93;122;\"aberta\r\n").repeated(2) + "g;34;41;93;122;\r"
        << false;
    QTest::newRow("byte order mark, semicolons, blank lines")
        << QByteArray("\xEF\xBB\xBF\n\nid;sexo;PalMD-PalME;Fi-Enp;SfzD-SfzE;B-L\n\n"
                      "a;F;34,5;41;93;122\n\n\nb;M;36;44,5;98;127\n\n")
        << true;
    QTest::newRow("Windows-1252 from the middle, notice in its place")
        << obs + (good + wrong).repeated(15) + "\xe7r\xe2nio,F,34,41,93,122,\x93x\x94\n" +
               (wrong + good).repeated(5)
        << true;
    QTest::newRow("Windows-1252 with rows in UTF-8")
        << obs + (good + "\xe7r\xe2nio,F,34,41,93,122,\x93x\x94\r\n").repeated(3) +
               (wrong + "b,F,34,41,93,122,Jo\xc3\xa3o \xe2\x82\xac\r" + good).repeated(5) +
               "c,F,34,41,93,122,\"a\n\xc3\xa9\"\n" + wrong
        << false;
    QTest::newRow("Windows-1252 behind a quoted field over lines")
        << obs + wrong + good + "b,F,34,41,93,122,\"a\nb\xe9\"\n" + wrong.repeated(3) << false;
    // Rows that come out forty times longer than they went in (four warnings each): a part's
    // output fills up long before its input is read, and the rest of its rows go on in a part
    // of their own.
    QTest::newRow("rows that outgrow their part")
        << obs + (QByteArray("a,F,1,1,1,1,\n").repeated(4000) + wrong).repeated(6) << false;
    const QString text = QString::fromUtf8(obs + good.repeated(6) + "ç,F,34,41,93,x,é\n");
    QByteArray utf16("\xFF\xFE");
    for (const QChar c : text)
        utf16 += QByteArray(1, static_cast<char>(c.unicode() & 0xFF)) +
                 QByteArray(1, static_cast<char>(c.unicode() >> 8));
    QTest::newRow("UTF-16LE") << utf16 << false;
    QTest::newRow("invalid UTF-8 in rows")
        << obs + good + "b\xFF,F,34,41,93,122,\xC3\n" + good << false;
    // More messages than the cap: the rest only counted, the same whatever the parts.
    QByteArray bad = obs;
    for (int i = 0; i < 40; ++i)
        bad += i % 3 ? good : QByteArray("x,F,abc,41,,122,\"\n\"\n");
    QTest::newRow("errors past the message cap") << bad << true;
    const Run first = runOn(obs + good.repeated(5) + "b,F,34,x,93,122,\"a\nb\"\n");
    QTest::newRow("own output read again") << first.output << false;
    QTest::newRow("header only") << obs << false;
    QTest::newRow("header only, no line ending") << obs.chopped(1) << false;
    QTest::newRow("header over lines")
        << QByteArray("\"PalMD-PalME\n\",Fi-Enp,SfzD-SfzE,B-L\n1,2,3,4\n") << false;
    // A quote left open stops being believed a record's limit (1 MiB) past its line ending.
    QByteArray longStray = obs + "a,F,34,41,93,122,\"aberta\n";
    for (int i = 0; i < 90000; ++i)
        longStray += QByteArray::number(i) + ",M,36,44,98,127,\n";
    QTest::newRow("stray quote given up at the record's limit") << longStray << true;
    // A line longer than any part: the rest is read row by row, Windows-1252 notice and all.
    QTest::newRow("line longer than a part may be")
        << obs + (good + wrong).repeated(50) + "b,F,34,41,93,122," + QByteArray(9 << 20, 'x') +
               "\n" + (wrong + good).repeated(50) + "\xe9,F,34,41,93,122,\n" + wrong.repeated(10)
        << true;
}

void TestBatch::partsGiveTheSameRun()
{
    // The run in parts against the run row by row, with parts so small that their boundaries
    // fall on every kind of byte.
    QFETCH(QByteArray, input);
    QFETCH(bool, validate);
    Options options;
    options.maxMessages = 7;
    const std::size_t piece = input.size() > 100000 ? 65536 : 5;
    const Run rowByRow = runOn(input, validate, options, piece);
    QVERIFY(rowByRow.result.outcome != ExitStatus::Failed || input.size() < 100);
    for (const std::size_t part : {1, 2, 3, 5, 8, 13, 64, 1000, 65536, 1 << 20}) {
        if (static_cast<std::size_t>(input.size()) / part > 20000)
            continue;
        for (const unsigned threads : {2U, 5U}) {
            Options parts = options;
            parts.threads = threads;
            parts.partBytes = part;
            const Run run = runOn(input, validate, parts, piece);
            const QString d = differences(rowByRow, run);
            QVERIFY2(d.isEmpty(), qPrintable(QStringLiteral("%1 threads, parts of %2 bytes: %3")
                                                 .arg(threads)
                                                 .arg(part)
                                                 .arg(d)));
        }
    }
}

void TestBatch::partsStopAtTheSameFailedWrite()
{
    // A disk that fills up: the same bytes written, the same messages said before the run
    // stops, and the same failure.
    QByteArray input = "id,PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L\n";
    for (int i = 0; i < 30000; ++i)
        input += QByteArray::number(i) + (i % 7 ? ",34,41,93,122\n" : ",34,abc,93,122\n");
    Options options;
    options.maxMessages = 1000000;
    for (const qsizetype limit : {0, 100, 1 << 20, (1 << 20) + 1, 3 << 20}) {
        const Run rowByRow = runOn(input, false, options, 4096, limit);
        QVERIFY(rowByRow.result.outputFailed);
        for (const std::size_t part : {100, 4096, 65536}) {
            Options parts = options;
            parts.threads = 4;
            parts.partBytes = part;
            const Run run = runOn(input, false, parts, 4096, limit);
            const QString d = differences(rowByRow, run);
            QVERIFY2(d.isEmpty(), qPrintable(QStringLiteral("disk full at %1, parts of %2: %3")
                                                 .arg(limit)
                                                 .arg(part)
                                                 .arg(d)));
        }
    }
}

QTEST_APPLESS_MAIN(TestBatch)
#include "tst_batch.moc"
