// The scroll bar's pixels on a coloured ground: a reference sheet of every
// style with knob and arrows (at rest, hovered and focused), the default
// track with a hidden knob, the grip's fade by knob length, the arrow tips
// per button and the sober arrow's shadow at thick lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "AllTools.h"
#include "CommonQuickControls_Scroller.h"
#include "DIB.h"
#include "PaintRootKit.h"
#include "QuickControlHooks.h"
#include "TestSupport.h"
#include "ReferenceSheet.h"

using namespace lctest;

namespace {
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);

// Opaque, with three different colour channels, so that an unpainted pixel is easy to tell from
// the greys and black of the controls.
constexpr TPixel Ground = 0xFF305070;

Int32 Channel(TPixel P, Int32 Shift) { return Int32(P >> Shift & 0xFF); }
// The largest difference over the three colour bytes. The loop stops before shift 24, so the alpha
// byte plays no part.
Int32 MaxDiff(TPixel A, TPixel B) {
    Int32 m = 0;
    for (Int32 s = 0; s < 24; s += 8) m = std::max(m, std::abs(Channel(A, s) - Channel(B, s)));
    return m;
}

// Bars are created with Root as owner, so those a test doesn't free itself go with Root in
// TearDown. Metrics is a member and is destroyed after that, so controls that were given its
// pointer are gone by then.
class ScrollerPaint : public testing::Test {
  public:
    TPaintRootWindow* Root = nullptr;
    TOwned<TDispMetrics> Metrics{New<TDispMetrics>()};

    void SetUp() override {
        Root = New<TPaintRootWindow>(nullptr);
        Root->SetBounds(0, 0, 400, 400);
    }
    void TearDown() override { FreeAndNil(Root); }

    // Gives a bar at 30 of 0..100, so a visible knob stands clear of both ends. The size is set
    // after the orientation, so W and H are the final measures for a vertical bar too.
    TQuickScroller* Bar(TQuickScrollerStyle Style, Byte BtnStyle, TTrackBarOrientation O, Int32 W, Int32 H,
                        TNumBarOptions Options = nbSlideKnob) {
        TQuickScroller* b = New<TQuickScroller>(Root);
        b->SetParent(Root);
        b->SetOrientation(O);
        b->SetBounds(0, 0, W, H);
        b->SetStyle(Style);
        b->SetBtnStyle(BtnStyle);
        b->SetOptions(Options);
        b->SetRange(0, 100);
        b->SetPosition(30);
        return b;
    }
    // The knob and arrows are controls of their own and need the metrics as well as the bar. The
    // layout is redone at the end because it was made with the old ones.
    void UseMetrics(TQuickScroller* B, Int32 PPI) {
        Metrics->SetPPI(PPI, PPI);
        SetDispMetrics(B, Metrics.get());
        SetDispMetrics(B->Knob(), Metrics.get());
        for (Int32 i = 0; i < 2; ++i)
            if (B->Arrow(i)) SetDispMetrics(B->Arrow(i), Metrics.get());
        B->UpdateLayout();
    }
    static void Hover(TQuickScroller* B) {
        TQuickBtn* parts[3] = {B->Knob(), B->Arrow(0), B->Arrow(1)};
        for (TQuickBtn* p : parts)
            if (p) p->UpdateHover(true); // no window: the highlight is full at once
    }
    // The bar and its shown parts into Sheet at (X, Y), on the ground.
    static void Draw(TQuickScroller* B, TDIBmp* Sheet, Int32 X, Int32 Y) {
        Sheet->FillRect(TRect{X, Y, X + B->Width(), Y + B->Height()}, Ground, 256);
        PaintControlToDIB(B, Sheet, X, Y);
        TQuickBtn* parts[3] = {B->Arrow(0), B->Arrow(1), B->Knob()};
        for (TQuickBtn* p : parts)
            if (p && p->Visible()) PaintControlToDIB(p, Sheet, X + p->Left(), Y + p->Top());
    }
    TOwned<TDIBmp> Picture(TQuickScroller* B) {
        TOwned<TDIBmp> d{New<TDIBmp>(B->Width(), B->Height(), 32, true)};
        Draw(B, d.get(), 0, 0);
        return d;
    }
    // Copies the four bytes out, which makes no assumption about the alignment of the address.
    static TPixel At(TDIBmp* D, Int32 X, Int32 Y) {
        TPixel p;
        std::memcpy(&p, D->PixelAddress(X, Y), 4);
        return p;
    }
};

