// The spectrum analysis of THQWAVScope: one level per spectrogram row from a
// block of the scope's sample, on the multi-resolution FFT bank.
#include "WAVScope.h"

#include "IppEntries.h"
#include "SysTools.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns a block of sample frames into one level per spectrogram row, and paints a whole sample
// that way, one block per pixel column. SetAnalysisSize builds the FFT bank first;
// SetBandPositions, directly or through SetFrequencyCurve, then lays the band table over its bins,
// and a changed analysis size drops that table. AnalyzeSpectrum and DrawSpectrogram both choose
// FFT offsets and hand them to AnalyzeBlock, which prepares the windows, has ReadFrameSpectrum
// transform the audio around each offset and reduces the spectra to rows. FWorkEntries passes the
// buffer size between those two, so it must be set before a frame is read.
constexpr Int32 MaxResolution = 65536;
constexpr Int32 KaiserWindow = 6, BlackmanHarrisWindow = 0;
constexpr Single LevelFloor = 1e-14f; // -140 dB

inline Int32 RoundUp4(Int64 v) { return Int32((v + 3) & ~Int64(3)); }
inline Int32 SatInt32(Int64 v) { return Int32(std::clamp<Int64>(v, INT32_MIN, INT32_MAX)); }

// Raises cells R, R+1, R+2 to the peak shape of a bin at fraction F past R.
inline void SpreadPeak4(Single* Cells, Int32 R, Single F, Single P) {
    // Eighth powers make the flanks steep: at F = 0.5 the middle cell gets P and its neighbours P
    // / 256, while at F = 0 cells R and R+1 both get P.
    const Single a = 1 - F, a2 = a * a, a4 = a2 * a2, f2 = F * F, f4 = f2 * f2;
    const Single v[3] = {P * a4 * a4, P, P * f4 * f4};
    for (Int32 k = 0; k < 3; ++k)
        if (v[k] > Cells[R + k]) Cells[R + k] = v[k]; // a NaN never wins
}

} // namespace

void THQWAVScope::SetAnalysisSize(Int32 Resolution, Int32 Second) {
    if (Second == 0) Second = Resolution;
    if (Resolution != FResolution || Second != FMinResolution) {
        FreeAndNil(FFFTBank);
        FResolution = Resolution;
        FMinResolution = Second;
        FFFTLength = 0;
        if (Resolution != 0) {
            FResolution = std::clamp(Resolution, 8, MaxResolution);
            FFFTBank = New<TFFTBank>();
            const Int32 second = std::clamp(Second, 0, MaxResolution);
            // Singles, fast hint, no scaling.
            FFFTBank->Init(CeilLog2(2 * FResolution), CeilLog2(2 * second), 1, 1, 8);
            if (FFFTBank->FMembers.empty())
                FreeAndNil(FFFTBank);
            else
                FFFTLength = Int32(1) << FFFTBank->FMembers[0]->FOrder;
        }
        // The bands hold bin indices of the old transform length. AnalyzeBlock finds the table
        // empty and builds an evenly spaced one unless the caller sets positions again.
        FBandTable.clear();
    }
    // Runs for a kept bank too, so a changed FEnhancedFrequency takes effect here; PrepareWindows
    // makes the windows again at the next analysis.
    if (FFFTBank) {
        FFFTBank->FreeWindows();
        FFFTBank->SetReassign(FEnhancedFrequency ? 1 : 0);
    }
}

Int32 THQWAVScope::GetFFTLength() const {
    if (!FFFTBank || FFFTBank->FMembers.empty()) return 0;
    return Int32(1) << FFFTBank->FMembers[0]->FOrder;
}

