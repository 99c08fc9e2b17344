// portable
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "../../dsp/tests/IppForTests.h"
#include "WAV.h"
#include "WAVMonitor.h"

namespace {
// Stereo frames of 32-bit slots whose left slot holds the frame's number as
// bits, so a copy of any length is checked exactly.
std::vector<Cardinal> Ramp(Cardinal First, Int32 Frames) {
    std::vector<Cardinal> v(size_t(Frames) * 2);
    for (Int32 i = 0; i < Frames; ++i) {
        v[2 * i] = First + Cardinal(i);
        v[2 * i + 1] = ~(First + Cardinal(i));
    }
    return v;
}

Cardinal FrameNumber(const TWAVSample* S, Int32 Frame) {
    Cardinal v;
    std::memcpy(&v, S->FrameAddress(Frame), 4);
    return v;
}

class WAVMonitorTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(BindIppForTests()); }
    void SetUp() override {
        M = New<TWAVMonitor>();
        M->SetFormat(2, 1);
    }
    void TearDown() override { FreeAndNil(M); }
    bool Add(Int32 Frames) {
        auto v = Ramp(Next, Frames);
        Next += Cardinal(Frames);
        return M->AddSamples(v.data(), Frames);
    }
    TWAVMonitor* M = nullptr;
    Cardinal Next = 0;
};
} // namespace

TEST_F(WAVMonitorTest, CountsWindowsKeepsTheTailAndRestartsAfterOverflow) {
    M->SetWindowsKept(2);
    M->SetWindow(882);
    M->SetStep(882);
    ASSERT_EQ(M->FCapacity, 1764);
    // One step each: frames added before the fetch (0 = a fetch with nothing
    // new), the add's answer, then what the fetch reports.
    struct Step {
        const char* what;
        std::vector<Int32> blocks;
        bool lastAnswer;
        Int32 ready, needed, length;
        Cardinal first; // frame number at the analysis buffer's start
    };
    const Step steps[] = {
        {"two blocks make a window", {512, 512}, true, 1, 740, 1024, 0},
        {"the consumed window goes, 142 frames stay", {}, false, 0, 740, 142, 882},
        {"an empty fetch keeps the tail", {}, false, 0, 740, 142, 882},
        {"the tail and new frames", {512, 512}, true, 1, 598, 1166, 882},
        {"more than the capacity: only the newest 1764, from them alone", {1000, 1000, 1000}, true, 2, 882, 1764,
         Cardinal(5048 - 1764)},
        {"both windows consumed", {}, false, 0, 882, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        bool answer = false;
        for (Int32 n : s.blocks) answer = Add(n);
        if (!s.blocks.empty()) {
            EXPECT_EQ(answer, s.lastAnswer);
        }
        M->Fetch();
        EXPECT_EQ(M->FWindowsReady, s.ready);
        EXPECT_EQ(M->FFramesNeeded, s.needed);
        ASSERT_EQ(M->FAnalysisBuffer->Length, s.length);
        if (s.length) {
            EXPECT_EQ(FrameNumber(M->FAnalysisBuffer, 0), s.first);
        }
        for (Int32 i = 1; i < s.length; ++i)
            ASSERT_EQ(FrameNumber(M->FAnalysisBuffer, i), FrameNumber(M->FAnalysisBuffer, 0) + Cardinal(i)) << i;
    }
    // The first add of the sequence answered False: 512 < 882.
    M->Reset();
    EXPECT_FALSE(Add(512));
}

TEST_F(WAVMonitorTest, HopIsCutToTheWindowAndCapacityFollowsWindowsKept) {
    struct Case {
        Int32 kept, window, step, hop, capacity;
    };
    for (const Case& c : {Case{3, 100, 200, 100, 300}, Case{2, 882, 441, 441, 1323}, Case{5, 882, 882, 882, 4410},
                          Case{3, 4096, 0, 1, 4098}}) {
        SCOPED_TRACE(c.window);
        M->SetWindowsKept(c.kept);
        M->SetWindow(c.window);
        M->SetStep(c.step);
        EXPECT_EQ(M->FHop, c.hop);
        EXPECT_EQ(M->FCapacity, c.capacity);
        EXPECT_EQ(M->FFramesNeeded, c.window);
    }
}

TEST_F(WAVMonitorTest, HostileBlockContributesOnlyItsNewestFrames) {
    M->SetWindowsKept(2);
    M->SetWindow(882);
    M->SetStep(882);
    const Int32 huge = TWAVMonitor::MaxBlockFrames + 5000;
    EXPECT_TRUE(Add(huge));
    EXPECT_LE(M->FWriteBuffer->Length, TWAVMonitor::MaxBlockFrames + M->FCapacity);
    M->Fetch();
    ASSERT_EQ(M->FAnalysisBuffer->Length, 1764);
    EXPECT_EQ(FrameNumber(M->FAnalysisBuffer, 1763), Cardinal(huge - 1));
    // Nothing at all, or no frames pointer, adds nothing.
    EXPECT_FALSE(M->AddSamples(nullptr, 100));
    auto v = Ramp(0, 4);
    EXPECT_FALSE(M->AddSamples(v.data(), -4));
    EXPECT_EQ(M->FFill, 0);
}

// The audio thread pushes a ramp in blocks of random lengths while the GUI
// thread fetches: every analysis buffer is one run of consecutive frames
// (an overflow restarts it from the newest frames), never going back.
TEST_F(WAVMonitorTest, ThreadedRampSoakKeepsTheAnalysisBufferContiguous) {
    M->SetWindowsKept(3);
    M->SetWindow(2048);
    M->SetStep(512);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::mt19937 rng(29);
        std::vector<Cardinal> block(2 * 4096);
        Cardinal next = 0;
        for (int b = 0; b < 60000; ++b) {
            const Int32 n = Int32(rng() % 4096) + 1;
            for (Int32 i = 0; i < n; ++i) block[2 * i] = next + Cardinal(i);
            next += Cardinal(n);
            M->AddSamples(block.data(), n);
        }
        done = true;
    });
    Cardinal lastEnd = 0; // one past the newest frame seen so far
    Int64 fetches = 0, frames = 0, restarts = 0;
    while (!done.load()) {
        M->Fetch();
        ++fetches;
        const TWAVSample* a = M->FAnalysisBuffer;
        if (a->Length == 0) continue;
        const Cardinal first = FrameNumber(a, 0);
        for (Int32 i = 1; i < a->Length; ++i)
            if (FrameNumber(a, i) != first + Cardinal(i)) {
                ADD_FAILURE() << "break at " << i << " of " << a->Length;
                done = true;
                break;
            }
        const Cardinal end = first + Cardinal(a->Length);
        EXPECT_GE(end, lastEnd);
        if (first > lastEnd) ++restarts;
        frames += end - std::max(first, lastEnd);
        lastEnd = end;
        EXPECT_LE(M->FWindowsReady * M->FHop, a->Length);
    }
    audio.join();
    EXPECT_GT(fetches, 1);
    EXPECT_GT(frames, 0);
    RecordProperty("restarts", int(restarts));
}

