// portable: the parameter smoothers and envelope followers.
#include "DSP_Smoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {
Double Steps(TSmoother& s, TSmootherState& st, Double target, int steps) {
    Double v = 0;
    for (int i = 0; i < steps; ++i) v = s.Process(st, target);
    return v;
}
} // namespace

TEST(Smoothing, CoefficientsOfTheListedCases) {
    TSmoother s{};
    s.Setup(0, 0.5, 0);
    EXPECT_EQ(s.Mode, 0);
    EXPECT_NEAR(s.Coef[0], 0.01, 1e-15);
    s.Setup(3, 1, 0.999);
    EXPECT_NEAR(s.Coef[0], 0.01, 1e-15);
    EXPECT_NEAR(s.Coef[1], 0.01, 1e-15);
    s.Setup(4, 100, 1); // one full stage, two pass-through stages
    EXPECT_EQ(s.Mode, 2);
    EXPECT_DOUBLE_EQ(s.Coef[0], SmoothingCoef(100));
    EXPECT_EQ(s.Coef[1], 0);
    EXPECT_EQ(s.Coef[2], 0);
    s.Setup(4, 100, 2.5);
    const Double T = 100 / std::sqrt(2.5);
    EXPECT_DOUBLE_EQ(s.Coef[0], SmoothingCoef(T));
    EXPECT_DOUBLE_EQ(s.Coef[1], SmoothingCoef(T));
    EXPECT_DOUBLE_EQ(s.Coef[2], SmoothingCoef(T * 0.5));
    EXPECT_EQ(s.Mode, 2);
    const Double before = s.Coef[0];
    s.Setup(7, 10, 0); // unknown mode: coefficients kept, input passed
    EXPECT_EQ(s.Coef[0], before);
    TSmootherState st;
    st.Init(3);
    EXPECT_EQ(s.Process(st, 5), 5);
}

TEST(Smoothing, PassThroughForNonPositiveTime) {
    for (Double t : {0.0, -3.0}) {
        TSmoother s{};
        s.Setup(0, t, 0);
        EXPECT_EQ(s.Mode, -1);
        TSmootherState st;
        st.Init(1);
        EXPECT_EQ(s.Process(st, 0.25), 0.25);
    }
}

TEST(Smoothing, OnePoleLeavesOnePercentAfterTimeSteps) {
    TSmoother s{};
    s.Setup(0, 40, 0);
    TSmootherState st;
    st.Init(0);
    EXPECT_NEAR(Steps(s, st, 1, 40), 0.99, 1e-12);
}

// Every mode settles on a constant target (and shape-dependent mode 1 does so
// for every shape, including the ones whose poles would leave the unit range).
TEST(Smoothing, EveryModeConverges) {
    struct {
        Int32 Mode;
        Double Time, Shape;
    } cases[] = {{0, 30, 0},  {1, 30, 0.8},  {1, 50, 0.5}, {1, 50, 1.1}, {1, 10, -2}, {1, 20, 1},
                 {2, 30, 0},  {3, 30, 0.999}, {4, 30, 1},  {4, 30, 1.5}, {4, 30, 2},  {4, 30, 3}};
    for (auto& c : cases) {
        TSmoother s{};
        s.Setup(c.Mode, c.Time, c.Shape);
        TSmootherState st;
        st.Init(2);
        const Double v = Steps(s, st, -1, 2000);
        // The weighted three-pole response reaches its target only to within
        // about 0.1 % (its weights sum to slightly less than one).
        EXPECT_NEAR(v, -1, c.Mode == 1 ? 0.005 : 1e-6) << c.Mode << " " << c.Shape;
    }
}

