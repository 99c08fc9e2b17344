// Fonts of the font cache: glyph fonts of our own format, and system or
// private font files whose outlines GDI hands out.
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "GlyphRaster.h"
#include "GlyphVaultApi.h"
#include "SlimSync.h"
#include "HNFont.h"

using namespace glyphvault;

namespace {

// Guards both maps below. MakeFace runs with it held, so nothing called from there may take it
// again.
TSlimLock CacheLock;
// Keyed by the lower-cased path as the caller spelled it, so two spellings of one file, such as
// with / and \, make two entries. The font parameters are not part of the key: fonts that differ
// only in them share a face.
std::map<std::wstring, std::shared_ptr<TFontFace>> Faces;
// Outlives FontCache_CleanUp, so a face built again later does not add its file to GDI a second
// time. False means that adding failed, and the next MakeFace tries again.
std::map<std::wstring, bool> PrivateFonts; // files added with FR_PRIVATE

std::wstring Lower(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

// Refuses empty files and those of 64 MiB or more, which also keeps the size within the DWORD that
// ReadFile takes. After false, out may have been resized and its contents mean nothing.
bool ReadWholeFile(const std::wstring& path, std::vector<std::uint8_t>& out) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(h, &size) && size.QuadPart > 0 && size.QuadPart < (64LL << 20);
    if (ok) {
        out.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD got = 0;
        ok = ReadFile(h, out.data(), static_cast<DWORD>(out.size()), &got, nullptr) && got == out.size();
    }
    CloseHandle(h);
    return ok;
}

// A face whose outlines come from a GDI font made at one pixel per font unit.
class TGdiFace : public TFontFace {
public:
    TGdiFace(const std::wstring& face, bool bold, bool italic) {
        FDC = CreateCompatibleDC(nullptr);
        LOGFONTW lf{};
        // A negative height asks for the em size rather than the cell height, which would include
        // internal leading. 2048 is only the size of the probe.
        lf.lfHeight = -2048;
        lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = italic ? TRUE : FALSE;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
        lf.lfQuality = ANTIALIASED_QUALITY;
        // Cuts longer names to 31 characters and the terminator.
        lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
        // Ask once for the em square, then make the font at that size so
        // outlines arrive in font units.
        HFONT probe = CreateFontIndirectW(&lf);
        HGDIOBJ old = SelectObject(FDC, probe);
        // Stays in force when the font has no outline metrics or reports an em below 16.
        UINT em = 2048;
        if (UINT n = GetOutlineTextMetricsW(FDC, 0, nullptr)) {
            std::vector<std::uint8_t> buf(n);
            auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buf.data());
            if (GetOutlineTextMetricsW(FDC, n, otm) && otm->otmEMSquare >= 16) em = otm->otmEMSquare;
        }
        // GDI does not delete a font that is still selected, so the old one goes back in first.
        SelectObject(FDC, old);
        DeleteObject(probe);
        // At this height one pixel equals one font unit: an em of 1000 gives -1000, and metrics
        // and outlines need no scaling.
        lf.lfHeight = -static_cast<LONG>(em);
        FFont = CreateFontIndirectW(&lf);
        FOld = SelectObject(FDC, FFont);
        UnitsPerEm = static_cast<int>(em);
        TEXTMETRICW tm{};
        if (GetTextMetricsW(FDC, &tm)) {
            Ascent = float(tm.tmAscent);
            Descent = float(tm.tmDescent);
            LineGap = float(tm.tmExternalLeading);
        }
        // Estimates for fonts without these metrics: an ascent of 1900 gives a cap height of 1368
        // and an x-height of 988. The outline metrics below replace them only where they are
        // positive.
        CapHeight = Ascent * 0.72f;
        XHeight = Ascent * 0.52f;
        if (UINT n = GetOutlineTextMetricsW(FDC, 0, nullptr)) {
            std::vector<std::uint8_t> buf(n);
            auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buf.data());
            if (GetOutlineTextMetricsW(FDC, n, otm)) {
                if (otm->otmsCapEmHeight > 0) CapHeight = float(otm->otmsCapEmHeight);
                if (otm->otmsXHeight > 0) XHeight = float(otm->otmsXHeight);
            }
        }
        // Some fonts leave the cap height out: take it from the letter H.
        if (const TGlyph* h = Glyph(U'H')) {
            // Y grows upwards, so the largest Y is the top of the letter. It replaces the value
            // from the metrics too whenever it is positive. This step stands last because loading
            // a glyph needs FDC with the final font selected.
            float top = 0;
            for (const auto& c : h->Contours)
                for (const auto& p : c) top = std::max(top, p.Y);
            if (top > 0) CapHeight = top;
        }
    }
    ~TGdiFace() override {
        // The order matters: the font must leave the device context before it can be deleted.
        SelectObject(FDC, FOld);
        DeleteObject(FFont);
        DeleteDC(FDC);
    }

