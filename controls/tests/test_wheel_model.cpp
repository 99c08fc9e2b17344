// The value model of the wheel: selector rules, release rules, the mouse
// wheel, extra-button stepping on the shared repeat timer, pauses, bad
// ranges and settings, the ruler and the automatic rail colour.
#include <gtest/gtest.h>

#include <climits>

#include "QuickTimers.h"
#include "WheelTestKit.h"

using namespace lctest;

namespace {
// Calls the wheel's input methods directly and checks three things: the value, the counts in
// Events and what is left running. Most tests set a range, send a button, a wheel turn or a step,
// and compare. Mouse movement comes from a fake cursor and repeats from FireSharedTimer, so no
// test has to wait for real time. A drag or a stepping button needs its MouseUp, because the
// hidden drag and the shared timer are global and would reach into the next case. The VectorWheel
// tests build their own probes and check how ruler ticks, pauses and the rail colour are derived.
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);

} // namespace

// ---------------------------------------------------------------------------
TEST_F(WheelFixture, SelectorRules) {
    // Changes and Releases are counted apart throughout: a reset to the default releases even when
    // the value stays, but reports a change only when it moves.
    Range(0, 100, 10);
    W->SetValue(50); // code never notifies
    EXPECT_EQ(W->Value(), 50);
    EXPECT_EQ(Events->Changes, 0);
    W->ResetToDefault(); // no default: nothing at all
    EXPECT_EQ(Events->Releases, 0);
    W->SetDefaultValue(50);
    W->ResetToDefault(); // at the default: released, not changed
    EXPECT_EQ(Events->Changes, 0);
    EXPECT_EQ(Events->Releases, 1);
    W->SetDefaultValue(20);
    W->ResetToDefault();
    EXPECT_EQ(W->Value(), 20);
    EXPECT_EQ(Events->Changes, 1);
    EXPECT_EQ(Events->Releases, 2);
    // Min above the value does not move it until the next set.
    W->SetMin(30);
    EXPECT_EQ(W->Value(), 20);
    // Setting the value to itself is not skipped: 20 goes through the clamp again and comes out as
    // the new Min.
    W->SetValue(W->Value());
    EXPECT_EQ(W->Value(), 30);
}

TEST_F(WheelFixture, BadRangesClampWithoutDividing) {
    struct Case {
        Int32 Min, Max, Set, Want;
        Double Fraction;
    } cases[] = {
        {5, 5, 9, 5, 0.0},         // empty range
        {10, 0, 7, 0, 0.0},        // Max below Min: raised to Min, then lowered to Max
        {INT_MIN, INT_MAX, INT_MAX, INT_MAX, 1.0},
        {INT_MIN, INT_MAX, INT_MIN, INT_MIN, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Min << ".." << c.Max);
        Range(c.Min, c.Max);
        W->SetValue(c.Set);
        EXPECT_EQ(W->Value(), c.Want);
        EXPECT_DOUBLE_EQ(W->ValueFraction(), c.Fraction);
        // The width is taken in Double because INT_MAX - INT_MIN does not fit an Int32. An empty
        // or reversed range gives 0, so a product with it stays finite.
        EXPECT_EQ(W->RangeInv(), c.Max > c.Min ? 1.0 / (Double(c.Max) - c.Min) : 0.0);
        W->BeginMove();
        W->MoveBy(10, 0);
        // The smaller bound is the floor here, since in the reversed range 10..0 the value ends at
        // Max, which is 0.
        EXPECT_GE(W->Value(), std::min(c.Min, c.Max));
    }
    // An endless range at the Int32 limits wraps in 64 bits.
    Range(INT_MIN, INT_MAX, 0, wwEndless);
    // One past INT_MAX exists only in 64 bits. The range holds 2^32 values, and taking that many
    // off gives INT_MIN.
    W->SetValueFromDrag(Int64(INT_MAX) + 1, false, false);
    EXPECT_EQ(W->Value(), INT_MIN);
}

