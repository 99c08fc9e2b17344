// How the scroll bar answers the user: presses on the track and the knob,
// the five drag modes, the arrows' auto-repeat, the keys and the wheel.
#include <algorithm>
#include <cmath>

#include "CommonQuickControls_Scroller.h"
#include "QuickControlHooks.h"
#include "QuickDispMetrics.h"
#include "QuickSysUtils.h"
#include "QuickTimers.h"
#include "TouchTools.h"

namespace {
// Falls back to DefaultDispMetrics when no metrics are found for C, so callers get a reference
// without testing for null.
const TDispMetrics& MetricsOf(TControl* C) {
    const TDispMetrics* m = GetDispMetrics(C);
    return m ? *m : *DefaultDispMetrics;
}
// Must list the same keys as the switch in KeyDown: a key stepped there but absent here would get
// no KnobReleased on its way up.
bool IsScrollKey(Word Key) {
    switch (Key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_INSERT: return true;
    default: return false;
    }
}
// Turns a point in the bar's coordinates into the packed client point that a mouse message to
// child C carries. The Word casts keep a negative coordinate from spilling into the other half.
LPARAM LocalPoint(TControl* C, Int32 X, Int32 Y) {
    return MAKELPARAM(static_cast<Word>(X - C->Left()), static_cast<Word>(Y - C->Top()));
}
// The wait before the second step is longer than the later ones, so that a short click makes a
// single step.
constexpr Int32 FirstRepeatDelay = 240, RepeatInterval = 30;
} // namespace

// ---------------------------------------------------------------------------
// Knob and arrows

Int32 TQuickScrollerHandle::HitPart(Int32 X, Int32 Y, TShiftState Shift) {
    // Returns 1 for the near end, 2 for the far end and 0 for the middle or a bar that cannot
    // select. The end zone is at most a third of the knob, which leaves a middle to drag by. At
    // scale 1 a 30 pixel knob has ends of 7 pixels for the mouse and 10 for touch. The far end is
    // tested first, so a knob one pixel long yields 2.
    TQuickScroller* bar = Bar();
    if (!bar || !(bar->Options() & nbCanSelect)) return 0;
    const bool h = bar->Orientation() == trHorizontal;
    const Int32 len = h ? Width() : Height(), p = h ? X : Y;
    const TDispMetrics& dm = MetricsOf(this);
    const Int32 e = std::min(std::max(1, len / 3), dm.ScaleInt((Shift & ssTouch) ? 24 : 7));
    if (p >= len - e) return 2;
    if (p < e) return 1;
    return 0;
}

void TQuickScrollerHandle::MouseDown(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    // Keeps the incremental branch of the bar's MouseMove from handing this press to an arrow.
    FPressedOnKnob = true;
    TQuickScroller* bar = Bar();
    if (!bar || bar->FDragMode != -1) return;
    const Int32 lw = MetricsOf(this).LineWidth;
    const Int32 along = bar->Orientation() == trHorizontal ? X : Y;
    // The offset is added to the pointer before PixelToValue. A sliding knob keeps the grabbed
    // spot under the pointer: with a line width of 1, a press 12 pixels into the knob gives -11.
    // Otherwise, or with Ctrl, the knob centres on the pointer.
    bar->FGrabOffset =
        (!(bar->Options() & nbSlideKnob) || (Shift & ssCtrl)) ? -bar->FKnobReduction / 2 : lw - along;
    bar->FPressPoint = TPoint{X + Left(), Y + Top()};
    bar->FLastAlong = bar->Along(X + Left(), Y + Top());
    bar->Press(Button, Shift, X + Left(), Y + Top(), HitPart(X, Y, Shift));
}

