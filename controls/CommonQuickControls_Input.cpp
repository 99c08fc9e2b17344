// The wheel's input and animations: press, drag, release, wheel and extra
// buttons; value smoothing and the highlight fade on the shared animation
// timer; touch drags and gestures.
#include <algorithm>
#include <cmath>

#include "AllTools.h"
#include "CommonQuickControls.h"
#include "QuickAnimTimer.h"
#include "QuickSysUtils.h"
#include "QuickTimers.h"
#include "TouchTools.h"

// Turns mouse, wheel, touch and gesture input into value changes, and animates the shown position
// and the highlight. FDragState ties the mouse and touch paths together: 0 is idle, 1 a hidden
// drag, 2 repeated stepping, 3 stepping by an extra button with the pointer held by a hidden drag,
// and -1 a touch drag. Drags call BeginMove, then MoveBy, and the end of the input decides whether
// OnRelease is due. Smoothing and highlight run as separate timer callbacks, which unregister
// themselves when they reach their end.
void TCustomWheel::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CM_CURSORCHANGED:
        // The control's own cursor, kept while a stepping cursor shows.
        if (!FStepCursorShown) FSavedCursor = Cursor();
        break;
    case CM_MOUSEENTER:
        if (M.LParam == 0) {
            FHover = Enabled();
            const HWND cap = GetCapture();
            if (FFXWhen == FX_OnOver &&
                (!cap || (Parent() && Parent()->HandleAllocated() && cap == Parent()->Handle())))
                StartFX(FHover);
        }
        break;
    case CM_MOUSELEAVE:
        if (M.LParam == 0) {
            FHover = false;
            if (FFXWhen == FX_OnOver) {
                Invalidate();
                StartFX(FPressed);
            }
            FRepeatDir = 0;
        }
        break;
    }
    TCustomSelector::Dispatch(M);
}

// ---- press, move, release

void TCustomWheel::MouseDown(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    if (GetQuickDragKind(this, Shift)) return;
    TCustomSelector::MouseDown(Button, Shift, X, Y);
    // A second button during a drag changes nothing, and a right press is left to the popup menu
    // if there is one.
    if (FDragState != 0 || (Button == mbRight && PopupMenu())) return;
    const bool hasDefault = FDefaultValue != NoValue;
    // FDragState is still 0 on this path, so MouseUp skips its drag ending and OnRelease.
    if (Button == mbMiddle || ((Shift & ssAlt) && hasDefault) ||
        (Button == mbLeft && (Shift & ssDouble) && (Shift & ssTouch) && hasDefault)) {
        // The real button release still raises OnMouseUp, once.
        ResetToDefault();
        ReleaseQuickCapture(this);
        return;
    }
    FIgnorePauses = (Shift & (ssShift | ssCtrl)) != 0;
    if (Button == mbRight || ((Shift & ssCtrl) && (FRepeatDir != 0 || IsKeyDown(VK_RCONTROL)))) {
        Int32 v = FValue;
        const Int32 found = ValueFromPoint(X, Y, v);
        // Bit 1 says that the point gave a value, bit 2 that the press goes on as a drag from
        // there. Without bit 2 the press is finished here; with it, the cleared FRepeatDir leads
        // into the drag branch below.
        if (found & 1) {
            SetValueEx(v, true);
            MouseMove(0, X, Y);
            FIgnorePauses = false;
            OnRelease(this);
            if (!(found & 2)) return;
            FFineShift = 0;
            FRepeatDir = 0;
        }
    }
    if (Button != mbLeft) SetQuickCapture(this);
    if (FIgnorePauses && GetPauseMarkState() > 0) RedrawValue();
    SetPressed(true);
    DragAccumulator = 0;
    if (Button == mbX1 || Button == mbX2) {
        const Int32 dir = Button == mbX1 ? -1 : 1;
        FRepeatDir = dir;
        // Shift adds 32 scaled units to the single step: at scale 1 mbX2 gives 33 and mbX1 gives
        // -33.
        if (Shift & ssShift) FRepeatDir += dir * Round(32 * TrueScale());
        // The 2 added below makes this state 3, which tells extra-button stepping from left-button
        // stepping.
        FDragState = 1;
        // Extra-button steps have no start value to stop at.
        FStartValue = NoValue;
    } else if ((Shift & ssShift) || ((Shift & ssTouch) && (Touch()->TabletOptions() & toPressAndHold))) {
        // Direction 0 selects the drag instead of stepping, wherever on the control the press
        // landed.
        FRepeatDir = 0;
    }
    const TPoint screen = ClientToScreen(TPoint{X, Y});
    if (FRepeatDir == 0) {
        if (!BeginHiddenDrag(this, screen, Shift)) {
            // FDragState is still 0, so MouseUp would not undo the press; it has to be taken back
            // here.
            SetPressed(false);
            FIgnorePauses = false;
            ReleaseQuickCapture(this);
            return;
        }
        if (FOptions & wwFixedMoveSpeed) HiddenDrag.Multiplier = 1;
        FDragState = 1;
        // A drag allows double clicks, which the reset by double tap needs. Stepping turns them
        // off, so that fast presses each arrive as an ordinary press.
        ControlStyle |= csDoubleClicks;
        BeginMove();
        // The linked wheel takes the movement across the axis in MouseMove, so it needs its own
        // start.
        if (FLinkedWheel) FLinkedWheel->BeginMove();
    } else {
        FIgnorePauses = true;
        FDragState += 2;
        ControlStyle &= ~csDoubleClicks;
        if (FDragState == 2) UpdateRepeatCursor();
        else BeginHiddenDrag(this, screen, Shift);
        Int32 interval = GetRepeatInterval(true);
        // The first step comes at once; the timer supplies the following ones.
        RepeatStep(interval);
        StartSharedTimer(interval, TNotifyEvent(this, &TCustomWheel::RepeatTick));
    }
    if (FFXWhen == FX_OnOver) StartFX(true);
}

