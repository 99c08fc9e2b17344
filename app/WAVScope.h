// The scope of a sample: a graphic control that shows a TWAVSample, the
// high-quality waveform drawers that the visualisation window calls into its
// own back buffer, and the spectrogram analysis of a block of the sample on
// the multi-resolution FFT bank. GUI thread only; the sample is never owned.
#pragma once

#include "BaseTypes.h"
#include "DIB.h"
#include "DSP_FFT.h"
#include "DSP_Resample.h"
#include "QuickControls.h"
#include "SoundProcs.h"
#include "WAV.h"

#include <vector>

class TCustomWAVScope : public TQuickGraphicControl {
  public:
    explicit TCustomWAVScope(TComponent* AOwner);
    void BeforeDestruction() override;

    void Dispatch(TMessage& Message) override;
    void Paint() override;
    void Resize() override;

    // ---- virtual operations of the scope, in slot order
    virtual void SetLineColor(TColor Value);
    virtual void ResizePicture(Int32 AWidth, Int32 AHeight);
    virtual void ClearSample(bool ARedraw);
    // Draws into the picture, else into the canvas's target bitmap.
    virtual void DrawContent() {}

    TWAVSample* Sample() const { return FSample; }
    void SetSample(TWAVSample* Value) { FSample = Value; }
    TColor LineColor() const { return FLineColors[0][0]; }
    TColor LineColorRight() const { return FLineColors[1][0]; }
    void SetLineColorRight(TColor Value) { FLineColors[1][0] = Value; }

    void Redraw(bool DoInvalidate);
    void RestorePicture();
    void ClearPicture();
    // Region flags and the loop of the sample across R.
    void DrawRegionMarks(TDIB* Target, const TRect& R);

    TNotifyEvent OnPaint; // replaces the scope's own drawing
    TWAVSample* FSample = nullptr;
    TColor BackColor = 0;
    TColor CenterColor = 0x808080;
    TColor FLineColors[2][2] = {};
    // Width x 2 lane heights: the upper half shown, the lower half a clean
    // background copied up before each redraw. Nil unless a user makes one.
    TDIB* FPicture = nullptr;
    Int32 FLaneHeight = 0;

  protected:
    ~TCustomWAVScope() override = default;
};

// One band of the spectrogram, in spectrum-buffer index units: the average
// power of the bins between its lower and upper edge, the edge bins weighted
// by their covered fraction (WLo + WHi + Count x WMid = 1).
struct TSpecLineProp {
    Int32 Lo; // lower edge bin
    Int32 Hi; // upper edge bin
    Int32 Count; // whole bins strictly between
    Single WLo, WHi, WMid;
    Single Edge; // upper edge position
};
static_assert(sizeof(TSpecLineProp) == 28);

class THQWAVScope : public TCustomWAVScope {
  public:
    explicit THQWAVScope(TComponent* AOwner);
    void BeforeDestruction() override;

    void SetLineColor(TColor Value) override;
    void DrawContent() override;
    void Resize() override;

    // ---- waveform
    // Stores the flag, runs Resize (which in display mode 0 releases the FFT
    // bank: the owner sets the analysis size again afterwards) and redraws.
    void SetStereoSplit(bool Value);
    // The whole sample across R, in one lane or one per channel.
    void DrawWave(TDIB* Target, const TRect& R, Cardinal Color);
    // One channel (0 left, 1 right, -1 both) with frame 0 at column X0 and
    // SamplesPerPixel frames per column; full scale lies Scale x FVisualGain
    // pixels from CenterY, positive values upward. Only within Target's clip.
    void DrawWaveMinMax(TDIB* Target, Int64 X0, Double SamplesPerPixel, Double CenterY, Double Scale, Cardinal Color,
                        Int32 Opacity, Int8 Channel);
    void DrawWaveInterpolated(TDIB* Target, Int64 X0, Double SamplesPerPixel, Double CenterY, Double Scale,
                              Cardinal Color, Int32 Opacity, Int8 Channel);

