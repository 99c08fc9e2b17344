/*
 * Lays out, paints and edits the text of a text model inside a scrolling control. A text change
 * goes through TextChanged to Layout, which fills FPositions with one entry per character, sets
 * the scroll ranges and indexes the text by blocks; painting, hit testing and caret placement then
 * read those results. Layout and caret positions are text coordinates, and HPos and VPos are
 * subtracted to get client coordinates. FWorkingMode steers it all: 0 edits and has a caret, 1
 * only selects and copies, 2 does not select by mouse. Font or margin changes have to refresh the
 * line metrics before the next layout.
 */
#include "QuickMemo.h"

#include <algorithm>
#include <cmath>

#include "AllTools.h"
#include "CommonQuickControls_Scroller.h"
#include "DIB.h"
#include "Forms.h"
#include "Graphics.h"
#include "QuickAnimTimer.h"
#include "QuickDispMetrics.h"
#include "QuickPopup.h"
#include "QuickPopupMenu.h"
#include "QuickSysUtils.h"

namespace {
// The invisible system caret of every editor: one pixel of zero bits.
HBITMAP CaretBitmap = nullptr;

// Created on first use and shared from then on. QuickMemoDone sets the handle back to null, so a
// later call makes a new bitmap instead of returning a deleted one.
HBITMAP SharedCaretBitmap() {
    if (!CaretBitmap) {
        // CreateBitmap expects rows aligned to 16 bits, so even one pixel takes a Word. The caret
        // is drawn by inverting the set bits, so zero bits leave the screen unchanged.
        const Word bits[1] = {0};
        CaretBitmap = CreateBitmap(1, 1, 1, 1, bits);
    }
    return CaretBitmap;
}

// Stands for "no limit" as a right or bottom edge. Paint compares against it, because such an edge
// must not move with the scroll position. It is about a quarter of the Int32 range, which leaves
// room for adding offsets.
constexpr Int32 LayoutFar = 0x1FFFFFFF;
constexpr Int32 MemoMenuItems = 15;
} // namespace

// UIFontFile must already hold its value here, since the password character is chosen once from
// it.
void QuickMemoInit() {
    MemoPasswordChar = UIFontFile == L"segoeui" ? wchar_t(0x2605) : L'*';
    SharedCaretBitmap();
}

void TQuickEdit::AfterConstruction() {
    TQuickCustomMemo::AfterConstruction();
    FScrollerSize[0] = FScrollerSize[1] = 0;
}

void QuickMemoDone() {
    if (CaretBitmap) DeleteObject(CaretBitmap);
    CaretBitmap = nullptr;
}

TQuickCustomMemo::TQuickCustomMemo(TComponent* AOwner) : TVectorPanel(AOwner) {}

void TQuickCustomMemo::AfterConstruction() {
    TVectorPanel::AfterConstruction();
    // The font has to exist before UpdateTextFlags at the end, which takes the line metrics from
    // it.
    CreateQuickFont();
    SetNoFlicker(true);
    SetScrollOptions(sbPan);
    SetQuickFlags(QuickFlags() | 0x400);
    SetCursor(crIBeam);
    TabStop = false;
    ClearUndo();
    // Also for the first working mode, which SetEditMode never sees change:
    // else a new editor would not get the zoom gesture.
    ApplyTouchSettings();
    UpdateTextFlags();
}

void TQuickCustomMemo::BeforeDestruction() {
    // The callback is bound to this object, and an editor destroyed while focused may still be
    // registered; the timer would then call into freed memory.
    RemoveAnimCallback(AnimMethod<&TQuickCustomMemo::BlinkTick>(this));
    // The menu is created without an owner, so it is freed here.
    FreeAndNil(FContextMenu);
    TVectorPanel::BeforeDestruction();
}

// ---- properties

void TQuickCustomMemo::SetAccessMode(TQuickMemoAccessMode Value) {
    // Kept apart from the working mode: MenuEdit switches the latter back and forth and looks here
    // to see whether editing may be resumed. The enumeration's values double as working modes.
    FAccessMode = Value;
    SetEditMode(Byte(Value));
}

void TQuickCustomMemo::SetOptions(TQuickMemoOptions Value) {
    if (Value == FOptions) return;
    FOptions = Value;
    UpdateTextFlags();
}

void TQuickCustomMemo::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    UpdateTextFlags();
}

// The top byte of Value is the opacity and the low 24 bits are the colour in the pixel order of
// the DIB, not in TColor order.
void TQuickCustomMemo::SetSelColor(Cardinal Value) {
    FSelColor = Value;
    UpdateFocusRingColor();
    RepaintContent();
}

void TQuickCustomMemo::UpdateFocusRingColor() {
    // Swapped to TColor order so that both colours of the blend agree: 0x3366CC becomes 0xCC6633.
    // The blend also depends on the background, so CM_COLORCHANGED runs this again.
    const Cardinal sel = SwapRedBlue(FSelColor & 0xFFFFFF);
    SetFocusRingColor(TColor(ColorBlend(sel, Cardinal(ColorToRGB(Color())), 160) & 0xFFFFFF));
}

void TQuickCustomMemo::SetMargins(Int32 X, Int32 Y) {
    FMarginX = X;
    FMarginY = Y;
    UpdateTextFlags();
}

// Switches between editing and the read-only modes. Focus is given up first, so the kill-focus
// handling takes the blinking and the system caret down. On the way back to 0 the relayout in
// UpdateTextFlags gives the caret a position again.
void TQuickCustomMemo::SetEditMode(Byte Mode) {
    if (Mode == FWorkingMode) return;
    FWorkingMode = Mode;
    if (Focused()) ReleaseFocus();
    if (Mode == 2) TabStop = false;
    if (Mode != 0) {
        // Must come before the position is cleared, because InvalidateCaret does nothing without
        // one and the old caret would stay on the screen.
        InvalidateCaret();
        FCaretPos[0] = MemoNoCaret;
    }
    SetCursor(Mode < 2 ? crIBeam : crDefault);
    UpdateTextFlags();
    ApplyTouchSettings();
}

void TQuickCustomMemo::ApplyTouchSettings() {
    Touch()->InteractiveGestures = igZoom | igPan;
    // A finger drags the text only where it cannot select.
    Touch()->InteractiveGestureOptions = FWorkingMode == 2 ? TInteractiveGestureOptions(igoPanSingleFingerVertical) : 0u;
    Touch()->SetTabletOptions(toPressAndHold);
}

// ---- layout

