// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader finds in each window, and a run of the whole program with the keyboard
// alone.
#include "support/window_fixture.h"

#include "windows/frm_ajuda.h"
#include "windows/frm_resultados.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRadioButton>

#include <algorithm>

using namespace talumo::app;
using namespace talumo::windows;

namespace {

// The window states an examiner meets, each reached from a fresh program.
enum class Scene { Opening, Main, ResultsPage1, ResultsPage2, About, Help };

// Gives each scene the text that names its data row, so a failure report says which window state
// it concerns.
QString sceneName(Scene s)
{
    // There is no default label, so a compiler that checks enumerations can point at a scene added
    // without a name here. The return after the switch is reached only by a value outside the
    // listed scenes.
    switch (s) {
    case Scene::Opening:
        return QStringLiteral("opening");
    case Scene::Main:
        return QStringLiteral("main");
    case Scene::ResultsPage1:
        return QStringLiteral("results page 1");
    case Scene::ResultsPage2:
        return QStringLiteral("results page 2");
    case Scene::About:
        return QStringLiteral("about");
    case Scene::Help:
        return QStringLiteral("help");
    }
    return {};
}

// Entries for txtPFSB(1) to txtPFSB(4), in that order. The expected texts in
// resultsExposeTheirText_data() belong to these numbers, so changing one here means working those
// texts out again.
const QStringList kValues{QStringLiteral("34"), QStringLiteral("41"), QStringLiteral("93"),
                          QStringLiteral("122")};

// The widgets of a window that the keyboard can reach, in creation order.
QList<QWidget*> focusable(QWidget* window)
{
    QList<QWidget*> out;
    // The search goes through children at any depth, so controls inside panels and frames are
    // found as well as direct children.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Qt::StrongFocus and Qt::WheelFocus contain the TabFocus bit, so the mask accepts them
        // too, while a click-only control is left out. isVisibleTo() leaves out what sits on a
        // hidden panel, such as the other results page. A menu is a window of its own although it
        // is a child object here, which is why w->window() tells it apart.
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisibleTo(window) &&
            !qobject_cast<QMenu*>(w->window()))
            out << w;
    }
    return out;
}

// Text for failure messages: the object name and the class, since a control that fails may have no
// other name to show.
QString describe(QWidget* w)
{
    return QStringLiteral("%1 (%2)").arg(w->objectName(),
                                         QLatin1String(w->metaObject()->className()));
}

// The role a reader must announce for a kind of control; NoRole: any specific role will do.
QAccessible::Role expectedRole(QWidget* w)
{
    // The casts accept subclasses, so a program-specific entry box still counts as a QLineEdit.
    // The four classes do not derive from one another, so the order of the tests does not matter.
    if (qobject_cast<QLineEdit*>(w))
        return QAccessible::EditableText;
    if (qobject_cast<QRadioButton*>(w))
        return QAccessible::RadioButton;
    if (qobject_cast<QCheckBox*>(w))
        return QAccessible::CheckBox;
    if (qobject_cast<QPushButton*>(w))
        return QAccessible::Button;
    // For a kind not listed above, everyFocusableControlIsNamed() asks only that the role is
    // neither NoRole nor the generic Client.
    return QAccessible::NoRole;
}

// "window/control" of the keyboard focus, or "none".
QString focusedControl()
{
    // The window's name is part of the result because names repeat between windows: the main
    // window and the results each have a cmdSair. With no focus the result is "none", so a waiting
    // comparison can go on polling while one window gives way to the next.
    QWidget* w = WindowFixture::focused();
    return w ? w->window()->objectName() + QLatin1Char('/') + w->objectName()
             : QStringLiteral("none");
}

// An object without an accessible interface and one with an empty name both give an empty string,
// so one check for emptiness catches either.
QString nameOf(QObject* o)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(o);
    return iface ? iface->text(QAccessible::Name) : QString();
}

} // namespace

