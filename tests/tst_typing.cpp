// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A fast keyboard user: keys typed right after an access key or a menu command, with no pause
// between them, are handled after that command and go where it put the caret. And what a paste
// puts into an entry is what could have been typed there.
#include "support/keyboard.h"
#include "support/window_fixture.h"

#include "windows/frm_resultados.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>

using namespace talumo::app;
using namespace talumo::windows;

namespace {

// The item of an entry's context menu that pastes, found by its shortcut; null if it has none.
QAction* pasteItemOf(const QMenu& menu)
{
    // The item is looked for by its shortcut because its label depends on the interface language.
    const QString paste = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* a : menu.actions()) {
        if (a->text().contains(paste))
            return a;
    }
    return nullptr;
}

} // namespace

// The tests drive the real windows through one shared fixture: they send keys, clipboard text or
// events, let the windows settle, then read the entries, the focus and the results. The _data()
// functions hold the cases, and their rows state the rules a paste must follow. Entries are
// counted from 1, as txtPFSB is indexed.
class TypingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareForTests(*qApp); }
    // Qt Test calls this before each data row as well as each plain test, so no row starts from
    // the windows another one left.
    void init() { f.reset(); }

    void keysAfterACommand_data();
    void keysAfterACommand();
    void pasteIsTypedForm_data();
    void pasteIsTypedForm();
    void everyWayOfPasting_data();
    void everyWayOfPasting();
    void shiftF10OpensTheMenu();
    void pastedRow_data();
    void pastedRow();
    void pastedRowIsCalculated();

private:
    WindowFixture f;
};

void TypingTest::keysAfterACommand_data()
{
    QTest::addColumn<bool>(
        "onPage2"); // start from the results' second page instead of empty entries
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("entries"); // the main window's four entries afterwards
    QTest::addColumn<QString>("measuredBL");  // the B-L the results show, when they are shown

    // The 5 comes after the command, so it must not reach the fourth entry: that stays 122, not
    // 1225, and the results show 122.
    QTest::newRow("Calcular runs on what was typed before it")
        << false << "34\r41\r93\r122{Alt+C}5" << QStringList{"34", "41", "93", "122"} << "122";
    QTest::newRow("menu Calcular too")
        << false << "34\r41\r93\r122{Alt+A}c5" << QStringList{"34", "41", "93", "122"} << "122";
    // Here Alt+C is pressed on the results' second page. The last two entries come out empty,
    // which shows that the old 93 and 122 were cleared before the new values arrived.
    QTest::newRow("Calcular Novamente puts the next skull in the first entry")
        << true << "{Alt+C}36.5\r41" << QStringList{"36.5", "41", "", ""} << "";
    // The 34 typed before the command is cleared, and the 12 typed after it lands in the first
    // entry: clearing late would lose the 12, and not clearing would leave the 34.
    QTest::newRow("Limpar keeps what is typed after it")
        << false << "34{Alt+L}12" << QStringList{"12", "", "", ""} << "";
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
        // The keys that follow count on this button having the focus, so a wrong start fails here
        // and not later as a puzzling entry text.
        QCOMPARE(WindowFixture::focused(), f.registry->resultados().cmdCalcNov);
    }
    // The whole string goes in without settling between keys; a pause here would hide the very
    // ordering the test is about.
    keyboard::type(keys);
    WindowFixture::settle();

    frmTalumo& main = f.registry->talumo();
    QStringList shown;
    for (int k = 1; k <= 4; ++k)
        shown << main.txtPFSB[static_cast<std::size_t>(k)]->text();
    QCOMPARE(shown, entries);
    QVERIFY(!f.registry->isShown(WindowId::Ajuda)); // left through its last topic, when opened
    // An empty measuredBL means that the row does not look at the results.
    if (!measuredBL.isEmpty()) {
        QVERIFY(f.registry->isShown(WindowId::Resultados));
        QCOMPARE(f.registry->resultados().lblMostMed[4]->caption(), measuredBL);
    }
}

