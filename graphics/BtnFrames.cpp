// Frame parameters and corner shapes; classic frames, borders and the arrow shape.
#include "BtnFrames.h"

#include <algorithm>
#include <cmath>

#include "RasterSurface.h"
#include "quorin/IAggRenderer.h"

// ---------------------------------------------------------------------------
// Corner styles and the shaped rectangle

void SetAllCornerStyles(Byte (&Corners)[4], Byte Style) { std::fill(Corners, Corners + 4, Style); }

// An index outside 0 to 3 changes nothing.
void SetCornerStyle(Byte (&Corners)[4], Int32 Index, Byte Style) {
    if (Index >= 0 && Index < 4) Corners[Index] = Style;
}

void ClearCornerStyles(Byte (&Corners)[4]) { SetAllCornerStyles(Corners, BC_Square); }

namespace {
// Metrics for frames drawn before any were made; made on first use and
// freed with the library (a function-local static's guard would leave
// records of the threads library behind at every unload).
struct TFallbackMetrics {
    TDispMetrics* Instance = nullptr;
    ~TFallbackMetrics() { FreeAndNil(Instance); }
} FallbackMetrics;
} // namespace

// The frame's own metrics come first, then the shared default, then a fallback made once and kept.
// The default is looked up again on each call, so one set later takes over from the fallback.
const TDispMetrics& TBtnFrameParams::DM() const {
    if (Metrics) return *Metrics;
    if (DefaultDispMetrics) return *DefaultDispMetrics;
    if (!FallbackMetrics.Instance) FallbackMetrics.Instance = New<TDispMetrics>();
    return *FallbackMetrics.Instance;
}

// Turns the four corner styles into radii, a curve kind and a tension for the renderer, working
// from the half width a, the half height d and the smaller of them, m. A 100 x 40 frame has a = 50
// and d = m = 20, so BC_Rounded_Full gives 20 by 20 and BC_Balloon_Medium about 13.3. Corners run
// clockwise from the top left: 0 and 3 lie on the left side, 0 and 1 at the top.
void TBtnFrameParams::MakeShape(TBtnShape& Shape) const {
    Shape = TBtnShape{};
    Shape.Bounds[0] = Left;
    Shape.Bounds[1] = Top;
    Shape.Bounds[2] = Right;
    Shape.Bounds[3] = Bottom;
    const Single a = (Right - Left) / 2, d = (Bottom - Top) / 2, m = std::min(a, d);
    const TDispMetrics& dm = DM();
    const Single s = dm.Scale;
    const Single p = static_cast<Single>(dm.ScaleInt(1)), q = static_cast<Single>(dm.ScaleInt(4));
    for (int i = 0; i < 4; ++i) {
        Single rx = 0, ry = 0, t = 1;
        Byte kind = 1;
        // Measured from the shape's bounds, which an inward corner handled earlier in this loop
        // may have narrowed; a and d stay those of the full frame. The skewed styles below use w
        // and h, so for them the order of the corners matters.
        const Single w = Shape.Bounds[2] - Shape.Bounds[0], h = Shape.Bounds[3] - Shape.Bounds[1];
        switch (Corners[i]) {
        case BC_Rounded_Light: rx = ry = s / 3; break;
        case BC_Rounded_Medium: rx = ry = 3.5f * s; break;
        case BC_Rounded_Full:
        case BC_Rounded_Full_MoreRoom: rx = ry = m; break;
        case BC_Rounded_Full_H: rx = ry = d; break;
        case BC_Rounded_Full_V: rx = ry = a; break;
        case BC_Rounded_Rel_Light: rx = ry = m / 16; break;
        case BC_Balloon_Light: rx = ry = m / 3; t = 0; break;
        case BC_Balloon_Medium: rx = ry = 2 * m / 3; t = 0; break;
        case BC_Balloon_Full: rx = a; ry = d; t = 0.5f; break;
        case BC_CRT: rx = a; ry = d; t = 0; break;
        case BC_Pad_Soft: rx = ry = m - p; kind = 12; t = 0.92f; break;
        case BC_Pad_Light: rx = ry = m - p; kind = 13; t = 0.92f; break;
        case BC_Pad_Medium: rx = ry = m - p; kind = 13; t = 0.84f; break;
        case BC_Pad_Full: rx = ry = m - p; kind = 13; t = 0.76f; break;
        case BC_Pad_Cut: rx = ry = 0.4f * m; kind = 12; t = 1.0f / 3; break;
        case BC_Bulge_H: rx = q; ry = m; t = 2.0f / 3; break;
        case BC_Bulge_V: rx = m; ry = q; t = 2.0f / 3; break;
        case BC_Drop_H: rx = std::min(a, 2 * d / 3); ry = d; break;
        case BC_Drop_V: rx = a; ry = std::min(d, 2 * a / 3); break;
        case BC_Bean: rx = a; ry = d; t = 0.15f; break;
        case BC_Bean_H: rx = std::min(a, 2 * d / 3); ry = d; t = 0.15f; break;
        case BC_Bean_V: rx = a; ry = std::min(d, 2 * a / 3); t = 0.15f; break;
        case BC_Bean_Alt_H: rx = std::min(11 * s, m); ry = std::min(11 * s, d); t = 0.15f; break;
        case BC_Cushion_Light_H: rx = std::min(a, 0.4f * d); ry = d; t = 0; break;
        case BC_Cushion_Medium_H: rx = std::min(a, 0.5f * d); ry = d; t = 0.1f; break;
        case BC_Drop_In_H: rx = -std::min(a, 2 * d / 3); ry = d; break;
        // The inward styles carry a negative radius, which the bounds step after the switch relies
        // on. With d = 20 the product is about -7.42, rounds to -7 and gives rx = -6.85.
        case BC_Arrow_In_H:
            rx = static_cast<Single>(Round(-0.37091717720031736 * d) + 0.15);
            ry = d;
            kind = 4;
            t = 0.45f;
            break;
        case BC_Arrow_In_V:
            rx = a;
            ry = static_cast<Single>(Round(-0.37091717720031736 * a) + 0.15);
            kind = 5;
            t = 0.45f;
            break;
        // An outward arrow keeps its point within the frame, so its radius is positive and the
        // bounds stay. With d = 20 the product is about 16.49 and rx is 16.
        case BC_Arrow_Out_H: rx = static_cast<Single>(Round(0.824260393778483 * d)); ry = d; kind = 2; t = 0.225f; break;
        case BC_Arrow_Out_V: rx = a; ry = static_cast<Single>(Round(0.824260393778483 * a)); kind = 3; t = 0.225f; break;
        case BC_Skew_H: rx = static_cast<Single>(0.6590990320875273 * h); ry = h; kind = 8; t = 0.3f; break;
        case BC_Skew_V: rx = w; ry = static_cast<Single>(0.6590990320875273 * w); kind = 9; t = 0.3f; break;
        case BC_AltSkew_H: rx = static_cast<Single>(0.7121320427833697 * h); ry = h; kind = 10; t = 0.3f; break;
        case BC_AltSkew_V: rx = w; ry = static_cast<Single>(0.7121320427833697 * w); kind = 11; t = 0.3f; break;
        case BC_SharpSkew_H: rx = h / 2; ry = h; kind = 0; break;
        case BC_SharpSkew_V: rx = w; ry = w / 2; kind = 0; break;
        default: kind = 0; break; // BC_Square and anything above the table
        }
        Shape.RadiusX[i] = rx;
        Shape.RadiusY[i] = ry;
        Shape.Kind[i] = kind;
        Shape.Tension[i] = t;
        const Byte c = Corners[i];
        // Inward corners pull their side of the bounds in by the size of the radius: rx = -6.85
        // moves the left side to Left + 6.85. The max and min let the deeper of two corners on a
        // side win, and keep the side from moving outward when a tiny frame rounds the arrow to 0
        // and leaves rx at +0.15.
        if (c == BC_Drop_In_H || c == BC_Arrow_In_H) {
            if (i == 0 || i == 3)
                Shape.Bounds[0] = std::max(Shape.Bounds[0], Left - rx);
            else
                Shape.Bounds[2] = std::min(Shape.Bounds[2], Right + rx);
        } else if (c == BC_Arrow_In_V) {
            // The same for the top and bottom sides, with corners 0 and 1 at the top.
            if (i == 0 || i == 1)
                Shape.Bounds[1] = std::max(Shape.Bounds[1], Top - ry);
            else
                Shape.Bounds[3] = std::min(Shape.Bounds[3], Bottom + ry);
        }
    }
}

