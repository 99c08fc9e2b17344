// The vector-drawn form: its style rows, its painted frame in the
// compositor's target, the animations on a fake timer, the glass decisions
// through the composition functions, its own move and size loop, gestures,
// child forms and the glass form's opacity.
#include <gtest/gtest.h>

#include <cmath>

#include "FakeAnimTimer.h"
#include "GlassForm.h"
#include "FormTestKit.h"
#include "QuickControlHooks.h"
#include "QuickDispMetrics.h"
#include "VistaUtil.h"

using namespace lctest;

namespace {
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);
testing::Environment* const Env2 = testing::AddGlobalTestEnvironment(new WorkAreasEnvironment);


template <class T = TVectorForm> T* NewForm(Int32 Row, Int32 X = 300, Int32 Y = 300, Int32 W = 100, Int32 H = 80) {
    T* f = New<T>(nullptr);
    f->SetBorderStyle(TFormBorderStyle::bsNone);
    f->SetColor(static_cast<TColor>(0x00404040));
    // A fixed row fixes the client size it finds.
    f->SetBounds(X, Y, W, H);
    f->ApplyStyle(Row);
    f->SetBounds(X, Y, W, H);
    return f;
}

struct FancyLevel {
    Int32 Saved = FancyAnimations;
    explicit FancyLevel(Int32 L) { SetFancyAnimations(L); }
    ~FancyLevel() { SetFancyAnimations(Saved); }
};

// Composition on, and the glass margins each extension asked for.
struct GlassSeam {
    static inline std::vector<MARGINS> Calls;
    decltype(VistaUtil::DwmIsCompositionEnabled) SavedOn = VistaUtil::DwmIsCompositionEnabled;
    decltype(VistaUtil::DwmExtendFrameIntoClientArea) SavedExtend = VistaUtil::DwmExtendFrameIntoClientArea;
    GlassSeam() {
        Calls.clear();
        VistaUtil::DwmIsCompositionEnabled = [](BOOL* on) -> HRESULT { return *on = TRUE, S_OK; };
        VistaUtil::DwmExtendFrameIntoClientArea = [](HWND, const MARGINS* m) -> HRESULT {
            Calls.push_back(*m);
            return S_OK;
        };
    }
    ~GlassSeam() {
        VistaUtil::DwmIsCompositionEnabled = SavedOn;
        VistaUtil::DwmExtendFrameIntoClientArea = SavedExtend;
    }
};
} // namespace

TEST(VectorForm, StyleRowsAt96And144) {
    struct Case {
        Int32 Row, PPI;
        TRect Border;
        TPoint Caption, CaptionMax;
        TRect MaxBorder;
        bool Sizable;
    };
    const Case cases[] = {
        {0, 96, {0, 0, 0, 0}, {0, 0}, {2, 1}, {0, 0, 0, 0}, false},
        {1, 96, {1, 1, 1, 1}, {2, 2}, {2, 1}, {0, 0, 0, 0}, false},
        {2, 96, {4, 4, 4, 4}, {-2, -2}, {2, 1}, {0, 0, 0, 0}, false},
        {3, 96, {7, 7, 7, 7}, {-5, -4}, {2, 1}, {0, 0, 0, 0}, false},
        {4, 96, {6, 6, 6, 6}, {-2, -2}, {2, 1}, {0, 0, 0, 0}, true},
        {5, 96, {6, 6, 6, 6}, {-2, -2}, {-2, -3}, {4, 4, 4, 4}, true},
        {5, 144, {9, 9, 9, 9}, {-3, -3}, {-3, -4}, {6, 6, 6, 6}, true},
        {3, 144, {10, 10, 10, 10}, {-8, -6}, {3, 2}, {0, 0, 0, 0}, false}, // 10.5 and -7.5 to even
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.Row << " at " << c.PPI);
        TDispMetrics* dm = New<TDispMetrics>();
        dm->SetPPI(c.PPI, c.PPI);
        TVectorForm* f = New<TVectorForm>(nullptr);
        SetDispMetrics(f, dm);
        f->ApplyStyle(c.Row);
        EXPECT_EQ(f->WindowBorder(), c.Border);
        EXPECT_EQ(f->CaptionMargins(0), c.Caption);
        EXPECT_EQ(f->CaptionMargins(1), c.CaptionMax);
        EXPECT_EQ(f->MaximizedBorder(), c.MaxBorder);
        const TRect& mm = f->MinMax();
        EXPECT_EQ(!(mm.Left == mm.Right && mm.Top == mm.Bottom), c.Sizable);
        FreeAndNil(f);
        FreeAndNil(dm);
    }
}

