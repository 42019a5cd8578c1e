// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The figures and the icon drawn at build time: each pixel for pixel what its SVG gives when drawn
// now, every figure box the windows show finds its size among them, and the program's window
// icon gives at every size what the SVG icon engine gives.
#include "support/window_fixture.h"

#include "windows/figures.h"
#include "windows/frm_ajuda.h"

#include <QDirIterator>
#include <QIcon>
#include <QRadioButton>

using namespace talumo::app;
using namespace talumo::windows;

namespace {

const QString kIcon = QStringLiteral(":/icons/talumo.svg");

// Where two images differ, for the failure message; empty when they are the same.
QString difference(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size())
        return QStringLiteral("sizes differ");
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int count = 0;
    QPoint first;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != e.pixel(x, y) && count++ == 0)
                first = {x, y};
        }
    }
    if (count == 0)
        return {};
    return QStringLiteral("%1 pixels differ, the first at (%2, %3): %4 instead of %5")
        .arg(count)
        .arg(first.x())
        .arg(first.y())
        .arg(a.pixel(first), 8, 16, QLatin1Char('0'))
        .arg(e.pixel(first), 8, 16, QLatin1Char('0'));
}

} // namespace

class FiguresTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareForTests(*qApp); }
    void init() { f.reset(); }
    void cleanup() { f.verifyNoUnexpectedQuestion(); }

    void sameAsSvg_data();
    void sameAsSvg();
    void shownSizesStored();
    void windowIcon_data();
    void windowIcon();

private:
    WindowFixture f;
};

// One row per stored image: ":/prerendered/121x113/figures/figure1.svg" is figure 1's SVG at
// 121 x 113 pixels.
void FiguresTest::sameAsSvg_data()
{
    QTest::addColumn<QString>("svg");
    QTest::addColumn<QSize>("pixels");
    QDirIterator stored(QStringLiteral(":/prerendered"), QDir::Files, QDirIterator::Subdirectories);
    while (stored.hasNext()) {
        const QString path = stored.next();
        const QStringList parts = path.split(QLatin1Char('/')); // "", "prerendered", "WxH", ...
        const QStringList size = parts.value(2).split(QLatin1Char('x')); // W, H
        const QString svg = QStringLiteral(":/") + parts.mid(3).join(QLatin1Char('/'));
        QTest::newRow(qPrintable(path))
            << svg << QSize(size.value(0).toInt(), size.value(1).toInt());
    }
}

void FiguresTest::sameAsSvg()
{
    QFETCH(QString, svg);
    QFETCH(QSize, pixels);
    const QImage stored = prerenderedImage(svg, pixels);
    QVERIFY2(!stored.isNull(), "the stored image does not decode at the size its path names");
    const QImage drawn =
        svg == kIcon ? QIcon(svg).pixmap(pixels, 1.0).toImage() : renderSvg(svg, pixels);
    QVERIFY(!drawn.isNull());
    const QString diff = difference(stored, drawn);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// Every figure box as the windows show it at scale 1 has its image stored, so that no first
// paint parses SVG; a layout that changes a box's size must change the list in
// assets/CMakeLists.txt.
void FiguresTest::shownSizesStored()
{
    int checked = 0;
    const auto check = [&checked](const QWidget& window) {
        for (const ImageBox* box : window.findChildren<ImageBox*>()) {
            if (!box->isVisible() || box->picture().isNull())
                continue;
            ++checked;
            QVERIFY2(!prerenderedImage(box->picture().resource(), box->size()).isNull(),
                     qPrintable(QStringLiteral("%1 (%2) at %3 x %4")
                                    .arg(box->objectName(), box->picture().resource())
                                    .arg(box->width())
                                    .arg(box->height())));
        }
    };
    f.registry->start();
    check(f.registry->entrada());
    QCOMPARE(checked, 4);
    f.enterProgram();
    check(f.registry->talumo());
    f.registry->show(WindowId::Ajuda);
    f.registry->ajuda().optAjuda[1]->click(); // a topic with a figure
    f.settle();
    check(f.registry->ajuda());
    QCOMPARE(checked, 4 + 3 + 1); // the main window's viewer and its two white boxes
}

void FiguresTest::windowIcon_data()
{
    QTest::addColumn<int>("size");
    // The sizes the X11 window frame takes (stored), and two it does not (drawn from the SVG).
    for (const int size : {16, 32, 64, 128, 256, 22, 48})
        QTest::addRow("%dx%d", size, size) << size;
}

void FiguresTest::windowIcon()
{
    QFETCH(int, size);
    const QImage shown = QApplication::windowIcon().pixmap(QSize(size, size), 1.0).toImage();
    const QImage svg = QIcon(kIcon).pixmap(QSize(size, size), 1.0).toImage();
    QVERIFY(!svg.isNull());
    const QString diff = difference(shown, svg);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

QTEST_MAIN(FiguresTest)
#include "tst_figures.moc"
