// The thread mouse hook of the framework's modal dialogs: while one modal
// dialog is active, a right press on any non-client area of the thread
// cancels it. Kept apart from the form classes, so that the unit list can
// remove a hook left behind at unload without linking the forms.
#pragma once

#include <windows.h>

class TCustomForm;

// The thread's hook; 0 when none is installed.
extern HHOOK ModalMouseHook;
// Whether a right press on a non-client area cancels Form; set by the forms
// when they install the hook.
extern bool (*ModalHookCancels)(TCustomForm* Form);
// The form whose activation installed the hook.
extern void* ModalHookOwner;
// The hook procedure, reachable for tests that cannot make the system call it.
LRESULT CALLBACK ModalMouseHookProc(int Code, WPARAM WParam, LPARAM LParam);
// Removes the hook (its form freed, the library unloaded).
void RemoveModalMouseHook();
