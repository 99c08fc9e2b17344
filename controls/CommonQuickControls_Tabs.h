// The tab strip and the sheets it switches: TQuickCustomTabSelector lays
// its button tabs out in one of fifteen shapes and keeps the active tab's
// look; TQuickSheetSelector gives each sheet that names it a tab and shows
// one sheet at a time; a TVectorSheet can slide in over 150 ms on the shared
// animation timer. GUI thread only.
#pragma once

#include <vector>

#include "CommonQuickControls_Panel.h"

enum TTabSelectorStyle : Byte {
    tsNormal,
    tsRoundEnds,
    tsAltNormalLeft,
    tsAltNormalRight,
    tsItalic,
    tsAltItalic,
    tsClassic,
    tsClassicClipped,
    tsAltClassic,
    tsHybridLeft,
    tsHybridRight,
    tsHybrid2Left,
    tsHybrid2Right,
    tsArrow,
    tsArrowEndless
};

using TTabSelectorOptions = Word;
enum : TTabSelectorOptions {
    tsFixedWidth = 1u << 0,
    tsFillWidth = 1u << 1,
    tsShowPressed = 1u << 2,
    tsLeftAlign = 1u << 3,
    tsRightAlign = 1u << 4,
    tsStayDown = 1u << 5,
    tsBottomUp = 1u << 6,
    tsActiveUp = 1u << 7,
    tsActiveNoBorder = 1u << 8,
    tsInactiveNoBorder = 1u << 9,
    tsConnectToPanel = 1u << 10,
    tsEnlargeActive = 1u << 11,
    tsAltZOrder = 1u << 12,
    tsRoughHitTest = 1u << 13,
    tsFadeAnim = 1u << 14,
};

class TQuickCustomTabSelector : public TQuickBorderedControl {
  public:
    explicit TQuickCustomTabSelector(TComponent* AOwner);
    void Dispatch(TMessage& Message) override;
    void Paint() override;
    TColor GetBackColor() override;
    bool DoMouseWheel(TShiftState Shift, Int32 WheelDelta, TPoint MousePos) override;
    void ChangeScale(Int32 M, Int32 D) override;

    TNotifyEvent OnChange; // the active entry changed
    TNotifyEvent OnArrange; // the tabs were arranged

    // ---- new virtual operations, in slot order
    virtual TQuickBtn* GetTab(Int32 I) = 0;
    virtual void TabClick(TObject* Sender);
    virtual void ArrangeTabs();
    virtual void SetBtnStyle(Byte Value);
    virtual Int32 GetActiveIndex() = 0;
    virtual void SetActiveIndex(Int32 I) = 0;
    virtual void StepActive(Int32 Delta) = 0;

    // A new tab button owned by Owner, on the strip, in the strip's look.
    TQuickBtn* AddTab(TComponent* Owner, const String& Caption);
    void UpdateTabButton(TQuickBtn* Tab, bool Active);
    void SetActiveTextColor(TColor Color);
    Int32 EntryCount() const { return static_cast<Int32>(FEntries.size()); }

    // ---- settings
    Int32 TextSpacing() const { return FTextSpacing; }
    void SetTextSpacing(Int32 Value);
    Int32 BtnGap() const { return FBtnGap; }
    void SetBtnGap(Int32 Value);
    Int32 MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(Int32 Value);
    TTabSelectorStyle Style() const { return FStyle; }
    void SetStyle(TTabSelectorStyle Value);
    Byte BtnStyle() const { return FBtnStyle; }
    TQuickBorderStyle BtnBorderStyle() const { return FBtnBorderStyle; }
    void SetBtnBorderStyle(TQuickBorderStyle Value);
    TTabSelectorOptions Options() const { return FOptions; }
    void SetOptions(TTabSelectorOptions Value);
    TColor BtnColor() const { return FBtnColor; }
    void SetBtnColor(TColor Value);
    TColor BtnPressedColor() const { return FBtnPressedColor; }
    void SetBtnPressedColor(TColor Value);
    TColor TextPressedColor() const { return FTextPressedColor; }
    void SetTextPressedColor(TColor Value);

  protected:
    ~TQuickCustomTabSelector() override = default;
    void WMNCHitTest(TMessage& Message);

    Int32 FTextSpacing = 10;
    Int32 FBtnGap = 0;
    Int32 FMaxWidth = 0;
    TTabSelectorStyle FStyle = tsNormal;
    Byte FBtnStyle = FS_ZevFlat2;
    TQuickBorderStyle FBtnBorderStyle = bsNone;
    TTabSelectorOptions FOptions = tsShowPressed | tsStayDown;
    TColor FBtnColor = -1;
    TColor FBtnPressedColor = -1;
    TColor FTextPressedColor = -1;
    std::vector<TQuickCustomControl*> FEntries; // the sheets, in tab order
};

