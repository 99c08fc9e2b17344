// What the benchmarks of the controls start first: the shared folders, the
// primitive library, the late-bound system functions, the fonts and the
// display metrics.
#pragma once

#include "DSP_IPP.h"
#include "HNLibrary.h"
#include "QuickDispMetrics.h"
#include "QuickFont.h"
#include "QuickFont_Util.h"
#include "NativeVantorPlug.h"
#include "QuickSysUtils.h"
#include "SysTools.h"
#include "VistaUtil.h"
#include "WPControl.h"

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

// And what the visualisation window's benchmarks add: the system tools,
// the signal-processing entries, the form layer and the host interface.
inline void StartWindowUnits() {
    static bool started = false;
    if (started) return;
    started = true;
    SysToolsInit();
    StartControlUnits();
    QuickSysUtilsInit();
    InitDSP_IPP();
    WPControlInit();
    NativeVantorPlugInit();
}
} // namespace lcbench