// Lets a Scene travel in a QVariant, which is how Qt Test stores the cells of a data table;
// addColumn<Scene>() and QFETCH(Scene, ...) depend on it. The macro has to stand at global scope,
// after the enumeration is complete.
Q_DECLARE_METATYPE(Scene)

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareForTests(*qApp); }
    // Qt Test calls this before each data row, not just before each test function, so a row starts
    // from a reset fixture and not from the windows and entries of the row before it.
    void init() { f.reset(); }
    // Runs after each row, including one that failed part of the way through.
    void cleanup() { f.verifyNoUnexpectedQuestion(); }

    void everyFocusableControlIsNamed_data();
    void everyFocusableControlIsNamed();
    void announcedNames_data();
    void announcedNames();
    void menusAreNamed_data();
    void menusAreNamed();
    void resultsExposeTheirText_data();
    void resultsExposeTheirText();
    void keyboardAloneRun();
    void backtabReachesEveryControl_data();
    void backtabReachesEveryControl();
    void arrowKeysChooseTheFigure();
    void accessKeys_data();
    void accessKeys();
    void sharedAccessKeyOfContinuacao();
    void menusByKeyboard_data();
    void menusByKeyboard();

private:
    // Drives the program to the scene by the same steps a user takes and returns the window that
    // shows it. The caller does not own the window and must not use the pointer after an action
    // that may close it.
    FormWindow* reach(Scene scene);
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    WindowFixture f;
};

FormWindow* AccessibilityTest::reach(Scene scene)
{
    WindowRegistry& r = *f.registry;
    switch (scene) {
    // The only scene that calls start() itself and stays at the opening window; the others go on
    // from enterProgram().
    case Scene::Opening:
        r.start();
        WindowFixture::settle();
        return &r.access(WindowId::Entrada);
    case Scene::Main:
        f.enterProgram();
        return &r.access(WindowId::Talumo);
    // Both pages belong to one window, so they share this path and return the same window. Page 2
    // is page 1 after a click on cmdContinuacao, which is why the calculation has to come first.
    case Scene::ResultsPage1:
    case Scene::ResultsPage2:
        f.enterProgram();
        f.calculate(kValues);
        if (scene == Scene::ResultsPage2)
            r.resultados().cmdContinuacao->click();
        WindowFixture::settle();
        return &r.access(WindowId::Resultados);
    // The window with the id Entrada serves twice: as the opening window and, when called from
    // mnuSobre, as the about box. Its button cmdEntra therefore reads "Click para Entrar" in one
    // scene and "OK" in the other.
    case Scene::About:
        f.enterProgram();
        r.talumo().mnuSobre->trigger();
        WindowFixture::settle();
        return &r.access(WindowId::Entrada);
    case Scene::Help:
        f.enterProgram();
        r.talumo().mnuAjuda->trigger();
        WindowFixture::settle();
        return &r.access(WindowId::Ajuda);
    }
    // Reached only by a value outside the listed scenes.
    return nullptr;
}

// Sends one key and lets the program settle before returning, so that a caller can look at the
// focus and the windows straight after it.
void AccessibilityTest::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    WindowFixture::key(key, modifiers);
    WindowFixture::settle();
}

void AccessibilityTest::everyFocusableControlIsNamed_data()
{
    QTest::addColumn<Scene>("scene");
    // The scenes are listed by hand, so a scene added to the enumeration is covered only once it
    // is added here too.
    for (const Scene s : {Scene::Opening, Scene::Main, Scene::ResultsPage1, Scene::ResultsPage2,
                          Scene::About, Scene::Help})
        QTest::newRow(qPrintable(sceneName(s))) << s;
}

// Whatever a window holds, a reader can say what each control it can focus is and does.
void AccessibilityTest::everyFocusableControlIsNamed()
{
    QFETCH(Scene, scene);
    FormWindow* window = reach(scene);
    // The null test comes first because reach() can return a null pointer. QVERIFY leaves the
    // function on failure, so the lines below may use the window freely.
    QVERIFY(window && window->isVisible());
    QVERIFY(!nameOf(window).trimmed().isEmpty());

    const QList<QWidget*> controls = focusable(window);
    // Without this, a window in which no control was found would pass, as the loop would have
    // nothing to check.
    QVERIFY(!controls.isEmpty());
    for (QWidget* w : controls) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        QVERIFY2(iface && iface->isValid(), qPrintable(describe(w)));
        // The name is trimmed first, so one made of blanks counts as missing.
        QVERIFY2(!iface->text(QAccessible::Name).trimmed().isEmpty(),
                 qPrintable(describe(w) + " has no name"));
        const QAccessible::Role role = iface->role();
        const QAccessible::Role wanted = expectedRole(w);
        // A kind that expectedRole() knows must have exactly that role. For other kinds the test
        // refuses Client as well as NoRole, because Client is what Qt reports for a plain widget
        // that says nothing about itself.
        if (wanted != QAccessible::NoRole)
            QVERIFY2(role == wanted,
                     qPrintable(describe(w) + " has role " + QString::number(role)));
        else
            QVERIFY2(role != QAccessible::NoRole && role != QAccessible::Client,
                     qPrintable(describe(w) + " has no specific role"));
    }
}

