// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// How the four windows live together: a typical run, the end of the program, the moves after
// the main window was closed, and a seeded random exploration checked against a small model.
#include "support/keyboard.h"
#include "support/window_fixture.h"

#include "windows/frm_ajuda.h"
#include "windows/frm_resultados.h"

#include <QMenuBar>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <functional>

using namespace talumo::app;
using namespace talumo::windows;

namespace {

// Existence is asked first, so "hidden" means a window that is loaded but not on screen. The
// tables of expected states use these same three words.
QString stateOf(const WindowRegistry& r, WindowId id)
{
    return !r.exists(id)   ? QStringLiteral("absent")
           : r.isShown(id) ? QStringLiteral("shown")
                           : QStringLiteral("hidden");
}

// The list follows the order of kAllWindows, and typicalRun() compares it position by position
// with its table.
QStringList states(const WindowRegistry& r)
{
    QStringList out;
    for (const WindowId id : kAllWindows)
        out << stateOf(r, id);
    return out;
}

} // namespace

// Qt Test calls init() and cleanup() around every data row as well as every plain test, so each
// row starts from a reset fixture and ends with the check for questions nobody scripted.
class ShellTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareForTests(*qApp); }
    void init() { f.reset(); }
    void cleanup() { f.verifyNoUnexpectedQuestion(); }

    void typicalRun();
    void programEnd_data();
    void programEnd();
    void resultsAfterMainWindowClosed_data();
    void resultsAfterMainWindowClosed();
    void windowDestroyedWithoutClosing();
    void explore();

private:
    void step(const QString& action);
    WindowFixture f;
};

// Turns an action's name into the click, menu command or close it stands for, so that tests can be
// written as lists of words. The windows are looked up afresh on each call, because an earlier
// step may have closed or recreated them.
void ShellTest::step(const QString& action)
{
    WindowRegistry& r = *f.registry;
    if (action == QLatin1String("start")) {
        r.start();
    } else if (action == QLatin1String("enter") || action == QLatin1String("ok")) {
        // Both words press the same button: the opening window serves as the About box too, and
        // its button then reads "&OK".
        r.entrada().cmdEntra->click();
    } else if (action == QLatin1String("calculate")) {
        f.calculate({"34", "41", "93", "122"});
    } else if (action == QLatin1String("continue")) {
        r.resultados().cmdContinuacao->click();
    } else if (action == QLatin1String("again")) {
        r.resultados().cmdCalcNov->click();
    } else if (action == QLatin1String("results exit")) {
        r.resultados().cmdSair->click();
    } else if (action == QLatin1String("help")) {
        r.talumo().mnuAjuda->trigger();
    } else if (action == QLatin1String("about")) {
        r.talumo().mnuSobre->trigger();
    } else if (action == QLatin1String("clear")) {
        r.talumo().cmdLimpar->click();
    } else if (action.startsWith(QLatin1String("close "))) {
        // Skips the six characters of "close "; a name that matches none of the first three means
        // the help window.
        const QString which = action.mid(6);
        const WindowId id = which == QLatin1String("entrada")      ? WindowId::Entrada
                            : which == QLatin1String("talumo")     ? WindowId::Talumo
                            : which == QLatin1String("resultados") ? WindowId::Resultados
                                                                   : WindowId::Ajuda;
        // The pointer is used without a test, so a script may close a window only while it exists.
        r.existing(id)->close(); // the window's own close command
    } else if (action == QLatin1String("exit yes") || action == QLatin1String("exit no")) {
        // The answer has to be in place before the click, since the question is asked while the
        // click is being handled.
        f.ops.answers = {action.endsWith(QLatin1String("yes"))};
        r.talumo().cmdSair->click();
    } else {
        QFAIL(qPrintable(action));
    }
    // Lets the effects of the action finish before the caller looks at the windows; without it a
    // test could read a state still in transition.
    WindowFixture::settle();
}

void ShellTest::typicalRun()
{
    // step, then frmEntrada, frmTalumo, frmResultados, frmAjuda
    const QList<std::pair<QString, QStringList>> run{
        {"start", {"shown", "absent", "absent", "absent"}},
        {"enter", {"hidden", "shown", "absent", "absent"}},
        {"calculate", {"hidden", "shown", "shown", "absent"}},
        {"continue", {"hidden", "shown", "shown", "absent"}},
        {"again", {"hidden", "shown", "shown", "absent"}},
        {"help", {"hidden", "shown", "shown", "shown"}},
        {"about", {"shown", "shown", "shown", "shown"}},
    };
    // The state is compared after each step, so a failure points at the step that caused it and
    // not just at the end of the run.
    for (const auto& [action, expected] : run) {
        step(action);
        QCOMPARE(states(*f.registry), expected);
        QVERIFY(!f.registry->ended());
    }
    // "about" brought the hidden opening window back; the changed caption and the focus inside it
    // show that it now acts as the About box.
    QCOMPARE(f.registry->entrada().cmdEntra->text(), QStringLiteral("&OK"));
    QCOMPARE(WindowFixture::focused()->window(), f.registry->existing(WindowId::Entrada));
    step(QStringLiteral("exit yes"));
    QVERIFY(f.registry->ended());
    QCOMPARE(f.ops.quits, 1);
    // The end removes hidden windows as well as visible ones. The extra parentheses keep the macro
    // from splitting the braced list at its commas.
    QCOMPARE(states(*f.registry), (QStringList{"absent", "absent", "absent", "absent"}));
}

