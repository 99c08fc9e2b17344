// portable: the signal entries of the stand-in primitive library: vector
// arithmetic, conversions, mathematical functions, statistics, complex parts,
// thresholds, the Kaiser window and the real FFT.
#include <emmintrin.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "QuorinExports.h"
#include "QuorinSignalCore.h"

namespace {

// These checks return from the function that uses them, with null pointers taking precedence over
// a bad length. They expand to two statements and leave the final semicolon to the caller, so they
// must stand alone and not be the body of an if without braces. A length of zero is an error.
#define QS_CHECK1(p, len)                                                                                             \
    if (!(p)) return ippStsNullPtrErr;                                                                                \
    if ((len) <= 0) return ippStsSizeErr
#define QS_CHECK2(p, q, len)                                                                                          \
    if (!(p) || !(q)) return ippStsNullPtrErr;                                                                        \
    if ((len) <= 0) return ippStsSizeErr
#define QS_CHECK3(p, q, r, len)                                                                                       \
    if (!(p) || !(q) || !(r)) return ippStsNullPtrErr;                                                                \
    if ((len) <= 0) return ippStsSizeErr

// 2^-sf as a double, for the scaled conversions.
inline double Scale(int sf) { return std::ldexp(1.0, -sf); }

// Rounds by the chosen mode first and saturates afterwards, so the final cast sees an in-range
// whole number. The Ipp32s limits are exact as doubles, which the two comparisons depend on.
template <typename I> inline I SatRound(double v, IppRoundMode mode) {
    // NaN fails both limit comparisons below and would reach the integer cast, which is undefined
    // for it.
    if (std::isnan(v)) return 0;
    double r;
    // The accuracy hint is a bit combined with the mode; masking it lets hinted and plain modes
    // share a case. 2.5 becomes 2 with ippRndZero, 3 with ippRndFinancial and 2 by default, where
    // nearbyint sends ties to even in the usual floating-point environment.
    switch (mode & ~ippRndHintAccurate) {
    case ippRndZero: r = std::trunc(v); break;
    case ippRndFinancial: r = std::round(v); break; // halves away from zero
    default: r = std::nearbyint(v); break;
    }
    constexpr double lo = double(std::numeric_limits<I>::min()), hi = double(std::numeric_limits<I>::max());
    // Infinities end in these two comparisons as well, giving the smallest or largest value.
    if (r <= lo) return std::numeric_limits<I>::min();
    if (r >= hi) return std::numeric_limits<I>::max();
    return I(r);
}

// Modified Bessel function of the first kind, order 0, by its power series.
double BesselI0(double x) {
    // Term k of the series is q^k / (k!)^2, and each one comes from the one before by a factor q /
    // k^2, so no factorial is computed. For x = 2, q is 1 and the terms are 1, 1, 0.25, 0.0278,
    // adding up to about 2.28.
    const double q = x * x * 0.25;
    double sum = 1, term = 1;
    for (int k = 1; k < 500; ++k) {
        term *= q / (double(k) * double(k));
        sum += term;
        // The terms are not negative, so nothing cancels, and one this small no longer changes a
        // double sum. Large x needs more terms before they start to shrink; the loop count bounds
        // the work.
        if (term < sum * 1e-17) break;
    }
    return sum;
}


// Element-wise Single operations four at a time; the same IEEE operations as
// the scalar tail, so results do not depend on the length or alignment.
template <class V, class S> inline void Map2(const float* a, const float* b, float* d, int n, V vop, S sop) {
    // Ten elements run as two groups of four and then elements 8 and 9 through sop. The unaligned
    // load and store forms accept any float address.
    int i = 0;
    // Both inputs are loaded before the store, so d may be the same array as a or b, which the
    // in-place entries rely on.
    for (; i + 4 <= n; i += 4) _mm_storeu_ps(d + i, vop(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i)));
    for (; i < n; ++i) d[i] = sop(a[i], b[i]);
}
// Same scheme as Map2 with the second operand fixed: vc repeats c in the four lanes, while the
// tail uses c itself.
template <class V, class S> inline void MapC(const float* a, float c, float* d, int n, V vop, S sop) {
    const __m128 vc = _mm_set1_ps(c);
    int i = 0;
    for (; i + 4 <= n; i += 4) _mm_storeu_ps(d + i, vop(_mm_loadu_ps(a + i), vc));
    for (; i < n; ++i) d[i] = sop(a[i], c);
}
// The V and S functions are used in pairs and have to perform the same operation with the same
// operand order, or the last one to three elements would follow another rule than the rest.
const auto VAdd = [](__m128 a, __m128 b) { return _mm_add_ps(a, b); };
const auto VSub = [](__m128 a, __m128 b) { return _mm_sub_ps(a, b); };
const auto VMul = [](__m128 a, __m128 b) { return _mm_mul_ps(a, b); };
const auto SAdd = [](float a, float b) { return a + b; };
const auto SSub = [](float a, float b) { return a - b; };
const auto SMul = [](float a, float b) { return a * b; };

} // namespace

