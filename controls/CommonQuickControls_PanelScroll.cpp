// TCustomVectorPanel: the two built-in scroll bars, the content rectangle,
// the scrolling of the content and children, and the pan, extra buttons
// and wheel that drive it.
#include "CommonQuickControls_Panel.h"

#include <algorithm>

#include "CommonQuickControls_Scroller.h"
#include "Forms.h"
#include "QuickDispMetrics.h"
#include "QuickSysUtils.h"

// ---------------------------------------------------------------------------
// Scroller life, look and placement

void TCustomVectorPanel::SetScrollMax(Int32 Axis, Int32 Max) {
    Axis &= 1;
    // UpdateAutoExtent comes here after each alignment, so an unchanged extent must end here
    // rather than lay the bars out again.
    if (Max == FMax[Axis]) return;
    FMax[Axis] = Max;
    UpdateScroller(Axis);
}

// Creates, updates or removes the bar of one axis to match FMax, then lays out both bars. Axis is
// used unmasked and must be 0 or 1.
void TCustomVectorPanel::UpdateScroller(Int32 Axis) {
    TQuickScrollBoxScroller*& s = FScrollers[Axis];
    const Int32 max = FMax[Axis];
    if (max < 0) {
        if (s) {
            // Back to the start first, so that the children return.
            s->SetPositionEx(0, true, 0);
            // If the target was already 0 while a glide was still under way, setting the position
            // has nothing to change. Ending the glide with a notification lets ScrollerChanged
            // move the children the rest of the way.
            s->StopSmoothing(true);
            TQuickScrollBoxScroller* gone = s;
            // The field is cleared before the bar is freed, so code that runs during its
            // destruction finds no bar here.
            s = nullptr;
            gone->Free();
        }
        FPos[Axis] = 0;
    } else if (s) {
        // A provisional range. UpdateScrollers below reduces it to the part of the extent that
        // does not fit, unless there is no window handle yet.
        s->SetRange(0, max);
    } else {
        s = New<TQuickScrollBoxScroller>(this);
        s->ControlStyle |= csNoDesignVisible;
        s->SetQuickFlags(s->QuickFlags() | qfNoScroll);
        // nb1To1KnobWidth shortens the knob by one pixel per unit of range, so dragging it one
        // pixel scrolls the content one pixel.
        s->SetOptions((s->Options() & ~TNumBarOptions(nbHideArrows)) | nb1To1KnobWidth);
        s->SetSmoothingTime(350);
        s->SetMoveSpeed(2.0f);
        if (GetTransparent()) s->SetSolid(true);
        if (Axis == 1) s->SetOrientation(trVertical);
        s->SetParent(this);
        s->BringToFront();
        s->SetRange(0, max);
        s->SetPosition(FPos[Axis]);
        ApplyScrollerLook();
        // Connected last, so that setting the range and the start position above does not scroll
        // the children.
        s->OnChange = TNotifyEvent(this, &TCustomVectorPanel::ScrollerChanged);
    }
    // One bar's presence changes the room left for the other, so both are laid out again.
    UpdateScrollers();
    for (Int32 a = 0; a < 2; ++a)
        if (FScrollers[a]) {
            TQuickScrollBoxScroller* o = FScrollers[1 - a];
            // Linked only after the layout, which decides visibility. A hidden partner is
            // unlinked.
            FScrollers[a]->SetLinkedScroller(o && o->Visible() ? o : nullptr);
        }
}

