// The windowed quick controls: a real window for input and focus that, below
// a paint root, never paints itself; bounds, styles and z-order through the
// root, touch and gestures, scrolling and moving of children, dropped files.
#include <vector>

#include "AllTools.h"
#include "Forms.h"
#include "QuickAnimTimer.h"
#include "QuickControlHooks.h"
#include "QuickControls.h"
#include "QuickControlsInternal.h"
#include "TouchTools.h"

#include <shellapi.h>

using quickdetail::Empty;
using quickdetail::Intersect;
using quickdetail::Offset;

namespace {
TQuickFlags WithFlag(TQuickFlags Flags, TQuickFlags Bit, bool On) { return On ? (Flags | Bit) : (Flags & ~Bit); }
} // namespace

// ---------------------------------------------------------------------------
// TQuickWinControl

TQuickWinControl::TQuickWinControl(TComponent* AOwner) : TWinControl(AOwner) { ControlStyle |= csOpaque; }

void TQuickWinControl::BeforeDestruction() {
    TWinControl::BeforeDestruction();
    FreeAndNil(FQuickFont);
}

// The messages listed here don't reach the base class by themselves; each handler passes its
// message on where the base has to see it.
void TQuickWinControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_CAPTURECHANGED: WMCaptureChanged(M); return;
    case WM_ERASEBKGND: WMEraseBkgnd(M); return;
    case WM_GESTURENOTIFY: WMGestureNotify(M); return;
    case WM_TOUCH: WMTouch(M); return;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(M); return;
    case CM_VISIBLECHANGED: CMVisibleChanged(M); return;
    case CM_CONTROLCHANGE: CMControlChange(M); return;
    case CM_PARENTTABLETOPTIONSCHANGED: CMParentTabletOptionsChanged(M); return;
    }
    TWinControl::Dispatch(M);
}

// Opaque and transparent exclude each other in the style, so both bits are cleared before one is
// set. A window that exists already is adjusted at once, a later one by CreateWnd.
void TQuickWinControl::SetQuickFlags(TQuickFlags Flags) {
    FQuickFlags = Flags;
    ControlStyle &= ~(csOpaque | csQuickTransparent);
    ControlStyle |= (Flags & qfTransparent) ? csQuickTransparent : csOpaque;
    UpdateWindowStyle();
}

void TQuickWinControl::UpdateWindowStyle() {
    if (!HandleAllocated()) return;
    HWND h = Handle();
    const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
    // A root paints over its composited child windows; the others are kept
    // out of its painting by its list's base clip.
    const LONG_PTR want = (FQuickFlags & qfPaintRoot) ? (style & ~LONG_PTR(WS_CLIPCHILDREN))
                                                       : (style | LONG_PTR(WS_CLIPCHILDREN));
    // The style is written only when it differs, which spares the window a needless style change.
    if (want != style) SetWindowLongPtrW(h, GWL_STYLE, want);
    if ((ControlStyle & csAcceptsControls) || (FQuickFlags & qfTouch)) {
        // Registered wherever the system offers it, whatever version it reports.
        if (auto reg = BindQuickTouchFunctions().RegisterTouchHitTestingWindow) reg(h, TOUCH_HIT_TESTING_CLIENT);
    }
}

void TQuickWinControl::SetNoScroll(bool Value) { SetQuickFlags(WithFlag(FQuickFlags, qfNoScroll, Value)); }

// Does nothing if the font exists. The change callback is attached after the font is set up, so
// creating it does not run QuickFontChanged and clear FParentFont.
void TQuickWinControl::CreateQuickFont() {
    if (FQuickFont) return;
    FQuickFont = TQuickFont::CreateFor(this);
    FQuickFont->OnChange = TNotifyEvent(this, &TQuickWinControl::QuickFontChanged);
}

// The values go into the control's own font object and the pointer passed in is not kept.
void TQuickWinControl::SetQuickFont(TQuickFont* Font) {
    CreateQuickFont();
    FQuickFont->Assign(Font);
    Invalidate();
}

// A font that follows another one is not stored, since it can be taken from there again.
bool TQuickWinControl::IsQuickFontStored() { return !quickdetail::FollowedQuickFont(this); }

