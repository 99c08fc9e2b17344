#include "ThreadedLayeredControl.h"

#include <mmsystem.h>

#include "Controls.h"
#include "DIB.h"
#include "Forms.h"
#include "QuickAnimTimer.h"
#include "QuickSysUtils.h"
#include "QuickTimers.h"
#include "SysTools.h"
#include "VistaUtil.h"

namespace {
// Registered on the GUI thread; a popup's own thread only reads it.
std::atomic<bool> ClassRegistered{false};
} // namespace

bool RegisterLightweightClass() {
    if (ClassRegistered) return true;
    const HINSTANCE instance = ModuleInstance();
    WNDCLASSW wc{};
    if (GetClassInfoW(instance, LightweightClassName, &wc)) {
        if (wc.lpfnWndProc == &LightweightInitialWndProc) {
            ClassRegistered = true;
            return true;
        }
        UnregisterClassW(LightweightClassName, instance);
    }
    wc = WNDCLASSW{};
    wc.lpfnWndProc = &LightweightInitialWndProc;
    wc.hInstance = instance;
    wc.lpszClassName = LightweightClassName;
    const bool done = RegisterClassW(&wc) != 0;
    ClassRegistered = done;
    return done;
}

void UnregisterLightweightClass() {
    if (ClassRegistered.exchange(false)) UnregisterClassW(LightweightClassName, ModuleInstance());
}

void ThreadedLayeredControlDone() { UnregisterLightweightClass(); }

// The window is bound to its object through its user data from WM_NCCREATE
// until WM_NCDESTROY, its last message.
LRESULT CALLBACK LightweightInitialWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg != WM_NCCREATE) return DefWindowProcW(Wnd, Msg, WParam, LParam);
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(LParam);
    auto* self = cs ? static_cast<TLightweightLayeredControl*>(cs->lpCreateParams) : nullptr;
    if (!self) return FALSE;
    self->FWindow.store(Wnd);
    SetWindowLongPtrW(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    SetWindowLongPtrW(Wnd, GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(&TLightweightLayeredControl::BoundWndProc));
    return TRUE;
}

LRESULT CALLBACK TLightweightLayeredControl::BoundWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto* self = reinterpret_cast<TLightweightLayeredControl*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(Wnd, Msg, WParam, LParam);
    if (Msg == WM_NCDESTROY) {
        SetWindowLongPtrW(Wnd, GWLP_USERDATA, 0);
        HWND expected = Wnd;
        self->FWindow.compare_exchange_strong(expected, nullptr);
        return DefWindowProcW(Wnd, Msg, WParam, LParam);
    }
    if (Msg == CM_RELEASE) {
        // Freeing destroys this window from inside its own procedure; nothing
        // may touch the object afterwards.
        self->Free();
        return 0;
    }
    TMessage m;
    m.Msg = Msg;
    m.WParam = WParam;
    m.LParam = LParam;
    try {
        self->MainWndProc(m);
    } catch (...) {
        // Nothing may leave through the system's frames.
    }
    return m.Result;
}

// ---------------------------------------------------------------------------
TLightweightLayeredControl::TLightweightLayeredControl(TComponent* AOwner) : TComponent(AOwner) {}

void TLightweightLayeredControl::AfterConstruction() {
    TComponent::AfterConstruction();
    RegisterLightweightClass();
}

void TLightweightLayeredControl::BeforeDestruction() {
    FReleased.store(1);
    DestroyLayeredWindow();
    TComponent::BeforeDestruction();
}

void TLightweightLayeredControl::MainWndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_CREATE:
        FWindowCreated = true;
        Message.Result = 1;
        break;
    case WM_WINDOWPOSCHANGING:
        if (auto* wp = reinterpret_cast<WINDOWPOS*>(Message.LParam)) wp->hwndInsertAfter = nullptr;
        break;
    case WM_WINDOWPOSCHANGED:
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(Handle(), &ps);
        EndPaint(Handle(), &ps);
        break;
    }
    case WM_NCHITTEST:
        Message.Result = HTTRANSPARENT;
        break;
    case WM_MOUSEACTIVATE:
        Message.Result = MA_NOACTIVATE;
        break;
    case WM_ERASEBKGND:
        Message.Result = 1;
        break;
    default:
        DefaultHandler(Message);
    }
}

