// The menu bar: the visible top-level items of a menu shown side by side,
// each opening its submenu through the library's popup menus; Left and
// Right and the mouse move from item to item while a submenu is open. The
// opening is posted to the bar's own window, so that the submenu that is
// open closes first. GUI thread only.
#pragma once

#include <vector>

#include "QuickControls.h"

class TMenu;
class TMenuItem;

enum TNewMenuStyle : Byte { CS_Normal, CS_OwnerDraw, CS_Sober, CS_Transparent };

struct TNewMenuEntry {
    TMenuItem* Item = nullptr;
    Int32 Left = 0, Right = 0;
    String Caption; // in capitals, without "&"
};

// Posted to the bar with the entry index in WParam: open that entry.
inline constexpr UINT WM_NEWMENU_OPENITEM = WM_USER + 333;

class TNewMenu : public TQuickCustomControl {
  public:
    explicit TNewMenu(TComponent* AOwner);
    void Dispatch(TMessage& Message) override;

    TNewMenuStyle Style() const { return FStyle; }
    void SetStyle(TNewMenuStyle Value);
    TMenu* MirrorMenu() const { return FMirrorMenu; }
    void SetMirrorMenu(TMenu* Menu);
    TColor ExtraColor() const { return FExtraColor; }
    void SetExtraColor(TColor Value);
    TNotifyEvent OnPopup;

    Int32 HotIndex() const { return FHotIndex; }
    bool SetHotIndex(Int32 Index);
    bool InLoop() const { return FInLoop; }
    const std::vector<TNewMenuEntry>& Entries() const { return FEntries; }
    void Layout();
    void OpenHotMenu();

    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) override;
    void MouseMove(TShiftState Shift, Int32 X, Int32 Y) override;

  protected:
    ~TNewMenu() override = default;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void WMOpenItem(TMessage& Message);
    void WMKeyDown(TMessage& Message);

    TNewMenuStyle FStyle = CS_Normal;
    TMenu* FMirrorMenu = nullptr;
    TColor FExtraColor = 0;
    Int32 FHotIndex = -1;
    bool FInLoop = false;
    std::vector<TNewMenuEntry> FEntries;
};
