// portable: the real FFT of the stand-in primitive library.
//
// A real transform of N = 2^order values runs as a complex transform of
// M = N/2 values (even samples as real parts, odd samples as imaginary parts)
// followed by the split into the real spectrum. The complex transform is a
// radix-4 Stockham pass sequence (a final radix-2 pass for odd orders) over
// separate real and imaginary arrays, so that every pass streams through
// memory in natural order with no bit reversal, and the butterflies run on
// SSE vectors: four Singles or two Doubles at a time. All twiddles are
// computed once in double precision when the FFT set-up is built.
//
// Single-precision transforms of 128 values and more take the faster passes
// of QuorinFFTPasses.inc instead: radix 8 with the butterflies in registers,
// the deinterleave folded into the first pass and the split into the last,
// padded work arrays for large orders; on SSE2 or, where the processor and
// the system support it, on AVX with the same results.
#include "QuorinSignalCore.h"

#include <cpuid.h>
#include <immintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace qsig {
namespace {

constexpr std::uint32_t SpecMagic32 = 0x51465433; // "QFT3"
constexpr std::uint32_t SpecMagic64 = 0x51465436;
constexpr std::size_t Align = 64;

// Smallest complex length the radix-8 passes take (a first pass of 8 vectors).
constexpr int FastMinM = 64;

// Complex lengths from which the work arrays are padded (see TFastPlan::At).
constexpr int FastPadM = 1024;
constexpr int FastPad = 16; // floats: one cache line per eighth of an array
constexpr int FastMaxMiddle = 12;

// The plan and tables of the single-precision radix-8 passes.
struct TFastPlan {
    int M = 0; // complex length N/2
    int MiddleCount = 0;
    int MiddleRadix[FastMaxMiddle] = {}; // 8, or 4 for at most one pass
    int LastRadix = 0; // 4 or 8
    int PadShift = 30, Pad = 0;
    float FwdScale = 1, InvScale = 1;
    const float* FirstTw = nullptr; // 14 (M / 8) values in groups of 8 butterflies, see FirstPass
    const float* MiddleTw = nullptr; // per middle pass of length n, radix R: 2 (R - 1) (n / R) values
    const float* PostRe = nullptr; // W_N^K, K = 0 .. M - 1
    const float* PostIm = nullptr;
    // Where value i of a work array lives. Each eighth of a large array is
    // followed by a cache line of padding, and the arrays start a quarter
    // page apart, so that the eight or sixteen streams of a pass, which lie
    // M/8 values apart, do not all fall into the same cache sets.
    std::size_t At(std::size_t i) const { return i + (i >> PadShift) * std::size_t(Pad); }
};

// Bytes from one work array of the radix-8 passes to the next.
inline std::size_t FastArrayStride(int M) { return std::size_t(M) * 4 + 1024; }

template <class T> struct TSpec {
    std::uint32_t Magic;
    int Order;
    int Flag;
    int Hint;
    int M; // complex length N/2 (0 for order 0)
    T FwdScale;
    T InvScale;
    const T* Twiddles; // per radix-4 pass: w1r, w1i, w2r, w2i, w3r, w3i, m values each
    const T* PostRe; // W_N^k, k = 0 .. M/2
    const T* PostIm;
    TFastPlan Fast; // M >= FastMinM in single precision only
};

template <class T> constexpr std::uint32_t MagicOf();
template <> constexpr std::uint32_t MagicOf<float>() { return SpecMagic32; }
template <> constexpr std::uint32_t MagicOf<double>() { return SpecMagic64; }

inline std::size_t AlignUp(std::size_t v) { return (v + Align - 1) & ~(Align - 1); }
inline Ipp8u* AlignPtr(Ipp8u* p) {
    return reinterpret_cast<Ipp8u*>((reinterpret_cast<std::uintptr_t>(p) + Align - 1) & ~std::uintptr_t(Align - 1));
}

std::size_t TwiddleCount(int M) {
    std::size_t c = 0;
    for (int n = M; n >= 4; n /= 4) c += 6 * std::size_t(n / 4);
    return c;
}

template <class T> bool UsesFast(int M) { return sizeof(T) == 4 && M >= FastMinM; }

// The radices of the passes after the first (radix 8): all 8 where the
// length allows, else one or two radix-4 passes at the end.
void PlanRadices(int M, TFastPlan& f) {
    int bits = 0;
    while ((1 << bits) < M) ++bits;
    int b = bits - 3; // left after the first pass
    f.MiddleCount = 0;
    f.LastRadix = b % 3 == 0 ? 8 : 4;
    b -= b % 3 == 0 ? 3 : 2;
    while (b >= 3) {
        f.MiddleRadix[f.MiddleCount++] = 8;
        b -= 3;
    }
    if (b == 2) f.MiddleRadix[f.MiddleCount++] = 4;
}

std::size_t FastTwiddleCount(int M) {
    TFastPlan f;
    PlanRadices(M, f);
    std::size_t c = 14 * std::size_t(M / 8);
    int n = M / 8;
    for (int i = 0; i < f.MiddleCount; ++i) {
        const int R = f.MiddleRadix[i];
        c += 2 * std::size_t(R - 1) * (n / R);
        n /= R;
    }
    return c;
}

bool ValidFlag(int flag) {
    return flag == IPP_FFT_DIV_FWD_BY_N || flag == IPP_FFT_DIV_INV_BY_N || flag == IPP_FFT_DIV_BY_SQRTN ||
           flag == IPP_FFT_NODIV_BY_ANY;
}

template <class T> IppStatus GetSize(int order, int flag, int hint, int* specSize, int* specBufSize, int* bufSize) {
    if (!specSize || !specBufSize || !bufSize) return ippStsNullPtrErr;
    if (order < 0 || order > FFTMaxOrder) return ippStsFftOrderErr;
    if (!ValidFlag(flag)) return ippStsFftFlagErr;
    (void)hint;
    const int M = order == 0 ? 0 : 1 << (order - 1);
    const bool fast = UsesFast<T>(M);
    const std::size_t twiddles = fast ? FastTwiddleCount(M) : TwiddleCount(M);
    const std::size_t post = fast ? std::size_t(M) : std::size_t(M) / 2 + 1;
    std::size_t fftSpec =
        Align + AlignUp(sizeof(TSpec<T>)) + AlignUp(twiddles * sizeof(T)) + 2 * AlignUp(post * sizeof(T));
    std::size_t buf = Align + 4 * (fast ? FastArrayStride(M) : AlignUp(std::size_t(M > 0 ? M : 1) * sizeof(T)));
    *specSize = int(fftSpec);
    *specBufSize = 0;
    *bufSize = int(buf);
    return ippStsNoErr;
}

template <class T>
IppStatus Init(void** outSpec, int order, int flag, int hint, Ipp8u* specMem, Ipp8u* /*specBuf*/) {
    if (!outSpec || !specMem) return ippStsNullPtrErr;
    if (order < 0 || order > FFTMaxOrder) return ippStsFftOrderErr;
    if (!ValidFlag(flag)) return ippStsFftFlagErr;
    const int M = order == 0 ? 0 : 1 << (order - 1);
    const bool fast = UsesFast<T>(M);
    const std::size_t twiddles = fast ? FastTwiddleCount(M) : TwiddleCount(M);
    const std::size_t post = fast ? std::size_t(M) : std::size_t(M) / 2 + 1;
    Ipp8u* p = AlignPtr(specMem);
    auto* s = new (p) TSpec<T>();
    p += AlignUp(sizeof(TSpec<T>));
    T* tw = reinterpret_cast<T*>(p);
    p += AlignUp(twiddles * sizeof(T));
    T* pr = reinterpret_cast<T*>(p);
    p += AlignUp(post * sizeof(T));
    T* pi = reinterpret_cast<T*>(p);

    const double N = double(std::size_t(1) << order);
    s->Magic = MagicOf<T>();
    s->Order = order;
    s->Flag = flag;
    s->Hint = hint;
    s->M = M;
    s->FwdScale = T(flag == IPP_FFT_DIV_FWD_BY_N ? 1.0 / N : flag == IPP_FFT_DIV_BY_SQRTN ? 1.0 / std::sqrt(N) : 1.0);
    s->InvScale = T(flag == IPP_FFT_DIV_INV_BY_N ? 1.0 / N : flag == IPP_FFT_DIV_BY_SQRTN ? 1.0 / std::sqrt(N) : 1.0);
    s->Twiddles = tw;
    s->PostRe = pr;
    s->PostIm = pi;

    const double twoPi = 6.283185307179586476925286766559;
    if (fast) {
        TFastPlan& f = s->Fast;
        f.M = M;
        PlanRadices(M, f);
        if (M >= FastPadM) {
            f.PadShift = order - 4; // log2(M / 8)
            f.Pad = FastPad;
        }
        f.FwdScale = float(s->FwdScale);
        f.InvScale = float(s->InvScale);
        T* t = tw;
        const int m = M / 8;
        for (int k = 1; k < 8; ++k)
            for (int q = 0; q < m; ++q) {
                const double a = -twoPi * double(k) * double(q) / double(M);
                t[112 * std::size_t(q / 8) + 16 * k - 16 + q % 8] = T(std::cos(a));
                t[112 * std::size_t(q / 8) + 16 * k - 8 + q % 8] = T(std::sin(a));
            }
        f.FirstTw = reinterpret_cast<const float*>(t);
        t += 14 * std::size_t(m);
        f.MiddleTw = reinterpret_cast<const float*>(t);
        int n = M / 8;
        for (int i = 0; i < f.MiddleCount; ++i) {
            const int R = f.MiddleRadix[i], w = 2 * (R - 1);
            for (int q = 0; q < n / R; ++q)
                for (int k = 1; k < R; ++k) {
                    const double a = -twoPi * double(k) * double(q) / double(n);
                    t[std::size_t(w) * q + 2 * k - 2] = T(std::cos(a));
                    t[std::size_t(w) * q + 2 * k - 1] = T(std::sin(a));
                }
            t += std::size_t(w) * (n / R);
            n /= R;
        }
        // Bins past M/2 by symmetry, W^(M-K) = -conj(W^K), so that a bin split
        // from either side of its pair gives the same value.
        for (int k = 0; k <= M / 2; ++k) {
            const double a = -twoPi * double(k) / N;
            pr[k] = T(std::cos(a));
            pi[k] = T(std::sin(a));
        }
        for (int k = M / 2 + 1; k < M; ++k) {
            pr[k] = -pr[M - k];
            pi[k] = pi[M - k];
        }
        f.PostRe = reinterpret_cast<const float*>(pr);
        f.PostIm = reinterpret_cast<const float*>(pi);
        *outSpec = s;
        return ippStsNoErr;
    }
    T* t = tw;
    for (int n = M; n >= 4; n /= 4) {
        const int m = n / 4;
        for (int j = 1; j <= 3; ++j)
            for (int q = 0; q < m; ++q) {
                const double a = -twoPi * double(j) * double(q) / double(n);
                t[(2 * (j - 1)) * m + q] = T(std::cos(a));
                t[(2 * (j - 1) + 1) * m + q] = T(std::sin(a));
            }
        t += 6 * m;
    }
    for (int k = 0; k <= M / 2; ++k) {
        const double a = -twoPi * double(k) / N;
        pr[k] = T(std::cos(a));
        pi[k] = T(std::sin(a));
    }
    *outSpec = s;
    return ippStsNoErr;
}

template <class T> const TSpec<T>* CheckSpec(const void* fftSpec) {
    auto* s = static_cast<const TSpec<T>*>(fftSpec);
    if (!s || s->Magic != MagicOf<T>()) return nullptr;
    return s;
}

// ---- vector traits ----

struct VF {
    using T = float;
    using V = __m128;
    static constexpr int L = 4;
    static V ld(const T* p) { return _mm_loadu_ps(p); }
    static void st(T* p, V v) { _mm_storeu_ps(p, v); }
    static V set(T v) { return _mm_set1_ps(v); }
    static V add(V a, V b) { return _mm_add_ps(a, b); }
    static V sub(V a, V b) { return _mm_sub_ps(a, b); }
    static V mul(V a, V b) { return _mm_mul_ps(a, b); }
    static V rev(V a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(0, 1, 2, 3)); }
    static V lo(V a, V b) { return _mm_unpacklo_ps(a, b); }
    static V hi(V a, V b) { return _mm_unpackhi_ps(a, b); }
    // Stores y0..y3 (lane i = element p + i) as y[4(p + i) + j].
    static void StoreTransposed(T* y, V y0, V y1, V y2, V y3) {
        _MM_TRANSPOSE4_PS(y0, y1, y2, y3);
        st(y, y0);
        st(y + 4, y1);
        st(y + 8, y2);
        st(y + 12, y3);
    }
    static void Deinterleave(const T* src, T* re, T* im, int M) {
        int k = 0;
        for (; k + 4 <= M; k += 4) {
            V a = ld(src + 2 * k), b = ld(src + 2 * k + 4);
            st(re + k, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
            st(im + k, _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        }
        for (; k < M; ++k) {
            re[k] = src[2 * k];
            im[k] = src[2 * k + 1];
        }
    }
    static void Interleave(const T* re, const T* im, T* dst, int M, T scale) {
        int k = 0;
        V s = set(scale);
        for (; k + 4 <= M; k += 4) {
            V r = mul(ld(re + k), s), i = mul(ld(im + k), s);
            st(dst + 2 * k, _mm_unpacklo_ps(r, i));
            st(dst + 2 * k + 4, _mm_unpackhi_ps(r, i));
        }
        for (; k < M; ++k) {
            dst[2 * k] = re[k] * scale;
            dst[2 * k + 1] = im[k] * scale;
        }
    }
};

struct VD {
    using T = double;
    using V = __m128d;
    static constexpr int L = 2;
    static V ld(const T* p) { return _mm_loadu_pd(p); }
    static void st(T* p, V v) { _mm_storeu_pd(p, v); }
    static V set(T v) { return _mm_set1_pd(v); }
    static V add(V a, V b) { return _mm_add_pd(a, b); }
    static V sub(V a, V b) { return _mm_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm_mul_pd(a, b); }
    static V rev(V a) { return _mm_shuffle_pd(a, a, 1); }
    static V lo(V a, V b) { return _mm_unpacklo_pd(a, b); }
    static V hi(V a, V b) { return _mm_unpackhi_pd(a, b); }
    static void StoreTransposed(T* y, V y0, V y1, V y2, V y3) {
        st(y, _mm_unpacklo_pd(y0, y1));
        st(y + 2, _mm_unpacklo_pd(y2, y3));
        st(y + 4, _mm_unpackhi_pd(y0, y1));
        st(y + 6, _mm_unpackhi_pd(y2, y3));
    }
    static void Deinterleave(const T* src, T* re, T* im, int M) {
        int k = 0;
        for (; k + 2 <= M; k += 2) {
            V a = ld(src + 2 * k), b = ld(src + 2 * k + 2);
            st(re + k, _mm_unpacklo_pd(a, b));
            st(im + k, _mm_unpackhi_pd(a, b));
        }
        for (; k < M; ++k) {
            re[k] = src[2 * k];
            im[k] = src[2 * k + 1];
        }
    }
    static void Interleave(const T* re, const T* im, T* dst, int M, T scale) {
        int k = 0;
        V s = set(scale);
        for (; k + 2 <= M; k += 2) {
            V r = mul(ld(re + k), s), i = mul(ld(im + k), s);
            st(dst + 2 * k, _mm_unpacklo_pd(r, i));
            st(dst + 2 * k + 2, _mm_unpackhi_pd(r, i));
        }
        for (; k < M; ++k) {
            dst[2 * k] = re[k] * scale;
            dst[2 * k + 1] = im[k] * scale;
        }
    }
};

template <class T> struct VOf;
template <> struct VOf<float> {
    using type = VF;
};
template <> struct VOf<double> {
    using type = VD;
};

// ---- the radix-8 single-precision passes, once per instruction set ----

namespace sse2 {
struct VOps : VF {
    static V bc(const float* p) { return _mm_load1_ps(p); }
    // L (re, im) pairs at p into a vector of real and one of imaginary parts, and back.
    static void LoadPairs(const float* p, V& re, V& im) {
        const V a = ld(p), b = ld(p + 4);
        re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    }
    static void StorePairs(float* p, V re, V im) {
        st(p, _mm_unpacklo_ps(re, im));
        st(p + 4, _mm_unpackhi_ps(re, im));
    }
    // The pairs of lanes L - 1 .. 0, in that order.
    static void StorePairsReversed(float* p, V re, V im) {
        st(p, _mm_shuffle_ps(_mm_unpackhi_ps(re, im), _mm_unpackhi_ps(re, im), _MM_SHUFFLE(1, 0, 3, 2)));
        st(p + 4, _mm_shuffle_ps(_mm_unpacklo_ps(re, im), _mm_unpacklo_ps(re, im), _MM_SHUFFLE(1, 0, 3, 2)));
    }
    // r[k] lane i to y[8 i + k].
    static void StoreRows8(float* y, const V* r) {
#pragma GCC unroll 2
        for (int h = 0; h < 8; h += 4) {
            V a = r[h], b = r[h + 1], c = r[h + 2], d = r[h + 3];
            _MM_TRANSPOSE4_PS(a, b, c, d);
            st(y + h, a);
            st(y + 8 + h, b);
            st(y + 16 + h, c);
            st(y + 24 + h, d);
        }
    }
};
#include "QuorinFFTPasses.inc"
} // namespace sse2

#pragma GCC push_options
#pragma GCC target("avx")
namespace avx {
struct VOps {
    using V = __m256;
    static constexpr int L = 8;
    static V ld(const float* p) { return _mm256_loadu_ps(p); }
    static void st(float* p, V v) { _mm256_storeu_ps(p, v); }
    static V bc(const float* p) { return _mm256_broadcast_ss(p); }
    static V set(float v) { return _mm256_set1_ps(v); }
    static V add(V a, V b) { return _mm256_add_ps(a, b); }
    static V sub(V a, V b) { return _mm256_sub_ps(a, b); }
    static V mul(V a, V b) { return _mm256_mul_ps(a, b); }
    static V rev(V a) {
        const V t = _mm256_permute2f128_ps(a, a, 1);
        return _mm256_permute_ps(t, _MM_SHUFFLE(0, 1, 2, 3));
    }
    static void LoadPairs(const float* p, V& re, V& im) {
        // Halves crossed on load, so that the in-lane shuffles give natural order.
        const V a = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p)), _mm_loadu_ps(p + 8), 1);
        const V b = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p + 4)), _mm_loadu_ps(p + 12), 1);
        re = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        im = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    }
    static void StorePairs(float* p, V re, V im) {
        const V lo = _mm256_unpacklo_ps(re, im), hi = _mm256_unpackhi_ps(re, im);
        st(p, _mm256_permute2f128_ps(lo, hi, 0x20));
        st(p + 8, _mm256_permute2f128_ps(lo, hi, 0x31));
    }
    static void StorePairsReversed(float* p, V re, V im) {
        const V lo = _mm256_unpacklo_ps(re, im), hi = _mm256_unpackhi_ps(re, im);
        st(p, _mm256_permute_ps(_mm256_permute2f128_ps(hi, lo, 0x31), _MM_SHUFFLE(1, 0, 3, 2)));
        st(p + 8, _mm256_permute_ps(_mm256_permute2f128_ps(hi, lo, 0x20), _MM_SHUFFLE(1, 0, 3, 2)));
    }
    static void StoreRows8(float* y, const V* r) {
        const V t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
        const V t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
        const V t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
        const V t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
        const V u0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
        const V u1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
        const V u2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
        const V u3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
        const V u4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
        const V u5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
        const V u6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
        const V u7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
        st(y, _mm256_permute2f128_ps(u0, u4, 0x20));
        st(y + 8, _mm256_permute2f128_ps(u1, u5, 0x20));
        st(y + 16, _mm256_permute2f128_ps(u2, u6, 0x20));
        st(y + 24, _mm256_permute2f128_ps(u3, u7, 0x20));
        st(y + 32, _mm256_permute2f128_ps(u0, u4, 0x31));
        st(y + 40, _mm256_permute2f128_ps(u1, u5, 0x31));
        st(y + 48, _mm256_permute2f128_ps(u2, u6, 0x31));
        st(y + 56, _mm256_permute2f128_ps(u3, u7, 0x31));
    }
};
#include "QuorinFFTPasses.inc"
} // namespace avx
#pragma GCC pop_options

