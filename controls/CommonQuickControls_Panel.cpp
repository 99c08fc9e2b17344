// TCustomVectorPanel: look, colours, caption bar, collapse, focus ring and
// pointer input other than scrolling.
#include "CommonQuickControls_Panel.h"

#include <algorithm>
#include <cmath>

#include "Forms.h"
#include "QuickAnimTimer.h"
#include "QuickControlHooks.h"
#include "QuickDispMetrics.h"
#include "WPControl_Forms.h"
#include "quorin/IAggRenderer.h"

namespace {
constexpr Double Pi = 3.14159265358979323846;
constexpr Cardinal Opaque = 0xFF000000u;

// Red-low colour to blue-low pixel, alpha kept.
TPixel ToPixel(Cardinal C) { return (C & 0xFF00FF00u) | ((C >> 16) & 0xFF) | ((C & 0xFF) << 16); }

// Falls back to the default metrics, so callers can use the result without a null test.
const TDispMetrics* MetricsOf(TControl* C) {
    const TDispMetrics* dm = GetDispMetrics(C);
    return dm ? dm : DefaultDispMetrics;
}

bool HasArea(const TRect& R) { return R.Left < R.Right && R.Top < R.Bottom; }

Int32 BorderWidthOf(TQuickBorderStyle S) { return TQuickBorderedControl::BorderInset(S); }

// The luminance times 65536 of a red-low colour.
Int64 Lum65536(Cardinal C) { return 19595 * Int64(C & 0xFF) + 38470 * Int64((C >> 8) & 0xFF) + 7471 * Int64((C >> 16) & 0xFF); }
} // namespace

TCustomVectorPanel::TCustomVectorPanel(TComponent* AOwner) : TExtraQuickCustomControl(AOwner) {
    ControlStyle |= csAcceptsControls;
    SetQuickFlags(FQuickFlags | qfNoDC);
    CreateQuickFont();
    SetNoFlicker(true);
    FScrollerColor = Color();
}

// Margin, colours and caption bar depend on fields that derived constructors may still set, so
// they are first computed once the whole object is built.
void TCustomVectorPanel::AfterConstruction() {
    TExtraQuickCustomControl::AfterConstruction();
    UpdateOutsideMargin();
    UpdateColors();
    UpdateCaptionRect();
}

// The timer callbacks hold a pointer to this panel, so they must be gone before destruction
// starts.
void TCustomVectorPanel::BeforeDestruction() {
    RemoveAnimCallbacksOf(this);
    TExtraQuickCustomControl::BeforeDestruction();
}

Int32 TCustomVectorPanel::Thin() { return MetricsOf(this)->FineLineWidth; }
Single TCustomVectorPanel::ThinF() { return MetricsOf(this)->FineLineWidthF; }
Int32 TCustomVectorPanel::LineW() { return MetricsOf(this)->LineWidth; }

// ---------------------------------------------------------------------------
// Messages

void TCustomVectorPanel::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CM_COLORCHANGED:
    case CM_PARENTCOLORCHANGED:
        TExtraQuickCustomControl::Dispatch(M);
        UpdateColors();
        return;
    case CM_FONTCHANGED:
        TExtraQuickCustomControl::Dispatch(M);
        UpdateCaptionRect();
        return;
    case CM_TEXTCHANGED: CMTextChanged(M); return;
    case CM_CURSORCHANGED:
        // The hover cursors are temporary; the user's choice is kept.
        if (!FSettingCursor) FSavedCursor = Cursor();
        TExtraQuickCustomControl::Dispatch(M);
        return;
    case WM_SETFOCUS: WMSetFocus(M); return;
    case WM_KILLFOCUS: WMKillFocus(M); return;
    case WM_TOUCHHITTESTING: WMTouchHitTesting(M); return;
    }
    TExtraQuickCustomControl::Dispatch(M);
}

void TCustomVectorPanel::WndProc(TMessage& M) {
    // Key messages are offered to the parent first. A non-zero answer ends the matter with that
    // result; on zero the panel handles the key itself.
    if ((FScrollOptions & sbForwardKeys) && M.Msg >= CN_KEYDOWN && M.Msg <= CN_BASE + WM_KEYLAST && Parent() &&
        Parent()->HandleAllocated()) {
        const LRESULT r = SendMessageW(Parent()->Handle(), M.Msg, M.WParam, M.LParam);
        if (r) {
            M.Result = r;
            return;
        }
    }
    TExtraQuickCustomControl::WndProc(M);
}

