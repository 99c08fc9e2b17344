// The visualisation window's options, layout and window state.
#include "SynthOSDForm.h"

#include "Graphics.h"
#include "PixelRows.h"
#include "PlugEditor.h"
#include "QuickControls.h"
#include "QuickFont.h"
#include "QuickSysUtils.h"
#include "SynthOSDViews.h"
#include "TestPlug.h"
#include "VistaUtil.h"
#include "WAVScope.h"

#include <algorithm>

// Draws one instance's view in a borderless layered window, in two stages. RenderBackground works
// out the layout and renders the slowly changing static layer into FBackDIB; FormPaint copies that
// layer to the back buffer and adds the moving view, the overlays and the reflection. The render
// has to come first, because it leaves the view rectangle, lanes, glow marks and helper bitmaps
// that painting and mouse handling read. Fonts and bitmaps live from AfterConstruction to
// BeforeDestruction, and the desktop blur is brought up to date after each render and style
// change.
TUpdateTiming OSDPaintTiming;

namespace {
// The trailing underscore keeps the name apart from the Windows SDK's macro for the same message.
constexpr UINT WM_DWMCOMPOSITIONCHANGED_ = 0x031E;
} // namespace

TSynthOSDForm::TSynthOSDForm(TComponent* AOwner) : TLayeredFormEx(AOwner) {
    SetCaption(L"OSDForm");
    SetBorderStyle(TFormBorderStyle::bsNone);
}

// The set-up waits until the constructors are done and the base class has taken its own step, as
// it calls into the finished form.
void TSynthOSDForm::AfterConstruction() {
    TLayeredFormEx::AfterConstruction();
    FormCreate();
}

// Mirrors AfterConstruction: the window's own objects go first, while the base form is still
// intact.
void TSynthOSDForm::BeforeDestruction() {
    FormDestroy();
    TLayeredFormEx::BeforeDestruction();
}

// Falls back on the main display's metrics when the form has none, so callers can use the
// reference without a null check.
TDispMetrics& TSynthOSDForm::Metrics() const {
    TDispMetrics* m = GetDispMetrics(const_cast<TSynthOSDForm*>(this));
    return m ? *m : *MainDispMetrics;
}

// Read from the instance's parameter on each call, so the window keeps no copy that could fall out
// of step.
Int32 TSynthOSDForm::ViewMode() const { return FPlug ? FPlug->FParams[1] : vmOscilloscope; }

TOSDTarget TSynthOSDForm::ColorTarget(Int32 Slot) const {
    if (!FPlug || !FPlug->FEditorForm) return {};
    const TColorTargetValue v = FPlug->FEditorForm->ColorTarget(Slot);
    return {v.Color, v.Opacity};
}

THQWAVScope* TSynthOSDForm::Scope() const { return FPlug && FPlug->FEditorForm ? FPlug->FEditorForm->Scope() : nullptr; }

// Takes mode, gain and curve from the same places as DisplayToLevel, so the two undo each other.
// In the oscilloscope with gain 2, level 0.25 shows at 0.5.
Single TSynthOSDForm::LevelToDisplay(Single X) const {
    const THQWAVScope* s = Scope();
    return OSDLevelToDisplay(X, ViewMode(), s ? s->FVisualGain : 1, FMeterCurve);
}

Single TSynthOSDForm::DisplayToLevel(Single Y) const {
    const THQWAVScope* s = Scope();
    return OSDDisplayToLevel(Y, ViewMode(), s ? s->FVisualGain : 1, FMeterCurve);
}

