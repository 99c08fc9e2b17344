// The button model: Down and value, press, release and click, hover, the
// highlight level on the shared animation timer, the popup menu at an edge
// and the accelerator.
#include <algorithm>
#include <cmath>

#include "AllTools.h"
#include "BmpLists.h"
#include "BtnFrames.h"
#include "CommonQuickControls.h"
#include "Menus.h"
#include "QuickAnimTimer.h"
#include "QuickPopup.h"
#include "QuickPopupMenu.h"
#include "QuickSysUtils.h"
#include "TouchTools.h"

// Relies on the numeric order of the FS_ constants: a style at or above FS_VectorTransparent
// counts as vector, so where a new constant is placed decides its group.
bool IsVectorStyle(Byte Style) { return Style >= FS_VectorTransparent; }

namespace {
// The lower limit of 1 matters: with a speed of 0, FXTick would add nothing to the level, would
// not settle and would keep its timer callback for good.
Word ClampSpeed(Int32 V) { return static_cast<Word>(std::clamp(V, 1, FXFull)); }
} // namespace

TCustomQuickBtn::TCustomQuickBtn(TComponent* AOwner) : TCustomSelector(AOwner) {
    CreateQuickFont();
    SetRange(1, 1);
    SetDefaultValue(0);
    SetQuickFlags(QuickFlags() | qfBuffered);
    ControlStyle &= ~(csClickEvents | csDoubleClicks);
    SetBounds(0, 0, 32, 32);
    SetColor(static_cast<TColor>(0xFF000005)); // clWindow
    SetSolid(true);
    FBorderStyleEx = bsxDouble;
    FColorShades.Init(ColorToRGB(Color()), 86);
    FFXType = FX_Blend; // so that the setter below stores FX_None
    SetFXType(FX_None);
    FFlash = 0;
}

// The callbacks go first so that the timer cannot call FXTick on a dying button. FSharedGlyph is
// cleared only after FreeGlyph, which compares against it to tell a borrowed strip from an owned
// one.
void TCustomQuickBtn::BeforeDestruction() {
    RemoveAnimCallbacksOf(this);
    FreeGlyph();
    FSharedGlyph = nullptr;
    TCustomSelector::BeforeDestruction();
}

void TCustomQuickBtn::Loaded() {
    TCustomSelector::Loaded();
    if (ComponentState() & csDesigning) {
        FOptions &= ~tbTrashGlyph;
        if (IsVectorStyle(FStyle) && (!FGlyph || FGlyph->GetEmpty())) {
            Glyph()->DrawMode = dmNormal;
            FGlyph->SetILCount(1);
        }
    } else {
        // Links are resolved here because the source button and its strip are only complete once
        // loading is done. A vector style then lets go of the strip again; FreeGlyph deletes it
        // only if it is owned.
        LinkSourceButton();
        ApplyDownArrowDefaults();
        if (Canvas()) Canvas()->FreeUnusedResources();
        if (IsVectorStyle(FStyle)) FreeGlyph();
    }
    if (OnGetText) SetValueEx(FValue, false);
}

// Fills in a highlight only where none was chosen, so a loaded effect keeps its own trigger and
// speeds. tbOnOver is dropped in both cases, which lets MouseUp bring the button up again.
void TCustomQuickBtn::ApplyDownArrowDefaults() {
    if (!(FOptions & tbDownArrow)) return;
    if (FFXType == FX_None) {
        SetFXType(FX_Color);
        FFXWhen = FX_OnOver;
        FFXAttack = 85;
        FFXRelease = 64;
    }
    FOptions &= ~tbOnOver;
}

void TCustomQuickBtn::ChangeScale(Int32 M, Int32 D) {
    TCustomSelector::ChangeScale(M, D);
    if (M == D || D == 0) return;
    FSpacing = static_cast<Int32>(MulDiv64(FSpacing, M, D));
    if (FBmpList) {
        TDIBmp* g = FBmpList->Glyph();
        FBmpList->SetDPI(static_cast<Int32>(MulDiv64(g->EffectiveDPI(), M, D)), 0);
        // SetBmpList returns at once for the list it already has. Clearing the field first forces
        // the frame size to be measured again at the new resolution and the strip to be shared
        // anew.
        TDIBmpList* list = FBmpList;
        FBmpList = nullptr;
        SetBmpList(list);
    } else if (FGlyph && !FGlyph->GetEmpty()) {
        FGlyph->SetDPI(static_cast<Int32>(MulDiv64(FGlyph->EffectiveDPI(), M, D)), 0);
        GlyphChanged();
    }
}

// ---- Down and value

