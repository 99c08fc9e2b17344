// The views from known signals, end to end: audio on the host's audio
// thread, the per-frame update, the window painted and its picture taken by
// the host with commands 1 and 35. The window's own paint handler belongs
// to another unit; here the test's painter draws the view through the
// window's view painter, over a transparent ground.
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "OSDWindowKit.h"
#include "SynthOSDViews.h"
#include "WAV.h"
#include "WAVScope.h"

namespace {
class OSDViewSignals : public OSDWindowTest {
  protected:
    TTestPlug* Plug = nullptr;
    std::unique_ptr<testhost::TPlug> HostPlug;
    void Open(Int32 View, TRect Bounds) {
        Plug = MakeWindowed(View);
        HostPlug = std::make_unique<testhost::TPlug>(Host, Plug, 0x77);
        Editor->Window->FReflection = 0;
        Editor->Window->SetLayeredBounds(Bounds, false);
    }
    // Blocks of 441 frames of (L, R) = Tone(frame) through the audio thread,
    // then one display frame.
    void Play(std::int64_t Blocks, std::function<std::pair<Single, Single>(std::int64_t)> Tone) {
        Host->StartAudio(HostPlug.get(), 441, Blocks, 0, [&](float* src, std::int32_t n, std::int64_t b) {
            for (std::int32_t i = 0; i < n; ++i) {
                const auto [l, r] = Tone(b * n + i);
                src[2 * i] = l;
                src[2 * i + 1] = r;
            }
        });
        while (Host->AudioRunning()) Host->Pump();
        Host->StopAudio();
        Plug->UpdateVisuals();
    }
    testhost::THostImageBuffer Picture() {
        const TRect b = Editor->Window->LayeredBounds();
        testhost::THostImageBuffer p(b.Width(), b.Height());
        Host->TakePicture(HostPlug.get(), p);
        return p;
    }
};

void PaintVectorscope(TSynthOSDForm* F, TWindowEditor* E) {
    TDIB* b = F->BackBuffer();
    for (Int32 y = 0; y < b->GetHeight(); ++y) std::memset(b->ScanLine(y), 0, size_t(b->GetWidth()) * 4);
    TOSDVectorInput in;
    in.View = F->FViewRect;
    in.Samples = E->Viewed;
    in.Frames = E->ViewedLength;
    in.Color = 0xFFFFFFFF;
    in.Opacity = 256;
    in.Decay = E->Plug->FVectorDecay;
    OSDPaintVectorscope(b, in, E->Plug->FVectorEnvelope);
}

// The oscilloscope over the frames the update handed to the analysis.
void PaintOscilloscope(TSynthOSDForm* F, TWindowEditor* E) {
    TDIB* b = F->BackBuffer();
    for (Int32 y = 0; y < b->GetHeight(); ++y) std::memset(b->ScanLine(y), 0, size_t(b->GetWidth()) * 4);
    if (!E->Viewed || E->ViewedLength <= 0) return;
    TOwned<TWAVSample> sample(TWAVSample::CreateSized(2, 1, E->ViewedLength, true));
    sample->SampleRate = 44100;
    for (Int32 i = 0; i < E->ViewedLength; ++i)
        for (Int32 c = 0; c < 2; ++c) sample->SetSample(i, c, E->Viewed[2 * i + c]);
    TOwned<THQWAVScope> scope(New<THQWAVScope>(nullptr));
    scope->SetSample(sample.get());
    OSDPaintOscilloscope(b, scope.get(), F->FViewRect, F->FLaneY, 0xFFFFFFFF);
    scope->SetSample(nullptr);
}

// The principal axis of the pixels lit in Signal but not in Silence, in
// degrees 0..180 from the x axis, y downward; the lit weight in Weight.
Double PrincipalAxis(const testhost::THostImageBuffer& Signal, const testhost::THostImageBuffer& Silence, Double& Weight) {
    const Int32 w = Signal.Record.WrittenWidth, h = Signal.Record.WrittenHeight;
    Double s = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (Int32 y = 0; y < h; ++y)
        for (Int32 x = 0; x < w; ++x) {
            const size_t i = (size_t(h - 1 - y) * w + x) * 3;
            const Double v = Double(Signal.Pixels[i]) - Double(Silence.Pixels[i]);
            if (v <= 16) continue;
            s += v, sx += v * x, sy += v * y, sxx += v * x * x, syy += v * y * y, sxy += v * x * y;
        }
    Weight = s;
    if (s == 0) return -1;
    const Double mx = sx / s, my = sy / s;
    const Double cxx = sxx / s - mx * mx, cyy = syy / s - my * my, cxy = sxy / s - mx * my;
    Double a = 0.5 * std::atan2(2 * cxy, cxx - cyy) * 180 / std::numbers::pi;
    return a < 0 ? a + 180 : a;
}
} // namespace

