/*
 * Keeps a position and an optional selection length within a range, maps them to a knob's pixels
 * and animates their changes. SetSpan stores the target at once; with smoothing, SmoothTick lets
 * the displayed values glide after it and reports the steps. KnobReleased turns the speed sampled
 * during a drag into inertia, whose ticks feed new positions back in, and otherwise springs back
 * or snaps to a page. FMin to FMax is the outer range with any elastic margins, FMoveMin to
 * FMoveMax the part where the position may rest. Changes of size or options go through
 * UpdateLayout, which sets the track before the knob.
 */
#include "CommonQuickControls_Scroller.h"

#include <algorithm>
#include <cmath>

#include "QuickAnimTimer.h"
#include "QuickControlHooks.h"
#include "QuickDispMetrics.h"

namespace {
constexpr Double MaxSelection = 2147483647.0;
// Inertia samples closer than this are not taken; a release this soon
// after the previous sample carries no speed.
constexpr Cardinal MinSampleGap = 24;

// NaN fails both comparisons and passes through, so callers have to catch it themselves.
Double Clamp(Double V, Double Lo, Double Hi) { return V < Lo ? Lo : (V > Hi ? Hi : V); }

// The default metrics can be null as well, which is why the helpers below fall back to unscaled
// values.
const TDispMetrics* Metrics(TControl* C) {
    const TDispMetrics* dm = GetDispMetrics(C);
    return dm ? dm : DefaultDispMetrics;
}
Int32 Scaled(TControl* C, Single X) {
    const TDispMetrics* dm = Metrics(C);
    return dm ? dm->ScaleInt(X) : Round(X);
}
Int32 LineW(TControl* C) {
    const TDispMetrics* dm = Metrics(C);
    return dm ? dm->LineWidth : 1;
}
} // namespace

TQuickScroller::TQuickScroller(TComponent* AOwner) : TQuickBorderedControl(AOwner) {
    SetColor(static_cast<TColor>(0xC0C0C0));
    SetupSmoother();
}

// The timer callbacks point to this object and must not outlive it.
TQuickScroller::~TQuickScroller() { RemoveAnimCallbacksOf(this); }

void TQuickScroller::BeforeDestruction() {
    SetLinkedScroller(nullptr);
    TQuickBorderedControl::BeforeDestruction();
}

void TQuickScroller::Notification(TComponent* AComponent, TOperation Operation) {
    TQuickBorderedControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FLinkedScroller) FLinkedScroller = nullptr;
}

void TQuickScroller::SetLinkedScroller(TQuickScroller* Value) {
    // A bar cannot be linked to itself. The free notification registered below lets Notification
    // clear the pointer if the partner is destroyed first.
    if (Value == this) Value = nullptr;
    if (Value == FLinkedScroller) return;
    if (FLinkedScroller) FLinkedScroller->RemoveFreeNotification(this);
    FLinkedScroller = Value;
    if (Value) Value->FreeNotification(this);
}

void TQuickScroller::Loaded() {
    TQuickBorderedControl::Loaded();
    // Layout is skipped during loading and made up for here, once the inherited call has ended the
    // loading state.
    UpdateLayout();
    FOptions |= nbPaint_Arrows | nbPaint_Handle;
}

// NaN keeps the current position. The upper limit leaves room for the selection: in 0 to 100 with
// length 20, 90 becomes 80. With nbEndless a value past one end goes to the other end exactly,
// however far it overshoots, so in 0 to 9 both 10 and 25 become 0.
Double TQuickScroller::ConstrainValue(Double V) const {
    if (std::isnan(V)) return FPosition;
    if (FOptions & nbInteger) V = std::nearbyint(V);
    const Double hi = FMax - FSelLength;
    if (V < FMin) return (FOptions & nbEndless) ? hi : FMin;
    if (V > hi) return (FOptions & nbEndless) ? FMin : hi;
    return V;
}

