// The application and screen objects.
#include "Forms.h"

#include <algorithm>

TApplication* Application = nullptr;
TScreen* Screen = nullptr;
bool SkipIdleHintUpdate = false;
// A second name for the same flag; setting either one makes Idle skip its hint tracking.
bool& SkipIdleHintTracking = SkipIdleHintUpdate;

namespace {
// Both objects exist from static initialisation on, so that every unit
// initialisation can use them, and go away with the module.
struct TFormsLife {
    TFormsLife() {
        Application = New<TApplication>(nullptr);
        Screen = New<TScreen>(nullptr);
    }
    ~TFormsLife() {
        // Taken down in the reverse of the order of creation, so Application is still there while
        // Screen is destroyed.
        FreeAndNil(Screen);
        FreeAndNil(Application);
    }
} FormsLife;
} // namespace

// ---------------------------------------------------------------------------
TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

void TApplication::BeforeDestruction() {
    FMouseControl = nullptr;
    TComponent::BeforeDestruction();
}

Int32 TApplication::MessageBox(const String& Text, const String& Caption, Int32 Flags) {
    // An installed handler replaces the system box entirely, and its result goes to the caller
    // unchanged.
    if (FMessageBoxHandler) return FMessageBoxHandler(Text, Caption, Flags);
    return ::MessageBoxW(GetActiveWindow(), Text.c_str(), Caption.c_str(), static_cast<UINT>(Flags));
}

// Hands back the previous handler so that a caller can put it in place again later.
TMessageBoxHandler TApplication::SetMessageBoxHandler(TMessageBoxHandler handler) {
    TMessageBoxHandler old = std::move(FMessageBoxHandler);
    FMessageBoxHandler = std::move(handler);
    return old;
}

// ---- message loop steps

bool TApplication::ProcessMessage(MSG& Msg) {
    // Does not wait. False means the queue was empty, which HandleMessage takes as its cue to go
    // idle.
    if (!PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) return false;
    if (Msg.message == WM_QUIT) {
        Terminated = true;
        // The loop that owns the queue ends on it too.
        PostQuitMessage(static_cast<int>(Msg.wParam));
        return true;
    }
    bool handled = false;
    // A handler that sets handled keeps the message from being translated and dispatched, yet it
    // still counts as processed.
    OnMessage(Msg, handled);
    if (handled) return true;
    TranslateMessage(&Msg);
    DispatchMessageW(&Msg);
    return true;
}

void TApplication::ProcessMessages() {
    MSG m;
    // The test of Terminated is needed because ProcessMessage posts WM_QUIT again; without it this
    // loop would keep fetching the same quit message.
    while (ProcessMessage(m) && !Terminated) {
    }
}

// One step of a message loop: it processes a single message, or does the idle work and then sleeps
// until a new one arrives. ShowModal calls it repeatedly.
void TApplication::HandleMessage() {
    MSG m;
    if (!ProcessMessage(m)) {
        Idle();
        // An idle handler may have ended the application, and waiting then would hold up the loop
        // that has to see it.
        if (!Terminated) WaitMessage();
    }
}

void TApplication::Idle() {
    if (!SkipIdleHintUpdate) {
        POINT p;
        TControl* c = nullptr;
        // The control stays null when the cursor position can't be read, which also empties the
        // hint below.
        if (GetCursorPos(&p)) c = FindDragTarget(TPoint{p.x, p.y}, true);
        FMouseControl = c;
        if (!c && ShowHint) CancelHint();
        SetHint(c ? c->Hint() : String());
    }
    bool done = true;
    OnIdle(this, done);
    CheckSynchronize();
}

bool TApplication::HelpContext(Int32 Context) {
    // The flag starts true and a handler clears it once it has dealt with the request, so the
    // result is the opposite of the flag: false when nobody answered.
    bool callHelp = true;
    OnHelp(Context, callHelp);
    return !callHelp;
}

HWND TApplication::MainFormHandle() {
    HWND h = nullptr;
    // A handle supplied by the event wins over the main form's, which is used only if its window
    // already exists.
    OnGetMainFormHandle(h);
    if (!h && MainForm && MainForm->HandleAllocated()) h = MainForm->Handle();
    return h;
}

