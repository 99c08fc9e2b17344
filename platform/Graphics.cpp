// The graphics classes of the class library over GDI.
#include "Graphics.h"

#include <cstring>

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
    auto* src = dynamic_cast<TBitmap*>(Source);
    if (!src) {
        TGraphic::Assign(Source);
        return;
    }
    if (src == this) return;
    SetSize(0, 0);
    if (src->FHandle) {
        SetSize(src->GetWidth(), src->GetHeight());
        Canvas();
        HDC sdc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(sdc, src->FHandle);
        if (src->FDC && src->FOldBitmap) {
            // the source is selected into its own DC: blit from there
            BitBlt(FDC, 0, 0, GetWidth(), GetHeight(), src->FDC, 0, 0, SRCCOPY);
        } else {
            BitBlt(FDC, 0, 0, GetWidth(), GetHeight(), sdc, 0, 0, SRCCOPY);
        }
        SelectObject(sdc, old);
        DeleteDC(sdc);
    }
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
