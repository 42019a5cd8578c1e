// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// memrchr() for the MinGW build of cli/csv, which the C library of Windows lacks; included ahead
// of csv_scan.cpp by cli/CMakeLists.txt until that file scans without it.
#include <cstddef>

inline void* memrchr(const void* bytes, int c, std::size_t n)
{
    const unsigned char* p = static_cast<const unsigned char*>(bytes) + n;
    while (n-- > 0) {
        if (*--p == static_cast<unsigned char>(c))
            return const_cast<unsigned char*>(p);
    }
    return nullptr;
}
