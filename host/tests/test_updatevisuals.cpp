// The per-frame update: meter ballistics in Peak mode, the silence fade,
// spectrogram columns and Hold, through the editor stand-in.
#include <cmath>
#include <limits>
#include <vector>

#include "DIB.h"
#include "PlugTestKit.h"
#include "WAV.h"
#include "WAVMonitor.h"

namespace {

std::vector<Single> Steady(Int32 Frames, Single Left, Single Right) {
    std::vector<Single> v(size_t(Frames) * 2);
    for (Int32 i = 0; i < Frames; ++i) v[2 * i] = Left, v[2 * i + 1] = Right;
    return v;
}

class UpdateVisualsTest : public TestPlugTest {
  protected:
    // An instance at 44100 Hz in View, with the editor's settings applied.
    TTestPlug* MakeIn(Int32 View, const TAnalysisSettings& S = {}) {
        auto* e = new TEditorDouble;
        e->Settings = S;
        Editor = e;
        TTestPlug* p = Make(0x77, e);
        p->HostCommand(PC_SampleRate, 0, 44100);
        p->SetViewMode(View);
        p->ConfigureAnalysis();
        return p;
    }
    // Frames of audio, then one display frame.
    static void Feed(TTestPlug* P, const std::vector<Single>& Audio) {
        P->RenderEffect(Audio.data(), nullptr, Int32(Audio.size() / 2));
        P->UpdateVisuals();
    }
    TEditorDouble* Editor = nullptr;
};

TEST_F(UpdateVisualsTest, PeakDecayFallsByItsRatePerFrameOfAudio) {
    TTestPlug* p = MakeIn(2);
    ASSERT_EQ(p->FMonitor->FHop, 882);
    Feed(p, Steady(882, 1.0f, -0.5f));
    EXPECT_FLOAT_EQ(p->FMeters[0].Displayed, 1.0f);
    EXPECT_FLOAT_EQ(p->FMeters[1].Displayed, 0.5f);
    EXPECT_FLOAT_EQ(p->FMeters[0].Peak, 1.0f);
    const Single step = 882.0f * 1000 / (44100.0f * 750);
    EXPECT_NEAR(step, 0.0267f, 1e-4f);
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        Feed(p, Steady(882, 0.0f, 0.0f));
        EXPECT_NEAR(p->FMeters[0].Displayed, 1.0f - k * step, 1e-5f);
        EXPECT_NEAR(p->FMeters[1].Displayed, 0.5f - k * step, 1e-5f);
    }
    // A louder block lifts the bar at once.
    Feed(p, Steady(882, 0.95f, 0.0f));
    EXPECT_FLOAT_EQ(p->FMeters[0].Displayed, 0.95f);
    // Two frames' worth in one update decay by twice the step.
    const Single before = p->FMeters[0].Displayed;
    Feed(p, Steady(1764, 0.0f, 0.0f));
    EXPECT_NEAR(p->FMeters[0].Displayed, before - 2 * step, 1e-5f);
}

