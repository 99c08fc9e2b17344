// Text through the font cache: a line of a control's caption drawn and
// measured with a preset font, as the controls do every frame they repaint.
#include "Bench.h"

#include <vector>

#include "HNLibrary.h"
#include "QuickFont.h"
#include "QuickFont_Util.h"
#include "VistaUtil.h"

namespace {
TQuickFont* BenchFont() {
    static TQuickFont* font = [] {
        HNLibraryInit();
        VistaUtilInit();
        QuickFontUtilInit();
        InitQuickFont();
        TQuickFont* f = New<TQuickFont>();
        f->SetName(L"P_Normal");
        return f;
    }();
    return font;
}
const String Caption = L"Spectrum 1024 bands, -24.5 dB";
} // namespace

LC_BENCHMARK("QuickFont draw caption 320x24") {
    static std::vector<Cardinal> px(320 * 24);
    IFontCacheFont* f = BenchFont()->Ready();
    TQFTextRequest r;
    BenchFont()->FillRequest(r, Caption, 0x18);
    r.Target = px.data();
    r.Stride = 320 * 4;
    r.ClipWidth = 320;
    r.ClipHeight = 24;
    r.Right = 320;
    r.Bottom = 24;
    r.Color = 0xFFFFFFFF;
    for (int i = 0; i < 10; ++i)
        if (f) f->RenderText(&r);
    lcbench::Keep(px.data());
    result.Items = 10.0 * static_cast<double>(Caption.size());
    result.Unit = "glyphs";
}

LC_BENCHMARK("QuickFont measure caption") {
    Int32 w = 0, h = 0;
    for (int i = 0; i < 100; ++i) BenchFont()->MeasureText(Caption, w, h);
    lcbench::Keep(&w);
    result.Items = 100;
    result.Unit = "measures";
}
