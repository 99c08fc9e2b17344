#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "DIB.h"
#include "ImageTestFiles.h"

namespace {

using Bytes = imagetest::TDibBytes;
using imagetest::DibInfoHeader;

TMemoryStream* StreamOf(const std::vector<Byte>& v) {
    TMemoryStream* s = New<TMemoryStream>();
    if (!v.empty()) s->WriteBuffer(v.data(), Int64(v.size()));
    s->SetPosition(0);
    return s;
}

// Reads into a fresh memory-only store; the store is freed afterwards.
template <class F> void Read(const std::vector<Byte>& data, F check) {
    TMemoryStream* s = StreamOf(data);
    TDIBSharedImage* img = New<TDIBSharedImage>();
    img->Reference();
    try {
        img->ReadDIB(s, true);
        check(img);
    } catch (...) {
        img->Release();
        s->Free();
        throw;
    }
    img->Release();
    s->Free();
}

} // namespace

TEST(DIBReader, EmptyShortAndUnknownHeaders) {
    Read({}, [](TDIBSharedImage* img) {
        EXPECT_EQ(img->Size(), 0);
        EXPECT_EQ(img->Info(), nullptr);
    });
    EXPECT_THROW(Read({40, 0}, [](TDIBSharedImage*) {}), EInvalidGraphic);
    Bytes v5;
    v5.Put(Cardinal(124));
    v5.v.resize(200);
    EXPECT_THROW(Read(v5.v, [](TDIBSharedImage*) {}), EInvalidGraphic);
    auto trunc = DibInfoHeader(2, 2, 24).v;
    trunc.resize(30);
    EXPECT_THROW(Read(trunc, [](TDIBSharedImage*) {}), EReadError);
}

TEST(DIBReader, CoreAndInfoRowsLandTopDown) {
    // Core header, 2 x 2 at 24 bits, rows bottom-up: the first row read is the bottom one.
    Bytes c;
    c.Put(Cardinal(12)).Put(Word(2)).Put(Word(2)).Put(Word(1)).Put(Word(24));
    c.Raw({1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0});
    Read(c.v, [](TDIBSharedImage* img) {
        EXPECT_EQ(img->Width(), 2);
        EXPECT_EQ(img->Height(), 2);
        EXPECT_EQ(img->Bits()[0], 7);
        EXPECT_EQ(img->Bits()[img->Stride()], 1);
    });
    // Info header, top-down, 16 bits with masks.
    Bytes t = DibInfoHeader(1, -2, 16, 3);
    t.Put(Cardinal(0xF800)).Put(Cardinal(0x07E0)).Put(Cardinal(0x001F));
    t.Raw({0x11, 0x22, 0, 0, 0x33, 0x44, 0, 0});
    Read(t.v, [](TDIBSharedImage* img) {
        EXPECT_EQ(img->BitFields(), BitFieldsFromCounts(5, 6, 5));
        EXPECT_EQ(img->Bits()[0], 0x11);
        EXPECT_EQ(img->Bits()[4], 0x33);
        EXPECT_EQ(img->InfoSize(), 52);
    });
    // A 4-bit image with two colours used: only those entries are read.
    Bytes p = DibInfoHeader(2, 1, 4, 0, 0, 2);
    p.Put(Cardinal(0x00112233)).Put(Cardinal(0x00445566)).Raw({0x10, 0, 0, 0});
    Read(p.v, [](TDIBSharedImage* img) {
        EXPECT_EQ(img->ColorCount(), 16);
        EXPECT_EQ(img->ColorTable()[1], 0x00445566u);
        EXPECT_EQ(img->ColorTable()[2], 0u);
        EXPECT_EQ(img->Bits()[0], 0x10);
    });
}

TEST(DIBReader, CorePaletteTriplesBecomeQuads) {
    // A core header 2 x 1 at 4 bits: sixteen entries of three bytes, blue,
    // green, red, each turned into blue, green, red and a zero byte.
    Bytes c;
    c.Put(Cardinal(12)).Put(Word(2)).Put(Word(1)).Put(Word(1)).Put(Word(4));
    for (int i = 0; i < 16; ++i) c.Raw({Byte(0x10 + i), Byte(0x40 + i), Byte(0x80 + i)});
    c.Raw({0x1F, 0, 0, 0});
    Read(c.v, [](TDIBSharedImage* img) {
        ASSERT_EQ(img->ColorCount(), 16);
        const Cardinal* t = img->ColorTable();
        for (int i = 0; i < 16; ++i) {
            SCOPED_TRACE(i);
            // Red lands in the third byte, blue in the lowest.
            EXPECT_EQ(t[i], Cardinal(0x80 + i) << 16 | Cardinal(0x40 + i) << 8 | Cardinal(0x10 + i));
        }
        EXPECT_EQ(t[16], 0u);
        EXPECT_EQ(img->Bits()[0], 0x1F);
    });
    // At 8 bits with a distinct red and blue: the pixel's colour through the
    // table keeps red as red.
    Bytes r;
    r.Put(Cardinal(12)).Put(Word(1)).Put(Word(1)).Put(Word(1)).Put(Word(8));
    r.Raw({0x00, 0x00, 0xFF}); // entry 0: pure red
    r.v.resize(r.v.size() + 255 * 3, 0);
    r.Raw({0, 0, 0, 0});
    Read(r.v, [](TDIBSharedImage* img) { EXPECT_EQ(img->ColorTable()[0], 0x00FF0000u); });
}

