// portable: the resampler's positions, range ends, loops and edge handling,
// and its output against a double-precision evaluation of the same kernel.
#include "DSP_Resample.h"
#include "WAV.h"

#include "IppForTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

[[maybe_unused]] const bool IppBound = BindIppForTests();

constexpr double Pi = 3.14159265358979323846;

// Source frames in a heap block of exactly their size, so that the sanitizer
// build catches any read outside them.
template <typename T> struct Source {
    std::unique_ptr<T[]> Data;
    Int32 Length, Channels;
    Source(Int32 len, Int32 ch) : Data(new T[size_t(len) * ch]()), Length(len), Channels(ch) {}
    T& operator()(Int32 frame, Int32 c = 0) { return Data[size_t(frame) * Channels + c]; }
    TResampleSourceInfo Info(Int32 loopStart = -1, Int32 loopEnd = -1) const {
        TResampleSourceInfo i;
        i.Frames = Data.get();
        i.Length = Length;
        i.Channels = static_cast<Byte>(Channels);
        i.Format = std::is_same_v<T, Single> ? 1 : 0;
        i.DefaultLoopStart = loopStart;
        i.DefaultLoopEnd = loopEnd;
        return i;
    }
};

TEST(Resampler, RatioOneCopiesExactly) {
    Source<Int16> s(100, 2);
    for (Int32 i = 0; i < 100; ++i) s(i, 0) = Int16(i * 300 - 15000), s(i, 1) = Int16(-i * 7);
    TOwned<TResampler> r(New<TResampler>());
    r->SetSourceFrames(s.Info(), false, 0, -1, -1, -1);
    EXPECT_TRUE(r->FDirect);
    std::vector<Single> out(200);
    EXPECT_EQ(r->Process(out.data(), 100, false), 100);
    // Edge frames go through the kernel at its fraction floor, within
    // rounding of the copy; a block inside the range is a plain copy.
    for (Int32 i = 0; i < 100; ++i)
        for (int c = 0; c < 2; ++c) ASSERT_NEAR(out[2 * i + c], s(i, c) / 32768.0f, 1e-6) << i;
    r->SetSourceFrames(s.Info(), false, 0, -1, -1, -1);
    r->Advance(20);
    EXPECT_EQ(r->Process(out.data(), 60, false), 60);
    for (Int32 i = 0; i < 60; ++i)
        for (int c = 0; c < 2; ++c) ASSERT_EQ(out[2 * i + c], s(i + 20, c) / 32768.0f) << i;
}

TEST(Resampler, RangeEndWithAndWithoutPadding) {
    Source<Single> s(10, 1);
    for (Int32 i = 0; i < 10; ++i) s(i) = 0.1f * (i + 1);
    TOwned<TResampler> r(New<TResampler>());
    r->SetQuality(2);
    r->SetSourceFrames(s.Info(), false, 0, -1, -1, -1);
    std::vector<Single> out(16, -9.0f);
    EXPECT_EQ(r->Process(out.data(), 16, false), 10);
    for (Int32 i = 0; i < 10; ++i) EXPECT_EQ(out[i], s(i));
    EXPECT_EQ(out[10], -9.0f); // nothing written past the range

    r->SetSourceFrames(s.Info(), false, 0, -1, -1, -1);
    r->FPadEnd = true;
    std::fill(out.begin(), out.end(), -9.0f);
    EXPECT_EQ(r->Process(out.data(), 16, false), 10);
    for (Int32 i = 10; i < 16; ++i) EXPECT_EQ(out[i], s(9)) << i; // edge frames repeat the last one
    r->FZeroEdges = true;
    r->SetSourceFrames(s.Info(), false, 0, -1, -1, -1);
    EXPECT_EQ(r->Process(out.data(), 16, false), 10);
    for (Int32 i = 10; i < 16; ++i) EXPECT_EQ(out[i], 0.0f) << i;

    // An empty range produces nothing, or zeros with padding.
    Source<Single> e(0, 2);
    r->SetSourceFrames(e.Info(), false, 0, -1, -1, -1);
    std::fill(out.begin(), out.end(), -9.0f);
    EXPECT_EQ(r->Process(out.data(), 8, false), 0);
    for (Int32 i = 0; i < 16; ++i) EXPECT_EQ(out[i], 0.0f);
}

