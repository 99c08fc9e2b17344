/*
 * Checks 8-bit pixel operations on tiny hand-built buffers whose results can be worked out on
 * paper. The fixture loads the library once, then each test builds its own vectors, so the tests
 * share no pixel data and can run in any order. Steps are given in bytes while sizes are given in
 * pixels, so a step of 8 covers two 4-byte pixels. Byte offsets such as 16 + 8 read as row start
 * plus offset within the row.
 */
#include <gtest/gtest.h>

#include <vector>

#include "DSP_IPP.h"
#include "PixelRows.h"

// The 8-bit image entries of the stand-in library, reached through the binding.
class QuorinImage : public testing::Test {
  protected:
    // Runs once before the first test of the suite, because the tests call the ippi functions
    // without checking that they are loaded.
    static void SetUpTestSuite() { ASSERT_TRUE(LoadIPP()); }
};

namespace {
std::vector<Ipp8u> Seq(int n, int start = 1) {
    std::vector<Ipp8u> v(static_cast<size_t>(n));
    // The cast keeps the low 8 bits, so values stay distinct only for up to 256 elements; the
    // largest request here is 24.
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = Ipp8u(start + i);
    return v;
}
} // namespace

TEST_F(QuorinImage, SetsAndCopiesTouchOnlyTheirRoi) {
    // 3 x 2 ROI in rows of 16 bytes.
    std::vector<Ipp8u> d(32, 0xEE);
    const Ipp8u v4[4] = {1, 2, 3, 4};
    // Three pixels of 4 bytes fill bytes 0 to 11 of a row, so byte 12 is the first padding byte
    // and must keep 0xEE.
    EXPECT_EQ(ippiSet_8u_C4R(v4, d.data(), 16, IppiSize{3, 2}), ippStsNoErr);
    EXPECT_EQ(d[11], 4);
    EXPECT_EQ(d[12], 0xEE);
    EXPECT_EQ(d[16 + 8], 1);
    EXPECT_EQ(ippiSet_8u_C4R(v4, d.data(), 16, IppiSize{0, 2}), ippStsSizeErr);
    EXPECT_EQ(ippiSet_8u_C4R(nullptr, d.data(), 16, IppiSize{1, 1}), ippStsNullPtrErr);

    auto s3 = Seq(12);
    std::vector<Ipp8u> d4(16, 0xAA);
    EXPECT_EQ(ippiCopy_8u_C3AC4R(s3.data(), 6, d4.data(), 8, IppiSize{2, 2}), ippStsNoErr);
    EXPECT_EQ(d4, (std::vector<Ipp8u>{1, 2, 3, 0xAA, 4, 5, 6, 0xAA, 7, 8, 9, 0xAA, 10, 11, 12, 0xAA}));
    std::vector<Ipp8u> back(12, 0);
    EXPECT_EQ(ippiCopy_8u_AC4C3R(d4.data(), 8, back.data(), 6, IppiSize{2, 2}), ippStsNoErr);
    EXPECT_EQ(back, s3);
    std::vector<Ipp8u> g{9, 8}, c4(8, 0);
    // Starting at byte 3 moves the write to the fourth channel of each pixel; the other three
    // bytes must stay 0.
    EXPECT_EQ(ippiCopy_8u_C1C4R(g.data(), 2, c4.data() + 3, 8, IppiSize{2, 1}), ippStsNoErr);
    EXPECT_EQ(c4, (std::vector<Ipp8u>{0, 0, 0, 9, 0, 0, 0, 8}));
    // Negative steps walk bottom-up rows.
    auto s4 = Seq(16);
    std::vector<Ipp8u> r(16, 0);
    // The source pointer starts at the second row (value 9) and the step of -8 leads back to the
    // first (value 1).
    EXPECT_EQ(ippiCopy_8u_C4R(s4.data() + 8, -8, r.data(), 8, IppiSize{2, 2}), ippStsNoErr);
    EXPECT_EQ(r[0], 9);
    EXPECT_EQ(r[8], 1);
}

TEST_F(QuorinImage, BorderCopies) {
    const Ipp8u src[6] = {1, 2, 3, 4, 5, 6}; // 1 x 2 pixels of 3 bytes, step 3
    std::vector<Ipp8u> d(3 * 3 * 3, 0);
    const Ipp8u z[3] = {0, 0, 0};
    // One row above and one column to the left put the source at column 1, rows 1 and 2 of the 3 x
    // 3 result.
    EXPECT_EQ(ippiCopyConstBorder_8u_C3R(src, 3, IppiSize{1, 2}, d.data(), 9, IppiSize{3, 3}, 1, 1, z),
              ippStsNoErr);
    EXPECT_EQ(d[9 + 3], 1);
    EXPECT_EQ(d[18 + 3 + 2], 6);
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(ippiCopyReplicateBorder_8u_C3R(src, 3, IppiSize{1, 2}, d.data(), 9, IppiSize{3, 3}, 1, 1),
              ippStsNoErr);
    EXPECT_EQ(d[0], 1);      // corner takes the nearest source pixel
    EXPECT_EQ(d[18 + 8], 6); // bottom right
    // A 1 x 1 destination cannot hold the 1 x 2 source, even without a border.
    EXPECT_EQ(ippiCopyReplicateBorder_8u_C3R(src, 3, IppiSize{1, 2}, d.data(), 9, IppiSize{1, 1}, 0, 0),
              ippStsSizeErr);
}

