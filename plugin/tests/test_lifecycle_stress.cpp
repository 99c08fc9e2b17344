// The plug-in's life cycle again and again in one process, through our host
// program, with the panel embedded in the host's window: whatever one cycle
// makes, the next must find gone. LC_STRESS_CYCLES sets the count of the
// create/play/save/load/release cycles (100 by default; 1000 on demand).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "RtChecker.h"
#include "TestHost.h"
#include "TestSupport.h"

using namespace testhost;

namespace {

std::wstring PlugPath() { return lctest::BuildDir() + L"\\bin\\Lumacrest.dll"; }

int Cycles() {
    const char* s = std::getenv("LC_STRESS_CYCLES");
    const int n = s ? std::atoi(s) : 0;
    return n >= 20 ? n : 100;
}

// Windows of this process: top-level, child and message-only ones.
std::vector<HWND> LastWindows;
int ProcessWindows() {
    LastWindows.clear();
    struct TCount {
        int N = 0;
        static BOOL CALLBACK Child(HWND W, LPARAM L) {
            ++reinterpret_cast<TCount*>(L)->N;
            LastWindows.push_back(W);
            return TRUE;
        }
        static BOOL CALLBACK Top(HWND W, LPARAM L) {
            DWORD pid = 0;
            GetWindowThreadProcessId(W, &pid);
            if (pid == GetCurrentProcessId()) {
                ++reinterpret_cast<TCount*>(L)->N;
                LastWindows.push_back(W);
                EnumChildWindows(W, Child, L);
            }
            return TRUE;
        }
    } c;
    EnumWindows(TCount::Top, reinterpret_cast<LPARAM>(&c));
    for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
         w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr))
        TCount::Top(w, reinterpret_cast<LPARAM>(&c));
    return c.N;
}

DWORD KernelHandles() {
    DWORD n = 0;
    GetProcessHandleCount(GetCurrentProcess(), &n);
    return n;
}

struct TSnapshot {
    long long Heap = 0, Gdi = 0;
    int ProcessWindows = 0, TimerClients = 0;
    DWORD Handles = 0;
};

TSnapshot Take() {
    const rtcheck::TResources r = rtcheck::Resources();
    TSnapshot s;
    s.Heap = r.HeapInUse;
    s.Gdi = r.GdiCreated - r.GdiDeleted;
    s.TimerClients = r.TimerClients;
    s.ProcessWindows = ProcessWindows();
    s.Handles = KernelHandles();
    return s;
}

// One instance's life: created, given a rate, its panel embedded, ten
// blocks of audio, its state saved and loaded back, the panel taken back,
// released.
void Life(TTestHost& Host, int I) {
    TPlug* p = Host.Create(intptr(0x5000 + I));
    ASSERT_NE(p, nullptr);
    p->Command(4, 0, 48000);
    p->Command(0, 0, intptr(Host.HostWindow()));
    Host.StartAudio(p, 256, 10, 0, [](float* Src, std::int32_t F, std::int64_t B) {
        for (std::int32_t i = 0; i < 2 * F; ++i) Src[i] = float(((B * F + i) % 97) - 48) / 64.0f;
    });
    while (Host.AudioRunning()) Host.Pump();
    Host.StopAudio();
    Host.Pump();
    IStream* s = TTestHost::NewStream();
    p->SaveLoad(s, true);
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    p->SaveLoad(s, false);
    s->Release();
    Host.Pump();
    p->Command(0, 0, 0);
    Host.Release(p);
    Host.Pump();
}

} // namespace

TEST(LifecycleStress, InstancesLeaveNothingBehind) {
    TTestHost host;
    ASSERT_TRUE(host.Load(PlugPath()));
    ASSERT_GT(rtcheck::InstallByName({L"Lumacrest.dll", L"quorin_x64.dll", L"GlyphVault_x64.dll",
                                      L"TimeStretch_x64.dll"}),
              0);
    const int n = Cycles();
    TSnapshot at10, end;
    for (int i = 1; i <= n; ++i) {
        Life(host, i);
        if (HasFatalFailure()) break;
        if (i == 10) at10 = Take();
    }
    end = Take();
    if (end.ProcessWindows != at10.ProcessWindows)
        for (HWND w : LastWindows) {
            wchar_t cls[128] = L"";
            GetClassNameW(w, cls, 128);
            std::printf("window %p of class %ls\n", static_cast<void*>(w), cls);
        }
    std::printf("%d cycles: heap in use %lld after the 10th, %+lld at the end; GDI %+lld, windows %+d, handles "
                "%+ld, timer clients %d -> %d\n",
                n, at10.Heap, end.Heap - at10.Heap, end.Gdi - at10.Gdi, end.ProcessWindows - at10.ProcessWindows,
                long(end.Handles) - long(at10.Handles), at10.TimerClients, end.TimerClients);
    // The heap's running total is exact: a cycle that kept even one small
    // block shows as n - 10 of them.
    EXPECT_LT(end.Heap - at10.Heap, 64);
    EXPECT_EQ(end.Gdi, at10.Gdi);
    // Counted over the process, not by the checker: a parent's destruction
    // takes its children with it without a call per child. A window the
    // system makes on first need may appear once; a cycle's leak would show
    // n - 10 times.
    EXPECT_LE(end.ProcessWindows, at10.ProcessWindows + 1);
    EXPECT_LE(end.Handles, at10.Handles);
    EXPECT_EQ(end.TimerClients, at10.TimerClients);
    rtcheck::Uninstall();
    host.Unload();
    EXPECT_EQ(host.LockDepth(), 0);
    EXPECT_EQ(host.LockErrors(), 0);
}

TEST(LifecycleStress, LoadAndUnloadWithThePanelShownLeaveNothingBehind) {
    unsigned long long heap10 = 0;
    int windows10 = 0;
    DWORD handles10 = 0;
    for (int i = 1; i <= 100; ++i) {
        {
            TTestHost host;
            ASSERT_TRUE(host.Load(PlugPath()));
            Life(host, i);
            if (HasFatalFailure()) return;
            host.Unload();
        }
        if (i == 10) heap10 = lctest::BusyHeapBytes(), windows10 = ProcessWindows(), handles10 = KernelHandles();
    }
    const long long grown = (long long)lctest::BusyHeapBytes() - (long long)heap10;
    std::printf("100 loads: busy heap %llu after the 10th, %+lld after the 100th; windows %+d, handles %+ld\n", heap10,
                grown, ProcessWindows() - windows10, long(KernelHandles()) - long(handles10));
    // Under a kilobyte left per cycle still shows over 90 cycles.
    EXPECT_LT(grown, 90LL * 256);
    EXPECT_EQ(ProcessWindows(), windows10);
    EXPECT_LE(KernelHandles(), handles10);
}
