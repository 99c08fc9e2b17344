// Message-delivered timers: ticks as 0x8FFC on the "TTimerWindow" window,
// missed-tick counting, stopping and freeing from any thread, parasites.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "FontCacheForTests.h"
#include "HNLibrary.h"
#include "MessagePump.h"
#include "QuickFont.h"
#include "QuickTimers.h"
#include "VistaUtil.h"

namespace {
class TimerEnvironment : public testing::Environment {
public:
    void SetUp() override { lctest::StartFontCacheUnits(); }
    void TearDown() override {
        QuickTimersDone();
        lctest::StopFontCacheUnits();
    }
};
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new TimerEnvironment);

struct TRecorder {
    int Calls = 0;
    std::vector<Int32> Missed;
    std::vector<double> At; // milliseconds on the performance counter
    int SleepFirst = 0;
    void OnTimer(TObject* Sender) {
        ++Calls;
        Missed.push_back(static_cast<TQuickBaseTimer*>(Sender)->MissedTicks);
        LARGE_INTEGER c, f;
        QueryPerformanceCounter(&c);
        QueryPerformanceFrequency(&f);
        At.push_back(double(c.QuadPart) * 1000.0 / double(f.QuadPart));
        if (SleepFirst > 0) {
            Sleep(static_cast<DWORD>(SleepFirst));
            SleepFirst = 0;
        }
    }
};


int QueuedTicks(WPARAM timer) {
    // Counts without removing: take them all and put them back in order.
    std::vector<MSG> all;
    MSG m;
    while (PeekMessageW(&m, QuickTimerWindow(), QuickTimerMessage, QuickTimerMessage, PM_REMOVE)) all.push_back(m);
    int n = 0;
    for (const MSG& k : all) {
        n += k.wParam == timer;
        PostMessageW(k.hwnd, k.message, k.wParam, k.lParam);
    }
    return n;
}
} // namespace

TEST(QuickTimers, TicksArriveOnTheMessageOnlyWindowOfItsClass) {
    TRecorder rec;
    TOwned<TQuickTimer> t(New<TQuickTimer>(nullptr));
    EXPECT_EQ(t->Interval, 100);
    EXPECT_EQ(t->Resolution, -1);
    t->OnTimer = MakeMethod(&rec, &TRecorder::OnTimer);
    t->SetInterval(10);
    t->SetEnabled(true);
    ASSERT_TRUE(t->Enabled());
    EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, L"TTimerWindow", nullptr), QuickTimerWindow());
    PumpMessagesFor(300);
    EXPECT_GT(rec.Calls, 5);
    t->SetEnabled(false);
    const int calls = rec.Calls;
    PumpMessagesFor(60);
    EXPECT_EQ(rec.Calls, calls);
}

TEST(QuickTimers, CoalescingCountsMissedTicksAndQueuesOne) {
    TRecorder rec;
    TOwned<TQuickTimer> t(New<TQuickTimer>(nullptr));
    t->NoOverflow = true;
    t->OnTimer = MakeMethod(&rec, &TRecorder::OnTimer);
    t->SetInterval(20);
    rec.SleepFirst = 70; // three and a half intervals in the first handler
    t->SetEnabled(true);
    // While nothing is pumped, never more than one message waits.
    Sleep(100);
    EXPECT_LE(QueuedTicks(reinterpret_cast<WPARAM>(t.get())), 1);
    PumpMessagesFor(400);
    t->SetEnabled(false);
    ASSERT_GE(rec.Missed.size(), 2u);
    // The message after the slow handler carries the ticks it missed.
    bool sawMissed = false;
    for (std::size_t i = 1; i < rec.Missed.size(); ++i) sawMissed = sawMissed || rec.Missed[i] >= 2;
    EXPECT_TRUE(sawMissed);
    EXPECT_EQ(t->MissedTicks, 0); // 0 outside the handler
    // The count starts again at each delivered tick: once the handler is quick
    // again, a tick on time reports 0 missed.
    std::size_t first = 1;
    while (first < rec.Missed.size() && rec.Missed[first] < 2) ++first;
    bool onTimeLater = false;
    for (std::size_t i = first + 1; i < rec.Missed.size(); ++i) onTimeLater = onTimeLater || rec.Missed[i] == 0;
    EXPECT_TRUE(onTimeLater) << "ticks after the slow handler: " << rec.Missed.size() - first - 1;
}