// AVX needs the processor's support and the system's saving of the wide registers.
bool CpuHasAvx() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    if (!(c & bit_OSXSAVE) || !(c & bit_AVX)) return false;
    unsigned lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (lo & 6) == 6; // XMM and YMM state
}

// Asked once when the library loads; a function-local static's guard would
// leave records of the threads library behind at every unload.
const bool AvxPresent = CpuHasAvx();

bool AvxAvailable() { return AvxPresent; }

// One radix-4 butterfly on vectors (or scalars through the same code).
template <class O, class V>
inline void Butterfly4(V ar, V ai, V br, V bi, V cr, V ci, V dr, V di, V w1r, V w1i, V w2r, V w2i, V w3r, V w3i,
                       V& y0r, V& y0i, V& y1r, V& y1i, V& y2r, V& y2i, V& y3r, V& y3i) {
    V t0r = O::add(ar, cr), t0i = O::add(ai, ci);
    V t1r = O::sub(ar, cr), t1i = O::sub(ai, ci);
    V t2r = O::add(br, dr), t2i = O::add(bi, di);
    V t3r = O::sub(br, dr), t3i = O::sub(bi, di);
    y0r = O::add(t0r, t2r);
    y0i = O::add(t0i, t2i);
    V ur = O::sub(t0r, t2r), ui = O::sub(t0i, t2i);
    y2r = O::sub(O::mul(ur, w2r), O::mul(ui, w2i));
    y2i = O::add(O::mul(ur, w2i), O::mul(ui, w2r));
    // (t1 - i t3) and (t1 + i t3)
    V vr = O::add(t1r, t3i), vi = O::sub(t1i, t3r);
    y1r = O::sub(O::mul(vr, w1r), O::mul(vi, w1i));
    y1i = O::add(O::mul(vr, w1i), O::mul(vi, w1r));
    V xr = O::sub(t1r, t3i), xi = O::add(t1i, t3r);
    y3r = O::sub(O::mul(xr, w3r), O::mul(xi, w3i));
    y3i = O::add(O::mul(xr, w3i), O::mul(xi, w3r));
}

