// The scope's waveform drawers into a guard-banded bitmap and its spectrum
// analysis of generated signals.
#include "WAVScope.h"

#include "IppEntries.h"
#include "IppForTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr TPixel kGround = 0xFF202020;
constexpr TPixel kTrace = 0xFFFFFFFF;
constexpr Int32 kGuard = 3;
constexpr TPixel kGuardValue = 0xA5A5A5A5;

// A bitmap over memory with a guard band on every side.
struct TGuardedDIB {
    Int32 W, H;
    std::vector<TPixel> Mem;
    TOwned<TDIB> DIB;
    TGuardedDIB(Int32 w, Int32 h) : W(w), H(h), Mem(size_t((w + 2 * kGuard) * (h + 2 * kGuard)), kGuardValue) {
        DIB.reset(New<TDIB>(TDIBOnBuffer{}, &Mem[size_t(kGuard * (w + 2 * kGuard) + kGuard)], w, h,
                            Int64(w + 2 * kGuard) * 4, 32));
        for (Int32 y = 0; y < h; ++y)
            for (Int32 x = 0; x < w; ++x) At(x, y) = kGround;
    }
    TPixel& At(Int32 x, Int32 y) { return Mem[size_t((y + kGuard) * (W + 2 * kGuard) + x + kGuard)]; }
    bool GuardsIntact() {
        for (Int32 y = -kGuard; y < H + kGuard; ++y)
            for (Int32 x = -kGuard; x < W + kGuard; ++x)
                if ((x < 0 || x >= W || y < 0 || y >= H) && At(x, y) != kGuardValue) return false;
        return true;
    }
    bool UnchangedOutside(const TRect& r) {
        for (Int32 y = 0; y < H; ++y)
            for (Int32 x = 0; x < W; ++x)
                if ((x < r.Left || x >= r.Right || y < r.Top || y >= r.Bottom) && At(x, y) != kGround) return false;
        return true;
    }
    bool Untouched() { return UnchangedOutside(TRect{0, 0, 0, 0}); }
    // Topmost and lowest rows whose pixel changed, over columns [x0, x1).
    void Extent(Int32 x0, Int32 x1, Int32& top, Int32& bottom) {
        top = H, bottom = -1;
        for (Int32 y = 0; y < H; ++y)
            for (Int32 x = x0; x < x1; ++x)
                if (At(x, y) != kGround) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
    }
    std::vector<TPixel> Pixels() {
        std::vector<TPixel> v;
        for (Int32 y = 0; y < H; ++y)
            for (Int32 x = 0; x < W; ++x) v.push_back(At(x, y));
        return v;
    }
};

TOwned<TWAVSample> MakeSample(Int32 Channels, Int32 Frames, const std::function<Single(Int32, Int32)>& F,
                              Double Rate = 44100) {
    TOwned<TWAVSample> s(TWAVSample::CreateSized(Byte(Channels), 1, Frames, true));
    s->SampleRate = Rate;
    for (Int32 i = 0; i < Frames; ++i)
        for (Int32 c = 0; c < Channels; ++c) s->SetSample(i, c, F(i, c));
    return s;
}

struct ScopeTest : ::testing::Test {
    static void SetUpTestSuite() { ASSERT_TRUE(BindIppForTests()); }
    TOwned<THQWAVScope> Scope{New<THQWAVScope>(nullptr)};
    // The rows' levels for Frames of a stereo sine of Amplitude at BinPos
    // bins of a 2 x FFTHalf-point transform, at 44100 Hz.
    std::vector<Single> SineRowLevels(Double Amplitude, Double BinPos, Int32 FFTHalf, Int32 Frames, Int32 Rows,
                                      bool Reassign) {
        TOwned<TWAVSample> s = MakeSample(
            2, Frames, [&](Int32 i, Int32) { return Single(Amplitude * std::sin(2 * kPi * BinPos * i / (2 * FFTHalf))); });
        Scope->SetSample(s.get());
        Scope->FEnhancedFrequency = Reassign;
        Scope->SetAnalysisSize(FFTHalf, 0);
        std::vector<Single> levels(static_cast<size_t>(Rows));
        Scope->AnalyzeSpectrum(0, Frames - 1, 0, levels.data(), Rows);
        Scope->SetSample(nullptr);
        return levels;
    }
};

using TDrawer = void (THQWAVScope::*)(TDIB*, Int64, Double, Double, Double, Cardinal, Int32, Int8);
constexpr TDrawer kMinMax = &THQWAVScope::DrawWaveMinMax;
constexpr TDrawer kInterpolated = &THQWAVScope::DrawWaveInterpolated;

// ---------------------------------------------------------------------------
// Waveform drawers

TEST_F(ScopeTest, EmptySampleDrawsNothing) {
    TOwned<TWAVSample> s(TWAVSample::CreateSized(2, 1, 0, true));
    s->SetLoop(0, 0);
    Scope->SetSample(s.get());
    TGuardedDIB b(16, 12);
    for (TDrawer d : {kMinMax, kInterpolated}) ((*Scope).*d)(b.DIB.get(), 0, 1.0, 6, 5, kTrace, 256, -1);
    Scope->DrawWave(b.DIB.get(), TRect{0, 0, 16, 12}, kTrace);
    Scope->DrawRegionMarks(b.DIB.get(), TRect{0, 0, 16, 12});
    EXPECT_TRUE(b.Untouched());
    EXPECT_TRUE(b.GuardsIntact());
}

