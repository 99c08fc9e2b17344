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


// A form whose client area is (X, Y, W, H) on the screen; the row's frame
// lies around it, and a fixed row fixes that client size.
template <class T = TVectorForm> T* NewForm(Int32 Row, Int32 X = 300, Int32 Y = 300, Int32 W = 100, Int32 H = 80) {
    T* f = New<T>(nullptr);
    f->SetBorderStyle(TFormBorderStyle::bsNone);
    f->SetColor(static_cast<TColor>(0x00404040));
    f->SetBounds(X, Y, W, H);
    f->ApplyStyle(Row);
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

TEST(VectorForm, AFrameKeepsTheClientAreaInPlace) {
    TVectorForm* f = NewForm(0, 400, 300, 100, 80);
    f->ShowNoActivate();
    PumpMessages();
    const auto windowRect = [&] {
        RECT r;
        GetWindowRect(f->Handle(), &r);
        return TRect{r.left, r.top, r.right, r.bottom};
    };
    const auto client = [&] {
        TRect r;
        f->GetClientScreenRect(r);
        return r;
    };
    ASSERT_EQ(windowRect(), (TRect{400, 300, 500, 380}));
    struct Case {
        Int32 Row;
        TRect Window;
    };
    // The window grows or shrinks around the same 100 x 80 client.
    for (const Case& c : {Case{4, {394, 294, 506, 386}}, Case{1, {399, 299, 501, 381}}, Case{0, {400, 300, 500, 380}}}) {
        SCOPED_TRACE(c.Row);
        f->ApplyStyle(c.Row);
        EXPECT_EQ(windowRect(), c.Window);
        EXPECT_EQ(client(), (TRect{400, 300, 100, 80}));
    }
    // A fixed row fixes that client size.
    f->ApplyStyle(2);
    EXPECT_EQ(f->MinMax(), (TRect{100, 80, 100, 80}));
    FreeAndNil(f);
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
    EXPECT_TRUE(PtInRegion(r, 107, 46)); // the right band, as wide as the frame
    EXPECT_FALSE(PtInRegion(r, 56, 46));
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
    TVectorForm* f = NewForm(4); // client 100 x 80 inside a frame of 6: window 112 x 92, zones 12
    ASSERT_EQ(f->Width(), 112);
    struct Case {
        Int32 X, Y, Code;
    };
    const Case sizable[] = {{56, 46, 0}, {6, 46, 1},  {17, 46, 1},  {18, 46, 0}, {99, 46, 2},     {56, 6, 3},
                            {6, 6, 4},   {99, 6, 5},  {56, 79, 6},  {6, 79, 7},  {99, 79, 0x108}, {2, 46, 0}};
    for (const Case& c : sizable) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        EXPECT_EQ(f->GetHitCode(c.X, c.Y), c.Code);
    }
    // A fixed width keeps the rows, and the bottom-right bit.
    f->DirectMinMax().Left = f->DirectMinMax().Right = 100;
    EXPECT_EQ(f->GetHitCode(6, 46), 0);
    EXPECT_EQ(f->GetHitCode(99, 79), 0x106);
    EXPECT_EQ(f->GetHitCode(56, 6), 3);
    // No move from the client area: the zones still size, the rest is no drag.
    f->ResetMinMax();
    f->SetOptions(f->Options() | wpNoMoveFromClient);
    EXPECT_EQ(f->GetHitCode(56, 46), -2);
    EXPECT_EQ(f->GetHitCode(2, 46), -2);
    EXPECT_EQ(f->GetHitCode(6, 46), 1);
    f->ApplyStyle(2);
    EXPECT_EQ(f->GetHitCode(50, 40), -2);
    FreeAndNil(f);
}

TEST(VectorForm, MoveThresholdSquareSizingAndExpanding) {
    TVectorForm* f = NewForm(4, 300, 300);
    f->ShowNoActivate();
    ASSERT_EQ(f->Left(), 294);
    f->BeginBorderDrag(f, 0, 50, 40, 0);
    EXPECT_EQ(f->DragCode(), 0);
    f->DragStep(f, ssLeft, 51, 40);
    EXPECT_EQ(f->DragCode(), 0);
    f->DragStep(f, ssLeft, 53, 40);
    EXPECT_EQ(f->DragCode(), -1);
    EXPECT_EQ(f->Left(), 294);
    f->DragStep(f, ssLeft, 60, 40);
    EXPECT_EQ(f->Left(), 304);
    f->EndBorderDrag();
    EXPECT_EQ(f->DragCode(), -2);
    // Bottom-left with Shift: square.
    f->BeginBorderDrag(f, 0, 6, 79, 7);
    EXPECT_EQ(f->DragCode(), 7);
    EXPECT_EQ(f->Cursor(), crSizeNESW);
    f->DragStep(f, ssLeft | ssShift, -4, 79);
    EXPECT_EQ(f->Width(), 122);
    EXPECT_EQ(f->Height(), 122);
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
    f->MouseMove(0, f->Width() - 8, f->Height() / 2);
    EXPECT_EQ(f->Cursor(), crSizeWE);
    FreeAndNil(f);
}

