// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The layout builder's lookups by name: a name a window asks for that its table lacks stops the
// window being built, in this build as in any other, instead of leaving a null control. The rule
// by which a wrapped caption's long runs of spaces become line breaks, and the dot leader a
// label fills to its width.
#include "windows/controls.h"
#include "windows/layout.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <functional>
#include <stdexcept>

using namespace talumo::windows;

namespace {

// clang-format off
constexpr ControlSpec kRows[] = {
    {"fraX", Kind::Frame, nullptr, 0, 0, 1500, 1500, "X"},
    {"txtX(1)", Kind::Text, "fraX", 15, 15, 600, 240},
    {"cmdX", Kind::Command, nullptr, 0, 1500, 600, 375, "&X"},
};
constexpr ControlSpec kOrphan[] = {
    {"txtX(1)", Kind::Text, "fraNowhere", 15, 15, 600, 240},
};
// clang-format on

constexpr FontSpec kFont{"MS Sans Serif", 7.8};

// The leader `caption` comes to in `label` as it is now: the most dots after its words that fit
// the label's width, counted one by one, and never fewer than one.
QString filledLeader(const Label& label, const QString& caption)
{
    const QString words = caption.left(caption.indexOf(QLatin1Char('.')));
    const QFontMetrics fm(label.font());
    const auto shown = [&](qsizetype dots) {
        return words + QString(dots, QLatin1Char('.')) + QLatin1Char(':');
    };
    qsizetype dots = 0;
    while (fm.horizontalAdvance(shown(dots + 1)) <= label.contentsRect().width())
        ++dots;
    return shown(std::max<qsizetype>(dots, 1));
}

// What a lookup threw, or a note that it returned.
QString thrown(const std::function<void()>& lookup)
{
    try {
        lookup();
    } catch (const std::logic_error& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("(the lookup returned)");
}

} // namespace

class LayoutTest : public QObject {
    Q_OBJECT

private slots:
    void found();
    void missing_data();
    void missing();
    void unknownParent();
    void longRuns_data();
    void longRuns();
    void leaders_data();
    void leaders();
};

void LayoutTest::found()
{
    QWidget interior;
    const Controls c = buildLayout(&interior, kRows, kFont);
    QLineEdit* text = c.get<QLineEdit>("txtX", 1);
    QCOMPARE(text->objectName(), QStringLiteral("txtX(1)"));
    QCOMPARE(text->parentWidget(), c.get<SSFrame>("fraX"));
}

void LayoutTest::missing_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("index");   // -1: no index
    QTest::addColumn<bool>("asText"); // looked up as a QLineEdit rather than any QWidget
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown name") << QByteArray("cmdY") << -1 << false
                                  << "the layout has no QWidget named cmdY";
    QTest::newRow("unknown index")
        << QByteArray("txtX") << 2 << true << "the layout has no QLineEdit named txtX(2)";
    QTest::newRow("another kind") << QByteArray("cmdX") << -1 << true
                                  << "the layout has no QLineEdit named cmdX";
}

void LayoutTest::missing()
{
    QFETCH(QByteArray, name);
    QFETCH(int, index);
    QFETCH(bool, asText);
    QFETCH(QString, message);
    QWidget interior;
    const Controls c = buildLayout(&interior, kRows, kFont);
    QCOMPARE(thrown([&] {
                 if (asText && index >= 0)
                     c.get<QLineEdit>(name.constData(), index);
                 else if (asText)
                     c.get<QLineEdit>(name.constData());
                 else
                     c.get<QWidget>(name.constData());
             }),
             message);
}

void LayoutTest::unknownParent()
{
    QWidget interior;
    QCOMPARE(thrown([&] { buildLayout(&interior, kOrphan, kFont); }),
             QStringLiteral("the layout has no QWidget named fraNowhere"));
}

void LayoutTest::longRuns_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    const QString run = QString(kLineBreakRun, QLatin1Char(' '));
    const QString shortRun = QString(kLineBreakRun - 1, QLatin1Char(' '));
    QTest::newRow("no spaces") << "abc"
                               << "abc";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("a run one short stays") << "a" + shortRun + "b"
                                           << "a" + shortRun + "b";
    QTest::newRow("a run of the length breaks") << "a" + run + "b"
                                                << "a\nb";
    QTest::newRow("a longer run is one break") << "a" + run + run + " b"
                                               << "a\nb";
    QTest::newRow("runs at both ends") << run + "a" + run << "\na\n";
    QTest::newRow("two runs, words between") << "a" + run + "b c" + run + "d"
                                             << "a\nb c\nd";
    QTest::newRow("only spaces") << run << "\n";
}

void LayoutTest::longRuns()
{
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    QCOMPARE(breakLongRuns(caption), shown);
}

void LayoutTest::leaders_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("width");
    QTest::newRow("laid out hidden, then shown") << "shown" << 220;
    QTest::newRow("caption changed on screen") << "caption" << 220;
    QTest::newRow("widened on screen") << "widened" << 160;
    QTest::newRow("caption changed while hidden again") << "hidden caption" << 220;
    QTest::newRow("narrower than its words: one dot") << "shown" << 20;
}

// A label whose caption ends in a dot leader shows as many dots as its width has room for,
// whenever it is on screen, however its caption and size came to it.
void LayoutTest::leaders()
{
    QFETCH(QString, step);
    QFETCH(int, width);
    const QString caption = QStringLiteral("Desenvolvido por....:");
    const QString other = QStringLiteral("ORIENTADOR..:");
    Label label;
    label.setCaption(caption);
    label.setGeometry(40, 40, width, 20);
    label.show();
    QString expected = caption;
    if (step == QLatin1String("caption")) {
        label.setCaption(other);
        expected = other;
    } else if (step == QLatin1String("widened")) {
        label.resize(2 * width, 20);
    } else if (step == QLatin1String("hidden caption")) {
        label.hide();
        label.setCaption(other);
        label.show();
        expected = other;
    }
    QCOMPARE(label.caption(), expected);
    QCOMPARE(label.text(), filledLeader(label, expected));
    QVERIFY(label.alignment() & Qt::AlignRight);
}

QTEST_MAIN(LayoutTest)
#include "tst_layout.moc"
