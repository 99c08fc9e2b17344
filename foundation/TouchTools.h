// Touch input: the process-wide input device type. (The touch engine that
// dispatches WM_TOUCH contacts to the controls comes with the control
// classes it needs.)
#pragma once

#include "BaseTypes.h"

// 0 mouse, 1 touch.
extern Int32 InputDeviceType;
// The default of the "Input device type" setting.
extern Int32 DefaultInputDeviceType;

// Stores a changed type and, unless KeepCursors, rebuilds the cursor set;
// then, changed or not, re-applies the default popup-menu look.
void SetInputDeviceType(Int32 Value, bool KeepCursors);

void InitTouch();
void DoneTouch();
