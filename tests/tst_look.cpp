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
#include <QRegularExpression>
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

// The tests run at every display scale (tests/gui_tests.cmake): what they read is a picture of
// the whole window, where a control may start between two screen pixels, in screen pixels.
qreal ratio()
{
    return qApp->devicePixelRatio();
}

// The screen pixels one line of a bevel takes at this scale.
int unit()
{
    return std::max(1, qRound(ratio()));
}

// A control's screen pixels in the picture of its window (or those of `part` of it): its logical
// place scaled, the edges rounded.
QRect onScreen(const QWidget* w, const QRect& part = {})
{
    const QRect r = (part.isNull() ? w->rect() : part).translated(w->mapTo(w->window(), QPoint()));
    const auto at = [](int logical) { return qRound(logical * ratio()); };
    return QRect(QPoint(at(r.left()), at(r.top())),
                 QPoint(at(r.left() + r.width()) - 1, at(r.top() + r.height()) - 1));
}

char colourCode(const QColor& c)
{
    if (c == kPureBlack)
        return '#';
    if (c == kPureWhite)
        return 'w';
    if (c == kShadowGrey)
        return 's';
    return c == kFaceGrey ? '.' : '?';
}

// The colours met walking from `from` by `step`, `count` pixels, as runs: "#2 w4 .3" is two
// black pixels, four white and three of the face.
QString runs(const QImage& img, QPoint from, QPoint step, int count)
{
    QString out;
    char last = 0;
    int length = 0;
    const auto flush = [&] {
        if (length)
            out += QStringLiteral("%1%2%3").arg(out.isEmpty() ? "" : " ").arg(last).arg(length);
    };
    for (QPoint p = from; count-- > 0 && img.rect().contains(p); p += step) {
        const char c = colourCode(img.pixelColor(p));
        if (c != last) {
            flush();
            last = c;
            length = 0;
        }
        ++length;
    }
    flush();
    return out;
}

// The runs a bevel should show, walking in from its edge: `lines` colours of one line each,
// then `inside` for the rest of the walk; each line is unit() pixels.
QString bevel(const QString& lines, char inside, int walk)
{
    QString out;
    int drawn = 0;
    for (qsizetype i = 0; i < lines.size();) {
        qsizetype j = i;
        while (j < lines.size() && lines.at(j) == lines.at(i))
            ++j;
        const int length = static_cast<int>(j - i) * unit();
        out += QStringLiteral("%1%2%3").arg(out.isEmpty() ? "" : " ").arg(lines.at(i)).arg(length);
        drawn += length;
        i = j;
    }
    return out + QStringLiteral(" %1%2").arg(inside).arg(walk - drawn);
}

// The four sides of a control in its window's picture, walked in from the middle of each edge
// (or from `along` logical pixels from its top-left corner), `walk` pixels.
struct Sides {
    QString top, left, bottom, right;
};
Sides sides(const QImage& img, const QRect& r, int walk, QPoint along = {-1, -1})
{
    const int x = along.x() < 0 ? r.center().x() : r.left() + qRound(along.x() * ratio());
    const int y = along.y() < 0 ? r.center().y() : r.top() + qRound(along.y() * ratio());
    return {runs(img, {x, r.top()}, {0, 1}, walk), runs(img, {r.left(), y}, {1, 0}, walk),
            runs(img, {x, r.bottom()}, {0, -1}, walk), runs(img, {r.right(), y}, {-1, 0}, walk)};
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
    void framesAndPanels();
    void entryBox();
    void fractionBars();
    void optionIndicators();
    void helpOptionsOnTheFace();
    void menusInOneFace();
    void unitOnTheEntryBaseline();
    void autoSizedWidths_data();
    void autoSizedWidths();
    void colonsInOneColumn();
    void fittedLabelsKeepTheLineHeight();
    void captionsClearOfTheFocusMark();
    void leadersReachTheirFields();

private:
    WindowFixture f;
};

void LookTest::commandButton()
{
    f.enterProgram();
    frmTalumo& main = f.registry->talumo();
    const QImage img = shot(&main);
    // A black outline, two lines of light on the top and left, two of shadow on the bottom and
    // right, and the face inside, from every edge.
    const int walk = 6 * unit();
    const Sides b = sides(img, onScreen(main.cmdLimpar), walk);
    QCOMPARE(b.top, bevel(QStringLiteral("#ww"), '.', walk));
    QCOMPARE(b.left, bevel(QStringLiteral("#ww"), '.', walk));
    QCOMPARE(b.bottom, bevel(QStringLiteral("#ss"), '.', walk));
    QCOMPARE(b.right, bevel(QStringLiteral("#ss"), '.', walk));
}

