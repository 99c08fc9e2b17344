// portable: the parameter smoothers and envelope followers.
#include "DSP_Smoothing.h"

#include <gtest/gtest.h>

#include <cmath>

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
