// The control classes: dispatch, geometry, mouse routing and capture,
// alignment, scaling, focus and keys, painting through canvases.
#include "Controls.h"

#include <algorithm>
#include <tuple>
#include <typeinfo>

#include "Forms.h"
#include "SyncObjs.h"

// Routes window and library messages to controls, and keeps their geometry, alignment, capture,
// focus and painting in step. A message for a window enters LcStdWndProc, which finds the control
// by a window property and calls its WindowProc; from there it passes through WndProc and Dispatch
// to a handler, or to DefaultHandler. Windowless controls get their mouse and paint messages from
// their parent, which shifts the coordinates or the device context to them. Bounds changes run
// from SetBounds to the parent's AlignControl, which holds back nested requests. Capture and hover
// live in module-wide pointers that BeforeDestruction clears before a control goes.
TControl* QuickCaptureControl = nullptr;

namespace {
// The windowless control that holds the mouse while its parent window has
// the system's capture.
TControl* CaptureControl = nullptr;
// The control the mouse is over, for enter and leave.
TControl* MouseOverControl = nullptr;
// The object whose window CreateWindowEx is making: messages reach the
// window before CreateWindowEx returns its handle. A system TLS slot, not a
// thread_local: the runtime's per-thread blocks of those outlive an unload.
TThreadPointer CreationSlot;
TWinControl* CreationControlGet() { return static_cast<TWinControl*>(CreationSlot.Get()); }
// Name of the window property that ties a window to its control. AttachHandle sets it,
// LcStdWndProc and FindControl read it, and WM_NCDESTROY removes it, so the same text has to be
// used in all of them.
const wchar_t* const ControlProp = L"LumacrestControl";

// Two ranges are tested because WM_MOUSEWHEEL (0x20A) sits between WM_MBUTTONDBLCLK (0x209) and
// WM_XBUTTONDOWN (0x20B), and the wheel takes its own path.
bool IsMouseButtonMsg(UINT m) {
    return (m >= WM_LBUTTONDOWN && m <= WM_MBUTTONDBLCLK) || (m >= WM_XBUTTONDOWN && m <= WM_XBUTTONDBLCLK);
}

bool IsMouseMsg(UINT m) { return m == WM_MOUSEMOVE || IsMouseButtonMsg(m); }

// Widens byte by byte. The step through unsigned char stops sign extension: byte 0xE9 becomes
// 0x00E9 and not 0xFFE9.
String WideName(const char* s) {
    String r;
    for (; *s; ++s)
        r += static_cast<wchar_t>(static_cast<unsigned char>(*s));
    return r;
}
} // namespace

namespace {
struct TMouseLife {
    TMouseLife() { Mouse = New<TMouse>(); }
    ~TMouseLife() { FreeAndNil(Mouse); }
};
} // namespace
TMouse* Mouse = nullptr;
// Mouse starts as a constant null, before dynamic initialisation, so this object's constructor can
// fill it without being overwritten later. Its destructor frees the object and nils Mouse when the
// module's statics go.
static TMouseLife MouseLife;

TPoint TMouse::CursorPos() const {
    POINT p{};
    GetCursorPos(&p);
    return TPoint{p.x, p.y};
}

void TMouse::SetCursorPos(TPoint P) const { ::SetCursorPos(P.X, P.Y); }

void TMouse::SetCapture(HWND Wnd) const {
    if (Wnd)
        ::SetCapture(Wnd);
    else
        ReleaseCapture();
}

// The preset 3 stands when the system call fails. The system's "one page per notch" setting is the
// largest UINT, which comes back from here as -1, so callers have to expect a negative value.
Int32 TMouse::WheelScrollLines() const {
    UINT lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    return static_cast<Int32>(lines);
}

// The module's own base; no function-local static (its first-use guard
// leaves a threads-library record behind at every unload).
extern "C" IMAGE_DOS_HEADER __ImageBase;
// The address of the image base is the module handle, so this names the library itself even when
// it is loaded into another program, where GetModuleHandle(nullptr) would name the host. Window
// classes are registered and unregistered under it.
HINSTANCE ModuleInstance() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

// ---------------------------------------------------------------------------
// Capture and the shift state

TControl* GetCaptureControl() {
    // The system knows only the window that holds the capture. CaptureControl narrows that to a
    // windowless child, but only while its parent is that very window; a stale CaptureControl is
    // therefore ignored and the window's control is returned.
    TWinControl* w = FindControl(GetCapture());
    if (w && CaptureControl && CaptureControl->Parent() == w) return CaptureControl;
    return w;
}

// Gives the capture to Control, or just drops it for null. A windowless control is remembered in
// CaptureControl while its parent's window takes the system capture; IsControlMouseMsg then sends
// the mouse messages on to it.
void SetCaptureControl(TControl* Control) {
    // Release first: the old holder hears WM_CAPTURECHANGED before anything
    // of the new one is set.
    ReleaseCapture();
    CaptureControl = nullptr;
    if (!Control) return;
    if (!dynamic_cast<TWinControl*>(Control)) {
        // Without a parent there is no window to hold the capture, so the call ends with the
        // capture released.
        if (!Control->Parent()) return;
        CaptureControl = Control;
        Control = Control->Parent();
    }
    // Handle() creates the window when there is none yet, so taking the capture can have that side
    // effect.
    SetCapture(static_cast<TWinControl*>(Control)->Handle());
}

// Translates the MK_ flags of a mouse message. Those flags have no bit for Alt, which is why Alt
// alone is asked from the keyboard state, where a negative value means the key is down.
TShiftState KeysToShiftState(Word Keys) {
    TShiftState s = 0;
    if (Keys & MK_SHIFT) s |= ssShift;
    if (Keys & MK_CONTROL) s |= ssCtrl;
    if (Keys & MK_LBUTTON) s |= ssLeft;
    if (Keys & MK_RBUTTON) s |= ssRight;
    if (Keys & MK_MBUTTON) s |= ssMiddle;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}

TShiftState KeyboardStateToShiftState() {
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    if (GetKeyState(VK_LBUTTON) < 0) s |= ssLeft;
    if (GetKeyState(VK_RBUTTON) < 0) s |= ssRight;
    if (GetKeyState(VK_MBUTTON) < 0) s |= ssMiddle;
    return s;
}

// Returns 0 for a message that came from a real mouse, so callers can OR the result into a shift
// state without testing it.
TShiftState MouseMessageOrigin() {
    // The system marks mouse messages made from touch or pen input with
    // this signature in the extra information; bit 7 tells touch from pen.
    const auto info = static_cast<Cardinal>(GetMessageExtraInfo());
    if ((info & 0xFFFFFF00u) != 0xFF515700u) return 0;
    if (info & 0x80) return ssTouch;
    return (info & 0x01) ? 0x300 : ssPen;
}

TWinControl* FindControl(HWND Handle) {
    if (!Handle) return nullptr;
    DWORD pid = 0;
    GetWindowThreadProcessId(Handle, &pid);
    // The property holds a pointer, which means something only in the process that set it. A
    // window of another process is therefore refused before the property is read.
    if (pid != GetCurrentProcessId()) return nullptr;
    return static_cast<TWinControl*>(GetPropW(Handle, ControlProp));
}

// Finds the control at a screen point: first the window there, then the child of it that
// ControlAtPos hits. Without such a child the windowed control itself is the answer, and null
// means the window is not one of ours.
TControl* FindDragTarget(TPoint Pos, bool AllowDisabled) {
    POINT p{Pos.X, Pos.Y};
    TWinControl* w = FindControl(WindowFromPoint(p));
    if (!w) return nullptr;
    TControl* c = w->ControlAtPos(w->ScreenToClient(Pos), AllowDisabled);
    return c ? c : w;
}

// A hint may carry two texts split by the first bar: "Save|Writes the file" gives "Save" here and
// "Writes the file" from GetLongHint. Without a bar both return the whole text.
String GetShortHint(const String& Hint) {
    const size_t bar = Hint.find(L'|');
    return bar == String::npos ? Hint : Hint.substr(0, bar);
}

String GetLongHint(const String& Hint) {
    const size_t bar = Hint.find(L'|');
    return bar == String::npos ? Hint : Hint.substr(bar + 1);
}

// ---------------------------------------------------------------------------
// Margins and touch settings

void TMargins::SetMargins(Int32 ALeft, Int32 ATop, Int32 ARight, Int32 ABottom) {
    // Unchanged values raise no OnChange. TWinControl hangs a realignment on that event, so this
    // test also saves needless layout passes.
    if (ALeft == FLeft && ATop == FTop && ARight == FRight && ABottom == FBottom) return;
    FLeft = ALeft;
    FTop = ATop;
    FRight = ARight;
    FBottom = ABottom;
    OnChange(this);
}

// The four Control functions give the control's bounds grown by its margins when AlignWithMargins
// is set, else the plain bounds. With Left 10, Width 50 and side margins of 3, ControlLeft is 7
// and ControlWidth is 56.
Int32 TMargins::ControlLeft() const {
    return FControl->Left() - (FControl->AlignWithMargins() ? FLeft : 0);
}
Int32 TMargins::ControlTop() const { return FControl->Top() - (FControl->AlignWithMargins() ? FTop : 0); }
Int32 TMargins::ControlWidth() const {
    return FControl->Width() + (FControl->AlignWithMargins() ? FLeft + FRight : 0);
}
Int32 TMargins::ControlHeight() const {
    return FControl->Height() + (FControl->AlignWithMargins() ? FTop + FBottom : 0);
}

// Scales by M/D with MulDiv, which rounds to the nearest: a margin of 3 at 120/96 is 3.75 and
// becomes 4. The four values go through SetMargins together, so OnChange is raised at most once.
void TMargins::Scale(Int32 M, Int32 D) {
    if (D == 0) return;
    SetMargins(MulDiv(FLeft, M, D), MulDiv(FTop, M, D), MulDiv(FRight, M, D), MulDiv(FBottom, M, D));
}

void TMargins::Assign(TPersistent* Source) {
    if (auto* m = dynamic_cast<TMargins*>(Source)) {
        SetMargins(m->FLeft, m->FTop, m->FRight, m->FBottom);
        return;
    }
    TPersistent::Assign(Source);
}

void TTouchManager::SetTabletOptions(TTabletOptions Value) {
    // Cleared before the comparison: setting the options directly ends the inheritance even when
    // the value is the one already in force.
    FParentTabletOptions = false;
    if (Value == FTabletOptions) return;
    FTabletOptions = Value;
    // Windowed controls alone have children to tell. The control's own handler leaves the new
    // value as it is, because the parent flag is now off, and the message then goes on to the
    // children.
    if (auto* w = dynamic_cast<TWinControl*>(FControl)) w->Perform(CM_PARENTTABLETOPTIONSCHANGED, 0, 0);
}

void TTouchManager::SetParentTabletOptions(bool Value) {
    if (Value == FParentTabletOptions) return;
    FParentTabletOptions = Value;
    // Turning inheritance on fetches the parent's options through the message handler. Turning it
    // off keeps the options last inherited.
    if (Value && FControl) FControl->Perform(CM_PARENTTABLETOPTIONSCHANGED, 0, 0);
}

