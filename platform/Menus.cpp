// The menu classes, the popup-list window and the shortcut helpers.
#include "Menus.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>

#include "Controls.h"

namespace {
// Item of each command id; slot 0 stays empty. Grows to the highest id in
// use and is given back at unload with the module's globals.
std::vector<TMenuItem*> CommandItems;
// Every slot from 1 up to this index is taken, so a search may start here. AllocateCommand and
// ReleaseCommand both keep that true.
size_t FirstFreeCommand = 1;

// Hands out the lowest free id. With ids 1 and 3 in use the search stops at 2; with no gap, it
// ends one past the table, which then grows by one slot. The first allocation resizes the table to
// two slots, leaving slot 0 null.
Word AllocateCommand(TMenuItem* Item) {
    size_t i = FirstFreeCommand;
    while (i < CommandItems.size() && CommandItems[i])
        ++i;
    if (i > 0xFFFF) return 0; // every id taken: the item gets none
    if (i >= CommandItems.size()) CommandItems.resize(i + 1, nullptr);
    CommandItems[i] = Item;
    FirstFreeCommand = i + 1;
    return static_cast<Word>(i);
}

void ReleaseCommand(Word Command) {
    if (Command == 0 || Command >= CommandItems.size()) return;
    CommandItems[Command] = nullptr;
    FirstFreeCommand = std::min<size_t>(FirstFreeCommand, Command);
    // Trailing empty slots are dropped so the size follows the highest id in use. With 1, 2 and 3
    // taken, releasing 2 leaves four slots; releasing 3 then drops slots 3 and 2 together. Slot 0
    // stops the loop.
    while (CommandItems.size() > 1 && !CommandItems.back())
        CommandItems.pop_back();
    // Swapping with an empty vector gives the storage back, which clear() need not do.
    if (CommandItems.size() <= 1) std::vector<TMenuItem*>().swap(CommandItems);
}

// IsLine alone would also accept a section title such as "-Recent"; only a bare "-" separates.
bool IsSeparator(const TMenuItem* Item) {
    return Item->IsLine() && Item->Caption == L"-";
}

wchar_t Upper(wchar_t c) {
    return static_cast<wchar_t>(std::towupper(c));
}
} // namespace

// Command 0 finds slot 0, which is never filled, so an item without an id cannot be found this
// way.
TMenuItem* FindItemByCommand(Word ACommand) {
    return ACommand < CommandItems.size() ? CommandItems[ACommand] : nullptr;
}

// ---------------------------------------------------------------------------
TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {
    FCommand = AllocateCommand(this);
}

TMenuItem::~TMenuItem() {
    // Does nothing after BeforeDestruction, which has set FCommand to 0; it returns the id when
    // that method did not run.
    ReleaseCommand(FCommand);
}

void TMenuItem::BeforeDestruction() {
    // Remove also clears FParent, so the parent's list holds no pointer to this item while it is
    // torn down.
    if (FParent) FParent->Remove(this);
    while (!FItems.empty()) {
        TMenuItem* item = FItems.back();
        // The child is unlinked on both sides before Free. Its own BeforeDestruction then sees no
        // parent and does not search the list this loop is shrinking.
        FItems.pop_back();
        item->FParent = nullptr;
        item->Free();
    }
    ReleaseCommand(FCommand);
    // Once released, the id may go to a new item. Zeroing it keeps the destructor from releasing
    // that item's slot.
    FCommand = 0;
    TComponent::BeforeDestruction();
}

TMenuItem* TMenuItem::Items(Int32 Index) const {
    if (Index < 0 || Index >= Count())
        throw EMenuError(L"Menu index out of range (" + IntToStr(Index) + L")");
    return FItems[static_cast<size_t>(Index)];
}

