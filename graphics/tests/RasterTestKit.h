// portable: a bitmap in plain memory with a guard border, for the pixel tests.
#pragma once

#include "RasterSurface.h"

#include <vector>

namespace rtest {

constexpr Int32 kGuard = 4;
constexpr Byte kGuardByte = 0xA5;

struct TBuf {
    Int32 W, H, Bpp;
    Int64 Stride;
    std::vector<Byte> Mem;
    raster::TSurface S;
    TBuf(Int32 w, Int32 h, Int32 bpp = 4, TPixel fill = 0) : W(w), H(h), Bpp(bpp) {
        Stride = Int64(w + 2 * kGuard) * bpp;
        Mem.assign(size_t(Stride * (h + 2 * kGuard)), kGuardByte);
        S.Pixels = Mem.data() + kGuard * Stride + kGuard * bpp;
        S.Stride = Stride;
        S.BytesPerPixel = bpp;
        S.Clip = S.Bounds = {0, 0, w, h};
        Fill(fill);
    }
    void Fill(TPixel v) {
        for (Int32 y = 0; y < H; ++y)
            for (Int32 x = 0; x < W; ++x) Set(x, y, v);
    }
    void Set(Int32 x, Int32 y, TPixel v) {
        Byte* p = S.At(x, y);
        for (Int32 i = 0; i < Bpp; ++i) p[i] = Byte(v >> (8 * i));
    }
    TPixel Get(Int32 x, Int32 y) const { return raster::ReadPixel(S, x, y); }
    Int32 Alpha(Int32 x, Int32 y) const { return Int32(Get(x, y) >> 24); }
    // True when nothing outside the bitmap was written.
    bool GuardsIntact() const {
        for (Int32 y = -kGuard; y < H + kGuard; ++y)
            for (Int32 x = -kGuard; x < W + kGuard; ++x) {
                if (x >= 0 && x < W && y >= 0 && y < H) continue;
                const Byte* p = S.At(x, y);
                for (Int32 i = 0; i < Bpp; ++i)
                    if (p[i] != kGuardByte) return false;
            }
        return true;
    }
    // True when every colour byte is at most the alpha byte.
    bool Premultiplied() const {
        for (Int32 y = 0; y < H; ++y)
            for (Int32 x = 0; x < W; ++x) {
                const TPixel v = Get(x, y);
                const Int32 a = v >> 24;
                if (Int32(v & 255) > a || Int32((v >> 8) & 255) > a || Int32((v >> 16) & 255) > a) return false;
            }
        return true;
    }
    // True when no pixel outside r (and inside the bitmap) differs from v.
    bool UnchangedOutside(const TRect& r, TPixel v) const {
        for (Int32 y = 0; y < H; ++y)
            for (Int32 x = 0; x < W; ++x)
                if (!(x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) && Get(x, y) != v) return false;
        return true;
    }
};

} // namespace rtest