void AccessibilityTest::announcedNames_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessKey"); // as Qt reports it: the letter as the caption has it

    // The roles are held as int to match the column type, so QAccessible::Role needs no
    // registration as a meta type; announcedNames() converts the reported role in the same way.
    const int edit = QAccessible::EditableText, radio = QAccessible::RadioButton,
              button = QAccessible::Button;
    QTest::newRow("opening: enter button")
        << Scene::Opening << "cmdEntra" << button << "Click para Entrar"
        << "Alt+C";
    QTest::newRow("about: OK button") << Scene::About << "cmdEntra" << button << "OK"
                                      << "Alt+O";
    // An entry box is announced with its unit, and the figure option for the same measurement
    // without it, so the two can be told apart by ear. Neither has an access key, hence the empty
    // last column.
    QTest::newRow("main: entry 1")
        << Scene::Main << "txtPFSB(1)" << edit << "PalMD-PalME (milímetros)"
        << "";
    QTest::newRow("main: entry 2") << Scene::Main << "txtPFSB(2)" << edit << "Fi-Enp (milímetros)"
                                   << "";
    QTest::newRow("main: entry 3")
        << Scene::Main << "txtPFSB(3)" << edit << "SfzD-SfzE (milímetros)"
        << "";
    QTest::newRow("main: entry 4") << Scene::Main << "txtPFSB(4)" << edit << "B-L (milímetros)"
                                   << "";
    QTest::newRow("main: figure option 1") << Scene::Main << "optPFSB(1)" << radio << "PalMD-PalME"
                                           << "";
    QTest::newRow("main: figure option 2") << Scene::Main << "optPFSB(2)" << radio << "Fi-Enp"
                                           << "";
    QTest::newRow("main: figure option 3") << Scene::Main << "optPFSB(3)" << radio << "SfzD-SfzE"
                                           << "";
    QTest::newRow("main: figure option 4") << Scene::Main << "optPFSB(4)" << radio << "B-L"
                                           << "";
    QTest::newRow("main: Calcular") << Scene::Main << "cmdCalcular" << button << "Calcular"
                                    << "Alt+C";
    QTest::newRow("main: Limpar") << Scene::Main << "cmdLimpar" << button << "Limpar"
                                  << "Alt+L";
    // The letter is the small r that ends the caption, so the expected text is "Alt+r" and not
    // "Alt+R". Pressing it is the same key either way: accessKeys_data() sends Qt::Key_R.
    QTest::newRow("main: Sair") << Scene::Main << "cmdSair" << button << "Sair"
                                << "Alt+r";
    QTest::newRow("results: Continuação")
        << Scene::ResultsPage1 << "cmdContinuacao" << button << "Continuação..."
        << "Alt+u";
    // This button needs page 2; on page 1 the only stop for the keyboard is cmdContinuacao.
    QTest::newRow("results: Calcular Novamente")
        << Scene::ResultsPage2 << "cmdCalcNov" << button << "Calcular Novamente"
        << "Alt+C";
    QTest::newRow("help: first topic") << Scene::Help << "optAjuda(1)" << radio << "PalMD-PalME"
                                       << "";
    QTest::newRow("help: how-to topic")
        << Scene::Help << "optAjuda(10)" << radio << "Como utilizar o Programa TALUMO"
        << "";
    // Leaving the help is the eleventh radio button of the topics, not a push button, so it is
    // announced with the radio role.
    QTest::newRow("help: Sair") << Scene::Help << "optAjuda(11)" << radio << "Sair"
                                << "";
    QTest::newRow("results: Sair") << Scene::ResultsPage2 << "cmdSair" << button << "Sair"
                                   << "Alt+r";
}