// ---------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
    // Messages go through this method pointer and not straight to WndProc, so a replacement stored
    // in WindowProc sees what Perform and the window procedure deliver. Through the pointer a
    // derived WndProc is still the one that runs.
    WindowProc = TWndMethod(this, &TControl::WndProc);
    FMargins = New<TMargins>(this);
    FFont = New<TFont>();
    FTouch = New<TTouchManager>(this);
    // Set after the font is built, so its construction does not count as a change that would clear
    // FParentFont.
    FFont->OnChange = TNotifyEvent(this, &TControl::FontChanged);
    // 256 is the value from which the painting code treats an opaque control as fully covering its
    // area; anything lower makes the parent paint beneath it.
    FPaintAlpha = 256;
}

TControl::~TControl() {
    FreeAndNil(FTouch);
    FreeAndNil(FFont);
    FreeAndNil(FMargins);
}

void TControl::BeforeDestruction() {
    // Set first, since Perform answers 0 for a control in this state: the steps below can then
    // send it messages without running its handlers.
    SetComponentState(csDestroying, true);
    if (Application) Application->ControlDestroyed(this);
    if (MouseOverControl == this) MouseOverControl = nullptr;
    // Cleared before the capture goes, so the release does not call back
    // into a control that is being taken apart.
    if (QuickCaptureControl == this) QuickCaptureControl = nullptr;
    if (CaptureControl == this || GetCaptureControl() == this) SetCaptureControl(nullptr);
    // Leaves the parent's list through RemoveControl. A parent that is freeing its children
    // depends on this, because its loops end only when the lists are empty.
    SetParent(nullptr);
    TComponent::BeforeDestruction();
}

// Delivers a message directly, without the system's queue and without needing a window, which is
// how windowless controls get theirs. The result is 0 unless a handler sets it.
NativeInt TControl::Perform(Cardinal Msg, NativeUInt WParam, NativeInt LParam) {
    TMessage m;
    m.Msg = Msg;
    m.WParam = WParam;
    m.LParam = LParam;
    if (InState(csDestroying)) return 0;
    WindowProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& Message) {
    if (IsMouseMsg(Message.Msg)) {
        if (!(ControlStyle & csDoubleClicks)) {
            switch (Message.Msg) {
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDBLCLK:
            case WM_MBUTTONDBLCLK:
                // The window class asks for double-clicks, so controls without csDoubleClicks have
                // them turned back into plain presses. The distance is the same for the three
                // buttons: 0x203 becomes 0x201 and 0x206 becomes 0x204.
                Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
                break;
            }
        }
        switch (Message.Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            ControlState |= csLButtonDown;
            break;
        case WM_LBUTTONUP:
            ControlState &= ~csLButtonDown;
            break;
        }
    }
    Dispatch(Message);
}

void TControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_LBUTTONDOWN: WMLButtonDown(M); return;
    case WM_RBUTTONDOWN: WMRButtonDown(M); return;
    case WM_MBUTTONDOWN: WMMButtonDown(M); return;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(M); return;
    case WM_RBUTTONDBLCLK: WMRButtonDblClk(M); return;
    case WM_MBUTTONDBLCLK: WMMButtonDblClk(M); return;
    case WM_LBUTTONUP: WMLButtonUp(M); return;
    case WM_RBUTTONUP: WMRButtonUp(M); return;
    case WM_MBUTTONUP: WMMButtonUp(M); return;
    case WM_XBUTTONDOWN: WMXButtonDown(M); return;
    case WM_XBUTTONUP: WMXButtonUp(M); return;
    case WM_XBUTTONDBLCLK: WMXButtonDblClk(M); return;
    case WM_MOUSEMOVE: WMMouseMove(M); return;
    case WM_CONTEXTMENU: WMContextMenu(M); return;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(M); return;
    case CM_MOUSEWHEEL: CMMouseWheel(M); return;
    case CM_HITTEST: CMHitTest(M); return;
    case CM_MOUSEENTER: CMMouseEnter(M); return;
    case CM_MOUSELEAVE: CMMouseLeave(M); return;
    case CM_VISIBLECHANGED: CMVisibleChanged(M); return;
    case CM_ENABLEDCHANGED: CMEnabledChanged(M); return;
    case CM_FONTCHANGED: CMFontChanged(M); return;
    case CM_COLORCHANGED: CMColorChanged(M); return;
    case CM_TEXTCHANGED: CMTextChanged(M); return;
    case CM_CURSORCHANGED: CMCursorChanged(M); return;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(M); return;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(M); return;
    case CM_PARENTTABLETOPTIONSCHANGED: CMParentTabletOptionsChanged(M); return;
    }
    // Reached by messages without a handler above. It does nothing for a windowless control, while
    // TWinControl passes them to the system's window procedure.
    DefaultHandler(M);
}

void TControl::DefaultHandler(TMessage&) {}

// ---- geometry

void TControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent) return;
    // A parent chain that would loop is refused.
    for (TControl* p = AParent; p; p = p->FParent)
        if (p == this) throw EInvalidOperation(L"A control cannot be its own parent");
    // The old parent lets go before the new one takes over, as InsertControl expects a control
    // that is in no other list. RemoveControl is what sets FParent to null in between.
    if (FParent) FParent->RemoveControl(this);
    if (AParent) AParent->InsertControl(this);
}

void TControl::SetBounds(Int32 ALeft, Int32 ATop, Int32 AWidth, Int32 AHeight) {
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    // CanResize comes first because it takes the sizes by reference and may alter them; the
    // comparison then works on the adjusted values, and nothing happens when they equal the
    // present bounds.
    if (CanResize(AWidth, AHeight) && (ALeft != FLeft || ATop != FTop || AWidth != FWidth || AHeight != FHeight)) {
        const bool resized = AWidth != FWidth || AHeight != FHeight;
        // Marks the old area while the fields still describe it. The Invalidate below marks the
        // new area, so both get repainted after a move.
        if (FParent && FVisible) InvalidateControlRect();
        FLeft = ALeft;
        FTop = ATop;
        FWidth = AWidth;
        FHeight = AHeight;
        UpdateAnchorRules();
        Invalidate();
        // A windowless control has no window position record to send.
        Perform(WM_WINDOWPOSCHANGED, 0, 0);
        RequestAlign();
        if (resized && !InState(csLoading)) Resize();
    }
}

bool TControl::CanResize(Int32&, Int32&) { return true; }

// Stores bounds that already hold for the window, without moving, repainting or aligning anything.
// TWinControl uses it to follow what the system reports.
void TControl::UpdateBoundsRect(const TRect& R) {
    FLeft = R.Left;
    FTop = R.Top;
    FWidth = std::max(R.Width(), 0);
    FHeight = std::max(R.Height(), 0);
    UpdateAnchorRules();
}

TRect TControl::GetClientRect() { return TRect{0, 0, FWidth, FHeight}; }

// Adds the wanted change of the client area to the outer size, so borders are kept. With an outer
// width of 200 and a client width of 184, asking for 300 gives 200 + 300 - 184 = 316.
void TControl::SetClientSize(Int32 W, Int32 H) {
    TRect c = GetClientRect();
    SetBounds(FLeft, FTop, FWidth + W - c.Width(), FHeight + H - c.Height());
}

// Sums the offsets up the parent chain until a windowed parent with a handle answers with its true
// screen position. With no window in the chain the result is built from the stored positions
// alone.
TPoint TControl::ClientOrigin() {
    if (!FParent) return TPoint{FLeft, FTop};
    TPoint p = FParent->ClientOrigin();
    return TPoint{p.X + FLeft, p.Y + FTop};
}

