// portable: waveform summaries of a sample: min/max entries at fixed steps,
// extended on append, and range queries over them.
#include "WAV.h"

#include "IppEntries.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Reduces waveforms to pairs of lowest and highest value in 16 bits, where 1.0 is 16384, leaving
// room for peaks up to about twice full scale. RangeMinMax scans frames directly, GetMipMap stores
// its results for fixed steps and extends them as the sample grows, and DrawWaveData joins stored
// entries with direct scans at the edges. FrameMinMax is a quicker route for float samples held in
// memory, giving one pair per frame. A pair travels as one Int32, with the minimum in the low half
// and the maximum in the high half.
inline Int16 Lo(Int32 p) { return Int16(UInt64(Cardinal(p)) & 0xFFFF); }
inline Int16 Hi(Int32 p) { return Int16((Cardinal(p) >> 16) & 0xFFFF); }
// Going through Word keeps a negative minimum from spreading its sign over the maximum: -1 and 2
// give 0x0002FFFF.
inline Int32 Pack(Int16 mn, Int16 mx) { return Int32(Cardinal(Word(mn)) | (Cardinal(Word(mx)) << 16)); }

// Single to summary scale: times 16384, rounded half to even, saturated,
// NaN giving 0. Inside the range, adding and taking away 1.5 * 2^23 rounds
// under the default rounding mode, without a library call per value.
inline Int16 ToSummary(Single v) {
    const Single x = v * 16384.0f;
    if (!(x == x)) return 0;
    if (x >= 32767.0f) return 32767;
    if (x <= -32768.0f) return -32768;
    // Sums stay between 2^23 and 2^24, where neighbouring floats are 1 apart, so the addition
    // itself rounds: 2.5 becomes 2. The brackets matter, and compiler options that let float sums
    // be rearranged would undo this.
    constexpr Single big = 12582912.0f;
    return Int16((x + big) - big);
}

} // namespace

// Returns the minimum of the even and odd positions, then their maximum. For stereo these are left
// and right; for mono the caller merges them.
void MinMax16Pairs(const Int16* s, Int32 N, Int16* Four) {
    // Lanes alternate even and odd positions throughout.
    __m128i mn = _mm_set1_epi16(0x7FFF), mx = _mm_set1_epi16(-32768);
    Int32 i = 0;
    for (; i + 16 <= N; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
        mn = _mm_min_epi16(mn, _mm_min_epi16(a, b));
        mx = _mm_max_epi16(mx, _mm_max_epi16(a, b));
    }
    alignas(16) Int16 lmn[8], lmx[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(lmn), mn);
    _mm_store_si128(reinterpret_cast<__m128i*>(lmx), mx);
    Int16 e0 = lmn[0], o0 = lmn[1], e1 = lmx[0], o1 = lmx[1];
    // Even lanes hold even positions because each step takes 16 values, so the lanes fold together
    // two apart.
    for (int k = 2; k < 8; k += 2) {
        e0 = std::min(e0, lmn[k]);
        o0 = std::min(o0, lmn[k + 1]);
        e1 = std::max(e1, lmx[k]);
        o1 = std::max(o1, lmx[k + 1]);
    }
    for (; i + 2 <= N; i += 2) {
        e0 = std::min(e0, s[i]);
        e1 = std::max(e1, s[i]);
        o0 = std::min(o0, s[i + 1]);
        o1 = std::max(o1, s[i + 1]);
    }
    if (i < N) { // a final odd sample counts for both positions
        e0 = std::min(e0, s[i]);
        e1 = std::max(e1, s[i]);
        o0 = std::min(o0, s[i]);
        o1 = std::max(o1, s[i]);
    }
    // Halving brings 16-bit samples to the summary scale, where full scale is 16384: -32768
    // becomes -16384 and 32767 becomes 16383.
    Four[0] = Int16(e0 >> 1);
    Four[1] = Int16(o0 >> 1);
    Four[2] = Int16(e1 >> 1);
    Four[3] = Int16(o1 >> 1);
}