void AccessibilityTest::announcedNames()
{
    QFETCH(Scene, scene);
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, accessKey);

    FormWindow* window = reach(scene);
    // The index in parentheses is simply part of the object name, as in "txtPFSB(1)", so the whole
    // string is looked up as it stands.
    auto* w = window->findChild<QWidget*>(control);
    QVERIFY2(w, qPrintable(control));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    QVERIFY(iface);
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(iface->text(QAccessible::Accelerator), accessKey);
}

void AccessibilityTest::menusAreNamed_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("items");

    // The items of both menus run together in one list, in menu order: Calcular, Limpar and Sair,
    // then the two help entries. The names carry no "&", as the interface reports them without the
    // access key mark.
    QTest::newRow("main") << Scene::Main << QStringList{"Arquivo", "Ajuda"}
                          << QStringList{"Calcular", "Limpar", "Sair", "Ajuda...", "Sobre..."};
    // The menu offers both Continuação and Calcular Novamente on page 1, although only the first
    // has its button in reach there.
    QTest::newRow("results") << Scene::ResultsPage1 << QStringList{"Arquivo", "Ajuda"}
                             << QStringList{"Continuação...", "Calcular Novamente", "Sair",
                                            "Ajuda...", "Sobre..."};
    QTest::newRow("help") << Scene::Help << QStringList{"Arquivo", "Ajuda"}
                          << QStringList{"Sair", "Sobre"};
}

// The menu bar and every item below it, as a reader walks them.
void AccessibilityTest::menusAreNamed()
{
    QFETCH(Scene, scene);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, items);

    FormWindow* window = reach(scene);
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(window->menuBar());
    QVERIFY(bar);
    QCOMPARE(bar->role(), QAccessible::MenuBar);
    QStringList seenTitles, seenItems;
    // The titles are read through the children of the bar, as a reader meets them, while the items
    // below are read through each action's own menu.
    for (int i = 0; i < bar->childCount(); ++i) {
        QAccessibleInterface* title = bar->child(i);
        QCOMPARE(title->role(), QAccessible::MenuItem);
        seenTitles << title->text(QAccessible::Name);
    }
    for (QAction* a : window->menuBar()->actions()) {
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(a->menu());
        // An action placed on the bar without a menu has no interface to ask for, so it fails here
        // instead of being passed over.
        QVERIFY(menu);
        for (int i = 0; i < menu->childCount(); ++i) {
            QAccessibleInterface* item = menu->child(i);
            // Separators are children of the menu too; skipping them lets the expected list name
            // just the items that can be chosen.
            if (item->role() == QAccessible::Separator)
                continue;
            QCOMPARE(item->role(), QAccessible::MenuItem);
            seenItems << item->text(QAccessible::Name);
        }
    }
    QCOMPARE(seenTitles, titles);
    QCOMPARE(seenItems, items);
}

void AccessibilityTest::resultsExposeTheirText_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text"); // with "." standing for the decimal mark of the settings

    const Scene p1 = Scene::ResultsPage1, p2 = Scene::ResultsPage2;
    // Both sentences come from the one probability 0.7459 expected further down: 74.59, and 100 -
    // 74.59 = 25.41.
    QTest::newRow("female percentage")
        << p1 << "lblResultados(1)"
        << "Há uma probabilidade de 74.59% de que seja um crânio do sexo FEMININO";
    QTest::newRow("male percentage")
        << p1 << "lblResultados(2)"
        << "Há uma probabilidade de 25.41% de que seja um crânio do sexo MASCULINO";
    QTest::newRow("value 1") << p1 << "lblMostMed(1)"
                             << "34";
    QTest::newRow("value 2") << p1 << "lblMostMed(2)"
                             << "41";
    QTest::newRow("value 3") << p1 << "lblMostMed(3)"
                             << "93";
    QTest::newRow("value 4") << p1 << "lblMostMed(4)"
                             << "122";
    // Worked by hand for the entries 34, 41, 93 and 122: 33.968 - 0.1522 x 41 - 0.2236 x 93 -
    // 0.048 x 122 = 1.077. The first entry has no term in this sum.
    QTest::newRow("logit") << p1 << "lblResultLogito"
                           << "1.077";
    QTest::newRow("probability") << p1 << "lblResultProb"
                                 << "0.7459";
    QTest::newRow("discriminant")
        << p2 << "lblResultados(3)"
        << "Há uma probabilidade de se tratar de um crânio do sexo FEMININO";
    // This sentence has "a" where the three below have "à". The comparison is exact, so the rows
    // keep the difference.
    QTest::newRow("limits PalMD-PalME") << p2 << "lblResultados(4)"
                                        << "PalMD-PalME pertence a um crânio do sexo FEMININO";
    QTest::newRow("limits Fi-Enp") << p2 << "lblResultados(5)"
                                   << "Fi-Enp pertence à um crânio do sexo FEMININO";
    QTest::newRow("limits SfzD-SfzE") << p2 << "lblResultados(6)"
                                      << "SfzD-SfzE pertence à um crânio do sexo FEMININO";
    QTest::newRow("limits B-L") << p2 << "lblResultados(7)"
                                << "B-L pertence à um crânio do sexo FEMININO";
}

