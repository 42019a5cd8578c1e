// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/collection/parallel_run.h"

#include "cli/collection/csv_rows.h"
#include "cli/collection/runner.h"
#include "cli/csv/csv_reader.h"
#include "cli/csv/csv_scan.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <pthread.h>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace talumo::batch {

namespace {

// Small enough that even a collection of a few megabytes keeps every thread busy, large enough
// that handing parts over costs little.
constexpr std::size_t kPartBytes = std::size_t{1} << 16;
// Longer than any record the reader settles (a stray quote is given up a record's limit past
// its line ending) and than any real table's line.
constexpr std::size_t kLongestStretch = std::size_t{8} << 20;
// What one part may hold of output and messages before the rest of its rows go to a part of
// their own: rows that each come out with a long warning must not make the parts in flight
// hold many times their input.
constexpr std::size_t kPartOutput = std::size_t{1} << 18;
// The least input a part is cut to when its rows come out much longer than they went in.
constexpr std::size_t kLeastPartBytes = std::size_t{1} << 12;

struct Message {
    std::size_t row; // of the part, from 0
    std::string text;
};

// Whole records of the input, and what reading them gave. Parts are used again, with the room
// their buffers took.
struct Part {
    std::string bytes;
    std::uint64_t firstLine = 0;
    std::vector<std::string> noticesAfter; // said by the decoding right after these rows
    std::deque<std::uint64_t> utf8Lines;   // its lines with text kept as UTF-8

    std::optional<CsvPartWriter> writer;
    Diagnostics collect;
    std::optional<Runner> runner;
    std::vector<Message> messages;
    std::size_t messageBytes = 0;
    std::size_t row = 0;
    // Where the rows left for a part of their own start, once the output reached kPartOutput;
    // the size of `bytes` when every row was read here.
    std::size_t restAt = 0;
    std::uint64_t restLine = 0;
    std::atomic<bool> done = false;
    bool outOfMemory = false; // its reading ran out of memory

    void clear()
    {
        noticesAfter.clear();
        utf8Lines.clear();
        outOfMemory = false;
        messages.clear();
        messageBytes = 0;
        row = 0;
        done = false;
    }
    // What reading the part holds besides its input.
    std::size_t held() const
    {
        return (writer ? writer->bytes().size() : 0) + row * sizeof(std::size_t) + messageBytes;
    }
};

void readPart(Part& part, const Runner& layout, char delimiter, bool withOutput)
{
    part.collect = [&part](std::string_view line) {
        part.messages.push_back({part.row, std::string(line)});
        part.messageBytes += sizeof(Message) + line.size();
    };
    if (withOutput && !part.writer)
        part.writer.emplace(layout.outputForm());
    else if (part.writer)
        part.writer->clear();
    part.runner.emplace(layout, part.writer ? &*part.writer : nullptr, part.collect);
    csv::Reader reader(delimiter);
    reader.continueAt(part.firstLine);
    reader.feed(part.bytes);
    reader.finish();
    InputRow input;
    part.restAt = part.bytes.size();
    while (reader.next(input.record)) {
        if (input.record.blank)
            continue; // a line with no bytes at all is no row
        input.notes.clear();
        noteUtf8Lines(part.utf8Lines, input);
        part.runner->row(input);
        ++part.row;
        if (part.held() >= kPartOutput && !input.record.lineEnding.empty()) {
            part.restLine = input.record.lastLine + 1;
            part.restAt = csv::afterLines(part.bytes, part.restLine - part.firstLine);
            return;
        }
    }
}

// A worker's stack. Its rows need little, and the usual 8 MiB for each of many threads would
// take the address space that a limit (ulimit -v) leaves for the rows themselves.
constexpr std::size_t kWorkerStack = std::size_t{2} << 20;

std::function<void()> startWorker(std::function<void()> work)
{
    auto task = std::make_unique<std::function<void()>>(std::move(work));
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kWorkerStack);
    pthread_t thread;
    const int error = pthread_create(
        &thread, &attributes,
        [](void* run) -> void* {
            const std::unique_ptr<std::function<void()>> owned(
                static_cast<std::function<void()>*>(run));
            (*owned)();
            return nullptr;
        },
        task.get());
    pthread_attr_destroy(&attributes);
    if (error != 0)
        throw std::system_error(error, std::generic_category(), "pthread_create");
    static_cast<void>(task.release()); // the thread owns it now
    return [thread] { pthread_join(thread, nullptr); };
}