// A changed font stops following the parent, except while the control's properties are being read
// from a stream. CM_FONTCHANGED is sent in both cases.
void TQuickWinControl::QuickFontChanged(TObject*) {
    if (!InState(csReading)) FParentFont = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TQuickWinControl::CMParentFontChanged(TMessage&) {
    TQuickFont* followed = quickdetail::FollowedQuickFont(this);
    // Does nothing while loading, without a font of its own or with no font to follow.
    if (InState(csLoading) || !FQuickFont || !followed) return;
    FQuickFont->Assign(followed);
    FParentFont = true; // the assignment's change callback cleared it
}

void TQuickWinControl::Loaded() {
    TWinControl::Loaded();
    quickdetail::LoadedQuickFont(this, FQuickFont);
}

// Scales just a font that the control set for itself; one that follows the parent is left alone
// here. Equal M and D would change nothing and are skipped.
void TQuickWinControl::ChangeScale(Int32 M, Int32 D) {
    if (FQuickFont && !ParentFont() && M != D) quickdetail::ScaleQuickFont(FQuickFont, M, D);
    TWinControl::ChangeScale(M, D);
}

void TQuickWinControl::CMParentTabletOptionsChanged(TMessage& M) {
    TWinControl::Dispatch(M);
    quickdetail::FlickFallbackTouch(this);
}

void TQuickWinControl::SetZOrderPosition(Int32 Position) {
    TWinControl::SetZOrderPosition(Position);
    // The list's order comes from the z-order, so a new position makes it stale.
    InvalidatePaintList(this);
}

// The huge rectangle is cut to the outside rectangle further down, so this covers the whole
// control, including what it paints beyond its bounds.
void TQuickWinControl::Invalidate() { InvalidateQuickRect(this, HugeRect); }

void TQuickWinControl::InvalidateRect(const TRect& Rect) {
    if (!HandleAllocated()) return;
    TRect o;
    GetRect_Outside(o);
    InvalidateChildRect(this, this, Intersect(Rect, o));
}

// Below a paint root the request goes to the root, because this window's own WM_PAINT merely
// validates and draws nothing.
void TQuickWinControl::Update() {
    TControl* root = FindPaintRoot(this);
    if (root == this)
        TWinControl::Update();
    else
        root->Update();
}

// Holds the root's list locked while children are being moved, so nobody rebuilds it from a
// half-finished layout. The canvas is looked up once, which makes sure that the count raised is
// the one lowered, on an exception as well. The list is marked stale only after the lock is gone.
void TQuickWinControl::AlignControls(TControl* AControl, TRect& Rect) {
    TQuickControlCanvasEx* rc = QuickCanvasOf(FindPaintRoot(this));
    if (rc) ++rc->PaintList()->LockCount;
    try {
        TWinControl::AlignControls(AControl, Rect);
    } catch (...) {
        if (rc) --rc->PaintList()->LockCount;
        throw;
    }
    if (rc) --rc->PaintList()->LockCount;
    InvalidatePaintList(this);
}

void TQuickWinControl::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.WindowClass.hCursor = nullptr; // the control sets the cursor
}

void TQuickWinControl::CreateWnd() {
    TWinControl::CreateWnd();
    // A new window starts without the adjusted style and touch registration, so flags set before
    // it existed take effect here.
    UpdateWindowStyle();
}

// Negative sizes become zero and an unchanged rectangle returns early, without repaint or
// alignment. With no window, or a minimized one, the base class does the work. Otherwise the
// window is moved, the stored bounds follow, and the root's list is marked stale.
void TQuickWinControl::SetBounds(Int32 ALeft, Int32 ATop, Int32 AWidth, Int32 AHeight) {
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    if (ALeft == Left() && ATop == Top() && AWidth == Width() && AHeight == Height()) return;
    if (!HandleAllocated() || IsIconic(Handle())) {
        TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
        return;
    }
    // This must come before the move, since the area to repaint is found from the bounds the
    // control still has.
    if (Visible()) InvalidateQuick(this); // the old place
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    // A transparent control's pixels include what lay behind it at the old place, so Windows must
    // not copy them along.
    if (FQuickFlags & qfTransparent) flags |= SWP_NOCOPYBITS;
    if (AWidth == Width() && AHeight == Height()) flags |= SWP_NOSIZE;
    SetWindowPos(Handle(), nullptr, ALeft, ATop, AWidth, AHeight, flags);
    UpdateBoundsRect(TRect{ALeft, ATop, ALeft + AWidth, ATop + AHeight});
    RequestAlign();
    InvalidatePaintList(this);
    if (Visible()) {
        // The new place is invalidated as well if the control is transparent, paints beyond its
        // client area or is composited.
        TRect o;
        GetRect_Outside(o);
        // A composited window's own invalidation reaches nobody: its WM_PAINT
        // only validates, so the root must hear of the new place too.
        if ((FQuickFlags & qfTransparent) || !(o == GetClientRect()) || IsComposited(this)) InvalidateQuick(this);
    }
}

