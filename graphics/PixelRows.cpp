// portable: row routines under the bitmap fills, blends, gradients and glows.
#include "PixelRows.h"

#include "IppEntries.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <emmintrin.h>

namespace {

// The cast to Word drops the lanes above the wanted one, so i must stay in 0..3. For PackLanes(1,
// 2, 3, 4), i = 2 shifts by 32 and gives 3.
inline Word Lane(UInt64 lanes, int i) {
    return static_cast<Word>(lanes >> (16 * i));
}

inline const Byte* Advance(const void* p, Int64 by) {
    return static_cast<const Byte*>(p) + by;
}
inline Byte* Advance(void* p, Int64 by) {
    return static_cast<Byte*>(p) + by;
}

// Calls Row (source row, destination row) for each of Height rows.
template <typename RowFn>
void EachRow(const void* Src, void* Dst, Int32 Height, Int32 SrcStride, Int32 DstStride, RowFn Row) {
    // The row number is widened before the multiply, since a row offset can pass 32 bits: row
    // 40000 at a stride of 80000 starts at byte 3200000000. A negative stride walks up through
    // memory, and a Height of 0 or less calls Row not once.
    for (Int32 y = 0; y < Height; ++y) Row(Advance(Src, Int64(y) * SrcStride), Advance(Dst, Int64(y) * DstStride));
}

inline __m128i Load64(const Byte* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
inline void Store64(Byte* p, __m128i v) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
}
inline __m128i Load128(const Byte* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store128(Byte* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Broadcasts the alpha lane (3 of each pixel) across its pixel's four lanes.
inline __m128i SpreadAlpha(__m128i px16) {
    // Each shuffle touches only one half of the register and copies the other through, so it takes
    // both to cover the two pixels.
    __m128i lo = _mm_shufflelo_epi16(px16, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_shufflehi_epi16(lo, _MM_SHUFFLE(3, 3, 3, 3));
}

// Two pixels widened to 16-bit lanes: over-blend of s onto d.
inline __m128i Over16(__m128i s, __m128i d) {
    const __m128i c255 = _mm_set1_epi16(255);
    const __m128i one = _mm_set1_epi16(1);
    __m128i ia = _mm_sub_epi16(c255, SpreadAlpha(s));
    // The product is at most 256 * 255 = 65280, so it fits an unsigned lane and needs the logical
    // shift. The + 1 makes a clear source return d exactly: 201 * 255 >> 8 = 200. With d = 200 and
    // alpha 128 the term is 201 * 127 >> 8 = 99.
    __m128i t = _mm_srli_epi16(_mm_mullo_epi16(_mm_add_epi16(d, one), ia), 8);
    // The sum can reach 510 when s is not properly premultiplied; it is left unlimited here
    // because the pack in ForRows brings it down to 255.
    return _mm_add_epi16(s, t);
}

// Opacity arguments outside 0..256 would overflow the 16-bit lanes.
inline Int32 ClampOpacity(Int32 op) {
    return std::clamp(op, 0, 256);
}

// Runs a kernel on two pixels widened to 16-bit lanes over every row, four
// pixels a step, then two, then the odd last pixel through the same kernel.
template <typename Kernel>
void ForRows(const void* Src, void* Dst, Int32 Width, Int32 Height, Int32 SrcStride, Int32 DstStride,
             Kernel k) {
    const __m128i zero = _mm_setzero_si128();
    for (Int32 y = 0; y < Height; ++y) {
        const Byte* s = Advance(Src, Int64(y) * SrcStride);
        Byte* d = Advance(Dst, Int64(y) * DstStride);
        Int32 x = 0;
        for (; x + 4 <= Width; x += 4) {
            // Source and destination are both loaded before the store, so the two may be the same
            // row. The kernel sees each byte as a lane of 0..255.
            __m128i sv = Load128(s + 4 * x), dv = Load128(d + 4 * x);
            __m128i lo = k(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
            __m128i hi = k(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
            // This pack is the final clamp for each kernel: it reads the lanes as signed, turning
            // negative ones into 0 and those above 255 into 255. A kernel may therefore return any
            // signed 16-bit value, but one of 32768 or more would come out as 0.
            Store128(d + 4 * x, _mm_packus_epi16(lo, hi));
        }
        // Fewer than four pixels are left, so this runs at most once. The 64-bit load and store
        // touch exactly two pixels and never reach past the row.
        for (; x + 2 <= Width; x += 2) {
            __m128i r =
                k(_mm_unpacklo_epi8(Load64(s + 4 * x), zero), _mm_unpacklo_epi8(Load64(d + 4 * x), zero));
            Store64(d + 4 * x, _mm_packus_epi16(r, zero));
        }
        // The last pixel passes through 4-byte copies, again to stay inside the row. The kernel
        // also works on an empty second pixel, whose result is dropped.
        if (x < Width) {
            Cardinal sp, dp;
            std::memcpy(&sp, s + 4 * x, 4);
            std::memcpy(&dp, d + 4 * x, 4);
            __m128i r = k(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(sp)), zero),
                          _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(dp)), zero));
            dp = Cardinal(_mm_cvtsi128_si32(_mm_packus_epi16(r, zero)));
            std::memcpy(d + 4 * x, &dp, 4);
        }
    }
}

} // namespace

void BlendRows(const void* Src, void* Dst, Int32 Width, Int32 Height, Int32 SrcStride, Int32 DstStride) {
    ForRows(Src, Dst, Width, Height, SrcStride, DstStride, [](__m128i s, __m128i d) { return Over16(s, d); });
}

void BlendRowsOpacity(const void* Src, void* Dst, Int32 Width, Int32 Height, Int32 SrcStride, Int32 DstStride,
                      Int32 Opacity) {
    // (s * 16) * (Opacity * 16), upper 16 bits = floor(s * Opacity / 256)
    const __m128i op16 = _mm_set1_epi16(static_cast<Int16>(ClampOpacity(Opacity) * 16));
    // The source is scaled before the over-blend, alpha with the colours, so a fainter source also
    // hides less of the destination. Splitting the factor 256 into 16 * 16 keeps both operands
    // small, at most 4080 and 4096. For s = 200 and Opacity 128: 3200 * 2048 >> 16 = 100.
    ForRows(Src, Dst, Width, Height, SrcStride, DstStride,
            [op16](__m128i s, __m128i d) { return Over16(_mm_mulhi_epu16(_mm_slli_epi16(s, 4), op16), d); });
}

void LerpRows(const void* Src, void* Dst, Int32 Width, Int32 Height, Int32 SrcStride, Int32 DstStride,
              Int32 Opacity) {
    // (s - d) * 16 times Opacity * 16, signed upper 16 bits = floor((s - d) * Opacity / 256)
    const __m128i op16 = _mm_set1_epi16(static_cast<Int16>(ClampOpacity(Opacity) * 16));
    // The difference may be negative, hence the signed multiply: s = 100, d = 200, Opacity 64
    // gives -1600 * 1024 >> 16 = -25, so 175. Opacity 0 keeps d and 256 gives exactly s. The floor
    // favours the lower side: at Opacity 128 a difference of -1 moves d by -1, while +1 leaves it
    // alone.
    ForRows(Src, Dst, Width, Height, SrcStride, DstStride, [op16](__m128i s, __m128i d) {
        return _mm_add_epi16(d, _mm_mulhi_epi16(_mm_slli_epi16(_mm_subs_epi16(s, d), 4), op16));
    });
}

namespace {

// Lanes of 0xFFFFFFFF where the pixel is opaque.
inline __m128i OpaqueMask(__m128i v) {
    // Filling the three colour bytes with ones makes a lane equal to -1 just when its alpha is 255
    // too.
    return _mm_cmpeq_epi32(_mm_or_si128(v, _mm_set1_epi32(0x00FFFFFF)), _mm_set1_epi32(-1));
}
inline bool OpaqueOrClear(Cardinal p) {
    // Alpha is the top byte, so the unsigned compare tests it alone. A pixel with alpha 0 but some
    // colour is neither opaque nor clear, because blending would still add that colour.
    return p >= 0xFF000000u || p == 0;
}
// Four pixels, a bit each, set where the pixel is opaque or clear.
inline int OpaqueOrClearBits(const Byte* p) {
    const __m128i v = Load128(p);
    // Bit 0 stands for the leftmost of the four pixels, and 15 means that all four qualify.
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(OpaqueMask(v), _mm_cmpeq_epi32(v, _mm_setzero_si128()))));
}
inline Cardinal PixelAt(const Byte* row, Int32 x) {
    Cardinal v;
    std::memcpy(&v, row + 4 * Int64(x), 4);
    return v;
}

} // namespace

