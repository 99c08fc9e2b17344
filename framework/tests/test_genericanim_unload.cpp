#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cwchar>

#include "GenericAnim.h"
#include "TestSupport.h"
#include "ThreadedLayeredControl.h"

namespace {
using TShow = DWORD (*)();
const wchar_t* const ModuleName = L"WaitAnimTestModule.dll";

HMODULE LoadTestModule() { return LoadLibraryW((lctest::BuildDir() + L"\\bin\\" + ModuleName).c_str()); }

// Shows the spinner in the module; its thread's id, 0 when it does not come up.
DWORD ShowSpinner(HMODULE Module) {
    auto show = reinterpret_cast<TShow>(reinterpret_cast<void*>(GetProcAddress(Module, "WaitAnimTestShow")));
    return show ? show() : 0;
}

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
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE dog = CreateThread(nullptr, 0, Watchdog, done, 0, nullptr);
    ASSERT_NE(dog, nullptr);
    // Twice: after the first unload the next module shows its spinner again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        HMODULE h = LoadTestModule();
        ASSERT_NE(h, nullptr) << GetLastError();
        const DWORD tid = ShowSpinner(h);
        ASSERT_NE(tid, 0u);
        EXPECT_NE(FindAtomW(WaitAnimAtomName), 0);
        HANDLE th = OpenThread(SYNCHRONIZE, FALSE, tid);
        ASSERT_NE(th, nullptr);
        EXPECT_EQ(WaitForSingleObject(th, 0), static_cast<DWORD>(WAIT_TIMEOUT));

        EXPECT_TRUE(FreeLibrary(h));
        EXPECT_EQ(GetModuleHandleW(ModuleName), nullptr) << "still mapped";
        EXPECT_EQ(WaitForSingleObject(th, 5000), WAIT_OBJECT_0) << "spinner thread left running";
        CloseHandle(th);
        EXPECT_EQ(FindAtomW(WaitAnimAtomName), 0);
    }
    SetEvent(done);
    WaitForSingleObject(dog, INFINITE);
    CloseHandle(dog);
    CloseHandle(done);
}

namespace {
// Holds the spinner's thread inside one message retrieval while armed, as
// a long system call or another module's hook would.
std::atomic<bool> StallArmed{false};
HANDLE Stalled = nullptr, Resume = nullptr;
LRESULT CALLBACK StallHook(int Code, WPARAM W, LPARAM L) {
    if (Code == HC_ACTION && StallArmed.exchange(false)) {
        SetEvent(Stalled);
        WaitForSingleObject(Resume, 30000);
    }
    return CallNextHookEx(nullptr, Code, W, L);
}

BOOL CALLBACK FindSpinnerWindow(HWND Wnd, LPARAM Found) {
    wchar_t name[64] = {};
    GetClassNameW(Wnd, name, 64);
    if (std::wcscmp(name, LightweightClassName) != 0) return TRUE;
    *reinterpret_cast<HWND*>(Found) = Wnd;
    return FALSE;
}

template <class F> bool WaitFor(F Condition, DWORD TimeoutMs) {
    const DWORD end = GetTickCount() + TimeoutMs;
    while (!Condition()) {
        if (static_cast<LONG>(end - GetTickCount()) <= 0) return false;
        Sleep(5);
    }
    return true;
}
} // namespace

// Runs last: the module it unloads stays pinned in the process.
TEST(WaitAnimationUnload, AThreadNotSeenParkingKeepsItsSpinnerAndTheModule) {
    HMODULE h = LoadTestModule();
    ASSERT_NE(h, nullptr) << GetLastError();
    const DWORD tid = ShowSpinner(h);
    ASSERT_NE(tid, 0u);
    HWND spinner = nullptr;
    EnumThreadWindows(tid, FindSpinnerWindow, reinterpret_cast<LPARAM>(&spinner));
    ASSERT_NE(spinner, nullptr);
    HANDLE th = OpenThread(SYNCHRONIZE, FALSE, tid);
    ASSERT_NE(th, nullptr);
    Stalled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Resume = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, StallHook, nullptr, tid);
    ASSERT_NE(hook, nullptr) << GetLastError();
    StallArmed = true;
    ASSERT_EQ(WaitForSingleObject(Stalled, 5000), WAIT_OBJECT_0) << "the spinner's thread took no message";

    // The unload waits for the thread to park and gives up.
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_NE(GetModuleHandleW(ModuleName), nullptr) << "unmapped under a thread that may run its code";
    EXPECT_EQ(FindAtomW(WaitAnimAtomName), 0) << "another module may show its spinner";
    EXPECT_TRUE(IsWindow(spinner));
    // Let go, the thread finishes its step on a live object and then takes
    // its own window down, which only its thread can do.
    SetEvent(Resume);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(spinner); }, 5000)) << "the spinner window stayed";
    EXPECT_EQ(WaitForSingleObject(th, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "parks in the system";
    UnhookWindowsHookEx(hook);
    CloseHandle(th);
    CloseHandle(Stalled);
    CloseHandle(Resume);
}
