// portable: editing operations of the sample buffer: rate change and conversion,
// moving regions, inserting and deleting frames, silence, gain and fades.
#include "WAV.h"

#include "AllTools.h"
#include "DSP_FFT.h"
#include "DSP_FFTFilter.h"
#include "DSP_Resample.h"
#include "DSP_Smoothing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Stays 64 KiB below the Int32 maximum, so byte counts within it fit an Int32.
constexpr Int32 MaxDataBytes = 0x7FFEFFFF;
// Resampling taps per quality 1..10.
constexpr Int32 QualityTaps[10] = {1, 3, 8, 12, 16, 32, 64, 128, 256, 256};

// Moves one region end or start for an insert (Count > 0) or a delete.
void MovePoint(Int32& V, Int32 Pos, Int32 Cut, Int32 Count, Int32 InsideValue) {
    // Deleting 5 frames at 10 passes Cut 15 and Count -5: point 12 becomes InsideValue and point
    // 20 becomes 15. An insert passes Cut -1, so each point from Pos on just shifts.
    if (V < Pos) return;
    V = V < Cut ? InsideValue : V + Count;
}

} // namespace

// Quality 0 only relabels the rate and leaves the frames alone. Otherwise 44100 to 22050 resamples
// with ratio 0.5. The new rate is stored last because both the ratio and the filter size in
// ChangeRate come from the old one.
void TWAVSample::SetSampleRate(Double Rate, Byte Quality) {
    if (Rate != SampleRate && Quality != 0) ChangeRate(Rate / SampleRate, Quality, nullptr);
    if (Rate != SampleRate) SampleRate = Rate;
}

// The last frame of a span ending at End, scaled; a scaled end that saturates
// at the bottom of the range stays there instead of wrapping round.
static Int32 ScaledEnd(Int32 End, Double Ratio) { return std::max(Round((End + 1.0) * Ratio), INT_MIN + 1) - 1; }

// Ends are inclusive, so the frame after the end is what gets scaled: 0 to 99 at ratio 0.5 becomes
// 0 to 49. Negative starts mean no region and are skipped, and a marker's MaxInt end is kept as it
// is.
void TWAVSample::ScaleRegions(Double Ratio) {
    if (Loop.Start >= 0) SetLoop(Round(Loop.Start * Ratio), ScaledEnd(Loop.End, Ratio));
    for (TWAVRegion& r : Regions) {
        if (r.Start < 0) continue;
        r.Start = Round(r.Start * Ratio);
        if (r.End != INT_MAX) r.End = ScaledEnd(r.End, Ratio);
    }
    CheckRegions(false, false, 0xFF);
    RateScale = static_cast<Single>(RateScale * Ratio);
}

void TWAVSample::ChangeRate(Double Ratio, Byte Quality, TAudioRenderer* Renderer) {
    // A ratio that gives no length, or none at all, changes nothing.
    if (Ratio == 1.0 || !(Ratio > 0) || !std::isfinite(Ratio)) return;
    // Regions and loop still follow the ratio when there are no frames to resample.
    if (IsEmpty()) {
        ScaleRegions(Ratio);
        return;
    }
    if (!MakeResident() || IsEmpty()) {
        ScaleRegions(Ratio);
        return;
    }
    // 64-bit frames are stored only; the resampler cannot read them, and
    // silence in their place would be no conversion at all.
    if (SampleFormat > 1) return;
    const Int32 q = std::clamp<Int32>(Quality, 1, 10);
    // Kept as Double until the limit is checked, since a large ratio could overflow the cast to
    // Int32.
    const Double newLength = std::nearbyint(static_cast<Double>(Length) * Ratio);
    const Int32 ch = Channels;
    // The new frames are built completely before the old ones go, so that a
    // failure leaves the sample as it was.
    if (newLength < 1 || newLength * ch * 4 > MaxDataBytes) return;
    const Int32 NewLength = static_cast<Int32>(newLength);
    Single* block = static_cast<Single*>(std::calloc(size_t(NewLength) * ch, sizeof(Single)));
    if (!block) return;
    TResampler* resampler = nullptr;
    try {
        resampler = New<TResampler>();
        resampler->FRenderer = Renderer;
        // For the top quality, downsampling is preceded by a separate FFT low-pass, and the
        // resampler's own anti-alias option is then turned off.
        if (q == 10 && Ratio < 1) {
            const String kept = ThreadProgress().ProgressText;
            TOwned<TFFTFilter> filter(New<TFFTFilter>());
            filter->SetSample(this);
            // At 44100 the doubled rate is 88200, which needs order 17, so N is 131072. The clamp
            // bounds N between 16 and 1048576.
            const Int32 order = std::clamp(CeilLog2(Round(SampleRate * 2)), 4, 20);
            const Int32 N = 1 << order;
            TOwned<TWAVSample> response(New<TWAVSample>());
            response->SetFormat(1, 1);
            if (!response->Allocate(N + 1, true)) throw std::bad_alloc();
            // The response is 1 up to L and 0 beyond, with a cosine slope over its last part. For
            // N = 131072 and ratio 0.25, L is 32768 and T is 1024, so the slope runs from 31743 to
            // 32767.
            const Int32 L = std::min(Round((N + 1) * Ratio), N + 1);
            const Int32 T = L / 32;
            std::fill_n(static_cast<Single*>(response->Data), L, 1.0f);
            response->Fade(L - T - 1, L - 1, 1.0f, 0.0f, 4, 0);
            filter->SetResponse(response.get(), false);
            response.reset();
            filter->FGain = 1.0f;
            filter->FDryGain = 0;
            Int32 first = 0, last = Length - 1;
            ClampRange(first, last);
            filter->Filter(first, last);
            filter->Mix(first, last);
            filter.reset();
            resampler->FAntiAlias = false;
            ThreadProgress().ProgressText = kept;
            resampler->SetQuality(256);
        } else {
            resampler->SetQuality(QualityTaps[q - 1]);
        }
        resampler->SetSource(this, LoopEnabled && Loop.End == Length - 1, -1, -1, -1, -1);
        // The inverse is the number of source frames per new frame: 2 for ratio 0.5.
        resampler->SetRatio(1 / Ratio);
        for (Int32 done = 0; done < NewLength;) {
            const Int32 n = std::min(1024, NewLength - done);
            const Int32 got = resampler->ProcessBlock(block + size_t(done) * ch, n, false);
            done += n;
            (void)got; // frames past a short end stay zero
            ReportProgress(this, done, NewLength);
        }
    } catch (...) {
        if (resampler) resampler->Free();
        std::free(block);
        return;
    }
    resampler->Free();
    // The old block has to go before Data is overwritten, and the format becomes Single to match
    // the new frames.
    FreeData(true);
    Data = block;
    Length = NewLength;
    SetFormat(ch, 1);
    DataChanged(false);
    ScaleRegions(Ratio);
}

