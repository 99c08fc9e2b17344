// portable: libFuzzer target of the BMP and TGA file headers and the TGA
// pixel reader (tools/fuzz builds and runs it). A header that reads puts its
// pixels inside the file, and copying them stays inside a bitmap of the
// size it gives, with the row padding untouched.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DIBFormat.h"
#include "ImageFileFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const Byte* Data, std::size_t Size) {
    if (IsBmpFileHeader(Data, Size)) {
        // The writer's header for the sizes this one claims reads back as a BMP file.
        Byte again[BmpFileHeaderSize];
        Cardinal sizes[2];
        std::memcpy(sizes, Data + 2, 8);
        MakeBmpFileHeader(again, sizes[0], sizes[1]);
        if (!IsBmpFileHeader(again, sizeof again)) std::abort();
        return 0;
    }
    // The file reader hands the header as far as the file has one.
    TTgaInfo info;
    const std::size_t headerSize = Size < TgaHeaderSize ? Size : TgaHeaderSize;
    if (TgaReadHeader(Data, headerSize, Size, info) != TTgaStatus::Ok) return 0;
    if (info.PixelOffset > Size || info.PixelBytes > Size - info.PixelOffset) std::abort();
    if (info.PixelBytes != std::size_t(info.Width) * std::size_t(info.Height) * std::size_t(info.BytesPerPixel))
        std::abort();
    const Int64 stride = DIBStride(info.Width, info.BitCount);
    const std::size_t rowBytes = std::size_t(info.Width) * std::size_t(info.BytesPerPixel);
    std::vector<Byte> bitmap(std::size_t(stride) * std::size_t(info.Height), 0xEE);
    TgaCopyPixels(info, Data + info.PixelOffset, bitmap.data(), std::ptrdiff_t(stride));
    for (Int32 y = 0; y < info.Height; ++y)
        for (std::size_t x = rowBytes; x < std::size_t(stride); ++x)
            if (bitmap[std::size_t(y) * std::size_t(stride) + x] != 0xEE) std::abort();
    return 0;
}