void TBtnFrameParams::AddPath(TDIB* DIB) const {
    if (!DIB) return;
    TBtnShape shape;
    MakeShape(shape);
    DIB->AddShapePath(shape);
}

// The hit test works on the path held by the bitmap's renderer, so the shape has to be added
// before the question is put. Without a bitmap or a renderer the answer is false.
bool TBtnFrameParams::ContainsPoint(TDIB* DIB, Int32 X, Int32 Y) const {
    if (!DIB) return false;
    AddPath(DIB);
    IAggRenderer* r = DIB->Renderer();
    return r && r->HitTest(X, Y, 0) != 0;
}

// Narrows this rectangle in place to the room for content, so a second call narrows it again. A
// 100 x 40 frame with BC_Rounded_Full corners has m = 20 and loses 5 on each side.
void TBtnFrameParams::ShrinkToContent() {
    const Single a = (Right - Left) / 2, d = (Bottom - Top) / 2, m = std::min(a, d);
    Single xr[4], yr[4];
    for (int i = 0; i < 4; ++i) {
        Single x = 0, y = 0;
        switch (Corners[i]) {
        case BC_Rounded_Full: x = y = m / 4; break;
        case BC_Rounded_Full_MoreRoom: x = y = m / 10; break;
        case BC_Rounded_Full_H:
        case BC_Arrow_Out_H: x = d / 4; break;
        case BC_Rounded_Full_V:
        case BC_Arrow_Out_V: y = a / 3; break;
        case BC_Drop_H: x = (2 * m / 3) / 4; break;
        case BC_Drop_V: y = (2 * m / 3) / 4; break;
        case BC_Drop_In_H: x = 2 * m / 3; break;
        // A positive depth, unlike the negative radius in MakeShape, and without the 0.15 added
        // there: d = 20 gives 7.
        case BC_Arrow_In_H: x = static_cast<Single>(Round(0.37091717720031736 * d)); break;
        case BC_Arrow_In_V: y = static_cast<Single>(Round(0.37091717720031736 * a)); break;
        case BC_Skew_H:
        case BC_AltSkew_H:
        case BC_SharpSkew_H: x = 0.3f * (Bottom - Top); break;
        case BC_Skew_V:
        case BC_AltSkew_V:
        case BC_SharpSkew_V: y = 0.3f * (Right - Left); break;
        default: break;
        }
        xr[i] = x;
        yr[i] = y;
    }
    // Added on every side, so even a frame with square corners ends slightly smaller than it was.
    constexpr Single e = 1.0f / 65536;
    // Each side moves by the larger inset of its two corners, so mixed styles leave room for the
    // deeper one.
    Left += std::max(xr[0], xr[3]) + e;
    Right -= std::max(xr[1], xr[2]) + e;
    Top += std::max(yr[0], yr[1]) + e;
    Bottom -= std::max(yr[2], yr[3]) + e;
}