TEST_F(OSDViewSignals, VectorscopeLinesLieAlongTheirAxes) {
    Open(vmVectorscope, MakeRect(600, 200, 800, 400)); // a square view
    Editor->Painter = [this](TSynthOSDForm* F) { PaintVectorscope(F, Editor); };
    auto sine = [](std::int64_t n) { return Single(0.7 * std::sin(2 * std::numbers::pi * 300 * Double(n) / 44100)); };
    struct Case {
        const char* Name;
        Single L, R; // factors of the sine on each channel
        Double Axis; // degrees, y downward
    } cases[] = {{"L = R", 1, 1, 90}, {"L = -R", 1, -1, 0}, {"L alone", 1, 0, 45}, {"R alone", 0, 1, 135}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Plug->FVectorEnvelope = 0;
        Play(10, [](std::int64_t) { return std::pair<Single, Single>(0, 0); });
        const testhost::THostImageBuffer silence = Picture();
        Play(10, [&](std::int64_t n) { return std::pair<Single, Single>(c.L * sine(n), c.R * sine(n)); });
        const testhost::THostImageBuffer signal = Picture();
        ASSERT_EQ(signal.Record.WrittenWidth, 200);
        Double weight = 0;
        const Double axis = PrincipalAxis(signal, silence, weight);
        EXPECT_GT(weight, 255 * 100); // a line, not a few stray pixels
        // The nearest way round: 0 and 180 degrees are the same axis.
        EXPECT_LE(std::min(std::fabs(axis - c.Axis), 180 - std::fabs(axis - c.Axis)), 2.0) << axis;
    }
}

TEST_F(OSDViewSignals, OscilloscopeSinePeaksReachFullScaleAboutItsLane) {
    Open(vmOscilloscope, MakeRect(600, 200, 901, 325));
    Editor->Painter = [this](TSynthOSDForm* F) { PaintOscilloscope(F, Editor); };
    Play(10, [](std::int64_t n) {
        const Single v = Single(std::sin(2 * std::numbers::pi * 200 * Double(n) / 44100));
        return std::pair<Single, Single>(v, v);
    });
    const testhost::THostImageBuffer p = Picture();
    const Int32 w = p.Record.WrittenWidth, h = p.Record.WrittenHeight;
    ASSERT_EQ(w, 301);
    Int32 top = INT_MAX, bottom = -1;
    for (Int32 y = 0; y < h; ++y)
        for (Int32 x = 0; x < w; ++x)
            if (p.Pixels[(size_t(h - 1 - y) * w + x) * 3] > 64) top = std::min(top, y), bottom = std::max(bottom, y);
    const TSynthOSDForm* win = Editor->Window;
    const Int32 lane = win->FLaneY[0], a = lane - win->FViewRect.Top;
    ASSERT_GT(a, 10);
    EXPECT_NEAR(top, lane - a, 1);
    EXPECT_NEAR(bottom, lane + a, 1);
}