// All checks come before the first change, so a raised EMenuError leaves both trees as they were.
// A null item is ignored.
void TMenuItem::Insert(Int32 Index, TMenuItem* Item) {
    if (!Item) return;
    if (Item->FParent) throw EMenuError(L"Menu item inserted twice");
    // The walk starts at this item and goes up to the root, so neither the item itself nor one
    // above it can close a cycle, which would make the parent walks endless.
    for (const TMenuItem* p = this; p; p = p->FParent)
        if (p == Item) throw EMenuError(L"Menu item inserted below itself");
    if (Item->FMenu) throw EMenuError(L"A menu's root item cannot be inserted");
    // Unlike in Items, an index equal to Count is valid here and appends; Add relies on that.
    if (Index < 0 || Index > Count()) throw EMenuError(L"Menu index out of range (" + IntToStr(Index) + L")");
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParent = this;
}

void TMenuItem::Remove(TMenuItem* Item) {
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    if (it == FItems.end()) return;
    FItems.erase(it);
    Item->FParent = nullptr;
}

void TMenuItem::Delete(Int32 Index) {
    // Items raises for a bad index before anything is changed.
    TMenuItem* item = Items(Index);
    Remove(item);
    item->Free();
}

void TMenuItem::Clear() {
    while (!FItems.empty())
        Delete(Count() - 1);
}

Int32 TMenuItem::IndexOf(const TMenuItem* Item) const {
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    return it == FItems.end() ? -1 : static_cast<Int32>(it - FItems.begin());
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* p = this;
    while (p->FParent)
        p = p->FParent;
    return p->FMenu;
}

void TMenuItem::SetVisible(bool Value) {
    FVisible = Value;
    // An explicit choice overrides the line reduction. Without this reset, RethinkLines would
    // treat a separator hidden by code as one it hid itself and might show it again.
    FLineReduced = false;
}

void TMenuItem::TurnSiblingsOff() {
    if (!FParent) return;
    // Writes FChecked directly, since only siblings lose their mark. SetChecked, SetRadioItem and
    // SetGroupIndex all come here, so the item changed last keeps the check in its group.
    for (TMenuItem* s : FParent->FItems)
        if (s != this && s->FRadioItem && s->FGroupIndex == FGroupIndex) s->FChecked = false;
}

void TMenuItem::SetChecked(bool Value) {
    FChecked = Value;
    if (Value && FRadioItem) TurnSiblingsOff();
}

void TMenuItem::SetRadioItem(bool Value) {
    FRadioItem = Value;
    if (Value && FChecked) TurnSiblingsOff();
}

void TMenuItem::SetGroupIndex(Byte Value) {
    FGroupIndex = Value;
    if (FRadioItem && FChecked) TurnSiblingsOff();
}

void TMenuItem::Click() {
    // The mark changes first, so the OnClick handler sees the new state.
    if (AutoCheck) SetChecked(!FChecked);
    OnClick(this);
}

bool TMenuItem::IsLine() const {
    return !Caption.empty() && Caption[0] == L'-';
}

// The item's own Enabled flag is not part of the answer; TMenu::IsShortCut tests it separately.
bool TMenuItem::IsAvailable() const {
    if (!FVisible) return false;
    for (const TMenuItem* p = FParent; p; p = p->FParent)
        if (!p->FVisible || !p->Enabled) return false;
    return true;
}

// The nearest setting other than maParent decides, starting with this item's own. The root passes
// the question to its menu, and a tree that belongs to no menu counts as automatic.
bool TMenuItem::IsAutoLineReduction() const {
    for (const TMenuItem* p = this; p; p = p->FParent) {
        if (p->AutoLineReduction != maParent) return p->AutoLineReduction == maAutomatic;
        if (p->FMenu) return p->FMenu->AutoLineReduction() == maAutomatic;
    }
    return true;
}

bool TMenuItem::IsAutoHotkeys() const {
    for (const TMenuItem* p = this; p; p = p->FParent) {
        if (p->AutoHotkeys != maParent) return p->AutoHotkeys == maAutomatic;
        if (p->FMenu) return p->FMenu->AutoHotkeys() == maAutomatic;
    }
    return true;
}

