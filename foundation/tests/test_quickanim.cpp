// The animation timer client, the value-control settings it serves, frame
// timing and the thread-bank binding.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cmath>

#include "FakeAnimTimer.h"
#include "FrameTiming.h"
#include "FontCacheForTests.h"
#include "HNLibrary.h"
#include "MessagePump.h"
#include "QuickAnimTimer.h"
#include "QuickControlHooks.h"
#include "QuickFont.h"
#include "VistaUtil.h"

namespace {
// The timer's entry point comes from the font-cache library, so the timer is released before that
// library's units are stopped.
class AnimEnvironment : public testing::Environment {
public:
    void SetUp() override { lctest::StartFontCacheUnits(); }
    void TearDown() override {
        ReleaseSharedAnimTimer();
        lctest::StopFontCacheUnits();
    }
};
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new AnimEnvironment);

struct TAnimated {
    int Calls = 0;
    // -1 tells a callback that never ran from one that read an elapsed time of 0.
    Int32 LastElapsed = -1;
    bool RemoveSelf = false;
    void Tick() {
        ++Calls;
        LastElapsed = AnimTimerElapsedMs();
        // A registration is found by method and object, so a freshly built AnimMethod value
        // matches the one that was added.
        if (RemoveSelf) RemoveAnimCallback(AnimMethod<&TAnimated::Tick>(this));
    }
    void Other() {}
};


using TWithFake = lctest::TWithFakeAnimTimer;
} // namespace

TEST(AnimClient, SmoothingCoefficientFollowsIntervalAndFactor) {
    // 1 minus the coefficient shrinks exponentially with the interval: it is about 0.585 at 16,
    // and 0.585 to the power 33 / 16 is about 0.331 at 33. Smoothing therefore runs at the same
    // speed at both frame rates. A factor of 0 or less gives 1.
    struct TCase {
        Int32 Interval, Factor;
        double Coef;
    } cases[] = {{16, 128, 0.41484258}, {33, 128, 0.66886890}, {16, 0, 1.0}, {16, -5, 1.0}};
    for (const TCase& c : cases) {
        SetAnimFrameInterval(c.Interval);
        SetSmoothingFactor(c.Factor);
        EXPECT_NEAR(AnimSmoothingCoef, c.Coef, 1e-7) << c.Interval << " " << c.Factor;
        EXPECT_EQ(FrameInterval, c.Interval);
    }
    SetSmoothingFactor(128);
}

TEST(AnimClient, DecayUsesTheTimersClock) {
    TWithFake w;
    w.Fake.Elapsed = 16;
    // The decay is 0.01 to the power elapsed / duration: 16 / 100 gives 0.4786, and a full
    // duration leaves 0.01. A duration of 0 gives 0 outright.
    EXPECT_NEAR(AnimTimerDecay(100), 0.4786, 1e-4);
    w.Fake.Elapsed = 100;
    EXPECT_NEAR(AnimTimerDecay(100), 0.01, 1e-12);
    EXPECT_EQ(AnimTimerDecay(0), 0.0);
    w.Fake.Periods = 3;
    EXPECT_EQ(AnimTimerElapsedTicks(), 3);
}

TEST(AnimClient, RegistrationByIdentityAndCallNow) {
    TWithFake w;
    TAnimated a;
    EXPECT_TRUE(AddAnimCallback(AnimMethod<&TAnimated::Tick>(&a), true));
    EXPECT_EQ(a.Calls, 1);
    // Registered already: True, and not called again at once.
    EXPECT_TRUE(AddAnimCallback(AnimMethod<&TAnimated::Tick>(&a), true));
    EXPECT_EQ(a.Calls, 1);
    EXPECT_TRUE(AddAnimCallback(AnimMethod<&TAnimated::Other>(&a), false));
    // Tick counts once though it was added twice; Other on the same object is a registration of
    // its own.
    EXPECT_EQ(w.Fake.Ticks.size(), 2u);
    // Intervals reach an acquired timer.
    SetAnimFrameInterval(20);
    EXPECT_EQ(w.Fake.Interval, 20);
    SetAnimFrameInterval(16);
}