void TypingTest::pasteIsTypedForm_data()
{
    QTest::addColumn<QString>("before"); // already in the entry, the caret after it
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("entry");

    // Other kinds of blank become a plain space and stay in the text, whereas the invisible marks
    // in the rows below are dropped without leaving a space.
    QTest::newRow("leading no-break space") << "" << QStringLiteral("\u00A034") << " 34";
    QTest::newRow("no-break space inside") << "" << QStringLiteral("3\u00A04") << "3 4";
    QTest::newRow("ideographic space") << "" << QStringLiteral("34\u3000") << "34 ";
    QTest::newRow("zero-width space") << "" << QStringLiteral("\u200B34") << "34";
    QTest::newRow("right-to-left override") << "" << QStringLiteral("\u202E34") << "34";
    QTest::newRow("left-to-right mark") << "" << QStringLiteral("\u200E34\u200E") << "34";
    QTest::newRow("byte-order mark") << "" << QStringLiteral("\uFEFF34.5") << "34.5";
    QTest::newRow("control character") << "" << QStringLiteral("\u000734") << "34";
    QTest::newRow("DEL") << "" << QStringLiteral("3\u007F4") << "34";
    QTest::newRow("a tab ends the value") << "" << QStringLiteral("34\t") << "34";
    // Bytes that are not UTF-8 are decoded to replacement characters, which must vanish too. The
    // literal is split because a hex escape takes in every hex digit after it: "\xfe34" would be
    // read as one escape.
    QTest::newRow("invalid UTF-8") << ""
                                   << QString::fromUtf8("\xff\xfe"
                                                        "34\xc3")
                                   << "34";
    QTest::newRow("full-width digits") << "" << QStringLiteral("\uFF13\uFF14") << "34";
    QTest::newRow("full-width point and sign")
        << "" << QStringLiteral("\uFF0D\uFF13\uFF14\uFF0E\uFF15") << "-34.5";
    QTest::newRow("Arabic-Indic digits") << "" << QStringLiteral("\u0663\u0664") << "34";
    QTest::newRow("Devanagari digits") << "" << QStringLiteral("\u0969\u096A") << "34";
    // Each of these digits takes two UTF-16 units in a QString, so a conversion working unit by
    // unit would miss them.
    QTest::newRow("digits beyond the first plane")
        << "" << QStringLiteral("\U0001D7D1\U0001D7D2") << "34";
    // The superscript two has a digit value in Unicode but is not a decimal digit, so it is kept
    // as it is and not turned into 2.
    QTest::newRow("a superscript is no digit")
        << "" << QStringLiteral("34\u00B2") << QStringLiteral("34\u00B2");
    QTest::newRow("trailing line break") << ""
                                         << "34\n"
                                         << "34";
    QTest::newRow("several lines: the first value") << ""
                                                    << "34\n41\n"
                                                    << "34";
    // Both the empty line and the line of two blanks are passed over to reach 34. When no line
    // holds more than blanks, as in the row "only blanks", the blanks themselves are pasted.
    QTest::newRow("blank lines before the value") << ""
                                                  << "\r\n  \r\n34\r\n"
                                                  << "34";
    QTest::newRow("line separator") << "" << QStringLiteral("34\u202841") << "34";
    QTest::newRow("only blanks") << ""
                                 << "  \n"
                                 << "  ";
    // The text is cut, not rounded: 125.678 becomes 125.67.
    QTest::newRow("seven characters: six kept") << ""
                                                << "125.678"
                                                << "125.67";
    // Five digits and a surrogate pair make seven units. A plain cut at six would leave half of
    // the pair, so the whole character goes.
    QTest::newRow("no half of a character at the limit")
        << "" << QStringLiteral("12345\U0001F9B4") << "12345";
    // The accent is a separate combining character, the seventh unit. Keeping six would turn the
    // accented letter into a bare e, so both are left out.
    QTest::newRow("no letter without its accent at the limit")
        << "" << QStringLiteral("12345e\u0301") << "12345";
    // Four characters are there already, so two of the three pasted digits fit: 1234 and 56.
    QTest::newRow("the room that is left")
        << "1234" << QStringLiteral("\uFF15\uFF16\uFF17") << "123456";
    // One place is left and the character needs two, so the entry does not change.
    QTest::newRow("no room for a pair") << "12345" << QStringLiteral("\U0001F9B4") << "12345";
}

void TypingTest::pasteIsTypedForm()
{
    QFETCH(QString, before);
    QFETCH(QString, pasted);
    QFETCH(QString, entry);

    f.enterProgram();
    QGuiApplication::clipboard()->setText(pasted);
    // The caret is expected in the first entry once the program is entered; the text typed first
    // leaves it at the end, where the paste goes in.
    keyboard::type(before + QStringLiteral("{Ctrl+V}"));
    QLineEdit* box = f.registry->talumo().txtPFSB[1];
    QCOMPARE(box->text(), entry);
    // Copied out again, it is the same text.
    box->selectAll();
    keyboard::type(QStringLiteral("{Ctrl+C}"));
    // The clipboard held the raw pasted text until the copy, so this also shows that the copy
    // replaced it.
    QCOMPARE(QGuiApplication::clipboard()->text(), entry);
}

