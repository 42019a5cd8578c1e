// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The opening window: start-up, entering the program, the About box and the figure store.
#include "support/window_fixture.h"

#include "windows/credits.h"
#include "windows/layout.h"

#include <QRadioButton>
#include <QRegularExpression>

using namespace talumo::app;
using namespace talumo::windows;

// Drives the opening window through the real window registry and checks its start-up state, its
// layout, the ways into the program, its second life as the About box and the figures it holds for
// the main window. The tests share one fixture, which is reset before each of them. They begin
// either with the registry's start(), which shows the opening window alone, or with
// enterProgram(), after which the main window is up and the opening window stays loaded but
// hidden. Tests that care whether the window exists ask the registry before they use entrada().
class OpeningWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareForTests(*qApp); }
    // Qt Test calls init() and cleanup() around each data row, not just each function, so every
    // row of layout() and enter() starts from a fresh fixture.
    void init() { f.reset(); }
    void cleanup() { f.verifyNoUnexpectedQuestion(); }

    void startState();
    void layout_data();
    void layout();
    void enter_data();
    void enter();
    void aboutFromHiddenWindow();
    void aboutFromAbsentWindow();
    void aboutTwiceIsOneWindow();
    void okOnlyCloses();
    void figuresAfterAboutClosed();
    void creditsNameNoPerson();
    void icon();

private:
    frmEntrada& entrada() { return f.registry->entrada(); }
    // Pointers taken from the registry belong to one test only, because reset() comes before the
    // next.
    WindowFixture f;
};

void OpeningWindowTest::startState()
{
    // Events must be processed after start(), since focus and window placement are only final once
    // settle() has run.
    f.registry->start();
    WindowFixture::settle();
    QVERIFY(f.registry->isShown(WindowId::Entrada));
    // These windows must not be loaded at all; hidden ones would fail here too.
    for (const WindowId id : {WindowId::Talumo, WindowId::Resultados, WindowId::Ajuda})
        QVERIFY(!f.registry->exists(id));
    QCOMPARE(entrada().windowTitle(), QStringLiteral("T A L U M O "));
    QVERIFY(!entrada().isMaximized());
    QVERIFY(!entrada().menuWidget());
    QCOMPARE(entrada().interior()->size(), QSize(px(8388), px(5592)));
    QCOMPARE(entrada().pos(), QPoint(px(1452), px(1740)));
    QCOMPARE(entrada().cmdEntra->text(), QStringLiteral("&Click para Entrar"));
    QCOMPARE(entrada().palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    // The space and enter rows of enter() rely on this focus, as they send their key to whatever
    // holds it.
    QCOMPARE(WindowFixture::focused(), entrada().cmdEntra);
}

void OpeningWindowTest::layout_data()
{
    // Rows give positions in twips, which layout() converts to pixels. An empty family skips the
    // font checks, and the text is compared only when the widget is a Label, so the button's empty
    // text is never tested.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family"); // as the layout names it
    QTest::addColumn<bool>("italic");

    // clang-format off
    QTest::newRow("button") << "cmdEntra" << QRect(6600, 5160, 1575, 375) << "" << "MS Sans Serif" << false;
    QTest::newRow("heading") << "Label1" << QRect(2880, 120, 2916, 288) << "TESE DE DOUTORADO:" << "MS Sans Serif" << true;
    QTest::newRow("advisor role") << "lblInforProg(0)" << QRect(840, 120, 1968, 192) << "ORIENTADOR.............:" << "MS Sans Serif" << true;
    QTest::newRow("developer role") << "lblInforProg(2)" << QRect(360, 600, 2436, 192) << "Desenvolvido por.................:" << "MS Sans Serif" << true;
    // The credit texts come from kCredits, so a changed credit needs no change here, while its box
    // and font stay pinned.
    QTest::newRow("thesis title") << "lblInforProg(8)" << QRect(1800, 600, 4812, 492) << QString::fromUtf8(kCredits.thesisTitle) << "Courier New" << true;
    QTest::newRow("advisor") << "lblInforProg(1)" << QRect(2832, 120, 2580, 360) << QString::fromUtf8(kCredits.advisor) << "Times New Roman" << false;
    QTest::newRow("figure 1") << "imgPFSB(1)" << QRect(240, 3360, 1812, 1692) << "" << "" << false;
    QTest::newRow("figure 4") << "imgPFSB(4)" << QRect(6360, 3360, 1812, 1692) << "" << "" << false;
    QTest::newRow("credit panel") << "pnlInforProg" << QRect(600, 1200, 6972, 1932) << "" << "" << false;
    // clang-format on
}

void OpeningWindowTest::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(bool, italic);

    f.registry->start();
    // The lookup goes by object name, so the index in parentheses is part of the name.
    auto* w = entrada().findChild<QWidget*>(name);
    QVERIFY(w);
    QCOMPARE(w->geometry(), pxRect(twips.x(), twips.y(), twips.width(), twips.height()));
    if (auto* l = qobject_cast<Label*>(w))
        QCOMPARE(l->caption(), text);
    if (!family.isEmpty()) {
        // font() reports the family that was asked for; QFontInfo below reports the one found on
        // the system.
        QCOMPARE(w->font().family(), family);
        QCOMPARE(w->font().italic(), italic);
        // The face actually drawn is the installed metric twin.
        QVERIFY2(QFontInfo(w->font()).family().startsWith(QLatin1String("Liberation")),
                 qPrintable(QFontInfo(w->font()).family()));
    }
    if (auto* image = qobject_cast<ImageBox*>(w)) {
        QVERIFY(!image->picture().isNull());
        // The picture must be drawn at the full size of its box, whatever its native size is.
        QCOMPARE(image->rendered().size(), QSize(px(1812), px(1692)));
    }
}

