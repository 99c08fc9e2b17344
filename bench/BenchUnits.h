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
inline void StartControlUnits() {
    HNLibraryInit();
    LoadIPP();
    VistaUtilInit();
    QuickFontUtilInit();
    InitQuickFont();
    InitQuickDispMetrics();
}
} // namespace lcbench
