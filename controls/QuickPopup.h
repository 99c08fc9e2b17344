// What all popup menus of the library share: the look of a menu window
// (TQuickMenuProp) with the process-wide default, the alpha mode, the
// opacity of stacked menu levels and its fade, the globals of the one open
// menu, the queries other layers ask, the two thread hooks that close an
// open menu; and the menu item TQuickMenuItem with the menu builders.
// GUI thread only.
#pragma once

#include <windows.h>

#include "Menus.h"
#include "QuickControlHooks.h"
#include "QuickFont.h"

class TControl;

// ---------------------------------------------------------------------------
// The look of one menu window. The fields other than the fonts sit in one
// block, so that Assign copies every one of them.
struct TQuickMenuPropFields {
    TColor FBorderColor = 0; // frame and column separators
    TColor FBackColor = 0;
    TColor FTextColor = 0;
    TColor FHiliteColor = 0; // background of the selected item
    TColor FHiliteTextColor = 0;
    TColor FDisabledColor = 0;
    TColor FLineColor = 0; // separators and section-title backgrounds
    TColor FTitleColor = 0;
    TColor FTintColor = 0;  // kept for styling handlers; not drawn
    Int32 FAlpha = 0;       // window opacity 0..255
    Int32 FAlphaStep = 0;   // taken off each level above the active one
    bool FOpenLeft = false; // submenus open to the left
    Single FScale = 0;      // at least 0.8181818
    TRect FMargins{};       // padding inside the frame around each column
    Int32 FMinWidth = 0;    // 0: none
    Int32 FItemHeight = 0;
    Int32 FTextIndent = 0;
    Int32 FBorder = 0;
    Int32 FColumnGap = 0;
    Int32 FCheckWidth = 0; // left gutter with marks
    Int32 FNoCheckWidth = 0;
    Int32 FArrowWidth = 0; // right column with submenu arrows
    Int32 FNoArrowWidth = 0;
    Int32 FGlyphWidth = 0; // measured during layout
    Int32 FGlyphGap = 0;
    Int32 FTitleIndent = 0;
    Int32 FTitleHeight = 0;
    Int32 FLineWidth = 0;
    Int32 FLineMargin = 0; // above a separator line
    Int32 FShortCutGap = 0;
};

class TQuickMenuProp : public TObject, public TQuickMenuPropFields {
  public:
    // Fonts: 0 normal, 1 bold (default items), 2 small (section titles),
    // 3 shortcuts, 4 marks and item glyphs, 5 the gutter character.
    TQuickFont* FFonts[6] = {};

    TQuickMenuProp();
    void BeforeDestruction() override;

    void SetDefaults();
    // SetScale with the popup display metrics' scale.
    void UpdateScale();
    // Sizes from a scale; a scale below 0.8181818 (or not a number) counts
    // as 0.8181818, one above 1000/11, where the text font stops growing,
    // as 1000/11.
    void SetScale(Single Scale);
    void SetColors(TColor Back, TColor Hilite, TColor Text, TColor HiliteText, Int32 Mode);
    void SetColorPair(TColor Back, TColor Hilite, Int32 Mode);
    // The dark scheme from a base colour.
    void SetColorsFromBase(TColor Base, TColor Hilite);
    // Moves each text colour toward its background by Weight/256.
    void FadeTextColors(Int32 Weight);
    void Assign(const TQuickMenuProp* Source);

  protected:
    ~TQuickMenuProp() override = default;
};

// The smallest and largest scale of a menu look.
constexpr Single QuickMenuMinScale = 0.8181818f;
constexpr Single QuickMenuMaxScale = 1000.0f / 11.0f;

// ---------------------------------------------------------------------------
// The open menu as the shared state sees it; the popup menu control
// implements it.
class IQuickOpenMenu {
  public:
    // Options hold poClickAnyOutside.
    virtual bool ClosesOnClickOutside() = 0;
    // Closes every window of the menu, as when it is left without a choice.
    virtual void CloseAllWindows() = 0;
    virtual Int32 NavCommand(Int32 Code, Int32 Value) = 0;

  protected:
    ~IQuickOpenMenu() = default;
};

// The open menu; nil when none.
extern IQuickOpenMenu* ActiveQuickMenu;
// The menu bar that opened the current menu and its window (or its
// parent's when the bar is windowless).
extern TControl* ActiveNewMenu;
extern HWND ActiveNewMenuWnd;
// 0 opaque, 1 translucent without desktop composition, 2 translucent with it.
extern Int32 QuickMenuAlphaMode;
extern TQuickMenuProp* DefaultQuickMenuProp;
// How far menu windows keep from the work area's edges.
extern TRect QuickMenuScreenMargins;
extern Int32 SubmenuDelay;   // ms
extern Int32 ClickFlashTime; // ms
// Separates the folders of FillMenuFromStrings; a caller may change it for
// one call and set it back.
extern String QuickMenuPathDelimiter;
// ms for an opacity fade upward and downward.
extern Int32 QuickMenuAlphaFadeTimes[2];
extern HWND SavedActiveWindow;
// X is MaxInt when none.
extern TPoint LastMenuMousePos;
extern HHOOK QuickMenuCallWndHook;
extern HHOOK QuickMenuMouseHook;

