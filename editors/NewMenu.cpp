/*
 * Shows the visible top-level items of a menu as a horizontal bar of captions and opens the popup
 * of the one that is hit. SetMirrorMenu copies the items into FEntries, Layout gives each a span
 * in x, and painting and mouse hits both read those spans. Mouse moves and arrow keys don't open a
 * popup directly: they change FHotIndex, close the active popup and post WM_NEWMENU_OPENITEM.
 * WMOpenItem then opens the popup with FInLoop set, which lets later moves switch entries without
 * mouse capture.
 */
#include "NewMenu.h"

#include <algorithm>
#include <cwctype>

#include "AllTools.h"
#include "DIB.h"
#include "DIBFormat.h"
#include "quorin/IAggRenderer.h"
#include "QuickDispMetrics.h"
#include "CommonQuickControls.h"
#include "QuickPopup.h"
#include "QuickPopupMenu.h"

TNewMenu::TNewMenu(TComponent* AOwner) : TQuickCustomControl(AOwner) {
    SetQuickFlags(QuickFlags() | 0x01 | 0x04);
    CreateQuickFont();
    // Without this style a fast second press arrives as an ordinary press.
    ControlStyle &= ~csDoubleClicks;
    SetColor(clBtnFace);
}

void TNewMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TQuickCustomControl::Notification(AComponent, Operation);
    // The entries hold raw pointers to the menu's items, so they must be dropped when the menu is
    // destroyed.
    if (Operation == opRemove && AComponent == FMirrorMenu) SetMirrorMenu(nullptr);
}

void TNewMenu::SetStyle(TNewMenuStyle Value) {
    FStyle = Value;
    const TQuickFlags f = QuickFlags();
    SetQuickFlags(Value == CS_Transparent ? (f | qfTransparent) : (f & ~qfTransparent));
    Invalidate();
}

void TNewMenu::SetExtraColor(TColor Value) {
    FExtraColor = Value;
    Invalidate();
}

// The entries are a snapshot: captions or visibility changed later show up only after another
// call. Hidden items are skipped, so an entry's index can differ from the item's index in the
// menu.
void TNewMenu::SetMirrorMenu(TMenu* Menu) {
    FEntries.clear();
    FHotIndex = -1;
    if (FMirrorMenu && FMirrorMenu != Menu) FMirrorMenu->RemoveFreeNotification(this);
    FMirrorMenu = Menu;
    if (Menu) {
        Menu->FreeNotification(this);
        TMenuItem* root = Menu->Items();
        for (Int32 i = 0; root && i < root->Count(); ++i) {
            TMenuItem* it = root->Items(i);
            if (!it->Visible()) continue;
            TNewMenuEntry e;
            e.Item = it;
            // "&File" becomes "FILE"; every ampersand is dropped, doubled ones too.
            for (wchar_t c : it->Caption)
                if (c != L'&') e.Caption.push_back(wchar_t(std::towupper(wint_t(c))));
            FEntries.push_back(std::move(e));
        }
    }
    Layout();
}

// Shares the spare width equally among all entries, separators included, which measure 0. With
// width 320, text widths 50, 70, 0 (a separator) and 80, and s3 = 3, A is 30 and the right edges
// are 83, 180, 207 and 320.
void TNewMenu::Layout() {
    const Int32 n = Int32(FEntries.size());
    // Also guards the division by n below.
    if (n == 0) return;
    std::vector<Double> w(std::size_t(n), 0.0);
    Double sum = 0;
    for (Int32 i = 0; i < n; ++i) {
        if (!FEntries[std::size_t(i)].Item->IsLine()) {
            Double h = 0;
            QuickFont()->MeasureTextF(FEntries[std::size_t(i)].Caption, w[std::size_t(i)], h);
        }
        sum += w[std::size_t(i)];
    }
    const Double A = (Width() - sum) / n;
    const TDispMetrics* m = GetDispMetrics(this);
    const Int32 s3 = m ? m->ScaleInt(3) : 3;
    Double before = 0;
    for (Int32 i = 0; i < n; ++i) {
        TNewMenuEntry& e = FEntries[std::size_t(i)];
        e.Right = Round(w[std::size_t(i)] + A + before);
        before += w[std::size_t(i)] + A;
        if (i == 0) e.Right += s3;
        else if (i == n - 2) e.Right -= s3;
        // Taking the neighbour's adjusted Right leaves no gaps between entries, which the hit test
        // in MouseMove relies on.
        e.Left = i == 0 ? 0 : FEntries[std::size_t(i - 1)].Right;
    }
}

