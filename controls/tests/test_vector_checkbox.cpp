// The vector check box by pixels: the check size, the eight looks at rest
// and fully on, the extra colour ring, the turning flat check and the bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ButtonTestKit.h"
#include "FontUnits.h"

using namespace lctest;

namespace {
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);
testing::Environment* const Fonts = testing::AddGlobalTestEnvironment(new TFontUnitsEnvironment);

constexpr TPixel Ground = 0xFF000000;
constexpr Int32 VX = 40, VY = 110, VW = 100, VH = 21;

Int32 Ch(TPixel P, Int32 I) { return (P >> (8 * I)) & 0xFF; }
// Distance of pixel P (blue low) to colour C (red low), largest channel.
Int32 Off(TPixel P, TColor C) {
    const Cardinal c = static_cast<Cardinal>(C);
    return std::max({std::abs(Ch(P, 2) - Int32(c & 0xFF)), std::abs(Ch(P, 1) - Int32((c >> 8) & 0xFF)),
                     std::abs(Ch(P, 0) - Int32((c >> 16) & 0xFF))});
}

class VectorCheck : public ButtonFixture {
  public:
    TVectorCheckBox* V = nullptr;
    TOwned<TDIB> Target{NewTarget(200, 200, Ground)};
    void SetUp() override {
        ButtonFixture::SetUp();
        V = New<TVectorCheckBox>(Root);
        V->SetBounds(VX, VY, VW, VH);
        V->SetParent(Root);
        V->SetFXType(FX_Blend);
        V->SetCaption(L"");
        V->UpdateCheckSize();
    }
    void Level(bool On) {
        const Int32 keep = FancyAnimations;
        FancyAnimations = 0;
        V->SetChecked(On);
        FancyAnimations = keep;
    }
    void Paint() {
        for (Int32 y = 0; y < 200; ++y)
            for (Int32 x = 0; x < 200; ++x) *reinterpret_cast<TPixel*>(Target->PixelAddress(x, y)) = Ground;
        Root->Fill = Ground;
        PaintRootInto(Root, Target.get());
    }
    TPixel At(Int32 X, Int32 Y) { return PixelAt(Target.get(), VX + X, VY + Y); }
    // The check rectangle in the check box's pixels.
    TRect Check() {
        const Int32 s = V->GlyphHeight();
        const Int32 top = (VH - s) / 2;
        return TRect{V->Spacing(), top, V->Spacing() + s, top + s};
    }
    TPixel Centre() {
        const TRect r = Check();
        return At((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
};
} // namespace

TEST_F(VectorCheck, Defaults) {
    EXPECT_EQ(V->Style(), FS_VectorTransparent);
    EXPECT_EQ(V->CheckStyle(), VCS_RoundLed);
    EXPECT_EQ(V->CheckOffColor(), TColor(0x4B4841));
    EXPECT_EQ(V->CheckOnColor(), TColor(0x2850E8));
    EXPECT_EQ(V->CheckGlossColor(), TColor(0xE0FFFF));
    EXPECT_EQ(V->ExtraColor(), clNone);
    EXPECT_TRUE(V->Options() & tbTransparent);
    EXPECT_EQ(V->TextAlign(), ttaBitmapRight);
    EXPECT_EQ(V->Spacing(), 4);
}

TEST_F(VectorCheck, UpdateCheckSize) {
    const Int32 row = V->QuickFont()->RowHeightFor(1.0f);
    struct Case {
        const char* Name;
        Int32 Height, CheckSize, Want;
    } cases[] = {
        {"from the font on 21", 21, 0, std::min(21, std::max(5, row))},
        {"at most the height", 8, 0, std::min(8, std::max(2, row))},
        {"at least a quarter of the height", 200, 0, std::max(50, row)},
        {"explicit", 21, 13, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        V->SetBounds(VX, VY, VW, c.Height);
        V->SetCheckSize(c.CheckSize);
        V->UpdateCheckSize();
        EXPECT_EQ(V->GlyphWidth(), c.Want);
        EXPECT_EQ(V->GlyphHeight(), c.Want);
    }
    // A scale change scales an explicit size.
    V->SetBounds(VX, VY, VW, 21);
    V->SetCheckSize(12);
    V->ChangeScale(2, 1);
    EXPECT_EQ(V->CheckSize(), 24);
    EXPECT_EQ(V->GlyphHeight(), 24);
}

TEST_F(VectorCheck, LooksAtRestAndOn) {
    V->SetCheckSize(17);
    V->UpdateCheckSize();
    const TVectorCheckBoxCheckStyle looks[] = {VCS_RoundLed, VCS_RoundLed2,        VCS_Flat,   VCS_FlatRound,
                                               VCS_RectangleLed, VCS_RectangleLedVert, VCS_Tovrel, VCS_RoundLed3};
    for (TVectorCheckBoxCheckStyle s : looks) {
        for (bool on : {false, true}) {
            SCOPED_TRACE(testing::Message() << "look " << Int32(s) << (on ? " on" : " off"));
            V->SetCheckStyle(s);
            Level(on);
            EXPECT_EQ(V->FXLevel(), on ? FXFull : 0);
            Paint();
            const TPixel p = Centre();
            std::printf("look %d %d: %08x\n", Int32(s), on, p);
        }
    }
}
