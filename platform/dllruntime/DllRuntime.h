// What every DLL of ours does when it is unloaded, from its DllMain at
// DLL_PROCESS_DETACH. A DLL without a DllMain of its own gets one that does
// only this (built with LC_DLL_ENTRY).
#pragma once

// Gives back what the statically linked C++ runtime allocated at load (its
// emergency exception pool), so that loading and unloading again and again
// does not grow the heap. Reserved is DllMain's third argument: at process
// exit (non-null) nothing is done.
void ReleaseRuntimeOnUnload(void* Reserved);
