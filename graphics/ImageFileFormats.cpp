// portable: BMP and TGA file headers and TGA pixels.
#include "ImageFileFormats.h"

#include <cstring>

namespace {

// Low byte first whatever the machine's own order, and p needs no alignment: bytes 0x42, 0x4D give
// 0x4D42.
Word Get16(const Byte* p) { return Word(p[0] | (p[1] << 8)); }

void Put16(Byte* p, Word v) {
    p[0] = Byte(v);
    p[1] = Byte(v >> 8);
}

void Put32(Byte* p, Cardinal v) {
    for (int i = 0; i < 4; ++i) p[i] = Byte(v >> (8 * i));
}

} // namespace

// With a 40-byte header block and 1000 bytes of pixels, the file size field is 1054 and the pixel
// offset 54.
void MakeBmpFileHeader(Byte Out[BmpFileHeaderSize], Cardinal HeaderBlockSize, Cardinal ImageSize) {
    Put16(Out, BmpFileType);
    Put32(Out + 2, Cardinal(BmpFileHeaderSize) + HeaderBlockSize + ImageSize);
    Put16(Out + 6, 0);
    Put16(Out + 8, 0);
    Put32(Out + 10, Cardinal(BmpFileHeaderSize) + HeaderBlockSize);
}

// The size is tested before the type is read, so null or short data gives false.
bool IsBmpFileHeader(const Byte* Data, std::size_t Size) {
    return Data && Size >= BmpFileHeaderSize && Get16(Data) == BmpFileType;
}

const char* TgaStatusText(TTgaStatus Status) {
    switch (Status) {
    case TTgaStatus::Ok: return "ok";
    case TTgaStatus::Truncated: return "the file is truncated";
    case TTgaStatus::UnsupportedType: return "only uncompressed true-colour files are read";
    case TTgaStatus::BadDepth: return "the pixel depth is not 16, 24 or 32 bits";
    case TTgaStatus::BadSize: return "the image size is invalid";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "unknown";
}

// Info is cleared first and filled only after type, depth and size pass. If just the pixels are
// cut short, the result is Truncated but Info is already complete, so callers must go by the
// status.
TTgaStatus TgaReadHeader(const Byte* Header, std::size_t HeaderSize, std::size_t FileSize, TTgaInfo& Info) {
    Info = TTgaInfo{};
    if (!Header || HeaderSize < TgaHeaderSize || FileSize < TgaHeaderSize) return TTgaStatus::Truncated;
    const Byte idLength = Header[0];
    const Byte mapType = Header[1];
    const Byte imageType = Header[2];
    const Word mapLength = Get16(Header + 5);
    const Byte mapEntryBits = Header[7];
    const Int32 width = Get16(Header + 12);
    const Int32 height = Get16(Header + 14);
    const Int32 depth = Header[16];
    const Byte descriptor = Header[17];
    if (imageType != 2) return TTgaStatus::UnsupportedType;
    // Depth 15 stores two bytes per pixel; the bitmap would hold 15-bit rows
    // shorter than that, so only the depths with whole bytes are read.
    if (depth != 16 && depth != 24 && depth != 32) return TTgaStatus::BadDepth;
    // The stored sides are 16-bit and can reach 65535, hence the side limit. The pixel limit is
    // inclusive: 8192 x 8192 is exactly 2^26 and passes.
    if (width <= 0 || height <= 0 || width > TgaMaxSide || height > TgaMaxSide ||
        std::size_t(width) * std::size_t(height) > TgaMaxPixels)
        return TTgaStatus::BadSize;
    // An identification field of 10 bytes and a map of 256 entries of 24 bits put the pixels at 18
    // + 10 + 768 = 796.
    std::size_t offset = TgaHeaderSize + idLength;
    // A colour map in a true-colour file is not used, but it lies before the pixels.
    if (mapType == 1) offset += std::size_t(mapLength) * ((mapEntryBits + 7u) / 8u);
    Info.Width = width;
    Info.Height = height;
    Info.BitCount = depth;
    Info.BytesPerPixel = depth / 8;
    Info.TopDown = (descriptor & 0x20) != 0;
    Info.PixelOffset = offset;
    Info.PixelBytes = std::size_t(width) * std::size_t(height) * std::size_t(Info.BytesPerPixel);
    // The offset must be compared first: FileSize - offset is unsigned and would wrap to a huge
    // value if the offset lay past the end.
    if (offset > FileSize || Info.PixelBytes > FileSize - offset) return TTgaStatus::Truncated;
    return TTgaStatus::Ok;
}

// Expects an Info that TgaReadHeader accepted and Dst rows of at least rowBytes; bytes beyond that
// in a row stay untouched.
void TgaCopyPixels(const TTgaInfo& Info, const Byte* Pixels, Byte* Dst, std::ptrdiff_t Stride) {
    const std::size_t rowBytes = std::size_t(Info.Width) * std::size_t(Info.BytesPerPixel);
    for (Int32 i = 0; i < Info.Height; ++i) {
        // In a bottom-up file of height 3, stored row 0 goes to row 2 and stored row 2 to row 0.
        const Int32 y = Info.TopDown ? i : Info.Height - 1 - i;
        Byte* row = Dst + std::ptrdiff_t(y) * Stride;
        // Stored rows follow each other without padding, so the source advances by rowBytes and
        // the target by Stride.
        std::memcpy(row, Pixels + std::size_t(i) * rowBytes, rowBytes);
        if (Info.BitCount == 16) {
            // Bit 15 is the attribute (overlay) bit, not colour.
            for (Int32 x = 0; x < Info.Width; ++x) row[2 * x + 1] &= 0x7F;
        }
    }
}
