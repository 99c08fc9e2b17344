// portable
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "PixelRows.h"

namespace {

// The same count and seed give the same bytes, so a failure can be repeated. Rows shorter than 8
// bytes get no fixed extremes.
std::vector<Byte> RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<Byte> v(n);
    for (auto& b : v)
        b = static_cast<Byte>(rng());
    // Include the extremes that decide saturation.
    if (n >= 8) {
        v[0] = 0, v[1] = 255, v[2] = 0, v[3] = 255;
        v[4] = 255, v[5] = 255, v[6] = 255, v[7] = 0;
    }
    return v;
}

// Premultiplied pixels: colour bytes at most alpha.
std::vector<Byte> RandomPremul(size_t pixels, unsigned seed) {
    // Lowering the colour bytes to alpha also changes the fixed start: the first pixel 0, 255, 0,
    // 255 stays as it is, and the second, 255, 255, 255 with alpha 0, becomes all zero.
    std::vector<Byte> v = RandomBytes(pixels * 4, seed);
    for (size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c)
            v[4 * i + c] = std::min(v[4 * i + c], v[4 * i + 3]);
    return v;
}

// Source plus the destination weighted by 255 - alpha, over 256. Adding 1 to d makes alpha 0
// exact: (d + 1) * 255 >> 8 is d for every byte. With d = 200 and a = 128 the destination part is
// 201 * 127 >> 8 = 99.
int RefOver(int s, int d, int a) {
    return std::min(255, s + (((d + 1) * (255 - a)) >> 8));
}

// Widths of nothing, less than a group of pixels, exactly 8, and a remainder after 8 or 16, so
// both grouped steps and leftovers are run.
const Int32 kWidths[] = {0, 1, 2, 3, 7, 8, 9, 17};
// Opacity counts in 256ths: 256 is full strength, and 255 is still a little less.
const Int32 kOpacities[] = {0, 1, 128, 255, 256};

} // namespace

TEST(PixelRows, BlendRowsMatchTheirFormulas) {
    for (Int32 w : kWidths)
        for (Int32 op : kOpacities) {
            const Int32 h = 3, stride = 4 * w + 8; // padding between rows stays untouched
            auto src = RandomPremul(size_t(stride / 4) * h, 11 + w);
            auto dst = RandomBytes(size_t(stride) * h, 23 + w + op);
            // The expected rows start as copies of the destination, so comparing whole buffers
            // also proves that the padding after each row was left alone.
            auto expBlend = dst, expOp = dst, expLerp = dst;
            for (Int32 y = 0; y < h; ++y)
                for (Int32 x = 0; x < w; ++x) {
                    const Byte* s = &src[y * stride + 4 * x];
                    const size_t at = size_t(y) * stride + 4 * x;
                    int sp[4];
                    // The opacity scales the whole source pixel first, alpha included, and the
                    // blend then uses the reduced alpha. Alpha 255 at opacity 128 becomes 127.
                    for (int c = 0; c < 4; ++c)
                        sp[c] = (s[c] * op) >> 8;
                    for (int c = 0; c < 4; ++c) {
                        expBlend[at + c] = Byte(RefOver(s[c], dst[at + c], s[3]));
                        expOp[at + c] = Byte(RefOver(sp[c], dst[at + c], sp[3]));
                        const int d = dst[at + c];
                        // The step is rounded down, not towards zero. From d = 10 to s = 9 at
                        // opacity 128 it is -0.5, which becomes -1 and gives 9; cutting towards
                        // zero would leave 10.
                        expLerp[at + c] =
                            Byte(std::clamp(d + int(std::floor((s[c] - d) * op / 256.0)), 0, 255));
                    }
                }
            auto a = dst, b = dst, c = dst;
            BlendRows(src.data(), a.data(), w, h, stride, stride);
            BlendRowsOpacity(src.data(), b.data(), w, h, stride, stride, op);
            LerpRows(src.data(), c.data(), w, h, stride, stride, op);
            EXPECT_EQ(a, expBlend) << "width " << w;
            EXPECT_EQ(b, expOp) << "width " << w << " opacity " << op;
            EXPECT_EQ(c, expLerp) << "width " << w << " opacity " << op;
            // Scaling by 256 / 256 changes nothing, so full opacity has to equal the plain blend
            // exactly.
            if (op == 256) {
                EXPECT_EQ(b, a);
            }
            if (op == 0) {
                EXPECT_EQ(b, dst);
                EXPECT_EQ(c, dst);
            }
        }
}

