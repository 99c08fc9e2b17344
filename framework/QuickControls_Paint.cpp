// The compositor: the quick canvas, the paint list built front to back with
// occlusion culling, one control drawn at its paint alpha, and the paint
// handler of the windowed quick controls that composites a root's children
// into one pooled bitmap of the update box.
#include <cstdlib>

#include "QuickControls.h"
#include "QuickControlsInternal.h"

using quickdetail::Empty;
using quickdetail::Intersect;
using quickdetail::Offset;
using quickdetail::Overlaps;

// ---------------------------------------------------------------------------
// Canvas

TQuickControlCanvasEx::TQuickControlCanvasEx() : DispMetrics(DefaultDispMetrics) {}

// The list goes first, while the canvas is still whole; freeing it runs ClearItems, which deletes
// the GDI regions it owns.
void TQuickControlCanvasEx::BeforeDestruction() {
    FreeAndNil(FPaintList);
    TControlCanvas::BeforeDestruction();
}

// The canvas keeps its own copy of the control's flags, because the compositor reads them here. A
// control without quick flags leaves the copy as it was.
void TQuickControlCanvasEx::SetControl(TControl* AControl) {
    TControlCanvas::SetControl(AControl);
    if (auto* q = dynamic_cast<IQuickFlagged*>(AControl)) QuickFlags = q->QuickFlags();
}

// Creates the list at first use, so even a caller that only wants to mark the list stale brings
// one into being.
TQuickPaintList* TQuickControlCanvasEx::PaintList() {
    if (!FPaintList) FPaintList = New<TQuickPaintList>();
    return FPaintList;
}

// ---------------------------------------------------------------------------
// Paint list

void TQuickPaintList::BeforeDestruction() {
    ClearItems();
    TBufList::BeforeDestruction();
}

// Regions are GDI handles owned by the list, so they are deleted before the count drops.
// SetCount(0) alone would lose the handles. BaseClip belongs to the list as well and goes the same
// way.
void TQuickPaintList::ClearItems() {
    for (Int32 i = 0; i < FCount; ++i) {
        TQuickPaintItem* it = Item(i);
        if (it->VisibleRgn) DeleteObject(it->VisibleRgn);
        it->VisibleRgn = nullptr;
    }
    SetCount(0); // the blocks stay for the next build
    if (BaseClip) DeleteObject(BaseClip);
    BaseClip = nullptr;
}