// Threads that read the parts given to them, in any order.
class Workers {
public:
    // As many of `count` threads as can be started: started() tells.
    Workers(unsigned count, std::function<void(Part&)> work, const Options& options)
        : work_(std::move(work))
    {
        const Options::StartThread start = options.startThread ? options.startThread : startWorker;
        threads_.reserve(count);
        try {
            for (unsigned i = 0; i < count; ++i)
                threads_.push_back(start([this] { serve(); }));
        } catch (const std::system_error&) {
            // A process or container limit on threads: the run goes on with those started.
        } catch (const std::bad_alloc&) {
            // No memory left for one more thread's stack: the same.
        }
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    ~Workers()
    {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true; // parts not yet begun are dropped
        }
        wake_.notify_all();
        for (const std::function<void()>& join : threads_)
            join();
    }

    std::size_t started() const { return threads_.size(); }

    // A part to read after those given before, or (`first`) before them.
    void give(Part& part, bool first = false)
    {
        {
            const std::lock_guard lock(mutex_);
            if (first)
                queue_.push_front(&part);
            else
                queue_.push_back(&part);
        }
        wake_.notify_one();
    }

    void waitFor(const Part& part)
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return part.done.load(); });
    }

private:
    void serve()
    {
        for (;;) {
            Part* part = nullptr;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
                if (stop_)
                    return;
                part = queue_.front();
                queue_.pop_front();
            }
            bool outOfMemory = false;
            try {
                work_(*part);
            } catch (const std::bad_alloc&) {
                outOfMemory = true; // the calling thread fails the run when it takes the part
            }
            {
                const std::lock_guard lock(mutex_);
                part->outOfMemory = outOfMemory;
                part->done = true;
            }
            done_.notify_all();
        }
    }

    std::function<void(Part&)> work_;
    std::mutex mutex_;
    std::condition_variable wake_, done_; // a part given or stop_; a part done
    std::deque<Part*> queue_;
    bool stop_ = false;
    std::vector<std::function<void()>> threads_; // each waits for its thread to end
};

// What the calling thread hands on in its order: the lines to say, the bytes to write, and the
// parts whose bytes those were. On a thread of its own (start()) the copying of the bytes into
// the file goes on beside the reading of the next parts, which on many threads would otherwise
// wait for it; each line is still said right before the bytes that came after it and, once a
// write has failed, nothing after it is said or written, as in the run row by row. Without that
// thread everything is done as it is given.
class Output {
public:
    Output(Sink* out, const Diagnostics& diagnostics) : out_(out), diagnostics_(diagnostics) {}
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() { stop(); }