TEST(Resampler, LoopFollowsFramesAndEdgeTapsSeeThePreLoop) {
    Source<Single> s(8, 1);
    for (Int32 i = 0; i < 8; ++i) s(i) = float(i + 1);
    for (Int32 taps : {2, 3, 12}) {
        TOwned<TResampler> r(New<TResampler>());
        r->SetQuality(taps);
        r->SetSourceFrames(s.Info(), true, 0, -1, 4, 7);
        std::vector<Single> out(20);
        ASSERT_EQ(r->Process(out.data(), 20, false), 20);
        const int expect[20] = {1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8, 5, 6, 7, 8, 5, 6, 7, 8};
        for (int i = 0; i < 20; ++i) ASSERT_NEAR(out[i], expect[i], 1e-5) << "taps " << taps << " at " << i;
    }
    // The taps behind frame 4: the real frames before the first pass, the
    // loop's end afterwards.
    TOwned<TResampler> r(New<TResampler>());
    r->SetQuality(4);
    r->SetSourceFrames(s.Info(), true, 0, -1, 4, 7);
    r->FillEdge(4);
    const Single* e = reinterpret_cast<const Single*>(r->FEdgeCentre);
    EXPECT_EQ(e[-1], 4.0f);
    EXPECT_EQ(e[-3], 2.0f);
    EXPECT_EQ(e[4], 5.0f); // frame 8 wraps to 4
    r->FLoopCount = 1;
    r->FillEdge(4);
    EXPECT_EQ(e[-1], 8.0f);
    EXPECT_EQ(e[-3], 6.0f);
}

// Every slot of the edge buffer against the rule, for each frame size, with
// and without a loop, before and after loop passes, with held and with zero
// range ends, for frames on both sides of and inside the range.
TEST(Resampler, EdgeBufferFollowsTheRuleAtEverySlot) {
    constexpr Int32 Len = 30, First = 3, Last = 24, LoopStart = 8, LoopEnd = 15, T = 12;
    Source<Int16> i1(Len, 1);
    Source<Single> f1(Len, 1), f2(Len, 2);
    auto code = [](Int64 frame, int c) { return float((frame + 1) * 10 + c); };
    for (Int32 i = 0; i < Len; ++i) {
        i1(i) = Int16(code(i, 0));
        f1(i) = code(i, 0);
        f2(i, 0) = code(i, 0), f2(i, 1) = code(i, 1);
    }
    const TResampleSourceInfo infos[] = {i1.Info(), f1.Info(), f2.Info()};
    for (const TResampleSourceInfo& info : infos)
        for (bool loop : {false, true})
            for (Int32 passes : {0, 1, 5})
                for (bool zero : {false, true}) {
                    if (!loop && passes > 0) continue;
                    TOwned<TResampler> r(New<TResampler>());
                    r->SetQuality(T);
                    r->SetSourceFrames(info, loop, First, Last, LoopStart, LoopEnd - 1);
                    r->FZeroEdges = zero;
                    r->FLoopCount = passes;
                    const Int64 len = LoopEnd - LoopStart;
                    for (Int64 frame = -5; frame <= 40; ++frame) {
                        SCOPED_TRACE(testing::Message() << "channels " << int(info.Channels) << " format "
                                                        << int(info.Format) << " loop " << loop << " passes " << passes
                                                        << " zero " << zero << " frame " << frame);
                        r->FillEdge(frame);
                        for (Int32 slot = -(T - 1); slot <= T; ++slot) {
                            Int64 e = frame + slot;
                            if (loop && slot <= 0 && e < LoopStart)
                                e += std::min<Int64>((LoopStart - e + len - 1) / len, passes) * len;
                            if (loop && slot > 0)
                                while (e >= LoopEnd) e -= len;
                            const bool outside = e < First || e > Last;
                            e = std::clamp<Int64>(e, First, Last);
                            for (int c = 0; c < info.Channels; ++c) {
                                const size_t at = size_t(slot + T - 1) * info.Channels + c;
                                const float got = info.Format == 0
                                                      ? float(reinterpret_cast<const Int16*>(r->FEdgeBuf)[at])
                                                      : reinterpret_cast<const Single*>(r->FEdgeBuf)[at];
                                ASSERT_EQ(got, zero && outside ? 0.0f : code(e, c)) << "slot " << slot << " channel " << c;
                            }
                        }
                    }
                }
}

