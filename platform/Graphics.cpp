// The graphics classes of the class library over GDI.
#include "Graphics.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <vector>

namespace {
// Base members that have no behaviour of their own call this, so a graphic kind that does not
// override them raises an exception naming the operation. Since it does not return, the callers
// need no result path.
[[noreturn]] void Unsupported(const wchar_t* what) {
    throw EInvalidGraphicOperation(String(L"Operation not supported by this graphic: ") + what);
}
} // namespace

// ---------------------------------------------------------------------------
void TSharedImage::Release() {
    // fetch_sub gives the count before the drop, so 1 means this was the last holder. The count
    // starts at 0, so the first holder must call Reference too. Acquire-release order makes the
    // other threads' earlier writes to the image visible before it is freed.
    if (FRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        FreeHandle();
        // The image is gone after this, so nothing may touch a member past this point.
        Free();
    }
}

// ---------------------------------------------------------------------------
void TGraphic::SetModified(bool on) {
    FModified = on;
    // Turning the flag on goes through the virtual Changed and so reaches OnChange; clearing it is
    // silent.
    if (on) Changed(this);
}

void TGraphic::DefineProperties(TFiler*) {}
void TGraphic::Changed(TObject*) {
    FModified = true;
    OnChange(this);
}
void TGraphic::Draw(TCanvas*, const TRect&) {}
// The opacity is ignored here and the graphic is drawn in full; a kind that can blend overrides
// this.
void TGraphic::DrawTransparent(TCanvas* ACanvas, const TRect& Rect, Byte) {
    Draw(ACanvas, Rect);
}
// Identity, not content: two graphics with the same pixels are unequal unless a kind overrides
// this.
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
    // Other programs may read the file meanwhile but not write it, so the data cannot change
    // halfway through the load.
    TFileStream* s = New<TFileStream>(FileName, Word(fmOpenRead | fmShareDenyWrite));
    try {
        LoadFromStream(s);
    } catch (...) {
        // The stream is a plain pointer, so it has to be freed on both the failing path and the
        // normal one; the error then goes on to the caller.
        s->Free();
        throw;
    }
    s->Free();
}

