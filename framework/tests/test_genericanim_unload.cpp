#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

#include "GenericAnim.h"
#include "TestSupport.h"

namespace {
using TShow = DWORD (*)();

// Fails the program instead of hanging when an unload deadlocks.
DWORD WINAPI Watchdog(void* Done) {
    if (WaitForSingleObject(static_cast<HANDLE>(Done), 60000) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "unload did not return\n");
        std::fflush(stderr);
        ExitProcess(4);
    }
    return 0;
}
} // namespace

TEST(WaitAnimationUnload, FreeLibraryWithTheSpinnerShownEndsItsThreadAndAtom) {
    const std::wstring path = lctest::BuildDir() + L"\\bin\\WaitAnimTestModule.dll";
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE dog = CreateThread(nullptr, 0, Watchdog, done, 0, nullptr);
    ASSERT_NE(dog, nullptr);
    // Twice: after the first unload the next module shows its spinner again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        HMODULE h = LoadLibraryW(path.c_str());
        ASSERT_NE(h, nullptr) << GetLastError();
        auto show = reinterpret_cast<TShow>(reinterpret_cast<void*>(GetProcAddress(h, "WaitAnimTestShow")));
        ASSERT_NE(show, nullptr);
        const DWORD tid = show();
        ASSERT_NE(tid, 0u);
        EXPECT_NE(FindAtomW(WaitAnimAtomName), 0);
        HANDLE th = OpenThread(SYNCHRONIZE, FALSE, tid);
        ASSERT_NE(th, nullptr);
        EXPECT_EQ(WaitForSingleObject(th, 0), static_cast<DWORD>(WAIT_TIMEOUT));

        EXPECT_TRUE(FreeLibrary(h));
        EXPECT_EQ(GetModuleHandleW(L"WaitAnimTestModule.dll"), nullptr) << "still mapped";
        EXPECT_EQ(WaitForSingleObject(th, 5000), WAIT_OBJECT_0) << "spinner thread left running";
        CloseHandle(th);
        EXPECT_EQ(FindAtomW(WaitAnimAtomName), 0);
    }
    SetEvent(done);
    WaitForSingleObject(dog, INFINITE);
    CloseHandle(dog);
    CloseHandle(done);
}
