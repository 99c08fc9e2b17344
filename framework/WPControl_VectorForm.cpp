// The vector-drawn form: its painted frame, the activation, highlight and
// streak animations, the glass frame, its own move and size loop, and the
// child vector form.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AllTools.h"
#include "DIBFormat.h"
#include "GlassForm.h"
#include "NewCaption.h"
#include "QuickAnimTimer.h"
#include "QuickControlHooks.h"
#include "QuickDispMetrics.h"
#include "QuickSysUtils.h"
#include "VistaUtil.h"
#include "WPControl_Forms.h"
#include "quorin/IAggRenderer.h"

using namespace wpgeometry;

#ifndef WM_TABLET_QUERYSYSTEMGESTURESTATUS
#define WM_TABLET_QUERYSYSTEMGESTURESTATUS 0x02CC
#endif

namespace {
// Style rows, lengths at 96 dots per inch: window border X, Y; caption
// margins X, Y; sizable; maximised border X, Y.
constexpr Int32 StyleTable[6][7] = {
    {0, 0, 0, 0, 0, 0, 0}, {1, 1, 2, 2, 0, 0, 0}, {4, 4, -2, -2, 0, 0, 0},
    {7, 7, -5, -4, 0, 0, 0}, {6, 6, -2, -2, 1, 0, 0}, {6, 6, -2, -2, 1, 4, 4},
};
// Background opacity by glass flags: base and range in 1/256.
constexpr Int32 OpacityTable[4][2] = {{256, 0}, {250, 8}, {256, 0}, {234, 20}};
// Milliseconds to 1 %: highlight rising, falling; activation rising, falling.
constexpr Int32 LevelTimes[2][2] = {{200, 300}, {300, 600}};
// The streak runs linearly, so FShowLevel goes from 0 to 1 in this time; a 45 ms tick adds 0.05.
constexpr Single StreakMs = 900;

// Indexed by sizing code: 1 is left and 2 right, 3 is added for the top and 6 for the bottom. Top
// left is thus 1 + 3 = 4 and bottom right 2 + 6 = 8, which share one diagonal cursor; 5 and 7
// share the other.
constexpr TCursor DragCursors[9] = {crDefault, crSizeWE, crSizeWE, crSizeNS, crSizeNWSE,
                                    crSizeNESW, crSizeNS, crSizeNESW, crSizeNWSE};

// A TColor has red in its low byte, a pixel has blue there. Pure red 0x0000FF becomes 0xFFFF0000;
// the top byte of the colour is dropped and replaced by full alpha.
TPixel ToPixel(TColor C) { return 0xFF000000u | SwapRedBlue(static_cast<Cardinal>(C) & 0xFFFFFF); }

// Callbacks are added and removed with the value made here, so both must be built for the same
// form to match.
TAnimMethod Tick(TVectorForm* F) { return VectorFormTick(F); }
} // namespace

// Returns true only when the glass is wanted and was really extended. When it is not wanted, zero
// margins are still sent, which takes back an earlier extension.
bool TGlassFrame::Apply(HWND Wnd) const {
    if (!Wnd || !VistaUtil::DwmExtendFrameIntoClientArea || !IsCompositionEnabled()) return false;
    MARGINS m{0, 0, 0, 0};
    if (Enabled) {
        // Margins of -1 make the whole window one sheet of glass. MARGINS is ordered left, right,
        // top, bottom, unlike a TRect.
        if (SheetOfGlass) m = MARGINS{-1, -1, -1, -1};
        else m = MARGINS{Left, Right, Top, Bottom};
    }
    return SUCCEEDED(VistaUtil::DwmExtendFrameIntoClientArea(Wnd, &m)) && Enabled;
}

// ---------------------------------------------------------------------------
TVectorForm::TVectorForm(TComponent* AOwner) : TUnpaintedWPForm(AOwner) {
    SetFormQuickFlags(FQuickFlags | 0x02);
    PixelsPerInch = 96;
    if (TTouchManager* t = Touch()) {
        t->SetParentTabletOptions(false);
        t->InteractiveGestures = 0;
        t->InteractiveGestureOptions = 0;
    }
}

// The timer and the callback list refer to this form, so it must leave both before it goes away,
// or a later tick would run on a destroyed object. The methods that start an animation refuse
// while csDestroying is set, so they do not enter it again.
void TVectorForm::BeforeDestruction() {
    if (AnimTimer) AnimTimer->RemoveObject(this);
    RemoveAnimCallbacksOf(this);
    TUnpaintedWPForm::BeforeDestruction();
}

