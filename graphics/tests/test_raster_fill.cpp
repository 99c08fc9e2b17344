// portable: exact pixels of the rectangle fills, frames, gradients and alpha passes.
#include "RasterTestKit.h"

#include <gtest/gtest.h>

using namespace raster;
using rtest::TBuf;

namespace {
constexpr TPixel kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;
}

TEST(FillRect, ModesDepthsAndOpacities) {
    // Each case fills the buffer with dst, draws color once and expects want. Opacity above 256
    // acts as 256, and zero or less draws nothing. Mode 1 adds and stops at 255: 0x80 + 0x90 gives
    // 0xFF, and at half opacity 0x10 + 0x40 / 2 gives 0x30. Mode 2 subtracts and stops at 0. Mode
    // 3 replaces one channel: 0xFE * 128 >> 8 = 0x7F.
    struct Case {
        Int32 bpp, mode, opacity;
        TPixel dst, color, want;
    } cases[] = {
        {4, 0, 256, 0x10203040, 0x80402010, 0x80402010},
        {4, 0, 300, 0x10203040, 0x80402010, 0x80402010},
        {4, 0, 128, kBlack, kWhite, 0xFF7F7F7F}, // colour (0*128+255*128)>>8, alpha stays 255
        {4, 0, 0, kBlack, kWhite, kBlack},
        {4, 0, -5, kBlack, kWhite, kBlack},
        {4, 1, 256, 0x80808080, 0x90909090, 0xFFFFFFFF},
        {4, 1, 128, 0x10101010, 0x40404040, 0x30303030},
        {4, 2, 256, 0x08080808, 0x10101010, 0x00000000},
        {4, 3, 256, 0x11223344, 0xAABBCCDD, 0x11BB3344}, // channel 2 only
        {4, 3, 128, 0x11000044, 0xAAFEBBDD, 0x117F0044},
        {3, 0, 256, 0x102030, 0x405060, 0x405060},
        {3, 0, 128, 0x000000, 0xFFFFFF, 0x7F7F7F},
        {3, 1, 128, 0x909090, 0x808080, 0xD0D0D0},
        {3, 2, 256, 0x101010, 0x202020, 0x000000},
    };
    for (const Case& c : cases) {
        TBuf b(6, 5, c.bpp, c.dst);
        b.S.PenMode = c.mode;
        // Channel 2 is bits 16 to 23, so in mode 3 only 0x22 becomes 0xBB.
        b.S.Channel = 2;
        FillRect(b.S, {1, 1, 4, 3}, c.color, c.opacity);
        SCOPED_TRACE(testing::Message() << "bpp " << c.bpp << " mode " << c.mode << " opacity " << c.opacity);
        EXPECT_EQ(b.Get(1, 1), c.want);
        // The right and bottom edges are excluded, so (3, 2) is the last pixel of the rectangle.
        EXPECT_EQ(b.Get(3, 2), c.want);
        EXPECT_TRUE(b.UnchangedOutside({1, 1, 4, 3}, c.dst));
        EXPECT_TRUE(b.GuardsIntact());
    }
}

TEST(FillRect, ClipsOnEverySideAndSingleColumn) {
    TBuf b(8, 8);
    b.S.Clip = {2, 2, 6, 6};
    // The rectangle overshoots the clip on each side, so all four edges have to be cut.
    FillRect(b.S, {-10, -10, 100, 100}, kWhite, 256);
    EXPECT_TRUE(b.UnchangedOutside({2, 2, 6, 6}, 0));
    EXPECT_EQ(b.Get(2, 2), kWhite);
    EXPECT_EQ(b.Get(5, 5), kWhite);
    TBuf c(8, 8);
    FillRect(c.S, {3, -2, 4, 100}, 0x80808080, 256); // one pixel wide, solid
    EXPECT_TRUE(c.UnchangedOutside({3, 0, 4, 8}, 0));
    EXPECT_EQ(c.Get(3, 7), 0x80808080u);
    EXPECT_TRUE(c.GuardsIntact());
    TBuf d(4, 4);
    FillRect(d.S, {2, 2, 2, 3}, kWhite, 256); // empty
    // An inverted rectangle must count as empty and not be turned round.
    FillRect(d.S, {3, 3, 1, 1}, kWhite, 256); // inverted
    EXPECT_TRUE(d.UnchangedOutside({0, 0, 0, 0}, 0));
}