TEST_F(QuorinImage, ConstantArithmeticScalesAndSaturates) {
    std::vector<Ipp8u> p{100, 200, 7, 50};
    const Ipp8u add[4] = {100, 100, 1, 10};
    EXPECT_EQ(ippiAddC_8u_C4IRSfs(add, p.data(), 4, IppiSize{1, 1}, 1), ippStsNoErr);
    EXPECT_EQ(p, (std::vector<Ipp8u>{100, 150, 4, 30})); // 8/2 = 4, 300/2 = 150
    const Ipp8u sub[4] = {200, 0, 0, 0};
    // 100 - 200 must stop at 0 and not wrap to 156.
    EXPECT_EQ(ippiSubC_8u_C4IRSfs(sub, p.data(), 4, IppiSize{1, 1}, 0), ippStsNoErr);
    EXPECT_EQ(p[0], 0);
    std::vector<Ipp8u> q{3, 5, 7, 99};
    const Ipp8u mul[3] = {3, 1, 255};
    EXPECT_EQ(ippiMulC_8u_AC4RSfs(q.data(), 4, mul, q.data(), 4, IppiSize{1, 1}, 1), ippStsNoErr);
    EXPECT_EQ(q, (std::vector<Ipp8u>{4, 2, 255, 99})); // 9/2 = 4.5 -> 4, 5/2 -> 2 (ties to even), alpha kept
    const Ipp8u mul3[3] = {2, 2, 2};
    std::vector<Ipp8u> t{10, 200, 0};
    EXPECT_EQ(ippiMulC_8u_C3IRSfs(mul3, t.data(), 3, IppiSize{1, 1}, 0), ippStsNoErr);
    EXPECT_EQ(t, (std::vector<Ipp8u>{20, 255, 0}));
}

TEST_F(QuorinImage, PremulMirrorAndGrey) {
    std::vector<Ipp8u> p{255, 128, 1, 128, 200, 200, 200, 0};
    // 1 * 128 / 255 is 0.502 and becomes 1, so the product is rounded and not cut off; alpha 0
    // clears the colour.
    EXPECT_EQ(ippiAlphaPremul_8u_AC4IR(p.data(), 8, IppiSize{2, 1}), ippStsNoErr);
    EXPECT_EQ(p, (std::vector<Ipp8u>{128, 64, 1, 128, 0, 0, 0, 0}));

    auto m = Seq(3 * 2 * 4); // 3 x 2 pixels
    auto orig = m;
    EXPECT_EQ(ippiMirror_8u_C4IR(m.data(), 12, IppiSize{3, 2}, ippAxsVertical), ippStsNoErr);
    EXPECT_EQ(m[0], orig[8]);
    EXPECT_EQ(m[4], orig[4]);
    // The second mirror undoes the first, which gives the next call the original pixels to start
    // from.
    EXPECT_EQ(ippiMirror_8u_C4IR(m.data(), 12, IppiSize{3, 2}, ippAxsVertical), ippStsNoErr);
    EXPECT_EQ(m, orig);
    EXPECT_EQ(ippiMirror_8u_C4IR(m.data(), 12, IppiSize{3, 2}, ippAxsBoth), ippStsNoErr);
    EXPECT_EQ(m[0], orig[12 + 8]);
    std::vector<Ipp8u> out(24);
    EXPECT_EQ(ippiMirror_8u_C4R(orig.data(), 12, out.data(), 12, IppiSize{3, 2}, ippAxsHorizontal),
              ippStsNoErr);
    EXPECT_EQ(out[0], orig[12]);

    // The alphas 0 and 9 must not influence the grey values.
    const Ipp8u rgba[8] = {255, 255, 255, 0, 255, 0, 0, 9};
    Ipp8u grey[2];
    EXPECT_EQ(ippiRGBToGray_8u_AC4C1R(rgba, 8, grey, 2, IppiSize{2, 1}), ippStsNoErr);
    EXPECT_EQ(grey[0], 255);
    EXPECT_EQ(grey[1], 76); // 0.299 * 255
}

TEST_F(QuorinImage, FillPixelsThroughTheLibraryMatchesTheOwnRoutine) {
    for (UInt64 n : {1ull, 16ull, 17ull, 1000ull}) {
        // The extra element past n exposes a write too far by either routine alone.
        std::vector<Cardinal> a(n + 1, 3), b(n + 1, 3);
        FillPixelsLib(a.data(), 0x80FF0102, n);
        FillPixelsSSE(b.data(), 0x80FF0102, n);
        EXPECT_EQ(a, b);
    }
}
