// Per-pixel routines of the pen modes, and the change of bit depth.
#include "DIB.h"

#include <algorithm>
#include <cstring>

namespace {

// Supplies the functions that read, plot and blend one pixel, and converts a bitmap from one depth
// to another. SetPenMode selects three functions for the current mode and depth and keeps them in
// FReadPixel, FPlotPixel and FBlendPixel, so drawing need not test either again. These functions
// do no clipping: the coordinates must lie inside the bitmap. ConvertBitCount works apart from
// them, straight on the rows of the old and the new store.
inline Int32 ByteOf(TPixel c, Int32 i) {
    // Byte 0 is the lowest: for 0x00112233, i = 0 gives 0x33 and i = 2 gives 0x11.
    return static_cast<Int32>((c >> (8 * i)) & 0xFF);
}
inline Byte Clamp255(Int32 v) {
    return static_cast<Byte>(std::clamp(v, 0, 255));
}
// d + floor((c - d) * a / 256), the arithmetic shift rounding towards minus infinity.
inline Byte Lerp(Int32 d, Int32 c, Int32 a) {
    // From 100 towards 200 with a = 128 gives 100 + (12800 >> 8) = 150. Full weight is 256, not
    // 255: from 0 towards 255, 255 gives only 254.
    return Clamp255(d + (((c - d) * a) >> 8));
}

template <int N> TPixel ReadN(TDIB* s, Int32 x, Int32 y) {
    const Byte* p = s->PixelAddress(x, y);
    // Read byte by byte, since a four-byte copy would take in the first byte of the next pixel or
    // run past the row. The top byte of the result is 0.
    if (N == 3) return TPixel(p[0]) | TPixel(p[1]) << 8 | TPixel(p[2]) << 16;
    TPixel v;
    std::memcpy(&v, p, 4);
    return v;
}

template <int N> void PlotNormal(TDIB* s, Int32 x, Int32 y, TPixel c) {
    Byte* p = s->PixelAddress(x, y);
    // At 32 bits the top byte of c replaces the alpha as well.
    if (N == 4)
        std::memcpy(p, &c, 4);
    else
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<Byte>(ByteOf(c, i));
}
template <int N> void BlendNormal(TDIB* s, Int32 x, Int32 y, TPixel c, Int32 a) {
    Byte* p = s->PixelAddress(x, y);
    for (int i = 0; i < N; ++i)
        p[i] = Lerp(p[i], ByteOf(c, i), a);
}

template <int N> void PlotAdd(TDIB* s, Int32 x, Int32 y, TPixel c) {
    Byte* p = s->PixelAddress(x, y);
    // Sums stop at 255 instead of wrapping: 200 + 100 gives 255, not 44.
    for (int i = 0; i < N; ++i)
        p[i] = static_cast<Byte>(std::min(255, p[i] + ByteOf(c, i)));
}
template <int N> void BlendAdd(TDIB* s, Int32 x, Int32 y, TPixel c, Int32 a) {
    Byte* p = s->PixelAddress(x, y);
    // The colour is scaled first and then added: 100 at a = 128 adds 50.
    for (int i = 0; i < N; ++i)
        p[i] = Clamp255(p[i] + ((ByteOf(c, i) * a) >> 8));
}

template <int N> void PlotSub(TDIB* s, Int32 x, Int32 y, TPixel c) {
    Byte* p = s->PixelAddress(x, y);
    // At 32 bits the alpha byte is subtracted too, so a colour with 0xFF on top brings alpha to 0.
    for (int i = 0; i < N; ++i)
        p[i] = static_cast<Byte>(std::max(0, p[i] - ByteOf(c, i)));
}
template <int N> void BlendSub(TDIB* s, Int32 x, Int32 y, TPixel c, Int32 a) {
    Byte* p = s->PixelAddress(x, y);
    for (int i = 0; i < N; ++i)
        p[i] = Clamp255(p[i] - ((ByteOf(c, i) * a) >> 8));
}

// A 24-bit pixel has no alpha byte: channel 3 would write into the next pixel.
inline bool ChannelInPixel(const TDIB* s, Int32 ch) {
    return ch >= 0 && ch < s->BytesPerPixel();
}

void PlotChannel(TDIB* s, Int32 x, Int32 y, TPixel c) {
    // The channel is looked up at each call, so changing it needs no new SetPenMode.
    const Int32 ch = s->Channel();
    if (!ChannelInPixel(s, ch)) return;
    s->PixelAddress(x, y)[ch] = static_cast<Byte>(ByteOf(c, ch));
}
void BlendChannel(TDIB* s, Int32 x, Int32 y, TPixel c, Int32 a) {
    const Int32 ch = s->Channel();
    if (!ChannelInPixel(s, ch)) return;
    Byte* p = s->PixelAddress(x, y) + ch;
    *p = Lerp(*p, ByteOf(c, ch), a);
}

// Depths the per-pixel primitives cannot address draw nothing.
TPixel ReadNone(TDIB*, Int32, Int32) {
    return 0;
}
void PlotNone(TDIB*, Int32, Int32, TPixel) {}
void BlendNone(TDIB*, Int32, Int32, TPixel, Int32) {}

} // namespace

