// The layered form on real windows under Wine: bounds and back buffer, the
// dirty rectangle, what a push hands the system (through a spy in the push
// cells), styles, hit test and mouse drags; the animated form's transitions
// stepped by hand or by the fake animation timer, and its effects checked
// by the pixels of a back buffer painted with a known pattern.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <vector>

#include "AllTools.h"
#include "DSP_IPP.h"
#include "FakeAnimTimer.h"
#include "LayeredForms.h"
#include "LayeredTestKit.h"
#include "QuickFont.h"

using namespace lctest;

namespace {
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new TLayeredFormTestEnvironment);

// How the test forms fill their back buffer.
enum TFill { fillPattern, fillGreyWithDot };

// A premultiplied pattern in which neighbouring bytes differ.
TPixel PatternPixel(Int32 X, Int32 Y) {
    const Cardinal a = 200 + (X + 2 * Y) % 50;
    const Cardinal b = (X * 7 + 3) % a, g = (Y * 5 + 1) % a, r = ((X + Y) * 3) % a;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

constexpr TPixel Grey = 0xFF404040;
constexpr TPixel White = 0xFFFFFFFF;

template <class Base> class TRecForm : public Base {
  public:
    explicit TRecForm(TComponent* AOwner) : Base(AOwner) {
        // Without a window manager, Wine waits two seconds for every hide of
        // a captioned window; nothing here depends on the caption style.
        this->SetBorderStyle(TFormBorderStyle::bsNone);
        this->OnPaint = TNotifyEvent(this, &TRecForm::Painted);
        this->OnResize = TNotifyEvent(this, &TRecForm::Resized);
        this->OnResizing = TNotifyEvent(this, &TRecForm::Resizing);
    }
    Int32 Paints = 0, Resizes = 0, Resizings = 0;
    TFill Fill = fillPattern;

    void Painted(TObject*) {
        ++Paints;
        TDIB* b = this->BackBuffer();
        for (Int32 y = 0; y < b->GetHeight(); ++y) {
            auto* row = reinterpret_cast<TPixel*>(b->ScanLine(y));
            for (Int32 x = 0; x < b->GetWidth(); ++x) row[x] = Fill == fillPattern ? PatternPixel(x, y) : Grey;
        }
        if (Fill == fillGreyWithDot)
            reinterpret_cast<TPixel*>(b->ScanLine(b->GetHeight() / 2))[b->GetWidth() / 2] = White;
    }
    void Resized(TObject*) { ++Resizes; }
    void Resizing(TObject*) { ++Resizings; }

  protected:
    ~TRecForm() override = default;
};
using TTestForm = TRecForm<TLayeredForm>;
using TTestFormEx = TRecForm<TLayeredFormEx>;

TRect WindowRectOf(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return TRect{r.left, r.top, r.right, r.bottom};
}

LONG_PTR ExStyle(TWinControl* F) { return GetWindowLongPtrW(F->Handle(), GWL_EXSTYLE); }

TPixel PixelAt(TDIB* B, Int32 X, Int32 Y) { return reinterpret_cast<const TPixel*>(B->ScanLine(Y))[X]; }

template <class F> class LayeredFixture : public testing::Test {
  public:
    F* Form = nullptr;
    void TearDown() override {
        FreeAndNil(Form);
        PumpQueued();
    }
    // A shown form at Bounds, its first paint done.
    F* Make(const TRect& Bounds, const TRect& Margins = TRect{}) {
        Form = New<F>(nullptr);
        Form->SetWindowMargins(Margins);
        Form->SetLayeredBounds(Bounds, false);
        Form->ShowLayered();
        PumpQueued();
        Form->Paints = 0;
        return Form;
    }
};
using LayeredForm = LayeredFixture<TTestForm>;
using LayeredFormEx = LayeredFixture<TTestFormEx>;
} // namespace

// ---------------------------------------------------------------------------
// Bounds and back buffer

