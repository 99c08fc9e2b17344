// The popup menu's modal loop driven by scripts: keys, type-ahead, host
// navigation, mouse clicks inside and outside, the submenu timer, the
// thread hooks, and menus closed or freed from their own handlers.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "EventLog.h"
#include "FakeCursor.h"
#include "FontUnits.h"
#include "PaintRootKit.h"
#include "WPControl.h"
#include "MenuScriptKit.h"
#include "QuickPopupMenu.h"

using namespace lctest;

namespace {
// Brings up what the menu needs on top of the fonts. TearDown undoes the steps in reverse order,
// the menu first and the fonts last.
class MenuEnvironment : public TFontUnitsEnvironment {
  public:
    void SetUp() override {
        TFontUnitsEnvironment::SetUp();
        // A failed ASSERT returns from SetUp, so the steps after it are not run without the
        // library.
        ASSERT_TRUE(LoadIPP());
        InitQuickDispMetrics();
        WPControlInit();
        InitQuickPopup();
    }
    void TearDown() override {
        DoneQuickPopup();
        FreeScratchPool();
        DoneQuickDispMetrics();
        TFontUnitsEnvironment::TearDown();
    }
};
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new MenuEnvironment);

// Menu commands are posted, so a click handler runs only once a loop like this one dispatches
// them.
void PumpMessages() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

// A plain window that records the mouse messages it receives.
struct TTargetWindow {
    // Static because the window procedure has no object to reach. All windows of this type share
    // the one list.
    static inline std::vector<UINT> Messages;
    HWND Wnd = nullptr;
    static LRESULT CALLBACK Proc(HWND W, UINT M, WPARAM WP, LPARAM LP) {
        // Client area messages only: non-client presses such as WM_NCLBUTTONDOWN lie outside this
        // range and are not recorded.
        if (M >= WM_MOUSEFIRST && M <= WM_MOUSELAST) Messages.push_back(M);
        return DefWindowProcW(W, M, WP, LP);
    }
    TTargetWindow(Int32 X, Int32 Y, Int32 W, Int32 H) {
        WNDCLASSW c{};
        c.lpfnWndProc = &Proc;
        c.hInstance = GetModuleHandleW(nullptr);
        c.lpszClassName = L"LcMenuTestTarget";
        // For a second window the class is already registered. The call then fails and the first
        // registration stays in use, so the result is not looked at.
        RegisterClassW(&c);
        // The window must not take the activation, neither here nor when it is shown, so that only
        // the messages a test sends can affect the menu.
        Wnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"LcMenuTestTarget", L"", WS_POPUP, X, Y, W, H,
                              nullptr, nullptr, c.hInstance, nullptr);
        ShowWindow(Wnd, SW_SHOWNOACTIVATE);
        // Drops what showing the window under the pointer may have caused.
        Messages.clear();
    }
    ~TTargetWindow() {
        ShowWindow(Wnd, SW_HIDE);
        DestroyWindow(Wnd);
    }
};

class PopupMenuTest : public testing::Test {
  public:
    static constexpr Int32 X = 200, Y = 150;
    TQuickPopupMenu* Menu = nullptr;
    TNotifyLog* Clicks = nullptr;
    TMenuScript Script;