// For "-", "Open", "-", "-", "Exit", "-" the first line has nothing before it, the third follows a
// kept line and the last has nothing after it. Only the line between "Open" and "Exit" stays.
bool TMenuItem::RethinkLines() {
    bool changed = false;
    if (IsAutoLineReduction()) {
        // Separators hidden by an earlier pass count again, as if visible.
        auto shown = [](const TMenuItem* i) { return i->FVisible || i->FLineReduced; };
        TMenuItem* lastKept = nullptr; // the last visible item kept so far
        for (size_t k = 0; k < FItems.size(); ++k) {
            TMenuItem* item = FItems[k];
            if (!shown(item)) continue;
            bool keep = true;
            if (IsSeparator(item)) {
                keep = lastKept && !IsSeparator(lastKept);
                if (keep) {
                    keep = false; // needs content after it
                    for (size_t j = k + 1; j < FItems.size() && !keep; ++j)
                        if (shown(FItems[j]) && !IsSeparator(FItems[j])) keep = true;
                }
                const bool wasVisible = item->FVisible;
                // Both flags are written directly because SetVisible would clear FLineReduced, the
                // mark that lets a later pass consider this separator again.
                item->FVisible = keep;
                item->FLineReduced = !keep;
                changed |= wasVisible != keep;
            }
            if (keep) lastKept = item;
        }
    }
    for (TMenuItem* item : FItems)
        if (!item->FItems.empty()) changed |= item->RethinkLines();
    return changed;
}

bool TMenuItem::RethinkHotkeys() {
    bool changed = false;
    if (IsAutoHotkeys()) {
        // Accelerators already present are gathered from the whole level first, hidden items
        // included, so a generated one cannot clash with an item further down.
        std::vector<wchar_t> used;
        for (TMenuItem* item : FItems)
            if (wchar_t h = GetHotkey(item->Caption)) used.push_back(Upper(h));
        // With "&Sort", "Save" and "Save As", S is taken, so "Save" becomes "S&ave" and "Save As",
        // finding S and A used, becomes "Sa&ve As". The "&" stays in the caption, so a repeated
        // pass leaves these items alone.
        for (TMenuItem* item : FItems) {
            if (!item->FVisible || item->IsLine() || GetHotkey(item->Caption)) continue;
            String& c = item->Caption;
            for (size_t i = 0; i < c.size(); ++i) {
                if (c[i] == L'&') { // "&&", or a lone "&" at the end
                    // Skips the second half of "&&", so an "&" is never inserted into the pair.
                    ++i;
                    continue;
                }
                if (!std::iswalnum(c[i])) continue;
                const wchar_t u = Upper(c[i]);
                if (std::find(used.begin(), used.end(), u) != used.end()) continue;
                c.insert(i, 1, L'&');
                used.push_back(u);
                changed = true;
                break;
            }
        }
    }
    for (TMenuItem* item : FItems)
        if (!item->FItems.empty()) changed |= item->RethinkHotkeys();
    return changed;
}

TMenuItem* TMenuItem::FindByCommand(Word ACommand) {
    // Items that got no id all hold 0, so a search for 0 would match one of them.
    if (ACommand == 0) return nullptr;
    if (FCommand == ACommand) return this;
    for (TMenuItem* item : FItems)
        if (TMenuItem* found = item->FindByCommand(ACommand)) return found;
    return nullptr;
}

TMenuItem* TMenuItem::FindByShortCut(TShortCut AShortCut) {
    // An item without a shortcut holds scNone, so searching for it would match such items.
    if (AShortCut == scNone) return nullptr;
    if (ShortCut == AShortCut && IsAvailable()) return this;
    for (TMenuItem* item : FItems)
        if (TMenuItem* found = item->FindByShortCut(AShortCut)) return found;
    return nullptr;
}

// ---------------------------------------------------------------------------
void TMenu::AfterConstruction() {
    TComponent::AfterConstruction();
    // Made here and not in the constructor, where a virtual call would not reach a derived class's
    // CreateMenuItem.
    FItems = CreateMenuItem();
    // This link marks the root: GetParentMenu ends at it, and Insert refuses an item that has it.
    FItems->FMenu = this;
}

void TMenu::BeforeDestruction() {
    // Cut first, so GetParentMenu gives null during the teardown of the items instead of a menu
    // that is going away.
    if (FItems) FItems->FMenu = nullptr;
    FreeAndNil(FItems);
    TComponent::BeforeDestruction();
}

