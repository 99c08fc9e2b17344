/*
 * Checks menus without a user: shortcut texts, captions, the item tree, automatic separators and
 * hotkeys, and the way commands reach items. Trees are built with AddItem, and a click log
 * attached to OnClick shows which items ran. Commands are posted to a window and delivered by
 * PumpAll, so the log is read after pumping. The popup tests share the global PopupList, whose
 * window exists as long as there are popup menus, so each test has to free its own.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "Controls.h"
#include "EventLog.h"
#include "Forms.h"
#include "Menus.h"

namespace {
using TClicks = lctest::TNotifyLog;

// Without an owner the item belongs to its parent alone and is freed with it. With one, whichever
// of the two goes first has to detach it from the other.
TMenuItem* AddItem(TMenuItem* Parent, const String& Caption, TComponent* Owner = nullptr) {
    auto* item = New<TMenuItem>(Owner);
    item->Caption = Caption;
    Parent->Add(item);
    return item;
}

void PumpAll() {
    MSG m;
    // The null window takes in all windows of this thread. The loop ends when the queue is empty
    // and does not wait for more.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

// Lists direct children in menu order. With VisibleOnly it shows what a user would see, while the
// indexes passed to Items still count hidden ones.
std::vector<String> Captions(TMenuItem* P, bool VisibleOnly) {
    std::vector<String> v;
    for (Int32 i = 0; i < P->Count(); ++i)
        if (!VisibleOnly || P->Items(i)->Visible()) v.push_back(P->Items(i)->Caption);
    return v;
}
} // namespace

TEST(MenuShortCuts, TextsRoundTripAndUnknownKeysGiveNothing) {
    struct TCase {
        TShortCut Key;
        const wchar_t* Text;
    } cases[] = {
        {scCtrl | 'Z', L"Ctrl+Z"},
        {scCtrl | VK_DELETE, L"Ctrl+Del"},
        {scCtrl | 'M', L"Ctrl+M"},
        {VK_F3, L"F3"},
        {scShift | VK_F3, L"Shift+F3"},
        {scAlt | 'X', L"Alt+X"},
        {scShift | scCtrl | scAlt | VK_NUMPAD7, L"Shift+Ctrl+Alt+Num 7"},
        {scCtrl | VK_RETURN, L"Ctrl+Enter"},
        {VK_F24, L"F24"},
        {'0', L"0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // Both directions are checked on the same row, so the text has to be the exact canonical
        // form, with modifiers in the order Shift, Ctrl, Alt.
        EXPECT_EQ(ShortCutToText(c.Key), c.Text);
        EXPECT_EQ(TextToShortCut(c.Text), c.Key);
    }
    // Any case and modifier order reads back.
    EXPECT_EQ(TextToShortCut(L"alt+ctrl+del"), scCtrl | scAlt | VK_DELETE);
    // Keys without a name, and texts naming none.
    EXPECT_EQ(ShortCutToText(scCtrl | VK_LWIN), L"");
    // A modifier without a key has no text, just like the empty shortcut.
    EXPECT_EQ(ShortCutToText(scCtrl), L"");
    EXPECT_EQ(ShortCutToText(scNone), L"");
    // One bad part spoils the whole text: a missing key, a repeated modifier, an unknown modifier
    // or an unknown key all give scNone instead of a partial result.
    for (const wchar_t* t : {L"", L"Ctrl+", L"Ctrl+Ctrl+Z", L"Hyper+Z", L"Ctrl+ZZ", L"+"}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(TextToShortCut(t), scNone);
    }
}

// A double ampersand stands for a literal one and marks no hotkey. In "Fish && &Chips" the pair
// becomes a single "&", and the next one marks C. A lone ampersand at the end is dropped.
TEST(MenuShortCuts, AcceleratorsOfCaptions) {
    struct TCase {
        const wchar_t* Caption;
        wchar_t Hotkey;
        const wchar_t* Stripped;
    } cases[] = {
        {L"&Open", L'O', L"Open"},
        {L"Save &as", L'a', L"Save as"},
        {L"Fish && &Chips", L'C', L"Fish & Chips"},
        {L"&&", 0, L"&"},
        {L"&", 0, L""},
        {L"", 0, L""},
        {L"Trailing&", 0, L"Trailing"},
        {L"-", 0, L"-"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Caption);
        EXPECT_EQ(GetHotkey(c.Caption), c.Hotkey);
        EXPECT_EQ(StripHotkey(c.Caption), c.Stripped);
    }
    // The comparison ignores case: the caption marks a lower-case a.
    EXPECT_TRUE(IsAccel('A', L"Save &as"));
    EXPECT_TRUE(IsAccel('C', L"Fish && &chips"));
    EXPECT_FALSE(IsAccel('F', L"Fish && &chips"));
    EXPECT_FALSE(IsAccel('S', L"Save as"));
    // GetHotkey returns 0 for a caption without a hotkey, so character 0 must not count as a
    // match.
    EXPECT_FALSE(IsAccel(0, L"&"));
}

TEST(MenuItems, TreeOwnershipAndRefusedInsertions) {
    auto* owner = New<TComponent>(nullptr);
    auto* root = New<TMenuItem>(nullptr);
    TMenuItem* a = AddItem(root, L"a");
    TMenuItem* b = AddItem(root, L"b", owner); // owned elsewhere too
    TMenuItem* a1 = AddItem(a, L"a1");
    EXPECT_EQ(a1->Parent(), a);
    EXPECT_EQ(b->MenuIndex(), 1);
    // Inserting an item below itself, twice, or out of range is refused.
    EXPECT_THROW(a1->Add(a), EMenuError);
    EXPECT_THROW(a->Add(a), EMenuError);
    // a1 already hangs below a, and an item can have just one parent.
    EXPECT_THROW(root->Add(a1), EMenuError);
    auto* loose = New<TMenuItem>(nullptr);
    // Two items are present, so positions 0 to 2 are valid and 3 is the first beyond. The refused
    // item stays usable and is inserted at 0 below.
    EXPECT_THROW(root->Insert(3, loose), EMenuError);
    EXPECT_THROW(root->Insert(-1, loose), EMenuError);
    EXPECT_EQ(root->Count(), 2);
    root->Insert(0, loose);
    EXPECT_EQ(Captions(root, false), (std::vector<String>{L"", L"a", L"b"}));
    // The owner frees its item first: the item leaves its parent.
    owner->Free();
    EXPECT_EQ(root->Count(), 2);
    // Ids are unique and found while the items live.
    const Word ca = a->Command(), c1 = a1->Command();
    EXPECT_NE(ca, 0);
    EXPECT_NE(ca, c1);
    EXPECT_EQ(FindItemByCommand(c1), a1);
    // The parent frees the ownerless items below it, once each.
    root->Free();
    EXPECT_EQ(FindItemByCommand(ca), nullptr);
    EXPECT_EQ(FindItemByCommand(c1), nullptr);
}

TEST(MenuItems, RadioGroupsAutoCheckAndClick) {
    TClicks clicks;
    auto* root = New<TMenuItem>(nullptr);
    TMenuItem* r[4];
    for (int i = 0; i < 4; ++i) {
        r[i] = AddItem(root, L"r");
        r[i]->SetRadioItem(true);
        // Items 0 to 2 form group 1 and item 3 is alone in group 2, so that checking across groups
        // can be told apart.
        r[i]->SetGroupIndex(i < 3 ? 1 : 2);
        r[i]->OnClick = clicks.Event();
    }
    TMenuItem* plain = AddItem(root, L"plain");
    plain->SetChecked(true);
    r[3]->SetChecked(true);
    r[0]->SetChecked(true);
    r[1]->SetChecked(true); // turns r0 off, not r3 of another group nor the plain item
    EXPECT_FALSE(r[0]->Checked());
    EXPECT_TRUE(r[1]->Checked());
    EXPECT_TRUE(r[3]->Checked());
    EXPECT_TRUE(plain->Checked());
    // Joining the group checked also turns the others off.
    r[3]->SetGroupIndex(1);
    EXPECT_FALSE(r[1]->Checked());
    // Click: auto-check first, then OnClick; a plain checked radio item
    // still raises OnClick and toggles.
    r[2]->AutoCheck = true;
    r[2]->Click();
    EXPECT_TRUE(r[2]->Checked());
    EXPECT_FALSE(r[3]->Checked());
    r[2]->Click();
    EXPECT_FALSE(r[2]->Checked());
    // Two entries for two Click calls: the SetChecked calls above raised no OnClick.
    ASSERT_EQ(clicks.Senders.size(), 2u);
    EXPECT_EQ(clicks.Senders[0], r[2]);
    root->Free();
}

TEST(MenuItems, AvailabilityAndShortCutMatching) {
    TClicks clicks;
    auto* menu = New<TPopupMenu>(nullptr);
    TMenuItem* sub = AddItem(menu->Items(), L"sub");
    TMenuItem* deep = AddItem(sub, L"deep");
    deep->ShortCut = scCtrl | 'D';
    deep->OnClick = clicks.Event();
    EXPECT_TRUE(deep->IsAvailable());
    // A match does more than answer true: it also clicks the item, which is what the count at the
    // end relies on.
    EXPECT_TRUE(menu->IsShortCut(scCtrl | 'D'));
    sub->Enabled = false; // a disabled parent
    EXPECT_FALSE(deep->IsAvailable());
    EXPECT_FALSE(menu->IsShortCut(scCtrl | 'D'));
    sub->Enabled = true;
    deep->SetVisible(false);
    EXPECT_FALSE(menu->IsShortCut(scCtrl | 'D'));
    deep->SetVisible(true);
    // Availability depends on the item being visible and its parents enabled. The item's own
    // Enabled is tested separately, when a shortcut is matched.
    deep->Enabled = false; // available, but not enabled
    EXPECT_TRUE(deep->IsAvailable());
    EXPECT_FALSE(menu->IsShortCut(scCtrl | 'D'));
    EXPECT_FALSE(menu->IsShortCut(scCtrl | 'E'));
    // The single click comes from the first match. The refused attempts must not have run the
    // item.
    EXPECT_EQ(clicks.Senders.size(), 1u);
    EXPECT_EQ(deep->GetParentMenu(), menu);
    menu->Free();
}

TEST(MenuItems, LineReductionHidesOnlyRedundantSeparators) {
    auto* menu = New<TPopupMenu>(nullptr);
    TMenuItem* root = menu->Items();
    EXPECT_FALSE(root->RethinkLines()); // an empty menu
    EXPECT_FALSE(root->RethinkHotkeys());
    menu->Popup(0, 0);
    for (const wchar_t* c : {L"-", L"-Title", L"a", L"-", L"-", L"b", L"-", L"c", L"-"})
        AddItem(root, c);
    TMenuItem* hiddenByCode = AddItem(root, L"d");
    hiddenByCode->SetVisible(false);
    // The leading separator, one of the adjacent pair and the trailing one go. The last is
    // trailing because "d" after it is hidden. "-Title" is no separator, as that takes a caption
    // of "-" alone. The result tells whether anything changed.
    EXPECT_TRUE(root->RethinkLines());
    EXPECT_EQ(Captions(root, true), (std::vector<String>{L"-Title", L"a", L"-", L"b", L"-", L"c"}));
    EXPECT_FALSE(root->RethinkLines()); // stable
    // Content after the last separator brings it back; the item code hid
    // stays hidden.
    hiddenByCode->SetVisible(true);
    // Index 1 is "-Title", since hidden items count too. With it gone, the separator at index 0
    // still leads the menu and stays hidden.
    root->Items(1)->SetVisible(false);
    root->RethinkLines();
    EXPECT_EQ(Captions(root, true), (std::vector<String>{L"a", L"-", L"b", L"-", L"c", L"-", L"d"}));
    // Manual: nothing changes.
    menu->SetAutoLineReduction(maManual);
    // Hiding "a" leaves a separator at the top, which automatic mode would remove.
    root->Items(2)->SetVisible(false);
    EXPECT_FALSE(root->RethinkLines());
    // A submenu with its own setting.
    TMenuItem* sub = AddItem(root, L"sub");
    AddItem(sub, L"-");
    AddItem(sub, L"x");
    sub->AutoLineReduction = maAutomatic;
    // The call on the root goes down into submenus. The root is manual and contributes nothing, so
    // the true comes from sub, whose leading separator is hidden.
    EXPECT_TRUE(root->RethinkLines());
    EXPECT_FALSE(sub->Items(0)->Visible());
    menu->Free();
}

TEST(MenuItems, AutomaticHotkeysTakeTheFirstFreeCharacter) {
    auto* menu = New<TPopupMenu>(nullptr);
    TMenuItem* root = menu->Items();
    for (const wchar_t* c : {L"Save", L"&Open", L"Sort", L"So", L"-", L"1 2", L"&&", L"", L"Stop"})
        AddItem(root, c);
    // A hidden item gets no hotkey, which is why "Stop" comes out unchanged.
    root->Items(8)->SetVisible(false);
    EXPECT_TRUE(root->RethinkHotkeys());
    // "Save" takes S and "&Open" holds O. "Sort" therefore moves on to r, and "So" finds both of
    // its letters taken and stays without one. Separators, a literal ampersand and an empty
    // caption offer nothing to mark.
    EXPECT_EQ(Captions(root, false),
              (std::vector<String>{L"&Save", L"&Open", L"So&rt", L"So", L"-", L"&1 2", L"&&", L"", L"Stop"}));
    // A second run changes nothing, although "So" is still without a hotkey.
    EXPECT_FALSE(root->RethinkHotkeys());
    menu->SetAutoHotkeys(maManual);
    AddItem(root, L"New");
    EXPECT_FALSE(root->RethinkHotkeys());
    menu->Free();
}

TEST(PopupMenus, PopupListWindowRunsTheCommandsItemOnce) {
    TClicks clicks;
    auto* menu = New<TPopupMenu>(nullptr);
    ASSERT_NE(PopupList.Window(), nullptr);
    TMenuItem* item = AddItem(menu->Items(), L"x");
    item->OnClick = clicks.Event();
    PostMessageW(PopupList.Window(), WM_COMMAND, item->Command(), 0);
    PumpAll();
    ASSERT_EQ(clicks.Senders.size(), 1u);
    EXPECT_EQ(clicks.Senders[0], item);
    // A command whose item was freed before delivery, and one never given.
    const Word gone = item->Command();
    // The command is still queued when the item is freed. The id is resolved on delivery, finds no
    // item and is dropped, so no freed object is called.
    PostMessageW(PopupList.Window(), WM_COMMAND, gone, 0);
    item->Free();
    PostMessageW(PopupList.Window(), WM_COMMAND, 0xFFFE, 0);
    PumpAll();
    EXPECT_EQ(clicks.Senders.size(), 1u);
    // The window goes with the last popup menu.
    menu->Free();
    EXPECT_EQ(PopupList.Window(), nullptr);
    // This holds when no popup menu from another test is still alive, because the list is global.
    EXPECT_EQ(PopupList.Count(), 0);
}

TEST(PopupMenus, PopupRaisesOnPopupAndTheComponentIsWatched) {
    TClicks popups;
    auto* menu = New<TPopupMenu>(nullptr);
    menu->OnPopup = popups.Event();
    auto* target = New<TComponent>(nullptr);
    menu->SetPopupComponent(target);
    AddItem(menu->Items(), L"Cut");
    AddItem(menu->Items(), L"-");
    menu->Popup(30, 40);
    EXPECT_EQ(menu->PopupPoint, (TPoint{30, 40}));
    EXPECT_EQ(popups.Senders.size(), 1u);
    // Popup applies the automatic hotkeys and the line reduction itself. "Cut" gets its mark, and
    // the separator, now last, is hidden.
    EXPECT_EQ(menu->Items()->Items(0)->Caption, L"&Cut");
    EXPECT_FALSE(menu->Items()->Items(1)->Visible());
    target->Free();
    // The menu is told when the component dies and clears its pointer, so it never refers to a
    // freed one.
    EXPECT_EQ(menu->PopupComponent(), nullptr);
    EXPECT_EQ(menu->Items()->GetHandle(), nullptr);
    EXPECT_EQ(menu->GetHandle(), nullptr);
    menu->Free();
}

// The menu is tied to the window by its owner: a WM_COMMAND that arrives at the form is looked up
// among the items of the form's own menu.
TEST(MainMenus, CommandsReachTheItemsThroughTheOwningControlsWindow) {
    TClicks clicks;
    auto* form = New<TCustomControl>(nullptr);
    form->SetBounds(0, 0, 40, 30);
    ASSERT_NE(form->Handle(), nullptr);
    auto* menu = New<TMainMenu>(form);
    TMenuItem* file = AddItem(menu->Items(), L"&File");
    TMenuItem* open = AddItem(file, L"&Open");
    open->OnClick = clicks.Event();
    auto* other = New<TPopupMenu>(nullptr); // not this window's menu
    TMenuItem* foreign = AddItem(other->Items(), L"x");
    foreign->OnClick = clicks.Event();
    PostMessageW(form->Handle(), WM_COMMAND, open->Command(), 0);
    // The id is valid and its item alive, yet it belongs to another menu, so this window must not
    // run it.
    PostMessageW(form->Handle(), WM_COMMAND, foreign->Command(), 0);
    PumpAll();
    ASSERT_EQ(clicks.Senders.size(), 1u);
    EXPECT_EQ(clicks.Senders[0], open);
    other->Free();
    form->Free(); // frees the menu with its items
}

TEST(StringLists, OnChangeAndAPublicSort) {
    TClicks changes;
    auto* list = New<TStringList>();
    list->OnChange = changes.Event();
    list->Add(L"beta");
    list->Add(L"Alpha");
    list->Add(L"alpha");
    list->Insert(0, L"Gamma");
    list->SetString(0, L"gamma");
    list->Sort();
    // Before sorting, the order is gamma, beta, Alpha, alpha. The two spellings compare equal, so
    // "Alpha" stays ahead of "alpha".
    ASSERT_EQ(list->Count(), 4);
    // Case ignored, equal texts in their old order.
    EXPECT_EQ(list->Strings(0), L"Alpha");
    EXPECT_EQ(list->Strings(1), L"alpha");
    EXPECT_EQ(list->Strings(2), L"beta");
    EXPECT_EQ(list->Strings(3), L"gamma");
    list->Delete(3);
    list->Clear();
    // One notification per call: three Add, then Insert, SetString, Sort, Delete and Clear, which
    // makes 8. Clear counts once although it drops three strings.
    EXPECT_EQ(changes.Senders.size(), 8u);
    list->Free();
}
