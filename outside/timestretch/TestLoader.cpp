// Stands in for the font-cache library's loader of the time-stretch library
// in the binding's tests: loads the library named by TimeStretchTestLoader_Use.
#include "timestretch/TimeStretchApi.h"

#include <windows.h>

#include <string>

#define TL_EXPORT extern "C" __declspec(dllexport)

namespace {
std::wstring Target;
Int32 Calls = 0;
HMODULE Loaded = nullptr;
std::wstring LoadedName;
} // namespace

// Full path of the library to load; empty: the load fails.
TL_EXPORT void TimeStretchTestLoader_Use(const wchar_t* Path) { Target = Path ? Path : L""; }
TL_EXPORT Int32 TimeStretchTestLoader_Calls() { return Calls; }

TL_EXPORT Int32 LoadSharedElastiqueDll(HMODULE* Module, void** Factory) {
    ++Calls;
    if (Target.empty()) return 0;
    // One load per library: repeated calls hand back the same handle.
    if (!Loaded || LoadedName != Target) {
        HMODULE h = LoadLibraryW(Target.c_str());
        if (!h) return 0;
        Loaded = h;
        LoadedName = Target;
    }
    using TGetFactory = void* (*)();
    auto get = reinterpret_cast<TGetFactory>(reinterpret_cast<void*>(GetProcAddress(Loaded, "TimeStretch_GetFactory")));
    if (Module) *Module = Loaded;
    if (Factory) *Factory = get ? get() : nullptr;
    return 1;
}
