// The label with the fixed test font: sizes against what the font measures,
// the outside rectangle, the option flags, clicks through, and the
// background and emboss on a paint root (no glyph pixels are compared).
#include <gtest/gtest.h>

#include "CommonQuickControls.h"
#include "FontUnits.h"
#include "PaintRootKit.h"

using namespace lctest;

namespace {
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);
// Environments are set up in the order of registration and torn down in reverse, so the fonts come
// after the controls and go before them.
testing::Environment* const Fonts = testing::AddGlobalTestEnvironment(new TFontUnitsEnvironment);

// Must measure wider than 50 pixels at font height 16, the starting width in NewLabel; the sizing
// test asserts it.
const String Text = L"Lumacrest label";

TQuickLabel* NewLabel(TWinControl* Parent, TQuickLabelOptions Options, TAlignment Alignment, const String& Caption) {
    TQuickLabel* l = New<TQuickLabel>(Parent);
    // The starting box has its right edge at 150 and its horizontal centre at 125, the anchors
    // that the sizing test counts from.
    l->SetBounds(100, 10, 50, 20);
    l->SetOptions(Options);
    l->SetAlignment(Alignment);
    l->QuickFont()->SetName(L"DejaVuSans");
    l->QuickFont()->SetHeight(16);
    if (Parent) l->SetParent(Parent);
    // The caption comes last, when options, alignment and font are in place, so the label sizes
    // itself with its final settings.
    l->SetCaption(Caption);
    return l;
}

// The extent the label sizes itself to.
void Measure(TQuickLabel* L, Int32& W, Int32& H) {
    // Of the label's own flags just 0x2000000 is carried over, so the test measures under the same
    // setting of that bit. The bits 0x300000 are those by which TCountingFont tells such requests
    // from real drawing.
    L->QuickFont()->MeasureText(L->Caption(), W, H, static_cast<Int32>((L->TextFlags() & 0x2000000) | 0x308000));
}

// Forwards to the real font object and counts what it is asked to draw.
struct TCountingFont : IFontCacheFont {
    // Must be set before the first call, as the methods forward to it without a check. It is
    // borrowed, not owned.
    IFontCacheFont* Real = nullptr;
    std::vector<std::uint32_t> DrawnColors;
    // Does nothing, since this object lives on a test's stack and the real font still belongs to
    // its owner.
    void Release() override {}
    std::int32_t Reserved1() override { return Real->Reserved1(); }
    std::int32_t Reserved2() override { return Real->Reserved2(); }
    void RenderText(TQFTextRequest* R) override {
        // Requests with a bit of 0x300000 are passed on but not counted, so measuring the text
        // doesn't look like drawing it.
        if (!(R->Flags & 0x300000)) DrawnColors.push_back(R->Color);
        Real->RenderText(R);
    }
    void GetMetrics(TQFMetrics* M) override { Real->GetMetrics(M); }
};

struct TClickCount : TObject {
    Int32 Downs = 0;
    void Down(TObject*, TMouseButton, TShiftState, Int32, Int32) { ++Downs; }
};
} // namespace

