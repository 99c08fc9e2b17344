// Mouse routing, capture, the extra buttons and the wheel on real windows.
#include "ControlsTestKit.h"
#include "Menus.h"

using namespace ctlkit;

using ControlsMouse = TWindowFixture;

// Sends Windows messages to real control windows and checks which control hears of them, in which
// coordinates and in which order. A windowless child has no handle of its own, so its messages go
// to the parent window, which routes them by position or by capture; a windowed child gets them
// directly. SendMessage returns only after the message is handled, so the log can be read on the
// next line. Later tests make their own controls to check capture, bad input, destruction, menus,
// z-order and window re-creation.
TEST_F(ControlsMouse, ButtonsReachTheChildUnderThePointInItsCoordinates) {
    HWND w = Window->Handle();
    Send(w, WM_LBUTTONDOWN, MK_LBUTTON, At(60, 25));
    // The child has csCaptureMouse: its parent window holds the capture.
    EXPECT_EQ(GetCapture(), w);
    EXPECT_EQ(GetCaptureControl(), Child);
    // A drag left of and above the window gives negative coordinates.
    Send(w, WM_MOUSEMOVE, MK_LBUTTON, At(-30, -4));
    Send(w, WM_LBUTTONUP, 0, At(-30, -4));
    EXPECT_EQ(GetCapture(), nullptr);

    ASSERT_EQ(Log->Of("down").size(), 1u);
    // The child starts at (50, 20), so window point (60, 25) is (10, 5) in the child.
    EXPECT_EQ(Log->Of("down")[0], (TEvent{Child, "down", mbLeft, ssLeft, 10, 5}));
    ASSERT_EQ(Log->Of("move").size(), 1u);
    // The coordinates are signed 16-bit halves of the LParam: -30 - 50 = -80 and -4 - 20 = -24.
    // Reading them unsigned would turn the drag into huge positive values.
    EXPECT_EQ(Log->Of("move")[0], (TEvent{Child, "move", -1, ssLeft, -80, -24}));
    ASSERT_EQ(Log->Of("up").size(), 1u);
    // The release still goes to the child, though the point is far outside it, because the child
    // holds the capture.
    EXPECT_EQ(Log->Of("up")[0], (TEvent{Child, "up", mbLeft, 0, -80, -24}));
    EXPECT_TRUE(Log->Of("click").empty()); // released outside the child

    // Pressed and released inside: a click.
    Log->Events.clear();
    Send(w, WM_LBUTTONDOWN, MK_LBUTTON, At(51, 21));
    Send(w, WM_LBUTTONUP, 0, At(52, 22));
    ASSERT_EQ(Log->Of("click").size(), 1u);
    EXPECT_EQ(Log->Of("click")[0].Sender, Child);
}

TEST_F(ControlsMouse, ClicksOverNoChildGoToTheWindow) {
    HWND w = Window->Handle();
    Send(w, WM_RBUTTONDOWN, MK_RBUTTON, At(5, 100));
    Send(w, WM_RBUTTONUP, 0, At(5, 100));
    // Exactly two events: a right press and release make no click.
    ASSERT_EQ(Log->Events.size(), 2u);
    EXPECT_EQ(Log->Events[0], (TEvent{Window, "down", mbRight, ssRight, 5, 100}));
    EXPECT_EQ(Log->Events[1], (TEvent{Window, "up", mbRight, 0, 5, 100}));
    // A hidden or disabled child takes nothing.
    Log->Events.clear();
    Child->Hide();
    // The press arrives while the child is hidden and the release while it is shown but disabled.
    // The point lies within the child's bounds both times.
    Send(w, WM_MBUTTONDOWN, MK_MBUTTON, At(60, 25));
    Child->Show();
    Child->SetEnabled(false);
    Send(w, WM_MBUTTONUP, 0, At(60, 25));
    ASSERT_EQ(Log->Events.size(), 2u);
    EXPECT_EQ(Log->Events[0].Sender, Window);
    EXPECT_EQ(Log->Events[1].Sender, Window);
}

