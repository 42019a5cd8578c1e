// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The help window: its layout, every topic as the topic display leaves it, the ways an option
// becomes selected, opening and reopening, "Sair" and "&Sobre".
#include "support/window_fixture.h"

#include "windows/frm_ajuda.h"
#include "windows/frm_resultados.h"
#include "windows/layout.h"

#include <QMenuBar>
#include <QPointer>
#include <QRadioButton>

using namespace talumo::app;
using namespace talumo::windows;

namespace {

// Builds the long runs of blanks from a count, so that each run in the texts below can be read as
// a number instead of being counted by eye.
QString spaces(int n)
{
    // The braces pick the QString constructor that takes a count and a character, so spaces(3) is
    // three blanks and spaces(0) is an empty string.
    return {n, QLatin1Char(' ')};
}

// The long texts, put together here a second way, from their parts and runs of spaces.
const QString kDefinition1 = QStringLiteral("PalMD-PalME é a distância do  forame  Palatino   "
                                            "Maior Direito  ao  forame Palatino Maior Esquerdo.");
// The double blanks inside these definitions are part of the text: longTextCounts() compares
// captions character for character, so closing one up makes its row fail.
const QString kDefinition2 =
    QStringLiteral("Fi-Enp  é  a  distância  da  fosse  incisiva à  Espinha nasal posterior.");
const QString kDefinition3 =
    QStringLiteral("SfzD-SfzE é a distância da Sutura  fronto - zigomática Direita à Sutura fronto "
                   "- zi- gomática Esquerda.");
const QString kDefinition4 =
    QStringLiteral("B-L é a distância do ponto craniométrico  Bregma  ao Lambda.");
// 33 characters, a run of 34 blanks and 33 more make the 100 that longTextCounts_data() gives for
// this text. The run separates the two lines that textsFitTheirBoxes() expects on screen.
const QString kLogit = QStringLiteral("Logito= 33,9680 - 0.1522x(Fi-Enp)") + spaces(34) +
                       QStringLiteral("-0.2236x(SfzDSfzE) - 0.0480x(B-L)");
// Starts with an indent of 7 blanks and has one long inner run of 86. Both belong to the 342
// characters expected of the caption.
const QString kObjective =
    spaces(7) +
    QStringLiteral(
        "O objetivo do Programa é iden- tificar o  sexo  através  das  medidas PalMD-PalME,  "
        "Fi-Enp,  SfzD-SfzE e  B-L,  tendo  em  média  82,7%  de acerto na Regressão Lo") +
    spaces(86) +
    QStringLiteral(
        "Pode  ser  utilizado   no serviço de  Antropologia  e  I.M.L.  com alta confiabilidade.");
// After the indent of 10 blanks come five inner runs, of 136, 131, 165, 42 and 28 blanks.
// fixedTexts() expects five line breaks in the shown text, one for each inner run.
const QString kHowTo =
    spaces(10) +
    QStringLiteral(
        "Para utilizar o programa, o comprimento de PalMD- PalME, Fi-Enp, SfzD-SfzE e B-L que "
        "deverá ser medido.") +
    spaces(136) +
    QStringLiteral(
        "O valor em milímetro será solicitado pelo programa. Em seguida deve-se clicar  no  botão "
        "CALCULAR ou ir no menu ARQUIVO  e  esco- lher a opção CALCULAR para realizar o cálculo "
        "da probabilidade.") +
    spaces(131) + QStringLiteral("Aparecerá  a  tela  de RESULTADOS contendo:") + spaces(165) +
    QStringLiteral("1º) Regressão Logística") + spaces(42) +
    QStringLiteral("2º) Função Linear Discriminante") + spaces(28) +
    QStringLiteral("3º) Limite de Confiança");
// Counts as 42 + 24 + 39 + 17 + 15 = 137 characters. The two runs, 24 and 17 blanks, become the
// two line breaks that fixedTexts() looks for, while the double blanks around "Fem=" stay as they
// are.
const QString kFemale = QStringLiteral("  Fem=  - 245.31922 + 2.19388x(PalmDPalmE)") + spaces(24) +
                        QStringLiteral("+ 2.52270x(Fi-Enp) + 2.12090x(SfzDSfzE)") + spaces(17) +
                        QStringLiteral("+ 1.02936x(B-L)");
// Counts as 41 + 19 + 39 + 13 + 15 = 127 characters. A run as short as 13 blanks still has to come
// out as a line break, since fixedTexts() expects two here as well.
const QString kMale = QStringLiteral("Masc=  - 274.00980 + 2.37371x(PalmDPalmE)") + spaces(19) +
                      QStringLiteral("+ 2.40740x(Fi-Enp) + 2.23445x(SfzDSfzE)") + spaces(13) +
                      QStringLiteral("+ 1.06889x(B-L)");

// The six controls the topic display hides first, as letters in this order.
constexpr const char* kContent[] = {"pnlProb",  "pnlFLD", "imgAjuda",
                                    "lblAjuda", "pnlLC",  "lblUtiliza"};
constexpr char kLetters[] = "PFIALU";

// Holds a position and size still in twips. The type is the same QRect as for pixels, so the
// compiler can't tell them apart: pass the result through pixels() before comparing it with a
// widget's geometry.
QRect twips(int left, int top, int width, int height)
{
    return {left, top, width, height};
}
// Converts with pxRect, the same function the geometry checks further down call directly, so table
// rows and direct checks round alike.
QRect pixels(const QRect& t)
{
    return pxRect(t.x(), t.y(), t.width(), t.height());
}

// Counts the displays of topics 1 to 4: each one hides imgAjuda and shows it again.
class ShowCounter : public QObject {
public:
    // Starts at zero with each counter object. onceEachSelection() installs its counter after the
    // window is open, so the display made by opening isn't included.
    int shows = 0;

protected:
    // Watches the object it is installed on, here imgAjuda. It can't count topics 5 to 10, which
    // leave the picture hidden.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        // Returning false passes the event on, so the picture still handles its own show event and
        // the test doesn't alter what it measures.
        return false;
    }
};

} // namespace

