// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string_view>

namespace talumo::batch {

// Where a collection's bytes come from.
class Source {
public:
    virtual ~Source() = default;
    // Up to `size` bytes into `buffer`; 0 at the end of the input, negative on a read error.
    virtual long read(char* buffer, std::size_t size) = 0;
};

// Where the estimated collection goes. A false return means nothing more can be written.
class Sink {
public:
    virtual ~Sink() = default;
    virtual bool write(std::string_view bytes) = 0;
};

} // namespace talumo::batch
