// The plug-in as a host sees it: loaded by our own host program, spoken to
// only through the interface's slots and offsets.
#include <gtest/gtest.h>
#include <windows.h>

#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>

#include "RtChecker.h"
#include "TestHost.h"
#include "TestSupport.h"

using namespace testhost;

namespace {
std::wstring PlugPath() { return lctest::BuildDir() + L"\\bin\\Lumacrest.dll"; }

class HostBoundary : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(Host.Load(PlugPath())); }
    void TearDown() override {
        Host.Unload();
        EXPECT_EQ(Host.LockDepth(), 0);
        EXPECT_EQ(Host.LockErrors(), 0);
    }
    TTestHost Host;
};

// Random bit patterns with the values a pure move must keep: NaNs with
// payloads, infinities, denormals and negative zero.
std::vector<float> HostileAudio(std::int32_t Frames, unsigned Seed) {
    static const std::uint32_t special[] = {0x7FC00001, 0xFFA5A5A5, 0x7F800001, 0x7F800000, 0xFF800000,
                                            0x00000001, 0x807FFFFF, 0x80000000, 0x00400000, 0x3F800000};
    std::vector<float> v(size_t(Frames) * 2);
    std::mt19937 rng(Seed);
    for (size_t i = 0; i < v.size(); ++i) {
        const std::uint32_t bits = i % 3 == 0 ? special[rng() % std::size(special)] : std::uint32_t(rng());
        std::memcpy(&v[i], &bits, 4);
    }
    return v;
}
} // namespace

TEST_F(HostBoundary, FieldsAndInfoRecordByteByByte) {
    TPlug* p = Host.Create(0x123456789A);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Field<intptr>(PO_Tag), 0x123456789A);
    EXPECT_EQ(p->Field<std::uintptr_t>(PO_EditorWindow), 0u);
    for (std::size_t i = PO_Reserved; i < PO_Size; ++i) EXPECT_EQ(p->Field<std::uint8_t>(i), 0) << i;
    const auto* info = p->Field<const std::uint8_t*>(PO_Info);
    ASSERT_NE(info, nullptr);
    auto at = [&](std::size_t off, auto v) {
        std::memcpy(&v, info + off, sizeof v);
        return v;
    };
    EXPECT_EQ(at(PI_Version, std::int32_t()), 1);
    EXPECT_STREQ(at(PI_LongName, static_cast<const char*>(nullptr)), "Lumacrest");
    EXPECT_STREQ(at(PI_ShortName, static_cast<const char*>(nullptr)), "Lumacrest");
    EXPECT_EQ(at(PI_Flags, std::uint32_t()), 0x00400000u);
    EXPECT_EQ(at(PI_NumParams, std::int32_t()), 1);
    for (std::size_t i = 28; i < PI_Size; ++i) EXPECT_EQ(info[i], 0) << i;
    // Command 0 embeds the settings panel in the host's window and takes
    // it back; the field at +24 holds the panel's window.
    EXPECT_EQ(p->Command(0, 0, intptr(Host.HostWindow())), 0);
    const HWND panel = p->Field<HWND>(PO_EditorWindow);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(IsChild(Host.HostWindow(), panel));
    EXPECT_TRUE(GetWindowLongPtrW(panel, GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(p->Command(0, 0, 0), 0);
    EXPECT_FALSE(IsChild(Host.HostWindow(), panel));
    // The slots the effect leaves unimplemented answer 0; the host's own
    // unused slots were never called.
    for (int slot = 8; slot <= 19; ++slot) EXPECT_EQ(p->Call<intptr>(slot), 0) << slot;
    p->Call<void>(PS_Idle);
    EXPECT_EQ(p->Call<intptr>(PS_HandleEvent, 1, intptr(5)), 0);
    for (const TLogEntry& e : Host.Log()) EXPECT_TRUE(e.Slot <= 2 || e.Slot == 7 || e.Slot == 8) << e.Slot;
}

TEST_F(HostBoundary, ConstructionLogAndTwoInstancesReleasedInBothOrders) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Host.ClearLog();
        TPlug* a = Host.Create(0xA1);
        TPlug* b = Host.Create(0xB2);
        ASSERT_TRUE(a && b);
        EXPECT_NE(a->Object(), b->Object());
        EXPECT_EQ(a->Field<const void*>(PO_Info), b->Field<const void*>(PO_Info));
        for (intptr tag : {intptr(0xA1), intptr(0xB2)}) {
            const std::vector<std::int32_t> cmds = Host.Commands(tag);
            ASSERT_GE(cmds.size(), 5u);
            EXPECT_EQ(std::vector<std::int32_t>(cmds.begin(), cmds.begin() + 4),
                      (std::vector<std::int32_t>{13, 46, 71, 29}));
            EXPECT_EQ(cmds.back(), 33);
        }
        const auto log = Host.Log();
        auto last = std::find_if(log.rbegin(), log.rend(), [](const TLogEntry& e) { return e.Slot == 0; });
        EXPECT_EQ(last->Index, 0);
        EXPECT_EQ(last->Value, 1);
        if (round == 0) {
            Host.Release(a);
            Host.Release(b);
        } else {
            Host.Release(b);
            Host.Release(a);
        }
    }
    Host.Unload();
    EXPECT_EQ(GetModuleHandleW(L"Lumacrest.dll"), nullptr);
}

