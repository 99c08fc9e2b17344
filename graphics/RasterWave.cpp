// portable: the coverage tables, the waveform span state, the anti-aliased column
// span of the oscilloscope and the anti-aliased thick line.
#include "RasterSurface.h"

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace raster {

Int32 GammaTables[4][257];

namespace {
struct TGammaInit {
    TGammaInit() {
        static const double e[4] = {1.0, 5.0 / 6.0, 2.0 / 3.0, 0.5};
        for (Int32 i = 0; i < 4; ++i) {
            for (Int32 j = 0; j < 257; ++j) GammaTables[i][j] = Round(256.0 * std::pow(j / 256.0, e[i]));
            GammaTables[i][256] = 256;
        }
    }
} gammaInit;
} // namespace

const Single WaveStyleWidths[5] = {-0.25f, -0.125f, 0.0f, 0.125f, 0.25f};

namespace {

using TDraw = TWaveColumns::TDraw;

// Spans of at least this many rows look for their run of full rows; on
// shorter ones weighing every row costs less than the search.
constexpr Int32 LongSpan = 12;

// The rows and ramps of a span, whatever its column and opacity; false
// when it draws nothing.
// Inline: where it is called the draw goes on to be held, and a copy of it
// read back from memory just written field by field stalls on each read.
[[gnu::always_inline]] inline bool PrepareSpan(const TSurface& s, Single t1, Single t2, Single b1, Single b2,
                                               TDraw& P) {
    // Silent or broken audio can hand NaN or infinities down: draw nothing then.
    if (!std::isfinite(t1) || !std::isfinite(t2) || !std::isfinite(b1) || !std::isfinite(b2)) return false;
    // The ends in order: t1 <= t2, b1 >= b2.
    const Single lo = t2 < t1 ? t2 : t1, hi = t2 < t1 ? t1 : t2;
    const Single bl = b1 < b2 ? b1 : b2, bh = b1 < b2 ? b2 : b1;
    t1 = lo, t2 = hi, b1 = bh, b2 = bl;
    Int32 y0 = FloorS(t1);
    Int32 y1 = Round(double(b1) + 0.4999999701976776);
    if (y0 >= s.Clip.Bottom || y1 < s.Clip.Top) return false;
    P.Y0 = y0 = std::max(y0, s.Clip.Top);
    P.Y1 = y1 = std::min(y1, s.Clip.Bottom - 1);
    if (y0 > y1) return false;
    P.T1 = t1;
    P.B2 = b2;
    P.Tk = 256.0 / (double(t2) - t1 + 1.0);
    P.Bk = 1.0 / (double(b1) - b2 + 1.0);
    P.Fa = y1 + 1;
    P.Fb = y1;
    if (y1 - y0 + 1 < LongSpan) return true;
    // Both ramps only grow towards the middle, so the full rows are one run.
    // Any part of it will do, since its rows get the weight they would get
    // one by one: from the first row at or after t2 that the top ramp's own
    // expression finds full, to the last row at or before b2, where the
    // bottom ramp is 1 less a product of at most 0.
    const double ta = std::min(std::max(double(t2), double(y0)), double(y1) + 1.0);
    Int32 fa = Int32(ta);
    fa += fa < ta;
    while (fa <= y1 && (fa - P.T1 + 1.0) * P.Tk < 256.0) ++fa;
    const double tb = std::min(std::max(double(b2), double(y0) - 1.0), double(y1));
    Int32 fb = Int32(tb);
    fb -= fb > tb;
    P.Fa = fa;
    P.Fb = fb;
    return true;
}

inline bool ColumnDrawn(const TSurface& s, Int32 x, Int32 opacity) {
    return s.Drawable() && x >= s.Clip.Left && x < s.Clip.Right && opacity > 0;
}

// p + floor((c - p) m / 4096) per 16-bit lane, m of 0..4096: the upper half
// of (16 (c - p)) m. Stays between p and c. With m = 16 a it is
// p + floor((c - p) a / 256) for a weight a of 0..256.
inline __m128i WeighTowards(__m128i p16, __m128i c16, __m128i m) {
    return _mm_add_epi16(p16, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(c16, p16), 4), m));
}
// The same in sixteen lanes.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i WeighTowards8(__m256i p16, __m256i c16, __m256i m) {
    return _mm256_add_epi16(p16, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(c16, p16), 4), m));
}
inline __m128i LoadPixel16(const Byte* p) {
    Int32 v;
    std::memcpy(&v, p, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), _mm_setzero_si128());
}
inline void StorePixel16(Byte* p, __m128i v16) {
    const Int32 v = _mm_cvtsi128_si32(_mm_packus_epi16(v16, v16));
    std::memcpy(p, &v, 4);
}

// A draw's numbers in both halves of a register, for two rows a step.
struct TPairDraw {
    __m128d T1, B2, Tk, Bk, Op;
    __m128i Full; // the weight of its full rows, 16 opacity, in every lane
    Int32 Y0, Y1, Fa, Fb, Opacity;
};

// Draw D's weights (0..4096) of rows y and y + 1 (vy holds both) in the
// lanes of their pixels, 0 outside its rows: m = Round(top bottom opacity /
// 16), or with a table (g[Round(top bottom)] opacity) div 16, with top and
// bottom the ramps held to 0..256 and 0..1, in the same double arithmetic as
// one row at a time.
inline __m128i PairWeights(const TPairDraw& D, Int32 y, __m128d vy, const Int32* g, bool plain) {
    const __m128d one = _mm_set1_pd(1.0), zero = _mm_setzero_pd(), big = _mm_set1_pd(6755399441055744.0);
    __m128d top = _mm_mul_pd(_mm_add_pd(_mm_sub_pd(vy, D.T1), one), D.Tk);
    __m128d bot = _mm_sub_pd(one, _mm_mul_pd(_mm_sub_pd(vy, D.B2), D.Bk));
    top = _mm_min_pd(_mm_max_pd(top, zero), _mm_set1_pd(256.0));
    bot = _mm_min_pd(_mm_max_pd(bot, zero), one);
    const __m128d tb = _mm_mul_pd(top, bot);
    __m128i w;
    if (plain) {
        const __m128d m = _mm_mul_pd(_mm_mul_pd(tb, D.Op), _mm_set1_pd(1.0 / 16));
        w = _mm_cvttpd_epi32(_mm_sub_pd(_mm_add_pd(m, big), big));
    } else {
        const __m128i cov = _mm_cvttpd_epi32(_mm_sub_pd(_mm_add_pd(tb, big), big));
        const Int32 m0 = (g[_mm_cvtsi128_si32(cov)] * D.Opacity) >> 4;
        const Int32 m1 = (g[_mm_cvtsi128_si32(_mm_srli_si128(cov, 4))] * D.Opacity) >> 4;
        w = _mm_unpacklo_epi32(_mm_cvtsi32_si128(m0), _mm_cvtsi32_si128(m1));
    }
    // A pair that reaches past the draw's first or last row: 0 for the row
    // outside (its ramps are held, so its weight above is a number).
    if (y < D.Y0 || y >= D.Y1) w = _mm_and_si128(w, _mm_setr_epi32(y >= D.Y0 ? -1 : 0, y < D.Y1 ? -1 : 0, 0, 0));
    w = _mm_packs_epi32(w, w);
    w = _mm_unpacklo_epi16(w, w);
    return _mm_unpacklo_epi32(w, w);
}

