// The vector wheel base: the ruler of big and small ticks, pauses taken
// from it, and the rail colour that follows the parent's background.
#include <algorithm>
#include <cmath>

#include "AllTools.h"
#include "CommonQuickControls.h"

// Turns step counts into a table of ticks placed from 0 to 1 and, by option, hands the values
// under those ticks to the wheel as pauses. A change of steps runs BuildRuler, which ends in
// UpdateRulerPauses and from there may reach AddRulerPauses, SetPauses and UpdateLayout. Apart
// from that, a parent colour change replaces the rail colour while vwAutoRailColor is set.
TBaseVectorWheel::TBaseVectorWheel(TComponent* AOwner) : TCustomWheel(AOwner) {}

void TBaseVectorWheel::Dispatch(TMessage& M) {
    if (M.Msg == CM_PARENTCOLORCHANGED) {
        CMParentColorChanged(M);
        return;
    }
    TCustomWheel::Dispatch(M);
}

Cardinal ShiftByLuminance(Cardinal C, Int64 K) {
    // The weights add up to 65536, so l is the brightness 0 to 255 times 65536, and the division
    // leaves brightness * K / 256. With K = -8 white gives about -7.97 and black 0.
    const Int64 l = 19595LL * (C & 0xFF) + 38470LL * ((C >> 8) & 0xFF) + 7471LL * ((C >> 16) & 0xFF);
    return ColorAdd(C, static_cast<Int32>(MulDiv64(l, K, 16777216)));
}

void TBaseVectorWheel::CMParentColorChanged(TMessage& M) {
    TCustomWheel::Dispatch(M);
    if (!(FVectorOptions & vwAutoRailColor)) return;
    // Darker by 0 to 7 steps, more on brighter backgrounds.
    SetRailColor(static_cast<TColor>(ShiftByLuminance(static_cast<Cardinal>(GetParentBackColor(this)), -8)));
}

void TBaseVectorWheel::SetVectorOptions(TVectorWheelOptions Value) {
    if (Value == FVectorOptions) return;
    const bool autoOn = (Value & vwAutoRailColor) && !(FVectorOptions & vwAutoRailColor);
    // Must be stored before Perform, since the handler tests FVectorOptions and would return early
    // on the old value.
    FVectorOptions = Value;
    // Switching the automatic colour on takes the parent's colour at once.
    if (autoOn && Parent()) Perform(CM_PARENTCOLORCHANGED, 0, 0);
    Invalidate();
}

void TBaseVectorWheel::Resize() {
    TCustomWheel::Resize();
    UpdateLayout();
}

void TBaseVectorWheel::SetPauses(const std::vector<Int32>& Values) {
    TCustomWheel::SetPauses(Values);
    UpdateLayout();
}

void TBaseVectorWheel::SetRailColor(TColor Value) {
    FRailColor = Value;
    Invalidate();
}

void TBaseVectorWheel::SetRailRingColor(TColor Value) {
    FRailRingColor = Value;
    Invalidate();
}

void TBaseVectorWheel::SetRulerSteps(Int32 Index, Int32 Value) {
    if (Index == 0) FRulerBigSteps = Value;
    else FRulerSmallSteps = Value;
    BuildRuler(FRulerBigSteps, FRulerSmallSteps, 0);
}

void TBaseVectorWheel::BuildRuler(Int32 Big, Int32 Small, Cardinal Shape) {
    FRuler.clear();
    if (Big >= 1 || Small >= 1) {
        // Step counts beyond any drawable ruler are cut, so a stored value
        // cannot ask for a huge table.
        const Int64 s = std::clamp<Int64>(Small, 1, 4096);
        // Big 4 and Small 5 give 20 intervals and 21 ticks, of which 0, 5, 10, 15 and 20 are big.
        // A count below 1 acts as 1 here, so n cannot be 0.
        const Int64 count = s * std::clamp<Int64>(Big, 1, 4096);
        FRuler.resize(static_cast<size_t>(std::min<Int64>(count, 65536) + 1));
        const Int64 n = static_cast<Int64>(FRuler.size()) - 1;
        for (Int64 i = 0; i <= n; ++i) {
            TRulerStep& t = FRuler[static_cast<size_t>(i)];
            t.Pos = static_cast<Single>(Double(i) / Double(n));
            // The sign marks a big tick. The shape factors below stay between 0.1 and 1, so they
            // shorten a tick without losing its mark.
            t.Len = (Big >= 1 && i % s == 0) ? -1.0f : 1.0f;
            if (Shape & 1) t.Len *= std::fabs(t.Pos) * 0.9f + 0.1f;
            if (Shape & 2) t.Len *= std::fabs(2 * t.Pos - 1) * 0.9f + 0.1f;
        }
    }
    UpdateRulerPauses();
}

void TBaseVectorWheel::AddRulerPauses(Single Threshold) {
    std::vector<Int32> pauses;
    const bool endless = (FOptions & wwEndless) != 0;
    const Int64 span = RangeTop() - FMin;
    for (TRulerStep& t : FRuler) {
        if (!(t.Len < Threshold)) continue;
        const Int64 v = FMin + Round64(Double(t.Pos) * Double(span));
        t.Pos = static_cast<Single>(Double(v - FMin) * FRangeInvW);
        // The range's end is no pause, and its start is one only on an endless wheel.
        if ((v > FMin || endless) && v < FMax) pauses.push_back(static_cast<Int32>(v));
    }
    SetPauses(pauses);
}

// Threshold 0 picks the negative lengths, the big ticks; 1000 picks every tick, as no length
// exceeds 1.
void TBaseVectorWheel::UpdateRulerPauses() {
    if (FOptions & wwRulerPauses) AddRulerPauses(0);
    if (FOptions & wwRulerPauses_Small) AddRulerPauses(1000);
    Invalidate();
}
