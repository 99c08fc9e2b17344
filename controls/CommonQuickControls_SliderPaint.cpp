// The fader's painting: the rail with its value fill, the pause marks, the
// ruler, and the handle with its shadow and pointer. Shapes are computed in
// the layout's frame; the rail goes through the renderer turned by a quarter
// for horizontal faders, marks and ticks are mapped by hand, and the handle
// is always drawn in control coordinates.
#include <algorithm>
#include <cmath>

#include "AllTools.h"
#include "CommonQuickControls_Slider.h"
#include "DIB.h"
#include "QuickDispMetrics.h"
#include "quorin/IAggRenderer.h"

namespace {
constexpr Double Pi = 3.14159265358979323846;

// TColor (red low) to pixel order (blue low) and back: the same swap.
Cardinal SwapRB(Cardinal C) { return (C & 0xFF00FF00u) | ((C & 0xFF) << 16) | ((C >> 16) & 0xFF); }
// Any alpha already in the top byte is overwritten, so 0x00123456 and 0x40123456 both become
// 0xFF123456.
Cardinal Opaque(Cardinal C) { return C | 0xFF000000u; }
// Each byte gains k/256 of the colour's luminance, saturating.
Cardinal Shift(Cardinal C, Int32 K) {
    // The weights add up to 65536, so l is the luminance times 65536 and dividing by 16777216
    // leaves luminance * K / 256. A grey of 128 with K = -80 gives -40 for each byte. Black has no
    // luminance and is therefore never changed by any K.
    const Int64 l = 19595LL * (C & 0xFF) + 38470LL * ((C >> 8) & 0xFF) + 7471LL * ((C >> 16) & 0xFF);
    return ColorAdd(C, static_cast<Int32>(MulDiv64(l, K, 16777216)));
}
// Turns NaN and the infinities into 0. Needed before clamping too, because std::clamp hands a NaN
// straight through.
Single Finite(Single X) { return std::isfinite(X) ? X : 0.0f; }
} // namespace

// Fills a rectangle whose two ends along the travel bow outward. The curve's control point lies B
// beyond the edge at P.C, and a quadratic curve reaches half of that, so B = 2 makes each end
// bulge by 1. The caller sets the fill first, and P.C must already hold the rail's centre.
void TVectorSlider::Capsule(IAggRenderer* R, const TRectF& Q, Single B) const {
    R->NewPath();
    R->MoveTo(Q.Left, Q.Top);
    R->QuadTo(P.C, Q.Top - B, Q.Right, Q.Top);
    R->LineTo(Q.Right, Q.Bottom);
    R->QuadTo(P.C, Q.Bottom + B, Q.Left, Q.Bottom);
    R->ClosePath();
    R->Render(aggRenderFill);
}

// Collects everything the painters share in P and then runs them back to front: rail, marks,
// ruler, handle. The order matters for more than overlap. PaintRail may widen P.RR, which
// PaintRuler measures from, and it leaves P.FR and P.Cap for the mixer handle's reflection.
void TVectorSlider::Paint() {
    TQuickControlCanvasEx* cv = Canvas();
    TDIB* d = cv ? cv->DIB : nullptr;
    if (!d) return;
    IAggRenderer* r = d->Renderer();
    if (!r) return;
    // Starts from a fresh state, so nothing from the previous paint leaks into this one.
    P = TPaintState{};
    P.DM = GetDispMetrics(this);
    P.LW = P.DM ? P.DM->LineWidthF : 1.0f;
    P.TLW = P.DM ? P.DM->FineLineWidthF : 1.0f;
    // Half a pixel when the fine line is an even number of pixels thick, otherwise nothing. It
    // puts the edges of thin lines on whole pixels: around y = 10 a line of 1 covers 10 to 11 and
    // a line of 2 covers 9 to 11.
    P.H = (Round(P.TLW) & 1) == 0 ? 0.5f : 0.0f;
    P.State = GetPauseMarkState();
    P.RR = TRectF{FRailFrom, FTravelStart - P.H, FRailTo, FTravelEnd - P.H};
    P.FX = std::clamp(Finite(FFXLevel), 0.0f, 1.0f);
    Cardinal fill = Cardinal(FColors[0]);
    if (FOptions & wwShowDisabled) fill = ColorAdd(fill, -96);
    if (P.FX > 0) {
        // Resting on a pause keeps the plain fill colour even while pressed, unless pauses are
        // ignored. The widening below happens in both cases.
        if (!(IsAtPause() && !FIgnorePauses))
            fill = ColorBlendUniform(Cardinal(FColors[1]), fill, Round(P.FX * 256));
        // Half the growth goes to each side, which keeps the rail centred. With RailSize 4,
        // RailPressedSize 8 and FX 0.5, g is 1 and the rail becomes 6 wide. A smaller pressed size
        // makes g negative and narrows the rail.
        const Single g = P.FX * Single(RailPressedSize - RailSize) / 2;
        P.RR.Left -= g;
        P.RR.Right += g;
    }
    P.Params.FillColor = Opaque(fill);
    GetFillSpan(P.Params.FillStart, P.Params.FillEnd, Single(FVisualPos));
    P.Params.Shadow = FShadowExtent;
    // The handler sees finished defaults and may replace them. Its numbers are therefore cleaned
    // again below, and the half-pixel shift is applied only afterwards, so the handler works with
    // unshifted positions.
    if (OnAdjustParams) OnAdjustParams(this, P.Params);
    P.Params.FillStart = Finite(P.Params.FillStart);
    P.Params.FillEnd = Finite(P.Params.FillEnd);
    // A negative shadow would pull the shadow's lower edge up into the handle, so it is held at
    // zero or more.
    P.Params.Shadow = std::max(Finite(P.Params.Shadow), 0.0f);
    P.C = (P.RR.Left + P.RR.Right) / 2;
    P.RailShade = Shift(Opaque(Cardinal(FRailColor)), -80);
    // The fill's ends take the same shift that P.RR's top and bottom already carry. Without it the
    // fill and the rail would be half a pixel apart for even line widths.
    P.Params.FillStart -= P.H;
    P.Params.FillEnd -= P.H;
    // A negative Cap means that no fill has been drawn. PaintRail replaces it with the bulge of
    // the fill it draws, and PaintMixerHandle tests it before painting a reflection.
    P.Cap = -1;

    // Only the rail is painted under this turn. The painters that follow convert their points to
    // control coordinates themselves, so the turn has to be over before they run, or their shapes
    // would be turned twice.
    if (!FVertical) d->RendererTurnAt(0, Width(), Pi / 2, 0, -Width());
    PaintRail(d, r);
    if (!FVertical) d->SyncRenderer();
    if (P.State > 0) PaintPauseMarks(d, r);
    if (RulerStyle != VSRU_None) PaintRuler(d, r);
    // An empty range has no position to show, so the rail and ruler stay but no handle is drawn.
    if (FMax > FMin) PaintHandle(d, r);
}

// ---- rail

