// The font presets on a system that has Segoe UI: this program runs in a Wine
// prefix of its own whose fonts folder holds a stand-in "segoeui.ttf" (the
// fixed test font under that name) and no "segoeuisl.ttf".
#include <gtest/gtest.h>
#include <windows.h>

#include "FontUnits.h"
#include "Forms.h"
#include "QuickFont.h"
#include "QuickSysUtils.h"

namespace {
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new lctest::TFontUnitsEnvironment);

TQuickFont* Preset(const wchar_t* Name) {
    const Int32 i = FindFontPreset(Name);
    return i >= 0 ? FontPresets[static_cast<std::size_t>(i)] : nullptr;
}
} // namespace

TEST(FontPresetsWithSegoe, TheSegoeColumnOfTheTable) {
    ASSERT_EQ(FontPresets.size(), 15u);
    ASSERT_TRUE(FileExistsNoErrorBox(FontFolders[0] + L"segoeui.ttf")) << "the prefix lacks its stand-in font";
    ASSERT_FALSE(FileExistsNoErrorBox(FontFolders[0] + L"segoeuisl.ttf"));
    const String segoe = FontFolders[0] + L"segoeui.ttf";
    const struct {
        const wchar_t* Name;
        Single Height, Weight, Aspect;
        double XSpacing;
    } presets[] = {
        {L"P_SmallBold", 9, 0.65f, 1, 0.6499999761581421},
        {L"P_Small", 9, 0.1f, 1, 0.10000000149011612},
        {L"P_Tiny", 7, 1, 0.8f, 2},
        {L"P_Tiny2", 7, 1, 0.9f, 2},
        {L"P_Normal", 11, 0, 1, 0},
        {L"P_NormalBold", 11, 0.5f, 1, 0.5},
        {L"P_Large", 13, 0, 1, 0},
        {L"P_LargeBold", 13, 0.5f, 1, 0.5},
        {L"P_TitleBar", 11, 0.5f, 1, 0.5},
        {L"P_LargeTitleBar", 13, 0.5f, 1, 0.5},
        // "segoeuisl.ttf" is missing: the light face is made from the normal one.
        {L"P_NormalLight", 11, -0.2f, 1, -0.20000000298023224},
    };
    for (const auto& p : presets) {
        const std::wstring name = p.Name;
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        TQuickFont* f = Preset(p.Name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->FontFile, segoe);
        EXPECT_FLOAT_EQ(f->Params.Height, p.Height);
        EXPECT_FLOAT_EQ(f->Params.Weight, p.Weight);
        EXPECT_FLOAT_EQ(f->Params.Aspect, p.Aspect);
        EXPECT_EQ(f->XSpacing, p.XSpacing);
        // The stand-in font measures real text.
        Int32 w = 0, h = 0;
        TOwned<TQuickFont> t(New<TQuickFont>());
        t->SetName(p.Name);
        t->MeasureText(L"Text", w, h);
        EXPECT_GT(w, 0);
        EXPECT_GT(h, 0);
    }
    EXPECT_FLOAT_EQ(Preset(L"P_Tiny")->Params.Sharpness, 1.5f);
    // The monospaced preset takes the system's own face, the others their files
    // in either case.
    EXPECT_EQ(Preset(L"P_Monospaced")->FontFile, FontFolders[0] + L"consola.ttf");
    EXPECT_NE(Preset(L"P_DigitWheel")->FontFile.find(L"OpenSans-CondLight.ttf"), String::npos);
    EXPECT_EQ(Preset(L"P_HNGlyphs")->FontFile, FontFolders[1] + L"HNGlyphsEx.hnfont");
}
