// The vector check box: the check drawn in one of eight looks in the glyph
// place, fading from the off colour to the on colour with the FX level.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "AllTools.h"
#include "CommonQuickControls.h"
#include "DIB.h"
#include "DIB_Vector.h"
#include "QuickDispMetrics.h"
#include "quorin/IAggRenderer.h"

namespace {
// Sizes and draws a scalable check mark without a picture. Loading, scaling and style changes end
// in UpdateRoom, which recomputes the outside rectangle and asks for a repaint; the first two pass
// through UpdateCheckSize, which settles the square FGlyphWidth and FGlyphHeight first. PaintCheck
// takes its radii from those fields, mixes its colours by FFXLevel and draws the look chosen by
// FCheckStyle. UpdateOutsideRect and PaintCheck share RingWidth, so the reserved margin and the
// drawn ring have to change together.
inline Cardinal Opaque(Cardinal C) { return C | 0xFF000000u; }
// Gives the transparent end of a gradient the same colour as its opaque end, so that only the
// opacity fades.
inline Cardinal Clear(Cardinal C) { return C & 0x00FFFFFFu; }
constexpr TPixel White = 0xFFFFFFFF, Black = 0xFF000000;
const TDispMetrics& MetricsOf(TControl* C) {
    TDispMetrics* m = GetDispMetrics(C);
    return m ? *m : *DefaultDispMetrics;
}
// The bezel ring's width for a check of radius R.
Double RingWidth(Double R, Int32 LineWidth) {
    // Two sevenths of the radius, at least 2 and at most three line widths; the upper limit wins.
    // With LineWidth 1, R = 8 gives 2, and R = 21 gives 6 cut to 3.
    return std::min<Double>(3.0 * LineWidth, std::max<Double>(2, Round(R * 2 / 7)));
}
} // namespace

TVectorCheckBox::TVectorCheckBox(TComponent* AOwner) : TQuickCheckBox(AOwner) {
    // Stored directly: the style setter would also switch the quick flags.
    FStyle = FS_VectorTransparent;
    // PaintCheck takes clNone as the sign that no extra ring colour is set.
    SetExtraColor(clNone);
    FOptions |= tbTransparent;
    SetTransparent(true);
}

void TVectorCheckBox::Loaded() {
    FreeGlyph();
    TQuickCheckBox::Loaded();
    // Comes last, because it overwrites the glyph size with one taken from the current height and
    // font.
    UpdateCheckSize();
}

void TVectorCheckBox::ChangeScale(Int32 M, Int32 D) {
    TQuickCheckBox::ChangeScale(M, D);
    // The 64-bit product cannot overflow. A size of 0 stays 0, so an automatic check remains
    // automatic after scaling.
    if (D != 0) FCheckSize = static_cast<Int32>(Int64(FCheckSize) * M / D);
    UpdateCheckSize();
}

void TVectorCheckBox::SetCheckStyle(TVectorCheckBoxCheckStyle V) {
    FCheckStyle = V;
    UpdateRoom();
}

// A new outside rectangle repaints the old and the new area.
void TVectorCheckBox::UpdateRoom() {
    // Copied first, since UpdateOutsideRect changes the field in place and the old area would be
    // lost.
    const TRect old = FOutsideRect;
    UpdateOutsideRect();
    if (old == FOutsideRect) Invalidate();
    else OutsideRectChanged(old);
}

void TVectorCheckBox::UpdateCheckSize() {
    // Zero means automatic: a text row or a quarter of the height, whichever is larger, but never
    // more than the height. Height 40 with a row of 16 gives 16; without a font it gives 10.
    Int32 size = FCheckSize;
    if (size == 0) {
        const Int32 h = Height();
        const Int32 row = QuickFont() ? QuickFont()->RowHeightFor(1.0f) : 0;
        size = std::min(h, std::max(h / 4, row));
    }
    FGlyphWidth = FGlyphHeight = std::max(size, 0);
    UpdateRoom();
}

