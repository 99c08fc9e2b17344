// The font-cache library as its clients load it: exports, slots, fonts, the
// animation timer on the GUI thread and the thread bank.
#include <gtest/gtest.h>
#include <windows.h>

#include <xmmintrin.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "GlyphVaultApi.h"
#include "TestParams.h"
#include "TestSupport.h"

using namespace glyphvault;

namespace {
// Exercises the font-cache DLL purely through its exported functions, loading it once and finding
// the entries by name. Objects are called both by slot number and through the declared interfaces,
// so the two must describe the same table. GUI-thread ticks are checked while the test thread
// dispatches messages, and parasites and jobs report from other threads through atomics. Job
// blocks belong to the test and are handed to the bank between Run and Wait.
HMODULE Lib() {
    static HMODULE h = LoadLibraryW((lctest::SharedDir() + L"\\GlyphVault_x64.dll").c_str());
    return h;
}
// A name that is not exported gives a null F, so the result has to be tested before it is called.
template <class F> F Entry(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(Lib(), name)));
}
std::string FontPath(const wchar_t* file) {
    std::wstring w = lctest::SharedDir() + L"\\Artwork\\Fonts\\" + file;
    // Narrows by cutting every wchar_t to a char, which keeps the path intact only while it is
    // plain ASCII.
    return std::string(w.begin(), w.end());
}
// Calls slot k of an object's table directly, as a client that knows only
// the positions would.
template <class R, class... A> R Slot(void* obj, int k, A... args) {
    // The first word of the object points to its function table. On x64 the object pointer is
    // simply the first argument, so a slot can be called as a free function that takes obj first.
    void** table = *static_cast<void***>(obj);
    return reinterpret_cast<R (*)(void*, A...)>(table[k])(obj, args...);
}
// Runs the calling thread's message loop for about ms milliseconds, so that work delivered to this
// thread as messages gets done meanwhile.
void Pump(int ms) {
    const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
    // The signed difference survives the tick count wrapping to zero: with end at 5 and the clock
    // at 0xFFFFFFFB, it is 10 and the loop goes on.
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        // Sleeps until a message arrives, but for 2 ms at most, so that the deadline is still
        // noticed when the queue stays empty.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    }
}
} // namespace

TEST(GlyphVault, ExportsEveryEntry) {
    ASSERT_NE(Lib(), nullptr);
    for (const char* name : {"FontCache_AcquireFont", "FontCache_CleanUp", "FontCache_GetStats", "AcquireSharedAnimTimer",
                             "AcquireSharedThreadBank", "LoadSharedElastiqueDll"})
        EXPECT_NE(GetProcAddress(Lib(), name), nullptr) << name;
}

