// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/row_runs.h"

#include "cli/collection/parallel_run.h"

#include <algorithm>
#include <cstring>

namespace talumo::fuzzing {

using namespace talumo::batch;

namespace {

class StringSink final : public Sink {
public:
    explicit StringSink(std::string& bytes) : bytes_(bytes) {}
    bool write(std::string_view b) override
    {
        bytes_ += b;
        return true;
    }

private:
    std::string& bytes_;
};

// Compares what is written, as it comes, with the bytes of an earlier run: the same check as
// comparing the whole texts, without keeping a copy of each run's.
class SameBytes {
public:
    explicit SameBytes(std::string_view expected) : rest_(expected) {}
    void take(std::string_view b)
    {
        same_ = same_ && rest_.starts_with(b);
        if (same_)
            rest_.remove_prefix(b.size());
    }
    bool same() const { return same_ && rest_.empty(); }

private:
    std::string_view rest_;
    bool same_ = true;
};

class SameBytesSink final : public Sink {
public:
    explicit SameBytesSink(std::string_view expected) : bytes(expected) {}
    SameBytes bytes;
    bool write(std::string_view b) override
    {
        bytes.take(b);
        return true;
    }
};

} // namespace

// The members looked at once: each look at one is checked against the object's dynamic type
// (UndefinedBehaviorSanitizer), and that check's comparison is traced for the fuzzer.
long PiecesSource::read(char* buffer, std::size_t size)
{
    std::string_view& bytes = bytes_;
    const std::size_t n = std::min({size, piece_, bytes.size()});
    std::memcpy(buffer, bytes.data(), n);
    bytes.remove_prefix(n);
    return static_cast<long>(n);
}

Options optionsOf(std::uint8_t knobs)
{
    Options options;
    options.validate = (knobs & 1U) != 0;
    options.outputDelimiter = "\0,;\t"[(knobs >> 1) & 3U];
    options.outputDecimalMark = "\0.,\0"[(knobs >> 3) & 3U];
    options.maxMessages = 3;
    return options;
}

std::size_t pieceOf(std::uint8_t knobs)
{
    return 1 + ((knobs >> 5) & 7U);
}

void runWhole(std::string_view file, const Options& options, WholeRun& run)
{
    PiecesSource source(file, file.size() + 1);
    run.output.clear();
    run.messages.clear();
    StringSink sink(run.output);
    run.result = batch::run(source, &sink, options, [&](std::string_view line) {
        run.messages += line;
        run.messages += '\n';
    });
}

ComparedRun runAgainst(std::string_view file, std::size_t piece, const Options& options,
                       const WholeRun& whole, bool inParts)
{
    PiecesSource source(file, piece);
    SameBytesSink sink(whole.output);
    SameBytes messages(whole.messages);
    ComparedRun run;
    const batch::Diagnostics tell = [&](std::string_view line) {
        messages.take(line);
        messages.take("\n");
    };
    run.result = inParts ? batch::runInParts(source, &sink, options, tell)
                         : batch::run(source, &sink, options, tell);
    run.sameOutput = sink.bytes.same();
    run.sameMessages = messages.same();
    return run;
}

bool sameCounts(const Result& a, const Result& b)
{
    return a.outcome == b.outcome && a.reason == b.reason && a.rows == b.rows &&
           a.written == b.written && a.estimated == b.estimated && a.withErrors == b.withErrors &&
           a.withWarnings == b.withWarnings && a.unshown == b.unshown &&
           a.validation.counts == b.validation.counts &&
           a.validation.knownSex == b.validation.knownSex &&
           a.validation.unknownSex == b.validation.unknownSex &&
           a.validation.rowsWithErrors == b.validation.rowsWithErrors;
}

} // namespace talumo::fuzzing

// AddressSanitizer records where every block was allocated and freed, and each input of the
// row path's targets allocates some eighty: twelve frames rather than thirty save about a
// twentieth of the time and mostly still reach from the allocation through the run to the
// target. ASAN_OPTIONS overrides it, for the whole stacks when replaying a failing input.
extern "C" const char*
__asan_default_options() // NOLINT(bugprone-reserved-identifier): the sanitizer's own hook
{
    return "malloc_context_size=12";
}
