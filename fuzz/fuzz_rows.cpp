// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The batch tool's whole row path on arbitrary bytes: decoding, reading, estimating and writing.
// The first byte chooses the options (validation, the output's delimiter and decimal mark) and
// how the file is cut into pieces; the rest is the file. Checked: the same output whether the
// file comes whole or in pieces, and whether it is read row by row or in parts on several
// threads; one output record per input record, in order, each with the
// header's number of fields; and every record estimated without an error carries the input's
// own fields through byte for byte.
#include "cli/collection/batch.h"
#include "cli/collection/parallel_run.h"
#include "cli/collection/runner.h"
#include "cli/collection/text_util.h"
#include "cli/csv/csv_reader.h"
#include "cli/csv/input_encoding.h"
#include "fuzz/require.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

using namespace talumo;
using namespace talumo::batch;

namespace {

void require(bool holds, const char* what)
{
    talumo::fuzzing::require(holds, "rows", what);
}

class PiecesSource final : public Source {
public:
    PiecesSource(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
    // The members looked at once: each look at one is checked against the object's dynamic
    // type (UndefinedBehaviorSanitizer), and that check's comparison is traced for the fuzzer.
    long read(char* buffer, std::size_t size) override
    {
        std::string_view& bytes = bytes_;
        const std::size_t n = std::min({size, piece_, bytes.size()});
        std::memcpy(buffer, bytes.data(), n);
        bytes.remove_prefix(n);
        return static_cast<long>(n);
    }

private:
    std::string_view bytes_;
    std::size_t piece_;
};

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

// Threads kept for the whole session and lent to each run in parts: starting and ending a few
// threads for every input cost more than all the rest of its checks. Past `lend` threads of
// one run the next one fails to start, as under a thread limit.
class LentThreads {
public:
    static constexpr unsigned kCount = 5; // the most workers a run asks for, and its output

    LentThreads()
    {
        for (auto& slot : slots_)
            std::thread([&slot] { serve(slot); }).detach();
    }

    // The count is shared by every copy of the function: the run copies it for its workers and
    // for its output thread, which must never be lent the same slot.
    Options::StartThread lender(unsigned lend)
    {
        return [this, lend, lent = std::make_shared<unsigned>(0)](std::function<void()> work) {
            if (*lent == lend)
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again));
            Slot& slot = slots_[(*lent)++];
            {
                const std::lock_guard lock(slot.mutex);
                slot.work = std::move(work);
                slot.busy = true;
            }
            slot.changed.notify_all();
            return std::function<void()>([&slot] {
                std::unique_lock lock(slot.mutex);
                slot.changed.wait(lock, [&] { return !slot.busy; });
            });
        };
    }

private:
    struct Slot {
        std::mutex mutex;
        std::condition_variable changed; // work given, or done
        std::function<void()> work;
        bool busy = false;
    };

    static void serve(Slot& slot)
    {
        std::unique_lock lock(slot.mutex);
        for (;;) {
            slot.changed.wait(lock, [&] { return slot.busy && slot.work; });
            std::function<void()> work = std::move(slot.work);
            slot.work = nullptr;
            lock.unlock();
            work();
            lock.lock();
            slot.busy = false;
            slot.changed.notify_all();
        }
    }

    Slot slots_[kCount];
};

// Never destroyed: its threads wait to the end of the process.
LentThreads& lentThreads = *new LentThreads;

// The run of the file whole, which the others are compared with. Its texts are kept from one
// input to the next, with the room they took.
struct WholeRun {
    Result result;
    std::string output;
    std::string messages;
};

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

// A run of the file in pieces of `piece` bytes, its output and messages compared with those of
// the run whole as they come.
struct Run {
    Result result;
    bool sameOutput = false;
    bool sameMessages = false;
};

