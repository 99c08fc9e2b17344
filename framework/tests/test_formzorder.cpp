// The z-order of top-level framework forms among the system's windows: a
// press on a layered window that brings itself to the front, as the
// visualisation window does, with real pointer input; the order is read
// back from the system.
#include <gtest/gtest.h>

#include "LayeredForms.h"
#include "LayeredTestKit.h"

using namespace lctest;

namespace {
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new TLayeredFormTestEnvironment);

// A layered form that paints itself opaque and comes to the front when it is
// pressed.
class TPressedToFront : public TLayeredForm {
  public:
    explicit TPressedToFront(TComponent* AOwner) : TLayeredForm(AOwner) {
        SetBorderStyle(TFormBorderStyle::bsNone); // no wait for a window manager on hide
        OnPaint = TNotifyEvent(this, &TPressedToFront::Painted);
        OnMouseDown = TMouseEvent(this, &TPressedToFront::Pressed);
    }
    Int32 Presses = 0;
    void Painted(TObject*) { BackBuffer()->FillRect(TRect{0, 0, 10000, 10000}, 0xFF406080, 256); }
    void Pressed(TObject*, TMouseButton, TShiftState, Int32, Int32) {
        ++Presses;
        BringToFront();
    }

  protected:
    ~TPressedToFront() override = default;
};

LRESULT CALLBACK PlainProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) { return DefWindowProcW(Wnd, Msg, W, L); }

// True when A lies above B in the system's order of top-level windows.
bool IsAbove(HWND A, HWND B) {
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (h == A) return true;
        if (h == B) return false;
    }
    return false;
}

void MouseInput(DWORD Flags, TPoint P = {}) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = Flags;
    if (Flags & MOUSEEVENTF_ABSOLUTE) {
        const Int64 w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
        in.mi.dx = static_cast<LONG>((Int64(P.X) * 65536 + w - 1) / w);
        in.mi.dy = static_cast<LONG>((Int64(P.Y) * 65536 + h - 1) / h);
    }
    SendInput(1, &in, sizeof(in));
}
} // namespace

TEST(FormZOrder, APressOnTheLowerVisualisationWindowBringsItToTheFront) {
    TPressedToFront* vis = New<TPressedToFront>(nullptr);
    vis->SetLayeredBounds(TRect{1600, 700, 1800, 850}, true);
    vis->ShowLayered();
    PumpQueued();
    const HWND lower = vis->Handle();
    SetWindowPos(lower, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Another program's window over its right part, and active.
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LcZOrderOther";
    RegisterClassW(&wc);
    const HWND upper = CreateWindowExW(WS_EX_TOPMOST, L"LcZOrderOther", L"other", WS_POPUP | WS_VISIBLE, 1700, 650,
                                       200, 150, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(upper, nullptr);
    SetForegroundWindow(upper);
    PumpQueued();
    ASSERT_TRUE(IsAbove(upper, lower));
    const HWND active = GetForegroundWindow();

    // A real press on the part of the visualisation window that shows.
    MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, TPoint{1640, 800});
    MouseInput(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(WaitUntil([&] { return vis->Presses > 0; }, 3000));
    MouseInput(MOUSEEVENTF_LEFTUP);
    PumpQueued();
    EXPECT_TRUE(IsAbove(lower, upper));
    EXPECT_EQ(GetForegroundWindow(), active) << "the window never activates";
    EXPECT_EQ(vis->LayeredBounds(), (TRect{1600, 700, 1800, 850})) << "a press without a move moves nothing";

    // And to the back again.
    vis->SendToBack();
    EXPECT_TRUE(IsAbove(upper, lower));
    DestroyWindow(upper);
    FreeAndNil(vis);
}
