// The fader's properties, layout and interaction: the value under a point,
// stepping toward a press beside the handle, the cursor parked on the handle
// after a hidden drag, the size fitted to the ruler and the scaling rules.
#include <algorithm>
#include <cmath>

#include "AllTools.h"
#include "CommonQuickControls_Slider.h"
#include "QuickSysUtils.h"
#include "VistaUtil.h"

namespace {
// A Single that may be NaN, as 0.
Single Finite(Single X) { return std::isfinite(X) ? X : 0.0f; }
} // namespace

TVectorSlider::TVectorSlider(TComponent* AOwner) : TBaseVectorWheel(AOwner) {
    // The flags are added to those the inherited constructor set.
    SetQuickFlags(FQuickFlags | qfBuffered | qfNoDC | qfTransparent);
    FVectorOptions = vwSnapRuler | vwSnapHandle | vwFillRail;
    FRailRingColor = TColor(0x1FFFFFFF);
    FFXWhen = FX_OnDemand;
    FFXBlink = FX_NoBlink;
    // Gives the geometry fields valid values before the first resize, since hit tests and paint
    // bounds read them.
    CalcLayout();
}

void TVectorSlider::BeforeDestruction() { TBaseVectorWheel::BeforeDestruction(); }

void TVectorSlider::SetColorByIndex(Int32 Index, TColor Color) {
    // An index outside the four colours is ignored.
    if (Index < 0 || Index > 3) return;
    FColors[Index] = Color;
    Invalidate();
}

// Gives 1 when the thin line is an odd number of pixels wide. A handle of the same parity has
// equally many rows on both sides of that line.
static Int32 ThinLineParity(TControl* C) {
    const TDispMetrics* dm = GetDispMetrics(C);
    return Round(dm ? dm->FineLineWidthF : 1.0f) & 1;
}

// With a thin line of one pixel both 30 and 31 become 31; with two pixels both become 30. The size
// changes the travel, so the layout runs again.
void TVectorSlider::SetHandleSize(Int32 Value) {
    // The handle's length has the parity of the thin line marking its centre.
    FHandleSize = (Value & ~1) | ThinLineParity(this);
    Invalidate();
    CalcLayout();
}

void TVectorSlider::SetHandleStyle(TVectorSliderHandleStyle Value) {
    FHandleStyle = Value;
    Invalidate();
    CalcLayout();
}

void TVectorSlider::SetPointerStyle(TVectorSliderPointerStyle Value) {
    // The pointer is drawn within the handle and changes no geometry, so a repaint is enough.
    FPointerStyle = Value;
    Invalidate();
}

// ---- layout

