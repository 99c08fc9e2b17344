// portable: the RIFF WAVE writer against hand-built byte images, and PCM
// files read back by an outside reader.
#include "Classes.h"
#include "WAV.h"
#include "WAVFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A byte image built by hand, field by field.
struct Bytes {
    std::vector<Byte> B;
    // Takes exactly four characters and no terminator, so shorter ids need their trailing space,
    // as in "fmt " and "cue ".
    Bytes& id(const char* s) {
        B.insert(B.end(), s, s + 4);
        return *this;
    }
    // Copies the value's memory as it stands, so the images match RIFF's little-endian fields only
    // on a little-endian host. The type decides the width, which is why the named wrappers fix it:
    // a bare literal would go in as a four-byte int.
    template <typename T> Bytes& put(T v) {
        const Byte* p = reinterpret_cast<const Byte*>(&v);
        B.insert(B.end(), p, p + sizeof v);
        return *this;
    }
    Bytes& i32(Int32 v) { return put(v); }
    Bytes& u32(Cardinal v) { return put(v); }
    Bytes& i16(Int16 v) { return put(v); }
    Bytes& u16(Word v) { return put(v); }
    Bytes& u8(Byte v) { return put(v); }
    Bytes& f32(Single v) { return put(v); }
    Bytes& zeros(size_t n) {
        B.insert(B.end(), n, 0);
        return *this;
    }
    Bytes& str(const std::string& s) { // with its terminating zero
        B.insert(B.end(), s.begin(), s.end());
        B.push_back(0);
        return *this;
    }
    Bytes& raw(const Bytes& o) {
        B.insert(B.end(), o.B.begin(), o.B.end());
        return *this;
    }
    // Looks at the length of the whole image so far. In a chunk this equals the parity of the
    // body, since the id and size add 8 bytes.
    Bytes& pad() {
        if (B.size() & 1) B.push_back(0);
        return *this;
    }
    Int32 size() const { return static_cast<Int32>(B.size()); }
};
// A chunk: id, size, body, pad.
Bytes Chunk(const char* id, const Bytes& body) { return Bytes().id(id).i32(body.size()).raw(body).pad(); }

// Both first and last are included in the range. The bytes are copied out before the stream is
// released.
std::vector<Byte> Written(TWAVSample* s, Int32 first, Int32 last, Int32 flags, bool bits24) {
    TOwned<TMemoryStream> m(New<TMemoryStream>());
    SaveWAVToStream(s, m.get(), first, last, flags, bits24);
    const Byte* p = static_cast<const Byte*>(m->Memory());
    return std::vector<Byte>(p, p + m->Size());
}

// The peak of 0.7 stays clear of saturation, and the phase offset c makes the two channels differ,
// so a mix-up of channels is visible.
TOwned<TWAVSample> MakeSample(Byte channels, Byte format, Int32 frames) {
    TOwned<TWAVSample> s(New<TWAVSample>());
    s->SetFormat(channels, format);
    EXPECT_TRUE(s->Allocate(frames, true));
    for (Int32 i = 0; i < frames; ++i)
        for (Int32 c = 0; c < channels; ++c) s->SetSample(i, c, static_cast<Single>(std::sin(i * 0.05 + c) * 0.7));
    return s;
}

Bytes Frames(TWAVSample* s) {
    Bytes b;
    const Byte* p = static_cast<const Byte*>(s->Data);
    // FrameShift is the base-2 logarithm of the frame size: 1000 stereo 16-bit frames have shift 2
    // and give 4000 bytes.
    b.B.assign(p, p + (size_t(s->Length) << s->FrameShift));
    return b;
}

// Builds the plain 16-byte body with no extension field, for float data too. For 2 channels of 16
// bits the block is 4 bytes and the byte rate 176400.
Bytes Fmt(Word tag, Word ch, Cardinal rate, Word bits) {
    const Word align = static_cast<Word>(ch * bits / 8);
    return Bytes().u16(tag).u16(ch).u32(rate).u32(rate * align).u16(align).u16(bits);
}

