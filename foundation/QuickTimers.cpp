/*
 * Turns timer-queue callbacks into messages, so that OnTimer runs on the thread that owns the
 * receiving window and not on the system's timer thread. Start creates a queue timer whose
 * callback posts QuickTimerMessage with the timer's address, and TimerWindowProc checks that
 * address against LiveTimers before it calls the handler. Pending and MissedCount are shared
 * between the two threads: while one tick is unhandled, further coalesced ticks are only counted.
 * Video timers also re-arm themselves after each tick to follow the display's refresh.
 * QuickTimersDone frees the shared timer and then the window.
 */
#include "QuickTimers.h"

#include <mmsystem.h>

#include <algorithm>
#include <mutex>

#include "SlimSync.h"
#include <set>

#include "FrameTiming.h"
#include "VistaUtil.h"

UINT CorvaltTransportMessage = 0;
UINT CorvaltAutomationMessage = 0;
TQuickTimer* SharedTimer = nullptr;

namespace {
const wchar_t* const TimerWindowClass = L"TTimerWindow";
HWND HiddenWindow = nullptr;
DWORD HiddenWindowThread = 0;
bool ClassRegistered = false;

// Every timer that exists. A tick message that names a timer no longer in
// this set, or one that was stopped since, is dropped: messages queued for
// a timer stopped or freed from another thread can never reach it.
TSlimLock LiveLock;
std::set<TQuickBaseTimer*> LiveTimers;

// Finds the module that contains this code by the function's own address, which in a DLL differs
// from the host's executable. The reference count is left alone, so nothing has to be freed.
HINSTANCE ThisModule() {
    HMODULE m = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &m);
    return m;
}

LRESULT CALLBACK TimerWindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != QuickTimerMessage) return DefWindowProcW(wnd, msg, wp, lp);
    auto* timer = reinterpret_cast<TQuickBaseTimer*>(wp);
    {
        std::lock_guard<TSlimLock> lock(LiveLock);
        // The pointer is only compared as a key until it is found here; using it earlier could
        // touch a freed object.
        if (!LiveTimers.count(timer)) return 0;
        // Only queue timers have a running state to test; a parasite fails the cast and goes
        // straight on to its handler.
        if (auto* t = dynamic_cast<TQuickCustomTimer*>(timer); t && !t->Running()) {
            t->Pending = 0;
            return 0;
        }
    }
    // The lock is released by now, because the handler may free a timer and BeforeDestruction
    // takes the same lock.
    timer->MissedTicks = static_cast<Int32>(lp);
    timer->OnTimer(timer);
    // The handler may have freed its timer.
    std::lock_guard<TSlimLock> lock(LiveLock);
    if (!LiveTimers.count(timer)) return 0;
    // Cleared only now: ticks during a slow handler are counted, not queued.
    timer->Pending = 0;
    timer->MissedTicks = 0;
    return 0;
}
} // namespace

HWND QuickTimerWindow() {
    if (HiddenWindow) return HiddenWindow;
    HINSTANCE inst = ThisModule();
    WNDCLASSW existing{};
    // A class of this name with another window procedure would send the ticks elsewhere, so it is
    // removed and registered anew below.
    if (GetClassInfoW(inst, TimerWindowClass, &existing) && existing.lpfnWndProc != &TimerWindowProc)
        UnregisterClassW(TimerWindowClass, inst);
    if (!GetClassInfoW(inst, TimerWindowClass, &existing)) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &TimerWindowProc;
        wc.hInstance = inst;
        wc.lpszClassName = TimerWindowClass;
        ClassRegistered = RegisterClassW(&wc) != 0;
    }
    HiddenWindow = CreateWindowExW(0, TimerWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, inst, nullptr);
    // Remembered because DestroyWindow works only on the thread that created the window;
    // QuickTimersDone compares against it.
    HiddenWindowThread = HiddenWindow ? GetCurrentThreadId() : 0;
    return HiddenWindow;
}

// ---------------------------------------------------------------------------
TQuickBaseTimer::TQuickBaseTimer(TComponent* AOwner) : TComponent(AOwner) {}