    void SetUp() override {
        Clicks = New<TNotifyLog>();
        Menu = New<TQuickPopupMenu>(nullptr);
        // Keeps the menu from assigning accelerators, so that the letters in the captions mean
        // only what the test wrote.
        Menu->SetAutoHotkeys(maManual);
    }
    // The menu goes before Clicks because its items hold events bound to that object. After that
    // no test may leave an active menu or a thread hook behind.
    void TearDown() override {
        FreeAndNil(Menu);
        FreeAndNil(Clicks);
        PumpMessages();
        EXPECT_FALSE(IsQuickMenuActive());
        EXPECT_EQ(QuickMenuCallWndHook, nullptr);
        EXPECT_EQ(QuickMenuMouseHook, nullptr);
    }
    TMenuItem* Add(TMenuItem* Parent, const String& Caption) {
        return AddQuickMenuItem(Parent, -1, Caption, Clicks->Event());
    }
    void AddAll(TMenuItem* Parent, std::initializer_list<const wchar_t*> Captions) {
        for (const wchar_t* c : Captions) Add(Parent, c);
    }
    TMenuItem* Item(Int32 I) { return Menu->Items()->Items(I); }
    TQuickPopupMenuWindow* Root() { return Menu->WindowCount() ? Menu->Windows(0) : nullptr; }
    // The window of the innermost open level, which is the one the keys act on.
    TQuickPopupMenuWindow* Deepest() { return Menu->WindowCount() ? Menu->Windows(Menu->WindowCount() - 1) : nullptr; }
    // The index counts within the innermost level, so it changes its meaning when a submenu opens.
    // -1 means that no window is open or nothing is selected.
    Int32 Selected() {
        TQuickPopupMenuWindow* w = Deepest();
        return w && w->SelectedItem() ? w->SelectedItem()->MenuIndex() : -1;
    }
    // Menu->Popup runs its own message loop and returns only when the menu has closed. The steps
    // queued in Script are carried out inside that loop, so they have to be queued before this
    // call, and one of them has to end the menu.
    void Popup() { Script.Run([&] { Menu->Popup(X, Y); }); }
    // Clicks the item's OnClick received once the caller's loop ran.
    Int32 ClicksAfterPump() {
        PumpMessages();
        // The count is not reset here, so it adds up over several popups unless a test clears the
        // list.
        return static_cast<Int32>(Clicks->Senders.size());
    }
};
} // namespace

