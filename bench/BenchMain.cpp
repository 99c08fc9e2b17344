/*
 * Gathers benchmarks into one process-wide list while static objects are initialised; main then
 * times those the filter picks and prints a line for each. The runs of a benchmark share one
 * result, whose item count stands for a single run, so the rate is that count divided by the
 * median time.
 */
#include "Bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace lcbench {
namespace {
struct TEntry {
    const char* Name;
    TBenchBody Body;
};
// A function-local static exists from its first use, so registration works in whatever order the
// translation units initialise.
std::vector<TEntry>& Entries() {
    static std::vector<TEntry> e;
    return e;
}
} // namespace

int Register(const char* name, TBenchBody body) {
    Entries().push_back({name, std::move(body)});
    return 0;
}

void Keep(const void* p) { asm volatile("" : : "g"(p) : "memory"); }
} // namespace lcbench

// usage: lumacrest_bench [filter]  runs the benchmarks whose name contains filter.
int main(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    const char* filter = argc > 1 ? argv[1] : "";
    std::printf("%-56s %14s %16s\n", "benchmark", "median", "rate");
    for (auto& e : lcbench::Entries()) {
        if (!std::strstr(e.Name, filter)) continue;
        std::vector<double> times;
        lcbench::TBenchResult r;
        auto start = clock::now();
        // At least 5 runs and about half a second in all.
        while (times.size() < 5 || (times.size() < 1000 && clock::now() - start < std::chrono::milliseconds(500))) {
            auto t0 = clock::now();
            e.Body(r);
            times.push_back(std::chrono::duration<double>(clock::now() - t0).count());
        }
        std::sort(times.begin(), times.end());
        // With an even number of runs this is the upper of the two middle values: of 6 runs, the
        // fourth.
        double med = times[times.size() / 2];
        char rate[64] = "";
        if (r.Items > 0 && med > 0)
            std::snprintf(rate, sizeof rate, "%.2f %s/s", r.Items / med, r.Unit.c_str());
        std::printf("%-56s %11.3f us %16s\n", e.Name, med * 1e6, rate);
    }
    return 0;
}
