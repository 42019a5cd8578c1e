// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The results window: its two pages, its buttons and menu items through every transition, and
// what a calculation writes into it. Run under a point locale and under pt_BR.
#include "support/window_fixture.h"

#include "estimation/constants.h"
#include "windows/frm_resultados.h"
#include "windows/layout.h"

#include <QLocale>
#include <QMenuBar>
#include <QRegularExpression>

using namespace talumo::app;
using namespace talumo::windows;

namespace {

// What the window shows in one state, as letters: panels "1234", buttons and items
// "C" Continuação, "N" Calcular Novamente, "S" Sair.
struct State {
    // Digits are added in ascending order, so page 1 reads "12", page 2 "34" and a freshly loaded
    // window "1234".
    QString panels;
    QString buttons;
    // Kept apart from the buttons because the two can differ: after a return to page 1 the buttons
    // read "C" while the items still read "NS".
    QString items;
};

// The order is fixed, so states compare as plain strings: (false, true, true) gives "NS".
QString enabled(bool c, bool n, bool s)
{
    return QString(c ? QStringLiteral("C") : QString()) + (n ? QStringLiteral("N") : QString()) +
           (s ? QStringLiteral("S") : QString());
}

} // namespace

// Tests the results window from the outside: act() turns short action names into clicks and menu
// triggers, state() reads the window back as strings, and the remaining tests compare captions
// after calculations with chosen measurements.
class ResultsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareForTests(*qApp); }
    // Runs before each data row, so no row inherits a page, a caption or a menu state from the one
    // before.
    void init() { f.reset(); }
    void cleanup() { f.verifyNoUnexpectedQuestion(); }

    void transitions_data();
    void transitions();
    void fixedTexts_data();
    void fixedTexts();
    void formulasShowWhatIsComputed_data();
    void formulasShowWhatIsComputed();
    void resultsInUserLocale();
    void sentencesSizeThemselves();
    void oneHalfEmptiesLineTwo();
    void overflowingLogit();
    void calcularNovamenteFromMenuOnPageOne();
    void helpAndAboutKeepThePage();

private:
    // Loads the window if it isn't there, which fixedTexts() relies on when it calls this without
    // any calculation. A test for absence must therefore ask the registry first.
    frmResultados& results() { return f.registry->resultados(); }
    State state()
    {
        frmResultados& r = results();
        State s;
        for (int k = 1; k <= 4; ++k) {
            // isHidden() tells whether the panel itself was hidden. isVisible() would be false for
            // every panel of a hidden window, and the "1234" of the hidden rows could not be read.
            if (!r.pnlResult[static_cast<std::size_t>(k)]->isHidden())
                s.panels += QString::number(k);
        }
        s.buttons = enabled(r.cmdContinuacao->isEnabled(), r.cmdCalcNov->isEnabled(),
                            r.cmdSair->isEnabled());
        s.items = enabled(r.mnuContinuacao->isEnabled(), r.mnuCalcNov->isEnabled(),
                          r.mnuSair->isEnabled());
        return s;
    }
    void act(const QString& action);
    WindowFixture f;
};

void ResultsWindowTest::act(const QString& action)
{
    // These measurements give the female result on every line, so each "calc" in a chain of
    // actions repeats the same calculation.
    static const QStringList values{"34", "41", "93", "122"};
    if (action == QLatin1String("calc")) {
        f.calculate(values);
    } else if (action == QLatin1String("clear")) {
        f.registry->talumo().cmdLimpar->click();
    } else if (action == QLatin1String("cont")) {
        // click() and trigger() do nothing on a disabled button or item, so a step taken in the
        // wrong state shows up as an unchanged window.
        results().cmdContinuacao->click();
    } else if (action == QLatin1String("cont-menu")) {
        results().mnuContinuacao->trigger();
    } else if (action == QLatin1String("again")) {
        results().cmdCalcNov->click();
    } else if (action == QLatin1String("again-menu")) {
        results().mnuCalcNov->trigger();
    } else if (action == QLatin1String("exit")) {
        results().cmdSair->click();
    } else if (action == QLatin1String("close")) {
        results().close();
    } else {
        // QFAIL records the failure and returns from act() only; the calling test goes on with its
        // next step.
        QFAIL(qPrintable(action));
    }
    // Each action is settled before the next one, so that shown windows, focus and closed windows
    // are up to date.
    WindowFixture::settle();
}