// The etched border of a frame and the raised one of a panel, in every window that has them.
void LookTest::framesAndPanels()
{
    f.enterProgram();
    frmTalumo& main = f.registry->talumo();
    const int walk = 4 * unit();
    // Read away from the frame's title, which covers its top edge on the left.
    const int titleHalf = QFontMetrics(main.fraMedidas->font()).height() / 2;
    const QImage img = shot(&main);
    const QRect border =
        onScreen(main.fraMedidas, main.fraMedidas->rect().adjusted(0, titleHalf, 0, 0));
    const Sides etched = sides(img, border, walk, {main.fraMedidas->width() - 12, 60});
    QCOMPARE(etched.top, bevel(QStringLiteral("sw"), '.', walk));
    QCOMPARE(etched.left, bevel(QStringLiteral("sw"), '.', walk));
    QCOMPARE(etched.bottom, bevel(QStringLiteral("ws"), '.', walk));
    QCOMPARE(etched.right, bevel(QStringLiteral("ws"), '.', walk));

    // The results' panels, on the page that shows each.
    f.calculate({"34", "41", "93", "122"});
    frmResultados& results = f.registry->resultados();
    for (const int page : {1, 2}) {
        if (page == 2) {
            results.cmdContinuacao->click();
            WindowFixture::settle();
        }
        const QImage picture = shot(&results);
        for (const int k : {2 * page - 1, 2 * page}) {
            SSPanel* panel = results.pnlResult[static_cast<std::size_t>(k)];
            QVERIFY(panel->isVisibleTo(&results));
            const Sides raised = sides(picture, onScreen(panel), walk, {panel->width() - 6, 6});
            QCOMPARE(raised.top, bevel(QStringLiteral("w"), '.', walk));
            QCOMPARE(raised.left, bevel(QStringLiteral("w"), '.', walk));
            QCOMPARE(raised.bottom, bevel(QStringLiteral("s"), '.', walk));
            QCOMPARE(raised.right, bevel(QStringLiteral("s"), '.', walk));
        }
    }
}

void LookTest::entryBox()
{
    f.enterProgram();
    frmTalumo& main = f.registry->talumo();
    QLineEdit* entry = main.txtPFSB[2];
    // Sunken: shadow then black above and to the left, white then the face below and to the
    // right, a white well inside; the same with the keyboard focus, which draws no ring. Read
    // near the right end, clear of the caret, and one line into the well.
    const int walk = 3 * unit();
    for (const bool focused : {false, true}) {
        if (focused) {
            entry->setFocus();
            WindowFixture::settle();
            QVERIFY(entry->hasFocus());
        }
        const Sides e =
            sides(shot(&main), onScreen(entry), walk, {entry->width() - 4, entry->height() - 4});
        QCOMPARE(e.top, bevel(QStringLiteral("s#"), 'w', walk));
        QCOMPARE(e.left, bevel(QStringLiteral("s#"), 'w', walk));
        QCOMPARE(e.bottom, bevel(QStringLiteral("w."), 'w', walk));
        QCOMPARE(e.right, bevel(QStringLiteral("w."), 'w', walk));
    }
}

