// portable: vector kernels over sample buffers and their constants.
#include "SoundProcs.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

// Mixes, scales, measures and filters blocks of float samples, partly with four-sample SSE2 steps.
// The mixing, scaling, matrix, halving and biquad kernels are reached through global function
// pointers, which InitSoundProcs fills together with the logarithm constants; a static initialiser
// at the end runs it. Until then those pointers are null and the constants 0, so static
// initialisers elsewhere must not depend on them. No kernel keeps state between calls: filter
// history lives in the caller's array.
Double LnTwo, LnSemitone, SemitonesPerLn;
Single LnDecibel;
Byte DefaultResampleQuality = 4;
Int32 DefaultResampleTaps = 12;
const char* const PitchUnitNames[4] = {" octave", " semitone", " cent", " Hz"};

void SetDefaultResampleQuality(Byte Q) {
    static const Int32 Taps[10] = {1, 3, 8, 12, 16, 32, 64, 128, 256, 256};
    // The quality is kept as given and only the table index is limited: Q = 4 selects entry 3, 12
    // taps, while Q = 200 stays 200 and gets 256 taps.
    DefaultResampleQuality = Q;
    // Qualities outside 1..10 take the nearest entry rather than reading past the table.
    const int i = Q < 1 ? 0 : Q > 10 ? 9 : Q - 1;
    DefaultResampleTaps = Taps[i];
}

namespace {

inline Cardinal Bits(Single v) {
    Cardinal u;
    std::memcpy(&u, &v, 4);
    return u;
}

void MixStereoGainK(const Single* s, Single* d, Int32 n, Single gl, Single gr) {
    for (Int32 i = 0; i < n; ++i) {
        d[2 * i] += s[2 * i] * gl;
        d[2 * i + 1] += s[2 * i + 1] * gr;
    }
}
// The gains step after the frame is mixed, so the first frame uses them unchanged. With gl = 0, il
// = 0.25 and n = 4 the left gains are 0, 0.25, 0.5 and 0.75, and the next block has to start at 1.
void MixStereoRampK(const Single* s, Single* d, Int32 n, Single gl, Single gr, Single il, Single ir) {
    for (Int32 i = 0; i < n; ++i) {
        d[2 * i] += s[2 * i] * gl;
        d[2 * i + 1] += s[2 * i + 1] * gr;
        gl += il;
        gr += ir;
    }
}
void MixMonoToStereoK(const Single* s, Single* d, Int32 n, Single gl, Single gr) {
    for (Int32 i = 0; i < n; ++i) {
        d[2 * i] += s[i] * gl;
        d[2 * i + 1] += s[i] * gr;
    }
}
void MixMonoToStereoRampK(const Single* s, Single* d, Int32 n, Single gl, Single gr, Single il, Single ir) {
    for (Int32 i = 0; i < n; ++i) {
        d[2 * i] += s[i] * gl;
        d[2 * i + 1] += s[i] * gr;
        gl += il;
        gr += ir;
    }
}
void MixAddGainK(const Single* s, Single* d, Int32 n, Single g) {
    const __m128 vg = _mm_set1_ps(g);
    Int32 i = 0;
    for (; i + 4 <= n; i += 4) _mm_storeu_ps(d + i, _mm_add_ps(_mm_loadu_ps(d + i), _mm_mul_ps(_mm_loadu_ps(s + i), vg)));
    for (; i < n; ++i) d[i] += s[i] * g;
}
void ScaleGainK(const Single* s, Single* d, Int32 n, Single g) {
    const __m128 vg = _mm_set1_ps(g);
    Int32 i = 0;
    for (; i + 4 <= n; i += 4) _mm_storeu_ps(d + i, _mm_mul_ps(_mm_loadu_ps(s + i), vg));
    for (; i < n; ++i) d[i] = s[i] * g;
}
void ScaleRampK(const Single* s, Single* d, Int32 n, Single g, Single inc) {
    for (Int32 i = 0; i < n; ++i) d[i] = s[i] * (g + Single(i) * inc);
}
void ScaleStereoGainK(const Single* s, Single* d, Int32 n, Single g) { ScaleGainK(s, d, 2 * n, g); }
void ScaleStereoRampK(const Single* s, Single* d, Int32 n, Single g, Single inc) {
    for (Int32 i = 0; i < n; ++i) {
        const Single k = g + Single(i) * inc;
        d[2 * i] = s[2 * i] * k;
        d[2 * i + 1] = s[2 * i + 1] * k;
    }
}
// In place is allowed: output i is written after inputs 2i and 2i + 1 are read,
// and a vector step reads frames i..i+3 (inputs 2i..2i+7) before writing i..i+3.
void StereoToMonoGainK(const Single* s, Single* d, Int32 n, Single g) {
    const __m128 vg = _mm_set1_ps(g);
    Int32 i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 a = _mm_loadu_ps(s + 2 * i), b = _mm_loadu_ps(s + 2 * i + 4);
        // From a = L0 R0 L1 R1 and b = L2 R2 L3 R3 the first shuffle gathers L0..L3 and the second
        // R0..R3.
        const __m128 l = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)), r = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        _mm_storeu_ps(d + i, _mm_mul_ps(_mm_add_ps(l, r), vg));
    }
    for (; i < n; ++i) d[i] = (s[2 * i] + s[2 * i + 1]) * g;
}
void StereoToMonoSumK(const Single* s, Single* d, Int32 n) {
    for (Int32 i = 0; i < n; ++i) d[i] = s[2 * i] + s[2 * i + 1];
}