void TVectorSlider::PaintRail(TDIB*, IAggRenderer* R) {
    // This is a reference on purpose: the gauge styles widen P.RR itself, and PaintRuler later
    // measures its gap from that wider edge. The widening is symmetric, so P.C stays valid.
    TRectF& RR = P.RR;
    const Single o = P.LW * Finite(RailOutline);
    const Single hw = RR.Width() / 2;
    TRectF FR{RR.Left, P.Params.FillStart, RR.Right, P.Params.FillEnd};
    const Cardinal fill = P.Params.FillColor;
    switch (RailStyle) {
    case VSR_None: break;
    case VSR_Line: {
        R->NoLine();
        // The bulge is held to half the rail's width so that a thin rail does not get pointed
        // ends. With a line width of 1 and a rail 4 wide, b is min(4, 2) = 2 and the ends reach
        // out by 1.
        const Single b = std::min(4 * P.LW, Single(Round(hw)));
        R->SetFillColor(P.RailShade);
        Capsule(R, RR, b);
        if (FVectorOptions & vwFillRail) {
            TColor col = TColor(fill), pressed = FColors[1];
            // The handler gets the fill's rectangle in whole numbers, so an end at 10.5 arrives as
            // 10 and the fraction is lost even if nothing is changed. Only Top and Bottom are read
            // back. A changed colour affects this fill alone: ticks, marks and pointer keep
            // P.Params.FillColor.
            if (OnAdjustFilling) {
                TRect ir{SatFromDouble<Int32>(std::trunc(FR.Left)), SatFromDouble<Int32>(std::trunc(FR.Top)),
                         SatFromDouble<Int32>(std::trunc(FR.Right)), SatFromDouble<Int32>(std::trunc(FR.Bottom))};
                OnAdjustFilling(this, col, pressed, ir);
                FR.Top = Single(ir.Top);
                FR.Bottom = Single(ir.Bottom);
            }
            // A span of no length would still show as a small lens, because both ends bulge
            // outward. Skipping it also leaves P.Cap at -1, so the handle reflects nothing.
            if (FR.Top != FR.Bottom) {
                R->SetFillColor(Cardinal(col));
                P.Cap = b;
                Capsule(R, FR, b);
            }
        }
        break;
    }
    case VSR_Gauge:
    case VSR_AltGauge:
    case VSR_GaugeDarkCenter:
    case VSR_GaugeDarkCenterAlt: {
        // The outline is added around the rail rather than taken from it. The inner rectangle
        // below steps back by the same amount and lands on the original rail.
        RR = TRectF{RR.Left - o, RR.Top - o, RR.Right + o, RR.Bottom + o};
        R->NoLine();
        R->SetFillColor(RailStyle == VSR_GaugeDarkCenterAlt ? Shift(P.RailShade, -160) : P.RailShade);
        if (RailStyle == VSR_Gauge) {
            // The reach follows the handle's length along the travel in both
            // orientations.
            const Single e = std::max(Single(Round(0.15 * (FHandleBottom - FHandleTop))), hw);
            // hw was measured before the widening, so hw + o is half the widened width and the
            // ends become full half circles. A rail 4 wide with an outline of 1 gives a width of 6
            // and a radius of 3.
            R->FillRoundRect(RR.Left, RR.Top - e, RR.Right, RR.Bottom + e, hw + o);
        } else {
            Capsule(R, RR, P.LW);
        }
        const TRectF I{RR.Left + o, RR.Top + o, RR.Right - o, RR.Bottom - o};
        if (I.Width() > 0) {
            // These are the luminance shifts for the rail's inside, in 256ths. For a grey rail of
            // 128, -32 takes off 16, while -255 takes off nearly the whole 128 and leaves an
            // almost black centre.
            const Int32 k = RailStyle == VSR_GaugeDarkCenter      ? -255
                            : RailStyle == VSR_GaugeDarkCenterAlt ? -170
                                                                  : -32;
            R->SetFillColor(Shift(Opaque(Cardinal(FRailColor)), k));
            Capsule(R, I, P.LW);
            if (FVectorOptions & vwFillRail) {
                R->SetFillColor(fill);
                P.Cap = P.LW;
                FR = TRectF{I.Left, P.Params.FillStart, I.Right, P.Params.FillEnd};
                Capsule(R, FR, P.LW);
            }
        }
        break;
    }
    case VSR_Carved: {
        // The rail is computed in the layout's frame, where the extent across the travel is the
        // control's width for a vertical fader and its height for a horizontal one.
        const Int32 A = FVertical ? Width() : Height();
        const Single m = Single(Round(0.15 * A));
        R->NoLine();
        R->SetFillColor(P.RailShade);
        // The trough covers the handle's reach at both ends of the travel plus the margin m, which
        // also serves as the corner radius. A control 40 across gives m = 6. Adding P.H cancels
        // the half-pixel shift already contained in RR.
        R->FillRoundRect(0, RR.Top + FHandleTop - m + P.H, A, RR.Bottom + FHandleBottom + m + P.H - 1, m);
        R->SetFillColor(Shift(P.RailShade, 120));
        Capsule(R, RR, 2 * P.LW);
        if (FVectorOptions & vwFillRail) {
            R->SetFillColor(fill);
            P.Cap = 2 * P.LW;
            Capsule(R, FR, 2 * P.LW);
        }
        break;
    }
    }
    // Stored after the style and the handler have had their say, so the mixer handle reflects the
    // fill as it was really drawn.
    P.FR = FR;
}

// ---- pause marks

void TVectorSlider::PaintPauseMarks(TDIB* D, IAggRenderer* R) {
    if (FMax <= FMin) return; // no positions without a range
    // Without metrics the subtraction makes Round drop the fraction but keep whole numbers: 2.9
    // becomes 2.40000003 and gives 2, while 2 becomes 1.50000003 and also gives 2.
    auto S = [&](Single x) { return P.DM ? P.DM->ScaleInt(x) : Round(x - 0.49999997); };
    auto SF = [&](Single x) { return P.DM ? P.DM->ScaleF(x) : x; };
    // A negative RulerPan leaves only side 1, a positive one only side 0, and zero gives both. NaN
    // fails the first comparison and is caught by the isfinite test, so it counts as zero.
    const bool side0 = !(RulerPan < 0), side1 = RulerPan <= 0 || !std::isfinite(RulerPan);
    // The difference is taken in Double so that a range wider than an integer can hold does not
    // overflow. The guard at the top rules out division by zero.
    const Single inv = Single(1.0 / (Double(FMax) - FMin));
    // Computed with the same steps and the same inv as rel below. That is what makes the exact
    // comparison of the two floats dependable when a pause equals the value.
    const Single cur = Single((Double(FValue) - FMin)) * inv;
    // On a disabled fader the current pause gets the ordinary colour, so no mark stands out.
    const Cardinal activePx = (FOptions & wwShowDisabled) ? P.RailShade : P.Params.FillColor;
    for (Int32 v : FPauses) {
        const Single rel = Single(Double(v) - FMin) * inv;
        Single y = FPosAtMin + rel * FPosSpan;
        if (FVectorOptions & vwSnapRuler) y = Single(Round(y));
        const Cardinal col = rel == cur ? activePx : P.RailShade;
        switch (PauseStepStyle) {
        case VSPS_Bar:
        case VSPS_Ruler: {
            if (P.State != 2) break;
            const bool ruler = PauseStepStyle == VSPS_Ruler;
            // n is the mark's length across the travel and t is half its thickness along it.
            // Without metrics a bar is 1 by 5, and a ruler mark is 2 long and as thick as a fine
            // line.
            const Single n = Single(ruler ? S(2) : S(1)), t = ruler ? P.TLW / 2 : SF(2.5f);
            const Single ext = n + Single(S(1));
            for (Int32 side = 0; side < 2; ++side) {
                if (side == 0 ? !side0 : !side1) continue;
                // Both sides keep one scaled unit of space to the ruler zone: on side 0 the mark
                // ends at FRulerFrom - S(1), and on side 1 it starts at FRulerTo + S(1).
                const Single x0 = side == 0 ? FRulerFrom - ext : FRulerTo + Single(S(1));
                // The extra 0.5 moves from the pixel's edge to its middle. With y = 10, a fine
                // line of 1 and P.H = 0, the mark runs from 10 to 11 and fills exactly row 10.
                const Single l0 = y - t - P.H + 0.5f, l1 = y + t - P.H + 0.5f;
                // A horizontal fader mirrors the travel, y becoming Width() - y, so l0 and l1
                // change places to keep left below right. FillRectF takes pixel order, unlike the
                // renderer's colour calls, hence SwapRB.
                if (FVertical) D->FillRectF(x0, l0, x0 + n, l1, SwapRB(col), 256, 0);
                else D->FillRectF(Width() - l1, x0, Width() - l0, x0 + n, SwapRB(col), 256, 0);
            }
            break;
        }
        case VSPS_HorseShoe: {
            if (P.State != 2) break;
            const Single dd = Single(S(5)), ext = Single(S(3));
            // The radius is that of the pen's middle. Taking off half the line width keeps the
            // stroke inside dd: 5 across with a line of 1 gives 2.
            const Single rr = dd / 2 - P.LW / 2;
            // The stroke set here stays on afterwards. Later painters call NoLine before their
            // fills for that reason.
            R->NoFill();
            R->SetLineWidth(P.LW);
            R->SetLineColor(col);
            for (Int32 side = 0; side < 2; ++side) {
                if (side == 0 ? !side0 : !side1) continue;
                const Single cx = side == 0 ? FRulerFrom + dd / 2 - ext : FRulerTo - dd / 2 + ext;
                // The longer radius, 1.5 * rr, lies along the travel. For a horizontal fader the
                // two radii are therefore exchanged and the start angle is turned by a quarter.
                Double start = side == 0 ? Pi / 2 : 3 * Pi / 2;
                Single x, yy;
                FramePoint(cx, y - P.H + 0.5f, x, yy);
                if (FVertical) R->StrokeArc(x, yy, rr, 1.5 * rr, start, Pi);
                else R->StrokeArc(x, yy, 1.5 * rr, rr, start + Pi / 2, Pi);
            }
            break;
        }
        case VSPS_Dot: {
            if (P.State != 2) break;
            const Single dd = Single(S(3)), ext = dd + Single(S(1)), rad = dd / 2 + 0.5f;
            for (Int32 side = 0; side < 2; ++side) {
                if (side == 0 ? !side0 : !side1) continue;
                const Single cx = side == 0 ? FRulerFrom + rad - ext - 1 : FRulerTo - rad + ext;
                // Disc's centre names a pixel and not an edge, so the mirror is Width() - 1 - y
                // here: y = 0 on a control 100 wide lands on column 99.
                if (FVertical) D->Disc(cx, y - P.H, 0, rad, SwapRB(col), 1.0f);
                else D->Disc(Single(Width()) - 1 - (y - P.H), cx, 0, rad, SwapRB(col), 1.0f);
            }
            break;
        }
        default: break;
        }
    }
}

