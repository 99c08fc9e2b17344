// The check box on the button model, and the caption system button.
#include "CommonQuickControls.h"
#include "Forms.h"
#include "WPControl.h"

TQuickCheckBox::TQuickCheckBox(TComponent* AOwner) : TCustomQuickBtn(AOwner) {
    SetStyle(FS_Plain);
    SetTextAlign(ttaBitmapRight);
    SetSpacing(4);
    SetPopupAlign(Popup_Normal);
}

void TQuickCheckBox::SetDown(bool Value) {
    TCustomQuickBtn::SetDown(Value);
    ApplyDownValue();
}

// ---------------------------------------------------------------------------

TSysBtn::TSysBtn(TComponent* AOwner) : TQuickBtn(AOwner) {
    SetStayDown(false);
    SetSysCommand(scSystemMenu);
}

// Only the system menu command takes double clicks. Clearing the flag for the others lets
// MouseDown hand each quick second press to the inherited code as an ordinary press.
void TSysBtn::SetSysCommand(TSysCommand Value) {
    FSysCommand = Value;
    if (Value == scSystemMenu) ControlStyle |= csDoubleClicks;
    else ControlStyle &= ~csDoubleClicks;
}

void TSysBtn::DoSysCommand() {
    TComponent* owner = Owner();
    auto* form = dynamic_cast<TCustomForm*>(owner);
    auto* wp = dynamic_cast<TCustomWPForm*>(owner);
    switch (FSysCommand) {
    case scMinimize:
        // Acts only on a form owned by Application whose window already exists; for another owner
        // the click leaves the form as it is.
        if (form && form->Owner() == Application && form->HandleAllocated()) ShowWindow(form->Handle(), SW_MINIMIZE);
        break;
    case scMaximize:
        if (wp) wp->SetMaximized(!wp->GetMaximized());
        break;
    case scCaptionize:
        if (wp) wp->SetCaptionizedEx(!wp->GetCaptionized(), true);
        break;
    case scHelp:
        if (form && form->HandleAllocated()) PostMessageW(form->Handle(), WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
        break;
    case scClose:
        if (form) form->Close();
        break;
    case scModalOk:
        if (form) form->ModalResult = mrOk;
        break;
    default: break;
    }
}

// The command runs before the inherited Click, so with scModalOk the form's ModalResult is already
// mrOk when the inherited part starts.
void TSysBtn::Click() {
    DoSysCommand();
    TQuickBtn::Click();
}

void TSysBtn::DblClick() {
    TQuickBtn::DblClick();
    if (FSysCommand == scSystemMenu)
        if (auto* form = dynamic_cast<TCustomForm*>(Owner())) form->Close();
}

// The second press of a double click goes to DblClick alone; the inherited MouseDown doesn't see
// it.
void TSysBtn::MouseDown(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    if (Button == mbLeft && (Shift & ssDouble) && (ControlStyle & csDoubleClicks)) {
        DblClick();
        return;
    }
    TQuickBtn::MouseDown(Button, Shift, X, Y);
}

void TSysBtn::MouseUp(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    // A right click toggles the captionized state like the left one, but passes false where
    // DoSysCommand passes true.
    if (Button == mbRight && FSysCommand == scCaptionize)
        if (auto* wp = dynamic_cast<TCustomWPForm*>(Owner())) wp->SetCaptionizedEx(!wp->GetCaptionized(), false);
    TQuickBtn::MouseUp(Button, Shift, X, Y);
    if (FSysCommand == scMaximize || FSysCommand == scCaptionize) {
        // The form changed size under the pointer.
        POINT c{};
        bool inside = false;
        if (GetCursorPos(&c)) {
            const TPoint p = ScreenToClient(TPoint{c.x, c.y});
            inside = p.X >= 0 && p.Y >= 0 && p.X < Width() && p.Y < Height();
        }
        // The hover state is worked out again from the real cursor position, since the button may
        // have moved away without a mouse message. If GetCursorPos fails, the pointer counts as
        // outside.
        UpdateHover(inside);
        RestartFX();
    }
}