void TGraphic::SaveToFile(const String& FileName) {
    TFileStream* s = New<TFileStream>(FileName, Word(fmCreate));
    try {
        // The virtual SaveToStream decides the format; the file name's extension plays no part
        // here.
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
// Two separate virtual calls, so a kind that rebuilds its image on a size change does better to
// override this and do it once, as TBitmap does.
void TGraphic::SetSize(Int32 AWidth, Int32 AHeight) {
    SetWidth(AWidth);
    SetHeight(AHeight);
}

// ---------------------------------------------------------------------------
TColor ColorToRGB(TColor Color) {
    // The whole top byte must be 0xFF. clBtnFace, 0xFF00000F, gives index 15 for GetSysColor,
    // while clNone (0x1FFFFFFF) and clDefault (0x20000000) fail the test and come back unchanged.
    if ((static_cast<Cardinal>(Color) & 0xFF000000u) == 0xFF000000u)
        return static_cast<TColor>(GetSysColor(static_cast<int>(Color & 0xFF)));
    return Color;
}

void TGraphicsObject::Changed() {
    // The order matters because GDI does not delete a font, pen or brush properly while a DC still
    // has it selected.
    OnChange(this); // a canvas puts the old handle out of its DC first
    FreeHandle();
}

// ---------------------------------------------------------------------------
TFont::~TFont() { FreeHandle(); }

// Clearing the pointer makes the next Handle call build a new font from the current settings. No
// notice is sent, so whoever has the handle selected must have put it out already.
void TFont::FreeHandle() {
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
}

void TFont::SetName(const String& Value) {
    if (Value.empty() || Value == FName) return;
    // LF_FACESIZE counts the closing zero, so at most 31 characters of the name are kept.
    FName = Value.substr(0, LF_FACESIZE - 1);
    Changed();
}

Int32 TFont::Size() const {
    if (PixelsPerInch <= 0) return 0;
    // The height is negative for a character height, so the sign is turned back: -11 at 96 pixels
    // per inch gives MulDiv(-11, 72, 96) = -8, and so 8 points.
    return -MulDiv(FHeight, 72, PixelsPerInch);
}

// The inverse of Size: 8 points at 96 pixels per inch is 10.67 pixels, rounded to 11 and stored as
// -11. The result depends on PixelsPerInch at the time of the call; changing that field later does
// not alter the height.
void TFont::SetSize(Int32 Value) { SetHeight(-MulDiv(Value, PixelsPerInch, 72)); }

void TFont::SetHeight(Int32 Value) {
    if (Value == FHeight) return;
    FHeight = Value;
    Changed();
}

void TFont::SetStyle(TFontStyles Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    Changed();
}

void TFont::SetColor(TColor Value) {
    if (Value == FColor) return;
    FColor = Value;
    // The notice is still needed: the canvas deselects the font on it, and the next Require
    // selects it again and sets the new text colour along the way.
    OnChange(this); // the handle does not carry the colour
}

void TFont::SetCharset(Byte Value) {
    if (Value == FCharset) return;
    FCharset = Value;
    Changed();
}

void TFont::SetQuality(Byte Value) {
    if (Value == FQuality) return;
    FQuality = Value;
    Changed();
}

void TFont::SetPitch(TFontPitch Value) {
    if (Value == FPitch) return;
    FPitch = Value;
    Changed();
}

HFONT TFont::Handle() {
    if (!FHandle) {
        // Starting from zeros leaves width and angles at their defaults and also supplies the
        // closing zero of the face name, which copy does not write.
        LOGFONTW lf{};
        lf.lfHeight = FHeight;
        lf.lfWeight = (FStyle & fsBold) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (FStyle & fsItalic) ? 1 : 0;
        lf.lfUnderline = (FStyle & fsUnderline) ? 1 : 0;
        lf.lfStrikeOut = (FStyle & fsStrikeOut) ? 1 : 0;
        lf.lfCharSet = FCharset;
        lf.lfQuality = FQuality;
        lf.lfPitchAndFamily = FPitch == fpFixed ? FIXED_PITCH : FPitch == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
        FName.copy(lf.lfFaceName, LF_FACESIZE - 1);
        // On failure FHandle stays null, so the next call tries again.
        FHandle = CreateFontIndirectW(&lf);
    }
    return FHandle;
}

void TFont::SetHandle(HFONT Value) {
    LOGFONTW lf{};
    // The value is checked before anything changes: null, or a handle that does not describe a
    // logical font, leaves the font as it was.
    if (!Value || GetObjectW(Value, sizeof lf, &lf) != sizeof lf) return;
    // Same order as in Changed: the canvas lets go of the old handle before it is deleted.
    OnChange(this);
    FreeHandle();
    FHandle = Value;
    FHeight = lf.lfHeight;
    // The weight is reduced to bold or not at FW_BOLD (700), so a 600 font reads back as not bold,
    // though the handle taken over keeps its real weight. Colour and pitch are not read back.
    FStyle = static_cast<TFontStyles>((lf.lfWeight >= FW_BOLD ? fsBold : 0) | (lf.lfItalic ? fsItalic : 0) |
                                      (lf.lfUnderline ? fsUnderline : 0) | (lf.lfStrikeOut ? fsStrikeOut : 0));
    FCharset = lf.lfCharSet;
    FQuality = lf.lfQuality;
    FName = lf.lfFaceName;
}

void TFont::Assign(TPersistent* Source) {
    if (auto* f = dynamic_cast<TFont*>(Source)) {
        if (f == this) return;
        FName = f->FName;
        // Scales the height so that the size in points stays the same: -11 at 96 pixels per inch
        // becomes -22 in a font at 192. A source without a usable resolution counts as 96.
        FHeight = MulDiv(f->FHeight, PixelsPerInch, f->PixelsPerInch > 0 ? f->PixelsPerInch : 96);
        FStyle = f->FStyle;
        FColor = f->FColor;
        FCharset = f->FCharset;
        FQuality = f->FQuality;
        FPitch = f->FPitch;
        // One notice after the fields are copied, instead of one for each setter; this font's own
        // OnChange and PixelsPerInch are kept.
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

// ---------------------------------------------------------------------------
TPen::~TPen() { FreeHandle(); }

void TPen::FreeHandle() {
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
}

void TPen::SetColor(TColor Value) {
    if (Value == FColor) return;
    FColor = Value;
    Changed();
}

void TPen::SetWidth(Int32 Value) {
    // Clamped before the comparison, so a negative width on a pen already at 0 changes nothing.
    // GDI draws a pen of width 0 one pixel wide.
    if (Value < 0) Value = 0;
    if (Value == FWidth) return;
    FWidth = Value;
    Changed();
}

void TPen::SetStyle(TPenStyle Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    Changed();
}

HPEN TPen::Handle() {
    if (!FHandle) {
        // Indexed by TPenStyle, so the order must match that enum; psClear maps to PS_NULL, a pen
        // that draws nothing.
        static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
        // A system colour is resolved when the pen is made, so a later change of the system
        // colours shows only once the handle is made again.
        FHandle = CreatePen(styles[FStyle], FWidth, static_cast<COLORREF>(ColorToRGB(FColor)));
    }
    return FHandle;
}

void TPen::Assign(TPersistent* Source) {
    if (auto* p = dynamic_cast<TPen*>(Source)) {
        if (p == this) return;
        FColor = p->FColor;
        FWidth = p->FWidth;
        FStyle = p->FStyle;
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

// ---------------------------------------------------------------------------
TBrush::~TBrush() { FreeHandle(); }

void TBrush::FreeHandle() {
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
}

void TBrush::SetColor(TColor Value) {
    // Setting a colour also makes the brush solid, so setting the same colour on a clear brush is
    // still a change.
    if (Value == FColor && FStyle == bsSolid) return;
    FColor = Value;
    FStyle = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    Changed();
}

HBRUSH TBrush::Handle() {
    if (!FHandle) {
        if (FStyle == bsClear)
            FHandle = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        else
            FHandle = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(FColor)));
    }
    return FHandle;
}

void TBrush::Assign(TPersistent* Source) {
    if (auto* b = dynamic_cast<TBrush*>(Source)) {
        if (b == this) return;
        FColor = b->FColor;
        FStyle = b->FStyle;
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

// ---------------------------------------------------------------------------
TCanvas::TCanvas() {
    FFont = New<TFont>();
    FPen = New<TPen>();
    FBrush = New<TBrush>();
    // The canvas listens to its three tools so that it can deselect a handle just before the tool
    // deletes it. Replacing one of these handlers cuts that link.
    FFont->OnChange = TNotifyEvent(this, &TCanvas::ObjectChanged);
    FPen->OnChange = TNotifyEvent(this, &TCanvas::ObjectChanged);
    FBrush->OnChange = TNotifyEvent(this, &TCanvas::ObjectChanged);
}

TCanvas::~TCanvas() {
    // This comes first because the tools delete their handles in their destructors without raising
    // OnChange.
    DeselectHandles();
    FreeAndNil(FFont);
    FreeAndNil(FPen);
    FreeAndNil(FBrush);
}

HDC TCanvas::Handle() {
    // The base CreateHandle does nothing, so a plain canvas without a DC returns null here; a
    // derived canvas supplies one through SetHandle or its own means.
    if (!FHandle) CreateHandle();
    return FHandle;
}

void TCanvas::SetHandle(HDC DC) {
    if (DC == FHandle) return;
    // The old DC gets its original objects back while FHandle still names it. The DC itself is not
    // released; it stays with whoever made it.
    DeselectHandles();
    FHandle = DC;
}

void TCanvas::DeselectHandles() {
    if (!FHandle) {
        // Without a DC there is nothing to restore, but the flags are cleared so that the next DC
        // gets its tools selected anew.
        FFontSel = FPenSel = FBrushSel = false;
        return;
    }
    if (FFontSel) SelectObject(FHandle, FOldFont);
    if (FPenSel) SelectObject(FHandle, FOldPen);
    if (FBrushSel) SelectObject(FHandle, FOldBrush);
    FFontSel = FPenSel = FBrushSel = false;
}

void TCanvas::ObjectChanged(TObject* Sender) {
    // Put the object's handle out of the DC before the object frees it.
    if (!FHandle) return;
    if (Sender == FFont && FFontSel) {
        SelectObject(FHandle, FOldFont);
        FFontSel = false;
    } else if (Sender == FPen && FPenSel) {
        SelectObject(FHandle, FOldPen);
        FPenSel = false;
    } else if (Sender == FBrush && FBrushSel) {
        SelectObject(FHandle, FOldBrush);
        FBrushSel = false;
    }
}

void TCanvas::FreeUnusedResources() {
    // Restores the DC's own objects first, since freeing the tools deletes handles that may still
    // be selected.
    DeselectHandles();
    FreeAndNil(FFont);
    FreeAndNil(FPen);
    FreeAndNil(FBrush);
}

// Tools already selected are skipped, so a run of calls with the same settings costs no further
// selection. A tool freed by FreeUnusedResources is skipped as well, and the result is still true:
// only a lack of a DC gives false.
bool TCanvas::Require(bool font, bool pen, bool brush) {
    HDC dc = Handle();
    if (!dc) return false;
    if (font && FFont && !FFontSel) {
        // The object returned is the DC's own, kept to be put back later. The flag guards this:
        // selecting twice would save our own font as the old one.
        FOldFont = SelectObject(dc, FFont->Handle());
        FFontSel = true;
        ::SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(FFont->Color())));
    }
    if (pen && FPen && !FPenSel) {
        FOldPen = SelectObject(dc, FPen->Handle());
        FPenSel = true;
    }
    if (brush && FBrush && !FBrushSel) {
        FOldBrush = SelectObject(dc, FBrush->Handle());
        FBrushSel = true;
    }
    return true;
}

void TCanvas::Draw(Int32 X, Int32 Y, TGraphic* Graphic) {
    if (!Graphic || Graphic->Empty()) return;
    Changing();
    // The graphic draws at its own size: a 20 by 10 graphic at (5, 5) gets the rectangle (5, 5,
    // 25, 15). An empty graphic returns earlier and raises neither event.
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
    if (FBrush && Require(false, false, true)) {
        // The global FillRect takes the brush as an argument; asking for it again returns the
        // handle already made.
        RECT r{Rect.Left, Rect.Top, Rect.Right, Rect.Bottom};
        ::FillRect(FHandle, &r, FBrush->Handle());
    }
    Changed();
}

void TCanvas::FrameRect(const TRect& Rect) {
    Changing();
    if (FBrush && Require(false, false, true)) {
        RECT r{Rect.Left, Rect.Top, Rect.Right, Rect.Bottom};
        ::FrameRect(FHandle, &r, FBrush->Handle());
    }
    Changed();
}

void TCanvas::Rectangle(const TRect& Rect) {
    Changing();
    if (Require(false, true, true)) ::Rectangle(FHandle, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
    Changed();
}

void TCanvas::MoveTo(Int32 X, Int32 Y) {
    // Only the DC's current position moves and nothing is drawn, so neither event is raised.
    if (Require(false, false, false)) MoveToEx(FHandle, X, Y, nullptr);
}

void TCanvas::LineTo(Int32 X, Int32 Y) {
    Changing();
    if (Require(false, true, true)) ::LineTo(FHandle, X, Y);
    Changed();
}

TColor TCanvas::Pixels(Int32 X, Int32 Y) {
    // Without a DC the answer is -1, which is outside the plain RGB range of 0 to 0xFFFFFF.
    if (!Require(false, false, false)) return -1;
    return static_cast<TColor>(GetPixel(FHandle, X, Y));
}

void TCanvas::SetPixel(Int32 X, Int32 Y, TColor Color) {
    Changing();
    if (Require(false, false, false)) ::SetPixel(FHandle, X, Y, static_cast<COLORREF>(ColorToRGB(Color)));
    Changed();
}

void TCanvas::TextOut(Int32 X, Int32 Y, const String& Text) {
    Changing();
    if (Require(true, false, true)) {
        // A solid brush paints the cells behind the characters in its colour; a clear or missing
        // brush lets the surface show through. The mode is set on each call because it stays in
        // the DC.
        if (FBrush && FBrush->Style() == bsSolid) {
            SetBkMode(FHandle, OPAQUE);
            SetBkColor(FHandle, static_cast<COLORREF>(ColorToRGB(FBrush->Color())));
        } else {
            SetBkMode(FHandle, TRANSPARENT);
        }
        ExtTextOutW(FHandle, X, Y, 0, nullptr, Text.c_str(), static_cast<UINT>(Text.size()), nullptr);
    }
    Changed();
}

TPoint TCanvas::TextExtent(const String& Text) {
    SIZE sz{};
    // Measuring needs only the font and draws nothing, so no events are raised. Without a DC the
    // extent is 0 by 0.
    if (Require(true, false, false))
        GetTextExtentPoint32W(FHandle, Text.c_str(), static_cast<int>(Text.size()), &sz);
    return TPoint{sz.cx, sz.cy};
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Source, const TRect& SourceRect) {
    Changing();
    // Both DCs are fetched after Changing, since its handler may give a canvas a new one. A
    // missing source copies nothing, but both events still run.
    HDC src = Source ? Source->Handle() : nullptr;
    if (Handle() && src)
        StretchBlt(FHandle, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), src, SourceRect.Left,
                   SourceRect.Top, SourceRect.Width(), SourceRect.Height(), CopyMode);
    Changed();
}

// ---------------------------------------------------------------------------
TBitmap::~TBitmap() {
    if (FCanvas) {
        // The canvas puts its tools out of the DC while the DC still exists; the bitmap follows in
        // FreeImage, and the DC, which the bitmap owns, is deleted last.
        FCanvas->SetHandle(nullptr);
        FCanvas->Free();
    }
    FreeImage();
    if (FDC) DeleteDC(FDC);
}

void TBitmap::Deselect() {
    // FOldBitmap doubles as the sign that FHandle is selected into FDC, so it must be cleared
    // whenever the bitmap is put out.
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
    // A bitmap cannot be deleted while it is selected, so it leaves the DC first.
    Deselect();
    if (FHandle) DeleteObject(FHandle);
    FHandle = Value;
    // The new bitmap goes into the same memory DC, so a canvas handed out earlier keeps working
    // and now draws on the new image.
    if (FDC && FHandle) FOldBitmap = SelectObject(FDC, FHandle);
    Changed(this);
}

HBITMAP TBitmap::ReleaseHandle() {
    // The caller gets a bitmap that is in no DC and must delete it. The graphic is empty
    // afterwards, without a Changed notice.
    Deselect();
    HBITMAP h = FHandle;
    FHandle = nullptr;
    return h;
}

void TBitmap::SetSize(Int32 AWidth, Int32 AHeight) {
    // The same size keeps the bitmap and its pixels; a different size makes a new one and does not
    // carry the old content over.
    if (AWidth == GetWidth() && AHeight == GetHeight()) return;
    HBITMAP h = nullptr;
    if (AWidth > 0 && AHeight > 0) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = AWidth;
        // The negative height makes the first row in memory the top one.
        bi.bmiHeader.biHeight = -AHeight;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        h = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        // Thrown before SetHandle, so the old bitmap survives a failure.
        if (!h) throw EOutOfResources(L"Bitmap cannot be made");
    }
    // When either side is 0 or less, h is still null and this empties the graphic.
    SetHandle(h);
}

TCanvas* TBitmap::Canvas() {
    if (!FCanvas) {
        // The memory DC is made only when a canvas is first asked for, so bitmaps that are just
        // stored or drawn do not hold one. The canvas belongs to the bitmap and must not be freed
        // by callers.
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
    // The bitmap owns the palette it is given; setting the same one again must not delete it.
    if (FPalette && FPalette != Value) DeleteObject(FPalette);
    FPalette = Value;
    Changed(this);
}

void TBitmap::Assign(TPersistent* Source) {
    if (Source == this) return;
    if (auto* src = dynamic_cast<TBitmap*>(Source)) {
        // Dropping the old image first makes the next SetSize build a fresh bitmap even when both
        // sizes are equal. Listeners may therefore hear Changed several times during one Assign.
        SetSize(0, 0);
        if (src->FHandle) {
            SetSize(src->GetWidth(), src->GetHeight());
            // Called for its side effect: it makes sure that FDC exists and has the new bitmap
            // selected, ready for the BitBlt.
            Canvas();
            // A bitmap is selected into one DC at a time: blit from the source's own when it has one.
            HDC sdc = src->FDC && src->FOldBitmap ? src->FDC : CreateCompatibleDC(nullptr);
            HGDIOBJ old = sdc == src->FDC ? nullptr : SelectObject(sdc, src->FHandle);
            BitBlt(FDC, 0, 0, GetWidth(), GetHeight(), sdc, 0, 0, SRCCOPY);
            // Only a DC made here is deleted; the source's own DC stays with the source.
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
        // Starting from an empty bitmap keeps old pixels from showing through transparent parts. A
        // graphic without a size leaves FHandle null and the drawing is skipped.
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
    // The bitmap's own DC is used if the bitmap is selected there, as it cannot be in a second DC
    // at once; otherwise a temporary one serves for this call.
    if (!src || !FOldBitmap) {
        tmp = CreateCompatibleDC(nullptr);
        old = SelectObject(tmp, FHandle);
        src = tmp;
    }
    HPALETTE oldPal = nullptr;
    if (FPalette) {
        // TRUE selects it as a background palette, so the drawing does not take over the system
        // palette. The target's former palette is put back after the blit.
        oldPal = SelectPalette(ACanvas->Handle(), FPalette, TRUE);
        RealizePalette(ACanvas->Handle());
    }
    // Shrinking drops the surplus rows and columns instead of merging them, which keeps the
    // colours true.
    SetStretchBltMode(ACanvas->Handle(), COLORONCOLOR);
    StretchBlt(ACanvas->Handle(), Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), src, 0, 0, GetWidth(),
               GetHeight(), ACanvas->CopyMode);
    if (oldPal) SelectPalette(ACanvas->Handle(), oldPal, TRUE);
    if (tmp) {
        // Puts the bitmap out of the temporary DC, so that Canvas can select it later.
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
    // Checked before SetHandle, so a failed copy leaves the present image alone.
    if (!h) throw EOutOfResources(L"Bitmap cannot be made");
    SetHandle(h);
    (void)APalette;
}

void TBitmap::SaveToClipboardFormat(Word& AFormat, HANDLE& AData, HPALETTE& APalette) {
    AFormat = CF_BITMAP;
    // The clipboard takes ownership of what it is given, so it gets a copy and this bitmap keeps
    // its own handle.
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
    // Registrations and lookups both pass through here, so ".BMP", "BMP" and "bmp" all become
    // "bmp". Only one leading dot is removed.
    if (!r.empty() && r[0] == L'.') r.erase(0, 1);
    for (wchar_t& c : r)
        c = static_cast<wchar_t>(towlower(c));
    return r;
}
// Frees a graphic that has not been handed on yet.
struct TGraphicGuard {
    // Set to null once the graphic has a new owner; otherwise the destructor would free it a
    // second time.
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
    // Setting the graphic already held must not free it.
    if (Value == FGraphic) return;
    if (FGraphic) FGraphic->Free();
    FGraphic = Value;
}

void TPicture::LoadFromFile(const String& FileName) {
    const size_t dot = FileName.find_last_of(L'.');
    const size_t slash = FileName.find_last_of(L"\\/");
    // A dot in a folder name is not an extension: in "C:\a.b\pic" the last dot is at 4 and the
    // last backslash at 6, so the extension is empty.
    const String ext = dot == String::npos || (slash != String::npos && dot < slash)
                           ? String()
                           : LowerExt(FileName.substr(dot));
    for (const TFileFormat& f : FileFormats())
        if (f.Extension == ext) {
            // The first registration that matches wins, so the order of registration decides
            // between duplicates.
            TGraphicGuard g{f.Factory()};
            // Loading comes before SetGraphic: if it throws, the guard frees the new graphic and
            // the picture keeps its old one.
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
        // The copy is therefore a TBitmap whatever kind the source holds, and the two pictures
        // share nothing afterwards.
        g.G->Assign(p->FGraphic);
        SetGraphic(g.G);
        g.G = nullptr;
        return;
    }
    TPersistent::Assign(Source);
}

void TPicture::RegisterFileFormat(const String& Extension, const String& Description,
                                  TGraphicFactory Factory) {
    // Duplicates are not checked; a second entry for an extension stays unused by lookups until
    // the first is removed.
    FileFormats().push_back({LowerExt(Extension), Description, Factory});
}

void TPicture::RegisterClipboardFormat(Word AFormat, TGraphicFactory Factory) {
    ClipFormats().push_back({AFormat, Factory});
}

void TPicture::UnregisterGraphicClass(TGraphicFactory Factory) {
    auto& f = FileFormats();
    // Entries are matched by the factory's address. The lists keep plain function pointers, so a
    // library that registers a factory must call this before it is unloaded.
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
    // Each comparison adds 0 or 1, so a kind registered once for both the format and the extension
    // gives 2.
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
        // Up to ten tries with 10 ms after each failed one, so the caller waits about 100 ms
        // before the exception. The count is raised only after success, so a failed Open needs no
        // Close.
        for (int i = 0; i < 10 && !(opened = OpenClipboard(nullptr) != 0); ++i)
            Sleep(10);
        if (!opened) throw Exception(L"Cannot open clipboard");
        // Reset only by the outermost Open, so one session empties the clipboard at most once
        // before its first data.
        FEmptied = false;
    }
    ++FOpenRefCount;
}

void TClipboard::Close() {
    // A Close without an Open is ignored, so the count does not go below zero.
    if (FOpenRefCount == 0) return;
    if (--FOpenRefCount == 0) CloseClipboard();
}

bool TClipboard::HasFormat(Word AFormat) {
    return IsClipboardFormatAvailable(AFormat) != 0;
}

HANDLE TClipboard::GetAsHandle(Word AFormat) {
    Open();
    HANDLE h = GetClipboardData(AFormat);
    // Inside an outer Open this only lowers the count, so the clipboard stays open and the handle
    // can be read before another program replaces the data.
    Close();
    return h;
}

void TClipboard::SetAsHandle(Word AFormat, HANDLE Value) {
    Open();
    // Emptying only once lets several formats pile up in one session: Assign can add a palette
    // next to the image without wiping it.
    if (!FEmptied) {
        EmptyClipboard();
        FEmptied = true;
    }
    const bool ok = SetClipboardData(AFormat, Value) != nullptr;
    // The count is balanced before the exception. When setting fails, Value still belongs to the
    // caller.
    Close();
    if (!ok) throw Exception(L"Cannot set clipboard data");
}

String TClipboard::AsText() {
    String s;
    Open();
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        // The block can be larger than the text, and its closing zero is not taken on trust: the
        // scan stops at the zero or at the end of the block.
        const std::size_t chars = GlobalSize(h) / sizeof(wchar_t);
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
            std::size_t n = 0;
            while (n < chars && p[n]) ++n;
            s.assign(p, n);
            GlobalUnlock(h);
        }
    }
    Close();
    return s;
}

void TClipboard::SetAsText(const String& Value) {
    // One extra character for the closing zero: "ab" takes 3 characters, 6 bytes. The block must
    // be moveable for the clipboard to accept it.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (Value.size() + 1) * sizeof(wchar_t));
    if (!h) return;
    if (auto* p = static_cast<wchar_t*>(GlobalLock(h))) {
        std::memcpy(p, Value.c_str(), (Value.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(h);
    }
    Open();
    if (!FEmptied) {
        EmptyClipboard();
        FEmptied = true;
    }
    // After success the clipboard owns the block; only after a failure is it still ours to free.
    if (!SetClipboardData(CF_UNICODETEXT, h)) GlobalFree(h);
    Close();
}

void TClipboard::Clear() {
    Open();
    EmptyClipboard();
    // Recorded so that the next data set in the same session does not empty the clipboard again.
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
    // The data is prepared before the clipboard is opened, so a graphic that cannot save itself
    // raises its error with the old content untouched.
    g->SaveToClipboardFormat(fmt, data, pal);
    // The outer Open joins the nested calls below into one session; each of their Close calls only
    // lowers the count.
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
            // If the clipboard has no bitmap the handle is null and the load raises
            // EInvalidGraphic; the clipboard is closed before the error goes on. It stays open
            // until the copy is made.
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
            // Registration order sets the preference: the first registered format that the
            // clipboard holds is loaded.
            for (const TClipFormat& f : ClipFormats())
                if (HasFormat(f.Format)) {
                    p->LoadFromClipboardFormat(f.Format, GetClipboardData(f.Format), nullptr);
                    Close();
                    return;
                }
            // Caught just below, so this path closes the clipboard too.
            throw EInvalidGraphic(L"Unsupported clipboard format");
        } catch (...) {
            Close();
            throw;
        }
    }
    TPersistent::AssignTo(Dest);
}

namespace {
// Made on first use and freed with the library. Not a function-local
// static: its guard would leave records of the threads library behind at
// every unload.
struct TClipboardOwner {
    TClipboard* Instance = nullptr;
    ~TClipboardOwner() { FreeAndNil(Instance); }
} ClipboardOwner;
} // namespace

TClipboard* Clipboard() {
    // The owner above keeps and frees the object, so callers must not free what they get.
    if (!ClipboardOwner.Instance) ClipboardOwner.Instance = New<TClipboard>();
    return ClipboardOwner.Instance;
}
