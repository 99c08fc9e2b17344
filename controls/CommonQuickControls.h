// The value controls' common unit: the value-holding base TCustomSelector,
// the knob and fader interaction model TCustomWheel (drag with a hidden
// cursor, pauses, stepping, wheel, touch, value smoothing and highlight
// fades), the vector base TBaseVectorWheel with its ruler, the text label
// TQuickLabel, and the process-wide hidden-cursor drag and control
// settings. GUI thread only.
#pragma once

#include <windows.h>

#include <vector>

#include "AllTools.h"
#include "QuickControlHooks.h"
#include "BtnFrames.h"
#include "QuickControls.h"

// ---------------------------------------------------------------------------
// Shared enumerations of knobs, faders and buttons.
enum THighVisibilityMode : Byte { HV_Off, HV_Always, HV_OnDown };
enum TFXWhen : Byte { FX_OnPress, FX_OnOver, FX_OnDemand };
enum TFXBlink : Byte { FX_NoBlink, FX_BlinkOnPress, FX_BlinkOnOver };

// A TColor (red low) as an opaque pixel (blue low).
TPixel OpaquePixel(TColor C);

// "No default value" and "no start value".
constexpr Int32 NoValue = 2147483647;

// ---------------------------------------------------------------------------
// The hidden-cursor drag: one endless pointer drag per process. Points are
// physical screen coordinates.
struct THiddenDrag {
    TPoint Start{NoValue, 0}; // Start.X = MaxInt: no drag runs
    TPoint Last{};
    Int32 DX = 0, DY = 0; // movement of the last read: (Last - cursor) x Multiplier
    TShiftState Shift = 0;
    Int32 Multiplier = 1; // 3 for touch and pen
    TRect Clip{}; // the warp area, inset by 32 pixels
    bool Running() const { return Start.X != NoValue; }
};
extern THiddenDrag HiddenDrag;
// The sideways movement of the current mouse drag, or the last value of a
// gesture.
extern Double DragAccumulator;

// False, and nothing else, while a drag runs.
bool BeginHiddenDrag(TControl* Control, TPoint ScreenPoint, TShiftState Shift);
// Reads the cursor into HiddenDrag.DX/DY and warps a mouse drag's cursor
// at the clip edges; False (and no movement) without a drag or when the
// cursor cannot be read or set.
bool ReadDragDelta();
// Puts a mouse drag's cursor back at its start and shows it; False when no
// drag runs.
bool EndHiddenDrag();

// "High Visibility" from the shared GUI settings; a missing value keeps the
// current setting.
void ReadHighVisibility();

void InitCommonQuickControls();
void FinalizeCommonQuickControls();

// ---------------------------------------------------------------------------
// A windowed quick control whose frame lies in its window's non-client
// area; the bevel shades follow the parent's background. Draws no client
// content itself.
class TQuickBorderedControl : public TExtraQuickCustomControl {
  public:
    explicit TQuickBorderedControl(TComponent* AOwner);
    void Dispatch(TMessage& Message) override;

    TQuickBorderStyle BorderStyle() const { return FBorderStyle; }
    Int32 BevelDepth() const { return FBevelDepth; }
    const TColorShades& BevelShades() const { return FBevelShades; }
    // A change takes effect through a new non-client computation of the
    // window (none for a composited control).
    void SetBorderStyle(TQuickBorderStyle Value);
    // Re-derives the shades from the parent's background and repaints.
    void SetBevelDepth(Int32 Value);
    // The client rectangle; descendants may narrow it to their content.
    virtual TRect& GetInnerRect(TRect& R);

    // The frame width on each side of a style (not scaled).
    static Int32 BorderInset(TQuickBorderStyle Style);

  protected:
    ~TQuickBorderedControl() override = default;
    void WMNCCalcSize(TMessage& Message);
    void WMNCPaint(TMessage& Message);

    TQuickBorderStyle FBorderStyle = bsNone;
    Int32 FBevelDepth = 86;
    TColorShades FBevelShades{};
};

// ---------------------------------------------------------------------------
// A graphic control holding one integer value in a range.
class TCustomSelector : public TQuickGraphicControl {
  public:
    explicit TCustomSelector(TComponent* AOwner);

