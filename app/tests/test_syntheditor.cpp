// The settings editor as the instance and the host see it: handlers driven
// through the controls, what reaches the window, the analyser and the
// host, and the state block through the host's stream.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "EditorTestKit.h"
#include "QuickDispMetrics.h"
#include "SynthOSDForm.h"
#include "WAVScope.h"

using namespace lctest;

namespace {
// A block with every setting away from its default.
TStateBlock EverythingChanged() {
    TStateBlock b;
    b.Hold = 1;
    for (Int32 i = 0; i < ColorTargetCount; ++i) b.Colors[i] = {200 - i, 100 + i, 3 * i, 250 - i, 7 * i, 0};
    b.Title = "Bus \xc3\xa9";
    b.FontName = "Arial";
    b.FontHeight = -13;
    b.FontCharset = 1;
    b.FontStyle = 1;
    TStateSettings& s = b.Settings;
    s = {2, 60, 3000, -32, -3, 1818, 3000, 2000, 7, 100, 120, 200, 1000, 0,
         false, false, false, false, true, false, 3, false, 100, 500, 2000, 200, 1, false, false, true, false};
    b.MiniView = false;
    b.Background = false;
    b.Solid = false;
    b.OnDesktop = false;
    b.Rects[0] = MakeRect(100, 120, 500, 300);
    b.Rects[1] = MakeRect(1200, 700, 1271, 771);
    return b;
}
} // namespace

