// Button painting: border, frame by style, glyph frame by state and level,
// caption and the drop-down arrow.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "AllTools.h"
#include "BtnFrames.h"
#include "CommonQuickControls.h"
#include "QuickDispMetrics.h"

namespace {
// Paints a quick button into the canvas DIB in a fixed order: frame, glyph, caption, drop-down
// arrow. Styles from FS_VectorTransparent upward take the vector path, and the lower ones take the
// classic border and frame, so the order of the style values matters. PaintButton carries one
// content box, C, through the stages. The frame sets it, the pressed shift moves it, the arrow
// takes space from it, and PaintCaption replaces it with the measured text box. The arrow is then
// placed from a copy saved before its space was taken, and the effect level drives colours, glyph
// blending and arrow motion.
bool IsVector(Byte Style) { return Style >= FS_VectorTransparent; }
// Styles whose caption colour moves with the effect level in PaintButton; captions in other styles
// start from the plain font colour.
bool FollowsFX(Byte S) {
    return S == FS_Pad || S == FS_TitleBar || S == FS_SoberOutlineColor || S == FS_SoberOutlineTransparent ||
           S == FS_SoberOutlineFill || S == FS_Pad2Color;
}
// A subset of FollowsFX. These captions start from the button colour itself, where the other
// styles in that set start from a darkened one.
bool IsOutlineCaption(Byte S) {
    return S == FS_SoberOutlineColor || S == FS_SoberOutlineTransparent || S == FS_SoberOutlineFill;
}
// Falls back to the shared default metrics when the control has none, so callers can use the
// reference without a null test.
const TDispMetrics& MetricsOf(TControl* C) {
    TDispMetrics* m = GetDispMetrics(C);
    return m ? *m : *DefaultDispMetrics;
}
} // namespace

// Created on first request, so the result is not null. OnChange is hooked up at creation so that
// later edits of the bitmap reach the button.
TDIBmp* TCustomQuickBtn::Glyph() {
    if (!FGlyph) {
        FGlyph = New<TDIBmp>();
        FGlyph->OnChange = MakeMethod(this, &TCustomQuickBtn::OwnedGlyphChanged);
    }
    return FGlyph;
}

void TCustomQuickBtn::SetTextAlign(Byte V) {
    FTextAlign = V;
    Invalidate();
}

void TCustomQuickBtn::SetILIndex(Int32 V) {
    FILIndex = V;
    Invalidate();
}

void TCustomQuickBtn::GetFrameParams(const TRect& R, TBtnFrameParams& P) {
    // Only FX_Blend gives intermediate levels. With other effects the frame jumps between 0 when
    // up and 1 when down.
    const Single level = FFXType == FX_Blend ? GetFXLevel() : (FDown ? 1.0f : 0.0f);
    const Cardinal color = ColorToRGB(Color());
    const Cardinal fontColor = QuickFont() ? ColorToRGB(QuickFont()->Color) : 0;
    const Cardinal darkFont = ColorAdd(fontColor, -144);
    P.Color = color;
    // The switch style trades colours: the frame takes the font colour while up, and PaintButton
    // gives the caption the button colour while down.
    if (FStyle == FS_SoberOutlineSwitch && !FDown) P.Color = fontColor;
    if (FStyle == FS_Pad || FStyle == FS_TitleBar || FStyle == FS_SoberOutlineColor || FStyle == FS_Pad2Color)
        P.Color = ColorBlendUniform(color, darkFont, Round(level * 256));
    const bool outline = FStyle == FS_SoberOutline || FStyle == FS_SoberOutlineColor ||
                         FStyle == FS_SoberOutlineTransparent || FStyle == FS_SoberOutlineSwitch ||
                         FStyle == FS_SoberOutlineFill;
    // Outline styles use FExtraColor as their background, the others use the parent's colour.
    P.BackColor = outline ? ColorToRGB(FExtraColor) : ColorToRGB(GetParentBackColor(this));
    // For FS_Pad2Color the second colour runs against the first: at level 0.25 the dark font
    // colour has weight 64 in P.Color and 192 here.
    P.Color2 = FStyle == FS_Pad2Color
                   ? ColorBlendUniform(ColorToRGB(FExtraColor), darkFont, Round((1 - level) * 256))
                   : ColorToRGB(FExtraColor);
    P.Level = level;
    P.Level2 = 0;
    P.Lift = FFlash;
    P.Left = Single(R.Left);
    P.Top = Single(R.Top);
    P.Right = Single(R.Right);
    P.Bottom = Single(R.Bottom);
    std::copy(std::begin(FCorners), std::end(FCorners), P.Corners);
    P.Style = FStyle;
    P.Border = FBorderStyleEx;
    P.Metrics = GetDispMetrics(this);
}

