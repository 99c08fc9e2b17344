// portable: the sample buffer and its waveform summaries.
#include "IppForTests.h"
#include "WAV.h"
#include "WAVFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {
using Owned = std::unique_ptr<TWAVSample, TObjectDeleter>;

struct WAVTest : ::testing::Test {
    static void SetUpTestSuite() { ASSERT_TRUE(BindIppForTests()); }
    static Owned Make(Byte ch, Byte fmt, const std::vector<double>& samples) {
        Owned s(New<TWAVSample>());
        s->SetFormat(ch, fmt);
        EXPECT_TRUE(s->Allocate(Int32(samples.size() / ch), true));
        for (size_t i = 0; i < samples.size(); ++i) s->SetSample(Int32(i / ch), Int32(i % ch), Single(samples[i]));
        return s;
    }
};

struct TMemSink : TMemoryStream {};

Int16 Lo(Int32 p) { return Int16(Cardinal(p) & 0xFFFF); }
Int16 Hi(Int32 p) { return Int16(Cardinal(p) >> 16); }
constexpr Int32 Untouched = Int32(0x80007FFF); // min 0x7FFF, max -32768
} // namespace

TEST_F(WAVTest, FormatsAndDefaults) {
    Owned s(New<TWAVSample>());
    EXPECT_EQ(s->Channels, 2);
    EXPECT_EQ(s->SampleFormat, 0);
    EXPECT_EQ(s->SampleRate, 44100);
    EXPECT_EQ(s->RootNote, 60);
    EXPECT_EQ(s->HighKey, 127);
    EXPECT_EQ(s->HighVelocity, 127);
    EXPECT_LT(s->Loop.Start, 0);
    EXPECT_EQ(s->Loop.Kind, 0);
    s->SetFormat(2, 1);
    EXPECT_EQ(s->FrameShift, 3);
    s->SetFormat(1, 0);
    EXPECT_EQ(s->FrameShift, 1);
    s->SetFormat(2, 1);
    s->SampleRate = 48000.4;
    const auto* wf = static_cast<const TWaveFormatExtensible*>(s->GetWaveFormat());
    EXPECT_EQ(wf->wFormatTag, 3); // IEEE float
    EXPECT_EQ(wf->wBitsPerSample, 32);
    EXPECT_EQ(wf->nSamplesPerSec, 48000u);
    EXPECT_EQ(wf->nBlockAlign, 8);
    s->SetFormat(1, 0);
    EXPECT_EQ(static_cast<const TWaveFormatExtensible*>(s->GetWaveFormat())->wFormatTag, 1);
    s->SetFormat(7, 9); // unrepresentable values are brought into range
    EXPECT_EQ(s->Channels, 2);
    EXPECT_EQ(s->SampleFormat, 2);
    EXPECT_EQ(s->FrameShift, 4);
    EXPECT_TRUE(s->Allocate(-5, true));
    EXPECT_TRUE(s->IsEmpty());
    Int32 a = 3, b = 9;
    s->ClampRange(a, b);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
    // Reading an empty sample yields nothing and reads nothing.
    EXPECT_EQ(s->Peak(0, 100), 0);
    EXPECT_EQ(s->RMS(-5, 5), 0);
}

TEST_F(WAVTest, SamplesPeakAndRMS) {
    Owned s = Make(1, 0, {1.0, -1.0, -1.00002, 0.5});
    const Int16* d = static_cast<const Int16*>(s->Data);
    EXPECT_EQ(d[0], 32767);
    EXPECT_EQ(d[1], -32768);
    EXPECT_EQ(d[2], -32768);
    EXPECT_EQ(s->GetSample(3, 0), 0.5f);
    EXPECT_EQ(s->Peak(0, 3), 1.0f);
    Owned f = Make(1, 1, {0.5, -0.7, 1, -1});
    EXPECT_FLOAT_EQ(f->Peak(0, 1), 0.7f);
    EXPECT_DOUBLE_EQ(f->RMS(2, 3), 1.0);
    // Ranges are clamped to the data at both ends, and one frame works.
    EXPECT_FLOAT_EQ(f->Peak(-10, 0), 0.5f);
    EXPECT_FLOAT_EQ(f->Peak(3, 99), 1.0f);
    Owned st = Make(2, 1, {0.25, -0.5, 0.75, 0.1, 0.3, 0.2});
    EXPECT_FLOAT_EQ(st->Peak(1, 2), 0.75f);
    EXPECT_NEAR(st->RMS(2, 2), std::sqrt((0.09 + 0.04) / 2), 1e-7);
}

