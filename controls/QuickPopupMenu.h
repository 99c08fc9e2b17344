// The popup menu of the library and its windows. TQuickPopupMenu keeps the
// platform's item tree but never builds a native menu: it shows each level
// in a TQuickPopupMenuWindow of its own, an owner-drawn, translucent form
// that never takes the focus, and runs its own modal message loop until the
// menu closes. GUI thread only; one menu is open per process.
#pragma once

#include <windows.h>

#include <vector>

#include "GlassForm.h"
#include "QuickPopup.h"

class TDIB;
class TQuickTimer;
class TQuickPopupMenu;
class TQuickPopupMenuWindow;
class TNumBar;
// The opening button's alignment (CommonQuickControls.h).
enum TPopupAlign : Byte;

using TQuickPopupOptions = Word;
enum : TQuickPopupOptions {
    poHideGutter = 0x1,         // no mark gutter unless an item needs one
    poHideSubArrows = 0x2,      // no arrow column unless an item has a submenu
    poMultiAlphaBlend = 0x4,    // levels above the active one grow more transparent
    poSingleColumn = 0x8,       // one column wide, scrolling sideways
    poScrollOnMouseWheel = 0x10,
    poClickAnyOutside = 0x20,   // a click on PopupComponent goes through too
    poEatClicks = 0x40,         // a closing click outside is not passed on
};

using TOnOpenWindow = TMethod<void(TObject* Sender, TObject* Window)>;
using TOnCloseMenu = TMethod<void(TObject* Sender)>;
using TOnSelectItem = TMethod<void(TObject* Sender, TObject* Item)>;

// The private mark of a touch or pen origin in a shift state.
constexpr TShiftState QuickMenuTouchMark = 0x80, QuickMenuPenMark = 0x100;

// ---------------------------------------------------------------------------
class TQuickPopupMenu : public TPopupMenu, public IQuickOpenMenu {
  public:
    explicit TQuickPopupMenu(TComponent* AOwner);
    void BeforeDestruction() override;

    // ---- opening
    // Opens the menu at a screen point and returns once it has closed.
    void Popup(Int32 X, Int32 Y) override;
    // Bar: the menu bar that opens it (it becomes PopupComponent); Item,
    // when given, is shown as the root instead of Items.
    void PopupEx(Int32 X, Int32 Y, TControl* Bar, TMenuItem* Item);
    // Closes Window and every deeper one; nil closes all.
    void CloseWindow(TQuickPopupMenuWindow* Window);
    void CloseChildrenOf(TQuickPopupMenuWindow* Window);
    // Host navigation: one key press; 1 for a known code, else 0.
    Int32 NavCommand(Int32 Code, Int32 Value) override;

    // ---- state
    TQuickPopupOptions Options() const { return FOptions; }
    void SetOptions(TQuickPopupOptions Value);
    bool Running() const { return FRunning; }
    Int32 WindowCount() const { return static_cast<Int32>(FWindows.size()); }
    TQuickPopupMenuWindow* Windows(Int32 Index) const { return FWindows[static_cast<size_t>(Index)]; }
    TQuickPopupMenuWindow* FirstWindow() const { return FFirstWindow; }
    TQuickPopupMenuWindow* ActiveWindow() const { return FActiveWindow; }
    TQuickPopupMenuWindow* DragWindow() const { return FDragWindow; }
    TMenuItem* RootItem() const { return FRootItem; }
    // Exists while the menu is open; its Tag is the item it waits for.
    TQuickTimer* SubmenuTimer() const { return FSubmenuTimer; }
    TDIB* DragImage() const { return FDragImage; }
    TPoint DragHotSpot() const { return FDragHotSpot; }
    // A fixed column width for a single-column root window; 0 for none.
    Int32 ColumnWidth = 0;
    // Set by the opening button: Popup_Left opens the root window left of
    // the point, Popup_Top above it.
    TPopupAlign PopupAlignment;

    TOnOpenWindow OnOpenWindow;  // a window was made and styled, before layout
    TOnOpenWindow OnCloseWindow; // a window is about to close
    TOnCloseMenu OnCloseMenu;    // the last window closed
    TOnSelectItem OnSelectItem;  // the selection changed; nil when the menu ends

    // ---- used by the windows
    void SetActiveWindow(TQuickPopupMenuWindow* Window);
    // Runs an item: a plain one closes the menu (or stays, qmfNoClose with
    // a right click, touch or pen) and posts its command; one with items
    // opens its submenu.
    void ExecuteItem(TMenuItem* Item, bool ByKey, TShiftState Shift);
    // The open window that shows Item among its items, or nil.
    TQuickPopupMenuWindow* FindWindow(TMenuItem* Item) const;
    // The deepest open window whose bounds hold the screen point, or nil.
    TQuickPopupMenuWindow* WindowAt(TPoint P) const;
    Int32 LineKindOf(TMenuItem* Item) const;
    void UpdateAlphas();