// Each result a reader reaches on the page says what the page shows.
void AccessibilityTest::resultsExposeTheirText()
{
    QFETCH(Scene, scene);
    QFETCH(QString, label);
    QFETCH(QString, text);
    // Each point in the text is replaced, which works because the points in these rows are all
    // decimal marks. With a decimal comma, "74.59%" becomes "74,59%"; a sentence ending in a full
    // stop would be spoilt.
    text.replace(QLatin1Char('.'), QLocale::system().decimalPoint());

    FormWindow* window = reach(scene);
    auto* w = window->findChild<QLabel*>(label);
    QVERIFY2(w, qPrintable(label));
    // Ties the label to the page the row names: findChild() also finds labels on the hidden page.
    QVERIFY(w->isVisibleTo(window));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::StaticText);
    QVERIFY(!iface->state().invisible);
    // The announced name and the text on the screen are both compared with the expected text, so
    // neither can drift from the other.
    QCOMPARE(iface->text(QAccessible::Name), text);
    QCOMPARE(w->text(), text);
}

// From the opening window to a second calculation with keys only: Enter, typing, an access key.
void AccessibilityTest::keyboardAloneRun()
{
    WindowRegistry& r = *f.registry;
    r.start();
    // The focus arrives only once the window has been activated, so the test waits for it. The
    // first step of the run presses Enter on this button and would otherwise go nowhere.
    QTRY_COMPARE(focusedControl(), QStringLiteral("frmEntrada/cmdEntra"));

    // One step of the run. The focus a step ends with is where the next step types, so the steps
    // depend on their order.
    struct Step {
        QString typed; // typed before the key, into the control with the focus
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString focus; // window/control then holding the focus
    };
    // Enter moves from box to box, then to cmdCalcular, and a further Enter presses that button.
    // The run crosses both results pages, returns to the first box and starts again with other
    // numbers. One step uses the Enter key of the number pad, which arrives as a different key
    // with its own modifier.
    const QList<Step> run{
        {{}, Qt::Key_Return, Qt::NoModifier, "frmTalumo/txtPFSB(1)"},
        {"34", Qt::Key_Return, Qt::NoModifier, "frmTalumo/txtPFSB(2)"},
        {"41", Qt::Key_Return, Qt::NoModifier, "frmTalumo/txtPFSB(3)"},
        {"93", Qt::Key_Enter, Qt::KeypadModifier, "frmTalumo/txtPFSB(4)"},
        {"122", Qt::Key_Return, Qt::NoModifier, "frmTalumo/cmdCalcular"},
        {{}, Qt::Key_Return, Qt::NoModifier, "frmResultados/cmdContinuacao"},
        {{}, Qt::Key_Return, Qt::NoModifier, "frmResultados/cmdCalcNov"},
        {{}, Qt::Key_Return, Qt::NoModifier, "frmTalumo/txtPFSB(1)"},
        {"36", Qt::Key_Return, Qt::NoModifier, "frmTalumo/txtPFSB(2)"},
        {"44", Qt::Key_Return, Qt::NoModifier, "frmTalumo/txtPFSB(3)"},
        {"98", Qt::Key_Return, Qt::NoModifier, "frmTalumo/txtPFSB(4)"},
        // The access key of "&Calcular" from inside the last box, before Enter moved on.
        {"128", Qt::Key_C, Qt::AltModifier, "frmResultados/cmdContinuacao"},
    };
    for (const Step& s : run) {
        // The text goes to whichever control has the focus, which the step before has already
        // confirmed.
        if (!s.typed.isEmpty())
            WindowFixture::type(s.typed);
        press(s.key, s.modifiers);
        // An access key presses its button after a short animation.
        QTRY_COMPARE(focusedControl(), s.focus);
    }
    // The second set, 36, 44, 98 and 128, gives a logit of -0.7856 and so a probability of 0.3131.
    // Seeing it here shows that the new entries were used and not the first ones.
    const QString mark = QLocale::system().decimalPoint();
    QCOMPARE(r.resultados().lblResultProb->text(),
             QStringLiteral("0") + mark + QStringLiteral("3131"));
    // The last box was left by an access key and not by Enter, so this confirms that its text
    // still reached the calculation.
    QCOMPARE(r.resultados().lblMostMed[4]->text(), QStringLiteral("128"));
    QVERIFY(f.ops.boxes.isEmpty());
}

