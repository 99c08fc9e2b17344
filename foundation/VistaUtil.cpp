// Late binding of the newer Windows functions and the thin wrappers.
#include "VistaUtil.h"

namespace VistaUtil {
// Defines one null pointer per list entry, typed from the SDK declaration of the same name.
// decltype does not evaluate its operand, so this alone makes no link-time import of the function.
#define VISTAUTIL_DEFINE(name) decltype(&::name) name = nullptr;
VISTAUTIL_ALL(VISTAUTIL_DEFINE)
#undef VISTAUTIL_DEFINE
} // namespace VistaUtil

namespace {
// The libraries this unit loads itself and frees at unload; user32 and
// kernel32 are in every process and only looked up.
HMODULE DwmLib = nullptr, AvrtLib = nullptr, AdvapiLib = nullptr, PowrProfLib = nullptr, SHCoreLib = nullptr;

// A null module and an export that is not found both leave var null, which is what callers test
// for. F is deduced from the variable, so the address takes that variable's own signature.
template <class F> void Bind(HMODULE m, const char* name, F& var) {
    var = m ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
}

// Clearing the handle makes a second call do nothing.
void FreeLib(HMODULE& m) {
    if (m) FreeLibrary(m);
    m = nullptr;
}
} // namespace

#define VISTAUTIL_BIND(name) Bind(module, #name, VistaUtil::name);

// A group whose module is missing leaves its entries nil (Bind with 0).
void VistaUtilInit() {
    // The bind macro refers to this variable by name, so each assignment must come before the
    // group it serves.
    HMODULE module;
    module = DwmLib = LoadLibraryW(L"dwmapi");
    VISTAUTIL_DWM(VISTAUTIL_BIND)
    module = GetModuleHandleW(L"user32");
    VISTAUTIL_USER(VISTAUTIL_BIND)
    module = AvrtLib = LoadLibraryW(L"avrt");
    VISTAUTIL_AVRT(VISTAUTIL_BIND)
    module = GetModuleHandleW(L"kernel32");
    VISTAUTIL_KERNEL(VISTAUTIL_BIND)
    module = AdvapiLib = LoadLibraryW(L"advapi32");
    VISTAUTIL_ADVAPI(VISTAUTIL_BIND)
    module = PowrProfLib = LoadLibraryW(L"PowrProf.dll");
    VISTAUTIL_POWRPROF(VISTAUTIL_BIND)
    module = SHCoreLib = LoadLibraryW(L"SHCore.dll");
    VISTAUTIL_SHCORE(VISTAUTIL_BIND)
}

void VistaUtilDone() {
// The pointers go null before the libraries are freed, so none is left pointing into an unloaded
// module.
#define VISTAUTIL_CLEAR(name) VistaUtil::name = nullptr;
    VISTAUTIL_ALL(VISTAUTIL_CLEAR)
#undef VISTAUTIL_CLEAR
    FreeLib(DwmLib);
    FreeLib(AvrtLib);
    FreeLib(AdvapiLib);
    FreeLib(PowrProfLib);
    FreeLib(SHCoreLib);
}

bool IsCompositionEnabled() {
    BOOL on = FALSE;
    // The order of the tests matters: the flag is read only after the call was possible and
    // succeeded.
    return VistaUtil::DwmIsCompositionEnabled && SUCCEEDED(VistaUtil::DwmIsCompositionEnabled(&on)) && on;
}

bool IsDwmAvailable() {
    return VistaUtil::DwmIsCompositionEnabled != nullptr;
}

bool EnableBlurBehindEx(HWND Wnd, bool Enable, bool TransitionOnMaximized, HRGN Region) {
    if (!VistaUtil::DwmEnableBlurBehindWindow || !IsCompositionEnabled()) return false;
    DWM_BLURBEHIND bb{};
    bb.dwFlags = DWM_BB_ENABLE | DWM_BB_TRANSITIONONMAXIMIZED;
    bb.fEnable = Enable ? TRUE : FALSE;
    bb.fTransitionOnMaximized = TransitionOnMaximized ? -1 : 0;
    // 0 and 1 are markers, not handles: without the region flag DWM ignores hRgnBlur, so it stays
    // null for them.
    if (Region != reinterpret_cast<HRGN>(0) && Region != reinterpret_cast<HRGN>(1)) {
        bb.dwFlags |= DWM_BB_BLURREGION;
        bb.hRgnBlur = Region;
    }
    return SUCCEEDED(VistaUtil::DwmEnableBlurBehindWindow(Wnd, &bb));
}

bool EnableBlurBehind(HWND Wnd, bool Enable) {
    return EnableBlurBehindEx(Wnd, Enable, false, reinterpret_cast<HRGN>(1));
}

HRESULT GetCompositionTimingInfo(HWND Wnd, DWM_TIMING_INFO* Info) {
    if (!VistaUtil::DwmGetCompositionTimingInfo) return E_NOTIMPL;
    return VistaUtil::DwmGetCompositionTimingInfo(Wnd, Info);
}

void LogicalToPhysicalPointSafe(HWND Wnd, POINT& Point) {
    if (VistaUtil::LogicalToPhysicalPoint) VistaUtil::LogicalToPhysicalPoint(Wnd, &Point);
}