// m holds four start gains (left to left, right to right, right to left, left to right) and then
// their steps per frame in the same order. It is only read, so a caller that continues a ramp must
// advance its own start gains by n steps.
template <bool Add> Int32 MatrixK(const Single* s, Single* d, Int32 n, const Single* m) {
    Single gll = m[0], grr = m[1], grl = m[2], glr = m[3];
    const Single ill = m[4], irr = m[5], irl = m[6], ilr = m[7];
    const bool ramps = ill != 0 || irr != 0 || irl != 0 || ilr != 0;
    if (Add) {
        bool any = false;
        for (int k = 0; k < 8; ++k) any = any || m[k] != 0;
        if (!any) return 0;
    } else if (!ramps && grl == 0 && glr == 0 && gll == 1 && grr == 1 && s == d) {
        // Unity gains in place change nothing. With s != d the loop still has to run, since it is
        // what copies the frames.
        return 0;
    }
    for (Int32 i = 0; i < n; ++i) {
        // Both inputs are read before either output is written; in place, writing the left sample
        // first would spoil the input of the right one.
        const Single l = s[2 * i], r = s[2 * i + 1];
        const Single ol = l * gll + r * grl, orr = r * grr + l * glr;
        if (Add) {
            d[2 * i] += ol;
            d[2 * i + 1] += orr;
        } else {
            d[2 * i] = ol;
            d[2 * i + 1] = orr;
        }
        if (ramps) {
            gll += ill;
            grr += irr;
            grl += irl;
            glr += ilr;
        }
    }
    return ramps ? 1 : 0;
}

void HalveStereoDK(const Double* s, Double* d, Int32 n) {
    for (Int32 k = 0; k < n; ++k) {
        d[2 * k] = (s[4 * k] + s[4 * k + 2]) * 0.5;
        d[2 * k + 1] = (s[4 * k + 1] + s[4 * k + 3]) * 0.5;
    }
}

[[noreturn]] void NotImplemented64() { throw std::runtime_error("Not implemented in 64 bit"); }
void BiquadStub(const TBiquadCoefs&, Double*, const void*, void*, Int32) { NotImplemented64(); }

inline Double FlushD(Double v) { return std::abs(v) < 5.9604644775390625e-08 ? 0.0 : v; }

// Direct form I, one channel at a time. st holds x1, x2, y1 and y2 as left/right pairs, so mono
// uses entries 0, 2, 4 and 6; carrying it from call to call joins consecutive blocks without a
// break. Band leaves out the B1 term and ignores c.B1. Each input is read before its output is
// written, so src may equal dst.
template <class T, int Ch, bool Band, bool FlushState>
void BiquadK(const TBiquadCoefs& c, Double* st, const void* src, void* dst, Int32 n) {
    const T* s = static_cast<const T*>(src);
    T* d = static_cast<T*>(dst);
    for (int ch = 0; ch < Ch; ++ch) {
        Double x1 = st[ch], x2 = st[2 + ch], y1 = st[4 + ch], y2 = st[6 + ch];
        for (Int32 i = 0; i < n; ++i) {
            const Double x = s[i * Ch + ch];
            const Double y = Band ? c.B0 * x + c.B2 * x2 - c.A1 * y1 - c.A2 * y2
                                  : c.B0 * x + c.B1 * x1 + c.B2 * x2 - c.A1 * y1 - c.A2 * y2;
            // The history shifts oldest first; setting x1 before x2 would put the new sample in
            // both. y1 keeps the Double result, so rounding to T does not feed back into the
            // filter.
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            d[i * Ch + ch] = T(y);
        }
        if (FlushState) {
            x1 = FlushD(x1);
            x2 = FlushD(x2);
            y1 = FlushD(y1);
            y2 = FlushD(y2);
        }
        st[ch] = x1;
        st[2 + ch] = x2;
        st[4 + ch] = y1;
        st[6 + ch] = y2;
    }
}

} // namespace