void TCustomQuickBtn::SetDown(bool Value) {
    if (Value == FDown) return;
    FDown = Value;
    if (Value && (FOptions & tbDownArrow)) StartArrowBump();
    // With an effect tied to the press, the repaint comes from the animation that StartFX begins;
    // otherwise a plain Invalidate does it. High visibility takes the animated way too, since its
    // target can depend on FDown.
    if (FFXType != FX_None && (FFXWhen == FX_OnPress || (HighVisibilityOn && FHighVisibility != HV_Off))) {
        // A quick press may be released before the attack has finished. Starting from the full
        // level makes the fade-out run its whole length anyway.
        if (!FDown) FFXLevel = FXFull;
        StartFX(FDown, false);
    } else {
        Invalidate();
    }
}

void TCustomQuickBtn::SetDownAndClick(bool Value, bool DoClick) {
    if (Value == FDown) return;
    SetDown(Value);
    if (DoClick) Click();
}

// Setting FFXType to FX_None for the moment sends SetDown down its plain repaint path, after which
// level and target are put straight at their end values. A fade that is already midway is left to
// run on, so the picture does not jump.
void TCustomQuickBtn::SetDownInstant(bool Value) {
    if (FFXLevel > 0 && FFXLevel < FXFull) {
        SetDown(Value);
        return;
    }
    const TFXType saved = FFXType;
    FFXType = FX_None;
    SetDown(Value);
    FFXTarget = Value;
    FFXLevel = Value ? FXFull : 0;
    FFXType = saved;
}

void TCustomQuickBtn::SetHighVisibility(THighVisibilityMode Mode) {
    TCustomSelector::SetHighVisibility(Mode);
    if (HighVisibilityOn && Mode == HV_Always) StartFX(true, false);
}

// ---- settings

void TCustomQuickBtn::SetOptions(TTransBtnOptions Value) {
    if (Value == FOptions) return;
    FOptions = Value;
    // The option bits decide the frame offsets, so these are worked out anew. GlyphChanged can end
    // in ShrinkToGlyph, which may itself clear tbTransparent in FOptions.
    GlyphChanged();
}

void TCustomQuickBtn::SetFXType(TFXType Value) {
    if (Value == FFXType) return;
    FFXType = Value;
    // The blending effects need a strip of at least 24 bits at run time, and GlyphChanged does
    // that conversion.
    GlyphChanged();
    Invalidate();
    if (FDown) FFXLevel = FXFull;
    if (HighVisibilityOn && FHighVisibility == HV_Always) StartFX(true, false);
}

void TCustomQuickBtn::SetFXAttack(Int32 V) { FFXAttack = ClampSpeed(V); }
void TCustomQuickBtn::SetFXRelease(Int32 V) { FFXRelease = ClampSpeed(V); }

void TCustomQuickBtn::SetStyle(Byte Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    SetTransparent((FOptions & tbTransparent) || Value == FS_Transparent || Value == FS_VectorTransparent);
    if (IsVectorStyle(Value)) SetQuickFlags(QuickFlags() | qfNoDC);
    else SetQuickFlags(QuickFlags() & ~qfNoDC);
    Invalidate();
}

void TCustomQuickBtn::SetSpacing(Int32 V) {
    FSpacing = V;
    Invalidate();
}

void TCustomQuickBtn::SetExtraColor(TColor V) {
    FExtraColor = V;
    Invalidate();
}

void TCustomQuickBtn::SetCorner(Int32 I, Byte Style) {
    // The mask keeps the index within the four corners by wrapping it: 4 becomes 0 and -1 becomes
    // 3.
    FCorners[I & 3] = Style;
    Invalidate();
}

void TCustomQuickBtn::SetAllCorners(Byte Style) {
    for (Byte& c : FCorners) c = Style;
    Invalidate();
}

// ---- glyph strip

void TCustomQuickBtn::SetGlyphSize(Int32 FrameWidth, Int32 FrameHeight, Int32 StripDPI) {
    // A strip without a resolution counts as one at the display's.
    const Int32 ppi = GetDispMetrics(this) ? GetDispMetrics(this)->PPI : 96;
    const Int32 dpi = StripDPI > 0 ? StripDPI : ppi;
    // Scales from the strip's resolution to the display's: a frame 32 wide at 192 DPI on a 96 PPI
    // display gives 32 * 96 / 192 = 16. The 64-bit product cannot overflow, and the division drops
    // fractions.
    FGlyphWidth = static_cast<Int32>(Int64(FrameWidth) * ppi / dpi);
    FGlyphHeight = static_cast<Int32>(Int64(FrameHeight) * ppi / dpi);
}

