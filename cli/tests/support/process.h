// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the batch tool's tests share to run a program and look at the files it leaves: one run
// with its exit status and both output channels, and whole-file reads and writes.

#pragma once

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <optional>

namespace talumo::tests {

// How a run ended: the exit status, -1 when it did not end in time, -2 when it crashed.
struct Output {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    QString errText() const { return QString::fromUtf8(err); }
    // Standard error then standard output, for a message wherever the program put it.
    QString said() const { return QString::fromUtf8(err + out); }
};

struct RunOptions {
    QStringList wrapper;     // put before the program (setpriv, prlimit, sh -c '...')
    QStringList unset;       // taken out of the environment
    QStringList environment; // NAME=value, added after `unset`
    std::optional<QProcessEnvironment> baseEnvironment; // instead of this process's
    QString workingDirectory;
    QString standardInputFile;
    QString standardOutputFile;
    int timeout = 120000; // milliseconds
};

inline Output run(const QString& program, const QStringList& args, const RunOptions& options = {})
{
    QProcess p;
    QProcessEnvironment env =
        options.baseEnvironment.value_or(QProcessEnvironment::systemEnvironment());
    for (const QString& name : options.unset)
        env.remove(name);
    for (const QString& pair : options.environment)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(env);
    if (!options.workingDirectory.isEmpty())
        p.setWorkingDirectory(options.workingDirectory);
    if (!options.standardInputFile.isEmpty())
        p.setStandardInputFile(options.standardInputFile);
    if (!options.standardOutputFile.isEmpty())
        p.setStandardOutputFile(options.standardOutputFile);
    QStringList all = options.wrapper;
    all << program << args;
    p.start(all.takeFirst(), all);
    Output o;
    if (!p.waitForFinished(options.timeout)) {
        p.kill();
        p.waitForFinished();
        return o;
    }
    o.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    o.out = p.readAllStandardOutput();
    o.err = p.readAllStandardError();
    return o;
}

// Writes the whole file; a failure fails the test (and the caller may check the result too).
inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    const bool written =
        f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
    return QTest::qVerify(written, "writeFile", qPrintable(path), __FILE__, __LINE__);
}

// The whole file, or `unreadable` when it cannot be read.
inline QByteArray readFile(const QString& path,
                           const QByteArray& unreadable = QByteArrayLiteral("(unreadable)"))
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : unreadable;
}

} // namespace talumo::tests
