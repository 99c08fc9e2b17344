// portable: the oscilloscope column and the anti-aliased line, whose rows
// and pixels are written several at a time, give every pixel exactly what
// the plain one-row, one-pixel-at-a-time arithmetic gives (the column's kept
// here as the reference, the line's as the digest of what it drew), over
// random spans, lines, opacities, tables, pen modes and clips on a random
// ground.
#include "RasterTestKit.h"

#include <gtest/gtest.h>

#include <emmintrin.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <random>
#include <vector>

using namespace raster;
using rtest::TBuf;

namespace {

void RefDrawWaveColumn(const TSurface& s, Int32 x, Single t1, Single t2, Single b1, Single b2, TPixel color,
                    Int32 gamma, Int32 opacity) {
    if (!s.Drawable() || x < s.Clip.Left || x >= s.Clip.Right || opacity <= 0) return;
    // Silent or broken audio can hand NaN or infinities down: draw nothing then.
    if (!std::isfinite(t1) || !std::isfinite(t2) || !std::isfinite(b1) || !std::isfinite(b2)) return;
    if (t1 > t2) std::swap(t1, t2);
    if (b1 < b2) std::swap(b1, b2);
    Int32 y0 = FloorS(t1);
    Int32 y1 = Round(double(b1) + 0.4999999701976776);
    if (y0 >= s.Clip.Bottom || y1 < s.Clip.Top) return;
    y0 = std::max(y0, s.Clip.Top);
    y1 = std::min(y1, s.Clip.Bottom - 1);
    opacity = std::min(opacity, 256);
    // A gamma outside 0..3 takes the nearest table, on both paths.
    const Int32* g = GammaTable(gamma);
    const bool plain = gamma <= 0;
    const double tk = 256.0 / (double(t2) - t1 + 1.0);
    const double bk = 1.0 / (double(b1) - b2 + 1.0);
    const bool direct = s.BytesPerPixel == 4 && (s.PenMode < 1 || s.PenMode > 3);
    const Int32 c[4] = {ByteOf(color, 0), ByteOf(color, 1), ByteOf(color, 2), ByteOf(color, 3)};
    // Rows inside both ramps have full coverage, whichever table: one
    // weight for all of them, and at full opacity the colour itself.
    const Int32 fullM = 16 * opacity;
    const __m128i zero = _mm_setzero_si128();
    const __m128i c16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(Int32(color)), zero);
    const __m128i w16 = _mm_set1_epi16(Int16(opacity << 7)); // used below 256 only
    Byte* p = s.At(x, y0);
    for (Int32 y = y0; y <= y1; ++y, p += s.Stride) {
        const double topRaw = (y - double(t1) + 1.0) * tk;
        const double botRaw = 1.0 - (y - double(b2)) * bk;
        if (direct && topRaw >= 256.0 && botRaw >= 1.0) {
            if (fullM == 4096) {
                std::memcpy(p, &color, 4); // bytes in ByteOf order
            } else {
                // p + ((c - p) * 16 * opacity >> 12) per byte, which is
                // p + floor((2 (c - p)) (128 opacity) / 65536): one multiply-high.
                Int32 v;
                std::memcpy(&v, p, 4);
                const __m128i p16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero);
                const __m128i d = _mm_slli_epi16(_mm_sub_epi16(c16, p16), 1);
                const __m128i r = _mm_add_epi16(p16, _mm_mulhi_epi16(d, w16));
                v = _mm_cvtsi128_si32(_mm_packus_epi16(r, r));
                std::memcpy(p, &v, 4);
            }
            continue;
        }
        const double top = std::clamp(topRaw, 0.0, 256.0);
        const double bot = std::clamp(botRaw, 0.0, 1.0);
        const Int32 cov = std::clamp(Round(top * bot), 0, 256);
        if (direct) {
            const Int32 m = plain ? Round(top * bot * opacity / 16.0) : (g[cov] * opacity) / 16;
            if (m <= 0) continue;
            for (Int32 i = 0; i < 4; ++i) p[i] = Byte(std::clamp(p[i] + (((c[i] - p[i]) * m) >> 12), 0, 255));
        } else {
            const Int32 a = (opacity * g[cov]) / 256;
            if (a > 0) BlendPixel(s, x, y, color, a);
        }
    }
}

// A ground of random premultiplied pixels, the same for both bitmaps.
void RandomGround(TBuf& A, TBuf& B, std::mt19937& rng) {
    for (Int32 y = 0; y < A.H; ++y)
        for (Int32 x = 0; x < A.W; ++x) {
            const Cardinal a = rng() & 255, c = Cardinal(rng());
            TPixel v = a << 24;
            for (Int32 i = 0; i < 3; ++i) v |= (((c >> (8 * i)) & 255) * a / 255) << (8 * i);
            A.Set(x, y, v);
            B.Set(x, y, v);
        }
}

