// The graphics classes of the class library over GDI.
#include "Graphics.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <vector>

namespace {
[[noreturn]] void Unsupported(const wchar_t* what) {
    throw EInvalidGraphicOperation(String(L"Operation not supported by this graphic: ") + what);
}
} // namespace

// ---------------------------------------------------------------------------
void TSharedImage::Release() {
    if (FRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        FreeHandle();
        Free();
    }
}

// ---------------------------------------------------------------------------
void TGraphic::SetModified(bool on) {
    FModified = on;
    if (on) Changed(this);
}

void TGraphic::DefineProperties(TFiler*) {}
void TGraphic::Changed(TObject*) {
    FModified = true;
    OnChange(this);
}
void TGraphic::Draw(TCanvas*, const TRect&) {}
void TGraphic::DrawTransparent(TCanvas* ACanvas, const TRect& Rect, Byte) {
    Draw(ACanvas, Rect);
}
bool TGraphic::Equals(TGraphic* Graphic) {
    return Graphic == this;
}
void TGraphic::ReadData(TStream* Stream) {
    LoadFromStream(Stream);
}
void TGraphic::SetTransparent(bool Value) {
    if (Value != FTransparent) {
        FTransparent = Value;
        Changed(this);
    }
}
void TGraphic::WriteData(TStream* Stream) {
    SaveToStream(Stream);
}
void TGraphic::SetHeight(Int32) {
    Unsupported(L"height");
}
void TGraphic::SetWidth(Int32) {
    Unsupported(L"width");
}
void TGraphic::LoadFromStream(TStream*) {
    Unsupported(L"load");
}
void TGraphic::SaveToStream(TStream*) {
    Unsupported(L"save");
}

void TGraphic::LoadFromFile(const String& FileName) {
    TFileStream* s = New<TFileStream>(FileName, Word(fmOpenRead | fmShareDenyWrite));
    try {
        LoadFromStream(s);
    } catch (...) {
        s->Free();
        throw;
    }
    s->Free();
}

void TGraphic::SaveToFile(const String& FileName) {
    TFileStream* s = New<TFileStream>(FileName, Word(fmCreate));
    try {
        SaveToStream(s);
    } catch (...) {
        s->Free();
        throw;
    }
    s->Free();
}

void TGraphic::LoadFromClipboardFormat(Word, HANDLE, HPALETTE) {
    Unsupported(L"clipboard");
}
void TGraphic::SaveToClipboardFormat(Word&, HANDLE&, HPALETTE&) {
    Unsupported(L"clipboard");
}
void TGraphic::SetSize(Int32 AWidth, Int32 AHeight) {
    SetWidth(AWidth);
    SetHeight(AHeight);
}

// ---------------------------------------------------------------------------
void TCanvas::Draw(Int32 X, Int32 Y, TGraphic* Graphic) {
    if (!Graphic || Graphic->Empty()) return;
    Changing();
    Graphic->Draw(this, TRect{X, Y, X + Graphic->Width(), Y + Graphic->Height()});
    Changed();
}

void TCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic) {
    if (!Graphic || Graphic->Empty()) return;
    Changing();
    Graphic->Draw(this, Rect);
    Changed();
}

void TCanvas::FillRect(const TRect& Rect) {
    Changing(); // may move the canvas to another DC
    if (FHandle) {
        HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(BrushColor & 0xFFFFFF));
        RECT r{Rect.Left, Rect.Top, Rect.Right, Rect.Bottom};
        ::FillRect(FHandle, &r, b);
        DeleteObject(b);
    }
    Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Source, const TRect& SourceRect) {
    Changing();
    if (FHandle && Source && Source->FHandle)
        StretchBlt(FHandle, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), Source->FHandle,
                   SourceRect.Left, SourceRect.Top, SourceRect.Width(), SourceRect.Height(), CopyMode);
    Changed();
}

// ---------------------------------------------------------------------------
TBitmap::~TBitmap() {
    if (FCanvas) {
        FCanvas->SetHandle(nullptr);
        FCanvas->Free();
    }
    FreeImage();
    if (FDC) DeleteDC(FDC);
}

void TBitmap::Deselect() {
    if (FDC && FOldBitmap) SelectObject(FDC, FOldBitmap);
    FOldBitmap = nullptr;
}