// Joins the margin boxes of the visible children that take part in scrolling. One child at 10,20
// sized 50 by 30 gives 10,20,60,50. In mode 1 Right and Bottom start at 0 and so never go below
// it: a child from -80 to -30 gives Right 0, where other modes give -30. With no such child Left
// stays at INT32_MAX, beyond Right, so callers must expect an inverted rectangle.
void TQuickWinControl::GetChildrenBounds(TRect& Rect, Int32 Mode) {
    Rect = Mode == 1 ? TRect{INT32_MAX, INT32_MAX, 0, 0} : TRect{INT32_MAX, INT32_MAX, -INT32_MAX, -INT32_MAX};
    for (Int32 i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->Visible() || (GetQuickFlags(c) & qfNoScroll)) continue;
        TMargins* m = c->Margins();
        const Int32 l = m->ControlLeft(), t = m->ControlTop();
        Rect.Left = std::min(Rect.Left, l);
        Rect.Top = std::min(Rect.Top, t);
        Rect.Right = std::max(Rect.Right, l + m->ControlWidth());
        Rect.Bottom = std::max(Rect.Bottom, t + m->ControlHeight());
    }
}

// Moves this control directly above or below a sibling with the same parent; a sibling from
// elsewhere, or the control itself, is ignored. In the order A B C D, placing A above C finds self
// 0 and sib 2. Taking A out puts C at 1, so A goes to 2 and the order becomes B C A D. Placing D
// above A needs no correction, and D goes to 1.
void TQuickWinControl::PlaceNextTo(TWinControl* Sibling, bool Above) {
    TWinControl* p = Parent();
    if (!p || !Sibling || Sibling == this || Sibling->Parent() != p) return;
    Int32 self = -1, sib = -1;
    for (Int32 i = 0; i < p->WinControlCount(); ++i) {
        if (p->WinControls(i) == this) self = i;
        if (p->WinControls(i) == Sibling) sib = i;
    }
    if (self < 0 || sib < 0) return;
    if (self < sib) --sib; // the sibling's place once this control is taken out
    SetZOrderPosition(Above ? sib + 1 : sib);
}

void TQuickWinControl::ReleaseFocus() {
    // Without this test the call would take the focus away from some other control.
    if (!Focused()) return;
    if (TCustomForm* f = GetParentForm(this)) {
        // The form keeps the keyboard, with no control of it focused.
        f->SetActiveControl(nullptr);
        if (static_cast<TControl*>(f) != this && f->HandleAllocated()) ::SetFocus(f->Handle());
    } else {
        ::SetFocus(nullptr);
    }
}

// ---- messages

void TQuickWinControl::WMCaptureChanged(TMessage& M) {
    // Both synthetic releases stand: this window's (mbLeft) and, from the
    // platform, the windowless holder's (mbRight).
    if (QuickCaptureControl != this) MouseUp(mbLeft, 0, -1, -1);
    TWinControl::Dispatch(M);
}

void TQuickWinControl::WMEraseBkgnd(TMessage& M) {
    // Result 1 tells Windows that the background is done, so it isn't filled before the paint and
    // doesn't flicker.
    if (FQuickFlags & qfEraseBkgnd)
        TWinControl::Dispatch(M);
    else
        M.Result = 1;
}

void TQuickWinControl::WMGestureNotify(TMessage& M) {
    // The order of the tests matters: the last one may close the menu, so it is reached only if a
    // menu is open and this control is not part of one. If it reports true, the gesture goes on as
    // usual.
    if (IsQuickMenuActive() && !IsQuickPopupMenuWindow(GetParentForm(this)) &&
        !CloseActiveQuickMenuOnClickOutside()) {
        // A menu is open: the panel under it takes no gestures.
        if (auto set = BindQuickTouchFunctions().SetGestureConfig) {
            // Gesture id 0 with nothing wanted and GC_ALLGESTURES blocked switches off all
            // gestures for this window.
            GESTURECONFIG gc{0, 0, GC_ALLGESTURES};
            set(Handle(), 0, 1, &gc, sizeof gc);
        }
        return;
    }
    TWinControl::Dispatch(M);
}