// IsQuickMenuActive and CloseActiveQuickMenuOnClickOutside are answered
// through the hooks this unit installs (QuickControlHooks.h).
// Closes every window of the open menu; false when none is open.
bool CloseActiveQuickMenu();
Int32 QuickMenuNavCommand(Int32 Code, Int32 Value);
void SetActiveNewMenu(TControl* Bar);
void UpdateQuickMenuAlphaMode();
// Bracket the life of an open menu: the active window is saved, the
// screen cursor is the arrow, and no mouse position is known.
void BeginQuickMenuMode();
void EndQuickMenuMode();
// Installs the call-window and the mouse hook of this thread for the open
// menu, and removes them (each handle cleared).
void InstallQuickMenuHooks();
void RemoveQuickMenuHooks();
// 0 not a line, 1 "-" alone (a separator), 2 "-" followed by text (a
// section title).
Int32 QuickMenuLineKind(const String& Caption);
// The type-ahead character of a virtual key, or 0.
wchar_t MenuKeyToChar(Word Key);

// ---------------------------------------------------------------------------
// The opacity of stacked menu levels. Levels are given root first; Out
// receives the opacity of each, 0..255.
struct TQuickMenuLevelAlpha {
    Int32 Alpha;     // the level's FAlpha
    Int32 AlphaStep; // its FAlphaStep
    bool Active;     // the window the pointer or keyboard last worked in
};
void QuickMenuStackedAlphas(const TQuickMenuLevelAlpha* Levels, Int32 Count, bool MultiAlphaBlend,
                            Int32* Out);

// One menu window's opacity fade, each window with its own factor.
struct TQuickMenuAlphaFade {
    Single Current = 255; // the opacity now
    Int32 Target = 255;
    Single Factor = 0; // per frame, for the direction of this fade
    // Sets the target. Animated (alpha mode 2 and a ticking window): the
    // factor for the direction is taken from the frame interval and the
    // answer is -1 (the ticks move the opacity); otherwise the opacity
    // jumps and the answer is the opacity to apply.
    Int32 SetTarget(Int32 NewTarget, bool Animated);
    // One tick over Frames elapsed frames: the opacity to apply, or -1
    // when it rests at the target.
    Int32 Step(Int32 Frames);
    bool Running() const { return Round(Current) != Target || Current != static_cast<Single>(Target); }
};

// ---------------------------------------------------------------------------
// Menu items.
using TQuickMenuItemFlags = Word;
enum : TQuickMenuItemFlags {
    qmfNormalCaption = 0x1, // "&" and a leading "-" shown as they are
    qmfStartEllipsis = 0x2,
    qmfEndEllipsis = 0x4,
    qmfClickIfInvisible = 0x8, // available for shortcuts even when hidden
    qmfNoAnim = 0x10,          // no click flash
    qmfHideIfChild = 0x20,     // shown only in a root window
    qmfDraggable = 0x40,
    qmfNoClick = 0x80,
    qmfNoClose = 0x100,
};

class TQuickMenuItem : public TMenuItem {
  public:
    explicit TQuickMenuItem(TComponent* AOwner) : TMenuItem(AOwner) {}
    TQuickMenuItemFlags Flags = 0;

    bool IsAvailable() const override;
    void* GetHandle() override { return nullptr; }
    void RebuildHandle() override {}
    void BuildHandle() override {}
    // An already checked radio item does nothing.
    void Click() override;
    bool IsLine() const override;

  protected:
    ~TQuickMenuItem() override = default;
};

// The flags of an item; plain menu items have none.
TQuickMenuItemFlags QuickMenuItemFlags(const TMenuItem* Item);

// What an item's ImageIndex shows: the high half, as a signed 16-bit value
// other than -1 and 0, is the character of an item glyph; the low half the
// gutter character (ImageIndex >= 0) or a mark (0..12, above 12 as 12), or
// nothing (0xFFFF).
constexpr Int32 NoItemGlyph = -1;
Int32 ItemGlyphChar(Int32 ImageIndex);
// The gutter mark, in order: the drag handle (mark 3) for a draggable item;
// for ImageIndex >= 0 the low half as a character (mark 12); the radio or
// check mark (9 or 1) of a checked or auto-check item; else the low half as
// a mark 0..12 unless it is 0xFFFF; -1 for none.
Int32 ItemGutterMark(const TMenuItem* Item);
constexpr Int32 MarkDragHandle = 3, MarkCheck = 1, MarkRadio = 9, MarkGutterChar = 12;

// A TQuickMenuItem owned by Parent with the caption and click handler,
// inserted at Index (appended when negative or past the end).
TMenuItem* AddQuickMenuItem(TMenuItem* Parent, Int32 Index, const String& Caption, TNotifyEvent OnClick);

// The most folder levels FillMenuFromStrings makes for one string; deeper
// folder names are dropped.
constexpr Int32 QuickMenuMaxPathDepth = 256;

using TMenuItemCallback = TMethod<void(TMenuItem* Item)>;
// One item per string of List under Parent, folder paths split at
// QuickMenuPathDelimiter: PathMode 0 submenus, 1 a section first and then
// alternating, other values sections at every level, at most
// QuickMenuMaxPathDepth levels. Options bit 0: each Tag is TagBase + the
// string's object, else TagBase + its index. The items are made without
// owner; their parent frees them.
void FillMenuFromStrings(TMenuItem* Parent, TStringList* List, Int32 PathMode, Int32 TagBase,
                         TNotifyEvent OnClick, TMenuItemCallback OnItem, Int32 Options);

// ---------------------------------------------------------------------------
void InitQuickPopup();
void DoneQuickPopup();