    TNotifyEvent OnChange; // a notified change moved the value
    TNotifyEvent OnRelease; // a user gesture ended: the value is committed

    Int32 Min() const { return FMin; }
    Int32 Max() const { return FMax; }
    Int32 Value() const { return FValue; }
    Int32 DefaultValue() const { return FDefaultValue; }
    THighVisibilityMode HighVisibility() const { return FHighVisibility; }
    Double RangeInv() const { return FRangeInv; }
    void SetMin(Int32 V) { SetRange(0, V); }
    void SetMax(Int32 V) { SetRange(1, V); }
    // Code and loading never raise OnChange.
    void SetValue(Int32 V) { SetValueEx(V, false); }

    virtual void SetDefaultValue(Int32 Value);
    // Index 0 Min, else Max; answers Max - Min.
    virtual Int64 SetRange(Int32 Index, Int32 Value);
    virtual void SetHighVisibility(THighVisibilityMode Mode);
    // Clamps, stores and shows; OnChange only for a change with Notify.
    virtual void SetValueEx(Int32 Value, bool Notify) = 0;
    // Nothing without a default; else the default with notification, then
    // OnRelease.
    virtual void ResetToDefault();

  protected:
    ~TCustomSelector() override = default;

    Int32 FMin = 0, FMax = 0;
    Int32 FValue = 0;
    Int32 FDefaultValue = NoValue;
    THighVisibilityMode FHighVisibility = HV_OnDown;
    Double FRangeInv = 0;
};

// ---------------------------------------------------------------------------
using TWheelOptions = Cardinal;
enum : TWheelOptions {
    wwAutoSize = 1u << 0,
    wwCentered = 1u << 1,
    wwRight = 1u << 2,
    wwEndless = 1u << 3,
    wwPause = 1u << 4,
    wwRulerPauses = 1u << 5,
    wwRulerPauses_Small = 1u << 6,
    wwShowDisabled = 1u << 7,
    wwNoMouseRelocation = 1u << 8,
    wwSmoothing = 1u << 9,
    wwTweakSmoothing = 1u << 10,
    wwBorder = 1u << 11,
    wwNoPress = 1u << 12,
    wwIncMode = 1u << 13,
    wwSliderIncMode = 1u << 14,
    wwNeedRelease = 1u << 15,
    wwDelayedChange = 1u << 16,
    wwNoVisSmoothing = 1u << 17,
    wwInvalidateHandle = 1u << 18,
    wwKnobBeforeMask = 1u << 19,
    wwFixedMoveSpeed = 1u << 20,
    wwFlipOrientation = 1u << 21,
    wwNoRightClick = 1u << 22,
    wwBigLine = 1u << 23,
    wwShadow = 1u << 24,
};

// Glyph cursors of the stepping directions.
enum : TCursor { crStepLeft = 200, crStepRight = 201, crStepUp = 202, crStepDown = 203 };

// The knob and fader interaction model. Position units: a value V lies at
// (V - Min) x SlowMotionDiv x 16; a pixel of drag moves MoveSpeed x
// SlowMotionDiv units (MoveSpeed in fine mode); each pause holds for
// MoveSpeed x 20 x SlowMotionDiv units.
class TCustomWheel : public TCustomSelector {
  public:
    explicit TCustomWheel(TComponent* AOwner);
    void BeforeDestruction() override;
    void Dispatch(TMessage& Message) override;
    void Loaded() override;
    // The bounds grown by HotSideX and HotSideY: the hit and inc-mode area.
    void UpdateOutsideRect() override;
    void GetRect_Outside(TRect& Rect) override { Rect = FOutsideRect; }
    void ChangeScale(Int32 M, Int32 D) override;

