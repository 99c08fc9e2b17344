// portable: the vector renderer's span composites (SSE2 and AVX2 paths), its sweep over empty cells, and spans at every alignment.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "AggRaster.h"
#include "AggRenderer.h"
#include "AggSpans.h"

namespace {

// Premultiplied blue 0x40, green 0x20, red 0x10, alpha 0x80, and the same
// colour as the renderer takes it (red low, straight alpha).
constexpr Cardinal Premul = 0x80102040u;
constexpr Cardinal Straight = 0x80804020u;
constexpr Cardinal White = 0xFFFFFFFFu;
// Premul over white at full coverage: each byte s + 255 * 127 / 255.
constexpr Cardinal OverWhite = 0xFF8F9FBFu;
// At coverage 128 the colour scales to 0x20, 0x10, 0x08, 0x40: each byte s + 191.
constexpr Cardinal HalfOverWhite = 0xFFC7CFDFu;

TEST(AggSpans, HandWorkedValues) {
    for (const agg::TSpanProcs* p : {&agg::SpanProcsSSE2(), agg::SpanProcsAVX2()}) {
        if (!p) continue;
        std::vector<Cardinal> row(9, White);
        const Word cov[9] = {256, 128, 0, 256, 128, 0, 256, 128, 0};
        p->BlendCovered(row.data(), 9, Premul, cov);
        for (int i = 0; i < 9; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(row[i], i % 3 == 0 ? OverWhite : i % 3 == 1 ? HalfOverWhite : White);
        }
        row.assign(9, White);
        p->BlendRun(row.data(), 9, Premul, 128);
        for (Cardinal v : row) EXPECT_EQ(v, HalfOverWhite);
        // A colour that scales to nothing, and a transparent one, leave the pixels.
        row.assign(9, 0x80402010u);
        p->BlendRun(row.data(), 9, Premul, 1);
        p->BlendRun(row.data(), 9, 0, 256);
        for (Cardinal v : row) EXPECT_EQ(v, 0x80402010u);
        // An opaque colour replaces the pixels at full coverage.
        row.assign(9, 0x80402010u);
        p->BlendRun(row.data(), 9, 0xFF336699u, 256);
        for (Cardinal v : row) EXPECT_EQ(v, 0xFF336699u);
    }
}

// Every start and end alignment: the pixels of a long span are those of the
// same pixels done one at a time (the remainder path), and nothing around
// the span changes.
TEST(AggSpans, SpansAtEveryAlignmentMatchTheirPixelsAlone) {
    std::mt19937 rng(7);
    std::vector<Cardinal> ground(80);
    std::vector<Word> cov(80);
    for (auto& v : ground) v = rng() | 0xFF000000u;
    for (std::size_t i = 0; i < ground.size(); i += 3) ground[i] = rng(); // some not opaque
    for (auto& k : cov) k = Word(rng() % 257);
    cov[5] = 0;
    cov[6] = 256;
    const Cardinal colors[] = {Premul, 0xFF336699u, 0x01010101u, 0};
    for (const agg::TSpanProcs* p : {&agg::SpanProcsSSE2(), agg::SpanProcsAVX2()}) {
        if (!p) continue;
        SCOPED_TRACE(p == &agg::SpanProcsSSE2() ? "SSE2" : "AVX2");
        for (Cardinal color : colors) {
            for (int start = 0; start < 16; ++start) {
                for (int count = 0; start + count <= 72; ++count) {
                    SCOPED_TRACE(testing::Message() << "colour " << color << " start " << start << " count " << count);
                    for (int kind = 0; kind < 3; ++kind) {
                        std::vector<Cardinal> got(ground), want(ground);
                        const int k = 200;
                        if (kind == 0) {
                            p->BlendCovered(got.data() + start, count, color, cov.data() + start);
                            for (int i = start; i < start + count; ++i) p->BlendCovered(&want[i], 1, color, &cov[i]);
                        } else if (kind == 1) {
                            p->BlendRun(got.data() + start, count, color, k);
                            for (int i = start; i < start + count; ++i) p->BlendRun(&want[i], 1, color, k);
                        } else {
                            p->Fill(got.data() + start, count, color);
                            for (int i = start; i < start + count; ++i) want[i] = color;
                        }
                        ASSERT_EQ(got, want) << "kind " << kind;
                    }
                }
            }
        }
    }
}

TEST(AggSpans, WidePathGivesTheSamePixelsAsSSE2) {
    const agg::TSpanProcs* wide = agg::SpanProcsAVX2();
    if (!wide) GTEST_SKIP() << "no AVX2 on this processor";
    const agg::TSpanProcs& base = agg::SpanProcsSSE2();
    EXPECT_EQ(&agg::SpanProcs(), wide);
    std::mt19937 rng(11);
    for (int round = 0; round < 2000; ++round) {
        const int n = int(rng() % 70);
        // Premultiplied colours, every coverage value, any pixels.
        const Cardinal a = rng() % 256, c = (rng() % (a + 1)) | (rng() % (a + 1)) << 8 | (rng() % (a + 1)) << 16 | a << 24;
        std::vector<Cardinal> one(n), two;
        std::vector<Word> cov(n);
        for (auto& v : one) v = rng();
        for (int i = 0; i < n; ++i) cov[i] = Word((round * 71 + i * 13) % 257);
        two = one;
        base.BlendCovered(one.data(), n, c, cov.data());
        wide->BlendCovered(two.data(), n, c, cov.data());
        ASSERT_EQ(one, two) << "covered, round " << round;
        const int k = int(rng() % 257);
        base.BlendRun(one.data(), n, c, k);
        wide->BlendRun(two.data(), n, c, k);
        ASSERT_EQ(one, two) << "run, round " << round;
        base.Fill(one.data(), n, c);
        wide->Fill(two.data(), n, c);
        ASSERT_EQ(one, two) << "fill, round " << round;
    }
}

TEST(AggSweep, NextNonzeroCellReadsNoFurtherThanItsLastCell) {
    // The row is exactly Last + 1 cells long, so that a read past it is a
    // fault under the address sanitizer.
    const float nonzero[] = {1.0f, -1e-30f, std::numeric_limits<float>::quiet_NaN()};
    for (int last = 0; last < 40; ++last) {
        for (int at = -1; at <= last; ++at) {
            std::vector<float> cells(last + 1, 0.0f);
            if (last > 2) cells[1] = -0.0f; // counts as empty
            if (at >= 0) cells[at] = nonzero[(last + at) % 3];
            for (int from = 0; from <= last + 1; ++from) {
                SCOPED_TRACE(testing::Message() << "last " << last << " at " << at << " from " << from);
                const int want = at >= from ? at : last + 1;
                ASSERT_EQ(agg::NextNonzeroCell(cells.data(), from, last), want);
            }
        }
    }
}

// A row buffer with a guard band of pixels around it.
struct TRow {
    static constexpr int W = 100, Pad = 8;
    std::vector<Cardinal> Mem = std::vector<Cardinal>(W + 2 * Pad, 0xA5C3E1F7u);
    IAggRenderer* R = AggNewRenderer();
    explicit TRow(Cardinal Ground) {
        for (int x = 0; x < W; ++x) At(x) = Ground;
        R->AttachBuffer(&At(0), W, 1, W * 4);
    }
    ~TRow() { R->Release(); }
    Cardinal& At(int X) { return Mem[std::size_t(X + Pad)]; }
    bool GuardIntact() {
        for (int i = 0; i < Pad; ++i)
            if (Mem[i] != 0xA5C3E1F7u || Mem[Mem.size() - 1 - i] != 0xA5C3E1F7u) return false;
        return true;
    }
};

// The sweep skips the empty cells inside a shape and between shapes: runs of
// every length, so of every length mod 4 and past the wide steps.
TEST(AggSweep, EmptyCellRunsOfEveryLengthKeepTheirCoverage) {
    for (int len = 0; len <= 45; ++len) {
        for (int start : {0, 1, 2, 3, 17}) {
            SCOPED_TRACE(testing::Message() << "run " << len << " from " << start);
            // One rectangle whose left and right edges lie half way across
            // pixels start and start + len + 1: the cells between stay empty.
            TRow a(0);
            a.R->SetFillColor(0xFFFFFFFFu);
            a.R->FillRect(start + 0.5, 0, start + len + 1.5, 1);
            for (int x = 0; x < TRow::W; ++x) {
                const int want = x == start || x == start + len + 1 ? 128 : x > start && x <= start + len ? 255 : 0;
                ASSERT_EQ(int(a.At(x) >> 24), want) << "x " << x;
            }
            // Two rectangles with the run uncovered between them.
            TRow b(0);
            b.R->SetFillColor(0xFFFFFFFFu);
            b.R->NewPath();
            for (double l : {start + 0.5, start + len + 2.5}) {
                b.R->MoveTo(l, 0);
                b.R->LineTo(l + 1, 0);
                b.R->LineTo(l + 1, 1);
                b.R->LineTo(l, 1);
                b.R->ClosePath();
            }
            b.R->Render(aggRenderFill);
            for (int x = 0; x < TRow::W; ++x) {
                const int s2 = start + len + 2;
                const int want = x == start || x == start + 1 || x == s2 || x == s2 + 1 ? 128 : 0;
                ASSERT_EQ(int(b.At(x) >> 24), want) << "x " << x;
            }
            EXPECT_TRUE(a.GuardIntact());
            EXPECT_TRUE(b.GuardIntact());
        }
    }
}

// Through the renderer: translucent runs starting and ending at every pixel
// alignment, with whole and half-covered ends.
TEST(AggSweep, TranslucentSpansAtEveryAlignment) {
    for (int start = 0; start < 16; ++start) {
        for (int end = start; end <= start + 40; ++end) {
            for (bool half : {false, true}) {
                SCOPED_TRACE(testing::Message() << "from " << start << " to " << end << (half ? " + 0.5" : ""));
                TRow row(White);
                row.R->SetFillColor(Straight);
                const double o = half ? 0.5 : 0;
                row.R->FillRect(start + o, 0, end + o, 1);
                for (int x = 0; x < TRow::W; ++x) {
                    Cardinal want = White;
                    if (!half && x >= start && x < end) want = OverWhite;
                    if (half && end > start) {
                        if (x == start || x == end) want = HalfOverWhite;
                        if (x > start && x < end) want = OverWhite;
                    }
                    ASSERT_EQ(row.At(x), want) << "x " << x;
                }
                ASSERT_TRUE(row.GuardIntact());
            }
        }
    }
}

} // namespace