TEST(GlyphVault, FontMeasuresAndDrawsThroughItsSlots) {
    auto acquire = Entry<TFontCache_AcquireFont>("FontCache_AcquireFont");
    ASSERT_NE(acquire, nullptr);
    TQFParams p = TestParams(20);
    IFontCacheFont* font = acquire(FontPath(L"DejaVuSans.ttf").c_str(), &p);
    ASSERT_NE(font, nullptr);
    TQFMetrics m{};
    Slot<void>(font, 4, &m);
    EXPECT_GT(m.LineHeight, 20.0f);
    EXPECT_LT(m.LineHeight, 30.0f);
    EXPECT_GT(m.CapHeight, 12.0f);
    EXPECT_LT(m.CapHeight, 17.0f);
    EXPECT_GT(m.Ascent, 14);

    TQFTextRequest r{};
    r.Text = L"Hello";
    r.Flags = 0x100000;
    // With no Target set, the call is used to measure: it writes the text's extent back into this
    // rectangle. Starting far too large means that an untouched rectangle fails the upper bound of
    // 80.
    r.Right = r.Bottom = 1048576;
    r.YSpacing = 1;
    Slot<void>(font, 3, &r);
    const double w20 = r.Right - r.Left;
    EXPECT_GT(w20, 40.0);
    EXPECT_LT(w20, 80.0);

    // Twice the height gives twice the width.
    TQFParams p2 = TestParams(40);
    IFontCacheFont* big = acquire(FontPath(L"DejaVuSans.ttf").c_str(), &p2);
    ASSERT_NE(big, nullptr);
    // The first measurement overwrote the rectangle, so it must be opened up again before the
    // request is reused.
    r.Left = r.Top = 0;
    r.Right = r.Bottom = 1048576;
    Slot<void>(big, 3, &r);
    EXPECT_NEAR(r.Right - r.Left, 2 * w20, 0.5);
    Slot<void>(big, 0);

    // Drawing white text on transparent black leaves premultiplied pixels
    // (no channel above alpha) and some full coverage inside the text.
    const int W = 120, H = 40;
    // Zeroed pixels are transparent black, so a nonzero alpha afterwards marks a pixel the text
    // touched.
    std::vector<std::uint32_t> px(W * H, 0);
    TQFTextRequest d{};
    d.Text = L"Hello";
    d.Target = px.data();
    d.Stride = W * 4;
    d.ClipWidth = W;
    d.ClipHeight = H;
    d.Right = W;
    d.Bottom = H;
    d.Color = 0xFFFFFFFF;
    d.Opacity = 256;
    d.YSpacing = 1;
    Slot<void>(font, 3, &d);
    int full = 0, partial = 0;
    for (std::uint32_t v : px) {
        const std::uint32_t a = v >> 24;
        // Shifts 0, 8 and 16 pick the three colour channels. White at half coverage passes as
        // 0x80808080, while an unmultiplied 0x80FFFFFF stops the test at once.
        for (int s = 0; s < 24; s += 8) ASSERT_LE((v >> s) & 0xFF, a);
        if (a == 255) ++full;
        else if (a) ++partial;
    }
    EXPECT_GT(full, 20);
    EXPECT_GT(partial, 10); // anti-aliased edges
    Slot<void>(font, 0);
}

TEST(GlyphVault, GlyphFontsDrawRealShapes) {
    auto acquire = Entry<TFontCache_AcquireFont>("FontCache_AcquireFont");
    TQFParams p = TestParams(16);
    for (const wchar_t* file : {GlyphFontFile, CursorFontFile}) {
        IFontCacheFont* font = acquire(FontPath(file).c_str(), &p);
        ASSERT_NE(font, nullptr);
        const int W = 32, H = 32;
        std::vector<std::uint32_t> px(W * H, 0);
        TQFTextRequest d{};
        // This compares pointers, not text, which works because the list holds these same
        // pointers.
        d.Text = file == GlyphFontFile ? L"b" : L"Z"; // check mark, arrow
        d.Target = px.data();
        d.Stride = W * 4;
        d.ClipWidth = W;
        d.ClipHeight = H;
        d.Left = 2;
        d.Top = 2;
        d.Right = W;
        d.Bottom = H;
        // Opaque black adds nothing to the colour channels, so the count below looks at alpha
        // alone.
        d.Color = 0xFF000000;
        d.Opacity = 256;
        d.Flags = 0x8;
        d.YSpacing = 1;
        font->RenderText(&d);
        int inked = 0;
        for (std::uint32_t v : px) inked += (v >> 24) != 0;
        EXPECT_GT(inked, 12);
        // Together the bounds reject both a blank result and a filled box: the ink must cover more
        // than 12 but fewer than 512 of the 1024 pixels.
        EXPECT_LT(inked, W * H / 2);
        font->Release();
    }
}