// ---- interleaving ----

template <typename T> static IppStatus InterleaveT(const T** src, int ch, int len, T* dst) {
    if (!src || !dst) return ippStsNullPtrErr;
    if (ch <= 0 || len <= 0) return ippStsSizeErr;
    // The channel pointers are tested before the first write, so a null one leaves dst untouched.
    for (int c = 0; c < ch; ++c)
        if (!src[c]) return ippStsNullPtrErr;
    // Sample i of channel c goes to i * ch + c: with two channels, dst[5] is src[1][2]. dst needs
    // room for ch * len elements, and the index is computed in size_t because that product can
    // exceed int.
    for (int i = 0; i < len; ++i)
        for (int c = 0; c < ch; ++c) dst[std::size_t(i) * ch + c] = src[c][i];
    return ippStsNoErr;
}
// The inverse of InterleaveT with the same index formula and the same order of checks; len counts
// samples per channel, not elements of src.
template <typename T> static IppStatus DeinterleaveT(const T* src, int ch, int len, T** dst) {
    if (!src || !dst) return ippStsNullPtrErr;
    if (ch <= 0 || len <= 0) return ippStsSizeErr;
    for (int c = 0; c < ch; ++c)
        if (!dst[c]) return ippStsNullPtrErr;
    for (int i = 0; i < len; ++i)
        for (int c = 0; c < ch; ++c) dst[c][i] = src[std::size_t(i) * ch + c];
    return ippStsNoErr;
}
// The sample type is deduced from the pointer arguments, so these entries differ in type alone.
// Values are moved without conversion.
IppStatus ippsInterleave_16s(const Ipp16s** s, int ch, int len, Ipp16s* d) { return InterleaveT(s, ch, len, d); }
IppStatus ippsInterleave_32f(const Ipp32f** s, int ch, int len, Ipp32f* d) { return InterleaveT(s, ch, len, d); }
IppStatus ippsDeinterleave_16s(const Ipp16s* s, int ch, int len, Ipp16s** d) { return DeinterleaveT(s, ch, len, d); }
IppStatus ippsDeinterleave_32f(const Ipp32f* s, int ch, int len, Ipp32f** d) { return DeinterleaveT(s, ch, len, d); }

// ---- conversions ----

IppStatus ippsConvert_16s32f(const Ipp16s* s, Ipp32f* d, int len) {
    QS_CHECK2(s, d, len);
    // Exact for the whole input range, since a float holds 24 significant bits.
    for (int i = 0; i < len; ++i) d[i] = Ipp32f(s[i]);
    return ippStsNoErr;
}
IppStatus ippsConvert_16s32f_Sfs(const Ipp16s* s, Ipp32f* d, int len, int sf) {
    QS_CHECK2(s, d, len);
    // The factor is a power of two, so scaling ordinary values adds no rounding error. With sf =
    // 15, -32768 becomes -1.0 and 16384 becomes 0.5; a negative sf scales up.
    const float k = float(Scale(sf));
    for (int i = 0; i < len; ++i) d[i] = Ipp32f(s[i]) * k;
    return ippStsNoErr;
}
IppStatus ippsConvert_32f24s_Sfs(const Ipp32f* s, Ipp8u* d, int len, int sf) {
    QS_CHECK2(s, d, len);
    // Scaling is done in double so that the product is not rounded to float before nearbyint
    // rounds it to a whole number.
    const double k = Scale(sf);
    for (int i = 0; i < len; ++i) {
        double r = std::nearbyint(double(s[i]) * k);
        // NaN would pass both limit tests below as false and reach the integer cast, so it is
        // turned into silence first.
        if (std::isnan(r)) r = 0;
        // The limits are those of a signed 24-bit number. With sf = -23, 1.0 scales to 8388608 and
        // saturates to 8388607, while -1.0 fits exactly.
        const Ipp32s v = r >= 8388607.0 ? 8388607 : r <= -8388608.0 ? -8388608 : Ipp32s(r);
        // Samples are packed into three bytes, lowest byte first, so d needs 3 * len bytes. 0.5
        // with sf = -23 is 4194304 and is stored as 00 00 40; -2 is stored as FE FF FF.
        d[3 * i] = Ipp8u(v & 0xFF);
        d[3 * i + 1] = Ipp8u((v >> 8) & 0xFF);
        d[3 * i + 2] = Ipp8u((v >> 16) & 0xFF);
    }
    return ippStsNoErr;
}
// Unlike the 24-bit form, the rounding mode is chosen by the caller. SatRound takes care of NaN
// and overflow: with sf = -31, an input of 1.0 scales to 2^31 and gives 2147483647.
IppStatus ippsConvert_32f32s_Sfs(const Ipp32f* s, Ipp32s* d, int len, IppRoundMode mode, int sf) {
    QS_CHECK2(s, d, len);
    const double k = Scale(sf);
    for (int i = 0; i < len; ++i) d[i] = SatRound<Ipp32s>(double(s[i]) * k, mode);
    return ippStsNoErr;
}

