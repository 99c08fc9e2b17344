// portable: text layout, glyph rasterising and compositing of the font cache.
#include "GlyphRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace glyphvault {

// Turns a text request into blended pixels, or into a measured box and caret positions, for one
// font at one size. RenderText splits, wraps and shortens the text into lines, then walks a pen
// along each line, using Advance for every step. When it draws, each character goes through
// DrawGlyph, which takes a coverage grid from GlyphCoverage and blends it into the target. A grid
// is built by placing the outline, rasterising it, growing it for weight and adjusting its
// contrast. Outlines are cached in the face under a lock, since font objects share a face, and
// grids are cached in each font object.
const TGlyph* TFontFace::Glyph(char32_t ch) {
    std::lock_guard<TSlimLock> lock(FLock);
    auto it = FCache.find(ch);
    if (it != FCache.end()) return it->second.get();
    auto g = std::make_unique<TGlyph>();
    // A character without a glyph is stored as a null entry, so later calls return nullptr from
    // the cache and do not run LoadGlyph again.
    if (!LoadGlyph(ch, *g)) g.reset();
    // Taken before the move empties g. The pointer stays good when the map rehashes, because the
    // map moves the unique_ptr and not the glyph.
    const TGlyph* result = g.get();
    FCache.emplace(ch, std::move(g));
    return result;
}

// Takes over the font data and copies its metrics into the base class fields, still in font units.
// TFontObject scales them to pixels.
THNFontFace::THNFontFace(THNFontData data) : FData(std::move(data)) {
    UnitsPerEm = FData.UnitsPerEm;
    Ascent = float(FData.Ascent);
    Descent = float(FData.Descent);
    LineGap = float(FData.LineGap);
    CapHeight = float(FData.CapHeight);
    // The x-height is derived from the cap height, not read: a cap height of 700 gives 504.
    XHeight = CapHeight * 0.72f;
}

// Runs with FLock held, as Glyph is its caller. The glyph is copied into the cache entry, so the
// entry does not point into FData.
bool THNFontFace::LoadGlyph(char32_t ch, TGlyph& out) {
    const TGlyph* g = FData.Find(static_cast<std::uint32_t>(ch));
    if (!g) return false;
    out = *g;
    return true;
}

// Signed-area accumulation: each edge adds its coverage to the cells it
// crosses, and a running sum along each row gives the winding coverage.
namespace {
// Walks the edge downwards one pixel row at a time and splits each row's signed height d over the
// cells it crosses. The amounts added in a row sum to d, so every cell to the right of the edge
// receives the full d from the running sum.
void AccumulateLine(std::vector<float>& acc, int W, int H, TPtF p0, TPtF p1) {
    // A horizontal edge encloses no height, and the slope below would divide by zero.
    if (std::fabs(p0.Y - p1.Y) <= 1e-6f) return;
    // The sign keeps the edge's original direction after the swap, so the left and right sides of
    // a shape cancel in the running sum.
    float dir = 1.0f;
    if (p0.Y > p1.Y) {
        std::swap(p0, p1);
        dir = -1.0f;
    }
    const float dxdy = (p1.X - p0.X) / (p1.Y - p0.Y);
    float x = p0.X;
    int y0 = static_cast<int>(std::floor(p0.Y));
    // The part above the grid is skipped by moving x along the slope to where the edge meets y =
    // 0.
    if (y0 < 0) {
        x -= p0.Y * dxdy;
        y0 = 0;
    }
    const int yEnd = std::min(H, static_cast<int>(std::ceil(p1.Y)));
    for (int y = y0; y < yEnd; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(W);
        // Height of the edge inside this row. An edge from y 0.25 to 1.5 gives 0.75 in row 0 and
        // 0.5 in row 1.
        const float dy = std::min(float(y + 1), p1.Y) - std::max(float(y), p0.Y);
        const float xnext = x + dxdy * dy;
        const float d = dy * dir;
        float xa = std::min(x, xnext), xb = std::max(x, xnext);
        // An edge left of the grid counts in full from column 0, and one to the right collects in
        // column W - 2. The limit also leaves room for the write to xai + 1.
        xa = std::clamp(xa, 0.0f, float(W - 2));
        xb = std::clamp(xb, 0.0f, float(W - 2));
        const float xaFloor = std::floor(xa);
        const int xai = static_cast<int>(xaFloor);
        const float xbCeil = std::ceil(xb);
        const int xbi = static_cast<int>(xbCeil);
        // The edge stays within one cell here. A vertical edge at x = 2.25 with d = 1 adds 0.75 to
        // cell 2 and 0.25 to cell 3, so the running sum reads 0.75 and then 1.
        if (xbi <= xai + 1) {
            const float xmf = 0.5f * (xa + xb) - xaFloor;
            acc[row + xai] += d - d * xmf;
            acc[row + xai + 1] += d * xmf;
        } else {
            // The edge crosses several cells. a0 is the triangle covered in the first cell and am
            // the one left over for the last. From xa 0.5 to xb 1.5 with d = 1, both are 0.125 and
            // the middle cell takes 0.75.
            const float s = 1.0f / (xb - xa);
            const float xaf = xa - xaFloor;
            const float a0 = 0.5f * s * (1.0f - xaf) * (1.0f - xaf);
            const float xbf = xb - xbCeil + 1.0f;
            const float am = 0.5f * s * xbf * xbf;
            acc[row + xai] += d * a0;
            if (xbi == xai + 2) {
                acc[row + xai + 1] += d * (1.0f - a0 - am);
            } else {
                // a1 is the coverage reached by the second cell, and each further inner cell adds
                // s. From xa 0 to xb 4, s is 0.25 and the cells receive 0.125, 0.25, 0.25, 0.25
                // and 0.125, which sum to 1.
                const float a1 = s * (1.5f - xaf);
                acc[row + xai + 1] += d * (a1 - a0);
                for (int xi = xai + 2; xi < xbi - 1; ++xi) acc[row + xi] += d * s;
                const float a2 = a1 + float(xbi - xai - 3) * s;
                acc[row + xbi - 1] += d * (1.0f - a2 - am);
            }
            acc[row + xbi] += d * am;
        }
        // Continues from the unclamped x, so clamping one row does not bend the edge in the next.
        x = xnext;
    }
}
} // namespace