TEST(VectorForm, FrameBackgroundAndGripInTheTarget) {
    struct Case {
        const char* Name;
        Int32 Row;
        TWPControlOptions Extra;
        TPixel Corner, Grip;
    };
    // 0x40 grey, inactive: 4 lighter; the frame line 20 darker by its luminance.
    const TPixel back = 0xFF444444, frame = 0xFF303030;
    const Case cases[] = {
        {"sizable with grip", 4, 0, frame, frame},
        {"fixed: no grip", 2, 0, frame, back},
        {"no top border, no maximised border: no ring", 0, wpNoMaximizedBorder, back, back},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TVectorForm* f = NewForm(c.Row);
        f->SetOptions(f->Options() | c.Extra);
        f->ShowNoActivate();
        PumpMessages();
        const Int32 W = f->Width(), H = f->Height();
        TDIB* t = NewTarget(W, H, 0xFF0000FF);
        PaintRootInto(f, t);
        EXPECT_EQ(PixelAt(t, W / 2, H / 2), back);
        EXPECT_EQ(PixelAt(t, 0, 0), c.Corner);
        EXPECT_EQ(PixelAt(t, W / 2, H - 1), c.Corner);
        EXPECT_EQ(PixelAt(t, W - 3, H - 3), c.Grip);
        FreeAndNil(t);
        FreeAndNil(f);
    }
}

TEST(VectorForm, LevelsOnTheFakeTimer) {
    TWithFakeAnimTimer timer;
    FancyLevel fancy(2);
    TVectorForm* f = NewForm(4);
    f->HandleNeeded();
    // The highlight rises, then falls to 1 % in 300 ms.
    f->SetSizeHighlight(true);
    timer.Fake.Tick(200);
    EXPECT_NEAR(f->HighlightLevel(), 0.99, 1e-5);
    timer.Fake.Tick(200);
    EXPECT_EQ(f->HighlightLevel(), 1.0f);
    f->SetSizeHighlight(false);
    timer.Fake.Tick(300);
    EXPECT_NEAR(f->HighlightLevel(), 0.01, 1e-5);
    // Activation: 300 ms up, 600 ms down.
    f->SetActive(true);
    f->StartFrameTick();
    timer.Fake.Tick(300);
    EXPECT_NEAR(f->ActiveLevel(), 0.99, 1e-5);
    timer.Fake.Tick(300);
    f->SetActive(false);
    f->StartFrameTick(); // as the deactivation does
    timer.Fake.Tick(600);
    EXPECT_NEAR(f->ActiveLevel(), 0.01, 1e-5);
    // The streak runs linearly over 900 ms; then every level rests and the
    // tick goes.
    timer.Fake.Tick(2000);
    f->StartReveal();
    EXPECT_EQ(f->ShowLevel(), 0.0f);
    timer.Fake.Tick(450);
    EXPECT_NEAR(f->ShowLevel(), 0.5, 1e-6);
    EXPECT_TRUE(timer.Fake.Has(VectorFormTick(f)));
    timer.Fake.Tick(450);
    EXPECT_EQ(f->ShowLevel(), 1.0f);
    EXPECT_FALSE(timer.Fake.Has(VectorFormTick(f)));
    FreeAndNil(f);
}

TEST(VectorForm, OnlyTheFrameBandsRepaintWhileTheActivationRests) {
    TWithFakeAnimTimer timer;
    FancyLevel fancy(2);
    TVectorForm* f = NewForm(4, 300, 400);
    f->ShowNoActivate();
    PumpMessages();
    ValidateAll(f->Handle());
    f->SetSizeHighlight(true);
    timer.Fake.Tick(16);
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(f->Handle(), r, FALSE);
    EXPECT_TRUE(PtInRegion(r, 0, 0));
    EXPECT_TRUE(PtInRegion(r, 95, 40));
    EXPECT_FALSE(PtInRegion(r, 50, 40));
    DeleteObject(r);
    FreeAndNil(f);
}

TEST(VectorForm, FancyAnimationLevels) {
    TWithFakeAnimTimer timer;
    for (Int32 level : {0, 1, 2, 3}) {
        SCOPED_TRACE(level);
        FancyLevel fancy(level);
        TVectorForm* f = NewForm(4, 300, 400);
        f->SetSizeHighlight(true);
        EXPECT_EQ(f->SizeHighlight(), level >= 2);
        f->ShowNoActivate();
        EXPECT_EQ(f->ShowLevel() < 1, level >= 3) << "show streak";
        timer.Fake.Tick(2000);
        f->FormState |= fsModal;
        f->SetActive(true);
        f->Perform(WM_NCACTIVATE, 1, 0);
        EXPECT_EQ(f->ShowLevel() < 1, level >= 2) << "modal streak";
        f->FormState &= ~fsModal;
        f->SetActive(false);
        FreeAndNil(f);
    }
}