TEST(QuickLabel, AutoSizeKeepsItsAnchor) {
    struct Case {
        const char* Name;
        TQuickLabelOptions Options;
        TAlignment Alignment;
    } cases[] = {
        {"left", loAutoSize, taLeftJustify},
        {"right keeps the right edge", loAutoSize, taRightJustify},
        {"centre keeps the centre", loAutoSize, taCenter},
        {"width only keeps the height", loAutoWidth, taLeftJustify},
        {"disabled look: one pixel taller", loAutoSize | loShowDisabled, taLeftJustify},
        {"no sizing", 0, taRightJustify},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TOwned<TQuickLabel> l(NewLabel(nullptr, c.Options, c.Alignment, Text));
        Int32 w = 0, h = 0;
        Measure(l.get(), w, h);
        // The text must be wider than the starting 50 pixels, or the three alignments would give
        // the same left edge and the test would prove nothing.
        ASSERT_GT(w, 50);
        ASSERT_GT(h, 10);
        Int32 left = 100, width = w, height = h;
        // The right edge stays at 150, so a text of 110 pixels starts at 40.
        if (c.Alignment == taRightJustify) left = 150 - w;
        // Half of the growth goes to the left. The division drops a fraction: a width of 101 gives
        // 100 - 25 = 75 and a centre of 125.5 in place of 125.
        if (c.Alignment == taCenter) left = 100 - (w - 50) / 2;
        if (!(c.Options & loAutoSize)) height = 20;
        if (c.Options & loShowDisabled) height += 1;
        // Comes last to undo the shift for right alignment, as a label without sizing must keep
        // its starting box.
        if (!(c.Options & (loAutoSize | loAutoWidth))) {
            left = 100;
            width = 50;
            height = 20;
        }
        EXPECT_EQ(l->BoundsRect(), (TRect{left, 10, left + width, 10 + height}));
        // A longer caption grows the label from the same anchor.
        const TRect before = l->BoundsRect();
        l->SetCaption(Text + L" and more");
        const TRect after = l->BoundsRect();
        // The right-aligned label without sizing meets none of these branches; its box was checked
        // above.
        if (c.Alignment == taRightJustify && (c.Options & loAutoSize)) {
            EXPECT_EQ(after.Right, before.Right);
        } else if (c.Alignment == taLeftJustify) {
            EXPECT_EQ(after.Left, before.Left);
        } else if (c.Alignment == taCenter) {
            // The sum of both edges is twice the centre, so a difference of 1 is the half pixel
            // lost to integer division.
            EXPECT_LE(std::abs((after.Left + after.Right) - (before.Left + before.Right)), 1);
        }
    }
}

TEST(QuickLabel, OptionsMakeTheTextFlags) {
    struct Case {
        TQuickLabelOptions Options;
        TAlignment Alignment;
        Cardinal Flags;
        // The alignment once the options are set. It departs from Alignment in the last row alone,
        // where loHCenter turns right into centre.
        TAlignment After;
    } cases[] = {
        {0, taLeftJustify, 0x8000, taLeftJustify},
        {loKeepInside | loWordWrap, taRightJustify, 0x2008801, taRightJustify},
        {loKeepInside, taCenter, 0x8002, taCenter}, // centred text is never kept inside
        {loVCenter | loEndEllipsis, taLeftJustify, 0x8058, taLeftJustify},
        {loVCenter | loVCenterUpper | loPathEllipsis, taLeftJustify, 0x8120, taLeftJustify},
        {loHCenter | loKeepInside, taRightJustify, 0x8002, taCenter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.Options);
        TOwned<TQuickLabel> l(NewLabel(nullptr, 0, c.Alignment, Text));
        // Set on a label created without options, so the flags and the alignment come from this
        // one call.
        l->SetOptions(c.Options);
        EXPECT_EQ(l->TextFlags(), c.Flags);
        EXPECT_EQ(l->Alignment(), c.After);
        // None of the rows has loTransparent, so the flag must stay clear.
        EXPECT_EQ((l->QuickFlags() & qfTransparent) != 0, false);
    }
}

TEST(QuickLabel, OutsideRectangle) {
    // Empty caption: the bounds and a pixel either side.
    TOwned<TQuickLabel> empty(NewLabel(nullptr, loAutoSize, taLeftJustify, L""));
    // The rectangle is relative to the label's own corner: it starts at -1 although the label sits
    // at 100. The size is read back from the label, since sizing may have changed it.
    EXPECT_EQ(empty->OutsideRect(), (TRect{-1, 0, empty->Width() + 1, empty->Height()}));
    TOwned<TQuickLabel> emptyT(NewLabel(nullptr, loAutoWidth | loTransparent, taLeftJustify, L""));
    EXPECT_EQ(emptyT->OutsideRect(), (TRect{-1, 0, emptyT->Width() + 1, emptyT->Height()}));
    // A tall label: transparent, the text's extent alone; opaque, the bounds too.
    for (bool transparent : {true, false}) {
        SCOPED_TRACE(transparent);
        TOwned<TQuickLabel> l(NewLabel(nullptr, loAutoWidth | (transparent ? loTransparent : 0), taLeftJustify, Text));
        // Works because loAutoWidth leaves the height alone, so 60 stays far taller than a line of
        // text.
        l->SetHeight(60);
        const TRect o = l->OutsideRect();
        EXPECT_EQ((l->QuickFlags() & qfTransparent) != 0, transparent);
        if (transparent) {
            // Well short of the label's 60 pixels, so the rectangle follows the text and not the
            // bounds.
            EXPECT_LT(o.Bottom, 40);
            EXPECT_GT(o.Bottom, 10);
        } else {
            EXPECT_LE(o.Top, 0);
            EXPECT_EQ(o.Bottom, 60);
        }
        EXPECT_GE(o.Right, l->Width() - 2);
    }
    // No sizing: the bounds grown by a pixel left and right.
    TOwned<TQuickLabel> fixed(NewLabel(nullptr, 0, taLeftJustify, Text));
    EXPECT_EQ(fixed->OutsideRect(), (TRect{-1, 0, 51, 20}));
}