// ---- hints

void TApplication::SetHint(const String& Value) {
    // Idle comes here on each tracked pass, so the comparison keeps OnHint from firing while the
    // hint stays the same.
    if (Value == FHint) return;
    FHint = Value;
    OnHint(this);
}

void TApplication::CancelHint() {}

void TApplication::HintMouseMessage(TControl*, TMessage&) {}

// Drops the pointers to a control that is going away, so that Idle and the modal code do not work
// with a dead object.
void TApplication::ControlDestroyed(TControl* Control) {
    if (FMouseControl == Control) FMouseControl = nullptr;
    if (MainForm == Control) MainForm = nullptr;
}

// ---- modal forms

void TApplication::ModalStarted() {
    // Counts nested modal forms, and only the outermost one hides windows and raises the event.
    // For one form opened from another the level runs 1, 2, 1, 0, with one OnModalBegin and one
    // OnModalEnd.
    ++FModalLevel;
    if (FModalLevel == 1) DoShowOwnedPopups_Alt(false);
    if (FModalLevel == 1) OnModalBegin(this);
}

// Has to be called once for each ModalStarted, or the level does not get back to 0 and the hidden
// windows stay hidden.
void TApplication::ModalFinished() {
    --FModalLevel;
    if (FModalLevel == 0) DoShowOwnedPopups_Alt(true);
    if (FModalLevel == 0) OnModalEnd(this);
}

// Called by EnumWindows for each top-level window, with the application object passed through
// Data. It returns TRUE throughout because FALSE would end the enumeration early.
BOOL CALLBACK TApplication::EnumOwned(HWND Wnd, LPARAM Data) {
    auto* app = reinterpret_cast<TApplication*>(Data);
    DWORD pid = 0;
    GetWindowThreadProcessId(Wnd, &pid);
    // The enumeration covers the whole desktop, so windows of other processes are passed over.
    if (pid != GetCurrentProcessId()) return TRUE;
    HWND owner = GetWindow(Wnd, GW_OWNER);
    // Notes each owner once, leaving out the main form's window.
    if (owner && owner != app->FEnumMainForm &&
        std::find(app->FPopupOwners.begin(), app->FPopupOwners.end(), owner) == app->FPopupOwners.end())
        app->FPopupOwners.push_back(owner);
    // Windows already hidden are not listed, so the later showing does not bring up something that
    // was hidden before.
    if (owner == app->FHandle && Wnd != app->FHandle && Wnd != app->FEnumMainForm && IsWindowVisible(Wnd))
        app->FOwnedWindows.push_back(Wnd);
    return TRUE;
}

// Hides or shows the windows owned by the application window, with a level of its own so that
// nested calls act only at the outermost one. The list gathered on hiding is the one walked on
// showing.
void TApplication::DoShowOwnedPopups_Alt(bool Show) {
    if (!FHandle) return;
    const bool mainOnTaskBar = MainForm && MainFormOnTaskBar;
    if (!Show) {
        if (FPopupLevel == 0) {
            // Must be set before the enumeration, because EnumOwned compares against it to leave
            // the main form out.
            FEnumMainForm = MainForm && MainForm->HandleAllocated() ? MainForm->Handle() : nullptr;
            EnumWindows(&TApplication::EnumOwned, reinterpret_cast<LPARAM>(this));
            if (mainOnTaskBar)
                for (auto it = FOwnedWindows.rbegin(); it != FOwnedWindows.rend(); ++it)
                    ShowWindow(*it, SW_HIDE);
        }
        ++FPopupLevel;
        return;
    }
    // A show without a matching hide is ignored, which keeps the level from going negative.
    if (FPopupLevel < 1) return;
    if (--FPopupLevel > 0) return;
    // Some windows may have been destroyed while hidden, hence the IsWindow test; the rest come
    // back without taking activation.
    if (mainOnTaskBar)
        for (auto it = FOwnedWindows.rbegin(); it != FOwnedWindows.rend(); ++it)
            if (IsWindow(*it)) ShowWindow(*it, SW_SHOWNOACTIVATE);
    // Emptied whenever the level is back at 0, main form or not, so no
    // stale handle stays for the next modal form.
    FOwnedWindows.clear();
    FPopupOwners.clear();
}