    // ---- the value
    void SetDefaultValue(Int32 Value) override;
    Int64 SetRange(Int32 Index, Int32 Value) override;
    void SetValueEx(Int32 Value, bool Notify) override;
    // Wraps an endless value; without AllowSmooth the value is drawn at once.
    void SetValueFromDrag(Int64 V, bool Notify, bool AllowSmooth);
    Double ValueFraction() const { return (Double(FValue) - FMin) * FRangeInvW; }
    Double VisualPos() const { return FVisualPos; }
    bool IsAtPause() const;
    bool ShowsEnabled() const { return !(FOptions & wwShowDisabled); }
    bool IsSmallRange() const { return Int64(FMax) - FMin <= 32; }
    Int64 RangeTop() const { return Int64(FMax) + ((FOptions & wwEndless) ? 1 : 0); }
    Double ValueToPos(Int64 V) const { return Double(V - FMin) * FSlowMotionDiv * 16; }
    Double PauseZone() const { return Double(FMoveSpeed) * 20 * FSlowMotionDiv; }

    // ---- settings
    TWheelOptions Options() const { return FOptions; }
    void SetOptions(TWheelOptions Value);
    Int32 MoveSpeed() const { return FMoveSpeed; }
    void SetMoveSpeed(Int32 Value);
    Int32 SlowMotionDiv() const { return FSlowMotionDiv; }
    void SetSlowMotionDiv(Int32 Value);
    TMouseButton MouseButton() const { return FMouseButton; }
    void SetMouseButton(TMouseButton Value);
    Int32 HotSideX() const { return FHotSideX; }
    Int32 HotSideY() const { return FHotSideY; }
    void SetHotSideX(Int32 Value);
    void SetHotSideY(Int32 Value);
    TCustomWheel* LinkedWheel() const { return FLinkedWheel; }
    void SetLinkedWheel(TCustomWheel* Value);
    bool Vertical() const { return FVertical; }
    const std::vector<Int32>& Pauses() const { return FPauses; }
    TFXWhen FXWhen() const { return FFXWhen; }
    void SetFXWhen(TFXWhen Value) { FFXWhen = Value; }
    TFXBlink FXBlink() const { return FFXBlink; }
    void SetFXBlink(TFXBlink Value) { FFXBlink = Value; }
    Single FXLevel() const { return FFXLevel; }
    bool Pressed() const { return FPressed; }
    bool Hover() const { return FHover; }
    Int32 DragState() const { return FDragState; }
    Int32 RepeatDir() const { return FRepeatDir; }
    Int32 StartValue() const { return FStartValue; }

    // ---- interaction, in slot order
    virtual void BeginMove();
    virtual void MoveBy(Double Delta, TShiftState Shift);
    virtual void SetVisualPos(Double Pos);
    virtual Int32 GetPauseMarkState() { return 0; }
    virtual void RedrawValue() { Invalidate(); }
    virtual void SetPressed(bool Value);
    virtual Int32 GetRepeatInterval(bool First);
    virtual void RepeatStep(Int32& Interval);
    virtual Int32 GetIncStep(Int32 Coord);
    virtual void StepBy(Int32 Units);
    // Bit 0: a value was found; bit 1: go on with the press.
    virtual Int32 ValueFromPoint(Int32 X, Int32 Y, Int32& Value);
    virtual void SetPauses(const std::vector<Int32>& Values);
    // Touch dispatch of the framework, then the control's touch drag.
    void DoTouch() override;
    // Zoom, rotate and two-finger tap; Handled tells whether it was one.
    virtual void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled);

    void StepToPause(Int32 Dir);
    void UpdateVisual();
    void StopSmoothing();
    void StartFX(bool On);

    // ---- the mouse
    void MouseDown(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) override;
    void MouseMove(TShiftState Shift, Int32 X, Int32 Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) override;
    bool DoMouseWheel(TShiftState Shift, Int32 WheelDelta, TPoint MousePos) override;

  protected:
    ~TCustomWheel() override = default;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Ticks of the shared repeat timer and of the animation timer.
    void RepeatTick(TObject* Sender);
    void DelayedReleaseTick(TObject* Sender);
    void SmoothTick();
    void FXTick();
    void UpdateRepeatCursor();
    // The drag axis is vertical: FVertical, unless wwFlipOrientation.
    bool AxisVertical() const { return FVertical != ((FOptions & wwFlipOrientation) != 0); }
    Double TrueScale();

    TCustomWheel* FLinkedWheel = nullptr;
    Int32 FHotSideX = 0, FHotSideY = 0;
    std::vector<Int32> FPauses;
    Double FVisualPos = 0;
    Int32 FWheelMult = 2;
    Int32 FDragState = 0; // 0 idle, 1 drag, 2 inc-mode stepping, 3 extra-button stepping, -1 touch
    Int32 FRepeatDir = 0;
    Int32 FStartValue = NoValue;
    Single FFXLevel = 0;
    TCursor FSavedCursor = 0;
    Double FRangeInvW = 0;
    Double FDragPos = 0;
    Int32 FMoveSpeed = 32;
    bool FVertical = true;
    Word FSlowMotionDiv = 4;
    TWheelOptions FOptions = wwAutoSize;
    bool FAtPause = false;
    bool FPressed = false;
    bool FIgnorePauses = false;
    bool FHover = false;
    bool FFXOn = false;
    TFXWhen FFXWhen = FX_OnPress;
    TFXBlink FFXBlink = FX_NoBlink;
    TShiftState FFineShift = ssCtrl | ssRight;
    TMouseButton FMouseButton = mbLeft;
    bool FStepCursorShown = false;
    Single FTouchLastX = 0, FTouchLastY = 0;
};