TEST(Smoothing, EnvelopeFollowers) {
    TEnvFollower e{0.5, 0.9, 0, 0, 0};
    Single mono[3] = {1, 1, 0};
    EnvFollowF(e, mono, 3);
    EXPECT_FLOAT_EQ(mono[0], 0.5f); // rising: attack
    EXPECT_FLOAT_EQ(mono[1], 0.75f);
    EXPECT_FLOAT_EQ(mono[2], 0.675f); // falling: release
    EXPECT_DOUBLE_EQ(e.Level, 0.675);
    // Equality uses the attack coefficient.
    TEnvFollower eq{0.5, 0.9, 0.25, 0, 0};
    Single same[1] = {0.25f};
    EnvFollowF(eq, same, 1);
    EXPECT_DOUBLE_EQ(eq.Level, 0.25);
    // Tiny end levels are flushed, per channel.
    TEnvFollower st{0, 0, 0, 0, 1};
    Double d[2] = {1e-8, 1e-7};
    EnvFollowStereoD(st, d, 1);
    EXPECT_EQ(st.Level, 0);
    EXPECT_EQ(st.Level2, 1e-7);
    TEnvFollower sf{0, 1, 0, 0, 0}; // rises at once, never falls
    Single f[4] = {0.5f, 1, 0.25f, 2};
    EnvFollowStereoF(sf, f, 2);
    EXPECT_FLOAT_EQ(f[1], 1);
    EXPECT_FLOAT_EQ(f[2], 0.5f);
    EXPECT_FLOAT_EQ(f[3], 2);
    EXPECT_DOUBLE_EQ(sf.Level, 0.5);
    EXPECT_DOUBLE_EQ(sf.Level2, 2);
}

namespace {
// The step response of a cascade of one-pole stages (coefficient c: the
// stage keeps c of its distance each update; 0 passes its input through),
// worked out apart from the smoother: the stages' impulse responses
// (1 - c) c^k convolved and summed up. Entry k is the output after k + 1
// updates from 0 towards 1.
std::vector<Double> CascadeStep(std::initializer_list<Double> Coefs, int Count) {
    std::vector<Double> h(static_cast<size_t>(Count), 0.0);
    h[0] = 1;
    for (Double c : Coefs) {
        std::vector<Double> stage(static_cast<size_t>(Count)), out(static_cast<size_t>(Count), 0.0);
        for (int k = 0; k < Count; ++k) stage[size_t(k)] = (1 - c) * std::pow(c, k);
        for (int i = 0; i < Count; ++i)
            for (int j = 0; i + j < Count; ++j) out[size_t(i + j)] += h[size_t(i)] * stage[size_t(j)];
        h = out;
    }
    Double sum = 0;
    for (Double& v : h) v = (sum += v);
    return h;
}
Double OnePercentCoef(Double Time) { return std::exp(std::log(0.01) / Time); }
} // namespace