bool Same(const TBuf& A, const TBuf& B) {
    return A.Mem == B.Mem;
}

// Two bitmaps on the same random ground, now and then with a clip inside
// them or a pen mode that blends.
void RandomBitmaps(TBuf& A, TBuf& B, std::mt19937& rng, bool Clip, bool Blend) {
    RandomGround(A, B, rng);
    if (Clip) A.S.Clip = B.S.Clip = TRect{1, Int32(rng() % 30), 5, 100 - Int32(rng() % 30)};
    if (Blend) A.S.PenMode = B.S.PenMode = 1 + Int32(rng() % 3);
}

// A random column draw: spans short and tall, edges crossed, flat, off the
// bitmap, opacities and tables in and out of range.
struct TRandomDraw {
    Int32 X;
    float T1, T2, B1, B2;
    Int32 Opacity, Gamma;
};
TRandomDraw RandomDraw(std::mt19937& rng, Int32 k, Int32 Columns) {
    std::uniform_real_distribution<float> pos(-20.0f, 120.0f), len(0.0f, 40.0f);
    TRandomDraw d;
    d.T1 = pos(rng);
    d.T2 = k % 7 == 0 ? d.T1 : d.T1 + len(rng) * (k % 3 == 0 ? -1.0f : 1.0f);
    d.B2 = d.T2 + len(rng) * 2;
    d.B1 = k % 11 == 0 ? d.B2 : d.B2 + len(rng);
    d.Opacity = k % 4 == 0 ? 256 : Int32(rng() % 300) - 20;
    d.Gamma = Int32(rng() % 6) - 1;
    d.X = Int32(rng() % Columns);
    return d;
}

// Runs Check under each level of a kernel choice that the processor has
// (level 0 is SSE2; Names names them all) and puts back the level chosen at
// start-up.
template <typename F>
void ForEachKernelLevel(std::initializer_list<const char*> Names, bool (*Has)(Int32), Int32 (*Chosen)(),
                        void (*Init)(Int32), F Check) {
    const Int32 was = Chosen();
    Int32 level = 0;
    for (const char* name : Names) {
        if (!Has(level)) {
            std::printf("no %s on this processor: its loop is not checked\n", name);
        } else {
            SCOPED_TRACE(name);
            Init(level);
            Check();
        }
        ++level;
    }
    Init(was);
}

// The column's row loops: SSE2 and AVX2.
template <typename F> void ForEachColumnLoop(F Check) {
    ForEachKernelLevel(
        {"SSE2", "AVX2"}, +[](Int32 l) { return l == 0 || __builtin_cpu_supports("avx2"); },
        +[] { return ColumnKernelsUseAvx2() ? 1 : 0; }, +[](Int32 l) { InitColumnKernels(l != 0); }, Check);
}

// The line's pixel loops: SSE2, AVX and AVX2.
template <typename F> void ForEachLineLoop(F Check) {
    ForEachKernelLevel(
        {"SSE2", "AVX", "AVX2"},
        +[](Int32 l) { return l == 0 || (l == 1 ? __builtin_cpu_supports("avx") : __builtin_cpu_supports("avx2")); },
        LineKernelLevel, InitLineKernels, Check);
}

} // namespace

TEST(WaveColumnExact, RowsMatchTheRowByRowArithmetic) {
    ForEachColumnLoop([] {
        std::mt19937 rng(44);
        for (Int32 k = 0; k < 3000; ++k) {
            TBuf a(6, 100), b(6, 100);
            RandomBitmaps(a, b, rng, k % 5 == 0, k % 9 == 0);
            const TRandomDraw d = RandomDraw(rng, k, 6);
            const TPixel c = 0xFF000000u | (rng() & 0xFFFFFF);
            DrawWaveColumn(a.S, d.X, d.T1, d.T2, d.B1, d.B2, c, d.Gamma, d.Opacity);
            RefDrawWaveColumn(b.S, d.X, d.T1, d.T2, d.B1, d.B2, c, d.Gamma, d.Opacity);
            ASSERT_TRUE(Same(a, b)) << "case " << k << ": " << d.T1 << " " << d.T2 << " " << d.B1 << " "
                                    << d.B2 << " op " << d.Opacity << " gamma " << d.Gamma;
        }
    });
}

