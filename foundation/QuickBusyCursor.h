// The nested busy cursor of long operations on the GUI thread: the busy
// shape of the glyph cursor set, or, from "Fancy animations" level 3, the
// arrow with the busy spinner beside it.
#pragma once

#include "BaseTypes.h"

// Pairs around a long operation; only the outermost pair changes the cursor.
void BeginBusyCursor();
void EndBusyCursor();

// The nesting depth; never below 0.
Int32 BusyCursorLevel();

// The busy spinner, installed by the window framework at start-up; while nil
// the busy shape is shown at every level.
extern void (*BeginWaitAnimationHook)();
extern void (*EndWaitAnimationHook)();
