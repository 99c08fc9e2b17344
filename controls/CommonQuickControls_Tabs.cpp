// The tab strip, the sheet selector and the two sheet classes.
#include "CommonQuickControls_Tabs.h"

#include <algorithm>
#include <cmath>

#include "QuickAnimTimer.h"
#include "QuickControlHooks.h"
#include "QuickDispMetrics.h"

namespace {
// Falls back to the default metrics when the control has none, because the callers read LineWidth
// and Scale without a null check.
const TDispMetrics* MetricsOf(TControl* C) {
    const TDispMetrics* dm = GetDispMetrics(C);
    return dm ? dm : DefaultDispMetrics;
}

// Swaps red and blue and sets the top byte: the colour 0x123456 becomes the pixel 0xFF563412.
TPixel ToPixel(Cardinal C) { return 0xFF000000u | ((C >> 16) & 0xFF) | (C & 0xFF00) | ((C & 0xFF) << 16); }

Cardinal RGBOf(TColor C) { return static_cast<Cardinal>(ColorToRGB(C)) & 0xFFFFFFu; }

// Corners: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
enum { cTL, cTR, cBR, cBL };
} // namespace

// ---------------------------------------------------------------------------
// TQuickCustomTabSelector

TQuickCustomTabSelector::TQuickCustomTabSelector(TComponent* AOwner) : TQuickBorderedControl(AOwner) {
    CreateQuickFont();
    SetNoFlicker(true);
}

void TQuickCustomTabSelector::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_NCHITTEST: WMNCHitTest(M); return;
    case WM_SIZE:
        // The inherited handler runs first, so ArrangeTabs works with the size it has left. While
        // loading, arranging is left out.
        TQuickBorderedControl::Dispatch(M);
        if (!InState(csLoading)) ArrangeTabs();
        return;
    }
    TQuickBorderedControl::Dispatch(M);
}

// Both halves of LParam are cast to Int16 because screen coordinates left of or above the primary
// monitor are negative: 0xFFF6 must be read as -10, not 65526.
void TQuickCustomTabSelector::WMNCHitTest(TMessage& M) {
    // Transparent to the mouse between the tabs; over a tab the strip's own
    // window must take the press, or no windowless tab of it would hear it.
    const TPoint p = ScreenToClient(TPoint{static_cast<Int16>(M.LParam & 0xFFFF), static_cast<Int16>((M.LParam >> 16) & 0xFFFF)});
    TControl* c = ControlAtPos(p, false);
    M.Result = c && dynamic_cast<TQuickBtn*>(c) ? HTCLIENT : HTTRANSPARENT;
}

void TQuickCustomTabSelector::Paint() {
    if (GetTransparent()) return;
    TQuickControlCanvasEx* c = Canvas();
    TDIB* d = c ? c->DIB : nullptr;
    if (!d) return;
    d->FillRect(GetClientRect(), IsVectorStyle(FBtnStyle) ? ToPixel(RGBOf(Color())) : 0xFF000000u, 256);
}

TColor TQuickCustomTabSelector::GetBackColor() {
    if (GetTransparent() && Parent()) return GetParentBackColor(this);
    return TQuickBorderedControl::GetBackColor();
}

// Turning the wheel up steps to the previous tab, down to the next, one step per message whatever
// the size of the delta. The result is true even for a delta of 0.
bool TQuickCustomTabSelector::DoMouseWheel(TShiftState, Int32 WheelDelta, TPoint) {
    if (WheelDelta != 0) StepActive(WheelDelta > 0 ? -1 : 1);
    return true;
}

// The products are formed in 64 bits so that a large value times M can't overflow; the division
// drops the fraction, so a gap of 5 scaled by 120/96 gives 6. With D = 0 the values stay as they
// are.
void TQuickCustomTabSelector::ChangeScale(Int32 M, Int32 D) {
    if (D != 0) {
        FTextSpacing = Int32(Int64(FTextSpacing) * M / D);
        FMaxWidth = Int32(Int64(FMaxWidth) * M / D);
        FBtnGap = Int32(Int64(FBtnGap) * M / D);
    }
    TQuickBorderedControl::ChangeScale(M, D);
}

void TQuickCustomTabSelector::SetTextSpacing(Int32 Value) {
    FTextSpacing = Value;
    if (!InState(csLoading)) ArrangeTabs();
}

void TQuickCustomTabSelector::SetBtnGap(Int32 Value) {
    FBtnGap = Value;
    if (!InState(csLoading)) ArrangeTabs();
}

void TQuickCustomTabSelector::SetMaxWidth(Int32 Value) {
    FMaxWidth = Value;
    ArrangeTabs();
}

void TQuickCustomTabSelector::SetStyle(TTabSelectorStyle Value) {
    FStyle = Value;
    if (!InState(csLoading)) ArrangeTabs();
}