// Expects outlines already shifted into grid coordinates. The output is resized and zeroed first,
// so a grid too small to rasterise comes back blank.
void RasterizePolygons(const std::vector<TContour>& contours, int W, int H, std::vector<float>& coverage) {
    coverage.assign(static_cast<std::size_t>(std::max(W, 0)) * static_cast<std::size_t>(std::max(H, 0)), 0.0f);
    // AccumulateLine clamps to W - 2 and writes one cell beyond, so narrower grids are left at
    // zero.
    if (W < 3 || H < 1) return;
    std::vector<float> acc(coverage.size() + 4, 0.0f);
    for (const TContour& c : contours) {
        const std::size_t n = c.size();
        // The modulo joins the last point back to the first, so contours need no repeated end
        // point. An empty contour never enters the loop.
        for (std::size_t i = 0; i < n; ++i) AccumulateLine(acc, W, H, c[i], c[(i + 1) % n]);
    }
    // The running sum runs along each row; a row's total is zero for closed
    // shapes, up to rounding, so it restarts at every row.
    for (int y = 0; y < H; ++y) {
        float sum = 0;
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(W);
        for (int x = 0; x < W; ++x) {
            sum += acc[row + x];
            // The absolute value makes either contour direction count as filled, and the cap holds
            // overlapping shapes of the same direction at 1.
            coverage[row + x] = std::min(1.0f, std::fabs(sum));
        }
    }
}

// Takes the largest weighted value in a window, first along rows and then along columns. The two
// passes together grow a shape by a rectangle, so square corners stay square. The centre cell has
// weight 1, so no value gets smaller.
void DilateCoverage(std::vector<float>& cov, int W, int H, float RadiusX, float RadiusY) {
    auto pass = [&](float radius, bool horizontal) {
        if (radius <= 0.01f) return;
        const int whole = static_cast<int>(std::floor(radius));
        // The fraction becomes the weight of one extra cell on each side. A radius of 1.5 takes
        // neighbours at distance 1 in full and those at distance 2 by half.
        const float frac = radius - float(whole);
        const int reach = whole + (frac > 0.01f ? 1 : 0);
        // Reads come from a copy, because values grown in place would spread on along the line.
        std::vector<float> src = cov;
        const int len = horizontal ? W : H, lines = horizontal ? H : W;
        for (int l = 0; l < lines; ++l)
            for (int i = 0; i < len; ++i) {
                float best = 0;
                for (int d = -reach; d <= reach; ++d) {
                    const int j = i + d;
                    if (j < 0 || j >= len) continue;
                    const std::size_t at = horizontal ? std::size_t(l) * W + j : std::size_t(j) * W + l;
                    const float w = (std::abs(d) <= whole) ? 1.0f : frac;
                    best = std::max(best, src[at] * w);
                }
                const std::size_t at = horizontal ? std::size_t(l) * W + i : std::size_t(i) * W + l;
                cov[at] = best;
            }
    };
    pass(RadiusX, true);
    pass(RadiusY, false);
}