// A positive Count inserts before Pos, a negative one deletes from Pos on. Zero matters for
// inserts only; without it the new frames hold leftover bytes until the caller fills them.
void TWAVSample::InsertOrDelete(Int32 Pos, Int32 Count, bool Zero) {
    MakeResident();
    const Int32 oldLength = Length;
    const Int32 maxFrames = MaxDataBytes >> FrameShift;
    // Only frames that exist are deleted and only as many inserted as fit.
    Pos = std::clamp(Pos, 0, std::max(oldLength, 0));
    if (Count >= 0)
        Count = static_cast<Int32>(std::min<Int64>(Count, std::max<Int64>(Int64(maxFrames) - oldLength, 0)));
    else
        Count = -static_cast<Int32>(std::min<Int64>(-Int64(Count), oldLength - Pos)); // -MinInt does not fit
    const size_t fb = size_t(1) << FrameShift;
    bool atEnd;
    Int32 cut;
    if (Count >= 0) {
        atEnd = Pos == oldLength;
        const Int32 newLength = oldLength + Count;
        if (Count > 0) {
            // The result goes to a local first: if realloc fails, Data and Length still describe
            // the old block when the exception leaves.
            void* p = std::realloc(Data, size_t(newLength) * fb);
            if (!p) throw std::bad_alloc();
            Data = p;
            Byte* d = static_cast<Byte*>(Data);
            std::memmove(d + size_t(Pos + Count) * fb, d + size_t(Pos) * fb, size_t(oldLength - Pos) * fb);
            if (Zero) std::memset(d + size_t(Pos) * fb, 0, size_t(Count) * fb);
        }
        Length = newLength;
        cut = -1;
    } else {
        atEnd = false;
        Byte* d = static_cast<Byte*>(Data);
        std::memmove(d + size_t(Pos) * fb, d + size_t(Pos - Count) * fb, size_t(oldLength - (Pos - Count)) * fb);
        Length = oldLength + Count;
        // Size 0 is not passed to realloc, which might free the block. A failed shrink does no
        // harm, as the larger block stays valid.
        if (Length > 0) {
            if (void* p = std::realloc(Data, size_t(Length) * fb)) Data = p;
        }
        // The first frame after the deleted ones, in old numbering.
        cut = Pos - Count;
    }
    if (!RegionsFixed) {
        auto move = [&](TWAVRegion& r) {
            // A region whose start was deleted becomes none. A MaxInt end is skipped below,
            // because shifting it would overflow or turn the marker into a range.
            MovePoint(r.Start, Pos, cut, Count, -1);
            if (r.End != INT_MAX) MovePoint(r.End, Pos, cut, Count, Pos);
        };
        move(Loop);
        for (TWAVRegion& r : Regions) move(r);
    }
    CheckRegions(false, false, 0xFF);
    // Summaries are kept only when frames were appended, since the frames they already cover have
    // not moved.
    DataChanged(atEnd);
}

