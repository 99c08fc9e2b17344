// Touch input through the late-bound touch functions: synthetic WM_TOUCH
// input reaches the controls' dispatch in groups.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "IppForTests.h"
#include "QuickDispMetrics.h"
#include "TouchTools.h"

namespace {
class TFakeControl : public TComponent {
public:
    explicit TFakeControl(TRect r, bool touch = true) : TComponent(nullptr), Bounds(r), Touch(touch) {}
    TRect Bounds;
    bool Touch;

protected:
    ~TFakeControl() override = default;
};

// Searched in order by TargetAt and owning nothing. A control has to leave this list before it is
// freed, or the next hit test would read freed memory.
std::vector<TFakeControl*> Controls;
// One dispatch: the control and a copy of its points, since the engine changes its own points once
// the dispatch is over.
struct TCall {
    TComponent* Control;
    std::vector<TTouchPoint> Points;
};
std::vector<TCall> Calls;
// The contacts that FakeGetInfo hands out for the message being processed.
std::vector<TOUCHINPUT> Pending;
UINT AskedFor = 0;
int Closed = 0;
bool FailRead = false;

// The first hit decides, with the right and bottom edges left out. A control without touch gives
// nil at once, so nothing listed after it is tried.
TComponent* TargetAt(TPoint p) {
    for (TFakeControl* c : Controls)
        if (p.X >= c->Bounds.Left && p.X < c->Bounds.Right && p.Y >= c->Bounds.Top && p.Y < c->Bounds.Bottom)
            return c->Touch ? c : nullptr;
    return nullptr;
}
// The cast holds because the targets in these tests are all TFakeControl objects.
TPoint ToClient(TComponent* c, TPoint p) {
    auto* f = static_cast<TFakeControl*>(c);
    return TPoint{p.X - f->Bounds.Left, p.Y - f->Bounds.Top};
}
// Records the group that the engine is sending. Asking for the point at DispatchCount must give
// nil, which checks that the group ends where it says.
void DoTouch(TComponent* c) {
    TCall call{c, {}};
    for (Int32 i = 0; i < TouchEngine->DispatchCount; ++i) call.Points.push_back(*TouchEngine->GetPoint(i));
    EXPECT_EQ(TouchEngine->GetPoint(TouchEngine->DispatchCount), nullptr);
    Calls.push_back(call);
}
BOOL WINAPI FakeGetInfo(HTOUCHINPUT, UINT n, PTOUCHINPUT out, int size) {
    AskedFor = n;
    // 48 is the size of TOUCHINPUT in a 64-bit build. Another size fails the read, as the system
    // would do.
    if (FailRead || size != 48) return FALSE;
    for (UINT i = 0; i < n && i < Pending.size(); ++i) out[i] = Pending[i];
    return TRUE;
}
BOOL WINAPI FakeClose(HTOUCHINPUT) {
    ++Closed;
    return TRUE;
}

// TOUCHINPUT counts in hundredths of a pixel, so 20.25 is stored as 2025. The tests pass the flags
// as numbers: 1 is a move, 2 a down, 4 an up and 8 a contact in range. The mask stays 0, so no
// contact size is given.
TOUCHINPUT Input(DWORD id, DWORD flags, double x, double y, DWORD time = 100) {
    TOUCHINPUT t{};
    t.dwID = id;
    t.dwFlags = flags;
    t.x = static_cast<LONG>(x * 100);
    t.y = static_cast<LONG>(y * 100);
    t.dwTime = time;
    return t;
}

class Touch : public testing::Test {
protected:
    static void SetUpTestSuite() { lctest::BindPrimitives(); }
    void SetUp() override {
        InitQuickDispMetrics();
        InitTouch();
        // Set after InitTouch, so the fakes stand whatever it stored there.
        GetTouchInputInfoProc = &FakeGetInfo;
        CloseTouchInputHandleProc = &FakeClose;
        TouchTargetAtHook = &TargetAt;
        TouchScreenToClientHook = &ToClient;
        TouchDoTouchHook = &DoTouch;
        // Takes the messages but is not in Controls, so TargetAt never picks it as a target.
        Window = New<TFakeControl>(MakeRect(0, 0, 1000, 1000), false);
        A = New<TFakeControl>(MakeRect(10, 10, 110, 110));
        B = New<TFakeControl>(MakeRect(200, 10, 300, 110));
        Plain = New<TFakeControl>(MakeRect(400, 10, 500, 110), false);
        Controls = {A, B, Plain};
        Calls.clear();
        Closed = 0;
        FailRead = false;
    }
    void TearDown() override {
        DoneTouch();
        // Emptied before the controls go, so a hit test made while they are being freed finds none
        // of them.
        Controls.clear();
        for (TFakeControl* c : {A, B, Plain}) c->Free();
        // A test that frees the window itself leaves nil here.
        if (Window) Window->Free();
        TouchTargetAtHook = nullptr;
        TouchScreenToClientHook = nullptr;
        TouchDoTouchHook = nullptr;
        DoneQuickDispMetrics();
    }
    // Plays one WM_TOUCH message. The count goes into the low word of the wParam and extraHigh
    // fills the bits above it. The handle may be a made-up number because both functions that take
    // it are fakes.
    void Send(std::vector<TOUCHINPUT> inputs, WPARAM extraHigh = 0) {
        Pending = std::move(inputs);
        TouchEngine->ProcessTouch(Window, static_cast<WPARAM>(Pending.size()) | extraHigh, 0x1234);
    }
    TFakeControl *Window = nullptr, *A = nullptr, *B = nullptr, *Plain = nullptr;
};
} // namespace

