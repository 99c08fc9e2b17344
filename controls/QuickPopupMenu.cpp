// The popup menu control: opening, the nested modal loop, keys, mouse,
// host navigation, the submenu timer, executing an item and closing.
#include "QuickPopupMenu.h"

#include <algorithm>
#include <cstdlib>

#include "CommonQuickControls.h"
#include "DIB.h"
#include "Forms.h"
#include "QuickAnimTimer.h"
#include "QuickSysUtils.h"
#include "QuickTimers.h"
#include "VistaUtil.h"

namespace {
// Stored in MenuMouseDownPoint.X to mean that no press on a draggable item is waiting; the tests
// look at X alone, so Y may hold anything then.
constexpr Int32 NoPoint = 2147483647;

// Looks at the direct children and at Visible() alone, so a disabled item or a separator is enough
// for OpenMenuWindow to make a window.
bool HasVisibleItem(TMenuItem* Item) {
    for (Int32 i = 0; i < Item->Count(); ++i)
        if (Item->Items(i)->Visible()) return true;
    return false;
}

// Every enabled, visible item below Item without a hint whose caption has
// two or more characters and is not a line gets its caption as the hint.
void SetHintsFromCaptions(TMenuItem* Item) {
    for (Int32 i = 0; i < Item->Count(); ++i) {
        TMenuItem* c = Item->Items(i);
        if (c->Enabled && c->Visible() && c->Hint.empty() && c->Caption.size() >= 2 && c->Caption[0] != L'-') {
            String h;
            // Each "&" is dropped, so "&Open" gives the hint "Open".
            for (wchar_t ch : c->Caption)
                if (ch != L'&') h += ch;
            c->Hint = h;
        }
        // Runs for hidden and disabled items too, and for those that already had a hint, so their
        // submenus are filled as well.
        SetHintsFromCaptions(c);
    }
}

TPoint CursorPos() {
    POINT p{};
    // The physical call is a function pointer that may be unset; when it is unset or fails, the
    // ordinary call answers. If that fails too, the point stays 0,0.
    if (!(VistaUtil::GetPhysicalCursorPos && VistaUtil::GetPhysicalCursorPos(&p))) GetCursorPos(&p);
    return TPoint{p.x, p.y};
}

bool KeyDown(int VK) {
    // GetKeyState tells the state as of the last message this thread took from its queue, so the
    // answer fits the input being handled rather than the key at this instant.
    return (GetKeyState(VK) & 0x8000) != 0;
}

// The screen point of a mouse message: wheel messages carry screen
// coordinates, the others client coordinates of their window.
TPoint MessagePoint(const MSG& M) {
    // The casts to short keep the sign: on a monitor left of the primary one the low word 0xFFF6
    // must read as -10, not 65526.
    const POINT c{static_cast<short>(LOWORD(M.lParam)), static_cast<short>(HIWORD(M.lParam))};
    if (M.message == WM_MOUSEWHEEL || M.message == WM_MOUSEHWHEEL || !M.hwnd) return TPoint{c.x, c.y};
    POINT s = c;
    ClientToScreen(M.hwnd, &s);
    return TPoint{s.x, s.y};
}
} // namespace

// ---------------------------------------------------------------------------
TQuickPopupMenu::TQuickPopupMenu(TComponent* AOwner) : TPopupMenu(AOwner), PopupAlignment(Popup_Normal) {}

void TQuickPopupMenu::BeforeDestruction() {
    // Set before the windows close, so that UpdateAlphas returns at once for a menu that is going
    // away.
    FDestroying = true;
    CloseWindow(nullptr);
    // Freed from its own handlers while open: the loop and the opening call
    // on the stack below return without touching the menu again.
    if (FAlive) {
        *FAlive = false;
        // FAlive points at a local variable of PopupEx; once that is false, the pointer has done
        // its work and the frames below read their own copy by reference.
        FAlive = nullptr;
        if (ActiveQuickMenu == static_cast<IQuickOpenMenu*>(this)) ActiveQuickMenu = nullptr;
        RemoveQuickMenuHooks();
        EndQuickMenuMode();
        // PopupEx returns early for a freed menu and does not reach its own repost, so a WM_QUIT
        // taken by the loop is handed on here.
        if (FQuitSeen) PostQuitMessage(FQuitCode);
    }
    FreeAndNil(FDragImage);
    TPopupMenu::BeforeDestruction();
}

TMenuItem* TQuickPopupMenu::CreateMenuItem() {
    return New<TQuickMenuItem>(this);
}

void TQuickPopupMenu::DoPopup(TObject* Sender) {
    FNoFlash = false;
    TPopupMenu::DoPopup(Sender);
}

void TQuickPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TPopupMenu::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // Components owned by the menu can be freed from elsewhere; dropping the pointers here keeps
    // the null tests in the timer and window methods valid.
    if (AComponent == FSubmenuTimer) FSubmenuTimer = nullptr;
    if (AComponent == FDragWindow) FDragWindow = nullptr;
    auto* w = dynamic_cast<TQuickPopupMenuWindow*>(AComponent);
    if (!w) return;
    // FWindows is the ordered stack of open levels, root first. A window closed through
    // CloseWindow has already been popped, and then this removes nothing.
    FWindows.erase(std::remove(FWindows.begin(), FWindows.end(), w), FWindows.end());
    if (FFirstWindow == w) FFirstWindow = nullptr;
    if (FActiveWindow == w) FActiveWindow = nullptr;
}

void TQuickPopupMenu::SetOptions(TQuickPopupOptions Value) {
    FOptions = Value;
    // poMultiAlphaBlend takes part in the opacities, so levels already open must be worked out
    // again.
    UpdateAlphas();
}

bool TQuickPopupMenu::IsSelectableItem(TMenuItem* Item) {
    // Accepts nullptr as not selectable. A qmfNoClick item still passes and can be highlighted;
    // the Return key and the mouse release test that flag themselves before they call ExecuteItem.
    return Item && Item->Visible() && Item->Enabled && !Item->IsLine();
}

bool TQuickPopupMenu::IsNoClickItem(TMenuItem* Item) {
    return (QuickMenuItemFlags(Item) & qmfNoClick) != 0;
}

