// portable: discs, rings, glows, the highlight disc and the rounded rectangles.
#include "RasterTestKit.h"

#include <gtest/gtest.h>

using namespace raster;
using rtest::TBuf;

namespace {
constexpr TPixel kWhite = 0xFFFFFFFF;
// Compares each pixel with its mirror across column c, across row c and across the main diagonal.
// The diagonal test reads (y, x), so the buffer must be square and the shape centred on (c, c).
// Points whose mirror falls outside are skipped; with c = 10 and a size of 21 there are none.
bool Symmetric(const TBuf& b, Int32 c) {
    for (Int32 y = 0; y < b.H; ++y)
        for (Int32 x = 0; x < b.W; ++x) {
            const Int32 mx = 2 * c - x, my = 2 * c - y;
            if (mx < 0 || mx >= b.W || my < 0 || my >= b.H) continue;
            if (b.Get(x, y) != b.Get(mx, y) || b.Get(x, y) != b.Get(x, my) || b.Get(x, y) != b.Get(y, x)) return false;
        }
    return true;
}
} // namespace

TEST(Disc, EdgeCoverageAndSymmetry) {
    TBuf a(21, 21);
    // Pixel (10, 15) lies exactly at the radius of 5 and gets nothing, while (10, 14), at distance
    // 4, is an edge pixel with partial coverage.
    DiscPixels(a.S, 10, 10, 0, 5, kWhite, 1);
    EXPECT_EQ(a.Alpha(10, 15), 0);
    EXPECT_EQ(a.Get(10, 14), 0xE5E5E5E5u); // trunc(0.9 * 256) = 230 blended: 255*230>>8
    EXPECT_TRUE(Symmetric(a, 10));
    TBuf b(21, 21);
    DiscSpans(b.S, 10, 10, 0, 5, kWhite, 1);
    EXPECT_TRUE(Symmetric(b, 10));
    // The span version may differ from the per-pixel version by one alpha step, so this is a
    // tolerance check and not an exact one.
    for (Int32 y = 0; y < 21; ++y)
        for (Int32 x = 0; x < 21; ++x) ASSERT_NEAR(a.Alpha(x, y), b.Alpha(x, y), 1) << x << "," << y;
    EXPECT_TRUE(b.Premultiplied());
}

TEST(Disc, InnerRadiusMakesARing) {
    TBuf a(21, 21), b(21, 21);
    // An inner radius of 1 leaves no hole: along the centre row the result must match a full disc
    // drawn with inner radius 0.
    Disc(a.S, 10, 10, 1, 6, kWhite, 1);
    DiscPixels(b.S, 10, 10, 0, 6, kWhite, 1);
    for (Int32 x = 0; x < 21; ++x) ASSERT_NEAR(a.Alpha(x, 10), b.Alpha(x, 10), 1);
    TBuf r(21, 21);
    Disc(r.S, 10, 10, 3, 8, kWhite, 1); // hole transparent inside radius 2, solid from sqrt(8)
    EXPECT_EQ(r.Alpha(10, 10), 0);
    // Distance 2 is still in the hole, distance 3 is past sqrt(8) = 2.83 and solid, and (12, 12)
    // sits exactly on sqrt(8).
    EXPECT_EQ(r.Alpha(12, 10), 0);
    EXPECT_EQ(r.Alpha(13, 10), 255);
    EXPECT_EQ(r.Alpha(12, 12), 255);
    EXPECT_GT(r.Alpha(10, 17), 200);
    TBuf s(21, 21);
    DiscSpans(s.S, 10, 10, 3, 8, kWhite, 1);
    for (Int32 y = 0; y < 21; ++y)
        for (Int32 x = 0; x < 21; ++x) ASSERT_NEAR(r.Alpha(x, y), s.Alpha(x, y), 1);
}