TEST_F(WAVTest, ConversionsAndReads) {
    // Stereo Int16 into mono Single: (L + R) / 65536 per frame.
    Owned s(New<TWAVSample>());
    s->SetFormat(2, 0);
    s->Allocate(3, false);
    const Int16 raw[6] = {1000, 3000, -32768, -32768, 5, -6};
    std::memcpy(s->Data, raw, sizeof raw);
    Single mono[3] = {};
    void* dest = mono;
    TWAVView v;
    s->ReadFrames(v, dest, 0, 2, 1, 1);
    EXPECT_EQ(dest, static_cast<void*>(mono));
    EXPECT_FLOAT_EQ(mono[0], 4000.0f / 65536);
    EXPECT_FLOAT_EQ(mono[1], -1.0f);
    EXPECT_FLOAT_EQ(mono[2], -1.0f / 65536);
    // A range past the end is cut to the data; the rest of the buffer is untouched.
    Single more[4] = {9, 9, 9, 9};
    dest = more;
    s->ReadFrames(v, dest, 1, 10, 1, 1);
    EXPECT_FLOAT_EQ(more[1], -1.0f / 65536);
    EXPECT_EQ(more[2], 9);
    v.Release();

    // Normalise on conversion to Int16: the peak becomes full scale.
    Owned f = Make(1, 1, {2.0, -1.0, 0.5});
    f->ConvertFormat(1, 0, false, true);
    ASSERT_EQ(f->SampleFormat, 0);
    const Int16* d = static_cast<const Int16*>(f->Data);
    EXPECT_EQ(d[0], 32767);
    EXPECT_EQ(d[1], -16384); // -16383.5 to even
    // Mono to stereo duplicates, OnlyGrow never shrinks.
    f->ConvertFormat(1, 1, true, false);
    EXPECT_EQ(f->Channels, 1);
    EXPECT_EQ(f->SampleFormat, 1);
    f->ConvertFormat(2, 1, false, false);
    EXPECT_EQ(f->GetSample(2, 0), f->GetSample(2, 1));
    EXPECT_EQ(f->Length, 3);

    // Converting Single frames to Int16 leaves the source as it was.
    std::vector<Single> src = {1.5f, -3.0f, 0.25f, 2.0f};
    const std::vector<Single> before = src;
    void* out = nullptr;
    TWAVSample::ConvertFrames(src.data(), out, 2, 2, 2, 1, 0, true);
    EXPECT_EQ(src, before);
    EXPECT_EQ(static_cast<Int16*>(out)[1], -32767);
    std::free(out);
    // Double data is stored and copied, not converted sample by sample.
    out = nullptr;
    EXPECT_FALSE(TWAVSample::TryConvertFrames(src.data(), out, 2, 1, 1, 2, 1, false));
    EXPECT_EQ(out, nullptr);
}

TEST_F(WAVTest, ChannelsPaddedAndWrittenToStreams) {
    Owned s = Make(2, 1, {1, 2, 3, 4, 5, 6});
    Single l[5], r[5];
    void* ch[2] = {l, r};
    s->ReadChannels(ch, -1, 3); // frames outside the data read as zeros
    const Single wl[5] = {0, 1, 3, 5, 0}, wr[5] = {0, 2, 4, 6, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(l[i], wl[i]);
        EXPECT_EQ(r[i], wr[i]);
    }
    Single nl[2] = {7, 8}, nr[2] = {9, 10};
    void* nch[2] = {nl, nr};
    s->WriteChannels(nch, 2, 5); // clamped to the last frame
    EXPECT_EQ(s->GetSample(2, 0), 7);
    EXPECT_EQ(s->GetSample(2, 1), 9);
    bool owned = true;
    EXPECT_EQ(s->GetFramesPadded(1, 2, owned), s->FrameAddress(1));
    EXPECT_FALSE(owned);
    EXPECT_EQ(s->GetFramesPadded(2, 1, owned), nullptr);

    TMemoryStream* m = New<TMemoryStream>();
    s->WriteFramesTo(m, 1, 1000); // never past the data
    EXPECT_EQ(m->Size(), 2 * 8);
    EXPECT_EQ(static_cast<const Single*>(m->Memory())[0], 3);
    m->Free();
}

