// Late-bound IsWow64Process and the bit-width names.
#include "x32x64.h"

namespace x32x64 {
decltype(&::IsWow64Process) IsWow64Process = nullptr;
String BitWidthNames[3];
} // namespace x32x64

void x32x64Init() {
    using F = decltype(x32x64::IsWow64Process);
    HMODULE k = GetModuleHandleW(L"kernel32");
    // The step through void* keeps the compiler from warning about a cast between unlike function
    // types.
    x32x64::IsWow64Process =
        k ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(k, "IsWow64Process"))) : nullptr;
    x32x64::BitWidthNames[0] = L"16";
    x32x64::BitWidthNames[1] = L"32";
    x32x64::BitWidthNames[2] = L"64";
}

void x32x64Done() {
    x32x64::IsWow64Process = nullptr;
    // Swapping with a temporary gives up the text here, before the static objects are destroyed.
    for (String& s : x32x64::BitWidthNames)
        String().swap(s);
}