// Held columns, whose draws are written together row by row, give what the
// same draws one after another give: runs of draws over a few columns, in
// any order, more draws to a column than it holds, a flush between them,
// and the same span into a column and the next at two opacities.
TEST(WaveColumnExact, HeldColumnsMatchTheDrawsOneAfterAnother) {
    ForEachColumnLoop([] {
        std::mt19937 rng(46);
        for (Int32 k = 0; k < 1500; ++k) {
            TBuf a(6, 100), b(6, 100);
            RandomBitmaps(a, b, rng, k % 5 == 0, k % 13 == 0);
            const TPixel c = 0xFF000000u | (rng() & 0xFFFFFF);
            const Int32 gamma = Int32(rng() % 6) - 1, n = 1 + Int32(rng() % 14);
            // Few columns, so that they fill up and go out while others are held.
            const Int32 columns = 1 + Int32(rng() % 4);
            {
                TWaveColumns held(a.S, c, gamma);
                for (Int32 i = 0; i < n; ++i) {
                    const TRandomDraw d = RandomDraw(rng, k + i, columns);
                    if (i % 3 == 2) {
                        const Int32 next = Int32(rng() % 300) - 20;
                        held.Draw(d.X, d.T1, d.T2, d.B1, d.B2, d.Opacity, next);
                        RefDrawWaveColumn(b.S, d.X, d.T1, d.T2, d.B1, d.B2, c, gamma, d.Opacity);
                        RefDrawWaveColumn(b.S, d.X + 1, d.T1, d.T2, d.B1, d.B2, c, gamma, next);
                    } else {
                        held.Draw(d.X, d.T1, d.T2, d.B1, d.B2, d.Opacity);
                        RefDrawWaveColumn(b.S, d.X, d.T1, d.T2, d.B1, d.B2, c, gamma, d.Opacity);
                    }
                    if (k % 17 == 0 && i == n / 2) held.Flush();
                }
            }
            ASSERT_TRUE(Same(a, b)) << "case " << k;
        }
    });
}

// Steps handed over together, whose spans are made ready several at a time,
// give what the same draws one after another give: batches of any length,
// spans short and tall, flat, off the bitmap, with ends on whole rows and
// now and then not finite, a trace's run of columns and random columns.
TEST(WaveColumnExact, StepsMatchTheDrawsOneAfterAnother) {
    ForEachColumnLoop([] {
        std::mt19937 rng(48);
        for (Int32 k = 0; k < 800; ++k) {
            TBuf a(12, 100), b(12, 100);
            RandomBitmaps(a, b, rng, k % 5 == 0, k % 13 == 0);
            const TPixel c = 0xFF000000u | (rng() & 0xFFFFFF);
            const Int32 gamma = Int32(rng() % 6) - 1, n = 1 + Int32(rng() % 23);
            std::vector<TWaveColumns::TStep> steps;
            for (Int32 i = 0; i < n; ++i) {
                TRandomDraw d = RandomDraw(rng, k + i, 12);
                if (k % 2 == 0) d.X = i / 2 - 1; // left to right, as a trace goes
                if (i % 5 == 1) d.T2 = std::round(d.T2);
                if (i % 7 == 3) d.B2 = std::round(d.B2);
                if (k % 19 == 0 && i == n / 2) (i % 2 ? d.T1 : d.B1) = i % 4 ? NAN : INFINITY;
                const Int32 next = i % 3 == 0 ? 0 : Int32(rng() % 300) - 20;
                steps.push_back({d.X, d.T1, d.T2, d.B1, d.B2, d.Opacity, next});
                RefDrawWaveColumn(b.S, d.X, d.T1, d.T2, d.B1, d.B2, c, gamma, d.Opacity);
                RefDrawWaveColumn(b.S, d.X + 1, d.T1, d.T2, d.B1, d.B2, c, gamma, next);
            }
            {
                TWaveColumns held(a.S, c, gamma);
                held.Draw(steps.data(), n);
            }
            ASSERT_TRUE(Same(a, b)) << "case " << k;
        }
    });
}

// FNV-1a over the bitmap and its guards.
UInt64 Digest(const TBuf& B, UInt64 h) {
    for (Byte v : B.Mem) h = (h ^ v) * 1099511628211ull;
    return h;
}

