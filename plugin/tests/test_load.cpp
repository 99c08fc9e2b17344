#include <gtest/gtest.h>
#include <windows.h>

#include <xmmintrin.h>

#include "BaseTypes.h"
#include "TestSupport.h"

namespace {
using TDiagnostic = int (*)(const wchar_t*, wchar_t*, int);

std::wstring Query(TDiagnostic q, const wchar_t* name) {
    wchar_t buf[1024];
    int n = q(name, buf, 1024);
    return n < 0 ? L"<unknown>" : std::wstring(buf);
}

Word ControlWord() {
    Word cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw & ~0x40; // bit 6 is reserved and reads as 1
}

// The control bits only: the status flags record whatever arithmetic the
// start-up did.
unsigned ControlCsr() { return _mm_getcsr() & ~0x3Fu; }

bool SameFolder(const std::wstring& a, const std::wstring& b) {
    return _wcsicmp(a.c_str(), b.c_str()) == 0;
}
} // namespace

TEST(PluginLoad, StartUpRunsOnTheLoadingThreadAndUnloadsCleanly) {
    std::wstring path = lctest::BuildDir() + L"\\bin\\Lumacrest.dll";
    ASSERT_EQ(GetModuleHandleW(L"Lumacrest.dll"), nullptr);
    HMODULE shellBefore = GetModuleHandleW(L"shell32");
    // The host's own state before the load.
    _mm_setcsr(0x1F80);
    Word hostCw = 0x027F;
    asm volatile("fldcw %0" : : "m"(hostCw));
    SetDllDirectoryW(nullptr);

    for (int round = 0; round < 2; ++round) {
        HMODULE h = LoadLibraryW(path.c_str());
        ASSERT_NE(h, nullptr) << GetLastError();
        // Presets of the loading thread: the SSE preset with denormals-are-zero,
        // and the x87 word the primitive binding loads last.
        EXPECT_EQ(ControlCsr(), 0x9FC0u);
        EXPECT_EQ(ControlWord(), 0x033F);

        auto q =
            reinterpret_cast<TDiagnostic>(reinterpret_cast<void*>(GetProcAddress(h, "LumacrestDiagnostic")));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q(L"no such thing", nullptr, 0), -1);
        EXPECT_EQ(Query(q, L"DefaultMXCSR"), std::to_wstring(0x9FC0));
        EXPECT_GE(std::stoi(Query(q, L"Units")), 6);
        // The folders: the user's "Shared DLLs" value points at the build
        // tree's shared folder; the host folder is this program's.
        EXPECT_TRUE(SameFolder(Query(q, L"SharedLibrariesFolder"), lctest::SharedDir() + L"\\"))
            << Query(q, L"SharedLibrariesFolder");
        wchar_t exe[520];
        std::wstring self(exe, GetModuleFileNameW(nullptr, exe, 520));
        EXPECT_TRUE(SameFolder(Query(q, L"HostFolder"), self.substr(0, self.rfind(L'\\') + 1)));
        EXPECT_EQ(Query(q, L"IPPLibrary"), L"1");
        // The start-up built the display metrics, the fifteen font presets
        // and every cursor of the glyph set (30 indexes with a glyph), and
        // registered the bitmap picture class once for CF_DIB and once for "dib".
        const std::wstring metrics = Query(q, L"DisplayMetrics");
        EXPECT_EQ(metrics.substr(0, 3), L"96 ") << metrics;
        EXPECT_GE(std::stoi(metrics.substr(3)), 96) << metrics;
        EXPECT_EQ(Query(q, L"FontPresets"), L"15");
        EXPECT_EQ(Query(q, L"CursorSet"), L"30");
        EXPECT_EQ(Query(q, L"PictureFormats"), L"2");
        EXPECT_NE(GetModuleHandleW(L"quorin_x64.dll"), nullptr);
        // Optional system functions: bound where the system has them.
        EXPECT_GT(std::stoi(Query(q, L"LateBound")), 12);
        EXPECT_EQ(Query(q, L"IsWow64Process"), L"1");
        EXPECT_EQ(Query(q, L"SHGetKnownFolderPath"), shellBefore ? L"1" : L"0");
        // The host's DLL search folder is left as it was.
        wchar_t dir[MAX_PATH] = L"x";
        EXPECT_EQ(GetDllDirectoryW(MAX_PATH, dir), 0u);

        EXPECT_TRUE(FreeLibrary(h));
        EXPECT_EQ(GetModuleHandleW(L"Lumacrest.dll"), nullptr);
        EXPECT_EQ(GetModuleHandleW(L"quorin_x64.dll"), nullptr);
        // Unloading does not touch the thread's floating-point state.
        EXPECT_EQ(ControlCsr(), 0x9FC0u);
        EXPECT_EQ(ControlWord(), 0x033F);
    }
}

namespace {
// Sets one value of the real shared-paths key for the test's length and puts
// back what was there before. Only values that the user's "Shared DLLs"
// outranks are touched, so that parallel tests see the same folders.
class TScopedPathValue {
  public:
    TScopedPathValue(HKEY root, REGSAM view, const wchar_t* name, const std::wstring& value) : Name(name) {
        RegCreateKeyExW(root, L"Software\\Halvenor\\Shared\\Paths", 0, nullptr, 0, KEY_ALL_ACCESS | view,
                        nullptr, &Key, nullptr);
        DWORD size = sizeof(Old);
        Had = RegQueryValueExW(Key, name, nullptr, &OldType, Old, &size) == ERROR_SUCCESS;
        OldSize = size;
        RegSetValueExW(Key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    ~TScopedPathValue() {
        if (Had)
            RegSetValueExW(Key, Name, 0, OldType, Old, OldSize);
        else
            RegDeleteValueW(Key, Name);
        RegCloseKey(Key);
    }

  private:
    HKEY Key = nullptr;
    const wchar_t* Name;
    bool Had = false;
    DWORD OldType = 0, OldSize = 0;
    BYTE Old[2048];
};
} // namespace

TEST(PluginLoad, UserFolderOutranksTheMachineAndTheEngineComesFromTheMachine) {
    TScopedPathValue machineShared(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, L"Shared DLLs", L"C:\\MachineShared");
    TScopedPathValue engine(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, L"Corvalt engine",
                            L"C:\\EngineHome\\Engine.dll");
    HMODULE h = LoadLibraryW((lctest::BuildDir() + L"\\bin\\Lumacrest.dll").c_str());
    ASSERT_NE(h, nullptr);
    auto q = reinterpret_cast<TDiagnostic>(reinterpret_cast<void*>(GetProcAddress(h, "LumacrestDiagnostic")));
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(SameFolder(Query(q, L"SharedLibrariesFolder"), lctest::SharedDir() + L"\\"));
    EXPECT_EQ(Query(q, L"EngineFolder"), L"C:\\EngineHome\\");
    EXPECT_EQ(Query(q, L"IPPLibrary"), L"1");
    EXPECT_TRUE(FreeLibrary(h));
}
