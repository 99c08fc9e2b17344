// The quick control model: windowless and windowed controls that their paint
// root composites, in z-order and each at its paint alpha, into one pooled
// bitmap of the update box. The free routines read and write the quick flags,
// metrics and alpha, keep the quick capture, find the paint root and
// invalidate through it; the quick canvas carries the paint list that the
// compositor builds front to back. GUI thread only.
#pragma once

#include <windows.h>

#include "Classes.h"
#include "Controls.h"
#include "DIB.h"
#include "QuickDispMetrics.h"
#include "QuickFont.h"
#include "QuickLists.h"

class TQuickPaintList;
class TQuickControlCanvasEx;
class TQuickGraphicControl;
class TQuickWinControl;
class TQuickCustomControl;

// ---------------------------------------------------------------------------
// Quick flags: one 32-bit word per control, copied into its quick canvas.
using TQuickFlags = Cardinal;
enum : TQuickFlags {
    qfBuffered = 0x0001, // painted into a scratch bitmap of the update area (NoFlicker)
    qfPaintPerRect = 0x0002, // one Paint per rectangle of a complex clip
    qfNoDC = 0x0004, // the canvas gets no device context while painting
    qfTransparent = 0x0008,
    qfPaintRoot = 0x0010,
    qfNoPaint = 0x0020, // paints nothing itself
    qfForeground = 0x0040, // painted a second time over its children
    qfEraseBkgnd = 0x0080,
    qfDesignHitTest = 0x0100,
    qfHitTest = 0x0200, // takes the mouse (Solid)
    qfTouch = 0x0400,
    qfPreciseHitTest = 0x0800,
    qfNoScroll = 0x1000,
    qfHotMargins = 0x2000,
};

// What every class with quick flags offers: the quick controls and the
// borderless form. SetControlQuickFlags goes through ApplyQuickFlags, which
// calls the class's own setter.
class IQuickFlagged {
  public:
    virtual TQuickFlags QuickFlags() const = 0;
    virtual void ApplyQuickFlags(TQuickFlags Flags) = 0;

  protected:
    ~IQuickFlagged() = default;
};

// The WM_PAINT record of the quick model: a device context in WParam and,
// from the compositor, the target bitmap in LParam.
inline NativeInt PaintTargetParam(TDIB* Target) { return reinterpret_cast<NativeInt>(Target); }

// The rectangle Invalidate hands on: larger than any control.
constexpr TRect HugeRect{-2147483647, -2147483647, 2147483647, 2147483647};

// ---------------------------------------------------------------------------
// Touch hit testing and gestures, bound from user32 on first use; a missing
// entry stays nil and its caller falls back. Tests may replace the pointers
// after BindQuickTouchFunctions.
struct TQuickTouchFunctions {
    decltype(&::RegisterTouchHitTestingWindow) RegisterTouchHitTestingWindow = nullptr;
    decltype(&::SetGestureConfig) SetGestureConfig = nullptr;
    decltype(&::EvaluateProximityToRect) EvaluateProximityToRect = nullptr;
    decltype(&::PackTouchHitTestingProximityEvaluation) PackTouchHitTestingProximityEvaluation = nullptr;
    decltype(&::GetGestureInfo) GetGestureInfo = nullptr;
    decltype(&::CloseGestureInfoHandle) CloseGestureInfoHandle = nullptr;
    bool Bound = false;
};
TQuickTouchFunctions& BindQuickTouchFunctions();

// ---------------------------------------------------------------------------
// The paint list: items front to back (the first is the top-most).
enum : Cardinal {
    piWindowless = 0,
    piComposited = 1, // a composited windowed child, painted through its own list
    piOwner = 2, // the owner's own painting, back-most
    piForeground = 14, // the owner's foreground pass, front-most
};

struct TQuickPaintItem {
    TControl* Control;
    Int32 X, Y; // the control's top-left corner in the owner's coordinates
    TRect VisibleRect; // bounding box of the visible part, owner's coordinates
    HRGN VisibleRgn; // the visible part when not one rectangle; owned
    Cardinal Flags;
};

class TQuickPaintList : public TBufList {
  public:
    TQuickPaintList() : TBufList(sizeof(TQuickPaintItem), true) {}
    void BeforeDestruction() override;

    Word State = 0; // 1 up to date, 0 stale
    Word LockCount = 0;
    HRGN BaseClip = nullptr; // a root's paintable area; nil for all of it

