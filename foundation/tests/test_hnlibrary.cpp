/*
 * Checks where shared libraries are looked for, how their file names are completed and how they
 * are loaded. The LibraryFolders tests write registry values under a key of their own, which
 * SharedPathsKey is pointed at, and read the folders back through the lookup functions. The search
 * and load tests skip the registry and assign the folder globals directly, with real files in
 * temporary folders. InitLibraryFolders fills those globals only once, so tests that set them
 * finish with HNLibraryDone, which resets them for the next one.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <vector>

#include "HNLibrary.h"
#include "TestSupport.h"

namespace {
// The folders are read from a key of this test's own, so that the values
// the other tests rely on stay untouched.
class LibraryFolders : public testing::Test {
  protected:
    // The process id keeps test processes that run at the same time out of each other's keys.
    String Key = L"Software\\LumacrestTest\\Paths" + std::to_wstring(GetCurrentProcessId());
    String SavedKey;
    void SetUp() override {
        SavedKey = SharedPathsKey;
        SharedPathsKey = Key;
        HNLibraryDone();
    }
    void TearDown() override {
        ClearAll();
        SharedPathsKey = SavedKey;
        HNLibraryDone();
    }
    // On 64-bit Windows the machine's Software key has separate 32-bit and 64-bit views, so both
    // are cleared; the user's Software key is shared by the two, and one pass is enough.
    void ClearAll() {
        Delete(HKEY_CURRENT_USER, 0);
        Delete(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY);
        Delete(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY);
    }
    // Removes only the last part of Key, such as Paths1234, so the keys of other processes under
    // the same parent stay. The view is fixed when parent is opened, since RegDeleteTreeW takes
    // none.
    void Delete(HKEY root, REGSAM view) {
        HKEY parent = nullptr;
        if (RegOpenKeyExW(root, L"Software\\LumacrestTest", 0, KEY_ALL_ACCESS | view, &parent) ==
            ERROR_SUCCESS) {
            RegDeleteTreeW(parent, Key.substr(Key.rfind(L'\\') + 1).c_str());
            RegCloseKey(parent);
        }
    }
    // Takes type, bytes and size as given, so that a test can store malformed values. A failed
    // ASSERT_EQ returns from Put only, and the test runs on. Writing under HKEY_LOCAL_MACHINE
    // needs an elevated process.
    void Put(HKEY root, REGSAM view, const wchar_t* name, DWORD type, const void* data, size_t size) {
        HKEY k = nullptr;
        ASSERT_EQ(
            RegCreateKeyExW(root, Key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &k, nullptr),
            ERROR_SUCCESS);
        RegSetValueExW(k, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
        RegCloseKey(k);
    }
    void PutString(HKEY root, REGSAM view, const wchar_t* name, const String& s) {
        Put(root, view, name, REG_SZ, s.c_str(), (s.size() + 1) * sizeof(wchar_t));
    }
};

const HKEY CU = HKEY_CURRENT_USER;
const HKEY LM = HKEY_LOCAL_MACHINE;
constexpr REGSAM V32 = KEY_WOW64_32KEY, V64 = KEY_WOW64_64KEY;
} // namespace

TEST_F(LibraryFolders, SharedDLLsComesFromTheUserThenTheMachinesThirtyTwoBitView) {
    struct {
        const wchar_t *User, *Machine32, *Machine64, *Expect;
    } cases[] = {
        {L"C:\\Libs", L"D:\\M32", nullptr, L"C:\\Libs\\"},
        {L"", L"D:\\M32\\", nullptr, L"D:\\M32\\"}, // an empty user value falls through
        {nullptr, nullptr, L"D:\\M64", L""},        // the 64-bit view is not read
        {nullptr, L"D:\\M32", L"D:\\M64", L"D:\\M32\\"},
        {nullptr, nullptr, nullptr, L""},
    };
    for (auto& c : cases) {
        ClearAll();
        if (c.User) PutString(CU, 0, L"Shared DLLs", c.User);
        if (c.Machine32) PutString(LM, V32, L"Shared DLLs", c.Machine32);
        if (c.Machine64) PutString(LM, V64, L"Shared DLLs", c.Machine64);
        EXPECT_EQ(GetSharedDLLsFolder(), c.Expect) << (c.User ? c.User : L"-") << " " << c.Expect;
    }
}

TEST_F(LibraryFolders, EngineFolderIsTheFolderPartOfTheValue) {
    // The engine value is read from the 64-bit view, the reverse of the shared folder, so
    // Machine64 comes before Machine32 here. The folder part runs to the last backslash, which is
    // why C:\Host alone gives C:\.
    struct {
        const wchar_t *User, *Machine64, *Machine32, *Expect;
    } cases[] = {
        {L"C:\\Host\\Engine.dll", nullptr, nullptr, L"C:\\Host\\"},
        {L"C:\\Host", nullptr, nullptr, L"C:\\"},
        {L"Engine.dll", nullptr, nullptr, L""}, // no folder part
        {nullptr, L"E:\\Eng\\x.dll", nullptr, L"E:\\Eng\\"},
        {nullptr, nullptr, L"E:\\Eng32\\x.dll", L""}, // the 32-bit view is not read
    };
    for (auto& c : cases) {
        ClearAll();
        if (c.User) PutString(CU, 0, L"Corvalt engine", c.User);
        if (c.Machine64) PutString(LM, V64, L"Corvalt engine", c.Machine64);
        if (c.Machine32) PutString(LM, V32, L"Corvalt engine", c.Machine32);
        EXPECT_EQ(GetEngineFolder(), c.Expect) << c.Expect;
    }
    // Only the folder of the value is used; the file name in it gives way to the fixed engine
    // name.
    PutString(CU, 0, L"Corvalt engine", L"C:\\Host\\Engine.dll");
    EXPECT_EQ(GetEngineLibraryPath(), L"C:\\Host\\CVEngine_x64.dll");
}

TEST_F(LibraryFolders, BadValuesReadAsAbsent) {
    DWORD n = 5;
    PutString(LM, V32, L"Shared DLLs", L"D:\\Machine");
    Put(CU, 0, L"Shared DLLs", REG_DWORD, &n, 4); // wrong type: the machine's is used
    EXPECT_EQ(GetSharedDLLsFolder(), L"D:\\Machine\\");
    Put(CU, 0, L"Shared DLLs", REG_BINARY, "ab", 2);
    EXPECT_EQ(GetSharedDLLsFolder(), L"D:\\Machine\\");
    PutString(CU, 0, L"Shared DLLs", String(40000, L'x')); // overlong
    EXPECT_EQ(GetSharedDLLsFolder(), L"D:\\Machine\\");
    // 18 bytes are exactly the nine characters of C:\NoNull, so the reader has to go by the stored
    // size.
    Put(CU, 0, L"Shared DLLs", REG_SZ, L"C:\\NoNull", 18); // no terminating null
    EXPECT_EQ(GetSharedDLLsFolder(), L"C:\\NoNull\\");

    // A folder that does not exist is kept, but no library is found there.
    PutString(CU, 0, L"Shared DLLs", L"Q:\\No\\Such\\Folder");
    InitLibraryFolders();
    EXPECT_EQ(SharedLibrariesFolder, L"Q:\\No\\Such\\Folder\\");
    // With no match in the folders the completed bare name comes back, without a path.
    EXPECT_EQ(FindSharedLibrary(L"quorin.dll", true), L"quorin_x64.dll");
    EXPECT_EQ(LoadSharedLibrary(L"quorin.dll", true), nullptr);
}

TEST_F(LibraryFolders, InitFillsFoldersOnceAndIgnoresStaleErrors) {
    PutString(CU, 0, L"Corvalt engine", L"C:\\Eng\\x.dll");
    // A successful Windows call need not clear the last error, so this value would mislead code
    // that judged by GetLastError alone.
    SetLastError(ERROR_ACCESS_DENIED); // left over from some earlier call
    InitLibraryFolders();
    wchar_t exe[520];
    DWORD n = GetModuleFileNameW(nullptr, exe, 520);
    String host(exe, n);
    EXPECT_EQ(HostFolder, host.substr(0, host.rfind(L'\\') + 1));
    EXPECT_EQ(EngineFolder, L"C:\\Eng\\");
    EXPECT_EQ(SharedLibrariesFolder, L"C:\\Eng\\"); // a copy of the engine folder

    PutString(CU, 0, L"Corvalt engine", L"C:\\Other\\x.dll");
    InitLibraryFolders(); // already filled: nothing changes
    EXPECT_EQ(EngineFolder, L"C:\\Eng\\");
    HNLibraryDone();
    EXPECT_EQ(HostFolder, L"");
    EXPECT_EQ(SharedLibrariesFolder, L"");
}

// With X64 the folder and extension are dropped and _x64.dll is added, but a suffix already there,
// in capitals too, is not doubled. Without it the folder stays and .dll is added only where the
// file name has no extension; the dot in sub.d does not count as one.
TEST(LibraryNames, CompletedFileNames) {
    struct {
        const wchar_t* Name;
        bool X64;
        const wchar_t* Expect;
    } cases[] = {
        {L"quorin.dll", true, L"quorin_x64.dll"},
        {L"quorin", true, L"quorin_x64.dll"},
        {L"QUORIN_X64.DLL", true, L"QUORIN_X64.DLL"},
        {L"quorin_x64", true, L"quorin_x64.dll"},
        {L"sub\\lib", true, L"lib_x64.dll"},
        {L"sub\\lib", false, L"sub\\lib.dll"},
        {L"sub.d\\lib", false, L"sub.d\\lib.dll"},
        {L"lib.txt", true, L"lib_x64.dll"},
        {L"GlyphVault.dll", true, L"GlyphVault_x64.dll"},
        {L"plain.dll", false, L"plain.dll"},
    };
    for (auto& c : cases)
        EXPECT_EQ(SharedLibraryFileName(c.Name, c.X64), c.Expect) << c.Name;

    String p = L"C:\\Libs";
    AddTrailingBackslash(p);
    EXPECT_EQ(p, L"C:\\Libs\\");
    AddTrailingBackslash(p);
    EXPECT_EQ(p, L"C:\\Libs\\");
    String e;
    AddTrailingBackslash(e);
    // An empty path stays empty and does not become a root backslash.
    EXPECT_EQ(e, L"");
}

namespace {
void Touch(const String& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}
} // namespace

TEST(LibrarySearch, SharedThenEngineThenHostFolder) {
    String root = lctest::TempDir(L"hnsearch");
    String shared = root + L"\\shared\\", engine = root + L"\\engine\\", host = root + L"\\host\\";
    for (const String* d : {&shared, &engine, &host})
        CreateDirectoryW(d->c_str(), nullptr);
    CreateDirectoryW((shared + L"sub").c_str(), nullptr);
    Touch(shared + L"a_x64.dll");
    Touch(host + L"a_x64.dll");
    Touch(engine + L"b_x64.dll");
    Touch(host + L"b_x64.dll");
    Touch(host + L"c_x64.dll");
    Touch(shared + L"sub\\lib.dll");
    CreateDirectoryW((shared + L"d_x64.dll").c_str(), nullptr); // a folder, not a file

    SharedLibrariesFolder = shared;
    EngineFolder = engine;
    HostFolder = host;
    // a is in the shared and host folders, b in engine and host, c in host alone, so the results
    // show the order. d exists only as a directory and does not count.
    EXPECT_EQ(FindSharedLibrary(L"a.dll", true), shared + L"a_x64.dll");
    EXPECT_EQ(FindSharedLibrary(L"b", true), engine + L"b_x64.dll");
    EXPECT_EQ(FindSharedLibrary(L"c.dll", true), host + L"c_x64.dll");
    EXPECT_EQ(FindSharedLibrary(L"d.dll", true), L"d_x64.dll");
    EXPECT_EQ(FindSharedLibrary(L"sub\\lib", false), shared + L"sub\\lib.dll");
    EXPECT_EQ(FindSharedLibrary(L"sub\\lib", true), L"lib_x64.dll");
    HNLibraryDone();
}

TEST(LibraryLoad, LoadsBesideItsFolderAndLeavesTheProcessSettingsAlone) {
    String root = lctest::TempDir(L"hnload");
    wchar_t sys[MAX_PATH];
    GetSystemDirectoryW(sys, MAX_PATH);
    // A system DLL copied under a new name gives a real module to load from root.
    ASSERT_TRUE(
        CopyFileW((String(sys) + L"\\msimg32.dll").c_str(), (root + L"\\probe_x64.dll").c_str(), FALSE));

    // Both process-wide settings get known values first, so the checks at the end can tell whether
    // a load, successful or failed, left them changed.
    SetDllDirectoryW(nullptr);
    UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS);
    SharedLibrariesFolder = root + L"\\";
    HMODULE h = LoadSharedLibrary(L"probe.dll", true);
    ASSERT_NE(h, nullptr);
    wchar_t loaded[MAX_PATH];
    GetModuleFileNameW(h, loaded, MAX_PATH);
    EXPECT_NE(String(loaded).find(L"probe_x64.dll"), String::npos);
    FreeLibrary(h);
    EXPECT_EQ(LoadSharedLibrary(L"missing.dll", true), nullptr);

    wchar_t dir[MAX_PATH] = L"unchanged";
    EXPECT_EQ(GetDllDirectoryW(MAX_PATH, dir), 0u);
    // SetErrorMode returns the mode it replaces, so this line checks the current one and also puts
    // back the one from before the test.
    EXPECT_EQ(SetErrorMode(mode), static_cast<UINT>(SEM_FAILCRITICALERRORS));
    HNLibraryDone();
}
