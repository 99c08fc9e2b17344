// The system helpers that work on platform controls, the platform-font forms
// of the font helpers, and touch input reaching real controls.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "Forms.h"
#include "IppForTests.h"
#include "QuickDispMetrics.h"
#include "QuickFont.h"
#include "QuickSysUtils.h"
#include "TouchTools.h"

namespace {
// One mouse message as a control received it, comparable as a whole so that a test states message,
// keys and position in one line.
struct TSeen {
    UINT Msg;
    WPARAM WParam;
    TPoint At;
    friend bool operator==(const TSeen&, const TSeen&) = default;
};

// A windowless control that records the messages it handles.
class TRecorder : public TGraphicControl {
  public:
    using TGraphicControl::TGraphicControl;
    std::vector<TSeen> Seen;
    Int32 Touches = 0;
    std::vector<TPoint> TouchAt;
    void Dispatch(TMessage& M) override {
        // Mouse messages are noted first and still go on to the base class, so the control behaves
        // as usual.
        if (M.Msg >= WM_MOUSEFIRST && M.Msg <= WM_MOUSELAST)
            Seen.push_back({M.Msg, static_cast<WPARAM>(M.WParam), MessagePoint(M.LParam)});
        TGraphicControl::Dispatch(M);
    }
    void DoTouch() override {
        ++Touches;
        // Only the first DispatchCount points belong to this call. Positions are stored times ten,
        // which keeps one decimal in an integer point: 10.5 becomes 105.
        for (Int32 i = 0; i < TouchEngine->DispatchCount; ++i) {
            TTouchPoint* p = TouchEngine->GetPoint(i);
            TouchAt.push_back(TPoint{static_cast<Int32>(p->X * 10), static_cast<Int32>(p->Y * 10)});
        }
        TGraphicControl::DoTouch();
    }
};

// A window that passes its touch input to the engine, as the forms do.
class TTouchWindow : public TWinControl {
  public:
    using TWinControl::TWinControl;
    std::vector<UINT> Redraws;
    void Dispatch(TMessage& M) override {
        // Touch messages end here and do not reach the base class.
        if (M.Msg == WM_TOUCH) {
            TouchEngine->ProcessTouch(this, M.WParam, M.LParam);
            return;
        }
        if (M.Msg == WM_SETREDRAW) Redraws.push_back(static_cast<UINT>(M.WParam));
        TWinControl::Dispatch(M);
    }
};

// Shows the window without activating it, so the focus stays where it was.
TTouchWindow* MakeWindow(Int32 x, Int32 y) {
    auto* w = New<TTouchWindow>(nullptr);
    w->SetBounds(x, y, 200, 100);
    ShowWindow(w->Handle(), SW_SHOWNOACTIVATE);
    return w;
}

TRecorder* AddChild(TWinControl* parent, TRect r) {
    auto* c = New<TRecorder>(nullptr);
    c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    c->SetParent(parent);
    return c;
}
} // namespace

TEST(ControlHelpers, HandOverMouseButtonMovesTheButtonBetweenControls) {
    TTouchWindow* w = MakeWindow(100, 100);
    TRecorder* from = AddChild(w, {10, 10, 40, 40});
    TRecorder* to = AddChild(w, {50, 10, 90, 40});
    HandOverMouseButton(from, to, 3, ssShift, 5, 6);
    ASSERT_EQ(from->Seen.size(), 1u);
    // The high word of the keys names the X button, 1 for button 3, and the low word holds
    // MK_SHIFT, 4.
    EXPECT_EQ(from->Seen[0], (TSeen{WM_XBUTTONUP, 0x10004, {5, 6}}));
    ASSERT_EQ(to->Seen.size(), 1u);
    // The position is converted to the receiver's client area: x is 5 + 10 − 50 = −35, and y stays
    // 6 because both controls start at y = 10.
    EXPECT_EQ(to->Seen[0], (TSeen{WM_XBUTTONDOWN, 0x10004, {-35, 6}}));
    struct Case {
        Int32 Button;
        Cardinal Shift;
        UINT Up, Down;
        WPARAM Keys;
    } cases[] = {{0, 0, WM_LBUTTONUP, WM_LBUTTONDOWN, MK_LBUTTON},
                 {1, ssCtrl, WM_RBUTTONUP, WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL},
                 {2, 0, WM_MBUTTONUP, WM_MBUTTONDOWN, MK_MBUTTON},
                 {4, 0, WM_XBUTTONUP, WM_XBUTTONDOWN, 0x20000}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Button);
        from->Seen.clear();
        to->Seen.clear();
        // Without a receiver the first control still gets its button-up, and nothing is pressed
        // elsewhere.
        HandOverMouseButton(from, nullptr, k.Button, k.Shift, 1, 2);
        ASSERT_EQ(from->Seen.size(), 1u);
        EXPECT_EQ(from->Seen[0], (TSeen{k.Up, k.Keys, {1, 2}}));
        EXPECT_TRUE(to->Seen.empty());
        HandOverMouseButton(from, to, k.Button, k.Shift, 1, 2);
        ASSERT_EQ(to->Seen.size(), 1u);
        EXPECT_EQ(to->Seen[0].Msg, k.Down);
    }
    // Drops a mouse capture that the button-down messages may have left before the window is
    // freed.
    ReleaseCapture();
    w->Free();
}