void TQuickWinControl::WMTouch(TMessage& M) {
    // The engine reads the touch data first, because the system's default handling, which the base
    // may reach, closes the touch handle.
    if (TouchEngine) TouchEngine->ProcessTouch(this, M.WParam, M.LParam);
    TWinControl::Dispatch(M);
}

void TQuickWinControl::CMVisibleChanged(TMessage& M) {
    TWinControl::Dispatch(M);
    // Hidden controls get no item, so a change of visibility alters the list and what the controls
    // behind may paint.
    InvalidatePaintList(this);
    InvalidateQuick(this);
}

void TQuickWinControl::CMControlChange(TMessage& M) {
    auto* c = reinterpret_cast<TControl*>(M.WParam);
    if (c) {
        // A nonzero LParam means the child is being added. It then takes over this control's
        // display metrics, unless it is a form, and gets painted. The list becomes stale on
        // removal as well.
        if (M.LParam) {
            if (!dynamic_cast<TCustomForm*>(c)) SetDispMetrics(c, GetDispMetrics(this));
            InvalidateQuick(c);
        }
        InvalidatePaintList(this);
    }
    TWinControl::Dispatch(M);
}

// ---------------------------------------------------------------------------
// TQuickCustomControl

TQuickCustomControl::TQuickCustomControl(TComponent* AOwner) : TQuickWinControl(AOwner) { InstallQuickCanvas(this); }

void TQuickCustomControl::BeforeDestruction() {
    // Animation callbacks go first, so that none can call into a control that is being taken down.
    // The canvas outlives the base teardown, and its pointer is cleared before it is freed, so
    // nothing reached from there finds a dying canvas.
    RemoveAnimCallbacksOf(this);
    TQuickWinControl::BeforeDestruction();
    TCanvas* c = FCanvas;
    FCanvas = nullptr;
    if (c) c->Free();
}

void TQuickCustomControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    // System paints and the ones PaintTo makes up for nested controls both arrive here. The base
    // class's own paint handling is bypassed.
    case WM_PAINT: PaintQuickRoot(this, M); return;
    case WM_NCHITTEST: WMNCHitTest(M); return;
    case WM_TOUCHHITTESTING: WMTouchHitTesting(M); return;
    }
    TQuickWinControl::Dispatch(M);
}

void TQuickCustomControl::SetQuickFlags(TQuickFlags Flags) {
    TQuickWinControl::SetQuickFlags(Flags);
    // The compositor reads the flags from the canvas, so that copy has to follow each change.
    if (TQuickControlCanvasEx* c = Canvas()) c->QuickFlags = Flags;
}

// Lends the DC to the canvas for one Paint and takes it back even on an exception, since the DC
// belongs to the caller. PaintQuickRoot comes here when it paints without the list.
void TQuickCustomControl::PaintWindow(HDC DC) {
    TQuickControlCanvasEx* c = Canvas();
    if (!c || (c->QuickFlags & qfNoPaint)) return;
    c->SetHandle(DC);
    try {
        Paint();
    } catch (...) {
        c->SetHandle(nullptr);
        throw;
    }
    c->SetHandle(nullptr);
}

// One animation step. When the fade reports its end the callback removes itself, but the alpha is
// still set afterwards, so the last level is shown too.
void TQuickCustomControl::DisabledFadeStep() {
    if (quickdetail::DisabledFadeAdvance(FDisabledLevel))
        RemoveAnimCallback(AnimMethod<&TQuickCustomControl::DisabledFadeStep>(this));
    SetPaintAlpha(this, quickdetail::DisabledAlpha(FDisabledLevel));
}

// HTTRANSPARENT makes Windows offer the point to the windows beneath in the same thread, so clicks
// go through a control without qfHitTest.
void TQuickCustomControl::WMNCHitTest(TMessage& M) { M.Result = (FQuickFlags & qfHitTest) ? HTCLIENT : HTTRANSPARENT; }

