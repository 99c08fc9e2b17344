// The borderless form on real windows under Wine: the hit test of its own
// frame, frame changes, limits and scaling, snapping of application forms,
// maximise, collapse, showing without activation, modal runs, the wheel
// during a capture, gestures while a menu is open and touch hit testing.
#include <gtest/gtest.h>

#include <vector>

#include "PaintRootKit.h"
#include "QuickControlHooks.h"
#include "QuickSysUtils.h"
#include "WPControl.h"

using namespace lctest;

namespace {
// Registered while the program's globals are initialised, so its setup runs before the first test.
// The framework takes ownership of the object, so nothing here deletes it.
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);

// A borderless form that records the window-position flags it passed on
// and its OnShow calls.
class TRecForm : public TCustomWPForm {
  public:
    using TCustomWPForm::TCustomWPForm;
    std::vector<UINT> PosFlags;
    Int32 Shows = 0;
    // The base class handles the message first, so the flags stored are those left after the
    // form's own changes. The test on LParam is needed because TrackSizesAndSizingMessages sends
    // WM_WINDOWPOSCHANGING without a record.
    void Dispatch(TMessage& M) override {
        TCustomWPForm::Dispatch(M);
        if (M.Msg == WM_WINDOWPOSCHANGING && M.LParam) PosFlags.push_back(reinterpret_cast<WINDOWPOS*>(M.LParam)->flags);
    }
    void DoShow() override {
        ++Shows;
        TCustomWPForm::DoShow();
    }
    using TCustomWPForm::SetNormalState;

  protected:
    // A protected destructor rules out forms on the stack. They are made with New and released
    // through Free or FreeAndNil.
    ~TRecForm() override = default;
};

class TWheelQuick : public TQuickGraphicControl {
  public:
    using TQuickGraphicControl::TQuickGraphicControl;
    Int32 Wheels = 0;
    // True reports the turn as used. The wheel test reads the counter as well as the message
    // result, because the result is 1 even when this method is not reached.
    bool DoMouseWheel(TShiftState, Int32, TPoint) override {
        ++Wheels;
        return true;
    }

  protected:
    ~TWheelQuick() override = default;
};

// Empties the thread's message queue and returns as soon as nothing is waiting, so it can be
// called after any step without blocking.
void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

// Gives left, top, right and bottom in screen coordinates, unlike GetClientScreenRect, whose last
// two values are a width and a height.
TRect WindowRectOf(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return TRect{r.left, r.top, r.right, r.bottom};
}

// Asked from the system on each call, so the expected values follow the screen the tests run on
// instead of a fixed size.
TRect SystemWorkArea() {
    RECT r{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return TRect{r.left, r.top, r.right, r.bottom};
}

// The forms sit low on the screen (y 700 and more), away from the windows
// that other test programs running beside this one look for.
class WPForm : public testing::Test {
  public:
    TRecForm* F = nullptr;
    void SetUp() override { WPControlInit(); }
    // The queue is emptied after the form is gone, so messages left over from one test are not
    // delivered during the next.
    void TearDown() override {
        FreeAndNil(F);
        Pump();
    }
    // A shown form, not activated, with the frame and window bounds given.
    TRecForm* Make(TRect Border, Int32 L, Int32 T, Int32 W, Int32 H, TComponent* Owner = nullptr) {
        auto* f = New<TRecForm>(Owner);
        f->SetBounds(L, T, W, H);
        f->ShowNoActivate();
        f->SetWindowBorder(Border);
        // SetWindowBorder grows the window around its client area, so the bounds are set again to
        // make W and H the outer size. With borders of 4, a width of 30 leaves a client width of
        // 22.
        f->SetBounds(L, T, W, H);
        Pump();
        return f;
    }
    // X and Y count from the window's outer corner, frame included. WM_NCHITTEST takes screen
    // coordinates, so the form's position is added. The message is sent directly and the real
    // pointer stays where it is.
    LRESULT HitAt(Int32 X, Int32 Y) {
        return SendMessageW(F->Handle(), WM_NCHITTEST, 0, MAKELPARAM(F->Left() + X, F->Top() + Y));
    }
};
} // namespace

// ---------------------------------------------------------------------------
// Hit test

