// portable: the coverage tables, the waveform span state, the anti-aliased column
// span of the oscilloscope and the anti-aliased thick line.
#include "RasterSurface.h"

#include <emmintrin.h>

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
            for (Int32 j = 0; j < 257; ++j) GammaTables[i][j] = RoundI(256.0 * std::pow(j / 256.0, e[i]));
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
bool PrepareSpan(const TSurface& s, Single t1, Single t2, Single b1, Single b2, TDraw& P) {
    // Silent or broken audio can hand NaN or infinities down: draw nothing then.
    if (!std::isfinite(t1) || !std::isfinite(t2) || !std::isfinite(b1) || !std::isfinite(b2)) return false;
    if (t1 > t2) std::swap(t1, t2);
    if (b1 < b2) std::swap(b1, b2);
    Int32 y0 = FloorS(t1);
    Int32 y1 = RoundI(double(b1) + 0.4999999701976776);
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
    // Both ramps only grow towards the middle, so the full rows are one run,
    // found with the same expressions the rows use.
    auto topFull = [&](Int32 y) { return (y - P.T1 + 1.0) * P.Tk >= 256.0; };
    auto botFull = [&](Int32 y) { return 1.0 - (y - P.B2) * P.Bk >= 1.0; };
    Int32 fa = Int32(std::clamp(std::ceil(double(t2)), double(y0), double(y1) + 1.0));
    while (fa > y0 && topFull(fa - 1)) --fa;
    while (fa <= y1 && !topFull(fa)) ++fa;
    Int32 fb = Int32(std::clamp(std::floor(double(b2)), double(y0) - 1.0, double(y1)));
    while (fb < y1 && botFull(fb + 1)) ++fb;
    while (fb >= y0 && !botFull(fb)) --fb;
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
    __m128d T1, B2, Tk, Bk, Op, First, Last;
    __m128i Full; // the weight of its full rows, 16 opacity, in every lane
    Int32 Y0, Y1, Fa, Fb, Opacity;
};

