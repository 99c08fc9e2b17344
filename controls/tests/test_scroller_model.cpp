// The scroll bar's value model: constraining, the span setter, the range
// invariants, smoothing and inertia on the fake animation timer and clock,
// the elastic margin, the knob length and the page snap.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "CommonQuickControls_Scroller.h"
#include "EventLog.h"
#include "FakeAnimTimer.h"
#include "PaintRootKit.h"
#include "QuickAnimTimer.h"
#include "QuickControlHooks.h"

using namespace lctest;

namespace {
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
// Two to the power of -20, so it has an exact double value. It is the distance to the target that
// a glide without nbInteger must still exceed on its next to last step.
constexpr double Threshold = 1.0 / 1048576.0;

// The time in milliseconds that the control sees through AnimTimerClock. Only assignments in the
// tests move it: ticking the fake timer leaves it alone, so sample and release times stay exact.
Cardinal ClockNow = 0;
Cardinal FakeClock() { return ClockNow; }

// Its handlers are members of the bar itself, so no separate receiver has to outlive it. The
// destructor is protected, so a bar can't be a local variable and goes through FreeAndNil.
class TScroller : public TQuickScroller {
  public:
    using TQuickScroller::TQuickScroller;
    std::vector<double> Shown; // the display position at each OnChange
    void Changed(TObject*) { Shown.push_back(GetDisplayPosition()); }
    // Asks for more than the 198-pixel track can hold, so that the table can check the limit.
    void KnobTo300(TObject*, Int32& W) { W = 300; }

  protected:
    ~TScroller() override = default;
};


// Timer is a member, so it is in place before SetUp makes the bar and still there when TearDown
// frees it. A bar that is freed in mid-glide therefore leaves the fake timer, not the real one.
class ScrollerModel : public testing::Test {
  public:
    TWithFakeAnimTimer Timer;
    Cardinal (*SavedClock)() = nullptr;
    TScroller* Bar = nullptr;
    TNotifyLog Released;

