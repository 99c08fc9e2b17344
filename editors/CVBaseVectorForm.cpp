/*
 * Builds a borderless form with its own caption bar and buttons, and places controls in the
 * caption row by their Tag. AfterConstruction sets up the form, connects the two align handlers,
 * calls the virtual CreateControls and then fixes the size limits. The handlers do their work
 * later, when the form's children are aligned.
 */
#include "CVBaseVectorForm.h"

#include "BtnFrames.h"
#include "QuickDispMetrics.h"

TCVBaseVectorForm::TCVBaseVectorForm(TComponent* AOwner) : TVectorForm(AOwner) {}

// The controls are made here and not in the constructor, where the virtual call would not yet
// reach a derived class. FixMinMaxToClient comes last because an override of CreateControls may
// change the client size.
void TCVBaseVectorForm::AfterConstruction() {
    TVectorForm::AfterConstruction();
    SetBorderStyle(TFormBorderStyle::bsNone);
    SetColor(CVFormColor);
    SetClientSize(322, 253);
    GlassFrame.SheetOfGlass = true;
    OnAlignInsertBefore = TAlignInsertBeforeEvent(this, &TCVBaseVectorForm::FormAlignInsertBefore);
    OnAlignPosition = TAlignPositionEvent(this, &TCVBaseVectorForm::FormAlignPosition);
    CreateControls();
    FixMinMaxToClient();
}

void TCVBaseVectorForm::CreateControls() {
    NewCaption = New<TNewCaption>(this);
    NewCaption->SetParent(this);
    NewCaption->SetHeight(26);
    NewCaption->SetAlign(alTop);
    NewCaption->SetStyle(CS_Sober);
    NewCaption->SetActiveColor(CVFormColor);
    NewCaption->SetInactiveColor(CVFormColor);
    NewCaption->SetTextActiveColor(CVCaptionTextColor);
    NewCaption->SetTextInactiveColor(9670537);
    NewCaption->SetTextLeft(4);
    NewCaption->TextRightGap = 18;
    NewCaption->Padding()->SetMargins(1, 1, 1, 2);
    NewCaption->CreateQuickFont();
    NewCaption->QuickFont()->SetName(L"P_LargeTitleBar");

    // Makes one caption button with the shared look. The buttons start hidden except for the close
    // button; a derived dialog shows those it needs.
    auto make = [this](TAlign align, bool visible, const wchar_t* glyph, TSysCommand command, const wchar_t* hint,
                       TColor colour) {
        TSysBtn* b = New<TSysBtn>(this);
        b->SetBounds(0, 0, 21, 21);
        b->SetStyle(FS_SoberOutlineTransparent);
        b->SetFXType(FX_Blend);
        b->SetFXWhen(FX_OnOver);
        b->SetAllCorners(BC_Bean);
        b->CreateQuickFont();
        b->QuickFont()->SetName(L"P_HNGlyphs");
        b->QuickFont()->SetColor(CVCaptionTextColor);
        b->SetHotMargins(true);
        b->SetCaption(glyph);
        b->SetSysCommand(command);
        b->SetHint(hint);
        b->SetColor(colour);
        b->SetVisible(visible);
        b->SetAlign(align);
        b->SetParent(NewCaption);
        return b;
    };
    MaxBtn = make(alRight, false, L"o", scMaximize, L"|Maximize / restore", 16692280);
    MinBtn = make(alRight, false, L"n", scMinimize, L"|Minimize", 16692280);
    MenuBtn = make(alLeft, false, L"", TSysCommand(0), L"|Options", 3643135);
    MenuBtn->SetOptions(MenuBtn->Options() | tbDirectClick | tbTransparent | tbDownArrow);
    MenuBtn->QuickFont()->SetName(L"P_LargeTitleBar");
    MenuBtn->SetPopupAlign(Popup_Bottom);
    MenuBtn->SetPopupButton(mbLeft);
    CaptionizeBtn = make(alRight, false, L"q", scCaptionize, L"|Captionize", 16692280);
    CloseBtn = make(alRight, true, L"m", scClose, L"|^^Escape^Close", 3643135);
    CloseBtn->SetAccelKey(27);
}

// A strict comparison: of two controls with equal Tags neither goes before the other.
bool TCVBaseVectorForm::FormAlignInsertBefore(TWinControl*, TControl* C1, TControl* C2) { return C1->Tag < C2->Tag; }

// Leaves controls with other Tags where the aligner put them. The row is raised by one line width,
// or by 1 without metrics. At the right end a control 21 wide against an edge at 322 gets a left
// of 301.
void TCVBaseVectorForm::FormAlignPosition(TWinControl*, TControl* Control, Int32& NewLeft, Int32& NewTop,
                                          Int32& NewWidth, Int32&, TRect& AlignRect) {
    if (Control->Tag < 100 || Control->Tag > 130) return;
    TDispMetrics* m = GetDispMetrics(this);
    NewTop = AlignRect.Top - (m ? m->LineWidth : 1);
    NewLeft = Control->Tag == 100 ? AlignRect.Left : AlignRect.Right - NewWidth;
}