TEST_F(WAVTest, Regions) {
    Owned s = Make(1, 1, std::vector<double>(100, 0.0));
    auto add = [&](Int32 a, Int32 b, const char* name) {
        TWAVRegion r;
        r.Init();
        r.Start = a;
        r.End = b;
        r.Name = name;
        s->Regions.push_back(r);
    };
    add(50, INT_MAX, "marker2");
    add(10, 10, "empty");
    add(20, 30, "b");
    add(20, 200, "a");
    add(5, INT_MAX, "marker1");
    add(120, 130, "outside");
    s->CheckRegions(true, false, 0xFF);
    ASSERT_EQ(s->Regions.size(), 4u);
    EXPECT_EQ(s->Regions[0].Name, "marker1");
    EXPECT_EQ(s->Regions[0].End, 19); // up to the next region's start
    EXPECT_EQ(s->Regions[1].Start, 20);
    EXPECT_EQ(s->Regions[2].Start, 20);
    EXPECT_EQ(s->Regions[3].Name, "marker2");
    EXPECT_EQ(s->Regions[3].End, 99); // the last marker ends at the last frame
    EXPECT_TRUE((s->Regions[1].Name == "a" && s->Regions[1].End == 99) ||
                (s->Regions[2].Name == "a" && s->Regions[2].End == 99));
    s->SetLoop(90, 500);
    s->CheckRegions(false, false, 1);
    EXPECT_EQ(s->Loop.End, 99);
    EXPECT_EQ(s->GetRegion(-1), &s->Loop);
    EXPECT_EQ(s->GetRegion(4), nullptr);
    // Duplicates go, keeping one.
    s->Regions.clear();
    add(1, 5, "x");
    add(1, 5, "x");
    s->CheckRegions(false, true, 0xFE);
    EXPECT_EQ(s->Regions.size(), 1u);
}

TEST_F(WAVTest, SummariesBuildAndExtend) {
    std::vector<double> v(1000);
    for (size_t i = 0; i < v.size(); ++i) v[i] = std::sin(double(i) * 0.05) * 0.9;
    v[600] = 1.0;
    Owned s = Make(1, 1, v);
    TWAVMipMap* m = s->GetMipMap(256, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Count, 4);
    EXPECT_EQ(m->Covered, 1000);
    EXPECT_EQ(m->Maxs[2], 16384);
    // Append 100 frames (summaries kept): entries 0 to 2 stay, 3 and 4 are computed.
    m->Mins[0] = 1234; // a marker the rebuild must not touch
    s->Data = std::realloc(s->Data, 1100 * 4);
    for (Int32 i = 1000; i < 1100; ++i) static_cast<Single*>(s->Data)[i] = -2.5f;
    s->Length = 1100;
    s->DataChanged(true);
    m = s->GetMipMap(256, 0);
    EXPECT_EQ(m->Count, 5);
    EXPECT_EQ(m->Mins[0], 1234);
    EXPECT_EQ(m->Mins[3], -32768); // -2.5 saturates
    EXPECT_EQ(m->Mins[4], -32768);
    EXPECT_EQ(s->GetMipMap(0, 0), nullptr);
    // An empty sample's summary is empty.
    Owned e(New<TWAVSample>());
    TWAVMipMap* em = e->GetMipMap(64, 0x80);
    EXPECT_EQ(em->Count, 0);
    EXPECT_EQ(em->Covered, 0);
}

