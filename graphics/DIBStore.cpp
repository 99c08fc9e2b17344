// The pixel store of the bitmaps, its reader and the palette cache.
#include "DIB.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Keeps the pixels of a bitmap together with the header block and colour table that describe them,
// in plain memory or in a GDI section selected into a device context of its own. Copying,
// unpacking and stream reading go through Setup, which builds the header and then calls
// AllocPixels; for run-length data the caller adds the buffer afterwards. Palettes come from a
// shared, reference-counted cache that a store asks only when its handle is wanted. At shutdown
// the empty store goes before the cache, because a store's destructor hands its palette back to
// it.
const wchar_t* const SInvalidDIB = L"DIB is invalid";

[[noreturn]] void RaiseCannotMake() {
    throw EOutOfResources(L"DIB cannot be made");
}
[[noreturn]] void RaiseInvalid() {
    throw EInvalidGraphic(SInvalidDIB);
}

void ReadExact(TStream* Stream, void* Buffer, Int64 Count) {
    Stream->ReadBuffer(Buffer, Count);
}

TDIBSharedImage* GEmptyStore = nullptr;
TPaletteManager* GPaletteManager = nullptr;

} // namespace

TDIBSharedImage::TDIBSharedImage() = default;

// The pixels go first, since FreePixels still needs FDC to take the section out of it. The palette
// is handed back only while the manager pointer is set.
TDIBSharedImage::~TDIBSharedImage() {
    FreePixels();
    if (FPalette && GPaletteManager) GPaletteManager->ReleasePalette(FPalette);
    if (FDC) DeleteDC(FDC);
    FreeInfo();
}

void TDIBSharedImage::FreeInfo() {
    std::free(FInfo);
    FInfo = nullptr;
    FInfoSize = 0;
}

// Depth and size are checked before anything is released, so a refused format leaves the old
// pixels and header in place. Everything after that replaces them.
void TDIBSharedImage::Setup(Int32 Width, Int32 Height, Int32 BitCount, const TDIBBitFields& BitFields,
                            const Cardinal* ColorTable, bool MemoryOnly, bool Compressed) {
    // Depths the header cannot describe would give GDI and the primitives a
    // layout nobody can address.
    if (!ValidDIBBitCount(BitCount) || !DIBSizeFits(Width, Height, BitCount)) RaiseInvalid();
    FreePixels();
    FreeInfo();
    FBitCount = BitCount;
    FBitFields = BitFields;
    FColorCount = BitCount <= 8 ? (1 << BitCount) : 0;
    // The block is header, then three masks for 16 bits, then four bytes per colour: 104 bytes at
    // 4 bits, 1064 at 8, 52 at 16 and 40 at 24 or 32.
    FInfoSize = 40 + (BitCount == 16 ? 12 : 0) + 4 * FColorCount;
    FInfo = std::calloc(1, static_cast<size_t>(FInfoSize));
    if (!FInfo) throw std::bad_alloc();
    BITMAPINFOHEADER* h = Header();
    h->biSize = 40;
    h->biPlanes = 1;
    h->biBitCount = static_cast<WORD>(BitCount);
    // 16-bit pixels must be declared as bit fields, because GDI reads a 16-bit BI_RGB header as
    // 5-5-5 and ignores the masks.
    if (BitCount == 16)
        h->biCompression = BI_BITFIELDS;
    else if (Compressed && BitCount == 4)
        h->biCompression = BI_RLE4;
    else if (Compressed && BitCount == 8)
        h->biCompression = BI_RLE8;
    else
        h->biCompression = BI_RGB;
    FColorTableOffset = 40;
    if (BitCount == 16) {
        Cardinal* masks = reinterpret_cast<Cardinal*>(static_cast<Byte*>(FInfo) + 40);
        masks[0] = Cardinal(BitFields.RedMask);
        masks[1] = Cardinal(BitFields.GreenMask);
        masks[2] = Cardinal(BitFields.BlueMask);
        FColorTableOffset += 12;
    }
    // The member table is filled whole at any depth; only the first FColorCount entries go into
    // the header block.
    if (ColorTable)
        std::memcpy(FColorTable, ColorTable, sizeof FColorTable);
    else
        std::memset(FColorTable, 0, sizeof FColorTable);
    std::memcpy(static_cast<Byte*>(FInfo) + FColorTableOffset, FColorTable, 4 * size_t(FColorCount));
    FCompressed = h->biCompression == BI_RLE8 || h->biCompression == BI_RLE4;
    // GDI cannot make a section of run-length data, so such a store is kept in plain memory
    // whatever the caller asked.
    FMemoryOnly = MemoryOnly || FCompressed;
    // The context is made once and kept for later Setup calls. It must exist before AllocPixels,
    // which selects the new section into it.
    if (!FMemoryOnly && !FDC) {
        FDC = CreateCompatibleDC(nullptr);
        if (!FDC) RaiseCannotMake();
    }
    AllocPixels(Width, Height);
}

