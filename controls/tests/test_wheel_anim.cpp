// What runs over time or comes from touch: value smoothing and highlight
// fades on the fake animation timer, touch drags with fake contacts,
// gestures, and the "High Visibility" setting.
#include <gtest/gtest.h>

#include <cmath>

#include "FakeTouch.h"
#include "GUISettings.h"
#include "WheelTestKit.h"

using namespace lctest;

namespace {
// Steps a probe wheel through time by hand: a test changes a value, a press or a hover, calls
// Fake().Tick to let a frame pass, then reads VisualPos or FXLevel. Wheel and tests meet in the
// globals AnimTimer, SmoothingFactor and FancyAnimations, so a change to one has to be undone by
// the test or the fixture. A running animation keeps a method in Fake().Ticks, and an empty list
// is how the tests see that it has finished. The touch tests edit fake contacts and call DoTouch
// to make the wheel read them. The registry test at the end needs no wheel and so no fixture.
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);

// A timer that takes no method.
struct TRefusingTimer : TFakeAnimTimer {
    // Zero is the refusal. No tick will follow it, so the wheel has to show its end state at once.
    std::int32_t AddTick(const TAnimMethod*) override { return 0; }
};

class AnimFixture : public WheelFixture {
  public:
    // As a member it is built before SetUp and destroyed after TearDown, so the base fixture's own
    // set-up and clean-up run with it in place too.
    TWithFakeAnimTimer Timer;
    // Read while the fixture is constructed, before SetUp or a test changes the globals.
    Int32 SavedFactor = SmoothingFactor, SavedLevel = FancyAnimations;
    void SetUp() override {
        WheelFixture::SetUp();
        // Factor 128 with a frame of 16 gives a coefficient of about 0.4148, the share of the
        // remaining way covered in one tick. The positions expected in the smoothing tests rest on
        // this pair.
        SetSmoothingFactor(128);
        SetAnimFrameInterval(16);
    }
    void TearDown() override {
        WheelFixture::TearDown();
        SetSmoothingFactor(SavedFactor);
        FancyAnimations = SavedLevel;
    }
    TFakeAnimTimer& Fake() { return Timer.Fake; }
};
} // namespace

// ---------------------------------------------------------------------------
TEST_F(AnimFixture, SmoothingCoefficient) {
    EXPECT_NEAR(AnimSmoothingCoef, 0.4148, 0.00005);
    // Zero and negative factors give 1, the whole way in one step.
    for (Int32 f : {0, -5}) {
        SetSmoothingFactor(f);
        EXPECT_EQ(AnimSmoothingCoef, 1.0f);
    }
}

TEST_F(AnimFixture, SmoothingAimsAtTheNewestValue) {
    Range(0, 1000);
    ASSERT_TRUE(W->Options() & wwSmoothing); // more than 32 values
    W->SetValue(1000);
    EXPECT_EQ(W->VisualPos(), 0.0);
    EXPECT_EQ(Fake().Ticks.size(), 1u);
    W->SetValue(500); // the running tick aims anew
    EXPECT_EQ(Fake().Ticks.size(), 1u);
    Fake().Tick(16);
    // One tick covers 0.4148 of the way from 0 to 0.5, about 0.2074. A tick still aiming at 1000
    // would have reached 0.4148.
    EXPECT_NEAR(W->VisualPos(), 0.5 * 0.4148, 0.0001);
    Fake().Periods = 0; // no frame period elapsed: nothing moves
    const Double before = W->VisualPos();
    Fake().Tick(0);
    EXPECT_EQ(W->VisualPos(), before);
    Fake().Periods = 1;
    // The limit of 40 keeps a tick that does not end from hanging the test. The distance left
    // shrinks by a factor of 0.5852 per tick and would only creep towards zero, so the exact 0.5
    // below needs a final snap.
    for (int i = 0; i < 40 && !Fake().Ticks.empty(); ++i) Fake().Tick(16);
    EXPECT_TRUE(Fake().Ticks.empty());
    EXPECT_EQ(W->VisualPos(), 0.5); // lands on the value
}

