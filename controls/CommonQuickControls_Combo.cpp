// The drop-down selector: the selectable lines and the value, the shared
// list menu, the wheel, the extra mouse buttons and the rename.
#include <algorithm>

#include "AllTools.h"
#include "CommonQuickControls.h"
#include "Forms.h"
#include "QuickControlHooks.h"
#include "QuickDispMetrics.h"
#include "QuickPopupMenu.h"

// Keeps a value chosen from a list of lines, some of which cannot be selected. An item index
// counts all lines and a value counts the selectable ones, so the code converts whenever it
// crosses from one to the other. Menu clicks, the wheel and the extra buttons pass their result to
// SetValueEx, which updates caption, image and value. Changes to FItems arrive in ItemsChanged,
// which rebuilds the sorted order and the range. One global menu serves whichever combo opens its
// list and is refilled each time.
TMenuItem* ComboMenuItem = nullptr;
// Null until SharedComboMenu first needs it, and null again once the menu is destroyed, so that
// the next opening builds a new one.
TQuickPopupMenu* ComboMenu = nullptr;

namespace {
bool Selectable(const String& Line) { return QuickMenuLineKind(Line) == 0; }

// The shared list menu forgets itself when it goes.
class TComboMenu : public TQuickPopupMenu {
  public:
    using TQuickPopupMenu::TQuickPopupMenu;
    void BeforeDestruction() override {
        // Cleared before the base teardown; otherwise SharedComboMenu would hand out a pointer to
        // a destroyed menu.
        if (ComboMenu == this) ComboMenu = nullptr;
        TQuickPopupMenu::BeforeDestruction();
    }

  protected:
    ~TComboMenu() override = default;
};

TQuickPopupMenu* SharedComboMenu() {
    if (!ComboMenu) {
        // Owned by Application rather than by a combo, since it has to outlive the combo that
        // first opened it.
        ComboMenu = New<TComboMenu>(Application);
        // Manual modes keep the menu from adding accelerator marks to the lines and from removing
        // separators.
        ComboMenu->SetAutoHotkeys(maManual);
        ComboMenu->SetAutoLineReduction(maManual);
        ComboMenu->SetOptions(ComboMenu->Options() | poHideGutter | poHideSubArrows);
    }
    return ComboMenu;
}
} // namespace

TQuickCombo::TQuickCombo(TComponent* AOwner) : TCustomQuickBtn(AOwner) {
    FOptions |= tbShowPressed | tbOnOver | tbBorder | tbDownArrow;
    FOptions2 = 0;
    SetStyle(FS_Glass);
    FItems = New<TStringList>();
    FHints = New<TStringList>();
    // Edits made directly on the list reach ItemsChanged too. The hints need no handler, as they
    // are read while the menu is filled.
    FItems->OnChange = TNotifyEvent(this, &TQuickCombo::ItemsChanged);
}

void TQuickCombo::BeforeDestruction() {
    FreeAndNil(FItems);
    FreeAndNil(FHints);
    TCustomQuickBtn::BeforeDestruction();
}

void TQuickCombo::Loaded() {
    TCustomQuickBtn::Loaded();
    // A loaded combo opens its list below itself; a PopupMenu given to it is
    // an ordinary context menu.
    SetPopupAlign(Popup_Normal);
}

// Copies the lines; the caller keeps its own list, and the copying raises ItemsChanged.
void TQuickCombo::SetItems(TStringList* Value) { FItems->Assign(Value); }
void TQuickCombo::SetHints(TStringList* Value) { FHints->Assign(Value); }

// ---- lines and value

Int32 TQuickCombo::CountNonSelectable(Int32 Index) const {
    // Counts up to and including Index. An index past the end covers the whole list, a negative
    // one gives 0.
    const Int32 last = std::min<Int64>(Index, FItems->Count() - 1);
    Int32 n = 0;
    for (Int32 i = 0; i <= last; ++i) n += Selectable(FItems->Strings(i)) ? 0 : 1;
    return n;
}

Int32 TQuickCombo::ValueOfItemIndex(Int32 Index) const { return Index - CountNonSelectable(Index); }

Int32 TQuickCombo::SelectableCount() const { return FItems->Count() - CountNonSelectable(NoValue); }

Int32 TQuickCombo::ItemIndexOfValue(Int32 Value) const {
    const Int32 limit = std::min(Value, FItems->Count() - 1);
    Int32 count = 0;
    for (Int32 i = 0; i < FItems->Count(); ++i)
        if (Selectable(FItems->Strings(i)) && ++count > limit) return std::max(i, 0);
    return FItems->Count();
}

