// The borderless form: frame, hit test, states, showing, scaling, touch and
// gestures, and the sizing and snapping rules reached through the system's
// move and size loops.
#include "WPControl.h"

#include <algorithm>
#include <climits>

#include "AllTools.h"
#include "QuickControlHooks.h"
#include "QuickControlsInternal.h"
#include "QuickSysUtils.h"
#include "TouchTools.h"

// Window messages enter through Dispatch, which sends each handled one to its own method and
// leaves the others to TForm. The geometry methods share FNCBorder, the border now in force:
// SetNormalState picks it, WMNCCalcSize cuts it off the client area, and hit testing and client
// bounds measure with it. Size limits and snapping are gathered from the form's fields and worked
// out in wpgeometry, for the system's sizing loop as well as for direct calls. FRestoreSize
// follows the client size so that a form reduced to its caption can grow back. WPControlInit has
// to run before positions are limited, because the work area union is empty until then.
TRect WorkAreaUnion{};
TWPMonitorFunctions WPMonitorFunctions;
TCustomWPForm* LastActiveForm = nullptr;

namespace {
// Collects one monitor's work area into the vector passed through Data. A monitor that cannot be
// read is skipped, and TRUE is returned even then because FALSE would end the enumeration.
BOOL CALLBACK AddWorkArea(HMONITOR Monitor, HDC, LPRECT, LPARAM Data) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (WPMonitorFunctions.GetMonitorInfo && WPMonitorFunctions.GetMonitorInfo(Monitor, &mi))
        reinterpret_cast<std::vector<TRect>*>(Data)->push_back(
            TRect{mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom});
    return TRUE;
}

// Multiplies in 64 bits so that the product cannot overflow, then cuts the fraction off toward
// zero: 13 × 144 / 96 is 19.5 and gives 19. D must not be zero; ChangeScale turns that case away
// before it gets here.
Int32 MulDivTrunc(Int32 V, Int32 M, Int32 D) { return static_cast<Int32>(static_cast<Int64>(V) * M / D); }

TRect ScaleRectBy(const TRect& R, Int32 M, Int32 D) {
    return TRect{MulDivTrunc(R.Left, M, D), MulDivTrunc(R.Top, M, D), MulDivTrunc(R.Right, M, D), MulDivTrunc(R.Bottom, M, D)};
}

bool IsZeroRect(const TRect& R) { return R.Left == 0 && R.Top == 0 && R.Right == 0 && R.Bottom == 0; }
} // namespace

// Without an enumeration function the list stays empty and the union is formed from the screen's
// own work area alone.
TRect ComputeWorkAreaUnion() {
    std::vector<TRect> areas;
    if (WPMonitorFunctions.EnumDisplayMonitors)
        WPMonitorFunctions.EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&areas));
    return wpgeometry::UnionOfWorkAreas(Screen->WorkAreaRect(), areas);
}

void WPControlInit() {
    // Computed once: a change of the monitors later is not followed.
    WorkAreaUnion = ComputeWorkAreaUnion();
    Application->ModalPopupMode = pmAuto;
}

// ---------------------------------------------------------------------------

TCustomWPForm::TCustomWPForm(TComponent* AOwner) : TForm(AOwner) {
    // The form draws its own frame: the system's caption and frame stay off.
    FBorderStyle = TFormBorderStyle::bsNone;
    // The canvas is installed before it is given the form's flags. The flags live in both places
    // from here on, and SetFormQuickFlags keeps the two copies equal.
    InstallQuickCanvas(this);
    Canvas()->QuickFlags = FQuickFlags;
    SetPaintRoot(this, true);
    Touch()->InteractiveGestures = igPressAndTap;
    Touch()->InteractiveGestureOptions = igoParentPassthrough;
    SnapBuffer = 8;
}

void TCustomWPForm::BeforeDestruction() {
    if (LastActiveForm == this) LastActiveForm = nullptr;
    // The form can go away before its posted WM_WPENDNOFLICKERSIZING arrives. The lock is
    // system-wide and would then outlive the form, so it is released here.
    if (FLockedUpdate) {
        LockWindowUpdate(nullptr);
        FLockedUpdate = false;
    }
    TForm::BeforeDestruction();
}

// The style bits belong to the window handle, and UpdateExStyle does nothing without one, so they
// are applied again for each window created.
void TCustomWPForm::CreateWnd() {
    TForm::CreateWnd();
    UpdateExStyle();
}

// ---- virtual operations

void TCustomWPForm::FrameChanged() {
    if (!HandleAllocated()) return;
    // SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE although nothing moves; that is how
    // WMNCCalcSize comes to apply a changed border.
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
}

// FNCBorder is a copy, not a reference. Whoever changes the border of the current state must call
// this again before the new widths count.
void TCustomWPForm::SetNormalState(bool Value) {
    FNormalState = Value;
    FNCBorder = Value ? FWindowBorder : FMaximizedBorder;
}

