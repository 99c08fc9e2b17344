// The free routines of the quick control model: flags, metrics and alpha,
// the quick capture and input forwarders, the paint root and invalidation
// through it, painting into a bitmap, and the region helpers.
#include "QuickControls.h"

#include <algorithm>
#include <cstdlib>

#include "AllTools.h"
#include "Forms.h"
#include "QuickControlsInternal.h"

// Serves controls that mostly paint through a common window instead of their own. Flags, display
// metrics and the paint list live on a control's quick canvas, which QuickCanvasOf looks up; a
// control with another kind of canvas gets defaults or is passed over. An invalidation climbs the
// parents to the paint root, adding up positions on the way, and ends as a redraw request to the
// root's window, trimmed by the paint list where one is usable. Painting into a bitmap bypasses
// that window: either one control paints itself, or the whole root is run through its normal paint
// path with shifted origins.
TControl* ContextMenuControl = nullptr;

TQuickTouchFunctions& BindQuickTouchFunctions() {
    static TQuickTouchFunctions f;
    if (!f.Bound) {
        // Set before the lookups, so they run once. An export that is missing leaves a null
        // pointer for good, and callers must test each pointer before using it.
        f.Bound = true;
        // Bound by name: Wine and older systems lack some of them, and one
        // missing import would stop the library from loading.
        if (HMODULE u = GetModuleHandleW(L"user32.dll")) {
            f.RegisterTouchHitTestingWindow = reinterpret_cast<decltype(f.RegisterTouchHitTestingWindow)>(
                reinterpret_cast<void*>(GetProcAddress(u, "RegisterTouchHitTestingWindow")));
            f.SetGestureConfig = reinterpret_cast<decltype(f.SetGestureConfig)>(
                reinterpret_cast<void*>(GetProcAddress(u, "SetGestureConfig")));
            f.EvaluateProximityToRect = reinterpret_cast<decltype(f.EvaluateProximityToRect)>(
                reinterpret_cast<void*>(GetProcAddress(u, "EvaluateProximityToRect")));
            f.PackTouchHitTestingProximityEvaluation =
                reinterpret_cast<decltype(f.PackTouchHitTestingProximityEvaluation)>(
                    reinterpret_cast<void*>(GetProcAddress(u, "PackTouchHitTestingProximityEvaluation")));
            f.GetGestureInfo = reinterpret_cast<decltype(f.GetGestureInfo)>(
                reinterpret_cast<void*>(GetProcAddress(u, "GetGestureInfo")));
            f.CloseGestureInfoHandle = reinterpret_cast<decltype(f.CloseGestureInfoHandle)>(
                reinterpret_cast<void*>(GetProcAddress(u, "CloseGestureInfoHandle")));
        }
    }
    return f;
}

TQuickControlCanvasEx* QuickCanvasOf(TControl* Control) {
    return Control ? dynamic_cast<TQuickControlCanvasEx*>(Control->ControlCanvas()) : nullptr;
}

// ---------------------------------------------------------------------------
// Flags, metrics and alpha

TQuickFlags GetQuickFlags(TControl* Control) {
    TQuickControlCanvasEx* c = QuickCanvasOf(Control);
    return c ? c->QuickFlags : 0;
}

// Goes through the control's own ApplyQuickFlags instead of writing to the canvas, so the control
// can react to the change; a control without that interface is left alone.
void SetControlQuickFlags(TControl* Control, TQuickFlags Flags) {
    if (auto* q = dynamic_cast<IQuickFlagged*>(Control)) q->ApplyQuickFlags(Flags);
}

bool IsPaintRoot(TControl* Control) {
    TQuickControlCanvasEx* c = QuickCanvasOf(Control);
    return c && (c->QuickFlags & qfPaintRoot);
}

// Not the opposite of IsPaintRoot: a control without a quick canvas is neither.
bool IsComposited(TControl* Control) {
    TQuickControlCanvasEx* c = QuickCanvasOf(Control);
    return c && !(c->QuickFlags & qfPaintRoot);
}

TDispMetrics* GetDispMetrics(TControl* Control) {
    TQuickControlCanvasEx* c = QuickCanvasOf(Control);
    return c ? c->DispMetrics : DefaultDispMetrics;
}