    TQuickPaintItem* Item(Int32 Index) const { return static_cast<TQuickPaintItem*>(GetItem(Index)); }
    void ClearItems();
    // Adds the control's visible part of Rect in R and takes its opaque part
    // out of R; T is a scratch region.
    void AddItem(TControl* Control, TPoint Origin, const TRect& Rect, HRGN R, HRGN T, Cardinal Flags);
    // The part of Rect (owner's coordinates) that the list shows of Control:
    // 1 with Rect emptied when nothing, 0 with Rect clipped when a plain
    // rectangle, else a new region (the caller's) with Rect its box.
    HRGN ClipToItem(TControl* Control, TRect& Rect);

  protected:
    ~TQuickPaintList() override = default;
};

// The result of ClipToItem that means "nothing visible".
inline HRGN const ClipNothing = reinterpret_cast<HRGN>(1);

// ---------------------------------------------------------------------------
class TQuickControlCanvasEx : public TControlCanvas {
  public:
    TQuickControlCanvasEx();
    void BeforeDestruction() override;
    void SetControl(TControl* AControl) override;

    TDIB* DIB = nullptr; // the bitmap painted into; nil outside painting
    TQuickFlags QuickFlags = 0;
    TDispMetrics* DispMetrics;
    Byte PaintPass = 0; // bit 0: the foreground pass

    TQuickPaintList* PaintList();
    bool HasPaintList() const { return FPaintList != nullptr; }
    void FreeUnusedResources() { TCanvas::FreeUnusedResources(); }

  protected:
    ~TQuickControlCanvasEx() override = default;

  private:
    TQuickPaintList* FPaintList = nullptr;
};

// The control's quick canvas, nil for other canvases.
TQuickControlCanvasEx* QuickCanvasOf(TControl* Control);

// ---------------------------------------------------------------------------
// Flags, metrics and alpha
TQuickFlags GetQuickFlags(TControl* Control);
void SetControlQuickFlags(TControl* Control, TQuickFlags Flags);
bool IsPaintRoot(TControl* Control);
bool IsComposited(TControl* Control);
TDispMetrics* GetDispMetrics(TControl* Control);
void SetDispMetrics(TControl* Control, TDispMetrics* Metrics);
void AdoptMainDispMetrics(TWinControl* Form);
void AdoptPopupDispMetrics(TWinControl* Form);
void SetPaintAlpha(TControl* Control, Int32 Alpha);
// 0xFF000000 (a marker, not a colour) without a parent.
TColor GetParentBackColor(TControl* Control);
TRect GetLocalRect(TControl* Control);
void InstallQuickCanvas(TControl* Control);

// Capture, hit tests and input
void SetQuickCapture(TControl* Control);
void ReleaseQuickCapture(TControl* Control);
bool GetQuickDragKind(TControl* Control, TShiftState Shift);
TShiftState GetMouseShiftState();
bool IsTouchHitTarget(TControl* Control);
bool IsMovedByScroll(TControl* Control);
bool IsPaintSuppressed(TControl* Control);
bool IsWindowHidden(TWinControl* Control);
TPoint MapControlPoint(TControl* Target, TControl* Source, TPoint P);
void CallWMContextMenu(TControl* Control, const TMessage& Message);
void ForwardGesture(TCustomForm* Form, TControl* Source, const TGestureEventInfo& EventInfo, bool& Handled);
void DoMouseWheelMessage(TControl* Control, TMessage& Message);
void ForwardMouseWheel(TControl* Control, TMessage& Message, bool AsControlMessage);
void SetBoundsKeepAnchors(TControl* Control, Int32 ALeft, Int32 ATop, Int32 AWidth, Int32 AHeight);

// Paint root, invalidation and painting into a bitmap
TControl* FindPaintRoot(TControl* Control, TPoint* Offset = nullptr);
TControl* FindParentPaintRoot(TControl* Control, TPoint* Offset = nullptr);
void InvalidateQuick(TControl* Control);
void InvalidateChildRect(TWinControl* Parent, TControl* Child, const TRect& Rect);
void ClipToVisiblePart(TWinControl* Control, TRect& Rect);
void PaintControlToDIB(TControl* Control, TDIBmp* Bitmap, Int32 X, Int32 Y);
void PaintHostToDIB(TControl* Control, TDIB* Bitmap, Int32 X, Int32 Y);

// Region helpers of the compositor
HRGN GetDCClipRegion(HDC DC, TPoint Origin, bool System);
// The region's data in memory the caller frees (std::free); nil when it
// cannot be read.
RGNDATA* GetRegionRects(HRGN Region);