void TQuickCustomTabSelector::SetOptions(TTabSelectorOptions Value) {
    FOptions = Value;
    if (!InState(csLoading)) ArrangeTabs();
}

void TQuickCustomTabSelector::SetBtnStyle(Byte Value) {
    FBtnStyle = Value;
    ArrangeTabs();
    // With a vector style the strip turns transparent: Paint then draws nothing and GetBackColor
    // answers with the parent's colour.
    SetTransparent(IsVectorStyle(Value));
}

void TQuickCustomTabSelector::SetBtnBorderStyle(TQuickBorderStyle Value) {
    FBtnBorderStyle = Value;
    if (!InState(csLoading)) ArrangeTabs();
}

void TQuickCustomTabSelector::SetBtnColor(TColor Value) {
    FBtnColor = Value;
    if (!InState(csLoading)) ArrangeTabs();
}

void TQuickCustomTabSelector::SetBtnPressedColor(TColor Value) {
    FBtnPressedColor = Value;
    if (!InState(csLoading)) ArrangeTabs();
}

void TQuickCustomTabSelector::SetTextPressedColor(TColor Value) {
    FTextPressedColor = Value;
    if (!InState(csLoading)) ArrangeTabs();
}

// Recolours the active tab at once and stores the colour, so that the next UpdateTabButton doesn't
// undo it. Without an active tab the call changes nothing, not even the stored colour.
void TQuickCustomTabSelector::SetActiveTextColor(TColor Color) {
    TQuickBtn* tab = GetTab(GetActiveIndex());
    if (!tab) return;
    if (tab->QuickFont()) tab->QuickFont()->SetColor(Color);
    FTextPressedColor = Color;
}

TQuickBtn* TQuickCustomTabSelector::AddTab(TComponent* Owner, const String& Caption) {
    // The owner passed in and the parent differ: for a sheet's tab the owner is the sheet, which
    // is how TQuickSheetSelector::TabClick finds the sheet from the clicked button, while the
    // strip is the parent.
    TQuickBtn* b = New<TQuickBtn>(Owner);
    if (b->QuickFont() && QuickFont()) b->QuickFont()->Assign(QuickFont());
    b->SetQuickFlags(b->QuickFlags() | qfDesignHitTest);
    // Parked left of the visible area until ArrangeTabs gives the tab its place.
    b->SetBounds(-1000, 0, b->Width(), ClientHeight());
    b->SetParent(this);
    b->SetStyle(FBtnStyle);
    b->SetCaption(Caption);
    TTransBtnOptions o = b->Options() | tbDirectClick | tbNoLostFocus;
    if (!(FOptions & tsActiveUp)) o |= tbNoRelease;
    if (FOptions & tsShowPressed) o |= tbShowPressed;
    if (FBtnBorderStyle != bsNone) o |= tbBorder;
    b->SetOptions(o);
    b->SetStayDown(FOptions & tsStayDown);
    b->SetBorderStyleEx(BorderStyleToFlags(FBtnBorderStyle));
    if (IsVectorStyle(FBtnStyle)) b->SetTransparent(true);
    if (FOptions & (tsLeftAlign | tsRightAlign)) {
        b->SetSpacing(std::max(0, FTextSpacing / 2));
        b->SetTextAlign((FOptions & tsLeftAlign) ? ttaLeft : ttaRight);
    } else {
        b->SetSpacing(0);
    }
    b->OnClick = TNotifyEvent(this, &TQuickCustomTabSelector::TabClick);
    b->OnMouseMove = OnMouseMove;
    return b;
}

void TQuickCustomTabSelector::TabClick(TObject* Sender) {
    auto* tab = dynamic_cast<TQuickBtn*>(Sender);
    if (!tab) return;
    // Takes back the down state that the press left, unless the active tab is meant to stay down.
    // It matters most for a click on the tab already active, where SetActiveSheet returns early
    // and wouldn't correct the button.
    if (!(FOptions & tsStayDown) || (FOptions & tsActiveUp)) tab->SetDown(false);
}

