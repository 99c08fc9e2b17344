#include "DSP_IPP.h"

#include <windows.h>

#include "DebugOutput.h"
#include "HNLibrary.h"
#include "SysTools.h"

String IPPLibraryName = L"quorin.dll";

namespace {
HMODULE Library = nullptr;

std::string Narrow(const String& s) {
    std::string out;
    out.reserve(s.size());
    for (wchar_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}
} // namespace

bool BindIPPFunction(void*& Entry, const String& Name, bool UnloadOnFailure) {
    Entry = nullptr;
    if (Library) {
        const std::string name = Narrow(Name);
        Entry = reinterpret_cast<void*>(GetProcAddress(Library, name.c_str()));
        if (!Entry) Entry = reinterpret_cast<void*>(GetProcAddress(Library, ("legacy90" + name).c_str()));
    }
    if (Entry) return true;
    if (UnloadOnFailure) UnloadIPP();
    DebugOutput(L"IPP function not found: " + Name);
    return false;
}

bool LoadIPP() {
    if (Library) return true;
    Library = LoadSharedLibrary(IPPLibraryName, true);
    if (!Library) return false;
    bool result = true;
    for (const TIppEntry& e : IppEntryTable) {
        String name(e.Name, e.Name + std::char_traits<char>::length(e.Name));
        if (!BindIPPFunction(*e.Entry, name, false)) result = false;
    }
    if (ippSetFlushToZero) ippSetFlushToZero(1, nullptr);
    if (ippSetDenormAreZeros) ippSetDenormAreZeros(1);
    ResetFPU();
    LoadDefaultMXCSR();
    return result;
}

void UnloadIPP() {
    if (Library) {
        FreeLibrary(Library);
        Library = nullptr;
    }
}

HINSTANCE__* GetIPPLibraryHandle() { return Library; }

void InitDSP_IPP() { LoadIPP(); }
void DoneDSP_IPP() { UnloadIPP(); }
