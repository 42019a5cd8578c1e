// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's message boxes as the program shows them: Portuguese buttons, the first one the
// default, the icon asked for, and the answer returned.
#include "app/desktop_operations.h"
#include "app/startup.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace talumo::app;
using namespace talumo::windows;

namespace {

// Runs `inspect` on the message box once it is open, then presses the button with `press`.
void whenBoxOpens(std::function<void(QMessageBox*)> inspect, const QString& press)
{
    QTimer::singleShot(0, qApp, [inspect = std::move(inspect), press] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            qCritical("no message box is open");
            return;
        }
        inspect(box);
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == press)
                b->click();
        }
    });
}

} // namespace

class OperationsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(*qApp); }
    void message();
    void askYesNo_data();
    void askYesNo();
};

void OperationsTest::message()
{
    DesktopOperations ops;
    QStringList buttons;
    QString title, text, defaultButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int width = 0;
    whenBoxOpens(
        [&](QMessageBox* box) {
            width = box->width();
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        },
        QStringLiteral("OK"));
    ops.message(nullptr, QStringLiteral("As medidas devem ser digitadas!"),
                QStringLiteral("Apófise Mastoidea e Curva Frontal"), Operations::Icon::Exclamation);
    QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(defaultButton, QStringLiteral("OK"));
    QCOMPARE(title, QStringLiteral("Apófise Mastoidea e Curva Frontal"));
    QCOMPARE(text, QStringLiteral("As medidas devem ser digitadas!"));
    QCOMPARE(icon, QMessageBox::Warning);
    // Wide enough for the whole title in the bold title face, beside the frame's icon and its
    // three buttons (the text alone would give a box far narrower than the title).
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    QVERIFY2(width >= QFontMetrics(titleFont).horizontalAdvance(title) + 4 * 16,
             qPrintable(QString::number(width)));
}

void OperationsTest::askYesNo_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("answer");
    QTest::newRow("Sim is yes") << "&Sim" << true;
    QTest::newRow("Não is no") << "&Não" << false;
}

void OperationsTest::askYesNo()
{
    QFETCH(QString, press);
    QFETCH(bool, answer);
    DesktopOperations ops;
    QStringList buttons;
    QString defaultButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenBoxOpens(
        [&](QMessageBox* box) {
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            icon = box->icon();
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        },
        press);
    const bool yes = ops.askYesNo(nullptr, QStringLiteral("Deseja Fechar o Programa?"),
                                  QStringLiteral("Sair do VELOTRINA"), Operations::Icon::Question);
    QCOMPARE(yes, answer);
    QVERIFY(buttons.contains(QStringLiteral("&Sim")));
    QVERIFY(buttons.contains(QStringLiteral("&Não")));
    QCOMPARE(buttons.size(), 2);
    QCOMPARE(defaultButton, QStringLiteral("&Sim"));
    QCOMPARE(icon, QMessageBox::Question);
}

QTEST_MAIN(OperationsTest)
#include "tst_operations.moc"