    static bool IsSelectableItem(TMenuItem* Item);
    static bool IsNoClickItem(TMenuItem* Item);
    static bool IsDraggableItem(TMenuItem* Item);

    // ---- IQuickOpenMenu
    bool ClosesOnClickOutside() override { return (FOptions & poClickAnyOutside) != 0; }
    void CloseAllWindows() override { CloseWindow(nullptr); }

  protected:
    ~TQuickPopupMenu() override = default;
    TMenuItem* CreateMenuItem() override;
    void DoPopup(TObject* Sender) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

  private:
    friend class TQuickPopupMenuWindow;
    TQuickPopupMenuWindow* OpenMenuWindow(TMenuItem* Item, Int32 X, Int32 Y, Int32 Level);
    void OpenSubmenu(TQuickPopupMenuWindow* W, TMenuItem* Item);
    void Run(bool& Alive);
    void RunLoop(bool& Alive);
    void PassKeyToBar(Word Key);
    void Idle();
    void HandleKey(MSG& Msg);
    void KeyPress(Word Key);
    void HandleMouse(MSG& Msg);
    void HandleHelp();
    void TypeAhead(TQuickPopupMenuWindow* W, wchar_t C);
    TMenuItem* NeighbourInColumn(TQuickPopupMenuWindow* W, TMenuItem* S, Int32 Delta);
    void MoveSelection(TQuickPopupMenuWindow* W, Word Key);
    void StartSubmenuTimer(TQuickPopupMenuWindow* W, TMenuItem* Item);
    void StopSubmenuTimer();
    void SubmenuTimerTick(TObject* Sender);
    void FlashItem(TQuickPopupMenuWindow* W, TMenuItem* Item);
    void PostItemCommand(TMenuItem* Item);
    void DragItem(TMenuItem* Item);
    void RestoreActiveWindow();
    void PassOnClick();
    TQuickPopupMenuWindow* DeepestWindow() const { return FWindows.empty() ? nullptr : FWindows.back(); }

    std::vector<TQuickPopupMenuWindow*> FWindows; // root level first
    TQuickPopupMenuWindow* FFirstWindow = nullptr;
    TQuickPopupMenuWindow* FActiveWindow = nullptr;
    TQuickPopupMenuWindow* FDragWindow = nullptr;
    TMenuItem* FRootItem = nullptr;
    Byte FButtonState = 0; // 1 left pressed inside a window, 2 right
    TQuickTimer* FSubmenuTimer = nullptr;
    bool FRunning = false;
    TQuickPopupOptions FOptions = poMultiAlphaBlend | poScrollOnMouseWheel;
    TPoint FPopupCursorPos{};
    bool FIgnoreFirstRelease = false;
    bool FNoFlash = false;
    bool FDestroying = false;
    // Set while PopupEx runs: cleared when the menu is freed meanwhile.
    bool* FAlive = nullptr;
    TDIB* FDragImage = nullptr;
    TPoint FDragHotSpot{};
    // A closing click to pass on once the menu has ended, and a WM_QUIT the
    // loop took, posted again for the caller's loop.
    bool FHasPassOn = false;
    MSG FPassOn{};
    TPoint FPassOnPoint{};
    bool FQuitSeen = false;
    Int32 FQuitCode = 0;
    // Windows closed and waiting for their release message.
    std::vector<HWND> FReleased;
};

// ---------------------------------------------------------------------------
struct TColumnInfo {
    Int32 FirstItem = 0;
    Int32 Width = 0;
    Int32 Gap = 0; // separator width plus the right and left margins
};

struct TMenuInfo {
    TRect Rect{}; // window coordinates before scrolling; empty when invisible
    Int32 Column = 0;
    Single FlashLevel = 0;
    Single HoverLevel = 0;
    TQuickMenuItemFlags Flags = 0;
    bool Selectable = false;
    Byte LineKind = 0; // 0, 1 separator, 2 section title
};

class TQuickPopupMenuWindow : public TBaseGlassForm {
  public:
    explicit TQuickPopupMenuWindow(TComponent* AOwner);
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // ---- layout and hit testing
    void Arrange(Int32 X, Int32 Y, TPopupAlignment Alignment);
    // Client point; nil when none.
    TMenuItem* ItemAt(Int32 X, Int32 Y);
    Int32 ColumnAt(Int32 X);
    TRect ContentRect();
    // The item's rectangle on the screen, scrolled; empty when not shown.
    TRect ItemScreenRect(TMenuItem* Item);
    Int32 IndexOfItem(TMenuItem* Item) const;