void TLightweightLayeredControl::DefaultHandler(TMessage& Message) {
    Message.Result = DefWindowProcW(Handle(), Message.Msg, Message.WParam, Message.LParam);
}

bool TLightweightLayeredControl::CreateLayeredWindow() {
    if (Handle() || !RegisterLightweightClass()) return false;
    HWND owner = (Options & lloOwnedByApplication) && Application ? Application->Handle() : nullptr;
    HWND w = CreateWindowExW(LightweightExStyle, LightweightClassName, L"", WS_POPUP, FBounds.Left, FBounds.Top,
                             FBounds.Right - FBounds.Left, FBounds.Bottom - FBounds.Top, owner, nullptr,
                             ModuleInstance(), this);
    if (!w) {
        DestroyLayeredWindow();
        return false;
    }
    Show();
    return true;
}

void TLightweightLayeredControl::DestroyLayeredWindow() {
    if (HWND w = Handle()) {
        DestroyWindow(w);
        FWindow.store(nullptr);
    }
    // Also reached once the thread that owned the window has freed it.
    FreeAndNil(FBitmap);
}

void TLightweightLayeredControl::Start() { CreateLayeredWindow(); }

void TLightweightLayeredControl::SetVisible(bool Value) {
    FVisible = Value;
    HWND w = Handle();
    if (!w) return;
    if (Value) {
        ShowWindow(w, SW_SHOWNOACTIVATE);
        UpdateLayered();
    } else {
        ShowWindow(w, SW_HIDE);
    }
}

void TLightweightLayeredControl::Show() {
    SetBoundsRect(FBounds, true);
    SetVisible(true);
}

void TLightweightLayeredControl::Redraw() {
    Paint();
    UpdateLayered();
}

void TLightweightLayeredControl::SetBoundsRect(const TRect& Rect, bool ARedraw) {
    FBounds = Rect;
    if (FBounds.Right < FBounds.Left + 1) FBounds.Right = FBounds.Left + 1;
    if (FBounds.Bottom < FBounds.Top + 1) FBounds.Bottom = FBounds.Top + 1;
    EnsureBitmap(FBounds.Right - FBounds.Left, FBounds.Bottom - FBounds.Top);
    if (ARedraw) Redraw();
}

bool TLightweightLayeredControl::EnsureBitmap(Int32 Width, Int32 Height) {
    if (!FBitmap) {
        FBitmap = New<TDIBmp>(Width, Height, 32, false);
        return true;
    }
    if (FBitmap->GetWidth() != Width || FBitmap->GetHeight() != Height) {
        FBitmap->SetSize(Width, Height, 32);
        return true;
    }
    return false;
}

void TLightweightLayeredControl::MoveToCursor(TPoint Offset) {
    POINT p;
    if (Alpha > 0 && GetCursorPos(&p)) {
        const Int32 w = FBounds.Right - FBounds.Left, h = FBounds.Bottom - FBounds.Top;
        FBounds.Left = p.x + Offset.X;
        FBounds.Top = p.y + Offset.Y;
        FBounds.Right = FBounds.Left + w;
        FBounds.Bottom = FBounds.Top + h;
    }
    SetBoundsRect(FBounds, true);
}

void TLightweightLayeredControl::UpdateLayered() {
    HWND w = Handle();
    if (!w || !FVisible || !FBitmap) return;
    SIZE size{FBitmap->GetWidth(), FBitmap->GetHeight()};
    POINT source{0, 0};
    POINT dest{FBounds.Left, FBounds.Top};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>((Alpha * AlphaScale) >> 8), AC_SRC_ALPHA};
    if (VistaUtil::UpdateLayeredWindowIndirect) {
        UPDATELAYEREDWINDOWINFO info{};
        info.cbSize = sizeof info; // 80
        info.hdcDst = nullptr;
        info.pptDst = &dest;
        info.psize = &size;
        info.hdcSrc = FBitmap->DC();
        info.pptSrc = &source;
        info.crKey = 0;
        info.pblend = &blend;
        info.dwFlags = ULW_ALPHA;
        info.prcDirty = nullptr;
        VistaUtil::UpdateLayeredWindowIndirect(w, &info);
        return;
    }
    // Every user32 has the plain function; the bound cell is only a seam.
    const TUpdateLayeredWindowProc plain = UpdateLayeredWindowProc ? UpdateLayeredWindowProc : &::UpdateLayeredWindow;
    plain(w, nullptr, &dest, &size, FBitmap->DC(), &source, 0, &blend, ULW_ALPHA);
}