// ---- ruler

void TVectorSlider::PaintRuler(TDIB* D, IAggRenderer* R) {
    if (FRuler.empty()) return;
    const Single g = P.LW * FRulerGap;
    const Single e0 = P.RR.Left - g, e1 = P.RR.Right + g;
    Single z0 = e0 - FRulerFrom, z1 = FRulerTo - e1;
    // Decided before the signs are turned around for the inward styles below. After that step a
    // usable zone is negative and these tests would reject it.
    const bool draw0 = z0 >= 0, draw1 = z1 > 0;
    Single small = 2.0f / 3, smallOp = 256;
    switch (RulerStyle) {
    case VSRU_Transparent:
        small = 1;
        smallOp = 96;
        break;
    case VSRU_RulerIn:
    case VSRU_InterFillIn: small = 0.5f; break;
    default: break;
    }
    const bool in = RulerStyle == VSRU_RulerIn || RulerStyle == VSRU_InterFillIn;
    const bool inter = RulerStyle == VSRU_InterFillIn || RulerStyle == VSRU_InterFill;
    // Ticks normally start at the rail's edge and grow outward. The inward styles start at the
    // outer border with a negated zone, so the same formula grows them toward the rail: on side 0,
    // with k = -1 and zone = -10, a tick of length 1 ends at x0 + 10.
    Single x0s[2] = {e0, e1};
    if (in) {
        x0s[0] = FRulerFrom;
        x0s[1] = FRulerTo;
        z0 = -z0;
        z1 = -z1;
    }
    if (inter) {
        R->NoLine();
        R->SetFillColor((P.RailShade & 0xFFFFFF) | 0x38000000u);
    }
    // Both limits begin at 2^31, far beyond any position on a control, so no tick counts as active
    // unless one of the cases below applies.
    Single lo = 2147483648.0f, hi = 2147483648.0f;
    // Active ticks follow the value itself, while the rail's fill follows FVisualPos, so the two
    // can differ while these positions do. The span may come back reversed, hence the swap.
    if (FVectorOptions & vwFillRuler) {
        GetFillSpan(lo, hi, Single(ValueFraction()));
        if (lo > hi) std::swap(lo, hi);
    } else if (PauseStepStyle == VSPS_InRuler && !FIgnorePauses && IsAtPause()) {
        // With equal limits only a tick exactly at the value lights up. This works because the
        // tick's y below is built from the same FPosAtMin and FPosSpan.
        lo = hi = FPosAtMin + Single(ValueFraction()) * FPosSpan;
    }
    const Cardinal inactive = SwapRB(P.RailShade), active = SwapRB(P.Params.FillColor);
    for (Int32 side = 0; side < 2; ++side) {
        if (side == 0 ? !draw0 : !draw1) continue;
        const Single k = side == 0 ? -1.0f : 1.0f;
        const Single zone = side == 0 ? z0 : z1;
        const Single x0 = x0s[side];
        bool first = true;
        Single prevTip = 0, prevQ = 0;
        for (const TRulerStep& t : FRuler) {
            Single y = FPosAtMin + t.Pos * FPosSpan;
            // Tested before snapping. A rounded y could miss the exact match when lo equals hi, or
            // cross the end of the filled span.
            const bool on = lo <= y && y <= hi;
            if (FVectorOptions & vwSnapRuler) y = Single(Round(y));
            const Single a0 = y - (P.TLW - 1) / 2 - P.H, a1 = a0 + P.TLW;
            // The sign of Len is a flag and not a direction: negative means a major tick, drawn at
            // its full length and opacity. The length itself is the absolute value.
            const bool big = t.Len < 0;
            const Single L = std::fabs(t.Len) * (big ? 1.0f : small) * zone;
            // Leaving here also keeps prevTip and prevQ unchanged, so the next band joins the
            // neighbours on either side of the skipped tick.
            if (L == 0 || !std::isfinite(L)) continue;
            // L is negative for the inward styles, so the ends are put in order instead of
            // assuming which one is left.
            const Single xa = std::min(x0, x0 + k * L), xb = std::max(x0, x0 + k * L);
            const Int32 op = big ? 256 : Int32(smallOp);
            if (FVertical) D->FillRectF(xa, a0, xb, a1, on ? active : inactive, op, 0);
            else D->FillRectF(Width() - a1, xa, Width() - a0, xb, on ? active : inactive, op, 0);
            if (!inter) continue;
            // Uses the short length even for a major tick, so the edge of the bands runs on evenly
            // past it.
            const Single tip = x0 + k * std::fabs(t.Len) * small * zone;
            if (!first) {
                // The band lies between the previous tick's upper side and this tick's lower side,
                // one line width clear of each. It relies on the ticks being listed toward smaller
                // y.
                const Single Q = prevQ, B = a1 + P.LW;
                // With equal line widths den is the distance between the ticks: at y = 50 and 40
                // with widths of 1, Q is 49, B is 42 and den is 10. For tips at 20 and 10 the
                // slope is then 1 and dd is 1.5, which moves each corner along the line joining
                // the tips, from the tick's middle to the band's edge.
                const Single den = Q - B + 3 * P.LW;
                // Ticks snapped onto one row leave no band between them.
                const Single dd = std::fabs(den) > 1e-6f ? (prevTip - tip) / den * 1.5f * P.LW : 0.0f;
                Single x, yy;
                R->NewPath();
                FramePoint(tip + dd, B, x, yy);
                R->MoveTo(x, yy);
                FramePoint(x0, B, x, yy);
                R->LineTo(x, yy);
                FramePoint(x0, Q, x, yy);
                R->LineTo(x, yy);
                FramePoint(prevTip - dd, Q, x, yy);
                R->LineTo(x, yy);
                R->ClosePath();
                R->Render(aggRenderFill);
            }
            first = false;
            prevTip = tip;
            prevQ = a0 - P.LW;
        }
    }
}

// ---- handle

void TVectorSlider::PaintHandle(TDIB* D, IAggRenderer* R) {
    if (FPosSpan == 0 && FTravelStart > Single(FVertical ? Height() : Width())) return;
    const TRectF H = LayoutToControl(GetHandleRect(FVisualPos, (FVectorOptions & vwSnapHandle) != 0));
    // Written as a negated comparison so that a NaN size is rejected along with zero and negative
    // ones.
    if (!(H.Width() > 0) || !(H.Height() > 0)) return;
    switch (FHandleStyle) {
    case VSH_Classic:
    case VSH_ClassicAlt:
    case VSH_ClassicChromed: PaintClassicHandle(D, R, H); break;
    case VSH_Mixer:
    case VSH_Flat:
    case VSH_PointUp: PaintMixerHandle(D, R, H); break;
    case VSH_SoftBumpKnob:
    case VSH_ChromeKnob:
    case VSH_ChromeKnob2:
    case VSH_SimpleEqKnob: PaintKnobHandle(D, R, H); break;
    default: break;
    }
}

// The handle colour blended toward the pressed colour, opaque.
Cardinal TVectorSlider::HandlePaintColor() const {
    Cardinal hc = Cardinal(FColors[2]);
    // The value 0x1FFFFFFF in the pressed slot switches the blend off, and the handle then keeps
    // its colour while pressed.
    if (Cardinal(FColors[3]) != 0x1FFFFFFFu) hc = ColorBlendUniform(Cardinal(FColors[3]), hc, Round(P.FX * 256));
    return Opaque(hc);
}

