// portable: the demo's audio plan: where a file is loudest, and a meter
// signal whose last step is long enough for the meter to settle.
#include <gtest/gtest.h>

#include <cmath>

#include "DemoSignal.h"
#include "Loudest.h"

using namespace testhost;

namespace {

// Stereo frames of silence with a burst of Level on both channels over
// [Begin, End), or on the right channel only.
std::vector<float> Burst(std::int64_t Frames, std::int64_t Begin, std::int64_t End, float Level, bool RightOnly = false) {
    std::vector<float> s(size_t(Frames) * 2, 0.0f);
    for (std::int64_t f = Begin; f < End; ++f) {
        if (!RightOnly) s[size_t(2 * f)] = (f % 2) ? Level : -Level;
        s[size_t(2 * f + 1)] = (f % 2) ? -Level : Level;
    }
    return s;
}

TEST(LoudestStretch, FindsTheLoudPartWhereverItIs) {
    struct TCase {
        const char* Name;
        std::vector<float> Audio;
        std::int64_t Length, Step;
        std::int64_t Begin, End;
        double Rms;
    } cases[] = {
        {"burst in the middle", Burst(1000, 400, 500, 0.5f), 100, 10, 400, 500, 0.5},
        {"burst at the very end", Burst(1000, 900, 1000, 0.5f), 100, 10, 900, 1000, 0.5},
        {"burst at the start, then a long decay", Burst(1000, 0, 100, 0.5f), 100, 10, 0, 100, 0.5},
        {"right channel only counts too", Burst(1000, 300, 400, 0.5f, true), 100, 10, 300, 400, 0.5 / std::sqrt(2.0)},
        {"shorter than the stretch: all of it", Burst(60, 0, 60, 0.25f), 100, 10, 0, 60, 0.25},
        {"silence: the first stretch", Burst(1000, 0, 0, 0), 100, 10, 0, 100, 0},
        {"empty audio", {}, 100, 10, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TStretch s = LoudestStretch(c.Audio, c.Length, c.Step);
        EXPECT_EQ(s.Begin, c.Begin);
        EXPECT_EQ(s.End, c.End);
        EXPECT_NEAR(s.Rms, c.Rms, 1e-6);
    }
}

TEST(LoudestStretch, TwoEqualBurstsGiveTheEarlierOne) {
    std::vector<float> a = Burst(2000, 200, 300, 0.5f);
    const std::vector<float> b = Burst(2000, 1500, 1600, 0.5f);
    for (size_t i = 0; i < a.size(); ++i) a[i] += b[i];
    const TStretch s = LoudestStretch(a, 100, 10);
    EXPECT_EQ(s.Begin, 200);
    EXPECT_EQ(s.End, 300);
}

// The meter's last step, at any time scale, lasts long enough for the RMS
// meter to settle, and holds the level the report expects.
TEST(DemoSignal, MeterLastStepLastsLongEnoughAtEveryScale) {
    const std::int32_t rate = 8000;
    const TDemoMeterExpect e = DemoMeterExpect();
    for (double scale : {0.1, 0.3, 1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const std::vector<float> s = DemoSignal(TDemoView::Meter, rate, scale);
        const std::int64_t frames = std::int64_t(s.size() / 2);
        EXPECT_EQ(frames, std::int64_t((3 * scale + std::max(scale, DemoMeterSettleSeconds)) * rate));
        // The RMS of the last DemoMeterSettleSeconds, channel by channel.
        const std::int64_t from = frames - std::int64_t(DemoMeterSettleSeconds * rate);
        double l = 0, r = 0;
        for (std::int64_t f = from; f < frames; ++f) l += double(s[size_t(2 * f)]) * s[size_t(2 * f)], r += double(s[size_t(2 * f + 1)]) * s[size_t(2 * f + 1)];
        EXPECT_NEAR(std::sqrt(l / double(frames - from)), e.RmsL, 1e-3);
        EXPECT_NEAR(std::sqrt(r / double(frames - from)), e.RmsR, 1e-3);
    }
}

} // namespace