// A sine of amplitude A spans CenterY -+ A x Scale x gain, within a pixel,
// on the channel asked for.
TEST_F(ScopeTest, SineLandsAtItsAmplitude) {
    struct Case {
        const char* Name;
        TDrawer Drawer;
        Double SamplesPerPixel;
        Int8 Channel;
        Single Expected; // amplitude the channel shows
    } cases[] = {
        {"min/max left", kMinMax, 3.0, 0, 0.6f},
        {"min/max right", kMinMax, 3.0, 1, 0.3f},
        {"min/max both: the larger extremes", kMinMax, 3.0, -1, 0.6f},
        {"interpolated left", kInterpolated, 0.5, 0, 0.6f},
        {"interpolated right", kInterpolated, 0.5, 1, 0.3f},
        {"interpolated both: the average", kInterpolated, 0.5, -1, 0.45f},
    };
    // Period 48 frames, in phase on both channels.
    TOwned<TWAVSample> s = MakeSample(2, 4800, [](Int32 i, Int32 c) {
        return Single((c == 0 ? 0.6 : 0.3) * std::sin(2 * kPi * i / 48.0));
    });
    Scope->SetSample(s.get());
    Scope->FVisualGain = 1.5f;
    Scope->FHalfPixelColumns = false;
    Scope->FMipMapStep = 0;
    constexpr Double centre = 50, scale = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGuardedDIB b(120, 100);
        ((*Scope).*(c.Drawer))(b.DIB.get(), 0, c.SamplesPerPixel, centre, scale, kTrace, 256, c.Channel);
        Int32 top, bottom;
        b.Extent(10, 110, top, bottom);
        const Double reach = c.Expected * scale * 1.5;
        EXPECT_NEAR(top, centre - reach, 1.0);
        EXPECT_NEAR(bottom, centre + reach, 1.0);
        EXPECT_TRUE(b.GuardsIntact());
    }
}

// Clipped drawing: far left, partial clips, points beyond the top and the
// bottom; nothing outside the clip or the bitmap changes.
TEST_F(ScopeTest, DrawsOnlyInsideTheClip) {
    TOwned<TWAVSample> s = MakeSample(2, 3000, [](Int32 i, Int32 c) {
        return Single(std::sin(0.37 * i + c) * (i % 7 == 0 ? 1.0 : 0.8));
    });
    Scope->SetSample(s.get());
    Scope->FPinchEnvelope = {1.0f, 2.0f};
    struct Case {
        Int64 X0;
        Double SamplesPerPixel, CenterY, Scale;
        bool HalfPixels;
    } cases[] = {
        {-100000, 1.0, 10, 40, true}, // far left, curve points above the top
        {-3, 0.3, 30, 40, false},     // points below the bottom
        {4, 7.5, 15, 8, true},
        {1LL << 50, 2.0, 15, 8, false}, // far right: nothing
        {-(1LL << 60), 2.0, 15, 8, false},
    };
    const TRect clip{5, 3, 27, 20};
    for (const Case& c : cases) {
        for (TDrawer d : {kMinMax, kInterpolated}) {
            SCOPED_TRACE(testing::Message() << "X0 " << c.X0 << (d == kMinMax ? " min/max" : " interpolated"));
            Scope->FHalfPixelColumns = c.HalfPixels;
            TGuardedDIB b(32, 24);
            b.DIB->SetClipRect(clip, 1);
            b.DIB->SetPenMode(pmAdd);
            ((*Scope).*d)(b.DIB.get(), c.X0, c.SamplesPerPixel, c.CenterY, c.Scale, kTrace, 200, 0);
            EXPECT_EQ(b.DIB->PenMode(), pmAdd);
            EXPECT_TRUE(b.UnchangedOutside(clip));
            EXPECT_TRUE(b.GuardsIntact());
        }
    }
    // Far left, the frames that belong to the clip are drawn: the same
    // pixels as a drawing that starts at the left edge of a wide bitmap.
    for (TDrawer d : {kMinMax, kInterpolated}) {
        SCOPED_TRACE(d == kMinMax ? "min/max" : "interpolated");
        Scope->FPinchEnvelope.clear();
        Scope->FHalfPixelColumns = false;
        TGuardedDIB narrow(30, 24), wide(1030, 24);
        narrow.DIB->SetClipRect(TRect{10, 0, 30, 24}, 1);
        ((*Scope).*d)(narrow.DIB.get(), -1000, 2.0, 12, 10, kTrace, 256, 0);
        ((*Scope).*d)(wide.DIB.get(), 0, 2.0, 12, 10, kTrace, 256, 0);
        for (Int32 y = 0; y < 24; ++y)
            for (Int32 x = 10; x < 30; ++x) {
                const TPixel a = narrow.At(x, y), w = wide.At(x + 1000, y);
                for (Int32 k = 0; k < 32; k += 8) // the resampler's steps add up slightly differently
                    ASSERT_NEAR(Int32((a >> k) & 255), Int32((w >> k) & 255), 1) << x << "," << y;
            }
    }
}

// A curve point above the top is drawn in row 0, not beyond it.
TEST_F(ScopeTest, PointAboveTheTopClampsToRowZero) {
    TOwned<TWAVSample> s = MakeSample(1, 64, [](Int32, Int32) { return 1.0f; });
    Scope->SetSample(s.get());
    TGuardedDIB b(20, 10);
    Scope->DrawWaveInterpolated(b.DIB.get(), 0, 1.0, 5, 50, kTrace, 256, 0);
    Int32 top, bottom;
    b.Extent(2, 18, top, bottom);
    EXPECT_EQ(top, 0);
    EXPECT_TRUE(b.GuardsIntact());
}

