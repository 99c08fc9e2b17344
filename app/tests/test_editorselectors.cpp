// The editor's four drop-down selectors: their lines and defaults, choices
// made through their lists in the real popup menu (driven by scripts), the
// colour-target list's second column, and the state block's values shown
// in them and clamped.
#include <gtest/gtest.h>
#include <windows.h>

#include "EditorTestKit.h"
#include "../../controls/tests/MenuScriptKit.h"
#include "QuickFont.h"
#include "SynthOSDForm.h"

using namespace lctest;

namespace {
class EditorSelectors : public SynthEditor {
  protected:
    TMenuScript Script;

    // The selectors' shared menu goes with each test (the unit's own close
    // would also end a hidden-cursor drag on the shared desktop).
    void TearDown() override {
        SynthEditor::TearDown();
        FreeAndNil(ComboMenu);
    }
    static TQuickPopupMenuWindow* MenuRoot() {
        return ComboMenu && ComboMenu->WindowCount() ? ComboMenu->Windows(0) : nullptr;
    }
    // Opens C's list as a left press does, runs the script's steps in it,
    // then lets the chosen item's command run.
    void OpenList(TQuickCombo* C) {
        Script.Run([&] { C->MouseDown(mbLeft, 0, 10, 10); });
        PumpMenuMessages();
        EXPECT_FALSE(IsQuickMenuActive());
    }
    static std::vector<String> Shown() {
        std::vector<String> v;
        if (TQuickPopupMenuWindow* w = MenuRoot())
            for (Int32 i = 0; i < w->ParentItem()->Count(); ++i) v.push_back(w->ParentItem()->Items(i)->Caption);
        return v;
    }
};
} // namespace

TEST_F(EditorSelectors, LinesDefaultsAndHintsAfterTheInstanceIsMade) {
    TTestPlug* p = Make();
    TSynthEditorForm* e = Ed(p);
    struct Case {
        const char* what;
        TQuickCombo* combo;
        Int32 lines, value, def;
        const wchar_t* caption;
        const wchar_t* hint;
    };
    const Case cases[] = {
        // The instance picks 1024 bands by index, the entry the knob's default names.
        {"bands", e->SpecMaxBandSelect, 9, 5, 5, L"1024 bands", L"|Max resolution"},
        {"meter", e->MeterModeSelect, 6, 0, 0, L"Peak", L"|Mode"},
        // The editor's creation picks Tube with its change event.
        {"vectorscope", e->LissajouModeSelect, 4, 2, 0, L"Tube", L"|Mode"},
        {"colour target", e->CTargetSelect, ColorTargetItemCount, 0, 0, L"Background", L"|Color target"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.combo);
        EXPECT_EQ(c.combo->Items()->Count(), c.lines);
        EXPECT_EQ(c.combo->Value(), c.value);
        EXPECT_EQ(c.combo->DefaultValue(), c.def);
        EXPECT_EQ(c.combo->Caption(), c.caption);
        EXPECT_EQ(c.combo->Hint(), c.hint);
    }
    EXPECT_EQ(e->SpecMaxBandSelect->Items()->Strings(8), L"8192 bands");
    EXPECT_EQ(e->MeterModeSelect->Items()->Strings(5), L"ITU-R BS.1770");
    EXPECT_EQ(e->CTargetSelect->Max(), ColorTargetCount - 1); // the titles are not counted
    EXPECT_EQ(e->CTargetSelect->Tag, 770);
    EXPECT_EQ(p->FMaxBands, 1024);
    EXPECT_EQ(e->OSD()->FLissajouMode, 2);
    EXPECT_GT(e->OSD()->FTubeWidth, 0.0f);
}

TEST_F(EditorSelectors, ChoosingRmsInTheMeterListRecreatesTheMeter) {
    LoadFontCacheLibrary(); // the metering engine comes through it
    TTestPlug* p = Make();
    TSynthEditorForm* e = Ed(p);
    p->SetViewMode(2);
    EXPECT_EQ(p->FMeteringInstance, nullptr); // Peak needs no engine
    EXPECT_TRUE(e->MeterSpeedWheel->Visible());
    std::vector<String> shown;
    Script.Then([&] {
        shown = Shown();
        ASSERT_TRUE(MenuRoot());
        TMenuScript::ClickAt(MenuRoot(), 2);
    });
    OpenList(e->MeterModeSelect);
    EXPECT_EQ(shown, (std::vector<String>{L"Peak", L"PPM", L"RMS", L"Vu", L"Leq(A)", L"ITU-R BS.1770"}));
    EXPECT_EQ(e->MeterModeSelect->Value(), 2);
    EXPECT_EQ(e->MeterModeSelect->Caption(), L"RMS");
    EXPECT_EQ(e->MeterMode(), 2);
    EXPECT_NE(p->FMeteringInstance, nullptr);
    EXPECT_FALSE(e->MeterSpeedWheel->Visible());
    EXPECT_FALSE(e->MeterSpeedLabel->Visible());
    // Back to Peak by the keys: the engine goes, the decay knob returns.
    Script.Keys({VK_UP, VK_UP, VK_RETURN});
    OpenList(e->MeterModeSelect);
    EXPECT_EQ(e->MeterModeSelect->Caption(), L"Peak");
    EXPECT_EQ(p->FMeteringInstance, nullptr);
    EXPECT_TRUE(e->MeterSpeedWheel->Visible());
}

