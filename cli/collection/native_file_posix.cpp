// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// File names on Linux: the bytes are the name.
#include "cli/collection/native_file.h"

#include <sys/stat.h>

namespace talumo::batch {

std::FILE* openFile(const std::string& path, const char* mode)
{
    return std::fopen(path.c_str(), mode);
}

std::filesystem::path fileSystemPath(const std::string& path)
{
    return std::filesystem::path(path);
}

bool sameOpenFile(int in, int out, const std::string& path)
{
    struct stat a {};
    struct stat b {};
    if (::fstat(in, &a) != 0 || !S_ISREG(a.st_mode))
        return false;
    const int got = out >= 0 ? ::fstat(out, &b) : ::stat(path.c_str(), &b);
    return got == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool isRegularFile(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace talumo::batch
