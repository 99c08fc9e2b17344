// Late-bound IsWow64Process and the names of the three bit widths.
#pragma once

#include <windows.h>

#include "BaseTypes.h"

namespace x32x64 {
// Nil when kernel32 lacks it.
extern decltype(&::IsWow64Process) IsWow64Process;
// "16", "32", "64" while the library is loaded.
extern String BitWidthNames[3];
} // namespace x32x64

void x32x64Init();
void x32x64Done();