// Gives one tab the look of its state and its place in the Z order. Left and width are kept as
// they are, since they belong to ArrangeTabs, which must have set them before.
void TQuickCustomTabSelector::UpdateTabButton(TQuickBtn* Tab, bool Active) {
    if (!Tab) return;
    const Int32 lw = MetricsOf(this)->LineWidth;
    // With tsConnectToPanel the tab is one line taller than the strip's client area; ArrangeTabs
    // uses the same height, and both must agree.
    const Int32 h = ClientHeight() + ((FOptions & tsConnectToPanel) ? lw : 0);
    const bool vector = IsVectorStyle(FBtnStyle);
    const Cardinal font = QuickFont() ? static_cast<Cardinal>(ColorToRGB(QuickFont()->Color)) & 0xFFFFFFu : 0;
    // Normally the active tab is down and the others up; tsActiveUp reverses both, so an active
    // tab then gives true != true, which is up.
    if (FOptions & tsStayDown) Tab->SetDown(Active != ((FOptions & tsActiveUp) != 0));
    TQuickBorderStyle border = FBtnBorderStyle;
    if (Active) {
        if (FOptions & tsActiveNoBorder) border = bsRoomSingle;
        TColor c;
        // An explicit pressed colour wins, -1 meaning none is set. Otherwise the colour comes from
        // the strip's own: shifted by -32 for the plain style, unchanged for other non-vector
        // styles, shifted by -8 for vector styles.
        if (FBtnPressedColor != -1) c = FBtnPressedColor;
        else if (FBtnStyle == FS_Plain) c = static_cast<TColor>(ColorAdd(RGBOf(Color()), -32));
        else if (!vector) c = Color();
        else c = static_cast<TColor>(ColorAdd(RGBOf(Color()), -8));
        Tab->SetColor(c);
        TColor text = static_cast<TColor>(font);
        if (FTextPressedColor != -1) text = FTextPressedColor;
        else if (vector) text = static_cast<TColor>(ColorAdd(font, 24));
        if (Tab->QuickFont()) Tab->QuickFont()->SetColor(text);
        Tab->SetBounds(Tab->Left(), 0, Tab->Width(), h);
    } else {
        if (FOptions & tsInactiveNoBorder) border = bsRoomSingle;
        Tab->SetColor(FBtnColor >= 0 ? FBtnColor : Color());
        if (Tab->QuickFont()) Tab->QuickFont()->SetColor(static_cast<TColor>(font));
        // Inactive tabs start two lines lower and lose the same height, so the lower edges stay
        // level: with a line of 1 and a height of 24, top 2 and height 22.
        if (FOptions & tsEnlargeActive)
            Tab->SetBounds(Tab->Left(), 2 * lw, Tab->Width(), h - 2 * lw);
        else
            Tab->SetBounds(Tab->Left(), 0, Tab->Width(), h);
    }
    Tab->SetBorderStyleEx(BorderStyleToFlags(border));
    if (Active) {
        Tab->BringToFront();
    } else {
        // The position follows the entry index. Of four entries, entry 0 asks for position 3 and
        // entry 3 for position 0; tsAltZOrder turns this round. The tab must already be among the
        // entries, or the search runs to the end.
        Int32 i = 0;
        while (i < EntryCount() && GetTab(i) != Tab) ++i;
        Tab->SetZOrderPosition((FOptions & tsAltZOrder) ? i : EntryCount() - i - 1);
    }
}

