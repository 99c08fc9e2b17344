// The vector knob: properties, angle model, value from a point, hit test,
// derived colours and the measured outside rectangle. Its paint is in
// CommonQuickControls_KnobPaint.cpp.
#include <algorithm>
#include <cmath>

#include "AllTools.h"
#include "CommonQuickControls_Knob.h"
#include "DIB.h"
#include "QuickDispMetrics.h"

namespace {
// Holds the knob's state and turns it into geometry: a position between 0 and 1 becomes an angle,
// a point becomes a value or a hit, and a base colour becomes the outline colours. Angles are
// radians growing counter-clockwise on screen, and values run clockwise from FStartAngle, so a
// larger value has a smaller angle. Style and size setters store a bounded field, then call
// UpdateLayout and Changed. UpdateLayout reaches Measure, which runs Paint against a scratch
// bitmap to find how far the look extends beyond the bounds; FInLayout and FMeasuring mark that
// state.
constexpr Double Pi = 3.14159265358979323846;
} // namespace

TVectorWheel::TVectorWheel(TComponent* AOwner) : TBaseVectorWheel(AOwner) {
    SetQuickFlags(FQuickFlags | qfBuffered | qfNoDC);
    SetTransparent(true);
    FRailColor = 0x004D483F;
    FRailRingColor = clVWNone;
    SetAngleSpan(Single(1.0 / 7.0));
}

void TVectorWheel::Dispatch(TMessage& M) {
    // Both handlers pass messages on through TBaseVectorWheel::Dispatch directly; calling this
    // override again from them would recurse without end.
    switch (M.Msg) {
    case CM_HITTEST: CMHitTest(M); return;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(M); return;
    }
    TBaseVectorWheel::Dispatch(M);
}

void TVectorWheel::Loaded() {
    TBaseVectorWheel::Loaded();
    SetRulerBigSteps(FRulerBigSteps);
    UpdateLayout();
}

void TVectorWheel::Changed() {
    Invalidate();
}

// ---- angle model

void TVectorWheel::SetAngleSpan(Single HalfGap) {
    if (!std::isfinite(HalfGap)) return;
    // The gap is centred on 1.5π, straight down. With HalfGap 1/7 the start is 1.357π and the end
    // 1.643π, which leaves a sweep of 1.714π, about 309 degrees.
    FStartAngle = static_cast<Single>((1.5 - Double(HalfGap)) * Pi);
    FEndAngle = static_cast<Single>((1.5 + Double(HalfGap)) * Pi);
    Changed();
}

void TVectorWheel::SetStartAngle(Single Value) {
    if (!std::isfinite(Value)) return;
    FStartAngle = Value;
    Changed();
}

void TVectorWheel::SetEndAngle(Single Value) {
    if (!std::isfinite(Value)) return;
    FEndAngle = Value;
    Changed();
}

// Equal start and end angles give 2π, a full turn, not an empty range.
Single TVectorWheel::Sweep() const { return static_cast<Single>(2 * Pi - FEndAngle + FStartAngle); }

// FromAngle is normally the larger angle, but with wwCentered and a position below 0.5 the order
// flips, so callers must accept both. With the default angles, position 0.5 gives a = 0.5π,
// straight up. Half matters just for an endless knob whose ends coincide, where the result is a
// marker around a.
void TVectorWheel::GetValueArc(Single Position, Single Half, Single& FromAngle, Single& ToAngle) const {
    const Single S = Sweep();
    const Single a = FStartAngle - Position * S;
    if ((FOptions & wwEndless) && FEndAngle == FStartAngle) {
        FromAngle = a - Half;
        ToAngle = a + Half;
    } else if (FOptions & wwCentered) {
        FromAngle = FStartAngle - S / 2;
        ToAngle = a;
    } else if (FOptions & wwRight) {
        FromAngle = a;
        ToAngle = static_cast<Single>(FEndAngle - 2 * Pi);
    } else {
        FromAngle = FStartAngle;
        ToAngle = a;
    }
}

void TVectorWheel::GetKnobGeometry(Single& CX, Single& CY, Single& Radius) const {
    // The centre the paint uses, on the pixel grid, so that clicks and the
    // hit test line up with the drawing of a knob that is not square.
    const Single s = static_cast<Single>(std::min(Width(), Height())) / 2;
    // A control 40 wide and 60 high gives the centre 19.5, 19.5 and radius 19.5: the knob sits at
    // the top of a tall control and in the middle of a wide one.
    CX = static_cast<Single>(Width()) / 2 - 0.5f;
    CY = s - 0.5f;
    Radius = std::max(s - 0.5f, 0.0f);
}