void TCustomQuickBtn::GlyphChanged() {
    // Offset 0 is the normal frame; the others follow in the order down, disabled, over, with
    // absent ones skipped. All three give 1, 2 and 3. Disabled and over alone give 1 and 2, and
    // the down state then borrows the over frame, also 2.
    FDownGlyphOffset = FDisabledGlyphOffset = FOverGlyphOffset = 0;
    Int32 n = 0;
    if (FOptions & tbHasDownGlyph) FDownGlyphOffset = n = 1;
    if (FOptions & tbHasDisabledGlyph) FDisabledGlyphOffset = ++n;
    if (FOptions & tbHasOnOverGlyph) {
        FOverGlyphOffset = n + 1;
        if (!(FOptions & tbHasDownGlyph)) FDownGlyphOffset = n + 1;
    }
    if (HasGlyph()) {
        SetGlyphSize(FGlyph->FrameWidth(), FGlyph->GetHeight(), FGlyph->DPI());
        if (!(ComponentState() & csDesigning) && (FFXType == FX_Blend || FFXType == FX_HRasterBlend) &&
            FGlyph->BitCount() < 24)
            FGlyph->SetBitCount(24);
        if (FStyle == FS_Bitmap && (FOptions & tbAutoSize))
            SetBoundsKeepAnchors(this, Left(), Top(), FGlyphWidth, FGlyphHeight);
    }
    ShrinkToGlyph();
    Invalidate();
}

// ---- glyph links

// Drops the free notification of a component no field refers to any more.
void TCustomQuickBtn::Unwatch(TComponent* C) {
    // The same component can sit in more than one of these fields, for instance a list that is
    // also the glyph source. Callers must therefore change their own field before calling, or the
    // notification is kept.
    if (C && C != FBmpList && C != FSourceButton && C != FGlyphSource) C->RemoveFreeNotification(this);
}

void TCustomQuickBtn::ShareGlyph(TDIBmp* Strip, TComponent* Source) {
    // The borrowed pointer has to go before FSharedGlyph is cleared; otherwise FreeGlyph below
    // would take the strip for an owned one and delete it. A null Strip just ends the sharing and
    // leaves an owned glyph alone.
    if (FGlyph == FSharedGlyph) FGlyph = nullptr;
    TComponent* old = FGlyphSource;
    FSharedGlyph = nullptr;
    FGlyphSource = nullptr;
    Unwatch(old);
    if (!Strip) return;
    FreeGlyph();
    FGlyph = FSharedGlyph = Strip;
    FGlyphSource = Source;
    if (Source) Source->FreeNotification(this);
}

// Ownership rule: FGlyph belongs to this button unless it equals FSharedGlyph. A borrowed strip is
// only forgotten, never deleted.
void TCustomQuickBtn::FreeGlyph() {
    if (FGlyph != FSharedGlyph) FreeAndNil(FGlyph);
    FGlyph = nullptr;
}

void TCustomQuickBtn::SetGlyph(TDIBmp* Value) {
    if (FGlyph) FGlyph->Assign(Value);
}

Int32 TCustomQuickBtn::NumGlyphs() const { return FGlyph ? std::max(FGlyph->FrameCount(), 1) : 1; }

void TCustomQuickBtn::SetNumGlyphs(Int32 Value) {
    // The frame count of a borrowed strip is its source's business and stays as it is. Without a
    // strip both pointers are null and equal, so the second test is needed to let that case
    // through.
    if (FGlyph != FSharedGlyph || !FGlyph) Glyph()->SetILCount(std::max(Value, 1));
}

void TCustomQuickBtn::SetBmpList(TDIBmpList* Value) {
    if (Value == FBmpList) return;
    TDIBmpList* old = FBmpList;
    FBmpList = Value;
    // Sharing ends only if the strip came from the old list; one taken from a source button stays.
    // Unwatch follows once both fields have let go of the list.
    if (old && FGlyphSource == old) ShareGlyph(nullptr, nullptr);
    Unwatch(old);
    if (Value) {
        Value->FreeNotification(this);
        TDIBmp* g = Value->Glyph();
        SetGlyphSize(g->FrameWidth(), g->GetHeight(), g->DPI());
        // In the designer only the frame size is taken from the list; the strip itself is shared
        // at run time.
        if (!(ComponentState() & csDesigning)) ShareGlyph(g, Value);
    }
    GlyphChanged();
}

void TCustomQuickBtn::SetSourceButton(TCustomQuickBtn* Value) {
    // A button cannot be its own source, so linking it to itself clears the link.
    if (Value == this) Value = nullptr;
    if (Value == FSourceButton) return;
    TCustomQuickBtn* old = FSourceButton;
    FSourceButton = Value;
    Unwatch(old);
    if (Value) Value->FreeNotification(this);
}

void TCustomQuickBtn::LinkSourceButton() {
    // The last button of the chain; a chain that runs in a circle has none.
    TCustomQuickBtn* src = FSourceButton;
    // With A linked to B and B to C, A takes its strip straight from C. In a circle the walk stops
    // after 1000 steps on a button that still has a source, which the next test rejects.
    for (Int32 steps = 0; src && src->FSourceButton && steps < 1000; ++steps) src = src->FSourceButton;
    if (!src || src->FSourceButton || src == this || !src->FGlyph) return;
    // A strip the source itself shares is watched at its own source.
    ShareGlyph(src->FGlyph, src->FGlyph == src->FSharedGlyph && src->FGlyphSource ? src->FGlyphSource : src);
    // The frame offsets are relative to the image index, so they are copied only when both buttons
    // use the same one. Otherwise this button keeps the offsets from its own options.
    if (src->FILIndex == FILIndex) {
        FDownGlyphOffset = src->FDownGlyphOffset;
        FDisabledGlyphOffset = src->FDisabledGlyphOffset;
        FOverGlyphOffset = src->FOverGlyphOffset;
    }
    FGlyphWidth = src->FGlyphWidth;
    FGlyphHeight = src->FGlyphHeight;
    Invalidate();
}