// First and Second receive coordinates of the content's edges, not distances. Orientation 1 gives
// top and bottom from the right-hand corners 1 and 2; any other value gives left and right from
// the bottom corners 3 and 2. The remaining corners have no say.
void GetBtnContentInsets(const TBtnFrameParams& Params, Int32 Orientation, Single& First, Single& Second) {
    TBtnShape s;
    Params.MakeShape(s);
    // How much of a radius the content has to keep clear of. The bean styles cost nothing, and the
    // range test needs their constants to stay consecutive. An outward horizontal arrow costs 85
    // percent: with d = 20 the radius is 16 and the content starts 13.6 inside.
    auto used = [&](int i, Single r) {
        const Byte c = Params.Corners[i];
        if (c >= BC_Bean && c <= BC_Bean_Alt_H) return 0.0f;
        if (c == BC_Arrow_Out_H) return 0.85f * r;
        return r;
    };
    if (Orientation == 1) {
        First = Params.Top + used(1, s.RadiusY[1]);
        Second = Params.Bottom - used(2, s.RadiusY[2]);
    } else {
        First = Params.Left + used(3, s.RadiusX[3]);
        Second = Params.Right - used(2, s.RadiusX[2]);
    }
}

// ---------------------------------------------------------------------------
// Border flags

namespace {
// Indexed by the style's number, so the rows have to stay in the order of the bs constants, and
// both conversions below count on exactly 20 of them.
const TQuickBorderStyleEx BorderFlagTable[20] = {
    0,                                    // bsNone
    0,                                    // bsUnknown
    bsxOldRaised,                         // bsRaised
    bsxSingle | bsxOldRounded,            // bsRounded
    bsxSingle | bsxBlackFill,             // bsBlack
    bsxSingle,                            // bsSingle
    bsxSingle | bsxOldFlat,               // bsFlatSingle
    bsxSingle | bsxOpaque,                // bsOpaqueSingle
    bsxSingle | bsxMiter,                 // bsMiterSingle
    bsxSingle | bsxOpaque | bsxMiter,     // bsOpaqueMiterSingle
    bsxSingle | bsxColor,                 // bsColorSingle
    bsxSingle | bsxColor | bsxMiter,      // bsColorMiterSingle
    bsxSingle | bsxRoom,                  // bsRoomSingle
    bsxDouble,                            // bsDouble
    bsxDouble | bsxOldFlat,               // bsFlatDouble
    bsxDouble | bsxOpaque,                // bsOpaqueDouble
    bsxDouble | bsxMiter,                 // bsMiterDouble
    bsxDouble | bsxColor,                 // bsColorDouble
    bsxDoubleOutline | bsxOpaque,         // bsOutlineDouble
    bsxDoubleAlt | bsxOpaque,             // bsOpaqueDoubleAlt
};
} // namespace

// A style of 20 or above has no row and gives no flags.
TQuickBorderStyleEx BorderStyleToFlags(Byte Style) { return Style < 20 ? BorderFlagTable[Style] : 0; }

// Needs an exact match of the whole combination; one flag more or less gives bsUnknown. The first
// match wins, so flags of 0 come back as row 0, bsNone, and not as the equally empty row 1.
Byte FlagsToBorderStyle(TQuickBorderStyleEx Flags) {
    for (Byte s = 0; s < 20; ++s)
        if (BorderFlagTable[s] == Flags) return s;
    return bsUnknown;
}

// The single flag is tested first, so a combination that also holds a double flag still counts as
// 1 pixel wide.
Int32 BorderFlagsWidth(TQuickBorderStyleEx Flags) {
    if (Flags & bsxSingle) return 1;
    if (Flags & (bsxDouble | bsxDoubleAlt | bsxDoubleOutline)) return 2;
    return 0;
}

// ---------------------------------------------------------------------------
// Classic frames, drawn with bitmap fills in place of GDI. GDI would leave
// the alpha byte at 0, which is no valid premultiplied pixel: the painters
// draw every colour opaque.