void THQWAVScope::SetFrequencyCurve(Int32 RowCount, const TFreqScale* Axis) {
    // Kept beyond this call because the reassigned path of AnalyzeBlock maps its frequencies
    // through the axis, so the axis must outlive its use here.
    FFreqAxis = Axis;
    if (!Axis || RowCount <= 0) {
        SetBandPositions(std::max(RowCount, 0), nullptr);
        return;
    }
    std::vector<Single> positions(static_cast<size_t>(RowCount));
    // One row: a single band from DC to the top.
    for (Int32 i = 0; i < RowCount; ++i)
        positions[size_t(i)] =
            Single(Axis->PosToFreq(RowCount > 1 ? Double(i) / (RowCount - 1) : 1.0) / Axis->MaxFreq);
    SetBandPositions(RowCount, positions.data());
}

void THQWAVScope::SetBandPositions(Int32 Count, const Single* Positions) {
    FWeighting.clear();
    if (!FFFTBank || FFFTLength <= 0 || Count <= 0) {
        FBandTable.clear();
        return;
    }
    FBandTable.assign(size_t(Count), TSpecLineProp{});
    const Int32 half = FFFTLength / 2, L = Count - 1;
    FFFTBank->ResetBins();
    Single prev = 0;
    for (Int32 i = 0; i <= L; ++i) {
        Single p = Positions ? Positions[i] : (L > 0 ? Single(i) / Single(L) : 1.0f);
        if (!(p >= 0)) p = 0; // a negative or undefined edge would index before the spectrum
        // Bin k covers k to k+1, so the edge lies one past the bin at p. With half = 4 and three
        // even rows the edges are 1, 3 and 5, giving bin 0, bins 1-2 and bins 3-4.
        const Single edge = std::min(p * Single(half), Single(half + 1)) + 1.0f;
        // Where rows are denser than bins the lower edge moves back and neighbouring bands
        // overlap. The width of at least 1 also keeps Hi above Lo and the divisor of WMid above
        // zero.
        if (edge - 1 < prev) prev = edge - 1; // every band covers at least one bin
        TSpecLineProp& e = FBandTable[size_t(L - i)];
        e.Edge = edge;
        e.Lo = Int32(prev);
        // From 1.25 to 3.5, bin 1 counts 0.75, bin 2 fully and bin 3 0.5; WMid = 1 / 2.25 then
        // makes the weights sum to 1.
        e.WLo = 1 - (prev - Single(e.Lo));
        e.Hi = Int32(edge);
        e.WHi = edge - Single(e.Hi);
        e.Count = std::max(e.Hi - e.Lo - 1, 0);
        e.WMid = 1 / (e.WLo + e.WHi + Single(e.Count));
        e.WLo *= e.WMid;
        e.WHi *= e.WMid;
        FFFTBank->LimitBins(e.Lo, edge - prev);
        prev = edge;
    }
    if (FNaturalWeighting && FSample) {
        // 0.0007256235827664399 = 1 / 1378.125: factor 1 at 1378.125 Hz.
        const Single s = Single(FSample->SampleRate * 0.0007256235827664399 / FFFTLength);
        FWeighting.resize(size_t(half + 1));
        // Bin k gets s x (k + 1), so DC keeps a small factor instead of zero. At 44100 Hz and
        // length 2048, s is 1/64.
        ippsVectorSlope_32f(FWeighting.data(), half + 1, s, s);
    }
}

void THQWAVScope::PrepareWindows(Int32 Length, Int32 Span) {
    if (!FFFTBank) return;
    // The inner max keeps the clamp's bounds in order when the transform is shorter than 16.
    Length = std::clamp(Length, 16, std::max(FFFTLength, 16));
    if (FEnhancedFrequency)
        FFFTBank->SetWindows(Length, BlackmanHarrisWindow, 0);
    else
        FFFTBank->SetWindows(Length, KaiserWindow, 16);
    FFFTBank->SelectMember(Span);
}

