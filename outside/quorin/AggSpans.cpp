// portable: the solid-colour span composites of the vector renderer, with SSE2 and AVX2 paths.
#include "AggSpans.h"

#include <emmintrin.h>
#include <immintrin.h>

namespace agg {

namespace {

// All 16-bit lanes below hold a byte times at most 256 plus 128, or a byte
// times at most 255 plus its rounding: never above 65535, so the low half of
// each product is the whole product.

// The quotient by 255, rounded, of a product P: (t + (t >> 8)) >> 8 with t = P + 128.
inline __m128i Div255(__m128i P) {
    const __m128i t = _mm_add_epi16(P, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Colour (two pixels of 16-bit lanes) scaled by the coverage lanes K.
inline __m128i Scale(__m128i C16, __m128i K) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(C16, K), _mm_set1_epi16(128)), 8);
}

// The alpha lane of each pixel in all four of its lanes.
inline __m128i SpreadAlpha(__m128i V) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(V, 0xFF), 0xFF); }

// Two pixels of 16-bit lanes: s + (d * inv) / 255.
inline __m128i Over(__m128i D16, __m128i S, __m128i Inv) { return _mm_add_epi16(S, Div255(_mm_mullo_epi16(D16, Inv))); }

// One pixel in the low four lanes: the remainder of a span, with the same
// steps as the wider ones.
inline void OverOne(Cardinal* P, __m128i S, __m128i Inv) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(*P)), zero);
    *P = Cardinal(_mm_cvtsi128_si32(_mm_packus_epi16(Over(d, S, Inv), zero)));
}
inline void BlendOne(Cardinal* P, __m128i C16, int K) {
    const __m128i s = Scale(C16, _mm_set1_epi16(short(K)));
    OverOne(P, s, _mm_sub_epi16(_mm_set1_epi16(255), SpreadAlpha(s)));
}

// Four pixels at their own coverages.
inline void BlendFour(Cardinal* Dst, const Word* Cov, __m128i C16) {
    const __m128i zero = _mm_setzero_si128(), c255 = _mm_set1_epi16(255);
    const __m128i k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(Cov));
    const __m128i kk = _mm_unpacklo_epi16(k, k);
    const __m128i k01 = _mm_unpacklo_epi32(kk, kk), k23 = _mm_unpackhi_epi32(kk, kk);
    const __m128i s01 = Scale(C16, k01), s23 = Scale(C16, k23);
    const __m128i i01 = _mm_sub_epi16(c255, SpreadAlpha(s01)), i23 = _mm_sub_epi16(c255, SpreadAlpha(s23));
    __m128i* p = reinterpret_cast<__m128i*>(Dst);
    const __m128i d = _mm_loadu_si128(p);
    const __m128i lo = Over(_mm_unpacklo_epi8(d, zero), s01, i01);
    const __m128i hi = Over(_mm_unpackhi_epi8(d, zero), s23, i23);
    _mm_storeu_si128(p, _mm_packus_epi16(lo, hi));
}


void BlendCoveredSSE2(Cardinal* Dst, int Count, Cardinal Color, const Word* Cov) {
    const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(Color)), _mm_setzero_si128());
    int i = 0;
    for (; i + 4 <= Count; i += 4) BlendFour(Dst + i, Cov + i, c16);
    for (; i < Count; ++i)
        if (Cov[i]) BlendOne(Dst + i, c16, Cov[i]);
}

void BlendRunSSE2(Cardinal* Dst, int Count, Cardinal Color, int K) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i s = Scale(_mm_unpacklo_epi8(_mm_set1_epi32(int(Color)), zero), _mm_set1_epi16(Word(K)));
    const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), SpreadAlpha(s));
    int i = 0;
    for (; i + 8 <= Count; i += 8) {
        __m128i* p = reinterpret_cast<__m128i*>(Dst + i);
        const __m128i a = _mm_loadu_si128(p), b = _mm_loadu_si128(p + 1);
        _mm_storeu_si128(p, _mm_packus_epi16(Over(_mm_unpacklo_epi8(a, zero), s, inv),
                                             Over(_mm_unpackhi_epi8(a, zero), s, inv)));
        _mm_storeu_si128(p + 1, _mm_packus_epi16(Over(_mm_unpacklo_epi8(b, zero), s, inv),
                                                 Over(_mm_unpackhi_epi8(b, zero), s, inv)));
    }
    for (; i < Count; ++i) OverOne(Dst + i, s, inv);
}

void FillSSE2(Cardinal* Dst, int Count, Cardinal Value) {
    const __m128i v = _mm_set1_epi32(int(Value));
    int i = 0;
    for (; i + 16 <= Count; i += 16) {
        __m128i* p = reinterpret_cast<__m128i*>(Dst + i);
        _mm_storeu_si128(p, v);
        _mm_storeu_si128(p + 1, v);
        _mm_storeu_si128(p + 2, v);
        _mm_storeu_si128(p + 3, v);
    }
    for (; i + 4 <= Count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(Dst + i), v);
    for (; i < Count; ++i) Dst[i] = Value;
}

// The same steps eight pixels wide. The 256-bit unpacks work within each
// 128-bit half, so the low half of a step holds pixels 0, 1, 4, 5 and the
// high half 2, 3, 6, 7; the pack puts them back in order.
#define LC_AVX2 __attribute__((target("avx2")))

