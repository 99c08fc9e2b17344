// The control classes of the class library: windowless controls, windowed
// controls on real Win32 windows, and their canvases. Everything here runs on
// the GUI thread. Messages reach an object through its window procedure
// (WndProc), which routes mouse input to windowless children and hands the
// rest to Dispatch, where each class picks its handlers by message number
// and passes the others on to its base class and finally DefaultHandler.
#pragma once

#include <windows.h>

#include <vector>

#include "Classes.h"
#include "Graphics.h"
#include "Menus.h"
#include "Messages.h"

class TControl;
class TWinControl;
class TCustomForm;

class EInvalidOperation : public Exception {
  public:
    using Exception::Exception;
};

// Cursor numbers of the screen's cursor table: 0 and below are the
// standard cursors, positive numbers are the application's own.
using TCursor = Int32;
enum : TCursor {
    crDefault = 0,
    crNone = -1,
    crArrow = -2,
    crCross = -3,
    crIBeam = -4,
    crSizeNESW = -6,
    crSizeNS = -7,
    crSizeNWSE = -8,
    crSizeWE = -9,
    crUpArrow = -10,
    crHourGlass = -11,
    crDrag = -12,
    crNoDrop = -13,
    crHSplit = -14,
    crVSplit = -15,
    crMultiDrag = -16,
    crSQLWait = -17,
    crNo = -18,
    crAppStart = -19,
    crHelp = -20,
    crHandPoint = -21,
    crSizeAll = -22,
};

// ---------------------------------------------------------------------------
// Sets and enumerations

enum TMouseButton { mbLeft, mbRight, mbMiddle, mbX1, mbX2 };

using TShiftState = Word;
enum : TShiftState {
    ssShift = 0x001,
    ssAlt = 0x002,
    ssCtrl = 0x004,
    ssLeft = 0x008,
    ssRight = 0x010,
    ssMiddle = 0x020,
    ssDouble = 0x040,
    ssTouch = 0x080, // the mouse message came from touch input
    ssPen = 0x100, // ... from a pen
    ssCommand = 0x200,
};
// A horizontal wheel turn: the bit of ssDouble, which a wheel turn never has.
constexpr TShiftState ssHorizontal = 0x040;

// Control style: bit n is the set's element n.
using TControlStyle = Cardinal;
enum : TControlStyle {
    csAcceptsControls = 1u << 0,
    csCaptureMouse = 1u << 1,
    csDesignInteractive = 1u << 2,
    csClickEvents = 1u << 3,
    csFramed = 1u << 4,
    csSetCaption = 1u << 5,
    csOpaque = 1u << 6,
    csDoubleClicks = 1u << 7,
    csFixedWidth = 1u << 8,
    csFixedHeight = 1u << 9,
    csNoDesignVisible = 1u << 10,
    csReplicatable = 1u << 11,
    csNoStdEvents = 1u << 12,
    csDisplayDragImage = 1u << 13,
    csReflector = 1u << 14,
    csActionClient = 1u << 15,
    csMenuEvents = 1u << 16,
    csNeedsBorderPaint = 1u << 17,
    csParentBackground = 1u << 18,
    csPannable = 1u << 19,
    csAlignWithMargins = 1u << 20,
    csGestures = 1u << 21,
    csPaintBlackOpaqueOnGlass = 1u << 22,
    csOverrideStylePaint = 1u << 23,
    csTouch = 1u << 24, // takes touch input
    csQuickTransparent = 1u << 25, // a transparent quick control
};

using TControlState = Cardinal;
enum : TControlState {
    csLButtonDown = 1u << 0,
    csClicked = 1u << 1,
    csPalette = 1u << 2,
    csReadingState = 1u << 3,
    csAlignmentNeeded = 1u << 4,
    csFocusing = 1u << 5,
    csCreating = 1u << 6,
    csPaintCopy = 1u << 7,
    csCustomPaint = 1u << 8,
    csDestroyingHandle = 1u << 9,
    csDocking = 1u << 10,
    csRecreating = 1u << 13,
    csAligning = 1u << 14,
};

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

