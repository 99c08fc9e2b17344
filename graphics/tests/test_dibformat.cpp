// portable
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ColorVec.h"
#include "DIBFormat.h"
#include "ImageTestFiles.h"

TEST(DIBFormat, BitFieldsFromMasksAndPacking) {
    TDIBBitFields f565 = BitFieldsFromMasks(0xF800, 0x07E0, 0x001F);
    EXPECT_EQ(f565.RedBits, 5);
    EXPECT_EQ(f565.GreenBits, 6);
    EXPECT_EQ(f565.BlueBits, 5);
    EXPECT_EQ(f565.RedMask, 0xF800);
    EXPECT_EQ(f565.GreenMask, 0x07E0);
    EXPECT_EQ(f565.BlueMask, 0x001F);
    TDIBBitFields f555 = BitFieldsFromMasks(0x7C00, 0x03E0, 0x001F);
    EXPECT_EQ(f555, BitFieldsFromCounts(5, 5, 5));
    EXPECT_EQ(DefaultBitFields().RedMask, 0x00FF0000);

    Byte r, g, b;
    UnpackRGB(f565, 0xFFFF, r, g, b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 255, 255}));
    UnpackRGB(f565, 0x8410, r, g, b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{144, 160, 144}));
    EXPECT_EQ(PackRGB(f565, 255, 128, 8), 0xFC01u);
    UnpackRGB(DefaultBitFields(), 0x12345678, r, g, b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{0x34, 0x56, 0x78}));
    EXPECT_EQ(PackRGB(DefaultBitFields(), 0x34, 0x56, 0x78), 0x345678u);
}

TEST(DIBFormat, HostileMasksGiveDefinedShifts) {
    // Counts outside 1..8 would give shifts beyond the pixel word: they are
    // kept within 1..8, so empty masks give one-bit fields (blue bit 0, green
    // bit 1, red bit 2) and runs longer than a byte the 8-bit layout.
    const struct {
        Cardinal R, G, B;
        Int32 Bits, RedShift, GreenShift, BlueShift;
        Cardinal RedMask, GreenMask, BlueMask;
        int White; // a one-bit field's top bit copied once into bit 0: 129
    } cases[] = {
        {0, 0, 0, 1, -5, -6, 7, 4, 2, 1, 129},
        {0x80000000u, 1, 2, 1, -5, -6, 7, 4, 2, 1, 129}, // bit 31 alone is no run
        {0x3FF00000, 0x000FFC00, 0x3FF, 8, 16, 8, 0, 0xFF0000, 0xFF00, 0xFF, 255},
        {0xFF000000u, 0xFF0000, 0xFF00, 8, 16, 8, 0, 0xFF0000, 0xFF00, 0xFF, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.R << " " << c.G << " " << c.B);
        TDIBBitFields f = BitFieldsFromMasks(c.R, c.G, c.B);
        for (Int32 n : {f.RedBits, f.GreenBits, f.BlueBits}) EXPECT_EQ(n, c.Bits);
        EXPECT_EQ(f.RedShift, c.RedShift);
        EXPECT_EQ(f.GreenShift, c.GreenShift);
        EXPECT_EQ(f.BlueShift, c.BlueShift);
        EXPECT_EQ(Cardinal(f.RedMask), c.RedMask);
        EXPECT_EQ(Cardinal(f.GreenMask), c.GreenMask);
        EXPECT_EQ(Cardinal(f.BlueMask), c.BlueMask);
        // A pixel with every bit set reads as the fields' white and packs back
        // to the three fields, nothing outside them.
        Byte r, g, b;
        UnpackRGB(f, 0xFFFFFFFF, r, g, b);
        EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{c.White, c.White, c.White}));
        EXPECT_EQ(PackRGB(f, r, g, b), c.RedMask | c.GreenMask | c.BlueMask);
    }
    EXPECT_EQ(CountMaskBits(0), 0);
    EXPECT_EQ(CountMaskBits(0xF0), 4);
    EXPECT_EQ(CountMaskBits(0x80000000u), 0); // bit 31 alone is not looked at
    EXPECT_EQ(SwapRedBlue(0xFF112233), 0x00332211u);
}