void TVectorCheckBox::UpdateOutsideRect() {
    // The base must run first, because the margin below is added to the rectangle it leaves.
    TQuickCheckBox::UpdateOutsideRect();
    // The outer white ring of this look lies beyond the check rectangle.
    if (FCheckStyle != VCS_Tovrel) return;
    const Double r = FGlyphHeight * 0.5;
    // The outer ring in PaintCheck ends at 2 * r1 - rb + 0.3, which works out as r + t + 1.3. The
    // margin is that overhang rounded up plus one pixel: a 16 pixel check with LineWidth 1 has t =
    // 2 and gets 5.
    const Int32 m = static_cast<Int32>(std::ceil(RingWidth(r, MetricsOf(this).LineWidth) + 1.3)) + 1;
    FOutsideRect = TRect{FOutsideRect.Left - m, FOutsideRect.Top - m, FOutsideRect.Right + m, FOutsideRect.Bottom + m};
}

void TVectorCheckBox::PaintCheck(const TRect& R) {
    TQuickControlCanvasEx* cv = Canvas();
    TDIB* d = cv ? cv->DIB : nullptr;
    if (!d) return;
    IAggRenderer* ag = d->Renderer();
    if (!ag) return;
    d->SyncRenderer();
    const TDispMetrics& dm = MetricsOf(this);
    const Int32 lw = dm.LineWidth;
    // The clamp keeps T within 0 to 1. The colour weight w moves in whole steps of 48 levels,
    // while sizes and opacities follow the finer T.
    const Int32 L = std::clamp(FFXLevel, 0, FXFull);
    const Int32 w = L / 48;
    const Double T = Double(L) / FXFull;
    const Double X = (R.Left + R.Right) * 0.5, Y = (R.Top + R.Bottom) * 0.5;
    const Cardinal off = ColorToRGB(FCheckOffColor), on = ColorToRGB(FCheckOnColor);
    const Cardinal C = Opaque(ColorBlendUniform(on, off, w));
    const Cardinal Dk = ColorAdd(C, -176), B = ColorAdd(C, -8);
    const bool extra = FExtraColor != clNone;

    const Double r = FGlyphHeight * 0.5, r1 = r + 0.5;
    // The radii run inwards from r1. For a 16 pixel check with LineWidth 1: r = 8, r1 = 8.5, t =
    // 2, rb = 6, m = 1.5, outer = 7, g = 5 and k = 4.78.
    const Double t = RingWidth(r, lw);
    const Double rb = r - t;
    const Double m = std::max(t * 0.5 + 0.25, 1.5);
    const Double outer = r1 - m, g = rb - 1, k = g - 0.22;
    // The DIB's discs take a centre half a pixel left of and above the one given to the renderer.
    // Mixing the two up would shift the ring against the body.
    const Single cx = Single(X - 0.5), cy = Single(Y - 0.5);
    auto disc = [&](Double Inner, Double Radius, TPixel Color, Double Opacity) {
        d->Disc(cx, cy, Single(Inner), Single(Radius), Color, Single(Opacity));
    };
    auto px = [](Cardinal Color) { return OpaquePixel(static_cast<TColor>(Color & 0x00FFFFFFu)); };
    auto gloss = [&] {
        // The brightness of the off colour, with red in the low byte. Grey 0x808080 is raised by
        // 128, while black gets nothing, so a dark check has no bright gloss at rest.
        const Int32 lum = Round(0.299 * (off & 0xFF) + 0.587 * ((off >> 8) & 0xFF) + 0.114 * ((off >> 16) & 0xFF));
        return Opaque(ColorBlendUniform(ColorToRGB(FCheckGlossColor), ColorAdd(off, lum), w));
    };
    // The lit body and the gloss of the round LEDs.
    auto litBody = [&] {
        const Cardinal G = gloss();
        ag->RadialGradient(X, Y + g + 0.5, 2 * g, 0, 1, aggFillPaint);
        d->RendererGradient(C, G, 1.4f, 2, aggFillPaint);
        ag->FillEllipse(X, Y, 0.95 * g, g);
        // The second ellipse moves down by h and loses h in height, so its lower edge stays at Y +
        // k while its top drops by 2 * h. This leaves a rim of the first ellipse showing above.
        const Double h = std::max(0.065 * k, 0.5);
        ag->RadialGradient(X, Y - k + 0.5, 2 * k, 0, 1.4, aggFillPaint);
        d->RendererGradient(C, G, 0.1f, 0, aggFillPaint);
        ag->FillEllipse(X, Y + h, 0.95 * k, k - h);
    };
    // The outline of the flat looks and their centre dot.
    auto flatOutline = [&](Double S) {
        // Strokes the path the caller has just built, so nothing may start a new path in between.
        const Double sw = std::max(0.1 * S, 1.2);
        // The weight runs from 64 to 256, so the outline is already a mixture of both colours when
        // the check is off.
        ag->SetLineColor(Opaque(ColorBlendUniform(off, on, Round(T * 192 + 64))));
        ag->SetJoin(2);
        ag->SetContour(0, sw);
        ag->Render(aggRenderStroke);
        d->SyncRenderer();
        // A check too small to hold a dot shows none.
        const Double base = (S - 5 * sw - 2 * Round(0.8 * lw)) * 0.5;
        // The dot grows and gains opacity together. With S = 16 and LineWidth 1, sw is 1.6 and
        // base is 3, so the radius is 3.2 at T = 0.5 and 3.5 at T = 1.
        if (base > 0 && L > 0) disc(0, base * (0.8 + 0.2 * T) + 0.5, px(on), T);
    };

    ag->NoLine();
    switch (FCheckStyle) {
    case VCS_RoundLed:
    case VCS_RoundLed3:
    case VCS_Tovrel:
        // The extra colour takes the place of the dark ring, the backing disc and the outer edge
        // in the two LED looks; VCS_Tovrel ignores it.
        if (extra && FCheckStyle != VCS_Tovrel) {
            disc(rb - 0.60710678118, outer + 0.5, px(ColorToRGB(FExtraColor)), 0.8);
        } else if (FCheckStyle == VCS_RoundLed3) {
            disc(rb - 0.60710678118, rb + 0.3, px(Dk), 0.8);
            disc(0, rb + 0.1, px(B), 1.0);
            disc(outer + 0.2, r1 + 0.5, Black, 0.3);
        } else {
            disc(rb - 0.60710678118, outer + 0.5, px(Dk), 0.8);
            // Drawn after the dark ring, to cover the ring's inner edge, which starts inside rb.
            disc(0, rb + 0.1, px(B), 1.0);
            disc(outer, r1, White, 0.3);
        }
        // For the 16 pixel check this ring spans radius 9.8 to 11.3, beyond the half size of 8,
        // and needs the margin from UpdateOutsideRect.
        if (FCheckStyle == VCS_Tovrel) disc(r1 + outer - rb + 0.3, 2 * r1 - rb + 0.3, White, 0.2);
        litBody();
        if (FCheckStyle == VCS_Tovrel && w > 0) {
            const Double gw = FGlyphWidth, gh = FGlyphHeight;
            d->FillRectF(Single(X - 0.5 - 0.1 * gw + 0.5), Single(Y - 0.5 - 0.3 * gh + 0.5), Single(X - 0.5 + 0.1 * gw),
                         Single(Y - 0.5 + 0.3 * gh), px(off), w, 0);
        }
        break;
    case VCS_RoundLed2: {
        disc(rb - 0.80710678118, outer + 0.5, px(Dk), 0.8);
        disc(0, rb - 0.1, px(B), 1.0);
        disc(outer, r1, White, 0.3);
        const Cardinal H = ColorAdd(C, Round(T * 160) + 64);
        ag->LinearGradient(X, Y - g, X, Y + k, aggFillPaint);
        d->RendererGradient(C, H, 0, 0, aggFillPaint);
        ag->FillEllipse(X, Y, 0.95 * k, k);
        const Double s = std::max(r / 7, 1.0), q = g - s / 2;
        // A check too small for the inner arc gets no highlight, as the arc would have no positive
        // radius.
        if (g - s > 0) {
            ag->LinearGradient(X, Y - q, X, Y - q / 2, aggFillPaint);
            d->RendererGradient(H, Clear(H), 0, 0, aggFillPaint);
            ag->NewPath();
            ag->MoveTo(X - g, Y);
            ag->ArcTo(g, g, 0, 0, 1, X + g, Y);
            // The inner arc runs back against the outer one, which cuts it out of the fill and
            // leaves a half ring along the top.
            ag->MoveTo(X + g - s, Y);
            ag->ArcTo(g - s, g - s, 0, 0, 0, X - g + s, Y);
            ag->ClosePath();
            ag->Render(aggRenderFill);
        }
        break;
    }
    case VCS_Flat:
    case VCS_FlatRound: {
        const Double in = T * Round(0.8 * lw);
        // Taken from the full rectangle, not the shrunken one, so the line width and the dot do
        // not change while the outline draws in.
        const Double S = std::min(R.Right - R.Left, R.Bottom - R.Top);
        if (FCheckStyle == VCS_Flat) {
            TBtnShape sh;
            sh.Bounds[0] = Single(R.Left + in);
            sh.Bounds[1] = Single(R.Top + in);
            sh.Bounds[2] = Single(R.Right - in);
            sh.Bounds[3] = Single(R.Bottom - in);
            for (Int32 i = 0; i < 4; ++i) {
                sh.RadiusX[i] = Single((sh.Bounds[2] - sh.Bounds[0]) * 0.5);
                sh.RadiusY[i] = Single((sh.Bounds[3] - sh.Bounds[1]) * 0.5);
                sh.Tension[i] = Single(0.5 + T / 2);
                sh.Kind[i] = 1;
            }
            d->AddShapePath(sh);
            // The outline turns with the fade, reaching an eighth of a circle about the centre at
            // T = 1.
            d->RendererTurnAt(X, Y, T * std::numbers::pi / 4, 0, 0);
        } else {
            ag->NewPath();
            ag->AddEllipse(X, Y, (R.Right - R.Left) / 2.0 - in, (R.Bottom - R.Top) / 2.0 - in, 1);
        }
        flatOutline(S);
        break;
    }
    case VCS_RectangleLed:
    case VCS_RectangleLedVert: {
        Double l = R.Left, tp = R.Top, rt = R.Right, bt = R.Bottom;
        if (FCheckStyle == VCS_RectangleLed) {
            // Each edge moves halfway to the centre, leaving a bar of half the height. A rectangle
            // from 0 to 16 gives 3.75 to 11.75.
            tp = (R.Top + Y - 0.5) / 2;
            bt = (R.Bottom + Y - 0.5) / 2;
        } else {
            l = (R.Left + X - 0.5) / 2;
            rt = (R.Right + X - 0.5) / 2;
        }
        auto fill = [&](Double In, Cardinal Color) {
            d->FillRectF(Single(l + In), Single(tp + In), Single(rt - In), Single(bt - In), px(Color), 256, 0);
        };
        const Double hl = lw * 0.5;
        fill(0, Dk);
        fill(hl, B);
        const Double x1 = l + 2 * hl, y1 = tp + 2 * hl, x2 = rt - 2 * hl, y2 = bt - 2 * hl;
        // When the two frame strips, each half a line wide, use up the whole bar, there is no room
        // for the body.
        if (x2 <= x1 || y2 <= y1) break;
        const Cardinal H = ColorAdd(C, Round(T * 160) + 32);
        ag->LinearGradient(x1, y1, x2, y2, aggFillPaint);
        d->RendererGradient(C, H, 0, 0, aggFillPaint);
        ag->FillRect(x1, y1, x2, y2);
        // A second pass over the same area: the highlight fades to transparent along the diagonal
        // and brightens the top left corner.
        ag->LinearGradient(x1, y1, x2, y2, aggFillPaint);
        d->RendererGradient(H, Clear(H), 0, 0, aggFillPaint);
        ag->NewPath();
        ag->MoveTo(x1, y1);
        ag->LineTo(x2, y1);
        ag->LineTo(x2, y2);
        ag->LineTo(x1, y2);
        ag->ClosePath();
        ag->Render(aggRenderFill);
        break;
    }
    }
}