void TVectorForm::CreateParams(TCreateParams& Params) {
    TUnpaintedWPForm::CreateParams(Params);
    // Frame, glow and streak are all laid out from the window's size, so a change of either
    // dimension has to repaint the whole window and not just the uncovered strip.
    Params.WindowClass.style |= CS_VREDRAW | CS_HREDRAW;
    // With a class cursor Windows would put that one back on each mouse move and undo what
    // SetDragCursor chose.
    Params.WindowClass.hCursor = nullptr;
}

void TVectorForm::CreateWnd() {
    TUnpaintedWPForm::CreateWnd();
    // A new window has no blur behind it yet, so the bit left from an earlier handle is dropped.
    // SetNormalState then lays out and glazes the new window; without a handle it had returned
    // before doing so.
    FGlassFlags &= ~2;
    SetNormalState(FNormalState);
}

bool TVectorForm::IsSizable() {
    const TRect& mm = FMinMax;
    // The size is fixed only when both axes have equal limits. With one axis fixed the form still
    // counts as sizable, and GetHitCode leaves out the zones of the fixed axis.
    return !GetMaximized() && !(mm.Left == mm.Right && mm.Top == mm.Bottom);
}

// Sets up all lengths of one style row; a row outside 0 to 5 is clamped. Row 5 at a scale of 2
// gives a window border of 12, normal caption margins of -4 and a maximised border of 8. Its
// maximised caption margins are -8 + 4 = -4 across and -8 + 2 = -6 down, or -8 both ways with
// wpNoMaximizedBorder.
void TVectorForm::ApplyStyle(Int32 Row) {
    const Int32* s = StyleTable[std::clamp(Row, 0, 5)];
    TDispMetrics* dm = GetDispMetrics(this);
    const Single S = dm->ScaleF(1.0f);
    FCaptionMargins[0] = TPoint{Round(s[2] * S), Round(s[3] * S)};
    const Int32 MX = Round(s[5] * S), MY = Round(s[6] * S);
    FMaximizedBorder = TRect{MX, MY, MX, MY};
    FCaptionMargins[1] = TPoint{-MX, -MY};
    if (!(FOptions & wpNoMaximizedBorder)) {
        FCaptionMargins[1].X += Round(2 * S);
        FCaptionMargins[1].Y += Round(S);
    }
    const Int32 BX = Round(s[0] * S), BY = Round(s[1] * S);
    // Comes after the caption margins and the maximised border are set, because it runs
    // SetNormalState, which places the caption bar from those margins.
    SetWindowBorder(TRect{BX, BY, BX, BY});
    if (s[4]) ResetMinMax();
    else FixMinMaxToClient();
}

// At activation level 1 the colour is unchanged; at 0 the full InactiveLighten is added, and
// levels between them give the steps of the fade.
TColor TVectorForm::GetBackColor() {
    return static_cast<TColor>(ColorAdd(static_cast<Cardinal>(ColorToRGB(Color())),
                                        -Round((FActiveLevel - 1) * InactiveLighten)));
}

void TVectorForm::GetFrameColor(TColor& Colour, Int32& Opacity) {
    Colour = GetBackColor();
    // Bit 0 of the flags stands for an extended glass frame, bit 1 for blur behind. With bit 0
    // alone the opacity is 250 of 256 when active and 250 - 8 = 242 when inactive.
    const Int32* o = OpacityTable[FGlassFlags & 3];
    Opacity = o[0] + Round((FActiveLevel - 1) * o[1]);
}

void TVectorForm::GetFormClientRect(TRect& R) {
    R = TRect{FNCBorder.Left, FNCBorder.Top, Width() - FNCBorder.Right, Height() - FNCBorder.Bottom};
}

// Brings content, caption margins, padding and glass in line with the border now in force. It does
// nothing more than the inherited part without a handle; CreateWnd calls it again once there is
// one.
void TVectorForm::SetNormalState(bool Value) {
    TUnpaintedWPForm::SetNormalState(Value);
    if (!HandleAllocated()) return;
    const Int32 idx = IsZoomedPlacement() ? 1 : 0;
    TPoint origin{FNCBorder.Left, FNCBorder.Top};
    if (FCaptionBar) origin.Y += FCaptionMargins[idx].Y;
    const TRect pad{Padding()->Left(), Padding()->Top(), Padding()->Right(), Padding()->Bottom()};
    const bool realign = pad != FNCBorder;
    // Alignment is held back while children move and margins change, so that no pass runs with the
    // old padding; one pass follows when everything is set.
    if (realign) DisableAlign();
    if (origin != FContentOrigin) {
        const TPoint d{origin.X - FContentOrigin.X, origin.Y - FContentOrigin.Y};
        FContentOrigin = origin;
        // Children are shifted by the change of the origin, so they keep their place relative to
        // the border and caption margin.
        if (!(ControlState & csPaintCopy)) MoveChildren(this, d.X, d.Y, 0);
    }
    if (FCaptionBar) {
        const TPoint& m = FCaptionMargins[idx];
        FCaptionBar->Margins()->SetMargins(m.X, m.Y, m.X, 0);
    }
    if (realign) {
        Padding()->SetMargins(FNCBorder.Left, FNCBorder.Top, FNCBorder.Right, FNCBorder.Bottom);
        EnableAlign();
        Realign();
    }
    // Must come last: the height of the glass at the top is read from the caption bar, which the
    // alignment above may have moved.
    UpdateGlassFrame(false);
}