TEST(FrameRect, BandsDoNotOverlapAndThickFramesUseTopAndBottom) {
    TBuf b(10, 10);
    FrameRect(b.S, {1, 1, 9, 9}, kWhite, 128, 2);
    // Every band pixel got one blend: a translucent frame is even.
    for (Int32 y = 1; y < 9; ++y)
        for (Int32 x = 1; x < 9; ++x) {
            // With thickness 2 in the range 1 to 8, the bands are columns and rows 1, 2, 7 and 8.
            // An overlapping corner blended twice would show 191 in place of 127.
            const bool band = x < 3 || x >= 7 || y < 3 || y >= 7;
            EXPECT_EQ(b.Get(x, y), band ? 0x7F7F7F7Fu : 0u) << x << "," << y;
        }
    TBuf c(10, 10);
    // Two bands of 5 need 10 rows but only 6 exist, so together they cover the full height and
    // must not run on into row 6.
    FrameRect(c.S, {0, 0, 10, 6}, kWhite, 256, 5);
    for (Int32 y = 0; y < 6; ++y) EXPECT_EQ(c.Get(5, y), kWhite);
    EXPECT_EQ(c.Get(5, 6), 0u);
}

TEST(FrameRect, BevelOutsideAndFrameAndFill) {
    TBuf b(6, 6);
    BevelRect(b.S, {0, 0, 6, 6}, 0xFF111111, 0xFF222222, 256);
    EXPECT_EQ(b.Get(0, 0), 0xFF111111u);
    EXPECT_EQ(b.Get(5, 0), 0xFF222222u); // top right belongs to the dark side
    EXPECT_EQ(b.Get(0, 5), 0xFF222222u); // bottom left too
    EXPECT_EQ(b.Get(2, 2), 0u);
    TBuf c(6, 6);
    c.S.Clip = {1, 1, 5, 5};
    // Fills the clip except for the inner rectangle: (1, 1) lies between the two, and (0, 0) is
    // outside the clip.
    FillOutside(c.S, {2, 2, 4, 4}, kWhite, 256);
    EXPECT_EQ(c.Get(1, 1), kWhite);
    EXPECT_EQ(c.Get(2, 2), 0u);
    EXPECT_EQ(c.Get(0, 0), 0u);
    TBuf d(6, 6);
    FrameAndFill(d.S, {0, 0, 6, 6}, kWhite, kBlack, 256, 1);
    EXPECT_EQ(d.Get(0, 3), kWhite);
    EXPECT_EQ(d.Get(3, 3), kBlack);
}

TEST(GradientRect, RampEndsDitherAndOrigin) {
    TBuf b(8, 6);
    // Starts from a nonzero dither origin to prove that the call, without flag 4, sets it back to
    // zero.
    b.S.DitherX = 3;
    b.S.DitherY = 1;
    // Six rows mean five steps, so the colour rises by 0xF0 / 5 = 48 a row. Both end rows must be
    // free of dither, or their columns would differ.
    GradientRect(b.S, {0, 0, 8, 6}, 0xFF000000, 0xFFF0F0F0, 256, 0);
    EXPECT_EQ(b.S.DitherX, 0);
    EXPECT_EQ(b.S.DitherY, 0);
    for (Int32 x = 0; x < 8; ++x) {
        EXPECT_EQ(b.Get(x, 0), 0xFF000000u); // first row exactly Color1
        EXPECT_EQ(b.Get(x, 5), 0xFFF0F0F0u); // last row exactly Color2
    }
    EXPECT_TRUE(b.Premultiplied());
    // One row without flag 1: Color1.
    TBuf c(4, 1);
    // A single row has zero steps, so the ramp must not divide by the height minus 1.
    GradientRect(c.S, {0, 0, 4, 1}, 0xFF204060, kWhite, 256, 0);
    EXPECT_EQ(c.Get(2, 0), 0xFF204060u);
    // Equal colours with exact bytes stay unchanged under the dither.
    TBuf d(9, 9);
    GradientRect(d.S, {0, 0, 9, 9}, 0x80402010, 0x80402010, 256, 0);
    for (Int32 y = 0; y < 9; ++y)
        for (Int32 x = 0; x < 9; ++x) ASSERT_EQ(d.Get(x, y), 0x80402010u);
    // The dither origin stays when flag 4 asks for it.
    TBuf e(4, 4);
    e.S.DitherX = 2;
    GradientRect(e.S, {0, 0, 4, 4}, 0, 0, 256, 4);
    EXPECT_EQ(e.S.DitherX, 2);
}