TEST_F(Touch, TwoDownsOnOneControlAreOneGroupAndTheFirstIsPrimary) {
    Send({Input(1, 0x2, 20.25, 30.5), Input(2, 0x2, 50, 60)});
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].Control, A);
    ASSERT_EQ(Calls[0].Points.size(), 2u);
    // Both contacts land in A, whose corner is at 10, 10. The first one down is the primary, and
    // its X is 20.25 - 10 = 10.25.
    EXPECT_TRUE(Calls[0].Points[0].IsPrimary());
    EXPECT_FALSE(Calls[0].Points[1].IsPrimary());
    EXPECT_TRUE(Calls[0].Points[0].IsDown());
    EXPECT_FLOAT_EQ(Calls[0].Points[0].X, 10.25f); // client coordinates with the fraction
    EXPECT_FLOAT_EQ(Calls[0].Points[0].Y, 20.5f);
    // With no size in the input the width stays at -1, and the user data starts at -1 too.
    EXPECT_EQ(Calls[0].Points[0].ContactWidth, -1);
    EXPECT_EQ(Calls[0].Points[0].UserData[0], -1);
    // After the dispatch the down became a move: reported once.
    ASSERT_EQ(TouchEngine->PointCount(), 2);
    EXPECT_FALSE(TouchEngine->Point(0)->IsDown());
    EXPECT_TRUE(TouchEngine->Point(0)->Flags & 0x1);
    EXPECT_TRUE(TouchEngine->Point(0)->Flags & TP_Dispatched);
    EXPECT_EQ(Closed, 1);
}

TEST_F(Touch, UnknownMovesAreIgnoredAndNonTouchTargetsDropped) {
    // Contact 9 was never seen going down, so its move starts nothing.
    Send({Input(9, 0x1, 20, 20)});
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(TouchEngine->PointCount(), 0);
    Send({Input(3, 0x2, 450, 50)}); // a control without touch
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(TouchEngine->PointCount(), 0); // dropped at the dispatch step
}

TEST_F(Touch, TwoEventsOfOneContactGoOutSeparatelyAndRepeatsAreQuiet) {
    // One message with two events of the same contact: one group cannot hold both, so there are
    // two dispatches, at 20 - 10 = 10 and then 25 - 10 = 15.
    Send({Input(1, 0x2, 20, 20), Input(1, 0x1, 25, 20)});
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_FLOAT_EQ(Calls[0].Points[0].X, 10);
    EXPECT_FLOAT_EQ(Calls[1].Points[0].X, 15);
    Calls.clear();
    Send({Input(1, 0x1, 25, 20)}); // the same move again
    EXPECT_TRUE(Calls.empty());
    // The contact is still held, marked as unchanged instead of being sent again.
    EXPECT_TRUE(TouchEngine->Point(0)->Flags & TP_Unchanged);
    Send({Input(1, 0x4, 25, 20)}); // up: dispatched, then the contact goes
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_TRUE(Calls[0].Points[0].IsUp());
    EXPECT_EQ(TouchEngine->PointCount(), 0);
}

TEST_F(Touch, GroupsPerControlInArrivalOrder) {
    Send({Input(1, 0x2, 20, 20), Input(2, 0x2, 250, 20), Input(3, 0x2, 30, 30)});
    // A control's first contact goes to the front; later ones sit after its
    // last contact.
    ASSERT_EQ(Calls.size(), 2u);
    // Contact 1 starts the list, contact 2 is B's first and goes before it, and contact 3 follows
    // contact 1. The order is 2, 1, 3, so B is served before A.
    EXPECT_EQ(Calls[0].Control, B);
    EXPECT_TRUE(Calls[0].Points[0].IsPrimary());
    EXPECT_EQ(Calls[1].Control, A);
    ASSERT_EQ(Calls[1].Points.size(), 2u);
    EXPECT_EQ(Calls[1].Points[0].ContactId, 1);
    EXPECT_EQ(Calls[1].Points[1].ContactId, 3);
    float dx = 0, dy = 0;
    // A copy, so that the restart and the shift leave the recorded call alone.
    TTouchPoint p = Calls[1].Points[0];
    p.Restart();
    p.X += 4;
    ASSERT_TRUE(p.GetDelta(dx, dy));
    // The delta counts from the restart and is divided by the scale: 4 pixels at a scale of 2
    // would give 2.
    EXPECT_FLOAT_EQ(dx, 4 / MainDispMetrics->TrueScale);
}