bool THQWAVScope::ReadFrameSpectrum(Int32 Centre, Single* Spectrum, Single* Samples, TWAVView& Mapping) {
    const TFFTBankFFT* m0 = FFFTBank->FMembers[0];
    const Int32 window = std::max(m0->FWindowLength, 0), extra = m0->FLag != 0 ? 1 : 0;
    const Int64 total = (Int64(1) << m0->FOrder) + extra;
    const Int64 length = FSample ? FSample->Length : 0;
    // A window that overhangs the sample is cut and keeps its place in the block: Centre 100 with
    // a 2048 window starts at -924, so frame 0 goes to Samples + 924 and the entries before it
    // stay zero.
    Int64 start = Int64(Centre) - window / 2, len = window + extra, index = 0;
    bool cut = false;
    if (start < 0) {
        index = -start;
        len -= index;
        start = 0;
        cut = true;
    }
    if (start + len > length) {
        len = length - start;
        cut = true;
    }
    // Zeroing comes before the read. A cut window can leave gaps at both ends, so the whole block
    // is cleared; otherwise only the tail behind the window needs it. With no overlap len is not
    // positive and the block stays silent.
    if (cut)
        ippsZero_32f(Samples, Int32(total));
    else if (len < total)
        ippsZero_32f(Samples + len, Int32(total - len));
    if (len > 0) {
        void* dest = Samples + index;
        FSample->ReadFrames(Mapping, dest, Int32(start), Int32(start + len - 1), 1, 1);
    }
    // The bank works in the memory behind the audio block.
    return FFTBankSpectrum(FFFTBank, Samples, Spectrum, Samples + FWorkEntries);
}

std::vector<Int32> THQWAVScope::FrameOffsets(Int32 N, Int32 FFTLength, Int32 AveragingSpan) {
    if (FFTLength <= 0) return {0};
    const Int32 maxFrames = AveragingSpan / FFTLength;
    // Short blocks get one FFT, longer ones more, up to what AveragingSpan holds. For N = 1024,
    // length 256 and span 1024 the formula gives 10, cut to 4, at offsets -384, -128, 128 and 384.
    const Int32 frames = maxFrames <= 1 ? 1 : std::clamp(Round(3.0 * N / FFTLength - 2.0), 1, maxFrames);
    std::vector<Int32> offsets(static_cast<size_t>(frames), 0);
    if (frames > 1) {
        const Single step = std::min(Single(N - FFTLength) / Single(frames - 1), Single(N) / Single(frames));
        for (Int32 i = 0; i < frames; ++i)
            offsets[size_t(i)] = Round(Double(step * Single(i)) - Double(step * Single(frames - 1)) * 0.5);
    }
    return offsets;
}

void THQWAVScope::AnalyzeSpectrum(Int32 First, Int32 Last, Int32 Span, Single* Levels, Int32 RowCount) {
    if (!FFFTBank || FFFTLength <= 0 || !FSample || !(FSample->SampleRate > 0) || !Levels || RowCount <= 0) return;
    // The 64-bit difference saturates instead of overflowing, and a reversed range counts as one
    // frame.
    const Int32 N = std::max(SatInt32(Int64(Last) - First + 1), 1);
    if (Span <= 0) Span = N;
    Span = std::max(Span, FFFTLength);
    const std::vector<Int32> offsets = FrameOffsets(N, FFFTLength, FAveragingSpan);
    AnalyzeBlock(First, N, Span, Int32(offsets.size()), offsets, Levels, RowCount);
}