void TQuickScrollerHandle::MouseMove(TShiftState Shift, Int32 X, Int32 Y) {
    TQuickBtn::MouseMove(Shift, X, Y);
    TQuickScroller* bar = Bar();
    if (!bar || !(bar->Options() & nbCanSelect)) return;
    const bool h = bar->Orientation() == trHorizontal;
    switch (HitPart(X, Y, Shift)) {
    case 1: SetCursor(TCursor(h ? 200 : 202)); break;
    case 2: SetCursor(TCursor(h ? 201 : 203)); break;
    default: SetCursor(crDefault); break;
    }
}

void TQuickScrollerBtn::SetDown(bool Value) {
    // Compared before the base call so that only a real change of state starts or stops the
    // repeat. An odd Tag steps up, an even one down.
    if (Value != FDown)
        if (TQuickScroller* bar = Bar()) bar->ArrowPressed((Tag & 1) ? 1 : -1, Value);
    TQuickBtn::SetDown(Value);
}

void TQuickScrollerBtn::MouseDown(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    TQuickScroller* bar = Bar();
    // The left button works the arrow itself. Other buttons go to the bar in its own coordinates,
    // so an endless drag can also begin on top of an arrow.
    if (Button == mbLeft || !bar) {
        if (bar && bar->TabStop && bar->CanFocus()) bar->SetFocus();
        TQuickBtn::MouseDown(Button, Shift, X, Y);
        return;
    }
    UpdateHover(false);
    bar->MouseDown(Button, Shift, X + Left(), Y + Top());
}

void TQuickScrollerBtn::MouseUp(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    TQuickScroller* bar = Bar();
    // Holding an arrow is one gesture: the steps only move the value, and the release reports it
    // once, here.
    if (FDown && bar) bar->KnobReleased();
    TQuickBtn::MouseUp(Button, Shift, X, Y);
}

TQuickScrollerBtn* TQuickScroller::ShownArrow(Int32 Index) const {
    // A hidden arrow counts as none, so callers need just a null test.
    TQuickScrollerBtn* a = FArrows[Index & 1];
    return a && a->Visible() ? a : nullptr;
}

void TQuickScroller::ArrowPressed(Int32 Direction, bool Down) {
    const TNotifyEvent tick(this, &TQuickScroller::RepeatTick);
    if (Down) {
        // Set before StepArrow, which reads the direction from it.
        FRepeatDir = Direction;
        StepArrow();
        StartSharedTimer(FirstRepeatDelay, tick);
    } else if (FRepeatDir == Direction) {
        StopSharedTimer(tick);
        FRepeatDir = 0;
    }
}

void TQuickScroller::StepArrow() {
    // nbReversed flips the direction, and the sign of FLineSize has no say: at position 40 with a
    // line of 5, direction 1 leads to 45, or to 35 when reversed.
    const Int32 d = (FOptions & nbReversed) ? -FRepeatDir : FRepeatDir;
    SetPositionEx(FPosition + d * std::abs(FLineSize), true, spSmooth);
}

void TQuickScroller::RepeatTick(TObject*) {
    // The timer is shared, so its interval is shortened only while it still belongs to this bar's
    // repeat.
    if (SharedTimer && SharedTimer->OnTimer == TNotifyEvent(this, &TQuickScroller::RepeatTick))
        SharedTimer->SetInterval(RepeatInterval);
    StepArrow();
}

// ---------------------------------------------------------------------------
// Pointer

void TQuickScroller::MouseDown(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    TQuickBorderedControl::MouseDown(Button, Shift, X, Y);
    // A second button pressed during a drag is ignored, and without a visible knob there is
    // nothing to drag.
    if (FDragMode != -1 || !FKnobVisible) return;
    const Int32 lw = MetricsOf(this).LineWidth;
    if ((FOptions & nbSlideKnobOnly) && !(Shift & ssCtrl))
        FGrabOffset = lw + (FTrackStart + FKnobPos - lw) - Along(X, Y); // the knob stays
    else
        FGrabOffset = -FKnobReduction / 2; // the knob centres on the pointer
    FPressPoint = TPoint{X, Y};
    FLastAlong = Along(X, Y);
    // Marks the press as one on the track, which lets an incremental scroll hand it to an arrow.
    if (FKnob) FKnob->FPressedOnKnob = false;
    Press(Button, Shift, X, Y, -1);
    if ((Shift & ssTouch) && FKnob) FKnob->UpdateHover(true);
}