TEST(VectorForm, GlassOnlyForGlassFormsWhileCompositionIsOn) {
    GlassSeam seam;
    FancyLevel fancy(2);
    TBaseGlassForm* g = NewForm<TBaseGlassForm>(4);
    g->HandleNeeded();
    g->UpdateGlassFrame(false);
    ASSERT_FALSE(GlassSeam::Calls.empty());
    const MARGINS m = GlassSeam::Calls.back();
    EXPECT_EQ(m.cxLeftWidth, 6);
    EXPECT_EQ(m.cxRightWidth, 6);
    EXPECT_EQ(m.cyTopHeight, 6);
    EXPECT_EQ(m.cyBottomHeight, 6);
    EXPECT_EQ(g->GlassFlags() & 1, 1);
    TColor c;
    Int32 opacity;
    g->GetFrameColor(c, opacity);
    EXPECT_EQ(opacity, 242); // inactive on glass
    g->SetActive(true);
    g->FrameTick();
    g->SetOptions(g->Options() | wpNoFocusAnim);
    g->FrameTick();
    g->GetFrameColor(c, opacity);
    EXPECT_EQ(opacity, 250);
    // Switched off by the option, by "Fancy animations" 0 unless forced, and
    // with composition off.
    g->SetOptions(g->Options() | wpNoGlass);
    g->UpdateGlassFrame(true);
    EXPECT_EQ(g->GlassFlags() & 1, 0);
    EXPECT_EQ(GlassSeam::Calls.back().cxLeftWidth, 0);
    g->SetOptions(g->Options() & ~wpNoGlass);
    SetFancyAnimations(0);
    g->UpdateGlassFrame(false);
    EXPECT_EQ(g->GlassFlags() & 1, 0);
    g->UpdateGlassFrame(true);
    EXPECT_EQ(g->GlassFlags() & 1, 1);
    VistaUtil::DwmIsCompositionEnabled = [](BOOL* on) -> HRESULT { return *on = FALSE, S_OK; };
    const size_t calls = GlassSeam::Calls.size();
    g->UpdateGlassFrame(true);
    EXPECT_EQ(g->GlassFlags() & 1, 0);
    EXPECT_EQ(GlassSeam::Calls.size(), calls); // nothing handed to the system
    SetFancyAnimations(2);
    FreeAndNil(g);
    // A plain vector form never gets it.
    GlassSeam::Calls.clear();
    TVectorForm* f = NewForm(4);
    f->HandleNeeded();
    f->UpdateGlassFrame(true);
    EXPECT_EQ(f->GlassFlags() & 1, 0);
    for (const MARGINS& x : GlassSeam::Calls) EXPECT_EQ(x.cxLeftWidth, 0);
    FreeAndNil(f);
}

TEST(VectorForm, HitCodes) {
    TVectorForm* f = NewForm(4); // 100 x 80, frame 6: inner 88 x 68, zones 12
    struct Case {
        Int32 X, Y, Code;
    };
    const Case sizable[] = {{50, 40, 0}, {6, 40, 1},  {17, 40, 1},  {18, 40, 0}, {93, 40, 2},     {50, 6, 3},
                            {6, 6, 4},   {93, 6, 5},  {50, 73, 6},  {6, 73, 7},  {93, 73, 0x108}, {2, 40, 0}};
    for (const Case& c : sizable) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        EXPECT_EQ(f->GetHitCode(c.X, c.Y), c.Code);
    }
    // A fixed width keeps the rows, and the bottom-right bit.
    f->DirectMinMax().Left = f->DirectMinMax().Right = 88;
    EXPECT_EQ(f->GetHitCode(6, 40), 0);
    EXPECT_EQ(f->GetHitCode(93, 73), 0x106);
    EXPECT_EQ(f->GetHitCode(50, 6), 3);
    f->SetOptions(f->Options() | wpNoMoveFromClient);
    f->ApplyStyle(2);
    EXPECT_EQ(f->GetHitCode(50, 40), -2);
    FreeAndNil(f);
}