// One row for each pair of bar style and button style. Columns 0 to 2 are the horizontal bar at
// rest, hovered and focused, columns 3 to 5 the same for the vertical one. A cell has 5 pixels of
// ground around the bar: 5 + 100 + 5 = 110 across and 5 + 60 + 5 = 70 down.
TEST_F(ScrollerPaint, ReferenceSheetOfEveryStyle) {
    constexpr Int32 HW = 100, HH = 16, CellW = 110, CellH = 70;
    const Byte btnStyles[] = {FS_ZevFlat2, FS_Sober, FS_VectorTransparent, FS_SoberLight};
    // Counts on ssRoundedEnds being the last style. One added after it would be missing from the
    // sheet until this line and the reference picture change.
    constexpr Int32 Styles = ssRoundedEnds + 1, Rows = Styles * 4;
    TOwned<TDIBmp> sheet{New<TDIBmp>(6 * CellW, Rows * CellH, 32, true)};
    sheet->FillRect(TRect{0, 0, sheet->Width(), sheet->Height()}, Ground, 256);

    // A focused bar needs a window with the focus.
    TPaintRootWindow* shown = New<TPaintRootWindow>(nullptr);
    shown->ShowAt(1300, 100, 200, 100);
    Int32 row = 0;
    for (Int32 s = 0; s < Styles; ++s)
        for (Byte bs : btnStyles) {
            for (Int32 k = 0; k < 6; ++k) {
                const bool vertical = k >= 3;
                const Int32 state = k % 3; // rest, hovered, focused
                TQuickScroller* b = Bar(TQuickScrollerStyle(s), bs, vertical ? trVertical : trHorizontal,
                                        vertical ? HH : HW, vertical ? 60 : HH, nbSlideKnob);
                if (state == 2) {
                    // The order matters: the bar needs a parent that is shown before its own
                    // window is made, and that window before it can take the focus. Bars in the
                    // other two states stay under Root without a window.
                    b->SetParent(shown);
                    b->HandleNeeded();
                    ::SetFocus(b->Handle());
                    ASSERT_TRUE(b->Focused());
                }
                // The layout is settled before hovering and drawing, so the parts have their final
                // places and the check below sees the real arrows.
                b->UpdateLayout();
                ASSERT_TRUE(b->Arrow(0) && b->Arrow(0)->Visible());
                if (state == 1) Hover(b);
                Draw(b, sheet.get(), k * CellW + 5, row * CellH + 5);
                // Freed before the next cell, so a focused bar doesn't hold the focus while others
                // are drawn.
                b->Free();
            }
            ++row;
        }
    FreeAndNil(shown);

    lctest::ExpectSheetMatches(*sheet, L"scroller_sheet.png");
}

