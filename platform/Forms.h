// The application and screen objects of the class library.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <vector>

#include "Classes.h"
#include "Controls.h"

// Shows a message box and returns the button pressed (IDOK, IDCANCEL ...).
using TMessageBoxHandler = std::function<Int32(const String& Text, const String& Caption, Int32 Flags)>;

class TCustomForm;

enum TWindowState { wsNormal, wsMinimized, wsMaximized };

using TIdleEvent = TMethod<void(TObject* Sender, bool& Done)>;
// Sees a message of the library's own loops before they handle it; set
// Handled to take it (no sender).
using TMessageEvent = TMethod<void(MSG& Msg, bool& Handled)>;
// Asked to show the help of a context; CallHelp false when it did.
using THelpEvent = TMethod<void(Int32 Context, bool& CallHelp)>;
// Answers the window that stands for the main form (no sender).
using TGetHandleEvent = TMethod<void(HWND& Handle)>;
enum TPopupMode { pmNone, pmAuto, pmExplicit };

// While True the application's idle step does no hint tracking: no look-up
// of the control under the mouse, no hint cancelling, no hint update. The
// plug-in sets it once its host's window is the application's window.
extern bool SkipIdleHintUpdate;
// The same flag under the name the plug-in base uses.
extern bool& SkipIdleHintTracking;

// The application object. In the plug-in its window is the host's; the
// library's own loops (modal forms, menus, drags) run its idle step.
class TApplication : public TComponent {
  public:
    explicit TApplication(TComponent* AOwner);
    void BeforeDestruction() override;

    // Every message box of the library goes through here. The handler can
    // be replaced (a host without a desktop, a test that records the box);
    // the default one shows a system message box over the active window.
    Int32 MessageBox(const String& Text, const String& Caption, Int32 Flags);
    // Installs a handler and returns the previous one; an empty handler
    // brings back the system message box.
    TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler);

    // When set, the process format settings follow the system's when its
    // settings change; the library switches this off to keep its own.
    bool UpdateFormatSettings = true;

    // ---- window and forms
    HWND Handle() const { return FHandle; }
    void SetHandle(HWND Value) { FHandle = Value; }
    TCustomForm* MainForm = nullptr;
    bool MainFormOnTaskBar = false;
    // The main form's window: OnGetMainFormHandle's answer when it gives
    // one, else the main form's handle, else nil.
    HWND MainFormHandle();
    TGetHandleEvent OnGetMainFormHandle;
    TPopupMode ModalPopupMode = pmNone;

    // ---- message loop steps of the library's own loops
    // Handles one queued message, or runs the idle step when there is none
    // and then waits for the next message.
    void HandleMessage();
    // Handles every queued message, then returns.
    void ProcessMessages();
    // One message from the queue; false when the queue was empty.
    bool ProcessMessage(MSG& Msg);
    // The idle step: hint tracking (unless SkipIdleHintUpdate), OnIdle, the
    // waiting threads' synchronised calls.
    void Idle();
    TIdleEvent OnIdle;
    TMessageEvent OnMessage;
    bool Terminated = false;

    // ---- help
    // Hands a help context to OnHelp; false when nothing took it (there is
    // no help viewer of its own).
    bool HelpContext(Int32 Context);
    THelpEvent OnHelp;

    // ---- hints
    const String& Hint() const { return FHint; }
    void SetHint(const String& Value);
    bool ShowHint = true;
    void CancelHint();
    TNotifyEvent OnHint;
    // The control under the mouse as the idle step found it: the hint
    // control. Whoever tracks hints in the idle step's place sets it.
    TControl* MouseControl() const { return FMouseControl; }
    void SetMouseControl(TControl* Control) { FMouseControl = Control; }
    void HintMouseMessage(TControl* Control, TMessage& Message);
    // Forgets a control that goes away.
    void ControlDestroyed(TControl* Control);

    // ---- modal forms
    Int32 ModalLevel() const { return FModalLevel; }
    void ModalStarted();
    void ModalFinished();
    TNotifyEvent OnModalBegin;
    TNotifyEvent OnModalEnd;
    // Hides (Show False) or shows again (Show True) the top-level windows
    // the application window owns while a modal form runs; the popups of
    // the forms themselves stay.
    void DoShowOwnedPopups_Alt(bool Show);
    Int32 PopupLevel() const { return FPopupLevel; }
    const std::vector<HWND>& OwnedWindows() const { return FOwnedWindows; }
    const std::vector<HWND>& PopupOwners() const { return FPopupOwners; }

  protected:
    ~TApplication() override = default;

  private:
    static BOOL CALLBACK EnumOwned(HWND Wnd, LPARAM Data);
    TMessageBoxHandler FMessageBoxHandler;
    HWND FHandle = nullptr;
    String FHint;
    TControl* FMouseControl = nullptr;
    Int32 FModalLevel = 0;
    Int32 FPopupLevel = 0;
    std::vector<HWND> FOwnedWindows;
    std::vector<HWND> FPopupOwners;
    HWND FEnumMainForm = nullptr;
};