// Ranges from 0 for black to about 1.79 for white and is 0.9 for a grey of 128. Most shading
// offsets are multiplied by it, so a dark handle gets gentle shading and a light one gets strong
// shading.
static Single Brightness(Cardinal C) {
    return 1.8f * (0.299f * (C & 0xFF) + 0.587f * ((C >> 8) & 0xFF) + 0.114f * ((C >> 16) & 0xFF)) / 256;
}

// Builds the handle from the bottom up: shadow, body, grip band, two caps, pointer. H is a copy
// that shrinks with the press and again for the body, while ctl keeps the original rectangle so
// that the pointer does not move.
void TVectorSlider::PaintClassicHandle(TDIB* D, IAggRenderer* R, TRectF H) {
    auto SF = [&](Single x) { return P.DM ? P.DM->ScaleF(x) : x; };
    const Single LW = P.LW, TLW = P.TLW, FX = P.FX;
    const TRectF ctl = H;
    const Cardinal hc = HandlePaintColor();
    const Single b = Brightness(hc);
    const Single tlw = std::max(TLW, 1.2f);
    const bool opening = FPointerStyle == VSP_Opening || FPointerStyle == VSP_Opening2;
    const bool chromed = FHandleStyle == VSH_ClassicChromed;
    const Single W = H.Width(), Hh = H.Height();
    // 1. the measures
    const Single pinch = std::max(0.0f, Single(Round(W * Finite(HandlePinch))) - 0.5f);
    Single border = Single(Round(W * Finite(HandleBorder))) - 0.1f;
    const Single m = std::min(W, Hh);
    const Single ca = m * Finite(HandleCornerSize);
    Single cc = ca * Finite(HandleCornerAspect);
    // The distance from either end to the grip band. A height of 40 with HandleMiddle 0.5 gives
    // mid = 10 and a band of 20. rest records that height before the press changes mid, so the
    // band pointer keeps its size.
    Single mid = Single(Round(Hh * Finite(HandleMiddle) / 2));
    const Single rest = Hh - 2 * mid;
    // 2. the pressed look
    if (!chromed) {
        border += FX * Single(Round(0.05 * W));
        mid += FX;
    }
    // The opening pointers work against the press: their grip band grows to make room for the gap.
    if (opening) mid -= 2 * FX * LW;
    // 3. the grip band and the pressed shrink
    TRectF B{0, H.Top + mid, 0, H.Bottom - mid};
    // A full press takes 5 % of the height off each end: 2 pixels for a height of 40, and 1 at
    // half press.
    const Single shrink = FX * Single(std::abs(Round(-0.05 * Hh)));
    H.Top += shrink;
    H.Bottom -= shrink;
    if (opening) {
        H.Top -= FX * LW;
        H.Bottom += FX * LW;
    }
    // 4. the inner rectangle
    R->NoLine();
    // The border insets the sides only. Top and bottom lose just the line widths.
    const TRectF I{H.Left + tlw / 2 + border + LW, H.Top + tlw / 2 + LW, H.Right - tlw / 2 - border - LW,
                   H.Bottom - tlw / 2 - LW};
    // Keeps the left and right corners from crossing on a narrow handle.
    cc = std::min(cc, I.Width() / 2);
    // Corners may be uneven: ra is the reach along the vertical sides and rc the reach along the
    // top and bottom edges.
    auto roundRect = [&](Single L, Single T, Single Rr, Single Bt, Single ra, Single rc) {
        R->NewPath();
        R->MoveTo(L, T + ra);
        R->QuadTo(L, T, L + rc, T);
        R->LineTo(Rr - rc, T);
        R->QuadTo(Rr, T, Rr, T + ra);
        R->LineTo(Rr, Bt - ra);
        R->QuadTo(Rr, Bt, Rr - rc, Bt);
        R->LineTo(L + rc, Bt);
        R->QuadTo(L, Bt, L, Bt - ra);
        R->ClosePath();
        R->Render(aggRenderFill);
    };
    // 5. the shadow
    R->SetFillColor(0x48000000u);
    const Single s = border + SF(2);
    // The body covers nearly all of this shape. What remains visible is mainly the strip that
    // Shadow adds below the handle.
    roundRect(H.Left + SF(1.0f / 3), H.Top, H.Right - SF(1.0f / 3), H.Bottom + P.Params.Shadow - 0.3f, 1.25f * ca + s,
              1.25f * cc + s);
    // 6. the body
    H = TRectF{H.Left + LW, H.Top + LW, H.Right - LW, H.Bottom - LW};
    const Single s2 = border + SF(0.5f), e = std::min(border, 0.5f);
    const Single bt = H.Top - SF(0.5f), bb = H.Bottom + SF(0.5f);
    R->LinearGradient(H.Left + e, bt, H.Left + e, bb, aggFillPaint);
    D->RendererGradientAlpha(hc, 0, -48 * b, -0.5f, 0, aggFillPaint);
    roundRect(H.Left + e, bt, H.Right - e, bb, 1.2f * ca + s2, 1.2f * cc + s2);
    // 7. the grip band
    R->SetLineWidth(tlw);
    B.Left = I.Left + pinch - tlw / 2;
    B.Right = I.Right - pinch + tlw / 2;
    R->NoLine();
    R->LinearGradient(B.Left, B.Top, B.Left, B.Bottom, aggFillPaint);
    if (chromed) D->RendererGradientAlpha(hc, 60 * b, 24 * b, 0, 0, aggFillPaint);
    else D->RendererGradientAlpha(hc, 56 * b, -8 * b, 0, 0, aggFillPaint);
    // One pixel taller at each end than the band. The caps painted next lie over the surplus, so
    // no gap shows where they meet.
    R->FillRect(B.Left, B.Top - 1, B.Right, B.Bottom + 1);
    const TRectF B2{B.Left, B.Top - tlw / 2, B.Right, B.Bottom + tlw / 2};
    R->SetJoin(1);
    // 8. and 9. the caps, two passes each
    for (Int32 cap = 0; cap < 2; ++cap) {
        // Each cap is painted twice. The second pass is inset by tlw on its outer edges and drawn
        // back from the band as well, which leaves a rim of the first pass's gradient around it.
        TRectF G{I.Left - tlw / 2, I.Top - tlw / 2, I.Right + tlw / 2, I.Bottom + tlw / 2};
        Single p = pinch + tlw / 2, a = ca + tlw / 2, q = cc + tlw / 2, k = cap == 0 ? tlw / 2 : tlw;
        Single yb = cap == 0 ? B.Top : B.Bottom;
        for (Int32 pass = 0; pass < 2; ++pass) {
            const Single y1 = cap == 0 ? G.Top : G.Bottom - 0.5f;
            Single y2;
            if (FHandleStyle == VSH_Classic) y2 = cap == 0 ? B2.Top - p / 3 : yb + p / 3 + 0.5f;
            else if (chromed) y2 = cap == 0 ? B2.Top : yb + 0.5f;
            else y2 = cap == 0 ? B2.Top - 0.8f * p : yb + 0.8f * p + 0.5f;
            const bool radial = FHandleStyle == VSH_ClassicAlt && pass == 1;
            if (radial) {
                const Single cy = cap == 0 ? G.Top : G.Bottom;
                const Single rr = cap == 0 ? G.Top - (yb - 0.8f * p) : G.Bottom - (yb + 0.8f * p);
                // The radius divides the half width below to form the gradient's aspect, so zero
                // is replaced by 1.
                const Single rs = rr != 0 ? rr : 1.0f;
                R->RadialGradient((G.Left + G.Right) / 2, cy, rr, 0, (G.Right - G.Left) / rs, aggFillPaint);
            } else {
                R->LinearGradient(G.Left, y1, G.Left, y2, aggFillPaint);
            }
            if (FHandleStyle == VSH_Classic) {
                if (cap == 0) D->RendererGradientAlpha(hc, pass ? 5 * b : 48 * b, pass ? 80 * b : 92 * b, 0, 0, aggFillPaint);
                else D->RendererGradientAlpha(hc, pass ? -5 * b : 22 * b, pass ? -89 * b : -64 * b, 0, 0, aggFillPaint);
            } else if (chromed) {
                if (pass == 0) {
                    if (cap == 0) D->RendererGradientAlpha(hc, 60 * b, 80 * b, 0, 0, aggFillPaint);
                    else D->RendererGradientAlpha(hc, 96 * b, -20 * b, -1.0f, 0, aggFillPaint);
                } else if (cap == 0) {
                    D->RendererGradient3(ColorAdd(hc, Round(-16 * b)), ColorAdd(hc, Round(88 * b)),
                                         ColorAdd(hc, Round(8 * b)), 128, -0.1f, 0.1f, 1, aggFillPaint);
                } else {
                    D->RendererGradient3(ColorAdd(hc, Round(64 * b)), ColorAdd(hc, Round(-16 * b)),
                                         ColorAdd(hc, Round(-96 * b)), 128, 0.2f, -0.4f, 1, aggFillPaint);
                }
            } else {
                if (pass == 0) {
                    if (cap == 0) D->RendererGradientAlpha(hc, 60 * b, 84 * b, 1.0f, 0, aggFillPaint);
                    else D->RendererGradientAlpha(hc, 24 * b, -64 * b, 0, 0, aggFillPaint);
                } else if (cap == 0) {
                    D->RendererGradientAlpha(hc, 16, 80 * b, 0.5f, 0, aggFillPaint);
                } else {
                    D->RendererGradientAlpha(hc, 24 * b, -96 * b, 0.5f, 0, aggFillPaint);
                }
            }
            R->NewPath();
            if (cap == 0) {
                R->MoveTo(G.Left, G.Top + a);
                R->QuadTo(G.Left, G.Top, G.Left + q, G.Top);
                R->HLineTo(G.Right - q);
                R->QuadTo(G.Right, G.Top, G.Right, G.Top + a);
                // The side sweeps inward from the outer edge until it is p in from it at the grip
                // band. This curve is what gives the handle its waist.
                R->QuadTo(G.Right - k, yb, G.Right - p, yb);
                R->HLineTo(G.Left + p);
                // The last curve ends on the starting point, so the outline is complete without
                // closing the path.
                R->QuadTo(G.Left + k, yb, G.Left, G.Top + a);
            } else {
                R->MoveTo(G.Left, G.Bottom - a);
                R->QuadTo(G.Left, G.Bottom, G.Left + q, G.Bottom);
                R->HLineTo(G.Right - q);
                R->QuadTo(G.Right, G.Bottom, G.Right, G.Bottom - a);
                R->QuadTo(G.Right - k, yb, G.Right - p, yb);
                R->HLineTo(G.Left + p);
                R->QuadTo(G.Left + k, yb, G.Left, G.Bottom - a);
                R->ClosePath();
            }
            R->Render(aggRenderFill);
            G = TRectF{G.Left + tlw, G.Top + tlw, G.Right - tlw, G.Bottom - tlw};
            yb += cap == 0 ? -tlw : tlw;
            p = std::max(p - tlw, 0.0f);
            // Only the top cap tightens its corners for the second pass. The bottom cap keeps the
            // first pass's a and q.
            if (cap == 0) {
                a = std::max(a - tlw, 0.0f);
                q = std::max(q - tlw, 0.0f);
            }
            k = 0;
        }
    }
    R->SetJoin(2);
    R->NoLine();

    // Everything PaintPointer needs for this family. BodyL and BodyR come from the reduced body,
    // while Ctl is the rectangle from before the press.
    TPointerBox pb;
    pb.Family = 0;
    pb.Ctl = ctl;
    pb.B = B;
    pb.B2 = B2;
    pb.BodyL = H.Left + e;
    pb.BodyR = H.Right - e;
    pb.Pinch = pinch;
    pb.Rest = rest;
    pb.Bright = b;
    pb.Hc = hc;
    PaintPointer(D, R, pb);
}