bool TQuickPopupMenu::IsDraggableItem(TMenuItem* Item) {
    return (QuickMenuItemFlags(Item) & qmfDraggable) != 0;
}

Int32 TQuickPopupMenu::LineKindOf(TMenuItem* Item) const {
    // IsLine is asked first, so a caption that begins with "-" but is not a line for its item
    // gives 0.
    return Item && Item->IsLine() ? QuickMenuLineKind(Item->Caption) : 0;
}

// ---------------------------------------------------------------------------
void TQuickPopupMenu::Popup(Int32 X, Int32 Y) {
    PopupEx(X, Y, nullptr, nullptr);
}

// Returns after the menu has closed: it prepares the root item, opens the first window, runs the
// nested loop and then undoes everything. FAlive points at a local flag during that time, which
// serves both as the mark of an opening in progress and as the way to learn that a handler freed
// the menu.
void TQuickPopupMenu::PopupEx(Int32 X, Int32 Y, TControl* Bar, TMenuItem* Item) {
    // Asked again from one of its own handlers while open: nothing.
    if (FAlive) return;
    // One menu is open at a time, since the hooks, the saved window and ActiveQuickMenu are shared
    // globals.
    if (ActiveQuickMenu) CloseActiveQuickMenu();
    FIgnoreFirstRelease = false;
    if (!FWindows.empty()) return;
    if (Bar) SetPopupComponent(Bar);
    bool alive = true;
    FAlive = &alive;
    FHasPassOn = FQuitSeen = false;

    FSubmenuTimer = New<TQuickTimer>(this);
    FSubmenuTimer->OnTimer = TNotifyEvent(this, &TQuickPopupMenu::SubmenuTimerTick);
    PopupPoint = TPoint{X, Y};
    bool open = true;
    if (!Item) {
        FRootItem = Items();
        DoPopup(this);
    } else {
        FRootItem = Item;
        // An item borrowed from another popup menu needs that menu's own popup handlers, with the
        // same popup component, before its children are shown. For an item whose parent menu is of
        // another kind, neither branch runs.
        if (auto* m = dynamic_cast<TQuickPopupMenu*>(Item->GetParentMenu()); m && m != this) {
            m->SetPopupComponent(PopupComponent());
            m->DoPopup(m);
        } else if (m == this) {
            DoPopup(this);
        }
        // The handlers above may have freed this menu; the flag is a local, so it can still be
        // read when no member can.
        if (!alive) return;
        if (!Item->Enabled)
            open = false;
        else
            OnSelectItem(this, Item);
    }
    if (!alive) return;
    if (open && FRootItem) {
        FRootItem->RethinkHotkeys();
        FRootItem->RethinkLines();
        if (HighVisibilityOn) SetHintsFromCaptions(FRootItem);
        // Must come before the first window opens: that may already open a submenu, and
        // ExecuteItem then returns activation to the window saved here.
        BeginQuickMenuMode();
        ActiveQuickMenu = this;
        if (TQuickPopupMenuWindow* w = OpenMenuWindow(FRootItem, X, Y, 0)) {
            // Without a menu bar, a capture held by another window of this thread would keep the
            // mouse messages from the menu, so the menu window takes it over.
            if (!ActiveNewMenu && GetCapture()) SetCapture(w->Handle());
            // A release outside the menu closes it only after a press inside or on a double click.
            // Starting at 0 lets the button that opened the menu come up outside without closing
            // it.
            FButtonState = 0;
            MenuMouseDownPoint.X = NoPoint;
            InstallQuickMenuHooks();
            Run(alive);
            if (!alive) return;
        }
        // Another menu opened from a handler may have taken the place by now, and its entry must
        // stay.
        if (ActiveQuickMenu == static_cast<IQuickOpenMenu*>(this)) ActiveQuickMenu = nullptr;
        EndQuickMenuMode();
    }
    // Windows may be left when the loop never ran.
    CloseWindow(nullptr);
    RemoveQuickMenuHooks();
    FreeAndNil(FSubmenuTimer);
    FRootItem = nullptr;
    FAlive = nullptr;
    // The closed windows go now: their release would also drop the mouse
    // move that leads a passed-on click.
    for (HWND h : FReleased) {
        MSG m;
        // IsWindow is asked on every turn because dispatching the release can destroy the window.
        // The filter takes CM_RELEASE alone and leaves other messages queued.
        while (IsWindow(h) && PeekMessageW(&m, h, CM_RELEASE, CM_RELEASE, PM_REMOVE))
            DispatchMessageW(&m);
    }
    FReleased.clear();
    if (FHasPassOn) PassOnClick();
    // The loop took a WM_QUIT meant for the caller's loop.
    if (FQuitSeen) PostQuitMessage(FQuitCode);
}

