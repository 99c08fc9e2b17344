// portable: the signal entries of the stand-in primitive library, through the
// bound entry variables, where their published meaning has edges.
#include "IppEntries.h"
#include "IppForTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {
// Calls the signal-processing entries through variables that stay bound for the whole suite, and
// compares their output with hand-worked values or with formulas evaluated in place. Binding runs
// once, before the first test, because the entries are called through those variables. The tests
// share no other state: each builds its own small buffers, so they can run in any order. Exact
// comparison is used where the result is representable or must round identically, and a tolerance
// where an approximation is allowed.
struct QuorinSignal : ::testing::Test {
    static void SetUpTestSuite() { ASSERT_TRUE(BindIppForTests()); }
};
constexpr double kPi = 3.14159265358979323846;
} // namespace

TEST_F(QuorinSignal, ArgumentErrors) {
    float a[4] = {}, b[4] = {};
    EXPECT_EQ(ippsMul_32f(a, nullptr, b, 4), ippStsNullPtrErr);
    // A length of zero is an error here, not a successful no-op, so callers must skip empty blocks
    // themselves.
    EXPECT_EQ(ippsMulC_32f_I(2, a, 0), ippStsSizeErr);
    EXPECT_EQ(ippsAdd_32f_I(a, b, -1), ippStsSizeErr);
    // The array of channel pointers is valid but its one entry is null, so the check has to look
    // inside the array.
    const float* src[1] = {nullptr};
    EXPECT_EQ(ippsInterleave_32f(src, 1, 4, b), ippStsNullPtrErr);
}

TEST_F(QuorinSignal, Conversions) {
    const Ipp16s s[3] = {-32768, 16384, 1};
    float f[3];
    // Scale factor 15 divides by 2^15, so -32768 becomes exactly -1 and 16384 becomes 0.5; the
    // call without a scale factor further down keeps the integer value.
    ASSERT_EQ(ippsConvert_16s32f_Sfs(s, f, 3, 15), ippStsNoErr);
    EXPECT_EQ(f[0], -1.0f);
    EXPECT_EQ(f[1], 0.5f);
    ASSERT_EQ(ippsConvert_16s32f(s, f, 3), ippStsNoErr);
    EXPECT_EQ(f[0], -32768.0f);
    // 24-bit: round to nearest, saturate, three bytes little-endian.
    const float g[3] = {0.5f, -1.5f, 1.0f / 8388608};
    Ipp8u d[9];
    // A negative factor multiplies: 0.5 * 2^23 = 4194304 = 0x400000, while -1.5 goes beyond the
    // 24-bit range and stops at -8388608.
    ASSERT_EQ(ippsConvert_32f24s_Sfs(g, d, 3, -23), ippStsNoErr);
    EXPECT_EQ(d[0] | d[1] << 8 | d[2] << 16, 0x400000);
    EXPECT_EQ(d[3] | d[4] << 8 | d[5] << 16, 0x800000); // -8388608
    EXPECT_EQ(d[6] | d[7] << 8 | d[8] << 16, 1);
    const float h[4] = {2.5f, -2.5f, 3e10f, std::numeric_limits<float>::quiet_NaN()};
    Ipp32s i[4];
    // Nearest mode sends halves to the even neighbour, so 2.5 gives 2; the too-large 3e10 stops at
    // the Int32 maximum and NaN becomes 0.
    ippsConvert_32f32s_Sfs(h, i, 4, ippRndNear, 0);
    EXPECT_EQ(i[0], 2);
    EXPECT_EQ(i[1], -2);
    EXPECT_EQ(i[2], 2147483647);
    EXPECT_EQ(i[3], 0);
    // This mode moves halves away from zero instead, so the same 2.5 gives 3.
    ippsConvert_32f32s_Sfs(h, i, 2, ippRndFinancial, 0);
    EXPECT_EQ(i[0], 3);
    EXPECT_EQ(i[1], -3);
    // Factor -1 doubles before rounding: 2.5 becomes 5, whereas truncating first would give 4.
    ippsConvert_32f32s_Sfs(h, i, 2, ippRndZero, -1);
    EXPECT_EQ(i[0], 5);
}

