// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Files named as the batch tool's arguments name them: by UTF-8 bytes. On Linux the bytes are the
// name (native_file_posix.cpp); on Windows the name becomes UTF-16 and goes through the
// wide-character calls, so that a file such as łódź.csv opens whatever the system's code page
// (native_file_windows.cpp). Pure C++, no Qt.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace talumo::batch {

// fopen() of the file named `path`; null with errno.
std::FILE* openFile(const std::string& path, const char* mode);

// The filesystem library's path for the file named `path`.
std::filesystem::path fileSystemPath(const std::string& path);

// Whether the regular file open as descriptor `in` is the file open as descriptor `out` or,
// with `out` -1, the file named `path`: a pipe or a terminal is no file that an output could
// replace or grow.
bool sameOpenFile(int in, int out, const std::string& path = std::string());

// Whether descriptor `fd` is open on a regular file, which can be read from any point (not a
// pipe, a terminal or another device).
bool isRegularFile(int fd);

#ifdef _WIN32
// `utf8` as UTF-16, for the wide-character calls (invalid bytes become U+FFFD).
std::wstring wideName(std::string_view utf8);
// `wide` as UTF-8.
std::string utf8Name(std::wstring_view wide);
// The errno value closest to Windows' error `error` (GetLastError()).
int errnoOf(unsigned long error);
#endif

} // namespace talumo::batch