void FindMixedColumns(const void* Src, Int32 Width, Int32 Height, Int32 Stride, Int32& First, Int32& Last) {
    // Each row only needs looking at outside the range found so far.
    Int32 first = Width, last = 0;
    // The range starts inverted, first at Width and last at 0, so the first row is searched from
    // both sides. Once the range spans the full width no later row can widen it and the loop ends.
    for (Int32 y = 0; y < Height && !(first == 0 && last == Width); ++y) {
        const Byte* row = Advance(Src, Int64(y) * Stride);
        Int32 x = 0;
        const Int32 leftEnd = std::min(first, Width);
        // Whole groups of four are skipped while they hold nothing mixed; the loop after it then
        // finds the exact pixel within the group that stopped this one, or finishes a short
        // remainder.
        for (; x + 4 <= leftEnd && OpaqueOrClearBits(row + 4 * x) == 15; x += 4) {}
        for (; x < leftEnd && OpaqueOrClear(PixelAt(row, x)); ++x) {}
        if (x < leftEnd) first = x;
        Int32 r = Width;
        // The scan from the right need not go below the known end, nor below first, where a mixed
        // pixel is already known. With Width 10 and a range of [5, 6), a row mixed at 2 and 8
        // moves first to 2, then stops with r = 9, giving [2, 9).
        const Int32 rightEnd = std::max(last, first);
        for (; r - 4 >= rightEnd && OpaqueOrClearBits(row + 4 * (r - 4)) == 15; r -= 4) {}
        for (; r > rightEnd && OpaqueOrClear(PixelAt(row, r - 1)); --r) {}
        // r is one past the mixed pixel that stopped the scan, which makes last an exclusive end.
        // A row that lowers first from Width also sets last here, so a found range is never empty.
        if (r > rightEnd) last = r;
    }
    // When no mixed pixel turned up, first is still Width and last still 0; callers get 0, 0
    // instead.
    if (first >= last) first = last = 0;
    First = first;
    Last = last;
}