void ResultsWindowTest::transitions_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("window"); // absent, hidden, shown
    QTest::addColumn<QString>("panels");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("focus"); // a button of this window, "entry" (main window) or ""

    // clang-format off
    QTest::newRow("before any calculation") << QStringList{} << "absent" << "" << "" << "" << "entry";
    // Clearing touches the captions of the results window and so loads it. All four panels and all
    // three buttons are still as loaded, but only the "C" item is enabled.
    QTest::newRow("clear creates it hidden, as loaded") << QStringList{"clear"} << "hidden" << "1234" << "CNS" << "C" << "entry";
    QTest::newRow("first calculation: page 1") << QStringList{"calc"} << "shown" << "12" << "C" << "C" << "cmdContinuacao";
    QTest::newRow("continue: page 2") << QStringList{"calc", "cont"} << "shown" << "34" << "NS" << "NS" << "cmdCalcNov";
    QTest::newRow("continue from the menu") << QStringList{"calc", "cont-menu"} << "shown" << "34" << "NS" << "NS" << "cmdCalcNov";
    // The results window stays shown on page 2; only the focus moves to the main window and the
    // entries are emptied.
    QTest::newRow("again leaves page 2 behind") << QStringList{"calc", "cont", "again"} << "shown" << "34" << "NS" << "NS" << "entry";
    // A calculation sets the panels and buttons back to page 1 but leaves the menu items alone.
    // They were switched to "NS" by "cont" and keep that, while the buttons read "C".
    QTest::newRow("again then calculate: items keep page 2")
        << QStringList{"calc", "cont", "again", "calc"} << "shown" << "12" << "C" << "NS" << "cmdContinuacao";
    // Leaving by the exit button hides the window and puts it back in its loaded state, items
    // included, which is why the next row finds them in step with the buttons.
    QTest::newRow("exit: hidden as loaded") << QStringList{"calc", "cont", "exit"} << "hidden" << "1234" << "CNS" << "C" << "entry";
    QTest::newRow("exit then calculate: items in step")
        << QStringList{"calc", "cont", "exit", "calc"} << "shown" << "12" << "C" << "C" << "cmdContinuacao";
    // The empty focus column means that focus is not checked here.
    QTest::newRow("close command: absent") << QStringList{"calc", "cont", "close"} << "absent" << "" << "" << "" << "";
    // Closing destroys the window, so the next calculation loads a new one whose items start at
    // "C", unlike the row that calculates after "again" alone.
    QTest::newRow("close then calculate: new load")
        << QStringList{"calc", "cont", "again", "close", "calc"} << "shown" << "12" << "C" << "C" << "cmdContinuacao";
    QTest::newRow("calculate again while on page 2")
        << QStringList{"calc", "cont", "calc"} << "shown" << "12" << "C" << "NS" << "cmdContinuacao";
    // clang-format on
}