TEST(WAVFile, FormatChunksForEachFormat) {
    auto s = MakeSample(2, 0, 1000);
    const Bytes body = Bytes().id("WAVE").raw(Chunk("fmt ", Fmt(1, 2, 44100, 16))).raw(Chunk("data", Frames(s.get())));
    const Bytes pcm = Bytes().id("RIFF").i32(body.size()).raw(body);
    // 12 bytes of RIFF header, 24 of fmt chunk, 8 of data header and 4000 of samples.
    EXPECT_EQ(pcm.size(), 4044);
    EXPECT_EQ(Written(s.get(), 0, 999, wfNoMetadata, false), pcm.B);

    auto f = MakeSample(2, 1, 1000);
    // Float data needs a fact chunk with the number of frames, placed between fmt and data; the
    // 16-bit image above has none.
    const Bytes fbody = Bytes()
                            .id("WAVE")
                            .raw(Chunk("fmt ", Fmt(3, 2, 44100, 32)))
                            .raw(Chunk("fact", Bytes().i32(1000)))
                            .raw(Chunk("data", Frames(f.get())));
    EXPECT_EQ(Written(f.get(), 0, 999, wfNoMetadata, false), Bytes().id("RIFF").i32(fbody.size()).raw(fbody).B);

    // 24-bit PCM of Single data: x 2^23, rounded, saturated.
    auto g = MakeSample(1, 1, 3);
    g->SetSample(0, 0, 1.0f);
    g->SetSample(1, 0, -0.25f);
    g->SetSample(2, 0, 3.0e-7f); // 2.5166 steps
    Bytes d24;
    // 1.0 would scale to 8388608, one more than 24 bits can hold, so it becomes 8388607. Each
    // value is stored with its lowest byte first.
    for (Int32 v : {8388607, -2097152, 3}) d24.u8(Byte(v & 0xFF)).u8(Byte((v >> 8) & 0xFF)).u8(Byte((v >> 16) & 0xFF));
    const Bytes gbody = Bytes().id("WAVE").raw(Chunk("fmt ", Fmt(1, 1, 44100, 24))).raw(Chunk("data", d24));
    // The size field of the data chunk says 9, while the RIFF size also counts the pad byte after
    // it.
    EXPECT_EQ(d24.size(), 9);
    EXPECT_EQ(Written(g.get(), 0, 2, wfNoMetadata, true), Bytes().id("RIFF").i32(gbody.size()).raw(gbody).B);

    // Mono Int16: 6 data bytes; 24-bit: 9 bytes and a pad, from value / 32767.
    auto h = MakeSample(1, 0, 3);
    const Int16 raw[3] = {32767, -32768, 16384};
    std::memcpy(h->Data, raw, 6);
    Bytes h24;
    // 32767 / 32767 scales to 8388608 and is cut to 8388607, -32768 falls just below the range and
    // is cut to -8388608, and 16384 / 32767 x 2^23 is 4194432.004. Scaling by 1 / 32768 would give
    // 4194304 for the last one.
    for (Int32 v : {8388607, -8388608, 4194432}) h24.u8(Byte(v & 0xFF)).u8(Byte((v >> 8) & 0xFF)).u8(Byte((v >> 16) & 0xFF));
    const Bytes hbody = Bytes().id("WAVE").raw(Chunk("fmt ", Fmt(1, 1, 44100, 24))).raw(Chunk("data", h24));
    const auto w24 = Written(h.get(), 0, 2, wfNoMetadata, true);
    EXPECT_EQ(w24, Bytes().id("RIFF").i32(hbody.size()).raw(hbody).B);
    EXPECT_EQ(w24.size(), 12u + 24 + 8 + 10);
    const auto w16 = Written(h.get(), 0, 2, wfNoMetadata, false);
    EXPECT_EQ(w16.size(), 12u + 24 + 8 + 6);

    // Stored Doubles as 24-bit PCM.
    TOwned<TWAVSample> dd(New<TWAVSample>());
    dd->SetFormat(1, 2);
    ASSERT_TRUE(dd->Allocate(2, false));
    static_cast<Double*>(dd->Data)[0] = 0.5;
    static_cast<Double*>(dd->Data)[1] = -1.5;
    const auto wd = Written(dd.get(), 0, 1, wfNoMetadata, true);
    ASSERT_EQ(wd.size(), 12u + 24 + 8 + 6);
    // The samples start at byte 44. 0.5 becomes 0x400000, and -1.5 saturates at -8388608, which is
    // 0x800000.
    EXPECT_EQ(std::vector<Byte>(wd.begin() + 44, wd.end()), (std::vector<Byte>{0, 0, 0x40, 0, 0, 0x80}));

    // An empty sample: no frames anywhere.
    TOwned<TWAVSample> e(New<TWAVSample>());
    e->SetFormat(1, 1);
    const Bytes ebody =
        Bytes().id("WAVE").raw(Chunk("fmt ", Fmt(3, 1, 44100, 32))).raw(Chunk("fact", Bytes().i32(0))).raw(Chunk("data", Bytes()));
    // The range asks for frames 0 to 10, yet the fact count and the data size are both 0.
    EXPECT_EQ(Written(e.get(), 0, 10, wfNoMetadata, false), Bytes().id("RIFF").i32(ebody.size()).raw(ebody).B);
}