TEST(PixelRows, BlendEdgeCasesAndNegativeStride) {
    // Transparent source leaves every destination value; opaque source replaces it.
    std::vector<Byte> d(256 * 4), zero(256 * 4, 0), opaque(256 * 4);
    // Pixel i holds the value i in all four bytes, so one row of 256 pixels covers every
    // destination value in every channel.
    for (int i = 0; i < 256 * 4; ++i)
        d[i] = Byte(i / 4), opaque[i] = Byte(i % 4 == 3 ? 255 : 77);
    auto t = d;
    // Strides of 0 are enough for a single row. The unchanged result is also the starting point of
    // the opaque blend that follows.
    BlendRows(zero.data(), t.data(), 256, 1, 0, 0);
    EXPECT_EQ(t, d);
    BlendRows(opaque.data(), t.data(), 256, 1, 0, 0);
    EXPECT_EQ(t, opaque);
    // LerpRows at 256 copies the source.
    t = d;
    LerpRows(opaque.data(), t.data(), 256, 1, 0, 0, 256);
    EXPECT_EQ(t, opaque);
    // Bottom-up rows: the second row lies before the first.
    std::vector<Byte> src = RandomPremul(10, 5), dst(40, 9), exp(40, 9);
    // Both pointers start at byte 20, the second row of five pixels, and step back 20 bytes to the
    // first. The result must equal the forward run, since the rows do not depend on each other.
    BlendRows(src.data() + 20, dst.data() + 20, 5, 2, -20, -20);
    BlendRows(src.data(), exp.data(), 5, 2, 20, 20);
    EXPECT_EQ(dst, exp);
}

TEST(PixelRows, FillBlendRows) {
    // Four 16-bit lanes, one for each byte of a pixel, with the first argument in the lowest lane.
    const UInt64 add = PackLanes(10, 200, 30, 40), mul = PackLanes(128, 256, 0, 77);
    for (Int32 n : kWidths) {
        auto s = RandomBytes(size_t(n) * 4 + 4, 3 + n), d32 = s, d24 = s;
        FillBlendRow32(s.data(), d32.data(), n, add, mul);
        FillBlendRow24(s.data(), d24.data(), n, add, mul);
        for (Int32 i = 0; i < 4 * n; ++i) {
            const int lane = i % 4;
            const int m = int(mul >> (16 * lane)) & 0xFFFF, a = int(add >> (16 * lane)) & 0xFFFF;
            // The 32-bit row adds in 256ths before the shift: byte 100 in lane 0 gives (100 * 128
            // + 10) >> 8 = 50. The largest sum here is 255 * 256 + 200 = 65480, so none of these
            // values wraps.
            EXPECT_EQ(d32[i], ((s[i] * m + a) & 0xFFFF) >> 8) << n << " " << i;
        }
        for (Int32 i = 0; i < 3 * n; ++i) {
            const int lane = i % 3;
            const int m = int(mul >> (16 * lane)) & 0xFFFF, a = int(add >> (16 * lane)) & 0xFFFF;
            // The 24-bit row adds whole steps after the shift and holds the sum at 255, so the
            // same byte 100 gives 50 + 10 = 60. Its pixels are three bytes wide and the fourth
            // lane goes unused.
            EXPECT_EQ(d24[i], std::min(255, ((s[i] * m) >> 8) + a)) << n << " " << i;
        }
        EXPECT_EQ(d32[4 * n], s[4 * n]); // nothing past the count
    }
}

