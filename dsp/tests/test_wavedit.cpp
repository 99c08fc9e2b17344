// portable: rate change, region moves, inserting and deleting, fades.
#include "Classes.h"
#include "IppForTests.h"
#include "WAV.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

[[maybe_unused]] const bool IppBound = BindIppForTests();
constexpr double Pi = 3.14159265358979323846;

TOwned<TWAVSample> Sine(Byte channels, Byte format, Int32 frames, double cycles) {
    TOwned<TWAVSample> s(New<TWAVSample>());
    s->SetFormat(channels, format);
    EXPECT_TRUE(s->Allocate(frames, true));
    for (Int32 i = 0; i < frames; ++i)
        for (Int32 c = 0; c < channels; ++c) s->SetSample(i, c, static_cast<Single>(0.5 * std::sin(2 * Pi * cycles * i + c)));
    return s;
}

TWAVRegion Region(Int32 start, Int32 end) {
    TWAVRegion r;
    r.Init();
    r.Start = start;
    r.End = end;
    return r;
}

TEST(WAVEdit, SetSampleRateRelabelsOrConverts) {
    auto s = Sine(2, 0, 44100, 0.001);
    void* data = s->Data;
    s->SetSampleRate(48000, 0);
    EXPECT_EQ(s->SampleRate, 48000);
    EXPECT_EQ(s->Data, data);
    EXPECT_EQ(s->Length, 44100);

    s->SetSampleRate(44100, 0);
    s->SetLoop(1000, 1999);
    s->Regions.push_back(Region(100, 199));
    s->Regions.push_back(Region(300, INT_MAX));
    s->SetSampleRate(22050, 9);
    EXPECT_EQ(s->SampleRate, 22050);
    EXPECT_EQ(s->Length, 22050);
    EXPECT_EQ(s->SampleFormat, 1);
    EXPECT_EQ(s->Loop.Start, 500);
    EXPECT_EQ(s->Loop.End, 999);
    ASSERT_EQ(s->Regions.size(), 2u);
    EXPECT_EQ(s->Regions[0].Start, 50);
    EXPECT_EQ(s->Regions[0].End, 99);
    EXPECT_EQ(s->Regions[1].Start, 150);
    EXPECT_EQ(s->Regions[1].End, INT_MAX);
    data = s->Data;
    s->SetSampleRate(22050, 9);
    EXPECT_EQ(s->Data, data);
}

// Whole samples at every quality, up and down, against the ideal sine.
TEST(WAVEdit, ChangeRateAtEveryQuality) {
    for (int q = 1; q <= 10; ++q)
        for (double ratio : {2.0, 0.5, 0.7}) {
            auto s = Sine(2, 0, 6000, 0.004);
            s->ChangeRate(ratio, static_cast<Byte>(q), nullptr);
            ASSERT_EQ(s->Length, static_cast<Int32>(std::nearbyint(6000 * ratio))) << q << " " << ratio;
            EXPECT_EQ(s->SampleFormat, 1);
            double worst = 0;
            for (Int32 i = 300; i < s->Length - 300; ++i)
                for (Int32 c = 0; c < 2; ++c)
                    worst = std::max(worst, std::fabs(s->GetSample(i, c) - 0.5 * std::sin(2 * Pi * 0.004 * i / ratio + c)));
            EXPECT_LT(worst, q <= 2 ? 2e-3 : 1e-3) << "quality " << q << " ratio " << ratio;
        }
}

TEST(WAVEdit, ChangeRateFailureKeepsTheSample) {
    auto s = Sine(2, 0, 1000, 0.01);
    s->Regions.push_back(Region(100, 199));
    void* data = s->Data;
    s->ChangeRate(1e7, 4, nullptr); // far beyond what a sample can hold
    EXPECT_EQ(s->Data, data);
    EXPECT_EQ(s->Length, 1000);
    EXPECT_EQ(s->SampleFormat, 0);
    EXPECT_EQ(s->Regions[0].Start, 100);
    s->ChangeRate(0, 4, nullptr);
    s->ChangeRate(std::nan(""), 4, nullptr);
    EXPECT_EQ(s->Length, 1000);
}