TEST(Resampler, BadLoopPointsAreNoLoopAndFarJumpsDoNotHang) {
    Source<Single> s(50, 1);
    for (Int32 i = 0; i < 50; ++i) s(i) = float(i);
    TOwned<TResampler> r(New<TResampler>());
    r->SetQuality(256);
    r->SetSourceFrames(s.Info(), true, 0, -1, 30, 10); // end before start
    EXPECT_FALSE(r->FLoop);
    std::vector<Single> out(200);
    EXPECT_EQ(r->Process(out.data(), 100, false), 50);
    r->SetSourceFrames(s.Info(), true, 0, -1, 20, 20); // one-frame loop
    r->SetRatio(600);
    EXPECT_EQ(r->Process(out.data(), 100, false), 100);
    r->SetSourceFrames(s.Info(), true, 0, -1, 10, 19);
    r->Advance(1e15);
    EXPECT_EQ(r->Process(out.data(), 100, false), 100);
    r->SetSourceFrames(s.Info(), false, 0, -1, -1, -1);
    r->Advance(-1e6);
    EXPECT_EQ(r->Process(out.data(), 100, false), 100);
    for (Int32 i = 0; i < 100; ++i) ASSERT_EQ(out[i], 0.0f); // before the range: its first frame
    // Ratios no caller should pass end the call all the same; one that is not
    // a number reads no frame, so nothing is produced, and a good ratio
    // afterwards reads from where the position was.
    for (bool loop : {false, true})
        for (double ratio : {std::nan(""), HUGE_VAL, -3.0, 0.0, 1e300}) {
            SCOPED_TRACE(testing::Message() << (loop ? "loop, ratio " : "ratio ") << ratio);
            r->SetSourceFrames(s.Info(), loop, 0, -1, 10, 19);
            r->SetRatio(ratio);
            if (std::isnan(ratio)) {
                EXPECT_EQ(r->Process(out.data(), 100, false), 0);
                EXPECT_EQ(r->ProcessBlock(out.data(), 100, false), 0);
                r->SetRatio(1);
                EXPECT_EQ(r->Process(out.data(), 5, false), 5);
                continue;
            }
            EXPECT_LE(r->Process(out.data(), 100, false), 100);
            EXPECT_LE(r->ProcessBlock(out.data(), 100, false), 100);
        }
}

TEST(Resampler, QualityAndTapsFollowTheRatio) {
    Source<Single> s(10, 1);
    TOwned<TResampler> r(New<TResampler>());
    r->SetQuality(256);
    r->SetSourceFrames(s.Info(), false, 0, -1, -1, -1);
    r->SetRatio(600);
    EXPECT_EQ(r->FTaps, 512);
    r->SetRatio(10);
    EXPECT_EQ(r->FTaps, 256);
    EXPECT_DOUBLE_EQ(r->FSincStep, Pi / 10);
    r->SetRatio(0.5);
    EXPECT_DOUBLE_EQ(r->FSincStep, Pi);
    EXPECT_EQ(r->FSincMul, -2.0);

    r->SetQuality(2);
    EXPECT_EQ(r->FTaps, 1);
    EXPECT_EQ(r->FInterpolator, ResampleKernels[0][0][1]);
    r->SetQuality(3);
    EXPECT_EQ(r->FTaps, 3);
    EXPECT_EQ(r->FInterpolator, ResampleKernels[1][0][1]);
    // Before any source: the table is still indexed safely.
    TOwned<TResampler> idle(New<TResampler>());
    idle->SetQuality(12);
    EXPECT_EQ(idle->FInterpolator, ResampleKernels[2][0][0]);
    Single o[4];
    EXPECT_EQ(idle->Process(o, 2, false), 0);
}