void TCustomWPForm::SetWindowBorder(const TRect& Value) {
    // A negative width would make the client area larger than the window.
    const TRect v{std::max(Value.Left, 0), std::max(Value.Top, 0), std::max(Value.Right, 0),
                  std::max(Value.Bottom, 0)};
    const TRect before = GetClientRect();
    FWindowBorder = v;
    SetNormalState(FNormalState);
    FrameChanged();
    const TRect after = GetClientRect();
    // The client area's loss is given back to the window, half of it on each side. Going from
    // borders of 4 to borders of 8 costs 8 pixels of client width, so the window moves 4 to the
    // left and grows by 8, and the client area keeps its size and place.
    const Int32 dw = before.Right - after.Right, dh = before.Bottom - after.Bottom;
    if (GetMaximized()) {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        if (HandleAllocated() && GetWindowPlacement(Handle(), &wp)) {
            wp.flags = 0;
            // A maximized window is not resized here; its placement is written back with a new
            // maximized corner instead. With a frame of 4 pixels the corner is at 1 - 4 = -3.
            wp.ptMaxPosition = POINT{1 - GetSystemMetrics(SM_CXFRAME), 1 - GetSystemMetrics(SM_CYFRAME)};
            SetWindowPlacement(Handle(), &wp);
        }
        return;
    }
    if (dw || dh) SetBounds(Left() - dw / 2, Top() - dh / 2, Width() + dw, Height() + dh);
}

void TCustomWPForm::GetFormClientRect(TRect& R) { R = GetClientRect(); }

void TCustomWPForm::UpdateExStyle() {
    if (!HandleAllocated()) return;
    HWND h = Handle();
    const LONG_PTR ex = GetWindowLongPtrW(h, GWL_EXSTYLE);
    // A form that does not take the mouse gets WS_EX_TRANSPARENT. Both style words are written
    // only when they differ from what the window has.
    const LONG_PTR wantEx = TakesMouse() ? (ex & ~LONG_PTR(WS_EX_TRANSPARENT)) : (ex | LONG_PTR(WS_EX_TRANSPARENT));
    if (wantEx != ex) SetWindowLongPtrW(h, GWL_EXSTYLE, wantEx);
    const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
    // WS_CLIPCHILDREN would cut the child windows out of the form's painting, so it is taken off
    // while the form is the paint root and put back otherwise.
    const LONG_PTR want = (FQuickFlags & qfPaintRoot) ? (style & ~LONG_PTR(WS_CLIPCHILDREN))
                                                       : (style | LONG_PTR(WS_CLIPCHILDREN));
    if (want != style) SetWindowLongPtrW(h, GWL_STYLE, want);
    // Registered wherever the system offers it, whatever version it reports.
    if (auto reg = BindQuickTouchFunctions().RegisterTouchHitTestingWindow) reg(h, TOUCH_HIT_TESTING_CLIENT);
}

bool TCustomWPForm::TakesMouse() { return (FQuickFlags & qfHitTest) != 0; }

bool TCustomWPForm::IsShown() { return Visible(); }

void TCustomWPForm::StoreRestoreSize() {
    // While the form is reduced to its caption the size is not stored, or the caption's height
    // would replace the size to return to.
    if (GetCaptionized()) return;
    TRect r;
    GetFormClientRect(r);
    FRestoreSize = TPoint{r.Width(), r.Height()};
}

void TCustomWPForm::SetCaptionizedEx(bool Value, bool KeepRight) {
    if (Value == GetCaptionized()) return;
    // Leaves the maximized state first, so that StoreRestoreSize below measures the normal client
    // area. SetMaximized preserves FRestoreSize, which the way back depends on.
    SetMaximized(false);
    TPoint size;
    if (Value) {
        StoreRestoreSize();
        size = FCaptionSize;
    } else {
        size = FRestoreSize;
    }
    // INT32_MAX tells SetClientBounds to keep the present coordinate.
    Int32 x = INT32_MAX;
    if (KeepRight) {
        TRect r;
        GetClientScreenRect(r);
        // Keeps the right edge in place: a client area at 100 with a width of 300, going to a
        // width of 120, moves to 100 + 300 - 120 = 280 and still ends at 400.
        x = r.Left + r.Right - size.X; // r holds the width in Right
    }
    SetClientBounds(x, INT32_MAX, size.X, size.Y);
}

