// The audio path: the instance's render of 512 frames (the block into the
// sample monitor under its lock, then the copy to the host's buffer) against
// a plain copy of the block plus one uncontended lock. A second thread
// fetches the monitor as the display would, so that it never overflows.
#include "Bench.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "DSP_IPP.h"
#include "HNLibrary.h"
#include "NativeVantorPlug.h"
#include "TestHost.h"
#include "TestPlug.h"

namespace {
constexpr int Frames = 512, Blocks = 1000;

struct TRenderRig {
    testhost::TTestHost* Host = nullptr;
    TTestPlug* Plug = nullptr;
    std::vector<float> Src = std::vector<float>(2 * Frames, 0.25f), Dst = std::vector<float>(2 * Frames);
    std::atomic<bool> Stop{false};
    std::thread Display;
    TRenderRig() {
        HNLibraryInit();
        LoadIPP();
        NativeVantorPlugInit();
        Host = new testhost::TTestHost;
        Plug = TTestPlug::Create(1, reinterpret_cast<TPlugHost*>(static_cast<testhost::IHostObject*>(Host)));
        Display = std::thread([this] {
            while (!Stop) {
                Plug->UpdateVisuals();
                Sleep(1);
            }
        });
    }
    ~TRenderRig() {
        Stop = true;
        Display.join();
    }
};

TRenderRig& Rig() {
    static TRenderRig rig;
    return rig;
}
} // namespace

LC_BENCHMARK("RenderEffect 512 frames x 1000 (into the monitor)") {
    TRenderRig& r = Rig();
    for (int i = 0; i < Blocks; ++i) r.Plug->RenderEffect(r.Src.data(), r.Dst.data(), Frames);
    lcbench::Keep(r.Dst.data());
    result.Items = Blocks * Frames / 1e6;
    result.Unit = "Mframe";
}

LC_BENCHMARK("memcpy 512 frames + uncontended lock x 1000") {
    static struct TLock {
        CRITICAL_SECTION cs;
        TLock() { InitializeCriticalSection(&cs); }
    } lock;
    CRITICAL_SECTION& cs = lock.cs;
    static std::vector<float> src(2 * Frames, 0.25f), dst(2 * Frames);
    for (int i = 0; i < Blocks; ++i) {
        EnterCriticalSection(&cs);
        std::memcpy(dst.data(), src.data(), Frames * 8);
        LeaveCriticalSection(&cs);
        lcbench::Keep(dst.data());
    }
    result.Items = Blocks * Frames / 1e6;
    result.Unit = "Mframe";
}