void TVectorForm::SetWindowBorder(const TRect& Value) {
    // The content keeps its place and size: the window grows or shrinks
    // around it, in the normal placement of a maximised form too.
    Int32 x = 0, y = 0, w = 0, h = 0;
    GetNormalClientBounds(x, y, w, h);
    if (FCaptionBar) {
        // With a caption bar, the edge to be kept is the bar's top and not the border's. Client y
        // 100 and height 400 with d = -2 give 98 and 402. If the new style has d = -4, the step
        // below turns them into 102 and 398, and the bar's top is at 98 again.
        const Int32 d = FCaptionBar->Top() - FNCBorder.Top;
        y += d;
        h -= d;
    }
    FWindowBorder = Value;
    // Either branch applies the new border: creating the handle runs CreateWnd, which calls
    // SetNormalState itself. The caption bar's Top read below is therefore the new one.
    if (HandleAllocated()) SetNormalState(FNormalState);
    else HandleNeeded();
    if (!(ControlState & csPaintCopy)) {
        if (FCaptionBar) {
            const Int32 d = FCaptionBar->Top() - FNCBorder.Top;
            y -= d;
            h += d;
        }
        SetNormalClientBounds(x, y, w, h);
    }
}

void TVectorForm::StoreRestoreSize() {
    // Sizes passed through during a drag are not stored; EndBorderDrag sets the code to -2 and
    // then calls this for the final one.
    if (FDragCode == -2) TUnpaintedWPForm::StoreRestoreSize();
}

void TVectorForm::SetMaximized(bool Value) {
    // Ends a running streak at once, so it does not go on across the changed frame.
    FShowLevel = 1.0f;
    TUnpaintedWPForm::SetMaximized(Value);
}

void TVectorForm::ChangeScale(Int32 M, Int32 D) {
    if (D != 0) {
        PixelsPerInch = M * PixelsPerInch / D;
        for (TPoint& p : FCaptionMargins) p = TPoint{MulDiv(p.X, M, D), MulDiv(p.Y, M, D)};
    }
    TUnpaintedWPForm::ChangeScale(M, D);
}

void TVectorForm::Activate() {
    TUnpaintedWPForm::Activate();
    UpdateGlassFrame(false);
}

void TVectorForm::Deactivate() {
    TUnpaintedWPForm::Deactivate();
    UpdateGlassFrame(false);
}

// Decides whether the frame is glass and records in bit 0 whether that worked, which in turn
// selects the background opacity. Zoomed forms, child forms and forms that are not a
// TBaseGlassForm get none; Force only overrides the FancyAnimations level.
void TVectorForm::UpdateGlassFrame(bool Force) {
    if (!HandleAllocated()) return;
    bool want = !IsZoomedPlacement() && !Parent() && (Force || FancyAnimations >= 1) && !(FOptions & wpNoGlass);
    if (!dynamic_cast<TBaseGlassForm*>(this)) want = false;
    GlassFrame.Enabled = want;
    if (want && !GlassFrame.SheetOfGlass) {
        GlassFrame.Left = FNCBorder.Left;
        GlassFrame.Right = FNCBorder.Right;
        GlassFrame.Bottom = FNCBorder.Bottom;
        GlassFrame.Top = FCaptionBar ? FCaptionBar->Top() + FCaptionBar->Height() : FNCBorder.Top;
    }
    // Called even when glass is not wanted, since this is what removes an earlier extension.
    const bool extended = GlassFrame.Apply(Handle());
    FGlassFlags = static_cast<Byte>((FGlassFlags & ~1) | (extended ? 1 : 0));
    if (FGlassFlags & 2) {
        EnableBlurBehind(Handle(), false);
        FGlassFlags &= ~2;
    }
}

// ---- animation

void TVectorForm::SetSizeHighlight(bool Value) {
    if (ComponentState() & csDestroying) return;
    // FSizeHighlight is only the target; FrameTick moves FHighlightLevel towards it and drops the
    // callback when it has arrived.
    if (Value != FSizeHighlight && FancyAnimations >= 2) {
        FSizeHighlight = Value;
        AddAnimCallback(Tick(this), false);
    }
}

