// The fader under real pointer input on a shown window (SendInput): the
// cursor parked on the handle after a drag, and stepping toward a press
// beside the handle that stops exactly at the pointer's value.
#include <gtest/gtest.h>

#include "CommonQuickControls_Slider.h"
#include "QuickTimers.h"
#include "WheelTestKit.h"

using namespace lctest;

namespace {
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);

// The editor's fader at (FX, FY) of a 200 x 200 root shown at (RX, RY).
class RealFader : public testing::Test {
  public:
    static constexpr Int32 RX = 300, RY = 300, FX = 80, FY = 40;
    TPaintRootWindow* Root = nullptr;
    TVectorSlider* F = nullptr;
    void SetUp() override {
        Root = New<TPaintRootWindow>(nullptr);
        Root->SetBounds(RX, RY, 200, 200);
        F = New<TVectorSlider>(Root);
        F->SetParent(Root);
        F->BeginLoading();
        F->SetBounds(FX, FY, 38, 115);
        F->SetOptions(wwAutoSize | wwCentered | wwRulerPauses | wwSmoothing | wwSliderIncMode);
        F->SetMin(-120);
        F->SetMax(120);
        F->SetValue(0);
        F->SetRulerSmallSteps(0);
        F->SetRulerBigSteps(4);
        F->SetHandleSize(27);
        F->HandleSizeAspect = 0.75f;
        F->ShadowSize = 0.1f;
        F->RailStyle = VSR_Gauge;
        F->PauseStepStyle = VSPS_Ruler;
        F->EndLoading();
        Root->ShowAt(RX, RY, 200, 200);
        // Kept on top, so that a test program running beside this one cannot
        // cover the points the pointer is sent to.
        SetWindowPos(Root->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        WheelFixture::Pump();
    }
    void TearDown() override {
        FreeAndNil(Root);
        WheelFixture::Pump();
    }
    TPoint Screen(Int32 X, Int32 Y) const { return TPoint{RX + FX + X, RY + FY + Y}; }
    Int32 ValueRow() const {
        const Double rel = (Double(F->Value()) - F->Min()) / (Double(F->Max()) - F->Min());
        return Round(F->PosAtMin() + rel * F->PosSpan());
    }
};

TEST_F(RealFader, CursorParksOnTheHandleAfterADrag) {
    for (bool noRelocation : {false, true}) {
        SCOPED_TRACE(noRelocation ? "wwNoMouseRelocation" : "parked");
        F->SetOptions(noRelocation ? (F->Options() | wwNoMouseRelocation) : (F->Options() & ~wwNoMouseRelocation));
        F->SetValue(0);
        const TPoint press = Screen(12, 57); // on the handle, left of the rail
        MovePointerTo(press);
        SendMouseInput(MOUSEEVENTF_LEFTDOWN);
        ASSERT_EQ(F->DragState(), 1);
        MovePointerTo(TPoint{press.X + 6, press.Y - 20});
        EXPECT_GT(F->Value(), 0);
        SendMouseInput(MOUSEEVENTF_LEFTUP);
        POINT p;
        GetCursorPos(&p);
        EXPECT_EQ(p.x, press.X); // the column where the drag began
        EXPECT_EQ(p.y, noRelocation ? press.Y : Screen(0, ValueRow()).Y);
    }
}

TEST_F(RealFader, SteppingTowardAPressStopsAtThePointersValue) {
    struct Case {
        Int32 Row;
    } cases[] = {{30}, {20}, {90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Row);
        F->SetValue(0);
        const Double f = (Double(c.Row) - F->PosAtMin()) / F->PosSpan();
        const Int32 want = -120 + Round(f * 240);
        MovePointerTo(Screen(5, c.Row));
        SendMouseInput(MOUSEEVENTF_LEFTDOWN);
        ASSERT_EQ(F->DragState(), 2);
        ASSERT_TRUE(SharedTimer);
        const bool up = want > 0;
        for (Int32 i = 0; i < 400 && F->Value() != want; ++i) {
            SendMessageW(QuickTimerWindow(), QuickTimerMessage, reinterpret_cast<WPARAM>(SharedTimer), 0);
            WheelFixture::Pump();
            ASSERT_TRUE(up ? F->Value() <= want : F->Value() >= want) << "past the pointer at step " << i;
        }
        EXPECT_EQ(F->Value(), want);
        // Further ticks keep it there.
        for (Int32 i = 0; i < 5; ++i) {
            SendMessageW(QuickTimerWindow(), QuickTimerMessage, reinterpret_cast<WPARAM>(SharedTimer), 0);
            WheelFixture::Pump();
        }
        EXPECT_EQ(F->Value(), want);
        SendMouseInput(MOUSEEVENTF_LEFTUP);
        EXPECT_EQ(F->DragState(), 0);
    }
}

} // namespace