void TCustomWPForm::SetMaximized(bool Value) {
    if (GetMaximized() == Value) return;
    // The state change brings WM_WINDOWPOSCHANGED, whose handler stores the client size of the new
    // state. The earlier restore size is therefore saved here and put back at the end.
    const TPoint keep = FRestoreSize;
    TWinControl* p = Visible() ? Parent() : nullptr;
    if (p) DisableRedraw(p);
    SetWindowState(Value ? wsMaximized : wsNormal);
    if (p) EnableRedraw(p, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
    FRestoreSize = keep;
}

// A child form is held to its parent's client area and a top-level form to the union of the work
// areas. In a docking parent the position is left alone, and the height plays no part.
void TCustomWPForm::LimitPosition(Int32& ALeft, Int32& ATop, Int32 AWidth, Int32) {
    // The distances are not scaled.
    if (TWinControl* p = Parent()) {
        if (p->DockSite) return;
        const TRect c = p->GetClientRect();
        wpgeometry::LimitPositionToArea(ALeft, ATop, AWidth, TRect{0, 0, c.Width(), c.Height()});
        return;
    }
    wpgeometry::LimitPositionToArea(ALeft, ATop, AWidth, WorkAreaUnion);
}

void TCustomWPForm::NoteActive() {
    if (IsShown()) LastActiveForm = this;
}

void TCustomWPForm::Refocus() {
    if (!(FQuickFlags & qfNoRefocus) && Parent() && Visible()) SetFocus();
}

// ---- limits

void TCustomWPForm::SetMinMax(const TRect& Value) {
    // Left and Top hold the minimum client size, Right and Bottom the maximum. The minimum is
    // clamped first because it is the lower bound of the maximum: a width range of 300 to 200
    // becomes 300 to 300, which is a fixed width.
    const Int32 limit = GetDispMetrics(this)->ScaleInt(8192);
    TRect v = Value;
    // No negative sizes, no minimum beyond the limit, no maximum below the
    // minimum.
    v.Left = std::clamp(v.Left, 0, limit);
    v.Top = std::clamp(v.Top, 0, limit);
    v.Right = std::clamp(v.Right, v.Left, limit);
    v.Bottom = std::clamp(v.Bottom, v.Top, limit);
    FMinMax = v;
    // Each call resets the caption size to the minimum size. A smaller caption must be set after
    // this call, as ChangeScale does.
    FCaptionSize = TPoint{v.Left, v.Top};
}

void TCustomWPForm::ResetMinMax() {
    const Int32 limit = GetDispMetrics(this)->ScaleInt(8192);
    SetMinMax(TRect{0, 0, limit, limit});
}

void TCustomWPForm::FixMinMaxToClient() {
    TRect r;
    GetFormClientRect(r);
    // Written directly rather than through SetMinMax, so FCaptionSize survives. With minimum and
    // maximum equal, WMNCHitTest reports no sizing edges.
    FMinMax = TRect{r.Width(), r.Height(), r.Width(), r.Height()};
}

// A step of zero or less is raised to 1, so the geometry code never receives one.
void TCustomWPForm::SetSizingSnap(TPoint Value) { FSizingSnap = TPoint{std::max(Value.X, 1), std::max(Value.Y, 1)}; }

// ---- client geometry

void TCustomWPForm::GetClientScreenRect(TRect& R) {
    // Right and Bottom hold the width and height here, not edges. A window at 100, 308 wide with
    // borders of 4, gives Left 104 and Right 300. Left and Top are in the coordinates of the
    // form's own position, so they are relative to the parent for a child form.
    R = TRect{Left() + FNCBorder.Left, Top() + FNCBorder.Top, Width() - FNCBorder.Left - FNCBorder.Right,
              Height() - FNCBorder.Top - FNCBorder.Bottom};
}

void TCustomWPForm::SetClientBounds(Int32 X, Int32 Y, Int32 W, Int32 H) {
    SetBounds(X == INT32_MAX ? Left() : X - FNCBorder.Left, Y == INT32_MAX ? Top() : Y - FNCBorder.Top,
              W + FNCBorder.Left + FNCBorder.Right, H + FNCBorder.Top + FNCBorder.Bottom);
}

bool TCustomWPForm::GetNormalClientBounds(Int32& X, Int32& Y, Int32& W, Int32& H) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    // When maximized, the system's stored normal rectangle is used, less FWindowBorder, since
    // FNCBorder then holds the maximized border. X already includes the left border: edges 100 and
    // 408 with borders of 4 give X = 104 and W = 408 - 104 - 4 = 300. True is returned for this
    // case only.
    if (HandleAllocated() && GetWindowPlacement(Handle(), &wp) && wp.showCmd == SW_SHOWMAXIMIZED) {
        const RECT& n = wp.rcNormalPosition;
        X = n.left + FWindowBorder.Left;
        Y = n.top + FWindowBorder.Top;
        W = n.right - X - FWindowBorder.Right;
        H = n.bottom - Y - FWindowBorder.Bottom;
        return true;
    }
    X = Left() + FNCBorder.Left;
    Y = Top() + FNCBorder.Top;
    if (GetCaptionized()) {
        W = FRestoreSize.X;
        H = FRestoreSize.Y;
    } else {
        TRect r;
        GetFormClientRect(r);
        W = r.Width();
        H = r.Height();
    }
    return false;
}