void TLightweightLayeredControl::Release() {
    if (!MarkReleased()) return;
    if (HWND w = Handle()) {
        if (PostMessageW(w, CM_RELEASE, 0, 0)) return;
    }
    Free();
}

// ---------------------------------------------------------------------------
TThreadedLayeredControl::TThreadedLayeredControl(TComponent* AOwner) : TLightweightLayeredControl(AOwner) {}

void TThreadedLayeredControl::BeforeDestruction() {
    FReleased.store(1);
    FreeAndNil(FThread);
    if (FUtilityWindow) {
        DeallocateHWnd(FUtilityWindow);
        FUtilityWindow = nullptr;
    }
    RemoveAnimCallbacksOf(this);
    TLightweightLayeredControl::BeforeDestruction();
}

void TThreadedLayeredControl::Start() {
    if (!FThreaded) {
        TLightweightLayeredControl::Start();
        AddAnimCallback(AnimMethod<&TThreadedLayeredControl::GuiTick>(this), true);
        return;
    }
    if (FThread) return;
    EnsureSharedAnimTimer();
    FUtilityWindow = AllocateHWnd(TMethod<void(TMessage&)>(this, &TThreadedLayeredControl::UtilityWndProc));
    FThread = New<TLayeredControlThread>(this);
    FThread->SetPriority(tpLower);
    FThread->Start();
}

void TThreadedLayeredControl::Release() {
    if (!FThreaded) {
        TLightweightLayeredControl::Release();
        return;
    }
    if (!MarkReleased()) return;
    // Not started, there is no utility window to carry the request.
    if (FUtilityWindow && PostMessageW(FUtilityWindow, CM_RELEASE, 0, 0)) return;
    Free();
}

void TThreadedLayeredControl::UtilityWndProc(TMessage& Message) {
    if (Message.Msg == CM_RELEASE) {
        Free(); // frees this window too; nothing of the object is touched after
        return;
    }
    Message.Result = DefWindowProcW(FUtilityWindow, Message.Msg, Message.WParam, Message.LParam);
}

void TThreadedLayeredControl::Show() {
    ResetClock();
    TLightweightLayeredControl::Show();
}

void TThreadedLayeredControl::ResetClock() {
    StartTime = timeGetTime();
    Elapsed = 0;
}

void TThreadedLayeredControl::UpdateClock() {
    const Int32 now = static_cast<Int32>(timeGetTime() - StartTime);
    FrameTime = now - Elapsed;
    Elapsed = now;
}

void TThreadedLayeredControl::GuiTick() {
    UpdateClock();
    Animate();
}

void TThreadedLayeredControl::ThreadTick(TObject*) {
    UpdateClock();
    Animate();
}