void TCustomQuickBtn::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomSelector::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // The strip goes away with its source, so the pointers are dropped without freeing anything.
    // FGlyph is compared before FSharedGlyph is cleared, which leaves a glyph of the button's own
    // untouched.
    if (AComponent == FGlyphSource) {
        if (FGlyph == FSharedGlyph) FGlyph = nullptr;
        FSharedGlyph = nullptr;
        FGlyphSource = nullptr;
        Invalidate();
    }
    if (AComponent == FBmpList) FBmpList = nullptr;
    if (AComponent == FSourceButton) FSourceButton = nullptr;
}

void TCustomQuickBtn::ShrinkToGlyph() {
    // Cuts a borderless, transparent button without a caption down to the visible part of its
    // glyph and makes it a plain bitmap button. A caption rules this out because the text would
    // lie outside the new bounds.
    if (ComponentState() & csDesigning) return;
    if (!(FOptions & tbTransparent) || (FOptions & (tbBorder | tbShowPressed))) return;
    if (FStyle != FS_Bitmap && FStyle != FS_Transparent && FStyle != FS_VectorTransparent) return;
    if (!Caption().empty()) return;
    TRect g = GetGlyphRect(TRect{0, 0, Width(), Height()});
    g.Left = std::max(g.Left, 0);
    g.Top = std::max(g.Top, 0);
    g.Right = std::min(g.Right, Width());
    g.Bottom = std::min(g.Bottom, Height());
    // A glyph that is empty or wholly outside the button leaves the bounds unchanged.
    if (g.Right <= g.Left || g.Bottom <= g.Top) return;
    // The outside rectangle keeps covering the former bounds, in the new
    // local coordinates, so that the old area is still repainted.
    TRect outside = FOutsideRect;
    outside.Left = std::min(outside.Left, 0);
    outside.Top = std::min(outside.Top, 0);
    outside.Right = std::max(outside.Right, Width());
    outside.Bottom = std::max(outside.Bottom, Height());
    // For a 100 by 40 button with its glyph at 34..66 by 4..36, the bounds become 32 by 32 and the
    // former area 0, 0, 100, 40 becomes -34, -4, 66, 36.
    outside = TRect{outside.Left - g.Left, outside.Top - g.Top, outside.Right - g.Left, outside.Bottom - g.Top};
    // Has to be cleared before SetStyle, which hands this bit on to SetTransparent. It also makes
    // a later call return at the top, so the button is not shrunk twice.
    FOptions &= ~tbTransparent;
    SetStyle(FS_Bitmap);
    // Frozen before SetBounds so that UpdateOutsideRect cannot replace the rectangle during the
    // move; the prepared one is stored right after.
    FOutsideFrozen = true;
    SetBounds(Left() + g.Left, Top() + g.Top, g.Right - g.Left, g.Bottom - g.Top);
    FOutsideRect = outside;
    Invalidate();
}

void TCustomQuickBtn::UpdateOutsideRect() {
    if (!FOutsideFrozen) TCustomSelector::UpdateOutsideRect();
}

// ---- press, move, release

void TCustomQuickBtn::MouseDown(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    if (Button == mbLeft && GetQuickDragKind(this, Shift)) return;
    TCustomSelector::MouseDown(Button, Shift, X, Y);
    // The extra mouse buttons count as the left one when the menu is on the left button. A press
    // that belongs to the menu returns here without clicking; with Popup_Normal the opening is
    // left to the context popup.
    if ((Button == FPopupButton || ((Button == mbX1 || Button == mbX2) && FPopupButton == mbLeft)) &&
        (PopupMenu() || BeforePopup)) {
        if (FPopupAlign != Popup_Normal) DoPopup(PopupMenu(), FPopupAlign, 0);
        return;
    }
    if (Button != mbLeft) return;
    if ((FOptions & tbFocusParent) && Parent()) Parent()->SetFocus();
    // FPressState is 0 for a press that began on a raised button, 1 for one that began on a button
    // already down, and 2 while no press is running.
    if (FPressState == 2) FPressState = FDown ? 1 : 0;
    // With tbNoRelease a button that is down cannot be raised by pressing it, so the press ends
    // here without a click.
    if ((FOptions & tbNoRelease) && FPressState == 1) {
        FPressState = 2;
        ReleaseQuickCapture(this);
        return;
    }
    SetDown(FPressState == 0);
    UpdateHover(true);
    if (FOptions & tbDirectClick) {
        // The click has been decided at the press. Ending the press at once keeps later moves from
        // changing the state that was just toggled.
        if (FOptions2 & tbStayDown) FPressState = 2;
        else if ((Shift & ssTouch) && FFXWhen == FX_OnOver) PulseFX(true);
        Click();
    }
    if (Shift & ssTouch) UpdateHover(true);
}