void TCustomWheel::MouseMove(TShiftState Shift, Int32 X, Int32 Y) {
    if (GetQuickDragKind(this, Shift)) return;
    if (FDragState == 1) {
        if (ReadDragDelta()) {
            const Double ts = TrueScale();
            // Dividing by the scale makes a drag count the same at different display scales. A
            // horizontal axis swaps the two directions.
            Double along = HiddenDrag.DY / ts, across = -HiddenDrag.DX / ts;
            if (!AxisVertical()) std::swap(along, across);
            // With a linked wheel, sideways movement is input for that wheel and must not slow
            // this one. Touch and pen drags are not slowed here either.
            if (!(HiddenDrag.Shift & (ssTouch | ssPen)) && !FLinkedWheel) {
                // More than 12 pixels sideways make the drag finer: half the
                // speed every further 100 pixels.
                DragAccumulator += across;
                // The sum is signed, so moving back restores the speed. At 112 pixels a is 100 and
                // the drag runs at half speed, at 212 at a quarter.
                const Double a = std::fabs(DragAccumulator / HiddenDrag.Multiplier) - 12.0;
                if (a > 0) along *= std::pow(2.0, -a / 100);
            }
            MoveBy(along, Shift);
            if (FLinkedWheel) FLinkedWheel->MoveBy(across, Shift);
        }
    } else if (FDragState == 0 || FDragState == 2) {
        // While stepping, the direction follows the pointer. State 3 is left out, because there
        // the button sets the direction.
        FRepeatDir = GetIncStep(AxisVertical() ? Y : X);
        UpdateRepeatCursor();
    }
    TCustomSelector::MouseMove(Shift, X, Y);
}

