// GlyphVault.dll: the font-cache library with its process-wide services, and
// the loader of the time-stretch library.
#include <windows.h>

#include <string>

#include "DllRuntime.h"
#include "GlyphVaultApi.h"

using namespace glyphvault;

// Finds and loads the time-stretch library for clients, and ties this DLL's attach and detach to
// its process-wide services. DllMain records the module handle on attach. LoadSharedElastiqueDll
// later turns that handle into the first folder to search, with a folder named in the registry as
// the second.
void AnimTimerShutdown();
void FontEngineShutdown();

namespace {
HMODULE Self = nullptr;

std::wstring FolderOf(HMODULE module) {
    std::wstring path(MAX_PATH * 2, L'\0');
    DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    // A return equal to the buffer size means the path was cut short, so it counts as failure,
    // just like 0.
    if (n == 0 || n >= path.size()) return L"";
    path.resize(n);
    std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"" : path.substr(0, slash + 1);
}

std::wstring SharedDLLsFolder() {
    const wchar_t* key = L"Software\\Halvenor\\Shared\\Paths";
    struct TRoot {
        HKEY Root;
        REGSAM Extra;
    } roots[] = {{HKEY_CURRENT_USER, 0}, {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY}};
    // The user's setting wins; the machine-wide one is read from the 32-bit registry view.
    for (const TRoot& r : roots) {
        HKEY k;
        if (RegOpenKeyExW(r.Root, key, 0, KEY_READ | r.Extra, &k) != ERROR_SUCCESS) continue;
        wchar_t buf[1024];
        // One wchar_t is held back because registry strings may lack a terminator: at most 2046
        // bytes arrive, so the zero lands at index 1023 at the latest.
        DWORD size = sizeof(buf) - sizeof(wchar_t), type = 0;
        LONG res = RegQueryValueExW(k, L"Shared DLLs", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
        RegCloseKey(k);
        if (res != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
        buf[size / sizeof(wchar_t)] = 0;
        std::wstring s(buf);
        if (s.empty()) continue;
        if (s.back() != L'\\') s.push_back(L'\\');
        return s;
    }
    return L"";
}
} // namespace

extern "C" std::int32_t LoadSharedElastiqueDll(void** Module, void** Factory) {
    if (!Module || !Factory) return 0;
    *Module = nullptr;
    *Factory = nullptr;
    const std::wstring folders[] = {FolderOf(Self), SharedDLLsFolder()};
    for (const std::wstring& folder : folders) {
        if (folder.empty()) continue;
        const std::wstring path = folder + TimeStretchLibraryName;
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        HMODULE h = LoadLibraryW(path.c_str());
        if (!h) continue;
        using TGetFactory = void* (*)();
        auto get = reinterpret_cast<TGetFactory>(reinterpret_cast<void*>(GetProcAddress(h, TimeStretchFactoryEntry)));
        void* factory = get ? get() : nullptr;
        // A library that loads but yields no factory ends the search; the second folder is not
        // tried. Both outputs stay null.
        if (!factory) {
            FreeLibrary(h);
            return 0;
        }
        *Module = h;
        *Factory = factory;
        return 1;
    }
    return 0;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        Self = instance;
        DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        // Unloaded by FreeLibrary: the process goes on, so give back what we hold.
        AnimTimerShutdown();
        FontEngineShutdown();
    }
    // Runs on both kinds of detach, after the shutdowns above when there are any.
    if (reason == DLL_PROCESS_DETACH) ReleaseRuntimeOnUnload(reserved);
    return TRUE;
}
