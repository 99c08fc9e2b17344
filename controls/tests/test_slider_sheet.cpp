// A reference sheet of the fader: every rail, ruler, pause-mark, handle and
// pointer style, vertical and horizontal, at Min, the middle and Max, at rest
// and fully highlighted, compared with the picture shipped beside this test
// (LC_REGEN_REFERENCE=1 writes it anew; a differing sheet is written to the
// temporary folder for a look).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "CommonQuickControls_Slider.h"
#include "DIB.h"
#include "ReferenceSheet.h"
#include "WheelTestKit.h"

using namespace lctest;

namespace {
// Paints one fader over and over into a single 32-bit bitmap, then compares that bitmap with the
// stored picture. A shared lambda draws each row: it resets the look, lets the caller change one
// style, and paints twelve cells. Five loops call it, one per style family, and a row counter
// gives the vertical place, so the order of the loops is part of the reference.
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);

class TSheetFader : public TVectorSlider {
  public:
    using TVectorSlider::TVectorSlider;
    // Writes the highlight level straight into the field, so a cell shows exactly 0 or 1 with no
    // animation to wait for.
    void SetFX(Single V) { FFXLevel = V; }

  protected:
    ~TSheetFader() override = default;
};

// A cell is the fader plus 5 pixels on each side: 20 + 10 = 30 and 48 + 10 = 58.
constexpr Int32 CellW = 30, CellH = 58, VW = 20, VH = 48; // vertical fader 20 x 48, horizontal 48 x 20
constexpr Int32 Cells = 6; // (Min, middle, Max) x (at rest, highlighted)
// One term per loop in the test, in the same order; 43 rows of 58 pixels make the sheet 2494 high.
constexpr Int32 SheetW = Cells * CellW + Cells * CellH, Rows = 7 + 6 + 6 + 11 + 13;
constexpr Int32 SheetH = Rows * CellH;
constexpr TPixel Ground = 0xFF404850;

TEST(FaderSheet, EveryStyleBothOrientationsAtThreeValuesAndTwoHighlights) {
    TPaintRootWindow* root = New<TPaintRootWindow>(nullptr);
    root->SetBounds(0, 0, 200, 200);
    TSheetFader* f = New<TSheetFader>(root);
    f->SetParent(root);
    f->BeginLoading();
    f->SetOptions(wwCentered | wwRulerPauses);
    f->SetMin(-120);
    f->SetMax(120);
    f->SetRulerSmallSteps(2);
    f->SetRulerBigSteps(4);
    f->EndLoading();
    f->SetRailColor(TColor(0x00A0A0A0));
    f->SetColorByIndex(0, TColor(0x0040C0FF));
    f->SetColorByIndex(1, TColor(0x004080FF));
    f->SetColorByIndex(3, TColor(0x00C0C0C0));
    f->SetVectorOptions(f->VectorOptions() | vwReflection);

    TOwned<TDIBmp> sheetOwner(New<TDIBmp>(SheetW, SheetH, 32, true));
    TDIBmp& sheet = *sheetOwner;
    sheet.FillRect(TRect{0, 0, SheetW, SheetH}, Ground, 256);
    Int32 row = 0;
    auto drawRow = [&](const std::function<void()>& Style) {
        for (Int32 k = 0; k < 2 * Cells; ++k) {
            const bool vertical = k < Cells;
            const Int32 c = k % Cells;
            f->SetOrientation(vertical ? trVertical : trHorizontal);
            // Everything a row may change is set back for each cell, because the same fader serves
            // all rows and would carry the previous style over.
            f->RailStyle = VSR_Gauge;
            f->RulerStyle = VSRU_RulerOut;
            f->PauseStepStyle = VSPS_Dot;
            f->SetHandleStyle(VSH_Classic);
            f->SetPointerStyle(VSP_CarvedLine);
            f->HandleSizeAspect = 0.75f;
            f->HandlePinch = 0.15f;
            f->HandleMiddle = 0.72f;
            f->HandleBorder = 0.05f;
            f->HandleCornerSize = 0.1f;
            f->ShadowSize = 0.1f;
            Style();
            // Must follow Style(), since the size depends on the handle style that the row may
            // just have chosen.
            f->SetHandleSize(f->HandleStyle() >= VSH_SoftBumpKnob && f->HandleStyle() <= VSH_SimpleEqKnob ? 13 : 15);
            f->SetBounds(0, 0, vertical ? VW : VH, vertical ? VH : VW); // also lays it out
            f->CalcLayout();
            f->SetValue(c % 3 == 0 ? -120 : c % 3 == 1 ? 0 : 120);
            f->StopSmoothing();
            f->SetFX(c < 3 ? 0.0f : 1.0f);
            // Vertical cells fill the left 180 pixels. For k = 8, c is 2: horizontal, value 120,
            // at rest, at x = 180 + 116 + 5 = 301.
            const Int32 x = vertical ? c * CellW + 5 : Cells * CellW + c * CellH + 5;
            PaintControlToDIB(f, &sheet, x, row * CellH + 5);
        }
        ++row;
    };
    // The loops run over enum values, ends included; a style added after the last one named here
    // is not drawn.
    for (Int32 s = VSR_None; s <= VSR_GaugeDarkCenterAlt; ++s)
        drawRow([&] { f->RailStyle = static_cast<TVectorSliderRailStyle>(s); });
    for (Int32 s = VSRU_None; s <= VSRU_InterFill; ++s)
        drawRow([&] { f->RulerStyle = static_cast<TVectorSliderRulerStyle>(s); });
    for (Int32 s = VSPS_InRuler; s <= VSPS_HorseShoe; ++s)
        drawRow([&] { f->PauseStepStyle = static_cast<TVectorSliderPauseStepStyle>(s); });
    for (Int32 s = VSH_None; s <= VSH_PointUp; ++s)
        drawRow([&] { f->SetHandleStyle(static_cast<TVectorSliderHandleStyle>(s)); });
    for (Int32 s = VSP_None; s <= VSP_ColorDots; ++s)
        drawRow([&] { f->SetPointerStyle(static_cast<TVectorSliderPointerStyle>(s)); });
    // Catches a style added inside a loop's range without a matching change to Rows.
    ASSERT_EQ(row, Rows);
    FreeAndNil(root);

    ExpectMatchesReference(&sheet, TestSourceDir(), L"slider_sheet.png");
}

} // namespace
