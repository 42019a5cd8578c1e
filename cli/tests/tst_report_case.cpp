// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The case report as an institute files it: its fields from a laboratory file and a case file,
// the laboratory's validation, the decision rules and the statements read back from the PDF,
// the case file's refusals, its layout, and its digital signature checked by poppler's pdfsig.
// Every report made here is kept in TALUMO_REPORTS_DIR, where scripts/check-pdfa validates it.

#include "cli/tests/support/process.h"

#include <QtTest>

namespace {

using talumo::tests::Output;
using talumo::tests::writeFile;

// Runs `program` with `args` (an argv list, no shell) in `dir`; `input` on file descriptor 3
// when given.
Output runProgram(const QString& program, const QStringList& args, const QString& dir,
                  const QByteArray& fd3 = {})
{
    talumo::tests::RunOptions options;
    options.workingDirectory = dir;
    if (fd3.isNull())
        return talumo::tests::run(program, args, options);
    // The PIN on descriptor 3, through a shell that opens it from a file.
    const QString pinFile = dir + QStringLiteral("/pin");
    QFile f(pinFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(fd3) != fd3.size())
        return {};
    f.close();
    options.wrapper = QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                  QStringLiteral("exec \"$0\" \"$@\" 3<pin")};
    Output o = talumo::tests::run(program, args, options);
    if (o.exitCode != -1)
        QFile::remove(pinFile);
    return o;
}

Output cli(const QStringList& args, const QString& dir, const QByteArray& fd3 = {})
{
    return runProgram(QStringLiteral(TALUMO_CLI_PATH), args, dir, fd3);
}

QByteArray readFile(const QString& path)
{
    return talumo::tests::readFile(path, {});
}

// The report's text as pdftotext reads it, the pages split at form feeds.
QString pdfText(const QString& pdf, const QString& dir)
{
    const Output o = talumo::tests::runHostTool(QStringLiteral("pdftotext"),
                                                {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                 QStringLiteral("UTF-8"), pdf, QStringLiteral("-")},
                                                dir);
    return QString::fromUtf8(o.out);
}

// A copy of `pdf` where scripts/check-pdfa will validate it.
void keep(const QString& pdf, const QString& name)
{
    const QString folder = QStringLiteral(TALUMO_REPORTS_DIR);
    QDir().mkpath(folder);
    QFile::remove(folder + QLatin1Char('/') + name);
    QFile::copy(pdf, folder + QLatin1Char('/') + name);
}

const QStringList kSkull{QStringLiteral("34"), QStringLiteral("41"), QStringLiteral("93"),
                         QStringLiteral("122")};

// The manuals' example files (docs/exemplos), so that the example the manuals give is the one
// rendered here.
QString example(const QString& name)
{
    return QStringLiteral(TALUMO_SOURCE_DIR "/docs/exemplos/") + name;
}

} // namespace

class ReportCase : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void completeReport_data();
    void completeReport();
    void completeReportPages();
    void numberInMetadata();
    void minimalReport_data();
    void minimalReport();
    void caseFileRefused_data();
    void caseFileRefused();
    void optionsOverFiles();
    void reportOverItsCaseFile();
    void manualsShowExamples_data();
    void manualsShowExamples();
    void layout_data();
    void layout();
    void signature();
    void signingFails_data();
    void signingFails();

private:
    QTemporaryDir dir_;
    QString complete_, minimal_;
};