Int32 TQuickScroller::ValueToPixel(Double V) const {
    if (FMoveMax == FMoveMin) return FTrackStart;
    // Only the track minus the knob's share is travel. With track 200, reduction 50 and range 0 to
    // 300, the value 150 lies 75 pixels after the track start.
    const Double x = Double(FTrackLength - FKnobReduction) / (FMoveMax - FMoveMin) * (V - FMoveMin);
    // Round saturates; a value beyond any pixel stays at the track's ends.
    return std::isfinite(x) ? Round(Clamp(x, -1e9, 1e9)) + FTrackStart : FTrackStart;
}

Double TQuickScroller::PixelToValue(Int32 P) const {
    const Int32 den = FTrackLength - FKnobReduction;
    // A knob that fills the track leaves no pixel to move over.
    if (den <= 0) return FMoveMin;
    return Double(P - FTrackStart) * (FMoveMax - FMoveMin) / den + FMoveMin;
}

void TQuickScroller::SetPosition(Double Value) {
    FPosition = ConstrainValue(Value);
    // During an elastic overshoot the knob stays at the end of its travel while FPosition lies
    // beyond it.
    const Double K = Clamp(FPosition, FMoveMin, FMoveMax);
    const Int32 lw = LineW(this);
    Int32 kp;
    if (FOptions & nbCanSelect) {
        // Leaves three line widths at the end of the track, the least length a selection knob is
        // drawn with.
        kp = std::min(ValueToPixel(K), FTrackStart + FTrackLength - 3 * lw);
        FKnobLength = std::max(ValueToPixel(std::min(K + FSelLength, FMoveMax)) - kp, 3 * lw) + 2 * lw;
    } else {
        kp = ValueToPixel(K);
    }
    const Int32 old = FKnobPos;
    FKnobPos = kp - FTrackStart;
    if (old != FKnobPos && HandleAllocated()) Invalidate();
}

// Applies a position and a length, then decides between a jump and a glide and who reports it. NaN
// keeps the old position and a length that is not finite the old length.
void TQuickScroller::SetSpan(Double Value, Double Length, bool Notify, Int32 Flags) {
    if (std::isnan(Value)) Value = FPosition;
    if (!std::isfinite(Length)) Length = FSelLength;
    if (Flags & spKeepInside) {
        // Both ends are clamped separately, so a span reaching past the range is shortened rather
        // than moved.
        const Double E = Clamp(Value + Length, FMoveMin, FMoveMax);
        Value = Clamp(Value, FMoveMin, FMoveMax);
        Length = E - Value;
        if (!std::isfinite(Length)) Length = FSelLength;
    }
    const Double P0 = FPosition, L0 = FSelLength;
    // A selection longer than the range would leave no valid position.
    FSelLength = Clamp(Length, FSelMin, std::min(FSelMax, std::max(0.0, FMax - FMin)));
    // The length has to be stored first, because ConstrainValue subtracts it from the upper limit.
    SetPosition(Value);
    const bool posChanged = FPosition != P0, lenChanged = FSelLength != L0;
    if (posChanged || lenChanged) {
        // A change from elsewhere cancels running inertia. The inertia's own steps carry
        // spInertiaStep, without which each tick would stop itself.
        if (FInertiaTime != 0 && !(Flags & spInertiaStep)) {
            StopInertia();
            if (Flags & spTrackSpeed) {
                const Cardinal now = AnimTimerNowMs();
                if (!FHaveSample) {
                    FSpeedLast = FSpeedPrev = FPosition;
                    FSpeedLastTime = FSpeedPrevTime = now;
                    FHaveSample = true;
                } else if (now - FSpeedLastTime >= MinSampleGap) {
                    FSpeedPrev = FSpeedLast;
                    FSpeedPrevTime = FSpeedLastTime;
                    FSpeedLast = FPosition;
                    FSpeedLastTime = now;
                }
            }
        }
        // A negative smoothing time lets the length glide too. With zero or more, a change of
        // length ends the glide and everything jumps.
        if ((FSmoothingTime >= 0 && lenChanged) || !(Flags & spSmooth)) {
            StopSmoothing(false);
        } else if (FSmoothingTime != 0 && (posChanged || FSmoothingTime < 0) && SmoothingFactor > 0) {
            // A glide already running keeps its filter state and simply heads for the new
            // FPosition. A new one starts from the old position.
            if (!FSmoothOn) {
                SetupSmoother();
                FDispPos = P0;
                FPosState.Init(P0);
                if (FSmoothingTime < 0) {
                    FDispLen = L0;
                    FLenState.Init(L0);
                }
                FSmoothOn = true;
                AddAnimCallback(AnimMethod<&TQuickScroller::SmoothTick>(this), true);
            }
            Notify = false; // the tick reports the changes
        }
        if ((FOptions & nbUpdateOnChange) && HandleAllocated()) Update();
        if (Notify) OnChange(this);
    }
    // Runs even if the value did not change, since the release still has to end the drag.
    if (Flags & spRelease) KnobReleased();
}

