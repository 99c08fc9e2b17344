// portable: smoothing arithmetic.
#include "DSP_Smoothing.h"

#include <algorithm>
#include <cmath>

// Setup turns a time and a shape into coefficients once; Process then applies them sample by
// sample to a state the caller owns, so one smoother can serve several states. The envelope
// followers stand apart and keep their levels in their own record. They are called through
// procedure variables, null until InitDSPSmoothing runs, which static initialisation here already
// does.
Double LnOnePercent = std::log(0.01);

TEnvFollowProc EnvFollowF = nullptr;
TEnvFollowProc EnvFollowStereoF = nullptr;
TEnvFollowProc EnvFollowStereoD = nullptr;

Double SmoothingCoef(Double N) { return std::exp(LnOnePercent / N); }

// The stages hold offsets from Value, so zeros mean at rest on AValue.
void TSmootherState::Init(Double AValue) {
    Value = AValue;
    Stage[0] = Stage[1] = Stage[2] = 0;
}

void TSmoother::Setup(Int32 AMode, Double Time, Double Shape) {
    if (Time <= 0) AMode = -1;
    Mode = AMode;
    switch (AMode) {
    case 0:
        Coef[0] = std::exp(LnOnePercent / std::max(Time, 1.0));
        break;
    case 1: {
        const Double F = 1 - 4.8 / std::max(Time, 10.0);
        const Double p0 = F, p1 = F * Shape, p2 = F * Shape * Shape;
        // Every pole must lie strictly between 0 and 1 (and two must differ),
        // or the logarithms fail and the output diverges; such a shape gets
        // the one-pole response of the same time instead.
        if (!(Shape > 0) || Shape == 1 || !(p1 < 1) || !(p2 < 1)) {
            Mode = 0;
            Coef[0] = std::exp(LnOnePercent / std::max(Time, 1.0));
            break;
        }
        Coef[0] = p0;
        Coef[1] = p1;
        Coef[2] = p2;
        const Double L0 = std::log(p0), L1 = std::log(p1), L2 = std::log(p2);
        // L1 lies midway between L0 and L2, so the weights come to W, -2W and W. Their sum is
        // zero, so the first update from rest does not move the output.
        const Double W = 1 / (-1 / L2 + 2 / L1 - 1 / L0);
        Coef[3] = W;
        Coef[4] = W * (L2 * (L0 - L1) / ((L2 - L1) * L1) - L0 / L1);
        Coef[5] = W * (-(L0 - L1) / (L2 - L1));
        break;
    }
    case 2: {
        Double T = Time * 0.5773502691896258;
        if (!(T > 1)) T = 1;
        Coef[0] = Coef[1] = Coef[2] = std::exp(LnOnePercent / T);
        break;
    }
    case 3: {
        Double T = Time * 0.7071067811865476;
        if (!(T > 1)) T = 1;
        Coef[0] = Coef[1] = std::exp(LnOnePercent / T);
        break;
    }
    case 4: {
        // n is Shape rounded up and the last stage takes the fraction: Time 100 and Shape 2.5 give
        // lengths of about 63.2, 63.2 and 31.6. A length of 0 gives coefficient 0, a stage that
        // copies its input, so mode 2 can run the result.
        const Int32 n = Round(Shape + 0.49999999999999994);
        Double T = Time / std::sqrt(Shape);
        for (Int32 i = 0; i < 3; ++i) {
            if (i >= n - 1) T = i < n ? T * (1 - (n - Shape)) : 0;
            Coef[i] = T <= 0 ? 0 : std::exp(LnOnePercent / T);
        }
        Mode = 2;
        break;
    }
    default:
        break;
    }
}

Double TSmoother::Process(TSmootherState& S, Double X) const {
    // Mode 0 moves Value itself; modes 1 to 3 leave it as a fixed anchor and keep the distance
    // travelled in the stages.
    const Double D = X - S.Value;
    switch (Mode) {
    case 0:
        S.Value = X + (S.Value - X) * Coef[0];
        return S.Value;
    case 1:
        for (int k = 0; k < 3; ++k) S.Stage[k] = Coef[k] * S.Stage[k] + D;
        return S.Value + Coef[3] * S.Stage[0] + Coef[4] * S.Stage[1] + Coef[5] * S.Stage[2];
    case 2:
        S.Stage[0] = D + (S.Stage[0] - D) * Coef[0];
        S.Stage[1] = S.Stage[0] + (S.Stage[1] - S.Stage[0]) * Coef[1];
        S.Stage[2] = S.Stage[1] + (S.Stage[2] - S.Stage[1]) * Coef[2];
        return S.Value + S.Stage[2];
    case 3:
        S.Stage[0] = D + (S.Stage[0] - D) * Coef[0];
        S.Stage[1] = S.Stage[0] + (S.Stage[1] - S.Stage[0]) * Coef[1];
        return S.Value + S.Stage[1];
    default:
        return X;
    }
}

namespace {

constexpr Double DenormalLimit = 5.9604644775390625e-08; // 2^-24

// Keeps a level fading into silence from carrying ever smaller, slow denormal values into the next
// block.
inline Double Flush(Double v) { return std::abs(v) <= DenormalLimit ? 0.0 : v; }

template <class T, int Ch> void Follow(TEnvFollower& Env, void* Buffer, Int32 Count) {
    T* p = static_cast<T*>(Buffer);
    Double level[2] = {Env.Level, Env.Level2};
    const bool sym = Env.Symmetric != 0;
    for (Int32 i = 0; i < Count; ++i)
        for (int c = 0; c < Ch; ++c) {
            const Double x = p[i * Ch + c];
            // k is the share of the gap that remains: with Attack 0.5 and Release 0.9, level 0
            // goes to 0.5 on input 1, then to 0.45 on input 0.
            const Double k = (sym || x >= level[c]) ? Env.Attack : Env.Release;
            level[c] = x + (level[c] - x) * k;
            p[i * Ch + c] = T(level[c]);
        }
    Env.Level = Flush(level[0]);
    if (Ch == 2) Env.Level2 = Flush(level[1]);
}

} // namespace

void InitDSPSmoothing() {
    LnOnePercent = std::log(0.01);
    EnvFollowF = &Follow<Single, 1>;
    EnvFollowStereoF = &Follow<Single, 2>;
    EnvFollowStereoD = &Follow<Double, 2>;
}

namespace {
// The followers are usable before the unit list runs (tests, static users).
const int SmoothingInit = (InitDSPSmoothing(), 0);
} // namespace
