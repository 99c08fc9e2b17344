// The library's own text editor: one string, edited with its own caret,
// selection, one-step undo, clipboard commands and context menu, laid out
// and drawn through the font engine, as a one-line field or a wrapped
// multi-line memo. An invisible system caret follows the drawn one so that
// the system knows where it is. GUI thread only; the caret blinks on the
// shared animation timer.
#pragma once

#include <vector>

#include "CommonQuickControls_Panel.h"
#include "QuickMemoText.h"

class TPopupMenu;
class TMenuItem;

using TOnQuickMemoGetDisplayText = TMethod<void(TObject* Sender, String& ThisText)>;

// One block of rows of the layout: where its first row starts, its first
// character (1-based) and the glyph-font switches in force there.
struct TBlockCache {
    Int32 Y = 0;
    Int32 Index = 1;
    String Prefix;
};

// The caret's x when there is none.
inline constexpr Single MemoNoCaret = -1048576.0f;

class TQuickCustomMemo : public TVectorPanel, public TQuickMemoText {
  public:
    explicit TQuickCustomMemo(TComponent* AOwner);
    void AfterConstruction() override;
    void BeforeDestruction() override;
    void Dispatch(TMessage& Message) override;

    // ---- properties
    void SetText(const String& S) { TQuickMemoText::SetText(S); }
    const String& Text() const { return FStrings.Text; }
    TQuickMemoAccessMode AccessMode() const { return FAccessMode; }
    void SetAccessMode(TQuickMemoAccessMode Value);
    TQuickMemoOptions Options() const { return FOptions; }
    void SetOptions(TQuickMemoOptions Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    Cardinal SelColor() const { return FSelColor; }
    void SetSelColor(Cardinal Value);
    void SetMargins(Int32 X, Int32 Y);
    void SetMaxLength(Int32 Value) { FMaxLength = Value; }
    Byte WorkingMode() const { return FWorkingMode; }
    void SetEditMode(Byte Mode);
    Int32 TextFlags() const { return FTextFlags; }
    Int32 LineHeight() const { return FLineHeight; }
    Single CaretWidth() const { return FCaretWidth; }
    Single CaretX() const { return FCaretPos[0]; }
    Single CaretY() const { return FCaretPos[1]; }
    Int32 BlinkLevel() const { return FBlinkLevel; }
    Int32 DragMode() const { return FDragMode; }
    const TRect& LayoutRect() const { return FLayoutRect; }
    const std::vector<TBlockCache>& BlockCache() const { return FBlockCache; }
    TNotifyEvent OnChange;
    TOnQuickMemoGetDisplayText OnGetDisplayText;

    // ---- layout and positions
    void UpdateTextFlags();
    void UpdateLineMetrics();
    void UpdateYOffset();
    virtual void Reformat();
    void Layout();
    // Left x, right x and top y of character I, in layout pixels.
    TMemoCharPos CharPos(Int32 I) const { return TQuickMemoText::CharPos(I); }
    // The caret index under a client point.
    Int32 PosFromPoint(Int32 X, Int32 Y) const;
    // The display text of the rows between Top and Bottom (layout pixels);
    // Y grows by the offset of its first row.
    String GetVisibleText(Int32 Top, Int32 Bottom, Int32& Y);

    // ---- scrolling: the panel's bars, sized from the layout
    void ScrollerChanged(TObject* Sender) override;
    void UpdateScrollers() override;

    // ---- caret
    void ScrollCaretIntoView();
    void UpdateCaretPos();
    void SetCaretXY(Single X, Single Y);
    void BlinkTick();
    void InvalidateCaret();
    void ResetBlink();
    void CreateCaretNow();
    void HideSystemCaret();

    // ---- input
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(wchar_t& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) override;
    void MouseMove(TShiftState Shift, Int32 X, Int32 Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) override;
    bool DoMouseWheel(TShiftState Shift, Int32 WheelDelta, TPoint MousePos) override;
    // Pinch zoom and pan; Location in client pixels.
    virtual void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled);
    void Zoom(Int32 Amount, TPoint Point);

    // ---- context menu
    TPopupMenu* GetContextMenu();
    void UpdateContextMenu(TObject* Sender);
    // The items' actions, which the Ctrl shortcuts and the clipboard
    // messages also run.
    void MenuUndo(TObject* Sender);
    void MenuCut(TObject* Sender);
    void MenuCopy(TObject* Sender);
    void MenuPaste(TObject* Sender);
    void MenuClear(TObject* Sender);
    void MenuSelectAll(TObject* Sender);
    void MenuCharMap(TObject* Sender);
    void MenuEdit(TObject* Sender);
    void MenuZoom(TObject* Sender);

    void Paint() override;
    void Resize() override;
    void Loaded() override;
    void ChangeScale(Int32 M, Int32 D) override;

  protected:
    ~TQuickCustomMemo() override = default;
    void TextChanged() override;
    void CaretEdited() override;
    void SelectionChanged() override;
    void SetClipboardText(const String& S) override;
    String GetClipboardText() override;
    void AdjustDisplayText(String& S) override;

    void CMDialogKey(TMessage& Message);
    void WMAppCommand(TMessage& Message);
    void WMGesture(TMessage& Message);
    void WMContextMenu(TMessage& Message);
    // The gestures and tablet options of the working mode.
    void ApplyTouchSettings();
    void WMSetFocus(TMessage& Message);
    void WMKillFocus(TMessage& Message);
    // The text flags as the font engine of this system reads them.
    Int32 EngineFlags() const;
    TPoint ScrollOffset() const { return TPoint{HPos(), VPos()}; }
    void RepaintContent();
    bool RunShortCut(Word Key, TShiftState Shift);
    Int32 WordStartAt(Int32 Index) const;
    void UpdateFocusRingColor();

    TQuickMemoAccessMode FAccessMode = TQuickMemoAccessMode::qmFull;
    TAlignment FAlignment = taLeftJustify;
    Single FCaretPos[2] = {MemoNoCaret, 0};
    Cardinal FBlinkStart = 0;
    Single FCaretWidth = 1;
    Int32 FBlinkLevel = 0;
    bool FSystemCaretShown = false;
    bool FSystemCaret = false;
    Cardinal FSelColor = 0xFF0080FF;
    Int32 FTextFlags = 0;
    TPopupMenu* FContextMenu = nullptr;
    Int32 FSelAnchors[2] = {0, 0};
    Int32 FDragMode = 0;
    Int32 FPanStart = 0;
    Single FZoomBase = 1;
    TRect FLayoutRect{};
    Int32 FBlockStep = 4;
    std::vector<TBlockCache> FBlockCache;
    // Set while the layout hands its extent to the bars, which would lay
    // the text out again.
    bool FLayingOut = false;
    bool FBlinking = false;
};

// The editor without scroll bars.
class TQuickEdit : public TQuickCustomMemo {
  public:
    using TQuickCustomMemo::TQuickCustomMemo;
    void AfterConstruction() override;

  protected:
    ~TQuickEdit() override = default;
};

// The unit's start-up: the password character by the installed fonts and
// the bitmap of the invisible system caret; its end deletes the bitmap.
void QuickMemoInit();
void QuickMemoDone();