// Paints the shadow, the two end parts, the middle, the reflection and the sides in that order,
// each covering the edges of what came before. VSH_PointUp has only the shadow, its own outline
// and the reflection.
void TVectorSlider::PaintMixerHandle(TDIB* D, IAggRenderer* R, TRectF H) {
    const Single LW = P.LW, FX = P.FX;
    const Cardinal hc = HandlePaintColor();
    const Single b = Brightness(hc);
    const Int32 IS = P.DM ? P.DM->IntScale : 1;
    const TRectF ctl = H;
    const Single W = H.Width(), Hh = H.Height();
    Single pinch = Single(Round(W * Finite(HandlePinch)));
    // A press narrows the middle across the travel only: through the side parts on a vertical
    // fader and through the end parts on a horizontal one. A width of 40 fully pressed adds 2 to
    // each side.
    if (FVertical) pinch += FX * Single(Round(0.05 * W));
    Single mid = Single(Round(Hh * Finite(HandleMiddle) / 2));
    if (!FVertical) mid += FX * Single(Round(0.05 * Hh));
    const TRectF I{H.Left + pinch, H.Top + mid, H.Right - pinch, H.Bottom - mid};
    // the shadow, a soft trapezoid
    R->NoLine();
    R->SetFillColor(0x48000000u);
    const Single t0 = pinch + 0.2f * W;
    // Capped at half the width so that the shadow's two lower corners meet at most and never
    // cross.
    const Single t = std::min(W / 2, t0), u = t - 0.1f * W, y = H.Bottom + P.Params.Shadow;
    R->NewPath();
    R->MoveTo(H.Left, H.Bottom);
    R->LineTo(H.Right, H.Bottom);
    R->CurveTo(H.Right - u, y, H.Right - u, y, H.Right - t, y);
    R->LineTo(H.Left + t, y);
    R->CurveTo(H.Left + u, y, H.Left + u, y, H.Left, H.Bottom);
    R->ClosePath();
    R->Render(aggRenderFill);
    if (FHandleStyle != VSH_PointUp) {
        R->NoLine();
        R->LinearGradient(H.Left, H.Top, H.Left, I.Top, aggFillPaint);
        if (FHandleStyle == VSH_Flat) D->RendererGradientAlpha(hc, 8 * b, 104 * b, 0, 0, aggFillPaint);
        else D->RendererGradientAlpha(hc, 8 * b, 96 * b, -0.4f, 0, aggFillPaint);
        // Runs one pixel into the middle, which is painted over it afterwards, so no seam shows
        // between the parts. The lower end part does the same.
        R->FillRect(H.Left, H.Top, H.Right, I.Top + 1);
        R->LinearGradient(H.Left, I.Bottom, H.Left, H.Bottom, aggFillPaint);
        D->RendererGradientAlpha(hc, -24 * b, -80 * b, 0.25f, 0, aggFillPaint);
        R->FillRect(H.Left, I.Bottom - 1, H.Right, H.Bottom);
    }
    // the middle
    if (FHandleStyle == VSH_Flat) {
        R->SetFillColor(ColorAdd(hc, Round(48 * b)));
        // Reaches one pixel under each side part, but never past the handle's own edge when the
        // pinch is smaller than that.
        R->FillRect(std::max(I.Left - 1, H.Left), I.Top, std::min(I.Right + 1, H.Right), I.Bottom);
    } else if (FHandleStyle == VSH_PointUp) {
        // The shoulders sit at 40 % of the handle's own height.
        const Single sh = H.Top + 0.4f * Hh;
        R->SetFillColor(hc);
        R->SetLineColor(ColorAdd(hc, -16));
        R->NewPath();
        R->MoveTo(H.Left + 2 * IS, H.Bottom - 2 * IS);
        R->LineTo(H.Left + 2 * IS, sh);
        R->LineTo((H.Left + H.Right) / 2, H.Top + 1);
        R->LineTo(H.Right - 2 * IS, sh);
        R->LineTo(H.Right - 2 * IS, H.Bottom - 2 * IS);
        R->ClosePath();
        R->LinearGradient((H.Left + H.Right) / 2, H.Top, (H.Left + H.Right) / 2, H.Bottom, aggFillPaint);
        D->RendererGradientAlpha(hc, -4, -52, 0, 0, aggFillPaint);
        R->Render(aggRenderFillStroke);
        R->NoLine();
    } else {
        R->LinearGradient(H.Left, I.Top, H.Left, I.Bottom, aggFillPaint);
        D->RendererGradientAlpha(hc, -16 * b, 48 * b, 0.8f, 0, aggFillPaint);
        R->FillRect(H.Left, I.Top, H.Right, I.Bottom);
    }
    // the rail's fill showing through the end parts
    if (P.Cap >= 0 && (FVectorOptions & vwReflection) && FVertical) {
        const TRectF& FR = P.FR;
        const Cardinal fc = P.Params.FillColor & 0xFFFFFFu;
        // The part of the fill beyond the handle's top edge, limited to the height of the end
        // part. A fill from 20, a handle top at 30 and a middle from 36 give min(10, 6) = 6. If
        // the fill does not pass that edge, g is not positive and nothing is drawn; the lower end
        // has its own test.
        Single g = std::min(H.Top - FR.Top, I.Top - H.Top);
        if (g > 0) {
            const Single yy = H.Top + g;
            R->LinearGradient(FR.Left, H.Top, FR.Left, I.Top, aggFillPaint);
            // Fades from a quarter of full opacity at the handle's outer edge to nothing at the
            // middle.
            D->RendererGradient(fc | 0x40000000u, fc, -0.5f, 0, aggFillPaint);
            R->NewPath();
            R->MoveTo(FR.Left, H.Top);
            R->LineTo(FR.Right, H.Top);
            R->LineTo(FR.Right, yy);
            R->QuadTo(P.C, yy + P.Cap, FR.Left, yy);
            R->ClosePath();
            R->Render(aggRenderFill);
        }
        g = std::min(FR.Bottom - H.Bottom, H.Bottom - I.Bottom);
        if (g > 0) {
            const Single yy = H.Bottom - g;
            R->LinearGradient(FR.Left, H.Bottom, FR.Left, I.Bottom, aggFillPaint);
            D->RendererGradient(fc | 0x40000000u, fc, -0.5f, 0, aggFillPaint);
            R->NewPath();
            R->MoveTo(FR.Left, H.Bottom);
            R->LineTo(FR.Right, H.Bottom);
            R->LineTo(FR.Right, yy);
            R->QuadTo(P.C, yy - P.Cap, FR.Left, yy);
            R->ClosePath();
            R->Render(aggRenderFill);
        }
    }
    Single d = 0;
    if (FHandleStyle != VSH_PointUp) {
        // the sides
        const bool flat = FHandleStyle == VSH_Flat;
        // How far the sides bow outward. The curves below place their control point at 2 * d
        // because a quadratic curve reaches only half as far, and the mixer's pointer box is
        // widened by the same d to meet them.
        d = pinch * Finite(HandleBorder);
        R->LinearGradient(H.Left, H.Bottom, I.Left, H.Top, aggFillPaint);
        if (flat) D->RendererGradientAlpha(hc, -32 * b, 8 * b, 0, 0, aggFillPaint);
        else D->RendererGradientAlpha(hc, -24 * b, 24 * b, 0, 0, aggFillPaint);
        R->NewPath();
        R->MoveTo(H.Left, H.Top);
        R->LineTo(I.Left, I.Top);
        if (flat) R->LineTo(I.Left, I.Bottom);
        else R->QuadTo(I.Left - 2 * d, (I.Top + I.Bottom) / 2, I.Left, I.Bottom);
        R->LineTo(H.Left, H.Bottom);
        R->ClosePath();
        R->Render(aggRenderFill);
        // Only the gradient's line moves to the right side. The colours set for the left side are
        // used again.
        R->LinearGradient(H.Right, H.Bottom, I.Right, H.Top, aggFillPaint);
        R->NewPath();
        R->MoveTo(H.Right, H.Top);
        R->LineTo(I.Right, I.Top);
        if (flat) R->LineTo(I.Right, I.Bottom);
        else R->QuadTo(I.Right + 2 * d, (I.Top + I.Bottom) / 2, I.Right, I.Bottom);
        R->LineTo(H.Right, H.Bottom);
        R->ClosePath();
        R->Render(aggRenderFill);
        // the highlight
        R->SetFillColor(0x1AFFFFFFu);
        R->NewPath();
        R->MoveTo(H.Left, H.Top);
        R->LineTo(I.Left + LW, I.Top - LW);
        R->LineTo(I.Right - LW, I.Top - LW);
        R->LineTo(H.Right, H.Top);
        R->LineTo(I.Right, I.Top);
        // The flat style extends the highlight down both inner edges as slivers, one pixel wide at
        // the top and tapering to nothing at the bottom.
        if (flat) {
            R->LineTo(I.Right, I.Bottom);
            R->LineTo(I.Right - 1, I.Top);
            R->LineTo(I.Left + 1, I.Top);
            R->LineTo(I.Left, I.Bottom);
            R->LineTo(I.Left, I.Top);
        } else {
            R->LineTo(I.Left, I.Top);
        }
        R->ClosePath();
        R->Render(aggRenderFill);
        if (!flat) {
            R->SetFillColor(0x10FFFFFFu);
            R->FillRect(I.Left, I.Bottom - 1, I.Right, I.Bottom);
        }
    }
    TPointerBox pb;
    pb.Family = 1;
    pb.Ctl = ctl;
    pb.H = H;
    pb.I = I;
    // A pointed handle's pointer is not widened: it has no curved sides.
    pb.B = FHandleStyle == VSH_Mixer ? TRectF{I.Left - d, I.Top, I.Right + d, I.Bottom} : I;
    pb.Pinch = pinch;
    pb.Bright = b;
    pb.Hc = hc;
    PaintPointer(D, R, pb);
}

