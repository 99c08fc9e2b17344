// The views painted into a back buffer from states the test sets, checked
// by pixels against a ground colour.
#include "SynthOSDViews.h"

#include <gtest/gtest.h>

#include "DSP_IPP.h"
#include "WAV.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {
// Fills 32-bit bitmaps with a known colour, runs the OSDPaint functions on them and reads the
// pixels back from memory, comparing them with rows, columns and colours worked out beforehand in
// case tables. OSDPaintArea is the exception: it paints nothing and is checked on rectangles
// alone. PaintVector wraps one vectorscope paint and returns its lit points; LitExtent reduces a
// trace to its top and bottom rows. The tests share no bitmap or scope, so their order does not
// matter, but LoadIPP must have succeeded before the first of them runs, which the environment
// here takes care of.
class TOSDViewsEnvironment : public testing::Environment {
  public:
    // A fatal failure here makes googletest skip the tests, so a missing IPP shows up once and not
    // as a row of wrong pixels.
    void SetUp() override { ASSERT_TRUE(LoadIPP()); }
};
// Registered during static initialisation, before RUN_ALL_TESTS can start. Googletest owns the
// object and deletes it, so nothing here may free it.
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new TOSDViewsEnvironment);

// Reads the row's memory directly, with no bounds check: X and Y must lie inside the bitmap and
// the bitmap must have 32 bits per pixel.
TPixel PixelAt(TDIB* B, Int32 X, Int32 Y) { return reinterpret_cast<const TPixel*>(B->ScanLine(Y))[X]; }

// Red, green and blue are equal here, and the dispatch test depends on that: red blended over this
// ground keeps green equal to blue.
constexpr TPixel kGround = 0xFF202020;
constexpr TPixel kLeftBar = 0xFF0000FF, kRightBar = 0xFF00FF00;
} // namespace

