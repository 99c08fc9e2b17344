// The FFT filter: unity response, the wrong-length message, dry mix, level
// match, smoothing, a low-pass, and an early stop by the peak limit.
#include "Classes.h"
#include "DSP_FFTFilter.h"
#include "Forms.h"
#include "IppForTests.h"
#include "WAV.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Evaluated before the tests start, because the filter's transforms need the primitive entries.
[[maybe_unused]] const bool IppBound = BindIppForTests();
constexpr double Pi = 3.14159265358979323846;

// White noise with interleaved channels, the same for the same seed, and within -0.5 to 0.5 so
// that a gain of 2 stays within full scale. The allocation is checked with EXPECT because ASSERT
// cannot be used in a function that returns a value.
TOwned<TWAVSample> Noise(Byte channels, Int32 frames, unsigned seed) {
    TOwned<TWAVSample> s(New<TWAVSample>());
    s->SetFormat(channels, 1);
    EXPECT_TRUE(s->Allocate(frames, false));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    for (Int32 i = 0; i < frames * channels; ++i) static_cast<Single*>(s->Data)[i] = u(rng);
    return s;
}

// A flat response: one gain for each of the evenly spaced points from zero up to half the sample
// rate.
TOwned<TWAVSample> Response(Int32 frames, Single value) {
    TOwned<TWAVSample> r(New<TWAVSample>());
    r->SetFormat(1, 1);
    EXPECT_TRUE(r->Allocate(frames, false));
    std::fill_n(static_cast<Single*>(r->Data), frames, value);
    return r;
}

// Taken before filtering, because Mix writes its result back into the same sample.
std::vector<Single> Copy(TWAVSample* s) {
    const Single* p = static_cast<const Single*>(s->Data);
    return std::vector<Single>(p, p + size_t(s->Length) * s->Channels);
}

// Runs Filter and Mix over the whole sample.
void Apply(TFFTFilter* f) {
    // The range includes its last frame, hence Length - 1. Filter must run before Mix, which puts
    // the filtered signal into the sample.
    Int32 first = 0, last = f->FSample->Length - 1;
    f->Filter(first, last);
    f->Mix(first, last);
}

struct Boxes {
    std::vector<std::pair<String, String>> Seen;
    TMessageBoxHandler Old;
    Boxes() {
        // Keeps the text and title of every message for later checks. The handler holds this, so
        // the object must not move while it is installed.
        Old = Application->SetMessageBoxHandler([this](const String& t, const String& c, Int32) {
            Seen.emplace_back(t, c);
            return IDOK;
        });
    }
    ~Boxes() { Application->SetMessageBoxHandler(Old); }
};

TEST(FFTFilter, UnityResponseKeepsTheSignalAligned) {
    auto s = Noise(2, 50000, 1);
    const auto before = Copy(s.get());
    TOwned<TFFTFilter> f(New<TFFTFilter>());
    f->SetSample(s.get());
    auto r = Response(1025, 1.0f);
    f->SetResponse(r.get(), false);
    // A response of 1025 points gives a kernel of 2 * (1025 - 1) = 2048 frames, and its delay is
    // 2048 / 2 - 1 = 1023.
    EXPECT_EQ(f->FKernel->Length, 2048);
    EXPECT_EQ(f->FDelay, 1023);
    Apply(f.get());
    ASSERT_EQ(s->Length, 50000);
    double worst = 0;
    // Values are interleaved, so index 5 is frame 2, channel 1. With noise, a shift of even one
    // frame would give large differences, so this also shows that the kernel's delay is taken out.
    for (size_t i = 0; i < before.size(); ++i) worst = std::max(worst, double(std::fabs(s->GetSample(Int32(i / 2), Int32(i % 2)) - before[i])));
    EXPECT_LT(worst, 1e-4);
}

TEST(FFTFilter, WrongLengthShowsTheMessageAndBuildsNothing) {
    Boxes boxes;
    auto s = Noise(1, 1000, 2);
    const auto before = Copy(s.get());
    TOwned<TFFTFilter> f(New<TFFTFilter>());
    f->SetSample(s.get());
    // 1025 is accepted as a power of two plus one. 1000 and 1026 do not have that form, 1 would
    // leave a kernel of no length, and 2, although 2^0 + 1, is refused as too short.
    for (Int32 len : {1000, 1, 2, 1026}) {
        auto r = Response(len, 1.0f);
        f->SetResponse(r.get(), false);
        EXPECT_TRUE(f->FKernel->IsEmpty()) << len;
    }
    ASSERT_EQ(boxes.Seen.size(), 4u);
    EXPECT_EQ(boxes.Seen[0].first, L"Wrong EQ length.");
    EXPECT_EQ(boxes.Seen[0].second, L"Debug");
    // With an empty kernel both steps must leave the sample exactly as it was, so the comparison
    // has no tolerance.
    Apply(f.get());
    EXPECT_EQ(Copy(s.get()), before);
}

