// The glyph cursor set.
#include "QuickCursors.h"

#include <algorithm>
#include <iterator>

#include "Forms.h"
#include "QuickDispMetrics.h"
#include "QuickFont.h"
#include "TouchTools.h"

Int32 CursorWidth = 0;
Int32 CursorHeight = 0;
TGlyphCursorDrawer GlyphCursorDrawer = nullptr;

namespace {

TQuickFont* GCursorFont = nullptr;
bool GBuiltAtStart = false;
// The cursors the set stored, by index -22..213 (offset 22).
HCURSOR GStored[236] = {};

// Glyphs of cursors 200..213 and of the standard cursors -22..0.
const wchar_t OwnGlyphs[14] = {L'C', L'D', L'E', L'F', 0, L'V', L'm', L'W', L'Q', L'R', L'P', L't', L'u', L'v'};
const wchar_t StandardGlyphs[23] = {
    L'M', L'U', L'R', 0, L'l', 0, L's', L'J', L'I', L'q', L'n', 0, // -22 .. -11
    L'P', L'G', L'O', L'H', L'N', 0, 0, L'A', L'Z', 0,              // -10 .. -1
    L'Z',                                                            // 0
};

constexpr double JustBelowHalf = 0.49999999999999994;
// What the measuring box starts as; a font that renders nothing leaves it so.
constexpr double MeasureExtent = 1048576;

} // namespace

// A setting below 96, the initial 0 included, keeps the system's size. From 96 up it replaces both
// sides with a square: 144 gives 144 * 32 / 96 = 48.
void ComputeCursorSize() {
    CursorWidth = GetSystemMetrics(SM_CXCURSOR);
    CursorHeight = GetSystemMetrics(SM_CYCURSOR);
    if (CursorsPPI >= 96) CursorWidth = CursorHeight = CursorsPPI * 32 / 96;
}

// The device test for index 0 has to come before the table, which holds only the arrow for that
// index. A 0 entry means the set has no glyph there, and callers skip the index.
wchar_t CursorGlyph(Int32 Index) {
    if (Index >= 200 && Index <= 213) return OwnGlyphs[Index - 200];
    if (Index == 0 && InputDeviceType == 1) return L'u';
    if (Index >= -22 && Index <= 0) return StandardGlyphs[Index + 22];
    return 0;
}

TQuickFont* CursorFont() {
    if (!GCursorFont) {
        TQuickFont* f = New<TQuickFont>();
        f->ResolveFontFile(L"HNCursors.hnfont");
        // RenderFlags has no setter, so this direct write needs the Changed call below for the
        // font to be acquired with it.
        f->Params.RenderFlags |= 0x20;
        f->SetWeightAspect(1);
        f->SetHeight(16);
        f->SetHinting(QFH_Internal);
        f->Changed();
        GCursorFont = f;
    }
    return GCursorFont;
}

// 32 gives 16 and 48 gives 24, while 20 would give 10 and is raised to 16.
Int32 CursorGlyphHeight(Int32 Width, Int32 Height) {
    const Int32 h = (std::min(Width, Height) * 16) >> 5;
    return std::clamp(h, 16, 64);
}

bool GlyphCursorLayout(const Double (&Box)[4], Int32 Shadow, TGlyphCursorLayout& Layout) {
    // Written as a negated range test so that a NaN coordinate is rejected too.
    for (double v : Box)
        if (!(v > -MeasureExtent && v < MeasureExtent)) return false;
    TGlyphCursorLayout r;
    // With the box -1.3, -14.2, 12.4, 3.6 and Shadow 1, L is 2 + 1 = 3, T is 15 + 1 = 16, W is 13
    // + 3 + 4 = 20 and H is 4 + 16 + 4 = 24. S then rounds 24 up to 32, and the hot spot is 3, 17.
    r.L = Round(JustBelowHalf - Box[0]) + Shadow;
    r.T = Round(JustBelowHalf - Box[1]) + Shadow;
    r.W = Round(Box[2] + JustBelowHalf) + r.L + 4 * Shadow;
    r.H = Round(Box[3] + JustBelowHalf) + r.T + 4 * Shadow;
    const Int32 side = std::max(r.W, r.H);
    if (side <= 0 || side > MaxGlyphCursorSide) return false;
    r.S = (side + 15) / 16 * 16;
    // A glyph whose ink starts right of or below its origin gives a negative
    // L or T: it is drawn moved up and left, and the hot spot stays inside.
    r.Hotspot = TPoint{std::clamp(r.L, 0, r.S - 1), std::clamp(r.T + 1, 0, r.S - 1)};
    Layout = r;
    return true;
}

