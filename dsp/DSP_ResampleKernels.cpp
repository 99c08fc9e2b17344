// portable: the interpolation kernels of the resampler. Each reads, per output
// frame, the fraction and the source pointer the resampler prepared and the
// neighbourhood of that frame; none of them tests a bound.
#include "DSP_Resample.h"

#include "IppEntries.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {

constexpr double Int16Scale = 1.0 / 32768.0;

// Four Singles in one vector register.
typedef float V4 __attribute__((vector_size(16)));

template <int Format> inline double Val(const Byte* p, Int32 index) {
    if constexpr (Format == 0)
        return reinterpret_cast<const Int16*>(p)[index];
    else
        return reinterpret_cast<const Single*>(p)[index];
}

template <int Channels, int Format> void LinearKernel(TResampler* R, Single* Out, Int32 Count) {
    constexpr double scale = Format == 0 ? Int16Scale : 1.0;
    for (Int32 i = 0; i < Count; ++i) {
        const double f = R->FFrac[i];
        const Byte* p = R->FSrcPtrs[i];
        for (int c = 0; c < Channels; ++c) {
            const double y0 = Val<Format>(p, c), y1 = Val<Format>(p, Channels + c);
            Out[i * Channels + c] = static_cast<Single>((y0 + f * (y1 - y0)) * scale);
        }
    }
}

// Six-point, fifth-order polynomial around the midpoint between y0 and y1.
template <int Channels, int Format> void SixPointKernel(TResampler* R, Single* Out, Int32 Count) {
    constexpr double scale = Format == 0 ? Int16Scale : 1.0;
    for (Int32 i = 0; i < Count; ++i) {
        const double t = R->FFrac[i] - 0.5;
        const Byte* p = R->FSrcPtrs[i];
        for (int c = 0; c < Channels; ++c) {
            auto y = [&](int k) { return Val<Format>(p, k * Channels + c); };
            const double S1 = y(0) + y(1), D1 = y(0) - y(1);
            const double S2 = y(-1) + y(2), D2 = y(-1) - y(2);
            const double S3 = y(-2) + y(3), D3 = y(-2) - y(3);
            const Single a5 = static_cast<Single>(-1.0 / 24 * D3 + 5.0 / 24 * D2 - 5.0 / 12 * D1);
            const Single a4 = static_cast<Single>(1.0 / 48 * S3 - 1.0 / 16 * S2 + 1.0 / 24 * S1);
            const Single a3 = static_cast<Single>(5.0 / 48 * D3 - 11.0 / 16 * D2 + 37.0 / 24 * D1);
            const Single a2 = static_cast<Single>(-5.0 / 96 * S3 + 13.0 / 32 * S2 - 17.0 / 48 * S1);
            const Single a1 = static_cast<Single>(-3.0 / 128 * D3 + 61.0 / 384 * D2 - 87.0 / 64 * D1);
            const Single a0 = static_cast<Single>(3.0 / 256 * S3 - 25.0 / 256 * S2 + 75.0 / 128 * S1);
            const double P = ((((a5 * t + a4) * t + a3) * t + a2) * t + a1) * t + a0;
            Out[i * Channels + c] = static_cast<Single>(P * scale);
        }
    }
}

// ---- Windowed sinc over taps y[-T+1] .. y[T]
//
// Tap y[k] lies at the distance d = f - k and weighs
//   sin(s d) / (pi d) * (0.36 + c + 0.64 c^2), c = cos(w d).
// Both angles come from angle sums of the sines and cosines of s f, s (f - 1)
// and w f (the seeds, in double) with per-tap tables of sin and cos of s m
// and w k, so no weight depends on another and all lanes compute alike. The
// sinc's sines start from the two distances nearest zero (f for the taps at
// and before y0, f - 1 for those after it), each with its relative accuracy,
// so the division by a small distance never meets a value left by
// cancellation.
//
// Weights are laid out by tap, y[-2h+1] first (h = T div 2; an odd T leaves
// the two outermost taps out), and the sums run over the source values in
// groups of 32 lanes whatever the vector width, so the SSE2 and the AVX
// loops add the same products in the same order.

// The helpers below are inlined into each path's own functions, so no 32-byte
// vector ever crosses a call; the warning about that calling convention does
// not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

