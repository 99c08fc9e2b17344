// Small rectangle helpers shared by the units of the quick control model.
#pragma once

#include <algorithm>
#include <cstdint>

#include "BaseTypes.h"

class TQuickFont;
class TFont;
class TControl;

namespace quickdetail {
inline Int32 SatAdd(Int32 A, Int32 B) {
    const std::int64_t s = std::int64_t(A) + B;
    return static_cast<Int32>(std::clamp<std::int64_t>(s, INT32_MIN, INT32_MAX));
}

// R moved by (DX, DY); the huge rectangle of a whole-control invalidation
// stays in range instead of wrapping.
inline TRect Offset(const TRect& R, Int32 DX, Int32 DY) {
    return TRect{SatAdd(R.Left, DX), SatAdd(R.Top, DY), SatAdd(R.Right, DX), SatAdd(R.Bottom, DY)};
}

inline TRect Intersect(const TRect& A, const TRect& B) {
    TRect r{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
            std::min(A.Bottom, B.Bottom)};
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}

inline bool Empty(const TRect& R) { return R.Left >= R.Right || R.Top >= R.Bottom; }

inline bool Overlaps(const TRect& A, const TRect& B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// One step of the disabled fade; True when it has reached its end state.
bool DisabledFadeAdvance(Single& Level);
// The paint alpha of a disabled level: 256 enabled, 100 disabled.
Int32 DisabledAlpha(Single Level);
// The font's size times M / D, kept within 1..1000.
void ScaleQuickFont(TQuickFont* Font, Int32 M, Int32 D);
// With toFlickFallbackKeys the control takes no interactive gestures.
bool FlickFallbackTouch(TControl* Control);
void SyncQuickFontWithVcl(TQuickFont* QF, TFont* F);
// The parent's quick font that a control with ParentFont follows; nil when
// it follows none.
TQuickFont* FollowedQuickFont(TControl* Control);
// The end of loading for a control's quick font: it follows its parent or
// takes over the platform font.
void LoadedQuickFont(TControl* Control, TQuickFont* Font);
} // namespace quickdetail
