// Threads, synchronised calls to the GUI thread, and hidden utility windows.
#include <windows.h>

#include <deque>
#include <exception>
#include <mutex>

#include "SlimSync.h"

#include "Classes.h"

// Runs worker threads, carries their calls to the GUI thread, and creates hidden message-only
// windows. Synchronize queues an item, wakes the GUI thread and blocks until CheckSynchronize has
// run the item there. The GUI thread is the one that runs this module's static initialisation,
// since MainThreadID is taken at that moment. Destroying an unfinished thread object from another
// thread terminates the thread and waits for it.
Cardinal MainThreadID = GetCurrentThreadId();

namespace {
const wchar_t* const UtilWindowClass = L"LumacrestUtilWindow";
// Posted to the synchronisation window when a call waits.
constexpr UINT WM_LC_SYNC = WM_APP + 0x3F00;

extern "C" IMAGE_DOS_HEADER __ImageBase;
HINSTANCE ThisModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

LRESULT CALLBACK UtilWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto* method = reinterpret_cast<TMethod<void(TMessage&)>*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
    // No method is attached while CreateWindowExW runs or once DeallocateHWnd has begun, so
    // messages sent then get the default handling.
    if (!method || !*method) return DefWindowProcW(Wnd, Msg, WParam, LParam);
    TMessage m;
    m.Msg = Msg;
    m.WParam = WParam;
    m.LParam = LParam;
    try {
        (*method)(m);
    } catch (...) {
        // Nothing may leave through the system's frames.
    }
    return m.Result;
}

// No function-local statics here: their first-use guards leave a
// threads-library record behind at every unload of the module.
bool UtilClassRegistered = false;
bool RegisterUtilClass() {
    if (!UtilClassRegistered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = UtilWndProc;
        wc.hInstance = ThisModule();
        wc.lpszClassName = UtilWindowClass;
        // A class that is already registered counts as success, as windows can be created from it
        // all the same.
        UtilClassRegistered = RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }
    return UtilClassRegistered;
}

// Lives on the stack of the thread blocked in Synchronize, so it is valid only until Done is set.
struct TSyncItem {
    TThreadMethod Method;
    HANDLE Done;
    std::exception_ptr Error;
};

struct TSyncState {
    TSlimLock Lock;
    std::deque<TSyncItem*> Queue;
    HWND Window = nullptr;
    // Set whenever a call is queued; the GUI thread's waits watch it.
    HANDLE Signal = CreateEventW(nullptr, FALSE, FALSE, nullptr);

    void OnMessage(TMessage& M) {
        if (M.Msg == WM_LC_SYNC) {
            CheckSynchronize();
            return;
        }
        M.Result = DefWindowProcW(Window, M.Msg, M.WParam, M.LParam);
    }
};
TSyncState SyncState;
TSyncState& Sync() { return SyncState; }

// At unload no window may be left whose procedure goes away with the module.
struct TUtilWindowsLife {
    // UtilWindowsLife is declared after SyncState and so destroyed before it, which keeps the
    // window handle readable here. The window goes first because a class with open windows cannot
    // be unregistered.
    ~TUtilWindowsLife() {
        TSyncState& s = Sync();
        if (s.Window) DeallocateHWnd(s.Window);
        s.Window = nullptr;
        UnregisterClassW(UtilWindowClass, ThisModule());
    }
} UtilWindowsLife;

// The hidden window of the GUI thread; made there on first need.
void EnsureSyncWindow() {
    TSyncState& s = Sync();
    // A window's messages go to the thread that created it, so a worker must not create this one.
    if (s.Window || GetCurrentThreadId() != MainThreadID) return;
    s.Window = AllocateHWnd(TMethod<void(TMessage&)>(&s, &TSyncState::OnMessage));
}
} // namespace

HWND AllocateHWnd(TMethod<void(TMessage&)> Method) {
    if (!RegisterUtilClass()) return nullptr;
    HWND w = CreateWindowExW(0, UtilWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ThisModule(), nullptr);
    if (!w) return nullptr;
    SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new TMethod<void(TMessage&)>(Method)));
    return w;
}

void DeallocateHWnd(HWND Wnd) {
    if (!Wnd) return;
    auto* method = reinterpret_cast<TMethod<void(TMessage&)>*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
    // Detached before DestroyWindow, whose messages would otherwise still call the method.
    SetWindowLongPtrW(Wnd, GWLP_USERDATA, 0);
    DestroyWindow(Wnd);
    delete method;
}

// Runs the waiting calls in the order they were queued and tells whether there were any; on other
// threads it does nothing and returns false.
bool CheckSynchronize() {
    if (GetCurrentThreadId() != MainThreadID) return false;
    EnsureSyncWindow();
    TSyncState& s = Sync();
    bool ran = false;
    for (;;) {
        TSyncItem* item;
        {
            // The lock covers only the removal, so a running method can itself call
            // CheckSynchronize and other threads can go on queueing.
            std::lock_guard<TSlimLock> g(s.Lock);
            if (s.Queue.empty()) break;
            item = s.Queue.front();
            s.Queue.pop_front();
        }
        try {
            item->Method();
        } catch (...) {
            item->Error = std::current_exception();
        }
        ran = true;
        // Must be the last use of item: the waiting thread may wake at once and its stack frame,
        // item included, is gone.
        SetEvent(item->Done);
    }
    return ran;
}