Int32 TVectorWheel::ValueFromPoint(Int32 X, Int32 Y, Int32& Value) {
    // Returns 0 and leaves Value untouched when the option forbids picking; otherwise returns 1
    // with Value inside FMin..FMax.
    if (FOptions & wwNoRightClick) return 0;
    Single cx, cy, r;
    GetKnobGeometry(cx, cy, r);
    const Single alpha = AngleOf(static_cast<Single>(X) - cx, static_cast<Single>(Y) - cy);
    // The clockwise distance from the start. At 0.5π with the default angles e is 0.857π and f is
    // 0.5, so a range of 0..100 yields 50. A point in the bottom gap has e above the sweep and
    // ends at FMax through the limit on f.
    Single e = FStartAngle - alpha;
    if (e < 0) e += static_cast<Single>(2 * Pi);
    const Single S = Sweep();
    Single f = S > 0 ? e / S : 1.0f;
    if (!(f >= 0)) f = 0; // NaN
    f = std::min(f, 1.0f);
    // The range is subtracted in floating point and the sum made in 64 bits, since FMax - FMin can
    // exceed Int32.
    Value = static_cast<Int32>(Clamp64(Int64(FMin) + Round64(Double(f) * (Double(FMax) - FMin)), FMin, FMax));
    return 1;
}

void TVectorWheel::CMHitTest(TMessage& M) {
    if (!(FQuickFlags & qfPreciseHitTest)) {
        TBaseVectorWheel::Dispatch(M);
        return;
    }
    const TPoint p = MessagePoint(M.LParam);
    Single cx, cy, r;
    GetKnobGeometry(cx, cy, r);
    // Taking the hot sides off the distances stretches the disc instead of scaling it. With r 19.5
    // and FHotSideX 5, a point 25 to the right counts as 20 and hits the limit of 20.5; one at 26
    // counts as 21 and misses.
    const Double dx = std::max(std::fabs(p.X - Double(cx)) - FHotSideX, 0.0);
    const Double dy = std::max(std::fabs(p.Y - Double(cy)) - FHotSideY, 0.0);
    M.Result = std::sqrt(dx * dx + dy * dy) <= r + 1.0 ? HTCLIENT : HTNOWHERE;
}

Int32 TVectorWheel::GetIncStep(Int32 Y) {
    // A stale start value would make the next press jump back to it.
    FStartValue = NoValue;
    if (!(FOptions & wwIncMode)) return 0;
    const Int32 side = std::min(Width(), Height());
    const Int32 top = -FHotSideY, bottom = side + FHotSideY, span = bottom - top;
    // The outer thirds step, the middle does not. For a side of 60 without hot sides, a is 20 and
    // b is 7: Y 1 gives 6, Y 58 gives -6, and Y 10 gives 0, or 1 while FDragState is set, so that
    // a drag in progress keeps moving.
    const Int32 a = std::max(span / 3, 4), b = std::max(span / 8, 4);
    const Int32 busy = FDragState != 0 ? 1 : 0;
    if (Y < top + a) return std::max(top + b - Y, busy);
    if (Y > bottom - a - 1) return std::min(bottom - b - Y - 1, -busy);
    return 0;
}

Int32 TVectorWheel::GetPauseMarkState() {
    // 0 means no separate marks, 1 that PauseMarks reserves their room without drawing, 2 that it
    // draws them. VWPS_InRuler counts as 0 because the ruler colours its own tick.
    if (FPauses.empty() || FPauseStepStyle == VWPS_InRuler || FPauseStepStyle == VWPS_None) return 0;
    return FIgnorePauses ? 1 : 2;
}

void TVectorWheel::SetPressed(bool Value) {
    // Compared before the inherited setter gets the new value; the pressed state changes the
    // gear's shadow, so it needs a repaint.
    if (Value != FPressed) Invalidate();
    TBaseVectorWheel::SetPressed(Value);
}

// ---- styles