void CopyOpaquePixels(const void* Src, void* Dst, Int32 Width, Int32 Height, Int32 SrcStride, Int32 DstStride) {
    EachRow(Src, Dst, Height, SrcStride, DstStride, [Width](const Byte* s, Byte* d) {
        Int32 x = 0;
        for (; x + 4 <= Width; x += 4) {
            const __m128i sv = Load128(s + 4 * x);
            const __m128i m = OpaqueMask(sv);
            const int bits = _mm_movemask_ps(_mm_castsi128_ps(m));
            // An all-opaque group is stored without reading the destination, and a group with no
            // opaque pixel is not written at all. Otherwise the mask takes opaque pixels from the
            // source and the rest from the destination.
            if (bits == 15) Store128(d + 4 * x, sv);
            else if (bits != 0)
                Store128(d + 4 * x, _mm_or_si128(_mm_and_si128(m, sv), _mm_andnot_si128(m, Load128(d + 4 * x))));
        }
        for (; x < Width; ++x) {
            const Cardinal v = PixelAt(s, x);
            if (v >= 0xFF000000u) std::memcpy(d + 4 * x, &v, 4);
        }
    });
}

Cardinal BlendPixelTable(Cardinal Src, Cardinal Dst, const Byte* Table, Int32 Overflow) {
    // The table has 256 rows of 256 bytes, one row per source alpha, so 65536 bytes must be
    // readable.
    const Byte* t = Table + 256 * (Src >> 24);
    Cardinal r = 0, spill = 0;
    for (int c = 0; c < 4; ++c) {
        // The bytes go from lowest to highest because a spilled bit moves upward. For s = 200 and
        // a table value of 100 the sum is 300: Saturate gives 255, Wrap 44, and Spill 44 with the
        // lowest bit of the next byte set.
        const Cardinal sum = ((Src >> (8 * c)) & 255) + t[(Dst >> (8 * c)) & 255];
        Cardinal b = sum & 255;
        if (Overflow == boSaturate) b = std::min<Cardinal>(sum, 255);
        else if (Overflow == boSpill) b |= spill;
        // The sum is at most 510, so this is 0 or 1. It is merged by OR, not added: a next byte
        // that is already odd does not change, and no further carry arises.
        spill = sum >> 8;
        r |= b << (8 * c);
    }
    return r;
}