LC_AVX2 inline __m256i Div255x(__m256i P) {
    const __m256i t = _mm256_add_epi16(P, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}
LC_AVX2 inline __m256i Scalex(__m256i C16, __m256i K) {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(C16, K), _mm256_set1_epi16(128)), 8);
}
LC_AVX2 inline __m256i SpreadAlphax(__m256i V) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(V, 0xFF), 0xFF);
}
LC_AVX2 inline __m256i Overx(__m256i D16, __m256i S, __m256i Inv) {
    return _mm256_add_epi16(S, Div255x(_mm256_mullo_epi16(D16, Inv)));
}

LC_AVX2 void BlendCoveredAVX2(Cardinal* Dst, int Count, Cardinal Color, const Word* Cov) {
    const __m256i zero = _mm256_setzero_si256(), c255 = _mm256_set1_epi16(255);
    const __m256i c16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(Color)), zero);
    // Coverage words to the lanes of their pixels: pixels 0, 1 | 4, 5 and 2, 3 | 6, 7.
    const __m256i pickLo = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3, //
                                            8, 9, 8, 9, 8, 9, 8, 9, 10, 11, 10, 11, 10, 11, 10, 11);
    const __m256i pickHi = _mm256_setr_epi8(4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7, //
                                            12, 13, 12, 13, 12, 13, 12, 13, 14, 15, 14, 15, 14, 15, 14, 15);
    int i = 0;
    for (; i + 8 <= Count; i += 8) {
        const __m256i k = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Cov + i)));
        const __m256i slo = Scalex(c16, _mm256_shuffle_epi8(k, pickLo));
        const __m256i shi = Scalex(c16, _mm256_shuffle_epi8(k, pickHi));
        const __m256i ilo = _mm256_sub_epi16(c255, SpreadAlphax(slo)), ihi = _mm256_sub_epi16(c255, SpreadAlphax(shi));
        __m256i* p = reinterpret_cast<__m256i*>(Dst + i);
        const __m256i d = _mm256_loadu_si256(p);
        const __m256i lo = Overx(_mm256_unpacklo_epi8(d, zero), slo, ilo);
        const __m256i hi = Overx(_mm256_unpackhi_epi8(d, zero), shi, ihi);
        _mm256_storeu_si256(p, _mm256_packus_epi16(lo, hi));
    }
    if (i + 4 <= Count) {
        BlendFour(Dst + i, Cov + i, _mm256_castsi256_si128(c16));
        i += 4;
    }
    for (; i < Count; ++i)
        if (Cov[i]) BlendOne(Dst + i, _mm256_castsi256_si128(c16), Cov[i]);
}

LC_AVX2 void BlendRunAVX2(Cardinal* Dst, int Count, Cardinal Color, int K) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i s = Scalex(_mm256_unpacklo_epi8(_mm256_set1_epi32(int(Color)), zero), _mm256_set1_epi16(Word(K)));
    const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), SpreadAlphax(s));
    int i = 0;
    for (; i + 16 <= Count; i += 16) {
        __m256i* p = reinterpret_cast<__m256i*>(Dst + i);
        const __m256i a = _mm256_loadu_si256(p), b = _mm256_loadu_si256(p + 1);
        _mm256_storeu_si256(p, _mm256_packus_epi16(Overx(_mm256_unpacklo_epi8(a, zero), s, inv),
                                                   Overx(_mm256_unpackhi_epi8(a, zero), s, inv)));
        _mm256_storeu_si256(p + 1, _mm256_packus_epi16(Overx(_mm256_unpacklo_epi8(b, zero), s, inv),
                                                       Overx(_mm256_unpackhi_epi8(b, zero), s, inv)));
    }
    for (; i + 8 <= Count; i += 8) {
        __m256i* p = reinterpret_cast<__m256i*>(Dst + i);
        const __m256i a = _mm256_loadu_si256(p);
        _mm256_storeu_si256(p, _mm256_packus_epi16(Overx(_mm256_unpacklo_epi8(a, zero), s, inv),
                                                   Overx(_mm256_unpackhi_epi8(a, zero), s, inv)));
    }
    const __m128i s1 = _mm256_castsi256_si128(s), inv1 = _mm256_castsi256_si128(inv);
    for (; i < Count; ++i) OverOne(Dst + i, s1, inv1);
}

LC_AVX2 void FillAVX2(Cardinal* Dst, int Count, Cardinal Value) {
    const __m256i v = _mm256_set1_epi32(int(Value));
    int i = 0;
    for (; i + 32 <= Count; i += 32) {
        __m256i* p = reinterpret_cast<__m256i*>(Dst + i);
        _mm256_storeu_si256(p, v);
        _mm256_storeu_si256(p + 1, v);
        _mm256_storeu_si256(p + 2, v);
        _mm256_storeu_si256(p + 3, v);
    }
    for (; i + 8 <= Count; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(Dst + i), v);
    for (; i < Count; ++i) Dst[i] = Value;
}

#undef LC_AVX2

const TSpanProcs SSE2Procs{BlendCoveredSSE2, BlendRunSSE2, FillSSE2};
const TSpanProcs AVX2Procs{BlendCoveredAVX2, BlendRunAVX2, FillAVX2};

} // namespace

const TSpanProcs& SpanProcsSSE2() { return SSE2Procs; }

namespace {
// Asked once when the library loads, not in function-local statics: their
// guards leave records of the threads library behind at every unload. The
// processor check includes the system's saving of the wide registers.
const bool HaveAVX2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
} // namespace

const TSpanProcs* SpanProcsAVX2() { return HaveAVX2 ? &AVX2Procs : nullptr; }

const TSpanProcs& SpanProcs() { return HaveAVX2 ? AVX2Procs : SSE2Procs; }

} // namespace agg