using TAnchors = Byte;
enum : TAnchors { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

using TTabletOptions = Cardinal;
enum : TTabletOptions {
    toPressAndHold = 1,
    toPenTapFeedback = 2,
    toPenBarrel = 4,
    toFlickFallbackKeys = 8,
    toTouchUIForceOn = 16,
    toTouchUIForceOff = 32,
};
using TInteractiveGestures = Cardinal;
enum : TInteractiveGestures { igZoom = 1, igPan = 2, igRotate = 4, igTwoFingerTap = 8, igPressAndTap = 16 };
using TInteractiveGestureOptions = Cardinal;
enum : TInteractiveGestureOptions {
    igoPanSingleFingerHorizontal = 1,
    igoPanSingleFingerVertical = 2,
    igoPanInertia = 4,
    igoPanGutter = 8,
    igoParentPassthrough = 16,
};

// A gesture as the form's DoGesture sees it (GestureID 263: press and tap).
using TGestureID = Int32;
enum : TGestureID { igiBegin = 256, igiEnd = 257, igiZoom = 259, igiPan = 260, igiRotate = 261,
                    igiTwoFingerTap = 262, igiPressAndTap = 263 };
using TInteractiveGestureFlags = Byte;
enum : TInteractiveGestureFlags { gfBegin = 1, gfInertia = 2, gfEnd = 4 };
struct TGestureEventInfo {
    TGestureID GestureID = 0;
    TPoint Location;
    TInteractiveGestureFlags Flags = 0;
    Double Angle = 0; // radians
    Int32 Distance = 0;
    TPoint InertiaVector;
    TPoint TapLocation;
};

// ---------------------------------------------------------------------------
// Events (the sender first).
using TMouseEvent = TMethod<void(TObject* Sender, TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y)>;
using TMouseMoveEvent = TMethod<void(TObject* Sender, TShiftState Shift, Int32 X, Int32 Y)>;
using TMouseWheelEvent =
    TMethod<void(TObject* Sender, TShiftState Shift, Int32 WheelDelta, TPoint MousePos, bool& Handled)>;
using TKeyEvent = TMethod<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = TMethod<void(TObject* Sender, wchar_t& Key)>;
using TContextPopupEvent = TMethod<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
using TGestureEvent = TMethod<void(TObject* Sender, const TGestureEventInfo& EventInfo, bool& Handled)>;
using TAlignPositionEvent = TMethod<void(TWinControl* Sender, TControl* Control, Int32& NewLeft, Int32& NewTop,
                                         Int32& NewWidth, Int32& NewHeight, TRect& AlignRect)>;
// Orders two custom-aligned controls: true when C1 goes before C2.
using TAlignInsertBeforeEvent = TMethod<bool(TWinControl* Sender, TControl* C1, TControl* C2)>;
using TConstrainedResizeEvent =
    TMethod<void(TObject* Sender, Int32& MinWidth, Int32& MinHeight, Int32& MaxWidth, Int32& MaxHeight)>;
using TWndMethod = TMethod<void(TMessage& Message)>;

// ---------------------------------------------------------------------------
// The four spaces around a control (Margins) or inside a windowed control
// (Padding). A change tells the control, which realigns.
class TMargins : public TPersistent {
  public:
    explicit TMargins(TControl* AControl) : FControl(AControl) {}
    Int32 Left() const { return FLeft; }
    Int32 Top() const { return FTop; }
    Int32 Right() const { return FRight; }
    Int32 Bottom() const { return FBottom; }
    void SetLeft(Int32 Value) { SetMargins(Value, FTop, FRight, FBottom); }
    void SetTop(Int32 Value) { SetMargins(FLeft, Value, FRight, FBottom); }
    void SetRight(Int32 Value) { SetMargins(FLeft, FTop, Value, FBottom); }
    void SetBottom(Int32 Value) { SetMargins(FLeft, FTop, FRight, Value); }
    void SetMargins(Int32 ALeft, Int32 ATop, Int32 ARight, Int32 ABottom);
    // The control's bounds with the margins around them, when the control
    // aligns with margins; else its plain bounds.
    Int32 ControlLeft() const;
    Int32 ControlTop() const;
    Int32 ControlWidth() const;
    Int32 ControlHeight() const;
    // Multiplies all four by M / D.
    void Scale(Int32 M, Int32 D);
    void Assign(TPersistent* Source) override;
    TNotifyEvent OnChange;