void BlendRowsTable(const void* Src, void* Dst, Int32 Width, Int32 Height, Int32 SrcStride, Int32 DstStride,
                    const Byte* Table, Int32 Overflow) {
    EachRow(Src, Dst, Height, SrcStride, DstStride, [=](const Byte* s, Byte* d) {
        for (Int32 x = 0; x < Width; ++x) {
            const Cardinal r = BlendPixelTable(PixelAt(s, x), PixelAt(d, x), Table, Overflow);
            std::memcpy(d + 4 * x, &r, 4);
        }
    });
}

Byte RoundedBlendTerm(Int32 Alpha, Int32 Dst) {
    // Adding 127 before dividing by 255 rounds to the nearest value; 255 is odd, so there are no
    // ties. Alpha 128 and Dst 200 give (25400 + 127) / 255 = 100. Alpha 0 returns Dst and alpha
    // 255 returns 0. Both arguments must lie in 0..255 for the result to fit a byte.
    return static_cast<Byte>((Dst * (255 - Alpha) + 127) / 255);
}

namespace {

// Four pixels: s + (d * (255 - a) + 127) div 255 per byte, worked as the
// blue-red and green-alpha halves of each pixel in 16-bit lanes, the sums (at
// most 510) resolved as Overflow says.
template <Int32 Overflow> inline __m128i OverRounded(__m128i s, __m128i d) {
    const __m128i low = _mm_set1_epi32(0x00FF00FF);
    const __m128i ia = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(s, 24));
    // The inverse alpha is copied into both 16-bit halves of its pixel, so a single multiply
    // serves two colour bytes at once.
    const __m128i ia2 = _mm_or_si128(ia, _mm_slli_epi32(ia, 16));
    // -32639 is the signed spelling of the 16-bit pattern 32897, which the unsigned multiply below
    // reads as such.
    const __m128i c127 = _mm_set1_epi16(127), k = _mm_set1_epi16(-32639);
    // x div 255 = (x * 32897) >> 23 for every 16-bit x
    auto term = [&](__m128i half) {
        // The largest value is 255 * 255 + 127 = 65152, so the low 16 bits of the product hold all
        // of it.
        const __m128i x = _mm_add_epi16(_mm_mullo_epi16(half, ia2), c127);
        // Taking the upper half is a shift by 16; the 7 more make up the 23 of the formula.
        return _mm_srli_epi16(_mm_mulhi_epu16(x, k), 7);
    };
    __m128i br = _mm_add_epi16(_mm_and_si128(s, low), term(_mm_and_si128(d, low)));
    __m128i ga = _mm_add_epi16(_mm_and_si128(_mm_srli_epi32(s, 8), low), term(_mm_and_si128(_mm_srli_epi32(d, 8), low)));
    // Each sum has to be settled before the halves are joined, since a ninth bit left in place
    // would land in the neighbouring byte. That is wanted for boSpill only, so it has no branch
    // here.
    if constexpr (Overflow == boSaturate) {
        br = _mm_min_epi16(br, _mm_set1_epi16(255));
        ga = _mm_min_epi16(ga, _mm_set1_epi16(255));
    } else if constexpr (Overflow == boWrap) {
        br = _mm_and_si128(br, low);
        ga = _mm_and_si128(ga, low);
    }
    // Spill: a ninth bit lands on the next byte's lowest; alpha's leaves the pixel.
    return _mm_or_si128(br, _mm_slli_epi32(ga, 8));
}