raster::TSurface FrameSurface(TDIB* D) {
    // A missing bitmap, one below 24 bits or one without pixels returns this untouched surface,
    // which the painter's Ok() has to catch before anything is drawn.
    raster::TSurface s;
    if (!D || D->BitCount() < 24 || !D->Pixels()) return s;
    const Int32 ox = D->OriginX(), oy = D->OriginY();
    s.Pixels = D->Pixels(); // logical (0, 0)
    s.Stride = D->Stride();
    s.BytesPerPixel = D->BytesPerPixel();
    // The bitmap's extent in logical coordinates: 100 x 50 with its origin at (4, 4) covers -4, -4
    // to 96, 46.
    s.Bounds = TRect{-ox, -oy, D->Width() - ox, D->Height() - oy};
    s.Clip = D->GetClipRect();
    // The clip is cut down to the bitmap so that no fill reaches past its pixels. A clip wholly
    // outside ends up with its sides crossed, which is empty.
    s.Clip.Left = std::max(s.Clip.Left, s.Bounds.Left);
    s.Clip.Top = std::max(s.Clip.Top, s.Bounds.Top);
    s.Clip.Right = std::min(s.Clip.Right, s.Bounds.Right);
    s.Clip.Bottom = std::min(s.Clip.Bottom, s.Bounds.Bottom);
    return s;
}

namespace {

// Red and blue exchanged: a colour word with red low becomes a pixel value.
Cardinal Px(Cardinal C) { return (C & 0xFF00FF00u) | (C & 0xFF) << 16 | (C >> 16 & 0xFF); }
// Swaps red and blue and sets the alpha byte: 0x00406080 becomes 0xFF806040. A second swap would
// undo the first, so a colour may pass through Px or Opaque just once on its way to a pixel.
Cardinal Opaque(Cardinal C) { return Px(C) | 0xFF000000u; }
constexpr Cardinal OpaqueBlack = 0xFF000000u;

// Draws on a surface within a working rectangle L, T, R, B, whose right and bottom are exclusive.
// The styles draw a line and then shrink the rectangle, so the order of the steps decides what is
// covered. Except in Gradient and the shade-based bodies, colours must arrive already swapped by
// Px or Opaque.
struct TClassicPainter {
    raster::TSurface S;
    Int32 L, T, R, B;

    explicit TClassicPainter(TDIB* D, const TRect& Rc)
        : S(FrameSurface(D)), L(Rc.Left), T(Rc.Top), R(Rc.Right), B(Rc.Bottom) {}
    // Has to hold before drawing; it fails for a bitmap FrameSurface turned down and for an empty
    // clip.
    bool Ok() const { return S.Drawable() && !S.ClipEmpty(); }
    // Every colour is drawn opaque, black included; only the black lines of
    // FS_ZevFlat2's body are transparent, and those are cleared, not filled.
    static Cardinal Solid(Cardinal C) { return C | 0xFF000000u; }
    void Fill(Int32 l, Int32 t, Int32 r, Int32 b, Cardinal C) { FillPixel(l, t, r, b, Solid(C)); }
    // Writes the value as given, alpha included, which lets Bevel put down transparent black; Fill
    // goes through Solid first. Rectangles without area are skipped, so callers may pass strips
    // that have shrunk to nothing.
    void FillPixel(Int32 l, Int32 t, Int32 r, Int32 b, TPixel P) {
        if (l < r && t < b) raster::FillRect(S, TRect{l, t, r, b}, P, 256);
    }
    void Pixel(Int32 x, Int32 y, Cardinal C) { raster::PlotClipped(S, x, y, Solid(C)); }
    // Top row and left column in A (transparent black with ClearA), then
    // bottom row and right column in B.
    void Bevel(Cardinal A, Cardinal Bc, bool ClearA = false) {
        if (L >= R || T >= B) return;
        const TPixel a = ClearA ? 0u : Solid(A);
        FillPixel(L, T, R, T + 1, a);
        FillPixel(L, T, L + 1, B, a);
        // Drawn after the A lines, so the top right and bottom left corner pixels end up in the
        // second colour. The rectangle itself stays as it was.
        Fill(L, B - 1, R, B, Bc);
        Fill(R - 1, T, R, B, Bc);
    }
    void Inset() {
        ++L;
        ++T;
        --R;
        --B;
    }
    bool Empty() const { return L >= R || T >= B; }
    void FillAll(Cardinal C) { Fill(L, T, R, B, C); }
    void Frame(Int32 l, Int32 t, Int32 r, Int32 b, Cardinal C, Int32 W = 1) {
        if (l >= r || t >= b) return;
        raster::FrameRect(S, TRect{l, t, r, b}, Solid(C), 256, W);
    }
    // Takes colours with red low and swaps them after blending, so callers must not apply Px. Four
    // rows give c = 3 and the weights 0, 85, 170 and 256. A single row would divide by zero and is
    // left undrawn.
    void Gradient(Int32 l, Int32 t, Int32 r, Int32 b, Cardinal Bottom, Cardinal Top) {
        const Int32 c = b - t - 1;
        if (c <= 0) return;
        for (Int32 i = 0; i < b - t; ++i) Fill(l, t + i, r, t + i + 1, Px(ColorBlend(Bottom, Top, UInt64(i * 256 / c))));
    }