void TBitmap::FreeImage() {
    Deselect();
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
    if (FPalette) DeleteObject(FPalette);
    FPalette = nullptr;
}

void TBitmap::SetHandle(HBITMAP Value) {
    if (Value == FHandle) return;
    Deselect();
    if (FHandle) DeleteObject(FHandle);
    FHandle = Value;
    if (FDC && FHandle) FOldBitmap = SelectObject(FDC, FHandle);
    Changed(this);
}

HBITMAP TBitmap::ReleaseHandle() {
    Deselect();
    HBITMAP h = FHandle;
    FHandle = nullptr;
    return h;
}

void TBitmap::SetSize(Int32 AWidth, Int32 AHeight) {
    if (AWidth == GetWidth() && AHeight == GetHeight()) return;
    HBITMAP h = nullptr;
    if (AWidth > 0 && AHeight > 0) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = AWidth;
        bi.bmiHeader.biHeight = -AHeight;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        h = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!h) throw EOutOfResources(L"Bitmap cannot be made");
    }
    SetHandle(h);
}

TCanvas* TBitmap::Canvas() {
    if (!FCanvas) {
        if (!FDC) FDC = CreateCompatibleDC(nullptr);
        if (FHandle && !FOldBitmap) FOldBitmap = SelectObject(FDC, FHandle);
        FCanvas = New<TCanvas>();
        FCanvas->SetHandle(FDC);
    }
    return FCanvas;
}

Int32 TBitmap::GetWidth() {
    BITMAP bm{};
    return FHandle && GetObjectW(FHandle, sizeof bm, &bm) ? bm.bmWidth : 0;
}

Int32 TBitmap::GetHeight() {
    BITMAP bm{};
    return FHandle && GetObjectW(FHandle, sizeof bm, &bm) ? bm.bmHeight : 0;
}

void TBitmap::SetPalette(HPALETTE Value) {
    if (FPalette && FPalette != Value) DeleteObject(FPalette);
    FPalette = Value;
    Changed(this);
}

void TBitmap::Assign(TPersistent* Source) {
    if (Source == this) return;
    if (auto* src = dynamic_cast<TBitmap*>(Source)) {
        SetSize(0, 0);
        if (src->FHandle) {
            SetSize(src->GetWidth(), src->GetHeight());
            Canvas();
            // A bitmap is selected into one DC at a time: blit from the source's own when it has one.
            HDC sdc = src->FDC && src->FOldBitmap ? src->FDC : CreateCompatibleDC(nullptr);
            HGDIOBJ old = sdc == src->FDC ? nullptr : SelectObject(sdc, src->FHandle);
            BitBlt(FDC, 0, 0, GetWidth(), GetHeight(), sdc, 0, 0, SRCCOPY);
            if (sdc != src->FDC) {
                SelectObject(sdc, old);
                DeleteDC(sdc);
            }
        }
        Changed(this);
        return;
    }
    if (auto* g = dynamic_cast<TGraphic*>(Source)) {
        SetSize(0, 0);
        SetSize(g->Width(), g->Height());
        if (FHandle) Canvas()->Draw(0, 0, g);
        Changed(this);
        return;
    }
    TGraphic::Assign(Source);
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
    if (!FHandle || !ACanvas || !ACanvas->Handle()) return;
    HDC src = FDC;
    HDC tmp = nullptr;
    HGDIOBJ old = nullptr;
    if (!src || !FOldBitmap) {
        tmp = CreateCompatibleDC(nullptr);
        old = SelectObject(tmp, FHandle);
        src = tmp;
    }
    HPALETTE oldPal = nullptr;
    if (FPalette) {
        oldPal = SelectPalette(ACanvas->Handle(), FPalette, TRUE);
        RealizePalette(ACanvas->Handle());
    }
    SetStretchBltMode(ACanvas->Handle(), COLORONCOLOR);
    StretchBlt(ACanvas->Handle(), Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), src, 0, 0, GetWidth(),
               GetHeight(), ACanvas->CopyMode);
    if (oldPal) SelectPalette(ACanvas->Handle(), oldPal, TRUE);
    if (tmp) {
        SelectObject(tmp, old);
        DeleteDC(tmp);
    }
}