TEST_F(AnimFixture, SmoothingDrawsAtOnceWhenItCannotRun) {
    struct Case {
        const char* Name;
        Int32 Factor;
        bool Refuse;
    } cases[] = {{"factor 0", 0, false}, {"negative factor", -1, false}, {"timer refuses", 128, true}};
    TRefusingTimer refusing;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Range(0, 1000);
        SetSmoothingFactor(c.Factor);
        // The factor is 128 in this row, so the refusal alone is what prevents smoothing.
        if (c.Refuse) AnimTimer = &refusing;
        W->SetValue(250);
        EXPECT_EQ(W->VisualPos(), 0.25);
        EXPECT_TRUE(Fake().Ticks.empty());
        // Must happen before the next row, and before the refusing timer goes out of scope while
        // AnimTimer still points to it.
        AnimTimer = &Fake();
    }
}

TEST_F(AnimFixture, EndlessSmoothingTakesTheShorterWayRound) {
    Range(0, 99, 95, wwEndless);
    // The two ends of an endless range meet, so the fraction is taken over 100 values, not 99: 95
    // / 100.
    ASSERT_DOUBLE_EQ(W->VisualPos(), 0.95);
    W->SetValue(5);
    Fake().Tick(16);
    EXPECT_NEAR(W->VisualPos(), 0.95 + 0.1 * 0.4148, 0.0001); // forward, toward 1.0
    // On its way from 0.95 to 0.05 the position passes 1.0 and has to wrap to 0 there.
    for (int i = 0; i < 40 && !Fake().Ticks.empty(); ++i) Fake().Tick(16);
    EXPECT_DOUBLE_EQ(W->VisualPos(), 0.05);
}

// ---------------------------------------------------------------------------
TEST_F(AnimFixture, HighlightJumpsWithoutFancyAnimations) {
    FancyAnimations = 0;
    Range(0, 100);
    W->SetPressed(true);
    EXPECT_EQ(W->FXLevel(), 1.0f);
    W->SetPressed(false);
    EXPECT_EQ(W->FXLevel(), 0.0f);
}

TEST_F(AnimFixture, HighlightFadesAndStaysOffWhenShownDisabled) {
    Range(0, 100);
    W->SetPressed(true);
    // Five frames are enough to start the fade but not to finish it, which tells a fade from a
    // jump.
    for (int i = 0; i < 5; ++i) Fake().Tick(16);
    const Single partway = W->FXLevel();
    EXPECT_GT(partway, 0.0f);
    EXPECT_LT(partway, 1.0f);
    for (int i = 0; i < 100; ++i) Fake().Tick(16);
    EXPECT_EQ(W->FXLevel(), 1.0f);
    EXPECT_TRUE(Fake().Ticks.empty());
    W->SetPressed(false);
    for (int i = 0; i < 200; ++i) Fake().Tick(16);
    EXPECT_EQ(W->FXLevel(), 0.0f);

    // With this option a press must not raise the level, however many frames pass.
    W->SetOptions(W->Options() | wwShowDisabled);
    W->SetPressed(true);
    for (int i = 0; i < 50; ++i) Fake().Tick(16);
    EXPECT_EQ(W->FXLevel(), 0.0f);
}

TEST_F(AnimFixture, HighlightWithoutTimerShowsItsEnd) {
    Range(0, 100);
    TRefusingTimer refusing;
    AnimTimer = &refusing;
    W->SetPressed(true);
    EXPECT_EQ(W->FXLevel(), 1.0f);
    W->SetPressed(false);
    EXPECT_EQ(W->FXLevel(), 0.0f);
    AnimTimer = &Fake();
}

