// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The main measurement window, driven as an examiner would.
#include "support/window_fixture.h"

#include "windows/frm_resultados.h"
#include "windows/layout.h"

#include <QMenuBar>
#include <QRadioButton>
#include <QSignalSpy>

using namespace talumo::app;
using namespace talumo::windows;

// Drives the main window with keys, clicks and menu actions, then checks focus, texts, figures and
// the message boxes it raised. The cases share one WindowFixture, which init() resets, so each
// case builds the state it needs, as a rule with enterProgram() and then fill() or calculate(). A
// method ending in _data supplies rows to the test of the same name, which runs once per row. What
// the program would ask or sound is read from f.ops, where an answer has to be queued before the
// action that asks for it.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareForTests(*qApp); }
    // Qt Test calls this before every test function and again before each data row, so texts,
    // selection and message counts do not carry over. The exact counts below, such as one beep,
    // depend on that.
    void init() { f.reset(); }

    void layout_data();
    void layout();
    void menus();
    void focusOrder();
    void startState();
    void figureViewer();
    void figureOptionsByKeyboard();
    void enterMovesFocus_data();
    void enterMovesFocus();
    void sixCharacterLimit();
    void limpar();
    void exitConfirmation_data();
    void exitConfirmation();
    void missingEntry_data();
    void missingEntry();
    void calculation();
    void anyTextIsRead_data();
    void anyTextIsRead();

private:
    // Looked up through the registry at each call instead of being kept in a member, so no test
    // holds a window from before the reset in init().
    frmTalumo& main() { return f.registry->talumo(); }
    // Searches the whole tree under the main window, so the name may belong to a control nested in
    // a frame or panel. A wrong name or a control of another type than T ends the run through
    // qFatal, which is why callers use the result without a null check.
    template <class T = QWidget> T* control(const char* name)
    {
        auto* w = main().findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    WindowFixture f;
};

// A sample of controls of each kind. The rectangle is in twips and relative to the named parent,
// not to the window, so moving a frame leaves the rows of its children unchanged.
void MainWindowTest::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("textColour");

    const QColor navy(0x00, 0x00, 0x80);
    // clang-format off
    QTest::newRow("figure frame") << "frmFotos" << "interior" << QRect(6120, 240, 5532, 6492)
                                  << "Vizualização das figuras" << navy;
    QTest::newRow("entry frame") << "FraFotos" << "interior" << QRect(240, 240, 5532, 6492)
                                 << "Digite o comprimento (em mm)" << navy;
    QTest::newRow("option 1") << "optPFSB(1)" << "frmFotos" << QRect(720, 720, 1692, 288)
                              << "PalMD-PalME" << navy;
    QTest::newRow("option 4") << "optPFSB(4)" << "frmFotos" << QRect(3000, 1320, 732, 288) << "B-L"
                              << navy;
    // The empty text here is a filler: layout() does not compare the text of a panel.
    QTest::newRow("panel 3") << "pnlPFSB(3)" << "FraFotos" << QRect(3720, 3600, 1095, 375) << ""
                             << QColor(Qt::white);
    QTest::newRow("entry 3") << "txtPFSB(3)" << "pnlPFSB(3)" << QRect(60, 120, 615, 240) << ""
                             << QColor(Qt::black);
    QTest::newRow("unit 2") << "lblmm(2)" << "pnlPFSB(2)" << QRect(720, 120, 255, 240) << "mm" << navy;
    QTest::newRow("calculate") << "cmdCalcular" << "interior" << QRect(3360, 7440, 1935, 375)
                               << "&Calcular" << navy;
    QTest::newRow("clear") << "cmdLimpar" << "interior" << QRect(5640, 7440, 1695, 375) << "&Limpar"
                           << navy;
    QTest::newRow("exit") << "cmdSair" << "interior" << QRect(7680, 7440, 1695, 375) << "Sai&r" << navy;
    // clang-format on
}

