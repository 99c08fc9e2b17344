// Read-only registry access through the Win32 registry functions.
#include "Registry.h"

#include <algorithm>
#include <cstring>

namespace {
// Reads values and lists of names from the Windows registry through one open key at a time.
// OpenKeyReadOnly opens a key below the root and keeps its handle, and the value readers and
// enumerators then work on that handle. Query does the fetching for the typed readers, which check
// the stored type before they convert. Changing the root or destroying the object closes the key.
constexpr REGSAM ViewFlags = KEY_WOW64_32KEY | KEY_WOW64_64KEY;

String Stripped(const String& key) {
    // A leading backslash means "from the root", which is where every key
    // opens here anyway.
    size_t i = 0;
    while (i < key.size() && key[i] == L'\\')
        ++i;
    return key.substr(i);
}
} // namespace

TRegistry::TRegistry(REGSAM access) : FAccess(access) {}

// BeforeDestruction may have closed the key already; CloseKey nulls the handle, so a second call
// does nothing.
TRegistry::~TRegistry() {
    CloseKey();
}

void TRegistry::BeforeDestruction() {
    CloseKey();
    TObject::BeforeDestruction();
}

// An open key belongs to the old root, so it is closed. Setting the same root again leaves it
// open.
void TRegistry::SetRootKey(HKEY root) {
    if (root == FRootKey) return;
    CloseKey();
    FRootKey = root;
}

void TRegistry::CloseKey() {
    if (FCurrentKey) RegCloseKey(FCurrentKey);
    FCurrentKey = nullptr;
    FCurrentPath.clear();
}

// The previous key is closed first, so after a failure no key is open.
bool TRegistry::OpenKeyReadOnly(const String& Key) {
    CloseKey();
    String path = Stripped(Key);
    // Only the 32-bit or 64-bit view bits of FAccess are used here; the rights come from the list
    // below.
    REGSAM view = FAccess & ViewFlags;
    // Fall back to narrower rights when the full read rights are refused.
    const REGSAM tries[] = {KEY_READ, STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS,
                            KEY_QUERY_VALUE};
    for (REGSAM r : tries) {
        HKEY k = nullptr;
        if (RegOpenKeyExW(FRootKey, path.c_str(), 0, r | view, &k) == ERROR_SUCCESS) {
            FCurrentKey = k;
            FCurrentPath = path;
            return true;
        }
    }
    return false;
}