// The fraction bar of the probability formula, in the results and in the help's topic on it:
// black from its first pixel to its last, unit() rows thick, whole at every scale.
void LookTest::fractionBars()
{
    f.enterProgram();
    f.calculate({"34", "41", "93", "122"});
    frmResultados& results = f.registry->resultados();
    auto* resultsBar = results.findChild<LineWidget*>(QStringLiteral("Line1"));
    f.registry->talumo().ajuda();
    WindowFixture::settle();
    frmAjuda& help = f.registry->ajuda();
    help.optAjuda[6]->click();
    WindowFixture::settle();
    QVERIFY(help.Line1->isVisibleTo(&help));
    for (LineWidget* bar : {resultsBar, help.Line1}) {
        QVERIFY(bar);
        const QImage img = shot(bar->window());
        const QWidget* parent = bar->parentWidget();
        const QPoint from = parent->mapTo(bar->window(), bar->from());
        const QPoint to = parent->mapTo(bar->window(), bar->to());
        const int left = qRound(from.x() * ratio()), end = qRound((to.x() + 1) * ratio());
        const int top = qRound(from.y() * ratio());
        const int length = end - left;
        QVERIFY(length >= qRound((to.x() - from.x()) * ratio()));
        // Along each row of the bar, black from end to end and not beyond.
        for (int y = top; y < top + unit(); ++y) {
            QCOMPARE(runs(img, {left - 1, y}, {1, 0}, length + 1),
                     QStringLiteral(".1 #%1").arg(length));
            QVERIFY(colourCode(img.pixelColor(end, y)) != '#');
        }
        // Above and below the bar, at its middle, the face.
        const int middle = (left + end) / 2;
        QCOMPARE(colourCode(img.pixelColor(middle, top - 1)), '.');
        QCOMPARE(colourCode(img.pixelColor(middle, top + unit())), '.');
    }
}

// The option circle is round: as wide as high, twelve logical pixels rounded to the screen's,
// the same seen from every side, the rings dark above and light below, the mark on the
// selected option alone.
void LookTest::optionIndicators()
{
    f.enterProgram();
    frmTalumo& main = f.registry->talumo();
    const QImage img = shot(&main);
    for (const int k : {1, 2}) {
        QRadioButton* o = main.optPFSB[static_cast<std::size_t>(k)];
        QStyleOptionButton opt;
        opt.initFrom(o);
        const QRect logical = o->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, o);
        QRect area = onScreen(o);
        area = QRect(
            area.topLeft() +
                QPoint(qRound(logical.x() * ratio()) - 2, qRound(logical.y() * ratio()) - 2),
            QSize(qRound(logical.width() * ratio()) + 4, qRound(logical.height() * ratio()) + 4));
        // The circle: the pixels that are not the face.
        QRect circle;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (colourCode(img.pixelColor(x, y)) != '.')
                    circle |= QRect(x, y, 1, 1);
            }
        }
        const int size = qRound(12 * ratio());
        QCOMPARE(circle.size(), QSize(size, size));
        const auto drawn = [&](int x, int y) {
            return colourCode(img.pixelColor(circle.topLeft() + QPoint(x, y))) != '.';
        };
        for (int y = 0; y < size; ++y) {
            // The outer ring is drawn all round: each row starts and ends as far from the edges.
            int first = 0, last = size - 1;
            while (!drawn(first, y))
                ++first;
            while (!drawn(last, y))
                --last;
            QCOMPARE(size - 1 - last, first);
            // The inner ring is black above and the face below the diagonal from the lower left
            // to the upper right: mirrored across the other diagonal the drawing is the same.
            for (int x = 0; x < size; ++x) {
                QVERIFY2(drawn(x, y) == drawn(y, x),
                         qPrintable(QStringLiteral("option %1, pixel %2,%3").arg(k).arg(x).arg(y)));
            }
        }
        // Down the middle: the shadow and black rings, the white well, the mark if selected.
        const QPoint c = circle.center();
        const QString down = runs(img, {c.x(), circle.top()}, {0, 1}, size / 2);
        const QRegularExpression expected(k == 1 ? QStringLiteral("^s\\d+ #\\d+ w\\d+ #\\d+$")
                                                 : QStringLiteral("^s\\d+ #\\d+ w\\d+$"));
        QVERIFY2(expected.match(down).hasMatch(), qPrintable(down));
        QCOMPARE(colourCode(img.pixelColor(c.x(), circle.bottom())), 'w');
        QCOMPARE(colourCode(img.pixelColor(c)), k == 1 ? '#' : 'w');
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
        const auto scaled = [](const QRect& r) {
            return QRect(QPoint(qRound(r.left() * ratio()), qRound(r.top() * ratio())),
                         QPoint(qRound((r.right() + 1) * ratio()) - 1,
                                qRound((r.bottom() + 1) * ratio()) - 1));
        };
        const QRect text = scaled(entry->geometry().adjusted(3, 3, -3, -3));
        const auto [digitsTop, digitsBottom] = inkRows(img, text, kPureBlack);
        const auto [unitTop, unitBottom] =
            inkRows(img, scaled(unit->geometry()), unit->palette().color(QPalette::WindowText));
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

