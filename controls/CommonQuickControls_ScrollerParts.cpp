// The scroll bar's look: the track for each style, the knob with its grip
// and the arrow buttons with their glyphs, and how the parts are set up.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "AllTools.h"
#include "BtnFrames.h"
#include "CommonQuickControls_Scroller.h"
#include "QuickDispMetrics.h"
#include "quorin/IAggRenderer.h"

namespace {
// Keeps the scroll bar and its child buttons in one look and paints them. SetStyle and SetBtnStyle
// store the choice, and ApplyBtnStyle pushes colour, style, border and corners into the knob and
// arrows, then asks for a new layout. The bar's Paint draws the track from the track and knob
// positions held in its fields, leaving out the stretch under the knob in the styles that split
// it. The knob and arrows paint themselves and reach the bar through Bar() for options and
// colours. OnPaintKnob can take over each of the three paints when its option is set.
const TDispMetrics& MetricsOf(TControl* C) {
    const TDispMetrics* m = GetDispMetrics(C);
    return m ? *m : *DefaultDispMetrics;
}
// C plus Lum x Amount / 256 in the red, green and blue bytes.
Cardinal AddLuminance(Cardinal C, Int32 Amount) { return ColorAdd(C, ColorLuminance(C) * Amount / 256); }
TPixel Black() { return 0xFF000000u; }
// The direction of each arrow Tag: left, right, up, down.
constexpr Single ArrowAngles[4] = {Single(std::numbers::pi), 0, Single(std::numbers::pi / 2),
                                   Single(3 * std::numbers::pi / 2)};
// A D too large for R turns the result inside out, so callers test for an empty rectangle before
// they fill.
TRect Shrunk(const TRect& R, Int32 D) { return TRect{R.Left + D, R.Top + D, R.Right - D, R.Bottom - D}; }
TRect Transposed(const TRect& R) { return TRect{R.Top, R.Left, R.Bottom, R.Right}; }
} // namespace

// ---------------------------------------------------------------------------
// Parts

TQuickScrollerHandle::TQuickScrollerHandle(TComponent* AOwner) : TQuickBtn(AOwner) {
    // This is the part number OnPaintKnob receives for the knob. The track passes -1 and the
    // arrows pass their Tags 0 to 3, so the numbers must stay distinct.
    Tag = -2;
    ControlStyle |= csDesignInteractive;
}

// Gives null while the parent is missing or is not a scroller; the Paint methods test for that
// before they use the bar.
TQuickScroller* TQuickScrollerHandle::Bar() const { return dynamic_cast<TQuickScroller*>(Parent()); }
TQuickScroller* TQuickScrollerBtn::Bar() const { return dynamic_cast<TQuickScroller*>(Parent()); }

// Shared by the parts so that they behave alike. Auto-size is cleared because the bar's layout,
// not the button's content, decides the size of a part.
void TQuickScroller::SetupPart(TQuickBtn* P) {
    P->SetParent(this);
    P->SetStayDown(false);
    P->SetOptions((P->Options() | tbNoLostFocus | tbBorder) & ~TTransBtnOptions(tbAutoSize));
    P->SetQuickFlags(P->QuickFlags() | qfDesignHitTest);
    P->SetHighVisibility(HV_Always);
}

void TQuickScroller::CreateArrows() {
    // The two arrows are created together, so the first one stands for both and a second call does
    // nothing.
    if (FArrows[0]) return;
    for (Int32 i = 0; i < 2; ++i) {
        FArrows[i] = New<TQuickScrollerBtn>(this);
        // The Tag gives the direction: a horizontal bar gets 0 and 1, a vertical one 2 and 3.
        // ArrowAngles and the switch in the arrow's Paint are indexed by it.
        FArrows[i]->Tag = Int32(FOrientation) * 2 + i;
        FArrows[i]->SetVisible(false);
        SetupPart(FArrows[i]);
    }
    // New arrows carry none of the bar's style yet, so the whole style is applied again.
    ApplyBtnStyle();
}