TPoint TControl::ClientToScreen(TPoint P) {
    TPoint o = ClientOrigin();
    return TPoint{P.X + o.X, P.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint P) {
    TPoint o = ClientOrigin();
    return TPoint{P.X - o.X, P.Y - o.Y};
}

// ---- state

void TControl::SetVisible(bool Value) {
    if (Value == FVisible) return;
    // VisibleChanging runs while FVisible still has the old value, so an exception raised there
    // leaves the control unchanged.
    VisibleChanging();
    FVisible = Value;
    Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
    RequestAlign();
}

void TControl::SetEnabled(bool Value) {
    if (Value == FEnabled) return;
    FEnabled = Value;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

bool TControl::MouseCapture() { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool Value) {
    // Besides saving work, this test keeps a control that does not hold the mouse from releasing a
    // capture that belongs to another one.
    if (MouseCapture() == Value) return;
    if (Value)
        SetCaptureControl(this);
    else
        SetCaptureControl(nullptr);
}

// A windowed control answers from the flag UpdateShowing maintains. A windowless one has no such
// flag and shows when it is visible and its parent shows.
bool TControl::Showing() {
    if (!FVisible) return false;
    if (auto* w = dynamic_cast<TWinControl*>(this)) return w->FShowing;
    return FParent && FParent->Showing();
}

// ---- layout

void TControl::SetAlign(TAlign Value) {
    if (Value == FAlign) return;
    TAlign old = FAlign;
    FAlign = Value;
    // An alignment brings its own anchors, replacing those set before: the edges it sticks to are
    // the anchored ones, and alignments without a case below get left and top.
    FAnchors = akLeft | akTop;
    switch (Value) {
    case alTop: FAnchors = akLeft | akTop | akRight; break;
    case alBottom: FAnchors = akLeft | akBottom | akRight; break;
    case alLeft: FAnchors = akLeft | akTop | akBottom; break;
    case alRight: FAnchors = akRight | akTop | akBottom; break;
    case alClient: FAnchors = akLeft | akTop | akRight | akBottom; break;
    default: break;
    }
    if (old == alNone || Value != alNone) RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) {
    if (Value == FAnchors) return;
    FAnchors = Value;
    // Takes the present bounds and parent size as the new starting point, so a change of anchors
    // moves nothing by itself; it counts from the parent's next resize on.
    UpdateAnchorRules();
}

void TControl::SetAlignWithMargins(bool Value) {
    if (Value == FAlignWithMargins) return;
    FAlignWithMargins = Value;
    RequestAlign();
}

void TControl::RequestAlign() {
    if (FParent) FParent->AlignControl(this);
}

void TControl::UpdateAnchorRules() {
    // The recorded bounds are what AlignControls measures from. Moves made by alignment or scaling
    // set AnchorMove and must not replace them, or each resize would start from an already
    // shifted, rounded position.
    if (AnchorMove || !FParent || InState(csLoading)) return;
    TRect c = FParent->GetClientRect();
    FOriginalParentSize = TPoint{c.Width(), c.Height()};
    FAnchorRules = TPoint{FLeft, FTop};
    FAnchorOrig = BoundsRect();
}

void TControl::ScaleBy(Int32 M, Int32 D) {
    auto* w = dynamic_cast<TWinControl*>(this);
    // Holds back layout until the children and the control itself are scaled; otherwise each
    // child's move would start an alignment with a mixture of old and new sizes.
    if (w) w->DisableAlign();
    ChangeScale(M, D);
    if (w) w->EnableAlign();
}

void TControl::ChangeScale(Int32 M, Int32 D) {
    if (M == D || D == 0) return;
    // Scale the edges, not the sizes, so neighbours stay edge to edge.
    const Int32 l = MulDiv(FLeft, M, D), t = MulDiv(FTop, M, D);
    // At 3/2, a control at 3 with width 3 gets edges 5 and 9, so its width is 4 and it meets a
    // neighbour that moves from 6 to 9. Scaling the width by itself would give 5 and overlap by
    // one.
    const Int32 r = MulDiv(FLeft + FWidth, M, D), b = MulDiv(FTop + FHeight, M, D);
    FMargins->Scale(M, D);
    // A font taken from the parent is scaled with the parent and arrives by CM_PARENTFONTCHANGED.
    // Scaling it here too would apply the factor twice and end the inheritance.
    if (!FParentFont) FFont->SetHeight(MulDiv(FFont->Height(), M, D));
    AnchorMove = true;
    SetBounds(l, t, r - l, b - t);
    AnchorMove = false;
    // AnchorMove kept SetBounds from recording the scaled bounds, so they are recorded here once
    // the flag is off again.
    UpdateAnchorRules();
}

void TControl::ConstrainedResize(Int32& MinWidth, Int32& MinHeight, Int32& MaxWidth, Int32& MaxHeight) {
    OnConstrainedResize(this, MinWidth, MinHeight, MaxWidth, MaxHeight);
}

void TControl::Resize() { OnResize(this); }

// ---- look

void TControl::SetColor(TColor Value) {
    if (Value == FColor) return;
    FColor = Value;
    // An explicit colour ends the inheritance. It has to be cleared before the message goes out,
    // so that handlers see the final state. Setting the colour already in use changes nothing, not
    // even this flag.
    FParentColor = false;
    Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
    if (Value == FParentColor) return;
    FParentColor = Value;
    // Turning this on takes over the parent's colour at once. Without a parent only the flag is
    // kept, and InsertControl sends the message later.
    if (Value && FParent) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
    if (Value == FParentFont) return;
    FParentFont = Value;
    if (Value && FParent) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::FontChanged(TObject*) {
    // Runs on a change made to the font object itself, which counts as an explicit choice.
    // CMParentFontChanged takes this handler off the font while it copies the parent's, so that an
    // inherited font does not end up here.
    FParentFont = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetText(const String& Value) {
    if (Value == FText) return;
    SetTextBuf(Value);
}

void TControl::SetTextBuf(const String& Value) {
    FText = Value;
    Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor Value) {
    if (Value == FCursor) return;
    FCursor = Value;
    Perform(CM_CURSORCHANGED, 0, 0);
}

// ---- painting

void TControl::InvalidateControlRect() {
    if (!FParent || !FParent->HandleAllocated()) return;
    RECT r{FLeft, FTop, FLeft + FWidth, FTop + FHeight};
    // An opaque control covers its whole area, so the parent need not erase the background first,
    // which avoids flicker.
    InvalidateRect(FParent->FHandle, &r, !(ControlStyle & csOpaque));
}

void TControl::Invalidate() {
    if (FVisible) InvalidateControlRect();
}

void TControl::Update() {
    if (FParent) FParent->Update();
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

// The position is an index in the parent's windowless children, where 0 is painted first and lies
// at the bottom. Values out of range are clamped, which lets SetZOrder pass INT32_MAX for the top.
void TControl::SetZOrderPosition(Int32 Position) {
    if (!FParent) return;
    auto& v = FParent->FControls;
    auto it = std::find(v.begin(), v.end(), this);
    if (it == v.end()) return;
    const Int32 count = static_cast<Int32>(v.size());
    Position = std::clamp(Position, 0, count - 1);
    v.erase(it);
    v.insert(v.begin() + Position, this);
    Invalidate();
}

void TControl::SetZOrder(bool TopMost) { SetZOrderPosition(TopMost ? INT32_MAX : 0); }

void TControl::NotifyChildren(Cardinal) {}

// ---- framework additions

void TControl::DoTouch() {
    if (FOnTouch) FOnTouch(this);
}

// Reports the part of the control that hides what lies beneath it: the whole area for an opaque
// control at full alpha, else an empty rectangle. WMPaint applies the same two conditions.
void TControl::GetRect_Opacity(TRect& Rect) {
    if ((ControlStyle & csOpaque) && FPaintAlpha >= 256)
        Rect = TRect{0, 0, FWidth, FHeight};
    else
        Rect = TRect{};
}

void TControl::GetRect_Outside(TRect& Rect) { Rect = TRect{0, 0, FWidth, FHeight}; }

// Creates a new region object in the control's own coordinates. The caller owns it and has to
// delete it.
HRGN TControl::GetRgn_BaseClip() {
    TRect r;
    GetRect_Outside(r);
    return CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom);
}

// ---- loading

void TControl::BeginLoading() {
    // The flags go on from the parent down, so no parent starts a layout while children are still
    // being read. EndLoading goes the other way.
    SetComponentState(csLoading | csReading, true);
    if (auto* w = dynamic_cast<TWinControl*>(this))
        for (Int32 i = 0; i < w->ControlCount(); ++i)
            w->Controls(i)->BeginLoading();
}

void TControl::EndLoading() {
    // Children finish first. Their own alignment requests are only noted, because this control is
    // still loading, and the Realign in Loaded then does the layout once.
    if (auto* w = dynamic_cast<TWinControl*>(this))
        for (Int32 i = 0; i < w->ControlCount(); ++i)
            w->Controls(i)->EndLoading();
    SetComponentState(csReading, false);
    Loaded();
}

void TControl::Loaded() {
    // Has to come off before the steps below, since UpdateAnchorRules and AlignControl both hold
    // back while it is set.
    SetComponentState(csLoading, false);
    UpdateAnchorRules();
    // Colour and font are taken from the parent again here, as the parent may have got its final
    // ones after this control was inserted.
    if (FParentColor && FParent) Perform(CM_PARENTCOLORCHANGED, 0, 0);
    if (FParentFont && FParent) Perform(CM_PARENTFONTCHANGED, 0, 0);
    if (auto* w = dynamic_cast<TWinControl*>(this)) w->Realign();
    RequestAlign();
}

// ---- mouse paths

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, Int32 X, Int32 Y) { OnMouseMove(this, Shift, X, Y); }

void TControl::Click() { OnClick(this); }

void TControl::DblClick() { OnDblClick(this); }

// The result tells CMMouseWheel whether to stop. With no handler assigned it stays false, and the
// wheel goes on to the parent.
bool TControl::DoMouseWheel(TShiftState Shift, Int32 WheelDelta, TPoint MousePos) {
    bool handled = false;
    OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    return handled;
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled) { OnContextPopup(this, MousePos, Handled); }

void TControl::MouseEnter() { OnMouseEnter(this); }
void TControl::MouseLeave() { OnMouseLeave(this); }

void TControl::DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift) {
    if (ControlStyle & csNoStdEvents) return;
    const TPoint p = MessagePoint(Message.LParam);
    MouseDown(Button, static_cast<TShiftState>(KeysToShiftState(Message.WParamLo()) | Shift | MouseMessageOrigin()),
              p.X, p.Y);
}

void TControl::DoMouseUp(TMessage& Message, TMouseButton Button) {
    if (ControlStyle & csNoStdEvents) return;
    const TPoint p = MessagePoint(Message.LParam);
    MouseUp(Button, static_cast<TShiftState>(KeysToShiftState(Message.WParamLo()) | MouseMessageOrigin()), p.X, p.Y);
}

void TControl::WMLButtonDown(TMessage& M) {
    DefaultHandler(M);
    // With the capture taken, the release reaches this control even if the mouse has left it by
    // then, so the pressed state can be ended.
    if (ControlStyle & csCaptureMouse) SetMouseCapture(true);
    // Half of a click: WMLButtonUp turns it into Click when the release falls inside the control.
    if (ControlStyle & csClickEvents) ControlState |= csClicked;
    DoMouseDown(M, mbLeft, 0);
}

void TControl::WMRButtonDown(TMessage& M) {
    DefaultHandler(M);
    DoMouseDown(M, mbRight, 0);
}

void TControl::WMMButtonDown(TMessage& M) {
    DefaultHandler(M);
    DoMouseDown(M, mbMiddle, 0);
}

void TControl::WMLButtonDblClk(TMessage& M) {
    DefaultHandler(M);
    if (ControlStyle & csCaptureMouse) SetMouseCapture(true);
    // csClicked is not set here, so a double-click runs press, Click, DblClick and then a release
    // without a second Click. A control without csDoubleClicks sees two presses and gets Click
    // twice.
    if (ControlStyle & csClickEvents) DblClick();
    DoMouseDown(M, mbLeft, ssDouble);
}

void TControl::WMRButtonDblClk(TMessage& M) {
    DefaultHandler(M);
    DoMouseDown(M, mbRight, ssDouble);
}

void TControl::WMMButtonDblClk(TMessage& M) {
    DefaultHandler(M);
    DoMouseDown(M, mbMiddle, ssDouble);
}

void TControl::WMLButtonUp(TMessage& M) {
    DefaultHandler(M);
    // Let go before Click, so that a handler which opens a dialog or runs its own message loop
    // does not do so with the mouse still captured.
    if (ControlStyle & csCaptureMouse) SetMouseCapture(false);
    if (ControlState & csClicked) {
        // Cleared before the handler runs, so that a message handled inside Click cannot count the
        // same press again.
        ControlState &= ~csClicked;
        const TPoint p = MessagePoint(M.LParam);
        const TRect c = GetClientRect();
        // Right and bottom lie outside: a client width of 50 accepts X from 0 to 49. A press
        // dragged off the control and released there gives MouseUp but no Click.
        if (p.X >= c.Left && p.X < c.Right && p.Y >= c.Top && p.Y < c.Bottom) Click();
    }
    DoMouseUp(M, mbLeft);
}

void TControl::WMRButtonUp(TMessage& M) {
    DefaultHandler(M);
    DoMouseUp(M, mbRight);
}

void TControl::WMMButtonUp(TMessage& M) {
    DefaultHandler(M);
    DoMouseUp(M, mbMiddle);
}

namespace {
// The extra button of an X-button message: 1 and 2 are mbX1 and mbX2.
bool XButton(const TMessage& M, TMouseButton& Button) {
    switch (M.WParamHi()) {
    case XBUTTON1: Button = mbX1; return true;
    case XBUTTON2: Button = mbX2; return true;
    default: return false;
    }
}
} // namespace

// The extra buttons. Their default handling is that of the windowed
// control's window, except that a handled WM_XBUTTONUP answers TRUE and
// stops there: the system's default would send WM_APPCOMMAND (back,
// forward) up the window chain into the host's window.
void TControl::WMXButtonDown(TMessage& M) {
    DefaultHandler(M);
    TMouseButton b;
    if (!XButton(M, b)) return;
    DoMouseDown(M, b, 0);
    // TRUE is the answer the system expects for a handled X button message. It also keeps
    // TWinControl::WndProc from running its default when the press went to a windowless child.
    M.Result = TRUE;
}

void TControl::WMXButtonUp(TMessage& M) {
    TMouseButton b;
    if (!XButton(M, b)) {
        DefaultHandler(M);
        return;
    }
    DoMouseUp(M, b);
    M.Result = TRUE;
}

void TControl::WMXButtonDblClk(TMessage& M) {
    DefaultHandler(M);
    TMouseButton b;
    if (!XButton(M, b)) return;
    DoMouseDown(M, b, ssDouble);
    M.Result = TRUE;
}

void TControl::WMMouseMove(TMessage& M) {
    DefaultHandler(M);
    if (ControlStyle & csNoStdEvents) return;
    const TPoint p = MessagePoint(M.LParam);
    MouseMove(static_cast<TShiftState>(KeysToShiftState(M.WParamLo()) | MouseMessageOrigin()), p.X, p.Y);
}

void TControl::CMMouseWheel(TMessage& M) {
    // WParam: shift state in the low word, signed delta in the high word;
    // LParam: the screen point.
    M.Result = 0;
    const TPoint p = MessagePoint(M.LParam);
    // The cast brings back the sign: one notch towards the user arrives as 0xFF88, which is 65416
    // unsigned and -120 as Int16. A wheel nobody handles climbs the parents until one answers 1 or
    // the chain ends with 0.
    if (DoMouseWheel(M.WParamLo(), static_cast<Int16>(M.WParamHi()), p))
        M.Result = 1;
    else if (FParent)
        M.Result = FParent->Perform(CM_MOUSEWHEEL, M.WParam, M.LParam);
}

void TControl::CMHitTest(TMessage& M) { M.Result = 1; }

void TControl::CMMouseEnter(TMessage& M) {
    // Parents are told first, with this control's address in LParam, and each passes the news on
    // with its own address. LParam 0 therefore means that the mouse entered this control itself,
    // and only then does the event run.
    if (FParent) FParent->Perform(CM_MOUSEENTER, 0, reinterpret_cast<NativeInt>(this));
    if (M.LParam == 0) {
        FMouseInControl = true;
        MouseEnter();
    }
}

void TControl::CMMouseLeave(TMessage& M) {
    if (FParent) FParent->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<NativeInt>(this));
    if (M.LParam == 0) {
        FMouseInControl = false;
        MouseLeave();
    }
}

// Calls InvalidateControlRect directly, because Invalidate does nothing for a hidden control and
// the area it just left would stay on the screen.
void TControl::CMVisibleChanged(TMessage&) { InvalidateControlRect(); }

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }

