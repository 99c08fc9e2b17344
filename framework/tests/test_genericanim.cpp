/*
 * Checks the wait spinner, the nested begin and end calls that show and remove it, and the busy
 * cursor that can use it. The first tests call Animate by hand with chosen Elapsed and Alpha
 * values, to check size, drawing and the reaction to another process in front. The next ones run
 * the spinner on its own thread and follow the atom that marks it as shown. The last group
 * switches FancyAnimations between cursor shape and spinner. They share WaitAnimForm, the atom,
 * the display metrics and the screen cursor, so each test has to leave these as it found them.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <mmsystem.h>

#include <string>

#include "AllTools.h"
#include "DIB.h"
#include "DIBFormat.h"
#include "FontUnits.h"
#include "Forms.h"
#include "GenericAnim.h"
#include "LayeredTestKit.h"
#include "QuickAnimTimer.h"
#include "QuickBusyCursor.h"
#include "QuickControlHooks.h"
#include "QuickDispMetrics.h"
#include "SysTools.h"

namespace {
// Registered during static initialisation, before the tests run; the test framework owns and
// deletes the environment.
const auto* const Env = testing::AddGlobalTestEnvironment(new lctest::TLayeredTestEnvironment);

// The fourth byte of a pixel is its alpha, the first three are its colour.
Byte AlphaAt(TDIB* B, Int32 X, Int32 Y) { return B->PixelAddress(X, Y)[3]; }

// A spinner that is drawn and ticked by the test instead of its thread.
struct TIdleSpinner {
    TWaitAnimForm* F = New<TWaitAnimForm>(nullptr);
    TIdleSpinner() { F->Show(); }
    // Frees the form even when a failed ASSERT leaves the test early.
    ~TIdleSpinner() { F->Free(); }
};

// Declare it before the spinner: the spinner is then built at the new scale and freed before the
// old scale returns, as locals are destroyed in reverse order.
struct TScaleSwap {
    // Member initialisers run before the constructor body, so these hold the values from before
    // SetPPI.
    Int32 SavedPPI = MainDispMetrics->PPI, SavedTrue = MainDispMetrics->TruePPI;
    explicit TScaleSwap(Int32 PPI) { MainDispMetrics->SetPPI(PPI, PPI); }
    ~TScaleSwap() { MainDispMetrics->SetPPI(SavedPPI, SavedTrue); }
};
} // namespace

TEST(WaitAnimForm, SizeAndDotRadiusByTheMainScale) {
    struct {
        Int32 PPI;
        Int32 Size;
        // The radius grows in proportion, 2.2 * 120 / 96 = 2.75, while the size is rounded and
        // made odd: 33 * 2 = 66 becomes 67. An odd size gives the ring a middle pixel.
        Single Radius;
    } const cases[] = {{96, 33, 2.2f}, {120, 41, 2.75f}, {144, 49, 3.3f}, {192, 67, 4.4f}, {384, 133, 8.8f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.PPI);
        TScaleSwap s(c.PPI);
        TIdleSpinner sp;
        EXPECT_EQ(sp.F->BoundsRect(), (TRect{0, 0, c.Size, c.Size}));
        ASSERT_NE(sp.F->Bitmap(), nullptr);
        EXPECT_EQ(sp.F->Bitmap()->GetWidth(), c.Size);
        EXPECT_EQ(sp.F->Bitmap()->GetHeight(), c.Size);
        EXPECT_FLOAT_EQ(sp.F->DotRadius, c.Radius);
        EXPECT_TRUE(sp.F->Threaded());
    }
}

// Frac cuts toward zero. A version based on floor would turn -0.25 into 0.75 and fail here.
TEST(WaitAnimForm, FracKeepsTheSign) {
    EXPECT_DOUBLE_EQ(Frac(-0.25), -0.25);
    EXPECT_DOUBLE_EQ(Frac(-2.0 / 3.0), -2.0 / 3.0);
    EXPECT_DOUBLE_EQ(Frac(1.75), 0.75);
    EXPECT_DOUBLE_EQ(Frac(-3.0), 0.0);
}

TEST(WaitAnimForm, AnimateDrawsSixFadingDotsAtTheClock) {
    TScaleSwap s(96);
    TIdleSpinner sp;
    TDIBmp* b = sp.F->Bitmap();
    ASSERT_NE(b, nullptr);
    sp.F->Alpha = 0; // stays where it is: only the drawing is looked at
    // Centre and opacity of each dot at 500 and 250 ms: the first dot is
    // the largest and most opaque; the dots fade in over 500 ms.
    struct TDot {
        Int32 X, Y, Alpha;
    };
    // At 500 ms the first dot is full and the others trail it; by 1500 ms all six are expected at
    // 255. The coordinates are whole pixels near the dot centres.
    struct {
        Int32 Elapsed;
        TDot Dots[6];
    } const cases[] = {
        {500, {{24, 26, 255}, {27, 21, 230}, {28, 14, 206}, {26, 8, 181}, {20, 5, 156}, {14, 4, 131}}},
        {250, {{24, 7, 128}, {20, 5, 111}, {16, 5, 94}, {12, 5, 78}, {9, 7, 61}, {6, 10, 44}}},
        {1500, {{15, 30, 255}, {28, 24, 255}, {29, 10, 255}, {17, 2, 255}, {4, 8, 255}, {3, 22, 255}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Elapsed);
        // Opaque white beforehand, so the zero pixels checked below show that Animate clears the
        // bitmap itself.
        b->FillRect(b->BoundsRect(), 0xFFFFFFFF, 256);
        sp.F->Elapsed = c.Elapsed;
        // The hue makes one turn in 10 seconds, so a millisecond between this reading and the
        // drawing shifts it by just 0.0001, well within the colour tolerance of 4.
        const double hue = Frac(timeGetTime() * 0.0001);
        sp.F->Animate();
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(AlphaAt(b, c.Dots[i].X, c.Dots[i].Y), c.Dots[i].Alpha, 3);
        }
        // Between the dots and in the middle of the ring: cleared.
        EXPECT_EQ(*reinterpret_cast<Cardinal*>(b->PixelAddress(16, 16)), 0u);
        EXPECT_EQ(*reinterpret_cast<Cardinal*>(b->PixelAddress(0, 32)), 0u);
        // The full dot's colour: the hue of the clock at lightness 0.7.
        if (c.Dots[0].Alpha == 255) {
            // Red and blue are swapped to match the byte order of the bitmap's pixels.
            const Cardinal want = SwapRedBlue(HLSToColor(static_cast<Single>(hue), 0.7f, 1.0f));
            const Byte* px = b->PixelAddress(c.Dots[0].X, c.Dots[0].Y);
            EXPECT_NEAR(px[0], want & 0xFF, 4);
            EXPECT_NEAR(px[1], (want >> 8) & 0xFF, 4);
            EXPECT_NEAR(px[2], (want >> 16) & 0xFF, 4);
        }
    }
    // At 0 ms nothing shows yet.
    sp.F->Elapsed = 0;
    // The dots of the 1500 ms case are still in the bitmap, so an empty result also shows that
    // they were wiped.
    sp.F->Animate();
    for (Int32 y = 0; y < b->GetHeight(); ++y)
        for (Int32 x = 0; x < b->GetWidth(); ++x) ASSERT_EQ(AlphaAt(b, x, y), 0) << x << "," << y;
    EXPECT_EQ(sp.F->BoundsRect(), (TRect{0, 0, 33, 33}));
}

namespace {
// Named events that both processes open: the helper sets the first once it has tried to come to
// the front, the test sets the second to let it go.
const wchar_t* const ForegroundReady = L"LumacrestTest.ForegroundTaken";
const wchar_t* const ForegroundDone = L"LumacrestTest.ForegroundDone";
} // namespace

// Run by the foreground test in a second process.
TEST(WaitAnimFormHelper, DISABLED_TakeTheForeground) {
    // Both events must exist already, so the helper fails when it is run without the test that
    // creates them.
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, ForegroundReady);
    HANDLE done = OpenEventW(SYNCHRONIZE, FALSE, ForegroundDone);
    ASSERT_TRUE(ready && done);
    HWND w = CreateWindowExW(0, L"STATIC", L"other process", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    SetForegroundWindow(w);
    // The result is not checked here; the waiting test finds out for itself whether it lost the
    // foreground.
    lctest::WaitUntil([&] { return GetForegroundWindow() == w; }, 3000);
    SetEvent(ready);
    // Polling with a zero timeout keeps the window's messages flowing, and the 20 second limit
    // ends the helper if the test dies.
    lctest::WaitUntil([&] { return WaitForSingleObject(done, 0) == WAIT_OBJECT_0; }, 20000);
    DestroyWindow(w);
}

TEST(WaitAnimForm, HidesOnEverySixteenthTickWhileAnotherProcessIsInFront) {
    HWND own = CreateWindowExW(0, L"STATIC", L"own", WS_POPUP | WS_VISIBLE, 50, 50, 40, 40, nullptr, nullptr, nullptr,
                               nullptr);
    ASSERT_NE(own, nullptr);
    SetForegroundWindow(own);
    // Establishes that this process can hold the foreground before the second process takes it
    // away.
    ASSERT_TRUE(lctest::WaitUntil([&] { return GetForegroundWindow() == own; }, 3000));
    EXPECT_TRUE(IsForegroundProcess());

    // Created before the process starts, because the helper just opens them. They are
    // manual-reset, so a signal stays visible however late it is polled.
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, ForegroundReady);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, ForegroundDone);
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    // The path is quoted because it may contain spaces, and the disabled helper needs the extra
    // switch to run.
    std::wstring cmd = L"\"" + std::wstring(exe) +
                       L"\" --gtest_also_run_disabled_tests --gtest_filter=WaitAnimFormHelper.DISABLED_TakeTheForeground";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into its command line, hence the modifiable buffer.
    ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    ASSERT_TRUE(lctest::WaitUntil([&] { return WaitForSingleObject(ready, 0) == WAIT_OBJECT_0; }, 20000));
    EXPECT_FALSE(IsForegroundProcess());

    TIdleSpinner sp;
    sp.F->Alpha = 255;
    // Fifteen ticks pass without effect; the sixteenth, below, notices the other process and sets
    // Alpha to 0.
    for (int i = 1; i < 16; ++i) sp.F->Animate();
    EXPECT_EQ(sp.F->Alpha, 255); // only every sixteenth tick looks
    sp.F->Animate();
    EXPECT_EQ(sp.F->Alpha, 0);

    SetEvent(done);
    // The helper's window has to be gone before this process takes the foreground back.
    WaitForSingleObject(pi.hProcess, 20000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    CloseHandle(ready);
    CloseHandle(done);

    SetForegroundWindow(own);
    ASSERT_TRUE(lctest::WaitUntil([&] { return IsForegroundProcess(); }, 3000));
    // Ticks 17 to 31: the form stays hidden although this process is in front again, until tick 32
    // looks.
    for (int i = 1; i < 16; ++i) sp.F->Animate();
    EXPECT_EQ(sp.F->Alpha, 0);
    // A nonzero value set just before the deciding tick, so that the 0 expected afterwards shows a
    // real restart of the fade.
    sp.F->Elapsed = 400;
    sp.F->Animate();
    // Back in front: shown again, fading in from the start.
    EXPECT_EQ(sp.F->Alpha, 255);
    EXPECT_EQ(sp.F->Elapsed, 0);
    DestroyWindow(own);
}

TEST(WaitAnimation, NestedBeginsKeepOneSpinnerAndTheLastEndRemovesItAndTheAtom) {
    // An atom left behind by an earlier test would keep the spinner from showing at all.
    ASSERT_EQ(FindAtomW(WaitAnimAtomName), 0);
    BeginWaitAnimation();
    TWaitAnimForm* f = WaitAnimForm;
    ASSERT_NE(f, nullptr);
    EXPECT_NE(FindAtomW(WaitAnimAtomName), 0);
    EXPECT_EQ(f->Owner(), Application);
    // The window is created on the spinner's own thread, so its handle may appear some time after
    // BeginWaitAnimation returns.
    ASSERT_TRUE(lctest::WaitUntil([&] { return f->Handle() != nullptr; }));
    HWND w = f->Handle();
    EXPECT_EQ(GetWindowThreadProcessId(w, nullptr), f->Thread()->ThreadID());
    // Ticking on its thread, pushed at its size.
    ASSERT_TRUE(lctest::WaitUntil([&] { return f->TickCount.load() > 1; }));
    RECT r{};
    GetWindowRect(w, &r);
    // At scale 1.25 this is 41.25 less about 0.5, rounded to 41; at scale 2 it is 66, which the
    // last bit makes 67.
    EXPECT_EQ(r.right - r.left, Round(33 * MainDispMetrics->Scale - 0.49999997) | 1);
    BeginWaitAnimation();
    EXPECT_EQ(WaitAnimForm, f);
    // Two begins are open, so the first end must leave the same form and window in place.
    EndWaitAnimation();
    EXPECT_EQ(WaitAnimForm, f);
    EXPECT_TRUE(IsWindow(w));
    EndWaitAnimation();
    EXPECT_EQ(WaitAnimForm, nullptr);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(FindAtomW(WaitAnimAtomName), 0);
    EndWaitAnimation(); // without a spinner: nothing
    EXPECT_EQ(FindAtomW(WaitAnimAtomName), 0);
}

TEST(WaitAnimation, NothingWhileAnotherModuleHoldsTheAtom) {
    // The test plays the other module by adding the atom itself.
    const ATOM other = AddAtomW(WaitAnimAtomName);
    ASSERT_NE(other, 0);
    BeginWaitAnimation();
    EXPECT_EQ(WaitAnimForm, nullptr);
    EndWaitAnimation();
    EXPECT_NE(FindAtomW(WaitAnimAtomName), 0); // still the other module's
    // Atoms are reference counted. One delete removing it shows that the begin and end above left
    // no reference of their own.
    DeleteAtom(other);
    EXPECT_EQ(FindAtomW(WaitAnimAtomName), 0);
}

TEST(WaitAnimation, AtomGoesWithTheSpinnerWhenItsOwnerFreesIt) {
    BeginWaitAnimation();
    ASSERT_NE(WaitAnimForm, nullptr);
    // As the application's teardown frees what it owns.
    WaitAnimForm->Free();
    EXPECT_EQ(WaitAnimForm, nullptr);
    EXPECT_EQ(FindAtomW(WaitAnimAtomName), 0);
    // So a spinner can be shown again.
    BeginWaitAnimation();
    EXPECT_NE(WaitAnimForm, nullptr);
    // One end is enough although two begins were made: the count of the freed spinner does not
    // carry over.
    EndWaitAnimation();
    EXPECT_EQ(WaitAnimForm, nullptr);
}

// ---------------------------------------------------------------------------
namespace {
struct TBusyFixture : testing::Test {
    // Read when the fixture is constructed, before a test body changes the level.
    Int32 SavedFancy = FancyAnimations;
    void SetUp() override {
        GenericAnimInit();
        // A start shape that differs from the arrow, the busy shape and the default, so a restored
        // cursor can be told from the others.
        Screen->SetCursor(crIBeam);
    }
    // Open levels are ended while the hook is still installed, so that a spinner left by a failed
    // test is removed through it.
    void TearDown() override {
        while (BusyCursorLevel() > 0) EndBusyCursor();
        // A test may have called this already, so a second call has to be harmless.
        GenericAnimDone();
        FancyAnimations = SavedFancy;
        Screen->SetCursor(crDefault);
    }
};
} // namespace

TEST_F(TBusyFixture, NestedPairsShowTheBusyShapeUntilTheLastEnd) {
    FancyAnimations = 2;
    BeginBusyCursor();
    EXPECT_EQ(Screen->Cursor(), 213);
    // Below level 3 the busy state is shown by the cursor alone.
    EXPECT_EQ(WaitAnimForm, nullptr);
    BeginBusyCursor();
    EXPECT_EQ(BusyCursorLevel(), 2);
    EndBusyCursor();
    EXPECT_EQ(Screen->Cursor(), 213);
    EndBusyCursor();
    EXPECT_EQ(Screen->Cursor(), crIBeam);
    EXPECT_EQ(BusyCursorLevel(), 0);
    EndBusyCursor(); // unpaired: the level stays at 0
    EXPECT_EQ(BusyCursorLevel(), 0);
    EXPECT_EQ(Screen->Cursor(), crIBeam);
}

TEST_F(TBusyFixture, FancyLevel3ShowsTheArrowAndTheSpinner) {
    FancyAnimations = 3;
    BeginBusyCursor();
    EXPECT_EQ(Screen->Cursor(), crArrow);
    ASSERT_NE(WaitAnimForm, nullptr);
    // An inner pair must neither replace nor remove the spinner of the outer one.
    BeginBusyCursor();
    EndBusyCursor();
    EXPECT_NE(WaitAnimForm, nullptr);
    EndBusyCursor();
    EXPECT_EQ(WaitAnimForm, nullptr);
    EXPECT_EQ(FindAtomW(WaitAnimAtomName), 0);
    EXPECT_EQ(Screen->Cursor(), crIBeam);
    // Without the framework's hook the busy shape stands in.
    GenericAnimDone();
    // The level is back at 0 here, so this begin chooses its display afresh, now without the hook
    // and still at level 3.
    BeginBusyCursor();
    EXPECT_EQ(Screen->Cursor(), 213);
    EXPECT_EQ(WaitAnimForm, nullptr);
    EndBusyCursor();
    EXPECT_EQ(Screen->Cursor(), crIBeam);
}

TEST_F(TBusyFixture, HiddenCursorChangesNothingAndStaysPaired) {
    FancyAnimations = 3;
    // The system reports the cursor of the thread in front: bring ours there.
    HWND own = CreateWindowExW(0, L"STATIC", L"own", WS_POPUP | WS_VISIBLE, 60, 60, 40, 40, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(own, nullptr);
    // ShowCursor changes a counter and returns its new value; the cursor is hidden once that is
    // below 0, so one call may not be enough.
    while (ShowCursor(FALSE) >= 0) {
    }
    auto hidden = [] {
        CURSORINFO ci{};
        ci.cbSize = sizeof ci;
        return GetCursorInfo(&ci) && (ci.flags & CURSOR_SHOWING) == 0;
    };
    // The foreground change can be refused or come late, so it is tried up to five times.
    for (int i = 0; i < 5 && !hidden(); ++i) {
        SetForegroundWindow(own);
        lctest::WaitUntil([&] { return GetForegroundWindow() == own; }, 1000);
    }
    ASSERT_TRUE(hidden()) << "the cursor cannot be hidden here";
    BeginBusyCursor();
    EXPECT_EQ(Screen->Cursor(), crIBeam);
    EXPECT_EQ(WaitAnimForm, nullptr);
    BeginBusyCursor();
    // Begins are counted even while nothing is shown, so that the matching ends stay balanced.
    EXPECT_EQ(BusyCursorLevel(), 2);
    // The cursor is made visible before the ends, which shows that they follow what the first
    // begin found and not the present state.
    while (ShowCursor(TRUE) < 0) {
    }
    Screen->SetCursor(crCross); // set by the operation itself
    EndBusyCursor();
    EndBusyCursor();
    EXPECT_EQ(BusyCursorLevel(), 0);
    EXPECT_EQ(Screen->Cursor(), crCross); // nothing was saved, nothing restored
    EndBusyCursor();
    EXPECT_EQ(BusyCursorLevel(), 0);
    // The next pair behaves normally again.
    BeginBusyCursor();
    EXPECT_EQ(Screen->Cursor(), crArrow);
    EndBusyCursor();
    // This pair began with a visible cursor, so it saved the cross and puts that back, not the
    // shape from the start of the test.
    EXPECT_EQ(Screen->Cursor(), crCross);
    DestroyWindow(own);
}