TEST_F(WPForm, HitTestZonesOfTheOwnFrame) {
    F = Make(TRect{4, 4, 4, 4}, 100, 700, 30, 60);
    ASSERT_EQ(F->NCBorder(), (TRect{4, 4, 4, 4}));
    // The corner zones also run down the sides: min(60 div 3, 13) = 13 pixels, so y 0 to 12
    // belongs to the top corners and 47 to 59 to the bottom ones. The point 4,4 is the first one
    // inside the frame and is client area even though a corner is near.
    const struct {
        Int32 X, Y;
        LRESULT Want;
    } normal[] = {
        // Corner zone min(30 div 3, 13) - 4 = 6 pixels beyond the side border.
        {0, 0, HTTOPLEFT},    {9, 0, HTTOPLEFT},      {10, 0, HTTOP},      {19, 3, HTTOP},
        {20, 0, HTTOPRIGHT},  {29, 2, HTTOPRIGHT},    {15, 59, HTBOTTOM},  {9, 57, HTBOTTOMLEFT},
        {2, 30, HTLEFT},      {2, 12, HTTOPLEFT},     {2, 13, HTLEFT},     {28, 46, HTRIGHT},
        {28, 47, HTBOTTOMRIGHT}, {15, 30, HTCLIENT},  {4, 4, HTCLIENT},
    };
    for (const auto& c : normal) {
        SCOPED_TRACE(testing::Message() << "normal " << c.X << "," << c.Y);
        EXPECT_EQ(HitAt(c.X, c.Y), c.Want);
    }
    // Fixed heights: no top, bottom or corners.
    F->DirectMinMax() = TRect{0, 52, 8192, 52};
    // The limits are stored as minimum width, minimum height, maximum width and maximum height. 52
    // is the client height, 60 - 4 - 4, so minimum and maximum agree and the height cannot be
    // dragged.
    for (const auto& c : {std::pair{15, 0}, std::pair{15, 59}}) EXPECT_EQ(HitAt(c.first, c.second), HTCLIENT);
    EXPECT_EQ(HitAt(2, 2), HTLEFT);
    EXPECT_EQ(HitAt(28, 58), HTRIGHT);
    // Fixed widths: only the top and bottom edges, without corners.
    F->DirectMinMax() = TRect{22, 0, 22, 8192};
    // 22 is the client width, 30 - 4 - 4. With the width fixed, the side borders answer as client
    // area and a corner point such as 1,1 falls back to the plain top edge.
    EXPECT_EQ(HitAt(2, 30), HTCLIENT);
    EXPECT_EQ(HitAt(1, 1), HTTOP);
    EXPECT_EQ(HitAt(28, 59), HTBOTTOM);
    // The limits are opened again so that the following answers depend on the state and the
    // alignment alone. The last check, back to HTTOPLEFT, shows that neither left anything behind.
    F->DirectMinMax() = TRect{0, 0, 8192, 8192};
    // Not in the normal state, or aligned: all client.
    F->SetNormalState(false);
    EXPECT_EQ(HitAt(0, 0), HTCLIENT);
    F->SetNormalState(true);
    F->SetAlign(alTop);
    EXPECT_EQ(HitAt(0, 0), HTCLIENT);
    F->SetAlign(alNone);
    EXPECT_EQ(HitAt(0, 0), HTTOPLEFT);
}

TEST_F(WPForm, AsymmetricBordersKeepTheirZones) {
    // The corner zones use the left and top widths for both sides.
    F = Make(TRect{2, 6, 10, 4}, 100, 700, 30, 60);
    // Across, min(30 div 3, 13) - 2 = 8 pixels beyond each side border: the left zone ends before
    // 2 + 8 = 10 and the right one starts at 30 - 10 - 8 = 12, which leaves 10 and 11 as plain top
    // edge. Down, min(60 div 3, 13) - 6 = 7 beyond the top border, so the zone ends before 13.
    const struct {
        Int32 X, Y;
        LRESULT Want;
    } cases[] = {
        {9, 0, HTTOPLEFT}, {11, 0, HTTOP}, {12, 0, HTTOPRIGHT}, {25, 12, HTTOPRIGHT}, {25, 13, HTRIGHT},
        {1, 30, HTLEFT},   {5, 30, HTCLIENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        EXPECT_EQ(HitAt(c.X, c.Y), c.Want);
    }
}

// ---------------------------------------------------------------------------
// Frame, limits, scaling

TEST_F(WPForm, WindowBorderGrowsTheWindowAroundTheClientArea) {
    F = Make(TRect{}, 200, 800, 100, 80);
    ASSERT_EQ(WindowRectOf(F->Handle()), (TRect{200, 800, 300, 880}));
    F->SetWindowBorder(TRect{8, 8, 8, 8});
    // The client area stays at 200,800 to 300,880 and each side moves out by 8: 200 - 8 = 192 and
    // 300 + 8 = 308.
    EXPECT_EQ(WindowRectOf(F->Handle()), (TRect{192, 792, 308, 888}));
    RECT c{};
    GetClientRect(F->Handle(), &c);
    EXPECT_EQ(c.right, 100);
    EXPECT_EQ(c.bottom, 80);
    // GetClientRect reports its origin as 0,0 wherever the window is, so it proves the size only.
    // The client origin is converted to the screen to prove that the content did not shift.
    POINT o{0, 0};
    ClientToScreen(F->Handle(), &o);
    EXPECT_EQ(o.x, 200);
    EXPECT_EQ(o.y, 800);
    TRect r;
    F->GetClientScreenRect(r);
    EXPECT_EQ(r, (TRect{200, 800, 100, 80})); // position and size
    // Negative widths count as none.
    F->SetWindowBorder(TRect{-3, 8, 8, 8});
    EXPECT_EQ(F->WindowBorder(), (TRect{0, 8, 8, 8}));
}

TEST_F(WPForm, MinMaxLimitScalesWithTheDisplayAndBadValuesAreMended) {
    F = New<TRecForm>(nullptr);
    F->SetMinMax(TRect{10, 20, 10000, 10000});
    EXPECT_EQ(F->MinMax(), (TRect{10, 20, 8192, 8192}));
    EXPECT_EQ(F->CaptionSize(), (TPoint{10, 20})); // overwritten by the minimum
    // At 192 pixels per inch the upper bound doubles from 8192 to 16384, so the 10000 that was cut
    // before now passes unchanged.
    auto* dm = New<TDispMetrics>();
    dm->SetPPI(192, 192);
    SetDispMetrics(F, dm);
    F->SetMinMax(TRect{10, 20, 10000, 10000});
    EXPECT_EQ(F->MinMax(), (TRect{10, 20, 10000, 10000}));
    F->ResetMinMax();
    EXPECT_EQ(F->MinMax(), (TRect{0, 0, 16384, 16384}));
    // The default metrics go back in before dm is freed, so the form no longer refers to it. They
    // also bring back the 8192 bound for the checks that follow.
    SetDispMetrics(F, DefaultDispMetrics);
    dm->Free();
    // A negative value is 0; a maximum below the minimum is raised to it.
    F->SetMinMax(TRect{-5, 40, 30, -2});
    EXPECT_EQ(F->MinMax(), (TRect{0, 40, 30, 40}));
    F->SetSizingSnap(TPoint{0, -4});
    EXPECT_EQ(F->SizingSnap(), (TPoint{1, 1}));
}

TEST_F(WPForm, ChangeScaleDoublesTheLimitsAndKeepsThePlace) {
    F = New<TRecForm>(nullptr);
    F->SetBounds(50, 60, 200, 100);
    F->SetMinMax(TRect{100, 50, 400, 300});
    F->SetCaptionSize(TPoint{100, 20});
    F->SetWindowBorder(TRect{2, 3, 4, 5});
    // Asserted first because the 16 expected after scaling is twice this default.
    ASSERT_EQ(F->SnapBuffer, 8);
    // The factor is 2 over 1. Sizes, limits, borders and the snap distance double, while Left and
    // Top keep their values, so the form grows from its upper left corner.
    F->ScaleBy(2, 1);
    EXPECT_EQ(F->Left(), 50);
    EXPECT_EQ(F->Top(), 60);
    EXPECT_EQ(F->Width(), 400);
    EXPECT_EQ(F->MinMax(), (TRect{200, 100, 800, 600}));
    EXPECT_EQ(F->WindowBorder(), (TRect{4, 6, 8, 10}));
    EXPECT_EQ(F->NCBorder(), (TRect{4, 6, 8, 10}));
    EXPECT_EQ(F->CaptionSize(), (TPoint{200, 40}));
    EXPECT_EQ(F->SnapBuffer, 16);
}

TEST_F(WPForm, TrackSizesAndSizingMessages) {
    // The frame adds 2 + 4 = 6 to the width and 3 + 5 = 8 to the height, so the client area is 200
    // by 150. The sums below use the same 6 and 8.
    F = Make(TRect{2, 3, 4, 5}, 300, 900, 206, 158);
    F->SetMinMax(TRect{100, 50, 400, 300});
    F->SetCaptionSize(TPoint{100, 20});
    F->SetSizingSnap(TPoint{10, 10});
    MINMAXINFO mi{};
    SendMessageW(F->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mi));
    EXPECT_EQ(mi.ptMinTrackSize.x, 106);
    // The caption height sets the lower bound, 20 + 8 = 28, and not the minimum client height,
    // which would give 58. Otherwise the window could not be collapsed to its caption.
    EXPECT_EQ(mi.ptMinTrackSize.y, 28);
    EXPECT_EQ(mi.ptMaxTrackSize.x, 406);
    EXPECT_EQ(mi.ptMaxTrackSize.y, 308);
    // The right edge to a client width of 134: the grid makes it 130.
    RECT r{300, 900, 300 + 6 + 134, 900 + 8 + 150};
    EXPECT_EQ(SendMessageW(F->Handle(), WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&r)), TRUE);
    EXPECT_EQ(r.right - r.left, 6 + 130);
    EXPECT_EQ(r.left, 300);
    // Without a record nothing is read.
    SendMessageW(F->Handle(), WM_SIZING, WMSZ_RIGHT, 0);
    SendMessageW(F->Handle(), WM_GETMINMAXINFO, 0, 0);
    SendMessageW(F->Handle(), WM_WINDOWPOSCHANGING, 0, 0);
    // Getting here is the real check, since reading through the null pointer in one of the three
    // messages would have ended the program.
    EXPECT_TRUE(IsWindow(F->Handle()));
}

