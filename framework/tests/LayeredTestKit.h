// Shared by the layered-popup tests: a recorder in the late-bound push
// functions, safe to call from the popup's own thread.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "DIB.h"
#include "DSP_IPP.h"
#include "FontUnits.h"
#include "QuickAnimTimer.h"
#include "QuickDispMetrics.h"
#include "QuickSysUtils.h"
#include "SysTools.h"
#include "VistaUtil.h"
#include "WPControl.h"

namespace lctest {

// The units the popups rest on: the floating-point presets, the late-bound
// functions, the font-cache library with its animation timer, and the
// display metrics.
class TLayeredTestEnvironment : public testing::Environment {
  public:
    void SetUp() override {
        SysToolsInit();
        StartFontUnits();
        InitQuickDispMetrics();
    }
    void TearDown() override {
        DoneQuickDispMetrics();
        ReleaseSharedAnimTimer();
        StopFontUnits();
    }
};

// The same with what forms of the window framework need besides: the system
// helpers, the primitive library and the framework's start-up.
class TLayeredFormTestEnvironment : public TLayeredTestEnvironment {
  public:
    void SetUp() override {
        TLayeredTestEnvironment::SetUp();
        QuickSysUtilsInit();
        ASSERT_TRUE(LoadIPP());
        WPControlInit();
    }
    void TearDown() override {
        FreeScratchPool();
        QuickSysUtilsDone();
        TLayeredTestEnvironment::TearDown();
    }
};

struct TPushRecord {
    HWND Wnd = nullptr;
    DWORD Size = 0; // cbSize of the information record; 0 for the plain call
    bool NoDestDC = false;
    POINT Dest{};
    SIZE Extent{};
    HDC Source = nullptr;
    POINT SourcePoint{-1, -1};
    COLORREF Key = 0xFFFFFFFF;
    BLENDFUNCTION Blend{};
    DWORD Flags = 0;
    bool NoDirty = false;
    RECT Dirty{}; // prcDirty of the indirect call
    DWORD Thread = 0;
};

// Replaces both push cells while it lives: the indirect one (unless
// Indirect is false, when it is nil) and the plain one. Pushes are recorded,
// not shown.
class TPushSpy {
  public:
    explicit TPushSpy(bool Indirect = true)
        : FIndirect(VistaUtil::UpdateLayeredWindowIndirect), FPlain(UpdateLayeredWindowProc) {
        Current() = this;
        VistaUtil::UpdateLayeredWindowIndirect = Indirect ? &IndirectSpy : nullptr;
        UpdateLayeredWindowProc = &PlainSpy;
    }
    ~TPushSpy() {
        VistaUtil::UpdateLayeredWindowIndirect = FIndirect;
        UpdateLayeredWindowProc = FPlain;
        Current() = nullptr;
    }
    int Count() const { return FCount.load(); }
    TPushRecord Last() {
        std::lock_guard<std::mutex> g(FLock);
        return FLast;
    }

  private:
    static TPushSpy*& Current() {
        static TPushSpy* s = nullptr;
        return s;
    }
    void Record(const TPushRecord& r) {
        {
            std::lock_guard<std::mutex> g(FLock);
            FLast = r;
        }
        ++FCount;
    }
    static BOOL WINAPI IndirectSpy(HWND Wnd, const UPDATELAYEREDWINDOWINFO* Info) {
        TPushRecord r;
        r.Wnd = Wnd;
        r.Size = Info->cbSize;
        r.NoDestDC = Info->hdcDst == nullptr;
        if (Info->pptDst) r.Dest = *Info->pptDst;
        if (Info->psize) r.Extent = *Info->psize;
        r.Source = Info->hdcSrc;
        if (Info->pptSrc) r.SourcePoint = *Info->pptSrc;
        r.Key = Info->crKey;
        if (Info->pblend) r.Blend = *Info->pblend;
        r.Flags = Info->dwFlags;
        r.NoDirty = Info->prcDirty == nullptr;
        if (Info->prcDirty) r.Dirty = *Info->prcDirty;
        r.Thread = GetCurrentThreadId();
        if (Current()) Current()->Record(r);
        return TRUE;
    }
    static BOOL WINAPI PlainSpy(HWND Wnd, HDC Dst, POINT* Dest, SIZE* Extent, HDC Src, POINT* SrcPt, COLORREF Key,
                                BLENDFUNCTION* Blend, DWORD Flags) {
        TPushRecord r;
        r.Wnd = Wnd;
        r.NoDestDC = Dst == nullptr;
        if (Dest) r.Dest = *Dest;
        if (Extent) r.Extent = *Extent;
        r.Source = Src;
        if (SrcPt) r.SourcePoint = *SrcPt;
        r.Key = Key;
        if (Blend) r.Blend = *Blend;
        r.Flags = Flags;
        r.NoDirty = true;
        r.Thread = GetCurrentThreadId();
        if (Current()) Current()->Record(r);
        return TRUE;
    }

    decltype(VistaUtil::UpdateLayeredWindowIndirect) FIndirect;
    TUpdateLayeredWindowProc FPlain;
    std::atomic<int> FCount{0};
    std::mutex FLock;
    TPushRecord FLast;
};

// Waits for a condition that another thread brings about, failing after
// TimeoutMs instead of hanging.
template <class F> bool WaitUntil(F Condition, int TimeoutMs = 5000) {
    const DWORD end = GetTickCount() + static_cast<DWORD>(TimeoutMs);
    while (!Condition()) {
        if (static_cast<LONG>(end - GetTickCount()) <= 0) return false;
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        Sleep(1);
    }
    return true;
}

inline void PumpQueued() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

} // namespace lctest