// ---- vector arithmetic ----

IppStatus ippsAdd_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len) {
    QS_CHECK2(pSrc, pSrcDst, len);
    Map2(pSrcDst, pSrc, pSrcDst, len, VAdd, SAdd);
    return ippStsNoErr;
}
// Operand order matters here: the result is pSrcDst - pSrc, so 5 in pSrcDst and 3 in pSrc leave 2.
IppStatus ippsSub_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len) {
    QS_CHECK2(pSrc, pSrcDst, len);
    Map2(pSrcDst, pSrc, pSrcDst, len, VSub, SSub);
    return ippStsNoErr;
}
IppStatus ippsMul_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len) {
    QS_CHECK2(pSrc, pSrcDst, len);
    Map2(pSrcDst, pSrc, pSrcDst, len, VMul, SMul);
    return ippStsNoErr;
}
// The out-of-place form; d may also be s1 or s2 itself.
IppStatus ippsMul_32f(const Ipp32f* s1, const Ipp32f* s2, Ipp32f* d, int len) {
    QS_CHECK3(s1, s2, d, len);
    Map2(s1, s2, d, len, VMul, SMul);
    return ippStsNoErr;
}

// The expression is pasted into the loop and refers to the element as a and the constant as val,
// so those two names are part of the macro's contract. The element is copied to a before the
// write, so pSrc and pDst may be the same array.
#define QS_CONST(name, expr)                                                                                          \
    IppStatus name(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len) {                                           \
        QS_CHECK2(pSrc, pDst, len);                                                                                   \
        for (int i = 0; i < len; ++i) {                                                                               \
            const Ipp32f a = pSrc[i];                                                                                 \
            pDst[i] = (expr);                                                                                         \
        }                                                                                                             \
        return ippStsNoErr;                                                                                           \
    }
// In-place variant with the element type as a parameter, so that it also serves the integer OR
// below. The constant comes first in the argument list, unlike in QS_CONST.
#define QS_CONST_I(name, T, expr)                                                                                     \
    IppStatus name(T val, T* pSrcDst, int len) {                                                                      \
        QS_CHECK1(pSrcDst, len);                                                                                      \
        for (int i = 0; i < len; ++i) {                                                                               \
            const T a = pSrcDst[i];                                                                                   \
            pSrcDst[i] = (expr);                                                                                      \
        }                                                                                                             \
        return ippStsNoErr;                                                                                           \
    }
// For a constant with an SSE counterpart the work goes through MapC; the generated functions use a
// plain scalar loop.
IppStatus ippsMulC_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len) {
    QS_CHECK2(pSrc, pDst, len);
    MapC(pSrc, val, pDst, len, VMul, SMul);
    return ippStsNoErr;
}
IppStatus ippsAddC_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len) {
    QS_CHECK2(pSrc, pDst, len);
    MapC(pSrc, val, pDst, len, VAdd, SAdd);
    return ippStsNoErr;
}
// Reversed subtraction: the element is taken from the constant, so val = 1 turns 0.25 into 0.75.
QS_CONST(ippsSubCRev_32f, val - a)
IppStatus ippsAddC_32f_I(Ipp32f val, Ipp32f* pSrcDst, int len) {
    QS_CHECK1(pSrcDst, len);
    MapC(pSrcDst, val, pSrcDst, len, VAdd, SAdd);
    return ippStsNoErr;
}
// The array is source and destination at once. Multiplying by 0 is not a way to clear it, since
// NaN and infinity give NaN.
IppStatus ippsMulC_32f_I(Ipp32f val, Ipp32f* pSrcDst, int len) {
    QS_CHECK1(pSrcDst, len);
    MapC(pSrcDst, val, pSrcDst, len, VMul, SMul);
    return ippStsNoErr;
}
// The first line is the in-place form of the reversed subtraction. The second sets the bits of val
// in each word and leaves the other bits alone: 5 with val = 2 becomes 7.
QS_CONST_I(ippsSubCRev_32f_I, Ipp32f, val - a)
QS_CONST_I(ippsOrC_32u_I, Ipp32u, a | val)

