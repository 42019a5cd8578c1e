// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A whole collection's run, as its callers see it: the columns it adds, its options, its result
// and the line that closes it. The run itself (cli/collection/runner.h, on one thread, and
// cli/collection/parallel_run.h, on several) reads rows (of a CSV stream or a spreadsheet),
// writes each one again with the results of the three methods, and reports every row it cannot
// estimate. Streams with constant memory. Every input record gives exactly one output record, in
// order; a damaged quote is reported on its row and the lines it would have swallowed are read
// on their own.

#include "cli/collection/exit_status.h"
#include "cli/collection/rows.h"
#include "cli/collection/validation.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace talumo::batch {

// The columns added to every row, after the input's own: the numbers of the estimate, one
// verdict per method, the concordance of the verdicts, then the row's errors and warnings.
inline constexpr std::size_t kNumberColumns = 6;
inline constexpr auto kAddedColumns = std::to_array<std::string_view>(
    {"logito", "P", "pct_feminino", "pct_masculino", "escore_feminino", "escore_masculino",
     "veredito_logistica", "veredito_discriminante", "veredito_PalMD-PalME", "veredito_Fi-Enp",
     "veredito_SfzD-SfzE", "veredito_B-L", "concordancia", "erro", "aviso"});
// The columns a row that is not estimated leaves empty: all but the errors and the warnings.
inline constexpr std::size_t kResultColumns = kNumberColumns + kMethodCount + 1;
static_assert(kAddedColumns.size() == kResultColumns + 2, "one name per added column");

struct Options {
    bool validate = false;         // tally verdicts against the known-sex column
    std::size_t maxMessages = 100; // diagnostics written before the rest are only counted
    // The output's form; 0 keeps the input's delimiter, and the decimal mark follows the
    // output's delimiter (a comma with ';', a point otherwise). A mark given here is also
    // written into the measurement columns copied from the input.
    char outputDelimiter = 0;
    char outputDecimalMark = 0;
    // Threads of runInParts, which reads and writes a CSV collection written as CSV in parts, in
    // the input's order; with 1 its callers choose run(), row by row on the calling thread.
    // Either way the output and the messages are the same.
    unsigned threads = 1;
    // The input bytes of one part; 0 is the usual size. Tests make it tiny, so that part
    // boundaries fall everywhere.
    std::size_t partBytes = 0;
    // Runs `work` on a thread of its own and gives what waits for it to end; empty starts a
    // thread with a small stack. A thread that cannot be started (std::system_error, as a process
    // or container limit gives) leaves the run to those that could, or to the calling thread alone.
    // Tests make it fail; the fuzz targets lend threads that they keep.
    using StartThread = std::function<std::function<void()>(std::function<void()> work)>;
    StartThread startThread;
};

// The reason of a run that ran out of memory.
inline constexpr std::string_view kOutOfMemory =
    "memória insuficiente para ler a coleção (um limite de memória do processo, como ulimit -v, "
    "ou do contêiner); com menos threads (--threads 1) ela cabe em menos memória";

struct Result {
    ExitStatus outcome = ExitStatus::Done;
    std::string reason;        // with Failed: one line saying why, in Portuguese
    bool outputFailed = false; // with Failed: the output could not be written (reason says why)
    std::uint64_t rows = 0, written = 0, estimated = 0, withErrors = 0, withWarnings = 0;
    std::uint64_t unshown = 0; // diagnostics past Options::maxMessages, only counted
    char delimiter = ',';
    bool hasSexColumn = false;
    ValidationTally validation;
};

// Called with one diagnostic line (UTF-8, no line ending) per problem found in a row or in the
// file.
using Diagnostics = std::function<void(std::string_view)>;

// The line that closes a run: rows read and, with an output, rows written; how many were
// estimated, had errors or warnings. Said only once the output is safely written.
std::string summary(const Result& result, bool wroteOutput);

} // namespace talumo::batch