void ReportCase::initTestCase()
{
    QVERIFY(dir_.isValid());
    // The laboratory's validation, made by the program itself from a small collection.
    QVERIFY(writeFile(dir_.filePath(QStringLiteral("colecao.csv")),
                      "sexo,PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L\nF,34,41,93,122\nM,40,48,105,135\n"
                      "F,33,40,92,120\nM,37,45,100,131\n"));
    const Output v = cli({QStringLiteral("--csv"), QStringLiteral("colecao.csv"),
                          QStringLiteral("--validar"), QStringLiteral("--json")},
                         dir_.path());
    QCOMPARE(v.exitCode, 0);
    QVERIFY(writeFile(dir_.filePath(QStringLiteral("validacao.json")), v.out));
    QVERIFY(QFile::copy(example(QStringLiteral("laboratorio.txt")),
                        dir_.filePath(QStringLiteral("laboratorio.txt"))));
    QVERIFY(QFile::copy(example(QStringLiteral("caso.txt")),
                        dir_.filePath(QStringLiteral("caso.txt"))));

    Output o = cli(QStringList{QStringLiteral("--relatorio"), QStringLiteral("completo.pdf"),
                               QStringLiteral("--laboratorio"), QStringLiteral("laboratorio.txt"),
                               QStringLiteral("--caso-arquivo"), QStringLiteral("caso.txt")} +
                       kSkull,
                   dir_.path());
    QVERIFY2(o.exitCode == 0, o.err.constData());
    complete_ = pdfText(QStringLiteral("completo.pdf"), dir_.path());
    keep(dir_.filePath(QStringLiteral("completo.pdf")), QStringLiteral("completo.pdf"));
    o = cli(QStringList{QStringLiteral("--relatorio"), QStringLiteral("minimo.pdf"),
                        QStringLiteral("--caso"), QStringLiteral("C-7")} +
                kSkull,
            dir_.path());
    QVERIFY2(o.exitCode == 0, o.err.constData());
    minimal_ = pdfText(QStringLiteral("minimo.pdf"), dir_.path());
    keep(dir_.filePath(QStringLiteral("minimo.pdf")), QStringLiteral("minimo.pdf"));
}

// Each item of a report an institute files, as the page shows it (pdftotext joins nothing
// across the table's columns, so each row is looked for as a pattern over blanks).
void ReportCase::completeReport_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::newRow("requester") << QStringLiteral("Autoridade requisitante +Delegacia de Polícia");
    QTest::newRow("request number") << QStringLiteral("documento nº +Ofício 123/2026");
    QTest::newRow("evidence") << QStringLiteral("identificação do crânio\\) +Lacre 0098765");
    QTest::newRow("received") << QStringLiteral("Recebido em +5 de março de 2026");
    QTest::newRow("address") << QStringLiteral("Endereço do laboratório +Rua das Flores, 100");
    QTest::newRow("institution") << QStringLiteral("Instituto de Criminalística");
    QTest::newRow("question") << QStringLiteral("1º quesito: Qual o sexo provável");
    QTest::newRow("answer") << QStringLiteral("Ao 1º quesito: Feminino");
    QTest::newRow("second question") << QStringLiteral("2º quesito: Há elementos");
    QTest::newRow("conclusion") << QStringLiteral("Conclusão\\s+As medidas indicam");
    QTest::newRow("reviewer") << QStringLiteral("Revisor\\(a\\) técnico\\(a\\) +João Souza");
    QTest::newRow("number on the page") << QStringLiteral("Relatório nº LAF-2026-0042");
    QTest::newRow("number in the footer")
        << QStringLiteral("relatório do caso IC-2026/0042, nº LAF-2026-0042 +página 1 de \\d");
    QTest::newRow("end mark") << QStringLiteral(
        "Fim do relatório nº LAF-2026-0042\\s*\\S*\\s*"
        "TALUMO, relatório do caso [^\\n]+página (\\d) de \\1");
    QTest::newRow("only the item")
        << QStringLiteral("Os resultados referem-se somente ao item examinado");
    QTest::newRow("in full") << QStringLiteral("só pode ser reproduzido por inteiro");
    QTest::newRow("logistic rule") << QStringLiteral("FEMININO quando P > 0[.,]5, MASCULINO");
    QTest::newRow("discriminant rule") << QStringLiteral("FEMININO quando Fem > Masc");
    QTest::newRow("limits rule") << QStringLiteral("indeterminado entre os dois");
    QTest::newRow("stated accuracy")
        << QStringLiteral("82[.,]7% de\\s+acerto. Esse número é do estudo de referência");
    QTest::newRow("limits of the method") << QStringLiteral("idades ou estados de conservação");
    QTest::newRow("band") << QStringLiteral("P de 0[.,]4 a 0[.,]6. P = 0[.,]745926 está fora dela");
    QTest::newRow("validation size") << QStringLiteral("Coleção de sexo conhecido: 4 crânios");
    QTest::newRow("validation date")
        << QStringLiteral("Validação feita em: 1 de fevereiro de 2026");
    // 4 of 4 right: Wilson's interval from 51.0 %.
    QTest::newRow("wilson") << QStringLiteral("Regressão logística +100[.,]0% \\(4 de 4; IC 95%: "
                                              "51[.,]0% a");
    QTest::newRow("agreement without the pair")
        << QStringLiteral("cinco métodos que podem discordar[^:]*: F5 M0 I0");
    QTest::newRow("pair apart") << QStringLiteral("par\\s+discriminante fica de fora");
    // The lines of a paragraph joined, a blank line a new paragraph.
    QTest::newRow("observations in paragraphs")
        << QStringLiteral("sem mandíbula. Bom estado de conservação.\\n\\nSem sinais");
    QTest::newRow("conclusion in one paragraph")
        << QStringLiteral("regressão logística e pelos quatro limites de confiança");
}

