// portable: the solid-colour span composites of the vector renderer, with SSE2 and AVX2 paths.
#pragma once

#include "BaseTypes.h"

namespace agg {

// Source-over of one premultiplied colour (bytes blue, green, red, alpha) into
// premultiplied pixels, at coverage k (0..256) per pixel: every byte becomes
//   s = (colour byte * k + 128) >> 8,
//   d = min(255, s + round(d * (255 - s alpha) / 255)).
// Coverage 0 leaves the pixel as it was; so does a colour that scales to 0.
struct TSpanProcs {
    // Count pixels, coverage Cov[i] for pixel i.
    void (*BlendCovered)(Cardinal* Dst, int Count, Cardinal Color, const Word* Cov);
    // Count pixels at one coverage K.
    void (*BlendRun)(Cardinal* Dst, int Count, Cardinal Color, int K);
    // Count pixels set to Value.
    void (*Fill)(Cardinal* Dst, int Count, Cardinal Value);
};

// The paths by instruction set: SSE2 (every x64 processor) and AVX2 (nil
// where the processor or the system lacks it). Both give the same pixels.
const TSpanProcs& SpanProcsSSE2();
const TSpanProcs* SpanProcsAVX2();
// The widest path this processor runs, chosen once.
const TSpanProcs& SpanProcs();

} // namespace agg