// ---------------------------------------------------------------------------
TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    // A new form stays hidden until Show or another call makes it visible.
    FVisible = false;
    FColor = clBtnFace;
    FParentColor = false;
    FParentFont = false;
    Brush()->SetColor(FColor);
    ControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    // The form owns this canvas and frees it in BeforeDestruction.
    auto* c = New<TControlCanvas>();
    c->SetControl(this);
    FCanvas = c;
}

void TCustomForm::BeforeDestruction() {
    // Marked first, so that code running during the teardown can tell that the form is going away.
    SetComponentState(csDestroying, true);
    if (Application && Application->MainForm == this) Application->MainForm = nullptr;
    FActiveControl = nullptr;
    TWinControl::BeforeDestruction();
    // Freed after the base class has finished, because PaintWindow hands this canvas on for
    // drawing.
    FreeAndNil(FCanvas);
}

void TCustomForm::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    // Shown from CM_SHOWINGCHANGED, never by the window's creation.
    Params.Style &= ~DWORD(WS_VISIBLE);
    // Frame, extended styles and owner are for top-level windows; a child form keeps what the base
    // class chose.
    if (!(Params.Style & WS_CHILD)) {
        using enum TFormBorderStyle;
        switch (FBorderStyle) {
        case bsNone: break;
        case bsSingle:
        case bsToolWindow: Params.Style |= WS_CAPTION | WS_SYSMENU | WS_BORDER; break;
        case bsDialog: Params.Style |= WS_CAPTION | WS_SYSMENU | DS_MODALFRAME; break;
        case bsSizeable:
        case bsSizeToolWin:
            Params.Style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
            break;
        }
        // Added on top of the frame styles above, so bsSizeToolWin ends up with both a sizing
        // border and the tool window look.
        if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) Params.ExStyle |= WS_EX_TOOLWINDOW;
        if (FBorderStyle == bsDialog) Params.ExStyle |= WS_EX_DLGMODALFRAME;
        if (FFormStyle == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
        // Makes the application window the owner, which is the relation EnumOwned looks for.
        if (!FParentWindow) Params.WndParent = Application ? Application->Handle() : nullptr;
    }
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
    if (Value == FBorderStyle) return;
    FBorderStyle = Value;
    // The border is turned into window styles in CreateParams, so an existing window has to be
    // made again to show the change.
    RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
    if (Value == FFormStyle) return;
    FFormStyle = Value;
    // An existing top-level window is moved in or out of the topmost group at once; without a
    // window, CreateParams applies the style later.
    if (HandleAllocated() && !Parent())
        SetWindowPos(Handle(), Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::Paint() { OnPaint(this); }

void TCustomForm::PaintWindow(HDC DC) { PaintThroughCanvas(this, FCanvas, DC); }

// A control that can take the focus now is given it; otherwise, as on a form not yet showing, the
// choice is just recorded through SetFocusedControl.
void TCustomForm::SetActiveControl(TWinControl* Control) {
    if (Control == FActiveControl) return;
    if (Control && Control->CanFocus() && HandleAllocated() && Showing())
        Control->SetFocus();
    else
        SetFocusedControl(Control);
}

// Makes Control the active one and runs the leave and enter steps. Null clears the active control,
// the current one is accepted with no events, and one outside this form is refused with false.
bool TCustomForm::SetFocusedControl(TWinControl* Control) {
    if (Control && !ContainsControl(Control)) return false;
    if (Control == FActiveControl) return true;
    TWinControl* old = FActiveControl;
    if (old) old->RemoveFreeNotification(this);
    FActiveControl = Control;
    // Asks to be told when the control is destroyed; Notification then clears FActiveControl.
    if (Control) Control->FreeNotification(this);
    if (old) {
        old->Perform(CM_EXIT, 0, 0);
        old->OnExit(old);
    }
    // The exit handlers above may have moved the focus again or destroyed Control, so the enter
    // steps run only if it is still the active one.
    if (Control && Control == FActiveControl) {
        Control->Perform(CM_ENTER, 0, 0);
        Control->OnEnter(Control);
    }
    return true;
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent == FActiveControl) FActiveControl = nullptr;
    TWinControl::Notification(AComponent, Operation);
}