    // Moves the work onto a thread started with `start`; false when none can be started.
    bool start(const Options::StartThread& start)
    {
        try {
            join_ = start([this] { serve(); });
            return true;
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
        return false;
    }
    void say(std::string_view line)
    {
        if (join_)
            given_.push_back({Step::Say, std::string(line), {}, nullptr});
        else
            diagnostics_(line);
    }
    // False once a write has failed (on the thread: once the calling thread can know it).
    bool write(std::string_view bytes)
    {
        if (!join_) {
            failed_ = failed_ || !out_->write(bytes);
            return !failed_;
        }
        given_.push_back({Step::Write, {}, bytes, nullptr});
        std::unique_lock lock(mutex_);
        // What waits to be written is bounded, and so are the parts that hold it.
        room_.wait(lock, [&] { return queuedBytes_ < kWriteAhead || failed_; });
        queuedBytes_ += bytes.size();
        handOver();
        return !failed_;
    }
    // `part`, to be filled again once what was given before it is done.
    void giveBack(std::unique_ptr<Part> part)
    {
        if (!join_) {
            done_.push_back(std::move(part));
            return;
        }
        given_.push_back({Step::GiveBack, {}, {}, std::move(part)});
        const std::lock_guard lock(mutex_);
        handOver();
    }
    // The parts given back whose turn came, into `parts`.
    void takeBack(std::vector<std::unique_ptr<Part>>& parts)
    {
        const std::lock_guard lock(mutex_);
        std::move(done_.begin(), done_.end(), std::back_inserter(parts));
        done_.clear();
    }
    // Waits until everything given is done and ends the thread: from then on everything is done
    // as it is given.
    void stop()
    {
        if (!join_)
            return;
        {
            const std::lock_guard lock(mutex_);
            try {
                handOver();
            } catch (const std::bad_alloc&) {
                // What could not be handed over is not done (its parts stay until this goes).
                failed_ = outOfMemory_ = true;
            }
            stopping_ = true;
        }
        wake_.notify_one();
        join_();
        join_ = nullptr;
        stopping_ = false;
    }
    // What became of the writes, once the thread is stopped.
    bool failed() const { return failed_; }
    bool outOfMemory() const { return outOfMemory_; }

private:
    struct Step {
        enum Kind : unsigned char { Say, Write, GiveBack } kind;
        std::string line;
        std::string_view bytes;
        std::unique_ptr<Part> part;
    };

    // With mutex_ held.
    void handOver()
    {
        if (queue_.empty()) {
            queue_.swap(given_);
        } else {
            std::move(given_.begin(), given_.end(), std::back_inserter(queue_));
            given_.clear();
        }
        wake_.notify_one();
    }
    void serve()
    {
        std::vector<Step> steps;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            steps.swap(queue_);
            bool failed = failed_;
            lock.unlock();
            bool outOfMemory = false;
            std::size_t bytes = 0;
            for (Step& step : steps) {
                bytes += step.bytes.size();
                if (failed || step.kind == Step::GiveBack)
                    continue;
                try {
                    if (step.kind == Step::Say)
                        diagnostics_(step.line);
                    else
                        failed = !out_->write(step.bytes);
                } catch (const std::bad_alloc&) {
                    failed = outOfMemory = true;
                }
            }
            lock.lock();
            failed_ = failed_ || failed;
            outOfMemory_ = outOfMemory_ || outOfMemory;
            queuedBytes_ -= bytes;
            for (Step& step : steps) {
                if (step.part)
                    done_.push_back(std::move(step.part));
            }
            steps.clear();
            room_.notify_all();
        }
    }

    // Enough that the thread does not wait for the calling thread's next piece, little beside
    // the parts in flight.
    static constexpr std::size_t kWriteAhead = 16 * kWritePiece;

    Sink* out_;
    const Diagnostics& diagnostics_;
    std::function<void()> join_; // while the thread runs
    std::vector<Step> given_;    // not yet handed over to the thread
    std::mutex mutex_;
    std::condition_variable wake_, room_;
    std::vector<Step> queue_;
    std::vector<std::unique_ptr<Part>> done_;
    std::size_t queuedBytes_ = 0;
    bool stopping_ = false;
    bool failed_ = false;
    bool outOfMemory_ = false;
};

class PartsRun {
public:
    PartsRun(Source& in, Sink* out, const Options& options, const Diagnostics& diagnostics)
        : out_(out), options_(options), diagnostics_(diagnostics),
          source_(in, [this](std::string_view line) { notice(line); }), output_(out, diagnostics)
    {
        if (out)
            writer_.emplace(*out);
        runner_.emplace(writer_ ? &*writer_ : nullptr, options, say_);
    }

    PartsRun(const PartsRun&) = delete;
    PartsRun& operator=(const PartsRun&) = delete;
    // The workers and the output's thread end before the parts they may be reading go, also
    // when the calling thread runs out of memory.
    ~PartsRun()
    {
        workers_.reset();
        output_.stop();
    }

