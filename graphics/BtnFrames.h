// How buttons, panels, tabs and selectors are framed: frame styles, corner
// shapes, border flags, the frame record and its painters.
#pragma once

#include "AllTools.h"
#include "BaseTypes.h"
#include "DIB.h"
#include "DIB_Vector.h"
#include "QuickDispMetrics.h"

enum TBtnFrameStyle : Byte {
    FS_Bitmap, FS_Transparent, FS_Zev3D, FS_Zev3D2, FS_ZevFlat, FS_ZevFlat2, FS_ZevGradient, FS_Raised,
    FS_Engraved, FS_Plain, FS_FlatBorder, FS_Glass, FS_Glass2, FS_ZevFlatOld, FS_VectorTransparent, FS_Sober,
    FS_SoberCombo, FS_SoberDarkBottom, FS_SoberFlat, FS_SoberLight, FS_SoberLightFill, FS_SoberGlass,
    FS_SoberPlain, FS_Pad, FS_TitleBar, FS_DigiWheel, FS_SoberSunken, FS_SoberOutline, FS_SoberOutlineColor,
    FS_SoberOutlineTransparent, FS_SoberOutlineSwitch, FS_SoberOutlineFill, FS_SoberPlainFadeIn, FS_Channel,
    FS_PanelTab, FS_DistinctArrow, FS_ColorBtn, FS_Pad2Color
};

enum TBtnCornerStyle : Byte {
    BC_Square, BC_Rounded_Light, BC_Rounded_Medium, BC_Rounded_Full, BC_Rounded_Full_MoreRoom, BC_Rounded_Full_H,
    BC_Rounded_Full_V, BC_Rounded_Rel_Light, BC_Balloon_Light, BC_Balloon_Medium, BC_Balloon_Full, BC_CRT,
    BC_Pad_Soft, BC_Pad_Light, BC_Pad_Medium, BC_Pad_Full, BC_Pad_Cut, BC_Bulge_H, BC_Bulge_V, BC_Drop_H,
    BC_Drop_V, BC_Bean, BC_Bean_H, BC_Bean_V, BC_Bean_Alt_H, BC_Cushion_Light_H, BC_Cushion_Medium_H,
    BC_Drop_In_H, BC_Arrow_In_H, BC_Arrow_In_V, BC_Arrow_Out_H, BC_Arrow_Out_V, BC_Skew_H, BC_Skew_V,
    BC_AltSkew_H, BC_AltSkew_V, BC_SharpSkew_H, BC_SharpSkew_V
};

enum TQuickBorderStyle : Byte {
    bsNone, bsUnknown, bsRaised, bsRounded, bsBlack, bsSingle, bsFlatSingle, bsOpaqueSingle, bsMiterSingle,
    bsOpaqueMiterSingle, bsColorSingle, bsColorMiterSingle, bsRoomSingle, bsDouble, bsFlatDouble, bsOpaqueDouble,
    bsMiterDouble, bsColorDouble, bsOutlineDouble, bsOpaqueDoubleAlt
};

// TQuickBorderStyleEx: a set of flags in 16 bits.
using TQuickBorderStyleEx = Word;
enum : Word {
    bsxSingle = 1 << 0, bsxDouble = 1 << 1, bsxDoubleAlt = 1 << 2, bsxDoubleOutline = 1 << 3, bsxRoom = 1 << 4,
    bsxOpaque = 1 << 5, bsxColor = 1 << 6, bsxMiter = 1 << 7, bsxBlackFill = 1 << 8, bsxGradient = 1 << 9,
    bsxOldRaised = 1 << 10, bsxOldFlat = 1 << 11, bsxOldRounded = 1 << 12
};

enum TTextAlign : Byte {
    ttaTopLeft, ttaTop, ttaTopRight, ttaRight, ttaBottomRight, ttaBottom, ttaBottomLeft, ttaLeft, ttaCenter,
    ttaBitmapLeft, ttaBitmapRight, ttaBitmapTop, ttaBitmapBottom
};

struct TBtnFrameParams {
    Cardinal Color = 0;     // face, red in the low byte
    Cardinal BackColor = 0; // behind the control
    Cardinal Color2 = 0;    // second face colour
    Single Level = 0;       // 0..1
    Single Level2 = 0;
    Single Lift = 0;
    Single Left = 0, Top = 0, Right = 0, Bottom = 0; // frame; the content rectangle after painting
    Byte Corners[4] = {0, 0, 0, 0};                  // TBtnCornerStyle: top-left, top-right, bottom-right, bottom-left
    Byte Style = FS_Sober;                           // TBtnFrameStyle
    TQuickBorderStyleEx Border = 0;
    TDispMetrics* Metrics = nullptr; // nil counts as the default (96 PPI) metrics

    void MakeShape(TBtnShape& Shape) const;
    void AddPath(TDIB* DIB) const;
    bool ContainsPoint(TDIB* DIB, Int32 X, Int32 Y) const;
    void ShrinkToContent();
    // Paints the vector styles 15..37; the rectangle then holds the content rectangle.
    void Paint(TDIB* DIB);

    const TDispMetrics& DM() const;
};

void SetAllCornerStyles(Byte (&Corners)[4], Byte Style);
void SetCornerStyle(Byte (&Corners)[4], Int32 Index, Byte Style);
void ClearCornerStyles(Byte (&Corners)[4]);
// The usable span along one axis: Orientation 1 vertical, else horizontal.
void GetBtnContentInsets(const TBtnFrameParams& Params, Int32 Orientation, Single& First, Single& Second);

// ---------------------------------------------------------------------------
// Classic frames and borders. State 1 means pressed.
void DrawClassicFrame(Byte Style, TDIB* DIB, const TRect& Rect, const TColorShades& Shades, Int32 State);
void DrawQuickBorderCanvas(Byte Style, TCanvas* Canvas, const TRect& Rect, const TColorShades& Shades);
void DrawQuickBorderDIB(Byte Style, TDIB* DIB, const TRect& Rect, const TColorShades& Shades);
TQuickBorderStyleEx BorderStyleToFlags(Byte Style);
Byte FlagsToBorderStyle(TQuickBorderStyleEx Flags);
Int32 BorderFlagsWidth(TQuickBorderStyleEx Flags);

// The bitmap as the frame painters draw on it with the raster primitives:
// logical coordinates, clipped, normal pen mode.
namespace raster {
struct TSurface;
}
raster::TSurface FrameSurface(TDIB* DIB);

// GDI helpers (colours red low).
void FillSolidRectDC(HDC DC, const TRect& Rect);
void FillSolidRectColor(HDC DC, const TRect& Rect, Cardinal Color);
void DrawBevelDC(HDC DC, const TRect& Rect, Cardinal TopLeftColor, Cardinal BottomRightColor);
void FrameAndFillDC(TCanvas* Canvas, const TRect& Rect, Cardinal FrameColor, Cardinal FillColor);
void GradientFillCanvas(TCanvas* Canvas, const TRect& Rect, Cardinal BottomColor, Cardinal TopColor);