namespace {
// Moves a rectangle by the screen position of the control's 0,0. At 300,400 a local 0,0,50,20
// becomes 300,400,350,420.
RECT ScreenRectOf(TControl* Control, const TRect& Local) {
    const TPoint o = Control->ClientToScreen(TPoint{});
    return RECT{Local.Left + o.X, Local.Top + o.Y, Local.Right + o.X, Local.Bottom + o.Y};
}
} // namespace

// Best goes in and comes out: a child replaces it only with a score as low or lower. The caller's
// starting value, such as the control's own score, thus competes with the children.
void TQuickCustomControl::GetChildProximity(const TOUCH_HIT_TESTING_INPUT& Input,
                                            TOUCH_HIT_TESTING_PROXIMITY_EVALUATION& Best) {
    auto eval = BindQuickTouchFunctions().EvaluateProximityToRect;
    if (!eval) return;
    for (Int32 i = 0; i < GraphicControlCount(); ++i) {
        TControl* c = GraphicControls(i);
        if (!IsTouchHitTarget(c)) continue;
        const RECT r = ScreenRectOf(c, c->GetClientRect());
        TOUCH_HIT_TESTING_PROXIMITY_EVALUATION e{};
        if (eval(&r, &Input, &e) && e.score <= Best.score) Best = e; // the later child wins a tie
    }
}

// Finds the best target for a fuzzy touch among the control and its windowless children, and packs
// it into the answer Windows expects. The control itself takes part only with both qfHitTest and
// qfTouch set. It is rated first, so a child with the same score wins over it. If nothing is
// rated, the farthest score goes back with the touch point unchanged.
void TQuickCustomControl::WMTouchHitTesting(TMessage& M) {
    const TQuickTouchFunctions& f = BindQuickTouchFunctions();
    auto* input = reinterpret_cast<const TOUCH_HIT_TESTING_INPUT*>(M.LParam);
    if (!input || !f.EvaluateProximityToRect || !f.PackTouchHitTestingProximityEvaluation) {
        TQuickWinControl::Dispatch(M); // the system's own answer
        return;
    }
    TOUCH_HIT_TESTING_PROXIMITY_EVALUATION best{};
    best.score = 4095; // the farthest
    best.adjustedPoint = input->point;
    if ((FQuickFlags & (qfHitTest | qfTouch)) == (qfHitTest | qfTouch)) {
        const RECT r = ScreenRectOf(this, TRect{0, 0, Width(), Height()});
        TOUCH_HIT_TESTING_PROXIMITY_EVALUATION e{};
        if (f.EvaluateProximityToRect(&r, input, &e)) best = e;
    }
    GetChildProximity(*input, best);
    M.Result = f.PackTouchHitTestingProximityEvaluation(input, &best);
}

// ---------------------------------------------------------------------------
// TExtraQuickCustomControl

TExtraQuickCustomControl::TExtraQuickCustomControl(TComponent* AOwner) : TQuickCustomControl(AOwner) {}

void TExtraQuickCustomControl::Dispatch(TMessage& M) {
    if (M.Msg == WM_DROPFILES) {
        WMDropFiles(M);
        return;
    }
    TQuickCustomControl::Dispatch(M);
}

void TExtraQuickCustomControl::SetNoFlicker(bool Value) { SetQuickFlags(WithFlag(FQuickFlags, qfBuffered, Value)); }

void TExtraQuickCustomControl::SetTransparent(bool Value) {
    SetQuickFlags(WithFlag(FQuickFlags, qfTransparent, Value));
}

// After either branch qfTransparent is set, so the two differ in qfHitTest alone: whether the
// control takes mouse hits or lets them through.
void TExtraQuickCustomControl::SetSolid(bool Value) {
    // Either way the control ends transparent, as its users expect.
    SetQuickFlags(Value ? (FQuickFlags | qfHitTest | qfTransparent)
                        : ((FQuickFlags & ~(qfHitTest | qfTransparent)) | qfTransparent));
    Invalidate();
}

// The window accepts files just as long as a handler is set; clearing the event turns this off
// again. Before the window exists nothing is done here, and CreateWnd catches up.
void TExtraQuickCustomControl::SetOnDropFiles(const TOnDropFilesEvent& Event) {
    FOnDropFiles = Event;
    if (HandleAllocated()) DragAcceptFiles(Handle(), FOnDropFiles ? TRUE : FALSE);
}