    // The raised body of the 3D styles; ClearBlack: its black lines are
    // transparent black (the bitmap form of FS_ZevFlat2).
    void RaisedBody(const TColorShades& Sh, bool Down, bool ClearBlack) {
        auto col = [](Cardinal C) { return Opaque(C); };
        // Height of the upper band of the face. For a height of 21 it is 9, and 10 when pressed,
        // which puts the middle line at row 10 when raised and at row 11 when pressed.
        Int32 a = Round((B - T - 3) / 2.0);
        if (Down) {
            Fill(L, T, L + 1, B, col(Sh.Darker));
            Fill(L, T, R, T + 1, col(Sh.Darker));
            ++L;
            ++T;
            // Comes after L and T have moved, so these lines leave the dark top and left ones
            // whole.
            Fill(R - 1, T, R, B, col(Sh.Shade(-0.72f)));
            Fill(L, B - 1, R, B, col(Sh.Shade(-0.72f)));
            --R;
            --B;
            ++a;
        } else {
            Bevel(col(Sh.Lighter), col(Sh.Darker));
            Pixel(L, T, col(Sh.Shade(1.65f)));
            Inset();
            if (Empty()) return;
            Bevel(OpaqueBlack, col(Sh.Shade(0.25f)), ClearBlack);
            Inset();
            // R and B are exclusive and have just moved in, so this pixel is the bottom right
            // corner of the bevel drawn last. The face will not reach it.
            Pixel(R, B, col(Sh.Shade(0.55f)));
            // Takes the face back by one pixel, over the inner bevel's top row and left column;
            // its bottom and right lines remain.
            --L;
            --T;
            if (L >= R) return;
        }
        const Cardinal top = col(ColorAdd(Sh.Color, Down ? 4 : 5)), mid = col(ColorAdd(Sh.Color, -2)),
                       low = col(ColorAdd(Sh.Color, -4));
        // Three bands fill the face: a lighter upper one, one row in between, and a darker lower
        // one. The limit at B keeps the first two inside a low frame.
        Fill(L, T, R, std::min(B, T + a), top);
        Fill(L, T + a, R, std::min(B, T + a + 1), mid);
        Fill(L, T + a + 1, R, B, low);
    }

    // Draws row by row over the whole rectangle, with a darkening ramp and lighter first and last
    // rows.
    void Glass(const TColorShades& Sh, bool Down) {
        const Int32 h = B - T;
        if (h <= 0 || L >= R) return;
        // The swap to pixel order happens here once; the shades below are added to the swapped
        // value and need no Px.
        const Cardinal base = Px(ColorAdd(Sh.Color, Down ? 16 : 0));
        // One row has no ramp (the step would divide by zero): it takes the top row's shade.
        const double k = h > 1 ? 1 / ((h - 1) * 0.8) : 0;
        const Int32 g = Down ? -6 : 0;
        for (Int32 i = 0; i < h; ++i) {
            // dd falls from 1 in the first row to 0.375 in the last, so e rises from 0 to 12 and
            // the rows darken along a curve, fast at first and then slower.
            const double dd = 1 - i * k / 2;
            const Int32 e = Round((1 - dd * dd) * 14);
            const Cardinal f = ColorAdd(base, -e - 16);
            const bool edge = i == 0 || i == h - 1;
            const bool second = i == 1 || i == h - 2;
            const Int32 y = T + i;
            const Cardinal side = ColorAdd(f, g + 16 + (edge ? 12 : 0));
            Pixel(L, y, side);
            Pixel(R - 1, y, side);
            // The corrections add up: in a tall raised frame the first row gets -18 + 34 + 2 = 18,
            // the second -18 + 10 + 2 = -6, and a middle row plain -18.
            Fill(L + 1, y, R - 1, y + 1, ColorAdd(f, g - 18 + (edge ? 34 : 0) + (second ? 10 : 0) + (i < 3 ? 2 : 0)));
        }
    }
};

} // namespace

