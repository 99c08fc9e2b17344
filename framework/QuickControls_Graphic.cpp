// The windowless quick control: painted by its paint root, or through its own
// WM_PAINT under a plain parent; bounds changes through the root, the
// disabled fade on the shared animation timer, hit tests by quick flag and
// the context-menu filter.
#include <cmath>
#include <cstdlib>

#include "AllTools.h"
#include "Forms.h"
#include "QuickAnimTimer.h"
#include "QuickControls.h"
#include "QuickControlsInternal.h"

using quickdetail::Empty;
using quickdetail::Intersect;
using quickdetail::Offset;

namespace quickdetail {
// The sign of Level holds the direction: values from 0 up climb towards 1, the disabled look, and
// negative ones climb towards 0, the enabled look. The magnitude is the strength of the effect in
// both cases.
bool DisabledFadeAdvance(Single& Level) {
    if (Level >= 0) {
        // The distance to the disabled look falls to 1 % in 600 ms.
        Level = static_cast<Single>((Level - 1) * AnimTimerDecay(600) + 1);
        // An exponential approach would not arrive by itself, so Level snaps to its end once less
        // than about one alpha unit is left: at 155/156 DisabledAlpha gives 101 against the final
        // 100.
        if (Level >= 155.0f / 156.0f) {
            Level = 1;
            return true;
        }
    } else {
        Level = static_cast<Single>(Level * AnimTimerDecay(300));
        if (Level >= -1.0f / 156.0f) {
            Level = 0;
            return true;
        }
    }
    return false;
}

// The sign is dropped, so turning a fade around does not make the alpha jump: 0.5 and -0.5 both
// give 256 - 78 = 178.
Int32 DisabledAlpha(Single Level) { return 256 - Round(std::fabs(Level) * 156.0); }

// Computes in double and drops the sign, so a negative Size or ratio still yields a positive size:
// 10 at 144 / 96 gives 15. D must not be 0; ScaleQuickFont checks that.
Single ScaledFontSize(Single Size, Int32 M, Int32 D) {
    double s = std::fabs(double(Size) * M / D);
    // Written as a negated comparison so that a NaN also ends up as 1.
    if (!(s >= 1)) s = 1;
    if (s > 1000) s = 1000;
    return static_cast<Single>(s);
}

void ScaleQuickFont(TQuickFont* Font, Int32 M, Int32 D) {
    if (!Font || D == 0) return;
    const Single size = ScaledFontSize(Font->GetSize(), M, D);
    // An unchanged size returns before Changed, so no change notification goes out for nothing.
    if (size == Font->GetSize()) return;
    // The size itself, so a clamped size of 1000 reads back as 1000.
    Font->Params.Height = static_cast<Single>(double(size) * 1.3333333333333333);
    // Params.Height was written directly, so the change has to be announced by hand.
    Font->Changed();
}

// Returns true when the fallback applies; the touch settings are left as they are otherwise.
bool FlickFallbackTouch(TControl* Control) {
    TTouchManager* t = Control->Touch();
    if (!(t->TabletOptions() & toFlickFallbackKeys)) return false;
    t->InteractiveGestures = 0;
    t->InteractiveGestureOptions &= ~igoParentPassthrough;
    return true;
}

void SyncQuickFontWithVcl(TQuickFont* QF, TFont* F) {
    QF->SyncWithVclFontProps(F->Name(), static_cast<Single>(F->Size()), F->Height(), (F->Style() & fsBold) != 0,
                             (F->Style() & fsItalic) != 0, F->Color());
}

TQuickFont* FollowedQuickFont(TControl* Control) {
    auto* p = dynamic_cast<TQuickWinControl*>(Control->Parent());
    // A null parent, or one that is not a TQuickWinControl, makes p null. The result can also be
    // null when the parent has no quick font of its own yet, so callers have to test it.
    return Control->ParentFont() && p ? p->QuickFont() : nullptr;
}

// With ParentFont set the work is left to the control's CM_PARENTFONTCHANGED handler; under a
// parent without a quick font, a TQuickGraphicControl keeps the font it has.
void LoadedQuickFont(TControl* Control, TQuickFont* Font) {
    if (!Font) return;
    if (Control->ParentFont())
        Control->Perform(CM_PARENTFONTCHANGED, 0, 0);
    else
        SyncQuickFontWithVcl(Font, Control->Font());
}
} // namespace quickdetail

// ---------------------------------------------------------------------------

