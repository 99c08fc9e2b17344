// portable: offline filtering of a whole sample through a frequency response, by FFT
// overlap-save convolution with a linear-phase kernel.
#pragma once

#include "BaseTypes.h"
#include "Classes.h"

class TWAVSample;
class TFFT;

// The application's message box captioned "Debug" (information icon).
void FFTFilterDebugMessage(const String& Text);

class TFFTFilter : public TObject {
public:
    TWAVSample* FSample = nullptr; // not owned
    TWAVSample* FKernel = nullptr; // owned, mono Singles
    TWAVSample* FOutput = nullptr; // owned
    Int32 FDelay = 0;
    Single FDryGain = 0;
    Single FGain = 1.0f;
    Single FGain2 = 1.0f;
    Single FPeak = 0;
    bool FScaleTail = true;
    bool FZeroBefore = true;
    bool FZeroAfter = true;
    Int32 FLevelMode = 0;
    TFFT* FFFT = nullptr; // owned
    String FCaption;
    Single FPeakLimit = -1.0f;

    TFFTFilter();
    void AfterConstruction() override;
    void BeforeDestruction() override;

    void Reset();
    void SetSample(TWAVSample* Sample) { FSample = Sample; }
    void SetResponse(TWAVSample* Response, bool Smooth);
    void MatchRate(Int32& First, Int32& Last);
    void Filter(Int32& First, Int32& Last);
    void Mix(Int32 First, Int32 Last);
    static void GaussianSmooth(TWAVSample* Sample, Double Width);

private:
    Int32 FFiltered = 0; // output frames the last Filter produced
};
