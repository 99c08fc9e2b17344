// The wallpaper painters, the wallpaper panel and the hosted panel.
#include "WPControl_Panels.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "AllTools.h"
// The GDI fill of the frame painters (its unit's border names clash with the forms').
void FillSolidRectColor(HDC DC, const TRect& Rect, Cardinal Color);
#include "DIBFormat.h"
#include "NewCaption.h"
#include "WPControl_Forms.h"
#include "WallpaperTiling.h"

#ifndef DCX_USESTYLE
#define DCX_USESTYLE 0x00010000 // not in every header set
#endif

// The painters tile by the bitmap's width and height, so a missing, zero-sized or empty bitmap
// must be turned away here. They then fall back to a plain colour.
bool HasWallpaperBitmap(const TWallpaper& Wallpaper) {
    TDIBmp* b = Wallpaper.Bitmap;
    return b && b->Width() > 0 && b->Height() > 0 && !b->GetEmpty();
}

// Drawing stays within the clip box of DC. Without a usable bitmap the box is filled with the
// owner's brush, and without an owner as well nothing is drawn.
void PaintWallpaper(TWallpaper& Wallpaper, HDC DC, Int32 W, Int32 H) {
    RECT clip{};
    if (!DC || GetClipBox(DC, &clip) == NULLREGION) return;
    if (!HasWallpaperBitmap(Wallpaper)) {
        if (Wallpaper.Owner) ::FillRect(DC, &clip, Wallpaper.Owner->Brush()->Handle());
        return;
    }
    TDIBmp* b = Wallpaper.Bitmap;
    // The tiling is told just the right and bottom ends of the clip box, so pieces before its left
    // and top edges still arrive and are dropped in the callback.
    wallpaper::ForEachPiece(b->Width(), b->Height(), Wallpaper.Margins, Wallpaper.Offset, W, H, clip.right, clip.bottom,
                            [&](Int32 x, Int32 y, Int32 sx, Int32 sy, Int32 w, Int32 h) {
                                // Pieces wholly outside the clip box cost a call each, nothing more.
                                if (x + w <= clip.left || y + h <= clip.top) return;
                                b->DrawToDC(DC, x, y, sx, sy, w, h);
                            });
}

