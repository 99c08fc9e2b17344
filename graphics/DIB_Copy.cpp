// Copies, device drawing, blends, compositions, resampling and the perspective
// warp of TDIB.
#include "DIB.h"

#include <atomic>
#include <cstring>
#include <random>
#include <vector>

#include "IppEntries.h"

namespace {

// Copies, blends, composes, scales and warps pixels between bitmaps. Most methods take logical
// coordinates, counted from a bitmap's origin; they first cut the rectangle to both bitmaps and
// then work on rows, or add the origins for GDI and the image library, which count from the
// store's first pixel. The middle part measures once per process how the system's AlphaBlend
// rounds and overflows, so that AlphaBlendOwnRows can give the same pixels with its own loops. If
// the measurement does not match exactly, that method draws nothing and returns false.
Int32 Bpp(TDIB* b) { return b->BitCount() >= 8 ? b->BitCount() / 8 : 0; }

// The store's first pixel has the logical position minus the origin: 100 x 50 pixels with origin
// (10, 5) give {-10, -5, 90, 45}.
TRect LogicalBounds(TDIB* b) {
    return TRect{-b->OriginX(), -b->OriginY(), b->GetWidth() - b->OriginX(), b->GetHeight() - b->OriginY()};
}

// Cuts SrcRect to the source's own pixels, moving the target position with it.
bool FitSource(TDIB* src, Int32& X, Int32& Y, TRect& r) {
    const TRect b = LogicalBounds(src);
    // A cut on the left or top moves the target by the same amount, so the remaining pixels land
    // where they would have: with the bound at 0, a left edge of -4 adds 4 to X. Cuts on the right
    // and bottom need no shift.
    if (r.Left < b.Left) { X += b.Left - r.Left; r.Left = b.Left; }
    if (r.Top < b.Top) { Y += b.Top - r.Top; r.Top = b.Top; }
    r.Right = std::min(r.Right, b.Right);
    r.Bottom = std::min(r.Bottom, b.Bottom);
    return r.Left < r.Right && r.Top < r.Bottom;
}

// The source rectangle fitted into the source and into Dest's clip at (X, Y).
bool FitCopy(TDIB* src, TDIB* dest, Int32& X, Int32& Y, TRect& r) {
    // X, Y and r are changed in place, and callers must use the changed values. False means there
    // is nothing to copy.
    if (!src || !dest || src->GetEmpty() || dest->GetEmpty()) return false;
    return FitSource(src, X, Y, r) && TDIB::ClipCopyRect(dest, X, Y, r);
}

// The address of the store's pixel (0, 0) and a rectangle moved into store pixels.
Byte* StoreBase(TDIB* b) { return b->PixelAddress(-b->OriginX(), -b->OriginY()); }
IppiRect ToStore(TDIB* b, const TRect& r) {
    return IppiRect{r.Left + b->OriginX(), r.Top + b->OriginY(), r.Width(), r.Height()};
}
IppiSize SizeOf(const TRect& r) { return IppiSize{r.Width(), r.Height()}; }
int Step(TDIB* b) { return static_cast<int>(b->Stride()); }

BLENDFUNCTION Blend(Int32 alpha, bool perPixel) {
    BLENDFUNCTION bf{};
    bf.BlendOp = AC_SRC_OVER;
    // Clamped before the cast, as 256 would otherwise become 0 and the picture would vanish.
    bf.SourceConstantAlpha = static_cast<Byte>(std::clamp(alpha, 0, 255));
    bf.AlphaFormat = perPixel ? AC_SRC_ALPHA : 0;
    return bf;
}

// Colour bytes brought back under alpha after a filter that can overshoot.
void ClampToAlpha(TDIB* b, const TRect& r) {
    // In premultiplied pixels no colour byte may exceed alpha: (200, 90, 40) at alpha 128 becomes
    // (128, 90, 40).
    for (Int32 y = r.Top; y < r.Bottom; ++y) {
        Byte* p = b->PixelAddress(r.Left, y);
        for (Int32 x = r.Left; x < r.Right; ++x, p += 4)
            for (Int32 c = 0; c < 3; ++c) p[c] = std::min(p[c], p[3]);
    }
}

} // namespace

// The two depths choose the way: GDI from 16 bits or less into 24 or 32, plain bytes between equal
// depths, and a loop between 24 and 32. Other pairs draw nothing.
void TDIB::CopyRectTo(TDIB* Dest, Int32 X, Int32 Y, TRect SrcRect) {
    if (!FitCopy(this, Dest, X, Y, SrcRect)) return;
    const Int32 sb = FBitCount, db = Dest->FBitCount, w = SrcRect.Width();
    if (sb <= 16 && (db == 24 || db == 32) && sb != db) {
        // GDI maps palettes and 16-bit layouts; it needs Dest's DIB section.
        if (HDC dc = Dest->DC()) {
            // DrawToDC expects store pixels, so both origins are added here.
            const TRect src{SrcRect.Left + FOriginX, SrcRect.Top + FOriginY, SrcRect.Right + FOriginX,
                            SrcRect.Bottom + FOriginY};
            DrawToDC(dc, X + Dest->FOriginX, Y + Dest->FOriginY, src);
            // GDI may queue its drawing; the flush makes Dest's pixels final before they are
            // reached through a pointer.
            GdiFlush();
        }
        return;
    }
    // Indices and 16-bit values are copied as they are, without comparing the two palettes or
    // masks.
    if (sb == db && sb <= 16) {
        CopyRectBytes(Dest, X, Y, SrcRect);
        return;
    }
    if ((sb != 24 && sb != 32) || (db != 24 && db != 32)) return; // no conversion into palettes here
    for (Int32 y = SrcRect.Top; y < SrcRect.Bottom; ++y) {
        const Byte* s = PixelAddress(SrcRect.Left, y);
        Byte* d = Dest->PixelAddress(X, Y + y - SrcRect.Top);
        if (sb == db) {
            // memmove, because source and target row may overlap when both are the same bitmap.
            std::memmove(d, s, static_cast<size_t>(w) * FBytesPerPixel);
        } else if (sb == 24) {
            // 24-bit pixels carry no alpha and become opaque. The way back drops alpha without
            // blending.
            for (Int32 i = 0; i < w; ++i, s += 3, d += 4) { d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d[3] = 255; }
        } else {
            for (Int32 i = 0; i < w; ++i, s += 4, d += 3) { d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; }
        }
    }
}