// Draws a circle as wide as the handle's rectangle. The height is not used for the radius, and the
// centre hangs from the top edge.
void TVectorSlider::PaintKnobHandle(TDIB* D, IAggRenderer* R, TRectF H) {
    const Single LW = P.LW, FX = P.FX;
    const Cardinal hc = HandlePaintColor();
    const Single lw8 = std::max(0.8f * LW, 1.4f);
    const Single W = H.Width();
    Single r = W / 2;
    const Single cx = H.Left + r, cy = H.Top + r;
    // The centre is already fixed, so a press shrinks the knob evenly around it: a width of 40
    // goes from a radius of 20 to 18.
    r += FX * Single(Round(-0.05 * W));
    // On a horizontal fader the radius loses half a pixel when P.H is 0 and is unchanged when P.H
    // is 0.5.
    if (!FVertical) r = r - 0.5f + P.H;
    if (!(r > 0)) return;
    const Single rs = r + P.Params.Shadow, ri = r - lw8 / 2 - LW;
    R->NoLine();
    if (FHandleStyle != VSH_SimpleEqKnob) {
        R->SetFillColor(0x48000000u);
        const Single rr = r - LW;
        R->NewPath();
        R->MoveTo(cx - rr, cy);
        // The shadow is a crescent: out along a half ellipse that is rs deep, and back along a
        // shallower one. ri can fall below zero on a tiny knob and is held at zero for the return.
        R->ArcTo(rr, rs, 0, 0, 0, cx + rr, cy);
        R->ArcTo(rr, std::max(ri, 0.0f), 0, 0, 1, cx - rr, cy);
        R->ClosePath();
        R->Render(aggRenderFill);
    }
    if (FHandleStyle == VSH_SimpleEqKnob) {
        auto S = [&](Single x) { return P.DM ? P.DM->ScaleInt(x) : Round(x - 0.49999997); };
        // This style uses the whole rectangle and the plain handle colour, so a press changes
        // neither its size nor its colour. Only the pointer, which is sized from r, follows the
        // press.
        const TRect q{Round(H.Left), Round(H.Top), Round(H.Right), Round(H.Bottom)};
        D->FrameRoundRect(q, S(2), S(2), SwapRB(Opaque(Cardinal(FColors[2]))), 256, true, true, true, true);
    } else {
        const Cardinal ring = Opaque(ShadeColor(hc, P.RailShade, 80, 60));
        // Disc counts from pixel centres, so the knob's centre is moved by half a pixel to line up
        // with the shapes drawn by the renderer.
        D->Disc(cx - 0.5f, cy - 0.5f, std::max(ri, 0.0f), r + 0.5f, SwapRB(ring), 1.0f);
        const Single ri2 = std::max(ri - lw8 / 2, 0.0f);
        const bool soft = FHandleStyle == VSH_SoftBumpKnob;
        R->CircleGradient(cx, cy - r, 2 * r, aggFillPaint);
        D->RendererGradientAlpha(hc, soft ? 24 : 20, soft ? -28 : -32, soft ? 0.05f : 0, 0, aggFillPaint);
        R->LinearGradient(cx, cy - r, cx, cy, aggLinePaint);
        D->RendererGradientAlpha(hc, soft ? 60 : 56, soft ? -8 : -12, 0, 0, aggLinePaint);
        D->RendererCircleAA(cx, cy, ri2, lw8);
        if (!soft) {
            // The reflections strengthen from 0.25 to 0.30 with the press. On VSH_ChromeKnob2 the
            // press also feeds an angle of up to a quarter turn. Pen mode 0 must be restored,
            // since the pointer is drawn next.
            const Single rho = ri2 + 0.5f + lw8, o = 0.25f + 0.05f * FX;
            D->SetPenMode(1);
            if (FHandleStyle == VSH_ChromeKnob)
                D->Arc(cx - 0.5f, cy - 0.5f, 0, rho, 0xFFFFFFFFu, o, 2, 10, 0, 1.0f, 0.2f, -0.2f * FX);
            else D->Arc(cx - 0.5f, cy - 0.5f, 0, rho, 0xFFFFFFFFu, o, 2, 12, Single(FX * Pi / 2), 1.0f, 0.2f, 0);
            D->SetPenMode(0);
        }
    }
    R->NoLine();
    TPointerBox pb;
    pb.Family = 2;
    pb.Ctl = H;
    pb.Cx = cx;
    pb.Cy = cy;
    // Keeps the pointer inside the ring. It is based on the pressed radius and so shrinks with the
    // knob.
    pb.Pr = r - lw8;
    pb.Bright = Brightness(hc);
    pb.Hc = hc;
    PaintPointer(D, R, pb);
}