// The memory counterpart of PaintWallpaper. Opacity acts on the plain fill alone; wallpaper pixels
// are copied as they are.
void PaintWallpaperToDIB(TWallpaper& Wallpaper, TDIB* Target, Int32 W, Int32 H, Int32 Opacity) {
    if (!Target || Target->ClipIsEmpty()) return;
    TRect clip = Target->GetClipRect();
    // Within the bitmap, whatever the clip says: rows are addressed directly.
    clip.Left = std::max(clip.Left, -Target->OriginX());
    clip.Top = std::max(clip.Top, -Target->OriginY());
    // Clip coordinates count from the origin. With OriginX 20 and a width of 100, x may run from
    // -20 up to but not including 80.
    clip.Right = std::min(clip.Right, Target->Width() - Target->OriginX());
    clip.Bottom = std::min(clip.Bottom, Target->Height() - Target->OriginY());
    if (clip.Left >= clip.Right || clip.Top >= clip.Bottom) return;
    if (!HasWallpaperBitmap(Wallpaper)) {
        // An opacity of 0 or less leaves the target as it was, and anything above 256 counts as
        // 256. Red and blue are swapped because a GDI colour keeps red in its lowest byte, where a
        // 32-bit DIB pixel keeps blue.
        if (Opacity >= 1 && Wallpaper.Owner)
            Target->FillRect(clip, 0xFF000000u | SwapRedBlue(ColorToRGB(Wallpaper.Owner->Color()) & 0xFFFFFF),
                             std::min(Opacity, 256));
        return;
    }
    TDIBmp* b = Wallpaper.Bitmap;
    // Other depths go through the bitmap copy, which converts them.
    if (b->BitCount() != 32 || Target->BitCount() != 32 || b == Target) {
        // A bitmap painted onto itself also goes this way, since the memcpy calls further down
        // need a source and target that do not overlap.
        wallpaper::ForEachPiece(b->Width(), b->Height(), Wallpaper.Margins, Wallpaper.Offset, W, H, clip.Right,
                                clip.Bottom, [&](Int32 x, Int32 y, Int32 sx, Int32 sy, Int32 w, Int32 h) {
                                    if (x + w <= clip.Left || y + h <= clip.Top) return;
                                    b->CopyRectToXYWH(Target, x, y, sx, sy, w, h);
                                });
        return;
    }
    // Row by row: a bitmap row is composed once from its column pieces;
    // where it repeats, the target row already made from it is copied whole.
    const auto cols = wallpaper::TileSpans(b->Width(), Wallpaper.Margins.Left, Wallpaper.Margins.Right,
                                           Wallpaper.Offset.X, W, clip.Right);
    const auto rows = wallpaper::TileSpans(b->Height(), Wallpaper.Margins.Top, Wallpaper.Margins.Bottom,
                                           Wallpaper.Offset.Y, H, clip.Bottom);
    // The front and back spans are read next, which an empty list does not have.
    if (cols.empty() || rows.empty()) return;
    const Int32 x0 = std::max(clip.Left, cols.front().Dest);
    const Int32 x1 = std::min(clip.Right, cols.back().Dest + cols.back().Len);
    if (x0 >= x1) return;
    // One entry for each bitmap row: the target row where it was first composed, or -1 while it
    // has not been. If bitmap row 5 was composed at target row 5 and comes up again at 69, row 69
    // is copied from row 5 in one piece.
    std::vector<Int32> madeAt(static_cast<size_t>(b->Height()), -1);
    for (const wallpaper::TSpan& r : rows)
        for (Int32 i = 0; i < r.Len; ++i) {
            const Int32 y = r.Dest + i, sy = r.Src + i;
            // Rows outside the clip are skipped before they can be noted, so a noted row is known
            // to lie inside the bitmap and to be filled from x0 to x1.
            if (y < clip.Top || y >= clip.Bottom) continue;
            Int32& prev = madeAt[static_cast<size_t>(sy)];
            if (prev >= 0) {
                std::memcpy(Target->PixelAddress(x0, y), Target->PixelAddress(x0, prev), size_t(x1 - x0) * 4);
                continue;
            }
            for (const wallpaper::TSpan& c : cols) {
                // Cuts the piece to the visible columns and moves its source start by the same
                // amount. A piece at 90, 20 long, taken from source column 8, with x0 at 100 and
                // x1 beyond 110, gives a = 100 and e = 110: ten pixels, 40 bytes, from source
                // column 18.
                const Int32 a = std::max(c.Dest, x0), e = std::min(c.Dest + c.Len, x1);
                if (a < e) std::memcpy(Target->PixelAddress(a, y), b->PixelAddress(c.Src + a - c.Dest, sy), size_t(e - a) * 4);
            }
            // prev refers into madeAt, so this notes the row for later repeats. It comes after the
            // column loop because only a finished row may be copied.
            prev = y;
        }
}

namespace {
// The colour of the bevel and band: the caption bar's active colour for a
// wallpaper form with one, else the control's own; system colours resolved.
TColor NCFrameColor(TWinControl* Control) {
    if (auto* f = dynamic_cast<TWPForm*>(Control))
        if (auto* bar = dynamic_cast<TNewCaption*>(f->CaptionBar())) return ColorToRGB(bar->ActiveColor());
    return ColorToRGB(Control->Color());
}
} // namespace

