#include "TouchTools.h"

#include "QuickControlHooks.h"

Int32 InputDeviceType = 0;
Int32 DefaultInputDeviceType = 0;

void SetInputDeviceType(Int32 Value, bool KeepCursors) {
    if (Value != InputDeviceType) {
        InputDeviceType = Value;
        if (!KeepCursors && BuildCursorSetHook) BuildCursorSetHook();
    }
    ApplyDefaultMenuLook();
}

void InitTouch() { DefaultInputDeviceType = 0; }
void DoneTouch() {}