void TCustomWPForm::SetNormalClientBounds(Int32 X, Int32 Y, Int32 W, Int32 H) {
    // A maximized form stays as it is on screen; only the rectangle it will return to is changed.
    // The show command keeps a visible form visible without activating it and a hidden one hidden.
    if (GetMaximized() && HandleAllocated()) {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        if (GetWindowPlacement(Handle(), &wp)) {
            wp.rcNormalPosition = RECT{X - FWindowBorder.Left, Y - FWindowBorder.Top, X + W + FWindowBorder.Right,
                                       Y + H + FWindowBorder.Bottom};
            wp.showCmd = Showing() ? SW_SHOWNA : SW_HIDE;
            SetWindowPlacement(Handle(), &wp);
        }
        return;
    }
    // For a form reduced to its caption the new size goes into FRestoreSize, and the current
    // client size is read back so that only the position changes now.
    if (GetCaptionized()) {
        FRestoreSize = TPoint{W, H};
        TRect r;
        GetFormClientRect(r);
        W = r.Width();
        H = r.Height();
    }
    SetClientBounds(X, Y, W, H);
}

bool TCustomWPForm::IsZoomedPlacement() {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    return HandleAllocated() && GetWindowPlacement(Handle(), &wp) && wp.showCmd == SW_SHOWMAXIMIZED;
}

// ---- states

bool TCustomWPForm::GetCaptionized() {
    TRect r;
    GetFormClientRect(r);
    // This state is derived from the sizes, not stored. With a minimum height of 200 and a caption
    // height of 24, a client height of 24 counts as captionized. When the caption height equals
    // the minimum, as after SetMinMax, the answer is false at any height.
    return FCaptionSize.Y < FMinMax.Top && r.Height() <= FCaptionSize.Y;
}

void TCustomWPForm::SetHitTest(bool Value) {
    SetFormQuickFlags(Value ? (FQuickFlags | qfHitTest) : (FQuickFlags & ~qfHitTest));
    UpdateExStyle();
}

void TCustomWPForm::SetFormQuickFlags(TQuickFlags Flags) {
    FQuickFlags = Flags;
    if (TQuickControlCanvasEx* c = QuickCanvasOf(this)) c->QuickFlags = Flags;
    UpdateExStyle();
}

void TCustomWPForm::ShowNoActivate() {
    // Set before SetVisible, because CMShowingChanged reads it while the form is being shown. This
    // method does not clear it again, and SetZOrder reads it too.
    FNoActivate = true;
    SetVisible(true);
}

void TCustomWPForm::InvalidateFormRect(const TRect& R) {
    if (!HandleAllocated()) return;
    TRect o;
    GetRect_Outside(o);
    TRect r = quickdetail::Intersect(R, o);
    // With nothing in common the rectangle may be inverted, so it is reduced to zero size at its
    // corner before it is passed on.
    if (quickdetail::Empty(r)) r = TRect{r.Left, r.Top, r.Left, r.Top};
    InvalidateChildRect(this, this, r);
}

void TCustomWPForm::InvalidateForm() { InvalidateFormRect(TRect{INT32_MIN + 1, INT32_MIN + 1, INT32_MAX, INT32_MAX}); }

void TCustomWPForm::DeactivateChildForm() {
    if (!Parent()) return;
    // The system sends activation messages to top-level windows only, so a child form is given
    // them by hand.
    Perform(WM_NCACTIVATE, 0, 0);
    Perform(WM_ACTIVATE, 0, 0);
    Deactivate();
}

void TCustomWPForm::DeactivateOtherChildForms(TCustomWPForm* Except) {
    TWinControl* p = Parent();
    if (!p) return;
    for (Int32 i = 0; i < p->ControlCount(); ++i) {
        auto* f = dynamic_cast<TCustomWPForm*>(p->Controls(i));
        if (f && f != Except && f->Active()) f->DeactivateChildForm();
    }
}

void TCustomWPForm::FocusTopSibling() {
    TWinControl* p = Parent();
    if (!p) return;
    // Searches from the last control to the first and stops at the first visible windowed sibling.
    // When there is none, the focus stays where it is.
    for (Int32 i = p->ControlCount() - 1; i >= 0; --i) {
        auto* w = dynamic_cast<TWinControl*>(p->Controls(i));
        if (w && w != this && w->Visible()) {
            ::SetFocus(w->Handle());
            return;
        }
    }
}

// ---- sizing and snapping

wpgeometry::TSizingLimits TCustomWPForm::SizingLimits() const {
    return wpgeometry::TSizingLimits{FNCBorder, FMinMax, FSizingSnap, FCaptionSize};
}

// Falls back to the union of all work areas when the monitor functions are absent or fail, so
// callers get an area in either case.
TRect TCustomWPForm::MonitorWorkArea(const TRect& R) {
    const RECT r{R.Left, R.Top, R.Right, R.Bottom};
    HMONITOR m = WPMonitorFunctions.MonitorFromRect ? WPMonitorFunctions.MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST)
                                                     : nullptr;
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!m || !WPMonitorFunctions.GetMonitorInfo || !WPMonitorFunctions.GetMonitorInfo(m, &mi)) return WorkAreaUnion;
    return TRect{mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom};
}

