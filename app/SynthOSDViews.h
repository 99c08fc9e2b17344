// The moving parts of the visualisation window drawn over the static layer
// on every paint. GUI thread.
#pragma once

#include "DIB.h"

// One meter bar: rows of that channel's half of the pre-lit Meter picture
// copied into Back at (X, ViewTop). Level and Hold are fractions of the bar
// height; a hold more than two rows above the bar top is drawn as a line of
// HoldRows rows, a nearer one extends the bar.
void OSDPaintMeterBar(TDIB* Back, TDIB* Meter, Int32 Channel, Int32 BarWidth, Int32 X, Int32 ViewTop, Single Level,
                      Single Hold, Int32 HoldRows);