void TVectorForm::StartFrameTick() {
    if (!(ComponentState() & csDestroying)) AddAnimCallback(Tick(this), false);
}

void TVectorForm::StartReveal() {
    if (ComponentState() & csDestroying) return;
    // A streak still under way is left to finish and not restarted, and a form without a top
    // border gets none.
    if (FShowLevel >= 1 && FNCBorder.Top > 0) {
        FShowLevel = 0;
        AddAnimCallback(Tick(this), false);
    }
}

void TVectorForm::UpdateActiveLook() {
    if (auto* bar = dynamic_cast<TNewCaption*>(FCaptionBar)) bar->SetActiveLevel(FActiveLevel);
    const TColor back = GetBackColor();
    // The children receive the faded background colour in place of Color, so that those using the
    // parent's colour follow the activation fade.
    for (Int32 i = 0; i < ControlCount(); ++i) Controls(i)->Perform(CM_PARENTCOLORCHANGED, 1, back);
    OnFocusFX(this);
}

void TVectorForm::InvalidateFrame() {
    const TRect O{0, 0, Width(), Height()};
    const Int32 T = GetDispMetrics(this)->FineLineWidth;
    const bool sizableFrame = IsSizable() && FNCBorder != TRect{};
    // The right and bottom strips are as wide as the border because the sizing triangle lies
    // there. Paint may lengthen its legs to 1.5 times the inner border width, but every point
    // under the slanted side is still within one of the two strips.
    const Int32 B = sizableFrame ? std::max({FNCBorder.Right, FNCBorder.Bottom, T}) : T;
    InvalidateChildRect(this, this, TRect{O.Left, O.Top, O.Right, O.Top + T});
    InvalidateChildRect(this, this, TRect{O.Left, O.Bottom - B, O.Right, O.Bottom});
    InvalidateChildRect(this, this, TRect{O.Left, O.Top + T, O.Left + T, O.Bottom - B});
    InvalidateChildRect(this, this, TRect{O.Right - B, O.Top + T, O.Right, O.Bottom - B});
}

// Moves a level towards 1 or 0 exponentially, so the result depends on the time passed and not on
// the number of ticks. A highlight rising from 0 takes 200 ms to come within 1 %: after 100 ms K
// is 0.1 and the level 0.9.
void TVectorForm::StepLevel(Single& Level, Int32 Which, bool Target, bool& Finished) {
    const Int32 E = AnimTimerElapsedMs();
    const Int32 T = LevelTimes[Which][Target ? 0 : 1];
    const Single K = static_cast<Single>(std::exp(std::log(0.01) * E / T));
    if (Target) {
        Level = (Level - 1) * K + 1;
        // The curve never quite reaches its target, so the level snaps to it within 1/4096.
        // Without this Finished would stay false and the callback would keep running.
        if (Level >= 0.999755859375f) Level = 1;
        Finished = Level == 1;
    } else {
        Level = Level * K;
        if (Level <= 0.000244140625f) Level = 0;
        Finished = Level == 0;
    }
}

// One tick of all three animations. With wpNoFocusAnim the activation level jumps and aDone keeps
// its true, so the callback waits only for the other two.
void TVectorForm::FrameTick() {
    bool hDone = true, aDone = true;
    StepLevel(FHighlightLevel, 0, FSizeHighlight, hDone);
    const Single old = FActiveLevel;
    if (FOptions & wpNoFocusAnim) FActiveLevel = Active() ? 1.0f : 0.0f;
    else StepLevel(FActiveLevel, 1, Active(), aDone);
    FShowLevel = std::min(1.0f, FShowLevel + AnimTimerElapsedMs() / StreakMs);
    const bool sDone = FShowLevel >= 1;
    // The activation level changes the background colour and so needs the whole form repainted;
    // the highlight and the streak touch only the frame.
    if (FActiveLevel != old) {
        InvalidateForm();
        UpdateActiveLook();
    } else
        InvalidateFrame();
    if (hDone && aDone && sDone) RemoveAnimCallback(Tick(this));
}

// ---- painting

