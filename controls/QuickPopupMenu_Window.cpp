// The popup menu window: one menu level laid out in columns against the
// monitor's work area, hit testing, selection, painting into the window's
// back buffer, the hover, bounce and open animations, the opacity fade and
// the click flash that outlives the menu.
#include "QuickPopupMenu.h"

#include <algorithm>
#include <cmath>

#include "CommonQuickControls.h"
#include "CommonQuickControls_Scroller.h"
#include "DIB.h"
#include "DIBFormat.h"
#include "Forms.h"
#include "QuickAnimTimer.h"
#include "QuickDispMetrics.h"
#include "QuickSysUtils.h"
#include "VistaUtil.h"

TQuickPopupMenuWindow* CurrentQuickMenuWindow = nullptr;

namespace {
// Masks the colour to its low 24 bits, swaps red and blue, and sets full alpha: 0x0000FF, red as a
// TColor, gives the pixel 0xFFFF0000.
TPixel Px(TColor C) {
    return 0xFF000000u | SwapRedBlue(static_cast<Cardinal>(C) & 0xFFFFFFu);
}

// The factor that, applied once per frame, shrinks a value to 1% within T, which is in the unit of
// FrameInterval. With an interval of 15 and T of 750 that is 50 frames, so about 0.912 each.
// Raising the interval to at least 1 keeps the factor below 1; at 1 nothing would ever settle.
Single FrameFactor(Int32 T) {
    return static_cast<Single>(std::exp(std::log(0.01) * std::max(FrameInterval, 1) / T));
}

Int32 TextWidth(TQuickFont* F, const String& Text, Int32 Flags) {
    if (Text.empty()) return 0;
    Int32 w = 0, h = 0;
    F->MeasureText(Text, w, h, Flags);
    return w;
}

// The comparisons are strict because Right and Bottom are exclusive: rectangles that merely share
// an edge do not meet.
bool Meets(const TRect& A, const TRect& B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// Fills the font engine's text flags' shares in the rows' text.
constexpr Int32 TextPlain = 0x18, TextNoPrefix = 0x8000, TextRight = 0x1, TextMark = 0x1A;
} // namespace

// ---------------------------------------------------------------------------
TQuickPopupMenuWindow::TQuickPopupMenuWindow(TComponent* AOwner) : TBaseGlassForm(AOwner) {}

void TQuickPopupMenuWindow::AfterConstruction() {
    TBaseGlassForm::AfterConstruction();
    // What the window's form resource holds.
    SetBorderStyle(TFormBorderStyle::bsNone);
    SetColor(clMenu);
    SetFormStyle(fsStayOnTop);
    GlassFrame.SheetOfGlass = true;
    SetPaintRoot(this, true);
    // The three decay rates for AnimTick: slow for the flash and for the hover level coming in,
    // medium for the hover level going out, fast for the opening.
    FSlowFactor = FrameFactor(750);
    FMediumFactor = FrameFactor(300);
    FFastFactor = FrameFactor(200);
    // Owned by the window and freed in BeforeDestruction. Layout, hit testing and painting all
    // read it without a nil test.
    FLook = New<TQuickMenuProp>();
    // With this style a press would tie the mouse to this one window, and moves over the other
    // levels would no longer reach them.
    ControlStyle &= ~csCaptureMouse;
    // 1 is the start of the opening animation, which AnimTick shrinks to 0. Starting at 0 means
    // the rows stand in place at once.
    FOpenLevel = FancyAnimations >= 3 ? 1.0f : 0.0f;
    if (Touch()) {
        // Panning stays off until Arrange finds that the columns overflow.
        Touch()->InteractiveGestures = 0;
        Touch()->SetTabletOptions(toTouchUIForceOff);
    }
    if (PopupDispMetrics) SetDispMetrics(this, PopupDispMetrics);
    // The scroll bar of the form resource: hidden until the columns
    // overflow.
    FScrollBar = New<TNumBar>(this);
    FScrollBar->SetVisible(false);
    FScrollBar->SetOrientation(trHorizontal);
    FScrollBar->SetOptions(nbInteger | nbElastic | nbAutoElastic | nbSlideKnob | nbUpdateOnChange | nbPaint_Arrows |
                           nbPaint_Handle);
    FScrollBar->SetLineSize(50);
    FScrollBar->SetPageSize(100);
    FScrollBar->SetRange(0, 100);
    FScrollBar->SetMoveMin(0);
    FScrollBar->SetMoveMax(5);
    FScrollBar->SetMoveSpeed(4.0f);
    FScrollBar->SetSmoothingTime(350);
    FScrollBar->SetInertiaTime(1500);
    FScrollBar->SetArrowsWidth(23);
    // Frameless vector knob and arrows on an opaque flat track.
    FScrollBar->SetBtnStyle(FS_VectorTransparent);
    FScrollBar->SetStyle(ssSimpleOpaque);
    FScrollBar->CreateQuickFont();
    FScrollBar->QuickFont()->SetName(L"P_Normal");
    // The handlers come after the settings above, so a change raised by one of those does not run
    // ScrollBarChange on a half-configured bar.
    FScrollBar->OnChange = TNotifyEvent(this, &TQuickPopupMenuWindow::ScrollBarChange);
    FScrollBar->OnSetKnobWidth = TSetKnobWidth(this, &TQuickPopupMenuWindow::ScrollBarSetKnobWidth);
    FScrollBar->SetParent(this);
}

void TQuickPopupMenuWindow::BeforeDestruction() {
    // The callbacks go first: a tick arriving after FLook is freed would read it in AnimTick. The
    // base call stays last, once this class has let go of what it owns.
    RemoveAnimCallbacksOf(this);
    FTicking = false;
    if (CurrentQuickMenuWindow == this) CurrentQuickMenuWindow = nullptr;
    FreeAndNil(FFlashImage);
    FreeAndNil(FLook);
    FAnimated.clear();
    TBaseGlassForm::BeforeDestruction();
}

void TQuickPopupMenuWindow::CreateParams(TCreateParams& Params) {
    TBaseGlassForm::CreateParams(Params);
    // Without a main form the styles are replaced, not added to: a bare popup that stays on top
    // and, as a tool window, gets no taskbar button.
    if (!Application->MainForm) {
        Params.Style = WS_POPUP;
        Params.ExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE;
    }
}

void TQuickPopupMenuWindow::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_MOUSEACTIVATE:
        // The click is still delivered to the window, but the window is not activated, so the
        // focus stays where it was.
        Message.Result = MA_NOACTIVATE;
        return;
    case CM_RELEASE:
        TBaseGlassForm::Dispatch(Message); // frees the window
        // The object no longer exists at this point, so no member may be touched here or below.
        RemovePendingMouseMoves(nullptr);
        return;
    default:
        TBaseGlassForm::Dispatch(Message);
    }
}