void TVectorWheel::SetPauseStepStyle(TVectorWheelPauseStepStyle Value) {
    // The enum is stored in a Byte, so an invalid value can only be too large; it becomes the last
    // style. The other style setters do the same.
    FPauseStepStyle = static_cast<TVectorWheelPauseStepStyle>(std::min<Int32>(Value, VWPauseStepStyleCount - 1));
    UpdateLayout();
    Changed();
}
void TVectorWheel::SetRailStyle(TVectorWheelRailStyle Value) {
    FRailStyle = static_cast<TVectorWheelRailStyle>(std::min<Int32>(Value, VWRailStyleCount - 1));
    UpdateLayout();
    Changed();
}
void TVectorWheel::SetGearStyle(TVectorWheelGearStyle Value) {
    FGearStyle = static_cast<TVectorWheelGearStyle>(std::min<Int32>(Value, VWGearStyleCount - 1));
    UpdateLayout();
    Changed();
}
void TVectorWheel::SetGearTexture(TVectorWheelGearTexture Value) {
    FGearTexture = static_cast<TVectorWheelGearTexture>(std::min<Int32>(Value, VWGearTextureCount - 1));
    UpdateLayout();
    Changed();
}
void TVectorWheel::SetCapStyle(TVectorWheelCapStyle Value) {
    FCapStyle = static_cast<TVectorWheelCapStyle>(std::min<Int32>(Value, VWCapStyleCount - 1));
    UpdateLayout();
    Changed();
}
void TVectorWheel::SetPointerStyle(TVectorWheelPointerStyle Value) {
    // No UpdateLayout here: the pointer stage returns at once while measuring, so it cannot change
    // the outside rectangle.
    FPointerStyle = static_cast<TVectorWheelPointerStyle>(std::min<Int32>(Value, VWPointerStyleCount - 1));
    Changed();
}

void TVectorWheel::SetSize(Single& Field, Single Value) {
    // std::clamp lets NaN through, so it has to be refused first.
    if (!std::isfinite(Value)) return;
    // Far beyond the knob's radius nothing differs but the size of the
    // areas to paint and invalidate.
    Field = std::clamp(Value, -4.0f, 4.0f);
    UpdateLayout();
    Changed();
}

void TVectorWheel::SetDentCount(Int32 Value) {
    // The number of dents does not enter the measured reach of the gear, so a repaint is enough.
    FDentCount = std::clamp(Value, 1, 28);
    Changed();
}

// ---- colours

void TVectorWheel::SetColorByIndex(Int32 Index, Cardinal Color) {
    switch (Index) {
    case 0: FFillColor = Color; break;
    case 1: FFillPressedColor = Color; break;
    case 2:
        FGearColor = Color | 0xFF000000;
        SetGearOutColor(FGearOutColor);
        break;
    case 3: FCapColor = Color; break;
    case 4: FCapPressedColor = Color; break;
    default: return;
    }
    Changed();
}

void TVectorWheel::SetColor(TColor Value) {
    SetRailColor(Value);
    SetColorByIndex(2, static_cast<Cardinal>(Value));
    SetColorByIndex(3, static_cast<Cardinal>(Value));
}

void TVectorWheel::SetGearOutColor(Cardinal Color) {
    FGearOutColor = Color | 0xFF000000;
    // The light variant is raised in luminance and then made half as saturated again, capped at 1:
    // 0.5 becomes 0.75, 0.8 becomes 1. The caller has to invalidate.
    const Cardinal light = ShiftByLuminance(FGearOutColor, 112);
    Single h, l, s;
    ColorToHLS(light, h, l, s);
    FGearOutLight = HLSToColor(h, l, std::min(1.5f * s, 1.0f)) | 0xFF000000;
}

void TVectorWheel::SetRailColor(TColor Value) {
    TBaseVectorWheel::SetRailColor(Value);
    // With vwAutoGearOutColor set the outline follows the surroundings instead, in
    // CMParentColorChanged.
    if (!(FVectorOptions & vwAutoGearOutColor)) SetGearOutColor(ShiftByLuminance(static_cast<Cardinal>(FRailColor), -80));
}

void TVectorWheel::CMParentColorChanged(TMessage& M) {
    TBaseVectorWheel::Dispatch(M);
    if (!(FVectorOptions & vwAutoGearOutColor)) return;
    const Cardinal bg = static_cast<Cardinal>(GetParentBackColor(this));
    // The outline is mixed from the two colours it separates: gear and background, cap and rail
    // for a gearless gauge, otherwise cap and background.
    if (FGearStyle != VWG_None) SetGearOutColor(ShadeColor(FGearColor, bg, 100, 60));
    else if (FRailStyle == VWR_Gauge || FRailStyle == VWR_FlatGauge)
        SetGearOutColor(ShadeColor(FCapColor, static_cast<Cardinal>(FRailColor), 60, 90));
    else SetGearOutColor(ShadeColor(FCapColor, bg, 60, 60));
    Invalidate();
}

// ---- layout

void TVectorWheel::ChangeScale(Int32 M, Int32 D) {
    const Int32 oldW = Width();
    TBaseVectorWheel::ChangeScale(M, D);
    if ((Width() & 1) != (oldW & 1)) {
        // Keeps the width odd or even as before, so the centre keeps its place relative to the
        // pixels. A width of 41 that scales to 62 becomes 63, and the height takes the same
        // parity.
        const Int32 par = oldW & 1;
        SetBoundsKeepAnchors(this, Left(), Top(), (Width() & ~1) | par, (Height() & ~1) | par);
    }
}