void TVectorSlider::CalcLayout() {
    const Int32 W = Width(), Hc = Height();
    const TDispMetrics* dm = GetDispMetrics(this);
    const Single LW = dm ? dm->LineWidthF : 1.0f;
    const Single TLW = dm ? dm->FineLineWidthF : 1.0f;
    // Without metrics this rounds down, but whole numbers keep their value: 3 stays 3 and 2.9
    // gives 2.
    auto S = [&](Single x) { return dm ? dm->ScaleInt(x) : Round(x - 0.49999997); };
    FOutsideRect = TRect{0, 0, W, Hc};
    // From here on A is the extent across the travel and L the one along it, so one calculation
    // serves both orientations.
    const Int32 A = FVertical ? W : Hc, L = FVertical ? Hc : W;
    const Int32 hs = std::max(FHandleSize, 0);
    Int32 HA;
    switch (FHandleStyle) {
    case VSH_None:
    case VSH_SoftBumpKnob:
    case VSH_ChromeKnob:
    case VSH_ChromeKnob2:
    case VSH_SimpleEqKnob:
    case VSH_PointUp: HA = hs; break;
    // The extent across takes the parity of A, so the handle centres on whole pixels. A size of 31
    // with aspect 0.6 rounds to 19, is made even as 18, and becomes 19 in a fader 25 wide.
    default: HA = std::max((Round(Double(hs) * Finite(HandleSizeAspect)) & ~1) | (A & 1), 0);
    }
    // Offsets are relative to the centre row. A size of 31 with a one-pixel line gives -15 and 16:
    // 15 rows above, the row itself and 15 below.
    FHandleTop = Single(-((hs - (Round(TLW) & 1)) / 2));
    FHandleBottom = FHandleTop + Single(hs);
    FHandleTo = Single(HA) / 2;
    FHandleFrom = -Single(HA) / 2;
    FShadowExtent = Single(std::max(Round(Double(std::max(HA, hs)) * Finite(ShadowSize)), 0));
    // A rail wider than the control would paint outside it.
    const Int32 rail = std::clamp(RailSize, 0, std::max(A, 0));
    FRailFrom = Single(A - rail) / 2;
    FRailTo = FRailFrom + Single(rail);
    // The shadow falls downward, which on a vertical fader lies along the travel; the horizontal
    // case follows once the rail's place is known.
    if (FVertical) FOutsideRect.Bottom += std::max(0, Round(FShadowExtent + 0.49999997));
    const Int32 m = RailStyle == VSR_Carved ? std::max(0, Round(0.15 * A)) : 0;
    // The handle must stay inside at both ends. With L 200, handle offsets -15 and 16 and no
    // carved margin, the travel runs from 15 up to but not including 185.
    FTravelStart = -FHandleTop + Single(m);
    FTravelEnd = Single(L) - FHandleBottom - Single(m) + 1;
    // A fader shorter than its handle keeps a travel of zero instead of
    // swapping its ends.
    FTravelEnd = std::max(FTravelEnd, FTravelStart + 1);

    const Single pad = RailStyle == VSR_Carved ? Single(S(3)) : 0.0f;
    FRulerFrom = 0;
    FRulerTo = Single(A);
    const Single pan = Finite(RulerPan);
    const Single s = Single((pan > 0) - (pan < 0));
    const Single k = std::min(std::fabs(pan), 1.0f);
    // The width the pan can use: what rail, outline, spacing and padding leave free. A width of 40
    // with a rail of 2, outline 1 and LW 1 leaves 30, so a pan of 0.5 shifts by 7.5.
    const Single room = Single(A - rail) - 2 * Finite(RailOutline) - 6 * LW - 2 * pad;
    const Single shift = s * k * room / 2;
    const Single rc = (FRailFrom + FRailTo) / 2;
    Single t = rc - shift;
    // The clamp keeps half the handle's width inside the fader. The rail later moves by rc - t,
    // the mirror image of t, so the limit holds equally on the other side.
    if (Single(HA) / 2 + pad > t) t = Single(HA) / 2 + pad;
    else if (t > Single(A) - Single(HA) / 2 - pad) t = Single(A) - Single(HA) / 2 - pad;
    const Int32 Ls = Round(shift);
    // The ruler gives up the strip on the side the rail moves to. A full pan to either side leaves
    // it no width.
    if (pan < 0) FRulerFrom = pan <= -1 ? Single(A) : Single(-std::min(Ls, 0));
    else FRulerTo = pan >= 1 ? 0.0f : Single(A - std::max(Ls, 0));
    // With this option the rail stays centred and just the ruler's extent changes.
    if (!(FVectorOptions & vwAltRulerPan)) {
        const Single d = Single(Round(rc - t));
        FRailFrom += d;
        FRailTo += d;
    }
    if (!FVertical)
        FOutsideRect.Bottom = std::max(
            FOutsideRect.Bottom, Round((FRailFrom + FRailTo) / 2 + FHandleTo + FShadowExtent + 0.49999997));
    FPosAtMin = FTravelEnd - 1;
    // Negative on a fader with travel, because the minimum lies at the far end. For a travel of 15
    // to 185 the minimum is at 184, the span is -169, and position 1 lands on 15.
    FPosSpan = FTravelStart - FPosAtMin;

    // Marks of these styles reach beyond the control, so the outside rectangle grows by their
    // extent e. Without pan they count on both sides, otherwise on one.
    if (!FPauses.empty() && PauseStepStyle != VSPS_InRuler && PauseStepStyle != VSPS_None) {
        Int32 e = 0;
        switch (PauseStepStyle) {
        case VSPS_Dot: e = S(3) + S(1); break;
        case VSPS_Bar: e = S(1) + S(1); break;
        case VSPS_Ruler: e = S(2) + S(1); break;
        default: e = S(3); break;
        }
        if (FVertical) {
            if (pan >= 0) FOutsideRect.Left = std::min(FOutsideRect.Left, -e);
            if (pan <= 0) FOutsideRect.Right = std::max(FOutsideRect.Right, W + e);
        } else {
            if (pan >= 0) FOutsideRect.Top = std::min(FOutsideRect.Top, -e);
            if (pan <= 0) FOutsideRect.Bottom = std::max(FOutsideRect.Bottom, Hc + e);
        }
    }
}

