// Installed fonts, the font description, the presets and the font-cache
// library's loading and absence.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>

#include "FontUnits.h"
#include "Forms.h"
#include "HNLibrary.h"
#include "QuickFont.h"
#include "QuickFont_Util.h"
#include "QuickSysUtils.h"
#include "TestSupport.h"
#include "VistaUtil.h"

namespace {
struct TBox {
    String Text, Caption;
    Int32 Flags;
};
std::vector<TBox> Boxes;

// Starts the units the fonts rest on, once for the whole program.
class FontEnvironment : public testing::Environment {
public:
    void SetUp() override {
        // Set before the font units start, so that a box raised during start-up is recorded and
        // does not halt the run; TearDown removes it only after they have stopped.
        Application->SetMessageBoxHandler([](const String& t, const String& c, Int32 f) {
            Boxes.push_back({t, c, f});
            return IDOK;
        });
        lctest::StartFontUnits();
    }
    void TearDown() override {
        lctest::StopFontUnits();
        Application->SetMessageBoxHandler(nullptr);
    }
};
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new FontEnvironment);

// A font object that reports a fixed extent, for the rounding rules.
struct TFixedFont : IFontCacheFont {
    double Right = 0, Bottom = 0;
    TQFMetrics Metrics{};
    int Released = 0;
    // Only counts, because the test keeps this object on the stack and it must not be deleted.
    void Release() override { ++Released; }
    std::int32_t Reserved1() override { return 0; }
    std::int32_t Reserved2() override { return 0; }
    void RenderText(TQFTextRequest* r) override {
        r->Left = 0;
        r->Top = 0;
        r->Right = Right;
        r->Bottom = Bottom;
    }
    void GetMetrics(TQFMetrics* m) override { *m = Metrics; }
};
} // namespace

TEST(InstalledFonts, FontListValuesBecomeRecords) {
    TFontArray fonts;
    // Bold is style bit 1 and italic bit 2, so Bold Italic gives 3. An ampersand splits one value
    // into two records with the same file. A .fon file and a name without a type in brackets add
    // nothing, so the five values make 1 + 2 + 1 records.
    AddFontListValue(fonts, L"Arial Bold Italic (TrueType)", L"arial.ttf");
    AddFontListValue(fonts, L"Cambria & Cambria Math (TrueType)", L"cambria.ttc");
    AddFontListValue(fonts, L"Some Face (OpenType)", L"some.otf");
    AddFontListValue(fonts, L"Old Face (TrueType)", L"old.fon");
    AddFontListValue(fonts, L"Plain Name", L"plain.ttf");
    ASSERT_EQ(fonts.size(), 4u);
    EXPECT_EQ(fonts[0].Name, L"Arial");
    EXPECT_EQ(fonts[0].Style, 3);
    EXPECT_EQ(fonts[1].Name, L"Cambria");
    EXPECT_EQ(fonts[2].Name, L"Cambria Math");
    EXPECT_EQ(fonts[2].FileName, L"cambria.ttc");
    EXPECT_EQ(fonts[3].Name, L"Some Face");

    String s = L"abcabc";
    EXPECT_TRUE(RemoveFirst(s, L"bc"));
    EXPECT_EQ(s, L"aabc");
    EXPECT_FALSE(RemoveFirst(s, L"BC"));
    // E4FF and E500 lie on either side of the border between kinds 1 and 2; E600 is already
    // outside both.
    EXPECT_EQ(GlyphFontKind(L'\xE4FF'), 1);
    EXPECT_EQ(GlyphFontKind(L'\xE500'), 2);
    EXPECT_EQ(GlyphFontKind(L'\xE600'), 0);
}