// The rows of column x on a 32-bit surface in the normal pen mode, each
// blended by the draws in their order: p + floor((c - p) m / 4096) per byte
// for each, which leaves p at m = 0 and gives c at m = 4096. A row that one
// draw sets to the colour (its full rows at full opacity) ends as the
// colour whatever the others do, since blending c over c gives c.
void WriteColumn(const TSurface& s, Int32 x, const TDraw* Draws, Int32 n, TPixel color, const Int32* g, bool plain) {
    TPairDraw d[TWaveColumns::MaxDraws];
    // The runs of solid rows, by their first row.
    Int32 sa[TWaveColumns::MaxDraws], sb[TWaveColumns::MaxDraws], ns = 0;
    Int32 y0 = INT32_MAX, y1 = INT32_MIN;
    for (Int32 k = 0; k < n; ++k) {
        const TDraw& P = Draws[k];
        d[k] = {_mm_set1_pd(P.T1), _mm_set1_pd(P.B2), _mm_set1_pd(P.Tk), _mm_set1_pd(P.Bk),
                _mm_set1_pd(double(P.Opacity)),
                _mm_set1_epi16(Int16(16 * P.Opacity)), P.Y0, P.Y1, P.Fa, P.Fb, P.Opacity};
        y0 = std::min(y0, P.Y0);
        y1 = std::max(y1, P.Y1);
        if (P.Opacity == 256 && P.Fa <= P.Fb) {
            Int32 i = ns++;
            for (; i > 0 && sa[i - 1] > P.Fa; --i) {
                sa[i] = sa[i - 1];
                sb[i] = sb[i - 1];
            }
            sa[i] = P.Fa;
            sb[i] = P.Fb;
        }
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i c16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(Int32(color)), zero);
    const __m128i cc = _mm_unpacklo_epi64(c16, c16);
    const Int64 stride = s.Stride;
    Byte* p = s.At(x, y0);
    Int32 y = y0, si = 0;
    while (y <= y1) {
        while (si < ns && sb[si] < y) ++si;
        if (si < ns && sa[si] <= y) {
            // A solid run, joined with the runs that overlap or touch it.
            Int32 e = sb[si];
            for (Int32 j = si + 1; j < ns && sa[j] <= e + 1; ++j) e = std::max(e, sb[j]);
            for (; y <= e; ++y, p += stride)
                std::memcpy(p, &color, 4); // bytes in ByteOf order
            continue;
        }
        // Rows up to the next solid run, two a step; a last one alone reads
        // and writes only its own pixel.
        const Int32 e = si < ns ? sa[si] - 1 : y1;
        __m128d vy = _mm_setr_pd(double(y), double(y) + 1.0);
        for (; y <= e; y += 2, p += 2 * stride, vy = _mm_add_pd(vy, _mm_set1_pd(2.0))) {
            const bool pair = y < e;
            Int32 v0, v1 = 0;
            std::memcpy(&v0, p, 4);
            if (pair) std::memcpy(&v1, p + stride, 4);
            __m128i p16 = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(v0), _mm_cvtsi32_si128(v1)), zero);
            for (Int32 k = 0; k < n; ++k) {
                const TPairDraw& D = d[k];
                if (y + 1 < D.Y0 || y > D.Y1) continue;
                const __m128i m = y >= D.Fa && y + 1 <= D.Fb ? D.Full : PairWeights(D, y, vy, g, plain);
                p16 = WeighTowards(p16, cc, m);
            }
            const __m128i r = _mm_packus_epi16(p16, zero);
            v0 = _mm_cvtsi128_si32(r);
            std::memcpy(p, &v0, 4);
            if (pair) {
                v1 = _mm_cvtsi128_si32(_mm_srli_si128(r, 4));
                std::memcpy(p + stride, &v1, 4);
            }
        }
        // A last row alone stepped one too far.
        if (y > e + 1) {
            y = e + 1;
            p -= stride;
        }
    }
}

// A draw's numbers for four rows at a time.
struct TQuadDraw {
    __m256d T1, Tk, B2, Bk, Op; // Op: the opacity / 16 (plain) or the opacity
    __m128i Y0, Y1;             // the rows it draws in the part being written
};

// Four pixels of a column's rows (the lanes of px and rows) after the n
// draws, in AVX2: each row's weight from the same double operations as
// PairWeights (its opacity / 16 taken at once, the same product since a
// power of two scales without rounding; rounded to a whole number under the
// default mode as Round does), each pixel blended by the draws in their
// order as in WriteColumn. Rows outside a draw get the weight 0, which
// leaves the pixel as it is, so a group takes every draw without a branch
// on where the draw starts and ends.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i ColumnGroupAvx2(__m128i px, __m128i rows,
                                                                         const TQuadDraw* D, Int32 n, __m256i c16,
                                                                         const Int32* g, bool plain) {
    const __m256d one = _mm256_set1_pd(1.0), zero = _mm256_setzero_pd(), most = _mm256_set1_pd(256.0);
    // Each pixel's weight over its four channels: pixels 0, 1 in the low
    // half, 2, 3 in the high half.
    const __m256i spread = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 8, 9, 8, 9, 8, 9, 8, 9,
                                            12, 13, 12, 13, 12, 13, 12, 13);
    __m256i p16 = _mm256_cvtepu8_epi16(px);
    const __m256d vy = _mm256_cvtepi32_pd(rows);
    for (Int32 k = 0; k < n; ++k) {
        __m256d top = _mm256_mul_pd(_mm256_add_pd(_mm256_sub_pd(vy, D[k].T1), one), D[k].Tk);
        __m256d bot = _mm256_sub_pd(one, _mm256_mul_pd(_mm256_sub_pd(vy, D[k].B2), D[k].Bk));
        top = _mm256_min_pd(_mm256_max_pd(top, zero), most);
        bot = _mm256_min_pd(_mm256_max_pd(bot, zero), one);
        const __m256d tb = _mm256_mul_pd(top, bot);
        __m128i w;
        if (plain) {
            w = _mm256_cvtpd_epi32(_mm256_mul_pd(tb, D[k].Op));
        } else {
            const __m128i cov = _mm256_cvtpd_epi32(tb);
            w = _mm_srli_epi32(_mm_mullo_epi32(_mm_i32gather_epi32(g, cov, 4), _mm256_castsi256_si128(
                                                                                 _mm256_castpd_si256(D[k].Op))),
                               4);
        }
        // Only the draw's own rows (its ramps are held, so outside them the
        // weight above is a number).
        w = _mm_andnot_si128(_mm_or_si128(_mm_cmplt_epi32(rows, D[k].Y0), _mm_cmpgt_epi32(rows, D[k].Y1)), w);
        const __m256i m16 = _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(w), spread);
        p16 = WeighTowards8(p16, c16, m16);
    }
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(p16, p16), 0x08));
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m128i FourRows(Int32 y) {
    return _mm_add_epi32(_mm_set1_epi32(y), _mm_setr_epi32(0, 1, 2, 3));
}

inline Int32 LoadPixel(const Byte* p) {
    Int32 v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void StorePixel(Byte* p, Int32 v) { std::memcpy(p, &v, 4); }
// The pixels of four rows of a column, at p0 .. p3, in the lanes of one register.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i LoadFour(const Byte* p0, const Byte* p1, const Byte* p2,
                                                                  const Byte* p3) {
    __m128i px = _mm_cvtsi32_si128(LoadPixel(p0));
    px = _mm_insert_epi32(px, LoadPixel(p1), 1);
    px = _mm_insert_epi32(px, LoadPixel(p2), 2);
    return _mm_insert_epi32(px, LoadPixel(p3), 3);
}
[[gnu::target("avx2"), gnu::always_inline]] inline void StoreFour(Byte* p0, Byte* p1, Byte* p2, Byte* p3, __m128i v) {
    StorePixel(p0, _mm_cvtsi128_si32(v));
    StorePixel(p1, _mm_extract_epi32(v, 1));
    StorePixel(p2, _mm_extract_epi32(v, 2));
    StorePixel(p3, _mm_extract_epi32(v, 3));
}

// Rows a .. b of column x four a step, the draws held to those rows. Where
// the bitmap goes on far enough a last step of fewer rows also reads and
// writes the rows past b, which keep their pixels; near the bitmap's end it
// touches only its own.
[[gnu::target("avx2"), gnu::always_inline]] inline void ColumnRowsAvx2(const TSurface& s, Int32 x, Int32 a, Int32 b,
                                                                     TQuadDraw* D, const TDraw* Draws, Int32 n,
                                                                     __m256i c16, const Int32* g, bool plain) {
    for (Int32 k = 0; k < n; ++k) {
        D[k].Y0 = _mm_set1_epi32(std::max(Draws[k].Y0, a));
        D[k].Y1 = _mm_set1_epi32(std::min(Draws[k].Y1, b));
    }
    const Int64 stride = s.Stride;
    Byte* p = s.At(x, a);
    Int32 y = a;
    const Int32 whole = std::min(b, s.Bounds.Bottom - 4); // the last first row of four in the bitmap
    for (; y <= whole; y += 4, p += 4 * stride) {
        const __m128i px = LoadFour(p, p + stride, p + 2 * stride, p + 3 * stride);
        StoreFour(p, p + stride, p + 2 * stride, p + 3 * stride, ColumnGroupAvx2(px, FourRows(y), D, n, c16, g, plain));
    }
    for (; y <= b; y += 4, p += 4 * stride) {
        const Int32 r = b - y + 1;
        __m128i px = _mm_cvtsi32_si128(LoadPixel(p));
        if (r > 1) px = _mm_insert_epi32(px, LoadPixel(p + stride), 1);
        if (r > 2) px = _mm_insert_epi32(px, LoadPixel(p + 2 * stride), 2);
        if (r > 3) px = _mm_insert_epi32(px, LoadPixel(p + 3 * stride), 3);
        const __m128i out = ColumnGroupAvx2(px, FourRows(y), D, n, c16, g, plain);
        StorePixel(p, _mm_cvtsi128_si32(out));
        if (r > 1) StorePixel(p + stride, _mm_extract_epi32(out, 1));
        if (r > 2) StorePixel(p + 2 * stride, _mm_extract_epi32(out, 2));
        if (r > 3) StorePixel(p + 3 * stride, _mm_extract_epi32(out, 3));
    }
}