// Compares bytes per pixel, not colour layouts; depths without whole bytes per pixel are left out.
void TDIB::CopyRectBytes(TDIB* Dest, Int32 X, Int32 Y, TRect SrcRect) {
    if (!FitCopy(this, Dest, X, Y, SrcRect) || FBytesPerPixel == 0 || Dest->FBytesPerPixel != FBytesPerPixel) return;
    const size_t n = static_cast<size_t>(SrcRect.Width()) * FBytesPerPixel;
    for (Int32 y = SrcRect.Top; y < SrcRect.Bottom; ++y)
        std::memmove(Dest->PixelAddress(X, Y + y - SrcRect.Top), PixelAddress(SrcRect.Left, y), n);
}

void TDIB::CopyRectToXYWH(TDIB* Dest, Int32 X, Int32 Y, Int32 Left, Int32 Top, Int32 Width, Int32 Height) {
    CopyRectTo(Dest, X, Y, TRect{Left, Top, Left + Width, Top + Height});
}

// Draws SrcRect with a border around it, all or nothing: if the source or the enlarged target does
// not fit its bitmap, no pixel is written. A 10 x 10 source with a border of 3 on each side covers
// 16 x 16 from (X, Y).
void TDIB::CopyWithBorder(TDIB* Dest, Int32 X, Int32 Y, const TRect& SrcRect, const TRect& Border, bool Replicate) {
    const Int32 n = Bpp(this);
    if (!Dest || n == 0 || Bpp(Dest) != n || SrcRect.Width() <= 0 || SrcRect.Height() <= 0) return;
    // Negative border widths count as 0.
    const Int32 l = std::max(0, Border.Left), t = std::max(0, Border.Top), r = std::max(0, Border.Right),
                b = std::max(0, Border.Bottom);
    // Unclipped, so both rectangles are checked against their bitmaps.
    const TRect sb = LogicalBounds(this), db = LogicalBounds(Dest);
    const TRect out{X, Y, X + SrcRect.Width() + l + r, Y + SrcRect.Height() + t + b};
    if (SrcRect.Left < sb.Left || SrcRect.Top < sb.Top || SrcRect.Right > sb.Right || SrcRect.Bottom > sb.Bottom) return;
    if (out.Left < db.Left || out.Top < db.Top || out.Right > db.Right || out.Bottom > db.Bottom) return;
    for (Int32 y = 0; y < out.Height(); ++y) {
        Byte* d = Dest->PixelAddress(X, Y + y);
        const Int32 sy = y - t;
        const bool rowInside = sy >= 0 && sy < SrcRect.Height();
        if (!rowInside && !Replicate) {
            std::memset(d, 0, static_cast<size_t>(out.Width()) * n);
            continue;
        }
        // Clamping picks the nearest source row for rows in the border: with a top border of 3,
        // target row 1 gives sy = -2 and so source row 0.
        const Byte* s = PixelAddress(SrcRect.Left, SrcRect.Top + std::clamp(sy, 0, SrcRect.Height() - 1));
        for (Int32 x = 0; x < out.Width(); ++x, d += n) {
            const Int32 sx = x - l;
            // Columns follow the same rule as rows: inside copied, outside either the nearest edge
            // pixel or zero.
            if (sx >= 0 && sx < SrcRect.Width()) std::memcpy(d, s + sx * n, n);
            else if (Replicate) std::memcpy(d, s + std::clamp(sx, 0, SrcRect.Width() - 1) * n, n);
            else std::memset(d, 0, n);
        }
    }
}

// Positive margins add pixels and negative ones cut them off. With width 100, Left -10 and Right
// 5, the new width is 95: old columns 10 to 99 move to 0 to 89, and 90 to 94 are filled.
void TDIB::Expand(const TRect& Margins, Int32 Mode, TPixel Color) {
    if (GetEmpty()) return;
    // SetSize replaces the pixels, so the old ones are read from this copy.
    TOwned<TDIB> old(New<TDIB>(this, true));
    const Int32 w = FWidth, h = FHeight, bits = FBitCount;
    const Int32 nw = w + Margins.Left + Margins.Right, nh = h + Margins.Top + Margins.Bottom;
    SetSize(nw, nh, bits);
    if (GetEmpty() || nw < 1 || nh < 1) return;
    // The part of the old picture that survives; only negative margins reduce it.
    const TRect keep{std::max(0, -Margins.Left), std::max(0, -Margins.Top), w - std::max(0, -Margins.Right),
                     h - std::max(0, -Margins.Bottom)};
    const Int32 dx = std::max(0, Margins.Left), dy = std::max(0, Margins.Top);
    if (keep.Width() > 0 && keep.Height() > 0) {
        const size_t n = static_cast<size_t>(keep.Width()) * FBytesPerPixel;
        for (Int32 y = keep.Top; y < keep.Bottom; ++y)
            std::memcpy(PixelAddress(dx - FOriginX, dy + y - keep.Top - FOriginY),
                        old->PixelAddress(keep.Left, y), n);
    }
    // Cut sides are passed as 0, so that only the added strips are filled.
    FillBorder(TRect{dx, dy, std::max(0, Margins.Right), std::max(0, Margins.Bottom)}, Mode, Color);
}

