// portable: the interface of the vector path renderer that the primitive library's factory AggCreateInstance makes.
#pragma once

// The object crosses the DLL boundary by slot number: the slots below are
// declared in slot order and there is no virtual destructor (one would add
// slots). Unnamed slots are placeholders that do nothing.
//
// Model
// - Coordinates are doubles in a y-down pixel grid; pixel (x, y) covers
//   [x, x + 1) x [y, y + 1). Path points are kept untransformed; the transform
//   in force when a drawing call runs (Render, the immediate shapes, HitTest)
//   maps them, and the gradients given with them, to the buffer.
// - Transform: every call (Translate, Scale, Rotate) is applied after the
//   transform already present, in buffer space: Translate(a) then Rotate(r)
//   maps p to R(p + a). Rotate turns +x towards +y (clockwise on screen).
// - The buffer: 32-bit premultiplied pixels, bytes blue, green, red, alpha.
//   Stride is in bytes (negative for bottom-up rows). A buffer whose stride
//   is smaller than four bytes a pixel is refused; nothing is then drawn.
//   Nothing is ever written outside the attached rows or the clip box.
// - Colours: 32-bit words with red in the lowest byte and straight (not
//   premultiplied) alpha in the top byte.
// - Two paints. Paint 0 is the line paint (SetLineColor, NoLine), paint 1 the
//   fill paint (SetFillColor, NoFill). A gradient call with Target i makes
//   paint i a gradient whose colours come from the 256 entries of table i
//   (GradientTable). Targets other than 0 and 1 are ignored. A solid colour
//   call makes its paint solid again; the table is kept.
// - Gradient table entries: four signed 16-bit lanes in colour-word order
//   (red, green, blue, alpha), each the byte value times 128 (0..32640;
//   values outside are clamped). Entry 0 is the start of the gradient.
// - Fill rule: nonzero winding. Coverage is exact area per pixel (8 bits).
//
// Stroke band
//   The line paint draws a band along the path. SetLineWidth(w) makes it the
//   centred band of width w (offsets -w/2 .. +w/2). SetContour(A, B) makes it
//   the band between the offsets A and A - B, where a positive offset lies on
//   the outside of a closed shape (away from the filled area; for open paths
//   the left-hand side on screen of a path run clockwise). The last of the two
//   calls wins. Widths are scaled with the transform.
//   Joins (SetJoin): 0 miter (limit 4, then bevel), 1 bevel, 2 round (default).
//   Caps of open paths (SetLineCap): 0 square, 1 butt, 2 round (default).
//
// Render modes
//   0 fill with the fill paint; 1 stroke band with the line paint; 2 fill,
//   then the band on top; 3 fill with the line paint; 5 the band with the
//   line paint, then the fill with the fill paint on top (a face with its
//   rim). Other modes draw nothing. A missing paint (NoFill, NoLine) skips
//   its part.
//
// Composition modes (SetCompositionMode), applied to what is drawn next:
//   28 normal (source over, the default), 15 screen, 16 overlay (a grey of
//   0x80 leaves the pixels as they are), 21 hard light, 129 copy (the paint
//   replaces the pixels in proportion to coverage, alpha included). Any
//   other value is treated as normal.
//
// Gradients
//   LinearGradient: t runs 0..1 from point 1 to point 2, constant across.
//   CircleGradient: t = distance from the centre / R.
//   RadialGradient(CX, CY, R, A, B): an ellipse of vertical radius R and
//   horizontal radius R x B (B <= 0 or not finite counts as 1); t rises from
//   0 at the fraction A of the radius (A outside 0..1 counts as 0) to 1 at
//   the rim. Beyond either end the end entry repeats. A degenerate gradient
//   (zero length or radius, or not finite) paints its last entry.
//
// Immediate shapes (StrokeLine, FillRect, FillRoundRect, FillEllipse,
//   StrokeArc) draw at once with the current paints and leave the current
//   path alone. StrokeArc: angles in radians, a point at angle a is
//   (CX + RX cos a, CY + RY sin a); positive sweeps run clockwise on screen.
//
// ArcTo: the elliptical arc of SVG paths; Rotation in degrees, LargeArc and
//   Sweep are flags (any non-zero value sets them).
// AddEllipse: Direction 0 runs clockwise on screen, 1 counter-clockwise (so
//   that it cuts a hole into a clockwise shape).
// ClipBox: pixels, right and bottom exclusive, limited to the buffer.
// HitTest: non-zero when the centre of pixel (X, Y), transformed like the
//   path, lies inside the current path (nonzero winding). Flags: none yet,
//   pass 0.
// SetOutputScale: how many device pixels one of the caller's pixels stands
//   for, as a quality hint. It never changes geometry: above 1 it tightens
//   the curve flattening tolerance (0.01 pixel / scale). Values that are not
//   finite or not above 0 are ignored.

#include "BaseTypes.h"