// Lays out the visible tabs in up to three passes over the same width calculation. Pass 0 finds
// the widest tab for tsFixedWidth, pass 1 finds the space left over for tsFillWidth, and pass 2,
// which always runs, is the only one that changes the tabs. Any new term in a tab's width must
// therefore apply in all passes, or the measured total won't match the placed one.
void TQuickCustomTabSelector::ArrangeTabs() {
    const TDispMetrics* dm = MetricsOf(this);
    const Int32 LW = dm->LineWidth;
    const bool vector = IsVectorStyle(FBtnStyle);
    // The step between neighbours. Vector tabs are pulled together by their border inset so that
    // the borders overlap; other tabs get one extra pixel.
    const Int32 A = FBtnGap + (vector ? -TQuickBorderedControl::BorderInset(FBtnBorderStyle) * LW : 1);
    const Int32 H = ClientHeight() + ((FOptions & tsConnectToPanel) ? LW : 0);
    // No tab is narrower than three quarters of its height before the shape is added: 18 for a
    // height of 24.
    const Int32 Wmin = (3 * H) >> 2;
    // Holds entry indexes, not places: with entry 0 hidden, first is 1. The loop below uses u for
    // the place among the visible tabs and i for the entry.
    std::vector<Int32> shown;
    for (Int32 i = 0; i < EntryCount(); ++i)
        if (TQuickBtn* t = GetTab(i); t && t->Visible()) shown.push_back(i);
    const Int32 n = static_cast<Int32>(shown.size());
    // With nothing to show, the strip keeps its width and OnArrange is not called.
    if (n == 0) return;
    const Int32 first = shown.front(), last = shown.back();
    const bool bottomUp = FOptions & tsBottomUp;
    const Byte Hc = FStyle == tsAltItalic ? BC_AltSkew_H : BC_Skew_H;
    Byte Oc;
    // The corner used where two tabs meet. In the last case, taking just under a half from the
    // value makes Round act as a floor; at scale 1 the limit is 5, so a gap of 4 gets the sharp
    // skew and a gap of 5 the ordinary one.
    if (FStyle == tsClassic || FStyle == tsClassicClipped) Oc = BC_Skew_H;
    else if (FStyle == tsAltClassic) Oc = BC_AltSkew_H;
    else Oc = FBtnGap < Round(5 * dm->Scale - 0.49999997) ? BC_SharpSkew_H : Hc;
    // The corners at the shaped side and the opposite one.
    const Int32 upL = bottomUp ? cBL : cTL, upR = bottomUp ? cBR : cTR;
    const Int32 loL = bottomUp ? cTL : cBL;

    Int32 fixedW = 0, F = 0, total = 0;
    for (Int32 pass = 0; pass < 3; ++pass) {
        if (pass == 0 && !(FOptions & tsFixedWidth)) continue;
        if (pass == 1 && !(FOptions & tsFillWidth)) continue;
        Int32 x = 0;
        for (Int32 u = 1; u <= n; ++u) {
            const Int32 i = shown[static_cast<size_t>(u - 1)];
            TQuickBtn* tab = GetTab(i);
            const Int32 Tb = tab->GetBorderWidth();
            Int32 D = std::max(Wmin, 2 * Tb + tab->GetCaptionWidth() + FTextSpacing + (FStyle == tsAltItalic ? 1 : 0));
            const Int32 G = 2 * Tb;
            TTabSelectorStyle S = FStyle;
            // These two styles are square throughout except for one end tab, which borrows the
            // hybrid shape. S holds the shape of this tab, while FStyle stays the style of the
            // strip.
            if (S == tsAltNormalLeft && i == last) S = tsHybridLeft;
            if (S == tsAltNormalRight && i == 0) S = tsHybridRight;
            Byte corners[4] = {BC_Square, BC_Square, BC_Square, BC_Square};
            Int32 overlap = 0;
            bool shaped = false;
            switch (S) {
            case tsRoundEnds:
                if (i == 0) corners[cTL] = corners[cBL] = BC_Rounded_Rel_Light;
                if (i == last) corners[cTR] = corners[cBR] = BC_Rounded_Rel_Light;
                break;
            case tsItalic:
            case tsAltItalic: {
                // Half the height inside the borders sets the slant. With H = 24, borders of 1 and
                // a line of 1, h is 11: the first tab grows by 8, later ones, slanted on both
                // sides, by 15, and each but the last is overlapped by 9.
                const Double h = (H - G) * 0.5;
                Double extra = h * 0.6 + 1;
                if (i != first) {
                    extra *= 2;
                    corners[loL] = Oc;
                }
                corners[upR] = i == last ? Hc : Oc;
                if (i != last) overlap = Round(h - 4.0 / 3 * LW - 0.49999999999999994);
                D += Round(extra);
                shaped = true;
                break;
            }
            case tsClassic:
            case tsClassicClipped:
            case tsAltClassic:
                corners[upL] = corners[upR] = Oc;
                if (S == tsClassicClipped) {
                    if (i == 0) corners[upL] = BC_Square;
                    if (i == last) corners[upR] = BC_Square;
                }
                D += Round((H - G) * 2.0 / 3) + 2;
                shaped = true;
                break;
            case tsHybridLeft:
            case tsHybrid2Left:
            case tsHybridRight:
            case tsHybrid2Right:
                if (S == tsHybridLeft || S == tsHybrid2Left) {
                    corners[upR] = BC_AltSkew_H;
                    // Tests FStyle and not S, so the end tab that only borrows the hybrid shape
                    // keeps this corner square.
                    if (FStyle == tsHybridLeft) corners[upL] = BC_Rounded_Medium;
                } else {
                    corners[upL] = BC_Skew_H;
                    if (FStyle == tsHybridRight) corners[upR] = BC_Rounded_Medium;
                }
                D += Round(Round((H - G) * 0.5 - 0.49999999999999994) * 0.6) + 1;
                shaped = true;
                break;
            case tsArrow:
            case tsArrowEndless: {
                // For H = 24 and borders of 1, j is 11. A middle tab grows by 4 for the notch and
                // 2.75 for the point, together 7, and the next tab moves 3 back so that the point
                // reaches into its notch. The last tab has a point only with tsArrowEndless, and
                // no overlap.
                const Double j = (H - G) * 0.5;
                Double extra = 0;
                if (i != first) {
                    corners[cTL] = corners[cBL] = BC_Arrow_In_H;
                    extra += Round(j * 0.371);
                }
                if (i != last || S == tsArrowEndless) {
                    corners[cTR] = corners[cBR] = BC_Arrow_Out_H;
                    extra += j * 0.25;
                    if (i != last) overlap = Round(j * 0.25);
                }
                D += Round(extra);
                shaped = true;
                break;
            }
            default: break;
            }
            if (FOptions & tsFixedWidth) {
                if (pass == 0) fixedW = std::max(fixedW, D);
                else D = fixedW;
            }
            // Spreads F in whole pixels without losing a remainder, because the terms cancel along
            // the row: F = 10 over three tabs gives 3, 4 and 3. A negative F shrinks the tabs in
            // the same way.
            if (pass == 2 && (FOptions & tsFillWidth)) D += ((u + 1) * F) / n - (u * F) / n;
            if (pass == 2) {
                for (Int32 k = 0; k < 4; ++k) tab->SetCorner(k, corners[k]);
                tab->SetBounds(x, 0, std::max(0, D), H);
                // Slanted neighbours overlap as rectangles, so a shaped tab is tested by its real
                // outline unless tsRoughHitTest is set; square tabs don't need it.
                tab->SetPreciseHitTest(shaped && !(FOptions & tsRoughHitTest));
            }
            x += A + D - overlap;
        }
        total = x;
        // The total includes the step after the last tab, so A is added back. Three tabs of 60
        // with A = 1 make 183; in a client width of 212, F is 30. A positive FMaxWidth is only an
        // upper limit: 150 gives -32, while a limit wider than the tabs gives 0.
        if (pass == 1) F = FMaxWidth < 1 ? A + ClientWidth() - total : std::min(0, A + FMaxWidth - total);
    }
    // Inactive tabs first: the active one ends in front of them all.
    const Int32 active = GetActiveIndex();
    for (Int32 i = 0; i < EntryCount(); ++i)
        if (i != active) UpdateTabButton(GetTab(i), false);
    if (active >= 0) UpdateTabButton(GetTab(active), true);
    // Handlers see the tabs in place, but the strip still has its old width.
    OnArrange(this);
    const TAlign al = Align();
    // The strip fits its width to the tabs only where the alignment leaves the width free, and not
    // when the tabs were themselves stretched to the client width. The trailing step A is taken
    // off again and the strip's own borders are added.
    if ((al == alNone || al == alLeft || al == alRight || al == alCustom) &&
        !((FOptions & tsFillWidth) && FMaxWidth < 1) && total >= 1)
        SetBoundsKeepAnchors(this, Left(), Top(), total + 2 * BorderInset(BorderStyle()) - A, Height());
}

