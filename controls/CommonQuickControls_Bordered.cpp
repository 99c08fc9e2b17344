// TQuickBorderedControl: the frame in the non-client area.
#include "CommonQuickControls.h"

#include <algorithm>

// Not in the SDK headers: the context takes the window class's style.
constexpr DWORD DCX_USESTYLE_ = 0x00010000;

TQuickBorderedControl::TQuickBorderedControl(TComponent* AOwner) : TExtraQuickCustomControl(AOwner) {}

Int32 TQuickBorderedControl::BorderInset(TQuickBorderStyle Style) {
    switch (Style) {
    case bsNone:
    case bsUnknown:
    case bsRaised: return 0;
    case bsDouble:
    case bsFlatDouble:
    case bsOpaqueDouble:
    case bsMiterDouble:
    case bsColorDouble:
    case bsOutlineDouble:
    case bsOpaqueDoubleAlt: return 2;
    default: return 1;
    }
}

TRect& TQuickBorderedControl::GetInnerRect(TRect& R) {
    R = GetClientRect();
    return R;
}

void TQuickBorderedControl::SetBorderStyle(TQuickBorderStyle Value) {
    if (Value == FBorderStyle) return;
    FBorderStyle = Value;
    // The window keeps its place; only its non-client area is computed anew.
    if (!IsComposited(this) && HandleAllocated())
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TQuickBorderedControl::SetBevelDepth(Int32 Value) {
    FBevelDepth = Value;
    FBevelShades.Init(static_cast<Cardinal>(GetParentBackColor(this)), FBevelDepth);
    Invalidate();
    // The frame is not part of the client area Invalidate covers.
    if (!IsComposited(this) && HandleAllocated() && FBorderStyle != bsNone)
        RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

void TQuickBorderedControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_NCCALCSIZE: WMNCCalcSize(M); return;
    case WM_NCHITTEST: M.Result = HTCLIENT; return; // the frame takes the mouse as the control does
    case WM_NCPAINT: WMNCPaint(M); return;
    case CM_PARENTCOLORCHANGED:
        TExtraQuickCustomControl::Dispatch(M);
        SetBevelDepth(FBevelDepth);
        return;
    }
    TExtraQuickCustomControl::Dispatch(M);
}

void TQuickBorderedControl::WMNCCalcSize(TMessage& M) {
    if (IsComposited(this) || !M.LParam) {
        TExtraQuickCustomControl::Dispatch(M);
        return;
    }
    // With or without the NCCALCSIZE_PARAMS record, the first rectangle is
    // the proposed one that becomes the client area.
    auto* r = reinterpret_cast<RECT*>(M.LParam);
    const Int32 i = BorderInset(FBorderStyle);
    r->left += i;
    r->top += i;
    r->right = std::max(r->left, r->right - static_cast<LONG>(i));
    r->bottom = std::max(r->top, r->bottom - static_cast<LONG>(i));
    M.Result = 0;
}

void TQuickBorderedControl::WMNCPaint(TMessage& M) {
    M.Result = 0;
    if (FBorderStyle == bsNone || IsComposited(this) || !HandleAllocated()) return;
    const HWND wnd = Handle();
    HDC dc = GetDCEx(wnd, nullptr, DCX_WINDOW | DCX_USESTYLE_);
    if (!dc) return;
    RECT c, w;
    ::GetClientRect(wnd, &c);
    GetWindowRect(wnd, &w);
    const POINT o{w.left, w.top};
    MapWindowPoints(nullptr, wnd, reinterpret_cast<POINT*>(&w), 2);
    // The client rectangle in window coordinates, the window from (0, 0).
    OffsetRect(&c, -w.left, -w.top);
    OffsetRect(&w, -w.left, -w.top);
    const auto update = reinterpret_cast<HRGN>(M.WParam);
    if (M.WParam <= 1) {
        ExcludeClipRect(dc, c.left, c.top, c.right, c.bottom);
    } else {
        HRGN rgn = CreateRectRgn(c.left + o.x, c.top + o.y, c.right + o.x, c.bottom + o.y);
        if (CombineRgn(rgn, update, rgn, RGN_DIFF) <= NULLREGION) {
            DeleteObject(rgn);
            ReleaseDC(wnd, dc);
            return;
        }
        OffsetRgn(rgn, -o.x, -o.y);
        ExtSelectClipRgn(dc, rgn, RGN_AND);
        DeleteObject(rgn);
    }
    // The frame may be painted from inside BeginPaint while the canvas holds
    // the client's context: that one is given back afterwards.
    if (TCanvas* canvas = ControlCanvas()) {
        canvas->Lock();
        const HDC old = canvas->HandleAllocated() ? canvas->Handle() : nullptr;
        canvas->SetHandle(dc);
        DrawQuickBorderCanvas(FBorderStyle, canvas, TRect{w.left, w.top, w.right, w.bottom}, FBevelShades);
        canvas->SetHandle(old);
        canvas->Unlock();
    }
    ReleaseDC(wnd, dc);
}