template <class T> struct SOps {
    static T add(T a, T b) { return a + b; }
    static T sub(T a, T b) { return a - b; }
    static T mul(T a, T b) { return a * b; }
};

// Radix-4 pass of length n and stride s: x -> y.
template <class T>
void PassScalar(int n, int s, const T* tw, const T* xr, const T* xi, T* yr, T* yi) {
    const int m = n / 4;
    for (int p = 0; p < m; ++p) {
        const T w1r = tw[p], w1i = tw[m + p], w2r = tw[2 * m + p], w2i = tw[3 * m + p], w3r = tw[4 * m + p],
                w3i = tw[5 * m + p];
        for (int q = 0; q < s; ++q) {
            const int ia = q + s * p, ib = ia + s * m, ic = ib + s * m, id = ic + s * m;
            const int o = q + s * 4 * p;
            T y0r, y0i, y1r, y1i, y2r, y2i, y3r, y3i;
            Butterfly4<SOps<T>>(xr[ia], xi[ia], xr[ib], xi[ib], xr[ic], xi[ic], xr[id], xi[id], w1r, w1i, w2r, w2i,
                                w3r, w3i, y0r, y0i, y1r, y1i, y2r, y2i, y3r, y3i);
            yr[o] = y0r;
            yi[o] = y0i;
            yr[o + s] = y1r;
            yi[o + s] = y1i;
            yr[o + 2 * s] = y2r;
            yi[o + 2 * s] = y2i;
            yr[o + 3 * s] = y3r;
            yi[o + 3 * s] = y3i;
        }
    }
}