void TCustomVectorPanel::CMTextChanged(TMessage& M) {
    TExtraQuickCustomControl::Dispatch(M);
    UpdateCaptionRect();
    // The strip is repainted across the full width even if UpdateCaptionRect found the same
    // rectangle and returned early, as it can when the new text is exactly as wide as the old.
    InvalidateQuickRect(this, TRect{0, FCaptionRect.Top, Width(), FCaptionRect.Bottom});
}

// A panel that forwards keys hands the focus on at once and skips the inherited handling, so
// FHasFocus stays unset and no ring fades in.
void TCustomVectorPanel::WMSetFocus(TMessage& M) {
    if (FScrollOptions & sbForwardKeys) {
        ReleaseFocus();
        return;
    }
    TExtraQuickCustomControl::Dispatch(M);
    FHasFocus = true;
    AddAnimCallback(AnimMethod<&TCustomVectorPanel::FocusAnimTick>(this), false);
}

void TCustomVectorPanel::WMKillFocus(TMessage& M) {
    TExtraQuickCustomControl::Dispatch(M);
    FHasFocus = false;
    // The fade starts from the current level, so losing focus halfway through fading in does not
    // jump. During destruction no callback may be added, as it would outlive the panel.
    if (!InState(csDestroying)) AddAnimCallback(AnimMethod<&TCustomVectorPanel::FocusAnimTick>(this), false);
}

// Moves the level towards 1 or 0 by a share of the remaining distance. With a decay of 0.8 it goes
// from 0 to 0.2, then to 0.36. As this never quite arrives, it snaps to the end within 1/256, the
// smallest step of the ring's opacity in Paint, and then removes its own callback.
void TCustomVectorPanel::FocusAnimTick() {
    bool done;
    if (FHasFocus) {
        FFocusLevel = Single((FFocusLevel - 1) * AnimTimerDecay(300) + 1);
        done = FFocusLevel >= 0.99609375f;
        if (done) FFocusLevel = 1;
    } else {
        FFocusLevel = Single(FFocusLevel * AnimTimerDecay(300));
        done = FFocusLevel <= 0.00390625f;
        if (done) FFocusLevel = 0;
    }
    Invalidate();
    if (done) RemoveAnimCallback(AnimMethod<&TCustomVectorPanel::FocusAnimTick>(this));
}

void TCustomVectorPanel::WMTouchHitTesting(TMessage& M) {
    // The touch functions are bound at run time and can be absent, which is why both pointers are
    // tested before use.
    const TQuickTouchFunctions& f = BindQuickTouchFunctions();
    auto* input = reinterpret_cast<const TOUCH_HIT_TESTING_INPUT*>(M.LParam);
    if (!input || !f.EvaluateProximityToRect || !f.PackTouchHitTestingProximityEvaluation) {
        TExtraQuickCustomControl::Dispatch(M); // the inherited answer
        return;
    }
    TOUCH_HIT_TESTING_PROXIMITY_EVALUATION best{};
    best.score = 4095;
    best.adjustedPoint = input->point;
    // A panel that takes no touch itself still takes it on its caption bar.
    TRect r = (FQuickFlags & (qfHitTest | qfTouch)) == (qfHitTest | qfTouch)
                  ? GetLocalRect(this)
                  : TRect{0, FCaptionRect.Top, Width(), FCaptionRect.Bottom};
    if (HasArea(r)) {
        // The input is in screen coordinates, so the local rectangle is moved by the panel's
        // screen origin before it is evaluated.
        const TPoint o = ClientToScreen(TPoint{});
        const RECT sr{r.Left + o.X, r.Top + o.Y, r.Right + o.X, r.Bottom + o.Y};
        TOUCH_HIT_TESTING_PROXIMITY_EVALUATION e{};
        if (f.EvaluateProximityToRect(&sr, input, &e)) best = e;
    }
    // The children get the panel's own result to compare with, so this has to come after the
    // panel's evaluation and before packing.
    GetChildProximity(*input, best);
    M.Result = f.PackTouchHitTestingProximityEvaluation(input, &best);
}

// ---------------------------------------------------------------------------
// Colours and margins

TColor TCustomVectorPanel::GetBackColor() {
    // An opaque colour goes out without its alpha byte: 0xFF there would
    // read as a system colour to ColorToRGB.
    if ((FBackColor & Opaque) == Opaque) return static_cast<TColor>(FBackColor & 0xFFFFFFu);
    return static_cast<TColor>(FBackColor);
}

