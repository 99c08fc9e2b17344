// The visualisation window's options, layout and window state.
#include "SynthOSDForm.h"

#include "QuickControls.h"
#include "TestPlug.h"
#include "VistaUtil.h"

namespace {
constexpr UINT WM_DWMCOMPOSITIONCHANGED_ = 0x031E;
} // namespace

TSynthOSDForm::TSynthOSDForm(TComponent* AOwner) : TLayeredFormEx(AOwner) {
    SetCaption(L"OSDForm");
    SetBorderStyle(TFormBorderStyle::bsNone);
}

void TSynthOSDForm::AfterConstruction() {
    TLayeredFormEx::AfterConstruction();
    FormCreate();
}

void TSynthOSDForm::BeforeDestruction() {
    FormDestroy();
    TLayeredFormEx::BeforeDestruction();
}

TDispMetrics& TSynthOSDForm::Metrics() const {
    TDispMetrics* m = GetDispMetrics(const_cast<TSynthOSDForm*>(this));
    return m ? *m : *MainDispMetrics;
}

Int32 TSynthOSDForm::ViewMode() const { return FPlug ? FPlug->FParams[1] : vmOscilloscope; }

void TSynthOSDForm::FormCreate() {
    SetFormStyle(fsStayOnTop);
    // Clicks never activate it: the host keeps the focus.
    SetNoActivate(true);
    AdoptMainDispMetrics(this);
    const TDispMetrics& m = Metrics();
    SetAnimType(atShrink);
    FViewRects[0] = FViewRects[1] = LayeredBounds();
    const Int32 a = m.ScaleInt(9);
    SetClientMargins(MakeRect(a, a, a, a));
    SetMinMax(MakeRect(m.ScaleInt(41), m.ScaleInt(41), m.ScaleInt(1041), m.ScaleInt(791)));
    SetSizingSnap(MakePoint(m.ScaleInt(2), m.ScaleInt(2)));
    OnResizing = TNotifyEvent(this, &TSynthOSDForm::LayeredResizing);
    FTitleVclFont = New<TFont>();
    FTitleVclFont->SetName(L"Tahoma");
    FTitleVclFont->SetHeight(m.ScaleInt(-15));
    FTitleVclFont->SetStyle(fsItalic);
    FontsChanged();
    FTitle = L"Lumacrest";
    FReflection = 64;
    FBevelWidth = 0;
    FPunchSize = 0;
    FCornerScale = 1;
    FBackground = true;
    FSolid = true;
    FOnDesktop = false;
    ApplyWindowMode();
    FPinch = true;
    FHintBand.Top = INT_MAX;
    FLabelStrip[0] = INT_MAX;
}

void TSynthOSDForm::FormDestroy() {
    FreeAndNil(FTitleVclFont);
    FPlug = nullptr;
}

void TSynthOSDForm::ApplyWindowMode() {
    Hide();
    SetParentWindow(FOnDesktop ? GetDesktopWindow() : nullptr);
    // Click-through unless it takes the mouse and has a frame to take it on.
    SetHitTest(FSolid && FBackground);
    RenderBackground();
    if (FPlug) FPlug->ConfigureAnalysis();
}

void TSynthOSDForm::Rebuild() {
    if (FLoading) return;
    RenderBackground();
    Invalidate();
}

void TSynthOSDForm::RenderBackground() {
    FBlurCorner = -1;
    FLabelStrip[0] = INT_MAX;
    if (FPlug) {
        TOSDLayoutInput in;
        in.Width = LayeredBounds().Width();
        in.Height = LayeredBounds().Height();
        in.BevelWidth = FBevelWidth;
        in.Margin = ClientMargins().Left;
        in.ViewMode = ViewMode();
        in.Background = FBackground;
        in.CornerScale = FCornerScale;
        in.OSep = FOSep;
        FLayout = OSDLayout(in, Metrics());
        FViewRect = FLayout.View;
        FInnerRect = FLayout.Inner;
        FLaneY[0] = FLayout.LaneY[0];
        FLaneY[1] = FLayout.LaneY[1];
        FHintRect = FLayout.HintRect;
        if (FLayout.HasHintBand) {
            FHintBand.Left = FLayout.HintBandLeft;
            FHintBand.Right = FLayout.HintBandRight;
        }
        FBlurRect = FLayout.BlurRect;
        FBlurCorner = FLayout.BlurCorner;
    }
    UpdateBlurBehind();
}

void TSynthOSDForm::UpdateBlurBehind() {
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
    DeleteObject(rgn);
}

void TSynthOSDForm::UpdateExStyle() {
    TLayeredFormEx::UpdateExStyle();
    UpdateBlurBehind();
}

void TSynthOSDForm::Dispatch(TMessage& Message) {
    TLayeredFormEx::Dispatch(Message);
    if (Message.Msg == WM_DWMCOMPOSITIONCHANGED_) UpdateBlurBehind();
}

void TSynthOSDForm::LayeredResizing(TObject*) {
    SetWindowMargins(OSDWindowMargins(LayeredBounds().Height(), FReflection, FBevelWidth));
}