TEST_F(PopupMenuTest, KeysMoveTheSelectionOverSelectableItems) {
    // 0 A, 1 separator, 2 B (disabled), 3 C .. 12 L
    AddAll(Menu->Items(), {L"A", L"-", L"B", L"C", L"D", L"E", L"F", L"G", L"H", L"I", L"J", L"K", L"L"});
    Item(2)->Enabled = false;
    struct Case {
        std::vector<Word> Keys;
        Int32 Expected;
    };
    // The items that can be selected are 0 and 3 to 12, eleven in all. Page Up from the last one
    // goes back eight of them, 11, 10, 9, 8, 7, 6, 5, 4, and so ends at 4.
    const Case cases[] = {
        {{VK_DOWN}, 0},
        {{VK_UP}, 12},                     // backward from nothing: the last
        {{VK_DOWN, VK_DOWN}, 3},           // over the separator and the disabled item
        {{VK_END, VK_DOWN}, 0},            // wraps to the first
        {{VK_HOME, VK_UP}, 12},
        {{VK_NEXT}, 9},                    // eight selectable items: A C D E F G H I
        {{VK_NEXT, VK_NEXT}, 6},           // J K L A C D E F (wrapping)
        {{VK_END, VK_PRIOR}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case ending at " << c.Expected);
        // -2 tells a step that never ran from -1, nothing selected.
        Int32 seen = -2;
        for (Word k : c.Keys) Script.Key(k);
        Script.Then([&] {
            seen = Selected();
            // Ends the modal loop. Without it Popup would not return.
            TMenuScript::PostKey(VK_ESCAPE);
        });
        Popup();
        EXPECT_EQ(seen, c.Expected);
    }
    EXPECT_EQ(ClicksAfterPump(), 0);
}

TEST_F(PopupMenuTest, AllItemsDisabledSelectNothing) {
    AddAll(Menu->Items(), {L"A", L"B"});
    Item(0)->Enabled = Item(1)->Enabled = false;
    Int32 seen = -2;
    Script.Keys({VK_DOWN, VK_NEXT, VK_END}).Then([&] {
        seen = Selected();
        // With nothing selected Enter has no item to run. The Escape queued after it closes the
        // menu.
        TMenuScript::PostKey(VK_RETURN); // nothing to run
    }).Key(VK_ESCAPE);
    Popup();
    EXPECT_EQ(seen, -1);
    EXPECT_EQ(ClicksAfterPump(), 0);
}

TEST_F(PopupMenuTest, EnterRunsTheItemAfterPopupReturns) {
    AddAll(Menu->Items(), {L"A", L"B"});
    // Gathered inside the loop, because the window and the running state are gone once Popup has
    // returned.
    bool activeInLoop = false;
    Script.Then([&] {
        activeInLoop = IsQuickMenuActive() && Menu->Running() && Root() && IsWindowVisible(Root()->Handle()) &&
                       IsQuickPopupMenuWindow(Root()) && !IsQuickPopupMenuWindow(Menu);
        TMenuScript::PostKey(VK_DOWN);
    }).Keys({VK_DOWN, VK_RETURN});
    Popup();
    EXPECT_TRUE(activeInLoop);
    EXPECT_FALSE(IsQuickMenuActive());
    EXPECT_EQ(Clicks->Senders.size(), 0u); // posted, not yet run
    // ASSERT, because the next line reads the first entry of the list.
    ASSERT_EQ(ClicksAfterPump(), 1);
    EXPECT_EQ(Clicks->Senders[0], Item(1));
}

TEST_F(PopupMenuTest, EscapeF3AndAltCloseLevels) {
    TMenuItem* sub = Add(Menu->Items(), L"Sub");
    AddAll(sub, {L"S1", L"S2"});
    Add(Menu->Items(), L"B");
    struct Case {
        UINT Msg;
        Word Key;
        Int32 WindowsLeft;
    };
    // Escape and F3 close one level and leave the root window. Alt arrives as WM_SYSKEYDOWN and
    // closes every level at once.
    const Case cases[] = {{WM_KEYDOWN, VK_ESCAPE, 1}, {WM_KEYDOWN, VK_F3, 1}, {WM_SYSKEYDOWN, VK_MENU, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Key);
        Int32 opened = 0, left = -1;
        Script.Keys({VK_DOWN, VK_RIGHT}).Then([&] {
            opened = Menu->WindowCount();
            TMenuScript::PostKey(c.Key, c.Msg);
        });
        // After Alt no menu is left, so a further step would have no loop to run in.
        if (c.WindowsLeft)
            Script.Then([&] {
                left = Menu->WindowCount();
                TMenuScript::PostKey(VK_ESCAPE);
            });
        Popup();
        EXPECT_EQ(opened, 2);
        if (c.WindowsLeft) {
            EXPECT_EQ(left, c.WindowsLeft);
        }
    }
    EXPECT_EQ(ClicksAfterPump(), 3); // opening a submenu clicks its item, closing runs nothing
}

TEST_F(PopupMenuTest, NavCommandsGiveKeys) {
    // Without an open menu the command is refused, and the host can use it for itself.
    EXPECT_EQ(QuickMenuNavCommand(0, 1), 0); // no menu open
    AddAll(Menu->Items(), {L"A", L"B", L"C"});
    struct Case {
        Int32 Code, Value, Result, Selected;
    };
    // Each case starts with B selected.
    const Case cases[] = {
        {0, 1, 1, 2}, {1, -1, 1, 0}, {3, 0, 1, 1}, {7, 1, 1, 2}, {13, 1, 1, 0}, {40, 1, 1, 0}, {14, 1, 1, 2},
        {41, 1, 1, 2}, {13, 0, 1, 1}, {42, 1, 1, 1}, {43, 1, 1, 1}, {2, 1, 0, 1},  {99, 1, 0, 1}, {-1, 1, 0, 1},
    };
    // Result and Selected are checked apart because a command can be taken without moving
    // anything: code 13 with value 0 gives 1 and B stays selected, while 2, 99 and -1 give 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.Code << " value " << c.Value);
        Int32 result = -1, seen = -2;
        Script.Keys({VK_DOWN, VK_DOWN})
            .Then([&] { result = QuickMenuNavCommand(c.Code, c.Value); })
            .Then([&] {
                // Read in a step of its own, after the loop has had its turn to handle what the
                // command caused.
                seen = Selected();
                QuickMenuNavCommand(11, 1); // Escape
            });
        Popup();
        EXPECT_EQ(result, c.Result);
        EXPECT_EQ(seen, c.Selected);
    }
    // 10 is Enter.
    Script.Keys({VK_DOWN}).Then([&] { QuickMenuNavCommand(10, 1); });
    Popup();
    // Of all the popups above only the last one, closed by Enter, runs an item.
    EXPECT_EQ(ClicksAfterPump(), 1);
}

