// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Every figure box the windows show finds its drawing stored at every display scale the build
// draws for (assets/CMakeLists.txt: 100 and 200 % on Linux, 100 to 200 % in steps of 25 on
// Windows, which has no SVG renderer to draw a missing size), at the size in device pixels that
// the box asks for, rounded as the toolkit rounds it; and any other scale still gets a picture.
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
    void otherScaleDrawn();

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

// A scale the build drew nothing for (225 %) still gets a whole picture of the size asked for:
// drawn from the SVG on Linux, the nearest stored drawing scaled on Windows.
void DisplayScalesTest::otherScaleDrawn()
{
    const QString figure = QStringLiteral(":/figures/figure1.svg");
    const QSize pixels = QSize(281, 257) * 2.25;
    QVERIFY(prerenderedImage(figure, pixels).isNull());
    const QImage image = figureImage(figure, pixels);
    QCOMPARE(image.size(), pixels);
    // Not blank: the skull's outline is drawn in black on white.
    int dark = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4)
            dark += qGray(image.pixel(x, y)) < 64 && qAlpha(image.pixel(x, y)) == 255;
    }
    QVERIFY2(dark > 100, qPrintable(QStringLiteral("%1 dark pixels").arg(dark)));
}

QTEST_MAIN(DisplayScalesTest)
#include "tst_display_scales.moc"
