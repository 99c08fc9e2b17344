// Text through the font cache, and the box blurs of TDIB.
#include "DIB.h"

#include <vector>

#include "IppEntries.h"
#include "QuickFont.h"

namespace {
// Edges that coincide count as inside, so a rectangle equal to b passes. Both blurs rely on this
// test to keep the filters within the bitmap's memory.
bool Inside(const TRect& r, const TRect& b) {
    return r.Left >= b.Left && r.Top >= b.Top && r.Right <= b.Right && r.Bottom <= b.Bottom;
}
} // namespace

// Box is input and output: it places the text, and in a measuring call it receives the measured
// edges. A null Font leaves it as passed, while later failures of a measuring call zero it. Each
// exit after the clip is narrowed must call restore().
void TDIB::TextOutQF(TQuickFont* Font, const String& Text, Double (&Box)[4], Int32 Flags, TPixel Color,
                     Int32 Opacity) {
    // Bits 20 and 21 choose measuring: 0 only draws and leaves Box alone, and 0x200000 gives 2,
    // which changes the vertical frame of the result below.
    const Int32 measure = (Flags >> 20) & 3;
    if (!Font || (Opacity <= 0 && !measure)) return;
    auto clearBox = [&] {
        if (measure) Box[0] = Box[1] = Box[2] = Box[3] = 0;
    };
    const TRect saved = FClipRect;
    const bool clipToBox = (Flags & 0x40000) != 0;
    auto restore = [&] {
        // The renderer gets the restored clip too, so later vector drawing is not
        // left clipped to the text box.
        if (clipToBox) SetClipRect(saved, 1);
    };
    // The clip is put back even when nothing is left of it, because the intersection works on
    // FClipRect itself.
    if (clipToBox &&
        !IntersectClipRect(TRect{Round(Box[0]), Round(Box[1]), Round(Box[2]), Round(Box[3])}, 3)) {
        restore();
        clearBox();
        return;
    }
    // Taken after the narrowing: the request below is expressed relative to this rectangle's
    // top-left corner.
    const TRect c = FClipRect;
    IFontCacheFont* f = Font->Ready();
    // Glyphs are written as 32-bit premultiplied pixels; other depths can only measure.
    const bool canDraw = FBitCount == 32 && FPixels && c.Left < c.Right && c.Top < c.Bottom;
    if (!f || (!measure && !canDraw)) {
        restore();
        clearBox();
        return;
    }
    TQFTextRequest r;
    Font->FillRequest(r, Text, Flags);
    r.Target = canDraw ? PixelAddress(c.Left, c.Top) : nullptr;
    r.Stride = static_cast<std::int32_t>(FStride);
    r.ClipWidth = canDraw ? c.Width() : 0;
    r.ClipHeight = canDraw ? c.Height() : 0;
    // With c.Top 20 and YOffset 3, dy is 17, so a box top of 20 becomes 3 in the request.
    const Double dy = c.Top - Font->YOffset;
    r.Left = Box[0] - c.Left;
    r.Top = Box[1] - dy;
    r.Right = Box[2] - c.Left;
    r.Bottom = Box[3] - dy;
    r.Color = Color;
    r.Opacity = Opacity;
    f->RenderText(&r);
    if (measure) {
        // Mode 2 keeps the font's YOffset in the result, other modes take it out again. In the
        // example above, an unchanged r.Top of 3 returns as 23 in mode 2 and as 20 otherwise.
        const Double back = measure == 2 ? c.Top : dy;
        Box[0] = r.Left + c.Left;
        Box[1] = r.Top + back;
        Box[2] = r.Right + c.Left;
        Box[3] = r.Bottom + back;
    }
    restore();
}

// Integer form of TextOutQF. Rect changes only when the measuring bits are set, and then becomes
// zero if measuring fails.
void TDIB::TextRectQF(TQuickFont* Font, const String& Text, TRect& Rect, Int32 Flags, TPixel Color, Int32 Opacity) {
    Double box[4] = {Double(Rect.Left), Double(Rect.Top), Double(Rect.Right), Double(Rect.Bottom)};
    TextOutQF(Font, Text, box, Flags, Color, Opacity);
    if ((Flags >> 20) & 3) Rect = TRect{Round(box[0]), Round(box[1]), Round(box[2]), Round(box[3])};
}

