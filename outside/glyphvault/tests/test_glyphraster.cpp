// portable: glyph font reader, rasteriser and text layout of the font cache.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GlyphRaster.h"
#include "HNFont.h"
#include "TestParams.h"

using namespace glyphvault;

namespace {
void Put16(std::vector<std::uint8_t>& b, int v) {
    b.push_back(std::uint8_t(v & 0xFF));
    b.push_back(std::uint8_t((v >> 8) & 0xFF));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t((v >> (8 * i)) & 0xFF));
}

// A font of 100 units to the em with 'A' a 60 x 70 square and a blank space.
std::vector<std::uint8_t> SquareFont() {
    std::vector<std::uint8_t> b = {'H', 'N', 'F', 'T'};
    Put16(b, 1);
    Put16(b, 100); // em
    Put16(b, 80);
    Put16(b, 20);
    Put16(b, 70);
    Put16(b, 0);
    Put32(b, 2);
    Put32(b, 0);
    const std::uint32_t base = 24 + 2 * 12;
    Put32(b, ' ');
    Put16(b, 30);
    Put16(b, 0);
    Put32(b, base);
    Put32(b, 'A');
    Put16(b, 80);
    Put16(b, 0);
    Put32(b, base + 2);
    Put16(b, 0); // space: no contours
    Put16(b, 1);
    Put16(b, 4);
    const int sq[4][2] = {{10, 0}, {70, 0}, {70, 70}, {10, 70}};
    for (auto& p : sq) {
        Put16(b, p[0]);
        Put16(b, p[1]);
    }
    return b;
}

std::shared_ptr<TFontFace> SquareFace() {
    THNFontData d;
    auto img = SquareFont();
    EXPECT_TRUE(ParseHNFont(img.data(), img.size(), d));
    return std::make_shared<THNFontFace>(std::move(d));
}


TQFTextRequest Request(const wchar_t* text, std::uint32_t flags) {
    TQFTextRequest r{};
    r.Text = text;
    r.Flags = flags;
    r.Right = r.Bottom = 1048576;
    r.Color = 0xFFFFFFFF;
    r.Opacity = 256;
    r.YSpacing = 1;
    r.MaxXSpacing = 8;
    return r;
}
} // namespace

TEST(HNFont, ParsesAndRejectsDamagedImages) {
    auto img = SquareFont();
    THNFontData d;
    ASSERT_TRUE(ParseHNFont(img.data(), img.size(), d));
    ASSERT_NE(d.Find('A'), nullptr);
    EXPECT_EQ(d.Find('A')->Contours.size(), 1u);
    EXPECT_EQ(d.Find('B'), nullptr);
    // Every truncation fails cleanly, and so do a wrong magic and a glyph
    // offset beyond the end.
    for (std::size_t n = 0; n < img.size(); ++n) EXPECT_FALSE(ParseHNFont(img.data(), n, d)) << n;
    auto bad = img;
    bad[0] = 'X';
    EXPECT_FALSE(ParseHNFont(bad.data(), bad.size(), d));
    bad = img;
    bad[24 + 12 + 8] = 0xFF;
    bad[24 + 12 + 9] = 0xFF;
    EXPECT_FALSE(ParseHNFont(bad.data(), bad.size(), d));
    bad = img;
    bad[16] = 0xFF; // glyph count far beyond the image
    bad[17] = 0xFF;
    EXPECT_FALSE(ParseHNFont(bad.data(), bad.size(), d));
    EXPECT_TRUE(d.Codes.empty());
}

TEST(GlyphRaster, SquareCoverageIsExactOnHalfPixels) {
    // A square from (1.5, 1) to (4.5, 3) on a 7 x 4 grid.
    std::vector<TContour> sq = {{{1.5f, 1}, {4.5f, 1}, {4.5f, 3}, {1.5f, 3}}};
    std::vector<float> cov;
    RasterizePolygons(sq, 7, 4, cov);
    const float row[7] = {0, 0.5f, 1, 1, 0.5f, 0, 0};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_NEAR(cov[y * 7 + x], (y == 1 || y == 2) ? row[x] : 0.0f, 1e-5) << x << "," << y;
    // A hole running the other way round is left empty.
    std::vector<TContour> framed = {{{0, 0}, {6, 0}, {6, 4}, {0, 4}}, {{2, 1}, {2, 3}, {4, 3}, {4, 1}}};
    RasterizePolygons(framed, 7, 4, cov);
    EXPECT_NEAR(cov[1 * 7 + 3], 0.0f, 1e-5);
    EXPECT_NEAR(cov[1 * 7 + 1], 1.0f, 1e-5);
}