void TCustomVectorPanel::ApplyScrollerLook() {
    for (Int32 a = 0; a < 2; ++a) {
        TQuickScrollBoxScroller* s = FScrollers[a];
        if (!s) continue;
        const Int32 other = FScrollerSize[1 - a];
        // The arrows are as long as the other bar is thick, but at least 4, and fall back to the
        // bar's own thickness when the other has none.
        s->SetArrowsWidth(other > 0 ? std::max(4, other) : FScrollerSize[a]);
        s->SetBtnStyle(FScrollerBtnStyle);
        s->SetStyle(static_cast<TQuickScrollerStyle>(FScrollerStyle));
        const bool flat2 = s->BtnStyle() == FS_ZevFlat2;
        s->SetOptions(flat2 ? (s->Options() | nbNotPressed) : (s->Options() & ~TNumBarOptions(nbNotPressed)));
        Cardinal c = static_cast<Cardinal>(ColorToRGB(FScrollerColor)) & 0xFFFFFFu;
        if (flat2) {
            // The weights for red, green and blue add up to 65536, so lum runs from 0 to 255 *
            // 65536. Scaled by 192 / 2^24, white yields about 191 and black 0. The product exceeds
            // 32 bits, hence Int64.
            const Int64 lum = 19595 * Int64(c & 0xFF) + 38470 * Int64((c >> 8) & 0xFF) + 7471 * Int64((c >> 16) & 0xFF);
            c = ColorAdd(c, static_cast<Int32>(MulDiv64(lum, 192, 1 << 24)));
        }
        s->SetColor(static_cast<TColor>(c));
    }
}