void TQuickCustomMemo::UpdateTextFlags() {
    // Rebuilds the flags from alignment, options and working mode. A centred, word-wrapped, filled
    // text in mode 1 gives 0x8002 | 0x800 | 0x6000 = 0xE802, which EngineFlags turns into 0x2802.
    Int32 f = FAlignment == taRightJustify ? 0x8001 : FAlignment == taCenter ? 0x8002 : 0x8000;
    if (FOptions & qmSingleLine) {
        f |= 0x18;
    } else {
        // Word wrapping wins when both wrapping options are set.
        if (FOptions & qmWordBreak) f |= 0x800;
        else if (FOptions & qmCharBreak) f |= 0x400;
        // Filling to the width is left out while editing.
        if ((FOptions & (qmWordBreak | qmCharBreak)) && (FOptions & qmFillWidth) && FWorkingMode != 0) f |= 0x6000;
    }
    if (FWorkingMode == 0) f |= 0x4000000;
    FTextFlags = f;
    // The order counts: Layout uses the line height for its blocks, and scrolling to the caret
    // needs the new positions.
    UpdateLineMetrics();
    Reformat();
    ScrollCaretIntoView();
}

Int32 TQuickCustomMemo::EngineFlags() const {
    // Alignment, wrapping and filling as they are; a single line is centred
    // in its box with line breaks not honoured.
    Int32 e = FTextFlags & 0x3;
    // 0x8000 is present in every FTextFlags value but reaches the engine only for a single line.
    if (FTextFlags & 0x18) e |= 0x18 | 0x8000;
    e |= FTextFlags & 0xC00;
    if (FTextFlags & 0x6000) e |= 0x2000;
    return e;
}

void TQuickCustomMemo::UpdateLineMetrics() {
    FLineHeight = std::max(1, QuickFont()->GetLineSpacing());
    const TDispMetrics* m = GetDispMetrics(this);
    // A twentieth of the line spacing, but at least a fine line: a spacing of 40 gives a caret 2
    // pixels wide.
    FCaretWidth = std::max(Single(FLineHeight) / 20.0f, Single(m ? m->FineLineWidth : 1));
    // In a single-line field the caret and selection span the whole box: a client height of 30
    // with margins of 4 gives 22. This comes after the caret width, which therefore still follows
    // the font and not the height of the field.
    if ((FOptions & qmSingleLine) && HandleAllocated()) FLineHeight = std::max(1, ClientHeight() - 2 * FMarginY);
}

// Computes the font's vertical shift from up to two corrections: half the extra line spacing, and
// a centring on the capitals for multi-line fields. A spacing of 24 for a line height of 20
// contributes 2. When neither applies, YOffset is left as it is.
void TQuickCustomMemo::UpdateYOffset() {
    TQuickFont* f = QuickFont();
    const double H = f->GetLineHeight();
    double C = 0;
    bool applied = false;
    if (f->YSpacing != 1) {
        C = (f->GetLineSpacing() - H) * 0.5;
        applied = true;
    }
    if ((FOptions & qmAutoYOffset) && !(FOptions & qmSingleLine)) {
        C -= (f->GetCapCenterHeight() - H) * 0.5;
        applied = true;
    }
    if (applied) f->YOffset = std::floor(C - 0.5 + 0.5);
}

void TQuickCustomMemo::Reformat() {
    RepaintContent();
    Layout();
}

// Computes the character positions, scroll ranges, block index and caret position for the current
// client size. Without a window there is no client area to fit the text to, so nothing is done.
void TQuickCustomMemo::Layout() {
    if (!HandleAllocated()) return;
    String d;
    GetDisplayText(d, false);
    // The extra entry is for the place after the last character. It keeps back() valid for an
    // empty text, and its Top is the basis of the text height.
    FPositions.assign(d.size() + 1, TMemoCharPos{});
    String e = d;
    // The engine breaks lines at the newline character. The exchange is one for one, so an index
    // means the same character in d, e and FPositions.
    std::replace(e.begin(), e.end(), MemoLineBreak, L'\n');
    const TRect c = GetClientRect();
    const bool single = FOptions & qmSingleLine;
    const bool wrapped = !single && (FOptions & (qmWordBreak | qmCharBreak));
    // Room for the vertical scroll bar, which every multi-line field has.
    const Int32 vScroller = single ? 0 : VScrollerSize();
    // Left, top, right and bottom. Wrapped text keeps a right edge and grows downwards without
    // limit; the other kinds get the opposite below.
    Double box[4] = {Double(FMarginX), Double(FMarginY), Double(c.Right - FMarginX), Double(LayoutFar)};
    if (wrapped) {
        // Keeps 32 pixels for the text even after the second pass takes the scroll bar off. With a
        // margin of 4 and a bar of 12 the edge is at least 48, then 36.
        box[2] = std::max(box[2], box[0] + vScroller + 32);
    } else {
        box[2] = LayoutFar;
        box[3] = c.Bottom - FMarginY;
        // A one-line field aligned right or centred aligns in what shows.
        if (single && FAlignment != taLeftJustify) box[2] = std::max(c.Right - FMarginX, FMarginX + 1);
    }
    Double ext[4];
    Int32 height = 0;
    // The second pass runs only for wrapped text that turned out higher than the client area, and
    // wraps it again beside the scroll bar. At a client width of 200, margins of 4 and a bar of
    // 12, the right edge goes from 196 to 184.
    for (int pass = 0; pass < 2; ++pass) {
        // DrawText gets a copy because it hands the extent back in the same array; the right
        // extent is read below for the horizontal range.
        std::copy(box, box + 4, ext);
        QuickFont()->DrawText(e, FPositions.data(), ext, EngineFlags() | 0x100000);
        double lastTop = FPositions.empty() ? 0.0 : FPositions.back().Top;
        if (FWorkingMode != 0) lastTop = std::min(lastTop, box[3]);
        height = Round(lastTop) + FMarginY;
        if (!(wrapped && height > c.Height() && vScroller > 0 && pass == 0)) break;
        box[2] -= vScroller;
    }
    FLayoutRect = TRect{Round(box[0]), Round(box[1]), SatFromDouble<Int32>(box[2]), SatFromDouble<Int32>(box[3])};
    // UpdateScrollers tests this flag. If setting a range leads there, it must not start another
    // layout inside this one.
    FLayingOut = true;
    // -1 marks a direction that does not scroll. Only unwrapped multi-line text scrolls sideways,
    // and a single-line field gets no vertical range.
    SetScrollMax(0, (!wrapped && !single) ? Round(ext[2] + 0.5) + FMarginX : -1);
    SetScrollMax(1, single ? -1 : height);
    FLayingOut = false;

    // The block index lets Paint draw a slice of a long text instead of all of it. Each entry
    // holds where a block starts, both as a height and as a character index, and the characters to
    // put in front of the slice.
    FBlockCache.clear();
    if (!single && !FPositions.empty()) {
        FBlockStep = std::max(4, 4 * FLineHeight);
        const Single lastTop = FPositions.back().Top;
        const Int32 blocks = std::max(1, Round(lastTop / FBlockStep));
        FBlockCache.resize(std::size_t(blocks));
        wchar_t last[2] = {0, 0};
        Int32 b = 0;
        for (std::size_t i = 0; i < d.size() && b < blocks; ++i) {
            // Rounding starts a block half a step early. With a line height of 20 the step is 80,
            // and rows at 4, 24 and 44 give 0.05, 0.3 and 0.55, so the third row already begins
            // block 1.
            if (Round(FPositions[i].Top / FBlockStep) >= b) {
                TBlockCache& k = FBlockCache[std::size_t(b)];
                k.Y = Round(FPositions[i].Top) - FLayoutRect.Top;
                // One-based; GetVisibleText takes the 1 off again.
                k.Index = Int32(i) + 1;
                k.Prefix.clear();
                // The latest character of each kind seen before the block, so that a slice drawn
                // alone is still preceded by them.
                for (wchar_t g : last)
                    if (g) k.Prefix.push_back(g);
                ++b;
            }
            // Done after the block test, so that a block's own first character, which is part of
            // the slice, is not in its prefix as well.
            if (const Int32 kind = GlyphFontKind(d[i])) last[kind - 1] = d[i];
        }
        // Drops the blocks for which no character was found, but keeps at least one entry.
        FBlockCache.resize(std::size_t(std::max(b, 1)));
    }
    UpdateCaretPos();
}