void TQuickScroller::SetSelection(Double A, Double B, bool Notify, Int32 Flags) {
    const Double saved = FSelLength;
    // With a zero length both ends can reach FMax. In 0 to 100, a selection from 90 to 130 becomes
    // 90 to 100.
    FSelLength = 0;
    A = ConstrainValue(A);
    B = ConstrainValue(B);
    if (A > B) std::swap(A, B);
    Double L = B - A;
    if (L < FSelMin) {
        L = FSelMin;
        // A selection that is too short grows around its middle. With a minimum of 10, 50 to 52
        // becomes 46 to 56.
        A = (A + B) * 0.5 - L * 0.5;
    }
    FSelLength = std::min(L, std::max(0.0, FMax - FMin));
    A = ConstrainValue(A);
    // The old length is put back so that SetSpan can tell whether it changed.
    FSelLength = saved;
    SetSpan(A, L, Notify, Flags);
}

void TQuickScroller::SetSelLength(Double V) {
    if (std::isnan(V)) return;
    SetSelection(FPosition, FPosition + V, true, spSmooth);
}

void TQuickScroller::SetSelMin(Double V) {
    if (!std::isfinite(V)) return;
    // Without nbCanSelect the minimum is zero. During loading the value is kept, as the options
    // may be set later.
    if (!(FOptions & nbCanSelect) && !InState(csLoading)) V = 0;
    FSelMin = Clamp(V, 0, std::max(0.0, FMax - FMin));
    SetSelection(FPosition, FPosition + FSelLength, false, 0);
}

void TQuickScroller::SetRangeEx(Double AMin, Double AMax, Double ASelMin) {
    if (!std::isfinite(AMin) || !std::isfinite(AMax)) return;
    if (!(FOptions & nbCanSelect) || !std::isfinite(ASelMin) || ASelMin < 0) ASelMin = 0;
    FSelMin = ASelMin;
    FMin = AMin;
    // A reversed range collapses to its start, so 10 to 5 becomes 10 to 10.
    FMax = std::max(AMax, AMin + ASelMin);
    // Set before the margins are added, so the resting range stays as requested. At scale 1 an
    // elastic 0 to 500 gets outer limits of -300 and 800.
    SetMoveRange(AMin, FMax);
    if ((FOptions & nbAutoElastic) && FMax > FMin && FancyAnimations > 0) {
        const Int32 M = Scaled(this, 300);
        FMin -= M;
        FMax += M;
    }
    // A glide under way restarts its filter from a displayed value inside the new range.
    if (FSmoothOn) {
        FDispPos = Clamp(FDispPos, FMin, FMax);
        FPosState.Init(FDispPos);
        if (FDispLen != NotSmoothed) {
            FDispLen = Clamp(FDispLen, 0, std::max(0.0, FMax - FMin));
            FLenState.Init(FDispLen);
        }
    }
    SetEnabled(FMax > FMin);
}

void TQuickScroller::SetMoveRange(Double AMin, Double AMax) {
    if (std::isnan(AMin) || std::isnan(AMax)) return;
    FMoveMin = Clamp(AMin, FMin, FMax);
    FMoveMax = Clamp(AMax, FMoveMin, FMax);
    SetSelection(FPosition, FPosition + FSelLength, false, 0);
    UpdateKnobSize();
}