void TQuickCombo::SetValueEx(Int32 Value, bool Notify) {
    // FMax is applied last and wins if it lies below FMin, a case std::clamp does not allow.
    Value = std::min(std::max(Value, FMin), FMax);
    if (!(FOptions & tbNoText)) {
        const Int32 i = ItemIndexOfValue(Value);
        String text;
        if (i >= 0 && i < FItems->Count()) {
            // Doubled, so that the caption shows it and makes no accelerator.
            for (wchar_t c : FItems->Strings(i)) {
                text.push_back(c);
                if (c == L'&') text.push_back(c);
            }
        }
        // The handler sees the text with its ampersands already doubled, "A&B" as "A&&B", and what
        // it puts there goes to the caption as it stands.
        if (OnGetText) OnGetText(this, Value, text);
        SetCaption(text);
    }
    if (FOptions & tbGlyphFromValue) SetILIndex(Value);
    // Tested after the caption and image are set, so a call with the current value still picks up
    // changed lines, but without OnChange.
    if (Value == FValue) return;
    FValue = Value;
    if (Notify) OnChange(this);
}

void TQuickCombo::ItemsChanged(TObject*) {
    // The same limit as in OpenList: with fewer than two lines there is no list to drop down.
    if (FItems->Count() >= 2) FOptions |= tbDownArrow;
    else FOptions &= ~tbDownArrow;
    ApplyDownArrowDefaults();
    BuildSortedOrder();
    SetRange(1, SelectableCount() - 1);
    // Set again after the range, so that the value is fitted to the new number of lines.
    SetValue(FValue);
    Invalidate();
}

void TQuickCombo::BuildSortedOrder() {
    // An empty order stands for an unsorted list, and the lookups below rely on that.
    FSortedOrder.clear();
    if (!(FOptions2 & tbSorted)) return;
    // Each line carries its original index in the object slot, so sorting moves both together.
    // Lines C, A, B give the order 1, 2, 0. The slots hold numbers and must not be used as
    // objects.
    TOwned<TStringList> copy{New<TStringList>()};
    for (Int32 i = 0; i < FItems->Count(); ++i)
        copy->AddObject(FItems->Strings(i), reinterpret_cast<TObject*>(static_cast<NativeInt>(i)));
    copy->Sort();
    for (Int32 k = 0; k < copy->Count(); ++k)
        FSortedOrder.push_back(static_cast<Int32>(reinterpret_cast<NativeInt>(copy->Objects(k))));
}

Int32 TQuickCombo::SortedPosOf(Int32 Index) const {
    for (size_t k = 0; k < FSortedOrder.size(); ++k)
        if (FSortedOrder[k] == Index) return static_cast<Int32>(k);
    // Reached when unsorted, where position and index are the same, and also for an index that is
    // not in the order.
    return Index;
}

Int32 TQuickCombo::SortedEntryAt(Int32 Pos) const {
    if (FSortedOrder.empty()) return Pos;
    return FSortedOrder[static_cast<size_t>(std::clamp<Int64>(Pos, 0, Int64(FSortedOrder.size()) - 1))];
}

// ---- the list

void TQuickCombo::OpenList() {
    if (FItems->Count() < 2) return;
    TQuickPopupMenu* menu = SharedComboMenu();
    // Set at each opening, because the shared menu may still carry the handler of another combo.
    menu->OnOpenWindow = OnOpenWindow;
    menu->Items()->Clear();
    menu->Alignment = (FOptions & tbLeftPopupAlign) ? paRight : paLeft;
    FillItemsMenu(menu->Items(), TNotifyEvent(this, &TQuickCombo::MenuItemClick));
    DoPopup(menu, FPopupAlign == Popup_Top ? Popup_Top : Popup_Bottom, 1);
}

void TQuickCombo::FillItemsMenu(TMenuItem* Parent, TNotifyEvent OnClick) {
    TStringList* list = FItems;
    TOwned<TStringList> sorted;
    // Must sort exactly as BuildSortedOrder does, as PrepareMenuItem turns positions in this copy
    // into line indexes through FSortedOrder.
    if (FOptions2 & tbSorted) {
        sorted.reset(New<TStringList>());
        sorted->Assign(FItems);
        sorted->Sort();
        list = sorted.get();
    }
    // The delimiter is global, so it is put back on the normal way out and on an exception; other
    // menus would otherwise split their lines at this combo's separator.
    const String savedDelimiter = QuickMenuPathDelimiter;
    QuickMenuPathDelimiter = FFolderSeparator;
    try {
        FillMenuFromStrings(Parent, list, (FOptions2 & tbNoTree) ? 1 : 0, 0, OnClick,
                            TMenuItemCallback(this, &TQuickCombo::PrepareMenuItem), 0);
    } catch (...) {
        QuickMenuPathDelimiter = savedDelimiter;
        throw;
    }
    QuickMenuPathDelimiter = savedDelimiter;
}