    void SetUp() override {
        // The hook is a global pointer, so the old value is kept first and put back in TearDown
        // for the tests that follow.
        SavedClock = AnimTimerClock;
        AnimTimerClock = FakeClock;
        ClockNow = 1000;
        Bar = New<TScroller>(nullptr);
        Bar->SetBounds(0, 0, 200, 20);
        Bar->OnChange = TNotifyEvent(Bar, &TScroller::Changed);
        Bar->OnRelease = Released.Event();
        Bar->UpdateLayout();
    }
    void TearDown() override {
        // The bar goes first, while the fake clock is still installed.
        FreeAndNil(Bar);
        AnimTimerClock = SavedClock;
    }
    // Ticks until nothing is registered; the number of ticks.
    int RunTimer(int Limit = 2000) {
        int n = 0;
        while (!Timer.Fake.Ticks.empty() && n < Limit) {
            Timer.Fake.Tick(16);
            ++n;
        }
        return n;
    }
    // The movable range lies inside the full range, and the selection's end, not just its start,
    // stays at or below Max. The isfinite checks matter because one NaN that got in would spread
    // through the later arithmetic.
    void ExpectInvariants() {
        EXPECT_LE(Bar->Min(), Bar->MoveMin());
        EXPECT_LE(Bar->MoveMin(), Bar->MoveMax());
        EXPECT_LE(Bar->MoveMax(), Bar->Max());
        EXPECT_TRUE(std::isfinite(Bar->Position()));
        EXPECT_TRUE(std::isfinite(Bar->SelLength()));
        EXPECT_LE(Bar->Position(), Bar->Max() - Bar->SelLength());
        EXPECT_GE(Bar->Position(), Bar->Min());
        EXPECT_EQ(Bar->Enabled(), Bar->Max() > Bar->Min());
        EXPECT_TRUE(std::isfinite(Bar->GetDisplayPosition()));
    }
};

// Every case starts from 50, so a result of 50 for NaN means the value was refused. Infinity is
// not refused but goes to the nearer end. With nbEndless a value past one end lands on the other
// end and is not taken modulo the range: 120 gives 0, not 20.
TEST_F(ScrollerModel, ConstrainsPlacedValues) {
    struct Case {
        TNumBarOptions Options;
        double Value, Expected;
    } cases[] = {
        {0, 120, 100},           {0, -5, 0},           {0, 42.5, 42.5},         {nbEndless, 120, 0},
        {nbEndless, -5, 100},    {nbInteger, 2.6, 3},  {nbInteger, 2.4, 2},     {0, Inf, 100},
        {0, -Inf, 0},            {0, NaN, 50},         {nbInteger, NaN, 50},    {nbEndless, Inf, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "options " << c.Options << " value " << c.Value);
        Bar->SetOptions(c.Options | nbHideArrows);
        Bar->SetPosition(50);
        Bar->SetPosition(c.Value);
        EXPECT_EQ(Bar->Position(), c.Expected);
        Bar->Shown.clear();
    }
    EXPECT_TRUE(Bar->Shown.empty()); // SetPosition never notifies
}

TEST_F(ScrollerModel, SpanNotifiesOnlyOnChangeAndKeepsInside) {
    Bar->SetPositionEx(10, true, 0);
    EXPECT_EQ(Bar->Shown.size(), 1u);
    Bar->SetPositionEx(10, true, 0);
    // The difference can miss 10 by a rounding error at most, which must not count as a change.
    Bar->SetPositionEx(10.0000001 - 0.0000001, true, 0);
    EXPECT_EQ(Bar->Shown.size(), 1u);
    Bar->SetPositionEx(20, false, 0);
    EXPECT_EQ(Bar->Shown.size(), 1u);
    EXPECT_EQ(Bar->Position(), 20);

    Bar->SetOptions(nbCanSelect | nbHideArrows);
    Bar->SetMoveRange(20, 80);
    // With flag 0x10 both ends are cut to the movable range 20..80: 70 + 30 would end at 100, so
    // the length becomes 10, and 5 + 10 lies wholly below 20, so nothing is left. Without it the
    // length is kept and only Max counts: 95 + 30 moves back to 70 to end at 100. The last case
    // needs the one before it: NaN keeps the position 70, and the infinite length is cut at 80.
    struct Case {
        double V, L;
        int Flags;
        double Pos, Len;
    } cases[] = {
        {70, 30, 0x10, 70, 10}, {5, 10, 0x10, 20, 0},  {30, 20, 0x10, 30, 20},
        {70, 30, 0, 70, 30},    {95, 30, 0, 70, 30},   {NaN, Inf, 0x10, 70, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.V << " + " << c.L << " flags " << c.Flags);
        Bar->SetSpan(c.V, c.L, true, c.Flags);
        EXPECT_EQ(Bar->Position(), c.Pos);
        EXPECT_EQ(Bar->SelLength(), c.Len);
    }
}

// A, B and S are the lower bound, the upper bound and the smallest selection. Reversed bounds
// collapse onto the first one, they are not swapped. The elastic margin widens Min and Max only,
// so the movable range stays as it was asked for.
TEST_F(ScrollerModel, RangeKeepsItsInvariants) {
    struct Case {
        TNumBarOptions Options;
        double A, B, S;
        double Min, Max, MoveMin, MoveMax;
    } cases[] = {
        {0, 0, 100, 0, 0, 100, 0, 100},
        {0, 5, 5, 0, 5, 5, 5, 5},                            // empty: disabled
        {0, 10, 0, 0, 10, 10, 10, 10},                       // reversed bounds
        {nbCanSelect, 0, 10, 20, 0, 20, 0, 20},              // widened to the minimum selection
        {nbAutoElastic, 0, 100, 0, -300, 400, 0, 100},       // margin in value units
        {nbAutoElastic, 5, 5, 0, 5, 5, 5, 5},                // no margin for an empty range
        {0, NaN, 50, 0, 0, 100, 0, 100},                     // refused
        {0, 0, Inf, 0, 0, 100, 0, 100},                      // refused
        {0, -1e300, 1e300, 0, -1e300, 1e300, -1e300, 1e300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "options " << c.Options << " " << c.A << ".." << c.B);
        Bar->SetOptions(c.Options | nbHideArrows);
        // Going back to 0..100 makes a refused range visible as the old one. Position 70 lies
        // outside several of the new ranges, so the range change itself has to pull it in.
        Bar->SetRangeEx(0, 100, 0);
        Bar->SetPosition(70);
        Bar->SetRangeEx(c.A, c.B, c.S);
        EXPECT_EQ(Bar->Min(), c.Min);
        EXPECT_EQ(Bar->Max(), c.Max);
        EXPECT_EQ(Bar->MoveMin(), c.MoveMin);
        EXPECT_EQ(Bar->MoveMax(), c.MoveMax);
        ExpectInvariants();
        for (double v : {-Inf, -1e300, 0.0, 3e299, 1e300, Inf, NaN}) {
            Bar->SetPositionEx(v, true, 0x13);
            ExpectInvariants();
            const Int32 px = Bar->ValueToPixel(Bar->Position());
            // One pixel of slack on either side of the track. The bound matters most for the huge
            // range, where a careless conversion from double to Int32 would overflow.
            EXPECT_GE(px, Bar->TrackStart() - 1);
            EXPECT_LE(px, Bar->TrackStart() + Bar->TrackLength());
            EXPECT_TRUE(std::isfinite(Bar->PixelToValue(px)));
        }
        // A movable range with a NaN bound may not disturb the order of the four limits.
        Bar->SetMoveRange(NaN, 1);
        ExpectInvariants();
    }
}

// Position() jumps to the target at once and only the displayed position lags behind. The count
// starts at 1 because the first step runs inside SetPositionEx, before any tick of the fake timer.
TEST_F(ScrollerModel, SmoothingNotifiesOncePerTickUntilClose) {
    Bar->SetSmoothingTime(350);
    Bar->SetPositionEx(50, true, 1);
    EXPECT_EQ(Bar->Position(), 50);
    ASSERT_TRUE(Bar->SmoothingRunning());
    ASSERT_EQ(Bar->Shown.size(), 1u); // the first tick runs at once
    size_t ticks = 1;
    while (Bar->SmoothingRunning() && ticks < 1000) {
        Timer.Fake.Tick(16);
        ++ticks;
        ASSERT_EQ(Bar->Shown.size(), ticks);
    }
    ASSERT_FALSE(Bar->SmoothingRunning());
    EXPECT_GT(ticks, 5u);
    EXPECT_TRUE(Timer.Fake.Ticks.empty());
    // After the glide the stored display value is the NotSmoothed marker, and GetDisplayPosition
    // answers with the real position instead.
    EXPECT_EQ(Bar->DisplayedPosition(), TQuickScroller::NotSmoothed);
    // The shown value glides up to the target and stops within the threshold.
    for (size_t i = 1; i < Bar->Shown.size(); ++i) EXPECT_GT(Bar->Shown[i], Bar->Shown[i - 1]);
    EXPECT_GT(Bar->Shown.front(), 0);
    EXPECT_LT(Bar->Shown.front(), 50);
    // The entry before the last still belongs to the glide, so the closing jump onto the target is
    // at most half a unit.
    EXPECT_LE(std::abs(Bar->Shown[Bar->Shown.size() - 2] - 50), 0.5);
    EXPECT_EQ(Bar->GetDisplayPosition(), 50);

    // A plain move ends the glide at once without notification.
    Bar->Shown.clear();
    // This starts a new glide from 50 and notifies once for its first step. The silent move to 20
    // then has to end the glide and leave that count at 1.
    Bar->SetPositionEx(10, true, 1);
    Bar->SetPositionEx(20, false, 0);
    EXPECT_FALSE(Bar->SmoothingRunning());
    EXPECT_EQ(Bar->Shown.size(), 1u);
}

// Guards against stopping too early, where the test before guards against stopping too far away.
// With nbInteger half a unit is close enough, since the remainder no longer changes the rounded
// value.
TEST_F(ScrollerModel, SmoothingStopsWithinTheThreshold) {
    struct Case {
        TNumBarOptions Options;
        double Threshold;
    } cases[] = {{0, Threshold}, {nbInteger, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Options);
        Bar->SetOptions(c.Options | nbHideArrows);
        Bar->SetSmoothingTime(350);
        Bar->SetPosition(0);
        std::vector<double> seen;
        Bar->SetPositionEx(80, true, 1);
        while (Bar->SmoothingRunning()) {
            // Read before the tick, so the last entry is the value from which the final tick
            // decided to stop.
            seen.push_back(Bar->DisplayedPosition());
            Timer.Fake.Tick(16);
        }
        ASSERT_GE(seen.size(), 2u);
        EXPECT_GT(80 - seen.back(), c.Threshold); // still gliding on the tick before the stop
    }
}

// The fixture leaves the smoothing time unset, so the first move tests the default. Either way the
// bar notifies once with the final value and registers nothing on the timer.
TEST_F(ScrollerModel, NoSmoothingWithTimeZeroOrZeroFactor) {
    Bar->SetPositionEx(50, true, 1);
    EXPECT_EQ(Bar->Shown, std::vector<double>{50});
    EXPECT_TRUE(Timer.Fake.Ticks.empty());
    // The factor is a global shared by all bars, so it is put back before the checks.
    const Int32 saved = SmoothingFactor;
    SmoothingFactor = 0;
    Bar->SetSmoothingTime(350);
    Bar->SetPositionEx(60, true, 1);
    SmoothingFactor = saved;
    EXPECT_EQ(Bar->Shown, (std::vector<double>{50, 60}));
    EXPECT_TRUE(Timer.Fake.Ticks.empty());
}

// The sign is a switch and the size is still the time: -350 glides the length along with the
// position. Just after the call the displayed length is strictly between the old 0 and the new 20,
// though SelLength() is to report 20.
TEST_F(ScrollerModel, NegativeSmoothingTimeSmoothsTheLengthToo) {
    Bar->SetOptions(nbCanSelect | nbHideArrows);
    Bar->SetSmoothingTime(-350);
    Bar->SetSpan(30, 20, true, 1);
    EXPECT_TRUE(Bar->SmoothingRunning());
    EXPECT_LT(Bar->DisplayedLength(), 20);
    EXPECT_GT(Bar->DisplayedLength(), 0);
    EXPECT_LT(RunTimer(), 2000);
    EXPECT_EQ(Bar->Position(), 30);
    EXPECT_EQ(Bar->SelLength(), 20);
    EXPECT_EQ(Bar->DisplayedLength(), TQuickScroller::NotSmoothed);
}

TEST_F(ScrollerModel, InertiaFromReleaseTiming) {
    Bar->SetRangeEx(0, 10000, 0);
    // The speed falls to one hundredth over the inertia time. One frame of 16 ms with 500 ms thus
    // multiplies it by 0.01 to the power of 0.032, about 0.863.
    const double decay = std::exp(std::log(0.01) * 16 / 500.0);
    // The 30 units are 1050 - 1020. Released 40 ms after the first sample, that is 30 / 40 * 16 =
    // 12 units per frame. The divisor grows faster than the time does, 130 for 70 ms and 3650 for
    // 230 ms, so a pause before the release makes the throw much weaker. A single sample gives no
    // speed at all.
    struct Case {
        const char* Name;
        bool SecondSample;
        Cardinal Release; // ms after the first sample
        double Speed; // units per frame
    } cases[] = {
        {"10 ms after a single sample", false, 10, 0},
        {"10 ms after the last sample", true, 40, 30.0 / 40 * 16},
        {"40 ms after the last sample", true, 70, 30.0 / 130 * 16},
        {"200 ms after the last sample", true, 230, 30.0 / 3650 * 16},
    };
    std::vector<double> throws;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Bar->SetInertiaTime(0);
        Bar->SetPosition(1000);
        Bar->SetInertiaTime(500);
        ClockNow = 5000;
        // Flag 2 marks a move whose time and place count for the throw.
        Bar->SetPositionEx(1020, true, 2);
        if (c.SecondSample) {
            ClockNow = 5010; // too soon: not sampled
            Bar->SetPositionEx(1030, true, 2);
            ClockNow = 5030;
            Bar->SetPositionEx(1050, true, 2);
        }
        const double released = Bar->Position();
        ClockNow = 5000 + c.Release;
        Released.Senders.clear();
        Bar->KnobReleased();
        EXPECT_EQ(Released.Senders.size(), 1u);
        EXPECT_EQ(Bar->InertiaRunning(), c.Speed != 0);
        // A speed of 12 moves the bar by 12 * 0.863, about 10.36, inside KnobReleased, so the
        // speed decays before the first step is added.
        EXPECT_NEAR(Bar->Position() - released, c.Speed * decay, 1e-9); // the first step runs at once
        RunTimer();
        EXPECT_FALSE(Bar->InertiaRunning());
        throws.push_back(Bar->Position() - released);
    }
    EXPECT_EQ(throws[0], 0);
    EXPECT_GT(throws[1], throws[2]);
    EXPECT_GT(throws[2], 4 * throws[3]);
    EXPECT_GT(throws[3], 0);
    // A new position stops a running inertia.
    Bar->SetPosition(1000);
    ClockNow = 6000;
    Bar->SetPositionEx(1020, true, 2);
    ClockNow = 6030;
    Bar->SetPositionEx(1050, true, 2);
    ClockNow = 6040;
    Bar->KnobReleased();
    ASSERT_TRUE(Bar->InertiaRunning());
    // A move from elsewhere must win over the throw. If the timer entry survived, the next tick
    // would push the bar away from 10.
    Bar->SetPositionEx(10, true, 0);
    EXPECT_FALSE(Bar->InertiaRunning());
    EXPECT_TRUE(Timer.Fake.Ticks.empty());
}