void ResultsWindowTest::transitions()
{
    QFETCH(QStringList, actions);
    QFETCH(QString, window);
    QFETCH(QString, panels);
    QFETCH(QString, buttons);
    QFETCH(QString, items);
    QFETCH(QString, focus);

    f.enterProgram();
    for (const QString& a : actions)
        act(a);

    // The three states are told apart through the registry alone, because calling results() here
    // would create the window under test.
    const QString now = !f.registry->exists(WindowId::Resultados)   ? QStringLiteral("absent")
                        : f.registry->isShown(WindowId::Resultados) ? QStringLiteral("shown")
                                                                    : QStringLiteral("hidden");
    QCOMPARE(now, window);
    // state() would load an absent window, so it must stay inside this check.
    if (window != QLatin1String("absent")) {
        const State s = state();
        QCOMPARE(s.panels, panels);
        QCOMPARE(s.buttons, buttons);
        QCOMPARE(s.items, items);
    }
    QWidget* focused = WindowFixture::focused();
    if (focus == QLatin1String("entry")) {
        QCOMPARE(focused, f.registry->talumo().txtPFSB[1]);
    } else if (!focus.isEmpty()) {
        // Guards the calls below, as no widget may have the focus at all.
        QVERIFY(focused);
        QCOMPARE(focused->window(), &results());
        QCOMPARE(focused->objectName(), focus);
    }
    // The page 2 panels must also stand in their places. The upper one ends at 840 + 1335 = 2175
    // twips, 105 above the lower one at 2280.
    if (panels == QLatin1String("34")) {
        QCOMPARE(results().pnlResult[3]->geometry(), pxRect(240, 840, 9135, 1335));
        QCOMPARE(results().pnlResult[4]->geometry(), pxRect(240, 2280, 9135, 3495));
    }
    // Only the last action counts: "again" followed by "calc" has filled the captions anew, so the
    // emptiness checks would not apply.
    const bool back =
        actions.endsWith(QStringLiteral("again")) || actions.endsWith(QStringLiteral("exit"));
    if (back) {
        for (int k = 1; k <= 4; ++k) {
            QVERIFY(f.registry->talumo().txtPFSB[static_cast<std::size_t>(k)]->text().isEmpty());
            QVERIFY(results().lblMostMed[static_cast<std::size_t>(k)]->caption().isEmpty());
        }
        QVERIFY(f.registry->isShown(WindowId::Talumo));
    }
}

void ResultsWindowTest::fixedTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("heading") << "lblResultados(0)" << "Resultados de Classificação";
    // The comma in 33,9680 beside points elsewhere belongs to the caption and is the same under
    // each locale. formulasShowWhatIsComputed() accepts both marks for this reason.
    QTest::newRow("logit formula") << "Label16" << "Logito= 33,9680 - 0.1522x(Fi-Enp) - 0.2236x(SfzDSfzE) - 0.0480x(B-L)=";
    // The leading spaces in the female lines are part of the caption and are compared too.
    QTest::newRow("female function")
        << "lblRot(3)" << "  Fem= -245.31922 + 2.19388x(PalmDPalmE) + 2.52270x(Fi-Enp) + 2.12090x(SfzDSfzE) + 1.02936x(B-L)";
    QTest::newRow("male function")
        << "lblRot(4)" << "Masc= -274.00980 + 2.37371x(PalmDPalmE) + 2.40740x(Fi-Enp) + 2.23445x(SfzDSfzE) + 1.06889x(B-L)";
    QTest::newRow("logistic title") << "lblRegLog" << "Regressão Logística";
    QTest::newRow("discriminant title") << "lblRot(1)" << "Função Linear Discriminante";
    QTest::newRow("limits title") << "lblRot(5)" << "Limite de Confiança";
    QTest::newRow("measurements title") << "Label17" << "Medidas ";
    QTest::newRow("PalMD-PalME female limits") << "lblRot(7)" << "  Fem: 33.22 à 34.47 mm";
    QTest::newRow("PalMD-PalME male limits") << "lblRot(8)" << "Masc: 35.38 à 36.51 mm";
    QTest::newRow("Fi-Enp female limits") << "lblRot(10)" << "  Fem: 40.43 à 42.10 mm";
    QTest::newRow("Fi-Enp male limits") << "lblRot(11)" << "Masc: 43.09 à 44.72 mm";
    QTest::newRow("SfzD-SfzE female limits") << "lblRot(13)" << "  Fem: 91.74 à 94.58 mm";
    QTest::newRow("SfzD-SfzE male limits") << "lblRot(14)" << "Masc: 97.30 à 99.11 mm";
    QTest::newRow("B-L female limits") << "lblRot(0)" << "  Fem: 120.00 à 125.07 mm";
    QTest::newRow("B-L male limits") << "lblRot(16)" << "Masc: 125.67 à 129.22 mm";
    QTest::newRow("probability") << "Label1" << "Prob=";
    QTest::newRow("denominator") << "Label4" << "1 + e";
    QTest::newRow("first value name") << "lblPFSB(1)" << "PalmDPalmE=";
    // clang-format on
}