void TQuickScroller::Press(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y, Int32 Part) {
    if (Button == mbRight && PopupMenu()) return; // the context menu comes
    if (TabStop && CanFocus()) SetFocus();
    const Int32 lw = MetricsOf(this).LineWidth;
    if (Button == mbX1 || Button == mbX2) {
        // On a horizontal bar mbX1 means arrow 0 and mbX2 arrow 1; on a vertical bar they swap.
        const Int32 index = ((Button == mbX1) == (FOrientation == trVertical)) ? 1 : 0;
        if (TQuickScrollerBtn* a = ShownArrow(index)) {
            a->Perform(WM_LBUTTONDOWN, MK_LBUTTON, LocalPoint(a, X, Y));
            // With the capture on the arrow, the release reaches it and ends its repeat.
            SetQuickCapture(a);
        } else {
            // No arrow to hand the press to: one step its way.
            const Int32 d = (index ? 1 : -1) * ((FOptions & nbReversed) ? -1 : 1);
            SetPositionEx(FPosition + d * std::abs(FLineSize), true, spSmooth);
            KnobReleased();
        }
        return;
    }
    SetQuickCapture(this);
    const bool ctrl = Shift & ssCtrl;
    const bool selecting = FOptions & nbCanSelect;
    // A right press with Ctrl on a selecting bar selects; other right,
    // middle and Alt presses drag endlessly.
    const bool endless =
        Button == mbMiddle || (Shift & ssAlt) || (Button == mbRight && !(selecting && ctrl));
    // Selects the drag mode: 1 moves the position, 2 drags endlessly with a hidden pointer, 3
    // spans a new selection from the press point, 4 moves the near end of the selection and 5 the
    // far end. FDragMode is -1 while no drag runs.
    if (!selecting || (Part < 1 && !ctrl) || endless) {
        if (endless) {
            // If the hidden drag cannot start, the capture is given back and FDragMode stays -1,
            // so later moves do nothing.
            if (!BeginHiddenDrag(this, ClientToScreen(TPoint{X, Y}), Shift)) {
                ReleaseQuickCapture(this);
                return;
            }
            FDragValue = FPosition;
            if (FLinkedScroller) {
                FLinkedScroller->FDragValue = FLinkedScroller->FPosition;
            } else {
                // Without a linked bar the drag works on a centre and a length. The zoom is
                // computed from the starting length and the summed movement, so repeated rounding
                // does not build up.
                FZoomBase = FSelLength;
                FDragValue = FPosition + FSelLength / 2;
                FZoomAcc = 0;
            }
            FDragMode = 2;
        } else {
            FDragMode = 1;
        }
    } else if (Button == mbRight) {
        // Selects the whole move range at once; no drag follows, hence the release of the capture.
        SetSelection(FMoveMin, FMoveMax, true, spSmooth);
        ReleaseQuickCapture(this);
        return;
    } else if (ctrl) {
        // Both ends of a new selection are read from the bare pointer position, so no grab offset
        // applies.
        FGrabOffset = 0;
        FDragValue = PixelToValue(Along(X, Y));
        FDragMode = 3;
    } else {
        // Part 1 becomes mode 4 and part 2 mode 5. FDragValue holds the end that stays fixed.
        FDragMode = Part + 3;
        if (FDragMode == 4) {
            FDragValue = FPosition + FSelLength;
        } else {
            // Moves the reference from the start of the knob to its end. With a line width of 1, a
            // 40 pixel knob grabbed at 35 has offset -34, which becomes 4: the distance from the
            // pointer to the last pixel column or row.
            FGrabOffset += FKnobLength - 2 * lw;
            FDragValue = FPosition;
        }
    }
    if (!(FOptions & nbNotPressed) && FKnob) {
        FKnob->UpdateHover(true);
        FKnob->SetDown(true);
    }
    // The press counts as the first move, so a click on the track acts without any pointer
    // movement.
    MouseMove(Shift, X, Y);
}