// Opacity runs from 0 to 256, where 256 leaves the colour's alpha unchanged. Opacity 128 on alpha
// 255 gives 128, and a channel of 255 then also becomes 128.
std::uint32_t PremultiplyColor(std::uint32_t color, std::int32_t opacity) {
    opacity = std::clamp(opacity, 0, 256);
    const std::uint32_t a = ((color >> 24) * static_cast<std::uint32_t>(opacity) + 128) >> 8;
    auto ch = [&](int shift) { return ((((color >> shift) & 0xFF) * a + 127) / 255) << shift; };
    return (a << 24) | ch(16) | ch(8) | ch(0);
}

// Scales the premultiplied source by coverage and puts it over dst. At half coverage k is 128, so
// opaque black over white has sa = 127 and leaves each colour channel at 128.
std::uint32_t BlendCoverage(std::uint32_t dst, std::uint32_t src, float coverage) {
    // The scale ends at 256 and not 255, so full coverage followed by the shift by 8 returns the
    // source unchanged.
    const std::uint32_t k = static_cast<std::uint32_t>(std::clamp(coverage, 0.0f, 1.0f) * 256.0f + 0.5f);
    if (k == 0) return dst;
    const std::uint32_t sa = (((src >> 24) & 0xFF) * k) >> 8;
    const std::uint32_t inv = 255 - sa;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t s = (((src >> shift) & 0xFF) * k) >> 8;
        const std::uint32_t d = (dst >> shift) & 0xFF;
        std::uint32_t v = s + (d * inv + 127) / 255;
        // Rounding must not carry out of a channel into the next one.
        if (v > 255) v = 255;
        out |= v << shift;
    }
    return out;
}

// ---------------------------------------------------------------------------
TFontObject::TFontObject(std::shared_ptr<TFontFace> face, const TQFParams& params)
    : FFace(std::move(face)), FParams(params) {
    // The limits are written as negated comparisons so that NaN fails them too and gets the
    // fallback. The face must not be null, as its metrics are read below.
    float h = FParams.Height;
    if (!(h >= 1.0f)) h = 1.0f;
    if (h > 1000.0f) h = 1000.0f;
    FParams.Height = h;
    if (!(FParams.Aspect > 0.05f && FParams.Aspect < 20.0f)) FParams.Aspect = 1.0f;
    if (!std::isfinite(FParams.Weight)) FParams.Weight = 0;
    if (!std::isfinite(FParams.Italic)) FParams.Italic = 0;
    if (!(FParams.WeightAspect >= 0)) FParams.WeightAspect = 0;
    if (!(FParams.Sharpness > 0 && FParams.Sharpness < 100)) FParams.Sharpness = 1;
    // The height in pixels corresponds to one em: 20 pixels over 1000 units gives 0.02 pixels per
    // unit. The max avoids a division by zero.
    FScale = double(h) / double(std::max(FFace->UnitsPerEm, 1));
    FAscent = FFace->Ascent * FScale;
    FLineHeight = (FFace->Ascent + FFace->Descent + FFace->LineGap) * FScale;
    FCapHeight = FFace->CapHeight * FScale;
}

// There is no reference count, so the object must be heap allocated and not used after this call.
void TFontObject::Release() { delete this; }

// Only the ascent is rounded to a whole number; the other values keep their fractions. The average
// width is the advance of the letter x.
void TFontObject::GetMetrics(TQFMetrics* m) {
    if (!m) return;
    m->Reserved = 0;
    m->Ascent = static_cast<std::int32_t>(std::nearbyint(FAscent));
    m->LineHeight = float(FLineHeight);
    m->CapHeight = float(FCapHeight);
    m->Descent = float(FFace->Descent * FScale);
    m->XHeight = float(FFace->XHeight * FScale);
    m->AverageWidth = float(Advance(U'x'));
}