void TVectorSlider::UpdateLayout() {
    TBaseVectorWheel::UpdateLayout();
    CalcLayout();
}

// Pos is not clamped here; a value that is not finite counts as 0. With SnapAlong the centre row
// falls on a whole pixel, which keeps the thin line sharp.
TRectF TVectorSlider::GetHandleRect(Double Pos, bool SnapAlong) const {
    const Single c = (FRailFrom + FRailTo) / 2;
    Double y = FPosAtMin + (std::isfinite(Pos) ? Pos : 0.0) * FPosSpan;
    if (SnapAlong) y = Round(y);
    return TRectF{c + FHandleFrom, Single(y) + FHandleTop, c + FHandleTo, Single(y) + FHandleBottom};
}

TRectF TVectorSlider::LayoutToControl(const TRectF& R) const {
    if (FVertical) return R;
    const Single W = Single(Width());
    // A quarter turn: along becomes x, counted from the right. With a width of 200 a handle
    // spanning 169 to 200 at the minimum lands at x 0 to 31, the left end.
    return TRectF{W - R.Bottom, R.Left, W - R.Top, R.Right};
}

void TVectorSlider::FramePoint(Single A, Single L, Single& X, Single& Y) const {
    if (FVertical) {
        X = A;
        Y = L;
    } else {
        X = Single(Width()) - L;
        Y = A;
    }
}

TRect TVectorSlider::GetHandleBounds() const {
    // Rounded outward so that partly covered edge pixels are included. The snapping has to match
    // the paint, or a moved handle would leave traces.
    const TRectF r = LayoutToControl(GetHandleRect(FVisualPos, (FVectorOptions & vwSnapHandle) != 0));
    return TRect{Round(r.Left - 0.49999997), Round(r.Top - 0.49999997), Round(r.Right + 0.49999997),
                 Round(r.Bottom + FShadowExtent + 0.49999997)};
}

// The fill starts at the middle, the maximum or the minimum, according to the options. Since the
// span is negative, the larger position has the smaller coordinate, and just the centred case can
// need a swap.
void TVectorSlider::GetFillSpan(Single& From, Single& To, Single Pos) const {
    const Single x = FPosAtMin + Finite(Pos) * FPosSpan;
    if (FOptions & wwCentered) {
        From = FPosAtMin + FPosSpan / 2;
        To = x;
        if (From > To) std::swap(From, To);
    } else if (FOptions & wwRight) {
        From = FPosAtMin + FPosSpan;
        To = x;
    } else {
        From = x;
        To = FPosAtMin;
    }
    if (FVectorOptions & vwSnapRuler) {
        From = Single(Round(From));
        To = Single(Round(To));
    }
    // The end is exclusive, so the centre row is included; a fader at its minimum still gets one
    // filled row.
    To += 1;
}

Double TVectorSlider::FractionAt(Double L) const {
    // A fader no longer than its handle has a span of 0 and would divide by it.
    if (FPosSpan == 0) return 0;
    return std::clamp((L - FPosAtMin) / FPosSpan, 0.0, 1.0);
}

