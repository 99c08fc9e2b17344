// portable
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "ImageFileFormats.h"
#include "ImageTestFiles.h"

namespace {

using imagetest::Bytes;

// The pixel byte count is passed separately from width, height and depth, so a case can hold fewer
// or more bytes than its header promises. The pixels are a repeating i * 31 pattern, and the id is
// filled with the letter i.
Bytes Tga(Byte type, Int32 w, Int32 h, Byte depth, Byte descriptor, Byte idLength, Byte mapType, Word mapLength,
          Byte mapBits, std::size_t pixelBytes) {
    Bytes pixels(pixelBytes);
    for (std::size_t i = 0; i < pixelBytes; ++i) pixels[i] = Byte(i * 31);
    return imagetest::TgaFile(type, w, h, depth, descriptor, Bytes(idLength, 'i'), mapType, mapLength, mapBits, pixels);
}

} // namespace

TEST(ImageFileFormats, BmpFileHeader) {
    Byte h[14];
    // 40 bytes of info header and 16 of pixels give a file size of 14 + 40 + 16 = 70 and a pixel
    // offset of 14 + 40 = 54.
    MakeBmpFileHeader(h, 40, 16);
    const Byte want[14] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(h, want, 14));
    EXPECT_TRUE(IsBmpFileHeader(h, 14));
    EXPECT_FALSE(IsBmpFileHeader(h, 13));
    h[1] = 'A';
    EXPECT_FALSE(IsBmpFileHeader(h, 14));
    EXPECT_FALSE(IsBmpFileHeader(nullptr, 14));
}

TEST(ImageFileFormats, TgaHeaderTable) {
    struct Case {
        const char* name;
        Bytes file;
        TTgaStatus status;
        // Compared only when the status is Ok. Three map entries of 24 bits take 9 bytes, while
        // 15-bit entries take two bytes each, so two of them put the pixels at 18 + 4 = 22. A 3 x
        // 2 image at 24 bits needs 18 pixel bytes, so 17 are reported as truncated.
        std::size_t offset;
    } cases[] = {
        {"24 bits", Tga(2, 3, 2, 24, 0, 0, 0, 0, 0, 18), TTgaStatus::Ok, 18},
        {"32 bits, id and colour map skipped", Tga(2, 1, 1, 32, 0x28, 5, 1, 3, 24, 4), TTgaStatus::Ok, 18 + 5 + 9},
        {"16 bits, 15-bit map entries", Tga(2, 2, 1, 16, 0, 0, 1, 2, 15, 4), TTgaStatus::Ok, 22},
        {"colour map of type 0 is not skipped", Tga(2, 1, 1, 24, 0, 0, 0, 100, 24, 3), TTgaStatus::Ok, 18},
        {"depth 0", Tga(2, 2, 2, 0, 0, 0, 0, 0, 0, 16), TTgaStatus::BadDepth, 0},
        {"depth 1", Tga(2, 2, 2, 1, 0, 0, 0, 0, 0, 16), TTgaStatus::BadDepth, 0},
        {"depth 4", Tga(2, 2, 2, 4, 0, 0, 0, 0, 0, 16), TTgaStatus::BadDepth, 0},
        {"depth 8", Tga(2, 2, 2, 8, 0, 0, 0, 0, 0, 16), TTgaStatus::BadDepth, 0},
        {"depth 15", Tga(2, 2, 2, 15, 0, 0, 0, 0, 0, 16), TTgaStatus::BadDepth, 0},
        {"depth 255", Tga(2, 2, 2, 255, 0, 0, 0, 0, 0, 16), TTgaStatus::BadDepth, 0},
        {"colour-mapped", Tga(1, 2, 2, 8, 0, 0, 1, 2, 24, 4), TTgaStatus::UnsupportedType, 0},
        {"run-length", Tga(10, 2, 2, 24, 0, 0, 0, 0, 0, 12), TTgaStatus::UnsupportedType, 0},
        {"width 0", Tga(2, 0, 2, 24, 0, 0, 0, 0, 0, 0), TTgaStatus::BadSize, 0},
        {"height 0", Tga(2, 2, 0, 24, 0, 0, 0, 0, 0, 0), TTgaStatus::BadSize, 0},
        {"65535 x 65535", Tga(2, 65535, 65535, 32, 0, 0, 0, 0, 0, 16), TTgaStatus::BadSize, 0},
        {"pixels cut short", Tga(2, 3, 2, 24, 0, 0, 0, 0, 0, 17), TTgaStatus::Truncated, 0},
        {"colour map past the end", Tga(2, 1, 1, 24, 0, 0, 1, 65535, 32, 0), TTgaStatus::Truncated, 0},
        {"header only", Bytes(17, 0), TTgaStatus::Truncated, 0},
    };
    for (auto& c : cases) {
        TTgaInfo info;
        EXPECT_EQ(TgaReadHeader(c.file.data(), c.file.size(), c.file.size(), info), c.status) << c.name;
        if (c.status == TTgaStatus::Ok) {
            EXPECT_EQ(info.PixelOffset, c.offset) << c.name;
        }
    }
}