void TNewMenu::Resize() {
    TQuickCustomControl::Resize();
    Layout();
}

// Returns true only when the hot entry really changed, and callers open a popup only then.
// Separators are refused; -1 clears the highlight.
bool TNewMenu::SetHotIndex(Int32 Index) {
    if (Index == FHotIndex) return false;
    if (Index >= 0 && (Index >= Int32(FEntries.size()) || FEntries[std::size_t(Index)].Item->IsLine())) return false;
    if (Index < -1) return false;
    FHotIndex = Index;
    Invalidate();
    return true;
}

void TNewMenu::OpenHotMenu() {
    if (FHotIndex < 0 || FHotIndex >= Int32(FEntries.size())) return;
    // A mirrored menu of another class still shows its captions but opens nothing.
    auto* menu = dynamic_cast<TQuickPopupMenu*>(FMirrorMenu);
    if (!menu) return;
    const TNewMenuEntry& e = FEntries[std::size_t(FHotIndex)];
    const TDispMetrics* m = GetDispMetrics(this);
    const Int32 lw = m ? m->LineWidth : 1;
    const TPoint p = ClientToScreen(TPoint{e.Left, menu->PopupAlignment == Popup_Top ? lw : Height() - lw});
    menu->PopupEx(p.X, p.Y, this, e.Item);
}

// ---- input

void TNewMenu::MouseDown(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    TQuickCustomControl::MouseDown(Button, Shift, X, Y);
    MouseMove(Shift, X, Y);
}

void TNewMenu::MouseMove(TShiftState Shift, Int32 X, Int32 Y) {
    if (!FInLoop) {
        if (GetCaptureControl() != this) return;
        // Runs on every captured move outside the loop, before the hit test.
        OnPopup(this);
    }
    if (X >= 0 && X < Width() && Y < Height()) {
        // Searches from the right for the last entry starting at or before X. Entry 0 starts at 0,
        // so a non-empty bar always yields one.
        Int32 i = Int32(FEntries.size()) - 1;
        while (i >= 0 && FEntries[std::size_t(i)].Left > X) --i;
        if (i >= 0 && SetHotIndex(i)) {
            CloseActiveQuickMenu();
            PostMessageW(Handle(), WM_NEWMENU_OPENITEM, WPARAM(i), 0);
        }
    }
    TQuickCustomControl::MouseMove(Shift, X, Y);
}

void TNewMenu::WMOpenItem(TMessage& Message) {
    // A request arriving while a popup call is still running is dropped.
    if (FInLoop) return;
    SetActiveNewMenu(this);
    FInLoop = true;
    // When switching entries, the previous call ends by resetting the hot index to -1, so the
    // index carried by the message has to restore it.
    SetHotIndex(Int32(Message.WParam));
    OpenHotMenu();
    FInLoop = false;
    SetActiveNewMenu(nullptr);
    SetHotIndex(-1);
}

void TNewMenu::WMKeyDown(TMessage& Message) {
    const Int32 dir = Message.WParam == VK_LEFT ? -1 : Message.WParam == VK_RIGHT ? 1 : 0;
    const Int32 n = Int32(FEntries.size());
    if (!dir || FHotIndex < 0 || n == 0) return;
    Int32 i = FHotIndex;
    for (Int32 k = 0; k < n; ++k) {
        // Adding n keeps the remainder from going negative: with n = 4, left from entry 0 gives 3.
        // Separators are refused and stepped over; the last step is back at the start, so a lone
        // entry doesn't reopen.
        i = ((i + dir) % n + n) % n;
        if (SetHotIndex(i)) {
            CloseActiveQuickMenu();
            PostMessageW(Handle(), WM_NEWMENU_OPENITEM, WPARAM(i), 0);
            return;
        }
    }
}

void TNewMenu::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_NEWMENU_OPENITEM: WMOpenItem(Message); return;
    case WM_KEYDOWN:
        TQuickCustomControl::Dispatch(Message);
        WMKeyDown(Message);
        return;
    case CM_FONTCHANGED:
        TQuickCustomControl::Dispatch(Message);
        // Caption widths depend on the font, so the spans must be measured again.
        Layout();
        return;
    default: TQuickCustomControl::Dispatch(Message);
    }
}

// ---- painting

