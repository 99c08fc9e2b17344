// portable: the image geometry entries of the stand-in primitive library, built
// into the test itself so that they also run under the native sanitizers.
#include "../QuorinGeometry.cpp"

#include <gtest/gtest.h>

namespace {

// An interleaved 8-bit image with N channels per pixel and no padding between rows, so a row is W
// * N bytes and P holds exactly H of them. Copying a TImg copies its pixels, which the tests use
// to keep a reference. At does no bounds check: x and y must lie inside the image.
struct TImg {
    int W, H, N;
    std::vector<Ipp8u> P;
    TImg(int w, int h, int n, Ipp8u v = 0) : W(w), H(h), N(n), P(size_t(w) * h * n, v) {}
    int Step() const { return W * N; }
    Ipp8u* At(int x, int y) { return &P[(size_t(y) * W + x) * N]; }
    IppiSize Size() const { return {W, H}; }
    IppiRect Rect() const { return {0, 0, W, H}; }
};

} // namespace

// At scale 2 with no shift, destination pixel (x, y) must be source pixel (x / 2, y / 2) in
// integer division. Destination (5, 3) takes source (2, 1), whose channel 1 is 20 + 100 + 1 = 121.
// The largest sample is 123, so no value wraps in a byte.
TEST(QuorinResize, NearestAtAnIntegerScaleIsExact) {
    TImg s(3, 2, 4), d(6, 4, 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 4; ++c) s.At(x, y)[c] = Ipp8u(10 * x + 100 * y + c);
    // The status is asserted before size is used: a size still at -1 would turn into a huge vector
    // length.
    int size = -1;
    ASSERT_EQ(ippiResizeGetBufSize(s.Rect(), d.Rect(), 4, IPPI_INTER_NN, &size), ippStsNoErr);
    std::vector<Ipp8u> buf(size);
    ASSERT_EQ(ippiResizeSqrPixel_8u_C4R(s.P.data(), s.Size(), s.Step(), s.Rect(), d.P.data(), d.Step(), d.Rect(), 2, 2, 0,
                                        0, IPPI_INTER_NN, buf.data()),
              ippStsNoErr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(d.At(x, y)[1], s.At(x / 2, y / 2)[1]) << x << "," << y;
}

// Weights that do not sum to one, or an edge pixel mixed with something outside the source, would
// move the result off 77.
TEST(QuorinResize, ConstantImagesStayConstantInEveryMode) {
    for (int mode : {int(IPPI_INTER_NN), int(IPPI_INTER_LINEAR), int(IPPI_INTER_CUBIC), int(IPPI_INTER_SUPER), int(IPPI_INTER_LANCZOS),
                     int(IPPI_INTER_LANCZOS) | 0x40000000}) {
        for (double f : {0.37, 1.0, 2.5}) {
            TImg s(17, 9, 3, 77);
            // Truncated, so that the scaled source covers the whole destination: 17 * 0.37 = 6.29
            // gives 6 columns and 17 * 2.5 = 42.5 gives 42. The destination starts at 0, so a
            // pixel left unwritten fails as well.
            const int dw = int(17 * f), dh = int(9 * f);
            TImg d(dw, dh, 3, 0);
            ASSERT_EQ(ippiResizeSqrPixel_8u_C3R(s.P.data(), s.Size(), s.Step(), s.Rect(), d.P.data(), d.Step(), d.Rect(),
                                                f, f, 0, 0, mode, nullptr),
                      ippStsNoErr);
            for (Ipp8u v : d.P) ASSERT_EQ(v, 77) << mode << " " << f;
        }
    }
}

// At half width each destination pixel is the mean of two source pixels: (0 + 100) / 2 = 50 and
// (200 + 255) / 2 = 227.5.
TEST(QuorinResize, SuperSamplingAveragesAndBadArgumentsFail) {
    TImg s(4, 1, 1), d(2, 1, 1);
    const Ipp8u v[4] = {0, 100, 200, 255};
    std::memcpy(s.P.data(), v, 4);
    ASSERT_EQ(ippiResizeSqrPixel_8u_C1R(s.P.data(), s.Size(), s.Step(), s.Rect(), d.P.data(), d.Step(), d.Rect(), 0.5, 1,
                                        0, 0, IPPI_INTER_SUPER, nullptr),
              ippStsNoErr);
    EXPECT_EQ(d.P[0], 50);
    EXPECT_EQ(d.P[1], 228); // 227.5 to even
    int size;
    // An empty destination, a channel count of 2, a zero factor and a NaN factor must each give a
    // negative status. NaN needs its own case because every ordered comparison with it is false,
    // so a plain test for factor <= 0 lets it through.
    EXPECT_LT(ippiResizeGetBufSize(s.Rect(), IppiRect{0, 0, 0, 1}, 1, IPPI_INTER_NN, &size), 0);
    EXPECT_LT(ippiResizeGetBufSize(s.Rect(), d.Rect(), 2, IPPI_INTER_NN, &size), 0);
    EXPECT_LT(ippiResizeSqrPixel_8u_C1R(s.P.data(), s.Size(), s.Step(), s.Rect(), d.P.data(), d.Step(), d.Rect(), 0, 1,
                                        0, 0, IPPI_INTER_NN, nullptr),
              0);
    EXPECT_LT(ippiResizeSqrPixel_8u_C1R(s.P.data(), s.Size(), s.Step(), s.Rect(), d.P.data(), d.Step(), d.Rect(), NAN,
                                        1, 0, 0, IPPI_INTER_NN, nullptr),
              0);
}

TEST(QuorinResize, ShiftedSourceRoiWritesOnlyWhereItLands) {
    TImg s(4, 4, 1, 9), d(10, 10, 1, 0);
    // Source pixel x lands at 2x + 3: the ROI's 4 columns cover 3..10 of the destination.
    ASSERT_EQ(ippiResizeSqrPixel_8u_C1R(s.P.data(), s.Size(), s.Step(), s.Rect(), d.P.data(), d.Step(), d.Rect(), 2, 2,
                                        3, 3, IPPI_INTER_LINEAR, nullptr),
              ippStsNoErr);
    // Column 2 and row 2 lie just before the shifted image and keep their 0. Pixel (9, 9) is the
    // last one of the destination and is still written, although the scaled source runs on past
    // it.
    EXPECT_EQ(*d.At(2, 5), 0);
    EXPECT_EQ(*d.At(3, 5), 9);
    EXPECT_EQ(*d.At(9, 9), 9);
    EXPECT_EQ(*d.At(5, 2), 0);
}

// Quad corners are pixel centres, so 0 to 7 spans all 8 columns and mapping the quad onto itself
// is an exact copy, even with linear interpolation. The factor 7 is odd, so the 256 source bytes
// are all different and a misplaced sample shows.
TEST(QuorinWarp, IdentityQuadCopiesAndOutsidePixelsStay) {
    TImg s(8, 8, 4), d(8, 8, 4, 1);
    for (int i = 0; i < 8 * 8 * 4; ++i) s.P[i] = Ipp8u(i * 7);
    const double q[4][2] = {{0, 0}, {7, 0}, {7, 7}, {0, 7}};
    ASSERT_EQ(ippiWarpPerspectiveQuad_8u_C4R(s.P.data(), s.Size(), s.Step(), s.Rect(), q, d.P.data(), d.Step(), d.Rect(),
                                             q, IPPI_INTER_LINEAR),
              ippStsNoErr);
    EXPECT_EQ(d.P, s.P);
    TImg e(8, 8, 4, 1);
    // The whole source shrinks into columns and rows 2 to 5: destination 2 maps to source 0, and 5
    // maps to (5 - 2) * 7 / 3 = 7. Pixels outside the quad keep their initial 1.
    const double small[4][2] = {{2, 2}, {5, 2}, {5, 5}, {2, 5}};
    ASSERT_EQ(ippiWarpPerspectiveQuad_8u_C4R(s.P.data(), s.Size(), s.Step(), s.Rect(), q, e.P.data(), e.Step(), e.Rect(),
                                             small, IPPI_INTER_NN),
              ippStsNoErr);
    EXPECT_EQ(e.At(1, 1)[0], 1);
    EXPECT_EQ(e.At(6, 6)[0], 1);
    EXPECT_EQ(e.At(2, 2)[0], s.At(0, 0)[0]);
    EXPECT_EQ(e.At(5, 5)[0], s.At(7, 7)[0]);
    // Four corners on one line enclose no area, so no perspective map exists and the call must
    // fail.
    const double flat[4][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    EXPECT_LT(ippiWarpPerspectiveQuad_8u_C4R(s.P.data(), s.Size(), s.Step(), s.Rect(), q, e.P.data(), e.Step(), e.Rect(),
                                             flat, IPPI_INTER_NN),
              0);
}

TEST(QuorinAlphaComp, ConstantAlphaTypes) {
    TImg a(1, 1, 4, 200), b(1, 1, 4, 100), d(1, 1, 4);
    // Composites one pixel of 200 over one of 100 and returns the first channel. It uses EXPECT
    // because the ASSERT macros return without a value and cannot stand in a lambda that returns
    // int.
    auto run = [&](Ipp8u a1, Ipp8u a2, IppiAlphaType t) {
        EXPECT_EQ(ippiAlphaCompC_8u_C4R(a.P.data(), 4, a1, b.P.data(), 4, a2, d.P.data(), 4, IppiSize{1, 1}, t),
                  ippStsNoErr);
        return int(d.P[0]);
    };
    EXPECT_EQ(run(255, 255, ippAlphaOver), 200);
    EXPECT_EQ(run(0, 255, ippAlphaOver), 100);
    // 200 * 128 / 255 is about 100.4 and 100 * 127 / 255 about 49.8, together 150.2. The
    // premultiplied type on the next line does not scale the 200 again and comes to 249.8.
    EXPECT_EQ(run(128, 255, ippAlphaOver), Sat8(200 * 128 / 255.0 + 100 * (1 - 128 / 255.0)));
    EXPECT_EQ(run(128, 255, ippAlphaOverPremul), Sat8(200 + 100 * (1 - 128 / 255.0)));
    // 200 + 100 = 300 must saturate at 255 and not wrap to 44.
    EXPECT_EQ(run(255, 255, ippAlphaPlus), 255);
    EXPECT_EQ(run(255, 0, ippAlphaOut), 200);
    EXPECT_EQ(run(255, 0, ippAlphaIn), 0);
    EXPECT_LT(ippiAlphaCompC_8u_C4R(a.P.data(), 4, 1, b.P.data(), 4, 1, d.P.data(), 4, IppiSize{1, 1}, IppiAlphaType(12)),
              0);
}

// 128 * 128 / 255 = 64.25 gives 64, while 1 * 128 / 255 = 0.502 must give 1, where truncation
// would give 0. The alpha byte itself stays 128, and alpha 0 clears the colour.
TEST(QuorinAlphaPremul, RoundsToNearest) {
    Ipp8u p[8] = {255, 128, 1, 128, 10, 20, 30, 0};
    ASSERT_EQ(ippiAlphaPremul_8u_AC4IR(p, 8, IppiSize{2, 1}), ippStsNoErr);
    EXPECT_EQ(p[0], 128);
    EXPECT_EQ(p[1], 64);
    EXPECT_EQ(p[2], 1);
    EXPECT_EQ(p[3], 128);
    EXPECT_EQ(p[4], 0);
}

TEST(QuorinFilterBox, InPlaceWindowsAndBorders) {
    TImg s(10, 10, 4, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) s.At(x, y)[0] = Ipp8u((x * 37 + y * 11) & 255);
    // The filter overwrites its own input, so the expected means come from this copy. A filter
    // that read pixels it had already averaged would differ from it.
    TImg ref = s;
    // The 8 x 8 area starts at (1, 1), so each 3 x 3 window centred in it stays within the 10 x 10
    // image. The outer rim is read but must not change.
    ASSERT_EQ(ippiFilterBox_8u_C4IR(s.At(1, 1), s.Step(), IppiSize{8, 8}, IppiSize{3, 3}, IppiPoint{1, 1}), ippStsNoErr);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            if (x == 0 || y == 0 || x == 9 || y == 9) {
                ASSERT_EQ(s.At(x, y)[0], ref.At(x, y)[0]);
                continue;
            }
            int sum = 0;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) sum += ref.At(x + i, y + j)[0];
            ASSERT_EQ(s.At(x, y)[0], Sat8(sum / 9.0)) << x << "," << y;
        }
    TImg c(6, 5, 4, 90), o(6, 5, 4, 0);
    const Ipp8u zero[4] = {0, 0, 0, 0};
    int size;
    ASSERT_EQ(ippiFilterBoxBorderGetBufferSize(IppiSize{6, 5}, IppiSize{3, 3}, ipp8u, 4, &size), ippStsNoErr);
    ASSERT_EQ(ippiFilterBoxBorder_8u_C4R(c.P.data(), c.Step(), o.P.data(), o.Step(), IppiSize{6, 5}, IppiSize{3, 3},
                                         ippBorderConst, zero, nullptr),
              ippStsNoErr);
    // With a border of zeros only the window's inside pixels count: 9 of 9 give 90, 6 of 9 give 60
    // and 4 of 9 give 40. Replicated edges bring the corner back to 90.
    EXPECT_EQ(o.At(2, 2)[0], 90);
    EXPECT_EQ(o.At(0, 2)[0], 60); // a third of the window outside
    EXPECT_EQ(o.At(0, 0)[0], 40); // five ninths outside
    ASSERT_EQ(ippiFilterBoxBorder_8u_C4R(c.P.data(), c.Step(), o.P.data(), o.Step(), IppiSize{6, 5}, IppiSize{3, 3},
                                         ippBorderRepl, zero, nullptr),
              ippStsNoErr);
    EXPECT_EQ(o.At(0, 0)[0], 90);
    // The anchor must lie within the mask: x = 3 is past the last column, 2, of a 3 wide mask.
    EXPECT_LT(ippiFilterBox_8u_C4IR(s.P.data(), s.Step(), IppiSize{8, 8}, IppiSize{3, 3}, IppiPoint{3, 1}), 0);
}

