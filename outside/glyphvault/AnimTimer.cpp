// The process-wide animation timer: a timer-queue timer paces the frames; its
// callback ticks the parasites on the timer thread and posts one frame
// message to a message-only window on the thread that acquired the timer,
// whose window procedure calls the tick methods.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex> // std::lock_guard
#include <vector>

#include "GlyphVaultApi.h"
#include "SlimSync.h"

using namespace glyphvault;

namespace {

constexpr UINT FrameMessage = WM_APP + 0x3A1;
const wchar_t* const WindowClass = L"GlyphVaultAnimTimer";

bool SameMethod(const TGVMethod& a, const TGVMethod& b) { return a.Code == b.Code && a.Data == b.Data; }

class TAnimTimer final : public ISharedAnimTimer {
public:
    std::int32_t AddRef() override { return ++FRefs; }
    std::int32_t GetElapsedPeriods() override { return FElapsedPeriods; }
    std::int32_t GetElapsedMs() override { return FElapsedMs; }
    std::int32_t GetInterval() override { return FInterval.load(); }
    void SetInterval(std::int32_t Ms) override;
    void Release() override;
    std::int32_t GetTickCount() override { return FTickCount; }
    void NotifyShown() override { FShown = true; }
    std::int32_t AddTick(const TGVMethod* Method) override;
    bool RemoveTick(const TGVMethod* Method) override;
    bool RemoveObject(void* Object) override;
    void AddParasite(const TGVMethod* Method) override;
    std::int32_t GetClientCount() override { return static_cast<std::int32_t>(LiveTicks()); }
    void RemoveParasite(void* Object) override;

    bool Create();
    void Destroy();
    void Frame();
    static void CALLBACK QueueTick(PVOID self, BOOLEAN);

    HWND Window = nullptr;
    DWORD Thread = 0;

private:
    std::size_t LiveTicks() const {
        return static_cast<std::size_t>(std::count_if(FTicks.begin(), FTicks.end(), [](const TGVMethod& m) { return m.Code; }));
    }
    void UpdateRunning();
    void StartQueueTimer();
    void StopQueueTimer();

    std::int32_t FRefs = 0;
    std::atomic<std::int32_t> FInterval{16};
    std::int32_t FElapsedPeriods = 1, FElapsedMs = 16, FTickCount = 0;
    bool FShown = false;
    std::vector<TGVMethod> FTicks; // GUI thread only; removed entries have Code nil while a frame runs
    int FDispatching = 0;
    CRITICAL_SECTION FParasiteLock;
    std::vector<TGVMethod> FParasites;
    // Guards starting and stopping the queue timer, which a parasite's own
    // thread does as well as the GUI thread: two threads starting at once
    // would make two timers, one of them never deleted and ticking a freed
    // object, and a stop racing an AddParasite would strand the parasite.
    // Recursive: the message peek of a stop may dispatch a sent message
    // whose handler adds a tick.
    TSlimRecursiveLock FRunLock;
    HANDLE FQueueTimer = nullptr;
    std::atomic<std::int32_t> FPending{0};
    LONGLONG FLastFrame = 0, FFrequency = 1;
    bool FLockMade = false;
};

TAnimTimer* Instance = nullptr;
TSlimLock InstanceLock;

LRESULT CALLBACK TimerWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == FrameMessage) {
        auto* t = reinterpret_cast<TAnimTimer*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
        if (t) t->Frame();
        return 0;
    }
    return DefWindowProcW(wnd, msg, wp, lp);
}

bool TAnimTimer::Create() {
    InitializeCriticalSection(&FParasiteLock);
    FLockMade = true;
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    FFrequency = f.QuadPart > 0 ? f.QuadPart : 1;
    HINSTANCE inst = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&TimerWndProc), &inst);
    WNDCLASSW wc{};
    wc.lpfnWndProc = TimerWndProc;
    wc.hInstance = inst;
    wc.lpszClassName = WindowClass;
    RegisterClassW(&wc); // fails harmlessly when already registered by us
    Window = CreateWindowExW(0, WindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, inst, nullptr);
    if (!Window) return false;
    SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    Thread = GetCurrentThreadId();
    return true;
}