TMenuItem* TMenu::CreateMenuItem() {
    return New<TMenuItem>(this);
}

TMenuItem* TMenu::FindItem(UInt64 Value, TFindItemKind Kind) const {
    if (!FItems) return nullptr;
    // The range is tested before the cast, which would otherwise turn 0x10001 into command 1.
    if (Kind == fkCommand) return Value <= 0xFFFF ? FItems->FindByCommand(static_cast<Word>(Value)) : nullptr;
    return Value <= 0xFFFF ? FItems->FindByShortCut(static_cast<TShortCut>(Value)) : nullptr;
}

bool TMenu::DispatchCommand(Word ACommand) {
    TMenuItem* item = FindItem(ACommand, fkCommand);
    if (!item) return false;
    item->Click();
    return true;
}

bool TMenu::IsShortCut(TShortCut AShortCut) {
    TMenuItem* item = FindItem(AShortCut, fkShortCut);
    if (!item || !item->Enabled) return false;
    item->Click();
    return true;
}

// ---------------------------------------------------------------------------
void TPopupMenu::AfterConstruction() {
    TMenu::AfterConstruction();
    PopupList.Add(this);
}

void TPopupMenu::BeforeDestruction() {
    PopupList.Remove(this);
    FPopupComponent = nullptr;
    TMenu::BeforeDestruction();
}

void TPopupMenu::SetPopupComponent(TComponent* Value) {
    if (Value == FPopupComponent) return;
    // The old component keeps its link: it may hold this menu as its own
    // context menu, and the link tells it when the menu goes.
    FPopupComponent = Value;
    if (Value) Value->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TMenu::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
}

void TPopupMenu::DoPopup(TObject* Sender) {
    OnPopup(Sender);
}

void TPopupMenu::Popup(Int32 X, Int32 Y) {
    // The order matters: a handler of OnPopup can read the point, and the items it adds, renames
    // or hides are covered by the hot key and line passes that follow.
    PopupPoint = TPoint{X, Y};
    DoPopup(this);
    if (TMenuItem* items = Items()) {
        items->RethinkHotkeys();
        items->RethinkLines();
    }
}

// ---------------------------------------------------------------------------
TPopupList PopupList;

void TPopupList::Add(TPopupMenu* Menu) {
    // A menu is listed once, so a single Remove is enough to take it out. The first menu added
    // creates the window.
    if (std::find(FMenus.begin(), FMenus.end(), Menu) != FMenus.end()) return;
    FMenus.push_back(Menu);
    if (!FWindow) FWindow = AllocateHWnd(TMethod<void(TMessage&)>(this, &TPopupList::WndProc));
}

void TPopupList::Remove(TPopupMenu* Menu) {
    FMenus.erase(std::remove(FMenus.begin(), FMenus.end(), Menu), FMenus.end());
    if (!FMenus.empty()) return;
    std::vector<TPopupMenu*>().swap(FMenus);
    if (FWindow) DeallocateHWnd(FWindow);
    FWindow = nullptr;
}

TPopupList::~TPopupList() {
    if (FWindow) DeallocateHWnd(FWindow);
}

void TPopupList::WndProc(TMessage& M) {
    // Windows sends lParam 0 for menu and accelerator commands; a notification from a control
    // carries its window handle there and goes to the default procedure.
    if (M.Msg == WM_COMMAND && M.LParam == 0) {
        // The item is looked up at delivery: one freed in between is gone.
        if (TMenuItem* item = FindItemByCommand(M.WParamLo())) item->Click();
        M.Result = 0;
        return;
    }
    M.Result = DefWindowProcW(FWindow, M.Msg, M.WParam, M.LParam);
}

