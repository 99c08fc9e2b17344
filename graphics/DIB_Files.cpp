// Bitmap data in streams, BMP, PNG and TGA files, and the clipboard.
#include "DIB_Files.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ImageFileFormats.h"
#include "PngCodec.h"
#include "SyncObjs.h"

namespace {

// Moves bitmaps between TDIB and streams, BMP, PNG and TGA files and the clipboard. Loading fills
// a new store held by TNewStore and gives it to the bitmap with SetImage only once it is complete,
// so a failed read leaves the old picture in place. BMP and clipboard data share ReadData and
// WriteData or the same header-then-pixels order, and writing goes through TWritableStore.
// LoadFromFile chooses the reader by extension and hands unknown types to TPicture, with a
// per-thread mark that stops a second hand-off.
const wchar_t* const SInvalidDIB = L"DIB is invalid";

// Pixels per inch to pixels per metre and back.
constexpr double InchesPerMetre = 39.37007874015748;

// A store the writers can hand out as it is: bitmaps over a caller's buffer
// and run-length compressed stores are written from a plain copy, so the
// data always matches the header (top-down rows, no compression).
class TWritableStore {
public:
    // Picks one of three sources: a copied bitmap, a decompressed store, or the bitmap's own
    // store. In the last case no reference is taken, so the bitmap has to keep its store for as
    // long as this object lives.
    explicit TWritableStore(TDIB* Bitmap) {
        TDIBSharedImage* image = Bitmap->Image();
        if (Bitmap->OnBuffer()) {
            FCopy = New<TDIB>();
            try {
                FCopy->Assign(Bitmap);
            } catch (...) {
                // The destructor does not run for an object whose constructor throws, so the copy
                // is freed here.
                FCopy->Free();
                throw;
            }
            image = FCopy->Image();
        } else if (image->Compressed()) {
            FStore = New<TDIBSharedImage>();
            FStore->Reference();
            try {
                FStore->CopyDecompressed(image, true);
            } catch (...) {
                FStore->Release();
                throw;
            }
            image = FStore;
        }
        FImage = image;
    }
    ~TWritableStore() {
        if (FStore) FStore->Release();
        if (FCopy) FCopy->Free();
    }
    TWritableStore(const TWritableStore&) = delete;
    TWritableStore& operator=(const TWritableStore&) = delete;
    TDIBSharedImage* operator->() const { return FImage; }

private:
    TDIBSharedImage* FImage = nullptr;
    TDIBSharedImage* FStore = nullptr;
    TDIB* FCopy = nullptr;
};

// Holds one reference to a new store while it is filled; a store that no
// bitmap took is freed with it.
class TNewStore {
public:
    TNewStore() : FStore(New<TDIBSharedImage>()) { FStore->Reference(); }
    ~TNewStore() { FStore->Release(); }
    TNewStore(const TNewStore&) = delete;
    TNewStore& operator=(const TNewStore&) = delete;
    TDIBSharedImage* operator->() const { return FStore; }
    TDIBSharedImage* Get() const { return FStore; }

private:
    TDIBSharedImage* FStore;
};

// Premultiplies a 32-bit store with the bitmap library's own pass.
void PremultiplyStore(TDIBSharedImage* Store) {
    // The store is wrapped in a temporary bitmap because the pass is a TDIB method. The callers
    // rely on it changing the store itself, as they go on to use that same store.
    TOwned<TDIB> tmp(New<TDIB>());
    tmp->SetImage(Store);
    tmp->PremultiplyRect(tmp->BoundsRect());
}

// Everything from the stream's position to its end.
std::vector<Byte> ReadRest(TStream* Stream) {
    // A position beyond the end gives a negative difference, which is taken as zero bytes left.
    const Int64 left = Stream->Size() - Stream->Position();
    std::vector<Byte> data(static_cast<size_t>(std::max<Int64>(left, 0)));
    if (!data.empty()) Stream->ReadBuffer(data.data(), Int64(data.size()));
    return data;
}

// The extension of a file name with its dot, in upper case (letters a-z).
String UpperFileExt(const String& FileName) {
    // Path separators are searched along with the dot, so a dot in a folder name does not count:
    // "a.b\pic" stops at the backslash and gives an empty result, while "a.b\pic.png" gives
    // ".PNG".
    const size_t dot = FileName.find_last_of(L".\\/:");
    if (dot == String::npos || FileName[dot] != L'.') return String();
    String e = FileName.substr(dot);
    for (wchar_t& c : e)
        if (c >= L'a' && c <= L'z') c = wchar_t(c - 32);
    return e;
}

// The picture loader hands some files back to the bitmap: this depth stops
// a file type whose class is a bitmap again from looping forever.
TThreadPointer PictureHandOff; // the depth, per thread

} // namespace