void TQuickBaseTimer::AfterConstruction() {
    TComponent::AfterConstruction();
    std::lock_guard<TSlimLock> lock(LiveLock);
    LiveTimers.insert(this);
}

void TQuickBaseTimer::BeforeDestruction() {
    {
        std::lock_guard<TSlimLock> lock(LiveLock);
        LiveTimers.erase(this);
    }
    TComponent::BeforeDestruction();
}

// Runs on the ticking thread. If three ticks arrive while one is pending, MissedCount reaches 3;
// the first tick after the handler has finished posts that 3, which OnTimer sees as MissedTicks. A
// failed post clears Pending, as no message will come to clear it.
void TQuickBaseTimer::PostCoalesced() {
    if (Pending.load()) {
        ++MissedCount;
        return;
    }
    const Int32 n = MissedCount.exchange(0);
    Pending = 1;
    if (!PostMessageW(Window, QuickTimerMessage, reinterpret_cast<WPARAM>(this), n)) Pending = 0;
}

// ---------------------------------------------------------------------------
TQuickCustomTimer::TQuickCustomTimer(TComponent* AOwner) : TQuickBaseTimer(AOwner) {
    InitializeCriticalSection(&FLock);
}

TQuickCustomTimer::~TQuickCustomTimer() { DeleteCriticalSection(&FLock); }

// Stop comes first so that no callback uses the object while it is torn down, and resolution -1
// ends any timeBeginPeriod request still held.
void TQuickCustomTimer::BeforeDestruction() {
    Stop();
    SetResolution(-1);
    TQuickBaseTimer::BeforeDestruction();
}

void TQuickCustomTimer::SetInterval(Int32 Value) {
    if (Value == Interval) return;
    Stop();
    Interval = Value;
    // Restarts only a timer that was enabled, and a failed start leaves it disabled.
    if (FEnabled) FEnabled = Start();
}

void TQuickCustomTimer::SetResolution(Int32 Value) {
    if (Value == Resolution) return;
    Resolution = Value;
    // timeEndPeriod must get the same value as the matching timeBeginPeriod, so the clamped value
    // is kept in ActiveResolution. With a device minimum of 1, a request for 0 begins and later
    // ends 1.
    if (ActiveResolution >= 0) timeEndPeriod(static_cast<UINT>(ActiveResolution));
    ActiveResolution = Value;
    if (Value >= 0) {
        TIMECAPS tc{};
        if (timeGetDevCaps(&tc, sizeof tc) == TIMERR_NOERROR)
            ActiveResolution = std::clamp<Int32>(Value, static_cast<Int32>(tc.wPeriodMin), static_cast<Int32>(tc.wPeriodMax));
        timeBeginPeriod(static_cast<UINT>(ActiveResolution));
    }
}

bool TQuickCustomTimer::Start() {
    // In the designer the timer counts as started, but no queue timer or window is made.
    if (InState(csDesigning)) return true;
    Stop();
    Window = QuickTimerWindow();
    MissedCount = 0;
    WAITORTIMERCALLBACK cb = NoOverflow ? &TQuickCustomTimer::CoalescingTick : &TQuickCustomTimer::PlainTick;
    // A period of 0 would make a one-shot timer.
    const Int32 period = std::max<Int32>(1, Interval);
    if (Mode == QT_Video) {
        LARGE_INTEGER f{};
        if (QueryPerformanceFrequency(&f) && f.QuadPart > 0 && GetFrameInterval(0) > 0) {
            PeriodCounts = static_cast<Int64>(period) * f.QuadPart / 1000;
            cb = &TQuickCustomTimer::VideoTick;
        }
    }
    // The callbacks run on the timer thread itself, so they must stay short: they post, count and
    // re-arm, and leave the real work to the window's thread.
    if (!CreateTimerQueueTimer(&FQueueTimer, nullptr, cb, this, static_cast<DWORD>(period), static_cast<DWORD>(period),
                               WT_EXECUTEINTIMERTHREAD)) {
        FQueueTimer = nullptr;
        return false;
    }
    return true;
}

