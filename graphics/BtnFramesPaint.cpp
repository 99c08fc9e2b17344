// The vector frame painter: soft borders and gradient faces of styles FS_Sober .. FS_Pad2Color.
#include <algorithm>
#include <cmath>

#include "BtnFrames.h"
#include "RasterSurface.h"
#include "quorin/IAggRenderer.h"

namespace {

// Stretches the radial gradients. An ellipse that keeps a rectangle's proportions and runs through
// its corners has half axes √2 times the rectangle's half sides, so the gradient ends at the
// corners and not at the edge middles.
constexpr double Sqrt2 = 1.4142135623730951;

double Lum(Cardinal C) {
    return (C & 0xFF) * 0.001167968730442226 + ((C >> 8) & 0xFF) * 0.002292968798428774 +
           ((C >> 16) & 0xFF) * 0.00044531250023283064;
}
// The same weighting in integers, with weights that add up to 2^14: grey 200 gives 200 x 16384.
// The border step multiplies this by 256, which is why it later shifts by 14 + 8 = 22 bits.
Int64 LumI(Cardinal C) { return 4899LL * (C & 0xFF) + 9617LL * ((C >> 8) & 0xFF) + 1868LL * ((C >> 16) & 0xFF); }
// Weights that add up to 2^16. Times 120 and shifted by 24 this yields 120/256 of the brightness.
Int64 LumJ(Cardinal C) { return 19595LL * (C & 0xFF) + 38470LL * ((C >> 8) & 0xFF) + 7471LL * ((C >> 16) & 0xFF); }
// Swaps red and blue and leaves green and alpha alone. Paint applies it to colours handed to the
// raster primitives, while the renderer gets them unswapped.
Cardinal Px(Cardinal C) { return (C & 0xFF00FF00u) | (C & 0xFF) << 16 | (C >> 16 & 0xFF); }
// Replaces the alpha and does not multiply it. Values outside 0..255 are clamped, so a Level
// beyond 0..1 cannot spill into the colour channels.
Cardinal WithAlpha(Cardinal C, Int32 A) { return (C & 0x00FFFFFFu) | Cardinal(std::clamp(A, 0, 255)) << 24; }

struct TRectF {
    double L, T, R, B;
};

// A radial gradient over the rectangle C for the face of width W (radius and
// aspect kept finite on rectangles too small for them).
void FaceRadial(IAggRenderer* R, const TRectF& C, double W, double CX, double AspectFactor, Int32 Target) {
    const double hw = (C.R - C.L) / 2, hh = (C.B - C.T) / 2;
    const double r = (hh - W / 2) * Sqrt2;
    const double den = hh - W / 2;
    double aspect = den > 1e-6 ? (hw - W / 2) / den : 1;
    if (!std::isfinite(aspect) || aspect <= 0) aspect = 1;
    R->RadialGradient(CX, (C.T + C.B) / 2, r > 0 ? r : 0, 0, aspect * AspectFactor, Target);
}

} // namespace