// ---------------------------------------------------------------------------
// TQuickSheetSelector

TSheetTab* SheetTabOf(TControl* Sheet) {
    // A cast across to the interface, which gives null for a null pointer as well as for a control
    // that isn't a sheet; GetTab relies on both.
    auto* t = dynamic_cast<ISheetTabbed*>(Sheet);
    return t ? &t->SheetTab() : nullptr;
}

void TQuickSheetSelector::BeforeDestruction() {
    // The sheets keep their tabs; they only forget the selector.
    for (TQuickCustomControl* s : FEntries)
        if (TSheetTab* t = SheetTabOf(s)) {
            t->Selector = nullptr;
            t->Tab = nullptr; // freed with the strip, whose children the tabs are
        }
    FEntries.clear();
    FActiveSheet = nullptr;
    TQuickCustomTabSelector::BeforeDestruction();
}

void TQuickSheetSelector::Loaded() {
    TQuickCustomTabSelector::Loaded();
    TQuickCustomControl* s = FActiveSheet;
    // Cleared first, or SetActiveSheet would see the same sheet and return. This way the sheet
    // stored during loading gets its full activation, with the events and the tab state.
    FActiveSheet = nullptr;
    SetActiveSheet(s);
}

TQuickCustomControl* TQuickSheetSelector::Sheet(Int32 I) const {
    // An index out of range gives null, so SetActiveIndex(-1) leaves no sheet active.
    return I >= 0 && I < EntryCount() ? FEntries[static_cast<size_t>(I)] : nullptr;
}

Int32 TQuickSheetSelector::IndexOf(TQuickCustomControl* S) const {
    const auto it = std::find(FEntries.begin(), FEntries.end(), S);
    return it == FEntries.end() ? -1 : static_cast<Int32>(it - FEntries.begin());
}

TQuickBtn* TQuickSheetSelector::GetTab(Int32 I) {
    TSheetTab* t = SheetTabOf(Sheet(I));
    return t ? t->Tab : nullptr;
}

Int32 TQuickSheetSelector::GetActiveIndex() { return FActiveSheet ? IndexOf(FActiveSheet) : -1; }

void TQuickSheetSelector::SetActiveIndex(Int32 I) { SetActiveSheet(Sheet(I)); }

void TQuickSheetSelector::StepActive(Int32 Delta) {
    const Int32 n = EntryCount();
    if (n == 0) return;
    Int64 i = GetActiveIndex();
    // At most one round: with no enabled sheet nothing changes.
    for (Int32 k = 0; k < n; ++k) {
        // Adding n before the second remainder keeps the index in range when stepping back: from 0
        // by -1 with four sheets gives 3. Disabled sheets are passed over.
        i = ((i + Delta) % n + n) % n;
        TQuickCustomControl* s = Sheet(static_cast<Int32>(i));
        if (s->Enabled()) {
            SetActiveSheet(s);
            return;
        }
    }
}