TEST_F(HostBoundary, ConstructionTalksToTheHostInItsOrder) {
    TPlug* p = Host.Create(0x33);
    ASSERT_NE(p, nullptr);
    // The calls as one line each: commands by number, the lock pairs of the
    // analysis set-ups, the frequency curve's percent hint.
    std::vector<std::string> calls;
    for (const TLogEntry& e : Host.Log()) {
        if (e.Slot == 0) calls.push_back(std::to_string(e.Command) + " " + std::to_string(e.Index) + " " +
                                         std::to_string(e.Value));
        else if (e.Slot == 2) calls.push_back("hint " + e.Text);
        else if (e.Slot == 7) calls.push_back("lock");
        else if (e.Slot == 8) calls.push_back("unlock");
        else calls.push_back("slot " + std::to_string(e.Slot));
    }
    ASSERT_GE(calls.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4),
              (std::vector<std::string>{"13 0 0", "46 0 0", "71 0 0", "29 0 0"}));
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()), (std::vector<std::string>{"hint 0%", "33 0 1"}));
    const std::vector<std::string> middle(calls.begin() + 4, calls.end() - 2);
    ASSERT_FALSE(middle.empty());
    ASSERT_EQ(middle.size() % 2, 0u);
    for (size_t i = 0; i < middle.size(); i += 2) {
        EXPECT_EQ(middle[i], "lock") << i;
        EXPECT_EQ(middle[i + 1], "unlock") << i;
    }
    Host.Release(p);
}

TEST_F(HostBoundary, PassThroughIsBitExactWithFlushToZeroOn) {
    TPlug* p = Host.Create(1);
    const unsigned csr = _mm_getcsr();
    _mm_setcsr(0x9FC0); // flush to zero and denormals are zero, all masked
    for (std::int32_t frames : {1, 2, 3, 17, 64, 511, 512, 1024, 4095, 16384}) {
        SCOPED_TRACE(frames);
        const std::vector<float> src = HostileAudio(frames, unsigned(frames));
        std::vector<float> dst(src.size(), 1.0f), copy = src;
        p->Render(src.data(), dst.data(), frames);
        EXPECT_EQ(std::memcmp(src.data(), dst.data(), src.size() * 4), 0);
        p->Render(copy.data(), copy.data(), frames);
        EXPECT_EQ(std::memcmp(src.data(), copy.data(), src.size() * 4), 0);
        // Hold passes the audio too.
        p->AccessParam(0, 1, 1);
        std::fill(dst.begin(), dst.end(), 1.0f);
        p->Render(src.data(), dst.data(), frames);
        EXPECT_EQ(std::memcmp(src.data(), dst.data(), src.size() * 4), 0);
        p->AccessParam(0, 0, 1);
    }
    // Nothing to render, or nowhere to put it: nothing happens.
    std::vector<float> dst(64, 1.0f);
    const std::vector<float> src = HostileAudio(32, 9);
    p->Render(src.data(), dst.data(), 0);
    p->Render(src.data(), dst.data(), -32);
    p->Render(nullptr, dst.data(), 32);
    p->Render(src.data(), nullptr, 32);
    EXPECT_EQ(std::count(dst.begin(), dst.end(), 1.0f), 64);
    _mm_setcsr(csr);
    char name[256] = "untouched";
    p->ItemName(0, 0, 0, name); // the Hold button's hint
    p->ItemName(0, 0, 0, nullptr);
    EXPECT_STREQ(name, "^d^aHold visualization");
    EXPECT_EQ(p->AccessParam(0, 32769, 0x20), 1);
    EXPECT_EQ(p->AccessParam(3, 77, 1), 77);
}

