// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Every figure box the windows show finds its drawing stored at every display scale the build
// draws for (assets/CMakeLists.txt: 100 and 200 % on Linux, 100 to 200 % in steps of 25 on
// Windows, which has no SVG renderer to draw a missing size), at the size in device pixels that
// the box asks for, rounded as the toolkit rounds it.
#include "support/window_fixture.h"

#include "windows/figures.h"
#include "windows/frm_ajuda.h"

#include <QRadioButton>

using namespace talumo::app;
using namespace talumo::windows;

class DisplayScalesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareForTests(*qApp); }
    void init() { f.reset(); }
    void cleanup() { f.verifyNoUnexpectedQuestion(); }

    void figuresStored_data();
    void figuresStored();

private:
    WindowFixture f;
};

void DisplayScalesTest::figuresStored_data()
{
    QTest::addColumn<int>("percent");
    for (const int percent : {TALUMO_DISPLAY_SCALES})
        QTest::newRow(qPrintable(QStringLiteral("%1 %").arg(percent))) << percent;
}

void DisplayScalesTest::figuresStored()
{
    QFETCH(int, percent);
    const qreal ratio = percent / 100.0;
    int checked = 0;
    const auto check = [&](const QWidget& window) {
        for (const ImageBox* box : window.findChildren<ImageBox*>()) {
            if (!box->isVisible() || box->picture().isNull())
                continue;
            ++checked;
            const QSize pixels = box->size() * ratio; // as the box asks for it when painted
            QVERIFY2(!prerenderedImage(box->picture().resource(), pixels).isNull(),
                     qPrintable(QStringLiteral("%1 (%2) at %3 x %4")
                                    .arg(box->objectName(), box->picture().resource())
                                    .arg(pixels.width())
                                    .arg(pixels.height())));
        }
    };
    f.registry->start();
    check(f.registry->entrada());
    f.enterProgram();
    check(f.registry->talumo());
    f.registry->show(WindowId::Ajuda);
    f.registry->ajuda().optAjuda[1]->click(); // a topic with a figure
    f.settle();
    check(f.registry->ajuda());
    QCOMPARE(checked, 4 + 3 + 1); // the opening four, the main window's viewer and white boxes
}

QTEST_MAIN(DisplayScalesTest)
#include "tst_display_scales.moc"