TEST(PixelRows, ScaleBytesAndChannels) {
    for (Int32 n : kWidths)
        // 32896 is the largest factor that cannot pass 32767 before the
        // hold to 255.
        for (Cardinal f : {0u, 1u, 128u, 255u, 256u, 512u, 32896u, 32897u, 65535u}) {
            // Factor 32896 takes byte 255 to 32767, and 32897 takes it to 32768. A signed 16-bit
            // lane would read the latter as negative and hold it to 0 instead of 255, so the test
            // stands on both sides of that step.
            auto s = RandomBytes(size_t(n) * 4 + 4, 7 + n), d = s;
            ScaleBytes(s.data(), d.data(), n, f);
            for (Int32 i = 0; i < 4 * n; ++i)
                ASSERT_EQ(d[i], std::min<UInt64>(255, (UInt64(s[i]) * f) >> 8)) << f;
            if (f == 256) {
                EXPECT_EQ(d, s);
            }
            // One spare pixel follows the row, to catch a write past the count.
            EXPECT_EQ(d[4 * n], s[4 * n]);
        }
    auto s = RandomBytes(9 * 4, 1), d = s;
    // Each channel has its own factor, so a small one beside 40000 or 65535 shows whether large
    // products disturb their neighbours.
    for (const std::array<Word, 4>& f : {std::array<Word, 4>{256, 512, 0, 300}, std::array<Word, 4>{1, 40000, 256, 65535}}) {
        ScalePixelChannels(s.data(), d.data(), 9, PackLanes(f[0], f[1], f[2], f[3]));
        for (int i = 0; i < 36; ++i)
            EXPECT_EQ(d[i], std::min(255, (s[i] * f[i % 4]) >> 8)) << f[i % 4];
    }
    // In place
    ScaleBytes(d.data(), d.data(), 9, 0);
    EXPECT_EQ(d, std::vector<Byte>(36, 0));
}

TEST(PixelRows, FillsAndColumns) {
    // Counts just below, at and just above 16 and 32 run the grouped writes and the leftovers; the
    // extra element keeps its 7 if neither fill runs over.
    for (UInt64 n : {0ull, 1ull, 15ull, 16ull, 17ull, 33ull}) {
        std::vector<Cardinal> a(n + 1, 7), b(n + 1, 7);
        FillPixelsSSE(a.data(), 0xAABBCCDD, n);
        FillPixelsLib(b.data(), 0xAABBCCDD, n);
        EXPECT_EQ(a, b);
        EXPECT_EQ(std::count(a.begin(), a.end(), 0xAABBCCDDu), Int64(n));
        EXPECT_EQ(a[n], 7u);
    }
    std::vector<Cardinal> col(12, 0);
    // The stride is in bytes: -12 is three pixels back, so the four writes hit elements 10, 7, 4
    // and 1.
    FillColumn(col.data() + 10, 5, 4, -12); // upwards, three pixels apart
    EXPECT_EQ(col, (std::vector<Cardinal>{0, 5, 0, 0, 5, 0, 0, 5, 0, 0, 5, 0}));
}

TEST(PixelRows, PatternAndLevelRows) {
    // Sixteen bytes are four pixels. The pattern starts over at every fourth pixel, counted from
    // the start of the row.
    Byte pattern[16];
    for (int i = 0; i < 16; ++i)
        pattern[i] = Byte(i * 16 + 15);
    for (Int32 n : kWidths) {
        auto s = RandomBytes(size_t(n) * 4 + 4, 17 + n), add = s, sub = s, pat = s;
        AddPatternRow(s.data(), add.data(), n, pattern);
        SubPatternRow(s.data(), sub.data(), n, pattern);
        PatternRow(pattern, pat.data(), n);
        for (Int32 i = 0; i < 4 * n; ++i) {
            const int p = pattern[i % 16];
            EXPECT_EQ(add[i], std::min(255, s[i] + p));
            EXPECT_EQ(sub[i], std::max(0, s[i] - p));
            EXPECT_EQ(pat[i], p);
        }
        EXPECT_EQ(add[4 * n], s[4 * n]);
        EXPECT_EQ(pat[4 * n], s[4 * n]);
    }
    auto s = RandomBytes(5 * 4, 2), d = s;
    // One level for each pixel, held to 0..255 and added to all four of its bytes: -5 changes
    // nothing, and 1000 turns the pixel fully white and opaque.
    const Int32 levels[5] = {-5, 0, 100, 255, 1000};
    AddLevelRow(s.data(), d.data(), 5, levels);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(d[i], std::min(255, s[i] + std::clamp(levels[i / 4], 0, 255)));
}