void TSynthOSDForm::FormCreate() {
    SetFormStyle(fsStayOnTop);
    // Clicks never activate it: the host keeps the focus.
    SetNoActivate(true);
    // Has to come before the sizes below, which are all scaled through Metrics().
    AdoptMainDispMetrics(this);
    const TDispMetrics& m = Metrics();
    SetAnimType(atShrink);
    // Slot 0 is the normal view and slot 1 the mini view; both start with valid bounds until
    // FormResize records real ones.
    FViewRects[0] = FViewRects[1] = LayeredBounds();
    const Int32 a = m.ScaleInt(9);
    SetClientMargins(MakeRect(a, a, a, a));
    SetMinMax(MakeRect(m.ScaleInt(41), m.ScaleInt(41), m.ScaleInt(1041), m.ScaleInt(791)));
    SetSizingSnap(MakePoint(m.ScaleInt(2), m.ScaleInt(2)));
    OnResizing = TNotifyEvent(this, &TSynthOSDForm::LayeredResizing);
    OnPaint = TNotifyEvent(this, &TSynthOSDForm::FormPaint);
    OnResize = TNotifyEvent(this, &TSynthOSDForm::FormResize);
    OnMouseDown = TMouseEvent(this, &TSynthOSDForm::FormMouseDown);
    OnMouseMove = TMouseMoveEvent(this, &TSynthOSDForm::FormMouseMove);
    OnMouseLeave = TNotifyEvent(this, &TSynthOSDForm::FormMouseLeave);
    FBackDIB = New<TDIB>();
    FTempDIB = New<TDIB>();
    FTitleVclFont = New<TFont>();
    FTitleVclFont->SetName(L"Tahoma");
    FTitleVclFont->SetHeight(m.ScaleInt(-15));
    FTitleVclFont->SetStyle(fsItalic);
    FTitleFont = New<TQuickFont>();
    FTitleFont->SetName(L"segoeui");
    FTitleFont->SetHeight(static_cast<Single>(m.ScaleInt(17)));
    FTitleFont->SetAspect(0.9f);
    FTitleFont->SetWeight(1.0f / 3);
    FTitleFont->SetFilter(QFF_None);
    FontsChanged();
    FTitle = L"Lumacrest";
    FLabelFont = New<TQuickFont>();
    FLabelFont->SetName(L"segoeui");
    FLabelFont->SetHeight(static_cast<Single>(m.ScaleInt(11)));
    FLabelFont->SetWeight(0.2f);
    FLabelFont->XSpacing = 0.2;
    FLabelFont->SetFilter(QFF_None);
    FLabelFont->YOffset = 1.0;
    FLabelFont->Changed();
    FHintFont = New<TQuickFont>();
    // Copies the label font, so that one has to be set up first. RenderBackground later changes
    // the label font's height and not this one's.
    FHintFont->Assign(FLabelFont);
    FHintFont->XSpacing = 0;
    FHintFont->MaxXSpacing = 0.75;
    FHintFont->Changed();
    // A plain axis until the instance and the editor set theirs up.
    FFreqScale.Setup(20, 22050, 0.7, 0);
    FReflection = 64;
    FBevelWidth = 0;
    FPunchSize = 0;
    FCornerScale = 1;
    FBackground = true;
    FSolid = true;
    FOnDesktop = false;
    // Reads the three flags set just above. With no instance yet, the render inside it skips the
    // layout and no analysis is configured.
    ApplyWindowMode();
    FPinch = true;
    // INT_MAX as the top means no hint line; the overlay painting tests for it.
    FHintBand.Top = INT_MAX;
    FLabelStrip[0] = INT_MAX;
    SetFontQualityAndScale(Font(), 5, 1);
}

// The pointers are set to null as well as freed, so a late paint or render finds no FBackDIB and
// stops. The instance is not owned and is only let go.
void TSynthOSDForm::FormDestroy() {
    FreeAndNil(FTitleVclFont);
    FreeAndNil(FTitleFont);
    FreeAndNil(FLabelFont);
    FreeAndNil(FHintFont);
    FreeAndNil(FBackDIB);
    FreeAndNil(FSpectroDIB);
    FreeAndNil(FMeterDIB);
    FreeAndNil(FTempDIB);
    FPlug = nullptr;
}

