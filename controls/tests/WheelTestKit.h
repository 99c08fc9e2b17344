// The value-control tests' kit: a probe wheel that counts its events, and a
// fixture with the probe on a shown paint root.
#pragma once

#include <gtest/gtest.h>

#include "CommonQuickControls.h"
#include "FakeAnimTimer.h"
#include "FakeCursor.h"
#include "PaintRootKit.h"
#include "QuickTimers.h"

namespace lctest {

struct TEventCount : TObject {
    Int32 Changes = 0, Releases = 0, Ups = 0, Downs = 0;
    void Change(TObject*) { ++Changes; }
    void Release(TObject*) { ++Releases; }
    void Up(TObject*, TMouseButton, TShiftState, Int32, Int32) { ++Ups; }
    void Down(TObject*, TMouseButton, TShiftState, Int32, Int32) { ++Downs; }
    void Reset() { Changes = Releases = Ups = Downs = 0; }
};

class TWheelProbe : public TCustomWheel {
  public:
    using TCustomWheel::TCustomWheel;
    TEventCount* Events = nullptr;
    void Listen(TEventCount* E) {
        Events = E;
        OnChange = TNotifyEvent(E, &TEventCount::Change);
        OnRelease = TNotifyEvent(E, &TEventCount::Release);
        OnMouseUp = TMouseEvent(E, &TEventCount::Up);
        OnMouseDown = TMouseEvent(E, &TEventCount::Down);
    }
    void SetVertical(bool V) { FVertical = V; }
    void SetStart(Int32 V) { FStartValue = V; }
    void SetRepeat(Int32 Dir) { FRepeatDir = Dir; }
    void Tick(TObject* Sender) { RepeatTick(Sender); }

  protected:
    ~TWheelProbe() override = default;
};

class TVectorProbe : public TBaseVectorWheel {
  public:
    using TBaseVectorWheel::TBaseVectorWheel;
    void Randomize() override {}

  protected:
    ~TVectorProbe() override = default;
};

// A 200 x 200 topmost paint root shown at (RootX, RootY) of the screen, holding a
// 40 x 40 probe wheel at (WheelX, WheelY).
class WheelFixture : public testing::Test {
  public:
    static constexpr Int32 RootX = 700, RootY = 500, WheelX = 80, WheelY = 80;
    TPaintRootWindow* Root = nullptr;
    TWheelProbe* W = nullptr;
    TOwned<TEventCount> Events{New<TEventCount>()};

    void SetUp() override {
        Root = New<TPaintRootWindow>(nullptr);
        Root->SetBounds(RootX, RootY, 200, 200);
        W = New<TWheelProbe>(Root);
        W->SetBounds(WheelX, WheelY, 40, 40);
        W->SetParent(Root);
        W->Listen(Events.get());
        Root->ShowAt(RootX, RootY, 200, 200);
        // Above the windows of tests that run beside this one, so real input
        // reaches it.
        SetWindowPos(Root->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        Pump();
    }
    void TearDown() override {
        FreeAndNil(Root);
        Pump();
    }
    // Loads the probe with a range, so that Loaded picks its smoothing.
    void Range(Int32 Min, Int32 Max, Int32 Value = 0, TWheelOptions Options = wwAutoSize) {
        W->BeginLoading();
        W->SetOptions(Options);
        W->SetMin(Min);
        W->SetMax(Max);
        W->SetValue(Value);
        W->EndLoading();
    }
    TPoint WheelCentre() const { return TPoint{RootX + WheelX + 20, RootY + WheelY + 20}; }
    static void Pump() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
};

// ---------------------------------------------------------------------------
// Real pointer input through SendInput, pumped after each event.
inline void SendMouseInput(DWORD Flags, Int32 X = 0, Int32 Y = 0) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = Flags;
    if (Flags & MOUSEEVENTF_ABSOLUTE) {
        // The pixel of a normalised coordinate is dx x width / 65536.
        const Int64 w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
        in.mi.dx = static_cast<LONG>((Int64(X) * 65536 + w - 1) / w);
        in.mi.dy = static_cast<LONG>((Int64(Y) * 65536 + h - 1) / h);
    }
    SendInput(1, &in, sizeof(in));
    WheelFixture::Pump();
}
inline void MovePointerTo(TPoint P) { SendMouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, P.X, P.Y); }

// Fires one tick of the shared repeat timer through its tick message.
inline void FireSharedTimer() {
    ASSERT_TRUE(SharedTimer);
    SendMessageW(QuickTimerWindow(), QuickTimerMessage, reinterpret_cast<WPARAM>(SharedTimer), 0);
}
inline bool SharedTimerRuns() { return SharedTimer && SharedTimer->Enabled(); }

} // namespace lctest