bool TCustomWPForm::CanResize(Int32& NewWidth, Int32& NewHeight) {
    const bool result = TForm::CanResize(NewWidth, NewHeight);
    // The limits work through the reference parameters, even when the inherited answer is false;
    // the answer itself is passed on unchanged.
    wpgeometry::LimitWindowSize(SizingLimits(), NewWidth, NewHeight);
    return result;
}

void TCustomWPForm::AdjustSizingRect(Int32 Code, TRect& R) {
    wpgeometry::TSnapTargets snap;
    // Holding Alt suspends snapping. The size limits still apply, because only the snap targets
    // are withheld below.
    const bool snapping = ScreenSnap && !IsKeyDown(VK_MENU);
    if (snapping) {
        snap.Buffer = SnapBuffer;
        // The application's forms only: a form it does not own is no target.
        for (Int32 i = 0; i < Application->ComponentCount(); ++i) {
            auto* f = dynamic_cast<TCustomWPForm*>(Application->Components(i));
            // Targets must have the same parent, so that their bounds are in the same coordinates
            // as R. The form itself is left out, or it would snap to its own old place.
            if (!f || f == this || !f->Visible() || f->Parent() != Parent() || f->GetMaximized() || !f->ScreenSnap)
                continue;
            snap.Forms.push_back(f->BoundsRect());
        }
        snap.Container = Parent() ? TRect{0, 0, Parent()->Width(), Parent()->Height()} : MonitorWorkArea(BoundsRect());
    }
    wpgeometry::AdjustSizingRect(
        Code, R, SizingLimits(), [this](Int32& W, Int32& H) { CanResize(W, H); }, snapping ? &snap : nullptr);
}

void TCustomWPForm::SnapPosition(TPoint& P) {
    TRect r{P.X, P.Y, P.X + Width(), P.Y + Height()};
    // Code 0 stands for a plain move, where the system's sizing loop would name an edge. Only the
    // corner is copied back, so the caller's size is not affected.
    AdjustSizingRect(0, r);
    P = TPoint{r.Left, r.Top};
}

Int32 TCustomWPForm::SnapClientWidth(Int32 W) {
    return wpgeometry::SnapClientSize(W, FMinMax.Left, FMinMax.Right, FSizingSnap.X);
}

Int32 TCustomWPForm::SnapClientHeight(Int32 H) {
    return wpgeometry::SnapClientSize(H, FMinMax.Top, FMinMax.Bottom, FSizingSnap.Y);
}

void TCustomWPForm::BeginNoFlickerSizing() {
    if (!(FOptions & wpNoFlickerSizing) || !Parent() || FLockedUpdate || !HandleAllocated()) return;
    // The system allows one locked window at a time, so this fails while another holds the lock.
    // The flag is set only on success, and it also prevents a second lock until the posted message
    // has released the first.
    if (!LockWindowUpdate(Parent()->Handle())) return;
    FLockedUpdate = true;
    PostMessageW(Handle(), WM_WPENDNOFLICKERSIZING, 0, 0);
}

void TCustomWPForm::WMEndNoFlickerSizing(TMessage&) {
    // Released only when this form took it: the lock is one per system.
    if (FLockedUpdate) {
        LockWindowUpdate(nullptr);
        FLockedUpdate = false;
    }
    if (Parent()) Parent()->Update();
}

// ---- overrides

void TCustomWPForm::SetZOrderPosition(Int32 Position) {
    TForm::SetZOrderPosition(Position);
    InvalidatePaintList(this);
}

void TCustomWPForm::AlignControls(TControl* AControl, TRect& Rect) {
    TForm::AlignControls(AControl, Rect);
    InvalidatePaintList(this);
}

void TCustomWPForm::SetZOrder(bool TopMost) {
    if (Parent()) {
        TForm::SetZOrder(TopMost);
        return;
    }
    if (!HandleAllocated()) return;
    // A top-level form is ordered directly, so that a form shown without activation can be raised
    // without becoming active.
    SetWindowPos(Handle(), TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | (FNoActivate ? SWP_NOACTIVATE : 0));
}

void TCustomWPForm::DoGetGestureOptions(TInteractiveGestures& Gestures, TInteractiveGestureOptions& Options) {
    Gestures = Touch()->InteractiveGestures;
    Options = Touch()->InteractiveGestureOptions;
}

void TCustomWPForm::ChangeScale(Int32 M, Int32 D) {
    if (M == D || D == 0) return;
    const Int32 l = Left(), t = Top();
    // Saved because SetMinMax below overwrites the caption size; the scaled value is assigned only
    // after that call. At 150 / 100 a caption height of 25 becomes 37.
    const TPoint caption = FCaptionSize;
    DisableAlign();
    ControlState |= csPaintCopy;
    TWinControl::ChangeScale(M, D);
    // Scaling changes the size only; the position from before is put back.
    SetBounds(l, t, Width(), Height());
    FMinMax = ScaleRectBy(FMinMax, M, D);
    FWindowBorder = ScaleRectBy(FWindowBorder, M, D);
    SetMinMax(FMinMax);
    SetWindowBorder(FWindowBorder);
    FCaptionSize = TPoint{MulDivTrunc(caption.X, M, D), MulDivTrunc(caption.Y, M, D)};
    SnapBuffer = MulDivTrunc(SnapBuffer, M, D);
    SetNormalState(FNormalState);
    ControlState &= ~csPaintCopy;
    EnableAlign();
}

