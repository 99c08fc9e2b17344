// The caption bar.
#include "NewCaption.h"

#include <cmath>

#include "AllTools.h"
#include "DIBFormat.h"
#include "QuickDispMetrics.h"
#include "QuickFont.h"
#include "WPControl_Forms.h"

namespace {
// The caption drag is process-wide: one mouse, one drag at a time.
TPoint CaptionPress{};
// Stays false from the press until the pointer has travelled the threshold, so a plain click never
// shifts the form. BeginCaptionDrag resets it together with the press point.
bool CaptionMoving = false;

TCustomForm* OwnerForm(TComponent* C) { return dynamic_cast<TCustomForm*>(C); }
} // namespace

void BeginCaptionDrag(Int32 X, Int32 Y) {
    CaptionPress = TPoint{X, Y};
    CaptionMoving = false;
}

// Acts only while the left button is down, the caption's own window holds the mouse capture and
// the form is in its normal state; a maximised or minimised form stays put.
void CaptionDragMove(TCustomForm* Form, TControl* Caption, TShiftState Shift, Int32 X, Int32 Y) {
    auto* w = dynamic_cast<TWinControl*>(Caption);
    if (!Form || !w || !(Shift & ssLeft) || !w->HandleAllocated() || GetCapture() != w->Handle() ||
        Form->WindowState() != wsNormal)
        return;
    if (CaptionMoving) {
        // X and Y are relative to the caption, which travels with the form, so each event carries
        // only the distance not yet followed. Pressed at 30 with Left at 100, an event at 37 gives
        // 107; the caption is then back under the pointer at 30 and a repeated event changes
        // nothing.
        TPoint p{X + Form->Left() - CaptionPress.X, Y + Form->Top() - CaptionPress.Y};
        if (auto* wp = dynamic_cast<TCustomWPForm*>(Form)) wp->SnapPosition(p);
        Form->SetBounds(p.X, p.Y, Form->Width(), Form->Height());
    } else if (std::abs(X - CaptionPress.X) >= TrueTwoPixels || std::abs(Y - CaptionPress.Y) >= TrueTwoPixels)
        CaptionMoving = true; // the form moves from the next event on
}

// ---------------------------------------------------------------------------
TNewCaption::TNewCaption(TComponent* AOwner) : TQuickCustomControl(AOwner) {
    CreateQuickFont();
    ControlStyle |= csAcceptsControls;
    SetQuickFlags(FQuickFlags | qfBuffered | qfNoDC);
    SetHeight(20);
    SetAlign(alTop);
    UpdateColors();
    if (TCustomForm* f = OwnerForm(AOwner)) SetText(f->Text());
    if (auto* f = dynamic_cast<TUnpaintedWPForm*>(AOwner)) f->SetCaptionBar(this);
}

void TNewCaption::BeforeDestruction() {
    // Unregisters only if the form still points here, so a caption bar that has since taken this
    // one's place keeps its registration.
    if (auto* f = dynamic_cast<TUnpaintedWPForm*>(Owner()); f && f->CaptionBar() == this) f->SetCaptionBar(nullptr);
    TQuickCustomControl::BeforeDestruction();
}

void TNewCaption::SetActiveColor(TColor Value) {
    FActiveColor = Value;
    UpdateColors();
}
void TNewCaption::SetInactiveColor(TColor Value) {
    FInactiveColor = Value;
    UpdateColors();
}
void TNewCaption::SetTextActiveColor(TColor Value) {
    FTextActiveColor = Value;
    UpdateColors();
}
void TNewCaption::SetTextInactiveColor(TColor Value) {
    FTextInactiveColor = Value;
    UpdateColors();
}

void TNewCaption::SetTextLeft(Int32 Value) {
    if (Value == FTextLeft) return;
    FTextLeft = Value;
    Invalidate();
}

void TNewCaption::SetTextTop(Int32 Value) {
    if (Value == FTextTop) return;
    FTextTop = Value;
    Invalidate();
}

void TNewCaption::SetStyle(TNewCaptionStyle Value) {
    FStyle = Value;
    if (Value == CS_Sober) SetQuickFlags(FQuickFlags | qfTransparent);
    else SetQuickFlags(FQuickFlags & ~qfTransparent);
    // Both background colours are copied from the form at this moment; a later change of the
    // form's colour does not reach them through here.
    if (Value == CS_Sober)
        if (auto* f = dynamic_cast<TUnpaintedWPForm*>(Owner())) {
            FActiveColor = f->Color();
            FInactiveColor = f->Color();
        }
}

// Outside CS_Sober this sets the level to exactly 1 or 0 from the form's activation, which
// replaces an intermediate level.
void TNewCaption::UpdateColors() {
    if (FStyle == CS_Sober) {
        QuickFont()->SetColor(FTextActiveColor);
        return;
    }
    TCustomForm* f = OwnerForm(Owner());
    SetActiveLevel(f && f->Active() ? 1.0f : 0.0f);
}