namespace {
// Characters in this range take no width and draw nothing, but they keep their place in the line
// and its Source indexes.
bool IsFontSwitch(char32_t c) { return c >= 0xE400 && c <= 0xE5FF; }
} // namespace

// Widths come from here for both measuring and drawing, so the two agree. A character without a
// glyph takes half an em, though nothing is drawn for it.
double TFontObject::Advance(char32_t ch) {
    if (IsFontSwitch(ch) || ch == U'\r' || ch == U'\n') return 0;
    const TGlyph* g = FFace->Glyph(ch);
    const double units = g ? g->Advance : FFace->UnitsPerEm * 0.5;
    return units * FScale * FParams.Aspect;
}

// Spacing goes between characters and not after the last, so n characters have n - 1 gaps.
// RenderText moves its pen by the same rule.
double TFontObject::LineWidth(const std::u32string& s, double xSpacing) {
    double w = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        w += Advance(s[i]);
        if (i + 1 < s.size()) w += xSpacing;
    }
    return w;
}

// With characters 10 wide, no spacing and maxWidth 45, "ab cd ef" reaches 50 at d, goes back to
// the break after the first space and gives "ab ", "cd " and "ef". Without words it breaks right
// before the character that does not fit.
void TFontObject::WrapLine(TLine& line, double maxWidth, bool words, double xSpacing, std::vector<TLine>& rows) {
    std::size_t start = 0;
    while (start < line.Text.size()) {
        double w = 0;
        std::size_t i = start, lastBreak = 0; // lastBreak: the row ends before it; 0 = none
        for (; i < line.Text.size(); ++i) {
            const char32_t c = line.Text[i];
            const double right = w + (i > start ? xSpacing : 0.0) + Advance(c);
            // The first character of a row is accepted even when too wide, so each pass moves on
            // and the loop ends. Spaces and newlines never start a new row by themselves.
            if (right > maxWidth && i > start && c != U' ' && c != U'\n') break;
            w = right;
            // A break is recorded after the last space of a run, so the next row starts with a
            // visible character.
            if (c == U' ' && i + 1 < line.Text.size() && line.Text[i + 1] != U' ') lastBreak = i + 1;
        }
        std::size_t end = i;
        // A word longer than the row has no break to go back to and is split where it overflows.
        if (i < line.Text.size() && words && lastBreak > start) end = lastBreak;
        TLine row;
        row.Text.assign(line.Text, start, end - start);
        row.Source.assign(line.Source.begin() + static_cast<long>(start), line.Source.begin() + static_cast<long>(end));
        row.Width = LineWidth(row.Text, xSpacing);
        rows.push_back(std::move(row));
        start = end;
    }
    // An empty line still yields one row, so blank lines keep their height. The line is moved from
    // and must not be used afterwards.
    if (line.Text.empty()) rows.push_back(std::move(line));
}

// Removes one character at a time next to the mark and measures again until the line fits. Start
// takes precedence over middle, and any other flags cut at the end. If nothing fits, the mark
// alone remains, even when it is wider than maxWidth.
void TFontObject::Ellipsize(TLine& line, double maxWidth, std::uint32_t flags, double xSpacing) {
    if (line.Width <= maxWidth || line.Text.empty()) return;
    // A face without the single ellipsis character gets three full stops.
    const char32_t dots = FFace->Glyph(U'\u2026') ? U'\u2026' : U'.';
    const std::u32string mark = dots == U'.' ? std::u32string(U"...") : std::u32string(1, dots);
    std::u32string text = line.Text;
    std::vector<int> src = line.Source;
    for (;;) {
        std::u32string t;
        std::vector<int> s;
        if (flags & QF_StartEllipsis) {
            t = mark + text;
            // The mark borrows the source index of a neighbouring character, so Text and Source
            // stay the same length.
            s.assign(mark.size(), src.empty() ? 0 : src.front());
            s.insert(s.end(), src.begin(), src.end());
        } else if (flags & QF_MidEllipsis) {
            const std::size_t half = text.size() / 2;
            t = text.substr(0, half) + mark + text.substr(half);
            s.assign(src.begin(), src.begin() + static_cast<long>(half));
            s.insert(s.end(), mark.size(), src.empty() ? 0 : src[std::min(half, src.size() - 1)]);
            s.insert(s.end(), src.begin() + static_cast<long>(half), src.end());
        } else {
            t = text + mark;
            s = src;
            s.insert(s.end(), mark.size(), src.empty() ? 0 : src.back());
        }
        const double w = LineWidth(t, xSpacing);
        if (w <= maxWidth || text.empty()) {
            line.Text = t;
            line.Source = s;
            line.Width = w;
            return;
        }
        std::size_t cut;
        if (flags & QF_StartEllipsis) cut = 0;
        else if (flags & QF_MidEllipsis) cut = text.size() / 2 - (text.size() % 2 == 0 && text.size() > 0 ? 1 : 0);
        else cut = text.size() - 1;
        text.erase(cut, 1);
        src.erase(src.begin() + static_cast<long>(cut));
    }
}