// Can be called at any time and repeated: it derives each setting from the bar's current fields.
// It reads the transparency too, so SetStyle has to set that first.
void TQuickScroller::ApplyBtnStyle() {
    // Without a knob there is nothing to style, and the layout at the end is skipped as well.
    if (!FKnob) return;
    const Byte s = FBtnStyle == FS_Transparent ? Byte(FS_VectorTransparent) : FBtnStyle;
    const Cardinal rgb = ColorToRGB(Color());
    // The default style uses the bar's own colour; the others take a shade of it, cut to the 24
    // colour bits.
    const TColor col = static_cast<TColor>(FStyle == ssDefault ? rgb : FColorShades.Shade(1.35f) & 0xFFFFFF);
    const bool transparentBar = GetTransparent();
    TQuickBtn* parts[3] = {FKnob, FArrows[0], FArrows[1]};
    for (TQuickBtn* p : parts) {
        // Arrows are optional, so their two entries may be null.
        if (!p) continue;
        p->SetColor(col);
        p->SetStyle(s);
        TTransBtnOptions o = p->Options();
        Byte border;
        if (s == FS_ZevFlat2) {
            border = bsBlack;
            o |= tbShowPressed;
        } else {
            p->SetFXType(FX_Color);
            p->SetFXWhen(FX_OnOver); // the highlight follows the hover
            p->SetFXAttack(96);
            p->SetFXRelease(48);
            // The first match wins: the vector style has no border even on a transparent bar, and
            // glass keeps its single border there, while the remaining styles switch to the mitred
            // one.
            border = s == FS_VectorTransparent ? bsNone
                     : s == FS_SoberGlass      ? bsRoomSingle
                     : transparentBar          ? bsMiterSingle
                                               : bsRoomSingle;
            // Without this option the arrow glyph shows a press by a thicker stroke instead, see
            // TQuickScrollerBtn::Paint.
            if (s == FS_SoberLight || s == FS_SoberLightFill) o &= ~TTransBtnOptions(tbShowPressed);
            else o |= tbShowPressed;
        }
        p->SetOptions(o);
        p->SetBorderStyleEx(BorderStyleToFlags(border));
    }
    const bool h = FOrientation == trHorizontal;
    const Byte end = FStyle == ssArrowEnds     ? Byte(h ? BC_Arrow_Out_H : BC_Arrow_Out_V)
                     : FStyle == ssRoundedEnds ? Byte(h ? BC_Rounded_Full_H : BC_Rounded_Full_V)
                                               : Byte(BC_Square);
    // Corners: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
    if (FArrows[0]) {
        // All corners go back to square first, or corners set for an earlier orientation would
        // stay shaped.
        FArrows[0]->SetAllCorners(BC_Square);
        FArrows[1]->SetAllCorners(BC_Square);
        // The shaped corners are those at the bar's outer ends. Horizontally these are 0 and 3 on
        // the first arrow and 2 and 1 on the second; vertically 0 and 1, then 2 and 3.
        FArrows[0]->SetCorner(0, end);
        FArrows[0]->SetCorner(h ? 3 : 1, end);
        FArrows[1]->SetCorner(2, end);
        FArrows[1]->SetCorner(h ? 1 : 3, end);
    }
    UpdateLayout();
}

void TQuickScroller::SetBtnStyle(Byte Value) {
    FBtnStyle = Value;
    ApplyBtnStyle();
    Invalidate();
}

void TQuickScroller::SetStyle(TQuickScrollerStyle Value) {
    FStyle = Value;
    // Must come before ApplyBtnStyle, which picks the border by the transparency. ssSimple counts
    // as transparent because its track is painted at less than full opacity.
    SetTransparent(!(Value == ssDefault || Value == ssSimpleOpaque || Value == ssSoberOpaque));
    ApplyBtnStyle();
    Invalidate();
}

TColor TQuickScroller::GetBackColor() {
    return FStyle == ssSoberOpaque ? Color() : TQuickBorderedControl::GetBackColor();
}

// The knob must exist. Its size follows the caption, and a caption also suppresses the grip and
// the plain vector shape in the knob's Paint.
void TQuickScroller::SetKnobText(const String& Value) {
    FKnob->SetCaption(Value);
    UpdateKnobSize();
}

Cardinal TQuickScroller::ArrowColor(Single Level) const {
    const Cardinal c = ColorToRGB(Color());
    // Takes half the colour's luminance off each channel: a luminance of 200 gives -100.
    Cardinal r = AddLuminance(c, -128);
    // Level is the hover level from 0 to 1 and becomes a weight out of 256, so 0.5 gives 128. At 0
    // or without a font the darkened bar colour stays as it is.
    if (Level > 0 && QuickFont()) r = ColorBlendUniform(ColorToRGB(QuickFont()->Color), r, Round(Level * 256));
    return r;
}

// ---------------------------------------------------------------------------
// Track