void TQuickSheetSelector::TabClick(TObject* Sender) {
    // The base call must come first: it releases the button, and SetActiveSheet then sets the
    // final down state.
    TQuickCustomTabSelector::TabClick(Sender);
    if (auto* tab = dynamic_cast<TQuickBtn*>(Sender))
        if (auto* s = dynamic_cast<TQuickCustomControl*>(tab->Owner())) SetActiveSheet(s);
}

// The size of D says what to do, 2 for show and 1 for hide, and the sign gives the direction. Only
// vector sheets use the direction; other sheets are just switched.
void TQuickSheetSelector::ShowSheet(TQuickCustomControl* S, TQuickCustomControl* Other, Int32 D) {
    if (auto* v = dynamic_cast<TVectorSheet*>(S)) {
        v->Slide(Other, D);
        return;
    }
    if (D == 2 || D == -2) S->SetVisible(true);
    else if (D == 1 || D == -1) S->SetVisible(false);
}

// The old sheet is hidden before the new one is shown. The order matters for vector sheets: hiding
// takes the snapshot which the new sheet then picks up in Slide.
void TQuickSheetSelector::SetActiveSheet(TQuickCustomControl* Value) {
    if (Value == FActiveSheet) return;
    Int32 dir = 1;
    TQuickCustomControl* old = FActiveSheet;
    if (old) {
        UpdateTabButton(GetTab(GetActiveIndex()), false);
        Int32 i = IndexOf(Value);
        // A null or unregistered sheet has no index and is treated like a move to the left. Going
        // from sheet 0 to sheet 2, the old sheet gets 1 and the new one -2.
        if (i < 0) i = GetActiveIndex();
        dir = i > GetActiveIndex() ? 1 : -1;
        ShowSheet(old, Value, dir);
    }
    // FActiveSheet still names the old sheet here, though that one has already been told to hide.
    // OnChange comes after the new sheet and its tab are set.
    OnChanging(this, Value);
    FActiveSheet = Value;
    if (Value) {
        ShowSheet(Value, old, -2 * dir);
        UpdateTabButton(GetTab(IndexOf(Value)), true);
    }
    OnChange(this);
}

void TQuickSheetSelector::RegisterSheet(TQuickCustomControl* S) {
    TSheetTab* t = SheetTabOf(S);
    if (!t || IndexOf(S) >= 0) return;
    // Keeps the entries sorted by SheetIndex. A sheet with an index already present goes in front
    // of its equals: with 1, 3, 3, a new 3 lands at position 1.
    auto at = std::find_if(FEntries.begin(), FEntries.end(), [&](TQuickCustomControl* e) {
        TSheetTab* o = SheetTabOf(e);
        return o && o->SheetIndex >= t->SheetIndex;
    });
    // The entry and t->Tab must both be set before UpdateTabButton, which searches the entries for
    // the tab to find its Z order.
    FEntries.insert(at, S);
    t->Selector = this;
    t->Tab = AddTab(S, S->Caption());
    t->Tab->SetHint(t->BtnHint);
    UpdateTabButton(t->Tab, false);
    // One sheet shows at a time.
    if (FActiveSheet && S != FActiveSheet) S->SetVisible(false);
    if (!InState(csDestroying)) ArrangeTabs();
}

void TQuickSheetSelector::UnregisterSheet(TQuickCustomControl* S) {
    const Int32 i = IndexOf(S);
    if (i < 0) return;
    TSheetTab* t = SheetTabOf(S);
    FEntries.erase(FEntries.begin() + i);
    if (t) {
        t->Selector = nullptr;
        if (t->Tab) {
            TQuickBtn* tab = t->Tab;
            // The pointer is cleared before the button is freed, so nothing that looks at this
            // sheet meanwhile can reach a dying tab.
            t->Tab = nullptr;
            tab->Free();
        }
    }
    if (FActiveSheet == S) {
        // Cleared first so that SetActiveSheet doesn't try to hide the sheet that is leaving.
        // After the last sheet has gone, Sheet(0) is null too and the call returns without events.
        FActiveSheet = nullptr;
        SetActiveSheet(Sheet(0));
    }
    if (!InState(csDestroying)) ArrangeTabs();
}

void TQuickSheetSelector::ArrangeTabs() {
    // Goes through a copy because SetActiveSheet raises events, and a handler may change FEntries.
    if (!FActiveSheet || !FActiveSheet->Enabled())
        for (TQuickCustomControl* s : std::vector<TQuickCustomControl*>(FEntries))
            if (s->Enabled()) SetActiveSheet(s);
    // Visibility and captions are renewed before the base class measures, since it skips hidden
    // tabs and takes widths from the captions.
    for (Int32 i = 0; i < EntryCount(); ++i) {
        TQuickCustomControl* s = Sheet(i);
        if (TQuickBtn* tab = GetTab(i)) {
            tab->SetVisible(s->Enabled());
            tab->SetCaption(s->Caption());
        }
    }
    TQuickCustomTabSelector::ArrangeTabs();
}

