// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The batch tool's run in parts on several threads, on arbitrary bytes: the same output, the
// same messages in the same places and the same counts as the run row by row of the file whole,
// however the parts fall, whatever the file comes in pieces of, and when fewer threads than were
// asked for, or none, can be started. The first byte chooses the options and the pieces as for
// fuzz_rows; the rest is the file.
#include "cli/collection/batch.h"
#include "fuzz/require.h"
#include "fuzz/row_runs.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

using namespace talumo;
using namespace talumo::batch;

namespace {

void require(bool holds, const char* what)
{
    talumo::fuzzing::require(holds, "parts", what);
}

// Threads kept for the whole session and lent to each run in parts: starting and ending a few
// threads for every input cost more than all the rest of its checks. Past `lend` threads of
// one run the next one fails to start, as under a thread limit.
class LentThreads {
public:
    static constexpr unsigned kCount = 4; // the most workers a run asks for, and its output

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

// Kept from one input to the next, with the room its texts took.
fuzzing::WholeRun whole;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t knobs = data[0];
    const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
    const Options options = fuzzing::optionsOf(knobs);
    fuzzing::runWhole(file, options, whole);

    // Parts so small that their boundaries fall anywhere: a few to a file, each of which costs
    // hand-overs between threads.
    Options inParts = options;
    inParts.threads = 1 + static_cast<unsigned>(file.size() % 3);
    inParts.partBytes = 1 + (file.size() * 7 + knobs) % 23 + file.size() / 4;
    // The workers and the output thread, or now and then fewer than were asked for, or none.
    inParts.startThread = lentThreads.lender(file.size() % 5 == 4 ? knobs % (inParts.threads + 1)
                                                                  : inParts.threads + 1);
    const fuzzing::ComparedRun parts =
        fuzzing::runAgainst(file, fuzzing::pieceOf(knobs), inParts, whole, true);
    require(parts.sameOutput, "reading in parts changed the output");
    require(parts.sameMessages, "reading in parts changed the messages");
    require(fuzzing::sameCounts(parts.result, whole.result), "reading in parts changed the result");
    return 0;
}
