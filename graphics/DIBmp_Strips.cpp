// Image strips: frames side by side in one bitmap, and how a strip draws.
#include "DIB.h"

void TDIBmp::Assign(TPersistent* Source) {
    if (auto* src = dynamic_cast<TDIBmp*>(Source); src && src != this) {
        SetILCount(src->ILCount);
        DrawMode = src->DrawMode;
    }
    TDIB::Assign(Source);
}

void TDIBmp::SetILCount(Int32 Value) {
    ILCount = Value;
    Changed(this);
}

Int32 TDIBmp::FrameCount() {
    // A count of 0 would leave no frame at all: the strip is one picture then.
    if (ILCount == 0) return 1;
    if (ILCount > 0) return ILCount;
    // Widened: the most negative count has no 32-bit negation.
    return static_cast<Int32>(GetWidth() / -Int64(ILCount));
}

void TDIBmp::FrameBounds(Int32 Index, Int32& Left, Int32& Top, Int32& Width, Int32& Height) {
    const Int32 w = GetWidth(), count = ILCount == 0 ? 1 : ILCount;
    // Never past the last frame.
    if (Index > 0) Index = std::min(Index, std::max(0, FrameCount() - 1));
    // Counts and indexes come from stored properties and callers: the 32-bit
    // negations and products are done wide and held to the bitmap below.
    const Int64 width = count < 0 ? -Int64(count) : Round(double(w) / count + 0.4999999701976776);
    Int64 left;
    if (Index <= 0) left = -Int64(Index);
    else if (count < 0) left = Int64(Index) * width;
    else left = Round(double(Index) * w / count + 0.4999999701976776);
    Top = 0;
    Height = GetHeight();
    // Rounding up can push the last frame past the right edge.
    Left = static_cast<Int32>(std::clamp<Int64>(left, 0, w));
    Width = static_cast<Int32>(std::clamp<Int64>(width, 0, w - Left));
}

TRect TDIBmp::FrameRect(Int32 Index) {
    Int32 l, t, w, h;
    FrameBounds(Index, l, t, w, h);
    return TRect{l, t, l + w, t + h};
}

Int32 TDIBmp::FrameWidth() {
    Int32 l, t, w, h;
    FrameBounds(0, l, t, w, h);
    return w;
}

void TDIBmp::DrawTo(TDIB* Dest, Int32 X, Int32 Y, TRect SrcRect) {
    if (!Dest) return;
    if (DrawMode == dmAlphaBlend && BitCount() == 32) {
        if (!ClipCopyRect(Dest, X, Y, SrcRect)) return;
        if (Dest->BitCount() == 32) {
            DrawAlpha(Dest, X, Y, SrcRect, 256);
        } else {
            const TRect src{SrcRect.Left + OriginX(), SrcRect.Top + OriginY(), SrcRect.Right + OriginX(),
                            SrcRect.Bottom + OriginY()};
            AlphaBlendToDC(Dest->Canvas()->Handle(), X + Dest->OriginX(), Y + Dest->OriginY(), src, 255);
            GdiFlush();
        }
        return;
    }
    CopyRectTo(Dest, X, Y, SrcRect);
}

void TDIBmp::DrawToDC(HDC DC, Int32 X, Int32 Y, Int32 Left, Int32 Top, Int32 Width, Int32 Height) {
    const TRect r{Left, Top, Left + Width, Top + Height};
    if (DrawMode == dmAlphaBlend && BitCount() == 32) AlphaBlendToDC(DC, X, Y, r, 255);
    else TDIB::DrawToDC(DC, X, Y, r);
}
