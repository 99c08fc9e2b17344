// Shared folders and the shared-library loader.
#include "HNLibrary.h"

#include <cwctype>

#include "Registry.h"

String HostFolder;
String EngineFolder;
String SharedLibrariesFolder;
String SharedPathsKey = L"Software\\Halvenor\\Shared\\Paths";

namespace {
// A path value longer than this cannot name a usable folder; it is treated
// as absent rather than carried into every later path.
constexpr size_t MaxPathValue = 32767;

// The current user's value wins; an empty or missing one lets the machine's
// be read. A root whose key cannot be opened is skipped, and so is a value
// that is not a string (or is too large): the caller sees it as absent.
String ReadPathValue(const String& Name, REGSAM machineView) {
    const struct {
        HKEY Root;
        REGSAM View;
    } roots[] = {{HKEY_CURRENT_USER, 0}, {HKEY_LOCAL_MACHINE, machineView}};
    for (const auto& r : roots) {
        TOwned<TRegistry> reg(New<TRegistry>(KEY_READ | r.View));
        reg->SetRootKey(r.Root);
        if (!reg->OpenKeyReadOnly(SharedPathsKey)) continue;
        String s;
        try {
            s = reg->ReadString(Name);
        } catch (const ERegistryException&) {
            s.clear();
        }
        reg->CloseKey();
        if (s.size() > MaxPathValue) s.clear();
        if (!s.empty()) return s;
    }
    return String();
}

bool IsFile(const String& path) {
    // GetFileAttributesW follows symbolic links to their target.
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

size_t NameStart(const String& path) {
    size_t p = path.find_last_of(L"\\/:");
    return p == String::npos ? 0 : p + 1;
}

// Index of the extension's dot in the file-name part, or npos.
size_t ExtensionDot(const String& path) {
    size_t start = NameStart(path);
    size_t dot = path.rfind(L'.');
    return dot == String::npos || dot < start ? String::npos : dot;
}

// Compares against a lower-case suffix, ignoring the case of s.
bool EndsWithNoCase(const String& s, const wchar_t* suffix) {
    size_t n = std::char_traits<wchar_t>::length(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (static_cast<wchar_t>(std::towlower(s[s.size() - n + i])) != suffix[i]) return false;
    return true;
}
} // namespace

void AddTrailingBackslash(String& Path) {
    if (!Path.empty() && Path.back() != L'\\') Path += L'\\';
}

String ExtractFilePath(const String& Path) {
    size_t p = Path.find_last_of(L"\\:");
    return p == String::npos ? String() : Path.substr(0, p + 1);
}

String GetSharedDLLsFolder() {
    String s = ReadPathValue(L"Shared DLLs", KEY_WOW64_32KEY);
    AddTrailingBackslash(s);
    return s;
}

String GetEngineLibraryPath() {
    String s = ReadPathValue(L"Corvalt engine", 0);
    if (s.empty()) return s;
    String folder = ExtractFilePath(s);
    // A value without a folder part gives no engine folder.
    return folder.empty() ? String() : folder + L"CVEngine_x64.dll";
}

String GetEngineFolder() {
    String s = ExtractFilePath(GetEngineLibraryPath());
    AddTrailingBackslash(s);
    return s;
}

void InitLibraryFolders() {
    if (!SharedLibrariesFolder.empty()) return;
    HostFolder.clear();
    wchar_t buf[520];
    // The length decides, not a last-error code left over from earlier
    // calls; a name cut at the buffer's end is not used either.
    SetLastError(0);
    DWORD n = GetModuleFileNameW(nullptr, buf, 520);
    if (n > 0 && n < 520 && GetLastError() == 0) HostFolder = ExtractFilePath(String(buf, n));
    EngineFolder = GetEngineFolder();
    SharedLibrariesFolder = GetSharedDLLsFolder();
    if (SharedLibrariesFolder.empty()) SharedLibrariesFolder = EngineFolder;
}

String SharedLibraryFileName(const String& Name, bool X64Name) {
    String file = Name;
    if (ExtensionDot(file) == String::npos) file += L".dll";
    if (X64Name) {
        // A name already carrying the suffix, with or without its
        // extension, is kept; "quorin_x64" must not become
        // "quorin_x64_x64.dll".
        size_t dot = ExtensionDot(Name);
        String stem = dot == String::npos ? Name : Name.substr(0, dot);
        if (!EndsWithNoCase(Name, L"_x64.dll") && !(dot == String::npos && EndsWithNoCase(stem, L"_x64"))) {
            size_t d = ExtensionDot(file);
            file = file.substr(0, d) + L"_x64.dll";
        }
        file = file.substr(NameStart(file));
    }
    return file;
}

String FindSharedLibrary(const String& Name, bool X64Name) {
    String file = SharedLibraryFileName(Name, X64Name);
    for (const String* folder : {&SharedLibrariesFolder, &EngineFolder, &HostFolder}) {
        if (folder->empty()) continue;
        String candidate = *folder + file;
        if (IsFile(candidate)) return candidate;
    }
    return file;
}

HMODULE LoadSharedLibrary(const String& Name, bool X64Name) {
    InitLibraryFolders();
    String path = FindSharedLibrary(Name, X64Name);
    String folder = ExtractFilePath(path);
    if (folder.empty()) folder = SharedLibrariesFolder;
    // The library's own dependencies are found beside it. The search folder
    // is put back afterwards: it is a setting of the whole host process.
    DWORD len = GetDllDirectoryW(0, nullptr);
    String previous;
    bool hadPrevious = false;
    if (len > 0) {
        previous.resize(len);
        DWORD got = GetDllDirectoryW(len, previous.data());
        if (got > 0 && got < len) {
            previous.resize(got);
            hadPrevious = true;
        }
    }
    SetDllDirectoryW(folder.c_str());
    UINT oldMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    SetErrorMode(oldMode | SEM_NOOPENFILEERRORBOX);
    HMODULE h = LoadLibraryW(path.c_str());
    SetErrorMode(oldMode);
    SetDllDirectoryW(hadPrevious ? previous.c_str() : nullptr);
    return h;
}

void HNLibraryInit() {
    InitLibraryFolders();
}

void HNLibraryDone() {
    HostFolder.clear();
    EngineFolder.clear();
    SharedLibrariesFolder.clear();
}
