// Native comparison of the resampler's 256-tap sinc with libsoxr (Debian's
// libsoxr-dev) on the same machine, mono Singles: both first resample a sine
// and are checked against its formula, then batches of at least 20 ms run in
// alternating rounds in this one process and the medians are compared.
// Built and run by tools/bench-resample-native.
//
// usage: resample_compare PRIMITIVE-LIBRARY.so
#include <soxr.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "DSP_Resample.h"
#include "IppEntries.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double Pi = 3.14159265358979323846;
constexpr double Cycles = 0.01;       // cycles per source frame: inside both pass bands
constexpr Int32 SourceLength = 1 << 22; // a whole number of periods, so the stream may wrap
constexpr Int32 Block = 4096;          // output frames per call, as the callers use
constexpr int Rounds = 15;
constexpr double MinBatch = 0.020; // seconds

std::vector<Single> Source;

double Sine(double pos) { return 0.5 * std::sin(2 * Pi * Cycles * pos); }

double Seconds(Clock::time_point a) { return std::chrono::duration<double>(Clock::now() - a).count(); }

// Ours: a fresh read from a position away from the range start, in blocks.
struct TOurs {
    TOwned<TResampler> R{New<TResampler>()};
    TResampleSourceInfo Info;
    double Ratio;
    explicit TOurs(double ratio) : Ratio(ratio) {
        Info.Frames = Source.data();
        Info.Length = SourceLength;
        Info.Channels = 1;
        Info.Format = 1;
        R->SetQuality(256);
    }
    // Out receives Count frames; returns the position of frame 0.
    double Run(Single* Out, Int64 Count) {
        R->SetSourceFrames(Info, false, 0, -1, -1, -1);
        R->SetRatio(Ratio);
        R->Advance(1000);
        const double first = R->FPos;
        for (Int64 done = 0; done < Count;) {
            const Int32 n = static_cast<Int32>(std::min<Int64>(Block, Count - done));
            if (R->Process(Out + done, n, false) != n) return -1;
            done += n;
        }
        return first;
    }
};

// libsoxr as a stream over the cyclic source, fed in blocks.
struct TTheirs {
    soxr_t S = nullptr;
    double Ratio;
    Int64 Read = 0; // source frames fed so far
    TTheirs(double ratio, unsigned long quality) : Ratio(ratio) {
        soxr_error_t err = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t q = soxr_quality_spec(quality, 0);
        const soxr_runtime_spec_t rt = soxr_runtime_spec(1);
        S = soxr_create(ratio, 1.0, 1, &err, &io, &q, &rt);
        if (err) std::printf("soxr_create: %s\n", err);
    }
    ~TTheirs() { soxr_delete(S); }
    TTheirs(const TTheirs&) = delete;
    TTheirs& operator=(const TTheirs&) = delete;
    // Out receives Count frames of the continuing stream.
    bool Run(Single* Out, Int64 Count) {
        Int64 done = 0;
        while (done < Count) {
            const Int64 at = Read % SourceLength;
            const size_t ilen = static_cast<size_t>(std::min<Int64>(Block, SourceLength - at));
            size_t idone = 0, odone = 0;
            if (soxr_process(S, Source.data() + at, ilen, &idone, Out + done,
                             static_cast<size_t>(std::min<Int64>(Count - done, 2 * Block)), &odone))
                return false;
            Read += static_cast<Int64>(idone);
            done += static_cast<Int64>(odone);
        }
        return true;
    }
};

// Largest error against the sine over frames [from, Count), frame j at source
// position first + j * ratio.
double WorstError(const std::vector<Single>& out, Int64 from, double first, double ratio) {
    double worst = 0;
    for (size_t j = static_cast<size_t>(from); j < out.size(); ++j)
        worst = std::max(worst, std::fabs(out[j] - Sine(first + static_cast<double>(j) * ratio)));
    return worst;
}

// Output frames in one batch of at least MinBatch seconds.
template <class F> Int64 BatchSize(F&& run) {
    for (Int64 n = Block;; n *= 2) {
        const auto t0 = Clock::now();
        run(n);
        if (Seconds(t0) >= MinBatch || n >= (Int64(1) << 26)) return n * 2; // a margin over the bound
    }
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: %s PRIMITIVE-LIBRARY.so\n", argv[0]);
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::printf("cannot load %s: %s\n", argv[1], dlerror());
        return 2;
    }
    for (const TIppEntry& e : IppEntryTable) *e.Entry = dlsym(module, e.Name);

    Source.resize(SourceLength);
    for (Int32 i = 0; i < SourceLength; ++i) Source[i] = static_cast<Single>(Sine(i));

    std::printf("%s, our sinc path: %s\n", soxr_version(), ResampleKernelsUseAvx() ? "AVX" : "SSE2");
    std::printf("mono Singles, ours 256 taps, %d rounds of batches >= %.0f ms, medians\n", Rounds, MinBatch * 1e3);
    std::printf("%-10s %-6s %12s %12s %12s %12s %8s\n", "ratio", "soxr", "ours err", "soxr err", "ours Ms/s",
                "soxr Ms/s", "time x");
    int status = 0;
    for (double ratio : {1.37, 2.0, 1.3713791}) {
        for (unsigned long quality : {SOXR_HQ, SOXR_VHQ}) {
            TOurs ours(ratio);
            TTheirs theirs(ratio, quality);
            // Correctness first: both outputs against the sine's formula.
            std::vector<Single> a(1 << 16), b(1 << 16);
            const double first = ours.Run(a.data(), static_cast<Int64>(a.size()));
            if (first < 0 || !theirs.Run(b.data(), static_cast<Int64>(b.size()))) {
                std::printf("ratio %g: a run failed\n", ratio);
                return 1;
            }
            const double errOurs = WorstError(a, 0, first, ratio);
            const double errTheirs = WorstError(b, 2048, 0, ratio); // past the stream's start-up
            if (errOurs > 2e-3 || errTheirs > 2e-3) status = 1;

            const Int64 nOurs = std::min<Int64>(BatchSize([&](Int64 n) {
                                                    a.resize(static_cast<size_t>(n));
                                                    ours.Run(a.data(), n);
                                                }),
                                                static_cast<Int64>((SourceLength - 4000) / ratio));
            const Int64 nTheirs = BatchSize([&](Int64 n) {
                b.resize(static_cast<size_t>(n));
                theirs.Run(b.data(), n);
            });
            a.resize(static_cast<size_t>(nOurs));
            b.resize(static_cast<size_t>(nTheirs));
            std::vector<double> tOurs, tTheirs;
            for (int r = 0; r < Rounds; ++r) {
                for (int side = 0; side < 2; ++side) {
                    const bool oursNow = (side == 0) == (r % 2 == 0);
                    const auto t0 = Clock::now();
                    if (oursNow) {
                        ours.Run(a.data(), nOurs);
                        tOurs.push_back(Seconds(t0) / static_cast<double>(nOurs));
                    } else {
                        theirs.Run(b.data(), nTheirs);
                        tTheirs.push_back(Seconds(t0) / static_cast<double>(nTheirs));
                    }
                }
            }
            const double mo = Median(tOurs), mt = Median(tTheirs);
            std::printf("%-10g %-6s %12.2e %12.2e %12.2f %12.2f %8.2f\n", ratio, quality == SOXR_HQ ? "HQ" : "VHQ",
                        errOurs, errTheirs, 1e-6 / mo, 1e-6 / mt, mo / mt);
        }
    }
    if (status) std::printf("an output strays from the sine by more than 2e-3\n");
    return status;
}