// Derives FBackColor, FEffGradColor and FCaptionColor from the set colours, the parent's colour,
// the disabled fade and the parent's opacity. Painting reads these results, so each change to one
// of the inputs has to be followed by a call to this method.
void TCustomVectorPanel::UpdateColors() {
    const Cardinal old = FBackColor;
    Cardinal P = static_cast<Cardinal>(GetParentBackColor(this));
    // F is the opacity of what lies behind, 256 being opaque. Inside a TVectorForm, the form's
    // frame colour and opacity replace the parent's back colour.
    Int32 F = 256;
    if (Parent())
        if (auto* vf = dynamic_cast<TVectorForm*>(FindPaintRoot(Parent()))) {
            TColor c = 0;
            vf->GetFrameColor(c, F);
            P = static_cast<Cardinal>(c);
        }
    Cardinal back = static_cast<Cardinal>(ColorToRGB(Color())) & 0xFFFFFFu;
    Cardinal grad = FGradColor == clNone ? 0 : static_cast<Cardinal>(ColorToRGB(FGradColor)) & 0xFFFFFFu;
    const Single v = FDisabledLevel;
    if (v != 0) {
        // The weight is the square of the level, so the fade starts gently: a level of 0.5 gives
        // 64 of 256, and 1 gives the full 256.
        const UInt64 w = static_cast<Word>(Round(Double(v) * v * 256));
        back = ColorBlend(P, back, w);
        grad = ColorBlend(P, grad, w);
    }
    // The children are sent this value, taken before alpha is added and scaled in, so they get a
    // plain colour.
    const Cardinal plain = back & 0xFFFFFFu;
    back |= Opaque;
    grad |= Opaque;
    // The caption shade grows with the brightness of the background. For white and an
    // FCaptionDarken of 16 the amount is 255 * 65536 * 16 / 2^24, about 15.9, while black gets no
    // change.
    if (FScrollOptions & sbCaptionParentCol)
        FCaptionColor = P | Opaque;
    else
        FCaptionColor = ColorAdd(back, static_cast<Int32>(MulDiv64(Lum65536(back), FCaptionDarken, 1 << 24)));
    if ((FScrollOptions & (sbParentAlpha | sbParentAlphaAlt)) && F < 256) {
        // With sbParentAlpha the panel takes the parent's opacity as it is. The other mode adds
        // the panel's own alpha to it: F = 128, FAlpha = 128 and no disabled fade give 128 + 128 *
        // 0.5 = 192. As the disabled level nears 1, the result falls back to F.
        const Int32 K = (FScrollOptions & sbParentAlpha)
                            ? F
                            : F + Round((256 - F) * FAlpha * (1.0 / 256) * (1 - Double(v)));
        back = ColorScale(back, K);
        grad = ColorScale(grad, K);
        if (FScrollOptions & sbCaptionParentCol) FCaptionColor = ColorScale(FCaptionColor, F);
    }
    FBackColor = back;
    FEffGradColor = grad;
    // The fields are stored before the children are told, as a child may ask for the back colour
    // while handling the message. If only the gradient or caption colour changed there is no
    // repaint from here, so the setters for those call Invalidate themselves.
    if (FBackColor != old) {
        for (Int32 i = 0; i < ControlCount(); ++i)
            Controls(i)->Perform(CM_PARENTCOLORCHANGED, 1, static_cast<NativeInt>(plain));
        Invalidate();
    }
}

void TCustomVectorPanel::DisabledFadeStep() {
    // Runs first, so that the colours are mixed from the disabled level it leaves.
    TExtraQuickCustomControl::DisabledFadeStep();
    UpdateColors();
}

// The border and the focus ring are painted outside the bounds, and this margin must hold the
// wider of them. With thin lines of 1, a border width of 2 and ScaleInt(2) giving 2, the margin is
// max(2, 3) = 3.
void TCustomVectorPanel::UpdateOutsideMargin() {
    const Int32 t = Thin();
    Int32 m = BorderWidthOf(FBorderStyle) * t;
    if (FStyle == psSoberFocus) m = std::max(m, t + MetricsOf(this)->ScaleInt(2));
    if (m == FOutsideMargin) return;
    // The first call covers the area with the old margin and the second the area with the new one,
    // so a shrinking margin leaves no remains.
    Invalidate();
    FOutsideMargin = m;
    Invalidate();
    InvalidatePaintList(this);
}

void TCustomVectorPanel::GetRect_Outside(TRect& R) {
    const Int32 m = FOutsideMargin;
    R = TRect{-m, -m, Width() + m, Height() + m};
}

void TCustomVectorPanel::GetRect_Opacity(TRect& R) {
    const Int32 t = Thin();
    if ((ControlStyle & csOpaque) && FPaintAlpha == 256 && Width() > 0 && Height() > 0 && FBorderStyle != bsNone &&
        !GetTransparent()) {
        R = TRect{-t, -t, Width() + t, Height() + t};
        return;
    }
    TExtraQuickCustomControl::GetRect_Opacity(R);
}

