/*
 * These tests drive a bitmap class through BMP, PNG, TGA, clipboard and picture-loader input and
 * output, and compare the pixels, header bytes and resolution that come out. Input is built in
 * memory by small byte-level helpers, wrapped in a stream or written to a temporary directory,
 * then loaded. Damaged input must raise a given exception type, and many cases also check that the
 * bitmap still holds its earlier image. The last two tests exchange files with ImageMagick and
 * Python through a shell script and skip when the tool is not found. Picture formats and the
 * clipboard are process-wide or system-wide state, so the tests that touch them must undo or hand
 * over what they set.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "DIB.h"
#include "DIB_Files.h"
#include "ImageTestFiles.h"
#include "PngCodec.h"
#include "TestSupport.h"

namespace {

using Bytes = std::vector<Byte>;

// Calls Free on its pointer at scope end, so objects are released even when an ASSERT returns
// early. Copying is deleted because two owners would free the same object twice. The implicit
// conversion lets an owner be passed where a plain pointer is expected.
template <class T> struct Own {
    T* p;
    explicit Own(T* q) : p(q) {}
    ~Own() {
        if (p) p->Free();
    }
    Own(const Own&) = delete;
    T* operator->() const { return p; }
    operator T*() const { return p; }
};

// Reads one pixel as a number, low byte first. Bytes beyond the pixel's own stay zero, so stored
// bytes 3, 2, 1 of a 24-bit pixel give 0x00010203.
Cardinal Px(TDIB* d, Int32 x, Int32 y) {
    Cardinal v = 0;
    std::memcpy(&v, d->ScanLine(y) + x * d->BytesPerPixel(), size_t(d->BytesPerPixel()));
    return v;
}

// A bitmap whose every pixel byte differs from its neighbours.
TDIB* Pattern(Int32 w, Int32 h, Int32 bits, bool memoryOnly = true) {
    // The caller owns the result and is expected to wrap it in Own.
    TDIB* d = New<TDIB>(w, h, bits, memoryOnly);
    // The fill runs over the full stride, so row padding gets values too and no byte is left
    // uninitialised. Byte 2 of row 1 becomes 7 + 26 + 1 = 34; larger sums wrap at 256.
    for (Int32 y = 0; y < h; ++y)
        for (Int64 i = 0; i < d->Stride(); ++i) d->ScanLine(y)[i] = Byte(7 * y + 13 * i + 1);
    return d;
}

// Size and depth are checked first, since the row comparison below relies on both bitmaps having
// rows of the same length.
bool SamePixels(TDIB* a, TDIB* b) {
    if (a->Width() != b->Width() || a->Height() != b->Height() || a->BitCount() != b->BitCount()) return false;
    // Bytes in a row that hold pixels, rounded up and without padding, because padding need not
    // survive a save. Seven pixels at 4 bits give (28 + 7) / 8 = 4 bytes. The product is widened
    // to 64 bits before it can overflow.
    const size_t row = size_t((Int64(a->Width()) * a->BitCount() + 7) / 8);
    for (Int32 y = 0; y < a->Height(); ++y)
        if (std::memcmp(a->ScanLine(y), b->ScanLine(y), row) != 0) return false;
    return true;
}

// Returns a new stream the caller must free. Empty input gives a stream of size 0.
TMemoryStream* StreamOf(const Bytes& b) {
    TMemoryStream* s = New<TMemoryStream>();
    if (!b.empty()) s->WriteBuffer(b.data(), Int64(b.size()));
    // Writing leaves the position at the end, where a loader would find nothing to read.
    s->SetPosition(0);
    return s;
}

// A BMP file of 8-bit run-length data with an empty colour table.
Bytes Rle8File(Int32 w, Int32 h, const Bytes& data) {
    // File header, 40-byte info header and 256 table entries of 4 bytes. The bytes start as zero,
    // so the colours are black, and the file size and pixel offset fields stay 0.
    Bytes f(14 + 40 + 1024);
    f[0] = 'B';
    f[1] = 'M';
    const Cardinal fields[] = {40, Cardinal(w), Cardinal(h)};
    // Header size, width and height lie next to each other from offset 14, so one copy sets them.
    std::memcpy(f.data() + 14, fields, sizeof fields);
    // The plane count; the bit count follows at offset 28.
    f[26] = 1;
    f[28] = 8;
    f[30] = 1; // RLE8
    const Cardinal size = Cardinal(data.size());
    // The compressed data size sits 20 bytes into the info header, at 14 + 20 = 34.
    std::memcpy(f.data() + 34, &size, 4);
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

// Copies from the start of the stream's memory whatever the current position is, so no rewind is
// needed after a save.
Bytes BytesOf(TMemoryStream* s) {
    const Byte* p = static_cast<const Byte*>(s->Memory());
    return Bytes(p, p + s->Size());
}

// The result is signed so that a negative BMP height can be read as such. The copy avoids an
// unaligned access, and the caller must leave four bytes from the given offset.
Int32 Get32(const Bytes& b, size_t at) {
    Int32 v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Overwrites four bytes in place in the machine's byte order. It does not grow the vector, so the
// offset must be at most size - 4.
void Put32(Bytes& b, size_t at, Cardinal v) { std::memcpy(b.data() + at, &v, 4); }

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// opened by the next one.
void WriteFile(const std::wstring& path, const Bytes& b) {
    std::ofstream(std::filesystem::path(path), std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A file that cannot be opened gives an empty vector. The stream-buffer iterator takes raw bytes,
// whitespace included.
Bytes ReadFile(const std::wstring& path) {
    std::ifstream f(std::filesystem::path(path), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), {});
}

// --- PNG files made here, for the colour types the encoder does not write.
void PngChunk(Bytes& out, const char* type, const Bytes& data) {
    // The length counts the data alone, without the four type letters or the checksum.
    const Cardinal n = Cardinal(data.size());
    const Byte len[4] = {Byte(n >> 24), Byte(n >> 16), Byte(n >> 8), Byte(n)};
    out.insert(out.end(), len, len + 4);
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    // The checksum covers the type and the data but not the length, which is why those two are
    // joined in one buffer first.
    const Cardinal crc = PngCrc32(body.data(), body.size());
    out.insert(out.end(), body.begin(), body.end());
    const Byte c[4] = {Byte(crc >> 24), Byte(crc >> 16), Byte(crc >> 8), Byte(crc)};
    out.insert(out.end(), c, c + 4);
}

// Most significant byte first, as PNG stores its numbers: 3780 is 0x0EC4 and gives 0, 0, 0x0E,
// 0xC4.
Bytes Be32(Cardinal v) { return {Byte(v >> 24), Byte(v >> 16), Byte(v >> 8), Byte(v)}; }

// 8-bit RGBA (colour type 6) or RGB (2); raw holds the filter-0 rows' samples.
Bytes MakePng(Int32 w, Int32 h, Byte colorType, const Bytes& samples, Cardinal ppm) {
    // Any colour type other than 6 is laid out as three samples per pixel.
    const size_t channels = colorType == 6 ? 4 : 3;
    Bytes raw;
    for (Int32 y = 0; y < h; ++y) {
        // PNG puts a filter number before the samples of each row; 0 means the samples are stored
        // as they are.
        raw.push_back(0);
        // At width 6 with four channels, row 1 takes samples 24 to 47. The caller must supply
        // width x height x channels samples.
        raw.insert(raw.end(), samples.begin() + y * w * channels, samples.begin() + (y + 1) * w * channels);
    }
    // The worst-case compressed size. compress needs that much room and replaces the value with
    // the length it used.
    uLongf zn = compressBound(uLong(raw.size()));
    Bytes z(zn);
    compress(z.data(), &zn, raw.data(), uLong(raw.size()));
    // Cuts the unused tail, which would otherwise end up inside the IDAT chunk.
    z.resize(zn);
    // The fixed eight-byte PNG signature.
    Bytes out = {137, 80, 78, 71, 13, 10, 26, 10};
    Bytes ihdr = Be32(Cardinal(w));
    const Bytes hb = Be32(Cardinal(h));
    ihdr.insert(ihdr.end(), hb.begin(), hb.end());
    // Bit depth 8, the colour type, then compression, filter method and interlace, where 0 means
    // not interlaced.
    ihdr.insert(ihdr.end(), {8, colorType, 0, 0, 0});
    PngChunk(out, "IHDR", ihdr);
    // A ppm of 0 leaves the resolution chunk out, which gives a test file without any stated
    // resolution. When present, the chunk has to come before IDAT.
    if (ppm) {
        Bytes phys = Be32(ppm);
        const Bytes py = Be32(ppm);
        phys.insert(phys.end(), py.begin(), py.end());
        // Unit 1 says the two densities are per metre.
        phys.push_back(1);
        PngChunk(out, "pHYs", phys);
    }
    PngChunk(out, "IDAT", z);
    PngChunk(out, "IEND", {});
    return out;
}

// --- Host tools. A Wine process can start the machine's own programs; the
// script writes its output next to it and a marker when it is done.
std::string UnixDir(const std::string& name) { return std::string(LC_BUILD_DIR) + "/testtmp/" + name; }

// Runs a script and returns true when its last command ended with status 0. Both directory
// arguments must name the same place, once as a Windows path for this process and once as a Unix
// path for the shell.
bool RunHostScript(const std::wstring& dir, const std::string& unixDir, const std::string& script) {
    const std::wstring done = dir + L"\\done";
    // A marker left by an earlier run in this directory would be taken for the end of this one.
    std::filesystem::remove(std::filesystem::path(done));
    {
        // The inner block closes the script file before the shell is started on it.
        std::ofstream f(std::filesystem::path(dir + L"\\run.sh"), std::ios::binary);
        // The status goes to a temporary name that is then renamed, so the poll below cannot find
        // a marker that is still half written. A script that leaves the shell early, for example
        // through set -e, writes no marker and is reported as false once the wait runs out.
        f << "cd '" << unixDir << "' || exit 1\n" << script << "\necho $? > done.tmp; mv done.tmp done\n";
    }
    // Wine maps drive Z: to the root of the Unix file system by default, so this is the machine's
    // own shell.
    std::wstring cmd = L"Z:\\bin\\sh ";
    // Widening one char at a time is right for ASCII paths.
    for (char c : unixDir + "/run.sh") cmd.push_back(wchar_t(c));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write to the command line buffer, so it gets the string's own mutable
    // storage.
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    // The handles are not needed, because completion is read from the marker file and not from the
    // process.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // 600 rounds of 50 ms allow the script about 30 seconds.
    for (int i = 0; i < 600; ++i) {
        if (std::filesystem::exists(std::filesystem::path(done))) {
            const Bytes r = ReadFile(done);
            // The marker holds the decimal status. A failure such as 127 does not begin with '0',
            // so the first character decides.
            return !r.empty() && r[0] == '0';
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Relies on the exit status of command -v. It is also false when no shell can be started, so the
// tests that ask are skipped on such a system.
bool HostHas(const char* tool) {
    // Set up on the first call and shared by later probes, which run one after another.
    static const std::wstring dir = lctest::TempDir(L"dibfiles_probe");
    return RunHostScript(dir, UnixDir("dibfiles_probe"), std::string("command -v ") + tool + " >/dev/null");
}

} // namespace

// ---------------------------------------------------------------------------
TEST(DIBFiles, BmpFileLayoutAndRoundTrip) {
    Own<TDIB> a(Pattern(2, 2, 32, false));
    Own<TMemoryStream> ms(New<TMemoryStream>());
    a->SaveToStream(ms);
    const Bytes f = BytesOf(ms);
    // Two rows of two 4-byte pixels make 16 bytes after the headers, and the total of 70 is what
    // the size field must hold.
    ASSERT_EQ(f.size(), 14u + 40 + 16);
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(f[1], 'M');
    EXPECT_EQ(Get32(f, 2), 70);
    EXPECT_EQ(Get32(f, 6), 0);
    EXPECT_EQ(Get32(f, 10), 54);
    EXPECT_EQ(Get32(f, 14 + 8), -2); // top-down rows
    Own<TDIB> b(New<TDIB>());
    ms->SetPosition(0);
    b->LoadFromStream(ms);
    EXPECT_TRUE(SamePixels(a, b));
    // The source was created with memoryOnly false, so this shows that loading chooses the kind of
    // storage itself.
    EXPECT_TRUE(b->MemoryOnly());

    // Every depth the store holds comes back the same, odd widths included.
    for (Int32 bits : {1, 4, 8, 16, 24, 32}) {
        Own<TDIB> src(Pattern(7, 3, bits));
        if (bits <= 8) {
            Cardinal table[256];
            // Distinct entries, so a table that came back shifted or reordered would not compare
            // equal.
            for (int i = 0; i < 256; ++i) table[i] = Cardinal(i * 0x010203);
            src->SetColorTable(table);
        }
        Own<TMemoryStream> s(New<TMemoryStream>());
        src->SaveToStream(s);
        s->SetPosition(0);
        Own<TDIB> back(New<TDIB>());
        back->LoadFromStream(s);
        EXPECT_TRUE(SamePixels(src, back)) << bits;
        if (bits <= 8) {
            // The table size follows the depth: 4 << 1 is 8 bytes for two entries, and 4 << 8 is
            // 1024 bytes for 256.
            EXPECT_EQ(0, std::memcmp(src->ColorTable(), back->ColorTable(), 4u << bits)) << bits;
        }
        // At 16 bits equal bytes are not enough, since the bit field layout decides which colours
        // they mean.
        if (bits == 16) {
            EXPECT_EQ(back->BitFields(), src->BitFields());
        }
    }

    // An empty bitmap writes nothing; an empty stream leaves the bitmap alone.
    Own<TDIB> e(New<TDIB>());
    Own<TMemoryStream> es(New<TMemoryStream>());
    e->SaveToStream(es);
    e->WriteData(es);
    EXPECT_EQ(es->Size(), 0);
    b->LoadFromStream(es);
    // Width 2 comes from the first load in this test, so the empty stream did not clear it.
    EXPECT_EQ(b->Width(), 2);
}

TEST(DIBFiles, BmpReadIgnoresOffsetAndFlipsBottomUp) {
    // 3 x 2, 24 bits, bottom-up: the first stored row is the lowest one. The
    // pixel offset claims a gap that is not there.
    Bytes f(14 + 40);
    f[0] = 'B';
    f[1] = 'M';
    Put32(f, 10, 54 + 100);
    Put32(f, 14, 40);
    Put32(f, 18, 3);
    // A positive height marks bottom-up rows.
    Put32(f, 22, 2);
    f[26] = 1;
    f[28] = 24;
    // Three pixels take 9 bytes and rows are padded to a multiple of 4, hence 12. The comparisons
    // below use the 9 pixel bytes.
    const Byte rows[2][12] = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}, {11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0}};
    for (auto& r : rows) f.insert(f.end(), r, r + 12);
    Put32(f, 2, Cardinal(f.size()));
    Own<TMemoryStream> s(StreamOf(f));
    Own<TDIB> d(New<TDIB>());
    d->LoadFromStream(s);
    ASSERT_EQ(d->Width(), 3);
    ASSERT_EQ(d->Height(), 2);
    EXPECT_EQ(0, std::memcmp(d->ScanLine(1), rows[0], 9));
    EXPECT_EQ(0, std::memcmp(d->ScanLine(0), rows[1], 9));
}

// Two kinds of failure are told apart: a header that cannot be accepted raises EInvalidGraphic,
// and a stream that ends too soon after an acceptable start raises EStreamError. The exception is
// the file header, where too few bytes already count as an invalid graphic.
TEST(DIBFiles, BadStreamsFailAndKeepTheBitmap) {
    Own<TDIB> good(Pattern(4, 4, 32));
    Own<TMemoryStream> gs(New<TMemoryStream>());
    good->SaveToStream(gs);
    const Bytes valid = BytesOf(gs);
    struct Case {
        const char* name;
        Bytes data;
        bool invalidGraphic; // else a stream read error
    };
    std::vector<Case> cases;
    // Nine bytes do not fill the 14-byte file header.
    cases.push_back({"short file header", Bytes(valid.begin(), valid.begin() + 9), true});
    Bytes t = valid;
    t[0] = 'X';
    cases.push_back({"wrong type", t, true});
    cases.push_back({"truncated pixels", Bytes(valid.begin(), valid.end() - 1), false});
    // Thirty bytes hold the file header and the first 16 bytes of the info header.
    cases.push_back({"truncated header", Bytes(valid.begin(), valid.begin() + 30), false});
    t = valid;
    Put32(t, 14, 124); // an extended header this reader does not take
    cases.push_back({"header size 124", t, true});
    t = valid;
    Put32(t, 18, 0x7FFFFFFF);
    cases.push_back({"huge width", t, true});
    t = valid;
    Put32(t, 18, 3000);
    Put32(t, 22, 3000);
    // The claim of 3000 x 3000 x 4 = 36,000,000 bytes is acceptable in itself, so the failure
    // comes from reading pixels that are not there.
    cases.push_back({"large size, few bytes", t, false});
    t = valid;
    t[28] = 15;
    cases.push_back({"depth 15", t, true});
    t = valid;
    Put32(t, 22, 0);
    cases.push_back({"height 0", t, true});
    // Run-length data that ends at once but claims 30000 x 30000 pixels.
    const Bytes rle = Rle8File(30000, 30000, {0, 1});
    // The data is just the end-of-bitmap code, while the size asks for 900,000,000 bytes. It must
    // be refused as invalid, unlike the plain large bitmap above, which counts as a read error.
    cases.push_back({"run-length bomb", rle, true});
    for (auto& c : cases) {
        Own<TDIB> d(Pattern(2, 2, 24));
        // Comparing the image pointer after the failure is stricter than comparing pixels: it
        // shows that the shared image was not replaced even by an equal one.
        TDIBSharedImage* before = d->Image();
        Own<TMemoryStream> s(StreamOf(c.data));
        if (c.invalidGraphic) {
            EXPECT_THROW(d->LoadFromStream(s), EInvalidGraphic) << c.name;
        } else {
            EXPECT_THROW(d->LoadFromStream(s), EStreamError) << c.name;
        }
        EXPECT_EQ(d->Image(), before) << c.name;
        EXPECT_EQ(d->Width(), 2) << c.name;
    }
}

TEST(DIBFiles, PngLoadAlphaPremultiplyAndResolution) {
    // One pixel of red 255 at alpha 128, one opaque.
    const Bytes rgba = {255, 0, 0, 128, 10, 20, 30, 255};
    Own<TDIB> d(New<TDIB>());
    {
        Own<TMemoryStream> s(StreamOf(MakePng(2, 1, 6, rgba, 3780)));
        d->LoadPNG(s);
    }
    ASSERT_EQ(d->BitCount(), 32);
    // Red 255 scaled by alpha 128 is 255 * 128 / 255 = 128, so alpha and red are both 0x80.
    EXPECT_EQ(Px(d, 0, 0), 0x80800000u); // premultiplied: red 128
    EXPECT_EQ(Px(d, 1, 0), 0xFF0A141Eu);
    // 3780 pixels per metre x 0.0254 is 96.01, rounded to 96.
    EXPECT_EQ(d->DPI(), 96);
    EXPECT_TRUE(d->MemoryOnly());

    Own<TDIB> raw(New<TDIB>());
    // Must be set before loading, since the scaling happens during the load.
    raw->Premultiplied = false;
    {
        Own<TMemoryStream> s(StreamOf(MakePng(2, 1, 6, rgba, 5669)));
        raw->LoadPNG(s);
    }
    EXPECT_EQ(Px(raw, 0, 0), 0x80FF0000u);
    // 5669 x 0.0254 is 143.99, which must round to 144 and not be cut to 143.
    EXPECT_EQ(raw->DPI(), 144);

    // RGB files are 24-bit; a file without the resolution chunk is 96 DPI.
    Own<TDIB> rgb(New<TDIB>());
    // A value other than 96 beforehand shows that the load resets the resolution when the file
    // states none.
    rgb->SetDPIField(200);
    {
        Own<TMemoryStream> s(StreamOf(MakePng(2, 1, 2, {1, 2, 3, 4, 5, 6}, 0)));
        rgb->LoadPNG(s);
    }
    ASSERT_EQ(rgb->BitCount(), 24);
    EXPECT_EQ(Px(rgb, 0, 0), 0x010203u);
    EXPECT_EQ(Px(rgb, 1, 0), 0x040506u);
    EXPECT_EQ(rgb->DPI(), 96);

    // A damaged file fails and keeps the bitmap.
    Bytes bad = MakePng(2, 1, 6, rgba, 0);
    // Without a resolution chunk the signature takes bytes 0 to 7 and IHDR bytes 8 to 32, so byte
    // 40 is the last letter of the type "IDAT". The chunk's checksum covers it.
    bad[40] ^= 0x55;
    TDIBSharedImage* before = rgb->Image();
    Own<TMemoryStream> s(StreamOf(bad));
    EXPECT_THROW(rgb->LoadPNG(s), EInvalidGraphic);
    EXPECT_EQ(rgb->Image(), before);
}

TEST(DIBFiles, PngSaveWritesRgbWithResolution) {
    for (Int32 bits : {24, 32, 8}) {
        Own<TDIB> d(Pattern(5, 3, bits));
        // 144 / 0.0254 is 5669.29, stored as 5669 pixels per metre on both axes.
        d->SetDPIField(144);
        for (Int32 flags : {0, 1}) {
            Own<TMemoryStream> s(New<TMemoryStream>());
            d->SavePNG(s, flags);
            const Bytes f = BytesOf(s);
            TPngImageData img;
            ASSERT_EQ(PngDecode(f.data(), f.size(), img), TPngStatus::Ok) << bits;
            EXPECT_EQ(img.ColorType, 2);
            EXPECT_EQ(img.BitDepth, 8);
            EXPECT_TRUE(img.HasPhys);
            EXPECT_EQ(img.PhysX, 5669u);
            EXPECT_EQ(img.PhysY, 5669u);
            // For 8 bits the pixel bytes are table indexes, so they cannot be compared with
            // decoded colours here. The bitmap with a known table further down covers that.
            if (bits == 8) continue;
            for (Int32 y = 0; y < 3; ++y)
                for (Int32 x = 0; x < 5; ++x) {
                    const Byte* p = d->ScanLine(y) + x * d->BytesPerPixel();
                    const Byte* q = img.Rgba.data() + (y * 5 + x) * 4;
                    // The bitmap holds blue, green, red and the decoder gives red, green, blue,
                    // alpha. Alpha must be 255 even for the 32-bit source, whose pattern has other
                    // values in that byte.
                    ASSERT_TRUE(q[0] == p[2] && q[1] == p[1] && q[2] == p[0] && q[3] == 255) << bits << " " << x;
                }
            // Flags bit 0 stores the rows uncompressed: the file holds them as they are.
            if (flags) {
                // Three rows of one filter byte and 15 samples are 48 bytes, and the headers come
                // on top, so an uncompressed file must be longer than that.
                EXPECT_GT(f.size(), size_t(3 * (1 + 5 * 3)));
            }
        }
    }
    // An 8-bit bitmap goes out through its colour table.
    Own<TDIB> p(New<TDIB>(2, 1, 8, true));
    Cardinal table[256] = {};
    table[1] = 0x00112233;
    p->SetColorTable(table);
    p->ScanLine(0)[0] = 1;
    p->ScanLine(0)[1] = 0; // a memory-only block starts uncleared
    Own<TMemoryStream> s(New<TMemoryStream>());
    p->SavePNG(s, 0);
    const Bytes f = BytesOf(s);
    TPngImageData img;
    ASSERT_EQ(PngDecode(f.data(), f.size(), img), TPngStatus::Ok);
    EXPECT_EQ(img.Rgba[0], 0x11);
    EXPECT_EQ(img.Rgba[1], 0x22);
    EXPECT_EQ(img.Rgba[2], 0x33);
    // Index 4 is the red sample of the second pixel, which uses table entry 0.
    EXPECT_EQ(img.Rgba[4], 0);
}

TEST(DIBFiles, SaveAndLoadFileByExtension) {
    const std::wstring dir = lctest::TempDir(L"dibfiles_ext");
    Own<TDIB> d(Pattern(3, 2, 32));
    // The extension is matched without regard to case, and an unknown or absent one falls back to
    // BMP.
    for (const wchar_t* name : {L"a.png", L"b.PnG", L"c.bmp", L"d.xyz", L"e"}) {
        const std::wstring path = dir + L"\\" + name;
        d->SaveToFile(path);
        const Bytes f = ReadFile(path);
        ASSERT_GE(f.size(), 8u) << name;
        const bool png = f[0] == 137 && f[1] == 'P';
        const std::wstring n(name);
        EXPECT_EQ(png, n == L"a.png" || n == L"b.PnG") << name;
        if (!png) {
            EXPECT_TRUE(f[0] == 'B' && f[1] == 'M') << name;
        }
    }
    Own<TDIB> b(New<TDIB>());
    b->LoadFromFile(dir + L"\\c.bmp");
    EXPECT_TRUE(SamePixels(d, b));
    Own<TDIB> p(New<TDIB>());
    p->LoadFromFile(dir + L"\\b.PnG");
    ASSERT_EQ(p->BitCount(), 24); // written without alpha
    // The mask removes the source's alpha byte. The colour bytes must arrive as they were stored,
    // with no division by alpha on the way out.
    EXPECT_EQ(Px(p, 2, 1), Px(d, 2, 1) & 0xFFFFFF);
    EXPECT_THROW(p->LoadFromFile(dir + L"\\missing.png"), EFOpenError);
    // The failed open left the picture from the previous load in place.
    EXPECT_EQ(p->Width(), 3);
}

TEST(DIBFiles, TgaReading) {
    const std::wstring dir = lctest::TempDir(L"dibfiles_tga");
    auto tga = [](Byte type, Int32 w, Int32 h, Byte depth, Byte descriptor, const Bytes& id, const Bytes& pixels) {
        return imagetest::TgaFile(type, w, h, depth, descriptor, id, 0, 0, 0, pixels);
    };
    const Bytes px24 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Descriptor bit 0x20 marks rows stored from the top; without it the first stored row is the
    // lowest. The second entry also has a two-byte identification field, which the reader must
    // skip.
    struct Good {
        const wchar_t* name;
        Bytes file;
        Int32 bits;
        bool topDown;
    } good[] = {
        {L"b24.tga", tga(2, 2, 2, 24, 0, {}, px24), 24, false},
        {L"t24.tga", tga(2, 2, 2, 24, 0x20, {'i', 'd'}, px24), 24, true},
        {L"b16.tga", tga(2, 2, 2, 16, 0, {}, {0x1F, 0x80, 0xE0, 0x03, 0x00, 0x7C, 0xFF, 0x7F}), 16, false},
    };
    for (auto& g : good) {
        WriteFile(dir + L"\\" + g.name, g.file);
        Own<TDIB> d(New<TDIB>());
        d->LoadTGA(dir + L"\\" + g.name);
        ASSERT_EQ(d->BitCount(), g.bits) << g.name;
        ASSERT_EQ(d->Width(), 2);
        // Pixels start after the 18-byte header and the identification field, whose length is byte
        // 0: 18 + 2 = 20 for t24.tga.
        const Byte* first = g.file.data() + 18 + g.file[0];
        // One byte is enough to tell the rows apart, since they begin with different values.
        EXPECT_EQ(0, std::memcmp(d->ScanLine(g.topDown ? 0 : 1), first, 1)) << g.name;
        if (g.bits == 16) {
            EXPECT_EQ(d->BitFields(), BitFieldsFromCounts(5, 5, 5));
            // The first stored pixel is 0x801F. Clearing its top bit leaves 0x001F, so the high
            // byte becomes 0.
            EXPECT_EQ(d->ScanLine(1)[1], 0x00); // attribute bit dropped
        }
    }
    // 32 bits: alpha kept and colours premultiplied.
    WriteFile(dir + L"\\a32.tga", tga(2, 1, 1, 32, 8, {}, {0, 0, 255, 128}));
    Own<TDIB> a(New<TDIB>());
    a->LoadTGA(dir + L"\\a32.tga");
    EXPECT_EQ(Px(a, 0, 0), 0x80800000u);
    Own<TDIB> viaName(New<TDIB>());
    // Goes through the choice by extension, here in upper case, and must reach the same reader
    // with the same scaling.
    viaName->LoadFromFile(dir + L"\\a32.TGA");
    EXPECT_EQ(Px(viaName, 0, 0), 0x80800000u);

    // readError marks files that end too early. The others have a depth, type or size that must be
    // refused; huge.tga claims 65535 x 65535 x 4 bytes, about 17 GB.
    struct Bad {
        const wchar_t* name;
        Bytes file;
        bool readError;
    } bad[] = {
        {L"d0.tga", tga(2, 2, 2, 0, 0, {}, px24), false},
        {L"d1.tga", tga(2, 2, 2, 1, 0, {}, px24), false},
        {L"d4.tga", tga(2, 2, 2, 4, 0, {}, px24), false},
        {L"d15.tga", tga(2, 2, 2, 15, 0, {}, px24), false},
        {L"d8.tga", tga(2, 2, 2, 8, 0, {}, px24), false},
        {L"rle.tga", tga(10, 2, 2, 24, 0, {}, px24), false},
        {L"zero.tga", tga(2, 0, 2, 24, 0, {}, px24), false},
        {L"huge.tga", tga(2, 65535, 65535, 32, 0, {}, px24), false},
        {L"short.tga", tga(2, 2, 2, 24, 0, {}, Bytes(px24.begin(), px24.end() - 1)), true},
        {L"header.tga", Bytes(10, 0), true},
    };
    for (auto& b : bad) {
        WriteFile(dir + L"\\" + b.name, b.file);
        Own<TDIB> d(Pattern(3, 3, 24));
        TDIBSharedImage* before = d->Image();
        if (b.readError) {
            EXPECT_THROW(d->LoadTGA(dir + L"\\" + b.name), EReadError) << b.name;
        } else {
            EXPECT_THROW(d->LoadTGA(dir + L"\\" + b.name), EInvalidGraphic) << b.name;
        }
        EXPECT_EQ(d->Image(), before) << b.name;
    }
}

TEST(DIBFiles, ClipboardFormat) {
    Own<TDIB> d(Pattern(1, 1, 24));
    Word format = 0;
    HANDLE data = nullptr;
    // A non-null start value makes it visible that the call clears the palette handle.
    HPALETTE palette = reinterpret_cast<HPALETTE>(1);
    d->SaveToClipboardFormat(format, data, palette);
    EXPECT_EQ(format, CF_DIB);
    EXPECT_EQ(palette, nullptr);
    ASSERT_NE(data, nullptr);
    // Clipboard data has no file header: 40 bytes of info header plus one 3-byte pixel padded to
    // 4.
    EXPECT_EQ(GlobalSize(data), 44u);
    // The block must be handed over unlocked.
    EXPECT_EQ(GlobalFlags(data) & GMEM_LOCKCOUNT, 0u);

    // Through the system clipboard and back; the clipboard needs an owner window.
    HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    // On success the system owns the memory block, so this test must not free it.
    ASSERT_NE(SetClipboardData(format, data), nullptr);
    CloseClipboard();
    ASSERT_TRUE(OpenClipboard(owner));
    // This handle still belongs to the clipboard and may be used just until the clipboard is
    // closed, so the load comes before CloseClipboard.
    HANDLE got = GetClipboardData(CF_DIB);
    ASSERT_NE(got, nullptr);
    Own<TDIB> back(New<TDIB>());
    back->LoadFromClipboardFormat(CF_DIB, got, nullptr);
    EXPECT_EQ(GlobalFlags(got) & GMEM_LOCKCOUNT, 0u); // the stream unlocked it
    CloseClipboard();
    DestroyWindow(owner);
    EXPECT_TRUE(SamePixels(d, back));

    // A bigger picture with a palette, and damaged data.
    Own<TDIB> p(Pattern(9, 5, 8));
    // Overwrites data with a new handle. This one is not given to the clipboard, so it is freed at
    // the end of the test.
    p->SaveToClipboardFormat(format, data, palette);
    Own<TDIB> q(New<TDIB>());
    q->LoadFromClipboardFormat(CF_DIB, data, nullptr);
    EXPECT_TRUE(SamePixels(p, q));
    Byte* m = static_cast<Byte*>(GlobalLock(data));
    // Changes the low byte of the header size from 40 to 99, a size the reader does not take.
    m[0] = 99;
    GlobalUnlock(data);
    EXPECT_THROW(q->LoadFromClipboardFormat(CF_DIB, data, nullptr), EInvalidGraphic);
    EXPECT_EQ(q->Width(), 9);
    GlobalFree(data);
    // No data at all reads as an empty stream.
    q->LoadFromClipboardFormat(CF_DIB, nullptr, nullptr);
    // An absent handle clears the bitmap, while an empty stream passed to LoadFromStream leaves it
    // as it was.
    EXPECT_TRUE(q->GetEmpty());
}

TEST(DIBFiles, GlobalMemoryStreamIsReadOnly) {
    // A movable block has to be locked to get its address, which lets the checks below follow the
    // lock count.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 5);
    std::memcpy(GlobalLock(h), "abcde", 5);
    GlobalUnlock(h);
    {
        Own<TGlobalMemoryStream> s(New<TGlobalMemoryStream>(h));
        EXPECT_EQ(s->Size(), 5);
        char buf[8] = {};
        // Asking for more than is left returns what there is. The zeroed buffer supplies the
        // terminator for the string comparison.
        EXPECT_EQ(s->Read(buf, 8), 5);
        EXPECT_STREQ(buf, "abcde");
        EXPECT_EQ(s->Read(buf, 1), 0);
        // Two before the end is position 3, leaving "de" to read.
        s->Seek(-2, soEnd);
        EXPECT_EQ(s->Read(buf, 8), 2);
        EXPECT_THROW(s->Write("x", 1), EWriteError);
        // The stream holds one lock for as long as it lives; its destructor must release it, as
        // checked after the block.
        EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);
    }
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(DIBFiles, PictureFormatDib) {
    // Changes process-wide registration, which is taken back near the end of this test.
    RegisterDIBPictureFormats();
    EXPECT_TRUE(TPicture::SupportsClipboardFormat(CF_DIB));

    const std::wstring dir = lctest::TempDir(L"dibfiles_pic");
    Own<TDIB> d(Pattern(4, 3, 24));
    d->SaveToFile(dir + L"\\a.dib");
    // Through the picture loader and through a bitmap: the file is read as BMP.
    Own<TPicture> pic(New<TPicture>());
    pic->LoadFromFile(dir + L"\\a.dib");
    auto* loaded = dynamic_cast<TDIBmp*>(pic->Graphic());
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(SamePixels(d, loaded));
    Own<TDIB> b(New<TDIB>());
    // The upper-case extension must lead to the same file type.
    b->LoadFromFile(dir + L"\\a.DIB");
    EXPECT_TRUE(SamePixels(d, b));

    // Anything else in a ".dib" is invalid; it never loops between the loaders.
    WriteFile(dir + L"\\bad.dib", Bytes(100, 'x'));
    EXPECT_THROW(b->LoadFromFile(dir + L"\\bad.dib"), EInvalidGraphic);
    EXPECT_THROW(pic->LoadFromFile(dir + L"\\bad.dib"), EInvalidGraphic);
    EXPECT_NE(pic->Graphic(), nullptr); // the failed load kept the picture
    // A file type whose class is a bitmap again ends with an error, not a loop.
    TPicture::RegisterFileFormat(L"lcx", L"Loop", NewDIBmpGraphic);
    // The copy holds a valid BMP, so the error must come from how the type is resolved and not
    // from the contents.
    WriteFile(dir + L"\\a.lcx", ReadFile(dir + L"\\a.dib"));
    EXPECT_THROW(b->LoadFromFile(dir + L"\\a.lcx"), EInvalidGraphic);
    // This test writes no such file, yet the expected error concerns the type and not a failed
    // open: an unregistered extension is refused first.
    EXPECT_THROW(b->LoadFromFile(dir + L"\\a.gif"), EInvalidGraphic);
    EXPECT_TRUE(SamePixels(d, b));

    // Through the platform clipboard: a picture takes CF_DIB as an image strip.
    Clipboard()->Assign(d);
    Own<TPicture> fromClip(New<TPicture>());
    fromClip->Assign(Clipboard());
    ASSERT_NE(dynamic_cast<TDIBmp*>(fromClip->Graphic()), nullptr);
    EXPECT_TRUE(SamePixels(d, dynamic_cast<TDIB*>(fromClip->Graphic())));

    UnregisterDIBPictureFormats();
    EXPECT_FALSE(TPicture::SupportsClipboardFormat(CF_DIB));
    EXPECT_THROW(pic->LoadFromFile(dir + L"\\a.dib"), EInvalidGraphic);
    // The extension added by this test must disappear together with the built-in one.
    EXPECT_THROW(pic->LoadFromFile(dir + L"\\a.lcx"), EInvalidGraphic);
}

TEST(DIBFiles, MutatedFilesFailCleanly) {
    // Valid files of each kind, then thousands of damaged copies from a fixed
    // seed: flipped bytes, cut ends, and length fields set to extremes.
    std::vector<std::pair<bool, Bytes>> seeds; // true: PNG
    for (Int32 bits : {1, 4, 8, 16, 24, 32}) {
        Own<TDIB> d(Pattern(6, 5, bits));
        Own<TMemoryStream> s(New<TMemoryStream>());
        d->SaveToStream(s);
        seeds.push_back({false, BytesOf(s)});
    }
    {
        // 6 x 5 at 8 bits in RLE8: a run, literal bytes, a delta, end of line and of bitmap.
        const Bytes f = Rle8File(6, 5, {3, 7, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 1, 2, 9, 0, 0, 6, 4, 0, 1});
        // The first row is a run of three and three literal bytes, 3 + 3 = 6 pixels. The 0 after
        // the literals pads them to an even length, and the delta then moves one right and one row
        // on.
        seeds.push_back({false, f});
    }
    {
        Own<TDIB> d(Pattern(6, 5, 24));
        Own<TMemoryStream> s(New<TMemoryStream>());
        d->SavePNG(s, 0);
        seeds.push_back({true, BytesOf(s)});
        Bytes rgba(6 * 5 * 4);
        for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = Byte(i * 37);
        seeds.push_back({true, MakePng(6, 5, 6, rgba, 3780)});
    }
    // The generator gives the same numbers for the same seed, so a reported case number can be
    // repeated.
    std::mt19937 rng(20261227);
    int loaded = 0, failed = 0;
    for (int iter = 0; iter < 6000; ++iter) {
        // Takes the nine seed files in turn, so each gets at least 666 damaged copies.
        const auto& seed = seeds[size_t(iter) % seeds.size()];
        Bytes f = seed.second;
        switch (rng() % 4) {
        case 0:
            // One to four flips. The XOR value lies between 1 and 255, so a flip does change its
            // byte.
            for (int k = 1 + rng() % 4; k > 0; --k) f[rng() % f.size()] ^= Byte(1 + rng() % 255);
            break;
        // The new length is below the old one and can be 0, which also tries the empty stream.
        case 1: f.resize(rng() % f.size()); break;
        case 2: {
            // Subtracting 3 keeps the four-byte write inside: the largest offset is size - 4.
            const size_t at = rng() % (f.size() - 3);
            const Cardinal v[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0, 0x10000u, Cardinal(rng())};
            Put32(f, at, v[rng() % 6]);
            break;
        }
        default: f[rng() % f.size()] = Byte(rng());
        }
        Own<TDIB> d(New<TDIB>());
        Own<TMemoryStream> s(StreamOf(f));
        try {
            if (seed.first) d->LoadPNG(s);
            else d->LoadFromStream(s);
            ++loaded;
            // What loaded is consistent enough to be written again.
            Own<TMemoryStream> out(New<TMemoryStream>());
            d->SaveToStream(out);
            // An empty result is possible, for example from a file cut to nothing, and it must
            // then save as nothing.
            ASSERT_EQ(out->Size() == 0, d->GetEmpty());
        } catch (const Exception&) {
            ++failed;
        } catch (const std::bad_alloc&) {
            // A damaged size has to be refused before it turns into a huge allocation, so running
            // out of memory counts as a test failure and not as a rejected file.
            ADD_FAILURE() << "allocation failed at case " << iter;
        }
    }
    // The two lower limits make sure that the damage is neither so heavy that nothing loads nor so
    // light that nothing fails.
    EXPECT_GT(loaded, 100);
    EXPECT_GT(failed, 1000);
}

// ---------------------------------------------------------------------------
// Independent tools on the machine: ImageMagick and Python.

TEST(DIBFiles, FilesAgreeWithImageMagick) {
    if (!HostHas("convert")) GTEST_SKIP() << "ImageMagick not installed";
    const std::wstring dir = lctest::TempDir(L"dibfiles_im");
    const std::string udir = UnixDir("dibfiles_im");
    // 5 x 3 pixels of distinct colours as raw RGB.
    Bytes rgb(45);
    // Runs from 3 to 44 * 5 + 3 = 223 without wrapping, so the 45 samples are distinct and a
    // swapped channel, row or column shows.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = Byte(i * 5 + 3);
    WriteFile(dir + L"\\in.rgb", rgb);
    // Writes the same picture with several headers, depths, compressions and row orders. The
    // variable c is left unquoted so that the shell splits it into a command and its arguments.
    ASSERT_TRUE(RunHostScript(dir, udir,
                              "set -e; c='convert -size 5x3 -depth 8 rgb:in.rgb';"
                              "$c BMP3:im24.bmp; $c BMP2:imcore.bmp; $c -type Palette BMP3:im8.bmp;"
                              "$c -compress RLE -type Palette BMP3:imrle.bmp;"
                              "$c -alpha set -define bmp3:alpha=true BMP3:im32.bmp;"
                              "$c -orient TopLeft imtd.tga; $c -orient BottomLeft -flip imbu.tga;"
                              "$c -alpha set -orient TopLeft im32.tga"));
    // An ASSERT in here leaves just the lambda, so a mismatch in one file does not stop the files
    // after it.
    auto expectRgb = [&](TDIB* d, const char* what) {
        ASSERT_EQ(d->Width(), 5) << what;
        ASSERT_EQ(d->Height(), 3) << what;
        Own<TDIB> c(New<TDIB>());
        // The conversion below changes its bitmap, so it works on a copy and leaves the loaded one
        // alone.
        c->Assign(d);
        if (c->BitCount() != 24 && c->BitCount() != 32) c->ConvertBitCount(24);
        for (Int32 y = 0; y < 3; ++y)
            for (Int32 x = 0; x < 5; ++x) {
                const Byte* p = c->ScanLine(y) + x * c->BytesPerPixel();
                const Byte* q = rgb.data() + (y * 5 + x) * 3;
                ASSERT_TRUE(p[2] == q[0] && p[1] == q[1] && p[0] == q[2]) << what << " at " << x << "," << y;
            }
    };
    for (const wchar_t* name : {L"im24.bmp", L"imcore.bmp", L"im8.bmp", L"imrle.bmp", L"im32.bmp", L"imtd.tga", L"imbu.tga",
                                L"im32.tga"}) {
        Own<TDIB> d(New<TDIB>());
        d->LoadFromFile(dir + L"\\" + name);
        std::string n;
        for (const wchar_t* c = name; *c; ++c) n.push_back(char(*c));
        expectRgb(d, n.c_str());
    }

    // Our files read by ImageMagick give the same colours.
    Own<TDIB> ours(New<TDIB>(5, 3, 24, true));
    for (Int32 y = 0; y < 3; ++y)
        for (Int32 x = 0; x < 5; ++x) {
            Byte* p = ours->ScanLine(y) + x * 3;
            const Byte* q = rgb.data() + (y * 5 + x) * 3;
            p[0] = q[2];
            p[1] = q[1];
            p[2] = q[0];
        }
    ours->SaveToFile(dir + L"\\o24.bmp");
    ours->SaveToFile(dir + L"\\o24.png");
    ours->SaveToFile(dir + L"\\o24.dib");
    // A separate copy, so the conversion does not alter the 24-bit bitmap.
    Own<TDIB> o32(New<TDIB>());
    o32->Assign(ours);
    o32->ConvertBitCount(32);
    o32->MakeOpaque(o32->BoundsRect());
    o32->SaveToFile(dir + L"\\o32.bmp");
    o32->SetDPIField(144);
    o32->SavePNGFile(dir + L"\\o32s.png", 1);
    // Each of the 15 colours gets its own palette entry.
    Own<TDIB> o8(New<TDIB>(5, 3, 8, true));
    Cardinal table[256] = {};
    for (Int32 i = 0; i < 15; ++i) {
        // Entries are 0x00RRGGBB: the first colour 3, 8, 13 becomes 0x0003080D.
        table[i] = Cardinal(rgb[3 * i + 2]) | Cardinal(rgb[3 * i + 1]) << 8 | Cardinal(rgb[3 * i]) << 16;
        // Pixel 7 goes to row 7 / 5 = 1, column 7 % 5 = 2, and stores its own number as the table
        // index.
        o8->ScanLine(i / 5)[i % 5] = Byte(i);
    }
    o8->SetColorTable(table);
    o8->SaveToFile(dir + L"\\o8.bmp");
    // Each file is turned back into raw RGB and compared byte for byte with the input; set -e ends
    // the script at the first difference. The BMP: prefix names the format for the .dib file.
    ASSERT_TRUE(RunHostScript(dir, udir,
                              "set -e; for f in o24.bmp o24.png o32.bmp o32s.png o8.bmp; do"
                              " convert $f -depth 8 rgb:$f.rgb; cmp $f.rgb in.rgb; done;"
                              " convert BMP:o24.dib -depth 8 rgb:dib.rgb; cmp dib.rgb in.rgb;"
                              " identify -format '%w %h %[channels]\\n' o24.png > id.txt;"
                              " identify -units PixelsPerInch -format '%x\\n' o32s.png >> id.txt"));
    const Bytes id = ReadFile(dir + L"\\id.txt");
    const std::string ids(id.begin(), id.end());
    EXPECT_NE(ids.find("5 3 srgb"), std::string::npos) << ids; // no alpha channel
    EXPECT_NE(ids.find("143.99"), std::string::npos) << ids; // 5669 pixels per metre
}

TEST(DIBFiles, TopDownBmpAndTgaFromPython) {
    if (!HostHas("python3")) GTEST_SKIP() << "python3 not installed";
    const std::wstring dir = lctest::TempDir(L"dibfiles_py");
    const std::string udir = UnixDir("dibfiles_py");
    // The quoted 'EOF' keeps the shell from expanding anything in the Python text. The closing EOF
    // must end the string, because RunHostScript adds the line break that puts it on a line of its
    // own.
    ASSERT_TRUE(RunHostScript(dir, udir, R"(python3 - <<'EOF'
import struct
w, h = 3, 2
px = [[(10*y+x, 100+y, 200+x) for x in range(w)] for y in range(h)]   # (b, g, r), row 0 on top
def row24(r):
    b = b''.join(bytes(p) for p in r)
    return b + b'\0' * ((4 - len(b) % 4) % 4)
def bmp(top_down):
    rows = px if top_down else px[::-1]
    data = b''.join(row24(r) for r in rows)
    info = struct.pack('<IiiHHIIiiII', 40, w, -h if top_down else h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return b'BM' + struct.pack('<IHHI', 14 + 40 + len(data), 0, 0, 54) + info + data
open('td.bmp', 'wb').write(bmp(True))
open('bu.bmp', 'wb').write(bmp(False))
def tga(top_down, ident):
    rows = px if top_down else px[::-1]
    data = b''.join(bytes(p) + b'\x80' for r in rows for p in r)
    hdr = struct.pack('<BBBHHBHHHHBB', len(ident), 0, 2, 0, 0, 0, 0, 0, w, h, 32, 8 | (0x20 if top_down else 0))
    return hdr + ident + data
open('td.tga', 'wb').write(tga(True, b'python'))
open('bu.tga', 'wb').write(tga(False, b''))
EOF)"));
    for (const wchar_t* name : {L"td.bmp", L"bu.bmp", L"td.tga", L"bu.tga"}) {
        Own<TDIB> d(New<TDIB>());
        // The TGA files carry alpha 0x80, which would otherwise scale the colours and break the
        // comparison below.
        d->Premultiplied = false;
        d->LoadFromFile(dir + L"\\" + name);
        ASSERT_EQ(d->Width(), 3);
        ASSERT_EQ(d->Height(), 2);
        for (Int32 y = 0; y < 2; ++y)
            for (Int32 x = 0; x < 3; ++x) {
                const Byte* p = d->ScanLine(y) + x * d->BytesPerPixel();
                // The same formula as in the script, counted from the top row for both row orders:
                // pixel 2 of row 1 must be 12, 101, 202.
                EXPECT_TRUE(p[0] == 10 * y + x && p[1] == 100 + y && p[2] == 200 + x) << x << "," << y;
                // The two TGA files load at 32 bits and keep their alpha; the BMP files have none
                // to check.
                if (d->BitCount() == 32) {
                    EXPECT_EQ(p[3], 0x80);
                }
            }
    }
}