// ---------------------------------------------------------------------------
using TVectorWheelOptions = Word;
enum : TVectorWheelOptions {
    vwPointerOnCap = 1u << 0,
    vwFillRuler = 1u << 1,
    vwReflection = 1u << 2,
    vwSnapRuler = 1u << 3,
    vwSnapHandle = 1u << 4,
    vwFillRail = 1u << 5,
    vwAutoRailColor = 1u << 6,
    vwAutoGearOutColor = 1u << 7,
    vwRaiseCap = 1u << 8,
    vwAltRulerPan = 1u << 9,
    vwPointerWithGearColor = 1u << 10,
};

struct TRulerStep {
    Single Pos; // 0..1 along the travel
    Single Len; // -1 big tick, +1 small tick, scaled by the shaping flags
};
static_assert(sizeof(TRulerStep) == 8);

// The base of the vector knob and fader: the vector options, a ruler whose
// ticks can become pauses, and the rail colours.
// C with each colour byte moved by K × its luminance / 2^24 (about K/256 of
// the luminance), saturating; alpha unchanged.
Cardinal ShiftByLuminance(Cardinal C, Int64 K);

class TBaseVectorWheel : public TCustomWheel {
  public:
    explicit TBaseVectorWheel(TComponent* AOwner);
    void Dispatch(TMessage& Message) override;
    void Resize() override;

    TVectorWheelOptions VectorOptions() const { return FVectorOptions; }
    void SetVectorOptions(TVectorWheelOptions Value);
    Int32 RulerBigSteps() const { return FRulerBigSteps; }
    Int32 RulerSmallSteps() const { return FRulerSmallSteps; }
    void SetRulerSteps(Int32 Index, Int32 Value);
    void SetRulerBigSteps(Int32 Value) { SetRulerSteps(0, Value); }
    void SetRulerSmallSteps(Int32 Value) { SetRulerSteps(1, Value); }
    TColor RailColor() const { return FRailColor; }
    TColor RailRingColor() const { return FRailRingColor; }
    bool IsRailColorStored() const { return !(FVectorOptions & vwAutoRailColor); }
    const std::vector<TRulerStep>& Ruler() const { return FRuler; }

    // Shape bit 0: ticks grow toward the end; bit 1: they shrink toward the
    // middle.
    void BuildRuler(Int32 Big, Int32 Small, Cardinal Shape);
    // Pauses from every tick whose Len lies below Threshold (0: big ticks,
    // 1000: all).
    void AddRulerPauses(Single Threshold);

    void SetPauses(const std::vector<Int32>& Values) override;
    virtual void SetRailColor(TColor Value);
    virtual void SetRailRingColor(TColor Value);
    virtual void UpdateRulerPauses();
    virtual void Randomize() = 0;
    virtual void UpdateLayout() {}

  protected:
    ~TBaseVectorWheel() override = default;
    void CMParentColorChanged(TMessage& Message);