// A label that takes the size of its text is at least as tall as the layout's line of its face,
// so that the sentences' white boxes hold their descenders with a row to spare.
void LookTest::fittedLabelsKeepTheLineHeight()
{
    const std::pair<WindowId, std::span<const ControlSpec>> tables[] = {
        {WindowId::Talumo, frmTalumo::layoutTable()},
        {WindowId::Resultados, frmResultados::layoutTable()},
        {WindowId::Ajuda, frmAjuda::layoutTable()},
        {WindowId::Entrada, frmEntrada::layoutTable()},
    };
    for (const auto& [id, rows] : tables) {
        for (const ControlSpec& row : rows) {
            if (!(row.flags & kAutoSize))
                continue;
            auto* label = f.registry->access(id).findChild<Label*>(QString::fromLatin1(row.name));
            QVERIFY(label);
            QVERIFY2(label->height() >= px(row.height), row.name);
        }
    }
    f.enterProgram();
    f.calculate({"34", "41", "93", "122"});
    frmResultados& results = f.registry->resultados();
    const QImage img = shot(&results);
    for (const int line : {1, 2, 4}) {
        Label* sentence = results.lblResultados[static_cast<std::size_t>(line)];
        if (!sentence->isVisibleTo(&results))
            continue;
        QCOMPARE(sentence->height(), px(195));
        const QRect box = onScreen(sentence);
        QCOMPARE(runs(img, box.bottomLeft(), {1, 0}, box.width()),
                 QStringLiteral("w%1").arg(box.width()));
    }
}

// The caption of a focused button stands a screen pixel clear of its dotted focus mark on both
// sides, the longest ("Calcular Novamente") too.
void LookTest::captionsClearOfTheFocusMark()
{
    f.enterProgram();
    frmTalumo& main = f.registry->talumo();
    f.calculate({"34", "41", "93", "122"});
    frmResultados& results = f.registry->resultados();
    results.cmdContinuacao->click();
    WindowFixture::settle();
    const QList<SSCommand*> buttons{results.cmdCalcNov, results.cmdSair, main.cmdCalcular,
                                    main.cmdLimpar, main.cmdSair};
    for (SSCommand* button : buttons) {
        f.registry->focus(button);
        WindowFixture::settle();
        QVERIFY(button->hasFocus());
        const QImage img = shot(button->window());
        const QRect r = onScreen(button);
        const int t = unit();
        // Inside the mark's rows, the column next to its left and right sides.
        for (int y = r.top() + 5 * t; y <= r.bottom() - 5 * t; ++y) {
            for (const int x : {r.left() + 5 * t, r.right() - 5 * t}) {
                QVERIFY2(colourCode(img.pixelColor(x, y)) == '.',
                         qPrintable(QStringLiteral("%1 at %2,%3")
                                        .arg(button->objectName())
                                        .arg(x - r.left())
                                        .arg(y - r.top())));
            }
        }
    }
}

// The opening window's credit roles end in dot leaders up to their names: each colon's ink ends
// within a pixel of its label's right edge, where the layout puts it (1 px apart).
void LookTest::leadersReachTheirFields()
{
    f.registry->start();
    frmEntrada& opening = f.registry->entrada();
    WindowFixture::settle();
    QList<int> colonEnds;
    for (const int k : {0, 2}) {
        Label* role = opening.lblInforProg[static_cast<std::size_t>(k)];
        const QImage img = shot(role);
        int inkRight = -1;
        for (int x = 0; x < img.width(); ++x) {
            for (int y = 0; y < img.height(); ++y) {
                if (img.pixelColor(x, y).lightness() < 96)
                    inkRight = x;
            }
        }
        const int right = qRound(inkRight / ratio());
        QVERIFY2(role->width() - 1 - right <= 1, qPrintable(QStringLiteral("%1: ink to %2 of %3")
                                                                .arg(role->objectName())
                                                                .arg(right)
                                                                .arg(role->width())));
        colonEnds << role->mapTo(&opening, QPoint(right, 0)).x();
    }
    QVERIFY2(std::abs(colonEnds.at(0) - colonEnds.at(1)) <= 1,
             qPrintable(QStringLiteral("%1 and %2").arg(colonEnds.at(0)).arg(colonEnds.at(1))));
}

QTEST_MAIN(LookTest)
#include "tst_look.moc"
