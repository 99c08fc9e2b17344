// Minimal loader: the shared-libraries folder from the registry, then the
// "_x64.dll" name. To be replaced by the full unit.
#include "HNLibrary.h"

namespace {
String ReadSharedDLLs(HKEY root, REGSAM extra) {
    HKEY key;
    if (RegOpenKeyExW(root, L"Software\\Halvenor\\Shared\\Paths", 0, KEY_READ | extra, &key) != ERROR_SUCCESS)
        return String();
    wchar_t buf[1024];
    DWORD type = 0, size = sizeof(buf) - sizeof(wchar_t);
    String result;
    if (RegQueryValueExW(key, L"Shared DLLs", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
        buf[size / sizeof(wchar_t)] = 0;
        result = buf;
    }
    RegCloseKey(key);
    return result;
}
} // namespace

HMODULE LoadSharedLibrary(const String& Name, bool X64Name) {
    String folder = ReadSharedDLLs(HKEY_CURRENT_USER, 0);
    if (folder.empty()) folder = ReadSharedDLLs(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY);
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    String file = Name;
    if (X64Name) {
        auto dot = file.rfind(L'.');
        if (dot != String::npos) file.erase(dot);
        file += L"_x64.dll";
    }
    UINT old = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    HMODULE h = LoadLibraryW((folder + file).c_str());
    SetErrorMode(old);
    return h;
}