// Margins holds four strip widths, not a rectangle. Mode 0 fills with Color, mode 1 repeats the
// edge pixels of 32-bit pictures, and other modes do nothing.
void TDIB::FillBorder(const TRect& Margins, Int32 Mode, TPixel Color) {
    const Int32 l = Margins.Left, t = Margins.Top, r = Margins.Right, b = Margins.Bottom, w = FWidth, h = FHeight;
    const Int32 ox = FOriginX, oy = FOriginY;
    auto fill = [&](Int32 L, Int32 T, Int32 R, Int32 B) { FillRect(TRect{L - ox, T - oy, R - ox, B - oy}, Color, 256); };
    if (Mode == 0) {
        // The side strips stop at the top and bottom strips, which take the corners, so fitting
        // margins fill no pixel twice.
        if (l > 0) fill(0, t, l, h - b);
        if (r > 0) fill(w - r, t, w, h - b);
        if (t > 0) fill(0, 0, w, t);
        if (b > 0) fill(0, h - b, w, h);
        return;
    }
    // Edge replication needs at least one inner row and column to copy from.
    if (Mode != 1 || FBitCount != 32 || l < 0 || t < 0 || r < 0 || b < 0 || l >= w - r || t >= h - b) return;
    // The side columns come first: the row copies below then take finished rows, and the corners
    // are filled with them.
    for (Int32 y = t; y < h - b; ++y) {
        Cardinal* row = reinterpret_cast<Cardinal*>(PixelAddress(-ox, y - oy));
        for (Int32 x = 0; x < l; ++x) row[x] = row[l];
        for (Int32 x = w - r; x < w; ++x) row[x] = row[w - r - 1];
    }
    const size_t n = static_cast<size_t>(w) * 4;
    for (Int32 y = 0; y < t; ++y) std::memcpy(PixelAddress(-ox, y - oy), PixelAddress(-ox, t - oy), n);
    for (Int32 y = h - b; y < h; ++y) std::memcpy(PixelAddress(-ox, y - oy), PixelAddress(-ox, h - b - 1 - oy), n);
}

// A pixel counts as empty only when all four bytes are zero, so a clear pixel that still has
// colour stops the crop.
void TDIB::CropEmptyBorders(Int32) {
    if (FBitCount != 32 || GetEmpty()) return;
    auto pixel = [&](Int32 x, Int32 y) {
        Cardinal v;
        std::memcpy(&v, PixelAddress(x - FOriginX, y - FOriginY), 4);
        return v;
    };
    auto rowEmpty = [&](Int32 y, Int32 x0, Int32 x1) {
        for (Int32 x = x0; x < x1; ++x)
            if (pixel(x, y)) return false;
        return true;
    };
    auto colEmpty = [&](Int32 x, Int32 y0, Int32 y1) {
        for (Int32 y = y0; y < y1; ++y)
            if (pixel(x, y)) return false;
        return true;
    };
    // A wholly empty picture ends with top equal to bottom, and Expand is then asked for height 0.
    Int32 top = 0, bottom = FHeight, left = 0, right = FWidth;
    while (top < bottom && rowEmpty(top, 0, FWidth)) ++top;
    while (top < bottom && rowEmpty(bottom - 1, 0, FWidth)) --bottom;
    // Columns are tested only between the rows found, which saves reading rows already known to be
    // empty.
    if (top < bottom) {
        while (left < right && colEmpty(left, top, bottom)) ++left;
        while (left < right && colEmpty(right - 1, top, bottom)) --right;
    }
    // The offsets add up over repeated crops, so they stay relative to the first picture.
    CropLeft += left;
    CropTop += top;
    if (top == 0 && left == 0 && bottom == FHeight && right == FWidth) return;
    // With content in columns 10 to 89 and rows 5 to 69 of 100 x 80, the margins are {-10, -5,
    // -10, -10} and 80 x 65 pixels remain.
    Expand(TRect{-left, -top, -(FWidth - right), -(FHeight - bottom)}, 0, 0);
}

void TDIB::Draw(TCanvas* ACanvas, const TRect& Rect) {
    if (GetEmpty() || !ACanvas || !ACanvas->Handle()) return;
    HDC dc = ACanvas->Handle();
    HPALETTE oldPal = nullptr;
    if (FBitCount <= 8)
        if (HPALETTE pal = GetPalette()) {
            oldPal = SelectPalette(dc, pal, FALSE);
            RealizePalette(dc);
        }
    const int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
    GdiFlush();
    // Source and target both get Rect's size, so the picture is drawn one to one and not fitted to
    // Rect.
    const Int32 w = Rect.Width(), h = Rect.Height();
    if (MemoryOnly())
        StretchDIBits(dc, Rect.Left, Rect.Top, w, h, 0, 0, w, h, FImage->Bits(), Info(), DIB_RGB_COLORS,
                      ACanvas->CopyMode);
    else
        StretchBlt(dc, Rect.Left, Rect.Top, w, h, FImage->DC(), 0, 0, w, h, ACanvas->CopyMode);
    // The context belongs to the canvas, so its stretch mode and palette are put back.
    SetStretchBltMode(dc, oldMode);
    if (oldPal) SelectPalette(dc, oldPal, FALSE);
}

// SrcRect is in store pixels here, unlike in CopyRectTo. The plain-memory branch passes the
// distance from the rectangle's lower edge to the picture's bottom: rows 10 to 30 of 100 give 70.
void TDIB::DrawToDC(HDC DC, Int32 X, Int32 Y, const TRect& SrcRect) {
    if (FWidth == 0 || FHeight == 0 || !DC || GetEmpty()) return;
    if (MemoryOnly())
        SetDIBitsToDevice(DC, X, Y, SrcRect.Width(), SrcRect.Height(), SrcRect.Left, FHeight - SrcRect.Bottom, 0,
                          FHeight, FImage->Bits(), Info(), DIB_RGB_COLORS);
    else
        BitBlt(DC, X, Y, SrcRect.Width(), SrcRect.Height(), FImage->DC(), SrcRect.Left, SrcRect.Top, SRCCOPY);
}