// A level maps to a row counted from the top of the view: 0.5 of 100 rows starts the bar at row
// 50, and a hold of 0.8 puts its line at row 20. The hold line is two rows thick. At 0.53 it
// covers rows 47 and 48, leaving row 49 as a gap; at 0.52 it covers 48 and 49 and touches the bar,
// so the table expects one bar from row 48.
TEST(SynthOSDViews, MeterBarTopsAndHoldLines) {
    // A 100-row picture: left half blue, right half green; the back buffer
    // grey with the view starting at row 10.
    const Int32 h = 100, w = 6, top = 10;
    TDIB* meter = New<TDIB>();
    meter->SetSize(2 * w, h, 32);
    meter->FillRect(MakeRect(0, 0, w, h), kLeftBar, 256);
    meter->FillRect(MakeRect(w, 0, 2 * w, h), kRightBar, 256);
    TDIB* back = New<TDIB>();
    back->SetSize(40, h + 2 * top, 32);
    struct Case {
        const char* Name;
        Int32 Channel;
        Single Level, Hold;
        Int32 BarTop; // first lit row of the bar, h for none
        Int32 HoldRow; // -1 for no separate line
    } cases[] = {
        {"bar only", 0, 0.5f, 0, 50, -1},
        {"hold far above", 1, 0.5f, 0.8f, 50, 20},
        {"hold three rows above", 0, 0.5f, 0.53f, 50, 47},
        {"hold two rows above extends", 0, 0.5f, 0.52f, 48, -1},
        {"hold below draws nothing extra", 1, 0.5f, 0.3f, 50, -1},
        {"silent", 0, 0, 0, 100, -1},
        {"above the top is held at the top", 0, 1.7f, 2.5f, 0, -1},
        {"negative levels draw nothing", 1, -0.5f, -1, 100, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Nothing erases the previous case's bar, so the ground has to be laid again before each
        // paint.
        back->FillRect(MakeRect(0, 0, 40, h + 2 * top), kGround, 256);
        const Int32 x = 17;
        OSDPaintMeterBar(back, meter, c.Channel, w, x, top, c.Level, c.Hold, 2);
        const TPixel lit = c.Channel ? kRightBar : kLeftBar;
        for (Int32 y = 0; y < h + 2 * top; ++y) {
            const Int32 r = y - top;
            // Rows are counted from the view's top, so r is negative above the view and at least h
            // below it. Both ranges must come out as ground.
            const bool on = (r >= c.BarTop && r < h) || (c.HoldRow >= 0 && r >= c.HoldRow && r < c.HoldRow + 2);
            EXPECT_EQ(PixelAt(back, x, y), on ? lit : kGround) << "row " << y;
            EXPECT_EQ(PixelAt(back, x + w - 1, y), on ? lit : kGround) << "row " << y;
            // The columns just outside the bar catch a copy that is too wide or that brings in the
            // other channel's half of the picture.
            EXPECT_EQ(PixelAt(back, x - 1, y), kGround);
            EXPECT_EQ(PixelAt(back, x + w, y), kGround);
        }
    }
    // No picture or no bar width: nothing drawn.
    back->FillRect(MakeRect(0, 0, 40, h + 2 * top), kGround, 256);
    // Level and hold are both full, so a bar drawn in spite of the missing picture or zero width
    // would show in column 17.
    OSDPaintMeterBar(back, nullptr, 0, w, 17, top, 1, 1, 2);
    OSDPaintMeterBar(back, meter, 0, 0, 17, top, 1, 1, 2);
    for (Int32 y = 0; y < h + 2 * top; ++y) EXPECT_EQ(PixelAt(back, 17, y), kGround);
    back->Free();
    meter->Free();
}

namespace {
// The lit pixels of a square 101 x 101 view after a vectorscope paint of
// Frames frames of (L, R) = (Lg, Rg) times a sine.
struct TLit {
    std::vector<TPoint> Points;
};
// The sine has a peak of 0.9 and a period of 100 frames, so the default 441 frames cover over four
// cycles. Phase shifts the start: 25 is a quarter period, which puts the first frame right on the
// peak.
TLit PaintVector(Int32 Mode, Single Lg, Single Rg, bool Additive, Int32 Frames = 441, Int32 Phase = 0) {
    TDIB* back = New<TDIB>();
    back->SetSize(101, 101, 32);
    // The ground is zero here, not kGround, so a pixel counts as lit as soon as it is non-zero.
    back->FillRect(MakeRect(0, 0, 101, 101), 0, 256);
    std::vector<Single> s(2 * Frames);
    for (Int32 k = 0; k < Frames; ++k) {
        // Lg and Rg scale the same value, so the points lie on one straight line through the
        // centre, and its direction depends only on the two gains.
        const Single v = static_cast<Single>(0.9 * std::sin(2 * 3.14159265358979 * (k + Phase) / 100.0));
        s[2 * k] = Lg * v;
        s[2 * k + 1] = Rg * v;
    }
    TOSDVectorInput in;
    in.View = MakeRect(0, 0, 101, 101);
    in.Samples = s.data();
    in.Frames = Frames;
    in.Mode = Mode;
    in.TubeWidth = Mode == 2 ? 1.0f : 0.0f;
    in.Thickness = 1.5f;
    in.Color = 0xFFFFFFFF;
    in.Opacity = 256;
    in.Additive = Additive;
    Single env = 0;
    OSDPaintVectorscope(back, in, env);
    // The additive paint must not leave its pen mode behind on the bitmap for whatever is drawn
    // next.
    EXPECT_EQ(back->PenMode(), pmNormal);
    TLit lit;
    for (Int32 y = 0; y < 101; ++y)
        for (Int32 x = 0; x < 101; ++x)
            if (PixelAt(back, x, y)) lit.Points.push_back(MakePoint(x, y));
    back->Free();
    return lit;
}
} // namespace

// Four modes, each with and without additive drawing, take the same four signals, so the direction
// of the trace must not depend on how it is drawn.
TEST(SynthOSDViews, VectorscopeGeometryInEveryMode) {
    // Centre (50.5, 50.5); the trace may spread by its thickness plus one.
    const Single reach = 1.5f + 1.5f;
    struct Case {
        const char* Name;
        Single L, R;
        Int32 Axis; // 0 centre column, 1 centre row, 2 falling diagonal, 3 rising diagonal
    } cases[] = {{"L = R", 1, 1, 0}, {"L = -R", 1, -1, 1}, {"L alone", 1, 0, 2}, {"R alone", 0, 1, 3}};
    for (Int32 mode = 0; mode < 4; ++mode)
        for (bool additive : {false, true})
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.Name) + " mode " + std::to_string(mode) + (additive ? " additive" : ""));
                const TLit lit = PaintVector(mode, c.L, c.R, additive);
                // Without this an empty paint would pass, since the distance checks below would
                // have no points to look at.
                ASSERT_FALSE(lit.Points.empty());
                bool upLeft = false, upRight = false;
                for (const TPoint& p : lit.Points) {
                    const Single dx = p.X - 50.5f, dy = p.Y - 50.5f;
                    // This is the distance of a pixel from the expected line. For pixel (40, 40)
                    // both dx and dy are -10.5: on the falling diagonal the distance is 0, on the
                    // rising one it is about 14.8 and fails.
                    const Single off = c.Axis == 0 ? dx : c.Axis == 1 ? dy : c.Axis == 2 ? (dx - dy) / 1.4142f : (dx + dy) / 1.4142f;
                    EXPECT_LE(std::abs(off), reach) << p.X << "," << p.Y;
                    // The distance check alone would accept a dot at the centre. These flags show
                    // that the trace reaches more than 10 pixels out, and they are read for the
                    // two diagonal cases only.
                    if (dx < -10 && dy < -10) upLeft = true;
                    if (dx > 10 && dy < -10) upRight = true;
                }
                // Positive L points at "+ L" (up left), positive R at "+ R" (up right).
                if (c.Axis == 2) { EXPECT_TRUE(upLeft); }
                if (c.Axis == 3) { EXPECT_TRUE(upRight); }
            }
}