TEST(Disc, TinyClippedAndOpacity) {
    // Covers empty, negative and smaller-than-a-pixel radii, with centres on, near and halfway
    // between pixels.
    for (float rad : {0.0f, -1.0f, 0.2f, 0.45f, 0.9f}) {
        for (float cx : {5.0f, 5.4f, 5.5f}) {
            TBuf b(11, 11);
            Disc(b.S, cx, 5, 0, rad, kWhite, 1);
            for (Int32 y = 0; y < 11; ++y)
                for (Int32 x = 0; x < 11; ++x) {
                    const float d2 = (x - cx) * (x - cx) + (y - 5.0f) * (y - 5.0f);
                    // Pixels at or beyond the radius must stay clear. With cx = 5.5 and radius
                    // 0.45 the nearest pixels are 0.5 away, so nothing may be drawn. For radius -1
                    // the square is 1, so this only checks pixels at least 1 away.
                    if (d2 >= rad * rad) { ASSERT_EQ(b.Get(x, y), 0u) << rad << " " << cx << " " << x << "," << y; }
                }
            EXPECT_TRUE(b.GuardsIntact());
        }
    }
    TBuf c(20, 20);
    // The clip excludes its right and bottom edges, so (8, 12) is the last pixel that may be
    // written. Both discs are far larger than the clip and would spill over on each side.
    c.S.Clip = {4, 6, 9, 13};
    Disc(c.S, 4, 6, 0, 30, kWhite, 1);
    DiscPixels(c.S, 10, 10, 0, 30, kWhite, 1);
    EXPECT_TRUE(c.UnchangedOutside({4, 6, 9, 13}, 0));
    EXPECT_EQ(c.Get(8, 12), kWhite);
    EXPECT_TRUE(c.GuardsIntact());
    TBuf d(20, 20);
    // Zero opacity and a NaN radius must leave the buffer blank, which also gives the half-opacity
    // disc below a clear background: 255 * 128 >> 8 = 127 = 0x7F.
    Disc(d.S, 10, 10, 0, 5, kWhite, 0);
    Disc(d.S, 10, 10, 0, NAN, kWhite, 1);
    EXPECT_TRUE(d.UnchangedOutside({0, 0, 0, 0}, 0));
    Disc(d.S, 10, 10, 0, 5, kWhite, 0.5f);
    EXPECT_EQ(d.Get(10, 10), 0x7F7F7F7Fu);
}

TEST(Disc, SubpixelKeepsAlphaAndRestoresPenMode) {
    // An opaque black start makes the colour channels show the per-channel coverage, while alpha
    // has to stay 255 throughout.
    TBuf b(21, 21, 4, 0xFF000000);
    DiscSubpixel(b.S, 10, 10, 0, 5, kWhite, 1);
    EXPECT_EQ(b.S.PenMode, 0);
    for (Int32 y = 0; y < 21; ++y)
        for (Int32 x = 0; x < 21; ++x) ASSERT_EQ(b.Alpha(x, y), 255);
    // Both pixels lie at distance 5, on the left and right rim, where the shifted channels differ.
    // The low byte is blue and bits 16 to 23 are red.
    const TPixel left = b.Get(5, 10), right = b.Get(15, 10);
    EXPECT_GT(left & 0xFF, (left >> 16) & 0xFF);   // blue reaches further left
    EXPECT_GT((right >> 16) & 0xFF, right & 0xFF); // red further right
}

TEST(RoundRect, FillClampsRadiusAndCornersDoNotOverdraw) {
    TBuf a(20, 20), b(20, 20);
    FillRoundRect(a.S, {2, 2, 12, 8}, 0, kWhite, 256, true, true, true, true);
    FillRect(b.S, {2, 2, 12, 8}, kWhite, 256);
    // Outside an empty rectangle means the whole buffer, so a false result proves that something
    // was drawn. Without this, two blank buffers would pass the comparison below.
    EXPECT_TRUE(a.UnchangedOutside({0, 0, 0, 0}, 0) == false);
    for (Int32 y = 0; y < 20; ++y)
        for (Int32 x = 0; x < 20; ++x) ASSERT_EQ(a.Get(x, y), b.Get(x, y));
    TBuf c(20, 20), d(20, 20);
    // The rectangle is 10 x 6, so a radius of 99 is limited to half the shorter side and must give
    // the same pixels as radius 3.
    FillRoundRect(c.S, {2, 2, 12, 8}, 99, kWhite, 256, true, true, true, true);
    FillRoundRect(d.S, {2, 2, 12, 8}, 3, kWhite, 256, true, true, true, true);
    for (Int32 y = 0; y < 20; ++y)
        for (Int32 x = 0; x < 20; ++x) ASSERT_EQ(c.Get(x, y), d.Get(x, y));
    EXPECT_LT(c.Alpha(2, 2), 255);
    // With corners of 3 pixels, columns 5 to 8 of the top row are straight edge and stay solid.
    EXPECT_EQ(c.Alpha(7, 2), 255);
    TBuf e(20, 20);
    // Half opacity reveals overlap: one blend gives 127, while a second blend of the same pixel
    // would give (127 * 128 + 255 * 128) >> 8 = 191 and break the limit checked below.
    FillRoundRect(e.S, {0, 0, 20, 20}, 6, kWhite, 128, true, false, true, false);
    EXPECT_EQ(e.Get(19, 0), 0x7F7F7F7Fu); // square corner
    EXPECT_EQ(e.Get(10, 10), 0x7F7F7F7Fu);
    for (Int32 y = 0; y < 20; ++y)
        for (Int32 x = 0; x < 20; ++x) ASSERT_LE(e.Alpha(x, y), 127);
    EXPECT_TRUE(e.Premultiplied());
    TBuf f(20, 20);
    f.S.Clip = {0, 0, 5, 5};
    FillRoundRect(f.S, {2, 2, 18, 18}, 6, kWhite, 256, true, true, true, true);
    EXPECT_TRUE(f.UnchangedOutside({0, 0, 5, 5}, 0));
    // The caller's clip must come back unchanged, whatever narrowing the corners need while
    // drawing.
    EXPECT_EQ(f.S.Clip, (TRect{0, 0, 5, 5}));
}