TEST(GradientRect, RampIsOfTheUnclippedRectAndTranslucentRowsScale) {
    TBuf a(2, 10), b(2, 10);
    GradientRect(a.S, {0, 0, 2, 10}, 0xFF000000, 0xFFFFFFFF, 256, 0);
    b.S.Clip = {0, 4, 2, 6};
    // Row 4 must look the same with and without the clip, so the ramp position counts from the top
    // of the rectangle and not from the first visible row.
    GradientRect(b.S, {0, 0, 2, 10}, 0xFF000000, 0xFFFFFFFF, 256, 0);
    EXPECT_EQ(a.Get(0, 4), b.Get(0, 4));
    EXPECT_EQ(a.Get(1, 5), b.Get(1, 5));
    EXPECT_EQ(b.Get(0, 3), 0u);
    TBuf c(4, 2, 4, 0xFFFFFFFF);
    GradientRect(c.S, {0, 0, 4, 2}, 0xFF000000, 0xFF000000, 128, 0);
    // White scaled by (256 - 128) / 256, plus black at half strength: alpha 127 + 128.
    EXPECT_EQ(c.Get(0, 0), 0xFF7F7F7Fu);
}

TEST(GradientRectEx, PatternsFollowTheDitherOrigin) {
    // The colours differ only in the low byte, which makes it plain from a failed check which one
    // was used.
    const TPixel A = 0xFF0000AA, B = 0xFF0000BB, C = 0xFF0000CC;
    TBuf b(4, 4);
    GradientRectEx(b.S, {0, 0, 4, 4}, A, B, C, 1);
    EXPECT_EQ(b.Get(0, 0), A);
    EXPECT_EQ(b.Get(1, 0), C);
    EXPECT_EQ(b.Get(2, 0), B);
    EXPECT_EQ(b.Get(1, 1), A); // diagonal
    TBuf c(4, 4);
    GradientRectEx(c.S, {0, 0, 4, 4}, A, B, C, 2);
    // Pattern 2 alternates by row: the first mixes A and B between C pixels, while the second has
    // only C and B.
    const TPixel row0[4] = {B, C, A, C}, row1[4] = {C, B, C, B};
    for (Int32 x = 0; x < 4; ++x) {
        EXPECT_EQ(c.Get(x, 0), row0[x]);
        EXPECT_EQ(c.Get(x, 1), row1[x]);
    }
    TBuf d(4, 4);
    // An origin of 1 shifts the pattern one column, so A now appears at (1, 0) and B at (0, 0).
    d.S.DitherX = 1;
    GradientRectEx(d.S, {0, 0, 4, 4}, A, B, C, 0);
    EXPECT_EQ(d.Get(1, 0), A);
    EXPECT_EQ(d.Get(0, 0), B);
    TBuf e(4, 4, 4, 0x01010101);
    // Pen mode 3 is not drawn by this function, so the background must survive.
    e.S.PenMode = 3;
    GradientRectEx(e.S, {0, 0, 4, 4}, A, B, C, 0);
    EXPECT_EQ(e.Get(2, 2), 0x01010101u);
}

TEST(FillRectF, FractionalEdgesAndDegenerateBars) {
    // A single column: (255 - 128 + 192) and 255 = 63, through the identity curve.
    TBuf b(30, 30);
    // In 256ths of a pixel the edges lie at 128 and 192. The sum 255 - 128 + 192 is 319, and its
    // low 8 bits are 63, close to the true width of a quarter pixel.
    FillRectF(b.S, 10.5f, 10.5f, 10.75f, 20.0f, 0xFFFFFFFF, 256, 0);
    EXPECT_EQ(b.Alpha(10, 15), (255 * 63) >> 8);
    EXPECT_EQ(b.Alpha(11, 15), 0);
    EXPECT_EQ(b.Alpha(9, 15), 0);
    EXPECT_TRUE(b.Premultiplied());
    // Whole-pixel edges: the interior only.
    TBuf c(10, 10);
    // Even on whole pixels the left column goes through the edge path with coverage 255, which
    // gives alpha 254 and not 255; column 3 is interior and fully white.
    FillRectF(c.S, 2.0f, 2.0f, 5.0f, 4.0f, kWhite, 256, 0);
    EXPECT_EQ(c.Get(3, 3), kWhite);
    EXPECT_EQ(c.Alpha(2, 3), (255 * 255) >> 8); // a whole-pixel edge has coverage 255
    EXPECT_EQ(c.Get(4, 3), kWhite);
    EXPECT_TRUE(c.UnchangedOutside({2, 2, 5, 4}, 0));
    // Zero width, at an integer and at a half position, and inverted bars draw nothing.
    for (float x : {4.0f, 4.5f}) {
        TBuf z(10, 10);
        FillRectF(z.S, x, 1.0f, x, 8.0f, kWhite, 256, 3);
        FillRectF(z.S, 1.0f, x, 8.0f, x, kWhite, 256, 3);
        FillRectF(z.S, 7.0f, 1.0f, 3.0f, 8.0f, kWhite, 256, 3);
        EXPECT_TRUE(z.UnchangedOutside({0, 0, 0, 0}, 0)) << x;
    }
    TBuf n(10, 10);
    // An order check alone does not stop these: a comparison with NaN is false, and 1 < INFINITY
    // is true. They must be turned away before being converted to pixel positions.
    FillRectF(n.S, NAN, 1.0f, 5.0f, 8.0f, kWhite, 256, 0);
    FillRectF(n.S, 1.0f, 1.0f, INFINITY, 8.0f, kWhite, 256, 0);
    EXPECT_TRUE(n.UnchangedOutside({0, 0, 0, 0}, 0));
    // Clipped on every side.
    TBuf k(10, 10);
    k.S.Clip = {3, 3, 6, 6};
    // The soft edges at 0.3 and 9.7 fall outside the clip, so only the solid interior shows.
    FillRectF(k.S, 0.3f, 0.3f, 9.7f, 9.7f, kWhite, 256, 1);
    EXPECT_TRUE(k.UnchangedOutside({3, 3, 6, 6}, 0));
    EXPECT_EQ(k.Get(4, 4), kWhite);
    EXPECT_TRUE(k.GuardsIntact());
}