IppStatus ippsAddProductC_32f(const Ipp32f* s, const Ipp32f val, Ipp32f* sd, int len) {
    QS_CHECK2(s, sd, len);
    // Accumulates into sd, so its previous contents matter and the caller has to initialise it.
    // The constant applies to s alone: sd = 1, s = 2 and val = 3 give 7.
    for (int i = 0; i < len; ++i) sd[i] += s[i] * val;
    return ippStsNoErr;
}

// ---- mathematical functions ----

#define QS_UNARY(name, T, expr)                                                                                       \
    IppStatus name(const T* pSrc, T* pDst, Ipp32s len) {                                                              \
        QS_CHECK2(pSrc, pDst, len);                                                                                   \
        for (int i = 0; i < len; ++i) {                                                                               \
            const T a = pSrc[i];                                                                                      \
            pDst[i] = (expr);                                                                                         \
        }                                                                                                             \
        return ippStsNoErr;                                                                                           \
    }
// Differs from QS_UNARY in taking one array for input and output; the expression again sees the
// element as a.
#define QS_UNARY_I(name, T, expr)                                                                                     \
    IppStatus name(T* pSrcDst, int len) {                                                                             \
        QS_CHECK1(pSrcDst, len);                                                                                      \
        for (int i = 0; i < len; ++i) {                                                                               \
            const T a = pSrcDst[i];                                                                                   \
            pSrcDst[i] = (expr);                                                                                      \
        }                                                                                                             \
        return ippStsNoErr;                                                                                           \
    }
// The std overloads follow the element type, so float entries compute in float and the sine in
// double. The two square root entries evaluate the same expression despite their different
// suffixes. Domain errors are not reported by the status: the logarithm or square root of a
// negative number is NaN in that element and the rest continue.
QS_UNARY_I(ippsExp_32f_I, Ipp32f, std::exp(a))
QS_UNARY(ippsExp_32f_A11, Ipp32f, std::exp(a))
QS_UNARY(ippsLn_32f_A11, Ipp32f, std::log(a)) // ln 0 = -inf
QS_UNARY(ippsLog10_32f_A11, Ipp32f, std::log10(a))
QS_UNARY(ippsSin_64f_A50, Ipp64f, std::sin(a))
QS_UNARY(ippsSqrt_32f_A11, Ipp32f, std::sqrt(a))
QS_UNARY(ippsSqrt_32f_A21, Ipp32f, std::sqrt(a))
QS_UNARY(ippsAtan_32f_A11, Ipp32f, std::atan(a))
QS_UNARY(ippsRound_32f, Ipp32f, std::round(a)) // halves away from zero, as published
QS_UNARY_I(ippsSqr_32f_I, Ipp32f, a * a)

IppStatus ippsSqr_32f(const Ipp32f* s, Ipp32f* d, int len) {
    // The element is read before its slot is written, so s and d may be the same array.
    QS_CHECK2(s, d, len);
    for (int i = 0; i < len; ++i) d[i] = s[i] * s[i];
    return ippStsNoErr;
}

