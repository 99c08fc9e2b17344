// portable: the resampler: read position, ratio, range ends, loop, edge buffer
// and the block fast path around the interpolation kernels.
#include "DSP_Resample.h"

#include "IppEntries.h"
#include "SoundProcs.h"
#ifndef LC_NATIVE
#include "SysTools.h"
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr double Pi = 3.14159265358979323846;
// Upper bound for SetQuality and SetRatio. It also bounds the edge buffer: 2 * 512 stereo Single
// frames of 8 bytes are 8192 bytes.
constexpr Int32 MaxTaps = 512;

// Position 10.25 with a frame shift of 2 leaves the fraction 0.25 and a pointer 40 bytes into
// Data. Truncation equals the floor only from 0 up, which Run's fast path ensures: its positions
// lie at least FTaps + 2 frames above the range start.
void DefaultSplitPositions(Double* Positions, const Byte** Pointers, Int32 Count, Int32 FrameShift,
                           const Byte* Data) {
    for (Int32 i = 0; i < Count; ++i) {
        const double F = std::trunc(Positions[i]);
        Positions[i] -= F;
        Pointers[i] = Data + (static_cast<Int64>(F) << FrameShift);
    }
}

// Whole frame below a position, saturating: positions may lie before frame 0
// after a backward Advance, and a fraction must stay within 0..1.
inline Int64 FloorFrame(double x) {
    // Only a NaN differs from itself; it gives frame 0. The limits below lie just inside the Int64
    // range, because converting a larger double would be undefined.
    if (!(x == x)) return 0;
    const double f = std::floor(x);
    if (f <= -9.0e18) return static_cast<Int64>(-9.0e18);
    if (f >= 9.0e18) return static_cast<Int64>(9.0e18);
    return static_cast<Int64>(f);
}

// The function table needs a plain function. Owner, set in the provider's constructor, leads back
// to the object, whose virtual fillNextInputBlock delivers the frames.
void ProviderThunk(TElastiqueInputProviderIntf* Self, Int64 lReadPosition, Int32 iNumFrames,
                   Single** arrayOfChannels) {
    // Nothing may unwind into the outside library.
    try {
        static_cast<TElastiqueResampleSourceInputProvider*>(Self->Owner)->fillNextInputBlock(lReadPosition, iNumFrames, arrayOfChannels);
    } catch (...) {
    }
}

const TElastiqueInputProviderVtbl ProviderVtbl = {ProviderThunk};

// Index counts single values, not frames, so a stereo caller passes 2 * frame + channel. An Int16
// of -32768 becomes -1.0 and 16384 becomes 0.5.
inline Single FrameValue(const Byte* Frames, Int32 Format, Int64 Index) {
    if (Format == 0) return reinterpret_cast<const Int16*>(Frames)[Index] * (1.0f / 32768.0f);
    return reinterpret_cast<const Single*>(Frames)[Index];
}

// The x87 rounding of the calling thread: down while a block is computed,
// back to nearest afterwards (also when the block raises). The kernels run
// on SSE; only x87 code (parts of the maths library) sees the switch.
struct TFPURoundDown {
#ifndef LC_NATIVE
    TFPURoundDown() { SetFPURoundDown(); }
    ~TFPURoundDown() { SetFPURoundNearest(); }
#endif
};
inline void ResetFPUState() {
#ifndef LC_NATIVE
    ResetFPU();
#endif
}

} // namespace

TSplitPositions SplitPositions = DefaultSplitPositions;

// May return null, as the native build does. ProcessBlock then goes on with the interpolation
// kernels.
static TElastiqueResampleSource* NewElastiqueSource(TElastiqueResampleSourceInputProvider* Provider, Cardinal Channels,
                                                    Single SourceRate, Single TargetRate) {
#ifndef LC_NATIVE
    return CreateElastiqueResampleSource(Provider, Channels, SourceRate, TargetRate, 1, 0.1f, 11050, 0);
#else
    // The native build has no library loader; the resampler then works alone.
    (void)Provider, (void)Channels, (void)SourceRate, (void)TargetRate;
    return nullptr;
#endif
}

