// A small benchmark harness: each benchmark runs its body repeatedly and the
// median time per run is reported, with an optional throughput figure.
#pragma once

#include <functional>
#include <string>

namespace lcbench {

struct TBenchResult {
    double Items = 0; // items processed by one run (frames, pixels, ...), for a rate
    std::string Unit; // what an item is ("Mpixel", "frames", ...)
};

using TBenchBody = std::function<void(TBenchResult&)>;

// Registers a benchmark; the body is one timed run.
int Register(const char* name, TBenchBody body);

// Keeps the optimiser from dropping a computed value.
void Keep(const void* p);

} // namespace lcbench

#define LC_BENCH_CAT2(a, b) a##b
#define LC_BENCH_CAT(a, b) LC_BENCH_CAT2(a, b)
#define LC_BENCHMARK(name)                                                                              \
    static void LC_BENCH_CAT(lcb_, __LINE__)(lcbench::TBenchResult&);                                   \
    static int LC_BENCH_CAT(lcr_, __LINE__) = lcbench::Register(name, LC_BENCH_CAT(lcb_, __LINE__));    \
    static void LC_BENCH_CAT(lcb_, __LINE__)([[maybe_unused]] lcbench::TBenchResult & result)