struct IAggRenderer {
    /*   0 */ virtual void Release() = 0;
    /*   1 */ virtual void AttachBuffer(void* Pixels, Int32 Width, Int32 Height, Int32 Stride) = 0;
    /*   2 */ virtual void Reserved2() = 0;
    /*   3 */ virtual void Reserved3() = 0;
    /*   4 */ virtual void Reserved4() = 0;
    /*   5 */ virtual void Reserved5() = 0;
    /*   6 */ virtual void Reserved6() = 0;
    /*   7 */ virtual void Reserved7() = 0;
    /*   8 */ virtual void Reserved8() = 0;
    /*   9 */ virtual void Reserved9() = 0;
    /*  10 */ virtual void Reserved10() = 0;
    /*  11 */ virtual void Reserved11() = 0;
    /*  12 */ virtual void Reserved12() = 0;
    /*  13 */ virtual void Reserved13() = 0;
    /*  14 */ virtual void Reserved14() = 0;
    /*  15 */ virtual void SetCompositionMode(Int32 Mode) = 0;
    /*  16 */ virtual void Reserved16() = 0;
    /*  17 */ virtual void Reserved17() = 0;
    /*  18 */ virtual void Reserved18() = 0;
    /*  19 */ virtual void Reserved19() = 0;
    /*  20 */ virtual void Reserved20() = 0;
    /*  21 */ virtual void Reserved21() = 0;
    /*  22 */ virtual void Reserved22() = 0;
    /*  23 */ virtual void Reserved23() = 0;
    /*  24 */ virtual void Reserved24() = 0;
    /*  25 */ virtual void Reserved25() = 0;
    /*  26 */ virtual void SetFillColor(Cardinal Color) = 0;
    /*  27 */ virtual void Reserved27() = 0;
    /*  28 */ virtual void NoFill() = 0;
    /*  29 */ virtual void SetLineColor(Cardinal Color) = 0;
    /*  30 */ virtual void Reserved30() = 0;
    /*  31 */ virtual void NoLine() = 0;
    /*  32 */ virtual void Reserved32() = 0;
    /*  33 */ virtual void Reserved33() = 0;
    /*  34 */ virtual void Reserved34() = 0;
    /*  35 */ virtual void Reserved35() = 0;
    /*  36 */ virtual void Reserved36() = 0;
    /*  37 */ virtual void Reserved37() = 0;
    /*  38 */ virtual void Reserved38() = 0;
    /*  39 */ virtual void Reserved39() = 0;
    /*  40 */ virtual void Reserved40() = 0;
    /*  41 */ virtual void Reserved41() = 0;
    /*  42 */ virtual void SetLineWidth(Double Width) = 0;
    /*  43 */ virtual void Reserved43() = 0;
    /*  44 */ virtual void SetLineCap(Int32 Cap) = 0;
    /*  45 */ virtual void Reserved45() = 0;
    /*  46 */ virtual void SetJoin(Int32 Join) = 0;
    /*  47 */ virtual void Reserved47() = 0;
    /*  48 */ virtual void Reserved48() = 0;
    /*  49 */ virtual void Reserved49() = 0;
    /*  50 */ virtual void Reserved50() = 0;
    /*  51 */ virtual void Reserved51() = 0;
    /*  52 */ virtual void ResetTransform() = 0;
    /*  53 */ virtual void Reserved53() = 0;
    /*  54 */ virtual void Reserved54() = 0;
    /*  55 */ virtual void Rotate(Double Angle) = 0;
    /*  56 */ virtual void Scale(Double SX, Double SY) = 0;
    /*  57 */ virtual void Reserved57() = 0;
    /*  58 */ virtual void Translate(Double DX, Double DY) = 0;
    /*  59 */ virtual void Reserved59() = 0;
    /*  60 */ virtual void Reserved60() = 0;
    /*  61 */ virtual void StrokeLine(Double X1, Double Y1, Double X2, Double Y2) = 0;
    /*  62 */ virtual void Reserved62() = 0;
    /*  63 */ virtual void FillRect(Double X1, Double Y1, Double X2, Double Y2) = 0;
    /*  64 */ virtual void FillRoundRect(Double X1, Double Y1, Double X2, Double Y2, Double R) = 0;
    /*  65 */ virtual void Reserved65() = 0;
    /*  66 */ virtual void Reserved66() = 0;
    /*  67 */ virtual void FillEllipse(Double CX, Double CY, Double RX, Double RY) = 0;
    /*  68 */ virtual void StrokeArc(Double CX, Double CY, Double RX, Double RY, Double Start, Double Sweep) = 0;
    /*  69 */ virtual void Reserved69() = 0;
    /*  70 */ virtual void Reserved70() = 0;
    /*  71 */ virtual void Reserved71() = 0;
    /*  72 */ virtual void Reserved72() = 0;
    /*  73 */ virtual void Reserved73() = 0;
    /*  74 */ virtual void Reserved74() = 0;
    /*  75 */ virtual void Reserved75() = 0;
    /*  76 */ virtual void Reserved76() = 0;
    /*  77 */ virtual void Reserved77() = 0;
    /*  78 */ virtual void Reserved78() = 0;
    /*  79 */ virtual void Reserved79() = 0;
    /*  80 */ virtual void Reserved80() = 0;
    /*  81 */ virtual void Reserved81() = 0;
    /*  82 */ virtual void NewPath() = 0;
    /*  83 */ virtual void MoveTo(Double X, Double Y) = 0;
    /*  84 */ virtual void Reserved84() = 0;
    /*  85 */ virtual void LineTo(Double X, Double Y) = 0;
    /*  86 */ virtual void Reserved86() = 0;
    /*  87 */ virtual void HLineTo(Double X) = 0;
    /*  88 */ virtual void Reserved88() = 0;
    /*  89 */ virtual void Reserved89() = 0;
    /*  90 */ virtual void Reserved90() = 0;
    /*  91 */ virtual void ArcTo(Double RX, Double RY, Double Rotation, Int32 LargeArc, Int32 Sweep, Double X, Double Y) = 0;
    /*  92 */ virtual void Reserved92() = 0;
    /*  93 */ virtual void QuadTo(Double X1, Double Y1, Double X, Double Y) = 0;
    /*  94 */ virtual void Reserved94() = 0;
    /*  95 */ virtual void Reserved95() = 0;
    /*  96 */ virtual void Reserved96() = 0;
    /*  97 */ virtual void CurveTo(Double X1, Double Y1, Double X2, Double Y2, Double X, Double Y) = 0;
    /*  98 */ virtual void Reserved98() = 0;
    /*  99 */ virtual void Reserved99() = 0;
    /* 100 */ virtual void Reserved100() = 0;
    /* 101 */ virtual void AddEllipse(Double CX, Double CY, Double RX, Double RY, Int32 Direction) = 0;
    /* 102 */ virtual void ClosePath() = 0;
    /* 103 */ virtual void Render(Int32 Mode) = 0;
    /* 104 */ virtual void Reserved104() = 0;
    /* 105 */ virtual void Reserved105() = 0;
    /* 106 */ virtual void Reserved106() = 0;
    /* 107 */ virtual void Reserved107() = 0;
    /* 108 */ virtual void Reserved108() = 0;
    /* 109 */ virtual void Reserved109() = 0;
    /* 110 */ virtual void Reserved110() = 0;
    /* 111 */ virtual void Reserved111() = 0;
    /* 112 */ virtual void Reserved112() = 0;
    /* 113 */ virtual void Reserved113() = 0;
    /* 114 */ virtual void Reserved114() = 0;
    /* 115 */ virtual void Reserved115() = 0;
    /* 116 */ virtual void Reserved116() = 0;
    /* 117 */ virtual void Reserved117() = 0;
    /* 118 */ virtual void Reserved118() = 0;
    /* 119 */ virtual void Reserved119() = 0;
    /* 120 */ virtual Int16* GradientTable(Int32 Target) = 0;
    /* 121 */ virtual void LinearGradient(Double X1, Double Y1, Double X2, Double Y2, Int32 Target) = 0;
    /* 122 */ virtual void CircleGradient(Double CX, Double CY, Double R, Int32 Target) = 0;
    /* 123 */ virtual void RadialGradient(Double CX, Double CY, Double R, Double A, Double B, Int32 Target) = 0;
    /* 124 */ virtual void ClipBox(Int32 X1, Int32 Y1, Int32 X2, Int32 Y2) = 0;
    /* 125 */ virtual void Reserved125() = 0;
    /* 126 */ virtual Int32 HitTest(Int32 X, Int32 Y, Int32 Flags) = 0;
    /* 127 */ virtual void SetOutputScale(Double Scale) = 0;
    /* 128 */ virtual void Reserved128() = 0;
    /* 129 */ virtual void SetContour(Double A, Double B) = 0;
};

// The modes and values named above.
enum : Int32 {
    aggRenderFill = 0,
    aggRenderStroke = 1,
    aggRenderFillStroke = 2,
    aggRenderFillWithLine = 3,
    aggRenderStrokeFill = 5,
};
enum : Int32 { aggJoinMiter = 0, aggJoinBevel = 1, aggJoinRound = 2 };
enum : Int32 { aggCapSquare = 0, aggCapButt = 1, aggCapRound = 2 };
enum : Int32 { aggCompScreen = 15, aggCompOverlay = 16, aggCompHardLight = 21, aggCompNormal = 28, aggCompCopy = 129 };
enum : Int32 { aggLinePaint = 0, aggFillPaint = 1 };

// The factory's signature, as the primitive library exports it.
extern "C" {
typedef IAggRenderer* (*TAggCreateInstance)();
}