TEST(ImageFileFormats, TgaRowsAndOrientation) {
    // 2 x 2 at 24 bits: file rows A then B.
    const Byte px[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (bool topDown : {false, true}) {
        Bytes f = Tga(2, 2, 2, 24, topDown ? 0x20 : 0, 0, 0, 0, 0, 12);
        std::memcpy(f.data() + 18, px, 12);
        TTgaInfo info;
        ASSERT_EQ(TgaReadHeader(f.data(), f.size(), f.size(), info), TTgaStatus::Ok);
        EXPECT_EQ(info.TopDown, topDown);
        // Each row has 6 pixel bytes and 2 of padding, which must keep their zeros.
        Byte dst[2][8] = {};
        TgaCopyPixels(info, f.data() + info.PixelOffset, &dst[0][0], 8);
        // Bit 0x20 of the descriptor marks the first file row as the top one. Without it row A is
        // the bottom row and lands in dst[1].
        EXPECT_EQ(0, std::memcmp(dst[topDown ? 0 : 1], px, 6));
        EXPECT_EQ(0, std::memcmp(dst[topDown ? 1 : 0], px + 6, 6));
        EXPECT_EQ(dst[0][6], 0); // padding untouched
    }
}

TEST(ImageFileFormats, TgaMutationsStayInBounds) {
    // Damaged headers from a fixed seed: whatever the header claims, an
    // accepted file has its pixels inside the data, and copying them stays
    // inside a bitmap of the size the header gives.
    std::mt19937 rng(9119);
    const Bytes seeds[] = {Tga(2, 7, 5, 24, 0, 3, 0, 0, 0, 105), Tga(2, 4, 3, 32, 0x28, 0, 1, 4, 24, 48),
                           Tga(2, 5, 2, 16, 0x20, 2, 0, 0, 0, 20)};
    int ok = 0;
    for (int iter = 0; iter < 20000; ++iter) {
        Bytes f = seeds[iter % 3];
        // One to three of the 18 header bytes are overwritten. The cut below has to come
        // afterwards, since it may leave fewer than 18 bytes, or none.
        for (int k = 1 + int(rng() % 3); k > 0; --k) f[rng() % 18] = Byte(rng());
        if (rng() % 4 == 0) f.resize(rng() % f.size());
        TTgaInfo info;
        if (TgaReadHeader(f.data(), f.size(), f.size(), info) != TTgaStatus::Ok) continue;
        ++ok;
        ASSERT_LE(info.PixelOffset + info.PixelBytes, f.size());
        // Rows are padded to whole 32-bit units: 7 pixels of 24 bits are 168 bits, which gives 6
        // units or 24 bytes.
        const std::ptrdiff_t stride = ((std::ptrdiff_t(info.Width) * info.BitCount + 31) / 32) * 4;
        // The buffer has no spare bytes, so a copy that runs too far leaves the vector, where a
        // memory checker can see it.
        std::vector<Byte> dst(std::size_t(stride) * std::size_t(info.Height));
        TgaCopyPixels(info, f.data() + info.PixelOffset, dst.data(), stride);
    }
    // Without a fair number of accepted files the loop would pass while hardly ever reaching the
    // copy.
    EXPECT_GT(ok, 100);
}