TEST(DIBFormat, StridesAndHeaderChecks) {
    EXPECT_EQ(DIBStride(3, 16), 8);
    EXPECT_EQ(DIBStride(1, 24), 4);
    EXPECT_EQ(DIBStride(33, 1), 8);
    EXPECT_TRUE(DIBSizeFits(16384, 8191, 32));
    EXPECT_FALSE(DIBSizeFits(65535, 65535, 32));
    TDIBHeader h;
    h.HeaderSize = 40, h.Width = 4, h.Height = 4, h.BitCount = 24;
    EXPECT_EQ(CheckDIBHeader(h), nullptr);
    auto bad = [&](auto change) {
        TDIBHeader x = h;
        change(x);
        return CheckDIBHeader(x) != nullptr;
    };
    EXPECT_TRUE(bad([](TDIBHeader& x) { x.BitCount = 0; }));
    EXPECT_TRUE(bad([](TDIBHeader& x) { x.BitCount = 2; }));
    EXPECT_TRUE(bad([](TDIBHeader& x) { x.BitCount = 48; }));
    EXPECT_TRUE(bad([](TDIBHeader& x) { x.Width = -4; }));
    EXPECT_TRUE(bad([](TDIBHeader& x) { x.Width = 0; }));
    EXPECT_TRUE(bad([](TDIBHeader& x) { x.Height = INT32_MIN; }));
    EXPECT_TRUE(bad([](TDIBHeader& x) { x.Width = 0x7FFFFFFF, x.Height = 0x7FFFFFFF; }));
    EXPECT_TRUE(bad([](TDIBHeader& x) { x.Compression = 1; })); // RLE8 needs 8 bits
    EXPECT_TRUE(bad([](TDIBHeader& x) { x.Compression = 7; }));
    EXPECT_TRUE(bad([](TDIBHeader& x) { x.BitCount = 8, x.Compression = 1, x.SizeImage = 0; }));
    EXPECT_FALSE(bad([](TDIBHeader& x) { x.BitCount = 8, x.Compression = 1, x.SizeImage = 10; }));
    EXPECT_FALSE(bad([](TDIBHeader& x) { x.Height = -4; }));
}

using imagetest::DibInfoHeader;
using imagetest::TDibBytes;

