// The visualisation window's static layer, drawn from the layout and the
// colours the window reads from its editor: the bevel band around the
// frame, the border and background, and the punched pattern. GUI thread.
#pragma once

#include "DIB.h"
#include "SynthOSDLayout.h"

// A colour target as the window uses it: the computed colour (premultiplied,
// blue low) and the object opacity 0..256.
struct TOSDTarget {
    TPixel Color = 0;
    Int32 Opacity = 0;
};

struct TOSDFrameInput {
    TOSDLayout Layout;
    Int32 Margin = 0;
    bool Background = true;
    Single BevelSize = 0; // pixels; the bevel band is its ceiling wide
    bool BevelGlow = false;
    Int32 PunchSize = 0; // signed: negative for rounded punches
    Int32 DragFactor = 256; // 192 while the window is dragged
    TOSDTarget Back, Punches, Border, BevelTop, BevelBottom;
};

// Fills Back (sized to the static layer) with transparency, then draws the
// bevel, frame and punches. Temp is scratch. Back's clip is left at the
// inner rectangle when there is a bevel band, so later layers stay off it.
void OSDRenderFrame(TDIB* Back, TDIB* Temp, const TOSDFrameInput& In, const TDispMetrics& M);

// ---- meter bars
// The meter's five gradient colours, -INF dB, -6 dB, -0 dB, +0 dB, +6 dB:
// the colour steps from the third to the fourth at exactly 0 dB.
TPixel OSDMeterColor(Double Level, const TPixel (&Slots)[5]);

struct TOSDMeterBars {
    Int32 BarWidth = 0; // 0 or less: no bars
    Int32 ViewLeft = 0; // moved right in the wide layout
    Int32 X0 = 0; // left of the scale column
    bool Wide = false; // the scale stands beside the bars, else across them
};
TOSDMeterBars OSDMeterBars(const TRect& View, const TRect& Inner, Int32 Margin, bool Background, const TDispMetrics& M);

// The lit picture of one bar, BarWidth x H, into the left part of Meter
// (which must be at least that size): each row coloured for its level,
// with shaded edges.
void OSDRenderMeterBar(TDIB* Meter, Int32 BarWidth, Int32 H, Single Gain, Single Curve, const TPixel (&Slots)[5],
                       const TDispMetrics& M);