void TAnimTimer::Destroy() {
    {
        std::lock_guard<TSlimRecursiveLock> lock(FRunLock);
        StopQueueTimer();
    }
    if (Window) {
        SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
        if (GetCurrentThreadId() == Thread) DestroyWindow(Window);
        else PostMessageW(Window, WM_CLOSE, 0, 0);
        Window = nullptr;
    }
    if (FLockMade) DeleteCriticalSection(&FParasiteLock);
}

void TAnimTimer::StartQueueTimer() {
    if (FQueueTimer) return;
    const DWORD ms = static_cast<DWORD>(std::max(1, FInterval.load()));
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    FLastFrame = now.QuadPart;
    FPending = 0;
    if (!CreateTimerQueueTimer(&FQueueTimer, nullptr, &TAnimTimer::QueueTick, this, ms, ms, WT_EXECUTEINTIMERTHREAD))
        FQueueTimer = nullptr;
}

void TAnimTimer::StopQueueTimer() {
    if (!FQueueTimer) return;
    // Waits for a running callback, so none runs after this returns.
    DeleteTimerQueueTimer(nullptr, FQueueTimer, INVALID_HANDLE_VALUE);
    FQueueTimer = nullptr;
    if (Window) {
        MSG m;
        while (PeekMessageW(&m, Window, FrameMessage, FrameMessage, PM_REMOVE)) {
        }
    }
    FPending = 0;
}

void TAnimTimer::UpdateRunning() {
    std::lock_guard<TSlimRecursiveLock> lock(FRunLock);
    bool parasites;
    EnterCriticalSection(&FParasiteLock);
    parasites = !FParasites.empty();
    LeaveCriticalSection(&FParasiteLock);
    const bool want = parasites || LiveTicks() > 0;
    if (want) StartQueueTimer();
    else if (GetCurrentThreadId() == Thread) StopQueueTimer();
}

void CALLBACK TAnimTimer::QueueTick(PVOID self, BOOLEAN) {
    auto* t = static_cast<TAnimTimer*>(self);
    EnterCriticalSection(&t->FParasiteLock);
    for (std::size_t i = t->FParasites.size(); i-- > 0;) {
        const TGVMethod m = t->FParasites[i];
        if (m.Code) m.Code(m.Data);
    }
    LeaveCriticalSection(&t->FParasiteLock);
    // One frame message at a time: a busy GUI thread gets the next frame
    // when it is ready, and the elapsed time tells it how much it missed.
    std::int32_t expected = 0;
    if (t->FPending.compare_exchange_strong(expected, 1))
        if (!PostMessageW(t->Window, FrameMessage, 0, 0)) t->FPending = 0;
}

void TAnimTimer::Frame() {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    const LONGLONG dt = now.QuadPart - FLastFrame;
    FLastFrame = now.QuadPart;
    const std::int32_t interval = std::max(1, FInterval.load());
    double ms = double(dt) * 1000.0 / double(FFrequency);
    if (FShown) { // a form just appeared: do not count the time it was away
        FShown = false;
        ms = std::min(ms, double(interval));
    }
    ms = std::clamp(ms, 0.0, 60000.0);
    FElapsedMs = static_cast<std::int32_t>(ms + 0.5);
    FElapsedPeriods = std::max(1, static_cast<std::int32_t>(ms / interval + 0.5));
    ++FTickCount;
    // Methods added during the frame wait for the next one; removed ones are
    // skipped at once.
    ++FDispatching;
    const std::size_t n = FTicks.size();
    for (std::size_t i = 0; i < n && i < FTicks.size(); ++i) {
        const TGVMethod m = FTicks[i];
        if (m.Code) m.Code(m.Data);
    }
    --FDispatching;
    if (FDispatching == 0)
        FTicks.erase(std::remove_if(FTicks.begin(), FTicks.end(), [](const TGVMethod& m) { return !m.Code; }), FTicks.end());
    FPending = 0;
    if (FDispatching == 0 && LiveTicks() == 0) UpdateRunning();
}