// ---------------------------------------------------------------------------
using TCloseAction = Int32;
enum : TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = TMethod<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TMethod<void(TObject* Sender, bool& CanClose)>;
using TCanResizeEvent = TMethod<void(TObject* Sender, Int32& NewWidth, Int32& NewHeight, bool& Resize)>;
using TModalResult = Int32;
enum : TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
                      mrNo = 7 };

// Scoped: the bitmap library's border styles use the same short names.
enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
using TFormState = Byte;
enum : TFormState { fsCreating = 1, fsVisible = 2, fsShowing = 4, fsModal = 8, fsActivated = 16 };

// The base of every form: a top-level window (owned by the application
// window) or a child in a parent window, with a canvas for its Paint.
// A form's window is made hidden and shown from CM_SHOWINGCHANGED, which
// also runs DoShow or DoHide: one OnShow per show.
class TCustomForm : public TWinControl {
  public:
    explicit TCustomForm(TComponent* AOwner);
    void BeforeDestruction() override;

    TCanvas* Canvas() const { return FCanvas; }
    void Paint() override;
    void PaintWindow(HDC DC) override;

    // ---- focus and activation
    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* Control);
    // Records the control that took the focus; CM_EXIT and CM_ENTER go to
    // the old and the new one. False when the control is not on this form.
    virtual bool SetFocusedControl(TWinControl* Control);
    bool KeyPreview = false;
    // Set from WM_ACTIVATE; child forms of the framework set it themselves.
    bool Active() const { return FActive; }
    void SetActive(bool Value) { FActive = Value; }
    virtual void Activate();
    virtual void Deactivate();
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    // Moves the focus to the next (or previous) tab stop of the form.
    void SelectNext(TWinControl* Current, bool GoForward);

    // ---- state and look
    TWindowState WindowState();
    void SetWindowState(TWindowState Value);
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle Value);
    TFormState FormState = 0;
    Int32 PixelsPerInch = 96;
    // Snapping of the platform's own move loop; the framework's forms
    // switch it off around the system's handling and snap themselves.
    bool ScreenSnap = false;
    Int32 SnapBuffer = 10;

    // ---- gestures
    virtual void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled);

    // ---- showing and closing
    void Show();
    // Runs the form modally: the other windows of the thread are disabled
    // until ModalResult is set (or Close is called); returns ModalResult.
    virtual TModalResult ShowModal();
    void Close();
    virtual bool CloseQuery();
    // Frees the form once the messages now queued are handled.
    void Release();
    TModalResult ModalResult = mrNone;
    TNotifyEvent OnPaint;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TCanResizeEvent OnCanResize;

    void Dispatch(TMessage& Message) override;
    void ChangeScale(Int32 M, Int32 D) override;
    // The wheel of the form's window (a CM_MOUSEWHEEL record): to the
    // focused control, which passes it up to its parents.
    void MouseWheelHandler(TMessage& Message) override;

  protected:
    ~TCustomForm() override = default;
    void CreateParams(TCreateParams& Params) override;
    void UpdateShowing() override;
    bool CanResize(Int32& NewWidth, Int32& NewHeight) override;
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& Action);
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // The platform's handling of CM_SHOWINGCHANGED: DoShow and the window
    // shown by WindowState (or DoHide and the window hidden). A form that
    // has shown itself sets FShowHandled first: then neither runs.
    void CMShowingChanged(TMessage& Message);
    // CM_DIALOGKEY: Tab moves between the tab stops; the form's controls
    // hear the key first through the broadcast.
    void CMDialogKey(TMessage& Message);

    TWinControl* FActiveControl = nullptr;
    bool FActive = false;
    bool FShowHandled = false;
    TWindowState FWindowState = wsNormal;
    TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
    TFormStyle FFormStyle = fsNormal;

  private:
    void CloseModal();
};