TEST_F(LayeredForm, ConstructorStateAndBackBufferSizes) {
    Form = New<TTestForm>(nullptr);
    EXPECT_EQ(Form->LayeredBounds(), (TRect{32, 32, 64, 64}));
    TDIB* b = Form->BackBuffer();
    EXPECT_EQ(b->GetWidth(), 32);
    EXPECT_EQ(b->GetHeight(), 32);
    EXPECT_EQ(b->BitCount(), 32);
    EXPECT_EQ(Form->Paints, 0);
    EXPECT_TRUE(Form->NoActivate());
    // A DIB section with its own device context: the system and the host's
    // image request read it in place.
    EXPECT_FALSE(b->MemoryOnly());
    EXPECT_NE(b->DC(), nullptr);

    Form->SetMinMax(TRect{41, 41, 1041, 791});
    Form->SetWindowMargins(TRect{3, 4, 5, 6});
    const struct {
        TRect In, Bounds;
        Int32 W, H;
    } cases[] = {
        {{10, 10, 10, 10}, {10, 10, 11, 11}, 41 + 8, 41 + 10}, // empty: 1 x 1, buffer at the minimum
        {{50, 40, 20, 10}, {50, 40, 51, 41}, 41 + 8, 41 + 10}, // inverted
        {{0, 0, 100, 60}, {0, 0, 100, 60}, 108, 70},
        {{-20, -30, 80, 20}, {-20, -30, 80, 20}, 108, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.In.Left << "," << c.In.Top << "," << c.In.Right << "," << c.In.Bottom);
        Form->SetLayeredBounds(c.In, true);
        EXPECT_EQ(Form->LayeredBounds(), c.Bounds);
        EXPECT_EQ(b->GetWidth(), c.W);
        EXPECT_EQ(b->GetHeight(), c.H);
        EXPECT_FALSE(b->MemoryOnly());
    }

    // OnResizing before every size check, OnResize only on a change.
    const Int32 resizings = Form->Resizings, resizes = Form->Resizes;
    Form->SetLayeredBounds(TRect{5, 5, 105, 55}, true);
    EXPECT_EQ(Form->Resizings, resizings + 1);
    EXPECT_EQ(Form->Resizes, resizes);
    Form->SetLayeredBounds(TRect{5, 5, 106, 55}, true);
    EXPECT_EQ(Form->Resizes, resizes + 1);
}

TEST_F(LayeredForm, AbsurdBoundsAreRefusedAndKeepTheBuffer) {
    Form = New<TTestForm>(nullptr);
    Form->SetLayeredBounds(TRect{10, 20, 110, 70}, true);
    const TRect huge[] = {
        {0, 0, 100000, 10},          // past the system's coordinates
        {0, 0, 30000, 30000},        // gigabytes of pixels
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {-5, 0, INT_MAX, 10},
    };
    for (const TRect& r : huge) {
        SCOPED_TRACE(testing::Message() << r.Left << "," << r.Right);
        Form->SetLayeredBounds(r, true);
        EXPECT_EQ(Form->LayeredBounds(), (TRect{10, 20, 110, 70}));
        EXPECT_EQ(Form->BackBuffer()->GetWidth(), 100);
        EXPECT_EQ(Form->BackBuffer()->GetHeight(), 50);
    }
}

