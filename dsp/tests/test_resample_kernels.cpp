// portable: the interpolation kernels against their formulas in double precision.
#include "DSP_Resample.h"

#include "IppForTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// Random frames around a centre in all four formats, for the sinc cases below.
struct SincSources {
    static constexpr Int32 Len = 1400, Centre = 700;
    Frames<Int16> I1{Len, 1}, I2{Len, 2};
    Frames<Single> F1{Len, 1}, F2{Len, 2};
    explicit SincSources(unsigned seed) {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> ui(-32768, 32767);
        std::uniform_real_distribution<float> uf(-1, 1);
        for (auto& v : I1.Data) v = static_cast<Int16>(ui(rng));
        for (auto& v : I2.Data) v = static_cast<Int16>(ui(rng));
        for (auto& v : F1.Data) v = uf(rng);
        for (auto& v : F2.Data) v = uf(rng);
    }
    const Byte* At(int ch, int fmt, Int32 frame) const {
        return fmt == 0 ? (ch == 1 ? I1 : I2).At(frame) : (ch == 1 ? F1 : F2).At(frame);
    }
    double Value(int ch, int fmt, Int32 frame, int c) const {
        const size_t i = size_t(frame) * ch + c;
        return fmt == 0 ? (ch == 1 ? I1 : I2).Data[i] / 32768.0 : double((ch == 1 ? F1 : F2).Data[i]);
    }
};

// The SSE2 and the AVX sinc loops give the same Singles for every tap count,
// format and channel count, over fractions that repeat (kept weights) and
// ones that do not, and both stay at the double formula.
TEST(ResampleKernels, SincPathsAgreeLaneForLane) {
    const bool avx = __builtin_cpu_supports("avx");
    const bool wasAvx = ResampleKernelsUseAvx();
    if (!avx) std::printf("no AVX on this processor: only the SSE2 path is checked\n");
    const SincSources src(23);
    constexpr Int32 N = 150;
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> uf(0, 1);
    std::vector<Double> fracs(N);
    std::vector<Int32> at(N);
    for (Int32 i = 0; i < N; ++i) {
        // The first half at ratio 1.37 from 0.3 (repeating every 100 frames),
        // the rest random, with the fractions' extremes among them.
        const double pos = 0.3 + 1.37 * i;
        fracs[i] = i < 100 ? pos - std::floor(pos) : uf(rng);
        at[i] = SincSources::Centre + static_cast<Int32>(uf(rng) * 40) - 20;
    }
    fracs[100] = 0.0, fracs[101] = 1e-30, fracs[102] = 0.9999999999, fracs[103] = 0.99999999999999989;
    const struct {
        Int32 Taps;
        double S;
    } cases[] = {{4, Pi}, {5, Pi}, {7, Pi / 1.5}, {8, Pi}, {12, Pi / 2}, {33, Pi / 1.7}, {256, Pi / 1.37}, {512, Pi / 3.1}};
    for (const auto& cs : cases)
        for (int ch = 1; ch <= 2; ++ch)
            for (int fmt = 0; fmt <= 1; ++fmt) {
                SCOPED_TRACE(testing::Message() << "taps " << cs.Taps << " ch " << ch << " fmt " << fmt);
                std::vector<Single> out[2];
                for (int path = 0; path < (avx ? 2 : 1); ++path) {
                    InitResampleKernels(path == 1);
                    KernelRig rig(N);
                    rig.Sinc(cs.Taps, cs.S);
                    rig.Frac = fracs;
                    for (Int32 i = 0; i < N; ++i) rig.Ptrs[i] = src.At(ch, fmt, at[i]);
                    out[path].assign(size_t(N) * ch, -9.0f);
                    ResampleKernels[2][ch - 1][fmt](&rig.R, out[path].data(), N);
                    for (Int32 i = 0; i < N; ++i)
                        for (int c = 0; c < ch; ++c) {
                            const double ref = SincRef([&](int k) { return src.Value(ch, fmt, at[i] + k, c); },
                                                       fracs[i], cs.Taps, cs.S);
                            ASSERT_NEAR(out[path][size_t(i) * ch + c], ref, 2e-5) << "path " << path << " frame " << i;
                        }
                }
                if (avx) {
                    for (size_t k = 0; k < out[0].size(); ++k) ASSERT_EQ(out[0][k], out[1][k]) << "value " << k;
                }
            }
    InitResampleKernels(wasAvx);
}