void TWAVSample::Silence(Int32 First, Int32 Last) {
    MakeResident();
    First = std::max(First, 0);
    Last = std::min(Last, Length - 1);
    // All-zero bytes are silence in each of the sample formats, so no conversion is needed.
    if (Last >= First)
        std::memset(static_cast<Byte*>(Data) + (size_t(First) << FrameShift), 0,
                    size_t(Last - First + 1) << FrameShift);
    DataChanged(false);
}

void TWAVSample::Gain(Int32 First, Int32 Last, Single Factor) {
    if (IsEmpty()) return;
    MakeResident();
    ConvertFormat(Channels, 1, false, false);
    First = std::max(First, 0);
    Last = std::min(Last, Length - 1);
    Single* d = static_cast<Single*>(Data) + size_t(First) * Channels;
    // Counted in Int64 because frames times channels can exceed Int32; a reversed range gives no
    // passes.
    for (Int64 i = 0; i < (Int64(Last) - First + 1) * Channels; ++i) d[i] *= Factor;
    DataChanged(false);
}

void TWAVSample::Fade(Int32 First, Int32 Last, Single From, Single To, Int32 Kind, Double Shape) {
    FadeMix(nullptr, 0, First, Last, From, To, Kind, Shape);
}

// Each frame becomes old * g + source * (1 - g), with g running from From to To along the curve;
// without a source it is a plain fade. The sample is converted to Single first and takes on the
// source's channel count if that is larger.
void TWAVSample::FadeMix(TWAVSample* Source, Int32 SourceFirst, Int32 First, Int32 Last, Single From, Single To,
                         Int32 Kind, Double Shape) {
    if (IsEmpty()) return;
    MakeResident();
    Int32 C = Channels;
    if (Source && Source->Channels > C) C = Source->Channels;
    ConvertFormat(C, 1, false, false);
    // With this flag, ranges of up to 50 ms, 2205 frames at 44100, use the cosine curve instead of
    // the requested one.
    if ((Kind & 0x100) && FramesToMs(Double(Last) - First + 1) <= 50) Kind = 4;
    Kind &= 0xFF;
    // Divides by one more than the frame count, so neither end value is hit exactly: three frames
    // get 0.25, 0.5 and 0.75. It uses the requested range, so clipping to the sample does not
    // stretch the line.
    const Double step = 1.0 / (Double(Last) - First + 2);
    const Double diff = Double(To) - From;
    TSmoother smoother{};
    TSmootherState state{};
    bool logCurve = false, down = false;
    if (Kind == 0 || Kind == 1) {
        smoother.Setup(Kind, Double(Last) - First, Shape);
        state.Init(0);
    } else if (Kind == 3) {
        if (Shape == 0) Shape = 10;
        // The sign of Shape picks the logarithmic or exponential form and its size the bend. At
        // the midpoint with size 10 these give about 0.75 and 0.23.
        logCurve = Shape < 0;
        Shape = std::fabs(Shape);
        // Falling fades are mirrored in time, so that they retrace the matching rising fade
        // backwards.
        down = From > To;
    }
    // If the source cannot be brought into memory, only the fade is applied.
    const bool srcResident = Source && Source->MakeResident();
    const Int32 srcCh = Source ? Source->Channels : 0;
    Single* d = static_cast<Single*>(Data);
    for (Int32 i = std::max(First, 0); i <= std::min(Last, Length - 1); ++i) {
        const Double linear = (Double(i) - First + 1) * step;
        Double v = linear;
        switch (Kind) {
        case 0:
        case 1: {
            const Double w = smoother.Process(state, 1.0);
            // A curve whose shape makes the smoother diverge stays linear.
            if (std::isfinite(w)) v = v + w * (1 - v);
            break;
        }
        case 3: {
            if (down) v = 1 - v;
            const Single sv = static_cast<Single>(v), sh = static_cast<Single>(Shape);
            if (logCurve)
                v = std::log(sv * sh + 1.0f) / std::log(sh + 1.0f);
            else
                v = (std::exp(sv * std::log(sh + 1.0f)) - 1.0f) / sh;
            if (down) v = 1 - v;
            break;
        }
        case 4:
            // Half a cosine wave, flat at both ends: 0.25 becomes about 0.15.
            v = (std::cos((1 - v) * 3.14159265358979323846) + 1) * 0.5;
            break;
        default:
            break;
        }
        // A shape that leaves no defined curve (0/0, overflow) stays linear.
        v = std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : linear;
        const Single g = static_cast<Single>(v * diff + From);
        // Lines SourceFirst up with First even when the start was clipped. Frames that fall
        // outside the source are faded without a mix.
        const Int64 si = Int64(i) + SourceFirst - First;
        const bool haveSource = srcResident && si >= 0 && si < Source->Length;
        for (Int32 j = 0; j < C; ++j) {
            Single out = d[size_t(i) * C + j] * g;
            if (haveSource) {
                // A source with fewer channels repeats its last one, so mono feeds both sides.
                const Int32 sc = std::min(j, srcCh - 1);
                out += Source->GetSample(static_cast<Int32>(si), sc) * (1 - g);
            }
            d[size_t(i) * C + j] = out;
        }
    }
    DataChanged(false);
}