void TCustomForm::DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) {
    OnGesture(this, EventInfo, Handled);
}

void TCustomForm::Activate() { OnActivate(this); }
void TCustomForm::Deactivate() { OnDeactivate(this); }

namespace {
// Sends a message to every control below Parent until one answers it.
void Broadcast(TWinControl* Parent, TMessage& M) {
    // Goes depth first and stops at the first nonzero result. The count is read on each pass,
    // since a handler may add or remove controls.
    for (Int32 i = 0; i < Parent->ControlCount() && M.Result == 0; ++i) {
        TControl* c = Parent->Controls(i);
        // Skipping a hidden or disabled control also skips everything inside it.
        if (!c->Visible() || !c->Enabled()) continue;
        M.Result = c->Perform(M.Msg, M.WParam, M.LParam);
        if (M.Result == 0)
            if (auto* w = dynamic_cast<TWinControl*>(c)) Broadcast(w, M);
    }
}
} // namespace

// Moves the focus to the neighbour of Current among the controls that are tab stops and can take
// the focus, wrapping round at both ends.
void TCustomForm::SelectNext(TWinControl* Current, bool GoForward) {
    std::vector<TWinControl*> stops;
    GetTabOrderList(stops);
    std::vector<TWinControl*> can;
    for (TWinControl* c : stops)
        if (c->TabStop && c->CanFocus()) can.push_back(c);
    if (can.empty()) return;
    auto it = std::find(can.begin(), can.end(), Current);
    size_t next;
    // With no usable starting point, such as a null Current, the walk begins at the first stop
    // going forward and at the last going back.
    if (it == can.end())
        next = GoForward ? 0 : can.size() - 1;
    else {
        const size_t at = static_cast<size_t>(it - can.begin());
        // With three stops, forward from 2 gives 3 % 3 = 0, and back from 0 gives (0 + 3 - 1) % 3
        // = 2. Adding the size first keeps the unsigned value from wrapping below zero.
        next = GoForward ? (at + 1) % can.size() : (at + can.size() - 1) % can.size();
    }
    can[next]->SetFocus();
}

void TCustomForm::CMDialogKey(TMessage& M) {
    // The controls first: a button's accelerator, a default button's Enter.
    M.Result = 0;
    Broadcast(this, M);
    if (M.Result != 0) return;
    // Tab walks the tab order of the form the key went to; a form inside
    // it hears the key only through the broadcast.
    if (M.Msg == CM_DIALOGKEY && M.WParam == VK_TAB && !FParent && GetKeyState(VK_CONTROL) >= 0) {
        // GetKeyState is negative while a key is held, so Tab goes forward and Shift+Tab backward.
        SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0);
        M.Result = 1;
    }
}

TWindowState TCustomForm::WindowState() {
    // Without a visible window the stored state is the answer; otherwise the window itself is
    // asked, because the user may have changed it.
    if (!HandleAllocated() || !Visible()) return FWindowState;
    if (IsIconic(Handle())) return wsMinimized;
    if (IsZoomed(Handle())) return wsMaximized;
    return wsNormal;
}

void TCustomForm::SetWindowState(TWindowState Value) {
    // Stored even when nothing can be shown yet, since CMShowingChanged uses it at the next show.
    FWindowState = Value;
    if (!HandleAllocated() || !Visible()) return;
    static const int show[] = {SW_RESTORE, SW_MINIMIZE, SW_MAXIMIZE};
    ShowWindow(Handle(), show[Value]);
}

bool TCustomForm::CanResize(Int32& NewWidth, Int32& NewHeight) {
    bool resize = true;
    OnCanResize(this, NewWidth, NewHeight, resize);
    return resize;
}

void TCustomForm::ChangeScale(Int32 M, Int32 D) {
    // A ratio of one changes nothing, and a zero divisor is turned away before it reaches the
    // scaling.
    if (M == D || D == 0) return;
    TWinControl::ChangeScale(M, D);
    // Scaling by 144/96 takes 96 to 144.
    PixelsPerInch = MulDiv(PixelsPerInch, M, D);
}