// Stride at least one vector: vectorised over q.
template <class O>
void PassVecQ(int n, int s, const typename O::T* tw, const typename O::T* xr, const typename O::T* xi,
              typename O::T* yr, typename O::T* yi) {
    using V = typename O::V;
    const int m = n / 4;
    const std::size_t sm = std::size_t(s) * m;
    for (int p = 0; p < m; ++p) {
        const V w1r = O::set(tw[p]), w1i = O::set(tw[m + p]), w2r = O::set(tw[2 * m + p]),
                w2i = O::set(tw[3 * m + p]), w3r = O::set(tw[4 * m + p]), w3i = O::set(tw[5 * m + p]);
        const std::size_t ia = std::size_t(s) * p;
        const std::size_t o = std::size_t(s) * 4 * p;
        for (int q = 0; q < s; q += O::L) {
            V y0r, y0i, y1r, y1i, y2r, y2i, y3r, y3i;
            Butterfly4<O>(O::ld(xr + ia + q), O::ld(xi + ia + q), O::ld(xr + ia + sm + q), O::ld(xi + ia + sm + q),
                          O::ld(xr + ia + 2 * sm + q), O::ld(xi + ia + 2 * sm + q), O::ld(xr + ia + 3 * sm + q),
                          O::ld(xi + ia + 3 * sm + q), w1r, w1i, w2r, w2i, w3r, w3i, y0r, y0i, y1r, y1i, y2r, y2i,
                          y3r, y3i);
            O::st(yr + o + q, y0r);
            O::st(yi + o + q, y0i);
            O::st(yr + o + s + q, y1r);
            O::st(yi + o + s + q, y1i);
            O::st(yr + o + 2 * s + q, y2r);
            O::st(yi + o + 2 * s + q, y2i);
            O::st(yr + o + 3 * s + q, y3r);
            O::st(yi + o + 3 * s + q, y3i);
        }
    }
}