void MinMax32fPairs(const Single* s, Int32 N, Int16* Four) {
    // The vector lanes start at 16 and -16; fewer samples than one vector
    // step (an oscilloscope column's few frames) go to the pairs at once.
    Single e0 = 16.0f, o0 = 16.0f, e1 = -16.0f, o1 = -16.0f;
    Int32 i = 0;
    if (N >= 8) {
        __m128 mn = _mm_set1_ps(16.0f), mx = _mm_set1_ps(-16.0f);
        for (; i + 8 <= N; i += 8) {
            const __m128 a = _mm_loadu_ps(s + i), b = _mm_loadu_ps(s + i + 4);
            mn = _mm_min_ps(mn, _mm_min_ps(a, b));
            mx = _mm_max_ps(mx, _mm_max_ps(a, b));
        }
        alignas(16) Single lmn[4], lmx[4];
        _mm_store_ps(lmn, mn);
        _mm_store_ps(lmx, mx);
        e0 = std::min(lmn[0], lmn[2]);
        o0 = std::min(lmn[1], lmn[3]);
        e1 = std::max(lmx[0], lmx[2]);
        o1 = std::max(lmx[1], lmx[3]);
    }
    for (; i + 2 <= N; i += 2) {
        e0 = std::min(e0, s[i]);
        e1 = std::max(e1, s[i]);
        o0 = std::min(o0, s[i + 1]);
        o1 = std::max(o1, s[i + 1]);
    }
    // With a single mono sample the odd pair keeps 16 and -16, which saturate to 32767 and -32768
    // and so lose when RangeMinMax merges the pairs.
    if (i < N) { // a final odd sample counts for the even position only
        e0 = std::min(e0, s[i]);
        e1 = std::max(e1, s[i]);
    }
    Four[0] = ToSummary(e0);
    Four[1] = ToSummary(o0);
    Four[2] = ToSummary(e1);
    Four[3] = ToSummary(o1);
}

// Returns false, with nothing written, unless the sample is unmapped float data in one or two
// channels and the frames exist; the caller then needs another way. On success Packed receives
// Count values.
bool FrameMinMax(const TWAVSample* Sample, Int32 First, Int32 Count, Byte ChannelMode, Int32* Packed) {
    const Int32 ch = Sample->Channels;
    if (Sample->SampleFormat != 1 || Sample->Mapping != 0 || !Sample->Data || (ch != 1 && ch != 2) || First < 0 ||
        Count < 0 || Int64(First) + Count > Sample->Length)
        return false;
    const Single* s = static_cast<const Single*>(Sample->FrameAddress(First));
    // The pairs' starting values, and the channels RangeMinMax reads.
    const bool left = ch == 1 || (ChannelMode & 0x80) || ChannelMode != 1;
    const bool right = ch == 2 && ((ChannelMode & 0x80) || ChannelMode == 1);
    // Four frames a step: std::min (m, v) is _mm_min_ps (v, m) and std::max
    // (m, v) is _mm_max_ps (v, m), NaN included, and ToSummary's steps in
    // the same order.
    const __m128 big = _mm_set1_ps(12582912.0f), scale = _mm_set1_ps(16384.0f);
    const __m128 hi = _mm_set1_ps(32767.0f), lo = _mm_set1_ps(-32768.0f);
    auto summary = [&](__m128 v) {
        const __m128 x = _mm_mul_ps(v, scale);
        // Limits after rounding, while the scalar ToSummary limits first; both give the same
        // result, since out-of-range values end at the same bounds.
        const __m128 r = _mm_max_ps(_mm_min_ps(_mm_sub_ps(_mm_add_ps(x, big), big), hi), lo);
        // The mask turns NaN into 0 before the conversion.
        return _mm_cvtps_epi32(_mm_andnot_ps(_mm_cmpunord_ps(x, x), r));
    };
    Int32 i = 0;
    for (; i + 4 <= Count; i += 4, s += 4 * ch) {
        __m128 l, r;
        if (ch == 1) {
            l = r = _mm_loadu_ps(s);
        } else {
            const __m128 a = _mm_loadu_ps(s), b = _mm_loadu_ps(s + 4);
            // Separates interleaved frames: L0 R0 L1 R1 and L2 R2 L3 R3 become L0 L1 L2 L3 here
            // and the four right values below.
            l = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
            r = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        }
        __m128 mn = _mm_set1_ps(16.0f), mx = _mm_set1_ps(-16.0f);
        if (left) {
            // The running value comes second because _mm_min_ps returns its second operand when
            // either is NaN, so a NaN sample is passed over. Swapping the operands would let it
            // through.
            mn = _mm_min_ps(l, mn);
            mx = _mm_max_ps(l, mx);
        }
        if (right) {
            mn = _mm_min_ps(r, mn);
            mx = _mm_max_ps(r, mx);
        }
        // The minimum is masked to 16 bits so that its sign does not overwrite the maximum. Values
        // of -0.5 and 0.5 give 0xE000 and 0x2000, packed as 0x2000E000.
        const __m128i p = _mm_or_si128(_mm_and_si128(summary(mn), _mm_set1_epi32(0xFFFF)),
                                       _mm_slli_epi32(summary(mx), 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Packed + i), p);
    }
    for (; i < Count; ++i, s += ch) {
        Single mn = 16.0f, mx = -16.0f;
        if (left) {
            mn = std::min(mn, s[0]);
            mx = std::max(mx, s[0]);
        }
        if (right) {
            mn = std::min(mn, s[ch - 1]);
            mx = std::max(mx, s[ch - 1]);
        }
        Packed[i] = Pack(ToSummary(mn), ToSummary(mx));
    }
    return true;
}

