// portable
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "DemoSignal.h"
#include "HostBlock.h"
#include "WavFile.h"

using namespace testhost;

namespace {

// A WAV file built byte by byte, so each test can damage exactly one field.
struct TWavBuilder {
    // Grows strictly at the end, so the order of the calls in Make fixes each field's offset, and
    // the tests patch fields by those offsets.
    std::vector<std::uint8_t> Bytes;
    // Copies exactly four characters, so Tag must hold at least four.
    void Put(const char* Tag) { Bytes.insert(Bytes.end(), Tag, Tag + 4); }
    // Low byte first, as RIFF wants it: 0xFFFE goes out as FE FF. Bits above the sixteenth are
    // dropped, which U32 relies on for its high half.
    void U16(unsigned V) { Bytes.push_back(std::uint8_t(V)), Bytes.push_back(std::uint8_t(V >> 8)); }
    void U32(std::uint32_t V) { U16(V & 0xFFFF), U16(V >> 16); }
    void Raw(const void* P, std::size_t N) {
        auto b = static_cast<const std::uint8_t*>(P);
        Bytes.insert(Bytes.end(), b, b + N);
    }
    // fmt chunk (plain or extensible) then data chunk.
    static TWavBuilder Make(int Format, int Channels, std::uint32_t Rate, int Bits, const std::vector<std::uint8_t>& Data,
                            bool Extensible = false) {
        TWavBuilder w;
        w.Put("RIFF");
        w.U32(0); // the RIFF size is not relied on
        w.Put("WAVE");
        // A reader that skips three bytes and forgets the pad byte would look for the next chunk
        // at offset 23 instead of 24 and miss the format.
        w.Put("LIST"); // an unknown chunk of odd length, padded
        w.U32(3);
        w.Raw("abc\0", 4);
        w.Put("fmt ");
        w.U32(Extensible ? 40 : 16);
        // In the extensible form this field holds only the marker 0xFFFE; the real format follows
        // further down, at the start of the sub-format.
        w.U16(Extensible ? 0xFFFE : Format);
        w.U16(Channels);
        w.U32(Rate);
        // Bytes per second, then bytes per frame: 44100 Hz, 2 channels and 16 bits give 176400 and
        // 4.
        w.U32(Rate * Channels * Bits / 8);
        w.U16(Channels * Bits / 8);
        w.U16(Bits);
        // The extension is 2 + 4 + 2 + 14 = 22 bytes, the size written first. With the 16 plain
        // bytes and the 2 of that size field it makes the 40 announced above. Raw gets an explicit
        // length because the bytes contain zeros.
        if (Extensible) {
            w.U16(22);
            w.U16(Bits);
            w.U32(3);
            w.U16(Format);
            w.Raw("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
        }
        w.Put("data");
        w.U32(std::uint32_t(Data.size()));
        w.Raw(Data.data(), Data.size());
        return w;
    }
};

// Copies the values as they lie in memory, so they match the file's byte order on a little-endian
// machine.
template <class T> std::vector<std::uint8_t> AsBytes(std::initializer_list<T> V) {
    std::vector<std::uint8_t> b(V.size() * sizeof(T));
    std::memcpy(b.data(), std::data(V), b.size());
    return b;
}

} // namespace

TEST(WavFile, ReadsEverySampleFormatToStereo) {
    // Full scale maps to 1.0: 8-bit samples are centred on 128, so 192 gives 64 / 128 = 0.5, and
    // 16-bit 16384 gives 16384 / 32768 = 0.5. Mono is copied to both sides, of three channels the
    // first two remain, and a float of 2.0 passes unclamped.
    struct Case {
        const char* Name;
        TWavBuilder File;
        std::vector<float> Expect; // interleaved stereo
    };
    const std::vector<std::uint8_t> pcm24 = {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}; // +0.5, -0.5
    const Case cases[] = {
        {"pcm8 mono", TWavBuilder::Make(1, 1, 8000, 8, {192, 64}), {0.5f, 0.5f, -0.5f, -0.5f}},
        {"pcm16 stereo", TWavBuilder::Make(1, 2, 44100, 16, AsBytes<std::int16_t>({16384, -32768})), {0.5f, -1.0f}},
        {"pcm24 mono", TWavBuilder::Make(1, 1, 48000, 24, pcm24), {0.5f, 0.5f, -0.5f, -0.5f}},
        {"pcm32 stereo", TWavBuilder::Make(1, 2, 96000, 32, AsBytes<std::int32_t>({1 << 30, -(1 << 30)})),
         {0.5f, -0.5f}},
        {"float32 3 channels", TWavBuilder::Make(3, 3, 22050, 32, AsBytes<float>({0.25f, -0.75f, 0.9f})),
         {0.25f, -0.75f}},
        {"float64 stereo", TWavBuilder::Make(3, 2, 192000, 64, AsBytes<double>({0.125, 2.0})), {0.125f, 2.0f}},
        {"extensible pcm16", TWavBuilder::Make(1, 2, 44100, 16, AsBytes<std::int16_t>({-16384, 8192}), true),
         {-0.5f, 0.25f}},
        {"extensible float32", TWavBuilder::Make(3, 1, 44100, 32, AsBytes<float>({0.5f}), true), {0.5f, 0.5f}},
    };
    // The expected values are all exact in binary, so the vectors can be compared without a
    // tolerance.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TWavAudio a;
        std::string err;
        ASSERT_TRUE(ReadWav(c.File.Bytes.data(), c.File.Bytes.size(), a, err)) << err;
        EXPECT_EQ(a.Stereo, c.Expect);
    }
    TWavAudio a;
    std::string err;
    // Four 16-bit values on two channels are two frames; Frames() counts pairs, not single
    // samples.
    const TWavBuilder w = TWavBuilder::Make(1, 2, 44100, 16, AsBytes<std::int16_t>({1, 2, 3, 4}));
    ASSERT_TRUE(ReadWav(w.Bytes.data(), w.Bytes.size(), a, err));
    EXPECT_EQ(a.Rate, 44100);
    EXPECT_EQ(a.SourceChannels, 2);
    EXPECT_EQ(a.Frames(), 2);
}