// The rectangle is both input and output: it comes in as the frame and goes out as the content, so
// a second call on the same record shrinks it again. The order matters: colours and widths come
// first, then the path, then the border, then the face on the same path.
void TBtnFrameParams::Paint(TDIB* DIB) {
    if (!DIB || Style < FS_Sober || Style > FS_Pad2Color) return;
    IAggRenderer* R = DIB->Renderer();
    const TDispMetrics& dm = DM();
    const double LWF = dm.LineWidthF;
    const Int32 LW = dm.LineWidth;
    const Byte st = Style;
    // Negative levels count as zero, so one of the two flags holds in each case and the style
    // branches need no third state.
    const bool lz = !(Level > 0), lp = Level > 0;
    const bool dbl = (Border & (bsxDouble | bsxDoubleAlt | bsxDoubleOutline)) != 0;

    // 1. Face colour and its brightness unit.
    Cardinal O = Color;
    double E = 0, Dl = 0;
    // With a second colour the pad shows Color2 at Level 0 and Color at Level 1, mixed per
    // channel: 200 and 100 at Level 0.25 give 50 + 75 = 125. A positive Lift overrides the mix and
    // brightens Color2 by up to 96 steps.
    if (st == FS_Pad && Color2 != 0) {
        if (Lift > 0) {
            O = ColorAdd(Color2, Round(Lift * 96.0));
        } else {
            Cardinal c = 0;
            for (int k = 0; k < 3; ++k) {
                const double a = (Color >> (8 * k)) & 0xFF, b = (Color2 >> (8 * k)) & 0xFF;
                c |= Cardinal(std::clamp(Round(a * Level + b * (1 - Level)), 0, 255)) << (8 * k);
            }
            O = c;
        }
    }
    // F is the unit for nearly all shading offsets, so dark faces get weaker shading than light
    // ones. Grey 128 gives F = 1.925, which makes an offset of -18 x F about -35 steps; on black F
    // is 0 and those offsets vanish.
    double F;
    if (st == FS_Pad2Color) {
        E = 3.85 * Lum(Color);
        Dl = 3.85 * Lum(Color2);
        // The surround has a fixed colour here; Color and Color2 serve only the two halves, with E
        // and Dl as their own units. The 0.25069531 below is the Lum of this constant, so the two
        // have to change together.
        O = 0x47423A;
        F = 3.85 * 0.25069531;
    } else {
        F = 3.85 * Lum(O);
    }
    // Callers may pass colours without alpha. From here on transparency comes only from the styles
    // that call WithAlpha.
    O |= 0xFF000000u;

    // Content rectangle of the frame R0 for a border of lw lines.
    const TRectF R0{Left, Top, Right, Bottom};
    // Works on a copy, so the live rectangle stays as it was until store runs. The frame is inset
    // one line further than needed for ShrinkToContent and widened again afterwards: a frame of
    // 0..100 with LWF 1 and lw 1 goes in as 2..98 and, before any corner shrinkage, comes back as
    // 1..99.
    auto content = [&](double lw) {
        TBtnFrameParams c = *this;
        c.Left = static_cast<Single>(R0.L + LWF + lw);
        c.Top = static_cast<Single>(R0.T + LWF + lw);
        c.Right = static_cast<Single>(R0.R - LWF - lw);
        c.Bottom = static_cast<Single>(R0.B - LWF - lw);
        c.ShrinkToContent();
        return TRectF{c.Left - LWF, c.Top - LWF, c.Right + LWF, c.Bottom + LWF};
    };
    // Overwrites the frame in place. Code that runs after it has to take the frame from R0.
    auto store = [&](const TRectF& C) {
        Left = static_cast<Single>(C.L);
        Top = static_cast<Single>(C.T);
        Right = static_cast<Single>(C.R);
        Bottom = static_cast<Single>(C.B);
    };

    // 2. Style parameters.
    double W = LWF, I = 0, J = -18 * F, K = 60, L = 60, M = 14.4 * F;
    bool border = Border != 0, nothingAtZero = false;
    switch (st) {
    case FS_TitleBar:
        W = 0;
        border = false;
        break;
    case FS_SoberCombo:
    case FS_DistinctArrow:
        I = 16 * Level;
        K = L = 50;
        J = (I + 43.44) * F;
        M = (I + 19.7) * F;
        break;
    case FS_SoberDarkBottom:
        L = (Border & bsxGradient) ? 85 : 35;
        if (lz) {
            // Keeps the outline a little over one pixel wide when the line width is small.
            W = std::max(W, 1.1);
            J = 18.4 * F;
            I = -5;
            M = -22 * F;
        } else {
            W += 0.2 * LWF;
            I = 0;
            M = -26 * F;
        }
        break;
    case FS_SoberFlat:
        J = 0;
        if (lp) {
            O = ColorAdd(O, -Round(5 * F));
            L = 35;
            M = -14 * F;
        }
        break;
    case FS_SoberLight:
        if (lp) {
            O = ColorAdd(O, Round(10 * F * Level));
            // M already contains the old F, so it has to be computed again after F changes.
            F = F * (1 + Level / 2);
            J = 0;
            M = 14.4 * F;
        }
        break;
    case FS_SoberLightFill:
        O = ColorScale(O, 256 + Round(128.0 * Level));
        W = 0;
        J = M = 0;
        break;
    case FS_SoberGlass:
        W = LWF - 0.60710678118;
        O = ColorAdd(O, Round(20.0 * Level));
        J = 0;
        M = 14.4 * F;
        break;
    case FS_SoberPlain:
        O = ColorAdd(O, Round(-5 * Level * F));
        W = 0;
        J = M = 0;
        break;
    case FS_DigiWheel:
    case FS_SoberSunken:
        J = 0;
        M = -20 * F;
        break;
    case FS_SoberOutline:
    case FS_SoberOutlineColor:
    case FS_SoberOutlineTransparent:
    case FS_SoberOutlineSwitch:
    case FS_SoberOutlineFill:
        if (Border == 0) return; // nothing painted, the rectangle stays
        // Fades from opaque at Level 0 to alpha 95 at Level 1. FS_SoberOutlineColor stays opaque,
        // and the other three fade in from nothing.
        if (st == FS_SoberOutline)
            O = WithAlpha(O, 255 - Round(160.0 * Level));
        else if (st != FS_SoberOutlineColor) {
            if (!(Level != 0))
                nothingAtZero = true;
            else
                O = WithAlpha(O, Round(255.0 * Level));
        }
        // A double border here means one thicker outline, not two lines. With border cleared, step
        // 4 is skipped and lw stays 0, so no room is taken for border lines.
        W = (Border & bsxDouble) ? dm.ScaleF(1.6f) - 0.70710678118 : LWF - 0.40710678118;
        border = false;
        J = M = 0;
        break;
    case FS_SoberPlainFadeIn:
        // Level 0 takes the early exit below, which still stores a content rectangle but paints
        // nothing.
        if (!(Level != 0))
            nothingAtZero = true;
        else
            O = WithAlpha(O, Round(255.0 * Level));
        W = 0;
        J = M = 0;
        break;
    case FS_Channel:
        K = 70;
        if (lz) {
            J = 11.2 * F;
            I = -5;
            M = -19.4 * F;
        } else {
            W += 0.2 * LWF;
            J = -20.4 * F;
            M = -23.6 * F;
        }
        break;
    case FS_PanelTab:
        W = 0;
        J = M = 0;
        if (!(Level != 0)) L = 43;
        break;
    case FS_ColorBtn:
        J = 0;
        break;
    case FS_Pad2Color:
        W = std::max(W, 1.1);
        L = (Border & bsxGradient) ? 85 : 35;
        J = 18.4 * F;
        I = -5;
        M = -22 * F;
        break;
    case FS_Pad:
        break;
    default: // FS_Sober and the rest
        if (lz) {
            J = 18.4 * F;
            I = -5;
            M = -6 * F;
        } else {
            W += 0.1 * LWF;
            L = 35;
            M = -22 * F;
        }
        break;
    }
    // The width depends on the border flags and not on Level, so the content does not jump when a
    // double border is drawn as a single line at a higher Level.
    double lw = border && dbl ? 2.0 * LW : border ? LW : 0;
    if (nothingAtZero) {
        // Only the content rectangle, inset by the frame line alone: nothing
        // is painted, so no border lines take room.
        store(content(0));
        return;
    }
    // Without a renderer nothing can be drawn, but the caller still gets the content rectangle for
    // its layout.
    if (!R) {
        store(content(lw));
        return;
    }

    // 3./4. Border colours.
    bool hasB1 = false, hasB2 = false;
    Cardinal B1 = 0, B2 = 0, A = BackColor;
    double N = 0, Sh = 0;
    if (st == FS_Pad) {
        const double N0 = Round(0.8 * LWF);
        if (dbl) {
            // The rim grows with the longer side: 101 wide with LWF 1 gives 1 + Round(0.04 x 100)
            // = 5.
            W = LWF + Round(0.04 * (std::max(R0.R - R0.L, R0.B - R0.T) - LWF));
            B1 = ColorAdd(O, -Round(F * (18 * Level + 6)));
        } else {
            // The outline thickens with Level only where the rounding leaves a difference: LWF 1
            // gives 1.15 at each level, while LWF 3 goes from 3.15 to 4.15.
            W = LWF + Round(LWF - N0) * Level + 0.15;
            B1 = ColorAdd(O, -Round(F * (4 * Level + 20)));
        }
        // The pad gets its outer line even when Border is 0, and lw becomes one line even for a
        // double border, replacing the value set above.
        hasB1 = true;
        lw = LW;
        N = LWF;
    } else if (border) {
        // These borders draw no line. Room only leaves the space that lw reserves, and black fill
        // paints the whole original frame before the face goes on top.
        if (Border & (bsxRoom | bsxBlackFill)) {
            N = LWF * BorderFlagsWidth(Border);
            if (Border & bsxBlackFill) {
                raster::TSurface s = FrameSurface(DIB);
                if (s.Drawable())
                    raster::FillRect(s, TRect{Round(R0.L), Round(R0.T), Round(R0.R), Round(R0.B)}, 0xFF000000u, 256);
            }
        } else {
            Cardinal Bc = ColorAdd(O, Round(M));
            A = BackColor;
            // With a colour border the roles are exchanged: the line is a darkened face colour and
            // the background is what it is measured against.
            if (Border & bsxColor) std::swap(A, Bc);
            const Int64 la = LumI(A), lb = LumI(Bc);
            // Returns how far A has to be darkened, times 256. The target is the darker of the
            // edge times (256 - L) and A times (256 - K). With A at grey 200, the edge at 128 and
            // K = L = 60, that is 51200 - 128 x 196 = 26112, or 102 steps, so the line becomes 98.
            // The K part keeps the line darker than A even beside a bright face.
            auto tFor = [&](Int64 lbx) { return la * 256 - std::min(lbx * Int64(256 - L), la * Int64(256 - K)); };
            const Int64 t = tFor(lb);
            if (Border & (bsxOpaque | bsxColor)) {
                B1 = ColorAdd(A, -static_cast<Int32>(t >> 22)) | 0xFF000000u;
                if (Border & bsxGradient) {
                    Cardinal Bj = ColorAdd(O, Round(J));
                    Cardinal Aj = BackColor;
                    if (Border & bsxColor) std::swap(Aj, Bj);
                    B2 = ColorAdd(Aj, -static_cast<Int32>(tFor(LumI(Bj)) >> 22)) | 0xFF000000u;
                    hasB2 = true;
                }
            } else {
                // The alpha can reach 256 on a black face (t = la x 256): it must
                // not wrap to a transparent border.
                const Int64 alpha = la * 256 < t ? 255 : std::min<Int64>(255, t / std::max<Int64>(la, 1));
                // Black with an alpha instead of a fixed colour, so the line adapts to what lies
                // beneath. The example above gives 26112 / 200 = 130, which over grey 200 again
                // comes to about 98. On a black background the alpha is 0.
                B1 = Cardinal(alpha) << 24;
            }
            hasB1 = true;
            N = LWF;
            if (dbl) {
                if (Border & bsxDoubleOutline)
                    N = 2 * LWF;
                else if (lz || st == FS_SoberCombo || st == FS_DistinctArrow || st == FS_Pad2Color) {
                    const bool alt = (Border & bsxDoubleAlt) != 0;
                    // Sh is how far the second line is shifted down. Together with N it makes two
                    // line widths in both variants: 0.8 + 1.2 or 0.25 + 1.75. Where Sh stays 0
                    // only one line is drawn.
                    Sh = LWF * (alt ? 0.8 : 0.25);
                    N = LWF * (alt ? 1.2 : 1.75);
                }
            }
        }
    }

    // 5. Geometry: the face outline and the content rectangle.
    const TRectF face{R0.L + W + lw, R0.T + W + lw, R0.R - W - lw, R0.B - W - lw};
    // Four corners of 255 mean that the caller has already put a path into the renderer. Border
    // and face are then drawn on that path; otherwise the outline is added here, before the first
    // Render.
    const bool ownPath = !(Corners[0] == 255 && Corners[1] == 255 && Corners[2] == 255 && Corners[3] == 255);
    if (ownPath) {
        TBtnFrameParams f = *this;
        f.Left = static_cast<Single>(face.L);
        f.Top = static_cast<Single>(face.T);
        f.Right = static_cast<Single>(face.R);
        f.Bottom = static_cast<Single>(face.B);
        f.AddPath(DIB);
    }
    const TRectF C = content(lw);
    // From here on the record holds the content rectangle, so frame positions below come from R0.
    store(C);

    // 6. Border.
    if (hasB1) {
        if (Border & bsxDoubleOutline) {
            // Lightens A by 120/256 of its brightness, so grey 128 becomes 188. This halo replaces
            // the normal border line, and B1 is not used.
            R->SetLineColor(ColorAdd(A, static_cast<Int32>(LumJ(A) * 120 >> 24)) | 0xFF000000u);
            R->SetContour(N + W, N + Sh + 4.70710678118);
            R->Render(1);
        } else {
            const bool miter = (Border & bsxMiter) != 0;
            // A single border is mitred at once. For a double one the join is switched only after
            // the shadow line, so the two lines can have different corners.
            if (miter && !dbl) R->SetJoin(0);
            if (Sh > 0) {
                // Splits one line into two and changes its argument: the shadow gets 3/8 of the
                // alpha, and a translucent line drops to 3/4. Alpha 130 becomes 48 and 97; an
                // opaque line stays at 255 with a shadow of 95. It therefore has to run before B1
                // and B2 are used for the main line.
                auto shadowOf = [](Cardinal& B) {
                    const Int32 a = B >> 24;
                    const Cardinal sh = WithAlpha(B, a * 3 / 8);
                    if (a < 255) B = WithAlpha(B, a * 3 / 4);
                    return sh;
                };
                const Cardinal s1 = shadowOf(B1);
                if (hasB2) {
                    const Cardinal s2 = shadowOf(B2);
                    R->LinearGradient(R0.L, R0.T, R0.L, R0.B, 0);
                    DIB->RendererGradient(s2, s1, 0, 0, 0);
                } else {
                    R->SetLineColor(s1);
                }
                R->SetContour(N + W, N + Sh + 0.70710678118);
                R->Translate(0, Sh);
                R->Render(1);
                DIB->SyncRenderer();
            }
            if (miter && dbl) R->SetJoin(0);
            // Above Level 0 these two styles run the border into a darkened face colour, and this
            // takes precedence over the two-colour gradient.
            if ((st == FS_SoberCombo || st == FS_DistinctArrow) && lp) {
                R->LinearGradient(R0.L, R0.T, R0.L, R0.B, 0);
                DIB->RendererGradient(B1, ColorAdd(O, -Round(48 * F)), 0, 0, 0);
            } else if (hasB2) {
                R->LinearGradient(R0.L, R0.T, R0.L, R0.B, 0);
                DIB->RendererGradient(B2, B1, 0, 0, 0);
            } else {
                R->SetLineColor(B1);
            }
            R->SetContour(LWF + W, LWF + 0.70710678118);
            R->Render(1);
        }
    }

    // 7. Face.
    const double hw = (C.R - C.L) / 2, hh = (C.B - C.T) / 2, cx = (C.L + C.R) / 2;
    // Extends the gradient by half the outline width at both ends, so that the outline is covered
    // too: a face from 10 to 30 with W = 1 gets a gradient from 9.5 to 30.5.
    auto vertical = [&](Int32 Target) { R->LinearGradient(face.L, face.T - W / 2, face.L, face.B + W / 2, Target); };
    auto GA = [&](Cardinal Col, double From, double To, double Bend, Byte Flags, Int32 Target) {
        DIB->RendererGradientAlpha(Col, static_cast<Single>(From), static_cast<Single>(To), static_cast<Single>(Bend),
                                   Flags, Target);
    };
    if (W != 0) {
        R->SetContour(W, W + 0.70710678118);
        switch (st) {
        case FS_SoberCombo:
        case FS_DistinctArrow:
            vertical(0);
            vertical(1);
            GA(O, J, M, 0, 0, 0);
            GA(O, (I + 9) * F, (I - 9) * F, 0, 0, 1);
            R->SetJoin(0);
            R->Render(5);
            if (st == FS_DistinctArrow) {
                const double is = dm.IntScale;
                // The inner plate stops 13 scaled units short on the right, leaving that strip in
                // the frame's own shading. It takes its colour from Color and not from the shaded
                // O, and storing it keeps content out of the strip.
                TRectF g{C.L + is, C.T + is, C.R - is - dm.ScaleInt(13), C.B - is};
                raster::TSurface s = FrameSurface(DIB);
                const Cardinal gc = Px(ColorAdd(Color | 0xFF000000u, -16));
                if (s.Drawable())
                    raster::GradientRoundRect(s, TRect{Round(g.L), Round(g.T), Round(g.R), Round(g.B)}, dm.ScaleInt(2),
                                              gc, gc, 256, true, true, true, true);
                store(g);
            }
            break;
        case FS_SoberFlat:
        case FS_SoberLight:
        case FS_ColorBtn:
            R->SetFillColor(O);
            R->SetLineColor(ColorAdd(O, Round(M)));
            R->SetJoin(0);
            R->Render(5);
            break;
        case FS_SoberGlass:
            R->SetFillColor(WithAlpha(O, 192));
            // The outline strengthens with Level, from 4.8 F at 0 to 12 F at 1, and unlike the
            // fill it stays opaque.
            R->SetLineColor(ColorAdd(O, Round(M * (Level / 2 + 1.0 / 3))));
            R->SetJoin(0);
            R->Render(5);
            break;
        case FS_Pad:
            FaceRadial(R, C, W, cx, 1, 0);
            FaceRadial(R, C, W, cx, 1, 1);
            GA(O, (24 * Level + 24) * F, -6 * F, 0.3, 0, 1);
            if (Border & bsxDouble)
                GA(O, (132 * Level + 56) * F, -26 * (Level - 1) * F, 0, 1, 0);
            else
                GA(O, (Level * ((Border & bsxSingle) ? 172 : 32) + 32) * F, (11 * Level - 14) * F, 0, 1, 0);
            R->Render(5);
            break;
        case FS_DigiWheel:
            // Centred on the left edge with doubled aspect, so that the shading runs across the
            // width to one side instead of out from the middle.
            FaceRadial(R, C, W, C.L, 2, 1);
            GA(O, 12 * Level2 + 18, 0, 0, 0, 1);
            if (Level2 != 0) {
                FaceRadial(R, C, W, cx, 1, 0);
                // The square of Level2 moves the first offset from M towards 16 x Level + 16: at
                // Level2 = 1 M cancels out, and near 0 the outline approaches the plain one in the
                // other branch.
                DIB->RendererGradientBlend(O, static_cast<Single>(M + (16 * Level - M + 16) * Level2 * Level2),
                                           static_cast<Single>(M), 179, -1.5f * Level2, 0);
            } else {
                R->SetLineColor(ColorAdd(O, Round(M)));
            }
            R->SetJoin(0);
            R->Render(1);
            R->Render(0);
            break;
        case FS_SoberSunken: {
            const double s = -4 * Level * F;
            FaceRadial(R, C, W, cx, 1, 1);
            GA(O, s + 6 * F, s, 0, 1, 1);
            R->SetLineColor(ColorAdd(O, Round(s + M)));
            R->SetJoin(0);
            R->Render(5);
            break;
        }
        case FS_SoberOutlineFill:
            // Lays a band in the background colour first, with the same alpha as the outline so
            // that both fade together, then goes on to draw the outline over it.
            R->SetJoin(0);
            R->SetContour(-Level * LWF, -1);
            R->SetLineColor(WithAlpha(BackColor, O >> 24));
            R->Render(1);
            [[fallthrough]];
        case FS_SoberOutline:
        case FS_SoberOutlineColor:
        case FS_SoberOutlineTransparent:
        case FS_SoberOutlineSwitch:
            R->SetJoin(0);
            R->SetContour(W - Level * LWF, W + 0.70710678118);
            R->SetLineColor(O);
            R->Render(1);
            break;
        case FS_Channel:
            vertical(0);
            vertical(1);
            if (lz) {
                GA(O, J, M, 0, 0, 0);
                GA(O, (I + 5.4) * F, (I - 5.4) * F, 0, 0, 1);
                R->SetJoin(0);
            } else {
                GA(O, J, M, -0.1, 0, 0);
                GA(O, -6.4 * F, -13.6 * F, 0.2, 0, 1);
            }
            R->Render(5);
            break;
        case FS_Pad2Color: {
            vertical(0);
            vertical(1);
            GA(O, J, M, -0.2, 0, 0);
            GA(O, (I + 9) * F, (I - 9) * F, 0.1, 0, 1);
            R->SetJoin(0);
            R->Render(5);
            raster::TSurface s = FrameSurface(DIB);
            const double is = dm.IntScale;
            // The middle is taken from the frame's top (the frame need not start at 0).
            const Int32 x0 = Round(C.L + is), x1 = Round(C.R - 2 * is), ym = Round(R0.T + (C.B - R0.T) / 2);
            if (s.Drawable()) {
                raster::FillRect(s, TRect{x0, ym, x1, ym + 1}, ColorAdd(Px(O), -8), 256);
                raster::FillRect(s, TRect{x0, ym + 1, x1, ym + 2}, Px(O), 256);
            }
            const Cardinal up = Color | 0xFF000000u, low = Color2 | 0xFF000000u;
            // Paints one half as a pad of its own. The copy needs its edges set from R0 because
            // this record already holds the content rectangle. The lower half starts LWF + 1 above
            // the middle, so the two areas overlap before the insets are taken off.
            auto half = [&](bool Upper) {
                TBtnFrameParams h = *this;
                h.Left = static_cast<Single>(R0.L);
                h.Right = static_cast<Single>(R0.R);
                if (Upper) {
                    h.Top = static_cast<Single>(R0.T);
                    h.Bottom = static_cast<Single>(R0.T + (R0.B - R0.T) / 2);
                } else {
                    h.Top = static_cast<Single>(R0.T + (R0.B - R0.T) / 2 - LWF - 1);
                    h.Bottom = static_cast<Single>(R0.B);
                }
                const double in = Upper ? LWF + lw : 2 + LWF;
                h.Left = static_cast<Single>(h.Left + in + LWF - LWF / 2);
                h.Top = static_cast<Single>(h.Top + in + LWF);
                h.Right = static_cast<Single>(h.Right - in - LWF);
                h.Bottom = static_cast<Single>(h.Bottom - in - LWF + (Upper ? 1.5 * LWF : LWF / 2));
                h.ShrinkToContent();
                TBtnShape sh;
                h.MakeShape(sh);
                // Each half doubles the radius of one corner and squares the one facing the split:
                // the upper half rounds corner 0 and squares corner 3, the lower half does the
                // reverse. Corners 1 and 2 stay as MakeShape made them.
                if (Upper) {
                    sh.RadiusX[0] *= 2;
                    sh.RadiusY[0] *= 2;
                    sh.RadiusX[3] = sh.RadiusY[3] = 0;
                    sh.Kind[3] = 0;
                } else {
                    sh.RadiusX[0] = sh.RadiusY[0] = 0;
                    sh.Kind[0] = 0;
                    sh.RadiusX[3] *= 2;
                    sh.RadiusY[3] *= 2;
                }
                DIB->AddShapePath(sh);
                const TRectF hr{h.Left, h.Top, h.Right, h.Bottom};
                FaceRadial(R, hr, W, (hr.L + hr.R) / 2, 1, 0);
                FaceRadial(R, hr, W, (hr.L + hr.R) / 2, 1, 1);
                // The halves work in opposite directions: the upper outline is strongest at Level
                // 0 and the lower one at Level 1, each in the unit of its own colour.
                const double u = Upper ? E : Dl, lev = Upper ? 1 - Level : Level;
                const Cardinal col = Upper ? up : low;
                GA(col, (24 * Level + 24) * u, -6 * u, 0.3, 0, 1);
                if (Border & bsxDouble)
                    GA(col, (132 * lev + 56) * u, (Upper ? -26 * lev : -26 * (Level - 1)) * u, 0, 1, 0);
                else
                    GA(col, (lev * ((Border & bsxSingle) ? 172 : 32) + 32) * u, (11 * lev - 14) * u, 0, 1, 0);
                R->Render(5);
                store(hr);
            };
            // Level 0 paints the lower half only and Level 1 the upper only; between them both are
            // painted. The half painted last leaves its rectangle as the content, so at 0.5 that
            // is the lower one.
            if (Level > 0) {
                half(true);
                R->SetJoin(2);
            }
            if (Level < 1) half(false);
            break;
        }
        default: // FS_Sober and the rest
            vertical(0);
            vertical(1);
            if (lz) {
                GA(O, J, M, -0.2, 0, 0);
                GA(O, (I + 9) * F, (I - 9) * F, 0.1, 0, 1);
                R->SetJoin(0);
            } else {
                GA(O, J, M, -0.1, 0, 0);
                GA(O, -4 * F, -16 * F, 0.2, 0, 1);
            }
            R->Render(5);
            break;
        }
    } else if (st == FS_TitleBar) {
        // A title bar with no height left would divide by zero in the aspect, so the radius falls
        // to 0 and the aspect to 1.
        const double hhh = hh > 0 ? hh : 0;
        R->RadialGradient(cx, (C.T + C.B) / 2, hhh * Sqrt2, 0, hhh > 0 ? hw / hhh : 1, 1);
        GA(O, (64 * Level - 24) * F, (Level - 1) * 24 * F, 0.4, 0, 1);
        R->Render(0);
    } else {
        // The remaining styles with W = 0 end here: one flat colour without an outline,
        // translucent when the style put an alpha into O.
        R->SetFillColor(O);
        R->Render(0);
    }
    // 8.
    R->SetJoin(2);
}
