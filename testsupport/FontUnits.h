// Starts and stops the units the fonts rest on, for test programs that draw
// or measure text. Header only: just the programs that include it need the
// foundation layer.
#pragma once

#include "HNLibrary.h"
#include "QuickFont.h"
#include "QuickFont_Util.h"
#include "VistaUtil.h"

namespace lctest {
inline void StartFontUnits() {
    HNLibraryInit();
    VistaUtilInit();
    QuickFontUtilInit();
    InitQuickFont();
}

inline void StopFontUnits() {
    DoneQuickFont();
    QuickFontUtilDone();
    VistaUtilDone();
    HNLibraryDone();
}
} // namespace lctest