TEST_F(LayeredForm, ShownWindowIsTheBoundsGrownByTheMargins) {
    Make(TRect{200, 150, 300, 230}, TRect{3, 4, 5, 6});
    EXPECT_EQ(WindowRectOf(Form->Handle()), (TRect{197, 146, 305, 236}));
    EXPECT_EQ(ExStyle(Form) & (WS_EX_LAYERED | WS_EX_TOOLWINDOW), WS_EX_LAYERED | WS_EX_TOOLWINDOW);
    // A move by the system is taken up as the new bounds.
    SetWindowPos(Form->Handle(), nullptr, 250, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(Form->LayeredBounds(), (TRect{253, 104, 353, 184}));
}

// One move gives one repaint: neither the push of the repaint nor our own
// placing comes back as a second move.
TEST_F(LayeredForm, MovesRepaintOnce) {
    Make(TRect{200, 150, 300, 230}, TRect{2, 2, 2, 2});
    SetWindowPos(Form->Handle(), nullptr, 260, 170, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpQueued();
    EXPECT_EQ(Form->Paints, 1);
    EXPECT_EQ(WindowRectOf(Form->Handle()), (TRect{260, 170, 364, 254}));
    // Bounds set by the owner: pushed (and so moved) by the one repaint.
    Form->SetLayeredBounds(TRect{300, 200, 380, 260}, true);
    PumpQueued();
    EXPECT_EQ(Form->Paints, 2);
    EXPECT_EQ(WindowRectOf(Form->Handle()), (TRect{298, 198, 382, 262}));
    // The unlayered form is placed by SetWindowPos, once too.
    Form->SetLayeredAlpha(256);
    Form->UpdateExStyle();
    Form->SetLayeredBounds(TRect{320, 210, 400, 270}, true);
    PumpQueued();
    EXPECT_EQ(Form->Paints, 3);
    EXPECT_EQ(WindowRectOf(Form->Handle()), (TRect{318, 208, 402, 272}));
}

// ---------------------------------------------------------------------------
// Dirty rectangle

TEST_F(LayeredForm, DirtyRectangleCollectsAndIsPushedByThePaint) {
    Form = New<TTestForm>(nullptr);
    EXPECT_FALSE(Form->InvalidateRect(TRect{1, 1, 5, 5})); // no window yet
    EXPECT_TRUE(RectIsEmpty(Form->DirtyRect()));

    Form->SetLayeredBounds(TRect{100, 100, 160, 140}, false);
    Form->ShowLayered();
    PumpQueued();
    TPushSpy spy;
    HWND h = Form->Handle();
    Form->Paints = 0;
    EXPECT_TRUE(Form->InvalidateRect(TRect{10, 10, 20, 20}));
    EXPECT_EQ(Form->DirtyRect(), (TRect{10, 10, 20, 20}));
    EXPECT_TRUE(GetUpdateRect(h, nullptr, FALSE));
    ValidateRect(h, nullptr);
    // Inside the pending one: True, and no second invalidation.
    EXPECT_TRUE(Form->InvalidateRect(TRect{12, 12, 18, 18}));
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
    EXPECT_EQ(Form->DirtyRect(), (TRect{10, 10, 20, 20}));
    EXPECT_TRUE(Form->InvalidateRect(TRect{15, 5, 30, 12}));
    EXPECT_EQ(Form->DirtyRect(), (TRect{10, 5, 30, 20}));
    UpdateWindow(h);
    EXPECT_EQ(Form->Paints, 1);
    ASSERT_EQ(spy.Count(), 1);
    const RECT d = spy.Last().Dirty;
    EXPECT_EQ((TRect{d.left, d.top, d.right, d.bottom}), (TRect{10, 5, 30, 20}));
    EXPECT_TRUE(RectIsEmpty(Form->DirtyRect()));

    // A size change makes all of the next push fresh, whatever was asked.
    Form->SetLayeredBounds(TRect{100, 100, 170, 150}, false);
    Form->InvalidateRect(TRect{1, 1, 2, 2});
    UpdateWindow(h);
    ASSERT_EQ(spy.Count(), 2);
    EXPECT_EQ(spy.Last().Extent.cx, 70);
    const RECT all = spy.Last().Dirty;
    EXPECT_EQ((TRect{all.left, all.top, all.right, all.bottom}), (TRect{0, 0, 70, 50}));

    // While hidden a move forgets what waits.
    Form->SetVisible(false);
    Form->InvalidateRect(TRect{3, 3, 9, 9});
    EXPECT_FALSE(RectIsEmpty(Form->DirtyRect()));
    SetWindowPos(h, nullptr, 50, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(RectIsEmpty(Form->DirtyRect()));
}

// The dirty rectangle never outlives the system's pending paint: once the
// form is hidden, or its handle goes, a later invalidation inside the old
// rectangle still asks for a paint, and the paint comes.
TEST_F(LayeredForm, ARepaintFollowsAfterTheFormWasHiddenOrRecreated) {
    Form = New<TTestForm>(nullptr);
    Form->SetLayeredBounds(TRect{100, 100, 160, 140}, false);
    const std::function<void()> losses[] = {
        [&] { Form->SetVisible(false); },
        [&] { Form->RecreateWnd(); },
    };
    int i = 0;
    for (const auto& lose : losses) {
        SCOPED_TRACE(i++);
        Form->ShowLayered();
        PumpQueued();
        UpdateWindow(Form->Handle());
        EXPECT_TRUE(Form->InvalidateRect(TRect{2, 2, 40, 30}));
        lose();
        EXPECT_TRUE(RectIsEmpty(Form->DirtyRect()));
        // Shown again by the system alone, without the form's own show.
        ShowWindow(Form->Handle(), SW_SHOWNOACTIVATE);
        UpdateWindow(Form->Handle());
        Form->Paints = 0;
        EXPECT_TRUE(Form->InvalidateRect(TRect{5, 5, 10, 10}));
        EXPECT_TRUE(GetUpdateRect(Form->Handle(), nullptr, FALSE));
        UpdateWindow(Form->Handle());
        EXPECT_EQ(Form->Paints, 1);
        EXPECT_TRUE(RectIsEmpty(Form->DirtyRect()));
    }
}

// ---------------------------------------------------------------------------
// Push arguments

TEST_F(LayeredForm, PushHandsOverBoundsBufferAndBlend) {
    Make(TRect{120, 110, 220, 170}, TRect{3, 4, 5, 6});
    const struct {
        bool Indirect;
        Int32 Alpha, Fade;
        BYTE Constant;
    } cases[] = {
        {true, 255, 256, 255}, {true, 255, 128, 127}, {false, 255, 128, 127}, {true, 100, 256, 100},
        {true, -5, 256, 0},    {true, 200, 1000, 200}, {true, 255, -3, 0},    {false, 0, 256, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "indirect " << c.Indirect << " alpha " << c.Alpha << " fade " << c.Fade);
        TPushSpy spy(c.Indirect);
        Form->SetLayeredAlpha(c.Alpha);
        Form->SetFadeFactor(c.Fade);
        Form->Redraw();
        ASSERT_EQ(spy.Count(), 1);
        const TPushRecord r = spy.Last();
        EXPECT_EQ(r.Wnd, Form->Handle());
        EXPECT_EQ(r.Size, c.Indirect ? 80u : 0u);
        EXPECT_TRUE(r.NoDestDC);
        EXPECT_EQ(r.Dest.x, 117);
        EXPECT_EQ(r.Dest.y, 106);
        EXPECT_EQ(r.Extent.cx, 108);
        EXPECT_EQ(r.Extent.cy, 70);
        EXPECT_EQ(r.Source, Form->BackBuffer()->DC());
        EXPECT_EQ(r.SourcePoint.x, 0);
        EXPECT_EQ(r.SourcePoint.y, 0);
        EXPECT_EQ(r.Key, 0u);
        EXPECT_EQ(r.Blend.BlendOp, AC_SRC_OVER);
        EXPECT_EQ(r.Blend.BlendFlags, 0);
        EXPECT_EQ(r.Blend.SourceConstantAlpha, c.Constant);
        EXPECT_EQ(r.Blend.AlphaFormat, AC_SRC_ALPHA);
        EXPECT_EQ(r.Flags, DWORD(ULW_ALPHA));
        if (c.Indirect) {
            EXPECT_FALSE(r.NoDirty);
            EXPECT_EQ(r.Dirty.right, 108);
            EXPECT_EQ(r.Dirty.bottom, 70);
        }
    }
}

TEST_F(LayeredForm, UnlayeredFormDrawsOnItsWindowAndMovesBySetWindowPos) {
    Make(TRect{150, 120, 190, 150});
    Form->Fill = fillGreyWithDot;
    TPushSpy spy;
    Form->SetLayeredAlpha(256);
    Form->UpdateExStyle();
    EXPECT_EQ(ExStyle(Form) & WS_EX_LAYERED, 0);
    Form->Redraw();
    EXPECT_EQ(spy.Count(), 0);
    HDC dc = GetDC(Form->Handle());
    EXPECT_EQ(GetPixel(dc, 3, 3), RGB(0x40, 0x40, 0x40));
    EXPECT_EQ(GetPixel(dc, 20, 15), RGB(0xFF, 0xFF, 0xFF));
    ReleaseDC(Form->Handle(), dc);
    Form->SetLayeredBounds(TRect{170, 130, 210, 160}, false);
    EXPECT_EQ(WindowRectOf(Form->Handle()), (TRect{170, 130, 210, 160}));
    EXPECT_EQ(spy.Count(), 0);
    Form->SetLayeredAlpha(255);
    Form->UpdateExStyle();
    EXPECT_NE(ExStyle(Form) & WS_EX_LAYERED, 0);
}

// ---------------------------------------------------------------------------
// Styles, hit test, activation, cursors

TEST_F(LayeredForm, StylesHitTestAndActivation) {
    Make(TRect{300, 200, 360, 240}, TRect{5, 5, 5, 5});
    HWND h = Form->Handle();
    Form->SetHitTest(false);
    EXPECT_EQ(ExStyle(Form) & (WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW), WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW);
    Form->SetHitTest(true);
    EXPECT_EQ(ExStyle(Form) & (WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW), WS_EX_TOOLWINDOW);
    // Written only on a change beyond the tool-window bit.
    SetWindowLongPtrW(h, GWL_EXSTYLE, ExStyle(Form) & ~LONG_PTR(WS_EX_TOOLWINDOW));
    Form->UpdateExStyle();
    EXPECT_EQ(ExStyle(Form) & WS_EX_TOOLWINDOW, 0);

    const struct {
        Int32 X, Y;
        LRESULT Want;
    } hits[] = {{300, 200, HTCLIENT}, {359, 239, HTCLIENT}, {330, 220, HTCLIENT}, {299, 220, HTTRANSPARENT},
                {360, 220, HTTRANSPARENT}, {330, 240, HTTRANSPARENT}, {296, 196, HTTRANSPARENT}};
    for (const auto& c : hits) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(c.X, c.Y)), c.Want);
    }
    EXPECT_EQ(SendMessageW(h, WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)), MA_NOACTIVATE);
    Form->SetNoActivate(false);
    EXPECT_EQ(SendMessageW(h, WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)), 0);
}