void DrawClassicFrame(Byte Style, TDIB* DIB, const TRect& Rect, const TColorShades& Sh, Int32 State) {
    // A range test, so the styles handled here have to lie between these two constants; any other
    // style draws nothing.
    if (Style < FS_Zev3D || Style > FS_ZevFlatOld) return;
    TClassicPainter p(DIB, Rect);
    if (!p.Ok() || p.Empty()) return;
    // State 1 alone means pressed; every other value draws the raised form.
    const bool down = State == 1;
    switch (Style) {
    case FS_Zev3D:
    case FS_Zev3D2:
        p.Frame(p.L, p.T, p.R, p.B, OpaqueBlack);
        if (down) {
            p.Inset();
        } else {
            // Raised, the body starts at the frame's own top left and covers the black lines
            // there, so black stays visible at the right and bottom. Pressed, the black frame
            // remains all round.
            --p.R;
            --p.B;
        }
        if (!p.Empty()) p.RaisedBody(Sh, down, false);
        break;
    case FS_ZevFlat:
    case FS_ZevFlatOld:
        if (!down) {
            p.Bevel(Px(Sh.Lighter), Px(Sh.Darker));
            p.Pixel(p.L, p.T, Px(Sh.Shade(1.75f)));
            p.Inset();
            p.Bevel(Px(Sh.Shade(-0.3f)), Px(Sh.Shade(0.25f)));
            p.Inset();
            p.FillAll(Opaque(Sh.Color));
            // After two insets R and B point at the inner bevel's bottom right corner, which lies
            // outside the face.
            p.Pixel(p.R, p.B, Px(Sh.Shade(0.55f)));
        } else if (Style == FS_ZevFlat) {
            p.Fill(p.L, p.T, p.L + 1, p.B, OpaqueBlack);
            p.Fill(p.L, p.T, p.R, p.T + 1, OpaqueBlack);
            ++p.L;
            ++p.T;
            // FrameAndFillDC: a Darker frame, then the face inside it.
            if (!p.Empty()) {
                p.Frame(p.L, p.T, p.R, p.B, Px(Sh.Darker));
                p.Fill(p.L + 1, p.T + 1, p.R - 1, p.B - 1, Px(Sh.Color));
            }
        } else {
            // The old pressed form has one dark line at the top and left, and its face runs to the
            // right and bottom edges.
            p.Fill(p.L, p.T, p.L + 1, p.B, Px(Sh.Darker));
            p.Fill(p.L, p.T, p.R, p.T + 1, Px(Sh.Darker));
            ++p.L;
            ++p.T;
            p.FillAll(Opaque(Sh.Color));
        }
        break;
    case FS_ZevFlat2:
        // The same body as the 3D styles, but without a black frame around it.
        p.RaisedBody(Sh, down, true);
        break;
    case FS_ZevGradient:
        if (!down) {
            // The black right and bottom lines go down first and the rectangle then gives them up,
            // so the bevels cannot paint over them.
            p.Fill(p.L, p.B - 1, p.R, p.B, OpaqueBlack);
            p.Fill(p.R - 1, p.T, p.R, p.B, OpaqueBlack);
            --p.R;
            --p.B;
            p.Bevel(Px(Sh.Lighter), Px(Sh.Darker));
            p.Inset();
            p.Bevel(Px(Sh.Shade(-0.3f)), Px(Sh.Shade(0.25f)));
            p.Inset();
            // The shades go in unswapped, because Gradient applies Px itself.
            p.Gradient(p.L, p.T, p.R, p.B, Sh.Shade(-0.1f), Sh.Shade(0.55f));
            p.Pixel(p.R, p.B, Px(Sh.Shade(0.5f)));
        } else {
            p.Frame(p.L, p.T, p.R, p.B, OpaqueBlack);
            p.Fill(p.L + 1, p.T + 1, p.L + 2, p.B - 1, Px(Sh.Darker));
            p.Fill(p.L + 1, p.T + 1, p.R - 1, p.T + 2, Px(Sh.Darker));
            p.Gradient(p.L + 2, p.T + 2, p.R - 1, p.B - 1, Sh.Shade(-0.5f), Sh.Shade(0.5f));
        }
        break;
    case FS_Raised:
        // Pressing swaps the two bevel colours; the face stays the same.
        if (down)
            p.Bevel(Px(Sh.Darker), Px(Sh.Lighter));
        else
            p.Bevel(Px(Sh.Lighter), Px(Sh.Darker));
        p.Inset();
        p.FillAll(Opaque(Sh.Color));
        break;
    case FS_Engraved:
        p.Bevel(Px(Sh.Darker), Px(Sh.Lighter));
        p.Inset();
        // The sunken outer bevel is common to both states. Raised adds a bevel the other way round
        // inside it; pressed adds black lines at the top and left, and the face reaches the outer
        // bevel at the right and bottom.
        if (!down) {
            p.Bevel(Px(Sh.Lighter), Px(Sh.Darker));
            p.Inset();
        } else {
            p.Fill(p.L, p.T, p.L + 1, p.B, OpaqueBlack);
            p.Fill(p.L, p.T, p.R, p.T + 1, OpaqueBlack);
            ++p.L;
            ++p.T;
        }
        p.FillAll(Opaque(Sh.Color));
        break;
    case FS_Plain:
        p.FillAll(Opaque(Sh.Color));
        break;
    case FS_FlatBorder: {
        // The line thickness follows the shared metrics, or is 1 while there are none, and every
        // offset below has to use the same w.
        const Int32 w = DefaultDispMetrics ? DefaultDispMetrics->LineWidth : 1;
        p.Frame(p.L, p.T, p.R, p.B, OpaqueBlack, w);
        p.L += w;
        p.T += w;
        p.R -= w;
        p.B -= w;
        if (p.Empty()) break;
        if (!down) {
            raster::FrameAndFill(p.S, TRect{p.L, p.T, p.R, p.B}, Opaque(Sh.Shade(1.4f)), Opaque(Sh.Color), 256, w);
        } else {
            // Pressed, the face gives up a band of w at the top and left for the shadow. For a 40
            // x 20 frame at 0, 0 with w = 2 the face is 4, 4 to 38, 18, the upper strip 2, 2 to
            // 38, 4 and the left strip 2, 4 to 4, 18.
            p.L += w;
            p.T += w;
            p.FillAll(Opaque(Sh.Color));
            p.Fill(p.L - w, p.T - w, p.R, p.T, Opaque(Sh.Darker));
            p.Fill(p.L - w, p.T, p.L, p.B, Opaque(Sh.Darker));
        }
        break;
    }
    case FS_Glass:
        p.Glass(Sh, down);
        break;
    case FS_Glass2:
        // This style looks the same in both states. The single corner pixel has to follow the
        // bevel, which would otherwise cover it.
        p.Bevel(Px(Sh.Shade(0.7f)), OpaqueBlack);
        p.Pixel(p.L, p.T, Px(Sh.Shade(2)));
        p.Inset();
        p.Bevel(OpaqueBlack, Px(Sh.Shade(-0.7f)));
        p.Inset();
        p.Pixel(p.R, p.B, Px(Sh.Color));
        p.FillAll(OpaqueBlack);
        break;
    default:
        break;
    }
}