void MainWindowTest::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, twips);
    QFETCH(QString, text);
    QFETCH(QColor, textColour);

    QWidget* w = control(name.toLatin1().constData());
    // The parent comes first because geometry() is relative to it: the right rectangle in the
    // wrong container would still be the wrong place on screen.
    QCOMPARE(w->parentWidget()->objectName(), parent);
    // The table's width is a lower bound for options: the wider of it and the size hint is
    // expected. Other kinds must match the converted rectangle exactly.
    QRect expected = pxRect(twips.x(), twips.y(), twips.width(), twips.height());
    // An option grows to the right to show its whole caption.
    if (qobject_cast<QRadioButton*>(w))
        expected.setWidth(std::max(expected.width(), w->sizeHint().width()));
    QCOMPARE(w->geometry(), expected);
    // Each kind keeps its text behind a different accessor. A Label is asked for its caption() and
    // not its text(), because the text it draws can differ, as when a dot leader is filled out to
    // the label's width.
    QString shown;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        shown = b->text();
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        shown = g->title();
    else if (auto* l = qobject_cast<Label*>(w))
        shown = l->caption();
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        shown = e->text();
    if (!qobject_cast<SSPanel*>(w))
        QCOMPARE(shown, text);
    // An entry's colour is read from the Text role and that of the other kinds from WindowText, so
    // a control that sets its colour under another role fails here.
    const auto role = qobject_cast<QLineEdit*>(w) ? QPalette::Text : QPalette::WindowText;
    QCOMPARE(w->palette().color(role), textColour);
}

void MainWindowTest::menus()
{
    const QList<QAction*> top = main().menuBar()->actions();
    // The count is checked before the indexing below: a failed QCOMPARE leaves the test, so at(1)
    // is not reached on a shorter list.
    QCOMPARE(top.size(), 2);
    QCOMPARE(top.at(0)->text(), QStringLiteral("&Arquivo"));
    QCOMPARE(top.at(1)->text(), QStringLiteral("Aj&uda"));
    // Flattens a menu to one "text=objectName" string per item, with "-" as the text of a
    // separator, so that a single list comparison covers order, captions, names and separators.
    // The first separator of the first menu becomes "-=mnuponto".
    const auto items = [](QAction* menu) {
        QStringList out;
        for (QAction* a : menu->menu()->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text()) + QLatin1Char('=') +
                       a->objectName();
        return out;
    };
    QCOMPARE(items(top.at(0)), (QStringList{"&Calcular=mnuCalcular", "&Limpar=mnuLimpar",
                                            "-=mnuponto", "Sai&r=mnuSair"}));
    QCOMPARE(items(top.at(1)),
             (QStringList{"&Ajuda...=mnuAjuda", "-=mnuponto1", "&Sobre...=mnuSobre"}));
    // The items may have mnemonics, the letters marked with &, but no shortcut keys that would act
    // while the menu is closed.
    for (QAction* menu : top) {
        for (QAction* a : menu->menu()->actions())
            QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->text()));
    }
}

void MainWindowTest::focusOrder()
{
    QStringList chain;
    QWidget* w = main().txtPFSB[1];
    // The focus chain is a ring, so the walk ends on coming back to the first entry. The condition
    // has to be tested at the bottom, since it already holds false at the start and would end the
    // loop at once.
    do {
        // The ring also holds widgets that Tab skips. The policy is tested as a bit because
        // StrongFocus and WheelFocus include TabFocus without being equal to it.
        if (w->focusPolicy() & Qt::TabFocus)
            chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != main().txtPFSB[1]);
    // The option group is one stop: its selected option.
    QCOMPARE(chain, (QStringList{"txtPFSB(1)", "txtPFSB(2)", "txtPFSB(3)", "txtPFSB(4)",
                                 "optPFSB(1)", "cmdCalcular", "cmdLimpar", "cmdSair"}));
}