void THQWAVScope::AnalyzeBlock(Int32 First, Int32 N, Int32 Span, Int32 Frames, const std::vector<Int32>& Offsets,
                               Single* Levels, Int32 RowCount) {
    ResetFPU();
    LoadDefaultMXCSR();
    // A different row count replaces the caller's band positions with even spacing. The second
    // test catches a table that could not be built.
    if (Int32(FBandTable.size()) != RowCount) SetBandPositions(RowCount, nullptr);
    if (Int32(FBandTable.size()) != RowCount) return;

    const TFFTBankFFT* m0 = FFFTBank->FMembers[0];
    const Int32 extra = FEnhancedFrequency ? 1 : 0;
    // Each buffer must hold the rows with their spare cells, the audio block, and in the spectrum
    // a run of bins powers followed by as many frequencies, which is FFT length + 2 entries.
    const Int32 D = RoundUp4(std::max<Int64>(Int64(RowCount) + 12, (Int64(1) << m0->FOrder) + extra + 8));
    FWorkEntries = D;
    // One block: rows, spectrum, audio, then the bank's own work area.
    std::vector<Single> work(size_t(3) * size_t(D) + size_t(FFFTBank->WorkBufferSize() + 3) / 4 + 4);
    Single* rows = work.data();
    Single* spectrum = rows + D;
    Single* block = spectrum + D;

    const Int32 half = FFFTLength / 2, bins = half + 1;
    const Single levelScale = 10.0f / FDBRange;
    const Int64 centre = Int64(First) + Round(N * 0.5);
    PrepareWindows(std::max(2 * FResolution, Round(2.0 * N)), Span);
    // The plain path sums its frames, so Frames in the divisor makes the sum a mean; silent frames
    // count as zero.
    const Single gain = Single(FVisualGain * 172.265625 / (Frames * FSample->SampleRate));
    const bool weighting = Int32(FWeighting.size()) == bins;
    TWAVView mapping;
    auto centreOf = [&](Int32 i) { return SatInt32(centre + Offsets[size_t(i)]); };

    if (!FEnhancedFrequency) {
        bool silent = true;
        for (Int32 i = 0; i < Frames; ++i) {
            // Later frames go through the rows buffer, free until the rows are made.
            Single* target = i == 0 ? spectrum : rows;
            const bool s = ReadFrameSpectrum(centreOf(i), target, block, mapping);
            if (!s && i > 0) ippsAdd_32f_I(rows, spectrum, bins);
            silent = silent && s;
        }
        if (silent) {
            // Zero bits are 0.0f, the level at -FDBRange dB. In a block with sound an empty row
            // falls lower, at 1 - 140 / 96 = -0.46 for a range of 96.
            ippsZero_32s(reinterpret_cast<Ipp32s*>(Levels), RowCount);
            mapping.Release();
            return;
        }
        if (weighting) ippsMul_32f_I(FWeighting.data(), spectrum, bins);
        // Edges are capped at half + 2, so Hi can reach bins + 1, past the last real bin.
        spectrum[bins] = spectrum[bins + 1] = 0; // the top band's edge bins
        for (Int32 i = 0; i < RowCount; ++i) {
            const TSpecLineProp& e = FBandTable[size_t(RowCount - 1 - i)];
            Single v = spectrum[e.Lo] * e.WLo + spectrum[e.Hi] * e.WHi;
            if (e.Count > 0) {
                Single sum = 0;
                ippsSum_32f(spectrum + e.Lo + 1, e.Count, &sum, ippAlgHintFast);
                v += e.WMid * sum;
            }
            Levels[i] = v;
        }
    } else {
        // Cells 4 .. RowCount + 3 are the rows; positions beyond either end
        // land in the spare cells around them.
        ippsZero_32f(rows, D);
        const Int32 L = RowCount - 1;
        Single* freq = spectrum + bins;
        for (Int32 i = 0; i < Frames; ++i) {
            if (ReadFrameSpectrum(centreOf(i), spectrum, block, mapping)) continue;
            if (weighting) ippsMul_32f_I(FWeighting.data(), spectrum, bins);
            // The audio block is free once the frame is transformed, so it serves as scratch here
            // and as the cell indices below; the next read fills it again.
            if (FFreqAxis)
                FFreqAxis->MapRange(freq, block, block + bins, bins, Single(FFreqAxis->MaxFreq / half), Single(L));
            else
                ippsMulC_32f_I(Single(L) / Single(half), freq, bins);
            ippsAddC_32f_I(4.0f, freq, bins);
            ippsThreshold_LT_32f_I(freq, bins, 0.0f);
            ippsThreshold_GT_32f_I(freq, bins, Single(L + 5));
            Int32* cell = reinterpret_cast<Int32*>(block);
            ippsConvert_32f32s_Sfs(freq, reinterpret_cast<Ipp32s*>(cell), bins, ippRndZero, 0);
            for (Int32 j = 1; j <= half; ++j) { // DC is left out
                // Cells 1 to 3 and those from L + 5 up are spare, so a bin outside the row range
                // cannot touch a row or leave the buffer.
                const Int32 r = std::clamp(cell[j], 1, L + 5);
                SpreadPeak4(rows, r, freq[j] - Single(r), spectrum[j]);
            }
        }
        std::copy(rows + 4, rows + 4 + RowCount, Levels);
    }
    ippsMulC_32f_I(gain, Levels, RowCount);
    // Must precede the logarithm, which has no finite value at zero.
    ippsThreshold_LT_32f_I(Levels, RowCount, LevelFloor);
    // Broken input (NaN, infinities) reads as the floor rather than a level
    // no palette index can hold.
    for (Int32 i = 0; i < RowCount; ++i)
        if (!std::isfinite(Levels[i])) Levels[i] = LevelFloor;
    ippsLog10_32f_A11(Levels, Levels, RowCount);
    // Power 1 gives 1.0; with a range of 96, -48 dB gives 0.5.
    ippsMulC_32f_I(levelScale, Levels, RowCount);
    ippsAddC_32f_I(1.0f, Levels, RowCount);
    mapping.Release();
}

