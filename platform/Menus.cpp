// The popup menu base.
#include "Menus.h"

void TPopupMenu::Popup(Int32, Int32) { OnPopup(this); }