// Every metadata chunk, byte for byte, on one sample with a loop, regions,
// markers, trigger notes and info texts.
TEST(WAVFile, MetadataChunksByteExact) {
    auto s = MakeSample(1, 0, 88200);
    s->FineTune = -30;
    s->RootNote = 60;
    s->LowKey = 10, s->HighKey = 100, s->LowVelocity = 5, s->HighVelocity = 120;
    s->Tempo = 0;
    s->Loopable = false;
    s->SetLoop(100, 199);
    s->Loop.Name = "lp";
    s->Loop.Comment = "";
    auto region = [](Int32 start, Int32 end, const char* name, const char* comment, Int32 trigger, Byte kind) {
        TWAVRegion r;
        r.Init();
        r.Start = start, r.End = end, r.Name = name, r.Comment = comment, r.TriggerNote = trigger, r.Kind = kind;
        return r;
    };
    s->Regions.push_back(region(10, 90000, "one", "first", 64, 1)); // end past Last: cut there
    s->Regions.push_back(region(500, INT_MAX, "mk", "", -1, 2));       // marker kind 2: no ltxt
    s->Regions.push_back(region(700, INT_MAX, "", "m1", 70, 1));      // marker kind 1: ltxt length 0
    s->InfoName = L"N\u00e4me";
    s->InfoComment = L"";
    // A global that the writer puts in the ISFT chunk. It is cleared again below so that the text
    // does not reach later tests.
    WAVSoftware = L"SW";
    const Int32 first = 0, last = 88199;

    Bytes smpl;
    // One frame at 44100 Hz lasts 22676 ns, rounded. The pitch fraction can only go upwards, so
    // note 60 tuned down by 30 cents is written as note 59 plus 0.7 of a semitone: 0.7 x 2^32 =
    // 3006477107.
    smpl.i32(0).i32(0).i32(22676).i32(59).u32(3006477107u).i32(0).i32(0).i32(1).i32(0);
    smpl.i32(0x20000).i32(0).i32(100).i32(199).i32(0).i32(0);
    // Here the tuning is a signed byte, so the note stays 60 with -30 beside it. The body has 7
    // bytes, and Chunk adds the pad.
    const Bytes inst = Bytes().u8(60).u8(Byte(Int8(-30))).u8(0).u8(10).u8(100).u8(5).u8(120);
    const Bytes acid = Bytes().i32(1).u16(0x3C).u16(0x80).f32(0).i32(4).u16(4).u16(4).f32(0);
    Bytes strc;
    strc.i32(28).i32(4).zeros(8).i32(1).i32(10).i32(0);
    strc.i32(2).put(Int64(0)).zeros(12);
    // Markers get an entry here just as regions do, each with its start as a 64-bit number.
    for (Int64 st : {10, 500, 700}) strc.i32(0).put(st).zeros(12);
    Bytes cue;
    cue.i32(3);
    // Cue ids count from 1 in the order of the regions. The position and the final offset are both
    // the region's start, because the range begins at frame 0.
    for (auto [id, pos] : {std::pair{1, 10}, std::pair{2, 500}, std::pair{3, 700}})
        cue.i32(id).i32(pos).id("data").i32(0).i32(0).i32(pos);
    auto label = [](const char* id, Int32 cueId, const std::string& text) {
        // The size covers the 4-byte cue id, the text and its terminating zero, hence the 5, but
        // not the pad: "lp" gives 7 and takes 8 bytes.
        return Bytes().id(id).i32(static_cast<Int32>(text.size()) + 5).i32(cueId).str(text).pad();
    };
    auto ltxt = [](Int32 cueId, Int32 len, const char* purpose) {
        return Chunk("ltxt", Bytes().i32(cueId).i32(len).id(purpose).zeros(8));
    };
    Bytes adtl;
    // The loop's label comes first and uses the same id as the loop in smpl. Its comment is empty,
    // so no note chunk follows; in the same way the third region, which has no name, gets no labl.
    adtl.id("adtl").raw(label("labl", 0x20000, "lp"));
    adtl.raw(label("labl", 1, "one")).raw(label("note", 1, "first")).raw(ltxt(1, 88199 - 10 + 1, "rgn "));
    adtl.raw(label("labl", 2, "mk"));
    adtl.raw(label("note", 3, "m1")).raw(ltxt(3, 0, "rgn "));
    Bytes tlst;
    tlst.i32(2);
    // These indices count from 0, unlike the cue ids. Region 1 has trigger note -1 and is left
    // out, so the list holds two entries.
    for (Int32 idx : {0, 2}) tlst.id("cue ").i32(idx).i32(1).u8(0xFF).u8(Byte(idx == 0 ? 64 : 70)).u8(0x90).u8(0).i32(0).i32(0);
    Bytes info;
    // The wide text is written as UTF-8, where the a with diaeresis takes two bytes. The empty
    // comment produces no chunk.
    info.id("INFO").raw(Chunk("INAM", Bytes().str("N\xc3\xa4me"))).raw(Chunk("ISFT", Bytes().str("SW")));

    const Bytes meta = Bytes()
                           .raw(Chunk("smpl", smpl))
                           .raw(Chunk("inst", inst))
                           .raw(Chunk("acid", acid))
                           .raw(Chunk("strc", strc))
                           .raw(Chunk("cue ", cue))
                           .raw(Chunk("LIST", adtl))
                           .raw(Chunk("tlst", tlst))
                           .raw(Chunk("LIST", info));
    const Bytes body = Bytes().id("WAVE").raw(meta);
    const Bytes expect = Bytes().id("RIFF").i32(body.size()).raw(body);
    EXPECT_EQ(Written(s.get(), first, last, wfNoFormatData, false), expect.B);
    // Writing stores the id in the sample's own loop, so a save changes the sample it is given.
    EXPECT_EQ(s->Loop.CueID, 0x20000);
    WAVSoftware.clear();

    // A loop only partly inside the range is not written; no regions chunks
    // with the region flag.
    const auto part = Written(s.get(), 150, 1000, wfNoFormatData | wfNoRegions | wfNoRiff, false);
    // The loop starts at 100, before the range's 150. The id left by the previous save must be
    // reset, or the loop would still seem to have been written.
    EXPECT_EQ(s->Loop.CueID, -1);
    EXPECT_EQ(std::string(part.begin(), part.begin() + 4), "smpl"); // no RIFF header at all
    // This is the low byte of the size. With one loop the body would be 36 + 24 = 60 bytes.
    EXPECT_EQ(part[4], 36); // smpl size without the loop
    const std::string text(part.begin(), part.end());
    EXPECT_EQ(text.find("strc"), std::string::npos);
    EXPECT_EQ(text.find("cue "), std::string::npos);
    EXPECT_EQ(text.find("tlst"), std::string::npos);
    EXPECT_NE(text.find("adtl"), std::string::npos);
}

