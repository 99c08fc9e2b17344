// The host program's timer of the push to the screen: it points user32's
// exported UpdateLayeredWindow and UpdateLayeredWindowIndirect at timing
// wrappers, so that every caller that binds them afterwards (a plug-in
// loaded later, statically or by name) is timed. Install before loading
// the plug-in; GUI thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace pushtimer {

// False when the exports cannot be redirected (nothing is timed then).
bool Install();

struct TPush {
    HWND Window;
    float Us;          // time in the system's call, microseconds
    int Width, Height; // the pushed bitmap's size
};
// Every push timed since the last call, oldest first.
std::vector<TPush> Take();

} // namespace pushtimer