TEST_F(SynthEditor, OneHandlerTableThroughTheControls) {
    TTestPlug* p = Make();
    TSynthEditorForm* e = Ed(p);
    ASSERT_NE(e, nullptr);
    struct Case {
        const char* what;
        TCustomSelector* control;
        Int32 value;
        const char* hint;
    };
    const Case cases[] = {
        {"gain", e->GainWheel, 60, "6.0dB"},
        {"punch rounded", e->PunchSizeWheel, -3, "Rounded size 3"},
        {"punch square", e->PunchSizeWheel, 24, "Square size 24"},
        {"no hold", e->MeterHoldWheel, 0, "No hold"},
        {"infinite hold", e->MeterHoldWheel, 5001, "Infinite hold"},
        {"hold time", e->MeterHoldWheel, 1200, "1200ms"},
        {"fade", e->SilenceFadeWheel, 300, "300ms"},
        {"no fading", e->SilenceFadeWheel, 5001, "No fading"},
        {"block", e->BlockLWheel, 1818, "18.18ms"},
        {"meter scale", e->MeterScaleWheel, 0, "0%"},
        {"range", e->SpecRangeWheel, 60, "60dB"},
        {"reflection", e->ReflectAWheel, 128, "50% reflection"},
        {"bevel", e->ReflectAWheel, -64, "25% bevel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.control->SetValueEx(c.value, true);
        EXPECT_EQ(LastHint(), c.hint);
    }
    TSynthOSDForm* w = e->OSD();
    EXPECT_NEAR(e->Scope()->FVisualGain, 1.995f, 0.001f);
    EXPECT_EQ(w->FPunchSize, 45);
    e->PunchSizeWheel->SetValueEx(-3, true);
    EXPECT_EQ(w->FPunchSize, -3);
    e->MeterScaleWheel->SetValueEx(256, true);
    EXPECT_FLOAT_EQ(w->FMeterCurve, 1000.0f);
    e->MeterScaleWheel->SetValueEx(0, true);
    EXPECT_FLOAT_EQ(w->FMeterCurve, 0.0f);
    // A bevel: no reflection, a band of v / -16 pixels, the Glow box usable.
    EXPECT_EQ(w->FReflection, 0);
    EXPECT_EQ(w->FBevelWidth, 4);
    EXPECT_TRUE(e->BevelGlowBox->Enabled());
    // The analysis takes the knobs: 18.18 ms at 44100 Hz is a hop of 801.
    p->SetViewMode(0);
    e->BlockLWheel->SetValueEx(1000, true);
    TAnalysisSettings s;
    e->ReadAnalysisSettings(s);
    EXPECT_EQ(s.BlockL, 1000);
    EXPECT_EQ(s.SilenceFade, 5001);
}

TEST_F(SynthEditor, KnobColoursFollowTheirValues) {
    TTestPlug* p = Make();
    TSynthEditorForm* e = Ed(p);
    struct Case {
        const char* what;
        TVectorWheel* knob;
        Int32 value;
        Cardinal colour; // 0x11111111: left as it came
    };
    const Case cases[] = {
        {"punch 0", e->PunchSizeWheel, 0, 0xFFDAD8D3}, {"punch rounded", e->PunchSizeWheel, -5, 0xFF40FFBC},
        {"punch square", e->PunchSizeWheel, 5, 0xFF00A6FF}, {"bevel", e->ReflectAWheel, -10, 0xFF40FFBC},
        {"no fading", e->SilenceFadeWheel, 5001, 2105599},  {"fade", e->SilenceFadeWheel, 5000, 0x11111111},
        {"infinite hold", e->MeterHoldWheel, 5001, 2105599}, {"no separation", e->OSepWheel, -1, 2105599},
        {"separation", e->OSepWheel, 0, 0x11111111},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.knob->SetValue(c.value);
        TParams_VectorWheel params{0x11111111};
        ASSERT_TRUE(c.knob->OnAdjustParams);
        c.knob->OnAdjustParams(c.knob, params);
        EXPECT_EQ(params.FillColor, c.colour);
    }
}

TEST_F(SynthEditor, TheViewShowsItsSheetAndTheMiniViewRestartsTheShowHalfway) {
    TTestPlug* p = Make();
    TSynthEditorForm* e = Ed(p);
    p->SetViewMode(2);
    EXPECT_EQ(e->SheetSelect->ActiveSheet(), e->Sheets[2]);
    EXPECT_TRUE(e->MeterSpeedWheel->Visible()); // Peak mode
    e->MeterModeSelect->SetValueEx(2, true);
    EXPECT_FALSE(e->MeterSpeedWheel->Visible());
    // The sheet selector sets the view, and a window shortcut steps it.
    e->SheetSelect->SetActiveSheet(e->Sheets[3]);
    EXPECT_EQ(p->FParams[1], 3);
    e->StepSheet(1);
    EXPECT_EQ(p->FParams[1], 0);
    EXPECT_EQ(e->SheetSelect->ActiveSheet(), e->Sheets[0]);
    // The wheel over the panel steps the sheets the other way round.
    bool handled = false;
    e->SynthPanel->OnMouseWheel(e->SynthPanel, 0, 120, TPoint{}, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(p->FParams[1], 3);
    e->SynthPanel->OnMouseWheel(e->SynthPanel, 0, -240, TPoint{}, handled);
    EXPECT_EQ(p->FParams[1], 1);

    TSynthOSDForm* w = e->OSD();
    w->FViewRects[1] = MakeRect(900, 600, 971, 671);
    w->SetNoAnimation(true); // the transition stands where the handler put it
    w->SetAnimPos(0); // shown
    e->MiniViewBox->SetDownAndClick(true, true);
    EXPECT_TRUE(w->FMiniView);
    EXPECT_FLOAT_EQ(w->AnimPos(), 0.5f);
    EXPECT_TRUE(w->GetVisible_Anim());
    EXPECT_EQ(w->LayeredBounds(), MakeRect(900, 600, 971, 671));
}

TEST_F(SynthEditor, HoldTellsTheHostAndCopiesTheHeldMeterLevels) {
    TTestPlug* p = Make();
    TSynthEditorForm* e = Ed(p);
    p->SetViewMode(2);
    const Single level = e->LevelToDisplay(0.5f);
    p->FMeters[0].HoldLevel = p->FMeters[1].HoldLevel = level;
    Host->ClearLog();
    e->HoldBtn->SetDownAndClick(true, true);
    EXPECT_EQ(p->FHold.load(), 1);
    EXPECT_EQ(p->FParams[0], 1);
    const auto log = Host->Log();
    auto pc = std::find_if(log.begin(), log.end(), [](const auto& x) { return x.Slot == 1; });
    ASSERT_NE(pc, log.end());
    EXPECT_EQ(pc->Index, 0);
    EXPECT_EQ(pc->Value, 1);
    const std::wstring same = TTestHost::ClipboardText();
    ASSERT_EQ(same.substr(0, 3), L"LR:");
    EXPECT_NEAR(std::stod(same.substr(3)), 0.5, 1e-6);
    p->FMeters[1].HoldLevel = e->LevelToDisplay(0.25f);
    e->HoldBtn->SetDownAndClick(false, true);
    EXPECT_EQ(p->FHold.load(), 0);
    const std::wstring two = TTestHost::ClipboardText();
    ASSERT_EQ(two.substr(0, 2), L"L:");
    const size_t r = two.find(L"  R:");
    ASSERT_NE(r, std::wstring::npos);
    EXPECT_NEAR(std::stod(two.substr(2, r - 2)), 0.5, 1e-6);
    EXPECT_NEAR(std::stod(two.substr(r + 4)), 0.25, 1e-6);
    // A middle click on the window toggles the button the same way.
    Host->ClearLog();
    e->OSD()->FormMouseDown(e->OSD(), mbMiddle, 0, 20, 20);
    EXPECT_TRUE(e->HoldBtn->Down());
    EXPECT_EQ(p->FHold.load(), 1);
    EXPECT_EQ(Count(1), 1);
}

TEST_F(SynthEditor, TheTitlePromptGoesToTheHostAndShowsInAResavedBlock) {
    TTestPlug* p = Make();
    TSynthEditorForm* e = Ed(p);
    Host->PromptAnswer = "Drum bus";
    e->TitleLabel->OnMouseUp(e->TitleLabel, mbMiddle, 0, 10, 5);
    EXPECT_EQ(Count(27), 0); // the middle button never prompts
    e->TitleLabel->OnMouseUp(e->TitleLabel, mbLeft, 0, 10, 5);
    EXPECT_EQ(Count(27), 1);
    EXPECT_EQ(e->OSD()->FTitle, L"Drum bus");
    EXPECT_EQ(e->TitleLabel->Caption(), L"Drum bus");
    TStateBlock b;
    const auto bytes = Save(p);
    TMemoryStateSource src(bytes.data(), bytes.size());
    ASSERT_TRUE(ReadStateBlock(src, b));
    EXPECT_EQ(b.Title, "Drum bus");
    // A host that fills all 256 bytes without a zero: the title ends there.
    Host->PromptAnswer = std::string(300, 'x');
    Host->PromptFillsBuffer = true;
    e->TitleLabel->OnMouseUp(e->TitleLabel, mbRight, 0, 10, 5);
    EXPECT_EQ(e->OSD()->FTitle, std::wstring(256, L'x'));
    // The current title goes to the host cut to 255 bytes of whole
    // characters: the 64th two-byte character would end at byte 256.
    e->OSD()->FTitle = std::wstring(128, L'a') + std::wstring(100, L'\u00e9');
    Host->PromptAnswer.clear();
    Host->PromptFillsBuffer = false;
    e->TitleLabel->OnMouseUp(e->TitleLabel, mbLeft, 0, 10, 5);
    EXPECT_EQ(Host->LastPromptText, std::string(128, 'a') + [] {
        std::string s;
        for (int i = 0; i < 63; ++i) s += "\xc3\xa9";
        return s;
    }());
}

TEST_F(SynthEditor, AVersionNineRoundTripRestoresEveryControlByteForByte) {
    TTestPlug* a = Make(0xA);
    const auto written = Block(EverythingChanged());
    Host->ClearLog();
    Load(a, written);
    EXPECT_EQ(Count(1), 0); // Hold restored without telling the host
    EXPECT_TRUE(Ed(a)->HoldBtn->Down());
    EXPECT_EQ(a->FHold.load(), 1);
    const auto saved = Save(a);
    TTestPlug* b = Make(0xB);
    Load(b, saved);
    EXPECT_EQ(Save(b), saved);
    // Everything the block held came back, the computed colours aside.
    TStateBlock in = EverythingChanged(), out;
    TMemoryStateSource src(saved.data(), saved.size());
    ASSERT_TRUE(ReadStateBlock(src, out));
    EXPECT_EQ(out.Settings, in.Settings);
    for (Int32 i = 0; i < ColorTargetCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out.Colors[i].Hue, in.Colors[i].Hue);
        EXPECT_EQ(out.Colors[i].ObjectOpacity, in.Colors[i].ObjectOpacity);
    }
    EXPECT_EQ(out.Title, in.Title);
    EXPECT_EQ(out.FontName, in.FontName);
    EXPECT_EQ(out.FontHeight, in.FontHeight);
    EXPECT_EQ(out.Rects[0], in.Rects[0]);
    EXPECT_EQ(out.Rects[1], in.Rects[1]);
    EXPECT_EQ(b->FParams[1], 2);
    EXPECT_EQ(Ed(b)->OSD()->LayeredBounds(), in.Rects[0]);
}

TEST_F(SynthEditor, OlderBlocksAndTheFlagByteThroughTheInstance) {
    TTestPlug* p = Make();
    TSynthEditorForm* e = Ed(p);
    // A version 4 block: 26 targets, so the last two keep their defaults.
    TStateBlock b = EverythingChanged();
    b.Settings.OnDesktop = false;
    b.OnDesktop = true; // the flag byte wins over record byte 59
    auto bytes = Block(b);
    const Int32 v4 = 4;
    std::memcpy(bytes.data(), &v4, 4);
    bytes.erase(bytes.begin() + 8 + 624, bytes.begin() + 8 + 672);
    const size_t record = 8 + 624 + 1 + b.Title.size() + 1 + b.FontName.size() + 8;
    bytes.erase(bytes.begin() + Int64(record) + 68, bytes.begin() + Int64(record) + 88);
    Load(p, bytes);
    TColorTargets defaults;
    SetDefaultColorTargets(defaults);
    for (Int32 slot : {26, 27}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(e->ColorTargets()[slot].ObjectOpacity, defaults[slot].ObjectOpacity);
        EXPECT_EQ(e->ColorTargets()[slot].Lightness, defaults[slot].Lightness);
    }
    EXPECT_EQ(e->ColorTargets()[25].Hue, 75);
    EXPECT_EQ(e->MeterMode(), 0);
    EXPECT_EQ(e->OSepWheel->Value(), -1);
    EXPECT_EQ(e->LissajouThicknessWheel->Value(), 350);
    EXPECT_TRUE(e->OnDesktopBox->Down());
    EXPECT_TRUE(e->OSD()->FOnDesktop);
}

TEST_F(SynthEditor, AtTwoHundredPercentBothRectanglesAreStoredAt96DpiAndRestoredInPixels) {
    const Int32 ppi = MainDispMetrics->PPI, truePpi = MainDispMetrics->TruePPI;
    MainDispMetrics->SetPPI(192, 192);
    TTestPlug* a = Make(0xA);
    TSynthOSDForm* w = Ed(a)->OSD();
    w->SetLayeredBounds(MakeRect(300, 200, 700, 450), false);
    w->FViewRects[1] = MakeRect(1000, 600, 1142, 742);
    const auto bytes = Save(a);
    TStateBlock b;
    TMemoryStateSource src(bytes.data(), bytes.size());
    ASSERT_TRUE(ReadStateBlock(src, b));
    EXPECT_EQ(b.Rects[0], MakeRect(300, 200, 500, 325));
    EXPECT_EQ(b.Rects[1], MakeRect(1000, 600, 1071, 671));
    TTestPlug* c = Make(0xC);
    Load(c, bytes);
    TSynthOSDForm* w2 = Ed(c)->OSD();
    EXPECT_EQ(w2->LayeredBounds(), MakeRect(300, 200, 700, 450));
    EXPECT_EQ(w2->FViewRects[0], MakeRect(300, 200, 700, 450));
    EXPECT_EQ(w2->FViewRects[1], MakeRect(1000, 600, 1142, 742));
    for (TTestPlug* p : Plugs) p->ReleaseInstance();
    Plugs.clear();
    MainDispMetrics->SetPPI(ppi, truePpi);
}

TEST_F(SynthEditor, ColourTargetsThroughTheColorsPanel) {
    TTestPlug* p = Make();
    TSynthEditorForm* e = Ed(p);
    // The default palette reaches the analyser.
    ASSERT_EQ(e->Scope()->FPalette.size(), 257u);
    EXPECT_EQ(e->Scope()->FPalette[0], 0x00000000u);
    EXPECT_EQ(e->Scope()->FPalette[256], 0xFFFFFFFFu);
    // Selector value 24 edits slot 26.
    e->CTargetSelect->SetValueEx(24, true);
    e->CLWheel->SetValueEx(100, true);
    EXPECT_EQ(e->ColorTargets()[26].Lightness, 100);
    EXPECT_EQ(LastHint(), "100");
    // A meter gradient hides the colour-opacity knob; its alpha follows the object opacity.
    e->CTargetSelect->SetValueEx(20, true);
    EXPECT_FALSE(e->CCAWheel->Visible());
    EXPECT_TRUE(e->COAWheel->Visible());
    e->COAWheel->SetValueEx(128, true);
    EXPECT_EQ(e->ColorTargets()[20].Color >> 24, 127u);
    e->CTargetSelect->SetValueEx(0, true);
    EXPECT_TRUE(e->CCAWheel->Visible());
    // The waveform target is the analyser's line colour.
    EXPECT_EQ(e->Scope()->FLineColorARGB, e->ColorTargets()[12].Color);
}

// The real colour dialog, driven from a second thread as a user would
// answer it: pure blue typed into its fields, then OK.
TEST_F(SynthEditor, TheColourDialogSetsTheHueAndKeepsTheOpacities) {
    TTestPlug* p = Make();
    TSynthEditorForm* e = Ed(p);
    e->CTargetSelect->SetValueEx(1, true); // background punches: opacities 256 and 80
    const DWORD gui = GetCurrentThreadId();
    std::atomic<bool> answered{false};
    std::thread driver([&] {
        for (int i = 0; i < 1000 && !answered; ++i) {
            HWND dlg = nullptr;
            EnumThreadWindows(
                gui,
                [](HWND W, LPARAM L) {
                    wchar_t cls[16] = {};
                    GetClassNameW(W, cls, 16);
                    if (std::wstring(cls) != L"#32770" || !IsWindowVisible(W)) return TRUE;
                    *reinterpret_cast<HWND*>(L) = W;
                    return FALSE;
                },
                LPARAM(&dlg));
            if (!dlg) {
                Sleep(10); // the dialog is not up yet
                continue;
            }
            SetDlgItemInt(dlg, 706, 0, FALSE); // red
            SetDlgItemInt(dlg, 707, 0, FALSE); // green
            SetDlgItemInt(dlg, 708, 255, FALSE); // blue
            PostMessageW(dlg, WM_COMMAND, IDOK, 0);
            answered = true;
        }
    });
    e->ColorBtnClick(e->ColorBtn);
    driver.join();
    ASSERT_TRUE(answered);
    const TColorTargetRec& t = e->ColorTargets()[1];
    EXPECT_EQ(t.ObjectOpacity, 256);
    EXPECT_EQ(t.ColorOpacity, 80);
    EXPECT_EQ(t.Hue, Round(2.0 / 3 * 256));
    EXPECT_EQ(t.Lightness, 128);
    EXPECT_EQ(t.Saturation, 256);
    // The knobs show the target; its colour is recomputed at its colour opacity.
    EXPECT_EQ(e->CHWheel->Value(), t.Hue);
    EXPECT_EQ(e->CCAWheel->Value(), 80);
    EXPECT_EQ(t.Color, ComputeTargetColor(80, t.Hue, 128, 256));
}

// A project saved and reopened comes back as it was: for every field of the
// block, at its default and changed, instance A takes it, saves, instance B
// loads that and saves the same bytes.
TEST_F(SynthEditor, EveryFieldSurvivesASaveAndAReloadInAFreshInstance) {
    TStateBlock base;
    {
        TTestPlug* a = Make(0xA);
        const auto bytes = Save(a);
        TMemoryStateSource src(bytes.data(), bytes.size());
        ASSERT_TRUE(ReadStateBlock(src, base));
        // The first save of a fresh instance, then a fresh instance's reload.
        TTestPlug* b = Make(0xB);
        Load(b, bytes);
        EXPECT_EQ(Save(b), bytes);
        EXPECT_TRUE(base.Settings.BevelGlow); // the Glow box starts down
        Release(a);
        Release(b);
    }
    using TChange = std::function<void(TStateBlock&)>;
    const std::pair<const char*, TChange> changes[] = {
        {"hold", [](TStateBlock& b) { b.Hold = 1; }},
        {"colour", [](TStateBlock& b) { b.Colors[7].Hue = 99; }},
        {"title", [](TStateBlock& b) { b.Title = "Drums"; }},
        {"font", [](TStateBlock& b) { b.FontName = "Arial", b.FontHeight = -20, b.FontStyle = 3; }},
        {"view", [](TStateBlock& b) { b.Settings.ViewMode = 2; }},
        {"gain", [](TStateBlock& b) { b.Settings.Gain = -40; }},
        {"fade", [](TStateBlock& b) { b.Settings.SilenceFade = 1200; }},
        {"reflection", [](TStateBlock& b) { b.Settings.ReflectA = 200; }},
        {"bevel", [](TStateBlock& b) { b.Settings.ReflectA = -48; }},
        {"punches", [](TStateBlock& b) { b.Settings.PunchSize = 5; }},
        {"block", [](TStateBlock& b) { b.Settings.BlockL = 2500; }},
        {"window", [](TStateBlock& b) { b.Settings.BlockR = 4000; }},
        {"spectrum block", [](TStateBlock& b) { b.Settings.SpecBlockL = 800; }},
        {"bands", [](TStateBlock& b) { b.Settings.SpecMaxBand = 0; }},
        {"curve", [](TStateBlock& b) { b.Settings.SpecScale = 128; }},
        {"range", [](TStateBlock& b) { b.Settings.SpecRange = 60; }},
        {"meter scale", [](TStateBlock& b) { b.Settings.MeterScale = 0; }},
        {"decay", [](TStateBlock& b) { b.Settings.MeterSpeed = 100; }},
        {"hold time", [](TStateBlock& b) { b.Settings.MeterHold = 5001; }},
        {"pinch", [](TStateBlock& b) { b.Settings.Pinch = false; }},
        {"interpolate", [](TStateBlock& b) { b.Settings.Interpolate = false; }},
        {"visible", [](TStateBlock& b) { b.Settings.Visible = false; }},
        {"blur", [](TStateBlock& b) { b.Settings.VistaBlur = true; }},
        {"keep in front", [](TStateBlock& b) { b.Settings.StayOnTop = false; }},
        {"meter mode", [](TStateBlock& b) { b.Settings.MeterMode = 4; }},
        {"auto view", [](TStateBlock& b) { b.Settings.AutoView = false; }},
        {"corners", [](TStateBlock& b) { b.Settings.CornerSize = 0; }},
        {"separation", [](TStateBlock& b) { b.Settings.OSep = 0; }},
        {"vectorscope block", [](TStateBlock& b) { b.Settings.VBlockL = 3000; }},
        {"thickness", [](TStateBlock& b) { b.Settings.LissajouThickness = 100; }},
        {"vectorscope mode", [](TStateBlock& b) { b.Settings.LissajouMode = 3; }},
        {"additive", [](TStateBlock& b) { b.Settings.LissajouAdd = false; }},
        {"natural", [](TStateBlock& b) { b.Settings.SpecNatWeight = false; }},
        {"glow off", [](TStateBlock& b) { b.Settings.BevelGlow = false; }},
        {"glow with a bevel", [](TStateBlock& b) { b.Settings.ReflectA = -32, b.Settings.BevelGlow = true; }},
        {"enhanced", [](TStateBlock& b) { b.Settings.SpecReassigned = false; }},
        {"mini view", [](TStateBlock& b) { b.MiniView = true; }},
        {"background", [](TStateBlock& b) { b.Background = false; }},
        {"solid", [](TStateBlock& b) { b.Solid = false; }},
        {"on desktop", [](TStateBlock& b) { b.OnDesktop = true; }},
        {"rectangles", [](TStateBlock& b) { b.Rects[0] = MakeRect(50, 60, 450, 260), b.Rects[1] = MakeRect(5, 6, 100, 101); }},
    };
    const auto defaults = Block(base);
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        TStateBlock changed = base;
        change(changed);
        TTestPlug* a = Make(0xA);
        Load(a, Block(changed));
        const auto saved = Save(a);
        EXPECT_NE(saved, defaults); // the change took
        TTestPlug* b = Make(0xB);
        Load(b, saved);
        EXPECT_EQ(Save(b), saved);
        Release(a);
        Release(b);
    }
}