// Draws just the border lines and leaves the inside alone. The double styles begin like their
// single forms; a style without a case returns before the inner frame.
void DrawQuickBorderDIB(Byte Style, TDIB* DIB, const TRect& Rect, const TColorShades& Sh) {
    TClassicPainter p(DIB, Rect);
    if (!p.Ok() || p.Empty()) return;
    switch (Style) {
    case bsRaised:
        p.Bevel(Px(Sh.Lighter), Px(Sh.Darker));
        p.Pixel(p.L, p.T, Px(Sh.Shade(1.75f)));
        break;
    case bsSingle:
    case bsDouble:
        p.Bevel(Px(Sh.Darker), Px(Sh.Lighter));
        p.Pixel(p.R - 1, p.B - 1, Px(Sh.Shade(1.75f)));
        break;
    case bsFlatSingle:
    case bsFlatDouble:
        p.Bevel(Px(Sh.Lighter), Px(Sh.Lighter));
        break;
    case bsBlack:
        p.Frame(p.L, p.T, p.R, p.B, OpaqueBlack);
        break;
    default:
        return;
    }
    // Bevel has not moved the rectangle, so the inner black frame is set one pixel in from the
    // original edges.
    if (Style == bsDouble || Style == bsFlatDouble) p.Frame(p.L + 1, p.T + 1, p.R - 1, p.B - 1, OpaqueBlack);
}

// ---------------------------------------------------------------------------
// GDI helpers

