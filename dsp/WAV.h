// portable: the sample buffer TWAVSample with its regions, loop, views of
// file-mapped data and waveform summaries.
#pragma once

#include "BaseTypes.h"
#include "Classes.h"

#include <algorithm>
#include <string>
#include <vector>

class TAudioRenderer;
class TWAVSample;

// Indexed by the sample format: 0 Int16, 1 Single, 2 Double (storage only).
extern const Int32 SampleFormatBytes[3];
extern const Int32 SampleFormatShift[3];
extern const wchar_t* const SampleFormatNames[3];
extern const wchar_t* const ChannelNames[3]; // by channel count 1, 2

// ARGB colours of sample regions; entry 0 is also the loop's.
extern const Cardinal RegionColors[8];

struct TWAVRegion {
    Int32 Start = -1; // -1 = none
    Int32 End = 0x7FFFFFFF; // last frame, inclusive; MaxInt = a marker
    std::string Name;
    std::string Comment;
    Int32 TriggerNote = -1;
    Byte Kind = 2; // label kind of the file writer
    Int32 CueID = 0x7FFFFFFF;
    void Init();
};
using TWAVRegions = std::vector<TWAVRegion>;

struct TWAVView {
    Int32 Offset = 0; // file offset of the mapped window (granularity multiple)
    Int32 Size = 0;
    void* Base = nullptr; // as mapped, or nil
    void* Frames = nullptr; // where frame 0 would lie in this window
    void Init();
    void Release();
    // Pointer to frame First (range clamped), mapping a window when needed; nil on failure.
    void* Map(TWAVSample* Sample, Int32 First, Int32 Last);
};

// Summary scale: 16384 = full scale.
struct TWAVMipMap {
    Int16* Mins = nullptr;
    Int16* Maxs = nullptr;
    Int32 Step = 0;
    Int32 ChannelMode = 0; // 0 left, 1 right, bit 7 both
    Int32 Count = 0;
    Int32 Covered = 0; // Length when last brought up to date
};
using TWAVMipMaps = std::vector<TWAVMipMap>;

// File mapping services; the Windows build installs the real ones
// (InitWAVMapping). Without them no view can be mapped.
struct TWAVMapApi {
    void* (*MapView)(NativeUInt Mapping, Int64 Offset, Int32 Size) = nullptr;
    void (*UnmapView)(void* Base) = nullptr;
    void (*CloseHandle)(NativeUInt Mapping) = nullptr;
    Int32 Granularity = 65536;
};
extern TWAVMapApi WAVMapApi;
void InitWAVMapping(); // unit start-up: the system's services and allocation granularity

// Around summary builds of mapped data (the busy cursor); nil = nothing.
extern void (*WAVBeginBusy)();
extern void (*WAVEndBusy)();
// Points them at the nested busy cursor (start-up), and back at nil.
void InstallWAVBusyCursor();
void RemoveWAVBusyCursor();

// Data blocks come from malloc/realloc/free: users that own a sample's data
// (AdoptData, their own reallocation of Data) must use the same allocator.
class TWAVSample : public TObject {
public:
    Byte Channels = 2;
    Byte SampleFormat = 0;
    Int32 FrameShift = 2;
    Double SampleRate = 44100;
    void* Data = nullptr;
    Int32 Length = 0;
    NativeUInt Mapping = 0; // file mapping handle; 0 = in memory
    Int64 DataOffset = 0;
    TWAVView View;
    TObject* MapOwner = nullptr;
    String InfoName, InfoComment;
    TWAVRegions Regions;
    TWAVRegion Loop;
    bool LoopEnabled = true;
    bool RegionsFixed = true;
    Double FineTune = 0;
    Int32 RootNote = 60;
    Int32 LowKey = 0, HighKey = 127;
    Int32 LowVelocity = 0, HighVelocity = 127;
    Double Tempo = 0;
    bool NoStretch = false;
    bool Loopable = false;
    TWAVMipMaps MipMaps;
    Single RateScale = 1.0f;

    TWAVSample();
    static TWAVSample* CreateSized(Byte AChannels, Byte Format, Int32 Frames, bool Zero);
    void BeforeDestruction() override;

    // The wave-format record (one per process, rewritten on every call).
    virtual void* GetWaveFormat();
    virtual void WriteFramesTo(TStream* Stream, Int32 First, Int32 Last);
    virtual void Validate();

    // ---- storage ----
    void Clear();
    void SetFormat(Byte AChannels, Byte Format);
    bool Allocate(Int32 Frames, bool Zero);
    void AdoptData(void* P, Int32 Frames);
    void FreeData(bool ResetLength);
    void Detach();
    void CloseMapping();
    bool IsResident() const { return Mapping == 0; }
    bool MakeResident();
    void DataChanged(bool KeepSummaries);

