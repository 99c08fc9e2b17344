// Drives a popup menu's modal loop from a test: a script of steps, each run
// from the application's idle step (the loop calls it whenever its queue is
// empty), each followed by a posted wake-up so the loop never sleeps in
// WaitMessage between steps. While a script runs, the loop sees only the
// mouse messages its steps post: the desktop's pointer (moved by other test
// programs) never reaches the menu. A script must end with the menu closed; one
// that leaves it open fails the test and closes the menu, and a watchdog
// timer closes it and fails the test instead of hanging it. Header only.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <deque>
#include <functional>
#include <map>

#include "DSP_IPP.h"
#include "EventLog.h"
#include "FontUnits.h"
#include "Forms.h"
#include "QuickDispMetrics.h"
#include "QuickPopupMenu.h"
#include "QuickTimers.h"
#include "WPControl.h"

namespace lctest {

// Starts what the menus rest on: fonts, the primitive library, the display
// metrics, the work areas and the shared menu state.
class TMenuEnvironment : public TFontUnitsEnvironment {
  public:
    void SetUp() override {
        TFontUnitsEnvironment::SetUp();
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

inline void PumpMenuMessages() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

class TMenuScript {
  public:
    using TStep = std::function<void()>;

    // Adds a step; steps run one per idle step of the loop, in order.
    TMenuScript& Then(TStep Step) {
        FSteps.push_back(std::move(Step));
        return *this;
    }
    // Steps that post a message to the loop.
    TMenuScript& Key(Word VK) {
        return Then([VK] { PostKey(VK); });
    }
    TMenuScript& Keys(std::initializer_list<Word> VKs) {
        for (Word k : VKs) Key(k);
        return *this;
    }
    // Holds the script until Ready is true: the loop sleeps in WaitMessage
    // until something else posts (a thread, a timer), and the watchdog
    // ends a wait that never comes true.
    TMenuScript& WaitFor(std::function<bool()> Ready) {
        FSteps.push_back([] {});
        FWaits[FDone + FSteps.size() - 1] = std::move(Ready);
        return *this;
    }

    // Runs Open, which enters the loop (Popup), with the script fed from
    // the idle step; returns once Open returned. Fails the test when the
    // watchdog fired or the script ended with a menu open.
    void Run(const std::function<void()>& Open, UINT WatchdogMs = 4000) {
        TIdleEvent saved = Application->OnIdle;
        TMessageEvent savedMessage = Application->OnMessage;
        Application->OnIdle = TIdleEvent(this, &TMenuScript::OnIdle);
        Application->OnMessage = TMessageEvent(this, &TMenuScript::OnMessage);
        Current = this;
        FTimedOut = FLeftOpen = false;
        FTimer = SetTimer(nullptr, 0, WatchdogMs, &TMenuScript::Watchdog);
        Open();
        KillTimer(nullptr, FTimer);
        Current = nullptr;
        Application->OnIdle = saved;
        Application->OnMessage = savedMessage;
        EXPECT_FALSE(FTimedOut) << "the menu script's watchdog fired";
        EXPECT_FALSE(FLeftOpen) << "the menu script ended with the menu open";
        EXPECT_TRUE(FSteps.empty()) << FSteps.size() << " steps did not run";
        FSteps.clear();
        FWaits.clear();
        FDone = 0;
    }

    bool TimedOut() const { return FTimedOut; }

    // ---- what steps post
    static void Wake() { PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0); }
    static void PostKey(Word VK, UINT Msg = WM_KEYDOWN) { PostThreadMessageW(GetCurrentThreadId(), Msg, VK, 0); }
    // Marks the mouse messages the steps post (a key-state bit no button
    // uses).
    static constexpr WPARAM ScriptedMouse = 0x4000;
    // A mouse message for a window at a screen point.
    static void PostMouse(HWND Wnd, UINT Msg, TPoint Screen, WPARAM WParam = 0) {
        WParam |= ScriptedMouse;
        LPARAM lp;
        if (Msg == WM_MOUSEWHEEL) {
            lp = MAKELPARAM(Screen.X, Screen.Y);
        } else {
            POINT c{Screen.X, Screen.Y};
            ScreenToClient(Wnd, &c);
            lp = MAKELPARAM(c.x, c.y);
        }
        PostMessageW(Wnd, Msg, WParam, lp);
    }
    // The middle of an item of an open window, on the screen.
    static TPoint ItemPoint(TQuickPopupMenuWindow* W, Int32 Index) {
        const TRect r = W->ItemScreenRect(W->ParentItem()->Items(Index));
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    static void MoveTo(TQuickPopupMenuWindow* W, Int32 Index) {
        PostMouse(W->Handle(), WM_MOUSEMOVE, ItemPoint(W, Index));
    }
    static void ClickAt(TQuickPopupMenuWindow* W, Int32 Index, bool Right = false) {
        const TPoint p = ItemPoint(W, Index);
        PostMouse(W->Handle(), WM_MOUSEMOVE, p);
        PostMouse(W->Handle(), Right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, p);
        PostMouse(W->Handle(), Right ? WM_RBUTTONUP : WM_LBUTTONUP, p);
    }
    // The submenu timer's tick, as its timer thread would post it.
    static void FireSubmenuTimer(TQuickPopupMenu* Menu) {
        if (Menu->SubmenuTimer())
            PostMessageW(QuickTimerWindow(), QuickTimerMessage, reinterpret_cast<WPARAM>(Menu->SubmenuTimer()), 0);
        else
            Wake();
    }

  private:
    void OnMessage(MSG& Msg, bool& Handled) {
        if (Msg.message >= WM_MOUSEFIRST && Msg.message <= WM_MOUSELAST && !(Msg.wParam & ScriptedMouse))
            Handled = true;
    }
    void OnIdle(TObject*, bool& Done) {
        Done = true;
        if (!FSteps.empty()) {
            if (auto w = FWaits.find(FDone); w != FWaits.end()) {
                if (!w->second()) return; // nothing posted: the loop sleeps
                FWaits.erase(w);
            }
            TStep s = std::move(FSteps.front());
            FSteps.pop_front();
            ++FDone;
            s();
            Wake();
            return;
        }
        if (IsQuickMenuActive()) {
            FLeftOpen = true;
            CloseActiveQuickMenu();
            Wake();
        }
    }
    static void CALLBACK Watchdog(HWND, UINT, UINT_PTR, DWORD) {
        if (!Current) return;
        Current->FTimedOut = true;
        Current->FSteps.clear();
        Current->FWaits.clear();
        CloseActiveQuickMenu();
        Wake();
    }

    static inline TMenuScript* Current = nullptr;
    std::deque<TStep> FSteps;
    std::map<size_t, std::function<bool()>> FWaits; // by step number
    size_t FDone = 0;                               // steps run
    UINT_PTR FTimer = 0;
    bool FTimedOut = false;
    bool FLeftOpen = false;
};

// A menu whose items record their clicks, a script, and the checks that a
// test leaves no menu, hook or window behind.
class TMenuFixture : public testing::Test {
  public:
    static constexpr Int32 X = 200, Y = 150;
    TQuickPopupMenu* Menu = nullptr;
    TNotifyLog* Clicks = nullptr;
    TMenuScript Script;

    void SetUp() override {
        Clicks = New<TNotifyLog>();
        Menu = New<TQuickPopupMenu>(nullptr);
        Menu->SetAutoHotkeys(maManual);
    }
    void TearDown() override {
        FreeAndNil(Menu);
        FreeAndNil(Clicks);
        PumpMenuMessages();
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
    TQuickPopupMenuWindow* Deepest() { return Menu->WindowCount() ? Menu->Windows(Menu->WindowCount() - 1) : nullptr; }
    Int32 Selected() {
        TQuickPopupMenuWindow* w = Deepest();
        return w && w->SelectedItem() ? w->SelectedItem()->MenuIndex() : -1;
    }
    void Popup(Int32 AtX = X, Int32 AtY = Y) { Script.Run([&] { Menu->Popup(AtX, AtY); }); }
    // The clicks the items' OnClick received once the caller's loop ran.
    Int32 ClicksAfterPump() {
        PumpMenuMessages();
        return static_cast<Int32>(Clicks->Senders.size());
    }
};

} // namespace lctest
