// portable
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "PngCodec.h"

namespace {

// Appends x most significant byte first, as PNG stores its integers: 5669 (0x1625) becomes 00 00
// 16 25. The counter must be signed, because the loop ends when it drops to -8.
void Be32(std::vector<Byte>& v, Cardinal x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(Byte(x >> s));
}

// The length field counts the body alone, while the check value covers the type name plus the
// body. That is why start is taken after the length is written, and why 4 is added to the body
// size below.
void Chunk(std::vector<Byte>& png, const char* type, const std::vector<Byte>& body) {
    Be32(png, Cardinal(body.size()));
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    Be32(png, PngCrc32(png.data() + start, body.size() + 4));
}

// Picks the neighbour nearest to a + b - c. Ties go to a, then b, then c, and the decoder must
// break them in the same order: a=10, b=20, c=15 gives distances 5, 5 and 0, so c wins.
int Paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

// Filters one pass of packed rows with filter types cycling 0..4.
void FilterRows(const std::vector<std::vector<Byte>>& rows, size_t bpp, std::vector<Byte>& out) {
    // The row above the first one counts as zeros. Since prev is local, each call starts afresh,
    // which the interlace passes need. All rows of one call must have the same length, as prev is
    // indexed by the current row's positions.
    std::vector<Byte> prev(rows.empty() ? 0 : rows[0].size(), 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        Byte type = Byte(r % 5);
        out.push_back(type);
        for (size_t i = 0; i < row.size(); ++i) {
            // Predictions come from the unfiltered bytes, the ones a decoder has already restored
            // at this point. Positions before the start of the row count as 0.
            int left = i >= bpp ? row[i - bpp] : 0, up = prev[i], ul = i >= bpp ? prev[i - bpp] : 0;
            int pred = type == 0 ? 0 : type == 1 ? left : type == 2 ? up : type == 3 ? (left + up) / 2 : Paeth(left, up, ul);
            // The difference wraps modulo 256: a byte of 3 with a prediction of 250 gives -247,
            // stored as 9. Adding the prediction back wraps to 3 again.
            out.push_back(Byte(row[i] - pred));
        }
        prev = row;
    }
}

struct TSample {
    int W, H;
    Byte Depth, Type;
    bool Interlace;
};

// Builds a PNG whose sample at (x, y, channel) is a known function, packed
// at the given depth, filtered with every filter type, optionally Adam7.
std::vector<Byte> BuildPng(const TSample& s, std::vector<Byte> extraBeforeIdat = {}) {
    int ch = s.Type == 0 ? 1 : s.Type == 2 ? 3 : s.Type == 3 ? 1 : s.Type == 4 ? 2 : 4;
    int maxv = (1 << s.Depth) - 1;
    // The modulus keeps each sample within its depth: at depth 2, x=1 on row 0 of channel 0 gives
    // 7 % 4 = 3. The decoding test repeats this formula, so the two must change together.
    auto value = [&](int x, int y, int c) { return (x * 7 + y * 13 + c * 29) % (maxv + 1); };
    auto packRow = [&](const std::vector<std::pair<int, int>>& pts) {
        // Rounds up to whole bytes: 13 one-bit pixels need (13 + 7) / 8 = 2 bytes, and the three
        // spare bits stay 0.
        std::vector<Byte> row(((size_t)pts.size() * ch * s.Depth + 7) / 8, 0);
        size_t bit = 0;
        for (auto [x, y] : pts)
            for (int c = 0; c < ch; ++c) {
                int v = value(x, y, c);
                if (s.Depth == 16) {
                    row[bit / 8] = Byte(v >> 8);
                    row[bit / 8 + 1] = Byte(v);
                } else if (s.Depth == 8) {
                    row[bit / 8] = Byte(v);
                } else {
                    // Earlier samples take the higher bits: at depth 2 the second sample starts at
                    // bit 2 and is shifted left by 8 - 2 - 2 = 4. Depths 1, 2 and 4 divide 8, so a
                    // sample never straddles two bytes.
                    row[bit / 8] |= Byte(v << (8 - s.Depth - bit % 8));
                }
                bit += s.Depth;
            }
        return row;
    };
    // Distance in bytes to the matching byte of the pixel on the left. Below 8 bits per pixel the
    // division gives 0, so it is raised to 1 and the filters use the previous byte.
    size_t bpp = std::max<size_t>(1, size_t(ch) * s.Depth / 8);
    std::vector<Byte> raw;
    // One Adam7 pass per entry: first x, first y, x step, y step.
    static const int P[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (int p = 0; p < (s.Interlace ? 7 : 1); ++p) {
        int x0 = s.Interlace ? P[p][0] : 0, y0 = s.Interlace ? P[p][1] : 0;
        int dx = s.Interlace ? P[p][2] : 1, dy = s.Interlace ? P[p][3] : 1;
        std::vector<std::vector<Byte>> rows;
        for (int y = y0; y < s.H; y += dy) {
            std::vector<std::pair<int, int>> pts;
            for (int x = x0; x < s.W; x += dx) pts.push_back({x, y});
            // A pass without pixels must add nothing, not even a filter byte. In an image 3 wide,
            // the second pass starts at x=4, so its rows are dropped here.
            if (!pts.empty()) rows.push_back(packRow(pts));
        }
        // Filtering each pass by itself restarts both the zero row above and the cycle of filter
        // types.
        FilterRows(rows, bpp, raw);
    }
    // zl goes in as the capacity and comes back as the compressed length, so the buffer is cut to
    // it afterwards.
    uLongf zl = compressBound(uLong(raw.size()));
    std::vector<Byte> z(zl);
    compress2(z.data(), &zl, raw.data(), uLong(raw.size()), 9);
    z.resize(zl);
    std::vector<Byte> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<Byte> ihdr;
    Be32(ihdr, Cardinal(s.W));
    Be32(ihdr, Cardinal(s.H));
    ihdr.insert(ihdr.end(), {s.Depth, s.Type, 0, 0, Byte(s.Interlace ? 1 : 0)});
    Chunk(png, "IHDR", ihdr);
    if (s.Type == 3) {
        std::vector<Byte> plte;
        // One entry for each index the depth can hold, with colours computed from the index (the
        // third wraps modulo 256), so the test can work out the expected pixel without reading the
        // palette.
        for (int i = 0; i <= maxv; ++i) plte.insert(plte.end(), {Byte(i), Byte(255 - i), Byte(i * 3)});
        Chunk(png, "PLTE", plte);
    }
    // These bytes must already be complete chunks. They go after the palette and before the image
    // data, where PNG requires tRNS to stand.
    if (!extraBeforeIdat.empty()) png.insert(png.end(), extraBeforeIdat.begin(), extraBeforeIdat.end());
    // Split the data over two IDAT chunks, as encoders may.
    size_t half = z.size() / 2;
    Chunk(png, "IDAT", std::vector<Byte>(z.begin(), z.begin() + half));
    Chunk(png, "IDAT", std::vector<Byte>(z.begin() + half, z.end()));
    Chunk(png, "IEND", {});
    return png;
}

// Gives the 8-bit value expected from the decoder. Multiplying repeats the bit pattern so that
// full scale maps to 255: 4-bit 0xA becomes 0xAA and 2-bit 3 becomes 0xFF. Sixteen-bit samples
// keep their high byte only.
Byte Expand(int v, int depth) {
    switch (depth) {
    case 16: return Byte(v >> 8);
    case 8: return Byte(v);
    case 4: return Byte(v * 0x11);
    case 2: return Byte(v * 0x55);
    default: return Byte(v ? 255 : 0);
    }
}

} // namespace

TEST(PngCodec, DecodesEveryColourTypeDepthFilterAndInterlace) {
    // Each row holds a colour type followed by its depths. Short rows are padded with zeros, so
    // counts tells how many depths are real.
    const Byte depths[][6] = {{0, 1, 2, 4, 8, 16}, {2, 8, 16}, {3, 1, 2, 4, 8}, {4, 8, 16}, {6, 8, 16}};
    const int counts[] = {5, 2, 4, 2, 2};
    for (int t = 0; t < 5; ++t)
        for (int d = 0; d < counts[t]; ++d)
            for (bool il : {false, true})
                for (auto [w, h] : {std::pair{1, 1}, std::pair{13, 9}, std::pair{3, 17}}) {
                    // The sizes matter for interlacing: 1x1 fills just the first pass, 13x9 fills
                    // all seven, and a width of 3 leaves the second one empty.
                    TSample s{w, h, depths[t][1 + d], depths[t][0], il};
                    auto png = BuildPng(s);
                    TPngImageData img;
                    ASSERT_EQ(PngDecode(png.data(), png.size(), img), TPngStatus::Ok)
                        << int(s.Type) << "/" << int(s.Depth) << " il=" << il;
                    ASSERT_EQ(img.Width, w);
                    ASSERT_EQ(img.Height, h);
                    EXPECT_EQ(img.Interlaced, il);
                    int maxv = (1 << s.Depth) - 1;
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            auto v = [&](int c) { return (x * 7 + y * 13 + c * 29) % (maxv + 1); };
                            const Byte* p = &img.Rgba[(size_t(y) * w + x) * 4];
                            Byte want[4];
                            switch (s.Type) {
                            case 0: want[0] = want[1] = want[2] = Expand(v(0), s.Depth); want[3] = 255; break;
                            case 2: for (int c = 0; c < 3; ++c) want[c] = Expand(v(c), s.Depth); want[3] = 255; break;
                            // Palette samples are indexes, so they are not scaled by Expand; the
                            // colour follows the formula BuildPng used for the palette.
                            case 3: want[0] = Byte(v(0)); want[1] = Byte(255 - v(0)); want[2] = Byte(v(0) * 3); want[3] = 255; break;
                            case 4: want[0] = want[1] = want[2] = Expand(v(0), s.Depth); want[3] = Expand(v(1), s.Depth); break;
                            default: for (int c = 0; c < 4; ++c) want[c] = Expand(v(c), s.Depth); break;
                            }
                            ASSERT_EQ(0, std::memcmp(p, want, 4)) << "type " << int(s.Type) << " depth " << int(s.Depth)
                                                                   << " il " << il << " at " << x << "," << y;
                        }
                }
}

