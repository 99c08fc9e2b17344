/*
 * Connects per-frame methods to one shared timer and computes how far smoothed values move in a
 * frame. The timer is acquired on the first AddAnimCallback; without it, queries return 0 or
 * false. SetAnimFrameInterval keeps the interval and the smoothing coefficient in step.
 */
#include "QuickAnimTimer.h"

#include <cmath>
#include <cstdlib>

#include <windows.h>

#include "FrameTiming.h"
#include "QuickControlHooks.h"
#include "QuickFont.h"

ISharedAnimTimer* AnimTimer = nullptr;
Int32 FrameInterval = 16;
// The tick count wraps after about 49.7 days, so times should be compared by unsigned subtraction.
Cardinal (*AnimTimerClock)() = [] { return static_cast<Cardinal>(::GetTickCount()); };

namespace {
constexpr double LnOnePercentValue = -4.605170185988091; // ln(0.01)
}

void EnsureSharedAnimTimer() {
    if (!AnimTimer && AcquireSharedAnimTimer) AnimTimer = AcquireSharedAnimTimer();
}

bool AddAnimCallback(const TAnimMethod& Method, bool CallNow) {
    EnsureSharedAnimTimer();
    TAnimMethod m = Method; // the timer copies it; our copy outlives the call
    const Int32 r = AnimTimer ? AnimTimer->AddTick(&m) : 0;
    // A result of 2 means the method was already registered, so it is not called again here.
    if (CallNow && r != 2 && m.Code) m.Code(m.Data);
    return r != 0;
}

bool RemoveAnimCallback(const TAnimMethod& Method) {
    if (!AnimTimer) return false;
    TAnimMethod m = Method;
    return AnimTimer->RemoveTick(&m);
}

bool RemoveAnimCallbacksOf(void* Object) { return AnimTimer ? AnimTimer->RemoveObject(Object) : false; }

void SetAnimFrameInterval(Int32 Ms) {
    FrameInterval = Ms;
    if (AnimTimer) AnimTimer->SetInterval(Ms);
    // With 16 ms and a factor of 128, 1 % remains after 137.5 ms, giving about 0.415 per frame.
    if (SmoothingFactor > 0)
        AnimSmoothingCoef = static_cast<Single>(1.0 - std::exp(LnOnePercentValue * double(FrameInterval) /
                                                               (double(SmoothingFactor) * 1.07421875)));
    else
        AnimSmoothingCoef = 1.0f;
}

Int32 AnimTimerElapsedTicks() { return AnimTimer ? AnimTimer->GetElapsedPeriods() : 0; }
Int32 AnimTimerElapsedMs() { return AnimTimer ? AnimTimer->GetElapsedMs() : 0; }

Double AnimTimerDecay(Int32 TimeToOnePercent) {
    if (TimeToOnePercent < 1) return 0;
    // Half the time leaves a tenth: 50 ms elapsed of 100 gives 0.1.
    return std::exp(LnOnePercentValue * double(AnimTimerElapsedMs()) / double(TimeToOnePercent));
}

void ReleaseSharedAnimTimer() {
    if (AnimTimer) AnimTimer->Release();
    AnimTimer = nullptr;
}

// An estimated interval comes back negative, hence the absolute value.
void QuickAnimTimerInit() { SetAnimFrameInterval(std::abs(GetFrameInterval(0))); }
void QuickAnimTimerDone() { ReleaseSharedAnimTimer(); }