// ---------------------------------------------------------------------------
// Setters

void TCustomVectorPanel::SetStyle(TVectorPanelStyle Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    // The quick flag mirrors the style, so it must be cleared again on leaving psNoPaint.
    SetQuickFlags(Value == psNoPaint ? (FQuickFlags | qfNoPaint) : (FQuickFlags & ~qfNoPaint));
    UpdateOutsideMargin();
    Invalidate();
}

void TCustomVectorPanel::SetBorderStyle(TQuickBorderStyle Value) {
    if (Value == FBorderStyle) return;
    FBorderStyle = Value;
    UpdateOutsideMargin();
    Invalidate();
}

void TCustomVectorPanel::SetAlpha(Int32 Value) {
    // An opacity runs 0..256.
    Value = std::clamp(Value, 0, 256);
    if (Value == FAlpha) return;
    // Transparency changes only when the value crosses full opacity: going from 100 to 200 just
    // repaints, while 256 to 200 turns it on. With sbParentAlphaAlt the alpha goes into the
    // colours instead, so the panel does not become transparent through it.
    if ((Value > 255) != (FAlpha > 255)) {
        SetTransparent(Value <= 255 && !(FScrollOptions & sbParentAlphaAlt));
        InvalidatePaintList(this);
    }
    FAlpha = Value;
    // Has to follow the assignment, because UpdateColors reads FAlpha.
    UpdateColors();
    Invalidate();
}

void TCustomVectorPanel::SetGradColor(TColor Value) {
    if (Value == FGradColor) return;
    FGradColor = Value;
    UpdateColors();
    Invalidate();
}

void TCustomVectorPanel::SetTextLeft(Int32 Value) {
    FTextLeft = Value;
    UpdateCaptionRect();
}

void TCustomVectorPanel::SetCaptionHeight(Int32 Value) {
    if (Value == FCaptionHeight) return;
    FCaptionHeight = Value;
    UpdateCaptionRect();
}

void TCustomVectorPanel::SetCaptionDarken(Int32 Value) {
    if (Value == FCaptionDarken) return;
    FCaptionDarken = Value;
    UpdateColors();
    Invalidate();
}

void TCustomVectorPanel::SetBorderDarken(Int32 Value) {
    if (Value == FBorderDarken) return;
    FBorderDarken = Value;
    Invalidate();
}

void TCustomVectorPanel::SetFocusRingColor(TColor Value) {
    FFocusRingColor = Value;
    Invalidate();
}

void TCustomVectorPanel::SetScrollOptions(TQuickScrollBoxOptions Value) {
    if (Value == FScrollOptions) return;
    FScrollOptions = Value;
    // Colours and caption rectangle both depend on these options, so both are derived again before
    // the repaint.
    UpdateColors();
    UpdateCaptionRect();
    Invalidate();
}

// ---------------------------------------------------------------------------
// Caption bar

void TCustomVectorPanel::UpdateCaptionRect() {
    // The bar exists when it has a height, a text or a collapse arrow; otherwise the rectangle is
    // all zero and takes no room. A caption height below 1 means automatic, taken from the row
    // height of the font.
    const Int32 t = Thin();
    const Single p = FCollapsePos;
    TRect r{};
    if (FCaptionHeight >= 1 || !Caption().empty() || (FScrollOptions & sbCollapsible)) {
        Int32 w;
        Double H;
        if (FQuickFont) {
            Int32 tw = 0, th = 0;
            if (!Caption().empty()) FQuickFont->MeasureText(Caption(), tw, th, 0x8018);
            H = FCaptionHeight >= 1 ? FCaptionHeight : FQuickFont->RowHeightFor(1.3f);
            H += 2 * t;
            if (FScrollOptions & sbFullCaption) {
                w = Width() + 2 * t;
            } else {
                // Without sbFullCaption the bar is a tab as wide as its text, plus 0.65 of its
                // height for the slanted end.
                w = tw + FTextLeft + Round(0.65 * H);
                // The tab grows to full width while collapsing and gets there at p = 1 / 1.4,
                // about 0.71. With Width 300, t = 1, w = 100 and p = 0.5 it becomes 100 +
                // Round(202 * 0.7) = 241.
                if (p > 0) w += Round((Width() + 2 * t - w) * std::min(1.0, 1.4 * p));
            }
        } else {
            w = Width();
            H = std::max(0, FCaptionHeight);
        }
        // Shifted up and left by one thin line to lie over the border. A caption height of 20 with
        // t = 1 gives H = 22, a top of -1 and a bottom of 21.
        r = TRect{-t, -t, w - t, Round(H) - t};
    }
    // While partly or fully collapsed it goes on even with an equal rectangle, since the arrow and
    // the dots after the text depend on the position too.
    if (r == FCaptionRect && p == 0) return;
    const TRect old = FCaptionRect;
    FCaptionRect = r;
    if (old.Top != r.Top) InvalidatePaintList(this);
    // The top padding keeps aligned children below the bar, so it follows the bottom edge.
    if (old.Bottom != r.Bottom && (FScrollOptions & sbAutoPadding)) Padding()->SetTop(r.Bottom);
    Invalidate();
}

