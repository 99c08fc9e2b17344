// The Windows build's engine entry: Metering_CreateInstance of the stand-in
// time-stretch library in the shared folder, as the plug-in binds it.
#include "MeteringKit.h"
#include "TestSupport.h"

#include <windows.h>

TMeteringCreateFunc MeteringEntry() {
    static const HMODULE module = LoadLibraryW((lctest::SharedDir() + L"\\" + TimeStretchDllName).c_str());
    return module ? reinterpret_cast<TMeteringCreateFunc>(
                        reinterpret_cast<void*>(GetProcAddress(module, "Metering_CreateInstance")))
                  : nullptr;
}
