// portable: the sample buffer: storage, format handling, transfers, regions.
#include "WAV.h"

#include "IppEntries.h"
#include "SoundProcs.h"
#include "WAVFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

// Holds interleaved samples either in a malloc block (Data) or in a mapped file (Mapping), and
// converts, copies and measures them. Methods that serve both kinds ask a TWAVView for a range of
// frames; it hands out Data directly or maps a window of the file. FreeData closes the mapping or
// frees the block, and DataChanged drops the cached view and, unless told otherwise, the
// summaries. Frame ranges include both ends, and ClampRange turns a range on an empty sample into
// -1, which callers test.
const Int32 SampleFormatBytes[3] = {2, 4, 8};
const Int32 SampleFormatShift[3] = {1, 2, 3};
const wchar_t* const SampleFormatNames[3] = {L"16Bit int", L"32Bit float", L"64Bit float"};
const wchar_t* const ChannelNames[3] = {L"", L"mono", L"stereo"};

const Cardinal RegionColors[8] = {0xFFFF0000, 0xFF71B8FF, 0xFFFFB871, 0xFFB8FF71,
                                  0xFFED71FF, 0xFF71FFF1, 0xFFF1FF71, 0xFFC0C0C0};

TWAVMapApi WAVMapApi;
void (*WAVBeginBusy)() = nullptr;
void (*WAVEndBusy)() = nullptr;