TEST(RoundRect, FrameThinRectsAndThickness) {
    TBuf a(10, 10);
    // The rectangle is one row high, less than the thickness of 2, so the frame becomes a solid
    // line without rounded ends.
    FrameRoundRect(a.S, {1, 4, 9, 5}, 3, 2, kWhite, 256, true, true, true, true);
    for (Int32 x = 1; x < 9; ++x) EXPECT_EQ(a.Get(x, 4), kWhite);
    EXPECT_TRUE(a.UnchangedOutside({1, 4, 9, 5}, 0));
    TBuf b(20, 20);
    // The radius of 2 is smaller than the thickness of 4, so the bands must reach row 3 and column
    // 3, not stop at the corner size.
    FrameRoundRect(b.S, {0, 0, 20, 20}, 2, 4, kWhite, 256, true, true, true, true);
    EXPECT_EQ(b.Get(10, 3), kWhite); // top strip widened to the thickness
    EXPECT_EQ(b.Get(10, 4), 0u);
    EXPECT_EQ(b.Get(10, 10), 0u);
    EXPECT_EQ(b.Get(3, 10), kWhite);
    TBuf c(20, 20);
    FrameRoundRect(c.S, {0, 0, 20, 20}, 6, 2, kWhite, 256, false, true, true, true);
    EXPECT_EQ(c.Get(0, 0), kWhite); // square corner keeps its bands
    EXPECT_EQ(c.Get(3, 3), 0u);
    EXPECT_EQ(c.Get(10, 10), 0u);
    EXPECT_LT(c.Alpha(19, 0), 128); // rounded corner stays outside
    EXPECT_TRUE(c.Premultiplied());
}

TEST(RoundRect, GradientCornersMatchRows) {
    TBuf b(20, 20);
    // The first two corner flags are the top ones, so (0, 0) is rounded while the bottom left at
    // (0, 19) stays square and solid.
    GradientRoundRect(b.S, {0, 0, 20, 20}, 5, 0xFF000000, 0xFFFFFFFF, 256, true, true, false, false);
    EXPECT_TRUE(b.Premultiplied());
    EXPECT_LT(b.Get(10, 1) & 0xFF, b.Get(10, 18) & 0xFF);
    EXPECT_LT(b.Alpha(0, 0), 128);
    EXPECT_EQ(b.Alpha(0, 19), 255);
    EXPECT_EQ(b.S.DitherX, 0);
}