void TQuickScroller::PaintGroove(TDIB* D, const TRect& R, TPixel Frame, Cardinal K, bool TowardEnd) {
    // With the knob at one end of its travel the piece on that side has no length.
    if (R.Left >= R.Right || R.Top >= R.Bottom) return;
    const TDispMetrics& dm = MetricsOf(this);
    const bool h = FOrientation == trHorizontal;
    D->SetDitherOrigin(R.Left, R.Top);
    D->GradientRectEx(R, OpaquePixel(TColor(ColorScaleRGB(K, 271))), OpaquePixel(TColor(ColorScaleRGB(K, 242))),
                      OpaquePixel(TColor(ColorScaleRGB(K, 253))), dm.IntScale > 1 ? 1 : 0);
    const Int32 lw = dm.LineWidth;
    if (h) {
        // The long edges stay one pixel thin at any scale, and fainter than the line drawn next
        // across the groove.
        D->FillRect(TRect{R.Left, R.Top, R.Right, R.Top + 1}, Frame, 80);
        D->FillRect(TRect{R.Left, R.Bottom - 1, R.Right, R.Bottom}, Frame, 80);
        // The heavier line lies at the edge that meets the knob: the far edge of the piece before
        // it, the near edge of the piece after it.
        D->FillRect(TowardEnd ? TRect{R.Right - lw, R.Top, R.Right, R.Bottom} : TRect{R.Left, R.Top, R.Left + lw, R.Bottom},
                    Frame, 132);
    } else {
        D->FillRect(TRect{R.Left, R.Top, R.Left + 1, R.Bottom}, Frame, 80);
        D->FillRect(TRect{R.Right - 1, R.Top, R.Right, R.Bottom}, Frame, 80);
        D->FillRect(TowardEnd ? TRect{R.Left, R.Bottom - lw, R.Right, R.Bottom} : TRect{R.Left, R.Top, R.Right, R.Top + lw},
                    Frame, 132);
    }
}