TEST(PixelRows, ScaleAddDitherRow) {
    auto s = RandomBytes(9 * 4, 4), d = s;
    // Factors count in 16384ths. The list has two halves to round, values above 32767 (40000 and
    // 1e30) that must be held there, and zero.
    const Single factors[9] = {16384, 16384.5f, 16385.5f, 0, 40000, 100, 8192, 16384, 1e30f};
    const Word zero[16] = {};
    ScaleAddDitherRow(s.data(), d.data(), 9, factors, zero);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(d[c], s[c]); // 16384 is the identity
    Word dither[16];
    // The dither values run from 0 to 60, below the 64 that makes one output step, so they cannot
    // change a pixel whose factor is 16384.
    for (int i = 0; i < 16; ++i)
        dither[i] = Word(i * 4);
    d = s;
    ScaleAddDitherRow(s.data(), d.data(), 9, factors, dither);
    for (int i = 0; i < 9; ++i) {
        const int F = int(std::clamp<double>(std::nearbyint(double(factors[i])), 0, 32767));
        // Byte 100 at factor 16384 becomes 100 * 16384 >> 8 = 6400; adding the dither and shifting
        // by 6 gives 100 again. The dither repeats every four pixels, with its own value for each
        // channel.
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(d[4 * i + c], std::min(255, (((s[4 * i + c] * F) >> 8) + dither[(i % 4) * 4 + c]) >> 6))
                << i;
    }
    EXPECT_EQ(int(std::nearbyint(16384.5f)), 16384); // halves to even
}

TEST(PixelRows, GradientTables) {
    // Colour levels are held in 128ths, which keeps the largest, 255 * 128 = 32640, inside a
    // 16-bit signed entry.
    const Single base[4] = {0, 100 * 128, 255 * 128, 10}, delta[4] = {255 * 128, -100 * 128, -255 * 128, 5};
    struct Case {
        Single curve;
        Byte flags;
    } cases[] = {{0, 0}, {1.5f, 0}, {-1.5f, 0}, {2, 2}, {-2, 2}, {0, 1}, {1, 3}};
    for (auto c : cases) {
        Int16 out[256 * 4];
        BuildGradientTable(out, 256, base, delta, c.curve, c.flags);
        for (int k = 0; k < 4; ++k) {
            // Whatever the curve and flags, the first entry is exactly the base and the last
            // exactly base plus delta, so a gradient keeps its end colours.
            EXPECT_EQ(out[k], Int16(base[k])) << c.curve << " " << int(c.flags);
            EXPECT_EQ(out[255 * 4 + k], Int16(base[k] + delta[k])) << c.curve << " " << int(c.flags);
        }
    }
    // Straight ramp: entry i at i/255 of the way.
    Int16 out[256 * 4];
    BuildGradientTable(out, 256, base, delta, 0, 0);
    // Half way along, the first channel is about 128 / 255 * 32640 = 16384.
    EXPECT_EQ(out[128 * 4], Int16(std::nearbyint(Single(128) * (Single(1) / 255) * delta[0])));
    // A positive bend lies below the straight ramp in the lower half (t^3 - t < 0).
    Int16 bent[256 * 4];
    BuildGradientTable(bent, 256, base, delta, 0.5f, 0);
    EXPECT_LT(bent[64 * 4], out[64 * 4]);
    // Counts outside 2..256 are held there and never overrun.
    Int16 small[2 * 4];
    // A count of 1 is raised to 2, so a caller has to provide room for two entries even then;
    // small[4] is the first channel of the second one.
    BuildGradientTable(small, 1, base, delta, 0, 0);
    EXPECT_EQ(small[4], Int16(base[0] + delta[0]));
    Single ramp[3] = {0, 0.5f, 1};
    // The two huge deltas must stop at the 16-bit limits and not wrap round.
    Single b2[4] = {0, 0, 0, 0}, d2[4] = {1, 3, 1e9f, -1e9f};
    Int16 t[12];
    GradientRampToTable(ramp, t, 3, b2, d2);
    EXPECT_EQ(t[4], 0); // 0.5 rounds to even
    EXPECT_EQ(t[5], 2); // 1.5 rounds to even
    EXPECT_EQ(t[10], 32767);
    EXPECT_EQ(t[11], -32768);
    Single v[3] = {0, 0.5f, 1};
    // At 0.5 a bend of 2 gives (0.125 - 0.5) * 2 + 0.5 = -0.25. The bent ramp may leave 0..1, and
    // nothing holds it there; the ends 0 and 1 stay put because t^3 - t is zero at both.
    BendRamp(v, 3, 2);
    EXPECT_EQ(v[1], (0.125f - 0.5f) * 2 + 0.5f);
    EXPECT_EQ(v[2], 1);
}