void TControl::CMFontChanged(TMessage&) { Invalidate(); }

void TControl::CMColorChanged(TMessage&) { Invalidate(); }

void TControl::CMTextChanged(TMessage&) { Invalidate(); }

void TControl::CMCursorChanged(TMessage&) {
    POINT p;
    if (!GetCursorPos(&p)) return;
    // The shape on the screen is changed only while the mouse is over this control. Elsewhere the
    // new cursor takes effect with the next WM_SETCURSOR.
    if (FindDragTarget(TPoint{p.x, p.y}, false) == this && Screen) ::SetCursor(Screen->Cursors(FCursor));
}

void TControl::CMParentColorChanged(TMessage& M) {
    if (!FParentColor) return;
    // A sender may bring the colour along in LParam, marked by a non-zero WParam. Otherwise it is
    // read from the parent.
    TColor c = M.WParam ? static_cast<TColor>(M.LParam) : (FParent ? FParent->Color() : FColor);
    if (c == FColor) return;
    FColor = c;
    Perform(CM_COLORCHANGED, 0, 0);
    FParentColor = true; // SetColor's rule does not apply to inherited colours
}

void TControl::CMParentFontChanged(TMessage&) {
    if (!FParentFont || !FParent) return;
    // Taken off during the copy, as FontChanged would treat the assignment as an explicit choice
    // and clear FParentFont. The change is announced once below instead.
    TNotifyEvent keep = FFont->OnChange;
    FFont->OnChange = nullptr;
    FFont->Assign(FParent->Font());
    FFont->OnChange = keep;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::CMParentTabletOptionsChanged(TMessage&) {
    if (FTouch->FParentTabletOptions && FParent) FTouch->FTabletOptions = FParent->Touch()->TabletOptions();
}

void TControl::WMContextMenu(TMessage& M) {
    if (M.Result != 0) return;
    TPoint pos = MessagePoint(M.LParam);
    TPoint client = pos;
    // The position (-1, -1) marks a menu asked for by key. The middle of the control then stands
    // in for the mouse, and is turned back into screen coordinates for the menu.
    if (pos.X == -1 && pos.Y == -1)
        client = TPoint{FWidth / 2, FHeight / 2}; // from the keyboard
    else
        client = ScreenToClient(pos);
    bool handled = false;
    DoContextPopup(client, handled);
    M.Result = handled ? 1 : 0;
    // A handler that set Handled has shown its own menu or wants none, so PopupMenu is left alone.
    if (handled) return;
    if (FPopupMenu && FPopupMenu->AutoPopup) {
        const TPoint at = (pos.X == -1 && pos.Y == -1) ? ClientToScreen(client) : pos;
        FPopupMenu->SetPopupComponent(this);
        FPopupMenu->Popup(at.X, at.Y);
        M.Result = 1;
    }
}

void TControl::WMWindowPosChanged(TMessage&) {}

void TControl::SetPopupMenu(TPopupMenu* Value) {
    if (Value == FPopupMenu) return;
    // The menu may be freed before this control. The notification lets Notification clear the
    // pointer in time, and it is withdrawn from a menu that is no longer used.
    if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = Value;
    if (Value) Value->FreeNotification(this);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

// ---------------------------------------------------------------------------
// Window procedure and window classes

LRESULT CALLBACK LcStdWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto* control = static_cast<TWinControl*>(GetPropW(Wnd, ControlProp));
    // The first message of a window under creation, when the property is not set yet. The slot
    // names the control and is emptied at once, so that windows made while this one handles its
    // creation messages are not tied to it.
    if (!control && CreationControlGet()) {
        control = CreationControlGet();
        CreationSlot.Set(nullptr);
        control->AttachHandle(Wnd);
    }
    if (!control) return DefWindowProcW(Wnd, Msg, WParam, LParam);
    TMessage m;
    m.Msg = Msg;
    m.WParam = WParam;
    m.LParam = LParam;
    try {
        if (control->InState(csDestroying))
            control->DefaultHandler(m); // a control being destroyed takes no messages
        else
            control->WindowProc(m);
    } catch (...) {
        // No exception may leave through the system's frames.
    }
    // The last message a window gets. The tie is cut in both directions, and the comparison leaves
    // FHandle alone if the control has another window by now.
    if (Msg == WM_NCDESTROY) {
        RemovePropW(Wnd, ControlProp);
        if (control->FHandle == Wnd) control->FHandle = nullptr;
    }
    return m.Result;
}

namespace {
// Remembers the window classes registered by CreateWnd and unregisters them when the module's
// statics go. Otherwise the system could keep classes whose window procedure lies in unloaded
// code.
struct TClassRegistry {
    std::vector<String> Names;
    ~TClassRegistry() {
        for (const String& n : Names)
            UnregisterClassW(n.c_str(), ModuleInstance());
    }
} ClassRegistry;
} // namespace

// ---------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
    FBrush = New<TBrush>();
    FBrush->SetColor(FColor);
    FPadding = New<TPadding>(this);
    FPadding->OnChange = TNotifyEvent(this, &TWinControl::PaddingChanged);
    FMargins->OnChange = TNotifyEvent(this, &TWinControl::PaddingChanged);
}

TWinControl::~TWinControl() {
    FreeAndNil(FPadding);
    FreeAndNil(FBrush);
}

void TWinControl::BeforeDestruction() {
    // Set before the children are freed, so that their leaving starts no realignment and no window
    // is created again. Each child takes itself out of the lists on its way out, which is what
    // ends the loops below.
    SetComponentState(csDestroying, true);
    // Children go first, top-most first, while this control is whole.
    while (!FWinControls.empty())
        FWinControls.back()->Free();
    while (!FControls.empty())
        FControls.back()->Free();
    if (FMouseControl) FMouseControl = nullptr;
    DestroyHandle();
    TControl::BeforeDestruction();
}

void TWinControl::PaddingChanged(TObject*) { Realign(); }

HWND TWinControl::Handle() {
    HandleNeeded();
    return FHandle;
}

void TWinControl::HandleNeeded() {
    if (FHandle || InState(csDestroying)) return;
    // The parent's window has to exist first, because CreateParams passes its handle on.
    if (FParent) FParent->HandleNeeded();
    CreateHandle();
}

void TWinControl::CreateParams(TCreateParams& Params) {
    Params = TCreateParams{};
    Params.Caption = FText;
    Params.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    // A top-level windowed control is a plain popup; forms add their frame.
    Params.Style |= (FParent || FParentWindow) ? WS_CHILD : WS_POPUP;
    // A top-level control is created hidden and shown later by CM_VISIBLECHANGED; a child appears
    // together with its parent.
    if (FVisible && (FParent || FParentWindow)) Params.Style |= WS_VISIBLE;
    if (!FEnabled) Params.Style |= WS_DISABLED;
    Params.X = FLeft;
    Params.Y = FTop;
    Params.Width = FWidth;
    Params.Height = FHeight;
    Params.WndParent = FParent ? FParent->FHandle : FParentWindow;
    Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    Params.WindowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    Params.WindowClass.hbrBackground = nullptr;
    // The name comes from the object's actual class, so controls of one class share a window
    // class. CreateWnd registers it once: the WindowClass settings of the first control are the
    // ones in force, and differing ones from a later control of that class are ignored.
    Params.WinClassName = L"Lc" + WideName(typeid(*this).name());
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
    // Names the control whose window is being made, for LcStdWndProc to pick up with the first
    // message. It is emptied again below in case creation failed before any message came.
    CreationSlot.Set(this);
    HWND w = CreateWindowExW(Params.ExStyle, Params.WinClassName.c_str(), Params.Caption.c_str(), Params.Style,
                             Params.X, Params.Y, Params.Width, Params.Height, Params.WndParent, nullptr,
                             ModuleInstance(), Params.Param);
    CreationSlot.Set(nullptr);
    if (!w && FHandle) FHandle = nullptr;
    if (!w) throw EOutOfResources(L"Error creating window");
}

void TWinControl::CreateWnd() {
    TCreateParams p;
    CreateParams(p);
    WNDCLASSW existing{};
    if (!GetClassInfoW(ModuleInstance(), p.WinClassName.c_str(), &existing)) {
        WNDCLASSW wc = p.WindowClass;
        wc.lpfnWndProc = LcStdWndProc;
        wc.hInstance = ModuleInstance();
        wc.lpszClassName = p.WinClassName.c_str();
        if (!RegisterClassW(&wc)) throw EOutOfResources(L"Cannot register the window class");
        // Noted after the registration succeeded, so that only classes registered here are
        // unregistered at the end.
        ClassRegistry.Names.push_back(p.WinClassName);
    }
    // Set before the window is made, as messages already reach DefaultHandler during creation.
    FDefWndProc = DefWindowProcW;
    CreateWindowHandle(p);
}

void TWinControl::AttachHandle(HWND Wnd) {
    FHandle = Wnd;
    SetPropW(Wnd, ControlProp, this);
}

void TWinControl::CreateHandle() {
    // Not only a guard for repeated calls: when HandleNeeded creates the parent's window first,
    // that parent goes on to create its children's windows, so this one may already be there.
    if (FHandle) return;
    ControlState |= csCreating;
    try {
        CreateWnd();
    } catch (...) {
        ControlState &= ~csCreating;
        throw;
    }
    ControlState &= ~csCreating;
    UpdateZOrder();
    // The windows of the windowed children, bottom-most first, so each new
    // one lands on top and the system's order matches ours.
    for (TWinControl* c : FWinControls)
        c->HandleNeeded();
    UpdateShowing();
}

void TWinControl::DestroyWnd() {
    if (FHandle) DestroyWindow(FHandle);
    FHandle = nullptr;
}

void TWinControl::DestroyHandle() {
    if (!FHandle) return;
    ControlState |= csDestroyingHandle;
    // The system would destroy the child windows along with this one. Going through each child
    // first lets it clear its own handle and showing state in order.
    for (TWinControl* c : FWinControls)
        c->DestroyHandle();
    DestroyWnd();
    FShowing = false;
    ControlState &= ~csDestroyingHandle;
}

