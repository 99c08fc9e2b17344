// The layered form: a borderless form shown as a per-pixel translucent
// top-level window. It paints into a 32-bit premultiplied back buffer and
// hands only the dirty part of it to the system each frame; it moves and
// sizes itself by the mouse, never takes the focus by a click and lets the
// mouse through unless it takes it. The animated layered form adds its
// show and hide transitions (fade, blur with shrink, blur with tilt) on the
// shared animation timer. GUI thread only: the host's image request reads
// the back buffer on the GUI thread too.
#pragma once

#include <windows.h>

#include "DIB.h"
#include "WPControl.h"

class TLayeredForm : public TCustomWPForm {
  public:
    explicit TLayeredForm(TComponent* AOwner);

    // The whole back buffer.
    void Invalidate() override;
    void PaintWindow(HDC DC) override;
    void UpdateExStyle() override;
    // Keeps 16 scaled pixels of the form inside the work-area union.
    void LimitPosition(Int32& ALeft, Int32& ATop, Int32 AWidth, Int32 AHeight) override;
    // -2 inside the client part (a drag moves the form), 0 none, 1..8 the
    // edges and corners in the system's sizing order (WMSZ_LEFT..).
    virtual Int32 GetHitCode(Int32 X, Int32 Y);

    // ---- bounds, margins and the back buffer
    // The form's logical rectangle in screen coordinates, at least 1 x 1.
    // Bounds whose back buffer would be absurdly large are refused and the
    // form keeps its bounds and buffer.
    void SetLayeredBounds(const TRect& R, bool ARedraw);
    const TRect& LayeredBounds() const { return FLayeredBounds; }
    void SetClientMargins(const TRect& R) { FClientMargins = R; }
    const TRect& ClientMargins() const { return FClientMargins; }
    void SetWindowMargins(const TRect& R) { FWindowMargins = R; }
    const TRect& WindowMargins() const { return FWindowMargins; }
    // The window's image: pixel (0, 0) is the window's top-left corner.
    TDIBmp* BackBuffer() const { return FBackBuffer; }
    // The layered bounds grown by the window margins.
    TRect LayeredWindowRect() const;
    // True when the size changed (OnResize is raised then).
    bool ResizeBackBuffer(Int32 AWidth, Int32 AHeight);
    // Window client coordinates to coordinates in the layered bounds.
    void WindowToLayered(Int32& X, Int32& Y) const;

    // ---- opacity: 0..255; 256 or more shows the window unlayered
    Int32 LayeredAlpha() const { return FLayeredAlpha; }
    void SetLayeredAlpha(Int32 Value) { FLayeredAlpha = Value; }
    // 0..256 on top of the alpha; 256 = none.
    Int32 FadeFactor() const { return FFadeFactor; }
    void SetFadeFactor(Int32 Value) { FFadeFactor = Value; }
    bool AutoRedraw() const { return FAutoRedraw; }
    void SetAutoRedraw(bool Value) { FAutoRedraw = Value; }

    // ---- painting and pushing
    // Adds R (back-buffer coordinates) to the dirty rectangle; False without
    // a window.
    bool InvalidateRect(const TRect& R);
    const TRect& DirtyRect() const { return FDirtyRect; }
    void UpdateLayered();
    void PaintDirty();
    // Paints and pushes the whole back buffer now.
    void Redraw();
    void ShowLayered() { SetVisible(true); }

    // ---- mouse
    Int32 CursorCode() const { return FCursorCode; }
    void SetCursorCode(Int32 Code) { FCursorCode = Code; }
    // Positive while an edge or corner is dragged, -2 while the form is
    // moved, 0 otherwise.
    Int32 DragCode() const { return FDragCode; }
    TPoint DragOrigin() const { return FDragOrigin; }

    // Raised before every size check of the back buffer.
    TNotifyEvent OnResizing;

    void Dispatch(TMessage& Message) override;
    // Left button: a drag that moves the form or sizes it by an edge or
    // corner; Alt keeps the left edge, Shift the top (or, at a corner, makes
    // a square).
    void MouseDown(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) override;
    void MouseMove(TShiftState Shift, Int32 X, Int32 Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) override;

  protected:
    ~TLayeredForm() override;
    void CreateWnd() override;
    void DoShow() override;

    void WMPaint(TMessage& Message);
    void WMWindowPosChanging(TMessage& Message);
    void WMWindowPosChanged(TMessage& Message);
    void WMNCHitTest(TMessage& Message);
    void WMMouseActivate(TMessage& Message);
    void WMSetCursor(TMessage& Message);

    TRect FClientMargins{};
    TRect FWindowMargins{};
    Int32 FCursorCode = 0;
    bool FAutoRedraw = false;
    TDIBmp* FBackBuffer = nullptr;
    TRect FLayeredBounds{};
    TPoint FDragOrigin{};
    Int32 FDragCode = 0;
    Int32 FLayeredAlpha = 255;
    Int32 FFadeFactor = 256;
    TRect FDirtyRect{};
    // Set while this form itself places or pushes its window: the system's
    // WM_WINDOWPOSCHANGED from that must not repaint and push again.
    bool FPlacing = false;
};

// Effect types of the animated show and hide.
enum : Byte {
    atFade = 0,        // plain fading
    atShrink = 1,      // blur and shrink, soft opacity curve (also every unknown type)
    atShrinkSteep = 2, // blur and shrink, steep opacity curve
    atTiltTop = 3,     // blur and tilt, top edge drawn in
    atTiltBottom = 4,  // blur and tilt, bottom edge drawn in
};

class TLayeredFormEx : public TLayeredForm {
  public:
    explicit TLayeredFormEx(TComponent* AOwner);
    void BeforeDestruction() override;

    // Shown or showing.
    bool GetVisible_Anim() const { return FAnimPos == 0 || FAnimStep < 0; }
    void SetVisible_Anim(bool Value);
    bool TakesMouse() override;
    void Paint() override;
    // The timer's tick: the elapsed periods times the frame interval.
    void AnimTick();
    // Advances a running transition by Ms milliseconds.
    void AnimStep(Int32 Ms);

    // 0 fully shown, 1 fully hidden.
    Single AnimPos() const { return FAnimPos; }
    void SetAnimPos(Single Value) { FAnimPos = Value; }
    Single AnimStepPerMs() const { return FAnimStep; }
    Single AnimSpeed() const { return FAnimSpeed; }
    // A speed that is not a positive number makes transitions end at once.
    void SetAnimSpeed(Single Value) { FAnimSpeed = Value; }
    Byte AnimType() const { return FAnimType; }
    void SetAnimType(Byte Value) { FAnimType = Value; }
    // Offset of the zoom centre from the middle of the image, pixels.
    void SetZoomCenter(Single X, Single Y) {
        FZoomCenterX = X;
        FZoomCenterY = Y;
    }
    // When set, a transition advances only by the owner's AnimStep calls.
    bool NoAnimation() const { return FNoAnimation; }
    void SetNoAnimation(bool Value) { FNoAnimation = Value; }
    bool Animating() const { return FAnimating; }

  protected:
    ~TLayeredFormEx() override = default;
    // The end of a transition: shown at 0, or hidden (closed) at 1.
    void FinishShow();
    void FinishHide();
    // The blur-and-distort pass of the types other than the plain fade.
    void DistortBackBuffer(Single P);

    Single FAnimPos = 0;
    Single FAnimStep = 0;
    Single FAnimSpeed = 1.0f;
    Byte FAnimType = atShrink;
    Single FZoomCenterX = 0;
    Single FZoomCenterY = 0;
    bool FNoAnimation = false;
    bool FAnimating = false;
};
