// The metering engine bound on first use: without the library every meter
// mode shows peak levels, and the next mode change finds the library once it
// is there. The binding lasts for the process, so this program has it alone.
#include <cmath>
#include <numbers>
#include <vector>

#include "ElastiqueAPI.h"
#include "PlugTestKit.h"
#include "QuickFont.h"

namespace {

NativeUInt NoFontCache() { return 0; }

// A sine of amplitude 1 at 1 kHz on both channels, from frame Start.
std::vector<Single> Sine(Int32 Start, Int32 Frames) {
    std::vector<Single> v(size_t(Frames) * 2);
    for (Int32 i = 0; i < Frames; ++i)
        v[2 * i] = v[2 * i + 1] = Single(std::sin(2 * std::numbers::pi * 1000 * (Start + i) / 44100.0));
    return v;
}

// Half a second of the sine in the meter view; the left bar's reading.
Single Reading(TTestPlug* P) {
    for (Int32 k = 0; k < 25; ++k) {
        auto block = Sine(k * 882, 882);
        P->RenderEffect(block.data(), nullptr, 882);
        P->UpdateVisuals();
    }
    return P->FMeters[0].Displayed;
}

TEST_F(TestPlugTest, EngineAbsentGivesPeakInEveryModeUntilAModeChangeFindsIt) {
    auto* const byDefault = ElastiqueFontCacheModule;
    LoadFontCacheLibrary();
    ElastiqueFontCacheModule = NoFontCache;
    EXPECT_FALSE(LoadMetering());
    EXPECT_EQ(CreateMeteringInstance(44100, 2, 1), nullptr);
    auto* e = new TEditorDouble;
    TTestPlug* p = Make(0x77, e);
    p->HostCommand(PC_SampleRate, 0, 44100);
    p->SetViewMode(2);
    for (Int32 mode = 1; mode <= 5; ++mode) {
        SCOPED_TRACE(mode);
        e->Meter = mode;
        p->RecreateMeter();
        EXPECT_EQ(p->FMeteringInstance, nullptr);
        p->ConfigureAnalysis();
        EXPECT_NEAR(Reading(p), 1.0f, 1e-3f); // the sine's peak
    }
    // The library is back: the next mode change binds it, and RMS reads the
    // sine's RMS with no decay of the instance's own.
    ElastiqueFontCacheModule = byDefault;
    e->Meter = 2;
    p->RecreateMeter();
    ASSERT_NE(p->FMeteringInstance, nullptr);
    EXPECT_TRUE(LoadMetering());
    p->ConfigureAnalysis();
    EXPECT_NEAR(Reading(p), Single(1 / std::numbers::sqrt2), 0.01f);
    EXPECT_GE(p->FMeterBufferCapacity, 882 + 64);
    // Peak mode releases the engine's instance.
    e->Meter = 0;
    p->RecreateMeter();
    EXPECT_EQ(p->FMeteringInstance, nullptr);
    EXPECT_NEAR(Reading(p), 1.0f, 1e-3f);
}

} // namespace