TEST(QuickTimers, IntervalZeroTicksEveryMillisecond) {
    // A period of 0 would be a one-shot queue timer: the timer runs at 1 ms.
    TRecorder rec;
    TOwned<TQuickTimer> t(New<TQuickTimer>(nullptr));
    t->NoOverflow = true;
    t->OnTimer = MakeMethod(&rec, &TRecorder::OnTimer);
    t->SetInterval(0);
    t->SetEnabled(true);
    ASSERT_TRUE(t->Enabled());
    // Delivered plus coalesced ticks: about one a millisecond, far more than
    // a one-shot's single tick. A loaded machine may starve the timer thread,
    // so pump until enough have come rather than for a fixed time.
    auto count = [&] {
        Int64 n = 0;
        for (Int32 m : rec.Missed) n += 1 + m;
        return n;
    };
    for (int round = 0; round < 40 && (count() <= 20 || rec.Calls <= 5); ++round) PumpMessagesFor(50);
    t->SetEnabled(false);
    EXPECT_GT(count(), 20);
    EXPECT_GT(rec.Calls, 5);
}

TEST(QuickTimers, PlainTicksPostEveryTime) {
    TRecorder rec;
    TOwned<TQuickTimer> t(New<TQuickTimer>(nullptr));
    t->OnTimer = MakeMethod(&rec, &TRecorder::OnTimer);
    t->SetInterval(10);
    t->SetEnabled(true);
    Sleep(150); // the GUI thread is busy
    EXPECT_GE(QueuedTicks(reinterpret_cast<WPARAM>(t.get())), 3);
    t->SetEnabled(false); // and stopping takes them all away
    EXPECT_EQ(QueuedTicks(reinterpret_cast<WPARAM>(t.get())), 0);
}

TEST(QuickTimers, StopRemovesOnlyItsOwnMessagesAndKeepsAQuit) {
    TOwned<TQuickTimer> a(New<TQuickTimer>(nullptr)), b(New<TQuickTimer>(nullptr));
    a->SetInterval(1000);
    a->SetEnabled(true);
    HWND w = QuickTimerWindow();
    PostMessageW(w, QuickTimerMessage, reinterpret_cast<WPARAM>(a.get()), 0);
    PostMessageW(w, QuickTimerMessage, reinterpret_cast<WPARAM>(b.get()), 7);
    PostMessageW(w, QuickTimerMessage, reinterpret_cast<WPARAM>(a.get()), 0);
    PostQuitMessage(5);
    a->SetEnabled(false);
    // What is left: B's tick, and the quit with its code (a filtered peek
    // always returns a pending WM_QUIT, so both are read in one pass).
    std::vector<MSG> left;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) left.push_back(m);
    int ticks = 0, quits = 0;
    for (const MSG& k : left) {
        if (k.message == QuickTimerMessage) {
            ++ticks;
            EXPECT_EQ(k.wParam, reinterpret_cast<WPARAM>(b.get()));
            EXPECT_EQ(k.lParam, 7);
        } else if (k.message == WM_QUIT) {
            ++quits;
            EXPECT_EQ(k.wParam, 5u);
        }
    }
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(quits, 1);
}

TEST(QuickTimers, NoQueuedTickReachesAStoppedOrFreedTimer) {
    TRecorder rec;
    // Stopped from another thread while ticks wait in the GUI thread's queue.
    TQuickTimer* t = New<TQuickTimer>(nullptr);
    t->OnTimer = MakeMethod(&rec, &TRecorder::OnTimer);
    t->SetInterval(5);
    t->SetEnabled(true);
    Sleep(60);
    std::thread([t] { t->SetEnabled(false); }).join();
    PumpMessagesFor(50);
    EXPECT_EQ(rec.Calls, 0);
    // Freed from another thread with ticks queued: they are dropped.
    t->SetEnabled(true);
    Sleep(60);
    std::thread([t] { t->Free(); }).join();
    PumpMessagesFor(50);
    EXPECT_EQ(rec.Calls, 0);
}

TEST(QuickTimers, IntervalAndResolutionChanges) {
    TOwned<TQuickTimer> t(New<TQuickTimer>(nullptr));
    t->SetInterval(50);
    t->SetEnabled(true);
    ASSERT_TRUE(t->Running());
    t->SetInterval(50); // the same value: nothing happens
    EXPECT_TRUE(t->Running());
    t->SetInterval(30); // a new one restarts
    EXPECT_TRUE(t->Running());
    EXPECT_EQ(t->Interval, 30);
    t->SetResolution(0);
    EXPECT_GE(t->ActiveResolution, 1); // kept within the device's limits
    t->SetResolution(-1);
    EXPECT_EQ(t->ActiveResolution, -1);
    // Without compositor timing the video mode ticks like a coalescing timer
    // at its interval: the delivered ticks and the ones folded into them
    // space out at about 30 ms.
    TRecorder rec;
    t->OnTimer = MakeMethod(&rec, &TRecorder::OnTimer);
    t->Mode = QT_Video;
    t->NoOverflow = true;
    EXPECT_TRUE(t->Start());
    PumpMessagesFor(300);
    t->Stop();
    ASSERT_GE(rec.Calls, 4);
    Int64 ticks = 0;
    for (std::size_t i = 1; i < rec.Missed.size(); ++i) ticks += 1 + rec.Missed[i];
    const double spacing = (rec.At.back() - rec.At.front()) / double(ticks);
    EXPECT_GT(spacing, 20.0);
    EXPECT_LT(spacing, 45.0);
}