// Covers the whole subtree. A control without a quick canvas stores nothing itself, but its
// children are still visited.
void SetDispMetrics(TControl* Control, TDispMetrics* Metrics) {
    if (!Control) return;
    if (TQuickControlCanvasEx* c = QuickCanvasOf(Control)) c->DispMetrics = Metrics;
    if (auto* w = dynamic_cast<TWinControl*>(Control))
        for (Int32 i = 0; i < w->ControlCount(); ++i)
            SetDispMetrics(w->Controls(i), Metrics);
}

namespace {
void AdoptDispMetrics(TWinControl* Form, TDispMetrics* Metrics) {
    TQuickControlCanvasEx* c = QuickCanvasOf(Form);
    // A form that already carries these metrics is left alone, so a second call does not scale it
    // twice.
    if (!Form || !Metrics || (c && c->DispMetrics == Metrics)) return;
    SetDispMetrics(Form, Metrics);
    if (Metrics->PPI != 96) {
        LockPaintList(Form);
        // The layout is taken to be at 96 PPI: with metrics of 144, a width of 100 becomes 150.
        Form->ScaleBy(Metrics->PPI, 96);
        UnlockPaintList(Form);
    }
}
} // namespace

void AdoptMainDispMetrics(TWinControl* Form) { AdoptDispMetrics(Form, MainDispMetrics); }
void AdoptPopupDispMetrics(TWinControl* Form) { AdoptDispMetrics(Form, PopupDispMetrics); }

void SetPaintAlpha(TControl* Control, Int32 Alpha) {
    const Int32 old = Control->FPaintAlpha;
    if (Alpha == old) return;
    Control->FPaintAlpha = Alpha;
    // 256 and above count as opaque, 0 and below as invisible. Going from 128 to 200 crosses
    // neither limit and only repaints; going from 200 to 256 also changes what the control hides,
    // so the parent's paint list has to be renewed.
    const bool crossed256 = (old < 256) != (Alpha < 256);
    const bool crossed0 = (old <= 0) != (Alpha <= 0);
    // The control's opaque area, or its children's occlusion, changes.
    if ((crossed256 || crossed0) && (Control->ControlStyle & (csOpaque | csAcceptsControls)))
        InvalidateParentPaintList(Control);
    InvalidateQuick(Control);
}

TColor GetParentBackColor(TControl* Control) {
    return Control->Parent() ? Control->Parent()->GetBackColor() : static_cast<TColor>(0xFF000000);
}

TRect GetLocalRect(TControl* Control) { return TRect{0, 0, Control->Width(), Control->Height()}; }

// The old canvas is detached before it is freed, so the control never points to a dead one. Flags,
// metrics and a paint list held by the old canvas are not carried over; set them after this call.
void InstallQuickCanvas(TControl* Control) {
    TCanvas* old = Control->ControlCanvas();
    Control->SetControlCanvas(nullptr);
    if (old) old->Free();
    auto* c = New<TQuickControlCanvasEx>();
    c->SetControl(Control);
    Control->SetControlCanvas(c);
}

// ---------------------------------------------------------------------------
// Capture, hit tests and input

void SetQuickCapture(TControl* Control) {
    if (GetCaptureControl() != Control) SetCaptureControl(Control);
    QuickCaptureControl = Control;
}

// A control that does not hold the quick capture cannot release another's. The pointer is cleared
// before the capture is given up, so code that runs during the release already sees no quick
// capture.
void ReleaseQuickCapture(TControl* Control) {
    if (!Control || QuickCaptureControl != Control) return;
    QuickCaptureControl = nullptr;
    SetCaptureControl(nullptr);
}

// True for touch input with the command bit clear. GetMouseShiftState sets both bits, so a state
// made there never passes this test.
bool GetQuickDragKind(TControl* Control, TShiftState Shift) {
    return (Control->ControlStyle & csTouch) && (Shift & (ssTouch | ssCommand)) == ssTouch;
}

TShiftState GetMouseShiftState() { return KeyboardStateToShiftState() | ssLeft | ssTouch | ssCommand; }

bool IsTouchHitTarget(TControl* Control) {
    return (GetQuickFlags(Control) & (qfHitTest | qfTouch)) == (qfHitTest | qfTouch) && Control->Visible() &&
           Control->GetEnabled();
}

// An aligned control gets its place from its parent's layout, so scrolling must not move it as
// well.
bool IsMovedByScroll(TControl* Control) {
    return !(GetQuickFlags(Control) & qfNoScroll) && Control->Align() == alNone;
}