Int32 TQuickCustomMemo::PosFromPoint(Int32 X, Int32 Y) const {
    // The inherited search works in text coordinates, so the scroll offsets are added: with VPos
    // at 100, a click at Y 20 searches at 120.
    return TQuickMemoText::PosFromPoint(Single(X + HPos()), Single(Y + VPos()));
}

// Returns the part of the display text needed for the band from Top to Bottom, both in text
// coordinates, and adds the height at which that part starts to Y. Without a block index, as in a
// single-line field, the whole text is returned and Y stays unchanged.
String TQuickCustomMemo::GetVisibleText(Int32 Top, Int32 Bottom, Int32& Y) {
    String d;
    GetDisplayText(d, true);
    if (FBlockCache.empty()) return d;
    const Int32 blocks = Int32(FBlockCache.size());
    // One line of slack above. For a step of 80, a line height of 20 and a band from 200 to 300, K
    // is Round(180 / 80) = 2. A negative K means starting at the beginning of the text.
    const Int32 K = std::min(blocks - 1, Round(Double(Top - FLineHeight) / FBlockStep));
    std::size_t start = 0;
    String prefix;
    if (K >= 0) {
        Y += FBlockCache[std::size_t(K)].Y;
        start = std::min(std::size_t(FBlockCache[std::size_t(K)].Index - 1), d.size());
        prefix = FBlockCache[std::size_t(K)].Prefix;
    }
    std::size_t end = d.size();
    // One line of slack below and one block more: in the same example Round(320 / 80) + 1 = 5, so
    // the slice ends before block 5. Past the last block it runs to the end of the text.
    const Int32 E = Round(Double(Bottom + FLineHeight) / FBlockStep) + 1;
    if (E >= 0 && E < blocks) end = std::clamp(std::size_t(FBlockCache[std::size_t(E)].Index - 1), start, d.size());
    return prefix + d.substr(start, end - start);
}

// ---- scrolling

void TQuickCustomMemo::ScrollerChanged(TObject* Sender) {
    TVectorPanel::ScrollerChanged(Sender);
    // The faded margin rows stay where they are while the text moves.
    if (FOptions & qmVFadeOut) RepaintContent();
    // The system caret is placed in client coordinates, so it has to be set again whenever the
    // text moves under it.
    if (Focused() && FSystemCaretShown && FCaretPos[0] != MemoNoCaret)
        SetCaretPos(Round(FCaretPos[0]) - HPos(), Round(FCaretPos[1]) - VPos());
}

void TQuickCustomMemo::UpdateScrollers() {
    TVectorPanel::UpdateScrollers();
    if (TQuickScrollBoxScroller* v = Scroller(1)) {
        v->SetLineSize(FLineHeight);
        v->SetPageSize(8 * FLineHeight);
    }
    // A call from within Layout ends here. Otherwise the space left for the text may have changed,
    // so it is measured and laid out again.
    if (FLayingOut) return;
    UpdateLineMetrics();
    Reformat();
}

// ---- caret

void TQuickCustomMemo::ScrollCaretIntoView() {
    Single x = FCaretPos[0], y = FCaretPos[1];
    // Outside the editing mode FCaretPos holds no position, so the place is looked up from the
    // caret index.
    if (FWorkingMode != 0) {
        const TMemoCharPos p = CharPos(FStrings.Caret);
        x = p.Left;
        y = p.Top;
    }
    if (x == MemoNoCaret) return;
    // The margins are included so that the first and last rows scroll fully to the edge. With a
    // line height of 20, margins of 4 and the caret at 4, 4 the rectangle is 0, 0, 18, 28.
    ScrollIntoView(TRect{Round(x) - FMarginX, Round(y) - FMarginY, Round(x) + FLineHeight / 2 + FMarginX,
                             Round(y) + FLineHeight + FMarginY});
}

void TQuickCustomMemo::UpdateCaretPos() {
    if (FWorkingMode != 0) return;
    const TMemoCharPos p = CharPos(FStrings.Caret);
    SetCaretXY(Single(Round(p.Left)), p.Top);
}

// Moves the drawn caret and, while focused, the system caret with it. The old and the new place
// are both invalidated. It also overwrites FDesiredX, so KeyDown restores that value after a
// vertical move.
void TQuickCustomMemo::SetCaretXY(Single X, Single Y) {
    if (FWorkingMode != 0 || (X == FCaretPos[0] && Y == FCaretPos[1])) return;
    InvalidateCaret();
    FCaretPos[0] = X;
    FCaretPos[1] = Y;
    if (Focused() && FSystemCaret) {
        if (X == MemoNoCaret) {
            HideSystemCaret();
        } else {
            SetCaretPos(Round(X) - HPos(), Round(Y) - VPos());
            // ShowCaret and HideCaret calls add up, so the flag makes sure that each show is
            // matched by one hide.
            if (!FSystemCaretShown) {
                ShowCaret(Handle());
                FSystemCaretShown = true;
            }
        }
    }
    FDesiredX = X;
    InvalidateCaret();
}

void TQuickCustomMemo::InvalidateCaret() {
    if (FCaretPos[0] == MemoNoCaret || !HandleAllocated()) return;
    const Single x = FCaretPos[0], y = FCaretPos[1];
    // Widened by just under half a pixel on each side, so that fractional positions are covered
    // and whole ones gain no extra column. At x 10.3 and width 1.5 this gives 10 to 12; at x 10
    // and width 2 it is also 10 to 12.
    TRect r{Round(x - 0.49999997) - HPos(), Round(y) - VPos(), Round(x + FCaretWidth + 0.49999997) - HPos(),
            Round(y) + FLineHeight - VPos()};
    InvalidateQuickRect(this, r);
}