void TVectorForm::Paint() {
    TDIB* D = Canvas()->DIB;
    if (D) {
        TDispMetrics* dm = GetDispMetrics(this);
        const TRect O{0, 0, Width(), Height()};
        const Single W = static_cast<Single>(O.Right), H = static_cast<Single>(O.Bottom);
        Int32 T = dm->FineLineWidth;
        if (FNCBorder.Top == 0 && (FOptions & wpNoMaximizedBorder)) T = 0;
        const TRect I{O.Left + T, O.Top + T, O.Right - T, O.Bottom - T};
        TColor colour;
        Int32 opacity;
        GetFrameColor(colour, opacity);
        const TPixel back = ToPixel(colour);
        D->FillRect(I, ColorScale(back, opacity), 256);
        if (FStyle == fsSober && T > 0 && (FNCBorder.Top != 0 || Parent())) {
            const TRect band{I.Left, I.Top, I.Right, I.Top + T};
            // The glow is a wide ring of which only the line-high band may show. The clip box must
            // be put back afterwards, because the frame test below reads it.
            const TRect keep = D->GetClipRect();
            if (D->IntersectClipRect(band, 0)) {
                D->SetPenMode(1);
                const Single bw = static_cast<Single>(band.Width());
                D->GlowRing(band.Left + bw * 0.5f, static_cast<Single>(band.Top), bw, dm->LineWidth / bw, 0x0C0C0C,
                            1.0f, 1.0f);
                D->SetPenMode(0);
            }
            D->SetClipRect(keep, 0);
        }
        const TRect clip = D->GetClipRect();
        const bool inside = clip.Left >= I.Left && clip.Top >= I.Top && clip.Right <= I.Right && clip.Bottom <= I.Bottom;
        if (T > 0 && !inside) {
            const Cardinal C = back;
            const Int64 lum = Int64(C & 0xFF) * 19595 + Int64((C >> 8) & 0xFF) * 38470 + Int64((C >> 16) & 0xFF) * 7471;
            // The line is the background darkened in proportion to lum, whose weights add up to
            // 65536: white has 16711680 and loses about 76 per channel, black loses nothing.
            const Cardinal F = ColorAdd(C, static_cast<Int32>(MulDiv64(lum, -76, 16777216)));
            const Cardinal Mx = ColorBlend(FHighlightColor, F, static_cast<UInt64>(Round(FHighlightLevel * 256)));
            // The renderer takes red and blue in the opposite order to the bitmap. V is therefore
            // swapped for it, while Mx stays in pixel order for FrameRect.
            const Cardinal V = 0xFF000000u | SwapRedBlue(Mx & 0xFFFFFF);
            const bool animated = FHighlightLevel != 0 || FShowLevel < 1;
            IAggRenderer* R = D->Renderer();
            if (R) {
                R->NewPath();
                R->SetFillColor(V);
                if (animated) {
                    if (FHighlightLevel != 0) {
                        // FFocusEdge keeps its value after a drag, so the glow fades out at the
                        // edge that was dragged.
                        const bool l = MovesLeft(FFocusEdge), r = MovesRight(FFocusEdge);
                        const bool t = MovesTop(FFocusEdge), b = MovesBottom(FFocusEdge);
                        const Single cx = l ? 0 : r ? W : W * 0.5f;
                        const Single cy = t ? 0 : b ? H : H * 0.5f;
                        const bool corner = (l || r) && (t || b);
                        // On a form 600 high the glow reaches about 700 from a corner and 400 from
                        // the middle of an edge.
                        const Single rad = H * (corner ? 1.1666667f : 0.6666667f);
                        R->RadialGradient(cx, cy, rad, 0, W / H, aggFillPaint);
                        D->RendererGradient(V, 0xFF000000u | SwapRedBlue(F & 0xFFFFFF), -0.5f, 3, aggFillPaint);
                    }
                    // The outer rectangle runs clockwise and the inner one the other way, so the
                    // fill leaves the middle open and colours only the frame line.
                    R->MoveTo(O.Left, O.Top);
                    R->LineTo(O.Right, O.Top);
                    R->LineTo(O.Right, O.Bottom);
                    R->LineTo(O.Left, O.Bottom);
                    R->ClosePath();
                    R->MoveTo(O.Left + T, O.Top + T);
                    R->LineTo(O.Left + T, O.Bottom - T);
                    R->LineTo(O.Right - T, O.Bottom - T);
                    R->LineTo(O.Right - T, O.Top + T);
                    R->ClosePath();
                }
                if (IsSizable() && FNCBorder != TRect{}) {
                    Single G = static_cast<Single>(std::min(FNCBorder.Right, FNCBorder.Bottom) - T);
                    // The triangle grows with the highlight to 1.5 times its size while the bottom
                    // right corner is being dragged.
                    if (FFocusEdge == 8) G *= FHighlightLevel * 0.5f + 1;
                    R->MoveTo(I.Right, I.Bottom);
                    R->LineTo(I.Right - G, I.Bottom);
                    R->LineTo(I.Right, I.Bottom - G);
                    R->ClosePath();
                }
                R->Render(aggRenderFill);
                if (FShowLevel < 1) {
                    // P runs from -1 to 1, so the band starts beyond the top left corner, spans
                    // the form's diagonal at level 0.5 and leaves past the bottom right. It fills
                    // the path built above a second time, clear at both ends and opaque in the
                    // middle, and its colour dims to half on the way.
                    const Single P = 2 * FShowLevel - 1;
                    R->LinearGradient(P * W, P * H, P * W + W, P * H + H, aggFillPaint);
                    const Cardinal K = ColorScaleRGB(FRevealColor, Round((1 - FShowLevel * 0.5f) * 256)) & 0xFFFFFF;
                    D->RendererGradient3(K, K | 0xFF000000u, K, 128, 0, 0, 1, aggFillPaint);
                    R->Render(aggRenderFill);
                }
            }
            // Without an animation the path held at most the sizing triangle, so the plain line is
            // drawn here.
            if (!animated) D->FrameRect(O, Mx, 256, T);
        }
    }
    OnPaint(this);
}