// Goes through 3 targets, 3 messages and 4 values of the WParam's high word, 36 cases in all. That
// word names the button: 1 and 2 are the two extra buttons, while 0 and 3 name no single one and
// must give no event.
TEST_F(ControlsMouse, ExtraButtonTable) {
    struct Case {
        UINT Msg;
        const char* Kind;
        TShiftState Extra;
    };
    const Case msgs[] = {{WM_XBUTTONDOWN, "down", 0}, {WM_XBUTTONUP, "up", 0}, {WM_XBUTTONDBLCLK, "down", ssDouble}};
    struct Target {
        const char* Name;
        HWND Wnd;
        TControl* Control;
        TPoint At; // in the window
        TPoint Local; // in the control
    };
    const Target targets[] = {{"window", Window->Handle(), Window, {5, 5}, {5, 5}},
                              {"windowless child", Window->Handle(), Child, {55, 30}, {5, 10}},
                              {"windowed child", WinChild->Handle(), WinChild, {7, 8}, {7, 8}}};
    for (const Target& t : targets)
        for (const Case& c : msgs)
            for (Word hi = 0; hi <= 3; ++hi) {
                SCOPED_TRACE(std::string(t.Name) + " " + c.Kind + " hi=" + std::to_string(hi) +
                             (c.Extra ? " double" : ""));
                Log->Events.clear();
                // The low word, which carries the key state, is 0, so the logged shift state can
                // only hold the double-click flag.
                const LRESULT r = Send(t.Wnd, c.Msg, MAKEWPARAM(0, hi), At(t.At.X, t.At.Y));
                if (hi == 0 || hi == 3) {
                    EXPECT_TRUE(Log->Events.empty());
                    continue;
                }
                ASSERT_EQ(Log->Events.size(), 1u);
                EXPECT_EQ(Log->Events[0],
                          (TEvent{t.Control, c.Kind, hi == 1 ? mbX1 : mbX2, c.Extra, t.Local.X, t.Local.Y}));
                // Handled here: no WM_APPCOMMAND goes up to the host.
                EXPECT_EQ(r, TRUE);
            }
    ReleaseCapture();
}

// A host window that counts the WM_APPCOMMAND messages it is sent.
namespace {
int AppCommands = 0;
// The default handling of an extra button's release sends WM_APPCOMMAND, which travels up the
// parent chain. A count here would mean that the control let the release through to it.
LRESULT CALLBACK HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_APPCOMMAND) ++AppCommands;
    return DefWindowProcW(w, m, wp, lp);
}
} // namespace

TEST(ControlsHost, ExtraButtonReleaseSendsNoAppCommandToTheHost) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LcTestHost";
    RegisterClassW(&wc);
    HWND host = CreateWindowExW(0, L"LcTestHost", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, wc.hInstance,
                                nullptr);
    ASSERT_NE(host, nullptr);
    ShowWindow(host, SW_SHOWNOACTIVATE);
    TWinControl* panel = New<TWinControl>(nullptr);
    panel->SetBounds(0, 0, 50, 50);
    // Here the parent is a bare window handle and not a control, as when a foreign program hosts
    // the panel.
    panel->SetParentWindow(host);
    ASSERT_NE(panel->Handle(), nullptr);
    EXPECT_EQ(GetParent(panel->Handle()), host);
    // Reset after the set-up, so that only the release below is counted.
    AppCommands = 0;
    SendMessageW(panel->Handle(), WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON1), 0);
    EXPECT_EQ(AppCommands, 0);
    // The panel goes first, because destroying the host would destroy the panel's window along
    // with it.
    panel->Free();
    DestroyWindow(host);
}

TEST_F(ControlsMouse, WheelTurnsReachDoMouseWheelHorizontalWithBit0x40) {
    // The wheel's LParam is a screen point.
    const LPARAM screen = At(110, 110);
    // The log keeps the wheel's turn in X and 0 in Y, so 120 in the high word comes back as the
    // event's X.
    Send(Window->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, 120), screen);
    // A negative turn travels as an unsigned word and has to be read back as signed to give -240.
    Send(Window->Handle(), WM_MOUSEHWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), screen);
    const auto w = Log->Of("wheel");
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0], (TEvent{Window, "wheel", -1, ssShift, 120, 0}));
    EXPECT_EQ(w[1], (TEvent{Window, "wheel", -1, ssHorizontal, -240, 0}));
    EXPECT_EQ(ssHorizontal, 0x40);
}

TEST_F(ControlsMouse, WheelNotHandledGoesToTheParent) {
    // Without a handler nothing marks the turn as handled at the child. The screen point (230,
    // 170) is window point (130, 70), inside the windowed child, so the parent can only have got
    // it by passing on.
    WinChild->OnMouseWheel = nullptr;
    Send(WinChild->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), At(230, 170));
    const auto w = Log->Of("wheel");
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].Sender, Window);
}