TEST(GlyphVault, MissingFontFileFallsBackToAFaceByName) {
    auto acquire = Entry<TFontCache_AcquireFont>("FontCache_AcquireFont");
    TQFParams p = TestParams(16);
    IFontCacheFont* font = acquire("C:\\nowhere\\tahoma.ttf", &p);
    ASSERT_NE(font, nullptr);
    TQFTextRequest r{};
    r.Text = L"abc";
    r.Flags = 0x100000;
    r.Right = r.Bottom = 1048576;
    r.YSpacing = 1;
    font->RenderText(&r);
    EXPECT_GT(r.Right, 10.0);
    font->Release();
    // A damaged glyph font gives no font object at all.
    std::wstring bad = lctest::TempDir(L"gv_bad") + L"\\bad.hnfont";
    HANDLE h = CreateFileW(bad.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n;
    // The length is given as 6 because the data ends in a zero byte, which a string length would
    // leave out.
    WriteFile(h, "HNFT\x01\x00", 6, &n, nullptr);
    // The file was opened without sharing. Left open, it could not be read by the library, and a
    // null font would then say nothing about the damaged content.
    CloseHandle(h);
    EXPECT_EQ(acquire(std::string(bad.begin(), bad.end()).c_str(), &p), nullptr);
}

namespace {
// Receiver of timer ticks. Its address is the data half of the registered method, and so also the
// key for RemoveObject. The plain fields suffice as long as ticks arrive on the thread that reads
// them; WrongThread records a breach and stays set.
struct TTickCounter {
    int Count = 0;
    DWORD Thread = 0;
    bool WrongThread = false;
    ISharedAnimTimer* Timer = nullptr;
    bool RemoveSelfAt3 = false;
    static void Tick(void* data) {
        auto* self = static_cast<TTickCounter*>(data);
        ++self->Count;
        if (GetCurrentThreadId() != self->Thread) self->WrongThread = true;
        if (self->RemoveSelfAt3 && self->Count == 3) {
            // A fresh pair with the same function and data must remove the client, so the match is
            // by content and not by the address of the TGVMethod used to add it. The removal
            // happens while the timer is inside this client's call.
            TGVMethod m{&TTickCounter::Tick, self};
            self->Timer->RemoveTick(&m);
        }
    }
};
// Atomic because the parasite writes these on the timer's thread while the test thread reads them.
std::atomic<int> ParasiteTicks{0};
std::atomic<DWORD> ParasiteThread{0};
void Parasite(void*) {
    ++ParasiteTicks;
    ParasiteThread = GetCurrentThreadId();
}
} // namespace

TEST(GlyphVault, AnimTimerTicksOnTheGuiThreadAtItsInterval) {
    auto acquire = Entry<TAcquireSharedAnimTimer>("AcquireSharedAnimTimer");
    ASSERT_NE(acquire, nullptr);
    ISharedAnimTimer* t = acquire();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(acquire(), t); // one per process
    Slot<void>(t, 5); // Release of the second reference
    Slot<void>(t, 4, 20); // SetInterval
    EXPECT_EQ(Slot<std::int32_t>(t, 3), 20); // GetInterval

    TTickCounter a, b;
    a.Thread = b.Thread = GetCurrentThreadId();
    a.Timer = b.Timer = t;
    b.RemoveSelfAt3 = true;
    TGVMethod ma{&TTickCounter::Tick, &a}, mb{&TTickCounter::Tick, &b};
    EXPECT_EQ(Slot<std::int32_t>(t, 8, &ma), 1); // AddTick
    // A second registration must not add a second call per frame. If it did, a would reach about
    // 100 ticks in the second below and break its upper bound.
    EXPECT_EQ(Slot<std::int32_t>(t, 8, &ma), 2); // already there
    EXPECT_EQ(t->AddTick(&mb), 1);
    const DWORD start = GetTickCount();
    Pump(1000);
    const DWORD took = GetTickCount() - start;
    // About 50 frames in a second at 20 ms; generous bounds, never tight.
    EXPECT_GT(a.Count, 15);
    // The limit uses the measured time, since Pump may overrun: 1000 ms at 20 ms allows fewer than
    // 55 ticks.
    EXPECT_LT(a.Count, static_cast<int>(took / 20) + 5);
    EXPECT_FALSE(a.WrongThread);
    EXPECT_EQ(b.Count, 3); // removed itself during its third call
    EXPECT_GE(Slot<std::int32_t>(t, 1), 1); // GetElapsedPeriods
    EXPECT_GE(Slot<std::int32_t>(t, 2), 0); // GetElapsedMs

    // Parasites tick on the timer's own thread, not the GUI thread.
    TGVMethod mp{&Parasite, &ParasiteTicks};
    // Parasite ignores its data pointer; here it serves only as the key by which RemoveParasite
    // finds the entry.
    Slot<void>(t, 11, &mp); // AddParasite
    Pump(200);
    EXPECT_GT(ParasiteTicks.load(), 2);
    EXPECT_NE(ParasiteThread.load(), GetCurrentThreadId());
    Slot<void>(t, 13, static_cast<void*>(&ParasiteTicks)); // RemoveParasite
    // Read only after RemoveParasite has returned. An unchanged count later shows that no call was
    // still in progress or came afterwards.
    const int after = ParasiteTicks.load();
    Pump(100);
    EXPECT_EQ(ParasiteTicks.load(), after); // never called after removal

    Slot<void>(t, 7); // NotifyShown
    EXPECT_TRUE(Slot<bool>(t, 9, &ma)); // RemoveTick
    EXPECT_FALSE(Slot<bool>(t, 9, &ma));
    t->AddTick(&ma);
    // RemoveObject needs only the data pointer, whereas RemoveTick takes the whole pair. Both give
    // false once nothing matches.
    EXPECT_TRUE(Slot<bool>(t, 10, static_cast<void*>(&a))); // RemoveObject
    EXPECT_FALSE(t->RemoveObject(&a));
    const int frozen = a.Count;
    Pump(100);
    EXPECT_EQ(a.Count, frozen);
    Slot<void>(t, 5);
}

namespace {
std::atomic<int> RaceTicks{0};
void RaceParasite(void*) { ++RaceTicks; }
} // namespace

// A parasite attached from its own thread just as the GUI thread stops the
// idle timer must still be ticked: the two threads start and stop the one
// queue timer.
TEST(GlyphVault, ParasiteAttachedWhileTheGuiThreadStopsTheTimerKeepsTicking) {
    auto acquire = Entry<TAcquireSharedAnimTimer>("AcquireSharedAnimTimer");
    ASSERT_NE(acquire, nullptr);
    ISharedAnimTimer* t = acquire();
    ASSERT_NE(t, nullptr);
    t->SetInterval(1);
    // Both events reset themselves, so one SetEvent releases one wait and the two threads go
    // through the rounds in step.
    HANDLE go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::atomic<int> stranded{0};
    constexpr int Rounds = 400;
    std::thread worker([&] {
        TGVMethod mp{&RaceParasite, &RaceTicks};
        for (int i = 0; i < Rounds; ++i) {
            WaitForSingleObject(go, INFINITE);
            // Land somewhere around the GUI thread's next frame.
            LARGE_INTEGER f{}, a{}, b{};
            QueryPerformanceFrequency(&f);
            QueryPerformanceCounter(&a);
            // The delay runs from 0 to 2.2 ms in steps of 0.1 ms, sweeping across the 1 ms frame.
            // With a 10 MHz counter, i = 22 gives 22000 counts. The busy loop is used because
            // Sleep is too coarse for such steps.
            const LONGLONG wait = f.QuadPart * (i % 23) / 10000;
            do QueryPerformanceCounter(&b);
            while (b.QuadPart - a.QuadPart < wait);
            // Taken before AddParasite, so that a tick arriving at once is counted too.
            const int before = RaceTicks.load();
            t->AddParasite(&mp);
            const DWORD start = GetTickCount();
            while (RaceTicks.load() == before && GetTickCount() - start < 300) Sleep(1);
            if (RaceTicks.load() == before) ++stranded;
            // Detached before done is signalled, so the next round again starts without a parasite
            // and the timer can fall idle.
            t->RemoveParasite(&RaceTicks);
            SetEvent(done);
        }
    });
    TTickCounter c;
    c.Thread = GetCurrentThreadId();
    TGVMethod mc{&TTickCounter::Tick, &c};
    for (int i = 0; i < Rounds; ++i) {
        const int before = c.Count;
        t->AddTick(&mc);
        // Waiting for one tick proves that the timer is running before its only GUI client is
        // taken away. The 300 ms limit keeps a stuck timer from hanging the test.
        for (DWORD start = GetTickCount(); c.Count == before && GetTickCount() - start < 300;) Pump(1);
        t->RemoveTick(&mc); // the next frame finds no client and stops the timer
        SetEvent(go);
        MSG m;
        // This thread must keep dispatching while the worker runs, because the idle stop happens
        // in its own next frame. A blocking wait would remove the very race under test. The
        // successful poll also resets the event.
        while (WaitForSingleObject(done, 0) != WAIT_OBJECT_0) {
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        }
    }
    worker.join();
    CloseHandle(go);
    CloseHandle(done);
    EXPECT_EQ(stranded.load(), 0);
    // The timer is shared by the whole process, so the 1 ms interval is not left behind for its
    // other users.
    t->SetInterval(16);
    t->Release();
}

namespace {
// One record shared by all jobs of a block, hence the atomics. Caller is written before Run and
// only read by the jobs.
struct TJobRecord {
    std::atomic<int> Ran{0};
    std::atomic<int> BadFP{0};
    std::atomic<long long> IndexSum{0};
    std::atomic<int> OtherThread{0};
    DWORD Caller = 0;
};
void Job(void* data, TThreadJob* job) {
    auto* r = static_cast<TJobRecord*>(data);
    unsigned short cw = 0;
    asm volatile("fnstcw %0" : "=m"(cw)); // bit 6 is reserved and may read as 1
    // The mask drops the six sticky exception flags in the low bits, which ordinary arithmetic may
    // set, and keeps the control bits.
    const unsigned csr = _mm_getcsr() & 0xFFC0;
    // Accepts the x87 word with all exceptions masked, so 0x037F passes once bit 6 is cleared. For
    // SSE, flush-to-zero must be on with exceptions masked, and denormals-are-zero may be either.
    // A mismatch is stored with the x87 word in the high half: 0x027F and 0x1F80 give 0x027F1F80.
    if ((cw & ~0x40) != 0x033F || (csr != 0x9F80 && csr != 0x9FC0)) r->BadFP = (cw << 16) | csr;
    r->IndexSum += job->Index;
    if (GetCurrentThreadId() != r->Caller) ++r->OtherThread;
    // Keeps jobs running long enough that a Wait returning early would find Ran too low. Ran is
    // raised last, so a full count means the other fields are complete.
    Sleep(5);
    ++r->Ran;
}
} // namespace

TEST(GlyphVault, ThreadBankRunsJobsOnWorkersWithThePresets) {
    auto acquire = Entry<TAcquireSharedThreadBank>("AcquireSharedThreadBank");
    ASSERT_NE(acquire, nullptr);
    TThreadJobBlock* unused = nullptr;
    ISharedThreadBank* bank = acquire(1, &unused, -1, 0);
    ASSERT_NE(bank, nullptr);
    const int threads = Slot<std::int32_t>(bank, 1);
    EXPECT_GE(threads, 1);
    const int jobs = 12;
    // The block ends in an array of Count jobs, so its size depends on the number of jobs. The
    // vector owns the memory and must outlive the last Wait; zeroing covers the fields not set
    // below.
    std::vector<std::uint8_t> mem(JobBlockSize(jobs), 0);
    auto* block = reinterpret_cast<TThreadJobBlock*>(mem.data());
    TJobRecord rec;
    rec.Caller = GetCurrentThreadId();
    block->Count = jobs;
    block->Kind = 2;
    block->Code = &Job;
    block->Data = &rec;
    block->Event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    for (int i = 0; i < jobs; ++i) {
        block->Jobs[i].Index = 100 + i;
        block->Jobs[i].Block = block;
    }
    // The second run reuses the block without refilling it, so a finished run must leave it ready
    // to go again.
    for (int run = 0; run < 2; ++run) {
        Slot<void>(bank, 2, block); // Run
        Slot<void>(bank, 3, block); // Wait
        EXPECT_EQ(rec.Ran.load(), jobs * (run + 1));
    }
    EXPECT_EQ(rec.BadFP.load(), 0) << std::hex << rec.BadFP.load();
    // Indices 100 to 111 add up to 1266, and two runs to 2532. A skipped job lowers the sum even
    // if another ran twice in its place, unless the indices happen to balance.
    EXPECT_EQ(rec.IndexSum.load(), 2LL * (100 * jobs + jobs * (jobs - 1) / 2));
    // All 24 calls must come from workers: the caller does not run jobs itself, not even inside
    // Wait.
    EXPECT_EQ(rec.OtherThread.load(), 2 * jobs);
    CloseHandle(block->Event);
    Slot<void>(bank, 0);
    EXPECT_EQ(acquire(7, &unused, -1, 0), nullptr); // unknown kind
}

TEST(GlyphVault, TimeStretchLibraryIsLoadedFromTheSharedFolder) {
    auto load = Entry<TLoadSharedElastiqueDll>("LoadSharedElastiqueDll");
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load(nullptr, nullptr), 0);
    // Starting from a value that is not null shows that a failed load really clears both outputs.
    void* module = reinterpret_cast<void*>(1);
    void* factory = reinterpret_cast<void*>(1);
    const std::wstring path = lctest::SharedDir() + L"\\" + TimeStretchLibraryName;
    // The library may be absent from the folder, so either outcome is checked: a clean refusal or
    // a successful load.
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        EXPECT_EQ(load(&module, &factory), 0);
        EXPECT_EQ(module, nullptr);
        EXPECT_EQ(factory, nullptr);
        return;
    }
    ASSERT_EQ(load(&module, &factory), 1);
    EXPECT_EQ(module, GetModuleHandleW(TimeStretchLibraryName));
    EXPECT_NE(factory, nullptr);
}