TQuickGraphicControl::TQuickGraphicControl(TComponent* AOwner) : TControl(AOwner) {
    // Matches the default FQuickFlags, which lack qfTransparent; SetQuickFlags keeps the two in
    // step from here on.
    ControlStyle |= csOpaque;
    InstallQuickCanvas(this);
}

void TQuickGraphicControl::BeforeDestruction() {
    // Callbacks go first, so the animation timer cannot call DisabledFadeStep on an object that is
    // being taken apart.
    RemoveAnimCallbacksOf(this);
    // A new control at the same address must not count as the one recorded.
    if (ContextMenuControl == this) ContextMenuControl = nullptr;
    // Leaves the parent while the whole object exists.
    TControl::BeforeDestruction();
    FreeAndNil(FQuickFont);
    TCanvas* c = FCanvas;
    // The field is cleared before the canvas is freed, so Canvas() returns null rather than a
    // dying object; SetQuickFlags tests for that.
    FCanvas = nullptr;
    if (c) c->Free();
}

void TQuickGraphicControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_PAINT: WMPaint(M); return;
    case WM_WINDOWPOSCHANGED:
        TControl::Dispatch(M);
        // Runs after the inherited handling so that the outside rectangle is computed from the
        // final size. SetBounds relies on this when it sends the message itself.
        UpdateOutsideRect();
        return;
    case WM_RBUTTONDOWN: WMRButtonDown(M); return;
    case WM_CONTEXTMENU: WMContextMenu(M); return;
    case CM_HITTEST: CMHitTest(M); return;
    case CM_DESIGNHITTEST: CMDesignHitTest(M); return;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(M); return;
    case CM_CURSORCHANGED: CMCursorChanged(M); return;
    case CM_PARENTTABLETOPTIONSCHANGED: CMParentTabletOptionsChanged(M); return;
    }
    TControl::Dispatch(M);
}

// Sets exactly one of csOpaque and csQuickTransparent. The canvas copy must follow FQuickFlags
// because WMPaint reads qfBuffered and qfTransparent from the control but qfNoDC and
// qfPaintPerRect from the canvas. No repaint is requested here.
void TQuickGraphicControl::SetQuickFlags(TQuickFlags Flags) {
    FQuickFlags = Flags;
    ControlStyle &= ~(csOpaque | csQuickTransparent);
    ControlStyle |= (Flags & qfTransparent) ? csQuickTransparent : csOpaque;
    if (TQuickControlCanvasEx* c = Canvas()) c->QuickFlags = Flags;
}

namespace {
TQuickFlags WithFlag(TQuickFlags Flags, TQuickFlags Bit, bool On) { return On ? (Flags | Bit) : (Flags & ~Bit); }
} // namespace

void TQuickGraphicControl::SetTransparent(bool Value) { SetQuickFlags(WithFlag(FQuickFlags, qfTransparent, Value)); }

// Clearing Solid also switches off the standard mouse events through csNoStdEvents, besides making
// CMHitTest answer 0.
void TQuickGraphicControl::SetSolid(bool Value) {
    if (Value)
        ControlStyle &= ~csNoStdEvents;
    else
        ControlStyle |= csNoStdEvents;
    SetQuickFlags(WithFlag(FQuickFlags, qfHitTest, Value));
}

void TQuickGraphicControl::SetNoScroll(bool Value) { SetQuickFlags(WithFlag(FQuickFlags, qfNoScroll, Value)); }

void TQuickGraphicControl::SetPreciseHitTest(bool Value) {
    SetQuickFlags(WithFlag(FQuickFlags, qfPreciseHitTest, Value));
}

void TQuickGraphicControl::SetHotMargins(bool Value) {
    SetQuickFlags(WithFlag(FQuickFlags, qfHotMargins, Value));
    // The outside rectangle depends on this flag, so it is recomputed at once; UpdateOutsideRect
    // itself invalidates nothing.
    UpdateOutsideRect();
}

void TQuickGraphicControl::OutsideRectChanged(const TRect& Old) {
    const TRect now = FOutsideRect;
    // The old rectangle is put back for the first Invalidate, which clips to the outside rectangle
    // and would otherwise miss the area being given up. The new one must be in place again before
    // the second call.
    FOutsideRect = Old;
    Invalidate();
    FOutsideRect = now;
    InvalidateParentPaintList(this);
    Invalidate();
}