void TCustomForm::DoShow() { OnShow(this); }
void TCustomForm::DoHide() { OnHide(this); }
void TCustomForm::DoClose(TCloseAction& Action) { OnClose(this, Action); }

void TCustomForm::Show() {
    SetVisible(true);
    BringToFront();
}

bool TCustomForm::CloseQuery() {
    bool can = true;
    OnCloseQuery(this, can);
    return can;
}

void TCustomForm::Close() {
    // A modal form is not closed here. Setting the result makes the loop in ShowModal call
    // CloseModal, which asks CloseQuery.
    if (FormState & fsModal) {
        ModalResult = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    // Hiding is the default; an OnClose handler can change the action, and caNone leaves the form
    // as it is.
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caHide)
        Hide();
    else if (action == caFree)
        Release();
    else if (action == caMinimize)
        SetWindowState(wsMinimized);
}

// Decides whether a modal form may end with the result it has. A refused query or an action of
// caNone sets the result back to mrNone, which keeps the loop in ShowModal running; hiding is left
// to ShowModal.
void TCustomForm::CloseModal() {
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    if (action == caNone) ModalResult = mrNone;
}

// With a window the freeing is put off through a posted message, so a handler of this form can
// call it and still return into a living object. Dispatch does the freeing when CM_RELEASE
// arrives.
void TCustomForm::Release() {
    if (HandleAllocated())
        PostMessageW(Handle(), CM_RELEASE, 0, 0);
    else
        Free();
}

namespace {
// What a modal form passes to DisableWindow: the window to leave alone, and the list of those it
// disabled.
struct TDisabledWindows {
    HWND Except;
    std::vector<HWND> List;
};
BOOL CALLBACK DisableWindow(HWND Wnd, LPARAM Data) {
    auto* d = reinterpret_cast<TDisabledWindows*>(Data);
    // Windows that were already disabled are not listed, so an inner modal form does not enable
    // what an outer one had disabled.
    if (Wnd != d->Except && IsWindowVisible(Wnd) && IsWindowEnabled(Wnd)) {
        d->List.push_back(Wnd);
        EnableWindow(Wnd, FALSE);
    }
    return TRUE;
}
} // namespace

// Shows the form and runs its own message loop until a result stands, with the thread's other
// visible windows disabled meanwhile. The form must be hidden, enabled, without a parent and not
// already modal.
TModalResult TCustomForm::ShowModal() {
    if (Visible() || !Enabled() || (FormState & fsModal) || Parent())
        throw EInvalidOperation(L"Cannot make a visible window modal");
    // Ends a drag or other mouse capture in progress, which would otherwise keep taking the mouse
    // input meant for this form.
    if (GetCapture()) SendMessageW(GetCapture(), WM_CANCELMODE, 0, 0);
    ReleaseCapture();
    Application->ModalStarted();
    // The form's handle is taken before the enumeration, so that its own window is the one left
    // enabled.
    TDisabledWindows disabled{Handle(), {}};
    FormState |= fsModal;
    ModalResult = mrNone;
    try {
        EnumThreadWindows(GetCurrentThreadId(), DisableWindow, reinterpret_cast<LPARAM>(&disabled));
        Show();
        if (HandleAllocated()) SetForegroundWindow(Handle());
        do {
            Application->HandleMessage();
            // The end of the application closes the form without asking CloseQuery; any other
            // result has to pass CloseModal, which may reset it and continue the loop.
            if (Application->Terminated)
                ModalResult = mrCancel;
            else if (ModalResult != mrNone)
                CloseModal();
        } while (ModalResult == mrNone);
    } catch (...) {
        // Undoes the modal state in the same order as the normal way out, then passes the
        // exception on. Windows destroyed in the meantime are skipped.
        for (HWND w : disabled.List)
            if (IsWindow(w)) EnableWindow(w, TRUE);
        FormState &= ~fsModal;
        Hide();
        Application->ModalFinished();
        throw;
    }
    // The others first, so the system activates one of them, not some
    // window of another program.
    for (HWND w : disabled.List)
        if (IsWindow(w)) EnableWindow(w, TRUE);
    FormState &= ~fsModal;
    Hide();
    Application->ModalFinished();
    return ModalResult;
}