bool MeasureCursorGlyph(TQuickFont* Font, wchar_t Glyph, Double (&Box)[4]) {
    IFontCacheFont* f = Font ? Font->Ready() : nullptr;
    if (!f) return false;
    const wchar_t text[2] = {Glyph, 0};
    TQFTextRequest r{};
    Font->FillRequest(r, text, 0x2A8008);
    // FillRequest took the array through a temporary String and kept a pointer into it. That
    // String is gone by now, so the pointer is set again to the local array, which lives through
    // RenderText.
    r.Text = text;
    r.Target = nullptr;
    r.Left = r.Top = 0;
    r.Right = r.Bottom = MeasureExtent;
    r.Flags = 0x2A8008;
    f->RenderText(&r);
    Box[0] = r.Left;
    Box[1] = r.Top;
    Box[2] = r.Right;
    Box[3] = r.Bottom;
    return true;
}

HCURSOR MakeGlyphCursor(wchar_t Glyph, Int32 Index, TColor Color, TQuickFont* Font) {
    if (!Font) Font = CursorFont();
    if (CursorWidth == 0 && CursorHeight == 0) ComputeCursorSize();
    BOOL shadowOn = FALSE;
    if (!SystemParametersInfoW(SPI_GETCURSORSHADOW, 0, &shadowOn, 0)) shadowOn = FALSE;
    const Int32 shadow = shadowOn ? 1 : 0;
    // Measuring and drawing must see the same font, so it is set up before both. A font passed in
    // by the caller keeps these settings afterwards.
    Font->SetWeight(1.25f);
    Font->SetFilter(QFF_None);
    Font->SetHeight(Single(CursorGlyphHeight(CursorWidth, CursorHeight)));
    // Without the font-cache library there is no font object to measure
    // with: the system cursor stays.
    Double box[4];
    if (!GlyphCursorDrawer || !MeasureCursorGlyph(Font, Glyph, box)) return nullptr;
    TGlyphCursorLayout layout;
    if (!GlyphCursorLayout(box, shadow, layout)) return nullptr;
    HCURSOR cursor = GlyphCursorDrawer(Font, Glyph, Color, layout, shadow);
    if (cursor && Index != 0x7FFFFFFF && Screen) {
        Screen->SetCursors(Index, cursor);
        // Remembered so that GlyphCursorCount can tell this handle from one that something else
        // put at the index later.
        if (Index >= -22 && Index <= 213) GStored[Index + 22] = cursor;
    }
    return cursor;
}

void BuildCursorSet() {
    for (Int32 i = 200; i <= 213; ++i)
        if (wchar_t g = CursorGlyph(i)) MakeGlyphCursor(g, i, -1, nullptr);
    for (Int32 i = -22; i <= 0; ++i)
        if (wchar_t g = CursorGlyph(i)) MakeGlyphCursor(g, i, -1, nullptr);
}

void RemoveCursorSet() {
    if (!Screen) return;
    // Index 0 was replaced too: removing it gives the system arrow back.
    for (Int32 i = -22; i <= 0; ++i)
        if (CursorGlyph(i)) Screen->SetCursors(i, nullptr);
    for (Int32 i = 200; i <= 213; ++i)
        if (CursorGlyph(i)) Screen->SetCursors(i, nullptr);
    // Forgets the handles, so GlyphCursorCount gives 0 until the set is built again.
    std::fill(std::begin(GStored), std::end(GStored), nullptr);
}

Int32 GlyphCursorCount() {
    if (!Screen) return 0;
    Int32 n = 0;
    for (Int32 i = -22; i <= 213; ++i)
        if (HCURSOR c = GStored[i + 22]) n += Screen->Cursors(i) == c;
    return n;
}

// Call it after InitQuickFont: the cursor font is looked up in the font folders, and measuring
// needs the font-cache library.
void QuickCursorsInit() {
    BuildCursorSet();
    GBuiltAtStart = true;
}

void QuickCursorsDone() {
    if (GBuiltAtStart) RemoveCursorSet();
    GBuiltAtStart = false;
    // The font can hold an object of the font-cache library, so this has to run before
    // DoneQuickFont unloads that library.
    FreeAndNil(GCursorFont);
}