// Adds one entry for what is still visible of Rect, then takes the control's opaque part out of R.
// R is the area that no item in front has covered, so calls must run front to back. T is a scratch
// region and is overwritten. Rect and R share the coordinates of the list's owner, while Origin is
// where the control's own 0,0 lies in them. An empty or fully covered Rect adds nothing, and
// callers detect that by comparing Count.
void TQuickPaintList::AddItem(TControl* Control, TPoint Origin, const TRect& Rect, HRGN R, HRGN T, Cardinal Flags) {
    if (Empty(Rect)) return;
    RECT rr{Rect.Left, Rect.Top, Rect.Right, Rect.Bottom};
    if (!RectInRegion(R, &rr)) return;
    SetRectRgn(T, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
    HRGN v = CreateRectRgn(0, 0, 0, 0);
    const int kind = CombineRgn(v, T, R, RGN_AND);
    if (kind == NULLREGION || kind == ERROR) {
        DeleteObject(v);
        return;
    }
    auto* it = static_cast<TQuickPaintItem*>(Add());
    it->Control = Control;
    it->X = Origin.X;
    it->Y = Origin.Y;
    it->Flags = Flags;
    RECT box;
    GetRgnBox(v, &box);
    it->VisibleRect = TRect{box.left, box.top, box.right, box.bottom};
    it->VisibleRgn = v;
    // When the visible part is a plain rectangle, VisibleRect already says everything, so the
    // region is dropped. A null VisibleRgn therefore means "the whole of VisibleRect", not
    // "nothing".
    if (kind == SIMPLEREGION || EqualRgn(v, T)) {
        DeleteObject(v);
        it->VisibleRgn = nullptr;
    }
    if (Flags & (piComposited | 8)) return; // hides nothing behind it
    // The opaque rectangle comes in the control's own coordinates and is cut to Rect, so a control
    // can't hide more than its item covers. With Origin 10,20 and an opaque part of 0,0,50,30, the
    // area 10,20,60,50 leaves R, and items added later get none of it.
    TRect op;
    Control->GetRect_Opacity(op);
    op = Intersect(Offset(op, Origin.X, Origin.Y), Rect);
    if (Empty(op)) return;
    SetRectRgn(T, op.Left, op.Top, op.Right, op.Bottom);
    CombineRgn(R, R, T, RGN_DIFF);
}

// Narrows Rect to what shows of the control and reports the clip in three ways. Null means Rect
// alone is enough, ClipNothing means nothing shows, and another value is a new region that the
// caller must delete. A control with no item in the list counts as not showing, and Rect comes
// back empty.
HRGN TQuickPaintList::ClipToItem(TControl* Control, TRect& Rect) {
    for (Int32 i = 0; i < FCount; ++i) {
        TQuickPaintItem* it = Item(i);
        if (it->Control != Control) continue;
        Rect = Intersect(Rect, it->VisibleRect);
        if (!it->VisibleRgn) {
            if (Empty(Rect)) return ClipNothing;
            return nullptr;
        }
        if (Empty(Rect)) return ClipNothing;
        // Rect may touch a hole in the region, so the two are combined and Rect shrinks to the box
        // of the result. That box can be empty although both inputs were not.
        HRGN h = CreateRectRgn(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
        CombineRgn(h, h, it->VisibleRgn, RGN_AND);
        RECT box;
        GetRgnBox(h, &box);
        Rect = TRect{box.left, box.top, box.right, box.bottom};
        if (Empty(Rect)) {
            DeleteObject(h);
            Rect = TRect{};
            return ClipNothing;
        }
        return h;
    }
    Rect = TRect{};
    return ClipNothing;
}

// ---------------------------------------------------------------------------
// List maintenance

void InvalidatePaintList(TControl* Control) {
    // Marks the root's list stale without rebuilding it, so many changes in a row cost one
    // rebuild. Marking the root is enough for the lists below it, since BuildPaintList descends
    // into composited children.
    if (!Control) return;
    if (TQuickControlCanvasEx* c = QuickCanvasOf(FindPaintRoot(Control))) c->PaintList()->State = 0;
}

void InvalidateParentPaintList(TControl* Control) {
    if (Control && Control->Parent()) InvalidatePaintList(Control->Parent());
}

// Locks are counted and may nest; EnsurePaintListUnlocked refuses while the count is above zero.
// Pair each call with UnlockPaintList.
void LockPaintList(TWinControl* Control) {
    if (TQuickControlCanvasEx* c = QuickCanvasOf(FindPaintRoot(Control))) ++c->PaintList()->LockCount;
    Control->DisableAlign();
}

void UnlockPaintList(TWinControl* Control) {
    // Alignment is switched back on before the count drops, so an alignment this sets off still
    // runs with the list locked. The test below keeps the count from going negative.
    Control->EnableAlign();
    if (TQuickControlCanvasEx* c = QuickCanvasOf(FindPaintRoot(Control))) {
        TQuickPaintList* l = c->PaintList();
        if (l->LockCount > 0) --l->LockCount;
    }
}

void EnsurePaintList(TControl* Control) {
    TQuickControlCanvasEx* c = QuickCanvasOf(Control);
    auto* w = dynamic_cast<TWinControl*>(Control);
    if (c && w && c->HasPaintList() && c->PaintList()->State == 0) RebuildPaintList(w);
}

// False means there is no usable list now, either because none exists or because it is locked.
// True means the list has been brought up to date where needed.
bool EnsurePaintListUnlocked(TControl* Control) {
    TQuickControlCanvasEx* c = QuickCanvasOf(Control);
    if (!c || !c->HasPaintList() || c->PaintList()->LockCount > 0) return false;
    EnsurePaintList(Control);
    return true;
}

// Starts a build with the control's full outside rectangle as uncovered area. BuildPaintList eats
// into r as it goes, so r is of no use afterwards and is deleted. Without a window nothing is
// built and the list keeps its state.
void RebuildPaintList(TWinControl* Control) {
    if (!Control->HandleAllocated()) return;
    TRect o;
    Control->GetRect_Outside(o);
    HRGN r = CreateRectRgn(o.Left, o.Top, o.Right, o.Bottom);
    BuildPaintList(Control, nullptr, r, o);
    DeleteObject(r);
}

void ClearChildPaintLists(TWinControl* Control) {
    for (Int32 i = Control->WinControlCount() - 1; i >= 0; --i) {
        TWinControl* c = Control->WinControls(i);
        if (!IsComposited(c)) continue;
        TQuickPaintList* l = QuickCanvasOf(c)->PaintList();
        l->ClearItems();
        // State 1 marks the emptied list as current, so EnsurePaintList does not rebuild it while
        // the parent is hidden.
        l->State = 1;
    }
}

// Turning the root on also turns buffering on, but turning it off leaves qfBuffered set.
// FindPaintRoot can answer differently before and after the change, so the list is marked stale on
// both sides of it.
void SetPaintRoot(TWinControl* Control, bool Value) {
    auto* q = dynamic_cast<IQuickFlagged*>(Control);
    if (!q) return;
    const TQuickFlags old = q->QuickFlags();
    const TQuickFlags flags = Value ? (old | qfPaintRoot | qfBuffered) : (old & ~qfPaintRoot);
    if (flags == old) return;
    InvalidatePaintList(Control); // the old root
    SetControlQuickFlags(Control, flags);
    InvalidatePaintList(Control); // the new one
}

// Fills W's list front to back and descends into composited children. B, R and Bound are in W's
// coordinates. R is the area not yet covered and shrinks with each opaque item; B is the root's
// base clip, or null when there is none. Both regions are changed in place and stay the caller's.
// The order is foreground, child windows, windowless children, then W itself, so W gets only what
// the others leave over.
void BuildPaintList(TWinControl* W, HRGN B, HRGN R, const TRect& Bound) {
    TQuickControlCanvasEx* wc = QuickCanvasOf(W);
    if (!wc || W->InState(csDestroying)) return;
    TQuickPaintList* list = wc->PaintList();
    list->ClearItems();
    list->State = 1;
    if (!W->Visible()) {
        ClearChildPaintLists(W);
        return;
    }
    // One scratch region serves the whole pass. AddItem overwrites it, so nothing in it may be
    // relied on across such a call.
    HRGN t = CreateRectRgn(0, 0, 0, 0);
    // Only the outermost call on a paint root creates the base clip; nested calls receive it
    // through B and carve into the same region. The root's list owns it, and ClearItems deletes
    // it.
    if (!B && IsPaintRoot(W)) {
        list->BaseClip = W->GetRgn_BaseClip();
        B = list->BaseClip;
    }
    // Children are cut to W's own bounds, while W itself may paint out to its outside rectangle.
    // That is why the two limits are kept apart.
    const TRect clipRect = Intersect(TRect{0, 0, W->Width(), W->Height()}, Bound);
    TRect outside;
    W->GetRect_Outside(outside);
    if (wc->QuickFlags & qfForeground) list->AddItem(W, TPoint{}, Intersect(outside, Bound), R, t, piForeground);

    // The last child window is the frontmost, so the loop runs downwards. Child windows come
    // before the windowless controls because they lie above them.
    for (Int32 i = W->WinControlCount() - 1; i >= 0; --i) {
        TWinControl* c = W->WinControls(i);
        TRect rc;
        c->GetRect_Outside(rc);
        rc = Intersect(Offset(rc, c->Left(), c->Top()), clipRect);
        if (IsComposited(c)) {
            // AddItem may decline a covered or empty child, and the count is how that shows.
            const Int32 before = list->Count();
            if (c->HandleAllocated() && c->Visible()) list->AddItem(c, TPoint{c->Left(), c->Top()}, rc, R, t, 1);
            const bool added = list->Count() > before;
            // A translucent child must not hide what lies behind it; nor may
            // one that got no item, since nobody would paint its area then.
            HRGN down = R;
            if (c->FPaintAlpha <= 255 || !added) {
                CombineRgn(t, R, nullptr, RGN_COPY);
                down = t;
            }
            // The regions are shifted into the child's coordinates for the nested build and
            // shifted back afterwards, in place. For a child at 30,10 a stretch from 30 to 80
            // becomes 0 to 50 and then 30 to 80 again. Leaving out either shift would misplace
            // every control handled after this one.
            OffsetRgn(down, -c->Left(), -c->Top());
            if (B) OffsetRgn(B, -c->Left(), -c->Top());
            // The nested build subtracts the child's opaque parts from the region it is given. If
            // that region is R itself, controls behind the child lose the area too; if it is the
            // copy in t, R stays whole for them.
            BuildPaintList(c, B, down, Offset(rc, -c->Left(), -c->Top()));
            if (B) OffsetRgn(B, c->Left(), c->Top());
            OffsetRgn(down, c->Left(), c->Top());
        } else if (c->Visible() && B) {
            // A window that paints itself: neither the root nor anything
            // behind it paints over it.
            const TRect cb = Intersect(c->BoundsRect(), rc);
            if (!Empty(cb)) {
                SetRectRgn(t, cb.Left, cb.Top, cb.Right, cb.Bottom);
                CombineRgn(R, R, t, RGN_DIFF);
                // The base clip loses the window as well, because PaintQuickRoot selects that clip
                // into the window's DC before the finished bitmap is copied out.
                CombineRgn(B, B, t, RGN_DIFF);
            }
        }
    }

    for (Int32 i = W->GraphicControlCount() - 1; i >= 0; --i) {
        TControl* c = W->GraphicControls(i);
        if (!c->Visible() || (GetQuickFlags(c) & qfNoPaint)) continue;
        TRect rc;
        c->GetRect_Outside(rc);
        list->AddItem(c, TPoint{c->Left(), c->Top()}, Intersect(Offset(rc, c->Left(), c->Top()), clipRect), R, t,
                      piWindowless);
    }

    if (!(wc->QuickFlags & qfNoPaint)) list->AddItem(W, TPoint{}, Intersect(outside, Bound), R, t, piOwner);

    // Only the call that created the clip gets in here. If no self-painting window was cut out,
    // the clip still equals Bound and would restrict nothing, so it is dropped and the paint
    // handler skips the clipping.
    if (B && B == list->BaseClip) {
        SetRectRgn(t, Bound.Left, Bound.Top, Bound.Right, Bound.Bottom);
        if (EqualRgn(B, t)) {
            DeleteObject(B);
            list->BaseClip = nullptr;
        }
    }
    DeleteObject(t);
}

// ---------------------------------------------------------------------------
// Painting

namespace {
// A composited window is painted by a hand-made WM_PAINT with the bitmap's DC in WParam and the
// bitmap in LParam, which leads PaintQuickRoot to draw straight into that bitmap. Other controls
// run Paint directly. The PaintPass bit is set just for that one Paint call and is cleared on an
// exception too.
void PaintTo(TControl* Control, Cardinal ItemFlags, TDIB* Target, TQuickControlCanvasEx* Canvas) {
    if (ItemFlags & piComposited) {
        auto* w = dynamic_cast<TWinControl*>(Control);
        if (!w || !Target) return;
        TMessage m;
        m.Msg = WM_PAINT;
        m.WParam = reinterpret_cast<NativeUInt>(Target->DC());
        m.LParam = PaintTargetParam(Target);
        PaintQuickRoot(w, m);
    } else if (ItemFlags & 4) {
        Canvas->PaintPass |= 1;
        try {
            Control->Paint();
        } catch (...) {
            Canvas->PaintPass &= ~1;
            throw;
        }
        Canvas->PaintPass &= ~1;
    } else {
        Control->Paint();
    }
}
} // namespace

// Paints the control straight onto its bitmap at full alpha. At a lower alpha it copies the
// background to a scratch bitmap, lets the control paint over it there and blends the result back.
// Values from 256 up are opaque, and zero or less paints nothing.
void PaintQuickItem(TControl* Control, Cardinal ItemFlags) {
    TQuickControlCanvasEx* c = QuickCanvasOf(Control);
    if (!c) return;
    TDIB* target = c->DIB;
    const Int32 alpha = Control->FPaintAlpha;
    // Without a bitmap there is nothing to blend in: the control is painted
    // as it is (the compositor always provides one).
    if (alpha >= 256 || (ItemFlags & piOwner) || (!target && alpha > 0)) {
        PaintTo(Control, ItemFlags, target, c);
        return;
    }
    if (alpha <= 0) return;
    const TRect rc = target->GetClipRect();
    if (Empty(rc)) return;
    TDIB* s = GetScratchDIB(rc.Width(), rc.Height(), false);
    target->CopyRectTo(s, 0, 0, rc); // what lies behind the control
    const HDC oldHandle = c->HandleAllocated() ? c->Handle() : nullptr;
    HDC sdc = s->DC();
    c->DIB = s;
    if (!(c->QuickFlags & qfNoDC)) c->SetHandle(sdc);
    // The scratch bitmap starts at the clip's corner, so both its own origin and the DC's are
    // moved. With rc.Left at 15, what the control draws at x 15 lands in column 0, and the control
    // needs no knowledge of the detour.
    s->MoveOrigin(-rc.Left, -rc.Top, 1);
    POINT org{};
    if (sdc) {
        GetWindowOrgEx(sdc, &org);
        SetWindowOrgEx(sdc, org.x + rc.Left, org.y + rc.Top, nullptr);
    }
    // Undoes the moves and hands the canvas its former bitmap and DC back. It runs on the
    // exception path too, before the scratch bitmap is released, so neither side is left pointing
    // at the other.
    auto restore = [&] {
        if (sdc) SetWindowOrgEx(sdc, org.x, org.y, nullptr);
        s->MoveOrigin(rc.Left, rc.Top, 1);
        c->DIB = target;
        if (!(c->QuickFlags & qfNoDC)) c->SetHandle(oldHandle);
    };
    try {
        PaintTo(Control, ItemFlags & piComposited, s, c);
    } catch (...) {
        restore();
        ReleaseScratchDIB(s);
        throw;
    }
    // The origins must be back before the blend, because the source rectangle below counts from
    // 0,0 of the scratch bitmap.
    restore();
    // The whole group (a windowed control with its children) at once.
    s->DrawAlpha(target, rc.Left, rc.Top, TRect{0, 0, rc.Width(), rc.Height()}, -alpha);
    ReleaseScratchDIB(s);
}

namespace {
// Returns a region that the caller must delete, or null when there is no window or the query
// fails.
HRGN UpdateRegionCopy(TWinControl* W) {
    if (!W->HandleAllocated()) return nullptr;
    HRGN u = CreateRectRgn(0, 0, 0, 0);
    if (GetUpdateRgn(W->Handle(), u, FALSE) == ERROR) {
        DeleteObject(u);
        return nullptr;
    }
    return u;
}

// One item's control painted once per rectangle of P's clip region.
void PaintPerRect(TControl* Control, HDC P, TDIB* T) {
    // Breaks the clip into its rectangles and narrows the bitmap's clip to each in turn, so an
    // L-shaped clip of two rectangles means two paints. Parts outside the clip found on entry are
    // skipped, and that clip is put back at the end for the caller.
    HRGN rgn = GetDCClipRegion(P, TPoint{}, false);
    RGNDATA* data = rgn ? GetRegionRects(rgn) : nullptr;
    if (rgn) DeleteObject(rgn);
    if (!data || !T) {
        std::free(data);
        PaintQuickItem(Control, 0); // unreadable: one paint of the whole clip
        return;
    }
    const TRect noted = T->GetClipRect();
    const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
    for (DWORD i = 0; i < data->rdh.nCount; ++i) {
        const TRect x = Intersect(TRect{rects[i].left, rects[i].top, rects[i].right, rects[i].bottom}, noted);
        if (Empty(x)) continue;
        T->SetClipRect(x, 1);
        PaintQuickItem(Control, 0);
    }
    T->SetClipRect(noted, 1);
    std::free(data);
}
} // namespace

// Handles three kinds of request. With no DC it is a normal window paint between BeginPaint and
// EndPaint; with a DC and a bitmap it is a nested paint into a bitmap that is already prepared;
// with a DC alone it paints there without BeginPaint. A scratch bitmap is used just where none was
// passed in and buffering is wanted.
void PaintQuickRoot(TWinControl* W, TMessage& Message) {
    TQuickControlCanvasEx* canvas = QuickCanvasOf(W);
    if (!canvas) return;
    const bool buffered = (canvas->QuickFlags & qfBuffered) || canvas->HasPaintList();
    HRGN u = nullptr;
    TDIB* t = nullptr;
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    PAINTSTRUCT ps{};
    bool began = false;
    TRect box;

    if (!dc) {
        if (!W->HandleAllocated()) return;
        if (FindPaintRoot(W) != W) {
            // Its root paints it; a request never begun is not ended either.
            ValidateRect(W->Handle(), nullptr);
            return;
        }
        // The update region has to be copied before BeginPaint, which empties it.
        if (buffered) u = UpdateRegionCopy(W);
        dc = BeginPaint(W->Handle(), &ps);
        began = true;
        box = TRect{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom};
    } else if (Message.LParam) {
        t = reinterpret_cast<TDIB*>(Message.LParam);
        box = t->GetClipRect();
    } else {
        if (buffered) u = UpdateRegionCopy(W);
        RECT cb;
        GetClipBox(dc, &cb);
        box = TRect{cb.left, cb.top, cb.right, cb.bottom};
    }

    if (dc && !Empty(box) && !W->InState(csDestroying)) {
        HDC p;
        bool scratch = false;
        POINT scratchOrg{};
        if (t) {
            p = dc;
            canvas->DIB = t;
        } else if (buffered) {
            if (canvas->HasPaintList()) {
                TQuickPaintList* l = canvas->PaintList();
                // A stale list is rebuilt at the last moment, before its base clip is used. The
                // clip goes to the target DC and not to the scratch bitmap, so it takes effect
                // when the finished bitmap is copied out.
                if (l->State == 0) RebuildPaintList(W);
                if (l->BaseClip) ExtSelectClipRgn(dc, l->BaseClip, RGN_AND);
            }
            t = GetScratchDIB(box.Width(), box.Height(), false);
            scratch = true;
            p = t->DC();
            // Clip regions count in device units, so the update region moves from window to bitmap
            // coordinates. With the box at 40,25 a pending part at 60,30 becomes 20,5.
            if (u) {
                OffsetRgn(u, -box.Left, -box.Top);
                SelectClipRgn(p, u);
            }
            GetWindowOrgEx(p, &scratchOrg);
            SetWindowOrgEx(p, scratchOrg.x + box.Left, scratchOrg.y + box.Top, nullptr);
            t->MoveOrigin(-box.Left, -box.Top, 1);
            canvas->DIB = t;
        } else {
            p = dc;
        }

        HRGN k = CreateRectRgn(0, 0, 0, 0);
        // The result 1 means a clip region exists. Otherwise k becomes null, and each later
        // SelectClipRgn(p, k) then simply removes the clip.
        if (GetClipRgn(p, k) != 1) {
            DeleteObject(k);
            k = nullptr;
        }
        POINT o{};
        GetWindowOrgEx(p, &o);

        if (canvas->HasPaintList() && !(W->ControlState & csPaintCopy)) {
            TQuickPaintList* list = canvas->PaintList();
            // The list is stored front to back, so walking it from the end paints the rearmost
            // item first.
            for (Int32 i = list->Count() - 1; i >= 0; --i) {
                TQuickPaintItem* it = list->Item(i);
                if (!Overlaps(it->VisibleRect, box)) continue;
                // For an item at X 30 the origin drops by 30, so the control's own 0 falls on the
                // owner's 30.
                SetWindowOrgEx(p, o.x - it->X, o.y - it->Y, nullptr);
                if (it->VisibleRgn) {
                    // Only the part inside the box: a root's region may hold
                    // a hole for every control in front of it.
                    HRGN v = CreateRectRgn(box.Left, box.Top, box.Right, box.Bottom);
                    CombineRgn(v, v, it->VisibleRgn, RGN_AND);
                    // Item regions are in the owner's coordinates, but a clip region needs device
                    // units; subtracting the base origin converts them. IntersectClipRect in the
                    // other branch takes logical units, hence the item's X and Y there.
                    OffsetRgn(v, -o.x, -o.y);
                    ExtSelectClipRgn(p, v, RGN_AND);
                    DeleteObject(v);
                } else {
                    const TRect v = Offset(it->VisibleRect, -it->X, -it->Y);
                    IntersectClipRect(p, v.Left, v.Top, v.Right, v.Bottom);
                }
                RECT cbr;
                GetClipBox(p, &cbr);
                const TRect cb{cbr.left, cbr.top, cbr.right, cbr.bottom};
                if (!Empty(cb)) {
                    TRect savedClip{};
                    // GDI clips through the DC, while the bitmap has an origin and a clip of its
                    // own, so both are moved and narrowed alike.
                    if (t) {
                        t->MoveOrigin(it->X, it->Y, 1);
                        savedClip = t->GetClipRect();
                        t->IntersectClipRect(cb, 1);
                    }
                    // The item's canvas borrows the DC and the bitmap for this one paint. Both are
                    // taken back right after, since they don't outlive the pass.
                    if (TQuickControlCanvasEx* cc = QuickCanvasOf(it->Control)) {
                        cc->DIB = t;
                        if (!(cc->QuickFlags & qfNoDC)) cc->SetHandle(p);
                        if (!t || !t->ClipIsEmpty()) {
                            if ((cc->QuickFlags & qfPaintPerRect) && !(it->Flags & piComposited))
                                PaintPerRect(it->Control, p, t);
                            else
                                PaintQuickItem(it->Control, it->Flags);
                        }
                        if (!(cc->QuickFlags & qfNoDC)) cc->SetHandle(nullptr);
                        cc->DIB = nullptr;
                    }
                    if (t) {
                        t->SetClipRect(savedClip, 1);
                        t->MoveOrigin(-it->X, -it->Y, 1);
                    }
                }
                // Brings the full clip back; without it each item would be cut by the clips of all
                // items before it.
                SelectClipRgn(p, k);
            }
        } else {
            // The platform's way: the window first, then its windowless
            // children through their own WM_PAINT.
            std::vector<TControl*> kids;
            for (Int32 i = 0; i < W->GraphicControlCount(); ++i) {
                TControl* c = W->GraphicControls(i);
                if (c->Visible() && Overlaps(c->BoundsRect(), box)) kids.push_back(c);
            }
            if (kids.empty()) {
                W->PaintWindow(p);
            } else {
                // Opaque children are cut out of the window's own paint, as they cover their area
                // themselves. Transparent ones are cut out just when there is no bitmap. If
                // nothing is left of the clip, PaintWindow is not called at all.
                for (TControl* c : kids)
                    if ((c->ControlStyle & csOpaque) || ((c->ControlStyle & csQuickTransparent) && !t))
                        ExcludeClipRect(p, c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height());
                RECT cbr;
                if (GetClipBox(p, &cbr) != NULLREGION && cbr.left < cbr.right && cbr.top < cbr.bottom)
                    W->PaintWindow(p);
                SelectClipRgn(p, k);
                for (TControl* c : kids) {
                    SetWindowOrgEx(p, o.x - c->Left(), o.y - c->Top(), nullptr);
                    IntersectClipRect(p, 0, 0, c->Width(), c->Height());
                    if (GetClipBox(p, &cbr) != NULLREGION && cbr.left < cbr.right && cbr.top < cbr.bottom) {
                        if (t) t->MoveOrigin(c->Left(), c->Top(), 1);
                        c->Perform(WM_PAINT, reinterpret_cast<NativeUInt>(p), PaintTargetParam(t));
                        if (t) t->MoveOrigin(-c->Left(), -c->Top(), 1);
                    }
                    SelectClipRgn(p, k);
                }
            }
        }

        SetWindowOrgEx(p, o.x, o.y, nullptr);
        if (k) DeleteObject(k);
        if (t) {
            canvas->DIB = nullptr;
            if (scratch) {
                // The clip and both origins are reset before the bitmap is copied and released,
                // because the copy addresses it from 0,0. GdiFlush completes drawing that GDI may
                // still hold back in its batch.
                SelectClipRgn(p, nullptr);
                SetWindowOrgEx(p, scratchOrg.x, scratchOrg.y, nullptr);
                t->MoveOrigin(box.Left, box.Top, 1);
                GdiFlush();
                t->DrawToDC(dc, box.Left, box.Top, TRect{0, 0, box.Width(), box.Height()});
                ReleaseScratchDIB(t);
            }
        }
    }
    if (u) DeleteObject(u);
    if (began) EndPaint(W->Handle(), &ps);
}
