// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

// Every operator new of the benchmark binary counts here (the replacements are in
// alloc_count.cpp), so a benchmark can show how many heap blocks a call takes.
std::size_t heapAllocations() noexcept;