protected:
    // Returns false when the font has no such character, and true without contours for a blank.
    // Characters above 0xFFFF are refused because the GDI calls here take a single UTF-16 unit.
    bool LoadGlyph(char32_t ch, TGlyph& out) override {
        if (ch > 0xFFFF) return false;
        WCHAR w = static_cast<WCHAR>(ch);
        // A missing character comes back as 0xFFFF. Without this check GDI would hand out the
        // outline of the font's default glyph instead.
        WORD index = 0xFFFF;
        if (GetGlyphIndicesW(FDC, &w, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR || index == 0xFFFF)
            return false;
        // The identity matrix: FIXED stores the fraction first, so {0, 1} is 1.0.
        MAT2 m{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
        GLYPHMETRICS gm{};
        // With no buffer the call returns the size needed and already fills the metrics, so the
        // advance is known before any outline is read.
        DWORD n = GetGlyphOutlineW(FDC, w, GGO_NATIVE | GGO_UNHINTED, &gm, 0, nullptr, &m);
        if (n == GDI_ERROR) return false;
        out.Advance = float(gm.gmCellIncX);
        if (n == 0) return true; // a blank such as the space
        std::vector<std::uint8_t> buf(n);
        if (GetGlyphOutlineW(FDC, w, GGO_NATIVE | GGO_UNHINTED, &gm, n, buf.data(), &m) == GDI_ERROR) return false;
        // Signed whole part plus unsigned fraction: -0.25 arrives as -1 and 49152 / 65536.
        auto fx = [](FIXED f) { return float(f.value) + float(f.fract) / 65536.0f; };
        std::size_t at = 0;
        while (at + sizeof(TTPOLYGONHEADER) <= n) {
            const auto* hdr = reinterpret_cast<const TTPOLYGONHEADER*>(buf.data() + at);
            // A contour shorter than its own header would stall the loop, and one longer than the
            // rest would read past the buffer; contours read so far are kept.
            if (hdr->cb < sizeof(TTPOLYGONHEADER) || hdr->cb > n - at) break;
            TContour c;
            TPtF start{fx(hdr->pfxStart.x), fx(hdr->pfxStart.y)};
            c.push_back(start);
            std::size_t p = at + sizeof(TTPOLYGONHEADER);
            const std::size_t end = at + hdr->cb;
            // The 4 bytes are the type and point count in front of each curve's points.
            while (p + 4 <= end) {
                const auto* curve = reinterpret_cast<const TTPOLYCURVE*>(buf.data() + p);
                const std::size_t cpfx = curve->cpfx;
                if (p + 4 + cpfx * sizeof(POINTFX) > end) break;
                std::vector<TPtF> pts(cpfx);
                for (std::size_t i = 0; i < cpfx; ++i) pts[i] = TPtF{fx(curve->apfx[i].x), fx(curve->apfx[i].y)};
                if (curve->wType == TT_PRIM_QSPLINE && cpfx >= 2) {
                    // Quadratic B-spline: implied on-curve points halfway between controls.
                    TPtF a = c.back();
                    // The last point is the end and those before it are controls. Three points P0,
                    // P1, P2 give two curves: one from a to the middle of P0 and P1, then one from
                    // there to P2.
                    for (std::size_t i = 0; i + 1 < cpfx; ++i) {
                        TPtF ctrl = pts[i];
                        TPtF b = (i + 2 == cpfx) ? pts[i + 1]
                                                 : TPtF{(pts[i].X + pts[i + 1].X) * 0.5f, (pts[i].Y + pts[i + 1].Y) * 0.5f};
                        // Eight straight pieces per curve. k starts at 1 because a is already in
                        // the contour, and k = 8 lands exactly on b.
                        for (int k = 1; k <= 8; ++k) {
                            float t = float(k) / 8.0f, u = 1 - t;
                            c.push_back(TPtF{u * u * a.X + 2 * u * t * ctrl.X + t * t * b.X,
                                             u * u * a.Y + 2 * u * t * ctrl.Y + t * t * b.Y});
                        }
                        a = b;
                    }
                } else if (curve->wType == TT_PRIM_CSPLINE && cpfx >= 3) {
                    TPtF a = c.back();
                    // Each curve takes three points, two controls and an end; one or two points
                    // left over are ignored.
                    for (std::size_t i = 0; i + 2 < cpfx; i += 3) {
                        for (int k = 1; k <= 10; ++k) {
                            float t = float(k) / 10.0f, u = 1 - t;
                            c.push_back(TPtF{u * u * u * a.X + 3 * u * u * t * pts[i].X + 3 * u * t * t * pts[i + 1].X +
                                                 t * t * t * pts[i + 2].X,
                                             u * u * u * a.Y + 3 * u * u * t * pts[i].Y + 3 * u * t * t * pts[i + 1].Y +
                                                 t * t * t * pts[i + 2].Y});
                        }
                        a = pts[i + 2];
                    }
                } else {
                    // Line records, and splines with too few points, are taken as straight
                    // corners.
                    c.insert(c.end(), pts.begin(), pts.end());
                }
                p += 4 + cpfx * sizeof(POINTFX);
            }
            // Fewer than three points enclose no area.
            if (c.size() >= 3) out.Contours.push_back(std::move(c));
            // Steps by the size in the header, not by p, so a contour broken off early does not
            // shift the next one.
            at = end;
        }
        return true;
    }

private:
    // The face owns the device context and the font, which stays selected in it from construction
    // to destruction.
    HDC FDC = nullptr;
    HFONT FFont = nullptr;
    HGDIOBJ FOld = nullptr;
};

// Face names for the stems of the usual font files, used when the file is
// not there and the system has to find a match by name.
std::wstring FaceForStem(const std::wstring& stemLower, bool& bold, bool& italic) {
    struct TMap {
        const wchar_t* Stem;
        const wchar_t* Face;
        bool Bold, Italic;
    };
    static const TMap map[] = {
        {L"arial", L"Arial", false, false},
        {L"arialbd", L"Arial", true, false},
        {L"segoeui", L"Segoe UI", false, false},
        {L"segoeuib", L"Segoe UI", true, false},
        {L"segoeuisl", L"Segoe UI Semilight", false, false},
        {L"tahoma", L"Tahoma", false, false},
        {L"tahomabd", L"Tahoma", true, false},
        {L"consola", L"Consolas", false, false},
        {L"lucon", L"Lucida Console", false, false},
        {L"opensans-regular", L"Open Sans", false, false},
        {L"opensans-condlight", L"Open Sans Condensed Light", false, false},
        {L"verdana", L"Verdana", false, false},
        {L"cour", L"Courier New", false, false},
    };
    // Both flags are written on every path, so a caller's earlier values do not survive.
    bold = italic = false;
    for (const TMap& m : map)
        if (stemLower == m.Stem) {
            bold = m.Bold;
            italic = m.Italic;
            return m.Face;
        }
    // An unlisted stem serves as the face name itself, in lower case, and GDI looks for the
    // nearest match.
    return stemLower;
}

// The caller must hold CacheLock, since PrivateFonts is changed here. A path such as
// C:\Fonts\ArialBD.TTF splits into the stem "arialbd" and the extension ".ttf".
std::shared_ptr<TFontFace> MakeFace(const std::wstring& path) {
    std::wstring lower = Lower(path);
    std::size_t slash = lower.find_last_of(L"\\/");
    std::wstring file = slash == std::wstring::npos ? lower : lower.substr(slash + 1);
    std::size_t dot = file.find_last_of(L'.');
    std::wstring ext = dot == std::wstring::npos ? L"" : file.substr(dot);
    std::wstring stem = dot == std::wstring::npos ? file : file.substr(0, dot);

    std::vector<std::uint8_t> data;
    const bool have = ReadWholeFile(path, data);
    if (ext == L".hnfont") {
        THNFontData font;
        // Our own format has no fallback to a system font: a missing or broken file gives no face.
        if (!have || !ParseHNFont(data.data(), data.size(), font)) return nullptr;
        return std::make_shared<THNFontFace>(std::move(font));
    }
    bool bold = false, italic = false;
    std::wstring face;
    if (have) {
        std::u16string family, style;
        if (ReadFontNames(data.data(), data.size(), family, style)) {
            face.assign(family.begin(), family.end());
            std::wstring st(style.begin(), style.end());
            // Case matters: "Bold Italic" sets both flags, while "Semibold" sets neither.
            bold = st.find(L"Bold") != std::wstring::npos;
            italic = st.find(L"Italic") != std::wstring::npos || st.find(L"Oblique") != std::wstring::npos;
            // The file has to be added before TGdiFace is built below, or GDI could not find its
            // family by name.
            if (!PrivateFonts[lower]) PrivateFonts[lower] = AddFontResourceExW(path.c_str(), FR_PRIVATE, nullptr) > 0;
        }
    }
    // Reached when the file is missing or its names cannot be read; a file that named its family
    // keeps its own flags.
    if (face.empty()) face = FaceForStem(stem, bold, italic);
    // Empty only when the stem is empty as well, as for a path that ends in a slash.
    if (face.empty()) return nullptr;
    return std::make_shared<TGdiFace>(face, bold, italic);
}

} // namespace