TQuickPopupMenuWindow* TQuickPopupMenu::OpenMenuWindow(TMenuItem* Item, Int32 X, Int32 Y, Int32 Level) {
    // Clicking the parent item lets its handler fill the submenu just before it is shown. The
    // menu's own root is left out, as DoPopup has done that for it. Visibility is tested
    // afterwards, because the handler may have changed the children.
    if (Item != Items()) {
        Item->Click();
        Item->RethinkLines();
    }
    if (!FRootItem || !HasVisibleItem(Item)) return nullptr;
    // The last window is taken as the parent, so deeper levels must be closed before this call;
    // ExecuteItem does that with CloseChildrenOf.
    TQuickPopupMenuWindow* parent = FWindows.empty() ? nullptr : FWindows.back();
    auto* w = New<TQuickPopupMenuWindow>(this);
    FWindows.push_back(w);
    if (Level == 0) FFirstWindow = w;
    w->FMenu = this;
    w->FParentItem = Item;
    w->FLevel = Level;
    w->HandleNeeded();
    // A submenu starts from its parent's look, which carries handler changes and FOpenLeft down
    // the levels. OnOpenWindow follows and may alter this copy, so colours, border and opacity are
    // read after it.
    w->FLook->Assign(parent && Level > 0 ? parent->FLook : DefaultQuickMenuProp);
    OnOpenWindow(this, w);
    TQuickMenuProp* p = w->FLook;
    w->SetColor(p->FBackColor);

    TPopupAlignment align = Item == FRootItem ? Alignment : paLeft;
    TRect parentRect{};
    if (parent && Level > 0) {
        parentRect = parent->ItemScreenRect(Item);
        // The caller's X is meant for opening to the right; when the levels run leftward, the left
        // edge of the parent item replaces it.
        if (p->FOpenLeft) {
            align = paRight;
            X = parentRect.Left;
        }
    }
    w->Arrange(X, Y, align);
    if (parent && Level > 0 && (align == paLeft || align == paRight)) {
        TRect r = w->BoundsRect();
        // The frame is taken off before the comparison, so touching or overlapping frames do not
        // count. With a border of 3, a window at Left 200 has its inside at 203, and a parent item
        // whose Right is 203 is not overlapped.
        r = TRect{r.Left + p->FBorder, r.Top + p->FBorder, r.Right - p->FBorder, r.Bottom - p->FBorder};
        const bool overlaps = r.Left < parentRect.Right && parentRect.Left < r.Right && r.Top < parentRect.Bottom &&
                              parentRect.Top < r.Bottom;
        if (overlaps) {
            // Pushed back over its parent item: the other side, and deeper
            // levels keep going that way.
            if (align == paLeft) {
                align = paRight;
                X = parentRect.Left;
            } else {
                align = paLeft;
                X = parentRect.Right;
            }
            w->Arrange(X, Y, align);
            // Flipped in this window's own look; its submenus copy that look and so start on the
            // new side.
            p->FOpenLeft = !p->FOpenLeft;
        }
    }
    // FAlpha is a plain integer that handlers may set, and a Byte would wrap 256 to 0, hence the
    // clamp. The fade first jumps to this opacity, then UpdateAlphas may set another target from
    // the whole stack, and the window finally gets what the fade holds.
    w->SetOpacity(static_cast<Byte>(std::clamp(p->FAlpha, 0, 255)));
    w->FFade.SetTarget(std::clamp(p->FAlpha, 0, 255), false);
    UpdateAlphas();
    w->SetOpacity(static_cast<Byte>(std::clamp(Round(w->FFade.Current), 0, 255)));
    w->FTicking = AddAnimCallback(AnimMethod<&TQuickPopupMenuWindow::AnimTick>(w), false);
    // Shown without activation, so the window the user was working in stays active; the keys reach
    // the menu through the nested loop instead.
    w->ShowNoActivate();
    FPopupCursorPos = CursorPos();
    // The release that ends the opening click must not pick an item. With the right button that
    // holds anywhere; with the left one only if the pointer is inside the new window's frame, so
    // pressing on a menu bar and dragging into the menu still works.
    if (KeyDown(VK_RBUTTON)) FIgnoreFirstRelease = true;
    if (KeyDown(VK_LBUTTON)) {
        const TRect b = w->BoundsRect();
        const Int32 B = p->FBorder;
        if (FPopupCursorPos.X >= b.Left + B && FPopupCursorPos.X < b.Right - B && FPopupCursorPos.Y >= b.Top + B &&
            FPopupCursorPos.Y < b.Bottom - B)
            FIgnoreFirstRelease = true;
    }
    if (parent && Level > 0) parent->OpenItem = Item;
    // The default item found by the layout opens its submenu at once.
    if (TMenuItem* d = w->FOpenAtOnce) {
        // Cleared before the call, so the request is used once. ExecuteItem comes back to
        // OpenMenuWindow for the next level, which needs this window to be the last in FWindows.
        w->FOpenAtOnce = nullptr;
        ExecuteItem(d, true, 0);
    }
    return w;
}

void TQuickPopupMenu::OpenSubmenu(TQuickPopupMenuWindow* W, TMenuItem* Item) {
    const TRect r = W->ItemScreenRect(Item);
    const TQuickMenuProp* p = W->FLook;
    // Raised by frame and top padding so that the first row lines up with the parent item: for an
    // item at 100, a border of 1 and a margin of 2 the window starts at 97, and its content at 97
    // + 1 + 2 = 100.
    OpenMenuWindow(Item, r.Right + p->FMargins.Right, r.Top - p->FBorder - p->FMargins.Top, W->FLevel + 1);
}

// ---------------------------------------------------------------------------
void TQuickPopupMenu::Run(bool& Alive) {
    // If a loop is already running, it serves the new window too and no second one is nested.
    if (!FRunning) RunLoop(Alive);
    if (Alive) StopSubmenuTimer();
}

// Two flags end the loop: CloseWindow clears FRunning when the last window goes, and
// BeforeDestruction clears Alive. After Alive is false no member may be touched, so it is tested
// first.
void TQuickPopupMenu::RunLoop(bool& Alive) {
    FRunning = true;
    HideCaret(nullptr);
    try {
        while (Alive && FRunning) {
            MSG m;
            if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                Idle();
                continue;
            }
            bool handled = false;
            // The application's handler sees each message before the menu does and can keep it
            // from the menu by setting handled.
            Application->OnMessage(m, handled);
            if (handled) continue;
            switch (m.message) {
            case WM_QUIT:
                // Only noted here, because the caller's loop must end as well; it is posted again
                // once the menu has been taken down.
                FQuitSeen = true;
                FQuitCode = static_cast<Int32>(m.wParam);
                CloseWindow(nullptr);
                break;
            case WM_CLOSE:
            case WM_NCLBUTTONDOWN:
            case WM_NCRBUTTONDOWN:
            case WM_NCMBUTTONDOWN:
                // A press on a window's title or frame ends the menu first and then does its
                // normal work there. Closing runs handlers, so Alive is tested before going on.
                CloseWindow(nullptr);
                if (!Alive) return;
                TranslateMessage(&m);
                DispatchMessageW(&m);
                break;
            case WM_HELP:
                HandleHelp();
                break;
            default:
                if (m.message >= WM_KEYFIRST && m.message <= WM_SYSDEADCHAR)
                    HandleKey(m);
                else if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSEHWHEEL)
                    HandleMouse(m);
                else {
                    // Painting, timers and posted commands go on as usual while the menu is open.
                    // Key messages are not translated or dispatched by this loop, so the focused
                    // control sees no typing.
                    TranslateMessage(&m);
                    DispatchMessageW(&m);
                }
            }
        }
    } catch (...) {
        if (Alive) {
            CloseWindow(nullptr);
            FRunning = false;
        }
        ShowCaret(nullptr);
        throw;
    }
    if (!Alive) return;
    CloseWindow(nullptr);
    FRunning = false;
    ShowCaret(nullptr);
}