void TQuickScroller::MouseMove(TShiftState Shift, Int32 X, Int32 Y) {
    TQuickBorderedControl::MouseMove(Shift, X, Y);
    if (FDragMode == -1) return;
    // A drag clamps at the ends instead of jumping round.
    const TNumBarOptions endless = FOptions & nbEndless;
    // Must be put back on each way out: after the switch, and before the early return that hands
    // the press to an arrow.
    FOptions &= ~TNumBarOptions(nbEndless);
    const Int32 P = Along(X, Y);
    switch (FDragMode) {
    case 1: {
        // Shift inverts the nbIncrementalScroll setting for as long as it is held.
        const bool incremental = ((FOptions & nbIncrementalScroll) != 0) != ((Shift & ssShift) != 0);
        if (incremental && FKnob && !FKnob->FPressedOnKnob) {
            const Int32 lw = MetricsOf(this).LineWidth;
            const Int32 W = Along(ClientWidth(), ClientHeight());
            const Int32 k0 = FTrackStart + FKnobPos - lw, k1 = k0 + FKnobLength;
            TQuickScrollerBtn* a0 = ShownArrow(0);
            TQuickScrollerBtn* a1 = ShownArrow(1);
            const Int32 s0 = a0 ? FArrowsWidth : 0, s1 = a1 ? W - FArrowsWidth : W;
            // Only the track between an arrow and the knob hands over. With a length of 200,
            // arrows of 23 and a knob from 80 to 120, pointer 50 picks arrow 0, 150 picks arrow 1,
            // and 100 picks none and moves the position instead.
            TQuickScrollerBtn* target = (P >= s0 && P < k0) ? a0 : (P >= k1 && P < s1) ? a1 : nullptr;
            if (target) {
                FOptions |= endless;
                // The arrow takes the press over and repeats toward the
                // pointer; the bar's own gesture ends here.
                EndDrag(Shift);
                target->Perform(WM_LBUTTONDOWN, MK_LBUTTON, LocalPoint(target, X, Y));
                SetQuickCapture(target);
                return;
            }
        }
        Double v;
        if (FOptions & nbReversed) {
            // A reversed bar moves by the pointer's distance since the last call, one unit per
            // pixel: going from 40 to 46 turns position 100 into 94.
            v = FPosition - (P - FLastAlong);
            FLastAlong = P;
        } else {
            v = PixelToValue(P + FGrabOffset);
        }
        SetPositionEx(v, true, spSmooth | spTrackSpeed);
        break;
    }
    case 2: {
        if (!ReadDragDelta()) break;
        const bool h = FOrientation == trHorizontal;
        const Double d1 = h ? HiddenDrag.DX : HiddenDrag.DY;
        Double d0 = h ? HiddenDrag.DY : HiddenDrag.DX;
        if (FLinkedScroller) {
            TQuickScroller* L = FLinkedScroller;
            // The cross axis drives the linked bar and the long axis this one, each at its own
            // FMoveSpeed. The sums are kept in FDragValue, so fractions of a unit add up even
            // where the stored position is rounded.
            L->FDragValue -= d0 * L->FMoveSpeed;
            L->SetPositionEx(L->FDragValue, true, spSmooth | spTrackSpeed);
            FDragValue -= d1 * FMoveSpeed;
            SetPositionEx(FDragValue, true, spSmooth | spTrackSpeed);
        } else if (FOptions & nbCanSelect) {
            // The cross axis zooms the selection around its centre.
            if (!h) d0 = -d0;
            FZoomAcc -= Int32(d0);
            // Each unit of FZoomAcc times FMoveSpeed doubles the length: a base of 10, speed 0.5
            // and a sum of 2 give 20, so half is 10. The clamp keeps exp2 finite, and FSelMin is
            // the shortest length.
            const Double half =
                std::max(FZoomBase * std::exp2(std::clamp(FZoomAcc * Double(FMoveSpeed), -1000.0, 1000.0)), FSelMin) / 2;
            // Ctrl holds the centre still for a pure zoom. Otherwise the pan speed follows the
            // selection's size, up to a quarter of the range.
            if (!(Shift & ssCtrl))
                FDragValue = std::clamp(FDragValue - d1 * std::min((FMax - FMin) / 4, half) * FMoveSpeed,
                                        FMin - half, FMax + half);
            // Keeps the selection inside the range. One longer than the range is centred on it,
            // which also avoids calling std::clamp with crossed limits: for 0 to 100 and a half of
            // 60, c is 50.
            const Double c = FMin + half <= FMax - half ? std::clamp(FDragValue, FMin + half, FMax - half)
                                                        : (FMin + FMax) / 2;
            SetSelection(c - half, c + half, true, FSmoothingTime < 0 ? spSmooth : 0);
        } else {
            FDragValue -= d1 * FMoveSpeed;
            SetPositionEx(FDragValue, true, spSmooth | spTrackSpeed);
        }
        break;
    }
    case 3: SetSelection(FDragValue, PixelToValue(P + FGrabOffset), true, spSmooth); break;
    case 4: {
        const Double V = PixelToValue(P + FGrabOffset);
        // The near end stops FSelMin short of the fixed one: with the far end at 80 and FSelMin 5
        // it gets no higher than 75.
        SetSelection(std::min(V, FDragValue - FSelMin), FDragValue, true, spSmooth);
        break;
    }
    case 5: {
        const Double V = PixelToValue(P + FGrabOffset);
        // The mirror case: with the near end fixed at 20 and FSelMin 5, the far end gets no lower
        // than 25.
        SetSelection(FDragValue, std::max(V, FDragValue + FSelMin), true, spSmooth);
        break;
    }
    }
    FOptions |= endless;
}

