// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/collection/output_file.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace talumo::batch {

namespace {

// Named temporaries that a fatal signal must remove. Filled and emptied with the signals
// blocked; read by the handler, which may only call async-signal-safe functions.
constexpr std::size_t kSlots = 4;
struct Slot {
    std::atomic<bool> used{false};
    char path[PATH_MAX];
};
std::array<Slot, kSlots> slots;
constexpr std::array<int, 5> kCleanupSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

extern "C" void removeTemporariesAndDie(int signal)
{
    for (Slot& slot : slots) {
        if (slot.used.load())
            ::unlink(slot.path);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void installCleanupHandlers()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (const int s : kCleanupSignals) {
        struct sigaction old {};
        if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue; // ignored on purpose (nohup): stays ignored
        struct sigaction action {};
        action.sa_handler = removeTemporariesAndDie;
        sigemptyset(&action.sa_mask);
        ::sigaction(s, &action, nullptr);
    }
}

// Runs `f` with the cleanup signals blocked, so that a file and its slot come and go together.
template <typename F> auto withSignalsBlocked(F f)
{
    sigset_t block, old;
    sigemptyset(&block);
    for (const int s : kCleanupSignals)
        sigaddset(&block, s);
    ::sigprocmask(SIG_BLOCK, &block, &old);
    auto result = f();
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    return result;
}

Slot* takeSlot(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return nullptr;
    for (Slot& slot : slots) {
        if (!slot.used.load()) {
            std::memcpy(slot.path, path.c_str(), path.size() + 1);
            slot.used.store(true);
            return &slot;
        }
    }
    return nullptr;
}

void releaseSlot(const std::string& path)
{
    for (Slot& slot : slots) {
        if (slot.used.load() && path == slot.path)
            slot.used.store(false);
    }
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".NAME.talumo-XXXXXX" beside the target: hidden, and named after what it will become.
std::string temporaryName(const std::string& target)
{
    static std::mt19937_64 random{std::random_device{}()};
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = folderOf(target) + "/." + baseOf(target) + ".talumo-";
    for (int i = 0; i < 6; ++i)
        name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

// A temporary is handed to the disk a window at a time while the run goes on, so that the sync
// before the commit has at most two windows left to write; what the disk has taken is let go of
// the page cache, which then holds two windows of the output rather than all of it (new memory
// for every page of a large output costs more than the writing, most of all in a virtual machine
// that gives freed memory back to its host), and none of it once committed.
constexpr off_t kWriteBehind = off_t{8} << 20;

// After the bytes up to `end` were written: when they complete a window, that window starts
// going to the disk (POSIX_FADV_DONTNEED writes dirty pages back and drops only clean ones);
// the one before it is waited for, and what came before leaves the cache. An error the disk
// reports while waiting is the write's. Beneath an overlay filesystem (a container's) there is
// nothing to wait for: the pages that are on the disk by then are dropped, the rest at the end.
int writeBehind(int fd, off_t begin, off_t end)
{
#ifdef POSIX_FADV_DONTNEED
    const off_t window = end / kWriteBehind * kWriteBehind;
    if (window <= begin)
        return 0;
    ::posix_fadvise(fd, window - kWriteBehind, kWriteBehind, POSIX_FADV_DONTNEED);
    if (window == kWriteBehind)
        return 0;
#ifdef SYNC_FILE_RANGE_WAIT_AFTER
    if (::sync_file_range(fd, window - 2 * kWriteBehind, kWriteBehind,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                              SYNC_FILE_RANGE_WAIT_AFTER) != 0 &&
        errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    ::posix_fadvise(fd, 0, window - kWriteBehind, POSIX_FADV_DONTNEED);
#else
    static_cast<void>(fd);
    static_cast<void>(begin);
    static_cast<void>(end);
#endif
    return 0;
}

// Once synced, a temporary of more than a window leaves the cache whole.
void dropCache(int fd)
{
#ifdef POSIX_FADV_DONTNEED
    if (::lseek(fd, 0, SEEK_END) > kWriteBehind)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
#else
    static_cast<void>(fd);
#endif
}

} // namespace

void OutputFile::openStandardOutput(Options options)
{
    options_ = std::move(options);
    name_ = "saída padrão";
    fd_ = STDOUT_FILENO;
    direct_ = true;
    ownsFd_ = false;
    standardOutput_ = true;
}

bool OutputFile::open(const std::string& path, Options options)
{
    options_ = std::move(options);
    name_ = path;
    target_ = path;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int error = errno;
        struct stat link {};
        if (error == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            failed_ = true;
            error_ = "não foi possível gravar " + name_ +
                     ": é um link simbólico para um arquivo que não existe";
            return false;
        }
        if (error != ENOENT)
            return fail("gravar", error);
        return openTemporary(target_, 0666, false);
    }
    if (S_ISDIR(st.st_mode))
        return fail("gravar", EISDIR);
    if (S_ISREG(st.st_mode)) {
        // Through a link, the file it points to is replaced, and the link stays.
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target_ = resolved;
            std::free(resolved);
        }
        if (::access(target_.c_str(), W_OK) != 0)
            return fail("gravar", errno);
        return openTemporary(target_, st.st_mode & 07777, true);
    }
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0)
            return fail("abrir", errno);
        direct_ = true;
        ownsFd_ = true;
        return true;
    }
    failed_ = true;
    error_ = "não foi possível gravar " + name_ + ": " +
             (S_ISBLK(st.st_mode)
                  ? "é um dispositivo de blocos (um disco), não um arquivo"
                  : "não é um arquivo comum, nem um FIFO, nem um dispositivo de caracteres");
    return false;
}