void TAnimTimer::SetInterval(std::int32_t Ms) {
    Ms = std::clamp(Ms, 1, 1000);
    if (Ms == FInterval.load()) return;
    FInterval = Ms;
    std::lock_guard<TSlimRecursiveLock> lock(FRunLock);
    if (FQueueTimer) ChangeTimerQueueTimer(nullptr, FQueueTimer, static_cast<ULONG>(Ms), static_cast<ULONG>(Ms));
}

std::int32_t TAnimTimer::AddTick(const TGVMethod* Method) {
    if (!Method || !Method->Code) return 0;
    for (const TGVMethod& m : FTicks)
        if (m.Code && SameMethod(m, *Method)) return 2;
    FTicks.push_back(*Method);
    UpdateRunning();
    return FQueueTimer ? 1 : 0;
}

bool TAnimTimer::RemoveTick(const TGVMethod* Method) {
    if (!Method) return false;
    bool found = false;
    for (TGVMethod& m : FTicks)
        if (m.Code && SameMethod(m, *Method)) {
            m.Code = nullptr;
            found = true;
        }
    if (FDispatching == 0)
        FTicks.erase(std::remove_if(FTicks.begin(), FTicks.end(), [](const TGVMethod& m) { return !m.Code; }), FTicks.end());
    return found;
}

bool TAnimTimer::RemoveObject(void* Object) {
    bool found = false;
    for (TGVMethod& m : FTicks)
        if (m.Code && m.Data == Object) {
            m.Code = nullptr;
            found = true;
        }
    if (FDispatching == 0)
        FTicks.erase(std::remove_if(FTicks.begin(), FTicks.end(), [](const TGVMethod& m) { return !m.Code; }), FTicks.end());
    return found;
}

void TAnimTimer::AddParasite(const TGVMethod* Method) {
    if (!Method || !Method->Code) return;
    EnterCriticalSection(&FParasiteLock);
    bool there = false;
    for (const TGVMethod& m : FParasites) there = there || SameMethod(m, *Method);
    if (!there) FParasites.push_back(*Method);
    LeaveCriticalSection(&FParasiteLock);
    // The queue timer is started from any thread; it is stopped only on the
    // timer's own thread.
    std::lock_guard<TSlimRecursiveLock> lock(FRunLock);
    StartQueueTimer();
}

void TAnimTimer::RemoveParasite(void* Object) {
    // Under the lock the timer thread holds while it ticks parasites: once
    // this returns, the parasite is never called again.
    EnterCriticalSection(&FParasiteLock);
    FParasites.erase(std::remove_if(FParasites.begin(), FParasites.end(), [&](const TGVMethod& m) { return m.Data == Object; }),
                     FParasites.end());
    LeaveCriticalSection(&FParasiteLock);
}

void TAnimTimer::Release() {
    std::lock_guard<TSlimLock> lock(InstanceLock);
    if (--FRefs > 0) return;
    if (Instance == this) Instance = nullptr;
    Destroy();
    delete this;
}

} // namespace

extern "C" ISharedAnimTimer* AcquireSharedAnimTimer() {
    std::lock_guard<TSlimLock> lock(InstanceLock);
    if (!Instance) {
        auto* t = new TAnimTimer();
        if (!t->Create()) {
            t->Destroy();
            delete t;
            return nullptr;
        }
        Instance = t;
    }
    Instance->AddRef();
    return Instance;
}

void AnimTimerShutdown() {
    std::lock_guard<TSlimLock> lock(InstanceLock);
    if (Instance) {
        Instance->Destroy();
        delete Instance;
        Instance = nullptr;
    }
}
