// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own texts (the context menu of an entry box, the buttons of message boxes) are in
// Portuguese like the rest of the interface, whatever the language of the desktop: the tests
// run under the C locale.
#include "support/window_fixture.h"

#include "app/desktop_operations.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include <functional>

using namespace talumo::app;
using namespace talumo::windows;

namespace {

// What the user reads on a menu item or button: access-key marks and shortcut column left out.
QString shown(QString text)
{
    text = text.section(QLatin1Char('\t'), 0, 0);
    return text.remove(QLatin1Char('&'));
}

QStringList shownTexts(const QList<QAbstractButton*>& buttons)
{
    QStringList out;
    for (const QAbstractButton* b : buttons)
        out << shown(b->text());
    out.sort();
    return out;
}

// Runs `open`, which puts up a modal message box; reads the box's buttons and closes it.
struct BoxSeen {
    QStringList buttons;
    QString defaultButton;
    QString text;
};

BoxSeen whileModal(const std::function<void()>& open)
{
    BoxSeen seen;
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.buttons = shownTexts(box->buttons());
        seen.defaultButton = box->defaultButton() ? shown(box->defaultButton()->text()) : QString();
        seen.text = box->text();
        box->done(0);
    });
    open();
    return seen;
}

} // namespace

class TranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareForTests(*qApp); }
    void init() { f.reset(); }
    void cleanup() { f.verifyNoUnexpectedQuestion(); }

    void entryContextMenu_data();
    void entryContextMenu();
    void standardButtons_data();
    void standardButtons();
    void programMessageBoxes_data();
    void programMessageBoxes();

private:
    WindowFixture f;
};

void TranslationsTest::entryContextMenu_data()
{
    QTest::addColumn<int>("position"); // among the menu's items, separators not counted
    QTest::addColumn<QString>("text");

    QTest::newRow("undo") << 0 << "Desfazer";
    QTest::newRow("redo") << 1 << "Refazer";
    QTest::newRow("cut") << 2 << "Recortar";
    QTest::newRow("copy") << 3 << "Copiar";
    QTest::newRow("paste") << 4 << "Colar";
    QTest::newRow("delete") << 5 << "Excluir";
    QTest::newRow("select all") << 6 << "Selecionar tudo";
}

void TranslationsTest::entryContextMenu()
{
    QFETCH(int, position);
    QFETCH(QString, text);

    f.enterProgram();
    QLineEdit* box = f.registry->talumo().findChild<QLineEdit*>(QStringLiteral("txtPFSB(1)"));
    QVERIFY(box);
    QTest::keyClicks(box, QStringLiteral("34.5"));
    std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
    QStringList items;
    for (const QAction* a : menu->actions()) {
        if (!a->isSeparator())
            items << shown(a->text());
    }
    QCOMPARE(items.size(), 7);
    QCOMPARE(items.at(position), text);
}

void TranslationsTest::standardButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");

    QTest::newRow("OK") << int(QMessageBox::Ok) << "OK";
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << "Cancelar";
    QTest::newRow("Close") << int(QMessageBox::Close) << "Fechar";
    QTest::newRow("Yes") << int(QMessageBox::Yes) << "Sim";
    QTest::newRow("No") << int(QMessageBox::No) << "Não";
}

void TranslationsTest::standardButtons()
{
    QFETCH(int, button);
    QFETCH(QString, text);

    QMessageBox box;
    box.setStandardButtons(QMessageBox::StandardButton(button));
    QVERIFY(box.button(QMessageBox::StandardButton(button)));
    QCOMPARE(shown(box.button(QMessageBox::StandardButton(button))->text()), text);
}

void TranslationsTest::programMessageBoxes_data()
{
    QTest::addColumn<bool>("question");
    QTest::addColumn<QStringList>("buttons"); // sorted
    QTest::addColumn<QString>("defaultButton");

    QTest::newRow("missing entry: OK") << false << QStringList{"OK"} << "OK";
    QTest::newRow("exit confirmation: Sim and Não, Sim first")
        << true << QStringList{"Não", "Sim"} << "Sim";
}

// The boxes the program itself puts up, as the desktop shows them.
void TranslationsTest::programMessageBoxes()
{
    QFETCH(bool, question);
    QFETCH(QStringList, buttons);
    QFETCH(QString, defaultButton);

    DesktopOperations desktop;
    QWidget parent;
    const BoxSeen seen = whileModal([&] {
        if (question)
            desktop.askYesNo(&parent, QStringLiteral("Deseja Fechar o Programa?"),
                             QStringLiteral("Sair do VELOTRINA"), Operations::Icon::Question);
        else
            desktop.message(&parent, QStringLiteral("As medidas devem ser digitadas!"),
                            QStringLiteral("Apófise Mastoidea e Curva Frontal"),
                            Operations::Icon::Exclamation);
    });
    QVERIFY2(!seen.text.isEmpty(), "no message box came up");
    QCOMPARE(seen.buttons, buttons);
    QCOMPARE(seen.defaultButton, defaultButton);
}

QTEST_MAIN(TranslationsTest)
#include "tst_translations.moc"