class TQuickSheetSelector;

// What every sheet keeps of its tab.
struct TSheetTab {
    TQuickBtn* Tab = nullptr; // owned by the sheet, placed on the selector
    String BtnHint;
    Int32 SheetIndex = 0;
    TQuickSheetSelector* Selector = nullptr;
};

// The part the two sheet classes share.
class ISheetTabbed {
  public:
    virtual TSheetTab& SheetTab() = 0;

  protected:
    ~ISheetTabbed() = default;
};

// The tab record of a sheet, nil for a control that is no sheet.
TSheetTab* SheetTabOf(TControl* Sheet);

using TSLChanging = TMethod<void(TObject* Sender, TQuickCustomControl*& Value)>;

class TQuickSheetSelector : public TQuickCustomTabSelector {
  public:
    using TQuickCustomTabSelector::TQuickCustomTabSelector;
    void BeforeDestruction() override;
    void Loaded() override;

    TQuickBtn* GetTab(Int32 I) override;
    void TabClick(TObject* Sender) override;
    void ArrangeTabs() override;
    Int32 GetActiveIndex() override;
    void SetActiveIndex(Int32 I) override;
    // Ends without a change when no sheet is enabled.
    void StepActive(Int32 Delta) override;

    TQuickCustomControl* ActiveSheet() const { return FActiveSheet; }
    void SetActiveSheet(TQuickCustomControl* Value);
    TQuickCustomControl* Sheet(Int32 I) const;
    TSLChanging OnChanging;

    void RegisterSheet(TQuickCustomControl* Sheet);
    void UnregisterSheet(TQuickCustomControl* Sheet);
    // A vector sheet slides; others show for D = +-2 and hide for D = +-1.
    void ShowSheet(TQuickCustomControl* Sheet, TQuickCustomControl* Other, Int32 D);

  protected:
    ~TQuickSheetSelector() override = default;
    Int32 IndexOf(TQuickCustomControl* Sheet) const;
    TQuickCustomControl* FActiveSheet = nullptr;
};

// A page painted in its colour over its clip.
class TQuickSheet : public TQuickBorderedControl, public ISheetTabbed {
  public:
    explicit TQuickSheet(TComponent* AOwner);
    void BeforeDestruction() override;
    void Dispatch(TMessage& Message) override;
    void Paint() override;
    TSheetTab& SheetTab() override { return FSheetTab; }

    TQuickSheetSelector* Selector() const { return FSheetTab.Selector; }
    void SetSelector(TQuickSheetSelector* Value);
    Int32 SheetIndex() const { return FSheetTab.SheetIndex; }
    void SetSheetIndex(Int32 Value) { FSheetTab.SheetIndex = Value; }
    const String& BtnHint() const { return FSheetTab.BtnHint; }
    void SetBtnHint(const String& Value);

  protected:
    ~TQuickSheet() override = default;
    TSheetTab FSheetTab;
};

// A vector panel as a page; it slides in from the side of travel.
class TVectorSheet : public TVectorPanel, public ISheetTabbed {
  public:
    explicit TVectorSheet(TComponent* AOwner);
    void BeforeDestruction() override;
    void Dispatch(TMessage& Message) override;
    void Paint() override;
    void UpdateCaptionRect() override;
    TSheetTab& SheetTab() override { return FSheetTab; }

    TQuickSheetSelector* Selector() const { return FSheetTab.Selector; }
    void SetSelector(TQuickSheetSelector* Value);
    Int32 SheetIndex() const { return FSheetTab.SheetIndex; }
    void SetSheetIndex(Int32 Value) { FSheetTab.SheetIndex = Value; }
    const String& BtnHint() const { return FSheetTab.BtnHint; }
    void SetBtnHint(const String& Value);
    TNotifyEvent OnVisibleChanged;

    // ---- the slide
    void Slide(TQuickCustomControl* Other, Int32 D);
    void SlideTick();
    Single SlidePos() const { return FSlidePos; }
    Int32 ContentOffset() const { return FContentOffset; }
    Int32 SlideDir() const { return FSlideDir; }
    TDIB* Snapshot() const { return FSnapshot; }
    Int32 SnapshotAlpha() const { return FSnapshotAlpha; }
    Int32 SnapshotX() const { return FSnapshotX; }

  protected:
    ~TVectorSheet() override = default;
    TSheetTab FSheetTab;
    Single FSlidePos = 0;
    Int32 FContentOffset = 0;
    Int32 FSlideDir = 0;
    TDIB* FSnapshot = nullptr;
    Int32 FSnapshotAlpha = 0;
    Int32 FSnapshotX = 0;
};