// The rows pin down one rule: the program ends when its last visible window closes, or at once
// when the exit question is answered yes. Windows that are loaded but hidden do not keep it
// running.
void ShellTest::programEnd_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<bool>("ends");

    // clang-format off
    QTest::newRow("closing the opening window at start ends") << QStringList{"start", "close entrada"} << true;
    QTest::newRow("entering does not end") << QStringList{"start", "enter"} << false;
    // After "enter" the opening window is still loaded, but hidden, because the main window takes
    // its figures from it. That alone must not keep the program alive.
    QTest::newRow("closing the main window with only the figure store left ends")
        << QStringList{"start", "enter", "close talumo"} << true;
    QTest::newRow("closing the main window leaves the results on screen")
        << QStringList{"start", "enter", "calculate", "close talumo"} << false;
    QTest::newRow("closing the results too ends")
        << QStringList{"start", "enter", "calculate", "close talumo", "close resultados"} << true;
    // Leaving the results brings the main window back on screen, so there is still something to
    // work with.
    QTest::newRow("results exit never ends") << QStringList{"start", "enter", "calculate", "continue", "results exit"} << false;
    // Clearing loads the results window without showing it, so closing the main window afterwards
    // leaves nothing on screen.
    QTest::newRow("closing the main window after clear ends (results only hidden)")
        << QStringList{"start", "enter", "clear", "close talumo"} << true;
    QTest::newRow("help keeps the program alive")
        << QStringList{"start", "enter", "help", "close talumo"} << false;
    // Here the opening window is on screen as the About box and counts like any other; the next
    // row presses its OK and so closes the last one.
    QTest::newRow("the About box keeps it alive")
        << QStringList{"start", "enter", "about", "close talumo"} << false;
    QTest::newRow("then OK ends") << QStringList{"start", "enter", "about", "close talumo", "ok"} << true;
    QTest::newRow("exit answered no goes on") << QStringList{"start", "enter", "exit no"} << false;
    QTest::newRow("exit answered yes ends with windows open")
        << QStringList{"start", "enter", "calculate", "help", "about", "exit yes"} << true;
    // clang-format on
}

void ShellTest::programEnd()
{
    QFETCH(QStringList, actions);
    QFETCH(bool, ends);
    // The spy is set up before the first step, so that an end signalled by any of the actions is
    // counted.
    QSignalSpy ended(f.registry.get(), &WindowRegistry::programEnded);
    for (const QString& a : actions) {
        // Checked before every action: the program may end at the last action of a row, but not
        // earlier, which would otherwise go unnoticed in rows that expect an end.
        QVERIFY2(!f.registry->ended(), qPrintable(QStringLiteral("ended before ") + a));
        step(a);
    }
    QCOMPARE(f.registry->ended(), ends);
    // The exact count matters: closing several windows at the end must not announce the end, or
    // ask to quit, a second time.
    QCOMPARE(ended.size(), ends ? 1 : 0);
    QCOMPARE(f.ops.quits, ends ? 1 : 0);
    if (ends) {
        for (const WindowId id : kAllWindows)
            QVERIFY(!f.registry->isShown(id));
    }
    // Applies to the row that closes the main window with results on screen: they must stay and
    // keep the figure calculated from the four values typed in step().
    if (actions.endsWith(QStringLiteral("close talumo")) && !ends &&
        actions.contains(QStringLiteral("calculate"))) {
        QVERIFY(f.registry->isShown(WindowId::Resultados));
        QCOMPARE(f.registry->resultados().lblResultProb->caption().right(4),
                 QStringLiteral("7459"));
    }
}

void ShellTest::resultsAfterMainWindowClosed_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("calcular novamente") << "again";
    QTest::newRow("sair") << "results exit";
}

void ShellTest::resultsAfterMainWindowClosed()
{
    QFETCH(QString, command);
    for (const char* a : {"start", "enter", "calculate", "continue"})
        step(QString::fromLatin1(a));
    // Moves the choice away from the first figure, so that the checks below can tell a freshly
    // loaded main window from one that kept its old state.
    f.registry->talumo().optPFSB[3]->click();
    step(QStringLiteral("close talumo"));
    QVERIFY(!f.registry->exists(WindowId::Talumo));
    // The command is given from the results window while no main window exists, so carrying it out
    // has to create one.
    step(command);

    // The main window comes back as loaded, on screen, with the caret in its first box.
    QVERIFY(!f.registry->ended());
    QVERIFY(f.registry->isShown(WindowId::Talumo));
    frmTalumo& main = f.registry->talumo();
    QVERIFY(main.optPFSB[1]->isChecked());
    QCOMPARE(main.imgPFSB->picture(), f.registry->entrada().figure(1));
    QVERIFY(main.txtPFSB[1]->text().isEmpty());
    QCOMPARE(WindowFixture::focused(), main.txtPFSB[1]);
    // "again" leaves the results on screen. "results exit" closes them, and clearing the entries
    // loads the window anew, hidden, so it is not absent either.
    QCOMPARE(stateOf(*f.registry, WindowId::Resultados), command == QLatin1String("again")
                                                             ? QStringLiteral("shown")
                                                             : QStringLiteral("hidden"));
}