void TQuickCustomTimer::Stop() {
    // Must not be called from a tick callback, since the deletion below waits for running
    // callbacks to end.
    if (!FQueueTimer) return;
    // Waits for a running callback, so none posts after this.
    DeleteTimerQueueTimer(nullptr, FQueueTimer, INVALID_HANDLE_VALUE);
    FQueueTimer = nullptr;
    RemoveTimerMessages();
    Pending = 0;
    MissedCount = 0;
}

void TQuickCustomTimer::RemoveTimerMessages() {
    if (!HiddenWindow) return;
    std::vector<MSG> keep;
    bool quit = false;
    WPARAM quitCode = 0;
    MSG m;
    // Take them all first, then post the others back: posting inside the
    // loop would find them again.
    while (PeekMessageW(&m, HiddenWindow, QuickTimerMessage, QuickTimerMessage, PM_REMOVE)) {
        // PeekMessageW hands out WM_QUIT whatever the filter is. It is posted again only after the
        // loop, which would otherwise keep finding it.
        if (m.message == WM_QUIT) {
            quit = true;
            quitCode = m.wParam;
            continue;
        }
        if (m.wParam != reinterpret_cast<WPARAM>(this)) keep.push_back(m);
    }
    for (const MSG& k : keep) PostMessageW(k.hwnd, k.message, k.wParam, k.lParam);
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

void TQuickCustomTimer::TickHosted() {
    if (FHosted.empty()) return;
    EnterCriticalSection(&FLock);
    for (std::size_t i = FHosted.size(); i-- > 0;) TQuickTimerParasite::ParasiteTick(FHosted[i]);
    LeaveCriticalSection(&FLock);
}

// Posts every tick with a missed count of 0 and leaves Pending alone, so several ticks can be
// queued at once.
void CALLBACK TQuickCustomTimer::PlainTick(PVOID Self, BOOLEAN) {
    auto* t = static_cast<TQuickCustomTimer*>(Self);
    PostMessageW(t->Window, QuickTimerMessage, reinterpret_cast<WPARAM>(t), 0);
}

void CALLBACK TQuickCustomTimer::CoalescingTick(PVOID Self, BOOLEAN) {
    auto* t = static_cast<TQuickCustomTimer*>(Self);
    t->PostCoalesced();
    t->TickHosted();
}

void CALLBACK TQuickCustomTimer::VideoTick(PVOID Self, BOOLEAN) {
    auto* t = static_cast<TQuickCustomTimer*>(Self);
    CoalescingTick(Self, FALSE);
    const Int64 interval = std::max<Int32>(1, t->Interval);
    // Without usable composition timing the plain interval stays the next due time.
    Int64 due = interval;
    DWM_TIMING_INFO info{};
    info.cbSize = sizeof info;
    LARGE_INTEGER now{}, f{};
    if (GetCompositionTimingInfo(nullptr, &info) == S_OK && QueryPerformanceCounter(&now) &&
        QueryPerformanceFrequency(&f) && f.QuadPart > 0 && static_cast<Int64>(info.qpcRefreshPeriod) > 0) {
        const Int64 R = static_cast<Int64>(info.qpcRefreshPeriod);
        Int64 tt = static_cast<Int64>(info.qpcVBlank) - now.QuadPart;
        // Moves to the refresh nearest to one period from now. With 10,000,000 counts a second, a
        // 16 ms period (160,000), R = 166,667 and the last refresh 50,000 counts ago, the factor
        // is 293,333 / 166,667 = 1 and tt becomes 116,667.
        tt = tt + R * ((t->PeriodCounts + R / 2 - tt) / R);
        due = tt * 1000 / f.QuadPart;
        // The division above drops part of a millisecond; adding 2 puts the tick just after the
        // refresh. The 116,667 counts give 11, then 13.
        due = due > 1 ? due + 2 : 1;
        // Limits the wait to one and a half intervals, 24 ms for an interval of 16.
        due = std::min(due, (interval * 3) >> 1);
        if (due < 1) due = 1;
    }
    if (t->FQueueTimer)
        ChangeTimerQueueTimer(nullptr, t->FQueueTimer, static_cast<ULONG>(due), static_cast<ULONG>(due));
}

void TQuickTimer::SetEnabled(bool Value) {
    if (Value == FEnabled) return;
    if (Value) {
        Pending = 0;
        FEnabled = Start();
    } else {
        Stop();
        FEnabled = false;
    }
}

// ---------------------------------------------------------------------------
void TQuickTimerParasite::ParasiteTick(void* Parasite) { static_cast<TQuickTimerParasite*>(Parasite)->PostCoalesced(); }

void TQuickTimerParasite::Attach(glyphvault::ISharedAnimTimer* Host) {
    if (!Host) return;
    Interval = Host->GetInterval();
    glyphvault::TGVMethod m{&TQuickTimerParasite::ParasiteTick, this};
    Host->AddParasite(&m);
    FHost = Host;
}

void TQuickTimerParasite::Detach(glyphvault::ISharedAnimTimer* Host) {
    if (!Host) return;
    Host->RemoveParasite(this); // no tick of ours runs after this returns
    if (Host == FHost) FHost = nullptr;
    // Otherwise the first tick after a later Attach could be counted as missed and not posted.
    Pending = 0;
}

// Matching on the address in wParam leaves other timers' ticks to the caller. The object is still
// used after OnTimer returns, so the handler must not free it.
bool TQuickTimerParasite::HandleMessage(const MSG& Msg) {
    if (Msg.message != QuickTimerMessage || Msg.wParam != reinterpret_cast<WPARAM>(this)) return false;
    MissedTicks = static_cast<Int32>(Msg.lParam);
    OnTimer(this);
    Pending = 0;
    MissedTicks = 0;
    return true;
}

void TQuickTimerParasite::BeforeDestruction() {
    if (FHost) Detach(FHost);
    TQuickBaseTimer::BeforeDestruction();
}

// ---------------------------------------------------------------------------
void StartSharedTimer(Int32 Interval, const TNotifyEvent& Method) {
    if (!SharedTimer) {
        SharedTimer = New<TQuickTimer>(nullptr);
        SharedTimer->NoOverflow = true;
    }
    // If the timer already runs at this interval it is not restarted, and only its method changes;
    // the previous caller's method is replaced.
    SharedTimer->SetInterval(Interval);
    SharedTimer->OnTimer = Method;
    SharedTimer->SetEnabled(true);
}

bool StopSharedTimer(const TNotifyEvent& Method) {
    // A caller whose method has since been replaced gets false and cannot stop the new user's
    // timer.
    if (!SharedTimer || !(SharedTimer->OnTimer == Method)) return false;
    SharedTimer->SetEnabled(false);
    return true;
}

bool StopSharedTimerFor(void* Control) {
    // Matches on the method's object alone, so the caller need not know which of its methods was
    // installed.
    if (!SharedTimer || !SharedTimer->OnTimer.Assigned() || SharedTimer->OnTimer.Data() != Control) return false;
    SharedTimer->SetEnabled(false);
    return true;
}

void GenericTransportInit() {
    CorvaltTransportMessage = RegisterWindowMessageW(L"Corvalt transport");
    CorvaltAutomationMessage = RegisterWindowMessageW(L"Corvalt automation");
}

void QuickTimersInit() {}

void QuickTimersDone() {
    // Freed before the window, because Stop still needs HiddenWindow to take this timer's queued
    // ticks out.
    FreeAndNil(SharedTimer);
    if (HiddenWindow) {
        // From another thread WM_CLOSE is posted instead, and DefWindowProcW then destroys the
        // window on its own thread.
        if (GetCurrentThreadId() == HiddenWindowThread) DestroyWindow(HiddenWindow);
        else PostMessageW(HiddenWindow, WM_CLOSE, 0, 0);
        HiddenWindow = nullptr;
    }
    if (ClassRegistered) UnregisterClassW(TimerWindowClass, ThisModule());
    ClassRegistered = false;
}