// The rows above and below a solid run sa .. sb of column x (at least one
// each) four a step as one list: y0 .. sa - 1, then sb + 1 .. y1. Lanes past
// the list's end take row sa, which the run's colour goes over afterwards.
[[gnu::target("avx2"), gnu::always_inline]] inline void EdgeRowsAvx2(const TSurface& s, Int32 x, Int32 y0, Int32 sa,
                                                                   Int32 sb, Int32 y1, TQuadDraw* D,
                                                                   const TDraw* Draws, Int32 n, __m256i c16,
                                                                   const Int32* g, bool plain) {
    for (Int32 k = 0; k < n; ++k) {
        D[k].Y0 = _mm_set1_epi32(Draws[k].Y0);
        D[k].Y1 = _mm_set1_epi32(Draws[k].Y1);
    }
    const Int32 above = sa - y0, m = above + y1 - sb;
    const __m128i vabove = _mm_set1_epi32(above), vm = _mm_set1_epi32(m), spare = _mm_set1_epi32(sa);
    const __m128i up = _mm_set1_epi32(y0), down = _mm_set1_epi32(sb + 1 - above);
    for (Int32 i = 0; i < m; i += 4) {
        const __m128i t = FourRows(i);
        __m128i rows = _mm_blendv_epi8(_mm_add_epi32(down, t), _mm_add_epi32(up, t), _mm_cmplt_epi32(t, vabove));
        rows = _mm_blendv_epi8(spare, rows, _mm_cmplt_epi32(t, vm));
        Byte* const p0 = s.At(x, _mm_cvtsi128_si32(rows));
        Byte* const p1 = s.At(x, _mm_extract_epi32(rows, 1));
        Byte* const p2 = s.At(x, _mm_extract_epi32(rows, 2));
        Byte* const p3 = s.At(x, _mm_extract_epi32(rows, 3));
        StoreFour(p0, p1, p2, p3, ColumnGroupAvx2(LoadFour(p0, p1, p2, p3), rows, D, n, c16, g, plain));
    }
}

// WriteColumn four rows a step in AVX2, the same pixels. The longest run of
// rows that one draw makes solid is written as the colour.
[[gnu::target("avx2")]] void WriteColumnAvx2(const TSurface& S, Int32 x, const TDraw* Draws, Int32 n, TPixel color,
                                             const Int32* g, bool plain) {
    // A copy, which the stores to the pixels cannot change: kept in registers.
    const TSurface s = S;
    TQuadDraw d[TWaveColumns::MaxDraws];
    Int32 y0 = INT32_MAX, y1 = INT32_MIN, sa = 0, sb = -1;
    for (Int32 k = 0; k < n; ++k) {
        const TDraw& P = Draws[k];
        d[k].T1 = _mm256_set1_pd(P.T1);
        d[k].Tk = _mm256_set1_pd(P.Tk);
        d[k].B2 = _mm256_set1_pd(P.B2);
        d[k].Bk = _mm256_set1_pd(P.Bk);
        d[k].Op = plain ? _mm256_set1_pd(P.Opacity / 16.0) : _mm256_castsi256_pd(_mm256_set1_epi32(P.Opacity));
        y0 = std::min(y0, P.Y0);
        y1 = std::max(y1, P.Y1);
        if (P.Opacity == 256 && P.Fb - P.Fa > sb - sa) {
            sa = P.Fa;
            sb = P.Fb;
        }
    }
    const __m256i c16 = _mm256_cvtepu8_epi16(_mm_set1_epi32(Int32(color)));
    if (sa > sb) {
        ColumnRowsAvx2(s, x, y0, y1, d, Draws, n, c16, g, plain);
        return;
    }
    // Above and below the solid run first: where they write past their own
    // rows, the run's colour goes over them.
    if (y0 < sa && sb < y1) EdgeRowsAvx2(s, x, y0, sa, sb, y1, d, Draws, n, c16, g, plain);
    else if (y0 < sa) ColumnRowsAvx2(s, x, y0, sa - 1, d, Draws, n, c16, g, plain);
    else if (sb < y1) ColumnRowsAvx2(s, x, sb + 1, y1, d, Draws, n, c16, g, plain);
    Byte* p = s.At(x, sa);
    const Int64 stride = s.Stride;
    Int32 y = sa;
    // Four rows a step: the loop's own work weighs as much as a store.
    for (; y + 3 <= sb; y += 4, p += 4 * stride) {
        std::memcpy(p, &color, 4); // bytes in ByteOf order
        std::memcpy(p + stride, &color, 4);
        std::memcpy(p + 2 * stride, &color, 4);
        std::memcpy(p + 3 * stride, &color, 4);
    }
    for (; y <= sb; ++y, p += stride) std::memcpy(p, &color, 4);
}

using TColumnRowsProc = void (*)(const TSurface&, Int32, const TDraw*, Int32, TPixel, const Int32*, bool);
TColumnRowsProc DirectColumnRows = WriteColumn;

bool DirectRows(const TSurface& s) {
    return s.BytesPerPixel == 4 && (s.PenMode < 1 || s.PenMode > 3);
}

// Any other surface: each row through the pen mode's blend.
void DrawColumnBlended(const TSurface& s, Int32 x, const TDraw& P, TPixel color, const Int32* g) {
    for (Int32 y = P.Y0; y <= P.Y1; ++y) {
        const double topRaw = (y - P.T1 + 1.0) * P.Tk;
        const double botRaw = 1.0 - (y - P.B2) * P.Bk;
        const double top = std::clamp(topRaw, 0.0, 256.0);
        const double bot = std::clamp(botRaw, 0.0, 1.0);
        const Int32 cov = std::clamp(Round(top * bot), 0, 256);
        const Int32 a = (P.Opacity * g[cov]) / 256;
        if (a > 0) BlendPixel(s, x, y, color, a);
    }
}

} // namespace

void DrawWaveColumn(const TSurface& s, Int32 x, Single t1, Single t2, Single b1, Single b2, TPixel color,
                    Int32 gamma, Int32 opacity) {
    TDraw P;
    if (!ColumnDrawn(s, x, opacity) || !PrepareSpan(s, t1, t2, b1, b2, P)) return;
    P.Opacity = std::min(opacity, 256);
    // A gamma outside 0..3 takes the nearest table, on both paths.
    const Int32* g = GammaTable(gamma);
    if (DirectRows(s)) DirectColumnRows(s, x, &P, 1, color, g, gamma <= 0);
    else DrawColumnBlended(s, x, P, color, g);
}

[[gnu::always_inline]] inline void TWaveColumns::Hold(Int32 x, const TDraw& P, Int32 opacity) {
    TColumn* c = Held[0].N > 0 && Held[0].X == x ? &Held[0] : Held[1].N > 0 && Held[1].X == x ? &Held[1] : nullptr;
    if (!c) {
        // A new column: a free place, else the one further left goes out
        // (the drawers move to the right).
        c = Held[0].N == 0 ? &Held[0] : Held[1].N == 0 ? &Held[1] : Held[0].X < Held[1].X ? &Held[0] : &Held[1];
        if (c->N > 0) {
            DirectColumnRows(S, c->X, c->D, c->N, Color, GammaTable(Gamma), Gamma <= 0);
            c->N = 0;
        }
        c->X = x;
    } else if (c->N == MaxDraws) {
        DirectColumnRows(S, c->X, c->D, c->N, Color, GammaTable(Gamma), Gamma <= 0);
        c->N = 0;
    }
    TDraw& d = c->D[c->N++];
    d = P;
    d.Opacity = opacity;
}

TWaveColumns::TWaveColumns(const TSurface& s, TPixel color, Int32 gamma)
    : S(s), Color(color), Gamma(gamma), Direct(DirectRows(s)) {}

void TWaveColumns::Draw(Int32 x, Single t1, Single t2, Single b1, Single b2, Int32 opacity) {
    if (!Direct) {
        DrawWaveColumn(S, x, t1, t2, b1, b2, Color, Gamma, opacity);
        return;
    }
    TDraw P;
    if (!ColumnDrawn(S, x, opacity) || !PrepareSpan(S, t1, t2, b1, b2, P)) return;
    Hold(x, P, std::min(opacity, 256));
}

// Whether a span goes into column x at opacity and into x + 1 at
// nextOpacity; false for neither.
[[gnu::always_inline]] inline bool TWaveColumns::PairDrawn(Int32 x, Int32 opacity, Int32 nextOpacity, bool& here,
                                                            bool& next) const {
    here = ColumnDrawn(S, x, opacity);
    next = x < INT32_MAX && ColumnDrawn(S, x + 1, nextOpacity);
    return here || next;
}
[[gnu::always_inline]] inline void TWaveColumns::HoldPair(Int32 x, const TDraw& P, bool here, bool next,
                                                           Int32 opacity, Int32 nextOpacity) {
    if (here) Hold(x, P, std::min(opacity, 256));
    if (next) Hold(x + 1, P, std::min(nextOpacity, 256));
}