// atan2 four at a time: the angle of the smaller over the larger magnitude,
// reduced below tan(pi/8) and evaluated by a minimax polynomial (about 2e-7
// relative error), then moved to its octant and quadrant. Lanes with an
// infinite or NaN input take the library function.
IppStatus ippsAtan2_32f_A21(const Ipp32f* y, const Ipp32f* x, Ipp32f* d, Ipp32s len) {
    QS_CHECK3(y, x, d, len);
    // -0.0f has just the sign bit set, so signMask serves both to strip signs (andnot) and to pick
    // them out (and).
    const __m128 signMask = _mm_set1_ps(-0.0f), one = _mm_set1_ps(1.0f), inf = _mm_set1_ps(INFINITY);
    const __m128 tanPi8 = _mm_set1_ps(0.41421356237f), pi4 = _mm_set1_ps(0.78539816340f);
    const __m128 pi2 = _mm_set1_ps(1.57079632679f), pi = _mm_set1_ps(3.14159265359f);
    // c0 to c3 are the coefficients of t^9, t^7, t^5 and t^3, the highest power first; the
    // coefficient of t is exactly 1 and is added separately below.
    const __m128 c0 = _mm_set1_ps(8.05374449538e-2f), c1 = _mm_set1_ps(-1.38776856032e-1f);
    const __m128 c2 = _mm_set1_ps(1.99777106478e-1f), c3 = _mm_set1_ps(-3.33329491539e-1f);
    int i = 0;
    for (; i + 4 <= len; i += 4) {
        const __m128 vy = _mm_loadu_ps(y + i), vx = _mm_loadu_ps(x + i);
        const __m128 ay = _mm_andnot_ps(signMask, vy), ax = _mm_andnot_ps(signMask, vx);
        // Not below infinity (so also NaN): the exact function for this group.
        if (_mm_movemask_ps(_mm_or_ps(_mm_cmpnlt_ps(ax, inf), _mm_cmpnlt_ps(ay, inf)))) {
            // One such lane sends its whole group of four to std::atan2. The polynomial path would
            // form inf / inf and lose the defined results for infinities, such as pi/4 for two
            // positive ones.
            for (int k = i; k < i + 4; ++k) d[k] = std::atan2(y[k], x[k]);
            continue;
        }
        // Where |y| exceeds |x| the quotient is turned over, so t stays within 0 to 1. The
        // and/andnot pairs here and below are per-lane selections: the mask takes the first value
        // where it is set and the second where it is clear.
        const __m128 swap = _mm_cmpgt_ps(ay, ax);
        const __m128 num = _mm_or_ps(_mm_and_ps(swap, ax), _mm_andnot_ps(swap, ay));
        const __m128 den = _mm_or_ps(_mm_and_ps(swap, ay), _mm_andnot_ps(swap, ax));
        // 0 / 0 (both inputs zero) gives the angle 0 before the quadrant step.
        const __m128 nz = _mm_cmpgt_ps(den, _mm_setzero_ps());
        // A zero denominator means both magnitudes are zero. It is replaced by 1 so that the
        // division does not produce NaN or raise a floating-point exception, and the outer mask
        // fixes the quotient at 0.
        __m128 t = _mm_and_ps(nz, _mm_div_ps(num, _mm_or_ps(den, _mm_andnot_ps(nz, one))));
        // Uses atan(t) = pi/4 + atan((t - 1) / (t + 1)) for t above tan(pi/8), which keeps the
        // polynomial's argument within tan(pi/8) in magnitude. For t = 1 the reduced value is 0
        // and the angle is just pi/4.
        const __m128 big = _mm_cmpgt_ps(t, tanPi8);
        const __m128 red = _mm_div_ps(_mm_sub_ps(t, one), _mm_add_ps(t, one));
        t = _mm_or_ps(_mm_and_ps(big, red), _mm_andnot_ps(big, t));
        const __m128 z = _mm_mul_ps(t, t);
        // Horner steps in z = t * t, ending in t + t * z * (...). Adding t last keeps small angles
        // accurate, since the correction is tiny compared with it.
        __m128 p = _mm_add_ps(_mm_mul_ps(c0, z), c1);
        p = _mm_add_ps(_mm_mul_ps(p, z), c2);
        p = _mm_add_ps(_mm_mul_ps(p, z), c3);
        p = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(p, z), t), t);
        // Undoes the reductions in reverse order: pi/4 for large quotients, then pi/2 - r where
        // the operands were swapped, then the sign of x. Each step assumes the angle from the one
        // before, so the order must stay.
        __m128 r = _mm_add_ps(_mm_and_ps(big, pi4), p);
        r = _mm_or_ps(_mm_and_ps(swap, _mm_sub_ps(pi2, r)), _mm_andnot_ps(swap, r));
        // The arithmetic shift spreads the sign bit over the lane to form a mask. Testing the bit
        // instead of comparing with zero makes -0.0 count as negative, so y = 0 and x = -0.0 give
        // pi, as atan2 requires.
        const __m128 xneg = _mm_castsi128_ps(_mm_srai_epi32(_mm_castps_si128(vx), 31));
        r = _mm_or_ps(_mm_and_ps(xneg, _mm_sub_ps(pi, r)), _mm_andnot_ps(xneg, r));
        // r is not negative at this point, so OR is enough to give it the sign of y, including
        // that of -0.0. For y = x = -1: t = 1, r = pi/4, then 3pi/4 for the negative x, then
        // -3pi/4.
        r = _mm_or_ps(r, _mm_and_ps(signMask, vy));
        _mm_storeu_ps(d + i, r);
    }
    // The last one to three elements use the library function, not the polynomial, so the last
    // bits of a result can depend on the position in the array.
    for (; i < len; ++i) d[i] = std::atan2(y[i], x[i]);
    return ippStsNoErr;
}

