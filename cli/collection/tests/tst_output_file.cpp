// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Where the batch tool's outputs land: what each kind of target becomes, that a failed write
// leaves the earlier file whole and nothing beside it, that a large output does not stay in the
// page cache, and that a run ended by a signal leaves no temporary behind, with and without
// unnamed temporary files.

#include "cli/collection/output_file.h"
#include "cli/tests/support/process.h"

#include <QtTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#ifdef _WIN32
#include <io.h>
#else
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using talumo::batch::OutputFile;

namespace {

using talumo::tests::readFile;
using talumo::tests::writeFile;

QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The path as the tool's arguments give it: UTF-8 (on Linux, the file name's bytes).
std::string local(const QString& path)
{
#ifdef _WIN32
    return QDir::toNativeSeparators(path).toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

OutputFile::Options named(bool unnamedTemporary)
{
    OutputFile::Options o;
    o.unnamedTemporary = unnamedTemporary;
    return o;
}

#ifndef _WIN32
// How many bytes of the first `size` of `path` are in the page cache.
std::size_t cachedBytes(const QString& path, std::size_t size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::size_t(-1);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return std::size_t(-1);
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((size + page - 1) / page);
    const int error = ::mincore(map, size, resident.data());
    ::munmap(map, size);
    if (error != 0)
        return std::size_t(-1);
    return page * static_cast<std::size_t>(std::count_if(resident.begin(), resident.end(),
                                                         [](unsigned char r) { return r & 1; }));
}
#endif

} // namespace

class TestOutputFile : public QObject {
    Q_OBJECT

private slots:
    void regularTargets_data();
    void regularTargets();
    void refusedTargets();
    void fifoIsWrittenInto();
    void deviceIsWrittenInto();
    void failedWriteKeepsTheEarlierFile_data();
    void failedWriteKeepsTheEarlierFile();
    void largeOutputLeavesThePageCache_data();
    void largeOutputLeavesThePageCache();
    void signalLeavesNoTemporary_data();
    void signalLeavesNoTemporary();
};

void TestOutputFile::regularTargets_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::newRow("unnamed temporary") << true;
    QTest::newRow("named temporary") << false;
}

void TestOutputFile::regularTargets()
{
    QFETCH(bool, unnamed);
    QTemporaryDir dir;
    // A new file.
    const QString fresh = dir.filePath(QStringLiteral("novo.csv"));
    {
        OutputFile out;
        QVERIFY(out.open(local(fresh), named(unnamed)));
        QVERIFY(out.write("a,b\n"));
        QVERIFY(!QFileInfo::exists(fresh)); // nothing under the name before the commit
        QVERIFY2(out.commit(), out.error().c_str());
    }
    QCOMPARE(readFile(fresh), QByteArray("a,b\n"));

    // An earlier file, replaced whole, keeping its permissions.
    const QString earlier = dir.filePath(QStringLiteral("antigo.csv"));
    writeFile(earlier, "velho\n");
#ifndef _WIN32
    QVERIFY(::chmod(QFile::encodeName(earlier).constData(), 0640) == 0);
#endif
    {
        OutputFile out;
        QVERIFY(out.open(local(earlier), named(unnamed)));
        QVERIFY(out.write("novo\n"));
        QCOMPARE(readFile(earlier), QByteArray("velho\n"));
        QVERIFY(out.commit());
    }
    QCOMPARE(readFile(earlier), QByteArray("novo\n"));
#ifdef _WIN32
    // Windows' file modes are no Unix permissions, and its QFile::link makes a shortcut (.lnk),
    // no link that a file name goes through: the rest is Linux's.
    {
        OutputFile out;
        QVERIFY(out.open(local(earlier), named(unnamed)));
        QVERIFY(out.write("descartado\n"));
    }
    QCOMPARE(readFile(earlier), QByteArray("novo\n"));
    QCOMPARE(entries(dir.path()), (QStringList{"antigo.csv", "novo.csv"}));
#else
    QCOMPARE(QFileInfo(earlier).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner |
                                                            QFile::ReadUser | QFile::WriteUser |
                                                            QFile::ReadGroup);

    // Through a symbolic link: the file it points to is replaced, the link stays a link.
    const QString link = dir.filePath(QStringLiteral("atalho.csv"));
    QVERIFY(QFile::link(earlier, link));
    {
        OutputFile out;
        QVERIFY(out.open(local(link), named(unnamed)));
        QVERIFY(out.write("pelo link\n"));
        QVERIFY(out.commit());
    }
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readFile(earlier), QByteArray("pelo link\n"));

    // Dropped before the commit: the earlier file stays, nothing is left beside it.
    {
        OutputFile out;
        QVERIFY(out.open(local(earlier), named(unnamed)));
        QVERIFY(out.write("descartado\n"));
    }
    QCOMPARE(readFile(earlier), QByteArray("pelo link\n"));
    QCOMPARE(entries(dir.path()), (QStringList{"antigo.csv", "atalho.csv", "novo.csv"}));