TEST(InstalledFonts, FindFontFilePrefersExactThenFewestStyleBits) {
    // InstalledFonts is shared by the whole program, so it is copied here and put back at the end.
    const TFontArray saved = InstalledFonts;
    InstalledFonts.clear();
    AddFontListValue(InstalledFonts, L"Arial Bold (TrueType)", L"arialbd.ttf");
    AddFontListValue(InstalledFonts, L"Arial Bold Italic (TrueType)", L"arialbi.ttf");
    String file;
    Byte style = 0;
    // The result is 1 for an exact style, 2 for a substitute and 0 for no face. Bold (1) differs
    // from style 0 by one bit and Bold Italic (3) by two, so Bold wins, and style reports what was
    // found.
    EXPECT_EQ(FindFontFile(L"Arial", 0, file, style), 2);
    EXPECT_EQ(file, L"arialbd.ttf");
    EXPECT_EQ(style, 1);
    EXPECT_EQ(FindFontFile(L"Arial", 3, file, style), 1);
    EXPECT_EQ(file, L"arialbi.ttf");
    EXPECT_EQ(FindFontFile(L"arial", 0, file, style), 0); // letter case counts
    EXPECT_TRUE(file.empty());
    // With no face at distance 0, a regular face wins over the first one
    // that is as close.
    InstalledFonts.clear();
    AddFontListValue(InstalledFonts, L"Arial Bold Italic (TrueType)", L"arialbi.ttf");
    AddFontListValue(InstalledFonts, L"Arial (TrueType)", L"arial.ttf");
    // Style 1 is one bit away from both 3 and 0, so the tie goes to the regular face although it
    // was added second.
    EXPECT_EQ(FindFontFile(L"Arial", 1, file, style), 2);
    EXPECT_EQ(file, L"arial.ttf");
    InstalledFonts = saved;
}

TEST(QuickFont, SettersClampAndMarkStale) {
    TOwned<TQuickFont> f(New<TQuickFont>());
    int changes = 0;
    struct TCounter {
        int* N;
        void Changed(TObject*) { ++*N; }
    } counter{&changes};
    f->OnChange = MakeMethod(&counter, &TCounter::Changed);
    f->SetSize(9);
    // 9 points at 96 per inch are 9 * 96 / 72 = 12. SetSize drops the sign, and SetHeight keeps
    // its value within 1 to 1000.
    EXPECT_FLOAT_EQ(f->GetHeight(), 12);
    f->SetSize(-9);
    EXPECT_FLOAT_EQ(f->GetHeight(), 12);
    f->SetHeight(0.2f);
    EXPECT_FLOAT_EQ(f->GetHeight(), 1);
    f->SetHeight(5000);
    EXPECT_FLOAT_EQ(f->GetHeight(), 1000);
    f->SetWeightAspect(-3);
    EXPECT_EQ(f->Params.WeightAspect, 0);
    const int before = changes;
    f->SetHeight(1000); // unchanged: no notice
    EXPECT_EQ(changes, before);
    // Cleared by hand so that the lines below show which changes set it again.
    f->Stale = false;
    f->XSpacing = 3; // a plain field: no notice, not stale
    f->SetColor(0x123456);
    EXPECT_FALSE(f->Stale);
    EXPECT_EQ(changes, before + 1); // the colour notifies only
    // The colour holds red in its lowest byte, so 0x123456 comes out with its three bytes reversed
    // and full alpha; -1 gives opaque white.
    EXPECT_EQ(f->GetColorARGB(), 0xFF563412u);
    f->SetColor(-1);
    EXPECT_EQ(f->GetColorARGB(), 0xFFFFFFFFu);
    f->SetAspect(0.5f);
    EXPECT_TRUE(f->Stale);
}