void TVectorWheel::Resize() {
    if (FVectorOptions & vwRaiseCap) {
        const Int32 w = Width();
        const Int32 c = std::max(Round(Double(w) * FCapSize), 1);
        // Sets the negative dent that lets a gearless cap grow to the full gear radius when
        // highlighted. Width 40 and cap size 0.8 give c 32 and -0.25; a quarter of 0.8 added to
        // 0.8 is 1.
        FDentSize = std::clamp(static_cast<Single>(Double(c - w) / c), -4.0f, 4.0f);
    }
    TBaseVectorWheel::Resize();
}

void TVectorWheel::Measure() {
    // The inherited area (the bounds grown by the hot sides) stays inside,
    // so that the hot sides keep reaching the hit test.
    TCustomWheel::UpdateOutsideRect();
    TQuickControlCanvasEx* c = Canvas();
    if (!c || FInLayout) return;
    TDIB* scratch = GetScratchDIB(0, 0, true);
    TDIB* saved = c->DIB;
    FInLayout = true;
    FMeasuring = true;
    // Paint takes its target from the canvas, so swapping the bitmap redirects it. Both the normal
    // and the exception path must put the old one back before the scratch bitmap is released.
    c->DIB = scratch;
    try {
        Paint();
    } catch (...) {
        c->DIB = saved;
        FMeasuring = false;
        FInLayout = false;
        ReleaseScratchDIB(scratch);
        throw;
    }
    c->DIB = saved;
    FMeasuring = false;
    FInLayout = false;
    ReleaseScratchDIB(scratch);
}

void TVectorWheel::UpdateOutsideRect() { Measure(); }

void TVectorWheel::UpdateLayout() {
    TBaseVectorWheel::UpdateLayout();
    if (FInLayout) return;
    // Measure overwrites FOutsideRect, so the old rectangle is kept for the comparison and for
    // OutsideRectChanged.
    const TRect old = FOutsideRect;
    Measure();
    if (old == FOutsideRect) return;
    OutsideRectChanged(old);
}

// ---- random look

void TVectorWheel::Randomize() {
    FPauseStepStyle = static_cast<TVectorWheelPauseStepStyle>(::Random(6));
    // The lower limits here and for the cap leave out the empty styles, which makes the first
    // permitted style more likely than the rest.
    FRailStyle = static_cast<TVectorWheelRailStyle>(std::max(::Random(11), 1));
    SetGearStyle(static_cast<TVectorWheelGearStyle>(::Random(4)));
    FGearTexture = static_cast<TVectorWheelGearTexture>(::Random(12));
    FCapStyle = static_cast<TVectorWheelCapStyle>(std::max(::Random(23), 2));
    if (FRailStyle == VWR_RulerInBelmo && FCapStyle != VWC_BevelledBelmo) FRailStyle = VWR_Gauge;
    FPointerStyle = static_cast<TVectorWheelPointerStyle>(::Random(9));
    TVectorWheelOptions o = FVectorOptions & ~(vwPointerOnCap | vwFillRuler);
    if (::Random(2) == 0) o |= vwPointerOnCap;
    if (::Random(2) == 0) o |= vwFillRuler;
    FVectorOptions = o;
    FGearSize = FRailStyle == VWR_Line ? 1.0f : static_cast<Single>(0.9 - 0.2 * ::Random());
    FCapSize = static_cast<Single>(1 - 0.2 * ::Random());
    FDentSize = static_cast<Single>(0.3 * ::Random());
    FPointerDentSize = static_cast<Single>(::Random());
    FDentGap = static_cast<Single>(2 * ::Random() - 1);
    const Int32 big = ::Random(8) + 1;
    const Int32 k = ::Random(6);
    FRulerBigSteps = big;
    // Whole division keeps the total near 16 steps: 5 big steps get 3 small ones each.
    FRulerSmallSteps = 16 / big;
    BuildRuler(big, 16 / big, k == 0 ? 1 : k == 1 ? 2 : 0);
    const Double h = ::Random();
    const Double l = 0.5 + 0.3 * ::Random();
    FFillColor = HLSToColor(static_cast<Single>(h), static_cast<Single>(l), 0.9f);
    FFillPressedColor = ColorAdd(FFillColor, 64);
    if (FRailStyle == VWR_RulerInBelmo) {
        SetRailColor(static_cast<TColor>(FCapColor));
        SetRailRingColor(static_cast<TColor>(FCapColor));
    }
    FDentCount = ::Random(10) + 3;
    // Many fields above were written without their setters, so one layout and one repaint at the
    // end cover them together.
    UpdateLayout();
    Invalidate();
}