// Runs each test against a program state set up afresh. Tests that look at the window as loaded
// call help() alone, while those about its behaviour call open(), which goes through the main
// window's menu. Qt Test finds the private slots by name: a slot ending in _data fills the table
// for the slot of the same name, which then runs once for each row.
class HelpWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Called once, before the first test, when the application object already exists.
    void initTestCase() { prepareForTests(*qApp); }
    // Called before every test function and again before every data row, so no row sees a window
    // or a selection left by the one before.
    void init() { f.reset(); }
    // Called after every test function and data row, also when one has failed, so a question that
    // turns up unasked is reported with the row that caused it.
    void cleanup() { f.verifyNoUnexpectedQuestion(); }

    void window();
    void menus();
    void layout_data();
    void layout();
    void optionsInCreationAndTabOrder();
    void fonts();
    void fixedTexts();
    void longTextCounts_data();
    void longTextCounts();
    void openingShowsTopicOne();
    void topics_data();
    void topics();
    void textsFitTheirBoxes_data();
    void textsFitTheirBoxes();
    void arrowKeysWalkThroughAllTopics();
    void mouseKeysAndFocusSelect();
    void onceEachSelection_data();
    void onceEachSelection();
    void selectingTheShownTopicAgain();
    void backToTopicOneRestoresTheDefinition_data();
    void backToTopicOneRestoresTheDefinition();
    void secondAjudaKeepsTheTopic();
    void reopeningStartsAtTopicOne_data();
    void reopeningStartsAtTopicOne();
    void sobre();
    void figuresComeFromTheOpeningWindow();

private:
    // Goes through the registry each time and creates the window if there is none, which is how
    // layout() and fonts() get one without opening it. After the window has closed, ask exists()
    // instead, because a call here would bring a new one into being.
    frmAjuda& help() { return f.registry->ajuda(); }
    // The program entered and "&Ajuda..." chosen in the main window.
    frmAjuda& open()
    {
        // The program has to be entered first, since the help window is reached through the main
        // window's menu.
        f.enterProgram();
        f.registry->talumo().mnuAjuda->trigger();
        WindowFixture::settle();
        return help();
    }
    // Looks a control up by object name at any depth, so labels inside the panels are found as
    // well as the panels themselves. Names of array members carry their index, as in "lblRot(20)".
    QWidget* control(const QString& name)
    {
        auto* w = help().findChild<QWidget*>(name);
        // A missing name ends the whole test run with a message, so callers use the result without
        // a null check. QVERIFY can't be used here, because it returns without a value.
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    // Sums up which of the six controls a topic left showing, as one string that is easy to
    // compare. Letters come in the order of kContent, so a definition with its picture gives "IA"
    // and not "AI".
    QString visibleContent()
    {
        QString out;
        for (std::size_t i = 0; i < std::size(kContent); ++i) {
            // isHidden() asks about the control's own state and not its ancestors', so a control
            // counts as showing even if a parent or the window isn't on screen.
            if (!control(QString::fromLatin1(kContent[i]))->isHidden())
                out += QLatin1Char(kLetters[i]);
        }
        return out;
    }
    // Selects by click(), which also signals when the option is already checked. Valid for 1 to
    // 11, and 11 closes the window, so a reference to it must not be used once events have been
    // processed.
    void select(int k) { help().optAjuda[static_cast<std::size_t>(k)]->click(); }
    WindowFixture f;
};

