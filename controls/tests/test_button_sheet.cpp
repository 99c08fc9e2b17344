// A reference sheet of the button: every frame style, classic and vector, up,
// down, hovered and disabled, with a caption and the drop-down arrow, at 96
// and 192 PPI, compared with the picture shipped beside this test
// (LC_REGEN_REFERENCE=1 writes it anew; a differing sheet is written to the
// temporary folder for a look).
#include <gtest/gtest.h>

#include "BtnFrames.h"
#include "ButtonTestKit.h"
#include "FontUnits.h"
#include "ReferenceSheet.h"

using namespace lctest;

namespace {
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);
testing::Environment* const Fonts = testing::AddGlobalTestEnvironment(new TFontUnitsEnvironment);

constexpr Int32 Styles = FS_Pad2Color + 1;
constexpr Int32 States = 4; // up, down, hovered, disabled
// A button of BW x BH at 96 PPI, twice that at 192, each in a cell with a
// margin of M.
constexpr Int32 BW = 64, BH = 22, M = 3;
constexpr Int32 Cell96W = BW + 2 * M, Cell192W = 2 * BW + 2 * M, Row = 2 * BH + 2 * M;
constexpr Int32 SheetW = States * (Cell96W + Cell192W), SheetH = Styles * Row;
constexpr TPixel Ground = 0xFF404850;

TEST(ButtonSheet, EveryStyleInEveryStateAtTwoResolutions) {
    const Int32 savedLevel = FancyAnimations;
    FancyAnimations = 0; // highlight levels jump to their end
    TOwned<TDispMetrics> dm[2]{TOwned<TDispMetrics>{New<TDispMetrics>()}, TOwned<TDispMetrics>{New<TDispMetrics>()}};
    dm[1]->SetPPI(192, 192);
    TOwned<TDIBmp> sheet{New<TDIBmp>(SheetW, SheetH, 32, true)};
    sheet->FillRect(TRect{0, 0, SheetW, SheetH}, Ground, 256);
    for (Int32 style = 0; style < Styles; ++style)
        for (Int32 res = 0; res < 2; ++res)
            for (Int32 state = 0; state < States; ++state) {
                TOwned<TQuickBtn> b{New<TQuickBtn>(nullptr)};
                SetDispMetrics(b.get(), dm[res].get());
                const Int32 k = res + 1;
                b->SetBounds(0, 0, BW * k, BH * k);
                b->QuickFont()->SetName(L"DejaVuSans");
                b->QuickFont()->SetHeight(12.0f * k);
                b->QuickFont()->SetColor(0x00E8E8E8);
                b->SetCaption(L"Caption");
                b->SetColor(0x00705840);
                b->SetExtraColor(0x0030A0E0);
                b->SetStyle(static_cast<Byte>(style));
                b->SetAllCorners(BC_Rounded_Medium);
                b->SetOptions(tbDownArrow | tbHighlight | tbShowPressed);
                b->SetStayDown(false);
                b->SetFXType(FX_Color);
                b->SetFXWhen(FX_OnOver);
                switch (state) {
                case 1: b->SetDown(true); break;
                case 2: b->UpdateHover(true); break;
                case 3: b->SetEnabled(false); break;
                }
                const Int32 x = res == 0 ? state * Cell96W : States * Cell96W + state * Cell192W;
                PaintControlToDIB(b.get(), sheet.get(), x + M, style * Row + M);
                SetDispMetrics(b.get(), nullptr);
            }
    FancyAnimations = savedLevel;
    ExpectSheetMatches(*sheet, L"button_sheet.png");
}

} // namespace