namespace {
// The glyph's outline placed at a pen position, in pixels with y down.
void PlaceOutline(const TGlyph& g, double scale, double aspect, double italic, double penX, double baseY,
                  std::vector<TContour>& out) {
    out.clear();
    out.reserve(g.Contours.size());
    for (const TContour& c : g.Contours) {
        TContour p;
        p.reserve(c.size());
        for (const TPtF& q : c) {
            const double y = q.Y * scale;
            // Font y points up, so it is subtracted from the baseline. The slant moves points
            // right in proportion to their height above the baseline, so the baseline itself stays
            // put.
            p.push_back(TPtF{float(penX + q.X * scale * aspect + italic * y), float(baseY - y)});
        }
        out.push_back(std::move(p));
    }
}
} // namespace

// The bounds cover the bare outline only, and callers add rad and radY themselves. The outputs
// hold usable values only when the result is true.
bool TFontObject::PlaceGlyph(char32_t ch, double penX, double baseY, std::vector<TContour>& placed, double bounds[4],
                             double& rad, double& radY) {
    if (IsFontSwitch(ch)) return false;
    const TGlyph* g = FFace->Glyph(ch);
    if (!g || g->Contours.empty()) return false;
    PlaceOutline(*g, FScale, FParams.Aspect, FParams.Italic * 0.5, penX, baseY, placed);
    // Inverted limits, so the first point sets all four sides.
    bounds[0] = bounds[1] = 1e300;
    bounds[2] = bounds[3] = -1e300;
    for (const TContour& c : placed)
        for (const TPtF& p : c) {
            bounds[0] = std::min(bounds[0], double(p.X));
            bounds[2] = std::max(bounds[2], double(p.X));
            bounds[1] = std::min(bounds[1], double(p.Y));
            bounds[3] = std::max(bounds[3], double(p.Y));
        }
    // The weight grows the shapes by up to this many pixels on each side.
    rad = std::max(0.0, double(FParams.Weight) * FParams.Height * 0.05);
    radY = rad * std::min(1.0, double(FParams.WeightAspect));
    return true;
}

// Uses the exact pen, while DrawGlyph snaps to quarter pixels, so the drawn ink can lie up to an
// eighth of a pixel to the side of this box.
bool TFontObject::InkBox(char32_t ch, double penX, double baseY, double box[4]) {
    std::vector<TContour> placed;
    double b[4], rad, radY;
    if (!PlaceGlyph(ch, penX, baseY, placed, b, rad, radY)) return false;
    box[0] = b[0] - rad;
    box[1] = b[1] - radY;
    box[2] = b[2] + rad;
    box[3] = b[3] + radY;
    return true;
}