TEST_F(WheelFixture, SettingsOutsideTheirRange) {
    struct Case {
        Int32 Div, WantDiv, Speed, WantSpeed;
    } cases[] = {{0, 1, 0, 1}, {-3, 1, -32, 1}, {1000, 256, 32, 32}, {256, 256, 1, 1}};
    // The divisor is held within 1..256 and the speed is at least 1. A speed of -32 becomes 1, not
    // 32: the sign is not just dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Div << " " << c.Speed);
        W->SetSlowMotionDiv(c.Div);
        W->SetMoveSpeed(c.Speed);
        EXPECT_EQ(W->SlowMotionDiv(), c.WantDiv);
        EXPECT_EQ(W->MoveSpeed(), c.WantSpeed);
        Range(0, 1000, 500);
        W->SetPauses({600});
        W->BeginMove();
        W->MoveBy(3, 0); // moves up by MoveSpeed x 3 / 16 values, never down
        // At speed 32 the 3 pixels are 6 values; at speed 1 they are 3/16 of a value, which need
        // not show. So the check allows an unchanged 500.
        EXPECT_GE(W->Value(), 500);
    }
}

// ---------------------------------------------------------------------------
// Release rules, with the pointer faked.
TEST_F(WheelFixture, ReleaseRules) {
    Range(0, 1000, 100);
    TFakeCursor cursor(POINT{WheelCentre().X, WheelCentre().Y});
    struct Case {
        const char* Name;
        TWheelOptions Options;
        Int32 Move; // pixels upward
        Int32 Releases;
    } cases[] = {{"unchanged", 0, 0, 0}, {"unchanged, needs release", wwNeedRelease, 0, 1}, {"moved", 0, 5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        W->SetOptions(c.Options);
        Events->Reset();
        W->MouseDown(mbLeft, ssLeft, 20, 20);
        EXPECT_EQ(W->DragState(), 1);
        // Screen coordinates grow downwards, so up is negative.
        cursor.MoveBy(0, -c.Move);
        // The client position stays at 20, 20 in all rows: the drag takes its movement from the
        // cursor, not from these arguments.
        W->MouseMove(ssLeft, 20, 20);
        W->MouseUp(mbLeft, 0, 20, 20);
        EXPECT_EQ(Events->Releases, c.Releases);
        EXPECT_EQ(W->DragState(), 0);
        EXPECT_FALSE(HiddenDrag.Running());
    }
}

TEST_F(WheelFixture, DelayedChangeReleasesAfterTheLastMove) {
    Range(0, 1000, 100, wwDelayedChange);
    TFakeCursor cursor(POINT{WheelCentre().X, WheelCentre().Y});
    W->MouseDown(mbLeft, ssLeft, 20, 20);
    // 4 pixels up add 8. Without a change of value there would be nothing to release later.
    cursor.MoveBy(0, -4);
    W->MouseMove(ssLeft, 20, 20);
    ASSERT_TRUE(SharedTimerRuns());
    EXPECT_EQ(SharedTimer->Interval, 60);
    EXPECT_EQ(Events->Releases, 0);
    // Stands in for the interval running out with no further move.
    FireSharedTimer();
    EXPECT_EQ(Events->Releases, 1);
    EXPECT_FALSE(SharedTimerRuns()); // once per pause in the movement
    W->MouseUp(mbLeft, 0, 20, 20);
    // The button's own release still reports, as the drag has moved the value from its start.
    EXPECT_EQ(Events->Releases, 2);
}

TEST_F(WheelFixture, MiddleClickResetsAndReleasesOnce) {
    Range(0, 1000, 10);
    W->SetDefaultValue(500);
    // The reset happens on the press and ends the drag state there and then, without raising
    // OnMouseUp. The real button release must then add no second Release.
    W->MouseDown(mbMiddle, ssMiddle, 20, 20);
    EXPECT_EQ(W->Value(), 500);
    EXPECT_EQ(Events->Changes, 1);
    EXPECT_EQ(Events->Releases, 1);
    EXPECT_EQ(W->DragState(), 0);
    EXPECT_FALSE(HiddenDrag.Running());
    EXPECT_EQ(Events->Ups, 0);
    W->MouseUp(mbMiddle, 0, 20, 20); // the real release: one OnMouseUp
    EXPECT_EQ(Events->Ups, 1);
    EXPECT_EQ(Events->Releases, 1);
}

// ---------------------------------------------------------------------------
TEST_F(WheelFixture, MouseWheelSteps) {
    struct Case {
        const char* Name;
        TShiftState Shift;
        Int32 Delta, From, Want;
    } cases[] = {
        {"notch", 0, 120, 500, 516},
        {"down", 0, -120, 500, 484},
        {"ctrl", ssCtrl, 120, 500, 508},
        {"shift", ssShift, 120, 500, 532},
        {"600 is one step", 0, 600, 500, 516},
        {"horizontal turns the other way", ssHorizontal, 120, 500, 484},
        {"pause stops the step", 0, 120, 590, 600},
        {"alt: next pause", ssAlt, 120, 10, 64},
        {"alt: past the last pause", ssAlt, 120, 700, 1000},
        {"alt: below", ssAlt, -120, 100, 64},
    };
    // One range and one pause list serve all rows. A step is 16 values, 8 with Ctrl and 32 with
    // Shift, and only the sign of Delta counts, not its size. From 590 a step would reach 606, so
    // the pause at 600 holds it. With Alt the wheel goes to the next pause, or to the end of the
    // range when none is left that way.
    Range(0, 1000);
    W->SetPauses({0, 64, 600});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Set before the counters are reset, so that just the wheel turn is counted.
        W->SetValue(c.From);
        Events->Reset();
        EXPECT_TRUE(W->DoMouseWheel(c.Shift, c.Delta, TPoint{}));
        EXPECT_EQ(W->Value(), c.Want);
        EXPECT_EQ(Events->Releases, 1);
    }
}

