// Small per-pixel-alpha popups outside the control classes: a window of its
// own class that never activates, never takes the mouse and stays on top,
// showing a premultiplied 32-bit bitmap. The threaded kind can run its
// window, painting and ticks on a thread of its own, so that it keeps moving
// while the GUI thread is busy; that thread then owns the window and bitmap.
#pragma once

#include <windows.h>

#include <atomic>

#include "Classes.h"

class TDIBmp;
class TQuickTimerParasite;
class TLayeredControlThread;

constexpr const wchar_t* LightweightClassName = L"TLightweightLayeredControl";
// WS_EX_NOACTIVATE, WS_EX_LAYERED, WS_EX_TOOLWINDOW, WS_EX_TRANSPARENT,
// WS_EX_TOPMOST, WS_EX_NOPARENTNOTIFY.
constexpr DWORD LightweightExStyle = 0x080800AC;
// Options bit 0: the window is owned by the application's window.
constexpr Byte lloOwnedByApplication = 1;

class TLightweightLayeredControl : public TComponent {
  public:
    explicit TLightweightLayeredControl(TComponent* AOwner);
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // ---- virtual operations
    virtual void SetVisible(bool Value);
    virtual void Show();
    // Descendants draw into the bitmap.
    virtual void Paint() {}
    virtual void Redraw();
    // Frees the object, once: from the window's message loop when there is
    // a window, else at once.
    virtual void Release();
    virtual void Start();

    // ---- window and bitmap
    // False when the window exists already or cannot be made.
    bool CreateLayeredWindow();
    void DestroyLayeredWindow();
    // Right and Bottom are raised to at least Left + 1 and Top + 1.
    void SetBoundsRect(const TRect& Rect, bool ARedraw);
    // True when the bitmap was made or resized.
    bool EnsureBitmap(Int32 Width, Int32 Height);
    // With alpha above 0 the top-left corner goes to the cursor plus Offset;
    // redraws in any case.
    void MoveToCursor(TPoint Offset);
    // Pushes the bitmap to the screen while the window is visible.
    void UpdateLayered();

    HWND Handle() const { return FWindow.load(); }
    const TRect& BoundsRect() const { return FBounds; }
    TDIBmp* Bitmap() const { return FBitmap; }
    bool Visible() const { return FVisible; }
    bool WindowCreated() const { return FWindowCreated; }
    bool Released() const { return FReleased.load() != 0; }

    // Window opacity 0..255; the pushed opacity is Alpha × AlphaScale / 256.
    Int32 Alpha = 255;
    Int32 AlphaScale = 256;
    Byte Options = 0;

  protected:
    ~TLightweightLayeredControl() override = default;
    virtual void MainWndProc(TMessage& Message);
    void DefaultHandler(TMessage& Message);
    // Marks the object released; true for the first caller only.
    bool MarkReleased() { return FReleased.exchange(1) == 0; }

    std::atomic<HWND> FWindow{nullptr};
    TRect FBounds{0, 0, 16, 16};
    TDIBmp* FBitmap = nullptr;
    bool FVisible = false;
    bool FWindowCreated = false;
    std::atomic<Cardinal> FReleased{0};

  private:
    friend LRESULT CALLBACK LightweightInitialWndProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK BoundWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
};

LRESULT CALLBACK LightweightInitialWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// The window class, once per module; false when it cannot be registered.
bool RegisterLightweightClass();
void UnregisterLightweightClass();

// ---------------------------------------------------------------------------
class TThreadedLayeredControl : public TLightweightLayeredControl {
  public:
    explicit TThreadedLayeredControl(TComponent* AOwner);
    void BeforeDestruction() override;

    void Start() override;
    void Release() override;
    void Show() override;
    // Called on every tick, on the thread that owns the window.
    virtual void Animate() {}

    // Set before Start.
    void SetThreaded(bool Value) { FThreaded = Value; }
    bool Threaded() const { return FThreaded; }
    TLayeredControlThread* Thread() const { return FThread; }

    // ---- animation clock (timeGetTime milliseconds)
    void ResetClock();
    void UpdateClock();
    Cardinal StartTime = 0;
    // Since the clock was reset, and of the last frame.
    Int32 Elapsed = 0;
    Int32 FrameTime = 0;

    // Ends the thread at library unload, where no thread may be waited for:
    // the thread takes its window and timer down and parks in the system
    // until it is made to exit, so no code of this module runs on it any
    // more. Then the object is freed and the result is True. A thread not
    // seen parking in time keeps the module mapped and the object (taken
    // from its owner) alive: False. Call on the GUI thread.
    bool FreeAbandoningThread();

  protected:
    ~TThreadedLayeredControl() override = default;
    void GuiTick();
    void ThreadTick(TObject* Sender);
    void UtilityWndProc(TMessage& Message);

  private:
    friend class TLayeredControlThread;
    bool FThreaded = false;
    TLayeredControlThread* FThread = nullptr;
    HWND FUtilityWindow = nullptr;
};

// The thread of a threaded layered control: creates the window, runs its
// message loop with the ticks of the shared animation timer, and destroys
// the window again when told to quit.
class TLayeredControlThread : public TThread {
  public:
    explicit TLayeredControlThread(TThreadedLayeredControl* Control);
    void BeforeDestruction() override;

    TThreadedLayeredControl* Control() const { return FControl; }

  protected:
    ~TLayeredControlThread() override;
    void Execute() override;
    void AttachTimer();
    void DetachTimer();

  private:
    friend class TThreadedLayeredControl;
    // Running, then either Leaving (a plain end) or, at unload, Abandoned;
    // from there the thread takes its way out (Closing) while the unload
    // still waits for it, or the unload gives up on it first (GivenUp).
    enum : Int32 { ltsRunning, ltsLeaving, ltsAbandoned, ltsClosing, ltsGivenUp };
    TThreadedLayeredControl* FControl;
    TQuickTimerParasite* FParasite = nullptr;
    std::atomic<Int32> FState{ltsRunning};
    HANDLE FParked = nullptr; // set once the thread waits in the system for its exit
    HANDLE FNever = nullptr;  // never set: what the parked thread waits on
};

void ThreadedLayeredControlDone();