[[gnu::always_inline]] inline void TWaveColumns::DrawPair(Int32 x, Single t1, Single t2, Single b1, Single b2,
                                                           Int32 opacity, Int32 nextOpacity) {
    if (!Direct) {
        DrawWaveColumn(S, x, t1, t2, b1, b2, Color, Gamma, opacity);
        DrawWaveColumn(S, x + 1, t1, t2, b1, b2, Color, Gamma, nextOpacity);
        return;
    }
    bool here, next;
    TDraw P;
    if (!PairDrawn(x, opacity, nextOpacity, here, next) || !PrepareSpan(S, t1, t2, b1, b2, P)) return;
    HoldPair(x, P, here, next, opacity, nextOpacity);
}

void TWaveColumns::Draw(Int32 x, Single t1, Single t2, Single b1, Single b2, Int32 opacity, Int32 nextOpacity) {
    DrawPair(x, t1, t2, b1, b2, opacity, nextOpacity);
}

namespace {

// Four steps' spans made ready at once: PrepareSpan's numbers, lane by lane.
struct TSpanQuad {
    double T1[4], B2[4], Tk[4], Bk[4];
    Int32 Y0[4], Y1[4], Fa[4], Fb[4], Ok[4];
};

// Round for finite values: held to the integer range, then rounded under
// the default mode as Round rounds.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i RoundFinite(__m256d x) {
    return _mm256_cvtpd_epi32(
        _mm256_min_pd(_mm256_max_pd(x, _mm256_set1_pd(-2147483648.0)), _mm256_set1_pd(2147483647.0)));
}

// PrepareSpan for steps St[0 .. 3] in AVX2, the same operations on each
// lane; Ok is 0 for a step that draws nothing.
[[gnu::target("avx2")]] void PrepareSpansAvx2(const TSurface& s, const TWaveColumns::TStep* St,
                                              TSpanQuad& Q) {
    __m128 t1 = _mm_setr_ps(St[0].T1, St[1].T1, St[2].T1, St[3].T1);
    __m128 t2 = _mm_setr_ps(St[0].T2, St[1].T2, St[2].T2, St[3].T2);
    __m128 b1 = _mm_setr_ps(St[0].B1, St[1].B1, St[2].B1, St[3].B1);
    __m128 b2 = _mm_setr_ps(St[0].B2, St[1].B2, St[2].B2, St[3].B2);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)), inf = _mm_set1_ps(INFINITY);
    auto finite = [&](__m128 v) { return _mm_cmplt_ps(_mm_and_ps(v, magnitude), inf); };
    const __m128 ok4 = _mm_and_ps(_mm_and_ps(finite(t1), finite(t2)), _mm_and_ps(finite(b1), finite(b2)));
    // The swaps of t1 > t2 and b1 < b2: minps (a, b) is a < b ? a : b,
    // maxps (a, b) a > b ? a : b.
    const __m128 lo = _mm_min_ps(t2, t1), hi = _mm_max_ps(t1, t2), bh = _mm_max_ps(b2, b1),
                 bl = _mm_min_ps(b1, b2);
    const __m256d dt1 = _mm256_cvtps_pd(lo), dt2 = _mm256_cvtps_pd(hi), db1 = _mm256_cvtps_pd(bh),
                  db2 = _mm256_cvtps_pd(bl);
    const __m128i y0 = RoundFinite(_mm256_sub_pd(dt1, _mm256_set1_pd(0.4999999701976776)));
    const __m128i y1 = RoundFinite(_mm256_add_pd(db1, _mm256_set1_pd(0.4999999701976776)));
    const __m128i top = _mm_set1_epi32(s.Clip.Top), last = _mm_set1_epi32(s.Clip.Bottom - 1);
    const __m128i Y0 = _mm_max_epi32(y0, top), Y1 = _mm_min_epi32(y1, last);
    // Nothing when the span lies below or above the clip, or is clipped away.
    const __m128i none = _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi32(y0, last), _mm_cmplt_epi32(y1, top)),
                                      _mm_cmpgt_epi32(Y0, Y1));
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d tk = _mm256_div_pd(_mm256_set1_pd(256.0), _mm256_add_pd(_mm256_sub_pd(dt2, dt1), one));
    const __m256d bk = _mm256_div_pd(one, _mm256_add_pd(_mm256_sub_pd(db1, db2), one));
    // The full run as PrepareSpan finds it, for spans of LongSpan rows and more.
    const __m256d dy0 = _mm256_cvtepi32_pd(Y0), dy1 = _mm256_cvtepi32_pd(Y1);
    const __m256d ta = _mm256_min_pd(_mm256_max_pd(dt2, dy0), _mm256_add_pd(dy1, one));
    const __m256d tb = _mm256_min_pd(_mm256_max_pd(db2, _mm256_sub_pd(dy0, one)), dy1);
    const __m256d fa = _mm256_round_pd(ta, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
    const __m128i fb = _mm256_cvttpd_epi32(_mm256_round_pd(tb, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
    const __m128i longSpan = _mm_cmpgt_epi32(_mm_sub_epi32(Y1, Y0), _mm_set1_epi32(LongSpan - 2));
    const __m128i afterLast = _mm_add_epi32(Y1, _mm_set1_epi32(1));
    _mm256_storeu_pd(Q.T1, dt1);
    _mm256_storeu_pd(Q.B2, db2);
    _mm256_storeu_pd(Q.Tk, tk);
    _mm256_storeu_pd(Q.Bk, bk);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Q.Y0), Y0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Q.Y1), Y1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Q.Fa),
                     _mm_blendv_epi8(afterLast, _mm256_cvttpd_epi32(fa), longSpan));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Q.Fb), _mm_blendv_epi8(Y1, fb, longSpan));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Q.Ok), _mm_andnot_si128(none, _mm_castps_si128(ok4)));
    // A first row past t2 that the top ramp's own expression does not find
    // full (t2 a whole number, or a span of more rows than a double tells
    // apart): on from there one row at a time.
    const __m256d notFull = _mm256_cmp_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_sub_pd(fa, dt1), one), tk),
                                          _mm256_set1_pd(256.0), _CMP_LT_OQ);
    const __m256d inside = _mm256_cmp_pd(fa, dy1, _CMP_LE_OQ);
    const Int32 redo =
        _mm256_movemask_pd(_mm256_and_pd(notFull, inside)) & _mm_movemask_ps(_mm_castsi128_ps(longSpan));
    if (redo == 0) return;
    for (Int32 j = 0; j < 4; ++j) {
        if (!(redo & (1 << j))) continue;
        Int32 a = Q.Fa[j];
        while (a <= Q.Y1[j] && (a - Q.T1[j] + 1.0) * Q.Tk[j] < 256.0) ++a;
        Q.Fa[j] = a;
    }
}

} // namespace

void TWaveColumns::Draw(const TStep* Steps, Int32 N) {
    Int32 i = 0;
    if (Direct && DirectColumnRows == WriteColumnAvx2) {
        TSpanQuad Q;
        for (; i + 4 <= N; i += 4) {
            PrepareSpansAvx2(S, Steps + i, Q);
            for (Int32 j = 0; j < 4; ++j) {
                const TStep& d = Steps[i + j];
                bool here, next;
                if (!PairDrawn(d.X, d.Opacity, d.NextOpacity, here, next) || !Q.Ok[j]) continue;
                TDraw P;
                P.Y0 = Q.Y0[j], P.Y1 = Q.Y1[j], P.Fa = Q.Fa[j], P.Fb = Q.Fb[j];
                P.T1 = Q.T1[j], P.B2 = Q.B2[j], P.Tk = Q.Tk[j], P.Bk = Q.Bk[j];
                HoldPair(d.X, P, here, next, d.Opacity, d.NextOpacity);
            }
        }
    }
    for (; i < N; ++i) {
        const TStep& d = Steps[i];
        DrawPair(d.X, d.T1, d.T2, d.B1, d.B2, d.Opacity, d.NextOpacity);
    }
}

void TWaveColumns::Flush() {
    for (TColumn& c : Held) {
        if (c.N > 0) DirectColumnRows(S, c.X, c.D, c.N, Color, GammaTable(Gamma), Gamma <= 0);
        c.N = 0;
    }
}

