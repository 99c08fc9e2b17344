#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <random>
#include <thread>

#include "Forms.h"
#include "PlugTestKit.h"
#include "QuickSysUtils.h"
#include "RtChecker.h"
#include "SoundProcs.h"
#include "WAVMonitor.h"

#include <atomic>

namespace {
// Random bit patterns rather than random levels, so NaNs, infinities and denormals can occur.
// Compare such audio with memcmp: a NaN is unequal to itself, and a float comparison would fail on
// a perfect copy.
std::vector<float> Noise(Int32 Frames, unsigned Seed) {
    std::vector<float> v(size_t(Frames) * 2);
    std::mt19937 rng(Seed);
    for (float& f : v) {
        const Cardinal bits = rng();
        std::memcpy(&f, &bits, 4);
    }
    return v;
}
} // namespace

TEST_F(TestPlugTest, WithoutLayeredWindowsNoInstanceAfterTheMessage) {
    struct TBox {
        String Text, Caption;
        Int32 Flags;
    };
    std::vector<TBox> boxes;
    auto old = Application->SetMessageBoxHandler([&](const String& T, const String& C, Int32 F) {
        boxes.push_back({T, C, F});
        return IDOK;
    });
    // The pointer is global, so it is put back right after the call. The message handler, which
    // refers to the local boxes, is also restored before the first ASSERT, because a failing
    // ASSERT leaves the test at once.
    const auto layered = UpdateLayeredWindowProc;
    UpdateLayeredWindowProc = nullptr;
    EXPECT_EQ(Make(), nullptr);
    UpdateLayeredWindowProc = layered;
    Application->SetMessageBoxHandler(old);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Caption, L"Error");
    EXPECT_EQ(boxes[0].Text, L"Lumacrest requires Windows XP or higher in order to run.");
    EXPECT_EQ(boxes[0].Flags, 16);
    EXPECT_TRUE(Host->Log().empty());
    // No host object, no instance.
    EXPECT_EQ(NewPlugInstance(nullptr, 1), nullptr);
}

TEST_F(TestPlugTest, ConstructionTalksToTheHostAndTheEditorInOrder) {
    TTestPlug* p = Make(0x55);
    ASSERT_NE(p, nullptr);
    const std::vector<Int32> cmds = Host->Commands();
    ASSERT_GE(cmds.size(), 5u);
    EXPECT_EQ(std::vector<Int32>(cmds.begin(), cmds.begin() + 4), (std::vector<Int32>{13, 46, 71, 29}));
    const auto log = Host->Log();
    EXPECT_EQ(log.back().Slot, 0);
    EXPECT_EQ(log.back().Command, 33);
    EXPECT_EQ(log.back().Index, 0);
    EXPECT_EQ(log.back().Value, 1);
    // Slots 7 and 8 are the pair recorded around a reconfiguration; entries in other slots must
    // carry this instance's tag.
    for (const auto& e : log) EXPECT_EQ(e.Tag == 0x55 || e.Slot == 7 || e.Slot == 8, true);
    EXPECT_EQ(PlugHelper->FMainWindow, NativeUInt(Host->MainWindow()));
    // The class library lives in the host's windows.
    EXPECT_EQ(Application->Handle(), reinterpret_cast<HWND>(Host->AppWindow));
    EXPECT_TRUE(Application->MainFormOnTaskBar);
    EXPECT_TRUE(SkipIdleHintUpdate);
    EXPECT_EQ(Application->OnIdle, TIdleEvent(PlugHelper, &TPlugHelper::ApplicationIdle));
    EXPECT_EQ(Application->OnHint, TNotifyEvent(PlugHelper, &TPlugHelper::ApplicationHint));
    EXPECT_EQ(p->FHostText, L"Lumacrest test host");
    EXPECT_EQ(p->FRenderer->SampleRate, 44100);
    EXPECT_EQ(p->FInfo, &PlugInfo);
    EXPECT_EQ(p->FParams[1], 0);
    EXPECT_EQ(EditorOf(p)->Calls,
              (std::vector<std::string>{"view 0", "rate 44100", "attach", "bands 5", "scale"}));
    EXPECT_EQ(p->FSideInputs->FHostCommand, 72);
    EXPECT_EQ(p->FSideOutputs->FHostCommand, 73);
}