void TCustomForm::UpdateShowing() {
    const bool showing =
        FHandle && FVisible &&
        (FParent ? FParent->Showing() : (!FParentWindow || IsWindowVisible(FParentWindow) != 0));
    // Only a real change goes further, so repeated calls do not raise the show and hide events
    // again.
    if (showing == FShowing) return;
    // Set before the message is sent, because CMShowingChanged reads it to choose between showing
    // and hiding.
    FShowing = showing;
    Perform(CM_SHOWINGCHANGED, 0, 0);
    for (TWinControl* c : FWinControls)
        c->UpdateShowing();
}

void TCustomForm::CMShowingChanged(TMessage&) {
    // Works for a single change: it is read and cleared at once, even when there is no window.
    const bool handled = FShowHandled;
    FShowHandled = false;
    if (!FHandle || handled) return;
    if (FShowing) {
        // OnShow runs before the window appears, so what it sets up is in place at the first
        // display.
        DoShow();
        // Indexed by FWindowState, so the order is normal, minimized, maximized, as in
        // SetWindowState.
        static const int show[] = {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
        // A child form, or one in a foreign window, does not take activation.
        const bool child = FParent || FParentWindow;
        ShowWindow(FHandle, child && FWindowState == wsNormal ? SW_SHOWNA : show[FWindowState]);
        FormState |= fsVisible;
    } else {
        // Kept for the next show; the window still tells its state.
        FWindowState = IsIconic(FHandle) ? wsMinimized : (IsZoomed(FHandle) ? wsMaximized : wsNormal);
        DoHide();
        ShowWindow(FHandle, SW_HIDE);
        FormState &= ~fsVisible;
    }
}

void TCustomForm::MouseWheelHandler(TMessage& M) {
    // The wheel goes to the active control wherever the cursor is, or to the form when there is
    // none or it is hidden.
    TWinControl* target = FActiveControl && FActiveControl->Visible() ? FActiveControl : this;
    M.Result = target->Perform(CM_MOUSEWHEEL, M.WParam, M.LParam);
}

void TCustomForm::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CM_RELEASE:
        // The object no longer exists after this, so nothing may touch its members before the
        // return.
        Free();
        return;
    case CM_SHOWINGCHANGED:
        CMShowingChanged(M);
        return;
    case CM_VISIBLECHANGED:
        // The window follows from the showing state; a top-level form gets
        // its window when it is shown, a child when its parent has one.
        if (!FHandle && FVisible && (!FParent || FParent->HandleAllocated())) HandleNeeded();
        // Comes after the window is made, because a form without a handle does not count as
        // showing.
        UpdateShowing();
        return;
    case CM_ACTIVATE:
        Activate();
        return;
    case CM_DEACTIVATE:
        Deactivate();
        return;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
        CMDialogKey(M);
        return;
    case WM_CLOSE:
        // Not passed to the base class, since the system's default answer to WM_CLOSE is to
        // destroy the window, whatever CloseQuery said.
        Close();
        return;
    case WM_ACTIVATE:
        // The low word holds the activation state; the high word tells whether the window is
        // minimized and is left out.
        FActive = LOWORD(M.WParam) != WA_INACTIVE;
        // A child form's activation steps are its framework's to run.
        if (!FParent) Perform(FActive ? CM_ACTIVATE : CM_DEACTIVATE, 0, 0);
        TWinControl::Dispatch(M);
        return;
    }
    TWinControl::Dispatch(M);
}

TCustomForm* GetParentForm(TControl* Control) {
    while (Control && Control->Parent()) Control = Control->Parent();
    // The climb ends at the topmost parent, so a control in a nested form gets the outermost form.
    // The result is null for a null control or when the top is not a form.
    return dynamic_cast<TCustomForm*>(Control);
}

// ---------------------------------------------------------------------------
bool TMonitor::Primary() const {
    MONITORINFO mi{};
    // GetMonitorInfoW fails unless the size is filled in first; a failure, as for a monitor since
    // unplugged, gives false here.
    mi.cbSize = sizeof mi;
    return GetMonitorInfoW(FHandle, &mi) && (mi.dwFlags & MONITORINFOF_PRIMARY);
}