void TCustomWheel::MouseUp(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    if (GetQuickDragKind(this, Shift)) return;
    // A touch drag has state -1 and is ended by DoTouch, not by a mouse release.
    if (FDragState > 0) {
        EndHiddenDrag();
        // States 2 and 3 run the repeat timer, which would go on stepping if it were not stopped
        // here.
        if (FDragState >= 2) {
            FRepeatDir = 0;
            UpdateRepeatCursor();
            StopSharedTimer(TNotifyEvent(this, &TCustomWheel::RepeatTick));
        }
        if (FOptions & wwDelayedChange) StopSharedTimer(TNotifyEvent(this, &TCustomWheel::DelayedReleaseTick));
        // Stepping and wwNeedRelease report the release in any case; a plain drag does so if the
        // value differs from its start.
        if (FDragState >= 2 || (FOptions & wwNeedRelease) || FValue != FStartValue) OnRelease(this);
        SetPressed(false);
        FDragState = 0;
        if (FIgnorePauses && GetPauseMarkState() > 0) RedrawValue();
        FIgnorePauses = false;
        SetMouseButton(FMouseButton);
        // The highlight stays while a mouse pointer is still over the control. After a touch it
        // fades wherever the finger was lifted.
        const bool over = X >= 0 && Y >= 0 && X < Width() && Y < Height();
        if (FFXWhen == FX_OnOver && ((Shift & ssTouch) || !over)) StartFX(false);
        ReleaseQuickCapture(this);
    }
    TCustomSelector::MouseUp(Button, Shift, X, Y);
}

void TCustomWheel::UpdateRepeatCursor() {
    const bool v = AxisVertical();
    if (FRepeatDir == 0) {
        if (!FStepCursorShown) return;
        // Cleared before SetCursor, so that Dispatch sees the control's own cursor coming back.
        FStepCursorShown = false;
        SetCursor(FSavedCursor);
        return;
    }
    const TCursor c = FRepeatDir < 0 ? (v ? crStepDown : crStepLeft) : (v ? crStepUp : crStepRight);
    // Set before SetCursor, which raises CM_CURSORCHANGED; Dispatch would otherwise save the
    // stepping cursor as the control's own.
    FStepCursorShown = true;
    SetCursor(c);
}

bool TCustomWheel::DoMouseWheel(TShiftState Shift, Int32 WheelDelta, TPoint) {
    if (FDragState != 0 || GetCapture()) return true;
    Int32 dir = WheelDelta < 0 ? -1 : 1;
    if (!FVertical) dir = -dir;
    // A horizontal turn steps the other way, as the other controls do.
    if (Shift & ssHorizontal) dir = -dir;
    if (Shift & ssAlt) {
        StepToPause(dir);
    } else {
        // A turn moves 8 units, or 4 with Ctrl. Shift multiplies by FWheelMult, and Ctrl wins when
        // both are held.
        Int32 units = 8 * dir;
        if (Shift & ssCtrl) units /= 2;
        else if (Shift & ssShift) units *= FWheelMult;
        StepBy(units);
    }
    // A wheel turn has no release of its own, so it counts as a finished change at once.
    OnRelease(this);
    return true;
}

// ---- value smoothing

void TCustomWheel::SetVisualPos(Double Pos) {
    FVisualPos = Pos;
    RedrawValue();
}

void TCustomWheel::UpdateVisual() {
    const Double target = ValueFraction();
    if (FVisualPos == target) return;
    // The callback reads the target anew at each tick, so a value that changes during the movement
    // simply redirects it.
    if ((FOptions & wwSmoothing) && SmoothingFactor > 0 && !IsPaintSuppressed(this)) {
        // Drawn at once when the timer takes no method.
        if (AddAnimCallback(AnimMethod<&TCustomWheel::SmoothTick>(this), false)) return;
    }
    SetVisualPos(target);
}

void TCustomWheel::StopSmoothing() {
    // Jumps to the value if the callback was really registered; an idle wheel is not redrawn.
    if (AnimTimer && RemoveAnimCallback(AnimMethod<&TCustomWheel::SmoothTick>(this))) SetVisualPos(ValueFraction());
}