// The body of the first chunk with the id at the top level of a RIFF image
// (LIST bodies are walked into), or -1.
Int64 ChunkBody(const std::vector<Byte>& F, const char* Id) {
    size_t at = 12; // after RIFF, size, WAVE
    while (at + 8 <= F.size()) {
        Int32 size;
        std::memcpy(&size, F.data() + at + 4, 4);
        // Tested before the LIST case, so a search for "LIST" finds the list itself instead of
        // walking into it.
        if (std::memcmp(F.data() + at, Id, 4) == 0) return Int64(at + 8);
        if (std::memcmp(F.data() + at, "LIST", 4) == 0) {
            // Steps over the id, the size and the list type, which leaves the position on the
            // first nested chunk. After the last nested chunk the walk carries on with whatever
            // follows the list.
            at += 12;
            continue;
        }
        // The stored size leaves out the pad, so an odd size needs one more byte to reach the next
        // id.
        at += 8 + size_t(size) + (size & 1);
    }
    return -1;
}
// Gives 0 for a position outside the image, including the -1 of a failed ChunkBody. A field that
// is really 0 looks the same, so the tests check the position first.
Int32 I32At(const std::vector<Byte>& F, Int64 At) {
    Int32 v = 0;
    if (At >= 0 && size_t(At) + 4 <= F.size()) std::memcpy(&v, F.data() + At, 4);
    return v;
}