// Stride 1 (the first pass): vectorised over p, outputs transposed into place.
template <class O>
void PassVecP(int n, const typename O::T* tw, const typename O::T* xr, const typename O::T* xi, typename O::T* yr,
              typename O::T* yi) {
    using V = typename O::V;
    const int m = n / 4;
    for (int p = 0; p < m; p += O::L) {
        V y0r, y0i, y1r, y1i, y2r, y2i, y3r, y3i;
        Butterfly4<O>(O::ld(xr + p), O::ld(xi + p), O::ld(xr + m + p), O::ld(xi + m + p), O::ld(xr + 2 * m + p),
                      O::ld(xi + 2 * m + p), O::ld(xr + 3 * m + p), O::ld(xi + 3 * m + p), O::ld(tw + p),
                      O::ld(tw + m + p), O::ld(tw + 2 * m + p), O::ld(tw + 3 * m + p), O::ld(tw + 4 * m + p),
                      O::ld(tw + 5 * m + p), y0r, y0i, y1r, y1i, y2r, y2i, y3r, y3i);
        O::StoreTransposed(yr + 4 * p, y0r, y1r, y2r, y3r);
        O::StoreTransposed(yi + 4 * p, y0i, y1i, y2i, y3i);
    }
}

// Final radix-2 pass of odd orders (n = 2, stride s).
template <class T> void Pass2(int s, const T* xr, const T* xi, T* yr, T* yi) {
    using O = typename VOf<T>::type;
    int q = 0;
    if (s >= O::L)
        for (; q + O::L <= s; q += O::L) {
            auto ar = O::ld(xr + q), ai = O::ld(xi + q), br = O::ld(xr + q + s), bi = O::ld(xi + q + s);
            O::st(yr + q, O::add(ar, br));
            O::st(yi + q, O::add(ai, bi));
            O::st(yr + q + s, O::sub(ar, br));
            O::st(yi + q + s, O::sub(ai, bi));
        }
    for (; q < s; ++q) {
        const T ar = xr[q], ai = xi[q], br = xr[q + s], bi = xi[q + s];
        yr[q] = ar + br;
        yi[q] = ai + bi;
        yr[q + s] = ar - br;
        yi[q + s] = ai - bi;
    }
}