void TCustomWPForm::MouseWheelHandler(TMessage& M) {
    if (M.Result != 0) return;
    // The wheel is forwarded to the controls when no window holds the capture, or regardless of
    // capture with wpWheelOnCapture. The inherited handler runs only if the result is still 0.
    if ((FOptions & wpWheelOnCapture) || !GetCapture())
        ForwardMouseWheel(this, M, true);
    else
        M.Result = 1; // another window's drag: swallowed
    if (M.Result == 0) TForm::MouseWheelHandler(M);
}

// ---- messages

void TCustomWPForm::Dispatch(TMessage& M) {
    switch (M.Msg) {
    // Reports the background as erased without drawing it. WM_PAINT covers the surface, and a
    // separate erase would show as flicker.
    case WM_ERASEBKGND: M.Result = 1; return;
    case WM_PAINT: PaintQuickRoot(this, M); return;
    case WM_SETCURSOR: WMSetCursor(M); return;
    case WM_NCHITTEST: WMNCHitTest(M); return;
    case WM_NCCALCSIZE: WMNCCalcSize(M); return;
    case WM_WINDOWPOSCHANGING: WMWindowPosChanging(M); return;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(M); return;
    case WM_SIZING: WMSizing(M); return;
    case WM_GETMINMAXINFO: WMGetMinMaxInfo(M); return;
    case CM_SHOWINGCHANGED: CMShowingChanged(M); return;
    case CM_CONTROLCHANGE: CMControlChange(M); return;
    case WM_TOUCH: WMTouch(M); return;
    case WM_TOUCHHITTESTING: WMTouchHitTesting(M); return;
    case WM_GESTURENOTIFY: WMGestureNotify(M); return;
    case WM_WPENDNOFLICKERSIZING: WMEndNoFlickerSizing(M); return;
    }
    TForm::Dispatch(M);
}

void TCustomWPForm::WMNCHitTest(TMessage& M) {
    M.Result = HTCLIENT;
    if (!FNormalState || Align() != alNone) return;
    const TPoint c = ScreenToClient(MessagePoint(M.LParam));
    // Client coordinates are negative over the left and top borders; adding the border turns them
    // into window coordinates. With a border of 4, a client x of -3 becomes 1.
    const Int32 x = c.X + FNCBorder.Left, y = c.Y + FNCBorder.Top;
    const Int32 w = Width(), h = Height();
    const bool fixedHeight = FMinMax.Top == FMinMax.Bottom;
    Int32 r = HTCLIENT;
    if (!fixedHeight) r = y < FNCBorder.Top ? HTTOP : (y >= h - FNCBorder.Bottom ? HTBOTTOM : HTCLIENT);
    if (FMinMax.Left != FMinMax.Right) {
        if (r == HTTOP || r == HTBOTTOM) {
            // The left border's width serves both sides.
            const Int32 e = std::min(w / 3, 13) - FNCBorder.Left;
            if (x < FNCBorder.Left + e)
                r += 1;
            else if (x >= w - FNCBorder.Right - e)
                r += 2;
        } else {
            if (x < FNCBorder.Left)
                r = HTLEFT;
            else if (x >= w - FNCBorder.Right)
                r = HTRIGHT;
            // The same corners reached from the side borders: HTLEFT or HTRIGHT plus 3 is the top
            // corner, plus 6 the bottom one.
            if (r != HTCLIENT && !fixedHeight) {
                const Int32 e = std::min(h / 3, 13) - FNCBorder.Top;
                if (y < FNCBorder.Top + e)
                    r += 3;
                else if (y >= h - FNCBorder.Bottom - e)
                    r += 6;
            }
        }
    }
    M.Result = r;
}

void TCustomWPForm::WMNCCalcSize(TMessage& M) {
    // Both forms of the record begin with the proposed client rectangle.
    auto* r = reinterpret_cast<RECT*>(M.LParam);
    // In the maximized and minimized states the whole window remains client area. The two checks
    // at the end keep a window smaller than its borders from getting an inverted rectangle.
    if (r && FNormalState) {
        r->left += FNCBorder.Left;
        r->top += FNCBorder.Top;
        r->right -= FNCBorder.Right;
        r->bottom -= FNCBorder.Bottom;
        if (r->right < r->left) r->right = r->left;
        if (r->bottom < r->top) r->bottom = r->top;
    }
    M.Result = 0;
}

