// portable: colour, number, rectangle and text helpers, the scratch buffer,
// the atomic counter and the thread's progress report.
#pragma once

#include <array>
#include <fstream>
#include <span>

#include <emmintrin.h>

#include "BaseTypes.h"
#include "Classes.h"

// ---------------------------------------------------------------------------
// Packed colours: four bytes, byte 0 the low one. The luminance and hue
// functions read byte 0 as red, byte 1 as green, byte 2 as blue. Weights and
// factors are fixed point with 256 for 1.0. Wide colours hold one channel per
// 16-bit lane.

namespace alltools_detail {
inline Int32 ByteOf(Cardinal c, int i) { return static_cast<Int32>((c >> (8 * i)) & 0xFF); }
// The four bytes widened to 16-bit lanes, and back with unsigned saturation.
inline __m128i Widen(Cardinal c) { return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(c)), _mm_setzero_si128()); }
inline Cardinal Pack(__m128i lanes) { return static_cast<Cardinal>(_mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes))); }
inline Int16 Sat16(Int32 v) { return static_cast<Int16>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }
// Factors of the packing scales stay below 32768, where the lanes cannot turn negative.
inline Int16 ScaleFactor(Int32 f) { return static_cast<Int16>(f < 0 ? 0 : f > 32767 ? 32767 : f); }
// byte × 256 per lane, times the factor lanes, high 16 bits: (byte × f) shr 8.
inline __m128i ScaleLanes(Cardinal c, __m128i factors) {
    return _mm_mulhi_epu16(_mm_unpacklo_epi8(_mm_setzero_si128(), _mm_cvtsi32_si128(static_cast<int>(c))), factors);
}
} // namespace alltools_detail

// Bytes 0 to 2 plus Amount, each saturated to 0..255; byte 3 unchanged.
inline Cardinal ColorAdd(Cardinal C, Int32 Amount) {
    using namespace alltools_detail;
    // Amounts beyond the 16-bit lane saturate instead of wrapping.
    const Int16 a = Sat16(Amount);
    return Pack(_mm_adds_epi16(Widen(C), _mm_set_epi16(0, 0, 0, 0, 0, a, a, a)));
}

// Bytes 0 to 2 times Factor/256, rounded down, saturated; byte 3 unchanged.
inline Cardinal ColorScaleRGB(Cardinal C, Int32 Factor) {
    using namespace alltools_detail;
    const Int16 f = ScaleFactor(Factor);
    return Pack(ScaleLanes(C, _mm_set_epi16(0, 0, 0, 0, 256, f, f, f)));
}

// All four bytes times Factor/256, rounded down, saturated.
inline Cardinal ColorScale(Cardinal C, Int32 Factor) {
    using namespace alltools_detail;
    return Pack(ScaleLanes(C, _mm_set1_epi16(ScaleFactor(Factor))));
}

// Lane i = (byte i × Factor) shr 8, Factor 0..65535, not saturated.
inline UInt64 ColorScaleWide(Cardinal C, Cardinal Factor) {
    using namespace alltools_detail;
    const __m128i r = ScaleLanes(C, _mm_set1_epi16(static_cast<Int16>(Factor & 0xFFFF)));
    return static_cast<UInt64>(_mm_cvtsi128_si64(r));
}

// Lane i = the low 16 bits of byte i × Factor.
inline UInt64 ColorMulWide(Cardinal C, Cardinal Factor) {
    using namespace alltools_detail;
    const __m128i r = _mm_mullo_epi16(Widen(C), _mm_set1_epi16(static_cast<Int16>(Factor & 0xFFFF)));
    return static_cast<UInt64>(_mm_cvtsi128_si64(r));
}

// Per byte B + floor((A − B) × w / 256): bits 0-15 of W weigh bytes 0 to 2,
// bits 48-63 byte 3; 256 gives A, 0 gives B. The lanes compute
// B + floor((D × 16) × (w × 16) / 65536).
inline Cardinal ColorBlend(Cardinal A, Cardinal B, UInt64 W) {
    using namespace alltools_detail;
    const __m128i b = Widen(B);
    const __m128i d = _mm_slli_epi16(_mm_sub_epi16(Widen(A), b), 4);
    const Int16 w = static_cast<Int16>(W << 4), wa = static_cast<Int16>((W >> 48) << 4);
    return Pack(_mm_add_epi16(b, _mm_mulhi_epi16(d, _mm_set_epi16(0, 0, 0, 0, wa, w, w, w))));
}