void TWinControl::RecreateWnd() {
    if (!FHandle) return;
    // Tells overrides and handlers that the window goes only to come back. The children's windows
    // are destroyed and made again with it, through CreateHandle.
    ControlState |= csRecreating;
    DestroyHandle();
    HandleNeeded();
    ControlState &= ~csRecreating;
}

void TWinControl::SetParentWindow(HWND Value) {
    if (Value == FParentWindow) return;
    if (FParent) SetParent(nullptr);
    FParentWindow = Value;
    if (FHandle) {
        // Changing between child and top-level needs a new window.
        if (Value && (GetWindowLongPtrW(FHandle, GWL_STYLE) & WS_CHILD))
            ::SetParent(FHandle, Value);
        else
            RecreateWnd();
    }
}

void TWinControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent) return;
    // Checked here as well as in TControl::SetParent, because the window may be destroyed before
    // that call; a refused parent must leave the control as it was.
    for (TControl* p = AParent; p; p = p->FParent)
        if (p == this) throw EInvalidOperation(L"A control cannot be its own parent");
    // The window moves with the control: away from a parent control it is
    // made again as a window of its own.
    if (FHandle && !(AParent && AParent->FHandle)) DestroyHandle();
    TControl::SetParent(AParent);
    if (AParent) {
        FParentWindow = nullptr;
        if (FHandle && AParent->FHandle) {
            ::SetParent(FHandle, AParent->FHandle);
            UpdateZOrder();
        } else if (AParent->FHandle)
            HandleNeeded();
    }
}

void TWinControl::UpdateShowing() {
    // A top-level control asks the system, a child relies on its parent's flag. That is why a
    // change is passed down to the children, and why nothing is passed on when the value stays the
    // same.
    const bool showing = FHandle && FVisible && (FParent ? FParent->FShowing : IsWindowVisible(FHandle) != 0);
    if (showing == FShowing) return;
    FShowing = showing;
    Perform(CM_SHOWINGCHANGED, 0, 0);
    for (TWinControl* c : FWinControls)
        c->UpdateShowing();
}

TControl* TWinControl::Controls(Int32 Index) const {
    if (Index < 0 || Index >= ControlCount()) throw EListError(L"Control index out of bounds");
    // Windowless children come first, then the windowed ones: with two windowless and three
    // windowed children, index 3 is the second windowed one. Removing or restacking children
    // shifts the indexes during a loop.
    const size_t n = FControls.size();
    return static_cast<size_t>(Index) < n ? FControls[static_cast<size_t>(Index)]
                                          : FWinControls[static_cast<size_t>(Index) - n];
}

void TWinControl::InsertControl(TControl* AControl) {
    if (!AControl || AControl->FParent == this) return;
    if (auto* w = dynamic_cast<TWinControl*>(AControl))
        FWinControls.push_back(w);
    else
        FControls.push_back(AControl);
    // Has to be set before the messages below, whose handlers read the parent's colour, font and
    // tablet options through it.
    AControl->FParent = this;
    AControl->UpdateAnchorRules();
    Perform(CM_CONTROLCHANGE, reinterpret_cast<NativeUInt>(AControl), 1);
    AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
    AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
    AControl->Perform(CM_PARENTTABLETOPTIONSCHANGED, 0, 0);
    if (AControl->FVisible) AControl->Invalidate();
    AlignControl(AControl);
}

void TWinControl::RemoveControl(TControl* AControl) {
    if (!AControl || AControl->FParent != this) return;
    // Done while FParent is still set, as the area to repaint belongs to the parent's window.
    if (AControl->FVisible) AControl->InvalidateControlRect();
    Perform(CM_CONTROLCHANGE, reinterpret_cast<NativeUInt>(AControl), 0);
    // The pointers to the child are dropped before it leaves the lists, so that no mouse message
    // is sent to a control that is no longer here.
    if (FMouseControl == AControl) FMouseControl = nullptr;
    if (CaptureControl == AControl) SetCaptureControl(nullptr);
    auto& v = FControls;
    v.erase(std::remove(v.begin(), v.end(), AControl), v.end());
    auto& w = FWinControls;
    w.erase(std::remove(w.begin(), w.end(), AControl), w.end());
    AControl->FParent = nullptr;
    if (!InState(csDestroying)) Realign();
}

bool TWinControl::ContainsControl(TControl* Control) {
    for (; Control; Control = Control->FParent)
        if (Control == this) return true;
    return false;
}

// Looks for the top-most visible child at a client point, going through the lists backwards
// because the last entry lies on top. Windowed children are tried before windowless ones, as their
// windows cover what the parent paints. Disabled children are passed over unless AllowDisabled is
// set.
TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls) {
    auto hits = [&](TControl* c) {
        if (!c->FVisible || (!AllowDisabled && !c->Enabled())) return false;
        const TPoint p{Pos.X - c->FLeft, Pos.Y - c->FTop};
        if (p.X < 0 || p.Y < 0 || p.X >= c->FWidth || p.Y >= c->FHeight) return false;
        // The rectangle is only the first test. The child may still refuse the point through
        // CM_HITTEST, which gets it in the child's own coordinates; a refusal lets the search go
        // on to what lies beneath.
        return c->Perform(CM_HITTEST, 0, PointToLParam(p)) != 0;
    };
    if (AllowWinControls)
        for (auto it = FWinControls.rbegin(); it != FWinControls.rend(); ++it)
            if (hits(*it)) return *it;
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it)
        if (hits(*it)) return *it;
    return nullptr;
}

// ---- window procedure

void TWinControl::WndProc(TMessage& Message) {
    const UINT msg = Message.Msg;
    // A key message is first reflected to the control as its CN_ notification;
    // a non-zero answer there has handled it.
    if (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) {
        // A copy is sent, so a handler of the CN_ form can claim the key by its result, while
        // changes it makes to the parameters do not reach the normal handling.
        TMessage n = Message;
        n.Msg = CN_BASE + msg;
        n.Result = 0;
        WndProc(n);
        if (n.Result) {
            Message.Result = n.Result;
            return;
        }
    }
    if (msg == WM_MOUSEMOVE) {
        TrackMouse(MessagePoint(Message.LParam));
        if (Application) Application->HintMouseMessage(this, Message);
    }
    if (IsMouseMsg(msg)) {
        if (IsControlMouseMsg(Message)) {
            // The child's answer stands; else this window's default runs
            // (which makes WM_CONTEXTMENU from a right-button release).
            if (Message.Result == 0 && FHandle) Message.Result = CallWindowProcW(FDefWndProc, FHandle, msg,
                                                                                 Message.WParam, Message.LParam);
            return;
        }
    }
    TControl::WndProc(Message);
}

bool TWinControl::IsControlMouseMsg(TMessage& Message) {
    TControl* target = nullptr;
    // During a capture the position no longer decides: the capturing windowless child gets the
    // message wherever the mouse is, and without one it stays with this control.
    if (FHandle && GetCapture() == FHandle) {
        if (CaptureControl && CaptureControl->FParent == this) target = CaptureControl;
    } else {
        target = ControlAtPos(MessagePoint(Message.LParam), false);
    }
    if (!target) return false;
    const TPoint p = MessagePoint(Message.LParam);
    // Coordinates are shifted to the child's corner: 30 in the window is 10 for a child at Left
    // 20. A captured child can therefore get negative values.
    Message.Result =
        target->Perform(Message.Msg, Message.WParam, PointToLParam(TPoint{p.X - target->FLeft, p.Y - target->FTop}));
    return true;
}

void TWinControl::TrackMouse(TPoint Pos) {
    // A captured drag outside the window changes nothing until it is back.
    const TRect client = GetClientRect();
    if (Pos.X < client.Left || Pos.Y < client.Top || Pos.X >= client.Right || Pos.Y >= client.Bottom) return;
    // Disabled children count here, so the mouse leaves the control it was over even when it moves
    // onto a disabled one.
    TControl* target = ControlAtPos(Pos, true);
    if (!target) target = this;
    if (target != MouseOverControl) {
        TControl* old = MouseOverControl;
        // Stored before the two messages, so that handlers that look at or change the hover state
        // find the new one.
        MouseOverControl = target;
        if (old) old->Perform(CM_MOUSELEAVE, 0, 0);
        target->Perform(CM_MOUSEENTER, 0, 0);
    }
    FMouseControl = target == this ? nullptr : target;
    // One request yields one WM_MOUSELEAVE, after which the system stops tracking. FTracking
    // avoids asking with every move, and WMMouseLeave clears it so that the next move asks again.
    if (!FTracking && FHandle) {
        TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, FHandle, 0};
        FTracking = TrackMouseEvent(&t) != 0;
    }
}

void TWinControl::WMMouseLeave(TMessage& M) {
    FTracking = false;
    // The message can arrive after the mouse has already been noted over another window's control,
    // which then has to stay untouched.
    if (MouseOverControl && (MouseOverControl == this || MouseOverControl->FParent == this)) {
        TControl* old = MouseOverControl;
        MouseOverControl = nullptr;
        old->Perform(CM_MOUSELEAVE, 0, 0);
    }
    FMouseControl = nullptr;
    DefaultHandler(M);
}

// A menu's command (lParam 0) runs the item of the main menu this control
// owns; anything else goes on.
void TWinControl::WMCommand(TMessage& M) {
    if (M.LParam == 0 && M.WParamHi() == 0) {
        for (Int32 i = 0; i < ComponentCount(); ++i)
            if (auto* menu = dynamic_cast<TMainMenu*>(Components(i)); menu && menu->DispatchCommand(M.WParamLo())) {
                M.Result = 0;
                return;
            }
    }
    DefaultHandler(M);
}

void TWinControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_PAINT: WMPaint(M); return;
    case WM_ERASEBKGND: WMEraseBkgnd(M); return;
    case WM_WINDOWPOSCHANGED: WMWindowPosChangedWin(M); return;
    case WM_SETCURSOR: WMSetCursor(M); return;
    case WM_CAPTURECHANGED: WMCaptureChanged(M); return;
    case WM_MOUSEWHEEL: WMMouseWheel(M, false); return;
    case WM_MOUSEHWHEEL: WMMouseWheel(M, true); return;
    case WM_MOUSELEAVE: WMMouseLeave(M); return;
    case WM_SETFOCUS: WMSetFocus(M); return;
    case WM_KILLFOCUS: WMKillFocus(M); return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR: WMKey(M); return;
    case WM_CONTEXTMENU: WMContextMenuWin(M); return;
    case WM_COMMAND: WMCommand(M); return;
    case WM_TOUCH: WMTouch(M); return;
    case WM_GESTURENOTIFY: WMGestureNotify(M); return;
    case CM_ENABLEDCHANGED: CMEnabledChangedWin(M); return;
    case CM_SHOWINGCHANGED: CMShowingChanged(M); return;
    case CM_CONTROLCHANGE: CMControlChange(M); return;
    case CM_VISIBLECHANGED:
        // A top-level control gets its window when it is shown; a child
        // when its parent has one.
        if (!FHandle && FVisible && (!FParent || FParent->FHandle)) HandleNeeded();
        if (FHandle)
            SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                             (FVisible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
        UpdateShowing();
        return;
    case CM_COLORCHANGED:
        // The brush paints the background in WMEraseBkgnd, so it is updated before the repaint is
        // asked for.
        FBrush->SetColor(FColor);
        NotifyChildren(CM_PARENTCOLORCHANGED);
        TControl::Dispatch(M);
        return;
    case CM_FONTCHANGED:
        NotifyChildren(CM_PARENTFONTCHANGED);
        TControl::Dispatch(M);
        return;
    case CM_TEXTCHANGED:
        if (FHandle) SetWindowTextW(FHandle, FText.c_str());
        TControl::Dispatch(M);
        return;
    case CM_PARENTTABLETOPTIONSCHANGED:
        // This control takes over the new options before its children are told, as each of them
        // reads them from its parent.
        TControl::Dispatch(M);
        NotifyChildren(CM_PARENTTABLETOPTIONSCHANGED);
        return;
    }
    TControl::Dispatch(M);
}