bool TThreadedLayeredControl::FreeAbandoningThread() {
    TLayeredControlThread* t = FThread;
    if (t && !t->Finished()) {
        const Int32 before = t->FState.exchange(TLayeredControlThread::ltsAbandoned);
        t->Terminate();
        PostThreadMessageW(t->ThreadID(), WM_QUIT, 0, 0);
        bool parked = false;
        if (before == TLayeredControlThread::ltsRunning) {
            // Its last steps take no loader lock: the wait is bounded by one tick.
            parked = WaitForSingleObject(t->FParked, 2000) == WAIT_OBJECT_0;
            Int32 state = TLayeredControlThread::ltsAbandoned;
            if (!parked && !t->FState.compare_exchange_strong(state, TLayeredControlThread::ltsGivenUp))
                // On its way out just now, with the timer this unload would release.
                parked = WaitForSingleObject(t->FParked, 2000) == WAIT_OBJECT_0;
        } else {
            // Leaving by itself: a few steps of this module remain on it.
            for (int i = 0; i < 200 && !t->Finished(); ++i) Sleep(10);
        }
        // Past its last use of this object: parked in the system, or its
        // body has returned.
        const bool done = parked || t->Finished();
        if (parked) {
            if (HANDLE h = OpenThread(THREAD_SET_CONTEXT, FALSE, t->ThreadID())) {
                QueueUserAPC(reinterpret_cast<PAPCFUNC>(reinterpret_cast<void*>(&ExitThread)), h, 0);
                CloseHandle(h);
            }
        } else {
            // The thread may still run code of this module: keep it mapped,
            // and the clock's library, which goes with it otherwise.
            HMODULE self = nullptr;
            GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                               reinterpret_cast<LPCWSTR>(&LightweightInitialWndProc), &self);
            GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                               reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&timeGetTime)), &self);
        }
        if (!done) {
            // It may still be inside a tick, drawing into the bitmap, or
            // about to take its window and timer down: the object and the
            // bitmap stay with the pinned module, out of the owner's reach.
            if (Owner()) Owner()->RemoveComponent(this);
            if (FUtilityWindow) {
                DeallocateHWnd(FUtilityWindow);
                FUtilityWindow = nullptr;
            }
            return false;
        }
        // The thread object stays: freeing it would wait for an exit that
        // needs the loader lock held by the unload.
        FThread = nullptr;
    }
    Free();
    return true;
}

// ---------------------------------------------------------------------------
TLayeredControlThread::TLayeredControlThread(TThreadedLayeredControl* Control)
    : TThread(true), FControl(Control), FParked(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      FNever(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

TLayeredControlThread::~TLayeredControlThread() {
    if (FParked) CloseHandle(FParked);
    if (FNever) CloseHandle(FNever);
}

void TLayeredControlThread::BeforeDestruction() {
    Terminate();
    if (ThreadID()) PostThreadMessageW(ThreadID(), WM_QUIT, 0, 0);
    TThread::BeforeDestruction();
}

void TLayeredControlThread::AttachTimer() {
    FParasite = New<TQuickTimerParasite>(nullptr);
    FParasite->Window = FControl->Handle();
    FParasite->OnTimer = TNotifyEvent(FControl, &TThreadedLayeredControl::ThreadTick);
    FParasite->Attach(AnimTimer);
}

void TLayeredControlThread::DetachTimer() {
    if (!FParasite) return;
    FParasite->Detach(AnimTimer);
    FreeAndNil(FParasite);
}

void TLayeredControlThread::Execute() {
    ResetFPU();
    LoadDefaultMXCSR();
    try {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        if (!Terminated() && FControl->CreateLayeredWindow()) {
            AttachTimer();
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                // Abandoned by an unload: no further tick, only the way out.
                if (FState.load() != ltsRunning) break;
                if (FParasite->HandleMessage(msg)) continue;
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    } catch (...) {
        // The thread ends quietly.
    }
    // The timer and the window go down on a plain end, and at unload while
    // the unloading thread still waits; once it has given up, the timer and
    // the libraries may be gone and only the window (this thread's) goes.
    Int32 state = ltsRunning;
    const bool plain = FState.compare_exchange_strong(state, ltsLeaving);
    const bool closing = plain || (state == ltsAbandoned && FState.compare_exchange_strong(state, ltsClosing));
    try {
        if (closing) {
            DetachTimer();
            FControl->DestroyLayeredWindow();
        } else if (HWND w = FControl->Handle())
            DestroyWindow(w);
    } catch (...) {
    }
    if (plain) return;
    // The library is being unloaded: wait inside the system, alertable, for
    // the exit the unloading thread queues; never return into code that is
    // about to be unmapped.
    if (closing) {
        if (FNever)
            for (;;) SignalObjectAndWait(FParked, FNever, INFINITE, TRUE);
        SetEvent(FParked);
    }
    for (;;) SleepEx(INFINITE, TRUE);
}