void TCustomWheel::SmoothTick() {
    const Int32 n = AnimTimerElapsedTicks();
    // Makes up for several elapsed ticks in one call, so a late timer does not slow the movement.
    for (Int32 i = 0; i < n; ++i) {
        Double d = ValueFraction() - FVisualPos;
        // From 0.95 to 0.05 the difference is -0.9; subtracting its rounded value -1 leaves 0.1,
        // across the end of the circle.
        if (FOptions & wwEndless) d -= Round(d); // the shorter way round
        // Each step covers a fraction of the rest and would never quite arrive, so a small
        // remainder is closed by a jump.
        if (std::fabs(d) < 0.0005) {
            StopSmoothing();
            return;
        }
        const Double p = FVisualPos + d * AnimSmoothingCoef;
        if (FOptions & wwEndless) {
            // Brings the position back into 0 to 1: 1.02 becomes 0.02 and -0.02 becomes 0.98.
            const Double q = p + 1.0;
            SetVisualPos(q - std::floor(q));
        } else {
            SetVisualPos(std::clamp(p, 0.0, 1.0));
        }
    }
}

// ---- highlight

void TCustomWheel::SetPressed(bool Value) {
    if (Value == FPressed) return;
    FPressed = Value;
    // FX_OnOver without blinking is left out here; the mouse and touch methods start that fade
    // themselves.
    if (FFXWhen != FX_OnDemand && (FFXWhen == FX_OnPress || FFXBlink != FX_NoBlink)) StartFX(Value);
}

void TCustomWheel::StartFX(bool On) {
    // A wheel shown as disabled cannot light up, but a highlight already on may still fade out.
    if ((On && (FOptions & wwShowDisabled)) || On == FFXOn) return;
    FFXOn = On;
    // Without animations the level jumps to its end, and the first FXTick then finds nothing left
    // to fade and unregisters.
    if (FancyAnimations < 1) FFXLevel = On ? 1.0f : 0.0f;
    if (!AddAnimCallback(AnimMethod<&TCustomWheel::FXTick>(this), true)) {
        // Without the timer the fade cannot run: show its end at once.
        RemoveAnimCallback(AnimMethod<&TCustomWheel::FXTick>(this));
        FFXLevel = On ? 1.0f : 0.0f;
        RedrawValue();
    }
}

void TCustomWheel::FXTick() {
    const TAnimMethod self = AnimMethod<&TCustomWheel::FXTick>(this);
    if (FFXOn) {
        // The distance to 1 shrinks by the decay factor: with a factor of 0.9, a level of 0.5
        // becomes 0.55.
        FFXLevel = static_cast<Single>((FFXLevel - 1.0) * AnimTimerDecay(300) + 1.0);
        // Two limits: a blinking highlight turns round here, while a steady one goes on to the
        // closer limit, where it is set to 1 and stops.
        if (FFXLevel >= 0.984375f) {
            // Blinking on press pulses while pressed, blinking on hover while
            // not pressed.
            const bool turn = FFXBlink != FX_NoBlink &&
                              (FFXWhen == FX_OnDemand || (FFXBlink == FX_BlinkOnPress ? FPressed : !FPressed));
            if (turn) {
                // Flipped directly rather than through StartFX, as the callback is already
                // registered and has to stay so.
                FFXOn = false;
            } else if (FFXLevel >= 0.99951171875f) {
                FFXLevel = 1.0f;
                RemoveAnimCallback(self);
            }
        }
    } else {
        FFXLevel = static_cast<Single>(FFXLevel * AnimTimerDecay(900));
        if (FFXLevel <= 0.015625f) {
            // At the low end the pulse rises again while the control shows enabled and is hovered
            // or pressed as its mode asks. Otherwise the level falls on to 0 and the callback
            // ends.
            if (ShowsEnabled() && ((FFXBlink == FX_BlinkOnOver && FHover) || (FPressed && FFXWhen != FX_OnDemand))) {
                FFXOn = true;
            } else if (FFXLevel <= 0.00048828125f) {
                FFXLevel = 0.0f;
                RemoveAnimCallback(self);
            }
        }
    }
    RedrawValue();
}