TEST(FFTFilter, DryShareAndLevelMatch) {
    auto s = Noise(1, 40000, 3);
    const auto before = Copy(s.get());
    TOwned<TFFTFilter> f(New<TFFTFilter>());
    f->SetSample(s.get());
    auto r = Response(1025, 1.0f);
    f->SetResponse(r.get(), false);
    // The dry signal and the unity-filtered one are added, each at gain 1, so 0.25 becomes 0.5.
    // That only works if both are aligned.
    f->FDryGain = 1;
    f->FGain = 1;
    Apply(f.get());
    for (Int32 i = 0; i < 40000; i += 7) ASSERT_NEAR(s->GetSample(i, 0), 2 * before[i], 2e-4) << i;

    auto t = Noise(1, 40000, 4);
    const double rms = t->RMS(0, 39999);
    auto half = Response(1025, 0.3f);
    TOwned<TFFTFilter> g(New<TFFTFilter>());
    g->SetSample(t.get());
    g->SetResponse(half.get(), false);
    // The response alone would bring the level down to 0.3 of the original; in this mode the
    // result is scaled back to the RMS before filtering.
    g->FLevelMode = 2;
    Apply(g.get());
    EXPECT_NEAR(t->RMS(0, 39999), rms, rms * 1e-3);
}

TEST(FFTFilter, LowPassAttenuatesAboveTheCutOff) {
    TOwned<TWAVSample> s(New<TWAVSample>());
    s->SetFormat(1, 1);
    ASSERT_TRUE(s->Allocate(60000, false));
    // Two tones on either side of the cut-off. On the 2048-frame grid 0.02 cycles per frame is
    // near point 41, inside the 400 passed points, and 0.4 is near point 819, far outside.
    for (Int32 i = 0; i < 60000; ++i)
        static_cast<Single*>(s->Data)[i] = static_cast<Single>(0.4 * std::sin(2 * Pi * 0.02 * i) + 0.4 * std::sin(2 * Pi * 0.4 * i));
    auto r = Response(1025, 0.0f);
    std::fill_n(static_cast<Single*>(r->Data), 400, 1.0f); // pass band up to 0.195 cycles per frame
    TOwned<TFFTFilter> f(New<TFFTFilter>());
    f->SetSample(s.get());
    f->SetResponse(r.get(), false);
    Apply(f.get());
    double worst = 0;
    // 3000 frames at each end are skipped, more than the kernel's 2048, so the tones' abrupt start
    // and end do not count.
    for (Int32 i = 3000; i < 57000; ++i) worst = std::max(worst, std::fabs(s->GetSample(i, 0) - 0.4 * std::sin(2 * Pi * 0.02 * i)));
    EXPECT_LT(worst, 5e-3);
}

TEST(FFTFilter, GaussianSmoothKeepsTheLength) {
    // Neighbouring noise values can differ by almost 1, so the bound of 0.05 proves smoothing at
    // width 0 as well. The length must not change, since SetResponse accepts only certain lengths.
    for (double w : {0.0, 1.0 / 64}) {
        auto r = Noise(1, 1025, 5);
        TFFTFilter::GaussianSmooth(r.get(), w);
        EXPECT_EQ(r->Length, 1025);
        double diff = 0;
        for (Int32 i = 1; i < 1025; ++i) diff = std::max(diff, double(std::fabs(r->GetSample(i, 0) - r->GetSample(i - 1, 0))));
        EXPECT_LT(diff, 0.05) << w; // smooth now: neighbours close
    }
}

// A peak limit that is reached stops after the first block: the part not
// filtered stays as it was, nothing else reaches the sample.
TEST(FFTFilter, EarlyStopLeavesNoGarbage) {
    auto s = Noise(2, 200000, 6);
    const auto before = Copy(s.get());
    TOwned<TFFTFilter> f(New<TFFTFilter>());
    f->SetSample(s.get());
    auto r = Response(1025, 2.0f);
    f->SetResponse(r.get(), false);
    // Noise near 0.5 doubled by the response comes close to 1, so the limit is passed early.
    // Filter then sets the field to -1, which is how the caller learns that it stopped.
    f->FPeakLimit = 0.5f;
    Int32 first = 0, last = s->Length - 1;
    f->Filter(first, last);
    EXPECT_EQ(f->FPeakLimit, -1.0f);
    // Mix still gets the whole range, although only part of it was filtered; the unfiltered rest
    // must come through unchanged.
    f->Mix(first, last);
    Int32 changed = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        const Single v = s->GetSample(Int32(i / 2), Int32(i % 2));
        ASSERT_TRUE(std::isfinite(v));
        if (v != before[i]) {
            ++changed;
            ASSERT_NEAR(v, 2 * before[i], 1e-3) << i;
        }
    }
    EXPECT_GT(changed, 0);
    // changed counts single values, not frames. The sample has 400000 of them, so fewer than half
    // may differ.
    EXPECT_LT(changed, 2 * 100000);
}

} // namespace
