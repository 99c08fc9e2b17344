// portable: the interpolation kernels of the resampler. Each reads, per output
// frame, the fraction and the source pointer the resampler prepared and the
// neighbourhood of that frame; none of them tests a bound.
#include "DSP_Resample.h"

#include "IppEntries.h"

#include <cmath>

namespace {

constexpr double Int16Scale = 1.0 / 32768.0;
constexpr double HalfPi = 1.57079632679489661923;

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

// Windowed sinc over taps y[-T+1] .. y[T]. Weights come from Chebyshev
// recurrences in Singles seeded by four sines per output frame; the seeds sit
// at the two distances nearest zero (f and f - 1), so that the sinc's
// division by a small distance never meets a value left by cancellation.
template <int Channels, int Format> void SincKernel(TResampler* R, Single* Out, Int32 Count) {
    constexpr float sumScale = Format == 0 ? 1.0f / 65536.0f : 0.5f;
    constexpr float PiF = 3.14159265358979323846f;
    const Int32 T = R->FTaps;
    const Int32 half = T / 2; // iterations of four taps; an odd T leaves the two outermost out
    const double w = R->FWinStep, s = R->FSincStep;
    Double* frac = R->FFrac;
    Double* angles = R->FSinTab;
    Double* sines = R->FSinTab + static_cast<size_t>(Count) * 4;

    ippsThreshold_LT_64f_I(frac, Count, 1e-25);
    for (Int32 i = 0; i < Count; ++i) {
        const double f = frac[i];
        angles[i * 4 + 0] = HalfPi - w * f;
        angles[i * 4 + 1] = HalfPi - w * (f - 1);
        angles[i * 4 + 2] = s * f;
        angles[i * 4 + 3] = s * (f - 1);
    }
    ippsSin_64f_A50(angles, sines, Count * 4);

    // Four taps per step in one vector, lanes y[2j+1], y[-2j], y[2j+2],
    // y[-2j-1]: each lane moves two taps outward per step, so its sines and
    // cosines follow the recurrence with twice the angle.
    const float Ms = static_cast<float>(R->FSincMul), Mw = static_cast<float>(R->FWinMul);
    const float Ms2 = static_cast<float>(R->FSincMul * R->FSincMul - 2), Mw2 = static_cast<float>(R->FWinMul * R->FWinMul - 2);
    const V4 ms2 = {Ms2, Ms2, Ms2, Ms2}, mw2 = {Mw2, Mw2, Mw2, Mw2};
    const V4 pi = {PiF, PiF, PiF, PiF}, one = {1, 1, 1, 1}, k36 = {0.36f, 0.36f, 0.36f, 0.36f},
             k64 = {0.64f, 0.64f, 0.64f, 0.64f};
    for (Int32 i = 0; i < Count; ++i) {
        const double f = frac[i];
        const Byte* p = R->FSrcPtrs[i];
        const double* sn = sines + i * 4;
        // Values at the distances f - 2, f - 1, f and f + 1.
        const float c0 = static_cast<float>(sn[0]), s0 = static_cast<float>(sn[2]);   // d = f
        const float cm = static_cast<float>(sn[1]), sm = static_cast<float>(sn[3]);   // d = f - 1
        const float cp = Mw * c0 - cm, sp = Ms * s0 - sm;                               // d = f + 1
        const float cm2 = Mw * cm - c0, sm2 = Ms * sm - s0;                             // d = f - 2
        V4 sCur = {sm, s0, sm2, sp}, sPrev = {sp, sm2, s0, sm};
        V4 cCur = {cm, c0, cm2, cp}, cPrev = {cp, cm2, c0, cm};
        V4 acc[Channels] = {};
        for (Int32 j = 0; j < half; ++j) {
            // Distances in double, then Single: with f near 1, f - 1 stays exact.
            const V4 d = {static_cast<float>(f - 1 - 2 * j), static_cast<float>(f + 2 * j),
                          static_cast<float>(f - 2 - 2 * j), static_cast<float>(f + 1 + 2 * j)};
            const V4 w = sCur * (one / (pi * d)) * (k36 + cCur + k64 * cCur * cCur);
            for (int c = 0; c < Channels; ++c) {
                const V4 y = {static_cast<float>(Val<Format>(p, (2 * j + 1) * Channels + c)),
                              static_cast<float>(Val<Format>(p, (-2 * j) * Channels + c)),
                              static_cast<float>(Val<Format>(p, (2 * j + 2) * Channels + c)),
                              static_cast<float>(Val<Format>(p, (-2 * j - 1) * Channels + c))};
                acc[c] += w * y;
            }
            const V4 sNext = ms2 * sCur - sPrev, cNext = mw2 * cCur - cPrev;
            sPrev = sCur, sCur = sNext, cPrev = cCur, cCur = cNext;
        }
        for (int c = 0; c < Channels; ++c)
            Out[i * Channels + c] = ((acc[c][0] + acc[c][1]) + (acc[c][2] + acc[c][3])) * sumScale;
    }
}

} // namespace

const TResampleKernel ResampleKernels[3][2][2] = {
    {{LinearKernel<1, 0>, LinearKernel<1, 1>}, {LinearKernel<2, 0>, LinearKernel<2, 1>}},
    {{SixPointKernel<1, 0>, SixPointKernel<1, 1>}, {SixPointKernel<2, 0>, SixPointKernel<2, 1>}},
    {{SincKernel<1, 0>, SincKernel<1, 1>}, {SincKernel<2, 0>, SincKernel<2, 1>}},
};