TEST_F(LayeredForm, HitCodesAndTheirCursors) {
    Make(TRect{300, 300, 400, 380}, TRect{4, 4, 4, 4});
    Form->SetClientMargins(TRect{10, 10, 10, 10});
    const Int32 g = MainDispMetrics->TrueScaleInt(6);
    ASSERT_LT(g, 10);
    // Window client points: 4 of window margin, then 10 of client margin
    // around the 80 x 60 client part.
    const struct {
        Int32 X, Y, Code;
        TCursor Cursor;
    } cases[] = {
        {14, 14, -2, crDefault}, {93, 73, -2, crDefault}, {6, 40, 1, crSizeWE},    {100, 40, 2, crSizeWE},
        {50, 5, 3, crSizeNS},    {5, 5, 4, crSizeNWSE},   {100, 6, 5, crSizeNESW}, {50, 82, 6, crSizeNS},
        {5, 82, 7, crSizeNESW},  {100, 82, 8, crSizeNWSE}, {13, 40, 1, crSizeWE},  {50, 94, 6, crSizeNS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        EXPECT_EQ(Form->GetHitCode(c.X, c.Y), c.Code);
        Form->SetCursorCode(c.Code);
        EXPECT_EQ(SendMessageW(Form->Handle(), WM_SETCURSOR, WPARAM(Form->Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
                  1);
        EXPECT_EQ(GetCursor(), Screen->Cursors(c.Cursor));
    }
}

// ---------------------------------------------------------------------------
// Mouse drags

namespace {
void SetAltKey(bool Down) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_MENU] = Down ? 0x80 : 0;
    SetKeyboardState(keys);
}
LPARAM At(Int32 X, Int32 Y) { return MAKELPARAM(X, Y); }
} // namespace

TEST_F(LayeredForm, DragsMoveAndSize) {
    Make(TRect{300, 300, 400, 380});
    Form->SetClientMargins(TRect{8, 8, 8, 8}); // the edges' grips lie in them
    TPushSpy spy; // pushes recorded, the window stays: each case starts afresh
    HWND h = Form->Handle();
    const struct {
        const char* Name;
        Int32 DownX, DownY, MoveX, MoveY;
        bool Alt;
        WPARAM Keys;
        Int32 Code;
        TRect Want;
    } cases[] = {
        {"move", 50, 40, 60, 55, false, 0, -2, {310, 315, 410, 395}},
        {"move with Alt keeps the left edge", 50, 40, 60, 55, true, 0, -2, {300, 315, 400, 395}},
        {"move with Shift keeps the top edge", 50, 40, 60, 55, false, MK_SHIFT, -2, {310, 300, 410, 380}},
        {"right edge", 99, 40, 109, 45, false, 0, 2, {300, 300, 410, 380}},
        {"top-left corner", 1, 1, -9, 6, false, 0, 4, {290, 305, 400, 380}},
        {"bottom-right corner with Shift: a square", 99, 79, 119, 89, false, MK_SHIFT, 8, {300, 300, 420, 420}},
        {"top-right corner with Shift: a square", 99, 0, 89, 0, false, MK_SHIFT, 5, {300, 290, 390, 380}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Form->SetLayeredBounds(TRect{300, 300, 400, 380}, false);
        SetAltKey(c.Alt);
        const Int32 resizes = Form->Resizes;
        SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON | c.Keys, At(c.DownX, c.DownY));
        EXPECT_EQ(Form->DragCode(), c.Code);
        EXPECT_EQ(Form->Resizes, resizes + 1);
        SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON | c.Keys, At(c.MoveX, c.MoveY));
        EXPECT_EQ(Form->LayeredBounds(), c.Want);
        EXPECT_EQ(Form->CursorCode(), c.Code);
        SendMessageW(h, WM_LBUTTONUP, c.Keys, At(c.MoveX, c.MoveY));
        EXPECT_EQ(Form->DragCode(), 0);
        EXPECT_EQ(Form->CursorCode(), 0);
        EXPECT_GE(Form->Resizes, resizes + 2); // the start and the end of the drag
        SetAltKey(false);
    }
    Form->SetLayeredBounds(TRect{300, 300, 400, 380}, false);
    // Without a drag a move only chooses the cursor.
    SendMessageW(h, WM_MOUSEMOVE, 0, At(99, 40));
    EXPECT_EQ(Form->CursorCode(), 2);
    EXPECT_EQ(Form->LayeredBounds(), (TRect{300, 300, 400, 380}));
}

