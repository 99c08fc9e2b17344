// The value controls' unit level (hidden-cursor drag, "High Visibility"),
// the selector base and the wheel's value model. The wheel's input and
// animations are in CommonQuickControls_Input.cpp, the vector base and the
// label in their own files.
#include "CommonQuickControls.h"

#include <algorithm>
#include <cmath>

#include "AllTools.h"
#include "GUISettings.h"
#include "QuickAnimTimer.h"
#include "QuickTimers.h"
#include "VistaUtil.h"

// Runs the one hidden-cursor drag of the process and turns its movement into the values of knobs
// and faders. BeginHiddenDrag fixes the warp area and hides the cursor, ReadDragDelta yields
// movement, and EndHiddenDrag restores the cursor. HiddenDrag carries the state between them, so
// each successful begin needs its end. In the wheel, BeginMove must set FDragPos before MoveBy
// adds to it. Drags and steps then pass through SetValueFromDrag, which wraps endless ranges, and
// SetValueEx, which clamps, stores and notifies.
THiddenDrag HiddenDrag;
Double DragAccumulator = 0;

namespace {
// Inset of the warp area from the monitor's edges, pixels.
constexpr Int32 WarpInset = 32;

// Must read in the same coordinate space as PlaceCursor writes, or a warp would show up as
// movement. The plain call is used where the physical one is absent.
bool ReadCursor(POINT& P) {
    return VistaUtil::GetPhysicalCursorPos ? VistaUtil::GetPhysicalCursorPos(&P) != FALSE : GetCursorPos(&P) != FALSE;
}

bool PlaceCursor(TPoint P) {
    return VistaUtil::SetPhysicalCursorPos ? VistaUtil::SetPhysicalCursorPos(P.X, P.Y) != FALSE
                                           : SetCursorPos(P.X, P.Y) != FALSE;
}

// The walk goes on to the root and keeps the last windowed control it meets, so the outermost one
// wins. A null Control gives null.
TWinControl* TopWindowedParent(TControl* Control) {
    TWinControl* top = Control ? dynamic_cast<TWinControl*>(Control) : nullptr;
    for (TControl* c = Control; c; c = c->Parent())
        if (auto* w = dynamic_cast<TWinControl*>(c)) top = w;
    return top;
}

bool CursorClip(RECT& R) { return GetClipCursor(&R) != FALSE; }
} // namespace

bool BeginHiddenDrag(TControl* Control, TPoint ScreenPoint, TShiftState Shift) {
    if (HiddenDrag.Running()) return false;
    POINT p{ScreenPoint.X, ScreenPoint.Y};
    // The caller's point is logical while the drag works in physical pixels, so it is converted
    // through the outermost window, if that has a handle.
    if (VistaUtil::LogicalToPhysicalPoint) {
        TWinControl* top = TopWindowedParent(Control);
        if (top && top->HandleAllocated()) VistaUtil::LogicalToPhysicalPoint(top->Handle(), &p);
    }
    // The warp area: the monitor under the point within the cursor clip;
    // without a monitor there, the cursor clip alone.
    RECT clip{};
    const bool hasClip = CursorClip(clip);
    TRect area{};
    bool found = false;
    if (HMONITOR m = MonitorFromPoint(p, MONITOR_DEFAULTTONULL)) {
        MONITORINFO mi{};
        mi.cbSize = sizeof(mi);
        if (GetMonitorInfoW(m, &mi)) {
            area = TRect{mi.rcMonitor.left, mi.rcMonitor.top, mi.rcMonitor.right, mi.rcMonitor.bottom};
            if (hasClip)
                area = TRect{std::max<Int32>(area.Left, clip.left), std::max<Int32>(area.Top, clip.top),
                             std::min<Int32>(area.Right, clip.right), std::min<Int32>(area.Bottom, clip.bottom)};
            found = true;
        }
    }
    if (!found && hasClip) {
        area = TRect{clip.left, clip.top, clip.right, clip.bottom};
        found = true;
    }
    // The margin lets the cursor cross the area's edge and be seen there before the screen edge
    // stops it and movement is lost. A 1920 x 1080 monitor at the origin gives 32..1888 by
    // 32..1048.
    area = TRect{area.Left + WarpInset, area.Top + WarpInset, area.Right - WarpInset, area.Bottom - WarpInset};
    // Without a warp area that has room the drag cannot run; the cursor has
    // not been hidden yet.
    if (!found || area.Right <= area.Left || area.Bottom <= area.Top) return false;
    // ShowCursor keeps a counter, so this call must be matched by exactly one ShowCursor(TRUE),
    // the one in EndHiddenDrag.
    ShowCursor(FALSE);
    // Storing a real Start.X is what makes Running() true.
    HiddenDrag.Start = HiddenDrag.Last = TPoint{p.x, p.y};
    HiddenDrag.Shift = Shift;
    HiddenDrag.Multiplier = (Shift & (ssTouch | ssPen)) ? 3 : 1;
    HiddenDrag.DX = HiddenDrag.DY = 0;
    HiddenDrag.Clip = area;
    return true;
}