// ---------------------------------------------------------------------------------------------
// Exploration: random user actions from a fixed seed, each followed by a check of the windows
// against a model of how they should be.

namespace {

// The failure messages of brokenInvariant() print these as numbers: 0 absent, 1 hidden, 2 shown.
enum class Life { Absent, Hidden, Shown };

// The initial values describe the program just after start(), so a default Model is also what
// explore() uses when it starts the program again.
struct Model {
    std::array<Life, 4> life{Life::Shown, Life::Absent, Life::Absent, Life::Absent};
    QString entradaCaption = QStringLiteral("&Click para Entrar");
    // Element 0 has no entry behind it; it is there so that the indices match txtPFSB, and calc
    // skips it.
    std::array<bool, 5> blank{true, true, true, true, true}; // main window's entries 1..4
    int resultsPage = 0;                                     // 0 as loaded, 1 or 2
    // One letter for each enabled command, in a fixed order: C for Continuação, N for Calcular
    // Novamente, S for Sair. The window's buttons and its menu items are tracked apart because
    // they do not change together.
    QString buttons = QStringLiteral("CNS");
    QString items = QStringLiteral("C");
    bool ended = false;

    // Uses the window's id as an index, so the ids must run from 0 to 3 in the order of `life`.
    Life& of(WindowId id) { return life[static_cast<std::size_t>(id)]; }