Int32 TVectorSlider::ValueFromPoint(Int32 X, Int32 Y, Int32& Value) {
    const Double f = FractionAt(AlongOf(X, Y));
    // Works in 64 bits and Double because FMax - FMin may not fit in 32 bits. From -50 to 50 a
    // fraction of 0.75 gives 25. The inner max keeps the clamp's limits in order when FMax lies
    // below FMin.
    Value = static_cast<Int32>(std::clamp<Int64>(Int64(FMin) + Round64(f * (Double(FMax) - FMin)), FMin, std::max(FMin, FMax)));
    return 3;
}

Int32 TVectorSlider::GetIncStep(Int32 Coord) {
    const Int32 b = TCustomWheel::GetIncStep(Coord);
    if (!(FOptions & wwSliderIncMode)) return b;
    Int32 q = Coord;
    if (AxisVertical() != FVertical) {
        // The inherited code passes the coordinate across the travel when the
        // mouse axis is flipped; the step needs the one along it.
        POINT p;
        // Without a cursor position the inherited step is used.
        if (!GetCursorPos(&p)) return b;
        const TPoint c = ScreenToClient(TPoint{p.x, p.y});
        q = FVertical ? c.Y : c.X;
    }
    // Turns x into the along coordinate, as AlongOf does.
    if (!FVertical) q = Width() - q - 1;
    const Double rel = ValueFraction();
    TRectF r = GetHandleRect(rel, true);
    // A press within a fifth of the handle's size beyond its edge still counts as on the handle.
    const Single gw = 0.2f * r.Width(), gh = 0.2f * r.Height();
    r = TRectF{r.Left - gw, r.Top - gh, r.Right + gw, r.Bottom + gh};
    if (FDragState != 0) {
        const Double f = FractionAt(q);
        FStartValue = static_cast<Int32>(Int64(FMin) + Round64(f * (Double(FMax) - FMin)));
        // During a drag the target shrinks to the centre row, so stepping goes on until that row
        // reaches the pointer.
        r.Top = Single(Round(FPosAtMin + rel * FPosSpan));
        r.Bottom = r.Top + 1;
    }
    // Beyond the end of the travel the step grows by one per pixel: with the travel starting at 15
    // a pointer at -5 gives 21, and just beside the handle it is 1.
    if (Single(q) < r.Top) return std::max(Round(FTravelStart) - q, 0) + 1;
    if (Single(q) >= r.Bottom) return -1 - std::max(q - Round(FTravelEnd), 0);
    // Where values are denser than pixels, several share the pointer's row:
    // the stepping goes on to the pointer's own value.
    if (FDragState != 0 && FStartValue != NoValue && FStartValue != FValue) return FStartValue > FValue ? 1 : -1;
    return b;
}

void TVectorSlider::RepeatStep(Int32& Interval) {
    TBaseVectorWheel::RepeatStep(Interval);
    // The handle may have moved under a still pointer, so a mouse move is sent to let the control
    // react to its new place.
    SendMouseMoveAtCursor(this);
}

void TVectorSlider::MouseUp(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    if (GetQuickDragKind(this, Shift)) return;
    if (HiddenDrag.Running() && FDragState == 1 && !(FOptions & wwNoMouseRelocation)) {
        // The along coordinate of the current value, which the next line turns back into a client
        // point by the inverse of AlongOf.
        const Int32 d = Round(FPosAtMin + ValueFraction() * FPosSpan);
        const TPoint client = FVertical ? TPoint{X, d} : TPoint{Width() - d - 1, Y};
        TPoint sp = ClientToScreen(client);
        // The function pointer may be null, and then the logical point is used unchanged.
        if (VistaUtil::LogicalToPhysicalPoint && Parent() && Parent()->HandleAllocated()) {
            POINT p{sp.X, sp.Y};
            VistaUtil::LogicalToPhysicalPoint(Parent()->Handle(), &p);
            sp = TPoint{p.x, p.y};
        }
        // Must precede the inherited call, so the drag ends with the new point. Across the travel
        // the cursor keeps the place where the drag began.
        if (FVertical) HiddenDrag.Start.Y = sp.Y;
        else HiddenDrag.Start.X = sp.X;
    }
    TBaseVectorWheel::MouseUp(Button, Shift, X, Y);
}

