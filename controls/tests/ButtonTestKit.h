// The button tests' kit: a push button on a shown paint root, driven by
// mouse messages to the root's window, and a popup menu that records how
// it was opened.
#pragma once

#include <gtest/gtest.h>

#include "CommonQuickControls.h"
#include "EventLog.h"
#include "FakeAnimTimer.h"
#include "Menus.h"
#include "PaintRootKit.h"

namespace lctest {

// Records the point, the track button and the button's Down state at each
// Popup.
class TRecordingMenu : public TPopupMenu {
  public:
    using TPopupMenu::TPopupMenu;
    struct TCall {
        TPoint P;
        TTrackButton Track;
        bool Down;
        Byte Corners[4];
    };
    std::vector<TCall> Calls;
    void Popup(Int32 X, Int32 Y) override {
        auto* b = dynamic_cast<TCustomQuickBtn*>(PopupComponent());
        TCall c{TPoint{X, Y}, TrackButton, b && b->Down(), {}};
        for (Int32 i = 0; i < 4; ++i) c.Corners[i] = b ? b->Corner(i) : 0;
        Calls.push_back(c);
        TPopupMenu::Popup(X, Y);
    }

  protected:
    ~TRecordingMenu() override = default;
};

// A 200 x 200 paint root at (RootX, RootY) of the screen with a 60 x 30
// button at (BtnX, BtnY).
class ButtonFixture : public testing::Test {
  public:
    static constexpr Int32 RootX = 640, RootY = 420, BtnX = 40, BtnY = 50, BtnW = 60, BtnH = 30;
    TPaintRootWindow* Root = nullptr;
    TQuickBtn* B = nullptr;
    TOwned<TNotifyLog> Clicks{New<TNotifyLog>()};

    void SetUp() override {
        Root = New<TPaintRootWindow>(nullptr);
        Root->SetBounds(RootX, RootY, 200, 200);
        B = New<TQuickBtn>(Root);
        B->SetBounds(BtnX, BtnY, BtnW, BtnH);
        B->SetParent(Root);
        B->OnClick = Clicks->Event();
        Root->ShowAt(RootX, RootY, 200, 200);
        Pump();
    }
    void TearDown() override {
        FreeAndNil(Root);
        Pump();
    }
    Int32 ClickCount() const { return static_cast<Int32>(Clicks->Senders.size()); }
    // Mouse messages at a point of the button, in the root's client pixels.
    void Send(UINT Msg, Int32 X, Int32 Y, WPARAM Keys = 0) {
        SendMessageW(Root->Handle(), Msg, Keys, MAKELPARAM(BtnX + X, BtnY + Y));
    }
    void Press(Int32 X = 10, Int32 Y = 10) { Send(WM_LBUTTONDOWN, X, Y, MK_LBUTTON); }
    void Move(Int32 X, Int32 Y) { Send(WM_MOUSEMOVE, X, Y, MK_LBUTTON); }
    void Release(Int32 X = 10, Int32 Y = 10) { Send(WM_LBUTTONUP, X, Y); }
    static void Pump() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
};

} // namespace lctest