inline Cardinal ColorBlendUniform(Cardinal A, Cardinal B, Int32 W) {
    const UInt64 w = static_cast<Word>(W);
    return ColorBlend(A, B, w | w << 48);
}

// (R × 19595 + G × 38470 + B × 7471) shr 16, R = byte 0: 0..255.
inline Int32 ColorLuminance(Cardinal C) {
    using namespace alltools_detail;
    return (ByteOf(C, 0) * 19595 + ByteOf(C, 1) * 38470 + ByteOf(C, 2) * 7471) >> 16;
}

// A darkened against B by F1 (of its own luminance) and F2 (its excess over
// B's); byte 3 becomes 255.
Cardinal ShadeColor(Cardinal A, Cardinal B, Int32 F1, Int32 F2);
// The luminance (0..1) times Amount; Darker and Lighter are C moved down
// and up by that value, rounded.
Single LuminanceShades(Cardinal C, Cardinal& Darker, Cardinal& Lighter, Int32 Amount);
void LuminanceShadesEx(Cardinal C, Cardinal& Darker, Cardinal& Lighter, Int32 DarkAmount, Int32 LightAmount);

// Hue, lightness and saturation, Singles 0..1 (hue 0 and 1 are both red).
void HLSToRGB(Single H, Single L, Single S, Single& R, Single& G, Single& B);
Cardinal HLSToColor(Single H, Single L, Single S);
void RGBToHLS(Single R, Single G, Single B, Single& H, Single& L, Single& S);
void ColorToHLS(Cardinal C, Single& H, Single& L, Single& S);
Cardinal ColorMixHLS(Cardinal A, Cardinal B, Single MaxSaturation);

struct TColorShades {
    Cardinal Color = 0;
    Cardinal Darker = 0;
    Cardinal Lighter = 0;
    Single Luminance = 0; // the colour's luminance times the shade amount
    void Init(Cardinal C, Int32 Amount);
    // Negative factors darken, positive ones lighten.
    Cardinal Shade(Single Factor) const;
};
static_assert(sizeof(TColorShades) == 16);

// ---------------------------------------------------------------------------
// Numbers.

inline bool InRange(Int64 Value, Int64 Lo, Int64 Hi) { return Lo <= Value && Value <= Hi; }
inline Int64 Min64(Int64 A, Int64 B) { return B < A ? B : A; }
// Hi wins when Lo > Hi.
inline Int64 Clamp64(Int64 Value, Int64 Lo, Int64 Hi) {
    const Int64 v = Value < Lo ? Lo : Value;
    return v > Hi ? Hi : v;
}
// A × B / C with a 128-bit product, truncated toward zero. Raises
// EDivByZero when C is 0 or the quotient does not fit.
Int64 MulDiv64(Int64 A, Int64 B, Int64 C);
// A div B and A mod B; raises EDivByZero when B is 0.
Cardinal DivMod(Cardinal A, Cardinal B, Cardinal& Remainder);
inline Int64 SAR64(Int64 Value, Cardinal Shift) { return Value >> (Shift & 63); }
inline Single MinSingle(Single A, Single B) { return B > A ? A : B; }
Single Min3Single(Single A, Single B, Single C);
Single Max3Single(Single A, Single B, Single C);
// ArcTan2(Y, X) + 3π/2, in (0, 2π].
Single AngleOf(Single Y, Single X);
inline Double Log10D(Double X) { return std::log(X) * 0.4342944819032518; }
Single PowerF(Single Base, Single Exponent);
Single PowerFI(Single Base, Int32 Exponent);
void SinCosD(Double Angle, Double& Sin, Double& Cos);
void SinCosF(Single Angle, Single& Sin, Single& Cos);

// The process's pseudo-random generator: a uniform integer 0..N − 1 (0 when
// N ≤ 0), or a uniform Double in [0, 1).
Int32 Random(Int32 N);
Double Random();

extern const Double InvSqrt2;
extern const Double InvSqrt3;
// Entry i + 256 holds i clamped to 0..255, for i from −256 to 512.
extern const std::array<Byte, 769> ClipTable;