TEST_F(ScrollerModel, ElasticMarginCompressesAndSpringsBack) {
    Bar->SetOptions(nbElastic | nbAutoElastic | nbHideArrows);
    Bar->SetRange(0, 100);
    ASSERT_EQ(Bar->Min(), -300);
    // The limit that the shown overshoot approaches: about 58.9 units for a margin of 300, however
    // far the knob is dragged.
    const double bound = 3.141592653589793 / 16 * 300;
    for (double v : {-1.0, -30.0, -150.0, -300.0, 101.0, 130.0, 400.0}) {
        SCOPED_TRACE(v);
        Bar->SetPositionEx(v, true, 3);
        // The margin is real for Position(), which keeps the raw value. Only the displayed value
        // is compressed.
        EXPECT_EQ(Bar->Position(), v);
        const double shown = Bar->GetDisplayPosition();
        if (v < 0) {
            EXPECT_LT(shown, 0);
            EXPECT_GT(shown, v);
            EXPECT_LT(-shown, bound);
        } else {
            EXPECT_GT(shown, 100);
            EXPECT_LT(shown, v);
            EXPECT_LT(shown - 100, bound);
        }
        // The knob itself stays at the edge of the movable range. KnobPos counts from the start of
        // the track while ValueToPixel counts from the bar, hence the subtraction.
        EXPECT_EQ(Bar->KnobPos(), Bar->ValueToPixel(v < 0 ? 0 : 100) - Bar->TrackStart());
    }
    // The loop ended at 400, the far end of the margin: atan(4) is about 1.326, times 37.5 gives
    // 49.7, so 149.7 is shown.
    EXPECT_NEAR(Bar->GetDisplayPosition(), 100 + std::atan(4.0) * 37.5, 1e-9);

    // Released in the margin: back to the edge, gliding with the smoothing.
    Bar->SetPositionEx(-30, true, 3);
    Bar->KnobReleased();
    EXPECT_EQ(Bar->Position(), 0);
    Bar->SetPositionEx(130, true, 3);
    // Turned on only after the bar stands at 130, so that the way back is the only glide recorded.
    Bar->SetSmoothingTime(350);
    Bar->Shown.clear();
    Bar->KnobReleased();
    EXPECT_EQ(Bar->Position(), 100);
    EXPECT_TRUE(Bar->SmoothingRunning());
    RunTimer();
    ASSERT_GE(Bar->Shown.size(), 3u);
    EXPECT_GT(Bar->Shown.front(), 100);
    EXPECT_EQ(Bar->GetDisplayPosition(), 100);

    // Inertia into the margin decays in at most 250 ms.
    Bar->SetSmoothingTime(0);
    Bar->SetInertiaTime(2000);
    ClockNow = 9000;
    Bar->SetPositionEx(-10, true, 2);
    ClockNow = 9030;
    Bar->SetPositionEx(-30, true, 2);
    ClockNow = 9040;
    Bar->KnobReleased();
    // From -10 to -30 in 40 ms is -8 units per frame. Inside the margin 250 ms replaces the 2000
    // set above, so the factor is about 0.745 and the first step ends near -35.96.
    EXPECT_NEAR(Bar->Position(), -30 - 8 * std::exp(std::log(0.01) * 16 / 250.0), 1e-9);
    RunTimer();
    EXPECT_EQ(Bar->Position(), 0); // sprung back when the throw ended
}

