// portable: the geometry of the visualisation window, worked out from its
// size, options and display scale without touching a window or a bitmap:
// the inner and window margins, the rectangles of the static layer and the
// view, the oscilloscope lanes, the blur region, and the mapping from
// signal level to display height that the views and scales share.
#pragma once

#include "BaseTypes.h"
#include "QuickDispMetrics.h"

// The window's views, as the instance numbers them.
enum TOSDViewMode : Int32 { vmOscilloscope = 0, vmSpectrum = 1, vmMeter = 2, vmVectorscope = 3 };

// Inner margin of every side: 7 in the mini view, else 8 growing by one
// every 50 pixels of the shorter side above the minimum size, at most 14.
// With an instance the margin is scaled; without one it stays unscaled.
Int32 OSDInnerMargin(Int32 Width, Int32 Height, bool MiniView, bool HasInstance, const TDispMetrics& M);

// How far the layered window reaches beyond the form, as (left, top, right,
// bottom): room for the mirrored reflection below, else for the bevel.
TRect OSDWindowMargins(Int32 Height, Int32 Reflection, Int32 BevelWidth);

struct TOSDLayoutInput {
    Int32 Width = 0, Height = 0; // the layered bounds
    Int32 BevelWidth = 0;
    Int32 Margin = 0; // the inner margin, left and top alike
    Int32 ViewMode = vmOscilloscope;
    bool Background = true;
    Single CornerScale = 1;
    Int32 OSep = 0; // the stereo separation wheel, -1..1000
};

struct TOSDLayout {
    Int32 BackWidth = 0, BackHeight = 0; // the static layer
    TRect Inner; // I: the layered bounds inside the bevel
    TRect Frame; // C: the background inside the border
    TRect View;
    Int32 Radius = 0; // corner radius of the frame
    Int32 LabelHeight = 0; // scale label font height
    Int32 LaneY[2] = {0, 0};
    TRect HintRect;
    bool HasHintBand = false; // the band extent below is set (background on)
    Int32 HintBandLeft = 0, HintBandRight = 0;
    TRect BlurRect;
    Int32 BlurCorner = -1; // -1: no frame, blur off
};

TOSDLayout OSDLayout(const TOSDLayoutInput& In, const TDispMetrics& M);

// The blur region handed to the system, or none (blur off).
struct TOSDBlurRegion {
    bool Enabled = false;
    bool Rounded = false; // a rounded rectangle, else a plain one
    TRect Rect; // right and bottom exclusive, as the region calls take them
    Int32 Diameter = 0; // corner diameter of the rounded one
};

struct TOSDBlurInput {
    TRect BlurRect;
    Int32 BlurCorner = -1;
    bool BlurBehind = false;
    bool BorderOpaque = false;
    bool Animating = false; // a show or hide transition runs
    bool Loading = false; // a state block is being applied
};

TOSDBlurRegion OSDBlurRegion(const TOSDBlurInput& In);

// Level to display fraction and back, for a view mode, the visual gain G
// and the meter curve s >= 0. The oscilloscope and the vectorscope are
// linear; the spectrum and the meter bend by s and put level 1 at 0.8.
Single OSDLevelToDisplay(Single X, Int32 ViewMode, Single Gain, Single Curve);
Single OSDDisplayToLevel(Single Y, Int32 ViewMode, Single Gain, Single Curve);