void TNewMenu::Paint() {
    TDIB* D = Canvas() ? Canvas()->DIB : nullptr;
    if (!D) return;
    const TDispMetrics* m = GetDispMetrics(this);
    const Int32 lw = m ? m->LineWidth : 1;
    const Cardinal col = 0xFF000000u | SwapRedBlue(Cardinal(ColorToRGB(Color())) & 0xFFFFFF);
    // The weights add up to 65536, so L is brightness times 65536 and the darkening is
    // proportional to it. For grey 192, dark(72) passes -54 to ColorAdd; for black it passes 0.
    const Int64 L = Int64(col >> 16 & 0xFF) * 19595 + Int64(col >> 8 & 0xFF) * 38470 + Int64(col & 0xFF) * 7471;
    auto dark = [&](Int32 k) { return ColorAdd(col, Int32(MulDiv64(L, -k, 16777216))); };
    const Int32 H = Height();
    if (FStyle != CS_Transparent) D->FrameAndFill(TRect{0, 0, Width(), H}, dark(72), col, 256, lw);
    // The menu look's border colour, opaque, as a pixel and for the renderer.
    const Cardinal mColor = 0xFF000000u | (Cardinal(DefaultQuickMenuProp ? DefaultQuickMenuProp->FBorderColor : 0) & 0xFFFFFF);
    // Same colour with red and blue swapped: the DIB fills take M, the renderer gradients mColor.
    const Cardinal M = 0xFF000000u | SwapRedBlue(mColor);
    const Int32 border = DefaultQuickMenuProp ? std::max(DefaultQuickMenuProp->FBorder, 1) : 1;
    const Int32 n = Int32(FEntries.size());
    for (Int32 i = 0; i < n; ++i) {
        const TNewMenuEntry& e = FEntries[std::size_t(i)];
        if (e.Item->IsLine()) {
            // The separator is one pixel wide and spans the middle third: rows 10 to 19 at height
            // 30.
            const Int32 x = (e.Left + e.Right) / 2, t = Round(H / 3.0);
            D->FillRect(TRect{x, t, x + 1, H - t}, dark(72), 256);
            continue;
        }
        Cardinal text = QuickFont()->GetColorARGB();
        if (i == FHotIndex) {
            // Unlike Color, FExtraColor isn't passed through ColorToRGB, so it must be a plain RGB
            // value.
            text = 0xFF000000u | SwapRedBlue(Cardinal(FExtraColor) & 0xFFFFFF);
            IAggRenderer* r = D->Renderer();
            if (FStyle == CS_Transparent) {
                if (r) {
                    D->SyncRenderer();
                    r->NoLine();
                    r->LinearGradient(e.Left, H, e.Left, H * 0.5, aggFillPaint);
                    // mColor is opaque, so the subtraction only lowers alpha from 0xFF to 0xAF and
                    // leaves the colour channels alone.
                    D->RendererGradient((mColor - 0x50000000u), mColor & 0xFFFFFF, -0.25f, 3, aggFillPaint);
                    r->FillRect(e.Left, 0, e.Right, H);
                    D->RendererGradient(mColor, mColor & 0xFFFFFF, -1.5f, 3, aggFillPaint);
                    r->FillRect(e.Right - 1, 0, e.Right, H);
                    r->FillRect(e.Left, 0, e.Left + 1, H);
                }
            } else {
                const Cardinal d88 = dark(88), blended = ColorBlend(d88, M, 128);
                D->FillRect(TRect{e.Left, 0, e.Right, H}, d88, 256);
                D->FillRect(TRect{e.Left, 0, e.Right, lw}, blended, 256);
                D->FillRect(TRect{e.Left, H - lw, e.Right, H}, M, 256);
                if (r) {
                    D->SyncRenderer();
                    r->NoLine();
                    const Cardinal rd88 = 0xFF000000u | SwapRedBlue(d88), rBlend = 0xFF000000u | SwapRedBlue(blended);
                    r->LinearGradient(e.Left, H, e.Left, i == 0 ? 0.0 : -H * 0.5, aggFillPaint);
                    // The bar's outer edges, left of the first entry and right of the last, run to
                    // the blended colour of the top strip; inner edges run to the entry's own
                    // fill.
                    D->RendererGradient(mColor, i == 0 ? rBlend : rd88, 0.5f, 0, aggFillPaint);
                    r->FillRect(e.Left, lw, e.Left + border, H);
                    r->LinearGradient(e.Right, H, e.Right, 0, aggFillPaint);
                    D->RendererGradient(mColor, i == n - 1 ? rBlend : rd88, -1.0f, 2, aggFillPaint);
                    r->FillRect(e.Right - border, lw, e.Right, H);
                }
            }
        }
        TRect tr{e.Left, 0, e.Right, H};
        D->TextRectQF(QuickFont(), e.Caption, tr, 0x22, text, 0x110);
    }
}
