// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// File names on Windows: UTF-8 names become UTF-16, opened through the wide-character calls.
#include "cli/collection/native_file.h"

#include <cerrno>
#include <io.h>
#include <windows.h>

namespace talumo::batch {

std::wstring wideName(std::string_view utf8)
{
    // The conversion call treats a length of zero as an error, so empty text is answered before
    // it.
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    // The first call only measures and the second fills. As the length is given, no terminator is
    // counted: "łódź.csv" is 11 bytes and gives 8 UTF-16 units.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
    return wide;
}

std::string utf8Name(std::wstring_view wide)
{
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    // Measured and then filled, as in wideName(). The last two arguments must be null for CP_UTF8,
    // or the call fails.
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

// Several Windows errors share one errno value, and whatever is not listed becomes EIO. The result
// is therefore never 0, not even for an `error` of 0.
int errnoOf(unsigned long error)
{
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return ENOENT;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_FILE_TOO_LARGE:
        return EFBIG;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return EINVAL;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    default:
        return EIO;
    }
}

std::FILE* openFile(const std::string& path, const char* mode)
{
    // _wfopen() takes the mode as wide text too. Both temporary strings last until the call
    // returns.
    return ::_wfopen(wideName(path).c_str(), wideName(mode).c_str());
}

std::filesystem::path fileSystemPath(const std::string& path)
{
    // Built from UTF-16 because a path made from a narrow string would be read in the system's
    // code page.
    return std::filesystem::path(wideName(path));
}

namespace {

// The volume and the file's index, which name a file as a device and an inode do.
bool identity(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info)
{
    // The tests go from left to right, so an invalid handle is never queried. Directories are
    // refused here because sameOpenFile() can open one by name. `info` is to be used only when
    // this returns true.
    return handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) == FILE_TYPE_DISK &&
           ::GetFileInformationByHandle(handle, &info) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

bool sameOpenFile(int in, int out, const std::string& path)
{
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    if (!identity(reinterpret_cast<HANDLE>(::_get_osfhandle(in)), a))
        return false;
    bool got = false;
    if (out >= 0) {
        got = identity(reinterpret_cast<HANDLE>(::_get_osfhandle(out)), b);
    } else {
        // An access of 0 is enough to ask for a file's identity, and sharing everything lets the
        // open succeed beside other users of the file. OPEN_EXISTING creates nothing: a missing
        // file gives an invalid handle, hence false.
        const HANDLE file = ::CreateFileW(
            wideName(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        got = identity(file, b);
        // Only the handle opened here is closed; those from _get_osfhandle() still belong to their
        // descriptors.
        if (file != INVALID_HANDLE_VALUE)
            ::CloseHandle(file);
    }
    // `got` comes first because `b` means nothing without it. An index is unique only within its
    // volume, so the serial number must match as well as both halves of the index.
    return got && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

bool isRegularFile(int fd)
{
    // A pipe or a console reports another type, and so does a descriptor without a valid handle.
    return ::GetFileType(reinterpret_cast<HANDLE>(::_get_osfhandle(fd))) == FILE_TYPE_DISK;
}

} // namespace talumo::batch