void HelpWindowTest::window()
{
    // open() returns a reference into the registry, valid until the window is closed.
    frmAjuda& h = open();
    QVERIFY(h.isVisible());
    QVERIFY(h.isMaximized());
    QCOMPARE(h.windowTitle(), QStringLiteral("T A L U M O  -  Ajuda"));
    QCOMPARE(h.palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    // Both windows it was opened over stay on screen and usable.
    QVERIFY(f.registry->isShown(WindowId::Talumo));
}

void HelpWindowTest::menus()
{
    // Reads the actions of the bar in order, so the position of each menu is tested along with its
    // text.
    const QList<QAction*> top = help().menuBar()->actions();
    QCOMPARE(top.size(), 2);
    QCOMPARE(top.at(0)->text(), QStringLiteral("&Arquivo"));
    QCOMPARE(top.at(0)->menu()->objectName(), QStringLiteral("mnuArquivo"));
    QCOMPARE(top.at(1)->text(), QStringLiteral("Aj&uda"));
    QCOMPARE(top.at(1)->menu()->objectName(), QStringLiteral("mnuAjuda"));
    // Turns a menu into a list of "text=name" entries, with an extra entry after an item that has
    // a shortcut. Comparing with a list of one entry therefore also proves that there is no
    // further item, separator or shortcut.
    const auto items = [](QAction* menu) {
        QStringList out;
        for (QAction* a : menu->menu()->actions()) {
            out << (a->isSeparator() ? QStringLiteral("-") : a->text()) + QLatin1Char('=') +
                       a->objectName();
            if (!a->shortcut().isEmpty())
                out << QStringLiteral("shortcut ") + a->shortcut().toString();
        }
        return out;
    };
    QCOMPARE(items(top.at(0)), QStringList{"Sai&r=mnuSair"});
    QCOMPARE(items(top.at(1)), QStringList{"&Sobre=mnuSobre"});
}

// One row for each control, with its parent, its place relative to that parent in twips, its text
// and its colour. These are the values at load; the topics later move some of the controls.
void HelpWindowTest::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("at"); // twips
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("textColour");
    QTest::addColumn<bool>("sizedToText");

    const QColor navy(0x00, 0x00, 0x80);
    const QColor blue(0x00, 0x00, 0xC0);
    const QColor black(Qt::black);
    // A default-constructed QColor is invalid, and layout() compares the colour only when
    // isValid() says yes.
    const QColor none; // not checked
    // clang-format off
    QTest::newRow("topic frame") << "fraAjuda" << "interior" << twips(6240, 480, 5532, 6612) << "" << navy << false;
    QTest::newRow("option frame") << "Frame3D1" << "interior" << twips(120, 480, 5532, 6612) << "Escolha o tópico"
                                  << navy << false;
    // The load position isn't where the topic shows it: pnlLC sits at 1080, 6000 here and is moved
    // to 840, 1080 by topic 8, as topics_data() states.
    QTest::newRow("limits panel at load") << "pnlLC" << "fraAjuda" << twips(1080, 6000, 3372, 3852) << "" << none << false;
    QTest::newRow("functions panel at load") << "pnlFLD" << "fraAjuda" << twips(4920, 4920, 4692, 1812) << "" << none << false;
    QTest::newRow("probability panel at load") << "pnlProb" << "fraAjuda" << twips(4920, 3720, 2052, 972) << "" << none << false;
    // Unlike the panels, this label loads at the place where topic 10 shows it, 360, 1200, and
    // already holds its text.
    QTest::newRow("how-to at load") << "lblUtiliza" << "fraAjuda" << twips(360, 1200, 4932, 4332) << kHowTo << black << false;
    QTest::newRow("definition at load") << "lblAjuda" << "fraAjuda" << twips(0, 6240, 252, 252) << "" << none << false;
    QTest::newRow("picture at load") << "imgAjuda" << "fraAjuda" << twips(360, 6240, 252, 372) << "" << none << false;
    QTest::newRow("female function") << "lblRot(1)" << "pnlFLD" << twips(0, 0, 4932, 732) << kFemale << black << false;
    QTest::newRow("male function") << "lblRot(0)" << "pnlFLD" << twips(0, 960, 4692, 732) << kMale << black << false;
    // With sizedToText set, layout() compares just the position. The width and height in such a
    // row aren't tested, because the label takes its size from its text and the installed font.
    QTest::newRow("Prob =") << "Label1" << "pnlProb" << twips(0, 288, 636, 240) << "Prob =" << black << true;
    QTest::newRow("numerator e") << "Label2" << "pnlProb" << twips(840, 120, 108, 240) << "e" << black << true;
    QTest::newRow("numerator exponent") << "Label3" << "pnlProb" << twips(960, 0, 600, 240) << "Logito" << black << true;
    QTest::newRow("denominator") << "Label4" << "pnlProb" << twips(720, 600, 456, 240) << "1 + e" << black << true;
    QTest::newRow("denominator exponent") << "Label5" << "pnlProb" << twips(1080, 360, 600, 240) << "Logito" << black << true;
    // clang-format on
    // The confidence-limit table.
    // clang-format off
    QTest::newRow("limits 20") << "lblRot(20)" << "pnlLC" << twips(240, 0, 1308, 240) << "PalmDPalmE:" << black << true;
    QTest::newRow("limits 18") << "lblRot(18)" << "pnlLC" << twips(840, 240, 2244, 240) << "  Fem: 33.22 à 34.47 mm" << black << true;
    QTest::newRow("limits 19") << "lblRot(19)" << "pnlLC" << twips(840, 480, 2208, 240) << "Masc: 35.38 à 36.51 mm" << black << true;
    QTest::newRow("limits 17") << "lblRot(17)" << "pnlLC" << twips(240, 960, 720, 240) << "Fi-Enp:" << black << true;
    QTest::newRow("limits 21") << "lblRot(21)" << "pnlLC" << twips(840, 1200, 2244, 240) << "  Fem: 40.43 à 42.10 mm" << black << true;
    QTest::newRow("limits 22") << "lblRot(22)" << "pnlLC" << twips(840, 1440, 2208, 240) << "Masc: 43.09 à 44.72 mm" << black << true;
    QTest::newRow("limits 23") << "lblRot(23)" << "pnlLC" << twips(240, 2040, 996, 240) << "SfzDSfzE:" << black << true;
    QTest::newRow("limits 24") << "lblRot(24)" << "pnlLC" << twips(840, 2280, 2244, 240) << "  Fem: 91.74 à 94.58 mm" << black << true;
    QTest::newRow("limits 25") << "lblRot(25)" << "pnlLC" << twips(840, 2520, 2208, 240) << "Masc: 97.30 à 99.11 mm" << black << true;
    QTest::newRow("limits 26") << "lblRot(26)" << "pnlLC" << twips(240, 3000, 444, 240) << "B-L:" << black << true;
    QTest::newRow("limits 27") << "lblRot(27)" << "pnlLC" << twips(720, 3240, 2460, 240) << "  Fem: 120.00 à 125.07 mm" << black << true;
    QTest::newRow("limits 5") << "lblRot(5)" << "pnlLC" << twips(720, 3480, 2424, 240) << "Masc: 125.67 à 129.22 mm" << black << true;
    // clang-format on
    // The options: widths per topic, 276 high but 252 for option 7.
    const int widths[] = {0, 1812, 972, 1332, 732, 2052, 3252, 4212, 3372, 3492, 3852, 732};
    // Indexed by option number like widths, so entry 0 is a filler and the loop starts at 1.
    const char* captions[] = {"",
                              "PalMD-PalME",
                              "Fi-Enp",
                              "SfzD-SfzE",
                              "B-L",
                              "Fórmula: Logíto",
                              "Fórmula: Regreção Logística",
                              "Fórmula: Função Linear Discriminante",
                              "Fórmula: Limite de Confiança",
                              "Objetivo do Programa TALUMO",
                              "Como utilizar o Programa TALUMO",
                              "Sair"};
    // The options stand 480 twips apart from 840 down: option 1 at 840, option 7 at 840 + 480 x 6
    // = 3720 and option 11 at 5640. The last one ends at 5916, inside the frame's height of 6612.
    for (int k = 1; k <= 11; ++k) {
        const QString name = QStringLiteral("optAjuda(%1)").arg(k);
        QTest::newRow(qPrintable(name))
            << name << "Frame3D1" << twips(120, 840 + 480 * (k - 1), widths[k], k == 7 ? 252 : 276)
            << QString::fromUtf8(captions[k]) << blue << false;
    }
}

// Checks one control on a window that has been created but not opened. How strictly the geometry
// is compared depends on the kind of control: position alone for self-sizing labels, a minimum
// width for options, the full rectangle for the rest.
void HelpWindowTest::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, at);
    QFETCH(QString, text);
    QFETCH(QColor, textColour);
    QFETCH(bool, sizedToText);

    QWidget* w = control(name); // created hidden, as loaded: no topic shown yet
    QCOMPARE(w->parentWidget()->objectName(), parent);
    if (sizedToText) {
        auto* l = qobject_cast<Label*>(w);
        // Tests the cast and the setting together, so a control that isn't a Label fails here
        // instead of being dereferenced as null.
        QVERIFY(l && l->autoSize());
        QCOMPARE(w->pos(), pixels(at).topLeft());
    } else if (qobject_cast<QRadioButton*>(w)) {
        // An option keeps its place and height; it is as wide as the layout says, or as its
        // caption needs with the installed face.
        QCOMPARE(w->pos(), pixels(at).topLeft());
        QCOMPARE(w->height(), pixels(at).height());
        // An option never ends up narrower than the layout's width, but may be wider. Without the
        // second term the row would fail wherever the installed font makes a caption longer than
        // its box.
        QCOMPARE(w->width(), std::max(pixels(at).width(), w->sizeHint().width()));
    } else {
        QCOMPARE(w->geometry(), pixels(at));
    }
    // Each kind of widget keeps its text under a different accessor. Panels and the picture match
    // none of these branches, so the empty text in their rows isn't compared with anything.
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        QCOMPARE(b->text(), text);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        QCOMPARE(g->title(), text);
    else if (auto* l = qobject_cast<Label*>(w))
        QCOMPARE(l->caption(), text);
    if (textColour.isValid())
        QCOMPARE(w->palette().color(QPalette::WindowText), textColour);
    QVERIFY(w->isEnabled());
}