// Starts the blink cycle anew after typing or moving, and applies the level at once instead of
// waiting for the next tick.
void TQuickCustomMemo::ResetBlink() {
    FBlinkStart = AnimTimerNowMs();
    if (FBlinking) BlinkTick();
}

void TQuickCustomMemo::BlinkTick() {
    // The difference is taken as an unsigned 32-bit number, so it survives a wrap of the counter:
    // from 0xFFFFFFF0 to 0x10 is 32 ms.
    const Int32 level = MemoBlinkLevel(Int64(Cardinal(AnimTimerNowMs() - FBlinkStart)));
    // Ticks come far more often than the caret changes, so only a new level causes a repaint.
    if (level == FBlinkLevel) return;
    FBlinkLevel = level;
    InvalidateCaret();
}

void TQuickCustomMemo::CreateCaretNow() {
    // Mode 2 gets no system caret. Mode 1 gets one, but it stays hidden because there is no caret
    // position.
    if (FWorkingMode > 1 || !HandleAllocated()) return;
    FSystemCaret = CreateCaret(Handle(), SharedCaretBitmap(), 0, 0) != 0;
    FSystemCaretShown = false;
    if (FSystemCaret && FCaretPos[0] != MemoNoCaret) {
        SetCaretPos(Round(FCaretPos[0]) - HPos(), Round(FCaretPos[1]) - VPos());
        ShowCaret(Handle());
        FSystemCaretShown = true;
    }
}

void TQuickCustomMemo::HideSystemCaret() {
    if (FSystemCaretShown && HandleAllocated()) HideCaret(Handle());
    FSystemCaretShown = false;
}

void TQuickCustomMemo::WMSetFocus(TMessage& Message) {
    TVectorPanel::Dispatch(Message);
    FBlinkStart = AnimTimerNowMs();
    // The selection is painted more strongly with the focus, so gaining or losing it repaints the
    // whole content and not just the caret.
    RepaintContent();
    CreateCaretNow();
    FBlinking = true;
    AddAnimCallback(AnimMethod<&TQuickCustomMemo::BlinkTick>(this), true);
}

void TQuickCustomMemo::WMKillFocus(TMessage& Message) {
    TVectorPanel::Dispatch(Message);
    FBlinking = false;
    RemoveAnimCallback(AnimMethod<&TQuickCustomMemo::BlinkTick>(this));
    // Level 0 keeps Paint from drawing the caret while the field has no focus.
    FBlinkLevel = 0;
    RepaintContent();
    HideSystemCaret();
    // The system has one caret per message queue, so it is given back when the focus leaves.
    if (FSystemCaret) DestroyCaret();
    FSystemCaret = false;
}

// ---- model hooks

void TQuickCustomMemo::TextChanged() {
    // Laid out first, so that a handler of OnChange finds positions that fit the new text.
    Reformat();
    OnChange(this);
}

void TQuickCustomMemo::CaretEdited() {
    // The edit may have left the index beyond the text, and the position is looked up by index
    // next.
    ClampCaret();
    UpdateCaretPos();
    ResetBlink();
    ScrollCaretIntoView();
}

void TQuickCustomMemo::SelectionChanged() { RepaintContent(); }

void TQuickCustomMemo::SetClipboardText(const String& S) {
    try {
        Clipboard()->SetAsText(S);
    } catch (const Exception&) {
        // Another program holds the clipboard: nothing is copied.
    }
}

String TQuickCustomMemo::GetClipboardText() {
    try {
        return Clipboard()->AsText();
    } catch (const Exception&) {
        // When the clipboard cannot be opened or read, the caller sees an empty text.
        return String();
    }
}

void TQuickCustomMemo::AdjustDisplayText(String& S) { OnGetDisplayText(this, S); }

void TQuickCustomMemo::RepaintContent() {
    if (HandleAllocated()) InvalidateQuick(this);
}

// ---- painting

void TQuickCustomMemo::Paint() {
    // Paints in layers: background, selection, text, caret, and finally the faded margins over all
    // of them. Positions become client coordinates by subtracting sx and sy. The clip is narrowed
    // to the content and put back on each way out after that.
    TDIB* D = Canvas() ? Canvas()->DIB : nullptr;
    if (!D) return;
    TVectorPanel::Paint();
    TRect content;
    GetContentRect(content);
    const TRect savedClip = D->GetClipRect();
    if (!D->IntersectClipRect(content, 0)) {
        D->SetClipRect(savedClip, 0);
        return;
    }
    const TRect clip = D->GetClipRect();
    if (Style() == psPaintBg) D->FillRect(clip, 0xFF000000u | SwapRedBlue(Cardinal(ColorToRGB(Color())) & 0xFFFFFF), 256);
    const Single sx = Single(HPos()), sy = Single(VPos());

    // Selection, row by row.
    if (HasSelection() && !FPositions.empty()) {
        // An alpha of 0xFF gives 256, full strength. The read-only modes use two thirds of it,
        // 170, and an editor without focus one third, 85.
        Int32 opacity = Int32(FSelColor >> 24) + 1;
        if (FWorkingMode != 0) opacity = opacity * 2 / 3;
        else if (!Focused()) opacity /= 3;
        const TPixel sel = 0xFF000000u | (FSelColor & 0xFFFFFF);
        Int32 lo, hi;
        GetSelRange(lo, hi);
        const Int32 n = Int32(FPositions.size());
        Int32 i = lo;
        // Each turn handles one row: i is its first selected character and j its last, found by
        // their equal Top. The entry after the last character is not selected itself.
        while (i < hi && i < n - 1) {
            const TMemoCharPos& first = FPositions[std::size_t(i)];
            Int32 j = i;
            while (j + 1 < hi && j + 1 < n && FPositions[std::size_t(j + 1)].Top == first.Top) ++j;
            Single right, bottom = first.Top + FLineHeight;
            const TMemoCharPos& next = FPositions[std::size_t(std::min(j + 1, n - 1))];
            // If the row goes on after the selection, the bar ends where the next character
            // begins. Otherwise it ends at the last character and reaches down to the next row, so
            // that the bars of neighbouring rows touch.
            if (j + 1 < n && next.Top == first.Top) {
                right = next.Left;
            } else {
                right = FPositions[std::size_t(j)].Right;
                if (j + 1 < n) bottom = next.Top;
            }
            // A row whose selected part has no width is skipped.
            if (right > first.Left)
                D->FillRectF(first.Left - sx, first.Top - sy, right - sx, bottom - sy, sel, opacity, 0);
            i = j + 1;
        }
    }

    // Text: the band of rows the clip needs.
    Int32 y = 0;
    // The clip is turned into text coordinates, and y receives the height at which the returned
    // slice starts, which moves the text rectangle down below.
    String t = GetVisibleText(clip.Top + VPos(), clip.Bottom + VPos(), y);
    std::replace(t.begin(), t.end(), MemoLineBreak, L'\n');
    TRect lr{FLayoutRect.Left - HPos(), FLayoutRect.Top - VPos() + y, FLayoutRect.Right, FLayoutRect.Bottom};
    // Only real edges move with the text; an unlimited one stays as it is.
    if (lr.Right < LayoutFar) lr.Right -= HPos();
    if (lr.Bottom < LayoutFar) lr.Bottom -= VPos();
    D->TextRectQF(QuickFont(), t, lr, EngineFlags(), QuickFont()->GetColorARGB(), 272);

    // Caret.
    if (FBlinkLevel > 0 && FCaretPos[0] != MemoNoCaret)
        D->FillRectF(FCaretPos[0] - sx, FCaretPos[1] - sy, FCaretPos[0] + FCaretWidth - sx,
                     FCaretPos[1] + FLineHeight - sy, QuickFont()->GetColorARGB(), FBlinkLevel, 0);
    D->SetClipRect(savedClip, 0);

    // The rows of the vertical margins fade into the background.
    if ((FOptions & qmVFadeOut) && FMarginY > 0) {
        const TPixel bg = 0xFF000000u | SwapRedBlue(EffectiveBackColor() & 0xFFFFFF);
        const Int32 M = FMarginY;
        for (Int32 r = 0; r < M; ++r) {
            // Strongest at the outer edge: with a margin of 4 the opacities are 205, 154, 102 and
            // 51 going inwards. The bottom margin mirrors the top.
            const Int32 op = 256 - Round(Double(r + 1) * 256 / (M + 1));
            D->FillRect(TRect{content.Left, content.Top + r, content.Right, content.Top + r + 1}, bg, op);
            D->FillRect(TRect{content.Left, content.Bottom - 1 - r, content.Right, content.Bottom - r}, bg, op);
        }
    }
}