void OpeningWindowTest::enter_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("mouse") << "mouse";
    QTest::newRow("access key Alt+C") << "alt+c";
    QTest::newRow("space on the focused button") << "space";
    QTest::newRow("enter on the focused button") << "enter";
}

void OpeningWindowTest::enter()
{
    QFETCH(QString, how);
    f.registry->start();
    // Kept only to compare addresses later. Entering closes this window, so the pointer must not
    // be dereferenced after that.
    FormWindow* opening = f.registry->existing(WindowId::Entrada);
    QCOMPARE(WindowFixture::focused(), entrada().cmdEntra);
    if (how == QLatin1String("mouse"))
        QTest::mouseClick(entrada().cmdEntra, Qt::LeftButton);
    else if (how == QLatin1String("alt+c"))
        QTest::keyClick(&entrada(), Qt::Key_C, Qt::AltModifier);
    else if (how == QLatin1String("space"))
        WindowFixture::key(Qt::Key_Space);
    else
        WindowFixture::key(Qt::Key_Return);
    // An access key presses the button with a short animation before the click.
    QTRY_VERIFY(f.registry->isShown(WindowId::Talumo));
    WindowFixture::settle();
    // Closing the opening window on the way in must not end the program.
    QVERIFY(!f.ops.quits);
    QVERIFY(f.registry->talumo().isMaximized());
    QCOMPARE(WindowFixture::focused(), f.registry->talumo().txtPFSB[1]);
    // The opening window was closed; the main window's figure created it again, hidden.
    QVERIFY(f.registry->existing(WindowId::Entrada) != opening);
    QVERIFY(f.registry->exists(WindowId::Entrada));
    QVERIFY(!f.registry->isShown(WindowId::Entrada));
    // The reloaded window carries its start-up caption; "&OK" appears only once it is shown as the
    // About box.
    QCOMPARE(entrada().cmdEntra->text(), QStringLiteral("&Click para Entrar"));
}

void OpeningWindowTest::aboutFromHiddenWindow()
{
    f.enterProgram();
    // enterProgram() has left the window hidden, so About has an instance to reuse.
    FormWindow* hidden = f.registry->existing(WindowId::Entrada);
    f.registry->talumo().mnuSobre->trigger();
    WindowFixture::settle();
    QCOMPARE(f.registry->existing(WindowId::Entrada), hidden); // shown, not created again
    QVERIFY(entrada().isVisible());
    QCOMPARE(entrada().cmdEntra->text(), QStringLiteral("&OK"));
}

void OpeningWindowTest::aboutFromAbsentWindow()
{
    f.enterProgram();
    // Removes the hidden instance first, which forces About to load the window itself.
    f.registry->close(WindowId::Entrada);
    WindowFixture::settle();
    QVERIFY(!f.registry->exists(WindowId::Entrada));
    f.registry->talumo().sobre();
    WindowFixture::settle();
    QVERIFY(entrada().isVisible());
    QCOMPARE(entrada().cmdEntra->text(), QStringLiteral("&OK"));
}