// ---- touch and gestures

void TCustomWheel::DoTouch() {
    TCustomSelector::DoTouch();
    TTouchPoint* t = TouchEngine ? TouchEngine->GetPoint(0) : nullptr;
    // Further fingers are ignored, so they cannot disturb the drag of the first.
    if (!t || !t->IsPrimary()) return;
    if (t->IsDown()) {
        if (FDragState != 0) return;
        if (IsKeyDown(VK_MENU) && FDefaultValue != NoValue) {
            ResetToDefault();
            return;
        }
        t->Restart();
        SetPressed(true);
        // This state keeps the mouse methods out: MouseDown returns, and MouseMove and MouseUp
        // have no branch for it.
        FDragState = -1;
        BeginMove();
        if (FLinkedWheel) FLinkedWheel->BeginMove();
        FTouchLastX = t->X;
        FTouchLastY = t->Y;
        if (FFXWhen == FX_OnOver) StartFX(true);
        return;
    }
    // Movement or release of a touch that started no drag here, for example after a reset, is
    // ignored.
    if (FDragState != -1) return;
    if (t->IsUp()) {
        if (FValue != FStartValue || (FOptions & wwNeedRelease)) OnRelease(this);
        SetPressed(false);
        FDragState = 0;
        if (FFXWhen == FX_OnOver) StartFX(false);
        return;
    }
    const Double k = 2.0 / TrueScale();
    // Measured from the last position, which is stored right after. At scale 1, a finger moving up
    // by 10 pixels counts as 20, twice its path.
    Double along = (Double(FTouchLastY) - t->Y) * k, across = (Double(t->X) - FTouchLastX) * k;
    FTouchLastX = t->X;
    FTouchLastY = t->Y;
    if (!AxisVertical()) std::swap(along, across);
    Single dx, dy;
    if (!FLinkedWheel && t->GetDelta(dx, dy)) {
        // The slow-down follows the movement across the control's own axis.
        const Double a = std::fabs(AxisVertical() ? dx : dy) - 12.0;
        // Gentler than with the mouse: the speed halves for every 200 beyond the first 12.
        if (a > 0) along *= std::pow(2.0, -a / 200);
    }
    MoveBy(along, ssTouch);
    if (FLinkedWheel) FLinkedWheel->MoveBy(across, ssTouch);
}

void TCustomWheel::DoGesture(const TGestureEventInfo& E, bool& Handled) {
    // Other gestures return with this value and stay unhandled.
    Handled = false;
    if (E.GestureID == igiTwoFingerTap) {
        ResetToDefault();
        Handled = true;
        return;
    }
    if (E.GestureID != igiZoom && E.GestureID != igiRotate) return;
    Handled = true;
    if (E.Flags & gfBegin) {
        SetPressed(true);
        BeginMove();
        // Holds the last distance or angle during the gesture. A zoom starts from the finger
        // distance at hand, a turn from 0.
        DragAccumulator = E.GestureID == igiZoom ? Double(E.Distance) : 0.0;
        return;
    }
    if (E.GestureID == igiZoom) {
        // Half a unit for each step of distance: fingers spreading from 200 to 230 move the value
        // by 15.
        MoveBy((E.Distance - DragAccumulator) * 0.5, 0);
        DragAccumulator = E.Distance;
    } else {
        // A turn clockwise (negative radians) raises the value: a radian counts
        // as 64 pixels of drag.
        MoveBy((DragAccumulator - E.Angle) * 64, 0);
        DragAccumulator = E.Angle;
    }
    // Checked after the move, so that the last piece of the gesture still counts in the comparison
    // with the start value.
    if (E.Flags & gfEnd) {
        if (FValue != FStartValue || (FOptions & wwNeedRelease)) OnRelease(this);
        SetPressed(false);
    }
}