TEST_F(QuorinSignal, MathAndThresholds) {
    const float z[3] = {0, 1, -1};
    float r[3];
    ippsLn_32f_A11(z, r, 3);
    EXPECT_EQ(r[0], -std::numeric_limits<float>::infinity());
    EXPECT_EQ(r[1], 0);
    EXPECT_TRUE(std::isnan(r[2]));
    const float hv[4] = {0.5f, -0.5f, 1.5f, -2.49f};
    float rr[4];
    ippsRound_32f(hv, rr, 4);
    EXPECT_EQ(rr[0], 1); // halves away from zero
    EXPECT_EQ(rr[1], -1);
    EXPECT_EQ(rr[2], 2);
    EXPECT_EQ(rr[3], -2);
    const float y[4] = {1, 1, -1, 0}, x[4] = {0, -1, -1, 1};
    float at[4];
    ippsAtan2_32f_A21(y, x, at, 4); // first source Y, second X
    EXPECT_FLOAT_EQ(at[0], float(kPi / 2));
    EXPECT_FLOAT_EQ(at[1], float(3 * kPi / 4));
    EXPECT_FLOAT_EQ(at[2], float(-3 * kPi / 4));
    EXPECT_EQ(at[3], 0);
    // Over a grid of all quadrants, zeros of both signs, infinities and NaN.
    std::vector<float> gy, gx;
    // -0.41421 and 0.41422 lie just inside and just outside tan(pi/8) in magnitude, a usual
    // switching point for arctangent approximations.
    const float vals[] = {0.0f, -0.0f, 1e-30f, -3e-7f, 0.3f, -0.41421f, 0.41422f, 1, -1, 2.5f, -7e5f, 3e30f,
                          INFINITY, -INFINITY, NAN};
    for (float a : vals)
        for (float b : vals) {
            gy.push_back(a);
            gx.push_back(b);
        }
    for (int k = 0; k < 2000; ++k) {
        // The exponential spreads magnitudes from about e^-8 to e^8, and the differing periods
        // vary the signs and the ratio of the two arguments.
        gy.push_back(float(std::sin(k * 0.731) * std::exp(std::sin(k * 0.11) * 8)));
        gx.push_back(float(std::cos(k * 0.377) * std::exp(std::cos(k * 0.13) * 8)));
    }
    std::vector<float> ga(gy.size());
    ippsAtan2_32f_A21(gy.data(), gx.data(), ga.data(), int(gy.size()));
    for (size_t k = 0; k < gy.size(); ++k) {
        const double ref = std::atan2(double(gy[k]), double(gx[k]));
        // NaN compares unequal to everything, so these pairs need their own check before the
        // tolerance test.
        if (std::isnan(ref)) {
            ASSERT_TRUE(std::isnan(ga[k])) << k;
            continue;
        }
        ASSERT_NEAR(ga[k], ref, 5e-7 * std::max(1.0, std::abs(ref))) << gy[k] << " " << gx[k];
        // The tolerance cannot tell -0 from +0, but the sign of a zero y must survive: y = -0 with
        // x = 1 gives -0.
        ASSERT_EQ(std::signbit(ga[k]), std::signbit(ref)) << gy[k] << " " << gx[k];
    }
    float t[4] = {-1, 0.5f, 2, 3};
    ippsThreshold_LT_32f_I(t, 4, 0);
    EXPECT_EQ(t[0], 0);
    ippsThreshold_GT_32f_I(t, 4, 2);
    EXPECT_EQ(t[3], 2);
    float m[4];
    const float u[4] = {-1, 0.5f, 2, 3};
    ippsThreshold_GT_32f(u, m, 4, 0);
    EXPECT_EQ(m[0], -1);
    EXPECT_EQ(m[1], 0);
    Ipp32s iv[3] = {-5, 5, 50};
    ippsThreshold_LT_32s_I(iv, 3, 0);
    ippsThreshold_GT_32s_I(iv, 3, 10);
    EXPECT_EQ(iv[0], 0);
    EXPECT_EQ(iv[2], 10);
    double sv[2] = {0.5, kPi / 2}, so[2];
    ippsSin_64f_A50(sv, so, 2);
    EXPECT_DOUBLE_EQ(so[0], std::sin(0.5));
    double th[2] = {0, 1e-30};
    ippsThreshold_LT_64f_I(th, 2, 1e-25);
    EXPECT_EQ(th[1], 1e-25);
}