    // Reading or writing a control of a window: created hidden with its load step.
    void access(WindowId id)
    {
        // A window already loaded keeps its state; the load defaults below apply only to one that
        // was absent.
        if (of(id) != Life::Absent)
            return;
        of(id) = Life::Hidden;
        switch (id) {
        case WindowId::Entrada:
            entradaCaption = QStringLiteral("&Click para Entrar");
            break;
        case WindowId::Talumo:
            blank = {true, true, true, true, true};
            // Loading the main window pulls in the opening window as well. The recursion stops
            // there, because loading that one needs no other window.
            access(WindowId::Entrada); // figure 1
            break;
        case WindowId::Resultados:
            resultsPage = 0;
            buttons = QStringLiteral("CNS");
            items = QStringLiteral("C");
            break;
        case WindowId::Ajuda:
            break;
        }
    }
    void show(WindowId id)
    {
        // Loading comes first, so an absent window gets its defaults before it appears, while a
        // hidden one just becomes visible.
        access(id);
        of(id) = Life::Shown;
    }
    // Captions, entries and pages are left stale here; access() sets them anew when the window is
    // next loaded, and they are not compared while it is absent.
    void close(WindowId id) { of(id) = Life::Absent; }
    void clearEntries()
    {
        // Entries are blanked even if the window was already loaded, a case in which access()
        // changes nothing.
        access(WindowId::Talumo);
        blank = {true, true, true, true, true};
        show(WindowId::Talumo); // the focus is put in it: shown first
    }
    // A new help window opens on its first topic, which shows figure 1.
    void help()
    {
        // Only a newly created help window loads its first topic; one that is already there is
        // merely shown and touches no figure.
        if (of(WindowId::Ajuda) == Life::Absent)
            access(WindowId::Entrada);
        show(WindowId::Ajuda);
    }
    void about()
    {
        // The caption must be set after show(): if the opening window was absent, loading it would
        // put "&Click para Entrar" back.
        show(WindowId::Entrada);
        entradaCaption = QStringLiteral("&OK");
    }
    void endIfNothingOnScreen()
    {
        // Hidden windows do not count. This has to wait until an action is complete, since leaving
        // the results closes one window before it shows the next.
        if (std::none_of(life.begin(), life.end(), [](Life l) { return l == Life::Shown; }))
            ended = true;
    }
};

// What the program does against what the model expects, after an action whose own check gave
// `after`: the first fault found, or "".
QString brokenInvariant(WindowRegistry& r, Model& m, const ScriptedOperations& ops,
                        const QString& after)
{
    // Starts from the action's own verdict; the comparisons with the model are passed over once a
    // fault is known, so the message names the cause and not its consequences.
    QString wrong = after;
    if (wrong.isEmpty() && r.ended() != m.ended)
        wrong = QStringLiteral("program ended: %1, expected %2").arg(r.ended()).arg(m.ended);
    // Once the model has ended, `life` still holds the windows as they were before the end, so
    // they are not compared.
    for (const WindowId id : kAllWindows) {
        if (!wrong.isEmpty() || m.ended)
            break;
        const Life expected = m.of(id);
        const Life actual = !r.exists(id)   ? Life::Absent
                            : r.isShown(id) ? Life::Shown
                                            : Life::Hidden;
        if (actual != expected)
            wrong = QStringLiteral("window %1 is %2, expected %3")
                        .arg(int(id))
                        .arg(int(actual))
                        .arg(int(expected));
    }
    // Windows are counted by object name. A new key starts at 0, so the second visible window of
    // the same name reaches 2 and is reported.
    QHash<QString, int> onScreen;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && ++onScreen[w->objectName()] > 1)
            wrong = QStringLiteral("two %1 on screen").arg(w->objectName());
    }
    // Existence is tested first, because asking the registry for an absent window's form would
    // load it and change the very state being checked.
    if (wrong.isEmpty() && !m.ended && r.exists(WindowId::Resultados)) {
        frmResultados& res = r.resultados();
        QString panels, buttons, items;
        // isHidden() tells whether the panel itself was hidden; isVisible() would be false for
        // every panel while the results window is off screen.
        for (int k = 1; k <= 4; ++k)
            panels += res.pnlResult[static_cast<std::size_t>(k)]->isHidden() ? QString()
                                                                             : QString::number(k);
        // Builds the same strings as the model: Continuação enabled alone gives "C", the other two
        // give "NS".
        const auto letters = [](bool c, bool n, bool s) {
            return QString(c ? "C" : "") + (n ? "N" : "") + (s ? "S" : "");
        };
        buttons = letters(res.cmdContinuacao->isEnabled(), res.cmdCalcNov->isEnabled(),
                          res.cmdSair->isEnabled());
        items = letters(res.mnuContinuacao->isEnabled(), res.mnuCalcNov->isEnabled(),
                        res.mnuSair->isEnabled());
        // As loaded, all four panels are unhidden; page 1 leaves 1 and 2, page 2 leaves 3 and 4.
        const QString expectedPanels = m.resultsPage == 0   ? "1234"
                                       : m.resultsPage == 1 ? "12"
                                                            : "34";
        if (panels != expectedPanels || buttons != m.buttons || items != m.items)
            wrong = QStringLiteral("results panels %1 buttons %2 items %3, expected %4 %5 %6")
                        .arg(panels, buttons, items, expectedPanels, m.buttons, m.items);
    }
    if (wrong.isEmpty() && !m.ended && r.exists(WindowId::Entrada) &&
        r.entrada().cmdEntra->text() != m.entradaCaption)
        wrong = QStringLiteral("opening button reads %1, expected %2")
                    .arg(r.entrada().cmdEntra->text(), m.entradaCaption);
    if (wrong.isEmpty() && !m.ended) {
        // No focus at all is accepted; a focus left behind in a hidden window is not, since typing
        // would go where the user cannot see it.
        if (QWidget* focus = QApplication::focusWidget(); focus && !focus->window()->isVisible())
            wrong =
                QStringLiteral("focus on %1 in a window not on screen").arg(focus->objectName());
        if (!ops.unexpectedQuestions.isEmpty())
            wrong = QStringLiteral("unexpected question: ") +
                    ops.unexpectedQuestions.join(QLatin1Char(','));
    }
    return wrong;
}

// One thing a user can do, and what the model expects of it.
struct Action {
    // Goes into the log of explore(), so it has to say enough to repeat the action by hand.
    QString name;
    std::function<void()> run;
    int weight = 8; // actions that may end the program are rarer, so runs go deeper
    std::function<QString()> check = {}; // what else must hold afterwards: "" or the fault
};

// Everything a user can act on now: buttons and menu items of the windows on screen (disabled
// ones included: they must do nothing), typing, Enter, close commands, and the commands of the
// active window from the keyboard; gathered window by window, each with what it does to the model.
struct Turn {
    // explore() fills these members by position, so their order must match its initialiser. A Turn
    // serves one action; the next one is built afresh, because windows, captions and enabled
    // states may have changed.
    WindowFixture& f;
    WindowRegistry& r;
    Model& m;
    QRandomGenerator& random;
    const QStringList& texts;
    // Typed right behind a command that puts the caret in the main window's first entry, what
    // it does to the model and what must hold afterwards.
    QString next;
    std::function<void()> typedNext;
    std::function<QString()> firstEntryHoldsNext;
    QList<Action> actions = {};