void MainWindowTest::startState()
{
    f.enterProgram();
    QVERIFY(main().isVisible());
    QVERIFY(main().isMaximized());
    QCOMPARE(main().windowTitle(), QStringLiteral("T A L U M O"));
    QVERIFY(main().optPFSB[1]->isChecked());
    for (int k = 1; k <= 4; ++k)
        QVERIFY(main().txtPFSB[static_cast<std::size_t>(k)]->text().isEmpty());
    // The viewer is compared with the figures held by the opening window, numbered like the
    // options: option k shows figure(k).
    QCOMPARE(main().imgPFSB->picture(), f.registry->entrada().figure(1));
    QCOMPARE(main().imgPFSB->geometry(), pxRect(720, 2160, 4212, 3852));
    QCOMPARE(WindowFixture::focused(), main().txtPFSB[1]);
}

void MainWindowTest::figureViewer()
{
    f.enterProgram();
    // Option 1 is selected at the start, so the order begins with 3 and comes back to 1 last; that
    // way each click is a real change of selection.
    for (const int k : {3, 2, 4, 1}) {
        main().optPFSB[static_cast<std::size_t>(k)]->click();
        QCOMPARE(main().imgPFSB->picture(), f.registry->entrada().figure(k));
        QVERIFY(!main().imgPFSB->rendered().isNull());
        // The drawn picture must fill the viewer exactly: 4212 by 3852 twips is the size
        // startState() checks for the control itself.
        QCOMPARE(main().imgPFSB->rendered().size(), pxRect(0, 0, 4212, 3852).size());
    }
    QVERIFY(!f.registry->isShown(WindowId::Entrada));
}

// The option group is one Tab stop, entered on the selected option from either side, and each
// arrow key selects the option it moves to and shows its figure.
void MainWindowTest::figureOptionsByKeyboard()
{
    f.enterProgram();
    frmTalumo& m = main();
    const auto option = [&](int k) { return m.optPFSB[static_cast<std::size_t>(k)]; };
    // A failed check inside this lambda returns from the lambda alone. The test is still marked as
    // failed, but the moves after it go on, so one wrong step can bring further messages.
    const auto shows = [&](int k) {
        QVERIFY2(option(k)->isChecked(), qPrintable(option(k)->text()));
        QCOMPARE(WindowFixture::focused(), option(k));
        QCOMPARE(m.imgPFSB->picture(), f.registry->entrada().figure(k));
    };
    // Backwards from the first entry: Sair, Limpar, Calcular, then the selected option.
    for (int i = 0; i < 4; ++i)
        WindowFixture::key(Qt::Key_Tab, Qt::ShiftModifier);
    shows(1);
    // In the grid: PalMD-PalME and SfzD-SfzE above, Fi-Enp and B-L below.
    const QList<std::pair<Qt::Key, int>> moves{
        {Qt::Key_Right, 3}, {Qt::Key_Down, 4},  {Qt::Key_Left, 2}, {Qt::Key_Up, 1},
        {Qt::Key_Down, 2},  {Qt::Key_Right, 4}, {Qt::Key_Up, 3}};
    // The options are numbered down the columns, 1 over 2 on the left and 3 over 4 on the right,
    // so Right from 1 gives 3 and Down from there gives 4. The order of the moves matters, as each
    // starts where the last ended; they finish on 3, which the checks after the loop expect.
    for (const auto& [key, k] : moves) {
        WindowFixture::key(key);
        shows(k);
    }
    // Out forwards and back in: on the option now selected, not on the first.
    WindowFixture::key(Qt::Key_Tab);
    QCOMPARE(WindowFixture::focused(), m.cmdCalcular);
    WindowFixture::key(Qt::Key_Tab, Qt::ShiftModifier);
    shows(3);
    // Backwards out of the group: the last entry, whose own Tab key goes to the first entry.
    WindowFixture::key(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(WindowFixture::focused(), m.txtPFSB[4]);
}

// While an entry is blank, Enter and Tab move to another entry; once all four are filled, they go
// to Calcular from whichever entry has the focus. The keypad's Enter has its own key code and so
// its own row.
void MainWindowTest::enterMovesFocus_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to"); // an entry index or "cmdCalcular"

    const QStringList one{"34", "", "", ""};
    const QStringList all{"34", "41", "93", "122"};
    // clang-format off
    QTest::newRow("enter in 2 with blanks goes to 3") << QStringList{"34", "41", "", ""} << 2 << int(Qt::Key_Return) << "3";
    QTest::newRow("enter in 1 goes to 2") << one << 1 << int(Qt::Key_Return) << "2";
    QTest::newRow("keypad enter in 3 goes to 4") << one << 3 << int(Qt::Key_Enter) << "4";
    QTest::newRow("enter in 4 wraps to 1") << QStringList{"", "41", "93", "122"} << 4 << int(Qt::Key_Return) << "1";
    QTest::newRow("enter with all filled goes to Calcular") << all << 2 << int(Qt::Key_Return) << "cmdCalcular";
    QTest::newRow("tab with all filled goes to Calcular") << all << 4 << int(Qt::Key_Tab) << "cmdCalcular";
    QTest::newRow("tab with blanks goes to the next entry") << one << 1 << int(Qt::Key_Tab) << "2";
    // This row also tells the next entry from the next blank one: entry 3 is the blank, yet Enter
    // in 4 wraps to 1, which is filled. Were the spaces taken as a value, the focus would go to
    // Calcular.
    QTest::newRow("spaces count as blank") << QStringList{"34", "41", "  ", "122"} << 4 << int(Qt::Key_Return) << "1";
    // clang-format on
}

