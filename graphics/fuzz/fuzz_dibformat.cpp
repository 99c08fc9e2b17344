// portable: libFuzzer target of the reader of device-independent bitmap
// data (tools/fuzz builds and runs it): a BMP file, or the bare data of a
// clipboard block. It reads the header block as the bitmap store does, then
// the pixels as the store holds them: rows copied top-down, 16- and 32-bit
// pixels unpacked through the file's colour masks, run-length data expanded.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DIBFormat.h"
#include "ImageFileFormats.h"

namespace {
// Run-length data may stand for a picture far larger than itself (the
// reader allows up to DIBMaxExpandedRLE); this target expands those up to
// here, so that the memory limit stays low enough to catch a lying header.
constexpr Int64 MaxExpandedHere = Int64(4) << 20;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const Byte* Data, std::size_t Size) {
    if (IsBmpFileHeader(Data, Size)) {
        Data += BmpFileHeaderSize;
        Size -= BmpFileHeaderSize;
    }
    TDIBLayout layout;
    const std::size_t block = Size < DIBHeaderBlockMax ? Size : DIBHeaderBlockMax;
    const TDIBReadStatus status = ReadDIBLayout(Data, block, Int64(Size), layout);
    if (status == TDIBReadStatus::Empty) return 0;
    if (status != TDIBReadStatus::Ok) {
        if (!layout.Reason) std::abort();
        return 0;
    }
    const TDIBHeader& h = layout.Header;
    if (layout.PixelOffset < h.HeaderSize || layout.PixelBytes > Int64(Size) - layout.PixelOffset) std::abort();
    if (h.ColorCount < 0 || h.ColorCount > 256) std::abort();
    const Int32 rows = h.Height < 0 ? -h.Height : h.Height;
    const Int64 stride = DIBStride(h.Width, h.BitCount);
    const Byte* pixels = Data + layout.PixelOffset;
    if (h.Compression == 1 || h.Compression == 2) {
        if (stride * rows > MaxExpandedHere) return 0;
        std::vector<Byte> image(std::size_t(stride * rows));
        if (h.Compression == 1) DecodeRLE8(pixels, layout.PixelBytes, image.data(), h.Width, rows, stride);
        else DecodeRLE4(pixels, layout.PixelBytes, image.data(), h.Width, rows, stride);
        return 0;
    }
    // The store allocates what the data holds, no more.
    if (stride * rows != layout.PixelBytes) std::abort();
    std::vector<Byte> image(std::size_t(stride * rows));
    for (Int32 y = 0; y < rows; ++y) {
        const Int32 to = h.Height < 0 ? y : rows - 1 - y;
        std::memcpy(image.data() + to * stride, pixels + y * stride, std::size_t(stride));
    }
    if (h.BitCount == 16 || h.BitCount == 32) {
        const Int32 bytes = h.BitCount / 8;
        for (Int32 y = 0; y < rows; ++y)
            for (Int32 x = 0; x < h.Width; ++x) {
                Cardinal px = 0;
                std::memcpy(&px, image.data() + y * stride + Int64(x) * bytes, std::size_t(bytes));
                Byte r, g, b;
                UnpackRGB(h.BitFields, px, r, g, b);
                if (PackRGB(h.BitFields, r, g, b) & ~Cardinal(h.BitFields.RedMask | h.BitFields.GreenMask |
                                                              h.BitFields.BlueMask))
                    std::abort();
            }
    }
    return 0;
}