// Creation order and tab order are tested separately because they differ: the options are created
// from 11 down with some out of sequence, yet Tab has to go from 1 to 11.
void HelpWindowTest::optionsInCreationAndTabOrder()
{
    frmAjuda& h = help();
    QStringList created;
    // children() lists direct children in the order they were added, which makes it a record of
    // the creation order. Other children of the frame are skipped.
    for (QObject* o : h.Frame3D1->children()) {
        if (qobject_cast<QRadioButton*>(o))
            created << o->objectName();
    }
    QStringList expected;
    // Not a plain countdown: 8 and 7 come before 5, 6 and 9. The order is compared exactly, so
    // sorting the creation code breaks this test.
    for (const int k : {11, 10, 8, 7, 5, 6, 9, 4, 3, 2, 1})
        expected << QStringLiteral("optAjuda(%1)").arg(k);
    QCOMPARE(created, expected);
    // The interior holds the topic frame first, then the option frame.
    QStringList frames;
    // Takes every child object, not just the frames, so anything else added straight to the
    // interior makes the comparison fail.
    for (QObject* o : h.interior()->children())
        frames << o->objectName();
    QCOMPARE(frames, (QStringList{"fraAjuda", "Frame3D1"}));

    QStringList chain;
    // The focus chain is a ring through the widgets of the window, so the walk starts at option 1
    // and stops on reaching it again. It needs do-while because the start and end conditions are
    // the same.
    QWidget* w = h.optAjuda[1];
    do {
        // Leaves out widgets in the ring that Tab doesn't stop at, such as labels and panels. What
        // remains has to be the eleven options and nothing else.
        if (w->focusPolicy() & Qt::TabFocus)
            chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != h.optAjuda[1]);
    expected.clear();
    for (int k = 1; k <= 11; ++k)
        expected << QStringLiteral("optAjuda(%1)").arg(k);
    QCOMPARE(chain, expected);
    // One group, none selected at load.
    for (int k = 1; k <= 11; ++k) {
        // autoExclusive() makes options with the same parent one group, so checking one unchecks
        // the others. That none is checked at load matters to opening, which makes the first
        // selection itself.
        QVERIFY(h.optAjuda[static_cast<std::size_t>(k)]->autoExclusive());
        QVERIFY(!h.optAjuda[static_cast<std::size_t>(k)]->isChecked());
    }
    QVERIFY(h.fraAjuda->title().isEmpty());
}

void HelpWindowTest::fonts()
{
    frmAjuda& h = help();
    // Searches all levels, so the family and weight checks also cover the panels, the line and the
    // picture, which the size check further down leaves out.
    for (QWidget* w : h.interior()->findChildren<QWidget*>()) {
        QCOMPARE(w->font().family(), QStringLiteral("MS Serif"));
        QVERIFY2(w->font().bold(), qPrintable(w->objectName()));
        QVERIFY(!w->font().italic());
        // The size for ordinary labels; the branches below replace it for frames, options and the
        // how-to text. lblUtiliza needs naming on its own because it is a Label like those that
        // stay at 9.6.
        double size = 9.6;
        if (qobject_cast<QGroupBox*>(w))
            size = 13.8;
        else if (qobject_cast<QRadioButton*>(w) || w == h.lblUtiliza)
            size = 10.8;
        else if (!qobject_cast<Label*>(w))
            continue; // panels, the line and the picture show no text
        // Sizes such as 9.6 have no exact binary form, so they are compared with a relative
        // tolerance instead of with ==.
        QVERIFY2(qFuzzyCompare(w->font().pointSizeF(), size), qPrintable(w->objectName()));
    }
    // The menu bar is in the system face, as the menus are.
    QCOMPARE(h.menuBar()->font().family(), QStringLiteral("MS Sans Serif"));
    QVERIFY(!h.menuBar()->font().bold());
}

void HelpWindowTest::fixedTexts()
{
    frmAjuda& h = help();
    // The window shows the female constant 245.31922; the estimation computes with 245.1922.
    QVERIFY(h.lblRot[1]->caption().contains(QStringLiteral("- 245.31922 +")));
    // Looks in text() as well as caption(): the first is what the label draws, the second what was
    // assigned to it, and the constant has to survive the conversion.
    QVERIFY(h.lblRot[1]->text().contains(QStringLiteral("- 245.31922 +")));
    // Each long run is a line break on screen; the caption keeps it as written.
    QCOMPARE(h.lblRot[1]->text().count(QLatin1Char('\n')), 2);
    QCOMPARE(h.lblRot[0]->text().count(QLatin1Char('\n')), 2);
    // One break for each of the five long inner runs in kHowTo. The double blanks between words in
    // these texts don't count as breaks.
    QCOMPARE(h.lblUtiliza->text().count(QLatin1Char('\n')), 5);
    QVERIFY(h.lblUtiliza->wordWrap());
    QVERIFY(h.lblAjuda->wordWrap());
    // The options take the desktop's default background; the definitions its window colours.
    const QPalette desktop = QApplication::palette();
    // Compares the option's Window role with the application's Button role for that widget,
    // because the background of an option comes from the button colour. Asking the application at
    // run time keeps the test independent of the desktop's theme.
    QCOMPARE(h.optAjuda[3]->palette().color(QPalette::Window),
             QApplication::palette(h.optAjuda[3]).color(QPalette::Button));
    QCOMPARE(h.lblAjuda->palette().color(QPalette::Window),
             QApplication::palette(h.lblAjuda).color(QPalette::Base));
    QCOMPARE(h.lblAjuda->palette().color(QPalette::WindowText),
             QApplication::palette(h.lblAjuda).color(QPalette::Text));
    // The end points are converted one coordinate at a time, as a line has no rectangle to pass to
    // pixels(). Both have the same height, so the line is horizontal.
    QCOMPARE(h.Line1->from(), QPoint(px(720), px(360)));
    QCOMPARE(h.Line1->to(), QPoint(px(1920), px(360)));
    QCOMPARE(h.Line1->palette().color(QPalette::WindowText), desktop.color(QPalette::WindowText));
    QCOMPARE(h.pnlProb->caption(), QString());
}