#endif
}

void TestOutputFile::refusedTargets()
{
    QTemporaryDir dir;
#ifdef _WIN32
    const QStringList left; // Windows has no link that a file name goes through (see above)
#else
    const QString dangling = dir.filePath(QStringLiteral("quebrado.csv"));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("nao-existe.csv")), dangling));
    const QStringList left{"quebrado.csv"};
#endif
    const struct {
        QString path;
        const char* says;
    } cases[] = {
        {dir.path(), "é uma pasta"},
#ifndef _WIN32
        {dangling, "link simbólico para um arquivo que não existe"},
#endif
        {dir.filePath(QStringLiteral("sem-pasta/saida.csv")), "a pasta não existe"},
    };
    for (const auto& c : cases) {
        OutputFile out;
        QVERIFY(!out.open(local(c.path)));
        QVERIFY2(QString::fromStdString(out.error()).contains(QString::fromUtf8(c.says)),
                 out.error().c_str());
        QVERIFY2(
            QString::fromStdString(out.error()).contains(QString::fromStdString(local(c.path))),
            out.error().c_str());
    }
    QCOMPARE(entries(dir.path()), left);
}

void TestOutputFile::fifoIsWrittenInto()
{
#ifdef _WIN32
    QSKIP("Windows' filesystems have no FIFOs");
#else
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fila"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QByteArray received;
    std::thread reader([&] { received = readFile(fifo); });
    {
        OutputFile out;
        QVERIFY(out.open(local(fifo)));
        QVERIFY(out.write("linha 1\n"));
        QVERIFY(out.write("linha 2\n"));
        QVERIFY(out.commit());
    }
    reader.join();
    QCOMPARE(received, QByteArray("linha 1\nlinha 2\n"));
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(fifo).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
#endif
}

void TestOutputFile::deviceIsWrittenInto()
{
#ifdef _WIN32
    // The null device, the one a user names (NUL): written into, and still there.
    OutputFile out;
    QVERIFY(out.open("NUL"));
    QVERIFY(out.write("descartado\n"));
    QVERIFY2(out.commit(), out.error().c_str());
    QVERIFY(out.temporaryPath().empty());
#else
    if (::geteuid() != 0)
        QSKIP("making device nodes needs root (CI runs as root)");
    // The test's own nodes for the null and the full device, never the system's.
    QTemporaryDir dir;
    const QByteArray null = QFile::encodeName(dir.filePath(QStringLiteral("nulo")));
    const QByteArray full = QFile::encodeName(dir.filePath(QStringLiteral("cheio")));
    if (::mknod(null.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        ::mknod(full.constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        QSKIP("this system does not let device nodes be made here");
    {
        OutputFile out;
        QVERIFY(out.open(null.toStdString()));
        QVERIFY(out.write("x\n"));
        QVERIFY(out.commit());
    }
    {
        OutputFile out;
        QVERIFY(out.open(full.toStdString()));
        QVERIFY(!out.write("x\n"));
        QVERIFY(!out.commit());
        QVERIFY2(QString::fromStdString(out.error())
                     .contains(QString::fromUtf8("não há espaço livre no disco")),
                 out.error().c_str());
    }
    for (const QByteArray& node : {null, full}) {
        struct stat st {};
        QVERIFY(::stat(node.constData(), &st) == 0 && S_ISCHR(st.st_mode)); // still devices
    }
#endif
}

void TestOutputFile::failedWriteKeepsTheEarlierFile_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<int>("roomBytes"); // the disk fills after this many bytes
    QTest::addColumn<int>("error");
    QTest::newRow("full at the first write, unnamed") << true << 0 << ENOSPC;
    QTest::newRow("full in the last piece, unnamed") << true << 11 << ENOSPC;
    QTest::newRow("full in the last piece, named") << false << 11 << ENOSPC;
    QTest::newRow("input/output error, named") << false << 4 << EIO;
}

void TestOutputFile::failedWriteKeepsTheEarlierFile()
{
    QFETCH(bool, unnamed);
    QFETCH(int, roomBytes);
    QFETCH(int, error);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("saida.csv"));
    writeFile(target, "resultado anterior\n");

    std::size_t room = static_cast<std::size_t>(roomBytes);
    OutputFile::Options options = named(unnamed);
    // Writes what fits, then fails the way a full or failing disk does.
    options.writeCall = [&](int fd, const void* data, std::size_t n) -> ssize_t {
        if (room == 0) {
            errno = error;
            return -1;
        }
        const std::size_t fit = std::min(n, room);
        room -= fit;
#ifdef _WIN32
        return ::_write(fd, data, static_cast<unsigned int>(fit));
#else
        return ::write(fd, data, fit);
#endif
    };
    OutputFile out;
    QVERIFY(out.open(local(target), options));
    const bool first = out.write("cabeçalho\n");
    QCOMPARE(first, roomBytes >= 11);
    QVERIFY(!out.write("linha\n"));
    QVERIFY(!out.commit());
    QVERIFY(out.failed());
    QVERIFY2(QString::fromStdString(out.error())
                 .startsWith(QStringLiteral("não foi possível gravar ") +
                             QString::fromStdString(local(target))),
             out.error().c_str());
    QCOMPARE(readFile(target), QByteArray("resultado anterior\n"));
    QCOMPARE(entries(dir.path()), QStringList{"saida.csv"});
}

void TestOutputFile::largeOutputLeavesThePageCache_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::newRow("unnamed temporary") << true;
    QTest::newRow("named temporary") << false;
}