TEST_F(WAVTest, SummaryScaleAndChannelModes) {
    Owned f = Make(1, 1, {1.0, -1.0, 3.0});
    Int16 four[4];
    MinMax32fPairs(static_cast<const Single*>(f->Data), 3, four);
    EXPECT_EQ(four[0], 16384); // even samples 1.0 and 3.0
    EXPECT_EQ(four[1], -16384); // odd sample -1.0
    EXPECT_EQ(four[2], 32767); // 3.0 saturates
    Owned i16(New<TWAVSample>());
    i16->SetFormat(1, 0);
    i16->Allocate(2, true);
    static_cast<Int16*>(i16->Data)[0] = -32768;
    static_cast<Int16*>(i16->Data)[1] = 32767;
    Int16 mm[2] = {0x7FFF, -32768};
    i16->RangeMinMax(0, 2, 0, mm);
    EXPECT_EQ(mm[0], -16384);
    EXPECT_EQ(mm[1], 16383);

    std::vector<double> st;
    for (int i = 0; i < 37; ++i) st.insert(st.end(), {0.5, -0.5});
    Owned s = Make(2, 1, st);
    Int32 p = Untouched;
    DrawWaveData(s.get(), 0, 37, 0, p, nullptr, false);
    EXPECT_EQ(Lo(p), 8192);
    EXPECT_EQ(Hi(p), 8192);
    p = Untouched;
    DrawWaveData(s.get(), 3, 5, 1, p, nullptr, false);
    EXPECT_EQ(Lo(p), -8192);
    EXPECT_EQ(Hi(p), -8192);
    p = Untouched;
    DrawWaveData(s.get(), 0, 37, 0x80, p, s->GetMipMap(8, 0x80), false);
    EXPECT_EQ(Lo(p), -8192);
    EXPECT_EQ(Hi(p), 8192);
    p = Untouched;
    DrawWaveData(s.get(), 37, 5, 0, p, nullptr, false); // beyond the end: unchanged
    EXPECT_EQ(p, Untouched);
}

TEST_F(WAVTest, PartlyCoveredLastEntryHoldsItsPeak) {
    // 1000 frames at step 256: entry 3 covers frames 768..999 only, and the
    // peak and the trough of the sample lie in it.
    std::vector<double> v(1000);
    for (size_t i = 0; i < v.size(); ++i) v[i] = std::sin(double(i) * 0.3) * 0.25;
    v[990] = 0.75;
    v[800] = -0.5;
    Owned s = Make(1, 1, v);
    TWAVMipMap* m = s->GetMipMap(256, 0);
    ASSERT_EQ(m->Count, 4);
    EXPECT_EQ(m->Maxs[3], 12288);
    EXPECT_EQ(m->Mins[3], -8192);
    // Queries that reach the end, coarse and exact, whole-entry and not, and
    // one whose count runs past the end.
    const struct {
        Int32 First, Count;
        bool Coarse;
    } queries[] = {{700, 300, true}, {768, 232, true}, {0, 1000, true}, {0, 5000, true},
                   {700, 300, false}, {512, 488, false}, {0, 1000, false}};
    for (const auto& q : queries) {
        SCOPED_TRACE(testing::Message() << q.First << "+" << q.Count << (q.Coarse ? " coarse" : " exact"));
        Int32 p = Untouched;
        DrawWaveData(s.get(), q.First, q.Count, 0, p, m, q.Coarse);
        EXPECT_EQ(Hi(p), 12288);
        EXPECT_EQ(Lo(p), -8192);
    }
}

