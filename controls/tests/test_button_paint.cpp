// Button painting by pixels: glyph frames by state and level, the caption's
// disabled looks, the arrow's alpha and the pressed shift.
#include <gtest/gtest.h>

#include <algorithm>

#include "BmpLists.h"
#include "BtnFrames.h"
#include "ButtonTestKit.h"
#include "FontUnits.h"
#include "ReferenceSheet.h"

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
    static void FillStrip(TDIBmp* G, Int32 Frames) {
        G->SetSize(10 * Frames, 10, 32);
        for (Int32 y = 0; y < 10; ++y)
            for (Int32 x = 0; x < 10 * Frames; ++x)
                *reinterpret_cast<TPixel*>(G->PixelAddress(x, y)) = FrameColors[x / 10];
        G->SetILCount(Frames);
    }
    void Strip(Int32 Frames = 3) {
        FillStrip(B->Glyph(), Frames);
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

// ---------------------------------------------------------------------------
// Glyph links: a list's strip and a source button's strip are shown without
// being copied, and a freed list or source leaves no strip behind.
TEST_F(ButtonPaint, GlyphFromAListOrASourceButton) {
    TDIBmpList* list = New<TDIBmpList>(Root);
    FillStrip(list->Glyph(), 3);
    B->SetOptions(tbHasDownGlyph | tbAutoSize);
    B->SetBmpList(list);
    EXPECT_EQ(B->SharedGlyph(), list->Glyph());
    EXPECT_EQ(B->Glyph(), list->Glyph());
    EXPECT_EQ(B->Width(), 10);
    B->SetDown(true);
    Paint();
    EXPECT_EQ(At(5, 5), FrameColors[1]);
    B->SetDown(false);

    // A chain of two source buttons ends at B: the last one's strip,
    // offsets and glyph size are taken at load.
    TQuickBtn* mid = New<TQuickBtn>(Root);
    mid->SetSourceButton(B);
    TQuickBtn* c = New<TQuickBtn>(Root);
    c->SetBounds(120, 50, 10, 10);
    c->SetParent(Root);
    c->SetSourceButton(mid);
    c->BeginLoading();
    c->EndLoading();
    EXPECT_EQ(c->SharedGlyph(), list->Glyph());
    EXPECT_EQ(c->GlyphWidth(), 10);
    EXPECT_EQ(c->DownGlyphOffset(), 1);
    c->SetDown(true);
    Paint();
    EXPECT_EQ(PixelAt(Target.get(), 125, 55), FrameColors[1]);

    // The list goes: no button keeps its strip.
    FreeAndNil(list);
    EXPECT_EQ(B->SharedGlyph(), nullptr);
    EXPECT_EQ(c->SharedGlyph(), nullptr);
    Paint();
    EXPECT_EQ(At(5, 5), Ground);
    EXPECT_EQ(PixelAt(Target.get(), 125, 55), Ground);

    // An owned strip shared by a source button that goes away.
    Strip(1);
    c->SetSourceButton(B);
    c->LinkSourceButton();
    EXPECT_EQ(c->SharedGlyph(), B->Glyph());
    FreeAndNil(B);
    EXPECT_EQ(c->SharedGlyph(), nullptr);
    EXPECT_EQ(c->SourceButton(), nullptr);
    Paint();
    EXPECT_EQ(PixelAt(Target.get(), 125, 55), Ground);

    // Sources in a circle link nothing and end.
    TQuickBtn* d = New<TQuickBtn>(Root);
    c->SetSourceButton(d);
    d->SetSourceButton(c);
    c->LinkSourceButton();
    EXPECT_EQ(c->SharedGlyph(), nullptr);
}

// SetGlyph copies into the current strip; a shared strip is not replaced.
TEST_F(ButtonPaint, SetGlyphCopiesIntoTheStrip) {
    TOwned<TDIBmp> img{New<TDIBmp>()};
    FillStrip(img.get(), 2);
    B->SetGlyph(img.get()); // no strip yet: nothing
    EXPECT_FALSE(B->HasGlyph());
    B->SetOptions(tbHasDownGlyph | tbAutoSize);
    B->Glyph();
    B->SetGlyph(img.get());
    EXPECT_EQ(B->NumGlyphs(), 2);
    EXPECT_EQ(B->Width(), 10); // the strip's change event laid the button out
    Paint();
    EXPECT_EQ(At(5, 5), FrameColors[0]);
}

// A transparent button without caption shrinks to its glyph rectangle and
// keeps repainting the area it covered before.
TEST_F(ButtonPaint, TransparentButtonShrinksToItsGlyph) {
    struct Case {
        const char* Name;
        Byte Style;
        TTransBtnOptions Extra;
        const wchar_t* Caption;
        bool Shrinks;
    } cases[] = {
        {"transparent", FS_Transparent, 0, L"", true},
        {"vector transparent", FS_VectorTransparent, 0, L"", true},
        {"with a caption", FS_Transparent, 0, L"Go", false},
        {"with a border", FS_Transparent, tbBorder, L"", false},
        {"pressed look", FS_Transparent, tbShowPressed, L"", false},
        {"framed style", FS_Plain, 0, L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TOwned<TQuickBtn> b{New<TQuickBtn>(nullptr)};
        b->SetBounds(BtnX, BtnY, BtnW, BtnH);
        b->SetParent(Root);
        b->SetCaption(c.Caption);
        b->SetStyle(c.Style);
        b->SetOptions(tbHasDownGlyph | tbTransparent | c.Extra);
        TOwned<TDIBmp> img{New<TDIBmp>()};
        FillStrip(img.get(), 2);
        b->Glyph()->Assign(img.get()); // the strip's change event runs the glyph layout
        if (!c.Shrinks) {
            EXPECT_EQ(b->Width(), BtnW);
            EXPECT_FALSE(b->OutsideFrozen());
            continue;
        }
        // Centred: the glyph sat at (25, 10) of the 60 x 30 button.
        EXPECT_EQ(b->BoundsRect(), (TRect{BtnX + 25, BtnY + 10, BtnX + 35, BtnY + 20}));
        EXPECT_EQ(b->Style(), FS_Bitmap);
        EXPECT_FALSE(b->Options() & tbTransparent);
        EXPECT_TRUE(b->OutsideFrozen());
        TRect outside;
        b->GetRect_Outside(outside);
        EXPECT_EQ(outside, (TRect{-25, -10, 35, 20}));
        b->SetBounds(b->Left(), b->Top(), 10, 10); // a move leaves the frozen rectangle alone
        b->GetRect_Outside(outside);
        EXPECT_EQ(outside, (TRect{-25, -10, 35, 20}));
        Paint();
        EXPECT_EQ(At(30, 15), FrameColors[0]);
        EXPECT_EQ(At(24, 15), Ground);
    }
}

// A scale change scales Spacing and the strip.
TEST_F(ButtonPaint, ScaleChangeScalesSpacingAndStrip) {
    TOwned<TDispMetrics> dm{New<TDispMetrics>()};
    dm->SetPPI(192, 192);
    B->SetOptions(tbHasDownGlyph);
    Strip(2);
    EXPECT_EQ(B->GlyphWidth(), 10);
    SetDispMetrics(B, dm.get()); // the display's new resolution, then the scale change
    B->ChangeScale(2, 1);
    EXPECT_EQ(B->Spacing(), 4);
    EXPECT_EQ(B->Glyph()->FrameWidth(), 20);
    EXPECT_EQ(B->Glyph()->DPI(), 192);
    EXPECT_EQ(B->GlyphWidth(), 20);
    EXPECT_EQ(B->GlyphHeight(), 20);
    // A list is rescaled and taken again.
    TOwned<TDIBmpList> list{New<TDIBmpList>(nullptr)};
    FillStrip(list->Glyph(), 2);
    TOwned<TQuickBtn> b{New<TQuickBtn>(nullptr)};
    b->SetBmpList(list.get());
    SetDispMetrics(b.get(), dm.get());
    b->ChangeScale(2, 1);
    EXPECT_EQ(list->Glyph()->FrameWidth(), 20);
    EXPECT_EQ(b->GlyphWidth(), 20);
    b->SetBmpList(nullptr);
    SetDispMetrics(B, nullptr);
}

// Buttons of no size and captions that show nothing paint what they have,
// and nothing outside.
TEST_F(ButtonPaint, NoSizeAndEmptyCaptions) {
    B->SetOptions(tbDownArrow);
    B->SetCaption(L"Caption");
    for (Byte style : {Byte(FS_Plain), Byte(FS_Sober)}) {
        SCOPED_TRACE(int(style));
        B->SetStyle(style);
        B->SetBounds(BtnX, BtnY, 0, 0);
        Paint();
        EXPECT_EQ(Ink(), (TRect{1000, 1000, -1, -1}));
        B->SetBounds(BtnX, BtnY, BtnW, BtnH);
    }
    // "" draws the frame alone, as a caption whose drawing is left to a
    // handler that draws nothing; a lone "&" is no accelerator and shows as
    // itself, inside the text box.
    B->SetOptions(0);
    B->SetStyle(FS_Sober);
    B->QuickFont()->SetName(L"DejaVuSans");
    B->QuickFont()->SetHeight(16);
    TOwned<TNotifyLog> captions{New<TNotifyLog>()};
    B->OnPaintCaption = captions->Event();
    B->SetCaption(L"X");
    Paint();
    ASSERT_EQ(captions->Senders.size(), 1u);
    TOwned<TDIB> framed{NewTarget(200, 200, Ground)};
    Target->CopyRectTo(framed.get(), 0, 0, TRect{0, 0, 200, 200});
    B->OnPaintCaption = TNotifyEvent();
    auto differing = [&] {
        TRect r{1000, 1000, -1, -1};
        for (Int32 y = 0; y < 200; ++y)
            for (Int32 x = 0; x < 200; ++x)
                if (PixelAt(Target.get(), x, y) != PixelAt(framed.get(), x, y)) {
                    r.Left = std::min(r.Left, x - BtnX);
                    r.Top = std::min(r.Top, y - BtnY);
                    r.Right = std::max(r.Right, x - BtnX + 1);
                    r.Bottom = std::max(r.Bottom, y - BtnY + 1);
                }
        return r;
    };
    B->SetCaption(L"");
    Paint();
    EXPECT_EQ(differing(), (TRect{1000, 1000, -1, -1}));
    B->SetCaption(L"&");
    Paint();
    const TRect amp = differing();
    EXPECT_LT(amp.Left, amp.Right);
    EXPECT_GE(amp.Left, B->Spacing());
    EXPECT_LE(amp.Right, BtnW - B->Spacing());
    EXPECT_GE(amp.Top, 0);
    EXPECT_LE(amp.Bottom, BtnH);
}

// A disabled classic caption is engraved (a light copy one line lower under
// the dark one); a disabled vector caption is only fainter.
TEST_F(ButtonPaint, DisabledCaptionLooks) {
    B->SetOptions(0);
    B->QuickFont()->SetName(L"DejaVuSans");
    B->QuickFont()->SetHeight(16);
    B->QuickFont()->SetColor(0x00FFFFFF);
    B->SetColor(0x00604020);
    TOwned<TDIB> framed{NewTarget(200, 200, Ground)};
    // The caption's ink against the same button without a caption: its
    // bounding box and its strongest channel difference.
    auto ink = [&](Int32& Peak) {
        B->SetCaption(L"");
        Paint();
        Target->CopyRectTo(framed.get(), 0, 0, TRect{0, 0, 200, 200});
        B->SetCaption(L"Ab");
        Paint();
        TRect r{1000, 1000, -1, -1};
        Peak = 0;
        for (Int32 y = 0; y < 200; ++y)
            for (Int32 x = 0; x < 200; ++x) {
                const Int32 d = ChannelDiff(PixelAt(Target.get(), x, y), PixelAt(framed.get(), x, y));
                if (!d) continue;
                Peak = std::max(Peak, d);
                r = TRect{std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1)};
            }
        return r;
    };
    Int32 peakOn = 0, peakOff = 0;
    B->SetStyle(FS_Plain);
    const TRect on = ink(peakOn);
    B->SetEnabled(false);
    const TRect off = ink(peakOff);
    EXPECT_EQ(off.Bottom, on.Bottom + 1);
    EXPECT_EQ(off.Top, on.Top);
    B->SetEnabled(true);
    B->SetStyle(FS_Sober);
    const TRect vOn = ink(peakOn);
    B->SetEnabled(false);
    const TRect vOff = ink(peakOff);
    EXPECT_EQ(vOff, vOn); // the same place, no second copy
    EXPECT_LT(peakOff * 2, peakOn);
}

// With animations off the vector arrow points by PopupAlign: right for
// Popup_Right, up for Popup_Top, down otherwise; a classic arrow always
// points down. The wide end of a triangle holds more ink than its point.
TEST_F(ButtonPaint, ArrowDirectionsWithoutAnimation) {
    const Int32 savedLevel = FancyAnimations;
    FancyAnimations = 0;
    B->SetOptions(tbDownArrow);
    B->SetColor(0x00000000);
    B->QuickFont()->SetColor(0x00FFFFFF);
    enum Dir { Up, Down, Right };
    struct Case {
        const char* Name;
        Byte Style;
        TPopupAlign Align;
        Dir Want;
    } cases[] = {
        {"vector right", FS_VectorTransparent, Popup_Right, Right},
        {"vector top", FS_VectorTransparent, Popup_Top, Up},
        {"vector bottom", FS_VectorTransparent, Popup_Bottom, Down},
        {"vector left", FS_VectorTransparent, Popup_Left, Down},
        {"classic top", FS_Transparent, Popup_Top, Down},
        {"classic right", FS_Transparent, Popup_Right, Down},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        B->SetStyle(c.Style);
        B->SetPopupAlign(c.Align);
        B->Invalidate();
        Paint();
        const TRect r = Ink();
        ASSERT_LT(r.Left, r.Right);
        // Ink in the first and the last third of each axis.
        Int64 top = 0, bottom = 0, left = 0, right = 0;
        const Int32 h3 = (r.Bottom - r.Top) / 3, w3 = (r.Right - r.Left) / 3;
        for (Int32 y = r.Top; y < r.Bottom; ++y)
            for (Int32 x = r.Left; x < r.Right; ++x) {
                const Int32 v = At(x, y) & 0xFF;
                if (y < r.Top + h3) top += v;
                if (y >= r.Bottom - h3) bottom += v;
                if (x < r.Left + w3) left += v;
                if (x >= r.Right - w3) right += v;
            }
        switch (c.Want) {
        case Up: EXPECT_GT(bottom, top); break;
        case Down: EXPECT_GT(top, bottom); break;
        case Right: EXPECT_GT(left, right); break;
        }
    }
    FancyAnimations = savedLevel;
}

// A strip with per-pixel alpha blends its frames through a composition, the
// up frame at weight 255 - A over the down frame at A: a half-transparent up
// frame and an opaque down frame over black, at rest, at half level (half of
// the up frame over a quarter of the down one) and at full level.
TEST_F(ButtonPaint, AlphaStripBlendsByLevel) {
    B->SetFXType(FX_Blend);
    B->SetOptions(tbHasDownGlyph | tbAutoSize);
    TDIBmp* g = B->Glyph();
    g->SetSize(20, 10, 32);
    for (Int32 y = 0; y < 10; ++y)
        for (Int32 x = 0; x < 20; ++x)
            *reinterpret_cast<TPixel*>(g->PixelAddress(x, y)) = x < 10 ? 0x80800000u : 0xFF00FF00u; // premultiplied
    g->SetILCount(2);
    g->DrawMode = dmAlphaBlend;
    B->GlyphChanged();
    B->SetStayDown(true);
    struct Case {
        const char* Name;
        Int32 Level;
        Int32 Red, Green;
    } cases[] = {{"rest", 0, 128, 0}, {"half", 6144, 64, 64}, {"full", FXFull, 0, 255}};
    TWithFakeAnimTimer t;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Down at once, then the level by one tick of the release speed.
        FancyAnimations = 0;
        B->SetDown(true);
        FancyAnimations = 2;
        if (c.Level < FXFull) {
            t.Fake.Elapsed = 0;
            B->SetFXRelease(FXFull - c.Level);
            B->SetDown(false);
            t.Fake.Tick(1);
        }
        ASSERT_EQ(B->FXLevel(), c.Level);
        B->Invalidate();
        Paint();
        const TPixel p = At(5, 5);
        EXPECT_NEAR(Int32((p >> 16) & 0xFF), c.Red, 3) << std::hex << p;
        EXPECT_NEAR(Int32((p >> 8) & 0xFF), c.Green, 3) << std::hex << p;
        RemoveAnimCallbacksOf(B);
        FancyAnimations = 0;
        B->SetDown(false);
        FancyAnimations = 2;
    }
}
