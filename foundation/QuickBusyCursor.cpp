#include "QuickBusyCursor.h"

#include <windows.h>

#include "Forms.h"
#include "QuickControlHooks.h"

void (*BeginWaitAnimationHook)() = nullptr;
void (*EndWaitAnimationHook)() = nullptr;

namespace {
constexpr TCursor BusyCursorIndex = 213; // the cursor set's busy glyph

Int32 BusyLevel = 0;
TCursor SavedCursor = crDefault;
// What the outermost Begin did: a Begin that found the cursor hidden still
// counts its level, so that its End stays paired, but changes nothing and
// leaves nothing for the last End to restore.
bool BusySaved = false;
bool BusyAnimated = false;

bool CursorHidden() {
    CURSORINFO info{};
    info.cbSize = sizeof info; // 24
    return GetCursorInfo(&info) && (info.flags & (CURSOR_SHOWING | 0x2 /* CURSOR_SUPPRESSED */)) == 0;
}
} // namespace

Int32 BusyCursorLevel() { return BusyLevel; }

void BeginBusyCursor() {
    if (BusyLevel++ > 0 || !Screen) return;
    BusySaved = BusyAnimated = false;
    if (CursorHidden()) return;
    SavedCursor = Screen->Cursor();
    BusySaved = true;
    if (FancyAnimations >= 3 && BeginWaitAnimationHook) {
        Screen->SetCursor(crArrow);
        BusyAnimated = true;
        BeginWaitAnimationHook();
    } else {
        Screen->SetCursor(BusyCursorIndex);
    }
}

void EndBusyCursor() {
    if (BusyLevel <= 0) return;
    if (--BusyLevel > 0) return;
    if (BusyAnimated && EndWaitAnimationHook) EndWaitAnimationHook();
    if (BusySaved && Screen) Screen->SetCursor(SavedCursor);
    BusySaved = BusyAnimated = false;
}