// Offset of the content while the button is down, and zero unless tbShowPressed is set. The
// vertical part is half the line width rounded up, so a LineWidth of 3 moves it by 2. Styles from
// FS_VectorTransparent to FS_PanelTab move only vertically, the rest also move 1 to the right.
TPoint TCustomQuickBtn::GetPressedShift() const {
    if (!FDown || !(FOptions & tbShowPressed)) return TPoint{0, 0};
    const Int32 h = (MetricsOf(const_cast<TCustomQuickBtn*>(this)).LineWidth + 1) / 2;
    if (FStyle >= FS_VectorTransparent && FStyle <= FS_PanelTab) return TPoint{0, h};
    return TPoint{1, h};
}

// The alignment names the side of the text, so the glyph goes to the opposite side. With C from 0
// to 100, a glyph 16 wide and spacing 4, ttaLeft puts the glyph's left edge at 100 - 16 - 4 = 80.
// Corner alignments move it only vertically and keep it centred across.
TRect TCustomQuickBtn::GetGlyphRect(const TRect& C) const {
    const Int32 w = FGlyphWidth, h = FGlyphHeight, s = FSpacing;
    Int32 top, left;
    switch (FTextAlign) {
    case ttaTopLeft:
    case ttaTop:
    case ttaTopRight: top = C.Bottom - h - s; break;
    case ttaBottomRight:
    case ttaBottom:
    case ttaBottomLeft: top = C.Top + s; break;
    default: top = C.Top + (C.Bottom - C.Top - h) / 2; break;
    }
    switch (FTextAlign) {
    case ttaLeft:
    case ttaBitmapLeft: left = C.Right - w - s; break;
    case ttaRight:
    case ttaBitmapRight: left = C.Left + s; break;
    default: left = C.Left + (C.Right - C.Left - w) / 2; break;
    }
    return TRect{left, top, left + w, top + h};
}

