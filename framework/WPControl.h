// The borderless form, base of every form of the framework: a paint root
// that keeps its own frame widths instead of the system's caption and
// border and answers the system's hit test from them, so the system's move
// and size loops work; with client-size limits and a sizing grid, snapping
// to other forms and the work area, collapsing to a caption strip,
// maximising to the parent or the work area, and showing without
// activation. GUI thread only.
#pragma once

#include <windows.h>

#include "Forms.h"
#include "QuickControls.h"
#include "WPGeometry.h"

// Options shared with the wallpaper panel; bit n is the set's element n.
using TWPControlOptions = Word;
enum : TWPControlOptions {
    wpPlainBackground = 1u << 0,
    wpNoFlickerSizing = 1u << 1,
    wpWheelOnCapture = 1u << 2,
    wpSnapChildren = 1u << 3,
    wpNoBorderAnimOnShow = 1u << 4,
    wpNoFocusAnim = 1u << 5,
    wpNoGlass = 1u << 6,
    wpNoBlur = 1u << 7,
    wpNoMaximizedBorder = 1u << 8,
    wpSnapHResize = 1u << 9,
    wpSnapVResize = 1u << 10,
    wpMovable = 1u << 11,
    wpNoMoveFromClient = 1u << 12,
};

// The quick flag that keeps Refocus from moving the focus.
constexpr TQuickFlags qfNoRefocus = 0x4000;

// The private message that ends a no-flicker sizing step.
constexpr UINT WM_WPENDNOFLICKERSIZING = WM_USER + 364;

// The bounding rectangle of all monitors' work areas, computed at start-up.
extern TRect WorkAreaUnion;

// The monitor functions the forms use, replaceable (a faked monitor list).
struct TWPMonitorFunctions {
    decltype(&::MonitorFromRect) MonitorFromRect = ::MonitorFromRect;
    decltype(&::GetMonitorInfoW) GetMonitorInfo = ::GetMonitorInfoW;
    decltype(&::EnumDisplayMonitors) EnumDisplayMonitors = ::EnumDisplayMonitors;
};
extern TWPMonitorFunctions WPMonitorFunctions;

// The union of the primary work area and every monitor's work area.
TRect ComputeWorkAreaUnion();
// The unit's start-up: the work-area union and the modal popup mode.
void WPControlInit();

class TCustomWPForm;
// The last framework form that was active while shown.
extern TCustomWPForm* LastActiveForm;

class TCustomWPForm : public TForm, public IQuickFlagged {
  public:
    explicit TCustomWPForm(TComponent* AOwner);
    void BeforeDestruction() override;

    TQuickFlags QuickFlags() const override { return FQuickFlags; }
    void ApplyQuickFlags(TQuickFlags Flags) override { SetFormQuickFlags(Flags); }
    TQuickControlCanvasEx* Canvas() const { return static_cast<TQuickControlCanvasEx*>(FCanvas); }

    // ---- new virtual operations, in slot order
    virtual void FrameChanged();
    virtual void SetNormalState(bool Value);
    virtual void SetWindowBorder(const TRect& Value);
    virtual void GetFormClientRect(TRect& R);
    virtual void UpdateExStyle();
    virtual bool TakesMouse();
    virtual bool IsShown();
    virtual void StoreRestoreSize();
    virtual void SetCaptionizedEx(bool Value, bool KeepRight);
    virtual void SetMaximized(bool Value);
    virtual void LimitPosition(Int32& ALeft, Int32& ATop, Int32 AWidth, Int32 AHeight);
    virtual void NoteActive();
    virtual void Refocus();

    // ---- frame and limits
    const TRect& WindowBorder() const { return FWindowBorder; }
    const TRect& NCBorder() const { return FNCBorder; }
    const TRect& MaximizedBorder() const { return FMaximizedBorder; }
    const TRect& MinMax() const { return FMinMax; }
    // Plain field access, without the setter's rules.
    TRect& DirectMinMax() { return FMinMax; }
    // The maxima limited to 8192 scaled; sets CaptionSize to the minimum
    // size, so a stored CaptionSize must be set after it.
    void SetMinMax(const TRect& Value);
    void ResetMinMax();
    void FixMinMaxToClient();
    TPoint SizingSnap() const { return FSizingSnap; }
    // At least 1 each way: the grid divides by it.
    void SetSizingSnap(TPoint Value);
    TPoint CaptionSize() const { return FCaptionSize; }
    void SetCaptionSize(TPoint Value) { FCaptionSize = Value; }
    TWPControlOptions Options() const { return FOptions; }
    void SetOptions(TWPControlOptions Value) { FOptions = Value; }
    bool NormalState() const { return FNormalState; }
    bool BorderAnimPending() const { return FBorderAnimPending; }
    TPoint RestoreSize() const { return FRestoreSize; }