void TWinControl::DefaultHandler(TMessage& M) {
    if (!FHandle) return;
    // The library's own messages mean nothing to the system's procedure.
    if (M.Msg >= CM_BASE && M.Msg < CM_BASE + 0x1000) return;
    M.Result = CallWindowProcW(FDefWndProc ? FDefWndProc : DefWindowProcW, FHandle, M.Msg, M.WParam, M.LParam);
}

void TWinControl::NotifyChildren(Cardinal Msg) {
    for (Int32 i = 0; i < ControlCount(); ++i)
        Controls(i)->Perform(Msg, 0, 0);
}

void TWinControl::WMWindowPosChangedWin(TMessage& M) {
    // A record is not always there: a control may send itself this message
    // with none to say its bounds changed.
    auto* wp = reinterpret_cast<WINDOWPOS*>(M.LParam);
    if (wp && FHandle && !(ControlState & csDestroyingHandle)) {
        RECT r;
        GetWindowRect(FHandle, &r);
        HWND parent = GetParent(FHandle);
        // The system reports screen coordinates, while a child's Left and Top count from its
        // parent's client area. The style is tested too, because GetParent returns the owner for a
        // top-level popup, whose position stays in screen coordinates.
        if (parent && (GetWindowLongPtrW(FHandle, GWL_STYLE) & WS_CHILD))
            MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        const TRect nr{r.left, r.top, r.right, r.bottom};
        const bool resized = nr.Width() != FWidth || nr.Height() != FHeight;
        // This is how moves made by the user or the system reach the fields. FWidth and FHeight
        // must not change before resized has been worked out.
        if (!(nr == BoundsRect())) UpdateBoundsRect(nr);
        if (resized) {
            Realign();
            if (!InState(csLoading)) Resize();
        }
        if (wp->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) UpdateShowing();
    }
    // The system's default reads the record: it gets none it could miss.
    if (wp) DefaultHandler(M);
    TControl::WMWindowPosChanged(M);
}

void TWinControl::SetBounds(Int32 ALeft, Int32 ATop, Int32 AWidth, Int32 AHeight) {
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    if (!CanResize(AWidth, AHeight)) return;
    const bool resized = AWidth != FWidth || AHeight != FHeight;
    // With a window the system moves it and WM_WINDOWPOSCHANGED arrives inside the SetWindowPos
    // call, so AnchorMove still holds while it is handled. Without a window, or with a minimised
    // one, the new bounds are just stored.
    if (FHandle && !IsIconic(FHandle)) {
        // The window position message updates the bounds and realigns.
        SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        UpdateBoundsRect(TRect{ALeft, ATop, ALeft + AWidth, ATop + AHeight});
    } else {
        FLeft = ALeft;
        FTop = ATop;
        FWidth = AWidth;
        FHeight = AHeight;
        UpdateAnchorRules();
        if (resized) {
            Realign();
            if (!InState(csLoading)) Resize();
        }
    }
    // The parent may have to lay out its other children around the new bounds. When the parent
    // itself is the one moving this control, its raised align level turns the request into a note.
    RequestAlign();
}

TRect TWinControl::GetClientRect() {
    if (FHandle) {
        RECT r;
        if (::GetClientRect(FHandle, &r)) return TRect{r.left, r.top, r.right, r.bottom};
    }
    return TControl::GetClientRect();
}

// Asks the system where the client area starts, which takes borders and captions into account;
// without a window the stored positions have to do.
TPoint TWinControl::ClientOrigin() {
    if (FHandle) {
        POINT p{0, 0};
        ::ClientToScreen(FHandle, &p);
        return TPoint{p.x, p.y};
    }
    return TControl::ClientOrigin();
}

void TWinControl::ChangeScale(Int32 M, Int32 D) {
    if (M == D || D == 0) return;
    DisableAlign();
    for (Int32 i = 0; i < ControlCount(); ++i)
        Controls(i)->ChangeScale(M, D);
    FPadding->Scale(M, D);
    TControl::ChangeScale(M, D);
    EnableAlign();
}

// ---- alignment

void TWinControl::DisableAlign() { ++FAlignLevel; }

void TWinControl::EnableAlign() {
    // Calls nest, and the last one makes up for requests that AlignControl noted meanwhile. A call
    // without a matching DisableAlign does nothing.
    if (FAlignLevel > 0 && --FAlignLevel == 0 && (ControlState & csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

// Lays out the children in the client area less the padding. AControl is the child that asked, or
// null for a full pass; it matters for ties in the order and is left out of the anchor step.
void TWinControl::AlignControl(TControl* AControl) {
    if (InState(csDestroying)) return;
    if (FAlignLevel > 0 || InState(csLoading)) {
        // The request is not lost: EnableAlign or the end of loading runs the layout later.
        ControlState |= csAlignmentNeeded;
        return;
    }
    DisableAlign();
    ControlState |= csAligning;
    TRect r = GetClientRect();
    r.Left += FPadding->Left();
    r.Top += FPadding->Top();
    r.Right -= FPadding->Right();
    r.Bottom -= FPadding->Bottom();
    AlignControls(AControl, r);
    ControlState &= ~(csAligning | csAlignmentNeeded);
    // Lowered by hand and not by EnableAlign: each child moved in the pass asks for alignment and
    // would set csAlignmentNeeded, and acting on that would start the pass again without end.
    --FAlignLevel;
    if (FAutoSize) {
        Int32 w = FWidth, h = FHeight;
        // Runs after the level is back, so that a new size is followed by a layout of its own. The
        // comparison ends the cycle once the size has settled.
        if (CanAutoSize(w, h) && (w != FWidth || h != FHeight)) SetBounds(FLeft, FTop, w, h);
    }
}

void TWinControl::SetAutoSize(bool Value) {
    if (Value == FAutoSize) return;
    FAutoSize = Value;
    if (Value) Realign();
}

bool TWinControl::CanAutoSize(Int32&, Int32&) { return false; }

void TWinControl::GetControlExtents(TRect& Rect) {
    // Starts inside out so that the first visible child sets left and top. Without a visible child
    // Rect stays like this, with Left greater than Right, and callers have to expect that.
    Rect = TRect{INT32_MAX, INT32_MAX, 0, 0};
    for (Int32 i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->FVisible) continue;
        Rect.Left = std::min(Rect.Left, c->FLeft);
        Rect.Top = std::min(Rect.Top, c->FTop);
        Rect.Right = std::max(Rect.Right, c->FLeft + c->FWidth);
        Rect.Bottom = std::max(Rect.Bottom, c->FTop + c->FHeight);
    }
}

// Aligned children each take a strip off Rect, in the order of the kinds listed below, and the
// client kind gets what remains. Unaligned ones then follow their anchors.
void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
    // A copy of the child list, since events run during the layout may restack children and so
    // change the lists behind Controls.
    std::vector<TControl*> all;
    for (Int32 i = 0; i < ControlCount(); ++i)
        all.push_back(Controls(i));
    auto place = [&](TControl* c, TAlign a) {
        const bool wm = c->FAlignWithMargins;
        const Int32 ml = wm ? c->FMargins->Left() : 0, mt = wm ? c->FMargins->Top() : 0;
        const Int32 mr = wm ? c->FMargins->Right() : 0, mb = wm ? c->FMargins->Bottom() : 0;
        // Margins count as part of the strip. With Rect 200 wide starting at 0 and margins of 5, a
        // top-aligned control 20 high takes a strip of 30: it is placed at 5, 5 with size 190 by
        // 20, and Rect.Top becomes 30.
        Int32 w = c->FWidth + ml + mr, h = c->FHeight + mt + mb;
        Int32 l = Rect.Left, t = Rect.Top;
        switch (a) {
        case alTop: w = Rect.Width(); Rect.Top += h; break;
        case alBottom: w = Rect.Width(); t = Rect.Bottom - h; Rect.Bottom -= h; break;
        case alLeft: h = Rect.Height(); Rect.Left += w; break;
        case alRight: h = Rect.Height(); l = Rect.Right - w; Rect.Right -= w; break;
        case alClient: w = Rect.Width(); h = Rect.Height(); break;
        case alCustom: {
            // The handler decides the bounds, starting from the present ones, and gets the space
            // that is left. Margins are not applied here.
            Int32 nl = c->FLeft, nt = c->FTop, nw = c->FWidth, nh = c->FHeight;
            OnAlignPosition(this, c, nl, nt, nw, nh, Rect);
            c->AnchorMove = true;
            c->SetBounds(nl, nt, nw, nh);
            c->AnchorMove = false;
            return;
        }
        default: return;
        }
        c->AnchorMove = true;
        c->SetBounds(l + ml, t + mt, std::max(w - ml - mr, 0), std::max(h - mt - mb, 0));
        c->AnchorMove = false;
    };
    // Each kind in turn; within a kind, by position (the control that asked
    // for alignment keeps its place among equals).
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient, alCustom}) {
        std::vector<TControl*> list;
        for (TControl* c : all)
            if (c->FAlign == a && c->FVisible) list.push_back(c);
        // Controls nearest to their edge are placed first. Bottom and right use negated far edges:
        // bottoms of 100 and 80 give -100 and -80, so the lower control gets the outer place.
        auto key = [a](TControl* c) -> Int32 {
            switch (a) {
            case alTop: return c->FTop;
            case alBottom: return -(c->FTop + c->FHeight);
            case alLeft: return c->FLeft;
            case alRight: return -(c->FLeft + c->FWidth);
            default: return 0;
            }
        };
        // The event serves as the sort's comparison, so it has to be consistent: never true for a
        // control against itself, nor for both orders of a pair.
        if (a == alCustom && OnAlignInsertBefore)
            std::stable_sort(list.begin(), list.end(),
                             [&](TControl* x, TControl* y) { return OnAlignInsertBefore(this, x, y); });
        else
            std::stable_sort(list.begin(), list.end(), [&](TControl* x, TControl* y) {
                if (key(x) != key(y)) return key(x) < key(y);
                return x == AControl && y != AControl;
            });
        for (TControl* c : list)
            place(c, a);
    }
    // Unaligned controls follow their anchors.
    const TRect client = GetClientRect();
    for (TControl* c : all) {
        // A child that has just been moved on purpose keeps its new bounds. A full pass has null
        // here and treats the unaligned children alike.
        if (c->FAlign != alNone || c == AControl) continue;
        if (c->FAnchors == (akLeft | akTop)) continue;
        // No parent size has been recorded yet, so there is nothing to measure a change from.
        if (c->FOriginalParentSize.X == 0 && c->FOriginalParentSize.Y == 0) continue;
        // Measured from the recorded size and not from the last one, so shrinking and growing the
        // parent again brings the control back exactly, with no rounding left over.
        const Int32 dx = client.Width() - c->FOriginalParentSize.X;
        const Int32 dy = client.Height() - c->FOriginalParentSize.Y;
        TRect o = c->FAnchorOrig;
        Int32 l = o.Left, r = o.Right, t = o.Top, b = o.Bottom;
        // Take a parent grown from 200 to 260 and a control from 20 to 100. Anchored right only,
        // it moves to 80 and 160; left and right, it stretches to 20 and 160; to neither, it moves
        // by half the change to 50 and 130.
        if (c->FAnchors & akRight) {
            r += dx;
            if (!(c->FAnchors & akLeft)) l += dx;
        } else if (!(c->FAnchors & akLeft)) {
            l += dx / 2;
            r += dx / 2;
        }
        if (c->FAnchors & akBottom) {
            b += dy;
            if (!(c->FAnchors & akTop)) t += dy;
        } else if (!(c->FAnchors & akTop)) {
            t += dy / 2;
            b += dy / 2;
        }
        c->AnchorMove = true;
        c->SetBounds(l, t, r - l, b - t);
        c->AnchorMove = false;
    }
}