namespace {
constexpr Int32 MaxDataBytes = 0x7FFEFFFF;
constexpr Int32 ChunkFrames = 65536;

void* AllocOrThrow(size_t bytes) {
    // A request for 0 bytes still asks for 1, since malloc(0) may return null, which would look
    // like a failure.
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

// The process's one wave-format record that GetWaveFormat fills.
TWaveFormatExtensible FormatRecord;
} // namespace

// ---------------------------------------------------------------------------

void TWAVRegion::Init() {
    // Start = -1 marks an unset region, which CheckRegions removes; End = INT_MAX leaves the end
    // open, to be worked out by RegionEnd.
    Start = -1;
    End = INT_MAX;
    Name.clear();
    Comment.clear();
    TriggerNote = -1;
    Kind = 2;
    CueID = INT_MAX;
}

void TWAVView::Init() {
    Offset = 0;
    Size = 0;
    Base = nullptr;
    Frames = nullptr;
}

void TWAVView::Release() {
    if (Base && WAVMapApi.UnmapView) WAVMapApi.UnmapView(Base);
    Init();
}

void* TWAVView::Map(TWAVSample* S, Int32 First, Int32 Last) {
    S->ClampRange(First, Last);
    if (First < 0) return nullptr; // an empty sample has no frame to point at
    if (S->Mapping == 0) {
        Frames = S->Data;
        return S->Data ? S->FrameAddress(First) : nullptr;
    }
    const Cardinal gran = Cardinal(WAVMapApi.Granularity > 0 ? WAVMapApi.Granularity : 65536);
    // Works only for a power of two: 65536 gives 0xFFFF0000, which rounds down to a multiple.
    const Cardinal mask = ~(gran - 1);
    // 32-bit offsets: mapped data lies within the first 2 GiB of its file.
    const Cardinal off = ((Cardinal(First) << S->FrameShift) + Cardinal(UInt64(S->DataOffset))) & mask;
    const Int64 end = S->DataOffset + (Int64(Last + 1) << S->FrameShift);
    // Rounds the span up to whole granules, then to at least two, then cuts it at the end of the
    // data. With granules of 65536, DataOffset 44 and 4-byte frames, frames 20000 to 20999 start
    // at byte 80044, so off is 65536; the span of 18508 bytes becomes 65536, then 131072 if the
    // data reaches that far. Nearby requests thus often get the same window and can reuse it.
    Int64 size = Int64((UInt64(end - Int64(off)) - 1 + gran) & mask);
    size = std::max<Int64>(size, 2 * Int64(gran));
    size = std::min<Int64>(size, S->DataOffset + S->DataBytes() - Int64(off));
    if (!(Base && Int64(Cardinal(Offset)) == Int64(off) && Size == Int32(size))) {
        Release();
        void* p = WAVMapApi.MapView ? WAVMapApi.MapView(S->Mapping, Int64(off), Int32(size)) : nullptr;
        if (!p) return nullptr;
        Base = p;
        Offset = Int32(off);
        Size = Int32(size);
        // Points at frame 0 of the data, which may lie before the mapped window; only frames
        // inside the window may be read through it.
        Frames = static_cast<Byte*>(p) + (S->DataOffset - Int64(off));
    }
    return S->ViewFrameAddress(*this, First);
}

// ---------------------------------------------------------------------------

TWAVSample::TWAVSample() {
    // Clear ends up in View.Release, which looks at Base, so the view has to be initialised first.
    View.Init();
    Clear();
}

// The caller owns the result. If the block cannot be allocated, the sample comes back with Length
// 0.
TWAVSample* TWAVSample::CreateSized(Byte AChannels, Byte Format, Int32 Frames, bool Zero) {
    TWAVSample* s = New<TWAVSample>();
    s->SetFormat(AChannels, Format);
    s->Allocate(Frames, Zero);
    return s;
}

void TWAVSample::BeforeDestruction() { FreeData(false); }

void* TWAVSample::GetWaveFormat() {
    // PCM for 16-bit data, IEEE float for 32 and 64 bits.
    SetWaveFormat(&FormatRecord, SampleFormat == 0 ? 1 : 3, Round(SampleRate), SampleFormatBytes[SampleFormat] * 8,
                  Channels);
    // The record is shared by the whole process: the next call, on any sample, overwrites it, so
    // copy it to keep it.
    return &FormatRecord;
}

void TWAVSample::WriteFramesTo(TStream* Stream, Int32 First, Int32 Last) {
    if (IsEmpty() || !Stream) return;
    // The range is kept within the data: frames past the end are not ours to write.
    ClampRange(First, Last);
    TWAVView v;
    for (Int32 pos = First; pos <= Last;) {
        const Int32 n = std::min(Last - pos + 1, ChunkFrames);
        if (void* p = v.Map(this, pos, pos + n - 1)) {
            try {
                Stream->Write(p, Int64(n) << FrameShift);
            } catch (...) {
            }
        }
        pos += n;
    }
    v.Release();
}

void TWAVSample::Validate() { CheckRegions(false, false, 0xFF); }

// ---- storage ----

void TWAVSample::Clear() {
    FreeData(true);
    SetFormat(2, 0);
    Loop.Init();
    Loop.Kind = 0;
    Regions.clear();
    LoopEnabled = true;
    RegionsFixed = true;
    FineTune = 0;
    RootNote = 60;
    LowKey = 0;
    HighKey = 127;
    LowVelocity = 0;
    HighVelocity = 127;
    InfoName.clear();
    InfoComment.clear();
    SampleRate = 44100; // the rate only, no conversion
    Tempo = 0;
    NoStretch = false;
    Loopable = false;
    RateScale = 1.0f;
    DataChanged(false);
}

void TWAVSample::SetFormat(Byte AChannels, Byte Format) {
    // Only one or two channels and formats 0..2 can be represented.
    Channels = Byte(std::clamp<Int32>(AChannels, 1, 2));
    SampleFormat = Byte(std::min<Int32>(Format, 2));
    FrameShift = SampleFormatShift[SampleFormat] + Channels - 1;
}

bool TWAVSample::Allocate(Int32 Frames, bool Zero) {
    FreeData(false);
    // The byte limit is turned into frames with FrameShift, so SetFormat must come before. A
    // longer request is shortened, not refused; read Length for the real count. With Zero false
    // the contents are undefined.
    Length = std::min(std::max(Frames, 0), MaxDataBytes >> FrameShift);
    if (Length == 0) return true;
    Data = std::malloc(size_t(DataBytes()));
    if (!Data) {
        FreeData(true);
        return false;
    }
    if (Zero) std::memset(Data, 0, size_t(DataBytes()));
    return true;
}

void TWAVSample::AdoptData(void* P, Int32 Frames) {
    // P must come from malloc, as std::free releases it later, must match the current format, and
    // must not be the present Data, which is freed here.
    FreeData(false);
    Data = P;
    Length = Frames;
}

void TWAVSample::FreeData(bool ResetLength) {
    // Comes first because it sets Data to null for a mapped sample, so that free then does
    // nothing.
    CloseMapping();
    std::free(Data);
    Data = nullptr;
    if (ResetLength) Length = 0;
    DataChanged(false);
}

// Gives up the block or the mapping without releasing it; whoever takes it over must copy the
// fields before this call.
void TWAVSample::Detach() {
    Data = nullptr;
    Mapping = 0;
    Length = 0;
    MapOwner = nullptr; // handed over with the mapping
    DataChanged(false);
}

void TWAVSample::CloseMapping() {
    if (Mapping == 0) return;
    TObject* owner = MapOwner;
    MapOwner = nullptr;
    if (owner) owner->Free();
    if (WAVMapApi.CloseHandle) WAVMapApi.CloseHandle(Mapping);
    Mapping = 0;
    Data = nullptr;
    View.Release();
}

bool TWAVSample::MakeResident() {
    if (Mapping == 0) return true;
    bool ok = true;
    // The copy is built beside the mapping, and Data is set only when it is complete. On failure
    // the mapping is closed too and the sample ends up empty. An empty sample needs no block and
    // succeeds with Data null.
    void* block = Length > 0 ? std::malloc(size_t(DataBytes())) : nullptr;
    if (Length > 0 && !block) ok = false;
    if (ok) {
        TWAVView v;
        for (Int32 pos = 0; pos < Length;) {
            const Int32 n = std::min(Length - pos, ChunkFrames);
            if (void* p = v.Map(this, pos, pos + n - 1))
                std::memcpy(static_cast<Byte*>(block) + (Int64(pos) << FrameShift), p, size_t(n) << FrameShift);
            else
                ok = false; // the copy goes on; the result is failure
            pos += n;
        }
        v.Release();
    }
    CloseMapping();
    if (!ok) {
        std::free(block);
        FreeData(true);
        return false;
    }
    Data = block;
    return true;
}

void TWAVSample::DataChanged(bool KeepSummaries) {
    if (!KeepSummaries) FreeMipMaps();
    View.Release();
}

// ---- access ----

Single TWAVSample::GetSample(Int32 Frame, Int32 Channel) const {
    // Interleaved index: frame 3, channel 1 of a stereo sample is element 7. Nothing is checked
    // here, so Data must be resident and both indices in range.
    const size_t i = size_t(Channel) + size_t(Frame) * Channels;
    switch (SampleFormat) {
    case 0: return Single(static_cast<const Int16*>(Data)[i]) * (1.0f / 32768);
    case 1: return static_cast<const Single*>(Data)[i];
    default: return Single(static_cast<const Double*>(Data)[i]);
    }
}

void TWAVSample::SetSample(Int32 Frame, Int32 Channel, Single Value) {
    const size_t i = size_t(Channel) + size_t(Frame) * Channels;
    switch (SampleFormat) {
    // 1.0 would scale to 32768, one too many, and is held at 32767. No branch drops the summaries;
    // that takes a DataChanged call after the writes.
    case 0: static_cast<Int16*>(Data)[i] = Int16(std::clamp(Round(Double(Value) * 32768), -32768, 32767)); break;
    case 1: static_cast<Single*>(Data)[i] = Value; break;
    default: static_cast<Double*>(Data)[i] = Value; break;
    }
}

void TWAVSample::ClampRange(Int32& First, Int32& Last) const {
    // With Length 10, -5..20 becomes 0..9, and 12..15 becomes 9..9, so a range past the end yields
    // the last frame, not an empty range. With Length 0 both ends become -1.
    First = std::min(std::max(First, 0), Length - 1);
    Last = std::min(std::max(Last, First), Length - 1);
}

void TWAVSample::SetLoop(Int32 Start, Int32 End) {
    Loop.Start = Start;
    Loop.End = End;
}

TWAVRegion* TWAVSample::GetRegion(Int32 Index) {
    if (Index == -1) return &Loop;
    if (Index >= 0 && Index < Int32(Regions.size())) return &Regions[size_t(Index)];
    return nullptr;
}

Int32 TWAVSample::RegionEnd(Int32 Index) const {
    if (Index < 0) return Loop.End;
    if (Index >= Int32(Regions.size())) return Length - 1;
    const TWAVRegion& r = Regions[size_t(Index)];
    if (r.End != INT_MAX) return r.End;
    // An open region ends just before the next one that starts later: starts 0 and 100 give the
    // first an end of 99. Regions with the same start are passed over. This needs the order by
    // start that CheckRegions makes.
    for (size_t j = size_t(Index) + 1; j < Regions.size(); ++j)
        if (Regions[j].Start > r.Start) return Regions[j].Start - 1;
    return Length - 1;
}

void TWAVSample::CheckRegions(bool ClampEnds, bool RemoveDuplicates, Byte Which) {
    if ((Which & 1) && Loop.Start >= 0) {
        // End is limited first because Start is then limited by it. In an empty sample both become
        // -1, which unsets the loop.
        Loop.End = std::min(Loop.End, Length - 1);
        Loop.Start = std::min(Loop.Start, Loop.End);
    }
    if (!(Which & 0xFE)) return;
    for (size_t i = 0; i < Regions.size();) {
        TWAVRegion& r = Regions[i];
        if (RemoveDuplicates)
            for (size_t j = i + 1; j < Regions.size(); ++j) {
                const TWAVRegion& o = Regions[j];
                if (o.Start == r.Start && o.End == r.End && o.TriggerNote == r.TriggerNote && o.Kind == r.Kind &&
                    o.Name == r.Name && o.Comment == r.Comment) {
                    r.Start = -1;
                    break;
                }
            }
        if (r.Start >= 0 && r.Start < r.End && r.Start < Length) {
            ++i;
            continue;
        }
        // Filling the gap with the last region avoids shifting the rest. i stays put so that the
        // moved region is checked too, and the sort below restores the order.
        if (i + 1 < Regions.size()) Regions[i] = Regions.back();
        Regions.pop_back();
    }
    // Bubble sort by start, swapping only strictly smaller neighbours.
    for (size_t n = Regions.size(); n > 1; --n)
        for (size_t j = 0; j + 1 < n; ++j)
            if (Regions[j + 1].Start < Regions[j].Start) std::swap(Regions[j], Regions[j + 1]);
    // Runs after the sort, since RegionEnd searches the following regions. Open ends stay open
    // unless ClampEnds is set.
    for (size_t i = 0; i < Regions.size(); ++i) {
        TWAVRegion& r = Regions[i];
        if (r.End >= Length) {
            if (r.End != INT_MAX)
                r.End = Length - 1;
            else if (ClampEnds)
                r.End = RegionEnd(Int32(i));
        }
    }
}

// ---- transfers ----

void TWAVSample::ConvertFrames(const void* Src, void*& Dest, Int32 Frames, Int32 SrcChannels, Int32 DestChannels,
                               Int32 SrcFormat, Int32 DestFormat, bool Normalize) {
    if (Frames < 1) return;
    // A null Dest asks for a new block, which the caller must release with std::free; otherwise
    // Dest must have room for the result.
    const bool ownDest = Dest == nullptr;
    const auto bytesOf = [](Int32 fmt) { return size_t(SampleFormatBytes[std::clamp(fmt, 0, 2)]); };
    if (SrcFormat == DestFormat && SrcChannels == DestChannels) {
        const size_t bytes = size_t(Frames) * bytesOf(SrcFormat) * size_t(SrcChannels);
        if (ownDest) Dest = AllocOrThrow(bytes);
        std::memmove(Dest, Src, bytes);
        return;
    }
    // Only 16-bit and Single data are converted sample by sample.
    if (SrcFormat < 0 || SrcFormat > 1 || DestFormat < 0 || DestFormat > 1 || SrcChannels < 1 || SrcChannels > 2 ||
        DestChannels < 1 || DestChannels > 2)
        throw std::invalid_argument("Unsupported sample format conversion");
    void* temps[3] = {};
    try {
        if (ownDest) Dest = AllocOrThrow(size_t(Frames) * bytesOf(DestFormat) * size_t(DestChannels));
        const Single* cur = static_cast<const Single*>(Src);
        bool curIsSource = true;
        if (SrcFormat == 0) {
            Single* t = (DestFormat == 1 && SrcChannels == DestChannels)
                            ? static_cast<Single*>(Dest)
                            : static_cast<Single*>(temps[0] = AllocOrThrow(size_t(Frames) * SrcChannels * 4));
            ippsConvert_16s32f_Sfs(static_cast<const Int16*>(Src), t, Frames * SrcChannels, 15);
            cur = t;
            curIsSource = false;
        }
        // Stereo becomes the mean of both channels. Mono is passed as both real and imaginary
        // part, and the interleaved complex result is the same sample on left and right.
        if (SrcChannels != DestChannels) {
            Single* t = DestFormat == 1 ? static_cast<Single*>(Dest)
                                        : static_cast<Single*>(temps[1] = AllocOrThrow(size_t(Frames) * DestChannels * 4));
            if (SrcChannels == 2)
                StereoToMonoGain(cur, t, Frames, 0.5f);
            else
                ippsRealToCplx_32f(cur, cur, reinterpret_cast<Ipp32fc*>(t), Frames);
            cur = t;
            curIsSource = false;
        }
        if (DestFormat == 0) {
            const Int32 n = Frames * DestChannels;
            // The cast only drops const from a temporary; when cur is the source, work is replaced
            // before anything writes.
            Single* work = const_cast<Single*>(cur);
            if (curIsSource) {
                // Scaling and clipping never touch the caller's source (it may be a
                // read-only view): they run on a copy.
                work = static_cast<Single*>(temps[2] = AllocOrThrow(size_t(n) * 4));
                std::memcpy(work, cur, size_t(n) * 4);
            }
            if (Normalize) {
                Single peak = 0;
                PeakScan(work, n, peak);
                // Only lowers the level: a peak of 2 halves the block, while one of 0.5 leaves it
                // alone.
                if (peak > 1) ippsMulC_32f_I(1 / peak, work, n);
            }
            ClipF(work, n, 1.0f);
            FloatToInt16(work, static_cast<Int16*>(Dest), n, 32767);
        }
    } catch (...) {
        for (void* t : temps) std::free(t);
        if (ownDest) {
            std::free(Dest);
            Dest = nullptr;
        }
        throw;
    }
    for (void* t : temps) std::free(t);
}

bool TWAVSample::TryConvertFrames(const void* Src, void*& Dest, Int32 Frames, Int32 SrcChannels,
                                  Int32 DestChannels, Int32 SrcFormat, Int32 DestFormat, bool Normalize) {
    try {
        ConvertFrames(Src, Dest, Frames, SrcChannels, DestChannels, SrcFormat, DestFormat, Normalize);
        return true;
    } catch (...) {
        return false;
    }
}

void TWAVSample::ConvertFormat(Int32 AChannels, Int32 Format, bool OnlyGrow, bool Normalize) {
    if (OnlyGrow) {
        Format = std::max<Int32>(Format, SampleFormat);
        AChannels = std::max<Int32>(AChannels, Channels);
    }
    AChannels = std::clamp(AChannels, 1, 2);
    Format = std::clamp(Format, 0, 2);
    if (AChannels == Channels && Format == SampleFormat) return;
    if (!MakeResident()) return;
    void* block = nullptr;
    if (!TryConvertFrames(Data, block, Length, Channels, AChannels, SampleFormat, Format, Normalize))
        throw std::bad_alloc(); // the sample is unchanged
    SetFormat(Byte(AChannels), Byte(Format));
    // Length is kept, as a conversion changes the bytes per frame but not the number of frames.
    FreeData(false);
    Data = block;
    DataChanged(false);
}

void TWAVSample::ReadFrames(TWAVView& AView, void*& Dest, Int32 First, Int32 Last, Int32 DestChannels,
                            Int32 DestFormat) {
    // Only frames inside the data are read.
    ClampRange(First, Last);
    if (First < 0) return;
    void* p = AView.Map(this, First, Last);
    if (!p) return;
    try {
        ConvertFrames(p, Dest, Last - First + 1, Channels, DestChannels, SampleFormat, DestFormat, false);
    } catch (...) {
    }
}

void* TWAVSample::GetFramesPadded(Int32 First, Int32 Last, bool& Owned) {
    Owned = false;
    if (Last < First) return nullptr;
    // The fast path returns a pointer into the sample itself, so writing through it changes the
    // sample; Owned tells the caller whether to free the result.
    if (Mapping == 0 && First >= 0 && First < Length && Last >= 0 && Last < Length) return FrameAddress(First);
    const Int32 n = Last - First + 1;
    Byte* block = static_cast<Byte*>(AllocOrThrow(size_t(n) << FrameShift));
    std::memset(block, 0, size_t(n) << FrameShift);
    // Only the overlap with the data is copied, the rest stays 0: First = -2, Last = 3 gives six
    // frames, and frame 0 goes two frames into the block.
    const Int32 lo = std::max(First, 0), hi = std::min(Last, Length - 1);
    if (lo <= hi) {
        TWAVView v;
        if (const void* p = v.Map(this, lo, hi))
            std::memcpy(block + (Int64(lo - First) << FrameShift), p, size_t(hi - lo + 1) << FrameShift);
        v.Release();
    }
    Owned = true;
    return block;
}

void TWAVSample::WriteChannels(void* const* ChannelPtrs, Int32 First, Int32 Last) {
    ClampRange(First, Last);
    // Mapped samples are not written here; MakeResident has to be called before.
    if (First < 0 || Mapping != 0 || !Data) return;
    const Int32 n = Last - First + 1;
    if (SampleFormat == 1)
        ippsInterleave_32f((const Ipp32f**)(ChannelPtrs), Channels, n,
                           static_cast<Ipp32f*>(FrameAddress(First)));
    else if (SampleFormat == 0)
        ippsInterleave_16s((const Ipp16s**)(ChannelPtrs), Channels, n,
                           static_cast<Ipp16s*>(FrameAddress(First)));
    DataChanged(false);
}

void TWAVSample::ReadChannels(void* const* ChannelPtrs, Int32 First, Int32 Last) {
    if (Last < First || SampleFormat > 1) return;
    bool owned = false;
    // Frames outside the data arrive as zeros, so the targets must have room for the full Last -
    // First + 1 samples.
    void* p = GetFramesPadded(First, Last, owned);
    if (!p) return;
    const Int32 n = Last - First + 1;
    if (SampleFormat == 1)
        ippsDeinterleave_32f(static_cast<const Ipp32f*>(p), Channels, n,
                             reinterpret_cast<Ipp32f**>(const_cast<void**>(ChannelPtrs)));
    else
        ippsDeinterleave_16s(static_cast<const Ipp16s*>(p), Channels, n,
                             reinterpret_cast<Ipp16s**>(const_cast<void**>(ChannelPtrs)));
    if (owned) std::free(p);
}

Single TWAVSample::Peak(Int32 First, Int32 Last) {
    ClampRange(First, Last);
    if (First < 0) return 0; // an empty sample has no peak (and no frame -1 to read)
    TWAVView v;
    const void* p = v.Map(this, First, Last);
    Single result = 0;
    const Int32 n = (Last - First + 1) * Channels;
    if (p) {
        if (SampleFormat == 1) {
            Single mn = 0, mx = 0;
            ippsMinMax_32f(static_cast<const Single*>(p), n, &mn, &mx);
            result = std::max(std::abs(mn), std::abs(mx));
        } else if (SampleFormat == 0) {
            Int16 mn = 0, mx = 0;
            ippsMinMax_16s(static_cast<const Int16*>(p), n, &mn, &mx);
            // Widened to Int32, -32768 has the magnitude 32768 and the peak comes out as exactly
            // 1.
            result = Single(std::max(std::abs(Int32(mn)), std::abs(Int32(mx)))) * (1.0f / 32768);
        } else {
            const Double* d = static_cast<const Double*>(p);
            Double m = 0;
            for (Int32 i = 0; i < n; ++i) m = std::max(m, std::abs(d[i]));
            result = Single(m);
        }
    }
    v.Release();
    return result;
}

Double TWAVSample::RMS(Int32 First, Int32 Last) {
    ClampRange(First, Last);
    if (First < 0) return 0;
    TWAVView v;
    const void* p = v.Map(this, First, Last);
    Double sum = 0;
    // n is at least 1 here, so the division below is defined. The channels are pooled: samples of
    // 0.5 and -0.5 give 0.5.
    const Int32 n = (Last - First + 1) * Channels;
    if (p) {
        for (Int32 i = 0; i < n; ++i) {
            const Double x = SampleFormat == 0   ? Double(static_cast<const Int16*>(p)[i]) * (1.0 / 32768)
                             : SampleFormat == 1 ? Double(static_cast<const Single*>(p)[i])
                                                 : static_cast<const Double*>(p)[i];
            sum += x * x;
        }
    }
    v.Release();
    return std::sqrt(sum / n);
}