TEST(Glow, ShapeAndDegenerates) {
    TBuf a(41, 41);
    Glow(a.S, 20, 20, 0, 15, kWhite, 1, 6);
    EXPECT_EQ(a.Alpha(20, 20), 255); // shape 1 at the inner radius
    // At distance 1 of 15 the remaining part is 14/15, and 7 is the falloff of 6 plus 1.
    // Subtracting 1 and dividing by 6 brings the curve back to the range 0 to 1.
    EXPECT_EQ(a.Alpha(21, 20), (255 * 220) >> 8); // 256 * (7^(14/15) - 1) / 6 = 219.8
    EXPECT_GT(a.Alpha(25, 20), a.Alpha(30, 20));
    TBuf h(41, 41);
    Glow(h.S, 20, 20, 5, 15, kWhite, 1, 6);
    EXPECT_EQ(h.Alpha(20, 20), 0); // inside the inner radius - 1
    EXPECT_EQ(h.Alpha(23, 20), 0);
    EXPECT_EQ(a.Alpha(35, 20), 0);
    EXPECT_TRUE(a.Premultiplied());
    TBuf b(41, 41);
    // An inner radius equal to or beyond the outer one, a zero aspect and a zero radius each leave
    // no area to draw.
    Glow(b.S, 20, 20, 15, 15, kWhite, 1, 6);
    Glow(b.S, 20, 20, 16, 15, kWhite, 1, 6);
    GlowRing(b.S, 20, 20, 10, 0, kWhite, 1, 0);
    GlowRing(b.S, 20, 20, 0, 1, kWhite, 1, 0);
    EXPECT_TRUE(b.UnchangedOutside({0, 0, 0, 0}, 0));
    // With falloff 0 the curve above would become (1 - 1) / 0, so this case needs a separate
    // linear path.
    Glow(b.S, 20, 20, 0, 10, kWhite, 1, 0); // no falloff: linear, no NaN
    EXPECT_GT(b.Alpha(25, 20), 0);
}

TEST(Glow, RingAdditiveWhiteAndAspect) {
    TBuf a(41, 41, 4, 0x10101010);
    a.S.PenMode = 1;
    // Pen mode 1 adds: 0x10 + 0x80 = 0x90 at the centre. The aspect of 0.5 halves only the
    // vertical reach, so 6 pixels below is untouched while 6 to the right is still lit.
    GlowRing(a.S, 20, 20, 10, 0.5f, 0x80808080, 1, 0);
    EXPECT_EQ(a.Get(20, 20), 0x90909090u);
    EXPECT_EQ(a.Get(20, 26), 0x10101010u); // beyond the vertical half-size 5
    EXPECT_GT(a.Alpha(26, 20), 0x10);
    TBuf b(41, 41);
    GlowRing(b.S, 20, 20, 10, 1, kWhite, 1, 4);
    EXPECT_EQ(b.Alpha(20, 20), 255);
    EXPECT_EQ(b.Alpha(30, 20), 0);
}

TEST(Ring, RampAndSteep) {
    TBuf a(41, 41), b(41, 41);
    // Distance 8 is midway between 4 and 12. The plain ramp gives 0.5 * 256 = 128; the steep one
    // gives 0.5^4 * 256 = 16.
    Ring(a.S, 20, 20, 4, 12, kWhite, 1, false);
    Ring(b.S, 20, 20, 4, 12, kWhite, 1, true);
    EXPECT_EQ(a.Alpha(20, 20), 0);
    EXPECT_EQ(b.Alpha(20, 20), 0); // the hole stays empty with the fourth power too
    EXPECT_EQ(a.Alpha(28, 20), 127); // half way: 128 blended
    EXPECT_EQ(b.Alpha(28, 20), (255 * 16) >> 8);
    EXPECT_TRUE(b.Premultiplied());
    TBuf c(10, 10);
    // Equal radii leave no ramp width to divide by and must draw nothing.
    Ring(c.S, 5, 5, 4, 4, kWhite, 1, false);
    EXPECT_TRUE(c.UnchangedOutside({0, 0, 0, 0}, 0));
}