// Leftover pixels must get the same arithmetic as grouped ones, so the first seven pixels (28
// bytes) agree and the eighth stays as it was.
TEST(PixelRows, RowOfSevenMatchesRowOfEight) {
    auto src = RandomPremul(8, 99), dst = RandomBytes(32, 98);
    auto d8 = dst, d7 = dst;
    BlendRowsOpacity(src.data(), d8.data(), 8, 1, 0, 0, 200);
    BlendRowsOpacity(src.data(), d7.data(), 7, 1, 0, 0, 200);
    EXPECT_TRUE(std::equal(d7.begin(), d7.begin() + 28, d8.begin()));
    EXPECT_TRUE(std::equal(d7.begin() + 28, d7.end(), dst.begin() + 28));
}

TEST(PixelRows, OpaqueAndClearPixelsAndTheColumnsOfTheRest) {
    // One translucent (or coloured see-through) pixel at every place of
    // rows of every width up to past two steps of four, the rest opaque or
    // clear: the column range is exactly that pixel's column, and the copy
    // takes the opaque pixels only.
    const Cardinal others[] = {0x80402010u, 0x00000001u, 0xFE000000u, 0x01010101u};
    for (Int32 w = 1; w <= 11; ++w)
        for (Int32 at = -1; at < w; ++at) {
            const Int32 h = 3, stride = 4 * w + 8;
            // The padding keeps its random bytes, which mostly look mixed, so a search that reads
            // past the width would report a wrong column.
            auto src = RandomBytes(size_t(stride) * h, 31 + w);
            for (Int32 y = 0; y < h; ++y)
                for (Int32 x = 0; x < w; ++x) {
                    Cardinal v = (x + y) % 3 == 0 ? 0u : 0xFF000000u | Cardinal(x * 40 + y);
                    if (y == 1 && x == at) v = others[(w + at) % 4];
                    std::memcpy(&src[size_t(y) * stride + 4 * x], &v, 4);
                }
            Int32 first = -5, last = -5;
            FindMixedColumns(src.data(), w, h, stride, first, last);
            // The range is half open: last is one past the final mixed column, and an empty range
            // has both ends equal.
            if (at < 0) {
                EXPECT_EQ(first, last) << w;
            } else {
                EXPECT_EQ(first, at) << w;
                EXPECT_EQ(last, at + 1) << w;
            }
            auto dst = RandomBytes(size_t(stride) * h, 47 + w);
            auto want = dst;
            for (Int32 y = 0; y < h; ++y)
                for (Int32 x = 0; x < w; ++x) {
                    const size_t i = size_t(y) * stride + 4 * x;
                    // Only alpha 255 is copied. Clear and mixed pixels keep the destination, as
                    // does the padding.
                    if (src[i + 3] == 255) std::memcpy(&want[i], &src[i], 4);
                }
            CopyOpaquePixels(src.data(), dst.data(), w, h, stride, stride);
            EXPECT_EQ(dst, want) << w << " " << at;
        }
    // Mixed pixels in several rows widen the range to all of them.
    Cardinal rows[2][9] = {};
    rows[0][2] = 0x40404040u;
    rows[1][6] = 0x20000000u;
    Int32 first = 0, last = 0;
    FindMixedColumns(rows, 9, 2, 36, first, last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 7);
}