// A reset forgets frames, not memory, and every new window and hop finds
// room made on the calling thread for the capacity plus the longest block
// so far (at least the assumed block length): blocks no longer than that
// never grow the write buffer, whatever the configuration; a longer block
// grows it once, counted, its frames arrive whole, and the room made from
// then on holds it too.
TEST_F(WAVMonitorTest, ReconfigurationLeavesTheAudioThreadNothingToGrow) {
    struct Config {
        Int32 Window, Hop, Kept;
    } configs[] = {{882, 441, 2}, {16384, 661, 3}, {882, 882, 5}, {100000, 50000, 2}, {4096, 4096, 3}};
    auto run = [&](Int32 Block, const Config& C) {
        M->SetWindowsKept(C.Kept);
        M->SetWindow(C.Window);
        M->SetStep(C.Hop);
        const Int32 room = M->FCapacity + std::max(Block, TWAVMonitor::AssumedBlockFrames);
        EXPECT_GE(M->FWriteBuffer->Length, room);
        EXPECT_GE(M->FReadBuffer->Length, room);
        const void* memory[2] = {M->FWriteBuffer->Data, M->FReadBuffer->Data};
        // Overflowing and fetching alike, then a reset.
        for (Int32 i = 0; i < 3 * (C.Window / Block + 2); ++i) {
            Add(Block);
            if (i % 3 == 2) M->Fetch();
        }
        M->Reset();
        EXPECT_EQ(M->FFill, 0);
        EXPECT_EQ(M->FAnalysisBuffer->Length, 0);
        EXPECT_TRUE(M->FWriteBuffer->Data == memory[0] || M->FWriteBuffer->Data == memory[1]);
    };
    for (Int32 block : {512, TWAVMonitor::AssumedBlockFrames})
        for (const Config& c : configs) {
            SCOPED_TRACE(testing::Message() << "block " << block << ", window " << c.Window << " hop " << c.Hop);
            run(block, c);
        }
    EXPECT_EQ(M->FAudioGrowths.load(), 0);

    // A fresh monitor and a block beyond the assumed length.
    FreeAndNil(M);
    M = New<TWAVMonitor>();
    M->SetFormat(2, 1);
    M->SetWindowsKept(2);
    M->SetWindow(882);
    M->SetStep(441);
    const Cardinal first = Next;
    Add(6000);
    EXPECT_EQ(M->FAudioGrowths.load(), 1);
    M->Fetch();
    // Only the newest capacity's frames, in order.
    ASSERT_GT(M->FAnalysisBuffer->Length, 0);
    const Int32 kept = M->FAnalysisBuffer->Length;
    EXPECT_EQ(FrameNumber(M->FAnalysisBuffer, 0), first + Cardinal(6000 - kept));
    EXPECT_EQ(FrameNumber(M->FAnalysisBuffer, kept - 1), first + 5999);
    for (const Config& c : configs) {
        SCOPED_TRACE(testing::Message() << "block 6000, window " << c.Window << " hop " << c.Hop);
        run(6000, c);
    }
    EXPECT_EQ(M->FAudioGrowths.load(), 1);
}