void ResultsWindowTest::formulasShowWhatIsComputed_data()
{
    // Each formula's numbers, in the order shown, and the coefficients the estimate computes
    // with: the logit has no term of measurement 1.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<double>>("computed");
    const auto& r = talumo::kReference;
    // Index 0 is the constant. Index 1 is left out to match the formula on screen, which starts
    // with Fi-Enp.
    QTest::newRow("logit") << "Label16"
                           << QList<double>{r.logit[0].value, r.logit[2].value, r.logit[3].value,
                                            r.logit[4].value};
    // Generic, so that it takes either discriminant function: the constant followed by the four
    // coefficients.
    const auto all = [](const auto& c) {
        return QList<double>{c[0].value, c[1].value, c[2].value, c[3].value, c[4].value};
    };
    QTest::newRow("female function") << "lblRot(3)" << all(r.female);
    QTest::newRow("male function") << "lblRot(4)" << all(r.male);
}

void ResultsWindowTest::formulasShowWhatIsComputed()
{
    QFETCH(QString, name);
    QFETCH(QList<double>, computed);
    auto* label = results().findChild<Label*>(name);
    QVERIFY(label);
    QList<double> shown;
    // Takes a number with a decimal mark and the minus before it, with or without spaces between:
    // "- 0.1522" gives -0.1522. The hyphen in "Fi-Enp" and the x before a bracket are not followed
    // by such a number and don't match.
    static const QRegularExpression number(QStringLiteral("(-?)\\s*(\\d+[.,]\\d+)"));
    for (const QRegularExpressionMatch& m : number.globalMatch(label->caption())) {
        const double magnitude =
            m.captured(2).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        shown << (m.captured(1).isEmpty() ? magnitude : -magnitude);
    }
    // The one difference the formulas keep: the female constant is shown as 245.31922 and
    // computed as 245.1922.
    if (name == QLatin1String("lblRot(3)")) {
        // value(0) yields 0 for an empty list, so a caption without numbers fails here and never
        // reaches the assignment below.
        QCOMPARE(shown.value(0), -245.31922);
        QCOMPARE(computed.value(0), -245.1922);
        // Both constants are pinned by now; evening them out lets the comparison below cover the
        // four coefficients. Changing either constant means updating this block.
        shown[0] = computed[0];
    }
    // The lengths must agree as well, so a term missing from the caption or added to it fails.
    QCOMPARE(shown, computed);
}

void ResultsWindowTest::fixedTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    auto* label = results().findChild<Label*>(name);
    QVERIFY(label);
    QCOMPARE(label->caption(), text);
    QCOMPARE(results().windowTitle(), QStringLiteral("V E L O T R I N A"));
}