TElastiqueResampleSourceInputProvider::TElastiqueResampleSourceInputProvider() {
    FIntf.Vtbl = &ProviderVtbl;
    FIntf.Owner = this;
}

TResampler::TResampler() {
    FAntiAlias = true;
    FTailFrames = 0;
    FView.Init();
}

TResampler::~TResampler() {
    std::free(FEdgeBuf);
    FView.Release();
    FreeElastique();
}

// Picks the kernel family and remembers the tap count in FQuality, which SetRatio later uses as
// the lower limit when it raises FTaps. A request for 2 gives the linear kernel with 1 tap, 8
// gives a sinc of 8 and 1000 a sinc of 512.
void TResampler::SetQuality(Int32 Taps) {
    Int32 kind, taps;
    if (Taps < 3) {
        kind = 1, taps = 1;
    } else if (Taps == 3) {
        kind = 2, taps = 3;
    } else {
        kind = 3, taps = std::min(Taps, MaxTaps);
    }
    FKind = kind;
    SetTaps(taps);
    FQuality = FTaps;
    // Before a source is set the format is not known yet; the table has
    // entries for mono and stereo, 16-bit and Single only.
    const int ch = FChannels == 2 ? 1 : 0;
    const int fmt = FFormat == 1 ? 1 : 0;
    FInterpolator = ResampleKernels[kind - 1][ch][fmt];
}

void TResampler::SetTaps(Int32 Taps) {
    if (Taps != FTaps) {
        FTaps = Taps;
        // Every sinc length gets its window constants (4 taps and up).
        if (FTaps >= 4) {
            ResetFPUState();
            // Twice the cosine of the step is the factor in sin(a + s) = 2 * cos(s) * sin(a) -
            // sin(a - s), which steps a sine without calling it again. For 4 taps the step is
            // 0.785 and the factor 1.414.
            FWinStep = Pi / FTaps;
            FWinMul = 2 * std::cos(FWinStep);
        }
    }
    // From here on the work is done even for an unchanged tap count, because the range or the
    // frame size may have changed since the last call.
    UpdateEdgeBounds();
    // Room for 2 * FTaps frames, rounded up to 32 bytes: 3 taps of mono Int16 need 12 bytes and
    // get 32. The buffer grows but never shrinks.
    const Int32 size = (((2 * FTaps) << FFrameShift) + 31) & ~31;
    if (size > FEdgeBufSize) {
        std::free(FEdgeBuf);
        // Pointer and size are cleared before the allocation, so if it throws, the destructor does
        // not free the old block twice.
        FEdgeBuf = nullptr;
        FEdgeBufSize = 0;
        FEdgeBuf = static_cast<Byte*>(std::calloc(1, size));
        if (!FEdgeBuf) throw std::bad_alloc();
        FEdgeBufSize = size;
    }
    // Slot 0 has FTaps - 1 frames before it and FTaps after it, the layout that FillEdge writes.
    FEdgeCentre = FEdgeBuf + ((FTaps - 1) << FFrameShift);
}

// A frame from FEdgeLow up to but not including FEdgeHigh finds its whole kernel inside the range.
// With range 0 to 100 and 8 taps these are 7 and 92: frame 91 reaches up to 99, the last one.
// After the first loop pass the lower limit follows FLoopStart, since the frames before it are
// then replaced by frames from the loop's end.
void TResampler::UpdateEdgeBounds() {
    FEdgeLow = static_cast<Int64>(FLoopCount > 0 ? FLoopStart : FStart) + FTaps - 1;
    FEdgeHigh = static_cast<Int64>(FLoopEnd) - FTaps;
    // The fast path gets three frames less on each side, which leaves room for the rounding in
    // Run's test of a whole block.
    FFastLow = FEdgeLow + 3;
    FFastHigh = FEdgeHigh - 3;
}

