// The unpainted form with its modal mouse hook, and the wallpaper form.
#include "WPControl_Forms.h"

// The GDI fill of the frame painters (its unit's border names clash with the forms').
void FillSolidRectColor(HDC DC, const TRect& Rect, Cardinal Color);
#include "NewCaption.h"

namespace {
// The cast gives null for a null pointer or a form of another class, so a right press leaves such
// a dialog open.
bool CancelsOnNCRightClick(TCustomForm* Form) {
    auto* f = dynamic_cast<TUnpaintedWPForm*>(Form);
    return f && f->NCRightClickCancels();
}
} // namespace

// ---------------------------------------------------------------------------
TUnpaintedWPForm::TUnpaintedWPForm(TComponent* AOwner) : TCustomWPForm(AOwner) {}

void TUnpaintedWPForm::BeforeDestruction() {
    FCaptionBar = nullptr;
    // LastActiveForm is a bare pointer that Deactivate sets. Left in place, it would point at a
    // freed form.
    if (LastActiveForm == this) LastActiveForm = nullptr;
    // A hook left behind would call into a freed form or an unloaded module.
    if (ModalHookOwner == this) RemoveModalMouseHook();
    TCustomWPForm::BeforeDestruction();
}

void TUnpaintedWPForm::SetFocus() {
    if (!Active() && HandleAllocated() && Parent()) ::SetFocus(Handle());
    TCustomWPForm::SetFocus();
}

TModalResult TUnpaintedWPForm::ShowModal() {
    if (FormStyle() == fsStayOnTop) SetFormStyle(fsNormal);
    return TCustomWPForm::ShowModal();
}

void TUnpaintedWPForm::DoShow() {
    TCustomWPForm::DoShow();
    // A top-level form leaves its activation to the system. A child form has to take the focus
    // itself and make itself the parent form's active control, unless qfNoRefocus asks for the
    // focus to stay where it is.
    if (Parent() && !(FQuickFlags & qfNoRefocus)) {
        Refocus();
        if (TCustomForm* pf = GetParentForm(Parent())) pf->SetActiveControl(this);
    }
}

void TUnpaintedWPForm::DoHide() {
    TCustomWPForm::DoHide();
    if (LastActiveForm == this) LastActiveForm = nullptr;
    if (Parent()) FocusTopSibling();
}

void TUnpaintedWPForm::GetTabOrderList(std::vector<TWinControl*>& List) {
    if (Parent() && Screen && Screen->ActiveControl() == this) return;
    TCustomWPForm::GetTabOrderList(List);
}

void TUnpaintedWPForm::Deactivate() {
    TCustomWPForm::Deactivate();
    // A form no longer shown is not recorded, so a late deactivation cannot undo the clearing in
    // DoHide.
    if (IsShown()) LastActiveForm = this;
}

void TUnpaintedWPForm::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CM_TEXTCHANGED:
        TCustomWPForm::Dispatch(M);
        if (FCaptionBar) FCaptionBar->SetText(Text());
        return;
    case WM_MOUSEACTIVATE:
        if (!Active() && Parent()) Refocus();
        return;
    case CM_ACTIVATE:
        TCustomWPForm::Dispatch(M);
        // Installed once, at the first modal level; a nested dialog at level 2 neither installs
        // nor removes it. The module handle may be null because the hook is for this very thread
        // and its procedure lies in this process. Owner and callback are set only after the system
        // has accepted the hook.
        if (Application->ModalLevel() == 1 && !ModalMouseHook) {
            ModalMouseHook = SetWindowsHookExW(WH_MOUSE, ModalMouseHookProc, nullptr, GetCurrentThreadId());
            if (ModalMouseHook) {
                ModalHookOwner = this;
                ModalHookCancels = CancelsOnNCRightClick;
            }
        }
        return;
    case CM_DEACTIVATE:
        TCustomWPForm::Dispatch(M);
        if (Application->ModalLevel() == 1 && ModalMouseHook) RemoveModalMouseHook();
        return;
    }
    TCustomWPForm::Dispatch(M);
}

// ---------------------------------------------------------------------------
TWPForm::TWPForm(TComponent* AOwner) : TUnpaintedWPForm(AOwner) { FWallpaper.Owner = this; }

void TWPForm::SetWindowBorder(const TRect& Value) {
    // The pattern starts at the window's corner, not the client's. With borders of 8 left and 30
    // top the offset is (-8, -30), so the client continues what PaintNCWallpaper draws around it.
    FWallpaper.Offset = TPoint{-Value.Left, -Value.Top};
    TUnpaintedWPForm::SetWindowBorder(Value);
}

void TWPForm::Paint() {
    HDC dc = Canvas()->Handle();
    RECT clip{};
    if (GetClipBox(dc, &clip) == NULLREGION) return;
    if (FOptions & wpPlainBackground)
        FillSolidRectColor(dc, TRect{clip.left, clip.top, clip.right, clip.bottom}, ColorToRGB(Color()));
    else {
        const TRect keep = FWallpaper.Margins;
        // PaintWallpaper reads the margins from the record, so the frame widths are lent to it for
        // this one call. They must be put back, because Border() reports the same field.
        FWallpaper.Margins = FNCBorder;
        PaintWallpaper(FWallpaper, dc, Width(), Height());
        FWallpaper.Margins = keep;
    }
    OnPaint(this);
}

void TWPForm::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_NCACTIVATE:
        DefaultHandler(M);
        if (auto* bar = dynamic_cast<TNewCaption*>(FCaptionBar)) bar->SetActiveLevel(M.WParam ? 1.0f : 0.0f);
        return;
    case WM_NCPAINT:
        // The flag is cleared before the redraw because RDW_UPDATENOW with RDW_FRAME sends
        // WM_NCPAINT back here at once. Cleared afterwards, it would make this branch call itself
        // without end.
        if (FBorderAnimPending) {
            FBorderAnimPending = false;
            RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE);
        }
        PaintNCWallpaper(this, reinterpret_cast<HRGN>(M.WParam), FWallpaper, FNCFrameLines);
        M.Result = 0;
        return;
    }
    TUnpaintedWPForm::Dispatch(M);
}
