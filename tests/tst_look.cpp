// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the windows look like, read from their pixels: the classic 3-D controls in the classic
// colours, the faces' widths against the layouts' own, and texts that share a baseline.
#include "support/window_fixture.h"

#include "windows/frm_ajuda.h"
#include "windows/frm_resultados.h"
#include "windows/layout.h"

#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStyleOptionButton>

#include <climits>
#include <cmath>

using namespace talumo::app;
using namespace talumo::windows;

namespace {

const QColor kFaceGrey(0xC0, 0xC0, 0xC0);
const QColor kShadowGrey(0x80, 0x80, 0x80);
const QColor kPureWhite(0xFF, 0xFF, 0xFF);
const QColor kPureBlack(0x00, 0x00, 0x00);

QImage shot(QWidget* w)
{
    return w->grab().toImage();
}

// The rows of ink of a text, top and bottom, in a picture of the widget that shows it: the rows
// holding a pixel of the text colour.
std::pair<int, int> inkRows(const QImage& image, const QRect& area, const QColor& text)
{
    int top = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Antialiased edges blend into the background; the stems are close to the colour.
            if (std::abs(c.red() - text.red()) + std::abs(c.green() - text.green()) +
                    std::abs(c.blue() - text.blue()) <
                120) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
        }
    }
    return {top, bottom};
}

// The goal is 2 px; the dot leaders meet it. Elsewhere the closest face and spacing
// (docs/fonts.md) reach 3.4 px at 9.6 points and 7 px at 7.8 points: the layout's face draws
// the confidence limits narrower and the formulas wider than any one spacing can follow.
double boundFor(const ControlSpec& row)
{
    if (QByteArray(row.text).endsWith("...:"))
        return 2.0;
    return row.font.points < 9 ? 7.0 : 3.4;
}
// The layout's own widths put the colons 3.2 px apart.
constexpr int kColonSpread = 4;

} // namespace

class LookTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareForTests(*qApp); }
    void init() { f.reset(); }

    void commandButton();
    void entryBox();
    void optionIndicators();
    void helpOptionsOnTheFace();
    void menusInOneFace();
    void unitOnTheEntryBaseline();
    void autoSizedWidths_data();
    void autoSizedWidths();
    void colonsInOneColumn();

private:
    WindowFixture f;
};

void LookTest::commandButton()
{
    f.enterProgram();
    frmTalumo& main = f.registry->talumo();
    const QImage img = shot(main.cmdLimpar);
    const int w = img.width(), h = img.height();
    // A black outline, two rows of light on the top and left, two of shadow on the bottom and
    // right, and the face inside, from every edge.
    const QList<QColor> fromTop{kPureBlack, kPureWhite, kPureWhite, kFaceGrey};
    const QList<QColor> fromBottom{kPureBlack, kShadowGrey, kShadowGrey, kFaceGrey};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(img.pixelColor(4, i), fromTop.at(i));
        QCOMPARE(img.pixelColor(i, h / 2), fromTop.at(i));
        QCOMPARE(img.pixelColor(w - 5, h - 1 - i), fromBottom.at(i));
        QCOMPARE(img.pixelColor(w - 1 - i, h / 2), fromBottom.at(i));
    }
}

void LookTest::entryBox()
{
    f.enterProgram();
    QLineEdit* entry = f.registry->talumo().txtPFSB[2];
    // Sunken: shadow then black above and to the left, white then the face below and to the
    // right, a white well inside; the same with the keyboard focus, which draws no ring.
    for (const bool focused : {false, true}) {
        if (focused) {
            entry->setFocus();
            WindowFixture::settle();
            QVERIFY(entry->hasFocus());
        }
        const QImage img = shot(entry);
        const int w = img.width(), h = img.height();
        const QList<QColor> outside{kShadowGrey, kPureBlack, kPureWhite};
        const QList<QColor> insideOut{kPureWhite, kFaceGrey, kPureWhite};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(img.pixelColor(w - 4, i), outside.at(i));
            QCOMPARE(img.pixelColor(i, h - 4), outside.at(i));
            QCOMPARE(img.pixelColor(w - 4, h - 1 - i), insideOut.at(i));
            QCOMPARE(img.pixelColor(w - 1 - i, h - 4), insideOut.at(i));
        }
    }
}

void LookTest::optionIndicators()
{
    f.enterProgram();
    frmTalumo& main = f.registry->talumo();
    for (const int k : {1, 2}) {
        QRadioButton* o = main.optPFSB[static_cast<std::size_t>(k)];
        QStyleOptionButton opt;
        opt.initFrom(o);
        const QRect ring = o->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, o);
        const QImage img = shot(o);
        const QPoint c = ring.center();
        // A white well in a ring of shadow and black above, white below; a black mark when
        // selected.
        QCOMPARE(img.pixelColor(c), k == 1 ? kPureBlack : kPureWhite);
        QCOMPARE(img.pixelColor(c.x(), c.y() + 3), kPureWhite);
        QCOMPARE(img.pixelColor(c.x(), ring.top()), kShadowGrey);
        QCOMPARE(img.pixelColor(c.x(), ring.top() + 1), kPureBlack);
        QCOMPARE(img.pixelColor(c.x(), ring.bottom()), kPureWhite);
    }
}