// ---------------------------------------------------------------------------
// Paint list maintenance and painting
void InvalidatePaintList(TControl* Control);
void InvalidateParentPaintList(TControl* Control);
void LockPaintList(TWinControl* Control);
void UnlockPaintList(TWinControl* Control);
void EnsurePaintList(TControl* Control);
bool EnsurePaintListUnlocked(TControl* Control);
void RebuildPaintList(TWinControl* Control);
void ClearChildPaintLists(TWinControl* Control);
void SetPaintRoot(TWinControl* Control, bool Value);
void BuildPaintList(TWinControl* W, HRGN B, HRGN R, const TRect& Bound);
void PaintQuickItem(TControl* Control, Cardinal ItemFlags);
// The WM_PAINT handler of the windowed quick controls.
void PaintQuickRoot(TWinControl* W, TMessage& Message);

// ---------------------------------------------------------------------------
// The control that took the last right-button press; a context menu opens
// only on it.
extern TControl* ContextMenuControl;

// The windowless quick control.
class TQuickGraphicControl : public TControl, public IQuickFlagged {
  public:
    explicit TQuickGraphicControl(TComponent* AOwner);
    void BeforeDestruction() override;

    TQuickFlags QuickFlags() const override { return FQuickFlags; }
    void ApplyQuickFlags(TQuickFlags Flags) override { SetQuickFlags(Flags); }
    TQuickControlCanvasEx* Canvas() const { return static_cast<TQuickControlCanvasEx*>(FCanvas); }

    void Dispatch(TMessage& Message) override;
    void Loaded() override;
    void SetZOrderPosition(Int32 Position) override;
    TRect GetClientRect() override { return FOutsideRect; }
    void RequestAlign() override;
    void Invalidate() override;
    void SetBounds(Int32 ALeft, Int32 ATop, Int32 AWidth, Int32 AHeight) override;
    void Paint() override {}
    void ChangeScale(Int32 M, Int32 D) override;

    virtual void UpdateOutsideRect();
    virtual void SetQuickFont(TQuickFont* Font);
    virtual void DisabledFadeStep();

    // ---- flags
    void SetQuickFlags(TQuickFlags Flags);
    bool GetTransparent() const { return FQuickFlags & qfTransparent; }
    void SetTransparent(bool Value);
    bool GetSolid() const { return FQuickFlags & qfHitTest; }
    void SetSolid(bool Value);
    bool GetNoScroll() const { return FQuickFlags & qfNoScroll; }
    void SetNoScroll(bool Value);
    bool GetPreciseHitTest() const { return FQuickFlags & qfPreciseHitTest; }
    void SetPreciseHitTest(bool Value);
    bool GetHotMargins() const { return FQuickFlags & qfHotMargins; }
    void SetHotMargins(bool Value);
    bool GetShowDisabled() const { return FDisabledLevel > 0; }
    void SetShowDisabled(bool Value);
    Single DisabledLevel() const { return FDisabledLevel; }

    // ---- font
    TQuickFont* QuickFont() const { return FQuickFont; }
    void CreateQuickFont();
    bool IsQuickFontStored();
    void QuickFontChanged(TObject* Sender);

    // Invalidates a part of the control (its own coordinates) through the
    // parent's paint list.
    void InvalidateRect(const TRect& Rect);

  protected:
    ~TQuickGraphicControl() override = default;
    // After the outside rectangle changed from Old: repaints the old and the
    // new area and has the parent's paint list rebuilt.
    void OutsideRectChanged(const TRect& Old);
    void WMPaint(TMessage& Message);
    void WMRButtonDown(TMessage& Message);
    void WMContextMenu(TMessage& Message);
    void CMHitTest(TMessage& Message);
    void CMDesignHitTest(TMessage& Message);
    void CMParentFontChanged(TMessage& Message);
    void CMCursorChanged(TMessage& Message);
    void CMParentTabletOptionsChanged(TMessage& Message);

    TQuickFlags FQuickFlags = qfHitTest | qfTouch;
    Single FDisabledLevel = 0;
    TRect FOutsideRect{};
    TQuickFont* FQuickFont = nullptr;
};

// ---------------------------------------------------------------------------
// Windowed quick controls.
using TOnDropFilesEvent = TMethod<void(TStringList* FileList, TPoint DropPoint)>;

class TQuickWinControl : public TWinControl, public IQuickFlagged {
  public:
    explicit TQuickWinControl(TComponent* AOwner);
    void BeforeDestruction() override;

    TQuickFlags QuickFlags() const override { return FQuickFlags; }
    void ApplyQuickFlags(TQuickFlags Flags) override { SetQuickFlags(Flags); }