TEST(QuickLabel, BadSizesAndMissingFontOrCaption) {
    // Without a font name the label keeps its size and draws no text.
    TOwned<TQuickLabel> noFont(New<TQuickLabel>(nullptr));
    noFont->SetCaption(Text);
    EXPECT_EQ(noFont->BoundsRect(), (TRect{0, 0, 64, 16}));
    TOwned<TPaintRootWindow> root(New<TPaintRootWindow>(nullptr));
    root->Fill = 0xFF102030;
    root->ShowAt(0, 0, 80, 40);
    // No width, no height, and neither. For the first the outside rectangle is {-1, 0, 1, 20}, so
    // it has an area even though the label has none.
    for (TRect b : {TRect{5, 5, 5, 25}, TRect{5, 5, 45, 5}, TRect{5, 5, 5, 5}}) {
        TQuickLabel* l = NewLabel(root.get(), 0, taLeftJustify, Text);
        l->SetBounds(b.Left, b.Top, b.Width(), b.Height());
        EXPECT_EQ(l->OutsideRect(), (TRect{-1, 0, b.Width() + 1, b.Height()}));
        TOwned<TDIB> target(NewTarget(80, 40));
        // No pixel is checked; painting a label of no size simply has to come through.
        PaintRootInto(root.get(), target.get());
        // Freed within the loop, so it is gone before the next label and the final picture are
        // painted.
        l->Free();
    }
    TQuickLabel* bare = New<TQuickLabel>(root.get());
    bare->SetParent(root.get());
    bare->SetColor(0x0000FF);
    TOwned<TDIB> target(NewTarget(80, 40));
    PaintRootInto(root.get(), target.get());
    // The label has its default 64 by 16 pixels at the origin, so this point lies inside it. A
    // control colour has red in the low byte, a pixel in bits 16 to 23, hence 0x0000FF against
    // 0xFFFF0000.
    EXPECT_EQ(PixelAt(target.get(), 10, 8), 0xFFFF0000u); // the background alone
}

TEST(QuickLabel, NoClicksLetsClicksThrough) {
    TOwned<TPaintRootWindow> root(New<TPaintRootWindow>(nullptr));
    root->SetBounds(0, 0, 120, 60);
    // Fills the root and is parented before the label, which therefore lies above it.
    TSolidQuick* below = New<TSolidQuick>(root.get());
    below->SetBounds(0, 0, 120, 60);
    below->SetParent(root.get());
    TQuickLabel* l = NewLabel(root.get(), 0, taLeftJustify, Text);
    l->SetBounds(10, 10, 50, 20);
    root->ShowAt(200, 200, 120, 60);
    TOwned<TClickCount> belowClicks(New<TClickCount>()), labelClicks(New<TClickCount>());
    below->OnMouseDown = TMouseEvent(belowClicks.get(), &TClickCount::Down);
    l->OnMouseDown = TMouseEvent(labelClicks.get(), &TClickCount::Down);
    auto click = [&] {
        // The point (20, 15) lies inside both controls, so the label's options alone decide who
        // gets the click. The messages are posted, then the loop empties the queue before the
        // lambda returns, so the counters are final when the test reads them.
        PostMessageW(root->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 15));
        PostMessageW(root->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(20, 15));
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    };
    click();
    EXPECT_EQ(labelClicks->Downs, 1);
    EXPECT_EQ(belowClicks->Downs, 0);
    l->SetOptions(loNoClicks);
    click();
    // Still the count from the first click: the second one went to the control below.
    EXPECT_EQ(labelClicks->Downs, 1);
    EXPECT_EQ(belowClicks->Downs, 1);
}