// Paints the window outside its client area, either with the wallpaper or with black lines, a
// bevel and a band. The client is cut out of the clip first, so the later steps can draw over the
// whole window rectangle.
void PaintNCWallpaper(TWinControl* Control, HRGN Region, TWallpaper& Wallpaper, Int32 FrameLines) {
    if (!Control || !Control->HandleAllocated()) return;
    const HWND wnd = Control->Handle();
    // This DC has its origin at the window's corner, frame included, so the drawing coordinates
    // below count from there rather than from the client or the screen.
    HDC dc = GetDCEx(wnd, nullptr, DCX_WINDOW | DCX_USESTYLE);
    if (!dc) return;
    RECT wr{}, cr{};
    GetWindowRect(wnd, &wr);
    GetClientRect(wnd, &cr);
    POINT org{0, 0};
    ClientToScreen(wnd, &org);
    // The client rectangle in window coordinates.
    const TRect client{org.x - wr.left, org.y - wr.top, org.x - wr.left + cr.right, org.y - wr.top + cr.bottom};
    const Int32 W = wr.right - wr.left, H = wr.bottom - wr.top;
    bool paint = true;
    // WM_NCPAINT passes either a region in screen coordinates or the value 1 for the whole window.
    // The value 1 is no real handle and must not reach the region calls.
    if (Region && Region != reinterpret_cast<HRGN>(1)) {
        HRGN rest = CreateRectRgn(0, 0, 0, 0);
        HRGN cl = CreateRectRgn(org.x, org.y, org.x + cr.right, org.y + cr.bottom);
        // The difference is taken while both regions are in screen coordinates. If nothing
        // remains, just the client was to be redrawn and painting is skipped, but the regions and
        // the DC are still released.
        if (CombineRgn(rest, Region, cl, RGN_DIFF) == NULLREGION) paint = false;
        else {
            // Moves the region from screen to window coordinates: for a window at (100, 50) the
            // screen point (110, 60) becomes (10, 10). The DC keeps its own copy of the clip, so
            // both regions can be deleted afterwards.
            OffsetRgn(rest, -wr.left, -wr.top);
            ExtSelectClipRgn(dc, rest, RGN_AND);
        }
        DeleteObject(cl);
        DeleteObject(rest);
    } else
        ExcludeClipRect(dc, client.Left, client.Top, client.Right, client.Bottom);
    if (paint) {
        if (HasWallpaperBitmap(Wallpaper)) {
            // The stored offset is meant for drawing from the client's corner. Here drawing starts
            // at the window's corner, so it is zero for this call and then restored for the
            // client's next paint.
            const TPoint keep = Wallpaper.Offset;
            Wallpaper.Offset = TPoint{0, 0};
            PaintWallpaper(Wallpaper, dc, W, H);
            Wallpaper.Offset = keep;
        } else {
            TRect r{0, 0, W, H};
            const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
            // Each turn draws one line and moves in by a pixel; the loop also ends when a small
            // window has no room left.
            for (Int32 i = 0; i < FrameLines && r.Left < r.Right && r.Top < r.Bottom; ++i) {
                const RECT rr{r.Left, r.Top, r.Right, r.Bottom};
                ::FrameRect(dc, &rr, black);
                r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
            }
            // Bevel and band are drawn only if the lines leave some frame uncovered. In a window
            // of 200 by 100 with one line, a border of 1 leaves r equal to the client and nothing
            // follows. A border of 4 leaves r at 1, 1, 199, 99, so the bevel goes there and the
            // band starts at 2, 2.
            if (r.Left < client.Left || r.Top < client.Top || r.Right > client.Right || r.Bottom > client.Bottom) {
                const TColor c = NCFrameColor(Control);
                TColorShades s;
                s.Init(c, 86);
                // The four strips meet without overlapping. The lighter pair takes the top right
                // and bottom left corners, the darker pair the bottom right one.
                FillSolidRectColor(dc, TRect{r.Left, r.Top, r.Right, r.Top + 1}, s.Lighter);
                FillSolidRectColor(dc, TRect{r.Left, r.Top + 1, r.Left + 1, r.Bottom}, s.Lighter);
                FillSolidRectColor(dc, TRect{r.Left + 1, r.Bottom - 1, r.Right, r.Bottom}, s.Darker);
                FillSolidRectColor(dc, TRect{r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1}, s.Darker);
                const TRect band{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
                if (band.Left < band.Right && band.Top < band.Bottom) FillSolidRectColor(dc, band, c);
            }
        }
    }
    ReleaseDC(wnd, dc);
}

// ---------------------------------------------------------------------------
TWPControl::TWPControl(TComponent* AOwner) : TExtraQuickCustomControl(AOwner) {
    ControlStyle |= csAcceptsControls | csOpaque;
    // The panel owns this bitmap, and the wallpaper record merely borrows the pointer. Changes to
    // the bitmap come back through OnChange and repaint the panel.
    FWallPaper = New<TDIBmp>();
    FWallPaper->OnChange = TNotifyEvent(this, &TWPControl::WallPaperChanged);
    FWallpaperRec.Owner = this;
    FWallpaperRec.Bitmap = FWallPaper;
    ShowHint = true;
}

void TWPControl::BeforeDestruction() {
    // The record lets go of the bitmap before it is freed, so a paint during the teardown finds no
    // wallpaper instead of a freed one.
    FWallpaperRec.Bitmap = nullptr;
    FreeAndNil(FWallPaper);
    TExtraQuickCustomControl::BeforeDestruction();
}

void TWPControl::WallPaperChanged(TObject*) { Invalidate(); }

// Value is assigned into the panel's own bitmap object, which is not replaced, so the record's
// pointer and the OnChange handler stay valid.
void TWPControl::SetWallPaper(TDIBmp* Value) { FWallPaper->Assign(Value); }

// The widths are applied to the client area at the next WM_NCCALCSIZE. The negative offset lets
// the client's pattern continue the one in the frame.
void TWPControl::SetWindowBorder(const TRect& Value) {
    FWindowBorder = Value;
    FWallpaperRec.Offset = TPoint{-Value.Left, -Value.Top};
}

void TWPControl::CreateParams(TCreateParams& Params) {
    TExtraQuickCustomControl::CreateParams(Params);
    // With these class styles the system would invalidate the whole window at every size change,
    // which shows as flicker.
    Params.WindowClass.style &= ~(CS_VREDRAW | CS_HREDRAW);
}

void TWPControl::Paint() {
    // A handler replaces the wallpaper here, whereas TWPForm paints its background first and then
    // calls OnPaint.
    if (OnPaint) {
        OnPaint(this);
        return;
    }
    if (TDIB* target = Canvas()->DIB)
        PaintWallpaperToDIB(FWallpaperRec, target, Width(), Height(), FillAlpha());
    else
        PaintWallpaper(FWallpaperRec, Canvas()->Handle(), Width(), Height());
}

void TWPControl::ChangeScale(Int32 M, Int32 D) {
    // A zero divisor is kept away from MulDiv, and without a wallpaper there is nothing to scale.
    // Going from 96 to 144 turns a margin of 10 into 15 and an offset of -8 into -12. The base
    // class is called in either case.
    if (M != D && D != 0 && HasWallpaperBitmap(FWallpaperRec)) {
        FWallPaper->SetDPI(GetDispMetrics(this)->PPI, 1);
        TRect& m = FWallpaperRec.Margins;
        m = TRect{MulDiv(m.Left, M, D), MulDiv(m.Top, M, D), MulDiv(m.Right, M, D), MulDiv(m.Bottom, M, D)};
        FWallpaperRec.Offset = TPoint{MulDiv(FWallpaperRec.Offset.X, M, D), MulDiv(FWallpaperRec.Offset.Y, M, D)};
    }
    TExtraQuickCustomControl::ChangeScale(M, D);
}

void TWPControl::WMNCCalcSize(TMessage& M) {
    // LParam points to a plain RECT or to NCCALCSIZE_PARAMS, depending on WParam. The latter
    // begins with the new window rectangle, so one cast serves both.
    auto* r = reinterpret_cast<RECT*>(M.LParam);
    if (r) {
        r->left += FWindowBorder.Left;
        r->top += FWindowBorder.Top;
        r->right -= FWindowBorder.Right;
        r->bottom -= FWindowBorder.Bottom;
        // Borders wider than the window give an empty client, not an inverted one: at width 10
        // with borders of 8 and 8, left is 8 and right 2, so right is raised to 8.
        if (r->right < r->left) r->right = r->left;
        if (r->bottom < r->top) r->bottom = r->top;
    }
    M.Result = 0;
}

void TWPControl::WMWindowPosChanging(TMessage& M) {
    // The base goes first because it may still change the proposed size, and the children must
    // follow the final one.
    TExtraQuickCustomControl::Dispatch(M);
    const auto* wp = reinterpret_cast<WINDOWPOS*>(M.LParam);
    if (!(FOptions & wpSnapChildren) || !wp || (wp->flags & SWP_NOSIZE) || WinControlCount() == 0) return;
    // The message arrives before the change, so Width and Height still hold the old size. That is
    // how a child touching the old right or bottom edge is recognised.
    const Int32 oldW = Width(), oldH = Height(), newW = wp->cx, newH = wp->cy;
    bool locked = false;
    try {
        for (Int32 i = WinControlCount() - 1; i >= 0; --i) {
            auto* f = dynamic_cast<TCustomWPForm*>(WinControls(i));
            // Left alone are controls that are no framework forms and forms that do not snap, are
            // aligned by the parent or are maximised.
            if (!f || !f->ScreenSnap || f->Align() != alNone || f->GetMaximized()) continue;
            const TRect& mm = f->MinMax();
            // Equal minimum and maximum in both directions mean a fixed size. Such a child, like a
            // collapsed one, can be moved along but not resized.
            const bool fixed = mm.Left == mm.Right && mm.Top == mm.Bottom;
            const bool resizable = !fixed && !f->GetCaptionized();
            const TWPControlOptions o = f->Options();
            const TRect B = f->BoundsRect();
            TRect R = B;
            // One axis: the near edge at 0 widens a resizable child, the far
            // edge at the old size keeps it attached (sized first when it may).
            auto follow = [&](Int32 TRect::*Lo, Int32 TRect::*Hi, Int32 OldSize, Int32 NewSize, TWPControlOptions Resize,
                              Int32 Code) {
                // Take a parent growing from 400 to 500. A resizable child from 0 to 150 grows to
                // 250. One from 300 to 400 that may not resize moves to 400 to 500. A child
                // touching both edges takes the first branch and grows with the parent, if it may
                // resize.
                if (B.*Lo == 0 && resizable && (o & Resize))
                    R.*Hi += NewSize - OldSize;
                else if (B.*Hi == OldSize) {
                    if (resizable && (o & Resize)) {
                        R.*Hi = NewSize;
                        f->AdjustSizingRect(Code, R);
                    }
                    // AdjustSizingRect may have changed the rectangle, so the size is measured
                    // again and laid back from the new far edge. The child stays attached, and any
                    // difference shows at its near edge.
                    const Int32 size = R.*Hi - R.*Lo;
                    R.*Hi = NewSize;
                    R.*Lo = NewSize - size;
                }
            };
            follow(&TRect::Left, &TRect::Right, oldW, newW, wpSnapHResize, 1);
            follow(&TRect::Top, &TRect::Bottom, oldH, newH, wpSnapVResize, 3);
            if (R == B) continue;
            // Taken once, at the first child that really moves. The system allows one locked
            // window at a time, so the result is remembered and the lock released only if it was
            // obtained here.
            if ((o & wpNoFlickerSizing) && !locked && HandleAllocated()) locked = LockWindowUpdate(Handle()) != 0;
            const TRect& nc = f->NCBorder();
            // Snapping works on the client size. With borders of 8 and 8, a width of 216 is
            // snapped as 200 and the 16 are added again for SetBounds.
            const Int32 cw = f->SnapClientWidth(R.Width() - nc.Left - nc.Right);
            const Int32 ch = f->SnapClientHeight(R.Height() - nc.Top - nc.Bottom);
            f->SetBounds(R.Left, R.Top, cw + nc.Left + nc.Right, ch + nc.Top + nc.Bottom);
        }
    } catch (...) {
        // The remaining children of this pass keep their place.
    }
    // Placed after the handler, so the lock is also released when a child's resizing threw.
    if (locked) LockWindowUpdate(nullptr);
}

void TWPControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    // Answering 1 tells the system that the background is done, so it is not erased before Paint
    // covers it.
    case WM_ERASEBKGND: M.Result = 1; return;
    case WM_NCCALCSIZE: WMNCCalcSize(M); return;
    case WM_NCPAINT:
        if (FWindowBorder != TRect{}) PaintNCWallpaper(this, reinterpret_cast<HRGN>(M.WParam), FWallpaperRec, 1);
        M.Result = 0;
        return;
    case WM_WINDOWPOSCHANGING: WMWindowPosChanging(M); return;
    case WM_MOVE:
        TExtraQuickCustomControl::Dispatch(M);
        OnMove(this);
        return;
    }
    TExtraQuickCustomControl::Dispatch(M);
}