// The returned pointer belongs to the cache and is good until a later call clears it, so it should
// be used before asking for another glyph.
const TFontObject::TCoverage* TFontObject::GlyphCoverage(char32_t ch, int phase) {
    // The low two bits hold the phase and the character sits above them, so the four phases of a
    // character have separate entries.
    const std::uint64_t key = (static_cast<std::uint64_t>(ch) << 2) | static_cast<std::uint64_t>(phase & 3);
    auto it = FCoverage.find(key);
    if (it != FCoverage.end()) return it->second.W > 0 ? &it->second : nullptr;
    if (FCoverage.size() > 4096) FCoverage.clear(); // a long text of many characters: start over
    // The entry is added before the work starts. Every early return below leaves its W at 0, which
    // marks the character as having nothing to draw.
    TCoverage& cv = FCoverage[key];
    std::vector<TContour> placed;
    double bounds[4], rad, radY;
    // Placed at the phase's pen offset on a baseline at 0.
    if (!PlaceGlyph(ch, phase * 0.25, 0.0, placed, bounds, rad, radY)) return nullptr;
    // Room for the growth plus one empty cell, so that dilation is not cut off at the grid's edge.
    const int pad = static_cast<int>(std::ceil(std::max(rad, radY))) + 1;
    const int x0 = static_cast<int>(std::floor(bounds[0])) - pad, y0 = static_cast<int>(std::floor(bounds[1])) - pad;
    const int x1 = static_cast<int>(std::ceil(bounds[2])) + pad + 1, y1 = static_cast<int>(std::ceil(bounds[3])) + pad;
    // With x bounds 1.2 to 8.6 and no weight, pad is 1, x0 is 0, x1 is 11 and W is 13. The spare
    // columns keep the right edge away from the clamp at W - 2.
    const int W = x1 - x0 + 2, H = y1 - y0;
    if (W <= 0 || H <= 0 || W > 8192 || H > 8192) return nullptr;
    for (TContour& k : placed)
        for (TPtF& p : k) {
            p.X -= float(x0);
            p.Y -= float(y0);
        }
    RasterizePolygons(placed, W, H, cv.Cov);
    if (rad > 0) DilateCoverage(cv.Cov, W, H, float(rad), float(radY));
    float gain = 1.0f;
    // Lightens the glyph by scaling coverage: a weight of -0.2 gives 0.7, and the result never
    // goes below 0.3.
    if (FParams.Weight < 0) gain = std::max(0.3f, 1.0f + FParams.Weight * 1.5f);
    float sharp = FParams.Sharpness;
    if (FParams.Filter == 2) sharp *= 1.3f; // sharper
    if (FParams.Filter == 3) sharp *= 0.8f; // smoother
    for (float& v : cv.Cov) {
        v *= gain;
        // Stretches contrast around one half. With sharp at 2, a coverage of 0.4 becomes 0.3 and
        // 0.2 becomes 0, while 0.5 stays.
        if (sharp != 1.0f) v = std::clamp(0.5f + (v - 0.5f) * sharp, 0.0f, 1.0f);
    }
    cv.X0 = x0;
    cv.Y0 = y0;
    cv.W = W;
    cv.H = H;
    return &cv;
}

void TFontObject::DrawGlyph(const TQFTextRequest& r, char32_t ch, double penX, double baseY) {
    // Pens snap to quarter pixels, so a glyph's coverage serves every place
    // it is drawn at with the same phase.
    double whole = std::floor(penX);
    // Rounds to the nearest quarter: 10.3 gives phase 1, and 10.9 gives 4, which the next lines
    // turn into phase 0 at pixel 11.
    int phase = static_cast<int>(std::floor((penX - whole) * 4.0 + 0.5));
    if (phase >= 4) {
        phase = 0;
        whole += 1;
    }
    const TCoverage* cv = GlyphCoverage(ch, phase);
    if (!cv) return;
    // Keeps the conversions to int below within range.
    if (!(std::fabs(whole) < 1e7 && std::fabs(baseY) < 1e7)) return;
    // RenderText passes a baseline already on a whole pixel, so this cast drops no fraction.
    const int x0 = static_cast<int>(whole) + cv->X0, y0 = static_cast<int>(baseY) + cv->Y0;
    // Nothing of it inside the clip: nothing to do.
    if (x0 + cv->W <= 0 || y0 + cv->H <= 0 || x0 >= r.ClipWidth || y0 >= r.ClipHeight) return;
    const std::uint32_t src = PremultiplyColor(r.Color, r.Opacity > 256 ? 256 : r.Opacity);
    auto* base = static_cast<std::uint8_t*>(r.Target);
    for (int y = 0; y < cv->H; ++y) {
        const int ty = y0 + y;
        if (ty < 0 || ty >= r.ClipHeight) continue;
        auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(ty) * r.Stride);
        const float* line = cv->Cov.data() + static_cast<std::size_t>(y) * cv->W;
        for (int x = 0; x < cv->W; ++x) {
            const int tx = x0 + x;
            if (tx < 0 || tx >= r.ClipWidth) continue;
            const float c = line[x];
            if (c <= 0.0f) continue;
            std::uint32_t px;
            // The pixel is copied by memcpy, so the access does not rely on the target's alignment
            // or declared type.
            std::memcpy(&px, row + tx, 4);
            px = BlendCoverage(px, src, c);
            std::memcpy(row + tx, &px, 4);
        }
    }
}