    TVectorWheelOptions FVectorOptions = 0;
    Int32 FRulerBigSteps = 8;
    Int32 FRulerSmallSteps = 4;
    TColor FRailColor = 0;
    TColor FRailRingColor = 0;
    std::vector<TRulerStep> FRuler;
};

// ---------------------------------------------------------------------------
enum TQuickLabelStyle : Byte { QL_Square, QL_Rounded, QL_RoundedTop, QL_RoundedBottom, QL_RoundedSubtle };
enum TAlignment : Byte { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout : Byte { tlTop, tlCenter, tlBottom };

using TQuickLabelOptions = Word;
enum : TQuickLabelOptions {
    loAutoSize = 1u << 0,
    loAutoWidth = 1u << 1,
    loKeepInside = 1u << 2,
    loVCenter = 1u << 3,
    loVCenterUpper = 1u << 4,
    loWordWrap = 1u << 5,
    loEndEllipsis = 1u << 6,
    loPathEllipsis = 1u << 7,
    loTransparent = 1u << 8,
    loNoFlicker = 1u << 9,
    loNoClicks = 1u << 10,
    loShowDisabled = 1u << 11,
    loNoMoveUp = 1u << 12,
    loHCenter = 1u << 13,
};

// The text label: its caption drawn with its own quick font on an optional
// square or rounded background; the outside rectangle follows the text.
class TQuickLabel : public TQuickGraphicControl {
  public:
    explicit TQuickLabel(TComponent* AOwner);
    void Dispatch(TMessage& Message) override;
    void Loaded() override;
    void Paint() override;
    void GetRect_Outside(TRect& Rect) override { Rect = FOutsideRect; }
    void UpdateOutsideRect() override { UpdateTextRect(); }
    void ChangeScale(Int32 M, Int32 D) override;
    void Resize() override;

    TQuickLabelStyle Style() const { return FStyle; }
    void SetStyle(TQuickLabelStyle Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    TQuickLabelOptions Options() const { return FOptions; }
    void SetOptions(TQuickLabelOptions Value);
    Cardinal TextFlags() const { return FTextFlags; }
    TRect OutsideRect() const { return FOutsideRect; }

    void RefreshText();
    void FitToText();
    void UpdateTextRect();

    Int32 FTextOpacity = 272; // handed to the font engine unchanged
    Single FTextOffsetX = 0;

  protected:
    ~TQuickLabel() override = default;
    bool HasFontName() const { return FQuickFont && !FQuickFont->Name.empty(); }

    TQuickLabelStyle FStyle = QL_Square;
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
    TQuickLabelOptions FOptions = loAutoSize;
    Cardinal FTextFlags = 0x8000;
};

// ---------------------------------------------------------------------------
// Buttons.
enum TFXType : Byte { FX_None, FX_Blend, FX_Color, FX_HRasterBlend };
enum TPopupAlign : Byte { Popup_Right, Popup_Bottom, Popup_Normal, Popup_Left, Popup_Top };

using TTransBtnOptions = Cardinal;
enum : TTransBtnOptions {
    tbDirectClick = 1u << 0,
    tbNoRelease = 1u << 1,
    tbNoLostFocus = 1u << 2,
    tbShowPressed = 1u << 3,
    tbShowDisabled = 1u << 4,
    tbOnOver = 1u << 5,
    tbHasDownGlyph = 1u << 6,
    tbHasDisabledGlyph = 1u << 7,
    tbHasOnOverGlyph = 1u << 8,
    tbAutoOnOverGlyph = 1u << 9,
    tbAutoDisabledGlyph = 1u << 10,
    tbAutoSize = 1u << 11,
    tbBorder = 1u << 12,
    tbFocusParent = 1u << 13,
    tbTransparent = 1u << 14,
    tbOwnPopupProp = 1u << 15,
    tbFlatCornersOnPopup = 1u << 16,
    tbHiddenAnim = 1u << 17,
    tbDownArrow = 1u << 18,
    tbHighlight = 1u << 19,
    tbCanEdit = 1u << 20,
    tbSplitList = 1u << 21,
    tbGlyphFromValue = 1u << 22,
    tbNoText = 1u << 23,
    tbLeftPopupAlign = 1u << 24,
    tbTextFillWidth = 1u << 25,
    tbTextCenterUpper = 1u << 26,
    tbTextCenterGlyph = 1u << 27,
    tbTextMidEllipsis = 1u << 28,
    tbNoAutoMargins = 1u << 29,
    tbTrashGlyph = 1u << 30,
    tbLightenCaption = 1u << 31,
};
using TTransBtnOptions2 = Byte;
enum : TTransBtnOptions2 { tbStayDown = 1u << 0, tbSorted = 1u << 1, tbNoTree = 1u << 2, tbKeepStateOnPopup = 1u << 3 };

using TBeforePopup = TMethod<void(TObject* Sender, TPoint& P)>;
using TOnVectorDigiGetText = TMethod<void(TObject* Sender, Int32 ThisValue, String& ThisText)>;

constexpr Int32 FXFull = 12288;

// The vector-drawn frame styles, FS_VectorTransparent and later.
bool IsVectorStyle(Byte Style);

// The one button class: Down, press and click rules, hover, the popup menu
// at an edge, and the highlight (FX) level on the shared animation timer.
class TCustomQuickBtn : public TCustomSelector {
  public:
    explicit TCustomQuickBtn(TComponent* AOwner);
    void BeforeDestruction() override;
    void Dispatch(TMessage& Message) override;
    void Loaded() override;