    // ---- access ----
    Int32 BytesPerSample() const { return SampleFormatBytes[SampleFormat <= 2 ? SampleFormat : 0]; }
    Int32 FrameBytes() const { return Int32(1) << FrameShift; }
    Int64 DataBytes() const { return Int64(Length) << FrameShift; }
    bool IsEmpty() const { return Length <= 0; }
    void* FrameAddress(Int32 Frame) const { return static_cast<Byte*>(Data) + (Int64(Frame) << FrameShift); }
    void* ViewFrameAddress(const TWAVView& AView, Int32 Frame) const {
        return static_cast<Byte*>(AView.Frames) + (Int64(Frame) << FrameShift);
    }
    Single GetSample(Int32 Frame, Int32 Channel) const;
    void SetSample(Int32 Frame, Int32 Channel, Single Value);
    void ClampRange(Int32& First, Int32& Last) const;
    Double FramesToMs(Double Frames) const { return Frames * 1000 / SampleRate; }
    void SetLoop(Int32 Start, Int32 End);
    TWAVRegion* GetRegion(Int32 Index);
    Int32 RegionEnd(Int32 Index) const;
    void CheckRegions(bool ClampEnds, bool RemoveDuplicates, Byte Which);

    // ---- transfers ----
    static void ConvertFrames(const void* Src, void*& Dest, Int32 Frames, Int32 SrcChannels, Int32 DestChannels,
                              Int32 SrcFormat, Int32 DestFormat, bool Normalize);
    static bool TryConvertFrames(const void* Src, void*& Dest, Int32 Frames, Int32 SrcChannels, Int32 DestChannels,
                                 Int32 SrcFormat, Int32 DestFormat, bool Normalize);
    void ConvertFormat(Int32 AChannels, Int32 Format, bool OnlyGrow, bool Normalize);
    void ReadFrames(TWAVView& AView, void*& Dest, Int32 First, Int32 Last, Int32 DestChannels, Int32 DestFormat);
    void* GetFramesPadded(Int32 First, Int32 Last, bool& Owned);
    void WriteChannels(void* const* ChannelPtrs, Int32 First, Int32 Last);
    void ReadChannels(void* const* ChannelPtrs, Int32 First, Int32 Last);
    Single Peak(Int32 First, Int32 Last);
    Double RMS(Int32 First, Int32 Last);

    // ---- waveform summaries ----
    TWAVMipMap* GetMipMap(Int32 Step, Byte ChannelMode);
    void RangeMinMax(Int32 First, Int32 Count, Byte ChannelMode, Int16* MinMax);
    void FreeMipMaps();

    // ---- editing and rate change (WAVEdit.cpp) ----
    void SetSampleRate(Double Rate, Byte Quality);
    void ScaleRegions(Double Ratio);
    void ChangeRate(Double Ratio, Byte Quality, TAudioRenderer* Renderer);
    void InsertOrDelete(Int32 Pos, Int32 Count, bool Zero);
    void Silence(Int32 First, Int32 Last);
    void Gain(Int32 First, Int32 Last, Single Factor);
    void Fade(Int32 First, Int32 Last, Single From, Single To, Int32 Kind, Double Shape);
    void FadeMix(TWAVSample* Source, Int32 SourceFirst, Int32 First, Int32 Last, Single From, Single To, Int32 Kind,
                 Double Shape);

    // ---- sample files and the clipboard (WAVFile.cpp, WAVClipboard.cpp) ----
    void WritePCM24(TStream* Stream, Int32 First, Int32 Last);
    void CopyToClipboard(Int32 First, Int32 Last, Int32 Flags);
    void CopyRange(Int32 First, Int32 Last);
    void DeleteRange(Int32 First, Int32 Last, bool Cut);
};

// Merges the min/max of frames First .. First + Count - 1 into Packed (min in
// the low 16 bits, max in the high 16 bits); whole summary entries from
// MipMap when given, every touched entry when Coarse.
void DrawWaveData(TWAVSample* Sample, Int32 First, Int32 Count, Byte ChannelMode, Int32& Packed, TWAVMipMap* MipMap,
                  bool Coarse);
// Over N samples: min of even, min of odd, max of even, max of odd (summary scale).
void MinMax16Pairs(const Int16* Samples, Int32 N, Int16* Four);
void MinMax32fPairs(const Single* Samples, Int32 N, Int16* Four);
inline void MergeMinMax(Int32& Packed, Int32 New) {
    const Int16 mn = std::min(Int16(Packed & 0xFFFF), Int16(New & 0xFFFF));
    const Int16 mx = std::max(Int16(Cardinal(Packed) >> 16), Int16(Cardinal(New) >> 16));
    Packed = Int32(Cardinal(Word(mn)) | (Cardinal(Word(mx)) << 16));
}
// Per frame First .. First + Count - 1 of an in-memory float sample of one
// or two channels, packed as DrawWaveData packs them, the min and max that
// RangeMinMax gives for that frame alone; false for any other sample. A
// range of at most ShortFrameRange (Channels) frames is merged from exactly
// these: RangeMinMax takes so few samples one by one, leaving NaN out.
bool FrameMinMax(const TWAVSample* Sample, Int32 First, Int32 Count, Byte ChannelMode, Int32* Packed);
inline Int32 ShortFrameRange(Int32 Channels) { return Channels == 2 ? 3 : 7; }
