// portable: audio kernels, analysis windows and the frequency axis.
#include "IppForTests.h"
#include "SoundProcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>


// Checks audio kernels, window generation, the frequency axis, percent formatting and the
// sample-rate holder against hand-worked numbers or plain double-precision reference formulas. The
// tests share one fixture, whose suite setup binds the signal library before the first of them
// runs. Kernels are tried first on small listed cases, then on random data over many lengths and
// start offsets, where results must match a scalar loop exactly. Window and frequency checks allow
// small tolerances, since single-precision results are compared with double formulas.
constexpr double kPi = 3.14159265358979323846;
namespace {
struct SoundProcsTest : ::testing::Test {
    // Runs once for the whole suite, not before each test. The function has to return void because
    // ASSERT_TRUE leaves it with a bare return.
    static void SetUpTestSuite() { ASSERT_TRUE(BindIppForTests()); }
};
} // namespace

TEST_F(SoundProcsTest, ListedKernelCases) {
    const Single frames[4] = {0.5f, -0.9f, -0.7f, 0.1f};
    Single l = -1, r = -1;
    PeakScanStereo(frames, 2, l, r);
    EXPECT_EQ(l, 0.7f);
    EXPECT_EQ(r, 0.9f);
    // Zero frames must still write both outputs: l and r hold 0.7 and 0.9 from the call above, so
    // a kernel that returned early would fail here.
    PeakScanStereo(frames, 0, l, r);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 0);
    // A NaN anywhere, in the vector part or the tail, never hides the peak.
    for (int at = 0; at < 9; ++at) {
        SCOPED_TRACE(at);
        Single nine[18] = {};
        nine[2] = 0.75f, nine[13] = -0.5f;
        // The NaN replaces a whole frame. Index 2 is the left sample of frame 1 and index 13 the
        // right sample of frame 6, so only those two positions erase a peak themselves, and then
        // the expected result for that channel is 0.
        nine[2 * at] = nine[2 * at + 1] = std::nanf("");
        PeakScanStereo(nine, 9, l, r);
        EXPECT_EQ(l, at == 1 ? 0.0f : 0.75f);
        EXPECT_EQ(r, at == 6 ? 0.0f : 0.5f);
    }
    const Single quiet[2] = {0.0005f, -0.001f}, loud[2] = {0.0005f, -0.0011f};
    // The limit is inclusive: a sample of magnitude exactly 0.001 is still silent, while 0.0011 is
    // not.
    EXPECT_TRUE(IsSilent(quiet, 2, 0.001f));
    EXPECT_FALSE(IsSilent(loud, 2, 0.001f));
    EXPECT_TRUE(IsSilent(quiet, 2, -0.001f)); // the threshold's magnitude counts
    const Single withNaN[9] = {0, 0, 0, 0, 0, 0, 0, 0, std::nanf("")};
    // A NaN counts as sound even under a generous threshold. It sits in the ninth sample, after
    // eight zeros, so the remainder handling has to notice it.
    EXPECT_FALSE(IsSilent(withNaN, 9, 1.0f));
    Single clip[3] = {-1.5f, 0.99f, 7};
    ClipF(clip, 3, 1.0f);
    EXPECT_EQ(clip[0], -1.0f);
    EXPECT_EQ(clip[1], 0.99f);
    EXPECT_EQ(clip[2], 1.0f);
    const Single f[3] = {1.0f, -0.5f, 2.0f};
    Int16 i16[3];
    FloatToInt16(f, i16, 3, 32767);
    EXPECT_EQ(i16[0], 32767);
    EXPECT_EQ(i16[1], -16384); // -16383.5 rounds to even
    EXPECT_EQ(i16[2], 32767); // saturated, not wrapped
    const Single ph[4] = {0, 0.25f, 0.5f, -0.25f};
    Single tri[4];
    // With both trailing arguments 1, the four expected values lie on 1 - 2 * phase: 0.25 gives
    // 0.5, and the negative phase -0.25 gives 1.5.
    TriangleWaveF(ph, tri, 4, 1, 1);
    EXPECT_FLOAT_EQ(tri[0], 1);
    EXPECT_FLOAT_EQ(tri[1], 0.5f);
    EXPECT_FLOAT_EQ(tri[2], 0);
    EXPECT_FLOAT_EQ(tri[3], 1.5f);
    Single rise[3];
    // The distance to the target starts at 1 and halves per sample, and each entry is 1 minus it:
    // 0.5, then 0.75. The return value is the distance left after three halvings, 0.125, from
    // which a following block can carry on.
    EXPECT_FLOAT_EQ(ExpRiseFill(rise, 3, 1, 0.5f), 0.125f);
    EXPECT_FLOAT_EQ(rise[1], 0.5f);
    EXPECT_FLOAT_EQ(rise[2], 0.75f);
    const Single bx[4] = {0, 0.5f, 1, 2};
    Single by[4];
    BumpCurveF(bx, by, 4);
    // The expected points fit (x * (2 - x))^2: 0.5 gives 0.75^2 = 0.5625, the top is 1 at x = 1,
    // and the curve is back at 0 at x = 2.
    EXPECT_FLOAT_EQ(by[1], 0.5625f);
    EXPECT_FLOAT_EQ(by[2], 1);
    EXPECT_FLOAT_EQ(by[3], 0);
    // The setting is shared state, not tied to an object, so the second call leaves 12 taps in
    // force after this test ends.
    SetDefaultResampleQuality(9);
    EXPECT_EQ(DefaultResampleTaps, 256);
    SetDefaultResampleQuality(4);
    EXPECT_EQ(DefaultResampleTaps, 12);
    Single mono[4] = {1, 2, 0, 0};
    // Expands in place, so the buffer must have room for twice the sample count. Writing frame 0
    // first would overwrite the 2 in slot 1 before it was read.
    MonoToStereo(mono, 2);
    EXPECT_EQ(mono[0], 1);
    EXPECT_EQ(mono[1], 1);
    EXPECT_EQ(mono[2], 2);
    EXPECT_EQ(mono[3], 2);
}