TEST(QuickLabel, BackgroundCorners) {
    constexpr TPixel Ground = 0xFF204060, Red = 0xFFFF0000;
    struct Case {
        TQuickLabelStyle Style;
        bool TopRounded, BottomRounded;
    } cases[] = {{QL_Square, false, false},
                 {QL_Rounded, true, true},
                 {QL_RoundedTop, true, false},
                 {QL_RoundedBottom, false, true},
                 {QL_RoundedSubtle, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Style));
        TOwned<TPaintRootWindow> root(New<TPaintRootWindow>(nullptr));
        root->Fill = Ground;
        root->ShowAt(0, 0, 60, 40);
        // The empty caption keeps glyphs away from the probed pixels.
        TQuickLabel* l = NewLabel(root.get(), 0, taLeftJustify, L"");
        l->SetBounds(10, 10, 40, 20);
        l->SetColor(0x0000FF);
        l->SetStyle(c.Style);
        TOwned<TDIB> target(NewTarget(60, 40));
        PaintRootInto(root.get(), target.get());
        EXPECT_EQ(PixelAt(target.get(), 30, 20), Red);
        // A corner of radius 4 leaves its corner pixel bare, radius 2 part-covered.
        const bool subtle = c.Style == QL_RoundedSubtle;
        for (TPoint p : {TPoint{10, 10}, TPoint{49, 10}, TPoint{10, 29}, TPoint{49, 29}}) {
            // The probes at y = 10 are the two top corners, those at y = 29 the bottom ones.
            const bool rounded = p.Y == 10 ? c.TopRounded : c.BottomRounded;
            const TPixel px = PixelAt(target.get(), p.X, p.Y);
            if (!rounded) EXPECT_EQ(px, Red);
            else if (subtle) EXPECT_NE(px, Red);
            else EXPECT_EQ(px, Ground);
        }
        EXPECT_EQ(PixelAt(target.get(), 9, 20), Ground); // nothing outside
        // For radius 4 the arc's centre is (14, 14). The far corner of this pixel, (11, 12), is
        // about 3.6 away and so inside, while the near corner of pixel (10, 10), at (11, 11), is
        // about 4.2 away and outside. For radius 2, with its centre at (12, 12), the arc cuts
        // through that corner pixel.
        EXPECT_EQ(PixelAt(target.get(), 11, 12), Red);   // the edge inside the corner
    }
}

TEST(QuickLabel, DisabledLookDrawsTheCaptionTwice) {
    TOwned<TPaintRootWindow> root(New<TPaintRootWindow>(nullptr));
    root->ShowAt(0, 0, 200, 40);
    for (bool disabled : {false, true}) {
        SCOPED_TRACE(disabled);
        TQuickLabel* l = NewLabel(root.get(), loAutoSize | (disabled ? loShowDisabled : 0), taLeftJustify, Text);
        l->SetBounds(5, 5, 10, 10);
        // A mid grey, against which the two shades of the disabled look can be told as lighter and
        // darker.
        l->SetColor(0x808080);
        l->QuickFont()->SetColor(0x00FF00);
        TQuickFont* f = l->QuickFont();
        ASSERT_TRUE(f->Ready());
        TCountingFont counting;
        counting.Real = f->Font;
        // Puts the counter in the real font's place for one paint; f->Font is read after Ready has
        // reported success.
        f->Font = &counting;
        TOwned<TDIB> target(NewTarget(200, 40));
        PaintRootInto(root.get(), target.get());
        // Put back before the assertions, which may leave the test, and before the label is freed;
        // otherwise the font would keep a pointer to a dead stack object.
        f->Font = counting.Real;
        if (disabled) {
            ASSERT_EQ(counting.DrawnColors.size(), 2u);
            // Light shade first, then the dark one in place of the font's colour.
            EXPECT_GT(counting.DrawnColors[0] & 0xFF, 0x80u);
            EXPECT_LT(counting.DrawnColors[1] & 0xFF, 0x80u);
        } else {
            ASSERT_EQ(counting.DrawnColors.size(), 1u);
            // The font's own colour with full alpha added.
            EXPECT_EQ(counting.DrawnColors[0], 0xFF00FF00u);
        }
        // Removes the plain label, so the disabled one is painted on its own in the next round.
        l->Free();
    }
}