// The first two names are put between braces as keys for keyboard::type(); "menu" and "drop"
// select their own branches in the test.
void TypingTest::everyWayOfPasting_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Ctrl+V") << "Ctrl+V";
    QTest::newRow("Shift+Insert") << "Shift+Ins";
    QTest::newRow("context menu") << "menu";
    QTest::newRow("dropped text") << "drop";
}

void TypingTest::everyWayOfPasting()
{
    QFETCH(QString, way);
    f.enterProgram();
    QLineEdit* box = f.registry->talumo().txtPFSB[1];
    keyboard::type(QStringLiteral("99"));
    // With 99 selected, a paste replaces it and leaves 34.5 alone. A drop beside the selection
    // keeps it.
    box->selectAll();
    // Holds a zero-width space, two full-width digits and a line break, so a way of pasting that
    // skipped the conversion would show a different text.
    const QString pasted = QStringLiteral("\u200B\uFF13\uFF14.5\n");
    QGuiApplication::clipboard()->setText(pasted);
    if (way == QLatin1String("menu")) {
        const QPoint at = box->rect().center();
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, at, box->mapToGlobal(at));
        // The event is sent directly to the box, and the menu must be open when the call returns,
        // since it is looked up at once.
        QCoreApplication::sendEvent(box, &menuEvent);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction* pasteItem = pasteItemOf(*menu);
        QVERIFY(pasteItem);
        // Triggered while the menu is still open; the menu is then closed so that no popup stays
        // up to take later keys.
        pasteItem->trigger();
        menu->close();
    } else if (way == QLatin1String("drop")) {
        // Dropped in beside the selection, at the start of the box.
        QMimeData data;
        // Both drag events only point to this data, so it has to live until the drop has been
        // handled.
        data.setText(pasted);
        const QPoint at(1, box->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &enter);
        // The box must accept the drag as it enters, as a desktop would require before it delivers
        // the drop.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &drop);
        QVERIFY(drop.isAccepted());
        // The cleaned 34.5 goes in before the 99: 34.599, exactly the six characters an entry
        // holds.
        QCOMPARE(box->text(), QStringLiteral("34.599"));
        // The comparison at the end is for the ways that replace the selection, so this one stops
        // here.
        return;
    } else {
        keyboard::type(QStringLiteral("{%1}").arg(way));
    }
    QCOMPARE(box->text(), QStringLiteral("34.5"));
}

// Shift+F10 opens an entry's menu, as the Menu key does; its paste item pastes the typed form,
// so the menu is the entry's own.
void TypingTest::shiftF10OpensTheMenu()
{
    f.enterProgram();
    QLineEdit* box = f.registry->talumo().txtPFSB[2];
    f.registry->focus(box);
    // Lets the focus reach the second entry before the key is sent, as the menu opened is that of
    // the focused box.
    WindowFixture::settle();
    QGuiApplication::clipboard()->setText(QStringLiteral("\uFF14\uFF11\n"));
    keyboard::type(QStringLiteral("{Shift+F10}"));
    WindowFixture::settle();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QAction* pasteItem = pasteItemOf(*menu);
    if (!pasteItem)
        QFAIL("the entry's menu has no paste item");
    pasteItem->trigger();
    menu->close();
    QCOMPARE(box->text(), QStringLiteral("41"));
}