TEST(ControlHelpers, MouseMoveAtTheCursorInClientCoordinates) {
    TTouchWindow* w = MakeWindow(100, 100);
    TRecorder* c = AddChild(w, {10, 20, 60, 70});
    SetCursorPos(130, 140);
    SendMouseMoveAtCursor(c);
    ASSERT_EQ(c->Seen.size(), 1u);
    // The cursor at (130, 140) less the window's (100, 100) and the control's (10, 20) is (20,
    // 20). Keys of 0 mean that no button or modifier is held.
    EXPECT_EQ(c->Seen[0], (TSeen{WM_MOUSEMOVE, 0, {20, 20}}));
    w->Free();
}

TEST(ControlHelpers, RedrawSwitchesOnlyForVisibleControls) {
    TTouchWindow* w = MakeWindow(0, 0);
    DisableRedraw(w);
    EnableRedraw(w, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(w->Redraws, (std::vector<UINT>{FALSE, TRUE}));
    w->Hide();
    DisableRedraw(w);
    EnableRedraw(w, RDW_INVALIDATE);
    // The count stays at the two messages from before hiding. The default handling of WM_SETREDRAW
    // with TRUE marks a window visible, so sending it to a hidden one would change its state.
    EXPECT_EQ(w->Redraws.size(), 2u);
    DisableRedraw(nullptr);
    w->Free();
}

TEST(ControlHelpers, FindParentFormIsTheNearestForm) {
    auto* outer = New<TCustomForm>(nullptr);
    auto* inner = New<TCustomForm>(nullptr);
    inner->SetParent(outer);
    auto* c = New<TWinControl>(nullptr);
    c->SetParent(inner);
    EXPECT_EQ(FindParentForm(c), inner);
    // A form counts as its own nearest form.
    EXPECT_EQ(FindParentForm(inner), inner);
    EXPECT_EQ(GetParentForm(c), outer); // the top-level one
    auto* loose = New<TWinControl>(nullptr);
    EXPECT_EQ(FindParentForm(loose), nullptr);
    EXPECT_EQ(FindParentForm(nullptr), nullptr);
    // This control has no parent, so freeing the outer form would not reach it.
    loose->Free();
    outer->Free();
}

TEST(ControlHelpers, FontQualityAndScaleOnAPlatformFont) {
    TOwned<TFont> f(New<TFont>());
    f->SetName(L"Arial");
    f->SetHeight(-20);
    SetFontQualityAndScale(f.get(), ANTIALIASED_QUALITY, 0.5f);
    LOGFONTW lf{};
    ASSERT_EQ(GetObjectW(f->Handle(), sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfQuality, ANTIALIASED_QUALITY);
    // The width is the height times the factor, 20 × 0.5 = 10, written to the font handle; the
    // height itself must stay at −20.
    EXPECT_EQ(lf.lfWidth, 10);
    EXPECT_EQ(f->Quality(), ANTIALIASED_QUALITY);
    EXPECT_EQ(f->Height(), -20);
    SetFontQualityAndScale(f.get(), NONANTIALIASED_QUALITY, 0);
    ASSERT_EQ(GetObjectW(f->Handle(), sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfQuality, NONANTIALIASED_QUALITY);
    EXPECT_EQ(lf.lfWidth, 10); // Factor 0 changes only the quality
    // The cast gives the null argument the platform font's type; a null font must be accepted.
    SetFontQualityAndScale(static_cast<TFont*>(nullptr), 0, 0);
}

TEST(ControlHelpers, QuickFontTakesOverAPlatformFont) {
    TOwned<TFont> f(New<TFont>());
    f->SetName(L"Tahoma");
    f->SetHeight(-11);
    f->SetStyle(fsBold);
    f->SetColor(0x0000FF);
    TOwned<TQuickFont> q(New<TQuickFont>());
    q->AssignVclFont(f.get());
    EXPECT_EQ(q->Name, L"P_Normal"); // Tahoma, 11 pixels
    EXPECT_EQ(q->Color, 0x0000FF);
    // Moves the colour away from both of the font's colours, so that the next check can pass only
    // if the sync copies it.
    q->SetColor(-1);
    f->SetColor(0x00FF00);
    q->SyncWithVclFont(f.get());
    EXPECT_EQ(q->Color, 0x00FF00);
    // A null font leaves the colour as it was, in both calls.
    q->SyncWithVclFont(nullptr);
    q->AssignVclFont(nullptr);
    EXPECT_EQ(q->Color, 0x00FF00);
}

// ---------------------------------------------------------------------------
namespace {
// The contacts that the fake below hands out in place of the system's.
std::vector<TOUCHINPUT> Pending;
BOOL WINAPI FakeGetInfo(HTOUCHINPUT, UINT n, PTOUCHINPUT out, int size) {
    if (size != sizeof(TOUCHINPUT)) return FALSE;
    // Copies no more than the caller's array holds and no more than there are contacts waiting.
    for (UINT i = 0; i < n && i < Pending.size(); ++i)
        out[i] = Pending[i];
    return TRUE;
}
BOOL WINAPI FakeClose(HTOUCHINPUT) { return TRUE; }
TOUCHINPUT Down(DWORD id, double x, double y) {
    TOUCHINPUT t{};
    t.dwID = id;
    t.dwFlags = 0x2;
    // Touch input counts in hundredths of a pixel: 120.5 becomes 12050.
    t.x = static_cast<LONG>(x * 100);
    t.y = static_cast<LONG>(y * 100);
    return t;
}
} // namespace

TEST(ControlHelpers, FakeTouchReachesDoTouchOfTheTouchControlUnderThePoint) {
    lctest::BindPrimitives();
    InitQuickDispMetrics();
    InitTouch();
    // The fakes go in after InitTouch, so they replace whatever it put into these pointers.
    GetTouchInputInfoProc = &FakeGetInfo;
    CloseTouchInputHandleProc = &FakeClose;
    TTouchWindow* w = MakeWindow(100, 100);
    // The target is found by the screen point: no window of a test program
    // running beside this one may cover it.
    SetWindowPos(w->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    TRecorder* touch = AddChild(w, {10, 10, 60, 60});
    // This flag is the only difference in setup between the two controls besides their position.
    touch->ControlStyle |= csTouch;
    TRecorder* plain = AddChild(w, {70, 10, 120, 60});
    // One contact on each; coordinates are the screen's, in hundredths.
    Pending = {Down(1, 120.5, 125), Down(2, 180, 120)};
    // The low word of WPARAM is the number of contacts, 2. The handle can be any number, since
    // both fakes ignore it.
    SendMessageW(w->Handle(), WM_TOUCH, 2, 0x4321);
    EXPECT_EQ(touch->Touches, 1);
    EXPECT_EQ(touch->TouchAt, (std::vector<TPoint>{{105, 150}})); // (10.5, 15) in its client area
    // The second contact lies at (80, 20) in the window, inside this control, but without csTouch
    // it gets no touch call and no mouse message in its place.
    EXPECT_EQ(plain->Touches, 0);
    EXPECT_TRUE(plain->Seen.empty());
    w->Free();
    DoneTouch();
    // The pointers are global, so they are reset to keep the fakes out of later tests.
    GetTouchInputInfoProc = nullptr;
    CloseTouchInputHandleProc = nullptr;
    DoneQuickDispMetrics();
}