bool IsPaintSuppressed(TControl* Control) {
    // HasParent is tested before Parent is used below. The parent's window is the one asked, since
    // the control may have none; IsWindowVisible also takes that window's ancestors into account.
    if (Control->InState(csReading) || !Control->HasParent() || !Control->Visible()) return true;
    TWinControl* p = Control->Parent();
    return !p->HandleAllocated() || !IsWindowVisible(p->Handle());
}

bool IsWindowHidden(TWinControl* Control) {
    return Control->InState(csReading) || !Control->Visible() || !Control->HandleAllocated() ||
           !IsWindowVisible(Control->Handle());
}

TPoint MapControlPoint(TControl* Target, TControl* Source, TPoint P) {
    return Target->ScreenToClient(Source->ClientToScreen(P));
}

void CallWMContextMenu(TControl* Control, const TMessage& Message) {
    TMessage m = Message;
    Control->WMContextMenu(m);
}

void ForwardGesture(TCustomForm* Form, TControl* Source, const TGestureEventInfo& EventInfo, bool& Handled) {
    TGestureEventInfo info = EventInfo;
    info.Location = MapControlPoint(Form, Source, info.Location);
    // The second point is converted for press-and-tap alone; for other gestures it passes through
    // unchanged. Working on a copy keeps the caller's event in its own coordinates.
    if (info.GestureID == igiPressAndTap) info.TapLocation = MapControlPoint(Form, Source, info.TapLocation);
    Form->DoGesture(info, Handled);
}

void DoMouseWheelMessage(TControl* Control, TMessage& Message) {
    const auto shift = static_cast<TShiftState>(Message.WParamLo());
    // The wheel distance is signed, so the cast must keep the sign: 0xFF88 is -120, one notch
    // back, not 65416.
    const Int32 delta = static_cast<Int16>(Message.WParamHi());
    if (Control->DoMouseWheel(shift, delta, MessagePoint(Message.LParam))) Message.Result = 1;
}

void ForwardMouseWheel(TControl* Control, TMessage& Message, bool AsControlMessage) {
    TControl* target = FindDragTarget(MessagePoint(Message.LParam), false);
    // Stopping when the target is the control itself prevents it from forwarding the message to
    // itself without end.
    if (!target || target == Control) return;
    if (AsControlMessage)
        Message.Result = target->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
    else
        DoMouseWheelMessage(target, Message);
}

void SetBoundsKeepAnchors(TControl* Control, Int32 ALeft, Int32 ATop, Int32 AWidth, Int32 AHeight) {
    TWinControl* p = Control->Parent();
    if (!p || !p->AlignDisabled()) {
        Control->SetBounds(ALeft, ATop, AWidth, AHeight);
        return;
    }
    // While the parent's alignment is disabled, the change is marked as the layout's own move by
    // setting both the anchor flag and csAligning around SetBounds.
    const bool move = Control->AnchorMove;
    const TControlState state = Control->ControlState;
    Control->AnchorMove = true;
    Control->ControlState |= csAligning;
    Control->SetBounds(ALeft, ATop, AWidth, AHeight);
    Control->AnchorMove = move;
    // Only the csAligning bit goes back to its former value; writing back the whole saved state
    // would undo other bits that SetBounds changed.
    Control->ControlState = (Control->ControlState & ~csAligning) | (state & csAligning);
}

// ---------------------------------------------------------------------------
// Paint root and invalidation

TControl* FindPaintRoot(TControl* Control, TPoint* Offset) {
    // Starts from the caller's offset, so a point can be passed in and comes back in root
    // coordinates. A control at (5, 6) in a panel at (10, 20) on the root yields (15, 26); the
    // root's own position is not added.
    TPoint off = Offset ? *Offset : TPoint{};
    for (TControl* c = Control; c; c = c->Parent()) {
        if (IsPaintRoot(c)) {
            if (Offset) *Offset = off;
            return c;
        }
        off.X += c->Left();
        off.Y += c->Top();
    }
    // Without a root above, the control stands in for it and the caller's offset stays as it was.
    return Control;
}

// Begins one level up, so the control's own root flag is not considered; its position is added
// first because the search starts at the parent.
TControl* FindParentPaintRoot(TControl* Control, TPoint* Offset) {
    if (!Control || !Control->Parent()) return nullptr;
    if (Offset) {
        Offset->X += Control->Left();
        Offset->Y += Control->Top();
    }
    return FindPaintRoot(Control->Parent(), Offset);
}