void TExtraQuickCustomControl::CreateWnd() {
    TQuickCustomControl::CreateWnd();
    // Acceptance belongs to the window handle, so it has to be asked for again each time a window
    // is created.
    if (FOnDropFiles && HandleAllocated()) DragAcceptFiles(Handle(), TRUE);
}

// Collects the dropped names and hands them to the event together with the drop point. The list is
// freed when the event returns, so a handler must copy the names it wants to keep. DragFinish
// comes last on both ways out, because the queries need the drop handle.
void TExtraQuickCustomControl::WMDropFiles(TMessage& M) {
    auto drop = reinterpret_cast<HDROP>(M.WParam);
    TStringList* list = nullptr;
    try {
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        const UINT count = drop ? DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) : 0;
        if (count > 0 && FOnDropFiles) {
            list = New<TStringList>();
            for (UINT i = 0; i < count; ++i) {
                // Wide names of any length: no code page, no 260-character cut.
                const UINT len = DragQueryFileW(drop, i, nullptr, 0);
                if (!len) continue; // an empty name is no file
                String name(len, L'\0');
                // The length came without the terminating zero, but the buffer size must count it.
                // For a name of 8 characters 9 is passed; with 8 the last character would be cut
                // off.
                DragQueryFileW(drop, i, name.data(), len + 1);
                list->Add(name);
            }
            POINT pt{};
            DragQueryPoint(drop, &pt);
            if (list->Count() > 0) FOnDropFiles(list, TPoint{pt.x, pt.y});
        }
    } catch (...) {
        FreeAndNil(list);
        if (drop) DragFinish(drop);
        M.Result = 0;
        throw;
    }
    FreeAndNil(list);
    // The system's default is not run afterwards: it would see a freed drop.
    if (drop) DragFinish(drop);
    M.Result = 0;
}

// ---------------------------------------------------------------------------
// Free routines

void InvalidateQuickRect(TWinControl* Control, const TRect& Rect) {
    // A composited control has no painting of its own to trigger, so its rectangle moves to the
    // parent's coordinates and travels up from there. Other windows are marked directly.
    // RDW_INVALIDATE alone just queues the repaint and does not wait for it.
    if (!Control->HandleAllocated()) return;
    TRect o;
    Control->GetRect_Outside(o);
    const TRect r = Intersect(Rect, o);
    if (IsComposited(Control) && Control->Parent()) {
        InvalidateChildRect(Control->Parent(), Control, Offset(r, Control->Left(), Control->Top()));
    } else if (!Empty(r)) {
        RECT rr{r.Left, r.Top, r.Right, r.Bottom};
        RedrawWindow(Control->Handle(), &rr, nullptr, RDW_INVALIDATE);
    }
}

Int32 GetGraphicChildCount(TWinControl* Control) { return Control->GraphicControlCount(); }

// A snapshot: children added or removed later don't disturb a loop over it.
std::vector<TControl*> GetGraphicChildren(TWinControl* Control) {
    std::vector<TControl*> v;
    for (Int32 i = 0; i < Control->GraphicControlCount(); ++i)
        v.push_back(Control->GraphicControls(i));
    return v;
}