TMixStereoGain MixStereoGain;
TMixStereoRamp MixStereoRamp;
TMixStereoGain MixMonoToStereo;
TMixStereoRamp MixMonoToStereoRamp;
TGainProc MixAddGain;
TGainProc ScaleGain;
TRampProc ScaleRamp;
TGainProc ScaleStereoGain;
TRampProc ScaleStereoRamp;
TGainProc StereoToMonoGain;
TStereoSumProc StereoToMonoSum;
TMatrixProc StereoMatrix;
TMatrixProc StereoMatrixAdd;
THalveProc HalveStereoD;
TBiquadProc BiquadMonoF, BiquadStereoF, BiquadStereoD, BandpassStereoF, BandpassStereoD;

void PeakScanStereo(const Single* f, Int32 n, Single& pl, Single& pr) {
    const __m128 mask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 m0 = _mm_setzero_ps(), m1 = _mm_setzero_ps();
    Int32 i = 0;
    // The running maximum is the second operand, which maxps answers when
    // the sample is NaN: a NaN sample counts as 0, as in the scalar tail.
    for (; i + 4 <= n; i += 4) { // four frames: lanes alternate left, right
        m0 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(f + 2 * i), mask), m0);
        m1 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(f + 2 * i + 4), mask), m1);
    }
    m0 = _mm_max_ps(m0, m1);
    alignas(16) Single l[4];
    _mm_store_ps(l, m0);
    Single a = std::max(l[0], l[2]), b = std::max(l[1], l[3]);
    for (; i < n; ++i) {
        a = std::max(a, std::abs(f[2 * i]));
        b = std::max(b, std::abs(f[2 * i + 1]));
    }
    pl = a;
    pr = b;
}

void PeakScan(const Single* s, Int32 n, Single& peak) {
    const __m128 mask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 m0 = _mm_setzero_ps(), m1 = _mm_setzero_ps();
    Int32 i = 0;
    for (; i + 8 <= n; i += 8) {
        m0 = _mm_max_ps(m0, _mm_and_ps(_mm_loadu_ps(s + i), mask));
        m1 = _mm_max_ps(m1, _mm_and_ps(_mm_loadu_ps(s + i + 4), mask));
    }
    m0 = _mm_max_ps(m0, m1);
    alignas(16) Single l[4];
    _mm_store_ps(l, m0);
    Single a = std::max(std::max(l[0], l[1]), std::max(l[2], l[3]));
    for (; i < n; ++i) a = std::max(a, std::abs(s[i]));
    peak = a;
}

bool IsSilent(const Single* s, Int32 n, Single threshold) {
    // Sign-less bit patterns compare like magnitudes, and NaN patterns lie
    // above every finite one, so a NaN counts as loud. Signed 32-bit compares
    // are enough: both sides are below 2^31.
    const Cardinal lim = Bits(threshold) & 0x7FFFFFFF;
    const __m128i mask = _mm_set1_epi32(0x7FFFFFFF), vl = _mm_set1_epi32(Int32(lim));
    Int32 i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), mask);
        const __m128i b = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 4)), mask);
        // One lane above the limit ends the scan at once. A magnitude equal to the threshold still
        // counts as silent, and with a threshold of 0 only +0 and -0 pass.
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi32(a, vl), _mm_cmpgt_epi32(b, vl)))) return false;
    }
    for (; i < n; ++i)
        if ((Bits(s[i]) & 0x7FFFFFFF) > lim) return false;
    return true;
}

// limit must not be negative. A NaN fails both comparisons and stays, to be turned into 0 by
// FloatToInt16 where that follows.
void ClipF(Single* b, Int32 n, Single limit) {
    for (Int32 i = 0; i < n; ++i) {
        if (b[i] > limit)
            b[i] = limit;
        else if (b[i] < -limit)
            b[i] = -limit;
    }
}