void THQWAVScope::DrawSpectrogram(TDIB* Target, const TRect& R) {
    if (!FSample || FSample->Length <= 0 || !FFFTBank || FFFTLength <= 0 || !Target || !Target->CanDrawPixels())
        return;
    TRect clip = Target->GetClipRect();
    const TRect area{std::max(R.Left, clip.Left), std::max(R.Top, clip.Top), std::min(R.Right, clip.Right),
                     std::min(R.Bottom, clip.Bottom)};
    const Int32 rowsCount = R.Bottom - R.Top;
    if (area.Left >= area.Right || area.Top >= area.Bottom || rowsCount <= 0) return;
    // The scale comes from R and not the clipped area, so a partial redraw computes the same
    // columns as a full one.
    const Double spp = Double(FSample->Length) / (R.Right - R.Left);
    const Int32 maxFrames = std::max(FAveragingSpan / FFFTLength, 1);
    const Int32 frames = std::clamp(Round(3 * spp / FFFTLength + 0.5), 1, maxFrames);
    const Int32 N = std::max(Round(spp), 1);
    std::vector<Int32> offsets(static_cast<size_t>(frames));
    // Centres of equal slices of the column: 960 frames per pixel and four FFTs give -360, -120,
    // 120 and 360.
    for (Int32 i = 0; i < frames; ++i) offsets[size_t(i)] = Round(((i + 0.5) / frames - 0.5) * spp);
    const Int32 top = Int32(FPalette.size()) - 1;
    // Without a palette level 1.0 is grey 200, leaving room up to 255 for louder rows.
    const Single indexScale = top > 0 ? Single(top) : 200.0f;
    std::vector<Single> levels(static_cast<size_t>(rowsCount));
    for (Int32 x = area.Left; x < area.Right; ++x) {
        const Int32 first = SatInt32(Int64(std::floor((x - R.Left) * spp)));
        AnalyzeBlock(first, N, N, frames, offsets, levels.data(), rowsCount);
        for (Int32 y = area.Top; y < area.Bottom; ++y) {
            const Single level = levels[size_t(R.Bottom - 1 - y)]; // row 0 at the bottom
            const Int32 i = std::clamp(Round(level * indexScale), 0, top > 0 ? top : 255);
            const Cardinal c = top > 0 ? FPalette[size_t(i)] : 0xFF000000u | Cardinal(i) * 0x010101u;
            Target->PlotPixel(x, y, c);
        }
    }
}