TEST(VectorForm, NoMoveFromTheClientAreaOfASizableForm) {
    // The pointer's path on the screen, told in the window's coordinates
    // of the moment, as the system does.
    const auto drag = [](TVectorForm* f, Int32 X, Int32 Y, Int32 DX, Int32 DY) {
        const HWND w = f->Handle();
        const TPoint p = f->ClientToScreen(TPoint{X, Y});
        const auto at = [&](Int32 I) {
            const TPoint c = f->ScreenToClient(TPoint{p.X + DX * I / 3, p.Y + DY * I / 3});
            return MAKELPARAM(c.X, c.Y);
        };
        SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, at(0));
        for (Int32 i = 1; i <= 3; ++i) SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, at(i));
        SendMessageW(w, WM_LBUTTONUP, 0, at(3));
        PumpMessages();
    };
    TVectorForm* f = NewForm(4, 300, 300, 200, 120);
    f->ShowNoActivate();
    PumpMessages();
    const TRect start = f->BoundsRect();
    // A press in the middle moves the form ...
    drag(f, 106, 66, 30, 20);
    EXPECT_EQ(f->BoundsRect(), (TRect{start.Left + 30, start.Top + 20, start.Right + 30, start.Bottom + 20}));
    f->SetBounds(start.Left, start.Top, start.Width(), start.Height());
    // ... unless the client area may not move it: no drag at all.
    f->SetOptions(f->Options() | wpNoMoveFromClient);
    drag(f, 106, 66, 30, 20);
    EXPECT_EQ(f->BoundsRect(), start);
    EXPECT_EQ(f->DragCode(), -2);
    // Its sizing zones still size it.
    drag(f, 200, 66, 30, 0);
    EXPECT_EQ(f->BoundsRect(), (TRect{start.Left, start.Top, start.Right + 30, start.Bottom}));
    FreeAndNil(f);
}

namespace {
// Records, when the child form hears the release, whether its parent has
// painted the strip the sizing uncovered.
struct TReleaseProbe : TObject {
    TPaintRootWindow* Root = nullptr;
    TPoint Strip;
    Int32 Releases = 0;
    Int32 RootPaintsThen = -1;
    bool StripPendingThen = true;
    void MouseUp(TObject*, TMouseButton, TShiftState, Int32, Int32) {
        ++Releases;
        RootPaintsThen = Root->Paints();
        StripPendingThen = false;
        for (const TRect& r : UpdateRects(Root->Handle()))
            if (Strip.X >= r.Left && Strip.X < r.Right && Strip.Y >= r.Top && Strip.Y < r.Bottom)
                StripPendingThen = true;
    }
};
} // namespace

TEST(ChildVectorForm, SizingPaintsTheParentsUncoveredStripBeforeTheNextMouseMessage) {
    TOwned<TPaintRootWindow> root(New<TPaintRootWindow>(nullptr));
    root->ShowAt(1600, 420, 240, 160);
    auto* f = New<TChildVectorForm>(nullptr);
    f->SetBorderStyle(TFormBorderStyle::bsNone);
    f->SetParent(root.get());
    f->SetBounds(26, 26, 100, 80); // window (20, 20, 112, 92)
    f->ApplyStyle(4);
    f->Show();
    PumpMessages();
    ASSERT_EQ(f->BoundsRect(), (TRect{20, 20, 132, 112}));
    ValidateAll(root->Handle());
    root->Calls.clear();
    TOwned<TReleaseProbe> probe(New<TReleaseProbe>());
    probe->Root = root.get();
    probe->Strip = TPoint{125, 60}; // uncovered when the right edge moves 20 to the left
    f->OnMouseUp = TMouseEvent(probe.get(), &TReleaseProbe::MouseUp);
    // A press on the right edge's zone, then a move and the release queued
    // behind it, as fast input comes.
    const HWND w = f->Handle();
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 46));
    ASSERT_EQ(f->DragCode(), 2);
    PostMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(80, 46));
    PostMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(80, 46));
    PumpMessages();
    EXPECT_EQ(f->Width(), 92);
    ASSERT_EQ(probe->Releases, 1);
    EXPECT_GT(probe->RootPaintsThen, 0);
    EXPECT_FALSE(probe->StripPendingThen);
    f->OnMouseUp = TMouseEvent();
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
    EXPECT_EQ(f->Left(), 294);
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
    TDIB* t = NewTarget(g->Width(), g->Height(), 0);
    PaintRootInto(g, t);
    const TPixel p = PixelAt(t, 50, 40);
    // 0xCC (the inactive colour) and 0xFF times 128/255.
    EXPECT_NEAR(p & 0xFF, 0xCC * 128 / 255.0, 1.0);
    EXPECT_NEAR(p >> 24, 128, 1.0);
    FreeAndNil(t);
    FreeAndNil(g);
}