void TCustomQuickBtn::PaintGlyph(const TRect& R) {
    TQuickControlCanvasEx* c = Canvas();
    TDIB* d = c ? c->DIB : nullptr;
    if (!d || !HasGlyph()) return;
    const Int32 frames = std::max(FGlyph->FrameCount(), 1);
    // Frames past the end of the strip are never read.
    auto frameRect = [&](Int32 Index) {
        // Besides the index, the frame size is cut to R, so a glyph larger than its target does
        // not paint outside it.
        TRect f = FGlyph->FrameRect(std::clamp(Index, 0, frames - 1));
        f.Right = std::min(f.Right, f.Left + (R.Right - R.Left));
        f.Bottom = std::min(f.Bottom, f.Top + (R.Bottom - R.Top));
        return f;
    };
    // With a zero offset there is no separate disabled frame, and a disabled button goes through
    // the same frame choice as an enabled one.
    const bool disabled = !Enabled() && FDisabledGlyphOffset != 0;
    if (FFXType == FX_Blend) {
        const TRect first = frameRect(FILIndex);
        const TRect second = frameRect(FILIndex + (disabled ? FDisabledGlyphOffset : FDownGlyphOffset));
        // Scales the effect level to a weight: 6144 gives 128, and 12288 or more gives the second
        // frame alone. A disabled button skips the transition and goes straight to its disabled
        // frame.
        const Int32 a = disabled ? 256 : FFXLevel / 48;
        if (FGlyph->DrawMode == dmAlphaBlend) {
            if (a <= 0) FGlyph->DrawAlpha(d, R.Left, R.Top, first, 256);
            else if (a >= 256) FGlyph->DrawAlpha(d, R.Left, R.Top, second, 256);
            else {
                const Int32 w = first.Right - first.Left, h = first.Bottom - first.Top;
                // Two translucent frames drawn one over the other would add up their coverage, so
                // they are mixed in a scratch DIB first, with weights that sum to 255, and the
                // result is drawn once. The scratch DIB must be released after the draw.
                TDIB* s = GetScratchDIB(w, h, true);
                FGlyph->AlphaCompositeTo(FGlyph, second.Left, second.Top, s, 0, 0, first, 0, 255 - a, a);
                s->DrawAlpha(d, R.Left, R.Top, TRect{0, 0, w, h}, 256);
                ReleaseScratchDIB(s);
            }
        } else {
            // Here the first frame is copied as a base and the second is blended over it, which
            // needs no scratch DIB. At full weight the base is skipped.
            if (a < 256) FGlyph->CopyRectTo(d, R.Left, R.Top, first);
            if (a >= 256) FGlyph->CopyRectTo(d, R.Left, R.Top, second);
            else if (a > 0) FGlyph->DrawBlend(d, R.Left, R.Top, second, a);
        }
        return;
    }
    if (FFXType == FX_HRasterBlend) {
        const TRect first = frameRect(FILIndex);
        FGlyph->CopyRectTo(d, R.Left, R.Top, first);
        const Int32 level = disabled ? FXFull : FFXLevel;
        if (level <= 0) return;
        const TRect second = frameRect(FILIndex + (disabled ? FDisabledGlyphOffset : FDownGlyphOffset));
        const Double t = Double(level) / FXFull;
        const Int32 h = second.Bottom - second.Top;
        for (Int32 i = 0; i < h; ++i) {
            // The sine gives a band of rows in which the second frame is strongest, and the band
            // moves up as the level rises. With h = 10, t = 0.5 puts the peak at row 8 with an
            // opacity near 127, and t = 1 puts it at row 2 with 255. The clamp gives rows outside
            // the band opacity 0, so they keep the first frame.
            const Double v =
                std::clamp((i * 5.0 / (4.0 * h) - (1 - t) * 1.5 + 0.25) * std::numbers::pi, 0.0, std::numbers::pi);
            const Int32 op = Round((std::pow(3.0, std::sin(v)) - 1) * t * 0.5 * 255);
            const TRect row{second.Left, second.Top + i, second.Right, second.Top + i + 1};
            if (op >= 255) FGlyph->CopyRectTo(d, R.Left, R.Top + i, row);
            else if (op > 0) FGlyph->DrawBlend(d, R.Left, R.Top + i, row, op);
        }
        return;
    }
    Int32 index = FILIndex;
    // Disabled wins over down, and down over hover, so only one offset is added.
    if (disabled) index += FDisabledGlyphOffset;
    else if (FDown) index += FDownGlyphOffset;
    else if (FHover) index += FOverGlyphOffset;
    FGlyph->DrawTo(d, R.Left, R.Top, frameRect(index));
}

