// The effect's settings editor: a form that is never shown itself; its
// panel SynthPanel is what the host embeds. It owns the visualisation
// window and the analyser with its analysis sample, keeps the 28 colour
// targets, and applies each control's change to the window, the analyser,
// the instance or the host's hint bar. One per instance, GUI thread only.
#pragma once

#include <vector>

#include "ColorTargets.h"
#include "CommonQuickControls.h"
#include "CommonQuickControls_Knob.h"
#include "CommonQuickControls_Panel.h"
#include "CommonQuickControls_Slider.h"
#include "CommonQuickControls_Tabs.h"
#include "Forms.h"
#include "PlugEditor.h"
#include "WPControl_Panels.h"

// Pointers to these three are enough here, so they are only declared. A source file that
// dereferences or deletes one must include its full definition first.
class TSynthOSDForm;
class THQWAVScope;
class TWAVSample;

// One object plays two roles: as a TForm it joins the component ownership given by AOwner, and as
// a TEffectEditor it is what the instance calls. Form() returns the same object, so a holder of
// the interface reaches the form without a cast.
class TSynthEditorForm : public TForm, public TEffectEditor {
  public:
    explicit TSynthEditorForm(TComponent* AOwner);
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // ---- the effect editor's interface to the instance
    TObject* Form() override { return this; }
    void FreeEditor() override;
    void AttachInstance(TTestPlug* Plug) override;
    void SelectMaxBands(Int32 ItemIndex) override;
    void SpecScaleWheelChange() override;
    void ViewModeChanged(Int32 Mode) override;
    void ReadAnalysisSettings(TAnalysisSettings& Settings) override;
    // Reads the combo straight through its pointer, which starts out null, so the controls must
    // have been created before the instance asks. The result uses the 0..5 numbering given at the
    // combos below.
    Int32 MeterMode() override { return MeterModeSelect->Value(); }
    void SetAnalysisRate(Int32 Rate) override;
    bool SetupSpectrum(Int32 MaxBands, TSpectrumSetup& Setup) override;
    void RestoreWindowOpacity() override;
    void DetachAnalysis() override;
    bool SolidWithBackground() override;
    Int32 WindowOpacity() override;
    void FadeWindow(Int32 Opacity) override;
    Single LevelToDisplay(Single Level) override;
    void ViewAnalysis(const Single* Frames, Int32 Count) override;
    bool Spectrogram(TSpectrogramTarget& Target) override;
    void AnalyzeSpectrum(Int32 First, Int32 Last, Int32 Span, Single* Levels, Int32 Rows) override;
    void InvalidateView() override;
    TPlugWindow HostPanel(TPlugWindow Window) override;
    TColor PanelColor() override;
    void HoldRange(Int32& Min, Int32& Max) override;
    void SetHoldButton(Int32 Value) override;
    std::string HoldName() override;
    void RenderWindowToHost(THostImageBuffer* Buffer, bool SizeToBuffer) override;
    void RestoreWindow() override;
    void RenderPanelToHost(THostImageBuffer* Buffer) override;
    void DetachWindow() override;
    void SaveState(TStateBlock& Block) override;
    // Loading is split into a begin and an end because setting the controls runs their change
    // handlers, and those resize the window. FLoadRects carries the block's rectangles across that
    // stretch so they can be applied afterwards.
    void BeginLoadState(const TStateBlock& Block) override;
    void EndLoadState() override;
    void ShowAfterLoad() override;
    TColorTargetValue ColorTarget(Int32 Slot) override;
    // Hands out the form's own scope without giving it away: the caller must not delete it, must
    // not keep it beyond the form's life, and gets null while none has been created.
    THQWAVScope* Scope() override { return FScope; }
    Int32 StereoSeparation() override;
    void ToggleHold() override;
    void ToggleMiniView() override;
    void StepSheet(Int32 Delta) override;
    // Dereferences VisibleBox unchecked, so like MeterMode it needs the controls in place.
    bool VisibleBoxDown() override { return VisibleBox->Down(); }

    // ---- creation and destruction
    void FormCreate();
    void FormDestroy();