// ---- spectra, statistics, packed products ----

IppStatus ippsPowerSpectr_32fc(const Ipp32fc* s, Ipp32f* d, int len) {
    // The complex array is read as consecutive floats, re then im, which is why the vector loop
    // steps by 2 * i.
    QS_CHECK2(s, d, len);
    const float* f = reinterpret_cast<const float*>(s);
    int i = 0;
    for (; i + 4 <= len; i += 4) {
        // Four complex values fill two registers: a holds re0 im0 re1 im1 and b the next two. The
        // shuffles take the even places as re and the odd ones as im, in element order. For (3, 4)
        // the result is 25, the squared magnitude without a root.
        const __m128 a = _mm_loadu_ps(f + 2 * i), b = _mm_loadu_ps(f + 2 * i + 4);
        const __m128 re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)), im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        _mm_storeu_ps(d + i, _mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im)));
    }
    for (; i < len; ++i) d[i] = s[i].re * s[i].re + s[i].im * s[i].im;
    return ippStsNoErr;
}

template <typename T> static IppStatus MinMaxT(const T* s, int len, T* mn, T* mx) {
    // Either output may be null when the caller wants one extreme, but not both.
    if (!s || (!mn && !mx)) return ippStsNullPtrErr;
    if (len <= 0) return ippStsSizeErr;
    // Starting from the first element needs no artificial limits and is why the length is checked
    // before. For floats, a NaN after the first element compares false and is passed over, while
    // one in the first place stays in both results.
    T a = s[0], b = s[0];
    for (int i = 1; i < len; ++i) {
        if (s[i] < a) a = s[i];
        if (s[i] > b) b = s[i];
    }
    if (mn) *mn = a;
    if (mx) *mx = b;
    return ippStsNoErr;
}
// MinMaxT tolerates one null output, so this entry has to insist on both itself.
IppStatus ippsMinMax_32f(const Ipp32f* s, int len, Ipp32f* mn, Ipp32f* mx) {
    if (!mn || !mx) return ippStsNullPtrErr;
    return MinMaxT(s, len, mn, mx);
}
IppStatus ippsMinMax_16s(const Ipp16s* s, int len, Ipp16s* mn, Ipp16s* mx) {
    if (!mn || !mx) return ippStsNullPtrErr;
    return MinMaxT(s, len, mn, mx);
}
// The element type is spelled out because it cannot be deduced from a nullptr argument.
IppStatus ippsMin_16s(const Ipp16s* s, int len, Ipp16s* mn) {
    if (!mn) return ippStsNullPtrErr;
    return MinMaxT<Ipp16s>(s, len, mn, nullptr);
}
IppStatus ippsMax_16s(const Ipp16s* s, int len, Ipp16s* mx) {
    if (!mx) return ippStsNullPtrErr;
    return MinMaxT<Ipp16s>(s, len, nullptr, mx);
}

IppStatus ippsSum_32f(const Ipp32f* s, int len, Ipp32f* sum, IppHintAlgorithm hint) {
    QS_CHECK2(s, sum, len);
    // The accurate hint accumulates in double and rounds once at the end; any other hint
    // accumulates in float. Adding 16777216, 1 and 1 gives 16777218 in double, but in float each 1
    // is lost and the sum stays 16777216.
    if (hint == ippAlgHintAccurate) {
        double acc = 0;
        for (int i = 0; i < len; ++i) acc += s[i];
        *sum = Ipp32f(acc);
    } else {
        float acc = 0;
        for (int i = 0; i < len; ++i) acc += s[i];
        *sum = acc;
    }
    return ippStsNoErr;
}

// Complex products of packed spectra: the first value (and, for an even
// length, the last) is real, the others are (re, im) pairs.
IppStatus ippsMulPack_32f(const Ipp32f* a, const Ipp32f* b, Ipp32f* d, int len) {
    QS_CHECK3(a, b, d, len);
    d[0] = a[0] * b[0];
    // For len = 8 this is 6: pairs (1,2), (3,4) and (5,6), with element 7 left for the real
    // product below. For len = 7 it is 6 too, with nothing left over. For len = 1 or 2 it is 0 and
    // the loop does not run.
    const int lastPair = (len % 2 == 0) ? len - 2 : len - 1; // index of the last imaginary part
    for (int i = 1; i + 1 <= lastPair; i += 2) {
        // The four parts are read before either result is stored, since d[i] is written first and
        // d may be the same array as a or b.
        const Ipp32f ar = a[i], ai = a[i + 1], br = b[i], bi = b[i + 1];
        d[i] = ar * br - ai * bi;
        d[i + 1] = ar * bi + ai * br;
    }
    if (len % 2 == 0 && len > 1) d[len - 1] = a[len - 1] * b[len - 1];
    return ippStsNoErr;
}