// 100,000 blocks while the GUI thread changes the rate, Hold and host
// rendering: after the first block of each configuration the audio thread
// allocates nothing and waits only for the monitor's lock.
TEST_F(HostBoundary, AudioThreadAllocatesNothingAndWaitsOnlyForTheMonitor) {
    TPlug* p = Host.Create(2);
    ASSERT_GT(rtcheck::InstallByName({L"Lumacrest.dll", L"quorin_x64.dll", L"GlyphVault_x64.dll",
                                      L"TimeStretch_x64.dll"}),
              0);
    std::atomic<int> epoch{0};
    int seen = -1;
    bool excused = false;
    std::int64_t allocations = 0, violations = 0, excusedAllocations = 0;
    // The run ends once the GUI thread went through its changes and the
    // audio through its blocks; the audio thread then takes its counts.
    const std::int64_t blocks = 100000;
    std::atomic<std::int64_t> done{0};
    std::atomic<bool> snap{false}, snapped{false};
    DWORD tid = 0;
    rtcheck::TThreadCounts last;
    Host.StartAudio(
        p, 256, 0, 0,
        [&](float* src, std::int32_t n, std::int64_t b) {
            // What the thread's start-up did in the modules (their thread
            // attach takes the runtime's own lock) is not the audio path.
            if (b == 0) rtcheck::ResetCounts(GetCurrentThreadId());
            for (std::int32_t i = 0; i < 2 * n; ++i) src[i] = float(std::sin(double(b * n + i) * 0.01));
            const int e = epoch.load();
            excused = (e & 1) || e != seen;
            seen = e;
        },
        false,
        [&](std::int64_t b) {
            if (!tid) tid = GetCurrentThreadId();
            // Taken here: the thread's end runs the modules' detach code.
            done = b + 1;
            if (snap && !snapped) {
                last = rtcheck::Counts(tid);
                snapped = true;
            }
            const std::int64_t a = rtcheck::HeapCalls(tid);
            // A change that began after this block's start still counts for it:
            // its first write may be the new configuration's first block.
            const int e = epoch.load();
            const bool changed = excused || (e & 1) || e != seen;
            if (a != allocations) (changed ? excusedAllocations : violations) += a - allocations;
            allocations = a;
        });
    const std::int32_t rates[] = {44100, 48000, 96000, 22050};
    int step = 0;
    while (!snapped) {
        Host.Pump();
        if (step >= 4000 && done >= blocks) snap = true;
        ++step;
        if (step % 200 == 0) {
            ++epoch;
            switch ((step / 200) % 4) {
            case 0: p->Command(4, 0, rates[(step / 800) % 4]); break;
            case 1: p->AccessParam(0, 1, 0x11); break;
            case 2: p->AccessParam(0, 0, 0x11); break;
            case 3: p->Command(1, 0, (step / 800) % 2 ? 0x10 : 0); break;
            }
            ++epoch;
        }
    }
    const TAudioStats st = Host.StopAudio();
    const rtcheck::TThreadCounts& c = last;
    rtcheck::Uninstall();
    p->Command(1, 0, 0);
    EXPECT_GE(st.Blocks, blocks);
    EXPECT_EQ(violations, 0);
    // One lock, the monitor's; no other wait of any kind.
    EXPECT_EQ(c.Locks.size(), 1u);
    for (const std::string& name : c.Calls)
        EXPECT_TRUE(name == "EnterCriticalSection" || name == "realloc" || name == "malloc" || name == "free") << name;
    RecordProperty("excused_allocations", int(excusedAllocations));
    RecordProperty("gui_steps", step);
}