// Computes both bars' bounds and ranges, then applies them together with the options. Without a
// window handle nothing is done, and the bars keep their provisional ranges.
void TCustomVectorPanel::UpdateScrollers() {
    if (!HandleAllocated()) return;
    TQuickScrollBoxScroller* hs = FScrollers[0];
    TQuickScrollBoxScroller* vs = FScrollers[1];
    if (!hs && !vs) return;
    TRect C = GetClientRect();
    const TRect C0 = C;
    const Int32 a = (FScrollerBtnStyle != FS_VectorTransparent && FScrollerBtnStyle != FS_Transparent) ? LineW() : 0;
    // Framed scroller buttons cover the border line.
    if (FBorderStyle != bsNone) C = TRect{C.Left - a, C.Top - a, C.Right + a, C.Bottom + a};
    const Int32 capB = FCaptionRect.Bottom;
    Int32 rH = 0, rV = 0, vLeft = C0.Right, hTop = C0.Bottom;
    TRect hb{}, vb{};
    // Each bar's range depends on whether the other one takes space. Take a 300 x 200 client area,
    // no caption or border, 17 pixel bars and extents of 290 and 400. The first pass finds rH =
    // 290 - 300 = -10 and rV = 200. The second measures against the vertical bar at 283, so rH =
    // 7, and then against the horizontal one at 183, so rV = 217.
    for (Int32 pass = 0; pass < 2; ++pass) {
        if (hs) {
            // The thickness is limited to the height below the caption, so a panel collapsed to
            // its caption does not get a bar drawn across it.
            const Int32 h = std::min(std::max(4, FScrollerSize[0]), std::max(0, Height() - capB));
            hb = TRect{C.Left, C.Bottom - h, C.Right, C.Bottom};
            hTop = hb.Top;
            rH = FMax[0] - vLeft;
        }
        if (vs) {
            const Int32 v = std::max(4, FScrollerSize[1]);
            const Int32 e = (rH > 0 && FScrollerSize[0] > 0) ? hTop : C0.Bottom;
            rV = FMax[1] - e;
            const Int32 top = FCaptionRect.Bottom > FCaptionRect.Top ? capB : C.Top;
            vb = TRect{C.Right - v, top, C.Right, std::max(top, e + a)};
            vLeft = vb.Left;
        }
        // With no vertical overflow the first pass already measured rH against the full width, and
        // a second one would wrongly subtract a bar that stays hidden.
        if (!(rV > 0)) break;
    }
    if (FScrollOptions & sbReversedPosition) {
        // Mirrored: the horizontal bar right under the caption, the vertical
        // one at the left edge below it; the ranges stay those above.
        const Int32 top = FCaptionRect.Bottom > FCaptionRect.Top ? capB : C.Top;
        if (hs) hb = TRect{hb.Left, top, hb.Right, top + hb.Height()};
        if (vs) {
            const Int32 vt = (rH > 0 && FScrollerSize[0] > 0 && hs) ? hb.Bottom : top;
            vb = TRect{C.Left, vt, C.Left + vb.Width(), std::max(vt, C0.Bottom + a)};
        }
    }
    const Int32 ranges[2] = {rH, rV};
    const TRect bounds[2] = {hb, vb};
    for (Int32 axis = 0; axis < 2; ++axis) {
        TQuickScrollBoxScroller* s = FScrollers[axis];
        if (!s) continue;
        const Int32 r = std::max(0, ranges[axis]);
        const TNumBarOptions elastic = nbElastic | nbAutoElastic;
        // The elastic flags are set before the range, because SetRangeEx reads nbAutoElastic when
        // it adds the overshoot margins.
        s->SetOptions((FScrollOptions & sbElastic) ? (s->Options() | elastic) : (s->Options() & ~elastic));
        s->SetRange(0, r);
        s->SetBoundsRect(bounds[axis]);
        const Int32 L = axis == 0 ? s->Width() : s->Height();
        const Int32 size = FScrollerSize[axis];
        // The bar must be longer than one and a half times its thickness. At 17 pixels it shows
        // from a length of 26.
        s->SetVisible(r > 0 && size > 0 && L > 1.5 * size);
        s->SetInertiaTime((FScrollOptions & sbInertia) ? 1500 : 0);
        if (FScrollOptions & sbPages) {
            TNumBarOptions o = s->Options() | nbPages;
            o = (FScrollOptions & sbEndless) ? (o | nbEndless) : (o & ~TNumBarOptions(nbEndless));
            s->SetOptions(o);
            TRect inner;
            s->GetInnerRect(inner);
            // A page is the bar's inner length along its axis.
            const Int32 page = std::max(1, axis == 0 ? inner.Width() : inner.Height());
            s->SetLineSize(page);
            s->SetPageSize(page);
        } else {
            s->SetOptions(s->Options() & ~TNumBarOptions(nbPages));
            // At most half the bar for each arrow, so that both fit. A 30 pixel bar with size 17
            // gets arrows of 15.
            s->SetArrowsWidth(std::min(std::max(4, size), L / 2));
            s->SetLineSize(32);
            s->SetPageSize(128);
        }
        OnAdjustScroller(this, s);
    }
    // Only the existence of a bar is tested, not its visibility, so a hidden bar still reserves
    // its space. Sides without a bar keep their padding.
    if (FScrollOptions & sbAutoPadding) {
        if (FScrollOptions & sbReversedPosition)
            Padding()->SetMargins(vs ? vs->Left() + vs->Width() : Padding()->Left(),
                                  hs ? hs->Top() + hs->Height() : Padding()->Top(), Padding()->Right(),
                                  Padding()->Bottom());
        else
            Padding()->SetMargins(Padding()->Left(), Padding()->Top(), vs ? Width() - vs->Left() : Padding()->Right(),
                                  hs ? Height() - hs->Top() : Padding()->Bottom());
    }
}

// Bit 1 of Mask selects the horizontal bar and bit 2 the vertical one, so 3 sets both.
void TCustomVectorPanel::SetScrollerSize(Int32 Mask, Int32 Value) {
    if (Mask & 1) FScrollerSize[0] = Value;
    if (Mask & 2) FScrollerSize[1] = Value;
    UpdateScrollers();
    ApplyScrollerLook();
}

void TCustomVectorPanel::SetScrollerColor(TColor Value) {
    if (Value == FScrollerColor) return;
    FScrollerColor = Value;
    ApplyScrollerLook();
}

void TCustomVectorPanel::SetScrollerBtnStyle(Byte Value) {
    if (Value == FScrollerBtnStyle) return;
    FScrollerBtnStyle = Value;
    ApplyScrollerLook();
    // The button style decides whether the bars overlap the border, so their bounds have to be
    // computed again.
    UpdateScrollers();
}