// First, Last and the loop arguments are inclusive, while FEnd and FLoopEnd are stored one past
// the last frame. For length 100, First 10 and Last -1 the range is 10 to 100. The call also
// resets the loop count, the position and the ratio, so a ratio has to be set after it.
void TResampler::SetSourceFrames(const TResampleSourceInfo& Info, bool Loop, Int32 First, Int32 Last,
                                 Int32 LoopStart, Int32 LoopEnd) {
    FFrames = static_cast<const Byte*>(Info.Frames);
    FLoopCount = 0;
    FLoop = Loop;
    FSourceRate = Info.SampleRate;
    // Only mono and stereo 16-bit or Single frames can be read; anything else
    // is an empty range.
    const bool readable =
        (Info.Channels == 1 || Info.Channels == 2) && Info.Format <= 1 && (FFrames != nullptr || Info.Mapped);
    const Int32 N = readable ? Info.Length - 1 : -1;
    if (N < 0) {
        FStart = FEnd = FLoopStart = FLoopEnd = 0;
        FLoop = false;
    } else {
        if (Last < 0) Last = N;
        FStart = std::clamp(First, 0, N);
        // A Last before First still leaves a range of one frame.
        FEnd = std::min(std::max(Last, FStart), N) + 1;
        FLoopStart = FStart;
        FLoopEnd = FEnd;
        if (Loop) {
            if (LoopStart < 0) LoopStart = Info.DefaultLoopStart;
            if (LoopEnd < 0) LoopEnd = Info.DefaultLoopEnd;
            // With no loop start from the caller or the sample, the whole range is the loop.
            if (LoopStart >= 0) {
                FLoopStart = std::min(std::max(LoopStart, FStart), FEnd - 1);
                FLoopEnd = std::min(std::max(LoopEnd, FStart), FEnd - 1) + 1;
            }
            // A loop whose end does not lie after its start is no loop.
            if (FLoopEnd <= FLoopStart) {
                FLoop = false;
                FLoopStart = FStart;
                FLoopEnd = FEnd;
            }
        }
    }
    // The format comes first: it sets the position, kernel kind and quality that SetRatio reads.
    SetFormat(readable ? Info.Channels : 1, readable ? Info.Format : 0);
    SetRatio(1.0);
}

void TResampler::SetFormat(Byte Channels, Byte Format) {
    FPos = FStart;
    FChannels = Channels;
    FFormat = Format;
    // Base-two logarithm of the frame size: 1 for mono Int16, 2 for stereo Int16 or mono Single, 3
    // for stereo Single.
    FFrameShift = (Format == 0 ? 1 : 2) + Channels - 1;
    // The chosen quality, not a tap count a high ratio raised it to.
    SetQuality(FQuality != 0 ? FQuality : (FTaps != 0 ? FTaps : DefaultResampleTaps));
    if (FElastiqueMode >= 1)
        CreateElastique();
    else
        FreeElastique();
}

// Sets the source frames stepped per output frame; a negative ratio reads backwards. For the sinc
// kernel a ratio above 1 also lowers the cutoff and can lengthen the kernel, both by the ratio's
// magnitude.
void TResampler::SetRatio(Double Ratio) {
    FRatio = Ratio;
    // The position is tested in Single precision, so a tiny fraction can pass. Run tests it again
    // as a Double before it copies frames.
    FDirect = Ratio == 1.0 && static_cast<Single>(FPos) == std::trunc(static_cast<Single>(FPos));
    if (FKind != 3) return;
    const double A = std::fabs(Ratio);
    ResetFPUState();
    if (FAntiAlias && A > 1) {
        FSincStep = Pi / A;
        FSincMul = 2 * std::cos(FSincStep);
    } else {
        // The uncut sinc: -2 is exactly 2 * cos(Pi).
        FSincStep = Pi;
        FSincMul = -2;
    }
    // Taps grow with the ratio in steps of four: quality 8 at ratio 10 gives 12. When the ratio
    // falls, the maximum with FQuality brings the chosen count back.
    const Int32 r = std::min(Round(A), MaxTaps);
    Int32 taps = std::max(FQuality, (r + 3) & ~3);
    taps = std::min(taps, MaxTaps);
    if (taps != FTaps) SetTaps(taps);
}

// Frames counts output frames: 100 of them at ratio 0.5 move the position by 50. A position past
// the loop end is not wrapped here but in the next Run. The outside source keeps its own position
// and has to be told.
void TResampler::Advance(Double Frames) {
    ResetFPUState();
    FPos = FPos + FRatio * Frames;
    if (FElastique) FElastique->Vtbl->SetReadPosition(FElastique, FPos);
}