TEST(LineAAExact, PixelsMatchThePixelByPixelArithmetic) {
    // The digest of these lines as the one-pixel-at-a-time arithmetic drew
    // them, before the pixels went four at a time.
    ForEachLineLoop([] {
        std::mt19937 rng(45);
        std::uniform_real_distribution<float> pos(-10.0f, 70.0f), width(0.2f, 9.0f), sharp(0.05f, 3.0f);
        UInt64 h = 14695981039346656037ull;
        for (Int32 k = 0; k < 2000; ++k) {
            TBuf a(61, 57), unused(61, 57);
            RandomGround(a, unused, rng);
            if (k % 5 == 0) a.S.Clip = TRect{Int32(rng() % 20), 3, 61 - Int32(rng() % 20), 50};
            // The pen modes other than the normal one keep their pixel-at-a-time path.
            if (k % 9 == 0) a.S.PenMode = 1 + Int32(rng() % 3);
            const float x1 = pos(rng), y1 = pos(rng);
            const float x2 = k % 13 == 0 ? x1 : pos(rng), y2 = k % 17 == 0 ? y1 : pos(rng);
            const Cardinal flags = k % 2 ? 0x80008000u : k % 3 ? 0u : 0x40002000u;
            const TPixel c = Cardinal(rng()) | 0xFF000000u;
            const float hw = width(rng), sh = sharp(rng);
            LineAA(a.S, x1, y1, x2, y2, hw, c, flags, sh);
            h = Digest(a, h);
        }
        EXPECT_EQ(h, 0xb283b1878962e52dull);
    });
}

TEST(LineAAExact, ShortStepsOfATraceMatchThePixelByPixelArithmetic) {
    // A trace of short steps with both ends shortened by half the width, as
    // a vectorscope draws it: most steps shrink to a dot or a stub, and each
    // overlaps the one before. The digest as the one-pixel-at-a-time
    // arithmetic drew it.
    ForEachLineLoop([] {
        std::mt19937 rng(46);
        std::uniform_real_distribution<float> step(-5.0f, 5.0f), width(0.5f, 5.0f), sharp(0.03f, 1.2f);
        UInt64 h = 14695981039346656037ull;
        for (Int32 k = 0; k < 40; ++k) {
            TBuf a(37, 29), unused(37, 29);
            RandomGround(a, unused, rng);
            if (k % 4 == 1)
                a.S.Clip = TRect{Int32(rng() % 9), Int32(rng() % 7), 37 - Int32(rng() % 9), 29 - Int32(rng() % 7)};
            const float hw = width(rng), sh = sharp(rng);
            const TPixel c = Cardinal(rng()) | 0xFF000000u;
            float x = 18, y = 14;
            for (Int32 i = 0; i < 150; ++i) {
                // Held near the bitmap, so the trace also crosses its edges.
                const float nx = std::clamp(x + step(rng), -4.0f, 40.0f);
                const float ny = std::clamp(y + step(rng) * 0.6f, -4.0f, 32.0f);
                LineAA(a.S, x, y, nx, ny, hw, c, 0x80008000u, sh);
                x = nx, y = ny;
            }
            h = Digest(a, h);
        }
        EXPECT_EQ(h, 0x2cfd51e387622ac7ull);
    });
}

TEST(LineAAExact, WideAndNarrowBoxesMatchThePixelByPixelArithmetic) {
    // Boxes of either side of 64 columns, where the lines take different
    // loops: random lines across a wide bitmap, then nearly level lines whose
    // boxes step one column at a time through 64. The digest as the
    // one-pixel-at-a-time arithmetic drew them.
    ForEachLineLoop([] {
        std::mt19937 rng(47);
        std::uniform_real_distribution<float> px(-20.0f, 180.0f), py(-10.0f, 58.0f), width(0.2f, 12.0f),
            sharp(0.05f, 3.0f), frac(0.0f, 1.0f);
        UInt64 h = 14695981039346656037ull;
        for (Int32 k = 0; k < 300; ++k) {
            TBuf a(160, 48), unused(160, 48);
            RandomGround(a, unused, rng);
            if (k % 4 == 0) a.S.Clip = TRect{Int32(rng() % 30), 2, 160 - Int32(rng() % 30), 45};
            const Cardinal flags = k % 2 ? 0x80008000u : k % 3 ? 0u : 0x40002000u;
            const TPixel c = Cardinal(rng()) | 0xFF000000u;
            const float hw = width(rng), sh = sharp(rng);
            if (k < 150) {
                LineAA(a.S, px(rng), py(rng), px(rng), py(rng), hw, c, flags, sh);
            } else {
                // The box is the ends' span and 2 hw + 1 more: 58 .. 70 columns.
                const float x1 = 20 + frac(rng), y1 = 10 + 20 * frac(rng), len = 54.0f + (k - 150) * 0.08f;
                LineAA(a.S, x1, y1, x1 + len, y1 + 3 * frac(rng), 1.5f, c, 0, sh);
            }
            h = Digest(a, h);
        }
        EXPECT_EQ(h, 0x8c679c6b2bad3dceull);
    });
}