TEST_F(PopupMenuTest, TypeAheadSelectsSharedLettersAndRunsUniqueOnes) {
    AddAll(Menu->Items(), {L"Bass", L"Drums", L"Bells", L"Lead"});
    TMenuItem* sub = Add(Menu->Items(), L"&Keys");
    AddAll(sub, {L"Piano", L"Organ"});
    Int32 afterB1 = -2, afterB2 = -2, windows = 0;
    // Two captions start with B, so the letter only selects, first Bass at 0 and then Bells at 2.
    // K belongs to one item and opens its submenu. Two Escapes follow, one for each open level.
    Script.Key('B')
        .Then([&] {
            afterB1 = Selected();
            TMenuScript::PostKey('B');
        })
        .Then([&] {
            afterB2 = Selected();
            TMenuScript::PostKey('K'); // the accelerator: opens the submenu
        })
        .Then([&] {
            windows = Menu->WindowCount();
            TMenuScript::PostKey(VK_ESCAPE);
        })
        .Key(VK_ESCAPE);
    Popup();
    EXPECT_EQ(afterB1, 0);
    EXPECT_EQ(afterB2, 2);
    EXPECT_EQ(windows, 2);
    EXPECT_EQ(ClicksAfterPump(), 1); // opening the submenu clicks its item
    // A unique first letter runs its item.
    Clicks->Senders.clear();
    // No Escape is queued: running the item has to close the menu, or Popup would not return.
    Script.Key('L');
    Popup();
    ASSERT_EQ(ClicksAfterPump(), 1);
    EXPECT_EQ(Clicks->Senders[0], Item(3));
}

TEST_F(PopupMenuTest, ClickOnAnItemRunsItAndCloses) {
    AddAll(Menu->Items(), {L"A", L"B", L"C"});
    // The click is the only step, so Popup returning at all shows that the click closed the menu.
    Script.Then([&] { TMenuScript::ClickAt(Root(), 2); });
    Popup();
    ASSERT_EQ(ClicksAfterPump(), 1);
    EXPECT_EQ(Clicks->Senders[0], Item(2));
}

TEST_F(PopupMenuTest, RightClickOnANoCloseItemStaysOpen) {
    AddAll(Menu->Items(), {L"A", L"Keep"});
    // The items come from AddQuickMenuItem, and the flags exist only in the derived item type,
    // hence the cast.
    static_cast<TQuickMenuItem*>(Item(1))->Flags = qmfNoClose;
    Int32 clicksWhileOpen = -1;
    bool open = false;
    Script.Then([&] { TMenuScript::ClickAt(Root(), 1, true); })
        .Then([&] {
            // Counted without pumping, so this click can only have been delivered by the menu's
            // own loop.
            clicksWhileOpen = static_cast<Int32>(Clicks->Senders.size());
            open = Menu->Running();
            TMenuScript::ClickAt(Root(), 1); // a left click closes
        });
    Popup();
    EXPECT_EQ(clicksWhileOpen, 1); // the menu's own loop ran the command
    EXPECT_TRUE(open);
    EXPECT_EQ(ClicksAfterPump(), 2);
}

// A menu opened by a right press gets the release of that same press. It must not run the item
// under the pointer unless the pointer has travelled more than 16 pixels in between.
TEST_F(PopupMenuTest, ReleaseWithTheRightButtonHeldIsSwallowedUntilMoved) {
    AddAll(Menu->Items(), {L"A", L"B"});
    // The pointer rests on the first item when the menu opens.
    const TPoint at{X + 20, Y + 10};
    TFakeCursor cursor(POINT{at.X, at.Y});
    BYTE keys[256];
    for (Int32 moved : {0, 16, 17}) {
        SCOPED_TRACE(moved);
        Clicks->Senders.clear();
        GetKeyboardState(keys);
        // The high bit marks the button as down. It is set before the menu opens, which is when
        // the menu can see that the press is still going on.
        keys[VK_RBUTTON] = 0x80;
        SetKeyboardState(keys);
        bool stillOpen = false;
        Script.Then([&] {
            keys[VK_RBUTTON] = 0;
            SetKeyboardState(keys);
            // The pointer goes out by the given distance and returns to its start before the
            // release. What counts is therefore the farthest distance, not the place where the
            // button is let go.
            TMenuScript::PostMouse(Root()->Handle(), WM_MOUSEMOVE, TPoint{at.X + moved, at.Y});
            TMenuScript::PostMouse(Root()->Handle(), WM_MOUSEMOVE, at);
            TMenuScript::PostMouse(Root()->Handle(), WM_RBUTTONUP, at);
        });
        // At 17 the release runs the item and closes the menu, so only the shorter moves need an
        // Escape.
        if (moved <= 16)
            Script.Then([&] {
                stillOpen = Menu->Running();
                TMenuScript::PostKey(VK_ESCAPE);
            });
        Popup();
        EXPECT_EQ(ClicksAfterPump(), moved > 16 ? 1 : 0);
        if (moved <= 16) {
            EXPECT_TRUE(stillOpen);
        }
    }
}