// Carves the per-block arrays out of one buffer of 80 bytes per frame, with the capacity rounded
// up to four frames. Count 5 gives 8 frames and 640 bytes, with pointers at byte 64 and the sine
// table from 128. Growing may move the buffer, so the three pointers are set again on each call.
bool TResampler::NeedBlockArrays(Int32 Count) {
    const Int64 c4 = (static_cast<Int64>(Count) + 3) & ~Int64(3);
    if (c4 > FBlockCapacity) {
        FOwnScratch.resize(static_cast<size_t>(c4) * 80);
        FBlockCapacity = static_cast<Int32>(c4);
    }
    Byte* base = FOwnScratch.data();
    FFrac = reinterpret_cast<Double*>(base);
    FSrcPtrs = reinterpret_cast<const Byte**>(base + FBlockCapacity * 8);
    FSinTab = reinterpret_cast<Double*>(base + FBlockCapacity * 16);
    return true;
}

// Expects F at or past FLoopEnd and updates both FPos and F. In a loop from 100 to 200, position
// 455.5 takes floor(2.555) + 1 = 3 passes and lands on 155.5.
void TResampler::WrapLoop(Int64& F) {
    const Int64 len = static_cast<Int64>(FLoopEnd) - FLoopStart;
    // Whole passes at once: a far jump must not take one step per pass.
    double passes = std::floor((FPos - FLoopEnd) / static_cast<double>(len)) + 1;
    if (!(passes >= 1)) passes = 1;
    FPos -= passes * static_cast<double>(len);
    const bool first = FLoopCount == 0;
    const double count = static_cast<double>(FLoopCount) + passes;
    FLoopCount = count >= 2147483647.0 ? 2147483647 : static_cast<Int32>(count);
    // After the first pass the lower edge limit moves from the range start to the loop start.
    if (first) UpdateEdgeBounds();
    F = FloorFrame(FPos);
    // The subtraction above is rounded, so the position may still lie on the end.
    while (F >= FLoopEnd) {
        FPos -= static_cast<double>(len);
        F = FloorFrame(FPos);
    }
}

// Produces a block in one go when it lies clear of the edges, otherwise collects fractions and
// source pointers frame by frame and calls the kernel on each batch. NeedBlockArrays must have run
// for this Count. The result is the number of frames before the source's end; with FPadEnd the
// rest of Out is filled as well but not counted.
Int32 TResampler::Run(Single* Out, Int32 Count, bool AsStereo) {
    Int32 Remaining = Count, Produced = 0, EndMark = -1;
    Single* P = Out;
    const bool looping = FLoop && FLoopEnd > FLoopStart;
    for (;;) {
        if (Remaining <= 0) break;
        // Fast path: every position of the block has all its taps inside.
        const double last = FPos + FRatio * Remaining;
        // Both ends of the block are tested against both limits, because a negative ratio makes
        // the last position the lower one.
        if (Round64(FPos) >= FFastLow && static_cast<double>(FFastHigh) > last && FPos < FFastHigh &&
            last >= static_cast<double>(FFastLow)) {
            if (FDirect && FPos == std::trunc(FPos)) {
                const Int64 first = Round64(FPos);
                const Int64 n = static_cast<Int64>(Remaining) * FChannels;
                if (FFormat == 1) {
                    std::memcpy(P, FFrames + (first << FFrameShift), static_cast<size_t>(n) * 4);
                } else {
                    const Int16* s = reinterpret_cast<const Int16*>(FFrames + (first << FFrameShift));
                    for (Int64 k = 0; k < n; ++k) P[k] = s[k] * (1.0f / 32768.0f);
                }
            } else {
                // Writes FPos + k * FRatio for each output frame k; SplitPositions then turns
                // these into fractions and pointers.
                ippsVectorSlope_64f(FFrac, Remaining, FPos, FRatio);
                SplitPositions(FFrac, FSrcPtrs, Remaining, FFrameShift, FFrames);
                FInterpolator(this, P, Remaining);
            }
            FPos = FPos + FRatio * Remaining;
            Produced = Count;
            Remaining = 0;
            break;
        }
        bool restart = false;
        Int32 i = 0;
        for (; i < Remaining; ++i) {
            Int64 F = FloorFrame(FPos);
            if (F >= FLoopEnd) {
                if (looping) {
                    WrapLoop(F);
                } else if (EndMark < 0) {
                    if (!FPadEnd) {
                        Remaining = i;
                        break;
                    }
                    // Padding continues past the end, where FillEdge supplies zeros or the last
                    // frame. The mark keeps where the real frames stopped.
                    EndMark = Produced + i;
                }
            }
            FFrac[i] = FPos - static_cast<double>(F);
            FPos = FPos + FRatio;
            // An edge frame ends its batch. With range start 0, 8 taps and ratio 1, frames 0 to 6
            // each cost one kernel call, and the interior frames after them are gathered into one
            // batch. Each restart also tries the fast path again.
            if (F < FEdgeLow || F >= FEdgeHigh) {
                FillEdge(F);
                FSrcPtrs[i] = FEdgeCentre;
                if (i + 1 < Remaining) {
                    // The edge buffer is reused for the next edge frame.
                    FInterpolator(this, P, i + 1);
                    P += static_cast<size_t>(i + 1) * FChannels;
                    Produced += i + 1;
                    Remaining -= i + 1;
                    restart = true;
                    break;
                }
            } else {
                FSrcPtrs[i] = FFrames + (F << FFrameShift);
            }
        }
        if (restart) continue;
        if (Remaining > 0) {
            FInterpolator(this, P, Remaining);
            Produced += Remaining;
        }
        break;
    }
    // Widens in place, so for a mono source Out must hold 2 * Count Singles. Produced is used, not
    // the end mark, so that padded frames are widened too.
    if (AsStereo && FChannels == 1 && Produced > 0) MonoToStereo(Out, Produced);
    return EndMark >= 0 ? EndMark : Produced;
}