namespace {

// The system's per-pixel alpha blend at constant alpha 255, measured once per
// process. Holds only when its results on a sample of valid and invalid
// premultiplied pixels over all kinds of ground came out exactly as the model
// and our own blend through a device context give them.
struct TSystemBlend {
    bool Holds = false;
    bool Rounded = false; // the table is RoundedBlendTerm's: the SIMD rows apply
    // What happens when source colour plus remaining ground exceeds 255, as with premultiplied
    // pixels whose colour is above their alpha.
    Int32 Overflow = boSaturate;
    // What is left of a ground byte under a source alpha, at index 256 * alpha + ground.
    std::vector<Byte> Table;
};

// A memory device context with a top-down or bottom-up 32-bit DIB section.
struct TProbeSurface {
    HDC DC = nullptr;
    HBITMAP Bitmap = nullptr;
    HGDIOBJ Old = nullptr;
    Cardinal* Bits = nullptr;
    // Any step may fail without an exception, so Ok must be asked before Bits or DC is used.
    TProbeSurface(Int32 W, Int32 H, bool TopDown) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = W;
        bi.bmiHeader.biHeight = TopDown ? -H : H;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        DC = CreateCompatibleDC(nullptr);
        Bitmap = CreateDIBSection(DC, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (DC && Bitmap) Old = SelectObject(DC, Bitmap);
        Bits = static_cast<Cardinal*>(bits);
    }
    ~TProbeSurface() {
        // The old bitmap returns first, because a selected bitmap cannot be deleted.
        if (Old) SelectObject(DC, Old);
        if (Bitmap) DeleteObject(Bitmap);
        if (DC) DeleteDC(DC);
    }
    bool Ok() const { return Old && Bits; }
};

// The first flush finishes queued drawing before the blend, the second makes the result readable
// through the Bits pointers.
bool SystemBlendInto(HDC Dst, Int32 X, Int32 Y, HDC Src, Int32 W, Int32 H) {
    GdiFlush();
    const BOOL ok = ::AlphaBlend(Dst, X, Y, W, H, Src, 0, 0, W, H, Blend(255, true));
    GdiFlush();
    return ok != FALSE;
}

// True when DC draws straight into a 32-bit DIB section whose pixel (0, 0)
// is at Bits, of Width x Height pixels with rows of |Stride| bytes:
// unmirrored, without mapping and with a rectangular clip (Clip, in pixels).
bool PlainTarget(HDC DC, const Byte* Bits, Int64 Stride, Int32 Width, Int32 Height, TRect& Clip) {
    // Each test rules out a state in which GDI would move, mirror or clip pixels in a way the
    // direct loops do not follow. A refusal only means that those loops are not used.
    if (GetObjectType(DC) != OBJ_MEMDC || GetMapMode(DC) != MM_TEXT || GetLayout(DC) != 0) return false;
    POINT vo{}, wo{};
    if (!GetViewportOrgEx(DC, &vo) || !GetWindowOrgEx(DC, &wo) || vo.x || vo.y || wo.x || wo.y) return false;
    if (GetGraphicsMode(DC) != GM_COMPATIBLE) {
        XFORM t{};
        if (!GetWorldTransform(DC, &t) || t.eM11 != 1 || t.eM12 != 0 || t.eM21 != 0 || t.eM22 != 1 || t.eDx != 0 ||
            t.eDy != 0)
            return false;
    }
    // The section's own record does not say its row order everywhere: the
    // first row's address does.
    DIBSECTION ds{};
    HGDIOBJ bm = GetCurrentObject(DC, OBJ_BITMAP);
    // GetObject fills a whole DIBSECTION only for a section; for other bitmaps it returns a
    // smaller size.
    if (!bm || GetObjectW(bm, sizeof(ds), &ds) != sizeof(ds) || ds.dsBm.bmBitsPixel != 32) return false;
    const Int64 rows = ds.dsBm.bmWidthBytes;
    // The section reports its lowest address. With a negative stride that is the last row: for 100
    // rows of -400 bytes, Bits - 39600.
    const Byte* top = Stride > 0 ? Bits : Bits + (Height - 1) * Stride;
    if (ds.dsBm.bmBits != top || ds.dsBm.bmWidth != Width || ds.dsBm.bmHeight != Height || rows != std::abs(Stride))
        return false;
    const BITMAPINFOHEADER& h = ds.dsBmih;
    if (h.biCompression != BI_RGB &&
        !(h.biCompression == BI_BITFIELDS && ds.dsBitfields[0] == 0xFF0000 && ds.dsBitfields[1] == 0xFF00 &&
          ds.dsBitfields[2] == 0xFF))
        return false;
    RECT box{};
    // Only a clip of one rectangle can be followed by plain row loops; an empty or composite clip
    // is refused too.
    if (GetClipBox(DC, &box) != SIMPLEREGION) return false;
    Clip = TRect{std::max<Int32>(0, box.left), std::max<Int32>(0, box.top), std::min<Int32>(Width, box.right),
                 std::min<Int32>(Height, box.bottom)};
    return true;
}

// A rectangle of premultiplied pixels at Src (rows Stride bytes apart) to be
// blended onto (X, Y).
struct TBlendPiece {
    const Byte* Src;
    Int64 Stride;
    Int32 X, Y, W, H;
};

// Blends the pieces onto DC as the measured system blend does, one after the
// other, DC drawing into the pixels described as for PlainTarget; false when
// it does not draw plainly there (nothing drawn). The pieces go row by row
// together: a narrow one alone would fetch each of its rows from memory.
bool OwnBlend(const TSystemBlend& M, const TBlendPiece* Pieces, Int32 Count, HDC DC, Byte* Bits, Int64 Stride,
              Int32 Width, Int32 Height) {
    TRect clip{};
    if (!PlainTarget(DC, Bits, Stride, Width, Height, clip)) return false;
    // The range starts inverted, so the row loop does not run when no piece is visible.
    Int32 top = clip.Bottom, bottom = clip.Top;
    // Room for two pieces, the most that AlphaBlendOwnRows lets through.
    TRect part[2];
    for (Int32 i = 0; i < Count; ++i) {
        const TBlendPiece& p = Pieces[i];
        part[i] = TRect{std::max(p.X, clip.Left), std::max(p.Y, clip.Top), std::min(p.X + p.W, clip.Right),
                        std::min(p.Y + p.H, clip.Bottom)};
        // An invisible piece becomes an empty rectangle, which the row test below skips at any y.
        if (part[i].Left >= part[i].Right || part[i].Top >= part[i].Bottom) part[i] = TRect{0, 0, 0, 0};
        else {
            top = std::min(top, part[i].Top);
            bottom = std::max(bottom, part[i].Bottom);
        }
    }
    // Within a row the pieces keep their order, so where they overlap the second lies over the
    // first, as if drawn one after the other.
    for (Int32 y = top; y < bottom; ++y)
        for (Int32 i = 0; i < Count; ++i) {
            const TRect& r = part[i];
            if (y < r.Top || y >= r.Bottom) continue;
            const TBlendPiece& p = Pieces[i];
            // The start skips what the clip cut off: a piece at X = -5 with the clip at 0 begins 5
            // pixels, or 20 bytes, into its row.
            const Byte* s = p.Src + (y - p.Y) * p.Stride + 4 * Int64(r.Left - p.X);
            Byte* d = Bits + y * Stride + 4 * Int64(r.Left);
            if (M.Rounded) BlendRowsRounded(s, d, r.Width(), 1, 0, 0, M.Overflow);
            else BlendRowsTable(s, d, r.Width(), 1, 0, 0, M.Table.data(), M.Overflow);
        }
    return true;
}

// Every early return leaves Holds false, and the system's blend stays in use. First the table is
// read off, then the overflow rule is found, and last the own loops are compared with the system
// for both row orders.
TSystemBlend MeasureSystemBlend() {
    TSystemBlend m;
    // Sources of colour 0 at alpha a (row) over grounds of byte d (column).
    TProbeSurface src(256, 256, true), dst(256, 256, true);
    if (!src.Ok() || !dst.Ok()) return m;
    for (Cardinal a = 0; a < 256; ++a)
        for (Cardinal d = 0; d < 256; ++d) {
            // A black source adds nothing, so the result is just what alpha a leaves of ground d,
            // at the very index the table uses.
            src.Bits[256 * a + d] = a << 24;
            // The multiplication puts d into all four bytes: 0x80 becomes 0x80808080.
            dst.Bits[256 * a + d] = d * 0x01010101u;
        }
    if (!SystemBlendInto(dst.DC, 0, 0, src.DC, 256, 256)) return m;
    m.Table.resize(65536);
    bool rounded = true;
    for (Int32 i = 0; i < 65536; ++i) {
        const Cardinal p = dst.Bits[i];
        const Byte t = Byte(p);
        // Alpha is not compared here; the sample test below covers all 32 bits.
        if (Byte(p >> 8) != t || Byte(p >> 16) != t) return m; // one table for every colour byte
        m.Table[i] = t;
        // The index splits back into alpha and ground: 0x80FF is alpha 128 over 255. One
        // difference is enough to choose the table loops.
        rounded = rounded && t == RoundedBlendTerm(i >> 8, i & 255);
    }
    // Random pixels, premultiplied and not, with the extremes that overflow.
    constexpr Int32 n = 128;
    // A fixed seed gives the same samples in each process.
    std::mt19937 rng(20261228);
    const Byte edge[] = {0, 1, 127, 128, 254, 255};
    auto byte = [&](bool extreme) { return extreme ? edge[rng() % 6] : Byte(rng()); };
    std::vector<Cardinal> pic(n * n), ground(n * n);
    for (Int32 i = 0; i < n * n; ++i) {
        // Four kinds of pixel: valid premultiplied, random, built from extreme bytes, and strongly
        // coloured with an alpha of at most 15.
        const Cardinal kind = rng() % 4;
        Byte px[4], gd[4];
        for (int c = 0; c < 4; ++c) {
            px[c] = byte(kind == 2);
            gd[c] = byte(kind != 0);
        }
        // Scaling by alpha keeps colour within it: 200 at alpha 100 becomes 78.
        if (kind == 0) // valid premultiplied
            for (int c = 0; c < 3; ++c) px[c] = Byte(px[c] * px[3] / 255);
        if (kind == 3) px[3] = Byte(px[3] & 15); // nearly clear with colour: overflows
        std::memcpy(&pic[i], px, 4);
        std::memcpy(&ground[i], gd, 4);
    }
    // The overflow rule that explains every sample, then our own blend through
    // device contexts of both row orders, clipped at two edges.
    TProbeSurface ps(n, n, true);
    if (!ps.Ok()) return m;
    std::memcpy(ps.Bits, pic.data(), 4 * n * n);
    // The offsets push the picture over the left and lower edges, so clipping is tested as well:
    // target (0, 7) shows picture pixel (5, 0).
    const Int32 ox = -5, oy = 7;
    // Top-down must come first: it finds the overflow rule that the bottom-up pass then uses.
    for (bool topDown : {true, false}) {
        TProbeSurface want(n, n, topDown), own(n, n, topDown);
        if (!want.Ok() || !own.Ok()) return m;
        std::memcpy(want.Bits, ground.data(), 4 * n * n);
        std::memcpy(own.Bits, ground.data(), 4 * n * n);
        if (!SystemBlendInto(want.DC, ox, oy, ps.DC, n, n)) return m;
        if (topDown) {
            bool found = false;
            // The first rule that explains every visible pixel is taken, alpha included.
            for (Int32 rule : {boSaturate, boWrap, boSpill}) {
                bool all = true;
                for (Int32 y = oy; y < n && all; ++y)
                    for (Int32 x = 0; x < n + ox && all; ++x)
                        all = want.Bits[y * n + x] ==
                              BlendPixelTable(pic[(y - oy) * n + x - ox], ground[y * n + x], m.Table.data(), rule);
                if (all) {
                    m.Overflow = rule;
                    found = true;
                    break;
                }
            }
            if (!found) return m;
        }
        // The candidate already has Rounded set, so the comparison runs the same row routine that
        // later blends will use.
        TSystemBlend candidate = m;
        candidate.Rounded = rounded;
        Byte* bits = reinterpret_cast<Byte*>(own.Bits);
        const Int64 stride = topDown ? 4 * n : -4 * n;
        // In a bottom-up section the top row lies last in memory, 4 * 127 * 128 = 65024 bytes on,
        // and the stride is negative.
        if (!topDown) bits += 4 * (n - 1) * n;
        const TBlendPiece piece{reinterpret_cast<const Byte*>(pic.data()), 4 * n, ox, oy, n, n};
        if (!OwnBlend(candidate, &piece, 1, own.DC, bits, stride, n, n)) return m;
        // The whole surfaces are compared, so a write outside the clipped piece would fail the
        // test too.
        if (std::memcmp(want.Bits, own.Bits, 4 * n * n) != 0) return m;
    }
    m.Rounded = rounded;
    m.Holds = true;
    return m;
}

// Measured by the first blend that asks for it; a thread asking while
// another measures keeps the system's blend meanwhile. Kept at namespace
// scope: a function-local static's guard would outlive an unloaded DLL.
TSystemBlend MeasuredBlend;
std::atomic<Int32> MeasureState{0}; // 0 not yet, 1 measuring, 2 measured

// Null means that another thread is still measuring. The exchange lets one thread win; a loser
// gets the current state back and can use the result if it is just finished. The release store
// ensures that whoever reads 2 also sees the complete table.
const TSystemBlend* SystemBlend() {
    Int32 state = MeasureState.load(std::memory_order_acquire);
    if (state == 0 && MeasureState.compare_exchange_strong(state, 1, std::memory_order_acq_rel)) {
        MeasuredBlend = MeasureSystemBlend();
        MeasureState.store(2, std::memory_order_release);
        return &MeasuredBlend;
    }
    return state == 2 ? &MeasuredBlend : nullptr;
}

} // namespace