void TQuickScroller::Paint() {
    TQuickControlCanvasEx* cv = Canvas();
    TDIB* d = cv ? cv->DIB : nullptr;
    if (!d) return;
    const TDispMetrics& dm = MetricsOf(this);
    const Int32 lw = dm.LineWidth;
    const bool h = FOrientation == trHorizontal;
    const TRect client = GetClientRect();
    const Int32 thick = h ? client.Height() : client.Width();
    // Along-bar spans in bar coordinates.
    auto span = [&](Int32 A, Int32 B) { return h ? TRect{A, 0, B, thick} : TRect{0, A, thick, B}; };
    // One line width is added at both ends for the frame, so shrinking T by lw gives exactly the
    // track's span along the bar.
    const TRect T = span(FTrackStart - lw, FTrackStart + FTrackLength + lw);
    // The handle test comes first so that asking for the focus is left out while the bar has no
    // window.
    const bool focused = HandleAllocated() && Focused();
    if (OnPaintKnob && (FOptions & nbPaint_Background)) {
        OnPaintKnob(this, cv, T, -1, focused ? 1 : 0);
        return;
    }
    switch (FStyle) {
    case ssDefault: {
        const Cardinal K = focused ? FColorShades.Shade(-0.5f) : FColorShades.Darker;
        d->FrameRect(T, Black(), 256, lw);
        const TRect in = Shrunk(T, lw);
        const Cardinal K2 = ColorScaleRGB(K, 220);
        const Int32 a0 = h ? in.Left : in.Top, a1 = h ? in.Right : in.Bottom;
        // Cuts the track around the knob. With the track from 17 to 117, lw 1, knob position 30
        // and length 20, the pieces are 17 to 46 and 66 to 117. At position 0 the clamp lifts 16
        // to 17 and the first piece is empty. With the knob hidden the first piece covers the
        // whole track.
        const Int32 split = FKnobVisible ? std::clamp(FTrackStart + FKnobPos - lw, a0, a1) : a1;
        const Int32 after = FKnobVisible ? std::clamp(split + FKnobLength, a0, a1) : a1;
        const TRect before = h ? TRect{a0, in.Top, split, in.Bottom} : TRect{in.Left, a0, in.Right, split};
        const TRect rest = h ? TRect{after, in.Top, a1, in.Bottom} : TRect{in.Left, after, in.Right, a1};
        for (const TRect& part : {before, rest})
            if (part.Left < part.Right && part.Top < part.Bottom)
                d->FrameAndFill(part, OpaquePixel(TColor(K2)), OpaquePixel(TColor(K)), 256, lw);
        break;
    }
    case ssSimple:
    case ssSimpleOpaque:
    case ssSimpleTransparent: {
        const Cardinal K = FColorShades.Color;
        if (FStyle != ssSimpleTransparent) {
            // ssSimple lets an eighth of the background through: 224 of 256.
            const Int32 op = FStyle == ssSimple ? 224 : 256;
            if (FBorderStyle == bsBlack) d->FrameAndFill(client, Black(), OpaquePixel(TColor(K)), op, lw);
            else d->FillRect(client, OpaquePixel(TColor(K)), op);
        }
        if ((FOptions & nbPages) && FPageTabWidth > 0) {
            const Single tw = Single(FPageTabWidth);
            // The upper limit bounds the loop below when the range is huge against the page size.
            const Int64 pages = std::clamp<Int64>(Round64(FMax / FPageSize), 0, 4096);
            // The end is included, since a range of FMax holds one more position than it has page
            // steps: 400 with pages of 100 gives five rings.
            for (Int64 i = 0; i <= pages; ++i) {
                // The centre of tab i, less half a pixel to address pixel centres. With tabs of 12
                // and the track at 0, ring 2 is centred at 29.5.
                const Single a = FTrackStart + tw * Single(i) + tw / 2 - 0.5f, c = thick / 2.0f - 0.5f;
                // A ring 1.2 line widths thick: tabs of 12 give an outer radius of 4.5 and, with
                // lw 1, an inner one of 3.3. The knob's page shape is sized from the same tab
                // width to fit inside.
                d->Disc(h ? a : c, h ? c : a, tw / 3 + 0.5f - 1.2f * lw, tw / 3 + 0.5f, Black(), 0.21875f);
            }
        }
        break;
    }
    case ssSoberOpaque: {
        const Cardinal K = focused ? FColorShades.Shade(0.5f) : FColorShades.Color;
        const TPixel frame = FBorderStyle == bsBlack ? Black() : OpaquePixel(TColor(FColorShades.Shade(-1.2f)));
        d->FrameRect(client, frame, 256, lw);
        const TRect in = Shrunk(client, lw);
        // The clip keeps the grooves off the frame just drawn. It is restored even if the
        // intersection is empty, as later drawing shares the bitmap.
        const TRect saved = d->GetClipRect();
        if (d->IntersectClipRect(in, 0)) {
            const Int32 a0 = h ? in.Left : in.Top, a1 = h ? in.Right : in.Bottom;
            const Int32 split = FKnobVisible ? std::clamp(FTrackStart + FKnobPos - lw, a0, a1) : a1;
            // Here a hidden knob sets after to the start, so the second groove covers the whole
            // track and the first is not drawn.
            const Int32 after = FKnobVisible ? std::clamp(split + FKnobLength, a0, a1) : a0;
            if (FKnobVisible) PaintGroove(d, h ? TRect{a0, in.Top, split, in.Bottom} : TRect{in.Left, a0, in.Right, split}, frame, K, true);
            PaintGroove(d, h ? TRect{after, in.Top, a1, in.Bottom} : TRect{in.Left, after, in.Right, a1}, frame, K, false);
        }
        d->SetClipRect(saved, 0);
        break;
    }
    default: {
        const Cardinal K = focused ? FColorShades.Shade(0.5f) : FColorShades.Color;
        // A bar no thicker than its two border lines has no inside to shape.
        if (client.Width() > 2 * lw && client.Height() > 2 * lw) {
            TBtnFrameParams p;
            p.Style = FBtnStyle == FS_Transparent ? Byte(FS_VectorTransparent) : FBtnStyle;
            p.Color = K;
            p.Color2 = ColorToRGB(Color());
            p.BackColor = ColorToRGB(GetParentBackColor(this));
            p.Level = 1.0f;
            SetAllCornerStyles(p.Corners, (FOptions & nbHideArrows) ? BC_Square : BC_Rounded_Light);
            p.Border = 33;
            p.Left = Single(client.Left);
            p.Top = Single(client.Top);
            p.Right = Single(client.Right);
            p.Bottom = Single(client.Bottom);
            p.Metrics = GetDispMetrics(this);
            p.Paint(d);
        }
        break;
    }
    }
}

// ---------------------------------------------------------------------------
// Knob