// Rows with a topic read a caption that choosing it assigns to lblAjuda. Rows with 0 read labels
// filled at creation, which no selection has to touch.
void HelpWindowTest::longTextCounts_data()
{
    QTest::addColumn<int>("topic"); // 0: a text set at creation
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("characters");
    QTest::newRow("definition 1") << 1 << "lblAjuda" << kDefinition1 << 99;
    QTest::newRow("definition 2") << 2 << "lblAjuda" << kDefinition2 << 72;
    QTest::newRow("definition 3") << 3 << "lblAjuda" << kDefinition3 << 103;
    QTest::newRow("definition 4") << 4 << "lblAjuda" << kDefinition4 << 60;
    QTest::newRow("logit") << 5 << "lblAjuda" << kLogit << 100;
    QTest::newRow("objective") << 9 << "lblAjuda" << kObjective << 342;
    QTest::newRow("how-to") << 0 << "lblUtiliza" << kHowTo << 928;
    QTest::newRow("female function") << 0 << "lblRot(1)" << kFemale << 137;
    QTest::newRow("male function") << 0 << "lblRot(0)" << kMale << 127;
}

void HelpWindowTest::longTextCounts()
{
    QFETCH(int, topic);
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(int, characters);
    // Guards the constants first: a blank lost from an expected text is reported as such, and not
    // as a fault in the window.
    QCOMPARE(text.size(), characters); // the expected text itself is as counted
    open();
    // With topic 0 the window stays at its first topic and the label is read while hidden, which
    // is enough for its caption.
    if (topic)
        select(topic);
    const QString caption = qobject_cast<Label*>(control(label))->caption();
    // The length is compared before the content because a difference in blanks is hard to see in
    // two long strings, while two numbers show it at once.
    QCOMPARE(caption.size(), characters);
    QCOMPARE(caption, text);
}

void HelpWindowTest::openingShowsTopicOne()
{
    frmAjuda& h = open();
    QVERIFY(h.optAjuda[1]->isChecked());
    // The focus matters as much as the check mark: the arrow keys start from the focused option.
    QCOMPARE(WindowFixture::focused(), h.optAjuda[1]);
    QCOMPARE(h.fraAjuda->title(), QStringLiteral("PalMD-PalME"));
    QCOMPARE(visibleContent(), QStringLiteral("IA"));
    QCOMPARE(h.lblAjuda->caption(), kDefinition1);
    QCOMPARE(h.imgAjuda->picture(), f.registry->entrada().figure(1));
    // Asked after entrada() has been used for its figure, so it also shows that fetching a figure
    // doesn't put that window on screen.
    QVERIFY(!f.registry->isShown(WindowId::Entrada));
}

// What each topic leaves behind. The titles are texts of their own and not copies of the option
// captions: those of topics 6, 9 and 10 differ from the captions in layout_data().
void HelpWindowTest::topics_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("visible"); // letters of kLetters
    QTest::addColumn<QRect>("at");        // twips of the one placed control (lblAjuda for 1 to 4)
    QTest::addColumn<QString>("caption"); // of lblAjuda, when shown

    // Topics 1 to 4 share one place for the definition. Topics 5 and 9 move the same label
    // elsewhere, so going back to a definition has to set this place again.
    const QRect definition = twips(1440, 1080, 2772, 972);
    // clang-format off
    QTest::newRow("1 PalMD-PalME") << 1 << "PalMD-PalME" << "IA" << definition << kDefinition1;
    QTest::newRow("2 Fi-Enp") << 2 << "Fi-Enp" << "IA" << definition << kDefinition2;
    QTest::newRow("3 SfzD-SfzE") << 3 << "SfzD-SfzE" << "IA" << definition << kDefinition3;
    QTest::newRow("4 B-L") << 4 << "B-L" << "IA" << definition << kDefinition4;
    QTest::newRow("5 logit") << 5 << "Fórmula: Logíto" << "A" << twips(480, 3000, 4572, 492) << kLogit;
    QTest::newRow("6 logistic regression") << 6 << "Fórmula: Regressão Logística" << "P"
                                           << twips(1500, 3000, 2052, 972) << "";
    QTest::newRow("7 discriminant functions") << 7 << "Fórmula: Função Linear Discriminante" << "F"
                                              << twips(360, 2280, 4692, 1812) << "";
    QTest::newRow("8 confidence limits") << 8 << "Fórmula: Limite de Confiança" << "L"
                                         << twips(840, 1080, 3372, 3852) << "";
    QTest::newRow("9 objective") << 9 << "Objetivo do Programa: TALUMO" << "A"
                                 << twips(960, 1560, 3372, 2292) << kObjective;
    QTest::newRow("10 how to use") << 10 << "Como utilizar o Programa: TALUMO" << "U"
                                   << twips(360, 1200, 4932, 4332) << "";
    // The empty columns are fillers. topics() returns early for 11, before it compares any of
    // them.
    QTest::newRow("11 Sair") << 11 << "" << "" << QRect() << "";
    // clang-format on
}