void ReportCase::completeReport()
{
    QFETCH(QString, pattern);
    QVERIFY2(QRegularExpression(pattern).match(complete_).hasMatch(), qPrintable(pattern));
}

// No near-blank page in the complete report either: its heading moves and its boxes kept with
// their paragraphs leave every page but the last well filled.
void ReportCase::completeReportPages()
{
    const QStringList pages = complete_.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QVERIFY(pages.size() >= 3);
    for (qsizetype i = 0; i + 1 < pages.size(); ++i) {
        const auto lines = pages.at(i).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
        QVERIFY2(lines >= 15,
                 qPrintable(QStringLiteral("page %1: %2 lines").arg(i + 1).arg(lines)));
    }
}

// The report's number in the document's metadata too.
void ReportCase::numberInMetadata()
{
    const Output o = talumo::tests::runHostTool(
        QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), QStringLiteral("completo.pdf")},
        dir_.path());
    QVERIFY2(o.out.contains("<dc:identifier>LAF-2026-0042</dc:identifier>"), o.out.constData());
}

void ReportCase::minimalReport_data()
{
    QTest::addColumn<QString>("pattern");
    const QString blank = QStringLiteral("_{40}");
    QTest::newRow("requester") << QStringLiteral("Autoridade requisitante +") + blank;
    QTest::newRow("evidence") << QStringLiteral("identificação do crânio\\) +") + blank;
    QTest::newRow("question") << QStringLiteral("1º quesito: ") + blank;
    QTest::newRow("answer") << QStringLiteral("Ao 1º: ") + blank;
    QTest::newRow("conclusion") << QStringLiteral("Conclusão\\s+_{85}");
    QTest::newRow("reviewer") << QStringLiteral("Revisor\\(a\\) técnico\\(a\\) +") + blank;
    // Made from the case and the moment, to the second.
    QTest::newRow("made number") << QStringLiteral("Relatório nº C-7-\\d{8}-\\d{6}\\n");
    QTest::newRow("no validation") << QStringLiteral("Nenhuma validação do laboratório");
    QTest::newRow("no band") << QStringLiteral("o laboratório não fixou nenhuma");
}

void ReportCase::minimalReport()
{
    QFETCH(QString, pattern);
    QVERIFY2(QRegularExpression(pattern).match(minimal_).hasMatch(), qPrintable(pattern));
}