TEST(PngCodec, TransparencyKeyAndPhysChunk) {
    // Gray 8-bit with a tRNS key of the value at (0,0), and a resolution chunk.
    std::vector<Byte> extra;
    // The gray key is a 16-bit number even in an 8-bit image, hence two bytes.
    Chunk(extra, "tRNS", {0, 0});
    std::vector<Byte> phys;
    Be32(phys, 5669);
    Be32(phys, 5669);
    phys.push_back(1);
    Chunk(extra, "pHYs", phys);
    auto png = BuildPng({4, 4, 8, 0, false}, extra);
    TPngImageData img;
    ASSERT_EQ(PngDecode(png.data(), png.size(), img), TPngStatus::Ok);
    EXPECT_TRUE(img.HasTransparency);
    EXPECT_EQ(img.Rgba[3], 0);   // value 0 is the key
    EXPECT_EQ(img.Rgba[7], 255); // value 7 is not
    EXPECT_TRUE(img.HasPhys);
    EXPECT_EQ(img.PhysX, 5669u);
    EXPECT_EQ(img.PhysUnit, 1);
}

TEST(PngCodec, EncodeRoundTripsAndWritesResolution) {
    const int w = 5, h = 3;
    std::vector<Byte> rgb(w * h * 3);
    // As 37 is odd, the 45 bytes are all different even after wrapping at 256, so a shifted or
    // swapped sample shows up.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = Byte(i * 37);
    for (int level : {0, 6}) {
        TPngEncodeOptions opt;
        opt.PhysX = opt.PhysY = 5669;
        opt.CompressionLevel = level;
        auto png = PngEncodeRgb(rgb.data(), w, h, w * 3, opt);
        TPngImageData img;
        ASSERT_EQ(PngDecode(png.data(), png.size(), img), TPngStatus::Ok);
        EXPECT_EQ(img.ColorType, 2);
        EXPECT_EQ(img.BitDepth, 8);
        EXPECT_EQ(img.PhysX, 5669u);
        for (int i = 0; i < w * h; ++i) {
            EXPECT_EQ(img.Rgba[i * 4 + 0], rgb[i * 3 + 0]);
            EXPECT_EQ(img.Rgba[i * 4 + 2], rgb[i * 3 + 2]);
            EXPECT_EQ(img.Rgba[i * 4 + 3], 255);
        }
    }
    // Unusable dimensions or strides are reported by an empty result, not by an exception.
    EXPECT_TRUE(PngEncodeRgb(rgb.data(), 0, 3, 0, {}).empty());
    EXPECT_TRUE(PngEncodeRgb(rgb.data(), w, h, 2, {}).empty()); // stride shorter than a row
}

