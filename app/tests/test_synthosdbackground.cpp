// The static layer's bevel, frame and punches, probed by pixels on a
// transparent ground.
#include "SynthOSDBackground.h"

#include <gtest/gtest.h>

#include "AllTools.h"
#include "DSP_IPP.h"

#include <cstdlib>
#include <string>

namespace {

class TOSDBackEnvironment : public testing::Environment {
  public:
    void SetUp() override { ASSERT_TRUE(LoadIPP()); }
};
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new TOSDBackEnvironment);

TPixel PixelAt(TDIB* B, Int32 X, Int32 Y) { return reinterpret_cast<const TPixel*>(B->ScanLine(Y))[X]; }
Int32 Alpha(TPixel P) { return Int32(P >> 24); }

struct TFixture {
    TDispMetrics* M = New<TDispMetrics>();
    TDIB* Back = New<TDIB>();
    TDIB* Temp = New<TDIB>();
    ~TFixture() {
        Temp->Free();
        Back->Free();
        M->Free();
    }
    TOSDFrameInput Input(Int32 W, Int32 H, Int32 Bevel) {
        TOSDLayoutInput li;
        li.Width = W;
        li.Height = H;
        li.Margin = 9;
        li.BevelWidth = Bevel;
        li.ViewMode = vmVectorscope;
        TOSDFrameInput in;
        in.Layout = OSDLayout(li, *M);
        in.Margin = 9;
        return in;
    }
};

} // namespace

TEST(SynthOSDBackground, HalfPixelBevelHasRingsAt128And384) {
    TFixture f;
    // The bevel wheel at -8 at 96 dpi: half a pixel, one pixel of band.
    const Single size = f.M->ScaleInt(-8) / -16.0f;
    ASSERT_EQ(size, 0.5f);
    TOSDFrameInput in = f.Input(60, 60, Int32(std::ceil(size)));
    in.BevelSize = size;
    in.BevelBottom = {0x80808080, 256};
    f.Back->SetSize(1, 1, 32);
    OSDRenderFrame(f.Back, f.Temp, in, *f.M);
    ASSERT_EQ(f.Back->GetWidth(), 62);
    ASSERT_EQ(f.Back->GetHeight(), 62);
    // Bottom row: the outer ring, grey at 128/256, pushed at 255/256.
    const TPixel outer = PixelAt(f.Back, 31, 61);
    for (Int32 s = 0; s < 32; s += 8) EXPECT_NEAR(Int32((outer >> s) & 0xFF), 0x40 * 254 / 255, 1) << s;
    // One row up: the inner ring, grey at 384/256 = 0xC0, pushed at 251/255.
    const TPixel inner = PixelAt(f.Back, 31, 60);
    for (Int32 s = 0; s < 32; s += 8) EXPECT_NEAR(Int32((inner >> s) & 0xFF), 0xC0 * 251 / 255, 1) << s;
    // The top row gets nothing of the bottom bevel; a corner stays clear.
    EXPECT_EQ(PixelAt(f.Back, 31, 0), 0u);
    EXPECT_EQ(PixelAt(f.Back, 0, 0), 0u);
    // Later layers are held off the band.
    EXPECT_EQ(f.Back->GetClipRect(), MakeRect(1, 1, 61, 61));
}

TEST(SynthOSDBackground, FrameBorderShowsBetweenInnerAndFrame) {
    TFixture f;
    TOSDFrameInput in = f.Input(101, 61, 0);
    in.Border = {0xFF0000FF, 256};
    in.Back = {0xFF00FF00, 256};
    OSDRenderFrame(f.Back, f.Temp, in, *f.M);
    EXPECT_EQ(PixelAt(f.Back, 50, 2), 0xFF0000FFu); // border band
    EXPECT_EQ(PixelAt(f.Back, 50, 30), 0xFF00FF00u); // background
    EXPECT_EQ(PixelAt(f.Back, 0, 0), 0u);            // outside the rounded corner
    // While dragged both are lighter.
    in.DragFactor = 192;
    OSDRenderFrame(f.Back, f.Temp, in, *f.M);
    EXPECT_EQ(PixelAt(f.Back, 50, 30), ColorScale(0xFF00FF00, 192));
}

