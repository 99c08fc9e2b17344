// portable: smoothing arithmetic: the one-pole coefficient, a parameter
// smoother with four responses, and envelope followers over sample buffers.
#pragma once

#include "BaseTypes.h"

// Ln(0.01): time constants are times to reach 1 % of a step.
extern Double LnOnePercent;

// The one-pole coefficient that leaves 1 % of a step after N updates (N != 0).
Double SmoothingCoef(Double N);

struct TSmootherState {
    Double Stage[3];
    Double Value;
    void Init(Double AValue);
};

#pragma pack(push, 1)
struct TSmoother {
    Double Coef[6];
    Int32 Mode; // -1 pass-through, 0 one-pole, 1 weighted three-pole, 2 three-cascade, 3 two-cascade
    // Mode 4 (fractional cascade of order Shape) is stored as 2.
    void Setup(Int32 AMode, Double Time, Double Shape);
    Double Process(TSmootherState& State, Double X) const;
};
#pragma pack(pop)

struct TEnvFollower {
    Double Attack; // used while the input is at or above the level
    Double Release; // used while the input is below the level
    Double Level; // mono or left
    Double Level2; // right
    Int32 Symmetric; // non-zero: Attack both ways
};

// Each replaces every sample by the envelope level after it; Count >= 1.
using TEnvFollowProc = void (*)(TEnvFollower& Env, void* Buffer, Int32 Count);
extern TEnvFollowProc EnvFollowF; // mono Singles
extern TEnvFollowProc EnvFollowStereoF; // interleaved stereo Singles
extern TEnvFollowProc EnvFollowStereoD; // interleaved stereo Doubles

// Unit start-up: the constant and the procedure variables.
void InitDSPSmoothing();