void TCustomVectorPanel::SetScrollerStyle(Byte Value) {
    if (Value == FScrollerStyle) return;
    FScrollerStyle = Value;
    ApplyScrollerLook();
    UpdateScrollers();
}

void TCustomVectorPanel::Resize() {
    UpdateScrollers();
    TExtraQuickCustomControl::Resize();
}

// ---------------------------------------------------------------------------
// Content

bool TCustomVectorPanel::IsOpaqueScrollerStyle() const {
    return FScrollerStyle == ssDefault || FScrollerStyle == ssSimpleOpaque || FScrollerStyle == ssSoberOpaque;
}

bool TCustomVectorPanel::IsScrollerShown(Int32 Axis) {
    TQuickScrollBoxScroller* s = FScrollers[Axis & 1];
    return s && s->Visible();
}

// Looks at the range and not at visibility, so a bar hidden by a zero size can still be panned.
// MoveMin and MoveMax leave out the elastic margins that Min and Max include.
bool TCustomVectorPanel::CanScroll(Int32 Axis) {
    TQuickScrollBoxScroller* s = FScrollers[Axis & 1];
    return s && s->MoveMin() < s->MoveMax();
}

// The area below the caption, cut back by the bars that are shown. Reversed bars take from the top
// and left, the others from the bottom and right.
void TCustomVectorPanel::GetVisibleContentRect(TRect& R) {
    R = TRect{0, FCaptionRect.Bottom, Width(), Height()};
    if (FScrollOptions & sbReversedPosition) {
        if (IsScrollerShown(0)) R.Top = std::max(R.Top, FScrollers[0]->Top() + FScrollers[0]->Height());
        if (IsScrollerShown(1)) R.Left = std::max(R.Left, FScrollers[1]->Left() + FScrollers[1]->Width());
        return;
    }
    if (IsScrollerShown(0)) R.Bottom = std::min(R.Bottom, FScrollers[0]->Top());
    if (IsScrollerShown(1)) R.Right = std::min(R.Right, FScrollers[1]->Left());
}

// Opaque bars bound the content, while under the other styles it continues beneath the bars and
// they have to be repainted with it.
void TCustomVectorPanel::GetContentRect(TRect& R) {
    if (IsOpaqueScrollerStyle()) {
        GetVisibleContentRect(R);
        return;
    }
    R = TRect{0, FCaptionRect.Bottom, Width(), Height()};
}

void TCustomVectorPanel::InvalidateContent() {
    if (!HandleAllocated()) return;
    TRect r;
    GetContentRect(r);
    InvalidateQuickRect(this, r);
}

// ---------------------------------------------------------------------------
// Scrolling

void TCustomVectorPanel::ScrollerChanged(TObject* Sender) {
    // The extra test keeps a null Sender from matching a vertical bar that does not exist.
    const Int32 axis = Sender == FScrollers[1] && Sender ? 1 : 0;
    TQuickScrollBoxScroller* s = FScrollers[axis];
    if (!s || Sender != s) return;
    const Int32 pos = Round(s->GetDisplayPosition());
    // Old minus new, the direction in which the content moves. Scrolling from 100 to 130 gives
    // -30, so the content shifts left or up by 30.
    const Int32 delta = FPos[axis] - pos;
    // Stored before anything moves, so that a nested notification works out its delta from the new
    // offset and does not apply this one twice.
    FPos[axis] = pos;
    if (delta == 0) return;
    const Int32 dx = axis == 0 ? delta : 0, dy = axis == 1 ? delta : 0;
    bool others = false;
    for (Int32 i = 0; i < ControlCount() && !others; ++i)
        others = Controls(i) != FScrollers[0] && Controls(i) != FScrollers[1];
    // Mode 3 is taken on request through sbInvalidate, or when there are children that must stay
    // in place while the content moves.
    const Cardinal mode = ((FScrollOptions & sbInvalidate) || (!(FScrollOptions & sbScrollChildren) && others)) ? 3 : 1;
    TRect r;
    GetContentRect(r);
    bool repaintBars = false;
    // The content rectangle includes the strip under see-through bars. In mode 1 that strip is
    // left out of the scroll, and the bars are invalidated afterwards because the content behind
    // them has changed.
    if (mode == 1 && !IsOpaqueScrollerStyle()) {
        GetVisibleContentRect(r);
        repaintBars = true;
    }
    ScrollQuickRect(this, r, dx, dy, mode);
    if (repaintBars)
        for (TQuickScrollBoxScroller* b : FScrollers)
            if (b) b->Invalidate();
    if (FScrollOptions & sbScrollChildren) MoveChildren(this, dx, dy, 21);
    NudgeCursor();
}