void MainWindowTest::enterMovesFocus()
{
    QFETCH(QStringList, values);
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(QString, to);

    f.enterProgram();
    f.fill(values);
    f.registry->focus(main().txtPFSB[static_cast<std::size_t>(from)]);
    // Confirms the starting point, so that a failure after the key press is about the key and not
    // about where the focus was.
    QCOMPARE(WindowFixture::focused(), main().txtPFSB[static_cast<std::size_t>(from)]);
    WindowFixture::key(static_cast<Qt::Key>(key));
    // The cast gives both branches of the conditional the common type QWidget*. A target such as
    // "3" is turned into the index of txtPFSB[3].
    QWidget* expected = to == QLatin1String("cmdCalcular")
                            ? static_cast<QWidget*>(main().cmdCalcular)
                            : main().txtPFSB[static_cast<std::size_t>(to.toInt())];
    QCOMPARE(WindowFixture::focused(), expected);
    // Enter on the focused button then runs the calculation.
    if (expected == main().cmdCalcular) {
        WindowFixture::key(Qt::Key_Return);
        QVERIFY(f.registry->isShown(WindowId::Resultados));
    }
}

void MainWindowTest::sixCharacterLimit()
{
    f.enterProgram();
    // Typed without choosing a control, since entering the program leaves the focus in entry 1.
    // The decimal point counts towards the limit: of the seven characters the last, 8, is dropped.
    WindowFixture::type(QStringLiteral("125.678"));
    QCOMPARE(main().txtPFSB[1]->text(), QStringLiteral("125.67"));
}

void MainWindowTest::limpar()
{
    f.enterProgram();
    f.calculate({"34", "41", "93", "122"});
    // An option other than the starting one is selected, so that a clear which wrongly put the
    // viewer back to figure 1 would be noticed.
    main().optPFSB[3]->click();
    f.registry->show(WindowId::Talumo);
    main().mnuLimpar->trigger();
    for (int k = 1; k <= 4; ++k) {
        QVERIFY(main().txtPFSB[static_cast<std::size_t>(k)]->text().isEmpty());
        QVERIFY(
            f.registry->resultados().lblMostMed[static_cast<std::size_t>(k)]->caption().isEmpty());
    }
    QCOMPARE(WindowFixture::focused(), main().txtPFSB[1]);
    QVERIFY(main().optPFSB[3]->isChecked());
    QCOMPARE(main().imgPFSB->picture(), f.registry->entrada().figure(3));
    // The results keep their sentences and stay on screen.
    QVERIFY(f.registry->isShown(WindowId::Resultados));
    QVERIFY(!f.registry->resultados().lblResultados[1]->caption().isEmpty());
}

