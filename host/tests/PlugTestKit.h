// The fixture of the instance's tests: the units an instance rests on,
// started as the plug-in's load starts them, our own host object, and the
// editor stand-in installed through the instance's editor factory.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

#include "DSP_IPP.h"
#include "EditorDouble.h"
#include "HNLibrary.h"
#include "NativeVantorPlug.h"
#include "QuickSysUtils.h"
#include "RtChecker.h"
#include "TestHost.h"
#include "TestPlug.h"
#include "WAVMonitor.h"

using testhost::TTestHost;

// A host stream, released with the holder.
struct TStreamHolder {
    IStream* S = TTestHost::NewStream();
    ~TStreamHolder() { S->Release(); }
    void Rewind() {
        LARGE_INTEGER zero{};
        S->Seek(zero, STREAM_SEEK_SET, nullptr);
    }
    void Put(const std::string& Bytes) { S->Write(Bytes.data(), ULONG(Bytes.size()), nullptr); }
    UInt64 Position() {
        ULARGE_INTEGER p{};
        LARGE_INTEGER zero{};
        S->Seek(zero, STREAM_SEEK_CUR, &p);
        return p.QuadPart;
    }
};

class TestPlugTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        HNLibraryInit();
        InitDSP_IPP();
        QuickSysUtilsInit();
        NativeVantorPlugInit();
    }
    static void TearDownTestSuite() {
        NativeVantorPlugDone();
        QuickSysUtilsDone();
        DoneDSP_IPP();
        HNLibraryDone();
    }
    void SetUp() override {
        ASSERT_TRUE(IPPReady());
        CreateEffectEditor = &TEditorDouble::Make;
        Host = new TTestHost;
    }
    void TearDown() override {
        for (TTestPlug* p : Plugs) p->ReleaseInstance();
        Plugs.clear();
        CreateEffectEditor = nullptr;
        EXPECT_EQ(Host->LockDepth(), 0);
        EXPECT_EQ(Host->LockErrors(), 0);
        delete Host;
    }
    TTestPlug* Make(TPlugTag Tag = 0x77, TEditorDouble* Editor = nullptr) {
        TEditorDouble::Next() = Editor;
        auto* p = static_cast<TTestPlug*>(NewPlugInstance(reinterpret_cast<TPlugHost*>(Host), Tag));
        if (p) Plugs.push_back(p);
        return p;
    }
    void Release(TTestPlug* P) {
        std::erase(Plugs, P);
        P->ReleaseInstance();
    }
    static TEditorDouble* EditorOf(TTestPlug* P) { return static_cast<TEditorDouble*>(P->FEditorForm); }
    // The audio thread under our host's lock, in blocks of a fixed length,
    // while the GUI thread switches views, rates, Hold, meter modes and host
    // rendering (the analysis then reconfigured without the host's lock)
    // and fetches every frame (Extra runs after each fetch, Change after
    // each of the kit's own changes): the audio thread allocates and frees
    // nothing at all, not even in the first block after a change, and waits
    // for no lock but the monitor's.
    void CheckRealTimeWhileTheGuiReconfigures(TTestPlug* p, std::function<void(int Step)> Extra = {},
                                              std::function<void(int Step)> Change = {}) {
        testhost::TPlug plug(Host, p, p->FHostTag);
        ASSERT_GT(rtcheck::Install({GetModuleHandleW(nullptr)}), 0);
        DWORD tid = 0;
        rtcheck::TThreadCounts last;
        // The run ends once the GUI thread went through its changes and the
        // audio through its blocks; the audio thread then takes its counts.
        const std::int64_t blocks = 100000;
        std::atomic<std::int64_t> done{0}, heapCalls{0};
        std::atomic<bool> snap{false}, snapped{false};
        const Int32 growths = p->FMonitor->FAudioGrowths.load();
        Host->StartAudio(
            &plug, 128, 0, 0,
            [&](float* src, std::int32_t n, std::int64_t b) {
                if (b == 0) {
                    tid = GetCurrentThreadId();
                    rtcheck::ResetCounts(tid);
                }
                for (std::int32_t i = 0; i < 2 * n; ++i) src[i] = (i & 1) ? 0.5f : -0.25f;
            },
            false,
            [&](std::int64_t b) {
                if (snapped) return; // the snapshot allocated on this thread itself
                heapCalls = rtcheck::HeapCalls(tid);
                done = b + 1;
                if (snap && !snapped) {
                    last = rtcheck::Counts(tid);
                    snapped = true;
                }
            });
        // The meter mode through the double; a real editor's goes by Change.
        auto* e = dynamic_cast<TEditorDouble*>(p->FEditorForm);
        const Int32 rates[] = {44100, 48000, 96000, 32000};
        int step = 0;
        while (!snapped) {
            Host->Pump();
            p->UpdateVisuals();
            if (Extra) Extra(step);
            if (step >= 1200 && done >= blocks) snap = true;
            if (++step % 50) continue;
            switch ((step / 50) % 6) {
            case 0: p->SetViewMode((step / 300) % 4); break;
            case 1: p->HostCommand(4, 0, rates[(step / 300) % 4]); break;
            case 2: p->AccessParam(0, (step / 300) % 2, 0x11); break;
            case 3:
                if (e) e->Meter = (step / 300) % 6;
                p->RecreateMeter();
                break;
            case 4: p->HostCommand(1, 0, (step / 300) % 2 ? 0x10 : 0); break;
            case 5: p->SetViewMode(3 - (step / 300) % 4); break;
            }
            if (Change) Change(step);
        }
        const testhost::TAudioStats st = Host->StopAudio();
        rtcheck::Uninstall();
        p->HostCommand(1, 0, 0);
        EXPECT_GE(st.Blocks, blocks);
        EXPECT_EQ(heapCalls.load(), 0);
        EXPECT_EQ(last.Allocations, 0);
        EXPECT_EQ(last.Frees, 0);
        // Blocks of one length never make the audio thread grow its buffer.
        EXPECT_EQ(p->FMonitor->FAudioGrowths.load(), growths);
        std::vector<const void*> locks;
        for (const auto& l : last.Locks)
            if (l.Lock != Host->AudioLock()) locks.push_back(l.Lock);
        EXPECT_EQ(locks.size(), 1u);
        // The snapshot's own allocations show by name only.
        for (const std::string& name : last.Calls)
            EXPECT_TRUE(name == "EnterCriticalSection" || name == "malloc" || name == "free") << name;
    }
    TTestHost* Host = nullptr;
    std::vector<TTestPlug*> Plugs;
};