    void Dispatch(TMessage& Message) override;
    void Loaded() override;
    void SetZOrderPosition(Int32 Position) override;
    void ConstrainedResize(Int32&, Int32&, Int32&, Int32&) override {}
    void Invalidate() override;
    void SetBounds(Int32 ALeft, Int32 ATop, Int32 AWidth, Int32 AHeight) override;
    void Update() override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void GetControlExtents(TRect& Rect) override { GetChildrenBounds(Rect, 1); }
    void ChangeScale(Int32 M, Int32 D) override;

    virtual void SetQuickFlags(TQuickFlags Flags);
    virtual void UpdateWindowStyle();
    virtual void SetQuickFont(TQuickFont* Font);

    bool GetNoScroll() const { return FQuickFlags & qfNoScroll; }
    void SetNoScroll(bool Value);
    TQuickFont* QuickFont() const { return FQuickFont; }
    void CreateQuickFont();
    bool IsQuickFontStored();
    void QuickFontChanged(TObject* Sender);

    // Mode 1 starts from (MaxInt, MaxInt, 0, 0), others from
    // (MaxInt, MaxInt, -MaxInt, -MaxInt).
    void GetChildrenBounds(TRect& Rect, Int32 Mode);
    void InvalidateRect(const TRect& Rect);
    void InvalidateSelf() { InvalidateRect(HugeRect); }
    void PlaceNextTo(TWinControl* Sibling, bool Above);
    void ReleaseFocus();

  protected:
    ~TQuickWinControl() override = default;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void WMCaptureChanged(TMessage& Message);
    void WMEraseBkgnd(TMessage& Message);
    void WMGestureNotify(TMessage& Message);
    void WMTouch(TMessage& Message);
    void CMParentFontChanged(TMessage& Message);
    void CMVisibleChanged(TMessage& Message);
    void CMControlChange(TMessage& Message);
    void CMParentTabletOptionsChanged(TMessage& Message);

    TQuickFlags FQuickFlags = qfHitTest;
    TQuickFont* FQuickFont = nullptr;
};

class TQuickCustomControl : public TQuickWinControl {
  public:
    explicit TQuickCustomControl(TComponent* AOwner);
    void BeforeDestruction() override;
    void Dispatch(TMessage& Message) override;

    TQuickControlCanvasEx* Canvas() const { return static_cast<TQuickControlCanvasEx*>(FCanvas); }
    void SetQuickFlags(TQuickFlags Flags) override;
    void Paint() override {}
    void PaintWindow(HDC DC) override;
    virtual void DisabledFadeStep();
    // Lowers Best to the best score of the touch-target windowless children.
    void GetChildProximity(const TOUCH_HIT_TESTING_INPUT& Input, TOUCH_HIT_TESTING_PROXIMITY_EVALUATION& Best);

    // Its users set the level and register DisabledFadeStep on the
    // animation timer themselves.
    Single DisabledLevel() const { return FDisabledLevel; }

  protected:
    ~TQuickCustomControl() override = default;
    void WMNCHitTest(TMessage& Message);
    void WMTouchHitTesting(TMessage& Message);

    Single FDisabledLevel = 0;
};

class TExtraQuickCustomControl : public TQuickCustomControl {
  public:
    explicit TExtraQuickCustomControl(TComponent* AOwner);
    void Dispatch(TMessage& Message) override;

    bool GetNoFlicker() const { return FQuickFlags & qfBuffered; }
    void SetNoFlicker(bool Value);
    bool GetTransparent() const { return FQuickFlags & qfTransparent; }
    void SetTransparent(bool Value);
    void SetSolid(bool Value);
    const TOnDropFilesEvent& OnDropFiles() const { return FOnDropFiles; }
    void SetOnDropFiles(const TOnDropFilesEvent& Event);

    Int32 WallpaperOpacity = 256;

  protected:
    ~TExtraQuickCustomControl() override = default;
    void CreateWnd() override;
    void WMDropFiles(TMessage& Message);

    TOnDropFilesEvent FOnDropFiles;
};

// ---------------------------------------------------------------------------
// Free routines of the windowed controls.
void InvalidateQuickRect(TWinControl* Control, const TRect& Rect);
Int32 GetGraphicChildCount(TWinControl* Control);
// The windowless children, bottom-most first; empty without any.
std::vector<TControl*> GetGraphicChildren(TWinControl* Control);
// Flags: 0x01 keep pending repaints in step, 0x02 invalidate instead of
// scrolling, 0x04 do not clip to the visible part.
void ScrollQuickRect(TWinControl* Control, TRect Rect, Int32 DX, Int32 DY, Cardinal Flags);
void MoveChildren(TWinControl* Control, Int32 DX, Int32 DY, UINT WindowPosFlags);
