// The modal dialogs' thread mouse hook.
#include "WPControl_ModalHook.h"

#include "Forms.h"

HHOOK ModalMouseHook = nullptr;
bool (*ModalHookCancels)(TCustomForm* Form) = nullptr;
void* ModalHookOwner = nullptr;

LRESULT CALLBACK ModalMouseHookProc(int Code, WPARAM WParam, LPARAM LParam) {
    if (Code == HC_ACTION && WParam == WM_NCRBUTTONDOWN && ModalHookCancels)
        if (TCustomForm* f = Screen->ActiveCustomForm(); f && ModalHookCancels(f)) f->ModalResult = mrCancel;
    // The press is passed on even after a cancel, so it still reaches its window.
    return CallNextHookEx(ModalMouseHook, Code, WParam, LParam);
}

void RemoveModalMouseHook() {
    // Without a hook this changes nothing. Clearing the handle lets the next activation at modal
    // level 1 install a new one.
    if (ModalMouseHook) UnhookWindowsHookEx(ModalMouseHook);
    ModalMouseHook = nullptr;
    ModalHookOwner = nullptr;
}