// Phase 25 starts at the peak, 0.9, far from the centre, so a line from any older point would be
// visible. Two frames in mode 0 do give a line, which shows that the empty result comes from
// having a single point.
TEST(SynthOSDViews, VectorscopeStringStartsFreshEachPaint) {
    // A single loud frame: a disc, but no line from the last paint's end.
    EXPECT_TRUE(PaintVector(0, 1, 1, false, 1, 25).Points.empty());
    EXPECT_FALSE(PaintVector(1, 1, 1, false, 1, 25).Points.empty());
    EXPECT_FALSE(PaintVector(0, 1, 1, false, 2, 25).Points.empty());
}

// The picture is used as a ring: the paint starts at the given column and wraps round. With column
// 7, screen columns 0 to 12 show picture columns 7 to 19 and screen columns 13 to 19 show 0 to 6.
// Column 20 equals the width and must give the same result as 0.
TEST(SynthOSDViews, SpectrogramNewestColumnAtTheRightEdge) {
    const Int32 w = 20, h = 8;
    TDIB* spectro = New<TDIB>(w, h, 32, true);
    // Each column carries its own index plus one in the blue byte, so a pixel tells which picture
    // column it came from.
    for (Int32 x = 0; x < w; ++x) spectro->FillRect(MakeRect(x, 0, x + 1, h), 0xFF000000u | Cardinal(x + 1), 256);
    TDIB* back = New<TDIB>(40, 20, 32, false);
    const TRect view = MakeRect(5, 6, 5 + w, 6 + h);
    for (Int32 column : {0, 1, 7, 19, 20}) {
        SCOPED_TRACE(column);
        back->FillRect(MakeRect(0, 0, 40, 20), kGround, 256);
        OSDPaintSpectrogram(back, spectro, column, view);
        // GDI may hold drawing calls back in a batch, so they have to be flushed before the
        // bitmap's memory is read directly.
        GdiFlush();
        for (Int32 x = 0; x < w; ++x) {
            // Screen column x shows picture column (column + x) mod w.
            const Cardinal want = 0xFF000000u | Cardinal((column + x) % w + 1);
            EXPECT_EQ(PixelAt(back, view.Left + x, view.Top), want) << x;
            EXPECT_EQ(PixelAt(back, view.Left + x, view.Bottom - 1), want) << x;
        }
        EXPECT_EQ(PixelAt(back, view.Left - 1, view.Top), kGround);
        EXPECT_EQ(PixelAt(back, view.Right, view.Top), kGround);
        EXPECT_EQ(PixelAt(back, view.Left, view.Top - 1), kGround);
    }
    back->Free();
    spectro->Free();
}