TEST_F(ScrollerPaint, DefaultTrackWithHiddenKnobIsOnePart) {
    // 12 pixels leave the knob no room: the whole track is the part before it.
    TQuickScroller* b = Bar(ssDefault, FS_ZevFlat2, trHorizontal, 12, 16, nbHideArrows);
    ASSERT_FALSE(b->KnobVisible());
    ASSERT_FALSE(b->Knob()->Visible());
    TOwned<TDIBmp> d = Picture(b);
    const TColorShades& S = b->ColorShades();
    const TPixel K = OpaquePixel(TColor(S.Darker)), K2 = OpaquePixel(TColor(ColorScaleRGB(S.Darker, 220)));
    const TPixel black = 0xFF000000;
    // Read along row 8, the middle of the height. The outermost pixels are the black frame, the
    // next ones inside are the darker edge, and the rest is plain track. Had the track been split
    // at the hidden knob, edge colours would show up between 2 and 9.
    struct Case {
        Int32 X;
        TPixel Want;
    } cases[] = {{0, black}, {1, K2}, {2, K}, {6, K}, {9, K}, {10, K2}, {11, black}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.X);
        EXPECT_EQ(At(d.get(), c.X, 8), c.Want);
    }
    // A longer bar shows the knob between two framed parts.
    TQuickScroller* l = Bar(ssDefault, FS_ZevFlat2, trHorizontal, 120, 16, nbHideArrows);
    ASSERT_TRUE(l->KnobVisible());
    TOwned<TDIBmp> e = Picture(l);
    // k0 is the knob's first column and k1 the first column after it, so k0 - 1 and k1 are the
    // pixels touching it on either side. Column 118 is the last one inside the black frame of the
    // 120-pixel bar.
    const Int32 k0 = l->Knob()->Left(), k1 = l->Knob()->Left() + l->Knob()->Width();
    EXPECT_EQ(At(e.get(), k0 - 1, 8), K2); // the end of the part before
    EXPECT_EQ(At(e.get(), k1, 8), K2); // the start of the part after
    EXPECT_EQ(At(e.get(), 118, 8), K2);
    EXPECT_EQ(At(e.get(), (k1 + 118) / 2, 8), K);
}

// Receives the knob width event. The test changes Length between cases, and the object outlives
// the bars, which are freed inside the loop.
class TKnobLength : public TObject {
  public:
    Int32 Length = 16;
    void Set(TObject*, Int32& W) { W = Length; }
};

TEST_F(ScrollerPaint, GripFadesInWithKnobLength) {
    TKnobLength len;
    // The grip fades in evenly over four pixels of knob length: (16 - 14) / 4 = 0.5. Lengths 14
    // and 18 are the exact ends of the fade, and 13 and 30 show that the share stays within 0 and
    // 1.
    struct Case {
        Int32 Length;
        double Share; // of the grip colour over the plain knob
    } cases[] = {{13, 0}, {14, 0}, {16, 0.5}, {18, 1}, {30, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Length);
        len.Length = c.Length;
        TOwned<TDIBmp> pic[2];
        for (Int32 grip = 0; grip < 2; ++grip) {
            // Picture 0 is drawn without the grip and picture 1 with it. Everything else is equal,
            // so any difference between them is the grip.
            TQuickScroller* b = Bar(ssDefault, FS_Sober, trHorizontal, 120, 16, nbHideArrows | (grip ? 0 : Int32(nbNoGrip)));
            b->OnSetKnobWidth = TSetKnobWidth(&len, &TKnobLength::Set);
            // Bar() has already laid the knob out without the handler, so the new length needs
            // another layout.
            b->UpdateLayout();
            ASSERT_EQ(b->Knob()->Width(), c.Length);
            // Brings the highlight to its full level, so the knob colour is the same in both
            // pictures and doesn't depend on an animation.
            Hover(b);
            ASSERT_EQ(b->Knob()->GetFXLevel(), 1.0f);
            pic[grip] = Picture(b);
            b->Free();
        }
        // The grip colour: the knob colour lightened by 55/256 of its luminance.
        const Cardinal knob = 0xC0C0C0;
        const Int32 want = Channel(ColorAdd(knob, ColorLuminance(knob) * 55 / 256), 0);
        double share = 0;
        for (Int32 y = 0; y < 16; ++y)
            for (Int32 x = 0; x < 120; ++x) {
                const TPixel a = At(pic[0].get(), x, y), g = At(pic[1].get(), x, y);
                const Int32 body = Channel(a, 0);
                // Where the plain pixel already has the grip colour there is nothing to measure,
                // and the division would be by zero. The largest share is taken since pixels at
                // the grip's rim may be weaker. If the body were 192 and the grip 233, a pixel of
                // 212 would give 20 / 41, about 0.49. The tolerance below covers such rounding to
                // whole levels.
                if (want != body && MaxDiff(a, g) > 0)
                    share = std::max(share, double(Channel(g, 0) - body) / (want - body));
            }
        EXPECT_NEAR(share, c.Share, 0.06);
    }
}

