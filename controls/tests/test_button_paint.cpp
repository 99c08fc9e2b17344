// Button painting by pixels: glyph frames by state and level, the caption's
// disabled looks, the arrow's alpha and the pressed shift.
#include <gtest/gtest.h>

#include <algorithm>

#include "BtnFrames.h"
#include "ButtonTestKit.h"
#include "FontUnits.h"

using namespace lctest;

namespace {
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);
testing::Environment* const Fonts = testing::AddGlobalTestEnvironment(new TFontUnitsEnvironment);

constexpr TPixel Ground = 0xFF000000;
// Three 10 x 10 frames: red, green, blue.
constexpr TPixel FrameColors[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};

class ButtonPaint : public ButtonFixture {
  public:
    TOwned<TDIB> Target{NewTarget(200, 200, Ground)};
    void Strip(Int32 Frames = 3) {
        TDIBmp* g = B->Glyph();
        g->SetSize(10 * Frames, 10, 32);
        for (Int32 y = 0; y < 10; ++y)
            for (Int32 x = 0; x < 10 * Frames; ++x)
                *reinterpret_cast<TPixel*>(g->PixelAddress(x, y)) = FrameColors[x / 10];
        g->SetILCount(Frames);
        B->GlyphChanged();
    }
    void Paint() {
        TRect all{0, 0, 200, 200};
        for (Int32 y = 0; y < 200; ++y)
            for (Int32 x = 0; x < 200; ++x) *reinterpret_cast<TPixel*>(Target->PixelAddress(x, y)) = Ground;
        (void)all;
        Root->Fill = Ground;
        PaintRootInto(Root, Target.get());
    }
    TPixel At(Int32 X, Int32 Y) { return PixelAt(Target.get(), BtnX + X, BtnY + Y); }
    // The bounding box of the pixels differing from the ground within the button.
    TRect Ink() {
        TRect r{1000, 1000, -1, -1};
        for (Int32 y = 0; y < B->Height(); ++y)
            for (Int32 x = 0; x < B->Width(); ++x)
                if (At(x, y) != Ground) {
                    r.Left = std::min(r.Left, x);
                    r.Top = std::min(r.Top, y);
                    r.Right = std::max(r.Right, x + 1);
                    r.Bottom = std::max(r.Bottom, y + 1);
                }
        return r;
    }
    Int32 PeakAlphaish() {
        Int32 m = 0;
        for (Int32 y = 0; y < B->Height(); ++y)
            for (Int32 x = 0; x < B->Width(); ++x) {
                const TPixel p = At(x, y);
                m = std::max<Int32>(m, std::max({p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF}));
            }
        return m;
    }
};
} // namespace