void TVectorSlider::SetVisualPos(Double Pos) {
    if (!(FOptions & wwInvalidateHandle)) {
        TBaseVectorWheel::SetVisualPos(Pos);
        return;
    }
    // The bounds are taken before and after the assignment, as both places need repainting. Equal
    // bounds mean no pixel moved, and the new position is kept without a repaint.
    const TRect b0 = GetHandleBounds();
    FVisualPos = Pos;
    const TRect b1 = GetHandleBounds();
    if (b0 == b1) return;
    TRect u{std::min(b0.Left, b1.Left), std::min(b0.Top, b1.Top), std::max(b0.Right, b1.Right),
            std::max(b0.Bottom, b1.Bottom)};
    // Ticks and pause marks that follow the value lie beside the handle:
    // the band of travel the handle swept is repainted across the whole
    // fader then.
    if ((FVectorOptions & vwFillRuler) || GetPauseMarkState() > 0) {
        if (FVertical) {
            u.Left = FOutsideRect.Left;
            u.Right = FOutsideRect.Right;
        } else {
            u.Top = FOutsideRect.Top;
            u.Bottom = FOutsideRect.Bottom;
        }
    }
    InvalidateRect(u);
}

Int32 TVectorSlider::GetPauseMarkState() {
    if (FPauses.empty() || PauseStepStyle == VSPS_InRuler || PauseStepStyle == VSPS_None) return 0;
    return FIgnorePauses ? 1 : 2;
}

void TVectorSlider::SetPressed(bool Value) {
    if (Value == FPressed) return;
    TBaseVectorWheel::SetPressed(Value);
    Invalidate();
}

// ---- sizing

void TVectorSlider::UpdateRulerPauses() {
    TBaseVectorWheel::UpdateRulerPauses();
    // Bounds are still being read while loading, so no fitting happens then. The second tick's
    // position serves as the tick step, and -0.5 keeps the centre in place.
    if ((FOptions & wwAutoSize) && !InState(csLoading) && FRuler.size() > 1) {
        Int32 px = 0;
        FitSizeToRuler(FRuler[1].Pos, px, -0.5f);
    }
}

void TVectorSlider::FitSizeToRuler(Double Step, Int32& StepPixels, Single Anchor) {
    // The travel length must match the current size before it is compared.
    CalcLayout();
    const Int32 T = GetTravelLength();
    if (!(Step > 0) || T <= 0) return;
    // A tick spacing below one pixel would shrink the travel to nothing.
    if (StepPixels <= 0) StepPixels = std::max(Round(Step * T), 1);
    const Int32 n = Round(1 / Step);
    // A step of 0.1 on a travel of 169 gives 17 pixels, ten steps need 170, and the fader grows by
    // 1. Afterwards the ticks fall on whole pixels.
    const Int64 grow = Int64(StepPixels) * n - T;
    if (grow == 0) return;
    const Int32 g = static_cast<Int32>(std::clamp<Int64>(grow, -65536, 65536));
    // The anchor is the share of the growth by which the origin moves: growing by 4 with -0.5
    // moves it by -2.
    const Int32 shift = Round(Double(g) * Finite(Anchor));
    if (FVertical) SetBoundsKeepAnchors(this, Left(), Top() + shift, Width(), std::max(Height() + g, 0));
    else SetBoundsKeepAnchors(this, Left() + shift, Top(), std::max(Width() + g, 0), Height());
}