// ---------------------------------------------------------------------------
// Positions and snapping

TEST_F(WPForm, PositionLimitsOfTopLevelChildAndDockedForms) {
    WorkAreaUnion = TRect{0, 0, 1000, 700};
    F = New<TRecForm>(nullptr);
    F->SetBounds(0, 0, 200, 100);
    Int32 l = -5000, t = -5000;
    F->LimitPosition(l, t, 200, 100);
    // The faked area is 1000 by 700. At the far left 32 pixels of the form's width stay inside; at
    // the top the form may rise by no more than 16.
    EXPECT_EQ(l, -200 + 32);
    EXPECT_EQ(t, -16);
    l = 5000, t = 5000;
    F->LimitPosition(l, t, 200, 100);
    EXPECT_EQ(l, 1000 - 32);
    EXPECT_EQ(t, 700 - 16);

    // For a child the parent's area takes the place of the work area: 300 - 32 = 268 is the
    // farthest left position, and the top limit stays -16.
    auto* parent = New<TRecForm>(nullptr);
    parent->SetBounds(0, 0, 300, 200);
    F->SetParent(parent);
    l = 5000, t = -300;
    F->LimitPosition(l, t, 200, 100);
    EXPECT_EQ(l, 300 - 32);
    EXPECT_EQ(t, -16);
    parent->DockSite = true;
    // In a dock site the same values come back unchanged, since no limit is applied there.
    l = 5000, t = -300;
    F->LimitPosition(l, t, 200, 100);
    EXPECT_EQ(l, 5000);
    EXPECT_EQ(t, -300);
    // The form leaves its parent before the parent is freed, so TearDown still has F to release.
    F->SetParent(nullptr);
    parent->Free();
    // WorkAreaUnion is a global that this test overwrote, so the initialisation runs again before
    // other tests use it.
    WPControlInit();
}

