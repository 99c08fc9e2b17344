// portable: rectangle fills, frames, the dithered gradient, pattern fills, fractional
// fills and the scale / premultiply / unpremultiply passes of TDIB.
#include "RasterSurface.h"

#include <cstring>

#include "PixelRows.h"

namespace raster {

namespace {

// A factor of 256 leaves the byte unchanged. For 200 * 384 the shift gives 300, which is held at
// 255.
inline Int32 ScaleSat(Int32 b, Int32 f) { return std::min(255, (b * f) >> 8); }

// Colour bytes times Factor/256, rounded down, saturated.
inline TPixel ColorScaleSat(TPixel c, Int32 f) {
    f = std::clamp(f, 0, 32767);
    TPixel r = 0;
    for (Int32 i = 0; i < 4; ++i) r |= TPixel(ScaleSat(ByteOf(c, i), f)) << (8 * i);
    return r;
}

// One row of n pixels in the surface's pen mode: full strength or blended.
void FillRow(const TSurface& s, Byte* p, Int32 n, TPixel c, Int32 a) {
    const Int32 bpp = s.BytesPerPixel;
    const Int32 mode = (s.PenMode >= 0 && s.PenMode <= 3) ? s.PenMode : 0;
    if (mode == 0) {
        // The destination's share of the blend. An opacity above 256 is capped here, as the
        // difference would wrap around in an unsigned word.
        const Word w = Word(256 - std::min(a, 256));
        if (bpp == 4) {
            // Full opacity must branch off before the products are formed: with a at most 255 the
            // largest is 65025, which still fits a 16-bit lane. The 32-bit row takes the products
            // unshifted, the 24-bit row takes them already divided by 256.
            if (a >= 256) FillPixels(reinterpret_cast<Cardinal*>(p), c, UInt64(n));
            else
                FillBlendRow32(p, p, n, PackLanes(Word(ByteOf(c, 0) * a), Word(ByteOf(c, 1) * a), Word(ByteOf(c, 2) * a),
                                                  Word(ByteOf(c, 3) * a)),
                               PackLanes(w, w, w, w));
        } else if (a >= 256) {
            for (Int32 i = 0; i < n; ++i, p += 3) { p[0] = Byte(c); p[1] = Byte(c >> 8); p[2] = Byte(c >> 16); }
        } else {
            FillBlendRow24(p, p, n, PackLanes(Word((ByteOf(c, 0) * a) >> 8), Word((ByteOf(c, 1) * a) >> 8),
                                              Word((ByteOf(c, 2) * a) >> 8), 0),
                           PackLanes(w, w, w, w));
        }
        return;
    }
    if (mode == 3) {
        const Int32 ch = s.Channel;
        if (ch < 0 || ch >= bpp) return; // a 24-bit pixel has no alpha byte
        const Int32 cb = ByteOf(c, ch);
        p += ch;
        // Steps a whole pixel at a time and touches only the chosen byte. Going from 100 to 200 at
        // opacity 64 gives (19200 + 12800) >> 8 = 125.
        if (a >= 256)
            for (Int32 i = 0; i < n; ++i, p += bpp) *p = Byte(cb);
        else
            for (Int32 i = 0; i < n; ++i, p += bpp) *p = Byte((*p * (256 - a) + cb * a) >> 8);
        return;
    }
    // Adding and subtracting need the colour scaled just once per row. Opacity above 256 is
    // allowed to strengthen it: 100 at 512 becomes 200.
    const TPixel cs = ColorScaleSat(c, a);
    const Int32 k[4] = {ByteOf(cs, 0), ByteOf(cs, 1), ByteOf(cs, 2), ByteOf(cs, 3)};
    const Int32 total = n * bpp;
    if (mode == 1)
        for (Int32 i = 0; i < total; ++i) p[i] = Byte(std::min(255, p[i] + k[i % bpp]));
    else
        for (Int32 i = 0; i < total; ++i) p[i] = Byte(std::max(0, p[i] - k[i % bpp]));
}

// The four-pixel pattern rows of the gradients, by pen mode at full strength.
void PatternToRow(const TSurface& s, Byte* p, Int32 n, const Byte (&pat)[16]) {
    // Callers have already worked opacity into the pattern. Mode 3 draws no pattern at all, and
    // values outside 1..3 count as normal.
    switch (s.PenMode) {
    case 1: AddPatternRow(p, p, n, pat); break;
    case 2: SubPatternRow(p, p, n, pat); break;
    case 3: break;
    default: PatternRow(pat, p, n);
    }
}

} // namespace

void FillRect(const TSurface& s, TRect r, TPixel color, Int32 opacity) {
    // r is a copy, so clipping it does not affect the caller. Many shapes here pass empty,
    // inverted or partly outside rectangles and rely on this test to drop or trim them.
    if (opacity <= 0 || !s.Drawable() || !Intersect(r, s.Clip)) return;
    const Int32 n = r.Width();
    if (n == 1 && s.BytesPerPixel == 4 && opacity >= 256 && (s.PenMode < 1 || s.PenMode > 3)) {
        // A one-pixel-wide solid fill: store down the column.
        FillColumn(reinterpret_cast<Cardinal*>(s.At(r.Left, r.Top)), color, r.Height(), Int32(s.Stride));
        return;
    }
    for (Int32 y = r.Top; y < r.Bottom; ++y) FillRow(s, s.At(r.Left, y), n, color, opacity);
}

void PlotClipped(const TSurface& s, Int32 x, Int32 y, TPixel color) {
    if (s.Drawable() && s.InClip(x, y)) PlotPixel(s, x, y, color);
}

// Ignores the pen mode and leaves the colour bytes as they are; 24-bit bitmaps have no alpha byte
// to set.
void MakeOpaque(const TSurface& s, TRect r) {
    if (!s.Drawable() || s.BytesPerPixel != 4 || !Intersect(r, s.Clip)) return;
    for (Int32 y = r.Top; y < r.Bottom; ++y) {
        Byte* p = s.At(r.Left, y);
        for (Int32 x = r.Left; x < r.Right; ++x, p += 4) p[3] = 255;
    }
}

void FrameRect(const TSurface& s, const TRect& r, TPixel color, Int32 opacity, Int32 t) {
    const Int32 L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
    // The top and bottom bars own the corners and the side bars run only between them, so a
    // translucent frame does not blend its corners twice. In a 10 x 10 box with t = 2 the sides
    // cover rows 2 to 7.
    FillRect(s, {L, T, R, std::min(B, T + t)}, color, opacity);
    FillRect(s, {L, std::max(T, B - t), R, B}, color, opacity);
    FillRect(s, {L, T + t, std::min(R, L + t), B - t}, color, opacity);
    FillRect(s, {std::max(L, R - t), T + t, R, B - t}, color, opacity);
}

void FillOutside(const TSurface& s, const TRect& r, TPixel color, Int32 opacity) {
    const TRect& c = s.Clip;
    // The strips above and below take the full width of the clip, those at the sides only the rows
    // of r. Where r reaches or passes the clip edge, the strip is empty and FillRect drops it.
    FillRect(s, {c.Left, c.Top, c.Right, r.Top}, color, opacity);
    FillRect(s, {c.Left, r.Bottom, c.Right, c.Bottom}, color, opacity);
    FillRect(s, {c.Left, r.Top, r.Left, r.Bottom}, color, opacity);
    FillRect(s, {r.Right, r.Top, c.Right, r.Bottom}, color, opacity);
}

void BevelRect(const TSurface& s, const TRect& r, TPixel light, TPixel dark, Int32 opacity) {
    const Int32 L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
    // Every border pixel is painted once; the top-right and bottom-left corners go to the dark
    // edges.
    FillRect(s, {L, T, R - 1, T + 1}, light, opacity);
    FillRect(s, {L, T + 1, L + 1, B - 1}, light, opacity);
    FillRect(s, {L, B - 1, R, B}, dark, opacity);
    FillRect(s, {R - 1, T, R, B - 1}, dark, opacity);
}

void FrameAndFill(const TSurface& s, const TRect& r, TPixel frame, TPixel fill, Int32 opacity, Int32 t) {
    FrameRect(s, r, frame, opacity, t);
    FillRect(s, {r.Left + t, r.Top + t, r.Right - t, r.Bottom - t}, fill, opacity);
}

void GradientRect(TSurface& s, const TRect& rect, TPixel c1, TPixel c2, Int32 opacity, Byte flags) {
    const bool keepOrigin = (flags & 4) != 0;
    // Unless flag 4 is set, the dither pattern starts at the rectangle's own corner, so it looks
    // the same wherever the rectangle lies. Narrowing to a byte loses nothing, because only the
    // low two bits are used.
    if (!keepOrigin) {
        s.DitherX = Byte(rect.Left);
        s.DitherY = Byte(rect.Top);
    }
    TRect r = rect;
    if (opacity > 0 && s.Drawable() && s.BytesPerPixel == 4 && Intersect(r, s.Clip)) {
        static const float table[4] = {0.25f, 0.0f, 0.75f, 0.5f};
        // With flag 1 the ramp stops short of both end colours: three rows get t = 0.25, 0.5 and
        // 0.75 instead of 0, 0.5 and 1. It is measured on the unclipped rectangle, so clipping
        // does not shift the colours. The minimum of 1 prevents a division by zero on a single
        // row.
        const Int32 base = (flags & 1) ? rect.Top - 1 : rect.Top;
        const Int32 span = (flags & 1) ? std::max(rect.Bottom - base, 1) : std::max(rect.Bottom - rect.Top - 1, 1);
        const float sc = float(opacity) / 256.0f;
        const Int32 xph = (r.Left - s.DitherX) & 3;
        for (Int32 y = r.Top; y < r.Bottom; ++y) {
            float t = float(y - base) / float(span);
            if (flags & 2) t *= t;
            const Int32 yph = (y - s.DitherY) & 3;
            Byte pat[16];
            for (Int32 c = 0; c < 4; ++c) {
                const float a = float(ByteOf(c1, c)), b = float(ByteOf(c2, c));
                const float v0 = (a + (b - a) * t) * sc;
                const Int32 e = (yph + c) & 3;
                for (Int32 k = 0; k < 4; ++k) {
                    // Subtracting almost one half makes Round act as a floor, and the offsets from
                    // 0 to 0.9375 decide which pixels step up. For v0 = 100.5 and e = 0 the
                    // offsets 0.25, 0, 0.75 and 0.5 give 100, 100, 101 and 101, which averages out
                    // to the wanted value. Using c in e staggers the channels against each other.
                    const double v = double(v0) + e / 16.0 - 0.4999999701976776 + table[(xph + 2 * e + k) & 3];
                    pat[4 * k + c] = Byte(std::clamp(Round(v), 0, 255));
                }
            }
            Byte* p = s.At(r.Left, y);
            const Int32 n = r.Width();
            // The pattern already carries the colour times opacity, so the blend only has to fade
            // the destination and add.
            if ((s.PenMode < 1 || s.PenMode > 3) && opacity < 256) {
                ScaleBytes(p, p, n, Cardinal(256 - opacity));
                AddPatternRow(p, p, n, pat);
            } else {
                PatternToRow(s, p, n, pat);
            }
        }
    }
    // This also runs when nothing was drawn, so a caller without flag 4 finds the origin at 0 in
    // every case.
    if (!keepOrigin) s.DitherX = s.DitherY = 0;
}

void GradientRectEx(const TSurface& s, TRect r, TPixel A, TPixel B, TPixel C, Int32 type) {
    if (!s.Drawable() || s.BytesPerPixel != 4 || !Intersect(r, s.Clip)) return;
    static const Byte kPat2[4][4] = {{1, 2, 0, 2}, {2, 1, 2, 1}, {0, 2, 1, 2}, {2, 1, 2, 1}};
    static const Byte kPat3[4][4] = {{0, 2, 0, 0}, {0, 0, 0, 0}, {0, 2, 0, 0}, {2, 1, 2, 0}};
    static const Byte kPat4[4][4] = {{0, 0, 0, 0}, {0, 1, 2, 0}, {0, 2, 2, 0}, {0, 0, 0, 0}};
    static const Byte kPat1[4] = {0, 2, 1, 2};
    const TPixel col[3] = {A, B, C};
    for (Int32 y = r.Top; y < r.Bottom; ++y) {
        const Int32 yp = y - s.DitherY;
        Byte pat[16];
        // Pattern pixel k is the colour of the pixel at r.Left + k; it repeats every 4.
        for (Int32 k = 0; k < 4; ++k) {
            const Int32 xp = r.Left + k - s.DitherX;
            Int32 idx;
            // The tables choose among A, B and C by position relative to the dither origin, and
            // the mask with 3 wraps negative positions properly too. Types outside 1..4 give a
            // checkerboard of A and B.
            switch (type) {
            case 1: idx = kPat1[(xp - yp) & 3]; break;
            case 2: idx = kPat2[yp & 3][xp & 3]; break;
            case 3: idx = kPat3[yp & 3][xp & 3]; break;
            case 4: idx = kPat4[yp & 3][xp & 3]; break;
            default: idx = ((xp - yp) & 1) ? 1 : 0;
            }
            std::memcpy(pat + 4 * k, &col[idx], 4);
        }
        PatternToRow(s, s.At(r.Left, y), r.Width(), pat);
    }
}

void FillRectF(const TSurface& s, Single l, Single t, Single r, Single b, TPixel color, Int32 opacity, Int32 curve) {
    if (opacity <= 0 || !s.Drawable()) return;
    // Empty, inverted and non-finite rectangles draw nothing (a zero-width bar
    // must not come out as a full-opacity line).
    if (!(r > l) || !(b > t) || !std::isfinite(l) || !std::isfinite(t) || !std::isfinite(r) || !std::isfinite(b))
        return;
    // Splits a coordinate into its pixel and 256ths, rounding down: 10.25 gives 10 and 64, while
    // -0.25 gives -1 and 192.
    auto fix = [](Single v, Int32& i, Int32& f) {
        const Int32 F = Round(double(v) * 256.0 - 0.4999999701976776);
        i = F >> 8;
        f = F & 255;
    };
    Int32 il, fl, it, ft, ir, fr, ib, fb;
    fix(l, il, fl);
    fix(t, it, ft);
    fix(r, ir, fr);
    fix(b, ib, fb);
    FillRect(s, {il + 1, it + 1, ir, ib}, color, opacity);
    // Edge pixels count by the part that is covered: from 10.25 to 13.5, column 10 gets 191,
    // columns 11 and 12 are solid and column 13 gets 128.
    Int32 left = 255 - fl, top = 255 - ft, right = fr, bottom = fb;
    // Both edges fall in the same pixel, so its coverage is their distance and the far edge gets
    // none: from 10.25 to 10.75 it is 192 - 64 - 1 = 127.
    if (ir < il + 1) { left = std::max(0, fr - fl - 1); right = 0; }
    if (ib < it + 1) { top = std::max(0, fb - ft - 1); bottom = 0; }
    const Int32* cv = GammaTable(curve);
    // Coverage passes through the gamma table before opacity scales it, so the curve shapes the
    // edges only and not the overall strength.
    auto op = [&](Int32 k) { return (cv[std::clamp(k, 0, 256)] * opacity) >> 8; };
    const TRect& c = s.Clip;
    // The corner pixels go to BlendPixel, which does not clip, so their rows are checked here and
    // their column at the start of the lambda.
    const bool rowTop = it >= c.Top && it < c.Bottom;
    const bool rowBottom = ib >= c.Top && ib < c.Bottom;
    auto column = [&](Int32 x, Int32 cov) {
        if (x < c.Left || x >= c.Right) return;
        FillRect(s, {x, it + 1, x + 1, ib}, color, op(cov));
        Int32 a;
        // A corner is covered by the product of both fractions: 128 across and 128 down gives 64.
        if (rowTop && (a = op((cov * top) >> 8)) > 0) BlendPixel(s, x, it, color, std::min(a, 256));
        if (rowBottom && ib != it && (a = op((cov * bottom) >> 8)) > 0) BlendPixel(s, x, ib, color, std::min(a, 256));
    };
    column(il, left);
    if (ir != il) column(ir, right);
    if (rowTop) FillRect(s, {il + 1, it, ir, it + 1}, color, op(top));
    if (rowBottom && ib != it) FillRect(s, {il + 1, ib, ir, ib + 1}, color, op(bottom));
}

void MultiplyRect(const TSurface& s, TRect r, Single factor) {
    if (!s.Drawable() || !Intersect(r, s.Clip)) return;
    // The factor lanes are unsigned 16-bit: a negative factor counts as 0.
    const Int32 v = std::clamp(Round(double(factor) * 256.0), 0, 65535);
    if (s.BytesPerPixel == 4) {
        for (Int32 y = r.Top; y < r.Bottom; ++y) {
            Byte* p = s.At(r.Left, y);
            // Alpha is scaled along with the colours. The pen mode plays no part in this pass.
            for (Int32 i = 0; i < r.Width() * 4; ++i) p[i] = Byte(ScaleSat(p[i], v));
        }
        return;
    }
    Int32 n = v, sh = 8;
    // Halves the factor until it fits a byte and shortens the shift to match. A factor of 1.5 is
    // 384, which becomes 192 with a shift of 7, so a byte of 100 gives 19200 / 128 = 150.
    while (n > 255) { n /= 2; --sh; }
    for (Int32 y = r.Top; y < r.Bottom; ++y) {
        Byte* p = s.At(r.Left, y);
        for (Int32 i = 0; i < r.Width() * 3; ++i) {
            const double q = std::ldexp(double(p[i] * n), -sh);
            p[i] = Byte(std::clamp(Round(q), 0, 255));
        }
    }
}

namespace {
// Runs f on every 32-bit pixel of the rectangle, limited to the bitmap (not the clip).
template <typename F> void EachPixel32(const TSurface& s, TRect r, F f) {
    if (!s.Drawable() || s.BytesPerPixel != 4 || !Intersect(r, s.Bounds)) return;
    for (Int32 y = r.Top; y < r.Bottom; ++y) {
        Byte* p = s.At(r.Left, y);
        for (Int32 x = r.Left; x < r.Right; ++x, p += 4) f(p);
    }
}
} // namespace

void PremultiplyRect(const TSurface& s, const TRect& rect) {
    EachPixel32(s, rect, [](Byte* p) {
        const Int32 a = p[3];
        // Adding 127 rounds the division to the nearest value: 100 at alpha 130 is 13000 / 255 =
        // 50.98 and becomes 51. Alpha itself is kept.
        for (Int32 i = 0; i < 3; ++i) p[i] = Byte((p[i] * a + 127) / 255);
    });
}

void UnpremultiplyRect(const TSurface& s, const TRect& rect) {
    EachPixel32(s, rect, [](Byte* p) {
        const Int32 a = p[3];
        if (a == 0 || a == 255) return; // opaque and fully transparent pixels stay
        // A colour larger than its alpha would exceed a byte, so it is held at 255: 200 at alpha
        // 100 gives 510. The early return above also keeps a zero alpha out of the divisor.
        for (Int32 i = 0; i < 3; ++i) p[i] = Byte(std::min(255, p[i] * 255 / a));
    });
}

} // namespace raster
