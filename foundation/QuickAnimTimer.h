// The client of the shared animation timer of the font-cache library: the
// per-frame methods of fades, slides, value smoothing and the visualisation.
#pragma once

#include "BaseTypes.h"
#include "glyphvault/GlyphVaultApi.h"

using glyphvault::ISharedAnimTimer;
using TAnimMethod = glyphvault::TGVMethod;

// The timer, acquired on the first registration; nil before, and for good
// when the font-cache library is missing.
extern ISharedAnimTimer* AnimTimer;
// The last interval given to SetAnimFrameInterval, ms.
extern Int32 FrameInterval;

// A per-frame method: AnimMethod<&TMyControl::AnimTick>(this). Two made
// from the same member and object are the same method.
template <auto Member, class C> TAnimMethod AnimMethod(C* Object) {
    return TAnimMethod{[](void* data) { (static_cast<C*>(data)->*Member)(); }, Object};
}

void EnsureSharedAnimTimer();
// True when the timer took the method (or had it already). With CallNow a
// method that was not registered before is called once at once, also when
// there is no timer.
bool AddAnimCallback(const TAnimMethod& Method, bool CallNow);
bool RemoveAnimCallback(const TAnimMethod& Method);
bool RemoveAnimCallbacksOf(void* Object);
void SetAnimFrameInterval(Int32 Ms);
// Periods and milliseconds since the previous tick, as seen in a per-frame
// method; 0 when there is no timer.
Int32 AnimTimerElapsedTicks();
Int32 AnimTimerElapsedMs();
// The fraction left after this frame of a decay that falls to 1 % in
// TimeToOnePercent ms; 0 for a time below 1.
Double AnimTimerDecay(Int32 TimeToOnePercent);
// The millisecond clock that per-frame methods time gestures with; tests
// replace it to set the times.
extern Cardinal (*AnimTimerClock)();
inline Cardinal AnimTimerNowMs() { return AnimTimerClock(); }
void ReleaseSharedAnimTimer();

void QuickAnimTimerInit();
void QuickAnimTimerDone();