// A row copied from a spreadsheet holds its values with a tab between them: pasted into an
// entry, they fill it and the entries after it, as typing them with Tab would.
void TypingTest::pastedRow_data()
{
    QTest::addColumn<int>("into");
    QTest::addColumn<QStringList>("before"); // the four entries before the paste
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("caret"); // the entry that has it afterwards

    const QStringList empty{"", "", "", ""};
    // The tab ends the value but begins no further cell, so the caret stays in the first entry.
    QTest::newRow("a value and a tab")
        << 1 << empty << "34\t" << QStringList{"34", "", "", ""} << 1;
    QTest::newRow("two cells") << 1 << empty << "34\t41" << QStringList{"34", "41", "", ""} << 2;
    QTest::newRow("a row of four")
        << 1 << empty << "34\t41\t93\t122" << QStringList{"34", "41", "93", "122"} << 4;
    QTest::newRow("a row with its CR LF") << 1 << empty << "34\t41\t93\t122\r\n"
                                          << QStringList{"34", "41", "93", "122"} << 4;
    // A lone CR ends a row just as LF does: 93 and 122 belong to a second row and are dropped.
    QTest::newRow("a CR ends the row")
        << 1 << empty << "34\t41\r93\t122" << QStringList{"34", "41", "", ""} << 2;
    QTest::newRow("two rows: the first") << 1 << empty << "34\t41\n93\t122\n"
                                         << QStringList{"34", "41", "", ""} << 2;
    // The first row has a tab but no value in its cells, so it is skipped and does not empty two
    // entries.
    QTest::newRow("a blank row before it")
        << 1 << empty << "\t\r\n34\t41" << QStringList{"34", "41", "", ""} << 2;
    QTest::newRow("into the third entry")
        << 3 << empty << "93\t122" << QStringList{"", "", "93", "122"} << 4;
    // The third cell would need a fifth entry; it is dropped and the caret stays in the fourth.
    QTest::newRow("more cells than entries")
        << 3 << empty << "93\t122\t7" << QStringList{"", "", "93", "122"} << 4;
    QTest::newRow("in place of what the next entries hold")
        << 1 << QStringList{"", "50", "60", ""} << "34\t41\t93" << QStringList{"34", "41", "93", ""}
        << 3;
    // An empty cell with a value after it still counts: the 50 in the second entry is removed, and
    // 93 goes to the third.
    QTest::newRow("an empty cell empties its entry")
        << 1 << QStringList{"", "50", "", ""} << "34\t\t93" << QStringList{"34", "", "93", ""} << 3;
    // Unlike an empty cell inside the row, nothing follows this tab, so the third entry keeps its
    // 77 and the caret stops at the second.
    QTest::newRow("a tab after the last cell") << 1 << QStringList{"", "", "77", ""} << "34\t41\t"
                                               << QStringList{"34", "41", "77", ""} << 2;
    // Each cell is converted by itself: the zero-width space goes, the full-width digits become
    // 41, and the no-break space after them becomes a plain space.
    QTest::newRow("cells in their typed form")
        << 1 << empty << QStringLiteral("\u200B34\t\uFF14\uFF11\u00A0")
        << QStringList{"34", "41 ", "", ""} << 2;
    // The limit of six holds for each cell, not for the row as a whole.
    QTest::newRow("a cell cut to six characters")
        << 1 << empty << "34\t125.678" << QStringList{"34", "125.67", "", ""} << 2;
}

void TypingTest::pastedRow()
{
    QFETCH(int, into);
    QFETCH(QStringList, before);
    QFETCH(QString, pasted);
    QFETCH(QStringList, after);
    QFETCH(int, caret);

    f.enterProgram();
    frmTalumo& main = f.registry->talumo();
    f.fill(before);
    QLineEdit* box = main.txtPFSB[static_cast<std::size_t>(into)];
    // The focus is moved after filling and allowed to settle, so that the paste goes to the entry
    // the row names and not to the one left by fill().
    f.registry->focus(box);
    WindowFixture::settle();
    QGuiApplication::clipboard()->setText(pasted);
    keyboard::type(QStringLiteral("{Ctrl+V}"));
    WindowFixture::settle();
    QStringList shown;
    for (int k = 1; k <= 4; ++k)
        shown << main.txtPFSB[static_cast<std::size_t>(k)]->text();
    QCOMPARE(shown, after);
    // The focus ends on the last entry that took a cell, as it would after typing the row.
    QCOMPARE(WindowFixture::focused(), main.txtPFSB[static_cast<std::size_t>(caret)]);
}

// The row pasted and Calcular pressed at once: the results show the four values.
void TypingTest::pastedRowIsCalculated()
{
    f.enterProgram();
    QGuiApplication::clipboard()->setText(QStringLiteral("34\t41\t93\t122\r\n"));
    // Nothing settles between the two keys, so the paste must have filled all four entries by the
    // time Calcular reads them.
    keyboard::type(QStringLiteral("{Ctrl+V}{Alt+C}"));
    WindowFixture::settle();
    // A box here would mean that Calcular complained instead of calculating, for instance about an
    // entry still empty.
    QVERIFY(f.ops.boxes.isEmpty());
    QVERIFY(f.registry->isShown(WindowId::Resultados));
    const QStringList values{"34", "41", "93", "122"};
    // The labels are counted from 1 and the list from 0, hence k - 1.
    for (int k = 1; k <= 4; ++k)
        QCOMPARE(f.registry->resultados().lblMostMed[static_cast<std::size_t>(k)]->caption(),
                 values.at(k - 1));
}

// Creates the application object that the windows, the clipboard and qApp in initTestCase() need.
QTEST_MAIN(TypingTest)
#include "tst_typing.moc"
