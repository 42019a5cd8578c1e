// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the batch tool's tests share to run a program and look at the files it leaves: one run
// with its exit status and both output channels, and whole-file reads and writes.

#pragma once

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <QDir>
#include <optional>
#ifdef _WIN32
#include <QThread>
#include <string>
#include <windows.h>
#endif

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

// A tool of the build machine that reads what the program wrote (pdftotext, pdfinfo,
// pdffonts), or an empty string when there is none. A Windows build's tests run under wine, which
// starts the Linux tool through its Z: drive; such a tool reads no Windows path, so it is given
// the file's name relative to the folder it runs in (which wine hands on), or standard input.
inline QString hostTool(const QString& name)
{
#ifdef _WIN32
    const QString linux = QStringLiteral("Z:/usr/bin/") + name;
    return QFileInfo::exists(linux) ? linux : QString();
#else
    return QStandardPaths::findExecutable(name);
#endif
}

// Runs the host tool `name` (see hostTool()) in `dir`. Under wine, a Linux program gets none of
// the standard handles of the Windows program that starts it, and wine does not wait for it to
// end: it is started by CreateProcessW, through a shell of the build machine that sends its
// standard output to a file in `dir` and, once it has ended, writes its exit status to another.
inline Output runHostTool(const QString& name, const QStringList& args, const QString& dir)
{
#ifdef _WIN32
    const QString out = dir + QStringLiteral("/.host-tool-output");
    const QString status = dir + QStringLiteral("/.host-tool-status");
    QFile::remove(status);
    // The command line as Windows splits it: in double quotes, \" a quote.
    QString command =
        QStringLiteral("Z:\\usr\\bin\\sh -c \"\\\"$0\\\" \\\"$@\\\" > .host-tool-output; "
                       "echo $? > .host-tool-status\" /usr/bin/") +
        name;
    for (const QString& arg : args)
        command += QStringLiteral(" \"") + arg + QLatin1Char('"'); // no quotes in the tests' names
    std::wstring line = command.toStdWString();
    const std::wstring folder = QDir::toNativeSeparators(dir).toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    Output o;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process))
        return o;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The status file is written whole by then; a tool that never ends leaves -1.
    for (int i = 0; i < 6000 && QFile(status).size() == 0; ++i)
        QThread::msleep(20);
    QFile done(status);
    if (done.open(QIODevice::ReadOnly))
        o.exitCode = done.readAll().trimmed().toInt();
    done.remove();
    QFile output(out);
    if (output.open(QIODevice::ReadOnly))
        o.out = output.readAll();
    output.close();
    output.remove();
    return o;
#else
    RunOptions options;
    options.workingDirectory = dir;
    return run(hostTool(name), args, options);
#endif
}

// The standard output of host tool `name` run on `args`, or an empty string when it failed. An
// argument that names an existing file by its whole path is given as the file's own name, the
// tool running in the file's folder (see runHostTool()).
inline QString hostToolOutput(const QString& name, QStringList args)
{
    QString dir = QDir::currentPath();
    for (QString& arg : args) {
        const QFileInfo file(arg);
        if (file.isAbsolute() && file.isFile()) {
            dir = file.path();
            arg = file.fileName();
        }
    }
    const Output o = runHostTool(name, args, dir);
    return o.exitCode == 0 ? QString::fromUtf8(o.out) : QString();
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
