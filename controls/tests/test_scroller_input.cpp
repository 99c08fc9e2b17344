// The scroll bar's input by synthetic messages to its window: the keys, the
// arrows' auto-repeat on the shared timer, track and knob presses, the
// selection gestures, the endless drag with the real pointer, incremental
// track presses, the wheel and the extra mouse buttons.
#include <gtest/gtest.h>

#include <cmath>

#include "CommonQuickControls_Scroller.h"
#include "EventLog.h"
#include "FakeAnimTimer.h"
#include "FakeCursor.h"
#include "PaintRootKit.h"
#include "QuickControlHooks.h"
#include "QuickTimers.h"
#include "WheelTestKit.h"

using namespace lctest;

namespace {
// Registered during static initialisation, so it is in place before the test runner starts. The
// framework takes ownership of the pointer and deletes it, so nothing here may free it.
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);


// Each test gets a new fixture with a horizontal bar over 0 to 100 at position 0. Tests that need
// other options or the other orientation call Make again.
class ScrollerInput : public testing::Test {
  public:
    // Clear of where the visualisation tests place their windows, which
    // would take the real input these tests send.
    static constexpr Int32 RootX = 1300, RootY = 300, BarX = 20, BarY = 20, BarW = 200, BarH = 20;
    // As a member it exists before SetUp and until after TearDown, so each bar is created and
    // freed within its lifetime. Ticks are then fired by hand with FireSharedTimer and no test has
    // to wait.
    TWithFakeAnimTimer Timer;
    TPaintRootWindow* Root = nullptr;
    // Null until the first Make. Root is passed as its owner, and TearDown frees just Root. A test
    // that frees the bar itself must set this to null, or the next Make would free it twice.
    TQuickScroller* Bar = nullptr;
    // Destroyed after TearDown, so the handler given to a bar stays valid as long as the bar does.
    TOwned<TNotifyLog> Released{New<TNotifyLog>()};

    void SetUp() override {
        Root = New<TPaintRootWindow>(nullptr);
        Root->ShowAt(RootX, RootY, 300, 160);
        Make(trHorizontal, nbHideArrows | nbSlideKnob);
    }
    void TearDown() override {
        FreeAndNil(Root);
        Pump();
    }
    // Replaces the current bar, so knob or arrow pointers taken earlier are dangling afterwards,
    // and settings such as line size, page size or selection must be applied again. A vertical bar
    // gets the same two measures swapped: 20 wide and 200 high.
    void Make(TTrackBarOrientation O, TNumBarOptions Options, Byte BtnStyle = FS_ZevFlat2) {
        if (Bar) Bar->Free();
        Bar = New<TQuickScroller>(Root);
        Bar->SetOrientation(O);
        Bar->SetBtnStyle(BtnStyle);
        Bar->SetParent(Root);
        if (O == trHorizontal) Bar->SetBounds(BarX, BarY, BarW, BarH);
        else Bar->SetBounds(BarX, BarY, BarH, BarW);
        Bar->HandleNeeded();
        Bar->SetOptions(Options);
        Bar->SetRange(0, 100);
        Bar->SetPosition(0);
        // Attached after the range and position are set, and the log is cleared next, so a test's
        // count starts at zero.
        Bar->OnRelease = Released->Event();
        Released->Senders.clear();
        Pump();
    }
    // Counts since the log was last cleared. Make clears it, and tests clear it themselves between
    // steps where an exact count matters.
    Int32 Releases() const { return static_cast<Int32>(Released->Senders.size()); }
    // Drains what is queued for all windows of this thread and returns once the queue is empty,
    // without waiting for more. Real pointer input and posted messages take effect only through
    // this.
    static void Pump() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    // X and Y are client coordinates of the bar. The call returns after the window has handled the
    // message, so results can be checked without Pump. Ctrl and Shift are conveyed just by the
    // flags in Keys; the keyboard state is not changed.
    LRESULT Send(UINT Msg, Int32 X, Int32 Y, WPARAM Keys = 0) {
        return SendMessageW(Bar->Handle(), Msg, Keys, MAKELPARAM(X, Y));
    }
    // The release carries bits 30 and 31, which Windows sets on a real WM_KEYUP: the key was down
    // before and is now going up.
    void Key(Word VK) {
        SendMessageW(Bar->Handle(), WM_KEYDOWN, VK, 0);
        SendMessageW(Bar->Handle(), WM_KEYUP, VK, 0xC0000000);
    }
    // In the same client coordinates that Send takes. The halving rounds down for an odd width,
    // which is one reason callers allow a pixel of difference.
    Int32 KnobCentre() const { return Bar->Knob()->Left() + Bar->Knob()->Width() / 2; }
};