  protected:
    ~TMargins() override = default;
    TControl* FControl;
    Int32 FLeft = 3, FTop = 3, FRight = 3, FBottom = 3;
};

class TPadding : public TMargins {
  public:
    explicit TPadding(TControl* AControl) : TMargins(AControl) { FLeft = FTop = FRight = FBottom = 0; }

  protected:
    ~TPadding() override = default;
};

// A control's touch settings.
class TTouchManager : public TPersistent {
  public:
    explicit TTouchManager(TControl* AControl) : FControl(AControl) {}
    TTabletOptions TabletOptions() const { return FTabletOptions; }
    void SetTabletOptions(TTabletOptions Value);
    bool ParentTabletOptions() const { return FParentTabletOptions; }
    void SetParentTabletOptions(bool Value);
    TInteractiveGestures InteractiveGestures = igPan | igPressAndTap;
    TInteractiveGestureOptions InteractiveGestureOptions =
        igoPanSingleFingerHorizontal | igoPanSingleFingerVertical | igoPanInertia | igoPanGutter | igoParentPassthrough;
    TControl* Control() const { return FControl; }

  protected:
    ~TTouchManager() override = default;

  private:
    friend class TControl;
    TControl* FControl;
    TTabletOptions FTabletOptions = toPressAndHold | toPenTapFeedback | toPenBarrel;
    bool FParentTabletOptions = true;
};

// ---------------------------------------------------------------------------
// The control holding the quick mouse capture: usually a windowless control
// whose parent window holds the system's capture.
extern TControl* QuickCaptureControl;

// The platform's capture control: the control that mouse input goes to while
// its window (or its parent's window) holds the system's capture. Setting it
// first releases the capture (its holder hears WM_CAPTURECHANGED), then
// captures the window of the new control.
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);

// The keyboard's shift state (ssShift, ssCtrl, ssAlt, and the mouse buttons
// held down).
TShiftState KeyboardStateToShiftState();
TShiftState KeysToShiftState(Word Keys);
// 0x80 when the current mouse message comes from touch, 0x100 from a pen,
// 0x300 from a pen with its extra flag, else 0.
TShiftState MouseMessageOrigin();

// The object behind one of our windows, nil for others.
TWinControl* FindControl(HWND Handle);
// The control under a screen point: the windowed control of the window
// there, then its windowless children; disabled ones only when AllowDisabled.
TControl* FindDragTarget(TPoint Pos, bool AllowDisabled);

// A hint "short|long": the part before the first bar, and the part after it
// (the whole hint when there is no bar).
String GetShortHint(const String& Hint);
String GetLongHint(const String& Hint);

// ---------------------------------------------------------------------------
class TControl : public TComponent {
  public:
    explicit TControl(TComponent* AOwner);

    void BeforeDestruction() override;

    // ---- messages
    // The control's window procedure; replaceable (sub-classing by method).
    TWndMethod WindowProc;
    virtual void WndProc(TMessage& Message);
    // Calls the handler for Message.Msg, or DefaultHandler.
    virtual void Dispatch(TMessage& Message);
    virtual void DefaultHandler(TMessage& Message);
    // Sends a message straight through the window procedure.
    NativeInt Perform(Cardinal Msg, NativeUInt WParam, NativeInt LParam);