// For compressed data this returns without a buffer and with FSize at the unpacked size. The
// caller must then set FSize, biSizeImage and FBits from the real stream length.
void TDIBSharedImage::AllocPixels(Int32 Width, Int32 Height) {
    if (!FInfo || !DIBSizeFits(Width, Height, FBitCount)) RaiseInvalid();
    FWidth = Width;
    FHeight = Height;
    FStride = DIBStride(Width, FBitCount);
    FSize = static_cast<Int32>(FStride * Height);
    BITMAPINFOHEADER* h = Header();
    h->biWidth = Width;
    // A negative height means top-down rows, so row y starts at FBits + y * FStride.
    h->biHeight = -Height;
    h->biSizeImage = static_cast<DWORD>(FSize);
    if (FCompressed) return;
    if (FMemoryOnly) {
        // At least one byte is asked for, because malloc(0) may return null and would look like a
        // lack of memory.
        FBits = static_cast<Byte*>(std::malloc(static_cast<size_t>(std::max(FSize, 1))));
        if (!FBits) throw std::bad_alloc();
        return;
    }
    void* bits = nullptr;
    // GDI owns this memory: FBits only points into it and must not go to free.
    FBitmap = CreateDIBSection(FDC, static_cast<BITMAPINFO*>(FInfo), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!FBitmap || !bits) {
        if (FBitmap) DeleteObject(FBitmap);
        FBitmap = nullptr;
        RaiseCannotMake();
    }
    FBits = static_cast<Byte*>(bits);
    // The context's former bitmap is remembered because a bitmap cannot be deleted while it is
    // still selected.
    FOldBitmap = SelectObject(FDC, FBitmap);
}

// FBitmap tells who owns the pixels: with a section, deleting the bitmap releases them, otherwise
// they came from malloc. Calling it twice does no harm, since the pointers are cleared.
void TDIBSharedImage::FreePixels() {
    if (FBitmap) {
        if (FOldBitmap) SelectObject(FDC, FOldBitmap);
        FOldBitmap = nullptr;
        DeleteObject(FBitmap);
        FBitmap = nullptr;
    } else {
        std::free(FBits);
    }
    FBits = nullptr;
}

void TDIBSharedImage::CopyFrom(TDIBSharedImage* Source, bool MemoryOnly) {
    // An empty source has no header to copy, so only the default masks and the memory choice are
    // taken over.
    if (Source->FSize == 0) {
        FBitFields = DefaultBitFields();
        FMemoryOnly = MemoryOnly;
        return;
    }
    Setup(Source->FWidth, Source->FHeight, Source->FBitCount, Source->FBitFields, Source->FColorTable,
          MemoryOnly, Source->FCompressed);
    // Setup left a compressed store without a buffer; its length is that of the source's packed
    // stream, not width times height.
    if (FCompressed) {
        const Int32 n = static_cast<Int32>(Source->Header()->biSizeImage);
        FSize = n;
        Header()->biSizeImage = static_cast<DWORD>(n);
        FBits = static_cast<Byte*>(std::malloc(static_cast<size_t>(std::max(n, 1))));
        if (!FBits) throw std::bad_alloc();
    }
    if (Source->FBits && FBits) std::memcpy(FBits, Source->FBits, Header()->biSizeImage);
}

