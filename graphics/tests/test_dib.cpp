/*
 * Checks TDIB pixel by pixel against values worked out by hand. Most cases build a small bitmap,
 * change it through one group of methods, then read the raw bytes back, so a wrong stride, byte
 * order or rounding shows as a wrong number. What ties the cases together is the store behind a
 * bitmap: assignment shares it, canvas drawing separates it, and a change of size or depth
 * replaces it. A store is either plain memory without a device context or a GDI section with one,
 * and several tests follow a bitmap between these two states. The scratch pool test empties the
 * shared pool before and after its work, because its counts are exact.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "DIB.h"

namespace {

// Frees a bitmap at the end of a scope.
template <class T> struct Own {
    // Public because some calls want the plain pointer type, as New<TDIB>(a.p, true) does. One Own
    // per object: two would call Free twice.
    T* p;
    explicit Own(T* q) : p(q) {}
    ~Own() {
        if (p) p->Free();
    }
    T* operator->() const { return p; }
    operator T*() const { return p; }
};

// Reads four raw bytes, so it suits 32-bit bitmaps only; at 24 bits it would take in a byte of the
// next pixel. memcpy avoids an unaligned or aliased read.
Cardinal Px(TDIB* d, Int32 x, Int32 y) {
    Cardinal v;
    std::memcpy(&v, d->ScanLine(y) + 4 * x, 4);
    return v;
}

} // namespace

TEST(DIB, CreateAndCreateSizeDefaults) {
    Own<TDIB> a(New<TDIB>());
    EXPECT_TRUE(a->GetEmpty());
    EXPECT_EQ(a->Width(), 0);
    EXPECT_EQ(a->Height(), 0);
    EXPECT_EQ(a->DPI(), 96);
    EXPECT_TRUE(a->Premultiplied);
    EXPECT_EQ(a->Image(), EmptyDIBStore());

    // Zero width and height are raised to 1. This constructor leaves the DPI at 0, unlike the
    // default one, and EffectiveDPI puts 96 in its place.
    Own<TDIB> b(New<TDIB>(0, 0, 32, false));
    EXPECT_EQ(b->Width(), 1);
    EXPECT_EQ(b->Height(), 1);
    EXPECT_EQ(b->DPI(), 0);
    EXPECT_EQ(b->EffectiveDPI(), 96);
    EXPECT_NE(b->DC(), nullptr);
    EXPECT_EQ(Px(b, 0, 0), 0u); // a new section is clear

    // Header blocks and strides of the store.
    Own<TDIB> c(New<TDIB>(3, 2, 16, true));
    // 40 bytes of header plus three 4-byte colour masks, which BI_BITFIELDS requires.
    EXPECT_EQ(c->Image()->InfoSize(), 52);
    EXPECT_EQ(c->Image()->ColorTableOffset(), 52);
    // 3 pixels of 2 bytes are 6, rounded up to a multiple of 4.
    EXPECT_EQ(c->Stride(), 8);
    EXPECT_EQ(c->Info()->bmiHeader.biCompression, DWORD(BI_BITFIELDS));
    // A negative height marks rows stored from the top down.
    EXPECT_EQ(c->Info()->bmiHeader.biHeight, -2);
    EXPECT_EQ(c->DC(), nullptr);
    Own<TDIB> d(New<TDIB>(5, 1, 8, true));
    // 256 colour table entries of 4 bytes follow the header.
    EXPECT_EQ(d->Image()->InfoSize(), 40 + 1024);
    EXPECT_EQ(d->ColorCount(), 256);
    Own<TDIB> e(New<TDIB>(33, 1, 1, true));
    // 33 bits need 5 bytes, padded to 8.
    EXPECT_EQ(e->Stride(), 8);

    EXPECT_THROW(New<TDIB>(4, 4, 7, true), EInvalidGraphic);
    // 70000 * 70000 * 4 is 19.6 billion bytes, more than 32 bits can hold, so the size has to be
    // refused before it wraps.
    EXPECT_THROW(New<TDIB>(70000, 70000, 32, true), EInvalidGraphic);
}

TEST(DIB, AssignSharesAndCanvasUnshares) {
    Own<TDIB> a(New<TDIB>(4, 4, 32, false));
    Own<TDIB> b(New<TDIB>());
    b->Assign(a);
    EXPECT_EQ(a->Image(), b->Image());
    EXPECT_EQ(a->Image()->RefCount(), 2);
    // A primitive write through B shows in A: the store is shared.
    b->PlotPixel(1, 1, 0xFF112233);
    EXPECT_EQ(Px(a, 1, 1), 0xFF112233u);
    // Canvas drawing unshares first and leaves A as it was.
    b->Canvas()->Brush()->SetColor(0x0000FF); // red, in control colour order
    b->Canvas()->FillRect(TRect{0, 0, 2, 2});
    EXPECT_NE(a->Image(), b->Image());
    EXPECT_EQ(Px(a, 1, 1), 0xFF112233u);
    // The brush colour has red in its low byte, the pixel has it in bits 16 to 23, so 0x0000FF
    // arrives as 0xFF0000. The mask leaves out the alpha byte, which GDI drawing does not keep
    // meaningful.
    EXPECT_EQ(Px(b, 1, 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Px(b, 3, 3), 0u);
    EXPECT_EQ(a->Image()->RefCount(), 1);
    // Unique of a sole owner with the same memory state changes nothing.
    TDIBSharedImage* s = a->Image();
    // A is a section with a reference count of 1 again, so there is nothing to copy.
    a->Unique(false);
    EXPECT_EQ(a->Image(), s);
    a->Unique(true); // a section asked for memory: still a section (both must agree)
    EXPECT_FALSE(a->MemoryOnly());
    EXPECT_EQ(Px(a, 1, 1), 0xFF112233u);
    // Self-assignment has no expectation of its own and merely has to get through; the nullptr
    // after it clears B.
    b->Assign(b.p);
    b->Assign(nullptr);
    EXPECT_TRUE(b->GetEmpty());
}

TEST(DIB, SetSizeWidthHeightAndMemoryState) {
    Own<TDIB> a(New<TDIB>(4, 4, 32, true));
    a->PlotPixel(0, 0, 0x01020304);
    TDIBSharedImage* s = a->Image();
    // The same size and depth keep the store and its pixels. One changed dimension, as in the 5 x
    // 4 call below, makes a new store in the same memory state.
    a->SetSize(4, 4, 32);
    EXPECT_EQ(a->Image(), s);
    EXPECT_EQ(Px(a, 0, 0), 0x01020304u);
    a->SetSize(5, 4, 32);
    EXPECT_NE(a->Image(), s);
    EXPECT_TRUE(a->MemoryOnly());
    a->SetSize(0, 4, 32);
    EXPECT_TRUE(a->GetEmpty());

    Own<TDIB> b(New<TDIB>());
    // Starting from an empty bitmap, the missing height becomes 1 and the depth 8.
    b->SetWidth(10);
    EXPECT_EQ(b->Width(), 10);
    EXPECT_EQ(b->Height(), 1);
    EXPECT_EQ(b->BitCount(), 8);
    // An 8-bit bitmap is not drawn into by the 32-bit pixel routines.
    EXPECT_FALSE(b->CanDrawPixels());
    std::vector<Byte> before(b->ScanLine(0), b->ScanLine(0) + b->Stride());
    // As a 32-bit write, pixel 2 would land on bytes 8 to 11, inside the 12-byte row, so the
    // comparison with the saved row would catch it.
    b->PlotPixel(2, 0, 0xFFFFFFFF);
    b->BlendPixel(9, 0, 0xFFFFFFFF, 128);
    EXPECT_EQ(b->ReadPixel(0, 0), 0u);
    EXPECT_EQ(std::vector<Byte>(b->ScanLine(0), b->ScanLine(0) + b->Stride()), before);
    b->SetHeight(3);
    EXPECT_EQ(b->Height(), 3);
    b->SetHeight(0);
    EXPECT_TRUE(b->GetEmpty());
}

TEST(DIB, OriginAndClip) {
    Own<TDIB> a(New<TDIB>(10, 10, 32, true));
    // A memory-only block starts with undefined contents.
    std::memset(a->Bits(), 0, size_t(a->ImageSize()));
    EXPECT_EQ(a->GetClipRect(), (TRect{0, 0, 10, 10}));
    a->MoveOrigin(5, 5, 0);
    // The clip is given relative to the origin: the same 10 x 10 pixels now run from -5 to 5.
    EXPECT_EQ(a->GetClipRect(), (TRect{-5, -5, 5, 5}));
    a->PlotPixel(0, 0, 0xAABBCCDD);
    a->MoveOrigin(-5, -5, 0);
    EXPECT_EQ(Px(a, 5, 5), 0xAABBCCDDu);
    EXPECT_EQ(a->GetClipRect(), (TRect{0, 0, 10, 10}));

    // The clip never reaches beyond the bitmap.
    a->SetClipRect(TRect{-100, 2, 100, 200}, 1);
    EXPECT_EQ(a->GetClipRect(), (TRect{0, 2, 10, 10}));
    a->MoveOrigin(3, 0, 0);
    a->SetClipRect(TRect{-100, -100, 100, 100}, 1);
    // With the origin at column 3 the bitmap spans -3 to 7, and the oversized request is cut to
    // that.
    EXPECT_EQ(a->GetClipRect(), (TRect{-3, 0, 7, 10}));
    a->MoveOrigin(-3, 0, 0);

    // The two rectangles do not meet, so the result is false and the clip becomes all zeros, not
    // the previous clip.
    EXPECT_FALSE(a->SetClipToIntersection(TRect{0, 0, 2, 2}, TRect{5, 5, 8, 8}, 0));
    EXPECT_EQ(a->GetClipRect(), (TRect{0, 0, 0, 0}));
    EXPECT_TRUE(a->ClipIsEmpty());
    a->ResetClip();
    EXPECT_TRUE(a->IntersectClipRect(TRect{2, 2, 20, 4}, 1));
    EXPECT_EQ(a->GetClipRect(), (TRect{2, 2, 10, 4}));
    EXPECT_TRUE(a->IntersectsClip(TRect{9, 3, 11, 5}));
    // Right edges are exclusive: column 10 lies just outside a clip that ends at 10.
    EXPECT_FALSE(a->IntersectsClip(TRect{10, 3, 11, 5}));
    EXPECT_TRUE(a->ContainsClip(TRect{2, 2, 10, 4}));
    // ContainsClip asks whether the rectangle covers the whole clip; starting at 3 leaves column 2
    // uncovered.
    EXPECT_FALSE(a->ContainsClip(TRect{3, 2, 10, 4}));
    TRect r{0, 0, 100, 3};
    EXPECT_TRUE(a->ClipToClip(r));
    EXPECT_EQ(r, (TRect{2, 2, 10, 3}));

    Own<TDIB> dst(New<TDIB>(8, 8, 32, true));
    Int32 x = -3, y = 2;
    TRect src{0, 0, 10, 10};
    // Three columns fall left of the target, so x moves to 0 and the source starts at 3; its
    // remaining 7 columns fit in 8. From y = 2 there are 6 rows left, so the source bottom drops
    // from 10 to 6.
    EXPECT_TRUE(TDIB::ClipCopyRect(dst, x, y, src));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(src, (TRect{3, 0, 10, 6}));

    a->SetDitherOrigin(257, 3);
    // The dither origin wraps: 257 comes back as 1, as 257 mod 256 does.
    EXPECT_EQ(a->DitherX(), 1);
    a->ResetDitherOrigin();
    EXPECT_EQ(a->DitherY(), 0);
}

TEST(DIB, OnBufferBottomUp) {
    // Three rows of 2 pixels at 24 bits, stored last row first.
    std::vector<Byte> mem(3 * 8, 0);
    // Row 0 is given by its address and the stride is negative, so row 0 sits at byte 16, row 1 at
    // 8 and row 2 at 0. A plain pointer is used because the bitmap is freed before the last check
    // on mem.
    TDIB* b = New<TDIB>(TDIBOnBuffer{}, mem.data() + 2 * 8, 2, 3, -8, 24);
    EXPECT_FALSE(b->GetEmpty());
    EXPECT_FALSE(b->Premultiplied);
    EXPECT_EQ(b->GetClipRect(), (TRect{0, 0, 2, 3}));
    b->PlotPixel(1, 0, 0x112233);
    // Pixel 1 starts at byte 3 of its row, blue first: 0x33 at offset 3, 0x11 (red) at offset 5.
    EXPECT_EQ(mem[2 * 8 + 3], 0x33);
    EXPECT_EQ(mem[2 * 8 + 5], 0x11);
    EXPECT_EQ(b->ReadPixel(1, 0), 0x112233u);
    b->Unique(false); // nothing to unshare
    EXPECT_EQ(b->ReadPixel(1, 0), 0x112233u);
    // A copy takes the pixels into a store of its own.
    Own<TDIB> c(New<TDIB>());
    c->Assign(b);
    EXPECT_EQ(c->ReadPixel(1, 0), 0x112233u);
    b->Free(); // the caller's memory stays
    EXPECT_EQ(mem[2 * 8 + 3], 0x33);
}

TEST(DIB, PenModes) {
    // Mode 0 mixes: 255 * 128 / 256 truncates to 0x7F. Mode 1 adds and stops at 255: 0x90 + 0x80
    // gives 0xFF, and at opacity 128 0x90 + 0x40 gives 0xD0. Mode 2 subtracts and stops at 0: 0x80
    // - 0x08 gives 0x78. Mode 3 writes the byte picked by channel and leaves the others, so
    // channel 2 takes 0xBB out of 0xAABBCCDD.
    struct Case {
        Int32 bits, mode, channel;
        Cardinal dst, color;
        Int32 opacity; // -1 plots
        Cardinal expect;
    } cases[] = {
        {32, 0, 0, 0x00000000, 0xFF0000FF, 128, 0x7F00007F},
        {32, 0, 0, 0x10203040, 0xFF0000FF, 256, 0xFF0000FF},
        {32, 0, 0, 0x10203040, 0xFF0000FF, 0, 0x10203040},
        {32, 0, 0, 0x10203040, 0xFF0000FF, -1, 0xFF0000FF},
        {24, 1, 0, 0x909090, 0x808080, -1, 0xFFFFFF},
        {24, 1, 0, 0x909090, 0x808080, 128, 0xD0D0D0},
        {32, 2, 0, 0x08080808, 0x10101010, -1, 0},
        {32, 2, 0, 0x80808080, 0x10101010, 128, 0x78787878},
        {32, 3, 2, 0x11223344, 0xAABBCCDD, -1, 0x11BB3344},
        {32, 3, 2, 0x11003344, 0xAAFFCCDD, 128, 0x117F3344},
        {24, 3, 3, 0x223344, 0xFFFFFFFF, -1, 0x223344}, // no alpha byte at 24 bits
        {24, 7, 0, 0x223344, 0x010203, -1, 0x010203},   // unknown modes draw normally
    };
    for (const auto& c : cases) {
        // Two pixels: the second must never change.
        Own<TDIB> d(New<TDIB>(2, 1, c.bits, true));
        const Int32 bpp = c.bits / 8;
        // The filler marks bytes no pixel routine may touch; the start value then goes over the
        // first pixel alone.
        std::memset(d->Bits(), 0x5A, size_t(d->ImageSize()));
        std::memcpy(d->Bits(), &c.dst, size_t(bpp));
        d->SetChannel(c.channel);
        d->SetPenMode(c.mode);
        if (c.opacity < 0)
            d->PlotPixel(0, 0, c.color);
        else
            d->BlendPixel(0, 0, c.color, c.opacity);
        EXPECT_EQ(d->ReadPixel(0, 0), c.expect) << c.bits << " mode " << c.mode << " op " << c.opacity;
        // This is the first byte of the second pixel, which a 4-byte write to a 24-bit pixel would
        // spoil.
        EXPECT_EQ(d->Bits()[bpp], 0x5A);
    }
}

TEST(DIB, SetBitCountConversions) {
    Own<TDIB> a(New<TDIB>(3, 2, 24, true));
    Byte* r = a->ScanLine(0);
    const Byte px[9] = {10, 20, 30, 0, 0, 0, 255, 255, 255};
    std::memcpy(r, px, 9);
    a->SetBitCount(32);
    EXPECT_EQ(a->BitCount(), 32);
    EXPECT_TRUE(a->MemoryOnly());
    // The bytes 10, 20, 30 are blue, green, red, that is 0x0A, 0x14, 0x1E; the new alpha byte is
    // filled with 255.
    EXPECT_EQ(Px(a, 0, 0), 0xFF1E140Au);
    EXPECT_EQ(Px(a, 2, 0), 0xFFFFFFFFu);
    std::memcpy(a->ScanLine(1), "\x10\x20\x30\x40", 4); // premultiplied bytes are kept as they are
    a->SetBitCount(24);
    // Alpha is dropped without dividing by it; undoing the premultiplication would turn 0x30 into
    // 0xBF.
    EXPECT_EQ(a->ReadPixel(0, 1), 0x302010u);
    a->SetBitCount(16);
    EXPECT_EQ(a->BitCount(), 16);
    Word w;
    std::memcpy(&w, a->ScanLine(0) + 4, 2);
    EXPECT_EQ(w, 0x7FFF); // (5, 5, 5) layout: white
    a->SetBitCount(24);
    // Five bits of 31 must widen to 255; a bare shift by 3 would give 248.
    EXPECT_EQ(a->ReadPixel(2, 0), 0xFFFFFFu);

    Own<TDIB> p(New<TDIB>(2, 1, 24, false));
    std::memset(p->ScanLine(0), 0xFF, 3);
    std::memset(p->ScanLine(0) + 3, 0, 3);
    p->SetBitCount(8);
    EXPECT_EQ(p->BitCount(), 8);
    EXPECT_EQ(p->ColorTable()[0], 0u);
    EXPECT_EQ(p->ColorTable()[255], 0x00FFFFFFu);
    EXPECT_EQ(p->ScanLine(0)[0], 255);
    EXPECT_EQ(p->ScanLine(0)[1], 0);
    p->SetBitCount(32); // through the colour table
    // The table entries have a zero top byte, yet the converted pixels come out opaque.
    EXPECT_EQ(Px(p, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Px(p, 1, 0), 0xFF000000u);

    Own<TDIB> e(New<TDIB>());
    // On an empty bitmap a depth creates one pixel of width, and depth 0 clears it again.
    e->SetBitCount(16);
    EXPECT_EQ(e->Width(), 1);
    EXPECT_EQ(e->BitCount(), 16);
    e->SetBitCount(0);
    EXPECT_TRUE(e->GetEmpty());
}

TEST(DIB, PaletteCacheSharesEqualTables) {
    Cardinal table[256] = {};
    for (int i = 0; i < 16; ++i)
        table[i] = Cardinal(i * 0x111111);
    Own<TDIB> a(New<TDIB>(2, 2, 4, true));
    Own<TDIB> b(New<TDIB>(3, 3, 4, false));
    // A 4-bit bitmap uses the first 16 entries, a grey ramp in steps of 0x11.
    a->SetColorTable(table);
    b->SetColorTable(table);
    HPALETTE pa = a->GetPalette(), pb = b->GetPalette();
    ASSERT_NE(pa, nullptr);
    EXPECT_EQ(pa, pb);
    // Counted while both bitmaps use the one cached palette. Clearing A must leave the handle
    // alive for B, and clearing B, the last user, removes the item.
    const Int32 items = PaletteManager()->ItemCount();
    a->Clear();
    PALETTEENTRY e{};
    EXPECT_EQ(GetPaletteEntries(pb, 1, 1, &e), 1u); // still valid for B
    EXPECT_EQ(e.peRed, 0x11);
    b->Clear();
    EXPECT_EQ(PaletteManager()->ItemCount(), items - 1);
}

TEST(DIB, ScaleRectClipsToTheBitmap) {
    Own<TDIB> a(New<TDIB>(4, 2, 32, true));
    std::memset(a->Bits(), 200, size_t(a->ImageSize()));
    // The rectangle is cut to columns 0 and 1 of row 1. There 200 * 128 / 256 gives 100, or 0x64
    // in all four bytes.
    ScaleRect(a, TRect{-10, 1, 2, 10}, 128);
    EXPECT_EQ(Px(a, 0, 1), 0x64646464u);
    EXPECT_EQ(Px(a, 2, 1), 0xC8C8C8C8u);
    EXPECT_EQ(Px(a, 0, 0), 0xC8C8C8C8u);
}

TEST(ScratchPool, ReuseCleanOriginAndClip) {
    // Creating and then freeing gives an empty pool whatever ran before, and the requests below
    // show that it still works afterwards.
    CreateScratchPool();
    FreeScratchPool();
    TDIB* a = GetScratchDIB(10, 10, false);
    TDIB* b = GetScratchDIB(10, 10, false);
    EXPECT_NE(a, b);
    a->MoveOrigin(4, 4, 0);
    a->SetPenMode(pmAdd);
    ReleaseScratchDIB(a);
    // B is still handed out, so the released A is reused although it is larger. Its width stays 10
    // while the clip narrows to the requested 8 x 8, and the origin and pen mode left behind are
    // reset.
    TDIB* c = GetScratchDIB(8, 8, false);
    EXPECT_EQ(c, a);
    EXPECT_EQ(c->GetClipRect(), (TRect{0, 0, 8, 8}));
    EXPECT_EQ(c->Width(), 10);
    EXPECT_EQ(c->OriginX(), 0);
    EXPECT_EQ(c->PenMode(), 0);
    ReleaseScratchDIB(c);
    // Growing re-allocates in place.
    TDIB* g = GetScratchDIB(20, 5, false);
    EXPECT_EQ(g, a);
    EXPECT_EQ(g->Width(), 20);
    EXPECT_EQ(g->Height(), 5);
    g->PlotPixel(19, 4, 1);
    // A memory-only one gives its pixels back and gets new ones.
    TDIB* m = GetScratchDIB(6, 6, true);
    EXPECT_NE(m, a);
    EXPECT_NE(m, b);
    EXPECT_TRUE(m->MemoryOnly());
    ReleaseScratchDIB(m);
    // A released bitmap stays in the pool as an object, so it can still be examined here; its
    // memory-only pixels are gone until the next request.
    EXPECT_EQ(m->Image()->Bits(), nullptr);
    TDIB* m2 = GetScratchDIB(6, 6, true);
    EXPECT_EQ(m2, m);
    ASSERT_NE(m2->Pixels(), nullptr);
    m2->PlotPixel(5, 5, 7);
    ReleaseScratchDIB(m2);
    ReleaseScratchDIB(nullptr);
    // The count takes in A and B, which were not released, as well as the memory-only one.
    EXPECT_EQ(ScratchPoolCount(), 3);
    FreeScratchPool();
    EXPECT_EQ(ScratchPoolCount(), 0);
}

TEST(DIB, CopiesAndMemoryState) {
    Own<TDIB> a(New<TDIB>(3, 2, 32, true));
    std::memset(a->Bits(), 0, size_t(a->ImageSize()));
    a->PlotPixel(2, 1, 0x80402010);
    // Unlike Assign, this constructor copies the pixels into a store of its own; the flag chooses
    // memory or section.
    Own<TDIB> c(New<TDIB>(a.p, true));
    EXPECT_NE(c->Image(), a->Image());
    EXPECT_TRUE(c->MemoryOnly());
    EXPECT_EQ(c->DPI(), 0);
    EXPECT_EQ(Px(c, 2, 1), 0x80402010u);
    Own<TDIB> e(New<TDIB>(a.p, false));
    EXPECT_EQ(e->Width(), 3);

    // To a section and back keeps the pixels; the canvas makes a section.
    a->ToDIBSection();
    EXPECT_FALSE(a->MemoryOnly());
    EXPECT_NE(a->DC(), nullptr);
    EXPECT_EQ(Px(a, 2, 1), 0x80402010u);
    a->ToMemory();
    EXPECT_TRUE(a->MemoryOnly());
    EXPECT_EQ(a->DC(), nullptr);
    EXPECT_EQ(Px(a, 2, 1), 0x80402010u);
    EXPECT_NE(a->Canvas()->Handle(), nullptr);
    EXPECT_FALSE(a->MemoryOnly());
    EXPECT_EQ(Px(a, 2, 1), 0x80402010u);
    // A new store moves the canvas to the new DC.
    a->SetSize(4, 4, 32);
    EXPECT_EQ(a->Canvas()->Handle(), a->DC());
}

TEST(DIB, FromPlatformBitmapAndPalette) {
    Own<TBitmap> bmp(New<TBitmap>());
    bmp->SetSize(4, 3);
    bmp->Canvas()->Brush()->SetColor(0x00FF00); // green
    bmp->Canvas()->FillRect(TRect{0, 0, 4, 3});
    Own<TDIB> d(New<TDIB>());
    d->Assign(bmp);
    EXPECT_EQ(d->Width(), 4);
    EXPECT_EQ(d->Height(), 3);
    EXPECT_EQ(d->BitCount(), 32);
    EXPECT_EQ(Px(d, 3, 2) & 0xFFFFFF, 0x00FF00u);

    // SetPalette takes a GDI palette over (red first) into the blue-first table.
    Own<TDIB> p(New<TDIB>(2, 2, 8, true));
    // Mirrors LOGPALETTE, which declares room for a single entry, with room for two so that it can
    // be passed as one.
    struct {
        WORD version, count;
        PALETTEENTRY e[2];
    } lp{0x300, 2, {{0x11, 0x22, 0x33, 0}, {0xFF, 0, 0, 0}}};
    p->SetPalette(CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp)));
    EXPECT_EQ(p->ColorTable()[0], 0x00112233u);
    EXPECT_EQ(p->ColorTable()[1], 0x00FF0000u);
    EXPECT_EQ(p->Info()->bmiColors[1].rgbRed, 0xFF);
}

TEST(DIB, AssignFromPictureAndDPI) {
    TPicture* pic = New<TPicture>();
    Own<TDIB> d(New<TDIB>(2, 2, 32, true));
    d->Assign(pic); // no graphic: cleared
    EXPECT_TRUE(d->GetEmpty());
    TBitmap* b = New<TBitmap>();
    b->SetSize(6, 5);
    pic->SetGraphic(b);
    d->Assign(pic);
    EXPECT_EQ(d->Width(), 6);
    EXPECT_EQ(d->Height(), 5);
    pic->Free();

    // Assigning another bitmap takes its DPI along with the store.
    Own<TDIB> src(New<TDIB>(1, 1, 32, true));
    src->SetDPIField(144);
    d->Assign(src.p);
    EXPECT_EQ(d->DPI(), 144);
    EXPECT_EQ(d->Image(), src->Image());
}

TEST(DIB, CopyOfATightCallerBuffer) {
    // 3 pixels of 24 bits, rows of exactly 9 bytes (no padding), bottom-up.
    std::vector<Byte> mem(2 * 9);
    for (size_t i = 0; i < mem.size(); ++i)
        mem[i] = Byte(i + 1);
    TDIB* b = New<TDIB>(TDIBOnBuffer{}, mem.data() + 9, 3, 2, -9, 24);
    Own<TDIB> c(New<TDIB>(b, true));
    // Rows of 9 bytes do not match the padded 12 of a store, so one block copy would shift the
    // second row. Row 0 starts at mem[9], whose bytes 10, 11, 12 read as 0x0C0B0A.
    EXPECT_EQ(c->ReadPixel(0, 0), 0x0C0B0Au); // the top row is the second in memory
    EXPECT_EQ(c->ReadPixel(2, 1), 0x090807u);
    Own<TDIB> d(New<TDIB>());
    d->Assign(b);
    EXPECT_EQ(d->ReadPixel(2, 0), 0x121110u);
    b->Free();
}