// 1e19 and 1e30 exceed even a 64-bit integer, whose limit is about 9.2e18, and converting such a
// double to an integer is undefined in C++. Positions therefore have to be limited while they are
// still floating point.
TEST(QuorinResize, FarShiftsWriteNothing) {
    // Shifts that put the source far off either side of the destination leave
    // every destination pixel as it was.
    const double cases[][4] = {{1, 1, 1e30, 0}, {1, 1, -1e30, 0}, {1, 1, 0, 1e19}, {1, 1, 0, -1e19}};
    for (const auto& c : cases) {
        for (int mode : {int(IPPI_INTER_NN), int(IPPI_INTER_LINEAR), int(IPPI_INTER_SUPER)}) {
            TImg s(4, 4, 1, 9), d(6, 6, 1, 0);
            ippiResizeSqrPixel_8u_C1R(s.P.data(), s.Size(), s.Step(), s.Rect(), d.P.data(), d.Step(), d.Rect(), c[0],
                                      c[1], c[2], c[3], mode, nullptr);
            for (Ipp8u v : d.P) ASSERT_EQ(v, 0) << c[0] << " " << c[1] << " " << c[2] << " " << c[3] << " " << mode;
        }
    }
}

// 3001 * 3001 * 255 = 2296530255, above the int limit of 2147483647. Pixels and border are both
// 255, so the mean is exactly 255 however much of the window lies outside.
TEST(QuorinFilterBox, LargeMasksAverageAndHugeOnesFail) {
    // 3001 x 3001 windows of 255 sum past the int range.
    TImg s(2, 2, 1, 255), o(2, 2, 1, 0);
    const Ipp8u full[1] = {255};
    ASSERT_EQ(ippiFilterBoxBorder_8u_C1R(s.P.data(), s.Step(), o.P.data(), o.Step(), IppiSize{2, 2},
                                         IppiSize{3001, 3001}, ippBorderConst, full, nullptr),
              ippStsNoErr);
    for (Ipp8u v : o.P) EXPECT_EQ(v, 255);
    EXPECT_LT(ippiFilterBoxBorder_8u_C1R(s.P.data(), s.Step(), o.P.data(), o.Step(), IppiSize{2, 2},
                                         IppiSize{INT_MAX, 1}, ippBorderConst, full, nullptr),
              0);
    // The mask must be refused before any pixel is touched: s holds only 4 bytes, fewer than a 2 x
    // 2 area of four channels spans.
    EXPECT_LT(ippiFilterBox_8u_C4IR(s.P.data(), s.Step(), IppiSize{2, 2}, IppiSize{1, INT_MAX}, IppiPoint{0, 0}), 0);
}
