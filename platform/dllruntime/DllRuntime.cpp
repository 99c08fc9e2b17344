// The C++ runtime's share of unloading one of our DLLs.
#include "DllRuntime.h"

#include <windows.h>

namespace __gnu_cxx {
void __freeres() noexcept; // libstdc++: frees the emergency exception pool
}

void ReleaseRuntimeOnUnload(void* Reserved) {
    // At process exit the system takes the heap back, and threads stopped
    // in the middle of a throw may still hold pool blocks: leave it then.
    if (!Reserved) __gnu_cxx::__freeres();
}

#ifdef LC_DLL_ENTRY
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD Reason, LPVOID Reserved) {
    if (Reason == DLL_PROCESS_DETACH) ReleaseRuntimeOnUnload(Reserved);
    return TRUE;
}
#endif