void TVectorSlider::ChangeScale(Int32 M, Int32 D) {
    if (M == D || D == 0) {
        TBaseVectorWheel::ChangeScale(M, D);
        return;
    }
    const Double x = Double(M) / D;
    const Int32 parity = ThinLineParity(this);
    // The even part is scaled and the parity put back: 31 at 1.5 gives 45. The rail sizes keep
    // their own parity likewise.
    FHandleSize = Round((FHandleSize & ~1) * x) | parity;
    RailSize = (Round(RailSize * x) & ~1) | (RailSize & 1);
    RailPressedSize = (Round(RailPressedSize * x) & ~1) | (RailPressedSize & 1);
    const Int32 across = (FVertical ? Width() : Height()) & 1;
    TBaseVectorWheel::ChangeScale(M, D);
    UpdateRulerPauses();
    const Int32 now = FVertical ? Width() : Height();
    // Rounding can change the parity of the width, and handle and rail would then sit half a pixel
    // off centre. A width of 25 scaled to 38 is set to 39.
    if ((now & 1) != across) {
        const Int32 fixed = (now & ~1) | across;
        if (FVertical) SetBoundsKeepAnchors(this, Left(), Top(), fixed, Height());
        else SetBoundsKeepAnchors(this, Left(), Top(), Width(), fixed);
    }
}

void TVectorSlider::Loaded() {
    TBaseVectorWheel::Loaded();
    // Passing the stored value through its setter again makes it act on the fully loaded
    // properties.
    SetRulerBigSteps(FRulerBigSteps);
    UpdateLayout();
}

void TVectorSlider::Randomize() {
    PauseStepStyle = static_cast<TVectorSliderPauseStepStyle>(Random(6));
    // The lower limit of 1 excludes the None style and makes style 1 twice as likely as the
    // others.
    RulerStyle = static_cast<TVectorSliderRulerStyle>(std::max(Random(6), 1));
    RailStyle = static_cast<TVectorSliderRailStyle>(std::max(Random(7), 1));
    SetHandleStyle(static_cast<TVectorSliderHandleStyle>(std::max(Random(11), 1)));
    SetPointerStyle(static_cast<TVectorSliderPointerStyle>(Random(13)));
    HandlePinch = Single(0.2 * Random());
    HandleMiddle = Single(0.6 + 0.4 * Random());
    HandleCornerSize = Single(0.25 * Random());
    // Spreads the aspect evenly in powers of two, from a quarter to 4.
    HandleCornerAspect = Single(std::pow(2.0, 4 * Random() - 2));
    HandleBorder = Single(0.1 * Random());
    RailSize = Random(std::max(Width() / 4, 1));
    RailPressedSize = std::max(RailSize + Random(3) - 1, 0);
    const Int32 g = FVertical ? ClientWidth() : ClientHeight();
    if (FHandleStyle == VSH_Flat) {
        SetHandleSize(std::max(Round(g * (0.25 + 0.25 * Random())), Width() / 2));
        HandleSizeAspect = Single(1 + Random());
    } else {
        HandleSizeAspect = Single(1.0 / 3 + (2.0 / 3) * Random());
        const Int32 v = std::max(Round(g * (0.25 + 0.5 * Random())), Round(Width() / (HandleSizeAspect * 2.5)));
        SetHandleSize(std::min(v, Round(0.9 * Width())));
    }
    // The first factor is 0 half the time, so about every second fader has no pan.
    RulerPan = Single(Random(2) * (2 * Random() - 1));
    FVectorOptions &= ~vwFillRail;
    if (Random(2) == 0) FVectorOptions |= vwFillRail;
    const Int32 big = Random(8) + 1;
    const Int32 small = (RulerStyle == VSRU_InterFillIn || RulerStyle == VSRU_InterFill) ? 1 : 32 / big;
    const Int32 r = Random(6);
    BuildRuler(big, small, r == 0 ? 1 : r == 1 ? 2 : 0);
    const Cardinal fill = HLSToColor(Single(Random()), Single(0.5 + 0.3 * Random()), 0.9f);
    SetColorByIndex(0, TColor(fill));
    SetColorByIndex(1, TColor(ColorAdd(fill, 64)));
    if (FHandleStyle == VSH_SimpleEqKnob) ShadowSize = 0;
    // Several plain fields were set after the last setter ran, so the layout has to be computed
    // once more.
    CalcLayout();
}