bool ReadDragDelta() {
    HiddenDrag.DX = HiddenDrag.DY = 0;
    if (!HiddenDrag.Running()) return false;
    POINT c;
    if (!ReadCursor(c)) return false;
    // Last minus cursor: movement to the left or upward counts as positive. The 64-bit arithmetic
    // keeps the tripled touch distance from overflowing.
    const Int64 dx = (Int64(HiddenDrag.Last.X) - c.x) * HiddenDrag.Multiplier;
    const Int64 dy = (Int64(HiddenDrag.Last.Y) - c.y) * HiddenDrag.Multiplier;
    HiddenDrag.Last = TPoint{c.x, c.y};
    // Only a mouse cursor is warped; touch and pen positions are left alone.
    if (!(HiddenDrag.Shift & (ssTouch | ssPen))) {
        const TRect& k = HiddenDrag.Clip;
        TPoint& l = HiddenDrag.Last;
        // The jump is one full area width and goes into Last as well, so the next read does not
        // count it. In an area of 32..1888 a cursor at 1890 moves to 34, and the next delta is
        // measured from 34.
        if (l.X < k.Left) l.X += k.Width();
        else if (l.X > k.Right) l.X -= k.Width();
        if (l.Y < k.Top) l.Y += k.Height();
        else if (l.Y > k.Bottom) l.Y -= k.Height();
        if ((l.X != c.x || l.Y != c.y) && !PlaceCursor(l)) {
            // The cursor did not move, so Last returns to its true position. This read's movement
            // is dropped, as DX and DY are still zero.
            l = TPoint{c.x, c.y};
            return false;
        }
    }
    HiddenDrag.DX = static_cast<Int32>(Clamp64(dx, -0x40000000, 0x40000000));
    HiddenDrag.DY = static_cast<Int32>(Clamp64(dy, -0x40000000, 0x40000000));
    return true;
}

bool EndHiddenDrag() {
    if (!HiddenDrag.Running()) return false;
    // Placed before it is shown, so the cursor does not appear where the drag ended.
    if (!(HiddenDrag.Shift & (ssTouch | ssPen))) PlaceCursor(HiddenDrag.Start);
    ShowCursor(TRUE);
    // Marks the drag as ended. A second call then returns early and the cursor counter stays
    // balanced.
    HiddenDrag.Start = TPoint{NoValue, 0};
    HiddenDrag.DX = HiddenDrag.DY = 0;
    return true;
}

void ReadHighVisibility() { HighVisibilityOn = ReadGUISetting(L"High Visibility", HighVisibilityOn ? 1 : 0) != 0; }

void InitCommonQuickControls() {
    ReadHighVisibility();
    HiddenDrag = THiddenDrag{};
    RECT clip{};
    if (CursorClip(clip))
        HiddenDrag.Clip = TRect{clip.left + WarpInset, clip.top + WarpInset, clip.right - WarpInset, clip.bottom - WarpInset};
}

void FinalizeCommonQuickControls() {
    EndHiddenDrag();
    // The drop-down selectors' shared menu goes before the application that owns it.
    if (ComboMenu) ComboMenu->Free();
}

// ---------------------------------------------------------------------------
// TCustomSelector

TCustomSelector::TCustomSelector(TComponent* AOwner) : TQuickGraphicControl(AOwner) {}

void TCustomSelector::SetDefaultValue(Int32 Value) { FDefaultValue = Value; }