void TQuickCustomMemo::Resize() {
    TVectorPanel::Resize();
    // The line height of a single-line field follows the client height, so it is renewed before
    // the layout.
    UpdateLineMetrics();
    Layout();
}

void TQuickCustomMemo::Loaded() {
    TVectorPanel::Loaded();
    // The font's spacing and the options may come from the loaded form, so the shift is computed
    // once loading is done.
    UpdateYOffset();
}

void TQuickCustomMemo::ChangeScale(Int32 M, Int32 D) {
    if (D != 0 && M != D) {
        // The 64-bit product cannot overflow, and the result is cut to whole pixels: 5 at 120 / 96
        // becomes 6. The margins change before the inherited scaling, so that a layout it sets off
        // uses the new ones.
        FMarginX = Int32(Int64(FMarginX) * M / D);
        FMarginY = Int32(Int64(FMarginY) * M / D);
    }
    TVectorPanel::ChangeScale(M, D);
}

// ---- keys

void TQuickCustomMemo::KeyDown(Word& Key, TShiftState Shift) {
    const bool shift = Shift & ssShift, ctrl = Shift & ssCtrl, alt = Shift & ssAlt;
    // Menu shortcuts come before the editing keys. Ctrl with Alt is left out because AltGr arrives
    // that way and has to type characters.
    if (ctrl && !alt && RunShortCut(Key, Shift)) {
        Key = 0;
        return;
    }
    bool isMove = true;
    TMemoCaretMove move = TMemoCaretMove::Left;
    switch (Key) {
    case VK_BACK:
    case VK_DELETE:
        DeleteKey(Key == VK_DELETE, ctrl);
        Key = 0;
        isMove = false;
        ResetBlink();
        break;
    case VK_TAB:
        // Reaches here only for a field that takes the Tab key.
        if ((FOptions & qmUseTab) && !shift && !alt) {
            InsertChar(L'\t');
            Key = 0;
        }
        isMove = false;
        break;
    case VK_RETURN:
        // A single-line field leaves the key alone here; CMDialogKey deals with Return there.
        if (!(FOptions & qmSingleLine)) {
            InsertChar(MemoLineBreak);
            Key = 0;
        }
        isMove = false;
        break;
    case VK_SPACE:
        // Inserted here because KeyPress drops the space. Shift gives the narrow six-per-em space
        // and Ctrl the en quad.
        InsertChar(shift ? wchar_t(0x2006) : ctrl ? wchar_t(0x2000) : L' ');
        Key = 0;
        isMove = false;
        break;
    case VK_UP: move = TMemoCaretMove::Up; break;
    case VK_DOWN: move = TMemoCaretMove::Down; break;
    case VK_PRIOR: move = TMemoCaretMove::PageUp; break;
    case VK_NEXT: move = TMemoCaretMove::PageDown; break;
    case VK_HOME: move = TMemoCaretMove::Home; break;
    case VK_END: move = TMemoCaretMove::End; break;
    case VK_LEFT: move = TMemoCaretMove::Left; break;
    case VK_RIGHT: move = TMemoCaretMove::Right; break;
    default: isMove = false;
    }
    const bool vertical = move == TMemoCaretMove::Up || move == TMemoCaretMove::Down ||
                          move == TMemoCaretMove::PageUp || move == TMemoCaretMove::PageDown;
    // Up, Down and paging mean nothing in a single line, so the key goes on to the inherited
    // handling unchanged.
    if (isMove && !(vertical && (FOptions & qmSingleLine))) {
        // Saved because SetCaretXY replaces it. Going down from x 120 through a row that ends at
        // 40 thus comes back to 120 on the next long row.
        const Single desired = FDesiredX;
        // The last argument is the number of rows in a page: a height of 300 with rows of 20 gives
        // 15, and never less than 1.
        MoveCaret(move, shift, ctrl, std::max(1, ClientHeight() / FLineHeight));
        if (FWorkingMode == 0) {
            const TMemoCharPos p = CharPos(FStrings.Caret);
            SetCaretXY(Single(Round(p.Left)), p.Top);
            if (vertical) FDesiredX = desired;
        }
        Key = 0;
        ResetBlink();
        ScrollCaretIntoView();
    }
    TVectorPanel::KeyDown(Key, Shift);
}

void TQuickCustomMemo::KeyPress(wchar_t& Key) {
    TVectorPanel::KeyPress(Key);
    const wchar_t c = Key;
    // Space, Tab, Return and Backspace were dealt with in KeyDown, and 127 is what Ctrl+Backspace
    // sends; inserting them here would put them into the text.
    if (c <= 32 || c == 127) return;
    // Cleared before the numerical test, so a rejected character is used up as well.
    Key = 0;
    if ((FOptions & qmNumerical) && !IsMemoNumericalChar(c)) return;
    InsertChar(c);
}

