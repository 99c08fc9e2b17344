// Glyph cursors drawn with the bitmap library.
#include "QuickCursors_DIB.h"

#include <algorithm>
#include <cstring>

#include "QuickControlHooks.h"
#include "QuickFont.h"

HCURSOR CreateCursorFromDIB(TDIB* Bitmap, Int32 Width, Int32 Height, TPoint Hotspot) {
    if (!Bitmap || Width <= 0 || Height <= 0) return nullptr;
    HBITMAP mask = CreateBitmap(Width, Height, 1, 1, nullptr);
    TOwned<TBitmap> color(New<TBitmap>());
    color->SetSize(Width, Height); // a 32-bit top-down section
    // The bitmap's pixels as they are, alpha included: GDI would drop or
    // blend the alpha channel when drawing.
    DIBSECTION ds{};
    // GetObjectW returns the full DIBSECTION size only for a DIB section, so this test also shows
    // that the bits can be written directly. Other bitmaps, and sources that are not 32-bit, take
    // the drawing path.
    if (color->Handle() && GetObjectW(color->Handle(), sizeof ds, &ds) == sizeof ds && ds.dsBm.bmBits &&
        Bitmap->BitCount() == 32) {
        // GDI may still hold batched drawing; it has to finish before the pixels are touched
        // directly.
        GdiFlush();
        // Only the part common to both bitmaps is copied, so a smaller source is not read past its
        // edges.
        const Int32 w = std::min(Width, Bitmap->Width()), h = std::min(Height, Bitmap->Height());
        for (Int32 y = 0; y < h; ++y)
            std::memcpy(static_cast<Byte*>(ds.dsBm.bmBits) + Int64(y) * ds.dsBm.bmWidthBytes,
                        Bitmap->ScanLine(y - Bitmap->OriginY()) - Int64(Bitmap->OriginX()) * 4, size_t(w) * 4);
    } else if (color->Handle()) {
        color->Canvas()->Draw(0, 0, Bitmap);
    }
    ICONINFO info{};
    // FALSE asks for a cursor, which makes the hotspot count; negative coordinates are moved to 0
    // below.
    info.fIcon = FALSE;
    info.xHotspot = DWORD(std::max(0, Hotspot.X));
    info.yHotspot = DWORD(std::max(0, Hotspot.Y));
    info.hbmMask = mask;
    info.hbmColor = color->Handle();
    HCURSOR cursor = mask && info.hbmColor ? CreateIconIndirect(&info) : nullptr;
    // CreateIconIndirect copies both bitmaps, so the mask can go at once, and the colour bitmap
    // goes with its owner.
    if (mask) DeleteObject(mask);
    return cursor;
}

HCURSOR DrawGlyphCursor(TQuickFont* Font, wchar_t Glyph, TColor Color, const TGlyphCursorLayout& Layout,
                        Int32 Shadow) {
    const Int32 S = Layout.S;
    CreateScratchPool();
    TDIB* d = GetScratchDIB(S, S, true);
    HCURSOR cursor = nullptr;
    try {
        const TRect all{0, 0, S, S};
        d->FillRect(all, 0, 256);
        const String text(1, Glyph);
        Double box[4] = {Double(Layout.L), Double(Layout.T), Double(S), Double(S)};
        // The shadow is drawn and blurred first so that the glyph lies on top; the blur covers the
        // full square and would soften the glyph too if it came later.
        if (Shadow == 1) {
            d->TextOutQF(Font, text, box, 0x28008, 0xFF000000u, 64);
            Double moved[4] = {box[0] + 2, box[1] + 1, box[2] + 2, box[3] + 1};
            d->TextOutQF(Font, text, moved, 0x28008, 0xFF000000u, 64);
            d->BlurRect(all, TPoint{3, 3}, TPoint{1, 1});
            d->BlurRect(all, TPoint{3, 3}, TPoint{1, 1});
        }
        // The outline: the wider black shape of the bold glyph.
        Double outline[4] = {box[0], box[1], box[2], box[3]};
        // This must come before the weight and filter change below, as it relies on the font as
        // passed in. The font keeps the new settings on return.
        d->TextOutQF(Font, text, outline, 0x28008, 0xFF000000u, 256);
        Font->SetWeight(0);
        Font->SetFilter(QFF_Sharper);
        // Colour -1 is white; the font wants blue lowest, so red and blue change places.
        const Cardinal c = Cardinal(Color) & 0xFFFFFF;
        // For example 0x0000FF, red as a TColor, becomes 0xFFFF0000.
        const TPixel fill = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        Double inner[4] = {box[0], box[1], box[2], box[3]};
        d->TextOutQF(Font, text, inner, 0x8008, fill, 256);
        // Cursors take straight alpha, while drawing works on premultiplied pixels. So this
        // follows the last drawing and precedes the copy, which takes the bytes as they are.
        d->UnpremultiplyRect(all);
        cursor = CreateCursorFromDIB(d, S, S, Layout.Hotspot);
    } catch (...) {
        ReleaseScratchDIB(d);
        throw;
    }
    // The cursor has its own copy of the pixels, so the scratch bitmap can be given back.
    ReleaseScratchDIB(d);
    return cursor;
}

// The set can be built once something can draw it.
void InstallGlyphCursorDrawer() {
    GlyphCursorDrawer = DrawGlyphCursor;
    BuildCursorSetHook = BuildCursorSet;
}

void RemoveGlyphCursorDrawer() {
    // Each hook is cleared only while it still points here, so a replacement installed by other
    // code survives.
    if (GlyphCursorDrawer == DrawGlyphCursor) GlyphCursorDrawer = nullptr;
    if (BuildCursorSetHook == BuildCursorSet) BuildCursorSetHook = nullptr;
}