void TQuickCombo::PrepareMenuItem(TMenuItem* Item) {
    if (!Item || !Item->OnClick) return;
    // Turns the position in the filled list into the index of the line. With the order 1, 2, 0,
    // Tag 0 becomes 1. Hints, flags and MenuItemClick use the index from here on.
    Item->Tag = SortedEntryAt(static_cast<Int32>(Item->Tag));
    const Int32 tag = static_cast<Int32>(Item->Tag);
    // The hints run parallel to the lines and may be fewer; lines beyond them get none.
    if (tag < FHints->Count()) Item->Hint = FHints->Strings(tag);
    Item->Default = tag == GetItemIndex();
    if (!OnGetItemFlags) return;
    // Lets the handler reach the menu item itself, for the length of this call.
    ComboMenuItem = Item;
    TCIFlags flags = 0;
    OnGetItemFlags(this, tag, flags);
    ComboMenuItem = nullptr;
    if (flags & CIDisabled) Item->Enabled = false;
    if (flags & CIHidden) Item->SetVisible(false);
    if (flags & CIBreak) Item->Break = mbBarBreak;
    if (flags & CIChecked) Item->SetChecked(true);
    if (flags & CICheckable) Item->AutoCheck = true;
}

void TQuickCombo::MenuItemClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    // Tag holds a line index, so it has to be converted before it is a value.
    if (item) SetValueEx(ValueOfItemIndex(static_cast<Int32>(item->Tag)), true);
}

void TQuickCombo::EditItemName() {
    // Nothing until the name dialog has installed itself.
    if (!ShowNameEditDialogHook) return;
    const TDispMetrics* dm = GetDispMetrics(this);
    const TPoint at = ClientToScreen(TPoint{dm ? dm->ScaleInt(32) : 32, Height() / 2});
    const Int32 i = GetItemIndex();
    // Without a current line the dialog starts empty, and the answer goes to OnAcceptEdit alone.
    const bool named = i >= 0 && i < FItems->Count();
    String text = named ? FItems->Strings(i) : String();
    if (!ShowNameEditDialogHook(at.X, at.Y, L"Name", text, 0, 0)) return;
    if (OnAcceptEdit) OnAcceptEdit(this, text);
    // Storing the line raises ItemsChanged, which renews the sorted order and the caption.
    if (named) FItems->SetString(i, text);
}

// ---- mouse

void TQuickCombo::MouseDown(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    if (Button == mbLeft && GetQuickDragKind(this, Shift)) {
        // With csClicked removed, the release after a drag does not count as a click.
        ControlState &= ~csClicked;
        return;
    }
    if (Button == mbX1 || Button == mbX2) {
        // The stored order, also with tbSorted.
        const Int32 n = SelectableCount();
        // Both directions wrap: with three lines mbX1 goes from 2 to 0 and mbX2 from 0 to 2. The
        // test of n avoids a division by zero.
        if (n != 0) SetValueEx(Button == mbX1 ? (FValue + 1) % n : (FValue - 1 + n) % n, true);
        return;
    }
    if (Button == mbMiddle || ((Shift & ssAlt) && FDefaultValue != NoValue)) {
        // The release that follows runs MouseUp (the rename, OnMouseUp); a
        // call from here as well would run them twice for one press.
        ResetToDefault();
        ReleaseCapture();
        StartArrowBump();
        return;
    }
    if (Button == mbLeft) {
        OpenList();
        return;
    }
    TCustomQuickBtn::MouseDown(Button, Shift, X, Y);
}

void TQuickCombo::MouseUp(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) {
    if ((FOptions & tbCanEdit) && Button == mbRight) EditItemName();
    // OnMouseUp, without the button's release rules.
    TCustomSelector::MouseUp(Button, Shift, X, Y);
}

bool TQuickCombo::DoMouseWheel(TShiftState Shift, Int32 WheelDelta, TPoint) {
    if (GetCapture()) return true;
    Int32 s = WheelDelta > 0 ? 1 : WheelDelta < 0 ? -1 : 0;
    if (Shift & ssHorizontal) s = -s;
    // An empty range has nothing to step through and would make the modulo divide by zero.
    if (FMax + 1 > 0) {
        if (FSortedOrder.empty()) {
            const Int32 n = FMax + 1;
            // Turning up lowers the value, moving up the list. C++ keeps the sign in %, hence the
            // second + n: value 0 with n = 3 gives -1, then 2.
            SetValueEx(((FValue - s) % n + n) % n, true);
        } else {
            // Sorted positions run over every line: step to the next
            // selectable line and store its value, not its index.
            const Int32 count = static_cast<Int32>(FSortedOrder.size());
            Int32 pos = SortedPosOf(ItemIndexOfValue(FValue));
            const Int32 step = s == 0 ? 0 : -s;
            // At most one full round, so the search also ends in a list without a selectable line.
            for (Int32 tries = 0; tries < count; ++tries) {
                pos = ((pos + step) % count + count) % count;
                if (Selectable(FItems->Strings(SortedEntryAt(pos)))) break;
                if (step == 0) break;
            }
            SetValueEx(ValueOfItemIndex(SortedEntryAt(pos)), true);
        }
    }
    StartArrowBump();
    return true;
}