void TQuickCustomMemo::CMDialogKey(TMessage& Message) {
    // A result of 1 stops the key here; while it stays 0, Dispatch passes the message to the
    // inherited handling.
    if (!Focused()) return;
    if (Message.WParam == VK_ESCAPE && !(FOptions & qmNoUnfocus)) {
        ReleaseFocus();
        Message.Result = 1;
    } else if (Message.WParam == VK_RETURN && (FOptions & qmSingleLine) && !(FOptions & qmNoUnfocus)) {
        if (FOptions & qmNoUnfocusOnAccept) {
            // The entry counts as accepted although the focus stays, so OnExit is called directly.
            OnExit(this);
        } else {
            // As Tab: the form moves the focus on.
            if (TCustomForm* f = GetParentForm(this)) f->Perform(CM_DIALOGKEY, VK_TAB, 0);
            // Still focused means that Tab found no other control to go to, so the focus is simply
            // given up.
            if (Focused()) ReleaseFocus();
        }
        Message.Result = 1;
    }
}

void TQuickCustomMemo::WMAppCommand(TMessage& Message) {
    switch (GET_APPCOMMAND_LPARAM(Message.LParam)) {
    case APPCOMMAND_UNDO:
    case APPCOMMAND_REDO: MenuUndo(this); break;
    case APPCOMMAND_COPY: MenuCopy(this); break;
    case APPCOMMAND_CUT: MenuCut(this); break;
    case APPCOMMAND_PASTE: MenuPaste(this); break;
    default: TVectorPanel::Dispatch(Message); return;
    }
    Message.Result = 1;
}

// ---- mouse

void TQuickCustomMemo::MouseDown(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    TVectorPanel::MouseDown(Button, Shift, X, Y);
    if ((Button == mbLeft || Button == mbRight) && FWorkingMode == 0 && !Focused()) {
        SetFocus();
        // The click that brings the focus keeps an existing selection, so that it can be copied or
        // used from the context menu.
        if (HasSelection()) return;
    }
    if (Button != mbLeft || FWorkingMode > 1) return;
    FDragMode = 1;
    Int32 index = PosFromPoint(X, Y);
    if (Shift & ssShift) {
        // Shift extends the present selection; without one it starts at the caret.
        if (!HasSelection()) FStrings.SelStart = FStrings.Caret;
        FStrings.SelEnd = index;
    } else {
        // The drag mode is 1 for characters, 2 for words after a double click and 3 for lines with
        // Ctrl. MouseMove goes on in the same unit.
        if (Shift & ssCtrl) FDragMode = 3;
        else if (Shift & ssDouble) FDragMode = 2;
        FStrings.SelStart = index;
        FStrings.SelEnd = index;
        if (FDragMode > 1) {
            const bool lines = FDragMode == 3;
            if (lines) WordBoundary(FStrings.SelStart, -1, true);
            else FStrings.SelStart = WordStartAt(index);
            WordBoundary(FStrings.SelEnd, +1, lines);
            index = FStrings.SelEnd;
            // Remembers the first word or line, so that it stays selected whichever way the mouse
            // is dragged.
            FSelAnchors[0] = FStrings.SelStart;
            FSelAnchors[1] = FStrings.SelEnd;
        }
    }
    RepaintContent();
    FStrings.Caret = index;
    UpdateCaretPos();
    ResetBlink();
    ScrollCaretIntoView();
}

// In "one two", index 5 gives 4, and so does index 4. Only between words or at the end of the text
// does the search go back through WordBoundary.
Int32 TQuickCustomMemo::WordStartAt(Int32 Index) const {
    // The start of the word the index lies in (or at), not of the word before.
    Int32 i = std::clamp(Index, 0, Int32(FStrings.Text.size()));
    if (i < Int32(FStrings.Text.size()) && IsMemoWordChar(FStrings.Text[std::size_t(i)])) {
        while (i > 0 && IsMemoWordChar(FStrings.Text[std::size_t(i - 1)])) --i;
        return i;
    }
    WordBoundary(i, -1, false);
    return i;
}

void TQuickCustomMemo::MouseMove(TShiftState Shift, Int32 X, Int32 Y) {
    TVectorPanel::MouseMove(Shift, X, Y);
    if (FDragMode == 0) return;
    Int32 index = PosFromPoint(X, Y);
    // Most moves stay on the same character, and then nothing needs painting.
    if (index == FStrings.Caret) return;
    if (FDragMode > 1) {
        const bool lines = FDragMode == 3;
        if (index < FSelAnchors[0]) {
            if (lines) WordBoundary(index, -1, true);
            else index = WordStartAt(index);
            // Dragging before the anchor turns the selection round: with anchors 4 and 7 and the
            // mouse in a word that starts at 0, it runs from 7 to 0 and the first word stays in.
            // Readers get the ordered range from GetSelRange.
            FStrings.SelStart = FSelAnchors[1];
        } else {
            WordBoundary(index, +1, lines);
            FStrings.SelStart = FSelAnchors[0];
        }
    }
    FStrings.Caret = index;
    FStrings.SelEnd = index;
    RepaintContent();
    UpdateCaretPos();
    ScrollCaretIntoView();
}

void TQuickCustomMemo::MouseUp(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    TVectorPanel::MouseUp(Button, Shift, X, Y);
    FDragMode = 0;
}

bool TQuickCustomMemo::DoMouseWheel(TShiftState Shift, Int32 WheelDelta, TPoint MousePos) {
    if (Shift & ssCtrl) {
        const TDispMetrics* m = GetDispMetrics(this);
        const Int32 step = m ? m->FineLineWidth : 1;
        TPoint p = ScreenToClient(MousePos);
        p.Y += FLineHeight / 2;
        // One step per wheel message whatever the size of the delta; only its sign counts.
        Zoom((WheelDelta > 0 ? 1 : WheelDelta < 0 ? -1 : 0) * step, p);
        if (HandleAllocated()) UpdateWindow(Handle());
        return true;
    }
    return TVectorPanel::DoMouseWheel(Shift, WheelDelta, MousePos);
}

void TQuickCustomMemo::DoGesture(const TGestureEventInfo& E, bool& Handled) {
    switch (E.GestureID) {
    case igiZoom:
        if (E.Flags & gfBegin) {
            // The base is the finger distance per pixel of font height. A distance of 200 at
            // height 20 gives 10, so spreading to 300 asks for height 30. The lower limits rule
            // out a division by zero.
            FZoomBase = Single(std::max(E.Distance, 1)) / std::max(QuickFont()->GetHeight(), 1.0f);
        } else {
            const Double h = std::fabs(Double(E.Distance) / FZoomBase);
            // Adding 10000 tells Zoom that this is a height and not a change of height.
            Zoom(10000 + std::max(0, Round(std::min(h, 1e6))), E.Location);
        }
        Handled = true;
        break;
    case igiPan:
        if (E.Flags & gfBegin) {
            // Keeps the text under the finger: starting with VPos 100 and the finger at 50 stores
            // 150, and moving it to 30 scrolls to 120.
            FPanStart = VPos() + E.Location.Y;
        } else {
            SetScrollerPosition(1, FPanStart - E.Location.Y, spSmooth | spTrackSpeed);
            if (E.Flags & gfEnd)
                if (TQuickScrollBoxScroller* v = Scroller(1)) v->KnobReleased();
        }
        Handled = true;
        break;
    default: break;
    }
}

