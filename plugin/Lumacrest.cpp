// Entry of the plug-in DLL: the units initialise when the host loads the
// library and finalise when it unloads it.
#include <windows.h>

#include <algorithm>

#include "DSP_IPP.h"
#include "DllRuntime.h"
#include "Forms.h"
#include "Graphics.h"
#include "HNLibrary.h"
#include "QuickCursors.h"
#include "QuickDispMetrics.h"
#include "QuickFont.h"
#include "ShellUtil.h"
#include "SynthOSDForm.h"
#include "SysTools.h"
#include "TestPlug.h"
#include "UnitList.h"
#include "VistaUtil.h"
#include "x32x64.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        RunUnitInitialisations();
        break;
    case DLL_PROCESS_DETACH:
        // When the process ends, its other threads are gone and the system
        // reclaims everything: freeing libraries and windows then only risks
        // a hang. The finalisations run on a real unload only.
        if (!reserved) RunUnitFinalisations();
        ReleaseRuntimeOnUnload(reserved);
        break;
    default:
        break;
    }
    return TRUE;
}

// The host's entry: a new effect instance for the host object and its tag.
extern "C" __declspec(dllexport) TVantorPlug* CreatePlugInstance(TPlugHost* Host, TPlugTag HostTag) {
    return NewPlugInstance(Host, HostTag);
}

// Diagnostic only: reports start-up state by name so that a loading program
// can check it from outside. Returns the length of the text (copied into
// Buffer, cut to Size - 1 characters and ended by a null), or -1 for an
// unknown name.
extern "C" __declspec(dllexport) int LumacrestDiagnostic(const wchar_t* Name, wchar_t* Buffer, int Size) {
    if (!Name) return -1;
    String n = Name, v;
    auto flag = [](bool b) { return String(b ? L"1" : L"0"); };
    if (n == L"Units") {
        v = std::to_wstring(InitialisedUnitCount());
    } else if (n == L"HostFolder") {
        v = HostFolder;
    } else if (n == L"EngineFolder") {
        v = EngineFolder;
    } else if (n == L"SharedLibrariesFolder") {
        v = SharedLibrariesFolder;
    } else if (n == L"DefaultMXCSR") {
        v = std::to_wstring(DefaultMXCSR);
    } else if (n == L"LateBound") {
        int bound = 0;
#define LC_COUNT_BOUND(name) bound += VistaUtil::name != nullptr;
        VISTAUTIL_ALL(LC_COUNT_BOUND)
#undef LC_COUNT_BOUND
        v = std::to_wstring(bound);
    } else if (n == L"SHGetKnownFolderPath") {
        v = flag(ShellUtil::SHGetKnownFolderPath != nullptr);
    } else if (n == L"IsWow64Process") {
        v = flag(x32x64::IsWow64Process != nullptr);
    } else if (n == L"IPPLibrary") {
        v = flag(GetIPPLibraryHandle() != nullptr);
    } else if (n == L"DisplayMetrics") {
        // PPI of the default and the main metrics, 0 when not made.
        auto ppi = [](const TDispMetrics* m) { return std::to_wstring(m ? m->PPI : 0); };
        v = ppi(DefaultDispMetrics) + L" " + ppi(MainDispMetrics);
    } else if (n == L"FontPresets") {
        v = std::to_wstring(FontPresets.size());
    } else if (n == L"CursorSet") {
        v = std::to_wstring(GlyphCursorCount());
    } else if (n == L"PictureFormats") {
        v = std::to_wstring(TPicture::RegistrationCount(CF_DIB, L"dib"));
    } else if (n == L"UpdateVisuals" || n == L"PaintAndPush") {
        // Per-frame updates that had new audio, or the windows' paints with
        // their pushes: count, total and longest time in microseconds.
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        auto us = [&](std::int64_t t) { return std::to_wstring(f.QuadPart > 0 ? std::int64_t(double(t) * 1e6 / double(f.QuadPart)) : 0); };
        const TUpdateTiming t = n == L"UpdateVisuals" ? UpdateVisualsTiming : OSDPaintTiming;
        v = std::to_wstring(t.Calls) + L" " + us(t.TotalTicks) + L" " + us(t.MaxTicks);
    } else {
        return -1;
    }
    if (Buffer && Size > 0) {
        size_t k = std::min(v.size(), static_cast<size_t>(Size - 1));
        v.copy(Buffer, k);
        Buffer[k] = 0;
    }
    return static_cast<int>(v.size());
}