TEST_F(WPForm, WorkAreaUnionFromAFakedMonitorList) {
    struct Fake {
        // Reports two made-up monitor handles, 1 and 2, which serve only as keys for Info. They
        // must not reach the real system functions, so both table entries are replaced together.
        static BOOL WINAPI Enum(HDC, LPCRECT, MONITORENUMPROC Proc, LPARAM Data) {
            for (INT_PTR i = 1; i <= 2; ++i) Proc(reinterpret_cast<HMONITOR>(i), nullptr, nullptr, Data);
            return TRUE;
        }
        static BOOL WINAPI Info(HMONITOR M, LPMONITORINFO I) {
            if (M == reinterpret_cast<HMONITOR>(1)) I->rcWork = RECT{-1280, 100, 0, 1100};
            else I->rcWork = RECT{0, -200, 5000, 300};
            return TRUE;
        }
        static BOOL WINAPI Fail(HMONITOR, LPMONITORINFO) { return FALSE; }
    };
    const TWPMonitorFunctions saved = WPMonitorFunctions;
    const TRect primary = SystemWorkArea();
    WPMonitorFunctions.EnumDisplayMonitors = &Fake::Enum;
    WPMonitorFunctions.GetMonitorInfo = &Fake::Info;
    const TRect u = ComputeWorkAreaUnion();
    // The primary work area is part of the union and its size depends on the machine, hence the
    // min and max. The left edge comes from the first fake monitor, the top from the second or the
    // primary.
    EXPECT_EQ(u, (TRect{-1280, std::min(-200, primary.Top), std::max(5000, primary.Right),
                        std::max(1100, primary.Bottom)}));
    // Monitors that give no information leave the primary work area.
    WPMonitorFunctions.GetMonitorInfo = &Fake::Fail;
    EXPECT_EQ(ComputeWorkAreaUnion(), primary);
    // The table is global, so the real functions are put back for the code that runs later.
    WPMonitorFunctions = saved;
}

TEST_F(WPForm, ApplicationFormsSnapEdgeToEdgeUnlessAltIsHeld) {
    const TRect wa = SystemWorkArea();
    const Int32 x0 = wa.Left + 200, y0 = wa.Top + 750;
    F = Make(TRect{}, x0, y0, 200, 150, Application);
    auto* b = Make(TRect{}, x0 + 400, y0, 100, 100, Application);
    auto* stranger = Make(TRect{}, x0 + 700, y0, 200, 100); // not the application's
    // Snapping is switched on for the stranger too, so that its missing owner is the only reason
    // it attracts nothing.
    for (TCustomWPForm* f : {static_cast<TCustomWPForm*>(F), static_cast<TCustomWPForm*>(b),
                             static_cast<TCustomWPForm*>(stranger)})
        f->ScreenSnap = true;

    // 5 px right of the first form and 3 px low: side by side, tops aligned.
    TPoint p{x0 + 205, y0 + 3};
    b->SnapPosition(p);
    // The first form's right edge is at x0 + 200. The distances 5 and 3 are both below the snap
    // distance of 8, so each axis snaps by itself.
    EXPECT_EQ(p, (TPoint{x0 + 200, y0}));
    // A form the application does not own attracts nothing.
    p = TPoint{x0 + 905, y0 + 3};
    // The stranger ends at x0 + 700 + 200 = x0 + 900, so this position is also 5 pixels away and
    // would snap if that form counted.
    b->SnapPosition(p);
    EXPECT_EQ(p, (TPoint{x0 + 905, y0 + 3}));
    // The inner edge of the work area, as the system reports it.
    p = TPoint{wa.Left + 6, wa.Top + 500};
    b->SnapPosition(p);
    EXPECT_EQ(p, (TPoint{wa.Left, wa.Top + 500}));

    // Alt held: no snapping at all.
    BYTE keys[256];
    GetKeyboardState(keys);
    BYTE alt[256];
    std::copy(keys, keys + 256, alt);
    // The high bit marks a key as held. SetKeyboardState changes the calling thread's key table,
    // so no real key press is needed.
    alt[VK_MENU] = 0x80;
    SetKeyboardState(alt);
    p = TPoint{x0 + 205, y0 + 3};
    b->SnapPosition(p);
    // Restored before the ScreenSnap case below, which would otherwise pass merely because Alt
    // still counted as held.
    SetKeyboardState(keys);
    EXPECT_EQ(p, (TPoint{x0 + 205, y0 + 3}));
    // Snapping off on the moved form.
    b->ScreenSnap = false;
    p = TPoint{x0 + 205, y0 + 3};
    b->SnapPosition(p);
    EXPECT_EQ(p, (TPoint{x0 + 205, y0 + 3}));
    b->Free();
    stranger->Free();
}

// ---------------------------------------------------------------------------
// Maximise and collapse

TEST_F(WPForm, MaximisedChildCoversItsParentsClientArea) {
    F = Make(TRect{}, 100, 700, 400, 300);
    auto* child = New<TRecForm>(nullptr);
    child->SetBounds(10, 10, 100, 80);
    child->SetParent(F);
    child->Show();
    Pump();
    child->SetMaximized(true);
    Pump();
    EXPECT_TRUE(child->GetMaximized());
    EXPECT_EQ(child->BoundsRect(), (TRect{0, 0, 400, 300}));
    EXPECT_FALSE(child->NormalState());
    child->SetMaximized(false);
    Pump();
    // The bounds from before the maximise return, here as edges: 10 + 100 = 110 and 10 + 80 = 90.
    EXPECT_EQ(child->BoundsRect(), (TRect{10, 10, 110, 90}));
    child->Free();
}

