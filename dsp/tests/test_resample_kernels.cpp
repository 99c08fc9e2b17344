// portable: the interpolation kernels against their formulas in double precision.
#include "DSP_Resample.h"

#include "IppForTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

[[maybe_unused]] const bool IppBound = BindIppForTests();

constexpr double Pi = 3.14159265358979323846;

// Drives one kernel over hand-set fractions and source pointers.
struct KernelRig {
    TOwned<TResampler> Owned{New<TResampler>()};
    TResampler& R = *Owned;
    std::vector<Double> Frac;
    std::vector<const Byte*> Ptrs;
    std::vector<Double> SinTab;
    KernelRig(Int32 n) : Frac(n), Ptrs(n), SinTab(size_t(n) * 8) {
        R.FFrac = Frac.data();
        R.FSrcPtrs = Ptrs.data();
        R.FSinTab = SinTab.data();
    }
    void Sinc(Int32 taps, double sincStep) {
        R.FTaps = taps;
        R.FWinStep = Pi / taps;
        R.FWinMul = 2 * std::cos(R.FWinStep);
        R.FSincStep = sincStep;
        R.FSincMul = 2 * std::cos(sincStep);
    }
};

// Source frames as Int16 or Single, interleaved, with room around the centre.
template <typename T> struct Frames {
    std::vector<T> Data;
    Int32 Channels;
    Frames(Int32 count, Int32 channels) : Data(size_t(count) * channels), Channels(channels) {}
    const Byte* At(Int32 frame) const { return reinterpret_cast<const Byte*>(Data.data() + size_t(frame) * Channels); }
};

double SixPointRef(const double* y /* y[-2..3] at y[0]=index 2 */, double f) {
    auto Y = [&](int k) { return y[k + 2]; };
    const double t = f - 0.5;
    const double S1 = Y(0) + Y(1), D1 = Y(0) - Y(1), S2 = Y(-1) + Y(2), D2 = Y(-1) - Y(2);
    const double S3 = Y(-2) + Y(3), D3 = Y(-2) - Y(3);
    const double a5 = -1.0 / 24 * D3 + 5.0 / 24 * D2 - 5.0 / 12 * D1;
    const double a4 = 1.0 / 48 * S3 - 1.0 / 16 * S2 + 1.0 / 24 * S1;
    const double a3 = 5.0 / 48 * D3 - 11.0 / 16 * D2 + 37.0 / 24 * D1;
    const double a2 = -5.0 / 96 * S3 + 13.0 / 32 * S2 - 17.0 / 48 * S1;
    const double a1 = -3.0 / 128 * D3 + 61.0 / 384 * D2 - 87.0 / 64 * D1;
    const double a0 = 3.0 / 256 * S3 - 25.0 / 256 * S2 + 75.0 / 128 * S1;
    return ((((a5 * t + a4) * t + a3) * t + a2) * t + a1) * t + a0;
}

// The windowed sinc of the kernels' formula, in double: taps y[-T+1..T]
// (an odd T leaves out the outermost two), weight sin(s d)/(pi d) times
// 0.36 + c + 0.64 c^2 with c = cos(pi d / T), d = f - k.
double SincWeight(double d, Int32 T, double s) {
    const double c = std::cos(Pi / T * d);
    return std::sin(s * d) / (Pi * d) * (0.36 + c + 0.64 * c * c);
}
template <typename Get> double SincRef(Get y, double f, Int32 T, double s) {
    if (f < 1e-25) f = 1e-25;
    const Int32 h = T / 2;
    double sum = 0;
    for (Int32 k = -2 * h + 1; k <= 2 * h; ++k) sum += y(k) * SincWeight(f - k, T, s);
    return sum * 0.5;
}

TEST(ResampleKernels, LinearEdgeValues) {
    KernelRig rig(3);
    Frames<Int16> src(2, 1);
    src.Data = {-32768, 1000};
    rig.Frac = {0.0, 0.5, 0.25};
    for (auto& p : rig.Ptrs) p = src.At(0);
    Single out[3];
    ResampleKernels[0][0][0](&rig.R, out, 3);
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(out[1], static_cast<Single>((-32768 + 1000) / 2.0 / 32768));
    EXPECT_EQ(out[2], static_cast<Single>((-32768 + 0.25 * 33768) / 32768));

    Frames<Single> fs(2, 2);
    fs.Data = {0.3f, -0.2f, 0.7f, 0.4f};
    for (auto& p : rig.Ptrs) p = fs.At(0);
    Single st[6];
    ResampleKernels[0][1][1](&rig.R, st, 3);
    EXPECT_EQ(st[0], 0.3f);
    EXPECT_EQ(st[1], -0.2f);
    EXPECT_EQ(st[2], static_cast<Single>(0.3 + 0.5 * (double(0.7f) - double(0.3f))));
    EXPECT_EQ(st[5], static_cast<Single>(double(-0.2f) + 0.25 * (double(0.4f) - double(-0.2f))));
}