TEST(AnimClient, WithoutTheLibraryNothingTicksAndNothingCrashes) {
    ISharedAnimTimer* saved = AnimTimer;
    auto savedEntry = AcquireSharedAnimTimer;
    // With both pointers null there is neither a timer nor a way to get one, as when the library
    // is absent. Both go back at the end for the tests that follow.
    AnimTimer = nullptr;
    AcquireSharedAnimTimer = nullptr;
    TAnimated a;
    EXPECT_FALSE(AddAnimCallback(AnimMethod<&TAnimated::Tick>(&a), true));
    EXPECT_EQ(a.Calls, 1); // CallNow still calls it once...
    EXPECT_EQ(a.LastElapsed, 0); // ...and the elapsed time reads 0, not a crash
    EXPECT_EQ(AnimTimerElapsedTicks(), 0);
    EXPECT_EQ(AnimTimerDecay(100), 1.0);
    EXPECT_FALSE(RemoveAnimCallback(AnimMethod<&TAnimated::Tick>(&a)));
    EXPECT_FALSE(RemoveAnimCallbacksOf(&a));
    SetAnimFrameInterval(33);
    EXPECT_NEAR(AnimSmoothingCoef, 0.66886890, 1e-7);
    SetAnimFrameInterval(16);
    AnimTimer = saved;
    AcquireSharedAnimTimer = savedEntry;
}

TEST(AnimClient, RealTimerTicksOnThisThreadAndMethodsRemoveThemselves) {
    ASSERT_NE(AcquireSharedAnimTimer, nullptr);
    TAnimated a, b;
    b.RemoveSelf = true;
    ASSERT_TRUE(AddAnimCallback(AnimMethod<&TAnimated::Tick>(&a), false));
    ASSERT_TRUE(AddAnimCallback(AnimMethod<&TAnimated::Tick>(&b), false));
    ASSERT_NE(AnimTimer, nullptr);
    SetAnimFrameInterval(16); // handed over now that the timer is in use
    EXPECT_EQ(AnimTimer->GetInterval(), 16);
    PumpMessagesFor(400);
    // 400 ms hold about 25 intervals of 16; asking for more than 8 leaves room for a slow machine.
    EXPECT_GT(a.Calls, 8);
    EXPECT_EQ(b.Calls, 1);
    EXPECT_GE(a.LastElapsed, 1);
    // a and b live on this stack frame, so neither may stay registered after the test; b has
    // already removed itself.
    EXPECT_TRUE(RemoveAnimCallbacksOf(&a));
    const int calls = a.Calls;
    PumpMessagesFor(60);
    EXPECT_EQ(a.Calls, calls);
}

TEST(ValueControlSettings, FancyAnimationsReachTheMenusOnlyOnChange) {
    static int alpha = 0, anim = -1;
    alpha = 0;
    anim = -1;
    // Two different levels make at least one real change without hooks and leave the level at 2,
    // which the next part starts from.
    SetFancyAnimations(3); // no hooks yet: nothing to call, no crash
    SetFancyAnimations(2);
    RecomputeMenuAlphaModeHook = [] { ++alpha; };
    SetDefaultMenuMarginsHook = [](Int32 v) { anim = v; };
    SetFancyAnimations(2); // the same level: nothing
    EXPECT_EQ(alpha, 0);
    SetFancyAnimations(3);
    EXPECT_EQ(FancyAnimations, 3);
    EXPECT_EQ(alpha, 1);
    // The hook gets the level minus one: 3 gives 2, and 1 gives 0 below.
    EXPECT_EQ(anim, 2);
    SetFancyAnimations(1);
    EXPECT_EQ(anim, 0);
    SetMenuTransparency(false);
    EXPECT_FALSE(MenuTransparency);
    EXPECT_EQ(alpha, 3);
    RecomputeMenuAlphaModeHook = nullptr;
    SetDefaultMenuMarginsHook = nullptr;
    SetFancyAnimations(2);
    SetMenuTransparency(true);
    EXPECT_FALSE(IsQuickMenuActive());
    EXPECT_FALSE(CloseActiveQuickMenuOnClickOutside());
    ApplyDefaultMenuLook();
}

