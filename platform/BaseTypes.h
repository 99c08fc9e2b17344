// portable: basic types shared by every layer; no Windows headers.
#pragma once

#include <cmath>
#include <emmintrin.h>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

using Int8 = std::int8_t;
using Byte = std::uint8_t;
using Int16 = std::int16_t;
using Word = std::uint16_t;
using Int32 = std::int32_t;
using Cardinal = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using Single = float;
using Double = double;
using NativeInt = std::intptr_t;
using NativeUInt = std::uintptr_t;

// Texts are UTF-16 on Windows (wchar_t), as the W API wants them.
using String = std::wstring;

// Control colours: red in the low byte. Pixels and visualisation colours are
// premultiplied B, G, R, A words with blue in the low byte (see TPixel).
using TColor = Int32;
using TPixel = Cardinal;

struct TPoint {
    Int32 X = 0;
    Int32 Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
    Int32 Left = 0;
    Int32 Top = 0;
    Int32 Right = 0; // exclusive
    Int32 Bottom = 0; // exclusive
    Int32 Width() const { return Right - Left; }
    Int32 Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect MakeRect(Int32 l, Int32 t, Int32 r, Int32 b) { return TRect{l, t, r, b}; }
inline TPoint MakePoint(Int32 x, Int32 y) { return TPoint{x, y}; }

// Rounding is half to even everywhere, under the default rounding mode;
// never std::round, which rounds halves away from zero. The same result as
// std::nearbyint without its library call, which saves and restores the
// floating-point environment and costs more than the pixel loops around it:
// below 2^51 in size, adding and taking away 1.5 * 2^52 rounds to a whole
// number; the sign keeps -0.4 at -0.0. Larger values are whole already.
inline double RoundD(double x) {
    constexpr double big = 6755399441055744.0;
    if (std::fabs(x) < 2251799813685248.0) return std::copysign((x + big) - big, x);
    return std::nearbyint(x); // whole, infinite or NaN
}

// Float to integer conversions that cannot trap or wrap: NaN gives 0, values
// beyond the range give the nearest limit.
template <typename I> inline I SatFromDouble(double x) {
    if (std::isnan(x)) return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<I>::max());
    if (x <= lo) return std::numeric_limits<I>::min();
    if (x >= hi) return std::numeric_limits<I>::max();
    return static_cast<I>(x);
}

// Round half to even, saturating (NaN gives 0). Inside the range the
// conversion instruction gives the same integer under the default rounding
// mode in one step; always inlined, also into code built for a wider
// instruction set, where an ordinary inline function is called instead.
[[gnu::always_inline]] inline Int32 Round(double x) {
    if (x > -2147483648.5 && x < 2147483647.5) return _mm_cvtsd_si32(_mm_set_sd(x));
    return SatFromDouble<Int32>(RoundD(x));
}
inline Int64 Round64(double x) { return SatFromDouble<Int64>(RoundD(x)); }
// Truncate toward zero, saturating (NaN gives 0).
inline Int32 TruncSat(double x) { return SatFromDouble<Int32>(std::trunc(x)); }