    TNotifyEvent OnPaint;
    TNotifyEvent OnPaintCaption;
    TBeforePopup BeforePopup;
    TOnVectorDigiGetText OnGetText;

    // ---- Down and value
    bool Down() const { return FDown; }
    virtual void SetDown(bool Value);
    void SetDownAndClick(bool Value, bool DoClick);
    void SetDownInstant(bool Value);
    void SetValueEx(Int32 Value, bool Notify) override { SetDownAndClick(Value > 0, Notify); }
    void SetHighVisibility(THighVisibilityMode Mode) override;

    // ---- settings
    TTransBtnOptions Options() const { return FOptions; }
    void SetOptions(TTransBtnOptions Value);
    TTransBtnOptions2 Options2() const { return FOptions2; }
    void SetOptions2(TTransBtnOptions2 Value) { FOptions2 = Value; }
    bool StayDown() const { return FOptions2 & tbStayDown; }
    void SetStayDown(bool V) { FOptions2 = V ? (FOptions2 | tbStayDown) : (FOptions2 & ~tbStayDown); }
    TFXType FXType() const { return FFXType; }
    void SetFXType(TFXType Value);
    TFXWhen FXWhen() const { return FFXWhen; }
    void SetFXWhen(TFXWhen V) { FFXWhen = V; }
    TFXBlink FXBlink() const { return FFXBlink; }
    void SetFXBlink(TFXBlink V) { FFXBlink = V; }
    Word FXAttack() const { return FFXAttack; }
    Word FXRelease() const { return FFXRelease; }
    // Speeds outside 1..12288 are brought into it.
    void SetFXAttack(Int32 V);
    void SetFXRelease(Int32 V);
    TPopupAlign PopupAlign() const { return FPopupAlign; }
    void SetPopupAlign(TPopupAlign V) { FPopupAlign = V; }
    TMouseButton PopupButton() const { return FPopupButton; }
    void SetPopupButton(TMouseButton V) { FPopupButton = V; }
    Byte AccelKey() const { return FAccelKey; }
    void SetAccelKey(Byte V) { FAccelKey = V; }
    Byte Style() const { return FStyle; }
    void SetStyle(Byte Value);
    Int32 Spacing() const { return FSpacing; }
    void SetSpacing(Int32 V);
    TColor ExtraColor() const { return FExtraColor; }
    void SetExtraColor(TColor V);
    // Corners in the order top-left, top-right, bottom-right, bottom-left.
    Byte Corner(Int32 I) const { return FCorners[I & 3]; }
    void SetCorner(Int32 I, Byte Style);
    void SetAllCorners(Byte Style);
    Word BorderStyleEx() const { return FBorderStyleEx; }
    void SetBorderStyleEx(Word V) { FBorderStyleEx = V; Invalidate(); }