namespace {
void EmptyJob(void*, TThreadJob*) {}
} // namespace

// Once Wait returns the caller owns its job block again and may free it or
// reuse its event: no worker reads the block after that. The window is
// narrow, so this catches a late read only now and then.
TEST(GlyphVault, ThreadBankLeavesTheBlockAloneOnceWaitReturns) {
    auto acquire = Entry<TAcquireSharedThreadBank>("AcquireSharedThreadBank");
    ASSERT_NE(acquire, nullptr);
    TThreadJobBlock* unused = nullptr;
    ISharedThreadBank* bank = acquire(1, &unused, -1, 0);
    ASSERT_NE(bank, nullptr);
    std::vector<std::uint8_t> mem(JobBlockSize(1), 0);
    auto* block = reinterpret_cast<TThreadJobBlock*>(mem.data());
    HANDLE own = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE decoy = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    block->Count = 1;
    block->Kind = 2;
    block->Code = &EmptyJob;
    int late = 0;
    for (int round = 0; round < 10000; ++round) {
        // Set again in every round, because the previous one left the decoy in the block.
        block->Event = own;
        bank->Run(block);
        bank->Wait(block);
        block->Event = decoy; // what a freed and reused block could hold
        // With the block changed, a worker that signals late through it sets the decoy instead of
        // own, and one that reads Code finds null.
        block->Code = nullptr;
        for (int spin = 0; spin < 200; ++spin) YieldProcessor();
        // The zero timeout only polls, and a hit resets the decoy, so the same late signal is not
        // counted again in the next round.
        if (WaitForSingleObject(decoy, 0) == WAIT_OBJECT_0) ++late;
        block->Code = &EmptyJob;
    }
    // Gives a worker delayed in the last round time to show itself before the final poll and
    // before the handles are closed.
    Sleep(10);
    if (WaitForSingleObject(decoy, 0) == WAIT_OBJECT_0) ++late;
    EXPECT_EQ(late, 0);
    CloseHandle(own);
    CloseHandle(decoy);
    bank->Release();
}