// On a bad range, an unsupported format or a failed mapping MinMax is left untouched, so callers
// fill it beforehand with 0x7FFF and -32768, a pair that holds no value.
void TWAVSample::RangeMinMax(Int32 First, Int32 Count, Byte ChannelMode, Int16* MinMax) {
    if (Count <= 0 || First < 0 || Int64(First) + Count > Length || SampleFormat > 1) return;
    const void* p = View.Map(this, First, First + Count - 1);
    if (!p) return;
    const Int32 n = Channels == 2 ? Count * 2 : Count;
    Int16 f[4];
    if (SampleFormat == 1)
        MinMax32fPairs(static_cast<const Single*>(p), n, f);
    else
        MinMax16Pairs(static_cast<const Int16*>(p), n, f);
    // Mono, or a mode with the top bit set, merges both positions; mode 1 takes the right channel
    // and other modes the left.
    if (Channels == 1 || (ChannelMode & 0x80)) {
        MinMax[0] = std::min(f[0], f[1]);
        MinMax[1] = std::max(f[2], f[3]);
    } else if (ChannelMode == 1) {
        MinMax[0] = f[1];
        MinMax[1] = f[3];
    } else {
        MinMax[0] = f[0];
        MinMax[1] = f[2];
    }
}

TWAVMipMap* TWAVSample::GetMipMap(Int32 Step, Byte ChannelMode) {
    if (Step <= 0) return nullptr; // no summary has a step of zero frames
    // The mode is kept with its sign, so 0xFF is stored and compared as -1.
    const Int32 mode = Int32(Int8(ChannelMode));
    TWAVMipMap* m = nullptr;
    for (TWAVMipMap& e : MipMaps)
        if (e.Step == Step && e.ChannelMode == mode) {
            m = &e;
            break;
        }
    if (!m) {
        TWAVMipMap e;
        e.Step = Step;
        e.ChannelMode = mode;
        MipMaps.push_back(e);
        m = &MipMaps.back();
    }
    if (m->Covered == Length) return m;
    const bool busy = Mapping != 0;
    if (busy && WAVBeginBusy) WAVBeginBusy();
    // Starts again at the last old entry, which may have covered only part of a step. With Step
    // 100, growing from 250 to 420 frames redoes entry 2 and adds entries 3 and 4.
    Int32 i = std::max(m->Count - 1, 0);
    m->Covered = std::max(Length, 0);
    const Int32 count = Int32((Int64(m->Covered) + Step - 1) / Step);
    if (count == 0) {
        std::free(m->Mins);
        std::free(m->Maxs);
        m->Mins = m->Maxs = nullptr;
    } else {
        void* a = std::realloc(m->Mins, size_t(count) * 2);
        // A failed realloc leaves the old block allocated, so the pointer is replaced only on
        // success; both blocks can then be freed below whichever call failed.
        if (a) m->Mins = static_cast<Int16*>(a);
        void* b = std::realloc(m->Maxs, size_t(count) * 2);
        if (b) m->Maxs = static_cast<Int16*>(b);
        if (!a || !b) { // out of memory: an empty summary, rebuilt on the next request
            std::free(m->Mins);
            std::free(m->Maxs);
            m->Mins = m->Maxs = nullptr;
            m->Count = m->Covered = 0;
            if (busy && WAVEndBusy) WAVEndBusy();
            return m;
        }
    }
    m->Count = count;
    for (; i < count; ++i) {
        const Int32 start = i * Step;
        Int16 mm[2] = {0x7FFF, -32768};
        // The last entry may cover fewer frames than Step, so the count is cut at the covered
        // length.
        RangeMinMax(start, std::min(Step, m->Covered - start), ChannelMode, mm);
        m->Mins[i] = mm[0];
        m->Maxs[i] = mm[1];
    }
    if (busy && WAVEndBusy) WAVEndBusy();
    return m;
}