// With the view starting at the clip (no frames to skip) the curve's first
// point lies before frame 0: it reads silence, not what lies before the data.
TEST_F(ScopeTest, InterpolatedReadsSilenceBeforeFrameZero) {
    constexpr Int32 pad = 512, frames = 256;
    std::vector<Single> mem(size_t(pad + frames), 1000.0f);
    for (Int32 i = 0; i < frames; ++i) mem[size_t(pad + i)] = 0;
    TOwned<TWAVSample> s(New<TWAVSample>());
    s->SetFormat(1, 1);
    s->Data = mem.data() + pad;
    s->Length = frames;
    Scope->SetSample(s.get());
    TGuardedDIB b(40, 40);
    b.DIB->SetClipRect(TRect{10, 0, 40, 40}, 1);
    Scope->DrawWaveInterpolated(b.DIB.get(), 10, 4.0, 20, 15, kTrace, 256, 0);
    Int32 top, bottom;
    b.Extent(10, 40, top, bottom);
    EXPECT_GE(top, 19); // a flat line on the centre
    EXPECT_LE(bottom, 21);
    EXPECT_TRUE(b.UnchangedOutside(TRect{10, 0, 40, 40}));
    s->Detach();
}

// The lane layout: the threshold picks the drawer, a mono sample stays one
// lane with the split on, a stereo sample gets a lane per channel.
TEST_F(ScopeTest, DrawWaveLanesAndDrawerChoice) {
    auto sine = [](Int32 i, Int32 c) { return Single((c == 0 ? 0.9 : 0.4) * std::sin(0.3 * i)); };
    const TRect r{0, 0, 40, 31};
    auto reference = [&](TWAVSample* s, TDrawer d, Int8 channel, Double centre, Double half) {
        TGuardedDIB b(40, 31);
        ((*Scope).*d)(b.DIB.get(), 0, Double(s->Length) / 40, centre, half, Scope->FLineColorARGB, 256, channel);
        return b.Pixels();
    };
    Scope->FMinMaxThreshold = 2.0f;
    Scope->SetLineColor(0x0000FF); // red as TColor
    EXPECT_EQ(Scope->FLineColorARGB, 0xFFFF0000u);
    struct Case {
        Int32 Channels, Frames;
        bool Split;
        TDrawer Expected;
    } cases[] = {
        {2, 80, false, kMinMax},       // 2.0 frames per pixel: min/max spans
        {2, 60, false, kInterpolated}, // 1.5: the interpolated curve
        {1, 80, true, kMinMax},        // mono with the split: one lane of both channels
        {1, 60, true, kInterpolated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Channels << " channels, " << c.Frames << " frames");
        TOwned<TWAVSample> s = MakeSample(c.Channels, c.Frames, sine);
        Scope->SetSample(s.get());
        Scope->SetStereoSplit(c.Split);
        TGuardedDIB b(40, 31);
        Scope->DrawWave(b.DIB.get(), r, Scope->FLineColorARGB);
        EXPECT_EQ(b.Pixels(), reference(s.get(), c.Expected, -1, 15, 15));
    }
    // Stereo split: Half = ((31 - 1) div 2 - 1) / 2 = 7, centres 7 and 23.
    TOwned<TWAVSample> s = MakeSample(2, 80, sine);
    Scope->SetSample(s.get());
    Scope->SetStereoSplit(true);
    TGuardedDIB b(40, 31), lanes(40, 31);
    Scope->DrawWave(b.DIB.get(), r, Scope->FLineColorARGB);
    Scope->DrawWaveMinMax(lanes.DIB.get(), 0, 2.0, 7, 7, Scope->FLineColorARGB, 256, 0);
    Scope->DrawWaveMinMax(lanes.DIB.get(), 0, 2.0, 23, 7, Scope->FLineColorARGB, 256, 1);
    EXPECT_EQ(b.Pixels(), lanes.Pixels());
}

// Summaries of 96-frame blocks: used from 120 frames per column, the
// coarse way (whole touched blocks) only from 288 with a negative step.
TEST_F(ScopeTest, MipMapUseAndCoarseThreshold) {
    // A quiet tone with one spike just after the frames of pixel 10, in a
    // block that pixel 10's range touches: only whole touched blocks show
    // the spike in pixel 10's column.
    Scope->FHalfPixelColumns = false;
    struct Case {
        Double SamplesPerPixel;
        bool Summary, Coarse;
    } cases[] = {{100, false, false}, {200, true, false}, {287, true, false}, {300, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.SamplesPerPixel);
        const Int32 spike = Int32(11 * c.SamplesPerPixel) + 10;
        TOwned<TWAVSample> s = MakeSample(1, Int32(c.SamplesPerPixel * 24), [&](Int32 i, Int32) {
            return Single(i == spike ? 0.95 : 0.1 * std::sin(0.2 * i));
        });
        Scope->SetSample(s.get());
        auto draw = [&](Int32 step) {
            Scope->FMipMapStep = step;
            TGuardedDIB b(20, 40);
            Scope->DrawWaveMinMax(b.DIB.get(), 0, c.SamplesPerPixel, 20, 19, kTrace, 256, -1);
            return b.Pixels();
        };
        const std::vector<TPixel> exact = draw(0);
        EXPECT_TRUE(s->MipMaps.empty());
        const std::vector<TPixel> mayCoarse = draw(-96);
        EXPECT_EQ(!s->MipMaps.empty(), c.Summary);
        if (!s->MipMaps.empty()) {
            EXPECT_EQ(s->MipMaps[0].Step, 96);
        }
        EXPECT_EQ(draw(96), exact); // whole blocks inside the range change nothing
        EXPECT_EQ(mayCoarse != exact, c.Coarse);
    }
}