// C is both input and output: the content box comes in and the measured text box goes out. It
// stays unchanged when the caption is empty, when a handler paints it, or when there is no DIB or
// font.
void TCustomQuickBtn::PaintCaption(Double (&C)[4], const TRect& G, Cardinal TextColor) {
    if (Caption().empty()) return;
    if (OnPaintCaption) {
        OnPaintCaption(this);
        return;
    }
    TQuickControlCanvasEx* cv = Canvas();
    TDIB* d = cv ? cv->DIB : nullptr;
    if (!d || !QuickFont()) return;
    Int32 flags = 0x100000 | ((FOptions & tbTextMidEllipsis) ? 0x100 : 0x40);
    if (FOptions & tbTextFillWidth) flags |= 0x2000;
    // This vertical placement applies only to alignments that name neither top nor bottom.
    const Int32 v = (FOptions & tbTextCenterGlyph) ? 0x28 : (FOptions & tbTextCenterUpper) ? 0x20 : 0x18;
    const Double s = FSpacing;
    Double box[4] = {C[0] + s, C[1] + s, C[2] - s, C[3] - s};
    switch (FTextAlign) {
    // Top alignments end the text box one spacing above the glyph. The bitmap alignments below
    // limit it sideways in the same way, while the other cases let the text use the whole box.
    case ttaTopLeft: box[3] = G.Top - s; break;
    case ttaTop: box[3] = G.Top - s; flags |= 2; break;
    case ttaTopRight: box[3] = G.Top - s; flags |= 1; break;
    case ttaRight: flags |= 1 | v; break;
    case ttaBottomRight: flags |= 1 | 0x10; break;
    case ttaBottom: flags |= 2 | 0x10; break;
    case ttaBottomLeft: flags |= 0x10; break;
    case ttaLeft: flags |= v; break;
    case ttaBitmapLeft: box[2] = G.Left - s; flags |= 1 | v; break;
    case ttaBitmapRight: box[0] = G.Right + s; flags |= v; break;
    default: flags |= 2 | v; break;
    }
    Int32 opacity = 272;
    Cardinal color = TextColor;
    // tbShowDisabled gives an enabled button the disabled look. Classic styles other than FS_Glass
    // draw a light copy, shifted right and down, under the dark text; the others just lower the
    // opacity.
    if (!Enabled() || (FOptions & tbShowDisabled)) {
        if (!IsVector(FStyle) && FStyle != FS_Glass) {
            Cardinal dark = 0, light = 0;
            LuminanceShadesEx(FColorShades.Color, dark, light, 96, 60);
            const TDispMetrics& dm = MetricsOf(this);
            const Double dx = dm.Scale / 3, dy = (dm.LineWidth + 1) / 2;
            Double lb[4] = {box[0] + dx, box[1] + dy, box[2] + dx, box[3] + dy};
            d->TextOutQF(QuickFont(), Caption(), lb, flags & ~0x300000, OpaquePixel(static_cast<TColor>(light)), 256);
            color = dark;
        } else {
            opacity = 100;
        }
    }
    // The measure flag alone draws nothing: the text is drawn, then measured
    // into the box.
    Double drawn[4] = {box[0], box[1], box[2], box[3]};
    d->TextOutQF(QuickFont(), Caption(), drawn, flags & ~0x300000, OpaquePixel(static_cast<TColor>(color)), opacity);
    d->TextOutQF(QuickFont(), Caption(), box, flags, OpaquePixel(static_cast<TColor>(color)), opacity);
    std::copy(std::begin(box), std::end(box), C);
}

void TCustomQuickBtn::Paint() {
    PaintButton(TRect{0, 0, Width(), Height()});
    if (OnPaint) OnPaint(this);
}