namespace {

// A line made ready for its rows: the end points after shortening, the
// rows' column ranges and the coverage constants.
struct TLineRows {
    double X1, Y1, X2, Y2, Dx, Dy, Len2, HW, Level; // Level = 256 x sharpness
    double K, X0, Span;                               // the band's edges when not flat
    bool Flat;
    Int32 FlatL, FlatR;
    TRect Box;
    float Full;
    TPixel Color;
    // The columns a..b of row y; false when it has none.
    // Inlined also into the loops built for wider instruction sets.
    [[gnu::always_inline]] bool Columns(Int32 y, Int32& a, Int32& b) const {
        if (Flat) {
            a = FlatL;
            b = FlatR;
        } else {
            const double xs = X0 + y * K;
            a = Round(xs);
            b = Round(xs + Span);
        }
        a = std::max(a, Box.Left);
        b = std::min(b, Box.Right - 1);
        return a <= b;
    }
};

// The four pixels at q blended with the colour at the weights w01 (pixels 0
// and 1) and w23 (2 and 3), each 0..4096 in the four 16-bit channel lanes of
// its pixel: p + floor((c - p) w / 4096) per byte, which is the colour itself
// at 4096 and leaves the pixel as it was at 0. Only the first m (1..4) pixels
// are read and written when the group runs past the clip's right edge;
// otherwise the lanes past the row's end (weight 0) are written back as they
// were.
[[gnu::always_inline]] inline void BlendFourSpread(Byte* q, __m128i w01, __m128i w23, __m128i c16x2, Int32 m,
                                                   bool whole) {
    const __m128i z = _mm_setzero_si128();
    alignas(16) Byte q4[16] = {};
    Byte* r = q;
    if (!whole) {
        for (Int32 i = 0; i < m; ++i) std::memcpy(q4 + 4 * i, q + 4 * i, 4);
        r = q4;
    }
    const __m128i pv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
    const __m128i r0 = WeighTowards(_mm_unpacklo_epi8(pv, z), c16x2, w01);
    const __m128i r1 = WeighTowards(_mm_unpackhi_epi8(pv, z), c16x2, w23);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(r), _mm_packus_epi16(r0, r1));
    if (!whole)
        for (Int32 i = 0; i < m; ++i) std::memcpy(q + 4 * i, q4 + 4 * i, 4);
}

// The same at the weights w (0..256 in 32-bit lanes).
inline void BlendFour(Byte* q, __m128i w, __m128i c16x2, Int32 m, bool whole) {
    w = _mm_slli_epi32(w, 4); // 0..4096
    const __m128i w16 = _mm_packs_epi32(w, w);
    const __m128i ww = _mm_unpacklo_epi16(w16, w16);
    BlendFourSpread(q, _mm_unpacklo_epi32(ww, ww), _mm_unpackhi_epi32(ww, ww), c16x2, m, whole);
}

// The rows four pixels a step in SSE2 doubles, any surface. Each lane's
// distance takes the same operations in the same order as one pixel at a
// time (no fused steps), so every pixel gets the value it always got.
void LineRowsSse2(const TSurface& s, const TLineRows& L) {
    const bool direct = DirectRows(s);
    const __m128i c16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(Int32(L.Color)), _mm_setzero_si128());
    const __m128i c16x2 = _mm_unpacklo_epi64(c16, c16);
    const __m128d vX1 = _mm_set1_pd(L.X1), vX2 = _mm_set1_pd(L.X2), vdx = _mm_set1_pd(L.Dx), vdy = _mm_set1_pd(L.Dy);
    const __m128d vlen2 = _mm_set1_pd(L.Len2), zero = _mm_setzero_pd(), two = _mm_set1_pd(2.0);
    const __m128d kv = _mm_set1_pd(L.Level), hw = _mm_set1_pd(L.HW);
    const __m128 lo = _mm_setzero_ps(), hi = _mm_set1_ps(256.0f), fullv = _mm_set1_ps(L.Full);
    const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
    for (Int32 y = L.Box.Top; y < L.Box.Bottom; ++y) {
        Int32 a, b;
        if (!L.Columns(y, a, b)) continue;
        const double py = y - L.Y1, qy = y - L.Y2;
        const __m128d vpy = _mm_set1_pd(py), pydy = _mm_mul_pd(vpy, vdy);
        const __m128d pypy = _mm_mul_pd(vpy, vpy), qyqy = _mm_set1_pd(qy * qy);
        // The squared distance of two columns: to the foot point where
        // 0 < t <= len2, else to the nearer end.
        auto two2 = [&](__m128d col) {
            const __m128d px = _mm_sub_pd(col, vX1);
            const __m128d t = _mm_add_pd(_mm_mul_pd(px, vdx), pydy);
            const __m128d qx = _mm_sub_pd(col, vX2);
            const __m128d e1 = _mm_add_pd(_mm_mul_pd(px, px), pypy), e2 = _mm_add_pd(_mm_mul_pd(qx, qx), qyqy);
            // std::min(e1, e2): e2 only where it is the smaller
            const __m128d ends = _mm_min_pd(e2, e1);
            const __m128d inside = _mm_and_pd(_mm_cmpgt_pd(t, zero), _mm_cmple_pd(t, vlen2));
            const __m128d f = _mm_div_pd(t, vlen2);
            const __m128d ex = _mm_sub_pd(px, _mm_mul_pd(f, vdx)), ey = _mm_sub_pd(vpy, _mm_mul_pd(f, vdy));
            const __m128d along = _mm_add_pd(_mm_mul_pd(ex, ex), _mm_mul_pd(ey, ey));
            return _mm_or_pd(_mm_and_pd(inside, along), _mm_andnot_pd(inside, ends));
        };
        for (Int32 x = a; x <= b; x += 4) {
            const __m128d c01 = _mm_cvtepi32_pd(_mm_setr_epi32(x, x + 1, 0, 0)), c23 = _mm_add_pd(c01, two);
            const __m128 d = _mm_sqrt_ps(_mm_movelh_ps(_mm_cvtpd_ps(two2(c01)), _mm_cvtpd_ps(two2(c23))));
            const Int32 m = std::min(4, b - x + 1);
            if (!direct) {
                alignas(16) float dist[4];
                _mm_store_ps(dist, d);
                for (Int32 i = 0; i < m; ++i) {
                    const float v0 = std::min(float(L.Level * (L.HW - dist[i])), L.Full);
                    const Int32 v = Round(v0);
                    if (v >= 256) PlotPixel(s, x + i, y, L.Color);
                    else if (v > 0) BlendPixel(s, x + i, y, L.Color, v);
                }
                continue;
            }
            const __m128 l01 = _mm_cvtpd_ps(_mm_mul_pd(kv, _mm_sub_pd(hw, _mm_cvtps_pd(d))));
            const __m128 l23 = _mm_cvtpd_ps(_mm_mul_pd(kv, _mm_sub_pd(hw, _mm_cvtps_pd(_mm_movehl_ps(d, d)))));
            // min(level, full) held to 0..256 and rounded under the default
            // mode, as Round does: the same weights as the rounding of the
            // unheld value (at most 0 leaves the pixel, 256 and more the
            // colour)
            const __m128 v0 = _mm_min_ps(_mm_max_ps(_mm_min_ps(_mm_movelh_ps(l01, l23), fullv), lo), hi);
            const __m128i w = _mm_and_si128(_mm_cvtps_epi32(v0), _mm_cmplt_epi32(lane, _mm_set1_epi32(m)));
            BlendFour(s.At(x, y), w, c16x2, m, x + 3 < s.Clip.Right);
        }
    }
}

// The same pixels in AVX doubles, four lanes to a register, for 32-bit
// surfaces in the normal pen mode: the same operations on each lane.
struct TLineConstsAvx {
    __m256d X1, X2, Dx, Dy, Len2, Zero, Level, HW;
    __m128 Lo, Hi, Full;
    __m128i Lane;
};
// The weights of four pixels from their squared distances: the chain of the
// pixel-at-a-time arithmetic (float distance, level in doubles, held to
// min(level, full) and 0..256, rounded under the default mode), lane by lane.
[[gnu::target("avx"), gnu::always_inline]] inline __m128i WeightsAvx(__m256d d2, __m256d level, __m256d hw, __m128 lo,
                                                                   __m128 hi, __m128 full) {
    const __m128 d = _mm_sqrt_ps(_mm256_cvtpd_ps(d2));
    const __m128 l = _mm256_cvtpd_ps(_mm256_mul_pd(level, _mm256_sub_pd(hw, _mm256_cvtps_pd(d))));
    return _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(_mm_min_ps(l, full), lo), hi));
}