void TDIB::SetPenMode(Int32 Mode) {
    // Stored before the depth test, so Surface() passes the mode on even when the functions below
    // draw nothing.
    FPenMode = static_cast<Byte>(Mode);
    const bool d24 = FBitCount == 24;
    if (FBitCount != 24 && FBitCount != 32) {
        FReadPixel = ReadNone;
        FPlotPixel = PlotNone;
        FBlendPixel = BlendNone;
        return;
    }
    // The choice is tied to FBitCount at this moment; after a change of depth the pointers no
    // longer fit until this runs again.
    FReadPixel = d24 ? ReadN<3> : ReadN<4>;
    switch (Mode) {
    case pmAdd:
        FPlotPixel = d24 ? PlotAdd<3> : PlotAdd<4>;
        FBlendPixel = d24 ? BlendAdd<3> : BlendAdd<4>;
        break;
    case pmSubtract:
        FPlotPixel = d24 ? PlotSub<3> : PlotSub<4>;
        FBlendPixel = d24 ? BlendSub<3> : BlendSub<4>;
        break;
    case pmChannel:
        FPlotPixel = PlotChannel;
        FBlendPixel = BlendChannel;
        break;
    // Any mode not listed above draws normally.
    default:
        FPlotPixel = d24 ? PlotNormal<3> : PlotNormal<4>;
        FBlendPixel = d24 ? BlendNormal<3> : BlendNormal<4>;
        break;
    }
}

void TDIB::SetBitCount(Int32 ABitCount) {
    // A depth of zero or less clears the bitmap, and an empty one has no pixels to convert, so it
    // is just sized, to at least 1 by 1.
    if (ABitCount <= 0)
        Clear();
    else if (GetEmpty())
        SetSize(std::max(1, FWidth), std::max(1, FHeight), ABitCount);
    else
        ConvertBitCount(ABitCount);
}

namespace {

// Colour cube tables of the palette depths.
void CubeTable(Cardinal* t, Int32 r, Int32 g, Int32 b) {
    const Int32 rm = (1 << r) - 1, gm = (1 << g) - 1, bm = (1 << b) - 1;
    // With 3-3-2 bits, index 0x49 splits into 2, 2 and 1, giving red 72, green 72 and blue 85.
    // With fewer than 8 bits in all, the masks make the colours repeat through the rest of the
    // table.
    for (Int32 i = 0; i < 256; ++i) {
        const Cardinal R = ((i >> (g + b)) & rm) * 255 / rm;
        const Cardinal G = ((i >> b) & gm) * 255 / gm;
        const Cardinal B = (i & bm) * 255 / bm;
        t[i] = B | G << 8 | R << 16;
    }
}

Int32 IndexAt(const Byte* row, Int32 x, Int32 bits) {
    switch (bits) {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        // Even x is the high half of the byte, odd x the low half.
        return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default:
        return row[x];
    }
}

void SetIndexAt(Byte* row, Int32 x, Int32 bits, Int32 v) {
    switch (bits) {
    case 1: {
        const Byte m = static_cast<Byte>(0x80 >> (x & 7));
        // Only the bit of this pixel changes; the other seven belong to its neighbours.
        row[x >> 3] = static_cast<Byte>(v ? (row[x >> 3] | m) : (row[x >> 3] & ~m));
        break;
    }
    case 4:
        row[x >> 1] =
            (x & 1) ? Byte((row[x >> 1] & 0xF0) | (v & 0x0F)) : Byte((row[x >> 1] & 0x0F) | (v << 4));
        break;
    default:
        row[x] = static_cast<Byte>(v);
    }
}

} // namespace

