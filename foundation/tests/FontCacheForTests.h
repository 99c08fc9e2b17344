// The units a test of the font-cache services rests on: the shared folders,
// the late-bound system functions and the font-cache library.
#pragma once

namespace lctest {
void StartFontCacheUnits();
void StopFontCacheUnits();
} // namespace lctest