void TCustomWPForm::WMSetCursor(TMessage& M) {
    TForm::Dispatch(M);
    // HTERROR is -2 and arrives as 0xFFFE in the low word, so the comparison needs the signed
    // 16-bit cast. Over another window's handle the arrow is set only while a modal form is open.
    if (static_cast<Int16>(M.LParamLo()) == HTERROR &&
        (reinterpret_cast<HWND>(M.WParam) == Handle() || Application->ModalLevel() >= 1)) {
        ::SetCursor(Screen->Cursors(crDefault));
        M.Result = 1;
    }
}

void TCustomWPForm::WMWindowPosChanging(TMessage& M) {
    auto* wp = reinterpret_cast<WINDOWPOS*>(M.LParam);
    if (!wp || !HandleAllocated()) {
        TForm::Dispatch(M);
        return;
    }
    // The system ignores these fields under the NOMOVE and NOSIZE flags, so they are filled with
    // the present bounds. The limits and the comparisons further down then work on real values.
    if (wp->flags & SWP_NOMOVE) {
        wp->x = Left();
        wp->y = Top();
    }
    if (wp->flags & SWP_NOSIZE) {
        wp->cx = Width();
        wp->cy = Height();
    }
    const WINDOWPOS was = *wp;
    Int32 x = wp->x, y = wp->y;
    LimitPosition(x, y, wp->cx, wp->cy);
    wp->x = x;
    wp->y = y;

    const bool oldNormal = FNormalState;
    bool normal = true;
    WINDOWPLACEMENT pl{};
    pl.length = sizeof pl;
    if (GetWindowPlacement(Handle(), &pl)) {
        if (pl.showCmd == SW_SHOWMINIMIZED) {
            normal = false;
        } else if (pl.showCmd == SW_SHOWMAXIMIZED) {
            // A maximized form is made to cover exactly its parent's client area or its monitor's
            // work area, whatever bounds were proposed.
            TRect area;
            if (TWinControl* p = Parent())
                area = p->GetClientRect();
            else
                area = MonitorWorkArea(TRect{wp->x, wp->y, wp->x + wp->cx, wp->y + wp->cy});
            wp->x = area.Left;
            wp->y = area.Top;
            wp->cx = area.Width();
            wp->cy = area.Height();
            normal = false;
        }
    }
    FNormalState = normal;
    if (normal != oldNormal) {
        SetNormalState(normal);
        // The client area's offset changes along with the border, so the old pixels would be
        // copied to the wrong place.
        wp->flags |= SWP_NOCOPYBITS;
    }
    // A coordinate changed here would be ignored while its flag is set, so a request that only
    // resizes becomes one that also moves if the position had to be limited.
    if (wp->x != was.x || wp->y != was.y) wp->flags &= ~UINT(SWP_NOMOVE);
    if (wp->cx != was.cx || wp->cy != was.cy) wp->flags &= ~UINT(SWP_NOSIZE);
    M.Result = 0;
    // The platform's own snapping stays out of it.
    const bool snap = ScreenSnap;
    ScreenSnap = false;
    try {
        TForm::Dispatch(M);
    } catch (...) {
        ScreenSnap = snap;
        throw;
    }
    ScreenSnap = snap;
}

void TCustomWPForm::WMWindowPosChanged(TMessage& M) {
    StoreRestoreSize();
    // Goes to TWinControl directly, bypassing TForm's handling of this message.
    TWinControl::Dispatch(M);
}

void TCustomWPForm::WMSizing(TMessage& M) {
    auto* r = reinterpret_cast<RECT*>(M.LParam);
    if (!r) {
        TForm::Dispatch(M);
        return;
    }
    TRect t{r->left, r->top, r->right, r->bottom};
    AdjustSizingRect(static_cast<Int32>(M.WParam), t);
    *r = RECT{t.Left, t.Top, t.Right, t.Bottom};
    // The parent is locked only when the size will really change.
    if (t.Width() != Width() || t.Height() != Height()) BeginNoFlickerSizing();
    TForm::Dispatch(M);
    // The default handling keeps the adjusted rectangle and the answer.
    M.Result = TRUE;
}

void TCustomWPForm::WMGetMinMaxInfo(TMessage& M) {
    TForm::Dispatch(M);
    auto* mi = reinterpret_cast<MINMAXINFO*>(M.LParam);
    if (!mi) return;
    const Int32 bw = FNCBorder.Left + FNCBorder.Right, bh = FNCBorder.Top + FNCBorder.Bottom;
    // The smallest tracking size comes from the caption size, not from the minimum in FMinMax, so
    // that the system permits the captionized state. A caption of 120 by 24 with borders of 4
    // gives 128 by 32. The inherited handler runs first, so these values win.
    mi->ptMinTrackSize = POINT{bw + FCaptionSize.X, bh + FCaptionSize.Y};
    mi->ptMaxTrackSize = POINT{bw + FMinMax.Right, bh + FMinMax.Bottom};
}

