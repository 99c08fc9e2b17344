// A top-level test window with windowless and windowed children that record
// every mouse event they get, for the control tests of the platform layer.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "Controls.h"
#include "Forms.h"

namespace ctlkit {

struct TEvent {
    TObject* Sender;
    std::string Kind; // "down", "up", "move", "wheel", "enter", "leave", "click"
    Int32 Button;
    TShiftState Shift;
    Int32 X, Y;
    friend bool operator==(const TEvent&, const TEvent&) = default;
};

struct TLog : TObject {
    std::vector<TEvent> Events;
    void Down(TObject* S, TMouseButton B, TShiftState Sh, Int32 X, Int32 Y) {
        Events.push_back({S, "down", B, Sh, X, Y});
    }
    void Up(TObject* S, TMouseButton B, TShiftState Sh, Int32 X, Int32 Y) { Events.push_back({S, "up", B, Sh, X, Y}); }
    void Move(TObject* S, TShiftState Sh, Int32 X, Int32 Y) { Events.push_back({S, "move", -1, Sh, X, Y}); }
    void Wheel(TObject* S, TShiftState Sh, Int32 D, TPoint, bool& H) {
        Events.push_back({S, "wheel", -1, Sh, D, 0});
        H = true;
    }
    void Enter(TObject* S) { Events.push_back({S, "enter", -1, 0, 0, 0}); }
    void Leave(TObject* S) { Events.push_back({S, "leave", -1, 0, 0, 0}); }
    void Clicked(TObject* S) { Events.push_back({S, "click", -1, 0, 0, 0}); }
    void Watch(TControl* C) {
        C->OnMouseDown = TMouseEvent(this, &TLog::Down);
        C->OnMouseUp = TMouseEvent(this, &TLog::Up);
        C->OnMouseMove = TMouseMoveEvent(this, &TLog::Move);
        C->OnMouseWheel = TMouseWheelEvent(this, &TLog::Wheel);
        C->OnMouseEnter = TNotifyEvent(this, &TLog::Enter);
        C->OnMouseLeave = TNotifyEvent(this, &TLog::Leave);
        C->OnClick = TNotifyEvent(this, &TLog::Clicked);
    }
    // Events of one kind.
    std::vector<TEvent> Of(const std::string& kind) const {
        std::vector<TEvent> r;
        for (const TEvent& e : Events)
            if (e.Kind == kind) r.push_back(e);
        return r;
    }
    TLog() = default;
    ~TLog() override = default;
};

// Windowless and windowed controls that paint one solid colour.
class TSolidGraphic : public TGraphicControl {
  public:
    using TGraphicControl::TGraphicControl;
    TColor Fill = 0x0000FF;
    Int32 Paints = 0;
    void Paint() override {
        ++Paints;
        if (Canvas()->Brush()) {
            Canvas()->Brush()->SetColor(Fill);
            Canvas()->FillRect(TRect{0, 0, Width(), Height()});
        }
    }
};

class TSolidCustom : public TCustomControl {
  public:
    using TCustomControl::TCustomControl;
    TColor Fill = 0xFF0000;
    Int32 Paints = 0;
    void Paint() override {
        ++Paints;
        Canvas()->Brush()->SetColor(Fill);
        Canvas()->FillRect(TRect{0, 0, Width(), Height()});
    }
};

// A shown top-level window at (100, 100) of 200 x 120 client pixels, with
// a windowless child at (50, 20, 40 x 30) and a windowed child at
// (120, 60, 50 x 40).
struct TWindowFixture : ::testing::Test {
    TWinControl* Window = nullptr;
    TSolidGraphic* Child = nullptr;
    TSolidCustom* WinChild = nullptr;
    TLog* Log = nullptr;

    void SetUp() override {
        Log = New<TLog>();
        Window = New<TWinControl>(nullptr);
        Window->SetBounds(100, 100, 200, 120);
        // A top-level popup without borders: client = window.
        ShowWindow(Window->Handle(), SW_SHOWNOACTIVATE);
        Child = New<TSolidGraphic>(nullptr);
        Child->SetBounds(50, 20, 40, 30);
        Child->SetParent(Window);
        WinChild = New<TSolidCustom>(nullptr);
        WinChild->SetBounds(120, 60, 50, 40);
        WinChild->SetParent(Window);
        Log->Watch(Window);
        Log->Watch(Child);
        Log->Watch(WinChild);
        Pump();
    }
    void TearDown() override {
        ReleaseCapture();
        QuickCaptureControl = nullptr;
        FreeAndNil(Window); // frees its children
        FreeAndNil(Log);
    }
    static void Pump() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    static LPARAM At(Int32 x, Int32 y) { return static_cast<LPARAM>(PointToLParam(TPoint{x, y})); }
    LRESULT Send(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return SendMessageW(w, msg, wp, lp); }
};

} // namespace ctlkit