// The per-frame update's timing, read through the diagnostic export: it
// counts only display frames that had new audio. The window's paints are
// timed beside it.
TEST_F(HostBoundary, PerFrameUpdateTimingThroughTheDiagnostic) {
    using TDiagnostic = int (*)(const wchar_t*, wchar_t*, int);
    auto diag = reinterpret_cast<TDiagnostic>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(PlugPath().c_str()), "LumacrestDiagnostic")));
    ASSERT_NE(diag, nullptr);
    auto timing = [&](const wchar_t* Name = L"UpdateVisuals") {
        wchar_t b[128] = {};
        EXPECT_GT(diag(Name, b, 128), 0);
        long long calls = -1, total = -1, longest = -1;
        EXPECT_EQ(swscanf(b, L"%lld %lld %lld", &calls, &total, &longest), 3) << b;
        EXPECT_LE(longest, total);
        return calls;
    };
    TPlug* p = Host.Create(2);
    const long long before = timing();
    std::vector<float> block(2 * 882, 0.25f), out(2 * 882);
    p->Render(block.data(), out.data(), 882);
    // Until the animation timer's next frames have come.
    long long after = before;
    for (const ULONGLONG end = GetTickCount64() + 10000; after == before && GetTickCount64() < end;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        Host.Pump();
        after = timing();
    }
    EXPECT_EQ(after, before + 1);
    // The paints with their pushes answer in the same form.
    EXPECT_GE(timing(L"PaintAndPush"), 0);
}

TEST_F(HostBoundary, AudioKeepsItsScheduleWhileTheGuiThreadStalls) {
    TPlug* p = Host.Create(3);
    // Blocks of 256 frames at 44.1 kHz: one every 5805 us.
    Host.StartAudio(p, 256, 300, 5805, [](float* src, std::int32_t n, std::int64_t) {
        std::fill(src, src + 2 * n, 0.25f);
    });
    // The GUI thread holds still for half a second, as a busy host would.
    Sleep(500);
    Host.Pump();
    while (Host.AudioRunning()) Host.Pump();
    const TAudioStats st = Host.StopAudio();
    EXPECT_EQ(st.Blocks, 300);
    EXPECT_LT(st.MaxLateMs, 250.0); // well below the stall: the audio never waited for it
    RecordProperty("max_late_us", int(st.MaxLateMs * 1000));
}

// What an instance makes it gives back: windows, GDI objects and the
// animation timer's clients, as the checker counts them.
TEST_F(HostBoundary, ReleaseGivesBackWindowsGdiObjectsAndTimerClients) {
    ASSERT_GT(rtcheck::InstallByName({L"Lumacrest.dll", L"quorin_x64.dll", L"GlyphVault_x64.dll"}), 0);
    // The first instance of the process starts what the process keeps
    // (the shared timer and its window): counted from the second on.
    Host.Release(Host.Create(3));
    Host.Pump();
    const rtcheck::TResources before = rtcheck::Resources();
    TPlug* a = Host.Create(4);
    TPlug* b = Host.Create(5);
    const rtcheck::TResources during = rtcheck::Resources();
    // Each instance registers its per-frame update, and its window's show
    // animation runs.
    EXPECT_GE(during.TimerClients, before.TimerClients + 2);
    Host.Release(a);
    Host.Release(b);
    Host.Pump();
    const rtcheck::TResources after = rtcheck::Resources();
    rtcheck::Uninstall();
    EXPECT_EQ(after.TimerClients, before.TimerClients);
    EXPECT_EQ(after.WindowsCreated - before.WindowsCreated, after.WindowsDestroyed - before.WindowsDestroyed);
    EXPECT_EQ(after.GdiCreated - before.GdiCreated, after.GdiDeleted - before.GdiDeleted);
    EXPECT_GE(after.HeapPeak, during.HeapInUse);
    EXPECT_LE(after.HeapInUse, during.HeapInUse);
}