    // ---- state
    Int32 FXLevel() const { return FFXLevel; }
    bool FXTarget() const { return FFXTarget; }
    bool FXPulsing() const { return FFXPulsing; }
    Single GetFXLevel() const { return Single(FFXLevel) / FXFull; }
    Single ArrowBump() const { return FArrowBump; }
    Single Flash() const { return FFlash; }
    bool Hover() const { return FHover; }
    Byte PressState() const { return FPressState; }
    const TColorShades& ColorShades() const { return FColorShades; }

    // ---- the glyph strip's frame layout
    Int32 GlyphWidth() const { return FGlyphWidth; }
    Int32 GlyphHeight() const { return FGlyphHeight; }
    Int32 DownGlyphOffset() const { return FDownGlyphOffset; }
    Int32 DisabledGlyphOffset() const { return FDisabledGlyphOffset; }
    Int32 OverGlyphOffset() const { return FOverGlyphOffset; }
    void SetGlyphSize(Int32 FrameWidth, Int32 FrameHeight, Int32 StripDPI);
    virtual void GlyphChanged();

    // ---- behaviour
    void UpdateHover(bool Want);
    void StartFX(bool Target, bool Pulse);
    void PulseFX(bool Target) { StartFX(Target, true); }
    void RestartFX();
    void StartArrowBump();
    void ShowPopupMenu(bool AtCursor);
    void DoPopup(TPopupMenu* Menu, TPopupAlign Align, Cardinal Flags);
    void PopupMenuAt(TPopupMenu* Menu, TPoint P, TMouseButton Button);
    // The menu that the context-menu path opens: only with Popup_Normal.
    TPopupMenu* GetPopupMenu() const { return FPopupAlign == Popup_Normal ? PopupMenu() : nullptr; }
    Int32 GetBorderWidth() const;
    // Start and extent of the popup side, in client pixels.
    void GetPopupSpan(TPopupAlign Align, Int32& Start, Int32& Extent) const;
    Int32 GetCaptionWidth();

    void MouseDown(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) override;
    void MouseMove(TShiftState Shift, Int32 X, Int32 Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) override;
    void DoContextPopup(TPoint MousePos, bool& Handled) override;
    void DoTouch() override;

    // ---- painting
    void Paint() override;
    void PaintButton(const TRect& R);
    virtual void PaintGlyph(const TRect& R);
    // Content is replaced by the measured text rectangle.
    void PaintCaption(Double (&Content)[4], const TRect& GlyphRect, Cardinal TextColor);
    TRect GetGlyphRect(const TRect& Content) const;
    TPoint GetPressedShift() const;
    void GetFrameParams(const TRect& R, TBtnFrameParams& P);
    Byte TextAlign() const { return FTextAlign; }
    void SetTextAlign(Byte V);
    Int32 ILIndex() const { return FILIndex; }
    void SetILIndex(Int32 V);
    // The strip; created empty and owned on first use.
    TDIBmp* Glyph();
    bool HasGlyph() const { return FGlyph && !FGlyph->GetEmpty(); }

  protected:
    ~TCustomQuickBtn() override = default;
    TDIBmp* FGlyph = nullptr;
    void FXTick();
    void CMDialogChar(TMessage& M);
    // Value := Down, and the caption from OnGetText.
    void ApplyDownValue();

    Int32 FSpacing = 2;
    TColor FExtraColor = 0;
    Int32 FGlyphWidth = 0, FGlyphHeight = 0;
    Int32 FILIndex = 0;
    Int32 FDownGlyphOffset = 0, FDisabledGlyphOffset = 0, FOverGlyphOffset = 0;
    Single FArrowBump = 0, FFlash = 0;
    Word FFXAttack = 85, FFXRelease = 64;
    Int32 FFXLevel = 0;
    bool FFXTarget = false;
    TFXType FFXType = FX_None;
    TFXWhen FFXWhen = FX_OnPress;
    TFXBlink FFXBlink = FX_NoBlink;
    Byte FCorners[4] = {0, 0, 0, 0};
    Byte FStyle = 0;
    Byte FTextAlign = 0;
    TTransBtnOptions FOptions = tbHasDownGlyph | tbAutoSize;
    TTransBtnOptions2 FOptions2 = tbStayDown;
    Word FBorderStyleEx = 0;
    Byte FPressState = 2;
    bool FDown = false;
    Byte FAccelKey = 255;
    bool FHover = false;
    bool FFXPulsing = false;
    bool FOutsideFrozen = false;
    TPopupAlign FPopupAlign = Popup_Right;
    TMouseButton FPopupButton = mbRight;
    TColorShades FColorShades{};
};

// The push and toggle button.
class TQuickBtn : public TCustomQuickBtn {
  public:
    using TCustomQuickBtn::TCustomQuickBtn;
    void SetDown(bool Value) override;