// ---------------------------------------------------------------------------
// Sheets

namespace {
// Selector change of either sheet class.
void ChangeSelector(TQuickCustomControl* Sheet, TSheetTab& T, TQuickSheetSelector* Value) {
    if (Value == T.Selector) return;
    // Unregistering comes first because RegisterSheet overwrites T.Selector and T.Tab; the old tab
    // would then no longer be found. Both fields are updated by those two methods, not here.
    if (T.Selector) T.Selector->UnregisterSheet(Sheet);
    if (Value) Value->RegisterSheet(Sheet);
}

// The notifications a sheet passes to its selector; True when handled.
void SheetNotice(TQuickCustomControl* Sheet, TSheetTab& T, TMessage& M) {
    // A disabled sheet hides itself before ArrangeTabs removes its tab from the row. Enabling it
    // again brings back the tab, but doesn't by itself show the sheet here.
    if (M.Msg == CM_ENABLEDCHANGED && !Sheet->Enabled()) Sheet->SetVisible(false);
    if ((M.Msg == CM_TEXTCHANGED || M.Msg == CM_ENABLEDCHANGED) && T.Selector) T.Selector->ArrangeTabs();
}
} // namespace

TQuickSheet::TQuickSheet(TComponent* AOwner) : TQuickBorderedControl(AOwner) {
    ControlStyle |= csAcceptsControls | csNoDesignVisible;
    SetBorderStyle(bsDouble);
}

void TQuickSheet::BeforeDestruction() {
    // Done here rather than in a destructor because UnregisterSheet finds the tab data with a
    // dynamic_cast, which needs the object still to be a complete sheet.
    SetSelector(nullptr);
    TQuickBorderedControl::BeforeDestruction();
}

void TQuickSheet::Dispatch(TMessage& M) {
    TQuickBorderedControl::Dispatch(M);
    SheetNotice(this, FSheetTab, M);
}

void TQuickSheet::SetSelector(TQuickSheetSelector* Value) { ChangeSelector(this, FSheetTab, Value); }

void TQuickSheet::SetBtnHint(const String& Value) {
    FSheetTab.BtnHint = Value;
    if (FSheetTab.Tab) FSheetTab.Tab->SetHint(Value);
}

void TQuickSheet::Paint() {
    TQuickControlCanvasEx* c = Canvas();
    if (TDIB* d = c ? c->DIB : nullptr) d->FillRect(d->GetClipRect(), ToPixel(RGBOf(Color())), 256);
    TQuickBorderedControl::Paint();
}

TVectorSheet::TVectorSheet(TComponent* AOwner) : TVectorPanel(AOwner) {
    ControlStyle |= csAcceptsControls | csNoDesignVisible;
    SetBorderStyle(bsDouble);
}

void TVectorSheet::BeforeDestruction() {
    // The callback goes first so that no SlideTick runs on a sheet being taken down.
    RemoveAnimCallbacksOf(this);
    FreeAndNil(FSnapshot);
    SetSelector(nullptr);
    TVectorPanel::BeforeDestruction();
}

void TVectorSheet::Dispatch(TMessage& M) {
    TVectorPanel::Dispatch(M);
    SheetNotice(this, FSheetTab, M);
    if (M.Msg == CM_SHOWINGCHANGED) OnVisibleChanged(this);
}

void TVectorSheet::SetSelector(TQuickSheetSelector* Value) { ChangeSelector(this, FSheetTab, Value); }

void TVectorSheet::SetBtnHint(const String& Value) {
    FSheetTab.BtnHint = Value;
    if (FSheetTab.Tab) FSheetTab.Tab->SetHint(Value);
}

void TVectorSheet::UpdateCaptionRect() { FCaptionRect = TRect{}; }