template <Int32 Overflow>
void RoundedRows(const void* Src, void* Dst, Int32 Width, Int32 Height, Int32 SrcStride, Int32 DstStride) {
    EachRow(Src, Dst, Height, SrcStride, DstStride, [Width](const Byte* s, Byte* d) {
        Int32 x = 0;
        for (; x + 4 <= Width; x += 4) {
            const __m128i sv = Load128(s + 4 * x);
            // Runs of clear or of opaque pixels are common: those come out
            // as the ground and as the pixels themselves.
            const int opaque = _mm_movemask_ps(_mm_castsi128_ps(OpaqueMask(sv)));
            // The shortcuts agree with the full arithmetic: at alpha 255 the destination term is
            // 127 div 255 = 0, leaving s, and for a clear pixel the term is d itself, so skipping
            // the store changes nothing.
            if (opaque == 15) Store128(d + 4 * x, sv);
            else if (_mm_movemask_epi8(_mm_cmpeq_epi32(sv, _mm_setzero_si128())) != 0xFFFF)
                Store128(d + 4 * x, OverRounded<Overflow>(sv, Load128(d + 4 * x)));
        }
        // The last one to three pixels are worked in zero-filled 16-byte buffers, so neither row
        // is read or written past its end. Only n bytes go back; the results of the padding are
        // dropped.
        if (x < Width) {
            alignas(16) Byte sp[16] = {}, dp[16] = {};
            const size_t n = 4 * size_t(Width - x);
            std::memcpy(sp, s + 4 * x, n);
            std::memcpy(dp, d + 4 * x, n);
            Store128(dp, OverRounded<Overflow>(Load128(sp), Load128(dp)));
            std::memcpy(d + 4 * x, dp, n);
        }
    });
}

} // namespace

void BlendRowsRounded(const void* Src, void* Dst, Int32 Width, Int32 Height, Int32 SrcStride, Int32 DstStride,
                      Int32 Overflow) {
    // The rule is settled once for the rectangle and becomes a template argument, so the pixel
    // loops carry no test for it. Any value other than boSaturate and boWrap is handled as
    // boSpill.
    if (Overflow == boSaturate) RoundedRows<boSaturate>(Src, Dst, Width, Height, SrcStride, DstStride);
    else if (Overflow == boWrap) RoundedRows<boWrap>(Src, Dst, Width, Height, SrcStride, DstStride);
    else RoundedRows<boSpill>(Src, Dst, Width, Height, SrcStride, DstStride);
}

void FillBlendRow24(const void* Src, void* Dst, Int32 Count, UInt64 Add, UInt64 Mul) {
    const Byte* s = static_cast<const Byte*>(Src);
    Byte* d = static_cast<Byte*>(Dst);
    // Count is in pixels of three bytes, so lane 3 of Add and Mul goes unused. Add comes after the
    // shift, in whole byte steps: a byte of 200 with Mul 128 and Add 10 gives 100 + 10 = 110.
    for (Int32 i = 0; i < 3 * Count; i += 3)
        for (int c = 0; c < 3; ++c)
            d[i + c] =
                static_cast<Byte>(std::min<Int32>(255, ((s[i + c] * Lane(Mul, c)) >> 8) + Lane(Add, c)));
}

void FillBlendRow32(const void* Src, void* Dst, Int32 Count, UInt64 Add, UInt64 Mul) {
    const Byte* s = static_cast<const Byte*>(Src);
    Byte* d = static_cast<Byte*>(Dst);
    const __m128i zero = _mm_setzero_si128();
    const __m128i mul = _mm_set1_epi64x(static_cast<long long>(Mul));
    const __m128i add = _mm_set1_epi64x(static_cast<long long>(Add));
    Int32 i = 0;
    for (; i + 4 <= Count; i += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        // Add comes before the shift here, so it counts in 1/256 of a byte step, unlike the 24-bit
        // fill: 200 with Mul 128 needs Add 2560 to reach (25600 + 2560) >> 8 = 110. Overflow wraps
        // at 16 bits, and after the shift a lane is at most 255, so the pack never limits
        // anything.
        __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), mul), add), 8);
        __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), mul), add), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), _mm_packus_epi16(lo, hi));
    }
    // The mask with 0xFFFF repeats the 16-bit wrap of the vector loop; without it the last pixels
    // of a row could differ from the others.
    for (; i < Count; ++i)
        for (int c = 0; c < 4; ++c)
            d[4 * i + c] = static_cast<Byte>(((s[4 * i + c] * Lane(Mul, c) + Lane(Add, c)) & 0xFFFF) >> 8);
}