// A trace across hundreds of columns, whose draws reach the columns in many
// batches, gives each column what a draw clipped to a few columns around it
// gives: stripes of 7 columns, whose draws all fit one batch, put together.
TEST_F(ScopeTest, WideMinMaxTraceMatchesItsStripes) {
    TOwned<TWAVSample> s = MakeSample(2, 900, [](Int32 i, Int32 c) {
        return Single((c ? 0.5 : 0.7) * std::sin(2 * kPi * (c ? 660 : 440) * i / 44100.0));
    });
    Scope->SetSample(s.get());
    for (const bool half : {true, false}) {
        SCOPED_TRACE(half ? "half-pixel columns" : "whole columns");
        Scope->FHalfPixelColumns = half;
        const Int32 w = 300, h = 60;
        const Double spp = 900.0 / w;
        TGuardedDIB whole(w, h), stripes(w, h);
        Scope->DrawWaveMinMax(whole.DIB.get(), 0, spp, 30, 29, kTrace, 256, -1);
        for (Int32 x = 0; x < w; x += 7) {
            stripes.DIB->SetClip(MakeRect(x, 0, std::min(x + 7, w), h), 3);
            Scope->DrawWaveMinMax(stripes.DIB.get(), 0, spp, 30, 29, kTrace, 256, -1);
        }
        Int32 top = 0, bottom = 0;
        whole.Extent(w - 10, w, top, bottom);
        EXPECT_LT(top, bottom); // the trace reaches the right edge
        EXPECT_EQ(whole.Pixels(), stripes.Pixels());
        EXPECT_TRUE(whole.GuardsIntact());
    }
    Scope->SetSample(nullptr);
}

// The pinch envelope scales each column; past its end the last factor holds.
TEST_F(ScopeTest, PinchEnvelopeShorterThanTheView) {
    TOwned<TWAVSample> s = MakeSample(1, 400, [](Int32 i, Int32) { return i % 2 ? 0.8f : -0.8f; });
    Scope->SetSample(s.get());
    Scope->FHalfPixelColumns = false;
    for (TDrawer d : {kMinMax, kInterpolated}) {
        SCOPED_TRACE(d == kMinMax ? "min/max" : "interpolated");
        auto draw = [&](Double scale) {
            TGuardedDIB b(20, 40);
            ((*Scope).*d)(b.DIB.get(), 0, d == kMinMax ? 4.0 : 1.0, 20, scale, kTrace, 256, 0);
            return b;
        };
        Scope->FPinchEnvelope.clear();
        TGuardedDIB half = draw(8), quarter = draw(4);
        // Base = max(X0, ClipLeft) - 2: column c takes entry c + 2.
        Scope->FPinchEnvelope = {0.5f, 0.5f, 0.5f, 0.25f};
        TGuardedDIB pinched = draw(16);
        Scope->FPinchEnvelope.clear();
        for (Int32 y = 0; y < 40; ++y) {
            ASSERT_EQ(pinched.At(0, y), half.At(0, y)) << y;
            for (Int32 x = 3; x < 20; ++x) ASSERT_EQ(pinched.At(x, y), quarter.At(x, y)) << x << "," << y;
        }
    }
}

// Placed on a form the scope draws into its own picture: the lower half
// keeps the clean background, the upper half gets the wave and the region
// flags.
TEST_F(ScopeTest, PictureAndRegionMarks) {
    TOwned<TWAVSample> s = MakeSample(1, 40, [](Int32, Int32) { return 0.0f; });
    TWAVRegion region;
    region.Start = 10;
    region.End = 29;
    s->Regions.push_back(region);
    Scope->FPicture = New<TDIB>(1, 1, 32, true);
    Scope->SetBounds(0, 0, 40, 20);
    ASSERT_EQ(Scope->FPicture->GetWidth(), 40);
    ASSERT_EQ(Scope->FPicture->GetHeight(), 40);
    EXPECT_EQ(Scope->FLaneHeight, 20);
    Scope->SetSample(s.get());
    Scope->FPicture->FillRect(TRect{0, 20, 40, 40}, kGround, 256);
    Scope->Redraw(false);
    TDIB* p = Scope->FPicture;
    const TPixel red = RegionColors[0], darker = 0xFFD70000;
    // Flags of 3 rows (3 design pixels at 96 dpi): row 0 three pixels wide,
    // then one narrower with a third-opacity tip.
    for (Int32 x = 10; x < 13; ++x) EXPECT_EQ(p->ReadPixel(x, 0), red) << x;
    for (Int32 x = 27; x < 30; ++x) EXPECT_EQ(p->ReadPixel(x, 0), darker) << x;
    EXPECT_EQ(p->ReadPixel(13, 0), kGround);
    EXPECT_EQ(p->ReadPixel(11, 1), red);
    EXPECT_NE(p->ReadPixel(12, 1), red);
    EXPECT_NE(p->ReadPixel(12, 1), kGround);
    EXPECT_EQ(p->ReadPixel(10, 4), kGround); // below the flag
    EXPECT_EQ(p->ReadPixel(20, 9), 0xFFFFFFFF); // the silent trace on the centre line
    EXPECT_EQ(p->ReadPixel(20, 30), kGround); // the background half untouched
    Scope->ClearSample(false);
    EXPECT_EQ(Scope->Sample(), nullptr);
}