TEST_F(WPForm, MaximisedTopLevelFormCoversTheWorkAreaWithTheMaximisedFrame) {
    F = Make(TRect{4, 4, 4, 4}, 150, 750, 208, 158);
    // Flags from creating and placing the form are dropped, so the search below sees only those
    // from the maximise onwards.
    F->PosFlags.clear();
    F->SetMaximized(true); // a real maximise: Wine reports the placement meanwhile
    Pump();
    // Under the windows of test programs running beside this one.
    SetWindowPos(F->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(F->IsZoomedPlacement());
    EXPECT_EQ(WindowRectOf(F->Handle()), SystemWorkArea());
    EXPECT_EQ(F->NCBorder(), (TRect{}));
    EXPECT_FALSE(F->NormalState());
    bool noCopyBits = false;
    // One position change with SWP_NOCOPYBITS is enough. The flag makes Windows discard the old
    // client pixels instead of copying them to the new place.
    for (UINT f : F->PosFlags) noCopyBits |= (f & SWP_NOCOPYBITS) != 0;
    EXPECT_TRUE(noCopyBits);
    Int32 x, y, w, h;
    // The normal bounds stay available while the window is maximised, without the frame: 150 + 4 =
    // 154 and 208 - 4 - 4 = 200.
    EXPECT_TRUE(F->GetNormalClientBounds(x, y, w, h));
    EXPECT_EQ(x, 154);
    EXPECT_EQ(w, 200);
    // A frame change while maximised writes the placement instead.
    F->SetWindowBorder(TRect{6, 6, 6, 6});
    EXPECT_EQ(WindowRectOf(F->Handle()), SystemWorkArea());
    EXPECT_TRUE(F->IsZoomedPlacement());
    F->SetMaximized(false);
    Pump();
    EXPECT_TRUE(F->NormalState());
    // The border set while maximised takes effect only now. NCBorder is the frame in use, which
    // was empty until the normal state came back.
    EXPECT_EQ(F->NCBorder(), (TRect{6, 6, 6, 6}));
}

TEST_F(WPForm, CollapseAndExpandWithAndWithoutKeepRight) {
    // The client area starts as 200 by 150 at 302,902. Collapsing brings it to the caption size
    // and expanding must recover exactly these numbers.
    F = Make(TRect{2, 2, 2, 2}, 300, 900, 204, 154);
    F->SetMinMax(TRect{100, 60, 400, 300});
    F->SetCaptionSize(TPoint{100, 20});
    ASSERT_FALSE(F->GetCaptionized());
    F->SetCaptionized(true);
    EXPECT_TRUE(F->GetCaptionized());
    TRect r;
    F->GetClientScreenRect(r);
    EXPECT_EQ(r, (TRect{302, 902, 100, 20}));
    F->SetCaptionized(false);
    F->GetClientScreenRect(r);
    EXPECT_EQ(r, (TRect{302, 902, 200, 150}));
    // KeepRight: the right edge stays where it was.
    F->SetCaptionizedEx(true, true);
    F->GetClientScreenRect(r);
    // The client area's right edge is at 302 + 200 = 502, so a width of 100 starts at 402.
    // Expanding with the same flag goes back from 502 to 302.
    EXPECT_EQ(r, (TRect{402, 902, 100, 20}));
    F->SetCaptionizedEx(false, true);
    F->GetClientScreenRect(r);
    EXPECT_EQ(r, (TRect{302, 902, 200, 150}));
}

// ---------------------------------------------------------------------------
// Showing

TEST_F(WPForm, ShowNoActivateShowsOnceAndKeepsTheActiveWindow) {
    HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 600, 600, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
    SetActiveWindow(other);
    Pump();
    // The active window is read back instead of assumed to be the one just created, so the test
    // compares before and after whatever the system decided.
    const HWND active = GetActiveWindow();
    F = New<TRecForm>(nullptr);
    F->SetBounds(100, 700, 80, 60);
    F->ShowNoActivate();
    Pump();
    EXPECT_TRUE(IsWindowVisible(F->Handle()));
    EXPECT_EQ(GetActiveWindow(), active);
    EXPECT_EQ(F->Shows, 1);
    F->PosFlags.clear();
    F->SetZOrder(true);
    // Must stop the test when nothing was recorded, because back() on an empty vector is
    // undefined.
    ASSERT_FALSE(F->PosFlags.empty());
    EXPECT_TRUE(F->PosFlags.back() & SWP_NOACTIVATE);
    F->Hide();
    EXPECT_FALSE(IsWindowVisible(F->Handle()));
    F->ShowNoActivate();
    EXPECT_EQ(F->Shows, 2);
    EXPECT_EQ(GetActiveWindow(), active);

    // A plain show: one OnShow too.
    auto* g = New<TRecForm>(nullptr);
    g->SetBounds(200, 700, 80, 60);
    g->Show();
    Pump();
    EXPECT_TRUE(IsWindowVisible(g->Handle()));
    EXPECT_EQ(g->Shows, 1);
    g->Free();
    DestroyWindow(other);
}

namespace {
// Drives two nested modal runs from the idle event. Step 1 passes, step 2 looks at the windows and
// starts the inner run, step 3 happens inside that run and ends it with mrOk, and step 4 closes
// the outer form.
struct TModalScript : TObject {
    TCustomForm* Outer = nullptr;
    TCustomForm* Inner = nullptr;
    HWND Owned = nullptr;
    HWND Other = nullptr;
    Int32 Step = 0;
    bool HiddenInOuter = false, HiddenInInner = false, OtherDisabled = false;
    TModalResult InnerResult = 0;
    void Idle(TObject*, bool&) {
        ++Step;
        // Keeps the loop turning: the idle step waits for the next message.
        PostMessageW(nullptr, WM_NULL, 0, 0);
        // A run that does not end by itself is broken off with mrAbort instead of hanging the test
        // program. The inner form is touched only while it is modal, and the test then fails on
        // the step count.
        if (Step > 200) { // watchdog
            if (Inner->FormState & fsModal) Inner->ModalResult = mrAbort;
            Outer->ModalResult = mrAbort;
            return;
        }
        if ((Inner->FormState & fsModal)) {
            HiddenInInner = !IsWindowVisible(Owned);
            Inner->ModalResult = mrOk;
        } else if (Step == 2) {
            HiddenInOuter = !IsWindowVisible(Owned);
            OtherDisabled = !IsWindowEnabled(Other);
            // This call blocks inside the handler. The inner loop raises the idle event again, so
            // Idle is entered a second time before the first call returns, and the branch for the
            // inner form must be tested first.
            InnerResult = Inner->ShowModal();
        } else if (Step > 3) {
            Outer->Close(); // a modal form's Close sets mrCancel
        }
    }
};

LONG ShowCounts[2]; // hides, shows of the owned window
WNDPROC OldStaticProc = nullptr;
// WM_SHOWWINDOW carries a nonzero WParam for a show and zero for a hide. Each message still goes
// on to the original procedure, so the window behaves as before.
LRESULT CALLBACK CountShows(HWND W, UINT M, WPARAM WP, LPARAM LP) {
    if (M == WM_SHOWWINDOW) ++ShowCounts[WP ? 1 : 0];
    return CallWindowProcW(OldStaticProc, W, M, WP, LP);
}
} // namespace

TEST_F(WPForm, NestedModalRunsHideAndShowTheOwnedWindowsOnce) {
    HWND app = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
    HWND owned = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 700, 10, 20, 20, app, nullptr, nullptr,
                                 nullptr);
    // Shown before its procedure is replaced, so this first show is not counted.
    ShowWindow(owned, SW_SHOWNOACTIVATE);
    OldStaticProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(owned, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountShows)));
    ShowCounts[0] = ShowCounts[1] = 0;
    Application->SetHandle(app);
    auto* main = New<TForm>(nullptr);
    main->HandleNeeded();
    Application->MainForm = main;
    Application->MainFormOnTaskBar = true;
    // A visible window outside the ownership chain. The outer run must disable it and the end of
    // the run must enable it again.
    HWND other = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 500, 500, 50, 50, nullptr,
                                 nullptr, nullptr, nullptr);

    auto* script = New<TModalScript>();
    script->Outer = New<TRecForm>(nullptr);
    script->Inner = New<TRecForm>(nullptr);
    script->Outer->SetBounds(100, 700, 100, 100);
    script->Inner->SetBounds(150, 750, 100, 100);
    script->Owned = owned;
    script->Other = other;
    Application->OnIdle = TIdleEvent(script, &TModalScript::Idle);
    // Gives the modal loop a first message to handle. After that Idle posts its own.
    PostMessageW(nullptr, WM_NULL, 0, 0);
    const TModalResult r = script->Outer->ShowModal();
    Application->OnIdle = nullptr;

    EXPECT_LT(script->Step, 200);
    // Also tells the normal end from the watchdog, which would have left mrAbort here.
    EXPECT_EQ(r, mrCancel);
    EXPECT_EQ(script->InnerResult, mrOk);
    EXPECT_TRUE(script->HiddenInOuter);
    EXPECT_TRUE(script->HiddenInInner);
    EXPECT_TRUE(script->OtherDisabled);
    EXPECT_TRUE(IsWindowEnabled(other));
    EXPECT_TRUE(IsWindowVisible(owned));
    // One hide and one show across both runs: the inner run must not hide again, nor show the
    // window when it ends while the outer run is still going.
    EXPECT_EQ(ShowCounts[0], 1);
    EXPECT_EQ(ShowCounts[1], 1);
    EXPECT_EQ(Application->ModalLevel(), 0);
    EXPECT_FALSE(script->Outer->Visible());

    script->Outer->Free();
    script->Inner->Free();
    script->Free();
    DestroyWindow(other);
    // The application lets go of the main form and the window handle before either is destroyed.
    Application->MainForm = nullptr;
    Application->MainFormOnTaskBar = false;
    Application->SetHandle(nullptr);
    main->Free();
    // Destroyed before its owner, because Windows destroys owned windows together with the owner
    // and the handle would then be stale.
    DestroyWindow(owned);
    DestroyWindow(app);
}

