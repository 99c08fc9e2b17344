// The settings of the value controls and the popup-menu services that the
// foundation calls but the controls own. The variables live here; the
// controls and menus install the hooks when they start, and every hook is
// tested for nil before it is called.
#pragma once

#include "BaseTypes.h"

class TObject;

// The shared "Smoothing factor", 128 at first.
extern Int32 SmoothingFactor;
// The per-frame coefficient of the value smoothing; written only by
// SetAnimFrameInterval.
extern Single AnimSmoothingCoef;
// The shared "Fancy animations" level, 2 at first.
extern Int32 FancyAnimations;
// The shared "Menu transparency" switch, on at first.
extern bool MenuTransparency;
// The shared "High Visibility" setting, off at first; the value controls
// read it from the GUI settings when they start.
extern bool HighVisibilityOn;

// Stores the factor and recomputes AnimSmoothingCoef for the frame interval.
void SetSmoothingFactor(Int32 Value);
// Nothing when Level is the stored one; otherwise stores it, recomputes the
// menus' alpha mode and sets the four margins of the default menu look to
// 2 from level 3, else to 0.
void SetFancyAnimations(Int32 Level);
void SetMenuTransparency(bool On);

// Installed by the popup menus.
extern void (*RecomputeMenuAlphaModeHook)();
// Sets the four margins of the default popup-menu look; nil while that
// look does not exist.
extern void (*SetDefaultMenuMarginsHook)(Int32 Value);
// TQuickMenuProp.SetDefaults on the default properties; nil while they do
// not exist.
extern void (*DefaultMenuPropSetDefaultsHook)();
extern bool (*IsQuickMenuActiveHook)();
extern bool (*CloseActiveQuickMenuOnClickOutsideHook)();
// Whether a form is a popup-menu window.
extern bool (*IsQuickPopupMenuWindowHook)(TObject* Form);

// The menu services with their fallbacks when the menus are not there.
bool IsQuickMenuActive();
bool CloseActiveQuickMenuOnClickOutside();
bool IsQuickPopupMenuWindow(TObject* Form);
void ApplyDefaultMenuLook();

// Opens the name dialog at a screen point with a caption and the name to
// edit; true when the name was accepted. Installed by the name dialog; nil
// while it is not there, and callers then do nothing.
extern bool (*ShowNameEditDialogHook)(Int32 X, Int32 Y, const String& Caption, String& Name,
                                      Int32 FontHeight, Int32 Flags);

// Installed by the bitmap library and the cursor set.
extern void (*FreeScratchPoolHook)();
extern void (*BuildCursorSetHook)();