TEST(Arc, LobesAndShaping) {
    TBuf a(41, 41);
    Arc(a.S, 20, 20, 0, 15, kWhite, 1, 2, 0, 0, 0, 0, 0);
    EXPECT_TRUE(a.Premultiplied());
    // Two lobes per turn: opposite points agree, and the axes differ from the diagonals.
    EXPECT_EQ(a.Alpha(30, 20), a.Alpha(10, 20));
    EXPECT_EQ(a.Alpha(20, 30), a.Alpha(20, 10));
    TBuf b(41, 41);
    Arc(b.S, 20, 20, 0, 15, kWhite, 1, 2, 0, 0, 0, 0, -1); // a bias of -1 leaves nothing
    // A NaN shaping value must be caught before it reaches the pixels.
    Arc(b.S, 20, 20, 0, 15, kWhite, 1, 2, 0, NAN, 0, 0, 0);
    EXPECT_TRUE(b.UnchangedOutside({0, 0, 0, 0}, 0));
    TBuf c(41, 41, 4, 0x20202020);
    c.S.PenMode = 1;
    // Additive drawing on a 0x20 background makes weight 0 visible as an unchanged pixel.
    Arc(c.S, 20, 20, 0, 15, 0xFFFFFFFF, 1, 1, 32, 0, 0, 0, 0);
    EXPECT_EQ(c.Get(20, 5), 0x20202020u); // vertical axis: weight 0
    EXPECT_GT(c.Alpha(8, 20), 0xF0);      // horizontal axis: weight about 1
    TBuf d(41, 41);
    Arc(d.S, 20, 20, 6, 15, kWhite, 1, 3, 1 | 8 | 16, -20, 0.5f, 0.5f, 0.3f);
    EXPECT_EQ(d.Alpha(20, 20), 0);
    EXPECT_TRUE(d.Premultiplied());
    EXPECT_TRUE(d.GuardsIntact());
}

TEST(Shapes, FarOffCentresAndHugeRadiiStayInTheClip) {
    TBuf b(16, 16);
    // These values lie outside the Int32 range, where converting a float to an integer is
    // undefined in C++, so bounds have to be limited before the conversion. Some calls move the
    // centre away and others keep it inside and enlarge only the radius.
    for (float c : {3e9f, -3e9f, 1e30f}) {
        Disc(b.S, c, c, 0, 5, kWhite, 1);
        DiscSpans(b.S, 8, 8, 0, std::fabs(c), kWhite, 0.5f);
        DiscPixels(b.S, c, 8, 3, std::fabs(c) + 2, kWhite, 0.5f);
        Glow(b.S, c, 8, 0, std::fabs(c), kWhite, 0.5f, 6);
        GlowRing(b.S, 8, c, 5, 1, kWhite, 0.5f, 0);
        Ring(b.S, c, c, 1, 4, kWhite, 1, true);
        Arc(b.S, c, 8, 2, std::fabs(c) + 1, kWhite, 1, 2, 0, 0, 0, 0, 0);
        // At 3e9 neighbouring floats are 256 apart, so c + 1 equals c and this line has zero
        // length.
        LineAA(b.S, c, c, c, c + 1, 2, kWhite, 0, 1);
        LineAA(b.S, 2, c, 9, c, 2, kWhite, 0, 1);
    }
    EXPECT_TRUE(b.GuardsIntact());
    EXPECT_TRUE(b.Premultiplied());
}

TEST(Shapes, OpacityZeroDrawsNothingAndFullOpacityIsSolid) {
    // The four background bytes differ and are not zero, so even a faint or cleared write would
    // show.
    TBuf b(24, 24, 4, 0x40302010);
    Disc(b.S, 12, 12, 0, 8, kWhite, 0);
    Disc(b.S, 12, 12, 4, 8, kWhite, 0);
    Glow(b.S, 12, 12, 0, 8, kWhite, 0, 6);
    GlowRing(b.S, 12, 12, 8, 1, kWhite, 0, 0);
    Ring(b.S, 12, 12, 2, 8, kWhite, 0, false);
    Arc(b.S, 12, 12, 0, 8, kWhite, 0, 2, 0, 0, 0, 0, 0);
    // The rounded rectangles take opacity on a scale of 0 to 256, while the round shapes above
    // take 0 to 1.
    FillRoundRect(b.S, {2, 2, 20, 20}, 4, kWhite, 0, true, true, true, true);
    FrameRoundRect(b.S, {2, 2, 20, 20}, 4, 2, kWhite, 0, true, true, true, true);
    GradientRoundRect(b.S, {2, 2, 20, 20}, 4, kWhite, kWhite, 0, true, true, true, true);
    EXPECT_TRUE(b.UnchangedOutside({0, 0, 0, 0}, 0x40302010));
    // At full opacity the colour replaces the pixel as it is; its own alpha of 0x80 does not let
    // the background through.
    Disc(b.S, 12, 12, 0, 8, 0x80808080, 1);
    EXPECT_EQ(b.Get(12, 12), 0x80808080u);
    FillRoundRect(b.S, {2, 2, 20, 20}, 4, kWhite, 256, true, true, true, true);
    EXPECT_EQ(b.Get(11, 2), kWhite);
    EXPECT_TRUE(b.Premultiplied());
}