TEST_F(WAVTest, ExactAndCoarseQueries) {
    std::vector<double> v(64, 0.0);
    v[2] = 0.5; // a spike in the partial entry at the start
    v[40] = -0.25;
    Owned s = Make(1, 1, v);
    TWAVMipMap* m = s->GetMipMap(16, 0);
    Int32 p = Untouched;
    DrawWaveData(s.get(), 4, 50, 0, p, m, false); // frames 4..53
    EXPECT_EQ(Hi(p), 0); // exact ends: the spike at 2 lies outside
    EXPECT_EQ(Lo(p), -4096);
    p = Untouched;
    DrawWaveData(s.get(), 4, 50, 0, p, m, true);
    EXPECT_EQ(Hi(p), 8192); // coarse: the touched entry counts whole
    p = Untouched;
    DrawWaveData(s.get(), 33, 10, 0, p, m, false); // inside one entry: exact only
    EXPECT_EQ(Lo(p), -4096);
    EXPECT_EQ(Hi(p), 0);
    p = Untouched;
    DrawWaveData(s.get(), -10, 13, 0, p, m, false); // frames before 0 do not exist
    EXPECT_EQ(Hi(p), 8192);

    // The kernels against a scalar reference over lengths 0..40.
    std::vector<Single> f(41);
    std::vector<Int16> h(41);
    for (int i = 0; i < 41; ++i) {
        f[i] = Single(std::sin(i * 1.7) * 1.5);
        h[i] = Int16(std::lround(std::sin(i * 2.3) * 30000));
    }
    for (Int32 n = 1; n <= 40; ++n) {
        Single e0 = 16, o0 = 16, e1 = -16, o1 = -16;
        Int32 he0 = 32767, ho0 = 32767, he1 = -32768, ho1 = -32768;
        for (Int32 i = 0; i < n; ++i) {
            const bool even = i % 2 == 0;
            (even ? e0 : o0) = std::min(even ? e0 : o0, f[i]);
            (even ? e1 : o1) = std::max(even ? e1 : o1, f[i]);
            const bool last16 = (n % 2 == 1) && i == n - 1;
            if (even || last16) {
                he0 = std::min<Int32>(he0, h[i]);
                he1 = std::max<Int32>(he1, h[i]);
            }
            if (!even || last16) {
                ho0 = std::min<Int32>(ho0, h[i]);
                ho1 = std::max<Int32>(ho1, h[i]);
            }
        }
        Int16 a[4], b[4];
        MinMax32fPairs(f.data(), n, a);
        MinMax16Pairs(h.data(), n, b);
        auto sc = [](Single x) { return Int16(std::clamp<Single>(std::nearbyint(x * 16384), -32768, 32767)); };
        ASSERT_EQ(a[0], sc(e0)) << n;
        ASSERT_EQ(a[1], sc(o0)) << n;
        ASSERT_EQ(a[2], sc(e1)) << n;
        ASSERT_EQ(a[3], sc(o1)) << n;
        ASSERT_EQ(b[0], he0 >> 1) << n;
        ASSERT_EQ(b[1], ho0 >> 1) << n;
        ASSERT_EQ(b[2], he1 >> 1) << n;
        ASSERT_EQ(b[3], ho1 >> 1) << n;
    }
}

// The frames' own min and max, merged over a short range, give what
// DrawWaveData gives for the range: random values with NaN, infinities and
// values past full scale, mono and stereo, every channel mode.
TEST_F(WAVTest, FrameMinMaxMergesToTheRangeResult) {
    std::mt19937 rng(47);
    std::uniform_real_distribution<double> v(-2.5, 2.5);
    for (Byte ch : {Byte(1), Byte(2)}) {
        std::vector<double> x(size_t(ch) * 400);
        for (double& e : x) {
            const Cardinal r = rng() % 40;
            // Halves of a summary step round to even.
            const double half = (Int32(rng() % 65536) - 32768 + 0.5) / 16384;
            e = r == 0 ? NAN : r == 1 ? INFINITY : r == 2 ? -INFINITY : r < 6 ? half : v(rng);
        }
        Owned s = Make(ch, 1, x);
        for (Byte mode : {Byte(0), Byte(1), Byte(0xFF)}) {
            SCOPED_TRACE(testing::Message() << int(ch) << " channels, mode " << int(mode));
            std::vector<Int32> frames(400);
            ASSERT_TRUE(FrameMinMax(s.get(), 0, 400, mode, frames.data()));
            // Started elsewhere and ended off a group of four: the same frames.
            std::vector<Int32> part(397);
            ASSERT_TRUE(FrameMinMax(s.get(), 3, 397, mode, part.data()));
            EXPECT_TRUE(std::equal(part.begin(), part.end(), frames.begin() + 3));
            for (Int32 first = 0; first < 390; ++first)
                for (Int32 n = 1; n <= ShortFrameRange(ch); ++n) {
                    Int32 want = Untouched, got = Untouched;
                    DrawWaveData(s.get(), first, n, mode, want, nullptr, false);
                    for (Int32 i = first; i < first + n; ++i) MergeMinMax(got, frames[size_t(i)]);
                    ASSERT_EQ(got, want) << first << "+" << n;
                }
        }
    }
    // Samples it does not cover: 16-bit, and ranges outside the sample.
    Owned i16(New<TWAVSample>());
    i16->SetFormat(2, 0);
    i16->Allocate(8, true);
    Int32 p[8];
    EXPECT_FALSE(FrameMinMax(i16.get(), 0, 8, 0, p));
    Owned f = Make(1, 1, {0.5, 0.25});
    EXPECT_FALSE(FrameMinMax(f.get(), 1, 2, 0, p));
    EXPECT_TRUE(FrameMinMax(f.get(), 0, 2, 0, p));
}