    // ---- geometry
    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);
    Int32 Left() const { return FLeft; }
    Int32 Top() const { return FTop; }
    Int32 Width() const { return FWidth; }
    Int32 Height() const { return FHeight; }
    void SetLeft(Int32 Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    void SetTop(Int32 Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    void SetWidth(Int32 Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(Int32 Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    TRect BoundsRect() const { return TRect{FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
    void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
    // Negative sizes become 0.
    virtual void SetBounds(Int32 ALeft, Int32 ATop, Int32 AWidth, Int32 AHeight);
    TRect ClientRect() { return GetClientRect(); }
    virtual TRect GetClientRect();
    Int32 ClientWidth() { return GetClientRect().Width(); }
    Int32 ClientHeight() { return GetClientRect().Height(); }
    void SetClientSize(Int32 W, Int32 H);
    TPoint ClientToScreen(TPoint P);
    TPoint ScreenToClient(TPoint P);
    // The client origin in screen coordinates.
    virtual TPoint ClientOrigin();

    // ---- state
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() { return GetEnabled(); }
    virtual bool GetEnabled() { return FEnabled; }
    virtual void SetEnabled(bool Value);
    TControlStyle ControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks | csGestures;
    TControlState ControlState = 0;
    bool MouseCapture();
    void SetMouseCapture(bool Value);
    // Visible here and in every parent up to a window that shows.
    bool Showing();

    // ---- layout
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value);
    TMargins* Margins() const { return FMargins; }
    bool AlignWithMargins() const { return FAlignWithMargins; }
    void SetAlignWithMargins(bool Value);
    // True while SetBounds moves the control because of its anchors.
    bool AnchorMove = false;
    virtual void RequestAlign();
    // The anchor distances of the control to its parent's client edges.
    void UpdateAnchorRules();
    void ScaleBy(Int32 M, Int32 D);
    virtual void ChangeScale(Int32 M, Int32 D);
    virtual void ConstrainedResize(Int32& MinWidth, Int32& MinHeight, Int32& MaxWidth, Int32& MaxHeight);
    virtual void Resize();

    // ---- look
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    TFont* Font() const { return FFont; }
    void SetFont(TFont* Value) { FFont->Assign(Value); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    const String& Text() const { return FText; }
    void SetText(const String& Value);
    const String& Caption() const { return FText; }
    void SetCaption(const String& Value) { SetText(Value); }
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    const String& Hint() const { return FHint; }
    void SetHint(const String& Value) { FHint = Value; }
    bool ShowHint = false;
    TTouchManager* Touch() const { return FTouch; }
    // The menu of WM_CONTEXTMENU's default path; forgotten when it goes.
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);

    // ---- painting
    virtual void Invalidate();
    virtual void Update();
    void Repaint();
    virtual void SetZOrderPosition(Int32 Position);
    // Front (TopMost) or back of the z-order among the siblings; a
    // top-level window among the system's windows.
    virtual void SetZOrder(bool TopMost);
    void BringToFront() { SetZOrder(true); }
    void SendToBack() { SetZOrder(false); }
    bool HasParent() const { return FParent != nullptr; }
    // The canvas field, for the framework's routines that work on any control.
    TCanvas* ControlCanvas() const { return FCanvas; }
    void SetControlCanvas(TCanvas* Canvas) { FCanvas = Canvas; }

    // ---- additions of the framework, in this order behind Update
    virtual void DoTouch();
    virtual void Paint() = 0;
    virtual void GetRect_Opacity(TRect& Rect);
    virtual void GetRect_Outside(TRect& Rect);
    virtual HRGN GetRgn_BaseClip();

    // ---- loading: forms are built in code between BeginLoading and
    // EndLoading, which calls Loaded on the control and every child.
    void BeginLoading();
    void EndLoading();
    virtual void Loaded();

    // ---- events
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TMouseWheelEvent OnMouseWheel;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnResize;
    TContextPopupEvent OnContextPopup;
    TGestureEvent OnGesture;
    TConstrainedResizeEvent OnConstrainedResize;
    TNotifyEvent& OnTouch() { return FOnTouch; }

    // ---- the mouse paths, reachable for the framework's forwarders
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y);
    virtual void MouseMove(TShiftState Shift, Int32 X, Int32 Y);
    virtual void Click();
    virtual void DblClick();
    virtual bool DoMouseWheel(TShiftState Shift, Int32 WheelDelta, TPoint MousePos);
    virtual void DoContextPopup(TPoint MousePos, bool& Handled);
    virtual void MouseEnter();
    virtual void MouseLeave();

    // ---- handlers other units call by name
    void WMContextMenu(TMessage& Message);
    void CMParentColorChanged(TMessage& Message);
    void CMParentFontChanged(TMessage& Message);
    void CMParentTabletOptionsChanged(TMessage& Message);
    void WMWindowPosChanged(TMessage& Message);

    // Bounds set without any notification (the window already moved).
    void UpdateBoundsRect(const TRect& R);

  public:
    Int32 FPaintAlpha = 256; // 256+ opaque, 1..255 blended, 0- not painted

  protected:
    ~TControl() override;

    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Sends Msg to every windowless and windowed child of a windowed control.
    virtual void NotifyChildren(Cardinal Msg);
    virtual void VisibleChanging() {}
    // Invalidates the control's place in its parent's window.
    void InvalidateControlRect();
    virtual void FontChanged(TObject* Sender);
    virtual void SetTextBuf(const String& Value);
    virtual bool CanResize(Int32& NewWidth, Int32& NewHeight);

    // The mouse-down path of the button messages.
    void DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift);
    void DoMouseUp(TMessage& Message, TMouseButton Button);

    // Handlers.
    void WMLButtonDown(TMessage& Message);
    void WMRButtonDown(TMessage& Message);
    void WMMButtonDown(TMessage& Message);
    void WMLButtonDblClk(TMessage& Message);
    void WMRButtonDblClk(TMessage& Message);
    void WMMButtonDblClk(TMessage& Message);
    void WMLButtonUp(TMessage& Message);
    void WMRButtonUp(TMessage& Message);
    void WMMButtonUp(TMessage& Message);
    void WMXButtonDown(TMessage& Message);
    void WMXButtonUp(TMessage& Message);
    void WMXButtonDblClk(TMessage& Message);
    void WMMouseMove(TMessage& Message);
    void CMMouseWheel(TMessage& Message);
    void CMHitTest(TMessage& Message);
    void CMMouseEnter(TMessage& Message);
    void CMMouseLeave(TMessage& Message);
    void CMVisibleChanged(TMessage& Message);
    void CMEnabledChanged(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void CMColorChanged(TMessage& Message);
    void CMTextChanged(TMessage& Message);
    void CMCursorChanged(TMessage& Message);

    TWinControl* FParent = nullptr;
    Int32 FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    bool FVisible = true;
    bool FEnabled = true;
    TAlign FAlign = alNone;
    TAnchors FAnchors = akLeft | akTop;
    TMargins* FMargins = nullptr;
    bool FAlignWithMargins = false;
    TPoint FAnchorRules; // right and bottom distances for akRight / akBottom
    TPoint FOriginalParentSize;
    TRect FAnchorOrig; // the bounds when the anchor rules were taken
    TColor FColor = clWindow;
    bool FParentColor = true;
    TFont* FFont = nullptr;
    bool FParentFont = true;
    String FText;
    TCursor FCursor = 0;
    String FHint;
    TTouchManager* FTouch = nullptr;
    TPopupMenu* FPopupMenu = nullptr;
    bool FMouseInControl = false;
    // The control's canvas; made by TGraphicControl and TCustomControl and
    // owned by the control that made it.
    TCanvas* FCanvas = nullptr;

  private:
    friend class TWinControl;
    TNotifyEvent FOnTouch;
};

// ---------------------------------------------------------------------------
// The window class and styles a windowed control's window gets.
struct TCreateParams {
    String Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    Int32 X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    void* Param = nullptr;
    WNDCLASSW WindowClass{};
    String WinClassName;
};

class TWinControl : public TControl {
  public:
    explicit TWinControl(TComponent* AOwner);
    void BeforeDestruction() override;

    // ---- window
    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded();
    // A window of another program or module to live in when there is no
    // parent control (the host's window for a hosted panel).
    HWND ParentWindow() const { return FParentWindow; }
    void SetParentWindow(HWND Value);
    // Destroys the window and makes it again with the current parameters.
    void RecreateWnd();
    void SetParent(TWinControl* AParent) override;

    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;

    // ---- children: windowless first in ControlCount, in z-order (the last
    // is the top-most), then the windowed ones.
    Int32 ControlCount() const { return static_cast<Int32>(FControls.size() + FWinControls.size()); }
    TControl* Controls(Int32 Index) const;
    Int32 WinControlCount() const { return static_cast<Int32>(FWinControls.size()); }
    TWinControl* WinControls(Int32 Index) const { return FWinControls[static_cast<size_t>(Index)]; }
    Int32 GraphicControlCount() const { return static_cast<Int32>(FControls.size()); }
    TControl* GraphicControls(Int32 Index) const { return FControls[static_cast<size_t>(Index)]; }
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    bool ContainsControl(TControl* Control);
    // The visible (and enabled, unless AllowDisabled) windowless or, with
    // AllowWinControls, windowed child under a client point, top-most first;
    // a windowless child answers CM_HITTEST.
    TControl* ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls = false);

    // ---- layout
    void DisableAlign();
    void EnableAlign();
    bool AlignDisabled() const { return FAlignLevel > 0; }
    void Realign();
    virtual void AlignControls(TControl* AControl, TRect& Rect);
    virtual void GetControlExtents(TRect& Rect);
    TPadding* Padding() const { return FPadding; }
    TAlignPositionEvent OnAlignPosition;
    TAlignInsertBeforeEvent OnAlignInsertBefore;
    // With AutoSize each alignment ends by taking the size CanAutoSize
    // answers (when it answers True).
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    virtual bool CanAutoSize(Int32& NewWidth, Int32& NewHeight);
    // Docked forms dock here; a form inside keeps no position limit.
    bool DockSite = false;
    void SetBounds(Int32 ALeft, Int32 ATop, Int32 AWidth, Int32 AHeight) override;
    void ChangeScale(Int32 M, Int32 D) override;
    TPoint ClientOrigin() override;
    TRect GetClientRect() override;

    // ---- painting
    void Invalidate() override;
    void Update() override;
    virtual void PaintWindow(HDC DC);
    void PaintControls(HDC DC, TControl* First);
    void SetZOrderPosition(Int32 Position) override;
    void SetZOrder(bool TopMost) override;
    virtual TColor GetBackColor();
    TBrush* Brush() const { return FBrush; }
    void Paint() override {}

    // ---- focus and keys
    virtual bool CanFocus();
    void SetFocus();
    bool Focused();
    Int32 TabOrder = -1;
    bool TabStop = false;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    // The key steps of CN_KEYDOWN / CN_KEYUP / CN_CHAR: key preview of the
    // parent forms first, then the control's own event. True when consumed.
    virtual bool DoKeyDown(TMessage& Message);
    virtual bool DoKeyUp(TMessage& Message);
    virtual bool DoKeyPress(TMessage& Message);
    virtual void KeyDown(Word& Key, TShiftState Shift);
    virtual void KeyUp(Word& Key, TShiftState Shift);
    virtual void KeyPress(wchar_t& Key);
    // The windowed children in tab order (then list order), each followed
    // by its own list: the order Tab walks.
    virtual void GetTabOrderList(std::vector<TWinControl*>& List);
    // The wheel of the control's window, as a CM_MOUSEWHEEL record: to the
    // control itself, which passes it up to its parents.
    virtual void MouseWheelHandler(TMessage& Message);

  protected:
    ~TWinControl() override;
    virtual void CreateParams(TCreateParams& Params);
    virtual void CreateWnd();
    virtual void CreateWindowHandle(const TCreateParams& Params);
    virtual void DestroyWnd();
    void CreateHandle();
    void DestroyHandle();
    // Works out whether the control shows and tells it (CM_SHOWINGCHANGED)
    // and its windowed children when that changes. Forms show their window
    // from that message, so their rule does not wait for the window.
    virtual void UpdateShowing();
    void NotifyChildren(Cardinal Msg) override;
    void AlignControl(TControl* AControl);
    // Puts the window at its place among its siblings' windows.
    void UpdateZOrder();

    bool KeyStep(TMessage& M, bool (TWinControl::*Preview)(TMessage&), void (TWinControl::*Step)(Word&, TShiftState));
    // A key or character the control left, handed to its form's dialog
    // handling; True when the form or one of its controls took it.
    bool DialogKey(TMessage& Message);
    void WMPaint(TMessage& Message);
    void WMEraseBkgnd(TMessage& Message);
    void WMWindowPosChangedWin(TMessage& Message);
    void WMSetCursor(TMessage& Message);
    void WMCaptureChanged(TMessage& Message);
    void WMMouseWheel(TMessage& Message, bool Horizontal);
    void WMSetFocus(TMessage& Message);
    void WMKillFocus(TMessage& Message);
    void WMKey(TMessage& Message);
    void WMMouseLeave(TMessage& Message);
    void WMTouch(TMessage& Message);
    void WMGestureNotify(TMessage& Message);
    void WMContextMenuWin(TMessage& Message);
    void WMCommand(TMessage& Message);
    void CMEnabledChangedWin(TMessage& Message);
    void CMShowingChanged(TMessage& Message);
    void CMControlChange(TMessage& Message);

    // Routes a mouse message to a windowless child: the capture control
    // when it is ours, else the child under the point. True when a child
    // took it.
    bool IsControlMouseMsg(TMessage& Message);
    // Enter and leave among the windowless children and this window, from
    // a mouse move at Pos (client coordinates).
    void TrackMouse(TPoint Pos);

    HWND FHandle = nullptr;
    HWND FParentWindow = nullptr;
    WNDPROC FDefWndProc = nullptr;
    TBrush* FBrush = nullptr;
    TPadding* FPadding = nullptr;
    std::vector<TControl*> FControls; // windowless children, bottom first
    std::vector<TWinControl*> FWinControls; // windowed children, bottom first
    Int32 FAlignLevel = 0;
    bool FAutoSize = false;
    bool FShowing = false;
    bool FTracking = false; // TrackMouseEvent armed for WM_MOUSELEAVE
    TControl* FMouseControl = nullptr; // the child the mouse is over

  private:
    friend class TControl;
    friend class TCustomForm;
    void PaddingChanged(TObject* Sender);
    friend LRESULT CALLBACK LcStdWndProc(HWND, UINT, WPARAM, LPARAM);
    void AttachHandle(HWND Wnd);
};

// ---------------------------------------------------------------------------
// A windowless control with a canvas on its parent's window.
class TGraphicControl : public TControl {
  public:
    explicit TGraphicControl(TComponent* AOwner);
    void BeforeDestruction() override;
    TCanvas* Canvas() const { return FCanvas; }
    void Paint() override {}
    void Dispatch(TMessage& Message) override;

  protected:
    ~TGraphicControl() override = default;
    void WMPaint(TMessage& Message);
};

// A windowed control that paints itself through its canvas.
class TCustomControl : public TWinControl {
  public:
    explicit TCustomControl(TComponent* AOwner);
    void BeforeDestruction() override;
    TCanvas* Canvas() const { return FCanvas; }
    void Paint() override {}
    void PaintWindow(HDC DC) override;

  protected:
    ~TCustomControl() override = default;
};

// A canvas on a control: the DC of the control's window, or of its parent's
// window clipped to and offset to the control.
class TControlCanvas : public TCanvas {
  public:
    TControl* Control() const { return FControl; }
    virtual void SetControl(TControl* AControl);
    // Gives the window DC back (a handle set from outside is just dropped).
    void FreeHandle();
    // While a paint handler has set a DC from outside.
    bool OwnsDC() const { return FOwnDC != nullptr; }

  protected:
    ~TControlCanvas() override;
    void CreateHandle() override;

  private:
    TControl* FControl = nullptr;
    HDC FOwnDC = nullptr;
    HWND FOwnWnd = nullptr;
};

// Locks the canvas, lends it DC, calls Paint, and takes the DC back.
void PaintThroughCanvas(TControl* Control, TCanvas* Canvas, HDC DC);

// ---------------------------------------------------------------------------
// The mouse as a whole: the cursor position, the window with the capture and
// the system's wheel and drag settings, read when asked.
class TMouse : public TObject {
  public:
    TPoint CursorPos() const;
    void SetCursorPos(TPoint P) const;
    HWND Capture() const { return GetCapture(); }
    void SetCapture(HWND Wnd) const;
    bool WheelPresent() const { return GetSystemMetrics(SM_MOUSEWHEELPRESENT) != 0; }
    Int32 WheelScrollLines() const;
    Int32 DragThreshold = 5;

  protected:
    ~TMouse() override = default;
};
extern TMouse* Mouse;

// ---------------------------------------------------------------------------
// Windowed controls of this module live on windows of this class, whose
// procedure finds the object from the window.
HINSTANCE ModuleInstance();