// Weights are kept only for fractions that match: a block repeating every
// five frames gives, frame for frame, what each frame gives alone, also
// where a fraction strays from its period by more than the match allows
// (1e-6 of a frame) and on the frame after it; one that strays by 2^-40 of
// a frame stays within a Single's step. Later calls on the same resampler
// give what a fresh one gives.
TEST(ResampleKernels, SincKeepsWeightsOnlyForMatchingFractions) {
    const SincSources src(31);
    constexpr Int32 N = 43; // ends inside a period
    std::mt19937 rng(37);
    std::uniform_real_distribution<double> uf(0.05, 0.95);
    double base[5];
    for (double& b : base) b = uf(rng);
    std::vector<Double> fracs(N);
    std::vector<Int32> at(N);
    for (Int32 i = 0; i < N; ++i) {
        fracs[i] = base[i % 5];
        at[i] = SincSources::Centre - 30 + i;
    }
    const Int32 strayFar[] = {17, 18, 33}, strayNear[] = {26, 41};
    for (Int32 i : strayFar) fracs[i] += 1e-6;
    for (Int32 i : strayNear) fracs[i] += std::ldexp(1.0, -40);
    for (int ch = 1; ch <= 2; ++ch)
        for (int fmt = 0; fmt <= 1; ++fmt) {
            SCOPED_TRACE(testing::Message() << "ch " << ch << " fmt " << fmt);
            KernelRig rig(N);
            rig.Sinc(64, Pi / 1.37);
            rig.Frac = fracs;
            for (Int32 i = 0; i < N; ++i) rig.Ptrs[i] = src.At(ch, fmt, at[i]);
            std::vector<Single> block(size_t(N) * ch);
            ResampleKernels[2][ch - 1][fmt](&rig.R, block.data(), N);
            for (Int32 i = 0; i < N; ++i) {
                KernelRig one(1);
                one.Sinc(64, Pi / 1.37);
                one.Frac[0] = fracs[i];
                one.Ptrs[0] = src.At(ch, fmt, at[i]);
                Single alone[2];
                ResampleKernels[2][ch - 1][fmt](&one.R, alone, 1);
                const bool near = std::find(std::begin(strayNear), std::end(strayNear), i) != std::end(strayNear);
                for (int c = 0; c < ch; ++c) {
                    if (near)
                        EXPECT_NEAR(block[size_t(i) * ch + c], alone[c], 2e-7) << "frame " << i;
                    else
                        EXPECT_EQ(block[size_t(i) * ch + c], alone[c]) << "frame " << i;
                }
            }
            // The next call keeps nothing for fractions that moved by 1e-6, nor
            // anything once the cut-off or the taps changed.
            const struct {
                Int32 Taps;
                double S, Shift;
            } later[] = {{64, Pi / 1.37, 1e-6}, {64, Pi / 2, 0}, {62, Pi / 2, 0}};
            for (const auto& l : later) {
                SCOPED_TRACE(testing::Message() << "later call, taps " << l.Taps << " shift " << l.Shift);
                KernelRig fresh(N);
                for (KernelRig* k : {&rig, &fresh}) {
                    k->Sinc(l.Taps, l.S);
                    for (Int32 i = 0; i < N; ++i) k->Frac[i] = fracs[i] + l.Shift, k->Ptrs[i] = src.At(ch, fmt, at[i]);
                }
                std::vector<Single> again(size_t(N) * ch), expect(size_t(N) * ch);
                ResampleKernels[2][ch - 1][fmt](&rig.R, again.data(), N);
                ResampleKernels[2][ch - 1][fmt](&fresh.R, expect.data(), N);
                EXPECT_EQ(again, expect);
            }
        }
}

} // namespace