// FValue is not touched here, so it can lie outside the new range until the next SetValueEx. An
// empty or inverted range gives an inverse of 0 instead of a division by zero.
Int64 TCustomSelector::SetRange(Int32 Index, Int32 Value) {
    if (Index == 0) FMin = Value;
    else FMax = Value;
    const Int64 span = Int64(FMax) - FMin;
    FRangeInv = span > 0 ? 1.0 / Double(span) : 0.0;
    return span;
}

void TCustomSelector::SetHighVisibility(THighVisibilityMode Mode) { FHighVisibility = Mode; }

void TCustomSelector::ResetToDefault() {
    if (FDefaultValue == NoValue) return;
    SetValueEx(FDefaultValue, true);
    OnRelease(this);
}

// ---------------------------------------------------------------------------
// TCustomWheel: the value model

TCustomWheel::TCustomWheel(TComponent* AOwner) : TCustomSelector(AOwner) {
    SetQuickFlags(FQuickFlags | qfBuffered);
    FWidth = FHeight = 29;
    // Set directly, so the two inverses below must agree with it. They are equal because wwEndless
    // is off at this point.
    FMax = 65536;
    FRangeInv = 1.0 / 65536;
    FRangeInvW = 1.0 / 65536;
    SetParentColor(true);
    Touch()->InteractiveGestures = igZoom | igRotate | igTwoFingerTap;
    Touch()->InteractiveGestureOptions = igoParentPassthrough;
    Touch()->SetTabletOptions(toPressAndHold);
    UpdateOutsideRect();
}

void TCustomWheel::BeforeDestruction() {
    // A press is ended first, through the normal release path, while the object is still whole.
    if (FPressed) MouseUp(mbLeft, 0, 0, 0);
    // A drag or stepping that the release did not end (a touch drag, a
    // refused press) must not keep the cursor hidden.
    if (FDragState > 0) EndHiddenDrag();
    // The shared timer and the animation callbacks refer to this object and must not outlive it.
    StopSharedTimerFor(this);
    RemoveAnimCallbacksOf(this);
    if (FLinkedWheel) FLinkedWheel->RemoveFreeNotification(this);
    FLinkedWheel = nullptr;
    TCustomSelector::BeforeDestruction();
}

void TCustomWheel::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomSelector::Notification(AComponent, Operation);
    // The linked wheel is being destroyed; forgetting it here prevents a dangling pointer.
    if (Operation == opRemove && AComponent == FLinkedWheel) FLinkedWheel = nullptr;
}

void TCustomWheel::SetLinkedWheel(TCustomWheel* Value) {
    // A link to itself counts as no link.
    if (Value == this) Value = nullptr;
    if (Value == FLinkedWheel) return;
    if (FLinkedWheel) FLinkedWheel->RemoveFreeNotification(this);
    FLinkedWheel = Value;
    if (Value) Value->FreeNotification(this);
}

void TCustomWheel::Loaded() {
    TCustomSelector::Loaded();
    // Done after loading, when Min and Max are final. A range of 0..32 is still small; 0..33 gets
    // smoothing.
    if (!IsSmallRange()) FOptions |= wwSmoothing;
    UpdateVisual();
}

void TCustomWheel::UpdateOutsideRect() {
    TCustomSelector::UpdateOutsideRect();
    // Grows what the base call left in FOutsideRect, so the base must run first.
    FOutsideRect = TRect{FOutsideRect.Left - FHotSideX, FOutsideRect.Top - FHotSideY, FOutsideRect.Right + FHotSideX,
                         FOutsideRect.Bottom + FHotSideY};
}

void TCustomWheel::ChangeScale(Int32 M, Int32 D) {
    if (M != D && D != 0) {
        // Scaled before the base call, so that an outside rectangle computed during it already
        // uses the new margins. MulDiv rounds: 5 at 144/96 becomes 8.
        FHotSideX = MulDiv(FHotSideX, M, D);
        FHotSideY = MulDiv(FHotSideY, M, D);
    }
    TCustomSelector::ChangeScale(M, D);
    UpdateOutsideRect();
}

void TCustomWheel::SetHotSideX(Int32 Value) {
    FHotSideX = Value;
    UpdateOutsideRect();
    if (Parent()) InvalidatePaintList(Parent());
}

void TCustomWheel::SetHotSideY(Int32 Value) {
    FHotSideY = Value;
    UpdateOutsideRect();
    if (Parent()) InvalidatePaintList(Parent());
}