// ---- complex parts ----

IppStatus ippsCplxToReal_32fc(const Ipp32fc* s, Ipp32f* re, Ipp32f* im, int len) {
    QS_CHECK3(s, re, im, len);
    for (int i = 0; i < len; ++i) {
        // The pair is copied before the two outputs are written, so storing the real part cannot
        // disturb the imaginary part of the same element.
        const Ipp32fc v = s[i];
        re[i] = v.re;
        im[i] = v.im;
    }
    return ippStsNoErr;
}
// Either source may be nil, meaning zeros.
IppStatus ippsRealToCplx_32f(const Ipp32f* re, const Ipp32f* im, Ipp32fc* d, int len) {
    // At least one source is required; with both null there would be nothing to convert, and that
    // is reported as an error.
    if (!d || (!re && !im)) return ippStsNullPtrErr;
    if (len <= 0) return ippStsSizeErr;
    for (int i = 0; i < len; ++i) {
        const Ipp32f r = re ? re[i] : 0.0f, m = im ? im[i] : 0.0f;
        d[i].re = r;
        d[i].im = m;
    }
    return ippStsNoErr;
}

// ---- ramps ----

IppStatus ippsVectorSlope_32f(Ipp32f* d, int len, Ipp32f offset, Ipp32f slope) {
    QS_CHECK1(d, len);
    // Each value is computed from its index instead of by repeated addition, so rounding errors do
    // not build up along the ramp. The double arithmetic is rounded to float once per element.
    for (int i = 0; i < len; ++i) d[i] = Ipp32f(double(offset) + double(slope) * i);
    return ippStsNoErr;
}
IppStatus ippsVectorSlope_64f(Ipp64f* d, int len, Ipp64f offset, Ipp64f slope) {
    QS_CHECK1(d, len);
    // Also computed from the index; offset 1 and slope 0.5 give 1, 1.5, 2.
    for (int i = 0; i < len; ++i) d[i] = offset + slope * i;
    return ippStsNoErr;
}

// ---- thresholds ----

#define QS_THRESH_I(name, T, cmp)                                                                                     \
    IppStatus name(T* pSrcDst, int len, T level) {                                                                    \
        QS_CHECK1(pSrcDst, len);                                                                                      \
        for (int i = 0; i < len; ++i)                                                                                 \
            if (pSrcDst[i] cmp level) pSrcDst[i] = level;                                                             \
        return ippStsNoErr;                                                                                           \
    }
// The comparison operator is a macro argument. LT replaces values below the level and so sets a
// floor, GT sets a ceiling: with level 0, LT turns -3 into 0 and keeps 2. A float NaN compares
// false and stays.
QS_THRESH_I(ippsThreshold_LT_32f_I, Ipp32f, <)
QS_THRESH_I(ippsThreshold_LT_64f_I, Ipp64f, <)
QS_THRESH_I(ippsThreshold_LT_32s_I, Ipp32s, <)
QS_THRESH_I(ippsThreshold_GT_32f_I, Ipp32f, >)
QS_THRESH_I(ippsThreshold_GT_32s_I, Ipp32s, >)

IppStatus ippsThreshold_GT_32f(const Ipp32f* s, Ipp32f* d, int len, Ipp32f level) {
    QS_CHECK2(s, d, len);
    // Writes d for each element, also where nothing is limited, so d needs no earlier contents. A
    // NaN input is passed through.
    for (int i = 0; i < len; ++i) d[i] = s[i] > level ? level : s[i];
    return ippStsNoErr;
}

// ---- windows ----

// w(n) = I0(alpha * sqrt(((N-1)/2)^2 - (n - (N-1)/2)^2)) / I0(alpha * (N-1)/2)
IppStatus ippsWinKaiser_32f_I(Ipp32f* sd, int len, Ipp32f alpha) {
    // Multiplies the samples already in sd by the window, so to get the window itself the caller
    // fills sd with ones first.
    QS_CHECK1(sd, len);
    // A single sample sits in the centre, where the weight is 1, so it is left alone.
    if (len == 1) return ippStsNoErr;
    const double h = (len - 1) * 0.5, a = alpha;
    // Rejects an infinite or NaN alpha, and a product that overflows, before any sample is
    // changed.
    if (!std::isfinite(a * h)) return ippStsBadArgErr;
    const double den = BesselI0(a * h);
    for (int n = 0; n < len; ++n) {
        // The distance from the centre, from -h to h. For len = 5, h is 2: at n = 2, r = 2 and the
        // weight is 1; at n = 0, r = 0 and the weight is 1 / I0(2 * alpha). For an even length the
        // centre falls between two samples.
        const double t = n - h;
        // The maximum keeps a tiny negative rounding result at the edges from becoming NaN in the
        // root.
        const double r = std::sqrt(std::max(0.0, h * h - t * t));
        sd[n] = Ipp32f(double(sd[n]) * (BesselI0(a * r) / den));
    }
    return ippStsNoErr;
}