// ---------------------------------------------------------------------------
TWPControlForm::TWPControlForm(TComponent* AOwner) : TWPControl(AOwner) { SetPaintRoot(this, true); }

void TWPControlForm::PassKeyToParentWindow(TMessage& M) {
    // A key code of 0 marks a key already consumed. FPassingKey stops the loop that would arise if
    // the parent window handed the key back to this panel while SendMessageW is still running.
    if (M.WParam == 0 || !HandleAllocated() || FPassingKey) return;
    const HWND parent = GetParent(Handle());
    if (!parent) return;
    FPassingKey = true;
    SendMessageW(parent, M.Msg, M.WParam, M.LParam);
    FPassingKey = false;
}

void TWPControlForm::CMMouseWheel(TMessage& M) {
    // Forwarding can bring the message back to this panel, and FInWheel ends such a second pass. A
    // first pass ends with Result 1 whoever took the wheel, so it travels no further.
    if (M.Result != 0 || FInWheel) return;
    FInWheel = true;
    if (GetCapture())
        M.Result = 1; // another window's drag: swallowed
    else {
        ForwardMouseWheel(this, M, true);
        // Reached only if no control took the forwarded wheel. The high word is signed: 0xFF88
        // must be read as -120, not as 65416.
        if (M.Result == 0) DoMouseWheel(M.WParamLo(), static_cast<Int16>(M.WParamHi()), MessagePoint(M.LParam));
    }
    FInWheel = false;
    M.Result = 1;
}

