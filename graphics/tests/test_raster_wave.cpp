// portable: coverage tables, waveform spans and columns, and the anti-aliased line.
#include "RasterTestKit.h"

#include <gtest/gtest.h>

using namespace raster;
using rtest::TBuf;

TEST(GammaTables, Values) {
    EXPECT_EQ(GammaTables[3][64], 128);
    EXPECT_EQ(GammaTables[2][128], 161);
    EXPECT_EQ(GammaTables[1][0], 0);
    EXPECT_EQ(GammaTables[0][200], 200);
    for (Int32 i = 0; i < 4; ++i) EXPECT_EQ(GammaTables[i][256], 256);
}

TEST(WaveSpan, JoinWidenAndFlatTrace) {
    TWaveSpan s;
    s.Update(4, 2, 1, 1);
    s.Update(10, 12, 1, 0);
    EXPECT_FLOAT_EQ(s.Top, 2);
    EXPECT_FLOAT_EQ(s.Bottom, 12);
    EXPECT_FLOAT_EQ(s.PrevTop, 2);
    EXPECT_FLOAT_EQ(s.PrevBottom, 4);
    TWaveSpan t;
    t.Update(2, 4, 0, 1);
    t.Update(10, 12, 0, 0);
    EXPECT_FLOAT_EQ(t.Top, 2.125f);
    EXPECT_FLOAT_EQ(t.Bottom, 11.875f);
    TWaveSpan f; // a flat trace thinned by style -1 keeps a zero-height span
    f.Update(5, 5, -1, 1);
    for (Int32 i = 0; i < 4; ++i) {
        f.Update(5, 5, -1, 0);
        EXPECT_FLOAT_EQ(f.Top, 5);
        EXPECT_FLOAT_EQ(f.Bottom, 5);
    }
    TWaveSpan n; // no joining with flag 2; styles out of range take the nearest
    n.Update(0, 1, 9, 1);
    n.Update(10, 12, 9, 2);
    EXPECT_FLOAT_EQ(n.Top, 9.75f);
    EXPECT_FLOAT_EQ(n.Bottom, 12.25f);
}

TEST(WaveColumn, RampsAndCoverage) {
    TBuf b(4, 30);
    DrawWaveColumn(b.S, 1, 10, 10, 20, 20, 0xFFFFFFFF, 0, 256);
    for (Int32 y = 0; y < 30; ++y) EXPECT_EQ(b.Get(1, y), (y >= 10 && y <= 20) ? 0xFFFFFFFFu : 0u) << y;
    TBuf c(4, 30);
    DrawWaveColumn(c.S, 2, 10, 13, 20, 20, 0xFFFFFFFF, 1, 256); // through a table
    const Int32 want[3] = {GammaTables[1][64], GammaTables[1][128], GammaTables[1][192]};
    for (Int32 i = 0; i < 3; ++i) EXPECT_EQ(c.Alpha(2, 10 + i), (255 * want[i] * 16 / 16) >> 8) << i;
    EXPECT_EQ(c.Alpha(2, 13), 255);
    EXPECT_TRUE(c.Premultiplied());
}

TEST(WaveColumn, GammaPastTheLastTableTakesTheLastTableOnBothPaths) {
    // The direct 32-bit path and the blend path (pen mode 1) alike: a gamma
    // above 3 draws what gamma 3 draws, one below 0 what gamma 0 draws.
    for (Int32 pen : {0, 1}) {
        const struct {
            Int32 Given, Same;
        } gammas[] = {{7, 3}, {4, 3}, {-2, 0}};
        for (const auto& gm : gammas) {
            SCOPED_TRACE(testing::Message() << "pen mode " << pen << " gamma " << gm.Given);
            TBuf a(1, 20, 4, 0xFF204060u), b(1, 20, 4, 0xFF204060u);
            a.S.PenMode = b.S.PenMode = pen;
            DrawWaveColumn(a.S, 0, 2, 9, 18, 11, 0xC0C0A080u, gm.Given, 200);
            DrawWaveColumn(b.S, 0, 2, 9, 18, 11, 0xC0C0A080u, gm.Same, 200);
            for (Int32 y = 0; y < 20; ++y) EXPECT_EQ(a.Get(0, y), b.Get(0, y)) << y;
        }
    }
    // And the last table differs from none on a soft end, so the check above sees it.
    TBuf n(1, 20), t(1, 20);
    DrawWaveColumn(n.S, 0, 2, 9, 18, 11, 0xFFFFFFFFu, 0, 256);
    DrawWaveColumn(t.S, 0, 2, 9, 18, 11, 0xFFFFFFFFu, 3, 256);
    EXPECT_LT(n.Alpha(0, 3), t.Alpha(0, 3));
}

TEST(WaveColumn, ClipNaNAndOpacity) {
    TBuf b(4, 20);
    b.S.Clip = {0, 5, 3, 15};
    DrawWaveColumn(b.S, 3, 0, 0, 19, 19, 0xFFFFFFFF, 0, 256); // outside the clip's columns
    DrawWaveColumn(b.S, 0, -1e30f, -1e30f, 1e30f, 1e30f, 0xFFFFFFFF, 0, 256);
    DrawWaveColumn(b.S, 1, NAN, 2, 3, 4, 0xFFFFFFFF, 0, 256);
    DrawWaveColumn(b.S, 2, 6, 6, 8, 8, 0xFFFFFFFF, 7, 0);
    EXPECT_TRUE(b.UnchangedOutside({0, 5, 1, 15}, 0));
    EXPECT_EQ(b.Get(0, 5), 0xFFFFFFFFu);
    EXPECT_TRUE(b.GuardsIntact());
    TBuf h(2, 4);
    DrawWaveColumn(h.S, 0, 1, 1, 2, 2, 0xFFFFFFFF, 0, 128);
    EXPECT_EQ(h.Get(0, 1), 0x7F7F7F7Fu);
}