namespace {

// min(255, (b * f) >> 8) for 16 bytes, f the 16-bit lanes of one pixel pair.
// (b << 8) * f, upper 16 bits = (b * f) >> 8, which reaches 65280; below
// 32768 the signed pack alone holds it to 255, which every factor up to
// SmallFactor keeps it (255 f < 32768 x 256).
constexpr Word SmallFactor = 32896;
// The limit is exact: 255 * 32896 >> 8 = 32767, the largest signed lane, while a factor of 32897
// gives 32768, which the pack would read as negative and turn into 0. Small may be true only when
// all four factors keep to the limit.
template <bool Small>
inline __m128i Scale16(__m128i v, __m128i f) {
    const __m128i zero = _mm_setzero_si128();
    // With zero as the first operand each byte lands in the upper half of its lane, which is the b
    // << 8 of the formula.
    __m128i lo = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, v), f);
    __m128i hi = _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, v), f);
    if constexpr (!Small) {
        const __m128i c255 = _mm_set1_epi16(255);
        // Subtracting whatever exceeds 255 is an unsigned minimum, which SSE2 lacks for 16-bit
        // lanes: 300 - 45 = 255, and 100 - 0 = 100.
        lo = _mm_sub_epi16(lo, _mm_subs_epu16(lo, c255));
        hi = _mm_sub_epi16(hi, _mm_subs_epu16(hi, c255));
    }
    return _mm_packus_epi16(lo, hi);
}

template <bool Small>
void ScaleRow(const Byte* s, Byte* d, Int32 Count, UInt64 Factors) {
    const __m128i f = _mm_set1_epi64x(static_cast<long long>(Factors));
    Int32 i = 0;
    for (; i + 8 <= Count; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), Scale16<Small>(a, f));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i + 16), Scale16<Small>(b, f));
    }
    // At most seven pixels remain, so one group of four is enough before the single ones.
    if (i + 4 <= Count) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), Scale16<Small>(v, f));
        i += 4;
    }
    for (; i < Count; ++i)
        for (int c = 0; c < 4; ++c)
            d[4 * i + c] =
                static_cast<Byte>(std::min<UInt64>(255, (UInt64(s[4 * i + c]) * Lane(Factors, c)) >> 8));
}

void ScaleLanes(const void* Src, void* Dst, Int32 Count, UInt64 Factors) {
    const Byte* s = static_cast<const Byte*>(Src);
    Byte* d = static_cast<Byte*>(Dst);
    bool small = true;
    // One factor above the limit, alpha's included, sends the entire row through the variant with
    // the explicit minimum.
    for (int c = 0; c < 4; ++c) small = small && Lane(Factors, c) <= SmallFactor;
    if (small) ScaleRow<true>(s, d, Count, Factors);
    else ScaleRow<false>(s, d, Count, Factors);
}

} // namespace

void ScaleBytes(const void* Src, void* Dst, Int32 Count, Cardinal Factor) {
    // A factor of 256 leaves bytes unchanged and 128 halves them. The cast keeps only the low 16
    // bits, so 65536 acts as 0.
    const Word f = static_cast<Word>(Factor);
    ScaleLanes(Src, Dst, Count, PackLanes(f, f, f, f));
}

void ScalePixelChannels(const void* Src, void* Dst, Int32 Count, UInt64 Factors) {
    ScaleLanes(Src, Dst, Count, Factors);
}

void FillPixelsSSE(Cardinal* Dst, Cardinal Value, UInt64 Count) {
    const __m128i v = _mm_set1_epi32(static_cast<int>(Value));
    UInt64 i = 0;
    for (; i + 16 <= Count; i += 16) {
        __m128i* p = reinterpret_cast<__m128i*>(Dst + i);
        _mm_storeu_si128(p, v);
        _mm_storeu_si128(p + 1, v);
        _mm_storeu_si128(p + 2, v);
        _mm_storeu_si128(p + 3, v);
    }
    for (; i < Count; ++i)
        Dst[i] = Value;
}

void FillPixelsLib(Cardinal* Dst, Cardinal Value, UInt64 Count) {
    // The entry is a function pointer that can be null, so it is tested on each call and the SSE
    // loop does the work meanwhile.
    if (!ippsSet_32s) {
        // before the primitive library is bound
        FillPixelsSSE(Dst, Value, Count);
        return;
    }
    // The library counts in int: long runs go in pieces.
    constexpr UInt64 piece = UInt64(1) << 30;
    // A piece of 2^30 pixels fits a signed int. A run of 2^31 + 5 pixels takes two full pieces and
    // then one of 5.
    while (Count > 0) {
        const UInt64 n = Count < piece ? Count : piece;
        ippsSet_32s(static_cast<Ipp32s>(Value), reinterpret_cast<Ipp32s*>(Dst), static_cast<int>(n));
        Dst += n;
        Count -= n;
    }
}