void TCustomVectorPanel::SetScrollPos(Int32 Axis, Int32 Pos) {
    TQuickScrollBoxScroller* s = FScrollers[Axis & 1];
    if (!s) return;
    Pos = std::clamp(Pos, s->Min(), s->Max());
    // A form being loaded jumps to the position instead of gliding. Without a bar for the axis the
    // call has no effect.
    s->SetPositionEx(Pos, true, InState(csLoading) ? 0 : spSmooth);
}

void TCustomVectorPanel::SetScrollerPosition(Int32 Axis, Int32 Pos, Int32 Flags) {
    TQuickScrollBoxScroller* s = FScrollers[Axis & 1];
    if (!s) return;
    Pos = std::clamp(Pos, s->Min(), s->Max());
    if (InState(csLoading)) Flags &= ~(spSmooth | spTrackSpeed | spRelease);
    s->SetPositionEx(Pos, true, Flags);
}

// Q is in unscrolled content coordinates. With a visible span of 20 to 220 and FPos 100, content
// 120 to 320 shows. A rectangle from 300 to 350 scrolls to min(280, 130) = 130, which puts its end
// on the edge. One from 300 to 600 scrolls to min(280, 380) = 280, so its start wins when it does
// not fit.
void TCustomVectorPanel::ScrollIntoView(const TRect& Q) {
    if (!HandleAllocated()) return;
    TRect V;
    GetVisibleContentRect(V);
    const Int32 lo[2] = {Q.Left, Q.Top}, hi[2] = {Q.Right, Q.Bottom};
    const Int32 vlo[2] = {V.Left, V.Top}, vhi[2] = {V.Right, V.Bottom};
    for (Int32 a = 0; a < 2; ++a) {
        if (!CanScroll(a)) continue;
        // Either end lands exactly on its edge of the visible span.
        if (lo[a] < FPos[a] + vlo[a])
            SetScrollerPosition(a, lo[a] - vlo[a], spSmooth | spKeepInside);
        else if (hi[a] > FPos[a] + vhi[a])
            SetScrollerPosition(a, std::min(lo[a] - vlo[a], hi[a] - vhi[a]), spSmooth | spKeepInside);
    }
}

// Ends the glides at their targets and reports the last change, so the children reach their final
// places at once.
void TCustomVectorPanel::StopScrollerSmoothing() {
    for (TQuickScrollBoxScroller* s : FScrollers)
        if (s) s->StopSmoothing(true);
}

void TCustomVectorPanel::StopScrollerInertia() {
    if (!(FScrollOptions & sbInertia)) return;
    for (TQuickScrollBoxScroller* s : FScrollers)
        if (s) s->StopInertia();
}

void TCustomVectorPanel::AlignControls(TControl* AControl, TRect& Rect) {
    TExtraQuickCustomControl::AlignControls(AControl, Rect);
    // Runs after the inherited alignment, since the extent depends on where the children ended up.
    UpdateAutoExtent();
}