TEST(GlyphRaster, MeasureGivesAdvanceExtentAndLeavesTargetAlone) {
    TFontObject font(SquareFace(), TestParams(10)); // 0.1 pixel a unit
    TQFTextRequest r = Request(L"AA A", 0x100000);
    r.XSpacing = 0.5;
    std::uint32_t guard = 0x12345678;
    r.Target = &guard; // must not be touched
    r.ClipWidth = r.ClipHeight = 1;
    r.Stride = 4;
    font.RenderText(&r);
    // 8 + 8 + 3 + 8 pixels of advances and three gaps of 0.5.
    EXPECT_DOUBLE_EQ(r.Left, 0);
    EXPECT_NEAR(r.Right, 28.5, 1e-9);
    EXPECT_DOUBLE_EQ(r.Top, 0);
    EXPECT_NEAR(r.Bottom, 10, 1e-9); // ascent + descent
    EXPECT_EQ(guard, 0x12345678u);

    // Two lines: the second starts one line step lower.
    r = Request(L"A\nAA", 0x100000);
    font.RenderText(&r);
    EXPECT_NEAR(r.Right, 16, 1e-9);
    EXPECT_NEAR(r.Bottom, 20, 1e-9);

    // Ink measure with the capitals' top at the box top: the square spans
    // x 1..7 and its top is the cap line.
    r = Request(L"A", 0x200000 | 0x08);
    font.RenderText(&r);
    EXPECT_NEAR(r.Left, 1, 1e-5);
    EXPECT_NEAR(r.Right, 7, 1e-5);
    EXPECT_NEAR(r.Top, 0, 0.51);
    EXPECT_NEAR(r.Bottom - r.Top, 7, 1e-5);
}

TEST(GlyphRaster, PositionsOnePerCharacterPlusTheEnd) {
    TFontObject font(SquareFace(), TestParams(10));
    float pos[3 * 4];
    std::memset(pos, 0, sizeof(pos));
    TQFTextRequest r = Request(L"A\nA", 0x100000 | 0x8000000);
    r.Target2 = pos;
    font.RenderText(&r);
    EXPECT_FLOAT_EQ(pos[0], 0);
    EXPECT_FLOAT_EQ(pos[1], 8);
    EXPECT_FLOAT_EQ(pos[2], 0);
    EXPECT_FLOAT_EQ(pos[6], 0); // the second line's A
    EXPECT_FLOAT_EQ(pos[8], 10);
    EXPECT_FLOAT_EQ(pos[9], 8); // the end
    EXPECT_FLOAT_EQ(pos[11], 10);
}

