// portable: reader of the .hnfont glyph font format.
#include "HNFont.h"

#include <algorithm>

namespace glyphvault {

// Turns untrusted font bytes into usable data, checking sizes before reading. ParseHNFont builds
// the sorted Codes and the parallel Glyphs, which Find relies on: it binary-searches the codes and
// uses the position found as the glyph index. ReadFontNames works separately on big-endian
// TrueType-style images and extracts just the names.
const TGlyph* THNFontData::Find(std::uint32_t code) const {
    auto it = std::lower_bound(Codes.begin(), Codes.end(), code);
    if (it == Codes.end() || *it != code) return nullptr;
    return &Glyphs[static_cast<std::size_t>(it - Codes.begin())];
}

namespace {
struct TReader {
    const std::uint8_t* Data;
    std::size_t Size;
    // Compares by subtraction because at + n could wrap. With Size 100, at 90 accepts n = 10 and
    // refuses 11.
    bool Has(std::size_t at, std::size_t n) const { return at <= Size && n <= Size - at; }
    // The readers do no bounds check of their own; call Has for the range first.
    std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(Data[at] | (Data[at + 1] << 8)); }
    std::int16_t I16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
    std::uint32_t U32(std::size_t at) const {
        return static_cast<std::uint32_t>(Data[at]) | (static_cast<std::uint32_t>(Data[at + 1]) << 8) |
               (static_cast<std::uint32_t>(Data[at + 2]) << 16) | (static_cast<std::uint32_t>(Data[at + 3]) << 24);
    }
};
} // namespace

bool ParseHNFont(const std::uint8_t* data, std::size_t size, THNFontData& Out) {
    Out = THNFontData{};
    if (!data) return false;
    TReader r{data, size};
    if (!r.Has(0, 24) || data[0] != 'H' || data[1] != 'N' || data[2] != 'F' || data[3] != 'T') return false;
    if (r.U16(4) != 1) return false;
    THNFontData f;
    f.UnitsPerEm = r.U16(6);
    if (f.UnitsPerEm < 16) return false;
    f.Ascent = r.I16(8);
    f.Descent = r.I16(10);
    f.CapHeight = r.I16(12);
    f.LineGap = r.I16(14);
    std::uint32_t count = r.U32(16);
    // Checked before the reserves below, so a false count cannot trigger a large allocation. Two
    // glyphs need 24 + 48 = 72 bytes before any outline.
    if (count > HNFontMaxGlyphs || !r.Has(24, static_cast<std::size_t>(count) * 12)) return false;
    std::size_t totalPoints = 0;
    f.Codes.reserve(count);
    f.Glyphs.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::size_t e = 24 + static_cast<std::size_t>(i) * 12;
        std::uint32_t code = r.U32(e);
        // Find's binary search depends on strictly rising codes.
        if (!f.Codes.empty() && code <= f.Codes.back()) return false; // must be sorted, no duplicates
        TGlyph g;
        g.Advance = r.I16(e + 4);
        // Outline offsets count from the start of the file, and nothing requires outlines to be in
        // order or separate.
        std::size_t at = r.U32(e + 8);
        if (!r.Has(at, 2)) return false;
        std::uint16_t contours = r.U16(at);
        at += 2;
        for (std::uint16_t c = 0; c < contours; ++c) {
            if (!r.Has(at, 2)) return false;
            std::uint16_t n = r.U16(at);
            at += 2;
            totalPoints += n;
            // The point total runs over the whole font, so glyphs sharing one outline count its
            // points each time.
            if (totalPoints > HNFontMaxPoints || !r.Has(at, static_cast<std::size_t>(n) * 4)) return false;
            TContour contour(n);
            for (std::uint16_t k = 0; k < n; ++k, at += 4) contour[k] = TPtF{float(r.I16(at)), float(r.I16(at + 2))};
            // Fewer than three points enclose no area. The contour is dropped, but its bytes have
            // been consumed, so at already stands at the next contour.
            if (n >= 3) g.Contours.push_back(std::move(contour));
        }
        f.Codes.push_back(code);
        f.Glyphs.push_back(std::move(g));
    }
    // Out is filled only here, so every earlier return leaves it empty.
    Out = std::move(f);
    return true;
}

namespace {
std::uint16_t BE16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::uint32_t BE32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}
} // namespace

bool ReadFontNames(const std::uint8_t* data, std::size_t size, std::u16string& Family, std::u16string& Style) {
    Family.clear();
    Style.clear();
    if (!data || size < 12) return false;
    std::size_t font = 0;
    if (BE32(data) == 0x74746366) { // 'ttcf': take the first face
        if (size < 16 || BE32(data + 8) == 0) return false;
        font = BE32(data + 12);
        if (font > size - 12) return false;
    }
    const std::size_t tables = BE16(data + font + 4);
    // Bounds the table records by the bytes after the 12-byte header: 100 bytes with font at 0
    // leave room for (100 - 12) / 16 = 5.
    if (tables > (size - font - 12) / 16) return false;
    std::size_t nameAt = 0, nameLen = 0;
    for (std::size_t i = 0; i < tables; ++i) {
        const std::uint8_t* rec = data + font + 12 + i * 16;
        if (BE32(rec) == 0x6E616D65) { // 'name'
            nameAt = BE32(rec + 8);
            nameLen = BE32(rec + 12);
        }
    }
    // Table offsets count from the start of the file, even for a face inside a collection. A
    // nameAt of 0 means no naming table was found.
    if (nameAt == 0 || nameAt > size || nameLen > size - nameAt || nameLen < 6) return false;
    const std::uint8_t* t = data + nameAt;
    const std::size_t count = BE16(t + 2), strings = BE16(t + 4);
    if (count > (nameLen - 6) / 12 || strings > nameLen) return false;
    int bestFamily = -1, bestStyle = -1; // score: Windows English 3, Windows 2, Unicode 1
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* rec = t + 6 + i * 12;
        const std::uint16_t platform = BE16(rec), encoding = BE16(rec + 2), language = BE16(rec + 4);
        const std::uint16_t id = BE16(rec + 6), len = BE16(rec + 8), off = BE16(rec + 10);
        if (id != 1 && id != 2) continue;
        // A record pointing outside the table is skipped without failing the whole read.
        if (strings + off > nameLen || len > nameLen - strings - off) continue;
        int score;
        if (platform == 3 && (encoding == 1 || encoding == 0)) score = language == 0x409 ? 3 : 2;
        else if (platform == 0) score = 1;
        else continue;
        int& best = id == 1 ? bestFamily : bestStyle;
        // On equal scores the earlier record stays.
        if (score <= best) continue;
        best = score;
        std::u16string s;
        const std::uint8_t* p = t + strings + off;
        // An odd last byte is ignored: a len of 5 gives two characters.
        for (std::size_t k = 0; k + 1 < len; k += 2) s.push_back(static_cast<char16_t>(BE16(p + k)));
        (id == 1 ? Family : Style) = s;
    }
    // A missing style is no failure; Style is then empty.
    return !Family.empty();
}

} // namespace glyphvault