void TWAVSample::FreeMipMaps() {
    for (TWAVMipMap& e : MipMaps) {
        std::free(e.Mins);
        std::free(e.Maxs);
    }
    MipMaps.clear();
}

// Merges the range into Packed and does not reset it, so the caller must give it a starting value.
// A range without existing frames leaves it as it was.
void DrawWaveData(TWAVSample* Sample, Int32 First, Int32 Count, Byte ChannelMode, Int32& Packed,
                  TWAVMipMap* MipMap, bool Coarse) {
    if (First < 0) { // frames before the start do not exist
        Count = Int32(std::max<Int64>(Int64(Count) + First, 0));
        First = 0;
    }
    if (Int64(First) + Count > Sample->Length) Count = Sample->Length - First;
    if (Count <= 0) return;
    auto exact = [&](Int32 from, Int32 to) { // frames from .. to - 1
        if (to <= from) return;
        Int16 mm[2] = {0x7FFF, -32768};
        Sample->RangeMinMax(from, to - from, ChannelMode, mm);
        MergeMinMax(Packed, Pack(mm[0], mm[1]));
    };
    const Int32 E = First + Count;
    if (!MipMap || MipMap->Step <= 0) {
        exact(First, E);
        return;
    }
    const Int32 S = MipMap->Step;
    Int32 a, b;
    if (Coarse) {
        // Coarse takes every entry that touches the range, so frames up to a step outside it may
        // count, but no samples are read.
        a = First / S;
        b = Int32(std::min<Int64>(MipMap->Count, (Int64(E) + S - 1) / S)) - 1;
    } else {
        // Uses only entries lying wholly inside and scans the rest. With S 100 and frames 50 to
        // 249, entry 1 is used and 50..99 and 200..249 are scanned.
        a = Int32((Int64(First) + S - 1) / S);
        b = std::min(MipMap->Count, E / S) - 1;
        exact(First, Int32(std::min<Int64>(E, Int64(a) * S)));
        // Also covers frames past the end of a summary that is shorter than the sample. When no
        // entry fits, the scans may overlap, which does not change a minimum or maximum.
        exact(Int32(std::max<Int64>(First, (Int64(b) + 1) * S)), E);
    }
    if (b < a) return;
    Int16 mn = 0, mx = 0;
    ippsMin_16s(MipMap->Mins + a, b - a + 1, &mn);
    ippsMax_16s(MipMap->Maxs + a, b - a + 1, &mx);
    MergeMinMax(Packed, Pack(mn, mx));
}
