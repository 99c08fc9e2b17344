// The value controls' painting as the editor repaints them: one label with a
// twenty-character caption in the fixed test font (the editor has 26), and
// the buttons: a Sober button with caption and arrow, a glyph blended at half
// level and a vector check box, at 96 and 192 PPI.
#include "Bench.h"
#include "BenchUnits.h"

#include "CommonQuickControls.h"

namespace {
struct TLabelBench {
    TQuickLabel* Label;
    TDIBmp* Image;
    TLabelBench() {
        // The units have to be started before the first control or font is created.
        lcbench::StartControlUnits();
        Label = New<TQuickLabel>(nullptr);
        Label->QuickFont()->SetName(L"DejaVuSans");
        Label->QuickFont()->SetHeight(13);
        Label->SetColor(0x303030);
        Label->SetCaption(L"Spectrum gain -24 dB"); // twenty characters
        // Sized only after font and caption are set, with 4 spare pixels each way; painting at (1,
        // 1) leaves a margin on all sides.
        Image = New<TDIBmp>(Label->Width() + 4, Label->Height() + 4, 32, false);
    }
};
// Created on the first run rather than during static initialisation, so a filtered-out benchmark
// creates no control.
TLabelBench& Bench() {
    static TLabelBench b;
    return b;
}
} // namespace

LC_BENCHMARK("Label repaint, 20 characters") {
    TLabelBench& b = Bench();
    // One run paints 26 labels, so the reported median is for the whole set and the rate is per
    // label.
    for (int i = 0; i < 26; ++i) PaintControlToDIB(b.Label, b.Image, 1, 1);
    lcbench::Keep(b.Image->PixelAddress(0, 0));
    result.Items = 26;
    result.Unit = "labels";
}

namespace {
// A glyph button whose highlight level the benchmark sets.
class TLevelBtn : public TQuickBtn {
  public:
    using TQuickBtn::TQuickBtn;
    // Writes the inherited level directly, so the button can be held at a state between its two
    // images.
    void SetLevel(Int32 L) { FFXLevel = L; }

  protected:
    ~TLevelBtn() override = default;
};

struct TButtonBench {
    TDispMetrics* M;
    TQuickBtn* Sober;
    TLevelBtn* Glyph;
    TVectorCheckBox* Check;
    TDIBmp* Image;
    explicit TButtonBench(Int32 PPI) {
        lcbench::StartControlUnits();
        // Whole multiples of 96 are expected, because the division truncates: 192 gives 2, but 144
        // would give 1.
        const Int32 k = PPI / 96;
        // Each bench has its own metrics, so the 96 and 192 PPI sets can exist side by side in one
        // process.
        M = New<TDispMetrics>();
        M->SetPPI(PPI, PPI);
        Sober = New<TQuickBtn>(nullptr);
        SetDispMetrics(Sober, M);
        Sober->SetBounds(0, 0, 96 * k, 22 * k);
        Sober->QuickFont()->SetName(L"DejaVuSans");
        Sober->QuickFont()->SetHeight(13.0f * k);
        Sober->SetColor(0x00604830);
        Sober->SetStyle(FS_Sober);
        Sober->SetAllCorners(BC_Rounded_Medium);
        Sober->SetOptions(tbDownArrow);
        Sober->SetCaption(L"1024 bands");

        Glyph = New<TLevelBtn>(nullptr);
        SetDispMetrics(Glyph, M);
        Glyph->SetFXType(FX_Blend);
        TDIBmp* g = Glyph->Glyph();
        // Two square images side by side, 48 by 24 pixels at 96 PPI. The loop fills the left half
        // with one colour and the right half with another, and the image count of 2 below matches
        // that layout.
        g->SetSize(2 * 24 * k, 24 * k, 32);
        for (Int32 y = 0; y < 24 * k; ++y)
            for (Int32 x = 0; x < 48 * k; ++x)
                *reinterpret_cast<Cardinal*>(g->PixelAddress(x, y)) = x < 24 * k ? 0xFF305070u : 0xFFE0A040u;
        g->SetILCount(2);
        // The pixels were written straight into the bitmap, so the button is told of the change
        // explicitly, before it is painted.
        Glyph->GlyphChanged();
        Glyph->SetLevel(6144);

        Check = New<TVectorCheckBox>(nullptr);
        SetDispMetrics(Check, M);
        Check->SetBounds(0, 0, 96 * k, 21 * k);
        Check->QuickFont()->SetName(L"DejaVuSans");
        Check->QuickFont()->SetHeight(13.0f * k);
        Check->SetCaption(L"Keep in front");
        Check->UpdateCheckSize();
        Check->SetChecked(true);
        // Room for the widest control, 96 * k, painted at (4, 4) with 4 pixels to spare: 104 by 32
        // at 96 PPI.
        Image = New<TDIBmp>(96 * k + 8, 24 * k + 8, 32, false);
    }
};

// The three controls are painted over one another at the same spot, since only the time counts and
// not the final picture.
void RepaintButtons(TButtonBench& B, lcbench::TBenchResult& Result) {
    PaintControlToDIB(B.Sober, B.Image, 4, 4);
    PaintControlToDIB(B.Glyph, B.Image, 4, 4);
    PaintControlToDIB(B.Check, B.Image, 4, 4);
    lcbench::Keep(B.Image->PixelAddress(0, 0));
    Result.Items = 3;
    Result.Unit = "controls";
}
} // namespace

LC_BENCHMARK("Buttons: Sober with caption and arrow, half-blended glyph, LED check box, 96 PPI") {
    // Static, so the controls are built once, within the first run, and later runs time the
    // painting alone.
    static TButtonBench b(96);
    RepaintButtons(b, result);
}

LC_BENCHMARK("Buttons: Sober with caption and arrow, half-blended glyph, LED check box, 192 PPI") {
    static TButtonBench b(192);
    RepaintButtons(b, result);
}
