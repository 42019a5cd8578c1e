// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The program carries the faces it is laid out for: on a desktop with none of them (here a font
// configuration that lists no font folder) the windows and the figures look, pixel for pixel, as
// on one that has them.
#include "support/window_fixture.h"
#include "windows/figures.h"
#include "windows/frm_ajuda.h"
#include "windows/frm_resultados.h"

#include <QCryptographicHash>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QProcess>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>

using talumo::windows::frmAjuda;
using talumo::windows::frmResultados;
using talumo::windows::frmTalumo;

namespace {

// Set in the copy of this test that runs with the desktop's faces hidden: it prints what it
// measures and ends.
const char* const kMeasureVariable = "TALUMO_TEST_MEASURE_FACES";

QString labelName(int k)
{
    return QStringLiteral("lblPFSB(%1)").arg(k);
}

QString figureName(int k)
{
    return QStringLiteral("figure%1").arg(k);
}

QString digest(const QImage& image)
{
    const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    return QString::fromLatin1(
        QCryptographicHash::hash(pixels, QCryptographicHash::Sha256).toHex());
}

// A figure drawn from its SVG, at a size no window stores a drawing for, so that its labels are
// set in whatever faces the process has.
QString figureDigest(int k)
{
    return digest(talumo::windows::renderSvg(QStringLiteral(":/figures/%1.svg").arg(figureName(k)),
                                             QSize(400, 366)));
}

// The styles asked for that no face of the process has, which the toolkit makes up (a slant or
// a weight drawn over another style): "<family> <style>".
QSet<QString> madeUpStyles;

void noteIfMadeUp(const QFont& font)
{
    const QString drawn = QFontInfo(font).styleName();
    const bool italic =
        drawn.contains(QLatin1String("Italic")) || drawn.contains(QLatin1String("Oblique"));
    if (italic != font.italic() || drawn.contains(QLatin1String("Bold")) != font.bold())
        madeUpStyles.insert(font.family() + QLatin1Char(' ') + QFontDatabase::styleString(font));
}

QString pictureDigestNow(QWidget& window)
{
    noteIfMadeUp(window.font());
    for (const QWidget* w : window.findChildren<QWidget*>())
        noteIfMadeUp(w->font());
    return digest(window.grab().toImage());
}

QString pictureDigest(QWidget& window)
{
    WindowFixture::settle();
    return pictureDigestNow(window);
}

// Every window in the states that hold the most text: the opening window, the main window with a
// case typed in, both pages of its results, the About box, each topic of the help window. Name
// and digest of each picture.
QList<std::pair<QString, QString>> windowPictures(WindowFixture& f)
{
    // A steady caret, so that a picture does not depend on when it is taken.
    QApplication::setCursorFlashTime(0);
    QList<std::pair<QString, QString>> pictures;
    f.reset();
    f.registry->start();
    pictures.append({QStringLiteral("frmEntrada"), pictureDigest(f.registry->entrada())});
    f.registry->entrada().cmdEntra->click();
    f.fill(
        {QStringLiteral("34"), QStringLiteral("41"), QStringLiteral("93"), QStringLiteral("122")});
    frmTalumo& main = f.registry->talumo();
    pictures.append({QStringLiteral("frmTalumo"), pictureDigest(main)});
    main.cmdCalcular->click();
    frmResultados& results = f.registry->resultados();
    pictures.append({QStringLiteral("frmResultados-1"), pictureDigest(results)});
    results.cmdContinuacao->click();
    pictures.append({QStringLiteral("frmResultados-2"), pictureDigest(results)});
    results.sobre();
    pictures.append({QStringLiteral("frmEntrada-sobre"), pictureDigest(f.registry->entrada())});
    f.registry->entrada().cmdEntra->click();
    results.ajuda();
    frmAjuda& help = f.registry->ajuda();
    for (int k = 1; k <= 10; ++k) {
        help.optAjuda[static_cast<std::size_t>(k)]->click();
        pictures.append({QStringLiteral("frmAjuda-%1").arg(k), pictureDigest(help)});
    }
    return pictures;
}

// "frmEntrada-start <digest>" for the opening window as start-up draws it, "families
// <a>|<b>|...", then "<label> <width>" for each dot-leader label of the main window,
// "<figure> <digest>" for each figure, "<window> <digest>" for each picture of a window, and
// "made-up <style>|<style>|..." for the styles asked for that no face of the process has.
int measure(int argc, char* argv[])
{
    QApplication app(argc, argv);
    prepareForTests(app);
    WindowFixture f;
    // The opening window as start-up draws it, with the faces start-up adds: before its first
    // frame has let the others in.
    f.registry->start();
    std::printf("frmEntrada-start %s\n", qPrintable(pictureDigestNow(f.registry->entrada())));
    f.enterProgram();
    std::printf("families %s\n", qPrintable(QFontDatabase::families().join(QLatin1Char('|'))));
    const frmTalumo& main = f.registry->talumo();
    for (int k = 1; k <= 4; ++k)
        std::printf("%s %d\n", qPrintable(labelName(k)),
                    main.lblPFSB[static_cast<std::size_t>(k)]->width());
    for (int k = 1; k <= 4; ++k)
        std::printf("%s %s\n", qPrintable(figureName(k)), qPrintable(figureDigest(k)));
    for (const auto& [name, picture] : windowPictures(f))
        std::printf("%s %s\n", qPrintable(name), qPrintable(picture));
    // The figures' labels, upright and italic.
    QFont label(QStringLiteral("Liberation Sans"));
    noteIfMadeUp(label);
    label.setItalic(true);
    noteIfMadeUp(label);
    QStringList madeUp = madeUpStyles.values();
    madeUp.sort();
    std::printf("made-up %s\n", qPrintable(madeUp.join(QLatin1Char('|'))));
    return 0;
}

// Font configurations the program is measured under, each as a desktop it could meet.
struct Desktop {
    const char* name;
    const char* fonts; // the font folders and rules of the configuration
};
const Desktop kDesktops[] = {
    // No face at all.
    {"no faces", ""},
    // Other faces under the carried families' names and foundry (DejaVu renamed as it is read),
    // as a desktop with another version of Liberation has them.
    {"impostor faces",
     "<dir>/usr/share/fonts/truetype/dejavu</dir>"
     "<match target=\"scan\"><test name=\"family\"><string>DejaVu Sans</string></test>"
     "<edit name=\"family\" mode=\"assign\"><string>Liberation Sans</string></edit>"
     "<edit name=\"foundry\" mode=\"assign\"><string>1ASC</string></edit></match>"
     "<match target=\"scan\"><test name=\"family\"><string>DejaVu Serif</string></test>"
     "<edit name=\"family\" mode=\"assign\"><string>Liberation Serif</string></edit>"
     "<edit name=\"foundry\" mode=\"assign\"><string>1ASC</string></edit></match>"
     "<match target=\"scan\"><test name=\"family\"><string>DejaVu Sans Mono</string></test>"
     "<edit name=\"family\" mode=\"assign\"><string>Liberation Mono</string></edit>"
     "<edit name=\"foundry\" mode=\"assign\"><string>1ASC</string></edit></match>"},
};

} // namespace

