// portable: display scales. The interface is drawn in device pixels and
// scaled by one of the process-wide TDispMetrics objects.
#pragma once

#include "BaseTypes.h"
#include "Classes.h"

class TDispMetrics : public TObject {
public:
    TDispMetrics() { SetPPI(96, 96); }

    Int32 PPI = 96;        // 96..384, always 96 × Scale
    Single Scale = 1;      // quarter steps below 2, half steps from 2
    Single InvScale = 1;
    Int32 TruePPI = 96;    // the monitor's own, unclamped
    Single TrueScale = 1;  // TruePPI / 96, unquantised
    Int32 LineWidth = 1;
    Int32 FineLineWidth = 1;
    Single LineWidthF = 1;
    Single FineLineWidthF = 1;
    Single LineScale = 1;
    Single HalfLineScale = 1;
    Int32 IntScale = 1;

    void SetPPI(Int32 NewPPI, Int32 NewTruePPI);
    void SetLineScale(Single W);

    Int32 ScaleInt(Single X) const;
    Single ScaleF(Single X) const { return X * Scale; }
    Int32 TrueScaleInt(Single X) const;
    Int32 TrueScaleInt2(Single X) const { return TrueScaleInt(X); }
    Single TrueScaleF(Single X) const { return X * TrueScale; }
    Single InvScaleF(Single X) const { return X * InvScale; }

protected:
    ~TDispMetrics() override = default;
};

// The largest whole number not above X, except that a value less than
// 2^-25 below a whole number gives that number.
inline Int32 FloorDM(Double X) { return Round(X - 0.4999999701976776); }

extern TDispMetrics* DefaultDispMetrics; // always 96
extern TDispMetrics* MainDispMetrics;    // forms, panels and their parts
extern TDispMetrics* PopupDispMetrics;   // popup menus and forms
extern TDispMetrics* ToolbarDispMetrics;
extern TDispMetrics* RoundedDispMetrics;

extern Int32 MonitorPPI;    // 0 when unknown
extern Int32 CursorsPPI;    // 0 until the settings are read
extern Int32 PPIFlags;      // bit 0: lines scale with the full scale
extern Int32 TrueTwoPixels; // the mouse movement, in true pixels, that starts a drag

// Creates the global instances once (safe to call again); Done frees them.
void InitQuickDispMetrics();
void DoneQuickDispMetrics();
