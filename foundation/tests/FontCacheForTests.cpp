/*
 * Starts the three units a font-cache test needs in a fixed order and stops them in the reverse
 * order.
 */
#include "FontCacheForTests.h"

#include "HNLibrary.h"
#include "QuickFont.h"
#include "VistaUtil.h"

namespace lctest {
void StartFontCacheUnits() {
    HNLibraryInit();
    VistaUtilInit();
    LoadFontCacheLibrary();
}

void StopFontCacheUnits() {
    FreeFontCacheLibrary();
    VistaUtilDone();
    HNLibraryDone();
}
} // namespace lctest