// The dormant spectrogram display: one palette colour per pixel of the view.
TEST_F(ScopeTest, SpectrogramDisplay) {
    TOwned<TWAVSample> s = MakeSample(1, 2000, [](Int32 i, Int32) { return Single(0.5 * std::sin(0.9 * i)); });
    Scope->SetSample(s.get());
    Scope->FDisplayMode = 1;
    for (Int32 i = 0; i <= 256; ++i) Scope->FPalette.push_back(0xFF000000u | Cardinal(i));
    Scope->SetBounds(0, 0, 20, 10); // Resize asks for min((3 x 10 + 3) div 2, 2048) = 16
    EXPECT_EQ(Scope->FResolution, 16);
    TGuardedDIB b(24, 14);
    b.DIB->SetClipRect(TRect{2, 2, 22, 12}, 1);
    Scope->DrawWave(b.DIB.get(), TRect{2, 2, 22, 12}, kTrace);
    EXPECT_TRUE(b.UnchangedOutside(TRect{2, 2, 22, 12}));
    EXPECT_TRUE(b.GuardsIntact());
    Int32 bright = 0;
    for (Int32 y = 2; y < 12; ++y)
        for (Int32 x = 2; x < 22; ++x) {
            ASSERT_EQ(b.At(x, y) & 0xFFFFFE00u, 0xFF000000u) << x << "," << y; // a palette entry
            bright += (b.At(x, y) & 0x1FF) > 128;
        }
    EXPECT_GT(bright, 0);
}

// ---------------------------------------------------------------------------
// Spectrum analysis

TEST_F(ScopeTest, AnalysisSizeAndBank) {
    EXPECT_EQ(Scope->GetFFTLength(), 0); // no bank yet
    Scope->SetAnalysisSize(5, 0);
    EXPECT_EQ(Scope->FResolution, 8);
    EXPECT_EQ(Scope->GetFFTLength(), 16);
    EXPECT_EQ(Scope->FFFTLength, 16);
    ASSERT_NE(Scope->FFFTBank, nullptr);
    EXPECT_EQ(Scope->FFFTBank->FMembers.size(), 1u);

    Scope->SetAnalysisSize(1024, 512);
    EXPECT_EQ(Scope->GetFFTLength(), 2048);
    ASSERT_EQ(Scope->FFFTBank->FMembers.size(), 2u);
    Scope->FFFTBank->SetWindows(2048, 6, 16);
    TFFTBank* bank = Scope->FFFTBank;
    Scope->FEnhancedFrequency = true;
    Scope->SetAnalysisSize(1024, 512);
    EXPECT_EQ(Scope->FFFTBank, bank); // kept, only its windows freed
    EXPECT_LE(bank->FMembers[0]->FWindowLength, 0);
    EXPECT_EQ(bank->FReassign, 1);

    // The split releases the bank in the waveform mode; the owner sets the
    // size again.
    Scope->SetStereoSplit(true);
    EXPECT_EQ(Scope->FFFTBank, nullptr);
    EXPECT_EQ(Scope->GetFFTLength(), 0);
    EXPECT_TRUE(Scope->FBandTable.empty());
    Single levels[3] = {7, 7, 7};
    TOwned<TWAVSample> s = MakeSample(2, 4096, [](Int32 i, Int32) { return Single(std::sin(0.1 * i)); });
    Scope->SetSample(s.get());
    Scope->AnalyzeSpectrum(0, 4095, 0, levels, 3);
    EXPECT_EQ(levels[0], 7); // nothing without a bank
    Scope->SetAnalysisSize(1024, 512);
    EXPECT_EQ(Scope->GetFFTLength(), 2048);
    Scope->SetAnalysisSize(0, 0);
    EXPECT_EQ(Scope->GetFFTLength(), 0);
}

TEST_F(ScopeTest, FrameCountsAndOffsets) {
    EXPECT_EQ(THQWAVScope::FrameOffsets(4096, 4096, 16384), std::vector<Int32>{0}); // Round(3 - 2) = 1
    EXPECT_EQ(THQWAVScope::FrameOffsets(8192, 4096, 4096), std::vector<Int32>{0}); // at most one
    const std::vector<Int32> o = THQWAVScope::FrameOffsets(8192, 1024, 16384); // Round(24 - 2) clamped to 16
    ASSERT_EQ(o.size(), 16u);
    EXPECT_EQ(o.front(), -3584);
    EXPECT_EQ(o.back(), 3584);
    EXPECT_EQ(o[1], -3106); // step min(7168 / 15, 512) = 477.87
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(o[i], -o[15 - i]);
}

TEST_F(ScopeTest, SilentBlockLevels) {
    TOwned<TWAVSample> s = MakeSample(2, 8192, [](Int32, Int32) { return 0.0f; });
    Scope->SetSample(s.get());
    Scope->FAveragingSpan = 16384;
    for (bool reassign : {false, true}) {
        SCOPED_TRACE(reassign);
        Scope->FEnhancedFrequency = reassign;
        Scope->SetAnalysisSize(512, 0);
        std::vector<Single> levels(50, 7.0f);
        Scope->AnalyzeSpectrum(0, 8191, 0, levels.data(), 50);
        for (Single v : levels) EXPECT_FLOAT_EQ(v, reassign ? 1 - 140 / 96.0f : 0.0f);
        // A block entirely after the sample reads as silence too.
        std::fill(levels.begin(), levels.end(), 7.0f);
        Scope->AnalyzeSpectrum(20000, 28191, 0, levels.data(), 50);
        for (Single v : levels) EXPECT_FLOAT_EQ(v, reassign ? 1 - 140 / 96.0f : 0.0f);
    }
}