TEST(WAVFile, SelectionAfterFrameZeroCountsFromItsFirstFrame) {
    // Frames 50..1049 of a longer sample: loop points, cue positions, sample
    // offsets and region lengths count from frame 50.
    auto s = MakeSample(1, 0, 2000);
    s->SetLoop(100, 199);
    auto region = [](Int32 start, Int32 end) {
        TWAVRegion r;
        r.Init();
        r.Start = start, r.End = end, r.Name = "r", r.Kind = 1;
        return r;
    };
    s->Regions.push_back(region(60, 300));
    s->Regions.push_back(region(1000, 1500)); // runs past the selection's end
    s->Regions.push_back(region(20, 40));     // before the selection: no cue point
    const auto f = Written(s.get(), 50, 1049, 0, false);
    const Int64 smpl = ChunkBody(f, "smpl");
    ASSERT_GE(smpl, 0);
    // The loop count is the eighth 4-byte field, at offset 28. The loop records start at 36, with
    // the start at 8 and the end at 12 within each.
    EXPECT_EQ(I32At(f, smpl + 28), 1);        // one loop
    EXPECT_EQ(I32At(f, smpl + 36 + 8), 50);   // start 100 - 50
    EXPECT_EQ(I32At(f, smpl + 36 + 12), 149); // end 199 - 50
    const Int64 cue = ChunkBody(f, "cue ");
    ASSERT_GE(cue, 0);
    ASSERT_EQ(I32At(f, cue), 2);
    const struct {
        Int32 Id, Offset;
    } want[] = {{1, 10}, {2, 950}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The body is a 4-byte count followed by 24-byte entries. The expected offsets are 60 - 50
        // = 10 and 1000 - 50 = 950.
        const Int64 e = cue + 4 + 24 * i;
        EXPECT_EQ(I32At(f, e), want[i].Id);
        EXPECT_EQ(I32At(f, e + 4), want[i].Offset);  // position
        EXPECT_EQ(I32At(f, e + 20), want[i].Offset); // sample offset
    }
    EXPECT_EQ(s->Regions[2].CueID, -1);
    // Region lengths: the first whole, the second cut at the selection's end.
    const Int64 ltxt = ChunkBody(f, "ltxt");
    ASSERT_GE(ltxt, 0);
    EXPECT_EQ(I32At(f, ltxt), 1);
    // Both ends count: 300 - 60 + 1.
    EXPECT_EQ(I32At(f, ltxt + 4), 241);
    const std::string text(f.begin(), f.end());
    // The search starts inside the first ltxt body, so it finds the next one. It gives the
    // position of the id and not of the body, so the cue id is at 8 and the length at 12.
    const size_t second = text.find("ltxt", size_t(ltxt));
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(I32At(f, Int64(second) + 8), 2);
    EXPECT_EQ(I32At(f, Int64(second) + 12), 1049 - 1000 + 1);
    // The data chunk holds the selection's frames only.
    const Int64 data = ChunkBody(f, "data");
    ASSERT_GE(data, 0);
    // The size field lies just before the body. 1000 mono 16-bit frames take 2000 bytes, and frame
    // 50 starts at byte 100 of the source.
    EXPECT_EQ(I32At(f, data - 4), 2000);
    EXPECT_EQ(std::memcmp(f.data() + data, static_cast<const Byte*>(s->Data) + 100, 2000), 0);
}