Run runAgainst(std::string_view file, std::size_t piece, const Options& options,
               const WholeRun& whole)
{
    PiecesSource source(file, piece);
    SameBytesSink sink(whole.output);
    SameBytes messages(whole.messages);
    Run run;
    const batch::Diagnostics tell = [&](std::string_view line) {
        messages.take(line);
        messages.take("\n");
    };
    run.result = options.threads > 1 ? batch::runInParts(source, &sink, options, tell)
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

// The records of a CSV text, their fields' bytes held back to back: a few allocations for the
// whole table rather than one a field, and none once a table read before took the room. The
// reader tells which records' fields are all UTF-8.
class Table {
public:
    // `skipFirst`: the first record that is not blank is left out (Excel's hint line).
    void read(std::string_view text, char delimiter, bool skipBlank, bool skipFirst = false)
    {
        bytes_.clear();
        ends_.clear();
        firsts_.clear();
        utf8_.clear();
        csv::Limits limits;
        limits.maxRecordBytes = std::size_t{1} << 24;
        limits.maxFields = std::size_t{1} << 16;
        csv::Reader reader(delimiter, limits);
        reader.feed(text);
        reader.finish();
        csv::Record r;
        while (reader.next(r)) {
            if (skipBlank && r.blank)
                continue;
            if (skipFirst && !r.blank) {
                skipFirst = false;
                continue;
            }
            firsts_.push_back(ends_.size());
            utf8_.push_back(r.invalidUtf8Field == csv::kNone);
            for (const std::string_view field : r.fields) {
                bytes_ += field;
                ends_.push_back(bytes_.size());
            }
        }
        firsts_.push_back(ends_.size());
    }
    std::size_t size() const { return firsts_.size() - 1; }
    bool utf8(std::size_t record) const { return utf8_[record]; }
    bool utf8() const { return std::find(utf8_.begin(), utf8_.end(), false) == utf8_.end(); }
    std::size_t fields(std::size_t record) const { return firsts_[record + 1] - firsts_[record]; }
    std::string_view field(std::size_t record, std::size_t k) const
    {
        const std::size_t i = firsts_[record] + k;
        const std::size_t start = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(bytes_).substr(start, ends_[i] - start);
    }

private:
    std::string bytes_;
    std::vector<std::size_t> ends_;   // of every field in bytes_
    std::vector<std::size_t> firsts_; // every record's first field, and the end
    std::vector<bool> utf8_;          // every record's
};

void decode(std::string_view file, std::string& text)
{
    PiecesSource source(file, file.size() + 1);
    DecodingSource in(source, [](std::string_view) {});
    text.clear();
    char buffer[4096];
    for (long n; (n = in.read(buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
}

// What the checks of one input hold, kept for the next with the room it took.
struct Kept {
    WholeRun whole;
    Table written, read;
    std::string text; // the file decoded
} kept;

} // namespace

// AddressSanitizer records where every block was allocated and freed, and each input allocates
// a few hundred: twelve frames rather than thirty save about a twentieth of the time and mostly
// still reach from the allocation through the run to this target. ASAN_OPTIONS overrides it, for
// the whole stacks when replaying a failing input.
extern "C" const char*
__asan_default_options() // NOLINT(bugprone-reserved-identifier): the sanitizer's own hook
{
    return "malloc_context_size=12";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t knobs = data[0];
    const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
    Options options;
    options.validate = (knobs & 1U) != 0;
    options.outputDelimiter = "\0,;\t"[(knobs >> 1) & 3U];
    options.outputDecimalMark = "\0.,\0"[(knobs >> 3) & 3U];
    options.maxMessages = 3;

    WholeRun& whole = kept.whole;
    runWhole(file, options, whole);
    const Run pieces = runAgainst(file, 1 + ((knobs >> 5) & 7U), options, whole);
    require(pieces.sameOutput, "cutting the file into pieces changed the output");
    require(whole.result.outcome == pieces.result.outcome &&
                whole.result.rows == pieces.result.rows,
            "cutting the file into pieces changed the result");

    // In parts on several threads, parts so small that their boundaries fall anywhere: the same
    // run, messages and all. A long file is cut into some thirty parts, not hundreds, each of
    // which would cost a hand-over between threads.
    Options inParts = options;
    inParts.threads = 2 + static_cast<unsigned>(file.size() % 3);
    inParts.partBytes = 1 + (file.size() * 7 + knobs) % 23 + file.size() / 32;
    // The workers and the output thread, or now and then fewer than were asked for, or none.
    inParts.startThread = lentThreads.lender(file.size() % 5 == 4 ? knobs % (inParts.threads + 1)
                                                                  : inParts.threads + 1);
    const Run parts = runAgainst(file, 1 + ((knobs >> 5) & 7U), inParts, whole);
    require(parts.sameOutput, "reading in parts changed the output");
    require(parts.sameMessages, "reading in parts changed the messages");
    require(sameCounts(parts.result, whole.result), "reading in parts changed the result");

    if (whole.result.outcome == ExitStatus::Failed)
        return 0;

    const Result& r = whole.result;
    require(r.written == r.rows, "not every row read was written");
    require(r.estimated + r.withErrors == r.rows, "a row neither estimated nor in error");
    const char outDelimiter = options.outputDelimiter ? options.outputDelimiter : r.delimiter;
    std::string_view out = whole.output;
    if (out.starts_with("\xEF\xBB\xBF"))
        out.remove_prefix(3);
    Table& written = kept.written;
    written.read(out, outDelimiter, false);
    // Between its fields the output has only delimiters, quotes and line endings.
    require(written.utf8(), "the output is not UTF-8");
    require(written.size() == r.rows + 1,
            "the output has another number of records than rows read");
    for (std::size_t i = 0; i < written.size(); ++i)
        require(written.fields(i) == written.fields(0),
                "an output record with another number of fields");

    // Rows estimated without an error: their own fields, as read, come through unchanged.
    std::string& text = kept.text;
    decode(file, text);
    // Excel's hint line ("sep=;") names the delimiter; it is no record of the collection.
    const std::string_view first = csv::firstLine(text, true);
    const bool hint = first.size() == 5 && equalsIgnoringCase(first.substr(0, 4), "sep=");
    Table& read = kept.read;
    read.read(text, r.delimiter, true, hint);
    require(read.size() == r.rows + 1, "the input read again gives another number of records");
    const std::size_t columns = read.fields(0);
    const std::size_t added = kAddedColumns.size();
    const bool rewritten = options.outputDecimalMark != 0;
    const std::size_t copied = written.fields(0) - added;
    if (copied != columns || rewritten)
        return 0; // an earlier run's result columns were dropped, or the measurements take a new
                  // mark
    for (std::size_t i = 1; i < read.size(); ++i) {
        if (!written.field(i, written.fields(i) - 2).empty() || read.fields(i) != columns ||
            !read.utf8(i))
            continue;
        for (std::size_t k = 0; k < columns; ++k)
            require(written.field(i, k) == read.field(i, k),
                    "a field of a row without errors was changed");
    }
    return 0;
}