void FloatToInt16(const Single* s, Int16* d, Int32 n, Single scale) {
    for (Int32 i = 0; i < n; ++i) {
        // Round half to even, then saturate, so that stray values cannot wrap.
        const Single v = std::nearbyint(s[i] * scale);
        // The range is tested before the cast because converting an out-of-range float to an
        // integer is undefined. With scale 32767, a sample of 0.5 gives 16383.5, which rounds to
        // 16384; infinities saturate.
        d[i] = Int16(v >= 32767.0f ? 32767 : v <= -32768.0f ? -32768 : std::isnan(v) ? 0 : Int32(v));
    }
}

void MinArrayF(const Single* s, Single* d, Int32 n) {
    Int32 i = 0;
    for (; i + 4 <= n; i += 4) _mm_storeu_ps(d + i, _mm_min_ps(_mm_loadu_ps(s + i), _mm_loadu_ps(d + i)));
    for (; i < n; ++i) d[i] = std::min(s[i], d[i]);
}

void MonoToStereo(Single* b, Int32 n) {
    // Backwards, because the buffer is widened in place: frame i lands on 2i and 2i + 1, and a
    // forward pass would overwrite sample 1 before reading it. The buffer must have room for 2n
    // samples.
    for (Int32 i = n - 1; i >= 0; --i) {
        const Single v = b[i];
        b[2 * i] = v;
        b[2 * i + 1] = v;
    }
}

void FlushDenormalsD(Double* b, Int32 n) {
    for (Int32 i = 0; i < n; ++i)
        if (std::abs(b[i]) < 5.9604644775390625e-08) b[i] = 0;
}

// For p >= 0 the wave is amp at whole values of p and 0 halfway between: p = 1.25 has fraction
// 0.25, so |0.5 - 1| * amp = 0.5 * amp.
void TriangleWaveF(const Single* s, Single* d, Int32 n, Single freq, Single amp) {
    for (Int32 i = 0; i < n; ++i) {
        const Single p = s[i] * freq;
        const Single fr = p - std::trunc(p);
        d[i] = std::abs(2 * fr - 1) * amp;
    }
}

// Fills 1 - a, 1 - a*b, 1 - a*b*b and so on. The returned factor is the a for the next block: a =
// 1, b = 0.5, n = 3 gives 0, 0.5, 0.75 and returns 0.125.
Single ExpRiseFill(Single* d, Int32 n, Single a, Single b) {
    for (Int32 i = 0; i < n; ++i) {
        d[i] = 1 - a;
        a *= b;
    }
    return a;
}

void BumpCurveF(const Single* s, Single* d, Int32 n) {
    for (Int32 i = 0; i < n; ++i) {
        const Single x = s[i], t = x - 2;
        d[i] = t * t * x * x;
    }
}

void InitSoundProcs() {
    SetDefaultResampleQuality(4);
    LnTwo = std::log(2.0);
    LnSemitone = LnTwo / 12;
    SemitonesPerLn = 12 / LnTwo;
    LnDecibel = Single(std::log(10.0) * 0.05);
    MixStereoGain = MixStereoGainK;
    MixStereoRamp = MixStereoRampK;
    MixMonoToStereo = MixMonoToStereoK;
    MixMonoToStereoRamp = MixMonoToStereoRampK;
    MixAddGain = MixAddGainK;
    ScaleGain = ScaleGainK;
    ScaleRamp = ScaleRampK;
    ScaleStereoGain = ScaleStereoGainK;
    ScaleStereoRamp = ScaleStereoRampK;
    StereoToMonoGain = StereoToMonoGainK;
    StereoToMonoSum = StereoToMonoSumK;
    StereoMatrix = MatrixK<false>;
    StereoMatrixAdd = MatrixK<true>;
    HalveStereoD = HalveStereoDK;
    // x64 always has SSE2, so the biquads never keep the stub.
    BiquadMonoF = BiquadStereoF = BiquadStereoD = BandpassStereoF = BandpassStereoD = BiquadStub;
    BiquadMonoF = BiquadK<Single, 1, false, true>;
    BiquadStereoF = BiquadK<Single, 2, false, true>;
    BiquadStereoD = BiquadK<Double, 2, false, false>;
    BandpassStereoF = BiquadK<Single, 2, true, false>;
    BandpassStereoD = BiquadK<Double, 2, true, false>;
}

namespace {
// The comma expression exists for its call. Running InitSoundProcs again sets the same values and
// puts the resample quality back to 4.
const int SoundProcsInit = (InitSoundProcs(), 0);
} // namespace