TEST_F(AnimFixture, BlinkingPulses) {
    struct Case {
        const char* Name;
        TFXWhen When;
        TFXBlink Blink;
        bool Hover, Press;
    } cases[] = {{"on over while hovering", FX_OnOver, FX_BlinkOnOver, true, false},
                 {"on press while pressed", FX_OnPress, FX_BlinkOnPress, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Range(0, 100);
        W->SetFXWhen(c.When);
        W->SetFXBlink(c.Blink);
        if (c.Hover) W->Perform(CM_MOUSEENTER, 0, 0);
        if (c.Press) W->SetPressed(true);
        // Both start at the opposite end, so the first level sampled replaces them.
        Single lo = 1, hi = 0;
        Int32 turns = 0;
        Single prev = W->FXLevel();
        bool rising = true;
        for (int i = 0; i < 400; ++i) {
            Fake().Tick(16);
            const Single l = W->FXLevel();
            // The first 61 frames are left out: the rise from 0 would otherwise count as the
            // lowest point of the pulse.
            if (i > 60) {
                lo = std::min(lo, l);
                hi = std::max(hi, l);
            }
            // True when the level falls while it was rising, or stops falling while it was
            // falling. Either one is a turn.
            if ((l < prev) == rising) {
                rising = !rising;
                ++turns;
            }
            prev = l;
        }
        EXPECT_GE(turns, 4);
        // The pulse turns close to the ends without touching them: the low point lies between
        // 0.9/64 and 1/64, the high point from 63/64 to just under 1.
        EXPECT_GE(lo, 1.0f / 64 * 0.9f);
        EXPECT_LE(lo, 1.0f / 64);
        EXPECT_GE(hi, 63.0f / 64);
        EXPECT_LT(hi, 1.0f);
        // Leaving or letting go ends the pulse.
        if (c.Hover) W->Perform(CM_MOUSELEAVE, 0, 0);
        if (c.Press) W->SetPressed(false);
        for (int i = 0; i < 400; ++i) Fake().Tick(16);
        EXPECT_EQ(W->FXLevel(), 0.0f);
        EXPECT_TRUE(Fake().Ticks.empty());
    }
}

// ---------------------------------------------------------------------------
// Touch and gestures, through fake contacts.
TEST_F(AnimFixture, TouchDrag) {
    Range(0, 1000, 100);
    TFakeTouch touch;
    TTouchPoint* p = touch.Add(W, 20, 20, TouchDown);
    W->DoTouch();
    EXPECT_EQ(W->DragState(), -1);
    EXPECT_TRUE(W->Pressed());
    TFakeTouch::Move(p, 20, 10); // 10 pixels up, twice the mouse's speed
    W->DoTouch();
    // 10 pixels at 4 values each add 40; a mouse drag gives 2 per pixel on this range.
    EXPECT_EQ(W->Value(), 140);
    // A second finger is not the primary contact: ignored.
    TTouchPoint* second = touch.Add(W, 30, 30, TouchDown, false);
    touch.Dispatch(1);
    W->DoTouch();
    // Followed, these 30 pixels up would add 120.
    TFakeTouch::Move(second, 30, 0);
    W->DoTouch();
    EXPECT_EQ(W->Value(), 140);
    EXPECT_EQ(W->DragState(), -1);
    touch.Dispatch(0);
    TFakeTouch::Move(p, 20, 10, TouchUp);
    W->DoTouch();
    EXPECT_EQ(W->DragState(), 0);
    EXPECT_EQ(Events->Releases, 1);
}

TEST_F(AnimFixture, TouchSlowsDownAcrossTheControlsOwnAxis) {
    struct Case {
        bool Vertical;
        Single DX, DY; // from the start
        Int32 Want;
    } cases[] = {
        {true, 212, -10, 120},  // 200 px beyond 12 sideways: half speed
        {true, 0, -10, 140},
        {false, 30, 0, 220},    // a horizontal control's own travel does not slow it
        {false, 10, 212, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Vertical << " " << c.DX << "," << c.DY);
        Range(0, 1000, 100);
        W->SetVertical(c.Vertical);
        TFakeTouch touch;
        TTouchPoint* p = touch.Add(W, 0, 300, TouchDown);
        W->DoTouch();
        // Sideways first (no travel), then along the axis.
        const Single sx = c.Vertical ? c.DX : 0, sy = c.Vertical ? 0 : c.DY;
        // The sideways distance has to be there before the travel, as it sets the speed of what
        // follows. The value must still be 100 after this move.
        TFakeTouch::Move(p, sx, 300 + sy);
        W->DoTouch();
        ASSERT_EQ(W->Value(), 100);
        TFakeTouch::Move(p, c.DX, 300 + c.DY);
        W->DoTouch();
        EXPECT_EQ(W->Value(), c.Want);
        // Lifting the finger ends the drag, so the next row starts afresh with its own contact.
        TFakeTouch::Move(p, c.DX, 300 + c.DY, TouchUp);
        W->DoTouch();
    }
    W->SetVertical(true);
}

TEST_F(AnimFixture, TouchDuringAMouseDragIsIgnored) {
    Range(0, 1000, 100);
    TFakeCursor cursor(POINT{WheelCentre().X, WheelCentre().Y});
    W->MouseDown(mbLeft, ssLeft, 20, 20);
    ASSERT_EQ(W->DragState(), 1);
    TFakeTouch touch;
    TTouchPoint* p = touch.Add(W, 20, 20, TouchDown);
    W->DoTouch();
    // As a touch drag these 20 pixels would add 80. The fake cursor stands still, so the mouse
    // drag adds nothing either.
    TFakeTouch::Move(p, 20, 0);
    W->DoTouch();
    EXPECT_EQ(W->DragState(), 1);
    EXPECT_EQ(W->Value(), 100);
    W->MouseUp(mbLeft, 0, 20, 20);
}

TEST_F(AnimFixture, Gestures) {
    Range(0, 1000, 100);
    // A second wheel with the same range and value shows what a plain drag of that length gives.
    TOwned<TWheelProbe> twin(New<TWheelProbe>(nullptr));
    twin->SetMax(1000);
    twin->SetValue(100);
    twin->BeginMove();
    twin->MoveBy(6.4, 0); // a 6.4-pixel upward drag

    bool handled = false;
    TGestureEventInfo g;
    g.GestureID = igiRotate;
    g.Flags = gfBegin;
    W->DoGesture(g, handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(W->Pressed());
    g.Flags = gfEnd;
    // A turn of 0.1 counts as 6.4 pixels, and the negative sign means up. The end event still
    // applies its angle before it lets go.
    g.Angle = -0.1;
    W->DoGesture(g, handled);
    EXPECT_EQ(W->Value(), twin->Value());
    // 6.4 pixels x 2 = 12.8, so 112.8 is rounded to 113.
    EXPECT_EQ(W->Value(), 113);
    EXPECT_FALSE(W->Pressed());
    EXPECT_EQ(Events->Releases, 1);

    g = TGestureEventInfo{};
    g.GestureID = igiZoom;
    g.Flags = gfBegin;
    g.Distance = 100;
    W->DoGesture(g, handled);
    g.Flags = 0;
    // Half the growth in distance counts: 20 / 2 = 10 pixels, which adds 20 to 113.
    g.Distance = 120; // 10 pixels
    W->DoGesture(g, handled);
    EXPECT_EQ(W->Value(), 133);

    W->SetDefaultValue(7);
    g = TGestureEventInfo{};
    g.GestureID = igiTwoFingerTap;
    W->DoGesture(g, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(W->Value(), 7);
    // The flag is still true from the tap, so the wheel has to clear it itself for a gesture it
    // does not take.
    g.GestureID = igiPan;
    W->DoGesture(g, handled);
    EXPECT_FALSE(handled);
}

// ---------------------------------------------------------------------------
TEST(HighVisibility, ReadFromTheGUISettings) {
    const bool saved = HighVisibilityOn;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, GUISettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    struct Step {
        const wchar_t* Value; // nil: the value is missing
        bool Want;
    } steps[] = {{L"1", true}, {nullptr, true}, {L"0", false}, {nullptr, false}, {L"7", true}};
    // The order matters: a missing value keeps the state the step before it left, so it is tried
    // once after on and once after off.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Value ? s.Value : L"missing");
        // The size is in bytes and includes the terminating null, as REG_SZ requires.
        if (s.Value)
            RegSetValueExW(key, L"High Visibility", 0, REG_SZ, reinterpret_cast<const BYTE*>(s.Value),
                           static_cast<DWORD>((wcslen(s.Value) + 1) * sizeof(wchar_t)));
        else
            RegDeleteValueW(key, L"High Visibility");
        ReadHighVisibility();
        EXPECT_EQ(HighVisibilityOn, s.Want);
    }
    RegDeleteValueW(key, L"High Visibility");
    RegCloseKey(key);
    HighVisibilityOn = saved;
}