void TSynthOSDForm::ApplyWindowMode() {
    Hide();
    SetParentWindow(FOnDesktop ? GetDesktopWindow() : nullptr);
    // Click-through unless it takes the mouse and has a frame to take it on.
    SetHitTest(FSolid && FBackground);
    // FBackground changes the layout, so the static layer is rendered again before the instance
    // sets up its analysis.
    RenderBackground();
    if (FPlug) FPlug->ConfigureAnalysis();
}

// A call skipped while FLoading is set is not remembered, so the code that clears the flag has to
// ask for a render itself.
void TSynthOSDForm::Rebuild() {
    if (FLoading) return;
    RenderBackground();
    Invalidate();
}

void TSynthOSDForm::RenderBackground() {
    // Reset ahead of the check, so that without an instance no old marks remain and the corner of
    // -1 makes UpdateBlurBehind switch the blur off.
    FGlowMarks.clear();
    FBlurCorner = -1;
    FLabelStrip[0] = INT_MAX;
    if (FPlug && FBackDIB) {
        const TDispMetrics& m = Metrics();
        const Int32 mode = ViewMode();
        THQWAVScope* scope = Scope();
        TOSDLayoutInput in;
        in.Width = LayeredBounds().Width();
        in.Height = LayeredBounds().Height();
        in.BevelWidth = FBevelWidth;
        // One side is enough, as FormCreate and FormResize set all four margins to the same value.
        in.Margin = ClientMargins().Left;
        in.ViewMode = mode;
        in.Background = FBackground;
        in.CornerScale = FCornerScale;
        in.OSep = FPlug->FEditorForm ? FPlug->FEditorForm->StereoSeparation() : 0;
        FLayout = OSDLayout(in, m);
        FInnerRect = FLayout.Inner;
        FLaneY[0] = FLayout.LaneY[0];
        FLaneY[1] = FLayout.LaneY[1];
        FHintRect = FLayout.HintRect;
        // Top and Bottom belong to the mouse code, so a render does not move a hint line that is
        // showing. With the background off, the previous extent stays.
        if (FLayout.HasHintBand) {
            FHintBand.Left = FLayout.HintBandLeft;
            FHintBand.Right = FLayout.HintBandRight;
        }
        FBlurRect = FLayout.BlurRect;
        FBlurCorner = FLayout.BlurCorner;
        // The height depends on the layout, so it is set before OSDRenderStatic draws the labels
        // with this font.
        FLabelFont->SetHeight(static_cast<Single>(FLayout.LabelHeight));

        if (mode == vmMeter) {
            if (!FMeterDIB) FMeterDIB = New<TDIB>();
        } else
            FreeAndNil(FMeterDIB);

        TOSDStaticInput st;
        st.Frame.Layout = FLayout;
        st.Frame.Margin = in.Margin;
        st.Frame.Background = FBackground;
        st.Frame.BevelSize = FBevelSize;
        st.Frame.BevelGlow = FBevelGlow;
        st.Frame.PunchSize = FPunchSize;
        // Any nonzero drag code, moving or sizing, lowers the factor to 192, three quarters of
        // 256. EdgeSizing below needs a positive code, which means sizing only.
        st.Frame.DragFactor = DragCode() != 0 ? 192 : 256;
        for (Int32 i = 0; i < osSlotCount; ++i) st.Targets[i] = ColorTarget(i);
        st.Frame.Back = st.Targets[osBackground];
        st.Frame.Punches = st.Targets[osPunches];
        st.Frame.Border = st.Targets[osBorder];
        st.Frame.BevelTop = st.Targets[osBevelTop];
        st.Frame.BevelBottom = st.Targets[osBevelBottom];
        st.ViewMode = mode;
        st.MiniView = FMiniView;
        st.Dragged = DragCode() != 0;
        st.EdgeSizing = DragCode() > 0;
        st.BlurBehind = FBlurBehind;
        st.Gain = scope ? scope->FVisualGain : 1;
        st.Curve = FMeterCurve;
        st.StereoSplit = scope && scope->FStereoSplit;
        if (scope && scope->Sample()) st.SampleRate = scope->Sample()->SampleRate;
        st.FreqScale = &FFreqScale;
        st.LabelFont = FLabelFont;
        st.TitleFont = FTitleFont;
        st.Title = FTitle;
        TOSDStaticOutput out;
        OSDRenderStatic(FBackDIB, FTempDIB, FMeterDIB, st, out, m);
        // Painting and mouse handling use the view rectangle the renderer returns, not
        // FLayout.View.
        FViewRect = out.View;
        FBarWidth = out.BarWidth;
        FBorderOpaque = out.BorderOpaque;
        FGlowMarks = std::move(out.GlowMarks);
        FGlowFalloff = out.GlowFalloff;
        FLabelStrip[0] = out.LabelStrip[0];
        FLabelStrip[1] = out.LabelStrip[1];
        FLabels = std::move(out.Labels);

        if (mode == vmSpectrum) {
            const Int32 w = std::max(FViewRect.Width(), 0), h = std::max(FViewRect.Height(), 0);
            const bool made = !FSpectroDIB;
            if (made) FSpectroDIB = New<TDIB>();
            // Only a new bitmap or a changed size clears the spectrogram, so a render for another
            // reason, such as a new colour, keeps the columns drawn so far. After clearing,
            // writing starts again at column 0.
            if (made || FSpectroDIB->GetWidth() != w || FSpectroDIB->GetHeight() != h) {
                FSpectroDIB->SetSize(w, h, 32);
                FSpectroDIB->FillRect(MakeRect(0, 0, w, h), 0, 256);
                FSpectroColumn = 0;
            }
        } else {
            FreeAndNil(FSpectroDIB);
            FSpectroColumn = 0;
        }
        // The envelope depends on the view's width, so it is worked out again with each layout.
        // With FPinch off the analyser gets an empty one.
        if (scope) scope->FPinchEnvelope = FPinch ? OSDPinchEnvelope(FViewRect.Width(), m.LineWidth) : std::vector<Single>{};
    }
    UpdateBlurBehind();
}