void TNewCaption::SetActiveLevel(Single Level) {
    FActiveLevel = Level;
    if (FStyle == CS_Sober) {
        // Opacity runs from half to full: level 0 gives 128, 0.5 gives 192 and 1 gives 256. The
        // text slide in Paint is the other thing that depends on the level, so without it the
        // alpha change's own repaint is enough.
        SetPaintAlpha(this, Round(std::fabs(Level) * 128) + 128);
        if (Options & NC_NoTextAnim) return;
    } else {
        const Int32 w = Round(Level * 256);
        // The multiplication copies the weight into four 16-bit lanes, one per colour channel:
        // level 0.5 gives 128, hence 0x0080008000800080.
        const UInt64 wide = static_cast<UInt64>(static_cast<Word>(w)) * 0x0001000100010001ull;
        // System colours are resolved first: their marker bytes are no colour.
        if (FStyle == CS_Normal)
            SetColor(static_cast<TColor>(
                ColorBlend(ColorToRGB(FActiveColor), ColorToRGB(FInactiveColor), wide) & 0xFFFFFF));
        QuickFont()->SetColor(static_cast<TColor>(
            ColorBlend(ColorToRGB(FTextActiveColor), ColorToRGB(FTextInactiveColor), wide) & 0xFFFFFF));
    }
    InvalidateSelf();
}

void TNewCaption::ChangeScale(Int32 M, Int32 D) {
    if (D != 0) {
        // Integer arithmetic drops fractions: 20 scaled by 144/96 becomes 30, while 5 becomes 7.
        FTextLeft = FTextLeft * M / D;
        FTextTop = FTextTop * M / D;
        TextRightGap = TextRightGap * M / D;
    }
    TQuickCustomControl::ChangeScale(M, D);
}

void TNewCaption::Loaded() {
    // The inherited step gives every quick font the name of the control's
    // font, so whether it was named is asked before.
    const bool unnamed = QuickFont()->Name.empty();
    TQuickCustomControl::Loaded();
    if (unnamed) QuickFont()->SetName(L"P_TitleBar");
    UpdateColors();
    if (TTouchManager* t = Touch()) {
        t->InteractiveGestureOptions = 0;
        t->InteractiveGestures = igPan | igTwoFingerTap;
        t->SetTabletOptions(toPressAndHold);
    }
}

void TNewCaption::DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) {
    if (auto* f = dynamic_cast<TVectorForm*>(Owner())) ForwardGesture(f, this, EventInfo, Handled);
}

void TNewCaption::MouseDown(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    // The second press of a double click starts no drag, leaving it to DblClick. The form type
    // tested here must match the test in MouseMove, or a press would begin one kind of drag and
    // the moves continue another.
    if (EasyMove && !(Shift & ssDouble)) {
        if (auto* f = dynamic_cast<TVectorForm*>(Owner())) f->BeginBorderDrag(this, Shift, X, Y, 0);
        else BeginCaptionDrag(X, Y);
    }
    TQuickCustomControl::MouseDown(Button, Shift, X, Y);
}

void TNewCaption::MouseMove(TShiftState Shift, Int32 X, Int32 Y) {
    if (EasyMove && !dynamic_cast<TVectorForm*>(Owner())) CaptionDragMove(OwnerForm(Owner()), this, Shift, X, Y);
    TQuickCustomControl::MouseMove(Shift, X, Y);
}

void TNewCaption::DblClick() {
    // A form whose maximum size is limited below 8192 in either direction is not maximised.
    if (auto* f = dynamic_cast<TUnpaintedWPForm*>(Owner()))
        if (f->MinMax().Right >= 8192 && f->MinMax().Bottom >= 8192) f->SetMaximized(!f->GetMaximized());
    TQuickCustomControl::DblClick();
}

void TNewCaption::Paint() {
    TDIB* D = Canvas()->DIB;
    if (!D) return;
    if (FStyle != CS_OwnerDraw) {
        Double box[4];
        if (FStyle == CS_Normal) {
            // TColor keeps red in the low byte and the bitmap keeps blue there, so the two are
            // swapped: 0x0000FF becomes 0xFFFF0000.
            D->FillRect(D->GetClipRect(), 0xFF000000u | SwapRedBlue(ColorToRGB(Color()) & 0xFFFFFF), 256);
            box[0] = FTextLeft;
            box[1] = FTextTop;
            box[2] = Width() - TextRightGap;
            // Setting the lowest bit makes the bottom odd: 20 becomes 21, and 21 stays.
            box[3] = (FTextTop + Height()) | 1;
        } else {
            box[0] = FTextLeft;
            box[1] = FTextTop;
            box[2] = Width() - TextRightGap;
            box[3] = FTextTop + Height();
            if (!(Options & NC_NoTextAnim)) {
                // The text slides in from the left as the form activates. With font size 22, level
                // 0 shifts it by -3 and level 1 by 0; both edges shift equally, so the room for
                // the text stays the same.
                const Double d = (FActiveLevel - 1) * QuickFont()->GetSize() * 3 / 22;
                box[0] += d;
                box[2] += d;
            }
        }
        D->TextOutQF(QuickFont(), Text(), box, 0x8058, QuickFont()->GetColorARGB(), 0x110);
    }
    // Raised after the text, so a handler draws on top of it; for CS_OwnerDraw it is the only
    // drawing done here.
    OnPaint(this);
}

void TNewCaption::Dispatch(TMessage& M) {
    if (M.Msg == CM_TEXTCHANGED) {
        // The inherited handling runs first, then just the text's columns are invalidated, one
        // pixel wider on each side.
        TQuickCustomControl::Dispatch(M);
        if (Parent() && Parent()->Visible())
            InvalidateQuickRect(this, TRect{FTextLeft - 1, 0, Width() - TextRightGap + 1, Height()});
        return;
    }
    TQuickCustomControl::Dispatch(M);
}