// Starting with the SSE version keeps the pointer callable before InitPixelRows has run.
TFillPixelsProc FillPixels = FillPixelsSSE;

void InitPixelRows(bool HaveAvx) {
    FillPixels = HaveAvx ? FillPixelsLib : FillPixelsSSE;
}

// Stride counts bytes, not pixels, hence the byte pointer; a negative one climbs the column.
void FillColumn(Cardinal* Dst, Cardinal Value, Int32 Count, Int32 Stride) {
    Byte* p = reinterpret_cast<Byte*>(Dst);
    for (Int32 i = 0; i < Count; ++i, p += Stride)
        std::memcpy(p, &Value, 4);
}

namespace {

template <typename Op> void PatternOp(const void* Src, void* Dst, Int32 Count, const void* Pattern, Op op) {
    const Byte* s = static_cast<const Byte*>(Src);
    Byte* d = static_cast<Byte*>(Dst);
    // The pattern always starts at its first pixel, whatever column Dst stands for. A row split
    // over several calls keeps its phase only if each piece but the last is a multiple of four
    // pixels long.
    const __m128i pat = _mm_loadu_si128(static_cast<const __m128i*>(Pattern));
    Int32 i = 0;
    for (; i + 4 <= Count; i += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), op(v, pat));
    }
    if (i < Count) {
        // the remainder goes through the same arithmetic on a copy
        alignas(16) Byte tmp[16] = {};
        std::memcpy(tmp, s + 4 * i, 4 * (Count - i));
        __m128i r = op(_mm_load_si128(reinterpret_cast<const __m128i*>(tmp)), pat);
        _mm_store_si128(reinterpret_cast<__m128i*>(tmp), r);
        std::memcpy(d + 4 * i, tmp, 4 * (Count - i));
    }
}

} // namespace

void AddPatternRow(const void* Src, void* Dst, Int32 Count, const void* Pattern) {
    // The addition saturates per byte, alpha included: 250 + 10 stays at 255 instead of wrapping
    // to 4.
    PatternOp(Src, Dst, Count, Pattern, [](__m128i v, __m128i p) { return _mm_adds_epu8(v, p); });
}

void SubPatternRow(const void* Src, void* Dst, Int32 Count, const void* Pattern) {
    // The subtraction stops at 0: 5 - 10 gives 0, not 251.
    PatternOp(Src, Dst, Count, Pattern, [](__m128i v, __m128i p) { return _mm_subs_epu8(v, p); });
}

void PatternRow(const void* Pattern, void* Dst, Int32 Count) {
    const Byte* pat = static_cast<const Byte*>(Pattern);
    Byte* d = static_cast<Byte*>(Dst);
    for (Int32 i = 0; i < Count; ++i)
        std::memcpy(d + 4 * i, pat + 4 * (i & 3), 4);
}

void AddLevelRow(const void* Src, void* Dst, Int32 Count, const Int32* Levels) {
    const Byte* s = static_cast<const Byte*>(Src);
    Byte* d = static_cast<Byte*>(Dst);
    for (Int32 i = 0; i < Count; ++i) {
        // Levels holds one entry per pixel, and the same level goes to all four bytes, alpha too.
        // Negative levels count as 0, so this routine never darkens.
        const Int32 L = std::clamp(Levels[i], 0, 255);
        for (int c = 0; c < 4; ++c)
            d[4 * i + c] = static_cast<Byte>(std::min(255, s[4 * i + c] + L));
    }
}

void ScaleAddDitherRow(const void* Src, void* Dst, Int32 Count, const Single* Factors, const Word* Dither) {
    const Byte* s = static_cast<const Byte*>(Src);
    Byte* d = static_cast<Byte*>(Dst);
    for (Int32 i = 0; i < Count; ++i) {
        // factors are never negative; NaN and negatives give 0 rather than a trap
        const Int32 F = std::clamp(Round(Factors[i]), 0, 32767);
        // Dither holds 16 words, four for each of four pixels, and its phase starts at the first
        // pixel of the call.
        const Word* D = Dither + 4 * (i & 3);
        // A factor of 16384 is unity, as the shifts by 8 and 6 divide by 16384 in all; the dither
        // value counts in 1/64 of a byte step. For a byte of 101 and F = 8192 the middle value is
        // 3232: dither 0 gives 50, dither 32 gives 51.
        for (int c = 0; c < 4; ++c)
            d[4 * i + c] = static_cast<Byte>(std::min(255, (((s[4 * i + c] * F) >> 8) + D[c]) >> 6));
    }
}

