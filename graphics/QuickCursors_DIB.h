// The drawing half of the cursor set: glyph cursors drawn into bitmaps.
#pragma once

#include "DIB.h"
#include "QuickCursors.h"

// A 32-bit alpha cursor of Width x Height from the bitmap's top-left part.
HCURSOR CreateCursorFromDIB(TDIB* Bitmap, Int32 Width, Int32 Height, TPoint Hotspot);
// The drawer MakeGlyphCursor calls (installed at the bitmap unit's start-up).
HCURSOR DrawGlyphCursor(TQuickFont* Font, wchar_t Glyph, TColor Color, const TGlyphCursorLayout& Layout,
                        Int32 Shadow);
void InstallGlyphCursorDrawer();
void RemoveGlyphCursorDrawer();
