// portable: analysis windows, the frequency axis and the percent text.
#include "DSP_Smoothing.h"
#include "IppEntries.h"
#include "SoundProcs.h"

#include <algorithm>
#include <cmath>

namespace {
// Computes analysis windows, maps frequencies to axis positions and back, and derives constants
// from a sample rate. TFreqScale works in two steps: Setup settles the flags and factors, and
// PosToFreq, FreqToPos and MapRange only read them, so Setup must come first. An axis is linear or
// logarithmic; without flag 0x01 the logarithmic one has a straight part below its knee.
// TAudioRenderer takes its rate after construction, and SetSampleRate recomputes the derived
// values together.
constexpr Double TwoPi = 6.283185307179586476925286766559;
constexpr Double Pi = 3.1415926535897932384626433832795;
} // namespace

Double MakeWindow(Single* v, Int32 N, Int32 Kind, Double Param) {
    if (N <= 0 || !v) return 0;
    if (Kind >= 0 && Kind <= 9 && N == 1) {
        // One sample: every window is 1 there (the general formulas divide by N - 1).
        v[0] = 1;
    } else {
        // The window is symmetric: the angle runs from 0 at the first sample to a full turn at i =
        // N - 1.
        const Double M = N - 1, phi = TwoPi / M;
        switch (Kind) {
        case 0:
            for (Int32 i = 0; i < N; ++i) {
                const Double a = i * phi;
                v[i] = Single(0.35875 - (0.48829 * std::cos(a) - 0.14128 * std::cos(2 * a) + 0.01168 * std::cos(3 * a)));
            }
            break;
        case 1:
            for (Int32 i = 0; i < N; ++i) {
                const Double a = i * phi;
                v[i] = Single(0.3635819 -
                              (0.4891775 * std::cos(a) - 0.1365995 * std::cos(2 * a) + 0.0106411 * std::cos(3 * a)));
            }
            break;
        case 2:
            for (Int32 i = 0; i < N; ++i) v[i] = Single(0.5 - 0.5 * std::cos(i * phi));
            break;
        case 3:
            for (Int32 i = 0; i < N; ++i) v[i] = Single(0.53836 - 0.46164 * std::cos(i * phi));
            break;
        case 4:
            for (Int32 i = 0; i < N; ++i) v[i] = Single((2 / M) * (M / 2 - std::abs(i - M / 2)));
            break;
        case 5: {
            const Double w = Param * M / 2;
            for (Int32 i = 0; i < N; ++i) {
                const Double d = i - M / 2;
                // A zero width is the limit: 1 at an exact centre, 0 elsewhere.
                if (w == 0)
                    v[i] = d == 0 ? 1.0f : 0.0f;
                else {
                    const Double t = d / w;
                    v[i] = Single(std::exp(-t * t / 2));
                }
            }
            break;
        }
        case 6:
            // The library multiplies the window into the buffer, so it is filled with ones first
            // to get the window itself.
            ippsSet_32f(1.0f, v, N);
            ippsWinKaiser_32f_I(v, N, Single(Param * 2 / N));
            break;
        case 7: {
            ippsSet_32f(1.0f, v, N);
            // The flat fraction lies in 0..1; outside it the taper would run past the buffer.
            const Double p = std::clamp(Param, 0.0, 1.0);
            // T samples are tapered at either end: N = 8 and p = 0.5 give T = 2 with weights 0 and
            // 0.5. At p = 1, T is 0 and the loop that divides by T does not run.
            const Int32 T = Round(N * 0.5 * (1 - p));
            for (Int32 k = 0; k < T; ++k) {
                const Single w = Single(0.5 - 0.5 * std::cos(k * Pi / T));
                v[k] = w;
                v[N - 1 - k] = w;
            }
            break;
        }
        case 8:
            for (Int32 i = 0; i < N; ++i) {
                const Double a = i * phi;
                v[i] = Single(0.21557895 - (0.41663158 * std::cos(a) - 0.277263158 * std::cos(2 * a) +
                                            0.083578947 * std::cos(3 * a) - 0.006947368 * std::cos(4 * a)));
            }
            break;
        case 9:
            for (Int32 i = 0; i < N; ++i) {
                const Double a = i * phi;
                // Whatever Param is, the ends come to 0 and an exact centre to 1; Param = 0 gives
                // the curve of Kind 2.
                v[i] = Single((1 - Param) / 2 - 0.5 * std::cos(a) + (Param / 2) * std::cos(2 * a));
            }
            break;
        default:
            break;
        }
    }
    // A Kind outside 0..9 leaves the values as they were, and their sum is still returned.
    Single sum = 0;
    ippsSum_32f(v, N, &sum, ippAlgHintAccurate);
    return sum;
}