// Forward complex transform of M values in (xr, xi), using (yr, yi) as the
// second buffer; returns which pair holds the result.
template <class T> void ComplexFFT(const TSpec<T>& sp, T*& xr, T*& xi, T*& yr, T*& yi) {
    using O = typename VOf<T>::type;
    const T* tw = sp.Twiddles;
    int n = sp.M, s = 1;
    while (n >= 4) {
        const int m = n / 4;
        if (s >= O::L)
            PassVecQ<O>(n, s, tw, xr, xi, yr, yi);
        else if (s == 1 && m >= O::L)
            PassVecP<O>(n, tw, xr, xi, yr, yi);
        else
            PassScalar<T>(n, s, tw, xr, xi, yr, yi);
        tw += 6 * m;
        std::swap(xr, yr);
        std::swap(xi, yi);
        n /= 4;
        s *= 4;
    }
    if (n == 2) {
        Pass2<T>(s, xr, xi, yr, yi);
        std::swap(xr, yr);
        std::swap(xi, yi);
    }
}

template <class T> struct TWork {
    T *xr, *xi, *yr, *yi;
    void* owned = nullptr;
    TWork(int M, Ipp8u* buf) {
        std::size_t a = UsesFast<T>(M) ? FastArrayStride(M) : AlignUp(std::size_t(M > 0 ? M : 1) * sizeof(T));
        if (!buf) {
            owned = std::malloc(Align + 4 * a);
            buf = static_cast<Ipp8u*>(owned);
        }
        Ipp8u* p = buf ? AlignPtr(buf) : nullptr;
        xr = reinterpret_cast<T*>(p);
        xi = reinterpret_cast<T*>(p + a);
        yr = reinterpret_cast<T*>(p + 2 * a);
        yi = reinterpret_cast<T*>(p + 3 * a);
    }
    ~TWork() { std::free(owned); }
    bool ok() const { return xr != nullptr; }
};