// Single lanes, in the vector widths of the two paths.
typedef float V8 __attribute__((vector_size(32)));
typedef float V2 __attribute__((vector_size(8)));
typedef Int16 S8 __attribute__((vector_size(16)));
typedef Int16 S4 __attribute__((vector_size(8)));

// The per-tap tables, each of n = 4h Singles in weight order.
struct TSincTables {
    const float* SinCos; // cos s m (before the centre: m = -k; after it: m = k - 1)
    const float* SinSin; // sin s m
    const float* WinCos; // cos w k
    const float* WinSin; // sin w k
    const float* Offset; // d = base + Offset: m before the centre, -m after it
};

// One output frame's seeds in Singles: the sinc's sine and cosine terms at the
// base of each half, the window's cos w f and sin w f, and the two bases.
struct TSincSeeds {
    float A[2], B[2]; // sin part = A cos s m + B sin s m
    float P, Q;       // c = P cos w k + Q sin w k
    float D[2];       // f, f - 1
};

template <class V> [[gnu::always_inline]] inline V Load(const float* p) {
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
template <class V> [[gnu::always_inline]] inline void Store(float* p, const V& v) { __builtin_memcpy(p, &v, sizeof v); }
template <class V> [[gnu::always_inline]] inline V Splat(float x) {
    V v;
    for (unsigned i = 0; i < sizeof v / 4; ++i) v[i] = x;
    return v;
}

// The weight of one lane or of a vector of lanes; the same operations in the
// same order for every width.
template <class V>
[[gnu::always_inline]] inline V WeightOf(const V& c1, const V& s1, const V& c2, const V& s2, const V& off, float A,
                                         float B, float P, float Q, float D) {
    constexpr float PiF = 3.14159265358979323846f;
    const V sn = Splat<V>(A) * c1 + Splat<V>(B) * s1;
    const V c = Splat<V>(P) * c2 + Splat<V>(Q) * s2;
    const V win = (Splat<V>(0.36f) + c) + (Splat<V>(0.64f) * c) * c;
    const V r = Splat<V>(1.0f) / (Splat<V>(PiF) * (Splat<V>(D) + off));
    return (sn * r) * win;
}

template <class V>
[[gnu::always_inline]] inline void WeightRange(const TSincTables& t, Int32 from, Int32 to, const TSincSeeds& z,
                                               int half, float* W) {
    const float A = z.A[half], B = z.B[half], D = z.D[half];
    constexpr Int32 L = sizeof(V) / 4;
    Int32 i = from;
    for (; i + L <= to; i += L)
        Store(W + i, WeightOf(Load<V>(t.SinCos + i), Load<V>(t.SinSin + i), Load<V>(t.WinCos + i),
                              Load<V>(t.WinSin + i), Load<V>(t.Offset + i), A, B, z.P, z.Q, D));
    if constexpr (L > 4)
        for (; i + 4 <= to; i += 4)
            Store(W + i, WeightOf(Load<V4>(t.SinCos + i), Load<V4>(t.SinSin + i), Load<V4>(t.WinCos + i),
                                  Load<V4>(t.WinSin + i), Load<V4>(t.Offset + i), A, B, z.P, z.Q, D));
    typedef float V1 __attribute__((vector_size(4)));
    for (; i < to; ++i)
        W[i] = WeightOf(Load<V1>(t.SinCos + i), Load<V1>(t.SinSin + i), Load<V1>(t.WinCos + i),
                        Load<V1>(t.WinSin + i), Load<V1>(t.Offset + i), A, B, z.P, z.Q, D)[0];
}

template <class V>
[[gnu::always_inline]] inline void WeightsBody(const TSincTables& t, Int32 n, const TSincSeeds& z, float* W) {
    WeightRange<V>(t, 0, n / 2, z, 0, W);
    WeightRange<V>(t, n / 2, n, z, 1, W);
}

// Source values in Singles, L lanes from value index v.
template <class V, int Format> [[gnu::always_inline]] inline V Values(const Byte* p, Int32 v) {
    if constexpr (Format == 1) {
        return Load<V>(reinterpret_cast<const float*>(p) + v);
    } else if constexpr (sizeof(V) == 32) {
        S8 x;
        __builtin_memcpy(&x, reinterpret_cast<const Int16*>(p) + v, sizeof x);
        return __builtin_convertvector(x, V8);
    } else {
        S4 x;
        __builtin_memcpy(&x, reinterpret_cast<const Int16*>(p) + v, sizeof x);
        return __builtin_convertvector(x, V4);
    }
}

// The weights of L source values from value index v: stereo values share
// their frame's weight.
template <class V, int Channels> [[gnu::always_inline]] inline V WeightsAt(const float* W, Int32 v) {
    if constexpr (Channels == 1) {
        return Load<V>(W + v);
    } else if constexpr (sizeof(V) == 32) {
        const V4 w = Load<V4>(W + v / 2);
        return __builtin_shufflevector(w, w, 0, 0, 1, 1, 2, 2, 3, 3);
    } else {
        const V2 w = Load<V2>(W + v / 2);
        return __builtin_shufflevector(w, w, 0, 0, 1, 1);
    }
}

// Lanes 0..3 of a 32-lane sum: (0-7 + 8-15) + (16-23 + 24-31), then the two
// halves of that, in both widths.
[[gnu::always_inline]] inline V4 Reduce(const V4* a) {
    const V4 lo = (a[0] + a[2]) + (a[4] + a[6]), hi = (a[1] + a[3]) + (a[5] + a[7]);
    return lo + hi;
}
[[gnu::always_inline]] inline V4 Reduce(const V8* a) {
    const V8 s = (a[0] + a[1]) + (a[2] + a[3]);
    return __builtin_shufflevector(s, s, 0, 1, 2, 3) + __builtin_shufflevector(s, s, 4, 5, 6, 7);
}

// The sum over n taps from the frame's first one, in four lanes: mono lanes
// hold taps, stereo lanes left and right in turn.
template <class V, int Channels, int Format>
[[gnu::always_inline]] inline V4 DotBody(const Byte* first, const float* W, Int32 n) {
    constexpr Int32 L = sizeof(V) / 4, Acc = 32 / L;
    const Int32 nv = n * Channels;
    V acc[Acc] = {};
    // Unrolled with constant indices, so the sums stay in registers.
    auto step = [&]<int... A>(Int32 v, std::integer_sequence<int, A...>) {
        ((acc[A] += Values<V, Format>(first, v + A * L) * WeightsAt<V, Channels>(W, v + A * L)), ...);
    };
    Int32 v = 0;
    for (; v + 32 <= nv; v += 32) step(v, std::make_integer_sequence<int, Acc>());
    for (; v + 8 <= nv; v += 8) step(v, std::make_integer_sequence<int, 8 / L>());
    V4 tail = {};
    if (v < nv) tail = Values<V4, Format>(first, v) * WeightsAt<V4, Channels>(W, v);
    return Reduce(acc) + tail;
}

struct TSincPath {
    void (*Weights)(const TSincTables& t, Int32 n, const TSincSeeds& z, float* W);
    V4 (*Dot[2][2])(const Byte* first, const float* W, Int32 n);
};

void WeightsSse(const TSincTables& t, Int32 n, const TSincSeeds& z, float* W) { WeightsBody<V4>(t, n, z, W); }
template <int Channels, int Format> V4 DotSse(const Byte* first, const float* W, Int32 n) {
    return DotBody<V4, Channels, Format>(first, W, n);
}
[[gnu::target("avx")]] void WeightsAvx(const TSincTables& t, Int32 n, const TSincSeeds& z, float* W) {
    WeightsBody<V8>(t, n, z, W);
}
template <int Channels, int Format> [[gnu::target("avx")]] V4 DotAvx(const Byte* first, const float* W, Int32 n) {
    return DotBody<V8, Channels, Format>(first, W, n);
}

const TSincPath SsePath = {WeightsSse, {{DotSse<1, 0>, DotSse<1, 1>}, {DotSse<2, 0>, DotSse<2, 1>}}};
const TSincPath AvxPath = {WeightsAvx, {{DotAvx<1, 0>, DotAvx<1, 1>}, {DotAvx<2, 0>, DotAvx<2, 1>}}};
const TSincPath* SincPath = &SsePath;

// Fractions this close share their weights: 2^-30 of a frame moves no
// output by more than a few 1e-9, far below a Single's step, and is finer
// than the distances the weights are computed from.
constexpr double SameFraction = 1.0 / (1 << 30);
// Kept weights: one set per 1/K of a frame, K at most this many and K sets at
// most this many Singles. The fractions of a ratio p/q lie 1/q apart, so up
// to q = K each keeps its own set, across calls too.
constexpr Int32 KeptSetsMax = 512;
constexpr Int32 KeptSinglesMax = 1 << 18;
// Periods of repeating fractions run residue by residue at a time.
constexpr Int32 PeriodsPerRun = 8;
// Sines and cosines of the seeds come from values at 1/SeedSteps of a frame
// and short series over the rest (at most pi / SeedSteps, where the series'
// next terms lie below 1e-20 of the value).
constexpr Int32 SeedSteps = 256;

Int32 KeptSets(Int32 n) { return std::max(1, std::min(KeptSetsMax, KeptSinglesMax / n)); }

// The per-tap tables for the resampler's taps and steps, made again (and the
// kept weights dropped) only when these change.
TSincTables SincTablesFor(TResampler* R, Int32 n) {
    const Int32 h = n / 4;
    if (R->FSincTableTaps != R->FTaps || R->FSincTableStep != R->FSincStep || R->FSincTableWin != R->FWinStep ||
        R->FSincTable.size() != static_cast<size_t>(n) * 5) {
        R->FSincTable.assign(static_cast<size_t>(n) * 5, 0.0f);
        float* t = R->FSincTable.data();
        const double s = R->FSincStep, w = R->FWinStep;
        for (Int32 i = 0; i < n; ++i) {
            const Int32 k = i - 2 * h + 1;       // the tap
            const Int32 m = k <= 0 ? -k : k - 1; // its distance from its half's base
            t[i] = static_cast<float>(std::cos(s * m));
            t[n + i] = static_cast<float>(std::sin(s * m));
            t[2 * n + i] = static_cast<float>(std::cos(w * k));
            t[3 * n + i] = static_cast<float>(std::sin(w * k));
            t[4 * n + i] = static_cast<float>(k <= 0 ? m : -m);
        }
        // Sine and cosine of s j / SeedSteps, then of w j / SeedSteps, j = 0 .. SeedSteps.
        R->FSincSeedTable.resize(4 * (SeedSteps + 1));
        for (Int32 j = 0; j <= SeedSteps; ++j)
            for (int k = 0; k < 2; ++k) {
                const double a = (k == 0 ? s : w) * j / SeedSteps;
                R->FSincSeedTable[k * 2 * (SeedSteps + 1) + 2 * j] = std::sin(a);
                R->FSincSeedTable[k * 2 * (SeedSteps + 1) + 2 * j + 1] = std::cos(a);
            }
        R->FSincTableTaps = R->FTaps;
        R->FSincTableStep = R->FSincStep;
        R->FSincTableWin = R->FWinStep;
        const Int32 sets = KeptSets(n);
        R->FSincWeights.resize(static_cast<size_t>(sets) * n); // contents are dropped by the fractions below
        R->FSincWeightFrac.assign(static_cast<size_t>(sets), -1.0);
    }
    const float* t = R->FSincTable.data();
    return {t, t + n, t + 2 * n, t + 3 * n, t + 4 * n};
}

// sin and cos of step x for x in 0 .. 1 from a table of step j / SeedSteps: the
// table's sine is 0 at j = 0, so near x = 0 the sine keeps its relative
// accuracy.
inline void SinCosFromTable(const double* table, double step, double x, double& sn, double& cs) {
    const Int32 j = std::clamp(TruncSat(x * SeedSteps), 0, SeedSteps);
    const double t = step * (x - static_cast<double>(j) / SeedSteps), t2 = t * t; // the difference is exact
    const double st = t * (1 - t2 / 6 * (1 - t2 / 20 * (1 - t2 / 42)));
    const double ct = 1 - t2 / 2 * (1 - t2 / 12 * (1 - t2 / 30 * (1 - t2 / 56)));
    const double sj = table[2 * j], cj = table[2 * j + 1];
    sn = sj * ct + cj * st;
    cs = cj * ct - sj * st;
}

// The smallest q whose fraction matches the first, as the fractions of a
// ratio p/q repeat; 1 (frames in order) when none does.
Int32 FractionPeriod(const Double* frac, Int32 Count) {
    const Int32 limit = std::min(Count - 1, KeptSetsMax);
    for (Int32 q = 1; q <= limit; ++q)
        if (std::fabs(frac[q] - frac[0]) <= SameFraction) return q;
    return 1;
}

template <int Channels, int Format> void SincKernel(TResampler* R, Single* Out, Int32 Count) {
    constexpr float sumScale = Format == 0 ? 1.0f / 65536.0f : 0.5f;
    constexpr Int32 ValueSize = Format == 0 ? 2 : 4;
    const Int32 h = R->FTaps / 2;
    const Int32 n = 4 * h;
    if (n <= 0 || Count <= 0) return;
    const double w = R->FWinStep, s = R->FSincStep;
    Double* frac = R->FFrac;
    const TSincPath& path = *SincPath;
    const auto dot = path.Dot[Channels - 1][Format];

    ippsThreshold_LT_64f_I(frac, Count, 1e-25);
    const TSincTables tables = SincTablesFor(R, n);
    const Int32 sets = KeptSets(n);
    float* weights = R->FSincWeights.data();
    Double* slotFrac = R->FSincWeightFrac.data();

    // Where the fractions repeat every q frames, runs of a few periods go
    // residue by residue (0, q, 2q, ..., then 1, q + 1, ...): each weight set
    // then serves several frames while it and the run's source frames are in
    // the nearest cache.
    const Int32 q = FractionPeriod(frac, Count);
    const Int32 span = q > 1 ? q * PeriodsPerRun : Count;
    Int32 runStart = 0, residue = 0, next = 0;
    auto advance = [&] {
        next += q;
        while (next >= std::min(Count, runStart + span)) {
            if (++residue >= q) runStart += span, residue = 0;
            next = runStart + residue;
            if (runStart >= Count) return;
        }
    };

    const double* sTable = R->FSincSeedTable.data();
    const double* wTable = sTable + 2 * (SeedSteps + 1);
    for (Int32 done = 0; done < Count; ++done) {
        const Int32 i = next;
        advance();
        const double f = frac[i];
        // A fraction is below 1, but a position beyond any frame may leave any value.
        Int32 slot = std::clamp(TruncSat(f * sets), 0, sets - 1);
        if (!(std::fabs(f - slotFrac[slot]) <= SameFraction)) {
            slotFrac[slot] = f;
            // The sinc's sines at f and at f - 1 = -(1 - f), each with its
            // relative accuracy where the distance is small.
            double sn, cs, sm, cm, sw, cw;
            SinCosFromTable(sTable, s, f, sn, cs);
            SinCosFromTable(sTable, s, 1 - f, sm, cm);
            SinCosFromTable(wTable, w, f, sw, cw);
            TSincSeeds z;
            z.A[0] = static_cast<float>(sn), z.B[0] = static_cast<float>(cs);
            z.A[1] = -static_cast<float>(sm), z.B[1] = -static_cast<float>(cm);
            z.P = static_cast<float>(cw), z.Q = static_cast<float>(sw);
            // With f near 1, f - 1 is exact in double and keeps its digits in Single.
            z.D[0] = static_cast<float>(f), z.D[1] = static_cast<float>(f - 1);
            path.Weights(tables, n, z, weights + static_cast<size_t>(slot) * n);
        }
        const Byte* first = R->FSrcPtrs[i] - static_cast<ptrdiff_t>(2 * h - 1) * Channels * ValueSize;
        const V4 sum = dot(first, weights + static_cast<size_t>(slot) * n, n);
        if constexpr (Channels == 1) {
            Out[i] = ((sum[0] + sum[2]) + (sum[1] + sum[3])) * sumScale;
        } else {
            Out[i * 2] = (sum[0] + sum[2]) * sumScale;
            Out[i * 2 + 1] = (sum[1] + sum[3]) * sumScale;
        }
    }
}

} // namespace

const TResampleKernel ResampleKernels[3][2][2] = {
    {{LinearKernel<1, 0>, LinearKernel<1, 1>}, {LinearKernel<2, 0>, LinearKernel<2, 1>}},
    {{SixPointKernel<1, 0>, SixPointKernel<1, 1>}, {SixPointKernel<2, 0>, SixPointKernel<2, 1>}},
    {{SincKernel<1, 0>, SincKernel<1, 1>}, {SincKernel<2, 0>, SincKernel<2, 1>}},
};

void InitResampleKernels(bool HaveAvx) { SincPath = HaveAvx ? &AvxPath : &SsePath; }

bool ResampleKernelsUseAvx() { return SincPath == &AvxPath; }

namespace {
// AVX counts only when the operating system also saves the wider registers,
// which the processor check includes.
const int KernelPathInit = (__builtin_cpu_init(), InitResampleKernels(__builtin_cpu_supports("avx")), 0);
} // namespace