void TQuickPopupMenu::Idle() {
    bool done = true;
    // A handler that still has work sets done to false, and the loop then polls again instead of
    // sleeping.
    Application->OnIdle(Application, done);
    // The platform's rule: only the GUI thread runs queued calls.
    if (CheckSynchronize()) done = false;
    // A step that closed the menu has nothing left to wait for.
    if (done && FRunning) WaitMessage();
}

void TQuickPopupMenu::HandleHelp() {
    if (KeyDown(VK_SHIFT) || KeyDown(VK_CONTROL) || KeyDown(VK_MENU)) return;
    Int32 context = 0;
    if (TQuickPopupMenuWindow* w = DeepestWindow()) {
        // Climbs from the selected item, or from the item that opened the window, toward the root
        // until a context other than 0 turns up. The menu's own context is the last resort, and 0
        // everywhere shows no help.
        for (TMenuItem* i = w->FSelectedItem ? w->FSelectedItem : w->FParentItem; i && !context; i = i->Parent())
            context = i->HelpContext;
    }
    if (!context) context = HelpContext;
    if (context) Application->HelpContext(context);
}

// ---------------------------------------------------------------------------
void TQuickPopupMenu::HandleKey(MSG& Msg) {
    // Any key message, a key release included, cancels a submenu the mouse was about to open or
    // close, so that it cannot change the levels under the keyboard user.
    StopSubmenuTimer();
    if (!DeepestWindow()) return;
    // Pressing Alt leaves the whole menu, not just the deepest level.
    if (Msg.message == WM_SYSKEYDOWN && Msg.wParam == VK_MENU) {
        CloseWindow(nullptr);
        return;
    }
    if (Msg.message == WM_KEYDOWN) KeyPress(static_cast<Word>(Msg.wParam));
}

void TQuickPopupMenu::PassKeyToBar(Word Key) {
    // Reached when Left or Right finds no other column, which lets the bar act on the key. The
    // call is synchronous and the bar may close this menu inside it, so KeyPress returns straight
    // afterwards.
    if (ActiveNewMenu && ActiveNewMenuWnd) SendMessageW(ActiveNewMenuWnd, WM_KEYDOWN, Key, 0);
}

void TQuickPopupMenu::KeyPress(Word Key) {
    // Keys work on the deepest open window, whichever window the pointer is over.
    TQuickPopupMenuWindow* W = DeepestWindow();
    if (!W) return;
    TMenuItem* S = W->FSelectedItem;
    switch (Key) {
    case VK_RETURN:
        if (S && !IsNoClickItem(S)) ExecuteItem(S, true, 0);
        return;
    case VK_ESCAPE:
    case VK_F3:
        CloseWindow(W);
        return;
    case VK_DOWN:
    case VK_UP:
    case VK_HOME:
    case VK_END:
    case VK_NEXT:
    case VK_PRIOR:
        MoveSelection(W, Key);
        return;
    case VK_LEFT:
        // In a submenu with one column, or with nothing selected, Left goes back one level; with
        // several columns it moves between them first.
        if (W->FLevel > 0 && (!S || W->ColumnCount() == 1)) {
            CloseWindow(W);
            return;
        }
        // With a single column the search wraps round to the same column and can find S itself,
        // which counts as no neighbour.
        if (TMenuItem* n = NeighbourInColumn(W, S, -1); n && n != S)
            W->SelectItem(n, true, true);
        else
            PassKeyToBar(Key);
        return;
    case VK_RIGHT:
        // An item with a submenu opens it before any move to the next column is considered.
        if (S && S->Count() > 0 && IsSelectableItem(S)) {
            ExecuteItem(S, true, 0);
            return;
        }
        if (TMenuItem* n = NeighbourInColumn(W, S, 1); n && n != S)
            W->SelectItem(n, true, true);
        else
            PassKeyToBar(Key);
        return;
    default:
        if (const wchar_t c = MenuKeyToChar(Key)) TypeAhead(W, c);
    }
}

void TQuickPopupMenu::MoveSelection(TQuickPopupMenuWindow* W, Word Key) {
    const Int32 n = W->ItemCount();
    if (n == 0) return;
    // Home searches forward from before the first item and End backward from past the last, so
    // each lands on the outermost selectable item.
    const bool forward = Key == VK_DOWN || Key == VK_HOME || Key == VK_NEXT;
    const Int32 dir = forward ? 1 : -1;
    TMenuItem* S = W->FSelectedItem;
    Int32 i = S ? W->IndexOfItem(S) : -1;
    // Start values one step outside the list: forward, -1 + 1 gives 0; backward, with 5 items, (0
    // - 1 + 5) % 5 gives 4.
    if (!S || i < 0 || Key == VK_HOME || Key == VK_END) i = forward ? -1 : 0;
    // The page keys move by 8 selectable items and wrap like the arrows.
    const Int32 steps = Key == VK_NEXT || Key == VK_PRIOR ? 8 : 1;
    for (Int32 s = 0; s < steps; ++s) {
        Int32 tries = 0;
        // Skips lines and disabled items. The tries counter stops after one full circle, so a
        // window without a selectable item does not loop forever; the test after the loop then
        // leaves the selection alone.
        do {
            i = (i + dir + n) % n;
        } while (!W->FItems[static_cast<size_t>(i)].Selectable && ++tries < n);
    }
    if (W->FItems[static_cast<size_t>(i)].Selectable) W->SelectItem(W->ItemOf(i), true, true);
}