// The pixels darker than the arrow colour's midpoint to the face: the tip
// is the end of the arrow's axis where the ink is narrowest.
struct TInk {
    // Starts beyond any coordinate on both sides. Without any ink MaxA stays below MinA, which the
    // caller's check for an arrow catches before it uses the extents.
    Int32 MinA = 1 << 20, MaxA = -1;
    Int32 ExtentAtMin = 0, ExtentAtMax = 0;
};
// Storing each dot as along and across the arrow's axis lets the same code serve both
// orientations. R's right and bottom edges are excluded.
TInk ArrowInk(TDIBmp* D, const TRect& R, bool Horizontal) {
    TInk k;
    std::vector<std::pair<Int32, Int32>> dots; // along, across
    for (Int32 y = R.Top; y < R.Bottom; ++y)
        for (Int32 x = R.Left; x < R.Right; ++x) {
            TPixel p;
            std::memcpy(&p, D->PixelAddress(x, y), 4);
            if (Channel(p, 0) < 0x88) dots.push_back(Horizontal ? std::pair{x, y} : std::pair{y, x});
        }
    for (auto [a, c] : dots) {
        k.MinA = std::min(k.MinA, a);
        k.MaxA = std::max(k.MaxA, a);
    }
    // The width of the ink at one place along the axis, from the first dot to the last one, with
    // gaps counted in.
    auto extent = [&](Int32 A) {
        Int32 lo = 1 << 20, hi = -1;
        for (auto [a, c] : dots)
            if (a == A) lo = std::min(lo, c), hi = std::max(hi, c);
        return hi - lo + 1;
    };
    k.ExtentAtMin = extent(k.MinA);
    k.ExtentAtMax = extent(k.MaxA);
    return k;
}

TEST_F(ScrollerPaint, ArrowTipsPointAwayFromTheTrack) {
    for (Byte bs : {Byte(FS_ZevFlat2), Byte(FS_Sober)})
        for (TTrackBarOrientation o : {trHorizontal, trVertical}) {
            const bool h = o == trHorizontal;
            // 23 pixels of thickness match the arrows' default length, so the buttons are square.
            TQuickScroller* b = Bar(ssDefault, bs, o, h ? 120 : 23, h ? 23 : 120, nbSlideKnob);
            TOwned<TDIBmp> d = Picture(b);
            for (Int32 i = 0; i < 2; ++i) {
                TQuickScrollerBtn* a = b->Arrow(i);
                SCOPED_TRACE(testing::Message() << "style " << Int32(bs) << " tag " << a->Tag);
                // Orientation and index together give each of the four directions its own tag.
                EXPECT_EQ(a->Tag, Int32(o) * 2 + i);
                // Inside the button's frame.
                const TRect r = a->BoundsRect();
                // The frame has dark pixels too. Counted as ink, they would make both ends equally
                // wide and hide the tip.
                const TInk k = ArrowInk(d.get(), TRect{r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3}, h);
                ASSERT_GE(k.MaxA, k.MinA + 2) << "no arrow drawn";
                if (i == 0) EXPECT_LT(k.ExtentAtMin, k.ExtentAtMax); // pointing left or up
                else EXPECT_GT(k.ExtentAtMin, k.ExtentAtMax); // right or down
            }
            b->Free();
        }
}