void TCustomWPForm::CMShowingChanged(TMessage& M) {
    const bool showing = Showing();
    if (showing && FWindowState == wsNormal && !IsZeroRect(FWindowBorder) && !Parent() && !ParentWindow())
        FBorderAnimPending = true;
    if (showing && FNoActivate && HandleAllocated()) {
        DoShow();
        // Indexed by the window state, in the order normal, minimized, maximized.
        static const int show[] = {SW_SHOWNOACTIVATE, SW_SHOWMINNOACTIVE, SW_SHOWMAXIMIZED};
        ShowWindow(Handle(), show[FWindowState]);
        // Shown here: the platform's step neither shows it again nor runs
        // DoShow a second time.
        FShowHandled = true;
    }
    // The system-wide minimise animation is off only for the platform's
    // step and comes back whatever happens there.
    const bool animOff = BorderStyle() != TFormBorderStyle::bsNone && Application->MainForm == this && GetMinimizeAnimation();
    if (animOff) SetMinimizeAnimation(false);
    try {
        TForm::Dispatch(M);
    } catch (...) {
        if (animOff) SetMinimizeAnimation(true);
        throw;
    }
    if (animOff) SetMinimizeAnimation(true);
}

void TCustomWPForm::CMControlChange(TMessage& M) {
    if (auto* c = reinterpret_cast<TControl*>(M.WParam)) {
        InvalidateQuick(c);
        InvalidatePaintList(this);
    }
    TForm::Dispatch(M);
}

void TCustomWPForm::WMTouch(TMessage& M) {
    if (TouchEngine) TouchEngine->ProcessTouch(this, M.WParam, M.LParam);
    TForm::Dispatch(M);
}

void TCustomWPForm::WMTouchHitTesting(TMessage& M) {
    const TQuickTouchFunctions& f = BindQuickTouchFunctions();
    auto* input = reinterpret_cast<const TOUCH_HIT_TESTING_INPUT*>(M.LParam);
    if (!input || !f.EvaluateProximityToRect || !f.PackTouchHitTestingProximityEvaluation) {
        TForm::Dispatch(M); // the system's own answer
        return;
    }
    TOUCH_HIT_TESTING_PROXIMITY_EVALUATION best{};
    best.score = 4095; // the worst
    best.adjustedPoint = input->point;
    auto evaluate = [&](const RECT& r) {
        TOUCH_HIT_TESTING_PROXIMITY_EVALUATION e{};
        // A lower score is better, and on a tie the later candidate wins. The frame is tried
        // before the controls, so a control with an equal score is preferred to it.
        if (f.EvaluateProximityToRect(&r, input, &e) && e.score <= best.score) best = e;
    };
    const bool fixedW = FMinMax.Left == FMinMax.Right, fixedH = FMinMax.Top == FMinMax.Bottom;
    const bool sizable = !GetMaximized() && !(fixedW && fixedH) && !IsZeroRect(FNCBorder);
    // With both flags the whole window is one target. Otherwise only the border strips that can be
    // dragged are offered, and none along a dimension whose size is fixed.
    const bool whole = (FQuickFlags & (qfHitTest | qfTouch)) == (qfHitTest | qfTouch);
    if (sizable || whole) {
        RECT w{};
        GetWindowRect(Handle(), &w);
        if (whole) {
            evaluate(w);
        } else {
            if (!fixedH) {
                evaluate(RECT{w.left, w.top, w.right, w.top + FNCBorder.Top});
                evaluate(RECT{w.left, w.bottom - FNCBorder.Bottom, w.right, w.bottom});
            }
            if (!fixedW) {
                evaluate(RECT{w.left, w.top, w.left + FNCBorder.Left, w.bottom});
                evaluate(RECT{w.right - FNCBorder.Right, w.top, w.right, w.bottom});
            }
        }
    }
    for (Int32 i = 0; i < GraphicControlCount(); ++i) {
        TControl* c = GraphicControls(i);
        if (!IsTouchHitTarget(c)) continue;
        const TPoint o = c->ClientToScreen(TPoint{});
        evaluate(RECT{o.X, o.Y, o.X + c->Width(), o.Y + c->Height()});
    }
    // If no candidate was accepted, this still holds the worst score and the unadjusted touch
    // point.
    M.Result = f.PackTouchHitTestingProximityEvaluation(input, &best);
}

void TCustomWPForm::WMGestureNotify(TMessage& M) {
    // The order matters: the attempt to close the menu is made only when one is open and this form
    // is not its window. If it succeeds, gestures are handled as usual.
    if (IsQuickMenuActive() && !IsQuickPopupMenuWindow(this) && !CloseActiveQuickMenuOnClickOutside()) {
        // A menu is open: this form takes no gestures meanwhile.
        if (auto set = BindQuickTouchFunctions().SetGestureConfig) {
            // Nothing is wanted and every gesture is blocked. The inherited handler is skipped, so
            // it cannot configure gestures of its own over this.
            GESTURECONFIG gc{0, 0, GC_ALLGESTURES};
            set(Handle(), 0, 1, &gc, sizeof gc);
        }
        return;
    }
    TForm::Dispatch(M);
}