// ---- painting

void TWinControl::Invalidate() {
    if (FHandle) InvalidateRect(FHandle, nullptr, !(ControlStyle & csOpaque));
}

void TWinControl::Update() {
    if (FHandle) UpdateWindow(FHandle);
}

TColor TWinControl::GetBackColor() { return FColor; }

// Lets the window's default procedure paint into DC by sending it WM_PAINT with the context in
// WParam. TCustomControl replaces this with its canvas.
void TWinControl::PaintWindow(HDC DC) {
    TMessage m;
    m.Msg = WM_PAINT;
    m.WParam = reinterpret_cast<NativeUInt>(DC);
    DefaultHandler(m);
}

// Paints the windowless children from the bottom up, starting at First, or with all of them when
// First is null or not in the list.
void TWinControl::PaintControls(HDC DC, TControl* First) {
    auto it = FControls.begin();
    if (First) {
        it = std::find(FControls.begin(), FControls.end(), First);
        if (it == FControls.end()) it = FControls.begin();
    }
    for (; it != FControls.end(); ++it) {
        TControl* c = *it;
        if (!c->FVisible || c->FWidth <= 0 || c->FHeight <= 0) continue;
        RECT r{c->FLeft, c->FTop, c->FLeft + c->FWidth, c->FTop + c->FHeight};
        // Skips children outside the area being repainted.
        if (!RectVisible(DC, &r)) continue;
        const int saved = SaveDC(DC);
        POINT org;
        GetWindowOrgEx(DC, &org);
        // Moves the origin so that the child paints from 0, 0: a child at Left 10 gets a window
        // origin of -10, which puts its zero ten units to the right. Going out from the present
        // origin keeps a shift already made by an outer control. RestoreDC undoes origin and
        // clipping for the next child.
        SetWindowOrgEx(DC, org.x - c->FLeft, org.y - c->FTop, nullptr);
        IntersectClipRect(DC, 0, 0, c->FWidth, c->FHeight);
        c->Perform(WM_PAINT, reinterpret_cast<NativeUInt>(DC), 0);
        RestoreDC(DC, saved);
    }
}

void TWinControl::WMPaint(TMessage& M) {
    auto paint = [this](HDC dc) {
        // Opaque windowless children cover their part; the window does not
        // paint under them.
        const int saved = SaveDC(dc);
        for (TControl* c : FControls)
            if (c->FVisible && (c->ControlStyle & csOpaque) && c->FPaintAlpha >= 256)
                ExcludeClipRect(dc, c->FLeft, c->FTop, c->FLeft + c->FWidth, c->FTop + c->FHeight);
        PaintWindow(dc);
        // Drops the exclusions again; the opaque children would otherwise be clipped out of their
        // own painting.
        RestoreDC(dc, saved);
        PaintControls(dc, nullptr);
    };
    // A context in WParam means painting into somebody else's surface, so BeginPaint and EndPaint,
    // which belong to the window's own update region, are left out.
    if (M.WParam) {
        paint(reinterpret_cast<HDC>(M.WParam));
        return;
    }
    if (!FHandle) return;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(FHandle, &ps);
    if (dc) paint(dc);
    EndPaint(FHandle, &ps);
}

void TWinControl::WMEraseBkgnd(TMessage& M) {
    RECT r;
    ::GetClientRect(FHandle, &r);
    ::FillRect(reinterpret_cast<HDC>(M.WParam), &r, FBrush->Handle());
    // Tells the system that the background is done. The window class has no brush of its own, so
    // the erasing happens here alone.
    M.Result = 1;
}

// Position counts among the windowed siblings only, with 0 at the bottom. The list is changed
// first and UpdateZOrder then brings the system's order in line with it.
void TWinControl::SetZOrderPosition(Int32 Position) {
    if (!FParent) return;
    auto& v = FParent->FWinControls;
    auto it = std::find(v.begin(), v.end(), this);
    if (it == v.end()) return;
    const Int32 count = static_cast<Int32>(v.size());
    Position = std::clamp(Position, 0, count - 1);
    v.erase(it);
    v.insert(v.begin() + Position, this);
    UpdateZOrder();
}