namespace {
// Topmost and lowest changed rows of Back over columns [X0, X1).
void LitExtent(TDIB* Back, Int32 X0, Int32 X1, Int32& Top, Int32& Bottom) {
    // These starting values also serve as the result for an untouched bitmap: Bottom stays -1,
    // which the callers take to mean that nothing was drawn.
    Top = Back->GetHeight(), Bottom = -1;
    for (Int32 y = 0; y < Back->GetHeight(); ++y)
        for (Int32 x = X0; x < X1; ++x)
            if (PixelAt(Back, x, y) != kGround) {
                Top = std::min(Top, y);
                Bottom = std::max(Bottom, y);
            }
}
} // namespace

// The view is 120 pixels wide, so 4800 frames give 40 per pixel and 240 give 2. Full scale is the
// distance from the view's top to the first lane: 50 rows for the lane at 58, 25 for the lanes at
// 33 and 83. So 0.6 reaches 30 rows, to 28 and 88, in the mixed view and 15 rows in the split one.
// When both channels share a lane, min/max shows the larger, 0.6, and interpolation the average,
// 0.45.
TEST(SynthOSDViews, OscilloscopeSinePeaksAtTheLaneRows) {
    // Left amplitude 0.6, right 0.3, in phase; period 48 frames.
    constexpr Double kPi = 3.14159265358979323846;
    auto makeSample = [&](Int32 Frames) {
        TOwned<TWAVSample> s(TWAVSample::CreateSized(2, 1, Frames, true));
        s->SampleRate = 44100;
        for (Int32 i = 0; i < Frames; ++i)
            for (Int32 c = 0; c < 2; ++c) s->SetSample(i, c, Single((c ? 0.3 : 0.6) * std::sin(2 * kPi * i / 48.0)));
        return s;
    };
    // 40 frames per pixel for the min/max drawer, 2 for the interpolating one.
    TOwned<TWAVSample> wide = makeSample(4800), narrow = makeSample(240);
    // Declared after the samples, so it is destroyed before them; it is given their raw pointers.
    TOwned<THQWAVScope> scope(New<THQWAVScope>(nullptr));
    scope->FHalfPixelColumns = false;
    scope->FMipMapStep = 0;
    const TRect view = MakeRect(10, 8, 130, 108);
    struct Case {
        const char* Name;
        bool Split;
        Single Threshold; // frames per pixel from which min/max spans are drawn
        Int32 Lanes[2];
        Single Amp[2]; // amplitude each lane shows
    } cases[] = {
        {"mixed, min/max", false, 0, {58, 58}, {0.6f, 0}},
        {"mixed, interpolated", false, 10, {58, 58}, {0.45f, 0}},
        {"split, min/max", true, 0, {33, 83}, {0.6f, 0.3f}},
        {"split, interpolated", true, 10, {33, 83}, {0.6f, 0.3f}},
    };
    TDIB* back = New<TDIB>();
    back->SetSize(140, 116, 32);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        scope->FStereoSplit = c.Split;
        scope->FMinMaxThreshold = c.Threshold;
        // A threshold of 10 lies above the narrow sample's 2 frames per pixel and selects
        // interpolation; a threshold of 0 selects min/max for the wide one.
        scope->SetSample(c.Threshold > 0 ? narrow.get() : wide.get());
        back->FillRect(MakeRect(0, 0, 140, 116), kGround, 256);
        const Int32 a = c.Lanes[0] - view.Top;
        // The paint clips to the view, as the window's paint does.
        back->SetClip(view, 3);
        OSDPaintOscilloscope(back, scope.get(), view, c.Lanes, 0xFFFFFFFF);
        back->ResetClip();
        const Int32 lanes = c.Split ? 2 : 1;
        for (Int32 i = 0; i < lanes; ++i) {
            SCOPED_TRACE(i);
            // Each lane measured over its own half of the rows between lanes.
            TDIB* part = New<TDIB>();
            // The split falls midway between the lanes, (33 + 83) / 2 = 58, so neither trace can
            // be counted in the other's extent.
            const Int32 y0 = lanes == 1 ? 0 : (i == 0 ? 0 : (c.Lanes[0] + c.Lanes[1]) / 2);
            const Int32 y1 = lanes == 1 ? 116 : (i == 0 ? (c.Lanes[0] + c.Lanes[1]) / 2 : 116);
            part->SetSize(140, y1 - y0, 32);
            // LitExtent scans all rows of its bitmap, so each lane is copied into a bitmap of its
            // own; y0 is added back to return to the view's rows.
            back->CopyRectTo(part, 0, 0, MakeRect(0, y0, 140, y1));
            Int32 top, bottom;
            LitExtent(part, view.Left + 10, view.Right - 10, top, bottom);
            const Int32 reach = Round(static_cast<Double>(c.Amp[i]) * a);
            EXPECT_NEAR(top + y0, c.Lanes[i] - reach, 1);
            EXPECT_NEAR(bottom + y0, c.Lanes[i] + reach, 1);
            part->Free();
        }
        // The trace starts at the view's left edge and stays inside the view.
        Int32 top, bottom;
        LitExtent(back, view.Left, view.Left + 2, top, bottom);
        EXPECT_GE(bottom, 0);
        for (Int32 y = 0; y < 116; ++y)
            for (Int32 x = 0; x < 140; ++x)
                if (x < view.Left || x >= view.Right || y < view.Top || y >= view.Bottom) {
                    ASSERT_EQ(PixelAt(back, x, y), kGround) << x << "," << y;
                }
    }
    // No room for a lane, an empty view or no sample: nothing drawn.
    scope->FStereoSplit = false;
    scope->SetSample(wide.get());
    struct Empty {
        const char* Name;
        TRect View;
        Int32 Lane;
    } empties[] = {
        {"lane on the view top", view, view.Top},
        {"lane above the view", view, view.Top - 5},
        {"zero width", MakeRect(10, 8, 10, 108), 58},
        {"negative width", MakeRect(30, 8, 10, 108), 58},
        {"zero height", MakeRect(10, 8, 130, 8), 58},
    };
    for (const Empty& e : empties) {
        SCOPED_TRACE(e.Name);
        back->FillRect(MakeRect(0, 0, 140, 116), kGround, 256);
        // Both entries get the same row, so the result does not depend on which one is read.
        const Int32 lanes[2] = {e.Lane, e.Lane};
        OSDPaintOscilloscope(back, scope.get(), e.View, lanes, 0xFFFFFFFF);
        Int32 top, bottom;
        LitExtent(back, 0, 140, top, bottom);
        // No clip is set for these paints, so a stray pixel anywhere in the buffer is found.
        EXPECT_EQ(bottom, -1);
    }
    scope->SetSample(nullptr);
    const Int32 lanes[2] = {58, 58};
    OSDPaintOscilloscope(back, scope.get(), view, lanes, 0xFFFFFFFF);
    Int32 top, bottom;
    LitExtent(back, 0, 140, top, bottom);
    EXPECT_EQ(bottom, -1);
    back->Free();
}

