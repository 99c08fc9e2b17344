// The vector panel with the fixed test font: the caption rectangle, pixels
// of the background, border and caption bar on a coloured ground, the early
// end of painting below the caption, the collapse (instant and on the fake
// timer), the arrow and size grip under the mouse, the effective colours
// and what the children hear of them, and key forwarding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "AggRecorder.h"
#include "CommonQuickControls_Panel.h"
#include "FakeAnimTimer.h"
#include "FontUnits.h"
#include "PaintRootKit.h"
#include "GlassForm.h"
#include "VistaUtil.h"
#include "WPControl_Forms.h"

using namespace lctest;

namespace {
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);
testing::Environment* const Fonts = testing::AddGlobalTestEnvironment(new TFontUnitsEnvironment);

constexpr TColor Back = static_cast<TColor>(0x00507090); // red low
constexpr TColor Ground = static_cast<TColor>(0x00204060);
// The same colour as Ground with red and blue swapped, since TColor has red in the low byte and a
// pixel has blue there.
constexpr TPixel GroundPx = 0xFF604020; // blue low

// Turns a TColor into an opaque pixel by swapping red and blue: 0x00507090 becomes 0xFF907050.
Cardinal Px(TColor C) { return 0xFF000000u | ((C >> 16) & 0xFF) | (C & 0xFF00) | ((C & 0xFF) << 16); }

struct FancyLevel {
    Int32 Saved = FancyAnimations;
    explicit FancyLevel(Int32 L) { SetFancyAnimations(L); }
    ~FancyLevel() { SetFancyAnimations(Saved); }
};

// Renderer calls recorded instead of drawn.
class TRecDIB : public TDIBmp {
  public:
    using TDIBmp::TDIBmp;
    // The recorder belongs to the test, so each Use has to be followed by Forget before the bitmap
    // is destroyed.
    void Use(IAggRenderer* R) { FRenderer = R; }
    void Forget() { FRenderer = nullptr; }
};

// The panel most tests start from, with bounds, font and colour fixed so that pixels can be
// computed. Without a parent the caller has to own the result.
TVectorPanel* NewPanel(TWinControl* Parent, Int32 W = 120, Int32 H = 80) {
    TVectorPanel* p = New<TVectorPanel>(Parent);
    p->QuickFont()->SetName(L"DejaVuSans");
    p->QuickFont()->SetHeight(16);
    p->QuickFont()->SetColor(0x00F0F0F0);
    p->SetParentColor(false);
    p->SetColor(Back);
    p->SetBounds(10, 10, W, H);
    if (Parent) p->SetParent(Parent);
    return p;
}

// A paint root with a ground colour, holding the panel.
struct TGround {
    TOwned<TPaintRootWindow> Root{New<TPaintRootWindow>(nullptr)};
    TGround() {
        Root->SetParentColor(false);
        Root->SetColor(Ground);
    }
};

// The panel painted at (10, 10) of a 140 x 100 ground.
TDIBmp* PaintOnGround(TCustomVectorPanel* P, const TRect* Clip = nullptr) {
    TDIBmp* d = New<TDIBmp>(140, 100, 32, true);
    for (Int32 y = 0; y < 100; ++y)
        for (Int32 x = 0; x < 140; ++x) *reinterpret_cast<TPixel*>(d->PixelAddress(x, y)) = GroundPx;
    // Set after the ground is filled in, so the clip limits the panel's painting alone.
    if (Clip) d->SetClipRect(*Clip, 1);
    PaintControlToDIB(P, d, 10, 10);
    return d;
}
// Takes panel coordinates; -10 to -1 reads the margin to the left or above.
TPixel At(TDIBmp* D, Int32 X, Int32 Y) { return *reinterpret_cast<TPixel*>(D->PixelAddress(X + 10, Y + 10)); }

// Measured with the panel's own font, so the expected caption widths follow the font instead of
// being fixed numbers.
Int32 TextWidth(TCustomVectorPanel* P, const String& S) {
    Int32 w = 0, h = 0;
    P->QuickFont()->MeasureText(S, w, h, 0x8018);
    return w;
}