    void button(WindowId id, QAbstractButton* b, const QString& name,
                const std::function<void()>& model)
    {
        actions.append({name, [b, model] {
                            // Read before the click, since the click may disable the button or
                            // destroy its window; after it the button must not be touched. A
                            // disabled button ignores the click, and the model then stays as it
                            // was.
                            const bool enabled = b->isEnabled();
                            b->click();
                            if (enabled)
                                model();
                        }});
        Q_UNUSED(id);
    }
    void item(QAction* a, const QString& name, const std::function<void()>& model)
    {
        actions.append({name, [a, model] {
                            // Same order as for buttons: triggering a disabled item does nothing,
                            // and the action may remove the window that owns the item.
                            const bool enabled = a->isEnabled();
                            a->trigger();
                            if (enabled)
                                model();
                        }});
    }
    // An access key or a menu's letters, maybe with more typing right behind, all delivered
    // before the program handles the first of them.
    void keys(WindowId id, const QString& script, const std::function<void()>& model,
              const std::function<QString()>& check = {})
    {
        // Typed keys reach the active window, so a script meant for another window on screen is
        // not offered.
        if (QApplication::activeWindow() != r.existing(id))
            return;
        const QString name =
            QStringLiteral("window %1: keys %2")
                .arg(int(id))
                .arg(QString(script).replace(QLatin1Char('\r'), QStringLiteral("{Enter}")));
        actions.append({name,
                        [script, model] {
                            keyboard::type(script);
                            // Unlike button() and item(), the model moves without asking whether
                            // the command was enabled. Callers must therefore offer only keys
                            // whose command can be carried out.
                            model();
                        },
                        8, check});
    }
    void closeCommand(WindowId id, const QString& name)
    {
        // Weight 1 against the usual 8, because closing windows soon leaves nothing on screen and
        // ends the run.
        actions.append({name,
                        [&r = r, &m = m, id] {
                            r.existing(id)->close();
                            m.close(id);
                        },
                        1});
    }

    void entrada();
    void talumo();
    void entries(frmTalumo& t);
    void resultados();
    void ajuda();
};

void Turn::entrada()
{
    if (!r.isShown(WindowId::Entrada))
        return;
    frmEntrada& e = r.entrada();
    // Taken from the model before the action runs, and copied into the lambda: the same button
    // enters the program or dismisses the About box, depending on its caption.
    const bool entering = m.entradaCaption == QLatin1String("&Click para Entrar");
    const auto entra = [&m = m, entering] {
        // Entering at the start closes the opening window, and showing the main window then loads
        // it again, hidden, for its figure. The model thus goes from Shown through Absent to
        // Hidden. With OK it just stays absent.
        m.close(WindowId::Entrada);
        if (entering)
            m.show(WindowId::Talumo);
    };
    button(WindowId::Entrada, e.cmdEntra, QStringLiteral("entrada: button"), entra);
    // The access key follows the caption: Alt+C for "&Click para Entrar", Alt+O for "&OK".
    keys(WindowId::Entrada, entering ? QStringLiteral("{Alt+C}") : QStringLiteral("{Alt+O}"),
         entra);
    closeCommand(WindowId::Entrada, QStringLiteral("entrada: close"));
}

