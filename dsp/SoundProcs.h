// portable: vector kernels over sample buffers, the analysis windows, the
// frequency axis and the sample-rate holder.
#pragma once

#include "AllTools.h"
#include "BaseTypes.h"
#include "Classes.h"

#include <string>
#include <vector>

// ---- constants ----
extern Double LnTwo;
extern Double LnSemitone; // Ln 2 / 12
extern Double SemitonesPerLn; // 12 / Ln 2
extern Single LnDecibel; // Ln 10 * 0.05: amplitude = Exp(dB * LnDecibel)
extern Byte DefaultResampleQuality;
extern Int32 DefaultResampleTaps;
extern const char* const PitchUnitNames[4];
void SetDefaultResampleQuality(Byte Q);

// ---- kernels behind procedure variables (Count >= 1; stereo frames are L, R) ----
using TMixStereoGain = void (*)(const Single* Src, Single* Dst, Int32 Count, Single GainL, Single GainR);
using TMixStereoRamp = void (*)(const Single* Src, Single* Dst, Int32 Count, Single GainL, Single GainR, Single IncL,
                                Single IncR);
using TGainProc = void (*)(const Single* Src, Single* Dst, Int32 Count, Single Gain);
using TRampProc = void (*)(const Single* Src, Single* Dst, Int32 Count, Single Gain, Single Inc);
using TStereoSumProc = void (*)(const Single* Src, Single* Dst, Int32 Count);
using TMatrixProc = Int32 (*)(const Single* Src, Single* Dst, Int32 Count, const Single* Matrix);
using THalveProc = void (*)(const Double* Src, Double* Dst, Int32 Count);

extern TMixStereoGain MixStereoGain; // Dst.L += Src.L * GainL; Dst.R += Src.R * GainR
extern TMixStereoRamp MixStereoRamp; // the same with the gains stepped after each frame
extern TMixStereoGain MixMonoToStereo; // mono Src into stereo Dst
extern TMixStereoRamp MixMonoToStereoRamp;
extern TGainProc MixAddGain; // Dst += Src * Gain (Count samples)
extern TGainProc ScaleGain; // Dst := Src * Gain (Count samples)
extern TRampProc ScaleRamp; // Dst[i] := Src[i] * (Gain + i * Inc)
extern TGainProc ScaleStereoGain; // Count frames
extern TRampProc ScaleStereoRamp; // frame i times (Gain + i * Inc)
extern TGainProc StereoToMonoGain; // Dst := (L + R) * Gain; Dst may equal Src
extern TStereoSumProc StereoToMonoSum; // Dst := L + R
extern TMatrixProc StereoMatrix; // 1 when the gains ramp, else 0
extern TMatrixProc StereoMatrixAdd;
extern THalveProc HalveStereoD; // 16-byte aligned stereo Doubles: pairs of frames averaged

// ---- direct kernels ----
// NaN samples count as 0; infinite ones give an infinite peak.
void PeakScanStereo(const Single* Frames, Int32 Count, Single& PeakL, Single& PeakR);
void PeakScan(const Single* Src, Int32 Count, Single& Peak);
// True when no magnitude exceeds |Threshold|; a NaN counts as loud.
bool IsSilent(const Single* Src, Int32 Count, Single Threshold);
void ClipF(Single* Buf, Int32 Count, Single Limit);
void FloatToInt16(const Single* Src, Int16* Dst, Int32 Count, Single Scale);
void MinArrayF(const Single* Src, Single* Dst, Int32 Count);
void MonoToStereo(Single* Buf, Int32 Count);
void FlushDenormalsD(Double* Buf, Int32 Count);
void TriangleWaveF(const Single* Src, Single* Dst, Int32 Count, Single Freq, Single Amp);
Single ExpRiseFill(Single* Dst, Int32 Count, Single A, Single B);
void BumpCurveF(const Single* Src, Single* Dst, Int32 Count);

// ---- biquads (second unit of kernels) ----
struct TBiquadCoefs {
    Double B0, B1, B2, A1, A2;
};
// State: X1 (L, R), X2 (L, R), Y1 (L, R), Y2 (L, R).
using TBiquadProc = void (*)(const TBiquadCoefs& Coefs, Double* State, const void* Src, void* Dst, Int32 Count);
extern TBiquadProc BiquadMonoF, BiquadStereoF, BiquadStereoD, BandpassStereoF, BandpassStereoD;

// ---- analysis windows ----
// Fills N values with window Kind 0..9 and returns their sum (Single precision).
Double MakeWindow(Single* Values, Int32 N, Int32 Kind, Double Param);

// ---- frequency axis ----
#pragma pack(push, 1)
struct TFreqScale {
    Double MinFreq;
    Double Knee;
    Double Curvature;
    Double LnC1;
    Double InvLnC1;
    Double LogScale;
    Double Slope;
    Double InvC;
    Int32 Flags; // 0x01 plain logarithmic from MinFreq; 0x10 linear
    Double TopFreq;
    Double MaxFreq;
    Double InvMaxFreq;

    void Setup(Double AMinFreq, Double AMaxFreq, Double Curve, Int32 AFlags);
    Double PosToFreq(Double Pos) const;
    Double FreqToPos(Double Freq) const;
    // Values: frequencies in units of FreqStep in, positions times Scale out.
    void MapRange(Single* Values, Single* Temp, Single* Mask, Int32 Count, Single FreqStep, Single Scale) const;
};
#pragma pack(pop)

String FormatPercent(Double X);

// ---- sample-rate holder ----
class TAudioRenderer : public TObject {
public:
    Int32 SampleRate = 0;
    std::vector<TGrowBuffer> Buffers; // scratch buffers owned by the renderer
    Double InvRate = 0;
    Double RateRatio = 0; // 44100 / rate
    Double RadPerSample = 0;
    Single NyquistLimit = 0;
    Single MsToRefSamples = 0; // 44100 / rate * 0.001
    Single MsToRefSamples10 = 0;
    Single MsToRefSamples32768 = 0;
    Single Smooth15ms = 0; // one-pole coefficient reaching 1 % in 15 ms

    // The template's rate, or 44100 without one.
    explicit TAudioRenderer(TAudioRenderer* Template = nullptr);
    void AfterConstruction() override;
    void BeforeDestruction() override;
    virtual void SetSampleRate(Int32 Rate);
    Double MsToSamples(Double Ms) const { return Ms * 0.001 * SampleRate; }

private:
    Int32 FInitialRate;
};

void InitSoundProcs();