TEST_F(LayeredForm, LimitPositionKeepsPartOfTheFormOnTheWorkArea) {
    Form = New<TTestForm>(nullptr);
    Form->SetLayeredBounds(TRect{0, 0, 120, 90}, false);
    const TRect saved = WorkAreaUnion;
    WorkAreaUnion = TRect{0, 0, 1000, 800};
    const Int32 m = MainDispMetrics->TrueScaleInt(16);
    const struct {
        Int32 L, T, W, H, WantL, WantT;
    } cases[] = {
        {100, 100, 100, 50, 100, 100},     {-500, -500, 100, 50, m - 100, m - 50}, {2000, 3000, 100, 50, 1000 - m, 800 - m},
        {-500, -500, 0, 0, m - 120, m - 90}, {990, 790, 100, 50, 1000 - m, 800 - m},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.L << "," << c.T << " " << c.W << "x" << c.H);
        Int32 l = c.L, t = c.T;
        Form->LimitPosition(l, t, c.W, c.H);
        EXPECT_EQ(l, c.WantL);
        EXPECT_EQ(t, c.WantT);
    }
    WorkAreaUnion = saved;
}

// ---------------------------------------------------------------------------
// Transitions

TEST_F(LayeredFormEx, TransitionsByHandReachTheirEnds) {
    const struct {
        bool Show;
        Single Speed;
        Int32 StepMs, Steps;
    } cases[] = {{true, 1.0f, 50, 4}, {true, 2.0f, 50, 2}, {false, 1.0f, 100, 4}, {false, 2.0f, 100, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.Show ? "show" : "hide") << " at speed " << c.Speed);
        Form = New<TTestFormEx>(nullptr);
        Form->SetLayeredBounds(TRect{400, 300, 440, 330}, false);
        Form->SetNoAnimation(true);
        Form->SetAnimSpeed(c.Speed);
        Form->HandleNeeded();
        if (!c.Show) {
            Form->ShowLayered();
            PumpQueued();
        }
        Form->SetVisible_Anim(c.Show);
        EXPECT_TRUE(Form->Animating());
        EXPECT_TRUE(Form->Visible());
        EXPECT_TRUE(Form->GetVisible_Anim()); // a hide has not left 0 yet
        EXPECT_EQ(Form->AnimPos(), c.Show ? 1.0f : 0.0f);
        for (Int32 i = 1; i < c.Steps; ++i) {
            Form->AnimStep(c.StepMs);
            EXPECT_TRUE(Form->Animating());
            EXPECT_GT(Form->AnimPos(), 0.0f);
            EXPECT_LT(Form->AnimPos(), 1.0f);
            EXPECT_EQ(Form->GetVisible_Anim(), c.Show);
        }
        PumpQueued();
        ASSERT_TRUE(RectIsEmpty(Form->DirtyRect()));
        Form->AnimStep(c.StepMs);
        EXPECT_FALSE(Form->Animating());
        EXPECT_EQ(Form->AnimPos(), c.Show ? 0.0f : 1.0f);
        EXPECT_EQ(Form->Visible(), c.Show);
        EXPECT_EQ(Form->GetVisible_Anim(), c.Show);
        if (c.Show) {
            EXPECT_EQ(Form->DirtyRect(), Form->BackBuffer()->BoundsRect()); // one invalidation of everything
            EXPECT_EQ(ExStyle(Form) & WS_EX_TRANSPARENT, 0);
        } else {
            // Click-through from the next style update on.
            Form->UpdateExStyle();
            EXPECT_NE(ExStyle(Form) & WS_EX_TRANSPARENT, 0);
            EXPECT_TRUE(RectIsEmpty(Form->DirtyRect())); // closed, not invalidated
        }
        Form->AnimStep(50); // nothing runs any more
        EXPECT_EQ(Form->AnimPos(), c.Show ? 0.0f : 1.0f);
        FreeAndNil(Form);
    }
}