// With line size 2 and page size 10, Left goes from 40 to 38 and Page Down from 40 to 50. The same
// table holds for both orientations: Up and Down are left alone even on a vertical bar, where Left
// and Right still step.
TEST_F(ScrollerInput, KeysMoveByLinesPagesAndEnds) {
    struct Case {
        Word Key;
        double Want;
        bool Handled;
    } cases[] = {
        {VK_UP, 40, false},   {VK_DOWN, 40, false}, {VK_LEFT, 38, true}, {VK_RIGHT, 42, true}, {VK_PRIOR, 30, true},
        {VK_NEXT, 50, true},  {VK_HOME, 0, true},   {VK_END, 100, true}, {VK_INSERT, 50, true},
    };
    for (TTrackBarOrientation o : {trHorizontal, trVertical}) {
        Make(o, nbHideArrows);
        Bar->SetLineSize(2);
        Bar->SetPageSize(10);
        // Tells dialog keyboard handling to leave the arrow keys to the bar. The exact comparison
        // also rules out other flags, such as a claim on Tab.
        EXPECT_EQ(Send(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (o == trHorizontal ? "horizontal" : "vertical") << " key " << c.Key);
            Bar->SetPosition(40);
            // Cleared after the position is set back to 40, so the count covers the key alone.
            Released->Senders.clear();
            Key(c.Key);
            EXPECT_EQ(Bar->Position(), c.Want);
            EXPECT_EQ(Releases(), c.Handled ? 1 : 0); // the key's release ends the step
            EXPECT_FALSE(Bar->KeyStepPending());
        }
    }
    // Losing the focus between a key's press and release ends the step.
    Bar->SetPosition(40);
    Released->Senders.clear();
    SendMessageW(Bar->Handle(), WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_TRUE(Bar->KeyStepPending());
    EXPECT_EQ(Releases(), 0);
    // The second loss of focus finds no pending step, so the count must stay at 1.
    SendMessageW(Bar->Handle(), WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(Releases(), 1);
    SendMessageW(Bar->Handle(), WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(Releases(), 1);
}

TEST_F(ScrollerInput, HeldArrowStepsAtOnceThenAfter240ThenEvery30) {
    Make(trHorizontal, nbSlideKnob);
    // Without a visible arrow the press at 190 would land on the track and test something else.
    ASSERT_TRUE(Bar->Arrow(1) && Bar->Arrow(1)->Visible());
    const Int32 x = BarW - 10;
    Send(WM_LBUTTONDOWN, x, 10, MK_LBUTTON);
    EXPECT_EQ(Bar->Position(), 1);
    EXPECT_EQ(Bar->RepeatDirection(), 1);
    ASSERT_TRUE(SharedTimerRuns());
    // The interval is 240 only until the first tick, which steps from 1 to 2 and shortens it to
    // 30. Later ticks keep 30.
    EXPECT_EQ(SharedTimer->Interval, 240);
    FireSharedTimer();
    EXPECT_EQ(Bar->Position(), 2);
    EXPECT_EQ(SharedTimer->Interval, 30);
    FireSharedTimer();
    EXPECT_EQ(Bar->Position(), 3);
    EXPECT_EQ(SharedTimer->Interval, 30);
    Send(WM_LBUTTONUP, x, 10);
    EXPECT_FALSE(SharedTimerRuns());
    EXPECT_EQ(Bar->RepeatDirection(), 0);
    EXPECT_EQ(Bar->Position(), 3);
    EXPECT_GE(Releases(), 1);
    // A bar freed while its arrow repeats leaves no tick behind.
    Send(WM_LBUTTONDOWN, x, 10, MK_LBUTTON);
    ASSERT_TRUE(SharedTimerRuns());
    Bar->Free();
    // Make frees a bar that is not null, so the pointer has to be cleared before the next call.
    Bar = nullptr;
    EXPECT_FALSE(SharedTimerRuns());
    Make(trHorizontal, nbSlideKnob);
    Bar->SetPosition(3);
    // The first arrow steps down, and a reversed bar steps the other way.
    Send(WM_LBUTTONDOWN, 5, 10, MK_LBUTTON);
    Send(WM_LBUTTONUP, 5, 10);
    EXPECT_EQ(Bar->Position(), 2);
    // The same press at 5 took 3 to 2 before; with the option added it takes 2 back to 3.
    Bar->SetOptions(Bar->Options() | nbReversed);
    Send(WM_LBUTTONDOWN, 5, 10, MK_LBUTTON);
    Send(WM_LBUTTONUP, 5, 10);
    EXPECT_EQ(Bar->Position(), 3);
}

TEST_F(ScrollerInput, TrackPressCentresTheKnobUnlessSlideKnobOnly) {
    Send(WM_LBUTTONDOWN, 150, 10, MK_LBUTTON);
    EXPECT_NEAR(KnobCentre(), 150, 1);
    Send(WM_MOUSEMOVE, 120, 10, MK_LBUTTON);
    EXPECT_NEAR(KnobCentre(), 120, 1);
    Send(WM_LBUTTONUP, 120, 10);
    // The mode reads -1 whenever no drag is under way.
    EXPECT_EQ(Bar->ScrollDragMode(), -1);
    EXPECT_EQ(Releases(), 1);

    Make(trHorizontal, nbHideArrows | nbSlideKnobOnly);
    Bar->SetPosition(20);
    const Int32 left = Bar->Knob()->Left();
    Send(WM_LBUTTONDOWN, 150, 10, MK_LBUTTON);
    EXPECT_EQ(Bar->Knob()->Left(), left); // the knob stays
    EXPECT_NEAR(Bar->Position(), 20, 0.5);
    Send(WM_MOUSEMOVE, 160, 10, MK_LBUTTON);
    // The drag is relative: the pointer goes from 150 to 160, so the knob moves 10 pixels from
    // where it stood, though the press was away from it.
    EXPECT_NEAR(Bar->Knob()->Left(), left + 10, 1);
    Send(WM_LBUTTONUP, 160, 10);
    // Ctrl centres the knob even so.
    Send(WM_LBUTTONDOWN, 150, 10, MK_LBUTTON | MK_CONTROL);
    EXPECT_NEAR(KnobCentre(), 150, 1);
    Send(WM_LBUTTONUP, 150, 10);
}

TEST_F(ScrollerInput, KnobDragKeepsTheGrabOffset) {
    Bar->SetPosition(30);
    const Int32 left = Bar->Knob()->Left();
    Send(WM_LBUTTONDOWN, left + 5, 10, MK_LBUTTON);
    EXPECT_TRUE(Bar->Knob()->PressedOnKnob());
    EXPECT_TRUE(Bar->Knob()->Down());
    EXPECT_EQ(Bar->ScrollDragMode(), 1);
    EXPECT_EQ(Bar->Knob()->Left(), left);
    Send(WM_MOUSEMOVE, left + 35, 10, MK_LBUTTON);
    // The grab point is 5 pixels into the knob. With the pointer at left + 35 the knob's edge
    // belongs at left + 30; a knob that centred on the pointer would miss this.
    EXPECT_NEAR(Bar->Knob()->Left(), left + 30, 1);
    Send(WM_LBUTTONUP, left + 35, 10);
    EXPECT_FALSE(Bar->Knob()->PressedOnKnob());
    EXPECT_FALSE(Bar->Knob()->Down());
    // Without nbSlideKnob the knob centres on the pointer.
    Bar->SetOptions(nbHideArrows);
    Bar->SetPosition(30);
    const Int32 l2 = Bar->Knob()->Left();
    Send(WM_LBUTTONDOWN, l2 + 2, 10, MK_LBUTTON);
    EXPECT_NEAR(KnobCentre(), l2 + 2, 1);
    Send(WM_LBUTTONUP, l2 + 2, 10);
}

TEST_F(ScrollerInput, SelectionGestures) {
    Make(trHorizontal, nbHideArrows | nbCanSelect | nbSlideKnob);
    Bar->SetRangeEx(0, 100, 5);
    Bar->SetMoveRange(10, 90);
    // Gives each gesture the same start: position 30 and length 20, so the end is at 50.
    auto select = [&] { Bar->SetSelection(30, 50, false, 0); };
    select();
    ASSERT_EQ(Bar->SelLength(), 20);
    // A right press with Ctrl selects the movable range.
    const Int32 mid = KnobCentre();
    Send(WM_RBUTTONDOWN, mid, 10, MK_RBUTTON | MK_CONTROL);
    // The movable range is 10 to 90, hence position 10 and length 80. The press completes the
    // gesture by itself, so no drag mode remains.
    EXPECT_EQ(Bar->Position(), 10);
    EXPECT_EQ(Bar->SelLength(), 80);
    EXPECT_EQ(Bar->ScrollDragMode(), -1);
    Send(WM_RBUTTONUP, mid, 10);

    // The end edge moves alone and keeps the minimum length.
    select();
    // Two pixels inside the knob's far side, close enough to count as its end edge.
    const Int32 end = Bar->Knob()->Left() + Bar->Knob()->Width() - 2;
    Send(WM_LBUTTONDOWN, end, 10, MK_LBUTTON);
    EXPECT_EQ(Bar->ScrollDragMode(), 5);
    Send(WM_MOUSEMOVE, end + 40, 10, MK_LBUTTON);
    EXPECT_EQ(Bar->Position(), 30);
    // 40 pixels on a bar 200 long are worth at least 20 units, so the length grows from 20 to
    // about 40 or more.
    EXPECT_GT(Bar->SelLength(), 30);
    Send(WM_MOUSEMOVE, 0, 10, MK_LBUTTON);
    EXPECT_EQ(Bar->Position(), 30);
    // The pointer is now far before the start at 30, but the end stops at 35, the minimum length
    // of 5 given to SetRangeEx.
    EXPECT_EQ(Bar->SelLength(), 5);
    Send(WM_LBUTTONUP, 0, 10);

    // The start edge moves alone; the end stays.
    select();
    const Int32 start = Bar->Knob()->Left() + 1;
    Send(WM_LBUTTONDOWN, start, 10, MK_LBUTTON);
    EXPECT_EQ(Bar->ScrollDragMode(), 4);
    Send(WM_MOUSEMOVE, start - 30, 10, MK_LBUTTON);
    EXPECT_LT(Bar->Position(), 30);
    EXPECT_DOUBLE_EQ(Bar->Position() + Bar->SelLength(), 50);
    Send(WM_MOUSEMOVE, BarW, 10, MK_LBUTTON);
    // Dragged past the fixed end at 50, the start stops the minimum length short of it: 50 - 5 =
    // 45.
    EXPECT_DOUBLE_EQ(Bar->Position(), 45);
    EXPECT_DOUBLE_EQ(Bar->SelLength(), 5);
    Send(WM_LBUTTONUP, BarW, 10);

    // Ctrl on the track selects from the press point.
    Send(WM_LBUTTONDOWN, 150, 10, MK_LBUTTON | MK_CONTROL);
    // The previous gesture left the selection at 45 to 50, near the middle of the bar, so 150 is
    // clear of the knob and counts as track.
    EXPECT_EQ(Bar->ScrollDragMode(), 3);
    Send(WM_MOUSEMOVE, 180, 10, MK_LBUTTON | MK_CONTROL);
    EXPECT_NEAR(Bar->Position(), Bar->PixelToValue(150), 1e-9);
    EXPECT_NEAR(Bar->Position() + Bar->SelLength(), Bar->PixelToValue(180), 1e-9);
    Send(WM_LBUTTONUP, 180, 10);
}

TEST_F(ScrollerInput, MiddlePressDragsEndlesslyWithTheCursorHidden) {
    Bar->SetPosition(10);
    // Real input needs screen coordinates: 1300 + 20 + 150 = 1470 across and 300 + 20 + 10 = 330
    // down.
    const TPoint press{RootX + BarX + 150, RootY + BarY + 10};
    MovePointerTo(press);
    // The pointer must be over the bar before the button goes down, because Windows sends button
    // input to the window under it.
    Pump();
    SendMouseInput(MOUSEEVENTF_MIDDLEDOWN);
    Pump();
    ASSERT_EQ(Bar->ScrollDragMode(), 2);
    EXPECT_FALSE(CursorShowing());
    MovePointerTo(TPoint{press.X + 30, press.Y});
    Pump();
    EXPECT_EQ(Bar->Position(), 40); // one unit per pixel with MoveSpeed 1
    SendMouseInput(MOUSEEVENTF_MIDDLEUP);
    Pump();
    EXPECT_EQ(Bar->ScrollDragMode(), -1);
    EXPECT_TRUE(CursorShowing());
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, press.X); // back at the press point
    EXPECT_EQ(p.y, press.Y);
    EXPECT_EQ(Releases(), 1);
}

TEST_F(ScrollerInput, EndlessDragMovesTheLinkedBarAcross) {
    const TPoint at = Bar->ClientToScreen(TPoint{150, 10});
    // Stands in for the pointer, so the test sets positions through TFakeCursor::Pos and leaves
    // the real one alone.
    TFakeCursor cursor(POINT{at.X, at.Y});
    TQuickScroller* other = New<TQuickScroller>(Root);
    other->SetParent(Root);
    other->SetOrientation(trVertical);
    other->SetBounds(250, 0, 20, 150);
    other->SetRange(0, 100);
    other->SetPosition(50);
    other->SetMoveSpeed(2);
    Bar->SetLinkedScroller(other);
    Bar->SetPosition(10);
    Send(WM_MBUTTONDOWN, 150, 10, MK_MBUTTON);
    ASSERT_EQ(Bar->ScrollDragMode(), 2);
    // Added to wherever the cursor stands after the press, not to the starting point. The move
    // message repeats 150, 10, so the distance has to come from the cursor itself.
    TFakeCursor::Pos = POINT{TFakeCursor::Pos.x + 5, TFakeCursor::Pos.y + 10};
    Send(WM_MOUSEMOVE, 150, 10, MK_MBUTTON);
    EXPECT_EQ(Bar->Position(), 15);
    // The vertical part goes to the linked bar at its own speed: 50 + 10 * 2 = 70. The horizontal
    // part moves this bar at speed 1: 10 + 5 = 15.
    EXPECT_EQ(other->Position(), 70);
    Send(WM_MBUTTONUP, 150, 10);
    EXPECT_EQ(Bar->ScrollDragMode(), -1);
}

TEST_F(ScrollerInput, IncrementalTrackPressStepsUnlessShift) {
    Make(trHorizontal, nbSlideKnob | nbIncrementalScroll);
    Bar->SetPosition(50);
    const Int32 x = 40; // before the knob
    // The press must fall on the track before the knob, since that side decides which arrow steps.
    ASSERT_LT(x, Bar->Knob()->Left());
    Send(WM_LBUTTONDOWN, x, 10, MK_LBUTTON);
    EXPECT_EQ(Bar->Position(), 49);
    // The press works through the first arrow, which looks held and repeats on the shared timer as
    // if pressed directly: 50, 49, then 48 on the tick.
    EXPECT_TRUE(Bar->Arrow(0)->Down());
    ASSERT_TRUE(SharedTimerRuns());
    FireSharedTimer();
    EXPECT_EQ(Bar->Position(), 48);
    Send(WM_LBUTTONUP, x, 10);
    EXPECT_FALSE(SharedTimerRuns());
    EXPECT_FALSE(Bar->Arrow(0)->Down());
    // Shift inverts the choice: the knob jumps to the pointer.
    Send(WM_LBUTTONDOWN, x, 10, MK_LBUTTON | MK_SHIFT);
    EXPECT_NEAR(KnobCentre(), x, 1);
    EXPECT_FALSE(SharedTimerRuns());
    Send(WM_LBUTTONUP, x, 10);
    // Without arrows the press is an ordinary track press.
    Make(trHorizontal, nbHideArrows | nbSlideKnob | nbIncrementalScroll);
    Bar->SetPosition(50);
    Send(WM_LBUTTONDOWN, x, 10, MK_LBUTTON);
    EXPECT_NEAR(KnobCentre(), x, 1);
    Send(WM_LBUTTONUP, x, 10);
}

TEST_F(ScrollerInput, WheelStepsByLinesOrSingleSteps) {
    // Read from the user's system setting, so the expected values follow it. With 3 lines, one
    // notch up gives 47 and two notches down give 56.
    const Int32 lines = Mouse->WheelScrollLines();
    struct Case {
        const char* Name;
        TNumBarOptions Options;
        double LineSize, PageSize;
        Int32 Delta;
        TShiftState Shift;
        // A positive delta lowers the value. With nbPages or a line size of 10, a delta of 360,
        // three notches, still makes one step of the line size: 50 to 49, or 50 to 40.
        double Want; // from 50
    } cases[] = {
        {"one notch", 0, 1, 10, 120, 0, 50.0 - lines},
        {"two notches down", 0, 1, 10, -240, 0, 50.0 + 2 * lines},
        {"horizontal mark negates", 0, 1, 10, 120, ssHorizontal, 50.0 + lines},
        {"pages: one step", nbPages, 1, 1, 360, 0, 49},
        {"long lines: one step", 0, 10, 10, 360, 0, 40},
        {"long lines down", 0, 10, 10, -120, 0, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Make(trHorizontal, nbSlideKnob | c.Options, FS_Sober);
        Bar->SetLineSize(c.LineSize);
        Bar->SetPageSize(c.PageSize);
        Bar->SetPosition(50);
        EXPECT_TRUE(Bar->DoMouseWheel(c.Shift, c.Delta, TPoint{0, 0}));
        EXPECT_EQ(Bar->Position(), c.Want);
        // One release per wheel call, even when the delta holds several notches.
        EXPECT_EQ(Releases(), 1);
        // The arrow the value moved toward pulses.
        const bool up = c.Want < 50;
        EXPECT_TRUE(Bar->Arrow(up ? 0 : 1)->FXPulsing());
        EXPECT_FALSE(Bar->Arrow(up ? 1 : 0)->FXPulsing());
    }
}

// The first extra button steps up on a vertical bar but down on a horizontal one, and the second
// does the opposite.
TEST_F(ScrollerInput, ExtraButtonsStepThroughTheArrows) {
    struct Case {
        TTrackBarOrientation O;
        TNumBarOptions Options;
        WORD Button;
        double Want; // from 50
        bool Repeats;
    } cases[] = {
        {trVertical, nbSlideKnob, XBUTTON1, 51, true},   {trVertical, nbSlideKnob, XBUTTON2, 49, true},
        {trHorizontal, nbSlideKnob, XBUTTON1, 49, true}, {trHorizontal, nbSlideKnob, XBUTTON2, 51, true},
        {trVertical, nbHideArrows, XBUTTON1, 51, false}, // no arrow: one step its way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.O << " " << c.Options << " X" << c.Button);
        Make(c.O, c.Options);
        Bar->SetPosition(50);
        // The low word holds the buttons that are down, the high word the one that changed. On
        // release the low word is 0, as nothing is held any more.
        const WPARAM keys = MAKEWPARAM(c.Button == XBUTTON1 ? MK_XBUTTON1 : MK_XBUTTON2, c.Button);
        // On the horizontal bar y = 100 is outside its height of 20. The message is sent straight
        // to the window, so it arrives all the same.
        Send(WM_XBUTTONDOWN, 10, 100, keys);
        EXPECT_EQ(Bar->Position(), c.Want);
        EXPECT_EQ(SharedTimerRuns(), c.Repeats);
        Send(WM_XBUTTONUP, 10, 100, MAKEWPARAM(0, c.Button));
        EXPECT_FALSE(SharedTimerRuns());
        EXPECT_EQ(Bar->RepeatDirection(), 0);
        EXPECT_GE(Releases(), 1);
    }
}
} // namespace

namespace {
TEST_F(ScrollerInput, MovingTheKnobRepaintsOnlyItsTwoPlaces) {
    Bar->SetPosition(10);
    const TRect k0 = Bar->Knob()->BoundsRect();
    Pump();
    // Clears what is still waiting to be painted, so the rectangles read later come from the move
    // alone.
    ValidateAll(Root->Handle());
    Bar->SetPosition(60);
    const TRect k1 = Bar->Knob()->BoundsRect();
    // The two places must not touch, otherwise a single rectangle over both could still pass the
    // width check.
    ASSERT_GT(k1.Left, k0.Right);
    // Read before any Pump, as painting would empty the update regions. The parent's rectangles
    // are added because they count as repainting too.
    std::vector<TRect> rects = UpdateRects(Bar->Handle());
    for (const TRect& r : UpdateRects(Root->Handle())) rects.push_back(r);
    ASSERT_FALSE(rects.empty());
    for (const TRect& r : rects) {
        SCOPED_TRACE(testing::Message() << r.Left << ", " << r.Top << " - " << r.Right << ", " << r.Bottom);
        // A rectangle that spans both places, or the whole bar, would be wider than the knob. Two
        // pixels of slack are allowed.
        EXPECT_LE(r.Width(), k0.Width() + 2);
    }
}
} // namespace