void Turn::talumo()
{
    if (!r.isShown(WindowId::Talumo))
        return;
    frmTalumo& t = r.talumo();
    const auto calc = [&m = m] {
        // The results window is loaded even if a blank entry stops the calculation; it then stays
        // as it was, hidden or shown.
        m.access(WindowId::Resultados);
        if (std::any_of(m.blank.begin() + 1, m.blank.end(), [](bool b) { return b; }))
            return;
        m.resultsPage = 1;
        // Only the buttons go back to "C". The menu items keep their state, so calculating again
        // after Continuação gives buttons "C" with items "NS".
        m.buttons = QStringLiteral("C");
        m.show(WindowId::Resultados);
    };
    const auto clear = [&m = m] {
        m.blank = {true, true, true, true, true};
        // Clearing loads the results window if it is absent, but neither shows it nor changes its
        // page.
        m.access(WindowId::Resultados);
    };
    button(WindowId::Talumo, t.cmdCalcular, QStringLiteral("main: Calcular"), calc);
    // A whole new skull typed in and calculated, as examiners mostly work.
    actions.append({QStringLiteral("main: type four values and Calcular"),
                    [&t, &m = m, calc] {
                        // Types 31, 32, 33 and 34, replacing what each box held. The model's
                        // entries are marked filled before calc() runs, because calc() decides by
                        // them whether results appear.
                        for (int k = 1; k <= 4; ++k) {
                            QLineEdit* box = t.txtPFSB[static_cast<std::size_t>(k)];
                            box->selectAll();
                            QTest::keyClicks(box, QStringLiteral("3%1").arg(k));
                            m.blank[static_cast<std::size_t>(k)] = false;
                        }
                        t.cmdCalcular->click();
                        calc();
                    },
                    16});
    item(t.mnuCalcular, QStringLiteral("main: menu Calcular"), calc);
    button(WindowId::Talumo, t.cmdLimpar, QStringLiteral("main: Limpar"), clear);
    item(t.mnuLimpar, QStringLiteral("main: menu Limpar"), clear);
    for (const bool yes : {true, false}) {
        actions.append({QStringLiteral("main: Sair, answer %1").arg(yes ? "yes" : "no"),
                        [&, yes] {
                            // The answer is queued before the command. The choice between button
                            // and menu comes from the seeded generator too, so a run can be
                            // repeated exactly. `yes` is captured by value, since the loop
                            // variable is gone when the action runs.
                            f.ops.answers = {yes};
                            (random.bounded(2) ? static_cast<void>(t.cmdSair->click())
                                               : static_cast<void>(t.mnuSair->trigger()));
                            if (yes)
                                m.ended = true;
                        },
                        yes ? 1 : 8});
    }
    item(t.mnuAjuda, QStringLiteral("main: Ajuda"), [&m = m] { m.help(); });
    item(t.mnuSobre, QStringLiteral("main: Sobre"), [&m = m] { m.about(); });
    keys(WindowId::Talumo, QStringLiteral("{Alt+C}"), calc);
    keys(WindowId::Talumo, QStringLiteral("{Alt+A}c"), calc);
    keys(
        WindowId::Talumo, QStringLiteral("{Alt+L}") + next,
        [clear, typedNext = typedNext] {
            // The order counts: clear() blanks every entry, then typedNext() settles the first
            // one. With "34" behind the key it ends up filled, with spaces it stays blank.
            clear();
            typedNext();
        },
        firstEntryHoldsNext);
    keys(WindowId::Talumo, QStringLiteral("{Alt+A}l"), clear);
    keys(WindowId::Talumo, QStringLiteral("{Alt+U}a"), [&m = m] { m.help(); });
    keys(WindowId::Talumo, QStringLiteral("{Alt+U}s"), [&m = m] { m.about(); });
    // A whole skull from the keyboard, and a key typed before the results come up.
    keys(
        WindowId::Talumo, QStringLiteral("{Alt+L}31\r32\r33\r34{Alt+C}5"),
        [&m = m, calc] {
            // The script clears, fills the four entries with Enter between them and calculates, so
            // the model can take the final state directly.
            m.blank = {true, false, false, false, false};
            calc();
        },
        [&t, &r = r] {
            QStringList typed;
            for (int k = 1; k <= 4; ++k)
                typed << t.txtPFSB[static_cast<std::size_t>(k)]->text();
            // The last figure is read from the results as well as from its box: the stray 5 typed
            // behind Alt+C must change neither, so both have to read 34 and not 345.
            const QString bl = r.resultados().lblMostMed[4]->caption();
            return typed == QStringList{"31", "32", "33", "34"} && bl == QLatin1String("34")
                       ? QString()
                       : QStringLiteral("typed %1, B-L shown %2")
                             .arg(typed.join(QLatin1Char(' ')), bl);
        });
    // Not built with keys(), because the answer must be set before the typing starts. The answer
    // is no, so the model does not move.
    if (QApplication::activeWindow() == &t) {
        actions.append({QStringLiteral("main: keys {Alt+R}, answer no"), [&] {
                            f.ops.answers = {false};
                            keyboard::type(QStringLiteral("{Alt+R}"));
                        }});
    }
    entries(t);
    closeCommand(WindowId::Talumo, QStringLiteral("main: close"));
}

// Each entry of the main window: typed into, Enter in it, and its figure.
void Turn::entries(frmTalumo& t)
{
    for (int k = 1; k <= 4; ++k) {
        // A text is drawn for each entry on every turn, chosen or not. Adding or removing a draw
        // therefore changes which actions a given seed leads to.
        const QString& text = texts.at(static_cast<qsizetype>(random.bounded(texts.size())));
        QLineEdit* box = t.txtPFSB[static_cast<std::size_t>(k)];
        actions.append(
            {QStringLiteral("main: type '%1' in %2").arg(text).arg(k), [box, text, &m = m, k] {
                 // Select and Backspace empty the box first; typing the empty text alone would
                 // leave the old content in place. Only blank text counts as missing: "abc" marks
                 // the entry as filled.
                 box->selectAll();
                 QTest::keyClick(box, Qt::Key_Backspace);
                 QTest::keyClicks(box, text);
                 m.blank[static_cast<std::size_t>(k)] = text.trimmed().isEmpty();
             }});
        // Enter alone may move the caret but changes nothing the model knows, so there is no model
        // step.
        actions.append({QStringLiteral("main: Enter in %1").arg(k),
                        [box] { QTest::keyClick(box, Qt::Key_Return); }});
        QRadioButton* option = t.optPFSB[static_cast<std::size_t>(k)];
        actions.append({QStringLiteral("main: figure %1").arg(k), [option, &m = m] {
                            option->click();
                            // The figures live in the opening window, so choosing one loads it,
                            // hidden, if it was absent.
                            m.access(WindowId::Entrada);
                        }});
    }
}