// The squared distance of four pixels of a row from their column terms px,
// px Dx, px px and qx qx and the row's py, py Dy, py py and qy qy: to the foot
// point where 0 < t <= len2, else to the nearer end.
[[gnu::target("avx"), gnu::always_inline]] inline __m256d SquaredDistAvx(const TLineConstsAvx& C, __m256d px,
                                                                       __m256d pxdx, __m256d pxpx, __m256d qxqx,
                                                                       __m256d vpy, __m256d pydy, __m256d pypy,
                                                                       __m256d qyqy) {
    const __m256d t = _mm256_add_pd(pxdx, pydy);
    const __m256d e1 = _mm256_add_pd(pxpx, pypy);
    const __m256d e2 = _mm256_add_pd(qxqx, qyqy);
    const __m256d ends = _mm256_min_pd(e2, e1); // std::min(e1, e2)
    const __m256d inside =
        _mm256_and_pd(_mm256_cmp_pd(t, C.Zero, _CMP_GT_OS), _mm256_cmp_pd(t, C.Len2, _CMP_LE_OS));
    // The foot point costs a division: only when a lane needs it.
    if (_mm256_movemask_pd(inside) == 0) return ends;
    const __m256d f = _mm256_div_pd(t, C.Len2);
    const __m256d ex = _mm256_sub_pd(px, _mm256_mul_pd(f, C.Dx));
    const __m256d ey = _mm256_sub_pd(vpy, _mm256_mul_pd(f, C.Dy));
    const __m256d along = _mm256_add_pd(_mm256_mul_pd(ex, ex), _mm256_mul_pd(ey, ey));
    return _mm256_or_pd(_mm256_and_pd(inside, along), _mm256_andnot_pd(inside, ends));
}

[[gnu::target("avx"), gnu::always_inline]] inline __m128i GroupWeightsAvx(const TLineConstsAvx& C, const TLineRows& L,
                                                                        Int32 x, Int32 y, Int32 m) {
    const double py = y - L.Y1, qy = y - L.Y2;
    const __m256d vpy = _mm256_set1_pd(py), pydy = _mm256_mul_pd(vpy, C.Dy);
    const __m256d pypy = _mm256_mul_pd(vpy, vpy), qyqy = _mm256_set1_pd(qy * qy);
    const __m256d col = _mm256_cvtepi32_pd(_mm_add_epi32(_mm_set1_epi32(x), C.Lane));
    const __m256d px = _mm256_sub_pd(col, C.X1), qx = _mm256_sub_pd(col, C.X2);
    const __m256d d2 = SquaredDistAvx(C, px, _mm256_mul_pd(px, C.Dx), _mm256_mul_pd(px, px), _mm256_mul_pd(qx, qx),
                                      vpy, pydy, pypy, qyqy);
    return _mm_and_si128(WeightsAvx(d2, C.Level, C.HW, C.Lo, C.Hi, C.Full), _mm_cmplt_epi32(C.Lane, _mm_set1_epi32(m)));
}

// BlendFour for the AVX loops: each lane's weight spread over its pixel's
// four channels by one byte shuffle per half.
[[gnu::target("avx"), gnu::always_inline]] inline void BlendFourAvx(Byte* q, __m128i w, __m128i c16x2, Int32 m,
                                                                   bool whole) {
    w = _mm_slli_epi32(w, 4); // 0..4096
    const __m128i w01 = _mm_shuffle_epi8(w, _mm_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5));
    const __m128i w23 = _mm_shuffle_epi8(w, _mm_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
    BlendFourSpread(q, w01, w23, c16x2, m, whole);
}

// A line of no length (both ends shortened to its middle, as most of a
// vectorscope's short steps are): t is 0 at every pixel and both ends are
// the same point, so the squared distance is px px + py py, the same sum
// from squares of each column and row made once.
[[gnu::target("avx")]] void DotRowsAvx(const TSurface& S, const TLineRows& Line, Int32 a, Int32 b, __m128i c16x2) {
    // Copies, which the stores to the pixels cannot change: kept in registers.
    const TSurface s = S;
    const TLineRows L = Line;
    constexpr Int32 MaxGroups = 16;
    const Int32 n = b - a + 1, groups = (n + 3) / 4;
    const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
    alignas(32) double xx[4 * MaxGroups];
    for (Int32 g = 0; g < groups; ++g) {
        const __m256d px =
            _mm256_sub_pd(_mm256_cvtepi32_pd(_mm_add_epi32(_mm_set1_epi32(a + 4 * g), lane)), _mm256_set1_pd(L.X1));
        _mm256_store_pd(xx + 4 * g, _mm256_mul_pd(px, px));
    }
    const __m256d level = _mm256_set1_pd(L.Level), hw = _mm256_set1_pd(L.HW);
    const __m128 lo = _mm_setzero_ps(), hi = _mm_set1_ps(256.0f), full = _mm_set1_ps(L.Full);
    const __m128i lastDrawn = _mm_cmplt_epi32(lane, _mm_set1_epi32(n - 4 * (groups - 1)));
    for (Int32 y = L.Box.Top; y < L.Box.Bottom; ++y) {
        const double py = y - L.Y1;
        const __m256d yy = _mm256_set1_pd(py * py);
        for (Int32 g = 0; g < groups; ++g) {
            const Int32 x = a + 4 * g;
            const __m256d d2 = _mm256_add_pd(_mm256_load_pd(xx + 4 * g), yy);
            __m128i w = WeightsAvx(d2, level, hw, lo, hi, full);
            const Int32 m = g + 1 < groups ? 4 : n - 4 * g;
            if (m < 4) w = _mm_and_si128(w, lastDrawn);
            BlendFourAvx(s.At(x, y), w, c16x2, m, x + 3 < s.Clip.Right);
        }
    }
}

// The column terms of the squared distance, px, px Dx, px px and qx qx, of
// a box at most 64 columns wide and the seven columns a last group of eight
// may run past it, from column x0 in groups of four.
struct TColumnTerms {
    static constexpr Int32 MaxGroups = 18;
    alignas(32) double Px[4 * MaxGroups], PxDx[4 * MaxGroups], PxPx[4 * MaxGroups], QxQx[4 * MaxGroups];
    [[gnu::target("avx"), gnu::always_inline]] void Fill(const TLineConstsAvx& C, Int32 x0, Int32 groups) {
        for (Int32 g = 0; g < groups; ++g) {
            const __m256d col = _mm256_cvtepi32_pd(_mm_add_epi32(_mm_set1_epi32(x0 + 4 * g), C.Lane));
            const __m256d px = _mm256_sub_pd(col, C.X1), qx = _mm256_sub_pd(col, C.X2);
            _mm256_store_pd(Px + 4 * g, px);
            _mm256_store_pd(PxDx + 4 * g, _mm256_mul_pd(px, C.Dx));
            _mm256_store_pd(PxPx + 4 * g, _mm256_mul_pd(px, px));
            _mm256_store_pd(QxQx + 4 * g, _mm256_mul_pd(qx, qx));
        }
    }
};

// A line whose box is at most 64 columns wide (a vectorscope's stubs): the
// column terms of the squared distance, px, px Dx, px px and qx qx, made once
// per column for all the rows, each the same operation on the same values.
[[gnu::target("avx")]] void NarrowRowsAvx(const TSurface& S, const TLineRows& Line, const TLineConstsAvx& C,
                                           __m128i c16x2) {
    const TSurface s = S;
    const TLineRows L = Line;
    const Int32 x0 = L.Box.Left;
    TColumnTerms T;
    T.Fill(C, x0, (L.Box.Right - x0 + 3 + 3) / 4);
    const double *pxs = T.Px, *pxdx = T.PxDx, *pxpx = T.PxPx, *qxqx = T.QxQx;
    for (Int32 y = L.Box.Top; y < L.Box.Bottom; ++y) {
        Int32 a, b;
        if (!L.Columns(y, a, b)) continue;
        const double py = y - L.Y1, qy = y - L.Y2;
        const __m256d vpy = _mm256_set1_pd(py), pydy = _mm256_mul_pd(vpy, C.Dy);
        const __m256d pypy = _mm256_mul_pd(vpy, vpy), qyqy = _mm256_set1_pd(qy * qy);
        for (Int32 x = a; x <= b; x += 4) {
            const Int32 i = x - x0;
            const __m256d d2 = SquaredDistAvx(C, _mm256_loadu_pd(pxs + i), _mm256_loadu_pd(pxdx + i),
                                              _mm256_loadu_pd(pxpx + i), _mm256_loadu_pd(qxqx + i), vpy, pydy, pypy,
                                              qyqy);
            __m128i w = WeightsAvx(d2, C.Level, C.HW, C.Lo, C.Hi, C.Full);
            const Int32 m = std::min(4, b - x + 1);
            if (m < 4) w = _mm_and_si128(w, _mm_cmplt_epi32(C.Lane, _mm_set1_epi32(m)));
            BlendFourAvx(s.At(x, y), w, c16x2, m, x + 3 < s.Clip.Right);
        }
    }
}