// The result is in the control's own coordinates. A 100 x 20 control with margins 3, 4, 5, 6
// (left, top, right, bottom) gets (-3, -4, 105, 26) with qfHotMargins and (0, 0, 100, 20) without.
void TQuickGraphicControl::UpdateOutsideRect() {
    if (FQuickFlags & qfHotMargins) {
        TMargins* m = Margins();
        FOutsideRect = TRect{-m->Left(), -m->Top(), Width() + m->Right(), Height() + m->Bottom()};
    } else {
        FOutsideRect = TRect{0, 0, Width(), Height()};
    }
}

// ---- font

void TQuickGraphicControl::CreateQuickFont() {
    if (FQuickFont) return;
    FQuickFont = TQuickFont::CreateFor(this);
    // Hooked up after CreateFor, so setting up the new font does not run QuickFontChanged and
    // clear FParentFont.
    FQuickFont->OnChange = TNotifyEvent(this, &TQuickGraphicControl::QuickFontChanged);
}

void TQuickGraphicControl::SetQuickFont(TQuickFont* Font) {
    CreateQuickFont();
    FQuickFont->Assign(Font);
    Invalidate();
}

// A font followed from the parent need not be saved, since loading takes it from the parent again.
bool TQuickGraphicControl::IsQuickFontStored() { return !quickdetail::FollowedQuickFont(this); }