void TQuickScrollerHandle::Paint() {
    TQuickControlCanvasEx* cv = Canvas();
    TDIB* d = cv ? cv->DIB : nullptr;
    TQuickScroller* bar = Bar();
    if (!d || !bar) return;
    const TRect local{0, 0, Width(), Height()};
    const TNumBarOptions o = bar->Options();
    if (bar->OnPaintKnob && (o & nbPaint_Handle)) {
        bar->OnPaintKnob(bar, cv, local, Int32(Tag), FDown ? 1 : 0);
        return;
    }
    const TDispMetrics& dm = MetricsOf(this);
    const bool h = bar->Orientation() == trHorizontal;
    const Single F = GetFXLevel();
    const bool caption = !Caption().empty();
    // The vector style draws its own slim shape; with a caption the inherited button paints
    // instead, as it has to show text.
    if (FStyle == FS_VectorTransparent && !caption) {
        IAggRenderer* r = d->Renderer();
        if (r) {
            const Single b = Single(h ? Height() : Width());
            TBtnFrameParams p;
            p.Left = 0;
            p.Top = 0;
            p.Right = Single(Width());
            p.Bottom = Single(Height());
            p.Metrics = GetDispMetrics(this);
            if (o & nbPages) {
                // Leaves half a thickness of a third of a tab less 3 scaled pixels. Tabs of 12 at
                // scale 1 give 1, well inside the ring of the track.
                const Single k = b / 2 - Single(bar->PageTabWidth()) / 3 + dm.ScaleInt(3);
                p.Left += k;
                p.Top += k;
                p.Right -= k;
                p.Bottom -= k;
                SetAllCornerStyles(p.Corners, BC_Rounded_Full);
            } else {
                Single c = dm.ScaleF(2);
                // The inset on each side of the slim bar. At scale 1 a thickness of 16 gives 6.56
                // and leaves 2.88; a thickness of 10 gives 3.75 and leaves 2.5. Below about 4.9
                // the inset stays at 2, and from 4 down nothing is left to draw.
                if (!(c > 0.41f * b)) c = std::min(0.41f * b, (b - dm.ScaleF(2.5f)) / 2);
                if (h) {
                    p.Top += c;
                    p.Bottom -= c;
                } else {
                    p.Left += c;
                    p.Right -= c;
                }
                SetAllCornerStyles(p.Corners, h ? BC_Drop_H : BC_Drop_V);
            }
            if (p.Left < p.Right && p.Top < p.Bottom) {
                p.AddPath(d);
                r->SetFillColor(OpaquePixel(TColor(bar->ArrowColor(F))));
                r->Render(0);
            }
        }
    } else {
        TCustomQuickBtn::Paint();
    }
    // A caption takes the place of the grip.
    if ((o & nbNoGrip) || caption) return;
    const Int32 lw = dm.LineWidth;
    if (FStyle == FS_ZevFlat2) {
        // Grooves every 3 pixels: dark lines, with light ones below them
        // while up.
        const TPixel dark = OpaquePixel(TColor(bar->ColorShades().Darker));
        const TPixel light = OpaquePixel(TColor(bar->ColorShades().Lighter));
        // While pressed the grooves move one pixel right and down with the button face.
        const Int32 dd = FDown ? 1 : 0, W = Width(), H = Height();
        if (!h) {
            for (Int32 y = 4 + dd; y < H - 4; y += 3) {
                d->FillRect(TRect{3 + dd, y, W - 4 + dd, y + 1}, dark, 256);
                if (!FDown) d->FillRect(TRect{3, y + 1, W - 3, y + 2}, light, 256);
            }
        } else {
            for (Int32 x = 4 + dd; x < W - 4; x += 3) {
                d->FillRect(TRect{x, 2 + dd, x + 1, H - 3 + dd}, dark, 256);
                if (!FDown) d->FillRect(TRect{x + 1, 3, x + 2, H - 2}, light, 256);
            }
        }
        return;
    }
    if (FStyle == FS_VectorTransparent) return;
    // Luminance change of the grip out of 256. The light style goes from 60 to 125 when pressed,
    // the others from 55 to -80, which turns their grip darker than the bar.
    const Int32 A = FStyle == FS_SoberLight ? 60 + 65 * FDown : 55 - 135 * FDown;
    const TPixel col = OpaquePixel(TColor(AddLuminance(ColorToRGB(Color()), A)));
    // Computed on a horizontal knob; a vertical one is transposed.
    TRect R = Shrunk(local, dm.FineLineWidth);
    if (!h) R = Transposed(R);
    const Int32 length = h ? Width() : Height(), thickness = h ? Height() : Width();
    const Int32 m = std::max(Round(thickness / 3.0), dm.ScaleInt(3));
    const Int32 g = dm.ScaleInt(2);
    // Distance of the grip lines from the ends. Selectable bars have them near both ends;
    // otherwise they sit around the middle: a length of 40 with g 2, lw 1 and a fine line of 1
    // gives lines starting at 18 and 20.
    const Int32 hh = (o & nbCanSelect) ? dm.ScaleInt(3) : length / 2 - g - lw;
    // The grip fades out on short knobs. At scale 1 a length of 18 or more shows it fully, 16 half
    // and 14 not at all.
    const Double fade = std::min(1.0, Double(length - dm.ScaleInt(14)) / std::max(dm.ScaleInt(4), 1));
    // The hover level is a factor too, so an idle knob shows no grip.
    const Int32 O = Round(F * fade * 256);
    if (O <= 0) return;
    const Single top = Single(R.Top + m), bottom = Single(R.Bottom - m);
    const Single x0 = Single(R.Left + hh), x1 = Single(R.Right - hh - g);
    for (Single x : {x0, x1}) {
        // R was transposed for a vertical knob, so the axes are exchanged back here.
        if (h) d->FillRectF(x, top, x + g, bottom, col, O, 0);
        else d->FillRectF(top, x, bottom, x + g, col, O, 0);
    }
}

