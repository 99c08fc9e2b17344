// The visualisation window: a free-floating, borderless, per-pixel
// translucent window, one per effect instance, that shows the instance's
// current view. It holds the options the editor writes, lays out its view
// area and keeps the window's styles, parent and desktop blur in step with
// them. GUI thread only.
#pragma once

#include <windows.h>

#include "LayeredForms.h"
#include "SoundProcs.h"
#include "SynthOSDBackground.h"
#include "SynthOSDLayout.h"
#include "TestPlug.h"

#include <string>
#include <vector>

class TQuickFont;
class TFont;
class THQWAVScope;

class TTestPlug;

// The windows' paints with their pushes to the screen: count, total and
// longest time in performance-counter ticks (the diagnostic export reads it).
extern TUpdateTiming OSDPaintTiming;

class TSynthOSDForm : public TLayeredFormEx {
  public:
    explicit TSynthOSDForm(TComponent* AOwner);
    void AfterConstruction() override;
    void BeforeDestruction() override;

    void FormCreate();
    void FormDestroy();
    // Applies FOnDesktop, FSolid and FBackground; leaves the window hidden.
    void ApplyWindowMode();
    // Hook after the fonts are made.
    void FontsChanged() {}
    void Rebuild();
    void RenderBackground();
    void UpdateBlurBehind();
    void UpdateExStyle() override;
    void Dispatch(TMessage& Message) override;
    void LayeredResizing(TObject* Sender);
    Int32 ViewMode() const;
    // ---- painting (the static layer, the view, overlays and reflection)
    void FormPaint(TObject* Sender);
    void FormResize(TObject* Sender);
    Single LevelToDisplay(Single X) const;
    Single DisplayToLevel(Single Y) const;
    // Colour target Slot through the instance's editor; nothing without one.
    TOSDTarget ColorTarget(Int32 Slot) const;
    // The editor's analyser; nil without instance, editor or analyser.
    THQWAVScope* Scope() const;

    // ---- mouse, hints and sizing (SynthOSDForm_Input.cpp)
    String GetHintText(Int32 Y, const String& Separator);
    void SetHintText(const String& Text);
    void ClearHint();
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y);
    void FormMouseMove(TObject* Sender, TShiftState Shift, Int32 X, Int32 Y);
    void FormMouseLeave(TObject* Sender);
    // Shown without activation when it has an instance, the editor's
    // Visible box is down and no state block is being applied.
    void ShowIfVisible();

    // ---- state the editor writes and the renders read
    TRect FBlurRect{};
    Int32 FBlurCorner = -1; // -1: no frame rendered, blur off
    bool FBorderOpaque = false;
    TTestPlug* FPlug = nullptr;
    bool FMiniView = false;
    bool FBackground = true;
    bool FSolid = true;
    bool FOnDesktop = false;
    bool FBlurBehind = false;
    bool FPinch = true;
    bool FLoading = false;
    Int32 FLissajouMode = 0;
    Single FTubeWidth = 0;
    Single FLineThickness = 3.5f;
    bool FAdditive = false;
    Single FMeterCurve = 0;
    std::wstring FTitle;
    TRect FHintRect{};
    TRect FViewRect{};
    TRect FInnerRect{};
    TRect FHintBand{0, INT_MAX, 0, INT_MAX};
    Int32 FLaneY[2] = {0, 0};
    Int32 FPunchSize = 0;
    Int32 FReflection = 64;
    Int32 FBevelWidth = 0;
    Single FCornerScale = 1;
    Single FBevelSize = 0;
    bool FBevelGlow = false;
    TRect FViewRects[2]{};
    Int32 FLabelStrip[2] = {INT_MAX, 0};
    TDIB* FBackDIB = nullptr; // the static layer; owned
    TDIB* FSpectroDIB = nullptr; // spectrum view only; owned
    TDIB* FMeterDIB = nullptr; // meter view only; owned
    Int32 FSpectroColumn = 0;
    Int32 FLastWidth = 0, FLastHeight = 0;
    TFreqScale FFreqScale{};
    std::wstring FHintText;
    TFont* FTitleVclFont = nullptr; // kept for the state block; owned
    TQuickFont* FTitleFont = nullptr; // owned
    TQuickFont* FLabelFont = nullptr; // owned
    TQuickFont* FHintFont = nullptr; // owned
    std::vector<Int32> FGlowMarks;
    Int32 FBarWidth = 0;
    Single FGlowFalloff = 0;
    // The labels the last render drew, with their measured rectangles.
    std::vector<TOSDLabel> FLabels;
    // The layout of the last render.
    TOSDLayout FLayout;

  protected:
    ~TSynthOSDForm() override = default;
    TDispMetrics& Metrics() const;

  private:
    TDIB* FTempDIB = nullptr; // the render's scratch picture; owned
};