void MainWindowTest::exitConfirmation_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("viaMenu");
    QTest::newRow("yes by button ends") << true << false;
    QTest::newRow("yes by menu ends") << true << true;
    QTest::newRow("no by button goes on") << false << false;
    QTest::newRow("no by menu goes on") << false << true;
}

// Both ways out must ask the same question once. Yes hides every window and ends the program; no
// leaves the results on screen and puts the focus in the first entry, although it was in the
// results window before.
void MainWindowTest::exitConfirmation()
{
    QFETCH(bool, yes);
    QFETCH(bool, viaMenu);

    f.enterProgram();
    f.calculate({"34", "41", "93", "122"}); // the focus is now in the results window
    // The spy has to be connected before the exit is triggered, or the signal would be missed.
    QSignalSpy ended(f.registry.get(), &WindowRegistry::programEnded);
    // Queued before the click or menu action, because the question is asked while that is being
    // handled.
    f.ops.answers = {yes};
    if (viaMenu)
        main().mnuSair->trigger();
    else
        main().cmdSair->click();
    WindowFixture::settle();

    QCOMPARE(f.ops.beeps, 1);
    QCOMPARE(f.ops.boxes.size(), 1);
    QCOMPARE(f.ops.boxes[0].text, QStringLiteral("Deseja Fechar o Programa?"));
    QCOMPARE(f.ops.boxes[0].title, QStringLiteral("Sair do VELOTRINA"));
    QVERIFY(f.ops.boxes[0].question);
    QCOMPARE(f.ops.boxes[0].icon, Operations::Icon::Question);
    // The signal and the request to quit are counted separately: one of each after yes, none after
    // no. A count of two would mean the exit ran twice.
    QCOMPARE(ended.size(), yes ? 1 : 0);
    QCOMPARE(f.ops.quits, yes ? 1 : 0);
    if (yes) {
        for (const WindowId id : kAllWindows)
            QVERIFY(!f.registry->isShown(id));
    } else {
        QCOMPARE(WindowFixture::focused(), main().txtPFSB[1]);
        QVERIFY(f.registry->isShown(WindowId::Resultados));
    }
}

void MainWindowTest::missingEntry_data()
{
    QTest::addColumn<QStringList>("values");
    // The entry that should get the focus, which is the first blank one in order: with 1 and 3
    // blank it is 1.
    QTest::addColumn<int>("blank");
    // clang-format off
    QTest::newRow("all blank") << QStringList{"", "", "", ""} << 1;
    QTest::newRow("entries 1 and 3 blank, one message for 1") << QStringList{"", "41", "", "122"} << 1;
    QTest::newRow("last blank") << QStringList{"34", "41", "93", ""} << 4;
    QTest::newRow("spaces only") << QStringList{"34", "   ", "93", "122"} << 2;
    // clang-format on
}

void MainWindowTest::missingEntry()
{
    QFETCH(QStringList, values);
    QFETCH(int, blank);

    f.enterProgram();
    // A complete calculation comes first, so that there are displayed measurements to be cleared
    // and a sentence that could wrongly change.
    f.calculate({"34", "41", "93", "122"});
    frmResultados& results = f.registry->resultados();
    // Held by value, so it still has the first calculation's sentence after the second attempt.
    const QString line1 = results.lblResultados[1]->caption();
    f.registry->show(WindowId::Talumo);
    f.calculate(values);

    // The counts cover both calculations, so they also show that the complete one raised no
    // message.
    QCOMPARE(f.ops.beeps, 1);
    QCOMPARE(f.ops.boxes.size(), 1);
    QCOMPARE(f.ops.boxes[0].text, QStringLiteral("As medidas devem ser digitadas!"));
    QCOMPARE(f.ops.boxes[0].title, QStringLiteral("Apófise Mastoidea e Curva Frontal"));
    QCOMPARE(f.ops.boxes[0].icon, Operations::Icon::Exclamation);
    QVERIFY(!f.ops.boxes[0].question);
    QCOMPARE(WindowFixture::focused(), main().txtPFSB[static_cast<std::size_t>(blank)]);
    // Only the measurement displays changed.
    for (int k = 1; k <= 4; ++k)
        QVERIFY(results.lblMostMed[static_cast<std::size_t>(k)]->caption().isEmpty());
    QCOMPARE(results.lblResultados[1]->caption(), line1);
    QCOMPARE(main().txtPFSB[1]->text(), values[0]);
}