void TCustomWheel::SetDefaultValue(Int32 Value) {
    TCustomSelector::SetDefaultValue(Value);
    // With wwPause the default value replaces the whole pause list. Without a default the list
    // stays as it is.
    if ((FOptions & wwPause) && Value != NoValue) SetPauses({Value});
}

Int64 TCustomWheel::SetRange(Int32 Index, Int32 Value) {
    const Int64 span = TCustomSelector::SetRange(Index, Value);
    // An endless range has one more step than Max - Min, as Max and Min are neighbours on the
    // circle. For 0..359 the divisor is 360, so 359 does not fall on the full turn.
    const Int64 top = RangeTop() - FMin;
    FRangeInvW = top > 0 ? 1.0 / Double(top) : 0.0;
    return span;
}

void TCustomWheel::SetValueEx(Int32 Value, bool Notify) {
    // Min is applied before Max, so Max wins in an inverted range.
    if (Value < FMin) Value = FMin;
    if (Value > FMax) Value = FMax;
    if (Value != FValue) {
        FValue = Value;
        // The value is stored and shown before OnChange, so a handler reads the new one.
        UpdateVisual();
        if (Notify) OnChange(this);
    } else {
        UpdateVisual();
    }
}

void TCustomWheel::SetValueFromDrag(Int64 V, bool Notify, bool AllowSmooth) {
    if (FOptions & wwEndless) {
        const Int64 r = Int64(FMax) - FMin + 1;
        // The remainder of a negative number is negative in C++, hence the second step. In 0..359,
        // -10 gives -10, then 350.
        if (r > 0) V = ((V - FMin) % r + r) % r + FMin;
    }
    const Int32 v = static_cast<Int32>(Clamp64(V, INT32_MIN, INT32_MAX));
    if (AllowSmooth || !(FOptions & wwSmoothing)) {
        SetValueEx(v, Notify);
        return;
    }
    // The flag is off only during the call, and a handler of OnChange runs within that time.
    // Writing FOptions directly avoids the range update and repaint of SetOptions.
    FOptions &= ~wwSmoothing;
    SetValueEx(v, Notify);
    FOptions |= wwSmoothing;
}

void TCustomWheel::SetOptions(TWheelOptions Value) {
    if (Value == FOptions) return;
    const bool pauseChanged = ((Value ^ FOptions) & wwPause) != 0;
    FOptions = Value;
    if (pauseChanged) SetDefaultValue(FDefaultValue);
    // The bound stays the same; the call recomputes FRangeInvW, which depends on wwEndless.
    SetRange(0, FMin);
    Invalidate();
}

void TCustomWheel::SetMoveSpeed(Int32 Value) {
    // Zero or negative speeds would turn the pause zones inside out.
    FMoveSpeed = std::max<Int32>(Value, 1);
}

// The lower limit keeps the position units above zero, since MoveBy divides by them.
void TCustomWheel::SetSlowMotionDiv(Int32 Value) { FSlowMotionDiv = static_cast<Word>(std::clamp<Int32>(Value, 1, 256)); }

void TCustomWheel::SetMouseButton(TMouseButton Value) {
    FMouseButton = Value;
    // Fine mode is Ctrl or the opposite button to the one that drags; either is enough.
    FFineShift = Value == mbLeft ? (ssCtrl | ssRight) : (ssCtrl | ssLeft);
}

bool TCustomWheel::IsAtPause() const { return std::find(FPauses.begin(), FPauses.end(), FValue) != FPauses.end(); }

// Values must be in ascending order: MoveBy stops at the first pause it has not passed, and
// StepToPause takes the first match from either end.
void TCustomWheel::SetPauses(const std::vector<Int32>& Values) {
    FPauses = Values;
    Invalidate();
}

Double TCustomWheel::TrueScale() {
    TDispMetrics* m = GetDispMetrics(this);
    const Double s = m ? m->TrueScale : 1.0;
    // A positive result is guaranteed because RepeatStep divides by it.
    return s > 0 ? s : 1.0;
}

// ---- drag

