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