TEST(Resampler, MonoAsStereo) {
    Source<Int16> s(64, 1);
    for (Int32 i = 0; i < 64; ++i) s(i) = Int16(i * 500);
    TOwned<TResampler> r(New<TResampler>());
    r->SetSourceFrames(s.Info(), false, 0, -1, -1, -1);
    r->SetRatio(0.75);
    std::vector<Single> out(2 * 40);
    EXPECT_EQ(r->Process(out.data(), 40, true), 40);
    for (Int32 i = 0; i < 40; ++i) ASSERT_EQ(out[2 * i], out[2 * i + 1]);
    EXPECT_NEAR(out[2 * 20], 15 * 500 / 32768.0, 2e-3);
}

// The resampler's output for a sine at several ratios, read in blocks that
// cross both range ends, against the kernel's formula evaluated in double
// with the range ends held at the first and last frames.
TEST(Resampler, SineMatchesDoubleReference) {
    constexpr Int32 Len = 3000;
    Source<Single> s(Len, 2);
    for (Int32 i = 0; i < Len; ++i) {
        s(i, 0) = static_cast<Single>(0.8 * std::sin(2 * Pi * 0.013 * i));
        s(i, 1) = static_cast<Single>(0.5 * std::cos(2 * Pi * 0.021 * i + 0.3));
    }
    auto clampY = [&](Int64 k, int c) { return double(s(Int32(std::clamp<Int64>(k, 0, Len - 1)), c)); };
    for (double ratio : {0.5, 1.37, 3.0}) {
        for (Int32 quality : {12, 256}) {
            TOwned<TResampler> r(New<TResampler>());
            r->SetQuality(quality);
            r->SetSourceFrames(s.Info(), false, 0, -1, -1, -1);
            r->SetRatio(ratio);
            const Int32 T = r->FTaps;
            const double sStep = ratio > 1 ? Pi / ratio : Pi;
            const Int32 count = static_cast<Int32>(Len / ratio) + 20;
            std::vector<Single> out(size_t(count) * 2);
            Int32 done = 0;
            const Int32 blocks[] = {7, 300, 1, 5000};
            for (int b = 0; done < count; ++b) {
                const Int32 n = r->Process(out.data() + size_t(done) * 2, std::min(blocks[b % 4], count - done), false);
                if (n == 0) break;
                done += n;
            }
            EXPECT_EQ(done, static_cast<Int32>(std::ceil(Len / ratio)));
            double worst = 0, worstIdeal = 0;
            for (Int32 i = 0; i < done; ++i) {
                const double pos = i * ratio;
                const Int64 F = static_cast<Int64>(std::floor(pos));
                for (int c = 0; c < 2; ++c) {
                    double f = pos - F;
                    if (f < 1e-25) f = 1e-25;
                    double sum = 0;
                    for (Int32 k = -T + 1; k <= T; ++k) {
                        const double d = f - k, cw = std::cos(Pi / T * d);
                        sum += clampY(F + k, c) * std::sin(sStep * d) / (Pi * d) * (0.36 + cw + 0.64 * cw * cw);
                    }
                    worst = std::max(worst, std::fabs(out[size_t(i) * 2 + c] - sum * 0.5));
                    // Away from the ends the result is the band-limited sine itself.
                    if (pos > 600 && pos < Len - 600) {
                        const double ideal = c == 0 ? 0.8 * std::sin(2 * Pi * 0.013 * pos)
                                                    : 0.5 * std::cos(2 * Pi * 0.021 * pos + 0.3);
                        worstIdeal = std::max(worstIdeal, std::fabs(out[size_t(i) * 2 + c] - ideal));
                    }
                }
            }
            EXPECT_LT(worst, 1e-5) << "ratio " << ratio << " quality " << quality;
            EXPECT_LT(worstIdeal, quality == 256 ? 2e-3 : 2e-2) << "ratio " << ratio << " quality " << quality;
        }
    }
}

} // namespace

// File-mapped frames through ProcessBlock's view match the same frames in
// memory; every view is a block of exactly its size, so that the sanitizer
// build catches a read outside the window.
namespace mapped {
std::vector<Byte> File;
void* MapView(NativeUInt, Int64 Offset, Int32 Size) {
    if (Offset < 0 || Offset + Size > Int64(File.size())) return nullptr;
    Byte* p = static_cast<Byte*>(std::malloc(Size));
    std::memcpy(p, File.data() + Offset, Size);
    return p;
}
void UnmapView(void* Base) { std::free(Base); }
void CloseMapping(NativeUInt) {}
} // namespace mapped