TEST_F(ScopeTest, NaturalWeighting) {
    TOwned<TWAVSample> s = MakeSample(2, 16, [](Int32, Int32) { return 0.0f; });
    Scope->SetSample(s.get());
    Scope->FNaturalWeighting = true;
    Scope->SetAnalysisSize(2048, 0); // FFT length 4096 at 44.1 kHz
    Scope->SetBandPositions(100, nullptr);
    ASSERT_EQ(Scope->FWeighting.size(), 2049u);
    for (Int32 k : {0, 1, 42, 127, 2048})
        EXPECT_NEAR(Scope->FWeighting[size_t(k)], 32.0 * (k + 1) / 4096, 1e-6 * (k + 1)) << k;
    Scope->FNaturalWeighting = false;
    Scope->SetBandPositions(100, nullptr);
    EXPECT_TRUE(Scope->FWeighting.empty());
}

TEST_F(ScopeTest, BandTable) {
    Scope->SetAnalysisSize(512, 0); // FFT 1024, Half 512
    // Edges: DC, 0.512 bins (narrower than a bin), the same again, then wide.
    const Single positions[] = {0.0f, 0.001f, 0.001f, 0.5f, 1.0f};
    Scope->SetBandPositions(5, positions);
    ASSERT_EQ(Scope->FBandTable.size(), 5u);
    struct Want {
        Int32 Lo, Hi, Count;
        Single WLo, WHi;
    } want[] = {
        {0, 1, 0, 1.0f, 0.0f},     // row 0: DC
        {0, 1, 0, 0.488f, 0.512f}, // one whole bin below its edge 1.512
        {0, 1, 0, 0.488f, 0.512f}, // an equal edge still spans a bin
        {1, 257, 255, 0, 0},       // 1.512 .. 257
        {257, 513, 255, 0, 0},     // 257 .. 513: up to the top
    };
    for (Int32 row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        const TSpecLineProp& e = Scope->FBandTable[size_t(4 - row)];
        EXPECT_EQ(e.Lo, want[row].Lo);
        EXPECT_EQ(e.Hi, want[row].Hi);
        EXPECT_EQ(e.Count, want[row].Count);
        if (row < 3) {
            EXPECT_NEAR(e.WLo, want[row].WLo, 1e-5);
            EXPECT_NEAR(e.WHi, want[row].WHi, 1e-5);
        }
        EXPECT_NEAR(e.WLo + e.WHi + e.Count * e.WMid, 1.0, 1e-5);
    }
    // One row: a single band from DC to the top, evenly spaced or through a
    // frequency axis.
    TFreqScale axis{};
    axis.Setup(20, 22050, 0.7, 0);
    for (bool curve : {false, true}) {
        SCOPED_TRACE(curve);
        if (curve) {
            Scope->SetFrequencyCurve(1, &axis);
        } else {
            Scope->SetBandPositions(1, nullptr);
        }
        ASSERT_EQ(Scope->FBandTable.size(), 1u);
        const TSpecLineProp& e = Scope->FBandTable[0];
        EXPECT_EQ(e.Lo, 0);
        EXPECT_EQ(e.Hi, 513);
        EXPECT_EQ(e.Count, 512);
        EXPECT_NEAR(e.WLo, 1.0f / 513, 1e-7);
    }
    TOwned<TWAVSample> s = MakeSample(1, 2048, [](Int32 i, Int32) { return Single(0.5 * std::sin(0.7 * i)); });
    Scope->SetSample(s.get());
    Single level = 7;
    Scope->AnalyzeSpectrum(0, 2047, 0, &level, 1);
    EXPECT_TRUE(std::isfinite(level));
    EXPECT_GT(level, 0.5f);
}

// A sine on a bin's centre lights the row of the band holding the bin; rows
// clear of the window's main lobe stay 60 dB lower; twice the amplitude
// adds 6.02 dB. With reassignment an off-bin sine lands in its own row.
TEST_F(ScopeTest, SineRows) {
    constexpr Int32 fftHalf = 1024, rows = 200, frames = 8192;
    constexpr Double bin = 101;
    Scope->FAveragingSpan = 16384;
    auto analyse = [&](Double amplitude, Double binPos, bool reassign) {
        return SineRowLevels(amplitude, binPos, fftHalf, frames, rows, reassign);
    };
    // The row whose band weights bin 101 most.
    Scope->SetAnalysisSize(fftHalf, 0);
    Scope->SetBandPositions(rows, nullptr);
    Int32 expected = -1;
    Single best = 0;
    for (Int32 row = 0; row < rows; ++row) {
        const TSpecLineProp& e = Scope->FBandTable[size_t(rows - 1 - row)];
        const Int32 k = Int32(bin);
        const Single w = k == e.Lo ? e.WLo : k == e.Hi ? e.WHi : (k > e.Lo && k < e.Hi) ? 1.0f : 0.0f;
        if (w > best) best = w, expected = row;
    }
    ASSERT_EQ(expected, 20);

    const std::vector<Single> one = analyse(0.25, bin, false), two = analyse(0.5, bin, false);
    const Int32 peak = Int32(std::max_element(one.begin(), one.end()) - one.begin());
    EXPECT_EQ(peak, expected);
    EXPECT_NEAR((two[size_t(peak)] - one[size_t(peak)]) * 96, 20 * std::log10(2.0), 0.01);
    // Kaiser (16) main lobe: a few bins either side; bands are ~5 bins wide.
    for (Int32 row = 0; row < rows; ++row) {
        if (std::abs(row - peak) >= 3) {
            EXPECT_LE(one[size_t(row)], one[size_t(peak)] - 60 / 96.0f) << row;
        }
    }

    const std::vector<Single> off = analyse(0.25, bin + 0.3, true);
    EXPECT_EQ(Int32(std::max_element(off.begin(), off.end()) - off.begin()), expected);
    // A quarter-amplitude sine at 0 dB gain: well inside the range.
    EXPECT_GT(one[size_t(peak)], 0.5f);
    EXPECT_LT(one[size_t(peak)], 1.0f);
}