// ---------------------------------------------------------------------------
// Quick capture

TEST_F(ControlsMouse, LostCaptureEndsTheQuickCaptureWithOneRightButtonRelease) {
    // The capture is taken before the quick capture is marked, since setting the capture ends a
    // quick capture already under way.
    SetCaptureControl(Child);
    QuickCaptureControl = Child;
    ASSERT_EQ(GetCapture(), Window->Handle());
    // Another window takes the capture.
    SetCapture(WinChild->Handle());
    EXPECT_EQ(QuickCaptureControl, nullptr);
    ASSERT_EQ(Log->Of("up").size(), 1u);
    // The release is made up and not a real mouse event: right button, no shift state, at (-1,
    // -1).
    EXPECT_EQ(Log->Of("up")[0], (TEvent{Child, "up", mbRight, 0, -1, -1}));
    // A second loss sends nothing more.
    Send(Window->Handle(), WM_CAPTURECHANGED, 0, 0);
    // The quick capture was cleared by the first loss, so there is no holder left to tell.
    EXPECT_EQ(Log->Of("up").size(), 1u);
    ReleaseCapture();
}

TEST_F(ControlsMouse, SettingTheCaptureReleasesTheOldHolderFirst) {
    // The quick capture moves between two windowless children of one
    // window: the old holder hears its release before the new one is set.
    TSolidGraphic* other = New<TSolidGraphic>(nullptr);
    other->SetBounds(0, 0, 10, 10);
    other->SetParent(Window);
    SetCaptureControl(Child);
    QuickCaptureControl = Child;
    SetCaptureControl(other);
    QuickCaptureControl = other;
    // The capturing window is the same before and after, so the release has to follow the change
    // of control. The new child is not watched; the one release logged is the old holder's.
    ASSERT_EQ(Log->Of("up").size(), 1u);
    EXPECT_EQ(Log->Of("up")[0].Sender, Child);
    EXPECT_EQ(GetCaptureControl(), other);
    other->Free();
    // Freeing the holder clears the global, which would otherwise point to a freed control.
    EXPECT_EQ(QuickCaptureControl, nullptr);
}

// A control that logs any message it still handles while being destroyed.
class TDyingControl : public TSolidGraphic {
  public:
    using TSolidGraphic::TSolidGraphic;
    // Points to a counter in the test, because the control itself is gone when the count is
    // checked.
    Int32* LateMessages = nullptr;
    void Dispatch(TMessage& M) override {
        if (InState(csDestroying) && LateMessages) ++*LateMessages;
        TSolidGraphic::Dispatch(M);
    }
    void MouseUp(TMouseButton B, TShiftState S, Int32 X, Int32 Y) override {
        // Adds 100 where Dispatch adds 1, so a failing count tells a direct call of MouseUp from a
        // dispatched message.
        if (InState(csDestroying) && LateMessages) *LateMessages += 100;
        TSolidGraphic::MouseUp(B, S, X, Y);
    }
};

// Losing the capture to another window sends the holder a release, but a holder being destroyed
// must get nothing: its derived parts may be going away already.
TEST_F(ControlsMouse, DestroyingTheQuickCaptureHolderClearsItWithoutARelease) {
    Int32 late = 0;
    auto* c = New<TDyingControl>(nullptr);
    c->LateMessages = &late;
    c->SetBounds(10, 10, 20, 20);
    c->SetParent(Window);
    SetCaptureControl(c);
    QuickCaptureControl = c;
    ASSERT_EQ(GetCapture(), Window->Handle());
    c->Free();
    EXPECT_EQ(QuickCaptureControl, nullptr);
    EXPECT_EQ(GetCapture(), nullptr); // the platform's capture went with it
    EXPECT_EQ(GetCaptureControl(), nullptr);
    EXPECT_EQ(late, 0);
}