TEST(WavFile, DamagedFilesEndWithAClearMessage) {
    const auto good = [] { return TWavBuilder::Make(1, 2, 44100, 16, AsBytes<std::int16_t>({1, 2, 3, 4})); };
    // Offsets into Make's layout: RIFF 0, LIST 12, fmt 24 (body 32), data 48 (size at 52).
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        const char* Message;
    };
    std::vector<Case> cases;
    // Overwrites bytes in a fresh good file, so damage from one case does not reach the next. The
    // length stays the same, so At plus the new bytes must lie inside the 64-byte file.
    auto patch = [&](const char* Name, std::size_t At, std::vector<std::uint8_t> With, const char* Msg) {
        TWavBuilder w = good();
        std::copy(With.begin(), With.end(), w.Bytes.begin() + std::ptrdiff_t(At));
        cases.push_back({Name, w.Bytes, Msg});
    };
    cases.push_back({"empty", {}, "not a WAV file"});
    cases.push_back({"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a WAV file"});
    patch("fmt size past the end", 28, {0xF0, 0xFF, 0xFF, 0x7F}, "runs past the end");
    // The size 0xFFFFFFFF is refused here although a data chunk may carry it: only streamed sample
    // data may claim more than the file holds.
    patch("unknown chunk past the end", 16, {0xFF, 0xFF, 0xFF, 0xFF}, "runs past the end");
    // Turns the fmt chunk itself into a data chunk of unset size, so samples turn up before any
    // format is known.
    patch("streamed data before the format", 24, {'d', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0xFF}, "no format chunk");
    patch("no fmt chunk", 24, {'x', 'x', 'x', 'x'}, "no format chunk");
    patch("no data chunk", 48, {'x', 'x', 'x', 'x'}, "no data chunk");
    patch("zero channels", 34, {0, 0}, "zero channels");
    patch("rate 0", 36, {0, 0, 0, 0}, "sample rate");
    // Little-endian 0xF0000000 is 4026531840 Hz, a value that would turn negative in a signed
    // 32-bit integer.
    patch("rate 4 GHz", 36, {0, 0, 0, 0xF0}, "sample rate");
    patch("ADPCM", 32, {2, 0}, "only PCM and IEEE float");
    patch("12 bits", 46, {12, 0}, "sample size");
    // Two channels of 16 bits need 4 bytes per frame, so a claim of 3 contradicts the other
    // fields.
    patch("block size lies", 44, {3, 0}, "block size");
    patch("fmt too short", 28, {8, 0, 0, 0}, "too short");
    TWavBuilder cut = good();
    // Leaves two of the four size bytes at 52, so the data header is incomplete and counts as no
    // data chunk at all.
    cut.Bytes.resize(54);
    cases.push_back({"cut inside the data size", cut.Bytes, "no data chunk"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TWavAudio a;
        // Old samples are put in first, so the last check proves that a failed read clears the
        // output instead of leaving it alone.
        a.Stereo = {1, 2};
        std::string err;
        EXPECT_FALSE(ReadWav(c.Bytes.data(), c.Bytes.size(), a, err));
        EXPECT_NE(err.find(c.Message), std::string::npos) << err;
        EXPECT_TRUE(a.Stereo.empty());
    }
    // Every truncation of a good file is refused or read short, never read past its end.
    const TWavBuilder w = good();
    // The copy holds exactly n bytes, so a read beyond them leaves the buffer. A failure must come
    // with a message.
    for (std::size_t n = 0; n < w.Bytes.size(); ++n) {
        std::vector<std::uint8_t> part(w.Bytes.begin(), w.Bytes.begin() + std::ptrdiff_t(n));
        TWavAudio a;
        std::string err;
        if (ReadWav(part.data(), part.size(), a, err)) EXPECT_LE(a.Frames(), 2);
        else EXPECT_FALSE(err.empty());
    }
}