void TWinControl::SetZOrder(bool TopMost) {
    if (FParent) {
        SetZOrderPosition(TopMost ? INT32_MAX : 0);
        return;
    }
    if (FHandle) SetWindowPos(FHandle, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void TWinControl::UpdateZOrder() {
    if (!FHandle || !FParent) return;
    // The system's order runs top first: place the window right below the
    // nearest sibling above it in the list.
    auto& v = FParent->FWinControls;
    auto it = std::find(v.begin(), v.end(), this);
    if (it == v.end()) return;
    // Stays at the top when no sibling above has a window, which is also the case while the parent
    // creates its children one by one.
    HWND after = HWND_TOP;
    for (++it; it != v.end(); ++it)
        if ((*it)->FHandle) {
            after = (*it)->FHandle;
            break;
        }
    SetWindowPos(FHandle, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// ---- input

void TWinControl::WMSetCursor(TMessage& M) {
    if (reinterpret_cast<HWND>(M.WParam) == FHandle && M.LParamLo() == HTCLIENT && Screen) {
        TCursor cur = FCursor;
        POINT p;
        if (GetCursorPos(&p)) {
            // Windowless children have no WM_SETCURSOR of their own, so the one under the mouse is
            // looked up here. Its cursor wins unless it is crDefault, in which case this control's
            // own applies.
            TControl* c = ControlAtPos(ScreenToClient(TPoint{p.x, p.y}), false);
            if (c && c->Cursor() != crDefault) cur = c->Cursor();
        }
        // A class cursor of none leaves the cursor to the control.
        if (cur != crDefault || !GetClassLongPtrW(FHandle, GCLP_HCURSOR)) {
            ::SetCursor(Screen->Cursors(cur));
            M.Result = 1;
            return;
        }
    }
    DefaultHandler(M);
}

void TWinControl::WMCaptureChanged(TMessage& M) {
    DefaultHandler(M);
    if (QuickCaptureControl) {
        // Ends a drag of a windowless control whose window lost the capture.
        TControl* c = QuickCaptureControl;
        // Cleared before the call, so that a MouseUp which changes the capture again does not come
        // back here for the same control.
        QuickCaptureControl = nullptr;
        c->MouseUp(mbRight, 0, -1, -1);
    }
}

void TWinControl::WMMouseWheel(TMessage& M, bool Horizontal) {
    TShiftState shift = KeysToShiftState(M.WParamLo());
    if (Horizontal) shift |= ssHorizontal;
    TMessage w;
    w.Msg = CM_MOUSEWHEEL;
    // Keeps the wheel delta in the high word and replaces the MK_ flags in the low word with the
    // shift state, the form CMMouseWheel expects.
    w.WParam = (M.WParam & 0xFFFF0000u) | shift;
    w.LParam = M.LParam;
    MouseWheelHandler(w);
    M.Result = w.Result;
    // Left to the system when no control took the wheel; its default passes the message on to the
    // parent window.
    if (M.Result == 0) DefaultHandler(M);
}

void TWinControl::MouseWheelHandler(TMessage& M) { M.Result = Perform(CM_MOUSEWHEEL, M.WParam, M.LParam); }

void TWinControl::WMContextMenuWin(TMessage& M) {
    if (M.Result != 0) return;
    TPoint pos = MessagePoint(M.LParam);
    if (!(pos.X == -1 && pos.Y == -1)) {
        // The child under the mouse is asked first and this control after it. A menu asked for by
        // key skips that step, as its position of -1, -1 points at nothing.
        TControl* c = ControlAtPos(ScreenToClient(pos), false);
        if (c) {
            M.Result = c->Perform(WM_CONTEXTMENU, M.WParam, M.LParam);
            if (M.Result != 0) return;
        }
    }
    WMContextMenu(M);
    if (M.Result == 0) DefaultHandler(M);
}

void TWinControl::WMTouch(TMessage& M) {
    // Touch goes to the framework's engine through the form or control
    // that takes it; the system's default closes the input handle.
    DefaultHandler(M);
}

namespace {
using TSetGestureConfig = BOOL(WINAPI*)(HWND, DWORD, UINT, PGESTURECONFIG, UINT);
// Bound on first use: older systems have no gestures. GUI thread only.
TSetGestureConfig GestureConfigProc = nullptr;
bool GestureConfigBound = false;
TSetGestureConfig SetGestureConfigProc() {
    // The flag is separate from the pointer so that a failed lookup, which leaves the pointer
    // null, is not repeated with each gesture.
    if (!GestureConfigBound) {
        GestureConfigProc = reinterpret_cast<TSetGestureConfig>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetGestureConfig")));
        GestureConfigBound = true;
    }
    return GestureConfigProc;
}
} // namespace

void TWinControl::WMGestureNotify(TMessage& M) {
    // The gestures the touch settings want, the others blocked.
    TSetGestureConfig set = SetGestureConfigProc();
    if (!set || !FHandle) {
        DefaultHandler(M);
        return;
    }
    const TInteractiveGestures g = FTouch->InteractiveGestures;
    const TInteractiveGestureOptions o = FTouch->InteractiveGestureOptions;
    // Puts the bits in exactly one of two places, wanted or blocked, as the configuration has to
    // name each gesture on one side.
    auto pick = [](bool on, DWORD bits) { return std::pair<DWORD, DWORD>(on ? bits : 0, on ? 0 : bits); };
    GESTURECONFIG c[5] = {};
    c[0].dwID = GID_ZOOM;
    std::tie(c[0].dwWant, c[0].dwBlock) = pick(g & igZoom, GC_ZOOM);
    c[1].dwID = GID_PAN;
    if (g & igPan) {
        c[1].dwWant = GC_PAN;
        if (o & igoPanSingleFingerHorizontal) c[1].dwWant |= GC_PAN_WITH_SINGLE_FINGER_HORIZONTALLY;
        else c[1].dwBlock |= GC_PAN_WITH_SINGLE_FINGER_HORIZONTALLY;
        if (o & igoPanSingleFingerVertical) c[1].dwWant |= GC_PAN_WITH_SINGLE_FINGER_VERTICALLY;
        else c[1].dwBlock |= GC_PAN_WITH_SINGLE_FINGER_VERTICALLY;
        if (o & igoPanInertia) c[1].dwWant |= GC_PAN_WITH_INERTIA;
        else c[1].dwBlock |= GC_PAN_WITH_INERTIA;
        if (o & igoPanGutter) c[1].dwWant |= GC_PAN_WITH_GUTTER;
        else c[1].dwBlock |= GC_PAN_WITH_GUTTER;
    } else {
        // Without panning its sub-options mean nothing, so the whole gesture is blocked and they
        // are not looked at.
        c[1].dwBlock = GC_ALLGESTURES;
    }
    c[2].dwID = GID_ROTATE;
    std::tie(c[2].dwWant, c[2].dwBlock) = pick(g & igRotate, GC_ROTATE);
    c[3].dwID = GID_TWOFINGERTAP;
    std::tie(c[3].dwWant, c[3].dwBlock) = pick(g & igTwoFingerTap, GC_TWOFINGERTAP);
    c[4].dwID = GID_PRESSANDTAP;
    std::tie(c[4].dwWant, c[4].dwBlock) = pick(g & igPressAndTap, GC_PRESSANDTAP);
    set(FHandle, 0, 5, c, sizeof(GESTURECONFIG));
    M.Result = 1;
}

void TWinControl::CMEnabledChangedWin(TMessage& M) {
    if (FHandle) EnableWindow(FHandle, FEnabled);
    TControl::Dispatch(M);
}

void TWinControl::CMShowingChanged(TMessage&) {}

void TWinControl::CMControlChange(TMessage&) {}

// ---- focus and keys

bool TWinControl::CanFocus() {
    // One hidden or disabled control anywhere up the chain is enough to refuse the focus.
    for (TControl* c = this; c; c = c->FParent)
        if (!c->FVisible || !c->Enabled()) return false;
    return true;
}

void TWinControl::SetFocus() {
    if (!CanFocus()) return;
    ::SetFocus(Handle());
}

bool TWinControl::Focused() { return FHandle && GetFocus() == FHandle; }

void TWinControl::WMSetFocus(TMessage& M) {
    DefaultHandler(M);
    // The form hears of a focus that came by click or from the system as well as by SetFocus, so
    // its record follows the real focus.
    if (TCustomForm* f = GetParentForm(this)) f->SetFocusedControl(this);
}

void TWinControl::WMKillFocus(TMessage& M) { DefaultHandler(M); }

// Offers a key in three steps: the form's preview and the control's events, then the form's dialog
// handling, then the system. The first step that consumes it ends the run. WM_SYSCHAR has no event
// and starts with the second step.
void TWinControl::WMKey(TMessage& M) {
    bool consumed = false;
    switch (M.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: consumed = DoKeyDown(M); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: consumed = DoKeyUp(M); break;
    case WM_CHAR: consumed = DoKeyPress(M); break;
    }
    if (!consumed) consumed = DialogKey(M);
    if (!consumed) DefaultHandler(M);
}

// The form hears a key its control leaves, as a dialog key (Tab, Enter,
// Escape, arrows) or a dialog character, which reaches every control of it:
// accelerators, the default button, Tab. A control that wants the key or
// the characters says so by WM_GETDLGCODE.
bool TWinControl::DialogKey(TMessage& M) {
    const bool sysChar = M.Msg == WM_SYSCHAR;
    const bool ch = M.Msg == WM_CHAR || sysChar;
    if (!ch && M.Msg != WM_KEYDOWN && M.Msg != WM_SYSKEYDOWN) return false;
    TCustomForm* form = GetParentForm(this);
    if (!form) return false;
    const LRESULT code = Perform(WM_GETDLGCODE, 0, 0);
    if (ch) {
        // WM_SYSCHAR passes even if the control wants characters, so that Alt with a letter still
        // reaches the accelerators.
        if (!sysChar && (code & DLGC_WANTCHARS)) return false;
        return form->Perform(CM_DIALOGCHAR, M.WParam, M.LParam) != 0;
    }
    LRESULT wants = DLGC_WANTALLKEYS;
    switch (M.WParam) {
    case VK_TAB: wants |= DLGC_WANTTAB; break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: wants |= DLGC_WANTARROWS; break;
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_EXECUTE:
    case VK_CANCEL: break;
    default: return false;
    }
    // Any one of the wanted bits keeps the key with the control. For Tab these are all keys or
    // tabs, so a control that asks only for arrows still leaves Tab to the form.
    if (code & wants) return false;
    return form->Perform(CM_DIALOGKEY, M.WParam, M.LParam) != 0;
}

namespace {
TShiftState KeyDataToShiftState(NativeInt KeyData) {
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    // Bit 29 of the key data says whether Alt was down for this message, so it is read from there
    // and not from the keyboard state.
    if (KeyData & 0x20000000) s |= ssAlt;
    return s;
}
} // namespace

// One key step: the form's key preview first, then the control's own
// event; a key the event sets to 0 is consumed.
bool TWinControl::KeyStep(TMessage& M, bool (TWinControl::*Preview)(TMessage&),
                          void (TWinControl::*Step)(Word&, TShiftState)) {
    TCustomForm* form = GetParentForm(this);
    // The form runs the same key step on itself through Preview. The test against this keeps it
    // from previewing its own keys and calling itself again.
    if (form && form != this && form->KeyPreview && (form->*Preview)(M)) return true;
    if (!(ControlStyle & csNoStdEvents)) {
        Word key = static_cast<Word>(M.WParam);
        (this->*Step)(key, KeyDataToShiftState(M.LParam));
        // Written back so that the steps that follow, dialog handling and the system's default,
        // see a key the event has changed.
        M.WParam = key;
        if (key == 0) return true;
    }
    return false;
}

// Appends the windowed descendants in tab order, each followed by its own children. Negative tab
// orders go last: -1, 0 and 2 come out as 0, 2, -1, and equal ones keep their list order.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
    std::vector<TWinControl*> kids(FWinControls);
    std::stable_sort(kids.begin(), kids.end(), [](TWinControl* a, TWinControl* b) {
        const Int32 ta = a->TabOrder < 0 ? INT32_MAX : a->TabOrder, tb = b->TabOrder < 0 ? INT32_MAX : b->TabOrder;
        return ta < tb;
    });
    for (TWinControl* c : kids) {
        List.push_back(c);
        c->GetTabOrderList(List);
    }
}

bool TWinControl::DoKeyDown(TMessage& M) { return KeyStep(M, &TWinControl::DoKeyDown, &TWinControl::KeyDown); }

bool TWinControl::DoKeyUp(TMessage& M) { return KeyStep(M, &TWinControl::DoKeyUp, &TWinControl::KeyUp); }

// The same course as KeyStep, but for a character: the events take a wchar_t and there is no shift
// state to pass.
bool TWinControl::DoKeyPress(TMessage& M) {
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview && form->DoKeyPress(M)) return true;
    if (!(ControlStyle & csNoStdEvents)) {
        wchar_t ch = static_cast<wchar_t>(M.WParam);
        KeyPress(ch);
        M.WParam = ch;
        if (ch == 0) return true;
    }
    return false;
}

void TWinControl::KeyDown(Word& Key, TShiftState Shift) { OnKeyDown(this, Key, Shift); }
void TWinControl::KeyUp(Word& Key, TShiftState Shift) { OnKeyUp(this, Key, Shift); }
void TWinControl::KeyPress(wchar_t& Key) { OnKeyPress(this, Key); }

// ---------------------------------------------------------------------------
// Canvases

void PaintThroughCanvas(TControl* Control, TCanvas* Canvas, HDC DC) {
    if (!Canvas) {
        Control->Paint();
        return;
    }
    // The canvas may still hold a window's context it fetched itself for drawing outside WM_PAINT.
    // That one is given back first, as SetHandle would otherwise replace it.
    if (auto* cc = dynamic_cast<TControlCanvas*>(Canvas)) cc->FreeHandle();
    Canvas->Lock();
    try {
        Canvas->SetHandle(DC);
        Control->Paint();
    } catch (...) {
        // DC belongs to the caller and is only lent, so it is taken off the canvas on this path as
        // well as on the normal one, and the lock is released before the exception goes on.
        Canvas->SetHandle(nullptr);
        Canvas->Unlock();
        throw;
    }
    Canvas->SetHandle(nullptr);
    Canvas->Unlock();
}

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* AControl) {
    if (AControl == FControl) return;
    // The context held belongs to the old control's window and has its origin and clipping, so it
    // cannot serve the new one.
    FreeHandle();
    FControl = AControl;
}

void TControlCanvas::FreeHandle() {
    // Only a context fetched by CreateHandle is returned here. One lent by PaintThroughCanvas
    // leaves FOwnDC null and is not touched.
    if (FOwnDC) {
        HDC dc = FOwnDC;
        FOwnDC = nullptr;
        SetHandle(nullptr);
        ReleaseDC(FOwnWnd, dc);
        FOwnWnd = nullptr;
    }
}

void TControlCanvas::CreateHandle() {
    if (!FControl) return;
    HWND wnd = nullptr;
    TPoint offset{};
    if (auto* w = dynamic_cast<TWinControl*>(FControl)) {
        // A missing window is not created for the sake of drawing. The canvas then simply gets no
        // context.
        wnd = w->HandleAllocated() ? w->Handle() : nullptr;
    } else if (TWinControl* p = FControl->Parent()) {
        wnd = p->HandleAllocated() ? p->Handle() : nullptr;
        offset = TPoint{FControl->Left(), FControl->Top()};
    }
    if (!wnd) return;
    HDC dc = GetDCEx(wnd, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
    if (!dc) return;
    // A windowless control draws on its parent's window, so the origin moves to its corner. This
    // has to come before the clipping, whose rectangle is given in the control's own coordinates.
    if (offset.X || offset.Y) SetViewportOrgEx(dc, offset.X, offset.Y, nullptr);
    IntersectClipRect(dc, 0, 0, FControl->Width(), FControl->Height());
    FOwnDC = dc;
    FOwnWnd = wnd;
    SetHandle(dc);
}

// ---------------------------------------------------------------------------
TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {
    auto* c = New<TControlCanvas>();
    c->SetControl(this);
    FCanvas = c;
}

void TGraphicControl::BeforeDestruction() {
    // The inherited step runs first here, so the canvas is still there while the control leaves
    // its parent, and is freed after the last message could have used it.
    TControl::BeforeDestruction();
    FreeAndNil(FCanvas);
}

void TGraphicControl::Dispatch(TMessage& M) {
    if (M.Msg == WM_PAINT) {
        WMPaint(M);
        return;
    }
    TControl::Dispatch(M);
}

void TGraphicControl::WMPaint(TMessage& M) {
    // A windowless control has no window to get a context from, so it paints only into the one
    // handed over by its parent.
    if (!M.WParam || InState(csDestroying)) return;
    PaintThroughCanvas(this, FCanvas, reinterpret_cast<HDC>(M.WParam));
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {
    auto* c = New<TControlCanvas>();
    c->SetControl(this);
    FCanvas = c;
}

void TCustomControl::BeforeDestruction() {
    // The window is destroyed in the inherited step, and a paint arriving before that still finds
    // the canvas in place.
    TWinControl::BeforeDestruction();
    FreeAndNil(FCanvas);
}

void TCustomControl::PaintWindow(HDC DC) { PaintThroughCanvas(this, FCanvas, DC); }