void TQuickScroller::SetLineSize(Double V) {
    if (std::isfinite(V) && V > 0) FLineSize = V;
}

void TQuickScroller::SetPageSize(Double V) {
    if (std::isfinite(V) && V > 0) FPageSize = V;
}

void TQuickScroller::SetupSmoother() {
    // The time expressed in frames. A smoothing time of 350 with factor 256 and frame interval 10
    // gives 35.
    const Double t = std::abs(Double(FSmoothingTime)) * SmoothingFactor / (std::max(FrameInterval, 1) * 256.0);
    if (t == FSmootherTime) return;
    FSmootherTime = t;
    FSmoother.Setup(3, t, 0.999);
}

void TQuickScroller::SetSmoothingTime(Int32 V) {
    // Stopped before the change, because the sign of the time decides whether a running glide
    // includes the length.
    StopSmoothing(true);
    FSmoothingTime = V;
    SetupSmoother();
}

void TQuickScroller::SmoothTick() {
    const Double P0 = FDispPos, L0 = FDispLen;
    const bool smoothLen = FDispLen != NotSmoothed;
    // One filter step per elapsed tick, so a late frame catches up.
    for (Int32 n = AnimTimerElapsedTicks(); n > 0; --n) {
        FDispPos = FSmoother.Process(FPosState, FPosition);
        if (smoothLen) FDispLen = FSmoother.Process(FLenState, FSelLength);
    }
    const Double thr = StopThreshold();
    // Without a timer there are no frames to glide over.
    if (!AnimTimer || (std::abs(FDispPos - FPosition) <= thr && (!smoothLen || std::abs(FDispLen - FSelLength) <= thr)))
        StopSmoothing(false);
    if (HandleAllocated()) Invalidate();
    // Also reports the final step, which is why the stop above is silent: it resets FDispPos, so
    // the comparison sees a change. A glide of the position alone reports on every tick.
    if (!smoothLen || FDispPos != P0 || FDispLen != L0) OnChange(this);
}

void TQuickScroller::StopSmoothing(bool Notify) {
    if (!FSmoothOn) return;
    RemoveAnimCallback(AnimMethod<&TQuickScroller::SmoothTick>(this));
    // Compared before the fields are reset. The notification comes after, so a handler already
    // reads the final position.
    const bool differed = FDispPos != FPosition || (FDispLen != NotSmoothed && FDispLen != FSelLength);
    FSmoothOn = false;
    FDispPos = FDispLen = NotSmoothed;
    if (Notify && differed) OnChange(this);
}

Double TQuickScroller::GetDisplayPosition() const {
    Double R = FSmoothOn ? Clamp(FDispPos, FMin, FMax) : FPosition;
    // An overshoot is compressed by an arc tangent that starts at half speed and flattens out.
    // With a margin of 300, 100 beyond the end shows as about 35 and the full 300 as about 50.
    if (FOptions & nbElastic) {
        if (R < FMoveMin && FMoveMin - FMin > 0) {
            const Double m = FMoveMin - FMin;
            R = FMoveMin - std::atan(4 * (FMoveMin - R) / m) * 0.125 * m;
        } else if (R > FMoveMax && FMax - FMoveMax > 0) {
            const Double m = FMax - FMoveMax;
            R = FMoveMax - std::atan(4 * (FMoveMax - R) / m) * 0.125 * m;
        }
    }
    return R;
}

void TQuickScroller::SetInertiaTime(Int32 V) {
    StopInertia();
    FInertiaTime = V;
}

void TQuickScroller::StopInertia() {
    if (!FInertiaOn) return;
    RemoveAnimCallback(AnimMethod<&TQuickScroller::InertiaTick>(this));
    // Cleared before SnapBack, whose position change comes back through SetSpan to this method and
    // must find nothing left to stop.
    FInertiaOn = false;
    FHaveSample = false;
    SnapBack();
}