// A child that records the colour notifications it hears.
class TColorEar : public TQuickGraphicControl {
  public:
    using TQuickGraphicControl::TQuickGraphicControl;
    std::vector<std::pair<NativeUInt, NativeInt>> Heard;
    void Dispatch(TMessage& M) override {
        // Noted before the message is passed on, together with both parameters, as they tell the
        // panel's notice from the platform's.
        if (M.Msg == CM_PARENTCOLORCHANGED) Heard.emplace_back(M.WParam, M.LParam);
        TQuickGraphicControl::Dispatch(M);
    }

  protected:
    // Being protected, it keeps the test from creating an ear on the stack or deleting it
    // directly.
    ~TColorEar() override = default;
};

void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}
} // namespace

TEST(VectorPanel, CaptionRectangle) {
    TOwned<TVectorPanel> p(NewPanel(nullptr));
    const Int32 t = 1; // thin line at 96 dpi
    const Int32 row = p->QuickFont()->RowHeightFor(1.3f);
    EXPECT_EQ(p->CaptionRect(), TRect{}) << "no height, no caption, not collapsible";

    p->SetScrollOptions(sbCollapsible);
    // The caption has one line above and one below the row, and its rectangle starts at -1, -1
    // because the border lies outside the bounds.
    const Int32 h = row + 2 * t;
    EXPECT_EQ(p->CaptionRect(), (TRect{-t, -t, TextWidth(p.get(), L"") + 3 + Round(0.65 * h) - t, h - t}))
        << "collapsible alone: the font's row height";

    p->SetCaption(L"Group");
    // The width is text, 3 pixels of left margin and 0.65 of the height for the end of the bar. At
    // a height of 26 that last part is Round(16.9) = 17.
    const Int32 w = TextWidth(p.get(), L"Group") + 3 + Round(0.65 * h);
    EXPECT_EQ(p->CaptionRect(), (TRect{-t, -t, w - t, h - t}));
    p->SetTextLeft(10);
    // The text's left margin replaces the default 3, so 10 widens the caption by 7.
    EXPECT_EQ(p->CaptionRect().Right, w + 7 - t);
    p->SetTextLeft(3);

    p->SetCaptionHeight(24);
    // A set height of 24 is the inside of the bar; the two lines make it 26.
    EXPECT_EQ(p->CaptionRect(), (TRect{-t, -t, TextWidth(p.get(), L"Group") + 3 + Round(0.65 * 26) - t, 26 - t}));
    p->SetCaptionHeight(-7); // below 1: from the font
    EXPECT_EQ(p->CaptionRect().Bottom, h - t);

    p->SetScrollOptions(sbCollapsible | sbFullCaption);
    // The full width includes the border line on either side, so the rectangle runs from -1 to
    // 121.
    EXPECT_EQ(p->CaptionRect(), (TRect{-t, -t, 120 + t, h - t})) << "full width";
}

TEST(VectorPanel, CaptionWidensWhileCollapsing) {
    TWithFakeAnimTimer timer;
    FancyLevel fancy(2);
    TGround g;
    TVectorPanel* p = NewPanel(g.Root.get(), 200, 100);
    p->SetScrollOptions(sbCollapsible);
    p->SetCaption(L"Group");
    // A panel whose window isn't shown collapses at once, so there would be no steps to look at.
    g.Root->ShowAt(100, 100, 240, 140);
    // Taken before the collapse starts; the expected widths are computed from this height.
    const TRect r0 = p->CaptionRect();
    const Int32 h = r0.Height();
    const Int32 w0 = TextWidth(p, L"Group") + 3 + Round(0.65 * h);
    p->SetCollapsed(true); // the first step runs at once
    std::vector<Int32> widths;
    // Six steps stay short of the end, which the two ASSERTs make sure of. At position 1 the
    // formula would no longer test the growth.
    for (Int32 i = 0; i < 6; ++i) {
        const Single pos = p->CollapsePos();
        ASSERT_GT(pos, 0);
        ASSERT_LT(pos, 1);
        // The caption grows from its own width to the panel's 200 plus a line on each side. The
        // factor 1.4 gets it there at about 0.71 of the way. With w0 = 60 and a position of 0.5 it
        // is 60 + Round(142 x 0.7) = 159.
        const Int32 expected = w0 + Round((200 + 2 - w0) * std::min(1.0, 1.4 * pos));
        EXPECT_EQ(p->CaptionRect().Width(), expected) << "step " << i;
        widths.push_back(p->CaptionRect().Width());
        timer.Fake.Tick(16);
    }
    EXPECT_TRUE(std::is_sorted(widths.begin(), widths.end()));
}

