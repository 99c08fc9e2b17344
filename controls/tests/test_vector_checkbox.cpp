// The vector check box by pixels: the check size, the eight looks at rest
// and fully on, the extra colour ring, the turning flat check and the bar.
#include <gtest/gtest.h>

#include <algorithm>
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
    struct Case {
        TVectorCheckBoxCheckStyle Look;
        bool DotOnly; // the centre is empty at rest and the on-colour dot when on
    } cases[] = {{VCS_RoundLed, false},     {VCS_RoundLed2, false},        {VCS_Flat, true},
                 {VCS_FlatRound, true},     {VCS_RectangleLed, false},     {VCS_RectangleLedVert, false},
                 {VCS_Tovrel, false},       {VCS_RoundLed3, false}};
    const TColor off = V->CheckOffColor(), on = V->CheckOnColor();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "look " << Int32(c.Look));
        V->SetCheckStyle(c.Look);
        Level(false);
        EXPECT_EQ(V->FXLevel(), 0);
        Paint();
        const TRect r = Check();
        // Beside the centre: the Tovrel bar covers the centre itself.
        const TPixel rest = At((r.Left + r.Right) / 2 + 3, (r.Top + r.Bottom) / 2 - 1);
        if (c.DotOnly) EXPECT_EQ(Centre(), Ground);
        else EXPECT_LE(Off(rest, off), 40) << std::hex << rest;
        Level(true);
        EXPECT_EQ(V->FXLevel(), FXFull);
        Paint();
        const TPixel lit = c.DotOnly ? Centre() : At((r.Left + r.Right) / 2 + 3, (r.Top + r.Bottom) / 2 - 1);
        if (c.DotOnly) EXPECT_LE(Off(lit, on), 2) << std::hex << lit;
        else {
            EXPECT_LT(Off(lit, on), Off(lit, off)) << std::hex << lit;
            EXPECT_GT(Ch(lit, 2), Ch(lit, 0) + 32) << std::hex << lit; // red over blue, as the on colour
        }
    }
}

// Upright at rest, its rounded corner on the check's corner diagonal; turned
// by 45 degrees and nearly round when on, which leaves that corner empty.
TEST_F(VectorCheck, FlatTurnsWithTheLevel) {
    V->SetCheckSize(17);
    V->UpdateCheckSize();
    V->SetCheckStyle(VCS_Flat);
    const TColor off = V->CheckOffColor(), on = V->CheckOnColor();
    const TColor quarter = static_cast<TColor>(ColorBlendUniform(ColorToRGB(off), ColorToRGB(on), 64));
    Level(false);
    Paint();
    const TRect r = Check();
    const Int32 cy = (r.Top + r.Bottom) / 2;
    EXPECT_LE(Off(At(r.Left + 2, r.Top + 2), quarter), 3);
    EXPECT_LE(Off(At(r.Right - 3, r.Bottom - 3), quarter), 3);
    EXPECT_LE(Off(At(r.Left, cy), quarter), 3);
    Level(true);
    Paint();
    EXPECT_EQ(At(r.Left + 2, r.Top + 2), Ground);
    EXPECT_EQ(At(r.Right - 3, r.Bottom - 3), Ground);
    EXPECT_LE(Off(At(r.Left + 1, cy), off), 3); // outlined in the off colour
    EXPECT_LE(Off(Centre(), on), 2);
}

// Checks too small for a dot show only the outline, within the check.
TEST_F(VectorCheck, SmallFlatCheckHasNoDot) {
    for (Int32 size : {0, 1, 4, 7}) {
        SCOPED_TRACE(size);
        V->SetCheckSize(size);
        V->UpdateCheckSize();
        V->SetCheckStyle(VCS_Flat);
        Level(true);
        Paint();
        const TRect r = Check();
        for (Int32 y = 0; y < VH; ++y)
            for (Int32 x = 0; x < VW; ++x)
                if (x < r.Left - 1 || x > r.Right || y < r.Top - 1 || y > r.Bottom) {
                    ASSERT_EQ(At(x, y), Ground) << x << "," << y;
                }
        if (size > 0) { EXPECT_GT(Off(Centre(), V->CheckOnColor()), 40) << std::hex << Centre(); }
    }
}

TEST_F(VectorCheck, ExtraColorRing) {
    V->SetCheckSize(17);
    V->UpdateCheckSize();
    const TColor green = 0x00FF00;
    auto ringPixel = [&] {
        Paint();
        const TRect r = Check();
        return At(r.Left + 1, (r.Top + r.Bottom) / 2);
    };
    Level(false);
    V->SetCheckStyle(VCS_RoundLed);
    const TPixel plain = ringPixel();
    V->SetExtraColor(green);
    const TPixel ringed = ringPixel();
    EXPECT_GT(Ch(ringed, 1), Ch(ringed, 0) + 80) << std::hex << ringed;
    EXPECT_LE(Ch(plain, 1), Ch(plain, 0) + 20) << std::hex << plain;
    // The second LED ignores it: every pixel as without.
    V->SetCheckStyle(VCS_RoundLed2);
    Paint();
    std::vector<TPixel> a;
    for (Int32 x = 0; x < 30; ++x) a.push_back(At(x, VH / 2));
    V->SetExtraColor(clNone);
    Paint();
    for (Int32 x = 0; x < 30; ++x) EXPECT_EQ(At(x, VH / 2), a[x]) << x;
}

TEST_F(VectorCheck, TovrelBarAndOuterRing) {
    V->SetCheckSize(VH);
    V->UpdateCheckSize();
    V->SetCheckStyle(VCS_Tovrel);
    const TColor off = V->CheckOffColor();
    Level(false);
    Paint();
    EXPECT_GT(Off(Centre(), off), 12) << std::hex << Centre(); // no bar: the lit body
    // The outer white ring reaches past the check box's top edge and is drawn.
    const TRect r = Check();
    const Int32 cx = (r.Left + r.Right) / 2;
    const TPixel above = PixelAt(Target.get(), VX + cx, VY - 3);
    EXPECT_GT(Ch(above, 0), 0) << std::hex << above;
    Level(true);
    Paint();
    EXPECT_LE(Off(Centre(), off), 2) << std::hex << Centre();
}

// With the editor's settings a check fades in over 192 ms.
TEST_F(VectorCheck, FadeOnTheTimer) {
    TWithFakeAnimTimer t;
    t.Fake.Elapsed = 0;
    V->SetFXAttack(64);
    V->SetFXRelease(64);
    V->SetChecked(true);
    Int32 ms = 0;
    while (V->FXLevel() < FXFull && ms < 1000) {
        t.Fake.Tick(1);
        ++ms;
    }
    EXPECT_NEAR(ms, 192, 1);
    V->SetChecked(false);
    ms = 0;
    while (V->FXLevel() > 0 && ms < 1000) {
        t.Fake.Tick(1);
        ++ms;
    }
    EXPECT_NEAR(ms, 192, 1);
    RemoveAnimCallbacksOf(V);
}