    Result run();

private:
    void notice(std::string_view line)
    {
        if (cutting_)
            notices_.emplace_back(line);
        else
            diagnostics_(line);
    }
    void cut();
    bool settleQuotedLineEnding();
    void send(std::size_t end);
    std::unique_ptr<Part> sparePart();
    void sendRest(Part& part);
    bool takeDone();
    bool takeAll();
    bool take(std::unique_ptr<Part> taken);
    bool writePending();
    void settleOutput();
    void rowByRow();

    Sink* out_;
    const Options& options_;
    const Diagnostics& diagnostics_;
    CsvRowSource source_;
    Output output_;
    // What the runners say goes out in its turn among the output's bytes.
    const Diagnostics say_ = [this](std::string_view line) { output_.say(line); };
    std::optional<CsvRowWriter> writer_;
    std::optional<Runner> runner_;
    std::optional<Runner> layout_; // the header's reading, which every part's runner starts from
    std::optional<Workers> workers_;
    char delimiter_ = ',';
    std::size_t partBytes_ = kPartBytes;

    // The bytes not yet sent, from a record's start: `scanned_` of them are whole records.
    std::string window_;
    std::size_t scanned_ = 0;
    std::uint64_t line_ = 0; // where the window starts
    std::uint64_t scannedLines_ = 0;
    bool ended_ = false;
    bool cutting_ = false;
    std::vector<std::string> notices_; // said by the decoding during the last read

    // Parts sent and not yet taken, oldest first; the part being taken; parts taken whose
    // output is not yet handed to output_.
    std::deque<std::unique_ptr<Part>> sent_;
    std::unique_ptr<Part> taking_;
    std::vector<std::unique_ptr<Part>> held_;
    std::vector<std::unique_ptr<Part>> spare_;
    std::vector<std::string_view> pending_;
    std::size_t pendingBytes_ = 0;
};

Result PartsRun::run()
{
    Runner& runner = *runner_;
    source_.keepBytes();
    InputRow header;
    if (!source_.next(header)) {
        runner.fatal(source_.failure().empty() ? "o arquivo está vazio" : source_.failure());
        return runner.result;
    }
    if (!runner.header(header.record, source_.form()) || runner.failed()) {
        runner.lookBelowHeader(source_);
        return runner.result;
    }
    layout_.emplace(runner, nullptr, diagnostics_);
    delimiter_ = source_.form().delimiter;
    if (options_.partBytes)
        partBytes_ = options_.partBytes;
    window_ = source_.takeRest(header.record, line_);
    ended_ = header.record.lineEnding.empty();
    workers_.emplace(
        std::max(options_.threads, 1U),
        [this](Part& part) { readPart(part, *layout_, delimiter_, out_ != nullptr); }, options_);
    if (workers_->started() == 0) {
        rowByRow(); // no thread could be started: the calling thread reads it all
    } else {
        // Once a thread could not start, no other is tried: the calling thread writes.
        if (out_ && workers_->started() == std::max(options_.threads, 1U))
            output_.start(options_.startThread ? options_.startThread : startWorker);
        cutting_ = true;
        cut();
        cutting_ = false;
    }
    if (!runner.failed() && !source_.failure().empty()) {
        settleOutput(); // a write that failed before the reading did is what the run tells
        if (!runner.failed())
            runner.fatal(source_.failure());
    }
    workers_.reset();
    if (!runner.failed())
        writePending();
    settleOutput();
    if (runner.failed() || !runner.flush())
        return runner.result;
    runner.finish();
    return runner.result;
}