TEST(WaveColumn, FullCoverageRowsBlendLikeAPixelAtTheOpacity) {
    // Rows inside both ramps, on a ground with channels above and below the
    // colour's, at opacities that round each way and at full strength.
    for (Int32 opacity : {1, 77, 128, 200, 255, 256}) {
        for (Int32 gamma : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "opacity " << opacity << " gamma " << gamma);
            TBuf col(1, 16, 4, 0x80F01007u), ref(1, 16, 4, 0x80F01007u);
            DrawWaveColumn(col.S, 0, 2, 3, 12, 11, 0xC040A0F0u, gamma, opacity);
            for (Int32 y = 4; y <= 10; ++y) {
                BlendPixel(ref.S, 0, y, 0xC040A0F0u, opacity);
                EXPECT_EQ(col.Get(0, y), ref.Get(0, y)) << y;
            }
            EXPECT_EQ(col.Get(0, 0), 0x80F01007u);
            if (opacity >= 128) {
                EXPECT_NE(col.Get(0, 2), col.Get(0, 4)); // a soft end
            }
        }
    }
}

TEST(LineAA, HorizontalSegmentCoversOneRow) {
    TBuf b(16, 12);
    LineAA(b.S, 0, 5, 10, 5, 1, 0xFFFFFFFF, 0, 1);
    for (Int32 x = 0; x <= 10; ++x) EXPECT_EQ(b.Get(x, 5), 0xFFFFFFFFu) << x;
    EXPECT_TRUE(b.UnchangedOutside({0, 5, 11, 6}, 0));
}

TEST(LineAA, DiagonalIsSymmetricAndPremultiplied) {
    TBuf b(21, 21);
    LineAA(b.S, 3, 3, 17, 17, 2.3f, 0xC0C0C0C0, 0, 1);
    for (Int32 y = 0; y < 21; ++y)
        for (Int32 x = 0; x < 21; ++x) {
            ASSERT_EQ(b.Get(x, y), b.Get(y, x));
            ASSERT_EQ(b.Get(x, y), b.Get(20 - y, 20 - x));
        }
    EXPECT_EQ(b.Get(10, 10), 0xC0C0C0C0u);
    EXPECT_TRUE(b.Premultiplied());
    EXPECT_EQ(b.Get(0, 20), 0u);
}

TEST(LineAA, ShorteningFlags) {
    // Start moved by HalfWidth * 255 / 255 = 2 pixels toward the end.
    TBuf a(120, 9), b(120, 9);
    LineAA(a.S, 2, 4, 102, 4, 2, 0xFFFFFFFF, 0, 1);
    LineAA(b.S, 2, 4, 102, 4, 2, 0xFFFFFFFF, 0x0000FF00, 1);
    for (Int32 x = 0; x < 50; ++x) ASSERT_EQ(b.Get(x + 2, 4), a.Get(x, 4)) << x;
    for (Int32 x = 50; x < 120; ++x) ASSERT_EQ(b.Get(x, 4), a.Get(x, 4)) << x;
    EXPECT_EQ(b.Get(2, 4), 0u);
    TBuf c(120, 9);
    LineAA(c.S, 2, 4, 102, 4, 2, 0xFFFFFFFF, 0xFF000000, 1);
    for (Int32 x = 0; x < 50; ++x) ASSERT_EQ(c.Get(x, 4), a.Get(x, 4)) << x;
    for (Int32 x = 50; x < 110; ++x) ASSERT_EQ(c.Get(x - 2, 4), a.Get(x, 4)) << x;
}

TEST(LineAA, DegenerateInputsAndClipping) {
    TBuf b(20, 20);
    LineAA(b.S, 10, 10, 10, 10, 2, 0xFFFFFFFF, 0xFF00FF00, 1); // zero length with shortening: a dot
    EXPECT_EQ(b.Get(10, 10), 0xFFFFFFFFu);
    EXPECT_EQ(b.Get(10, 13), 0u);
    TBuf c(20, 20);
    LineAA(c.S, 0, 10, 19, 10.00002f, 1.5f, 0xFFFFFFFF, 0, 1); // just above the flat threshold
    EXPECT_EQ(c.Get(10, 10), 0xFFFFFFFFu);
    EXPECT_EQ(c.Get(10, 14), 0u);
    TBuf d(20, 20);
    LineAA(d.S, NAN, 1, 5, 5, 1, 0xFFFFFFFF, 0, 1);
    LineAA(d.S, 1, 1, 5, 5, 0, 0xFFFFFFFF, 0, 1);
    LineAA(d.S, 1, 1, 5, 5, 1, 0xFFFFFFFF, 0, 0);
    d.S.Clip = {5, 5, 8, 8};
    LineAA(d.S, -50, -50, 60, 60, 3, 0xFFFFFFFF, 0, 1);
    EXPECT_TRUE(d.UnchangedOutside({5, 5, 8, 8}, 0));
    EXPECT_EQ(d.Get(6, 6), 0xFFFFFFFFu);
    EXPECT_TRUE(d.GuardsIntact());
    TBuf h(20, 20);
    LineAA(h.S, -1e30f, 3, 1e30f, 7, 1, 0xFFFFFFFF, 0, 1);
    LineAA(h.S, 3, -1e30f, 7, 1e30f, 1, 0xFFFFFFFF, 0, 1);
    EXPECT_TRUE(h.GuardsIntact());
    TBuf e(20, 20); // sharpness below 1 caps the opacity
    LineAA(e.S, 2, 10, 18, 10, 3, 0xFFFFFFFF, 0, 0.5f);
    EXPECT_EQ(e.Alpha(10, 10), (255 * 128) >> 8);
}