TEST(DIBFormat, LayoutOfTheHeaderBlock) {
    // Where the pixels start and how many bytes they take, for each header
    // form, over data of exactly that length; one byte less is cut short.
    TDibBytes core;
    core.Put(Cardinal(12)).Put(Word(3)).Put(Word(2)).Put(Word(1)).Put(Word(4));
    for (int i = 0; i < 16; ++i) core.Put(Byte(i)).Put(Byte(0x40)).Put(Byte(0x80));
    struct Case {
        const char* Name;
        std::vector<Byte> Data;
        Int64 Offset, Pixels;
        Cardinal Entry1; // the second colour entry, blue low
    } cases[] = {
        {"core, 16 triples", core.Fill(2 * 4, 0).v, 12 + 48, 8, 0x804001},
        {"info, 16-bit masks", DibInfoHeader(3, -2, 16, 3).Put(0xF800u).Put(0x7E0u).Put(0x1Fu).Fill(16, 0).v, 52, 16, 0},
        {"info, 2 of 256 entries", DibInfoHeader(2, 1, 8, 0, 0, 2).Put(0x11u).Put(0x00AABBCCu).Fill(4, 0).v, 48, 4, 0xAABBCC},
        {"info, 300 entries, 44 skipped", DibInfoHeader(1, 1, 24, 0, 0, 300).Fill(1200 + 4, 1).v, 40 + 1200, 4, 0x01010101},
        {"run-length, block size from the header", DibInfoHeader(4, 2, 8, 1, 6).Fill(1024 + 6, 0).v, 40 + 1024, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDIBLayout l;
        ASSERT_EQ(ReadDIBLayout(c.Data.data(), c.Data.size(), Int64(c.Data.size()), l), TDIBReadStatus::Ok) << l.Reason;
        EXPECT_EQ(l.PixelOffset, c.Offset);
        EXPECT_EQ(l.PixelBytes, c.Pixels);
        EXPECT_EQ(l.ColorTable[1], c.Entry1);
        EXPECT_EQ(ReadDIBLayout(c.Data.data(), c.Data.size() - 1, Int64(c.Data.size() - 1), l),
                  TDIBReadStatus::Truncated);
        EXPECT_NE(l.Reason, nullptr);
    }
    TDIBLayout l;
    EXPECT_EQ(ReadDIBLayout(nullptr, 0, 0, l), TDIBReadStatus::Empty);
    const std::vector<Byte> masks = DibInfoHeader(1, 1, 32, 3).Put(0xFF0000u).Put(0xFF00u).Put(0xFFu).Fill(4, 0).v;
    ASSERT_EQ(ReadDIBLayout(masks.data(), masks.size(), Int64(masks.size()), l), TDIBReadStatus::Ok);
    EXPECT_EQ(l.Header.BitFields, DefaultBitFields());
    // Fields no image can have are refused before any size is trusted; run-
    // length data is refused when its picture would be too large to expand.
    const std::vector<Byte> bad[] = {
        {40, 0, 0},
        TDibBytes().Put(Cardinal(124)).Fill(200, 0).v,
        DibInfoHeader(4, 4, 24, 0, 0x90000000u).Fill(64, 0).v,
        DibInfoHeader(4, 4, 8, 0, 0, 0x80000000u).Fill(64, 0).v,
        DibInfoHeader(30000, 30000, 8, 1, 2).Fill(1024 + 2, 0).v,
    };
    for (const auto& b : bad) {
        EXPECT_EQ(ReadDIBLayout(b.data(), b.size(), Int64(b.size()), l), TDIBReadStatus::Invalid);
        EXPECT_NE(l.Reason, nullptr);
    }
}

namespace {
std::vector<Byte> Rle8(std::vector<Byte> s, Int32 w, Int32 h) {
    const Int64 stride = DIBStride(w, 8);
    std::vector<Byte> out(size_t(stride * h), 0xEE);
    DecodeRLE8(s.data(), Int64(s.size()), out.data(), w, h, stride);
    return out;
}
} // namespace

TEST(DIBFormat, RleDecoders) {
    // Stream rows run from the bottom up.
    auto a = Rle8({3, 5, 0, 0, 2, 7, 0, 1}, 4, 2);
    EXPECT_EQ(a, (std::vector<Byte>{7, 7, 0xEE, 0xEE, 5, 5, 5, 0xEE}));
    auto b = Rle8({3, 5, 0, 2, 1, 1, 2, 7, 0, 1}, 6, 2);
    EXPECT_EQ(std::vector<Byte>(b.begin(), b.begin() + 6), (std::vector<Byte>{0xEE, 0xEE, 0xEE, 0xEE, 7, 7}));
    EXPECT_EQ(std::vector<Byte>(b.begin() + 8, b.begin() + 14),
              (std::vector<Byte>{5, 5, 5, 0xEE, 0xEE, 0xEE}));
    // Absolute run of three with its padding byte, then an encoded run.
    auto c = Rle8({0, 3, 1, 2, 3, 0, 1, 9, 0, 1}, 4, 1);
    EXPECT_EQ(c, (std::vector<Byte>{1, 2, 3, 9}));
    // Runs and deltas past the row or the block write nothing outside it.
    auto d = Rle8({255, 1, 0, 2, 200, 200, 255, 2, 0, 0, 0, 0, 0, 0, 5, 3}, 3, 2);
    EXPECT_EQ(d, (std::vector<Byte>{0xEE, 0xEE, 0xEE, 0xEE, 1, 1, 1, 0xEE}));
    auto e = Rle8({0, 200, 1, 2}, 4, 1); // absolute run longer than the data
    EXPECT_EQ(e, (std::vector<Byte>{1, 2, 0xEE, 0xEE}));

    // RLE4: high nibble first, the other nibble of a byte kept.
    std::vector<Byte> out(4, 0);
    const Byte s4[] = {3, 0x12, 0, 3, 0xAB, 0xC0, 0, 1};
    DecodeRLE4(s4, sizeof s4, out.data(), 6, 1, 4);
    EXPECT_EQ(out, (std::vector<Byte>{0x12, 0x1A, 0xBC, 0}));
}

TEST(ColorVec, RoundsHalvesToEvenAndClamps) {
    TColorVec v;
    ColorToVec(v, 0x80402010);
    EXPECT_EQ(v[0], 16);
    EXPECT_EQ(v[3], 128);
    ColorToVec128(v, 0x000000FF);
    EXPECT_EQ(v[0], 255 * 128);
    v = TColorVec{{0.5f, 1.5f, -3, 300}};
    EXPECT_EQ(VecToColor(v), 0xFF000200u);
    SetVecRGB(v, 2);
    VecAddRGB(v, 1);
    TColorVec w{{1, 1, 1, 1}};
    VecAdd(v, w);
    VecScale(v, 2);
    VecSub(v, w);
    EXPECT_EQ(VecToColor(v), 0x01070707u);
}

TEST(DIBFormat, RandomRleStreamsStayInsideTheirBlocks) {
    // Exact-size blocks, so that the sanitizers catch any stray read or write.
    std::mt19937 rng(6);
    for (int iter = 0; iter < 3000; ++iter) {
        const Int32 w = 1 + Int32(rng() % 19), h = 1 + Int32(rng() % 7);
        const bool four = rng() % 2;
        std::vector<Byte> src(rng() % 64);
        for (auto& b : src) {
            const unsigned k = rng() % 8;
            b = k < 3 ? Byte(k) : Byte(rng()); // plenty of escapes
        }
        const Int64 stride = DIBStride(w, four ? 4 : 8);
        // The image starts as 0xEE; no stream byte of a run or an absolute
        // run is 0xEE, so any 0xEE pixel is one the stream never wrote.
        for (auto& b : src)
            if (b == 0xEE) b = 0xED;
        std::vector<Byte> dst(size_t(stride * h), 0xEE);
        if (four)
            DecodeRLE4(src.data(), Int64(src.size()), dst.data(), w, h, stride);
        else
            DecodeRLE8(src.data(), Int64(src.size()), dst.data(), w, h, stride);
        // Only the pixels of the image change, the row padding never; every
        // pixel written holds a value the stream carries.
        std::vector<bool> inStream(four ? 16 : 256, false);
        for (Byte b : src) {
            if (four) {
                inStream[b >> 4] = inStream[b & 15] = true;
            } else {
                inStream[b] = true;
            }
        }
        for (Int32 y = 0; y < h; ++y) {
            const Byte* row = dst.data() + y * stride;
            for (Int64 x = 0; x < stride * (four ? 2 : 1); ++x) {
                const Int32 v = four ? ((x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4) : row[x];
                const Int32 untouched = four ? 0xE : 0xEE;
                if (x >= w) {
                    ASSERT_EQ(v, untouched) << "padding written at " << x << "," << y << " of " << w << "x" << h;
                } else if (v != untouched) {
                    ASSERT_TRUE(inStream[size_t(v)]) << "a value the stream lacks at " << x << "," << y;
                }
            }
        }
    }
}
