// The vector-painted container: a windowed quick control with a flat or
// two-colour background at an opacity, an optional border and focus ring,
// a caption bar with a slanted end that can collapse the panel to itself,
// and two built-in scroll bars that scroll its children. GUI thread only;
// the collapse, focus and scroll animations run on the shared animation
// timer.
#pragma once

#include "CommonQuickControls.h"

class TNumBar;
class TQuickScrollBoxScroller;

using TQuickScrollBoxOptions = Cardinal;
enum : TQuickScrollBoxOptions {
    // With this set, ScrollerChanged moves the child controls along with the content. Without it
    // they stay put, and a child other than the bars makes the scroll use the repainting mode.
    sbScrollChildren = 0x1,
    sbInvalidate = 0x2,
    sbPan = 0x4,
    // UpdateAutoExtent derives the horizontal extent from the right edges of the visible children,
    // and sbAutoVMax does the same with their bottom edges.
    sbAutoHMax = 0x8,
    sbAutoVMax = 0x10,
    sbPages = 0x20,
    // UpdateScrollers reads this only together with sbPages.
    sbEndless = 0x40,
    sbElastic = 0x80,
    sbInertia = 0x100,
    sbCollapsible = 0x200,
    sbCollapseArrowOnly = 0x400,
    sbCollapseNoMoveChildren = 0x800,
    sbCollapseNoHideChildren = 0x1000, // kept for stored settings; nothing reads it
    sbFullCaption = 0x2000,
    // UpdateScrollers writes the space taken by the bars into Padding, so aligned children keep
    // clear of them.
    sbAutoPadding = 0x4000,
    sbFormSizer = 0x8000,
    sbCaptionParentCol = 0x10000,
    sbParentAlpha = 0x20000,
    sbParentAlphaAlt = 0x40000,
    sbSolidBorder = 0x80000,
    sbForwardKeys = 0x100000,
    // Places the horizontal bar right under the caption and the vertical one at the left edge. The
    // scroll ranges do not change with it.
    sbReversedPosition = 0x200000,
};

enum TVectorPanelStyle : Byte { psDefault, psSober, psSoberFocus, psNoPaint, psPaintBg };


using TOnAdjustScroller = TMethod<void(TObject* Sender, TNumBar* Scroller)>;

// The glyph cursor over the collapse arrow.
constexpr TCursor crCollapseArrow = 207;

