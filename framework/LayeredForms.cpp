// The layered form and the animated layered form.
#include "LayeredForms.h"

#include <algorithm>
#include <cmath>

#include "AllTools.h"
#include "QuickAnimTimer.h"
#include "QuickDispMetrics.h"
#include "QuickSysUtils.h"
#include "VistaUtil.h"

namespace {
// A back buffer beyond this is refused: past the system's coordinate range,
// or more memory than any screen of windows needs (256 MB at 32 bits).
constexpr Int64 MaxBackBufferSide = 32767;
constexpr Int64 MaxBackBufferPixels = Int64(1) << 26;

// The grip of the edges and the part of the form kept on the screen, in
// pixels at 96 dots per inch.
constexpr Single GripSize = 6;
constexpr Single KeepOnScreen = 16;

// Edge codes add up: 1 is left and 2 right, plus 3 for the top or 6 for the bottom. So 4 is the
// top left corner and 8 the bottom right. 0 means no drag, and negative codes mean the inside of
// the form.
constexpr bool IsLeftCode(Int32 C) { return C == 1 || C == 4 || C == 7; }
constexpr bool IsRightCode(Int32 C) { return C == 2 || C == 5 || C == 8; }
constexpr bool IsTopCode(Int32 C) { return C == 3 || C == 4 || C == 5; }
constexpr bool IsBottomCode(Int32 C) { return C == 6 || C == 7 || C == 8; }

// Shared edges count as inside.
bool Inside(const TRect& Inner, const TRect& Outer) {
    return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
           Inner.Bottom <= Outer.Bottom;
}

// The smallest rectangle around both. An empty one would still count by its corners, so
// InvalidateRect replaces an empty dirty rectangle instead of joining to it.
TRect Union(const TRect& A, const TRect& B) {
    return TRect{std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
                 std::max(A.Bottom, B.Bottom)};
}

// Opposite corners share a cursor. Codes of 0 and below get the default one.
TCursor CursorForCode(Int32 Code) {
    switch (Code) {
    case 1:
    case 2: return crSizeWE;
    case 3:
    case 6: return crSizeNS;
    case 4:
    case 8: return crSizeNWSE;
    case 5:
    case 7: return crSizeNESW;
    default: return crDefault;
    }
}

// The back buffer for a layered size: at least the minimum client size,
// plus the window margins; false when it would be absurd.
bool BackBufferSize(Int64 W, Int64 H, const TRect& MinMax, const TRect& Margins, Int32& BW, Int32& BH) {
    // Summed in 64 bits, so that extreme bounds cannot overflow before they are tested.
    const Int64 w = std::max<Int64>(W, MinMax.Left) + Margins.Left + Margins.Right;
    const Int64 h = std::max<Int64>(H, MinMax.Top) + Margins.Top + Margins.Bottom;
    // At the full width of 32767, a height of 2048 still passes with 67,106,816 pixels, while 2049
    // is refused.
    if (w < 1 || h < 1 || w > MaxBackBufferSide || h > MaxBackBufferSide || w * h > MaxBackBufferPixels) return false;
    BW = Int32(w);
    BH = Int32(h);
    return true;
}

// The primitive library's constant border (of zero pixels here).
constexpr Int32 ZeroBorder = 0;

// base^x - 1 as the transitions use it: in double, then rounded to single.
Single PowMinusOne(double Base, double X) { return static_cast<Single>(std::exp(X * std::log(Base)) - 1.0); }
} // namespace

// ---------------------------------------------------------------------------

TLayeredForm::TLayeredForm(TComponent* AOwner) : TCustomWPForm(AOwner) {
    // Made before the first SetLayeredBounds, which without a buffer would store the bounds and
    // leave the size undone.
    FBackBuffer = New<TDIBmp>();
    FBackBuffer->ToDIBSection();
    // Values up to 255 make a layered window; 256 stands for a plain one, which UpdateLayered
    // draws through a DC.
    FLayeredAlpha = 255;
    // 256 is full strength: 255 * 256 >> 8 leaves the alpha at 255.
    FFadeFactor = 256;
    SetLayeredBounds(TRect{32, 32, 64, 64}, true); // no repaint yet: FAutoRedraw is still clear
    FAutoRedraw = true;
    FNoActivate = true;
}