TEST_F(WheelFixture, MouseWheelIdleWhileAnyWindowHoldsTheCapture) {
    Range(0, 1000, 500);
    // The capture belongs to the root window, not to the wheel, and still blocks the turn. The
    // call reports it as handled all the same.
    SetCapture(Root->Handle());
    EXPECT_TRUE(W->DoMouseWheel(0, 120, TPoint{}));
    ReleaseCapture();
    EXPECT_EQ(W->Value(), 500);
    EXPECT_EQ(Events->Releases, 0);
}

namespace {
// Hands the window's wheel turns to the wheel, as a form that forwards them
// to the control under the pointer does.
struct TWheelForward : TObject {
    TWndMethod Old;
    TControl* Target = nullptr;
    void Proc(TMessage& M) {
        // Only CM_MOUSEWHEEL is diverted. The WM_ messages sent by the test go to Old first and
        // reach the target once they have become CM_MOUSEWHEEL.
        if (M.Msg == CM_MOUSEWHEEL) M.Result = Target->Perform(CM_MOUSEWHEEL, M.WParam, M.LParam);
        else Old(M);
    }
};
} // namespace

TEST_F(WheelFixture, HorizontalWheelMessageReachesTheWheelNegated) {
    Range(0, 1000, 500);
    TOwned<TWheelForward> fwd(New<TWheelForward>());
    // Saved before WindowProc is replaced; read afterwards, it would be Proc itself, and Old(M)
    // would recurse without end.
    fwd->Old = Root->WindowProc;
    fwd->Target = W;
    Root->WindowProc = TWndMethod(fwd.get(), &TWheelForward::Proc);
    const TPoint c = WheelCentre();
    // The high word of the first parameter is the turn, the low word the keys held, here none. The
    // position is in screen coordinates.
    SendMessageW(Root->Handle(), WM_MOUSEHWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(c.X, c.Y));
    EXPECT_EQ(W->Value(), 484);
    SendMessageW(Root->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(c.X, c.Y));
    EXPECT_EQ(W->Value(), 500);
    // Put back while fwd still lives, since the replaced procedure points into that object.
    Root->WindowProc = fwd->Old;
}