TEST(FillRectF, TranslucentCornersScaleWithOpacity) {
    TBuf b(10, 10);
    FillRectF(b.S, 1.5f, 1.5f, 5.5f, 5.5f, kWhite, 128, 0);
    EXPECT_EQ(b.Alpha(3, 3), 127);
    // The corner is cut by two half-covered edges and (1, 3) by one, so the corner has to be
    // fainter.
    EXPECT_LT(b.Alpha(1, 1), b.Alpha(1, 3));
    EXPECT_LE(b.Alpha(1, 3), 127);
}

TEST(AlphaPasses, MultiplyPremultiplyUnpremultiplyOpaque) {
    TBuf b(4, 1, 4, 0x80604020);
    // Each byte is doubled and limited: 0x80 would become 0x100 and stops at 0xFF, while 0x60
    // becomes 0xC0.
    MultiplyRect(b.S, {0, 0, 2, 1}, 2.0f);
    EXPECT_EQ(b.Get(0, 0), 0xFFC08040u);
    EXPECT_EQ(b.Get(2, 0), 0x80604020u);
    // A negative factor acts as 0 and clears the pixels.
    MultiplyRect(b.S, {2, 0, 4, 1}, -1.0f);
    EXPECT_EQ(b.Get(3, 0), 0u);
    TBuf c(2, 1, 3, 0x406080);
    MultiplyRect(c.S, {0, 0, 2, 1}, 2.0f); // n 128, shift 6
    EXPECT_EQ(c.Get(0, 0), 0x80C0FFu);
    // Halving 0xFF gives 127.5 and the result is 0x80, so the product is rounded and not cut off.
    MultiplyRect(c.S, {0, 0, 2, 1}, 0.5f);
    EXPECT_EQ(c.Get(0, 0), 0x406080u);
    TBuf d(3, 1);
    d.Set(0, 0, 0x80FF8000);
    d.Set(1, 0, 0x00FFFFFF);
    d.Set(2, 0, 0xFF102030);
    // 0x80 * 0x80 / 255 is 64.25 and becomes 0x40; alpha 0 clears the colour.
    PremultiplyRect(d.S, {0, 0, 3, 1});
    EXPECT_EQ(d.Get(0, 0), 0x80804000u);
    EXPECT_EQ(d.Get(1, 0), 0u);
    EXPECT_EQ(d.Get(2, 0), 0xFF102030u);
    // 0x40 * 255 / 0x80 is 127.5 and comes back as 0x7F, one less than the original 0x80, so the
    // round trip is not exact.
    UnpremultiplyRect(d.S, {0, 0, 3, 1});
    EXPECT_EQ(d.Get(0, 0), 0x80FF7F00u);
    TBuf e(3, 1);
    e.Set(0, 0, 0x00112233); // not premultiplied, but alpha 0 is left alone
    UnpremultiplyRect(e.S, {-5, -5, 50, 50});
    EXPECT_EQ(e.Get(0, 0), 0x00112233u);
    EXPECT_TRUE(e.GuardsIntact());
    TBuf f(3, 3, 4, 0x00102030);
    // The rectangle reaches past the 3 x 3 buffer and must be cut to it; only the alpha byte
    // changes.
    MakeOpaque(f.S, {1, 1, 9, 9});
    EXPECT_EQ(f.Get(2, 2), 0xFF102030u);
    EXPECT_EQ(f.Get(0, 2), 0x00102030u);
    // Column 3 is one past the last, so this point must be dropped without touching the guard
    // bytes.
    PlotClipped(f.S, 3, 0, kWhite);
    PlotClipped(f.S, 0, 0, kWhite);
    EXPECT_EQ(f.Get(0, 0), kWhite);
    EXPECT_TRUE(f.GuardsIntact());
}
