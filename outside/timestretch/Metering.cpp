// portable: the metering engine of the stand-in time-stretch library. Each
// meter holds the filters its mode needs, designed for the sample rate in
// double, and runs them frame by frame; what each mode reads is described
// with the slot layout in TimeStretchApi.h.
#include "timestretch/Metering.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <new>
#include <vector>

namespace {

constexpr Double Pi = 3.14159265358979323846;

// Filter states and readings below this (-600 dB) are set to 0, so a decaying
// meter never reaches the denormal range, whatever the MXCSR says.
constexpr Double FlushLevel = 1e-30;
inline Double Flush(Double v) { return std::fabs(v) < FlushLevel ? 0.0 : v; }

inline Double Sane(Single x) { return std::isfinite(x) ? static_cast<Double>(x) : 0.0; }
inline Single Out(Double v) { return static_cast<Single>(std::min(v, static_cast<Double>(FLT_MAX))); }

std::complex<Double> Response(const TBiquadCoeffs& c, Double w) {
    const std::complex<Double> z1 = std::polar(1.0, -w);
    const std::complex<Double> z2 = z1 * z1;
    return (c.B0 + c.B1 * z1 + c.B2 * z2) / (1.0 + c.A1 * z1 + c.A2 * z2);
}

// First-order high-pass s / (s + w0) through the bilinear transform warped at
// w0: c (1 - z^-1) / (1 + p z^-1).
void HighPass1(Double F0, Double Rate, Double& c, Double& p) {
    const Double k = std::tan(Pi * F0 / Rate);
    c = 1.0 / (1.0 + k);
    p = (k - 1.0) / (k + 1.0);
}

// Transposed direct form II, in double.
struct TBiquad {
    TBiquadCoeffs C;
    Double S1 = 0, S2 = 0;
    Double Run(Double x) {
        const Double y = C.B0 * x + S1;
        S1 = Flush(C.B1 * x - C.A1 * y + S2);
        S2 = Flush(C.B2 * x - C.A2 * y);
        return y;
    }
    void Reset() { S1 = S2 = 0; }
};

// Sum of squares over the last Ring.size() values, in fixed point: values in
// steps of 2^-26, saturated at +-32, so each square fits 62 bits and the
// running sum (128 bits) is exact, with no drift however long it runs.
struct TSlidingSquares {
    std::vector<UInt64> Ring;
    size_t Pos = 0;
    unsigned __int128 Sum = 0;
    Double Scale = 0; // from the sum to the mean square
    void Init(size_t n) {
        Ring.assign(std::max<size_t>(n, 1), 0);
        Scale = 1.0 / 4503599627370496.0 / static_cast<Double>(Ring.size()); // 2^-52 per step squared
        Reset();
    }
    void Reset() {
        std::fill(Ring.begin(), Ring.end(), 0);
        Pos = 0;
        Sum = 0;
    }
    void Add(Double x) {
        // |x| rounded to 2^-26 steps, halves up: only the square is kept.
        const UInt64 q = static_cast<UInt64>(std::min(std::fabs(x), 32.0) * 67108864.0 + 0.5);
        const UInt64 sq = q * q;
        Sum += sq;
        Sum -= Ring[Pos];
        Ring[Pos] = sq;
        if (++Pos == Ring.size()) Pos = 0;
    }
    Double Mean() const {
        // In two 64-bit halves: a direct 128-bit conversion is a slow library call.
        const Double sum = static_cast<Double>(static_cast<UInt64>(Sum >> 64)) * 18446744073709551616.0 + // 2^64
                           static_cast<Double>(static_cast<UInt64>(Sum));
        return sum * Scale;
    }
};

struct TChannel {
    TBiquad F[3];
    Int32 Filters = 0;
    TSlidingSquares Window;
    Double Level = 0; // PPM reading
    Int32 Hold = 0;   // PPM frames left before the return
    void Reset() {
        for (auto& f : F) f.Reset();
        Window.Reset();
        Level = 0;
        Hold = 0;
    }
    Double Filter(Double x) {
        for (Int32 i = 0; i < Filters; ++i) x = F[i].Run(x);
        return x;
    }
};

struct TMeter {
    TMeteringEngine Base;
    Int32 Mode = 0;
    TChannel Ch[2];
    Double Charge = 0;  // PPM: share of the distance closed per frame while charging
    Double Release = 0; // PPM: factor per frame of the return
    Int32 HoldFrames = 0;