// ---------------------------------------------------------------------------
// Painting

void TCustomVectorPanel::Paint() {
    // Paints from back to front: fill, border, focus ring and then the caption bar, which covers
    // part of the border. The fill stays within the bounds, while border and ring lie outside
    // them.
    TQuickControlCanvasEx* c = Canvas();
    TDIB* d = c ? c->DIB : nullptr;
    if (!d) return;
    const TRect L{0, 0, Width(), Height()};
    if (!HasArea(L)) return;
    const Int32 t = Thin();
    // Other styles count as unfocused here, whatever the focus animation has reached.
    const Single f = FStyle == psSoberFocus ? FFocusLevel : 0.0f;
    // With sbParentAlphaAlt the alpha is already part of the colours, and applying it to the fill
    // again would count it twice.
    const Int32 O = (FScrollOptions & sbParentAlphaAlt) ? 256 : FAlpha;
    if (O > 0) {
        if (FGradColor == clNone)
            d->FillRect(L, ToPixel(FBackColor), O);
        else
            d->GradientRect(L, ToPixel(FBackColor), ToPixel(FEffGradColor), O, 0);
    }
    // Scrolled content repaints without border and caption.
    if (d->ContainsClip(TRect{0, FCaptionRect.Bottom, Width(), Height()})) return;
    if (FStyle != psSober && FStyle != psSoberFocus) return;

    const Cardinal parentBack = static_cast<Cardinal>(GetParentBackColor(this));
    Cardinal border = 0;
    const bool hasBorder = FBorderStyle != bsNone;
    TRect R{L.Left - t, L.Top - t, L.Right + t, L.Bottom + t};
    if (hasBorder) {
        // Focus shifts both shading amounts. In this branch they are 50 and FBorderDarken without
        // focus, and 17 and -FBorderDarken at full focus, the second changing sign at half focus.
        if (FBorderStyle == bsOpaqueSingle)
            border = ShadeColor(parentBack, FBackColor, Round((1 - 2.0 * f / 3) * 50), Round(FBorderDarken * (1 - 2.0 * f)));
        else
            border = ShadeColor(FBackColor, parentBack, Round(FBorderDarken * (1 - 2.0 * f / 3)), Round((1 - 2.0 * f) * 50));
        // A double border gets a second, fainter line just outside the solid one, at 64 of 256.
        if (BorderWidthOf(FBorderStyle) == 2) {
            const TRect R2{R.Left - t, R.Top - t, R.Right + t, R.Bottom + t};
            d->FrameRoundRect(R2, 2 * t, t, ToPixel(border | Opaque), 64, true, true, true, true);
        }
        d->FrameRect(R, ToPixel(border | Opaque), 256, t);
    }
    const Int32 ring = Round(256.0 * f);
    if (ring > 0) {
        // The ring fills the space between the border line and the outer margin. With a margin of
        // 3 and t = 1, g is 2 and the ring reaches to -3, the edge given by GetRect_Outside.
        const Int32 g = FOutsideMargin - t;
        const TRect RF{R.Left - g, R.Top - g, R.Right + g, R.Bottom + g};
        d->FrameRoundRect(RF, g + LineW(), g, ToPixel(static_cast<Cardinal>(ColorToRGB(FFocusRingColor)) | Opaque), ring,
                          true, true, true, true);
    }
    if (HasArea(FCaptionRect) && d->IntersectsClip(FCaptionRect)) PaintCaptionBar(d, border, hasBorder);
}

