// The visualisation window's answers to the mouse and to size changes: the
// hint line and reading under the mouse (in the window and in the host's
// hint bar), the Hold, mini-view and sheet shortcuts, the inner margins and
// the view picked from the window's shape while the user sizes it.
#include "SynthOSDForm.h"

#include "PlugEditor.h"
#include "SynthOSDHint.h"
#include "TestPlug.h"
#include "WAV.h"
#include "WAVScope.h"

namespace {
// Hint rectangles up to this width show no reading, up to the second one
// the reading on two lines (pixels, not scaled).
constexpr Int32 HintTextMinWidth = 40, HintOneLineWidth = 80;
} // namespace

String TSynthOSDForm::GetHintText(Int32 Y, const String& Separator) {
    TOSDHintInput in;
    in.ViewMode = ViewMode();
    in.View = FViewRect;
    in.LaneY[0] = FLaneY[0];
    in.LaneY[1] = FLaneY[1];
    in.Curve = FMeterCurve;
    in.FreqScale = &FFreqScale;
    if (THQWAVScope* scope = Scope()) {
        in.StereoSplit = scope->FStereoSplit;
        in.Gain = scope->FVisualGain;
        if (TWAVSample* s = scope->Sample()) in.SampleRate = s->SampleRate;
    }
    return OSDHintText(in, Y, Separator);
}

void TSynthOSDForm::SetHintText(const String& Text) {
    if (Text == FHintText) return;
    FHintText = Text;
    Invalidate();
}

void TSynthOSDForm::ClearHint() {
    FHintBand.Top = INT_MAX;
    SetHintText(String());
    Invalidate();
}

void TSynthOSDForm::FormMouseMove(TObject*, TShiftState, Int32, Int32 Y) {
    if (DragCode() != 0) return;
    if (Y < FViewRect.Top || Y > FViewRect.Bottom - 1) {
        ClearHint();
        return;
    }
    if (!FMiniView) {
        FHintBand.Top = Y;
        FHintBand.Bottom = Y + Metrics().LineWidth;
        const Int32 w = FHintRect.Width();
        if (w > HintTextMinWidth) SetHintText(GetHintText(Y, w < HintOneLineWidth ? L"\r" : L"  "));
        Invalidate();
    }
    if (FPlug) FPlug->ShowHintText(L"^^" + FTitle + L"^" + GetHintText(Y, L"  "));
}

void TSynthOSDForm::FormMouseLeave(TObject*) { ClearHint(); }

void TSynthOSDForm::FormMouseDown(TObject*, TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    if (Button == mbLeft) ClearHint();
    TEffectEditor* editor = FPlug ? FPlug->FEditorForm : nullptr;
    if (FPlug && editor) {
        const bool ctrl = (Shift & ssCtrl) != 0;
        // The press must not start a move of the window: its drag ends here.
        auto endDrag = [&] {
            MouseUp(Button, Shift, X, Y);
            ReleaseCapture();
        };
        if (Button == mbMiddle || (Button == mbLeft && ctrl)) {
            editor->ToggleHold();
            endDrag();
        } else if (Button == mbLeft && (Shift & ssDouble)) {
            endDrag();
            editor->ToggleMiniView();
        } else if (Button == mbX1) {
            editor->StepSheet(1);
        } else if (Button == mbX2) {
            editor->StepSheet(-1);
        }
    }
    BringToFront();
}

void TSynthOSDForm::FormResize(TObject*) {
    const TRect bounds = LayeredBounds();
    const Int32 w = bounds.Width(), h = bounds.Height();
    const Int32 a = OSDInnerMargin(w, h, FMiniView, FPlug != nullptr, Metrics());
    SetClientMargins(MakeRect(a, a, a, a));
    if (FPlug) {
        RenderBackground();
        if (ViewMode() == vmSpectrum && (w != FLastWidth || h != FLastHeight)) FPlug->ConfigureAnalysis();
        // Only sizing by an edge or corner picks the view; moving never does.
        if (FPlug->FAutoView && DragCode() > 0 && !FMiniView) {
            const Int32 mode = OSDAutoView(w, h, Metrics().ScaleInt(150));
            SetHintText(String(L"Auto:\r") + ViewNames[mode]);
            FPlug->SetViewMode(mode);
        }
        if (DragCode() == 0) ClearHint();
    }
    FLastWidth = w;
    FLastHeight = h;
    FViewRects[FMiniView ? 1 : 0] = bounds;
}

void TSynthOSDForm::ShowIfVisible() {
    if (!FPlug || !FPlug->FEditorForm || FPlug->FLoading || !FPlug->FEditorForm->VisibleBoxDown()) return;
    ShowNoActivate();
}