// The absolute level of a sine on a bin's centre, one row per bin: its bin
// holds the windowed peak power A^2 W / 4 (W the window's length, the FFT
// length here); the Kaiser path sums the 8 frames and the gain divides by
// them, the Blackman-Harris (reassignment) path keeps their maximum. So at
// 2048 points and 44100 Hz the level is 1 + 10 log10(2 A^2 / k) / 96, with
// k = 1 for Kaiser and k = 8 frames for Blackman-Harris.
TEST_F(ScopeTest, ABinCentredSineGivesItsLevelInBothWindows) {
    constexpr Int32 fftHalf = 1024, rows = fftHalf + 1, frames = 8192, bin = 101;
    Scope->FAveragingSpan = 16384;
    for (bool reassign : {false, true})
        for (Double dbfs : {-6.0, -30.0}) {
            SCOPED_TRACE(testing::Message() << (reassign ? "Blackman-Harris " : "Kaiser ") << dbfs << " dBFS");
            const Double a = std::pow(10.0, dbfs / 20);
            const std::vector<Single> levels = SineRowLevels(a, bin, fftHalf, frames, rows, reassign);
            const Double want = 1 + 10 * std::log10(2 * a * a / (reassign ? 8 : 1)) / 96;
            EXPECT_NEAR(levels[bin], want, 0.05 / 96); // 0.05 dB
            EXPECT_EQ(Int32(std::max_element(levels.begin(), levels.end()) - levels.begin()), bin);
        }
}

// With reassignment, rows outnumbering the bins ("32 bands" on a curved
// axis over 300 rows): a sine's power lands at its own row high up the axis,
// not piled up at the row of the last bin or at the top row.
TEST_F(ScopeTest, ReassignedRowsBeyondTheBinsKeepTheirPlace) {
    constexpr Int32 rows = 300, frames = 4096;
    TFreqScale axis{};
    axis.Setup(20, 22050, 0.7, 0);
    for (Double f : {11025.0, 16537.5}) { // bins 16 and 24 of 32
        SCOPED_TRACE(f);
        TOwned<TWAVSample> s = MakeSample(2, frames, [&](Int32 i, Int32) { return Single(0.5 * std::sin(2 * kPi * f * i / 44100)); });
        Scope->SetSample(s.get());
        Scope->FEnhancedFrequency = true;
        Scope->SetAnalysisSize(32, 0);
        ASSERT_EQ(Scope->GetFFTLength(), 64);
        Scope->SetFrequencyCurve(rows, &axis);
        std::vector<Single> levels(rows);
        Scope->AnalyzeSpectrum(0, frames - 1, 0, levels.data(), rows);
        Scope->SetSample(nullptr);
        const Int32 want = Round(axis.FreqToPos(f) * (rows - 1));
        const Int32 peak = Int32(std::max_element(levels.begin(), levels.end()) - levels.begin());
        EXPECT_NEAR(peak, want, 2);
        ASSERT_GT(want, 100);
        // Far below the sine's row (where a clamp at the bin count would
        // stack the upper bins) and at the top the rows stay well down.
        for (Int32 r : {28, 29, 30, 31, 32, rows - 1}) EXPECT_LT(levels[size_t(r)], levels[size_t(peak)] - 30 / 96.0f) << r;
    }
}

} // namespace

