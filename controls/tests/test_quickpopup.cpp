/*
 * Exercises the quick popup menu unit with Google Test: its look, opacity and fades, open-menu
 * state and message hooks, items, and the builder that turns lists of paths into menus. A global
 * environment starts the unit before the first test and ends it after the last, so the tests share
 * its default look, path delimiter, alpha mode and active-menu pointer. Tests that change such
 * globals set them back before they end, and some helpers do so in their destructors. Most
 * expectations sit in tables whose rows run through one loop, with the row's input added to the
 * failure message. Popup windows are not opened here: a fake open menu stands in for them and
 * counts the calls it gets.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "AllTools.h"
#include "EventLog.h"
#include "FontUnits.h"
#include "GUISettings.h"
#include "QuickAnimTimer.h"
#include "QuickDispMetrics.h"
#include "QuickPopup.h"
#include "TouchTools.h"
#include "VistaUtil.h"

namespace {
class PopupEnvironment : public lctest::TFontUnitsEnvironment {
  public:
    // The inherited set-up runs first and its tear-down last, so the popup unit lives entirely
    // inside the font environment's lifetime.
    void SetUp() override {
        TFontUnitsEnvironment::SetUp();
        InitQuickPopup();
    }
    void TearDown() override {
        DoneQuickPopup();
        TFontUnitsEnvironment::TearDown();
    }
};
// Registration happens during static initialization, before the tests run. Google Test takes
// ownership of the environment, so nothing here deletes it.
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new PopupEnvironment);

using TClicks = lctest::TNotifyLog;

// The composition query as a test sets it: missing, off or on.
struct TComposition {
    // Taken when the object is constructed, so a test must create its TComposition before it
    // replaces the function pointer in any other way.
    decltype(VistaUtil::DwmIsCompositionEnabled) Saved = VistaUtil::DwmIsCompositionEnabled;
    static HRESULT WINAPI On(BOOL* b) {
        *b = TRUE;
        return S_OK;
    }
    static HRESULT WINAPI Off(BOOL* b) {
        *b = FALSE;
        return S_OK;
    }
    // Only swaps the function pointer: 0 is missing, 1 is off, any other value is on. The alpha
    // mode stays as it was until UpdateQuickMenuAlphaMode or one of the settings that recompute it
    // is called.
    void Set(int State) {
        VistaUtil::DwmIsCompositionEnabled = State == 0 ? nullptr : State == 1 ? &Off : &On;
    }
    // The pointer goes back before the mode is recomputed; in the other order the mode would still
    // reflect the test's fake answer and leak into later tests.
    ~TComposition() {
        VistaUtil::DwmIsCompositionEnabled = Saved;
        UpdateQuickMenuAlphaMode();
    }
};

// An open menu as the shared state sees it.
struct TFakeOpenMenu : IQuickOpenMenu {
    bool ClickAnyOutside = false;
    int Closed = 0;
    std::vector<std::pair<Int32, Int32>> Nav;
    bool ClosesOnClickOutside() override { return ClickAnyOutside; }
    // Clears the shared pointer itself, as the tests expect no active menu after a close. A test
    // that wants a second close must therefore set ActiveQuickMenu again.
    void CloseAllWindows() override {
        ++Closed;
        ActiveQuickMenu = nullptr;
    }
    // Returns 1 so that a forwarded command can be told from the 0 that comes back when no menu is
    // open.
    Int32 NavCommand(Int32 Code, Int32 Value) override {
        Nav.push_back({Code, Value});
        return 1;
    }
};

// Lists the direct children only, in menu order; submenus are not entered.
std::vector<String> Captions(TMenuItem* P) {
    std::vector<String> v;
    for (Int32 i = 0; i < P->Count(); ++i)
        v.push_back(P->Items(i)->Caption);
    return v;
}
} // namespace

// ---------------------------------------------------------------------------
// The look

TEST(QuickMenuProp, SetScaleTable) {
    // The scale is held between 9/11 (0.818) and QuickMenuMaxScale. Zero, negative and NaN scales
    // end at the lower bound, infinity at the upper. At the lower bound the main font is 11 * 9/11
    // = 9 high, while the glyph fonts and the whole-number measures keep their values of scale 1.
    // Font 3 equals the main font at scale 1 and below but is 0.8 of it in the larger rows: 22 *
    // 0.8 = 17.6. At the top, font 4 stops at 1000, although 16 times the scale would be about
    // 1454.
    struct TCase {
        Single Scale;
        Single WantScale, Font0, Font2, Font3, Font4, Font5;
        Int32 Border, LineWidth, Margin, Check, ShortCutGap;
    } cases[] = {
        {0.5f, 0.8181818f, 9.0f, 7.3636365f, 9.0f, 16, 9, 2, 1, 2, 16, 22},
        {1.0f, 1.0f, 11, 9, 11, 16, 9, 2, 1, 2, 16, 22},
        {2.0f, 2.0f, 22, 18, 17.6f, 32, 18, 3, 1, 4, 32, 44},
        {0.0f, 0.8181818f, 9.0f, 7.3636365f, 9.0f, 16, 9, 2, 1, 2, 16, 22},
        {-3.0f, 0.8181818f, 9.0f, 7.3636365f, 9.0f, 16, 9, 2, 1, 2, 16, 22},
        {std::numeric_limits<Single>::quiet_NaN(), 0.8181818f, 9.0f, 7.3636365f, 9.0f, 16, 9, 2, 1, 2, 16,
         22},
        {1e30f, QuickMenuMaxScale, 1000, 818.18182f, 800, 1000, 818.18182f, 127, 41, 182, 1000, 2000},
        {std::numeric_limits<Single>::infinity(), QuickMenuMaxScale, 1000, 818.18182f, 800, 1000, 818.18182f,
         127, 41, 182, 1000, 2000},
    };
    // One object takes all rows in turn, so a row also shows that nothing of the previous scale
    // remains: 0.0 comes right after 2.0 and must still give the smallest sizes.
    auto* p = New<TQuickMenuProp>();
    p->SetDefaults();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Scale);
        p->SetScale(c.Scale);
        EXPECT_FLOAT_EQ(p->FScale, c.WantScale);
        EXPECT_NEAR(p->FFonts[0]->GetHeight(), c.Font0, 1e-2);
        EXPECT_NEAR(p->FFonts[1]->GetHeight(), c.Font0, 1e-2);
        EXPECT_NEAR(p->FFonts[2]->GetHeight(), c.Font2, 1e-2);
        EXPECT_NEAR(p->FFonts[3]->GetHeight(), c.Font3, 1e-2);
        EXPECT_NEAR(p->FFonts[4]->GetHeight(), c.Font4, 1e-2);
        EXPECT_NEAR(p->FFonts[5]->GetHeight(), c.Font5, 1e-2);
        EXPECT_EQ(p->FBorder, c.Border);
        EXPECT_EQ(p->FLineWidth, c.LineWidth);
        EXPECT_EQ(p->FMargins, (TRect{c.Margin, c.Margin, c.Margin, c.Margin}));
        EXPECT_EQ(p->FCheckWidth, c.Check);
        EXPECT_EQ(p->FArrowWidth, c.Check);
        EXPECT_EQ(p->FShortCutGap, c.ShortCutGap);
        EXPECT_EQ(p->FGlyphWidth, 0);
        // The row heights follow the fonts and grow with them.
        EXPECT_EQ(p->FItemHeight, p->FFonts[0]->RowHeightFor(1.25f));
        EXPECT_EQ(p->FTitleHeight, p->FFonts[2]->RowHeightFor(1.25f));
        // Holds because font 0 is the taller one in each row, for example 11 against 9 at scale 1.
        EXPECT_GE(p->FItemHeight, p->FTitleHeight);
    }
    p->Free();
}

TEST(QuickMenuProp, DefaultsFollowThePopupScaleAndTheAlphaMode) {
    TComposition comp;
    const Single saved = PopupDispMetrics->Scale;
    const Int32 savedPPI = PopupDispMetrics->PPI;
    auto* p = New<TQuickMenuProp>();
    for (Int32 ppi : {96, 192}) {
        SCOPED_TRACE(ppi);
        // Has to precede SetDefaults, which reads the popup scale and picks the font face at that
        // moment; a later change would not reach the object.
        PopupDispMetrics->SetPPI(ppi, ppi);
        // The alpha of 251 below also needs transparency on and a fancy-animation level above 0.
        // With either one off the mode would be 0 despite composition, and the menu opaque.
        comp.Set(2);
        UpdateQuickMenuAlphaMode();
        p->SetDefaults();
        EXPECT_EQ(p->FFonts[0]->Name, ppi == 192 ? L"P_NormalLight" : L"P_Normal");
        EXPECT_EQ(p->FFonts[4]->Name, L"P_HNGlyphs");
        EXPECT_EQ(p->FFonts[5]->Name, L"P_HNGlyphs");
        EXPECT_FLOAT_EQ(p->FFonts[1]->Params.Weight, 0.5f);
        EXPECT_FLOAT_EQ(p->FFonts[2]->Params.Weight, 0.2f);
        EXPECT_NEAR(p->FFonts[2]->XSpacing, 0.5, 1e-6);
        EXPECT_FLOAT_EQ(p->FFonts[3]->Params.Italic, 0.75f);
        EXPECT_FLOAT_EQ(p->FFonts[3]->Params.Aspect, 0.97f);
        EXPECT_FLOAT_EQ(p->FFonts[3]->Params.Weight, 0.25f);
        EXPECT_FLOAT_EQ(p->FScale, PopupDispMetrics->Scale);
        EXPECT_EQ(p->FBackColor, 0xC7C2B9);
        EXPECT_EQ(p->FHiliteColor, 0x756C5E);
        EXPECT_EQ(p->FAlpha, 251);
        EXPECT_EQ(p->FAlphaStep, 40);
        comp.Set(1); // composition off: opaque
        UpdateQuickMenuAlphaMode();
        p->SetDefaults();
        EXPECT_EQ(p->FAlpha, 255);
    }
    // The metrics are shared by all popups, so the saved PPI goes back, and the scale derived from
    // it must come back to its old value too.
    PopupDispMetrics->SetPPI(savedPPI, savedPPI);
    EXPECT_FLOAT_EQ(PopupDispMetrics->Scale, saved);
    p->Free();
}

TEST(QuickMenuProp, ColourSchemes) {
    auto* p = New<TQuickMenuProp>();
    p->SetColorPair(0xC7C2B9, 0x756C5E, 1);
    // Worked per byte with 168 = 0xA8: C7 - A8 = 1F, C2 - A8 = 1A, B9 - A8 = 11.
    EXPECT_EQ(p->FBorderColor, 0x1F1A11); // each byte less 168
    EXPECT_EQ(p->FTextColor, 0);
    // Worked per byte with 136 = 0x88: 75 + 88 = FD, 6C + 88 = F4, 5E + 88 = E6, so no byte
    // reaches the limit here.
    EXPECT_EQ(p->FHiliteTextColor, 0xFDF4E6); // each byte plus 136
    EXPECT_EQ(p->FLineColor, static_cast<TColor>(ColorBlend(0x756C5E, 0xC7C2B9, 110)));
    EXPECT_EQ(p->FDisabledColor, p->FLineColor);
    EXPECT_EQ(p->FTitleColor, static_cast<TColor>(ColorAdd(static_cast<Cardinal>(p->FLineColor), 68)));
    EXPECT_EQ(p->FTintColor, static_cast<TColor>(ColorBlend(0x756C5E, 0xC7C2B9, 32)));
    // Mode 0 and an unknown mode.
    p->SetColors(0x808080, 0x404040, 0x102030, 0xFFFFFF, 0);
    EXPECT_EQ(p->FLineColor, 0);
    EXPECT_EQ(p->FTitleColor, static_cast<TColor>(ColorBlend(0x808080, 0, 192)));
    EXPECT_EQ(p->FDisabledColor, static_cast<TColor>(ColorBlend(0x102030, 0x808080, 58)));
    const TColor line = p->FLineColor, title = p->FTitleColor;
    // An unknown mode still takes over the colours it is given but derives no new line or title
    // colour, so those two keep the values of the mode 0 call above.
    p->SetColors(0x111111, 0x222222, 0x333333, 0x444444, 7);
    EXPECT_EQ(p->FLineColor, line);
    EXPECT_EQ(p->FTitleColor, title);
    EXPECT_EQ(p->FBackColor, 0x111111);

    // The dark scheme at luminance 255 (down by 164 only) and 0 (up by 32).
    p->SetColorsFromBase(0xFFFFFF, 0x804020);
    EXPECT_EQ(p->FBackColor, 0x5B5B5B);
    EXPECT_EQ(p->FBorderColor, 0x101010);
    EXPECT_EQ(p->FTextColor, 0xFFFFFF);
    EXPECT_EQ(p->FHiliteTextColor, static_cast<TColor>(ColorAdd(0x804020, 152)));
    EXPECT_EQ(p->FLineColor, 0x6F6F6F);
    EXPECT_EQ(p->FTitleColor, 0xCBCBCB);
    EXPECT_EQ(p->FDisabledColor, 0x737373);
    EXPECT_EQ(p->FTintColor, 0x616161);
    // The dark scheme sets more than colours: it also drops the margins to zero and fixes the
    // alpha at 236, so a caller that wants other values must set them afterwards.
    EXPECT_EQ(p->FMargins, (TRect{0, 0, 0, 0}));
    EXPECT_EQ(p->FAlpha, 236);
    p->SetColorsFromBase(0x000000, 0x804020);
    EXPECT_EQ(p->FBackColor, 0x202020);
    EXPECT_EQ(p->FBorderColor, 0x101010);
    EXPECT_EQ(p->FTextColor, 0x101010);
    EXPECT_EQ(p->FLineColor, 0x343434);

    // Fading moves each text colour toward its background.
    p->SetColorPair(0xC0C0C0, 0x404040, 1);
    p->FTextColor = 0x000000;
    p->FadeTextColors(160);
    EXPECT_EQ(p->FTextColor, static_cast<TColor>(ColorBlend(0, 0xC0C0C0, 160)));
    // Highlighted text fades toward the highlight colour, not the menu background. It starts at 40
    // + 88 = C8 per byte and moves toward 40.
    EXPECT_EQ(p->FHiliteTextColor, static_cast<TColor>(ColorBlend(ColorAdd(0x404040, 136), 0x404040, 160)));
    p->Free();
}

TEST(QuickMenuProp, AssignCopiesEveryField) {
    auto* a = New<TQuickMenuProp>();
    auto* b = New<TQuickMenuProp>();
    a->SetDefaults();
    a->SetScale(2.0f);
    // Comes after SetScale on purpose: scale 2 gives margins of 4, and the dark scheme then resets
    // them to 0. With the two calls swapped, the margin check below would fail.
    a->SetColorsFromBase(0x336699, 0x112233);
    a->FOpenLeft = true;
    a->FMinWidth = 77;
    a->FGlyphWidth = 13;
    a->FTextIndent = 5;
    a->FFonts[3]->SetColor(0x123456);
    b->Assign(a);
    EXPECT_EQ(b->FBorderColor, a->FBorderColor);
    EXPECT_EQ(b->FBackColor, a->FBackColor);
    EXPECT_EQ(b->FTintColor, a->FTintColor);
    EXPECT_EQ(b->FAlpha, 236);
    EXPECT_EQ(b->FAlphaStep, 40);
    EXPECT_TRUE(b->FOpenLeft);
    EXPECT_FLOAT_EQ(b->FScale, 2.0f);
    EXPECT_EQ(b->FMargins, (TRect{0, 0, 0, 0}));
    EXPECT_EQ(b->FMinWidth, 77);
    EXPECT_EQ(b->FTextIndent, 5);
    EXPECT_EQ(b->FItemHeight, a->FItemHeight);
    EXPECT_EQ(b->FBorder, 3);
    EXPECT_EQ(b->FGlyphWidth, 13);
    EXPECT_EQ(b->FLineMargin, 6);
    EXPECT_EQ(b->FShortCutGap, 44);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b->FFonts[i]->Name, a->FFonts[i]->Name);
        EXPECT_FLOAT_EQ(b->FFonts[i]->GetHeight(), a->FFonts[i]->GetHeight());
        EXPECT_EQ(b->FFonts[i]->Color, a->FFonts[i]->Color);
        // Compares the pointers. Equal values in separate objects mean that a later change to a
        // font of one look cannot show up in the other.
        EXPECT_NE(b->FFonts[i], a->FFonts[i]); // its own fonts
    }
    b->Assign(nullptr); // nothing
    EXPECT_EQ(b->FMinWidth, 77);
    a->Free();
    b->Free();
}

// ---------------------------------------------------------------------------
// Alpha mode, stacked opacity and the fade

TEST(QuickMenuAlpha, ModeTable) {
    TComposition comp;
    // The rows follow one decision: without transparency, or with a level of 0 or less, the mode
    // is 0. Otherwise the composition query decides: missing gives 1, off gives 0 and on gives 2.
    struct TCase {
        bool Transparency;
        Int32 Level;
        int Composition; // 0 missing, 1 off, 2 on
        Int32 Mode;
    } cases[] = {
        {true, 2, 0, 1},  {true, 2, 1, 0},  {true, 2, 2, 2},  {true, 0, 0, 0},  {true, 0, 2, 0},
        {false, 2, 0, 0}, {false, 2, 2, 0}, {false, 0, 1, 0}, {true, -1, 2, 0}, {true, 3, 2, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Transparency << " " << c.Level << " " << c.Composition);
        comp.Set(c.Composition);
        SetMenuTransparency(c.Transparency); // recomputes through the hook
        SetFancyAnimations(c.Level);
        // Setting the fake query does not recompute anything, so the explicit call makes sure the
        // mode belongs to this row's three inputs whatever the two setters did.
        UpdateQuickMenuAlphaMode();
        EXPECT_EQ(QuickMenuAlphaMode, c.Mode);
    }
    // The setters recompute on their own.
    comp.Set(2);
    // From here on no explicit update is made, so each expected mode can only come from the setter
    // just called.
    SetFancyAnimations(2);
    SetMenuTransparency(true);
    EXPECT_EQ(QuickMenuAlphaMode, 2);
    SetMenuTransparency(false);
    EXPECT_EQ(QuickMenuAlphaMode, 0);
    SetMenuTransparency(true);
    SetFancyAnimations(0);
    EXPECT_EQ(QuickMenuAlphaMode, 0);
    // Ends with level 2 and transparency on, the pair that gives mode 2 while composition is on.
    SetFancyAnimations(2);
    EXPECT_EQ(QuickMenuAlphaMode, 2);
}

TEST(QuickMenuAlpha, FancyAnimationsSetTheDefaultMarginsOnlyOnChange) {
    // Brings the level to 2 first, whatever earlier tests left, so that the second call with 2
    // below really is an unchanged value.
    SetFancyAnimations(2);
    DefaultQuickMenuProp->SetDefaults();
    const TRect scaled = DefaultQuickMenuProp->FMargins;
    // A marker that none of the levels used here produces; if it survives, the margins were not
    // written.
    DefaultQuickMenuProp->FMargins = TRect{9, 9, 9, 9};
    SetFancyAnimations(2); // its own value: nothing recomputed
    EXPECT_EQ(DefaultQuickMenuProp->FMargins, (TRect{9, 9, 9, 9}));
    SetFancyAnimations(3);
    EXPECT_EQ(DefaultQuickMenuProp->FMargins, (TRect{2, 2, 2, 2}));
    SetFancyAnimations(1);
    EXPECT_EQ(DefaultQuickMenuProp->FMargins, (TRect{0, 0, 0, 0}));
    // A scaling or input-device change re-applies the default look.
    SetInputDeviceType(InputDeviceType, true);
    EXPECT_EQ(DefaultQuickMenuProp->FMargins, scaled);
    DefaultQuickMenuProp->FBackColor = 0x010203;
    SetGUIScaling(0, 0, 0, 0, 0);
    EXPECT_EQ(DefaultQuickMenuProp->FBackColor, 0xC7C2B9);
    SetFancyAnimations(2);
    // Must come last, because the level change just before it can write the margins of the shared
    // default look.
    DefaultQuickMenuProp->SetDefaults();
}

TEST(QuickMenuAlpha, StackedLevels) {
    TComposition comp;
    // Levels above the active one are counted down from the active level's alpha, one step each;
    // the active level and those below it keep their own. With mode 1 and level 2 active that is
    // 230, then 230 - 40 = 190, then 190 - 40 = 150. With level 1 active the root gets 240 - 40 =
    // 200 and the deepest stays at 230. Mode 0 makes every level 255.
    struct TCase {
        Int32 Mode;
        Int32 Active; // level index
        bool Multi;
        Int32 Want[3]; // root first
    } cases[] = {
        {1, 0, true, {250, 240, 230}},  // pointer in the root: every level its own
        {1, 2, true, {150, 190, 230}},  // in the deepest: 40 less per level above it
        {1, 2, false, {250, 240, 230}}, // no multi-blend
        {0, 2, true, {255, 255, 255}},  // opaque
        {0, 0, true, {255, 255, 255}},  {2, 1, true, {200, 240, 230}},
    };
    const TQuickMenuLevelAlpha base[3] = {{250, 40, false}, {240, 40, false}, {230, 40, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Mode << " " << c.Active << " " << c.Multi);
        // Written directly, past the settings that normally decide it, which is why the test ends
        // with UpdateQuickMenuAlphaMode.
        QuickMenuAlphaMode = c.Mode;
        TQuickMenuLevelAlpha l[3] = {base[0], base[1], base[2]};
        l[c.Active].Active = true;
        // No valid alpha is -1, so a level the function fails to fill in shows up in the
        // comparison.
        Int32 out[3] = {-1, -1, -1};
        QuickMenuStackedAlphas(l, 3, c.Multi, out);
        EXPECT_EQ(std::vector<Int32>(out, out + 3), std::vector<Int32>(c.Want, c.Want + 3));
    }
    // Steps never take a level below the step itself, nor outside 0..255.
    QuickMenuAlphaMode = 1;
    TQuickMenuLevelAlpha l[3] = {{251, 100, false}, {251, 100, false}, {251, 100, true}};
    Int32 out[3];
    // Traced from the active level up: 251, then 251 - 100 = 151, then 151 - 100 = 51, which is
    // raised to the step size of 100.
    QuickMenuStackedAlphas(l, 3, true, out);
    EXPECT_EQ(std::vector<Int32>(out, out + 3), (std::vector<Int32>{100, 151, 251}));
    QuickMenuStackedAlphas(l, 0, true, out); // no levels: nothing
    UpdateQuickMenuAlphaMode();
}

TEST(QuickMenuAlpha, FadesKeepOneFactorPerWindow) {
    const Int32 savedInterval = FrameInterval;
    // Fixed before the targets are set, because SetTarget derives the per-frame factor from the
    // interval at that moment.
    FrameInterval = 16;
    TQuickMenuAlphaFade up, down, still;
    up.Current = 100;
    down.Current = 251;
    // SetTarget returns the alpha to apply at once, or -1 when a fade was started and the steps
    // will deliver the values. Step likewise returns -1 when there is nothing left to apply.
    EXPECT_EQ(still.SetTarget(300, false), 255); // clamped, applied at once
    EXPECT_EQ(still.Step(1), -1);
    EXPECT_EQ(up.SetTarget(251, true), -1);
    EXPECT_EQ(down.SetTarget(100, true), -1);
    // Each keeps the factor of its own direction, also after the other
    // started later.
    EXPECT_FLOAT_EQ(up.Factor, static_cast<Single>(std::exp(std::log(0.01) * 16 / 400)));
    EXPECT_FLOAT_EQ(down.Factor, static_cast<Single>(std::exp(std::log(0.01) * 16 / 1800)));
    // After 400 ms the upward fade has 1 % of its way left, the downward
    // one far more.
    const Int32 a = up.Step(25), b = down.Step(25);
    EXPECT_EQ(a, Round(251 + (100 - 251) * std::pow(0.01, 1.0)));
    EXPECT_NEAR(b, 100 + 151 * std::pow(0.01, 400.0 / 1800), 1);
    // They settle on their targets and then rest.
    for (int i = 0; i < 200 && up.Running(); ++i)
        up.Step(1);
    // Exact equality is intended: multiplying by a factor only ever approaches the target, so the
    // fade has to snap to it at the end in order to stop running.
    EXPECT_EQ(up.Current, 251.0f);
    EXPECT_EQ(up.Step(1), -1);
    // The frame limit turns a fade that never settles into a failed check instead of an endless
    // loop.
    int frames = 0;
    for (; frames < 1000 && down.Running(); ++frames)
        down.Step(1);
    EXPECT_LT(frames, 1000);
    EXPECT_EQ(down.Current, 100.0f);
    FrameInterval = savedInterval;
}

// ---------------------------------------------------------------------------
// The shared state and the hooks

TEST(QuickMenuState, QueriesWithoutAndWithAnOpenMenu) {
    // A menu left active by an earlier test would make all the queries below meaningless, so the
    // test stops here.
    ASSERT_EQ(ActiveQuickMenu, nullptr);
    EXPECT_FALSE(IsQuickMenuActive());
    EXPECT_FALSE(CloseActiveQuickMenu());
    EXPECT_FALSE(CloseActiveQuickMenuOnClickOutside());
    EXPECT_EQ(QuickMenuNavCommand(14, 1), 0);

    TFakeOpenMenu menu;
    // Points at a local object, so the pointer must be null again before the test returns; the
    // last close sees to that.
    ActiveQuickMenu = &menu;
    EXPECT_TRUE(IsQuickMenuActive());
    EXPECT_EQ(QuickMenuNavCommand(14, 1), 1);
    EXPECT_FALSE(CloseActiveQuickMenuOnClickOutside()); // not poClickAnyOutside: stays open
    EXPECT_EQ(menu.Closed, 0);
    menu.ClickAnyOutside = true;
    EXPECT_TRUE(CloseActiveQuickMenuOnClickOutside());
    EXPECT_EQ(menu.Closed, 1);
    EXPECT_FALSE(IsQuickMenuActive());
    // Needed again because the previous close cleared the pointer.
    ActiveQuickMenu = &menu;
    EXPECT_TRUE(CloseActiveQuickMenu());
    EXPECT_EQ(menu.Closed, 2);
    EXPECT_EQ(ActiveQuickMenu, nullptr);
}

TEST(QuickMenuState, CallWindowHookClosesOnAppDeactivationAndHooksGoAway) {
    // Message hooks only see traffic to a real window. This one is never shown and serves just as
    // a target.
    HWND w = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    TFakeOpenMenu menu;
    ActiveQuickMenu = &menu;
    InstallQuickMenuHooks();
    EXPECT_NE(QuickMenuCallWndHook, nullptr);
    EXPECT_NE(QuickMenuMouseHook, nullptr);
    SendMessageW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"x")); // other messages pass
    EXPECT_EQ(menu.Closed, 0);
    // A wParam of FALSE means that the application is losing activation. SendMessage returns only
    // after the hook has run, so the counter can be checked on the next line.
    SendMessageW(w, WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_EQ(menu.Closed, 1);
    RemoveQuickMenuHooks();
    EXPECT_EQ(QuickMenuCallWndHook, nullptr);
    EXPECT_EQ(QuickMenuMouseHook, nullptr);
    // The menu is made active again so that a hook still in place would raise the count to 2.
    ActiveQuickMenu = &menu;
    SendMessageW(w, WM_ACTIVATEAPP, FALSE, 0); // no hook left
    EXPECT_EQ(menu.Closed, 1);
    // Nothing closed the menu this time, so the pointer to the local object has to be cleared by
    // hand.
    ActiveQuickMenu = nullptr;
    DestroyWindow(w);
}

TEST(QuickMenuState, UnitEndRemovesEveryHookAndStartPutsThemBack) {
    // Puts the message hooks in place first, so that their absence after DoneQuickPopup shows that
    // it removes them and not that they were never set.
    InstallQuickMenuHooks();
    DoneQuickPopup();
    EXPECT_EQ(RecomputeMenuAlphaModeHook, nullptr);
    EXPECT_EQ(SetDefaultMenuMarginsHook, nullptr);
    EXPECT_EQ(DefaultMenuPropSetDefaultsHook, nullptr);
    EXPECT_EQ(IsQuickMenuActiveHook, nullptr);
    EXPECT_EQ(CloseActiveQuickMenuOnClickOutsideHook, nullptr);
    EXPECT_EQ(QuickMenuCallWndHook, nullptr);
    EXPECT_EQ(DefaultQuickMenuProp, nullptr);
    EXPECT_TRUE(QuickMenuPathDelimiter.empty());
    ApplyDefaultMenuLook(); // nothing to apply: no crash
    DoneQuickPopup();       // twice: nothing
    // Later tests and the environment's tear-down work with a started unit, so it has to be
    // running again when this test ends.
    InitQuickPopup();
    ASSERT_NE(DefaultQuickMenuProp, nullptr);
    EXPECT_EQ(QuickMenuPathDelimiter, L"\\");
    EXPECT_EQ(QuickMenuScreenMargins, (TRect{1, 1, 1, 12}));
    EXPECT_NE(IsQuickMenuActiveHook, nullptr);
    EXPECT_EQ(DefaultQuickMenuProp->FBackColor, 0xC7C2B9);
}

TEST(QuickMenuState, MenuModeAndTheMenuBar) {
    BeginQuickMenuMode();
    // The largest Int32, which no real pointer position reaches, so the stored position cannot
    // equal a current one.
    EXPECT_EQ(LastMenuMousePos.X, 2147483647);
    EXPECT_EQ(Screen->Cursor(), crArrow);
    EndQuickMenuMode();
    EXPECT_EQ(Screen->Cursor(), crDefault);
    SetActiveNewMenu(nullptr);
    EXPECT_EQ(ActiveNewMenu, nullptr);
    EXPECT_EQ(ActiveNewMenuWnd, nullptr);
}

TEST(QuickMenuState, LineKindsAndTypeAheadKeys) {
    // Only the first character decides. A lone "-" is a plain separator (1), "-" followed by
    // anything is a section title (2), and everything else is an ordinary caption (0), even with a
    // space before the dash.
    struct TLine {
        const wchar_t* Caption;
        Int32 Kind;
    } lines[] = {{L"", 0},   {L"-", 1}, {L"-Window", 2}, {L"--", 2},
                 {L"a-", 0}, {L"&", 0}, {L"&&", 0},      {L" -", 0}};
    for (const TLine& l : lines) {
        SCOPED_TRACE(l.Caption);
        EXPECT_EQ(QuickMenuLineKind(l.Caption), l.Kind);
    }
    // Several of the rejected keys lie directly beside an accepted range: '@' before 'A', VK_LWIN
    // after 'Z' and VK_MULTIPLY after VK_NUMPAD9. An off-by-one range check would give them a
    // character.
    struct TKey {
        Word Key;
        wchar_t Char;
    } keys[] = {{'0', L'0'},  {'9', L'9'},   {'A', L'A'}, {'Z', L'Z'}, {VK_NUMPAD0, L'0'}, {VK_NUMPAD9, L'9'},
                {VK_LWIN, 0}, {VK_SPACE, 0}, {VK_F1, 0},  {0, 0},      {VK_MULTIPLY, 0},   {'@', 0}};
    for (const TKey& k : keys) {
        SCOPED_TRACE(k.Key);
        EXPECT_EQ(MenuKeyToChar(k.Key), k.Char);
    }
}

// ---------------------------------------------------------------------------
// Items and builders

TEST(QuickMenuItems, CheckedRadioClickAvailabilityAndLines) {
    TClicks clicks;
    auto* root = New<TQuickMenuItem>(nullptr);
    auto* quick = New<TQuickMenuItem>(nullptr);
    auto* plain = New<TMenuItem>(nullptr);
    root->Add(quick);
    root->Add(plain);
    for (TMenuItem* i : {static_cast<TMenuItem*>(quick), plain}) {
        i->SetRadioItem(true);
        // Separate groups keep the two radio items independent; in a shared group, checking the
        // second would uncheck the first.
        i->SetGroupIndex(i == quick ? 1 : 2);
        i->SetChecked(true);
        i->AutoCheck = true;
        i->OnClick = clicks.Event();
    }
    // Here the two classes differ: a quick radio item that is already checked swallows the click,
    // while the plain item below still raises OnClick.
    quick->Click(); // already checked: nothing
    EXPECT_TRUE(quick->Checked());
    EXPECT_TRUE(clicks.Senders.empty());
    plain->Click();
    ASSERT_EQ(clicks.Senders.size(), 1u);
    EXPECT_EQ(clicks.Senders[0], plain);
    quick->SetChecked(false);
    quick->Click(); // unchecked: the inherited click checks it
    EXPECT_TRUE(quick->Checked());
    EXPECT_EQ(clicks.Senders.size(), 2u);

    // Shortcut availability when hidden or below a disabled parent.
    auto* menu = New<TPopupMenu>(nullptr);
    auto* sub = New<TQuickMenuItem>(nullptr);
    auto* hidden = New<TQuickMenuItem>(nullptr);
    menu->Items()->Add(sub);
    sub->Add(hidden);
    hidden->ShortCut = scCtrl | 'H';
    hidden->OnClick = clicks.Event();
    hidden->SetVisible(false);
    // The item is now blocked twice, by being hidden and by its disabled parent. The flag set
    // below has to lift both for the shortcut to work.
    sub->Enabled = false;
    EXPECT_FALSE(menu->IsShortCut(scCtrl | 'H'));
    hidden->Flags = qmfClickIfInvisible;
    EXPECT_TRUE(hidden->IsAvailable());
    // IsShortCut does more than ask: on a match it clicks the item, which is why the log then ends
    // with it.
    EXPECT_TRUE(menu->IsShortCut(scCtrl | 'H'));
    EXPECT_EQ(clicks.Senders.back(), hidden);

    // Lines: a literal caption is never one.
    hidden->Caption = L"-Title";
    hidden->Flags = qmfNormalCaption;
    EXPECT_FALSE(hidden->IsLine());
    hidden->Flags = 0;
    EXPECT_TRUE(hidden->IsLine());
    EXPECT_EQ(hidden->GetHandle(), nullptr);
    EXPECT_EQ(QuickMenuItemFlags(plain), 0);
    EXPECT_EQ(QuickMenuItemFlags(nullptr), 0);
    menu->Free();
    root->Free();
}

TEST(QuickMenuItems, ImageIndexHalves) {
    // The high half of the image index is the glyph character and the low half the gutter
    // character. A high half of FFFF means no glyph and turns small low halves into a mark number,
    // cut to 12: FFFF0040 gives 12. A low half of FFFF or 0 holds no gutter character, so the
    // check state decides, and -1 is empty in both halves. In the last row the low half 3 is not
    // taken as a character either, so the check mark shows.
    struct TCase {
        Int32 ImageIndex;
        bool Checked, AutoCheck, Radio, Draggable;
        Int32 Glyph, Mark;
    } cases[] = {
        {-1, false, false, false, false, NoItemGlyph, -1},               // the default: nothing
        {-1, true, false, false, false, NoItemGlyph, MarkCheck},         // check mark
        {-1, true, false, true, false, NoItemGlyph, MarkRadio},          // radio mark
        {-1, false, true, false, false, NoItemGlyph, MarkCheck},         // empty box of an auto-check item
        {-1, true, false, false, true, NoItemGlyph, MarkDragHandle},     // drag handle first
        {0x41, false, false, false, false, NoItemGlyph, MarkGutterChar}, // 'A' in the gutter, no glyph
        {0x41, true, false, false, false, NoItemGlyph, MarkGutterChar},  // the character beats the check
        {0, false, false, false, false, NoItemGlyph, -1},                // character 0: nothing
        {0, true, false, false, false, NoItemGlyph, MarkCheck},
        {0x00420041, false, false, false, false, 0x42, MarkGutterChar}, // glyph 'B' and gutter 'A'
        {0x0042FFFF, true, false, false, false, 0x42, MarkCheck},       // glyph, no gutter character
        {static_cast<Int32>(0xFFFF0005), false, false, false, false, NoItemGlyph, 5},  // mark 5
        {static_cast<Int32>(0xFFFF0040), false, false, false, false, NoItemGlyph, 12}, // above 12: 12
        {static_cast<Int32>(0xFFFF0000), false, false, false, false, NoItemGlyph, 0},
        {static_cast<Int32>(0x8000FFFF), false, false, false, false, 0x8000, -1}, // a negative high half
        {static_cast<Int32>(0xFFFE0003), true, false, false, false, 0xFFFE, MarkCheck},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.ImageIndex);
        auto* item = New<TQuickMenuItem>(nullptr);
        item->ImageIndex = c.ImageIndex;
        item->SetRadioItem(c.Radio);
        item->SetChecked(c.Checked);
        item->AutoCheck = c.AutoCheck;
        if (c.Draggable) item->Flags = qmfDraggable;
        EXPECT_EQ(ItemGlyphChar(c.ImageIndex), c.Glyph);
        // Takes the whole item and not just the index, because the result also depends on the
        // check state, the radio setting and the draggable flag.
        EXPECT_EQ(ItemGutterMark(item), c.Mark);
        item->Free();
    }
    EXPECT_EQ(ItemGutterMark(nullptr), -1);
}

TEST(QuickMenuItems, AddQuickMenuItemPlacesAndOwns) {
    TClicks clicks;
    auto* root = New<TQuickMenuItem>(nullptr);
    TMenuItem* b = AddQuickMenuItem(root, -1, L"b", clicks.Event());
    TMenuItem* a = AddQuickMenuItem(root, 0, L"a", clicks.Event());
    // Traced: the menu holds b, then a goes in at 0 to give a, b, and the index 99 beyond the end
    // is accepted and puts c last.
    TMenuItem* c = AddQuickMenuItem(root, 99, L"c", nullptr);
    EXPECT_EQ(Captions(root), (std::vector<String>{L"a", L"b", L"c"}));
    EXPECT_EQ(a->Owner(), root);
    EXPECT_NE(dynamic_cast<TQuickMenuItem*>(c), nullptr);
    b->Click();
    EXPECT_EQ(clicks.Senders.size(), 1u);
    EXPECT_EQ(AddQuickMenuItem(nullptr, 0, L"x", nullptr), nullptr);
    root->Free(); // owned and parented: freed once
}

namespace {
struct TFill {
    TMenuItem* Root = New<TQuickMenuItem>(nullptr);
    TStringList* List = New<TStringList>();
    ~TFill() {
        Root->Free();
        List->Free();
    }
    // Empties the list but not the menu, so a second run adds to the items that are already there.
    void Run(std::initializer_list<const wchar_t*> Strings, Int32 PathMode, Int32 TagBase = 0,
             Int32 Options = 0) {
        List->Clear();
        for (const wchar_t* s : Strings)
            List->Add(s);
        FillMenuFromStrings(Root, List, PathMode, TagBase, nullptr, nullptr, Options);
    }
    // The tree as text: captions, submenus in brackets.
    static String Tree(TMenuItem* P) {
        String s;
        for (Int32 i = 0; i < P->Count(); ++i) {
            if (i) s += L",";
            s += P->Items(i)->Caption;
            // Brackets appear only for items with children, so a folder whose single child has no
            // caption reads "x[]" and differs from a plain "x".
            if (P->Items(i)->Count()) s += L"[" + Tree(P->Items(i)) + L"]";
        }
        return s;
    }
    String Tree() const { return Tree(Root); }
};
} // namespace

TEST(FillMenuFromStrings, PathModesTable) {
    // Mode 0 turns folders into submenus placed ahead of the plain items; mode 2 flattens them
    // into section titles placed after. Mode 1 alternates by depth: for A\B\C\x, A becomes a
    // title, B a submenu below it and C a title inside B. The path A\y then finds the title A
    // again and adds y to that section. Count covers the root's direct children only.
    struct TCase {
        std::vector<const wchar_t*> First, Second;
        Int32 PathMode;
        const wchar_t* Want;
        Int32 Count;
    } cases[] = {
        {{L"Bass\\Kick", L"Bass\\Snare", L"Lead"}, {}, 0, L"Bass[Kick,Snare],Lead", 2},
        {{L"Bass\\Kick", L"Bass\\Snare", L"Lead"}, {}, 2, L"Lead,-Bass,Kick,Snare", 4},
        {{L"Lead", L"Bass\\Kick", L"Pads\\Warm", L"Bass\\Snare"},
         {},
         0,
         L"Bass[Kick,Snare],Pads[Warm],Lead",
         3},
        // PathMode 1: a section, then a submenu inside it, then a section.
        {{L"A\\B\\C\\x", L"A\\y"}, {}, 1, L"-A,B[-C,x],y", 3},
        {{L"\\Lead", L"\\\\x"}, {}, 0, L"Lead,x", 2}, // a leading delimiter: no folder
        {{L"\\\\\\"}, {}, 0, L"", 1},                 // delimiters only: one item without caption
        {{}, {}, 0, L"", 0},                          // an empty list
        // A second list reuses a folder that has items, or a section title.
        {{L"Bass\\Kick"}, {L"Bass\\Snare"}, 0, L"Bass[Kick,Snare]", 1},
        {{L"Bass\\Kick"}, {L"Bass\\Snare"}, 2, L"-Bass,Kick,Snare", 3},
        // "x\\" puts an item without caption into the folder x, ahead of the
        // plain items.
        {{L"-", L"-Word", L"&Fish && Chips", L"x\\"}, {}, 0, L"x[],-,-Word,&Fish && Chips", 4},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Want);
        TFill f;
        f.List->Clear();
        for (const wchar_t* s : c.First)
            f.List->Add(s);
        FillMenuFromStrings(f.Root, f.List, c.PathMode, 0, nullptr, nullptr, 0);
        if (!c.Second.empty()) {
            f.List->Clear();
            for (const wchar_t* s : c.Second)
                f.List->Add(s);
            // Fills the same root a second time, which is what shows whether an existing folder or
            // section is found again or doubled.
            FillMenuFromStrings(f.Root, f.List, c.PathMode, 0, nullptr, nullptr, 0);
        }
        EXPECT_EQ(f.Tree(), c.Want);
        EXPECT_EQ(f.Root->Count(), c.Count);
    }
}

TEST(FillMenuFromStrings, ItemKindsTagsDefaultsAndFolderReuse) {
    TFill f;
    f.Run({L"-", L"-Word", L"&Save", L"default", L"DeFaUlT", L"plain"}, 0, 100);
    TMenuItem* r = f.Root;
    ASSERT_EQ(r->Count(), 6);
    EXPECT_EQ(QuickMenuLineKind(r->Items(0)->Caption), 1);
    EXPECT_TRUE(r->Items(0)->IsLine());
    EXPECT_TRUE(r->Items(1)->IsLine()); // a section title showing "Word"
    EXPECT_FALSE(r->Items(2)->IsLine());
    EXPECT_EQ(QuickMenuItemFlags(r->Items(2)), qmfNormalCaption); // "&" shown as it is
    EXPECT_EQ(QuickMenuItemFlags(r->Items(0)), 0);
    EXPECT_TRUE(r->Items(3)->Default);
    EXPECT_TRUE(r->Items(4)->Default);
    EXPECT_EQ(r->Items(4)->Caption, L"DeFaUlT"); // kept as written
    EXPECT_FALSE(r->Items(5)->Default);
    // Without folders the items keep the order of the list, so the tag is the base of 100 plus the
    // string's index.
    for (Int32 i = 0; i < 6; ++i)
        EXPECT_EQ(r->Items(i)->Tag, 100 + i);
    EXPECT_EQ(r->Items(2)->Owner(), nullptr); // made without owner: the parent frees it

    // Tags from the objects; the callback sees every item; the parent's
    // own items stay ahead.
    TFill g;
    AddQuickMenuItem(g.Root, -1, L"kept", nullptr);
    // The object slots carry plain numbers here. With the last argument at 1 they replace the list
    // index in the tag: 1000 + 7 = 1007.
    g.List->AddObject(L"Dir\\a", reinterpret_cast<TObject*>(7));
    g.List->AddObject(L"b", reinterpret_cast<TObject*>(9));
    struct TSeen : TObject {
        std::vector<TMenuItem*> Items;
        void Item(TMenuItem* I) { Items.push_back(I); }
        TSeen() = default;
        ~TSeen() override = default;
    } seen;
    FillMenuFromStrings(g.Root, g.List, 0, 1000, nullptr, TMenuItemCallback(&seen, &TSeen::Item), 1);
    EXPECT_EQ(g.Tree(), L"kept,Dir[a],b");
    // Two strings give two calls. The folder Dir, made on the way to "a", is not reported to the
    // callback.
    ASSERT_EQ(seen.Items.size(), 2u);
    EXPECT_EQ(seen.Items[0]->Tag, 1007);
    EXPECT_EQ(seen.Items[1]->Tag, 1009);
    // A folder caption that names a plain item is not reused.
    TFill h;
    AddQuickMenuItem(h.Root, -1, L"Bass", nullptr);
    // Reusing the existing "Bass" would turn a command into a submenu, so a folder of the same
    // name is added after it.
    h.Run({L"Bass\\Kick"}, 0);
    EXPECT_EQ(h.Tree(), L"Bass,Bass[Kick]");
}

TEST(FillMenuFromStrings, EmptyDelimiterAndDeepPaths) {
    TFill f;
    // Without a delimiter no string can be split, so both become captions as they stand. The
    // delimiter is shared and is put back right after the fill, before anything else builds a
    // menu.
    QuickMenuPathDelimiter.clear();
    f.Run({L"a\\b", L"\\"}, 0);
    QuickMenuPathDelimiter = L"\\";
    EXPECT_EQ(f.Tree(), L"a\\b,\\");
    // A path 5000 folders deep: the deepest levels are dropped.
    String deep;
    for (int i = 0; i < 5000; ++i)
        deep += L"d\\";
    deep += L"leaf";
    TFill g;
    g.List->Add(deep);
    FillMenuFromStrings(g.Root, g.List, 0, 0, nullptr, nullptr, 0);
    TMenuItem* p = g.Root;
    int depth = 0;
    // Walks down while the only child has a child of its own, so it counts the folders and stops
    // at the one that holds the leaf. The caption check below shows that the item itself survives
    // when folders are dropped.
    while (p->Count() == 1 && p->Items(0)->Count() == 1) {
        p = p->Items(0);
        ++depth;
    }
    EXPECT_EQ(depth, QuickMenuMaxPathDepth);
    EXPECT_EQ(p->Items(0)->Caption, L"leaf");
    // Nil arguments do nothing.
    FillMenuFromStrings(nullptr, g.List, 0, 0, nullptr, nullptr, 0);
    FillMenuFromStrings(g.Root, nullptr, 0, 0, nullptr, nullptr, 0);
}