// The shadow is lighter than the button face, so the test counts pixels that the arrow button has
// lighter than the same button without an arrow. At 96 PPI there must be none, at 192 PPI some.
TEST_F(ScrollerPaint, SoberArrowShadowOnlyAtThickLines) {
    for (Int32 ppi : {96, 192}) {
        SCOPED_TRACE(ppi);
        // Doubled along with the resolution, so both runs show the same proportions.
        const Int32 size = ppi == 96 ? 23 : 46;
        TQuickScroller* b = Bar(ssDefault, FS_Sober, trHorizontal, 5 * size, size, nbSlideKnob);
        UseMetrics(b, ppi);
        b->SetArrowsWidth(size);
        ASSERT_GT(Metrics->LineWidth, ppi == 96 ? 0 : 1);
        TOwned<TDIBmp> withArrow = Picture(b);
        // The same button without its glyph: a plain push button in the arrow's place.
        TQuickBtn* plain = New<TQuickBtn>(Root);
        plain->SetParent(Root);
        SetDispMetrics(plain, Metrics.get());
        TQuickScrollerBtn* a = b->Arrow(1);
        plain->SetOptions(a->Options());
        plain->SetStyle(a->Style());
        plain->SetColor(a->Color());
        plain->SetBorderStyleEx(a->BorderStyleEx());
        plain->SetBounds(0, 0, a->Width(), a->Height());
        TOwned<TDIBmp> face{New<TDIBmp>(a->Width(), a->Height(), 32, true)};
        face->FillRect(TRect{0, 0, a->Width(), a->Height()}, Ground, 256);
        PaintControlToDIB(plain, face.get(), 0, 0);
        Int32 lighter = 0;
        for (Int32 y = 0; y < a->Height(); ++y)
            for (Int32 x = 0; x < a->Width(); ++x)
                if (Channel(At(withArrow.get(), a->Left() + x, y), 0) > Channel(At(face.get(), x, y), 0) + 4) ++lighter;
        if (ppi == 96) EXPECT_EQ(lighter, 0);
        else EXPECT_GT(lighter, 0);
        plain->Free();
        b->Free();
    }
}
} // namespace