TEST_F(LayeredFormEx, SecondRequestTurnsTheTransitionAround) {
    Make(TRect{400, 300, 440, 330});
    Form->SetNoAnimation(true);
    Form->SetVisible_Anim(false);
    // A step of no time at the start position ends nothing.
    Form->AnimStep(0);
    EXPECT_TRUE(Form->Animating());
    EXPECT_TRUE(Form->Visible());
    Form->AnimStep(200);
    EXPECT_FLOAT_EQ(Form->AnimPos(), 0.5f);
    Form->SetVisible_Anim(true);
    EXPECT_FLOAT_EQ(Form->AnimPos(), 0.5f); // continues from where it is
    EXPECT_TRUE(Form->GetVisible_Anim());
    Form->AnimStep(60);
    EXPECT_FLOAT_EQ(Form->AnimPos(), 0.2f);
    Form->AnimStep(50);
    EXPECT_EQ(Form->AnimPos(), 0.0f);
    EXPECT_FALSE(Form->Animating());
    EXPECT_TRUE(Form->Visible());
}

TEST_F(LayeredFormEx, TimerTicksConvertPeriodsAndEndWithTheForm) {
    TWithFakeAnimTimer timer;
    timer.Fake.Periods = 2;
    Make(TRect{400, 300, 440, 330});
    Form->SetVisible_Anim(false);
    ASSERT_EQ(timer.Fake.Ticks.size(), 1u);
    const Single perTick = 0.0025f * 2 * FrameInterval;
    EXPECT_FLOAT_EQ(Form->AnimPos(), perTick); // called once at once
    timer.Fake.Tick(2 * FrameInterval);
    EXPECT_FLOAT_EQ(Form->AnimPos(), 2 * perTick);
    Form->SetVisible_Anim(true); // already registered: no call at once
    EXPECT_FLOAT_EQ(Form->AnimPos(), 2 * perTick);
    EXPECT_EQ(timer.Fake.Ticks.size(), 1u);
    FreeAndNil(Form);
    EXPECT_TRUE(timer.Fake.Ticks.empty());

    // A finished transition leaves the timer too.
    Make(TRect{400, 300, 440, 330});
    Form->SetVisible_Anim(false);
    for (Int32 i = 0; i < 20 && Form->Animating(); ++i) timer.Fake.Tick(2 * FrameInterval);
    EXPECT_FALSE(Form->Visible());
    EXPECT_TRUE(timer.Fake.Ticks.empty());
}