void MainWindowTest::calculation()
{
    f.enterProgram();
    // Checked before the calculation, so that the window found afterwards is known to be one that
    // did not exist at the start.
    QVERIFY(!f.registry->exists(WindowId::Resultados));
    f.fill({"34", "41", "93", "122"});
    main().mnuCalcular->trigger();
    frmResultados& results = f.registry->resultados();
    QVERIFY(results.isVisible());
    QVERIFY(results.isMaximized());
    QCOMPARE(WindowFixture::focused(), results.cmdContinuacao);
    // The expected sentence is written with a point and then given the system's decimal mark, so
    // where that is a comma the text reads 74,59%. The sentence must hold no other point, since
    // replace() changes them all.
    const QChar mark = QLocale::system().decimalPoint().at(0);
    QCOMPARE(results.lblResultados[1]->caption(),
             QStringLiteral("Há uma probabilidade de 74.59% de que seja um crânio do sexo FEMININO")
                 .replace(QLatin1Char('.'), mark));
    // The entries keep their texts.
    QCOMPARE(main().txtPFSB[4]->text(), QStringLiteral("122"));
}

// The leading part of the text that forms a number is read, and zero if there is none; nothing is
// refused. The display shows the number read and not the text typed, so "34.50" comes back as
// 34.5.
void MainWindowTest::anyTextIsRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Input takes a point as its decimal mark even on systems that display a comma, so reading
    // stops at the comma and gives 33.
    QTest::newRow("comma ends the number") << "33,5"
                                           << "33";
    QTest::newRow("letters read as zero") << "abc"
                                          << "0";
    QTest::newRow("leading point") << ".5"
                                   << "0.5";
    QTest::newRow("trailing zeros dropped") << "34.50"
                                            << "34.5";
    // Six characters, the most an entry takes, so this is the most negative whole number that can
    // be written out in digits.
    QTest::newRow("large negative") << "-99999"
                                    << "-99999";
    QTest::newRow("sign alone") << "-"
                                << "0";
    // Zero is shown without its sign.
    QTest::newRow("negative zero") << "-0"
                                   << "0";
}

void MainWindowTest::anyTextIsRead()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    const QChar mark = QLocale::system().decimalPoint().at(0);
    f.enterProgram();
    f.calculate({text, text, text, text});
    const frmResultados& results = f.registry->resultados();
    for (int k = 1; k <= 4; ++k)
        QCOMPARE(results.lblMostMed[static_cast<std::size_t>(k)]->caption(),
                 QString(shown).replace(QLatin1Char('.'), mark));
    // Sentence 2 may be empty for some input and is excused; the other six must have text. On
    // failure the message is the number of the line.
    for (int line = 1; line <= 7; ++line) {
        const QString sentence = results.lblResultados[static_cast<std::size_t>(line)]->caption();
        QVERIFY2(line == 2 || !sentence.isEmpty(), qPrintable(QString::number(line)));
    }
    // Extreme entries must still give finite figures. The match is on plain substrings, so a
    // caption reworded to contain a word with "inf" or "nan" in it would fail here too.
    for (const Label* l : {results.lblResultLogito, results.lblResultProb, results.lblResultados[1],
                           results.lblResultados[2]}) {
        QVERIFY2(!l->caption().contains(QLatin1String("nan")) &&
                     !l->caption().contains(QLatin1String("inf")),
                 qPrintable(l->caption()));
    }
}

// Supplies the program's main(), which creates the QApplication that qApp refers to in
// initTestCase(). The include after it is needed because a class with Q_OBJECT is defined in this
// source and not in a header.
QTEST_MAIN(MainWindowTest)
#include "tst_frm_talumo.moc"