// Quality 10 going down: the anti-alias filter removes what would fold over.
// Stored 64-bit frames cannot be resampled: they stay as they are.
TEST(WAVEdit, ChangeRateKeepsDoubleFrames) {
    TOwned<TWAVSample> s(New<TWAVSample>());
    s->SetFormat(1, 2);
    ASSERT_TRUE(s->Allocate(100, false));
    for (Int32 i = 0; i < 100; ++i) static_cast<Double*>(s->Data)[i] = 0.25 + i * 0.001;
    s->ChangeRate(2.0, 4, nullptr);
    ASSERT_EQ(s->Length, 100);
    EXPECT_EQ(s->SampleFormat, 2);
    for (Int32 i = 0; i < 100; ++i) ASSERT_EQ(static_cast<Double*>(s->Data)[i], 0.25 + i * 0.001) << i;
}

TEST(WAVEdit, Quality10DownRejectsAboveTheNewNyquist) {
    auto s = Sine(1, 1, 20000, 0.3); // above the new Nyquist of 0.25
    s->ChangeRate(0.5, 10, nullptr);
    ASSERT_EQ(s->Length, 10000);
    double e = 0;
    for (Int32 i = 2000; i < 8000; ++i) e += double(s->GetSample(i, 0)) * s->GetSample(i, 0);
    EXPECT_LT(std::sqrt(e / 6000), 1e-3);
    auto p = Sine(1, 1, 20000, 0.05); // well inside the pass band
    p->ChangeRate(0.5, 10, nullptr);
    double worst = 0;
    for (Int32 i = 2000; i < 8000; ++i) worst = std::max(worst, std::fabs(p->GetSample(i, 0) - 0.5 * std::sin(2 * Pi * 0.1 * i)));
    EXPECT_LT(worst, 2e-3);
}

TEST(WAVEdit, ScaleRegionsAndDeleteInsert) {
    auto s = Sine(1, 1, 100, 0.01);
    s->Regions.push_back(Region(100, 199));
    s->Regions.push_back(Region(40, INT_MAX));
    s->ScaleRegions(0.5);
    ASSERT_EQ(s->Regions.size(), 2u); // sorted by start
    EXPECT_EQ(s->Regions[0].Start, 20);
    EXPECT_EQ(s->Regions[0].End, INT_MAX);
    EXPECT_EQ(s->Regions[1].Start, 50);
    EXPECT_EQ(s->Regions[1].End, 99);
    EXPECT_FLOAT_EQ(s->RateScale, 0.5f);

    // Ends far below the start saturate when scaled up and do not wrap round:
    // the validation then drops such a loop and region.
    auto w = Sine(1, 1, 100, 0.01);
    w->SetLoop(10, INT_MIN + 5);
    w->Regions.push_back(Region(20, INT_MIN + 5));
    w->ScaleRegions(2.0);
    EXPECT_LT(w->Loop.Start, 0);
    EXPECT_TRUE(w->Regions.empty());

    auto d = Sine(1, 1, 100, 0.01);
    std::vector<Single> before(static_cast<Single*>(d->Data), static_cast<Single*>(d->Data) + 100);
    d->RegionsFixed = false;
    d->Regions.push_back(Region(5, 12));
    d->Regions.push_back(Region(15, 40));
    d->Regions.push_back(Region(25, 60));
    d->InsertOrDelete(10, -10, true);
    EXPECT_EQ(d->Length, 90);
    ASSERT_EQ(d->Regions.size(), 2u);
    EXPECT_EQ(d->Regions[0].Start, 5);
    EXPECT_EQ(d->Regions[0].End, 10);
    EXPECT_EQ(d->Regions[1].Start, 15);
    EXPECT_EQ(d->Regions[1].End, 50);
    EXPECT_EQ(d->GetSample(10, 0), before[20]);

    // A delete running past the end takes only the frames there.
    d->InsertOrDelete(80, -30, true);
    EXPECT_EQ(d->Length, 80);
    EXPECT_EQ(d->GetSample(79, 0), before[89]);
    d->InsertOrDelete(d->Length, 5, true);
    EXPECT_EQ(d->Length, 85);
    EXPECT_EQ(d->GetSample(84, 0), 0.0f);
    d->InsertOrDelete(0, 3, true);
    EXPECT_EQ(d->Length, 88);
    EXPECT_EQ(d->GetSample(3, 0), before[0]);
    // The largest delete count there is (a delete of everything after Pos).
    d->InsertOrDelete(80, INT_MIN, true);
    EXPECT_EQ(d->Length, 80);
    EXPECT_EQ(d->GetSample(3, 0), before[0]);
}