// The sign of Opacity chooses the kind of blend: positive values use the alpha of 32-bit pixels as
// well, negative ones only the constant, so -128 blends every pixel at 128. SrcRect is in store
// pixels.
void TDIB::AlphaBlendToDC(HDC DC, Int32 X, Int32 Y, const TRect& SrcRect, Int32 Opacity) {
    if (Opacity == 0 || SrcRect.Width() <= 0 || SrcRect.Height() <= 0 || !DC || GetEmpty()) return;
    TCanvas* c = Canvas();
    GdiFlush();
    const BLENDFUNCTION bf = Blend(std::min(255, std::abs(Opacity)), FBitCount == 32 && Opacity > 0);
    ::AlphaBlend(DC, X, Y, SrcRect.Width(), SrcRect.Height(), c->Handle(), SrcRect.Left, SrcRect.Top, SrcRect.Width(),
                 SrcRect.Height(), bf);
}

// Blends one or two rectangles of this picture onto Dest with the measured rules. Positions and
// rectangles are in store pixels. False means that no pixel was changed, so the caller can still
// draw in another way.
bool TDIB::AlphaBlendOwnRows(TDIB* Dest, Int32 Count, const TPoint* At, const TRect* SrcRect) {
    if (FBitCount != 32 || !Dest || Dest == this || Dest->FBitCount != 32 || GetEmpty() || Dest->GetEmpty() ||
        Count < 1 || Count > 2)
        return false;
    // Only pixels inside the picture: the system refuses other rectangles.
    for (Int32 i = 0; i < Count; ++i) {
        const TRect& r = SrcRect[i];
        if (r.Width() <= 0 || r.Height() <= 0 || r.Left < 0 || r.Top < 0 || r.Right > FWidth || r.Bottom > FHeight)
            return false;
    }
    HDC dc = Dest->DC();
    // The first call in the process does the measurement here, and takes correspondingly longer.
    const TSystemBlend* m = SystemBlend();
    if (!dc || !m || !m->Holds) return false;
    GdiFlush(); // whatever GDI still has to draw into Dest
    TBlendPiece p[2];
    for (Int32 i = 0; i < Count; ++i) {
        const TRect& r = SrcRect[i];
        p[i] = TBlendPiece{StoreBase(this) + r.Top * FStride + 4 * Int64(r.Left), FStride, At[i].X, At[i].Y,
                           r.Width(), r.Height()};
    }
    return OwnBlend(*m, p, Count, dc, StoreBase(Dest), Dest->FStride, Dest->FWidth, Dest->FHeight);
}