// ---------------------------------------------------------------------------
TMenuItem* TQuickPopupMenuWindow::ItemOf(Int32 Index) const {
    // Rows and items share one index: FItems[i] describes FParentItem->Items(i). The bound here is
    // the parent's current count, not the size of FItems.
    if (!FParentItem || Index < 0 || Index >= FParentItem->Count()) return nullptr;
    return FParentItem->Items(Index);
}

Int32 TQuickPopupMenuWindow::IndexOfItem(TMenuItem* Item) const {
    if (!Item || !FParentItem || Item->Parent() != FParentItem) return -1;
    const Int32 i = FParentItem->IndexOf(Item);
    // An item added since the last Arrange has no row yet; it counts as absent rather than giving
    // an index past the end of FItems.
    return i < ItemCount() ? i : -1;
}

TRect TQuickPopupMenuWindow::ScrolledRect(Int32 Index) const {
    // The index must be valid, as it is not tested here. Scrolling is sideways, so Top and Bottom
    // stay as laid out.
    TRect r = FItems[static_cast<size_t>(Index)].Rect;
    r.Left -= FScrollOffset;
    r.Right -= FScrollOffset;
    return r;
}

TRect TQuickPopupMenuWindow::ItemScreenRect(TMenuItem* Item) {
    const Int32 i = IndexOfItem(Item);
    // A hidden item passes this test, but its rectangle has no width or height, so the result is
    // still empty.
    if (i < 0) return TRect{};
    const TRect r = ScrolledRect(i);
    const TPoint o = ClientToScreen(TPoint{0, 0});
    return TRect{r.Left + o.X, r.Top + o.Y, r.Right + o.X, r.Bottom + o.Y};
}

// The area inside the border and above the scroll bar. With a border of 3, a client area of 200 x
// 300 and a bar of 17 it is {3, 3, 197, 280}.
TRect TQuickPopupMenuWindow::ContentRect() {
    const Int32 B = FLook->FBorder;
    TRect r{B, B, ClientWidth() - B, ClientHeight() - B};
    if (FScrollBarVisible) r.Bottom -= FScrollBarHeight;
    return r;
}

// ---------------------------------------------------------------------------
void TQuickPopupMenuWindow::MeasureItem(TMenuItem* Item, Int32 Index, Int32& W, Int32& H) {
    // W is the width of the text part alone; Arrange adds the gutter, arrow and glyph widths to
    // the whole column afterwards. FHasGutter, FHasArrows and the row's Flags and LineKind must be
    // set before the call.
    TQuickMenuProp* P = FLook;
    const TMenuInfo& info = FItems[static_cast<size_t>(Index)];
    const Int32 gutter = FHasGutter ? P->FCheckWidth : P->FNoCheckWidth;
    const Int32 arrows = FHasArrows ? P->FArrowWidth : P->FNoArrowWidth;
    // A separator asks for no width of its own and is drawn across whatever its column ends up
    // with.
    if (info.LineKind == 1) {
        W = 0;
        H = 2 * P->FLineMargin + P->FLineWidth;
    } else if (info.LineKind == 2) {
        // A title that may be cut with an ellipsis does not widen the column. Any other title
        // takes off the arrow width, and with a positive FTitleIndent the gutter too, because
        // Arrange adds them back. With text 100, FTextIndent 8, FTitleIndent 10, gutter 20 and
        // arrows 16, W is 101, and 137 after those two are added.
        if (info.Flags & (qmfStartEllipsis | qmfEndEllipsis))
            W = 0;
        else
            W = 2 * P->FTextIndent + TextWidth(P->FFonts[2], Item->Caption.substr(1), TextNoPrefix) + 1 - arrows +
                (P->FTitleIndent <= 0 ? P->FTextIndent : 2 * P->FTitleIndent - gutter);
        H = P->FTitleHeight;
    } else {
        Int32 w = TextWidth(P->FFonts[Item->Default ? 1 : 0], Item->Caption,
                            (info.Flags & qmfNormalCaption) ? TextNoPrefix : 0);
        // A side effect on the shared look: FGlyphWidth grows to the widest glyph of all items
        // measured, plus its gap. It is final once the last item has been measured, so Arrange
        // resets it before its loop and reads it after.
        const Int32 glyph = ItemGlyphChar(Item->ImageIndex);
        if (glyph != NoItemGlyph)
            P->FGlyphWidth = std::max(P->FGlyphWidth,
                                      TextWidth(P->FFonts[4], String(1, static_cast<wchar_t>(glyph)), 0) + P->FGlyphGap);
        if (Item->ShortCut != scNone)
            w += TextWidth(P->FFonts[3], ShortCutToText(Item->ShortCut), 0) + P->FShortCutGap;
        // With a caption of 90, a shortcut of 40, a shortcut gap of 20 and an indent of 8 this
        // gives 16 + 150 + 1 = 167.
        W = 2 * P->FTextIndent + w + 1;
        H = P->FItemHeight;
    }
    CurrentQuickMenuWindow = this;
    // The handler gets W and H by reference and may replace both. The W it sees lacks the gutter,
    // arrow and glyph columns.
    Item->OnMeasureItem(Item, Canvas(), W, H);
    // A handler's negative sizes would fold the column onto itself.
    W = std::max(W, 0);
    H = std::max(H, 0);
}