TEST(VectorPanel, DefaultStylePaintsOnlyItsBackground) {
    struct Case {
        const char* Name;
        TQuickBorderStyle Border;
        const wchar_t* Caption;
    } cases[] = {{"single, no caption", bsSingle, L""},
                 {"double with caption", bsDouble, L"Caption"},
                 {"opaque single with caption", bsOpaqueSingle, L"Caption"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGround g;
        TVectorPanel* p = NewPanel(g.Root.get());
        p->SetBorderStyle(c.Border);
        p->SetCaption(c.Caption);
        TOwned<TDIBmp> d(PaintOnGround(p));
        // The scan goes 3 pixels past each edge, where a border would show. In the default style
        // neither border style nor caption leaves a mark.
        for (Int32 y = -3; y < 83; ++y)
            for (Int32 x = -3; x < 123; ++x) {
                const bool inside = x >= 0 && y >= 0 && x < 120 && y < 80;
                ASSERT_EQ(At(d.get(), x, y), inside ? Px(Back) : GroundPx) << x << "," << y;
            }
    }
}

TEST(VectorPanel, SoberBorderCaptionAndFocusRing) {
    TGround g;
    TVectorPanel* p = NewPanel(g.Root.get());
    p->SetStyle(psSober);
    p->SetCaptionHeight(20);
    TOwned<TDIBmp> d(PaintOnGround(p));
    const Cardinal eff = p->EffectiveBackColor();
    // Depends on the ground as well as on the panel, so the same panel on another parent has
    // another border.
    const Cardinal border = ShadeColor(eff, static_cast<Cardinal>(Ground), 60, 50);
    // One thin line around the bounds, outside them.
    EXPECT_EQ(At(d.get(), -1, 40), Px(static_cast<TColor>(border & 0xFFFFFF)));
    // y = 80 is the first row below a panel 80 high; like x = -1 it lies outside the bounds.
    EXPECT_EQ(At(d.get(), 60, 80), Px(static_cast<TColor>(border & 0xFFFFFF)));
    EXPECT_EQ(At(d.get(), -2, 40), GroundPx);
    // Caption fill: the back colour darkened by 23/256 of its luminance.
    const Cardinal cap = ColorAdd(eff, static_cast<Int32>(MulDiv64(19595 * 0x90 + 38470 * 0x70 + 7471 * 0x50, -23, 1 << 24)));
    // The weights add up to 65536. For red 0x90, green 0x70 and blue 0x50 the luminance is about
    // 117.9, and 23/256 of it is about 10.6, taken off each colour channel.
    EXPECT_EQ(p->CaptionColor(), cap);
    EXPECT_EQ(At(d.get(), 5, 8), Px(static_cast<TColor>(cap & 0xFFFFFF))) << "the bar is 3 + 0.65 x 22 wide";
    // Below the caption the body keeps the plain back colour.
    EXPECT_EQ(At(d.get(), 20, 40), Px(Back));

    // The focus style frames a ring 2 pixels further out, as strong as the
    // focus; without focus only its margin is reserved.
    p->SetStyle(psSoberFocus);
    // Red as a TColor, hence 0xFFFF0000 as a pixel below.
    p->SetFocusRingColor(0x0000FF);
    // One pixel of border and two of ring, at -1, -2 and -3.
    EXPECT_EQ(p->OutsideMargin(), 3);
    TOwned<TDIBmp> unfocused(PaintOnGround(p));
    EXPECT_EQ(At(unfocused.get(), -3, 40), GroundPx);
    TWithFakeAnimTimer timer;
    // Perform hands the message straight to the panel, so the test needs no shown window and no
    // real focus.
    p->Perform(WM_SETFOCUS, 0, 0);
    // Runs the focus fade until its callback has gone; the limit of 100 ticks keeps a fade that
    // never ends from hanging the test.
    for (Int32 i = 0; i < 100 && !timer.Fake.Ticks.empty(); ++i) timer.Fake.Tick(16);
    EXPECT_EQ(p->FocusLevel(), 1.0f);
    TOwned<TDIBmp> focused(PaintOnGround(p));
    EXPECT_EQ(At(focused.get(), -3, 40), 0xFFFF0000u) << "ring";
    EXPECT_EQ(At(focused.get(), -2, 40), 0xFFFF0000u);
    // With focus the border is shaded by other amounts, so the line at -1 changes along with the
    // ring.
    const Cardinal lit = ShadeColor(eff, static_cast<Cardinal>(Ground), 20, -50);
    EXPECT_EQ(At(focused.get(), -1, 40), Px(static_cast<TColor>(lit & 0xFFFFFF))) << "the focused border";
    p->Perform(WM_KILLFOCUS, 0, 0);
    for (Int32 i = 0; i < 100 && !timer.Fake.Ticks.empty(); ++i) timer.Fake.Tick(16);
    EXPECT_EQ(p->FocusLevel(), 0.0f);
}

TEST(VectorPanel, BackgroundOpacityFlatAndGradient) {
    for (bool gradient : {false, true})
        for (Int32 alpha : {0, 128, 256}) {
            SCOPED_TRACE(testing::Message() << "gradient " << gradient << " alpha " << alpha);
            TGround g;
            TVectorPanel* p = NewPanel(g.Root.get());
            // The gradient runs from the back colour at the top to white at the bottom.
            if (gradient) p->SetGradColor(0x00FFFFFF);
            p->SetAlpha(alpha);
            TOwned<TDIBmp> d(PaintOnGround(p));
            const TPixel top = At(d.get(), 60, 0), bottom = At(d.get(), 60, 79);
            if (alpha == 0) {
                EXPECT_EQ(top, GroundPx);
                EXPECT_EQ(bottom, GroundPx);
                // There is no fill to compare at alpha 0; both pixels are still the ground.
                continue;
            }
            if (!gradient) EXPECT_EQ(top, bottom);
            // At full opacity the fill starts at the back colour; at half it
            // lies halfway over the ground.
            for (Int32 s : {0, 8, 16}) {
                const Int32 c = (Px(Back) >> s) & 0xFF, gr = (GroundPx >> s) & 0xFF, got = (top >> s) & 0xFF;
                // At half opacity blue, for example, is (0x50 + 0x20) / 2 = 0x38.
                const Int32 want = alpha == 256 ? c : (c + gr) / 2;
                // The gradient gets a wider tolerance because its first row may already be
                // slightly on the way to the second colour.
                EXPECT_NEAR(got, want, gradient ? 4 : 1) << "byte " << s / 8;
            }
            // Compares blue, which has the longest way to white from 0x50.
            if (gradient) EXPECT_GT(bottom & 0xFF, top & 0xFF) << "lighter toward the second colour";
        }
}

TEST(VectorPanel, PaintingEndsBelowTheCaption) {
    TGround g;
    TVectorPanel* p = NewPanel(g.Root.get());
    p->SetStyle(psSober);
    p->SetCaptionHeight(20);
    TAggRecorder rec;
    for (bool below : {true, false}) {
        SCOPED_TRACE(below);
        TRecDIB d(140, 100, 32, true);
        // Has to happen before painting, so that the path calls land in the recorder and not in a
        // real renderer.
        d.Use(&rec);
        rec.Calls.clear();
        // The panel sits at 10, so the first clip covers its rows 40 to 59, well below the
        // caption. The second starts above the panel's top edge and takes in border and caption.
        const TRect clip = below ? TRect{20, 50, 80, 70} : TRect{20, 5, 80, 70};
        d.SetClipRect(clip, 1);
        PaintControlToDIB(p, &d, 10, 10);
        d.Forget();
        const bool drewPath = std::find(rec.Calls.begin(), rec.Calls.end(), "NewPath") != rec.Calls.end();
        // A path is begun just for border and caption, so no NewPath shows that painting stopped
        // after the background.
        EXPECT_EQ(drewPath, !below);
    }
}

TEST(VectorPanel, CollapseAtOnce) {
    struct Case {
        const char* Name;
        Int32 Level;
        // The animation needs both a level of 2 and a shown window. Each case lacks one of them
        // and must reach the end inside SetCollapsed.
        bool Shown;
    } cases[] = {{"level 1, shown", 1, true}, {"level 2, hidden", 2, false}, {"level 0, shown", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TWithFakeAnimTimer timer;
        FancyLevel fancy(c.Level);
        TGround g;
        TVectorPanel* p = NewPanel(g.Root.get());
        p->SetScrollOptions(sbCollapsible);
        p->SetCaption(L"Group");
        TVectorPanel* inner = NewPanel(p, 30, 20);
        inner->SetTop(40);
        if (c.Shown) g.Root->ShowAt(100, 100, 200, 140);
        // Read while expanded, since the collapsed caption has a different rectangle.
        const Int32 bottom = p->CaptionRect().Bottom;
        p->SetCollapsed(true);
        EXPECT_TRUE(timer.Fake.Ticks.empty());
        EXPECT_EQ(p->CollapsePos(), 1.0f);
        EXPECT_EQ(p->Height(), bottom - 1);
        EXPECT_EQ(p->CaptionRect().Right, 120 + 1) << "full width when collapsed";
        // Children move down by the collapsed height, past the panel's lower edge. With a caption
        // bottom of 25 the panel is 24 high and the child goes from 40 to 64.
        EXPECT_EQ(inner->Top(), 40 + bottom - 1) << "children move with the collapse";
        p->SetCollapsed(false);
        EXPECT_EQ(p->Height(), 80);
        EXPECT_EQ(inner->Top(), 40);
    }
}

TEST(VectorPanel, CollapsedCaptionEndsInFullStops) {
    FancyLevel fancy(0);
    TGround g;
    TVectorPanel* p = NewPanel(g.Root.get());
    p->SetStyle(psSober);
    p->SetScrollOptions(sbCollapsible);
    p->SetCaption(L"Group");
    p->SetCollapsed(true);
    // Stands in for the panel's font while it paints: it notes the texts and passes the calls on
    // to the real font, so measuring and drawing work as usual.
    struct TTextEar : IFontCacheFont {
        IFontCacheFont* Real = nullptr;
        std::vector<std::wstring> Texts;
        // Does nothing, as the ear lives on the stack and the real font is still held by the test.
        void Release() override {}
        std::int32_t Reserved1() override { return Real->Reserved1(); }
        std::int32_t Reserved2() override { return Real->Reserved2(); }
        void RenderText(TQFTextRequest* R) override {
            // Requests with one of these flag bits are drawn but not noted, which leaves the
            // caption as the one text expected below.
            if (!(R->Flags & 0x300000)) Texts.emplace_back(R->Text);
            Real->RenderText(R);
        }
        void GetMetrics(TQFMetrics* M) override { Real->GetMetrics(M); }
    } ear;
    TQuickFont* f = p->QuickFont();
    // The real font has to exist before its pointer is taken and replaced.
    ASSERT_TRUE(f->Ready());
    ear.Real = f->Font;
    f->Font = &ear;
    TOwned<TDIBmp> d(PaintOnGround(p));
    // Put back before the checks, as a failing ASSERT returns at once and would leave the panel
    // with a pointer to the dead ear.
    f->Font = ear.Real;
    ASSERT_EQ(ear.Texts.size(), 1u);
    EXPECT_EQ(ear.Texts[0], L"Group...");
}

TEST(VectorPanel, CollapseAnimationAndReversal) {
    TWithFakeAnimTimer timer;
    FancyLevel fancy(2);
    TGround g;
    TVectorPanel* p = NewPanel(g.Root.get());
    p->SetScrollOptions(sbCollapsible);
    p->SetCaption(L"Group");
    g.Root->ShowAt(100, 100, 200, 140);
    const Int32 end = p->CaptionRect().Bottom - 1;
    p->SetCollapsed(true);
    // The first height is already one step in, because SetCollapsed runs a step at once.
    std::vector<Int32> heights{p->Height()};
    Int32 ticks = 0;
    while (!timer.Fake.Ticks.empty() && ticks < 200) {
        timer.Fake.Tick(16);
        heights.push_back(p->Height());
        ++ticks;
    }
    // 1 % of the way left after 300 ms; the last 1/4096 ends it.
    EXPECT_EQ(ticks, 33);
    // Reverse iterators: the height must never grow during a collapse.
    EXPECT_TRUE(std::is_sorted(heights.rbegin(), heights.rend()));
    EXPECT_LT(heights.front(), 80);
    EXPECT_EQ(heights.back(), end);
    EXPECT_EQ(p->CollapsePos(), 1.0f);

    // Expanding, and a second click halfway turns it round from where it is.
    p->SetCollapsed(false);
    timer.Fake.Tick(16);
    const Int32 mid = p->Height();
    EXPECT_GT(mid, end);
    EXPECT_LT(mid, 80);
    p->SetCollapsed(true);
    timer.Fake.Tick(16);
    // The turn starts from the height reached, so one tick later the panel is lower than mid.
    // Starting over from the full height could put it above.
    EXPECT_LT(p->Height(), mid);
    while (!timer.Fake.Ticks.empty()) timer.Fake.Tick(16);
    EXPECT_EQ(p->Height(), end);
}

TEST(VectorPanel, ArrowReopensAndGripSizesTheForm) {
    TWithFakeAnimTimer timer;
    // At level 0 each collapse is finished when the call returns, so every click meets a settled
    // panel.
    FancyLevel fancy(0);
    TGround g;
    TVectorPanel* p = NewPanel(g.Root.get());
    p->SetScrollOptions(sbCollapsible);
    p->SetCaption(L"Group");
    g.Root->ShowAt(100, 100, 200, 140);
    // The arrow takes up about as much width at the right end as the caption is high, which the X
    // values in the table are based on.
    const Int32 cb = p->CaptionRect().Bottom;
    struct Case {
        const char* Name;
        TQuickScrollBoxOptions Extra;
        Int32 X;
        bool Opens;
    } cases[] = {{"band, anywhere", 0, 20, true},
                 {"band, at the arrow", 0, 120 - cb + 2, true},
                 {"arrow only, away from it", sbCollapseArrowOnly, 20, false},
                 {"arrow only, at it", sbCollapseArrowOnly, 120 - cb + 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        p->SetScrollOptions(sbCollapsible | c.Extra);
        p->SetCollapsed(true);
        // Sent as real button messages at row 2, which lies within the band of the collapsed
        // panel.
        SendMessageW(p->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.X, 2));
        SendMessageW(p->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(c.X, 2));
        EXPECT_EQ(!p->Collapsed(), c.Opens);
        // Brings the panel back to the expanded state whether or not the click opened it, so the
        // next case starts equal.
        p->SetCollapsed(false);
    }
    // The arrow's cursor, and the user's cursor back elsewhere.
    p->SetCursor(crHandPoint);
    SendMessageW(p->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(118, 2));
    EXPECT_EQ(p->Cursor(), crCollapseArrow);
    SendMessageW(p->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 50));
    EXPECT_EQ(p->Cursor(), crHandPoint);
    EXPECT_FALSE(p->IsOverCollapseArrow(118, cb - 1)) << "the band ends a line above the caption's bottom";

    // A press on the size grip sizes the vector form from its bottom-right corner.
    TVectorForm* f = New<TVectorForm>(nullptr);
    f->SetBorderStyle(TFormBorderStyle::bsNone);
    f->SetBounds(300, 300, 200, 150);
    f->ApplyStyle(4);
    // Set once more after ApplyStyle, so the form has these bounds whatever the style change does
    // to them.
    f->SetBounds(300, 300, 200, 150);
    TVectorPanel* q = NewPanel(f);
    q->SetScrollOptions(sbFormSizer);
    f->ShowNoActivate();
    EXPECT_FALSE(q->IsOverSizeGrip(100, 60));
    // The panel measures 120 x 80. This point is 5 pixels from its lower right corner in both
    // directions, the one before it 20.
    ASSERT_TRUE(q->IsOverSizeGrip(115, 75));
    q->MouseMove(0, 115, 75);
    EXPECT_EQ(q->Cursor(), crSizeNWSE);
    q->MouseDown(mbLeft, ssLeft, 115, 75);
    // The grip starts the same kind of drag as the form's own lower right border.
    EXPECT_EQ(f->DragCode(), WMSZ_BOTTOMRIGHT);
    // The drag has to end before the form is freed, since no button release follows in this test.
    f->EndBorderDrag();
    FreeAndNil(f);
    Pump();
}

TEST(VectorPanel, AlphaTransparencyAndParentAlpha) {
    TGround g;
    TVectorPanel* p = NewPanel(g.Root.get());
    EXPECT_FALSE(p->GetTransparent());
    p->SetAlpha(255);
    // Anything below 256 lets the parent show through, so 255 already switches the panel to
    // transparent.
    EXPECT_TRUE(p->GetTransparent());
    p->SetTransparent(false); // set apart: 255 -> 200 does not touch it again
    p->SetAlpha(200);
    EXPECT_FALSE(p->GetTransparent());
    p->SetAlpha(256);
    // Values outside 0 to 256 are clamped: -40 becomes 0 and 999 becomes 256.
    p->SetAlpha(-40);
    EXPECT_EQ(p->Alpha(), 0);
    p->SetAlpha(999);
    EXPECT_EQ(p->Alpha(), 256);

    // On a glass vector form the colours take the frame's opacity.
    const auto savedOn = VistaUtil::DwmIsCompositionEnabled;
    const auto savedExtend = VistaUtil::DwmExtendFrameIntoClientArea;
    // Writes TRUE through the pointer, then returns S_OK as the value of the comma expression.
    VistaUtil::DwmIsCompositionEnabled = [](BOOL* on) -> HRESULT { return *on = TRUE, S_OK; };
    VistaUtil::DwmExtendFrameIntoClientArea = [](HWND, const MARGINS*) -> HRESULT { return S_OK; };
    TBaseGlassForm* f = New<TBaseGlassForm>(nullptr);
    f->SetBorderStyle(TFormBorderStyle::bsNone);
    f->SetBounds(300, 300, 200, 150);
    f->ApplyStyle(4);
    // The window must exist before the frame can be extended into it.
    f->HandleNeeded();
    f->UpdateGlassFrame(true);
    // Put back right after the one call that needs them and before any ASSERT could leave the
    // test.
    VistaUtil::DwmIsCompositionEnabled = savedOn;
    VistaUtil::DwmExtendFrameIntoClientArea = savedExtend;
    TVectorPanel* q = NewPanel(f);
    TColor frame = 0;
    Int32 opacity = 0;
    f->GetFrameColor(frame, opacity);
    // At 256 the scaling would change nothing and the comparisons below would prove little.
    ASSERT_LT(opacity, 256);
    q->SetScrollOptions(sbScrollChildren | sbParentAlpha);
    EXPECT_EQ(q->EffectiveBackColor(), ColorScale(0xFF000000u | static_cast<Cardinal>(Back), opacity));
    q->SetAlpha(128);
    q->SetScrollOptions(sbScrollChildren | sbParentAlphaAlt);
    // Here the panel's alpha raises the frame's opacity toward 256. With an opacity of 100 and an
    // alpha of 128 the result is 100 + Round(156 x 0.5) = 178.
    EXPECT_EQ(q->EffectiveBackColor(),
              ColorScale(0xFF000000u | static_cast<Cardinal>(Back), opacity + Round((256 - opacity) * 128 / 256.0)));
    FreeAndNil(f);
}

TEST(VectorPanel, ChildrenHearTheNewColour) {
    TGround g;
    TVectorPanel* p = NewPanel(g.Root.get());
    TColorEar* ear = New<TColorEar>(p);
    ear->SetParent(p);
    // Drops what the ear heard on joining the panel, leaving just the notices of the colour
    // change.
    ear->Heard.clear();
    p->SetColor(0x00123456);
    // The platform's own notice comes first; the panel's carries the colour.
    ASSERT_FALSE(ear->Heard.empty());
    // The panel marks its own notice with 1 in WParam and puts the colour in LParam.
    EXPECT_EQ(ear->Heard.back().first, 1u);
    EXPECT_EQ(ear->Heard.back().second, 0x00123456);
    EXPECT_EQ(ear->Color(), 0x00123456);
    EXPECT_EQ(p->GetBackColor(), 0x00123456) << "opaque: no alpha byte a system colour could be read from";
    ear->Heard.clear();
    p->SetCaptionDarken(-40); // the back colour stays: nothing to hear
    EXPECT_TRUE(ear->Heard.empty());
}

TEST(VectorPanel, EmptyPanelPaintsNothing) {
    TGround g;
    TVectorPanel* p = NewPanel(g.Root.get(), 0, 0);
    p->SetStyle(psSober);
    p->SetCaption(L"x");
    TOwned<TDIBmp> d(PaintOnGround(p));
    // Border and caption are drawn outside the bounds too, so even a panel of size 0 x 0 could
    // leave a line. The whole bitmap is checked for one.
    for (Int32 y = 0; y < 100; ++y)
        for (Int32 x = 0; x < 140; ++x) ASSERT_EQ(*reinterpret_cast<TPixel*>(d->PixelAddress(x, y)), GroundPx);
}

// The parent's window hears the panel's key notifications first.
TEST(VectorPanel, ForwardedKeys) {
    struct TKeyParent : TPaintRootWindow {
        using TPaintRootWindow::TPaintRootWindow;
        std::vector<Cardinal> Heard;
        NativeInt Answer = 0;
        void WndProc(TMessage& M) override {
            // Takes the range of forwarded key notifications for itself and returns without the
            // inherited handling, so Answer alone decides what the panel gets back.
            if (M.Msg >= CN_KEYDOWN && M.Msg <= CN_BASE + WM_KEYLAST) {
                Heard.push_back(M.Msg);
                M.Result = Answer;
                return;
            }
            TPaintRootWindow::WndProc(M);
        }
    };
    struct TKeyPanel : TVectorPanel {
        using TVectorPanel::TVectorPanel;
        // Counts keys that get as far as the panel's own KeyDown; one the parent has taken doesn't
        // raise it.
        Int32 Keys = 0;
        void KeyDown(Word& Key, TShiftState Shift) override {
            ++Keys;
            TVectorPanel::KeyDown(Key, Shift);
        }
    };
    TOwned<TKeyParent> root(New<TKeyParent>(nullptr));
    TKeyPanel* p = New<TKeyPanel>(root.get());
    p->SetBounds(0, 0, 50, 50);
    p->SetParent(root.get());
    root->ShowAt(100, 100, 100, 100);
    p->HandleNeeded();
    SendMessageW(p->Handle(), WM_KEYDOWN, VK_F5, 0);
    EXPECT_TRUE(root->Heard.empty()) << "only with sbForwardKeys";
    EXPECT_EQ(p->Keys, 1);
    p->SetScrollOptions(sbForwardKeys);
    SendMessageW(p->Handle(), WM_KEYDOWN, VK_F5, 0);
    // Comparing the whole vector also shows that the parent was asked exactly once.
    EXPECT_EQ(root->Heard, std::vector<Cardinal>{CN_KEYDOWN});
    EXPECT_EQ(p->Keys, 2) << "a zero answer leaves the key to the panel";
    // Any answer other than zero means the key is used up, so the count stays at 2.
    root->Answer = 1;
    SendMessageW(p->Handle(), WM_KEYDOWN, VK_F5, 0);
    EXPECT_EQ(p->Keys, 2) << "the parent took it";
}

TEST(VectorPanel, AutoSizeTakesTheChildrensBottom) {
    TGround g;
    TVectorPanel* p = NewPanel(g.Root.get());
    TVectorPanel* inner = NewPanel(p, 30, 20);
    inner->SetTop(45);
    EXPECT_EQ(p->Height(), 80);
    p->SetAutoSize(true);
    // The child starts at 45 and is 20 high, so its lower edge is at 65. The check before shows
    // that the panel ignores it until AutoSize is on.
    EXPECT_EQ(p->Height(), 65);
}
