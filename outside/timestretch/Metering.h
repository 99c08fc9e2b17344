// portable: the metering engine of the stand-in time-stretch library (modes,
// slots and ballistics in TimeStretchApi.h), and the filter designs it runs.
#pragma once

#include "timestretch/TimeStretchApi.h"

// One second-order section, y = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) x.
struct TBiquadCoeffs {
    Double B0 = 1, B1 = 0, B2 = 0, A1 = 0, A2 = 0;
};

// BS.1770 K-weighting for a rate: the shelf, then the RLB high-pass.
void DesignKWeighting(Double SampleRate, TBiquadCoeffs& Shelf, TBiquadCoeffs& HighPass);

// IEC 61672-1 A-weighting for a rate: three sections, 0 dB at 1 kHz.
void DesignAWeighting(Double SampleRate, TBiquadCoeffs Sections[3]);

// The meter behind Metering_CreateInstance; nil for arguments it does not take.
TMeteringEngine* NewMeteringEngine(Int32 SampleRate, Int32 Channels, Int32 Mode);