// Lays out the whole window in passes: rows are measured and stacked into columns, then the column
// widths are completed, then the left and right edges are set, then the window is sized, placed
// and given its first selection. The order matters, since each pass reads what the one before it
// settled. FParentItem, FLevel and FMenu must be set before; a nil FParentItem gives a window with
// no rows.
void TQuickPopupMenuWindow::Arrange(Int32 X, Int32 Y, TPopupAlignment Alignment) {
    TQuickMenuProp* P = FLook;
    const Int32 B = P->FBorder;
    const TRect M = P->FMargins;
    const TQuickPopupOptions options = FMenu ? FMenu->Options() : 0;
    CurrentQuickMenuWindow = this;
    // Setting the lowest bit makes the size odd: at scale 2, 34 becomes 35, and the arrows below
    // go from 46 to 47.
    FScrollBarHeight = Round(17 * P->FScale) | 1;
    FScrollBar->SetArrowsWidth(Round(23 * P->FScale) | 1);
    FScrollBarVisible = false;
    FOpenAtOnce = nullptr;

    const Int32 n = FParentItem ? FParentItem->Count() : 0;
    FHasGutter = !(options & poHideGutter);
    FHasArrows = !(options & poHideSubArrows);
    // The options hide a column just as long as no item needs it. A low word of 0xFFFF in
    // ImageIndex, as in -1, means no image.
    for (Int32 i = 0; i < n && (!FHasGutter || !FHasArrows); ++i) {
        TMenuItem* it = FParentItem->Items(i);
        if (it->Checked() || it->RadioItem() || it->AutoCheck || (it->ImageIndex & 0xFFFF) != 0xFFFF)
            FHasGutter = true;
        if (it->Count() > 0) FHasArrows = true;
    }
    P->FGlyphWidth = 0;

    // The work area of the monitor nearest to the popup point.
    const TPoint pp = FMenu ? FMenu->PopupPoint : TPoint{X, Y};
    TRect work = Screen ? Screen->WorkAreaRect() : TRect{0, 0, 1024, 768};
    if (Screen)
        if (TMonitor* mon = Screen->MonitorFromPoint(TPoint{pp.X + B, pp.Y + B})) work = mon->WorkareaRect();
    const TRect& sm = QuickMenuScreenMargins;
    // AW is the room for the whole window, while AH already leaves out the two borders and so can
    // be compared with the height of a column.
    const Int32 AW = work.Width() - sm.Left - sm.Right;
    Int32 AH = work.Height() - sm.Top - sm.Bottom - 2 * B;
    const Int32 minLeft = work.Left + sm.Left;
    Int32 minTop = work.Top + sm.Top;
    // Opened from the active menu bar, the menu gives up the bar's height. Unless it opens
    // upwards, its highest position also moves down by that height, which keeps it from being
    // pushed over a bar at the top edge.
    if (FMenu && ActiveNewMenu && FMenu->PopupComponent() == ActiveNewMenu) {
        const Int32 barH = ActiveNewMenu->Height();
        AH -= barH;
        if (FMenu->PopupAlignment != Popup_Top) minTop += barH;
    }

    FItems.assign(static_cast<size_t>(n), TMenuInfo{});
    // One column exists from the start, so FColumns.back() is valid even when there are no items.
    FColumns.assign(1, TColumnInfo{});
    Int32 colHeight = M.Top + M.Bottom, tallest = colHeight, top = B + M.Top;
    bool columnHasItem = false;
    TMenuItem* selected = nullptr;
    TMenuItem* checkedRadio = nullptr;
    Int32 radios = 0, visibles = 0;
    for (Int32 i = 0; i < n; ++i) {
        TMenuItem* it = FParentItem->Items(i);
        TMenuInfo& info = FItems[static_cast<size_t>(i)];
        info.Flags = QuickMenuItemFlags(it);
        // This writes the item's own Visible property, and it must happen before the test below:
        // such an item shows in the root window and is hidden in a submenu.
        if (info.Flags & qmfHideIfChild) it->SetVisible(FLevel == 0);
        info.Selectable = TQuickPopupMenu::IsSelectableItem(it);
        info.LineKind = static_cast<Byte>(it->IsLine() ? QuickMenuLineKind(it->Caption) : 0);
        // Hidden items get a column too. Paint walks the columns by this value before it tests
        // visibility, so the numbers must not fall from one item to the next.
        info.Column = static_cast<Int32>(FColumns.size()) - 1;
        if (!it->Visible()) continue;
        ++visibles;
        // The first selectable default item wins; later ones are ignored.
        if (it->Default && info.Selectable && !selected) selected = it;
        if (it->RadioItem()) {
            ++radios;
            if (it->Checked()) checkedRadio = it;
        }
        Int32 W = 0, H = 0;
        MeasureItem(it, i, W, H);
        TColumnInfo& col = FColumns.back();
        // An empty column never breaks: an item taller than the room gets a
        // column of its own instead of leaving an empty one behind.
        if (columnHasItem && (colHeight + H > AH - FScrollBarHeight + 1 || it->Break != mbNone)) {
            // The gap belongs to the column being closed and must be stored before push_back,
            // which may move the vector and leave col dangling. An mbBreak item gets a separator
            // as thin as the border; overflow and the other break kind get FColumnGap.
            col.Gap = (it->Break == mbBreak ? P->FBorder : P->FColumnGap) + M.Right + M.Left;
            FColumns.push_back(TColumnInfo{i, W, 0});
            colHeight = M.Top + M.Bottom + H;
            top = B + M.Top;
        } else {
            colHeight += H;
            col.Width = std::max(col.Width, W);
        }
        columnHasItem = true;
        tallest = std::max(tallest, colHeight);
        // Set again, since the item may just have opened a new column.
        info.Column = static_cast<Int32>(FColumns.size()) - 1;
        // Left and Right stay 0 until all widths are known; the edge pass below fills them in.
        info.Rect = TRect{0, top, 0, top + H};
        top += H;
    }
    Int32 height = tallest + 2 * B;
    // Added to each column alike, so gutters, glyphs and arrows line up. This has to wait for the
    // loop, which may still raise FGlyphWidth.
    const Int32 extra = (FHasGutter ? P->FCheckWidth : P->FNoCheckWidth) +
                        (FHasArrows ? P->FArrowWidth : P->FNoArrowWidth) + P->FGlyphWidth;
    Int32 widest = 0;
    for (TColumnInfo& c : FColumns) {
        c.Width += extra;
        widest = std::max(widest, c.Width);
    }
    // The fixed width acts as a minimum: a wider item still wins, and all columns then take the
    // same width.
    if (FMenu && FMenu->ColumnWidth > 0 && FLevel == 0 && (options & poSingleColumn)) {
        widest = std::max(widest, FMenu->ColumnWidth);
        for (TColumnInfo& c : FColumns)
            c.Width = widest;
    }
    Int32 CW = M.Right + 2 * B + M.Left;
    for (size_t c = 0; c < FColumns.size(); ++c)
        CW += FColumns[c].Width + (c + 1 < FColumns.size() ? FColumns[c].Gap : 0);
    // The missing width goes to the last column: at 100 wide with a minimum of 120, that column
    // grows by 20.
    if (CW < P->FMinWidth) {
        FColumns.back().Width += P->FMinWidth - CW;
        CW = P->FMinWidth;
    }
    FContentWidth = CW;
    // Column edges.
    {
        std::vector<Int32> lefts(FColumns.size());
        // With a border of 1, a left margin of 2 and a first column 100 wide with a gap of 10, the
        // columns start at 3 and 113.
        Int32 x = B + M.Left;
        for (size_t c = 0; c < FColumns.size(); ++c) {
            lefts[c] = x;
            x += FColumns[c].Width + FColumns[c].Gap;
        }
        for (Int32 i = 0; i < n; ++i) {
            TMenuInfo& info = FItems[static_cast<size_t>(i)];
            if (!FParentItem->Items(i)->Visible()) {
                info.Rect = TRect{};
                continue;
            }
            info.Rect.Left = lefts[static_cast<size_t>(info.Column)];
            info.Rect.Right = info.Rect.Left + FColumns[static_cast<size_t>(info.Column)].Width;
        }
    }
    // In single-column mode the window is as wide as the widest column; otherwise it shows all
    // columns, up to the room on the monitor.
    Int32 WW = (options & poSingleColumn) ? widest + 2 * B + M.Left + M.Right : std::min(AW, CW);
    WW = std::max(WW, 1);
    FScrollOffset = 0;
    FScrollBar->SetPosition(0);
    // A lone column gets no scroll bar, however wide it is.
    if (FColumns.size() > 1 && (WW < CW || (options & poSingleColumn))) {
        FScrollBarVisible = true;
        // The range is the width that does not fit: content of 900 in a window of 600 scrolls from
        // 0 to 300.
        FScrollBar->SetRange(0, std::max(0, CW - WW));
        // Matches the limit used when breaking columns, which always keeps room for the bar. With
        // AH 600 and a bar of 17 a column may reach 584, and 584 + 17 - 1 is 600 again.
        height += FScrollBarHeight - 1;
        // With a fixed column width one line moves by the widest column plus the separator,
        // otherwise by 50.
        const Int32 line = FMenu && FMenu->ColumnWidth > 0 ? widest + P->FColumnGap : 50;
        FScrollBar->SetLineSize(line);
        FScrollBar->SetPageSize(4 * line);
        if (Touch()) {
            Touch()->InteractiveGestures = igPan;
            Touch()->InteractiveGestureOptions = igoPanSingleFingerHorizontal;
        }
    } else if (Touch()) {
        Touch()->InteractiveGestures = 0;
    }
    if (Touch()) Touch()->SetTabletOptions(toTouchUIForceOff);

    // Submenus skip this. It needs the final width and height, so it cannot move up to the other
    // uses of X and Y.
    if (FLevel == 0 && FMenu) {
        if (FMenu->PopupAlignment == Popup_Left) X -= WW;
        if (FMenu->PopupAlignment == Popup_Top) Y -= height;
    }
    // For paRight, X becomes the last pixel column inside the window: X 500 and a width of 200
    // give a left edge of 301.
    if (Alignment == paRight)
        X = X + 1 - WW;
    else if (Alignment == paCenter)
        X -= WW / 2;
    // The upper bound first, so the left and top edges win.
    X = std::max(std::min(X, minLeft + AW - WW), minLeft);
    Y = std::max(std::min(Y, minTop + AH - height), minTop);
    // The window takes its size first, because the bar is placed from the resulting client size.
    SetBounds(X, Y, WW, height);
    if (FScrollBarVisible)
        FScrollBar->SetBounds(B, ClientHeight() - FScrollBarHeight - B, ClientWidth() - 2 * B, FScrollBarHeight);
    FScrollBar->SetVisible(FScrollBarVisible);

    // Without a default item, a menu whose visible items are all radio items starts on the checked
    // one; if none is checked, nothing is selected.
    if (!selected && visibles > 0 && radios == visibles) selected = checkedRadio;
    // Cleared so that SelectItem sees a change even when the same item was selected before a new
    // layout; otherwise it would neither scroll to the item nor animate it.
    FSelectedItem = nullptr;
    if (selected) {
        // Activate is false: preparing the first selection neither makes this the active window
        // nor raises OnSelectItem.
        SelectItem(selected, true, false);
        if (selected->Count() > 0 && TQuickPopupMenu::IsSelectableItem(selected)) FOpenAtOnce = selected;
    }
    Invalidate();
}

