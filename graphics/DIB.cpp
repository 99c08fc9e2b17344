// The bitmap: construction, store sharing, addressing, size, palette,
// assignment, clip rectangle and drawing origin.
#include "DIB.h"

#include <algorithm>
#include <cstring>

namespace {

// Keeps a bitmap's cached size, stride, pixel pointer and clip in step with the shared store or
// the caller's buffer that it draws on. After construction a store is changed through SetImage,
// which moves the references and has SyncFromImage read everything again. Assigning one
// store-backed bitmap to another only shares the store; Unique makes a private copy before a
// write. Coordinates are logical: the drawing origin is folded into FPixels, and the clip
// rectangle is held relative to that origin.
TRect Intersect(const TRect& a, const TRect& b) {
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
    if (r.Left >= r.Right || r.Top >= r.Bottom) return TRect{};
    return r;
}

bool NonEmpty(const TRect& r) {
    return r.Left < r.Right && r.Top < r.Bottom;
}

// A new store filled by Fill; a half-built store is freed and the error propagates.
template <class F> TDIBSharedImage* NewStore(F Fill) {
    // No reference is taken here: the caller must do so, by SetImage or Reference.
    TDIBSharedImage* store = New<TDIBSharedImage>();
    try {
        Fill(store);
    } catch (...) {
        store->Free();
        throw;
    }
    return store;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and destruction

void TDIB::InitCreate() {
    // Even an empty bitmap holds a counted store, so the other methods can use FImage without a
    // null test.
    FImage = EmptyDIBStore();
    FImage->Reference();
    SyncFromImage();
}

TDIB::TDIB() {
    InitCreate();
    FDPI = 96;
}

void TDIB::MakeSize(Int32 Width, Int32 Height, Int32 BitCount, bool MemoryOnly) {
    TDIBSharedImage* store = NewStore([&](TDIBSharedImage* s) {
        // A size below 1 is raised to 1, so copying a 0 x 0 bitmap gives a 1 x 1 store.
        s->Setup(std::max(1, Width), std::max(1, Height), BitCount, DefaultBitFields(), nullptr, MemoryOnly,
                 false);
    });
    // Set directly and not through SetImage, because during construction there is no old store,
    // canvas or buffer to let go.
    FImage = store;
    FImage->Reference();
    SyncFromImage();
    PaletteModified = true;
}

TDIB::TDIB(Int32 Width, Int32 Height, Int32 BitCount, bool MemoryOnly) {
    MakeSize(Width, Height, BitCount, MemoryOnly);
    // Zero marks the resolution as not set; EffectiveDPI reads it as 96.
    FDPI = 0;
}

TDIB::TDIB(TDIB* Source, bool CopyPixels) {
    // An empty source has no depth of its own: the copy is 32 bits.
    const Int32 bits = Source->FBitCount ? Source->FBitCount : 32;
    MakeSize(Source->FWidth, Source->FHeight, bits, Source->MemoryOnly());
    FDPI = 0;
    // Bytes are moved without conversion, so both depths must agree.
    if (CopyPixels && !Source->GetEmpty() && Source->FBitCount == FBitCount) {
        // The bytes the pixels use: a caller's buffer may have no row padding.
        const Int64 rowBytes = (Int64(FWidth) * FBitCount + 7) / 8;
        // ScanLine takes a logical row and points at logical column 0, so both origins are taken
        // off to reach the first stored pixel. With origin (5, 2), row 0 asks for ScanLine(-2) and
        // then steps back 5 pixels.
        for (Int32 y = 0; y < FHeight; ++y)
            std::memcpy(FImage->Bits() + y * FImage->Stride(),
                        Source->ScanLine(y - Source->FOriginY) -
                            Int64(Source->FOriginX) * Source->FBytesPerPixel,
                        static_cast<size_t>(rowBytes));
    }
}

TDIB::TDIB(TDIBOnBuffer, void* Buffer, Int32 Width, Int32 Height, Int64 Stride, Int32 BitCount) {
    // Must come first: it fills the fields from the empty store, and the lines below replace them
    // with the buffer's values. FImage stays on the empty store for as long as the buffer is used.
    InitCreate();
    FOnBuffer = true;
    FBuffer = static_cast<Byte*>(Buffer);
    FStride = Stride;
    FBitCount = BitCount;
    FBytesPerPixel = BitCount / 8;
    FWidth = Width;
    FHeight = Height;
    FDPI = 96;
    Premultiplied = false;
    ResetClip();
    // Needs FOnBuffer, FBuffer, the stride and the pixel size set above, as it derives FPixels
    // from them.
    ComputePixels();
    SetPenMode(FPenMode);
}

void TDIB::BeforeDestruction() {
    FreeRenderer();
    if (FCanvas) {
        // The canvas lets go of the device context while the store still exists; the store is
        // released later, in the destructor.
        FCanvas->SetHandle(nullptr);
        FreeAndNil(FCanvas);
    }
    TGraphic::BeforeDestruction();
}

TDIB::~TDIB() {
    // The empty store keeps a reference of its own, so this never frees it.
    if (FImage) FImage->Release();
}

// ---------------------------------------------------------------------------
// Store handling

void TDIB::ComputePixels() {
    Byte* base = FOnBuffer ? FBuffer : FImage->Bits();
    // With origin (3, 2), a stride of 400 and 4 bytes a pixel, logical (0, 0) lies 2 * 400 + 3 * 4
    // = 812 bytes past the base. Without pixels the pointer stays null instead of becoming a bare
    // offset.
    FPixels = base ? base + FOriginY * FStride + Int64(FOriginX) * FBytesPerPixel : nullptr;
}

void TDIB::SetImage(TDIBSharedImage* Store) {
    // Passing the present store refreshes nothing; RefreshFromImage re-reads its size and address.
    if (Store == FImage) return;
    // Detach the canvas before the release below, which may free the store along with its device
    // context.
    if (FCanvas) FCanvas->SetHandle(nullptr);
    TDIBSharedImage* old = FImage;
    Store->Reference();
    FImage = Store;
    if (old) old->Release();
    // A bitmap that takes a store of its own no longer draws into a caller's buffer.
    FOnBuffer = false;
    FBuffer = nullptr;
    // The buffer flag must be off by now, or ComputePixels would still point FPixels at the
    // caller's memory.
    SyncFromImage();
    if (FCanvas) FCanvas->SetHandle(FImage->DC());
    RendererClipBox();
}

void TDIB::SyncFromImage() {
    FHeight = FImage->Height();
    FWidth = FImage->Width();
    FStride = FImage->Stride();
    FInfoRef = FImage->Info();
    FColorTableRef = FImage->ColorTable();
    FBitCount = FImage->BitCount();
    // Depths under 8 bits give 0 (4 / 8), so PixelAddress yields the start of the row whatever X
    // is.
    FBytesPerPixel = FBitCount / 8;
    // Follows the stride and pixel size, which the address is computed from.
    ComputePixels();
    AttachRendererBuffer();
    FBitFields = FImage->BitFields();
    FBitFieldsRef = &FImage->BitFields();
    SetPenMode(FPenMode);
    // Each change of store therefore drops a narrower clip, even when Unique merely made a private
    // copy. Set the clip after calls that may swap the store. The origin is kept.
    ResetClip();
}

void TDIB::RefreshFromImage() {
    // Depth, colour layout, pen mode and clip are left alone, unlike in SyncFromImage, so this
    // suits only a store whose size or pixel address changed.
    FHeight = FImage->Height();
    FWidth = FImage->Width();
    FStride = FImage->Stride();
    ComputePixels();
    AttachRendererBuffer();
}

void TDIB::Clear() {
    // Only the store is replaced; origin and resolution keep their values.
    SetImage(EmptyDIBStore());
    Changed(this);
}

void TDIB::Unique(bool MemoryOnly) {
    // A caller's buffer is private already and has no store to copy.
    if (FOnBuffer) return;
    // A count of 1 is this bitmap's own reference. The empty store also holds one for itself, so
    // it never passes as private and is not written to.
    if (FImage->MemoryOnly() == MemoryOnly && FImage->RefCount() <= 1 && !FImage->Compressed()) return;
    // The copy is memory only when both the old store and the request are: Unique(true) on a DIB
    // section gives another section.
    TDIBSharedImage* store = NewStore(
        [&](TDIBSharedImage* s) { s->CopyDecompressed(FImage, FImage->MemoryOnly() && MemoryOnly); });
    SetImage(store);
}

void TDIB::ToDIBSection() {
    if (FOnBuffer || !FImage->MemoryOnly()) return;
    TDIBSharedImage* store = NewStore([&](TDIBSharedImage* s) { s->CopyDecompressed(FImage, false); });
    SetImage(store);
}

void TDIB::ToMemory() {
    if (FOnBuffer || !FImage->Bitmap()) return;
    TDIBSharedImage* store = NewStore([&](TDIBSharedImage* s) { s->CopyFrom(FImage, true); });
    SetImage(store);
}

// ---------------------------------------------------------------------------
// Canvas and device context

void TDIB::OnCanvasChanging(TObject*) {
    // Runs before the canvas draws, so that bitmaps sharing the store do not change too. SetImage
    // hands the canvas the new device context if a copy was made.
    Unique(false);
}

TCanvas* TDIB::Canvas() {
    if (!FCanvas) {
        // Comes before the device context is read, because it may replace the store.
        ToDIBSection();
        FCanvas = New<TCanvas>();
        FCanvas->SetHandle(FImage->DC());
        FCanvas->OnChanging = TNotifyEvent(this, &TDIB::OnCanvasChanging);
    }
    return FCanvas;
}

HDC TDIB::DC() const {
    // A caller's buffer has no device context, even though FImage still refers to the empty store.
    return FOnBuffer ? nullptr : FImage->DC();
}

// ---------------------------------------------------------------------------
// Properties and addressing

bool TDIB::GetEmpty() {
    // The store says nothing about a caller's buffer, so the bitmap's own fields decide.
    if (FOnBuffer) return !FBuffer || FWidth <= 0 || FHeight <= 0;
    return FImage->Size() == 0;
}

Int32 TDIB::ImageSize() const {
    return FImage->Size();
}
Int32 TDIB::ColorCount() const {
    return FImage->ColorCount();
}
bool TDIB::MemoryOnly() const {
    // A buffer counts as memory only, which spares Bits and ScanLine the flush.
    return FOnBuffer || FImage->MemoryOnly();
}

Byte* TDIB::Bits() {
    // GDI batches its drawing calls; without the flush, direct access could see or be overwritten
    // by drawing still pending.
    if (!MemoryOnly()) GdiFlush();
    return FPixels;
}

Byte* TDIB::ScanLine(Int32 Y) {
    if (!MemoryOnly()) GdiFlush();
    // Y is logical, so it is negative for rows above the origin, and the stride may be negative
    // too.
    return FPixels + Y * FStride;
}

// ---------------------------------------------------------------------------
// Size

void TDIB::SetSize(Int32 AWidth, Int32 AHeight, Int32 ABitCount) {
    // The layout must fit the new depth: a 16-bit pixel cannot hold 8-8-8
    // fields, and 24- and 32-bit pixels are bytes blue, green, red.
    if (ABitCount == 16 && FBitFields.RedBits + FBitFields.GreenBits + FBitFields.BlueBits > 16)
        FBitFields = BitFieldsFromCounts(5, 5, 5);
    else if (ABitCount > 16)
        FBitFields = DefaultBitFields();
    const TDIBBitFields& sf = FImage->BitFields();
    // The layout is compared as well, so a change made by SetBitFields alone still leads to a new
    // store. A bitmap on a caller's buffer always goes on and leaves that buffer.
    if (!FOnBuffer && AWidth == FWidth && AHeight == FHeight && ABitCount == FBitCount &&
        FBitFields.RedMask == sf.RedMask && FBitFields.GreenMask == sf.GreenMask &&
        FBitFields.BlueMask == sf.BlueMask)
        return;
    if (AWidth < 1 || AHeight < 1) {
        Clear();
        return;
    }
    // The colour table and the memory-only state carry over, but the old pixels do not. The old
    // store must live until SetImage, since Setup reads its table.
    TDIBSharedImage* store = NewStore([&](TDIBSharedImage* s) {
        s->Setup(AWidth, AHeight, ABitCount, FBitFields, FImage->ColorTable(), FImage->MemoryOnly(), false);
    });
    SetImage(store);
    PaletteModified = true;
}

void TDIB::SetWidth(Int32 Value) {
    // An empty bitmap has no depth to keep and becomes 8 bits, at least one row high: SetWidth(10)
    // on it gives 10 x 1.
    if (Value <= 0)
        Clear();
    else if (GetEmpty())
        SetSize(Value, std::max(1, FHeight), 8);
    else
        SetSize(Value, FHeight, FBitCount);
}

void TDIB::SetHeight(Int32 Value) {
    // Mirrors SetWidth: SetHeight(5) on an empty bitmap gives 1 x 5 at 8 bits.
    if (Value <= 0)
        Clear();
    else if (GetEmpty())
        SetSize(std::max(1, FWidth), Value, 8);
    else
        SetSize(FWidth, Value, FBitCount);
}

// ---------------------------------------------------------------------------
// Palette

HPALETTE TDIB::GetPalette() {
    return FImage->PaletteHandle();
}

void TDIB::SetColorTable(const Cardinal* Table) {
    // The table belongs to the store, so without a private copy the colours of each bitmap sharing
    // it would change.
    Unique(true);
    FImage->SetColorTable(Table);
    PaletteModified = true;
}

void TDIB::SetPalette(HPALETTE Palette) {
    // Entries the palette does not supply stay zero; a null palette gives a table of zeros.
    Cardinal table[256] = {};
    if (Palette) {
        GetPaletteEntries(Palette, 0, 256, reinterpret_cast<PALETTEENTRY*>(table));
        // The handle is taken over and destroyed here, so the caller must not use it afterwards.
        DeleteObject(Palette);
    }
    // Palette entries start with red, while the colour table starts with blue.
    SwapRedBlueTable(table);
    SetColorTable(table);
}

// ---------------------------------------------------------------------------
// Assignment

void TDIB::Assign(TPersistent* Source) {
    if (!Source) {
        Clear();
        return;
    }
    // TDIB and TBitmap are tested before TGraphic, their common base, which would otherwise catch
    // them and redraw them at 24 bits.
    if (auto* src = dynamic_cast<TDIB*>(Source)) {
        if (src == this) return;
        if (src->FOnBuffer) {
            // A caller's buffer cannot be shared: take a copy of its pixels.
            const Int32 bits = src->FBitCount;
            SetSize(src->FWidth, src->FHeight, bits);
            if (!GetEmpty() && src->FBuffer) {
                const Int64 rowBytes = (Int64(FWidth) * bits + 7) / 8;
                for (Int32 y = 0; y < FHeight; ++y)
                    std::memcpy(FImage->Bits() + y * FImage->Stride(), src->FBuffer + y * src->FStride,
                                static_cast<size_t>(rowBytes));
            }
        } else {
            // No pixels are copied: both bitmaps hold the same store until one calls Unique.
            SetImage(src->FImage);
        }
        FDPI = src->FDPI;
    } else if (auto* bmp = dynamic_cast<TBitmap*>(Source)) {
        AssignFromBitmap(bmp);
    } else if (auto* g = dynamic_cast<TGraphic*>(Source)) {
        AssignGraphic(g);
    } else if (auto* clip = dynamic_cast<TClipboard*>(Source)) {
        // Once opened, the clipboard is closed on both the normal and the exception path, as other
        // programs cannot open it meanwhile.
        clip->Open();
        try {
            if (clip->HasFormat(CF_DIB)) {
                LoadFromClipboardFormat(CF_DIB, clip->GetAsHandle(CF_DIB), nullptr);
            } else {
                TBitmap* b = New<TBitmap>();
                try {
                    b->Assign(clip);
                    AssignFromBitmap(b);
                } catch (...) {
                    b->Free();
                    throw;
                }
                b->Free();
            }
        } catch (...) {
            clip->Close();
            throw;
        }
        clip->Close();
    } else if (auto* pic = dynamic_cast<TPicture*>(Source)) {
        if (!pic->Graphic()) {
            Clear();
            return;
        }
        // The nested call reports the change itself, hence the return that skips Changed below.
        Assign(pic->Graphic());
        return;
    } else {
        TGraphic::Assign(Source);
        return;
    }
    Changed(this);
}

void TDIB::AssignFromBitmap(TBitmap* Bitmap) {
    // Done before the resize, so that SetSize carries the new table into the store it builds.
    // Unlike in SetPalette, the handle is not deleted, as it remains the source bitmap's.
    if (HPALETTE pal = Bitmap->GetPalette()) {
        Cardinal table[256] = {};
        GetPaletteEntries(pal, 0, 256, reinterpret_cast<PALETTEENTRY*>(table));
        SwapRedBlueTable(table);
        SetColorTable(table);
    }
    HBITMAP h = Bitmap->Handle();
    if (!h) return;
    DIBSECTION ds{};
    // The returned size tells the kind: a full DIBSECTION for a section, only a BITMAP for a
    // device-dependent bitmap. BITMAP is the first member, so dsBm is filled either way.
    const int n = GetObjectW(h, sizeof ds, &ds);
    Int32 bits = 0;
    TDIBBitFields layout = DefaultBitFields();
    if (n == sizeof(DIBSECTION)) {
        bits = ds.dsBm.bmBitsPixel;
        if (bits > 8 && bits < 24) {
            // A 16-bit section without masks is the standard 5-5-5 layout.
            if (ds.dsBitfields[0] | ds.dsBitfields[1] | ds.dsBitfields[2])
                layout = BitFieldsFromMasks(ds.dsBitfields[0], ds.dsBitfields[1], ds.dsBitfields[2]);
            else
                layout = BitFieldsFromCounts(5, 5, 5);
        }
    } else if (n >= static_cast<int>(sizeof(BITMAP))) {
        bits = ds.dsBm.bmBitsPixel;
        if (bits == 16) layout = BitFieldsFromCounts(5, 5, 5);
    } else {
        return;
    }
    // Set before SetSize, which compares this layout with the store's and builds the new store
    // from it.
    FBitFields = layout;
    SetSize(ds.dsBm.bmWidth, ds.dsBm.bmHeight, bits);
    if (GetEmpty()) return;
    // Zeroed first, so that bytes the drawing leaves untouched hold 0.
    std::memset(FImage->Bits(), 0, static_cast<size_t>(FImage->Size()));
    Canvas()->Draw(0, 0, Bitmap);
}

void TDIB::AssignGraphic(TGraphic* g) {
    // Any other graphic is rendered at 24 bits and so carries no alpha. A width or height below 1
    // clears the bitmap, which the next test catches.
    SetSize(g->Width(), g->Height(), 24);
    if (!GetEmpty()) {
        std::memset(FImage->Bits(), 0, static_cast<size_t>(FImage->Size()));
        Canvas()->Draw(0, 0, g);
    }
}

void TDIB::AssignTo(TPersistent* Dest) {
    if (auto* clip = dynamic_cast<TClipboard*>(Dest)) {
        TBitmap* b = New<TBitmap>();
        try {
            b->Assign(this);
            clip->Assign(b);
        } catch (...) {
            b->Free();
            throw;
        }
        b->Free();
        return;
    }
    TGraphic::AssignTo(Dest);
}

// ---------------------------------------------------------------------------
// Clip rectangle, origin and dither

void TDIB::SetClipRect(const TRect& Rect, Int32 Flags) {
    // The primitives clip only to this rectangle and check no coordinates:
    // it never reaches beyond the bitmap.
    FClipRect = Intersect(Rect, TRect{-FOriginX, -FOriginY, FWidth - FOriginX, FHeight - FOriginY});
    if (Flags & 1) RendererClipBox();
}

bool TDIB::SetClipToIntersection(const TRect& A, const TRect& B, Int32 Flags) {
    // IntersectClipRect passes FClipRect itself as B. That works because Intersect returns a new
    // rectangle before the field is overwritten.
    SetClipRect(Intersect(A, B), Flags);
    return NonEmpty(FClipRect);
}

void TDIB::ResetClip() {
    // The whole bitmap in logical coordinates: 100 x 50 with origin (10, 5) gives -10..90 by
    // -5..45. Flags 3 has bit 0 set, so the renderer is told.
    SetClipRect(TRect{-FOriginX, -FOriginY, FWidth - FOriginX, FHeight - FOriginY}, 3);
}

bool TDIB::ClipToClip(TRect& Rect) const {
    // Rect is narrowed in place and becomes all zeros when nothing is left.
    Rect = Intersect(Rect, FClipRect);
    return NonEmpty(Rect);
}

bool TDIB::IntersectsClip(const TRect& R) const {
    const TRect& c = FClipRect;
    // Right and bottom edges are exclusive, so rectangles that merely touch do not intersect.
    return R.Left < c.Right && c.Left < R.Right && R.Top < c.Bottom && c.Top < R.Bottom;
}

bool TDIB::ContainsClip(const TRect& R) const {
    const TRect& c = FClipRect;
    return R.Left <= c.Left && c.Right <= R.Right && R.Top <= c.Top && c.Bottom <= R.Bottom;
}

bool TDIB::ClipCopyRect(TDIB* Dest, Int32& X, Int32& Y, TRect& SrcRect) {
    const TRect& c = Dest->FClipRect;
    // Left and top go first, since the right and bottom tests use the moved position. With X = -5,
    // source 20..60 and a clip of 0..30, the source starts at 25 and X becomes 0; the remaining 35
    // columns exceed 30, so Right becomes 30 + 25 - 0 = 55. SrcRect is not checked against the
    // source bitmap.
    if (X < c.Left) {
        SrcRect.Left += c.Left - X;
        X = c.Left;
    }
    if (Y < c.Top) {
        SrcRect.Top += c.Top - Y;
        Y = c.Top;
    }
    if (X + SrcRect.Width() > c.Right) SrcRect.Right = c.Right + SrcRect.Left - X;
    if (Y + SrcRect.Height() > c.Bottom) SrcRect.Bottom = c.Bottom + SrcRect.Top - Y;
    return NonEmpty(SrcRect);
}

void TDIB::MoveOrigin(Int32 DX, Int32 DY, Int32 Flags) {
    FOriginX += DX;
    FOriginY += DY;
    ComputePixels();
    // The clip moves the opposite way to keep covering the same stored pixels: with DX = 10,
    // 0..100 becomes -10..90. Calling again with negated offsets restores both.
    FClipRect.Left -= DX;
    FClipRect.Right -= DX;
    FClipRect.Top -= DY;
    FClipRect.Bottom -= DY;
    if (Flags & 1) SyncRenderer();
}

// ---------------------------------------------------------------------------

void ScaleRect(TDIB* Bitmap, const TRect& Rect, Cardinal Factor) {
    if (Bitmap->BitCount() != 32) return; // four bytes a pixel only
    const TRect b{-Bitmap->OriginX(), -Bitmap->OriginY(), Bitmap->Width() - Bitmap->OriginX(),
                  Bitmap->Height() - Bitmap->OriginY()};
    // Limited to the bitmap's bounds and not its clip rectangle, because PixelAddress checks
    // nothing.
    const TRect r = Intersect(Rect, b);
    if (!NonEmpty(r)) return;
    for (Int32 y = r.Top; y < r.Bottom; ++y) {
        Byte* p = Bitmap->PixelAddress(r.Left, y);
        ScaleBytes(p, p, r.Width(), Factor);
    }
}
