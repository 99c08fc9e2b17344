// portable: sample-rate conversion of a sample's frames at a fractional rate,
// with linear, six-point and windowed-sinc interpolation kernels.
#pragma once

#include "BaseTypes.h"
#include "ElastiqueAPI.h"
#include "WAV.h"

#include <vector>

class TResampler;
class TAudioRenderer;

// Computes Count output frames from the resampler's per-frame fractions and
// source pointers; never tests a bound (the resampler hands edge frames in an
// edge buffer).
using TResampleKernel = void (*)(TResampler* Resampler, Single* Out, Int32 Count);

// Indexed by kind (1 linear, 2 six-point, 3 sinc), channels (1, 2) and format
// (0 Int16, 1 Single), each index from 0 here.
extern const TResampleKernel ResampleKernels[3][2][2];

// The sinc kernels' inner loops in SSE2, or in AVX when the processor and the
// operating system support it (chosen at unit start). Both give the same
// results, lane for lane.
void InitResampleKernels(bool HaveAvx);
bool ResampleKernelsUseAvx();

// Turns positions into fractions in place and fills the source pointers.
using TSplitPositions = void (*)(Double* Positions, const Byte** Pointers, Int32 Count, Int32 FrameShift,
                                 const Byte* Data);
extern TSplitPositions SplitPositions;

// The frames a resampler reads: the data of a sample, or of a view of it.
struct TResampleSourceInfo {
    const void* Frames = nullptr;
    Int32 Length = 0;
    Byte Channels = 0;
    Byte Format = 0;
    Int32 DefaultLoopStart = -1; // the sample's loop, used when the loop arguments are -1
    Int32 DefaultLoopEnd = -1;
    Double SampleRate = 44100;
    bool Mapped = false; // the frames lie in a file mapping, read through views
};

// Made with New<TResampler>() and ended with Free().
class TResampler : public TElastiqueResampleSourceInputProvider {
public:
    TResampler();

    void SetQuality(Int32 Taps);
    void SetSource(TWAVSample* Sample, bool Loop, Int32 First, Int32 Last, Int32 LoopStart, Int32 LoopEnd);
    // The same for frames described directly; SetSource goes through it.
    void SetSourceFrames(const TResampleSourceInfo& Info, bool Loop, Int32 First, Int32 Last, Int32 LoopStart,
                         Int32 LoopEnd);
    void SetRatio(Double Ratio);
    void Advance(Double Frames);
    Int32 Process(Single* Out, Int32 Count, bool AsStereo);
    Int32 ProcessBlock(Single* Out, Int32 Count, bool AsStereo);

    void fillNextInputBlock(Int64 lReadPosition, Int32 iNumFrames, Single** arrayOfChannels) override;

    // Internal steps, public for the kernels and the tests.
    void SetFormat(Byte Channels, Byte Format);
    void SetTaps(Int32 Taps);
    void UpdateEdgeBounds();
    void FillEdge(Int64 Frame);
    void CreateElastique();
    void FreeElastique();

    // Fields in the order the kernels and users know them.
    Double FPos = 0;
    Double FRatio = 1.0;
    Int32 FElastiqueMode = 0;
    const Byte* FFrames = nullptr;
    Int32 FFrameShift = 0;
    Int32 FStart = 0, FEnd = 0;
    Int32 FLoopStart = 0, FLoopEnd = 0;
    Int32 FLoopCount = 0;
    bool FLoop = false;
    bool FDirect = false;
    bool FZeroEdges = false;
    bool FPadEnd = false;
    TWAVSample* FSource = nullptr;
    TWAVView FView; // reads file-mapped data
    Byte FChannels = 0;
    Byte FFormat = 0;
    TAudioRenderer* FRenderer = nullptr;
    Double FOutputRate = 0; // the rate holder's rate, for an outside resample source
    Int64 FEdgeLow = 0, FEdgeHigh = 0;
    Int64 FFastLow = 0, FFastHigh = 0;
    bool FAntiAlias = true;
    Int32 FTaps = 0;
    Int32 FQuality = 0;
    TResampleKernel FInterpolator = nullptr;
    TElastiqueResampleSource* FElastique = nullptr;
    Int32 FTailFrames = 0;
    Byte* FEdgeBuf = nullptr;
    Byte* FEdgeCentre = nullptr;
    Int32 FEdgeBufSize = 0;
    Double FWinStep = 0, FSincStep = 0, FSincMul = 0, FWinMul = 0;
    Double* FFrac = nullptr;
    const Byte** FSrcPtrs = nullptr;
    Double* FSinTab = nullptr;
    // The sinc kernel's per-tap angle tables and its table of seed sines, for
    // the taps and steps in the three fields after the first, and the weight
    // sets it keeps for the fractions it met last (one set per slice of a
    // frame, with its fraction).
    std::vector<Single> FSincTable;
    Int32 FSincTableTaps = 0;
    Double FSincTableStep = 0, FSincTableWin = 0;
    std::vector<Double> FSincSeedTable;
    std::vector<Single> FSincWeights;
    std::vector<Double> FSincWeightFrac;

    // Kernel kind chosen by SetQuality: 1 linear, 2 six-point, 3 sinc.
    Int32 FKind = 1;

protected:
    ~TResampler() override;

private:
    // Per-block arrays (fractions, pointers, sine table), reused.
    bool NeedBlockArrays(Int32 Count);
    Int32 Run(Single* Out, Int32 Count, bool AsStereo);
    Int32 ProduceFromElastique(Single* Out, Int32 Count, bool AsStereo);
    void WrapLoop(Int64& F);
    bool SourceMapped() const { return FSource && FSource->Mapping != 0; }
    Int32 ProcessMapped(Single* Out, Int32 Count, bool AsStereo);

    std::vector<Byte> FOwnScratch;
    Int32 FBlockCapacity = 0; // frames the per-block arrays hold
    Double FSourceRate = 44100;
    std::vector<Single> FProviderScratch;
};
