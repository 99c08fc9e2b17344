// The calls from the effect instance into its editor, visualisation window
// and analyser, which lie in the layer above: the app installs the factory
// at start-up. Without it an instance has no editor and runs without window
// or analyser.
#pragma once

#include "BaseTypes.h"
#include "Classes.h"
#include "StateBlock.h"
#include "VantorPlug.h"

class TDIB;
class TTestPlug;
class THQWAVScope;

// The analysis settings the instance reads from the editor's controls; a
// default record holds the controls' defaults.
struct TAnalysisSettings {
    Int32 BlockL = 1000; // oscilloscope update, 1/100 ms
    Int32 BlockR = 2000; // oscilloscope window, thousandths of the hop
    Int32 VBlockL = 1000; // vectorscope update, 1/100 ms
    Int32 MeterSpeed = 750; // ms for the full scale to fall
    Int32 MeterHold = 2500, MeterHoldMax = 5001; // ms; 0 no hold, maximum infinite
    Int32 SilenceFade = 5001, SilenceFadeMax = 5001; // ms; maximum: no fading
};

// What the spectrum view's part of a reconfiguration gives back.
struct TSpectrumSetup {
    Int32 FFTLength = 0; // the analyser's transform length
    Int32 PictureWidth = 0; // the spectrogram picture's width, 0 without one
    Single InverseScale = 1; // the editor panel's inverse display scale
    Int32 SpecBlockL = 1500; // spectrum update, 1/100 ms
};

// The window's spectrogram as the per-frame update writes it: columns go in
// place at the write column of a circular picture.
// One of the editor's 28 colour targets as the visualisation window reads
// it: the computed colour (premultiplied, alpha high, blue low) and the
// object opacity 0..256.
struct TColorTargetValue {
    Cardinal Color = 0;
    Int32 Opacity = 0;
};

struct TSpectrogramTarget {
    TDIB* Picture = nullptr;
    Int32* WriteColumn = nullptr;
    // The shaded band's offsets from the write column; no band when the
    // start is the largest int32.
    Int32 BandStart = 0x7FFFFFFF, BandEnd = 0;
    const TPixel* Palette = nullptr; // 257 entries, 0 for the lowest level
    // The editor's row maps, Rows entries each, row 0 the lowest frequency.
    Single* Levels = nullptr;
    Int32* Indices = nullptr;
    Int32 Rows = 0;
};

class TEffectEditor {
  public:
    // The editor form, owner of the editor's controls.
    virtual TObject* Form() = 0;
    // Frees the form with the window, the analyser and the analysis sample.
    virtual void FreeEditor() = 0;

    // ---- creation
    // The editor and the window get the instance; the window's background
    // is rendered and its resize handler runs.
    virtual void AttachInstance(TTestPlug* Plug) = 0;
    // The band selector to an entry without change event, then the
    // frequency curve's change handler.
    virtual void SelectMaxBands(Int32 ItemIndex) = 0;
    virtual void SpecScaleWheelChange() = 0;

    // ---- views and analysis
    // The sheet of the view and the window's rebuild.
    virtual void ViewModeChanged(Int32 Mode) = 0;
    virtual void ReadAnalysisSettings(TAnalysisSettings& Settings) = 0;
    virtual Int32 MeterMode() = 0;
    // The analysis sample's rate, without conversion.
    virtual void SetAnalysisRate(Int32 Rate) = 0;
    // The spectrum analysis for the picture's rows and MaxBands; false when
    // the window or its picture does not exist.
    virtual bool SetupSpectrum(Int32 MaxBands, TSpectrumSetup& Setup) = 0;
    // Full opacity back, shown when it should be visible.
    virtual void RestoreWindowOpacity() = 0;
    // The analysis sample forgets its data.
    virtual void DetachAnalysis() = 0;

