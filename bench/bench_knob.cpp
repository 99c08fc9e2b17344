// The editor's knob (Dented gear, GearChrome cap, full-turn flat gauge, pause
// dots) repainted with all five stages into a bitmap at 96 and 192 PPI, and
// its measuring pass on its own. Twenty of them make one panel repaint.
#include <windows.h>

#include "Bench.h"
#include "CommonQuickControls_Knob.h"
#include "DSP_IPP.h"
#include "QuickDispMetrics.h"

namespace {

struct TKnobBench {
    TVectorWheel* K = nullptr;
    TDIBmp* D = nullptr;
    TDispMetrics* M = nullptr;
    explicit TKnobBench(Int32 PPI) {
        static const bool ipp = LoadIPP();
        (void)ipp;
        InitQuickDispMetrics();
        M = New<TDispMetrics>();
        M->SetPPI(PPI, PPI);
        K = New<TVectorWheel>(nullptr);
        SetDispMetrics(K, M);
        const Int32 size = PPI == 96 ? 29 : 59;
        K->SetBounds(0, 0, size, size);
        K->SetMax(100);
        K->SetValue(40);
        K->SetVisualPos(0.4);
        K->SetGearStyle(VWG_Dented);
        K->SetCapStyle(VWC_GearChrome);
        K->SetRailStyle(VWR_FlatGauge);
        K->SetAngleSpan(0);
        K->SetPauses({50});
        D = New<TDIBmp>(size + 32, size + 32, 32, true);
    }
};

void Repaint(TKnobBench& B, lcbench::TBenchResult& Result) {
    for (int i = 0; i < 20; ++i) PaintControlToDIB(B.K, B.D, 16, 16);
    Result.Items = 20;
    Result.Unit = "knobs";
}

} // namespace

LC_BENCHMARK("knob: 20 repaints of the editor's knob, 96 PPI") {
    static TKnobBench b(96);
    Repaint(b, result);
}

LC_BENCHMARK("knob: 20 repaints of the editor's knob, 192 PPI") {
    static TKnobBench b(192);
    Repaint(b, result);
}

LC_BENCHMARK("knob: 20 measuring passes, 96 PPI") {
    static TKnobBench b(96);
    for (int i = 0; i < 20; ++i) b.K->UpdateLayout();
    result.Items = 20;
    result.Unit = "passes";
}