TEST(PngCodec, RejectsHostileInput) {
    auto good = BuildPng({6, 5, 8, 6, true});
    TPngImageData img;
    // Every truncation is rejected.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_NE(PngDecode(good.data(), n, img), TPngStatus::Ok) << n;
    // A flipped bit in any chunk is caught by its check value.
    auto bad = good;
    // Byte 20 is the top byte of the height, which becomes 16777221. Expecting BadCrc therefore
    // also fixes the order: the check value is judged before the dimensions.
    bad[20] ^= 1;
    EXPECT_EQ(PngDecode(bad.data(), bad.size(), img), TPngStatus::BadCrc);
    // Huge dimensions are refused before anything is allocated.
    std::vector<Byte> huge = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<Byte> ihdr;
    // At four bytes per pixel this would take 40,000,000,000 bytes. Chunk writes a valid check
    // value, so the refusal must come from the size itself.
    Be32(ihdr, 100000);
    Be32(ihdr, 100000);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    Chunk(huge, "IHDR", ihdr);
    Chunk(huge, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    Chunk(huge, "IEND", {});
    EXPECT_EQ(PngDecode(huge.data(), huge.size(), img), TPngStatus::TooLarge);
    // Claimed size over a few bytes of data: rejected as damaged.
    std::vector<Byte> claim = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Be32 appends, so the earlier header has to be cleared first. The new size needs 256,000,000
    // bytes of pixels and must pass the size limit, since BadData is expected here and not
    // TooLarge.
    ihdr.clear();
    Be32(ihdr, 8000);
    Be32(ihdr, 8000);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    Chunk(claim, "IHDR", ihdr);
    Chunk(claim, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    Chunk(claim, "IEND", {});
    EXPECT_EQ(PngDecode(claim.data(), claim.size(), img), TPngStatus::BadData);
    // Invalid header fields.
    for (auto [depth, type] : {std::pair<Byte, Byte>{3, 2}, {16, 3}, {8, 5}, {0, 0}}) {
        auto p = BuildPng({2, 2, 8, 2, false});
        // The header body starts at offset 16, after the 8-byte signature, the length and the
        // type; two 4-byte dimensions put the depth at 24 and the colour type at 25.
        p[24] = depth;
        p[25] = type;
        // The check value covers 4 type bytes and 13 body bytes from offset 12. It is renewed so
        // that decoding gets past BadCrc to the field checks.
        Cardinal crc = PngCrc32(p.data() + 12, 17);
        p[29] = Byte(crc >> 24), p[30] = Byte(crc >> 16), p[31] = Byte(crc >> 8), p[32] = Byte(crc);
        EXPECT_EQ(PngDecode(p.data(), p.size(), img), TPngStatus::BadHeader) << int(depth) << "/" << int(type);
    }
}

TEST(PngCodec, SurvivesRandomDamage) {
    // The fixed seed makes every run apply the same edits, so a failing round can be repeated.
    std::mt19937 rng(12345);
    const std::vector<std::vector<Byte>> seeds = {BuildPng({9, 7, 8, 6, false}), BuildPng({9, 7, 4, 3, true}),
                                                  BuildPng({5, 11, 16, 2, true})};
    for (int i = 0; i < 3000; ++i) {
        auto p = seeds[i % seeds.size()];
        int edits = 1 + int(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            size_t at = rng() % p.size();
            switch (rng() % 3) {
            case 0: p[at] = Byte(rng()); break;
            // Removing or inserting a byte shifts what follows, so lengths and chunk borders go
            // wrong as well as values.
            case 1: p.erase(p.begin() + long(at)); break;
            default: p.insert(p.begin() + long(at), Byte(rng())); break;
            }
        }
        // Half the time the check values are made right again, so the damage
        // reaches the header and image decoding instead of the CRC test.
        if (i % 2) {
            size_t pos = 8;
            // An empty chunk takes 12 bytes: length, type and check value.
            while (pos + 12 <= p.size()) {
                Cardinal len = (Cardinal(p[pos]) << 24) | (Cardinal(p[pos + 1]) << 16) | (Cardinal(p[pos + 2]) << 8) | p[pos + 3];
                // The loop condition keeps this subtraction from going below zero, and comparing
                // this way avoids adding a huge damaged length to pos. Repair stops here, leaving
                // the later chunks as they are.
                if (len > p.size() - pos - 12) break;
                Cardinal crc = PngCrc32(p.data() + pos + 4, len + 4);
                size_t at = pos + 8 + len;
                p[at] = Byte(crc >> 24), p[at + 1] = Byte(crc >> 16), p[at + 2] = Byte(crc >> 8), p[at + 3] = Byte(crc);
                pos += 12 + len;
            }
        }
        TPngImageData img;
        TPngStatus st = PngDecode(p.data(), p.size(), img);
        if (st == TPngStatus::Ok) {
            // Callers may rely on this pair of rules: success delivers exactly four bytes per
            // pixel, and failure leaves no pixels at all.
            EXPECT_EQ(img.Rgba.size(), size_t(img.Width) * size_t(img.Height) * 4);
        } else {
            EXPECT_TRUE(img.Rgba.empty());
        }
    }
}

#ifdef LC_NATIVE
// Files written by an independent tool decode to the pixels it was given,
// and files we write are read by it.
TEST(PngCodec, AgreesWithImageMagick) {
    if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick not installed";
    const std::string dir = "pngcodec_im";
    // Starting from an empty folder keeps output of an earlier run from being taken for a fresh
    // result.
    std::system(("rm -rf " + dir + " && mkdir -p " + dir).c_str());
    // A 4x2 RGB image given as raw bytes.
    const Byte rgb[24] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3, 250, 251, 252};
    { std::ofstream(dir + "/in.rgb", std::ios::binary).write(reinterpret_cast<const char*>(rgb), 24); }
    struct { const char* opts; bool alpha; } variants[] = {
        {"-depth 8 -define png:color-type=2", false}, {"-depth 16 -define png:color-type=2", false},
        {"-interlace PNG -depth 8 -define png:color-type=2", false}, {"-alpha set -depth 8 -define png:color-type=6", true}};
    for (auto& v : variants) {
        std::string out = dir + "/im.png";
        std::string cmd = "convert -size 4x2 -depth 8 rgb:" + dir + "/in.rgb " + v.opts + " " + out + " 2>/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream f(out, std::ios::binary);
        std::vector<Byte> data((std::istreambuf_iterator<char>(f)), {});
        TPngImageData img;
        ASSERT_EQ(PngDecode(data.data(), data.size(), img), TPngStatus::Ok) << v.opts;
        ASSERT_EQ(img.Width, 4);
        // The 16-bit variant can be compared with the 8-bit source too: 10 is widened to 0x0A0A,
        // and its high byte is 10 again.
        for (int i = 0; i < 8; ++i)
            for (int c = 0; c < 3; ++c) EXPECT_EQ(img.Rgba[i * 4 + c], rgb[i * 3 + c]) << v.opts << " px " << i;
    }
    TPngEncodeOptions opt;
    opt.PhysX = opt.PhysY = 5669;
    auto png = PngEncodeRgb(rgb, 4, 2, 12, opt);
    { std::ofstream(dir + "/ours.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), long(png.size())); }
    ASSERT_EQ(std::system(("convert " + dir + "/ours.png -depth 8 rgb:" + dir + "/back.rgb").c_str()), 0);
    std::ifstream f(dir + "/back.rgb", std::ios::binary);
    std::vector<Byte> back((std::istreambuf_iterator<char>(f)), {});
    // The length is asserted first so that the comparison below cannot read past the end of back.
    ASSERT_EQ(back.size(), 24u);
    EXPECT_EQ(0, std::memcmp(back.data(), rgb, 24));
}
#endif