void Turn::resultados()
{
    if (!r.isShown(WindowId::Resultados))
        return;
    frmResultados& res = r.resultados();
    // Continuação turns to the second page and, unlike a calculation, switches the menu items
    // together with the buttons.
    const auto cont = [&m = m] {
        m.resultsPage = 2;
        m.buttons = QStringLiteral("NS");
        m.items = QStringLiteral("NS");
    };
    // The results window is not touched: it stays on screen with its page while the main window
    // comes forward.
    const auto again = [&m = m] { m.clearEntries(); };
    // Closing first makes the window absent, so the access() at the end loads it afresh: page 0,
    // buttons "CNS", items "C", hidden. Without the close it would keep its old page and stay
    // shown.
    const auto exit = [&m = m] {
        m.close(WindowId::Resultados);
        m.clearEntries();
        m.access(WindowId::Resultados);
    };
    button(WindowId::Resultados, res.cmdContinuacao, QStringLiteral("results: Continuação"), cont);
    item(res.mnuContinuacao, QStringLiteral("results: menu Continuação"), cont);
    button(WindowId::Resultados, res.cmdCalcNov, QStringLiteral("results: Calcular Novamente"),
           again);
    item(res.mnuCalcNov, QStringLiteral("results: menu Calcular Novamente"), again);
    button(WindowId::Resultados, res.cmdSair, QStringLiteral("results: Sair"), exit);
    item(res.mnuSair, QStringLiteral("results: menu Sair"), exit);
    item(res.mnuAjuda, QStringLiteral("results: Ajuda"), [&m = m] { m.help(); });
    item(res.mnuSobre, QStringLiteral("results: Sobre"), [&m = m] { m.about(); });
    // "Contin&uação..." shares Alt+U with the menu "Aj&uda": only its menu item here.
    if (res.cmdCalcNov->isEnabled())
        keys(
            WindowId::Resultados, QStringLiteral("{Alt+C}") + next,
            [again, typedNext = typedNext] {
                again();
                typedNext();
            },
            firstEntryHoldsNext);
    // The guard is needed because keys() applies the model unconditionally; with the button
    // disabled, Alt+R would do nothing while the model moved on.
    if (res.cmdSair->isEnabled())
        keys(
            WindowId::Resultados, QStringLiteral("{Alt+R}") + next,
            [exit, typedNext = typedNext] {
                exit();
                typedNext();
            },
            firstEntryHoldsNext);
    // Menu items are asked for their own state, which can differ from that of the buttons with the
    // same commands.
    if (res.mnuContinuacao->isEnabled())
        keys(WindowId::Resultados, QStringLiteral("{Alt+A}u"), cont);
    if (res.mnuCalcNov->isEnabled())
        keys(WindowId::Resultados, QStringLiteral("{Alt+A}c"), again);
    if (res.mnuSair->isEnabled())
        keys(WindowId::Resultados, QStringLiteral("{Alt+A}r"), exit);
    closeCommand(WindowId::Resultados, QStringLiteral("results: close"));
}

void Turn::ajuda()
{
    if (!r.isShown(WindowId::Ajuda))
        return;
    frmAjuda& a = r.ajuda();
    // The items are found by object name through the menu bar. Every entry of the bar must have a
    // menu, since it is used without a test.
    for (QAction* top : a.menuBar()->actions()) {
        for (QAction* i : top->menu()->actions()) {
            if (i->objectName() == QLatin1String("mnuSair"))
                item(i, QStringLiteral("help: Sair"), [&m = m] { m.close(WindowId::Ajuda); });
            else if (i->objectName() == QLatin1String("mnuSobre"))
                item(i, QStringLiteral("help: Sobre"), [&m = m] { m.about(); });
        }
    }
    for (int k = 1; k <= 11; ++k) {
        // A number without a matching option is skipped, so the range may be wider than the set of
        // topics.
        if (auto* option = a.findChild<QRadioButton*>(QStringLiteral("optAjuda(%1)").arg(k))) {
            actions.append({QStringLiteral("help: topic %1").arg(k), [option, k, &m = m] {
                                option->click();
                                // The first four topics show figures, which are fetched from the
                                // opening window and so load it; topic 11 closes the help instead
                                // of showing something.
                                if (k <= 4)
                                    m.access(WindowId::Entrada);
                                if (k == 11)
                                    m.close(WindowId::Ajuda);
                            }});
        }
    }
    keys(WindowId::Ajuda, QStringLiteral("{Alt+A}r"), [&m = m] { m.close(WindowId::Ajuda); });
    keys(WindowId::Ajuda, QStringLiteral("{Alt+U}s"), [&m = m] { m.about(); });
    closeCommand(WindowId::Ajuda, QStringLiteral("help: close"));
}

// One of `actions`, each as likely as its weight.
const Action& weighted(const QList<Action>& actions, QRandomGenerator& random)
{
    // Walks through the list, taking off each weight until the pick falls inside one. With weights
    // 8, 1 and 16 the pick runs from 0 to 24: 7 gives the first action, 8 the second, 9 the third.
    // The list must not be empty, and the result refers into it.
    int weights = 0;
    for (const Action& a : actions)
        weights += a.weight;
    int pick = static_cast<int>(random.bounded(weights));
    qsizetype index = 0;
    while (pick >= actions.at(index).weight)
        pick -= actions.at(index++).weight;
    return actions.at(index);
}

} // namespace