void TQuickScroller::KnobReleased() {
    OnRelease(this);
    if (FInertiaTime != 0 && FancyAnimations > 0) {
        Double speed = 0;
        if (FHaveSample) {
            const Cardinal D = AnimTimerNowMs() - FSpeedPrevTime;
            if (D >= MinSampleGap) {
                // Up to 50 ms the divisor is the true time. At 100 ms X is 50, becomes (6 * 6 - 1)
                // * 10 = 350, and the movement is divided by 400 instead of 100.
                Double X = Double(D) - 50;
                // A pause before the release weakens the throw quickly.
                if (X > 0) X = ((0.1 * X + 1) * (0.1 * X + 1) - 1) * 10;
                speed = (FPosition - FSpeedPrev) / (X + 50) * FrameInterval;
            }
        }
        FHaveSample = false;
        // During a drag this field holds a sampled position, from here on the speed per frame. The
        // sample flag is cleared above so that the two are not mixed up.
        FSpeedLast = std::isfinite(speed) ? speed : 0;
        if (std::abs(FSpeedLast) > StopThreshold()) {
            FInertiaOn = true;
            AddAnimCallback(AnimMethod<&TQuickScroller::InertiaTick>(this), true);
        } else {
            SnapBack();
        }
    } else {
        SnapBack();
    }
    SnapToPage();
}

void TQuickScroller::InertiaTick() {
    if (!FInertiaOn) return;
    Int32 T = FInertiaTime;
    // Beyond the resting range the speed decays at least as fast as with a time of 250, which
    // keeps the overshoot short.
    if (FPosition < FMoveMin || FPosition > FMoveMax) T = std::min(T, 250);
    FSpeedLast *= AnimTimerDecay(T);
    SetPositionEx(FPosition + FSpeedLast, true, spSmooth | spInertiaStep);
    if (!AnimTimer || std::abs(FSpeedLast) < StopThreshold()) {
        // Stopping also springs back from an overshoot, so the page is chosen from a position
        // inside the range.
        StopInertia();
        SnapToPage();
    }
}

void TQuickScroller::SnapBack() {
    if ((FOptions & nbElastic) && (FPosition < FMoveMin || FPosition > FMoveMax))
        SetPositionEx(FPosition < FMoveMin ? FMoveMin : FMoveMax, true, spSmooth);
}

void TQuickScroller::SnapToPage() {
    // Moves to the nearest page start: with pages of 200, position 310 goes to 400. spInertiaStep
    // keeps SetSpan from cancelling inertia that has just begun.
    if ((FOptions & (nbPages | nbSnapToPage)) && FPageSize > 0)
        SetPositionEx(std::nearbyint(FPosition / FPageSize) * FPageSize, true, spSmooth | spInertiaStep);
}

void TQuickScroller::SetOptions(TNumBarOptions V) {
    FOptions = V;
    if (V & nbCanSelect) {
        FSelMax = MaxSelection;
    } else {
        // A length left from before is cut to zero by the next SetSpan.
        FSelMin = 0;
        FSelMax = 0;
    }
    UpdateLayout();
}

void TQuickScroller::SetOrientation(TTrackBarOrientation V) {
    if (V == FOrientation) return;
    FOrientation = V;
    UpdateLayout();
}

void TQuickScroller::SetArrowsWidth(Int32 V) {
    FArrowsWidth = std::max(V, 0);
    UpdateLayout();
}