void AccessibilityTest::backtabReachesEveryControl_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<QStringList>("controls"); // each one a stop
    QTest::addColumn<QStringList>("group");    // radio buttons: one stop for the group

    QTest::newRow("opening") << Scene::Opening << QStringList{"cmdEntra"} << QStringList{};
    // The names are in alphabetical order for reading only; both lists are sorted before they are
    // compared.
    QTest::newRow("main") << Scene::Main
                          << QStringList{"cmdCalcular", "cmdLimpar",  "cmdSair",   "txtPFSB(1)",
                                         "txtPFSB(2)",  "txtPFSB(3)", "txtPFSB(4)"}
                          << QStringList{"optPFSB(1)", "optPFSB(2)", "optPFSB(3)", "optPFSB(4)"};
    QTest::newRow("results page 1")
        << Scene::ResultsPage1 << QStringList{"cmdContinuacao"} << QStringList{};
    QTest::newRow("results page 2")
        << Scene::ResultsPage2 << QStringList{"cmdCalcNov", "cmdSair"} << QStringList{};
    QTest::newRow("about") << Scene::About << QStringList{"cmdEntra"} << QStringList{};
    // In the help all the stops belong to one group: the eleven topics count as a single stop, and
    // there is no other control to reach.
    QStringList topics;
    for (int k = 1; k <= 11; ++k)
        topics << QStringLiteral("optAjuda(%1)").arg(k);
    QTest::newRow("help") << Scene::Help << QStringList{} << topics;
}

// Shift+Tab goes round every control of the window and comes back (in an entry box Tab moves
// as Enter does, so Shift+Tab is the way out of the boxes to the options and the commands).
void AccessibilityTest::backtabReachesEveryControl()
{
    QFETCH(Scene, scene);
    QFETCH(QStringList, controls);
    QFETCH(QStringList, group);

    FormWindow* window = reach(scene);
    QWidget* start = WindowFixture::focused();
    QVERIFY(start);
    QCOMPARE(start->window(), window);
    QStringList seen;
    QWidget* w = start;
    // The limit ends the loop if the focus never comes back to where it started; the comparison
    // after the loop then fails instead of the test hanging. The longest round expected here is
    // the main window's: seven controls and one option group, eight presses.
    for (int i = 0; i < 40; ++i) {
        // The name is noted before the key is pressed, so the starting control is listed once and
        // the return to it is not listed again. In the opening window that leaves just cmdEntra
        // after one press.
        seen << w->objectName();
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        w = WindowFixture::focused();
        QVERIFY(w);
        QCOMPARE(w->window(), window);
        if (w == start)
            break;
    }
    QCOMPARE(w, start);
    // The group's stops are counted before its names are taken out of the list below; after that
    // they could no longer be seen. Which button of the group takes the focus is left open, but it
    // must be exactly one.
    int groupStops = 0;
    for (const QString& name : seen)
        groupStops += group.contains(name) ? 1 : 0;
    QCOMPARE(groupStops, group.isEmpty() ? 0 : 1);
    seen.erase(std::remove_if(seen.begin(), seen.end(),
                              [&](const QString& n) { return group.contains(n); }),
               seen.end());
    // Sorting drops the order of the stops but keeps duplicates, so a control visited twice in one
    // round still fails.
    seen.sort();
    controls.sort();
    QCOMPARE(seen, controls);
}