TEST_F(ControlsMouse, EnterAndLeaveFollowTheMouseMoves) {
    // Moves over the window, into the child and out again.
    SetCursorPos(100 + 5, 100 + 5);
    Send(Window->Handle(), WM_MOUSEMOVE, 0, At(5, 5));
    SetCursorPos(100 + 60, 100 + 25);
    Send(Window->Handle(), WM_MOUSEMOVE, 0, At(60, 25));
    SetCursorPos(100 + 5, 100 + 5);
    Send(Window->Handle(), WM_MOUSEMOVE, 0, At(5, 5));
    Send(Window->Handle(), WM_MOUSELEAVE, 0, 0);
    // Both kinds are gathered in one list, since fetching them kind by kind would lose the order
    // between a leave and the enter after it.
    std::vector<std::pair<TObject*, std::string>> seen;
    for (const TEvent& e : Log->Events)
        if (e.Kind == "enter" || e.Kind == "leave") seen.push_back({e.Sender, e.Kind});
    // The control being left hears of it before the new one is entered, and the window counts as
    // left while the mouse is over its windowless child.
    const std::vector<std::pair<TObject*, std::string>> expected = {
        {Window, "enter"}, {Window, "leave"}, {Child, "enter"}, {Child, "leave"},
        {Window, "enter"}, {Window, "leave"}};
    EXPECT_EQ(seen, expected);
}

// ---------------------------------------------------------------------------
// Bad input

TEST(ControlsInput, LoopingParentChainIsRefused) {
    TWinControl* a = New<TWinControl>(nullptr);
    TWinControl* b = New<TWinControl>(nullptr);
    b->SetParent(a);
    // The second control is already a child of the first, so this would close a loop and a walk up
    // the parents would never end.
    EXPECT_THROW(a->SetParent(b), EInvalidOperation);
    EXPECT_THROW(a->SetParent(a), EInvalidOperation);
    // A refused call leaves the existing parent links as they were.
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(b->Parent(), a);
    a->Free();
}

TEST(ControlsInput, NegativeSizesBecomeZero) {
    TWinControl* w = New<TWinControl>(nullptr);
    w->SetBounds(5, 6, -10, -1);
    // The rectangle holds left, top, right and bottom; with both sizes held at 0 its right and
    // bottom equal its left and top.
    EXPECT_EQ(w->BoundsRect(), (TRect{5, 6, 5, 6}));
    TControl* g = New<TSolidGraphic>(nullptr);
    g->SetParent(w);
    g->SetBounds(1, 2, -3, 4);
    // Each size is held on its own: the width -3 becomes 0, while the height stays 4 and gives
    // bottom 2 + 4 = 6.
    EXPECT_EQ(g->BoundsRect(), (TRect{1, 2, 1, 6}));
    w->Free();
}

TEST(ControlsInput, WindowPosChangedWithoutARecordIsHarmless) {
    TWinControl* w = New<TWinControl>(nullptr);
    w->SetBounds(0, 0, 30, 20);
    ASSERT_NE(w->Handle(), nullptr);
    // The LParam normally points to a WINDOWPOS record, so 0 must not be followed. The message is
    // tried directly on the control and then through its window.
    EXPECT_EQ(w->Perform(WM_WINDOWPOSCHANGED, 0, 0), 0);
    EXPECT_EQ(SendMessageW(w->Handle(), WM_WINDOWPOSCHANGED, 0, 0), 0);
    EXPECT_EQ(w->BoundsRect(), (TRect{0, 0, 30, 20}));
    w->Free();
}

TEST(ControlsInput, ADestroyedWindowedControlHandlesNoMoreMessages) {
    Int32 late = 0;
    struct TDyingWin : TWinControl {
        using TWinControl::TWinControl;
        Int32* Late = nullptr;
        void Dispatch(TMessage& M) override {
            // The counter is followed without a null check, so it has to be set before the control
            // is freed.
            if (InState(csDestroying)) ++*Late;
            TWinControl::Dispatch(M);
        }
    };
    auto* w = New<TDyingWin>(nullptr);
    w->Late = &late;
    w->SetBounds(0, 0, 30, 20);
    // Shown first, so that destruction has a visible window to take down.
    ShowWindow(w->Handle(), SW_SHOWNOACTIVATE);
    w->Free(); // hiding and destroying the window sends it messages
    EXPECT_EQ(late, 0);
}

// ---------------------------------------------------------------------------
// Context menus, z-order and window re-creation

namespace {
class TRecordingMenu : public TPopupMenu {
  public:
    using TPopupMenu::TPopupMenu;
    std::vector<TPoint> At;
    // Records the point in place of showing a menu, which would wait for the user and hold up the
    // test.
    void Popup(Int32 X, Int32 Y) override { At.push_back(TPoint{X, Y}); }
};
} // namespace