TEST_F(UpdateVisualsTest, HoldLineInfiniteNoneAndTimed) {
    struct Case {
        const char* Name;
        Int32 HoldMs;
    };
    for (const Case c : {Case{"infinite", 5001}, Case{"none", 0}, Case{"timed 100 ms", 100}}) {
        SCOPED_TRACE(c.Name);
        TAnalysisSettings s;
        s.MeterHold = c.HoldMs;
        s.MeterSpeed = 10; // the bar follows each block, so the line shows alone
        TTestPlug* p = MakeIn(2, s);
        std::vector<Single> hold;
        const Single levels[] = {0.5f, 0.8f, 0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        for (Single v : levels) {
            Feed(p, Steady(882, v, v));
            hold.push_back(p->FMeters[0].HoldLevel);
            EXPECT_EQ(p->FMeters[0].HoldLevel, p->FMeters[1].HoldLevel);
        }
        if (c.HoldMs == 5001) {
            // Only rises: it stays at the loudest level.
            for (size_t i = 1; i < hold.size(); ++i) EXPECT_EQ(hold[i], 0.8f) << i;
            EXPECT_EQ(hold[0], 0.5f);
        } else if (c.HoldMs == 0) {
            for (Single h : hold) EXPECT_EQ(h, 0.0f);
        } else {
            // 0.2 of the hold time goes per 882 frames: flat for five frames
            // after the 0.8 peak, then falling by the cube of the overshoot
            // until it rests at 0.
            EXPECT_EQ(hold[0], 0.5f);
            for (int i = 1; i <= 6; ++i) EXPECT_NEAR(hold[i], 0.8f, 1e-5f) << i;
            const Single expect[] = {0.792f, 0.728f, 0.512f, 0.0f};
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(hold[7 + k], expect[k], 1e-4f) << k;
        }
        Release(p);
    }
}

TEST_F(UpdateVisualsTest, NonFiniteAudioGivesFiniteMeters) {
    TTestPlug* p = MakeIn(2);
    const Single nan = std::numeric_limits<Single>::quiet_NaN(), inf = std::numeric_limits<Single>::infinity();
    auto block = Steady(882, 0.5f, 0.25f);
    block[100] = nan, block[301] = nan;
    Feed(p, block);
    EXPECT_FLOAT_EQ(p->FMeters[0].Displayed, 0.5f);
    EXPECT_FLOAT_EQ(p->FMeters[1].Displayed, 0.25f);
    block = Steady(882, 0.0f, 0.0f);
    block[10] = inf, block[11] = -inf;
    Feed(p, block);
    for (const TMeterChannelState& m : p->FMeters) {
        EXPECT_EQ(m.Peak, std::numeric_limits<Single>::max());
        EXPECT_TRUE(std::isfinite(m.Displayed));
        EXPECT_TRUE(std::isfinite(m.HoldLevel));
    }
}

TEST_F(UpdateVisualsTest, SilenceFadeCountdownAndRate) {
    TAnalysisSettings s;
    s.SilenceFade = 100; // 4410 frames
    TTestPlug* p = MakeIn(0, s);
    ASSERT_EQ(p->FMonitor->FHop, 441);
    ASSERT_EQ(p->FSilenceFrames, 4410);
    Feed(p, Steady(882, 0.5f, 0.5f));
    EXPECT_EQ(p->FSilenceCountdown, 4410);
    // The next window still holds loud frames; then ten silent ones use the
    // countdown up, and the fade starts when it reaches -441.
    Feed(p, Steady(441, 0.0f, 0.0f));
    EXPECT_EQ(p->FSilenceCountdown, 4410);
    for (int k = 0; k < 10; ++k) Feed(p, Steady(441, 0.0f, 0.0f));
    EXPECT_TRUE(Editor->Fades.empty());
    Feed(p, Steady(441, 0.0f, 0.0f));
    ASSERT_EQ(Editor->Fades.size(), 1u);
    EXPECT_EQ(Editor->Fades[0], 255 - 4); // Round(882 x 200 / 44100)
    for (int k = 0; k < 200; ++k) Feed(p, Steady(441, 0.0f, 0.0f));
    // Every 441 frames about two of the opacity go, down to hidden.
    for (size_t i = 1; i < Editor->Fades.size(); ++i) {
        EXPECT_LT(Editor->Fades[i], Editor->Fades[i - 1]);
        EXPECT_LE(Editor->Fades[i - 1] - Editor->Fades[i], 3);
    }
    EXPECT_EQ(Editor->Fades.back(), 0);
    EXPECT_EQ(Editor->Opacity, 0);
    // Sound brings the window back at full opacity.
    const Int32 restores = Editor->Restores;
    Feed(p, Steady(441, 0.5f, 0.0f));
    EXPECT_EQ(Editor->Restores, restores + 1);
    EXPECT_EQ(Editor->Opacity, 255);
    EXPECT_EQ(p->FSilenceCountdown, 4410);
}

TEST_F(UpdateVisualsTest, NoFadeWhenSolidWithBackgroundOrNoFading) {
    TAnalysisSettings fast;
    fast.SilenceFade = 10;
    TAnalysisSettings never; // at the knob's maximum
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        TTestPlug* p = MakeIn(0, c == 0 ? fast : never);
        Editor->Solid = c == 0;
        Feed(p, Steady(882, 0.5f, 0.5f));
        for (int k = 0; k < 400; ++k) Feed(p, Steady(441, 0.0f, 0.0f)); // 4 s of silence
        EXPECT_TRUE(Editor->Fades.empty());
        EXPECT_EQ(Editor->Opacity, 255);
        Release(p);
    }
    // A countdown near its floor neither wraps nor fades "No fading".
    TTestPlug* p = MakeIn(0, fast);
    p->FSilenceCountdown = TTestPlug::SilenceCountdownFloor + 10;
    Feed(p, Steady(882, 0.0f, 0.0f));
    Feed(p, Steady(441, 0.0f, 0.0f));
    EXPECT_EQ(p->FSilenceCountdown, TTestPlug::SilenceCountdownFloor);
    EXPECT_EQ(Editor->Opacity, 0);
}

class SpectrogramTest : public UpdateVisualsTest {
  protected:
    void SetUp() override {
        UpdateVisualsTest::SetUp();
        Picture = New<TDIB>(300, 4, 32, true);
    }
    void TearDown() override {
        UpdateVisualsTest::TearDown();
        Picture->Free();
    }
    TTestPlug* MakeSpectrum() {
        TTestPlug* p = MakeIn(1);
        Editor->Picture = Picture;
        for (Int32 i = 0; i < 257; ++i) Editor->Palette[i] = 0xFF000000u + TPixel(i);
        return p;
    }
    TDIB* Picture = nullptr;
};

