// The scope: one spectrogram column at the editor's settings (analysis size
// 1024 bands down to 512, averaging 16384 frames, a 15 ms hop, 400 rows on a
// curved frequency axis) at 44.1 and 96 kHz, and both waveform drawers over
// a 1024 x 400 view.
#include "Bench.h"

#include "DSP_IPP.h"
#include "WAVScope.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Times single analysis and drawing calls on a synthetic stereo signal. A case object builds the
// signal, hands it to its own scope and fixes the settings in its constructor; Run then makes just
// the one call and reports its work. Each benchmark keeps its case in a local static, so this
// set-up happens once, on the first run, and later runs reuse the same data.
constexpr double kPi = 3.14159265358979323846;

bool Bound() {
    static const bool ok = LoadIPP();
    return ok;
}

// Music-like test signal: three tones and a little noise.
TWAVSample* MakeSignal(Int32 Frames, Double Rate) {
    TWAVSample* s = TWAVSample::CreateSized(2, 1, Frames, true);
    s->SampleRate = Rate;
    std::uint32_t seed = 11;
    for (Int32 i = 0; i < Frames; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, and the fixed seed gives the same noise in every
        // run.
        seed = seed * 1664525u + 1013904223u;
        // The signed value over 2^32 lies in [-0.5, 0.5), so the noise stays within 0.025 and the
        // whole sum within 0.625.
        const double noise = static_cast<std::int32_t>(seed) / 4294967296.0 * 0.05;
        const double t = i / Rate;
        const double v = 0.3 * std::sin(2 * kPi * 220 * t) + 0.2 * std::sin(2 * kPi * 1375 * t) +
                         0.1 * std::sin(2 * kPi * 6000 * t) + noise;
        s->SetSample(i, 0, Single(v));
        s->SetSample(i, 1, Single(0.8 * v));
    }
    return s;
}

struct TSpectrumCase {
    std::unique_ptr<THQWAVScope, TObjectDeleter> Scope{New<THQWAVScope>(nullptr)};
    std::unique_ptr<TWAVSample, TObjectDeleter> Sample;
    TFreqScale Axis{};
    std::vector<Single> Levels = std::vector<Single>(400);
    Int32 Window = 0, Span = 0;
    TSpectrumCase(Double Rate, bool Reassign) {
        Bound();
        // Truncated to whole frames: 661 at 44.1 kHz (from 661.5) and 1440 at 96 kHz.
        const Int32 hop = Int32(Rate * 0.015);
        Scope->FAveragingSpan = 16384;
        Scope->FEnhancedFrequency = Reassign;
        Scope->SetAnalysisSize(1024, 512);
        // Long enough for both three hops and one transform. The length is read after
        // SetAnalysisSize, and the sample made below has exactly this many frames.
        Window = std::max(3 * hop, Scope->GetFFTLength());
        Span = 3 * hop;
        Sample.reset(MakeSignal(Window, Rate));
        Scope->SetSample(Sample.get());
        Axis.Setup(20, Rate / 2, 0.8, 0);
        // Takes the row count from Levels, as Run does, so the curve and the output buffer cannot
        // disagree.
        Scope->SetFrequencyCurve(Int32(Levels.size()), &Axis);
    }
    void Run(lcbench::TBenchResult& result) {
        Scope->AnalyzeSpectrum(0, Window - 1, Span, Levels.data(), Int32(Levels.size()));
        lcbench::Keep(Levels.data());
        result.Items = 1;
        result.Unit = "columns";
    }
};

struct TDrawCase {
    std::unique_ptr<THQWAVScope, TObjectDeleter> Scope{New<THQWAVScope>(nullptr)};
    std::unique_ptr<TWAVSample, TObjectDeleter> Sample;
    std::unique_ptr<TDIB, TObjectDeleter> Target{New<TDIB>(1024, 400, 32, true)};
    Double SamplesPerPixel;
    explicit TDrawCase(Double Spp) : SamplesPerPixel(Spp) {
        Bound();
        // 1024 columns at 1.5 frames each cover 1536 frames; the extra one makes 1537, so a frame
        // exists at the right edge.
        Sample.reset(MakeSignal(Int32(1024 * Spp) + 1, 44100));
        Scope->SetSample(Sample.get());
        // The editor's settings.
        Scope->FMipMapStep = 0;
        Scope->FHalfPixelColumns = false;
    }
    void Run(lcbench::TBenchResult& result, bool Interpolated) {
        // Both drawers get identical arguments, so only the drawing method differs.
        if (Interpolated)
            Scope->DrawWaveInterpolated(Target.get(), 0, SamplesPerPixel, 200, 199, 0xFFFFFFFF, 256, -1);
        else
            Scope->DrawWaveMinMax(Target.get(), 0, SamplesPerPixel, 200, 199, 0xFFFFFFFF, 256, -1);
        lcbench::Keep(Target->Pixels());
        // Counts the area of the view, 0.4096 Mpixel, however many pixels the wave touches.
        result.Items = 1024 * 400 / 1e6;
        result.Unit = "Mpixel";
    }
};

} // namespace

LC_BENCHMARK("scope AnalyzeSpectrum column, 44.1 kHz") {
    static TSpectrumCase c(44100, false);
    c.Run(result);
}
LC_BENCHMARK("scope AnalyzeSpectrum column, 96 kHz") {
    static TSpectrumCase c(96000, false);
    c.Run(result);
}
LC_BENCHMARK("scope AnalyzeSpectrum column reassigned, 44.1 kHz") {
    static TSpectrumCase c(44100, true);
    c.Run(result);
}
LC_BENCHMARK("scope AnalyzeSpectrum column reassigned, 96 kHz") {
    static TSpectrumCase c(96000, true);
    c.Run(result);
}
LC_BENCHMARK("scope DrawWaveMinMax 1024 x 400, 4 frames/column") {
    static TDrawCase c(4.0);
    c.Run(result, false);
}
// Ten times the frames per column for the same picture size, which shows how the cost grows with
// the frames read.
LC_BENCHMARK("scope DrawWaveMinMax 1024 x 400, 40 frames/column") {
    static TDrawCase c(40.0);
    c.Run(result, false);
}
LC_BENCHMARK("scope DrawWaveInterpolated 1024 x 400, 1.5 frames/column") {
    static TDrawCase c(1.5);
    c.Run(result, true);
}