TMenuItem* TQuickPopupMenu::NeighbourInColumn(TQuickPopupMenuWindow* W, TMenuItem* S, Int32 Delta) {
    const Int32 idx = W->IndexOfItem(S);
    const Int32 cc = W->ColumnCount();
    if (idx < 0 || cc <= 0) return nullptr;
    const TMenuInfo& si = W->FItems[static_cast<size_t>(idx)];
    // The remainder of a negative number is negative in C++, so the count is added once: column 0
    // with Delta -1 and 3 columns gives -1, then 2.
    const Int32 target = ((si.Column + Delta) % cc + cc) % cc;
    const Int32 mid = (si.Rect.Top + si.Rect.Bottom) / 2;
    const Int32 first = W->FColumns[static_cast<size_t>(target)].FirstItem;
    // The items of a column are contiguous and end where the next column's first item begins.
    const Int32 last = target + 1 < cc ? W->FColumns[static_cast<size_t>(target) + 1].FirstItem : W->ItemCount();
    // Takes the first selectable item that reaches the height of S's middle: with the middle at 50
    // and rows 0-20, 20-40 and 40-60 that is the third. If the column is shorter or ends in
    // unselectable rows, the second loop takes the nearest one above.
    for (Int32 i = first; i < last; ++i) {
        const TMenuInfo& m = W->FItems[static_cast<size_t>(i)];
        if (m.Selectable && m.Rect.Bottom >= mid) return W->ItemOf(i);
    }
    for (Int32 i = last - 1; i >= first; --i) {
        const TMenuInfo& m = W->FItems[static_cast<size_t>(i)];
        if (m.Selectable && m.Rect.Top <= mid) return W->ItemOf(i);
    }
    return nullptr;
}

void TQuickPopupMenu::TypeAhead(TQuickPopupMenuWindow* W, wchar_t C) {
    const Int32 n = W->ItemCount();
    TMenuItem* S = W->FSelectedItem;
    // With nothing selected, -1 makes the scan begin at item 0.
    const Int32 start = S ? W->IndexOfItem(S) : -1;
    TMenuItem* first = nullptr;
    bool several = false;
    auto scan = [&](auto Matches) {
        // Starts behind the selection and ends on it: from item 2 of 5 the order is 3, 4, 0, 1, 2.
        // Pressing the same character again therefore steps through all its matches.
        for (Int32 k = 1; k <= n; ++k) {
            TMenuItem* it = W->ItemOf(((start + k) % n + n) % n);
            if (!it || !Matches(it)) continue;
            if (!first)
                first = it;
            else if (it != first)
                several = true;
        }
    };
    // Marked accelerators win. First letters are tried only if none matched, and then just for
    // items without an accelerator. Captions with qmfNormalCaption show "&" as text, so it is not
    // read as a mark there.
    scan([&](TMenuItem* it) {
        return it->Enabled && it->Visible() && !(QuickMenuItemFlags(it) & qmfNormalCaption) &&
               IsAccel(static_cast<Word>(C), it->Caption);
    });
    if (!first)
        scan([&](TMenuItem* it) {
            const bool accel = !(QuickMenuItemFlags(it) & qmfNormalCaption) && GetHotkey(it->Caption) != 0;
            return it->Enabled && it->Visible() && !accel && !it->Caption.empty() &&
                   std::towupper(it->Caption[0]) == std::towupper(C);
        });
    if (!first) return;
    W->SelectItem(first, true, true);
    // A single match is carried out at once; with several, the character just moves the selection.
    if (!several || first == S) ExecuteItem(first, true, 0);
}

Int32 TQuickPopupMenu::NavCommand(Int32 Code, Int32 Value) {
    Word key = 0;
    switch (Code) {
    case 0:
    case 1:
    case 3:
    case 7:
        // In this group the sign of Value picks the direction, while the groups below act on
        // positive values alone.
        key = Value > 0 ? VK_DOWN : Value < 0 ? VK_UP : 0;
        break;
    case 10:
        key = Value > 0 ? VK_RETURN : 0;
        break;
    case 11:
        key = Value > 0 ? VK_ESCAPE : 0;
        break;
    case 13:
    case 40:
        key = Value > 0 ? VK_UP : 0;
        break;
    case 14:
    case 41:
        key = Value > 0 ? VK_DOWN : 0;
        break;
    case 42:
        key = Value > 0 ? VK_LEFT : 0;
        break;
    case 43:
        key = Value > 0 ? VK_RIGHT : 0;
        break;
    default:
        return 0;
    }
    if (key) {
        StopSubmenuTimer();
        KeyPress(key);
    }
    // A known code is reported as handled even when its Value led to no key; 0 is kept for codes
    // the menu does not know.
    return 1;
}

// ---------------------------------------------------------------------------
TQuickPopupMenuWindow* TQuickPopupMenu::WindowAt(TPoint P) const {
    // Deepest level first, because a submenu may overlap its parent and then gets the point.
    for (auto it = FWindows.rbegin(); it != FWindows.rend(); ++it) {
        const TRect b = (*it)->BoundsRect();
        if ((*it)->Visible() && P.X >= b.Left && P.X < b.Right && P.Y >= b.Top && P.Y < b.Bottom) return *it;
    }
    return nullptr;
}

TQuickPopupMenuWindow* TQuickPopupMenu::FindWindow(TMenuItem* Item) const {
    if (!Item) return nullptr;
    for (TQuickPopupMenuWindow* w : FWindows)
        if (w->FParentItem == Item->Parent()) return w;
    return nullptr;
}

