// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A CSV collection estimated on several threads, with the same output, messages and counts as
// the run row by row:
//  - the calling thread reads the header as that run does, then cuts the decoded bytes into
//    parts at record boundaries (csv::scanRecords; a quoted field over a line ending is settled
//    by a csv::Reader, since it may be a stray quote), and hands each part to a worker;
//  - a worker reads its part with a reader of its own, which gives exactly the records the
//    whole input's reader gives there, and estimates and writes them into a buffer;
//  - the calling thread takes the parts in order: their messages under the one cap, their
//    output in the pieces the run row by row writes (so a failed write stops at the same row),
//    their counts and validation tallies; the decoding's notice goes between the same rows. A
//    thread of its own says the messages and writes the output in that order, so that the
//    writing does not hold up the taking (the calling thread does it when none can start);
//  - at most twice as many parts as threads are held at once, and a part whose output and
//    messages outgrow a quarter of a megabyte leaves the rest of its rows to a part of their
//    own (read next), so memory stays flat however long the rows come out;
//  - threads that cannot be started (a process or container limit) leave the work to those
//    that could, or to the calling thread, which then reads the rows one by one;
//  - a record whose end is not found within several megabytes is not cut around: the rest of
//    the input is read row by row.

#include "cli/collection/batch.h"
#include "cli/csv/source.h"

namespace talumo::batch {

// run(Source&, Sink*, ...) of cli/collection/runner.h on options.threads threads; the caller
// chooses it when there are more than one.
Result runInParts(Source& in, Sink* out, const Options& options, const Diagnostics& diagnostics);

} // namespace talumo::batch