void TFreqScale::Setup(Double AMinFreq, Double AMaxFreq, Double Curve, Int32 AFlags) {
    const Double C0 = Curve * Curve * Curve;
    Curvature = C0;
    Flags = AFlags;
    if (C0 <= 9.5367431640625e-07) Flags |= 0x10;
    MinFreq = AMinFreq;
    MaxFreq = AMaxFreq;
    TopFreq = AMaxFreq;
    InvMaxFreq = 1 / AMaxFreq;
    Knee = 0;
    // A logarithmic axis needs 0 < MinFreq < MaxFreq and a knee below 1;
    // otherwise its scale divides by zero, so such an axis is made linear.
    if (!(Flags & 0x10)) {
        // The knee is the share of the axis given to 0..MinFreq. For 20 to 20000 Hz and Curve 1 it
        // is ln 2 / ln 2000 = 0.091. With flag 0x01 it stays 0.
        const bool rangeOk = AMinFreq > 0 && AMaxFreq > AMinFreq;
        Double knee = 0;
        if (rangeOk && !(Flags & 0x01))
            knee = (std::log(2.0) / std::log(2 * AMaxFreq / AMinFreq)) * C0 + AMinFreq / AMaxFreq * (1 - C0);
        if (!rangeOk || !(knee < 1)) Flags |= 0x10;
        else Knee = knee;
    }
    if (Flags & 0x10) {
        Slope = AMaxFreq != AMinFreq ? 1 / (AMaxFreq - AMinFreq) : 0;
        // LnC1, InvLnC1, LogScale and InvC are not set here; the linear branches of the mappings
        // do not read them.
        return;
    }
    const Double C = C0 * AMaxFreq / AMinFreq;
    Curvature = C;
    LnC1 = std::log(C + 1);
    InvLnC1 = 1 / LnC1;
    // Makes Pos = 1 land on MaxFreq: Exp((1 - Knee) * LogScale) - 1 is then C, which InvC cancels.
    LogScale = LnC1 / (1 - Knee);
    Slope = C / (AMaxFreq - AMinFreq);
    InvC = 1 / C;
}

// At Pos = Knee the straight part and the exponential both give MinFreq, so the curve has no jump.
Double TFreqScale::PosToFreq(Double Pos) const {
    const bool linear = Flags & 0x10;
    if (Flags & 0x01) {
        if (linear) return MinFreq + Pos * (MaxFreq - MinFreq);
        return MinFreq + (std::exp(Pos * LogScale) - 1) * (MaxFreq - MinFreq) * InvC;
    }
    if (linear) return Pos * MaxFreq;
    if (Pos < Knee) return Pos * MinFreq / Knee;
    return MinFreq + (std::exp((Pos - Knee) * LogScale) - 1) * (MaxFreq - MinFreq) * InvC;
}

Double TFreqScale::FreqToPos(Double Freq) const {
    const bool linear = Flags & 0x10;
    if (Flags & 0x01) {
        if (linear) return (Freq - MinFreq) * Slope;
        // Frequencies below MinFreq are held at position 0, which also keeps the logarithm's
        // argument at 1 or more.
        return std::log(std::max((Freq - MinFreq) * Slope, 0.0) + 1) * InvLnC1;
    }
    if (linear) return Freq * InvMaxFreq;
    if (Freq < MinFreq) return Freq * Knee / MinFreq;
    return Knee + std::log((Freq - MinFreq) * Slope + 1) * InvLnC1 * (1 - Knee);
}