TEST_F(LayeredFormEx, WithoutATimerOrASpeedTheChangeIsImmediate) {
    {
        ISharedAnimTimer* savedTimer = AnimTimer;
        auto savedAcquire = AcquireSharedAnimTimer;
        AnimTimer = nullptr;
        AcquireSharedAnimTimer = nullptr;
        Make(TRect{400, 300, 440, 330});
        Form->SetVisible_Anim(false);
        EXPECT_FALSE(Form->Visible());
        EXPECT_EQ(Form->AnimPos(), 0.0f);
        EXPECT_FALSE(Form->Animating());
        Form->SetVisible_Anim(true);
        EXPECT_TRUE(Form->Visible());
        EXPECT_EQ(Form->AnimPos(), 0.0f);
        EXPECT_FALSE(Form->Animating());
        FreeAndNil(Form);
        AnimTimer = savedTimer;
        AcquireSharedAnimTimer = savedAcquire;
    }
    TWithFakeAnimTimer timer;
    for (Single speed : {0.0f, -1.0f, std::nanf(""), INFINITY}) {
        SCOPED_TRACE(testing::Message() << "speed " << speed);
        Make(TRect{400, 300, 440, 330});
        Form->SetAnimSpeed(speed);
        Form->SetVisible_Anim(false);
        EXPECT_FALSE(Form->Visible());
        EXPECT_EQ(Form->AnimPos(), 1.0f);
        EXPECT_FALSE(Form->Animating());
        Form->SetVisible_Anim(true);
        EXPECT_TRUE(Form->Visible());
        EXPECT_EQ(Form->AnimPos(), 0.0f);
        EXPECT_FALSE(Form->Animating());
        EXPECT_TRUE(timer.Fake.Ticks.empty());
        FreeAndNil(Form);
    }
}

// ---------------------------------------------------------------------------
// Effects, on a back buffer painted without a window

namespace {
TTestFormEx* PaintedAt(TTestFormEx* F, Byte Type, Single Pos) {
    F->SetAnimType(Type);
    F->SetAnimPos(Pos);
    F->Paint();
    return F;
}
} // namespace

