// The text label: text flags from the options, automatic sizing to the
// caption, the outside rectangle that follows the text, and painting.
#include <cmath>

#include "AllTools.h"
#include "CommonQuickControls.h"
#include "Graphics.h"

// Swaps red and blue, since a TColor keeps red in its low byte and a pixel keeps blue there:
// 0x0000FF (red) becomes 0xFFFF0000. The top byte of C is dropped, so a system colour must go
// through ColorToRGB before it gets here.
TPixel OpaquePixel(TColor C) {
    const Cardinal c = static_cast<Cardinal>(C);
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

namespace {
// No bound, for the measuring rectangles.
constexpr Double Unbounded = 1048576;

TRect OutwardRect(const Double (&Q)[4]) {
    return TRect{Round(Q[0] - 0.49999999999999994), Round(Q[1] - 0.49999999999999994),
                 Round(Q[2] + 0.49999999999999994), Round(Q[3] + 0.49999999999999994)};
}

// An empty rectangle gets no special treatment here: its corners still stretch the result.
TRect Union(const TRect& A, const TRect& B) {
    return TRect{std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
                 std::max(A.Bottom, B.Bottom)};
}
} // namespace

TQuickLabel::TQuickLabel(TComponent* AOwner) : TQuickGraphicControl(AOwner) {
    Canvas()->FreeUnusedResources();
    CreateQuickFont();
    SetQuickFlags(FQuickFlags | qfBuffered);
    FWidth = 64;
    FHeight = 16;
    SetOptions(loAutoSize);
    FTextOpacity = 272;
}

// The inherited handler runs first, so the fit measures the state it leaves behind. The font test
// covers a message that arrives before CreateQuickFont has run.
void TQuickLabel::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
        TQuickGraphicControl::Dispatch(M);
        if (FQuickFont) {
            Invalidate();
            FitToText();
        }
        return;
    }
    TQuickGraphicControl::Dispatch(M);
}

// There is no early exit for an unchanged value, because SetAlignment relies on this call to
// rebuild FTextFlags from the same options. With loHCenter set the stored alignment is
// overwritten, so a right alignment set afterwards ends up centred again.
void TQuickLabel::SetOptions(TQuickLabelOptions Value) {
    FOptions = Value;
    SetTransparent((Value & loTransparent) != 0);
    SetSolid(!(Value & loNoClicks));
    if (Value & loHCenter) FAlignment = taCenter;
    // The low two bits carry the horizontal alignment and the options are added on top:
    // right-aligned text with loWordWrap gives 0x8801. If both vertical options are set,
    // loVCenterUpper wins.
    Cardinal f = FAlignment == taRightJustify ? 0x8001 : FAlignment == taCenter ? 0x8002 : 0x8000;
    if (Value & loWordWrap) f |= 0x800;
    if (Value & loEndEllipsis) f |= 0x40;
    if (Value & loPathEllipsis) f |= 0x100;
    if (Value & loVCenterUpper) f |= 0x20;
    else if (Value & loVCenter) f |= 0x18;
    if ((Value & loKeepInside) && FAlignment != taCenter) f |= 0x2000000;
    FTextFlags = f;
    RefreshText();
}

void TQuickLabel::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    SetOptions(FOptions);
}

void TQuickLabel::SetStyle(TQuickLabelStyle Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    Invalidate();
}

void TQuickLabel::SetLayout(TTextLayout Value) {
    if (Value == FLayout) return;
    FLayout = Value;
    Invalidate();
}

void TQuickLabel::RefreshText() {
    if (!FQuickFont) return;
    Invalidate();
    FitToText();
}

// FitToText does nothing while properties are being read, so the first fit of a streamed label
// happens here, with caption, font and options all in place.
void TQuickLabel::Loaded() {
    TQuickGraphicControl::Loaded();
    FitToText();
}

void TQuickLabel::Resize() {
    TQuickGraphicControl::Resize();
    UpdateTextRect();
}

// The automatic sizing bits are taken out while the inherited code scales bounds and font.
// Otherwise a font message in the middle would fit the label to a half-scaled state. They are
// changed in FOptions directly, since SetOptions would start a fit itself.
void TQuickLabel::ChangeScale(Int32 M, Int32 D) {
    const TQuickLabelOptions keep = FOptions & (loAutoSize | loAutoWidth);
    FOptions &= ~(loAutoSize | loAutoWidth);
    TQuickGraphicControl::ChangeScale(M, D);
    FOptions |= keep;
    FitToText();
}

void TQuickLabel::FitToText() {
    if (InState(csReading)) return;
    // Without a font name the size stays, but the outside rectangle must
    // still cover the bounds, or not even the background would show.
    if (HasFontName() && (FOptions & (loAutoSize | loAutoWidth))) {
        Int32 w = 0, h = 0;
        // Of the label's own flags just the keep-inside bit goes into the measurement. With
        // loAutoWidth alone, the measured height is then discarded for the current one.
        FQuickFont->MeasureText(Caption(), w, h, static_cast<Int32>((FTextFlags & 0x2000000) | 0x308000));
        if (!(FOptions & loAutoSize)) h = Height();
        else if (FOptions & loShowDisabled) h += 1; // room for the embossed copy
        // The new left edge keeps the aligned side in place. With Left 100, Width 50 and a new
        // width of 70, right alignment gives 80, so the right edge stays at 150; centring gives
        // 90, so the middle stays at 125.
        Int32 l = Left();
        if (FAlignment == taRightJustify) l = Left() + Width() - w;
        else if (FAlignment == taCenter) l = Left() - (w - Width()) / 2;
        if (l != Left() || w != Width() || h != Height()) SetBoundsKeepAnchors(this, l, Top(), w, h);
    }
    // Needed even when the bounds did not change, since a new caption of equal size can still
    // cover different pixels.
    UpdateTextRect();
}

