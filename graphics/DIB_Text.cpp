// Box blurs of TDIB (text drawing through the font cache lives beside them).
#include "DIB.h"

#include <vector>

#include "IppEntries.h"

namespace {
bool Inside(const TRect& r, const TRect& b) {
    return r.Left >= b.Left && r.Top >= b.Top && r.Right <= b.Right && r.Bottom <= b.Bottom;
}
} // namespace

void TDIB::BlurRect(const TRect& Rect, TPoint MaskSize, TPoint Anchor) {
    if (FBitCount != 24 && FBitCount != 32) return;
    const TRect bounds{-FOriginX, -FOriginY, FWidth - FOriginX, FHeight - FOriginY};
    const Int32 mw = MaskSize.X, mh = MaskSize.Y;
    // Every window must lie inside Rect, and Rect inside the bitmap.
    if (mw < 1 || mh < 1 || Anchor.X < 0 || Anchor.X >= mw || Anchor.Y < 0 || Anchor.Y >= mh) return;
    if (Rect.Width() < mw || Rect.Height() < mh || !Inside(Rect, bounds)) return;
    const TPoint at{Rect.Left + Anchor.X, Rect.Top + Anchor.Y};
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
    const IppiSize roi{SrcRect.Width(), SrcRect.Height()}, mask{MaskSize.X, MaskSize.Y};
    int size = 0;
    if (ippiFilterBoxBorderGetBufferSize(roi, mask, ipp8u, FBytesPerPixel, &size) < 0) return;
    std::vector<Ipp8u> buf(static_cast<size_t>(std::max(size, 1)));
    const Ipp8u zero[4] = {0, 0, 0, 0};
    ippiFilterBoxBorder_8u_C4R(PixelAddress(SrcRect.Left, SrcRect.Top), static_cast<int>(FStride),
                               Dest->PixelAddress(X, Y), static_cast<int>(Dest->Stride()), roi, mask,
                               IppiBorderType(BorderType), zero, buf.data());
}