void TestOutputFile::largeOutputLeavesThePageCache()
{
    // 40 MiB in pieces of 1 MiB: the temporary goes to the disk 8 MiB at a time while it is
    // written, and what the disk has taken leaves the page cache, so that the cache holds at most
    // the last windows of it (seen through the named temporary's name), and none once it is
    // committed; the file holds every byte.
#ifdef _WIN32
    QSKIP("the writing behind the output and the page cache it leaves are Linux's");
#else
    QFETCH(bool, unnamed);
    QTemporaryDir dir;
    struct statfs fs {};
    QCOMPARE(::statfs(QFile::encodeName(dir.path()).constData(), &fs), 0);
    if (fs.f_type == TMPFS_MAGIC)
        QSKIP("a tmpfs is the page cache: the test's folder must be on a disk");
    const QString target = dir.filePath(QStringLiteral("saida.csv"));
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    constexpr std::size_t kPieces = 40;
    constexpr std::size_t kSize = kPiece * kPieces;
    std::string piece(kPiece, 'x');
    {
        OutputFile out;
        QVERIFY(out.open(local(target), named(unnamed)));
        for (std::size_t i = 0; i < kPieces; ++i) {
            piece.front() = static_cast<char>('a' + i % 26);
            QVERIFY(out.write(piece));
        }
        // Beneath an overlay filesystem the waiting cannot be done: only the end is sure.
        if (!unnamed && fs.f_type != OVERLAYFS_SUPER_MAGIC) {
            const std::size_t cached =
                cachedBytes(QString::fromStdString(out.temporaryPath()), kSize);
            QVERIFY2(cached <= kPiece * 3 * 8, qPrintable(QString::number(cached)));
        }
        QVERIFY(out.commit());
    }
    const std::size_t cached = cachedBytes(target, kSize);
    QVERIFY2(cached <= kPiece, qPrintable(QString::number(cached)));
    const QByteArray bytes = readFile(target);
    QCOMPARE(bytes.size(), static_cast<qsizetype>(kSize));
    for (std::size_t i = 0; i < kPieces; ++i)
        QCOMPARE(bytes[static_cast<qsizetype>(i * kPiece)], static_cast<char>('a' + i % 26));
#endif
}

void TestOutputFile::signalLeavesNoTemporary_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("unnamed");
#ifdef _WIN32
    QTest::newRow("Ctrl+C") << 0 << false;
#else
    for (const bool unnamed : {false, true}) {
        for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
            const QByteArray name =
                QByteArray(sigabbrev_np(s)) + (unnamed ? ", unnamed" : ", named");
            QTest::newRow(name.constData()) << s << unnamed;
        }
    }
#endif
}

void TestOutputFile::signalLeavesNoTemporary()
{
#ifdef _WIN32
    QSKIP("no signals on Windows: Ctrl+C reaches a console's processes, which a test under wine "
          "cannot send to a child of its own");
#else
    QFETCH(int, signal);
    QFETCH(bool, unnamed);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("saida.csv"));
    writeFile(target, "resultado anterior\n");

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Half an output written, then the signal arrives, as from a terminal or a job runner.
        const struct rlimit noCore {
            0, 0
        };
        ::setrlimit(RLIMIT_CORE, &noCore);
        OutputFile out;
        if (!out.open(local(target), named(unnamed)) || !out.write(std::string(100000, 'x')))
            ::_exit(10);
        if (!unnamed && out.temporaryPath().empty())
            ::_exit(11);
        ::raise(signal);
        ::_exit(12);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFSIGNALED(status),
             qPrintable(QStringLiteral("child exit %1").arg(WEXITSTATUS(status))));
    QCOMPARE(WTERMSIG(status), signal);
    QCOMPARE(readFile(target), QByteArray("resultado anterior\n"));
    QCOMPARE(entries(dir.path()), QStringList{"saida.csv"});
#endif
}

QTEST_GUILESS_MAIN(TestOutputFile)
#include "tst_output_file.moc"