void ResultsWindowTest::resultsInUserLocale()
{
    const QString locale = QLocale::system().name();
    const QString mark =
        locale.startsWith(QLatin1String("pt")) ? QStringLiteral(",") : QStringLiteral(".");
    // Only Portuguese gets the comma here. A locale such as de_DE also uses one but would be given
    // a point, so the test is skipped instead of failing.
    if (locale != QLatin1String("C") && !locale.startsWith(QLatin1String("en")) &&
        mark == QLatin1String("."))
        QSKIP("run under a C, English or Portuguese locale");
    // Takes its text by value and changes every point in it, so expected texts passed through it
    // may hold points only as decimal marks.
    const auto m = [&](QString s) { return s.replace(QLatin1Char('.'), mark); };

    f.enterProgram();
    // The logit is 33.9680 - 0.1522 x 41 - 0.2236 x 93 - 0.0480 x 122 = 1.077, and 1 / (1 +
    // e^-1.077) = 0.7459, which gives 74.59% female and 25.41% male.
    f.calculate({"34.50", "41", "93", "122"});
    const frmResultados& r = results();
    QCOMPARE(
        r.lblResultados[1]->caption(),
        m(QStringLiteral("Há uma probabilidade de 74.59% de que seja um crânio do sexo FEMININO")));
    QCOMPARE(r.lblResultados[2]->caption(),
             m(QStringLiteral(
                 "Há uma probabilidade de 25.41% de que seja um crânio do sexo MASCULINO")));
    // The female function gives about 256.75 and the male one about 244.80; the sentence names the
    // sex with the larger value.
    QCOMPARE(r.lblResultados[3]->caption(),
             QStringLiteral("Há uma probabilidade de se tratar de um crânio do sexo FEMININO"));
    // The female range ends at 34.47 and the male one starts at 35.38.
    QCOMPARE(r.lblResultados[4]->caption(),
             QStringLiteral("Sexo indefinido")); // 34.5 lies between the ranges
    // 41, 93 and 122 each lie within the female limits: 40.43 to 42.10, 91.74 to 94.58 and 120.00
    // to 125.07.
    QCOMPARE(r.lblResultados[5]->caption(),
             QStringLiteral("Fi-Enp pertence à um crânio do sexo FEMININO"));
    QCOMPARE(r.lblResultados[6]->caption(),
             QStringLiteral("SfzD-SfzE pertence à um crânio do sexo FEMININO"));
    QCOMPARE(r.lblResultados[7]->caption(),
             QStringLiteral("B-L pertence à um crânio do sexo FEMININO"));
    // The measurement is shown as a number and not as entered: the trailing zero of "34.50" is
    // gone.
    QCOMPARE(r.lblMostMed[1]->caption(), m(QStringLiteral("34.5")));
    QCOMPARE(r.lblMostMed[4]->caption(), QStringLiteral("122"));
    QCOMPARE(r.lblResultLogito->caption(), m(QStringLiteral("1.077")));
    QCOMPARE(r.lblResultProb->caption(), m(QStringLiteral("0.7459")));
}

void ResultsWindowTest::sentencesSizeThemselves()
{
    f.enterProgram();
    f.calculate({"34", "41", "93", "122"});
    // The labels stay valid over both calculations because the window is not closed in between.
    Label* line4 = results().lblResultados[4];
    Label* line5 = results().lblResultados[5];
    for (Label* l : {results().lblResultados[1], line4, line5}) {
        QVERIFY(l->autoSize());
        // The width must equal the text's advance exactly, with no margin to spare.
        QCOMPARE(l->width(), l->fontMetrics().horizontalAdvance(l->text()));
    }
    QCOMPARE(results().lblResultados[1]->pos(), pxRect(480, 1800, 0, 0).topLeft());
    QCOMPARE(line4->pos(), pxRect(3120, 480, 0, 0).topLeft());
    // "Sexo indefinido" is shorter than the female sentence: the box follows the text.
    const int femaleWidth = line4->width();
    f.registry->show(WindowId::Talumo);
    // 35 falls between the female and male ranges for the first measurement, where 34 was within
    // the female one.
    f.calculate({"35", "41", "93", "122"});
    QCOMPARE(line4->caption(), QStringLiteral("Sexo indefinido"));
    QVERIFY(line4->width() < femaleWidth);
    // Only the width may change; the top left corner stays where the layout put it.
    QCOMPARE(line4->pos(), pxRect(3120, 480, 0, 0).topLeft());
}