TEST_F(ControlsMouse, RightClickOnAWindowlessChildPopsItsMenuAtTheScreenPoint) {
    auto* menu = New<TRecordingMenu>(nullptr);
    Child->SetPopupMenu(menu);
    // The window's default handling of the release makes WM_CONTEXTMENU.
    Send(Window->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Window->Handle()), At(160, 125));
    ASSERT_EQ(menu->At.size(), 1u);
    // Screen point (160, 125) is window point (60, 25), inside the child, and the menu gets it
    // unchanged in screen coordinates.
    EXPECT_EQ(menu->At[0], (TPoint{160, 125}));
    EXPECT_EQ(menu->PopupComponent(), Child);
    // From the keyboard (-1, -1): the middle of the control.
    Child->Perform(WM_CONTEXTMENU, 0, At(-1, -1));
    ASSERT_EQ(menu->At.size(), 2u);
    // Window origin plus child origin plus half the child's size of 40 x 30 gives (170, 135).
    EXPECT_EQ(menu->At[1], (TPoint{100 + 50 + 20, 100 + 20 + 15}));
    // Over no control with a menu: nothing.
    Send(Window->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Window->Handle()), At(105, 105));
    // Screen point (105, 105) is window point (5, 5), where only the window lies, and it has no
    // menu.
    EXPECT_EQ(menu->At.size(), 2u);
    // A menu that does not pop up by itself.
    menu->AutoPopup = false;
    Child->Perform(WM_CONTEXTMENU, 0, At(-1, -1));
    EXPECT_EQ(menu->At.size(), 2u);
    // Popped for another component meanwhile, it is still forgotten when freed.
    menu->SetPopupComponent(Window);
    menu->Free(); // the control forgets it
    EXPECT_EQ(Child->PopupMenu(), nullptr);
}

TEST_F(ControlsMouse, ChildrenKeepTheirZOrderInStepWithTheWindows) {
    auto* second = New<TSolidCustom>(nullptr);
    second->SetBounds(0, 0, 10, 10);
    second->SetParent(Window);
    auto order = [&] {
        std::vector<HWND> v; // bottom-most first, as the control lists
        // GW_CHILD gives the top-most child and GW_HWNDLAST the bottom-most of its siblings;
        // GW_HWNDPREV then climbs towards the top.
        for (HWND h = GetWindow(GetWindow(Window->Handle(), GW_CHILD), GW_HWNDLAST); h; h = GetWindow(h, GW_HWNDPREV))
            v.push_back(h);
        return v;
    };
    // A newly added window goes on top, so it comes last both here and in the control list.
    EXPECT_EQ(order(), (std::vector<HWND>{WinChild->Handle(), second->Handle()}));
    EXPECT_EQ(Window->WinControls(1), second);
    WinChild->BringToFront();
    EXPECT_EQ(Window->WinControls(1), WinChild);
    EXPECT_EQ(order(), (std::vector<HWND>{second->Handle(), WinChild->Handle()}));
    // Windowless children: the top-most under the point takes the click.
    auto* over = New<TSolidGraphic>(nullptr);
    over->SetBounds(50, 20, 40, 30);
    over->SetParent(Window);
    EXPECT_EQ(Window->ControlAtPos(TPoint{60, 25}, false), over);
    over->SendToBack();
    EXPECT_EQ(Window->ControlAtPos(TPoint{60, 25}, false), Child);
    // Windowed children are found only when the last argument asks for them; without it the same
    // point gives null.
    EXPECT_EQ(Window->ControlAtPos(TPoint{130, 70}, false, true), WinChild);
    EXPECT_EQ(Window->ControlAtPos(TPoint{130, 70}, false), nullptr);
}

