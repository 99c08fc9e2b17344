// portable: a raw view of a 24- or 32-bit bitmap and the pen-mode pixel operations
// that the drawing primitives of TDIB run on. Kept free of Windows headers so the
// pixel arithmetic is also exercised natively under the sanitizers.
#pragma once

#include "BaseTypes.h"

#include <algorithm>

namespace raster {

// What a primitive needs of a bitmap: the address of logical pixel (0, 0), the row
// stride (negative for bottom-up memory), the clip in logical coordinates (already
// inside the bitmap), the pen mode with its channel and the dither phase.
struct TSurface {
    Byte* Pixels = nullptr;
    Int64 Stride = 0;
    Int32 BytesPerPixel = 4; // 3 or 4; anything else draws nothing
    TRect Clip{};   // logical; callers keep it inside Bounds
    TRect Bounds{}; // the whole bitmap in logical coordinates
    Int32 PenMode = 0; // 0 normal, 1 add, 2 subtract, 3 single channel
    Int32 Channel = 0; // byte that mode 3 writes
    Byte DitherX = 0;
    Byte DitherY = 0;

    bool Drawable() const { return Pixels && (BytesPerPixel == 3 || BytesPerPixel == 4); }
    Byte* Row(Int32 y) const { return Pixels + static_cast<Int64>(y) * Stride; }
    Byte* At(Int32 x, Int32 y) const { return Row(y) + static_cast<Int64>(x) * BytesPerPixel; }
    bool ClipEmpty() const { return !(Clip.Left < Clip.Right && Clip.Top < Clip.Bottom); }
    bool InClip(Int32 x, Int32 y) const {
        return x >= Clip.Left && x < Clip.Right && y >= Clip.Top && y < Clip.Bottom;
    }
};

inline Int32 ByteOf(TPixel c, Int32 i) { return static_cast<Int32>((c >> (8 * i)) & 0xFF); }

inline TPixel ReadPixel(const TSurface& s, Int32 x, Int32 y) {
    const Byte* p = s.At(x, y);
    if (s.BytesPerPixel == 3) return TPixel(p[0]) | TPixel(p[1]) << 8 | TPixel(p[2]) << 16;
    TPixel v;
    __builtin_memcpy(&v, p, 4);
    return v;
}

// Full-strength plot in the surface's pen mode (no clipping).
inline void PlotPixel(const TSurface& s, Int32 x, Int32 y, TPixel c) {
    Byte* p = s.At(x, y);
    const Int32 n = s.BytesPerPixel;
    switch (s.PenMode) {
    case 1:
        for (Int32 i = 0; i < n; ++i) p[i] = static_cast<Byte>(std::min(255, p[i] + ByteOf(c, i)));
        break;
    case 2:
        for (Int32 i = 0; i < n; ++i) p[i] = static_cast<Byte>(std::max(0, p[i] - ByteOf(c, i)));
        break;
    case 3:
        // A 24-bit pixel has no alpha byte: writing byte 3 would hit the next pixel.
        if (s.Channel >= 0 && s.Channel < n) p[s.Channel] = static_cast<Byte>(ByteOf(c, s.Channel));
        break;
    default:
        if (n == 4) __builtin_memcpy(p, &c, 4);
        else { p[0] = Byte(c); p[1] = Byte(c >> 8); p[2] = Byte(c >> 16); }
    }
}

// Plot at an opacity of 0..256 in the surface's pen mode (no clipping).
inline void BlendPixel(const TSurface& s, Int32 x, Int32 y, TPixel c, Int32 a) {
    Byte* p = s.At(x, y);
    const Int32 n = s.BytesPerPixel;
    switch (s.PenMode) {
    case 1:
        for (Int32 i = 0; i < n; ++i) p[i] = static_cast<Byte>(std::min(255, p[i] + ((ByteOf(c, i) * a) >> 8)));
        break;
    case 2:
        for (Int32 i = 0; i < n; ++i) p[i] = static_cast<Byte>(std::max(0, p[i] - ((ByteOf(c, i) * a) >> 8)));
        break;
    case 3:
        if (s.Channel >= 0 && s.Channel < n) {
            const Int32 d = p[s.Channel];
            p[s.Channel] = static_cast<Byte>(std::clamp(d + (((ByteOf(c, s.Channel) - d) * a) >> 8), 0, 255));
        }
        break;
    default:
        for (Int32 i = 0; i < n; ++i) {
            const Int32 d = p[i];
            p[i] = static_cast<Byte>(std::clamp(d + (((ByteOf(c, i) - d) * a) >> 8), 0, 255));
        }
    }
}

[[gnu::always_inline]] inline bool Intersect(TRect& r, const TRect& c) {
    r.Left = std::max(r.Left, c.Left);
    r.Top = std::max(r.Top, c.Top);
    r.Right = std::min(r.Right, c.Right);
    r.Bottom = std::min(r.Bottom, c.Bottom);
    return r.Left < r.Right && r.Top < r.Bottom;
}

// Round for pixel positions that the formulas move by one more: held to +-2^30
// so that the step cannot overflow, however far off the bitmap a shape lies.
[[gnu::always_inline]] inline Int32 RoundPos(double x) {
    return Round(x < -1073741824.0 ? -1073741824.0 : x > 1073741824.0 ? 1073741824.0 : x);
}

// Round(x - 0.4999999701976776): the floor of the drawing formulas.
inline Int32 FloorS(double x) { return Round(x - 0.4999999701976776); }

// Coverage-to-opacity tables: entry j of table i is Round(256 * (j/256)^e),
// e = 1, 5/6, 2/3, 1/2.
extern Int32 GammaTables[4][257]; // built once at start-up, read-only afterwards
inline const Int32* GammaTable(Int32 i) { return GammaTables[std::clamp(i, 0, 3)]; }

// ---- Fills, frames, gradients and alpha passes ----
void FillRect(const TSurface& s, TRect r, TPixel color, Int32 opacity);
void PlotClipped(const TSurface& s, Int32 x, Int32 y, TPixel color);
void MakeOpaque(const TSurface& s, TRect r);
void FrameRect(const TSurface& s, const TRect& r, TPixel color, Int32 opacity, Int32 thickness);
void FillOutside(const TSurface& s, const TRect& r, TPixel color, Int32 opacity);
void BevelRect(const TSurface& s, const TRect& r, TPixel light, TPixel dark, Int32 opacity);
void FrameAndFill(const TSurface& s, const TRect& r, TPixel frame, TPixel fill, Int32 opacity, Int32 thickness);
// Leaves in s.DitherX/Y the dither origin that the bitmap keeps afterwards.
void GradientRect(TSurface& s, const TRect& r, TPixel c1, TPixel c2, Int32 opacity, Byte flags);
void GradientRectEx(const TSurface& s, TRect r, TPixel a, TPixel b, TPixel c, Int32 patternType);
void FillRectF(const TSurface& s, Single l, Single t, Single r, Single b, TPixel color, Int32 opacity, Int32 curve);
void MultiplyRect(const TSurface& s, TRect r, Single factor);
void PremultiplyRect(const TSurface& s, const TRect& r);
void UnpremultiplyRect(const TSurface& s, const TRect& r);

// ---- Waveform columns and the anti-aliased line ----
extern const Single WaveStyleWidths[5];
struct TWaveSpan {
    Single PrevTop = 0, Top = 0, PrevBottom = 0, Bottom = 0, LastLow = 0, LastHigh = 0;
    // Inline: the drawers advance it once or twice per pixel column.
    void Update(Single a, Single b, Int32 style, Int32 flags) {
        const Single lo = std::min(a, b), hi = std::max(a, b);
        const bool first = (flags & 1) != 0;
        if (first) {
            Top = lo;
            Bottom = hi;
        } else {
            PrevTop = Top;
            PrevBottom = Bottom;
            if (flags & 2) {
                Top = lo;
                Bottom = hi;
            } else {
                Top = std::min(lo, LastLow);
                Bottom = std::max(hi, LastHigh);
            }
        }
        // Styles outside -1..3 take the nearest style.
        Single d = WaveStyleWidths[std::clamp(style, -1, 3) + 1];
        if (d < 0) d = (Bottom > Top) ? std::max(d, (Top - Bottom) * 0.5f) : 0.0f;
        Top -= d;
        Bottom += d;
        if (first) {
            PrevTop = Top;
            PrevBottom = Bottom;
        }
        LastLow = lo;
        LastHigh = hi;
    }
};
void DrawWaveColumn(const TSurface& s, Int32 x, Single t1, Single t2, Single b1, Single b2, TPixel color,
                    Int32 gamma, Int32 opacity);
// Waveform columns as DrawWaveColumn draws them one after another, with each
// column's rows written once: a column's draws are held until a draw for a
// third column comes, the column holds MaxDraws or Flush runs, and then every
// row is blended by each of them in turn. A draw reads and writes its own
// column only, so the order in which columns go out changes nothing.
class TWaveColumns {
  public:
    TWaveColumns(const TSurface& s, TPixel color, Int32 gamma);
    TWaveColumns(const TWaveColumns&) = delete;
    TWaveColumns& operator=(const TWaveColumns&) = delete;
    ~TWaveColumns() { Flush(); }
    // DrawWaveColumn (s, x, t1, t2, b1, b2, color, gamma, opacity), held.
    void Draw(Int32 x, Single t1, Single t2, Single b1, Single b2, Int32 opacity);
    // The same span into column x at opacity and into x + 1 at nextOpacity.
    void Draw(Int32 x, Single t1, Single t2, Single b1, Single b2, Int32 opacity, Int32 nextOpacity);
    // Those draws one after another, handed over together: a drawer with
    // hundreds of them to a bitmap saves a call each.
    struct TStep {
        Int32 X;
        Single T1, T2, B1, B2;
        Int32 Opacity, NextOpacity;
    };
    void Draw(const TStep* Steps, Int32 N);
    void Flush();