TEST_F(WPForm, CloseQueryAndCloseActions) {
    struct TCloser : TObject {
        bool Allow = false;
        TCloseAction Action = caHide;
        void Query(TObject*, bool& Can) { Can = Allow; }
        void Close(TObject*, TCloseAction& A) { A = Action; }
    };
    auto* c = New<TCloser>();
    F = Make(TRect{}, 100, 700, 50, 50);
    F->OnCloseQuery = TCloseQueryEvent(c, &TCloser::Query);
    F->OnClose = TCloseEvent(c, &TCloser::Close);
    F->Close();
    EXPECT_TRUE(F->Visible()); // refused
    c->Allow = true;
    // The query now agrees, so the caNone action alone keeps the form visible.
    c->Action = caNone;
    F->Close();
    EXPECT_TRUE(F->Visible());
    c->Action = caHide;
    F->Close();
    EXPECT_FALSE(F->Visible());
    c->Free();
}

// ---------------------------------------------------------------------------
// Wheel, gestures, touch hit testing

TEST_F(WPForm, WheelIsSwallowedDuringAnotherWindowsCaptureUnlessAsked) {
    F = Make(TRect{}, 400, 800, 100, 100);
    auto* q = New<TWheelQuick>(nullptr);
    q->SetBounds(0, 0, 100, 100);
    q->SetParent(F);
    // Raised above ordinary windows without moving or activating it, so that the point 450,850
    // belongs to this form, whose area is filled by the control.
    SetWindowPos(F->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    const LPARAM at = MAKELPARAM(450, 850);
    const WPARAM turn = MAKEWPARAM(0, WHEEL_DELTA);
    EXPECT_EQ(SendMessageW(F->Handle(), WM_MOUSEWHEEL, turn, at), 1);
    EXPECT_EQ(q->Wheels, 1);
    HWND holder = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetCapture(holder);
    // The result is 1 although the control is not called: a swallowed turn counts as handled.
    EXPECT_EQ(SendMessageW(F->Handle(), WM_MOUSEWHEEL, turn, at), 1);
    EXPECT_EQ(q->Wheels, 1); // swallowed
    F->SetOptions(F->Options() | wpWheelOnCapture);
    EXPECT_EQ(SendMessageW(F->Handle(), WM_MOUSEWHEEL, turn, at), 1);
    EXPECT_EQ(q->Wheels, 2);
    ReleaseCapture();
    DestroyWindow(holder);
}

namespace {
std::vector<GESTURECONFIG> GestureCalls;
BOOL WINAPI RecordGestureConfig(HWND, DWORD, UINT N, PGESTURECONFIG C, UINT) {
    for (UINT i = 0; i < N; ++i) GestureCalls.push_back(C[i]);
    return TRUE;
}
bool MenuOpen = true, ClosesOnTouch = false;
TObject* MenuWindow = nullptr;
} // namespace

TEST_F(WPForm, GesturesAreBlockedWhileAMenuIsOpen) {
    F = Make(TRect{}, 100, 700, 50, 50);
    TQuickTouchFunctions& cells = BindQuickTouchFunctions();
    // cells refers to the live function table and saved is a copy of it. Assigning the copy back
    // at the end undoes the replacement.
    const TQuickTouchFunctions saved = cells;
    cells.SetGestureConfig = &RecordGestureConfig;
    // The hooks read variables at file level, so each row of the table changes their answers
    // without installing them again.
    IsQuickMenuActiveHook = [] { return MenuOpen; };
    CloseActiveQuickMenuOnClickOutsideHook = [] { return ClosesOnTouch; };
    IsQuickPopupMenuWindowHook = [](TObject* f) { return f == MenuWindow; };
    // Gestures are blocked in one combination only: a menu is open, the touch does not close it
    // and the form is not the menu's own window. Each other row changes one of these and expects
    // no call.
    const struct {
        bool Open, Closes, IsMenuWindow;
        size_t Calls;
    } cases[] = {{true, false, false, 1}, {false, false, false, 0}, {true, true, false, 0}, {true, false, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Open << c.Closes << c.IsMenuWindow);
        GestureCalls.clear();
        MenuOpen = c.Open;
        ClosesOnTouch = c.Closes;
        MenuWindow = c.IsMenuWindow ? F : nullptr;
        GESTURENOTIFYSTRUCT g{sizeof g, 0, 0, {110, 110}, 0};
        SendMessageW(F->Handle(), WM_GESTURENOTIFY, 0, reinterpret_cast<LPARAM>(&g));
        ASSERT_EQ(GestureCalls.size(), c.Calls);
        if (c.Calls) {
            // One entry with ID 0, nothing wanted and GC_ALLGESTURES blocked turns off every
            // gesture at once.
            EXPECT_EQ(GestureCalls[0].dwID, 0u);
            EXPECT_EQ(GestureCalls[0].dwWant, 0u);
            EXPECT_EQ(GestureCalls[0].dwBlock, DWORD(GC_ALLGESTURES));
        }
    }
    IsQuickMenuActiveHook = nullptr;
    CloseActiveQuickMenuOnClickOutsideHook = nullptr;
    IsQuickPopupMenuWindowHook = nullptr;
    MenuWindow = nullptr;
    cells = saved;
}

namespace {
std::vector<RECT> Evaluated;
BOOL WINAPI FakeEvaluate(const RECT* R, const TOUCH_HIT_TESTING_INPUT*, TOUCH_HIT_TESTING_PROXIMITY_EVALUATION* E) {
    Evaluated.push_back(*R);
    // Narrower rectangles score better, so the strips beat the child.
    E->score = static_cast<UINT16>(std::min<LONG>(R->right - R->left, 4000));
    E->adjustedPoint = POINT{R->left, R->top};
    return TRUE;
}
// Puts the score in the upper half and the x position in the low 16 bits, so the test can read
// from the message result which rectangle won.
LRESULT WINAPI FakePack(const TOUCH_HIT_TESTING_INPUT*, const TOUCH_HIT_TESTING_PROXIMITY_EVALUATION* E) {
    return (LRESULT(E->score) << 32) | LRESULT(E->adjustedPoint.x & 0xFFFF);
}
} // namespace

TEST_F(WPForm, TouchHitTestingEvaluatesTheStripsAndTheTouchChildren) {
    F = Make(TRect{4, 4, 4, 4}, 100, 700, 208, 108);
    auto* q = New<TWheelQuick>(nullptr);
    q->SetBounds(10, 10, 50, 20);
    q->SetParent(F);
    TQuickTouchFunctions& cells = BindQuickTouchFunctions();
    const TQuickTouchFunctions saved = cells;
    cells.EvaluateProximityToRect = &FakeEvaluate;
    cells.PackTouchHitTestingProximityEvaluation = &FakePack;
    TOUCH_HIT_TESTING_INPUT in{};
    // The point lies on the child, but the fake evaluator ignores it, so the winner depends on the
    // widths alone.
    in.point = POINT{120, 720};
    Evaluated.clear();
    const LRESULT r = SendMessageW(F->Handle(), WM_TOUCHHITTESTING, 0, reinterpret_cast<LPARAM>(&in));
    ASSERT_EQ(Evaluated.size(), 5u);
    EXPECT_EQ(Evaluated[0].top, 700);
    EXPECT_EQ(Evaluated[0].bottom, 704); // top strip
    EXPECT_EQ(Evaluated[1].top, 804);    // bottom strip
    EXPECT_EQ(Evaluated[2].right, 104);  // left strip
    EXPECT_EQ(Evaluated[3].left, 304);   // right strip
    // The child's position counts from the client area: 100 + 4 + 10 = 114, and 700 + 4 + 10 = 714
    // for the top.
    EXPECT_EQ(Evaluated[4].left, 114);   // the child in screen coordinates
    EXPECT_EQ(Evaluated[4].top, 714);
    // The top and bottom strips are 208 wide, the child 50, the left and right strips 4. On equal
    // scores the later rectangle wins, so the result carries 304 and not 100.
    EXPECT_EQ(r, (LRESULT(4) << 32) | LRESULT(304)); // the right strip: last of the best
    // Without the evaluators, and without a record: the system's answer.
    cells.EvaluateProximityToRect = nullptr;
    Evaluated.clear();
    SendMessageW(F->Handle(), WM_TOUCHHITTESTING, 0, reinterpret_cast<LPARAM>(&in));
    // The evaluator is back before the second message, so only the missing record can keep the
    // list empty there.
    cells.EvaluateProximityToRect = &FakeEvaluate;
    SendMessageW(F->Handle(), WM_TOUCHHITTESTING, 0, 0);
    EXPECT_TRUE(Evaluated.empty());
    cells = saved;
}

TEST_F(WPForm, RefocusMovesTheFocusUnlessTheNoRefocusFlagIsSet) {
    F = Make(TRect{}, 100, 700, 200, 200);
    auto* child = New<TRecForm>(nullptr);
    child->SetBounds(10, 10, 50, 50);
    child->SetParent(F);
    child->Show();
    ::SetFocus(F->Handle());
    child->SetFormQuickFlags(child->QuickFlags() | qfNoRefocus);
    child->Refocus();
    // The focus was put on the parent beforehand, so the child can have it only if Refocus moved
    // it.
    EXPECT_NE(GetFocus(), child->Handle());
    child->SetFormQuickFlags(child->QuickFlags() & ~qfNoRefocus);
    child->Refocus();
    EXPECT_EQ(GetFocus(), child->Handle());
    child->Free();
}

TEST_F(WPForm, MinimiseAnimationComesBackWhenTheShowFails) {
    // This is a setting of the system and not of the program, so the value found here is written
    // back at the end.
    const bool was = GetMinimizeAnimation();
    SetMinimizeAnimation(true);
    if (!GetMinimizeAnimation()) GTEST_SKIP() << "the system keeps no minimise animation setting";
    struct TThrower : TObject {
        // Starts as true so that the check for false also fails if the handler does not run.
        bool Seen = true;
        void Show(TObject*) {
            Seen = GetMinimizeAnimation();
            throw Exception(L"show failed");
        }
    };
    auto* t = New<TThrower>();
    F = New<TRecForm>(nullptr);
    F->SetBorderStyle(TFormBorderStyle::bsSingle);
    F->SetBounds(100, 700, 60, 60);
    F->OnShow = TNotifyEvent(t, &TThrower::Show);
    Application->MainForm = F;
    EXPECT_THROW(F->Show(), Exception);
    // Cleared right after the throw, because TearDown frees the form and the application must not
    // keep pointing to it.
    Application->MainForm = nullptr;
    EXPECT_FALSE(t->Seen); // off while the platform's step ran
    EXPECT_TRUE(GetMinimizeAnimation());
    SetMinimizeAnimation(was);
    // The event is detached before its target is freed, since the form outlives t.
    F->OnShow = nullptr;
    t->Free();
}

TEST_F(WPForm, DeactivatingChildFormsRunsTheirDeactivateOnce) {
    struct TCount : TObject {
        Int32 N = 0;
        void Hit(TObject*) { ++N; }
    };
    auto* count = New<TCount>();
    F = Make(TRect{}, 100, 700, 300, 200);
    TRecForm* kids[3];
    for (int i = 0; i < 3; ++i) {
        kids[i] = New<TRecForm>(nullptr);
        kids[i]->SetBounds(i * 90, 0, 80, 80);
        kids[i]->SetParent(F);
        kids[i]->Show();
        kids[i]->SetActive(true);
        kids[i]->OnDeactivate = TNotifyEvent(count, &TCount::Hit);
    }
    // The argument names the form that stays active, not the form the method is called on. So
    // kids[0] is deactivated too, and the count is 2: one call each for the first and the third.
    kids[0]->DeactivateOtherChildForms(kids[1]);
    EXPECT_FALSE(kids[0]->Active());
    EXPECT_TRUE(kids[1]->Active());
    EXPECT_FALSE(kids[2]->Active());
    EXPECT_EQ(count->N, 2);
    for (TRecForm* k : kids) k->Free();
    // Freed after the children, whose events point to it.
    count->Free();
}