// ---------------------------------------------------------------------------
// Stepping with the extra buttons on the shared repeat timer.
TEST_F(WheelFixture, ExtraButtonSteppingIntervals) {
    struct Case {
        Int32 Max;
        Int32 First, Repeat;
    } cases[] = {{10, 240, 60}, {1000, 30, 30}};
    TFakeCursor cursor(POINT{WheelCentre().X, WheelCentre().Y});
    // A range of 11 values waits 240 before the first repeat and 60 between the later ones; with
    // 1001 values both are 30.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Max);
        Range(0, c.Max, 0);
        Events->Reset();
        W->MouseDown(mbX2, 0, 20, 20);
        EXPECT_EQ(W->Value(), 2); // the first step at once: MoveSpeed 32 / 16
        EXPECT_EQ(W->DragState(), 3);
        ASSERT_TRUE(SharedTimerRuns());
        EXPECT_EQ(SharedTimer->Interval, c.First);
        FireSharedTimer();
        EXPECT_EQ(W->Value(), 4);
        // The interval changes only once the first repeat has fired, so it has to be read again
        // here.
        EXPECT_EQ(SharedTimer->Interval, c.Repeat);
        FireSharedTimer();
        EXPECT_EQ(W->Value(), 6);
        W->MouseUp(mbX2, 0, 20, 20);
        EXPECT_FALSE(SharedTimerRuns());
        EXPECT_EQ(Events->Releases, 1);
        EXPECT_FALSE(HiddenDrag.Running());
    }
}

TEST_F(WheelFixture, ExtraButtonStepsAfterADragIgnoreItsStart) {
    Range(0, 100, 5);
    TFakeCursor cursor(POINT{WheelCentre().X, WheelCentre().Y});
    W->MouseDown(mbLeft, ssLeft, 20, 20);
    cursor.MoveBy(0, -2); // +4
    W->MouseMove(ssLeft, 20, 20);
    W->MouseUp(mbLeft, 0, 20, 20);
    ASSERT_EQ(W->Value(), 9);
    W->MouseDown(mbX1, 0, 20, 20); // 7
    FireSharedTimer(); // 5, the old start
    FireSharedTimer(); // and on
    // 9, 7, 5, 3. Had the drag left its start value of 5 behind, stepping would have stopped
    // there.
    EXPECT_EQ(W->Value(), 3);
    W->MouseUp(mbX1, 0, 20, 20);
}

TEST_F(WheelFixture, SteppingNeverPassesTheStartValue) {
    struct Case {
        Int32 From, Start, Dir, Want;
    } cases[] = {
        {9, 10, 1, 10},   // would reach 11
        {10, 10, 1, 10},  // already there: stays
        {12, 10, -1, 10}, // lands on it
        {20, 10, -1, 18}, // far away: a plain step
        {4, NoValue, 1, 6},
    };
    Range(0, 1000);
    // The start value acts as a stop only when a step would reach or pass it, or when the value is
    // already on it. NoValue means there is none. The step is called directly, without button or
    // timer; its size is 2, as with the extra buttons.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From << " to " << c.Start);
        W->SetValue(c.From);
        W->SetStart(c.Start);
        W->SetRepeat(c.Dir);
        Int32 interval = 30;
        W->RepeatStep(interval);
        EXPECT_EQ(W->Value(), c.Want);
    }
}

TEST_F(WheelFixture, StepToPauseOnEndlessRanges) {
    Range(0, 127, 100, wwEndless);
    W->StepToPause(1); // no pauses: nowhere to go
    EXPECT_EQ(W->Value(), 100);
    W->SetPauses({16, 64});
    // Nothing lies above 100, so the search goes on from the start of the range. On a plain range
    // it would have ended at Max.
    W->StepToPause(1);
    EXPECT_EQ(W->Value(), 16); // wrapped round
    W->SetValue(10);
    W->StepToPause(-1);
    EXPECT_EQ(W->Value(), 64);
}

// ---------------------------------------------------------------------------
TEST_F(WheelFixture, PauseOptionMakesTheDefaultThePause) {
    Range(0, 100, 10);
    W->SetDefaultValue(40);
    EXPECT_TRUE(W->Pauses().empty());
    // The option copies the default into the pause list at the moment it is set; setting the
    // default earlier left the list empty.
    W->SetOptions(W->Options() | wwPause);
    EXPECT_EQ(W->Pauses(), std::vector<Int32>{40});
    W->SetOptions(W->Options() & ~wwPause); // the list stays
    EXPECT_EQ(W->Pauses(), std::vector<Int32>{40});
}