TEST_F(TestPlugTest, AccessParamTable) {
    TTestPlug* p = Make();
    // The result is what the call returns; the last three fields are the state after it, where
    // button -1 means not moved yet.
    struct Case {
        Int32 index, value, flags, result, param, hold, button;
    };
    // The rows share one instance, so each starts from the state the row above left. 0x20 maps
    // 0..65536 onto the button's range, 0x01 stores, 0x02 reads and 0x10 moves the button. Without
    // 0x01 a mapped value is just returned: 32769 answers 1 while the parameter stays 0.
    const Case cases[] = {
        {0, 32768, 0x20, 0, 0, 0, -1}, // half of the range rounds to even
        {0, 32769, 0x20, 1, 0, 0, -1},
        {0, 65536, 0x21, 1, 1, 1, -1},
        {0, 0, 0x02, 1, 1, 1, -1}, // get
        {0, 0, 0x01, 0, 0, 0, -1},
        {0, 7, 0x11, 7, 7, 1, 7}, // set and move the button
        {0, 0, 0x12, 7, 7, 1, 7},
        {0, -3, 0x05, -3, -3, 0, 7}, // 4 means nothing; a negative value is no Hold
        {1, 1234, 0x11, 1234, -3, 0, 7}, // no such parameter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.value << " " << c.flags);
        EXPECT_EQ(p->AccessParam(c.index, c.value, c.flags), c.result);
        EXPECT_EQ(p->FParams[0], c.param);
        EXPECT_EQ(p->FHold.load(), c.hold);
        EXPECT_EQ(EditorOf(p)->HoldButton, c.button);
    }
    // A wider range on the button.
    EditorOf(p)->HoldMin = -10;
    EditorOf(p)->HoldMax = 10;
    // 49152 / 65536 is 0.75, and -10 + 0.75 x 20 = 5.
    EXPECT_EQ(p->AccessParam(0, 49152, 0x20), 5);
}

TEST_F(TestPlugTest, NamesAndPanelColourAnswerOnlyTheirIndex) {
    TTestPlug* p = Make();
    struct Case {
        Int32 section, index;
        const char* expect;
    };
    for (const Case& c : {Case{0, 0, "^d^aHold visualization"}, Case{0, 1, "untouched"}, Case{1, 0, "untouched"}}) {
        SCOPED_TRACE(c.section * 10 + c.index);
        char buf[256] = "untouched";
        p->GetItemName(c.section, c.index, 0, buf);
        EXPECT_STREQ(buf, c.expect);
    }
    p->GetItemName(0, 0, 0, nullptr); // nothing to write into
    EXPECT_EQ(p->HostCommand(33, 0, 0), TPlugValue(Int32(0xFF00000F)));
    // The colour has its top bit set, so it must reach the host sign-extended, as -16777201.
    // Widened without the sign it would be positive in a 64-bit value.
    EXPECT_LT(p->HostCommand(33, 0, 0), 0);
    EXPECT_EQ(p->HostCommand(33, 1, 0), 0);
    EXPECT_EQ(p->HostCommand(999, 0, 0), 0);
    EXPECT_EQ(p->HostCommand(23, 10, 0), 0); // no menu open
}