TEST_F(ControlsMouse, RecreatedWindowKeepsItsChildren) {
    // The old handles are kept because destroying the parent window destroys the child windows
    // too, so both must be replaced.
    HWND old = Window->Handle();
    HWND oldChild = WinChild->Handle();
    Window->RecreateWnd();
    EXPECT_NE(Window->Handle(), old);
    EXPECT_FALSE(IsWindow(old));
    EXPECT_FALSE(IsWindow(oldChild));
    // Asked before Handle(), which makes a window on demand and would hide that the re-creation
    // left the child without one.
    ASSERT_TRUE(WinChild->HandleAllocated());
    EXPECT_EQ(GetParent(WinChild->Handle()), Window->Handle());
    // The lookup from window to control has to know the new handle.
    EXPECT_EQ(FindControl(WinChild->Handle()), WinChild);
    EXPECT_EQ(WinChild->BoundsRect(), (TRect{120, 60, 170, 100}));
    ShowWindow(Window->Handle(), SW_SHOWNOACTIVATE);
    Send(Window->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At(60, 25));
    Send(Window->Handle(), WM_LBUTTONUP, 0, At(60, 25));
    EXPECT_EQ(Log->Of("click").size(), 1u);
}

TEST_F(ControlsMouse, MessageOriginMarksTouchAndPenInput) {
    struct Case {
        LPARAM Extra;
        // The value 0x12345680 ends like the touch entry but differs in its upper part, and so
        // counts as plain mouse input.
        TShiftState Origin;
    } cases[] = {{0, 0}, {static_cast<LPARAM>(0xFF515780), ssTouch}, {static_cast<LPARAM>(0xFF515700), ssPen},
                 {static_cast<LPARAM>(0xFF515701), 0x300}, {static_cast<LPARAM>(0x12345680), 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<unsigned long long>(k.Extra));
        SetMessageExtraInfo(k.Extra);
        EXPECT_EQ(MouseMessageOrigin(), k.Origin);
        Log->Events.clear();
        // The WParam carries no button or key flags, so the shift state logged consists of the
        // origin alone.
        Send(Window->Handle(), WM_RBUTTONDOWN, 0, At(60, 25));
        ASSERT_EQ(Log->Events.size(), 1u);
        EXPECT_EQ(Log->Events[0].Shift, k.Origin);
    }
    // The extra information belongs to the thread and would otherwise colour the mouse messages of
    // later tests.
    SetMessageExtraInfo(0);
}

TEST_F(ControlsMouse, AChildThatDeclinesTheHitTestLetsClicksThrough) {
    struct TPassThrough : TSolidGraphic {
        using TSolidGraphic::TSolidGraphic;
        void Dispatch(TMessage& M) override {
            // A result of 0 says that the point does not hit this control, and the search goes on
            // to the one below. Other messages keep their usual handling.
            if (M.Msg == CM_HITTEST) {
                M.Result = 0;
                return;
            }
            TSolidGraphic::Dispatch(M);
        }
    };
    auto* glass = New<TPassThrough>(nullptr);
    glass->SetBounds(50, 20, 40, 30);
    glass->SetParent(Window); // on top of Child
    // Watched so that a press wrongly landing on the upper control would show up in the log.
    Log->Watch(glass);
    Send(Window->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, At(60, 25));
    ASSERT_EQ(Log->Of("down").size(), 1u);
    // A double click arrives as a press with ssDouble added to the button's own flag.
    EXPECT_EQ(Log->Of("down")[0], (TEvent{Child, "down", mbLeft, ssLeft | ssDouble, 10, 5}));
    // Ends the press, so that the child does not keep the capture.
    Send(Window->Handle(), WM_LBUTTONUP, 0, At(60, 25));
}

TEST(ControlsShowing, ShowMakesTheWindowAndShowingFollowsTheParents) {
    auto* top = New<TWinControl>(nullptr);
    top->SetBounds(10, 10, 50, 50);
    // Hidden before any window exists; the check below shows that neither this nor adding a child
    // creates one.
    top->Hide();
    auto* child = New<TWinControl>(nullptr);
    child->SetBounds(0, 0, 10, 10);
    child->SetParent(top);
    EXPECT_FALSE(top->HandleAllocated());
    top->Show();
    ASSERT_TRUE(top->HandleAllocated());
    EXPECT_TRUE(IsWindowVisible(top->Handle()));
    EXPECT_TRUE(top->Showing());
    EXPECT_TRUE(child->Showing());
    child->Hide();
    EXPECT_FALSE(child->Showing());
    EXPECT_FALSE(IsWindowVisible(child->Handle()));
    child->Show();
    // Hiding the parent ends the child's Showing but leaves its Visible alone: Visible is the
    // control's own setting, while Showing also depends on the parents.
    top->Hide();
    EXPECT_FALSE(child->Showing());
    EXPECT_TRUE(child->Visible());
    top->Free();
}