// The per-axis arrays use index 0 for horizontal and 1 for vertical. FMax decides whether a bar
// exists, the bar holds the target position, and FPos holds the offset currently applied to the
// content.
class TCustomVectorPanel : public TExtraQuickCustomControl {
  public:
    explicit TCustomVectorPanel(TComponent* AOwner);
    void AfterConstruction() override;
    void BeforeDestruction() override;
    void Dispatch(TMessage& Message) override;
    void WndProc(TMessage& Message) override;
    void Loaded() override;
    bool CanAutoSize(Int32& NewWidth, Int32& NewHeight) override;
    void Paint() override;
    void GetRect_Opacity(TRect& Rect) override;
    void GetRect_Outside(TRect& Rect) override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    TColor GetBackColor() override;
    void DisabledFadeStep() override;
    void ChangeScale(Int32 M, Int32 D) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) override;
    void MouseMove(TShiftState Shift, Int32 X, Int32 Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) override;
    bool DoMouseWheel(TShiftState Shift, Int32 WheelDelta, TPoint MousePos) override;
    void Resize() override;

    // ---- new virtual operations, in slot order
    virtual void GetContentRect(TRect& R);
    virtual void UpdateCaptionRect();

    // ---- look
    const TRect& CaptionRect() const { return FCaptionRect; }
    TVectorPanelStyle Style() const { return FStyle; }
    void SetStyle(TVectorPanelStyle Value);
    TQuickBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TQuickBorderStyle Value);
    Int32 Alpha() const { return FAlpha; }
    void SetAlpha(Int32 Value);
    TColor GradColor() const { return FGradColor; }
    void SetGradColor(TColor Value);
    Int32 TextLeft() const { return FTextLeft; }
    void SetTextLeft(Int32 Value);
    Int32 CaptionHeight() const { return FCaptionHeight; }
    void SetCaptionHeight(Int32 Value);
    Int32 CaptionDarken() const { return FCaptionDarken; }
    void SetCaptionDarken(Int32 Value);
    Int32 BorderDarken() const { return FBorderDarken; }
    void SetBorderDarken(Int32 Value);
    TColor FocusRingColor() const { return FFocusRingColor; }
    void SetFocusRingColor(TColor Value);
    TQuickScrollBoxOptions ScrollOptions() const { return FScrollOptions; }
    void SetScrollOptions(TQuickScrollBoxOptions Value);
    // The effective colours, red in the low byte, with alpha.
    Cardinal EffectiveBackColor() const { return FBackColor; }
    Cardinal EffectiveGradColor() const { return FEffGradColor; }
    Cardinal CaptionColor() const { return FCaptionColor; }
    Int32 OutsideMargin() const { return FOutsideMargin; }
    Single FocusLevel() const { return FFocusLevel; }
    void UpdateColors();
    void UpdateOutsideMargin();

    // ---- collapse
    bool Collapsed() const { return FCollapsed; }
    void SetCollapsed(bool Value);
    Single CollapsePos() const { return FCollapsePos; }
    Int32 ExpandedHeight() const { return FExpandedHeight; }
    bool IsOverCollapseArrow(Int32 X, Int32 Y);
    bool IsOverSizeGrip(Int32 X, Int32 Y);

    // ---- scrolling
    TQuickScrollBoxScroller* Scroller(Int32 Axis) const { return FScrollers[Axis & 1]; }
    Int32 HScrollerSize() const { return FScrollerSize[0]; }
    Int32 VScrollerSize() const { return FScrollerSize[1]; }
    Int32 HPos() const { return FPos[0]; }
    Int32 VPos() const { return FPos[1]; }
    Int32 HMax() const { return FMax[0]; }
    Int32 VMax() const { return FMax[1]; }
    bool Panning() const { return FPanState == 1; }
    TColor ScrollerColor() const { return FScrollerColor; }
    Byte ScrollerBtnStyle() const { return FScrollerBtnStyle; }
    // A TQuickScrollerStyle.
    Byte ScrollerStyle() const { return FScrollerStyle; }
    // Called for each existing bar at every UpdateScrollers run, after its range, bounds,
    // visibility and step sizes are set. A handler can therefore override them, and sbAutoPadding
    // then uses the resulting bounds.
    TOnAdjustScroller OnAdjustScroller;

  protected:
    ~TCustomVectorPanel() override = default;
    void CollapseAnimTick();
    void FocusAnimTick();
    void ApplyCollapse(Single OldPos);
    void PaintCaptionBar(TDIB* D, Cardinal Border, bool HasBorder);
    void CMTextChanged(TMessage& Message);
    void WMSetFocus(TMessage& Message);
    void WMKillFocus(TMessage& Message);
    void WMTouchHitTesting(TMessage& Message);
    Int32 Thin();
    Single ThinF();
    Int32 LineW();

    TRect FCaptionRect{};
    // Created by UpdateScroller when an extent becomes zero or more and freed when it turns
    // negative.
    TQuickScrollBoxScroller* FScrollers[2] = {nullptr, nullptr};
    // Height of the horizontal bar and width of the vertical one. A value of zero or less hides
    // the bar, but its range stays, so CanScroll can still be true.
    Int32 FScrollerSize[2] = {17, 17};
    // Follows the displayed position, so it trails the bar's target during a smooth scroll. Child
    // coordinates are already shifted by it when sbScrollChildren is set.
    Int32 FPos[2] = {0, 0};
    // The content's extent in panel coordinates, not the bar's range. An extent of 500 with the
    // visible area ending at 300 gives a range of 200, and -1 means no bar.
    Int32 FMax[2] = {-1, -1};
    Int32 FTextLeft = 3;
    Int32 FCaptionHeight = 0;
    Int32 FExpandedHeight = 0;
    Int32 FOutsideMargin = 0;
    Single FFocusLevel = 0;
    Single FCollapsePos = 0;
    Int32 FAlpha = 256;
    TColor FScrollerColor = clNone;
    TColor FFocusRingColor = clNone;
    TColor FGradColor = clNone;
    Cardinal FBackColor = 0;
    Cardinal FEffGradColor = 0;
    Cardinal FCaptionColor = 0;
    Int32 FCaptionDarken = -23;
    Int32 FBorderDarken = 60;
    TCursor FSavedCursor = 0;
    TQuickScrollBoxOptions FScrollOptions = sbScrollChildren;
    bool FCollapsed = false;
    // Any style but the two transparent ones makes UpdateScrollers push the bars outward by one
    // line width over an existing border.
    Byte FScrollerBtnStyle = FS_VectorTransparent;
    Byte FScrollerStyle = 1; // ssSimple
    TQuickBorderStyle FBorderStyle = bsSingle;
    TVectorPanelStyle FStyle = psDefault;
    // Pointer position plus scroll position at the press. Subtracting a later pointer position
    // gives the scroll position that keeps the grabbed point under the pointer.
    TPoint FPanStart{};
    // 0 when idle and 1 while the middle button pans. StartPan refuses to begin unless this is 0.
    Int32 FPanState = 0;
    bool FSettingCursor = false;
    bool FHasFocus = false;
};

// The published panel.
class TVectorPanel : public TCustomVectorPanel {
  public:
    using TCustomVectorPanel::TCustomVectorPanel;

  protected:
    ~TVectorPanel() override = default;
};