TLayeredForm::~TLayeredForm() { FreeAndNil(FBackBuffer); }

// The layered bounds leave out the window margins, and the window itself includes them: bounds
// from 32 to 64 with margins of 8 make a window from 24 to 72.
TRect TLayeredForm::LayeredWindowRect() const {
    return TRect{FLayeredBounds.Left - FWindowMargins.Left, FLayeredBounds.Top - FWindowMargins.Top,
                 FLayeredBounds.Right + FWindowMargins.Right, FLayeredBounds.Bottom + FWindowMargins.Bottom};
}

void TLayeredForm::Invalidate() {
    if (FBackBuffer) InvalidateRect(FBackBuffer->BoundsRect());
}

void TLayeredForm::CreateWnd() {
    TCustomWPForm::CreateWnd();
    if (!HandleAllocated()) return;
    const TRect w = LayeredWindowRect();
    // While FPlacing is set, WMWindowPosChanged leaves the bounds alone. The former value is put
    // back, not false, so that a placing inside another one does not end the outer one.
    const bool placing = FPlacing;
    FPlacing = true;
    SetWindowPos(Handle(), nullptr, w.Left, w.Top, w.Width(), w.Height(), SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
    FPlacing = placing;
}

// The DC goes unused: Paint draws into the back buffer, and UpdateLayered brings that to the
// screen.
void TLayeredForm::PaintWindow(HDC) { Paint(); }

void TLayeredForm::UpdateExStyle() {
    if (!HandleAllocated()) return;
    const LONG_PTR ex = GetWindowLongPtrW(Handle(), GWL_EXSTYLE);
    const LONG_PTR base = ex | WS_EX_TOOLWINDOW;
    LONG_PTR want = base;
    // A form that takes no mouse gets the transparent style, which lets clicks through to what
    // lies below.
    want = TakesMouse() ? (want & ~LONG_PTR(WS_EX_TRANSPARENT)) : (want | WS_EX_TRANSPARENT);
    want = FLayeredAlpha < 256 ? (want | WS_EX_LAYERED) : (want & ~LONG_PTR(WS_EX_LAYERED));
    // Compared with the tool-window bit added: a window lacking only that
    // bit keeps lacking it.
    if (want != base) SetWindowLongPtrW(Handle(), GWL_EXSTYLE, want);
}

void TLayeredForm::LimitPosition(Int32& ALeft, Int32& ATop, Int32 AWidth, Int32 AHeight) {
    const Int32 m = MainDispMetrics ? MainDispMetrics->TrueScaleInt(KeepOnScreen) : Int32(KeepOnScreen);
    // A width or height of 0 or less stands for the present one.
    if (AWidth <= 0) AWidth = FLayeredBounds.Width();
    if (AHeight <= 0) AHeight = FLayeredBounds.Height();
    // Keeps a strip of m pixels in reach on either side. With a work area from 0 to 1920, a strip
    // of 16 and a width of 200, the left edge stays between -184 and 1904.
    ALeft = std::min(WorkAreaUnion.Right - m, std::max(ALeft, WorkAreaUnion.Left + m - AWidth));
    ATop = std::min(WorkAreaUnion.Bottom - m, std::max(ATop, WorkAreaUnion.Top + m - AHeight));
}

// Works in window coordinates, first moved to the origin of the client area. A point within that
// area gives -2, and one outside it gets an edge code. It does not return 0, so 0 is free to mean
// no drag in FDragCode.
Int32 TLayeredForm::GetHitCode(Int32 X, Int32 Y) {
    WindowToLayered(X, Y);
    X -= FClientMargins.Left;
    Y -= FClientMargins.Top;
    const TRect& b = WindowBorder();
    const Int32 cw = FLayeredBounds.Width() - b.Left - b.Right - FClientMargins.Left - FClientMargins.Right;
    const Int32 ch = FLayeredBounds.Height() - b.Top - b.Bottom - FClientMargins.Top - FClientMargins.Bottom;
    if (X >= 0 && Y >= 0 && X < cw && Y < ch) return -2;
    const Int32 g = MainDispMetrics ? MainDispMetrics->TrueScaleInt(GripSize) : Int32(GripSize);
    // The grip also reaches g pixels inwards along the other axis, which makes the corners easier
    // to catch. With a client area of 100 by 100 and a grip of 6, the point 3, -2 is above the
    // area and near its left end: 1 + 3 = 4, the top left corner.
    Int32 code = X < g ? 1 : (X >= cw - g ? 2 : 0);
    if (Y < g)
        code += 3;
    else if (Y >= ch - g)
        code += 6;
    return code;
}

void TLayeredForm::WindowToLayered(Int32& X, Int32& Y) const {
    X -= FWindowMargins.Left;
    Y -= FWindowMargins.Top;
}

// ---- bounds and back buffer

void TLayeredForm::SetLayeredBounds(const TRect& R, bool ARedraw) {
    TRect r = R;
    // Empty or reversed bounds become one pixel wide or high, so the buffer has a size to take.
    if (r.Right <= r.Left) r.Right = r.Left + 1;
    if (r.Bottom <= r.Top) r.Bottom = r.Top + 1;
    // Without a buffer there is nothing to size or push, so the bounds are just kept.
    if (!FBackBuffer) {
        FLayeredBounds = r;
        return;
    }
    // Checked before anything changes: refused bounds leave the form as it was.
    Int32 bw, bh;
    if (!BackBufferSize(Int64(r.Right) - r.Left, Int64(r.Bottom) - r.Top, FMinMax, FWindowMargins, bw, bh)) return;
    FLayeredBounds = r;
    ResizeBackBuffer(r.Width(), r.Height());
    if (ARedraw && FAutoRedraw) Redraw();
    if (FLayeredAlpha >= 256 && HandleAllocated()) {
        // A layered window is moved and sized by its next push instead.
        const TRect wr = LayeredWindowRect();
        const bool placing = FPlacing;
        // Keeps the position message that this call sends from coming back here through
        // WMWindowPosChanged.
        FPlacing = true;
        SetWindowPos(Handle(), nullptr, wr.Left, wr.Top, wr.Width(), wr.Height(),
                     SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
        FPlacing = placing;
    }
}

bool TLayeredForm::ResizeBackBuffer(Int32 AWidth, Int32 AHeight) {
    // Raised before the size is worked out, and also when the size turns out to be the same, so
    // margins changed in the handler still count.
    OnResizing(this);
    if (!FBackBuffer) return false;
    Int32 w, h;
    if (!BackBufferSize(AWidth, AHeight, FMinMax, FWindowMargins, w, h)) return false;
    // A plain move ends here and keeps the pixels. False means no change as well as a refused
    // size.
    if (w == FBackBuffer->GetWidth() && h == FBackBuffer->GetHeight()) return false;
    FBackBuffer->SetSize(w, h, 32);
    // The next push hands over a new size: all of it must be fresh.
    FDirtyRect = TRect{};
    // The dirty rectangle was emptied first so that this sets it to the new buffer exactly. Joined
    // to the old one after shrinking, it would reach past the edge.
    Invalidate();
    Resize();
    return true;
}

// ---- painting and pushing

bool TLayeredForm::InvalidateRect(const TRect& R) {
    // Without a window no paint can come, so nothing is noted as waiting.
    if (!HandleAllocated()) return false;
    if (RectIsEmpty(FDirtyRect))
        FDirtyRect = R;
    else if (Inside(R, FDirtyRect))
        return true;
    else
        FDirtyRect = Union(FDirtyRect, R);
    // The system is asked for a paint message only; which part to draw stands in FDirtyRect. A
    // rectangle already inside that one returned above, because its paint has been asked for.
    return ::InvalidateRect(Handle(), nullptr, FALSE) != 0;
}

void TLayeredForm::UpdateLayered() {
    if (!Visible() || !FBackBuffer || !HandleAllocated()) return;
    const bool placing = FPlacing;
    // The push below also moves and sizes the window, and the position message from that must not
    // be taken for a move by the user.
    FPlacing = true;
    if (FLayeredAlpha >= 256) {
        if (HDC dc = GetDC(Handle())) {
            FBackBuffer->DrawToDC(dc, 0, 0, FBackBuffer->BoundsRect());
            ReleaseDC(Handle(), dc);
        }
        FPlacing = placing;
        return;
    }
    SIZE size{FBackBuffer->GetWidth(), FBackBuffer->GetHeight()};
    POINT source{0, 0};
    POINT dest{FLayeredBounds.Left - FWindowMargins.Left, FLayeredBounds.Top - FWindowMargins.Top};
    const Int32 alpha = std::clamp(FLayeredAlpha, 0, 255), fade = std::clamp(FFadeFactor, 0, 256);
    // Alpha and fade multiply: 255 with a fade of 128 gives 127. The clamping above keeps the
    // product within a byte.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>((alpha * fade) >> 8),
                        static_cast<BYTE>(FBackBuffer->BitCount() == 32 ? AC_SRC_ALPHA : 0)};
    const DWORD flags = (FBackBuffer->BitCount() != 32 && blend.SourceConstantAlpha == 255) ? ULW_OPAQUE : ULW_ALPHA;
    HDC src = FBackBuffer->DC();
    // This call can limit the update to the dirty rectangle, so FDirtyRect has to cover whatever
    // Paint changed. The older call below takes the whole image.
    if (VistaUtil::UpdateLayeredWindowIndirect) {
        const RECT dirty{FDirtyRect.Left, FDirtyRect.Top, FDirtyRect.Right, FDirtyRect.Bottom};
        UPDATELAYEREDWINDOWINFO info{};
        info.cbSize = sizeof info;
        info.hdcDst = nullptr;
        info.pptDst = &dest;
        info.psize = &size;
        info.hdcSrc = src;
        info.pptSrc = &source;
        info.crKey = 0;
        info.pblend = &blend;
        info.dwFlags = flags;
        info.prcDirty = &dirty;
        VistaUtil::UpdateLayeredWindowIndirect(Handle(), &info);
    } else if (UpdateLayeredWindowProc) {
        UpdateLayeredWindowProc(Handle(), nullptr, &dest, &size, src, &source, 0, &blend, flags);
    }
    FPlacing = placing;
}

// The dirty rectangle is cleared after the push, not before: Paint may widen it, and UpdateLayered
// hands it to the system.
void TLayeredForm::PaintDirty() {
    if (RectIsEmpty(FDirtyRect)) return;
    Paint();
    UpdateLayered();
    FDirtyRect = TRect{};
}

void TLayeredForm::Redraw() {
    if (FBackBuffer) FDirtyRect = FBackBuffer->BoundsRect();
    if (!RectIsEmpty(FDirtyRect)) {
        Paint();
        UpdateLayered();
        FDirtyRect = TRect{};
    }
    // Takes back a paint message still waiting, since everything has just been drawn.
    if (HandleAllocated()) ValidateRect(Handle(), nullptr);
}

void TLayeredForm::DoShow() {
    TCustomWPForm::DoShow();
    // Pushes made while the form was hidden were skipped by UpdateLayered, so showing starts with
    // a full redraw.
    if (Visible()) Redraw();
}

// ---- mouse

void TLayeredForm::MouseDown(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    if (Button != mbLeft) {
        TCustomWPForm::MouseDown(Button, Shift, X, Y);
        return;
    }
    FDragCode = GetHitCode(X, Y);
    FDragOrigin = TPoint{X, Y};
    // For the right and bottom edges the origin is the distance to the edge, because the window's
    // corner stays put and X keeps growing with the mouse. Pressed at X 198 with the edge at 300,
    // it is -102; at X 208 the edge becomes 208 + 102 = 310. For the other codes the window
    // follows the mouse, so MouseMove adds the difference from the point first pressed.
    if (IsRightCode(FDragCode)) FDragOrigin.X = X - FLayeredBounds.Right;
    if (IsBottomCode(FDragCode)) FDragOrigin.Y = Y - FLayeredBounds.Bottom;
    if (FDragCode != 0) {
        Resize();
        Invalidate();
    }
    FCursorCode = FDragCode;
    TCustomWPForm::MouseDown(Button, Shift, X, Y);
}

void TLayeredForm::MouseMove(TShiftState Shift, Int32 X, Int32 Y) {
    if (FDragCode == 0) {
        FCursorCode = GetHitCode(X, Y);
        TCustomWPForm::MouseMove(Shift, X, Y);
        return;
    }
    TRect r = FLayeredBounds;
    if (FDragCode < 0) {
        // Taken before the corner moves, since the right and bottom edges are rebuilt from them.
        const Int32 w = r.Width(), h = r.Height();
        // Alt holds the horizontal position during a move and Shift the vertical one.
        if (!(Shift & ssAlt)) r.Left += X - FDragOrigin.X;
        if (!(Shift & ssShift)) r.Top += Y - FDragOrigin.Y;
        LimitPosition(r.Left, r.Top, w, h);
        r.Right = r.Left + w;
        r.Bottom = r.Top + h;
    } else {
        if (IsLeftCode(FDragCode)) r.Left += X - FDragOrigin.X;
        if (IsRightCode(FDragCode)) r.Right = X - FDragOrigin.X;
        if (IsTopCode(FDragCode)) r.Top += Y - FDragOrigin.Y;
        if (IsBottomCode(FDragCode)) r.Bottom = Y - FDragOrigin.Y;
        // With Shift a corner keeps the form square. The width leads, and the edge being dragged,
        // top or bottom, gives way.
        if (Shift & ssShift) {
            if (FDragCode == 7 || FDragCode == 8)
                r.Bottom = r.Top + r.Width();
            else if (FDragCode == 4 || FDragCode == 5)
                r.Top = r.Bottom - r.Width();
        }
        AdjustSizingRect(FDragCode, r);
    }
    SetLayeredBounds(r, true);
    FCursorCode = FDragCode;
    TCustomWPForm::MouseMove(Shift, X, Y);
}

void TLayeredForm::MouseUp(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    if (FDragCode != 0) {
        // Cleared before Resize and Invalidate, so that what they call sees the drag as over.
        FDragCode = 0;
        Resize();
        Invalidate();
        FCursorCode = 0;
    }
    TCustomWPForm::MouseUp(Button, Shift, X, Y);
}

// ---- messages

void TLayeredForm::Dispatch(TMessage& M) {
    // The handlers that need the inherited treatment call it themselves. WM_DESTROY goes on to the
    // inherited dispatch after its own step.
    switch (M.Msg) {
    case WM_PAINT: WMPaint(M); return;
    case WM_WINDOWPOSCHANGING: WMWindowPosChanging(M); return;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(M); return;
    case WM_NCHITTEST: WMNCHitTest(M); return;
    case WM_MOUSEACTIVATE: WMMouseActivate(M); return;
    case WM_SETCURSOR: WMSetCursor(M); return;
    case WM_DESTROY:
        // The pending paint goes with the handle.
        FDirtyRect = TRect{};
        break;
    }
    TCustomWPForm::Dispatch(M);
}

void TLayeredForm::WMPaint(TMessage& M) {
    if (!M.WParam) {
        PAINTSTRUCT ps;
        // The pair only marks the window as painted, without which the system would keep sending
        // WM_PAINT. The drawing goes through the back buffer.
        BeginPaint(Handle(), &ps);
        EndPaint(Handle(), &ps);
    }
    PaintDirty();
    M.Result = 0;
}

void TLayeredForm::WMWindowPosChanging(TMessage& M) {
    TCustomWPForm::Dispatch(M);
    // A hidden window gets no paint for what waits: the dirty rectangle
    // must not outlive it, or invalidations inside it would ask for none.
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(M.LParam);
    const bool hiding = pos && (pos->flags & SWP_HIDEWINDOW);
    if (HandleAllocated() && (hiding || !IsWindowVisible(Handle()))) FDirtyRect = TRect{};
}

void TLayeredForm::WMWindowPosChanged(TMessage& M) {
    TCustomWPForm::Dispatch(M);
    // A move of our own making (a push, our own placing) already shows the
    // bounds: taking them again would repaint, push and maybe move once more.
    if (FPlacing) return;
    // The window was moved from outside, so the layered bounds are found by taking the margins off
    // again, the reverse of LayeredWindowRect.
    const TRect b = BoundsRect();
    FPlacing = true;
    SetLayeredBounds(TRect{b.Left + FWindowMargins.Left, b.Top + FWindowMargins.Top, b.Right - FWindowMargins.Right,
                           b.Bottom - FWindowMargins.Bottom},
                     true);
    FPlacing = false;
}

void TLayeredForm::WMNCHitTest(TMessage& M) {
    TCustomWPForm::Dispatch(M);
    const TPoint p = MessagePoint(M.LParam);
    // Points in the window margins pass to the window below. The sizing edges also answer as
    // client area, so that sizing runs through the mouse methods here and not through the system.
    M.Result = RectContainsPoint(FLayeredBounds, p) ? HTCLIENT : HTTRANSPARENT;
}

void TLayeredForm::WMMouseActivate(TMessage& M) {
    // Without the no-activate flag the answer stays 0 and the message goes
    // no further.
    M.Result = FNoActivate ? MA_NOACTIVATE : 0;
}

void TLayeredForm::WMSetCursor(TMessage& M) {
    // The inside code -2 comes here too and gets the default cursor. The result 1 stops further
    // handling, which could set another cursor.
    if (static_cast<Int16>(M.LParamLo()) == HTCLIENT && FCursorCode != 0) {
        ::SetCursor(Screen->Cursors(CursorForCode(FCursorCode)));
        M.Result = 1;
        return;
    }
    TCustomWPForm::Dispatch(M);
}

// ---------------------------------------------------------------------------

namespace {
// Position change per millisecond: hiding takes 400 ms, showing 200 ms.
constexpr Single HideStep = 0.0025f;
// Position 0 is fully shown and 1 fully hidden, so showing counts down: 200 * -0.005 = -1.
// FAnimSpeed multiplies the step, and a speed of 2 halves the time.
constexpr Single ShowStep = -0.005f;
} // namespace

TLayeredFormEx::TLayeredFormEx(TComponent* AOwner) : TLayeredForm(AOwner) {
    FAnimSpeed = 1.0f;
    FAnimType = atShrink;
}

void TLayeredFormEx::BeforeDestruction() {
    // A callback left behind would call into a destroyed form at the next tick.
    RemoveAnimCallbacksOf(this);
    TLayeredForm::BeforeDestruction();
}

// UpdateExStyle turns this into the transparent style, so it has to run again whenever one of the
// two conditions changes.
bool TLayeredFormEx::TakesMouse() { return (FQuickFlags & qfHitTest) && GetVisible_Anim(); }

void TLayeredFormEx::SetVisible_Anim(bool Value) {
    FAnimStep = (Value ? ShowStep : HideStep) * FAnimSpeed;
    // A form still visible keeps its position, so a show that interrupts a hide at 0.4 runs back
    // from there in 80 ms.
    if (Value && !Visible()) FAnimPos = 1.0f;
    FAnimating = true;
    // Written as a negation so that a speed that is not a number also ends up here.
    if (!(FAnimSpeed > 0) || !std::isfinite(FAnimStep)) {
        // No speed to run at: the transition ends at once.
        FAnimStep = Value ? ShowStep : HideStep;
        if (Value) {
            ShowLayered();
            FinishShow();
        } else {
            FinishHide();
            UpdateExStyle();
        }
        return;
    }
    // With FNoAnimation the timer is not asked, and the position moves when AnimStep is called. If
    // the timer refuses the callback, the form goes to its final visibility without a transition.
    if (!FNoAnimation && !AddAnimCallback(AnimMethod<&TLayeredFormEx::AnimTick>(this), true)) {
        FAnimPos = 0;
        FAnimating = false;
        SetVisible(Value);
    }
    if (Value) ShowLayered();
    UpdateExStyle();
}

// Counts elapsed time and not calls, so late ticks make the motion jump ahead instead of lasting
// longer.
void TLayeredFormEx::AnimTick() { AnimStep(AnimTimerElapsedTicks() * FrameInterval); }

void TLayeredFormEx::AnimStep(Int32 Ms) {
    if (!FAnimating) return;
    // 16 ms of hiding at normal speed add 0.04.
    FAnimPos += FAnimStep * Single(Ms);
    // Only the end the transition runs to finishes it: a step of no time at
    // the start position (a show from 1, a hide from 0) ends nothing.
    if (FAnimStep < 0 && FAnimPos <= 0)
        FinishShow();
    else if (FAnimStep > 0 && FAnimPos >= 1)
        FinishHide();
    else {
        FAnimPos = std::clamp(FAnimPos, 0.0f, 1.0f);
        Invalidate();
    }
}

void TLayeredFormEx::FinishShow() {
    // Exactly 0, so that Paint leaves out the distortion and the fading.
    FAnimPos = 0;
    RemoveAnimCallback(AnimMethod<&TLayeredFormEx::AnimTick>(this));
    FAnimating = false;
    UpdateExStyle();
    Invalidate();
}

void TLayeredFormEx::FinishHide() {
    FAnimPos = 1.0f;
    RemoveAnimCallback(AnimMethod<&TLayeredFormEx::AnimTick>(this));
    FAnimating = false;
    // Last, because closing can run other code, which should find the transition finished and its
    // callback gone.
    Close();
}

void TLayeredFormEx::Paint() {
    if (!FBackBuffer) return;
    const TRect d = FBackBuffer->BoundsRect();
    const Single p = FAnimPos;
    if (FAnimType == atFade) {
        TLayeredForm::Paint();
        FFadeFactor = 256;
        if (p > 0) {
            // The fade changes the whole image, so the whole of it must be pushed. At position
            // 0.25 the pixels are multiplied by 0.75.
            FDirtyRect = d;
            FBackBuffer->MultiplyRect(d, std::max(1.0f - p, 0.0f));
        }
        return;
    }
    if (p > 0) FDirtyRect = d; // the whole image is painted
    TLayeredForm::Paint();
    FFadeFactor = 256;
    if (!(p > 0)) return;
    DistortBackBuffer(p);
    // The steep curve falls from 1 at position 0 to about 0.04 at 0.5 and 0 at 1. The other one
    // starts at 1.5 and stays above 1 until about 0.16, so dimming sets in late; at 0.4 it is 0.5
    // and at 1 almost 0.
    const Single c = FAnimType == atShrinkSteep ? PowMinusOne(501, 1.0 - p) * 0.002f
                                                : Single(PowMinusOne(2.5, 1.0 - 2.5 * p) * 0.6666666666666666 + 0.5);
    if (c < 1) FBackBuffer->MultiplyRect(d, std::max(c, 0.0f));
}

// Blurs the painted image and draws it back smaller or tilted in the same buffer. Paint calls it
// after the form is drawn and before the dimming, and only for positions above 0.
void TLayeredFormEx::DistortBackBuffer(Single P) {
    TDIBmp* bb = FBackBuffer;
    const Int32 w = bb->GetWidth(), h = bb->GetHeight();
    const TRect d{0, 0, w, h};
    const Int32 e = Round(P * 16.666666666666668);
    const Int32 f = e + 1;      // the box size
    const Int32 g = f / 2 + 1;  // the border around the image
    // An even box has no middle pixel, so its blur lies half a pixel off and t makes up for it.
    // Position 0.5 gives a box of 9 and t = 5; position 0.3 gives a box of 6, a border of 4 and t
    // = 3.5.
    const double t = (f & 1) ? g : g - 0.5;
    const Int32 w2 = w + 2 * g, h2 = h + 2 * g;
    // Twice the height, so that the blur's source and target do not overlap.
    TOwned<TDIB> tmp(New<TDIB>(w2, 2 * h2, 32, true));
    // The image with a transparent border in the lower half, blurred into
    // the upper half; the border is zero all round, also beyond the temporary.
    bb->CopyWithBorder(tmp.get(), 0, h2, d, TRect{g, g, g, g}, false);
    tmp->DrawBlurred(tmp.get(), 0, 0, TRect{0, h2, w2, 2 * h2}, TPoint{f, f}, ZeroBorder);
    const TRect src{0, 0, w2, h2};
    // 0 at position 0 and about 0.316 at position 1.
    const double pw = PowMinusOne(3, P / 4.0);
    if (FAnimType == atTiltTop || FAnimType == atTiltBottom) {
        const double k = pw * 0.25;
        // The edge that tilts away is drawn in 2.25 times as far as the other. At position 1 that
        // is about 18 percent of the width from either side, against 8.
        const double kt = FAnimType == atTiltTop ? 2.25 * k : k, kb = FAnimType == atTiltBottom ? 2.25 * k : k;
        // Starting at -t puts the border outside the buffer and the image back in its own place.
        const double l = -t, u = -t, r = w2 - t, b = h2 - t;
        const double dq[4][2] = {{l + kt * w2, u + kt * h2},
                                 {r - kt * w2, u + kt * h2},
                                 {r - kb * w2, b - kb * h2},
                                 {l + kb * w2, b - kb * h2}};
        const double sq[4][2] = {{0, 0}, {double(w2), 0}, {double(w2), double(h2)}, {0, double(h2)}};
        // The rectangle that the tilted image is sure to cover, less a pixel for rounding. What
        // lies outside is cleared before drawing, or the old image would show around the new one.
        const TRect keep{Round(std::max(dq[0][0], dq[3][0])) + 1, Round(std::max(dq[0][1], dq[1][1])) + 1,
                         Round(std::min(dq[1][0], dq[2][0])) - 1, Round(std::min(dq[2][1], dq[3][1])) - 1};
        bb->FillOutside(keep, 0, 256);
        tmp->DrawPerspective(bb, src, d, sq, dq, 2); // bilinear
    } else {
        const double z = pw * 0.5;
        const double s = 1 - z, v = 1 / s - 1;
        // Places the image so that one point stays still while the rest shrinks towards it: half
        // the width plus FZoomCenterX, which is thus an offset from the middle. With a width of
        // 200, an offset of 0 and a scale of 0.9, the image runs from 10 to 190.
        const double x0 = w * 0.5 - (t + w * 0.5 - FZoomCenterX * v) * s;
        const double y0 = h * 0.5 - (t + h * 0.5 - FZoomCenterY * v) * s;
        const TRect keep{Round(x0) + 1, Round(y0) + 1, Round(w2 * s + x0) - 1, Round(h2 * s + y0) - 1};
        bb->FillOutside(keep, 0, 256);
        tmp->StretchDraw(bb, src, d, s, s, x0, y0, 2); // bilinear
    }
}