// The platform's plain form.
class TForm : public TCustomForm {
  public:
    using TCustomForm::TCustomForm;

  protected:
    ~TForm() override = default;
};

// The control's form: the nearest parent (or the control) that is a form
// with no parent of its own; nil when there is none.
TCustomForm* GetParentForm(TControl* Control);

class TMonitor : public TObject {
  public:
    TMonitor(HMONITOR handle, Int32 num) : FHandle(handle), FNum(num) {}
    HMONITOR Handle() const { return FHandle; }
    Int32 MonitorNum() const { return FNum; }
    bool Primary() const;
    TRect BoundsRect() const;
    TRect WorkareaRect() const;

  protected:
    ~TMonitor() override = default;

  private:
    HMONITOR FHandle;
    Int32 FNum;
};

class TScreen : public TComponent {
  public:
    explicit TScreen(TComponent* AOwner);

    // The cursor table. Reading a number that has no entry gives the
    // default cursor; writing 0 removes the entry. A handle set here is
    // owned by the table and destroyed when it is replaced or removed.
    HCURSOR Cursors(TCursor index);
    void SetCursors(TCursor index, HCURSOR handle);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);

    // Face names of the installed fonts, sorted, read on first use.
    TStringList* Fonts();
    void ResetFonts();

    Int32 PixelsPerInch();
    Int32 Width() const { return GetSystemMetrics(SM_CXSCREEN); }
    Int32 Height() const { return GetSystemMetrics(SM_CYSCREEN); }
    Int32 DesktopWidth() const { return GetSystemMetrics(SM_CXVIRTUALSCREEN); }
    Int32 DesktopHeight() const { return GetSystemMetrics(SM_CYVIRTUALSCREEN); }

    // The monitors, enumerated afresh by MonitorCount.
    Int32 MonitorCount();
    TMonitor* Monitors(Int32 index);
    // The monitor of a point; with mdNull nil when no monitor holds it.
    enum TMonitorDefaultTo { mdNearest, mdNull, mdPrimary };
    TMonitor* MonitorFromPoint(TPoint P, TMonitorDefaultTo Default = mdNearest);

    // The control with the keyboard focus and the active form, when they
    // are this module's.
    TWinControl* ActiveControl() const { return FindControl(GetFocus()); }
    TCustomForm* ActiveForm() const;
    TCustomForm* ActiveCustomForm() const { return ActiveForm(); }
    // The work area of the primary monitor.
    TRect WorkAreaRect() const;

    void BeforeDestruction() override;

  protected:
    ~TScreen() override = default;

  private:
    struct TCursorEntry {
        HCURSOR Handle;
        bool Owned;
    };
    void LoadStandardCursors();
    void FreeMonitors();

    std::map<TCursor, TCursorEntry> FCursors;
    bool FCursorsLoaded = false;
    TCursor FCursor = crDefault;
    TStringList* FFonts = nullptr;
    Int32 FPixelsPerInch = 0;
    std::vector<TMonitor*> FMonitors;
};

// Created when the library is initialised, freed when it is unloaded.
extern TApplication* Application;
extern TScreen* Screen;