    // ---- selection and painting
    void SelectItem(TMenuItem* Item, bool ScrollIntoView, bool Activate);
    void InvalidateItem(TMenuItem* Item);
    void WheelStep(Int32 Steps);
    // A wheel turn on the visible scroll bar.
    void WheelScroll(Int32 Delta);
    void RenderItemImage(TMenuItem* Item, TDIB*& Image, TPoint& ScreenPos);
    void StartClickFlash(TMenuItem* Item);
    bool AddAnimatedItem(TMenuItem* Item);
    void SetAlpha(Int32 Target);
    void CloseMenuWindow();
    void AnimTick();
    void Paint() override;

    // ---- scrolling
    // The scroll bar's state; the bar itself is drawn by the window.
    bool ScrollBarVisible() const { return FScrollBarVisible; }
    Int32 ScrollBarHeight() const { return FScrollBarHeight; }
    Int32 ScrollMax() const { return FScrollMax; }
    Int32 ScrollOffset() const { return FScrollOffset; }
    Int32 ScrollLineSize() const { return FScrollLineSize; }
    // Moves the scroll position (clamped to the range).
    void SetScrollPosition(Int32 Value);
    void ScrollBarChange(TObject* Sender);

    // ---- fields the menu and the painting share
    TMenuItem* SelectedItem() const { return FSelectedItem; }
    TMenuItem* OpenItem = nullptr; // the item whose submenu is open
    TQuickPopupMenu* Menu() const { return FMenu; }
    TMenuItem* ParentItem() const { return FParentItem; }
    Int32 Level() const { return FLevel; }
    TQuickMenuProp* Look() const { return FLook; }
    bool HasGutter() const { return FHasGutter; }
    bool HasArrows() const { return FHasArrows; }
    Int32 ColumnCount() const { return static_cast<Int32>(FColumns.size()); }
    const TColumnInfo& Column(Int32 Index) const { return FColumns[static_cast<size_t>(Index)]; }
    Int32 ItemCount() const { return static_cast<Int32>(FItems.size()); }
    TMenuInfo& Info(Int32 Index) { return FItems[static_cast<size_t>(Index)]; }
    Int32 ContentWidth() const { return FContentWidth; }
    bool Ticking() const { return FTicking; }
    Single OpenLevel() const { return FOpenLevel; }
    bool IsClickFlash() const { return FFlashImage != nullptr && !FMenu; }
    Int32 AnimatedCount() const { return static_cast<Int32>(FAnimated.size()); }
    TQuickMenuAlphaFade& Fade() { return FFade; }

  protected:
    ~TQuickPopupMenuWindow() override = default;
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;

  private:
    friend class TQuickPopupMenu;
    void MeasureItem(TMenuItem* Item, Int32 Index, Int32& W, Int32& H);
    void PaintItem(TDIB* D, Int32 Index, const TRect& R);
    void DrawItemContent(TDIB* D, Int32 Index, const TRect& R, const TRect& T);
    void DrawMark(TDIB* D, Int32 Index, const TRect& Rect, Int32 Mark, Int32 Opacity);
    void UpdateHint();
    TMenuItem* ItemOf(Int32 Index) const;
    TRect ScrolledRect(Int32 Index) const;

    TMenuItem* FSelectedItem = nullptr;
    TMenuItem* FOpenAtOnce = nullptr; // the default item whose submenu opens with the window
    TQuickPopupMenu* FMenu = nullptr;
    bool FHasGutter = false;
    bool FHasArrows = false;
    std::vector<TColumnInfo> FColumns;
    std::vector<TMenuInfo> FItems;
    Int32 FScrollOffset = 0;
    std::vector<TMenuItem*> FAnimated;
    Single FSlowFactor = 0, FMediumFactor = 0, FFastFactor = 0;
    Single FOpenLevel = 0;
    TDIB* FFlashImage = nullptr;
    Int32 FFlashTicks = 0;
    Single FFlashScale = 0;
    TRect FFlashRect{};
    bool FTicking = false;
    TQuickMenuAlphaFade FFade;
    TColor FItemBack = 0, FItemText = 0;
    TDIB* FTarget = nullptr;
    TQuickMenuProp* FLook = nullptr;
    TMenuItem* FParentItem = nullptr;
    Int32 FLevel = 0;
    Int32 FContentWidth = 0;
    bool FScrollBarVisible = false;
    Int32 FScrollBarHeight = 0;
    Int32 FScrollArrowWidth = 0;
    Int32 FScrollMax = 0;
    Int32 FScrollLineSize = 50;
    String FHint;
};

// The window being laid out or owner-drawn, for OnMeasureItem and the
// drawing handlers; nil otherwise.
extern TQuickPopupMenuWindow* CurrentQuickMenuWindow;

// Whether a form is a menu window; the framework asks it through its hook.
bool IsQuickMenuWindowObject(TObject* Form);