    void Reset() {
        for (auto& c : Ch) c.Reset();
    }
    void Process(const Single* In, Single* Res, Int32 n);
};

// PPM integration time constant of the charging: with the reading charged
// only while the rectified input lies above it, a 5 ms burst of a tone reads
// 2 dB under the steady reading.
constexpr Double PPMChargeSeconds = 0.001275;
constexpr Double PPMHoldSeconds = 0.020;
constexpr Double PPMReturnSeconds = 1.5; // 20 dB, from the end of the tone

// VU: second-order low-pass with 1.25 % overshoot; wn t99 = 4.0535737688 puts
// the first pass through 99 % at 300 ms.
constexpr Double VUDamping = 0.8127169864286775;
constexpr Double VUNatural = 4.053573768759814 / 0.3;
const Double VUScale = Pi / (2.0 * std::sqrt(2.0)); // full-wave average of a sine to its RMS

// BS.1770: 10^(-0.691 / 20).
const Double LoudnessScale = std::pow(10.0, -0.691 / 20.0);

void TMeter::Process(const Single* In, Single* Res, Int32 n) {
    switch (Mode) {
    case MM_PPM:
        for (Int32 i = 0; i < 2 * n; ++i) {
            TChannel& c = Ch[i & 1];
            const Double r = std::fabs(Sane(In[i]));
            if (r >= c.Level) {
                c.Hold = HoldFrames;
                c.Level += (r - c.Level) * Charge;
            } else if (c.Hold > 0) {
                --c.Hold;
            } else {
                c.Level = Flush(c.Level * Release);
            }
            Res[i] = Out(c.Level);
        }
        break;
    case MM_RMS:
    case MM_LeqA:
        for (Int32 i = 0; i < 2 * n; ++i) {
            TChannel& c = Ch[i & 1];
            c.Window.Add(c.Filter(Sane(In[i])));
            Res[i] = Out(std::sqrt(c.Window.Mean()));
        }
        break;
    case MM_VU:
        for (Int32 i = 0; i < 2 * n; ++i) {
            TChannel& c = Ch[i & 1];
            Res[i] = Out(std::max(c.F[0].Run(std::fabs(Sane(In[i])) * VUScale), 0.0));
        }
        break;
    case MM_BS1770:
        for (Int32 i = 0; i < n; ++i) {
            Ch[0].Window.Add(Ch[0].Filter(Sane(In[2 * i])));
            Ch[1].Window.Add(Ch[1].Filter(Sane(In[2 * i + 1])));
            const Double z = Ch[0].Window.Mean() + Ch[1].Window.Mean();
            const Single v = Out(std::sqrt(z) * LoudnessScale);
            Res[2 * i] = v;
            Res[2 * i + 1] = v;
        }
        break;
    }
}

// ---- the operations by slot ----
void MeterRelease(TMeteringEngine* Self) { delete reinterpret_cast<TMeter*>(Self); }
void MeterProcess(TMeteringEngine* Self, const Single* Input, Single* Output, Int32 Frames) {
    if (!Self || !Input || !Output || Frames <= 0) return;
    reinterpret_cast<TMeter*>(Self)->Process(Input, Output, Frames);
}
Int32 MeterNone(TMeteringEngine*) { return 0; }
void MeterSetting(TMeteringEngine* Self, Int32 Value) {
    if (Self && Value == 0) reinterpret_cast<TMeter*>(Self)->Reset();
}
const TMeteringEngineVtbl MeterVtbl = {MeterRelease, MeterProcess, MeterNone,  MeterNone,
                                       MeterNone,    MeterNone,    MeterNone,  MeterSetting};

} // namespace

void DesignKWeighting(Double SampleRate, TBiquadCoeffs& Shelf, TBiquadCoeffs& HighPass) {
    // The high-frequency shelf: +4 dB above about 1.7 kHz.
    {
        constexpr Double f0 = 1681.974450955533, gainDB = 3.999843853973347, q = 0.7071752369554196;
        const Double k = std::tan(Pi * f0 / SampleRate);
        const Double vh = std::pow(10.0, gainDB / 20.0);
        const Double vb = std::pow(vh, 0.4996667741545416);
        const Double a0 = 1.0 + k / q + k * k;
        Shelf.B0 = (vh + vb * k / q + k * k) / a0;
        Shelf.B1 = 2.0 * (k * k - vh) / a0;
        Shelf.B2 = (vh - vb * k / q + k * k) / a0;
        Shelf.A1 = 2.0 * (k * k - 1.0) / a0;
        Shelf.A2 = (1.0 - k / q + k * k) / a0;
    }
    // The revised low-frequency B-curve: a second-order high-pass near 38 Hz,
    // its numerator left at 1, -2, 1.
    {
        constexpr Double f0 = 38.13547087602444, q = 0.5003270373238773;
        const Double k = std::tan(Pi * f0 / SampleRate);
        const Double a0 = 1.0 + k / q + k * k;
        HighPass.B0 = 1.0;
        HighPass.B1 = -2.0;
        HighPass.B2 = 1.0;
        HighPass.A1 = 2.0 * (k * k - 1.0) / a0;
        HighPass.A2 = (1.0 - k / q + k * k) / a0;
    }
}

