// The menu classes of the class library: the item tree TMenuItem, the menus
// TMenu, TPopupMenu and TMainMenu, the popup-list window that runs a chosen
// item's command, and the shortcut and accelerator helpers. No native menu
// is ever built: the library draws its menus itself, so the native-menu
// operations are empty and every handle is 0. GUI thread only.
#pragma once

#include "Classes.h"

class TCanvas;
class TMenu;
class TPopupMenu;

class EMenuError : public Exception {
  public:
    using Exception::Exception;
};

// A shortcut: the virtual key in the low byte plus the modifier bits.
using TShortCut = Word;
enum : TShortCut { scNone = 0, scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000 };

enum TMenuBreak : Byte { mbNone, mbBreak, mbBarBreak };
// How a menu or an item places hot keys and drops lines; maParent (items
// only) follows the parent item, the root item follows its menu.
enum TMenuAutoFlag : Byte { maAutomatic, maManual, maParent };
enum TPopupAlignment : Byte { paLeft, paRight, paCenter };
enum TTrackButton : Byte { tbRightButton, tbLeftButton };
enum TFindItemKind : Byte { fkCommand, fkShortCut };

using TOwnerDrawState = Cardinal;
enum : TOwnerDrawState { odSelected = 0x1, odDisabled = 0x4, odChecked = 0x8, odDefault = 0x20 };

using TMenuMeasureItemEvent = TMethod<void(TObject* Sender, TCanvas* ACanvas, Int32& Width, Int32& Height)>;
using TMenuDrawItemEvent =
    TMethod<void(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, bool Selected)>;
using TAdvancedMenuDrawItemEvent =
    TMethod<void(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State)>;

// ---------------------------------------------------------------------------
// Automatic line reduction: among the visible items of one level, a
// separator (an item that is a line and whose caption is "-" alone) is
// hidden when it comes first, comes last, or follows another separator;
// section titles ("-" followed by text) count as content and stay. A
// separator hidden this way is shown again once it separates content, while
// one that code hid stays hidden.
//
// Automatic hot keys: every visible item of a level that is neither a line
// nor has an accelerator of its own gets one: "&" is put before the first
// letter or digit of its caption that no other item of the level uses as
// its accelerator yet (ignoring case); an item with no such character gets
// none. Accelerators already in the captions are kept as they are.
// ---------------------------------------------------------------------------

// An item of a menu, and the parent of the items below it. An item frees
// the items below it; one that has an owner as well leaves its parent when
// the owner frees it first.
class TMenuItem : public TComponent {
  public:
    explicit TMenuItem(TComponent* AOwner);
    void BeforeDestruction() override;

    // ---- the tree
    Int32 Count() const { return static_cast<Int32>(FItems.size()); }
    TMenuItem* Items(Int32 Index) const;
    TMenuItem* Parent() const { return FParent; }
    // Raises EMenuError for an index out of 0..Count, an item that has a
    // parent already, or one that is this item or above it.
    void Insert(Int32 Index, TMenuItem* Item);
    void Add(TMenuItem* Item) { Insert(Count(), Item); }
    // Takes the item out without freeing it.
    void Remove(TMenuItem* Item);
    // Takes the item at Index out and frees it.
    void Delete(Int32 Index);
    // Frees every item below this one.
    void Clear();
    Int32 IndexOf(const TMenuItem* Item) const;
    Int32 MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }
    // The menu whose tree holds this item, or nil.
    TMenu* GetParentMenu() const;

    // ---- properties
    String Caption;
    bool Enabled = true;
    bool Default = false;
    bool AutoCheck = false;
    TMenuBreak Break = mbNone;
    Int32 ImageIndex = -1;
    TShortCut ShortCut = scNone;
    String Hint;
    Int32 HelpContext = 0;
    TMenuAutoFlag AutoHotkeys = maParent;
    TMenuAutoFlag AutoLineReduction = maParent;

    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool Checked() const { return FChecked; }
    // Checking a radio item unchecks the radio items of its group among
    // its siblings.
    void SetChecked(bool Value);
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool Value);
    Byte GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Byte Value);
    // Unique among the items alive, 1..65535; 0 when all were in use.
    Word Command() const { return FCommand; }

    TNotifyEvent OnClick;
    TMenuMeasureItemEvent OnMeasureItem;
    TMenuDrawItemEvent OnDrawItem;
    TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;

    // ---- behaviour
    // Toggles Checked when AutoCheck is set, then raises OnClick.
    virtual void Click();
    // The caption begins with "-".
    virtual bool IsLine() const;
    // Whether a matching shortcut may choose the item: it and every item
    // above it are visible, and every item above it is enabled.
    virtual bool IsAvailable() const;
    // The native menu: never built here.
    virtual void* GetHandle() { return nullptr; }
    virtual void RebuildHandle() {}
    virtual void BuildHandle() {}

    // Whether lines are reduced and hot keys placed automatically for the
    // items of this one (maParent follows the parent, then the menu).
    bool IsAutoLineReduction() const;
    bool IsAutoHotkeys() const;
    // Apply the rules above to this item's items when automatic (and below,
    // each level by its own setting); true when anything changed.
    bool RethinkLines();
    bool RethinkHotkeys();

    // The item with the command below this one (this included), or nil.
    TMenuItem* FindByCommand(Word ACommand);
    // The first available item with the shortcut below this one, or nil.
    TMenuItem* FindByShortCut(TShortCut AShortCut);

  protected:
    ~TMenuItem() override;

  private:
    friend class TMenu;
    void TurnSiblingsOff();
    TMenuItem* FParent = nullptr;
    TMenu* FMenu = nullptr; // set on the root item of a menu
    std::vector<TMenuItem*> FItems;
    Word FCommand = 0;
    bool FVisible = true;
    bool FChecked = false;
    bool FRadioItem = false;
    bool FLineReduced = false; // hidden by the line reduction
    Byte FGroupIndex = 0;
};