TEST(QuickFont, MeasureTextRoundsRightUpAndOddWholesPastIt) {
    TOwned<TQuickFont> f(New<TQuickFont>());
    TFixedFont fixed;
    f->AcquireFont(); // whatever the library gives is replaced below
    // The font that AcquireFont obtained is released before the pointer is overwritten, or its
    // reference would be lost. Clearing Stale then marks the replacement as current.
    if (f->Font) f->Font->Release();
    f->Font = &fixed;
    f->Stale = false;
    struct TCase {
        double Right;
        Int32 W;
    } cases[] = {{10.0, 10}, {10.2, 11}, {11.0, 12}, {10.5, 11}, {0.0, 0}};
    // The widths match adding 0.5 and rounding ties to even: 10 + 0.5 gives 10, 11 + 0.5 gives 12,
    // 10.2 + 0.5 gives 11, and 0 stays 0.
    for (const TCase& c : cases) {
        fixed.Right = c.Right;
        fixed.Bottom = 12.5;
        Int32 w = -1, h = -1;
        f->MeasureText(L"x", w, h);
        EXPECT_EQ(w, c.W) << c.Right;
        EXPECT_EQ(h, 12); // 12.5 to even
    }
    fixed.Metrics.Ascent = 11;
    fixed.Metrics.CapHeight = 7.6f;
    fixed.Metrics.LineHeight = 15.5f;
    // 7.6 rounds to 8, so this is 22 - 8 - 1 = 13.
    EXPECT_EQ(f->GetCapCenterHeight(), 2 * 11 - 8 - 1);
    f->YSpacing = 1.5;
    EXPECT_EQ(f->GetLineSpacing(), Round(15.5 * 1.5));
    // The row height differs from the rounded cap height by an odd number.
    const Int32 row = f->RowHeightFor(1.0f);
    // An odd negative difference leaves -1, so the remainder is compared with 0 and not with 1.
    EXPECT_EQ((row - 8) % 2 != 0, true);
    // fixed is declared after f and destroyed before it, so f must not hold it any longer.
    f->Font = nullptr;
}

TEST(QuickFont, WithoutTheLibraryEverythingIsZero) {
    auto saved = FontCache_AcquireFont;
    FontCache_AcquireFont = nullptr;
    TOwned<TQuickFont> f(New<TQuickFont>());
    // Starting from 7 shows that the zeros are really written; DrawText, in contrast, leaves its
    // box as it was.
    Int32 w = 7, h = 7;
    f->MeasureText(L"Hello", w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    Double box[4] = {1, 2, 3, 4};
    f->DrawText(L"Hello", nullptr, box, 0);
    EXPECT_EQ(box[0], 1);
    EXPECT_EQ(box[3], 4);
    EXPECT_EQ(f->GetLineHeight(), 0);
    // With a cap height of 0, a row of 1 is still an odd distance from it.
    EXPECT_EQ(f->RowHeightFor(1.3f), 1);
    FontCache_AcquireFont = saved;
}

TEST(QuickFont, MissingLibraryIsReportedOnceToTheApplication) {
    ASSERT_NE(FontCacheLibrary, nullptr); // the test prefix has it
    const String savedShared = SharedLibrariesFolder, savedEngine = EngineFolder, savedHost = HostFolder;
    // The library is unloaded first, then the shared and host folders point to a temporary folder
    // without the file and the engine folder to none, so that the next load cannot find it.
    FreeFontCacheLibrary();
    SharedLibrariesFolder = lctest::TempDir(L"no_glyphvault") + L"\\";
    EngineFolder.clear();
    HostFolder = SharedLibrariesFolder;
    Boxes.clear();
    LoadFontCacheLibrary();
    EXPECT_EQ(FontCacheLibrary, nullptr);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, L"GlyphVault DLL not found!");
    EXPECT_EQ(Boxes[0].Caption, L"Failed to load GlyphVault");
    EXPECT_EQ(Boxes[0].Flags, MB_OK);
    EXPECT_EQ(FontCache_AcquireFont, nullptr);
    EXPECT_EQ(AcquireSharedAnimTimer, nullptr);
    EXPECT_EQ(AcquireSharedThreadBank, nullptr);
    // The folders go back before the library is loaded again; the tests that follow need its entry
    // points.
    SharedLibrariesFolder = savedShared;
    EngineFolder = savedEngine;
    HostFolder = savedHost;
    LoadFontCacheLibrary();
    EXPECT_NE(FontCache_AcquireFont, nullptr);
}