void TCustomWheel::BeginMove() {
    FStartValue = FValue;
    // FDragPos runs on a longer axis than ValueToPos, on which each pause at or below the value
    // adds one zone. With the default speeds and Min 0, a value is 64 units and a zone 2560, so
    // value 100 above a pause at 50 starts at 6400 + 2560 = 8960.
    FDragPos = ValueToPos(FValue);
    FAtPause = false;
    if (FIgnorePauses) return;
    const Double here = ValueToPos(FValue);
    for (Int32 p : FPauses) {
        const Double at = ValueToPos(p);
        if (here >= at) {
            FDragPos += PauseZone();
            // The position is now at the upper end of this pause's zone; MoveBy needs the flag to
            // let the drag leave downward without crossing it.
            if (here == at) FAtPause = true;
        }
    }
}

void TCustomWheel::MoveBy(Double Delta, TShiftState Shift) {
    if (Delta == 0 || !std::isfinite(Delta)) return;
    Double d = Delta * FMoveSpeed;
    // At the default speeds a pixel is 128 units, or two values, and in fine mode 32 units, half a
    // value.
    if (!(Shift & FFineShift)) d *= FSlowMotionDiv;
    FDragPos += d;
    const Double zone = PauseZone();
    if (FOptions & wwEndless) {
        // The full circle includes the pause zones, as FDragPos does.
        Double span = (Double(FMax) - FMin + 1) * FSlowMotionDiv * 16;
        if (!FIgnorePauses) span += Double(FPauses.size()) * zone;
        if (span > 0) {
            FDragPos = std::fmod(FDragPos, span);
            if (FDragPos < 0) FDragPos += span;
        }
    }
    if (FAtPause) {
        // A drag that starts on a pause leaves it in either direction.
        if (d < 0) FDragPos -= zone;
        FAtPause = false;
    }
    Double p = FDragPos;
    if (!FIgnorePauses)
        for (Int32 v : FPauses) {
            // Takes the zones out again, lowest pause first. With a pause at 50, position 8960
            // lies past its zone and becomes 6400, value 100, while 4000 lies within 3200..5760
            // and holds at 50. Since p has already lost the earlier zones, it compares directly
            // with the next pause.
            const Double at = ValueToPos(v);
            if (p >= at + zone) {
                p -= zone;
                continue;
            }
            if (p >= at) p = at;
            break;
        }
    const Int64 nv = Round64(p / (Double(FSlowMotionDiv) * 16)) + FMin;
    SetValueFromDrag(nv, true, (Shift & ssTouch) || (FOptions & wwTweakSmoothing));
    if (FOptions & wwDelayedChange) StartSharedTimer(60, TNotifyEvent(this, &TCustomWheel::DelayedReleaseTick));
}

void TCustomWheel::DelayedReleaseTick(TObject*) {
    // Stopped before the handler runs, so each delayed release is raised once.
    StopSharedTimer(TNotifyEvent(this, &TCustomWheel::DelayedReleaseTick));
    OnRelease(this);
}

// ---- stepping

Int32 TCustomWheel::GetRepeatInterval(bool First) {
    // Small ranges repeat more slowly and wait longer before the second step, so that single
    // values can be hit.
    if (!IsSmallRange()) return 30;
    return First ? 240 : 60;
}

void TCustomWheel::RepeatStep(Int32& Interval) {
    if (FRepeatDir == 0) return;
    Int64 s = FRepeatDir < 0 ? -1 : 1;
    const Int64 m = FRepeatDir < 0 ? -Int64(FRepeatDir) : FRepeatDir;
    if (m > 1) {
        // The interval halves for every 32 scaled units of FRepeatDir beyond the first. The floor
        // of 1 bounds the loop below.
        Double i = std::max(Interval * std::pow(2.0, Double(1 - m) / (32 * TrueScale())), 1.0);
        // Intervals under 6 are traded for larger steps at the same overall rate. An interval of
        // 30 with FRepeatDir 97 gives 3.75, which becomes 7.5 with a doubled step.
        while (i < 6.0) {
            i *= 2;
            s *= 2;
        }
        Interval = Round(i);
    }
    // A sixteenth of MoveSpeed per unit: 2 values at the default speed of 32, and at least 1 at
    // low speeds.
    const Int64 mag = std::max<Int64>(1, (Int64(FMoveSpeed) * (s < 0 ? -s : s)) >> 4);
    Int64 nv = Int64(FValue) + (s < 0 ? -mag : mag);
    if (FStartValue != NoValue) {
        // Stepping stops at the start value, also when it starts there.
        auto sign = [](Int64 x) { return (x > 0) - (x < 0); };
        // A product of zero or less means the step reaches, crosses or leaves the start value.
        // With start 100, a step from 99 to 101 ends at 100.
        if (sign(Int64(FValue) - FStartValue) * sign(nv - FStartValue) <= 0) nv = FStartValue;
    }
    const bool smooth = (FOptions & wwTweakSmoothing) != 0;
    SetValueFromDrag(nv, true, smooth);
    if (!smooth) StopSmoothing();
}