// Computes the area the label may paint, relative to its own corner, by having the font measure
// the real glyph extents. Without automatic sizing, caption or usable font it falls back to the
// bounds plus one pixel on the left and right.
void TQuickLabel::UpdateTextRect() {
    if (InState(csReading)) return;
    const TRect old = FOutsideRect;
    const TRect r{0, 0, Width(), Height()};
    TRect out{r.Left - 1, r.Top, r.Right + 1, r.Bottom};
    IFontCacheFont* font = nullptr;
    if ((FOptions & (loAutoSize | loAutoWidth)) && !Caption().empty() && HasFontName() &&
        (font = FQuickFont->Ready()) != nullptr) {
        // The box is opened on the sides where text may run past the bounds, so the measurement is
        // not cut off. The aligned edge stays where it is, as the text is placed from there.
        Double q[4] = {Double(r.Left), Double(r.Top), Double(r.Right), Double(r.Bottom)};
        if (FAlignment == taLeftJustify) q[2] = r.Right + Unbounded;
        else if (FAlignment == taRightJustify) q[0] = r.Left - Unbounded;
        else {
            q[0] = -Unbounded;
            q[2] = Unbounded;
        }
        // Vertical placement: only top-aligned and centred text arise.
        if ((FTextFlags & 0x38) == 0) q[3] = Unbounded;
        else {
            q[1] = -Unbounded;
            q[3] = Unbounded;
        }
        TQFTextRequest req;
        const Cardinal mode = (FOptions & loAutoSize) ? 0x300000 : 0x200000;
        FQuickFont->FillRequest(req, Caption(), static_cast<Int32>(FTextFlags | 0x80000 | mode));
        req.Left = q[0];
        req.Top = q[1];
        req.Right = q[2];
        req.Bottom = q[3];
        font->RenderText(&req);
        // The request doubles as the result: its four edges are read back after RenderText and no
        // longer hold the box put in above.
        const Double e[4] = {req.Left, req.Top, req.Right, req.Bottom};
        out = OutwardRect(e);
        if (FOptions & loShowDisabled) out.Bottom += 1;
    }
    if (!(FOptions & loTransparent)) out = Union(out, r);
    if (out == old) return;
    // Invalidate has to run once with the old rectangle and once with the new one. Otherwise
    // pixels that only the old text covered would stay on screen.
    FOutsideRect = old;
    Invalidate();
    FOutsideRect = out;
    InvalidateParentPaintList(this);
    Invalidate();
}

void TQuickLabel::Paint() {
    TQuickControlCanvasEx* c = Canvas();
    TDIB* d = c ? c->DIB : nullptr;
    if (!d) return;
    TRect r{0, 0, Width(), Height()};
    const TColor bg = ColorToRGB(Color());
    const TPixel bgPixel = OpaquePixel(bg);
    if (!(FOptions & loTransparent)) {
        const Int32 lw = c->DispMetrics ? c->DispMetrics->LineWidth : 1;
        switch (FStyle) {
        case QL_Rounded: d->FillRoundRect(r, 4 * lw, bgPixel, 256, true, true, true, true); break;
        case QL_RoundedTop: d->FillRoundRect(r, 4 * lw, bgPixel, 256, true, true, false, false); break;
        case QL_RoundedBottom: d->FillRoundRect(r, 4 * lw, bgPixel, 256, false, false, true, true); break;
        case QL_RoundedSubtle: d->FillRoundRect(r, 2 * lw, bgPixel, 256, true, true, true, true); break;
        default: d->FillRect(r, bgPixel, 256); break;
        }
    }
    if (!FQuickFont) return;
    Double left = r.Left, right = r.Right;
    // An automatically sized label leaves the box open on the side away from the alignment, so a
    // rounding difference between measuring and drawing cannot cut or wrap the text there.
    if (FOptions & (loAutoSize | loAutoWidth)) {
        if (FAlignment == taRightJustify) left = -Unbounded;
        else if (FAlignment == taLeftJustify) right = Unbounded;
    }
    // Leaves a row for the embossed copy, which is drawn one pixel lower. FitToText and
    // UpdateTextRect each add the same row.
    if (FOptions & loShowDisabled) r.Bottom -= 1;
    if (!(FOptions & loNoMoveUp)) r.Top -= 1; // the text sits one pixel higher
    Double box[4] = {left + FTextOffsetX, Double(r.Top), right + FTextOffsetX, Double(r.Bottom)};
    TPixel text = FQuickFont->GetColorARGB();
    if (FOptions & loShowDisabled) {
        Cardinal dark = 0, light = 0;
        LuminanceShadesEx(static_cast<Cardinal>(bg), dark, light, 86, 60);
        // The light copy goes two thirds of a pixel right and one pixel down, and is drawn first
        // so that the dark text lies over it. Both shades are derived from the background, so the
        // font colour is not used in this case.
        Double embossed[4] = {box[0] + 2.0 / 3.0, box[1] + 1, box[2] + 2.0 / 3.0, box[3] + 1};
        d->TextOutQF(FQuickFont, Caption(), embossed, static_cast<Int32>(FTextFlags),
                     OpaquePixel(static_cast<TColor>(light)), 256);
        text = OpaquePixel(static_cast<TColor>(dark));
    }
    d->TextOutQF(FQuickFont, Caption(), box, static_cast<Int32>(FTextFlags), text, FTextOpacity);
}