TEST_F(TestPlugTest, WindowAndHopPerViewWithTheWindowsKeptLagging) {
    TTestPlug* p = Make();
    TWAVMonitor* m = p->FMonitor;
    struct Case {
        const char* what;
        Int32 rate, view, hop, window, capacity, kept;
    };
    // Capacity is the window plus one hop for each further window kept. Outside the spectrum view
    // it uses the count still set from before: the first row gives 882 + 2 x 441 = 1764 with 3
    // windows, though 2 are kept afterwards. The spectrum uses its own new count, 4096 + 2 x 661 =
    // 5418. Moving a row therefore changes its neighbour's capacity.
    const Case cases[] = {
        {"oscilloscope defaults, capacity from the monitor's first 3 windows", 44100, 0, 441, 882, 1764, 2},
        {"meter, capacity from the oscilloscope's 2 windows", 44100, 2, 882, 882, 1764, 5},
        {"vectorscope, capacity from the meter's 5", 44100, 3, 441, 441, 2205, 2},
        {"spectrum: 3 hops or the transform, the new count", 44100, 1, 661, 4096, 5418, 3},
        {"oscilloscope at 48 kHz, capacity from the spectrum's 3", 48000, 0, 480, 960, 1920, 2},
        {"meter at 1 kHz: Round(20)", 1000, 2, 20, 20, 40, 5},
        {"vectorscope at 1 kHz: raised to 10", 1000, 3, 10, 10, 50, 2},
    };
    EditorOf(p)->Settings.VBlockL = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The new rate arrives while the previous row's view is still active, so that view is
        // reconfigured first.
        if (p->FRenderer->SampleRate != c.rate) p->HostCommand(4, 0, c.rate);
        p->SetViewMode(c.view);
        EXPECT_EQ(m->FHop, c.hop);
        EXPECT_EQ(m->FWindow, c.window);
        EXPECT_EQ(m->FCapacity, c.capacity);
        EXPECT_EQ(m->FWindowsKept, c.kept);
    }
    // The rate change came in the spectrum view: 3 hops of 720 frames.
    EXPECT_EQ(p->FSpectrumSpan, 3 * 720);
    // Rates the analysis cannot use are ignored.
    for (TPlugValue bad : {TPlugValue(0), TPlugValue(999), TPlugValue(1000001), TPlugValue(-44100)}) {
        // The table ended at 1000 Hz, so 1000 is accepted while 999 is not.
        p->HostCommand(4, 0, bad);
        EXPECT_EQ(p->FRenderer->SampleRate, 1000) << bad;
    }
    // The same view again reconfigures nothing, so the host sees no lock.
    Host->ClearLog();
    p->SetViewMode(3);
    EXPECT_TRUE(Host->Log().empty());
    p->SetViewMode(7);
    EXPECT_TRUE(Host->Log().empty());
    p->SetViewMode(0);
    const auto log = Host->Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].Slot, 7);
    EXPECT_EQ(log[1].Slot, 8);
}

TEST_F(TestPlugTest, MeterAndSilenceSettingsOfAReconfiguration) {
    TTestPlug* p = Make();
    TEditorDouble* e = EditorOf(p);
    struct Case {
        Int32 hold, fade;
        Single holdRate;
        Int32 silence, countdown;
    };
    // A hold of 0 gives the rate -1 and 5001 gives 0; between them the rate is per frame, 1 /
    // 110250 for 2500 ms. A fade of 1000 ms is 44100 frames, yet its countdown starts at 88200,
    // two seconds; 3000 ms starts at its own 132300.
    const Case cases[] = {
        {0, 5001, -1, 0x7FFFFFFF, 0x7FFFFFFF},
        {5001, 1000, 0, 44100, 88200},
        {2500, 3000, Single(1.0 / 44100 * 1000 / 2500), 132300, 132300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hold);
        e->Settings.MeterHold = c.hold;
        e->Settings.SilenceFade = c.fade;
        // Selecting the current view again reconfigures nothing, so the test leaves view 2 and
        // returns to have the changed settings read.
        p->SetViewMode(0);
        p->SetViewMode(2);
        EXPECT_FLOAT_EQ(p->FHoldRate, c.holdRate);
        EXPECT_EQ(p->FSilenceFrames, c.silence);
        EXPECT_EQ(p->FSilenceCountdown, c.countdown);
    }
    // Full scale falls to zero in 750 ms, which is 33075 frames.
    EXPECT_FLOAT_EQ(p->FMeterDecay, Single(1.0 / 44100 * 1000 / 750));
    EXPECT_FLOAT_EQ(p->FFadeRate, Single(200.0 / 44100));
}