// ---------------------------------------------------------------------------
TGlobalMemoryStream::TGlobalMemoryStream(HGLOBAL Handle) : FHandle(Handle) {
    if (FHandle) {
        // If the lock fails, FSize stays 0, so Read returns 0 and never touches the null pointer.
        FMemory = static_cast<const Byte*>(GlobalLock(FHandle));
        if (FMemory) FSize = static_cast<Int64>(GlobalSize(FHandle));
    }
}

TGlobalMemoryStream::~TGlobalMemoryStream() {
    if (FMemory) GlobalUnlock(FHandle);
}

Int64 TGlobalMemoryStream::Read(void* Buffer, Int64 Count) {
    // Seek may leave the position beyond the end, so this test also keeps the subtraction below
    // from going negative.
    if (Count <= 0 || FPosition >= FSize) return 0;
    const Int64 n = std::min(Count, FSize - FPosition);
    std::memcpy(Buffer, FMemory + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

Int64 TGlobalMemoryStream::Write(const void*, Int64) { throw EWriteError(L"Stream write error"); }

void TGlobalMemoryStream::SetSize(Int64) { throw EWriteError(L"Stream write error"); }

Int64 TGlobalMemoryStream::Seek(Int64 Offset, TSeekOrigin Origin) {
    // An origin other than the first two counts from the end, so -4 there means four bytes before
    // it. Only the lower bound is clamped.
    Int64 base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : FSize;
    FPosition = std::max<Int64>(0, base + Offset);
    return FPosition;
}

// ---------------------------------------------------------------------------
// Streams

void TDIB::ReadData(TStream* Stream) {
    TNewStore store;
    // The new store takes over the memory-only setting of the one it replaces.
    store->ReadDIB(Stream, FImage->MemoryOnly());
    // Nothing to read: the bitmap becomes empty.
    SetImage(store->Size() == 0 ? EmptyDIBStore() : store.Get());
    Changed(this);
}

void TDIB::WriteData(TStream* Stream) {
    // An empty bitmap writes nothing at all, which ReadData turns back into an empty bitmap.
    if (GetEmpty()) return;
    // GDI may still hold batched drawing for a bitmap it can draw on; the flush puts it into the
    // pixels before they are read directly.
    if (!MemoryOnly()) GdiFlush();
    TWritableStore s(this);
    Stream->WriteBuffer(s->Info(), s->InfoSize());
    Stream->WriteBuffer(s->Bits(), s->Size());
}

void TDIB::LoadFromStream(TStream* Stream) {
    Byte header[BmpFileHeaderSize];
    const Int64 got = Stream->Read(header, sizeof header);
    // An empty stream leaves the current picture alone, unlike ReadData, which would empty the
    // bitmap.
    if (got == 0) return;
    if (!IsBmpFileHeader(header, static_cast<size_t>(got))) throw EInvalidGraphic(SInvalidDIB);
    // The bitmap data follows the file header at once; the pixel offset is not used.
    ReadData(Stream);
}

void TDIB::SaveToStream(TStream* Stream) {
    if (GetEmpty()) return;
    if (!MemoryOnly()) GdiFlush();
    TWritableStore s(this);
    Byte header[BmpFileHeaderSize];
    MakeBmpFileHeader(header, Cardinal(s->InfoSize()), Cardinal(s->Size()));
    Stream->WriteBuffer(header, sizeof header);
    Stream->WriteBuffer(s->Info(), s->InfoSize());
    Stream->WriteBuffer(s->Bits(), s->Size());
}

// ---------------------------------------------------------------------------
// Clipboard

void TDIB::SaveToClipboardFormat(Word& AFormat, HANDLE& AData, HPALETTE& APalette) {
    AFormat = CF_DIB;
    APalette = nullptr;
    TOwned<TMemoryStream> ms(New<TMemoryStream>());
    // CF_DIB data starts at the info header, so WriteData is used and not SaveToStream, which puts
    // a file header in front.
    WriteData(ms.get());
    const size_t size = static_cast<size_t>(ms->Size());
    // The clipboard requires movable memory. For an empty bitmap the size is 0, and such a block
    // cannot be locked, hence the size test below.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!h) throw EOutOfMemory(L"Out of memory");
    if (size) {
        void* p = GlobalLock(h);
        if (!p) {
            // The caller has not received the handle yet, so nobody else could free the block.
            GlobalFree(h);
            throw EOutOfMemory(L"Out of memory");
        }
        std::memcpy(p, ms->Memory(), size);
        GlobalUnlock(h);
    }
    // From here on the block belongs to the caller.
    AData = h;
}

void TDIB::LoadFromClipboardFormat(Word, HANDLE AData, HPALETTE) {
    // The stream only locks the block, so AData remains with its owner. The format and palette
    // arguments are ignored.
    TOwned<TGlobalMemoryStream> s(New<TGlobalMemoryStream>(static_cast<HGLOBAL>(AData)));
    ReadData(s.get());
}

// ---------------------------------------------------------------------------
// Files

void TDIB::LoadFromFile(const String& FileName) {
    const String ext = UpperFileExt(FileName);
    if (ext == L".BMP" || ext == L".DIB") {
        // The "dib" file type is the same file as a BMP; handing it back to
        // the picture loader would come straight back here.
        TGraphic::LoadFromFile(FileName);
    } else if (ext == L".PNG") {
        LoadPNGFile(FileName);
    } else if (ext == L".TGA") {
        LoadTGA(FileName);
    } else {
        // The mark is set only while a TPicture started from here is loading on this thread. If
        // that load comes back with an extension not handled above, it ends with this error.
        if (PictureHandOff.Get()) throw EInvalidGraphic(L"Unknown picture file extension (" + ext + L")");
        struct THandOff {
            THandOff() { PictureHandOff.Set(reinterpret_cast<void*>(1)); }
            // Clearing in a destructor removes the mark on an exception too; otherwise later loads
            // of such files on this thread would fail.
            ~THandOff() { PictureHandOff.Set(nullptr); }
        } handOff;
        TOwned<TPicture> picture(New<TPicture>());
        picture->LoadFromFile(FileName);
        Assign(picture->Graphic());
        ToMemory();
    }
}

void TDIB::SaveToFile(const String& FileName) {
    // Only PNG has its own writer here; every other extension, ".TGA" included, takes the base
    // class route.
    if (UpperFileExt(FileName) == L".PNG") SavePNGFile(FileName, 0);
    else TGraphic::SaveToFile(FileName);
}

void TDIB::LoadPNGFile(const String& FileName) {
    TOwned<TFileStream> s(New<TFileStream>(FileName, Word(fmOpenRead | fmShareDenyWrite)));
    LoadPNG(s.get());
}

void TDIB::SavePNGFile(const String& FileName, Int32 Flags) {
    // fmCreate truncates an existing file before any encoding, so saving an empty bitmap leaves a
    // file of zero bytes.
    TOwned<TFileStream> s(New<TFileStream>(FileName, Word(fmCreate)));
    SavePNG(s.get(), Flags);
}

void TDIB::LoadPNG(TStream* Stream) {
    // Takes all that is left in the stream, so data placed after the PNG is consumed with it.
    const std::vector<Byte> data = ReadRest(Stream);
    TPngImageData png;
    const TPngStatus status = PngDecode(data.data(), data.size(), png);
    if (status != TPngStatus::Ok) throw EInvalidGraphic(L"PNG is invalid: " + Utf8ToWide(PngStatusText(status)));
    // True 8-bit RGBA keeps its alpha; every other kind loses its
    // transparency and becomes a 24-bit image.
    const bool alpha = png.BitDepth == 8 && png.ColorType == 6;
    TNewStore store;
    store->Setup(png.Width, png.Height, alpha ? 32 : 24, DefaultBitFields(), nullptr, true, false);
    const Int32 bpp = alpha ? 4 : 3;
    for (Int32 y = 0; y < png.Height; ++y) {
        // The decoded buffer has four bytes per pixel and no row padding whatever the PNG's colour
        // type, while the store's rows are Stride() apart.
        const Byte* src = png.Rgba.data() + size_t(y) * size_t(png.Width) * 4;
        Byte* dst = store->Bits() + y * store->Stride();
        for (Int32 x = 0; x < png.Width; ++x, src += 4, dst += bpp) {
            // The decoder gives red first and the store wants blue first, so bytes 0 and 2 change
            // places.
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            if (alpha) dst[3] = src[3];
        }
    }
    // Done while the store is still private, so the bitmap never shows pixels that are not yet
    // premultiplied.
    if (alpha && Premultiplied) PremultiplyStore(store.Get());
    SetImage(store.Get());
    // PNG keeps pixels per metre: 11811 / 39.37 gives 300 DPI. A missing value of 0, or a low one
    // such as 2835 (72 DPI), is raised to 96.
    FDPI = std::max(96, Round(double(png.PhysX) / InchesPerMetre));
    ToMemory();
    Changed(this);
}

void TDIB::SavePNG(TStream* Stream, Int32 Flags) {
    if (GetEmpty()) return;
    TDIB* source = this;
    TOwned<TDIB> converted;
    // The conversion runs on a copy, so saving does not change this bitmap's depth.
    if (FBitCount != 24 && FBitCount != 32) {
        // Other depths go through a 24-bit copy.
        converted.reset(New<TDIB>());
        converted->Assign(this);
        converted->ConvertBitCount(24);
        source = converted.get();
    }
    const Int32 w = source->Width(), h = source->Height();
    const Int32 bpp = source->BitCount() == 32 ? 4 : 3;
    // Rows are packed without padding, matching the stride of w * 3 given to the encoder. The
    // fourth byte of a 32-bit pixel is skipped, so alpha is not saved.
    std::vector<Byte> rgb(size_t(w) * size_t(h) * 3);
    for (Int32 y = 0; y < h; ++y) {
        const Byte* src = source->ScanLine(y);
        Byte* dst = rgb.data() + size_t(y) * size_t(w) * 3;
        for (Int32 x = 0; x < w; ++x, src += bpp, dst += 3) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }
    TPngEncodeOptions options;
    // 96 DPI becomes 3780 pixels per metre, which LoadPNG turns back into 96.
    const Cardinal ppm = Cardinal(Round(double(std::max(96, FDPI)) * InchesPerMetre));
    options.PhysX = options.PhysY = ppm;
    // Only bit 0 of Flags has a meaning here.
    if (Flags & 1) options.CompressionLevel = 0;
    const std::vector<Byte> file = PngEncodeRgb(rgb.data(), w, h, std::ptrdiff_t(w) * 3, options);
    // The encoder reports failure by an empty result; the stream has not been written to at this
    // point.
    if (file.empty()) throw EInvalidGraphic(L"PNG cannot be written");
    Stream->WriteBuffer(file.data(), Int64(file.size()));
}

void TDIB::LoadTGA(const String& FileName) {
    TOwned<TFileStream> f(New<TFileStream>(FileName, Word(fmOpenRead | fmShareDenyWrite)));
    const Int64 fileSize = f->Size();
    Byte header[TgaHeaderSize] = {};
    // The read may be short, so the number of bytes got is passed on for the header check to
    // judge.
    const Int64 got = f->Read(header, sizeof header);
    TTgaInfo info;
    const TTgaStatus status = TgaReadHeader(header, size_t(std::max<Int64>(got, 0)), size_t(fileSize), info);
    if (status == TTgaStatus::Truncated) throw EReadError(L"Read beyond end of file");
    if (status != TTgaStatus::Ok) throw EInvalidGraphic(L"TGA is invalid: " + Utf8ToWide(TgaStatusText(status)));
    std::vector<Byte> pixels(info.PixelBytes);
    f->SetPosition(Int64(info.PixelOffset));
    f->ReadBuffer(pixels.data(), Int64(pixels.size()));
    // 16-bit pixels are taken as five bits for each colour; the other depths use the default
    // layout.
    const TDIBBitFields fields = info.BitCount == 16 ? BitFieldsFromCounts(5, 5, 5) : DefaultBitFields();
    TNewStore store;
    // Unlike LoadPNG, this keeps the bitmap's memory-only setting.
    store->Setup(info.Width, info.Height, info.BitCount, fields, nullptr, FImage->MemoryOnly(), false);
    TgaCopyPixels(info, pixels.data(), store->Bits(), std::ptrdiff_t(store->Stride()));
    if (info.BitCount == 32 && Premultiplied) PremultiplyStore(store.Get());
    SetImage(store.Get());
    Changed(this);
}

// ---------------------------------------------------------------------------
// Picture formats

TGraphic* NewDIBmpGraphic() { return New<TDIBmp>(); }

// Both registrations use the same factory function, which is also the key that removes them in
// UnregisterDIBPictureFormats.
void RegisterDIBPictureFormats() {
    TPicture::RegisterClipboardFormat(CF_DIB, NewDIBmpGraphic);
    TPicture::RegisterFileFormat(L"dib", L"Device Independent Bitmap", NewDIBmpGraphic);
}

void UnregisterDIBPictureFormats() { TPicture::UnregisterGraphicClass(NewDIBmpGraphic); }
