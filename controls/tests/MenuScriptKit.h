// Drives a popup menu's modal loop from a test: a script of steps, each run
// from the application's idle step (the loop calls it whenever its queue is
// empty), each followed by a posted wake-up so the loop never sleeps in
// WaitMessage between steps. A script must end with the menu closed; one
// that leaves it open fails the test and closes the menu, and a watchdog
// timer closes it and fails the test instead of hanging it. Header only.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <deque>
#include <functional>

#include "Forms.h"
#include "QuickPopupMenu.h"
#include "QuickTimers.h"

namespace lctest {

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

    // Runs Open, which enters the loop (Popup), with the script fed from
    // the idle step; returns once Open returned. Fails the test when the
    // watchdog fired or the script ended with a menu open.
    void Run(const std::function<void()>& Open, UINT WatchdogMs = 4000) {
        TIdleEvent saved = Application->OnIdle;
        Application->OnIdle = TIdleEvent(this, &TMenuScript::OnIdle);
        Current = this;
        FTimedOut = FLeftOpen = false;
        FTimer = SetTimer(nullptr, 0, WatchdogMs, &TMenuScript::Watchdog);
        Open();
        KillTimer(nullptr, FTimer);
        Current = nullptr;
        Application->OnIdle = saved;
        EXPECT_FALSE(FTimedOut) << "the menu script's watchdog fired";
        EXPECT_FALSE(FLeftOpen) << "the menu script ended with the menu open";
        EXPECT_TRUE(FSteps.empty()) << FSteps.size() << " steps did not run";
        FSteps.clear();
    }

    bool TimedOut() const { return FTimedOut; }

    // ---- what steps post
    static void Wake() { PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0); }
    static void PostKey(Word VK, UINT Msg = WM_KEYDOWN) { PostThreadMessageW(GetCurrentThreadId(), Msg, VK, 0); }
    // A mouse message for a window at a screen point.
    static void PostMouse(HWND Wnd, UINT Msg, TPoint Screen, WPARAM WParam = 0) {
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
    void OnIdle(TObject*, bool& Done) {
        Done = true;
        if (!FSteps.empty()) {
            TStep s = std::move(FSteps.front());
            FSteps.pop_front();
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
        CloseActiveQuickMenu();
        Wake();
    }

    static inline TMenuScript* Current = nullptr;
    std::deque<TStep> FSteps;
    UINT_PTR FTimer = 0;
    bool FTimedOut = false;
    bool FLeftOpen = false;
};

} // namespace lctest