TEST(PixelRows, MeasuredBlendModelAndItsOverflowRules) {
    // Alpha 0, blue and green 255, over a ground of 1 in both: both sums are
    // 256, which each rule resolves its own way.
    std::vector<Byte> table(65536);
    // The table is indexed by source alpha times 256 plus the destination byte, and holds the part
    // of that byte that stays visible.
    for (Int32 i = 0; i < 65536; ++i) table[i] = RoundedBlendTerm(i >> 8, i & 255);
    EXPECT_EQ(BlendPixelTable(0x0000FFFFu, 0x00000101u, table.data(), boSaturate), 0x0000FFFFu);
    EXPECT_EQ(BlendPixelTable(0x0000FFFFu, 0x00000101u, table.data(), boWrap), 0x00000000u);
    // With boSpill a carry moves into the next byte: blue 256 leaves 0 and carries 1, green 257
    // leaves 1 and carries 1, and red becomes 1.
    EXPECT_EQ(BlendPixelTable(0x0000FFFFu, 0x00000101u, table.data(), boSpill), 0x00010100u);
    // A chain: each colour byte 382, every one but blue taking the bit below.
    EXPECT_EQ(BlendPixelTable(0x80FFFFFFu, 0xFFFFFFFFu, table.data(), boSpill), 0xFF7F7F7Eu);
    // The term is d * (255 - alpha) / 255, so alpha 128 keeps 127 of 255. That explains the chain
    // above: 255 + 127 = 382 leaves 0x7E, or 0x7F with a carry, while alpha is 128 + 127 = 255 and
    // shows no carry from red.
    EXPECT_EQ(RoundedBlendTerm(128, 255), 127);
    EXPECT_EQ(RoundedBlendTerm(0, 200), 200);
    EXPECT_EQ(RoundedBlendTerm(255, 200), 0);

    // The SIMD rows give the table's pixels for every alpha over every
    // destination byte, valid and invalid premultiplied pixels, at every
    // width's remainder and with rows upwards.
    std::mt19937 rng(5);
    const Int32 w = 256, h = 256;
    std::vector<Cardinal> src(w * h), dst(w * h);
    for (Int32 a = 0; a < h; ++a)
        for (Int32 d = 0; d < w; ++d) {
            Cardinal s = Cardinal(a) << 24, g = 0;
            for (int c = 0; c < 3; ++c) {
                const Cardinal r = rng();
                // About half of the colour bytes may be any value, even above alpha; the others
                // are held to at most alpha. Both kinds must come out the same in all versions.
                s |= (r % 2 ? r % 256 : (r >> 8) % (a + 1)) << (8 * c);
                // Green takes the column number, so each destination byte meets each source alpha.
                g |= (c == 1 ? Cardinal(d) : (r >> 16) % 256) << (8 * c);
            }
            src[a * w + d] = s;
            dst[a * w + d] = g | Cardinal(rng() % 256) << 24;
        }
    for (Int32 rule : {boSaturate, boWrap, boSpill})
        for (Int32 width : {1, 2, 3, 5, 256}) {
            std::vector<Cardinal> got = dst, want = dst;
            // This run starts at the last row and goes up, the table run goes down. Whole images
            // are compared, so the columns beyond the width must be unchanged in both.
            BlendRowsRounded(src.data() + (h - 1) * w, got.data() + (h - 1) * w, width, h, -4 * w, -4 * w, rule);
            BlendRowsTable(src.data(), want.data(), width, h, 4 * w, 4 * w, table.data(), rule);
            EXPECT_EQ(got, want) << rule << " " << width;
            for (Int32 y = 0; y < h; ++y)
                for (Int32 x = 0; x < width; ++x)
                    if (got[y * w + x] != BlendPixelTable(src[y * w + x], dst[y * w + x], table.data(), rule)) {
                        ADD_FAILURE() << rule << " " << x << "," << y;
                        // Ends both loops at the first wrong pixel, so that one fault does not
                        // report thousands.
                        y = h;
                        break;
                    }
        }
}