// ---- real FFT ----

IppStatus ippsFFTGetSize_R_32f(int order, int flag, IppHintAlgorithm hint, int* a, int* b, int* c) {
    // The FFT entries keep no state and check nothing themselves: arguments go on to qsig as given
    // and its status comes back unchanged.
    return qsig::FFTGetSize_R_32f(order, flag, hint, a, b, c);
}
IppStatus ippsFFTGetSize_R_64f(int order, int flag, IppHintAlgorithm hint, int* a, int* b, int* c) {
    return qsig::FFTGetSize_R_64f(order, flag, hint, a, b, c);
}
IppStatus ippsFFTInit_R_32f(IppsFFTSpec_R_32f** fftSpec, int order, int flag, IppHintAlgorithm hint, Ipp8u* mem,
                            Ipp8u* buf) {
    // qsig takes the handle as void**, so one cast here hides the typed specification pointer; the
    // precision is fixed by which qsig function is called.
    return qsig::FFTInit_R_32f(reinterpret_cast<void**>(fftSpec), order, flag, hint, mem, buf);
}
IppStatus ippsFFTInit_R_64f(IppsFFTSpec_R_64f** fftSpec, int order, int flag, IppHintAlgorithm hint, Ipp8u* mem,
                            Ipp8u* buf) {
    return qsig::FFTInit_R_64f(reinterpret_cast<void**>(fftSpec), order, flag, hint, mem, buf);
}
// The specification is passed as const and the work buffer separately, so the buffer is the
// caller's to supply per call.
IppStatus ippsFFTFwd_RToPack_32f(const Ipp32f* s, Ipp32f* d, const IppsFFTSpec_R_32f* fftSpec, Ipp8u* buf) {
    return qsig::FFTFwd_RToPack_32f(s, d, fftSpec, buf);
}
IppStatus ippsFFTInv_PackToR_32f(const Ipp32f* s, Ipp32f* d, const IppsFFTSpec_R_32f* fftSpec, Ipp8u* buf) {
    return qsig::FFTInv_PackToR_32f(s, d, fftSpec, buf);
}
// In place means the same pointer for source and destination in the same qsig function; there is
// no separate in-place routine, so that function has to accept equal pointers.
IppStatus ippsFFTFwd_RToPack_32f_I(Ipp32f* sd, const IppsFFTSpec_R_32f* fftSpec, Ipp8u* buf) {
    return qsig::FFTFwd_RToPack_32f(sd, sd, fftSpec, buf);
}
IppStatus ippsFFTInv_PackToR_32f_I(Ipp32f* sd, const IppsFFTSpec_R_32f* fftSpec, Ipp8u* buf) {
    return qsig::FFTInv_PackToR_32f(sd, sd, fftSpec, buf);
}
IppStatus ippsFFTFwd_RToPack_64f(const Ipp64f* s, Ipp64f* d, const IppsFFTSpec_R_64f* fftSpec, Ipp8u* buf) {
    return qsig::FFTFwd_RToPack_64f(s, d, fftSpec, buf);
}
IppStatus ippsFFTInv_PackToR_64f(const Ipp64f* s, Ipp64f* d, const IppsFFTSpec_R_64f* fftSpec, Ipp8u* buf) {
    return qsig::FFTInv_PackToR_64f(s, d, fftSpec, buf);
}
// As in the float form, sd is passed twice; the double versions differ in element and
// specification type.
IppStatus ippsFFTFwd_RToPack_64f_I(Ipp64f* sd, const IppsFFTSpec_R_64f* fftSpec, Ipp8u* buf) {
    return qsig::FFTFwd_RToPack_64f(sd, sd, fftSpec, buf);
}
IppStatus ippsFFTInv_PackToR_64f_I(Ipp64f* sd, const IppsFFTSpec_R_64f* fftSpec, Ipp8u* buf) {
    return qsig::FFTInv_PackToR_64f(sd, sd, fftSpec, buf);
}
