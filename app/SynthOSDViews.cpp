// The visualisation window's views.
#include "SynthOSDViews.h"

#include <algorithm>

void OSDPaintMeterBar(TDIB* Back, TDIB* Meter, Int32 Channel, Int32 BarWidth, Int32 X, Int32 ViewTop, Single Level,
                      Single Hold, Int32 HoldRows) {
    if (!Meter || BarWidth <= 0) return;
    const Int32 h = Meter->GetHeight();
    // Levels above the bar's top (loud signals, high gain) stay at the top.
    Int32 f = std::clamp(h - Round(static_cast<Double>(Level) * h), 0, h);
    const Int32 g = std::clamp(h - Round(static_cast<Double>(Hold) * h), 0, h);
    const Int32 left = Channel * BarWidth;
    if (g < f - 2)
        Meter->CopyRectTo(Back, X, ViewTop + g, MakeRect(left, g, left + BarWidth, std::min(g + HoldRows, h)));
    else
        f = std::min(f, g);
    if (f < h) Meter->CopyRectTo(Back, X, ViewTop + f, MakeRect(left, f, left + BarWidth, h));
}
