// The popup menu base of the class library: what a control's context-menu
// handling calls. The menus of the system derive their own from it.
#pragma once

#include "Classes.h"

class TPopupMenu : public TComponent {
  public:
    explicit TPopupMenu(TComponent* AOwner) : TComponent(AOwner) {}
    // Shows the menu at a screen point.
    virtual void Popup(Int32 X, Int32 Y);
    // The control whose context menu this is, while it shows.
    TComponent* PopupComponent = nullptr;
    TNotifyEvent OnPopup;

  protected:
    ~TPopupMenu() override = default;
};