// Starts the change of visibility, animated or not. The hiding sheet takes a picture of itself,
// and the showing one fades that picture out over its own content while SlideTick moves both.
// Without tsFadeAnim, a high enough animation level and a parent visible on screen, only the
// visibility is switched.
void TVectorSheet::Slide(TQuickCustomControl* Other, Int32 D) {
    const bool show = D == 2 || D == -2;
    TQuickSheetSelector* sel = FSheetTab.Selector;
    const bool run = !InState(csLoading) && sel && (sel->Options() & tsFadeAnim) && FancyAnimations > 1 &&
                     Parent() && Parent()->HandleAllocated() && IsWindowVisible(Parent()->Handle());
    if (!run) {
        SetVisible(show);
        return;
    }
    if (!show) {
        FreeAndNil(FSnapshot);
        // A bitmap needs at least one pixel each way, even if the sheet has no size yet.
        FSnapshot = New<TDIB>(std::max(1, Width()), std::max(1, Height()), 32, false);
        // The ground where the host shows nothing: the parent's background.
        const TPixel ground = ToPixel(static_cast<Cardinal>(GetParentBackColor(this)));
        FSnapshot->FillRect(TRect{0, 0, FSnapshot->Width(), FSnapshot->Height()}, ground, 256);
        // The picture must be taken before SetVisible(false) below, while the sheet still shows
        // its content.
        PaintHostToDIB(this, FSnapshot, 0, 0);
        FSnapshot->ToMemory();
        FSlideDir = D;
        SetVisible(false);
    } else {
        if (auto* o = dynamic_cast<TVectorSheet*>(Other); o && o != this) {
            SetQuickFlags(FQuickFlags | qfForeground);
            FreeAndNil(FSnapshot);
            // Taken over, not shared: the other sheet forgets it.
            FSnapshot = o->FSnapshot;
            o->FSnapshot = nullptr;
            PlaceNextTo(o, true);
        }
        // A slide still under way keeps its position, so a quick change back continues from there
        // instead of jumping to the end.
        if (FSlidePos == 0) FSlidePos = D > 0 ? 1.0f : -1.0f;
        SetVisible(true);
        // Zero marks a showing sheet, whose position runs back to 0; a hiding sheet keeps D here
        // and runs away from 0.
        FSlideDir = 0;
    }
    AddAnimCallback(AnimMethod<&TVectorSheet::SlideTick>(this), true);
}

void TVectorSheet::SlideTick() {
    // The step follows the elapsed time, not the number of ticks: a full slide takes 150 ms, so 15
    // ms moves the position by 0.1.
    const Double step = AnimTimerElapsedMs() / 150.0;
    if (FSlideDir == 0) {
        const Double mag = std::fabs(FSlidePos);
        // Limiting the step to the distance left keeps a late tick from running past 0 to the
        // other side.
        const Double moved = mag - std::min(step, mag);
        FSlidePos = Single(FSlidePos < 0 ? -moved : moved);
        if (std::fabs(FSlidePos) < 1.0 / 256) {
            FSlidePos = 0;
            RemoveAnimCallback(AnimMethod<&TVectorSheet::SlideTick>(this));
            FreeAndNil(FSnapshot);
        }
        // Squaring drops the sign and makes the picture fade fastest at the start: position 1
        // gives 256, 0.5 only 64.
        FSnapshotAlpha = Round(Double(FSlidePos) * FSlidePos * 256);
        InvalidateQuick(this);
    } else {
        FSlidePos = Single(FSlidePos + (FSlideDir > 0 ? step : -step));
        // Just short of 1 the hidden sheet is done. Its position goes back to 0, so the next Slide
        // that shows it starts from the full distance.
        if (std::fabs(FSlidePos) > 0.99609375) {
            FSlidePos = 0;
            RemoveAnimCallback(AnimMethod<&TVectorSheet::SlideTick>(this));
        }
    }
    const Int32 shift = Round(12 * MetricsOf(this)->Scale - 0.49999997);
    const Int32 g = Round(shift * Double(FSlidePos));
    if (g != FContentOffset) {
        Invalidate();
        // Only the difference from the last offset is applied, to the padding and the children
        // alike. Left and right padding change by opposite amounts, so the inner width stays the
        // same, and at offset 0 all differences have cancelled out.
        const Int32 dg = g - FContentOffset;
        Padding()->SetMargins(Padding()->Left() + dg, Padding()->Top(), Padding()->Right() - dg, Padding()->Bottom());
        MoveChildren(this, dg, 0, 21);
    }
    FContentOffset = g;
    // The picture moves against the content: with a shift of 12, an offset of -12 puts it at 0 and
    // an offset of -3 at -9.
    FSnapshotX = shift * (g > 0 ? 1 : g < 0 ? -1 : 0) - g;
}

void TVectorSheet::Paint() {
    TQuickControlCanvasEx* c = Canvas();
    // Passes without the lowest bit paint the panel as usual; a pass with it adds just the fading
    // picture, if there is one left.
    if (!c || !(c->PaintPass & 1)) {
        TVectorPanel::Paint();
        return;
    }
    TDIB* d = c->DIB;
    if (!d || !FSnapshot || FSnapshotAlpha <= 0) return;
    // The clip is saved and put back on both paths, as the canvas bitmap is used beyond this
    // method.
    const TRect clip = d->GetClipRect();
    if (d->IntersectClipRect(TRect{0, 0, Width(), Height()}, 0))
        FSnapshot->DrawAlpha(d, FSnapshotX, 0, TRect{0, 0, FSnapshot->Width(), FSnapshot->Height()}, -FSnapshotAlpha);
    d->SetClipRect(clip, 0);
}