void TWPControlForm::MouseWheelHandler(TMessage& M) {
    if (M.Result != 0) return;
    if (GetCapture()) {
        M.Result = 1; // another window's drag: swallowed
        return;
    }
    ForwardMouseWheel(this, M, false);
    if (M.Result != 0) return;
    TWPControl::MouseWheelHandler(M);
    M.Result = 1;
}

void TWPControlForm::WndProc(TMessage& M) {
    if (M.Msg == WM_KEYDOWN || M.Msg == WM_KEYUP) {
        // The mark tells CNKey which reflected message to expect. The outer value is kept because
        // a handler may send another key message before this one is done, and the first must then
        // find its own mark again.
        const Cardinal outer = FReflectedKey;
        FReflectedKey = CN_BASE + M.Msg;
        TWPControl::WndProc(M);
        FReflectedKey = outer;
        return;
    }
    TWPControl::WndProc(M);
}

// A key notification a child hands on (a panel forwarding its keys) runs
// the panel's key step, OnKeyDown or OnKeyUp with key preview: answered 1
// when consumed. The platform reflects every key message of the panel's
// own window as such a notification first; the key step of that one runs
// with the message, once.
void TWPControlForm::CNKey(TMessage& M) {
    if (FReflectedKey == M.Msg) {
        // Cleared before the dispatch, so a child that forwards the same key meanwhile is treated
        // as a forwarded one and gets the key step.
        FReflectedKey = 0;
        TWPControl::Dispatch(M);
        return;
    }
    TWPControl::Dispatch(M);
    if (M.Result == 0) M.Result = (M.Msg == CN_KEYDOWN ? DoKeyDown(M) : DoKeyUp(M)) ? 1 : 0;
}

