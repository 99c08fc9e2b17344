// portable: the glyph font file format of the font-cache library (.hnfont).
//
// All numbers little-endian. Outlines are closed polygons in font units, y up
// from the baseline, filled by the non-zero rule.
//
//   header, 24 bytes:
//     0  "HNFT"
//     4  u16 version (1)
//     6  u16 units per em
//     8  i16 ascent, 10 i16 descent (below the baseline, positive),
//     12 i16 cap height, 14 i16 line gap
//     16 u32 glyph count, 20 u32 reserved (0)
//   glyph table, 12 bytes a glyph, sorted by code:
//     u32 character code, i16 advance, u16 reserved, u32 offset of its outline
//   outline: u16 contour count, then per contour u16 point count and that
//     many (i16 x, i16 y) pairs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace glyphvault {

struct TPtF {
    float X = 0, Y = 0;
};
using TContour = std::vector<TPtF>;

struct TGlyph {
    float Advance = 0; // font units
    std::vector<TContour> Contours; // font units, y up
};

struct THNFontData {
    int UnitsPerEm = 1000;
    int Ascent = 800, Descent = 200, CapHeight = 700, LineGap = 0;
    std::vector<std::uint32_t> Codes; // sorted
    std::vector<TGlyph> Glyphs; // same order
    const TGlyph* Find(std::uint32_t code) const;
};

// Parses a whole file image. Returns false, with Out left empty, on any
// malformed or truncated content.
bool ParseHNFont(const std::uint8_t* data, std::size_t size, THNFontData& Out);

// The family and style names (UTF-16) of the first face in a TrueType,
// OpenType or collection file image, from its naming table (Windows names
// preferred). False when the image holds no readable naming table.
bool ReadFontNames(const std::uint8_t* data, std::size_t size, std::u16string& Family, std::u16string& Style);

// Limits that keep a hostile file from asking for huge amounts of memory.
constexpr std::uint32_t HNFontMaxGlyphs = 65536;
constexpr std::uint32_t HNFontMaxPoints = 1u << 20;

} // namespace glyphvault