// Reads the input into parts and sends them, until it ends, fails, or cannot be cut.
void PartsRun::cut()
{
    const std::size_t inFlight = std::size_t{2} * workers_->started();
    for (;;) {
        if (!takeDone())
            return;
        const std::string_view rest = std::string_view(window_).substr(scanned_);
        // The records within a part's size, also when the window holds more (what was read
        // with the header): the parts are of that size from the start. The end of a record
        // longer than that is looked for in twice the bytes at each try.
        csv::Scan scan;
        if (scanned_ < partBytes_) {
            for (std::size_t limit = partBytes_ - scanned_;; limit *= 2) {
                const bool all = limit >= rest.size();
                scan =
                    csv::scanRecords(all ? rest : rest.substr(0, limit), delimiter_, all && ended_);
                if (all || scan.end > 0 || scan.quotedLineEnding)
                    break;
            }
        }
        scanned_ += scan.end;
        scannedLines_ += scan.lines;
        if (scan.quotedLineEnding && settleQuotedLineEnding())
            continue;
        if (ended_ && scanned_ == window_.size()) {
            send(scanned_);
            takeAll();
            return;
        }
        if (window_.size() >= partBytes_ && scanned_ > 0) {
            while (sent_.size() >= inFlight) {
                workers_->waitFor(*sent_.front());
                if (!takeDone())
                    return;
            }
            send(scanned_);
            continue;
        }
        const std::size_t unsettled = window_.size() - scanned_;
        if (unsettled > kLongestStretch) {
            send(scanned_);
            if (takeAll())
                rowByRow();
            return;
        }
        // A long record, or a quoted field that keeps the reader waiting, is scanned again with
        // twice the bytes, so that finding its end costs in all about as much as reading it once.
        const bool waiting = scan.quotedLineEnding || unsettled > kPartBytes;
        const long n =
            source_.readInto(window_, waiting ? std::max(partBytes_, unsettled) : partBytes_);
        if (n < 0 || !notices_.empty()) {
            // The run row by row hears the decoding between the records that the bytes before
            // this read hold whole and the rest: so does this one.
            send(scanned_);
            sent_.back()->noticesAfter = std::exchange(notices_, {});
        }
        if (n < 0) {
            takeAll();
            return;
        }
        ended_ = n == 0;
    }
}

// The record at scanned_ has a quoted field over a line ending: a reader tells where it ends,
// once it has the bytes it needs.
bool PartsRun::settleQuotedLineEnding()
{
    const std::string_view rest = std::string_view(window_).substr(scanned_);
    csv::Reader reader(delimiter_);
    reader.continueAt(line_ + scannedLines_);
    reader.feed(rest);
    if (ended_)
        reader.finish();
    csv::Record record;
    if (!reader.next(record))
        return false;
    const std::uint64_t lines = record.lastLine + 1 - (line_ + scannedLines_);
    scanned_ += record.lineEnding.empty() ? rest.size() : csv::afterLines(rest, lines);
    scannedLines_ += lines;
    return true;
}

// A part to fill: one taken before, with the room its buffers took, or a new one.
std::unique_ptr<Part> PartsRun::sparePart()
{
    output_.takeBack(spare_);
    if (spare_.empty())
        return std::make_unique<Part>();
    std::unique_ptr<Part> part = std::move(spare_.back());
    spare_.pop_back();
    part->clear();
    return part;
}

// The window's first `end` bytes (whole records) as a part to a worker.
void PartsRun::send(std::size_t end)
{
    std::unique_ptr<Part> part = sparePart();
    part->firstLine = line_;
    // A last record without a line ending holds a line that line_ does not count.
    const bool last = ended_ && end == window_.size();
    // The window becomes the part's, and what follows its records goes into the part's old
    // buffer, the window from now on.
    part->bytes.assign(window_, end);
    window_.resize(end);
    std::swap(part->bytes, window_);
    line_ += scannedLines_;
    std::deque<std::uint64_t>& lines = source_.utf8Lines();
    for (; !lines.empty() && (last || lines.front() < line_); lines.pop_front())
        part->utf8Lines.push_back(lines.front());
    scanned_ = 0;
    scannedLines_ = 0;
    workers_->give(*part);
    sent_.push_back(std::move(part));
}

// The rows of `part` past its restAt, as the next part to take; the parts after it are cut
// smaller from now on.
void PartsRun::sendRest(Part& part)
{
    std::unique_ptr<Part> rest = sparePart();
    rest->firstLine = part.restLine;
    rest->bytes.assign(part.bytes, part.restAt);
    rest->noticesAfter = std::move(part.noticesAfter);
    part.noticesAfter.clear();
    rest->utf8Lines = std::move(part.utf8Lines);
    part.utf8Lines.clear();
    if (!options_.partBytes)
        partBytes_ = std::max(kLeastPartBytes, part.restAt);
    workers_->give(*rest, true);
    sent_.push_front(std::move(rest));
}