void OpeningWindowTest::aboutTwiceIsOneWindow()
{
    f.enterProgram();
    f.registry->talumo().sobre();
    FormWindow* first = f.registry->existing(WindowId::Entrada);
    // The second call comes without settling in between, while the first may still have events
    // waiting.
    f.registry->talumo().sobre();
    WindowFixture::settle();
    QCOMPARE(f.registry->existing(WindowId::Entrada), first);
    int shown = 0;
    // Counts real top-level widgets, because a duplicate that the registry doesn't track would
    // escape the pointer check above. Hidden ones are left out.
    for (QWidget* w : QApplication::topLevelWidgets())
        shown += w->objectName() == QLatin1String("frmEntrada") && w->isVisible();
    QCOMPARE(shown, 1);
    QCOMPARE(entrada().cmdEntra->text(), QStringLiteral("&OK"));
}

void OpeningWindowTest::okOnlyCloses()
{
    f.enterProgram();
    f.fill({"34", "41", "93", "122"});
    FormWindow* main = f.registry->existing(WindowId::Talumo);
    f.registry->talumo().sobre();
    WindowFixture::settle();
    // Alt+O is the access key of "&OK". As in enter(), the click may follow after the button's
    // animation, hence the retrying check.
    QTest::keyClick(&entrada(), Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(!f.registry->exists(WindowId::Entrada));
    WindowFixture::settle();
    QCOMPARE(f.registry->existing(WindowId::Talumo), main);
    QVERIFY(main->isVisible());
    // The entry filled in before About was opened must survive its closing.
    QCOMPARE(f.registry->talumo().txtPFSB[4]->text(), QStringLiteral("122"));
    QVERIFY(!f.ops.quits);
}

void OpeningWindowTest::figuresAfterAboutClosed()
{
    f.enterProgram();
    f.registry->talumo().sobre();
    entrada().cmdEntra->click();
    WindowFixture::settle();
    QVERIFY(!f.registry->exists(WindowId::Entrada));
    // Choosing a figure needs the store, which is gone by now, so this click has to load the
    // opening window again without showing it.
    f.registry->talumo().optPFSB[2]->click();
    QVERIFY(f.registry->exists(WindowId::Entrada));
    QVERIFY(!f.registry->isShown(WindowId::Entrada));
    const Picture shown = f.registry->talumo().imgPFSB->picture();
    QCOMPARE(shown, entrada().figure(2));
    QCOMPARE(shown.nativeSize(), QSize(291, 242));
    QVERIFY(!f.registry->talumo().imgPFSB->rendered().isNull());
}

void OpeningWindowTest::creditsNameNoPerson()
{
    // Matches an at sign, four digits in a row, two digits in parentheses, or the start of a web
    // address. A year such as 1998 is therefore rejected as well.
    const QRegularExpression contact(QStringLiteral("@|\\d{4}|\\(\\d\\d\\)|www\\.|http"));
    for (const char* text :
         {kCredits.advisor, kCredits.coauthor, kCredits.developer, kCredits.thesisTitle}) {
        const QString t = QString::fromUtf8(text);
        QVERIFY2(!contact.match(t).hasMatch(), qPrintable(t));
    }
    // Each credit fits its box on one line, except the two that wrap.
    f.registry->start();
    for (const int k : {1, 5}) {
        Label* l = entrada().lblInforProg[static_cast<std::size_t>(k)];
        // Compares the width of the text in the label's own font with the label, so a longer
        // credit or another font can fail here.
        QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(),
                 qPrintable(l->text()));
    }
}

void OpeningWindowTest::icon()
{
    f.registry->start();
    const QPixmap icon = entrada().windowIcon().pixmap(32, 32);
    QVERIFY(!icon.isNull());
    const QImage image = icon.toImage();
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0); // transparent outside the drawing
    int cyan = 0;
    // The loops use the image's real size, since an icon may return a pixmap of another size than
    // the one requested.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Counts nearly opaque pixels with little red and much green and blue: (0, 255, 255)
            // counts, white fails on its red. At least 11 are needed.
            cyan += c.alpha() > 200 && c.red() < 80 && c.green() > 180 && c.blue() > 180;
        }
    }
    QVERIFY2(cyan > 10, "the icon's cyan title strip");
}

QTEST_MAIN(OpeningWindowTest)
#include "tst_frm_entrada.moc"