void TCustomWheel::RepeatTick(TObject*) {
    Int32 interval = GetRepeatInterval(false);
    RepeatStep(interval);
    // The step can raise OnChange, and its handler may stop the timer or hand it to another
    // control. The interval is changed only while this tick still owns it.
    if (SharedTimer && SharedTimer->OnTimer == TNotifyEvent(this, &TCustomWheel::RepeatTick))
        SharedTimer->SetInterval(interval);
}

Int32 TCustomWheel::GetIncStep(Int32 Coord) {
    // Clears the stop point of RepeatStep, even when the answer is 0.
    FStartValue = NoValue;
    if (!(FOptions & wwIncMode) || !AxisVertical()) return 0;
    TDispMetrics* dm = GetDispMetrics(this);
    const Int32 four = dm ? dm->ScaleInt(4) : 4;
    const Double inv = dm ? dm->InvScale : 1.0;
    const TRect& r = FOutsideRect;
    const Int32 h = r.Height();
    // The outer thirds step and the middle does not. The step size grows with the distance from
    // the line an eighth inside the edge. With a height of 96, top 0 and scale 1, Coord 2 gives 12
    // - 2 = 10 and Coord 93 gives -10.
    const Int32 third = std::max(h / 3, four), eighth = std::max(h / 8, four);
    if (Coord < r.Top + third) {
        Int32 n = Round((Double(r.Top) + eighth - Coord) * inv);
        // During a drag the result keeps the direction of its zone and is never 0, even on the
        // inner side of the eighth line.
        if (FDragState != 0) n = std::max(n, 1);
        return n;
    }
    if (Int64(r.Bottom) - third - Coord - 1 < 0) {
        Int32 n = Round((Double(r.Bottom) - eighth - Coord - 1) * inv);
        if (FDragState != 0) n = std::min(n, -1);
        return n;
    }
    return 0;
}

void TCustomWheel::StepBy(Int32 Units) {
    if (Units == 0) return;
    const Int64 u = Units < 0 ? -Int64(Units) : Units;
    const Int64 mag = std::max<Int64>(1, (Int64(FMoveSpeed) * u) >> 4);
    const Int64 old = FValue;
    Int64 nv = old + (Units < 0 ? -mag : mag);
    // The pause nearest to the old value among those the step crosses.
    for (Int32 p : FPauses) {
        // Each hit shortens the step, so later pauses must lie closer to count and their order
        // does not matter. A pause at the old value is not crossed, so the step can leave it.
        if (nv > old ? (p > old && p < nv) : (p < old && p > nv)) nv = p;
    }
    SetValueFromDrag(nv, true, true);
}

// A Dir of 0 counts as down. With no further pause the target is the end of the range, or the
// first pause from the other side when endless. With pauses 10 and 50 in 0..100, up from 50 goes
// to 100, or to 10 when endless.
void TCustomWheel::StepToPause(Int32 Dir) {
    const bool endless = (FOptions & wwEndless) != 0;
    // An endless range without pauses has nowhere to go.
    if (FPauses.empty() && endless) return;
    Int64 target;
    if (Dir <= 0) {
        auto below = std::find_if(FPauses.rbegin(), FPauses.rend(), [&](Int32 p) { return p < FValue; });
        target = below != FPauses.rend() ? *below : endless ? FPauses.back() : FMin;
    } else {
        auto above = std::find_if(FPauses.begin(), FPauses.end(), [&](Int32 p) { return p > FValue; });
        target = above != FPauses.end() ? *above : endless ? FPauses.front() : FMax;
    }
    SetValueFromDrag(target, true, true);
}

// Both result bits are clear: no value lies at the point, and the press does not go on.
// Descendants that map points to values override this.
Int32 TCustomWheel::ValueFromPoint(Int32, Int32, Int32&) { return 0; }
