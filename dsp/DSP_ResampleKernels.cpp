// portable: the interpolation kernels of the resampler. Each reads, per output
// frame, the fraction and the source pointer the resampler prepared and the
// neighbourhood of that frame; none of them tests a bound.
#include "DSP_Resample.h"

#include "IppEntries.h"

#include <cmath>

namespace {

constexpr double Int16Scale = 1.0 / 32768.0;
constexpr double HalfPi = 1.57079632679489661923;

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

    const float Ms = static_cast<float>(R->FSincMul), Mw = static_cast<float>(R->FWinMul);
    for (Int32 i = 0; i < Count; ++i) {
        const double f = frac[i];
        const Byte* p = R->FSrcPtrs[i];
        const double* sn = sines + i * 4;
        // Left stream: distances f, f + 1, ...; right stream: f - 1, f - 2, ...
        float lc0 = static_cast<float>(sn[0]), ls0 = static_cast<float>(sn[2]); // d = f
        float rc0 = static_cast<float>(sn[1]), rs0 = static_cast<float>(sn[3]); // d = f - 1
        float lc1 = Mw * lc0 - rc0, ls1 = Ms * ls0 - rs0;                       // d = f + 1
        float rc1 = Mw * rc0 - lc0, rs1 = Ms * rs0 - ls0;                       // d = f - 2
        float acc[4][Channels] = {};
        auto weight = [&](float sv, float cv, double d) {
            const float pd = PiF * static_cast<float>(d);
            const float inv = 1.0f / pd;
            return sv * inv * (0.36f + cv + 0.64f * cv * cv);
        };
        for (Int32 j = 0; j < half; ++j) {
            const double dl = f + 2 * j, dr = f - 2 * j - 1;
            const float wR1 = weight(rs0, rc0, dr);      // y[2j+1]
            const float wL0 = weight(ls0, lc0, dl);      // y[-2j]
            const float wR2 = weight(rs1, rc1, dr - 1);  // y[2j+2]
            const float wL1 = weight(ls1, lc1, dl + 1);  // y[-2j-1]
            for (int c = 0; c < Channels; ++c) {
                acc[0][c] += wR1 * static_cast<float>(Val<Format>(p, (2 * j + 1) * Channels + c));
                acc[1][c] += wL0 * static_cast<float>(Val<Format>(p, (-2 * j) * Channels + c));
                acc[2][c] += wR2 * static_cast<float>(Val<Format>(p, (2 * j + 2) * Channels + c));
                acc[3][c] += wL1 * static_cast<float>(Val<Format>(p, (-2 * j - 1) * Channels + c));
            }
            // Two steps outward on each side.
            const float ls2 = Ms * ls1 - ls0, lc2 = Mw * lc1 - lc0;
            const float ls3 = Ms * ls2 - ls1, lc3 = Mw * lc2 - lc1;
            ls0 = ls2, lc0 = lc2, ls1 = ls3, lc1 = lc3;
            const float rs2 = Ms * rs1 - rs0, rc2 = Mw * rc1 - rc0;
            const float rs3 = Ms * rs2 - rs1, rc3 = Mw * rc2 - rc1;
            rs0 = rs2, rc0 = rc2, rs1 = rs3, rc1 = rc3;
        }
        for (int c = 0; c < Channels; ++c)
            Out[i * Channels + c] = ((acc[0][c] + acc[1][c]) + (acc[2][c] + acc[3][c])) * sumScale;
    }
}

} // namespace

const TResampleKernel ResampleKernels[3][2][2] = {
    {{LinearKernel<1, 0>, LinearKernel<1, 1>}, {LinearKernel<2, 0>, LinearKernel<2, 1>}},
    {{SixPointKernel<1, 0>, SixPointKernel<1, 1>}, {SixPointKernel<2, 0>, SixPointKernel<2, 1>}},
    {{SincKernel<1, 0>, SincKernel<1, 1>}, {SincKernel<2, 0>, SincKernel<2, 1>}},
};
