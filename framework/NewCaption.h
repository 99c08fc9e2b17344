// The caption bar that the framework's borderless forms place at their top:
// the form's text in one of four styles, following the form's activation
// with a colour blend or an opacity, moving the form when dragged and
// maximising it on a double click. On a vector-drawn form it hands presses
// and gestures to the form, which moves itself. GUI thread only.
#pragma once

#include "QuickControls.h"

using TNewCaptionOptions = Byte;
enum : TNewCaptionOptions { NC_NoTextAnim = 1 };
enum TNewCaptionStyle : Byte { CS_Normal, CS_OwnerDraw, CS_Sober, CS_SoberAlt };

class TNewCaption : public TQuickCustomControl {
  public:
    explicit TNewCaption(TComponent* AOwner);
    void BeforeDestruction() override;

    TColor ActiveColor() const { return FActiveColor; }
    void SetActiveColor(TColor Value);
    TColor InactiveColor() const { return FInactiveColor; }
    void SetInactiveColor(TColor Value);
    TColor TextActiveColor() const { return FTextActiveColor; }
    void SetTextActiveColor(TColor Value);
    TColor TextInactiveColor() const { return FTextInactiveColor; }
    void SetTextInactiveColor(TColor Value);
    TNewCaptionOptions Options = 0;
    bool EasyMove = true;
    TNewCaptionStyle Style() const { return FStyle; }
    void SetStyle(TNewCaptionStyle Value);
    TNotifyEvent OnPaint;
    Int32 TextLeft() const { return FTextLeft; }
    void SetTextLeft(Int32 Value);
    Int32 TextTop() const { return FTextTop; }
    void SetTextTop(Int32 Value);
    Int32 TextRightGap = 0;
    Single ActiveLevel() const { return FActiveLevel; }

    void UpdateColors();
    void SetActiveLevel(Single Level);
    bool CanFocus() override { return false; }
    void ChangeScale(Int32 M, Int32 D) override;
    void Loaded() override;
    void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled);
    void MouseDown(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) override;
    void MouseMove(TShiftState Shift, Int32 X, Int32 Y) override;
    void DblClick() override;
    void Paint() override;
    void Dispatch(TMessage& Message) override;

  protected:
    ~TNewCaption() override = default;

    TColor FActiveColor = static_cast<TColor>(0xFF000002);
    TColor FInactiveColor = static_cast<TColor>(0xFF000003);
    TColor FTextActiveColor = static_cast<TColor>(0xFF000009);
    TColor FTextInactiveColor = static_cast<TColor>(0xFF000013);
    TNewCaptionStyle FStyle = CS_Normal;
    Int32 FTextLeft = 20;
    Int32 FTextTop = 0;
    Single FActiveLevel = 0;
};

// The drag of a caption over a form that does not move itself: the press
// point, then moves that carry the form once past the drag threshold.
void BeginCaptionDrag(Int32 X, Int32 Y);
void CaptionDragMove(TCustomForm* Form, TControl* Caption, TShiftState Shift, Int32 X, Int32 Y);