void TQuickScroller::EndDrag(TShiftState Shift) {
    // Remembered because FDragMode is cleared before the hidden drag is ended.
    const bool wasEndless = FDragMode == 2;
    if (FDragMode != -1) {
        // The linked bar took its own speed samples during the drag, so it needs its own release.
        if (wasEndless && FLinkedScroller) FLinkedScroller->KnobReleased();
        // Cleared before KnobReleased, so that an OnRelease handler which ends the drag again does
        // not release twice.
        FDragMode = -1;
        if (FKnob) {
            FKnob->FPressedOnKnob = false;
            FKnob->SetDown(false);
            if (Shift & ssTouch) FKnob->UpdateHover(false);
        }
        // Paints the final state before KnobReleased runs.
        if ((FOptions & nbUpdateOnChange) && HandleAllocated()) Update();
        KnobReleased();
    }
    ReleaseQuickCapture(this);
    if (wasEndless) EndHiddenDrag();
}

void TQuickScroller::MouseUp(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    TQuickBorderedControl::MouseUp(Button, Shift, X, Y);
    EndDrag(Shift);
}

// ---------------------------------------------------------------------------
// Keys and wheel

void TQuickScroller::KeyDown(Word& Key, TShiftState Shift) {
    TQuickBorderedControl::KeyDown(Key, Shift);
    Double v;
    switch (Key) {
    case VK_PRIOR: v = FPosition - FPageSize; break;
    case VK_NEXT: v = FPosition + FPageSize; break;
    case VK_END: v = FMax; break;
    case VK_HOME: v = FMin; break;
    case VK_LEFT: v = FPosition - std::abs(FLineSize); break;
    case VK_RIGHT: v = FPosition + std::abs(FLineSize); break;
    case VK_INSERT: v = (FMin + FMax) / 2; break;
    default: return;
    }
    SetPositionEx(v, true, spSmooth);
    // Marks the key as handled. Other keys return above with Key unchanged.
    Key = 0;
    // KnobReleased waits for the key to come up, so a held key forms one gesture; the flag lets a
    // loss of focus end it instead.
    FKeyStepPending = true;
}