// In the figure options, the arrow keys choose the next or previous figure and show it.
void AccessibilityTest::arrowKeysChooseTheFigure()
{
    reach(Scene::Main);
    frmTalumo& main = f.registry->talumo();
    main.optPFSB[1]->setFocus();
    WindowFixture::settle();
    // Each move starts from the option where the last one ended: 1, down to 2, right to 4, up to
    // 3, left to 1. That is a round through a square with 1 above 2 on the left and 3 above 4 on
    // the right.
    const QList<std::pair<Qt::Key, int>> moves{
        {Qt::Key_Down, 2}, {Qt::Key_Right, 4}, {Qt::Key_Up, 3}, {Qt::Key_Left, 1}};
    for (const auto& [key, k] : moves) {
        press(key);
        const auto i = static_cast<std::size_t>(k);
        // One arrow press has to do three things at once: check the option, move the focus to it,
        // and put its picture in the viewer.
        QVERIFY2(main.optPFSB[i]->isChecked(), qPrintable(QString::number(k)));
        QCOMPARE(WindowFixture::focused(), main.optPFSB[i]);
        QCOMPARE(main.imgPFSB->picture(), f.registry->entrada().figure(k));
    }
}

void AccessibilityTest::accessKeys_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<QString>("button"); // the button the key presses
    QTest::addColumn<int>("key");        // with Alt
    QTest::addColumn<QString>(
        "focus");                    // window/control then holding the focus; "": the window closed
    QTest::addColumn<bool>("asked"); // whether the exit confirmation came up

    QTest::newRow("opening: Alt+C enters")
        << Scene::Opening << "cmdEntra" << int(Qt::Key_C) << "frmTalumo/txtPFSB(1)" << false;
    // Which window comes back to the front is the window manager's choice.
    QTest::newRow("about: Alt+O closes")
        << Scene::About << "cmdEntra" << int(Qt::Key_O) << "" << false;
    QTest::newRow("main: Alt+C calculates") << Scene::Main << "cmdCalcular" << int(Qt::Key_C)
                                            << "frmResultados/cmdContinuacao" << false;
    QTest::newRow("main: Alt+L clears")
        << Scene::Main << "cmdLimpar" << int(Qt::Key_L) << "frmTalumo/txtPFSB(1)" << false;
    // The question is answered with no, so the program stays open and the row expects the focus in
    // the first box.
    QTest::newRow("main: Alt+R asks to leave")
        << Scene::Main << "cmdSair" << int(Qt::Key_R) << "frmTalumo/txtPFSB(1)" << true;
    QTest::newRow("results page 2: Alt+C calculates again")
        << Scene::ResultsPage2 << "cmdCalcNov" << int(Qt::Key_C) << "frmTalumo/txtPFSB(1)" << false;
    // The same button name and key as in the main window, but here leaving raises no question.
    QTest::newRow("results page 2: Alt+R leaves the results")
        << Scene::ResultsPage2 << "cmdSair" << int(Qt::Key_R) << "frmTalumo/txtPFSB(1)" << false;
}

void AccessibilityTest::accessKeys()
{
    QFETCH(Scene, scene);
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(QString, focus);
    QFETCH(bool, asked);

    FormWindow* window = reach(scene);
    const WindowId id = window->id(); // the window may be gone once the button has run
    // The values give Alt+C something to calculate from, and give the check at the end something
    // that must have been cleared.
    if (scene == Scene::Main)
        f.fill(kValues);
    // The guarded pointer turns null if the button is destroyed along with its window, which the
    // check after the key press relies on.
    QPointer<QAbstractButton> pressed = window->findChild<QAbstractButton*>(button);
    QVERIFY(pressed);
    // The answer has to be in place before the key is pressed, since a question may come up while
    // the key is still being handled.
    f.ops.answers = {false};
    // The key clicks the button at once, as Enter does.
    press(Qt::Key(key), Qt::AltModifier);
    QVERIFY(!pressed || !pressed->isDown());
    // For a window that closes, the registry is asked by id, because the window pointer may no
    // longer be valid.
    if (focus.isEmpty())
        QVERIFY(!f.registry->isShown(id));
    else
        QCOMPARE(focusedControl(), focus);
    // Only boxes marked as questions count here; another kind of message would not make this true.
    const bool question = std::any_of(f.ops.boxes.begin(), f.ops.boxes.end(),
                                      [](const auto& b) { return b.question; });
    QCOMPARE(question, asked);
    // Both commands empty the entries. The fourth box is the one looked at, as the last of those
    // filled before.
    if (button == QLatin1String("cmdLimpar") || button == QLatin1String("cmdCalcNov"))
        QVERIFY(f.registry->talumo().txtPFSB[4]->text().isEmpty());
}