// A range reaching past either end writes only the frames that exist.
TEST(WAVFile, PCM24RangeKeptToTheData) {
    auto s = MakeSample(2, 1, 10);
    // Both ends are included, so -5 to 3 leaves frames 0 to 3. Ranges wholly before or after the
    // data must write nothing at all.
    const struct { Int32 first, last, frames; } cases[] = {{0, 20, 10}, {-5, 3, 4}, {-3, -1, 0}, {12, 15, 0}, {2, 9, 8}};
    for (const auto& c : cases) {
        TOwned<TMemoryStream> m(New<TMemoryStream>());
        s->WritePCM24(m.get(), c.first, c.last);
        ASSERT_EQ(m->Size(), Int64(c.frames) * 2 * 3) << c.first << ".." << c.last;
        if (c.frames == 0) continue;
        // The first value written is the left sample of the first frame in the data.
        const Byte* p = static_cast<const Byte*>(m->Memory());
        // The three bytes go into the top of a 32-bit word, and the shift back down brings the
        // sign with it: bytes 0, 0, 0x80 give -8388608.
        const Int32 q = Int32(Cardinal(p[0]) << 8 | Cardinal(p[1]) << 16 | Cardinal(p[2]) << 24) >> 8;
        const Int32 first = std::max(c.first, 0);
        EXPECT_EQ(q, Int32(std::nearbyint(Double(s->GetSample(first, 0)) * 8388608.0)));
    }
}

TEST(WAVFile, CallerSuppliedDataKeepsSizesAndPadding) {
    auto s = MakeSample(1, 0, 3); // 6 data bytes, supplied later
    TOwned<TMemoryStream> m(New<TMemoryStream>());
    // Only the headers are written, but their sizes must already count the 6 bytes the caller will
    // add. WAVDataPos tells where those bytes belong.
    SaveWAVToStream(s.get(), m.get(), 0, 2, wfNoMetadata | wfCallerData, false);
    EXPECT_EQ(WAVDataPos, 44);
    EXPECT_EQ(m->Size(), 44);
    const Byte* p = static_cast<const Byte*>(m->Memory());
    Int32 riff, data;
    std::memcpy(&riff, p + 4, 4);
    std::memcpy(&data, p + 40, 4);
    EXPECT_EQ(data, 6);
    EXPECT_EQ(riff, 44 + 6 - 8);
}

#ifdef LC_NATIVE
// Python's wave module reads the 16- and 24-bit files back.
TEST(WAVFile, OutsideReaderReadsPCM) {
    for (bool bits24 : {false, true}) {
        // 24-bit output is made from Single data and 16-bit output from stored Int16, so the
        // expected values below are worked out differently for each.
        auto s = MakeSample(2, bits24 ? 1 : 0, 37);
        const std::string path = std::string(LC_BUILD_DIR) + (bits24 ? "/wavfile_24.wav" : "/wavfile_16.wav");
        {
            TOwned<TMemoryStream> m(New<TMemoryStream>());
            SaveWAVToStream(s.get(), m.get(), 0, 36, 0, bits24);
            // The temporary stream is closed at the end of this statement, so the file is complete
            // before the reader starts.
            std::ofstream(path, std::ios::binary).write(static_cast<const char*>(m->Memory()), m->Size());
        }
        const std::string cmd = "python3 '" + std::string(LC_TEST_SOURCE_DIR) + "/wavread.py' '" + path + "'";
        FILE* pipe = popen(cmd.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
        // The output has been read to its end by now, so the child cannot be stuck on a full pipe.
        // A failing script shows what it printed.
        ASSERT_EQ(pclose(pipe), 0) << out;
        std::istringstream in(out);
        int ch, width, rate, frames;
        in >> ch >> width >> rate >> frames;
        EXPECT_EQ(ch, 2);
        EXPECT_EQ(width, bits24 ? 3 : 2);
        EXPECT_EQ(rate, 44100);
        EXPECT_EQ(frames, 37);
        for (Int32 i = 0; i < 37; ++i)
            for (Int32 c = 0; c < 2; ++c) {
                long v;
                in >> v;
                // No clamping is needed because the samples stay within 0.7 of full scale.
                const long expect = bits24 ? std::lrint(double(s->GetSample(i, c)) * 8388608.0)
                                           : static_cast<const Int16*>(s->Data)[i * 2 + c];
                ASSERT_EQ(v, expect) << i << " " << c;
            }
    }
}
#endif

} // namespace