    // ---- per-frame update
    // True when the window is Solid and shows its Background: its picture
    // then never counts as silent.
    virtual bool SolidWithBackground() = 0;
    virtual Int32 WindowOpacity() = 0;
    // The silence fade's opacity (below 255); the window is hidden at 0 and
    // otherwise shown only by the rule of showing it when it should be
    // visible (its Visible box down, not loading).
    virtual void FadeWindow(Int32 Opacity) = 0;
    // Linear level to the meter's display scale 0..1.
    virtual Single LevelToDisplay(Single Level) = 0;
    // The analysis sample views Count interleaved stereo frames in place
    // (nil or 0: empty, no data).
    virtual void ViewAnalysis(const Single* Frames, Int32 Count) = 0;
    // The spectrogram and its row maps; false without window or picture.
    virtual bool Spectrogram(TSpectrogramTarget& Target) = 0;
    // One level 0..1 per row from frames First..Last of the analysis sample.
    virtual void AnalyzeSpectrum(Int32 First, Int32 Last, Int32 Span, Single* Levels, Int32 Rows) = 0;
    // Invalidates the window's view rectangle.
    virtual void InvalidateView() = 0;

    // ---- host
    // Hosts the settings panel in Window (0: back into the editor form);
    // returns the panel's window handle.
    virtual TPlugWindow HostPanel(TPlugWindow Window) = 0;
    virtual TColor PanelColor() = 0;
    virtual void HoldRange(Int32& Min, Int32& Max) = 0;
    // The Hold button to Value without notification, then its hook.
    virtual void SetHoldButton(Int32 Value) = 0;
    // The long part of the Hold button's hint, as UTF-8.
    virtual std::string HoldName() = 0;
    // Host command 35 for the window: sized to the buffer first while the
    // host renders, then its back buffer copied.
    virtual void RenderWindowToHost(THostImageBuffer* Buffer, bool SizeToBuffer) = 0;
    // Host command 1 without rendering: the window's bounds back, on the GUI
    // thread (waits when called from another thread).
    virtual void RestoreWindow() = 0;
    // The editor panel into the host's buffer (command 35 when the window
    // wrote nothing).
    virtual void RenderPanelToHost(THostImageBuffer* Buffer) = 0;
    // The window's paint handler detached, before the instance goes.
    virtual void DetachWindow() = 0;

    // ---- state block
    // The editor's and the window's part of the block: the colour targets,
    // title and font, the controls, the window's flags and rectangles (their
    // sizes at 96 dots per inch).
    virtual void SaveState(TStateBlock& Block) = 0;
    // Loading, before the view is set: the window hidden, the colour
    // targets' defaults with the block's over them, title and font, the
    // controls without change events, the window's flags and rectangles.
    virtual void BeginLoadState(const TStateBlock& Block) = 0;
    // After the view is set: the change handlers in their order with the
    // window's loading flag on, the rectangles back in pixels, the flag off
    // and the window rebuilt.
    virtual void EndLoadState() = 0;
    // Once the instance's loading is over: the window's animated visibility
    // from the Visible box.
    virtual void ShowAfterLoad() = 0;

    // ---- what the visualisation window reads when it renders and paints
    // Slot 0..27 in the colour-target order (0 Background .. 27 Lissajou);
    // any other slot gives a transparent colour at opacity 0.
    virtual TColorTargetValue ColorTarget(Int32 Slot) = 0;
    // The editor's analyser: visual gain, stereo split, analysis sample,
    // interpolation threshold, trace opacity; nil before it exists.
    virtual THQWAVScope* Scope() = 0;
    // The stereo separation wheel, -1..1000.
    virtual Int32 StereoSeparation() = 0;

    // ---- the window's mouse shortcuts and showing
    // The Hold button toggled with its click, so the parameter and the
    // freeze follow.
    virtual void ToggleHold() = 0;
    // The Mini view box toggled with its click.
    virtual void ToggleMiniView() = 0;
    // The sheet selector forward (1) or back (-1) by one sheet.
    virtual void StepSheet(Int32 Delta) = 0;
    // The Visible box is down.
    virtual bool VisibleBoxDown() = 0;

  protected:
    ~TEffectEditor() = default;
};

// Installed by the app at start-up; nil: instances have no editor.
extern TEffectEditor* (*CreateEffectEditor)(TTestPlug* Plug);