TEST(ResampleKernels, SixPointConstantRampAndNode) {
    KernelRig rig(4);
    rig.Frac = {0.0, 0.3, 0.5, 0.99};
    Frames<Single> c(6, 1);
    for (auto& v : c.Data) v = 0.625f;
    for (auto& p : rig.Ptrs) p = c.At(2);
    Single out[4];
    ResampleKernels[1][0][1](&rig.R, out, 4);
    for (Single v : out) EXPECT_NEAR(v, 0.625f, 1e-6);

    Frames<Single> ramp(6, 1);
    for (int i = 0; i < 6; ++i) ramp.Data[i] = 0.1f * i - 0.2f;
    for (auto& p : rig.Ptrs) p = ramp.At(2);
    ResampleKernels[1][0][1](&rig.R, out, 4);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], ramp.Data[2] + 0.1 * rig.Frac[i], 1e-6) << i;
    EXPECT_NEAR(out[0], ramp.Data[2], 1e-7);

    // At f = 0.5 the polynomial is (3 S3 - 25 S2 + 150 S1) / 256.
    Frames<Int16> w(6, 1);
    w.Data = {100, -2000, 3000, 12000, -7, 512};
    for (auto& p : rig.Ptrs) p = w.At(2);
    ResampleKernels[1][0][0](&rig.R, out, 4);
    const double S1 = 3000 + 12000, S2 = -2000 - 7, S3 = 100 + 512;
    EXPECT_NEAR(out[2], (3 * S3 - 25 * S2 + 150 * S1) / 256 / 32768, 1e-6);
}

TEST(ResampleKernels, SincSeedCases) {
    KernelRig rig(2);
    Frames<Single> src(64, 1);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1, 1);
    for (auto& v : src.Data) v = u(rng);
    rig.Frac = {0.0, 1e-30};
    for (auto& p : rig.Ptrs) p = src.At(32);
    Single out[2];
    rig.Sinc(16, Pi);
    ResampleKernels[2][0][1](&rig.R, out, 2);
    EXPECT_NEAR(out[0], src.Data[32], 1e-6);
    EXPECT_NEAR(out[1], src.Data[32], 1e-6);
    EXPECT_EQ(rig.Frac[1], 1e-25); // raised to the floor

    // Ratio 2: y0's weight is 0.5 (sinc) times the window peak 2.
    Frames<Single> imp(64, 1);
    imp.Data[32] = 1.0f;
    for (auto& p : rig.Ptrs) p = imp.At(32);
    rig.Frac = {0.0, 0.0};
    rig.Sinc(16, Pi / 2);
    ResampleKernels[2][0][1](&rig.R, out, 2);
    EXPECT_NEAR(out[0], 0.5 * 2 * 0.5, 1e-6);
}

// Every kernel against its double formula, over random fractions, mono and
// stereo, Int16 and Single; the stereo kernels must use the mono weights.
TEST(ResampleKernels, AllKernelsAgainstDoubleFormula) {
    constexpr Int32 N = 200, Len = 1200, Centre = 600;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> uf(0, 1);
    std::uniform_int_distribution<int> ui(-32768, 32767);
    Frames<Int16> i1(Len, 1), i2(Len, 2);
    Frames<Single> f1(Len, 1), f2(Len, 2);
    for (auto& v : i1.Data) v = static_cast<Int16>(ui(rng));
    for (auto& v : i2.Data) v = static_cast<Int16>(ui(rng));
    for (auto& v : f1.Data) v = static_cast<Single>(uf(rng) * 2 - 1);
    for (auto& v : f2.Data) v = static_cast<Single>(uf(rng) * 2 - 1);

    struct Case {
        int Kind;
        Int32 Taps;
        double S;
    };
    const Case cases[] = {{1, 1, 0}, {2, 3, 0}, {3, 8, Pi}, {3, 12, Pi}, {3, 33, Pi / 1.7}, {3, 256, Pi}, {3, 512, Pi / 3.1}};
    for (const Case& cs : cases) {
        KernelRig rig(N);
        std::vector<Int32> at(N);
        for (Int32 i = 0; i < N; ++i) {
            rig.Frac[i] = i == 0 ? 0.0 : (i == 1 ? 0.9999999999 : uf(rng));
            at[i] = Centre + static_cast<Int32>(uf(rng) * 40) - 20;
        }
        const std::vector<Double> frac0 = rig.Frac;
        if (cs.Kind == 3) rig.Sinc(cs.Taps, cs.S);
        for (int ch = 1; ch <= 2; ++ch)
            for (int fmt = 0; fmt <= 1; ++fmt) {
                rig.Frac = frac0;
                for (Int32 i = 0; i < N; ++i)
                    rig.Ptrs[i] = fmt == 0 ? (ch == 1 ? i1 : i2).At(at[i]) : (ch == 1 ? f1 : f2).At(at[i]);
                std::vector<Single> out(size_t(N) * ch);
                ResampleKernels[cs.Kind - 1][ch - 1][fmt](&rig.R, out.data(), N);
                for (Int32 i = 0; i < N; ++i)
                    for (int c = 0; c < ch; ++c) {
                        auto y = [&](int k) -> double {
                            const Int32 idx = (at[i] + k) * ch + c;
                            return fmt == 0 ? (ch == 1 ? i1 : i2).Data[idx] / 32768.0
                                            : double((ch == 1 ? f1 : f2).Data[idx]);
                        };
                        const double f = frac0[i];
                        double ref;
                        if (cs.Kind == 1) {
                            ref = y(0) + f * (y(1) - y(0));
                        } else if (cs.Kind == 2) {
                            double yy[6];
                            for (int k = -2; k <= 3; ++k) yy[k + 2] = y(k);
                            ref = SixPointRef(yy, f);
                        } else {
                            ref = SincRef(y, f, cs.Taps, cs.S);
                        }
                        const double tol = cs.Kind == 3 ? 2e-5 : 2e-6;
                        ASSERT_NEAR(out[size_t(i) * ch + c], ref, tol)
                            << "kind " << cs.Kind << " taps " << cs.Taps << " ch " << ch << " fmt " << fmt
                            << " frame " << i << " f " << f;
                    }
            }
    }
}

} // namespace