void LookTest::helpOptionsOnTheFace()
{
    f.enterProgram();
    f.registry->talumo().ajuda();
    WindowFixture::settle();
    frmAjuda& help = f.registry->ajuda();
    for (const int k : {1, 11}) {
        QRadioButton* o = help.optAjuda[static_cast<std::size_t>(k)];
        const QImage img = shot(o);
        // Right of the caption, top to bottom, the option shows the face it stands on.
        for (int y = 0; y < img.height(); ++y)
            QCOMPARE(img.pixelColor(img.width() - 2, y), kFaceGrey);
    }
}

void LookTest::menusInOneFace()
{
    f.enterProgram();
    frmTalumo& main = f.registry->talumo();
    const QFont bar = main.menuBar()->font();
    QVERIFY(!bar.bold());
    for (QAction* a : main.menuBar()->actions()) {
        QCOMPARE(a->menu()->font().family(), bar.family());
        QCOMPARE(a->menu()->font().pointSizeF(), bar.pointSizeF());
        QCOMPARE(a->menu()->font().bold(), bar.bold());
    }
}

void LookTest::unitOnTheEntryBaseline()
{
    f.enterProgram();
    frmTalumo& main = f.registry->talumo();
    for (int k = 1; k <= 4; ++k) {
        QLineEdit* entry = main.txtPFSB[static_cast<std::size_t>(k)];
        QTest::keyClicks(entry, QStringLiteral("34"));
        main.cmdLimpar->setFocus(); // no caret in the picture
        WindowFixture::settle();
        SSPanel* panel = main.pnlPFSB[static_cast<std::size_t>(k)];
        const QImage img = shot(panel);
        auto* unit = panel->findChild<Label*>(QStringLiteral("lblmm(%1)").arg(k));
        QVERIFY(unit);
        // "34" and "mm" have no descenders: their ink ends on the baseline.
        const QRect text = entry->geometry().adjusted(3, 3, -3, -3);
        const auto [digitsTop, digitsBottom] = inkRows(img, text, kPureBlack);
        const auto [unitTop, unitBottom] =
            inkRows(img, unit->geometry(), unit->palette().color(QPalette::WindowText));
        QVERIFY(digitsBottom > 0 && unitBottom > 0);
        QCOMPARE(unitBottom, digitsBottom);
        Q_UNUSED(digitsTop);
        Q_UNUSED(unitTop);
    }
}

// Every label that takes the width of its text, in every window: the width the layout gives
// (the width of the text in the face it was drawn in) against the width drawn now. The best
// bound the installed faces reach is in docs/fonts.md; one line of the table is printed per row.
void LookTest::autoSizedWidths_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("given"); // pixels
    QTest::addColumn<double>("bound"); // pixels either way

    struct Table {
        WindowId id;
        const char* window;
        std::span<const ControlSpec> rows;
    };
    const Table tables[] = {
        {WindowId::Talumo, "frmTalumo", frmTalumo::layoutTable()},
        {WindowId::Resultados, "frmResultados", frmResultados::layoutTable()},
        {WindowId::Ajuda, "frmAjuda", frmAjuda::layoutTable()},
        {WindowId::Entrada, "frmEntrada", frmEntrada::layoutTable()},
    };
    for (const auto& [id, window, rows] : tables) {
        for (const ControlSpec& row : rows) {
            if (!(row.flags & kAutoSize))
                continue;
            QTest::addRow("%s %s", window, row.name)
                << static_cast<int>(id) << QString::fromLatin1(row.name)
                << row.width / double(kTwipsPerPixel) << boundFor(row);
        }
    }
}

void LookTest::autoSizedWidths()
{
    QFETCH(int, window);
    QFETCH(QString, name);
    QFETCH(double, given);
    QFETCH(double, bound);

    QWidget& w = f.registry->access(static_cast<WindowId>(window));
    auto* label = w.findChild<Label*>(name);
    QVERIFY(label);
    QVERIFY(label->autoSize());
    const double drawn = label->width();
    qInfo("| %s | %s | %s | %.1f | %.0f | %+.1f |", qPrintable(w.objectName()), qPrintable(name),
          qPrintable(label->caption().trimmed()), given, drawn, drawn - given);
    QVERIFY2(std::abs(drawn - given) <= bound + 1e-9,
             qPrintable(QStringLiteral("%1 px drawn, %2 px given").arg(drawn).arg(given)));
}

// The four dot-leader labels of the main window end in colons that stand in one column, as
// close together as the layout's own widths put them.
void LookTest::colonsInOneColumn()
{
    frmTalumo& main = f.registry->talumo();
    int left = INT_MAX, right = INT_MIN;
    for (int k = 1; k <= 4; ++k) {
        const int end = main.lblPFSB[static_cast<std::size_t>(k)]->geometry().right();
        left = std::min(left, end);
        right = std::max(right, end);
    }
    QVERIFY2(right - left <= kColonSpread,
             qPrintable(QStringLiteral("%1 to %2").arg(left).arg(right)));
}

QTEST_MAIN(LookTest)
#include "tst_look.moc"