TEST(SynthOSDBackground, Punches) {
    // Frame (6, 6, 95, 55); punches inside it by the margin 9.
    struct Case {
        Int32 Size;
        TPoint Lit[2];
        TPoint Dark[2];
        Int32 FirstArea; // alpha sum of the first punch / 255, x 100
    } cases[] = {
        {1, {{15, 15}, {85, 45}}, {{16, 15}, {86, 46}}, 100},
        {-1, {{15, 15}, {85, 45}}, {{16, 16}, {14, 15}}, 100},
        {2, {{15, 15}, {16, 16}}, {{17, 15}, {15, 17}}, 400},
        {-2, {{15, 15}, {16, 16}}, {{17, 17}, {14, 14}}, 400},
        {3, {{16, 17}, {18, 19}}, {{19, 17}, {16, 20}}, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("punch " + std::to_string(c.Size));
        TFixture f;
        TOSDFrameInput in = f.Input(101, 61, 0);
        in.PunchSize = c.Size;
        in.Punches = {0xFFFFFFFF, 256};
        OSDRenderFrame(f.Back, f.Temp, in, *f.M);
        for (const TPoint& p : c.Lit) EXPECT_EQ(PixelAt(f.Back, p.X, p.Y), 0xFFFFFFFFu) << p.X << "," << p.Y;
        for (const TPoint& p : c.Dark) EXPECT_EQ(PixelAt(f.Back, p.X, p.Y), 0u) << p.X << "," << p.Y;
        // The pitch cell of the first punch holds just that punch.
        const Int32 a = std::abs(c.Size);
        const TPoint p0 = c.Lit[0];
        Int32 sum = 0;
        for (Int32 y = p0.Y - 1; y < p0.Y - 1 + 2 * a; ++y)
            for (Int32 x = p0.X - 1; x < p0.X - 1 + 2 * a; ++x) sum += Alpha(PixelAt(f.Back, x, y));
        EXPECT_EQ(sum * 100 / 255, c.FirstArea);
    }
    // -3 draws discs of radius 2 centred in the 3 x 3 cell (16..18, 17..19):
    // solid at the centre, fading out towards the rim.
    TFixture f;
    TOSDFrameInput in = f.Input(101, 61, 0);
    in.PunchSize = -3;
    in.Punches = {0xFFFFFFFF, 256};
    OSDRenderFrame(f.Back, f.Temp, in, *f.M);
    EXPECT_EQ(PixelAt(f.Back, 17, 18), 0xFFFFFFFFu);
    for (TPoint p : {TPoint{18, 18}, TPoint{16, 17}, TPoint{18, 19}}) {
        EXPECT_GT(Alpha(PixelAt(f.Back, p.X, p.Y)), 0) << p.X << "," << p.Y;
        EXPECT_LT(Alpha(PixelAt(f.Back, p.X, p.Y)), 255) << p.X << "," << p.Y;
    }
    for (TPoint p : {TPoint{19, 18}, TPoint{15, 18}, TPoint{17, 16}, TPoint{17, 20}})
        EXPECT_EQ(PixelAt(f.Back, p.X, p.Y), 0u) << p.X << "," << p.Y;
}

namespace {
constexpr TPixel kMeterSlots[5] = {0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
Int32 Channel(TPixel P, Int32 Shift) { return Int32((P >> Shift) & 0xFF); }
} // namespace

TEST(SynthOSDBackground, MeterGradientStepsAtZeroDecibels) {
    const Double lo = std::pow(10.0, -6.0 / 20), hi = std::pow(10.0, 6.0 / 20);
    EXPECT_EQ(OSDMeterColor(0, kMeterSlots), 0xFF000000u);
    EXPECT_EQ(OSDMeterColor(lo, kMeterSlots), 0xFF0000FFu);
    EXPECT_EQ(OSDMeterColor(1, kMeterSlots), 0xFF00FF00u);
    EXPECT_EQ(OSDMeterColor(std::nextafter(1.0, 2.0), kMeterSlots), 0xFFFF0000u);
    EXPECT_EQ(OSDMeterColor(hi, kMeterSlots), 0xFFFFFFFFu);
    EXPECT_EQ(OSDMeterColor(10, kMeterSlots), 0xFFFFFFFFu);
    // Half-way between -6 and 0 dB: green and blue mixed equally.
    const TPixel mid = OSDMeterColor((lo + 1) / 2, kMeterSlots);
    EXPECT_NEAR(Channel(mid, 8), 0x80, 1);
    EXPECT_NEAR(Channel(mid, 0), 0x7F, 1);
}

TEST(SynthOSDBackground, MeterBarPictureFollowsTheLevelOfEachRow) {
    struct Case {
        Single Gain, Curve;
    } cases[] = {{1, 0}, {0.5f, 0}, {1, 12.74f}, {2, 1000}, {0.25f, 12.74f}};
    TDispMetrics* m = New<TDispMetrics>();
    for (const Case& c : cases) {
        SCOPED_TRACE("G " + std::to_string(c.Gain) + " s " + std::to_string(c.Curve));
        TDIB* bar = New<TDIB>();
        const Int32 h = 101, w = 30;
        bar->SetSize(2 * w, h, 32);
        bar->FillRect(MakeRect(0, 0, 2 * w, h), 0, 256);
        OSDRenderMeterBar(bar, w, h, c.Gain, c.Curve, kMeterSlots, *m);
        // Rows above the 0 dB row are red to white, rows below black to green.
        const Int32 zero = h - Round(OSDLevelToDisplay(1, vmMeter, c.Gain, c.Curve) * h);
        for (Int32 y = 0; y < h; ++y) {
            const TPixel p = PixelAt(bar, w / 2, y);
            if (std::abs(y - zero) <= 1) continue; // the step row itself
            SCOPED_TRACE(y);
            if (y < zero) {
                EXPECT_EQ(Channel(p, 16), 0xFF);
            } else {
                EXPECT_EQ(Channel(p, 16), 0);
                EXPECT_EQ(Alpha(p), 0xFF);
            }
        }
        // The edges are shaded, the right half untouched.
        EXPECT_NE(PixelAt(bar, 0, h / 2), PixelAt(bar, w / 2, h / 2));
        EXPECT_EQ(PixelAt(bar, 0, h / 2), PixelAt(bar, w - 1, h / 2));
        EXPECT_EQ(PixelAt(bar, w, h / 2), 0u);
        bar->Free();
    }
    m->Free();
}

TEST(SynthOSDBackground, MeterBarLayouts) {
    TDispMetrics* m = New<TDispMetrics>();
    const TRect inner = MakeRect(0, 0, 301, 125);
    // Default window: wide enough for the scale beside the bars.
    TOSDMeterBars b = OSDMeterBars(MakeRect(10, 12, 291, 113), inner, 9, true, *m);
    EXPECT_TRUE(b.Wide);
    EXPECT_EQ(b.X0, 19);
    EXPECT_EQ(b.ViewLeft, 19 + 2 * 19);
    EXPECT_EQ(b.BarWidth, (291 - 19 - 3) / 2 - 19);
    // Narrow: bars fill the view, scale across them.
    b = OSDMeterBars(MakeRect(10, 12, 80, 113), inner, 9, true, *m);
    EXPECT_FALSE(b.Wide);
    EXPECT_EQ(b.ViewLeft, 10);
    EXPECT_EQ(b.BarWidth, (70 - 3) / 2);
    // Narrower than the scale's offset: no bars, and nothing drawn.
    b = OSDMeterBars(MakeRect(10, 12, 11, 113), inner, 9, true, *m);
    EXPECT_LE(b.BarWidth, 0);
    TDIB* bar = New<TDIB>();
    bar->SetSize(4, 4, 32);
    bar->FillRect(MakeRect(0, 0, 4, 4), 0, 256);
    OSDRenderMeterBar(bar, b.BarWidth, 4, 1, 0, kMeterSlots, *m);
    OSDRenderMeterBar(bar, 0, 4, 1, 0, kMeterSlots, *m);
    for (Int32 y = 0; y < 4; ++y)
        for (Int32 x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(bar, x, y), 0u);
    bar->Free();
    m->Free();
}
