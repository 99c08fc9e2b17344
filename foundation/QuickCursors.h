// The cursor set: the screen's standard cursors and cursors 200..213 drawn
// from glyphs of the cursor font, sized after the system cursor size or
// the "Cursors PPI" setting.
#pragma once

#include <windows.h>

#include "BaseTypes.h"

class TQuickFont;

// The cursor size in pixels, computed on first use (0 before).
extern Int32 CursorWidth;
extern Int32 CursorHeight;
void ComputeCursorSize();

// The glyph of the cursor font for a screen cursor index, 0 for none. Index 0
// is the arrow, or the touch glyph while the input device is a touch screen.
wchar_t CursorGlyph(Int32 Index);

// The cursor font, made on first use.
TQuickFont* CursorFont();

// Placement of one glyph in its cursor bitmap, from the measured box.
struct TGlyphCursorLayout {
    Int32 L = 0, T = 0, W = 0, H = 0;
    Int32 S = 0; // the square bitmap side, a multiple of 16
    TPoint Hotspot{};
};
// The glyph height for a cursor size: half the smaller side, within 16..64.
Int32 CursorGlyphHeight(Int32 Width, Int32 Height);
// False when the box is not a measured glyph (nothing rendered, or a box
// that would need a bitmap beyond the largest cursor). The hot spot is kept
// inside the bitmap.
bool GlyphCursorLayout(const Double (&Box)[4], Int32 Shadow, TGlyphCursorLayout& Layout);
constexpr Int32 MaxGlyphCursorSide = 256;

// Draws the cursor once the glyph is measured: the bitmap library installs it.
using TGlyphCursorDrawer = HCURSOR (*)(TQuickFont* Font, wchar_t Glyph, TColor Color,
                                       const TGlyphCursorLayout& Layout, Int32 Shadow);
extern TGlyphCursorDrawer GlyphCursorDrawer;

// Draws one glyph cursor and, unless Index is MaxInt, stores it as the
// screen's cursor Index. Colour -1 is white; nil Font is the cursor font.
// Gives 0 when the font cannot be measured or nothing can draw it.
HCURSOR MakeGlyphCursor(wchar_t Glyph, Int32 Index, TColor Color, TQuickFont* Font);
// Measures the glyph's ink box (left, top, right, bottom) with the font as it
// is set up; false when the font cannot be made.
bool MeasureCursorGlyph(TQuickFont* Font, wchar_t Glyph, Double (&Box)[4]);
void BuildCursorSet();
// Removes every cursor the set installed, the default cursor too.
void RemoveCursorSet();
// How many indexes of the screen's table hold the cursor the set made for
// them (diagnostics).
Int32 GlyphCursorCount();

void QuickCursorsInit();
void QuickCursorsDone();