TEST_F(ButtonPaint, BitmapFramesByState) {
    struct Case {
        const char* Name;
        TTransBtnOptions Options;
        bool Down, Hover;
        Int32 Frame;
    } cases[] = {
        {"rest", tbHasDownGlyph | tbHasOnOverGlyph, false, false, 0},
        {"down", tbHasDownGlyph | tbHasOnOverGlyph, true, false, 1},
        {"hover", tbHasDownGlyph | tbHasOnOverGlyph, false, true, 2},
        {"hover frame alone, down", tbHasOnOverGlyph, true, false, 1},
        {"hover frame alone, hover", tbHasOnOverGlyph, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        B->SetOptions(c.Options | tbAutoSize);
        Strip();
        ASSERT_EQ(B->Width(), 10); // takes the size of one frame
        B->SetDown(c.Down);
        B->UpdateHover(c.Hover);
        Paint();
        EXPECT_EQ(At(5, 5), FrameColors[c.Frame]);
        B->SetDown(false);
        B->UpdateHover(false);
    }
}

TEST_F(ButtonPaint, StripsThatAreShortOrEmpty) {
    B->SetOptions(tbHasDownGlyph | tbHasOnOverGlyph | tbAutoSize);
    Paint(); // no strip: nothing drawn, the button keeps its size
    EXPECT_EQ(B->Width(), BtnW);
    EXPECT_EQ(At(5, 5), Ground);
    Strip(1);
    B->SetILIndex(7); // past the end: the last frame, never beyond
    B->UpdateHover(true);
    Paint();
    EXPECT_EQ(At(5, 5), FrameColors[0]);
}

TEST_F(ButtonPaint, BlendAtHalfLevel) {
    B->SetFXType(FX_Blend);
    B->SetOptions(tbHasDownGlyph | tbAutoSize);
    Strip(2);
    B->SetStayDown(true);
    FancyAnimations = 0;
    B->SetDown(true);
    FancyAnimations = 2;
    Paint();
    EXPECT_EQ(At(5, 5), FrameColors[1]);
    // Half level by a fake timer run.
    {
        TWithFakeAnimTimer t;
        t.Fake.Elapsed = 0;
        B->SetFXRelease(6144);
        B->SetDown(false);
        t.Fake.Tick(1);
        ASSERT_EQ(B->FXLevel(), 6144);
        Paint();
        const TPixel p = At(5, 5);
        EXPECT_NEAR(Int32((p >> 16) & 0xFF), 128, 2);
        EXPECT_NEAR(Int32((p >> 8) & 0xFF), 128, 2);
        RemoveAnimCallbacksOf(B);
    }
}

// The band of the second frame enters at the bottom rows and moves up as the
// level rises.
TEST_F(ButtonPaint, RasterBlendBandMovesUp) {
    B->SetFXType(FX_HRasterBlend);
    B->SetOptions(tbHasDownGlyph | tbAutoSize);
    Strip(2);
    TWithFakeAnimTimer t;
    t.Fake.Elapsed = 0;
    B->SetFXAttack(6144);
    B->SetStayDown(true);
    B->SetDown(true);
    t.Fake.Tick(1);
    ASSERT_EQ(B->FXLevel(), 6144);
    Paint();
    auto green = [&](Int32 Y) { return Int32((At(5, Y) >> 8) & 0xFF); };
    EXPECT_EQ(green(0), 0);
    EXPECT_NEAR(green(9), 111, 3);
    t.Fake.Tick(1);
    ASSERT_EQ(B->FXLevel(), FXFull);
    Paint();
    EXPECT_EQ(green(2), 255); // the peak row, copied
    EXPECT_GT(green(0), green(9));
    RemoveAnimCallbacksOf(B);
}

TEST_F(ButtonPaint, ArrowAlphaAtRestFullAndDisabled) {
    B->SetStyle(FS_Sober);
    B->SetColor(0x000000);
    B->QuickFont()->SetColor(0xFFFFFF);
    B->SetOptions(tbDownArrow);
    B->SetFXType(FX_Color);
    Paint();
    const Int32 rest = PeakAlphaish();
    B->SetDownInstant(true);
    Paint();
    const Int32 full = PeakAlphaish();
    EXPECT_NEAR(rest, 112, 12);
    EXPECT_NEAR(full, 244, 12);
    // Drawn as disabled: the resting alpha at any level.
    B->SetOptions(tbDownArrow | tbShowDisabled);
    Paint();
    EXPECT_NEAR(PeakAlphaish(), 112, 12);
    // A disabled button wants no arrow at all.
    B->SetEnabled(false);
    Paint();
    EXPECT_EQ(PeakAlphaish(), 0);
}

TEST_F(ButtonPaint, PressedShift) {
    struct Case {
        const char* Name;
        Byte Style;
        TPoint Shift;
    } cases[] = {{"classic", FS_Plain, {1, 1}}, {"sober", FS_Sober, {0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        B->SetStyle(c.Style);
        B->SetOptions(tbShowPressed);
        B->SetStayDown(true);
        B->SetDown(false);
        EXPECT_EQ(B->GetPressedShift(), (TPoint{0, 0}));
        B->SetDown(true);
        EXPECT_EQ(B->GetPressedShift(), c.Shift);
    }
}
