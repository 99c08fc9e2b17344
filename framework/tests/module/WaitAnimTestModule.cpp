// A module built from the library's units, as the plug-in is, that shows the
// busy spinner on request: the unload test frees it while the spinner runs.
#include <windows.h>

#include "GenericAnim.h"
#include "UnitList.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) RunUnitInitialisations();
    if (reason == DLL_PROCESS_DETACH && !reserved) RunUnitFinalisations();
    return TRUE;
}

// Begins the spinner twice, never ended, and returns its thread's id once
// the spinner ticks on it; 0 when it does not come up.
extern "C" __declspec(dllexport) DWORD WaitAnimTestShow() {
    BeginWaitAnimation();
    BeginWaitAnimation();
    TWaitAnimForm* f = WaitAnimForm;
    if (!f || !f->Thread()) return 0;
    const DWORD end = GetTickCount() + 5000;
    while (f->TickCount.load() < 2) {
        if (static_cast<LONG>(end - GetTickCount()) <= 0) return 0;
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        Sleep(1);
    }
    return f->Thread()->ThreadID();
}