TEST(QuickTimers, SharedTimerStopsOnlyForItsMethod) {
    TRecorder a, b;
    StartSharedTimer(20, MakeMethod(&a, &TRecorder::OnTimer));
    ASSERT_NE(SharedTimer, nullptr);
    EXPECT_TRUE(SharedTimer->NoOverflow);
    EXPECT_FALSE(StopSharedTimer(MakeMethod(&b, &TRecorder::OnTimer)));
    EXPECT_FALSE(StopSharedTimerFor(&b));
    EXPECT_TRUE(SharedTimer->Enabled());
    EXPECT_TRUE(StopSharedTimerFor(&a));
    EXPECT_FALSE(SharedTimer->Enabled());
    StartSharedTimer(20, MakeMethod(&a, &TRecorder::OnTimer));
    EXPECT_TRUE(StopSharedTimer(MakeMethod(&a, &TRecorder::OnTimer)));
}

TEST(QuickTimers, ParasiteTicksFromTheSharedAnimationTimer) {
    ASSERT_NE(AcquireSharedAnimTimer, nullptr);
    glyphvault::ISharedAnimTimer* host = AcquireSharedAnimTimer();
    ASSERT_NE(host, nullptr);
    TRecorder rec;
    TOwned<TQuickTimerParasite> p(New<TQuickTimerParasite>(nullptr));
    p->Window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    p->OnTimer = MakeMethod(&rec, &TRecorder::OnTimer);
    p->Attach(host);
    EXPECT_EQ(p->Interval, host->GetInterval());
    // The owning thread's loop hands every message to the parasite first.
    auto loop = [&](int ms) {
        const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
        do {
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
                if (!p->HandleMessage(m)) DispatchMessageW(&m);
            Sleep(2);
        } while (static_cast<LONG>(end - GetTickCount()) > 0);
    };
    loop(300);
    EXPECT_GT(rec.Calls, 3);
    p->Detach(host);
    loop(20); // what was already queued
    const int calls = rec.Calls;
    loop(100);
    EXPECT_EQ(rec.Calls, calls);
    // Another parasite's tick is not this one's.
    MSG other{};
    other.message = QuickTimerMessage;
    other.wParam = 12345;
    EXPECT_FALSE(p->HandleMessage(other));
    DestroyWindow(p->Window);
    host->Release();
}

namespace {
// Keeps its memory after Free and fills it with a pattern, so that a write
// after the end shows.
class TSelfFreeingTimer : public TQuickTimer {
public:
    explicit TSelfFreeingTimer(TComponent* AOwner) : TQuickTimer(AOwner) {}
    static void* operator new(std::size_t n) {
        Size = n;
        return Block = std::malloc(n);
    }
    static void operator delete(void* p) { std::memset(p, 0xA5, Size); }
    void FreeSelf(TObject*) { Free(); }
    static inline void* Block = nullptr;
    static inline std::size_t Size = 0;

protected:
    ~TSelfFreeingTimer() override = default;
};
} // namespace

TEST(QuickTimers, AHandlerMayFreeItsOwnTimer) {
    auto* t = New<TSelfFreeingTimer>(nullptr);
    t->NoOverflow = true;
    t->Interval = 60000;
    t->OnTimer = MakeMethod(t, &TSelfFreeingTimer::FreeSelf);
    t->SetEnabled(true);
    ASSERT_TRUE(t->Running());
    SendMessageW(QuickTimerWindow(), QuickTimerMessage, reinterpret_cast<WPARAM>(t), 2);
    const auto* bytes = static_cast<const unsigned char*>(TSelfFreeingTimer::Block);
    std::size_t touched = 0;
    for (std::size_t i = 0; i < TSelfFreeingTimer::Size; ++i) touched += bytes[i] != 0xA5;
    EXPECT_EQ(touched, 0u);
    std::free(TSelfFreeingTimer::Block);
}