namespace {
// The editor's spectrum side: the analyser over the analysis sample, the
// window's spectrogram picture and a palette whose entry i has blue i
// (255 at most) and red 255 only for the top entry.
class TSpectrumEditor : public TWindowEditor {
  public:
    TOwned<TWAVSample> Analysis{TWAVSample::CreateSized(2, 1, 1 << 16, true)};
    TOwned<THQWAVScope> Scope{New<THQWAVScope>(nullptr)};
    TOwned<TDIB> Spectro;
    TSpectrumEditor() {
        Analysis->SampleRate = 44100;
        Scope->SetSample(Analysis.get());
        Window->FFreqScale.Setup(20, 22050, 1, 0x01); // logarithmic from 20 Hz at 44.1 kHz
        for (Int32 i = 0; i <= 256; ++i) Palette[i] = TPixel(0xFF000000u | (i == 256 ? 0xFF0000u : 0) | Cardinal(std::min(i, 255)));
    }
    bool SetupSpectrum(Int32 MaxBands, TSpectrumSetup& S) override {
        const TRect v = Window->FViewRect;
        if (v.Width() <= 0 || v.Height() <= 0) return false;
        Spectro.reset(New<TDIB>(v.Width(), v.Height(), 32, true));
        WriteColumn = 0;
        NextLevels.assign(size_t(v.Height()), 0);
        Scope->SetAnalysisSize(MaxBands, 512);
        Scope->SetFrequencyCurve(v.Height(), &Window->FFreqScale);
        S = TSpectrumSetup{Scope->GetFFTLength(), v.Width(), 1.0f, 1500};
        return true;
    }
    bool Spectrogram(TSpectrogramTarget& T) override {
        Picture = Spectro.get();
        return TWindowEditor::Spectrogram(T);
    }
    void ViewAnalysis(const Single* F, Int32 N) override {
        TWindowEditor::ViewAnalysis(F, N);
        const Int32 n = F ? std::min(N, Analysis->Length) : 0;
        if (n > 0) std::memcpy(Analysis->Data, F, size_t(n) * 8);
        Analysis->DataChanged(false);
    }
    void AnalyzeSpectrum(Int32 First, Int32 Last, Int32 Span, Single* L, Int32 Rows) override {
        Scope->AnalyzeSpectrum(First, Last, Span, L, Rows);
    }
    void Paint(TSynthOSDForm* F) {
        TDIB* b = F->BackBuffer();
        for (Int32 y = 0; y < b->GetHeight(); ++y) std::memset(b->ScanLine(y), 0, size_t(b->GetWidth()) * 4);
        OSDPaintSpectrogram(b, Spectro.get(), WriteColumn, F->FViewRect);
    }
};
} // namespace

TEST_F(OSDViewSignals, SpectrogramSineIsBrightestOnItsAxisRow) {
    auto* e = new TSpectrumEditor;
    Editor = e;
    Plug = Make(0x77, e);
    Plug->HostCommand(PC_SampleRate, 0, 44100);
    HostPlug = std::make_unique<testhost::TPlug>(Host, Plug, 0x77);
    e->Window->FReflection = 0;
    e->Window->SetLayeredBounds(MakeRect(600, 200, 900, 400), false);
    Plug->SetViewMode(vmSpectrum);
    e->Painter = [e](TSynthOSDForm* F) { e->Paint(F); };
    const TRect v = e->Window->FViewRect;
    const Int32 rows = v.Height();
    ASSERT_GT(rows, 100);
    const TFreqScale& axis = e->Window->FFreqScale;
    for (const Double f : {250.0, 1000.0, 5000.0}) {
        SCOPED_TRACE(f);
        Play(40, [&](std::int64_t n) {
            const Single s = Single(0.5 * std::sin(2 * std::numbers::pi * f * Double(n) / 44100));
            return std::pair<Single, Single>(s, s);
        });
        const testhost::THostImageBuffer p = Picture();
        const Int32 w = p.Record.WrittenWidth, h = p.Record.WrittenHeight;
        ASSERT_EQ(w, 300);
        // The newest column at the view's right edge; blue is the palette index.
        const Int32 x = v.Right - 1;
        auto index = [&](Int32 y) {
            const std::uint8_t* px = p.Pixels.data() + (size_t(h - 1 - y) * w + x) * 3;
            return px[2] == 255 ? 256 : Int32(px[0]);
        };
        Int32 best = v.Top;
        for (Int32 y = v.Top; y < v.Bottom; ++y)
            if (index(y) > index(best)) best = y;
        // The row the frequency labels use for f on the window's axis.
        const Int32 expected = v.Top + Round((1 - axis.FreqToPos(f * 2 / 44100 * axis.MaxFreq)) * (rows - MainDispMetrics->LineWidth));
        EXPECT_NEAR(best, expected, 1);
        // Rows wholly beyond the window's main lobe (4 bins either side of f,
        // of the transform the column's span takes) lie 60 dB down: 160 of
        // the palette's 256 steps over 96 dB.
        Int32 fft = e->Scope->GetFFTLength();
        while (fft > Plug->FSpectrumSpan) fft /= 2;
        const Double lobe = 4 * 44100.0 / fft;
        auto rowFreq = [&](Int32 y) { return axis.PosToFreq(1 - Double(y - v.Top) / (rows - 1)) / axis.MaxFreq * 22050; };
        Int32 checked = 0;
        for (Int32 y = v.Top + 1; y < v.Bottom - 1; ++y)
            if (rowFreq(y + 1) > f + lobe || rowFreq(y - 1) < f - lobe) {
                EXPECT_LE(index(y), index(best) - 160) << "row " << y << ", " << rowFreq(y) << " Hz";
                ++checked;
            }
        EXPECT_GT(checked, rows / 2);
    }
}