void TCustomQuickBtn::MouseMove(TShiftState Shift, Int32 X, Int32 Y) {
    TCustomSelector::MouseMove(Shift, X, Y);
    if ((FOptions & tbNoLostFocus) || FPressState == 2) return;
    const bool inside = X >= 0 && Y >= 0 && X < Width() && Y < Height();
    // Inside the button the press shows the toggled state, outside it the former one. Begun on a
    // raised button, inside is down and outside is up; begun on a lowered one, it is the reverse.
    SetDown((FPressState == 1) != inside);
    UpdateHover(inside);
}

void TCustomQuickBtn::MouseUp(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    if (Button == mbLeft && GetQuickDragKind(this, Shift)) return;
    // Only a release that ends a press on this button clicks it.
    if (Button == mbLeft && !(FOptions & tbDirectClick) && FHover && FPressState != 2) {
        if ((Shift & ssTouch) && FFXWhen == FX_OnOver && !(FOptions2 & tbStayDown)) PulseFX(true);
        // Click runs before the button is raised, so its handlers still see the pressed state.
        Click();
    }
    TCustomSelector::MouseUp(Button, Shift, X, Y);
    if (!Enabled()) return;
    if (Button != mbLeft && FPressState == 2) return;
    FPressState = 2;
    // Only a button with neither tbStayDown nor tbOnOver springs back by itself.
    if (!(FOptions2 & tbStayDown) && !(FOptions & tbOnOver)) SetDown(false);
    if (Shift & ssTouch) UpdateHover(false);
    ReleaseQuickCapture(this);
}

void TCustomQuickBtn::DoContextPopup(TPoint MousePos, bool& Handled) {
    if (PopupMenu()) UpdateHover(false);
    TCustomSelector::DoContextPopup(MousePos, Handled);
    // Only Popup_Normal opens the menu at the cursor; the other alignments
    // open it from the press, so the platform must not open it again.
    if (PopupMenu() && !GetPopupMenu()) Handled = true;
}

void TCustomQuickBtn::DoTouch() {
    TCustomSelector::DoTouch();
    TTouchPoint* t = TouchEngine ? TouchEngine->GetPoint(0) : nullptr;
    // Only the primary touch point is passed on, as a left button press, move or release, so touch
    // follows the same path as the mouse.
    if (!t || !t->IsPrimary()) return;
    const Int32 x = Round(t->X), y = Round(t->Y);
    const TShiftState shift = GetMouseShiftState();
    if (t->IsDown()) MouseDown(mbLeft, shift, x, y);
    else if (t->IsUp()) MouseUp(mbLeft, shift, x, y);
    else MouseMove(shift, x, y);
}

// ---- hover

void TCustomQuickBtn::UpdateHover(bool Want) {
    const HWND cap = GetCapture();
    // While another window holds the capture the pointer counts as being elsewhere. The parent's
    // capture is accepted, since the parent's window receives the mouse for this control.
    const bool h = Want && Enabled() &&
                   (!cap || (Parent() && Parent()->HandleAllocated() && cap == Parent()->Handle()));
    if (h == FHover) return;
    FHover = h;
    if (FFXWhen == FX_OnOver) StartFX(FHover, false);
    if (FOptions & tbOnOver) Invalidate();
}

// ---- highlight level

void TCustomQuickBtn::StartFX(bool Target, bool Pulse) {
    // A running pulse is not turned round by an ordinary request for the other direction; it
    // finishes first.
    if (FFXType == FX_None || (FFXPulsing && FFXTarget != Target)) return;
    FFXPulsing = Pulse;
    FFXTarget = Target;
    // High visibility can overrule a request to fade out: with HV_Always the target stays lit,
    // with HV_OnDown it does so as long as the button is down.
    if (HighVisibilityOn && !Pulse)
        FFXTarget = Target || FHighVisibility == HV_Always || (FDown && FHighVisibility == HV_OnDown);
    TWinControl* p = Parent();
    const bool animates = !(ComponentState() & (csLoading | csReading)) && p && p->HandleAllocated() &&
                          ((FOptions & tbHiddenAnim) || (Visible() && IsWindowVisible(p->Handle())));
    if (animates && FancyAnimations > 0 && AddAnimCallback(AnimMethod<&TCustomQuickBtn::FXTick>(this), true))
        return;
    // A pulse ends where it began, so without animation its target is flipped: a pulse towards lit
    // leaves the level at 0 rather than at FXFull.
    if (FFXPulsing) {
        FFXTarget = !FFXTarget;
        FFXPulsing = false;
    }
    FFXLevel = FFXTarget ? FXFull : 0;
    Invalidate();
}