TRect TMonitor::BoundsRect() const {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    // An empty rectangle stands for a monitor that can't be queried.
    if (!GetMonitorInfoW(FHandle, &mi)) return TRect{};
    return TRect{mi.rcMonitor.left, mi.rcMonitor.top, mi.rcMonitor.right, mi.rcMonitor.bottom};
}

TRect TMonitor::WorkareaRect() const {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoW(FHandle, &mi)) return TRect{};
    // Unlike BoundsRect, this leaves out the task bar and other docked bars.
    return TRect{mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom};
}

// ---------------------------------------------------------------------------
TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

void TScreen::BeforeDestruction() {
    // Only cursors handed over through SetCursors are owned; the standard ones are shared system
    // cursors and must not be destroyed.
    for (auto& [index, e] : FCursors)
        if (e.Owned && e.Handle) DestroyCursor(e.Handle);
    FCursors.clear();
    FreeAndNil(FFonts);
    FreeMonitors();
    TComponent::BeforeDestruction();
}

void TScreen::LoadStandardCursors() {
    if (FCursorsLoaded) return;
    // The table is filled once. A standard entry later removed through SetCursors therefore stays
    // removed, and Cursors falls back to crDefault for it.
    FCursorsLoaded = true;
    static const struct {
        TCursor Index;
        LPCWSTR Id;
    } standard[] = {
        {crDefault, IDC_ARROW},
        {crArrow, IDC_ARROW},
        {crCross, IDC_CROSS},
        {crIBeam, IDC_IBEAM},
        {crSizeNESW, IDC_SIZENESW},
        {crSizeNS, IDC_SIZENS},
        {crSizeNWSE, IDC_SIZENWSE},
        {crSizeWE, IDC_SIZEWE},
        {crUpArrow, IDC_UPARROW},
        {crHourGlass, IDC_WAIT},
        {crDrag, IDC_ARROW},
        {crNoDrop, IDC_NO},
        {crHSplit, IDC_SIZEWE},
        {crVSplit, IDC_SIZENS},
        {crMultiDrag, IDC_ARROW},
        {crSQLWait, IDC_WAIT},
        {crNo, IDC_NO},
        {crAppStart, IDC_APPSTARTING},
        {crHelp, IDC_HELP},
        {crHandPoint, IDC_HAND},
        {crSizeAll, IDC_SIZEALL},
    };
    for (const auto& s : standard)
        if (!FCursors.count(s.Index)) FCursors[s.Index] = TCursorEntry{LoadCursorW(nullptr, s.Id), false};
    // crNone has no image: it hides the cursor.
    if (!FCursors.count(crNone)) FCursors[crNone] = TCursorEntry{nullptr, false};
}

HCURSOR TScreen::Cursors(TCursor index) {
    LoadStandardCursors();
    auto it = FCursors.find(index);
    // An entry found is returned even if its handle is null, as for crNone; only an unknown index
    // gets the default cursor.
    if (it != FCursors.end()) return it->second.Handle;
    auto def = FCursors.find(crDefault);
    return def != FCursors.end() ? def->second.Handle : LoadCursorW(nullptr, IDC_ARROW);
}

// Replaces the cursor at index and takes ownership of the handle, which is destroyed on
// replacement or with the screen. A null handle just removes the entry.
void TScreen::SetCursors(TCursor index, HCURSOR handle) {
    LoadStandardCursors();
    auto it = FCursors.find(index);
    if (it != FCursors.end()) {
        // Setting the same handle again must stop here, or the cursor would be destroyed and then
        // stored.
        if (it->second.Handle == handle && handle) return;
        if (it->second.Owned && it->second.Handle) DestroyCursor(it->second.Handle);
        FCursors.erase(it);
    }
    if (handle) FCursors[index] = TCursorEntry{handle, true};
    // Refreshes the pointer at once if the replaced cursor is the one in use.
    if (index == FCursor && FCursor != crDefault) ::SetCursor(Cursors(FCursor));
}