// Damaged settings blocks from the host's stream into a live instance: a
// malformed block leaves the settings as they were, a well-formed one loads
// clamped, and no load takes a large allocation.
TEST_F(HostBoundary, DamagedStateBlocksIntoALiveInstance) {
    TPlug* p = Host.Create(0x5B);
    ASSERT_NE(p, nullptr);
    auto save = [&] {
        IStream* s = TTestHost::NewStream();
        p->SaveLoad(s, true);
        const auto bytes = TTestHost::StreamBytes(s);
        s->Release();
        return bytes;
    };
    auto load = [&](const std::vector<std::uint8_t>& B) {
        IStream* s = TTestHost::NewStream();
        s->Write(B.data(), ULONG(B.size()), nullptr);
        const LARGE_INTEGER zero{};
        s->Seek(zero, STREAM_SEEK_SET, nullptr);
        p->SaveLoad(s, false);
        s->Release();
    };
    const auto good = save();
    ASSERT_GT(good.size(), 812u);
    std::mt19937 rng(0x33);
    // Malformed blocks: cut short, a string's count past the data or
    // negative, a version of 0 or less. They allocate nothing large.
    ASSERT_GT(rtcheck::InstallByName({L"Lumacrest.dll"}), 0);
    // What the first loads set up once (the stream's own state) is not counted.
    for (int round = 0; round < 20; ++round) load(std::vector<std::uint8_t>(good.begin(), good.begin() + 700));
    Host.Pump();
    rtcheck::ResetHeapPeak();
    const rtcheck::TResources before = rtcheck::Resources();
    for (int round = 0; round < 2000; ++round) {
        auto b = good;
        const std::int32_t hostile[] = {-1, 0x7FFFFFFF, std::int32_t(0x80000000), 1 << 20, std::int32_t(b.size())};
        switch (rng() % 3) {
        case 0: b.resize(rng() % b.size()); break;
        case 1: {
            b[680] = 255; // the title's long form with a hostile count
            const std::int32_t n = hostile[rng() % std::size(hostile)];
            b.insert(b.begin() + 681, reinterpret_cast<const std::uint8_t*>(&n), reinterpret_cast<const std::uint8_t*>(&n) + 4);
            break;
        }
        default: {
            const std::int32_t v = -std::int32_t(rng() % 3);
            std::memcpy(b.data(), &v, 4);
        }
        }
        load(b);
        if (round % 100 == 0) {
            EXPECT_EQ(save(), good) << round;
        }
    }
    const rtcheck::TResources after = rtcheck::Resources();
    rtcheck::Uninstall();
    EXPECT_LT(after.HeapPeak - before.HeapInUse, std::int64_t(1) << 20);
    // Random damage: whatever loads is clamped into what the settings hold.
    int refused = 0;
    for (int round = 0; round < 100; ++round) {
        auto b = good;
        for (int h = 1 + int(rng() % 6); h > 0; --h) {
            if (rng() % 2) {
                b[rng() % b.size()] = std::uint8_t(rng());
            } else {
                const std::int32_t v = std::int32_t(rng());
                std::memcpy(&b[rng() % (b.size() - 3)], &v, 4);
            }
        }
        const auto was = save();
        load(b);
        const auto now = save();
        if (now == was) ++refused;
        ASSERT_GE(now.size(), 812u);
        std::int32_t view;
        const size_t record = 680 + 1 + now[680] + 1 + now[681 + now[680]] + 8;
        ASSERT_LT(record + 4, now.size());
        std::memcpy(&view, &now[record], 4);
        EXPECT_TRUE(view >= 0 && view <= 3) << view;
        Host.Pump();
    }
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, 100);
    // The good block still loads and saves as it was.
    load(good);
    EXPECT_EQ(save(), good);
    Host.Release(p);
}