// ---------------------------------------------------------------------------
TThread::TThread(bool CreateSuspended) : FCreateSuspended(CreateSuspended) {
    EnsureSyncWindow();
    DWORD id = 0;
    // Created suspended whatever the caller asked for, so that Execute cannot start before the
    // derived constructors are done; AfterConstruction then resumes it if wanted.
    FHandle = CreateThread(nullptr, 0, &TThread::ThreadProc, this, CREATE_SUSPENDED, &id);
    if (!FHandle) throw EOutOfMemory(L"Thread creation error");
    FThreadID = id;
}

void TThread::AfterConstruction() {
    TObject::AfterConstruction();
    if (!FCreateSuspended) Start();
}

void TThread::Start() {
    if (FStarted || !FHandle) return;
    FStarted = true;
    ResumeThread(FHandle);
}

unsigned long __stdcall TThread::ThreadProc(void* Param) {
    auto* t = static_cast<TThread*>(Param);
    if (!t->Terminated()) {
        try {
            t->Execute();
        } catch (const Exception& e) {
            t->FFatalException = e.Message();
        } catch (const std::exception& e) {
            const char* w = e.what();
            // Widens byte by byte; the unsigned cast keeps 0xE9 as U+00E9 instead of
            // sign-extending it.
            for (; *w; ++w)
                t->FFatalException += static_cast<wchar_t>(static_cast<unsigned char>(*w));
        } catch (...) {
            t->FFatalException = L"Unknown exception";
        }
    }
    // Both values are copied now because, once FFinished is set, another thread can destroy the
    // object without waiting.
    const bool freeIt = t->FreeOnTerminate;
    const auto rv = static_cast<unsigned long>(t->ReturnValue);
    if (t->OnTerminate) {
        try {
            t->Synchronize(TThreadMethod(t, &TThread::CallOnTerminate));
        } catch (...) {
        }
    }
    t->FFinished.store(true);
    if (freeIt) t->Free();
    return rv;
}

void TThread::CallOnTerminate() { OnTerminate(this); }

Int32 TThread::WaitFor() {
    if (!FHandle) return ReturnValue;
    if (GetCurrentThreadId() == FThreadID) return ReturnValue; // a thread cannot wait for itself
    if (GetCurrentThreadId() == MainThreadID) {
        HANDLE h[2] = {FHandle, Sync().Signal};
        for (;;) {
            // The GUI thread has to serve queued calls while it waits, or a worker blocked in
            // Synchronize, for OnTerminate too, would never end. Signal resets itself after each
            // wake, and the queue is emptied before the next wait.
            CheckSynchronize();
            const DWORD r = WaitForMultipleObjects(2, h, FALSE, INFINITE);
            if (r != WAIT_OBJECT_0 + 1) break;
        }
        CheckSynchronize();
    } else {
        WaitForSingleObject(FHandle, INFINITE);
    }
    DWORD code = 0;
    GetExitCodeThread(FHandle, &code);
    return static_cast<Int32>(code);
}

void TThread::BeforeDestruction() {
    // A thread that frees itself skips this block, as it must not wait for its own end.
    if (FHandle && !FFinished.load() && GetCurrentThreadId() != FThreadID) {
        Terminate();
        if (!FStarted) {
            FStarted = true;
            ResumeThread(FHandle); // ends at once: it never runs Execute once terminated
        }
        WaitFor();
    }
    TObject::BeforeDestruction();
}

TThread::~TThread() {
    if (FHandle) CloseHandle(FHandle);
}

void TThread::SetPriority(TThreadPriority Value) {
    // Indexed by the enum value, so the order must match TThreadPriority.
    static const int prio[] = {THREAD_PRIORITY_IDLE,   THREAD_PRIORITY_LOWEST,  THREAD_PRIORITY_BELOW_NORMAL,
                               THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST,
                               THREAD_PRIORITY_TIME_CRITICAL};
    FPriority = Value;
    if (FHandle) SetThreadPriority(FHandle, prio[Value]);
}

void TThread::Synchronize(TThreadMethod Method) { Synchronize(this, Method); }

void TThread::Synchronize(TThread*, TThreadMethod Method) {
    // Queueing here would make the GUI thread wait for itself.
    if (GetCurrentThreadId() == MainThreadID) {
        Method();
        return;
    }
    TSyncState& s = Sync();
    TSyncItem item{Method, CreateEventW(nullptr, TRUE, FALSE, nullptr), nullptr};
    if (!item.Done) throw EOutOfMemory(L"Cannot synchronise");
    {
        std::lock_guard<TSlimLock> g(s.Lock);
        s.Queue.push_back(&item);
    }
    // The event wakes a GUI thread blocked in WaitFor, the posted message one that is in its
    // message loop.
    SetEvent(s.Signal);
    if (s.Window) PostMessageW(s.Window, WM_LC_SYNC, 0, 0);
    WaitForSingleObject(item.Done, INFINITE);
    CloseHandle(item.Done);
    // An exception from the method reaches the caller here, after the event handle is closed.
    if (item.Error) std::rethrow_exception(item.Error);
}