TEST_F(QuorinSignal, SumsSlopesAndComplexParts) {
    std::vector<float> v(1000, 0.1f);
    float s = 0;
    // Adding 0.1f a thousand times in single precision drifts further than this comparison allows,
    // so the accurate hint has to matter.
    ippsSum_32f(v.data(), 1000, &s, ippAlgHintAccurate);
    EXPECT_FLOAT_EQ(s, float(1000 * double(0.1f)));
    float sl[4];
    // Element n is offset + slope * n, so the last of four is 1 + 0.5 * 3 = 2.5.
    ippsVectorSlope_32f(sl, 4, 1, 0.5f);
    EXPECT_EQ(sl[3], 2.5f);
    double sd[3];
    ippsVectorSlope_64f(sd, 3, -1, 0.25);
    EXPECT_EQ(sd[2], -0.5);
    const float re[2] = {1, 2}, im[2] = {3, 4};
    Ipp32fc c[2];
    ippsRealToCplx_32f(re, nullptr, c, 2); // a nil part is zeros
    EXPECT_EQ(c[1].re, 2);
    EXPECT_EQ(c[1].im, 0);
    ippsRealToCplx_32f(re, im, c, 2);
    float ore[2], oim[2], pw[2];
    ippsCplxToReal_32fc(c, ore, oim, 2);
    EXPECT_EQ(oim[1], 4);
    ippsPowerSpectr_32fc(c, pw, 2);
    EXPECT_EQ(pw[0], 10);
    float mn, mx;
    const float mm[3] = {0.5f, -0.7f, 0.2f};
    ippsMinMax_32f(mm, 3, &mn, &mx);
    EXPECT_EQ(mn, -0.7f);
    EXPECT_EQ(mx, 0.5f);
    const Ipp16s ss[3] = {5, -9, 7};
    Ipp16s smin, smax;
    ippsMin_16s(ss, 3, &smin);
    ippsMax_16s(ss, 3, &smax);
    EXPECT_EQ(smin, -9);
    EXPECT_EQ(smax, 7);
    // Interleaving with one channel is a copy.
    const float* one[1] = {re};
    float out[2];
    ASSERT_EQ(ippsInterleave_32f(one, 1, 2, out), ippStsNoErr);
    EXPECT_EQ(out[1], 2);
}

TEST_F(QuorinSignal, PackedProductMatchesComplexProduct) {
    // In the packed layout the first value is real and re/im pairs follow; an even length ends
    // with one more real value, an odd length does not.
    for (int len : {8, 7}) {
        std::vector<float> a(len), b(len), d(len);
        for (int i = 0; i < len; ++i) {
            // Small whole numbers keep every product and sum exact in a float, which permits
            // equality below.
            a[i] = float(i + 1);
            b[i] = float(2 * i - 3);
        }
        ASSERT_EQ(ippsMulPack_32f(a.data(), b.data(), d.data(), len), ippStsNoErr);
        EXPECT_EQ(d[0], a[0] * b[0]);
        // For length 8 the pairs start at 1, 3 and 5, leaving index 7 for the real-only check; for
        // length 7 they reach the end.
        for (int i = 1; i + 1 < len; i += 2) {
            EXPECT_EQ(d[i], a[i] * b[i] - a[i + 1] * b[i + 1]) << len;
            EXPECT_EQ(d[i + 1], a[i] * b[i + 1] + a[i + 1] * b[i]) << len;
        }
        if (len % 2 == 0) {
            EXPECT_EQ(d[len - 1], a[len - 1] * b[len - 1]);
        }
    }
}