TEST_F(LayeredFormEx, FadeAndUntouchedImages) {
    Form = New<TTestFormEx>(nullptr);
    Form->SetLayeredBounds(TRect{0, 0, 40, 30}, false);
    TDIB* b = Form->BackBuffer();
    const struct {
        Byte Type;
        Single Pos;
        Int32 Num, Den; // every byte times Num / Den, rounded down
    } cases[] = {{atFade, 0.25f, 3, 4}, {atFade, 0.0f, 1, 1}, {atShrinkSteep, 0.0f, 1, 1}, {atShrink, 0.0f, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << Int32(c.Type) << " at " << c.Pos);
        PaintedAt(Form, c.Type, c.Pos);
        Int32 wrong = 0;
        for (Int32 y = 0; y < 30; ++y)
            for (Int32 x = 0; x < 40; ++x) {
                const TPixel want = PatternPixel(x, y), got = PixelAt(b, x, y);
                for (Int32 i = 0; i < 32; i += 8)
                    if (Int32((got >> i) & 0xFF) != Int32((want >> i) & 0xFF) * c.Num / c.Den) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(Form->FadeFactor(), 256);
    }
}

TEST_F(LayeredFormEx, EarlyBlurKeepsTheOpacityAndSpreadsAPixel) {
    Form = New<TTestFormEx>(nullptr);
    Form->SetLayeredBounds(TRect{0, 0, 41, 31}, false);
    Form->Fill = fillGreyWithDot;
    TDIB* b = PaintedAt(Form, atShrink, 0.1f)->BackBuffer();
    EXPECT_EQ(Form->DirtyRect(), b->BoundsRect());
    // Far from the edges the grey stays opaque: the soft curve is above 1 here.
    EXPECT_EQ(PixelAt(b, 8, 8), Grey);
    EXPECT_EQ(PixelAt(b, 33, 24), Grey);
    // The white pixel is spread over the box of 3 (and a little by the
    // resampling), its peak lowered.
    Int32 lit = 0, peak = 0, outside = 0;
    for (Int32 y = 0; y < 31; ++y)
        for (Int32 x = 0; x < 41; ++x) {
            const Int32 red = (PixelAt(b, x, y) >> 16) & 0xFF;
            if (red <= 0x40) continue;
            ++lit;
            peak = std::max(peak, red);
            if (std::abs(x - 20) > 2 || std::abs(y - 15) > 2) ++outside;
        }
    EXPECT_GE(lit, 9);
    EXPECT_LE(lit, 25);
    EXPECT_EQ(outside, 0);
    EXPECT_LT(peak, 0x40 + (0xFF - 0x40) / 4);
}

TEST_F(LayeredFormEx, TiltsClearOutsideTheKeptRectangle) {
    Form = New<TTestFormEx>(nullptr);
    Form->SetLayeredBounds(TRect{0, 0, 64, 64}, false);
    // At 0.5 the tilted edge lies more than a pixel inside the buffer: the
    // row along it is cleared, the opposite edge is drawn to the border.
    // The shrink at 0.5 still covers the whole buffer.
    const struct {
        Byte Type;
        Int32 ClearedRow, DrawnRow;
    } cases[] = {{atTiltTop, 0, 63}, {atTiltBottom, 63, 0}, {atShrink, -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << Int32(c.Type));
        TDIB* b = PaintedAt(Form, c.Type, 0.5f)->BackBuffer();
        Int32 nonzero = 0;
        for (Int32 x = 0; x < 64; ++x) nonzero += PixelAt(b, x, c.ClearedRow < 0 ? 0 : c.ClearedRow) != 0;
        if (c.ClearedRow >= 0)
            EXPECT_EQ(nonzero, 0);
        else
            EXPECT_EQ(nonzero, 64);
        EXPECT_NE(PixelAt(b, 32, c.DrawnRow), 0u);
        EXPECT_NE(PixelAt(b, 32, 32), 0u);
        if (c.ClearedRow >= 0) {
            EXPECT_EQ(PixelAt(b, 0, c.ClearedRow), 0u);
            EXPECT_EQ(PixelAt(b, 63, c.ClearedRow), 0u);
        }
    }
}

TEST_F(LayeredFormEx, LateAndUnknownTypes) {
    Form = New<TTestFormEx>(nullptr);
    Form->SetLayeredBounds(TRect{0, 0, 50, 40}, false);
    TDIB* b = Form->BackBuffer();
    // Fully hidden the soft curve leaves about 0.002 of the image.
    PaintedAt(Form, atShrink, 1.0f);
    Int32 above = 0;
    for (Int32 y = 0; y < 40; ++y)
        for (Int32 x = 0; x < 50; ++x)
            for (Int32 i = 0; i < 32; i += 8) above += ((PixelAt(b, x, y) >> i) & 0xFF) > 1;
    EXPECT_EQ(above, 0);
    // An unknown type is the shrink.
    PaintedAt(Form, atShrink, 0.5f);
    const auto* px = reinterpret_cast<const TPixel*>(b->Pixels());
    const std::vector<TPixel> shrink(px, px + 50 * 40);
    PaintedAt(Form, 9, 0.5f);
    EXPECT_TRUE(std::equal(shrink.begin(), shrink.end(), px));
    PaintedAt(Form, atTiltTop, 0.5f);
    EXPECT_FALSE(std::equal(shrink.begin(), shrink.end(), px));
}