    // ---- change handlers
    void GainWheelChange(TObject* Sender);
    void SilenceFadeWheelChange(TObject* Sender);
    void BlockRWheelChange(TObject* Sender);
    void OSepWheelChange(TObject* Sender);
    void PinchBoxClick(TObject* Sender);
    void InterpolateBoxClick(TObject* Sender);
    void SpecMaxBandSelectChange(TObject* Sender);
    // The interface already has a SpecScaleWheelChange without arguments. This one has the sender
    // argument of a control event, and the separate name keeps the two from becoming overloads.
    void SpecScaleWheelChangeEvent(TObject* Sender);
    void SpecRangeWheelChange(TObject* Sender);
    void MeterScaleWheelChange(TObject* Sender);
    void MeterModeSelectChange(TObject* Sender);
    void MeterHoldWheelChange(TObject* Sender);
    void LissajouModeSelectChange(TObject* Sender);
    void CornerSizeWheelChange(TObject* Sender);
    void PunchSizeWheelChange(TObject* Sender);
    void ReflectAWheelChange(TObject* Sender);
    void VisibleBoxClick(TObject* Sender);
    void MiniViewBoxClick(TObject* Sender);
    void ClickableBoxClick(TObject* Sender);
    void HoldBtnClick(TObject* Sender);
    void TitleLabelMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y);
    void UpdateTitleLabel();
    // The knobs' drawing colour by their value.
    void PunchSizeWheelAdjustParams(TObject* Sender, TParams_VectorWheel& Params);
    void MeterHoldWheelAdjustParams(TObject* Sender, TParams_VectorWheel& Params);
    void OSepWheelAdjustParams(TObject* Sender, TParams_VectorWheel& Params);
    void SheetSelectChange(TObject* Sender);
    // Handled is a reference, so the handler can report back whether it used the wheel turn.
    void SynthPanelMouseWheel(TObject* Sender, TShiftState Shift, Int32 WheelDelta, TPoint MousePos, bool& Handled);
    void HoldChangedHook() {}

    // ---- colour targets
    void SetDefaultColors();
    void ApplyColors();
    void BuildPalette();
    void ShowTargetColor();
    void CTargetSelectChange(TObject* Sender);
    void CTargetSelectGetItemFlags(TObject* Sender, Int32 ItemIndex, TCIFlags& Flags);
    void COAWheelChange(TObject* Sender);
    void ColorBtnClick(TObject* Sender);

    // A reference to the member, not a copy: later colour changes show through it, and it is valid
    // only while the form lives.
    const TColorTargets& ColorTargets() const { return FColors; }
    TSynthOSDForm* OSD() const { return FOSD; }
    TTestPlug* Plug() const { return FPlug; }

    // ---- the form's controls
    TWPControlForm* SynthPanel = nullptr;
    // A slider despite its name, so a handler that casts its Sender must not expect a TVectorWheel
    // here.
    TVectorSlider* GainWheel = nullptr;
    // These and the other control pointers start out null, so code that may run before the
    // controls are built has to test them.
    TVectorWheel *SilenceFadeWheel = nullptr, *ReflectAWheel = nullptr, *CornerSizeWheel = nullptr,
                 *PunchSizeWheel = nullptr, *BlockLWheel = nullptr, *BlockRWheel = nullptr, *OSepWheel = nullptr,
                 *SpecScaleWheel = nullptr, *SpecRangeWheel = nullptr, *SpecBlockLWheel = nullptr,
                 *MeterScaleWheel = nullptr, *MeterHoldWheel = nullptr, *MeterSpeedWheel = nullptr,
                 *LissajouThicknessWheel = nullptr, *VBlockLWheel = nullptr;
    TVectorWheel *COAWheel = nullptr, *CCAWheel = nullptr, *CHWheel = nullptr, *CLWheel = nullptr,
                 *CSWheel = nullptr;
    TQuickBtn *HoldBtn = nullptr, *ColorBtn = nullptr;
    TQuickLabel* TitleLabel = nullptr;
    TQuickLabel *MeterSpeedLabel = nullptr, *COALabel = nullptr, *CCALabel = nullptr;
    TVectorCheckBox *VisibleBox = nullptr, *MiniViewBox = nullptr, *EnableBackgroundBox = nullptr,
                    *ClickableBox = nullptr, *StayOnTopBox = nullptr, *OnDesktopBox = nullptr,
                    *VistaBlurBox = nullptr, *BevelGlowBox = nullptr, *PinchBox = nullptr,
                    *InterpolateBox = nullptr, *SpecNatWeightBox = nullptr, *SpecReassignedBox = nullptr,
                    *LissajouAddBox = nullptr;
    // Band count entry 0..8, meter mode 0..5, vectorscope mode 0..3, colour
    // target 0..27 (section titles not counted).
    TQuickCombo *SpecMaxBandSelect = nullptr, *MeterModeSelect = nullptr, *LissajouModeSelect = nullptr,
                *CTargetSelect = nullptr;
    TQuickSheetSelector* SheetSelect = nullptr;
    TVectorSheet* Sheets[4] = {}; // Oscilloscope, Spectrum, Meter, Vectorscope

  protected:
    // Protected, so code outside the class hierarchy can neither delete a TSynthEditorForm pointer
    // nor create one as a local variable.
    ~TSynthEditorForm() override = default;

  private:
    void BuildForm();
    void ShowHint(const String& Text);
    void ShowPercentHint(Double Value, Double Maximum);
    void Reconfigure();
    void Rebuild();
    // Const, yet it returns a modifiable reference, so a caller can change the metrics even
    // through a const form.
    TDispMetrics& PanelMetrics() const;

    // Unlike the three members marked as owned, this is a plain link to the instance. It starts
    // out null and Plug() returns it unchecked, so callers must allow for null.
    TTestPlug* FPlug = nullptr;
    TCustomSelector* FParamControls[1] = {nullptr};
    // A raw pointer: the defaulted destructor itself releases neither this nor FScope nor
    // FAnalysis, so their teardown has to take place before it runs.
    TSynthOSDForm* FOSD = nullptr; // owned
    THQWAVScope* FScope = nullptr; // owned
    bool FInterpolate = false;
    std::vector<Single> FRowLevels;
    std::vector<Int32> FRowIndices;
    TWAVSample* FAnalysis = nullptr; // owned
    TColorTargets FColors{};
    // Uses the same 0..27 numbering as CTargetSelect, in which section titles have no number.
    Int32 FCurrentTarget = 0;
    // The rectangles of the block being loaded: the handlers' resizes
    // rewrite the window's own until the load applies these.
    TRect FLoadRects[2]{};
};

// The editor factory of the instance, installed at the plug-in's load.
void SynthEditorInit();
void SynthEditorDone();