// The result is uncompressed in either case. The source's header picks the decoder, and the new
// one says BI_RGB because Setup is told so.
void TDIBSharedImage::CopyDecompressed(TDIBSharedImage* Source, bool MemoryOnly) {
    if (!Source->FCompressed) {
        CopyFrom(Source, MemoryOnly);
        return;
    }
    Setup(Source->FWidth, Source->FHeight, Source->FBitCount, Source->FBitFields, Source->FColorTable,
          MemoryOnly, false);
    // Pixels the stream never writes read as index 0.
    std::memset(FBits, 0, static_cast<size_t>(FSize));
    if (Source->Header()->biCompression == BI_RLE8)
        DecodeRLE8(Source->FBits, Source->FSize, FBits, FWidth, FHeight, FStride);
    else
        DecodeRLE4(Source->FBits, Source->FSize, FBits, FWidth, FHeight, FStride);
}

void TDIBSharedImage::ReadDIB(TStream* Stream, bool MemoryOnly) {
    // The header block is read and checked over memory; sizes come from the
    // data, and a block larger than what is left fails there, before a
    // hostile header can make a huge allocation.
    const Int64 start = Stream->Position();
    const Int64 available = std::max<Int64>(Stream->Size() - start, 0);
    Byte block[DIBHeaderBlockMax];
    const Int64 got = Stream->Read(block, std::min<Int64>(available, Int64(sizeof block)));
    TDIBLayout layout;
    switch (ReadDIBLayout(block, static_cast<size_t>(std::max<Int64>(got, 0)), available, layout)) {
    // An empty stream is no error: the store stays as it was.
    case TDIBReadStatus::Empty: return;
    case TDIBReadStatus::Invalid: RaiseInvalid();
    case TDIBReadStatus::Truncated: throw EReadError(L"Stream read error");
    case TDIBReadStatus::Ok: break;
    }
    const TDIBHeader& h = layout.Header;
    Stream->Seek(start + layout.PixelOffset, soBeginning);
    const Int32 height = h.Height < 0 ? -h.Height : h.Height;
    const bool compressed = h.Compression == 1 || h.Compression == 2;
    Setup(h.Width, height, h.BitCount, h.BitFields, layout.ColorTable, MemoryOnly, compressed);
    if (compressed) {
        // The stream's own length replaces the unpacked size that AllocPixels computed.
        FSize = h.SizeImage;
        Header()->biSizeImage = static_cast<DWORD>(h.SizeImage);
        FBits = static_cast<Byte*>(std::malloc(static_cast<size_t>(h.SizeImage)));
        if (!FBits) throw std::bad_alloc();
        ReadExact(Stream, FBits, h.SizeImage);
        return;
    }
    if (h.Height < 0) {
        ReadExact(Stream, FBits, FSize);
    } else {
        // A positive height means the bottom row comes first in the stream. With three rows they
        // are stored at 2, 1 and 0, which turns the picture top-down.
        for (Int32 y = height - 1; y >= 0; --y)
            ReadExact(Stream, FBits + y * FStride, FStride);
    }
}

// Table must be as long as FColorTable, whatever the depth. The colours live in up to three
// places, the member, the section and the header block, and are kept equal here; the palette is
// only marked stale.
void TDIBSharedImage::SetColorTable(const Cardinal* Table) {
    std::memcpy(FColorTable, Table, sizeof FColorTable);
    FPaletteChanged = true;
    if (FSize > 0 && FColorCount > 0) {
        if (FDC && FBitmap) SetDIBColorTable(FDC, 0, 256, reinterpret_cast<const RGBQUAD*>(FColorTable));
        if (FInfo)
            std::memcpy(static_cast<Byte*>(FInfo) + FColorTableOffset, FColorTable, 4 * size_t(FColorCount));
    }
}

