// Side-by-side timing of implementations in one process, so that clock
// speed, cache state and the machine's other load reach all of them alike:
// each round times every candidate once, in an order that turns round by
// round; each timing is a batch of calls that lasts at least MinBatch (so the
// clock's resolution and the loop's own cost do not matter); the result per
// candidate is the median over the rounds of the time per call.
// Used by the native comparison programs and by the ones run under Wine.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace sbs {

using Clock = std::chrono::steady_clock;

struct TCandidate {
    std::string Name;
    // Runs the operation the given number of times.
    std::function<void(long long)> Run;
};

struct TOptions {
    int Rounds = 21;
    double MinBatch = 0.020; // seconds
};

inline double Seconds(const std::function<void(long long)>& run, long long calls) {
    const auto t0 = Clock::now();
    run(calls);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Calls per batch: doubled until one batch lasts MinBatch.
inline long long CallsFor(const std::function<void(long long)>& run, double minBatch) {
    long long calls = 1;
    while (calls < (1LL << 40) && Seconds(run, calls) < minBatch) calls *= 2;
    return calls;
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Median seconds per call of each candidate, in the candidates' order.
inline std::vector<double> MedianPerCall(const std::vector<TCandidate>& c, const TOptions& o = {}) {
    const size_t n = c.size();
    std::vector<long long> calls(n);
    for (size_t i = 0; i < n; ++i) {
        c[i].Run(1); // warm caches and lazy set-ups
        calls[i] = CallsFor(c[i].Run, o.MinBatch);
    }
    std::vector<std::vector<double>> t(n);
    for (int r = 0; r < o.Rounds; ++r)
        for (size_t k = 0; k < n; ++k) {
            const size_t i = (k + size_t(r)) % n;
            t[i].push_back(Seconds(c[i].Run, calls[i]) / double(calls[i]));
        }
    std::vector<double> med(n);
    for (size_t i = 0; i < n; ++i) med[i] = Median(t[i]);
    return med;
}

} // namespace sbs