TEST_F(Touch, CountComesFromTheLowWordAndTheHandleIsAlwaysClosed) {
    // The wParam becomes 0x7FFF0002, of which the low word, 2, is the count.
    Send({Input(1, 0x2, 20, 20), Input(2, 0x2, 30, 30)}, 0x7FFF0000);
    EXPECT_EQ(AskedFor, 2u);
    EXPECT_EQ(TouchEngine->PointCount(), 2);
    FailRead = true;
    Send({Input(5, 0x2, 20, 20)});
    // One close for the good message and one for the failed read, which leaves the two known
    // contacts as they were.
    EXPECT_EQ(Closed, 2);
    EXPECT_EQ(TouchEngine->PointCount(), 2);
    GetTouchInputInfoProc = nullptr; // the system lacks touch: nothing happens
    Send({Input(6, 0x2, 20, 20)});
    EXPECT_EQ(TouchEngine->PointCount(), 2);
}

TEST_F(Touch, FreeingTheWindowOrAControlForgetsItsContacts) {
    Send({Input(1, 0x2, 20, 20), Input(2, 0x2, 250, 20)});
    ASSERT_EQ(TouchEngine->PointCount(), 2);
    // Taken off the list first, so that no hit test can return B while it is being freed.
    Controls = {A, Plain};
    B->Free();
    // A new B, for TearDown to free.
    B = New<TFakeControl>(MakeRect(200, 10, 300, 110));
    Controls = {A, B, Plain};
    // Whether contact 2 is still listed is left open; if it is, it must no longer point at the
    // freed control.
    for (Int32 i = 0; i < TouchEngine->PointCount(); ++i)
        if (TouchEngine->Point(i)->ContactId == 2) {
            EXPECT_EQ(TouchEngine->Point(i)->Control, nullptr);
        }
    Window->Free();
    // Keeps TearDown from freeing the window a second time.
    Window = nullptr;
    EXPECT_EQ(TouchEngine->TouchWindow, nullptr);
    EXPECT_EQ(TouchEngine->PointCount(), 0);
}

TEST_F(Touch, AControlThatWasTheTouchWindowIsStillWatchedWhileItHoldsContacts) {
    // A windowed control gets touch of its own, so it is the touch window
    // and the target at once; then another window's touch takes over.
    auto* own = New<TFakeControl>(MakeRect(600, 10, 700, 110));
    Controls = {A, B, Plain, own};
    Pending = {Input(1, 0x2, 620, 20)};
    // Called directly because Send always passes Window.
    TouchEngine->ProcessTouch(own, 1, 0x1234);
    ASSERT_EQ(TouchEngine->IndexOfControl(own), 0);
    Send({Input(2, 0x2, 20, 20)}); // the finger on the control stays down
    ASSERT_EQ(TouchEngine->TouchWindow, Window);
    Controls = {A, B, Plain};
    own->Free();
    for (Int32 i = 0; i < TouchEngine->PointCount(); ++i)
        if (TouchEngine->Point(i)->ContactId == 1) {
            EXPECT_EQ(TouchEngine->Point(i)->Control, nullptr);
        }
    Calls.clear();
    // Contact 1 has lost its control and 625, 25 hits nothing now, so it is dropped without a
    // call. Contact 2 goes on to A as before.
    Send({Input(1, 0x1, 625, 25), Input(2, 0x1, 25, 25)});
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].Control, A);
    EXPECT_EQ(TouchEngine->PointCount(), 1);
}

TEST_F(Touch, AContactThatFollowsAHoverOnItsControlStillHearsOfItsFreeing) {
    auto* own = New<TFakeControl>(MakeRect(600, 10, 700, 110));
    Controls = {A, B, Plain, own};
    Send({Input(1, 0x8, 610, 20), Input(2, 0x2, 620, 20)}); // a pen hovering, then a finger down
    ASSERT_EQ(TouchEngine->IndexOfControl(own), 0);
    Controls = {A, B, Plain};
    own->Free();
    // Neither the hovering contact nor the one that is down may still name the freed control.
    EXPECT_EQ(TouchEngine->IndexOfControl(own), -1);
    Calls.clear();
    Send({Input(2, 0x1, 625, 25)});
    EXPECT_TRUE(Calls.empty());
    // With no control under it, the finger's next move ends its contact as well.
    EXPECT_EQ(TouchEngine->PointCount(), 0);
}