void DesignAWeighting(Double SampleRate, TBiquadCoeffs Sections[3]) {
    // A(s) = k s^4 / ((s + w1)^2 (s + w2) (s + w3) (s + w4)^2).
    constexpr Double f1 = 20.598997, f2 = 107.65265, f3 = 737.86223, f4 = 12194.217;
    Double c, p, c3, p3;
    HighPass1(f1, SampleRate, c, p); // the double pole at f1
    Sections[0] = {c * c, -2.0 * c * c, c * c, 2.0 * p, p * p};
    HighPass1(f2, SampleRate, c, p);
    HighPass1(f3, SampleRate, c3, p3);
    Sections[1] = {c * c3, -2.0 * c * c3, c * c3, p + p3, p * p3};
    // The double pole at f4 lies near the top of the band, where the bilinear
    // transform would bend the curve down towards the Nyquist frequency: its
    // poles are mapped by z = e^(sT) and a double zero is placed so that the
    // response at the Nyquist frequency equals the analogue one.
    {
        const Double w4 = 2.0 * Pi * f4;
        const Double pole = std::exp(-w4 / SampleRate);
        const Double atNyquist = w4 / std::hypot(w4, Pi * SampleRate); // one factor
        const Double r = atNyquist * (1.0 + pole) / (1.0 - pole);
        const Double beta = (1.0 - r) / (1.0 + r);
        const Double g = (1.0 - pole) / (1.0 + beta);
        Sections[2] = {g * g, 2.0 * beta * g * g, beta * beta * g * g, -2.0 * pole, pole * pole};
    }
    // 0 dB at 1 kHz.
    const Double w = 2.0 * Pi * 1000.0 / SampleRate;
    const Double at1k = std::abs(Response(Sections[0], w) * Response(Sections[1], w) * Response(Sections[2], w));
    Sections[2].B0 /= at1k;
    Sections[2].B1 /= at1k;
    Sections[2].B2 /= at1k;
}

TMeteringEngine* NewMeteringEngine(Int32 SampleRate, Int32 Channels, Int32 Mode) {
    if (Channels != 2 || Mode < MM_PPM || Mode > MM_BS1770) return nullptr;
    if (SampleRate < MeteringMinRate || SampleRate > MeteringMaxRate) return nullptr;
    try {
        auto* m = new TMeter;
        m->Base.Vtbl = &MeterVtbl;
        m->Mode = Mode;
        const Double rate = SampleRate;
        for (TChannel& c : m->Ch) {
            switch (Mode) {
            case MM_PPM:
                break;
            case MM_RMS:
                c.Window.Init(static_cast<size_t>(std::nearbyint(0.3 * rate)));
                break;
            case MM_VU: {
                // Bilinear transform warped at wn; the poles lie far below the
                // Nyquist frequency, so the step response is the analogue one.
                const Double k = std::tan(VUNatural / (2.0 * rate));
                const Double a0 = 1.0 + 2.0 * VUDamping * k + k * k;
                c.F[0].C = {k * k / a0, 2.0 * k * k / a0, k * k / a0, (2.0 * k * k - 2.0) / a0,
                            (1.0 - 2.0 * VUDamping * k + k * k) / a0};
                c.Filters = 1;
                break;
            }
            case MM_LeqA: {
                TBiquadCoeffs s[3];
                DesignAWeighting(rate, s);
                for (Int32 i = 0; i < 3; ++i) c.F[i].C = s[i];
                c.Filters = 3;
                c.Window.Init(static_cast<size_t>(rate));
                break;
            }
            case MM_BS1770:
                DesignKWeighting(rate, c.F[0].C, c.F[1].C);
                c.Filters = 2;
                c.Window.Init(static_cast<size_t>(std::nearbyint(0.4 * rate)));
                break;
            }
        }
        m->Charge = 1.0 - std::exp(-1.0 / (PPMChargeSeconds * rate));
        m->Release = std::exp(-std::log(10.0) / ((PPMReturnSeconds - PPMHoldSeconds) * rate));
        m->HoldFrames = static_cast<Int32>(std::nearbyint(PPMHoldSeconds * rate));
        return &m->Base;
    } catch (...) {
        return nullptr;
    }
}