void TCustomQuickBtn::FXTick() {
    // 64-bit product: a tick after a long stall must not wrap.
    const Int64 e = std::max<Int64>(AnimTimerElapsedMs(), 0);
    bool settled = true;
    // Decides whether the level turns round at its end. A blink goes on for as long as the button
    // is down or hovered; a pulse clears its flag at the top and so turns just once.
    const bool turn = (FFXBlink == FX_BlinkOnPress && FDown) || (FFXBlink == FX_BlinkOnOver && FHover) || FFXPulsing;
    if (FFXTarget) {
        // Speeds are level units per millisecond: 16 ms at an attack of 85 add 1360.
        const Int64 v = FFXLevel + e * FFXAttack;
        if (v >= FXFull) {
            FFXLevel = FXFull;
            if (turn) {
                FFXTarget = false;
                FFXPulsing = false;
                settled = false;
            }
        } else {
            FFXLevel = static_cast<Int32>(v);
            settled = false;
        }
    } else {
        const Int64 v = FFXLevel - e * FFXRelease;
        if (v <= 0) {
            FFXLevel = 0;
            if (turn) {
                FFXTarget = true;
                settled = false;
            }
        } else {
            FFXLevel = static_cast<Int32>(v);
            settled = false;
        }
    }
    if (FArrowBump > 0) {
        FArrowBump = static_cast<Single>(FArrowBump * AnimTimerDecay(650));
        // The decay alone would only creep towards zero. Cutting it off at 1/4096 lets the tick
        // settle.
        if (FArrowBump <= 1.0f / 4096) FArrowBump = 0;
        else settled = false;
    }
    if (FFlash > 0) {
        FFlash = static_cast<Single>(FFlash * AnimTimerDecay(450));
        if (FFlash <= 1.0f / 4096) FFlash = 0;
        else settled = false;
    }
    Invalidate();
    // The callback serves the level, the arrow bump and the flash together, so it is removed only
    // when all three have come to rest.
    if (settled) RemoveAnimCallback(AnimMethod<&TCustomQuickBtn::FXTick>(this));
}

void TCustomQuickBtn::RestartFX() {
    // Puts the level at the end it was heading for, then runs one tick, so a blink turns round
    // from there.
    FFXLevel = FFXTarget ? FXFull : 0;
    FXTick();
}

void TCustomQuickBtn::StartArrowBump() {
    // The bump needs a higher animation setting than the highlight, which already runs at 1.
    // FXTick lets it decay from 1.
    if (FancyAnimations < 2) return;
    FArrowBump = 1.0f;
    AddAnimCallback(AnimMethod<&TCustomQuickBtn::FXTick>(this), false);
}

// ---- popup menu

Int32 TCustomQuickBtn::GetBorderWidth() const {
    if (!(FOptions & tbBorder)) return 0;
    Int32 b = BorderFlagsWidth(FBorderStyleEx);
    if (IsVectorStyle(FStyle)) {
        const TDispMetrics* dm = GetDispMetrics(const_cast<TCustomQuickBtn*>(this));
        // Frame widths of vector styles count in line widths: a width of 2 at a LineWidth of 2
        // gives 4 pixels.
        b *= dm ? dm->LineWidth : 1;
    }
    return b;
}

void TCustomQuickBtn::GetPopupSpan(TPopupAlign Align, Int32& Start, Int32& Extent) const {
    const Int32 b = GetBorderWidth();
    auto* self = const_cast<TCustomQuickBtn*>(this);
    if (!IsVectorStyle(FStyle) || FStyle == FS_VectorTransparent) {
        // For a width of 100 and a border of 2, Start is 1 and Extent 98, so the menu overlaps the
        // innermost border pixel on both sides.
        Start = std::max(b - 1, 0);
        Extent = Width() - 2 * Start;
        return;
    }
    TDispMetrics* dm = GetDispMetrics(self);
    const Int32 lw = dm ? dm->LineWidth : 1;
    const Int32 b1 = (b ? b : lw) - lw;
    TBtnFrameParams p;
    p.Right = Single(Width());
    p.Bottom = Single(Height());
    for (Int32 i = 0; i < 4; ++i) p.Corners[i] = FCorners[i];
    p.Style = FStyle;
    p.Border = FBorderStyleEx;
    p.Metrics = dm;
    // Popup_Right places the menu's top at Start; every other edge uses it
    // as an x, so it takes the horizontal span.
    Single l = 0, r = 0;
    GetBtnContentInsets(p, Align == Popup_Right ? 1 : 2, l, r);
    // The offsets just under one half round the start down and the end up, while whole values stay
    // put. With b1 at 0, 2.3 and 97.2 become 2 and 98, an extent of 96.
    Start = b1 + Round(l - 0.49999997);
    Extent = Round(r + 0.49999997) - b1 - Start;
}