TEST_F(TestPlugTest, RenderPassesAudioFeedsTheMonitorUnlessHoldAndIgnoresBadInput) {
    TTestPlug* p = Make();
    TWAVMonitor* m = p->FMonitor;
    auto src = Noise(512, 1), dst = std::vector<float>(1024, 0.0f);
    p->RenderEffect(src.data(), dst.data(), 512);
    EXPECT_EQ(std::memcmp(src.data(), dst.data(), 512 * 8), 0);
    EXPECT_EQ(m->FFill, 512);
    EXPECT_EQ(p->FNewData.load(), 0); // the oscilloscope's window is 882 frames
    // In place: nothing to copy, the monitor still fed.
    const auto before = src;
    p->RenderEffect(src.data(), src.data(), 512);
    EXPECT_EQ(std::memcmp(src.data(), before.data(), 512 * 8), 0);
    EXPECT_EQ(m->FFill, 1024);
    EXPECT_EQ(p->FNewData.load(), 1);
    // Hold: the audio passes, the monitor gets nothing.
    p->AccessParam(0, 1, 1);
    // Cleared so that the copy from the first call cannot pass for this one.
    std::fill(dst.begin(), dst.end(), 0.0f);
    p->RenderEffect(src.data(), dst.data(), 512);
    EXPECT_EQ(std::memcmp(src.data(), dst.data(), 512 * 8), 0);
    EXPECT_EQ(m->FFill, 1024);
    p->AccessParam(0, 0, 1);
    // No frames, no source: nothing; no destination: fed, nothing copied.
    std::fill(dst.begin(), dst.end(), 0.0f);
    p->RenderEffect(src.data(), dst.data(), 0);
    p->RenderEffect(src.data(), dst.data(), -512);
    p->RenderEffect(nullptr, dst.data(), 512);
    EXPECT_EQ(m->FFill, 1024);
    EXPECT_EQ(std::count(dst.begin(), dst.end(), 0.0f), 1024);
    p->RenderEffect(src.data(), nullptr, 100);
    // Nothing fetches in this test, so the fill just adds up: 1024 + 100, still below the capacity
    // of 1764.
    EXPECT_EQ(m->FFill, 1124);
}

TEST_F(TestPlugTest, EditorCommandsAndReleaseWithTheEditorShown) {
    bool freed = false;
    auto* e = new TEditorDouble;
    // The instance frees the editor on release, so the flag lives outside it and can still be read
    // afterwards.
    e->Freed = &freed;
    TTestPlug* p = Make(0x66, e);
    EXPECT_EQ(p->FEditorHandle, 0u);
    EXPECT_EQ(p->HostCommand(0, 0, TPlugValue(Host->HostWindow())), 0);
    EXPECT_EQ(p->FEditorHandle, e->Panel);
    EXPECT_EQ(PlugHelper->FShownEditors->IndexOf(p), 0);
    // Host rendering: every 35 sizes the window first, and the analysis is
    // then reconfigured without the host's lock.
    THostImageBuffer buffer{nullptr, 300, 120, 0, 0, 0};
    p->HostCommand(1, 0, 0x10);
    p->HostCommand(35, 0, TPlugValue(&buffer));
    const Int32 locks = Host->LockCalls();
    p->HostCommand(4, 0, 48000);
    EXPECT_EQ(Host->LockCalls(), locks);
    p->HostCommand(1, 0, 0);
    EXPECT_EQ(p->FLockSkip.load(), 0);
    p->HostCommand(35, 0, TPlugValue(&buffer));
    p->HostCommand(4, 0, 44100);
    EXPECT_EQ(Host->LockCalls(), locks + 2); // the analysis and the meter
    // Read before the release, which destroys the editor and its list. Command 35 sizes the window
    // just while host rendering is on, and switching it off adds the "restore" between the two
    // renders.
    EXPECT_EQ(std::vector<std::string>(e->Calls.end() - 7, e->Calls.end()),
              (std::vector<std::string>{"render sized", "panel", "rate 48000", "restore", "render", "panel",
                                        "rate 44100"}));
    // Released while shown: it leaves the shown-editor list too.
    Release(p);
    EXPECT_TRUE(freed);
    EXPECT_EQ(PlugHelper->FShownEditors->Count(), 0);
    EXPECT_EQ(PlugHelper->FInstances->Count(), 0);
}

// The audio thread under our host's lock while the GUI thread switches
// views, rates, Hold, meter modes and host rendering, and fetches every
// frame: after each configuration's first block it allocates nothing and
// waits for no lock but the monitor's.
TEST_F(TestPlugTest, RealTimeAudioWhileTheGuiReconfigures) { CheckRealTimeWhileTheGuiReconfigures(Make(0x99)); }
