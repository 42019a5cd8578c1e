// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Every text an entry box can hold over the characters that matter to the reading rule (blank,
// signs, point, comma, 'e' and the digits; any other character reads as the comma does): each
// is read and checked against the reference reading, and each distinct value it gives is
// estimated in every measurement's place, with both decimal marks.
#include "fuzz/properties.h"

#include "estimation/format.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

using namespace talumo;
using namespace talumo::properties;

namespace {

constexpr std::string_view kAlphabet = " +-.,e0123456789";
constexpr std::size_t kEntryLength = 6;

// A skull in the usual ranges; one measurement at a time takes the swept value.
constexpr MeasurementSet kTypical{{0.0, 34.5, 42.0, 95.0, 125.0}};

// Distinct values of a short text, by their digits: sign, digits read as a whole number, and the
// number of decimals after dropping trailing zeros. Six characters hold at most six digits and
// five decimals.
constexpr std::size_t kMaxWhole = 1'000'000;
constexpr std::size_t kDecimalsSlots = kEntryLength;
constexpr std::size_t kValueSlots = 2 * kDecimalsSlots * kMaxWhole;

std::size_t valueSlot(std::string_view number)
{
    bool negative = false;
    std::size_t digits = 0;
    std::size_t decimals = 0;
    bool fraction = false;
    for (const char c : number) {
        if (c == '-')
            negative = true;
        else if (c == '.')
            fraction = true;
        else if (c >= '0' && c <= '9') {
            digits = digits * 10 + static_cast<std::size_t>(c - '0');
            decimals += fraction ? 1 : 0;
        }
    }
    while (decimals > 0 && digits % 10 == 0) {
        digits /= 10;
        --decimals;
    }
    return ((negative ? kDecimalsSlots : 0) + decimals) * kMaxWhole + digits;
}

struct Tally {
    std::uint64_t texts = 0;
    std::uint64_t values = 0;
    std::uint64_t estimates = 0;
    std::uint64_t failures = 0;
};

class Sweep {
public:
    // All texts whose first character is kAlphabet[first].
    void run(std::size_t first, Tally& tally)
    {
        std::array<char, kEntryLength> text{};
        std::array<std::size_t, kEntryLength> at{};
        text[0] = kAlphabet[first];
        at[0] = first;
        for (std::size_t length = 1; length <= kEntryLength; ++length) {
            // An odometer over positions 1 .. length-1, the last one turning fastest.
            std::fill(at.begin() + 1, at.end(), 0);
            std::fill(text.begin() + 1, text.end(), kAlphabet[0]);
            for (;;) {
                check(std::string_view(text.data(), length), tally);
                std::size_t p = length - 1;
                while (p >= 1 && ++at[p] == kAlphabet.size()) {
                    at[p] = 0;
                    text[p] = kAlphabet[0];
                    --p;
                }
                if (p == 0)
                    break;
                text[p] = kAlphabet[at[p]];
            }
        }
    }

private:
    void check(std::string_view text, Tally& tally)
    {
        ++tally.texts;
        const Reading r = readLeadingNumber(text);
        if (const Violation v = checkReading(text, r)) {
            fail(text, v, tally);
            return;
        }
        if (r.consumed == 0)
            return; // reads 0, the value of "0"
        const std::size_t slot = valueSlot(text.substr(0, r.consumed));
        const std::uint64_t bit = std::uint64_t{1} << (slot % 64);
        if (seen_[slot / 64].fetch_or(bit, std::memory_order_relaxed) & bit)
            return; // estimated already, from this text or another worker's
        ++tally.values;
        // The value as the results window shows it, with both marks.
        for (const char mark : {'.', ','}) {
            if (const Violation v =
                    checkGeneralForm(r.value, mark, formatGeneral(r.value, mark).view())) {
                fail(text, v, tally);
                return;
            }
        }
        // Each place once, the marks alternating between places and between values; one place,
        // turning with the value, is estimated with both marks and the two compared.
        const int bothMarks = static_cast<int>(slot % kMeasurementCount) + 1;
        for (int k = 1; k <= kMeasurementCount; ++k) {
            MeasurementSet m = kTypical;
            m[k] = r.value;
            const char mark = (slot + static_cast<std::size_t>(k)) % 2 == 0 ? '.' : ',';
            const EstimationResult e = estimate(m);
            const ResultLines lines = resultLines(e, mark);
            ++tally.estimates;
            Violation v = checkEstimate(m, mark, e, lines);
            v = v ? v : checkShownProbabilityAndLogit(e, mark);
            if (!v && k == bothMarks) {
                const char other = mark == '.' ? ',' : '.';
                const ResultLines o = resultLines(e, other);
                v = checkEstimate(m, other, e, o);
                v = v ? v : (mark == '.' ? checkMarksAgree(lines, o) : checkMarksAgree(o, lines));
            }
            if (v) {
                fail(text, v, tally);
                return;
            }
        }
    }

    void fail(std::string_view text, Violation v, Tally& tally)
    {
        ++tally.failures;
        const std::lock_guard lock(printing_);
        if (printed_ < 20) {
            ++printed_;
            std::fprintf(stderr, "FAIL \"%.*s\": %s\n", static_cast<int>(text.size()), text.data(),
                         v);
        }
    }

    std::vector<std::atomic<std::uint64_t>> seen_ =
        std::vector<std::atomic<std::uint64_t>>(kValueSlots / 64 + 1);
    std::mutex printing_;
    int printed_ = 0;
};

} // namespace

int main()
{
    std::setlocale(LC_ALL, "C"); // strtod in the reference reads the point
    const auto start = std::chrono::steady_clock::now();

    const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    Sweep sweep;
    std::vector<Tally> tallies(workers);
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (std::size_t w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            for (std::size_t first; (first = next++) < kAlphabet.size();)
                sweep.run(first, tallies[w]);
        });
    }
    for (std::thread& t : threads)
        t.join();

    Tally total;
    for (const Tally& t : tallies) {
        total.texts += t.texts;
        total.values += t.values;
        total.estimates += t.estimates;
        total.failures += t.failures;
    }
    std::uint64_t expected = 0;
    for (std::uint64_t n = 1, length = 1; length <= kEntryLength; ++length)
        expected += (n *= kAlphabet.size());

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%llu texts of 1 to %zu characters read (%llu expected), %llu distinct values, "
                "%llu estimates, %zu workers, %.2f s\n",
                static_cast<unsigned long long>(total.texts), kEntryLength,
                static_cast<unsigned long long>(expected),
                static_cast<unsigned long long>(total.values),
                static_cast<unsigned long long>(total.estimates), workers, seconds);
    const bool complete = total.texts == expected;
    if (!complete)
        std::fprintf(stderr, "FAIL: the sweep did not visit every text\n");
    std::printf("%llu passed, %llu failed\n",
                static_cast<unsigned long long>(total.texts - total.failures),
                static_cast<unsigned long long>(total.failures));
    return total.failures == 0 && complete ? 0 : 1;
}