TEST(Smoothing, StepResponsesOverTime) {
    constexpr int Count = 120;
    const struct {
        const char* Name;
        Int32 Mode;
        Double Time, Shape;
        std::vector<Double> Want;
    } cases[] = {
        {"one-pole", 0, 40, 0, CascadeStep({OnePercentCoef(40)}, Count)},
        {"two one-poles", 3, 40, 0.999, CascadeStep({OnePercentCoef(40 / std::sqrt(2.0)), OnePercentCoef(40 / std::sqrt(2.0))}, Count)},
        {"three one-poles", 2, 40, 0,
         CascadeStep({OnePercentCoef(40 / std::sqrt(3.0)), OnePercentCoef(40 / std::sqrt(3.0)), OnePercentCoef(40 / std::sqrt(3.0))}, Count)},
        // Fractional orders: the stages before the last whole one take
        // Time / sqrt(Shape), the last one that time shortened by the
        // fraction, the ones beyond the order pass through.
        {"order 1.5", 4, 40, 1.5,
         CascadeStep({OnePercentCoef(40 / std::sqrt(1.5)), OnePercentCoef(40 / std::sqrt(1.5) * 0.5)}, Count)},
        {"order 1.25", 4, 40, 1.25,
         CascadeStep({OnePercentCoef(40 / std::sqrt(1.25)), OnePercentCoef(40 / std::sqrt(1.25) * 0.25)}, Count)},
        {"order 2.5", 4, 40, 2.5,
         CascadeStep({OnePercentCoef(40 / std::sqrt(2.5)), OnePercentCoef(40 / std::sqrt(2.5)),
                      OnePercentCoef(40 / std::sqrt(2.5) * 0.5)},
                     Count)},
        {"order 2.75", 4, 60, 2.75,
         CascadeStep({OnePercentCoef(60 / std::sqrt(2.75)), OnePercentCoef(60 / std::sqrt(2.75)),
                      OnePercentCoef(60 / std::sqrt(2.75) * 0.75)},
                     Count)},
        {"order 3", 4, 40, 3,
         CascadeStep({OnePercentCoef(40 / std::sqrt(3.0)), OnePercentCoef(40 / std::sqrt(3.0)), OnePercentCoef(40 / std::sqrt(3.0))}, Count)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSmoother s{};
        s.Setup(c.Mode, c.Time, c.Shape);
        TSmootherState st;
        st.Init(0);
        for (int k = 0; k < Count; ++k) {
            const Double v = s.Process(st, 1);
            ASSERT_NEAR(v, c.Want[size_t(k)], 1e-12) << "after " << k + 1 << " updates";
        }
    }
    // Anchors worked out by hand: one pole of time 40 has 10 % left after
    // 20 updates and 1 % after 40; two poles of coefficient 0.5 give
    // 1 - 0.5^k (1 + k/2) after k updates.
    auto v = CascadeStep({OnePercentCoef(40)}, 40);
    EXPECT_NEAR(v[19], 0.9, 1e-12);
    EXPECT_NEAR(v[39], 0.99, 1e-12);
    v = CascadeStep({0.5, 0.5}, 4);
    EXPECT_NEAR(v[3], 1 - 0.0625 * 3, 1e-15);
}

TEST(Smoothing, WeightedThreePoleStepResponse) {
    // Each stage integrates the step with its own leak p: after k updates
    // it holds (1 - p^k) / (1 - p); the output weighs the three stages.
    TSmoother s{};
    s.Setup(1, 30, 0.8);
    const Double F = 1 - 4.8 / 30, p[3] = {F, F * 0.8, F * 0.64};
    TSmootherState st;
    st.Init(0.5);
    for (int k = 1; k <= 60; ++k) {
        Double want = 0.5;
        for (int i = 0; i < 3; ++i) want += s.Coef[3 + i] * 1.5 * (1 - std::pow(p[i], k)) / (1 - p[i]);
        ASSERT_NEAR(s.Process(st, 2), want, 1e-12) << k;
    }
    EXPECT_DOUBLE_EQ(s.Coef[0], p[0]);
    EXPECT_DOUBLE_EQ(s.Coef[1], p[1]);
    EXPECT_NEAR(s.Coef[2], p[2], 1e-15);
}

TEST(Smoothing, SymmetricFollowerFallsAtTheAttackRate) {
    // Attack 0.5 and release 0.9 differ: a symmetric follower moves by half
    // the distance each sample whichever way the input goes; the other one
    // falls keeping nine tenths.
    TEnvFollower sym{0.5, 0.9, 1, 0, 1}, asym{0.5, 0.9, 1, 0, 0};
    Single a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
    EnvFollowF(sym, a, 3);
    EnvFollowF(asym, b, 3);
    EXPECT_FLOAT_EQ(a[0], 0.5f);
    EXPECT_FLOAT_EQ(a[1], 0.25f);
    EXPECT_FLOAT_EQ(a[2], 0.125f);
    EXPECT_FLOAT_EQ(b[0], 0.9f);
    EXPECT_FLOAT_EQ(b[2], 0.729f);
    // The stereo followers alike, on both channels.
    TEnvFollower st{0.5, 0.9, 1, 1, 1};
    Double d[4] = {0, 0, 0, 0};
    EnvFollowStereoD(st, d, 2);
    EXPECT_DOUBLE_EQ(d[2], 0.25);
    EXPECT_DOUBLE_EQ(d[3], 0.25);
    TEnvFollower sf{0.5, 0.9, 1, 1, 1};
    Single f[4] = {0, 0, 0, 0};
    EnvFollowStereoF(sf, f, 2);
    EXPECT_FLOAT_EQ(f[2], 0.25f);
    EXPECT_FLOAT_EQ(f[3], 0.25f);
}