Int32 TResampler::Process(Single* Out, Int32 Count, bool AsStereo) {
    if (Count <= 0) return 0;
    // Mapped frames are only reachable through ProcessBlock's view. A ratio
    // or position that is not a number reads no frame: nothing is produced.
    if (FStart >= FEnd || !FFrames || std::isnan(FRatio) || std::isnan(FPos)) {
        if (FPadEnd) {
            const size_t n = static_cast<size_t>(Count) * ((AsStereo || FChannels == 2) ? 2 : 1);
            std::memset(Out, 0, n * sizeof(Single));
        }
        return 0;
    }
    NeedBlockArrays(Count);
    [[maybe_unused]] TFPURoundDown rounding;
    return Run(Out, Count, AsStereo);
}

// Lets the outside source produce the block and takes the read position it returns as the new
// FPos. Without a loop, output ends once the position passes the loop end plus FTailFrames, or the
// sample's length if that is less: end 1000, tail 200 and length 1100 stop after 1100.
Int32 TResampler::ProduceFromElastique(Single* Out, Int32 Count, bool AsStereo) {
    const double length = FSource ? FSource->Length : FEnd;
    if (!FLoop && FPos > std::min(static_cast<double>(FLoopEnd) + FTailFrames, length)) {
        if (FPadEnd) {
            const size_t n = static_cast<size_t>(Count) * ((AsStereo || FChannels == 2) ? 2 : 1);
            std::memset(Out, 0, n * sizeof(Single));
        }
        return 0;
    }
    if (FChannels == 1) {
        Single* chans[1] = {Out};
        FPos = FElastique->Vtbl->Produce(FElastique, chans, Count);
    } else {
        // Left into the fraction area, right Count Singles after it.
        Single* left = reinterpret_cast<Single*>(FFrac);
        Single* right = left + Count;
        Single* chans[2] = {left, right};
        FPos = FElastique->Vtbl->Produce(FElastique, chans, Count);
        for (Int32 i = 0; i < Count; ++i) {
            Out[2 * i] = left[i];
            Out[2 * i + 1] = right[i];
        }
    }
    if (AsStereo && FChannels == 1) MonoToStereo(Out, Count);
    return Count;
}

