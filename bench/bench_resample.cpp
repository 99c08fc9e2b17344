// The resampler's throughput with the oscilloscope's 256-tap sinc, a 60 s
// quality-10 rate change, and the pass-band ripple and stop-band rejection
// of a 2:1 rate change at qualities 4 (12 taps), 9 (256 taps) and 10 (256
// taps after the FFT anti-alias filter).
#include "Bench.h"
#include "DSP_IPP.h"
#include "DSP_Resample.h"
#include "WAV.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

[[maybe_unused]] const bool IppLoaded = LoadIPP();

constexpr double Pi = 3.14159265358979323846;

struct TSine {
    std::vector<Single> Frames;
    TResampleSourceInfo Info;
    TSine(Int32 len, Int32 channels, double cyclesPerFrame) : Frames(size_t(len) * channels) {
        for (Int32 i = 0; i < len; ++i)
            for (Int32 c = 0; c < channels; ++c)
                Frames[size_t(i) * channels + c] = static_cast<Single>(0.5 * std::sin(2 * Pi * cyclesPerFrame * i + c));
        Info.Frames = Frames.data();
        Info.Length = len;
        Info.Channels = static_cast<Byte>(channels);
        Info.Format = 1;
    }
};

void ProcessBench(lcbench::TBenchResult& result, Int32 channels, double ratio) {
    // Long enough that the eight blocks stay clear of both range ends.
    static TSine mono(1 << 17, 1, 0.01), stereo(1 << 17, 2, 0.01);
    static TOwned<TResampler> r(New<TResampler>());
    static std::vector<Single> out(2 * 4096);
    TSine& s = channels == 1 ? mono : stereo;
    r->SetQuality(256);
    r->SetSourceFrames(s.Info, false, 0, -1, -1, -1);
    r->SetRatio(ratio);
    r->Advance(1000);
    Int32 frames = 0;
    for (int k = 0; k < 8; ++k) frames += r->Process(out.data(), 4096, false);
    lcbench::Keep(out.data());
    result.Items = frames;
    result.Unit = "frames";
}

// Gain (dB) of a 2:1 rate change (ChangeRate 0.5) for a sine at f (cycles
// per input frame): the output fitted to a sine at the same frequency in the
// pass band, the whole output level (aliases) in the stop band.
double ReductionGainDb(Byte quality, double f, bool passBand) {
    constexpr Int32 Len = 1 << 15;
    TOwned<TWAVSample> s(New<TWAVSample>());
    s->SetFormat(1, 1);
    s->Allocate(Len, false);
    for (Int32 i = 0; i < Len; ++i) static_cast<Single*>(s->Data)[i] = static_cast<Single>(0.5 * std::sin(2 * Pi * f * i));
    s->ChangeRate(0.5, quality, nullptr);
    const Single* out = static_cast<const Single*>(s->Data);
    const Int32 a = 1024, b = s->Length - 1024; // away from the ends
    double level;
    if (passBand) {
        double sc = 0, ss = 0, cc = 0, sy = 0, cy = 0;
        for (Int32 i = a; i < b; ++i) {
            const double ph = 2 * Pi * f * 2 * i, sn = std::sin(ph), cs = std::cos(ph);
            ss += sn * sn, cc += cs * cs, sc += sn * cs, sy += sn * out[i], cy += cs * out[i];
        }
        const double det = ss * cc - sc * sc;
        const double A = (sy * cc - cy * sc) / det, B = (cy * ss - sy * sc) / det;
        level = std::sqrt(A * A + B * B) / 0.5;
    } else {
        double e = 0;
        for (Int32 i = a; i < b; ++i) e += double(out[i]) * out[i];
        level = std::sqrt(2 * e / (b - a)) / 0.5;
    }
    return 20 * std::log10(std::max(level, 1e-12));
}

void ReportFilterFigures() {
    static bool done = false;
    if (done) return;
    done = true;
    // Output Nyquist at 0.25 cycles per input frame: pass band up to 80 % of
    // it, stop band from 120 % of it up to the input Nyquist.
    for (Byte quality : {4, 9, 10}) {
        double lo = 1e9, hi = -1e9, worstStop = -1e9;
        for (double f = 0.004; f <= 0.2; f += 0.008) {
            const double g = ReductionGainDb(quality, f, true);
            lo = std::min(lo, g), hi = std::max(hi, g);
        }
        for (double f = 0.3; f < 0.5; f += 0.0137) worstStop = std::max(worstStop, ReductionGainDb(quality, f, false));
        std::printf("  rate change 2:1, quality %d: pass-band ripple %.4f dB (%.4f .. %.4f), "
                    "stop-band rejection %.1f dB\n",
                    quality, hi - lo, lo, hi, -worstStop);
    }
}

} // namespace

LC_BENCHMARK("TResampler.Process 256-tap sinc mono, ratio 1.37") { ProcessBench(result, 1, 1.37); }
LC_BENCHMARK("TResampler.Process 256-tap sinc mono, ratio 2") { ProcessBench(result, 1, 2.0); }
// A ratio whose fractions never repeat within a block: every frame's weights are computed.
LC_BENCHMARK("TResampler.Process 256-tap sinc mono, ratio 1.3713791") { ProcessBench(result, 1, 1.3713791); }
LC_BENCHMARK("TResampler.Process 256-tap sinc stereo, ratio 1.37") { ProcessBench(result, 2, 1.37); }
// The baseline path, as a processor without AVX runs it.
LC_BENCHMARK("TResampler.Process 256-tap sinc mono, ratio 1.37, SSE2 path") {
    const bool avx = ResampleKernelsUseAvx();
    InitResampleKernels(false);
    ProcessBench(result, 1, 1.37);
    InitResampleKernels(avx);
}
LC_BENCHMARK("TResampler.Process 256-tap sinc mono, ratio 2, SSE2 path") {
    const bool avx = ResampleKernelsUseAvx();
    InitResampleKernels(false);
    ProcessBench(result, 1, 2.0);
    InitResampleKernels(avx);
}
// A zoomed oscilloscope at the start of a sample: every tap set reaches
// before the range, so each frame goes through the edge buffer.
LC_BENCHMARK("TResampler.Process 256-tap sinc mono, ratio 0.25 at the range start") {
    static TSine mono(1 << 12, 1, 0.01);
    static TOwned<TResampler> r(New<TResampler>());
    static std::vector<Single> out(1000);
    r->SetQuality(256);
    r->SetSourceFrames(mono.Info, false, 0, -1, -1, -1);
    r->SetRatio(0.25);
    result.Items = r->Process(out.data(), 1000, false);
    result.Unit = "frames";
    lcbench::Keep(out.data());
}
LC_BENCHMARK("resampler pass band and stop band (printed once)") {
    ReportFilterFigures();
    result.Items = 0;
}

LC_BENCHMARK("ChangeRate 60 s stereo 44.1 kHz to 22.05 kHz, quality 10") {
    TOwned<TWAVSample> s(New<TWAVSample>());
    s->SetFormat(2, 1);
    s->Allocate(60 * 44100, false);
    Single* d = static_cast<Single*>(s->Data);
    for (Int32 i = 0; i < 2 * 60 * 44100; ++i) d[i] = static_cast<Single>(0.3 * std::sin(i * 0.01));
    s->ChangeRate(0.5, 10, nullptr);
    lcbench::Keep(s->Data);
    result.Items = 60;
    result.Unit = "s of audio";
}