// Equal depths of 24 or 32 bits go through the image library, other equal depths draw nothing, and
// mixed depths go through GDI.
void TDIB::DrawBlend(TDIB* Dest, Int32 X, Int32 Y, TRect SrcRect, Int32 Opacity) {
    if (Opacity <= 0 || !FitCopy(this, Dest, X, Y, SrcRect)) return;
    // 256 stands for full opacity elsewhere, but a byte ends at 255.
    const Int32 a = std::min(255, Opacity);
    if (FBitCount == Dest->FBitCount) {
        if (FBitCount != 24 && FBitCount != 32) return;
        auto* comp = FBitCount == 24 ? ippiAlphaCompC_8u_C3R : ippiAlphaCompC_8u_C4R;
        // Dest is second source and target at once, with a constant alpha of 255 as ground.
        comp(PixelAddress(SrcRect.Left, SrcRect.Top), Step(this), Byte(a), Dest->PixelAddress(X, Y), Step(Dest), 255,
             Dest->PixelAddress(X, Y), Step(Dest), SizeOf(SrcRect), ippAlphaOver);
        return;
    }
    TCanvas* dc = Dest->Canvas();
    TCanvas* sc = Canvas();
    // Direct pixel writes and queued GDI drawing must not mix, hence a flush before the blend and
    // one after it.
    GdiFlush();
    ::AlphaBlend(dc->Handle(), X + Dest->FOriginX, Y + Dest->FOriginY, SrcRect.Width(), SrcRect.Height(), sc->Handle(),
                 SrcRect.Left + FOriginX, SrcRect.Top + FOriginY, SrcRect.Width(), SrcRect.Height(),
                 Blend(a, FBitCount == 32));
    GdiFlush();
}