    // ---- spectrum analysis
    // A bank for Resolution (clamped 8..65536) down to Second (0: the same);
    // kept when the request repeats; 0 releases it. Frees the windows either way.
    void SetAnalysisSize(Int32 Resolution, Int32 Second);
    // The transform length of the bank's largest member; 0 without a bank.
    Int32 GetFFTLength() const;
    void SetFrequencyCurve(Int32 RowCount, const TFreqScale* Axis);
    // Positions of the bands' upper edges, 0..1 of the Nyquist frequency, one
    // per row from the lowest; nil: evenly spaced.
    void SetBandPositions(Int32 Count, const Single* Positions);
    // Frames First..Last into one level per row (row 0 the lowest): 1.0 is
    // 0 dB after the gain, 0.0 is -FDBRange dB; not clamped. Span: the window
    // span the member is chosen for (0 or less: the block length).
    void AnalyzeSpectrum(Int32 First, Int32 Last, Int32 Span, Single* Levels, Int32 RowCount);

    // ---- steps of the analysis
    // The offsets from a block's centre of the FFTs averaged over a block of
    // N frames: one per FFT, a symmetric spread.
    static std::vector<Int32> FrameOffsets(Int32 N, Int32 FFTLength, Int32 AveragingSpan);
    void PrepareWindows(Int32 Length, Int32 Span);
    // The spectrum of the window centred on Centre; True when it is silent.
    bool ReadFrameSpectrum(Int32 Centre, Single* Spectrum, Single* Samples, TWAVView& Mapping);
    // The dormant spectrogram of the whole sample across R (display mode 1).
    void DrawSpectrogram(TDIB* Target, const TRect& R);

    // ---- fields (the editor and the window set several directly)
    Int32 FDisplayMode = 0; // 0 waveform, 1 the dormant spectrogram
    Cardinal FLineColorARGB = 0xFFFFFFFF;
    bool FStereoSplit = false;
    bool FWorkerJobOn = false;
    bool FHalfPixelColumns = true;
    TResampler* FResampler = nullptr; // owned
    Single FMinMaxThreshold = 0; // min/max spans from this many frames per pixel up
    Int32 FOpacity = 256;
    bool FNaturalWeighting = false; // +3 dB per octave, 1.0 at 1378.125 Hz
    bool FEnhancedFrequency = false; // frequency reassignment
    Int32 FResolution = 0; // the last request, clamped
    Int32 FMinResolution = 0;
    Int32 FAveragingSpan = 1024; // frames of FFTs averaged per block at most
    Int32 FFFTLength = 0;
    Single FDBRange = 96;
    std::vector<Single> FWeighting; // FFFTLength / 2 + 1 factors; empty: none
    std::vector<TSpecLineProp> FBandTable; // one entry per row, the top row first
    const TFreqScale* FFreqAxis = nullptr; // not owned
    Single FVisualGain = 1;
    Byte FGammaIndex = 1; // coverage curve of the waveform columns
    Int32 FMipMapStep = -96; // summary block frames; 0 none, negative: coarse use allowed
    TFFTBank* FFFTBank = nullptr; // owned
    std::vector<Cardinal> FPalette; // ARGB, 257 entries as the editor builds it
    std::vector<Single> FPinchEnvelope; // height factor per column; empty: 1

  protected:
    ~THQWAVScope() override = default;

  private:
    Int32 FWorkEntries = 0; // entries of each work buffer of the running analysis
    std::vector<Int32> FFrameMinMax; // the min/max drawer's frames, packed min and max
    Single EnvelopeFactor(Int64 Column, Int64 Base) const;
    // The analysis of one block with an explicit frame count and offsets.
    void AnalyzeBlock(Int32 First, Int32 N, Int32 Span, Int32 Frames, const std::vector<Int32>& Offsets,
                      Single* Levels, Int32 RowCount);
};