// Returns null on each failure; the catch keeps exceptions from crossing the C boundary.
extern "C" IFontCacheFont* FontCache_AcquireFont(const char* FontFile, const TQFParams* Params) {
    if (!FontFile || !Params) return nullptr;
    try {
        int n = MultiByteToWideChar(CP_ACP, 0, FontFile, -1, nullptr, 0);
        // The count includes the terminator, so 1 is an empty name and 0 a failed conversion.
        if (n <= 1 || n > 32768) return nullptr;
        std::wstring path(static_cast<std::size_t>(n), L'\0');
        MultiByteToWideChar(CP_ACP, 0, FontFile, -1, path.data(), n);
        // Drops the terminator the conversion wrote, which would otherwise become part of the key
        // and the file name.
        path.resize(static_cast<std::size_t>(n - 1));
        std::shared_ptr<TFontFace> face;
        {
            // Held across lookup and creation, so two threads asking for the same file do not
            // build it twice.
            std::lock_guard<TSlimLock> lock(CacheLock);
            const std::wstring key = Lower(path);
            auto it = Faces.find(key);
            if (it != Faces.end()) {
                face = it->second;
            } else {
                face = MakeFace(path);
                // Failures are not cached, so a file that appears later is found by the next call.
                if (face) Faces[key] = face;
            }
        }
        if (!face) return nullptr;
        return new TFontObject(face, *Params);
    } catch (...) {
        return nullptr;
    }
}

extern "C" void FontCache_CleanUp() {
    std::lock_guard<TSlimLock> lock(CacheLock);
    Faces.clear(); // font objects keep their own faces alive
}

extern "C" std::int32_t FontCache_GetStats(std::int32_t* FontCount, std::int32_t* GlyphCount) {
    std::lock_guard<TSlimLock> lock(CacheLock);
    // Either pointer may be null; the font count is also the return value.
    if (FontCount) *FontCount = static_cast<std::int32_t>(Faces.size());
    if (GlyphCount) *GlyphCount = 0;
    return static_cast<std::int32_t>(Faces.size());
}

void FontEngineShutdown() {
    // Takes CacheLock itself, so it has to run before the lock below.
    FontCache_CleanUp();
    std::lock_guard<TSlimLock> lock(CacheLock);
    for (auto& [file, added] : PrivateFonts)
        if (added) RemoveFontResourceExW(file.c_str(), FR_PRIVATE, nullptr);
    PrivateFonts.clear();
}
