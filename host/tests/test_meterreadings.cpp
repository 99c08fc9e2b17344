// The meter's readings from known signals, audio on the host's audio
// thread: Peak in the instance, the other modes through the metering engine,
// whose reading the bars show with no decay of the instance's own.
#include <cmath>
#include <functional>
#include <numbers>

#include "PlugTestKit.h"
#include "QuickFont.h"

namespace {
constexpr Int32 Rate = 44100, Hop = 882; // the meter's window at 44.1 kHz

// Frame N of a 1 kHz tone on both channels: a full-scale square, or a sine
// of amplitude A.
Single Square(std::int64_t N) { return std::sin(2 * std::numbers::pi * 1000 * (Double(N) + 0.5) / Rate) >= 0 ? 1.0f : -1.0f; }

class MeterReadings : public TestPlugTest {
  protected:
    // One second of the tone in Mode; per display frame the bars' reading
    // and what a fresh engine of the same mode read over the same frames.
    Single Run(Int32 Mode, std::function<Single(std::int64_t)> Tone, Single* Engine) {
        LoadFontCacheLibrary(); // the engine's library comes through it
        auto* e = new TEditorDouble;
        e->Meter = Mode;
        TTestPlug* p = Make(0x77, e);
        p->HostCommand(PC_SampleRate, 0, Rate);
        p->SetViewMode(2);
        p->RecreateMeter();
        testhost::TPlug plug(Host, p, 0x77);
        TMeteringEngine* own = Mode > 0 ? CreateMeteringInstance(Rate, 2, Mode - 1) : nullptr;
        if (Mode > 0) {
            EXPECT_NE(p->FMeteringInstance, nullptr);
        }
        if (own) own->Vtbl->Setting(own, 0);
        std::vector<Single> all;
        // One display frame per block: the audio thread renders, then the GUI
        // thread updates, so every frame reaches the meter.
        for (std::int64_t b = 0; b < 50; ++b) {
            Host->StartAudio(&plug, Hop, 1, 0, [&](float* src, std::int32_t n, std::int64_t) {
                for (std::int32_t i = 0; i < n; ++i) src[2 * i] = src[2 * i + 1] = Tone(b * Hop + i);
                all.assign(src, src + 2 * n);
            });
            while (Host->AudioRunning()) Host->Pump();
            Host->StopAudio();
            p->UpdateVisuals();
            if (own) {
                std::vector<Single> out(2 * Hop);
                own->Vtbl->Process(own, all.data(), out.data(), Hop);
                Single m = 0;
                for (Int32 i = 0; i < Hop; ++i) m = std::max(m, out[2 * i]);
                *Engine = m;
            }
        }
        if (own) own->Vtbl->Release(own);
        return p->FMeters[0].Displayed;
    }
};
} // namespace

TEST_F(MeterReadings, SquareAndTech3341ToneReadTheirLevelsInEveryMode) {
    const Single tone23 = Single(std::pow(10.0, -23 / 20.0));
    auto sine23 = [&](std::int64_t n) { return Single(tone23 * std::sin(2 * std::numbers::pi * 1000 * Double(n) / Rate)); };
    struct Case {
        const char* Name;
        Int32 Mode;
        bool Square;
        Double Db, Tolerance; // expected reading in dB of full scale
    } cases[] = {
        {"Peak", 0, true, 0, 0.01},   {"PPM", 1, true, 0, 0.1},     {"RMS", 2, true, 0, 0.1},
        {"VU", 3, true, 0.91, 0.05},  // a square reads 1.11 of its amplitude
        {"BS.1770 Tech 3341 case 1", 5, false, -23, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Single engine = -1;
        const Single v = c.Square ? Run(c.Mode, Square, &engine) : Run(c.Mode, sine23, &engine);
        EXPECT_NEAR(20 * std::log10(v), c.Db, c.Tolerance);
        // The bar is the engine's reading itself: nothing of the instance's own.
        if (c.Mode > 0) {
            EXPECT_EQ(v, engine);
        }
        Release(Plugs.back());
    }
}