namespace {
// The window of a root that can take an invalidation: allocated and visible.
HWND InvalidatableWindow(TControl* Root) {
    auto* w = dynamic_cast<TWinControl*>(Root);
    if (!w || !w->HandleAllocated() || !w->Visible()) return nullptr;
    return w->Handle();
}

void RedrawRect(HWND Wnd, const TRect& R) {
    if (RectIsEmpty(R)) return;
    RECT r{R.Left, R.Top, R.Right, R.Bottom};
    // Marks the area for a later paint and leaves child windows out; nothing is painted here.
    RedrawWindow(Wnd, &r, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
}
} // namespace

void InvalidateQuick(TControl* Control) {
    if (!Control) return;
    TPoint off{};
    TControl* root;
    // A root, or a window with no parent, paints itself: its own window.
    if (dynamic_cast<TWinControl*>(Control) && (IsPaintRoot(Control) || !Control->Parent()))
        root = Control;
    else
        root = FindParentPaintRoot(Control, &off);
    HWND wnd = root ? InvalidatableWindow(root) : nullptr;
    if (!wnd) return;
    TRect r;
    // The outside rectangle is in the control's own coordinates, so the offset gathered on the way
    // up moves it into the root's window.
    Control->GetRect_Outside(r);
    RedrawRect(wnd, quickdetail::Offset(r, off.X, off.Y));
}

// Rect is in Parent's coordinates, not the child's, as the offset is summed from Parent upwards.
void InvalidateChildRect(TWinControl* Parent, TControl* Child, const TRect& Rect) {
    TPoint off{};
    TControl* root = FindPaintRoot(Parent, &off);
    HWND wnd = InvalidatableWindow(root);
    if (!wnd) return;
    TRect r = Rect;
    TQuickControlCanvasEx* pc = QuickCanvasOf(Parent);
    if (!(root->ControlState & csPaintCopy) && pc && pc->HasPaintList() && EnsurePaintListUnlocked(root)) {
        // Three outcomes: ClipNothing means no part is visible and nothing is redrawn; a region is
        // redrawn exactly; null falls through to the plain rectangle.
        HRGN h = pc->PaintList()->ClipToItem(Child, r);
        if (h == ClipNothing) return;
        if (h) {
            OffsetRgn(h, off.X, off.Y);
            RedrawWindow(wnd, nullptr, h, RDW_INVALIDATE | RDW_NOCHILDREN);
            // RedrawWindow does not take over the region, so it is deleted here.
            DeleteObject(h);
            return;
        }
    }
    RedrawRect(wnd, quickdetail::Offset(r, off.X, off.Y));
}

void ClipToVisiblePart(TWinControl* Control, TRect& Rect) {
    TWinControl* p = Control->Parent();
    TQuickControlCanvasEx* pc = QuickCanvasOf(p);
    if (!pc || !pc->HasPaintList()) return;
    TControl* root = FindPaintRoot(Control);
    if (root == Control || !EnsurePaintListUnlocked(root)) return;
    // The paint list works in the parent's coordinates, so the rectangle is shifted there and back
    // again at the end.
    TRect r = quickdetail::Offset(Rect, Control->Left(), Control->Top());
    HRGN h = pc->PaintList()->ClipToItem(Control, r);
    if (h == ClipNothing) {
        Rect = TRect{};
        return;
    }
    // Only the rectangle is returned. Where the visible part is not rectangular, the result can
    // cover more than what is really visible.
    if (h) DeleteObject(h);
    Rect = quickdetail::Offset(r, -Control->Left(), -Control->Top());
}

void PaintControlToDIB(TControl* Control, TDIBmp* Bitmap, Int32 X, Int32 Y) {
    TQuickControlCanvasEx* c = QuickCanvasOf(Control);
    if (!c || !Bitmap) return;
    HDC dc = Bitmap->DC();
    c->DIB = Bitmap;
    c->SetHandle(dc);
    // Saved before the origin moves and restored after it has moved back, so both steps use the
    // same coordinates.
    const TRect clip = Bitmap->GetClipRect();
    Bitmap->MoveOrigin(X, Y, 1);
    POINT org{};
    if (dc) {
        GetWindowOrgEx(dc, &org);
        // Drawing through the bitmap and drawing through GDI keep separate origins, and both must
        // shift alike. A window origin works in reverse: with X = 10 it goes from 0 to -10, and
        // logical 0 lands on device pixel 10.
        SetWindowOrgEx(dc, org.x - X, org.y - Y, nullptr);
    }
    TRect outside;
    Control->GetRect_Outside(outside);
    Bitmap->IntersectClipRect(outside, 1);
    // While this is set on a root, InvalidateChildRect does not consult the paint list.
    Control->ControlState |= csPaintCopy;
    try {
        Control->Paint();
    } catch (...) {
        // An exception must not leave the canvas tied to the caller's bitmap or the origins
        // shifted, so everything is put back before it is passed on.
        Control->ControlState &= ~csPaintCopy;
        if (dc) SetWindowOrgEx(dc, org.x, org.y, nullptr);
        Bitmap->MoveOrigin(-X, -Y, 1);
        Bitmap->SetClipRect(clip, 1);
        c->DIB = nullptr;
        c->SetHandle(nullptr);
        throw;
    }
    Control->ControlState &= ~csPaintCopy;
    if (dc) SetWindowOrgEx(dc, org.x, org.y, nullptr);
    Bitmap->MoveOrigin(-X, -Y, 1);
    Bitmap->SetClipRect(clip, 1);
    c->DIB = nullptr;
    c->SetHandle(nullptr);
}

void PaintHostToDIB(TControl* Control, TDIB* Bitmap, Int32 X, Int32 Y) {
    if (!Control || !Bitmap) return;
    // Starting at minus the target point makes the sum the shift from root to bitmap. For a
    // control at 15 in the root and X = 10, off.X is 5, so root pixel 15 lands on bitmap pixel 10.
    TPoint off{-X, -Y};
    TControl* r = dynamic_cast<TWinControl*>(Control) ? FindPaintRoot(Control, &off)
                                                        : FindParentPaintRoot(Control, &off);
    auto* root = dynamic_cast<TWinControl*>(r);
    HDC dc = Bitmap->DC();
    if (!root || !dc) return;
    // The list must exist before the root is painted, since no ordinary paint may have built it
    // yet.
    EnsurePaintList(root);
    Bitmap->MoveOrigin(-off.X, -off.Y, 1);
    POINT org{};
    GetWindowOrgEx(dc, &org);
    SetWindowOrgEx(dc, org.x + off.X, org.y + off.Y, nullptr);
    TMessage m;
    // The root's usual paint handler does the work: the message carries the bitmap's DC and the
    // bitmap itself as the target.
    m.Msg = WM_PAINT;
    m.WParam = reinterpret_cast<NativeUInt>(dc);
    m.LParam = PaintTargetParam(Bitmap);
    PaintQuickRoot(root, m);
    SetWindowOrgEx(dc, org.x, org.y, nullptr);
    Bitmap->MoveOrigin(off.X, off.Y, 1);
}

// ---------------------------------------------------------------------------
// Region helpers

HRGN GetDCClipRegion(HDC DC, TPoint Origin, bool System) {
    // The region has to exist beforehand, because the query fills a given region and creates none.
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    if (!rgn) return nullptr;
    POINT o{Origin.X, Origin.Y};
    LPtoDP(DC, &o, 1);
    // Only 1 means a region was delivered; no clip region and a failed query both end in null.
    if ((System ? GetRandomRgn(DC, rgn, SYSRGN) : GetClipRgn(DC, rgn)) != 1) {
        DeleteObject(rgn);
        return nullptr;
    }
    // The system region is in screen coordinates, the clip region in device ones.
    POINT dcOrg{};
    if (System) GetDCOrgEx(DC, &dcOrg);
    // Makes Origin the zero point. With a system region starting at 500, the DC at 480 and the
    // origin at 5, the result starts at 15. The caller must delete the returned region.
    OffsetRgn(rgn, -dcOrg.x - o.x, -dcOrg.y - o.y);
    return rgn;
}

RGNDATA* GetRegionRects(HRGN Region) {
    if (!Region) return nullptr;
    // The first call asks for the size alone, as it depends on the number of rectangles. The
    // result comes from malloc, so the caller releases it with std::free.
    const DWORD size = GetRegionData(Region, 0, nullptr);
    if (size < sizeof(RGNDATAHEADER)) return nullptr;
    auto* data = static_cast<RGNDATA*>(std::malloc(size));
    if (!data) return nullptr;
    if (GetRegionData(Region, size, data) != size) {
        std::free(data);
        return nullptr;
    }
    return data;
}