void TCustomQuickBtn::ShowPopupMenu(bool AtCursor) {
    if (!PopupMenu() && !BeforePopup) return;
    // If this call closed an open menu, no new one is opened, so asking again acts as a toggle.
    if (CloseActiveQuickMenu()) return;
    if (AtCursor) {
        POINT c{0, 0};
        TPoint p{0, 0};
        if (GetCursorPos(&c)) p = ScreenToClient(TPoint{c.x, c.y});
        if (BeforePopup) BeforePopup(this, p);
        PopupMenuAt(PopupMenu(), ClientToScreen(p), mbLeft);
    } else {
        // Goes the way of a real left press, so the menu opens through DoPopup when FPopupButton
        // is mbLeft and the alignment is not Popup_Normal.
        MouseDown(mbLeft, 0, 0, 0);
    }
}

void TCustomQuickBtn::DoPopup(TPopupMenu* Menu, TPopupAlign Align, Cardinal Flags) {
    // 1. square corners on the popup side
    Byte saved[4];
    std::copy(std::begin(FCorners), std::end(FCorners), saved);
    bool changed = false;
    if (FOptions & tbFlatCornersOnPopup) {
        // Corners count clockwise from the top left, so Popup_Bottom squares 2 and 3, and
        // Popup_Right squares 1 and 2.
        const bool side[4] = {Align == Popup_Top, Align == Popup_Right || Align == Popup_Top,
                              Align == Popup_Right || Align == Popup_Bottom, Align == Popup_Bottom};
        for (Int32 i = 0; i < 4; ++i)
            if (side[i] && FCorners[i] != BC_Square && FCorners[i] != BC_Bulge_H && FCorners[i] != BC_Arrow_Out_H) {
                FCorners[i] = BC_Square;
                changed = true;
            }
        if (changed) Invalidate();
    }
    // 2. held down
    const bool wasDown = FDown;
    if (!(FOptions2 & tbKeepStateOnPopup)) SetDown(true);
    // 3, 4. the point
    const Int32 b = GetBorderWidth();
    Int32 start = 0, extent = 0;
    GetPopupSpan(Align, start, extent);
    TPoint p;
    if (Align == Popup_Right) {
        p = TPoint{Width() - b, start};
    } else {
        p.X = start;
        if (Menu && Menu->Alignment == paRight) p.X = Width() - 1;
        else if (Menu && Menu->Alignment == paCenter) p.X = Width() / 2;
        p.Y = Align == Popup_Top ? b : Height() - b;
    }
    // 5. minimum width
    Int32 savedMin = 0;
    if ((Flags & 1) && DefaultQuickMenuProp) {
        // The minimum width lives in properties shared by other menus, so the old value is kept
        // and put back after the menu closes.
        savedMin = DefaultQuickMenuProp->FMinWidth;
        DefaultQuickMenuProp->FMinWidth = extent;
    }
    // 6. highlight held
    const bool overFX = FFXWhen == FX_OnOver;
    const TFXBlink savedBlink = FFXBlink;
    if (overFX) {
        // With the trigger moved away from FX_OnOver, hover changes while the menu is open no
        // longer start a fade, and the highlight stays lit.
        FFXWhen = FX_OnPress;
        FFXBlink = FX_NoBlink;
        StartFX(true, false);
    }
    // 7. open
    if (BeforePopup) BeforePopup(this, p);
    PopupMenuAt(Menu, ClientToScreen(p), FPopupButton);
    // 8. restore
    if ((Flags & 1) && DefaultQuickMenuProp) DefaultQuickMenuProp->FMinWidth = savedMin;
    if (overFX) {
        FFXWhen = FX_OnOver;
        FFXBlink = savedBlink;
        StartFX(false, false);
        // The pointer may have moved while the menu was open, so a mouse move is sent to find the
        // hover state afresh.
        if (Parent()) SendMouseMoveAtCursor(Parent());
    }
    // 9.
    if (changed) {
        std::copy(std::begin(saved), std::end(saved), FCorners);
        Invalidate();
    }
    SetDown(wasDown);
}

namespace {
// The OnOpenWindow handler of the open menu while a button restyles its
// windows; one menu is open at a time.
TOnOpenWindow SavedOpenWindow;
} // namespace

void TCustomQuickBtn::PopupMenuAt(TPopupMenu* Menu, TPoint P, TMouseButton Button) {
    // Without a menu there is nothing to open; this happens when only BeforePopup is assigned and
    // does the work itself.
    if (!Menu) return;
    auto* quick = dynamic_cast<TQuickPopupMenu*>(Menu);
    TOnOpenWindow savedOpen;
    if (quick) {
        quick->PopupAlignment = FPopupAlign;
        savedOpen = quick->OnOpenWindow;
        if (FOptions & tbOwnPopupProp) {
            // Kept outside the button so that AdjustMenuProps can pass the event on to the menu's
            // own handler. Both are put back once Popup returns.
            SavedOpenWindow = savedOpen;
            quick->OnOpenWindow = TOnOpenWindow(this, &TCustomQuickBtn::AdjustMenuProps);
        }
    }
    Menu->SetPopupComponent(this);
    const TTrackButton savedTrack = Menu->TrackButton;
    Menu->TrackButton = Button == mbLeft ? tbLeftButton : tbRightButton;
    Menu->Popup(P.X, P.Y);
    Menu->TrackButton = savedTrack;
    if (quick) {
        quick->OnOpenWindow = savedOpen;
        SavedOpenWindow = TOnOpenWindow();
    }
}

