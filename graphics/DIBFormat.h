// portable: colour layouts of 16- and 32-bit pixels, device-independent
// bitmap headers and their reader, and the RLE decoders, working on memory.
#pragma once

#include <cstddef>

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
    Int32 ColorCount = 0; // entries read after the header (and masks), at most 256
};

// Checks the fields read from a header: a reason text when they cannot
// describe an image this library holds, nullptr when they can.
const wchar_t* CheckDIBHeader(const TDIBHeader& H);

// Run-length data can describe a huge picture in a few bytes: data whose
// picture would take more than this many bytes is refused before anything
// expands it.
constexpr Int64 DIBMaxExpandedRLE = Int64(1) << 28;
// The most of the header block the reader looks at: an info header, three
// masks and 256 colour entries (entries beyond 256 are skipped unread).
constexpr std::size_t DIBHeaderBlockMax = 40 + 12 + 256 * 4;

enum class TDIBReadStatus {
    Ok,
    Empty,     // no data at all: nothing to read
    Invalid,   // fields no image of this library can have
    Truncated, // the data ends before the header block or the pixels do
};

// Where the parts of device-independent bitmap data lie, once read and checked.
struct TDIBLayout {
    TDIBHeader Header;             // BitFields and ColorCount filled in
    Cardinal ColorTable[256] = {}; // blue low; entries not stored are 0
    Int64 PixelOffset = 0;         // from the start: header, masks, every colour entry
    Int64 PixelBytes = 0;          // the compressed block, or stride x rows
    const wchar_t* Reason = nullptr; // the part that is invalid or cut short
};

// Reads the header block of device-independent bitmap data: the form a
// clipboard block holds and a BMP file holds after its file header. Data
// holds the first Size bytes, at least min(Available, DIBHeaderBlockMax) of
// them; Available is the length of the whole data, against which the
// colour entries and the pixel block are checked, so that no header makes
// its reader allocate more than the data holds.
TDIBReadStatus ReadDIBLayout(const Byte* Data, std::size_t Size, Int64 Available, TDIBLayout& Out);