TEST_F(PopupMenuTest, ClickOutsideClosesAndReachesTheWindowUnlessEaten) {
    AddAll(Menu->Items(), {L"A", L"B"});
    TTargetWindow target(700, 500, 100, 100);
    const TPoint outside{750, 550};
    for (bool eat : {false, true}) {
        SCOPED_TRACE(eat);
        Menu->SetOptions(eat ? Menu->Options() | poEatClicks : Menu->Options() & ~poEatClicks);
        Script.Then([&] {
            // Cleared within the loop, right before the press, so that earlier mouse traffic is
            // not counted.
            TTargetWindow::Messages.clear();
            TMenuScript::PostMouse(target.Wnd, WM_LBUTTONDOWN, outside);
        });
        Popup();
        PumpMessages();
        // A press that is passed on reaches the window below as a move followed by the press. With
        // poEatClicks the window gets neither.
        const std::vector<UINT> expected =
            eat ? std::vector<UINT>{} : std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN};
        EXPECT_EQ(TTargetWindow::Messages, expected);
    }
    EXPECT_EQ(ClicksAfterPump(), 0);
}

// A press on the component the menu belongs to closes the menu and is swallowed, so the component
// cannot react to it, for example by opening the menu again. With poClickAnyOutside the press is
// passed on like any other.
TEST_F(PopupMenuTest, ClickOnThePopupComponentOnlyCloses) {
    AddAll(Menu->Items(), {L"A"});
    TPaintRootWindow* owner = New<TPaintRootWindow>(nullptr);
    owner->ShowAt(700, 500, 100, 100);
    PumpMessages();
    for (bool clickAnyOutside : {false, true}) {
        SCOPED_TRACE(clickAnyOutside);
        Menu->SetPopupComponent(owner);
        Menu->SetOptions(clickAnyOutside ? Menu->Options() | poClickAnyOutside : Menu->Options() & ~poClickAnyOutside);
        Script.Then([&] { TMenuScript::PostMouse(owner->Handle(), WM_LBUTTONDOWN, TPoint{750, 550}); });
        Popup();
        MSG m;
        // The passed-on press waits in the queue for the caller's loop.
        EXPECT_EQ(PeekMessageW(&m, owner->Handle(), WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE) != 0,
                  clickAnyOutside);
        PumpMessages();
    }
    FreeAndNil(owner);
}

TEST_F(PopupMenuTest, HooksCloseTheMenuOnce) {
    AddAll(Menu->Items(), {L"A"});
    TNotifyLog* closes = New<TNotifyLog>();
    Menu->OnCloseMenu = TOnCloseMenu(closes, &TNotifyLog::Notified);
    TTargetWindow other(700, 500, 50, 50);
    bool hooked = false;
    // WM_ACTIVATEAPP sent to any window of the thread, and a posted
    // non-client press.
    Script.Then([&] {
        // Both hooks exist only while the menu runs, so they have to be looked at from inside the
        // loop.
        hooked = QuickMenuCallWndHook && QuickMenuMouseHook;
        // Goes to another window and is sent, not posted. It never passes through the queue, so
        // the menu's loop cannot see it and the hook has to.
        SendMessageW(other.Wnd, WM_ACTIVATEAPP, FALSE, 0);
    });
    Popup();
    EXPECT_TRUE(hooked);
    // Exactly one notification, however many ways the closing takes. The second popup below adds
    // one more.
    EXPECT_EQ(closes->Senders.size(), 1u);
    EXPECT_EQ(QuickMenuCallWndHook, nullptr);
    Script.Then([&] { PostMessageW(other.Wnd, WM_NCLBUTTONDOWN, HTNOWHERE, 0); });
    Popup();
    EXPECT_EQ(closes->Senders.size(), 2u);
    EXPECT_EQ(QuickMenuMouseHook, nullptr);
    FreeAndNil(closes);
}