TEST(VectorWheel, RulerTicks) {
    struct Case {
        Int32 Big, Small;
        size_t Count;
        Int32 BigTicks;
    } cases[] = {{8, 4, 33, 9}, {0, 5, 6, 0}, {8, 0, 9, 9}, {0, 0, 0, 0}, {-1, -1, 0, 0}};
    // 8 big steps of 4 small ones make 32 steps and so 33 ticks, 9 of them big. With no big steps
    // the small count spans the whole ruler: 5 steps, 6 ticks. Zero and negative counts mean none.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Big << "/" << c.Small);
        TOwned<TVectorProbe> v(New<TVectorProbe>(nullptr));
        v->SetRulerBigSteps(c.Big);
        v->SetRulerSmallSteps(c.Small);
        ASSERT_EQ(v->Ruler().size(), c.Count);
        Int32 big = 0;
        // A negative Len marks a big tick.
        for (const TRulerStep& t : v->Ruler()) big += t.Len < 0;
        EXPECT_EQ(big, c.BigTicks);
        if (c.Count) {
            EXPECT_EQ(v->Ruler().front().Pos, 0.0f);
            EXPECT_EQ(v->Ruler().back().Pos, 1.0f);
        }
    }
}

TEST(VectorWheel, RulerPauses) {
    struct Case {
        const char* Name;
        Int32 Max;
        TWheelOptions Options;
        std::vector<Int32> Want;
    } cases[] = {
        {"big ticks, halves to even", 100, wwRulerPauses, {12, 25, 38, 50, 62, 75, 88}},
        {"endless", 127, wwRulerPauses | wwEndless, {0, 16, 32, 48, 64, 80, 96, 112}},
        {"small ticks too", 32, wwRulerPauses_Small, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                                      20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}},
    };
    // On 0..100 the big ticks fall 12.5 apart: 12.5 becomes 12 and 37.5 becomes 38, and the two
    // ends are no pauses. The endless range has 128 values, so the ticks are 16 apart; 0 is a
    // pause there, and the last tick, which meets it, is not listed again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TOwned<TVectorProbe> v(New<TVectorProbe>(nullptr));
        v->SetMax(c.Max);
        v->SetOptions(c.Options);
        // The first argument picks the count, 0 for big and 1 for small, and the second sets it.
        // The small count keeps its default here, which puts the first big tick after the start at
        // index 4.
        v->SetRulerSteps(0, 8);
        EXPECT_EQ(v->Pauses(), c.Want);
        // The ticks moved onto whole values.
        if (c.Max == 100) { EXPECT_FLOAT_EQ(v->Ruler()[4].Pos, 0.12f); }
    }
    TOwned<TVectorProbe> none(New<TVectorProbe>(nullptr));
    none->SetMax(100);
    none->SetOptions(wwRulerPauses);
    none->SetRulerSteps(0, 0);
    // With both counts at 0 there are no ticks, so the option finds nothing to turn into pauses.
    none->SetRulerSteps(1, 0);
    EXPECT_TRUE(none->Pauses().empty());
}

TEST(VectorWheel, AutomaticRailColourFollowsTheParent) {
    struct Case {
        TColor Parent, Want;
    } cases[] = {{0xFFFFFF, 0xF8F8F8}, {0x000000, 0x000000}, {0x0000FF, 0x0000FD}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.Parent);
        TOwned<TPaintRootWindow> root(New<TPaintRootWindow>(nullptr));
        root->SetColor(c.Parent);
        TVectorProbe* v = New<TVectorProbe>(root.get());
        v->SetVectorOptions(vwAutoRailColor);
        // A colour set by hand gives way to the automatic one on insertion.
        v->SetRailColor(0x123456);
        v->SetParent(root.get()); // the colour is taken at insertion
        EXPECT_EQ(v->RailColor(), c.Want);
        EXPECT_FALSE(v->IsRailColorStored());
        // A later change of the parent's colour has to come through without inserting the wheel
        // again.
        root->SetColor(0xFFFFFF);
        EXPECT_EQ(v->RailColor(), 0xF8F8F8);
    }
}