    static constexpr Int32 MaxDraws = 4;
    // One draw made ready: its rows (clipped), its ramps, a run of rows
    // where both ramps are full (empty when Fa > Fb) and its opacity.
    struct TDraw {
        Int32 Y0, Y1, Fa, Fb, Opacity;
        double T1, B2, Tk, Bk;
    };

  private:
    struct TColumn {
        Int32 X = 0, N = 0;
        TDraw D[MaxDraws];
    };
    TSurface S;
    TPixel Color;
    Int32 Gamma;
    bool Direct;
    TColumn Held[2];
    void Hold(Int32 x, const TDraw& P, Int32 opacity);
    void DrawPair(Int32 x, Single t1, Single t2, Single b1, Single b2, Int32 opacity, Int32 nextOpacity);
    bool PairDrawn(Int32 x, Int32 opacity, Int32 nextOpacity, bool& here, bool& next) const;
    void HoldPair(Int32 x, const TDraw& P, bool here, bool next, Int32 opacity, Int32 nextOpacity);
};
void LineAA(const TSurface& s, Single x1, Single y1, Single x2, Single y2, Single halfWidth, TPixel color,
            Cardinal flags, Single sharpness);
// Chooses the line's pixel loop for 32-bit surfaces in the normal pen mode:
// 0 SSE2, 1 AVX, 2 AVX2 (unit start-up: the widest the processor and system
// have); all give the same pixels.
void InitLineKernels(Int32 Level);
Int32 LineKernelLevel();
// The same for the oscilloscope's columns on such surfaces: AVX2 when the
// processor and system have it.
void InitColumnKernels(bool HaveAvx2);
bool ColumnKernelsUseAvx2();

// ---- Discs, rings, glows and rounded rectangles ----
void Disc(const TSurface& s, Single x, Single y, Single inner, Single radius, TPixel color, Single opacity);
void DiscPixels(const TSurface& s, Single x, Single y, Single inner, Single radius, TPixel color, Single opacity);
void DiscSpans(const TSurface& s, Single x, Single y, Single inner, Single radius, TPixel color, Single opacity);
void DiscSubpixel(TSurface& s, Single x, Single y, Single inner, Single radius, TPixel color, Single opacity);
void FillRoundRect(TSurface& s, const TRect& r, Int32 radius, TPixel color, Int32 opacity, bool tl, bool tr,
                   bool bl, bool br);
void FrameRoundRect(TSurface& s, const TRect& r, Int32 radius, Int32 thickness, TPixel color, Int32 opacity,
                    bool tl, bool tr, bool bl, bool br);
void GradientRoundRect(TSurface& s, const TRect& r, Int32 radius, TPixel c1, TPixel c2, Int32 opacity, bool tl,
                       bool tr, bool bl, bool br);
void Glow(const TSurface& s, Single x, Single y, Single innerRadius, Single outerRadius, TPixel color,
          Single opacity, Single falloff);
void GlowRing(const TSurface& s, Single x, Single y, Single radius, Single aspect, TPixel color, Single opacity,
              Single falloff);
void Ring(const TSurface& s, Single x, Single y, Single inner, Single outer, TPixel color, Single opacity,
          bool steep);
void Arc(const TSurface& s, Single x, Single y, Single inner, Single radius, TPixel color, Single opacity,
         Int32 lobes, Byte flags, Single angle, Single ringFreq, Single ringDepth, Single bias);

} // namespace raster

// The library's names for the shared tables and the span state.
using raster::GammaTables;
using raster::TWaveSpan;
using raster::WaveStyleWidths;
