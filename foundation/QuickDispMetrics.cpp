// portable: display scales.
#include "QuickDispMetrics.h"

TDispMetrics* DefaultDispMetrics = nullptr;
TDispMetrics* MainDispMetrics = nullptr;
TDispMetrics* PopupDispMetrics = nullptr;
TDispMetrics* ToolbarDispMetrics = nullptr;
TDispMetrics* RoundedDispMetrics = nullptr;

Int32 MonitorPPI = 0;
Int32 CursorsPPI = 0;
Int32 PPIFlags = 1;
Int32 TrueTwoPixels = 2;

// Clamps first, then rounds the scale to its step and derives PPI from the result: 110 gives
// 1.146, so Scale 1.25 and PPI 120; 210 gives 2.19, so Scale 2 and PPI 192. The true values skip
// both steps.
void TDispMetrics::SetPPI(Int32 NewPPI, Int32 NewTruePPI) {
    const Int32 ppi = NewPPI < 96 ? 96 : NewPPI > 384 ? 384 : NewPPI;
    Single s = static_cast<Single>(ppi) / 96.0f;
    s = s < 2 ? Round(s * 4.0) * 0.25f : Round(s * 2.0) * 0.5f;
    Scale = s;
    PPI = Round(static_cast<Double>(s) * 96.0);
    InvScale = 1.0f / s;
    TruePPI = NewTruePPI;
    TrueScale = static_cast<Single>(NewTruePPI) / 96.0f;
    Single w = 1;
    // With bit 0 of PPIFlags clear, lines grow at half the scale but never below 1: scale 3 gives
    // 1.5.
    if (PPI != 96) w = (PPIFlags & 1) ? s : (s * 0.5f > 1 ? s * 0.5f : 1);
    SetLineScale(w);
    IntScale = FloorDM(s);
    TrueTwoPixels = FloorDM(2.0 * TrueScale);
}

void TDispMetrics::SetLineScale(Single W) {
    LineWidth = FloorDM(W);
    // Just over half the line width, at least one pixel: 4 gives 2, and 1 gives 0, raised to 1.
    const Int32 fine = FloorDM(static_cast<Double>(W) * 0.55);
    FineLineWidth = fine > 1 ? fine : 1;
    LineWidthF = static_cast<Single>(LineWidth);
    FineLineWidthF = static_cast<Single>(FineLineWidth);
    LineScale = W;
    HalfLineScale = W * 0.5f > 1 ? W * 0.5f : 1;
}

Int32 TDispMetrics::ScaleInt(Single X) const { return FloorDM(static_cast<Double>(X) * Scale); }
Int32 TDispMetrics::TrueScaleInt(Single X) const { return FloorDM(static_cast<Double>(X) * TrueScale); }

void InitQuickDispMetrics() {
    // One pointer stands for all five, which are created and freed together.
    if (DefaultDispMetrics) return;
    DefaultDispMetrics = New<TDispMetrics>();
    MainDispMetrics = New<TDispMetrics>();
    PopupDispMetrics = New<TDispMetrics>();
    ToolbarDispMetrics = New<TDispMetrics>();
    RoundedDispMetrics = New<TDispMetrics>();
}

void DoneQuickDispMetrics() {
    FreeAndNil(RoundedDispMetrics);
    FreeAndNil(ToolbarDispMetrics);
    FreeAndNil(PopupDispMetrics);
    FreeAndNil(MainDispMetrics);
    FreeAndNil(DefaultDispMetrics);
}