void TQuickCustomMemo::WMGesture(TMessage& Message) {
    // The system's gesture record, read through the late-bound functions;
    // a gesture this editor does not take goes to the default handling,
    // which closes the record.
    const TQuickTouchFunctions& f = BindQuickTouchFunctions();
    const auto h = reinterpret_cast<HGESTUREINFO>(Message.LParam);
    GESTUREINFO gi{};
    // The system checks this size and refuses the call if it is not set.
    gi.cbSize = sizeof gi;
    if (!f.GetGestureInfo || !f.GetGestureInfo(h, &gi)) {
        TVectorPanel::Dispatch(Message);
        return;
    }
    TGestureEventInfo e;
    // The library numbers the gestures as the system does, plus 256.
    e.GestureID = TGestureID(256 + gi.dwID);
    e.Flags = TInteractiveGestureFlags(gi.dwFlags & (GF_BEGIN | GF_INERTIA | GF_END));
    e.Location = ScreenToClient(TPoint{gi.ptsLocation.x, gi.ptsLocation.y});
    // For a zoom, the low half of the argument is the distance between the fingers.
    e.Distance = Int32(Cardinal(gi.ullArguments & 0xFFFFFFFFu));
    bool handled = false;
    DoGesture(e, handled);
    if (!handled) {
        TVectorPanel::Dispatch(Message);
        return;
    }
    // A handled gesture does not reach the default handling, so its record has to be closed here.
    if (f.CloseGestureInfoHandle) f.CloseGestureInfoHandle(h);
    Message.Result = 0;
}

// Changes the font height and keeps the row under Point in place. An Amount above 9999 is a new
// height plus 10000, anything else a change in pixels: 10024 sets 24, and -1 at 24 gives 23.
void TQuickCustomMemo::Zoom(Int32 Amount, TPoint Point) {
    if (FOptions & (qmSingleLine | qmNoZoom)) return;
    // Taken before the font changes, since the same point lies on another character afterwards.
    const Int32 index = PosFromPoint(Point.X, Point.Y);
    const TDispMetrics* m = GetDispMetrics(this);
    const Int32 top = m ? m->ScaleInt(32) : 32;
    Int32 h = Amount > 9999 ? Amount - 10000 : Round(QuickFont()->GetHeight()) + Amount;
    // From 8 up to 32 scaled for the display; the inner maximum keeps the two limits in order.
    h = std::clamp(h, 8, std::max(8, top));
    QuickFont()->SetHeight(Single(h));
    UpdateYOffset();
    UpdateLineMetrics();
    Layout();
    // The scroll position that puts the row back at the point: a row now at 300 with the point at
    // 120 needs 180.
    const Int32 v = Round(CharPos(index).Top) - Point.Y;
    // A smooth scroll still running would otherwise move the text away from the position set next.
    StopScrollerSmoothing();
    SetScrollerPosition(1, std::clamp(v, 0, std::max(0, VMax())), 0);
    RepaintContent();
    UpdateCaretPos();
}

// ---- context menu

TPopupMenu* TQuickCustomMemo::GetContextMenu() {
    // Built once, when the menu or a shortcut is first needed. UpdateContextMenu refreshes its
    // items before each use.
    if (FContextMenu) return FContextMenu;
    FContextMenu = New<TQuickPopupMenu>(nullptr);
    FContextMenu->OnPopup = TNotifyEvent(this, &TQuickCustomMemo::UpdateContextMenu);
    struct TRow {
        const wchar_t* Caption;
        TShortCut Key;
        void (TQuickCustomMemo::*Action)(TObject*);
    };
    // A row's place is also its item index, which the lines below and UpdateContextMenu use as
    // plain numbers; inserting a row means changing those as well.
    const TRow rows[MemoMenuItems] = {
        {L"Undo", TShortCut(scCtrl | 'Z'), &TQuickCustomMemo::MenuUndo},
        {L"-", 0, nullptr},
        {L"Cut", TShortCut(scCtrl | 'X'), &TQuickCustomMemo::MenuCut},
        {L"Copy", TShortCut(scCtrl | 'C'), &TQuickCustomMemo::MenuCopy},
        {L"Paste", TShortCut(scCtrl | 'V'), &TQuickCustomMemo::MenuPaste},
        {L"Clear", TShortCut(scCtrl | VK_DELETE), &TQuickCustomMemo::MenuClear},
        {L"-", 0, nullptr},
        {L"Select all", TShortCut(scCtrl | 'A'), &TQuickCustomMemo::MenuSelectAll},
        {L"-", 0, nullptr},
        {L"Character map", TShortCut(scCtrl | 'M'), &TQuickCustomMemo::MenuCharMap},
        {L"-", 0, nullptr},
        {L"Edit", TShortCut(scCtrl | 'E'), &TQuickCustomMemo::MenuEdit},
        {L"-View", 0, nullptr},
        {L"Zoom in", TShortCut(scCtrl | VK_UP), &TQuickCustomMemo::MenuZoom},
        {L"Zoom out", TShortCut(scCtrl | VK_DOWN), &TQuickCustomMemo::MenuZoom},
    };
    for (const TRow& r : rows) {
        TMenuItem* it = AddQuickMenuItem(FContextMenu->Items(), -1, r.Caption,
                                         r.Action ? TNotifyEvent(this, r.Action) : TNotifyEvent());
        it->ShortCut = r.Key;
    }
    FContextMenu->Items()->Items(11)->AutoCheck = true;
    // MenuZoom turns the tag into a direction with 2 * Tag - 1, so 1 enlarges and 0 shrinks.
    FContextMenu->Items()->Items(13)->Tag = 1;
    FContextMenu->Items()->Items(14)->Tag = 0;
    return FContextMenu;
}

// Sets what is enabled and visible for the present state. RunShortCut calls it too, so the
// keyboard follows the same conditions as the menu.
void TQuickCustomMemo::UpdateContextMenu(TObject*) {
    TMenuItem* m = GetContextMenu()->Items();
    const bool edit = FWorkingMode == 0, sel = HasSelection(), password = FOptions & qmPassword;
    bool clip = false;
    try {
        // Opening the clipboard can fail while another program holds it; Paste is then disabled.
        clip = Clipboard()->HasFormat(CF_TEXT);
    } catch (const Exception&) {
    }
    m->Items(0)->Enabled = CanUndo() && edit;
    m->Items(2)->Enabled = sel && edit && !password;
    // Cut, Copy and Clear stay off for a password field.
    m->Items(3)->Enabled = sel && !password;
    m->Items(4)->Enabled = clip && edit;
    m->Items(5)->Enabled = m->Items(2)->Enabled;
    m->Items(9)->SetVisible(edit);
    m->Items(11)->SetVisible(FAccessMode == TQuickMemoAccessMode::qmFull && !(FOptions & qmSingleLine));
    m->Items(11)->SetChecked(edit);
    const bool zoom = !(FOptions & (qmSingleLine | qmNoZoom));
    m->Items(13)->SetVisible(zoom);
    m->Items(14)->SetVisible(zoom);
}