TEST(FontPresets, AllFifteenResolveAndMeasure) {
    const wchar_t* names[] = {L"P_SmallBold", L"P_Small",   L"P_Tiny",          L"P_Tiny2",      L"P_Normal",
                              L"P_NormalLight", L"P_NormalBold", L"P_Large",    L"P_LargeBold",  L"P_TitleBar",
                              L"P_LargeTitleBar", L"P_DigitWheel", L"P_Monospaced", L"P_HNGlyphs", L"P_WebSymbols"};
    ASSERT_EQ(FontPresets.size(), 15u);
    for (const wchar_t* n : names) {
        const Int32 i = FindFontPreset(n);
        ASSERT_GE(i, 0) << n;
        TQuickFont* p = FontPresets[static_cast<std::size_t>(i)];
        EXPECT_EQ(p->Name, n);
        EXPECT_FALSE(p->FontFile.empty()) << n;
        EXPECT_EQ(p->YSpacing, 1);
        EXPECT_EQ(p->MaxXSpacing, 8);
        EXPECT_EQ(p->Color, -1);
        Int32 w = 0, h = 0;
        // A new font takes the preset by name, so measuring does not touch the shared preset
        // itself.
        TOwned<TQuickFont> f(New<TQuickFont>());
        f->SetName(n);
        f->MeasureText(String(n) == L"P_HNGlyphs" ? L"abc" : L"Text", w, h);
        EXPECT_GT(w, 0) << n;
        EXPECT_GT(h, 0) << n;
    }
    // This prefix has no Segoe UI: the fallbacks of the table.
    ASSERT_FALSE(FileExistsNoErrorBox(FontFolders[0] + L"segoeui.ttf"));
    TQuickFont* normal = FontPresets[static_cast<std::size_t>(FindFontPreset(L"P_Normal"))];
    EXPECT_FLOAT_EQ(normal->Params.Height, 11);
    EXPECT_FLOAT_EQ(normal->Params.Weight, -0.075f);
    EXPECT_FLOAT_EQ(normal->Params.Aspect, 0.96f);
    EXPECT_NE(normal->FontFile.find(L"OpenSans-Regular.ttf"), String::npos);
    TQuickFont* light = FontPresets[static_cast<std::size_t>(FindFontPreset(L"P_NormalLight"))];
    EXPECT_EQ(light->FontFile, normal->FontFile);
    // -0.2 stored as a Single and widened to Double; the literal -0.2 would not compare equal.
    EXPECT_EQ(light->XSpacing, -0.20000000298023224);
    TQuickFont* tiny = FontPresets[static_cast<std::size_t>(FindFontPreset(L"P_Tiny"))];
    TQuickFont* tiny2 = FontPresets[static_cast<std::size_t>(FindFontPreset(L"P_Tiny2"))];
    EXPECT_FLOAT_EQ(tiny2->Params.Aspect, 0.9f);
    EXPECT_FLOAT_EQ(tiny2->Params.Weight, tiny->Params.Weight);
    EXPECT_EQ(tiny2->FontFile, tiny->FontFile);
    EXPECT_NE(FontPresets[static_cast<std::size_t>(FindFontPreset(L"P_Monospaced"))]->FontFile.find(L"lucon.ttf"),
              String::npos);
    TQuickFont* glyphs = FontPresets[static_cast<std::size_t>(FindFontPreset(L"P_HNGlyphs"))];
    EXPECT_EQ(glyphs->FontFile, FontFolders[1] + L"HNGlyphsEx.hnfont"); // found in the Artwork folder
    EXPECT_EQ(glyphs->Params.Filter, QFF_Sharper);
    EXPECT_EQ(glyphs->Params.Hinting, QFH_Internal);
}

TEST(QuickFont, NamesPickPresetsFacesAndFiles) {
    TOwned<TQuickFont> f(New<TQuickFont>());
    // The preset is found without regard to letter case, and Name takes the preset's own spelling.
    f->SetName(L"p_normal");
    EXPECT_EQ(f->Name, L"P_Normal");
    EXPECT_FLOAT_EQ(f->Params.Weight, -0.075f);
    // A file stem found only in the Artwork folder is taken from there.
    f->SetName(L"DejaVuSans");
    EXPECT_EQ(f->FontFile, FontFolders[1] + L"DejaVuSans.ttf");
    EXPECT_EQ(f->Name, L"DejaVuSans");
    f->SetName(L"consola");
    EXPECT_EQ(f->FontFile, FontFolders[0] + L"consola.ttf");
    // Real text from the fixed test font, growing with the height.
    f->SetName(L"DejaVuSans");
    f->SetHeight(20);
    Int32 w20 = 0, h20 = 0, w40 = 0, h40 = 0;
    f->MeasureText(L"Hello", w20, h20);
    f->SetHeight(40);
    f->MeasureText(L"Hello", w40, h40);
    EXPECT_GT(w20, 30);
    // Each width may be rounded up by as much as 1, and doubling w20 doubles its share, hence the
    // tolerance of 2.
    EXPECT_NEAR(w40, 2 * w20, 2);
    EXPECT_GT(h40, h20);
}