TEST(GlyphRaster, WrapsAtWordsOrCharactersAsTheFlagsAsk) {
    TFontObject font(SquareFace(), TestParams(10)); // A 8 pixels wide, space 3, lines 10 apart
    struct Case {
        const wchar_t* Text;
        std::uint32_t Flags;
        std::vector<float> Expect; // left x, top y of each character and of the end
    };
    const Case cases[] = {
        // Word wrap moves the whole word down; character wrap splits it.
        {L"A AA", 0x800, {0, 0, 8, 0, 0, 10, 8, 10, 16, 10}},
        {L"A AA", 0x400, {0, 0, 8, 0, 11, 0, 0, 10, 8, 10}},
        // A word longer than the box breaks at a character even with word wrap.
        {L"AAA", 0x800, {0, 0, 8, 0, 0, 10, 8, 10}},
        // Spaces hang past the box instead of starting a row of their own.
        {L"AA    A", 0x800, {0, 0, 8, 0, 16, 0, 19, 0, 22, 0, 25, 0, 0, 10, 8, 10}},
        // Line feeds still break, and an empty line keeps its row.
        {L"A\n\nAAA", 0x800, {0, 0, 8, 0, 0, 10, 0, 20, 8, 20, 0, 30, 8, 30}},
        // Without a wrap flag the line runs on.
        {L"A AA", 0, {0, 0, 8, 0, 11, 0, 19, 0, 27, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.Flags << " case with " << c.Expect.size() / 2 << " positions");
        std::vector<float> pos(c.Expect.size() / 2 * 3, -1);
        TQFTextRequest r = Request(c.Text, 0x100000 | 0x8000000 | c.Flags);
        r.Right = 20;
        r.Target2 = pos.data();
        font.RenderText(&r);
        for (std::size_t i = 0; i < c.Expect.size() / 2; ++i) {
            EXPECT_FLOAT_EQ(pos[i * 3], c.Expect[i * 2]) << "left of " << i;
            EXPECT_FLOAT_EQ(pos[i * 3 + 2], c.Expect[i * 2 + 1]) << "top of " << i;
        }
    }
    // A single-line request still wraps when it asks to (a label sends the
    // single-line bit with every caption, and the word-wrap bit with it
    // when it wraps): "AA" starts the second line.
    float pos[5 * 3];
    TQFTextRequest r = Request(L"A AA", 0x100000 | 0x8000000 | 0x800 | 0x8000);
    r.Right = 20;
    r.Target2 = pos;
    font.RenderText(&r);
    EXPECT_FLOAT_EQ(pos[2 * 3], 0);
    EXPECT_GT(pos[2 * 3 + 2], 0);
    EXPECT_FLOAT_EQ(pos[3 * 3], pos[2 * 3 + 1]);
    EXPECT_FLOAT_EQ(pos[3 * 3 + 2], pos[2 * 3 + 2]);
    // Its text's own line breaks stay out: one line.
    TQFTextRequest one = Request(L"A\nA", 0x100000 | 0x8000000 | 0x8000);
    one.Right = 100;
    one.Target2 = pos;
    font.RenderText(&one);
    EXPECT_FLOAT_EQ(pos[2 * 3 + 2], 0);
    EXPECT_GT(pos[2 * 3], 0);
}

TEST(GlyphRaster, DrawsInsideTheClipOnly) {
    TFontObject font(SquareFace(), TestParams(10));
    const int W = 12, H = 12;
    std::vector<std::uint32_t> px(W * H + W, 0xDEADBEEF); // one guard row
    for (int i = 0; i < W * H; ++i) px[i] = 0;
    TQFTextRequest r = Request(L"AA", 0x08); // capitals' top at the box top
    r.Target = px.data();
    r.Stride = W * 4;
    r.ClipWidth = W;
    r.ClipHeight = H;
    r.Left = 0;
    r.Top = 2;
    r.Right = W;
    r.Bottom = H;
    r.Color = 0xFF0000FF; // opaque blue
    font.RenderText(&r);
    // The first square covers x 1..7, y 2..9 fully inside.
    EXPECT_EQ(px[4 * W + 3], 0xFF0000FFu);
    EXPECT_EQ(px[4 * W + 0], 0u);
    EXPECT_EQ(px[0], 0u);
    // The second square starts at x 9 and runs past the clip: nothing spills.
    EXPECT_EQ(px[4 * W + 10], 0xFF0000FFu);
    for (int x = 0; x < W; ++x) EXPECT_EQ(px[W * H + x], 0xDEADBEEFu);
    // Half opacity gives a premultiplied half colour.
    std::fill(px.begin(), px.begin() + W * H, 0u);
    r.Opacity = 128;
    font.RenderText(&r);
    EXPECT_EQ(px[4 * W + 3], 0x8000'0080u);
}

TEST(GlyphRaster, EllipsisFitsTheBox) {
    TFontObject font(SquareFace(), TestParams(10));
    TQFTextRequest r = Request(L"AAAAAA", 0x100000 | 0x40);
    r.Right = 30; // room for three squares; the end gets dots or is cut
    font.RenderText(&r);
    EXPECT_LE(r.Right, 30.0);
}

TEST(GlyphRaster, BlendAndPremultiply) {
    EXPECT_EQ(PremultiplyColor(0xFF102030, 256), 0xFF102030u);
    EXPECT_EQ(PremultiplyColor(0x80FF0000, 256), 0x80800000u);
    EXPECT_EQ(PremultiplyColor(0xFFFFFFFF, 0), 0u);
    EXPECT_EQ(BlendCoverage(0xFF000000, 0xFFFFFFFF, 1.0f), 0xFFFFFFFFu);
    EXPECT_EQ(BlendCoverage(0x12345678, 0xFFFFFFFF, 0.0f), 0x12345678u);
}