TEST_F(QuorinSignal, KaiserWindow) {
    const int N = 9;
    float w[N];
    // Starting from 2 rather than 1 shows that the window multiplies the buffer instead of
    // overwriting it.
    for (float& v : w) v = 2;
    ASSERT_EQ(ippsWinKaiser_32f_I(w, N, 0.5f), ippStsNoErr);
    // Power series of the modified Bessel function I0, each term derived from the previous one;
    // arguments here do not exceed 2, so 49 terms are ample.
    auto i0 = [](double x) {
        double s = 1, t = 1;
        for (int k = 1; k < 50; ++k) s += (t *= x * x / (4.0 * k * k));
        return s;
    };
    const double h = (N - 1) / 2.0;
    for (int n = 0; n < N; ++n) {
        // The parameter is scaled by the half-length h = 4: at n = 0 the root is 0, giving 2 /
        // I0(2), about 0.877.
        const double want = 2 * i0(0.5 * std::sqrt(h * h - (n - h) * (n - h))) / i0(0.5 * h);
        EXPECT_NEAR(w[n], want, 1e-6) << n;
    }
    EXPECT_FLOAT_EQ(w[4], 2); // the centre keeps its value
}

// The vectorised element-wise entries against plain arithmetic, over lengths
// with every remainder, in place and out of place.
TEST_F(QuorinSignal, ElementWiseEntriesMatchScalar) {
    std::vector<float> a(48), b(48);
    for (int i = 0; i < 48; ++i) {
        a[i] = float(std::sin(i * 0.9) * 3);
        b[i] = float(std::cos(i * 1.3) + 0.1);
    }
    for (int n = 1; n <= 19; ++n)
        for (int off : {0, 1, 3}) {
            const float* x = a.data() + off;
            const float* y = b.data() + off;
            std::vector<float> d(40, 0.0f), e;
            ippsMul_32f(x, y, d.data(), n);
            for (int i = 0; i < n; ++i) ASSERT_EQ(d[i], x[i] * y[i]);
            ippsMulC_32f(x, 1.7f, d.data(), n);
            for (int i = 0; i < n; ++i) ASSERT_EQ(d[i], x[i] * 1.7f);
            ippsAddC_32f(x, -0.3f, d.data(), n);
            for (int i = 0; i < n; ++i) ASSERT_EQ(d[i], x[i] + -0.3f);
            // Reloaded before each in-place call, since the previous one overwrote the buffer.
            e.assign(x, x + n);
            ippsAdd_32f_I(y, e.data(), n);
            for (int i = 0; i < n; ++i) ASSERT_EQ(e[i], x[i] + y[i]);
            e.assign(x, x + n);
            // The first argument is subtracted from the buffer, not the reverse.
            ippsSub_32f_I(y, e.data(), n);
            for (int i = 0; i < n; ++i) ASSERT_EQ(e[i], x[i] - y[i]);
            e.assign(x, x + n);
            ippsMul_32f_I(y, e.data(), n);
            for (int i = 0; i < n; ++i) ASSERT_EQ(e[i], x[i] * y[i]);
            e.assign(x, x + n);
            ippsMulC_32f_I(-2.5f, e.data(), n);
            for (int i = 0; i < n; ++i) ASSERT_EQ(e[i], x[i] * -2.5f);
            e.assign(x, x + n);
            ippsAddC_32f_I(4.0f, e.data(), n);
            for (int i = 0; i < n; ++i) ASSERT_EQ(e[i], x[i] + 4.0f);
            // Doubling the offset keeps re/im pairs together; the furthest read ends at 2 * 3 + 2
            // * 19 = 44, within the 48 floats.
            ippsPowerSpectr_32fc(reinterpret_cast<const Ipp32fc*>(a.data() + 2 * off), d.data(), n);
            for (int i = 0; i < n; ++i) {
                const float re = a[2 * off + 2 * i], im = a[2 * off + 2 * i + 1];
                ASSERT_EQ(d[i], re * re + im * im);
            }
        }
}