// The vector kernels against scalar references, over lengths that exercise
// every remainder and over misaligned starts.
TEST_F(SoundProcsTest, VectorKernelsMatchScalarReference) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-2, 2);
    // The furthest read is at offset 3 plus 2 * 67 samples, which is 137 of the 164 elements. The
    // offsets 0 to 3 step through every float position within a 16-byte block.
    std::vector<Single> src(2 * 80 + 4), dst(2 * 80 + 4), ref(2 * 80 + 4);
    for (auto& v : src) v = u(rng);
    for (int off = 0; off < 4; ++off)
        for (int n = 1; n <= 67; ++n) {
            const Single* s = src.data() + off;
            Single l, r, p;
            PeakScanStereo(s, n, l, r);
            Single el = 0, er = 0, ep = 0;
            for (int i = 0; i < n; ++i) {
                el = std::max(el, std::abs(s[2 * i]));
                er = std::max(er, std::abs(s[2 * i + 1]));
                ep = std::max(ep, std::abs(s[i]));
            }
            ASSERT_EQ(l, el);
            ASSERT_EQ(r, er);
            PeakScan(s, n, p);
            ASSERT_EQ(p, ep);
            ASSERT_EQ(IsSilent(s, n, ep), true);
            // The next smaller float below the peak must already fail, which pins the comparison
            // to the exact peak value. This relies on the random data having a non-zero peak.
            ASSERT_EQ(IsSilent(s, n, std::nextafter(ep, 0.0f)), false);

            StereoToMonoGain(s, dst.data() + off, n, 0.5f);
            for (int i = 0; i < n; ++i) ASSERT_EQ(dst[off + i], (s[2 * i] + s[2 * i + 1]) * 0.5f);
            // The input is copied afresh because the call overwrites its own source; s still
            // points into the untouched src, so the expected values stay valid.
            ref.assign(src.begin(), src.end());
            StereoToMonoGain(ref.data() + off, ref.data() + off, n, 0.5f); // in place
            for (int i = 0; i < n; ++i) ASSERT_EQ(ref[off + i], (s[2 * i] + s[2 * i + 1]) * 0.5f);

            dst.assign(src.rbegin(), src.rend());
            ref = dst;
            // A gain of 0.25 is a power of two, so the product is exact and only the addition
            // rounds. The exact comparison therefore holds whether or not the kernel fuses the two
            // operations.
            MixAddGain(s, dst.data() + off, n, 0.25f);
            for (int i = 0; i < n; ++i) ASSERT_EQ(dst[off + i], ref[off + i] + s[i] * 0.25f);
            ScaleGain(s, dst.data() + off, n, -3);
            for (int i = 0; i < n; ++i) ASSERT_EQ(dst[off + i], s[i] * -3);
            dst.assign(src.rbegin(), src.rend());
            ref = dst;
            MinArrayF(s, dst.data() + off, n);
            for (int i = 0; i < n; ++i) ASSERT_EQ(dst[off + i], std::min(s[i], ref[off + i]));
        }
}

