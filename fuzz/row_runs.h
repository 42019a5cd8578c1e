// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the targets over the batch tool's row path share: the options an input's first byte
// chooses, a source that gives the file in pieces of a chosen size, a run of the file whole
// that the other runs are compared with as their bytes come, and (row_runs.cpp) the length of
// the allocation stacks AddressSanitizer records.

#include "cli/collection/batch.h"
#include "cli/collection/runner.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace talumo::fuzzing {

// Gives the bytes in pieces of at most `piece` bytes.
class PiecesSource final : public batch::Source {
public:
    PiecesSource(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
    long read(char* buffer, std::size_t size) override;

private:
    std::string_view bytes_;
    std::size_t piece_;
};

// The first byte of an input: validation (bit 0), the output's delimiter (bits 1-2), its
// decimal mark (bits 3-4); bits 5-7 choose the size of the pieces the file comes in (pieceOf).
batch::Options optionsOf(std::uint8_t knobs);
std::size_t pieceOf(std::uint8_t knobs);

// The run of the file whole, which the others are compared with. Its texts are kept from one
// input to the next, with the room they took.
struct WholeRun {
    batch::Result result;
    std::string output;
    std::string messages;
};
void runWhole(std::string_view file, const batch::Options& options, WholeRun& run);

// A run of the file in pieces of `piece` bytes, row by row or (`inParts`) in parts on
// options.threads threads, its output and messages compared with those of the run whole as they
// come.
struct ComparedRun {
    batch::Result result;
    bool sameOutput = false;
    bool sameMessages = false;
};
ComparedRun runAgainst(std::string_view file, std::size_t piece, const batch::Options& options,
                       const WholeRun& whole, bool inParts);

// Every count of the two results the same.
bool sameCounts(const batch::Result& a, const batch::Result& b);

} // namespace talumo::fuzzing