// The item that holds a Command, or nil (freed items give their command
// back).
TMenuItem* FindItemByCommand(Word ACommand);

// ---------------------------------------------------------------------------
// A menu: a root item made by the virtual CreateMenuItem once the menu is
// complete, and owned by the menu.
class TMenu : public TComponent {
  public:
    explicit TMenu(TComponent* AOwner) : TComponent(AOwner) {}
    void AfterConstruction() override;
    void BeforeDestruction() override;

    TMenuItem* Items() const { return FItems; }
    // Only maAutomatic and maManual; maParent counts as maAutomatic.
    TMenuAutoFlag AutoHotkeys() const { return FAutoHotkeys; }
    void SetAutoHotkeys(TMenuAutoFlag Value) { FAutoHotkeys = Value == maManual ? maManual : maAutomatic; }
    TMenuAutoFlag AutoLineReduction() const { return FAutoLineReduction; }
    void SetAutoLineReduction(TMenuAutoFlag Value) {
        FAutoLineReduction = Value == maManual ? maManual : maAutomatic;
    }
    Int32 HelpContext = 0;

    virtual void* GetHandle() { return nullptr; }
    TMenuItem* FindItem(UInt64 Value, TFindItemKind Kind) const;
    // Runs the item of the command in this menu; false when it has none.
    bool DispatchCommand(Word ACommand);
    // Runs the enabled, available item with the shortcut; false when none.
    bool IsShortCut(TShortCut AShortCut);

  protected:
    ~TMenu() override = default;
    // The factory of the items the menu makes: a TMenuItem owned by the menu.
    virtual TMenuItem* CreateMenuItem();

  private:
    TMenuItem* FItems = nullptr;
    TMenuAutoFlag FAutoHotkeys = maAutomatic;
    TMenuAutoFlag FAutoLineReduction = maAutomatic;
};

// A context menu. The control whose menu it is (PopupComponent) is watched:
// a freed one is forgotten.
class TPopupMenu : public TMenu {
  public:
    explicit TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}
    void AfterConstruction() override;
    void BeforeDestruction() override;

    TComponent* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* Value);
    // Where the last Popup was asked, in screen pixels.
    TPoint PopupPoint{};
    TPopupAlignment Alignment = paLeft;
    // A control's context-menu handling pops the menu only when set.
    bool AutoPopup = true;
    TTrackButton TrackButton = tbRightButton;
    TNotifyEvent OnPopup;

    // Records the point, raises OnPopup and places hot keys and lines; the
    // menus of the library override it to show themselves.
    virtual void Popup(Int32 X, Int32 Y);

  protected:
    ~TPopupMenu() override = default;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Raises OnPopup.
    virtual void DoPopup(TObject* Sender);

  private:
    TComponent* FPopupComponent = nullptr;
};

// A window's menu. WM_COMMAND with lParam 0 sent to the window of the
// windowed control that owns it runs the item of that command.
class TMainMenu : public TMenu {
  public:
    explicit TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}

  protected:
    ~TMainMenu() override = default;
};

// The hidden window that receives the command of an item chosen in a popup
// menu: WM_COMMAND with the item's Command in the low word of wParam runs
// that item's Click. It exists while any popup menu does.
class TPopupList {
  public:
    HWND Window() const { return FWindow; }
    Int32 Count() const { return static_cast<Int32>(FMenus.size()); }
    void Add(TPopupMenu* Menu);
    void Remove(TPopupMenu* Menu);
    ~TPopupList();

  private:
    void WndProc(TMessage& Message);
    std::vector<TPopupMenu*> FMenus;
    HWND FWindow = nullptr;
};
extern TPopupList PopupList;

// ---------------------------------------------------------------------------
// Shortcut texts: modifiers as "Shift+", "Ctrl+" and "Alt+" in that order,
// then the key: "A".."Z", "0".."9", "F1".."F24", "BkSp", "Tab", "Enter",
// "Esc", "Space", "PgUp", "PgDn", "End", "Home", "Left", "Up", "Right",
// "Down", "Ins", "Del", "Num 0".."Num 9", "Num *", "Num +", "Num -",
// "Num .", "Num /". Any other key gives "".
String ShortCutToText(TShortCut ShortCut);
// The reverse, ignoring case and in any modifier order; 0 for a text it
// does not know.
TShortCut TextToShortCut(const String& Text);
// The accelerator of a caption: the character after the first "&" that is
// not part of "&&"; 0 when there is none.
wchar_t GetHotkey(const String& Text);
// The caption's accelerator is the key's character, ignoring case.
bool IsAccel(Word VK, const String& Str);
// The caption as shown: single "&" dropped, "&&" as "&".
String StripHotkey(const String& Text);