// Looks for an enabled, visible item with exactly this key and these modifiers, so Ctrl+Shift+Z
// does not run Undo. Returns false if there is none, and KeyDown goes on with the key.
bool TQuickCustomMemo::RunShortCut(Word Key, TShiftState Shift) {
    TShortCut sc = TShortCut(Key);
    if (Shift & ssCtrl) sc |= scCtrl;
    if (Shift & ssShift) sc |= scShift;
    TPopupMenu* menu = GetContextMenu();
    UpdateContextMenu(menu);
    for (Int32 i = 0; i < menu->Items()->Count(); ++i) {
        TMenuItem* it = menu->Items()->Items(i);
        // A disabled item leaves the key to the editing keys.
        if (it->ShortCut != sc || !it->Enabled || !it->Visible()) continue;
        it->Click();
        return true;
    }
    return false;
}

void TQuickCustomMemo::MenuUndo(TObject*) {
    // The handlers test the mode themselves, because window messages and application commands call
    // them without going through the menu's enabled state.
    if (FWorkingMode == 0) Undo();
}

void TQuickCustomMemo::MenuCut(TObject*) {
    if (FOptions & qmPassword) return;
    if (FWorkingMode == 0) CutSelection(true);
    else if (FWorkingMode == 1) CopyToClipboard();
}

void TQuickCustomMemo::MenuCopy(TObject*) {
    if (!(FOptions & qmPassword) && FWorkingMode <= 1) CopyToClipboard();
}

void TQuickCustomMemo::MenuPaste(TObject*) {
    if (FWorkingMode == 0) PasteFromClipboard();
}

void TQuickCustomMemo::MenuClear(TObject*) {
    if (FWorkingMode == 0) CutSelection(false);
}

void TQuickCustomMemo::MenuSelectAll(TObject*) {
    if (FWorkingMode <= 1) SelectAll();
}

void TQuickCustomMemo::MenuCharMap(TObject*) {
    // Where the system has no character map program nothing happens.
    using TShellExecute = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
    if (auto run = ShellEntry<TShellExecute>("ShellExecuteW")) run(nullptr, nullptr, L"charmap", nullptr, nullptr, SW_SHOWNORMAL);
}

void TQuickCustomMemo::MenuEdit(TObject*) {
    if (FWorkingMode == 0) {
        // Changes the working mode only. The access mode keeps its value, which is what allows the
        // way back below.
        SetEditMode(1);
    } else if (FWorkingMode == 1 && FAccessMode == TQuickMemoAccessMode::qmFull) {
        SetEditMode(0);
        // The mode change gave up the focus, so it is taken again for typing.
        SetFocus();
    }
}

void TQuickCustomMemo::MenuZoom(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    // A sender that is not a menu item counts as zooming in.
    const Int32 tag = item ? Int32(item->Tag) : 1;
    const TMemoCharPos p = CharPos(FStrings.Caret);
    // Zooms around the caret's row, given in client coordinates as Zoom expects.
    Zoom(2 * tag - 1, TPoint{std::max(0, Round(p.Left)) - HPos(), Round(p.Top) - VPos()});
}

// ---- messages

void TQuickCustomMemo::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_SETFOCUS: WMSetFocus(Message); return;
    case WM_KILLFOCUS: WMKillFocus(Message); return;
    case WM_GETDLGCODE:
        // Asks the dialog handling to leave the arrow keys to the editor, and Tab only when it is
        // used for text.
        Message.Result = DLGC_WANTARROWS | ((FOptions & qmUseTab) ? DLGC_WANTTAB : 0);
        return;
    case CM_DIALOGKEY:
        CMDialogKey(Message);
        if (Message.Result == 0) TVectorPanel::Dispatch(Message);
        return;
    case WM_APPCOMMAND: WMAppCommand(Message); return;
    case WM_CUT: MenuCut(this); Message.Result = 1; return;
    case WM_COPY: MenuCopy(this); Message.Result = 1; return;
    case WM_PASTE: MenuPaste(this); Message.Result = 1; return;
    case WM_CLEAR: MenuClear(this); Message.Result = 1; return;
    case WM_UNDO: MenuUndo(this); Message.Result = 1; return;
    case CM_COLORCHANGED:
        TVectorPanel::Dispatch(Message);
        UpdateFocusRingColor();
        return;
    case CM_FONTCHANGED:
        // The inherited handling goes first, as in the colour case above, and the measures are
        // taken after it: shift, line height, then layout.
        TVectorPanel::Dispatch(Message);
        UpdateYOffset();
        UpdateLineMetrics();
        Layout();
        return;
    case WM_CONTEXTMENU:
        // A popup menu assigned to the control takes precedence over the built-in one.
        if (!PopupMenu() && FWorkingMode <= 1) {
            WMContextMenu(Message);
            return;
        }
        break;
    case WM_GESTURE: WMGesture(Message); return;
    default: break;
    }
    TVectorPanel::Dispatch(Message);
}

void TQuickCustomMemo::WMContextMenu(TMessage& Message) {
    TPopupMenu* menu = GetContextMenu();
    UpdateContextMenu(menu);
    // Read as signed numbers because screens left of or above the main one have negative
    // coordinates: 0xFFF6 is -10. Both at -1 means that the keyboard asked for the menu.
    TPoint p{Int16(LOWORD(Message.LParam)), Int16(HIWORD(Message.LParam))};
    if (p.X == -1 && p.Y == -1) {
        // From the keyboard: under the caret (in the read-only mode, where
        // none is drawn, under the caret index), inside the field.
        const TMemoCharPos c = CharPos(FStrings.Caret);
        const Single x = FWorkingMode == 0 && FCaretPos[0] != MemoNoCaret ? FCaretPos[0] : c.Left;
        const Single y = FWorkingMode == 0 && FCaretPos[0] != MemoNoCaret ? FCaretPos[1] : c.Top;
        // One row below the caret, held inside the client area in case the caret has been scrolled
        // out of view.
        const TPoint at{std::clamp(Round(x) - HPos(), 0, std::max(ClientWidth() - 1, 0)),
                        std::clamp(Round(y) + FLineHeight - VPos(), 0, std::max(ClientHeight() - 1, 0))};
        p = ClientToScreen(at);
    }
    menu->Popup(p.X, p.Y);
    Message.Result = 1;
}
