// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The estimation core, per call: the reading rule, estimate() (numbers and verdicts) against the
// bare arithmetic of the three methods, the sentences written from an estimate, and the whole
// estimation of one skull from its four typed entries. Each benchmark also reports "allocs", the
// heap blocks one call takes, counted by the binary's own operator new over a probe of calls
// after the timing.
#include "alloc_count.h"

#include "estimation/constants.h"
#include "estimation/estimate.h"
#include "estimation/format.h"
#include "estimation/reading.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

namespace {

using talumo::MeasurementSet;

// Entries as an examiner types them: typical female and male skulls, values between the
// ranges, the logit at zero (P exactly one half, line 2 emptied), blanks and trailing text.
using Entries = std::array<std::string_view, 4>;
constexpr std::array<Entries, 6> kSkulls{{
    {"34", "41", "93", "122"},
    {"36", "44", "98", "128"},
    {"35", "42.5", "95", "125.1"},
    {"0", "0", "2", "698.35"},
    {" 33.9", "40.75", "91.5", "120"},
    {"36.2mm", "45", "99.11", "129.22"},
}};

MeasurementSet read(const Entries& e)
{
    MeasurementSet m;
    for (int k = 1; k <= 4; ++k)
        m[k] = talumo::readMeasurement(e[static_cast<std::size_t>(k - 1)]);
    return m;
}

// Times `body(i)` with i counting up, then calls it kProbe times more and reports the heap
// blocks each call took.
template <class Body> void measure(benchmark::State& state, Body body)
{
    std::size_t n = 0;
    for (auto _ : state)
        body(n++);
    constexpr int kProbe = 1000;
    const std::size_t before = heapAllocations();
    for (int i = 0; i < kProbe; ++i)
        body(static_cast<std::size_t>(i));
    const std::size_t after = heapAllocations();
    state.counters["allocs"] = static_cast<double>(after - before) / kProbe;
}

void BM_ReadLeadingNumber(benchmark::State& state)
{
    constexpr std::array<std::string_view, 8> texts{"34",  "41.5", "93.25", "122",
                                                    " 36", "-1",   "abc",   "12.5x"};
    const auto body = [&](std::size_t i) {
        const talumo::Reading r = talumo::readLeadingNumber(texts[i % texts.size()]);
        benchmark::DoNotOptimize(r);
    };
    measure(state, body);
}
BENCHMARK(BM_ReadLeadingNumber);

std::array<MeasurementSet, kSkulls.size()> readSkulls()
{
    std::array<MeasurementSet, kSkulls.size()> sets{};
    for (std::size_t s = 0; s < kSkulls.size(); ++s)
        sets[s] = read(kSkulls[s]);
    return sets;
}

// Numbers and verdicts: what the batch tool needs and every sentence is written from.
void BM_Estimate(benchmark::State& state)
{
    const auto sets = readSkulls();
    const auto body = [&](std::size_t i) {
        const talumo::EstimationResult r = talumo::estimate(sets[i % sets.size()]);
        benchmark::DoNotOptimize(r);
    };
    measure(state, body);
}
BENCHMARK(BM_Estimate);

// The floor of estimate(): the same arithmetic written out bare, into plain numbers (the logit,
// P, T, the two scores and the four limit comparisons), with nothing around it.
struct Bare {
    double logit, probability, probability4, female, male;
    std::array<int, talumo::kMeasurementCount + 1> limits;
};

Bare bareArithmetic(const MeasurementSet& m)
{
    const auto& c = talumo::kReference;
    Bare b{};
    b.logit = c.logit[0].value + c.logit[2].value * m[2] + c.logit[3].value * m[3] +
              c.logit[4].value * m[4];
    const double e = std::exp(b.logit);
    b.probability = std::isinf(e) ? 1.0 : e / (1.0 + e);
    b.probability4 = std::max(std::floor(b.probability * 10000.0), 1.0) / 10000.0;
    b.female = c.female[0].value + c.female[1].value * m[1] + c.female[2].value * m[2] +
               c.female[3].value * m[3] + c.female[4].value * m[4];
    b.male = c.male[0].value + c.male[1].value * m[1] + c.male[2].value * m[2] +
             c.male[3].value * m[3] + c.male[4].value * m[4];
    for (int k = 1; k <= talumo::kMeasurementCount; ++k) {
        const auto& l = c.limits[static_cast<std::size_t>(k)];
        b.limits[static_cast<std::size_t>(k)] = m[k] <= l.femaleUpper.value ? 0
                                                : m[k] < l.maleLower.value  ? 2
                                                                            : 1;
    }
    return b;
}

void BM_EstimateFloor(benchmark::State& state)
{
    const auto sets = readSkulls();
    const auto body = [&](std::size_t i) {
        const Bare b = bareArithmetic(sets[i % sets.size()]);
        benchmark::DoNotOptimize(b);
    };
    measure(state, body);
}
BENCHMARK(BM_EstimateFloor);

// The seven sentences written from an estimate, with the decimal comma of Brazilian settings:
// what the results window and the reports add to the numbers.
void BM_ResultLines(benchmark::State& state)
{
    const auto sets = readSkulls();
    std::array<talumo::EstimationResult, kSkulls.size()> results{};
    for (std::size_t s = 0; s < sets.size(); ++s)
        results[s] = talumo::estimate(sets[s]);
    const auto body = [&](std::size_t i) {
        const talumo::ResultLines lines = talumo::resultLines(results[i % results.size()], ',');
        benchmark::DoNotOptimize(lines);
    };
    measure(state, body);
}
BENCHMARK(BM_ResultLines);

// The whole estimation of one skull: its four entries read, the three methods computed and
// every sentence chosen and written, as a calculation in the windows does.
void BM_WholeSkull(benchmark::State& state)
{
    const auto body = [&](std::size_t i) {
        const talumo::EstimationResult r = talumo::estimate(read(kSkulls[i % kSkulls.size()]));
        const talumo::ResultLines lines = talumo::resultLines(r, ',');
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(lines);
    };
    measure(state, body);
}
BENCHMARK(BM_WholeSkull);

// The numbers the results window shows beside the sentences: four values, the logit, P.
void BM_ResultNumbers(benchmark::State& state)
{
    const talumo::EstimationResult r = talumo::estimate(read(kSkulls[0]));
    const auto body = [&](std::size_t) {
        for (int k = 1; k <= 4; ++k)
            benchmark::DoNotOptimize(talumo::formatGeneral(r.measurements[k], ','));
        benchmark::DoNotOptimize(talumo::formatGeneral(r.logit, ','));
        benchmark::DoNotOptimize(talumo::formatPattern(r.probability4, "0.0000", ','));
    };
    measure(state, body);
}
BENCHMARK(BM_ResultNumbers);

// Shows that the count is live: a string too long for its inline buffer takes one block.
void BM_CounterCheck(benchmark::State& state)
{
    const std::string source(64, 'x');
    const auto body = [&](std::size_t) {
        std::string copy = source;
        benchmark::DoNotOptimize(copy.data());
    };
    measure(state, body);
}
BENCHMARK(BM_CounterCheck);

} // namespace

BENCHMARK_MAIN();
