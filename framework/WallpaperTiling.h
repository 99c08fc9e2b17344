// portable: the piece arithmetic of the nine-patch wallpaper: where each
// piece of a bitmap with fixed border parts lands when the bitmap is tiled
// over a target, its middle repeated and its corners never stretched. Both
// wallpaper painters (device context and bitmap) draw the same pieces.
#pragma once

#include <algorithm>
#include <vector>

#include "BaseTypes.h"

namespace wallpaper {

// One run along one axis: target position, source position and length.
struct TSpan {
    Int32 Dest;
    Int32 Src;
    Int32 Len;
    bool operator==(const TSpan&) const = default;
};

// The runs along one axis for a bitmap of Size pixels with margins Lo and Hi,
// the bitmap's pixel 0 at Offset, a target of Extent pixels of which only
// the part below Limit is needed. The first run holds the bitmap from the
// offset up to its far margin, middle runs repeat until the far margin is
// reached exactly at the far edge. A target smaller than the margins gets
// no run of negative length, a bitmap without a middle part goes straight
// to the far margin, so the list always ends; runs are cut to the bitmap.
inline std::vector<TSpan> TileSpans(Int32 Size, Int32 Lo, Int32 Hi, Int32 Offset, Int32 Extent, Int32 Limit) {
    std::vector<TSpan> out;
    if (Size <= 0 || Extent <= 0) return out;
    Lo = std::clamp(Lo, 0, Size);
    Hi = std::clamp(Hi, 0, Size);
    const Int32 end = std::min(Limit, Extent);
    const Int32 farEdge = Extent - Hi; // where the far margin starts
    const Int32 middle = Size - Hi - Lo;
    auto add = [&](Int32 dest, Int32 src, Int32 len) {
        // Cut to the bitmap: an offset beyond the origin leaves a gap.
        if (src < 0) {
            dest -= src;
            len += src;
            src = 0;
        }
        len = std::min({len, Size - src, end - dest});
        if (len > 0 && dest < end) out.push_back({dest, src, len});
    };
    Int32 pos = 0;
    const Int32 first = std::max(0, std::min(Extent, Size + Offset) - Hi);
    add(0, -Offset, first);
    pos = first;
    while (pos < end) {
        if (pos < farEdge) {
            const Int32 len = std::min(farEdge - pos, middle);
            if (len <= 0) {
                pos = farEdge; // no middle part: the far margin follows
                continue;
            }
            add(pos, Lo, len);
            pos += len;
        } else {
            if (Hi <= 0) break;
            add(pos, Size - Hi, Hi);
            pos += Hi;
        }
    }
    return out;
}

// Runs over both axes, rows outside and columns inside.
template <class F>
void ForEachPiece(Int32 BW, Int32 BH, const TRect& Margins, TPoint Offset, Int32 W, Int32 H, Int32 XEnd, Int32 YEnd,
                  F&& Piece) {
    const auto cols = TileSpans(BW, Margins.Left, Margins.Right, Offset.X, W, XEnd);
    if (cols.empty()) return;
    const auto rows = TileSpans(BH, Margins.Top, Margins.Bottom, Offset.Y, H, YEnd);
    for (const TSpan& r : rows)
        for (const TSpan& c : cols) Piece(c.Dest, r.Dest, c.Src, r.Src, c.Len, r.Len);
}

} // namespace wallpaper