void TBitmap::LoadFromStream(TStream*) {
    throw EInvalidGraphic(L"Bitmap streams are read by the bitmap library");
}
void TBitmap::SaveToStream(TStream*) {
    throw EInvalidGraphic(L"Bitmap streams are written by the bitmap library");
}

void TBitmap::LoadFromClipboardFormat(Word AFormat, HANDLE AData, HPALETTE APalette) {
    if (AFormat != CF_BITMAP || !AData) throw EInvalidGraphic(L"Unsupported clipboard format");
    // The clipboard keeps its handle: take a copy.
    HBITMAP h = static_cast<HBITMAP>(CopyImage(AData, IMAGE_BITMAP, 0, 0, 0));
    if (!h) throw EOutOfResources(L"Bitmap cannot be made");
    SetHandle(h);
    (void)APalette;
}

void TBitmap::SaveToClipboardFormat(Word& AFormat, HANDLE& AData, HPALETTE& APalette) {
    AFormat = CF_BITMAP;
    AData = FHandle ? CopyImage(FHandle, IMAGE_BITMAP, 0, 0, 0) : nullptr;
    APalette = nullptr;
}

// ---------------------------------------------------------------------------
namespace {
struct TFileFormat {
    String Extension; // lower case, without the dot
    String Description;
    TGraphicFactory Factory;
};
struct TClipFormat {
    Word Format;
    TGraphicFactory Factory;
};
// At namespace scope, not function-local: an empty vector is ready before any
// start-up code runs, and no first-use guard runs on the loading thread. In a
// DLL such a guard sets up the threads library's record of that thread, which
// an unloaded library never gets back.
std::vector<TFileFormat> GFileFormats;
std::vector<TClipFormat> GClipFormats;
std::vector<TFileFormat>& FileFormats() { return GFileFormats; }
std::vector<TClipFormat>& ClipFormats() { return GClipFormats; }
String LowerExt(const String& s) {
    String r = s;
    if (!r.empty() && r[0] == L'.') r.erase(0, 1);
    for (wchar_t& c : r)
        c = static_cast<wchar_t>(towlower(c));
    return r;
}
// Frees a graphic that has not been handed on yet.
struct TGraphicGuard {
    TGraphic* G;
    ~TGraphicGuard() {
        if (G) G->Free();
    }
};
} // namespace

TPicture::~TPicture() {
    if (FGraphic) FGraphic->Free();
}

void TPicture::SetGraphic(TGraphic* Value) {
    if (Value == FGraphic) return;
    if (FGraphic) FGraphic->Free();
    FGraphic = Value;
}

void TPicture::LoadFromFile(const String& FileName) {
    const size_t dot = FileName.find_last_of(L'.');
    const size_t slash = FileName.find_last_of(L"\\/");
    const String ext = dot == String::npos || (slash != String::npos && dot < slash)
                           ? String()
                           : LowerExt(FileName.substr(dot));
    for (const TFileFormat& f : FileFormats())
        if (f.Extension == ext) {
            TGraphicGuard g{f.Factory()};
            g.G->LoadFromFile(FileName);
            SetGraphic(g.G);
            g.G = nullptr;
            return;
        }
    throw EInvalidGraphic(L"Unknown picture file extension (." + ext + L")");
}

void TPicture::LoadFromClipboardFormat(Word AFormat, HANDLE AData, HPALETTE APalette) {
    for (const TClipFormat& f : ClipFormats())
        if (f.Format == AFormat) {
            TGraphicGuard g{f.Factory()};
            g.G->LoadFromClipboardFormat(AFormat, AData, APalette);
            SetGraphic(g.G);
            g.G = nullptr;
            return;
        }
    throw EInvalidGraphic(L"Unsupported clipboard format");
}

void TPicture::Assign(TPersistent* Source) {
    if (!Source) {
        SetGraphic(nullptr);
        return;
    }
    if (auto* p = dynamic_cast<TPicture*>(Source)) {
        if (p == this) return;
        if (!p->FGraphic) {
            SetGraphic(nullptr);
            return;
        }
        // Another picture's graphic is copied through a platform bitmap.
        TGraphicGuard g{New<TBitmap>()};
        g.G->Assign(p->FGraphic);
        SetGraphic(g.G);
        g.G = nullptr;
        return;
    }
    TPersistent::Assign(Source);
}