TEST(VectorForm, MoveThresholdSquareSizingAndExpanding) {
    TVectorForm* f = NewForm(4, 300, 300);
    f->ShowNoActivate();
    f->BeginBorderDrag(f, 0, 50, 40, 0);
    EXPECT_EQ(f->DragCode(), 0);
    f->DragStep(f, ssLeft, 51, 40);
    EXPECT_EQ(f->DragCode(), 0);
    f->DragStep(f, ssLeft, 53, 40);
    EXPECT_EQ(f->DragCode(), -1);
    EXPECT_EQ(f->Left(), 300);
    f->DragStep(f, ssLeft, 60, 40);
    EXPECT_EQ(f->Left(), 310);
    f->EndBorderDrag();
    EXPECT_EQ(f->DragCode(), -2);
    // Bottom-left with Shift: square.
    f->BeginBorderDrag(f, 0, 6, 73, 7);
    EXPECT_EQ(f->DragCode(), 7);
    EXPECT_EQ(f->Cursor(), crSizeNESW);
    f->DragStep(f, ssLeft | ssShift, -4, 73);
    EXPECT_EQ(f->Width(), 110);
    EXPECT_EQ(f->Height(), 110);
    f->MouseUp(mbLeft, 0, 0, 0);
    EXPECT_EQ(f->DragCode(), -2);
    EXPECT_EQ(f->Cursor(), crDefault);
    // A collapsed form's bottom-right press expands it and starts nothing.
    f->DirectMinMax().Top = 20;
    f->SetCaptionSize(TPoint{60, 10});
    f->SetCaptionized(true);
    ASSERT_TRUE(f->GetCaptionized());
    f->BeginBorderDrag(f, 0, 50, 10, 0x108);
    EXPECT_FALSE(f->GetCaptionized());
    EXPECT_EQ(f->DragCode(), -2);
    // Mouse moves without a drag show the zone's cursor; -2 shows the default.
    f->MouseMove(0, 93, 40);
    EXPECT_EQ(f->Cursor(), crSizeWE);
    FreeAndNil(f);
}

TEST(VectorForm, GesturesAndTheTabletQuery) {
    TVectorForm* f = NewForm(4, 300, 300, 300, 200);
    f->ShowNoActivate();
    bool handled = false;
    TGestureEventInfo pan;
    pan.GestureID = igiPan;
    pan.Flags = gfBegin;
    pan.Location = TPoint{20, 20};
    f->DoGesture(pan, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(f->DragCode(), 4);
    pan.Flags = gfEnd;
    f->DoGesture(pan, handled);
    EXPECT_EQ(f->DragCode(), -2);
    pan.Flags = gfBegin;
    pan.Location = TPoint{150, 100};
    f->DoGesture(pan, handled);
    EXPECT_EQ(f->DragCode(), -1); // touch moves at once
    pan.Flags = gfEnd;
    pan.Location = TPoint{150, 100}; // a pan of no distance moves nothing
    f->DoGesture(pan, handled);
    EXPECT_EQ(f->Left(), 300);
    // Over a sizing zone the system's press-and-hold and flicks are off.
    POINT p{310, 400};
    EXPECT_EQ(f->Perform(0x02CC, 0, MAKELPARAM(p.x, p.y)), 0x00198319);
    EXPECT_NE(f->Perform(0x02CC, 0, MAKELPARAM(450, 400)), 0x00198319);
    // A narrow two-finger tap maximises, a wide one closes.
    TGestureEventInfo tap;
    tap.GestureID = igiTwoFingerTap;
    tap.Distance = 50;
    f->DoGesture(tap, handled);
    EXPECT_TRUE(f->GetMaximized());
    tap.Distance = 200;
    f->DoGesture(tap, handled);
    EXPECT_FALSE(f->Visible());
    FreeAndNil(f);
}

TEST(ChildVectorForm, FocusActivatesAmongSiblings) {
    TForm* host = New<TForm>(nullptr);
    host->SetBounds(300, 300, 300, 200);
    auto* a = NewForm<TChildVectorForm>(2, 0, 0, 100, 80);
    auto* b = NewForm<TChildVectorForm>(2, 120, 0, 100, 80);
    a->SetParent(host);
    b->SetParent(host);
    a->SetActive(true);
    b->Perform(WM_SETFOCUS, 0, 0);
    EXPECT_FALSE(a->Active());
    EXPECT_TRUE(b->Active());
    FreeAndNil(host);
}

TEST(GlassForm, OpacityScalesEveryChannel) {
    TBaseGlassForm* g = NewForm<TBaseGlassForm>(2);
    g->SetColor(static_cast<TColor>(0x00C8C8C8));
    g->ShowNoActivate();
    PumpMessages();
    g->SetOpacity(128);
    TDIB* t = NewTarget(100, 80, 0);
    PaintRootInto(g, t);
    const TPixel p = PixelAt(t, 50, 40);
    // 0xCC (the inactive colour) and 0xFF times 128/255.
    EXPECT_NEAR(p & 0xFF, 0xCC * 128 / 255.0, 1.0);
    EXPECT_NEAR(p >> 24, 128, 1.0);
    FreeAndNil(t);
    FreeAndNil(g);
}