class FacesTest : public QObject {
    Q_OBJECT

    WindowFixture f;
    QTemporaryDir scratch;
    // What the program measured under each desktop: "families" and the lines of measure().
    QHash<QString, QHash<QString, QString>> measured;

    // A row for each desktop and each of the four cases (labels or figures) `name` names.
    static void addDesktopRows(QString (*name)(int))
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<int>("k");
        for (const Desktop& desktop : kDesktops) {
            for (int k = 1; k <= 4; ++k)
                QTest::addRow("%s, %s", desktop.name, qPrintable(name(k)))
                    << QString::fromLatin1(desktop.name) << k;
        }
    }

private slots:
    // The same program under each desktop, measured once for every case.
    void initTestCase()
    {
        prepareForTests(*qApp);
        QVERIFY(scratch.isValid());
        // The impostors are DejaVu's faces, which the test set-up installs.
        QVERIFY(QFile::exists(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")));
        for (const Desktop& desktop : kDesktops) {
            const QString name = QString::fromLatin1(desktop.name);
            QFile config(scratch.filePath(name + QStringLiteral(".conf")));
            QVERIFY(config.open(QIODevice::WriteOnly));
            config.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM "
                                        "\"urn:fontconfig:fonts.dtd\">\n<fontconfig>%1<cachedir>%2"
                                        "</cachedir></fontconfig>\n")
                             .arg(QString::fromLatin1(desktop.fonts),
                                  scratch.filePath(name + QStringLiteral(" cache")))
                             .toUtf8());
            config.close();

            QProcess run;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("FONTCONFIG_FILE"), config.fileName());
            env.insert(QString::fromLatin1(kMeasureVariable), QStringLiteral("1"));
            run.setProcessEnvironment(env);
            run.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(run.waitForFinished(60000));
            QCOMPARE(run.exitStatus(), QProcess::NormalExit);
            QCOMPARE(run.exitCode(), 0);
            const QStringList lines =
                QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'));
            QHash<QString, QString>& values = measured[name];
            for (const QString& line : lines) {
                const qsizetype space = line.indexOf(QLatin1Char(' '));
                if (space > 0)
                    values.insert(line.left(space), line.mid(space + 1));
            }
        }
    }

    // With no face on the desktop, what the program draws with is only what it carries, and it
    // carries every style the windows and the figures ask for.
    void noFacesButTheCarried()
    {
        QCOMPARE(measured.value(QStringLiteral("no faces")).value(QStringLiteral("made-up")),
                 QString());
        QStringList families = measured.value(QStringLiteral("no faces"))
                                   .value(QStringLiteral("families"))
                                   .split(QLatin1Char('|'), Qt::SkipEmptyParts);
        // The toolkit lists its generic families whatever faces there are.
        for (const char* generic : {"Monospace", "Sans Serif", "Serif"})
            families.removeAll(QString::fromLatin1(generic));
        families.sort();
        const QStringList carried{QStringLiteral("Liberation Mono"),
                                  QStringLiteral("Liberation Sans"),
                                  QStringLiteral("Liberation Serif")};
        QCOMPARE(families, carried);
    }

    void dotLeaderWidths_data() { addDesktopRows(labelName); }

    // Each dot-leader label takes the width of its text; drawn in another face it would run
    // into its entry box or fall short of the colons' column.
    void dotLeaderWidths()
    {
        QFETCH(QString, desktop);
        QFETCH(int, k);
        f.reset();
        f.enterProgram();
        const int here = f.registry->talumo().lblPFSB[static_cast<std::size_t>(k)]->width();
        const QHash<QString, QString> there = measured.value(desktop);
        QVERIFY(there.contains(labelName(k)));
        QCOMPARE(there.value(labelName(k)).toInt(), here);
    }

    void figureLabels_data() { addDesktopRows(figureName); }

    // The figures' labels are set in a face the program carries: drawn with another (or with a
    // slant made up from the upright face) the figure's pixels change.
    void figureLabels()
    {
        QFETCH(QString, desktop);
        QFETCH(int, k);
        const QHash<QString, QString> there = measured.value(desktop);
        QVERIFY(there.contains(figureName(k)));
        QCOMPARE(there.value(figureName(k)), figureDigest(k));
    }

    void windowPictures_data()
    {
        QTest::addColumn<QString>("desktop");
        for (const Desktop& desktop : kDesktops)
            QTest::newRow(desktop.name) << QString::fromLatin1(desktop.name);
    }

    // Every text of every window is set in a face the program carries ("mm" beside the entries,
    // the help's formulas, the results' frame titles and buttons), at the same place.
    void windowPictures()
    {
        QFETCH(QString, desktop);
        const QHash<QString, QString> there = measured.value(desktop);
        const QList<std::pair<QString, QString>> pictures = ::windowPictures(f);
        QCOMPARE(pictures.size(), 15);
        for (const auto& [name, picture] : pictures) {
            QVERIFY2(there.contains(name), qPrintable(name));
            QVERIFY2(there.value(name) == picture,
                     qPrintable(name + QStringLiteral(" is drawn otherwise")));
        }
    }

    void openingWindowAtStartUp_data() { windowPictures_data(); }

    // Start-up adds only the faces the opening window draws in: drawn before the others are
    // added, it looks as it does with all of them.
    void openingWindowAtStartUp()
    {
        QFETCH(QString, desktop);
        const QHash<QString, QString> there = measured.value(desktop);
        QVERIFY(there.contains(QStringLiteral("frmEntrada-start")));
        QCOMPARE(there.value(QStringLiteral("frmEntrada-start")),
                 there.value(QStringLiteral("frmEntrada")));
    }

    void cleanup() { f.verifyNoUnexpectedQuestion(); }
};

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(kMeasureVariable))
        return measure(argc, argv);
    QApplication app(argc, argv);
    FacesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faces.moc"
