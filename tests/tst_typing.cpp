// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A fast keyboard user: keys typed right after an access key or a menu command, with no pause
// between them, are handled after that command and go where it put the caret.
#include "support/keyboard.h"
#include "support/window_fixture.h"

#include "windows/frm_resultados.h"

using namespace talumo::app;
using namespace talumo::windows;

class TypingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareForTests(*qApp); }
    void init() { f.reset(); }

    void keysAfterACommand_data();
    void keysAfterACommand();

private:
    WindowFixture f;
};

void TypingTest::keysAfterACommand_data()
{
    QTest::addColumn<bool>("onPage2"); // start from the results' second page instead of empty entries
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("entries");  // the main window's four entries afterwards
    QTest::addColumn<QString>("measuredBL");   // the B-L the results show, when they are shown

    QTest::newRow("Calcular runs on what was typed before it")
        << false << "34\r41\r93\r122{Alt+C}5" << QStringList{"34", "41", "93", "122"} << "122";
    QTest::newRow("menu Calcular too")
        << false << "34\r41\r93\r122{Alt+A}c5" << QStringList{"34", "41", "93", "122"} << "122";
    QTest::newRow("Calcular Novamente puts the next skull in the first entry")
        << true << "{Alt+C}36.5\r41" << QStringList{"36.5", "41", "", ""} << "";
    QTest::newRow("Limpar keeps what is typed after it") << false << "34{Alt+L}12" << QStringList{"12", "", "", ""} << "";
    QTest::newRow("help opened and left through its topics, then typing")
        << false << "{Alt+U}a{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}34"
        << QStringList{"34", "", "", ""} << "";
}

void TypingTest::keysAfterACommand()
{
    QFETCH(bool, onPage2);
    QFETCH(QString, keys);
    QFETCH(QStringList, entries);
    QFETCH(QString, measuredBL);

    f.enterProgram();
    if (onPage2) {
        f.calculate({"34", "41", "93", "122"});
        f.registry->resultados().cmdContinuacao->click();
        WindowFixture::settle();
        QCOMPARE(WindowFixture::focused(), f.registry->resultados().cmdCalcNov);
    }
    keyboard::type(keys);
    WindowFixture::settle();

    frmTalumo& main = f.registry->talumo();
    QStringList shown;
    for (int k = 1; k <= 4; ++k)
        shown << main.txtPFSB[static_cast<std::size_t>(k)]->text();
    QCOMPARE(shown, entries);
    QVERIFY(!f.registry->isShown(WindowId::Ajuda)); // left through its last topic, when opened
    if (!measuredBL.isEmpty()) {
        QVERIFY(f.registry->isShown(WindowId::Resultados));
        QCOMPARE(f.registry->resultados().lblMostMed[4]->caption(), measuredBL);
    }
}

QTEST_MAIN(TypingTest)
#include "tst_typing.moc"