bool TRegistry::KeyExists(const String& Key) {
    // Looks below the open key if there is one, whereas OpenKeyReadOnly starts at the root.
    HKEY base = FCurrentKey ? FCurrentKey : FRootKey;
    HKEY k = nullptr;
    if (RegOpenKeyExW(base, Stripped(Key).c_str(), 0, STANDARD_RIGHTS_READ | (FAccess & ViewFlags), &k) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(k);
    return true;
}

// Gets a value's type and, when data is given, its bytes, with one call for the size and one for
// the content. If the value grows in between, it starts over, for four attempts at most. A missing
// value, a failed read or no open key gives false; a size above MaxValueSize raises.
bool TRegistry::Query(const String& Name, DWORD& type, std::vector<Byte>* data) {
    if (!FCurrentKey) return false;
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = 0;
        type = REG_NONE;
        if (RegQueryValueExW(FCurrentKey, Name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return false;
        if (!data) return true;
        if (size > MaxValueSize) throw ERegistryException(L"Registry value '" + Name + L"' is too large");
        data->assign(size, 0);
        DWORD got = size;
        LONG rc = RegQueryValueExW(FCurrentKey, Name.c_str(), nullptr, &type, data->data(), &got);
        if (rc == ERROR_MORE_DATA) continue; // the value grew meanwhile
        if (rc != ERROR_SUCCESS) return false;
        // The value may have shrunk since it was measured, so the buffer is cut to what was
        // delivered.
        data->resize(std::min(got, size));
        return true;
    }
    return false;
}

bool TRegistry::ValueExists(const String& Name) {
    DWORD type;
    return Query(Name, type, nullptr);
}

TRegDataType TRegistry::GetDataType(const String& Name) {
    DWORD type;
    if (!Query(Name, type, nullptr)) return rdUnknown;
    switch (type) {
    case REG_SZ:
        return rdString;
    case REG_EXPAND_SZ:
        return rdExpandString;
    case REG_DWORD:
        return rdInteger;
    case REG_BINARY:
        return rdBinary;
    // Other types, such as REG_MULTI_SZ, look the same to the caller as a missing value.
    default:
        return rdUnknown;
    }
}

Int32 TRegistry::GetDataSize(const String& Name) {
    if (!FCurrentKey) return -1;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(FCurrentKey, Name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return -1;
    // Clamped so that a huge size cannot turn negative and be mistaken for the -1 of a failure.
    return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<Int32>(size);
}

// A missing value gives an empty string, but one of another type raises. REG_EXPAND_SZ text comes
// back with its environment references unexpanded.
String TRegistry::ReadString(const String& Name) {
    DWORD type;
    std::vector<Byte> data;
    if (!Query(Name, type, &data)) return String();
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw ERegistryException(L"Invalid data type for '" + Name + L"'");
    // The stored text need not end in a null character, nor hold a whole
    // number of characters: take what is there, up to the first null.
    String s(data.size() / sizeof(wchar_t), L'\0');
    // With two-byte characters, five stored bytes give two characters and the odd byte is left
    // out.
    if (!s.empty()) std::memcpy(s.data(), data.data(), s.size() * sizeof(wchar_t));
    size_t nul = s.find(L'\0');
    if (nul != String::npos) s.resize(nul);
    return s;
}

// Unlike ReadString, this raises when the value is missing. The four bytes are copied as they
// stand, so a stored 0xFFFFFFFF reads as -1.
Int32 TRegistry::ReadInteger(const String& Name) {
    DWORD type;
    std::vector<Byte> data;
    if (!Query(Name, type, &data)) throw ERegistryException(L"Failed to get data for '" + Name + L"'");
    if (type != REG_DWORD || data.size() != 4)
        throw ERegistryException(L"Invalid data type for '" + Name + L"'");
    Int32 v;
    std::memcpy(&v, data.data(), 4);
    return v;
}

Int32 TRegistry::ReadBinaryData(const String& Name, void* Buffer, Int32 BufSize) {
    DWORD type;
    std::vector<Byte> data;
    if (!Query(Name, type, &data)) throw ERegistryException(L"Failed to get data for '" + Name + L"'");
    if (type != REG_BINARY) throw ERegistryException(L"Invalid data type for '" + Name + L"'");
    // Copies no more than fits, and a negative BufSize counts as 0. A longer value is cut without
    // an error; GetDataSize tells its full length.
    size_t n = std::min(data.size(), static_cast<size_t>(std::max(BufSize, 0)));
    if (n) std::memcpy(Buffer, data.data(), n);
    return static_cast<Int32>(n);
}

void TRegistry::GetValueNames(TStringList* Names) {
    if (!Names) return;
    Names->Clear();
    if (!FCurrentKey) return;
    // Room for the longest value name Windows allows, 16383 characters, and its null.
    std::vector<wchar_t> name(16384);
    for (DWORD i = 0;; ++i) {
        // The call overwrites len with the length of the name, so it is set again for each index.
        DWORD len = static_cast<DWORD>(name.size());
        LONG rc = RegEnumValueW(FCurrentKey, i, name.data(), &len, nullptr, nullptr, nullptr, nullptr);
        // A name that does not fit is skipped and the listing goes on; other errors end it with
        // the names gathered so far.
        if (rc == ERROR_NO_MORE_ITEMS || (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA)) break;
        if (rc == ERROR_SUCCESS) Names->Add(String(name.data(), len));
    }
}

void TRegistry::GetKeyNames(TStringList* Names) {
    if (!Names) return;
    Names->Clear();
    if (!FCurrentKey) return;
    // Key names have at most 255 characters, which leaves room for the null.
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD len = 256;
        LONG rc = RegEnumKeyExW(FCurrentKey, i, name, &len, nullptr, nullptr, nullptr, nullptr);
        if (rc != ERROR_SUCCESS) break;
        Names->Add(String(name, len));
    }
}