TEST(FrameTiming, FrameIntervalRules) {
    // In these rows a result is positive where a timing ratio of at least 50 Hz was given, and
    // negative where it came from the display mode or the fallback. A first value of 1 gives 33 at
    // 60 Hz: two frames are 33.3, cut to a whole number.
    struct TCase {
        Int32 N;
        bool Timing;
        UInt64 Num, Den;
        bool Mode;
        Int32 Freq, Want;
    } cases[] = {
        {0, true, 60, 1, true, 60, 16},      {0, true, 240, 1, true, 240, 8},      {0, true, 144, 1, true, 144, 12},
        {0, true, 50, 1, true, 50, 20},      {0, true, 30, 1, false, 0, -16},      {1, true, 60, 1, true, 60, 33},
        {1, false, 0, 0, true, 59, -33},     {1, false, 0, 0, true, 144, -27},     {0, true, 0, 1, true, 60, -16},
        {0, true, 148500000, 2475000, false, 0, 16}, // a large ratio, 60 Hz, in 64 bits
        {0, false, 0, 0, true, 30, -16},     {0, false, 0, 0, false, 0, -16},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FrameIntervalFrom(c.N, c.Timing, c.Num, c.Den, c.Mode, c.Freq), c.Want)
            << c.N << " " << c.Num << "/" << c.Den << " " << c.Freq;
    // The live value depends on the display and may have either sign, so only its size is checked.
    const Int32 live = GetFrameInterval(0);
    EXPECT_GE(std::abs(live), 4);
    EXPECT_LE(std::abs(live), 40);
}

namespace {
// Run is called from the bank's threads, which may overlap, hence the atomics.
struct TBankClient {
    std::atomic<int> Ran{0};
    std::atomic<long long> Sum{0};
    void Run(TThreadJob* job) {
        ++Ran;
        Sum += static_cast<Int32>(job->Index);
    }
};
} // namespace

TEST(ThreadBankBinding, BlockOfOneJobPerThreadRunsWhileTheCallerWaits) {
    TBankClient client;
    TThreadJobBlock* block = nullptr;
    // -1 asks for one job per bank thread, and 10 is the Index of the first job.
    ISharedThreadBank* bank = AcquireThreadBank(1, block, -1, 10, JobHandler<&TBankClient::Run>(&client));
    ASSERT_NE(bank, nullptr);
    ASSERT_NE(block, nullptr);
    const Int32 n = bank->GetThreadCount();
    EXPECT_EQ(block->Count, n);
    EXPECT_EQ(block->Kind, 2);
    EXPECT_NE(block->Event, nullptr);
    for (Int32 i = 0; i < n; ++i) EXPECT_EQ(block->Jobs[i].Index, 10 + i);
    block->Count = n + 50; // more than allocated: only the allocated run
    ThreadBankRunAndWait(bank, block);
    EXPECT_EQ(client.Ran.load(), n);
    // The sum of the indexes shows that the right jobs ran: for n = 4, 10 + 11 + 12 + 13 is 46, as
    // is 40 + 4 * 3 / 2.
    EXPECT_EQ(client.Sum.load(), 10LL * n + n * (n - 1) / 2);
    ReleaseThreadBank(bank, block);
    EXPECT_EQ(bank, nullptr);
    EXPECT_EQ(block, nullptr);

    // Without the library: nil, and the block variable is left alone.
    auto saved = AcquireSharedThreadBank;
    AcquireSharedThreadBank = nullptr;
    // An address that is only compared, never followed; it would show a write to the variable.
    auto* marker = reinterpret_cast<TThreadJobBlock*>(0x1234);
    TThreadJobBlock* untouched = marker;
    EXPECT_EQ(AcquireThreadBank(1, untouched, -1, 0, JobHandler<&TBankClient::Run>(&client)), nullptr);
    EXPECT_EQ(untouched, marker);
    AcquireSharedThreadBank = saved;
}