// The palette is renewed on the first request after a colour change, so several changes in a row
// cost one palette.
HPALETTE TDIBSharedImage::PaletteHandle() {
    if (FColorCount <= 0) return nullptr;
    if (FPaletteChanged) {
        FPaletteChanged = false;
        if (FPalette) PaletteManager()->ReleasePalette(FPalette);
        FPalette = PaletteManager()->GetPalette(FColorTable, FColorCount);
    }
    return FPalette;
}

TDIBSharedImage* EmptyDIBStore() {
    if (!GEmptyStore) {
        GEmptyStore = New<TDIBSharedImage>();
        // This reference belongs to the global pointer and keeps the shared store alive until
        // FinalizeDIBStores.
        GEmptyStore->Reference();
    }
    return GEmptyStore;
}

// ---------------------------------------------------------------------------
TPaletteManager::~TPaletteManager() {
    // Handles are deleted whatever their reference counts say.
    for (TPaletteItem* item : FItems) {
        if (item->FPalette) DeleteObject(item->FPalette);
        delete item;
    }
}

HPALETTE TPaletteManager::GetPalette(const Cardinal* Colors, Int32 Count) {
    Count = std::clamp(Count, 0, 256);
    // The sum is a quick filter before the full comparison: black and white give 2 + 0 + 765 =
    // 767. The fourth byte is left out of it, yet memcmp still tells such tables apart.
    Int32 sum = Count;
    for (Int32 i = 0; i < Count; ++i)
        sum += (Colors[i] & 0xFF) + ((Colors[i] >> 8) & 0xFF) + ((Colors[i] >> 16) & 0xFF);
    for (TPaletteItem* item : FItems)
        if (item->FChecksum == sum && item->FCount == Count &&
            std::memcmp(item->FColors, Colors, 4 * size_t(Count)) == 0) {
            ++item->FRefs;
            return item->FPalette;
        }
    auto* item = new TPaletteItem;
    item->FChecksum = sum;
    item->FCount = Count;
    std::memcpy(item->FColors, Colors, 4 * size_t(Count));
    std::vector<Byte> buf(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(Count);
    for (Int32 i = 0; i < Count; ++i) {
        // Colour table entries have blue in the lowest byte, while PALETTEENTRY starts with red.
        const Cardinal c = SwapRedBlue(Colors[i]);
        std::memcpy(&lp->palPalEntry[i], &c, 4);
    }
    item->FPalette = CreatePalette(lp);
    item->FRefs = 1;
    FItems.push_back(item);
    return item->FPalette;
}

// The caller's handle is cleared when it is found, so it cannot be released twice. An unknown
// handle is left alone.
void TPaletteManager::ReleasePalette(HPALETTE& Palette) {
    if (!Palette) return;
    for (size_t i = 0; i < FItems.size(); ++i) {
        TPaletteItem* item = FItems[i];
        if (item->FPalette != Palette) continue;
        Palette = nullptr;
        if (--item->FRefs <= 0) {
            if (item->FPalette) DeleteObject(item->FPalette);
            delete item;
            FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
    }
}

TPaletteManager* PaletteManager() {
    if (!GPaletteManager) GPaletteManager = New<TPaletteManager>();
    return GPaletteManager;
}

void FinalizeDIBStores() {
    if (GEmptyStore) {
        TDIBSharedImage* s = GEmptyStore;
        GEmptyStore = nullptr;
        s->Free();
    }
    if (GPaletteManager) {
        TPaletteManager* m = GPaletteManager;
        GPaletteManager = nullptr;
        m->Free();
    }
}
