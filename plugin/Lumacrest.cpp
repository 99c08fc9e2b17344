// Entry of the plug-in DLL: the units initialise when the host loads the
// library and finalise when it unloads it.
#include <windows.h>

#include "UnitList.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        RunUnitInitialisations();
        break;
    case DLL_PROCESS_DETACH:
        RunUnitFinalisations();
        break;
    default:
        break;
    }
    return TRUE;
}
