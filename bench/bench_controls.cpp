// The value controls' painting as the editor repaints them: one label with a
// twenty-character caption in the fixed test font (the editor has 26).
#include "Bench.h"
#include "BenchUnits.h"

#include "CommonQuickControls.h"

namespace {
struct TLabelBench {
    TQuickLabel* Label;
    TDIBmp* Image;
    TLabelBench() {
        lcbench::StartControlUnits();
        Label = New<TQuickLabel>(nullptr);
        Label->QuickFont()->SetName(L"DejaVuSans");
        Label->QuickFont()->SetHeight(13);
        Label->SetColor(0x303030);
        Label->SetCaption(L"Spectrum gain -24 dB"); // twenty characters
        Image = New<TDIBmp>(Label->Width() + 4, Label->Height() + 4, 32, false);
    }
};
TLabelBench& Bench() {
    static TLabelBench b;
    return b;
}
} // namespace

LC_BENCHMARK("Label repaint, 20 characters") {
    TLabelBench& b = Bench();
    for (int i = 0; i < 26; ++i) PaintControlToDIB(b.Label, b.Image, 1, 1);
    lcbench::Keep(b.Image->PixelAddress(0, 0));
    result.Items = 26;
    result.Unit = "labels";
}
