// portable: row routines under the bitmap fills, blends, gradients and glows.
#pragma once

#include "BaseTypes.h"

// All routines work on 32-bit premultiplied pixels (bytes blue, green, red,
// alpha) unless the name says otherwise. Source and destination may be the
// same row; nothing allocates or checks bounds; a count of 0 does nothing.
//
// Sets of four 16-bit lanes (Add, Mul, Factors) are packed into a UInt64,
// lane i in bits 16i..16i+15, lane 0 belonging to the first byte of a pixel.

// Rectangle blends; strides are in bytes and may be negative.
// d := min(255, s' + ((d + 1) * (255 - a')) >> 8) with s' = (s * Opacity) >> 8.
void BlendRowsOpacity(const void* Src, void* Dst, Int32 Width, Int32 Height, Int32 SrcStride, Int32 DstStride,
                      Int32 Opacity);
// d := min(255, s + ((d + 1) * (255 - a)) >> 8).
void BlendRows(const void* Src, void* Dst, Int32 Width, Int32 Height, Int32 SrcStride, Int32 DstStride);
// d := clamp(d + floor((s - d) * Opacity / 256), 0, 255), alpha included.
void LerpRows(const void* Src, void* Dst, Int32 Width, Int32 Height, Int32 SrcStride, Int32 DstStride,
              Int32 Opacity);

// For the per-pixel alpha blend of a picture through the system: the pixels
// whose result the blend gives exactly whatever its rounding, opaque ones
// (alpha 255: the result is the pixel) and clear ones (all bytes 0: the
// destination stays). First and Last receive the column range [First, Last)
// that holds every other pixel of the rectangle; First == Last when there is
// none.
void FindMixedColumns(const void* Src, Int32 Width, Int32 Height, Int32 Stride, Int32& First, Int32& Last);
// d := s where s is opaque, else d stays: the blend of a rectangle that
// holds only opaque and clear pixels.
void CopyOpaquePixels(const void* Src, void* Dst, Int32 Width, Int32 Height, Int32 SrcStride, Int32 DstStride);

// A per-pixel blend as a system does it, measured rather than assumed: each
// byte r := s + T[a * 256 + d] (a the source alpha), a sum past 255 resolved
// by the overflow rule. Saturate: 255; Wrap: the low 8 bits; Spill: the low
// 8 bits, the ninth bit set into the next byte of the pixel (lost past alpha).
enum TBlendOverflow : Int32 { boSaturate, boWrap, boSpill };
Cardinal BlendPixelTable(Cardinal Src, Cardinal Dst, const Byte* Table, Int32 Overflow);
void BlendRowsTable(const void* Src, void* Dst, Int32 Width, Int32 Height, Int32 SrcStride, Int32 DstStride,
                    const Byte* Table, Int32 Overflow);
// The same with T[a][d] = (d * (255 - a) + 127) div 255, d scaled to 255 - a rounded.
Byte RoundedBlendTerm(Int32 Alpha, Int32 Dst);
void BlendRowsRounded(const void* Src, void* Dst, Int32 Width, Int32 Height, Int32 SrcStride, Int32 DstStride,
                      Int32 Overflow);

// Blended fills. 24-bit: min(255, ((b * Mul) >> 8) + Add) per colour byte;
// 32-bit: ((b * Mul + Add) mod 65536) >> 8 per byte.
void FillBlendRow24(const void* Src, void* Dst, Int32 Count, UInt64 Add, UInt64 Mul);
void FillBlendRow32(const void* Src, void* Dst, Int32 Count, UInt64 Add, UInt64 Mul);

// min(255, (b * Factor) >> 8) for every byte; Factor uses its low 16 bits.
void ScaleBytes(const void* Src, void* Dst, Int32 Count, Cardinal Factor);
// The same with one factor per byte position.
void ScalePixelChannels(const void* Src, void* Dst, Int32 Count, UInt64 Factors);

// Solid fills.
using TFillPixelsProc = void (*)(Cardinal* Dst, Cardinal Value, UInt64 Count);
extern TFillPixelsProc FillPixels;
void FillPixelsSSE(Cardinal* Dst, Cardinal Value, UInt64 Count);
void FillPixelsLib(Cardinal* Dst, Cardinal Value, UInt64 Count);
// Count (at least 1) pixels, each Stride bytes after the previous.
void FillColumn(Cardinal* Dst, Cardinal Value, Int32 Count, Int32 Stride);
// Chooses the FillPixels implementation for the processor (unit start-up).
void InitPixelRows(bool HaveAvx);

// Four-pixel patterns (16 bytes): pixel i of the call uses pattern pixel i mod 4.
void AddPatternRow(const void* Src, void* Dst, Int32 Count, const void* Pattern);
void SubPatternRow(const void* Src, void* Dst, Int32 Count, const void* Pattern);
void PatternRow(const void* Pattern, void* Dst, Int32 Count);

// Each byte: min(255, s + L), L the pixel's level limited to 0..255.
void AddLevelRow(const void* Src, void* Dst, Int32 Count, const Int32* Levels);
// F := Round(factor) at most 32767; each byte: min(255, ((b * F) >> 8 + D) >> 6),
// D = Dither[(pixel mod 4) * 4 + byte position].
void ScaleAddDitherRow(const void* Src, void* Dst, Int32 Count, const Single* Factors, const Word* Dither);

// Gradient tables for the vector renderer.
void BendRamp(Single* Values, Int32 Count, Single C);
void GradientRampToTable(const Single* Ramp, Int16* Out, Int32 Count, const Single* Base,
                         const Single* Delta);
// Out receives Count entries of four Int16 (Count is held to 2..256).
void BuildGradientTable(Int16* Out, Int32 Count, const Single* Base, const Single* Delta, Single Curve,
                        Byte Flags);

// Packs four 16-bit lanes (lane 0 lowest).
constexpr UInt64 PackLanes(Word l0, Word l1, Word l2, Word l3) {
    return UInt64(l0) | UInt64(l1) << 16 | UInt64(l2) << 32 | UInt64(l3) << 48;
}
