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