  protected:
    ~TQuickBtn() override = default;
};

// A check box whose check is the glyph.
class TQuickCheckBox : public TCustomQuickBtn {
  public:
    explicit TQuickCheckBox(TComponent* AOwner);
    bool Checked() const { return FDown; }
    void SetChecked(bool Value) { SetDown(Value); }
    void SetDown(bool Value) override;

  protected:
    ~TQuickCheckBox() override = default;
};

// The looks of a vector check.
enum TVectorCheckBoxCheckStyle : Byte {
    VCS_RoundLed,
    VCS_RoundLed2,
    VCS_Flat,
    VCS_FlatRound,
    VCS_RectangleLed,
    VCS_RectangleLedVert,
    VCS_Tovrel,
    VCS_RoundLed3
};

// A check box whose check is drawn with vector shapes in the glyph place.
class TVectorCheckBox : public TQuickCheckBox {
  public:
    explicit TVectorCheckBox(TComponent* AOwner);
    void Loaded() override;
    void ChangeScale(Int32 M, Int32 D) override;
    void UpdateOutsideRect() override;
    void GetRect_Outside(TRect& Rect) override { Rect = FOutsideRect; }

    Int32 CheckSize() const { return FCheckSize; }
    void SetCheckSize(Int32 V) { FCheckSize = V; }
    TVectorCheckBoxCheckStyle CheckStyle() const { return FCheckStyle; }
    void SetCheckStyle(TVectorCheckBoxCheckStyle V);
    TColor CheckOffColor() const { return FCheckOffColor; }
    void SetCheckOffColor(TColor V) { FCheckOffColor = V; Invalidate(); }
    TColor CheckOnColor() const { return FCheckOnColor; }
    void SetCheckOnColor(TColor V) { FCheckOnColor = V; Invalidate(); }
    TColor CheckGlossColor() const { return FCheckGlossColor; }
    void SetCheckGlossColor(TColor V) { FCheckGlossColor = V; Invalidate(); }

    // The check side from CheckSize, or from the font and the height.
    void UpdateCheckSize();
    void PaintGlyph(const TRect& R) override { PaintCheck(R); }
    void PaintCheck(const TRect& R);

  protected:
    ~TVectorCheckBox() override = default;
    void UpdateRoom();
    Int32 FCheckSize = 0;
    TVectorCheckBoxCheckStyle FCheckStyle = VCS_RoundLed;
    TColor FCheckOffColor = 0x4B4841;
    TColor FCheckOnColor = 0x2850E8;
    TColor FCheckGlossColor = 0xE0FFFF;
};

// The window commands of the caption buttons of the library's borderless
// forms. The "none" command is the shortcut constant scNone (0), whose name
// it shares.
enum TSysCommand : Byte { scSystemMenu = 1, scMinimize, scMaximize, scCaptionize, scHelp, scClose, scModalOk };

class TSysBtn : public TQuickBtn {
  public:
    explicit TSysBtn(TComponent* AOwner);
    TSysCommand SysCommand() const { return FSysCommand; }
    void SetSysCommand(TSysCommand Value);
    void DoSysCommand();
    void Click() override;
    void DblClick() override;
    // A second left press of a double click raises DblClick: the platform
    // does so only for controls with click events, which buttons drop.
    void MouseDown(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) override;

  protected:
    ~TSysBtn() override = default;
    TSysCommand FSysCommand = scSystemMenu;
};