TEST_F(SoundProcsTest, StereoMatrix) {
    const Single src[4] = {1, 2, 3, 4};
    Single dst[4] = {};
    // Entry 0 scales left to left, entry 1 right to right, and entry 2 feeds right into left: the
    // first frame (1, 2) becomes 2.5 and 4. The last four entries are increments added per frame,
    // and the result is 0 when they are all zero.
    const Single fixed[8] = {0.5f, 2, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(StereoMatrix(src, dst, 2, fixed), 0);
    EXPECT_EQ(dst[0], 1 * 0.5f + 2 * 1);
    EXPECT_EQ(dst[1], 2 * 2.0f);
    const Single ramp[8] = {1, 1, 0, 0, 1, 0, 0, 0};
    // A non-zero increment makes the result 1. The left gain is 1 for the first frame and 2 for
    // the second, so the left input 3 comes out as 6.
    EXPECT_EQ(StereoMatrix(src, dst, 2, ramp), 1);
    EXPECT_EQ(dst[0], 1);
    EXPECT_EQ(dst[2], 3 * 2.0f); // the second frame has one increment more
    Single acc[4] = {1, 1, 1, 1};
    const Single zero[8] = {};
    EXPECT_EQ(StereoMatrixAdd(src, acc, 2, zero), 0);
    EXPECT_EQ(acc[3], 1);
    const Single unit[8] = {1, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(StereoMatrixAdd(src, acc, 2, unit), 0);
    // The second call adds to what is there: 1 + 4 = 5. The all-zero matrix before it must leave
    // the 1 alone.
    EXPECT_EQ(acc[3], 5);
}

TEST_F(SoundProcsTest, BiquadMatchesDifferenceEquation) {
    const TBiquadCoefs c{0.2, 0.3, 0.1, -0.5, 0.2};
    Double state[8] = {};
    // A unit impulse into zeroed state. The feedback coefficients are subtracted, so the response
    // starts 0.2, then 0.3 + 0.5 * 0.2 = 0.4, then 0.1 + 0.5 * 0.4 - 0.2 * 0.2 = 0.26.
    Single x[16] = {1}, y[16];
    BiquadMonoF(c, state, x, y, 16);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int i = 0; i < 16; ++i) {
        const double yy = c.B0 * x[i] + c.B1 * x1 + c.B2 * x2 - c.A1 * y1 - c.A2 * y2;
        x2 = x1;
        x1 = x[i];
        y2 = y1;
        y1 = yy;
        ASSERT_FLOAT_EQ(y[i], Single(yy));
    }
}

TEST_F(SoundProcsTest, WindowsMatchClosedForms) {
    Single w[16];
    // The return value is the sum of the samples: 0 + 0.5 + 1 + 0.5 + 0 = 2.
    EXPECT_DOUBLE_EQ(MakeWindow(w, 5, 2, 0), 2.0);
    const Single hann[5] = {0, 0.5f, 1, 0.5f, 0};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(w[i], hann[i], 1e-7);
    MakeWindow(w, 5, 4, 0);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(w[i], hann[i], 1e-7);
    // For kind 7 the parameter is the flat fraction. With 0.5 of 8 samples flat, each end tapers
    // over two samples (0 and 0.5); with 1 nothing tapers and the sum is 8.
    MakeWindow(w, 8, 7, 0.5);
    const Single tukey[8] = {0, 0.5f, 1, 1, 1, 1, 0.5f, 0};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(w[i], tukey[i], 1e-7);
    EXPECT_DOUBLE_EQ(MakeWindow(w, 8, 7, 1), 8);
    // A flat fraction below 0 is taken as 0: a full taper, never past the ends.
    Single big[10];
    // Guard values just past the eight samples requested; a taper length computed from -5
    // unclamped could write over them.
    big[8] = big[9] = 42;
    MakeWindow(big, 8, 7, -5);
    EXPECT_EQ(big[8], 42);
    EXPECT_NEAR(big[0], 0, 1e-7);

    // The cosine kinds, the Gaussian, the Kaiser and the generalised Blackman
    // against their formulas in double.
    const int N = 16;
    // Dividing by N - 1 puts the first and last samples on the two ends of the period, which makes
    // the windows symmetric.
    const double M = N - 1, twoPi = 2 * kPi;
    auto cosSum = [&](int i, std::initializer_list<double> a) {
        double v = 0, s = 1;
        int k = 0;
        for (double c : a) {
            // Terms alternate in sign, starting with plus: a0 - a1 cos(x) + a2 cos(2x) and so on.
            v += s * c * std::cos(k * i * twoPi / M);
            s = -s;
            ++k;
        }
        return v;
    };
    auto i0 = [](double x) {
        double s = 1, t = 1;
        // Power series of the modified Bessel function of order zero, each term made from the one
        // before. The largest argument used is 2 * 7.5 = 15, for which the terms have long become
        // negligible by k = 59.
        for (int k = 1; k < 60; ++k) s += (t *= x * x / (4.0 * k * k));
        return s;
    };
    struct {
        int Kind;
        double Param;
        std::function<double(int)> F;
    } cases[] = {
        {0, 0, [&](int i) { return cosSum(i, {0.35875, 0.48829, 0.14128, 0.01168}); }},
        {1, 0, [&](int i) { return cosSum(i, {0.3635819, 0.4891775, 0.1365995, 0.0106411}); }},
        {3, 0, [&](int i) { return cosSum(i, {0.53836, 0.46164}); }},
        {8, 0, [&](int i) { return cosSum(i, {0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368}); }},
        {9, 0.16, [&](int i) { return cosSum(i, {0.42, 0.5, 0.08}); }},
        {5, 0.4, [&](int i) { double t = (i - M / 2) / (0.4 * M / 2); return std::exp(-t * t / 2); }},
        {6, 16, [&](int i) {
             const double a = float(16.0 * 2 / N), h = M / 2, t = i - h;
             return i0(a * std::sqrt(h * h - t * t)) / i0(a * h);
         }},
    };
    for (auto& c : cases) {
        double sum = 0;
        const double got = MakeWindow(w, N, c.Kind, c.Param);
        for (int i = 0; i < N; ++i) {
            EXPECT_NEAR(w[i], c.F(i), 2e-7) << c.Kind << " " << i;
            sum += w[i];
        }
        EXPECT_NEAR(got, sum, 1e-5) << c.Kind;
        EXPECT_EQ(w[0], w[N - 1]) << c.Kind; // symmetric
    }
    // One sample is a window of 1 for every kind; no NaN.
    for (int kind = 0; kind <= 9; ++kind) {
        EXPECT_EQ(MakeWindow(w, 1, kind, 0), 1.0) << kind;
        EXPECT_EQ(w[0], 1.0f);
    }
    MakeWindow(w, 5, 5, 0); // zero-width Gaussian: the limit, not NaN
    EXPECT_EQ(w[2], 1);
    EXPECT_EQ(w[0], 0);
    // Planted so that the sum shows the old contents were kept: the call must return 3 plus
    // whatever the previous window left in w[1].
    w[0] = 3;
    EXPECT_FLOAT_EQ(MakeWindow(w, 2, 12, 0), 3 + w[1]); // unknown kind: values kept
}

TEST_F(SoundProcsTest, FrequencyAxisRoundTrips) {
    TFreqScale f{};
    f.Setup(65.4, 22050, 0.05, 0);
    // Flag 0x10 marks a linear axis. A curve of 0.05 stays logarithmic while 0.009 switches to
    // linear, where position 0.5 is simply half of 22050. Setup must work the flag out anew each
    // time, as the same object is reused throughout.
    EXPECT_FALSE(f.Flags & 0x10);
    f.Setup(65.4, 22050, 0.009, 0);
    EXPECT_TRUE(f.Flags & 0x10);
    EXPECT_DOUBLE_EQ(f.PosToFreq(0.5), 11025);
    EXPECT_DOUBLE_EQ(f.FreqToPos(22050), 1);
    for (Int32 flags : {0, 1})
        for (double curve : {0.05, 0.3, 0.7, 1.0}) {
            f.Setup(40, 20000, curve, flags);
            // The step 0.0625 is exact in binary, so the loop lands on 1.0 itself and covers both
            // ends.
            for (double p = 0; p <= 1.0; p += 0.0625) EXPECT_NEAR(f.FreqToPos(f.PosToFreq(p)), p, 1e-12);
            if (flags == 0) {
                EXPECT_NEAR(f.PosToFreq(f.Knee), 40, 1e-9);
            }
            // The vector mapping agrees with the scalar one (above MinFreq for the plain
            // logarithmic form, which continues below it instead of stopping at 0).
            std::vector<Single> v, tmp(64), mask(64);
            for (int i = 0; i < 64; ++i) v.push_back(Single(i * 5));
            const Single step = 7.5f, scale = 300;
            std::vector<Single> in = v;
            // Maps in place, so the bins are copied to in beforehand; tmp and mask are work space
            // as long as the data. Bins are 37.5 apart, so the skip below drops only bins 0 and 1
            // (0 and 37.5, under the minimum of 40).
            f.MapRange(v.data(), tmp.data(), mask.data(), 64, step, scale);
            for (int i = 0; i < 64; ++i) {
                const double freq = double(in[i]) * step;
                if (flags == 1 && freq < 40) continue;
                EXPECT_NEAR(v[i], f.FreqToPos(freq) * scale, 2e-3) << flags << " " << curve << " " << i;
            }
        }
    // A degenerate range is made linear instead of dividing by zero.
    f.Setup(0, 22050, 0.5, 0);
    EXPECT_TRUE(f.Flags & 0x10);
    EXPECT_TRUE(std::isfinite(f.FreqToPos(1000)));
    f.Setup(500, 100, 0.5, 1);
    EXPECT_TRUE(f.Flags & 0x10);
}

TEST_F(SoundProcsTest, FormatPercentRoundsHalfToEven) {
    EXPECT_EQ(FormatPercent(0.5), L"50%");
    // 12.5 goes down to the even 12 and 13.5 up to the even 14; rounding halves up would give 13
    // for the first.
    EXPECT_EQ(FormatPercent(0.125), L"12%");
    EXPECT_EQ(FormatPercent(0.135), L"14%");
}

TEST_F(SoundProcsTest, SampleRateHolder) {
    std::unique_ptr<TAudioRenderer, TObjectDeleter> r(New<TAudioRenderer>());
    EXPECT_EQ(r->SampleRate, 44100);
    EXPECT_DOUBLE_EQ(r->MsToSamples(15), 661.5);
    // The limit lies slightly below half the rate: 22050 * 0.9998 = 22045.59.
    EXPECT_FLOAT_EQ(r->NyquistLimit, 22045.59f);
    // A one-pole coefficient that leaves 1 % of the distance after 15 ms, which is 661.5 samples
    // at 44100.
    EXPECT_FLOAT_EQ(r->Smooth15ms, Single(std::exp(std::log(0.01) / 661.5)));
    r->SetSampleRate(88200);
    // The ratio is the reference rate over the current one, 44100 / 88200, so doubling the rate
    // halves it.
    EXPECT_DOUBLE_EQ(r->RateRatio, 0.5);
    EXPECT_FLOAT_EQ(r->MsToRefSamples32768, Single(0.5 * 0.001) * 32768);
    // Copied before r is set to 0 below, so the copy must keep 88200 as its own rate.
    std::unique_ptr<TAudioRenderer, TObjectDeleter> copy(New<TAudioRenderer>(r.get()));
    EXPECT_EQ(copy->SampleRate, 88200);
    r->SetSampleRate(0); // no infinities
    EXPECT_EQ(r->InvRate, 0);
    // Nothing is compared here: the copy's buffers must be usable, and both objects must then be
    // destroyed cleanly by their deleters, one buffer having been requested and the other left as
    // created.
    copy->Buffers.resize(2);
    copy->Buffers[1].Need(100);
}