// What both vector loops share: the line's constants, and the rows of a line
// too wide for the narrow loop, four pixels a step.
[[gnu::target("avx"), gnu::always_inline]] inline TLineConstsAvx LineConstsAvx(const TLineRows& L) {
    TLineConstsAvx C;
    C.X1 = _mm256_set1_pd(L.X1), C.X2 = _mm256_set1_pd(L.X2), C.Dx = _mm256_set1_pd(L.Dx);
    C.Dy = _mm256_set1_pd(L.Dy), C.Len2 = _mm256_set1_pd(L.Len2), C.Zero = _mm256_setzero_pd();
    C.Level = _mm256_set1_pd(L.Level), C.HW = _mm256_set1_pd(L.HW);
    C.Lo = _mm_setzero_ps(), C.Hi = _mm_set1_ps(256.0f), C.Full = _mm_set1_ps(L.Full);
    C.Lane = _mm_setr_epi32(0, 1, 2, 3);
    return C;
}
[[gnu::target("avx"), gnu::always_inline]] inline void WideRowsAvx(const TSurface& s, const TLineRows& L,
                                                                  const TLineConstsAvx& C, __m128i c16x2) {
    for (Int32 y = L.Box.Top; y < L.Box.Bottom; ++y) {
        Int32 a, b;
        if (!L.Columns(y, a, b)) continue;
        for (Int32 x = a; x <= b; x += 4) {
            const Int32 m = std::min(4, b - x + 1);
            BlendFourAvx(s.At(x, y), GroupWeightsAvx(C, L, x, y, m), c16x2, m, x + 3 < s.Clip.Right);
        }
    }
}
// A line of no length whose columns a..b are few enough for the dot loops
// (every row covers the same columns); false for any other line.
[[gnu::always_inline]] inline bool DotColumns(const TLineRows& L, Int32& a, Int32& b) {
    if (L.Dx != 0 || L.Dy != 0) return false;
    a = std::max(L.FlatL, L.Box.Left), b = std::min(L.FlatR, L.Box.Right - 1);
    return b - a < 64;
}

[[gnu::target("avx")]] void LineRowsAvx(const TSurface& S, const TLineRows& Line) {
    const TSurface s = S;
    const TLineRows L = Line;
    const __m128i c16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(Int32(L.Color)), _mm_setzero_si128());
    const __m128i c16x2 = _mm_unpacklo_epi64(c16, c16);
    Int32 a, b;
    if (DotColumns(L, a, b)) {
        if (a <= b) DotRowsAvx(s, L, a, b, c16x2);
        return;
    }
    const TLineConstsAvx C = LineConstsAvx(L);
    if (L.Box.Right - L.Box.Left <= 64) NarrowRowsAvx(s, L, C, c16x2);
    else WideRowsAvx(s, L, C, c16x2);
}

// Eight pixels a step where the processor has AVX2: the weights of two
// groups of four go through one square root and one hold, and the eight
// pixels blend in one register; each lane takes the same operations as
// before.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Weights8(__m256d d2lo, __m256d d2hi, __m256d level,
                                                                  __m256d hw, __m256 lo, __m256 hi, __m256 full) {
    const __m256 d = _mm256_sqrt_ps(_mm256_set_m128(_mm256_cvtpd_ps(d2hi), _mm256_cvtpd_ps(d2lo)));
    const __m128 llo =
        _mm256_cvtpd_ps(_mm256_mul_pd(level, _mm256_sub_pd(hw, _mm256_cvtps_pd(_mm256_castps256_ps128(d)))));
    const __m128 lhi =
        _mm256_cvtpd_ps(_mm256_mul_pd(level, _mm256_sub_pd(hw, _mm256_cvtps_pd(_mm256_extractf128_ps(d, 1)))));
    const __m256 l = _mm256_set_m128(lhi, llo);
    return _mm256_cvtps_epi32(_mm256_min_ps(_mm256_max_ps(_mm256_min_ps(l, full), lo), hi));
}

// Eight pixels at q, all inside the clip, blended at the weights w (0..256).
[[gnu::target("avx2"), gnu::always_inline]] inline void BlendEight(Byte* q, __m256i w, __m256i c16) {
    w = _mm256_slli_epi32(w, 4); // 0..4096
    const __m256i sA = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0, 1, 4, 5,
                                        4, 5, 4, 5, 4, 5);
    const __m256i sB = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9, 8, 9, 8,
                                        9, 12, 13, 12, 13, 12, 13, 12, 13);
    const __m256i z = _mm256_setzero_si256();
    const __m256i pv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const __m256i r0 = WeighTowards8(_mm256_unpacklo_epi8(pv, z), c16, _mm256_shuffle_epi8(w, sA));
    const __m256i r1 = WeighTowards8(_mm256_unpackhi_epi8(pv, z), c16, _mm256_shuffle_epi8(w, sB));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(q), _mm256_packus_epi16(r0, r1));
}

// Lanes 0..m-1 of eight set, from the middle of a run of ones and zeros.
alignas(32) constexpr Int32 LaneMasks[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i FirstLanes(Int32 m) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(LaneMasks + 8 - m));
}

// Eight pixels from x at the weights w, the lanes from m on left as they
// are; near the clip's right edge as two groups of four.
[[gnu::target("avx2"), gnu::always_inline]] inline void BlendEightAt(const TSurface& s, Int32 x, Int32 y, __m256i w,
                                                                    __m256i c16, Int32 m) {
    if (m < 8) w = _mm256_and_si256(w, FirstLanes(m));
    if (x + 7 < s.Clip.Right) {
        BlendEight(s.At(x, y), w, c16);
        return;
    }
    const __m128i c16x2 = _mm256_castsi256_si128(c16);
    BlendFourAvx(s.At(x, y), _mm256_castsi256_si128(w), c16x2, std::min(m, 4), x + 3 < s.Clip.Right);
    if (m > 4) BlendFourAvx(s.At(x + 4, y), _mm256_extracti128_si256(w, 1), c16x2, m - 4, x + 7 < s.Clip.Right);
}

[[gnu::target("avx2"), gnu::always_inline]] inline void DotRowsAvx2(const TSurface& s, const TLineRows& L, Int32 a,
                                                                   Int32 b, __m256i c16) {
    constexpr Int32 MaxGroups = 8; // b - a < 64
    const Int32 n = b - a + 1, groups = (n + 7) / 8;
    const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
    // Columns past b get an infinite distance, which weighs nothing.
    alignas(32) double xx[8 * MaxGroups];
    for (Int32 g = 0; g < 2 * groups; ++g) {
        const __m128i col = _mm_add_epi32(_mm_set1_epi32(a + 4 * g), lane);
        const __m256d px = _mm256_sub_pd(_mm256_cvtepi32_pd(col), _mm256_set1_pd(L.X1));
        const __m256d past = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmpgt_epi32(col, _mm_set1_epi32(b))));
        _mm256_store_pd(xx + 4 * g, _mm256_blendv_pd(_mm256_mul_pd(px, px), _mm256_set1_pd(HUGE_VAL), past));
    }
    const __m256d level = _mm256_set1_pd(L.Level), hw = _mm256_set1_pd(L.HW);
    const __m256 lo = _mm256_setzero_ps(), hi = _mm256_set1_ps(256.0f), full = _mm256_set1_ps(L.Full);
    const bool whole = a + 8 * groups - 1 < s.Clip.Right;
    if (groups == 1 && whole) {
        // The common dot: one group a row.
        const __m256d x0 = _mm256_load_pd(xx), x1 = _mm256_load_pd(xx + 4);
        Byte* row = s.At(a, L.Box.Top);
        for (Int32 y = L.Box.Top; y < L.Box.Bottom; ++y, row += s.Stride) {
            const double py = y - L.Y1;
            const __m256d yy = _mm256_set1_pd(py * py);
            BlendEight(row, Weights8(_mm256_add_pd(x0, yy), _mm256_add_pd(x1, yy), level, hw, lo, hi, full), c16);
        }
        return;
    }
    for (Int32 y = L.Box.Top; y < L.Box.Bottom; ++y) {
        const double py = y - L.Y1;
        const __m256d yy = _mm256_set1_pd(py * py);
        Byte* row = s.At(a, y);
        for (Int32 g = 0; g < groups; ++g) {
            const __m256d d2lo = _mm256_add_pd(_mm256_load_pd(xx + 8 * g), yy);
            const __m256d d2hi = _mm256_add_pd(_mm256_load_pd(xx + 8 * g + 4), yy);
            const __m256i w = Weights8(d2lo, d2hi, level, hw, lo, hi, full);
            if (whole) BlendEight(row + 32 * g, w, c16);
            else BlendEightAt(s, a + 8 * g, y, w, c16, std::min(8, n - 8 * g));
        }
    }
}