void TFreqScale::MapRange(Single* Values, Single* Temp, Single* Mask, Int32 Count, Single FreqStep,
                          Single Scale) const {
    if (Count <= 0) return;
    const bool linear = Flags & 0x10;
    if (linear) {
        if (!(Flags & 0x01)) {
            ippsMulC_32f_I(Single(FreqStep * Scale * InvMaxFreq), Values, Count);
        } else {
            ippsMulC_32f_I(Single(FreqStep * Scale * Slope), Values, Count);
            ippsAddC_32f_I(Single(-MinFreq * Scale * Slope), Values, Count);
        }
        return;
    }
    if (!(Flags & 0x01)) {
        ippsMulC_32f(Values, FreqStep, Values, Count);
        ippsAddC_32f_I(Single(-MinFreq), Values, Count);
        // Splits F = frequency - MinFreq into its negative part in Mask and its positive part in
        // Values. Below MinFreq the logarithm then yields 0, and the last step adds Mask * Knee /
        // MinFreq, which gives FreqToPos's straight line without a branch per value. Temp and Mask
        // must hold Count values and not overlap Values.
        ippsThreshold_GT_32f(Values, Mask, Count, 0.0f); // min(F, 0)
        ippsThreshold_LT_32f_I(Values, Count, 0.0f); // max(F, 0)
        ippsMulC_32f(Values, Single(Slope), Temp, Count);
        ippsAddC_32f_I(1.0f, Temp, Count);
        ippsLn_32f_A11(Temp, Temp, Count);
        ippsMulC_32f(Temp, Single(InvLnC1 * (1 - Knee) * Scale), Values, Count);
        ippsAddC_32f_I(Single(Knee * Scale), Values, Count);
        ippsAddProductC_32f(Mask, Single(Knee / MinFreq * Scale), Values, Count);
    } else {
        ippsMulC_32f(Values, Single(FreqStep * Slope), Values, Count);
        ippsAddC_32f_I(Single(1 - MinFreq * Slope), Values, Count);
        ippsThreshold_LT_32f_I(Values, Count, 0.0f);
        ippsLn_32f_A11(Values, Values, Count);
        ippsMulC_32f_I(Single(InvLnC1 * Scale), Values, Count);
    }
}

String FormatPercent(Double X) { return std::to_wstring(Round(X * 100)) + L"%"; }

TAudioRenderer::TAudioRenderer(TAudioRenderer* Template) : FInitialRate(Template ? Template->SampleRate : 44100) {}

// The rate is set once the object is complete, so that an override of
// SetSampleRate sees it too.
void TAudioRenderer::AfterConstruction() { SetSampleRate(FInitialRate); }

void TAudioRenderer::BeforeDestruction() {
    for (TGrowBuffer& b : Buffers) b.Free();
    Buffers.clear();
}

void TAudioRenderer::SetSampleRate(Int32 Rate) {
    SampleRate = Rate;
    // A rate of 0 has no derived values; they are left at 0 rather than infinite.
    const Double r = Rate > 0 ? Double(Rate) : 0.0;
    // For a rate of 48000, RateRatio is 0.91875, NyquistLimit 23995.2, and 15 ms are 720 samples.
    // InvRate is set first because RadPerSample is derived from it.
    InvRate = r > 0 ? 1 / r : 0;
    RateRatio = r > 0 ? 44100 / r : 0;
    RadPerSample = InvRate * TwoPi;
    NyquistLimit = Single(r * 0.4999);
    MsToRefSamples = Single(RateRatio * 0.001);
    MsToRefSamples10 = MsToRefSamples * 10;
    MsToRefSamples32768 = MsToRefSamples * 32768;
    Smooth15ms = r > 0 ? Single(SmoothingCoef(15 * 0.001 * r)) : 0;
}