TEST(DIBReader, ColourEntriesBeyond256AreSkipped) {
    // A 24-bit image with an optimisation palette of 300 entries.
    Bytes b = DibInfoHeader(1, 1, 24, 0, 0, 300);
    b.v.resize(b.v.size() + 300 * 4, 0x55);
    b.Raw({1, 2, 3, 0});
    Read(b.v, [](TDIBSharedImage* img) {
        EXPECT_EQ(img->Bits()[0], 1);
        EXPECT_EQ(img->Bits()[2], 3);
    });
}

TEST(DIBReader, RleIsKeptCompressedAndExpandsOnCopy) {
    const std::vector<Byte> rle{3, 5, 0, 0, 2, 7, 0, 1};
    Bytes b = DibInfoHeader(4, 2, 8, 1, Cardinal(rle.size()));
    b.v.resize(b.v.size() + 1024, 0);
    b.v.insert(b.v.end(), rle.begin(), rle.end());
    Read(b.v, [](TDIBSharedImage* img) {
        EXPECT_TRUE(img->Compressed());
        EXPECT_TRUE(img->MemoryOnly());
        EXPECT_EQ(img->Size(), 8);
        TDIBSharedImage* d = New<TDIBSharedImage>();
        d->CopyDecompressed(img, true);
        EXPECT_FALSE(d->Compressed());
        const Byte* px = d->Bits();
        EXPECT_EQ((std::vector<Byte>(px, px + 8)), (std::vector<Byte>{7, 7, 0, 0, 5, 5, 5, 0}));
        d->Free();
    });
    // A compressed block larger than the data left is refused before allocating.
    Bytes huge = DibInfoHeader(4, 2, 8, 1, 0x7FFFFFF0);
    huge.v.resize(huge.v.size() + 1024 + 8, 0);
    EXPECT_THROW(Read(huge.v, [](TDIBSharedImage*) {}), EReadError);
}

TEST(DIBReader, HostileHeadersAreRefused) {
    std::vector<std::vector<Byte>> bad = {
        DibInfoHeader(-4, 4, 24).v,
        DibInfoHeader(0, 4, 24).v,
        DibInfoHeader(4, 0, 24).v,
        DibInfoHeader(4, INT32_MIN, 24).v,
        DibInfoHeader(4, 4, 0).v,
        DibInfoHeader(4, 4, 3).v,
        DibInfoHeader(4, 4, 48).v,
        DibInfoHeader(65536, 65536, 32).v,
        DibInfoHeader(4, 4, 24, 9).v,
        DibInfoHeader(4, 4, 24, 1, 10).v,
        DibInfoHeader(4, -4, 8, 1, 10).v,
        DibInfoHeader(4, 4, 8, 0, 0, 0x80000000u).v,
        DibInfoHeader(4, 4, 8, 0, 0x90000000u).v,
    };
    for (auto& v : bad) {
        v.resize(v.size() + 4096, 0x77);
        EXPECT_THROW(Read(v, [](TDIBSharedImage*) {}), Exception);
    }
    // A huge but valid-looking image with little data fails on the size check.
    Bytes big = DibInfoHeader(16000, 16000, 32);
    EXPECT_THROW(Read(big.v, [](TDIBSharedImage*) {}), EReadError);
}

TEST(DIBReader, RandomlyDamagedDataNeverCrashes) {
    // Valid seeds of every form, then thousands of mutations of header and body.
    std::vector<std::vector<Byte>> seeds;
    {
        Bytes b = DibInfoHeader(5, 3, 24);
        b.v.resize(b.v.size() + 16 * 3, 0x40);
        seeds.push_back(b.v);
        Bytes r8 = DibInfoHeader(6, 4, 8, 1, 12);
        r8.v.resize(r8.v.size() + 1024);
        r8.Raw({3, 5, 0, 2, 1, 1, 0, 3, 1, 2, 3, 0});
        seeds.push_back(r8.v);
        Bytes r4 = DibInfoHeader(7, 3, 4, 2, 10);
        r4.v.resize(r4.v.size() + 64);
        r4.Raw({4, 0x12, 0, 5, 0x12, 0x34, 0x50, 0, 0, 1});
        seeds.push_back(r4.v);
        Bytes m = DibInfoHeader(3, -3, 16, 3);
        m.Put(Cardinal(0x7C00)).Put(Cardinal(0x03E0)).Put(Cardinal(0x1F));
        m.v.resize(m.v.size() + 24, 0x33);
        seeds.push_back(m.v);
        Bytes c;
        c.Put(Cardinal(12)).Put(Word(3)).Put(Word(2)).Put(Word(1)).Put(Word(8));
        c.v.resize(c.v.size() + 768 + 8, 9);
        seeds.push_back(c.v);
    }
    std::mt19937 rng(20261227);
    int accepted = 0;
    for (int iter = 0; iter < 4000; ++iter) {
        std::vector<Byte> v = seeds[iter % seeds.size()];
        const int edits = 1 + int(rng() % 6);
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % 48 < 40 ? rng() % std::min<size_t>(v.size(), 56) : rng() % v.size();
            switch (rng() % 4) {
            case 0:
                v[at] = Byte(rng());
                break;
            case 1:
                v[at] ^= Byte(1u << (rng() % 8));
                break;
            case 2:
                v[at] = rng() % 2 ? 0xFF : 0;
                break;
            default:
                v.resize(rng() % (v.size() + 1));
                break;
            }
            if (v.empty()) break;
        }
        try {
            Read(v, [&](TDIBSharedImage* img) {
                ++accepted;
                EXPECT_LE(Int64(img->Size()), Int64(v.size()));
                if (img->Compressed()) {
                    TDIBSharedImage* d = New<TDIBSharedImage>();
                    d->CopyDecompressed(img, true);
                    d->Free();
                }
            });
        } catch (const Exception&) {
        }
    }
    EXPECT_GT(accepted, 100); // the mutations still exercise the decoding paths
}