// Interleaved (re, im) pairs in two vectors to a vector of real and one of imaginary parts.
template <class O> inline void Split(typename O::V a, typename O::V b, typename O::V& re, typename O::V& im);
template <> inline void Split<VF>(__m128 a, __m128 b, __m128& re, __m128& im) {
    re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
}
template <> inline void Split<VD>(__m128d a, __m128d b, __m128d& re, __m128d& im) {
    re = _mm_unpacklo_pd(a, b);
    im = _mm_unpackhi_pd(a, b);
}

// Whether a chosen path can run here, and whether a transform takes the AVX passes.
bool PathUsable(FFTPath path) { return path != FFTPath::AVX || AvxAvailable(); }
bool UseAvx(FFTPath path) { return path == FFTPath::AVX || (path == FFTPath::Auto && AvxAvailable()); }

template <class T>
IppStatus Forward(const T* src, T* dst, const void* fftSpec, Ipp8u* buf, FFTPath path = FFTPath::Auto) {
    if (!src || !dst) return ippStsNullPtrErr;
    const TSpec<T>* sp = CheckSpec<T>(fftSpec);
    if (!fftSpec) return ippStsNullPtrErr;
    if (!sp) return ippStsContextMatchErr;
    const int M = sp->M;
    if (M == 0) {
        dst[0] = src[0] * sp->FwdScale;
        return ippStsNoErr;
    }
    if (!PathUsable(path)) return ippStsCpuNotSupportedErr;
    TWork<T> w(M, buf);
    if (!w.ok()) return ippStsMemAllocErr;
    using O = typename VOf<T>::type;
    T *xr = w.xr, *xi = w.xi, *yr = w.yr, *yi = w.yi;
    if constexpr (sizeof(T) == 4) {
        if (sp->Fast.M != 0) {
            (UseAvx(path) ? avx::Forward : sse2::Forward)(sp->Fast, src, dst, xr, xi, yr, yi);
            return ippStsNoErr;
        }
    }
    O::Deinterleave(src, xr, xi, M);
    ComplexFFT<T>(*sp, xr, xi, yr, yi);
    const T sc = sp->FwdScale, h = sc * T(0.5);
    const int N = 2 * M;
    dst[0] = (xr[0] + xi[0]) * sc;
    dst[N - 1] = (xr[0] - xi[0]) * sc;
    const T* wr = sp->PostRe;
    const T* wi = sp->PostIm;
    int k = 1;
    {
        // L bins k.. at a time, with their mirror bins M - k.. read and written reversed.
        using V = typename O::V;
        const V vh = O::set(h);
        for (; k + O::L - 1 <= M / 2 - 1; k += O::L) {
            const int j0 = M - k - (O::L - 1); // lowest mirror bin of the block
            const V ar = O::ld(xr + k), ai = O::ld(xi + k);
            const V br = O::rev(O::ld(xr + j0)), bi = O::rev(O::ld(xi + j0));
            const V er = O::add(ar, br), ei = O::sub(ai, bi);
            const V odr = O::add(ai, bi), odi = O::sub(br, ar);
            const V w_r = O::ld(wr + k), w_i = O::ld(wi + k);
            const V tr = O::sub(O::mul(w_r, odr), O::mul(w_i, odi));
            const V ti = O::add(O::mul(w_r, odi), O::mul(w_i, odr));
            const V kr = O::mul(O::add(er, tr), vh), ki = O::mul(O::add(ei, ti), vh);
            O::st(dst + 2 * k - 1, O::lo(kr, ki));
            O::st(dst + 2 * k - 1 + O::L, O::hi(kr, ki));
            const V jr = O::rev(O::mul(O::sub(er, tr), vh)), ji = O::rev(O::mul(O::sub(ti, ei), vh));
            O::st(dst + 2 * j0 - 1, O::lo(jr, ji));
            O::st(dst + 2 * j0 - 1 + O::L, O::hi(jr, ji));
        }
    }
    for (; k <= M / 2; ++k) {
        const int j = M - k;
        const T ar = xr[k], ai = xi[k], br = xr[j], bi = xi[j];
        const T er = ar + br, ei = ai - bi; // twice the even part
        const T odr = ai + bi, odi = br - ar; // twice the odd part
        const T tr = wr[k] * odr - wi[k] * odi, ti = wr[k] * odi + wi[k] * odr;
        dst[2 * k - 1] = (er + tr) * h;
        dst[2 * k] = (ei + ti) * h;
        dst[2 * j - 1] = (er - tr) * h;
        dst[2 * j] = (ti - ei) * h;
    }
    return ippStsNoErr;
}

