// portable: colour layouts of 16- and 32-bit pixels, device-independent
// bitmap headers and the RLE decoders, working on memory.
#pragma once

#include "BaseTypes.h"

// Where red, green and blue lie in a 16- or 32-bit pixel. Always built from
// three bit counts, so the fields are contiguous, blue lowest, red highest.
struct TDIBBitFields {
    Int32 RedMask, GreenMask, BlueMask;
    Int32 RedBits, GreenBits, BlueBits;
    Int32 RedShift, GreenShift, BlueShift;
    Int32 RedFill, GreenFill, BlueFill;
    friend bool operator==(const TDIBBitFields&, const TDIBBitFields&) = default;
};

// Counts are held to 1..8 each: larger or smaller fields give shifts that
// leave the pixel word.
TDIBBitFields BitFieldsFromCounts(Int32 R, Int32 G, Int32 B);
// Length of the run of one bits starting at the lowest set bit (0 for 0).
Int32 CountMaskBits(Cardinal Mask);
TDIBBitFields BitFieldsFromMasks(Cardinal R, Cardinal G, Cardinal B);
inline TDIBBitFields DefaultBitFields() {
    return BitFieldsFromCounts(8, 8, 8);
}

Cardinal PackRGB(const TDIBBitFields& F, Byte R, Byte G, Byte B);
void UnpackRGB(const TDIBBitFields& F, Cardinal Pixel, Byte& R, Byte& G, Byte& B);

// Blue-first colour table entry <-> red-first palette entry; top byte 0.
constexpr Cardinal SwapRedBlue(Cardinal C) {
    return (C & 0xFF00) | ((C >> 16) & 0xFF) | ((C & 0xFF) << 16);
}
void SwapRedBlueTable(Cardinal* Table); // 256 entries in place

// Bytes per row of a device-independent bitmap: rows are padded to 32 bits.
constexpr Int64 DIBStride(Int32 Width, Int32 BitCount) {
    return ((Int64(Width) * BitCount + 31) / 32) * 4;
}

// A pixel block must stay below 2^31 bytes.
bool DIBSizeFits(Int32 Width, Int32 Height, Int32 BitCount);
bool ValidDIBBitCount(Int32 BitCount);

// Expands an RLE8 or RLE4 stream into top-down rows (stream row y goes to
// row Height - 1 - y). Runs and deltas that would leave a row or the block
// are cut off; reading stops at the end of the input.
void DecodeRLE8(const Byte* Src, Int64 SrcSize, Byte* Dst, Int32 Width, Int32 Height, Int64 Stride);
void DecodeRLE4(const Byte* Src, Int64 SrcSize, Byte* Dst, Int32 Width, Int32 Height, Int64 Stride);

// The header fields of device-independent bitmap data after they were read
// and checked (both header forms).
struct TDIBHeader {
    Int32 HeaderSize = 0; // 12 or 40
    Int32 Width = 0;
    Int32 Height = 0; // as in the data: negative for top-down rows
    Int32 BitCount = 0;
    Int32 Compression = 0; // 0 BI_RGB, 1 RLE8, 2 RLE4, 3 BITFIELDS
    Int32 SizeImage = 0;
    Int32 ColorsUsed = 0;
    TDIBBitFields BitFields = DefaultBitFields();
    Int32 ColorCount = 0; // entries to read after the header (and masks)
};

// Checks the fields read from a header: a reason text when they cannot
// describe an image this library holds, nullptr when they can.
const wchar_t* CheckDIBHeader(const TDIBHeader& H);