void ShellTest::explore()
{
    // To replay a failure, set the variable to the seed printed with it. Text that is not a number
    // is read as 0, which is then the seed.
    const quint32 seed = qEnvironmentVariableIsSet("TALUMO_EXPLORE_SEED")
                             ? qEnvironmentVariable("TALUMO_EXPLORE_SEED").toUInt()
                             : 20261222u;
    // An unset, unreadable or non-positive count falls back to 3000 actions.
    const int total = qEnvironmentVariableIntValue("TALUMO_EXPLORE_ACTIONS") > 0
                          ? qEnvironmentVariableIntValue("TALUMO_EXPLORE_ACTIONS")
                          : 3000;
    QRandomGenerator random(seed);
    // Covers plain and decimal numbers, empty and blank text, letters, a negative, a comma as
    // decimal mark and a missing leading zero. None is longer than six characters, the length the
    // first entry is checked for.
    const QStringList texts{"34", "41.5", "", "   ", "abc", "-99999", "33,5", ".5", "125.67", "0"};

    Model m;
    f.reset();
    f.registry->start();
    WindowFixture::settle();
    QStringList log;
    int runs = 1;

    // Prints the seed and the last 40 log lines at most. It only reports; QFAIL has to stand in
    // explore() itself, because it returns from the function it is written in.
    const auto fail = [&](const QString& what) {
        qWarning("exploration failed after %lld actions (seed %u): %s",
                 static_cast<long long>(log.size()), seed, qPrintable(what));
        for (const QString& a : log.mid(std::max<qsizetype>(0, log.size() - 40)))
            qWarning("  %s", qPrintable(a));
    };

    for (int n = 0; n < total; ++n) {
        // The restart waits for the next pass, so the checks after the ending action still see the
        // program that ended.
        if (m.ended) {
            // The program ended: start it again and go on exploring.
            m = Model();
            f.reset();
            f.registry->start();
            WindowFixture::settle();
            log << QStringLiteral("-- start again");
            ++runs;
        }
        // Bound after the possible restart, so that it refers to the registry of the current run.
        WindowRegistry& r = *f.registry;

        // Typed right behind a command that puts the caret in the main window's first entry.
        const QString& next = texts.at(static_cast<qsizetype>(random.bounded(texts.size())));
        // The model follows the program in treating spaces as blank: "   " leaves the entry
        // missing, while "abc" fills it.
        const auto typedNext = [&m, next] { m.blank[1] = next.trimmed().isEmpty(); };
        const auto firstEntryHoldsNext = [&r, next] {
            const QString text = r.talumo().txtPFSB[1]->text();
            return text == next.left(6)
                       ? QString()
                       : QStringLiteral("first entry holds '%1' after typing '%2'").arg(text, next);
        };
        // Each visible window adds its own actions; a window not on screen adds none. The Turn
        // must live until the chosen action has run, as some of its lambdas reach the fixture and
        // the model through it.
        Turn turn{f, r, m, random, texts, next, typedNext, firstEntryHoldsNext};
        turn.entrada();
        turn.talumo();
        turn.resultados();
        turn.ajuda();
        const QList<Action>& actions = turn.actions;

        // Every window on screen offers at least one action, so an empty list means that nothing
        // is visible although the model says the program is still running.
        if (actions.isEmpty()) {
            fail(QStringLiteral("no window on screen, yet the program did not end"));
            QFAIL("exploration");
        }
        const Action& chosen = weighted(actions, random);
        log << chosen.name;
        chosen.run();
        WindowFixture::settle();
        // Skipped if the action itself ended the program, as a confirmed exit does; otherwise the
        // end follows from no window being left on screen.
        if (!m.ended)
            m.endIfNothingOnScreen();
        // The action's own check reads controls through the registry, which is meaningful only
        // while the program runs, so it is left out once the model has ended.
        const QString after = chosen.check && !m.ended ? chosen.check() : QString();

        const QString wrong = brokenInvariant(r, m, f.ops, after);
        if (!wrong.isEmpty()) {
            fail(wrong);
            QFAIL(qPrintable(wrong));
        }
    }
    qInfo("exploration: %d actions in %d runs of the program, seed %u", total, runs, seed);
}

// Nothing in the program deletes a window without closing it; should anything ever do, the
// registry must not hand out the dead window but create it afresh.
void ShellTest::windowDestroyedWithoutClosing()
{
    f.enterProgram();
    // Deleting the window directly bypasses its close command, so the registry has to notice the
    // loss by itself.
    delete f.registry->existing(WindowId::Talumo);
    QVERIFY(!f.registry->exists(WindowId::Talumo));
    // Showing it again must build a new window; the empty first entry and the running program
    // confirm a normal load.
    f.registry->show(WindowId::Talumo);
    QVERIFY(f.registry->isShown(WindowId::Talumo));
    QCOMPARE(f.registry->talumo().txtPFSB[1]->text(), QString());
    QVERIFY(!f.registry->ended());
}

// Creates the QApplication before the test object, so the fixture held in ShellTest is constructed
// with the application already in place.
QTEST_MAIN(ShellTest)
#include "tst_shell.moc"