bool OutputFile::openTemporary(const std::string& target, mode_t mode, bool keepMode)
{
    ownsFd_ = true;
#ifdef O_TMPFILE
    // Linking the unnamed file in at the commit goes through /proc.
    if (options_.unnamedTemporary && ::access("/proc/self/fd", X_OK) == 0) {
        fd_ = ::open(folderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            unnamed_ = true;
            if (keepMode)
                ::fchmod(fd_, mode);
            return true;
        }
        // EOPNOTSUPP, EISDIR or EINVAL: the filesystem has no unnamed files; a named one will do.
        if (errno == ENOENT || errno == EACCES || errno == EROFS || errno == ENOTDIR)
            return fail("criar", errno);
    }
#endif
    installCleanupHandlers();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = temporaryName(target);
        const int error = withSignalsBlocked([&] {
            fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd_ < 0)
                return errno;
            if (!takeSlot(name)) {
                // More outputs at once than the handler can clean up: not one this tool makes.
                ::close(fd_);
                ::unlink(name.c_str());
                fd_ = -1;
                return EMFILE;
            }
            temporary_ = name;
            return 0;
        });
        if (error == EEXIST)
            continue;
        if (error != 0)
            return fail("criar", error);
        if (keepMode)
            ::fchmod(fd_, mode);
        return true;
    }
    return fail("criar", EEXIST);
}

bool OutputFile::write(std::string_view bytes)
{
    if (failed_)
        return false;
    if (fd_ < 0)
        return fail("gravar", EBADF);
    // A temporary is written from its start, in order: its offset is what was written so far.
    const off_t begin = direct_ ? -1 : ::lseek(fd_, 0, SEEK_CUR);
    const auto end = begin + static_cast<off_t>(bytes.size());
    while (!bytes.empty()) {
        const ssize_t n = options_.writeCall ? options_.writeCall(fd_, bytes.data(), bytes.size())
                                             : ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail("gravar", errno);
        }
        if (n == 0)
            return fail("gravar", ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    if (begin >= 0) {
        if (const int error = writeBehind(fd_, begin, end))
            return fail("gravar", error);
    }
    return true;
}

void OutputFile::forgetTemporary()
{
    if (temporary_.empty())
        return;
    withSignalsBlocked([&] {
        releaseSlot(temporary_);
        return 0;
    });
    temporary_.clear();
}

bool OutputFile::commit()
{
    if (done_)
        return !failed_;
    if (failed_) {
        discard();
        return false;
    }
    if (direct_) {
        done_ = true;
        if (ownsFd_) {
            const int fd = fd_;
            fd_ = -1;
            if (::close(fd) != 0 && errno != EINTR)
                return fail("gravar", errno);
        }
        return true;
    }
    const auto failAndDiscard = [&](std::string_view what, int error) {
        discard();
        return fail(what, error);
    };
    // Errors the disk reports late (a full disk on a network share, a failing device) come
    // here, before the old file is given up.
    if (::fsync(fd_) != 0 && errno != EINVAL)
        return failAndDiscard("gravar", errno);
    dropCache(fd_);
    if (unnamed_) {
        // The unnamed file gets a name beside the target, and that name is moved over it.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        int error = EEXIST;
        for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
            const std::string name = temporaryName(target_);
            installCleanupHandlers();
            error = withSignalsBlocked([&] {
                if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) !=
                    0)
                    return errno;
                if (!takeSlot(name)) {
                    ::unlink(name.c_str());
                    return EMFILE;
                }
                temporary_ = name;
                return 0;
            });
        }
        if (error != 0)
            return failAndDiscard("gravar", error);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
        return failAndDiscard("gravar", errno);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        return failAndDiscard("gravar", errno);
    forgetTemporary();
    done_ = true;
    // The new name itself reaches the disk with the folder (best effort: not every
    // filesystem can sync a folder).
    const int folder = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void OutputFile::discard()
{
    done_ = true;
    if (fd_ >= 0 && ownsFd_)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) {
        const std::string name = temporary_;
        withSignalsBlocked([&] {
            ::unlink(name.c_str());
            releaseSlot(name);
            return 0;
        });
        temporary_.clear();
    }
}

} // namespace talumo::batch