// The bar's shape is drawn only with a border, while text and arrow are drawn in either case. The
// edges are moved in by one thin line so that the outline falls inside the caption rectangle.
void TCustomVectorPanel::PaintCaptionBar(TDIB* D, Cardinal Border, bool HasBorder) {
    const Double tf = ThinF();
    const Double p = FCollapsePos;
    const Double L = FCaptionRect.Left + tf, T = FCaptionRect.Top + tf, Rt = FCaptionRect.Right - tf,
                 B = FCaptionRect.Bottom - tf;
    if (HasBorder)
        if (IAggRenderer* r = D->Renderer()) {
            D->SyncRenderer();
            r->SetFillColor(FCaptionColor);
            r->SetLineColor(Border | Opaque);
            // Without sbSolidBorder the path starts beyond the top left corner, so the lines
            // meeting there run out of the clip set below and are cut off.
            const Double h = (FScrollOptions & sbSolidBorder) ? 0 : 5 * tf;
            r->NewPath();
            r->MoveTo(L - h, T - h);
            r->LineTo(Rt, T);
            if (FScrollOptions & sbFullCaption) {
                r->LineTo(Rt, B);
            } else {
                // Shapes the slanted end. For a height of 20 the line runs to (Rt - 7.5, T + 15)
                // and the curve ends at Rt - 15 on the bottom edge. Both factors shrink to zero as
                // the bar reaches full width, which leaves a square corner.
                Double s = (B - T) / 2, cc = 0.25;
                if (p > 0) {
                    const Double k = 1 - std::min(1.0, 1.4 * p);
                    s *= k;
                    cc *= k;
                }
                const Double dd = B - T;
                r->LineTo(Rt - s * (1 - cc), T + dd * (1 - cc));
                r->CurveTo(Rt - s, B, Rt - s, B, Rt - s - dd * cc, B);
            }
            r->LineTo(L, B);
            r->ClosePath();
            // The clip is narrowed for the first Render only and put back before the second. It
            // must be restored in any case, as the text and arrow are drawn into the same DIB.
            const TRect clip = D->GetClipRect();
            D->IntersectClipRect(FCaptionRect, 1);
            r->SetContour(tf, tf + 0.70710678118);
            r->SetJoin(1);
            r->Render(1);
            r->SetJoin(2);
            D->SetClipRect(clip, 1);
            const bool translucent = (FCaptionColor >> 24) != 0xFF;
            if (translucent) r->SetCompositionMode(129);
            r->Render(0);
            // The renderer belongs to the DIB and is used again by later drawing, so the mode must
            // not stay changed.
            if (translucent) r->SetCompositionMode(28);
        }
    if (FQuickFont) {
        String text = Caption();
        // Up to three dots follow the text as the panel closes: p = 0.5 gives Round(1.5) = 2 and p
        // = 1 gives 3.
        if (p > 0 && !text.empty()) text.append(static_cast<size_t>(Round(3 * p)), L'.');
        Double box[4] = {L + FTextLeft, T, Rt, B};
        D->TextOutQF(FQuickFont, text, box, 0x8018 | 0x110, FQuickFont->GetColorARGB() | Opaque, 256);
    }
    if ((FScrollOptions & sbCollapsible) && !Caption().empty()) {
        // The vertical middle of the bar is also used as the distance from the right edge, so the
        // arrow sits in a square at the corner. From open to collapsed it makes half a turn, from
        // pi / 2 to 3 pi / 2, and its alpha rises from 80 to 255.
        const Int32 c = (FCaptionRect.Top + FCaptionRect.Bottom) >> 1;
        const Cardinal col = FQuickFont ? FQuickFont->GetColorARGB() : 0;
        const Cardinal a = static_cast<Cardinal>(80 + Round(175 * p));
        D->DrawArrowShape(Single(Width() - c), Single(c), Single(0.9 * c), 1.0f, Single(tf * (p / 3 + 4.0 / 3)),
                          Single((p + 0.5) * Pi), (col & 0xFFFFFFu) | (a << 24), 1);
    }
}

// ---------------------------------------------------------------------------
// Collapse