void ReportCase::caseFileRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown field") << QByteArray("caso: A\nautor: B\n")
                                   << QStringLiteral("f.txt:2: campo desconhecido \"autor\"");
    QTest::newRow("no colon") << QByteArray("caso: A\n\nexaminador Maria\n")
                              << QStringLiteral("f.txt:3: falta o \":\"");
    QTest::newRow("repeated") << QByteArray("caso: A\nlocal: X\nlocal: Y\n")
                              << QStringLiteral("f.txt:3: o campo local já foi dado na linha 2");
    QTest::newRow("continuation of a one-line field")
        << QByteArray("caso: A\nlocal: X\n  Y\n")
        << QStringLiteral("f.txt:3: o campo local é de uma linha só");
    QTest::newRow("continuation first")
        << QByteArray("  solto\n") << QStringLiteral("f.txt:1: linha recuada sem um campo");
    QTest::newRow("answer without question")
        << QByteArray("caso: A\nresposta: Sim\n")
        << QStringLiteral("f.txt:2: resposta sem um quesito logo antes");
    QTest::newRow("not UTF-8") << QByteArray("caso: A\nlocal: S\xE3o Paulo\n")
                               << QStringLiteral("f.txt:2: o texto não é UTF-8");
    QTest::newRow("bidirectional control")
        << QByteArray("caso: A\nexaminador: Maria \xE2\x80\xAE"
                      "abc\n")
        << QStringLiteral("f.txt:2: examinador: o relatório não imprime U+202E");
    QTest::newRow("bad date") << QByteArray("caso: A\ndata-recebimento: 31/02/2026\n")
                              << QStringLiteral("f.txt:2: data-recebimento: use AAAA-MM-DD");
    QTest::newRow("bad band") << QByteArray("caso: A\nfaixa-indecisa: 0,6 a 0,4\n")
                              << QStringLiteral("f.txt:2: faixa-indecisa: use dois valores de P");
    QTest::newRow("long field") << QByteArray("caso: A\nlocal: ") + QByteArray(301, 'x') + "\n"
                                << QStringLiteral("f.txt:2: local: passa de 300 caracteres");
    QTest::newRow("missing validation")
        << QByteArray("caso: A\nvalidacao: nada.json\n")
        << QStringLiteral("f.txt:2: validacao: ") + QStringLiteral("%1/nada.json: No such file");
    QTest::newRow("validation not JSON")
        << QByteArray("caso: A\nvalidacao: f.txt\n")
        << QStringLiteral("f.txt:2: validacao: %1/f.txt: não é JSON");
    QTest::newRow("no case") << QByteArray("local: X\n")
                             << QStringLiteral("o relatório precisa da identificação do caso");
}

void ReportCase::caseFileRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    QVERIFY(writeFile(dir_.filePath(QStringLiteral("f.txt")), file));
    QVERIFY(writeFile(dir_.filePath(QStringLiteral("antes.pdf")), "antes"));
    const Output o = cli(QStringList{QStringLiteral("--relatorio"), QStringLiteral("antes.pdf"),
                                     QStringLiteral("--caso-arquivo"), QStringLiteral("f.txt")} +
                             kSkull,
                         dir_.path());
    QCOMPARE(o.exitCode, 2);
    const QString expected =
        message.contains(QLatin1String("%1")) ? message.arg(dir_.path()) : message;
    QVERIFY2(QString::fromUtf8(o.err).contains(expected), o.err.constData());
    QVERIFY(o.out.isEmpty()); // refused before any output
    QCOMPARE(readFile(dir_.filePath(QStringLiteral("antes.pdf"))), QByteArray("antes"));
}

// The report is never written over a file it reads.
void ReportCase::reportOverItsCaseFile()
{
    QVERIFY(writeFile(dir_.filePath(QStringLiteral("proprio.txt")), "caso: A\n"));
    const Output o =
        cli(QStringList{QStringLiteral("--relatorio"), QStringLiteral("./proprio.txt"),
                        QStringLiteral("--caso-arquivo"), QStringLiteral("proprio.txt")} +
                kSkull,
            dir_.path());
    QCOMPARE(o.exitCode, 2);
    QVERIFY2(o.err.contains("o relatório não pode ser gravado sobre um arquivo de dados"),
             o.err.constData());
    QCOMPARE(readFile(dir_.filePath(QStringLiteral("proprio.txt"))), QByteArray("caso: A\n"));
}

// The manuals show the example files the complete report is made from, line for line.
void ReportCase::manualsShowExamples_data()
{
    QTest::addColumn<QString>("manual");
    QTest::addColumn<QString>("file");
    for (const char* manual : {"talumo-cli.md", "talumo-cli.en.md"}) {
        for (const char* file : {"laboratorio.txt", "caso.txt"})
            QTest::addRow("%s %s", manual, file)
                << QStringLiteral(TALUMO_SOURCE_DIR "/docs/") + QLatin1String(manual)
                << example(QLatin1String(file));
    }
}

void ReportCase::manualsShowExamples()
{
    QFETCH(QString, manual);
    QFETCH(QString, file);
    QString indented;
    for (const QString& line : QString::fromUtf8(readFile(file)).split(QLatin1Char('\n'))) {
        if (!line.isEmpty())
            indented += QStringLiteral("    ") + line;
        indented += QLatin1Char('\n');
    }
    QVERIFY(indented.size() > 100);
    QVERIFY2(QString::fromUtf8(readFile(manual)).contains(indented), qPrintable(indented));
}