Int32 TResampler::ProcessMapped(Single* Out, Int32 Count, bool AsStereo) {
    // A window over every frame the block can touch: both ends of the block,
    // and with a loop its start and end, each widened by the kernel's reach.
    const bool looping = FLoop && FLoopEnd > FLoopStart;
    // For position 1000, ratio 2, Count 256 and 8 taps the block spans 1000 to 1512, and the
    // margin of 12 widens the window to 988 to 1524.
    const Int64 margin = FTaps + 4;
    const Int64 a = Round64(FPos), b = Round64(FPos + FRatio * Count);
    Int64 first = std::min(a, b), last = std::max(a, b);
    if (looping) {
        first = std::min<Int64>(first, FLoopStart);
        last = std::max<Int64>(last, FLoopEnd - 1);
    }
    first = std::clamp<Int64>(first - margin, FStart, FEnd - 1);
    last = std::clamp<Int64>(last + margin, FStart, FEnd - 1);
    if (!FView.Map(FSource, static_cast<Int32>(first), static_cast<Int32>(last))) return 0;
    // FFrames is put back even if Run throws, so no pointer into the view stays behind in it.
    struct TRestore {
        const Byte*& Frames;
        const Byte* Saved;
        ~TRestore() { Frames = Saved; }
    } restore{FFrames, FFrames};
    // Run addresses frames by their number in the sample, so it needs FView.Frames and not the
    // pointer Map returns, which fillNextInputBlock reads from the first mapped frame.
    FFrames = static_cast<const Byte*>(FView.Frames);
    return Run(Out, Count, AsStereo);
}

// Chooses the path for a block: empty ranges and NaN values go to Process, which handles the
// padding, then the outside source takes precedence over mapped frames and those over frames in
// memory. An exception ends here as 0 frames.
Int32 TResampler::ProcessBlock(Single* Out, Int32 Count, bool AsStereo) {
    if (Count <= 0) return 0;
    try {
        if (FStart >= FEnd || std::isnan(FRatio) || std::isnan(FPos)) return Process(Out, Count, AsStereo);
        NeedBlockArrays(Count);
        [[maybe_unused]] TFPURoundDown rounding;
        if (FElastique) return ProduceFromElastique(Out, Count, AsStereo);
        if (SourceMapped()) return ProcessMapped(Out, Count, AsStereo);
        if (!FFrames) return 0;
        return Run(Out, Count, AsStereo);
    } catch (...) {
        return 0;
    }
}

// Lays out the frames around Frame in the edge buffer, slots -(T - 1) to T, so that the kernel can
// read them without testing bounds. Outside the range it puts zeros with FZeroEdges, otherwise the
// nearest end frame.
void TResampler::FillEdge(Int64 Frame) {
    const Int32 T = FTaps;
    const size_t fb = size_t(1) << FFrameShift;
    const bool looping = FLoop && FLoopEnd > FLoopStart;
    const Int64 len = static_cast<Int64>(FLoopEnd) - FLoopStart;
    // The source frame read into a slot, or -1 for a zero frame.
    auto source = [&](Int32 slot) -> Int64 {
        Int64 e = Frame + slot;
        if (slot <= 0) {
            // Before the loop start only as many loop lengths as passes were
            // made: before the first pass the frames ahead of the loop are the real ones.
            if (looping && e < FLoopStart && FLoopCount > 0) {
                // Rounds up to whole loop lengths. In a loop from 100 to 200, frame 95 after one
                // pass needs (5 + 99) / 100 = 1 length and reads frame 195.
                const Int64 need = (FLoopStart - e + len - 1) / len;
                e += std::min<Int64>(need, FLoopCount) * len;
            }
        } else if (looping && e >= FLoopEnd) {
            // The mirror case past the end: frame 205 of the same loop reads 105.
            e -= ((e - FLoopEnd) / len + 1) * len;
        }
        if (e < FStart) return FZeroEdges ? -1 : FStart;
        if (e >= FEnd) return FZeroEdges ? -1 : FEnd - 1;
        return e;
    };
    // Runs of consecutive source frames are one copy each, and runs of one
    // frame held at a range end one fill.
    for (Int32 slot = -(T - 1); slot <= T;) {
        const Int64 e = source(slot);
        Byte* dst = FEdgeCentre + static_cast<Int64>(slot) * static_cast<Int64>(fb);
        Int32 run = 1;
        if (e < 0) {
            while (slot + run <= T && source(slot + run) < 0) ++run;
            std::memset(dst, 0, fb * run);
        } else if (slot < T && source(slot + 1) == e) {
            while (slot + run <= T && source(slot + run) == e) ++run;
            const Byte* src = FFrames + (e << FFrameShift);
            for (Int32 k = 0; k < run; ++k) {
                // A frame is 2, 4 or 8 bytes, so the default case is stereo Single.
                switch (fb) {
                case 2: std::memcpy(dst + 2 * k, src, 2); break;
                case 4: std::memcpy(dst + 4 * k, src, 4); break;
                default: std::memcpy(dst + 8 * k, src, 8); break;
                }
            }
        } else {
            while (slot + run <= T && source(slot + run) == e + run) ++run;
            std::memcpy(dst, FFrames + (e << FFrameShift), fb * run);
        }
        slot += run;
    }
}