// ---------------------------------------------------------------------------
namespace {
struct TKeyName {
    Word Key;
    const wchar_t* Name;
};
const TKeyName KeyNames[] = {
    {VK_BACK, L"BkSp"},   {VK_TAB, L"Tab"},        {VK_RETURN, L"Enter"},  {VK_ESCAPE, L"Esc"},
    {VK_SPACE, L"Space"}, {VK_PRIOR, L"PgUp"},     {VK_NEXT, L"PgDn"},     {VK_END, L"End"},
    {VK_HOME, L"Home"},   {VK_LEFT, L"Left"},      {VK_UP, L"Up"},         {VK_RIGHT, L"Right"},
    {VK_DOWN, L"Down"},   {VK_INSERT, L"Ins"},     {VK_DELETE, L"Del"},    {VK_MULTIPLY, L"Num *"},
    {VK_ADD, L"Num +"},   {VK_SUBTRACT, L"Num -"}, {VK_DECIMAL, L"Num ."}, {VK_DIVIDE, L"Num /"},
};

String KeyName(Word Key) {
    // The virtual key codes of letters and digits equal their character codes, so the code itself
    // is the name.
    if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9')) return String(1, static_cast<wchar_t>(Key));
    if (Key >= VK_F1 && Key <= VK_F24) return L"F" + IntToStr(Key - VK_F1 + 1);
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) return L"Num " + IntToStr(Key - VK_NUMPAD0);
    for (const TKeyName& k : KeyNames)
        if (k.Key == Key) return k.Name;
    return String();
}

bool SameText(const String& a, const String& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}
} // namespace

// For example, 0x6053 holds scShift, scCtrl and the key 'S' (0x53) and gives "Shift+Ctrl+S".
// Modifiers without a named key give an empty string.
String ShortCutToText(TShortCut ShortCut) {
    const String key = KeyName(ShortCut & 0xFF);
    if (key.empty()) return String();
    String s;
    if (ShortCut & scShift) s += L"Shift+";
    if (ShortCut & scCtrl) s += L"Ctrl+";
    if (ShortCut & scAlt) s += L"Alt+";
    return s + key;
}

TShortCut TextToShortCut(const String& Text) {
    struct TMod {
        const wchar_t* Name;
        TShortCut Bit;
    };
    const TMod mods[] = {{L"Shift+", scShift}, {L"Ctrl+", scCtrl}, {L"Alt+", scAlt}};
    String rest = Text;
    TShortCut bits = 0;
    // Passes repeat until one removes nothing, which allows any order. "alt+shift+f5" loses "alt+"
    // in the first pass and "shift+" in the second, leaving "f5" and the result 0xA074.
    for (bool found = true; found;) {
        found = false;
        for (const TMod& m : mods) {
            const String n = m.Name;
            // Something must remain after the modifier, and each modifier counts once: the second
            // "Ctrl+" of "Ctrl+Ctrl+A" stays in the text, matches no key name and leads to scNone.
            if (rest.size() > n.size() && !(bits & m.Bit) && SameText(rest.substr(0, n.size()), n)) {
                bits |= m.Bit;
                rest.erase(0, n.size());
                found = true;
            }
        }
    }
    // Tries the names KeyName produces, so both directions share one set of names. Unnamed keys
    // are skipped, so an empty text cannot match them.
    for (Word key = 1; key < 0xFF; ++key) {
        const String name = KeyName(key);
        if (!name.empty() && SameText(name, rest)) return static_cast<TShortCut>(bits | key);
    }
    return scNone;
}

wchar_t GetHotkey(const String& Text) {
    // Written as i + 1 < size because size() - 1 would wrap around for an empty text. A lone "&"
    // at the end is not an accelerator.
    for (size_t i = 0; i + 1 < Text.size(); ++i) {
        if (Text[i] != L'&') continue;
        if (Text[i + 1] != L'&') return Text[i + 1];
        ++i; // "&&" is a plain ampersand
    }
    return 0;
}

bool IsAccel(Word VK, const String& Str) {
    const wchar_t h = GetHotkey(Str);
    return h != 0 && VK != 0 && Upper(h) == Upper(static_cast<wchar_t>(VK));
}

String StripHotkey(const String& Text) {
    String s;
    s.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == L'&') {
            if (i + 1 < Text.size() && Text[i + 1] == L'&') s += L'&';
            // Moves to the character after the "&". "E&xit" gives "Exit" and "A && B" gives "A &
            // B"; an "&" at the very end is dropped.
            ++i;
            if (i < Text.size() && Text[i] != L'&') s += Text[i];
            continue;
        }
        s += Text[i];
    }
    return s;
}