// Opacity chooses one of three row routines: 256 and more blends by pixel alpha alone, 1 to 255
// also weakens the source, and negative values interpolate by their amount, so -300 counts as 256.
void TDIB::DrawAlpha(TDIB* Dest, Int32 X, Int32 Y, TRect SrcRect, Int32 Opacity) {
    if (Opacity == 0 || FBitCount != 32 || !Dest || Dest->FBitCount != 32) return;
    if (!FitCopy(this, Dest, X, Y, SrcRect)) return;
    const void* s = PixelAddress(SrcRect.Left, SrcRect.Top);
    void* d = Dest->PixelAddress(X, Y);
    const Int32 w = SrcRect.Width(), h = SrcRect.Height(), ss = Step(this), ds = Step(Dest);
    if (Opacity >= 256) BlendRows(s, d, w, h, ss, ds);
    else if (Opacity > 0) BlendRowsOpacity(s, d, w, h, ss, ds, Opacity);
    else LerpRows(s, d, w, h, ss, ds, std::min(-Opacity, 256)); // the lanes hold at most 256
}

void TDIB::AlphaCompositeTo(TDIB* Src2, Int32 X2, Int32 Y2, TDIB* Dest, Int32 X, Int32 Y, TRect SrcRect,
                            Int32 AlphaType, Int32 Alpha1, Int32 Alpha2) {
    if (!Src2 || AlphaType < 0 || AlphaType > 5) return;
    if (FBitCount != 24 && FBitCount != 32) return;
    if (Src2->FBitCount != FBitCount || !Dest || Dest->FBitCount != FBitCount) return;
    // FitCopy may move X and Y; the difference is then applied to the second source, so that both
    // sources stay aligned.
    const Int32 x0 = X, y0 = Y;
    if (!FitCopy(this, Dest, X, Y, SrcRect)) return;
    X2 += X - x0;
    Y2 += Y - y0;
    // The second source must hold the same area.
    TRect r2{X2, Y2, X2 + SrcRect.Width(), Y2 + SrcRect.Height()};
    const TRect b2 = LogicalBounds(Src2);
    // How far the area sticks out of the second source on each side. With X2 = -3 and a bound of
    // 0, cl is 3: three columns are dropped on the left and all positions move right by 3.
    const Int32 cl = std::max(0, b2.Left - r2.Left), ct = std::max(0, b2.Top - r2.Top);
    const Int32 cr = std::max(0, r2.Right - b2.Right), cb = std::max(0, r2.Bottom - b2.Bottom);
    SrcRect = TRect{SrcRect.Left + cl, SrcRect.Top + ct, SrcRect.Right - cr, SrcRect.Bottom - cb};
    if (SrcRect.Width() <= 0 || SrcRect.Height() <= 0) return;
    X += cl, Y += ct, X2 += cl, Y2 += ct;
    const IppiAlphaType type = IppiAlphaType(AlphaType + (Premultiplied ? 0 : 6));
    auto* comp = FBitCount == 24 ? ippiAlphaCompC_8u_C3R : ippiAlphaCompC_8u_C4R;
    comp(PixelAddress(SrcRect.Left, SrcRect.Top), Step(this), Byte(std::clamp(Alpha1, 0, 255)),
         Src2->PixelAddress(X2, Y2), Step(Src2), Byte(std::clamp(Alpha2, 0, 255)), Dest->PixelAddress(X, Y), Step(Dest),
         SizeOf(SrcRect), type);
}

void TDIB::StretchDraw(TDIB* Dest, TRect SrcRect, const TRect& DstRect, double ScaleX, double ScaleY, double ShiftX,
                       double ShiftY, Int32 Mode) {
    if (!Dest || GetEmpty() || Dest->GetEmpty() || Dest->FBitCount != FBitCount) return;
    if (FBitCount != 8 && FBitCount != 24 && FBitCount != 32) return;
    // Only this copy is cut to Dest. The shift below still uses DstRect, so clipping the target
    // does not move the picture.
    TRect dst = DstRect;
    if (!raster::Intersect(dst, LogicalBounds(Dest))) return; // never write outside Dest
    if (!raster::Intersect(SrcRect, LogicalBounds(this))) return;
    TDIB* src = this;
    TOwned<TDIB> padded;
    // These two bits ask for a border around the source: 0x20000 repeats the edge pixels, the
    // other values put zeros there. Without it the filter would have only the rectangle's own
    // pixels at its edges.
    if (Mode & 0x30000) {
        padded.reset(New<TDIB>(SrcRect.Width() + 6, SrcRect.Height() + 6, FBitCount, true));
        CopyWithBorder(padded.get(), 0, 0, SrcRect, TRect{3, 3, 3, 3}, (Mode & 0x30000) == 0x20000);
        src = padded.get();
        SrcRect = LogicalBounds(src);
        // The picture begins 3 pixels further in within the padded copy, so the shift goes back by
        // 3 scaled pixels: 6 at scale 2.
        ShiftX -= 3 * ScaleX;
        ShiftY -= 3 * ScaleY;
        // The border bits are handled here and must not reach the library's mode.
        Mode &= ~0x30000;
    }
    const IppiRect sr = ToStore(src, SrcRect), dr = ToStore(Dest, dst);
    int size = 0;
    if (ippiResizeGetBufSize(sr, dr, src->FBytesPerPixel, Mode, &size) < 0) return;
    std::vector<Ipp8u> buf(static_cast<size_t>(std::max(size, 1)));
    // The library maps store pixels: fold both origins and the rectangles into the shift.
    const double sx = ShiftX - SrcRect.Left * ScaleX + DstRect.Left - src->FOriginX * ScaleX + Dest->FOriginX;
    const double sy = ShiftY - SrcRect.Top * ScaleY + DstRect.Top - src->FOriginY * ScaleY + Dest->FOriginY;
    const IppiSize whole{src->FWidth, src->FHeight};
    auto* resize = FBitCount == 8 ? ippiResizeSqrPixel_8u_C1R : FBitCount == 24 ? ippiResizeSqrPixel_8u_C3R
                                                                                : ippiResizeSqrPixel_8u_C4R;
    resize(StoreBase(src), whole, Step(src), sr, StoreBase(Dest), Step(Dest), dr, ScaleX, ScaleY, sx, sy, Mode,
           buf.data());
    // Cubic and Lanczos ring past the source values; keep the colour under alpha.
    const Int32 kind = Mode & 0xFF;
    if (FBitCount == 32 && Dest->Premultiplied && (kind == 4 || kind == 16)) ClampToAlpha(Dest, dst);
}