void TDIB::ConvertBitCount(Int32 ABitCount) {
    // An empty bitmap has nothing to convert, and one over a caller's buffer is left as it is.
    if (FImage->Size() == 0 || FOnBuffer) return;
    TDIB* temp = New<TDIB>();
    try {
        // temp holds on to the old picture while SetSize gives this bitmap a store of the new
        // depth.
        temp->Assign(this);
        SetSize(FWidth, FHeight, ABitCount);
        // The same store on both sides means SetSize had nothing to change, and there is nothing
        // to convert.
        if (FImage == temp->FImage) {
            temp->Free();
            return;
        }
        // RLE data cannot be addressed by rows.
        if (temp->FImage->Compressed()) temp->Unique(true);
        // Taken only after Unique, which may have given temp another store.
        TDIBSharedImage* src = temp->FImage;
        const Int32 o = src->BitCount(), n = ABitCount;
        const Int32 w = FWidth, h = FHeight;
        // Both stores are accessed directly below, so pending GDI drawing on either has to be
        // finished first.
        if (!src->MemoryOnly() || !FImage->MemoryOnly()) GdiFlush();
        // Going up between palette depths keeps the index values and only changes how they are
        // packed.
        if (o <= 8 && n > o && n <= 8) {
            for (Int32 y = 0; y < h; ++y) {
                const Byte* s = src->Bits() + y * src->Stride();
                Byte* d = FImage->Bits() + y * FImage->Stride();
                for (Int32 x = 0; x < w; ++x)
                    SetIndexAt(d, x, n, IndexAt(s, x, o));
            }
        } else if (n < o && n <= 8) {
            // Entry 0 stays black from this zero fill, so the 1-bit case needs to set only white.
            Cardinal table[256] = {};
            if (n == 1)
                table[1] = 0x00FFFFFF;
            else if (n == 4)
                CubeTable(table, 1, 2, 1);
            else
                CubeTable(table, 3, 3, 2);
            SetColorTable(table);
            // GDI maps every colour to an entry of the new table.
            HDC dc = Canvas()->Handle();
            if (dc) {
                Canvas()->Changing();
                // The handle is fetched again because the one from before Changing may no longer
                // be the right one.
                dc = Canvas()->Handle();
                StretchDIBits(dc, 0, 0, w, h, 0, 0, w, h, src->Bits(), src->Info(), DIB_RGB_COLORS, SRCCOPY);
                // Completes the batched call, so that later direct reads find the converted
                // pixels.
                GdiFlush();
            }
        } else if (n > 8) {
            // Every source pixel is first brought to 8-bit R, G and B, so one loop serves each
            // pairing of source depth and target depth above 8.
            const TDIBBitFields& of = src->BitFields();
            const TDIBBitFields& nf = FImage->BitFields();
            const Cardinal* table = src->ColorTable();
            for (Int32 y = 0; y < h; ++y) {
                const Byte* s = src->Bits() + y * src->Stride();
                Byte* d = FImage->Bits() + y * FImage->Stride();
                for (Int32 x = 0; x < w; ++x) {
                    Byte R, G, B;
                    if (o <= 8) {
                        const Cardinal c = table[IndexAt(s, x, o)];
                        // Table entries hold blue in the lowest byte, the order CubeTable builds.
                        B = Byte(c), G = Byte(c >> 8), R = Byte(c >> 16);
                    } else if (o == 16) {
                        Word v;
                        // The copy through memcpy avoids reading a Word through a byte pointer.
                        std::memcpy(&v, s + 2 * x, 2);
                        UnpackRGB(of, v, R, G, B);
                    } else if (o == 24) {
                        B = s[3 * x], G = s[3 * x + 1], R = s[3 * x + 2];
                    } else {
                        Cardinal v;
                        std::memcpy(&v, s + 4 * x, 4);
                        UnpackRGB(of, v, R, G, B);
                    }
                    if (n == 16) {
                        const Word v = static_cast<Word>(PackRGB(nf, R, G, B));
                        std::memcpy(d + 2 * x, &v, 2);
                    } else if (n == 24) {
                        d[3 * x] = B, d[3 * x + 1] = G, d[3 * x + 2] = R;
                    } else {
                        // Only R, G and B are carried over, so the top byte is set to 255 and the
                        // alpha of the source is not kept.
                        const Cardinal v = PackRGB(nf, R, G, B) | 0xFF000000u;
                        std::memcpy(d + 4 * x, &v, 4);
                    }
                }
            }
        }
    } catch (...) {
        temp->Free();
        throw;
    }
    temp->Free();
}