void TQuickScroller::KeyUp(Word& Key, TShiftState Shift) {
    TQuickBorderedControl::KeyUp(Key, Shift);
    if (!IsScrollKey(Key)) return;
    FKeyStepPending = false;
    KnobReleased();
}

bool TQuickScroller::DoMouseWheel(TShiftState Shift, Int32 WheelDelta, TPoint) {
    Int64 N;
    // Paged bars and coarse lines, from a sixteenth of FMax, move one line per message. With FMax
    // 100 a line of 10 does so, while a line of 1 moves three for a delta of 120 at three lines
    // per notch. A positive N lowers the position.
    if ((FOptions & nbPages) || FLineSize >= FMax * 0.0625 || FLineSize < 0)
        N = WheelDelta > 0 ? 1 : WheelDelta < 0 ? -1 : 0;
    else
        N = Int64(WheelDelta) * (Mouse ? Mouse->WheelScrollLines() : 3) / 120;
    if (Shift & ssHorizontal) N = -N;
    SetPositionEx(FPosition - Double(N) * std::abs(FLineSize), true, spSmooth);
    if (N != 0)
        if (TQuickScrollerBtn* a = FArrows[N > 0 ? 0 : 1]) a->PulseFX(true);
    // A wheel has no release, so each message is a complete gesture.
    KnobReleased();
    return true;
}

// ---------------------------------------------------------------------------
// Messages and scaling

void TQuickScroller::Dispatch(TMessage& M) {
    switch (M.Msg) {
    // Asks a dialog to leave the arrow keys to the bar instead of moving the focus with them.
    case WM_GETDLGCODE: M.Result = DLGC_WANTARROWS; return;
    case WM_SETFOCUS:
        TQuickBorderedControl::Dispatch(M);
        if (TabStop) Invalidate();
        FKeyStepPending = false;
        return;
    case WM_KILLFOCUS:
        TQuickBorderedControl::Dispatch(M);
        if (TabStop) Invalidate();
        // The key-up will go to another window, so the pending gesture is finished here.
        if (FKeyStepPending) {
            FKeyStepPending = false;
            KnobReleased();
        }
        return;
    case WM_SIZE:
    case CM_ENABLEDCHANGED:
        TQuickBorderedControl::Dispatch(M);
        UpdateLayout();
        return;
    case CM_COLORCHANGED: {
        TQuickBorderedControl::Dispatch(M);
        // SetColor below can raise this message again; the flag stops the recursion.
        if (FApplyingColor) return;
        FApplyingColor = true;
        const Cardinal rgb = ColorToRGB(Color());
        SetColor(static_cast<TColor>(rgb));
        FColorShades.Init(rgb, 86);
        ApplyBtnStyle();
        FApplyingColor = false;
        return;
    }
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        if (FKnob) FKnob->UpdateHover(M.Msg == CM_MOUSEENTER);
        break;
    }
    TQuickBorderedControl::Dispatch(M);
}

void TQuickScroller::ChangeScale(Int32 M, Int32 D) {
    TQuickBorderedControl::ChangeScale(M, D);
    if (M == D || D == 0) return;
    const Int32 lw = MetricsOf(this).LineWidth;
    // The border line is taken out before scaling and added back unscaled: 23 with a line of 1 at
    // 144 to 96 gives 22 * 144 / 96 + 1 = 34.
    SetArrowsWidth(Int32(Int64(M) * (FArrowsWidth - lw) / D + lw));
    if (FOptions & nbArrowsOnly) {
        // A bar of arrows alone is as long as both arrows less the one line they share: two of 34
        // with a line of 1 make 67.
        if (FOrientation == trHorizontal) SetBounds(Left(), Top(), 2 * FArrowsWidth - lw, Height());
        else SetBounds(Left(), Top(), Width(), 2 * FArrowsWidth - lw);
    }
}