void TCustomQuickBtn::AdjustMenuProps(TObject* Sender, TObject* Window) {
    auto* w = dynamic_cast<TQuickPopupMenuWindow*>(Window);
    if (w && w->Look()) {
        Cardinal text = ColorAdd(QuickFont() ? ColorToRGB(QuickFont()->Color) : 0, -48);
        Single h = 0, l = 0, sat = 0;
        ColorToHLS(text, h, l, sat);
        // Doubles the saturation up to its limit of 1: 0.3 becomes 0.6, and 0.7 becomes 1.
        text = HLSToColor(h, l, std::min(sat * 2, 1.0f));
        const Cardinal base = ColorAdd(FColorShades.Color, 128);
        w->Look()->SetColorsFromBase(static_cast<TColor>(base), static_cast<TColor>(text));
        if (GetShowDisabled()) w->Look()->FadeTextColors(160);
    }
    if (SavedOpenWindow) SavedOpenWindow(Sender, Window);
}

Int32 TCustomQuickBtn::GetCaptionWidth() {
    Int32 w = 0, h = 0;
    if (QuickFont()) QuickFont()->MeasureText(Caption(), w, h);
    return w;
}

// ---- messages

// Whether the point lies inside the frame's outline.
bool TCustomQuickBtn::FrameContains(TPoint P) {
    // An empty button contains no point, and returning here avoids asking for a scratch bitmap
    // without size.
    if (Width() <= 0 || Height() <= 0) return false;
    TBtnFrameParams p;
    GetFrameParams(TRect{0, 0, Width(), Height()}, p);
    TDIB* scratch = GetScratchDIB(Width(), Height(), true);
    const bool in = p.ContainsPoint(scratch, P.X, P.Y);
    ReleaseScratchDIB(scratch);
    return in;
}

void TCustomQuickBtn::CMDialogChar(TMessage& M) {
    const Word ch = static_cast<Word>(M.WParam);
    // Bit 30 of LParam is set when the key was already down, so a held key does not click
    // repeatedly. An FAccelKey of 255 turns the accelerator off, caption included.
    if (FAccelKey == 255 || (M.LParam & (1 << 30)) || GetCapture() || ch == 0) return;
    if (ch != FAccelKey && !IsAccel(ch, Caption())) return;
    if (!Enabled()) return;
    if (FOptions2 & tbStayDown) SetDownAndClick(!FDown, true);
    else Click();
    M.Result = 1;
}

void TCustomQuickBtn::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CM_MOUSEENTER:
        // A nonzero LParam names a child control the pointer entered; only the message about this
        // button itself changes the hover.
        if (M.LParam == 0) UpdateHover(true);
        break;
    case CM_MOUSELEAVE:
        if (M.LParam == 0) UpdateHover(false);
        break;
    case CM_DIALOGCHAR:
        CMDialogChar(M);
        // A character this button did not take goes on to the inherited handling.
        if (M.Result) return;
        break;
    case CM_ENABLEDCHANGED:
        if (!Enabled()) SetDownInstant(false);
        Invalidate();
        break;
    case CM_COLORCHANGED: FColorShades.Init(ColorToRGB(Color()), 86); break;
    case CM_TEXTCHANGED: Invalidate(); break;
    case CM_HITTEST:
        if (GetPreciseHitTest() && FStyle >= FS_Sober) {
            M.Result = FrameContains(MessagePoint(M.LParam)) ? 1 : 0;
            return;
        }
        break;
    case WM_CONTEXTMENU:
        TCustomSelector::Dispatch(M);
        M.Result = 1;
        return;
    case 0x064D: M.Result = (PopupMenu() && FPopupButton != mbRight) ? 1 : 0; return;
    }
    TCustomSelector::Dispatch(M);
}

// ---------------------------------------------------------------------------

void TCustomQuickBtn::ApplyDownValue() {
    // FValue mirrors FDown as 0 or 1. Returning when they agree keeps OnGetText to real changes;
    // the handler gets the current caption and may replace it.
    if (FValue == (FDown ? 1 : 0)) return;
    FValue = FDown ? 1 : 0;
    if (OnGetText) {
        String text = Caption();
        OnGetText(this, FValue, text);
        SetCaption(text);
    }
}

// The base method runs first because ApplyDownValue reads the new FDown. When nothing changed,
// both return early.
void TQuickBtn::SetDown(bool Value) {
    TCustomQuickBtn::SetDown(Value);
    ApplyDownValue();
}