void HelpWindowTest::topics()
{
    QFETCH(int, k);
    QFETCH(QString, title);
    QFETCH(QString, visible);
    QFETCH(QRect, at);
    QFETCH(QString, caption);

    frmAjuda& h = open();
    // Opening already shows topic 1, so row 1 goes by way of topic 10 first. Every row thereby
    // starts from a different topic and has something to change.
    select(k == 1 ? 10 : 1); // from another topic
    const QString before = h.fraAjuda->title();
    // A guarded pointer turns null when the window is destroyed, so the end of its life can be
    // tested without touching freed memory.
    QPointer<frmAjuda> window(&h);
    select(k);
    QVERIFY(h.optAjuda[static_cast<std::size_t>(k)]->isChecked());
    if (k == 11) {
        // Closed at once; the title was left as it was.
        QCOMPARE(h.fraAjuda->title(), before);
        // The registry forgets the window at once, but the object lives on until events are
        // processed. That is why the title can still be read above and the pointer is tested only
        // after settle().
        QVERIFY(!f.registry->exists(WindowId::Ajuda));
        WindowFixture::settle();
        QVERIFY(window.isNull());
        QVERIFY(f.registry->isShown(WindowId::Talumo));
        return;
    }
    QCOMPARE(h.fraAjuda->title(), title);
    QCOMPARE(visibleContent(), visible);
    QWidget* placed = nullptr;
    // Finds the one placed control from the letters. For "IA" the picture is passed over, leaving
    // lblAjuda; its geometry is checked separately below.
    for (std::size_t i = 0; i < std::size(kContent); ++i) {
        if (visible.contains(QLatin1Char(kLetters[i])) && kLetters[i] != 'I')
            placed = control(QString::fromLatin1(kContent[i]));
    }
    QVERIFY(placed);
    QCOMPARE(placed->geometry(), pixels(at));
    if (placed == h.lblAjuda) {
        QCOMPARE(h.lblAjuda->caption(), caption);
        QVERIFY(qFuzzyCompare(h.lblAjuda->font().pointSizeF(), 9.6));
    }
    if (k <= 4) {
        // The picture has the same box for all four definitions. It ends at 2160 + 3852 = 6012
        // twips, within the frame's height of 6612.
        QCOMPARE(h.imgAjuda->geometry(), pxRect(720, 2160, 4212, 3852));
        QCOMPARE(h.imgAjuda->picture(), f.registry->entrada().figure(k));
        QCOMPARE(h.imgAjuda->rendered().size(), pxRect(0, 0, 4212, 3852).size());
    }
    // Everything shown lies inside the topic frame, below its caption.
    const QRect inside =
        h.fraAjuda->rect().adjusted(0, QFontMetrics(h.fraAjuda->font()).height(), 0, 0);
    // Goes through all six controls and not just the placed one, so the picture is tested against
    // the frame too. contains() demands that the whole rectangle lies inside.
    for (const char* name : kContent) {
        QWidget* w = control(QString::fromLatin1(name));
        if (!w->isHidden())
            QVERIFY2(inside.contains(w->geometry()), name);
    }
    QVERIFY(!f.registry->isShown(WindowId::Entrada));
}

// Rows give a line count where the number of lines is fixed, and 0 where it is enough that the
// text doesn't overflow its box.
void HelpWindowTest::textsFitTheirBoxes_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("lines"); // 0: any number that fits
    QTest::newRow("definition 1") << 1 << "lblAjuda" << 4;
    QTest::newRow("definition 2") << 2 << "lblAjuda" << 0;
    QTest::newRow("definition 3") << 3 << "lblAjuda" << 4;
    QTest::newRow("definition 4") << 4 << "lblAjuda" << 0;
    QTest::newRow("logit, two lines") << 5 << "lblAjuda" << 2;
    QTest::newRow("female function, three lines") << 7 << "lblRot(1)" << 3;
    QTest::newRow("male function, three lines") << 7 << "lblRot(0)" << 3;
    QTest::newRow("objective") << 9 << "lblAjuda" << 0;
    QTest::newRow("how-to") << 10 << "lblUtiliza" << 0;
}

void HelpWindowTest::textsFitTheirBoxes()
{
    QFETCH(int, k);
    QFETCH(QString, label);
    QFETCH(int, lines);
    open();
    select(k);
    auto* l = qobject_cast<Label*>(control(label));
    QVERIFY(l->isVisible());
    // Asks the label for the height its wrapped text needs at its present width, so the answer
    // depends on the installed font and has to be taken after the topic has set the geometry.
    const int needed = l->heightForWidth(l->width());
    QVERIFY2(needed <= l->height(),
             qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(l->height())));
    if (lines) {
        const int lineHeight = QFontMetrics(l->font()).lineSpacing();
        // Adding half a line before the integer division rounds to the nearest count. With a line
        // height of 16, a needed height of 34 gives (34 + 8) / 16 = 2, so a few pixels of margin
        // don't change the result.
        QCOMPARE((needed + lineHeight / 2) / lineHeight, lines);
    }
}

void HelpWindowTest::arrowKeysWalkThroughAllTopics()
{
    frmAjuda& h = open();
    QCOMPARE(WindowFixture::focused(), h.optAjuda[1]);
    // The selection must not wrap round to option 11, which would close the window.
    WindowFixture::key(Qt::Key_Up); // nothing above the first option
    QVERIFY(h.optAjuda[1]->isChecked());
    QCOMPARE(h.fraAjuda->title(), QStringLiteral("PalMD-PalME"));
    const QStringList titles{"Fi-Enp",
                             "SfzD-SfzE",
                             "B-L",
                             "Fórmula: Logíto",
                             "Fórmula: Regressão Logística",
                             "Fórmula: Função Linear Discriminante",
                             "Fórmula: Limite de Confiança",
                             "Objetivo do Programa: TALUMO",
                             "Como utilizar o Programa: TALUMO"};
    // Topic k has its title at index k - 2, as the list starts with topic 2: index 0 for k = 2,
    // index 8 for k = 10. Option 11 is left out because arriving there closes the window.
    for (int k = 2; k <= 10; ++k) {
        WindowFixture::key(Qt::Key_Down);
        QCOMPARE(WindowFixture::focused(), h.optAjuda[static_cast<std::size_t>(k)]);
        QVERIFY(h.optAjuda[static_cast<std::size_t>(k)]->isChecked());
        QCOMPARE(h.fraAjuda->title(), titles.at(k - 2));
    }
    // Back up one and down again, then on to "Sair".
    WindowFixture::key(Qt::Key_Up);
    // Index 7 is topic 9, one above the topic 10 where the loop ended.
    QCOMPARE(h.fraAjuda->title(), titles.at(7));
    QCOMPARE(visibleContent(), QStringLiteral("A"));
    WindowFixture::key(Qt::Key_Down);
    QCOMPARE(visibleContent(), QStringLiteral("U"));
    // From option 10 the arrow reaches option 11, and being selected that way closes the window
    // just as a click does. From here on h must not be used, so the checks ask the registry.
    WindowFixture::key(Qt::Key_Down);
    WindowFixture::settle();
    QVERIFY(!f.registry->exists(WindowId::Ajuda));
    QVERIFY(f.registry->isShown(WindowId::Talumo));
    // Closing the help window must not end the program.
    QVERIFY(!f.registry->ended());
}