// "Contin&uação..." and the menu "Aj&uda" share Alt+U. Qt then takes turns between them: the
// first press puts the focus on the button without pressing it, and Enter presses it.
void AccessibilityTest::sharedAccessKeyOfContinuacao()
{
    FormWindow* window = reach(Scene::ResultsPage1);
    frmResultados& results = f.registry->resultados();
    press(Qt::Key_U, Qt::AltModifier);
    // Having the focus is all that the first press may bring about; the checks after it make sure
    // that the page has not changed.
    QCOMPARE(focusedControl(), QStringLiteral("frmResultados/cmdContinuacao"));
    QVERIFY(!results.cmdContinuacao->isDown());
    QVERIFY(results.cmdContinuacao->isEnabled()); // still on page 1
    press(Qt::Key_Return);
    QCOMPARE(focusedControl(), QStringLiteral("frmResultados/cmdCalcNov"));
    // The panel with index 3 shows on page 2, so its visibility confirms the turn of the page
    // apart from the focus.
    QVERIFY(results.pnlResult[3]->isVisibleTo(window));
}

void AccessibilityTest::menusByKeyboard_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<int>("menuKey"); // with Alt
    QTest::addColumn<int>("itemKey"); // in the open menu
    QTest::addColumn<QString>("focus");

    QTest::newRow("main: Arquivo, Calcular")
        << Scene::Main << int(Qt::Key_A) << int(Qt::Key_C) << "frmResultados/cmdContinuacao";
    QTest::newRow("main: Arquivo, Limpar")
        << Scene::Main << int(Qt::Key_A) << int(Qt::Key_L) << "frmTalumo/txtPFSB(1)";
    QTest::newRow("main: Ajuda, Ajuda")
        << Scene::Main << int(Qt::Key_U) << int(Qt::Key_A) << "frmAjuda/optAjuda(1)";
    // The about box is the opening window again, hence the focus on frmEntrada/cmdEntra.
    QTest::newRow("main: Ajuda, Sobre")
        << Scene::Main << int(Qt::Key_U) << int(Qt::Key_S) << "frmEntrada/cmdEntra";
    // The menu is opened with Alt+A, so the letter U is looked up among its items and does not
    // meet the shared Alt+U of the button and the Ajuda menu.
    QTest::newRow("results: Arquivo, Continuação")
        << Scene::ResultsPage1 << int(Qt::Key_A) << int(Qt::Key_U) << "frmResultados/cmdCalcNov";
    QTest::newRow("results page 2: Arquivo, Calcular Novamente")
        << Scene::ResultsPage2 << int(Qt::Key_A) << int(Qt::Key_C) << "frmTalumo/txtPFSB(1)";
}

// Alt and a menu's letter opens it; the letter of an item then chooses the item.
void AccessibilityTest::menusByKeyboard()
{
    QFETCH(Scene, scene);
    QFETCH(int, menuKey);
    QFETCH(int, itemKey);
    QFETCH(QString, focus);

    reach(scene);
    if (scene == Scene::Main)
        f.fill(kValues);
    press(Qt::Key(menuKey), Qt::AltModifier);
    QWidget* menu = QApplication::activePopupWidget();
    // A cast of a null pointer gives null, so this covers both no popup at all and a popup that is
    // not a menu.
    QVERIFY2(qobject_cast<QMenu*>(menu), "no menu opened");
    // An open menu is a window of its own that takes the keys, so the letter is sent straight to
    // it, without Alt.
    QTest::keyClick(menu, Qt::Key(itemKey));
    WindowFixture::settle();
    // Choosing an item must also close the menu; one left open would still be the active popup.
    QVERIFY(!QApplication::activePopupWidget());
    QTRY_COMPARE(focusedControl(), focus);
}

// Creates a QApplication before the tests run, which widgets need. The include after it brings in
// the meta-object code, as the Q_OBJECT class is defined in this source file.
QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