// ---- dragging

Int32 TVectorForm::GetHitCode(Int32 X, Int32 Y) {
    const TRect& mm = FMinMax;
    const bool wFix = mm.Left == mm.Right, hFix = mm.Top == mm.Bottom;
    if (!GetMaximized() && !(wFix && hFix) && FNCBorder != TRect{}) {
        const Int32 x = X - FWindowBorder.Left, y = Y - FWindowBorder.Top;
        const Int32 W = Width() - FWindowBorder.Left - FWindowBorder.Right;
        const Int32 H = Height() - FWindowBorder.Top - FWindowBorder.Bottom;
        if (x >= 0 && y >= 0 && x < W && y < H) {
            const Int32 Z = GetDispMetrics(this)->ScaleInt(12);
            // A zone takes at most a quarter of its axis, so a low form keeps a middle to grab: 40
            // high leaves zones of 10, not 12.
            const Int32 ZH = std::min(H / 4, Z), ZW = std::min(W / 4, Z);
            Int32 code = 0;
            if (!wFix) code = x >= W - ZW ? 2 : x < ZW ? 1 : 0;
            if (!hFix) code += y >= H - ZH ? 6 : y < ZH ? 3 : 0;
            if (x >= W - ZW && y >= H - ZH) code += 0x100;
            // No zone: the client area, which may not move the form.
            if (code == 0 && (FOptions & wpNoMoveFromClient)) return -2;
            return code;
        }
    }
    return (FOptions & wpNoMoveFromClient) ? -2 : 0;
}

void TVectorForm::SetDragCursor(Int32 Code) {
    // The table covers the sizing codes; anything else (no drag) is the default.
    SetCursor(Code >= 0 && Code <= 8 ? DragCursors[Code] : crDefault);
}

// Starts a move or a sizing from a mouse position in Control's coordinates. FDragCode then holds 1
// to 8 for sizing, 0 for a move waiting for its threshold, -1 for a move under way and -2 for
// none.
void TVectorForm::BeginBorderDrag(TWinControl* Control, TShiftState Shift, Int32 X, Int32 Y, Int32 Code) {
    if (!Control) Control = this;
    if (IsBorderDragging()) {
        if (Control != this) ReleaseQuickCapture(Control);
        return;
    }
    const TPoint P = Control->ClientToScreen(TPoint{X, Y});
    bool started = false;
    if (Code == -2)
        FDragCode = -2;
    else if ((Code & 0x100) && GetCaptionized())
        SetCaptionizedEx(false, false);
    else {
        const Int32 c = Code & 0xFF;
        if (c >= 1 && c <= 8) {
            if (IsSizable() && FNCBorder != TRect{}) {
                FDragCode = c;
                // For sizing this becomes the distance from the mouse to the dragged edge, so the
                // edge does not jump to the pointer. With Left 100, Width 400 and the mouse at 497
                // it is -3, and a mouse at 520 puts the right edge at 523.
                FDragOrigin = TPoint{P.X - Left(), P.Y - Top()};
                if (MovesRight(c)) FDragOrigin.X -= Width();
                if (MovesBottom(c)) FDragOrigin.Y -= Height();
                SetDragCursor(c);
                FFocusEdge = c;
                SetSizeHighlight(true);
                started = true;
            }
        } else if (c == 0 && (FOptions & wpMovable) && WindowState() == wsNormal) {
            FDragOrigin = TPoint{P.X - Left(), P.Y - Top()};
            // Touch moves the form at once; a mouse must first pass the threshold in DragStep, so
            // a plain click does not shift it.
            FDragCode = (Shift & ssTouch) ? -1 : 0;
            started = true;
        }
    }
    if (!started) {
        if (FDragCode != -2 && !(Code & 0x100)) FDragCode = -2;
        ReleaseQuickCapture(Control);
    } else if (Control != this)
        SetQuickCapture(this);
}