void HelpWindowTest::mouseKeysAndFocusSelect()
{
    frmAjuda& h = open();
    QTest::mouseClick(h.optAjuda[8], Qt::LeftButton);
    QVERIFY(h.optAjuda[8]->isChecked());
    QCOMPARE(visibleContent(), QStringLiteral("L"));
    // The group is one tab stop, as on the desktop: Tab keeps the focus on the selected option.
    QCOMPARE(WindowFixture::focused(), h.optAjuda[8]);
    WindowFixture::key(Qt::Key_Tab);
    QCOMPARE(WindowFixture::focused(), h.optAjuda[8]);
    QCOMPARE(visibleContent(), QStringLiteral("L"));
    // The focus placed on an option by the program selects it.
    f.registry->focus(h.optAjuda[9]);
    QCOMPARE(WindowFixture::focused(), h.optAjuda[9]);
    QVERIFY(h.optAjuda[9]->isChecked());
    QCOMPARE(h.fraAjuda->title(), QStringLiteral("Objetivo do Programa: TALUMO"));
    // Goes back to an option that was selected before, to show that placing the focus works in
    // both directions and not just on a first visit.
    f.registry->focus(h.optAjuda[8]);
    QVERIFY(h.optAjuda[8]->isChecked());
    QCOMPARE(visibleContent(), QStringLiteral("L"));
    // Space on the focused option selects it again.
    WindowFixture::key(Qt::Key_Space);
    QCOMPARE(visibleContent(), QStringLiteral("L"));
    QTest::mouseClick(h.optAjuda[11], Qt::LeftButton);
    WindowFixture::settle();
    QVERIFY(!f.registry->exists(WindowId::Ajuda));
}

// Covers the ways a selection can come about. All rows use topics 1 to 4, because the counter sees
// nothing but displays of the picture. "down" needs 2 and "space" needs 1, since both start from
// the focused first option.
void HelpWindowTest::onceEachSelection_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("k");
    QTest::newRow("mouse on another option") << "mouse" << 3;
    QTest::newRow("mouse on the option shown") << "mouse" << 1;
    QTest::newRow("click() from code") << "click" << 2;
    QTest::newRow("click() on the option shown") << "click" << 1;
    QTest::newRow("setChecked from code") << "checked" << 4;
    QTest::newRow("arrow key") << "down" << 2;
    QTest::newRow("focus placed on it") << "focus" << 3;
    QTest::newRow("space on the option shown") << "space" << 1;
    QTest::newRow("pressed, dragged off and released, then setChecked") << "press-off" << 2;
}

// One selection can reach the window by several routes, as a mouse click on another option both
// toggles and clicks it. The topic must still be displayed once, and not once for each signal.
void HelpWindowTest::onceEachSelection()
{
    QFETCH(QString, how);
    QFETCH(int, k);
    frmAjuda& h = open();
    QCOMPARE(WindowFixture::focused(), h.optAjuda[1]);
    ShowCounter counter;
    // Installed after open(), so the count starts from zero with topic 1 on display.
    h.imgAjuda->installEventFilter(&counter);
    QRadioButton* o = h.optAjuda[static_cast<std::size_t>(k)];
    if (how == QLatin1String("mouse"))
        QTest::mouseClick(o, Qt::LeftButton);
    else if (how == QLatin1String("click"))
        o->click();
    else if (how == QLatin1String("checked"))
        o->setChecked(true);
    else if (how == QLatin1String("down"))
        WindowFixture::key(Qt::Key_Down);
    else if (how == QLatin1String("focus"))
        f.registry->focus(o);
    else if (how == QLatin1String("space"))
        WindowFixture::key(Qt::Key_Space);
    else if (how == QLatin1String("press-off")) {
        // A press released 20 pixels outside the option isn't a click: nothing gets checked or
        // displayed. The setChecked() that follows must still count as one, so the abandoned press
        // may neither swallow that display nor add a second.
        QTest::mousePress(o, Qt::LeftButton);
        QTest::mouseMove(o, QPoint(-20, -20));
        QTest::mouseRelease(o, Qt::LeftButton, {}, QPoint(-20, -20));
        QVERIFY(!o->isChecked());
        QCOMPARE(counter.shows, 0);
        o->setChecked(true);
    }
    // Events are processed before counting, so a second display that was merely put off would be
    // caught as well.
    WindowFixture::settle();
    QVERIFY(o->isChecked());
    QCOMPARE(counter.shows, 1);
    // A later click on the same option is a new selection, shown once more.
    o->click();
    // The option is already checked, so this click toggles nothing, and the display has to come
    // from the click itself.
    QCOMPARE(counter.shows, 2);
    h.imgAjuda->removeEventFilter(&counter);
}

void HelpWindowTest::selectingTheShownTopicAgain()
{
    frmAjuda& h = open();
    select(3);
    // Disturb what topic 3 shows; choosing it again shows it again the same way.
    h.lblAjuda->setCaption(QStringLiteral("x"));
    // The picture is hidden and a panel of another topic shown, so the next display has to undo
    // both kinds of change. "IA" below proves that it hides the panel as well as showing the
    // picture.
    h.imgAjuda->setVisible(false);
    h.pnlLC->setVisible(true);
    QTest::mouseClick(h.optAjuda[3], Qt::LeftButton);
    QCOMPARE(h.lblAjuda->caption(), kDefinition3);
    QCOMPARE(visibleContent(), QStringLiteral("IA"));
    QCOMPARE(h.imgAjuda->picture(), f.registry->entrada().figure(3));
}

// Topics 4, 5 and 9 put their own text in lblAjuda, and 5 and 9 also move it. The paths go through
// them, the longest also through topics that leave the label hidden, before returning to topic 1.
void HelpWindowTest::backToTopicOneRestoresTheDefinition_data()
{
    QTest::addColumn<QList<int>>("path");
    QTest::newRow("4, 5, 1") << QList<int>{4, 5, 1};
    QTest::newRow("9, 1") << QList<int>{9, 1};
    QTest::newRow("5, 9, 6, 7, 8, 10, 1") << QList<int>{5, 9, 6, 7, 8, 10, 1};
}

void HelpWindowTest::backToTopicOneRestoresTheDefinition()
{
    QFETCH(QList<int>, path);
    frmAjuda& h = open();
    for (const int k : path) {
        select(k);
        // Checked in passing because the state is gone once the path moves on. The other stops are
        // covered by topics().
        if (k == 5) {
            // The logit text stands alone, two lines high.
            QCOMPARE(visibleContent(), QStringLiteral("A"));
            QCOMPARE(h.lblAjuda->geometry(), pxRect(480, 3000, 4572, 492));
        }
    }
    QCOMPARE(visibleContent(), QStringLiteral("IA"));
    QCOMPARE(h.lblAjuda->geometry(), pxRect(1440, 1080, 2772, 972));
    QCOMPARE(h.imgAjuda->geometry(), pxRect(720, 2160, 4212, 3852));
    QCOMPARE(h.lblAjuda->caption(), kDefinition1);
    QCOMPARE(h.imgAjuda->picture(), f.registry->entrada().figure(1));
}