void TCustomVectorPanel::SetCollapsed(bool Value) {
    // Stores the new state, moves the focus and then either starts the animation or jumps to the
    // end. The state changes at once, while FCollapsePos shows how far the panel has got.
    if (Value == FCollapsed) return;
    FCollapsed = Value;
    if (TCustomForm* form = GetParentForm(this)) {
        if (Value) {
            // The focus must not stay inside a panel that is closing. On opening, the first direct
            // child that is a tab stop and can take the focus receives it.
            TWinControl* a = form->ActiveControl();
            if (a && (a == this || ContainsControl(a))) form->SetActiveControl(nullptr);
        } else {
            for (Int32 i = 0; i < WinControlCount(); ++i)
                if (WinControls(i)->TabStop && WinControls(i)->CanFocus()) {
                    form->SetActiveControl(WinControls(i));
                    break;
                }
        }
    }
    // While loading only the state is stored, since the final height and the children are not
    // known yet. Loaded applies it later.
    if (InState(csLoading)) return;
    // Taken only from a fully open panel: during an animation Height is a passing value, and
    // storing it would lose the real one.
    if (FCollapsePos == 0) FExpandedHeight = Height();
    if (!IsWindowHidden(this) && FancyAnimations > 1) {
        AddAnimCallback(AnimMethod<&TCustomVectorPanel::CollapseAnimTick>(this), true);
        return;
    }
    // A running animation is removed before the jump, or its next tick would work on a finished
    // position.
    RemoveAnimCallback(AnimMethod<&TCustomVectorPanel::CollapseAnimTick>(this));
    const Single p0 = FCollapsePos;
    FCollapsePos = Value ? 1.0f : 0.0f;
    ApplyCollapse(p0);
}

// Reads FCollapsed on each tick, so reversing halfway carries on from the current position. It
// snaps to the end within 1/4096, finer than the focus fade because the position is multiplied by
// whole heights.
void TCustomVectorPanel::CollapseAnimTick() {
    const Single p0 = FCollapsePos;
    bool done;
    if (FCollapsed) {
        FCollapsePos = Single((FCollapsePos - 1) * AnimTimerDecay(300) + 1);
        done = FCollapsePos >= 0.999755859375f;
        if (done) FCollapsePos = 1;
    } else {
        FCollapsePos = Single(FCollapsePos * AnimTimerDecay(200));
        done = FCollapsePos <= 0.000244140625f;
        if (done) FCollapsePos = 0;
    }
    ApplyCollapse(p0);
    if (done) RemoveAnimCallback(AnimMethod<&TCustomVectorPanel::CollapseAnimTick>(this));
}

// Turns FCollapsePos into height, padding and child positions. OldPos must be the position at the
// previous call, because the children are moved by the difference between the two.
void TCustomVectorPanel::ApplyCollapse(Single OldPos) {
    const Int32 t = Thin();
    const Double p = FCollapsePos;
    if (AutoSize() && Align() != alClient && ControlCount() > 0) {
        // An automatically sized panel takes its open height from its children, so a change to
        // them during the animation is picked up.
        TRect b;
        GetChildrenBounds(b, 1);
        FExpandedHeight = b.Bottom;
    }
    // Layout is held back until padding, height and child positions agree. Otherwise aligned
    // children would be arranged from a mixture of old and new values.
    DisableAlign();
    // A is the height taken away. With an open height of 200, a caption bottom of 21, t = 1 and p
    // = 1 it is 180, which leaves 20: just the bar without its overlap on the border.
    const Int32 A = Round((FExpandedHeight - FCaptionRect.Bottom + t) * p);
    UpdateCaptionRect();
    const Int32 band = FCaptionRect.Bottom - t;
    const bool move = !(FScrollOptions & sbCollapseNoMoveChildren);
    const Int32 D = move ? Round(p * band) : 0;
    const Int32 h = FExpandedHeight - A;
    // The negative padding makes up for the lost height, so aligned children are pushed out of
    // view instead of squeezed. Their area ends at h + A + D, which is FExpandedHeight + D.
    if (FScrollOptions & sbAutoPadding) Padding()->SetBottom(-A - D);
    if (h != Height()) SetHeight(h);
    // Both offsets are rounded from the full distance before they are subtracted, so rounding
    // errors do not add up over many ticks and opening brings the children back exactly.
    if (move) MoveChildren(this, 0, D - Round(Double(OldPos) * band), 21);
    EnableAlign();
    Invalidate();
}

bool TCustomVectorPanel::CanAutoSize(Int32&, Int32& NewHeight) {
    // The children set the height only while the panel is fully open. From the first step of
    // collapsing ApplyCollapse is in charge, and an automatic height would work against it.
    if (FCollapsePos == 0 && Align() != alClient && ControlCount() > 0) {
        TRect b;
        GetChildrenBounds(b, 1);
        NewHeight = b.Bottom;
    }
    return true;
}

void TCustomVectorPanel::Loaded() {
    TExtraQuickCustomControl::Loaded();
    UpdateCaptionRect();
    if (FCollapsed) {
        // SetCollapsed ignores an unchanged value, so the stored state is cleared first to make
        // the call take effect.
        FCollapsed = false;
        SetCollapsed(true);
    }
}

void TCustomVectorPanel::AlignControls(TControl* AControl, TRect& Rect) {
    TExtraQuickCustomControl::AlignControls(AControl, Rect);
}