void ResultsWindowTest::oneHalfEmptiesLineTwo()
{
    f.enterProgram();
    f.calculate({"34", "41", "93", "122"});
    // Makes sure there is text in line two, so that the empty caption below proves it was cleared
    // and not merely never set.
    QVERIFY(!results().lblResultados[2]->caption().isEmpty());
    f.registry->show(WindowId::Talumo);
    // 0.2236 x 2 + 0.0480 x 698.35 = 0.4472 + 33.5208 = 33.9680, which cancels the constant. The
    // probability is then one half and favours neither sex.
    f.calculate({"0", "0", "2", "698.35"}); // a logit of exactly 0
    QCOMPARE(results().lblResultados[1]->caption(), QStringLiteral("Sexo indefinido"));
    QCOMPARE(results().lblResultados[2]->caption(), QString());
    QCOMPARE(results().lblResultLogito->caption(), QStringLiteral("0"));
}

void ResultsWindowTest::overflowingLogit()
{
    f.enterProgram();
    // Negative measurements push the logit up to about 42413.5. e raised to that is far beyond a
    // double, yet the probabilities must still come out as 1 and 0, not as an invalid number.
    f.calculate({"-99999", "-99999", "-99999", "-99999"});
    // Here the mark is taken from the system locale itself, so this test needs no skip.
    const QChar mark = QLocale::system().decimalPoint().at(0);
    const auto m = [&](QString s) { return s.replace(QLatin1Char('.'), mark); };
    QCOMPARE(results().lblResultados[1]->caption(),
             m(QStringLiteral(
                 "Há uma probabilidade de 100.00% de que seja um crânio do sexo FEMININO")));
    QCOMPARE(
        results().lblResultados[2]->caption(),
        m(QStringLiteral("Há uma probabilidade de 0.00% de que seja um crânio do sexo MASCULINO")));
    QCOMPARE(results().lblResultProb->caption(), m(QStringLiteral("1.0000")));
}

void ResultsWindowTest::calcularNovamenteFromMenuOnPageOne()
{
    f.enterProgram();
    // The second "calc" brings back page 1 with the items still at "NS", so the menu offers what
    // the disabled button does not.
    for (const char* a : {"calc", "cont", "again", "calc"})
        act(QString::fromLatin1(a));
    QVERIFY(results().mnuCalcNov->isEnabled());
    results().mnuCalcNov->trigger();
    WindowFixture::settle();
    QCOMPARE(WindowFixture::focused(), f.registry->talumo().txtPFSB[1]);
    QVERIFY(f.registry->talumo().txtPFSB[4]->text().isEmpty());
    // The command empties the entries and moves the focus, but the results window stays open.
    QVERIFY(f.registry->isShown(WindowId::Resultados));
}

void ResultsWindowTest::helpAndAboutKeepThePage()
{
    f.enterProgram();
    act(QStringLiteral("calc"));
    // Page 2 is chosen because it differs from both the loaded state and the state after a
    // calculation; a reset by either window would be noticed.
    act(QStringLiteral("cont"));
    results().mnuAjuda->trigger();
    WindowFixture::settle();
    QVERIFY(f.registry->isShown(WindowId::Ajuda));
    results().mnuSobre->trigger();
    WindowFixture::settle();
    QVERIFY(f.registry->isShown(WindowId::Entrada));
    QCOMPARE(f.registry->entrada().cmdEntra->text(), QStringLiteral("&OK"));
    // The opening window serves as About box here, and its button must close it without touching
    // the results window.
    f.registry->entrada().cmdEntra->click();
    WindowFixture::settle();
    QVERIFY(!f.registry->exists(WindowId::Entrada));
    // Read only after both windows have been opened and About closed again, so it covers the whole
    // round trip.
    QCOMPARE(state().panels, QStringLiteral("34"));
    QCOMPARE(state().buttons, QStringLiteral("NS"));
    QVERIFY(f.registry->isShown(WindowId::Resultados));
}

QTEST_MAIN(ResultsWindowTest)
#include "tst_frm_resultados.moc"