void TCustomVectorPanel::UpdateAutoExtent() {
    if (!(FScrollOptions & (sbAutoHMax | sbAutoVMax)) || InState(csLoading) || !QuickCanvasOf(this)) return;
    TRect b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    bool any = false;
    for (Int32 i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        // The bars themselves must not count, or their own edges would enlarge the extent they are
        // meant to scroll.
        if (c == FScrollers[0] || c == FScrollers[1] || !c->Visible()) continue;
        any = true;
        b.Right = std::max(b.Right, c->Left() + c->Width());
        b.Bottom = std::max(b.Bottom, c->Top() + c->Height());
    }
    // Child coordinates are already shifted, so adding FPos restores the unscrolled extent. A
    // right edge at 250, scrolled by 100 with a padding of 17, gives 367. No visible child gives
    // -1, which removes the bar.
    if (FScrollOptions & sbAutoHMax) SetScrollMax(0, any ? b.Right + FPos[0] + Padding()->Right() : -1);
    if (FScrollOptions & sbAutoVMax) SetScrollMax(1, any ? b.Bottom + FPos[1] + Padding()->Bottom() : -1);
}

// ---------------------------------------------------------------------------
// Pointer

bool TCustomVectorPanel::StartPan(TControl* Source, TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    if (FPanState != 0) return false;
    if (Button != mbMiddle && Button != mbX1 && Button != mbX2) return false;
    const bool h = CanScroll(0), v = CanScroll(1);
    if (!h && !v) return false;
    TPoint p{X, Y};
    if (Source && Source != this) p = MapControlPoint(this, Source, p);
    if (Button == mbMiddle) {
        // Inertia left over from an earlier throw would otherwise keep moving the content against
        // the pan.
        StopScrollerInertia();
        FPanState = 1;
        FPanStart = TPoint{p.X + FPos[0], p.Y + FPos[1]};
        SetQuickCapture(this);
        if (Screen) Screen->SetCursor(h && v ? crSizeAll : h ? crSizeWE : crSizeNS);
        return true;
    }
    // The extra buttons go to the vertical bar unless Alt is held or it cannot scroll, and then to
    // the horizontal one. If that cannot scroll either, the press is left unhandled.
    TQuickScrollBoxScroller* target = (v && !(Shift & ssAlt)) ? FScrollers[1] : h ? FScrollers[0] : nullptr;
    if (!target) return false;
    HandOverMouseButton(this, target, Button == mbX1 ? 3 : 4, Shift, p.X, p.Y);
    return true;
}

void TCustomVectorPanel::MouseUp(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    TExtraQuickCustomControl::MouseUp(Button, Shift, X, Y);
    if (FPanState != 1) return;
    // The release of any button ends the pan. The state is cleared before the bars and the capture
    // are released, so nested calls no longer see a pan.
    FPanState = 0;
    // KnobReleased lets each bar coast on, spring back or snap to a page, as after a drag of its
    // knob.
    for (Int32 a = 0; a < 2; ++a)
        if (CanScroll(a)) FScrollers[a]->KnobReleased();
    ReleaseQuickCapture(this);
    if (Screen) Screen->SetCursor(crDefault);
}

bool TCustomVectorPanel::DoMouseWheel(TShiftState Shift, Int32 WheelDelta, TPoint MousePos) {
    if (TExtraQuickCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    // Without any extent the wheel is reported as unhandled. Once there is one it counts as
    // handled even if neither bar can move.
    if (FMax[0] < 0 && FMax[1] < 0) return false;
    TQuickScrollBoxScroller* hs = FScrollers[0];
    // The vertical bar takes the wheel unless Alt is held or the wheel is horizontal. If it has no
    // range, the horizontal bar gets it.
    TQuickScrollBoxScroller* vs = FScrollers[1];
    if (vs && vs->Max() > 0 && !(Shift & (ssAlt | ssHorizontal)))
        vs->DoMouseWheel(Shift, WheelDelta, MousePos);
    else if (hs && hs->Max() > 0)
        hs->DoMouseWheel(Shift, WheelDelta, MousePos);
    return true;
}