// Fills separate channel arrays for the outside source, in the sample's own frame numbers and
// without touching FPos. Frames before 0 and past the range end become zeros: a request for 64
// frames from -10 gets 10 zeros, then frames 0 to 53. In a loop the reading goes on at the loop
// start.
void TResampler::fillNextInputBlock(Int64 lReadPosition, Int32 iNumFrames, Single** arrayOfChannels) {
    if (iNumFrames <= 0 || !arrayOfChannels) return;
    const Int32 nch = FChannels == 2 ? 2 : 1;
    Int64 pos = lReadPosition;
    Int32 filled = 0;
    auto zero = [&](Int32 from, Int32 count) {
        for (Int32 c = 0; c < nch; ++c) std::memset(arrayOfChannels[c] + from, 0, sizeof(Single) * count);
    };
    if (pos < 0) {
        const Int32 z = static_cast<Int32>(std::min<Int64>(-pos, iNumFrames));
        zero(0, z);
        filled = z;
        pos = 0;
    }
    const bool looping = FLoop && FLoopEnd > FLoopStart;
    const Int64 len = static_cast<Int64>(FLoopEnd) - FLoopStart;
    if (looping && pos >= FLoopEnd) pos = FLoopStart + (pos - FLoopStart) % len;
    const bool mapped = SourceMapped();
    if ((!FFrames && !mapped) || FStart >= FEnd) {
        zero(filled, iNumFrames - filled);
        return;
    }
    while (filled < iNumFrames) {
        const Int64 limit = looping ? FLoopEnd : FEnd;
        if (pos >= limit) {
            zero(filled, iNumFrames - filled);
            return;
        }
        // A chunk stops at the range or loop end, so the frames in it are consecutive. Mapped
        // chunks are also capped, which bounds the size of each view.
        Int32 m = static_cast<Int32>(std::min<Int64>(iNumFrames - filled, limit - pos));
        const Byte* base;
        if (mapped) {
            m = std::min(m, 65536);
            base = static_cast<const Byte*>(FView.Map(FSource, static_cast<Int32>(pos), static_cast<Int32>(pos + m - 1)));
        } else {
            base = FFrames + (pos << FFrameShift);
        }
        // A chunk that cannot be mapped is not written.
        if (base)
            for (Int32 k = 0; k < m; ++k)
                for (Int32 c = 0; c < nch; ++c)
                    arrayOfChannels[c][filled + k] = FrameValue(base, FFormat, Int64(k) * nch + c);
        filled += m;
        pos += m;
        if (looping && pos >= FLoopEnd) pos = FLoopStart;
    }
}

// Any earlier source is released first, since channels and rates are fixed at creation. With no
// output rate set, the source rate serves as the target.
void TResampler::CreateElastique() {
    FreeElastique();
    if (!FFrames && !SourceMapped()) return;
    const Single target = static_cast<Single>(FOutputRate > 0 ? FOutputRate : FSourceRate);
    FElastique = NewElastiqueSource(this, FChannels, static_cast<Single>(FSourceRate), target);
}

void TResampler::FreeElastique() {
    if (FElastique) {
        TElastiqueResampleSource* e = FElastique;
        // Cleared before the release, so a repeated call finds nothing to release.
        FElastique = nullptr;
        e->Vtbl->Release(e);
    }
}