TEST_F(SpectrogramTest, ColumnsFromPaletteEntriesWrapAtTheWidth) {
    TTestPlug* p = MakeSpectrum();
    ASSERT_EQ(p->FMonitor->FHop, 661);
    ASSERT_EQ(p->FMonitor->FWindow, 4096);
    // Row 0 is the lowest and is painted at the bottom; levels outside 0..1
    // and NaN go to the ends of the palette.
    Editor->NextLevels = {-0.5f, 0.25f, 1.0f, 1.7f};
    Editor->WriteColumn = 299;
    Feed(p, Steady(4096, 0.1f, 0.1f));
    EXPECT_EQ(Editor->Analyses, 1);
    EXPECT_EQ(Editor->WriteColumn, 0);
    const TPixel expect[4] = {0xFF000100u, 0xFF000100u, 0xFF000040u, 0xFF000000u};
    for (Int32 y = 0; y < 4; ++y) EXPECT_EQ(Picture->ReadPixel(299, y), expect[y]) << y;
    // Three windows ready: three columns in one update, the view on the last.
    Editor->NextLevels = {std::nanf(""), 0.5f, -std::numeric_limits<Single>::infinity(),
                          std::numeric_limits<Single>::infinity()};
    Feed(p, Steady(3 * 661, 0.1f, 0.1f));
    EXPECT_EQ(Editor->Analyses, 4);
    EXPECT_EQ(Editor->WriteColumn, 3);
    for (Int32 x = 0; x < 3; ++x) {
        EXPECT_EQ(Picture->ReadPixel(x, 0), 0xFF000100u);
        EXPECT_EQ(Picture->ReadPixel(x, 1), 0xFF000000u);
        EXPECT_EQ(Picture->ReadPixel(x, 2), 0xFF000080u);
        EXPECT_EQ(Picture->ReadPixel(x, 3), 0xFF000000u);
    }
    EXPECT_EQ(Editor->ViewedLength, 4096);
    EXPECT_EQ(Editor->Viewed, static_cast<const Single*>(p->FMonitor->FAnalysisBuffer->Data) + 2 * 2 * 661);
}

// The label strip dims what has scrolled under the labels by 0.65: with
// the write column near the picture's end the strip runs across the wrap
// point, and both its pieces (at the end and moved left by the width, at
// the start) are dimmed; nothing else is.
TEST_F(SpectrogramTest, TheLabelStripIsDimmedOnBothSidesOfTheWrap) {
    TTestPlug* p = MakeSpectrum();
    for (Int32 x = 0; x < 300; ++x)
        for (Int32 y = 0; y < 4; ++y) Picture->PlotPixel(x, y, 0xC8C8C8C8u);
    Editor->WriteColumn = 290;
    Editor->BandStart = 5, Editor->BandEnd = 15; // columns 296 .. 305 after the write
    Editor->NextLevels = {0.5f, 0.5f, 0.5f, 0.5f};
    Feed(p, Steady(4096, 0.1f, 0.1f));
    ASSERT_EQ(Editor->WriteColumn, 291);
    const TPixel plain = 0xC8C8C8C8u, dimmed = 0x81818181u; // 200 x 0.65f = 129.99..., cut to 129
    for (Int32 x = 0; x < 300; ++x) {
        SCOPED_TRACE(x);
        if (x == 290) continue; // the new column
        const bool inStrip = x >= 296 || x < 6;
        for (Int32 y = 0; y < 4; ++y) EXPECT_EQ(Picture->ReadPixel(x, y), inStrip ? dimmed : plain) << y;
    }
}

TEST_F(SpectrogramTest, HoldFreezesPictureMetersAndView) {
    TTestPlug* p = MakeSpectrum();
    Editor->NextLevels = {0.5f, 0.5f, 0.5f, 0.5f};
    Feed(p, Steady(4096, 0.1f, 0.1f));
    const Int32 column = Editor->WriteColumn, invalidated = Editor->Invalidations, analyses = Editor->Analyses;
    EXPECT_EQ(invalidated, 1);
    p->AccessParam(0, 1, PA_Set);
    for (int k = 0; k < 5; ++k) Feed(p, Steady(4096, 0.9f, 0.9f));
    EXPECT_EQ(Editor->WriteColumn, column);
    EXPECT_EQ(Editor->Invalidations, invalidated);
    EXPECT_EQ(Editor->Analyses, analyses);
    // The meter view stands still too.
    p->SetViewMode(2);
    p->AccessParam(0, 0, PA_Set);
    Feed(p, Steady(882, 0.7f, 0.7f));
    const TMeterChannelState before = p->FMeters[0];
    p->AccessParam(0, 1, PA_Set);
    for (int k = 0; k < 5; ++k) Feed(p, Steady(882, 0.0f, 0.0f));
    EXPECT_EQ(p->FMeters[0].Displayed, before.Displayed);
    EXPECT_EQ(p->FMeters[0].HoldLevel, before.HoldLevel);
    // Released, the next block moves it again.
    p->AccessParam(0, 0, PA_Set);
    Feed(p, Steady(882, 0.0f, 0.0f));
    EXPECT_LT(p->FMeters[0].Displayed, before.Displayed);
}

} // namespace