// ---------------------------------------------------------------------------
// Arrows

void TQuickScrollerBtn::Paint() {
    TQuickControlCanvasEx* cv = Canvas();
    TDIB* d = cv ? cv->DIB : nullptr;
    TQuickScroller* bar = Bar();
    if (!d || !bar) return;
    const TRect local{0, 0, Width(), Height()};
    if (bar->OnPaintKnob && (bar->Options() & nbPaint_Arrows)) {
        bar->OnPaintKnob(bar, cv, local, Int32(Tag), FDown ? 1 : 0);
        return;
    }
    // The button face goes first, as the glyph is drawn over it.
    TCustomQuickBtn::Paint();
    const TDispMetrics& dm = MetricsOf(this);
    const Int32 lw = dm.LineWidth;
    const Single F = GetFXLevel();
    const Int32 W = Width(), H = Height();
    const Double cx = (W - 1) / 2.0, cy = (H - 1) / 2.0;
    Double x = cx, y = cy;
    switch (Tag) {
    // The glyph moves outward by up to one line width as the hover level rises. A width of 17
    // gives 8 at rest and 7 at full hover with lw 1; the opposite arrow mirrors this to 9.
    case 0: x = Round(0.95 * cx) - F * lw; break;
    case 1: x = (W - 1) - (Round(0.95 * cx) - F * lw); break;
    case 2: y = Round(0.95 * cy) - F * lw; break;
    default: y = (H - 1) - (Round(0.95 * cy) - F * lw); break;
    }
    const TPoint shift = GetPressedShift();
    x += shift.X;
    y += shift.Y;
    // A third of the shorter side, but not below 6 scaled pixels, so small buttons keep a readable
    // glyph.
    const Single s = Single(std::max<Int32>(dm.ScaleInt(6), std::min(W, H) / 3));
    const bool filled = bar->BtnStyle() == FS_ZevFlat2;
    Single width = 0;
    if (!filled) {
        // A size of 10 gives a stroke of 1.5, a press without tbShowPressed 1.875, and full hover
        // widens either by another quarter.
        Single v = std::max(0.15f * s, 1.1f);
        if (FDown && !(FOptions & tbShowPressed)) v *= 1.25f;
        width = v * (F / 4 + 1);
    }
    // The mask keeps the index within the four angles.
    const Single angle = ArrowAngles[Tag & 3];
    const Byte flags = filled ? 0 : 1;
    // A faint white copy one pixel lower gives the glyph an engraved edge. It is drawn first to
    // lie beneath, and its alpha falls from 64 to 0 as the hover level rises.
    if (lw > 1 && FStyle == FS_Sober) {
        const Cardinal a = Cardinal(64 - Round(64 * F));
        d->DrawArrowShape(Single(x), Single(y + 1), s, 1.0f, width, angle, 0x00FFFFFFu | a << 24, flags);
    }
    d->DrawArrowShape(Single(x), Single(y), s, 1.0f, width, angle, bar->ArrowColor(F) | 0xFF000000u, flags);
}
