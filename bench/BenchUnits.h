// What the benchmarks of the controls start first: the shared folders, the
// primitive library, the late-bound system functions, the fonts and the
// display metrics.
#pragma once

#include "DSP_IPP.h"
#include "HNLibrary.h"
#include "QuickDispMetrics.h"
#include "QuickFont.h"
#include "QuickFont_Util.h"
#include "VistaUtil.h"

namespace lcbench {
// Once per program, however many benchmarks ask.
inline void StartControlUnits() {
    static bool started = false;
    if (started) return;
    started = true;
    HNLibraryInit();
    LoadIPP();
    VistaUtilInit();
    QuickFontUtilInit();
    InitQuickFont();
    InitQuickDispMetrics();
}
} // namespace lcbench