void TDIB::Rescale(double ScaleX, double ScaleY, Int32 Flags) {
    // Written as "not greater than zero" so that NaN is refused along with zero and negative
    // scales.
    if (GetEmpty() || !(ScaleX > 0) || !(ScaleY > 0) || !std::isfinite(ScaleX) || !std::isfinite(ScaleY)) return;
    Int32 mode;
    if (Flags & 1) {
        mode = 1;
        // The resize works on 8-, 24- and 32-bit pixels; 16-bit ones would be left unfilled.
        if (FBitCount < 8 || FBitCount == 16) SetBitCount(24);
    } else {
        // Shrinking in either direction uses mode 8 unless flag 2 is set; otherwise 16 is used.
        mode = (!(Flags & 2) && std::min(ScaleX, ScaleY) < 1) ? 8 : 16;
        // These filters mix neighbouring pixels, and a mixture of palette indices is not a mixture
        // of colours.
        if (FBitCount < 24) SetBitCount(24);
    }
    mode |= Flags & 0x30000;
    // SetSize discards the pixels, so the old picture is kept here as the source.
    TOwned<TDIBmp> copy(New<TDIBmp>(this, true));
    auto* strip = dynamic_cast<TDIBmp*>(this);
    const Int32 oldW = FWidth, oldH = FHeight;
    Int32 frames = 1, frameW = oldW, newFrameW = Round(oldW * ScaleX), newW = newFrameW;
    if (strip) {
        frames = std::max(1, strip->FrameCount());
        frameW = strip->FrameWidth();
        // Frames are rounded one by one so that they stay equally wide: four frames of 33 at 0.4
        // become 13 each, 52 in all, while the whole strip would round to 53.
        newFrameW = Round(frameW * ScaleX);
        // A negative ILCount carries the frame width instead of a count, so it has to follow the
        // new width.
        if (strip->ILCount < 0) strip->ILCount = -std::max(1, newFrameW);
        copy->ILCount = frames;
        // Saturated like the rounding above: a size past the 32-bit range is
        // refused by SetSize, not wrapped.
        newW = static_cast<Int32>(std::min<Int64>(Int64(frames) * newFrameW, INT32_MAX));
    }
    const Int32 newH = Round(oldH * ScaleY);
    SetSize(std::max(1, newW), std::max(1, newH), FBitCount);
    // Without flag 4 the scales are taken again from the rounded sizes, so the picture fills its
    // new area: 33 pixels to 13 gives 0.394, not 0.4.
    if (!(Flags & 4)) {
        ScaleX = double(std::max(1, newFrameW)) / std::max(1, frameW);
        ScaleY = double(std::max(1, newH)) / oldH;
    }
    const TRect cb = LogicalBounds(copy.get()), mb = LogicalBounds(this);
    if (!strip || mode == 1 || frames == 1) {
        copy->StretchDraw(this, cb, mb, ScaleX, ScaleY, 0, 0, mode);
    } else {
        // Each frame is scaled alone, so that the filter does not draw in pixels from its
        // neighbours. Mode 1 mixes nothing and can take the strip in one go.
        for (Int32 i = 0; i < frames; ++i) {
            TRect s = copy->FrameRect(i), d = strip->FrameRect(i);
            copy->StretchDraw(this, s, d, ScaleX, ScaleY, 0, 0, mode | 0x40000000);
        }
    }
    copy.reset();
    Changed(this);
}

// Both values are raised to at least 96 before the factor is formed: from 0 to 144 scales by 1.5,
// and from 96 to 72 by 1. The old value must be read before FDPI is replaced.
void TDIB::SetDPI(Int32 NewDPI, Int32 Flags) {
    if (NewDPI == FDPI) return;
    const Int32 old = std::max(96, FDPI);
    FDPI = std::max(96, NewDPI);
    RescaleUniform(double(FDPI) / old, Flags);
}

// Only the rectangles are cut to the bitmaps. The quads that define the warp are moved into store
// pixels but never clipped, so cutting the target hides part of the result without bending the
// rest.
void TDIB::DrawPerspective(TDIB* Dest, const TRect& SrcRect, const TRect& DstRect, const double SrcQuad[4][2],
                           const double DstQuad[4][2], Int32 Interpolation) {
    if (!Dest || FBitCount != 32 || Dest->FBitCount != 32 || GetEmpty() || Dest->GetEmpty()) return;
    TRect s = SrcRect, d = DstRect;
    if (!raster::Intersect(s, LogicalBounds(this)) || !raster::Intersect(d, LogicalBounds(Dest))) return;
    double sq[4][2], dq[4][2];
    for (Int32 i = 0; i < 4; ++i) {
        sq[i][0] = SrcQuad[i][0] + FOriginX;
        sq[i][1] = SrcQuad[i][1] + FOriginY;
        dq[i][0] = DstQuad[i][0] + Dest->FOriginX;
        dq[i][1] = DstQuad[i][1] + Dest->FOriginY;
    }
    ippiWarpPerspectiveQuad_8u_C4R(StoreBase(this), IppiSize{FWidth, FHeight}, Step(this), ToStore(this, s), sq,
                                   StoreBase(Dest), Step(Dest), ToStore(Dest, d), dq, Interpolation);
}