// Blurs in place, and only pixels whose whole window fits in Rect are written, so a margin set by
// the mask and anchor keeps its old values. The clip rectangle plays no part.
void TDIB::BlurRect(const TRect& Rect, TPoint MaskSize, TPoint Anchor) {
    if (FBitCount != 24 && FBitCount != 32) return;
    const TRect bounds{-FOriginX, -FOriginY, FWidth - FOriginX, FHeight - FOriginY};
    const Int32 mw = MaskSize.X, mh = MaskSize.Y;
    // Every window must lie inside Rect, and Rect inside the bitmap.
    if (mw < 1 || mh < 1 || Anchor.X < 0 || Anchor.X >= mw || Anchor.Y < 0 || Anchor.Y >= mh) return;
    if (Rect.Width() < mw || Rect.Height() < mh || !Inside(Rect, bounds)) return;
    const TPoint at{Rect.Left + Anchor.X, Rect.Top + Anchor.Y};
    // A Rect 10 wide with a mask 3 wide has 8 window positions; with anchor 1 the first result
    // lands at Left + 1.
    const IppiSize roi{Rect.Width() - mw + 1, Rect.Height() - mh + 1};
    auto* filter = FBitCount == 24 ? ippiFilterBox_8u_C3IR : ippiFilterBox_8u_C4IR;
    filter(PixelAddress(at.X, at.Y), static_cast<int>(FStride), roi, IppiSize{mw, mh}, IppiPoint{Anchor.X, Anchor.Y});
}

void TDIB::DrawBlurred(TDIB* Dest, Int32 X, Int32 Y, TRect SrcRect, TPoint MaskSize, Int32 BorderType) {
    if (!Dest || FBitCount != 32 || Dest->BitCount() != 32 || !ClipToClip(SrcRect)) return;
    // Dest is not clipped: the whole rectangle must fit at (X, Y).
    const TRect out{X, Y, X + SrcRect.Width(), Y + SrcRect.Height()};
    const TRect db{-Dest->OriginX(), -Dest->OriginY(), Dest->GetWidth() - Dest->OriginX(),
                   Dest->GetHeight() - Dest->OriginY()};
    if (!Inside(out, db) || MaskSize.X < 1 || MaskSize.Y < 1) return;
    // The low four bits hold the border type. A mask 5 wide reads 2 pixels on either side, a mask
    // 4 wide reads 2 on the left and 1 on the right.
    if ((BorderType & 0xF) == ippBorderInMem) {
        // The filter reads the pixels around SrcRect itself: they must be ours.
        const TRect around{SrcRect.Left - MaskSize.X / 2, SrcRect.Top - MaskSize.Y / 2,
                           SrcRect.Right + (MaskSize.X - 1) / 2, SrcRect.Bottom + (MaskSize.Y - 1) / 2};
        if (!Inside(around, TRect{-FOriginX, -FOriginY, FWidth - FOriginX, FHeight - FOriginY})) return;
    }
    const IppiSize roi{SrcRect.Width(), SrcRect.Height()}, mask{MaskSize.X, MaskSize.Y};
    int size = 0;
    // Negative statuses are errors; positive ones are warnings and do not stop the blur.
    if (ippiFilterBoxBorderGetBufferSize(roi, mask, ipp8u, FBytesPerPixel, &size) < 0) return;
    // At least one byte, so that data() gives a real pointer even for a reported size of 0.
    std::vector<Ipp8u> buf(static_cast<size_t>(std::max(size, 1)));
    // The filter uses this value only for a constant border, which is then transparent black.
    const Ipp8u zero[4] = {0, 0, 0, 0};
    ippiFilterBoxBorder_8u_C4R(PixelAddress(SrcRect.Left, SrcRect.Top), static_cast<int>(FStride),
                               Dest->PixelAddress(X, Y), static_cast<int>(Dest->Stride()), roi, mask,
                               IppiBorderType(BorderType), zero, buf.data());
}