void TQuickPopupMenu::HandleMouse(MSG& Msg) {
    const TShiftState origin = MouseMessageOrigin();
    for (TQuickPopupMenuWindow* w : FWindows)
        if (Msg.hwnd && w->HandleAllocated() && IsChild(w->Handle(), Msg.hwnd)) {
            TranslateMessage(&Msg);
            DispatchMessageW(&Msg);
            return;
        }
    const UINT msg = Msg.message;
    if (msg == WM_LBUTTONUP || msg == WM_RBUTTONUP) {
        ReleaseCapture();
        if (FIgnoreFirstRelease) {
            FIgnoreFirstRelease = false;
            return;
        }
    }
    const TPoint P = MessagePoint(Msg);
    TQuickPopupMenuWindow* W = WindowAt(P);
    bool closingClick = false;
    switch (msg) {
    case WM_MOUSEMOVE: {
        // More than 16 pixels of travel means the user is dragging to an item, so the release
        // counts again. From X 100, a move to 116 is still ignored and one to 117 is enough.
        if (FIgnoreFirstRelease && (std::abs(P.X - FPopupCursorPos.X) > 16 || std::abs(P.Y - FPopupCursorPos.Y) > 16))
            FIgnoreFirstRelease = false;
        // Windows also sends moves when the pointer has not moved, for instance when a window
        // appears under it; comparing with the last point keeps these from undoing a keyboard
        // selection.
        if (W && (P.X != LastMenuMousePos.X || P.Y != LastMenuMousePos.Y) && MenuMouseDownPoint.X == NoPoint) {
            SetActiveWindow(W);
            const TPoint c = W->ScreenToClient(P);
            TMenuItem* item = W->ItemAt(c.X, c.Y);
            if (item) {
                const Int32 i = W->IndexOfItem(item);
                // The flag was set earlier and the item may have been enabled or disabled since,
                // so it is refreshed before use.
                W->FItems[static_cast<size_t>(i)].Selectable = item->Enabled && !item->IsLine();
            }
            if (item && item != W->FSelectedItem) {
                W->SelectItem(item, false, true);
                // The timer's Tag holds the item it waits for, as an integer; 0 means that nothing
                // is pending.
                TMenuItem* pending = FSubmenuTimer ? reinterpret_cast<TMenuItem*>(FSubmenuTimer->Tag) : nullptr;
                // An item with children starts the wait for its submenu. A plain item starts the
                // wait to close another item's open submenu, which leaves time to cross
                // neighbouring rows on the way into it.
                if (item->Enabled && item->Count() > 0) {
                    StopSubmenuTimer();
                    StartSubmenuTimer(W, item);
                } else if ((W->OpenItem && W->OpenItem != item && W != DeepestWindow()) ||
                           (pending && pending != item)) {
                    // When a plain item is already pending, closing is under way, so the timer is
                    // not stopped but just handed the new item; a pending submenu is cancelled
                    // first.
                    if (!(pending && pending->Count() == 0)) StopSubmenuTimer();
                    StartSubmenuTimer(W, item);
                }
            }
        } else if (MenuMouseDownPoint.X != NoPoint &&
                   (std::abs(P.X - MenuMouseDownPoint.X) > 8 || std::abs(P.Y - MenuMouseDownPoint.Y) > 8)) {
            TMenuItem* s = W ? W->FSelectedItem : nullptr;
            // Cleared before the drag starts, so that one press starts at most one drag.
            MenuMouseDownPoint.X = NoPoint;
            if (s && IsDraggableItem(s) && IsSelectableItem(s)) {
                TPoint pos{};
                W->RenderItemImage(s, FDragImage, pos);
                FDragHotSpot = TPoint{P.X - pos.X + 1, P.Y - pos.Y + 1};
                FDragWindow = W;
                DragItem(s);
            }
        }
        if (!W && ActiveNewMenu && ActiveNewMenuWnd) {
            RECT r;
            // Moves over the menu bar are forwarded in its client coordinates, so the bar can
            // follow the pointer while the menu takes the mouse input.
            GetWindowRect(ActiveNewMenuWnd, &r);
            if (P.X >= r.left && P.X < r.right && P.Y >= r.top && P.Y < r.bottom) {
                POINT c{P.X, P.Y};
                ScreenToClient(ActiveNewMenuWnd, &c);
                SendMessageW(ActiveNewMenuWnd, WM_MOUSEMOVE, Msg.wParam, MAKELPARAM(c.x, c.y));
            }
        }
        LastMenuMousePos = P;
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        if (W) {
            if (msg == WM_LBUTTONDOWN) {
                // Inside the menu a press is merely remembered; the item is carried out on
                // release, so the user can still slide to another one.
                FButtonState = 1;
                const TPoint c = W->ScreenToClient(P);
                if (IsDraggableItem(W->ItemAt(c.X, c.Y))) SetMenuMouseDownPoint(P.X, P.Y);
            } else {
                FButtonState = 2;
            }
        } else {
            CloseWindow(nullptr);
            closingClick = true;
        }
        break;
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
        if (!W) {
            CloseWindow(nullptr);
            closingClick = true;
        }
        break;
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: {
        MenuMouseDownPoint.X = NoPoint;
        const bool dbl = msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK;
        if (W) {
            const TPoint c = W->ScreenToClient(P);
            TMenuItem* item = W->ItemAt(c.X, c.Y);
            // A release on the frame or on a qmfNoClick item does nothing and leaves the menu
            // open.
            if (item && !IsNoClickItem(item)) {
                TShiftState s = origin;
                if (dbl) s |= ssDouble;
                s |= msg == WM_RBUTTONUP || msg == WM_RBUTTONDBLCLK ? ssRight : ssLeft;
                ExecuteItem(item, false, s);
            }
        } else if (FButtonState != 0 || dbl) {
            StopSubmenuTimer();
            CloseWindow(nullptr);
        }
        break;
    }
    case WM_MOUSEWHEEL:
        if ((FOptions & poScrollOnMouseWheel) && DeepestWindow()) {
            TQuickPopupMenuWindow* d = DeepestWindow();
            const Int32 delta = static_cast<short>(HIWORD(Msg.wParam));
            // A window that scrolls moves its content; otherwise the wheel moves the selection.
            if (d->ScrollBarVisible()) {
                d->WheelScroll(delta);
            } else {
                // A part of a notch does nothing: only whole notches step.
                const Int32 steps = -delta / 120;
                // A turn toward the user has a negative delta: -120 gives 1 and one step down. A
                // delta of -240 gives 2 but still makes a single step.
                if (steps >= 1)
                    KeyPress(VK_DOWN);
                else if (steps <= -1)
                    KeyPress(VK_UP);
                if (TMenuItem* s = d->FSelectedItem) {
                    const TRect r = d->ItemScreenRect(s);
                    const TPoint now = CursorPos();
                    POINT to{now.X, (r.Top + r.Bottom) / 2};
                    // The pointer follows the selection. It keeps its X when that is well inside
                    // the row; otherwise it goes to three quarters of the width, for example 250
                    // for a row from 100 with width 200.
                    if (!(now.X >= r.Left + 4 && now.X <= r.Right - 5)) to.x = r.Left + r.Width() * 3 / 4;
                    if (VistaUtil::SetPhysicalCursorPos) {
                        LogicalToPhysicalPointSafe(d->Handle(), to);
                        VistaUtil::SetPhysicalCursorPos(to.x, to.y);
                    } else {
                        SetCursorPos(to.x, to.y);
                    }
                }
            }
        }
        break;
    default:
        break;
    }
    // FRunning is false only once the menu has really ended; with poEatClicks the click stops
    // here.
    if (closingClick && !FRunning && !(FOptions & poEatClicks)) {
        TComponent* pc = PopupComponent();
        // A click on the component the menu belongs to is swallowed, as it could open the menu
        // again at once; poClickAnyOutside turns this exception off.
        if (!(pc && !(FOptions & poClickAnyOutside) && FindDragTarget(P, true) == pc)) {
            FHasPassOn = true;
            // Kept instead of posted here, because the menu windows are still being released;
            // PopupEx passes it on at the end.
            FPassOn = Msg;
            FPassOnPoint = P;
        }
    }
}

// The closing click reaches the window under the point: the message's own
// window unless that was one of the menu's (which held the capture).
void TQuickPopupMenu::PassOnClick() {
    FHasPassOn = false;
    HWND target = FPassOn.hwnd;
    // A live window without a control of this library keeps its click. The point decides when the
    // message had no window, when it belonged to a menu window or when its window is gone.
    if (!target || FindControl(target) == nullptr || dynamic_cast<TQuickPopupMenuWindow*>(FindControl(target))) {
        if (!target || dynamic_cast<TQuickPopupMenuWindow*>(FindControl(target)) || !IsWindow(target))
            target = WindowFromPoint(POINT{FPassOnPoint.X, FPassOnPoint.Y});
    }
    if (!target) return;
    POINT c{FPassOnPoint.X, FPassOnPoint.Y};
    // The target may not be the window the message was for, so client coordinates are worked out
    // anew from the screen point.
    ScreenToClient(target, &c);
    const LPARAM lp = MAKELPARAM(c.x, c.y);
    // The move goes first, so the target knows where the pointer is before the press arrives.
    PostMessageW(target, WM_MOUSEMOVE, 0, lp);
    PostMessageW(target, FPassOn.message, FPassOn.wParam, lp);
}

// ---------------------------------------------------------------------------
void TQuickPopupMenu::StartSubmenuTimer(TQuickPopupMenuWindow*, TMenuItem* Item) {
    if (!FSubmenuTimer) return;
    // The Tag is a bare pointer: the item must outlive the wait, or StopSubmenuTimer must be
    // called before it is freed.
    FSubmenuTimer->Tag = reinterpret_cast<NativeInt>(Item);
    // Closing waits half as long again as opening: with a SubmenuDelay of 400, 400 ms for an item
    // with children and 600 ms for a plain one.
    FSubmenuTimer->SetInterval(Item && Item->Count() > 0 ? SubmenuDelay : SubmenuDelay * 3 / 2);
    FSubmenuTimer->SetEnabled(true);
}

void TQuickPopupMenu::StopSubmenuTimer() {
    if (!FSubmenuTimer) return;
    FSubmenuTimer->SetEnabled(false);
    FSubmenuTimer->Tag = 0;
}

void TQuickPopupMenu::SubmenuTimerTick(TObject*) {
    if (!FSubmenuTimer) return;
    // Read before StopSubmenuTimer, which sets the Tag to 0.
    auto* item = reinterpret_cast<TMenuItem*>(FSubmenuTimer->Tag);
    StopSubmenuTimer();
    if (!item) return;
    // A plain item was pending to close the submenu beside it; an item with children was pending
    // to open its own.
    if (item->Count() == 0) {
        if (TQuickPopupMenuWindow* w = FindWindow(item)) CloseChildrenOf(w);
    } else {
        ExecuteItem(item, true, 0);
    }
}

// ---------------------------------------------------------------------------
void TQuickPopupMenu::ExecuteItem(TMenuItem* Item, bool ByKey, TShiftState Shift) {
    (void)ByKey;
    if (!IsSelectableItem(Item)) return;
    TQuickPopupMenuWindow* W = FindWindow(Item);
    if (Item->Count() == 0) {
        // qmfNoClose works for right clicks and for touch or pen input. A left click or a key,
        // which passes Shift 0, closes the menu all the same.
        const bool stays = (QuickMenuItemFlags(Item) & qmfNoClose) &&
                           (Shift & (ssRight | QuickMenuTouchMark | QuickMenuPenMark));
        if (!(Shift & ssDouble)) {
            if (!stays) FlashItem(W, Item);
            // Posted, so the item's handler does not run inside this call. It comes before
            // CloseWindow because the closing handlers may free the menu.
            PostItemCommand(Item);
            if (!stays) {
                CloseWindow(nullptr);
            } else if (W) {
                W->Invalidate();
                if (!(Shift & (QuickMenuTouchMark | QuickMenuPenMark)) && W->AddAnimatedItem(Item))
                    W->FItems[static_cast<size_t>(W->IndexOfItem(Item))].HoverLevel = 0;
            }
        } else if (stays) {
            // The first click of the pair has already posted the command, so the second one just
            // closes the menu.
            CloseWindow(nullptr);
        }
        return;
    }
    if (Shift & ssDouble) {
        for (Int32 i = 0; i < Item->Count(); ++i) {
            TMenuItem* d = Item->Items(i);
            // A double click on an item with a submenu runs the first default child. If that child
            // cannot be selected, nothing happens and later defaults are not tried.
            if (!d->Default) continue;
            if (IsSelectableItem(d)) {
                FlashItem(FindWindow(d), d);
                PostItemCommand(d);
                CloseWindow(nullptr);
            }
            return;
        }
        return;
    }
    if (!W) return;
    // OpenItem alone is not enough; a window for the item must exist too. A submenu already open
    // is left as it is.
    const bool open = W->OpenItem == Item &&
                      std::any_of(FWindows.begin(), FWindows.end(),
                                  [&](TQuickPopupMenuWindow* w) { return w->FParentItem == Item; });
    if (!open) {
        // Leaves W as the last window, which OpenMenuWindow then takes as the parent.
        CloseChildrenOf(W);
        if (W->AddAnimatedItem(Item)) W->FItems[static_cast<size_t>(W->IndexOfItem(Item))].FlashLevel = 1.0f;
        OpenSubmenu(W, Item);
        // Moves queued while the submenu was being opened are outdated and could shift the
        // selection away from its parent item.
        RemovePendingMouseMoves(nullptr);
    }
    RestoreActiveWindow();
}

void TQuickPopupMenu::DragItem(TMenuItem* Item) {
    FNoFlash = true;
    // With Shift 0 a plain item closes the menu even when it has qmfNoClose. FNoFlash stays set
    // until the next DoPopup clears it.
    ExecuteItem(Item, true, 0);
}

void TQuickPopupMenu::FlashItem(TQuickPopupMenuWindow* W, TMenuItem* Item) {
    if (W && FancyAnimations > 0) W->StartClickFlash(Item);
}

void TQuickPopupMenu::PostItemCommand(TMenuItem* Item) {
    HWND target = PopupList.Window();
    // Commands of a main menu's items belong to the window that owns that menu; others go to the
    // shared popup window.
    if (auto* mm = dynamic_cast<TMainMenu*>(Item->GetParentMenu()))
        if (auto* wc = dynamic_cast<TWinControl*>(mm->Owner())) target = wc->Handle();
    if (target) PostMessageW(target, WM_COMMAND, Item->Command(), 0);
}

void TQuickPopupMenu::RestoreActiveWindow() {
    // The saved window may have been destroyed while the menu was open. The leading :: selects the
    // Windows function instead of the member of the same name.
    if (SavedActiveWindow && IsWindow(SavedActiveWindow)) ::SetActiveWindow(SavedActiveWindow);
}

// ---------------------------------------------------------------------------
void TQuickPopupMenu::CloseChildrenOf(TQuickPopupMenuWindow* Window) {
    const auto it = std::find(FWindows.begin(), FWindows.end(), Window);
    // Nothing to do for a window that is no longer open or that is already the deepest.
    if (it == FWindows.end() || it + 1 == FWindows.end()) return;
    Window->OpenItem = nullptr;
    CloseWindow(*(it + 1));
}

// Closes Window and every level below it, nullptr meaning the root and so the whole menu. For
// levels 0, 1, 2 and Window 0 the close events come in the order 0, 2, 1, while the windows
// themselves go 2, 1, 0.
void TQuickPopupMenu::CloseWindow(TQuickPopupMenuWindow* Window) {
    if (!Window) Window = FWindows.empty() ? nullptr : FWindows.front();
    if (Window) {
        // A window already taken off the stack is ignored, so a repeated call raises no second
        // event.
        if (std::find(FWindows.begin(), FWindows.end(), Window) == FWindows.end()) return;
        OnCloseWindow(this, Window);
        while (!FWindows.empty() && FWindows.back() != Window) {
            TQuickPopupMenuWindow* d = FWindows.back();
            OnCloseWindow(this, d);
            // Popped before it closes, so code running during the close no longer finds it among
            // the open levels.
            FWindows.pop_back();
            d->CloseMenuWindow();
        }
        if (!FWindows.empty() && FWindows.back() == Window) FWindows.pop_back();
        if (FFirstWindow == Window) FFirstWindow = nullptr;
        Window->CloseMenuWindow();
        // The level that is now deepest has no submenu open any more; a stale OpenItem would
        // misdirect the hover logic.
        if (!FWindows.empty()) FWindows.back()->OpenItem = nullptr;
    }
    if (FWindows.empty() && FRunning) {
        // Cleared before the handlers, so a CloseWindow call from one of them does not announce
        // the end again. If the loop never ran, this block is skipped and OnCloseMenu is not
        // raised.
        FRunning = false;
        StopSubmenuTimer();
        RemoveQuickMenuHooks();
        if (ActiveNewMenu) ReleaseCapture();
        // The handlers come last: one may free the menu.
        OnSelectItem(this, nullptr);
        OnCloseMenu(this);
    }
}

void TQuickPopupMenu::SetActiveWindow(TQuickPopupMenuWindow* Window) {
    if (Window == FActiveWindow) return;
    FActiveWindow = Window;
    if (FSubmenuTimer && FSubmenuTimer->Tag) {
        auto* pending = reinterpret_cast<TMenuItem*>(FSubmenuTimer->Tag);
        // A wait begun in another window would open or close levels the pointer has left.
        if (FindWindow(pending) != Window) StopSubmenuTimer();
    }
    for (TQuickPopupMenuWindow* w : FWindows) {
        if (w == Window) break;
        // On the way into a submenu the pointer may have selected a neighbouring row; each level
        // above Window gets back the item that leads here, so the open path stays highlighted.
        if (w->OpenItem && w->FSelectedItem != w->OpenItem) w->SelectItem(w->OpenItem, false, false);
    }
    UpdateAlphas();
}

void TQuickPopupMenu::UpdateAlphas() {
    if (FDestroying || FWindows.empty()) return;
    std::vector<TQuickMenuLevelAlpha> levels;
    for (TQuickPopupMenuWindow* w : FWindows)
        levels.push_back({w->FLook->FAlpha, w->FLook->FAlphaStep, w == FActiveWindow});
    std::vector<Int32> out(levels.size());
    QuickMenuStackedAlphas(levels.data(), static_cast<Int32>(levels.size()), (FOptions & poMultiAlphaBlend) != 0,
                           out.data());
    for (size_t i = 0; i < FWindows.size(); ++i)
        FWindows[i]->SetAlpha(out[i]);
}