void BendRamp(Single* Values, Int32 Count, Single C) {
    for (Int32 i = 0; i < Count; ++i) {
        const Single t = Values[i];
        // The cubic term vanishes at 0 and 1, so the ends of a ramp stay put. C = 0 changes
        // nothing and C = 1 gives the plain cube: 0.5 becomes 0.125.
        Values[i] = (t * t * t - t) * C + t;
    }
}

void GradientRampToTable(const Single* Ramp, Int16* Out, Int32 Count, const Single* Base,
                         const Single* Delta) {
    for (Int32 i = 0; i < Count; ++i)
        for (int c = 0; c < 4; ++c) {
            // A ramp value of 0 gives Base and 1 gives Base + Delta, so Delta is the difference
            // between the end colours, lane by lane.
            const Single v = Base[c] + Ramp[i] * Delta[c];
            Out[4 * i + c] = static_cast<Int16>(std::clamp(Round(v), -32768, 32767));
        }
}

void BuildGradientTable(Int16* Out, Int32 Count, const Single* Base, const Single* Delta, Single Curve,
                        Byte Flags) {
    // The ramp lives in a buffer of 256; fewer than two entries has no step.
    Count = std::clamp(Count, 2, 256);
    Single T[256];
    // Dividing by Count - 1 puts the last entry at 1, so both end colours appear in the table.
    // Count has been limited by now, so Out needs room for at least two entries even if fewer were
    // asked for.
    const Single step = Count == 256 ? Single(1) / Single(255) : Single(1) / Single(Count - 1);
    bool done = false;
    if (Curve != 0 && (Flags & 2)) {
        // Multiplying A by E at each step yields 1 - exp(4 * Curve * t), and dividing by the last
        // entry stretches that to end at 1. With Count 3 and Curve 1, E is about 7.39, the raw
        // values are 0, -6.39 and -53.6, and the ramp is 0, 0.119, 1.
        const Single E = std::exp(Curve * 4 * step);
        Single A = 1;
        for (Int32 i = 0; i < Count; ++i) {
            T[i] = 1 - A;
            A *= E;
        }
        const Single last = T[Count - 1];
        // The last entry is 0 when E rounds to 1, and not finite when a large Curve overflows;
        // dividing by either would ruin the table.
        if (last != 0 && std::isfinite(last)) {
            for (Int32 i = 0; i < Count; ++i)
                T[i] /= last;
            done = true;
        }
        // a bend too small to register falls back to the straight ramp
    }
    if (!done) {
        // A negative curve is the positive bend mirrored: the ramp is reversed, bent by -Curve and
        // reversed back. At the middle, Curve -1 gives 1 - 0.125 = 0.875 where Curve 1 gives
        // 0.125.
        if (Curve < 0 && !(Flags & 2)) {
            for (Int32 i = 0; i < Count; ++i)
                T[i] = 1 - Single(i) * step;
            BendRamp(T, Count, -Curve);
            for (Int32 i = 0; i < Count; ++i)
                T[i] = 1 - T[i];
        } else {
            for (Int32 i = 0; i < Count; ++i)
                T[i] = Single(i) * step;
            // The straight ramp stays as it is for Curve 0, and also when flag 2 is set but its
            // exponential could not be used.
            if (Curve > 0 && !(Flags & 2)) BendRamp(T, Count, Curve);
        }
    }
    // This reshapes the finished ramp, so it must follow the bend. It keeps 0 and 1 in place and
    // turns 0.5 into 2.25 * 0.25 = 0.5625.
    if (Flags & 1)
        for (Int32 i = 0; i < Count; ++i) {
            const Single x = T[i];
            T[i] = (x - 2) * (x - 2) * (x * x);
        }
    GradientRampToTable(T, Out, Count, Base, Delta);
}