TEST(WavFile, StreamedDataReadsToTheEndInWholeFrames) {
    // 16-bit stereo, three frames; the data size at 52, the RIFF size at 4.
    const std::vector<std::uint8_t> samples = AsBytes<std::int16_t>({16384, -16384, 8192, -8192, 4096, -4096});
    const std::vector<float> all = {0.5f, -0.5f, 0.25f, -0.25f, 0.125f, -0.125f};
    // A frame is 4 bytes and the samples take 12, so the whole file is 68 bytes and an exact RIFF
    // size is 60. Cutting 1 byte leaves 11, two whole frames; cutting 9 leaves 3, no whole frame,
    // which still succeeds with empty audio.
    struct Case {
        const char* Name;
        std::uint32_t RiffSize, DataSize;
        std::size_t Cut; // bytes dropped from the end
        std::size_t Frames;
    } cases[] = {
        {"recorder: both sizes unset", 0xFFFFFFFF, 0xFFFFFFFF, 0, 3},
        {"pipe: data size unset, RIFF size exact", 60, 0xFFFFFFFF, 0, 3},
        {"cut inside the last frame", 0xFFFFFFFF, 0xFFFFFFFF, 1, 2},
        {"cut after two frames", 60, 12, 4, 2},
        {"size one byte past the end", 60, 13, 0, 3},
        {"cut before the first whole frame", 60, 12, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TWavBuilder w = TWavBuilder::Make(1, 2, 48000, 16, samples);
        // Both sizes are patched before the cut, so they keep describing the uncut file.
        std::memcpy(w.Bytes.data() + 4, &c.RiffSize, 4);
        std::memcpy(w.Bytes.data() + 52, &c.DataSize, 4);
        w.Bytes.resize(w.Bytes.size() - c.Cut);
        TWavAudio a;
        std::string err;
        ASSERT_TRUE(ReadWav(w.Bytes.data(), w.Bytes.size(), a, err)) << err;
        EXPECT_EQ(a.Rate, 48000);
        EXPECT_EQ(a.Stereo, std::vector<float>(all.begin(), all.begin() + std::ptrdiff_t(2 * c.Frames)));
    }
}

TEST(DemoSignal, MeterStepsAndVectorscopeCircle) {
    const int rate = 48000;
    const std::vector<float> m = DemoSignal(TDemoView::Meter, rate);
    ASSERT_EQ(m.size(), std::size_t(2 * 4 * rate));
    // Peak of each second-long step on the left, right 6 dB below.
    const double steps[] = {-20, -12, -6, -3};
    // Searches each second separately, so a step that starts late or runs into its neighbour shows
    // up as a wrong peak. Half the amplitude is 6.02 dB, hence the comparison with pl / 2.
    for (int s = 0; s < 4; ++s) {
        double pl = 0, pr = 0;
        for (int i = s * rate; i < (s + 1) * rate; ++i)
            pl = std::max(pl, double(std::fabs(m[2 * i]))), pr = std::max(pr, double(std::fabs(m[2 * i + 1])));
        EXPECT_NEAR(20 * std::log10(pl), steps[s], 0.01);
        EXPECT_NEAR(pr, pl / 2, 1e-6);
    }
    // The expected peak is that of the loudest and last step, about 0.708.
    EXPECT_NEAR(DemoMeterExpect().PeakL, std::pow(10.0, -3 / 20.0), 1e-12);
    // A shorter run keeps every step, the first three as much shorter.
    const std::vector<float> q = DemoSignal(TDemoView::Meter, rate, 0.25);
    ASSERT_EQ(q.size(), std::size_t(2 * 1.75 * rate)); // the last step still lasts a second
    // Three steps of a quarter second end at frame 36000, so frame 39012 lies 3012 frames into the
    // last step; the factor 2 picks its left sample.
    EXPECT_NEAR(std::fabs(q[2 * 39012]), std::pow(10.0, -3 / 20.0), 0.01); // a crest of the last step
    const std::vector<float> v = DemoSignal(TDemoView::Vectorscope, rate);
    // The stride is even, so i stays on a left sample and i + 1 is its right partner.
    for (std::size_t i = 0; i < v.size(); i += 2 * 97)
        EXPECT_NEAR(std::hypot(v[i], v[i + 1]), 0.5, 1e-5); // quadrature: a circle of radius 0.5
}

TEST(HostBlock, SwitchesTheViewOfAVersion9Block) {
    // version, Hold, colours, a 3-byte title, a long-form 2-byte font name, font, record, flags, rectangles
    std::vector<std::uint8_t> b = {9, 0, 0, 0, 0, 0, 0, 0};
    // The filler is not zero, so a reader that lands in the colours by mistake does not find
    // plausible empty fields.
    b.resize(b.size() + 672, 0x11);
    // A length below 255 is one byte; 255 announces a four-byte length after it. These 11 bytes
    // cover both forms.
    for (int c : {3, int('a'), int('b'), int('c'), 255, 2, 0, 0, 0, int('x'), int('y')}) b.push_back(std::uint8_t(c));
    // The fixed-size font part takes 8 bytes, so the record starts at 8 + 672 + 11 + 8 = 699.
    const std::size_t rec = b.size() + 8;
    b.resize(rec + 88 + 36, 0);
    ASSERT_EQ(SettingsRecordOffset(b), (long long)rec);
    // Set beforehand so that the zero expected below can only come from SetBlockView.
    b[rec + 63] = 1;
    ASSERT_TRUE(SetBlockView(b, 2, 5));
    EXPECT_EQ(b[rec], 2);
    EXPECT_EQ(b[rec + 62], 5);
    EXPECT_EQ(b[rec + 63], 0);
    // Blocks the host must not patch.
    std::vector<std::uint8_t> old = b;
    old[0] = 8;
    EXPECT_FALSE(SetBlockView(old, 1, 0));
    // One byte less than the full layout is enough to be refused, so the parts after the record
    // are measured too.
    std::vector<std::uint8_t> cut(b.begin(), b.end() - 1);
    EXPECT_EQ(SettingsRecordOffset(cut), -1);
    std::vector<std::uint8_t> lie = b;
    lie[8 + 672] = 200; // the title claims more than the block holds
    EXPECT_EQ(SettingsRecordOffset(lie), -1);
}