// An option over the case file, the case file over the laboratory's; a value that starts with
// a dash is a value.
void ReportCase::optionsOverFiles()
{
    QVERIFY(writeFile(dir_.filePath(QStringLiteral("lab.txt")),
                      "instituicao: Laboratório A\nlocal: Cidade A\nrevisor: Revisor A\n"));
    QVERIFY(writeFile(dir_.filePath(QStringLiteral("c.txt")),
                      "caso: C-1\nlocal: Cidade B\nrevisor: Revisor B\n"));
    const Output o =
        cli(QStringList{QStringLiteral("--relatorio"), QStringLiteral("sobre.pdf"),
                        QStringLiteral("--laboratorio"), QStringLiteral("lab.txt"),
                        QStringLiteral("--caso-arquivo"), QStringLiteral("c.txt"),
                        QStringLiteral("--revisor=--assinar x"), QStringLiteral("--faixa-indecisa"),
                        QStringLiteral("0.7 a 0,8")} +
                kSkull,
            dir_.path());
    QVERIFY2(o.exitCode == 0, o.err.constData());
    keep(dir_.filePath(QStringLiteral("sobre.pdf")), QStringLiteral("sobre.pdf"));
    const QString text = pdfText(QStringLiteral("sobre.pdf"), dir_.path());
    QVERIFY(text.contains(QStringLiteral("Laboratório A")));
    QVERIFY(QRegularExpression(QStringLiteral("Local do exame +Cidade B")).match(text).hasMatch());
    QVERIFY(
        QRegularExpression(QStringLiteral("técnico\\(a\\) +--assinar x")).match(text).hasMatch());
    // P = 0.745926, inside the band: the report says the logistic result does not decide, and
    // the verdict stays.
    const QString inside = QStringLiteral(
        "P de 0.7 a 0.8. P = 0.745926 está dentro dela: o resultado da regressão logística não "
        "decide o sexo deste crânio. O veredito calculado, F (feminino), não muda.");
    QString withComma = inside;
    withComma.replace(QRegularExpression(QStringLiteral("(\\d)\\.(\\d)")),
                      QStringLiteral("\\1,\\2"));
    QVERIFY2(text.simplified().contains(inside) || text.simplified().contains(withComma),
             qPrintable(text));
}

// No heading alone at the foot of a page, no near-blank page, the signature block on one page.
void ReportCase::layout_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("mostPages");
    for (int n = 3400; n <= 3500; n += 25)
        QTest::addRow("observations of %d", n)
            << QStringLiteral("observacoes") << QString(n, QLatin1Char('a')) << 6;
    for (int n = 4200; n <= 4400; n += 50)
        QTest::addRow("observations of %d", n)
            << QStringLiteral("observacoes") << QString(n, QLatin1Char('a')) << 6;
    QString words;
    while (words.size() < 290)
        words += QStringLiteral("Instituto ");
    QTest::newRow("long institution") << QStringLiteral("instituicao") << words << 5;
    QTest::newRow("long examiner") << QStringLiteral("examinador") << words << 5;
    QTest::newRow("4990 line breaks")
        << QStringLiteral("observacoes")
        << QStringLiteral("a") + QString(4990, QLatin1Char('\n')) + QStringLiteral("b") << 5;
}

