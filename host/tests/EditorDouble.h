// A stand-in for the settings editor, installed through the instance's
// editor factory: it records what the instance asks of it and answers with
// settings the test chooses.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "AllTools.h"
#include "ColorTargets.h"
#include "DIB.h"
#include "PlugEditor.h"
#include "TestPlug.h"

class TEditorDouble : public TEffectEditor {
  public:
    virtual ~TEditorDouble() = default;

    TAnalysisSettings Settings;
    TSpectrumSetup Spectrum{4096, 300, 1.0f, 1500};
    bool HasSpectrum = true;
    Int32 Meter = 0;
    TColor Color = TColor(0xFF00000F); // a system colour: negative as an int32
    Int32 HoldMin = 0, HoldMax = 1;
    Int32 HoldButton = -1;
    std::vector<std::string> Calls;
    TPlugWindow Panel = 0x4242;
    TTestPlug* Plug = nullptr;
    bool* Freed = nullptr;

    TComponent* FormObject = nullptr; // owner of test controls; the test frees it
    TObject* Form() override { return FormObject; }
    void FreeEditor() override {
        if (Freed) *Freed = true;
        delete this;
    }
    void AttachInstance(TTestPlug* P) override {
        Plug = P;
        Calls.push_back("attach");
    }
    void SelectMaxBands(Int32 I) override { Calls.push_back("bands " + std::to_string(I)); }
    void SpecScaleWheelChange() override { Calls.push_back("scale"); }
    void ViewModeChanged(Int32 Mode) override { Calls.push_back("view " + std::to_string(Mode)); }
    void ReadAnalysisSettings(TAnalysisSettings& S) override { S = Settings; }
    Int32 MeterMode() override { return Meter; }
    void SetAnalysisRate(Int32 Rate) override { Calls.push_back("rate " + std::to_string(Rate)); }
    bool SetupSpectrum(Int32, TSpectrumSetup& S) override {
        S = Spectrum;
        return HasSpectrum;
    }
    void RestoreWindowOpacity() override {
        ++Restores;
        Opacity = 255;
    }
    void DetachAnalysis() override {}
    // The per-frame update's window: what it was told last.
    bool Solid = false;
    Int32 Opacity = 255;
    std::vector<Int32> Fades;
    Int32 Restores = 0, Invalidations = 0;
    const Single* Viewed = nullptr;
    Int32 ViewedLength = 0;
    bool SolidWithBackground() override { return Solid; }
    Int32 WindowOpacity() override { return Opacity; }
    void FadeWindow(Int32 O) override {
        Opacity = O;
        Fades.push_back(O);
    }
    Single LevelToDisplay(Single L) override { return L; } // a linear scale
    void ViewAnalysis(const Single* F, Int32 N) override {
        Viewed = F;
        ViewedLength = N;
    }
    void InvalidateView() override { ++Invalidations; }
    // The spectrogram: a picture the test makes, levels the test sets.
    TDIB* Picture = nullptr;
    Int32 WriteColumn = 0;
    Int32 BandStart = 0x7FFFFFFF, BandEnd = 0;
    TPixel Palette[257] = {};
    std::vector<Single> Levels, NextLevels;
    std::vector<Int32> Indices;
    Int32 Analyses = 0;
    bool Spectrogram(TSpectrogramTarget& T) override {
        if (!Picture) return false;
        Levels.resize(NextLevels.size());
        Indices.resize(NextLevels.size());
        T = {Picture, &WriteColumn, BandStart, BandEnd, Palette, Levels.data(), Indices.data(), Int32(Levels.size())};
        return true;
    }
    void AnalyzeSpectrum(Int32, Int32, Int32, Single* L, Int32 Rows) override {
        ++Analyses;
        for (Int32 i = 0; i < Rows; ++i) L[i] = NextLevels[i];
    }
    TPlugWindow HostPanel(TPlugWindow W) override { return W ? Panel : 0; }
    TColor PanelColor() override { return Color; }
    void HoldRange(Int32& Min, Int32& Max) override {
        Min = HoldMin;
        Max = HoldMax;
    }
    void SetHoldButton(Int32 V) override { HoldButton = V; }
    std::string HoldName() override { return "^d^aHold visualization"; }
    void RenderWindowToHost(THostImageBuffer*, bool Size) override { Calls.push_back(Size ? "render sized" : "render"); }
    void RestoreWindow() override { Calls.push_back("restore"); }
    void RenderPanelToHost(THostImageBuffer*) override { Calls.push_back("panel"); }
    void DetachWindow() override { Calls.push_back("detach"); }
    // The state block: what was loaded last is what a save gives.
    TStateBlock State;
    void SaveState(TStateBlock& B) override {
        const Int32 hold = B.Hold;
        B = State;
        B.Hold = hold;
    }
    void BeginLoadState(const TStateBlock& B) override {
        State = B;
        Calls.push_back("load");
    }
    void EndLoadState() override { Calls.push_back("load end"); }
    void ShowAfterLoad() override { Calls.push_back("show"); }

    // The window's colours and live values, as the test sets them.
    TColorTargetValue Targets[ColorTargetCount] = {};
    THQWAVScope* ScopeObject = nullptr; // not owned
    Int32 OSep = 0;
    TColorTargetValue ColorTarget(Int32 Slot) override {
        return Slot >= 0 && Slot < ColorTargetCount ? Targets[Slot] : TColorTargetValue{};
    }
    THQWAVScope* Scope() override { return ScopeObject; }
    // The editor's default look: each slot's object opacity, and its colour
    // from hue, lightness and saturation at the colour opacity (the object
    // opacity for the gradient slots), blue in the low byte.
    void SetDefaultTargets() {
        TColorTargets t;
        SetDefaultColorTargets(t);
        ComputeTargetColors(t);
        for (Int32 i = 0; i < ColorTargetCount; ++i) Targets[i] = {t[i].Color, t[i].ObjectOpacity};
    }
    Int32 StereoSeparation() override { return OSep; }

    // The window's shortcuts, as the editor's controls would take them.
    bool HoldDown = false, MiniView = false, VisibleBox = true;
    Int32 Sheet = 0;
    void ToggleHold() override {
        HoldDown = !HoldDown;
        Calls.push_back(HoldDown ? "hold on" : "hold off");
        if (Plug) Plug->AccessParam(0, HoldDown ? 1 : 0, 5);
    }
    void ToggleMiniView() override {
        MiniView = !MiniView;
        Calls.push_back(MiniView ? "mini on" : "mini off");
        if (OnMiniView) OnMiniView(MiniView);
    }
    void StepSheet(Int32 Delta) override {
        Sheet = (Sheet + Delta + 4) % 4;
        Calls.push_back("sheet " + std::to_string(Sheet));
    }
    bool VisibleBoxDown() override { return VisibleBox; }
    std::function<void(bool)> OnMiniView; // the editor's switch of the window's mode

    // The next instance made gets this editor (or a fresh one).
    static TEditorDouble*& Next() {
        static TEditorDouble* next = nullptr;
        return next;
    }
    static TEffectEditor* Make(TTestPlug*) {
        TEditorDouble* e = Next() ? Next() : new TEditorDouble;
        Next() = nullptr;
        return e;
    }
};