void HelpWindowTest::secondAjudaKeepsTheTopic()
{
    frmAjuda& h = open();
    select(8);
    f.registry->talumo().mnuAjuda->trigger();
    WindowFixture::settle();
    // Compares addresses: the second command must find the existing window, not build another that
    // would start at topic 1.
    QCOMPARE(&help(), &h);
    QVERIFY(h.optAjuda[8]->isChecked());
    QCOMPARE(visibleContent(), QStringLiteral("L"));
    // From the results window too.
    f.calculate({"34", "41", "93", "122"});
    // The results window exists once a calculation has been made, hence the four measurements
    // entered first.
    f.registry->resultados().mnuAjuda->trigger();
    WindowFixture::settle();
    QCOMPARE(&help(), &h);
    QCOMPARE(h.fraAjuda->title(), QStringLiteral("Fórmula: Limite de Confiança"));
    QVERIFY(h.isVisible());
}

// Combines each way of closing with a window to reopen from. Topic 7 is chosen before closing, so
// a selection carried over would show.
void HelpWindowTest::reopeningStartsAtTopicOne_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("from");
    QTest::newRow("Sair item, reopened from the main window") << "menu"
                                                              << "main";
    QTest::newRow("close command, reopened from the results window") << "close"
                                                                     << "results";
    QTest::newRow("option Sair, reopened from the results window") << "option"
                                                                   << "results";
}

void HelpWindowTest::reopeningStartsAtTopicOne()
{
    QFETCH(QString, how);
    QFETCH(QString, from);
    open();
    select(7);
    // Whether the old window is gone is tested through this pointer and not by comparing
    // addresses, since a new window could be given the same address.
    QPointer<frmAjuda> first(&help());
    if (how == QLatin1String("menu"))
        help().mnuSair->trigger();
    else if (how == QLatin1String("close"))
        help().close();
    else
        select(11);
    WindowFixture::settle();
    QVERIFY(first.isNull());
    QVERIFY(!f.registry->exists(WindowId::Ajuda));
    QVERIFY(!f.registry->ended());
    if (from == QLatin1String("main")) {
        f.registry->talumo().mnuAjuda->trigger();
    } else {
        f.calculate({"34", "41", "93", "122"});
        f.registry->resultados().mnuAjuda->trigger();
    }
    WindowFixture::settle();
    frmAjuda& h = help();
    QVERIFY(h.isVisible());
    QVERIFY(h.isMaximized());
    QVERIFY(h.optAjuda[1]->isChecked());
    // Proves that the selection made before closing wasn't kept anywhere and put back.
    QVERIFY(!h.optAjuda[7]->isChecked());
    QCOMPARE(WindowFixture::focused(), h.optAjuda[1]);
    QCOMPARE(h.fraAjuda->title(), QStringLiteral("PalMD-PalME"));
    QCOMPARE(visibleContent(), QStringLiteral("IA"));
}

void HelpWindowTest::sobre()
{
    frmAjuda& h = open();
    select(6);
    // Choosing a topic without a picture leaves the About box off the screen, so its appearance
    // further down is due to the menu item.
    QVERIFY(!f.registry->isShown(WindowId::Entrada));
    h.mnuSobre->trigger();
    WindowFixture::settle();
    QVERIFY(f.registry->isShown(WindowId::Entrada));
    QCOMPARE(f.registry->entrada().cmdEntra->text(), QStringLiteral("&OK"));
    // The help window stays open with its topic.
    QVERIFY(h.isVisible());
    QVERIFY(h.optAjuda[6]->isChecked());
    // A second "&Sobre" brings the same box to the front, still "&OK".
    frmEntrada* box = &f.registry->entrada();
    h.mnuSobre->trigger();
    WindowFixture::settle();
    // The same address means the box was reused. Its button must also keep its text when the box
    // is brought up again.
    QCOMPARE(&f.registry->entrada(), box);
    QCOMPARE(box->cmdEntra->text(), QStringLiteral("&OK"));
    // "&OK" only closes it.
    box->cmdEntra->click();
    WindowFixture::settle();
    // "&OK" destroys the box, and with it the figures that topics 1 to 4 fetch from it.
    // figuresComeFromTheOpeningWindow() takes up from this state.
    QVERIFY(!f.registry->exists(WindowId::Entrada));
    QVERIFY(h.isVisible());
    QVERIFY(f.registry->isShown(WindowId::Talumo));
}

void HelpWindowTest::figuresComeFromTheOpeningWindow()
{
    frmAjuda& h = open();
    // After the About box is closed the figure store is absent; a topic creates it again, hidden.
    f.registry->showAbout();
    f.registry->entrada().cmdEntra->click();
    WindowFixture::settle();
    QVERIFY(!f.registry->exists(WindowId::Entrada));
    // Topic 3 is the one that finds the store absent and causes it to be created; the other three
    // find it there. Topic 1 isn't first because it is already on display.
    for (const int k : {3, 1, 4, 2}) {
        select(k);
        // Has to come before entrada() is called, as that call would create the window itself and
        // hide a topic's failure to do so.
        QVERIFY(f.registry->exists(WindowId::Entrada));
        QVERIFY(!f.registry->isShown(WindowId::Entrada));
        QCOMPARE(h.imgAjuda->picture(), f.registry->entrada().figure(k));
        // Without this check the comparison above would also pass if both pictures were empty.
        QVERIFY(!h.imgAjuda->picture().isNull());
        // Created for a topic, the window has its entry text and not the "&OK" that sobre() sees
        // when it is shown as the About box.
        QCOMPARE(f.registry->entrada().cmdEntra->text(), QStringLiteral("&Click para Entrar"));
    }
    // A topic without a picture hides imgAjuda, and the window that holds the figures stays out of
    // sight too.
    select(5);
    QVERIFY(h.imgAjuda->isHidden());
    WindowFixture::settle();
    QVERIFY(!f.registry->isShown(WindowId::Entrada));
}

// Supplies main(), which creates the application object before the tests run; initTestCase()
// relies on that when it uses qApp. The moc file is included below because a Q_OBJECT class
// defined in a source file needs its generated code in the same unit.
QTEST_MAIN(HelpWindowTest)
#include "tst_frm_ajuda.moc"