// Measures or draws in one pass over the lines. A measuring request writes nothing to the target
// and gets its result back in the request's own rectangle, while a drawing request leaves that
// rectangle unchanged.
void TFontObject::RenderText(TQFTextRequest* Request) {
    if (!Request) return;
    TQFTextRequest& r = *Request;
    const std::uint32_t flags = r.Flags;
    // Zero means draw and 2 means measure the ink. Other non-zero values measure the line boxes
    // from advances and line height.
    const std::uint32_t measure = (flags & QF_MeasureMask) >> 20;
    // The record is packed: read its doubles by value.
    const double xs = r.XSpacing, ys = r.YSpacing, mxs = r.MaxXSpacing;
    const double xSpacing = std::isfinite(xs) ? std::clamp(xs, -1000.0, 1000.0) : 0.0;
    const double ySpacing = std::isfinite(ys) ? std::clamp(ys, 0.0, 100.0) : 1.0;
    const double maxXSpacing = std::isfinite(mxs) ? std::clamp(mxs, 0.0, 1000.0) : 0.0;
    if (!std::isfinite(r.Left) || !std::isfinite(r.Top) || !std::isfinite(r.Right) || !std::isfinite(r.Bottom))
        return;

    // Split the text into lines, UTF-16 to code points.
    std::vector<TLine> lines(1);
    std::size_t sourceLength = 0;
    if (r.Text) {
        const wchar_t* t = r.Text;
        for (std::size_t i = 0; t[i] && i < (1u << 24); ++i) {
            char32_t c = static_cast<char16_t>(t[i]);
            const int at = static_cast<int>(i);
            // Looking one unit ahead is possible because t[i] is not the terminator. The pair D83D
            // DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600. An unpaired half is kept as a
            // character of its own.
            if (c >= 0xD800 && c < 0xDC00 && t[i + 1] >= 0xDC00 && t[i + 1] < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(t[i + 1]) - 0xDC00);
                ++i;
            }
            sourceLength = i + 1;
            if (c == U'\n' && !(flags & QF_SingleLine)) {
                lines.back().Text.push_back(c); // zero width, keeps its position
                lines.back().Source.push_back(at);
                lines.emplace_back();
                continue;
            }
            // In single-line mode a line break becomes a space, so the words around it stay apart.
            lines.back().Text.push_back(c == U'\n' ? U' ' : c);
            lines.back().Source.push_back(at);
        }
    }
    const double boxW = r.Right - r.Left;
    // A single-line request keeps the text's line breaks out, not the
    // wrapping it asks for: the labels always send the single-line bit.
    if ((flags & (QF_WordBreak | QF_CharBreak)) && boxW > 0) {
        std::vector<TLine> rows;
        for (TLine& l : lines) WrapLine(l, boxW, (flags & QF_WordBreak) != 0, xSpacing, rows);
        lines = std::move(rows);
    }
    for (TLine& l : lines) {
        l.Width = LineWidth(l.Text, xSpacing);
        if ((flags & (QF_EndEllipsis | QF_StartEllipsis | QF_MidEllipsis)) && boxW > 0) Ellipsize(l, boxW, flags, xSpacing);
    }

    const double step = FLineHeight * ySpacing;
    // There is at least one line here, so the subtraction cannot wrap. Three lines of height 20
    // with ySpacing 1.5 take 20 + 2 * 30 = 80.
    const double blockH = FLineHeight + double(lines.size() - 1) * step;
    double blockTop;
    switch (flags & QF_VAlignMask) {
    // The baseline lies FAscent below blockTop, so this puts the tops of the capitals exactly at
    // r.Top.
    case QF_CapTop: blockTop = r.Top + FCapHeight - FAscent; break;
    case QF_Bottom: blockTop = r.Bottom - blockH; break;
    case QF_VCenter: blockTop = (r.Top + r.Bottom - blockH) * 0.5; break;
    case QF_VCenterUpper: blockTop = std::floor((r.Top + r.Bottom - blockH) * 0.5); break;
    case QF_VCenterCaps:
        // Centres the capitals and not the line box, then moves up by half the distance between
        // the first and last baselines.
        blockTop = (r.Top + r.Bottom) * 0.5 + FCapHeight * 0.5 - FAscent - double(lines.size() - 1) * step * 0.5;
        break;
    default: blockTop = r.Top; break;
    }

    auto lineX = [&](double width) {
        switch (flags & QF_AlignMask) {
        case QF_Right: return r.Right - width;
        case QF_HCenter: return (r.Left + r.Right - width) * 0.5;
        default: return r.Left;
        }
    };

    double ext[4] = {1e300, 1e300, -1e300, -1e300};
    // The caller's array needs three floats for each UTF-16 unit and three more for the end of the
    // text.
    float* positions = (measure && (flags & QF_Positions)) ? static_cast<float*>(r.Target2) : nullptr;
    // Requires a stride of at least four bytes per clipped pixel, so the pixels drawn in one row
    // do not reach into the next.
    const bool canDraw = !measure && r.Target && r.ClipWidth > 0 && r.ClipHeight > 0 &&
                         r.ClipWidth <= (1 << 16) && r.ClipHeight <= (1 << 16) &&
                         std::abs(static_cast<long long>(r.Stride)) >= 4LL * r.ClipWidth && r.Opacity > 0;
    double lastTop = blockTop, lastX = r.Left;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        TLine& l = lines[li];
        double extra = 0;
        // Spreads the free width over the gaps, up to maxXSpacing. A width of 80 in a box of 100
        // with 5 characters leaves 5 per gap; with a limit of 3 the line becomes 92 wide.
        if ((flags & QF_FillWidth) && l.Text.size() > 1 && l.Width < boxW)
            extra = std::min(maxXSpacing, (boxW - l.Width) / double(l.Text.size() - 1));
        const double width = l.Width + extra * double(l.Text.size() > 0 ? l.Text.size() - 1 : 0);
        const double top = blockTop + double(li) * step;
        // A whole-pixel baseline lets the coverage cache do without a vertical phase.
        const double baseY = std::floor(top + FAscent + 0.5);
        double pen = lineX(width);
        if (measure != 2) {
            ext[0] = std::min(ext[0], pen);
            ext[2] = std::max(ext[2], pen + width);
            ext[1] = std::min(ext[1], top);
            ext[3] = std::max(ext[3], top + FLineHeight);
        }
        for (std::size_t i = 0; i < l.Text.size(); ++i) {
            const char32_t c = l.Text[i];
            const double adv = Advance(c);
            if (positions) {
                // Slots are addressed by source unit, not by place in the line. Characters sharing
                // an index, such as the dots of an ellipsis, write the same slot and the last one
                // stays.
                const std::size_t at = static_cast<std::size_t>(l.Source[i]);
                positions[at * 3 + 0] = float(pen);
                positions[at * 3 + 1] = float(pen + adv);
                positions[at * 3 + 2] = float(top);
            }
            if (measure == 2) {
                double b[4];
                if (InkBox(c, pen, baseY, b)) {
                    ext[0] = std::min(ext[0], b[0]);
                    ext[1] = std::min(ext[1], b[1]);
                    ext[2] = std::max(ext[2], b[2]);
                    ext[3] = std::max(ext[3], b[3]);
                }
            } else if (canDraw) {
                DrawGlyph(r, c, pen, baseY);
            }
            pen += adv;
            if (i + 1 < l.Text.size()) pen += xSpacing + extra;
        }
        lastTop = top;
        lastX = pen;
    }
    // One slot past the last unit holds the pen's final place, for a caret after the text.
    if (positions) {
        positions[sourceLength * 3 + 0] = float(lastX);
        positions[sourceLength * 3 + 1] = float(lastX);
        positions[sourceLength * 3 + 2] = float(lastTop);
    }
    if (measure) {
        // The limits are still inverted when an ink measurement met no visible glyph.
        if (ext[0] > ext[2]) { // nothing drawn: an empty box at the start
            ext[0] = ext[2] = r.Left;
            ext[1] = ext[3] = blockTop;
        }
        r.Left = ext[0];
        r.Top = ext[1];
        r.Right = ext[2];
        r.Bottom = ext[3];
    }
}

} // namespace glyphvault