TEST(QuickFont, PlatformFontsMapToPresets) {
    TOwned<TQuickFont> f(New<TQuickFont>());
    f->AssignVclFontProps(L"Tahoma", 8, 11, false, false, 0xFF);
    EXPECT_EQ(f->Name, L"P_Normal");
    EXPECT_EQ(f->Color, 0xFF);
    f->AssignVclFontProps(L"Segoe UI", 8, 10, false, false, 0);
    EXPECT_EQ(f->Name, L"segoeui");
    EXPECT_FLOAT_EQ(f->GetHeight(), 9);
    f->AssignVclFontProps(L"Verdana", 9, 12, false, false, 0);
    EXPECT_EQ(f->Name, L"Verdana");
    EXPECT_FLOAT_EQ(f->GetHeight(), 13);
    f->AssignVclFontProps(L"Tahoma", 7, 9, true, false, 0);
    EXPECT_EQ(f->Name, L"P_SmallBold");
    // Sync takes only the colour once a name is there, and only while -1.
    f->SetColor(-1);
    f->SyncWithVclFontProps(L"Arial", 9, 12, false, false, 0x00FF00);
    EXPECT_EQ(f->Color, 0x00FF00);
    f->SyncWithVclFontProps(L"Arial", 9, 12, false, false, 0x0000FF);
    EXPECT_EQ(f->Color, 0x00FF00);
}

TEST(QuickFont, PlatformFontsAtTheEdgesOfTheFaceTable) {
    // Each face's height limits, on both sides, and the heights 10 and 12
    // that every other face moves off.
    const struct {
        const wchar_t* Face;
        Int32 Height;
        bool Bold;
        const wchar_t* Name;
        // A preset brings its own height, 9 for the small ones and 11 for the normal ones. Other
        // faces keep theirs, except that 10 becomes 9 and 12 becomes 13.
        Single WantHeight;
    } cases[] = {
        {L"Tahoma", 9, true, L"P_SmallBold", 9},    {L"Tahoma", 10, true, L"P_Small", 9},
        {L"Tahoma", 9, false, L"P_Small", 9},       {L"Tahoma", 10, false, L"P_Small", 9},
        {L"Tahoma", 11, false, L"P_Normal", 11},    {L"Tahoma", 12, true, L"P_Normal", 11},
        {L"Tahoma", 13, false, L"Tahoma", 13},      {L"MS Sans Serif", 20, false, L"P_Normal", 11},
        {L"Arial", 12, true, L"P_NormalBold", 11},  {L"Arial", 13, true, L"Arial", 13},
        {L"Arial", 12, false, L"Arial", 13},        {L"Arial", 10, false, L"Arial", 9},
        {L"Segoe UI", 12, false, L"segoeui", 13},   {L"Segoe UI", 11, true, L"segoeui", 11},
        {L"Verdana", 11, false, L"Verdana", 11},
    };
    // One font serves the rows in turn, so a row also shows that nothing of the previous face or
    // height stays behind.
    TOwned<TQuickFont> f(New<TQuickFont>());
    for (const auto& c : cases) {
        const std::wstring face = c.Face;
        // Adds the row to a failure message. The name is narrowed character by character, which is
        // right for the ASCII faces used here.
        SCOPED_TRACE(testing::Message() << std::string(face.begin(), face.end()) << " " << c.Height << (c.Bold ? " bold" : ""));
        f->AssignVclFontProps(c.Face, 8, c.Height, c.Bold, false, 0);
        EXPECT_EQ(f->Name, c.Name);
        EXPECT_FLOAT_EQ(f->GetHeight(), c.WantHeight);
    }
}
