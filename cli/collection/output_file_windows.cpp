// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The output file on Windows, with the promises of output_file.cpp: a regular file (or a name
// that does not exist yet) is written to a named temporary beside it, every write checked, flushed
// to the disk (FlushFileBuffers) and only then put in the target's place (ReplaceFileW, which
// keeps the target's attributes and permissions, or MoveFileExW for a new name); until then the
// earlier file stays whole. Ctrl+C, Ctrl+Break or the console closing removes the temporary
// (SetConsoleCtrlHandler); a run ended from outside (TerminateProcess) can leave a
// ".NAME.talumo-XXXXXX" file behind. A device (NUL, CON) or a pipe is written straight into. Every
// file is binary: no byte is added or changed on the way.
#include "cli/collection/native_file.h"
#include "cli/collection/output_file.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <mutex>
#include <random>
#include <windows.h>

namespace talumo::batch {

namespace {

// Named temporaries that the console's Ctrl+C must remove. The handler runs on a thread of its
// own, so a lock is all it needs.
std::mutex slotsLock;
std::array<std::wstring, 4> slots;

BOOL WINAPI removeTemporaries(DWORD)
{
    const std::lock_guard lock(slotsLock);
    for (const std::wstring& slot : slots) {
        if (!slot.empty())
            ::DeleteFileW(slot.c_str()); // the file goes when the process closes it
    }
    return FALSE; // and the run ends as Ctrl+C ends it
}

void installCleanupHandler()
{
    static std::once_flag installed;
    std::call_once(installed, [] { ::SetConsoleCtrlHandler(removeTemporaries, TRUE); });
}

void releaseSlot(const std::wstring& path)
{
    const std::lock_guard lock(slotsLock);
    for (std::wstring& slot : slots) {
        if (slot == path)
            slot.clear();
    }
}

std::size_t lastSeparator(const std::string& path)
{
    return path.find_last_of("/\\");
}

// ".NAME.talumo-XXXXXX" beside the target, named after what it will become.
std::string temporaryName(const std::string& target)
{
    static std::mt19937_64 random{std::random_device{}()};
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::size_t separator = lastSeparator(target);
    std::string name =
        separator == std::string::npos ? std::string() : target.substr(0, separator + 1);
    name += '.';
    name += target.substr(separator == std::string::npos ? 0 : separator + 1);
    name += ".talumo-";
    for (int i = 0; i < 6; ++i)
        name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

int lastErrno()
{
    return errnoOf(::GetLastError());
}

} // namespace

void OutputFile::openStandardOutput(Options options)
{
    options_ = std::move(options);
    name_ = "saída padrão";
    fd_ = _fileno(stdout);
    ::_setmode(fd_, _O_BINARY);
    direct_ = true;
    ownsFd_ = false;
    standardOutput_ = true;
}

bool OutputFile::open(const std::string& path, Options options)
{
    options_ = std::move(options);
    name_ = path;
    // The whole path: the temporary goes beside the target, and ReplaceFileW is given no
    // relative name (wine's takes it for a folder).
    const std::wstring wide = wideName(path);
    std::wstring full(32768, L'\0');
    const DWORD length =
        ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    full.resize(length > 0 && length < 32768 ? length : 0);
    target_ = full.empty() ? path : utf8Name(full);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            return fail(error == ERROR_PATH_NOT_FOUND ? "criar" : "gravar", errnoOf(error));
        return openTemporary(target_, 0, false);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return fail("gravar", EISDIR);
    // A device (NUL, CON) or a named pipe is written into, never replaced.
    const HANDLE probe =
        ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    const DWORD type = probe == INVALID_HANDLE_VALUE ? FILE_TYPE_DISK : ::GetFileType(probe);
    if (probe != INVALID_HANDLE_VALUE)
        ::CloseHandle(probe);
    if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
        fd_ = ::_wopen(wide.c_str(), _O_WRONLY | _O_BINARY);
        if (fd_ < 0)
            return fail("abrir", errno);
        direct_ = true;
        ownsFd_ = true;
        return true;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return fail("gravar", EACCES);
    return openTemporary(target_, 0, true);
}

bool OutputFile::openTemporary(const std::string& target, mode_t, bool)
{
    ownsFd_ = true;
    installCleanupHandler();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = temporaryName(target);
        const std::wstring wide = wideName(name);
        const std::lock_guard lock(slotsLock); // the file and its slot come and go together
        const HANDLE file =
            ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const int error = lastErrno();
            if (error == EEXIST)
                continue;
            return fail("criar", error);
        }
        fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
        std::wstring* slot = nullptr;
        for (std::wstring& s : slots) {
            if (s.empty()) {
                slot = &s;
                break;
            }
        }
        if (fd_ < 0 || !slot) {
            // More outputs at once than the handler can clean up: not one this tool makes.
            if (fd_ >= 0)
                ::_close(fd_);
            else
                ::CloseHandle(file);
            ::DeleteFileW(wide.c_str());
            fd_ = -1;
            return fail("criar", EMFILE);
        }
        *slot = wide;
        temporary_ = name;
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
    while (!bytes.empty()) {
        const std::size_t size = std::min<std::size_t>(bytes.size(), INT_MAX);
        const ssize_t n = options_.writeCall
                              ? options_.writeCall(fd_, bytes.data(), size)
                              : ::_write(fd_, bytes.data(), static_cast<unsigned int>(size));
        if (n < 0)
            return fail("gravar", errno);
        if (n == 0)
            return fail("gravar", ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void OutputFile::forgetTemporary()
{
    if (temporary_.empty())
        return;
    releaseSlot(wideName(temporary_));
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
            if (::_close(fd) != 0)
                return fail("gravar", errno);
        }
        return true;
    }
    const auto failAndDiscard = [&](std::string_view what, int error) {
        discard();
        return fail(what, error);
    };
    // Errors the disk reports late (a full network share, a failing device) come here, before
    // the earlier file is given up.
    if (!::FlushFileBuffers(reinterpret_cast<HANDLE>(::_get_osfhandle(fd_))))
        return failAndDiscard("gravar", lastErrno());
    const int fd = fd_;
    fd_ = -1;
    if (::_close(fd) != 0)
        return failAndDiscard("gravar", errno);
    const std::wstring temporary = wideName(temporary_);
    const std::wstring target = wideName(target_);
    // The earlier file's place, with its attributes and permissions; a new name, or one whose file
    // went away meanwhile, is a move.
    bool moved = ::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
    if (!moved && ::GetLastError() == ERROR_FILE_NOT_FOUND)
        moved = ::MoveFileExW(temporary.c_str(), target.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!moved)
        return failAndDiscard("gravar", lastErrno());
    forgetTemporary();
    done_ = true;
    return true;
}

void OutputFile::discard()
{
    done_ = true;
    if (fd_ >= 0 && ownsFd_)
        ::_close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) {
        const std::wstring wide = wideName(temporary_);
        ::DeleteFileW(wide.c_str());
        releaseSlot(wide);
        temporary_.clear();
    }
}

} // namespace talumo::batch