void TWPControlForm::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CN_KEYDOWN:
    case CN_KEYUP: CNKey(M); return;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // The panel handles the key first. A handler that consumes it by setting the key code to 0
        // thereby also keeps it from the parent window.
        TWPControl::Dispatch(M);
        PassKeyToParentWindow(M);
        return;
    case CM_MOUSEWHEEL: CMMouseWheel(M); return;
    }
    TWPControl::Dispatch(M);
}

// ---------------------------------------------------------------------------
void SetParentWindowEx(TWinControl* Control, HWND Wnd) {
    if (!Control) return;
    // A handle whose window is gone counts as none: the control is hidden and left without a
    // parent instead of being attached to a dead window.
    if (Wnd && !IsWindow(Wnd)) Wnd = nullptr;
    if (!Wnd) Control->Hide();
    Control->SetParent(nullptr);
    Control->SetParentWindow(Wnd);
    if (Wnd) Control->Show();
}

void SetParentEx(TWinControl* Self, HWND Wnd, TWinControl* Control) {
    if (!Self) return;
    Self->SetParent(nullptr);
    // Control wins over Wnd when both are given. Unlike SetParentWindowEx, this neither hides nor
    // shows the control, so its visibility is left to the caller.
    HWND w = Control ? Control->Handle() : Wnd;
    if (w && !IsWindow(w)) w = nullptr;
    Self->SetParentWindow(w);
}