// Draw D's weights (0..4096) of rows y and y + 1 (vy holds both) in the
// lanes of their pixels, 0 outside its rows: m = Round(top bottom opacity /
// 16), or with a table (g[Round(top bottom)] opacity) div 16, with top and
// bottom the ramps held to 0..256 and 0..1, in the same double arithmetic as
// one row at a time.
inline __m128i PairWeights(const TPairDraw& D, __m128d vy, const Int32* g, bool plain) {
    const __m128d one = _mm_set1_pd(1.0), zero = _mm_setzero_pd(), big = _mm_set1_pd(6755399441055744.0);
    __m128d top = _mm_mul_pd(_mm_add_pd(_mm_sub_pd(vy, D.T1), one), D.Tk);
    __m128d bot = _mm_sub_pd(one, _mm_mul_pd(_mm_sub_pd(vy, D.B2), D.Bk));
    top = _mm_min_pd(_mm_max_pd(top, zero), _mm_set1_pd(256.0));
    bot = _mm_min_pd(_mm_max_pd(bot, zero), one);
    const __m128d inside = _mm_and_pd(_mm_cmpge_pd(vy, D.First), _mm_cmple_pd(vy, D.Last));
    const __m128d tb = _mm_mul_pd(top, bot);
    __m128i w;
    if (plain) {
        const __m128d m = _mm_mul_pd(_mm_mul_pd(tb, D.Op), _mm_set1_pd(1.0 / 16));
        w = _mm_cvttpd_epi32(_mm_and_pd(_mm_sub_pd(_mm_add_pd(m, big), big), inside));
    } else {
        // Outside the draw the coverage is 0, and every table gives 0 for it.
        const __m128i cov = _mm_cvttpd_epi32(_mm_and_pd(_mm_sub_pd(_mm_add_pd(tb, big), big), inside));
        const Int32 m0 = (g[_mm_cvtsi128_si32(cov)] * D.Opacity) >> 4;
        const Int32 m1 = (g[_mm_cvtsi128_si32(_mm_srli_si128(cov, 4))] * D.Opacity) >> 4;
        w = _mm_unpacklo_epi32(_mm_cvtsi32_si128(m0), _mm_cvtsi32_si128(m1));
    }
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
                _mm_set1_pd(double(P.Opacity)), _mm_set1_pd(double(P.Y0)), _mm_set1_pd(double(P.Y1)),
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
                const __m128i m = y >= D.Fa && y + 1 <= D.Fb ? D.Full : PairWeights(D, vy, g, plain);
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
        const Int32 cov = std::clamp(RoundI(top * bot), 0, 256);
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
    if (DirectRows(s)) WriteColumn(s, x, &P, 1, color, g, gamma <= 0);
    else DrawColumnBlended(s, x, P, color, g);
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

void TWaveColumns::Draw(Int32 x, Single t1, Single t2, Single b1, Single b2, Int32 opacity, Int32 nextOpacity) {
    if (!Direct) {
        DrawWaveColumn(S, x, t1, t2, b1, b2, Color, Gamma, opacity);
        DrawWaveColumn(S, x + 1, t1, t2, b1, b2, Color, Gamma, nextOpacity);
        return;
    }
    const bool here = ColumnDrawn(S, x, opacity), next = x < INT32_MAX && ColumnDrawn(S, x + 1, nextOpacity);
    TDraw P;
    if (!(here || next) || !PrepareSpan(S, t1, t2, b1, b2, P)) return;
    if (here) Hold(x, P, std::min(opacity, 256));
    if (next) Hold(x + 1, P, std::min(nextOpacity, 256));
}

void TWaveColumns::Hold(Int32 x, const TDraw& P, Int32 opacity) {
    TColumn* c = Held[0].N > 0 && Held[0].X == x ? &Held[0] : Held[1].N > 0 && Held[1].X == x ? &Held[1] : nullptr;
    if (!c) {
        // A new column: a free place, else the one further left goes out
        // (the drawers move to the right).
        c = Held[0].N == 0 ? &Held[0] : Held[1].N == 0 ? &Held[1] : Held[0].X < Held[1].X ? &Held[0] : &Held[1];
        if (c->N > 0) {
            WriteColumn(S, c->X, c->D, c->N, Color, GammaTable(Gamma), Gamma <= 0);
            c->N = 0;
        }
        c->X = x;
    } else if (c->N == MaxDraws) {
        WriteColumn(S, c->X, c->D, c->N, Color, GammaTable(Gamma), Gamma <= 0);
        c->N = 0;
    }
    TDraw& d = c->D[c->N++];
    d = P;
    d.Opacity = opacity;
}

void TWaveColumns::Flush() {
    for (TColumn& c : Held) {
        if (c.N > 0) WriteColumn(S, c.X, c.D, c.N, Color, GammaTable(Gamma), Gamma <= 0);
        c.N = 0;
    }
}

void LineAA(const TSurface& s, Single x1, Single y1, Single x2, Single y2, Single halfWidth, TPixel color,
            Cardinal flags, Single sharpness) {
    if (!s.Drawable() || s.ClipEmpty()) return;
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
    if (!(halfWidth > 0) || !(sharpness > 0) || !std::isfinite(halfWidth) || !std::isfinite(sharpness)) return;
    double X1 = x1, Y1 = y1, X2 = x2, Y2 = y2;
    const double HW = halfWidth;
    if (flags != 0) {
        const double len = std::sqrt((X2 - X1) * (X2 - X1) + (Y2 - Y1) * (Y2 - Y1));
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
    TRect box{RoundPos(std::min(X1, X2) - r) + 1, RoundPos(std::min(Y1, Y2) - r) + 1, RoundPos(std::max(X1, X2) + r),
              RoundPos(std::max(Y1, Y2) + r)};
    if (!Intersect(box, s.Clip)) return;
    const double dx = X2 - X1, dy = Y2 - Y1, len2 = dx * dx + dy * dy;
    const bool flat = std::fabs(dy) <= 1.0 / 65536.0;
    double k = 0, x0 = 0, span = 0;
    if (!flat) {
        const double sa = std::fabs(dy) / std::sqrt(len2);
        const double sw = HW / sa;
        k = dx / dy;
        x0 = X1 - sw - Y1 * k + 0.5;
        span = 2 * sw - 1;
    }
    const Int32 flatL = RoundI(std::min(X1, X2) - HW), flatR = RoundI(std::max(X1, X2) + HW);
    const float full = float(256.0 * sharpness);
    const bool direct = DirectRows(s);
    const __m128i c16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(Int32(color)), _mm_setzero_si128());
    const __m128i c16x2 = _mm_unpacklo_epi64(c16, c16);
    for (Int32 y = box.Top; y < box.Bottom; ++y) {
        Int32 a, b;
        if (flat) {
            a = flatL;
            b = flatR;
        } else {
            const double xs = x0 + y * k;
            a = RoundI(xs);
            b = RoundI(xs + span);
        }
        a = std::max(a, box.Left);
        b = std::min(b, box.Right - 1);
        if (a > b) continue;
        const double py = y - Y1;
        // In runs of a stack buffer: no call allocates. Two distances a step
        // in SSE2 doubles, the same operations in the same order as one at a
        // time, so every pixel gets the value it always got.
        constexpr Int32 Run = 256;
        float dist[Run];
        const double qy = y - Y2;
        const __m128d vX1 = _mm_set1_pd(X1), vX2 = _mm_set1_pd(X2), vdx = _mm_set1_pd(dx), vdy = _mm_set1_pd(dy);
        const __m128d vpy = _mm_set1_pd(py), vlen2 = _mm_set1_pd(len2), pydy = _mm_mul_pd(vpy, vdy);
        const __m128d pypy = _mm_mul_pd(vpy, vpy), qyqy = _mm_set1_pd(qy * qy), zero = _mm_setzero_pd();
        for (Int32 a0 = a; a0 <= b; a0 += Run) {
            const Int32 n = std::min(Run, b - a0 + 1);
            Int32 i = 0;
            for (; i + 2 <= n; i += 2) {
                const __m128d col = _mm_cvtepi32_pd(_mm_setr_epi32(a0 + i, a0 + i + 1, 0, 0));
                const __m128d px = _mm_sub_pd(col, vX1);
                const __m128d t = _mm_add_pd(_mm_mul_pd(px, vdx), pydy);
                const __m128d f = _mm_div_pd(t, vlen2);
                const __m128d ex = _mm_sub_pd(px, _mm_mul_pd(f, vdx)), ey = _mm_sub_pd(vpy, _mm_mul_pd(f, vdy));
                const __m128d along = _mm_add_pd(_mm_mul_pd(ex, ex), _mm_mul_pd(ey, ey));
                const __m128d qx = _mm_sub_pd(col, vX2);
                const __m128d e1 = _mm_add_pd(_mm_mul_pd(px, px), pypy), e2 = _mm_add_pd(_mm_mul_pd(qx, qx), qyqy);
                // std::min(e1, e2): e2 only where it is the smaller
                const __m128d ends = _mm_or_pd(_mm_and_pd(_mm_cmplt_pd(e2, e1), e2), _mm_andnot_pd(_mm_cmplt_pd(e2, e1), e1));
                const __m128d inside = _mm_and_pd(_mm_cmpgt_pd(t, zero), _mm_cmple_pd(t, vlen2));
                const __m128d d2 = _mm_or_pd(_mm_and_pd(inside, along), _mm_andnot_pd(inside, ends));
                _mm_storel_pi(reinterpret_cast<__m64*>(dist + i), _mm_cvtpd_ps(d2));
            }
            for (; i < n; ++i) {
                const double px = (a0 + i) - X1;
                const double t = px * dx + py * dy;
                double d2;
                if (t > 0 && t <= len2) {
                    const double f = t / len2, ex = px - f * dx, ey = py - f * dy;
                    d2 = ex * ex + ey * ey;
                } else {
                    const double qx = (a0 + i) - X2;
                    d2 = std::min(px * px + py * py, qx * qx + qy * qy);
                }
                dist[i] = float(d2);
            }
            i = 0;
            for (; i + 4 <= n; i += 4) _mm_storeu_ps(dist + i, _mm_sqrt_ps(_mm_loadu_ps(dist + i)));
            for (; i < n; ++i) dist[i] = std::sqrt(dist[i]);
            i = 0;
            if (direct) {
                // Four pixels a step: weight a = the rounded level held to
                // 0..256, p + floor((c - p) a / 256) per byte, which is the
                // colour itself at 256 and the blend below it.
                const __m128d k = _mm_set1_pd(256.0 * sharpness), hw = _mm_set1_pd(HW);
                const __m128d big = _mm_set1_pd(6755399441055744.0);
                const __m128 lo = _mm_set1_ps(-1.0f), hi = _mm_set1_ps(256.0f), fullv = _mm_set1_ps(full);
                const __m128i z = _mm_setzero_si128();
                auto four = [&](const float* D, Byte* q) {
                    const __m128 d = _mm_loadu_ps(D);
                    const __m128 l01 = _mm_cvtpd_ps(_mm_mul_pd(k, _mm_sub_pd(hw, _mm_cvtps_pd(d))));
                    const __m128 l23 =
                        _mm_cvtpd_ps(_mm_mul_pd(k, _mm_sub_pd(hw, _mm_cvtps_pd(_mm_movehl_ps(d, d)))));
                    // min(level, full), then held to -1..256: the same decisions as the rounding of the
                    // unheld value (at most 0 draws nothing, 256 and more the colour)
                    const __m128 v0 = _mm_min_ps(_mm_max_ps(_mm_min_ps(_mm_movelh_ps(l01, l23), fullv), lo), hi);
                    const __m128d r01 = _mm_sub_pd(_mm_add_pd(_mm_cvtps_pd(v0), big), big);
                    const __m128d r23 = _mm_sub_pd(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(v0, v0)), big), big);
                    __m128i w = _mm_unpacklo_epi64(_mm_cvttpd_epi32(r01), _mm_cvttpd_epi32(r23));
                    w = _mm_slli_epi32(_mm_and_si128(w, _mm_cmpgt_epi32(w, z)), 4); // 0..4096
                    const __m128i w16 = _mm_packs_epi32(w, w);
                    const __m128i ww = _mm_unpacklo_epi16(w16, w16);
                    const __m128i pv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
                    const __m128i p0 = _mm_unpacklo_epi8(pv, z), p1 = _mm_unpackhi_epi8(pv, z);
                    const __m128i r0 = WeighTowards(p0, c16x2, _mm_unpacklo_epi32(ww, ww));
                    const __m128i r1 = WeighTowards(p1, c16x2, _mm_unpackhi_epi32(ww, ww));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_packus_epi16(r0, r1));
                };
                for (; i + 4 <= n; i += 4) four(dist + i, s.At(a0 + i, y));
                if (i < n) {
                    // The last one to three through a copy; the padding lies
                    // far outside the line and stays as it is.
                    float d4[4] = {1e6f, 1e6f, 1e6f, 1e6f};
                    alignas(16) Byte q4[16] = {};
                    const size_t m = size_t(n - i);
                    std::memcpy(d4, dist + i, m * sizeof(float));
                    std::memcpy(q4, s.At(a0 + i, y), 4 * m);
                    four(d4, q4);
                    std::memcpy(s.At(a0 + i, y), q4, 4 * m);
                    i = n;
                }
            }
            for (; i < n; ++i) {
                const float v0 = std::min(float(256.0 * sharpness * (HW - dist[i])), full);
                const Int32 v = RoundI(v0);
                if (v >= 256) PlotPixel(s, a0 + i, y, color);
                else if (v > 0) BlendPixel(s, a0 + i, y, color, v);
            }
        }
    }
}

} // namespace raster
