// The look of the fader the slider tests and benchmark take as their
// example: gauge rail, filled ruler with pauses, pinched handle, between
// -120 and 120. Call it between BeginLoading and EndLoading.
#pragma once

#include "CommonQuickControls_Slider.h"

inline void ApplyExampleFaderLook(TVectorSlider* F) {
    F->SetOptions(wwAutoSize | wwCentered | wwRulerPauses | wwSmoothing | wwSliderIncMode);
    F->SetMin(-120);
    F->SetMax(120);
    F->SetRulerSmallSteps(0);
    F->SetRulerBigSteps(4);
    F->SetHandleSize(27);
    F->HandleSizeAspect = 0.75f;
    F->HandlePinch = 0.15f;
    F->HandleMiddle = 0.72f;
    F->HandleBorder = 0.05f;
    F->HandleCornerSize = 0.1f;
    F->ShadowSize = 0.1f;
    F->RailStyle = VSR_Gauge;
    F->RulerStyle = VSRU_InterFill;
    F->PauseStepStyle = VSPS_Ruler;
}