// ---------------------------------------------------------------------------
// Rectangles (Right and Bottom exclusive) and points.

inline bool RectsOverlap(const TRect& A, const TRect& B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}
inline bool RectContainsPoint(const TRect& R, const TPoint& P) {
    return R.Left <= P.X && P.X < R.Right && R.Top <= P.Y && P.Y < R.Bottom;
}
inline bool RectIsEmpty(const TRect& R) { return R.Left >= R.Right || R.Top >= R.Bottom; }
inline void ClearPoint(TPoint& P) { P = TPoint{}; }
inline void ClearRect(TRect& R) { R = TRect{}; }
inline void SetPoint(TPoint& P, Int32 X, Int32 Y) { P = TPoint{X, Y}; }
inline void SetRectCoords(TRect& R, Int32 Left, Int32 Top, Int32 Right, Int32 Bottom) {
    R = TRect{Left, Top, Right, Bottom};
}
inline void OffsetRectBy(TRect& R, Int32 DX, Int32 DY) {
    R.Left += DX;
    R.Right += DX;
    R.Top += DY;
    R.Bottom += DY;
}
inline void InflateRectBy(TRect& R, Int32 DX, Int32 DY) {
    R.Left -= DX;
    R.Top -= DY;
    R.Right += DX;
    R.Bottom += DY;
}
inline void InflateRectAll(TRect& R, Int32 D) { InflateRectBy(R, D, D); }
// An empty intersection leaves Right = Left and Bottom = Top.
void IntersectRectInPlace(TRect& R, const TRect& B);
// The smallest rectangle holding both; an empty one adds nothing.
void UnionRectInPlace(TRect& R, const TRect& B);
void TransposeRect(TRect& R);
// Each coordinate × Num div Den, truncated toward zero and kept within the
// 32-bit range; raises EDivByZero when Den is 0.
void ScaleRect(TRect& R, Int32 Num, Int32 Den);
// Snaps R, moved from its unsnapped position Src, to the edges of Target
// when they lie closer than DistX, DistY; a snap lowers those limits.
void SnapRectToRect(TRect& R, const TRect& Src, const TRect& Target, Int32& DistX, Int32& DistY);

// ---------------------------------------------------------------------------
// Memory, counter and progress.

// Zero-fills Count bytes through the primitive library.
void ZeroMemoryIPP(void* P, NativeInt Count);

// A scratch block that only grows. Keep it zero-initialised; Free when done.
struct TGrowBuffer {
    void* Data = nullptr;
    Int32 Size = 0;
    // The block, at least Len bytes; a larger request replaces it with a new,
    // uncleared block of Len + 512 bytes (the old contents are not kept).
    // Raises EOutOfMemory and leaves the buffer empty when that fails.
    void* Need(Int32 Len);
    void Free();
};

// Decrements with one locked read-modify-write; returns the new value.
inline Int32 AtomicDecrement(Int32& Counter) { return __atomic_sub_fetch(&Counter, 1, __ATOMIC_SEQ_CST); }

using TProgressEvent = TMethod<void(TObject* Sender, Int32 Position, Int32 Total)>;

// One per thread, empty at thread start.
struct TThreadProgress {
    TProgressEvent ProgressHandler;
    String ProgressText;
};
// The calling thread's record.
TThreadProgress& ThreadProgress();
void ReportProgress(TObject* Sender, Int32 Position, Int32 Total);
// Stores Text and reports, both only when the thread has a handler.
void ReportProgressText(TObject* Sender, const String& Text, Int32 Position, Int32 Total);

// ---------------------------------------------------------------------------
// Text and files.

// Opens FileName for reading; False, with F closed, when it cannot be opened.
bool TryOpenTextFile(std::ifstream& F, const String& FileName);
// The text before the first comma, cut from S together with the comma; all
// of S (leaving it empty) when there is no comma.
String SplitFirstToken(String& S);
// Index of the first element equal to S (case-sensitive), −1 when none.
Int32 IndexOfString(const String& S, std::span<const String> Values);

extern const String NoteNames[12];
extern const String YesNoNames[2];
extern const String OnOffNames[2];

// Unit finalisation: clears the unloading thread's progress record.
void DoneAllTools();