// Scrolls a part of the control by moving pixels in the root's window, where the control's image
// lives. Rect is in the control's coordinates and off converts it. Bit 0x04 leaves out the cut to
// the visible part, 0x02 repaints instead of scrolling, and 0x01 carries a pending repaint along
// unless 0x02 is set.
void ScrollQuickRect(TWinControl* Control, TRect Rect, Int32 DX, Int32 DY, Cardinal Flags) {
    if (!Control->HandleAllocated() || (DX == 0 && DY == 0) || !Control->Visible() ||
        !IsWindowVisible(Control->Handle()))
        return;
    TPoint off{};
    auto* root = dynamic_cast<TWinControl*>(FindPaintRoot(Control, &off));
    if (!root || !root->HandleAllocated()) return;
    HWND wnd = root->Handle();
    if (!(Flags & 0x04)) ClipToVisiblePart(Control, Rect);
    const TRect r = Offset(Rect, off.X, off.Y);
    if (Empty(r)) return;
    RECT rr{r.Left, r.Top, r.Right, r.Bottom};
    HRGN u = nullptr;
    if ((Flags & 0x01) && !(Flags & 0x02)) {
        u = CreateRectRgn(0, 0, 0, 0);
        GetUpdateRgn(wnd, u, FALSE);
        HRGN outside = CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom);
        // If nothing of the rectangle lies outside the pending region, all its pixels are outdated
        // and moving them would be wasted work.
        const int kind = CombineRgn(outside, outside, u, RGN_DIFF);
        DeleteObject(outside);
        if (kind == NULLREGION) {
            DeleteObject(u); // all of it is waiting for a repaint anyway
            return;
        }
        // The pending part moves with the pixels.
        OffsetRgn(u, DX, DY);
        // The moved region is cut to the rectangle, and the old pending part is validated because
        // its pixels are about to move. With rows 0 to 100, pending rows 80 to 100 and DY -20,
        // rows 60 to 80 become the pending ones.
        HRGN rgn = CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom);
        CombineRgn(u, u, rgn, RGN_AND);
        DeleteObject(rgn);
        ValidateRect(wnd, &rr);
    }
    if (Flags & 0x02) {
        // A quick control gets Rect in its own coordinates and finds its way to the root itself;
        // others need the converted rectangle on the root's window.
        if (dynamic_cast<TQuickWinControl*>(Control))
            InvalidateQuickRect(Control, Rect);
        else
            InvalidateRect(wnd, &rr, FALSE);
    } else if (u) {
        HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
        // Without SW_INVALIDATE the call only reports the strip it uncovered. Joined with the
        // moved pending part, it is invalidated in one go; in the example above rows 80 to 100
        // join 60 to 80.
        ScrollWindowEx(wnd, DX, DY, &rr, &rr, uncovered, nullptr, 0);
        CombineRgn(uncovered, uncovered, u, RGN_OR);
        InvalidateRgn(wnd, uncovered, FALSE);
        DeleteObject(uncovered);
    } else {
        ScrollWindowEx(wnd, DX, DY, &rr, &rr, nullptr, nullptr, SW_INVALIDATE);
    }
    if (u) DeleteObject(u);
}

// Shifts the children that scroll with the content. Windowless ones just get new bounds, windows
// are moved as one batch. The method doesn't repaint the windowless children's area itself, so
// that is left to the caller.
void MoveChildren(TWinControl* Control, Int32 DX, Int32 DY, UINT WindowPosFlags) {
    if (DX == 0 && DY == 0) return;
    bool moved = false;
    for (Int32 i = 0; i < Control->GraphicControlCount(); ++i) {
        TControl* c = Control->GraphicControls(i);
        if (!IsMovedByScroll(c)) continue;
        c->UpdateBoundsRect(Offset(c->BoundsRect(), DX, DY));
        moved = true;
    }
    // The windows are gathered first, which gives the batch its size and keeps the loop
    // independent of changes to the child list.
    std::vector<TWinControl*> kids;
    for (Int32 i = 0; i < Control->WinControlCount(); ++i)
        if (IsMovedByScroll(Control->WinControls(i))) kids.push_back(Control->WinControls(i));
    if (!kids.empty()) {
        HDWP batch = BeginDeferWindowPos(static_cast<int>(kids.size()));
        for (TWinControl* c : kids) {
            moved = true;
            if (!c->HandleAllocated()) {
                c->UpdateBoundsRect(Offset(c->BoundsRect(), DX, DY));
                continue;
            }
            // Composited children are repainted by their root.
            const UINT flags = WindowPosFlags | SWP_NOZORDER | SWP_NOSIZE | (IsComposited(c) ? SWP_NOREDRAW : 0);
            // The batch handle may change with each call, so the new one is kept. If it is null,
            // from the start or after a failure, this child and those after it are moved one by
            // one.
            if (batch)
                batch = DeferWindowPos(batch, c->Handle(), nullptr, c->Left() + DX, c->Top() + DY, c->Width(),
                                       c->Height(), flags);
            if (!batch)
                SetWindowPos(c->Handle(), nullptr, c->Left() + DX, c->Top() + DY, c->Width(), c->Height(), flags);
        }
        if (batch) EndDeferWindowPos(batch);
    }
    // If no child took part in the scrolling, neither the layout nor the paint list has changed,
    // and both steps are spared.
    if (moved) {
        Control->Realign();
        InvalidatePaintList(Control);
    }
}