template <class T>
IppStatus Inverse(const T* src, T* dst, const void* fftSpec, Ipp8u* buf, FFTPath path = FFTPath::Auto) {
    if (!src || !dst) return ippStsNullPtrErr;
    const TSpec<T>* sp = CheckSpec<T>(fftSpec);
    if (!fftSpec) return ippStsNullPtrErr;
    if (!sp) return ippStsContextMatchErr;
    const int M = sp->M;
    if (M == 0) {
        dst[0] = src[0] * sp->InvScale;
        return ippStsNoErr;
    }
    if (!PathUsable(path)) return ippStsCpuNotSupportedErr;
    TWork<T> w(M, buf);
    if (!w.ok()) return ippStsMemAllocErr;
    using O = typename VOf<T>::type;
    T *xr = w.xr, *xi = w.xi, *yr = w.yr, *yi = w.yi;
    if constexpr (sizeof(T) == 4) {
        if (sp->Fast.M != 0) {
            (UseAvx(path) ? avx::Inverse : sse2::Inverse)(sp->Fast, src, dst, xr, xi, yr, yi);
            return ippStsNoErr;
        }
    }
    const int N = 2 * M;
    const T* wr = sp->PostRe;
    const T* wi = sp->PostIm;
    xr[0] = src[0] + src[N - 1];
    xi[0] = src[0] - src[N - 1];
    int k = 1;
    {
        using V = typename O::V;
        for (; k + O::L - 1 <= M / 2 - 1; k += O::L) {
            const int j0 = M - k - (O::L - 1);
            // Split the interleaved pairs of bins k.. and of the mirror bins.
            const V a0 = O::ld(src + 2 * k - 1), a1 = O::ld(src + 2 * k - 1 + O::L);
            const V b0 = O::ld(src + 2 * j0 - 1), b1 = O::ld(src + 2 * j0 - 1 + O::L);
            V ar, ai, br, bi;
            Split<O>(a0, a1, ar, ai);
            Split<O>(b0, b1, br, bi);
            br = O::rev(br);
            bi = O::rev(bi);
            const V er = O::add(ar, br), ei = O::sub(ai, bi);
            const V dr = O::sub(ar, br), di = O::add(ai, bi);
            const V w_r = O::ld(wr + k), w_i = O::ld(wi + k);
            const V odr = O::add(O::mul(dr, w_r), O::mul(di, w_i));
            const V odi = O::sub(O::mul(di, w_r), O::mul(dr, w_i));
            O::st(xr + k, O::sub(er, odi));
            O::st(xi + k, O::add(ei, odr));
            O::st(xr + j0, O::rev(O::add(er, odi)));
            O::st(xi + j0, O::rev(O::sub(odr, ei)));
        }
    }
    for (; k <= M / 2; ++k) {
        const int j = M - k;
        const T ar = src[2 * k - 1], ai = src[2 * k], br = src[2 * j - 1], bi = src[2 * j];
        const T er = ar + br, ei = ai - bi;
        const T dr = ar - br, di = ai + bi;
        const T odr = dr * wr[k] + di * wi[k], odi = di * wr[k] - dr * wi[k];
        xr[k] = er - odi;
        xi[k] = ei + odr;
        xr[j] = er + odi;
        xi[j] = odr - ei;
    }
    // The inverse is the forward transform with real and imaginary parts swapped.
    T *ar = xi, *ai = xr, *br = yi, *bi = yr;
    ComplexFFT<T>(*sp, ar, ai, br, bi);
    O::Interleave(ai, ar, dst, M, sp->InvScale);
    return ippStsNoErr;
}

} // namespace

IppStatus FFTGetSize_R_32f(int order, int flag, int hint, int* a, int* b, int* c) {
    return GetSize<float>(order, flag, hint, a, b, c);
}
IppStatus FFTGetSize_R_64f(int order, int flag, int hint, int* a, int* b, int* c) {
    return GetSize<double>(order, flag, hint, a, b, c);
}
IppStatus FFTInit_R_32f(void** fftSpec, int order, int flag, int hint, Ipp8u* mem, Ipp8u* buf) {
    return Init<float>(fftSpec, order, flag, hint, mem, buf);
}
IppStatus FFTInit_R_64f(void** fftSpec, int order, int flag, int hint, Ipp8u* mem, Ipp8u* buf) {
    return Init<double>(fftSpec, order, flag, hint, mem, buf);
}
IppStatus FFTFwd_RToPack_32f(const Ipp32f* src, Ipp32f* dst, const void* fftSpec, Ipp8u* buf) {
    return Forward<float>(src, dst, fftSpec, buf);
}
IppStatus FFTInv_PackToR_32f(const Ipp32f* src, Ipp32f* dst, const void* fftSpec, Ipp8u* buf) {
    return Inverse<float>(src, dst, fftSpec, buf);
}
bool FFTPathAvailable(FFTPath path) { return PathUsable(path); }
IppStatus FFTFwd_RToPack_32f_Path(const Ipp32f* src, Ipp32f* dst, const void* fftSpec, Ipp8u* buf, FFTPath path) {
    return Forward<float>(src, dst, fftSpec, buf, path);
}
IppStatus FFTInv_PackToR_32f_Path(const Ipp32f* src, Ipp32f* dst, const void* fftSpec, Ipp8u* buf, FFTPath path) {
    return Inverse<float>(src, dst, fftSpec, buf, path);
}
IppStatus FFTFwd_RToPack_64f(const Ipp64f* src, Ipp64f* dst, const void* fftSpec, Ipp8u* buf) {
    return Forward<double>(src, dst, fftSpec, buf);
}
IppStatus FFTInv_PackToR_64f(const Ipp64f* src, Ipp64f* dst, const void* fftSpec, Ipp8u* buf) {
    return Inverse<double>(src, dst, fftSpec, buf);
}

} // namespace qsig
