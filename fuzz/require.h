// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A broken property ends the run with the input saved: libFuzzer keeps the crashing input, the
// corpus replay names the file.

#include <cstdio>
#include <cstdlib>

namespace talumo::fuzzing {

// Ends the run, naming the target and the property, unless `holds`.
inline void require(bool holds, const char* target, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "property broken (%s): %s\n", target, what);
    std::abort();
}

} // namespace talumo::fuzzing