// Takes the parts that are done, oldest first; false once the run has failed.
bool PartsRun::takeDone()
{
    while (!runner_->failed() && !sent_.empty() && sent_.front()->done) {
        std::unique_ptr<Part> part = std::move(sent_.front());
        sent_.pop_front();
        take(std::move(part));
    }
    return !runner_->failed();
}

bool PartsRun::takeAll()
{
    while (!runner_->failed() && !sent_.empty()) {
        workers_->waitFor(*sent_.front());
        takeDone();
    }
    return !runner_->failed();
}

// One part's rows in their turn: each row's messages, then its output, which is written
// whenever what is gathered reaches a CsvRowWriter's piece, as the run row by row writes it.
bool PartsRun::take(std::unique_ptr<Part> taken)
{
    Runner& runner = *runner_;
    if (taken->outOfMemory) {
        settleOutput();
        if (!runner.failed())
            runner.fatal(std::string(kOutOfMemory));
        return false;
    }
    // Held here while its bytes may be waiting to be written, whatever happens.
    taking_ = std::move(taken);
    Part* part = taking_.get();
    std::size_t said = 0;
    const auto sayUpTo = [&](std::size_t row) {
        for (; said < part->messages.size() && part->messages[said].row <= row; ++said)
            runner.relay(part->messages[said].text);
    };
    const std::string_view bytes = part->writer ? part->writer->bytes() : std::string_view();
    if (part->writer) {
        const std::vector<std::size_t>& ends = part->writer->rowEnds();
        std::size_t from = 0;
        for (auto end = ends.begin();; ++end) {
            end = std::lower_bound(end, ends.end(), from + kWritePiece - pendingBytes_);
            if (end == ends.end())
                break;
            sayUpTo(static_cast<std::size_t>(end - ends.begin()));
            pending_.push_back(bytes.substr(from, *end - from));
            pendingBytes_ += *end - from;
            from = *end;
            if (!writePending())
                return false;
        }
        if (from < bytes.size()) {
            pending_.push_back(bytes.substr(from));
            pendingBytes_ += bytes.size() - from;
        }
    }
    sayUpTo(static_cast<std::size_t>(-1));
    if (part->restAt < part->bytes.size())
        sendRest(*part);
    else if (!options_.partBytes && part->held() < kPartOutput / 2)
        partBytes_ = std::min(kPartBytes, 2 * partBytes_);
    for (const std::string& line : part->noticesAfter)
        output_.say(line);
    runner.add(*part->runner);
    if (pending_.empty())
        output_.giveBack(std::move(taking_));
    else
        held_.push_back(std::move(taking_));
    return true;
}

bool PartsRun::writePending()
{
    for (const std::string_view piece : pending_) {
        if (!output_.write(piece)) {
            runner_->failWrite();
            return false;
        }
    }
    pending_.clear();
    pendingBytes_ = 0;
    for (std::unique_ptr<Part>& part : held_)
        output_.giveBack(std::move(part));
    held_.clear();
    return true;
}

// Everything handed to the output done, on the calling thread from now on; a write that failed
// fails the run.
void PartsRun::settleOutput()
{
    output_.stop();
    if (runner_->failed())
        return;
    if (output_.outOfMemory())
        runner_->fatal(std::string(kOutOfMemory));
    else if (output_.failed())
        runner_->failWrite();
}

// The rest of the input read row by row, after the output gathered from the parts.
void PartsRun::rowByRow()
{
    settleOutput();
    if (runner_->failed())
        return;
    for (const std::string_view piece : pending_)
        writer_->rows(piece);
    pending_.clear();
    pendingBytes_ = 0;
    held_.clear();
    source_.resume(std::move(window_), line_);
    cutting_ = false;
    InputRow row;
    while (!runner_->failed() && source_.next(row))
        runner_->row(row);
}

} // namespace

Result runInParts(Source& in, Sink* out, const Options& options, const Diagnostics& diagnostics)
{
    PartsRun run(in, out, options, diagnostics);
    return run.run();
}

} // namespace talumo::batch