void FillSolidRectDC(HDC DC, const TRect& Rect) {
    // With ETO_OPAQUE and no text, ExtTextOutW fills the rectangle with the device context's
    // current background colour, so no brush is needed and the caller has to set that colour
    // first.
    RECT r{Rect.Left, Rect.Top, Rect.Right, Rect.Bottom};
    ExtTextOutW(DC, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void FillSolidRectColor(HDC DC, const TRect& Rect, Cardinal Color) {
    // The device context keeps this background colour afterwards. GDI takes colours with red low,
    // so no Px is applied here, and the mask clears the top byte, which an explicit RGB colour
    // must have at 0.
    SetBkColor(DC, Color & 0x00FFFFFF);
    FillSolidRectDC(DC, Rect);
}

void DrawBevelDC(HDC DC, const TRect& R, Cardinal TopLeftColor, Cardinal BottomRightColor) {
    if (R.Left >= R.Right || R.Top >= R.Bottom) return;
    FillSolidRectColor(DC, TRect{R.Left, R.Top, R.Right, R.Top + 1}, TopLeftColor);
    FillSolidRectColor(DC, TRect{R.Left, R.Top, R.Left + 1, R.Bottom}, TopLeftColor);
    // As in the bitmap form, the second colour comes last and owns the top right and bottom left
    // corners.
    FillSolidRectColor(DC, TRect{R.Left, R.Bottom - 1, R.Right, R.Bottom}, BottomRightColor);
    FillSolidRectColor(DC, TRect{R.Right - 1, R.Top, R.Right, R.Bottom}, BottomRightColor);
}

void FrameAndFillDC(TCanvas* Canvas, const TRect& Rect, Cardinal FrameColor, Cardinal FillColor) {
    if (!Canvas || Rect.Left >= Rect.Right || Rect.Top >= Rect.Bottom) return;
    HDC dc = Canvas->Handle();
    if (!dc) return;
    RECT r{Rect.Left, Rect.Top, Rect.Right, Rect.Bottom};
    // The brush belongs to this call and is deleted right after use; otherwise each call would
    // leak a GDI object.
    HBRUSH brush = CreateSolidBrush(FrameColor & 0x00FFFFFF);
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
    TRect inner{Rect.Left + 1, Rect.Top + 1, Rect.Right - 1, Rect.Bottom - 1};
    // A rectangle 1 or 2 pixels wide or high is all frame and has no inside to fill.
    if (inner.Left < inner.Right && inner.Top < inner.Bottom) FillSolidRectColor(dc, inner, FillColor);
}

void GradientFillCanvas(TCanvas* Canvas, const TRect& Rect, Cardinal BottomColor, Cardinal TopColor) {
    // One less than the number of rows, so the last row gets the full weight of 256. A height of 1
    // would divide by zero and draws nothing.
    const Int32 c = Rect.Bottom - Rect.Top - 1;
    if (!Canvas || c <= 0 || !Canvas->Handle()) return;
    for (Int32 i = 0; i <= c; ++i)
        FillSolidRectColor(Canvas->Handle(), TRect{Rect.Left, Rect.Top + i, Rect.Right, Rect.Top + i + 1},
                           ColorBlend(BottomColor, TopColor, UInt64(i * 256 / c)));
}

// The canvas counterpart of DrawQuickBorderDIB, with the same cases and shades; a change to one
// has to be made in the other to keep them alike. Colours stay with red low.
void DrawQuickBorderCanvas(Byte Style, TCanvas* Canvas, const TRect& R, const TColorShades& Sh) {
    if (!Canvas || !Canvas->Handle()) return;
    HDC dc = Canvas->Handle();
    switch (Style) {
    case bsRaised:
        DrawBevelDC(dc, R, Sh.Lighter, Sh.Darker);
        FillSolidRectColor(dc, TRect{R.Left, R.Top, R.Left + 1, R.Top + 1}, Sh.Shade(1.75f));
        break;
    case bsSingle:
    case bsDouble:
        DrawBevelDC(dc, R, Sh.Darker, Sh.Lighter);
        FillSolidRectColor(dc, TRect{R.Right - 1, R.Bottom - 1, R.Right, R.Bottom}, Sh.Shade(1.75f));
        break;
    case bsFlatSingle:
    case bsFlatDouble:
        DrawBevelDC(dc, R, Sh.Lighter, Sh.Lighter);
        break;
    case bsBlack: {
        RECT r{R.Left, R.Top, R.Right, R.Bottom};
        FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        break;
    }
    default:
        return;
    }
    if (Style == bsDouble || Style == bsFlatDouble) {
        RECT r{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
        // A border 2 pixels wide or high has no room for the inner frame and goes without it.
        if (r.left < r.right && r.top < r.bottom) FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
}

// ---------------------------------------------------------------------------
// The arrow shape

void TDIB::DrawArrowShape(Single X, Single Y, Single Size, Single Width, Single Notch, Single Angle, Cardinal Color,
                          Byte Flags) {
    // Builds the arrow around (0, 0), turns it, and strokes or fills it. Flag 1 strokes the two
    // sides instead of filling, flag 2 keeps the exact size, and flag 4 leaves the renderer's
    // colour as it is.
    IAggRenderer* r = Renderer();
    if (!r) return;
    Double s, g;
    if (Flags & 2) {
        s = Size / 2.0;
        g = -s / 2;
    } else {
        // Without flag 2 the length is a whole number: Size 9 gives s = 5 and g = -2.5, so the
        // arrow runs from -2.5 to 2.5. With the flag, s is 4.5 and g is -2.25.
        s = static_cast<Double>(Round(Size + 1.0) >> 1);
        g = -0.5 - ((Round(s) - 1) >> 1);
    }
    const Double w = s * Width;
    struct P {
        Double x, y;
    };
    // Point 0 is the tip, 1 and 3 the ends of the base, 2 and 4 the control points that bend the
    // sides inward, and 5 the control point of the base. Width is a factor on s, giving half the
    // base.
    const P pts[6] = {{0, g + s}, {-w, g}, {-0.12 * w, g + s}, {w, g}, {0.12 * w, g + s}, {0, g + s * Notch}};
    // Angle is in radians. At 0 the cosine is 0 and the sine 1, so the tip points towards larger
    // x; at a quarter turn it points towards smaller y.
    const Double th = Angle - 3 * 3.14159265358979323846 / 2, c = std::cos(th), sn = std::sin(th);
    P q[6];
    for (int i = 0; i < 6; ++i) {
        q[i].x = X + 0.5 - c * pts[i].x + sn * pts[i].y;
        q[i].y = Y + 0.5 + sn * pts[i].x + c * pts[i].y;
    }
    // Px keeps the top byte, so the alpha of Color reaches the renderer as given.
    const Cardinal col = Px(Color);
    r->NewPath();
    r->MoveTo(q[3].x, q[3].y);
    // Giving the same control point twice pulls the side towards it, next to the tip, before it
    // arrives there.
    r->CurveTo(q[4].x, q[4].y, q[4].x, q[4].y, q[0].x, q[0].y);
    r->CurveTo(q[2].x, q[2].y, q[2].x, q[2].y, q[1].x, q[1].y);
    if (Flags & 1) {
        // When stroking, Notch is the line width and not the depth of the base, and the path stays
        // open, so the base is not drawn.
        r->SetLineWidth(Notch);
        if (!(Flags & 4)) r->SetLineColor(col);
        r->Render(1);
        return;
    }
    // A Notch of 0 closes the base with a straight line; other values curve it towards point 5,
    // which moves nearer the tip as Notch grows.
    if (Notch != 0)
        r->QuadTo(q[5].x, q[5].y, q[3].x, q[3].y);
    else
        r->LineTo(q[3].x, q[3].y);
    r->ClosePath();
    r->SetJoin(1);
    if (!(Flags & 4)) r->SetFillColor(col);
    r->Render(0);
    // The join is left at 2 after filling, whatever it was before; the stroked form returns
    // earlier and does not touch it.
    r->SetJoin(2);
}