namespace {
TEST_F(ScrollerPaint, TinyBarsStayDefined) {
    // Two arrows of 23 pixels share one line, so they need 23 + 23 - 1 = 45. At 30 pixels the
    // arrows give way and the knob stays, at 60 both fit, and at 10 neither does.
    struct Case {
        Int32 W, H;
        bool Arrows, Knob;
    } cases[] = {{0, 0, false, false}, {10, 10, false, false}, {30, 16, false, true}, {60, 16, true, true}};
    for (const Case& c : cases)
        for (Int32 s = 0; s <= ssRoundedEnds; ++s) {
            SCOPED_TRACE(testing::Message() << c.W << " x " << c.H << " style " << s);
            TQuickScroller* b = Bar(TQuickScrollerStyle(s), FS_Sober, trHorizontal, c.W, c.H, nbSlideKnob);
            // Refused like any NaN, so the keys below still start from a finite position.
            b->SetPosition(std::numeric_limits<double>::quiet_NaN());
            EXPECT_EQ(b->Arrow(0)->Visible(), c.Arrows); // 23-pixel arrows need 45 pixels
            EXPECT_EQ(b->KnobVisible(), c.Knob);
            EXPECT_GE(b->TrackLength(), 0);
            // Larger than the largest bar here, so its last pixel is outside in every case. A
            // picture of the bar's own size would be empty for 0 x 0.
            TOwned<TDIBmp> d{New<TDIBmp>(64, 20, 32, true)};
            d->FillRect(TRect{0, 0, 64, 20}, Ground, 256);
            Draw(b, d.get(), 0, 0);
            // End goes to the top of the range, and Left then takes one step back from there. The
            // position must stay finite and inside 0..100 even for a bar with no track to speak
            // of.
            for (Word key : {Word(VK_END), Word(VK_LEFT), Word(VK_INSERT)}) {
                b->KeyDown(key, 0);
                EXPECT_TRUE(std::isfinite(b->Position()));
                EXPECT_GE(b->Position(), 0);
                EXPECT_LE(b->Position(), 100);
            }
            EXPECT_TRUE(b->DoMouseWheel(0, -120, TPoint{0, 0}));
            // End has left the bar near 100, so one notch of the wheel must keep it in the upper
            // half and not carry it past the end.
            EXPECT_GT(b->Position(), 50);
            EXPECT_LE(b->Position(), 100);
            EXPECT_EQ(At(d.get(), 63, 19), Ground); // nothing drawn outside the bar
            b->Free();
        }
}

TEST_F(ScrollerPaint, ChangeScaleScalesTheArrows) {
    TQuickScroller* b = Bar(ssDefault, FS_ZevFlat2, trHorizontal, 120, 16, nbSlideKnob);
    b->ChangeScale(2, 1);
    EXPECT_EQ(b->ArrowsWidth(), 45); // 2 x (23 - 1) + 1: the shared line stays one line
    EXPECT_EQ(b->Width(), 240);
    // Arrows alone: the bar is as long as its two arrows.
    TQuickScroller* a = Bar(ssDefault, FS_ZevFlat2, trHorizontal, 45, 16, nbSlideKnob | nbArrowsOnly);
    ASSERT_EQ(a->ArrowsWidth(), 23);
    a->ChangeScale(2, 1);
    EXPECT_EQ(a->ArrowsWidth(), 45);
    // Two arrows of 45 with one line in common: 45 + 45 - 1 = 89, not twice the old width of 45.
    EXPECT_EQ(a->Width(), 89);
}
TEST_F(ScrollerPaint, ShownNumberOnTheKnob) {
    TQuickScroller* b = Bar(ssDefault, FS_Sober, trHorizontal, 200, 16, nbHideArrows | nbShowNumber);
    // The knob length depends on measured text, so the font has to exist before the range and
    // position are set.
    b->CreateQuickFont();
    b->SetRange(0, 1000);
    b->SetPosition(42.4);
    EXPECT_EQ(b->KnobText(), String(L"42"));
    EXPECT_TRUE(b->Knob()->Options() & tbTextCenterUpper);
    Int32 w = 0, h = 0;
    ASSERT_TRUE(b->QuickFont());
    b->QuickFont()->MeasureText(L"1000", w, h);
    // Measured for 1000, the end of the range, though 42 is shown. The knob thus keeps its length
    // while the number changes.
    EXPECT_GE(b->KnobLength(), w + 16); // room for the widest number
    // Taking the option away has to clear both the text and the button option that placed it.
    b->SetOptions(nbHideArrows);
    EXPECT_EQ(b->KnobText(), String());
    EXPECT_FALSE(b->Knob()->Options() & tbTextCenterUpper);
}
// Only records and paints nothing, so whatever shows up in the picture comes from the control
// itself.
class TPaintLog : public TObject {
  public:
    std::vector<std::pair<Int32, Int32>> Calls; // DrawWhat, State
    void Paint(TObject*, TCanvas*, const TRect&, Int32 DrawWhat, Int32 State) { Calls.push_back({DrawWhat, State}); }
};

TEST_F(ScrollerPaint, CustomPaintingReplacesEachPart) {
    TPaintLog log;
    TQuickScroller* b = Bar(ssDefault, FS_Sober, trHorizontal, 120, 16,
                            nbSlideKnob | nbPaint_Background | nbPaint_Handle | nbPaint_Arrows);
    b->OnPaintKnob = TOnPaintEvent(&log, &TPaintLog::Paint);
    // Pressed before painting, so that the knob's call reports state 1 while the other parts
    // report 0.
    b->Knob()->SetDown(true);
    TOwned<TDIBmp> d = Picture(b);
    using P = std::pair<Int32, Int32>;
    EXPECT_EQ(log.Calls, (std::vector<P>{{-1, 0}, {0, 0}, {1, 0}, {-2, 1}})); // track, arrows, knob (down)
    // The order of calls alone would not show whether the built-in painting still ran as well.
    // Ground left in every pixel does.
    for (Int32 y = 0; y < 16; ++y)
        for (Int32 x = 0; x < 120; ++x) ASSERT_EQ(At(d.get(), x, y), Ground) << x << ", " << y;
    // Without the paint options the handler is not asked.
    log.Calls.clear();
    // The handler stays attached, so it is the options that decide whether it is called.
    b->SetOptions(nbSlideKnob);
    Picture(b);
    EXPECT_TRUE(log.Calls.empty());
}
} // namespace