TEST(Resampler, MappedFramesThroughTheBlockView) {
    const TWAVMapApi saved = WAVMapApi;
    WAVMapApi.MapView = mapped::MapView;
    WAVMapApi.UnmapView = mapped::UnmapView;
    WAVMapApi.CloseHandle = mapped::CloseMapping;
    WAVMapApi.Granularity = 4096;
    constexpr Int32 Len = 50000, Offset = 44;
    TOwned<TWAVSample> mem(New<TWAVSample>());
    mem->SetFormat(2, 0);
    ASSERT_TRUE(mem->Allocate(Len, false));
    for (Int32 i = 0; i < 2 * Len; ++i) static_cast<Int16*>(mem->Data)[i] = Int16((i * 7919) % 60000 - 30000);
    mapped::File.assign(Offset, 0);
    const Byte* d = static_cast<const Byte*>(mem->Data);
    mapped::File.insert(mapped::File.end(), d, d + Len * 4);
    TOwned<TWAVSample> map(New<TWAVSample>());
    map->SetFormat(2, 0);
    map->Length = Len;
    map->Mapping = 1;
    map->DataOffset = Offset;

    struct Case {
        bool Loop;
        Int32 LoopStart, LoopEnd;
        double Ratio;
    };
    for (const Case& c : {Case{false, -1, -1, 1.37}, Case{true, 20000, 29999, 0.77}, Case{false, -1, -1, 3.0}}) {
        std::vector<Single> a(2 * 1024), b(2 * 1024);
        TOwned<TResampler> ra(New<TResampler>()), rb(New<TResampler>());
        for (TResampler* r : {ra.get(), rb.get()}) {
            r->SetQuality(64);
            r->SetSource(r == ra.get() ? mem.get() : map.get(), c.Loop, 0, -1, c.LoopStart, c.LoopEnd);
            r->SetRatio(c.Ratio);
        }
        for (int block = 0; block < 60; ++block) {
            const Int32 na = ra->ProcessBlock(a.data(), 1024, false), nb = rb->ProcessBlock(b.data(), 1024, false);
            ASSERT_EQ(na, nb) << block;
            for (Int32 i = 0; i < 2 * na; ++i) ASSERT_EQ(a[i], b[i]) << block << " " << i;
            if (na < 1024) break;
        }
        // The outside source's input, pulled through the view as well.
        std::vector<Single> la(3000), lb(3000), qa(3000), qb(3000);
        Single* pa[2] = {la.data(), qa.data()};
        Single* pb[2] = {lb.data(), qb.data()};
        ra->fillNextInputBlock(c.Loop ? 28000 : 48000, 3000, pa);
        rb->fillNextInputBlock(c.Loop ? 28000 : 48000, 3000, pb);
        EXPECT_EQ(la, lb);
        EXPECT_EQ(qa, qb);
    }
    map.reset();
    WAVMapApi = saved;
}

// The outside source may ask before any block was processed; frames before 0
// are zeros, a loop wraps, and a range end pads with zeros.
TEST(Resampler, InputProviderFillsAnyRequest) {
    Source<Int16> s(20, 1);
    for (Int32 i = 0; i < 20; ++i) s(i) = Int16((i + 1) * 1024);
    TOwned<TResampler> r(New<TResampler>());
    r->SetSourceFrames(s.Info(), true, 0, -1, 10, 14);
    std::vector<Single> a(30, -9.0f);
    Single* ch[1] = {a.data()};
    r->fillNextInputBlock(-5, 30, ch);
    for (Int32 k = 0; k < 30; ++k) {
        const Int64 pos = k - 5;
        const Single expect = pos < 0 ? 0.0f : (pos < 15 ? (pos + 1) * 1024 / 32768.0f : (10 + (pos - 15) % 5 + 1) * 1024 / 32768.0f);
        ASSERT_EQ(a[k], expect) << k;
    }
    r->SetSourceFrames(s.Info(), false, 0, -1, -1, -1);
    std::fill(a.begin(), a.end(), -9.0f);
    r->fillNextInputBlock(15, 30, ch);
    for (Int32 k = 0; k < 30; ++k) ASSERT_EQ(a[k], k < 5 ? (16 + k) * 1024 / 32768.0f : 0.0f) << k;
}