// Keep in front is on only for exactly 1: a block from another writer may
// hold any other byte there.
TEST_F(SynthEditor, KeepInFrontTurnsOnOnlyForAOne) {
    TTestPlug* p = Make();
    TSynthEditorForm* e = Ed(p);
    TStateBlock b;
    const auto good = Block(b);
    const size_t record = 8 + 672 + 1 + b.Title.size() + 1 + b.FontName.size() + 8;
    for (Byte v : {Byte(1), Byte(0), Byte(2), Byte(255)}) {
        SCOPED_TRACE(Int32(v));
        auto bytes = good;
        bytes[record + 61] = v;
        Load(p, bytes);
        EXPECT_EQ(e->StayOnTopBox->Down(), v == 1);
        EXPECT_EQ(e->OSD()->FormStyle(), v == 1 ? fsStayOnTop : fsNormal);
        const auto saved = Save(p);
        TStateBlock back;
        TMemoryStateSource src(saved.data(), saved.size());
        ASSERT_TRUE(ReadStateBlock(src, back));
        EXPECT_EQ(back.Settings.StayOnTop, v == 1);
    }
}

// A stereo separation of exactly 0 (a pause mark of its knob) splits the
// channels onto one centre line: two lanes there, each with its label; -1
// draws one combined trace without labels.
TEST_F(SynthEditor, ASeparationOfZeroPutsBothChannelsOnTheCentreLine) {
    TTestPlug* p = Make();
    TSynthEditorForm* e = Ed(p);
    TSynthOSDForm* w = e->OSD();
    w->SetLayeredBounds(MakeRect(600, 200, 901, 400), true); // high enough for the labels
    auto labelled = [&](const wchar_t* Text) {
        for (const TOSDLabel& l : w->FLabels)
            if (l.Text == Text) return true;
        return false;
    };
    for (Int32 sep : {0, -1}) {
        SCOPED_TRACE(sep);
        e->OSepWheel->SetValueEx(sep, true);
        const TRect v = w->FViewRect;
        EXPECT_EQ(e->Scope()->FStereoSplit, sep == 0);
        EXPECT_EQ(w->FLaneY[0], v.Top + v.Height() / 2);
        EXPECT_EQ(w->FLaneY[1], w->FLaneY[0]);
        EXPECT_EQ(labelled(L"L"), sep == 0);
        EXPECT_EQ(labelled(L"R"), sep == 0);
    }
}