void ReportCase::layout()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, mostPages);
    const Output o = cli(QStringList{QStringLiteral("--relatorio"), QStringLiteral("l.pdf"),
                                     QStringLiteral("--caso"), QStringLiteral("L"),
                                     QStringLiteral("--") + field, value} +
                             kSkull,
                         dir_.path());
    QVERIFY2(o.exitCode == 0, o.err.constData());
    keep(dir_.filePath(QStringLiteral("l.pdf")),
         QStringLiteral("layout-%1.pdf").arg(QString::fromLatin1(QTest::currentDataTag())));
    const QStringList pages =
        pdfText(QStringLiteral("l.pdf"), dir_.path()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QVERIFY2(pages.size() <= mostPages, qPrintable(QString::number(pages.size())));
    static const QStringList headings{QStringLiteral("Medidas"),
                                      QStringLiteral("Resultados"),
                                      QStringLiteral("Quesitos"),
                                      QStringLiteral("Requisição"),
                                      QStringLiteral("Conclusão"),
                                      QStringLiteral("Assinatura"),
                                      QStringLiteral("Declarações"),
                                      QStringLiteral("Validação do laboratório"),
                                      QStringLiteral("Método e regras de decisão"),
                                      QStringLiteral("Respostas aos quesitos"),
                                      QStringLiteral("Coeficientes e limites usados"),
                                      QStringLiteral("Alcance do método"),
                                      QStringLiteral("Descrição do crânio e observações")};
    int signaturePages = 0;
    for (const QString& page : pages) {
        QStringList lines = page.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The last line is the footer; above it, a page of text but on the last page (a full
        // page holds about fifty lines).
        QVERIFY2(lines.size() >= (&page == &pages.back() ? 4 : 15),
                 qPrintable(QString::number(lines.size())));
        const QString lastText = lines.at(lines.size() - 2).trimmed();
        QVERIFY2(!headings.contains(lastText), qPrintable(lastText));
        signaturePages += page.contains(QLatin1String("Registro profissional:")) ||
                                  page.contains(QLatin1String("Assinatura do(a) revisor(a)"))
                              ? 1
                              : 0;
    }
    QCOMPARE(signaturePages, 1);
}

// A certificate made in a temporary NSS database signs a report; pdfsig finds the signature
// valid and covering the whole document; one byte changed afterwards is detected.
void ReportCase::signature()
{
#ifdef _WIN32
    // The Windows build has no NSS: the options that sign are refused, and nothing is written.
    for (const QStringList& options :
         {QStringList{QStringLiteral("--assinar"), QStringLiteral("perita")},
          QStringList{QStringLiteral("--nss"), QStringLiteral("banco")},
          QStringList{QStringLiteral("--pin-fd"), QStringLiteral("3")}}) {
        const Output o = cli(QStringList{QStringLiteral("--relatorio"), QStringLiteral("nao.pdf"),
                                         QStringLiteral("--caso"), QStringLiteral("S")} +
                                 options + kSkull,
                             dir_.path());
        QCOMPARE(o.exitCode, 2);
        QVERIFY2(
            o.errText().contains(QStringLiteral("esta versão do talumo-cli não assina o laudo")),
            o.err.constData());
        QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral("nao.pdf"))));
    }
    return;