TEST_F(ScrollerModel, KnobLengthTable) {
    ASSERT_EQ(Bar->TrackStart(), 1);
    ASSERT_EQ(Bar->TrackLength(), 198);
    // The knob may overlap the track by two pixels in all, so its travel is 198 - (length - 2).
    // One to one means a pixel per unit: a range of 100 needs a travel of 100, which leaves a
    // length of 100. An empty range needs no travel and gives 200, the same limit that cuts the
    // event's 300.
    struct Case {
        const char* Name;
        TNumBarOptions Options;
        double MoveMin, MoveMax;
        bool Override;
        Int32 Length;
    } cases[] = {
        {"minimum 22", 0, 0, 100, false, 22},
        {"by range", 0, 0, 3, false, 50},
        {"one to one", nb1To1KnobWidth, 0, 100, false, 100},
        {"reversed: no minimum", nbReversed, 0, 100, false, 2},
        {"snapped to 3", nbSnapKnobWidth, 0, 3, false, 49},
        {"event, limited to the track", 0, 0, 100, true, 200},
        {"one to one, empty movable range", nb1To1KnobWidth, 50, 50, false, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The empty event takes the handler of an earlier case away again.
        Bar->OnSetKnobWidth = c.Override ? TSetKnobWidth(Bar, &TScroller::KnobTo300) : TSetKnobWidth();
        Bar->SetOptions(c.Options | nbHideArrows);
        Bar->SetRange(0, 100);
        Bar->SetMoveRange(c.MoveMin, c.MoveMax);
        EXPECT_EQ(Bar->KnobLength(), c.Length);
        EXPECT_EQ(Bar->KnobReduction(), c.Length - 2);
        EXPECT_TRUE(std::isfinite(Bar->PixelToValue(150)));
        // A knob filling the track leaves every pixel at MoveMin.
        EXPECT_EQ(Bar->PixelToValue(Bar->ValueToPixel(c.MoveMax)), c.Length == 200 ? c.MoveMin : c.MoveMax);
    }
    Bar->OnSetKnobWidth = TSetKnobWidth();
    Bar->SetOptions(nbHideArrows);
    Bar->SetMoveRange(0, 100);
    // The minimum length of 22 leaves a travel of 178, so the last position is 1 + 178, and the
    // middle is 89 counted from the start of the track.
    EXPECT_EQ(Bar->ValueToPixel(100), 179);
    EXPECT_EQ(Bar->ValueToPixel(0), 1);
    EXPECT_TRUE(Bar->KnobVisible());
    Bar->SetPositionEx(50, false, 0);
    EXPECT_EQ(Bar->KnobPos(), 89);
    // Page tabs wider than the bar leave no arrows, not a huge width.
    Bar->SetOptions(nbPages | nbHideArrows);
    EXPECT_EQ(Bar->ArrowsWidth(), 0);
}

// Flag 8 makes the move snap to the nearest multiple of the page size, here 10, if the options ask
// for it: 37 goes up to 40 and 34 down to 30. Without either option 37 stays.
TEST_F(ScrollerModel, PageSnapOnRelease) {
    struct Case {
        TNumBarOptions Options;
        double PageSize, From, To;
    } cases[] = {
        {nbSnapToPage, 10, 37, 40}, {nbPages, 10, 34, 30}, {0, 10, 37, 37},
        {nbSnapToPage, 0, 37, 40},  {nbPages, NaN, 34, 30}, {nbSnapToPage, -5, 37, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Options << " page " << c.PageSize);
        Bar->SetPageSize(10);
        Bar->SetPageSize(c.PageSize); // refused unless positive
        Bar->SetOptions(c.Options | nbHideArrows);
        Bar->SetPosition(c.From);
        // The value is the one already set, so the snap has to happen even when the position
        // passed in is no change.
        Bar->SetPositionEx(c.From, true, 8);
        EXPECT_EQ(Bar->Position(), c.To);
        EXPECT_EQ(Bar->PageSize(), 10);
    }
    // Each of these is refused, which leaves the line size at its initial 1.
    for (double v : {0.0, -1.0, NaN, Inf}) Bar->SetLineSize(v);
    EXPECT_EQ(Bar->LineSize(), 1);
    Bar->SetLineSize(2.5);
    EXPECT_EQ(Bar->LineSize(), 2.5);
}
} // namespace