void TVectorForm::DragStep(TControl* Control, TShiftState Shift, Int32 X, Int32 Y) {
    if (!IsBorderDragging() || !Control) return;
    const TPoint P = Control->ClientToScreen(TPoint{X, Y});
    if (FDragCode <= 0) {
        TPoint N{P.X - FDragOrigin.X, P.Y - FDragOrigin.Y};
        if (FDragCode == 0) {
            if (std::abs(N.X - Left()) < TrueTwoPixels && std::abs(N.Y - Top()) < TrueTwoPixels) return;
            FDragCode = -1; // the move that crosses the threshold only switches
            return;
        }
        SnapPosition(N);
        SetBounds(N.X, N.Y, Width(), Height());
        return;
    }
    const Int32 c = FDragCode;
    TRect R = BoundsRect();
    if (MovesLeft(c)) R.Left = P.X - FDragOrigin.X;
    if (MovesRight(c)) R.Right = P.X - FDragOrigin.X;
    if (MovesTop(c)) R.Top = P.Y - FDragOrigin.Y;
    if (MovesBottom(c)) R.Bottom = P.Y - FDragOrigin.Y;
    if (Shift & ssShift) {
        // With Shift the height follows the width at the corners, by moving the dragged edge: the
        // bottom one for codes 7 and 8, the top one for 4 and 5.
        if (c == 7 || c == 8) R.Bottom = R.Top + R.Width();
        if (c == 4 || c == 5) R.Top = R.Bottom - R.Width();
    }
    AdjustSizingRect(c, R);
    Int32 l = R.Left, t = R.Top;
    LimitPosition(l, t, R.Width(), R.Height());
    // Only the left and top edges take the limited position. The right and bottom ones stay, so a
    // limit changes the size here and does not push the form along.
    R.Left = l;
    R.Top = t;
    SetBounds(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
    // The parent's uncovered strip too, before the next mouse message; a
    // window whose paint leaves it invalid cannot hold the step longer.
    if (FOptions & wpNoFlickerSizing) PumpPaintMessages(256);
    SetDragCursor(c);
}

void TVectorForm::EndBorderDrag() {
    if (FDragCode >= 1) {
        SetCursor(crDefault);
        SetSizeHighlight(false);
        const Int32 keep = FDragCode;
        FDragCode = -2; // the restore size is stored once no drag runs
        StoreRestoreSize();
        FDragCode = keep;
    }
    // The code is reset before the capture is released, because losing the capture leads back here
    // through WM_CAPTURECHANGED; the second call then finds no drag to finish.
    FDragCode = -2;
    ReleaseQuickCapture(this);
}

void TVectorForm::MouseDown(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    // The second tap of a touch double tap starts no drag.
    if (Button == mbLeft && !IsBorderDragging() && !((Shift & ssDouble) && (Shift & ssTouch)))
        BeginBorderDrag(this, Shift, X, Y, GetHitCode(X, Y));
    TUnpaintedWPForm::MouseDown(Button, Shift, X, Y);
}

void TVectorForm::MouseMove(TShiftState Shift, Int32 X, Int32 Y) {
    if (!IsBorderDragging()) SetDragCursor(GetHitCode(X, Y) == -2 ? 0 : GetHitCode(X, Y) & 0xFF);
    else DragStep(this, Shift, X, Y);
    TUnpaintedWPForm::MouseMove(Shift, X, Y);
}

void TVectorForm::MouseUp(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    // The button is not looked at: releasing any of them ends the drag.
    EndBorderDrag();
    TUnpaintedWPForm::MouseUp(Button, Shift, X, Y);
}

void TVectorForm::DoGesture(const TGestureEventInfo& E, bool& Handled) {
    TDispMetrics* dm = GetDispMetrics(this);
    if (E.GestureID == igiPan) {
        Handled = true;
        if (E.Flags & gfBegin) {
            // A pan from the left or right part sizes by that top corner, one from the middle
            // moves. On a form 240 wide the parts are at most 80, so x below 80 gives code 4 and x
            // from 160 gives 5.
            const Int32 M = std::min(dm->TrueScaleInt2(96), Width() / 3);
            const Int32 code = E.Location.X < M ? 4 : E.Location.X >= Width() - M ? 5 : 0;
            BeginBorderDrag(this, ssTouch, E.Location.X, E.Location.Y, code);
        } else
            DragStep(this, ssTouch, E.Location.X, E.Location.Y);
        if (E.Flags & gfEnd) EndBorderDrag();
    } else if (E.GestureID == igiTwoFingerTap) {
        Handled = true;
        // Two fingers close together switch between maximised and normal, provided the maximum
        // size is practically unlimited; farther apart they close the form.
        if (E.Distance < dm->TrueScaleInt(125)) {
            if (FMinMax.Right >= 8192 && FMinMax.Bottom >= 8192) SetMaximized(!GetMaximized());
        } else
            Close();
    }
}

void TVectorForm::WMTabletQuerySystemGestureStatus(TMessage& M) {
    // The halves are sign-extended, since screens left of or above the main one have negative
    // coordinates: 0xFFF6 means -10.
    POINT p{static_cast<Int16>(M.LParam & 0xFFFF), static_cast<Int16>((M.LParam >> 16) & 0xFFFF)};
    if (VistaUtil::PhysicalToLogicalPoint && HandleAllocated()) VistaUtil::PhysicalToLogicalPoint(Handle(), &p);
    const TPoint c = ScreenToClient(TPoint{p.x, p.y});
    // Over a child or the plain middle the inherited answer holds; the form's own result is for
    // its sizing zones and for a client area that may not move it.
    if (GetHitCode(c.X, c.Y) == 0 || ControlAtPos(c, true, true)) {
        TUnpaintedWPForm::Dispatch(M);
        return;
    }
    M.Result = 0x00198319;
}

void TVectorForm::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CM_COLORCHANGED: {
        Single h, l, s;
        ColorToHLS(static_cast<Cardinal>(ColorToRGB(Color())), h, l, s);
        // Both effect colours keep the hue of the form's colour but have a fixed lightness and a
        // minimum saturation, so they show on grey or dark forms too. This one is stored in pixel
        // order for blending, the next in the renderer's order.
        FHighlightColor = 0xFF000000u | SwapRedBlue(HLSToColor(h, 0.7f, std::max(s, 0.9f)) & 0xFFFFFF);
        FRevealColor = 0xFF000000u | (HLSToColor(h, 0.8f, std::max(s, 0.8f)) & 0xFFFFFF);
        TUnpaintedWPForm::Dispatch(M);
        return;
    }
    case WM_NCACTIVATE:
        // Goes straight to the default handler; the tick started next carries the activation level
        // to its new target.
        DefaultHandler(M);
        StartFrameTick();
        if (M.WParam && Active() && (FormState & fsModal) && FancyAnimations >= 2) StartReveal();
        return;
    case CM_SHOWINGCHANGED:
        TUnpaintedWPForm::Dispatch(M);
        if (Showing()) {
            if (FancyAnimations >= 3 && !(FOptions & wpNoBorderAnimOnShow) && !GetMaximized()) StartReveal();
            if (AnimTimer) AnimTimer->NotifyShown();
        } else {
            // A hidden form stops ticking and falls back to the inactive look, so the next time it
            // is shown the activation rises from 0.
            RemoveAnimCallback(Tick(this));
            FHighlightLevel = 0;
            FActiveLevel = 0;
            FShowLevel = 1.0f;
        }
        UpdateActiveLook();
        return;
    // The whole window is client area and Paint draws the frame. The hit test below answers
    // likewise, so presses on the border arrive as ordinary mouse messages for the drag methods.
    case WM_NCCALCSIZE: M.Result = 0; return;
    case WM_NCHITTEST: M.Result = HTCLIENT; return;
    case WM_CAPTURECHANGED:
        // Another window took the mouse, so no release will arrive here; the drag ends where it
        // stands.
        EndBorderDrag();
        TWinControl::Dispatch(M);
        return;
    case WM_TABLET_QUERYSYSTEMGESTURESTATUS: WMTabletQuerySystemGestureStatus(M); return;
    }
    TUnpaintedWPForm::Dispatch(M);
}

