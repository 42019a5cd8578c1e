// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Which platforms start-up opens the session bus for, ahead of the toolkit's accessibility: the
// platforms whose accessibility uses it, named by the -platform option or QT_QPA_PLATFORM, or
// chosen by the toolkit when nothing names one; never offscreen, where the tests run.
#include "app/startup.h"

#include <QTest>

#include <vector>

using namespace talumo::app;

// Qt Test calls sessionBusPlatforms() once for each row of its _data() function. A row says what
// the environment variable and the command line hold, and which answer platformUsesSessionBus()
// must give for the pair.
class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void sessionBusPlatforms_data();
    void sessionBusPlatforms();
};

void StartupTest::sessionBusPlatforms_data()
{
    QTest::addColumn<bool>("envSet");
    QTest::addColumn<QByteArray>("env");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("expected");
    QTest::newRow("nothing named") << false << QByteArray() << QStringList() << true;
    // A variable that is set but empty names no platform, so the answer is the same as for an
    // unset one.
    QTest::newRow("empty variable") << true << QByteArray() << QStringList() << true;
    QTest::newRow("xcb") << true << QByteArray("xcb") << QStringList() << true;
    QTest::newRow("wayland, then xcb")
        << true << QByteArray("wayland;xcb") << QStringList() << true;
    QTest::newRow("offscreen") << true << QByteArray("offscreen") << QStringList() << false;
    QTest::newRow("offscreen with a screen file")
        << true << QByteArray("offscreen:configfile=/tmp/s.json") << QStringList() << false;
    QTest::newRow("minimal") << true << QByteArray("minimal") << QStringList() << false;
    QTest::newRow("option over the variable")
        << true << QByteArray("offscreen") << QStringList{"-platform", "xcb"} << true;
    QTest::newRow("double-dash option over the variable")
        << true << QByteArray("xcb") << QStringList{"--platform", "offscreen"} << false;
    // With nothing after the option, the variable still decides: offscreen, so false.
    QTest::newRow("option without a value")
        << true << QByteArray("offscreen") << QStringList{"-platform"} << false;
}

void StartupTest::sessionBusPlatforms()
{
    QFETCH(bool, envSet);
    QFETCH(QByteArray, env);
    QFETCH(QStringList, args);
    QFETCH(bool, expected);
    // Kept beside the value so that a variable that was unset is unset again afterwards, not left
    // set and empty.
    const bool wasSet = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
    if (envSet)
        qputenv("QT_QPA_PLATFORM", env);
    else
        qunsetenv("QT_QPA_PLATFORM");
    // Stands for the program name in argv[0]. The array argv only points into these byte arrays,
    // so they must outlive the call.
    std::vector<QByteArray> texts{QByteArray("talumo")};
    for (const QString& a : args)
        texts.push_back(a.toUtf8());
    std::vector<char*> argv;
    argv.reserve(texts.size() + 1);
    for (QByteArray& t : texts)
        argv.push_back(t.data());
    // The closing null is not counted in argc: "-platform xcb" gives argc 3 and four pointers.
    argv.push_back(nullptr);
    const bool uses = platformUsesSessionBus(static_cast<int>(texts.size()), argv.data());
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // this row's value in the environment.
    if (wasSet)
        qputenv("QT_QPA_PLATFORM", saved);
    else
        qunsetenv("QT_QPA_PLATFORM");
    QCOMPARE(uses, expected);
}

QTEST_APPLESS_MAIN(StartupTest)
#include "tst_startup.moc"
