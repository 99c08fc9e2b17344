// The visualisation window answering the mouse, by messages posted to it as
// the system delivers them: the hint line and readings (in the window and
// in the host's hint bar), the Hold, mini-view and sheet shortcuts, and the
// view picked from the window's shape while it is sized by a corner.
#include "OSDWindowKit.h"

namespace {
class SynthOSDInput : public OSDWindowTest {
  protected:
    TTestPlug* Plug = nullptr;
    HWND Wnd = nullptr;
    void Open(Int32 View) {
        Plug = MakeWindowed(View);
        Editor->Window->ShowLayered();
        Host->Pump();
        Wnd = Editor->Window->Handle();
        Host->ClearLog();
    }
    void Post(UINT Message, Int32 X, Int32 Y, WPARAM Keys = 0) {
        Host->PostMouse(Wnd, Message, X, Y, Keys);
        Host->Pump();
    }
    // The host hint bar's last text.
    std::string LastHostHint() {
        std::string t = "(none)";
        for (const testhost::TLogEntry& e : Host->Log())
            if (e.Slot == 2) t = e.Text;
        return t;
    }
    TSynthOSDForm* W() const { return Editor->Window; }
};
} // namespace

TEST_F(SynthOSDInput, HintsPerViewInTheWindowAndTheHostBar) {
    struct Case {
        Int32 View;
        const char* HostText; // at the view's top row
        const wchar_t* Text;
    } cases[] = {
        {vmOscilloscope, "^^Lumacrest^0.00dB  1.00", L"0.00dB  1.00"},
        {vmSpectrum, "^^Lumacrest^Above Nyquist", L"Above Nyquist"},
        {vmMeter, "^^Lumacrest^1.94dB  1.25", L"1.94dB  1.25"}, // the top is 1.25 x full scale
        {vmVectorscope, "^^Lumacrest^0.00dB  1.00", L"0.00dB  1.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.View);
        Open(c.View);
        W()->FFreqScale.Setup(20, 1000, 0, 0x10);
        const TRect v = W()->FViewRect;
        ASSERT_GT(W()->FHintRect.Width(), 80);
        Post(WM_MOUSEMOVE, v.Left + 5, v.Top);
        EXPECT_EQ(LastHostHint(), c.HostText);
        EXPECT_EQ(W()->FHintText, c.Text);
        EXPECT_EQ(W()->FHintBand.Top, v.Top);
        EXPECT_EQ(W()->FHintBand.Bottom, v.Top + MainDispMetrics->LineWidth);
        // Off the view rows the hint goes.
        Post(WM_MOUSEMOVE, v.Left + 5, v.Bottom);
        EXPECT_EQ(W()->FHintBand.Top, INT_MAX);
        EXPECT_EQ(W()->FHintText, L"");
        Release(Plug);
    }
}

TEST_F(SynthOSDInput, OscilloscopeLanesAndHintWidths) {
    Open(vmOscilloscope);
    Editor->OSep = 1000; // lanes at a quarter and three quarters
    W()->RenderBackground();
    const Int32 y0 = W()->FLaneY[0], y1 = W()->FLaneY[1];
    ASSERT_GT(y1 - y0, 2);
    Post(WM_MOUSEMOVE, 20, (y0 + y1) / 2);
    EXPECT_EQ(W()->FHintBand.Top, (y0 + y1) / 2); // the band, but no reading
    EXPECT_EQ(W()->FHintText, L"");
    EXPECT_EQ(LastHostHint(), "^^Lumacrest^");
    Post(WM_MOUSEMOVE, 20, y1);
    EXPECT_EQ(W()->FHintText, L"-INFdB  0.00"); // on the second lane's centre
    struct Case {
        Int32 Width;
        const wchar_t* Text;
    } widths[] = {{40, L""}, {41, L"-INFdB\r0.00"}, {79, L"-INFdB\r0.00"}, {80, L"-INFdB  0.00"}};
    for (const Case& c : widths) {
        SCOPED_TRACE(c.Width);
        W()->ClearHint();
        W()->FHintRect = MakeRect(10, 10, 10 + c.Width, 60);
        Post(WM_MOUSEMOVE, 20, y1);
        EXPECT_EQ(W()->FHintText, c.Text);
        EXPECT_EQ(LastHostHint(), "^^Lumacrest^-INFdB  0.00"); // the host's always on one line
    }
}

TEST_F(SynthOSDInput, ShortcutsHoldMiniViewAndSheetsWithoutMovingTheWindow) {
    Open(vmOscilloscope);
    W()->FViewRects[1] = MakeRect(100, 100, 171, 171);
    const TRect bounds = W()->LayeredBounds();
    const Int32 x = 150, y = 60; // inside the client part: a left press moves the window
    // Middle click and Ctrl + left toggle Hold; neither starts a move.
    Post(WM_MBUTTONDOWN, x, y, MK_MBUTTON);
    Post(WM_MBUTTONUP, x, y);
    EXPECT_EQ(Editor->Calls.back(), "hold on");
    EXPECT_EQ(Plug->FHold.load(), 1);
    Post(WM_LBUTTONDOWN, x, y, MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ(Editor->Calls.back(), "hold off");
    EXPECT_EQ(Plug->FHold.load(), 0);
    EXPECT_EQ(W()->DragCode(), 0);
    Post(WM_MOUSEMOVE, x + 40, y + 20, MK_LBUTTON | MK_CONTROL);
    Post(WM_LBUTTONUP, x + 40, y + 20, MK_CONTROL);
    EXPECT_EQ(W()->LayeredBounds(), bounds);
    // A plain left press does move it, and clears the hint.
    Post(WM_MOUSEMOVE, x, y);
    EXPECT_NE(W()->FHintBand.Top, INT_MAX);
    Post(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    EXPECT_EQ(W()->FHintBand.Top, INT_MAX);
    Post(WM_MOUSEMOVE, x + 10, y + 4, MK_LBUTTON);
    Post(WM_LBUTTONUP, x + 10, y + 4);
    EXPECT_EQ(W()->LayeredBounds(), MakeRect(bounds.Left + 10, bounds.Top + 4, bounds.Right + 10, bounds.Bottom + 4));
    const TRect moved = W()->LayeredBounds();
    // A double click toggles the mini view both ways.
    Post(WM_LBUTTONDBLCLK, x, y, MK_LBUTTON);
    Post(WM_LBUTTONUP, x, y);
    EXPECT_EQ(Editor->Calls.back(), "mini on");
    EXPECT_TRUE(W()->FMiniView);
    EXPECT_EQ(W()->LayeredBounds(), MakeRect(100, 100, 171, 171));
    EXPECT_EQ(W()->ClientMargins(), MakeRect(7, 7, 7, 7));
    // In the mini view a move reaches the host's hint bar only.
    Post(WM_MOUSEMOVE, 30, W()->FViewRect.Top);
    EXPECT_EQ(LastHostHint(), "^^Lumacrest^0.00dB  1.00");
    EXPECT_EQ(W()->FHintBand.Top, INT_MAX);
    EXPECT_EQ(W()->FHintText, L"");
    Post(WM_LBUTTONDBLCLK, 30, 30, MK_LBUTTON);
    Post(WM_LBUTTONUP, 30, 30);
    EXPECT_EQ(Editor->Calls.back(), "mini off");
    EXPECT_FALSE(W()->FMiniView);
    EXPECT_EQ(W()->LayeredBounds(), moved);
    // The extra buttons step the sheets.
    Post(WM_XBUTTONDOWN, x, y, MAKEWPARAM(0, XBUTTON1));
    EXPECT_EQ(Editor->Calls.back(), "sheet 1");
    Post(WM_XBUTTONDOWN, x, y, MAKEWPARAM(0, XBUTTON2));
    Post(WM_XBUTTONDOWN, x, y, MAKEWPARAM(0, XBUTTON2));
    EXPECT_EQ(Editor->Calls.back(), "sheet 3");
    EXPECT_EQ(W()->LayeredBounds(), moved);
    EXPECT_EQ(Plug->FParams[1], vmOscilloscope);
}

TEST_F(SynthOSDInput, SizingByACornerPicksTheViewByShapeMovingNever) {
    Open(vmOscilloscope);
    const TRect start = W()->LayeredBounds(); // 301 x 125
    // The bottom-right corner, inside the layered bounds.
    const Int32 cx = start.Width() - 2, cy = start.Height() - 2;
    Post(WM_LBUTTONDOWN, cx, cy, MK_LBUTTON);
    ASSERT_GT(W()->DragCode(), 0);
    struct Case {
        Int32 W, H, View;
        const wchar_t* Hint;
    } cases[] = {
        {127, 127, vmVectorscope, L"Auto:\rVectorscope"}, // sizes snap to 2 pixels from 301 x 125
        {61, 201, vmMeter, L"Auto:\rMeter"},
        {201, 151, vmSpectrum, L"Auto:\rSpectrum"},
        {401, 121, vmOscilloscope, L"Auto:\rOscillocope"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
        Post(WM_MOUSEMOVE, cx + c.W - start.Width(), cy + c.H - start.Height(), MK_LBUTTON);
        EXPECT_EQ(W()->LayeredBounds().Width(), c.W);
        EXPECT_EQ(W()->LayeredBounds().Height(), c.H);
        EXPECT_EQ(Plug->FParams[1], c.View);
        EXPECT_EQ(W()->FHintText, c.Hint);
    }
    Post(WM_MOUSEMOVE, cx + 127 - start.Width(), cy + 127 - start.Height(), MK_LBUTTON);
    EXPECT_EQ(Plug->FParams[1], vmVectorscope);
    Post(WM_LBUTTONUP, cx, cy);
    EXPECT_EQ(W()->FHintText, L""); // the resize after the drag clears it
    EXPECT_EQ(W()->FViewRects[0], W()->LayeredBounds());
    // Moving a square window keeps its view, and so does a wide one.
    Post(WM_LBUTTONDOWN, 60, 60, MK_LBUTTON);
    ASSERT_EQ(W()->DragCode(), -2);
    Post(WM_MOUSEMOVE, 90, 70, MK_LBUTTON);
    Post(WM_LBUTTONUP, 90, 70);
    EXPECT_EQ(Plug->FParams[1], vmVectorscope);
    // Auto off: sizing keeps the view.
    Plug->FAutoView = false;
    const TRect b = W()->LayeredBounds();
    Post(WM_LBUTTONDOWN, b.Width() - 2, b.Height() - 2, MK_LBUTTON);
    Post(WM_MOUSEMOVE, b.Width() - 2 + 200, b.Height() - 2, MK_LBUTTON);
    Post(WM_LBUTTONUP, b.Width() - 2 + 200, b.Height() - 2);
    EXPECT_EQ(W()->LayeredBounds().Width(), b.Width() + 200);
    EXPECT_EQ(Plug->FParams[1], vmVectorscope);
}

TEST_F(SynthOSDInput, ShownOnlyWithTheVisibleBoxDownAndNotLoading) {
    Plug = MakeWindowed(vmOscilloscope);
    struct Case {
        bool Box, Loading, Shown;
    } cases[] = {{false, false, false}, {true, true, false}, {true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Box ? "box down" : "box up") + (c.Loading ? ", loading" : ""));
        W()->Hide();
        Editor->VisibleBox = c.Box;
        Plug->FLoading = c.Loading;
        W()->ShowIfVisible();
        EXPECT_EQ(W()->Visible(), c.Shown);
    }
    Plug->FLoading = false;
}