// The drawers' pixels over a table of settings on a ground of random
// pixels: the digest of each case as the drawers gave it when every column
// draw went to the bitmap on its own, so a faster way of writing the rows
// must come out the same to the byte.
TEST_F(ScopeTest, DrawersKeepTheirPixelsToTheByte) {
    auto digest = [](const std::vector<TPixel>& Mem) { // FNV-1a over the pixels and the guards
        UInt64 h = 14695981039346656037ull;
        for (TPixel p : Mem) h = (h ^ p) * 1099511628211ull;
        return h;
    };
    // Two tones, noise, a stretch of square wave (tall columns), a spike
    // past full scale; the broken sample adds NaN and infinities.
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    auto signal = [&](bool Broken) {
        return MakeSample(2, 4000, [&, Broken](Int32 i, Int32 c) {
            if (Broken && i % 97 == 13) return c ? std::numeric_limits<Single>::infinity() : std::nanf("");
            if (Broken && i % 89 == 7) return -std::numeric_limits<Single>::infinity();
            if (i == 2500) return 1.5f;
            if (i >= 1000 && i < 1300) return ((i / 37) % 2 ? 0.9f : -0.9f) + noise(rng);
            const Double t = i / 44100.0;
            return Single((c ? 0.5 * std::sin(2 * kPi * 660 * t) : 0.7 * std::sin(2 * kPi * 440 * t)) + noise(rng));
        });
    };
    TOwned<TWAVSample> plain = signal(false), broken = signal(true);
    struct Case {
        const char* Name;
        TDrawer Drawer;
        bool HalfPixels;
        Byte Gamma;
        Int32 MipMap;
        Double SamplesPerPixel;
        Int64 X0;
        Int32 Opacity;
        Int8 Channel;
        Int32 Height; // lane scale is a third of it
        bool Pinch, Clip, Add, Broken;
        UInt64 Digest;
    } cases[] = {
        {"half pixels, both channels", kMinMax, true, 1, -96, 3.3, 0, 256, -1, 90, false, false, false, false, 0x67d10ba7b600a7c5},
        {"half pixels, translucent", kMinMax, true, 1, -96, 3.3, 0, 200, -1, 90, false, false, false, false, 0xfa86f9e058ecf9eb},
        {"half pixels, tall, under a pixel per frame", kMinMax, true, 1, -96, 0.85, 0, 256, -1, 300, false, false, false, false, 0x8eb9bde2f2ef8aba},
        {"whole pixels, table 1, left", kMinMax, false, 1, 0, 3.3, 0, 256, 0, 90, false, false, false, false, 0x71353c9a0bd877e2},
        {"whole pixels, table 2, right, translucent", kMinMax, false, 2, 0, 0.6, 0, 170, 1, 90, false, false, false, false, 0x3c9011742bd97055},
        {"whole pixels, table 3, summaries", kMinMax, false, 3, -96, 150, 0, 256, -1, 90, false, false, false, false, 0xb3d003ee956b35f9},
        {"half pixels, coarse summaries", kMinMax, true, 1, -96, 400, 0, 256, -1, 90, false, false, false, false, 0x8eec8972b9378c4f},
        {"half pixels, far left, clipped, pinched", kMinMax, true, 1, -96, 1.3, -50, 230, 0, 90, true, true, false, false, 0xe73d824037be74c4},
        {"whole pixels, clipped, pinched", kMinMax, false, 1, 0, 2.2, 7, 256, -1, 90, true, true, false, false, 0x213940e9cf114646},
        {"half pixels, additive pen", kMinMax, true, 1, -96, 3.3, 0, 256, -1, 90, false, false, true, false, 0x4da5a54d50850957},
        {"whole pixels, additive pen", kMinMax, false, 2, 0, 3.3, 0, 140, 0, 90, false, false, true, false, 0xcdfd13fbdab66e63},
        {"half pixels, broken audio", kMinMax, true, 1, -96, 3.3, 0, 256, -1, 90, false, false, false, true, 0xea11707a1d891d08},
        {"whole pixels, broken audio, summaries", kMinMax, false, 1, -96, 130, 0, 256, 0, 90, false, false, false, true, 0x5d9a739d95adb315},
        {"interpolated, table 1", kInterpolated, false, 1, 0, 0.5, 0, 256, -1, 90, false, false, false, false, 0x7f4ae0035ae823c2},
        {"interpolated, table 0, translucent, tall", kInterpolated, false, 0, 0, 1.5, 0, 180, 0, 300, false, false, false, false, 0x23d8c576b9ff9531},
        {"interpolated, clipped, pinched", kInterpolated, false, 3, 0, 0.9, -20, 256, 1, 90, true, true, false, false, 0x1c751f8b7612f1d2},
        {"interpolated, additive pen", kInterpolated, false, 1, 0, 0.7, 0, 256, -1, 90, false, false, true, false, 0xbe495b745f7c8aad},
    };
    constexpr Int32 W = 160;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGuardedDIB b(W, c.Height);
        std::mt19937 ground(7);
        for (Int32 y = 0; y < c.Height; ++y)
            for (Int32 x = 0; x < W; ++x) {
                const Cardinal a = ground() & 255, v = Cardinal(ground());
                TPixel p = a << 24;
                for (Int32 i = 0; i < 3; ++i) p |= (((v >> (8 * i)) & 255) * a / 255) << (8 * i);
                b.At(x, y) = p;
            }
        const UInt64 before = digest(b.Mem);
        if (c.Clip) b.DIB->SetClipRect(TRect{9, 5, W - 13, c.Height - 4}, 1);
        if (c.Add) b.DIB->SetPenMode(pmAdd);
        Scope->FHalfPixelColumns = c.HalfPixels;
        Scope->FGammaIndex = c.Gamma;
        Scope->FMipMapStep = c.MipMap;
        Scope->FPinchEnvelope.clear();
        if (c.Pinch)
            for (Int32 i = 0; i < W; ++i) Scope->FPinchEnvelope.push_back(Single(0.4 + 0.6 * std::sin(i * 0.05) * std::sin(i * 0.05)));
        Scope->SetSample(c.Broken ? broken.get() : plain.get());
        ((*Scope).*(c.Drawer))(b.DIB.get(), c.X0, c.SamplesPerPixel, c.Height / 2.0, c.Height / 3.0, 0xF0E0C0A0u,
                               c.Opacity, c.Channel);
        EXPECT_TRUE(b.GuardsIntact());
        const UInt64 h = digest(b.Mem);
        EXPECT_NE(h, before); // something was drawn
        EXPECT_EQ(h, c.Digest) << std::hex << "0x" << h;
    }
    Scope->SetSample(nullptr);
}