void TPicture::RegisterFileFormat(const String& Extension, const String& Description,
                                  TGraphicFactory Factory) {
    FileFormats().push_back({LowerExt(Extension), Description, Factory});
}

void TPicture::RegisterClipboardFormat(Word AFormat, TGraphicFactory Factory) {
    ClipFormats().push_back({AFormat, Factory});
}

void TPicture::UnregisterGraphicClass(TGraphicFactory Factory) {
    auto& f = FileFormats();
    f.erase(std::remove_if(f.begin(), f.end(), [&](const TFileFormat& x) { return x.Factory == Factory; }),
            f.end());
    auto& c = ClipFormats();
    c.erase(std::remove_if(c.begin(), c.end(), [&](const TClipFormat& x) { return x.Factory == Factory; }),
            c.end());
}

bool TPicture::SupportsClipboardFormat(Word AFormat) {
    for (const TClipFormat& f : ClipFormats())
        if (f.Format == AFormat) return true;
    return false;
}

Int32 TPicture::RegistrationCount(Word AFormat, const String& Extension) {
    Int32 n = 0;
    for (const TClipFormat& f : ClipFormats()) n += f.Format == AFormat;
    const String ext = LowerExt(Extension);
    for (const TFileFormat& f : FileFormats()) n += f.Extension == ext;
    return n;
}

// ---------------------------------------------------------------------------
void TClipboard::Open() {
    if (FOpenRefCount == 0) {
        // Another program may hold it for a moment.
        bool opened = false;
        for (int i = 0; i < 10 && !(opened = OpenClipboard(nullptr) != 0); ++i)
            Sleep(10);
        if (!opened) throw Exception(L"Cannot open clipboard");
        FEmptied = false;
    }
    ++FOpenRefCount;
}

void TClipboard::Close() {
    if (FOpenRefCount == 0) return;
    if (--FOpenRefCount == 0) CloseClipboard();
}

bool TClipboard::HasFormat(Word AFormat) {
    return IsClipboardFormatAvailable(AFormat) != 0;
}

HANDLE TClipboard::GetAsHandle(Word AFormat) {
    Open();
    HANDLE h = GetClipboardData(AFormat);
    Close();
    return h;
}

void TClipboard::SetAsHandle(Word AFormat, HANDLE Value) {
    Open();
    if (!FEmptied) {
        EmptyClipboard();
        FEmptied = true;
    }
    const bool ok = SetClipboardData(AFormat, Value) != nullptr;
    Close();
    if (!ok) throw Exception(L"Cannot set clipboard data");
}

void TClipboard::Clear() {
    Open();
    EmptyClipboard();
    FEmptied = true;
    Close();
}

void TClipboard::Assign(TPersistent* Source) {
    auto* g = dynamic_cast<TGraphic*>(Source);
    if (!g) {
        TPersistent::Assign(Source);
        return;
    }
    Word fmt = 0;
    HANDLE data = nullptr;
    HPALETTE pal = nullptr;
    g->SaveToClipboardFormat(fmt, data, pal);
    Open();
    try {
        Clear();
        SetAsHandle(fmt, data);
        if (pal) SetAsHandle(CF_PALETTE, pal);
    } catch (...) {
        Close();
        throw;
    }
    Close();
}

void TClipboard::AssignTo(TPersistent* Dest) {
    if (auto* b = dynamic_cast<TBitmap*>(Dest)) {
        Open();
        try {
            b->LoadFromClipboardFormat(CF_BITMAP, GetClipboardData(CF_BITMAP), nullptr);
        } catch (...) {
            Close();
            throw;
        }
        Close();
        return;
    }
    if (auto* p = dynamic_cast<TPicture*>(Dest)) {
        Open();
        try {
            for (const TClipFormat& f : ClipFormats())
                if (HasFormat(f.Format)) {
                    p->LoadFromClipboardFormat(f.Format, GetClipboardData(f.Format), nullptr);
                    Close();
                    return;
                }
            throw EInvalidGraphic(L"Unsupported clipboard format");
        } catch (...) {
            Close();
            throw;
        }
    }
    TPersistent::AssignTo(Dest);
}

TClipboard* Clipboard() {
    static TClipboard* c = New<TClipboard>();
    return c;
}