    // ---- client geometry
    // Position and size (not right and bottom) of the part inside NCBorder.
    void GetClientScreenRect(TRect& R);
    // MaxInt for X or Y keeps the current Left or Top.
    void SetClientBounds(Int32 X, Int32 Y, Int32 W, Int32 H);
    bool GetNormalClientBounds(Int32& X, Int32& Y, Int32& W, Int32& H);
    void SetNormalClientBounds(Int32 X, Int32 Y, Int32 W, Int32 H);
    bool IsZoomedPlacement();

    // ---- states
    bool GetCaptionized();
    // The static setter over SetCaptionizedEx.
    void SetCaptionized(bool Value) { SetCaptionizedEx(Value, false); }
    bool GetMaximized() { return WindowState() == wsMaximized; }
    bool GetHitTest() const { return (FQuickFlags & qfHitTest) != 0; }
    void SetHitTest(bool Value);
    void SetFormQuickFlags(TQuickFlags Flags);
    void ShowNoActivate();
    bool NoActivate() const { return FNoActivate; }
    void SetNoActivate(bool Value) { FNoActivate = Value; }
    void InvalidateFormRect(const TRect& R);
    void InvalidateForm();
    void DeactivateChildForm();
    void DeactivateOtherChildForms(TCustomWPForm* Except);
    void FocusTopSibling();

    // ---- sizing and snapping
    void AdjustSizingRect(Int32 Code, TRect& R);
    void SnapPosition(TPoint& P);
    Int32 SnapClientWidth(Int32 W);
    Int32 SnapClientHeight(Int32 H);
    void BeginNoFlickerSizing();

    // ---- overrides of the platform's form
    void Dispatch(TMessage& Message) override;
    void SetZOrderPosition(Int32 Position) override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void ConstrainedResize(Int32&, Int32&, Int32&, Int32&) override {}
    void ChangeScale(Int32 M, Int32 D) override;
    void MouseWheelHandler(TMessage& Message) override;
    // Front (TopMost) or back of the z-order; without activation when the
    // form shows without it.
    void SetZOrder(bool TopMost) override;
    bool CanResize(Int32& NewWidth, Int32& NewHeight) override;
    virtual void DoGetGestureOptions(TInteractiveGestures& Gestures, TInteractiveGestureOptions& Options);

  protected:
    ~TCustomWPForm() override = default;
    void CreateWnd() override;

    // The rules' view of this form.
    wpgeometry::TSizingLimits SizingLimits() const;
    // The work area of the monitor nearest to R; the union when the
    // monitor functions fail.
    TRect MonitorWorkArea(const TRect& R);

    void WMNCHitTest(TMessage& Message);
    void WMNCCalcSize(TMessage& Message);
    void WMSetCursor(TMessage& Message);
    void WMWindowPosChanging(TMessage& Message);
    void WMWindowPosChanged(TMessage& Message);
    void WMSizing(TMessage& Message);
    void WMGetMinMaxInfo(TMessage& Message);
    void CMShowingChanged(TMessage& Message);
    void CMControlChange(TMessage& Message);
    void WMTouch(TMessage& Message);
    void WMTouchHitTesting(TMessage& Message);
    void WMGestureNotify(TMessage& Message);
    void WMEndNoFlickerSizing(TMessage& Message);

    TRect FWindowBorder{};
    TRect FMaximizedBorder{};
    TRect FNCBorder{};
    TPoint FContentOrigin{};
    bool FNormalState = true;
    bool FBorderAnimPending = false;
    TRect FMinMax{0, 0, 8192, 8192};
    TPoint FSizingSnap{1, 1};
    TPoint FCaptionSize{};
    TWPControlOptions FOptions = wpPlainBackground | wpMovable;
    TQuickFlags FQuickFlags = qfHitTest;
    bool FNoActivate = false;
    TPoint FRestoreSize{};
    bool FLockedUpdate = false; // LockWindowUpdate taken by BeginNoFlickerSizing
};
