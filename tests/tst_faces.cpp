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
#include <QHash>
#include <QProcess>
#include <QRadioButton>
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

// A figure drawn from its SVG, at a size no window stores a drawing for, so that its labels are
// set in whatever faces the process has.
QString digest(const QImage& image)
{
    const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    return QString::fromLatin1(
        QCryptographicHash::hash(pixels, QCryptographicHash::Sha256).toHex());
}

QString figureDigest(int k)
{
    return digest(talumo::windows::renderSvg(QStringLiteral(":/figures/%1.svg").arg(figureName(k)),
                                             QSize(400, 366)));
}

QString pictureDigest(QWidget& window)
{
    WindowFixture::settle();
    return digest(window.grab().toImage());
}

// Every window in the states that hold the most text: the main window with a case typed in,
// both pages of its results, each topic of the help window. Name and digest of each picture.
QList<std::pair<QString, QString>> windowPictures(WindowFixture& f)
{
    // A steady caret, so that a picture does not depend on when it is taken.
    QApplication::setCursorFlashTime(0);
    QList<std::pair<QString, QString>> pictures;
    f.reset();
    f.enterProgram();
    f.fill(
        {QStringLiteral("34"), QStringLiteral("41"), QStringLiteral("93"), QStringLiteral("122")});
    frmTalumo& main = f.registry->talumo();
    pictures.append({QStringLiteral("frmTalumo"), pictureDigest(main)});
    main.cmdCalcular->click();
    frmResultados& results = f.registry->resultados();
    pictures.append({QStringLiteral("frmResultados-1"), pictureDigest(results)});
    results.cmdContinuacao->click();
    pictures.append({QStringLiteral("frmResultados-2"), pictureDigest(results)});
    results.ajuda();
    frmAjuda& help = f.registry->ajuda();
    for (int k = 1; k <= 10; ++k) {
        help.optAjuda[static_cast<std::size_t>(k)]->click();
        pictures.append({QStringLiteral("frmAjuda-%1").arg(k), pictureDigest(help)});
    }
    return pictures;
}

// "families <a>|<b>|...", then "<label> <width>" for each dot-leader label of the main window,
// "<figure> <digest>" for each figure and "<window> <digest>" for each picture of a window.
int measure(int argc, char* argv[])
{
    QApplication app(argc, argv);
    prepareForTests(app);
    WindowFixture f;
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
    return 0;
}

} // namespace

class FacesTest : public QObject {
    Q_OBJECT

    WindowFixture f;
    QTemporaryDir scratch;
    QStringList hiddenFamilies;
    QHash<QString, QString> hiddenValues;

private slots:
    // The same program with the desktop's faces hidden, measured once for every case.
    void initTestCase()
    {
        prepareForTests(*qApp);
        QVERIFY(scratch.isValid());
        QFile config(scratch.filePath(QStringLiteral("fonts.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM "
                                    "\"urn:fontconfig:fonts.dtd\">\n<fontconfig><cachedir>%1"
                                    "</cachedir></fontconfig>\n")
                         .arg(scratch.filePath(QStringLiteral("cache")))
                         .toUtf8());
        config.close();

        QProcess hidden;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FONTCONFIG_FILE"), config.fileName());
        env.insert(QString::fromLatin1(kMeasureVariable), QStringLiteral("1"));
        hidden.setProcessEnvironment(env);
        hidden.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(hidden.waitForFinished(60000));
        QCOMPARE(hidden.exitStatus(), QProcess::NormalExit);
        QCOMPARE(hidden.exitCode(), 0);
        const QStringList lines =
            QString::fromUtf8(hidden.readAllStandardOutput()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            const qsizetype space = line.indexOf(QLatin1Char(' '));
            if (line.startsWith(QLatin1String("families ")))
                hiddenFamilies = line.mid(space + 1).split(QLatin1Char('|'), Qt::SkipEmptyParts);
            else if (space > 0)
                hiddenValues.insert(line.left(space), line.mid(space + 1));
        }
    }

    // The configuration hides every face of the desktop: what the program draws with then is
    // only what it carries.
    void desktopFacesHidden()
    {
        // The toolkit lists its generic families whatever faces there are.
        for (const char* generic : {"Monospace", "Sans Serif", "Serif"})
            hiddenFamilies.removeAll(QString::fromLatin1(generic));
        hiddenFamilies.sort();
        const QStringList carried{QStringLiteral("Liberation Mono"),
                                  QStringLiteral("Liberation Sans"),
                                  QStringLiteral("Liberation Serif")};
        QCOMPARE(hiddenFamilies, carried);
    }

    void dotLeaderWidths_data()
    {
        QTest::addColumn<int>("k");
        for (int k = 1; k <= 4; ++k)
            QTest::newRow(qPrintable(labelName(k))) << k;
    }

    // Each dot-leader label takes the width of its text; drawn in another face it would run
    // into its entry box or fall short of the colons' column.
    void dotLeaderWidths()
    {
        QFETCH(int, k);
        f.reset();
        f.enterProgram();
        const int withDesktopFaces =
            f.registry->talumo().lblPFSB[static_cast<std::size_t>(k)]->width();
        QVERIFY(hiddenValues.contains(labelName(k)));
        QCOMPARE(hiddenValues.value(labelName(k)).toInt(), withDesktopFaces);
    }

    void figureLabels_data()
    {
        QTest::addColumn<int>("k");
        for (int k = 1; k <= 4; ++k)
            QTest::newRow(qPrintable(figureName(k))) << k;
    }

    // The figures' labels are set in a face the program carries: drawn with another (or with a
    // slant made up from the upright face) the figure's pixels change.
    void figureLabels()
    {
        QFETCH(int, k);
        QVERIFY(hiddenValues.contains(figureName(k)));
        QCOMPARE(hiddenValues.value(figureName(k)), figureDigest(k));
    }

    // Every text of every window is set in a face the program carries ("mm" beside the entries,
    // the help's formulas, the results' frame titles and buttons), at the same place.
    void windowPictures()
    {
        const QList<std::pair<QString, QString>> pictures = ::windowPictures(f);
        QCOMPARE(pictures.size(), 13);
        for (const auto& [name, picture] : pictures) {
            QVERIFY2(hiddenValues.contains(name), qPrintable(name));
            QVERIFY2(hiddenValues.value(name) == picture,
                     qPrintable(name + QStringLiteral(" is drawn otherwise without the desktop's "
                                                      "faces")));
        }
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