#endif
    if (QStandardPaths::findExecutable(QStringLiteral("certutil")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdfsig")).isEmpty())
        QSKIP("certutil (libnss3-tools) or pdfsig (poppler-utils) is missing");
    const QString db = dir_.filePath(QStringLiteral("nssdb"));
    QVERIFY(QDir().mkpath(db));
    QVERIFY(writeFile(dir_.filePath(QStringLiteral("senha")), "segredo-de-teste\n"));
    QByteArray noise(64, '\0');
    for (char& c : noise)
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    QVERIFY(writeFile(dir_.filePath(QStringLiteral("ruido")), noise));
    QCOMPARE(runProgram(QStringLiteral("certutil"),
                        {QStringLiteral("-N"), QStringLiteral("-d"), QStringLiteral("sql:nssdb"),
                         QStringLiteral("-f"), QStringLiteral("senha")},
                        dir_.path())
                 .exitCode,
             0);
    QCOMPARE(runProgram(QStringLiteral("certutil"),
                        {QStringLiteral("-S"),
                         QStringLiteral("-d"),
                         QStringLiteral("sql:nssdb"),
                         QStringLiteral("-f"),
                         QStringLiteral("senha"),
                         QStringLiteral("-z"),
                         QStringLiteral("ruido"),
                         QStringLiteral("-n"),
                         QStringLiteral("perita"),
                         QStringLiteral("-s"),
                         QStringLiteral("CN=Perita de Teste,O=Laboratorio"),
                         QStringLiteral("-x"),
                         QStringLiteral("-t"),
                         QStringLiteral("CT,C,C"),
                         QStringLiteral("-k"),
                         QStringLiteral("rsa"),
                         QStringLiteral("-g"),
                         QStringLiteral("2048"),
                         QStringLiteral("-v"),
                         QStringLiteral("24")},
                        dir_.path())
                 .exitCode,
             0);
    const Output o = cli(
        QStringList{QStringLiteral("--relatorio"), QStringLiteral("assinado.pdf"),
                    QStringLiteral("--laboratorio"), QStringLiteral("laboratorio.txt"),
                    QStringLiteral("--caso-arquivo"), QStringLiteral("caso.txt"),
                    QStringLiteral("--assinar"), QStringLiteral("perita"), QStringLiteral("--nss"),
                    db, QStringLiteral("--pin-fd"), QStringLiteral("3")} +
            kSkull,
        dir_.path(), "segredo-de-teste\n");
    QVERIFY2(o.exitCode == 0, o.err.constData());
    keep(dir_.filePath(QStringLiteral("assinado.pdf")), QStringLiteral("assinado.pdf"));
    const auto pdfsig = [&](const QString& file) {
        return QString::fromUtf8(runProgram(QStringLiteral("pdfsig"),
                                            {QStringLiteral("-nssdir"), QStringLiteral("sql:nssdb"),
                                             QStringLiteral("-nocert"), file},
                                            dir_.path())
                                     .out);
    };
    const QString report = pdfsig(QStringLiteral("assinado.pdf"));
    QVERIFY2(report.contains(QLatin1String("Signature Validation: Signature is Valid.")),
             qPrintable(report));
    QVERIFY2(report.contains(QLatin1String("Total document signed")), qPrintable(report));
    QVERIFY2(report.contains(QLatin1String("Signature Type: ETSI.CAdES.detached")),
             qPrintable(report));
    QVERIFY(report.contains(QLatin1String("Perita de Teste")));

    // One byte of the text changed, in the signed range.
    QByteArray bytes = readFile(dir_.filePath(QStringLiteral("assinado.pdf")));
    const qsizetype at = bytes.indexOf("/Type /Catalog");
    QVERIFY(at > 0);
    bytes[at + 7] = 'K';
    QVERIFY(writeFile(dir_.filePath(QStringLiteral("mudado.pdf")), bytes));
    const QString changed = pdfsig(QStringLiteral("mudado.pdf"));
    QVERIFY2(!changed.contains(QLatin1String("Signature is Valid")), qPrintable(changed));
    QVERIFY2(changed.contains(QLatin1String("Digest Mismatch")), qPrintable(changed));
}

void ReportCase::signingFails_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("pin");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong PIN") << QStringList{QStringLiteral("--assinar"), QStringLiteral("perita")}
                               << QByteArray("errado\n")
                               << QStringLiteral("--assinar: o PIN ou a senha não foi aceito; "
                                                 "nada foi gravado");
    QTest::newRow("no such certificate")
        << QStringList{QStringLiteral("--assinar"), QStringLiteral("ninguem")}
        << QByteArray("segredo-de-teste\n")
        << QStringLiteral("--assinar: o certificado \"ninguem\" não está no banco NSS");
    QTest::newRow("certificate named like an option")
        << QStringList{QStringLiteral("--assinar=-nss-pwd")} << QByteArray("segredo-de-teste\n")
        << QStringLiteral("--assinar: o certificado \"-nss-pwd\" não está no banco NSS");
}

// Signing that fails leaves the earlier report whole.
void ReportCase::signingFails()
{
#ifdef _WIN32
    QSKIP("this build cannot sign: signature() checks that it refuses to");
#endif
    if (!QFileInfo::exists(dir_.filePath(QStringLiteral("nssdb"))))
        QSKIP("the signature test made no NSS database");
    QFETCH(QStringList, options);
    QFETCH(QByteArray, pin);
    QFETCH(QString, message);
    QVERIFY(writeFile(dir_.filePath(QStringLiteral("antes.pdf")), "antes"));
    const Output o =
        cli(QStringList{QStringLiteral("--relatorio"), QStringLiteral("antes.pdf"),
                        QStringLiteral("--caso"), QStringLiteral("S"), QStringLiteral("--nss"),
                        dir_.filePath(QStringLiteral("nssdb")), QStringLiteral("--pin-fd"),
                        QStringLiteral("3")} +
                options + kSkull,
            dir_.path(), pin);
    QCOMPARE(o.exitCode, 2);
    QVERIFY2(QString::fromUtf8(o.err).contains(message), o.err.constData());
    QCOMPARE(readFile(dir_.filePath(QStringLiteral("antes.pdf"))), QByteArray("antes"));
}

QTEST_GUILESS_MAIN(ReportCase)
#include "tst_report_case.moc"