// ---------------------------------------------------------------------------
Int32 TQuickPopupMenuWindow::ColumnAt(Int32 X) {
    // Returns the column under a client X, or -1 past the last. The separator and the right margin
    // count to the column on their left, the left margin to the column it precedes. With a start
    // of 3, a width of 100, a gap of 10 and a left margin of 2, the first column ends at 111, and
    // the next one's rows start at 113.
    const TRect M = FLook->FMargins;
    Int32 start = FLook->FBorder + M.Left;
    for (Int32 c = 0; c < ColumnCount(); ++c) {
        const TColumnInfo& col = FColumns[static_cast<size_t>(c)];
        if (X + FScrollOffset < start + col.Width + col.Gap - M.Left) return c;
        start += col.Width + col.Gap;
    }
    return -1;
}

TMenuItem* TQuickPopupMenuWindow::ItemAt(Int32 X, Int32 Y) {
    const Int32 B = FLook->FBorder;
    if (X < B || X >= ClientWidth() - B || Y < B) return nullptr;
    const Int32 c = ColumnAt(X);
    if (c < 0) return nullptr;
    // A column's rows run from its FirstItem up to the FirstItem of the next column, or to the end
    // of the list for the last.
    const Int32 first = FColumns[static_cast<size_t>(c)].FirstItem;
    const Int32 last = c + 1 < ColumnCount() ? FColumns[static_cast<size_t>(c) + 1].FirstItem : ItemCount();
    for (Int32 i = first; i < last; ++i) {
        TMenuItem* it = ItemOf(i);
        // Rows are stacked without gaps, so the first visible one whose bottom lies below Y is the
        // hit. With bottoms at 24 and 46, Y 24 finds the second. The top margin counts to the
        // first row, and separators and titles are returned as well, so a caller must test whether
        // the item can be selected.
        if (it && it->Visible() && FItems[static_cast<size_t>(i)].Rect.Bottom > Y) return it;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
void TQuickPopupMenuWindow::SelectItem(TMenuItem* Item, bool ScrollIntoView, bool Activate) {
    if (Item != FSelectedItem) {
        // The largest Int32 puts the stored press point out of reach of any real pointer position
        // once the selection has changed.
        MenuMouseDownPoint.X = 2147483647;
        if (TMenuItem* old = FSelectedItem) {
            AddAnimatedItem(old);
            InvalidateItem(old);
        }
        FSelectedItem = Item;
        InvalidateItem(Item);
        const Int32 i = IndexOfItem(Item);
        // A nil item or one from another level has index -1 and leaves the scroll position alone.
        if (ScrollIntoView && FScrollBarVisible && i >= 0) {
            const TRect M = FLook->FMargins;
            const Int32 B = FLook->FBorder;
            const TRect& r = FItems[static_cast<size_t>(i)].Rect;
            // The column with its margins: the first column scrolls back to 0.
            const Int32 L = r.Left - M.Left - B, R = r.Right + 2 * M.Left - B;
            // Scrolls no further than needed: with a view of 400 at offset 0 and a right edge of
            // 520, the new position is 120. The left edge is tested first and wins for a column
            // wider than the view. Scrolling also closes the submenus of this window, through
            // ScrollBarChange.
            const Int32 view = ClientWidth() - 2 * B;
            if (L <= FScrollOffset)
                SetScrollPosition(L);
            else if (R >= FScrollOffset + view)
                SetScrollPosition(R - view);
        }
        if (FMenu && Activate) {
            FMenu->SetActiveWindow(this);
            // The new selection is painted at once, so it is on the screen before an OnSelectItem
            // handler runs, however long that takes.
            if (HandleAllocated() && Visible()) Update();
            FMenu->OnSelectItem(FMenu, Item);
        }
        if (Item) AddAnimatedItem(Item);
    }
    UpdateHint();
}

void TQuickPopupMenuWindow::UpdateHint() {
    const String h = FSelectedItem ? GetLongHint(FSelectedItem->Hint) : String();
    // An unchanged text stops here, so moving between items with the same hint does not set it
    // again.
    if (h == FHint) return;
    FHint = h;
    if (HandleAllocated() && Visible()) {
        // The hint is credited to the component the menu was opened for; if that is not a control,
        // the cast gives nil.
        Application->SetMouseControl(FMenu ? dynamic_cast<TControl*>(FMenu->PopupComponent()) : nullptr);
        Application->SetHint(FHint);
    }
}

void TQuickPopupMenuWindow::InvalidateItem(TMenuItem* Item) {
    // Nil and items of other levels are accepted: they have no index, and nothing is repainted.
    const Int32 i = IndexOfItem(Item);
    if (i < 0 || !HandleAllocated()) return;
    InvalidateFormRect(ScrolledRect(i));
}

void TQuickPopupMenuWindow::SetScrollPosition(Int32 Value) {
    // Placed within the range; the elastic margin is for gestures.
    FScrollBar->SetPosition(std::clamp(Value, FScrollBar->MoveMin(), std::max(FScrollBar->MoveMin(), FScrollBar->MoveMax())));
    // Called directly so that the offset follows whether or not the bar raised OnChange. A second
    // run finds the offset unchanged and repaints nothing.
    ScrollBarChange(FScrollBar);
}

void TQuickPopupMenuWindow::ScrollBarChange(TObject*) {
    // Submenus are placed beside their item on the screen, and scrolling would move the item away
    // from them.
    if (FMenu) FMenu->CloseChildrenOf(this);
    const Int32 old = FScrollOffset;
    FScrollOffset = Round(FScrollBar->Position());
    if (FScrollOffset != old && HandleAllocated()) InvalidateFormRect(ContentRect());
}

void TQuickPopupMenuWindow::ScrollBarSetKnobWidth(TObject*, Int32& KnobWidth) {
    // A quarter of the track plus 2, at most 128: a track of 300 gives 77, and from 504 on the
    // knob stays at 128.
    KnobWidth = std::min(FScrollBar->TrackLength() / 4 + 2, 128);
}

void TQuickPopupMenuWindow::FormGesture(TObject*, const TGestureEventInfo& EventInfo, bool& Handled) {
    if (EventInfo.GestureID != igiPan) return;
    // Stores position plus finger, so that later subtracting the finger makes the content follow
    // it. Starting at position 40 with the finger at 300 stores 340; with the finger at 250 the
    // position is 90. X must come from the same coordinate system throughout the pan.
    if (EventInfo.Flags & gfBegin)
        FGestureStart = Round(FScrollBar->Position()) + EventInfo.Location.X;
    else
        FScrollBar->SetPositionEx(FGestureStart - EventInfo.Location.X, true,
                                  (EventInfo.Flags & gfEnd) ? spSmooth | spTrackSpeed | spRelease
                                                            : spSmooth | spTrackSpeed);
    Handled = true;
}

void TQuickPopupMenuWindow::DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) {
    FormGesture(this, EventInfo, Handled);
    if (!Handled) TBaseGlassForm::DoGesture(EventInfo, Handled);
}

void TQuickPopupMenuWindow::WheelScroll(Int32 Delta) {
    // Delta counts 120 per notch, and a positive one moves towards the start: in the fallback
    // below, -240 with a line size of 50 adds 100 to the position.
    if (FScrollBar->DoMouseWheel(0, Delta, TPoint{0, 0})) return;
    // A bar without a wheel handler of its own: a line per notch.
    FScrollBar->SetPositionEx(FScrollBar->Position() - static_cast<Double>(Delta) * FScrollBar->LineSize() / 120,
                              true, 0);
}

void TQuickPopupMenuWindow::WheelStep(Int32 Steps) {
    // A positive count moves down. Each step goes through the menu's key handling like an arrow
    // key, and at most 64 are taken from one call.
    if (!FMenu || Steps == 0) return;
    for (Int32 i = 0, n = std::min(std::abs(Steps), 64); i < n; ++i)
        FMenu->KeyPress(Steps > 0 ? VK_DOWN : VK_UP);
}

// ---------------------------------------------------------------------------
bool TQuickPopupMenuWindow::AddAnimatedItem(TMenuItem* Item) {
    if (FancyAnimations <= 1 || !Item) return false;
    // An item may be listed once only; a second entry would make its levels change twice per
    // frame. When false is returned, the levels are left as they are.
    if (std::find(FAnimated.begin(), FAnimated.end(), Item) == FAnimated.end()) FAnimated.push_back(Item);
    return true;
}

void TQuickPopupMenuWindow::SetAlpha(Int32 Target) {
    // A gradual fade needs AnimTick to carry it on, so it is asked for just while the window is
    // ticking. A negative result means there is no opacity to set now.
    const Int32 a = FFade.SetTarget(Target, QuickMenuAlphaMode == 2 && FTicking);
    if (a >= 0) SetOpacity(static_cast<Byte>(a));
}

void TQuickPopupMenuWindow::AnimTick() {
    // Ticks that came late are made up for by repeating the per-frame step, so the animations keep
    // their duration when frames are dropped.
    const Int32 frames = std::max(AnimTimerElapsedTicks(), 1);
    // A window detached by StartClickFlash has no menu and does nothing but fade.
    if (!FMenu && FFlashImage) {
        FFlashTicks += frames;
        // D runs from 1 down to 0 over ClickFlashTime. At D 1 the formula gives 5000 times the
        // scale, which is the opacity the window had; at D 0.5 it gives about 70 times, so an
        // opacity of 255 has already dropped to 4.
        const Double D = 1.0 - static_cast<Double>(FFlashTicks) * FrameInterval / std::max(ClickFlashTime, 1);
        const Int32 A = Round((std::pow(5001.0, D) - 1.0) * FFlashScale);
        if (A < 1) {
            // The callbacks are removed before the release, so no further tick starts a second one
            // while the window waits to be freed.
            RemoveAnimCallbacksOf(this);
            FTicking = false;
            Release();
            return;
        }
        if ((FFlashTicks & 1) == 0) SetOpacity(static_cast<Byte>(std::min(A, 255)));
        return;
    }
    const Single top = 1.75f * FLook->FScale;
    // Runs backwards because finished entries are erased on the way.
    for (Int32 k = static_cast<Int32>(FAnimated.size()) - 1; k >= 0; --k) {
        TMenuItem* it = FAnimated[static_cast<size_t>(k)];
        const Int32 i = IndexOfItem(it);
        if (i < 0) {
            FAnimated.erase(FAnimated.begin() + k);
            continue;
        }
        TMenuInfo& info = FItems[static_cast<size_t>(i)];
        for (Int32 f = 0; f < frames; ++f)
            info.FlashLevel *= FSlowFactor;
        if (info.FlashLevel < 1.0f / 1024) info.FlashLevel = 0;
        if (it == FSelectedItem && it->Enabled) {
            // Closes in on the full hover level by the same share each frame. An exponential never
            // quite arrives, so the snap below ends it; the exact comparison further down relies
            // on that.
            for (Int32 f = 0; f < frames; ++f)
                info.HoverLevel = top + (info.HoverLevel - top) * FSlowFactor;
            if (std::fabs(info.HoverLevel - top) < 1.0f / 1024) info.HoverLevel = top;
        } else {
            for (Int32 f = 0; f < frames; ++f)
                info.HoverLevel *= FMediumFactor;
            if (info.HoverLevel < 1.0f / 1024) info.HoverLevel = 0;
        }
        if (info.FlashLevel == 0 && (info.HoverLevel == 0 || info.HoverLevel == top))
            FAnimated.erase(FAnimated.begin() + k);
        // Also done for an item just taken off the list, so its final state gets painted.
        InvalidateItem(it);
    }
    if (FOpenLevel > 0) {
        for (Int32 f = 0; f < frames; ++f)
            FOpenLevel *= FFastFactor;
        // A much smaller limit than for the rows, because painting takes the square root of this
        // level: 1/65536 still counts as 1/256 there.
        if (FOpenLevel < 1.0f / 65536) FOpenLevel = 0;
        if (HandleAllocated()) InvalidateFormRect(ContentRect());
    }
    const Int32 a = FFade.Step(frames);
    if (a >= 0) SetOpacity(static_cast<Byte>(a));
}

// ---------------------------------------------------------------------------
void TQuickPopupMenuWindow::RenderItemImage(TMenuItem* Item, TDIB*& Image, TPoint& ScreenPos) {
    // Image must be nil or a picture the caller owns: it is freed here and replaced by a new one
    // that the caller has to free.
    FreeAndNil(Image);
    const Int32 i = IndexOfItem(Item);
    const TRect r = i >= 0 ? FItems[static_cast<size_t>(i)].Rect : TRect{};
    // At least one pixel each way, so an item without a row still gives a valid picture.
    Image = New<TDIB>(std::max(r.Width(), 1), std::max(r.Height(), 1), 32, false);
    // Needed because PaintItem fills the row just when its colour differs from this background.
    Image->FillRect(TRect{0, 0, Image->Width(), Image->Height()}, Px(FLook->FBackColor), 256);
    if (i >= 0) PaintItem(Image, i, TRect{0, 0, r.Width(), r.Height()});
    ScreenPos = ClientToScreen(TPoint{r.Left - FScrollOffset, r.Top});
}

void TQuickPopupMenuWindow::StartClickFlash(TMenuItem* Item) {
    // The flash fades through the window's opacity in AnimTick, so without a running tick it would
    // stay on the screen and never be released.
    if (!FMenu || !IsCompositionEnabled() || !UpdateLayeredWindowProc || ClickFlashTime < 0 || !FTicking) return;
    if ((QuickMenuItemFlags(Item) & qmfNoAnim) || FMenu->FNoFlash) return;
    const Int32 i = IndexOfItem(Item);
    if (i < 0) return;
    // Taken before anything changes, so that the fade in AnimTick starts at the opacity the window
    // has now.
    FFlashScale = Opacity() / 5000.0f;
    TPoint pos{};
    // The row is painted while the layout and the selection are still intact; from here on the
    // window shows this picture alone.
    RenderItemImage(Item, FFlashImage, pos);
    FFlashRect = ScrolledRect(i);
    FOpenLevel = 0;
    // The top left corner stays put, so FFlashRect remains valid in client coordinates; the window
    // region set below cuts away all but the row.
    SetBounds(Left(), Top(), FFlashRect.Right, FFlashRect.Bottom);
    UpdateGlassFrame(true);
    // Lets mouse input through to whatever lies beneath while the flash fades.
    SetWindowLongPtrW(Handle(), GWL_EXSTYLE, GetWindowLongPtrW(Handle(), GWL_EXSTYLE) | WS_EX_TRANSPARENT);
    HRGN rgn = CreateRectRgn(FFlashRect.Left, FFlashRect.Top, FFlashRect.Right, FFlashRect.Bottom);
    // Once SetWindowRgn succeeds the system owns the region, so it is deleted here just on
    // failure.
    if (rgn && !SetWindowRgn(Handle(), rgn, TRUE)) DeleteObject(rgn);
    FAnimated.clear();
    // The flash leaves the menu, so closing the menu leaves it fading.
    TQuickPopupMenu* menu = FMenu;
    menu->FWindows.erase(std::remove(menu->FWindows.begin(), menu->FWindows.end(), this), menu->FWindows.end());
    if (menu->FActiveWindow == this) menu->FActiveWindow = nullptr;
    if (menu->FFirstWindow == this) menu->FFirstWindow = nullptr;
    // The ownership moves to the application, so freeing the menu does not take the fading window
    // with it. FMenu becomes nil in between, which switches Paint and AnimTick to the flash and
    // makes CloseMenuWindow leave it alone.
    menu->RemoveComponent(this);
    FMenu = nullptr;
    Application->InsertComponent(this);
}

void TQuickPopupMenuWindow::CloseMenuWindow() {
    ReleaseQuickCapture(FScrollBar);
    if (!FMenu) return;
    TQuickPopupMenu* menu = FMenu;
    if (menu->FActiveWindow == this) {
        // This window must already be off FWindows here; otherwise it could be made active again
        // while it closes.
        menu->FActiveWindow = menu->FWindows.empty() ? nullptr : menu->FWindows.back();
        menu->UpdateAlphas();
    }
    if (HandleAllocated()) Hide();
    // The window a drag started from is hidden but not released, as the drag still refers to it.
    if (menu->FDragWindow != this) {
        // The handle is noted before Release, while the window surely still has one.
        if (HandleAllocated()) menu->FReleased.push_back(Handle());
        Release();
    }
}

// ---------------------------------------------------------------------------
void TQuickPopupMenuWindow::Paint() {
    TDIB* D = Canvas() ? Canvas()->DIB : nullptr;
    if (!D) return;
    FTarget = D;
    const TRect client = GetLocalRect(this);
    if (!FMenu && FFlashImage) {
        FFlashImage->CopyRectTo(D, FFlashRect.Left, FFlashRect.Top,
                                TRect{0, 0, FFlashImage->Width(), FFlashImage->Height()});
        // The picture holds the row at full strength; the current opacity is multiplied in after
        // copying, as for the normal window at the end.
        D->MultiplyRect(FFlashRect, FOpacityFactor);
        return;
    }
    TQuickMenuProp* P = FLook;
    const Int32 B = P->FBorder;
    const TRect M = P->FMargins;
    D->FrameRoundRect(client, 0, B, Px(P->FBorderColor), 256, false, false, false, false);
    const TRect saved = D->GetClipRect();
    const TRect content = ContentRect();
    // The rows are confined to the content area, so a partly scrolled column cannot paint over the
    // border or the scroll bar.
    if (D->IntersectClipRect(content, 0)) {
        const TRect clip = D->GetClipRect();
        D->FillRect(content, Px(P->FBackColor), 256);
        // The left edge of the current column in client coordinates, carried along in step with
        // col.
        Int32 x = M.Left + B - FScrollOffset, col = 0;
        for (Int32 i = 0; i < ItemCount(); ++i) {
            const TMenuInfo& info = FItems[static_cast<size_t>(i)];
            // Moves on to the item's column and fills the separator in between. The gap less both
            // margins is the separator's width.
            while (col < info.Column && col + 1 < ColumnCount()) {
                const TColumnInfo& c = FColumns[static_cast<size_t>(col)];
                x += c.Width;
                D->FillRect(TRect{x + M.Right, clip.Top, x + c.Gap - M.Left, clip.Bottom}, Px(P->FBorderColor), 256);
                x += c.Gap;
                ++col;
            }
            // Later items lie in this column or further right, so none of them can be visible
            // either.
            if (x >= clip.Right) break;
            if (!ItemOf(i)->Visible()) continue;
            const TRect r = ScrolledRect(i);
            if (Meets(r, clip)) PaintItem(D, i, r);
        }
        D->SetClipRect(saved, 0);
    }
    D->MultiplyRect(client, FOpacityFactor);
}

void TQuickPopupMenuWindow::PaintItem(TDIB* D, Int32 Index, const TRect& R) {
    TQuickMenuProp* P = FLook;
    TMenuItem* it = ItemOf(Index);
    const TMenuInfo& info = FItems[static_cast<size_t>(Index)];
    TColor text = P->FTextColor, back = P->FBackColor;
    if (it == FSelectedItem && info.Selectable) {
        text = P->FHiliteTextColor;
        back = P->FHiliteColor;
        // The highlight deepens with the hover level: the blend weight goes from 176 at level 0 to
        // 256 at the full level. At scale 1 a level of 0.875 gives 216.
        if (FancyAnimations > 2)
            back = static_cast<TColor>(
                ColorBlend(static_cast<Cardinal>(P->FHiliteColor), static_cast<Cardinal>(P->FBackColor),
                           static_cast<Word>(std::clamp(Round(info.HoverLevel * 80 / (P->FScale * 1.75f)) + 176, 0, 256))));
    }
    // Order decides here: the disabled colour overrides the highlighted text, and a title's
    // colours override both.
    if (!it->Enabled) text = P->FDisabledColor;
    if (info.LineKind == 2) {
        text = P->FTitleColor;
        back = P->FLineColor;
    }
    if (back != P->FBackColor) D->FillRect(R, Px(back), 256);
    // DrawItemContent and DrawMark take their text colour from these fields, so they must be set
    // before either is called.
    FItemBack = back;
    FItemText = text;
    const Int32 gutter = FHasGutter ? P->FCheckWidth : P->FNoCheckWidth;
    const Int32 arrows = FHasArrows ? P->FArrowWidth : P->FNoArrowWidth;
    const TRect T{R.Left + gutter, R.Top, R.Right - arrows, R.Bottom};
    DrawItemContent(D, Index, R, T);
    if (info.LineKind != 0) return;
    if (FHasGutter) {
        const Int32 mark = ItemGutterMark(it);
        if (mark >= 0) {
            // During the opening the mark slides in from the left: at level 1 and scale 2 it
            // starts 3 pixels out and reaches its place at level 0.
            const Int32 dx = FOpenLevel > 0 ? Round(std::sqrt(FOpenLevel) * 1.5f * P->FScale) : 0;
            DrawMark(D, Index, TRect{R.Left - 1 - dx, R.Top, T.Left - dx, R.Bottom}, mark, 256);
        }
    }
    if (FHasArrows && it->Count() > 0) {
        // At rest the level is 0 and the arrow's area is widened by 3 pixels at scale 1. As the
        // level falls from 1 to 0 that goes from 3 to 0 at the halfway point and back to 3, one
        // swing of the arrow.
        const Int32 swing = Round(std::fabs(6 * info.FlashLevel - 3) * P->FScale);
        DrawMark(D, Index, TRect{T.Right - swing, R.Top, R.Right, R.Bottom}, 0, 256);
    }
}

void TQuickPopupMenuWindow::DrawItemContent(TDIB* D, Int32 Index, const TRect& R, const TRect& T) {
    TQuickMenuProp* P = FLook;
    TMenuItem* it = ItemOf(Index);
    const TMenuInfo& info = FItems[static_cast<size_t>(Index)];
    // The handlers replace the text and separator drawing; the background is already filled, and
    // the marks are still added by PaintItem. OnAdvancedDrawItem wins when both are set, and both
    // get the area without gutter and arrow column.
    if (it->OnAdvancedDrawItem || it->OnDrawItem) {
        CurrentQuickMenuWindow = this;
        const bool selected = it == FSelectedItem;
        if (it->OnAdvancedDrawItem) {
            TOwnerDrawState state = 0;
            if (selected) state |= odSelected;
            if (!it->Enabled) state |= odDisabled;
            if (it->Default) state |= odDefault;
            it->OnAdvancedDrawItem(it, Canvas(), T, state);
        } else {
            it->OnDrawItem(it, Canvas(), T, selected);
        }
        return;
    }
    const TRect saved = D->GetClipRect();
    if (!D->IntersectClipRect(R, 0)) {
        D->SetClipRect(saved, 0);
        return;
    }
    const TPixel colour = Px(FItemText);
    if (info.LineKind == 1) {
        D->FillRect(TRect{R.Left, R.Top + P->FLineMargin, R.Right, R.Top + P->FLineMargin + P->FLineWidth},
                    Px(P->FLineColor), 256);
    } else if (info.LineKind == 2) {
        Int32 flags = TextPlain;
        if (info.Flags & qmfStartEllipsis) flags = 0xD8;
        if (info.Flags & qmfEndEllipsis) flags |= 0x40;
        if (info.Flags & qmfNormalCaption) flags |= TextNoPrefix;
        // A negative FTitleIndent lines the title up with the captions; otherwise it is inset by
        // that amount on both sides of the full row.
        TRect r = P->FTitleIndent < 0 ? TRect{T.Left + P->FTextIndent, T.Top, T.Right - P->FTextIndent, T.Bottom}
                                      : TRect{R.Left + P->FTitleIndent, R.Top, R.Right - P->FTitleIndent, R.Bottom};
        D->TextRectQF(P->FFonts[2], it->Caption.substr(1), r, flags, colour, 272);
    } else {
        Single K = 0;
        if (FOpenLevel > 0) {
            // Lower rows come in later. In a window 400 high at scale 1, a row ending at 100 has E
            // 1 and starts with K 0.4, while one ending at 400 has E 4 and stays at K 1, fully
            // hidden, until the opening level drops below about 0.16.
            const Single E = T.Bottom * 4.0f / std::max(static_cast<Single>(Height()), 256 * P->FScale);
            K = std::clamp(FOpenLevel * 0.4f * E * E, 0.0f, 1.0f);
        }
        // The hover level pushes the text to the right, and the opening holds it back by up to 5
        // pixels at scale 1.
        const Single G = info.HoverLevel - (K > 0 ? std::sqrt(K) * 5 * P->FScale : 0.0f);
        const Int32 g = Round(G);
        TRect tr{T.Left + P->FTextIndent, T.Top, T.Right, T.Bottom};
        const Int32 glyph = ItemGlyphChar(it->ImageIndex);
        const Single fade = (1 - K) * (1 - K);
        if (glyph != NoItemGlyph) {
            TRect gr{tr.Left - P->FGlyphGap + g, tr.Top, tr.Left + P->FGlyphWidth + g, tr.Bottom};
            // Set in its narrow column like a mark: the layout the glyph
            // flags ask for, without the engine's measuring bit.
            D->TextRectQF(P->FFonts[4], String(1, static_cast<wchar_t>(glyph)), gr, TextMark, colour,
                          Round(fade * 226));
        }
        // Applied to items without a glyph as well, so that all captions start at the same place.
        tr.Left += P->FGlyphWidth;
        TRect cr{tr.Left + g, tr.Top, tr.Right + g, tr.Bottom};
        D->TextRectQF(P->FFonts[it->Default ? 1 : 0], it->Caption, cr,
                      (info.Flags & qmfNormalCaption) ? TextNoPrefix | TextPlain : TextPlain, colour,
                      Round(fade * 272));
        if (it->ShortCut != scNone) {
            // Built from the unshifted rectangle: the shortcut stays still at the right edge and
            // does not fade in with the caption.
            TRect sr{tr.Left, T.Top, T.Right - P->FTextIndent, T.Bottom};
            D->TextRectQF(P->FFonts[3], ShortCutToText(it->ShortCut), sr, TextNoPrefix | TextPlain | TextRight,
                          colour, 188);
        }
    }
    D->SetClipRect(saved, 0);
}

void TQuickPopupMenuWindow::DrawMark(TDIB* D, Int32 Index, const TRect& Rect, Int32 Mark, Int32 Opacity) {
    TQuickMenuProp* P = FLook;
    TMenuItem* it = ItemOf(Index);
    const bool checked = it->Checked();
    // These marks are left out for a disabled item. Unchecked, they are drawn at 72/256 of the
    // strength, and mark 1 takes the shape of mark 2. Mark 9 is always that faint, and a checked
    // radio item gets a second, full-strength character on top at the end.
    if (Mark == 1 || Mark == 2 || Mark == 9) {
        if (!it->Enabled) return;
        if (!checked || Mark == 9) {
            if (Mark == 1) Mark = 2;
            Opacity = Opacity * 72 / 256;
        }
    }
    // Mark 12 is the item's own image, a character from another font; an AutoCheck item shows its
    // unchecked state by dimming it to 112/256.
    if (Mark == 12 && it->AutoCheck && !checked) Opacity = Opacity * 112 / 256;
    const TPixel colour = Px(FItemText);
    TRect r = Rect;
    if (Mark == 12)
        D->TextRectQF(P->FFonts[5], String(1, static_cast<wchar_t>(it->ImageIndex & 0xFFFF)), r, TextMark, colour,
                      Opacity);
    else
        D->TextRectQF(P->FFonts[4], String(1, static_cast<wchar_t>(L'a' + Mark)), r, TextMark, colour, Opacity);
    if (Mark == 9 && checked && it->RadioItem()) {
        r = Rect;
        D->TextRectQF(P->FFonts[4], String(1, L'l'), r, TextMark, colour, 256);
    }
}

// ---------------------------------------------------------------------------
bool IsQuickMenuWindowObject(TObject* Form) {
    // The cast also gives false for a nil Form.
    return dynamic_cast<TQuickPopupMenuWindow*>(Form) != nullptr;
}