void TQuickScroller::UpdateLayout() {
    if (InState(csLoading)) return;
    const TRect r = GetClientRect();
    // W runs along the bar and H across it, so the rest works for both orientations.
    const Int32 W = std::max(FOrientation == trHorizontal ? r.Width() : r.Height(), 0);
    const Int32 H = std::max(FOrientation == trHorizontal ? r.Height() : r.Width(), 0);
    const Int32 lw = LineW(this);
    Int64 B = 0;
    if (FOptions & nbPages) {
        FPageTabWidth = H;
        // A square tab per page, counting the one at zero. With FMax 600, page size 200 and H 17
        // there are 4 tabs in 68 pixels, and a 300 pixel bar leaves 116 for each arrow.
        const Int64 pages = Round64(FMax / FPageSize) + 1;
        B = std::clamp<Int64>(pages * H, 0, 1 << 30);
        // Page tabs wider than the bar leave no room for arrows.
        FArrowsWidth = std::max<Int32>(Int32((W - B) >> 1), 0);
    } else if (FOptions & nbArrowsOnly) {
        FArrowsWidth = (W + lw) >> 1;
    }
    FTrackStart = lw;
    FTrackLength = std::max<Int32>((FOptions & nbPages) ? Int32(B) : W - 2 * FTrackStart, 0);
    // Needs the new track. UpdateKnobSize then places the knob again, as its length changes the
    // travel.
    SetPosition(FPosition);
    UpdateKnobSize();
}

void TQuickScroller::UpdateKnobSize() {
    const Int32 a = 2 * LineW(this);
    const Int64 full = Int64(a) + FTrackLength;
    if (FOptions & nbCanSelect) {
        // A selection knob gets its length from the selection in SetPosition, so the whole track
        // maps to values.
        FKnobReduction = 0;
        FKnobVisible = true;
    } else {
        Int64 L, m;
        if (FOptions & nbPages) {
            L = FPageTabWidth;
            m = 0;
        } else {
            const Double span = FMoveMax - FMoveMin;
            // With a full length of 300, line width 1 and span 120 the knob is 180 long. The
            // travel is then 298 - 178 = 120, one pixel per unit. Without the flag the knob takes
            // a share: a span of 9 gives 300 / 10 = 30.
            L = (FOptions & nb1To1KnobWidth) ? full - Round64(span) : Round64(Double(full) / (span + 1));
            // The minimum length at scale 1 is 22, less on short bars: a full length of 24 gives
            // 16. It does not go below 11.
            m = (FOptions & nbReversed) ? 0
                                        : std::max<Int64>(Scaled(this, 11),
                                                          std::min<Int64>(Round64(Double(full) * 2 / 3), Scaled(this, 22)));
        }
        Int32 K = Int32(std::clamp<Int64>(std::max(L, m), 0, full));
        OnSetKnobWidth(this, K);
        // The handler may have set any length, so it is limited again.
        K = std::clamp<Int32>(K, 0, Int32(full));
        if (FOptions & nbSnapKnobWidth) {
            const Int32 s = std::max(Scaled(this, 3), 1);
            // Makes knob plus two line widths a multiple of the step. With step 3 and a = 2, 20
            // becomes 3 * 7 - 2 = 19.
            K = s * ((a + K) / s) - a;
        }
        FKnobReduction = K - a;
        FKnobLength = K;
        FKnobVisible = Enabled() && m < FTrackLength;
    }
    // The travel has changed, so the knob's pixel is computed again, without a notification.
    // spSmooth lets a glide under way go on.
    SetPositionEx(FPosition, false, spSmooth);
}

// Whole numbers and no selection, whatever the caller passes.
void TNumBar::SetOptions(TNumBarOptions V) { TQuickScroller::SetOptions((V | nbInteger) & ~TNumBarOptions(nbCanSelect)); }

// Rounded as well, so that callers get whole numbers even in the middle of a glide.
Double TNumBar::GetDisplayPosition() const { return Round(TQuickScroller::GetDisplayPosition()); }

TQuickScrollBoxScroller::TQuickScrollBoxScroller(TComponent* AOwner) : TNumBar(AOwner) {
    Touch()->SetParentTabletOptions(false);
    Touch()->SetTabletOptions(toTouchUIForceOff | toFlickFallbackKeys);
}

void TQuickScrollBoxScroller::Dispatch(TMessage& M) {
    // A panel's scroll bar offers no menu, and the parent's must not open
    // over it either.
    if (M.Msg == WM_CONTEXTMENU) return;
    TNumBar::Dispatch(M);
}