TEST_F(EditorSelectors, BandAndVectorscopeListsReachTheInstanceAndTheWindow) {
    TTestPlug* p = Make();
    TSynthEditorForm* e = Ed(p);
    Script.Keys({VK_DOWN, VK_DOWN, VK_RETURN}); // from 1024 to 4096 bands
    OpenList(e->SpecMaxBandSelect);
    EXPECT_EQ(e->SpecMaxBandSelect->Caption(), L"4096 bands");
    EXPECT_EQ(p->FMaxBands, 4096);
    Script.Keys({VK_DOWN, VK_RETURN}); // from Tube to Glowstick
    OpenList(e->LissajouModeSelect);
    EXPECT_EQ(e->OSD()->FLissajouMode, 3);
    EXPECT_EQ(e->OSD()->FTubeWidth, 0.0f); // only the tube is drawn wide
}

TEST_F(EditorSelectors, TheColourTargetListBreaksAtSpectrumAndEditsTheChosenSlot) {
    TTestPlug* p = Make();
    TSynthEditorForm* e = Ed(p);
    std::vector<Int32> breaks;
    TRect ruler{}, spectrum{};
    Script.Then([&] {
        TQuickPopupMenuWindow* w = MenuRoot();
        ASSERT_TRUE(w);
        TMenuItem* items = w->ParentItem();
        for (Int32 i = 0; i < items->Count(); ++i)
            if (items->Items(i)->Break != mbNone) breaks.push_back(i);
        ruler = w->ItemScreenRect(items->Items(ColorTargetBreakItem - 1));
        spectrum = w->ItemScreenRect(items->Items(ColorTargetBreakItem));
        TMenuScript::ClickAt(w, 36); // "Glowing lights", value 26
    });
    OpenList(e->CTargetSelect);
    EXPECT_EQ(breaks, std::vector<Int32>{ColorTargetBreakItem});
    // "-Spectrum" heads a second column to the right, at the top again.
    EXPECT_GE(spectrum.Left, ruler.Right);
    EXPECT_LT(spectrum.Top, ruler.Top);
    EXPECT_EQ(e->CTargetSelect->Value(), 26);
    EXPECT_EQ(e->CTargetSelect->Caption(), L"Glowing lights");
    // The knobs show slot 24 and edit it.
    const TColorTargetRec glow = e->ColorTargets()[24];
    EXPECT_EQ(e->COAWheel->Value(), glow.ObjectOpacity);
    EXPECT_EQ(e->CLWheel->Value(), glow.Lightness);
    e->CHWheel->SetValueEx(40, true);
    EXPECT_EQ(e->ColorTargets()[24].Hue, 40);
    EXPECT_EQ(e->ColorTargets()[26].Hue, 0);
}

TEST_F(EditorSelectors, AStateBlocksValuesShowInTheSelectorsClamped) {
    TTestPlug* p = Make();
    TSynthEditorForm* e = Ed(p);
    struct Case {
        const char* what;
        Int32 bands, meter, lissajou;
        const wchar_t *bandText, *meterText, *lissajouText;
        Int32 maxBands, savedBands, savedMeter, savedLissajou;
    };
    const Case cases[] = {
        {"in range", 7, 4, 1, L"4096 bands", L"Leq(A)", L"Spaghetti", 4096, 7, 4, 1},
        {"above", 99, 200, 9, L"8192 bands", L"ITU-R BS.1770", L"Glowstick", 8192, 8, 5, 3},
        {"below", -5, 0, -1, L"32 bands", L"Peak", L"String", 32, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TStateBlock b;
        b.Settings.SpecMaxBand = c.bands;
        b.Settings.MeterMode = Byte(c.meter);
        b.Settings.LissajouMode = c.lissajou;
        Load(p, Block(b));
        EXPECT_EQ(e->SpecMaxBandSelect->Caption(), c.bandText);
        EXPECT_EQ(e->MeterModeSelect->Caption(), c.meterText);
        EXPECT_EQ(e->LissajouModeSelect->Caption(), c.lissajouText);
        EXPECT_EQ(p->FMaxBands, c.maxBands);
        EXPECT_EQ(e->OSD()->FLissajouMode, c.savedLissajou);
        const auto saved = Save(p);
        TStateBlock out;
        TMemoryStateSource src(saved.data(), saved.size());
        ASSERT_TRUE(ReadStateBlock(src, out));
        EXPECT_EQ(out.Settings.SpecMaxBand, c.savedBands);
        EXPECT_EQ(out.Settings.MeterMode, c.savedMeter);
        EXPECT_EQ(out.Settings.LissajouMode, c.savedLissajou);
    }
}