void TQuickGraphicControl::QuickFontChanged(TObject*) {
    // Any change to the font makes it the control's own, so it stops following the parent. While
    // properties are being read, the streamed ParentFont value has to survive.
    if (!InState(csReading)) FParentFont = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TQuickGraphicControl::CMParentFontChanged(TMessage&) {
    TQuickFont* followed = quickdetail::FollowedQuickFont(this);
    // During loading the parent's font may not be final; Loaded sends this message again through
    // LoadedQuickFont.
    if (InState(csLoading) || !FQuickFont || !followed) return;
    FQuickFont->Assign(followed);
    FParentFont = true; // the assignment's change callback cleared it
}

void TQuickGraphicControl::Loaded() {
    // Has to come first: the inherited call ends the csLoading state, during which
    // CMParentFontChanged does nothing.
    TControl::Loaded();
    quickdetail::LoadedQuickFont(this, FQuickFont);
}

void TQuickGraphicControl::ChangeScale(Int32 M, Int32 D) {
    if (M == D || D == 0) return;
    // Right and bottom as distances beyond the control's own edges.
    TRect keep{FOutsideRect.Left, FOutsideRect.Top, FOutsideRect.Right - Width(), FOutsideRect.Bottom - Height()};
    // A font that follows the parent is left alone here and changes through CMParentFontChanged
    // instead.
    if (FQuickFont && !ParentFont()) quickdetail::ScaleQuickFont(FQuickFont, M, D);
    TControl::ChangeScale(M, D);
    // The distances were taken before the inherited call because a bounds change recomputes
    // FOutsideRect. At 3 / 2, a 100 wide control reaching 4 beyond its right edge becomes 150 wide
    // with a distance of 6, so Right is 156.
    ScaleRect(keep, M, D);
    FOutsideRect = TRect{keep.Left, keep.Top, Width() + keep.Right, Height() + keep.Bottom};
}

// ---- invalidation and bounds

void TQuickGraphicControl::InvalidateRect(const TRect& Rect) {
    if (!Parent()) return;
    TRect outside;
    GetRect_Outside(outside);
    // Clipping happens in the control's own coordinates, then the result moves into the parent's.
    // HugeRect on a 100 x 20 control without margins at (10, 30) becomes (10, 30, 110, 50).
    InvalidateChildRect(Parent(), this, Offset(Intersect(Rect, outside), Left(), Top()));
}

void TQuickGraphicControl::Invalidate() { InvalidateRect(HugeRect); }

void TQuickGraphicControl::SetZOrderPosition(Int32 Position) {
    TControl::SetZOrderPosition(Position);
    // The parent's list is ordered by z-order, so a move within it makes the list stale.
    if (Parent()) InvalidatePaintList(Parent());
}

void TQuickGraphicControl::RequestAlign() {
    TControl::RequestAlign();
    UpdateOutsideRect();
}

// Negative sizes count as 0, and unchanged bounds cause no messages or repaints. The order
// matters: the old place must be invalidated before the bounds change, and the new one after the
// outside rectangle and the parent's paint list have been dealt with.
void TQuickGraphicControl::SetBounds(Int32 ALeft, Int32 ATop, Int32 AWidth, Int32 AHeight) {
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    if (ALeft == Left() && ATop == Top() && AWidth == Width() && AHeight == Height()) return;
    if (Visible()) InvalidateQuick(this); // the old place
    UpdateBoundsRect(TRect{ALeft, ATop, ALeft + AWidth, ATop + AHeight});
    Perform(WM_WINDOWPOSCHANGED, 0, 0);
    RequestAlign();
    if (Parent()) {
        InvalidatePaintList(Parent());
        if (Visible()) InvalidateQuick(this); // the new place
    }
    if (!InState(csLoading)) Resize();
}

// ---- disabled look

void TQuickGraphicControl::SetShowDisabled(bool Value) {
    if (Value == GetShowDisabled()) return;
    // The same object and method pair is used in DisabledFadeStep, which is how the callback is
    // found again for removal.
    const TAnimMethod step = AnimMethod<&TQuickGraphicControl::DisabledFadeStep>(this);
    auto jump = [&] {
        FDisabledLevel = Value ? 1.0f : 0.0f;
        SetPaintAlpha(this, quickdetail::DisabledAlpha(FDisabledLevel));
        RemoveAnimCallback(step);
    };
    // While painting is suppressed there is no fade to show, so the end state is set directly.
    if (IsPaintSuppressed(this)) {
        jump();
        return;
    }
    // Only the direction changes, so a fade reversed halfway goes on from its current alpha:
    // switching off at 0.4 gives -0.4, which then climbs to 0.
    FDisabledLevel = Value ? std::fabs(FDisabledLevel) : -std::fabs(FDisabledLevel);
    // Without the animation timer no step would follow the first one: the
    // look is reached at once.
    if (!AddAnimCallback(step, true)) jump();
}

void TQuickGraphicControl::DisabledFadeStep() {
    // The callback is removed at the end state, yet the alpha is still set below, so the last step
    // lands on exactly 100 or 256.
    if (quickdetail::DisabledFadeAdvance(FDisabledLevel))
        RemoveAnimCallback(AnimMethod<&TQuickGraphicControl::DisabledFadeStep>(this));
    SetPaintAlpha(this, quickdetail::DisabledAlpha(FDisabledLevel));
}

// ---- messages

void TQuickGraphicControl::CMHitTest(TMessage& M) { M.Result = (FQuickFlags & qfHitTest) ? 1 : 0; }

void TQuickGraphicControl::CMDesignHitTest(TMessage& M) {
    // The top quarter stays out of the design hit: at a height of 40, Y = 10 answers 0 and Y = 11
    // answers 1.
    M.Result = ((FQuickFlags & qfDesignHitTest) && MessagePoint(M.LParam).Y > Height() / 4) ? 1 : 0;
}

void TQuickGraphicControl::CMCursorChanged(TMessage&) {
    if (!Screen) return;
    bool apply;
    // The visible cursor is changed only when this control currently decides it: the capturing
    // control while the mouse is captured, else the one under the pointer. A failed GetCursorPos
    // leaves the cursor alone.
    if (GetCapture()) {
        apply = GetCaptureControl() == this;
    } else {
        POINT p;
        apply = GetCursorPos(&p) && FindDragTarget(TPoint{p.x, p.y}, false) == this;
    }
    if (apply) ::SetCursor(Screen->Cursors(Cursor()));
}

void TQuickGraphicControl::CMParentTabletOptionsChanged(TMessage& M) {
    TControl::CMParentTabletOptionsChanged(M);
    // Runs after the inherited handler so that it sees the updated tablet options.
    quickdetail::FlickFallbackTouch(this);
}

void TQuickGraphicControl::WMRButtonDown(TMessage& M) {
    // Recorded before the inherited handling, so code run by the press already sees it. A touch
    // press on a csTouch control is not recorded.
    if (!((ControlStyle & csTouch) && (MouseMessageOrigin() & ssTouch))) ContextMenuControl = this;
    TControl::Dispatch(M);
}

void TQuickGraphicControl::WMContextMenu(TMessage& M) {
    if (ContextMenuControl == this)
        TControl::WMContextMenu(M);
    else
        M.Result = 1;
}

void TQuickGraphicControl::WMPaint(TMessage& M) {
    HDC dc = reinterpret_cast<HDC>(M.WParam);
    if (!dc || InState(csDestroying)) return;
    TQuickControlCanvasEx* c = Canvas();
    auto* bitmap = reinterpret_cast<TDIB*>(M.LParam);
    if (!(FQuickFlags & qfBuffered)) {
        // Straight onto the device context (and into a bitmap that came
        // with it): what the control leaves alone keeps what lies there.
        c->DIB = bitmap;
        // The unbuffered path sets the handle even with qfNoDC; that flag is consulted on the
        // buffered path. The handle is detached afterwards because the device context belongs to
        // the sender.
        c->SetHandle(dc);
        Paint();
        c->SetHandle(nullptr);
        c->DIB = nullptr;
        return;
    }
    // Buffered: into the bitmap that came with the message, else into a
    // scratch one of the box, copied to the device context at once.
    TRect box;
    TDIB* target;
    bool scratch = false;
    if (bitmap) {
        box = TRect{0, 0, Width(), Height()};
        target = bitmap;
    } else {
        RECT cb;
        GetClipBox(dc, &cb);
        // A 100 x 20 control with a clip box of (30, 5, 200, 50) gets the box (30, 5, 100, 20) and
        // a 70 x 15 scratch bitmap. An empty box returns before a scratch bitmap is taken, so
        // there is none to release.
        box = Intersect(TRect{cb.left, cb.top, cb.right, cb.bottom}, TRect{0, 0, Width(), Height()});
        if (Empty(box)) return;
        target = GetScratchDIB(box.Width(), box.Height(), false);
        scratch = true;
    }
    HDC tdc = target->DC();
    POINT o{};
    if (tdc) GetWindowOrgEx(tdc, &o);
    // A scratch bitmap does not hold what lies behind the control, so the parent paints it first,
    // with the origin shifted by Left and Top into the parent's coordinates. A bitmap that came
    // with the message is not prepared this way.
    if ((FQuickFlags & qfTransparent) && scratch && Parent() && tdc) {
        SetWindowOrgEx(tdc, o.x + box.Left + Left(), o.y + box.Top + Top(), nullptr);
        Parent()->PaintWindow(tdc);
    }
    // The device context and the bitmap keep separate origins, and both must move so that Paint
    // can use control coordinates with either. For a box at (30, 5), that point lands on pixel (0,
    // 0) of the scratch bitmap.
    if (tdc) SetWindowOrgEx(tdc, o.x + box.Left, o.y + box.Top, nullptr);
    target->MoveOrigin(-box.Left, -box.Top, 1);
    // Read after the origin moved and restored below before it moves back, so the clip is saved
    // and put back under the same origin.
    const TRect kept = target->GetClipRect();
    target->IntersectClipRect(box, 1);
    if (!target->ClipIsEmpty()) {
        c->DIB = target;
        if (!(c->QuickFlags & qfNoDC)) c->SetHandle(tdc);
        bool once = true;
        if (c->QuickFlags & qfPaintPerRect) {
            // If the region or its data cannot be obtained, once stays true and a single Paint
            // covers the whole clip. The region is deleted as soon as its rectangles have been
            // copied out.
            HRGN rgn = GetDCClipRegion(dc, TPoint{}, !bitmap);
            RGNDATA* data = rgn ? GetRegionRects(rgn) : nullptr;
            if (rgn) DeleteObject(rgn);
            if (data) {
                once = false;
                const TRect clip = target->GetClipRect();
                const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
                for (DWORD i = 0; i < data->rdh.nCount; ++i) {
                    const TRect x =
                        Intersect(TRect{rects[i].left, rects[i].top, rects[i].right, rects[i].bottom}, clip);
                    if (Empty(x)) continue;
                    // Each pass is limited to one rectangle, so Paint runs once for every
                    // rectangle that meets the target's clip, and not at all if none does.
                    target->SetClipRect(x, 1);
                    Paint();
                }
                target->SetClipRect(clip, 1);
                std::free(data);
            }
        }
        if (once) Paint();
        if (!(c->QuickFlags & qfNoDC)) c->SetHandle(nullptr);
        c->DIB = nullptr;
    }
    target->SetClipRect(kept, 1);
    target->MoveOrigin(box.Left, box.Top, 1);
    if (tdc) SetWindowOrgEx(tdc, o.x, o.y, nullptr);
    if (scratch) {
        // GDI may still hold batched drawing for the bitmap; it has to be finished before the
        // pixels are copied.
        GdiFlush();
        // The source starts at (0, 0) because the origin has been moved back by now; the
        // destination is the box in the control's coordinates.
        target->DrawToDC(dc, box.Left, box.Top, TRect{0, 0, box.Width(), box.Height()});
        ReleaseScratchDIB(target);
    }
}