// The wanted result is the dirty rectangle cut to the layer, joined with the view. For (250,
// 90)-(400, 200) the cut gives (250, 90)-(300, 120), and joining the view gives (20, 30)-(300,
// 120). An empty rectangle must be left out of the join: the one at (0, 0) would otherwise pull
// the corner to the origin.
TEST(SynthOSDViews, PaintAreaAlwaysTakesTheView) {
    const TRect layer = MakeRect(0, 0, 300, 120), view = MakeRect(20, 30, 280, 100), none = MakeRect(0, 0, 0, 0);
    struct Case {
        const char* Name;
        TRect Dirty, View, Want;
    } cases[] = {
        {"dirty outside the view still repaints the view", MakeRect(0, 0, 10, 10), view, MakeRect(0, 0, 280, 100)},
        {"dirty inside the view", MakeRect(40, 40, 50, 50), view, view},
        {"no dirty rectangle", none, view, view},
        {"dirty beyond the layer is cut to it", MakeRect(250, 90, 400, 200), view, MakeRect(20, 30, 300, 120)},
        {"dirty wholly outside the layer", MakeRect(310, 0, 400, 50), view, view},
        {"empty view", MakeRect(5, 5, 15, 15), MakeRect(20, 30, 20, 100), MakeRect(5, 5, 15, 15)},
        {"nothing at all", none, MakeRect(20, 30, 10, 100), none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRect d = OSDPaintArea(layer, c.Dirty, c.View);
        EXPECT_EQ(d.Left, c.Want.Left);
        EXPECT_EQ(d.Top, c.Want.Top);
        EXPECT_EQ(d.Right, c.Want.Right);
        EXPECT_EQ(d.Bottom, c.Want.Bottom);
    }
}

TEST(SynthOSDViews, ViewDispatchedByModeInsideTheView) {
    // Each view's source lit in its own colour; the back buffer 100 x 60 with
    // the view (10, 5)-(90, 55). A mode draws only its own colour, only
    // inside the view and the kept clip, and leaves the clip as it was.
    constexpr Double kPi = 3.14159265358979323846;
    const TRect view = MakeRect(10, 5, 90, 55);
    constexpr TPixel kWave = 0xFFFFFFFF, kSpectro = 0xFF102030, kVector = 0xFFFF0000;
    TOwned<TWAVSample> s(TWAVSample::CreateSized(2, 1, 400, true));
    s->SampleRate = 44100;
    std::vector<Single> frames(2 * 400);
    for (Int32 i = 0; i < 400; ++i)
        for (Int32 c = 0; c < 2; ++c) {
            const Single v = Single(0.9 * std::sin(2 * kPi * i / 40.0));
            s->SetSample(i, c, v);
            // The right channel is the left one negated, which lays the vectorscope trace along
            // the centre row.
            frames[size_t(2 * i + c)] = c ? -v : v;
        }
    TOwned<THQWAVScope> scope(New<THQWAVScope>(nullptr));
    scope->SetSample(s.get());
    TDIB* spectro = New<TDIB>(view.Width(), view.Height(), 32, true);
    // One flat colour, so the column at which the picture starts makes no difference.
    spectro->FillRect(MakeRect(0, 0, view.Width(), view.Height()), kSpectro, 256);
    TDIB* meter = New<TDIB>();
    meter->SetSize(12, view.Height(), 32);
    meter->FillRect(MakeRect(0, 0, 6, view.Height()), kLeftBar, 256);
    meter->FillRect(MakeRect(6, 0, 12, view.Height()), kRightBar, 256);
    Single envelope = 0;
    TOSDViewState st;
    // The sources for all four modes are set together, so a paint that picks the wrong one shows
    // up as a wrong colour.
    st.View = view;
    st.Scope = scope.get();
    st.LaneY[0] = st.LaneY[1] = 30;
    st.WaveColor = kWave;
    st.Spectro = spectro;
    st.Meter = meter;
    st.BarWidth = 6;
    st.Level[0] = st.Level[1] = 1;
    st.Vector.Samples = frames.data();
    st.Vector.Frames = 400;
    st.Vector.Mode = 1;
    st.Vector.Thickness = 1.5f;
    st.Vector.Color = kVector;
    st.Vector.Opacity = 256;
    st.Envelope = &envelope;
    TDIB* back = New<TDIB>(100, 60, 32, false);
    struct Case {
        const char* Name;
        Int32 Mode;
        bool EdgeSizing;
        TRect Clip;
        bool Lit;
    } cases[] = {
        {"oscilloscope", vmOscilloscope, false, MakeRect(0, 0, 100, 60), true},
        {"spectrum", vmSpectrum, false, MakeRect(0, 0, 100, 60), true},
        {"meter", vmMeter, false, MakeRect(0, 0, 100, 60), true},
        {"vectorscope", vmVectorscope, false, MakeRect(0, 0, 100, 60), true},
        {"oscilloscope within a narrow clip", vmOscilloscope, false, MakeRect(30, 0, 60, 60), true},
        {"edge sizing leaves the view out", vmMeter, true, MakeRect(0, 0, 100, 60), false},
        {"clip beside the view", vmOscilloscope, false, MakeRect(0, 0, 8, 60), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The clip of the previous case would limit the fill and leave old pixels outside it, so
        // it is lifted first.
        back->ResetClip();
        back->FillRect(MakeRect(0, 0, 100, 60), kGround, 256);
        back->SetClip(c.Clip, 3);
        st.Mode = c.Mode;
        st.EdgeSizing = c.EdgeSizing;
        // The state points at this variable, so it is put back to zero to keep one case from
        // affecting the next.
        envelope = 0;
        OSDPaintView(back, st);
        GdiFlush();
        const TRect& clip = back->GetClipRect();
        EXPECT_TRUE(clip.Left == c.Clip.Left && clip.Top == c.Clip.Top && clip.Right == c.Clip.Right &&
                    clip.Bottom == c.Clip.Bottom);
        bool lit = false;
        for (Int32 y = 0; y < 60; ++y)
            for (Int32 x = 0; x < 100; ++x) {
                const TPixel p = PixelAt(back, x, y);
                if (p == kGround) continue;
                lit = true;
                // Only the clip's left and right are tested because the clips in the table all
                // span the full 60 rows.
                const bool inside = x >= view.Left && x < view.Right && y >= view.Top && y < view.Bottom &&
                                    x >= c.Clip.Left && x < c.Clip.Right;
                ASSERT_TRUE(inside) << x << "," << y;
                switch (c.Mode) {
                case vmSpectrum: ASSERT_EQ(p, kSpectro); break;
                case vmMeter: ASSERT_TRUE(p == kLeftBar || p == kRightBar) << std::hex << p; break;
                case vmVectorscope: // red over the grey ground
                    // Blended edges make the exact red vary, but neither the trace nor the ground
                    // sets green apart from blue, so those two must match while red stands above
                    // them.
                    ASSERT_TRUE(((p >> 16) & 0xFF) > (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF)) << std::hex << p;
                    break;
                default: ASSERT_EQ(p & 0xFF, ((p >> 8) & 0xFF)) << std::hex << p; break; // grey to white
                }
            }
        // Catches a mode that draws nothing, which the colour checks above would let through, and
        // a paint where the view is left out or clipped away.
        EXPECT_EQ(lit, c.Lit);
    }
    back->Free();
    meter->Free();
    spectro->Free();
}
