/*
 * Holds the shared look and animation settings, and the hooks through which other code reacts to
 * them or answers questions about menus. Setters store the value before calling a hook, so the
 * hook can read the new state. A hook left nil is skipped, and the menu queries then answer false.
 */
#include "QuickControlHooks.h"

#include "QuickAnimTimer.h"

Int32 SmoothingFactor = 128;
Single AnimSmoothingCoef = 1.0f;
Int32 FancyAnimations = 2;
bool MenuTransparency = true;
bool HighVisibilityOn = false;

void (*RecomputeMenuAlphaModeHook)() = nullptr;
void (*SetDefaultMenuMarginsHook)(Int32) = nullptr;
void (*DefaultMenuPropSetDefaultsHook)() = nullptr;
bool (*IsQuickMenuActiveHook)() = nullptr;
bool (*CloseActiveQuickMenuOnClickOutsideHook)() = nullptr;
bool (*IsQuickPopupMenuWindowHook)(TObject*) = nullptr;
bool (*ShowNameEditDialogHook)(Int32, Int32, const String&, String&, Int32, Int32) = nullptr;
void (*FreeScratchPoolHook)() = nullptr;
void (*BuildCursorSetHook)() = nullptr;

void SetSmoothingFactor(Int32 Value) {
    SmoothingFactor = Value;
    // The interval stays the same; the call is made to recompute AnimSmoothingCoef from the new
    // factor.
    SetAnimFrameInterval(FrameInterval);
}

void SetFancyAnimations(Int32 Level) {
    if (Level == FancyAnimations) return;
    FancyAnimations = Level;
    if (RecomputeMenuAlphaModeHook) RecomputeMenuAlphaModeHook();
    // Level 3 and above passes 2, lower levels 0; an unchanged level returned earlier without
    // calling hooks.
    if (SetDefaultMenuMarginsHook) SetDefaultMenuMarginsHook(Level >= 3 ? 2 : 0);
}

void SetMenuTransparency(bool On) {
    MenuTransparency = On;
    if (RecomputeMenuAlphaModeHook) RecomputeMenuAlphaModeHook();
}

bool IsQuickMenuActive() { return IsQuickMenuActiveHook ? IsQuickMenuActiveHook() : false; }
bool CloseActiveQuickMenuOnClickOutside() {
    return CloseActiveQuickMenuOnClickOutsideHook ? CloseActiveQuickMenuOnClickOutsideHook() : false;
}
bool IsQuickPopupMenuWindow(TObject* Form) {
    return Form && IsQuickPopupMenuWindowHook ? IsQuickPopupMenuWindowHook(Form) : false;
}
void ApplyDefaultMenuLook() {
    if (DefaultMenuPropSetDefaultsHook) DefaultMenuPropSetDefaultsHook();
}