TEST(WAVEdit, FadeCurves) {
    TOwned<TWAVSample> s(New<TWAVSample>());
    s->SetFormat(1, 1);
    ASSERT_TRUE(s->Allocate(4410, false));
    auto ones = [&] { std::fill_n(static_cast<Single*>(s->Data), 4410, 1.0f); };
    ones();
    s->Fade(0, 99, 0, 1, 2, 0);
    for (Int32 i = 0; i < 100; ++i) ASSERT_FLOAT_EQ(s->GetSample(i, 0), (i + 1) / 101.0f);
    ones();
    s->Fade(0, 440, 0, 1, 0x102, 0); // 10 ms: raised cosine
    EXPECT_NEAR(s->GetSample(100, 0), (std::cos((1 - 101.0 / 442) * Pi) + 1) * 0.5, 1e-6);
    ones();
    s->Fade(0, 4409, 0, 1, 0x102, 0); // 100 ms: linear
    EXPECT_NEAR(s->GetSample(100, 0), 101.0 / 4411, 1e-6);
    ones();
    // Shapes that would make the curve diverge or leave 0/0.
    for (auto [kind, shape] : {std::pair{1, 5.0}, std::pair{3, -1e-30}, std::pair{3, 1e30}}) {
        ones();
        s->Fade(0, 4409, 1, 0, kind, shape);
        for (Int32 i = 0; i < 4410; ++i)
            ASSERT_TRUE(std::isfinite(s->GetSample(i, 0)) && std::fabs(s->GetSample(i, 0)) <= 1.0f) << kind << " " << i;
    }
}

// A range given from far before the data is faded over the frames that exist.
TEST(WAVEdit, FadeFromFarBeforeTheData) {
    auto s = Sine(1, 1, 100, 0.01);
    std::vector<Single> before(static_cast<Single*>(s->Data), static_cast<Single*>(s->Data) + 100);
    s->Fade(INT_MIN, 10, 0, 1, 0x102, 0); // about 2^31 frames long: linear, gains near 1 here
    for (Int32 i = 0; i <= 10; ++i) ASSERT_NEAR(s->GetSample(i, 0), before[i], 1e-6) << i;
    for (Int32 i = 11; i < 100; ++i) ASSERT_EQ(s->GetSample(i, 0), before[i]) << i;
}

TEST(WAVEdit, CrossfadeReadsMonoSourceForBothChannels) {
    auto t = Sine(2, 1, 200, 0.01);
    TOwned<TWAVSample> src(New<TWAVSample>());
    src->SetFormat(1, 0);
    ASSERT_TRUE(src->Allocate(50, false)); // shorter than the fade
    for (Int32 i = 0; i < 50; ++i) src->SetSample(i, 0, 0.25f);
    std::vector<Single> before(static_cast<Single*>(t->Data), static_cast<Single*>(t->Data) + 400);
    t->FadeMix(src.get(), 0, 0, 99, 1, 0, 2, 0);
    for (Int32 i = 0; i < 50; ++i) {
        const Single g = static_cast<Single>((i + 1) / 101.0 * -1 + 1);
        for (Int32 c = 0; c < 2; ++c) ASSERT_NEAR(t->GetSample(i, c), before[i * 2 + c] * g + 0.25f * (1 - g), 1e-6);
    }
    EXPECT_NEAR(t->GetSample(60, 1), before[121] * (1 - 61 / 101.0), 1e-6); // past the source: no source part
}

} // namespace
