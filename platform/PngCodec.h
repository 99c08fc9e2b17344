// portable: the PNG codec of the platform's image classes, on memory buffers.
#pragma once

#include <cstddef>
#include <vector>

#include "BaseTypes.h"

enum class TPngStatus {
    Ok,
    Truncated,     // the data ends inside the signature or a chunk
    BadSignature,  // not a PNG file
    BadCrc,        // a chunk's check value does not match
    BadHeader,     // IHDR missing, out of order or with invalid fields
    TooLarge,      // the image is larger than the decoder accepts
    BadData,       // the compressed image data is damaged or of the wrong size
    Unsupported,   // a valid PNG feature this codec does not read
};

const char* PngStatusText(TPngStatus status);

// A decoded image: always 8 bits per channel, RGBA, rows top-down. The
// header fields tell what the file held, so a caller can treat true 8-bit
// RGBA files apart from the rest.
struct TPngImageData {
    Int32 Width = 0;
    Int32 Height = 0;
    Byte BitDepth = 0;  // as stored: 1, 2, 4, 8 or 16
    Byte ColorType = 0; // as stored: 0 gray, 2 RGB, 3 palette, 4 gray+alpha, 6 RGBA
    bool Interlaced = false;
    bool HasTransparency = false; // an alpha channel or a tRNS chunk
    bool HasPhys = false;         // the resolution chunk
    Cardinal PhysX = 0;           // pixels per unit
    Cardinal PhysY = 0;
    Byte PhysUnit = 0;            // 1: metre, 0: unknown
    std::vector<Byte> Rgba;       // Width * Height * 4 bytes: R, G, B, A
};

// The decoder refuses images with more pixels than this before allocating.
constexpr std::size_t PngMaxPixels = std::size_t(1) << 26;

TPngStatus PngDecode(const Byte* data, std::size_t size, TPngImageData& out);

struct TPngEncodeOptions {
    bool WritePhys = true;
    Cardinal PhysX = 3780; // 96 DPI in pixels per metre
    Cardinal PhysY = 3780;
    int CompressionLevel = 6; // 0 stores without compression
};

// Encodes 8-bit RGB rows (3 bytes a pixel, Stride bytes a row, top-down).
// Returns an empty vector when the arguments are invalid.
std::vector<Byte> PngEncodeRgb(const Byte* rgb, Int32 width, Int32 height, std::ptrdiff_t stride,
                               const TPngEncodeOptions& options);

// CRC-32 of the PNG and zlib specifications.
Cardinal PngCrc32(const Byte* data, std::size_t size, Cardinal crc = 0);