TEST_F(PopupMenuTest, CloseActiveQuickMenuAndAQuitMessage) {
    AddAll(Menu->Items(), {L"A"});
    bool closed = false;
    Script.Then([&] { closed = CloseActiveQuickMenu(); });
    Popup();
    EXPECT_TRUE(closed);
    // With no menu open there is nothing to close, and the result says so.
    EXPECT_FALSE(CloseActiveQuickMenu());
    // A WM_QUIT taken by the loop is posted again for the caller's loop.
    Script.Then([] { PostQuitMessage(7); });
    Popup();
    MSG m{};
    // Also takes the message out of the queue. Left there, it would end the loop of the next menu
    // that opens.
    EXPECT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    // The exit code has to survive being posted again.
    EXPECT_EQ(m.wParam, 7u);
}

TEST_F(PopupMenuTest, AMenuFreedFromItsOwnHandlerLeavesNothing) {
    AddAll(Menu->Items(), {L"A", L"B"});
    // Holds the address of the fixture's pointer, so freeing the menu also clears Menu, and
    // TearDown then has nothing to free twice.
    struct TKiller : TObject {
        TQuickPopupMenu** Menu;
        void Select(TObject*, TObject* Item) {
            if (Item) FreeAndNil(*Menu);
        }
    };
    TKiller* k = New<TKiller>();
    k->Menu = &Menu;
    Menu->OnSelectItem = TOnSelectItem(k, &TKiller::Select);
    // The selection made by this key frees the menu inside its own loop. No closing key follows,
    // so the loop has to notice on its own that its menu is gone.
    Script.Key(VK_DOWN);
    Popup();
    EXPECT_EQ(Menu, nullptr);
    EXPECT_FALSE(IsQuickMenuActive());
    FreeAndNil(k);
    // Asking an open menu to open again from its handler does nothing.
    Menu = New<TQuickPopupMenu>(nullptr);
    AddAll(Menu->Items(), {L"A"});
    Int32 windows = 0;
    Script.Then([&] {
        // A nested loop here would never reach the lines below. The call has to return at once and
        // leave the one window as it is.
        Menu->Popup(X, Y);
        windows = Menu->WindowCount();
        TMenuScript::PostKey(VK_ESCAPE);
    });
    Popup();
    EXPECT_EQ(windows, 1);
}

TEST_F(PopupMenuTest, SubmenuTimerOpensAndCloses) {
    TMenuItem* sub = Add(Menu->Items(), L"Sub");
    AddAll(sub, {L"S1"});
    Add(Menu->Items(), L"Plain");
    Int32 openInterval = 0, closeInterval = 0, opened = 0, closed = 0;
    // Moving onto the item starts the timer. The next step fires it by hand, so the test does not
    // wait for the real interval.
    Script.Then([&] { TMenuScript::MoveTo(Root(), 0); })
        .Then([&] {
            // -1 stands for a timer that is not running, so the one check on the interval also
            // proves that it was started.
            openInterval = Menu->SubmenuTimer()->Enabled() ? Menu->SubmenuTimer()->Interval : -1;
            TMenuScript::FireSubmenuTimer(Menu);
        })
        .Then([&] {
            opened = Menu->WindowCount();
            // Moving to a sibling does not close the submenu at once: the same timer runs again,
            // with the longer interval of 450.
            TMenuScript::MoveTo(Root(), 1);
        })
        .Then([&] {
            closeInterval = Menu->SubmenuTimer()->Enabled() ? Menu->SubmenuTimer()->Interval : -1;
            TMenuScript::FireSubmenuTimer(Menu);
        })
        .Then([&] {
            closed = Menu->WindowCount();
            TMenuScript::PostKey(VK_ESCAPE);
        });
    Popup();
    EXPECT_EQ(openInterval, 300);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(closeInterval, 450);
    EXPECT_EQ(closed, 1);
}