namespace {
TEST_F(ScrollerModel, SelectionIsOrderedAndAtLeastSelMin) {
    Bar->SetOptions(nbCanSelect | nbHideArrows);
    Bar->SetRangeEx(0, 100, 10);
    ASSERT_EQ(Bar->SelMin(), 10);
    // A selection that is too short grows around its middle: 50..52 has its middle at 51 and
    // becomes 46..56. If that would pass the end it is moved back whole, so 98..99 becomes 90..100
    // and not 93.5..103.5. Bounds outside the range are cut, and reversed ones are swapped.
    struct Case {
        double A, B, Pos, Len;
    } cases[] = {
        {20, 60, 20, 40}, {60, 20, 20, 40}, {50, 52, 46, 10}, {-20, 150, 0, 100}, {98, 99, 90, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.A << ".." << c.B);
        Bar->SetSelection(c.A, c.B, false, 0);
        EXPECT_EQ(Bar->Position(), c.Pos);
        EXPECT_EQ(Bar->SelLength(), c.Len);
        ExpectInvariants();
    }
    // Without selection the minimum is dropped.
    Bar->SetOptions(nbHideArrows);
    EXPECT_EQ(Bar->SelMin(), 0);
    EXPECT_EQ(Bar->SelLength(), 0);
    // The destructor leaves nothing on the shared timer.
    Bar->SetSmoothingTime(350);
    // Leaves a glide running on purpose, and the assertion below proves it is registered. An entry
    // that outlived the bar would call into freed memory on the next tick. FreeAndNil also clears
    // Bar, so TearDown has nothing left to free.
    Bar->SetPositionEx(80, true, 1);
    ASSERT_FALSE(Timer.Fake.Ticks.empty());
    FreeAndNil(Bar);
    EXPECT_TRUE(Timer.Fake.Ticks.empty());
}
} // namespace