void TCustomQuickBtn::PaintButton(const TRect& R0) {
    TQuickControlCanvasEx* cv = Canvas();
    TDIB* d = cv ? cv->DIB : nullptr;
    if (!d) return;
    const TDispMetrics& dm = MetricsOf(this);
    TRect R = R0;
    Double C[4] = {Double(R.Left), Double(R.Top), Double(R.Right), Double(R.Bottom)};
    if (IsVector(FStyle)) {
        if (FStyle != FS_VectorTransparent) {
            TBtnFrameParams p;
            GetFrameParams(R, p);
            p.Paint(d);
            // The edges are read back after Paint, so changes it makes to them become the content
            // box. With tbNoAutoMargins the content keeps the full rectangle.
            if (!(FOptions & tbNoAutoMargins)) {
                C[0] = p.Left;
                C[1] = p.Top;
                C[2] = p.Right;
                C[3] = p.Bottom;
            }
        }
    } else {
        const Int32 b = GetBorderWidth();
        if (b > 0) {
            TColorShades shades;
            shades.Init(ColorToRGB(GetParentBackColor(this)), 86);
            DrawQuickBorderDIB(FlagsToBorderStyle(FBorderStyleEx), d, R, shades);
            // The border comes off before the frame is drawn, so the frame and the content both
            // lie inside it.
            R = TRect{R.Left + b, R.Top + b, R.Right - b, R.Bottom - b};
        }
        DrawClassicFrame(FStyle, d, R, FColorShades, FDown ? 1 : 0);
        // A bitmap button consists of its glyph alone: it gets no pressed shift, caption or arrow.
        if (FStyle == FS_Bitmap) {
            PaintGlyph(R);
            return;
        }
        C[0] = R.Left;
        C[1] = R.Top;
        C[2] = R.Right;
        C[3] = R.Bottom;
    }
    const TPoint shift = GetPressedShift();
    C[0] += shift.X;
    C[2] += shift.X;
    C[1] += shift.Y;
    C[3] += shift.Y;
    const TRect ci{Round(C[0]), Round(C[1]), Round(C[2]), Round(C[3])};
    // The glyph is placed before the arrow takes its space, so the arrow does not push it aside.
    const TRect g = GetGlyphRect(ci);
    PaintGlyph(g);

    // The arrow's space.
    const Double c0[4] = {C[0], C[1], C[2], C[3]};
    const bool arrow = (FOptions & tbDownArrow) && Enabled();
    const Int32 f = FFXLevel;
    Double z = 0, angle = 0, spread = 0;
    Int32 q = 0;
    if (arrow) {
        if (IsVector(FStyle)) {
            const Double cap = QuickFont() ? QuickFont()->GetCapHeight() : 0;
            z = Round(std::min(cap + 1, 9.0 * dm.Scale));
            q = FSpacing;
            spread = 0.09;
            // The arrow turns from 0 to -pi/2 as the effect runs, reaching -pi/4 halfway. Without
            // fancy animations, or with ttaBitmapRight, it stays at -pi/2. The popup side then
            // mirrors the angle: -pi/2 becomes 2 pi for Popup_Right and 5 pi/2 for Popup_Top.
            angle = (FancyAnimations < 1 || FTextAlign == ttaBitmapRight) ? -std::numbers::pi / 2
                                                                           : -f * (std::numbers::pi / 2) / FXFull;
            if (FPopupAlign == Popup_Right) angle = 3 * std::numbers::pi / 2 - angle;
            else if (FPopupAlign == Popup_Top) angle = 2 * std::numbers::pi - angle;
        } else {
            z = (C[3] - C[1] > 16 * dm.Scale) ? 8 * dm.Scale : 6 * dm.Scale;
            q = dm.ScaleInt(4);
            angle = 3 * std::numbers::pi / 2;
        }
        const Double n = Round(z) + q - dm.LineWidth;
        // With ttaBitmapRight the arrow sits below the caption, so height is taken instead of
        // width. With ttaLeft the width is taken gradually: none at level 0, 7/8 of n halfway and
        // all of it at the end, so an idle button leaves the caption its full width.
        if (FTextAlign == ttaBitmapRight) C[3] -= 2 * FSpacing + z * 0.5;
        else if (FTextAlign == ttaLeft) C[2] -= n * (1 - std::pow(1 - Double(f) / FXFull, 3));
        else C[2] -= n;
    }

    // The caption colour.
    const Cardinal fontColor = QuickFont() ? ColorToRGB(QuickFont()->Color) : 0;
    Cardinal t = fontColor;
    const Cardinal color = ColorToRGB(Color());
    if (FStyle == FS_SoberOutlineSwitch && FDown) {
        t = color;
    } else if (FollowsFX(FStyle)) {
        Single l = GetFXLevel();
        Cardinal k = ColorAdd(color, -68);
        if (IsOutlineCaption(FStyle)) {
            k = color;
            // When the effect follows hovering, a button that stays down would lose its caption
            // colour as the pointer leaves, so the level is held at 1.
            if (FDown && (FOptions2 & tbStayDown) && FFXWhen == FX_OnOver) l = 1;
        }
        t = (FOptions & tbLightenCaption) ? ColorAdd(k, Round(l * 32)) : ColorBlendUniform(k, t, Round(l * 256));
    }
    // Highlighting is left out for the disabled look, which picks its own colour or opacity in
    // PaintCaption.
    if (Enabled() && !(FOptions & tbShowDisabled)) {
        const bool hi = ((FOptions & tbHighlight) && (FDown || (FHover && (FOptions & tbOnOver)))) ||
                        ((FOptions & tbDownArrow) && FDown && FStyle != FS_Pad && FStyle != FS_ColorBtn);
        if (hi) {
            if (FExtraColor != 0 && (FStyle == FS_Transparent || FStyle == FS_VectorTransparent))
                t = ColorToRGB(FExtraColor);
            else
                t = ColorBlendUniform(t, color, 352);
        }
    }
    const bool hasCaption = !Caption().empty();
    PaintCaption(C, g, t);
    if (!arrow) return;

    // The arrow.
    Double textRight = hasCaption ? C[2] : 0;
    Double x, y = (c0[1] + c0[3] - 1) * 0.5;
    if (!hasCaption) {
        x = (c0[0] + c0[2] - 1) * 0.5;
    } else if (FTextAlign == ttaBitmapRight) {
        x = (c0[0] + c0[2]) * 0.5;
        y = c0[3] - z * 0.5 - FSpacing;
    } else {
        x = Round(c0[2]) - q - Round((z + 1) * 0.5);
    }
    Double a = angle;
    if (!hasCaption && IsVector(FStyle)) {
        // Without a caption the vector arrow is drawn at the full level.
        a = FancyAnimations < 1 || FTextAlign == ttaBitmapRight ? angle : -std::numbers::pi / 2;
        if (FancyAnimations >= 1 && FTextAlign != ttaBitmapRight) {
            if (FPopupAlign == Popup_Right) a = 3 * std::numbers::pi / 2 - a;
            else if (FPopupAlign == Popup_Top) a = 2 * std::numbers::pi - a;
        }
    }
    // Makes the size an even whole number: 9 becomes 10.
    z = 2 * Round((z + 1) * 0.5);
    if (IsVector(FStyle)) y = Round(y - 1.0 / 65536);
    // The arrow is hidden while the caption reaches into its place, unless the effect has started.
    // With a right edge of 100, z = 10 and text ending at 95, it shows only once f is above 0.
    if (!(c0[2] - z > textRight || f > 0)) return;
    const Double w = z * spread, k = w - z * 0.25 + 0.5;
    // Snaps the shape to whole pixels along its own direction; the cosine and sine cancel the
    // correction on the other axis. Pointing at -pi/2 with z = 10, spread 0.09 and y = 12, w is
    // 0.9 and k is -1.1, so dy is 0.9 + 11 - 10.9 = 1 and y becomes 13. The tiny subtraction makes
    // exact halves round down.
    const Double dx = w + Round(x + k - 1.0 / 65536) - (x + k);
    const Double dy = w + Round(y + k - 1.0 / 65536) - (y + k);
    x += std::cos(a) * dx;
    y -= std::sin(a) * dy;
    // Moves out and back: the offset is 0 when FArrowBump is 0 or 1 and peaks at 1.65 times the
    // scale at 0.5.
    const Double bump = (0.5 - std::fabs(FArrowBump - 0.5)) * 3.3 * dm.Scale;
    if (FPopupAlign == Popup_Right) x += bump;
    else y += bump;
    const Int32 fa = (!Enabled() || (FOptions & tbShowDisabled)) ? 0 : f;
    // Alpha runs from 112 at rest to 244 at the full level, and the disabled look stays at 112. It
    // goes in the top byte above the caption's RGB.
    const Cardinal alpha = static_cast<Cardinal>(fa * 132 / FXFull + 112);
    const Cardinal col = (t & 0xFFFFFF) | (alpha << 24);
    Double sf = 1;
    if (IsVector(FStyle)) sf *= 1 - 0.1 * GetFXLevel();
    d->DrawArrowShape(Single(x), Single(y), Single(z), Single(sf), 0, Single(a), col, 2);
}