void TCustomVectorPanel::Resize() { TExtraQuickCustomControl::Resize(); }

void TCustomVectorPanel::ChangeScale(Int32 M, Int32 D) {
    if (M != D && D != 0) {
        // The product is formed in 64 bits so that it cannot overflow, and the division cuts off
        // the fraction: 25 scaled by 120 / 96 is 31.25 and becomes 31.
        FTextLeft = Int32(Int64(FTextLeft) * M / D);
        FCaptionHeight = Int32(Int64(FCaptionHeight) * M / D);
        FExpandedHeight = Int32(Int64(FExpandedHeight) * M / D);
        for (Int32& s : FScrollerSize) s = Int32(Int64(s) * M / D);
    }
    TExtraQuickCustomControl::ChangeScale(M, D);
    UpdateOutsideMargin();
    FCaptionRect = TRect{1, 1, 1, 1}; // forces a new computation
    UpdateCaptionRect();
    if (FCollapsed && M != D) {
        // The collapsed height follows the new scale.
        RemoveAnimCallback(AnimMethod<&TCustomVectorPanel::CollapseAnimTick>(this));
        // Opens the panel completely and then closes it again, so that height and child offsets
        // come from the scaled values. An animation that was still closing therefore ends fully
        // collapsed.
        const Single p0 = FCollapsePos;
        FCollapsePos = 0;
        ApplyCollapse(p0);
        FCollapsePos = 1;
        ApplyCollapse(0);
    }
}

// ---------------------------------------------------------------------------
// Pointer

bool TCustomVectorPanel::IsOverCollapseArrow(Int32 X, Int32 Y) {
    // A collapsed panel opens on a click anywhere along its bar, unless sbCollapseArrowOnly is
    // set. An open one reacts just in the corner square around the arrow: with Width 300 and a
    // caption bottom of 21, from X = 280 on.
    if (!(FScrollOptions & sbCollapsible)) return false;
    if (Y >= FCaptionRect.Bottom - LineW()) return false;
    if (FCollapsed && !(FScrollOptions & sbCollapseArrowOnly)) return true;
    return X > Width() - FCaptionRect.Bottom;
}

bool TCustomVectorPanel::IsOverSizeGrip(Int32 X, Int32 Y) {
    if (!(FScrollOptions & sbFormSizer)) return false;
    const Int32 S = MetricsOf(this)->TrueScaleInt2(16);
    return X > Width() - S && Y > Height() - S;
}

void TCustomVectorPanel::MouseDown(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    // Collapsing and sizing start only with the left button and while no pan is under way. Both
    // return without the inherited handling, so the same press does not start anything else.
    if (Button == mbLeft && FPanState == 0) {
        if (IsOverCollapseArrow(X, Y)) {
            SetCollapsed(!FCollapsed);
            return;
        }
        if (IsOverSizeGrip(X, Y))
            if (auto* vf = dynamic_cast<TVectorForm*>(GetParentForm(this))) {
                // The form carries out the sizing, so the point is converted to its coordinates
                // and it gets the capture for the moves that follow. If the parent form is no
                // TVectorForm, the press is treated as an ordinary one.
                const TPoint p = MapControlPoint(vf, this, TPoint{X, Y});
                vf->BeginBorderDrag(vf, Shift, p.X, p.Y, WMSZ_BOTTOMRIGHT);
                SetQuickCapture(vf);
                return;
            }
    }
    TExtraQuickCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomVectorPanel::MouseMove(TShiftState Shift, Int32 X, Int32 Y) {
    TExtraQuickCustomControl::MouseMove(Shift, X, Y);
    TCursor want = FSavedCursor;
    if (IsOverCollapseArrow(X, Y))
        want = crCollapseArrow;
    else if (IsOverSizeGrip(X, Y))
        want = crSizeNWSE;
    // FSettingCursor is set around the call because the cursor change comes back through Dispatch,
    // which would otherwise store the hover cursor as the user's choice. Comparing first avoids
    // that message on moves that change nothing.
    if (want != Cursor()) {
        FSettingCursor = true;
        SetCursor(want);
        FSettingCursor = false;
    }
}

void TCustomVectorPanel::MouseUp(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    TExtraQuickCustomControl::MouseUp(Button, Shift, X, Y);
}

bool TCustomVectorPanel::DoMouseWheel(TShiftState Shift, Int32 WheelDelta, TPoint MousePos) {
    return TExtraQuickCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos);
}

// ---------------------------------------------------------------------------
// Content

void TCustomVectorPanel::GetContentRect(TRect& R) { R = TRect{0, FCaptionRect.Bottom, Width(), Height()}; }