// Chooses by handle family first (0 classic, 1 mixer, 2 knob) and then by pointer style.
// Combinations without a case draw nothing. Each branch that changes the composition or pen mode
// puts it back before leaving.
void TVectorSlider::PaintPointer(TDIB* D, IAggRenderer* R, const TPointerBox& Q) {
    const Single TLW = P.TLW, FX = P.FX, b = Q.Bright;
    const TRectF& ctl = Q.Ctl;
    // Round gives an integer, so the division drops any half and the pointer sits a whole number
    // of pixels from the handle's edge. A height of 21 with a line of 1 gives 10, leaving 10 on
    // either side; a height of 20 gives 9.
    const Single yc0 = ctl.Top + Single(Round(ctl.Height() - TLW) / 2);
    const Single xc0 = ctl.Left + Single(Round(ctl.Width() - TLW) / 2);
    // Moves from the line's top to the middle of a groove 2 * TLW high. For a fine line of 1 this
    // is 1, so the groove covers yc0 to yc0 + 2.
    const Single adj = Single(Round(TLW + 0.5f) / 2);
    const Cardinal fill = P.Params.FillColor;
    const Int32 IS = P.DM ? P.DM->IntScale : 1;
    const TRectF& B = Q.B;
    R->NoLine();
    // A dark groove: black with falling alpha over the groove's height.
    auto groove = [&](Single x, Single y0, Single y1, Cardinal c1, Cardinal c2, Single curve) {
        R->LinearGradient(x, y0 + 0.5f, x, y1 - 0.5f, aggFillPaint);
        D->RendererGradient(c1, c2, curve, 0, aggFillPaint);
    };
    // Leaves overlay mode switched on for the caller's fill, and every caller must return to
    // aggCompNormal afterwards. Mid grey is neutral in overlay, so the negative offset darkens the
    // handle and the positive one lightens it.
    auto greyGroove = [&](Single x, Single y0, Single y1, Single from, Single to) {
        R->SetCompositionMode(aggCompOverlay);
        R->LinearGradient(x, y0 + 0.5f, x, y1 - 0.5f, aggFillPaint);
        D->RendererGradientAlpha(0xFF808080u, from, to, 0, 0, aggFillPaint);
    };
    const TVectorSliderPointerStyle ps = FPointerStyle;
    // Family 0 does not enter here: a classic handle's pointer is drawn the same way in both
    // orientations.
    if (!FVertical && Q.Family > 0) {
        // Horizontal mixer and knob handles have a pointer across the travel.
        if (Q.Family == 1 && ps == VSP_FullCarvedLine) {
            R->SetFillColor(ColorAdd(Q.Hc, -48));
            R->FillRect(xc0 - 0.1f * TLW, B.Top - 2 * TLW, xc0 + 1.1f * TLW, B.Bottom + 2 * TLW);
        } else if (Q.Family == 1 && ps == VSP_ColorLine) {
            // A horizontal VSH_Flat handle matches neither case below and gets no line.
            const Single m = (Q.I.Left + Q.I.Right) / 2;
            if (FHandleStyle == VSH_PointUp) {
                R->SetFillColor(0xFF000000u);
                R->FillRect(m - TLW, Q.I.Top - 2 * IS, m + TLW, Q.I.Bottom + 2 * IS);
            } else if (FHandleStyle == VSH_Mixer) {
                R->SetFillColor(fill);
                R->FillRect(m - TLW / 2, Q.I.Top + IS, m + TLW / 2, Q.I.Bottom - IS);
            }
        } else if (Q.Family == 2 && ps == VSP_ColorLine) {
            R->SetFillColor(fill);
            R->FillRect(xc0, Q.Cy - 0.6f * Q.Pr, xc0 + TLW, Q.Cy + 0.6f * Q.Pr);
        }
        return;
    }
    if (Q.Family == 0) {
        const Single bodyL = Q.BodyL, bodyR = Q.BodyR;
        switch (ps) {
        case VSP_CarvedLine:
        case VSP_FullCarvedLine:
        case VSP_CarvedLine2: {
            const Single y = yc0 + adj;
            const bool full = ps == VSP_FullCarvedLine;
            const Single l = full ? bodyL : B.Left - Q.Pinch / 2, r = full ? bodyR : B.Right + Q.Pinch / 2;
            if (ps == VSP_CarvedLine2) greyGroove(l, y - TLW, y + TLW, -96 * b, 48 * b);
            else groove(l, y - TLW, y + TLW, 0xB0000000u, 0x40000000u, 0);
            R->FillRect(l, y - TLW, r, y + TLW);
            if (ps == VSP_CarvedLine2) R->SetCompositionMode(aggCompNormal);
            break;
        }
        case VSP_Band:
        case VSP_FullBand: {
            // At most one scaled pixel, and less on a small grip band: a rest of 4 rounds to 0,
            // which leaves a band only TLW high.
            const Single bh = std::min(Single(IS), Single(Round(0.1 * Q.Rest)));
            const bool full = ps == VSP_FullBand;
            const Single l = full ? bodyL : B.Left, r = full ? bodyR : B.Right;
            const Single i = 0.12f * (r - l);
            groove(l, yc0 - bh, yc0 + bh + TLW, 0xE0000000u, 0x78000000u, -0.5f);
            R->FillRect(l + i, yc0 - bh, r - i, yc0 + bh + TLW);
            break;
        }
        case VSP_Opening:
        case VSP_Opening2: {
            const Single ym = yc0 + TLW / 2;
            const Single g = std::max(0.1f * (Q.B2.Bottom - Q.B2.Top) - TLW, TLW);
            // The gap's growth at full press, at least one fine line. A B2 height of 30 with a
            // line of 1 gives g = 2, so o goes from 0.75 at rest to 2.75.
            const Single o = 0.75f * TLW + FX * g;
            groove(bodyL, ym - o, ym + o, 0xA0000000u, 0x80000000u, 0);
            R->FillRect(bodyL, ym - o, bodyR, ym + o);
            // The glow appears only with a press, and its opacity follows FX. The test on o also
            // protects the aspect ratios below, which divide by it.
            if (FX > 0 && o > 0) {
                const Cardinal A = Cardinal(std::clamp(Round(255 * FX), 0, 255)) << 24;
                const Cardinal fc = fill & 0xFFFFFFu;
                const Single hw = (bodyR - bodyL) / 2;
                if (ps == VSP_Opening2) {
                    R->SetCompositionMode(aggCompHardLight);
                    // The aspect hw / (4.2 * o) stretches the circle sideways until it spans the
                    // whole body, while its height stays at 4.2 * o on either side of the gap.
                    R->RadialGradient(bodyL + hw, ym + TLW / 2, 6 * 0.7f * o, 0, hw / (4.2f * o), aggFillPaint);
                    D->RendererGradient(fc | A, fc, -0.4f, 1, aggFillPaint);
                    R->FillRect(bodyL, ym - 4.2f * o, bodyR, ym + 4.2f * o);
                }
                R->SetCompositionMode(aggCompScreen);
                R->RadialGradient(bodyL + hw, ym, 0.7f * o, 0, hw / (0.7f * o), aggFillPaint);
                D->RendererGradient(fc | A, fc, 0, 1, aggFillPaint);
                R->FillRect(bodyL, ym - 0.7f * o, bodyR, ym + 0.7f * o);
                R->SetCompositionMode(aggCompNormal);
            }
            break;
        }
        case VSP_SideDots: {
            const Single y = yc0 + adj, w = 0.1f * (B.Right - B.Left);
            groove(B.Left, y - TLW, y + TLW, 0xB0000000u, 0x40000000u, 0);
            R->FillRect(B.Left - Q.Pinch / 4, y - TLW, B.Left + w, y + TLW);
            R->FillRect(B.Right - w, y - TLW, B.Right + Q.Pinch / 4, y + TLW);
            break;
        }
        case VSP_Grid: {
            // Each line takes 2 * TLW including its space, so dividing by 4 * TLW fills about half
            // the grip band. A height of 24 with a line of 1 gives 6 lines over 12 pixels. The
            // upper limit bounds the loop.
            const Int32 n = std::clamp(Round((Q.B2.Bottom - Q.B2.Top + 2 * FX + 0.25f) / (4 * TLW)), 0, 1024);
            const Single w = 0.1f * (B.Right - B.Left);
            // Both are greys with three equal colour bytes, so they need no SwapRB before going to
            // FillRectF.
            const Cardinal dark = ColorAdd(0, Round(48 * b)), light = ColorAdd(0, Round(16 * b));
            Single top = yc0 + TLW - Single(Round(n * TLW));
            for (Int32 i = 0; i < n; ++i) {
                D->SetPenMode(2);
                D->FillRectF(B.Left + w, top, B.Right - w, top + TLW, dark, 256, 2);
                D->SetPenMode(1);
                D->FillRectF(B.Left + w, top + TLW, B.Right - w, top + TLW + 1, light, 256, 2);
                top += 2 * TLW;
            }
            D->SetPenMode(0);
            break;
        }
        case VSP_Holes: {
            const Single ym = yc0 + TLW / 2;
            // Spacing and radius both follow the band's width: a width of 20 gives holes 5.6 apart
            // with a radius of 1.96, so neighbours never touch.
            const Single s = 0.28f * (B.Right - B.Left), r = 0.35f * s;
            const Single mx = (B.Left + B.Right) / 2;
            for (Int32 k = -1; k <= 1; ++k) {
                const Single x = mx + Single(k) * s;
                R->CircleGradient(x, ym - r / 2, 1.5f * r, aggFillPaint);
                // The colours are set for the first hole only. The other two just move the
                // gradient's circle.
                if (k == -1) D->RendererGradientAlpha(Q.Hc, -48 * b, 80 * b, 0.4f, 0, aggFillPaint);
                R->FillEllipse(x, ym, r, r);
            }
            break;
        }
        case VSP_ColorLine: {
            // Greys below the middle darken in hard light, which makes a groove around the line.
            // Normal mode has to be back before the line itself, or its colour would be mixed with
            // the handle's.
            R->SetCompositionMode(aggCompHardLight);
            R->LinearGradient(B.Left, yc0 - TLW + 0.5f, B.Left, yc0 + 1.5f * TLW - 0.5f, aggFillPaint);
            D->RendererGradient(0xFF303030u, 0xFF606060u, 0, 0, aggFillPaint);
            R->FillRect(B.Left - Q.Pinch / 2, yc0 - TLW, B.Right + Q.Pinch / 2, yc0 + 1.5f * TLW);
            R->SetCompositionMode(aggCompNormal);
            R->SetFillColor(fill);
            R->FillRect(B.Left, yc0, B.Right, yc0 + TLW);
            break;
        }
        default: break; // VSP_None and the dots draw nothing on this handle
        }
        return;
    }
    if (Q.Family == 1) {
        // How far the grooves run onto the side parts: two fine lines, or the whole pinch if that
        // is narrower.
        const Single e = std::min(Q.Pinch, 2 * TLW);
        const TRectF& H = Q.H;
        switch (ps) {
        case VSP_CarvedLine:
        case VSP_CarvedLine2: {
            const Single y = yc0 + adj;
            if (ps == VSP_CarvedLine2) greyGroove(B.Left - e, y - TLW, y + TLW, -128 * b, 48 * b);
            else groove(B.Left - e, y - TLW, y + TLW, 0xB0000000u, 0x30000000u, 0);
            R->FillRect(B.Left - e, y - TLW, B.Right + e, y + TLW);
            if (ps == VSP_CarvedLine2) R->SetCompositionMode(aggCompNormal);
            break;
        }
        case VSP_FullCarvedLine: {
            // Three layers: a dark row just above the line, the fill colour at half opacity across
            // nearly the whole handle, and the solid colour over the middle alone.
            const Single e2 = e / 2;
            R->SetFillColor(0x80000000u);
            R->FillRect(H.Left + e2, yc0 - 1, H.Right - e2, yc0);
            R->SetFillColor((fill & 0xFFFFFFu) | 0x80000000u);
            R->FillRect(H.Left + e2, yc0, H.Right - e2, yc0 + TLW);
            R->SetFillColor(fill);
            R->FillRect(B.Left, yc0, B.Right, yc0 + TLW);
            break;
        }
        case VSP_SideDots: {
            const Single y = yc0 + adj, w = 0.1f * B.Width();
            groove(B.Left - e, y - TLW, y + TLW, 0xB0000000u, 0x30000000u, 0);
            R->FillRect(B.Left - e, y - TLW, B.Left + w, y + TLW);
            R->FillRect(B.Right - w, y - TLW, B.Right + e, y + TLW);
            break;
        }
        case VSP_ColorLine:
            R->SetFillColor(fill);
            R->FillRect(B.Left, yc0, B.Right, yc0 + TLW);
            break;
        default: break; // no band, opening, grid, holes or dots on this handle
        }
        return;
    }
    // knob family
    const Single cx = Q.Cx, pr = Q.Pr;
    switch (ps) {
    case VSP_CarvedLine:
    case VSP_FullCarvedLine:
    case VSP_CarvedLine2: {
        const Single y = yc0 + adj;
        const Single w = ps == VSP_FullCarvedLine ? pr : 0.8f * pr;
        if (ps == VSP_CarvedLine2) greyGroove(cx - w, y - TLW, y + TLW, -96 * b, 48 * b);
        else groove(cx - w, y - TLW, y + TLW, 0xB0000000u, 0x40000000u, 0);
        R->FillRect(cx - w, y - TLW, cx + w, y + TLW);
        if (ps == VSP_CarvedLine2) R->SetCompositionMode(aggCompNormal);
        break;
    }
    case VSP_Band:
    case VSP_FullBand: {
        // The groove runs from yc0 - TLW to yc0 + 2 * TLW, three fine lines high and centred on
        // the pointer's line.
        const Single bh = 2 * TLW, i = 0.24f * pr;
        groove(cx - pr + i, yc0 - bh + TLW, yc0 + bh, 0xA0000000u, 0x30000000u, 0);
        R->FillRect(cx - pr + i, yc0 - bh + TLW, cx + pr - i, yc0 + bh);
        break;
    }
    case VSP_SideDots: {
        const Single y = yc0 + adj, w = 0.3f * pr;
        groove(cx - pr, y - TLW, y + TLW, 0xB0000000u, 0x40000000u, 0);
        R->FillRect(cx - pr, y - TLW, cx - pr + w, y + TLW);
        R->FillRect(cx + pr - w, y - TLW, cx + pr, y + TLW);
        break;
    }
    case VSP_ColorLine: {
        R->SetCompositionMode(aggCompHardLight);
        R->LinearGradient(cx - 0.8f * pr, yc0 - TLW + 0.5f, cx - 0.8f * pr, yc0 + 1.5f * TLW - 0.5f, aggFillPaint);
        D->RendererGradient(0xFF303030u, 0xFF606060u, 0, 0, aggFillPaint);
        R->FillRect(cx - 0.8f * pr, yc0 - TLW, cx + 0.8f * pr, yc0 + 1.5f * TLW);
        R->SetCompositionMode(aggCompNormal);
        R->SetFillColor(fill);
        R->FillRect(cx - 0.8f * pr + TLW / 2, yc0, cx + 0.8f * pr - TLW / 2, yc0 + TLW);
        break;
    }
    case VSP_ColorDots: {
        // yc0 + TLW / 2 is the middle of the pointer's line. Half a pixel is taken off because
        // Disc counts from pixel centres, as the x positions below also allow for.
        const Single rad = 1.5f * TLW + 0.5f, y = yc0 - 0.5f + TLW / 2;
        D->Disc(cx - 0.7f * pr - 0.5f, y, 0, rad, SwapRB(fill), 1.0f);
        D->Disc(cx + 0.7f * pr - 0.5f, y, 0, rad, SwapRB(fill), 1.0f);
        break;
    }
    default: break; // no opening, grid or holes on a knob
    }
}