void TScreen::SetCursor(TCursor value) {
    if (value == FCursor) return;
    FCursor = value;
    ::SetCursor(Cursors(value));
}

namespace {
int CALLBACK AddFontFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM data) {
    // Faces starting with @ are the variants for vertical text and are left out.
    if (lf->lfFaceName[0] != L'@') reinterpret_cast<TStringList*>(data)->Add(lf->lfFaceName);
    return 1;
}
} // namespace

// Built on first use and kept until ResetFonts. The screen owns the list, so a pointer to it is no
// longer valid after a reset.
TStringList* TScreen::Fonts() {
    if (FFonts) return FFonts;
    FFonts = New<TStringList>();
    FFonts->SetSorted(true);
    // The system can report a face once for each character set, so repeated names are dropped.
    FFonts->Duplicates = dupIgnore;
    HDC dc = GetDC(nullptr);
    if (dc) {
        LOGFONTW lf{};
        lf.lfCharSet = DEFAULT_CHARSET;
        EnumFontFamiliesExW(dc, &lf, AddFontFace, reinterpret_cast<LPARAM>(FFonts), 0);
        ReleaseDC(nullptr, dc);
    }
    return FFonts;
}

void TScreen::ResetFonts() {
    FreeAndNil(FFonts);
}

Int32 TScreen::PixelsPerInch() {
    if (FPixelsPerInch) return FPixelsPerInch;
    HDC dc = GetDC(nullptr);
    Int32 ppi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    if (dc) ReleaseDC(nullptr, dc);
    // Falls back to 96 when the device gives no value, so the result is positive and can be
    // divided by.
    FPixelsPerInch = ppi > 0 ? ppi : 96;
    return FPixelsPerInch;
}

void TScreen::FreeMonitors() {
    // Pointers handed out earlier by Monitors or MonitorFromPoint end here.
    for (TMonitor* m : FMonitors)
        m->Free();
    FMonitors.clear();
}

namespace {
BOOL CALLBACK AddMonitor(HMONITOR m, HDC, LPRECT, LPARAM data) {
    reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(m);
    return TRUE;
}
} // namespace

TMonitor* TScreen::MonitorFromPoint(TPoint P, TMonitorDefaultTo Default) {
    // Indexed by Default: nearest, null, primary. With the second one a point outside all monitors
    // gives null.
    static const DWORD flags[] = {MONITOR_DEFAULTTONEAREST, MONITOR_DEFAULTTONULL, MONITOR_DEFAULTTOPRIMARY};
    HMONITOR h = ::MonitorFromPoint(POINT{P.X, P.Y}, flags[Default]);
    if (!h) return nullptr;
    // Called once, before the loop, because each call frees and rebuilds the very list being
    // searched.
    const Int32 n = MonitorCount();
    for (Int32 i = 0; i < n; ++i)
        if (FMonitors[static_cast<size_t>(i)]->Handle() == h) return FMonitors[static_cast<size_t>(i)];
    return nullptr;
}

TRect TScreen::WorkAreaRect() const {
    RECT r{};
    // If the work area can't be read, the full size of the primary screen is used.
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0))
        r = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRect{r.left, r.top, r.right, r.bottom};
}

TCustomForm* TScreen::ActiveForm() const { return dynamic_cast<TCustomForm*>(FindControl(GetActiveWindow())); }

// More than a getter: it asks the system again and replaces all monitor objects, so pointers
// obtained before the call must not be used after it.
Int32 TScreen::MonitorCount() {
    std::vector<HMONITOR> found;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&found));
    FreeMonitors();
    for (size_t i = 0; i < found.size(); ++i)
        FMonitors.push_back(New<TMonitor>(found[i], static_cast<Int32>(i)));
    return static_cast<Int32>(FMonitors.size());
}

TMonitor* TScreen::Monitors(Int32 index) {
    // Enumerates only when the list is empty, so the objects stay the same between calls until
    // MonitorCount runs again.
    if (FMonitors.empty()) MonitorCount();
    if (index < 0 || index >= static_cast<Int32>(FMonitors.size()))
        throw EListError(L"List index out of bounds (" + IntToStr(index) + L")");
    return FMonitors[static_cast<size_t>(index)];
}
