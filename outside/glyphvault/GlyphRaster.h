// portable: text layout, anti-aliased glyph rasterising and compositing into
// 32-bit premultiplied pixels, on top of any source of glyph outlines.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "GlyphVaultApi.h"
#include "SlimSync.h"
#include "HNFont.h"

namespace glyphvault {

// A typeface: metrics in font units and outlines by character.
class TFontFace {
public:
    virtual ~TFontFace() = default;
    int UnitsPerEm = 1000;
    float Ascent = 800, Descent = 200, LineGap = 0, CapHeight = 700, XHeight = 500;
    // The outline of a character, or nullptr when the face has none. The
    // result stays valid as long as the face.
    const TGlyph* Glyph(char32_t ch);

protected:
    virtual bool LoadGlyph(char32_t ch, TGlyph& out) = 0;

private:
    TSlimLock FLock;
    std::unordered_map<char32_t, std::unique_ptr<TGlyph>> FCache;
};

// A face read from an .hnfont file image.
class THNFontFace : public TFontFace {
public:
    explicit THNFontFace(THNFontData data);

protected:
    bool LoadGlyph(char32_t ch, TGlyph& out) override;

private:
    THNFontData FData;
};

// Coverage of a set of polygons (pixel coordinates, y down) on a W x H grid,
// non-zero fill, values 0..1.
void RasterizePolygons(const std::vector<TContour>& contours, int W, int H, std::vector<float>& coverage);

// Grows (Radius > 0) the shapes in a coverage grid by up to Radius pixels.
void DilateCoverage(std::vector<float>& cov, int W, int H, float RadiusX, float RadiusY);

// One font at one size and style: the object FontCache_AcquireFont returns.
class TFontObject : public IFontCacheFont {
public:
    TFontObject(std::shared_ptr<TFontFace> face, const TQFParams& params);
    virtual ~TFontObject() = default;

    void Release() override;
    std::int32_t Reserved1() override { return 0; }
    std::int32_t Reserved2() override { return 0; }
    void RenderText(TQFTextRequest* Request) override;
    void GetMetrics(TQFMetrics* Metrics) override;

    double Scale() const { return FScale; }

private:
    struct TLine {
        std::u32string Text;
        std::vector<int> Source; // index into the request's text for each character
        double Width = 0;
    };
    double Advance(char32_t ch);
    double LineWidth(const std::u32string& s, double xSpacing);
    // Splits a line into rows no wider than maxWidth; spaces at a row's end
    // hang past it.
    void WrapLine(TLine& line, double maxWidth, bool words, double xSpacing, std::vector<TLine>& rows);
    void Ellipsize(TLine& line, double maxWidth, std::uint32_t flags, double xSpacing);
    void DrawGlyph(const TQFTextRequest& r, char32_t ch, double penX, double baseY);
    bool InkBox(char32_t ch, double penX, double baseY, double box[4]);
    // The glyph's outline at the pen position, its bounds and the widening
    // of the weight; False when the character draws nothing.
    bool PlaceGlyph(char32_t ch, double penX, double baseY, std::vector<TContour>& placed, double bounds[4],
                    double& rad, double& radY);

    // A glyph's coverage at one quarter-pixel pen phase, relative to the pen
    // on a whole pixel and the baseline.
    struct TCoverage {
        int X0 = 0, Y0 = 0, W = 0, H = 0;
        std::vector<float> Cov;
    };
    const TCoverage* GlyphCoverage(char32_t ch, int phase);
    std::unordered_map<std::uint64_t, TCoverage> FCoverage;

    std::shared_ptr<TFontFace> FFace;
    TQFParams FParams;
    double FScale; // pixels per font unit
    double FAscent, FLineHeight, FCapHeight;
};

// Opacity and colour of one request as a premultiplied source pixel scaled by
// coverage 0..1 and composited over a destination pixel.
std::uint32_t BlendCoverage(std::uint32_t dst, std::uint32_t premulColor, float coverage);
std::uint32_t PremultiplyColor(std::uint32_t color, std::int32_t opacity);

} // namespace glyphvault
