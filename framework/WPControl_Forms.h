// The painted forms of the framework above the borderless form: the
// unpainted form of dialogs and child windows (caption bar, focus hand-over
// between child forms, a modal run that never stays on top, a right press
// on a non-client area cancelling the modal dialog), the wallpaper form,
// and the vector-drawn form that paints its own translucent frame, fades
// its activation and edge highlight, plays a light streak when shown, moves
// and sizes itself and may lie on the desktop's glass. GUI thread only.
#pragma once

#include "WPControl.h"
#include "QuickAnimTimer.h"
#include "WPControl_ModalHook.h"
#include "WPControl_Panels.h"

// ---------------------------------------------------------------------------
class TUnpaintedWPForm : public TCustomWPForm {
  public:
    explicit TUnpaintedWPForm(TComponent* AOwner);
    void BeforeDestruction() override;

    TControl* CaptionBar() const { return FCaptionBar; }
    void SetCaptionBar(TControl* Bar) { FCaptionBar = Bar; }
    bool NCRightClickCancels() const { return FNCRightClickCancels; }
    void SetNCRightClickCancels(bool Value) { FNCRightClickCancels = Value; }

    void SetFocus();
    TModalResult ShowModal() override;
    void Dispatch(TMessage& Message) override;
    void Deactivate() override;
    // A child form holding the focus lists none of its controls: Tab moves
    // on to the next form instead of into this one.
    void GetTabOrderList(std::vector<TWinControl*>& List) override;

  protected:
    ~TUnpaintedWPForm() override = default;
    void DoShow() override;
    void DoHide() override;

    TControl* FCaptionBar = nullptr; // not owned
    bool FNCRightClickCancels = true;
};


// ---------------------------------------------------------------------------
class TWPForm : public TUnpaintedWPForm {
  public:
    explicit TWPForm(TComponent* AOwner);

    TDIBmp* Bmp() const { return FWallpaper.Bitmap; }
    void SetBmp(TDIBmp* Value) { FWallpaper.Bitmap = Value; }
    TRect Border() const { return FWallpaper.Margins; }
    void SetBorder(const TRect& R) { FWallpaper.SetBorder(R); }
    Int32 NCFrameLines() const { return FNCFrameLines; }
    void SetNCFrameLines(Int32 Value) { FNCFrameLines = Value; }

    void SetWindowBorder(const TRect& Value) override;
    void Paint() override;
    void Dispatch(TMessage& Message) override;

  protected:
    ~TWPForm() override = default;

    TWallpaper FWallpaper;
    Int32 FNCFrameLines = 1;
};

// ---------------------------------------------------------------------------
// The desktop composition's glass frame of a form: handed to the system only
// while composition is on.
struct TGlassFrame {
    bool Enabled = false;
    Int32 Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool SheetOfGlass = false;
    // Extends the frame into the window (or takes it back); true when the
    // frame is now extended.
    bool Apply(HWND Wnd) const;
};

enum TVectorFormStyle : Byte { fsSober, fsFlat };

class TVectorForm : public TUnpaintedWPForm {
  public:
    explicit TVectorForm(TComponent* AOwner);
    void BeforeDestruction() override;

    // ---- new virtual operations
    virtual Int32 GetHitCode(Int32 X, Int32 Y);
    virtual void DragStep(TControl* Control, TShiftState Shift, Int32 X, Int32 Y);

    // ---- style and look
    void ApplyStyle(Int32 Row);
    TVectorFormStyle Style() const { return FStyle; }
    void SetStyle(TVectorFormStyle Value) { FStyle = Value; }
    TColor GetBackColor() override;
    void GetFrameColor(TColor& Colour, Int32& Opacity);
    TRect GetClientRect() override { return TRect{0, 0, Width(), Height()}; }
    void GetFormClientRect(TRect& R) override;
    void FrameChanged() override {}
    void SetNormalState(bool Value) override;
    void SetWindowBorder(const TRect& Value) override;
    void StoreRestoreSize() override;
    void SetMaximized(bool Value) override;
    void ChangeScale(Int32 M, Int32 D) override;
    void Activate() override;
    void Deactivate() override;
    void Paint() override;
    void UpdateGlassFrame(bool Force);
    const TPoint& CaptionMargins(Int32 Index) const { return FCaptionMargins[Index & 1]; }
    TGlassFrame GlassFrame;
    Byte GlassFlags() const { return FGlassFlags; }
    Int32 InactiveLighten = 4;
    TNotifyEvent OnFocusFX;

    // ---- animation
    void SetSizeHighlight(bool Value);
    void StartFrameTick();
    void StartReveal();
    void UpdateActiveLook();
    void InvalidateFrame();
    void FrameTick();
    Single HighlightLevel() const { return FHighlightLevel; }
    Single ActiveLevel() const { return FActiveLevel; }
    Single ShowLevel() const { return FShowLevel; }
    bool SizeHighlight() const { return FSizeHighlight; }
    Cardinal HighlightColor() const { return FHighlightColor; }
    Cardinal RevealColor() const { return FRevealColor; }

    // ---- dragging
    void BeginBorderDrag(TWinControl* Control, TShiftState Shift, Int32 X, Int32 Y, Int32 Code);
    void EndBorderDrag();
    bool IsBorderDragging() const { return FDragCode >= -1; }
    Int32 DragCode() const { return FDragCode; }
    void SetDragCursor(Int32 Code);
    void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) override;

    void MouseDown(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) override;
    void MouseMove(TShiftState Shift, Int32 X, Int32 Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) override;
    void Dispatch(TMessage& Message) override;

  protected:
    ~TVectorForm() override = default;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    bool IsSizable();
    void StepLevel(Single& Level, Int32 Which, bool Target, bool& Finished);
    void WMTabletQuerySystemGestureStatus(TMessage& Message);

    bool FSizeHighlight = false;
    Byte FGlassFlags = 0;
    Int32 FFocusEdge = 0;
    TPoint FCaptionMargins[2]{};
    TPoint FDragOrigin{};
    Int32 FDragCode = -2;
    TVectorFormStyle FStyle = fsSober;
    Cardinal FHighlightColor = 0xFF000000;
    Cardinal FRevealColor = 0xFF000000;
    Single FHighlightLevel = 0;
    Single FActiveLevel = 0;
    Single FShowLevel = 1.0f;
};

// A vector form used as a child window that activates like a top-level one.
class TChildVectorForm : public TVectorForm {
  public:
    explicit TChildVectorForm(TComponent* AOwner);
    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;

  protected:
    ~TChildVectorForm() override = default;
};

// The tick method of the vector forms on the animation timer.
inline TAnimMethod VectorFormTick(TVectorForm* Form) { return AnimMethod<&TVectorForm::FrameTick>(Form); }
