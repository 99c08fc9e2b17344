// portable: the file headers of BMP and TGA files and the TGA pixel reader,
// working on memory so every check runs before a bitmap is made.
#pragma once

#include <cstddef>

#include "BaseTypes.h"

// --- BMP file header (14 bytes, little-endian)
constexpr std::size_t BmpFileHeaderSize = 14;
constexpr Word BmpFileType = 0x4D42; // "BM"

// The file header written before device-independent bitmap data of the given
// header-block and pixel-block sizes.
void MakeBmpFileHeader(Byte Out[BmpFileHeaderSize], Cardinal HeaderBlockSize, Cardinal ImageSize);
// Whether 14 bytes start a BMP file. Only the type is checked: the sizes and
// the pixel offset of files from other programs are often wrong and unused.
bool IsBmpFileHeader(const Byte* Data, std::size_t Size);

// --- TGA files
constexpr std::size_t TgaHeaderSize = 18;

struct TTgaInfo {
    Int32 Width = 0;
    Int32 Height = 0;
    Int32 BitCount = 0;      // 16, 24 or 32 (16 is 5-5-5)
    Int32 BytesPerPixel = 0; // 2, 3 or 4
    bool TopDown = false;    // descriptor bit 5: the first stored row is the top one
    std::size_t PixelOffset = 0; // header, identification field and colour map skipped
    std::size_t PixelBytes = 0;  // Width * Height * BytesPerPixel
};

enum class TTgaStatus {
    Ok,
    Truncated,        // shorter than the header, or the pixels run past the end
    UnsupportedType,  // anything but uncompressed true colour (type 2)
    BadDepth,         // a depth that no uncompressed true-colour file uses
    BadSize,          // zero or too large dimensions
};

const char* TgaStatusText(TTgaStatus Status);

// Largest picture a TGA file may describe, as width and height and as pixels.
constexpr Int32 TgaMaxSide = 32767;
constexpr std::size_t TgaMaxPixels = std::size_t(1) << 26;

// Reads and checks the 18-byte header against the whole file size.
TTgaStatus TgaReadHeader(const Byte* Header, std::size_t HeaderSize, std::size_t FileSize, TTgaInfo& Info);

// Copies the stored rows into top-down bitmap rows of Stride bytes (Dst is
// the top row), bottom-up files upside down. Pixels keeps PixelBytes bytes.
void TgaCopyPixels(const TTgaInfo& Info, const Byte* Pixels, Byte* Dst, std::ptrdiff_t Stride);