void TSynthOSDForm::FormPaint(TObject*) {
    TDIB* bb = BackBuffer();
    if (!FPlug || !FBackDIB || !bb) return;
    // The area takes in the whole view even if only a small part is dirty. The view is drawn anew
    // on every paint, and its blended pixels would pile up without a fresh copy of the static
    // layer beneath.
    const TRect d = OSDPaintArea(FBackDIB->BoundsRect(), DirtyRect(), FViewRect);
    if (RectIsEmpty(d)) return;
    FBackDIB->CopyRectTo(bb, d.Left, d.Top, d);

    THQWAVScope* scope = Scope();
    TOSDViewState v;
    v.Mode = ViewMode();
    v.View = FViewRect;
    v.EdgeSizing = DragCode() > 0;
    v.Scope = scope;
    v.LaneY[0] = FLaneY[0];
    v.LaneY[1] = FLaneY[1];
    v.WaveColor = ColorTarget(osWaveform).Color;
    v.Spectro = FSpectroDIB;
    v.SpectroColumn = FSpectroColumn;
    v.Meter = FMeterDIB;
    v.BarWidth = FBarWidth;
    for (Int32 i = 0; i < 2; ++i) {
        v.Level[i] = FPlug->FMeters[i].Displayed;
        v.Hold[i] = FPlug->FMeters[i].HoldLevel;
    }
    v.HoldRows = Metrics().ScaleInt(2);
    if (scope && scope->Sample()) {
        TWAVSample* s = scope->Sample();
        // An empty sample gives a null pointer, on which the vectorscope draws nothing.
        v.Vector.Samples = s->Length > 0 ? static_cast<const Single*>(s->Data) : nullptr;
        v.Vector.Frames = s->Length;
    }
    v.Vector.Gain = scope ? scope->FVisualGain : 1;
    v.Vector.Mode = FLissajouMode;
    v.Vector.TubeWidth = FTubeWidth;
    v.Vector.Thickness = FLineThickness;
    const TOSDTarget lissajou = ColorTarget(osLissajou);
    v.Vector.Color = lissajou.Color;
    v.Vector.Opacity = lissajou.Opacity;
    v.Vector.Additive = FAdditive;
    v.Vector.Decay = FPlug->FVectorDecay;
    // Passed by address because the vectorscope writes the decayed envelope back, and the next
    // paint carries on from it.
    v.Envelope = &FPlug->FVectorEnvelope;
    OSDPaintView(bb, v);

    TOSDOverlayInput o;
    o.HintBand = FHintBand;
    o.Inner = FInnerRect;
    o.HintRect = FHintRect;
    o.HintText = FHintText;
    o.HintFont = FHintFont;
    o.GlowMarks = &FGlowMarks;
    o.GlowFalloff = FGlowFalloff;
    o.CornerScale = FCornerScale;
    o.Hint = ColorTarget(osHint);
    o.HintLocation = ColorTarget(osHintLocation);
    o.Glow = ColorTarget(osGlowingLights);
    OSDPaintOverlays(bb, d, o, Metrics());

    // Comes last because it mirrors finished rows, view and overlays included, into the rows below
    // the form's height.
    if (FReflection != 0) {
        const TRect r = OSDPaintReflection(bb, FBackDIB->GetHeight(), d, FReflection);
        // The layered window pushes the mirrored rows too.
        UnionRectInPlace(FDirtyRect, r);
    }
}
void TSynthOSDForm::UpdateBlurBehind() {
    // Before the window handle exists there is nothing to apply the blur to; a later style update
    // or render calls again.
    if (!HandleAllocated()) return;
    TOSDBlurInput in;
    in.BlurRect = FBlurRect;
    in.BlurCorner = FBlurCorner;
    in.BlurBehind = FBlurBehind;
    in.BorderOpaque = FBorderOpaque;
    in.Animating = Animating();
    in.Loading = FPlug && FPlug->FLoading;
    const TOSDBlurRegion r = OSDBlurRegion(in);
    if (!r.Enabled) {
        EnableBlurBehind(Handle(), false);
        return;
    }
    HRGN rgn = r.Rounded ? CreateRoundRectRgn(r.Rect.Left, r.Rect.Top, r.Rect.Right, r.Rect.Bottom, r.Diameter, r.Diameter)
                         : CreateRectRgn(r.Rect.Left, r.Rect.Top, r.Rect.Right, r.Rect.Bottom);
    EnableBlurBehindEx(Handle(), true, false, rgn);
    // The region still belongs to this code after the call; without the delete each update would
    // leak a GDI object.
    DeleteObject(rgn);
}

void TSynthOSDForm::UpdateExStyle() {
    TLayeredFormEx::UpdateExStyle();
    UpdateBlurBehind();
}

void TSynthOSDForm::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_PAINT) {
        // The paint and the push to the screen, for the timing counters.
        const Int64 start = TimingTicks();
        TLayeredFormEx::Dispatch(Message);
        CountTime(OSDPaintTiming, TimingTicks() - start);
        return;
    }
    TLayeredFormEx::Dispatch(Message);
    // Windows drops the blur setting when desktop composition is switched, so it is applied again
    // once the base class has handled the message.
    if (Message.Msg == WM_DWMCOMPOSITIONCHANGED_) UpdateBlurBehind();
}

void TSynthOSDForm::LayeredResizing(TObject*) {
    SetWindowMargins(OSDWindowMargins(LayeredBounds().Height(), FReflection, FBevelWidth));
}
