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
