// The shared GUI settings and the start-up scaling: the system's and the
// monitor's resolution, then the maker's settings, which set the display
// scales, the animation level, the smoothing, the menu transparency and the
// input device type.
#pragma once

#include "BaseTypes.h"

// The key below HKEY_CURRENT_USER; only read.
extern const wchar_t* const GUISettingsKey;

// Values below 96 mean "not set".
void SetGUIScaling(Int32 Main, Int32 Popups, Int32 Toolbars, Int32 Rounded, Int32 True);
// The same with the screen's figures given.
void SetGUIScalingFor(Int32 ScreenPPI, Int32 DesktopHeight, Int32 Main, Int32 Popups, Int32 Toolbars, Int32 Rounded,
                      Int32 True);
// A setting as a decimal number; Default when the key or the value is
// missing, not text, or not a number.
Int32 ReadGUISetting(const wchar_t* Name, Int32 Default);
void ReadGUISettings();

// The start-up after the display metrics exist: monitor resolution,
// settings, fonts, cursor set.
void InitGUISettings();