// ---------------------------------------------------------------------------
TChildVectorForm::TChildVectorForm(TComponent* AOwner) : TVectorForm(AOwner) {
    TabStop = true;
    FOptions |= wpNoFlickerSizing;
}

void TChildVectorForm::WndProc(TMessage& M) {
    // Windows activates only top-level windows, so a child form does it by hand on getting the
    // focus. The other child forms are deactivated first, and SetActive precedes WM_NCACTIVATE
    // because the tick started there takes its target from Active().
    if (M.Msg == WM_SETFOCUS && Parent()) {
        DeactivateOtherChildForms(this);
        SetActive(true);
        Activate();
        Perform(WM_NCACTIVATE, 1, 0);
        if (Visible()) BringToFront();
        if (TCustomForm* pf = GetParentForm(Parent())) pf->SetFocusedControl(this);
    }
    TVectorForm::WndProc(M);
}

void TChildVectorForm::Dispatch(TMessage& M) {
    if (M.Msg == WM_SIZE) {
        TVectorForm::Dispatch(M);
        // A maximised child form is anchored on all sides to follow its parent's size; in any
        // other state it keeps its own size and its distance from the top left.
        if (Parent())
            SetAnchors(M.WParam == SIZE_MAXIMIZED ? TAnchors(akLeft | akTop | akRight | akBottom)
                                                  : TAnchors(akLeft | akTop));
        return;
    }
    TVectorForm::Dispatch(M);
}