[[gnu::target("avx2"), gnu::always_inline]] inline void NarrowRowsAvx2(const TSurface& s, const TLineRows& L,
                                                                      const TLineConstsAvx& C, __m256i c16) {
    const Int32 x0 = L.Box.Left;
    TColumnTerms T;
    T.Fill(C, x0, (L.Box.Right - x0 + 7 + 3) / 4);
    const double *pxs = T.Px, *pxdx = T.PxDx, *pxpx = T.PxPx, *qxqx = T.QxQx;
    const __m256 lo = _mm256_setzero_ps(), hi = _mm256_set1_ps(256.0f), full = _mm256_set1_ps(L.Full);
    const bool whole = L.Box.Right + 6 < s.Clip.Right;
    for (Int32 y = L.Box.Top; y < L.Box.Bottom; ++y) {
        Int32 a, b;
        if (!L.Columns(y, a, b)) continue;
        const double py = y - L.Y1, qy = y - L.Y2;
        const __m256d vpy = _mm256_set1_pd(py), pydy = _mm256_mul_pd(vpy, C.Dy);
        const __m256d pypy = _mm256_mul_pd(vpy, vpy), qyqy = _mm256_set1_pd(qy * qy);
        Byte* row = s.At(a, y);
        for (Int32 x = a; x <= b; x += 8, row += 32) {
            const Int32 i = x - x0;
            const __m256d d2lo = SquaredDistAvx(C, _mm256_loadu_pd(pxs + i), _mm256_loadu_pd(pxdx + i),
                                                _mm256_loadu_pd(pxpx + i), _mm256_loadu_pd(qxqx + i), vpy, pydy,
                                                pypy, qyqy);
            const __m256d d2hi = SquaredDistAvx(C, _mm256_loadu_pd(pxs + i + 4), _mm256_loadu_pd(pxdx + i + 4),
                                                _mm256_loadu_pd(pxpx + i + 4), _mm256_loadu_pd(qxqx + i + 4), vpy,
                                                pydy, pypy, qyqy);
            const Int32 m = std::min(8, b - x + 1);
            const __m256i w = _mm256_and_si256(Weights8(d2lo, d2hi, C.Level, C.HW, lo, hi, full), FirstLanes(m));
            if (whole) BlendEight(row, w, c16);
            else BlendEightAt(s, x, y, w, c16, m);
        }
    }
}

[[gnu::target("avx2"), gnu::always_inline]] inline void LineRowsAvx2(const TSurface& S, const TLineRows& Line) {
    const TSurface s = S;
    const TLineRows L = Line;
    const __m128i c16h = _mm_unpacklo_epi8(_mm_cvtsi32_si128(Int32(L.Color)), _mm_setzero_si128());
    const __m256i c16 = _mm256_broadcastsi128_si256(_mm_unpacklo_epi64(c16h, c16h));
    Int32 a, b;
    if (DotColumns(L, a, b)) {
        if (a <= b) DotRowsAvx2(s, L, a, b, c16);
        return;
    }
    const TLineConstsAvx C = LineConstsAvx(L);
    if (L.Box.Right - L.Box.Left <= 64) NarrowRowsAvx2(s, L, C, c16);
    else WideRowsAvx(s, L, C, _mm256_castsi256_si128(c16));
}

} // namespace

void InitColumnKernels(bool HaveAvx2) { DirectColumnRows = HaveAvx2 ? WriteColumnAvx2 : WriteColumn; }
bool ColumnKernelsUseAvx2() { return DirectColumnRows == WriteColumnAvx2; }

namespace {
// The square root of a sum of squares, the instruction itself: std::sqrt
// goes through the library to set errno, which no such value needs.
inline double SqrtD(double v) {
    const __m128d x = _mm_set_sd(v);
    return _mm_cvtsd_f64(_mm_sqrt_sd(x, x));
}
} // namespace

namespace {
// The line's set-up: false when it draws nothing.
[[gnu::always_inline]] inline bool PrepareLine(const TSurface& s, Single x1, Single y1, Single x2, Single y2,
                                               Single halfWidth, TPixel color, Cardinal flags, Single sharpness,
                                               TLineRows& R) {
    if (!s.Drawable() || s.ClipEmpty()) return false;
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return false;
    if (!(halfWidth > 0) || !(sharpness > 0) || !std::isfinite(halfWidth) || !std::isfinite(sharpness)) return false;
    double X1 = x1, Y1 = y1, X2 = x2, Y2 = y2;
    const double HW = halfWidth;
    if (flags != 0) {
        const double len = SqrtD((X2 - X1) * (X2 - X1) + (Y2 - Y1) * (Y2 - Y1));
        // A zero-length segment has no direction to shorten along.
        if (len > 0) {
            const double L = len * 0.5, ux = (X2 - X1) / len, uy = (Y2 - Y1) / len;
            const Int32 sc = (flags >> 8) & 0xFF, ec = (flags >> 24) & 0xFF;
            const double ds = sc > 0 ? std::min(L, HW * sc / 255.0) : 0.0;
            const double de = ec > 0 ? std::min(L, HW * ec / 255.0) : 0.0;
            X1 += ux * ds;
            Y1 += uy * ds;
            X2 -= ux * de;
            Y2 -= uy * de;
        }
    }
    const double r = HW + 0.5;
    R.Box = TRect{RoundPos(std::min(X1, X2) - r) + 1, RoundPos(std::min(Y1, Y2) - r) + 1,
                  RoundPos(std::max(X1, X2) + r), RoundPos(std::max(Y1, Y2) + r)};
    if (!Intersect(R.Box, s.Clip)) return false;
    R.X1 = X1, R.Y1 = Y1, R.X2 = X2, R.Y2 = Y2, R.HW = HW;
    R.Dx = X2 - X1, R.Dy = Y2 - Y1, R.Len2 = R.Dx * R.Dx + R.Dy * R.Dy;
    R.Flat = std::fabs(R.Dy) <= 1.0 / 65536.0;
    R.K = R.X0 = R.Span = 0;
    if (!R.Flat) {
        const double sa = std::fabs(R.Dy) / SqrtD(R.Len2);
        const double sw = HW / sa;
        R.K = R.Dx / R.Dy;
        R.X0 = X1 - sw - Y1 * R.K + 0.5;
        R.Span = 2 * sw - 1;
    }
    R.FlatL = Round(std::min(X1, X2) - HW), R.FlatR = Round(std::max(X1, X2) + HW);
    R.Level = 256.0 * sharpness;
    R.Full = float(R.Level);
    R.Color = color;
    return true;
}

// One line: its set-up and rows in one function per instruction set, so the
// prepared line stays in registers on its way to the rows.
void LineAASse2(const TSurface& s, Single x1, Single y1, Single x2, Single y2, Single halfWidth, TPixel color,
                Cardinal flags, Single sharpness) {
    TLineRows R;
    if (PrepareLine(s, x1, y1, x2, y2, halfWidth, color, flags, sharpness, R)) LineRowsSse2(s, R);
}
[[gnu::target("avx")]] void LineAAAvx(const TSurface& s, Single x1, Single y1, Single x2, Single y2, Single halfWidth,
                                       TPixel color, Cardinal flags, Single sharpness) {
    TLineRows R;
    if (PrepareLine(s, x1, y1, x2, y2, halfWidth, color, flags, sharpness, R)) LineRowsAvx(s, R);
}
[[gnu::target("avx2")]] void LineAAAvx2(const TSurface& s, Single x1, Single y1, Single x2, Single y2,
                                        Single halfWidth, TPixel color, Cardinal flags, Single sharpness) {
    TLineRows R;
    if (PrepareLine(s, x1, y1, x2, y2, halfWidth, color, flags, sharpness, R)) LineRowsAvx2(s, R);
}
using TLineAAProc = void (*)(const TSurface&, Single, Single, Single, Single, Single, TPixel, Cardinal, Single);
TLineAAProc DirectLineAA = LineAASse2;
Int32 DirectLineLevel = 0;
} // namespace

void InitLineKernels(Int32 Level) {
    DirectLineLevel = std::clamp(Level, 0, 2);
    DirectLineAA = DirectLineLevel == 2 ? LineAAAvx2 : DirectLineLevel == 1 ? LineAAAvx : LineAASse2;
}
Int32 LineKernelLevel() { return DirectLineLevel; }

void LineAA(const TSurface& s, Single x1, Single y1, Single x2, Single y2, Single halfWidth, TPixel color,
            Cardinal flags, Single sharpness) {
    (DirectRows(s) ? DirectLineAA : LineAASse2)(s, x1, y1, x2, y2, halfWidth, color, flags, sharpness);
}

namespace {
// AVX counts only when the operating system also saves the wider registers,
// which the processor check includes.
const int KernelInit =
    (__builtin_cpu_init(), InitLineKernels(__builtin_cpu_supports("avx2") ? 2 : __builtin_cpu_supports("avx") ? 1 : 0),
     InitColumnKernels(__builtin_cpu_supports("avx2")), 0);
} // namespace

} // namespace raster
