// The drop-down selector: selectable lines and the value, the wheel and the
// extra buttons, the default reset, and the list through the real popup menu
// driven by scripts; buttons opening real menus at their edges and the menu
// queries the framework asks while one is open.
#include <gtest/gtest.h>
#include <windows.h>

#include "ButtonTestKit.h"
#include "FontUnits.h"
#include "MenuScriptKit.h"
#include "QuickAnimTimer.h"
#include "QuickPopupMenu.h"
#include "TouchTools.h"
#include "WPControl.h"
#include "WPControl_Forms.h"

using namespace lctest;

namespace {
// The drop-down selectors' shared menu goes with the unit's close.
class ComboEnvironment : public TMenuEnvironment {
  public:
    void TearDown() override {
        FinalizeCommonQuickControls();
        TMenuEnvironment::TearDown();
    }
};
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new ComboEnvironment);

// A combo of 120 x 24 on a shown paint root at (RootX, RootY) of the screen.
class ComboFixture : public testing::Test {
  public:
    static constexpr Int32 RootX = 300, RootY = 200, CX = 20, CY = 30, CW = 120, CH = 24;
    TPaintRootWindow* Root = nullptr;
    TQuickCombo* C = nullptr;
    TOwned<TNotifyLog> Changes{New<TNotifyLog>()};
    TOwned<TNotifyLog> Releases{New<TNotifyLog>()};
    TMenuScript Script;

    void SetUp() override {
        Root = New<TPaintRootWindow>(nullptr);
        Root->SetBounds(RootX, RootY, 300, 200);
        C = New<TQuickCombo>(Root);
        C->SetBounds(CX, CY, CW, CH);
        C->SetParent(Root);
        C->OnChange = Changes->Event();
        C->OnRelease = Releases->Event();
        Root->ShowAt(RootX, RootY, 300, 200);
        ButtonFixture::Pump();
    }
    void TearDown() override {
        FreeAndNil(Root);
        ButtonFixture::Pump();
        EXPECT_FALSE(IsQuickMenuActive());
    }
    void Lines(std::initializer_list<const wchar_t*> L) {
        TOwned<TStringList> s{New<TStringList>()};
        for (const wchar_t* l : L) s->Add(l);
        C->SetItems(s.get());
    }
    Int32 ChangeCount() const { return static_cast<Int32>(Changes->Senders.size()); }
    TQuickPopupMenuWindow* MenuRoot() { return ComboMenu && ComboMenu->WindowCount() ? ComboMenu->Windows(0) : nullptr; }
    // The captions of the open root window's items, in order.
    std::vector<String> Shown() {
        std::vector<String> v;
        if (TQuickPopupMenuWindow* w = MenuRoot())
            for (Int32 i = 0; i < w->ParentItem()->Count(); ++i) v.push_back(w->ParentItem()->Items(i)->Caption);
        return v;
    }
    void Press(TMouseButton B, TShiftState S = 0) { C->MouseDown(B, S, 10, 10); }
};
} // namespace

// ---------------------------------------------------------------------------
TEST_F(ComboFixture, ValuesCountOnlySelectableLines) {
    Lines({L"-Frame", L"Background", L"Border", L"-Bevel", L"Bevel top"});
    EXPECT_EQ(C->SelectableCount(), 3);
    EXPECT_EQ(C->Max(), 2);
    EXPECT_TRUE(C->Options() & tbDownArrow);
    C->SetValue(2);
    EXPECT_EQ(C->Caption(), L"Bevel top");
    C->SetValue(0);
    EXPECT_EQ(C->GetItemIndex(), 1);
    EXPECT_EQ(C->Caption(), L"Background");
    C->SetItemIndex(4);
    EXPECT_EQ(C->Value(), 2);
    EXPECT_EQ(ChangeCount(), 0); // code never notifies
    struct Case {
        Int32 Set, Want;
    } clamps[] = {{99, 2}, {-1, 0}, {-7, 0}, {NoValue, 2}};
    for (const Case& c : clamps) {
        SCOPED_TRACE(c.Set);
        C->SetValue(c.Set);
        EXPECT_EQ(C->Value(), c.Want);
    }
    // An ampersand reaches the caption doubled: shown, no accelerator.
    Lines({L"Bass & treble", L"Mid"});
    C->SetValue(0);
    EXPECT_EQ(C->Caption(), L"Bass && treble");
}

TEST_F(ComboFixture, EmptyAndUnselectableListsAndLongOnes) {
    Lines({});
    EXPECT_EQ(C->Max(), -1);
    EXPECT_EQ(C->Value(), -1);
    EXPECT_EQ(C->Caption(), L"");
    EXPECT_FALSE(C->Options() & tbDownArrow);
    // Separators and titles only: nothing to select, and nothing divides
    // by the count of none.
    Lines({L"-", L"-Title", L"-"});
    EXPECT_EQ(C->SelectableCount(), 0);
    EXPECT_EQ(C->Value(), -1);
    EXPECT_EQ(C->Caption(), L"");
    Press(mbX1);
    Press(mbX2);
    C->DoMouseWheel(0, -120, TPoint{});
    EXPECT_EQ(C->Value(), -1);
    EXPECT_EQ(ChangeCount(), 0);
    // A thousand lines.
    TOwned<TStringList> many{New<TStringList>()};
    for (Int32 i = 0; i < 1000; ++i) many->Add(L"Line " + std::to_wstring(i));
    C->SetItems(many.get());
    C->SetValue(999);
    EXPECT_EQ(C->Caption(), L"Line 999");
    EXPECT_EQ(C->GetItemIndex(), 999);
}

TEST_F(ComboFixture, WheelAndExtraButtonsWrap) {
    Lines({L"One", L"-", L"Two", L"Three"});
    C->SetValue(2);
    C->DoMouseWheel(0, -120, TPoint{}); // down: the next, wrapping
    EXPECT_EQ(C->Value(), 0);
    C->DoMouseWheel(0, 120, TPoint{}); // up: the previous, wrapping
    EXPECT_EQ(C->Value(), 2);
    EXPECT_EQ(ChangeCount(), 2);
    C->SetValue(0);
    Press(mbX2);
    EXPECT_EQ(C->Value(), 2);
    Press(mbX1);
    EXPECT_EQ(C->Value(), 0);
    Press(mbX1);
    EXPECT_EQ(C->Value(), 1);
    EXPECT_EQ(C->Caption(), L"Two");
}

TEST_F(ComboFixture, SortedListsMenuAndWheelAlphabetically) {
    Lines({L"Gamma", L"-", L"Beta", L"-Greek", L"Alpha", L"Gamma"});
    C->SetOptions2(tbSorted);
    Lines({L"Gamma", L"-", L"Beta", L"-Greek", L"Alpha", L"Gamma"}); // rebuilt with the option
    // Values 0 Gamma, 1 Beta, 2 Alpha, 3 the second Gamma.
    C->SetValue(2);
    // The wheel turns in sorted order over the selectable lines and stores
    // values: Alpha, Beta, Gamma, Gamma.
    const wchar_t* down[] = {L"Beta", L"Gamma", L"Gamma", L"Alpha"};
    for (const wchar_t* want : down) {
        C->DoMouseWheel(0, -120, TPoint{});
        EXPECT_EQ(C->Caption(), want);
        EXPECT_EQ(C->Items()->Strings(C->GetItemIndex()), want);
    }
    C->DoMouseWheel(0, 120, TPoint{});
    EXPECT_EQ(C->Caption(), L"Gamma");
    // X1 and X2 keep the stored order.
    C->SetValue(1);
    Press(mbX1);
    EXPECT_EQ(C->Value(), 2);
    Press(mbX2);
    Press(mbX2);
    EXPECT_EQ(C->Value(), 0);
    // The menu is alphabetical and its items name their lines.
    TOwned<TMenuItem> root{New<TMenuItem>(nullptr)};
    C->FillItemsMenu(root.get(), TNotifyEvent());
    ASSERT_EQ(root->Count(), 6);
    const wchar_t* order[] = {L"-", L"-Greek", L"Alpha", L"Beta", L"Gamma", L"Gamma"};
    for (Int32 i = 0; i < 6; ++i) EXPECT_EQ(root->Items(i)->Caption, order[i]);
}

// Wheel messages to the vector form that holds the selector reach it under
// the pointer; a horizontal turn steps the other way round.
TEST_F(ComboFixture, HorizontalWheelStepsTheOtherWay) {
    TVectorForm* f = New<TVectorForm>(nullptr);
    f->SetBorderStyle(TFormBorderStyle::bsNone);
    f->SetBounds(1500, 850, 200, 80); // clear of the other tests' windows: the wheel finds it by the point
    auto* c = New<TQuickCombo>(f);
    c->SetBounds(20, 20, 120, 24);
    c->SetParent(f);
    TOwned<TStringList> lines{New<TStringList>()};
    for (const wchar_t* l : {L"A", L"B", L"C"}) lines->Add(l);
    c->SetItems(lines.get());
    f->ShowNoActivate();
    SetWindowPos(f->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ButtonFixture::Pump();
    const TPoint at = c->ClientToScreen(TPoint{10, 10});
    struct Case {
        const char* Name;
        UINT Msg;
        Int16 Delta;
        Int32 Want;
    } cases[] = {{"down: the next", WM_MOUSEWHEEL, -120, 2},
                 {"up: the previous", WM_MOUSEWHEEL, 120, 0},
                 {"right: the next", WM_MOUSEHWHEEL, 120, 2},
                 {"left: the previous", WM_MOUSEHWHEEL, -120, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        c->SetValue(1);
        EXPECT_EQ(SendMessageW(f->Handle(), k.Msg, MAKEWPARAM(0, Word(k.Delta)), MAKELPARAM(at.X, at.Y)), 1);
        EXPECT_EQ(c->Value(), k.Want);
    }
    FreeAndNil(f);
    ButtonFixture::Pump();
}

// One press that resets the value and its release, through the root's
// window: one reset, one OnMouseUp and, on a renamable selector's right
// button, one rename.
TEST_F(ComboFixture, AResetPressAndItsReleaseRunMouseUpOnce) {
    TWithFakeAnimTimer timer;
    Lines({L"0", L"1", L"2", L"3", L"4", L"5", L"6"});
    C->SetDefaultValue(5);
    C->SetOptions(C->Options() | tbCanEdit);
    struct TUps : TObject {
        Int32 N = 0;
        void Up(TObject*, TMouseButton, TShiftState, Int32, Int32) { ++N; }
        ~TUps() override = default;
    };
    TOwned<TUps> ups{New<TUps>()};
    C->OnMouseUp = TMouseEvent(ups.get(), &TUps::Up);
    static Int32 dialogs = 0;
    auto* saved = ShowNameEditDialogHook;
    ShowNameEditDialogHook = [](Int32, Int32, const String&, String&, Int32, Int32) {
        ++dialogs;
        return false;
    };
    struct Case {
        const char* Name;
        UINT Down, Up;
        WPARAM Keys;
        bool Alt;
        Int32 Dialogs;
    } cases[] = {{"alt right", WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, true, 1},
                 {"middle", WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON, false, 0},
                 {"alt left", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, true, 0}};
    BYTE keys[256];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        C->SetValue(1);
        Changes->Senders.clear();
        Releases->Senders.clear();
        ups->N = 0;
        dialogs = 0;
        GetKeyboardState(keys);
        keys[VK_MENU] = c.Alt ? 0x80 : 0;
        SetKeyboardState(keys);
        const LPARAM at = MAKELPARAM(CX + 10, CY + 10);
        SendMessageW(Root->Handle(), c.Down, c.Keys, at);
        SendMessageW(Root->Handle(), c.Up, 0, at);
        keys[VK_MENU] = 0;
        SetKeyboardState(keys);
        ButtonFixture::Pump();
        EXPECT_EQ(C->Value(), 5);
        EXPECT_EQ(ChangeCount(), 1);
        EXPECT_EQ(Releases->Senders.size(), 1u);
        EXPECT_EQ(ups->N, 1);
        EXPECT_EQ(dialogs, c.Dialogs);
        EXPECT_FALSE(IsQuickMenuActive());
    }
    ShowNameEditDialogHook = saved;
}

TEST_F(ComboFixture, DefaultResetByAltOrMiddle) {
    TWithFakeAnimTimer timer;
    const Int32 savedLevel = FancyAnimations;
    FancyAnimations = 2;
    Lines({L"0", L"1", L"2", L"3", L"4", L"5", L"6"});
    C->SetDefaultValue(5);
    struct Case {
        const char* Name;
        TMouseButton Button;
        TShiftState Shift;
    } cases[] = {{"alt left", mbLeft, ssAlt}, {"middle", mbMiddle, 0}, {"alt right", mbRight, ssAlt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        C->SetValue(1);
        Changes->Senders.clear();
        Releases->Senders.clear();
        Press(c.Button, c.Shift);
        EXPECT_EQ(C->Value(), 5);
        EXPECT_EQ(ChangeCount(), 1);
        EXPECT_EQ(Releases->Senders.size(), 1u);
        EXPECT_FALSE(IsQuickMenuActive());
    }
    // Without a default a middle press only bumps the arrow, and an Alt
    // left press opens the list.
    C->SetDefaultValue(NoValue);
    C->SetValue(1);
    Changes->Senders.clear();
    Press(mbMiddle);
    EXPECT_EQ(C->Value(), 1);
    EXPECT_EQ(ChangeCount(), 0);
    EXPECT_FLOAT_EQ(C->ArrowBump(), 1.0f);
    bool opened = false;
    Script.Then([&] { opened = IsQuickMenuActive(); }).Key(VK_ESCAPE);
    Script.Run([&] { Press(mbLeft, ssAlt); });
    EXPECT_TRUE(opened);
    EXPECT_EQ(C->Value(), 1);
    FancyAnimations = savedLevel;
}

TEST_F(ComboFixture, OneLineOpensNoListTwoDo) {
    Lines({L"Only"});
    Press(mbLeft);
    EXPECT_FALSE(IsQuickMenuActive());
    EXPECT_EQ(ComboMenu == nullptr || ComboMenu->WindowCount() == 0, true);
    Lines({L"One", L"Two"});
    bool opened = false;
    Script.Then([&] { opened = IsQuickMenuActive(); }).Key(VK_ESCAPE);
    Script.Run([&] { Press(mbLeft); });
    EXPECT_TRUE(opened);
}

// The list through the real menu: opened below the combo with the current
// line as the bold default item and selected; keys choose another line.
TEST_F(ComboFixture, ListChoosesThroughTheMenu) {
    Lines({L"-Frame", L"Background", L"Border", L"-Bevel", L"Bevel top"});
    TOwned<TStringList> hints{New<TStringList>()};
    for (const wchar_t* h : {L"", L"The ground", L"The edge"}) hints->Add(h);
    C->SetHints(hints.get());
    C->SetValue(1);
    TRect rootRect{};
    TMenuItem* def = nullptr;
    TMenuItem* sel = nullptr;
    std::vector<String> shown;
    Script.Then([&] {
        TQuickPopupMenuWindow* w = MenuRoot();
        ASSERT_TRUE(w);
        rootRect = w->BoundsRect();
        shown = Shown();
        for (Int32 i = 0; i < w->ParentItem()->Count(); ++i)
            if (w->ParentItem()->Items(i)->Default) def = w->ParentItem()->Items(i);
        sel = w->SelectedItem();
    });
    Script.Keys({VK_DOWN, VK_RETURN});
    Script.Run([&] { Press(mbLeft); });
    ButtonFixture::Pump(); // the chosen item's command runs after the loop
    const TPoint below = C->ClientToScreen(TPoint{0, CH});
    EXPECT_NEAR(rootRect.Top, below.Y, 2);
    EXPECT_NEAR(rootRect.Left, below.X, 4);
    EXPECT_EQ(shown, (std::vector<String>{L"-Frame", L"Background", L"Border", L"-Bevel", L"Bevel top"}));
    ASSERT_TRUE(def);
    EXPECT_EQ(def->Caption, L"Border");
    EXPECT_EQ(def->Hint, L"The edge");
    EXPECT_EQ(sel, def);
    EXPECT_EQ(C->Value(), 2);
    EXPECT_EQ(C->Caption(), L"Bevel top");
    EXPECT_EQ(ChangeCount(), 1);
    EXPECT_FALSE(C->Down()); // held only while the menu was open
    // The one shared menu, owned by the application, manual hot keys and
    // line reduction, no gutter or arrow column unless needed.
    ASSERT_TRUE(ComboMenu);
    EXPECT_EQ(ComboMenu->Owner(), Application);
    EXPECT_EQ(ComboMenu->AutoHotkeys(), maManual);
    EXPECT_EQ(ComboMenu->AutoLineReduction(), maManual);
    EXPECT_TRUE(ComboMenu->Options() & poHideGutter);
    EXPECT_TRUE(ComboMenu->Options() & poHideSubArrows);
    TQuickPopupMenu* first = ComboMenu;
    Script.Key(VK_ESCAPE);
    Script.Run([&] { Press(mbLeft); });
    EXPECT_EQ(ComboMenu, first);
    EXPECT_EQ(C->Value(), 2);
}

// OnGetItemFlags' flags reach the menu items.
TEST_F(ComboFixture, ItemFlagsReachTheMenu) {
    struct TFlagger : TObject {
        std::vector<Int32> Asked;
        bool SawItem = true;
        void Get(TObject*, Int32 Index, TCIFlags& F) {
            Asked.push_back(Index);
            SawItem = SawItem && ComboMenuItem && ComboMenuItem->Tag == Index;
            const TCIFlags f[] = {CIDisabled, CIHidden, CIBreak, CIChecked, CICheckable};
            F = f[Index % 5];
        }
        ~TFlagger() override = default;
    };
    TOwned<TFlagger> flagger{New<TFlagger>()};
    C->OnGetItemFlags = TOnGetItemFlags(flagger.get(), &TFlagger::Get);
    Lines({L"A", L"B", L"C", L"D", L"E"});
    TOwned<TMenuItem> root{New<TMenuItem>(nullptr)};
    C->FillItemsMenu(root.get(), TNotifyEvent(Changes.get(), &TNotifyLog::Notified));
    ASSERT_EQ(root->Count(), 5);
    EXPECT_EQ(flagger->Asked, (std::vector<Int32>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(flagger->SawItem);
    EXPECT_EQ(ComboMenuItem, nullptr);
    EXPECT_FALSE(root->Items(0)->Enabled);
    EXPECT_FALSE(root->Items(1)->Visible());
    EXPECT_EQ(root->Items(2)->Break, mbBarBreak);
    EXPECT_TRUE(root->Items(3)->Checked());
    EXPECT_TRUE(root->Items(4)->AutoCheck);
    EXPECT_TRUE(root->Items(4)->Enabled && root->Items(4)->Visible() && !root->Items(4)->Checked());
}

// OnMouseUp fires; the rename does nothing while no name dialog is there,
// and renames the selected line through it.
TEST_F(ComboFixture, MouseUpAndRename) {
    Lines({L"-Title", L"First", L"Second"});
    C->SetValue(1);
    C->SetOptions(C->Options() | tbCanEdit);
    struct TUps : TObject {
        Int32 N = 0;
        void Up(TObject*, TMouseButton, TShiftState, Int32, Int32) { ++N; }
        void Accept(TObject*, String& T) { T += L"!"; }
        ~TUps() override = default;
    };
    TOwned<TUps> ups{New<TUps>()};
    C->OnMouseUp = TMouseEvent(ups.get(), &TUps::Up);
    ASSERT_EQ(ShowNameEditDialogHook, nullptr);
    C->MouseUp(mbRight, 0, 5, 5);
    EXPECT_EQ(ups->N, 1);
    EXPECT_EQ(C->Items()->Strings(2), L"Second");

    static TPoint asked;
    static String askedCaption, askedName;
    auto* saved = ShowNameEditDialogHook;
    ShowNameEditDialogHook = [](Int32 X, Int32 Y, const String& Caption, String& Name, Int32, Int32) {
        asked = TPoint{X, Y};
        askedCaption = Caption;
        askedName = Name;
        Name = L"Renamed";
        return true;
    };
    C->OnAcceptEdit = TOnAcceptEdit(ups.get(), &TUps::Accept);
    C->MouseUp(mbRight, 0, 5, 5);
    ShowNameEditDialogHook = saved;
    EXPECT_EQ(askedCaption, L"Name");
    EXPECT_EQ(askedName, L"Second");
    EXPECT_EQ(asked, C->ClientToScreen(TPoint{32, CH / 2}));
    EXPECT_EQ(C->Items()->Strings(2), L"Renamed!");
    EXPECT_EQ(C->Caption(), L"Renamed!");
    EXPECT_EQ(ups->N, 2);
}

// ---------------------------------------------------------------------------
// Buttons with a real menu: the alignment handed over, OnOpenWindow restored,
// the button's own colours for every window, and the minimum width of the
// default look while a drop-down's list is open.
TEST_F(ComboFixture, ButtonsHandTheirSettingsToARealMenu) {
    TOwned<TQuickPopupMenu> menu{New<TQuickPopupMenu>(nullptr)};
    TOwned<TNotifyLog> clicks{New<TNotifyLog>()};
    AddQuickMenuItem(menu->Items(), -1, L"One", clicks->Event());
    AddQuickMenuItem(menu->Items(), -1, L"Two", clicks->Event());
    struct TOpened : TObject {
        Int32 N = 0;
        TColor Back = 0;
        void Open(TObject*, TObject* W) {
            ++N;
            if (auto* w = dynamic_cast<TQuickPopupMenuWindow*>(W)) Back = w->Look()->FBackColor;
        }
        ~TOpened() override = default;
    };
    TOwned<TOpened> opened{New<TOpened>()};
    const TOnOpenWindow own(opened.get(), &TOpened::Open);
    menu->OnOpenWindow = own;
    TQuickBtn* b = New<TQuickBtn>(Root);
    b->SetBounds(160, 30, 60, 24);
    b->SetParent(Root);
    b->SetPopupMenu(menu.get());
    b->SetPopupAlign(Popup_Top);
    b->SetColor(0x00204060);
    TPopupAlign during = Popup_Right;
    TColor plainBack = 0;
    Script.Then([&] { during = menu->PopupAlignment; }).Key(VK_ESCAPE);
    Script.Run([&] { b->MouseDown(mbRight, 0, 5, 5); });
    plainBack = opened->Back;
    EXPECT_EQ(during, Popup_Top);
    EXPECT_EQ(opened->N, 1);
    EXPECT_TRUE(menu->OnOpenWindow == own);
    // With tbOwnPopupProp the window takes the button's colours, then the
    // menu's own handler still runs; afterwards the handler is the menu's.
    b->SetOptions(b->Options() | tbOwnPopupProp);
    TColor styledBack = 0;
    Script.Then([&] { styledBack = menu->WindowCount() ? menu->Windows(0)->Look()->FBackColor : 0; }).Key(VK_ESCAPE);
    Script.Run([&] { b->MouseDown(mbRight, 0, 5, 5); });
    EXPECT_EQ(opened->N, 2);
    EXPECT_NE(styledBack, plainBack);
    EXPECT_EQ(opened->Back, styledBack);
    EXPECT_TRUE(menu->OnOpenWindow == own);

    // A drop-down's list is at least as wide as the combo while it is open.
    Lines({L"A", L"B"});
    const Int32 savedMin = DefaultQuickMenuProp->FMinWidth;
    Int32 minDuring = -1, rootWidth = 0;
    Script.Then([&] {
        minDuring = DefaultQuickMenuProp->FMinWidth;
        rootWidth = MenuRoot() ? MenuRoot()->Width() : 0;
    }).Key(VK_ESCAPE);
    Script.Run([&] { Press(mbLeft); });
    Int32 start = 0, extent = 0;
    C->GetPopupSpan(Popup_Bottom, start, extent);
    EXPECT_EQ(minDuring, extent);
    EXPECT_GE(rootWidth, extent);
    EXPECT_EQ(DefaultQuickMenuProp->FMinWidth, savedMin);
}

// While a menu is open, the queries the framework and the host interface ask
// are answered by it; a second popup request closes it first.
TEST_F(ComboFixture, MenuQueriesWhileOpen) {
    Lines({L"A", L"B", L"C"});
    C->SetValue(0);
    TOwned<TPopupMenu> context{New<TPopupMenu>(nullptr)};
    C->SetPopupMenu(context.get());
    bool active = false, windowKnown = false, formNotMenu = true, closedOutside = true;
    TMenuItem* afterNav = nullptr;
    Script.Then([&] {
        active = IsQuickMenuActive();
        windowKnown = IsQuickPopupMenuWindow(MenuRoot());
        formNotMenu = !IsQuickPopupMenuWindow(Root);
        // Without poClickAnyOutside a click outside does not close it here.
        closedOutside = CloseActiveQuickMenuOnClickOutside();
        QuickMenuNavCommand(1, 1); // a host navigation step down
    });
    Script.Then([&] { afterNav = MenuRoot() ? MenuRoot()->SelectedItem() : nullptr; });
    // The button's own popup request while the list is open only closes it.
    Script.Then([&] { C->ShowPopupMenu(true); });
    Script.Run([&] { Press(mbLeft); });
    EXPECT_TRUE(active);
    EXPECT_TRUE(windowKnown);
    EXPECT_TRUE(formNotMenu);
    EXPECT_FALSE(closedOutside);
    ASSERT_TRUE(afterNav);
    EXPECT_EQ(afterNav->Caption, L"B");
    EXPECT_FALSE(IsQuickMenuActive());
    EXPECT_EQ(C->Value(), 0);
    // With poClickAnyOutside the same query closes the menu.
    ComboMenu->SetOptions(ComboMenu->Options() | poClickAnyOutside);
    Script.Then([&] { closedOutside = CloseActiveQuickMenuOnClickOutside(); });
    Script.Run([&] { Press(mbLeft); });
    EXPECT_TRUE(closedOutside);
    ComboMenu->SetOptions(ComboMenu->Options() & ~poClickAnyOutside);
    C->SetPopupMenu(nullptr);
}

struct TGestures {
    static inline std::vector<GESTURECONFIG> Configs;
    static BOOL WINAPI Set(HWND, DWORD, UINT N, PGESTURECONFIG G, UINT) {
        for (UINT i = 0; i < N; ++i) Configs.push_back(G[i]);
        return TRUE;
    }
};

// The framework's gesture handling asks the open menu through the hooks the
// menu unit installs: a panel under an open list takes no gestures, unless
// the menu closes on a click outside; with no menu open nothing is blocked.
TEST_F(ComboFixture, GesturesUnderAnOpenList) {
    auto& f = BindQuickTouchFunctions();
    const auto savedSet = f.SetGestureConfig;
    f.SetGestureConfig = &TGestures::Set;
    Lines({L"A", L"B"});
    struct Case {
        const char* Name;
        TQuickPopupOptions Options;
        bool Blocked, StillOpen;
    } cases[] = {{"plain", 0, true, true}, {"click any outside", poClickAnyOutside, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGestures::Configs.clear();
        Script.Then([&] {
            ComboMenu->SetOptions((ComboMenu->Options() & ~poClickAnyOutside) | c.Options);
            Root->Perform(WM_GESTURENOTIFY, 0, 0);
        });
        // A list the gesture closed needs no Escape; the script fails when
        // one is left open.
        if (c.StillOpen) Script.Key(VK_ESCAPE);
        Script.Run([&] { Press(mbLeft); });
        if (c.Blocked) {
            ASSERT_EQ(TGestures::Configs.size(), 1u);
            EXPECT_EQ(TGestures::Configs[0].dwBlock, DWORD(GC_ALLGESTURES));
        } else {
            EXPECT_TRUE(TGestures::Configs.empty());
        }
    }
    ComboMenu->SetOptions(ComboMenu->Options() & ~poClickAnyOutside);
    TGestures::Configs.clear();
    Root->Perform(WM_GESTURENOTIFY, 0, 0);
    EXPECT_TRUE(TGestures::Configs.empty());
    f.SetGestureConfig = savedSet;
}

// The shared settings reach the next menu: "Fancy animations" its margins
// and (at 0) its opacity, "Menu transparency" its alpha mode, and setting the
// input device type re-applies the default look.
TEST_F(ComboFixture, SharedSettingsReachTheNextMenu) {
    Lines({L"A", L"B"});
    const Int32 savedLevel = FancyAnimations;
    const bool savedTransparency = MenuTransparency;
    const Int32 savedDevice = InputDeviceType;
    struct TSeen {
        TRect Margins;
        Int32 Alpha;
    };
    auto open = [&] {
        TSeen seen{};
        Script.Then([&] {
            if (TQuickPopupMenuWindow* w = MenuRoot()) seen = TSeen{w->Look()->FMargins, w->Look()->FAlpha};
        }).Key(VK_ESCAPE);
        Script.Run([&] { Press(mbLeft); });
        return seen;
    };
    SetFancyAnimations(3);
    EXPECT_EQ(open().Margins, (TRect{2, 2, 2, 2}));
    SetFancyAnimations(2);
    EXPECT_EQ(open().Margins, (TRect{0, 0, 0, 0}));

    SetMenuTransparency(false);
    EXPECT_EQ(QuickMenuAlphaMode, 0);
    SetInputDeviceType(savedDevice, true);
    EXPECT_EQ(open().Alpha, 255);
    SetMenuTransparency(true);
    SetInputDeviceType(savedDevice, true);
    const Int32 mode = QuickMenuAlphaMode;
    EXPECT_EQ(open().Alpha, mode > 0 ? 251 : 255);
    SetFancyAnimations(0); // no animations: opaque menus
    EXPECT_EQ(QuickMenuAlphaMode, 0);

    SetFancyAnimations(savedLevel);
    SetMenuTransparency(savedTransparency);
    SetInputDeviceType(savedDevice, true);

    // "High Visibility": lines without a hint show their text as one.
    Lines({L"Bass", L"Treble"});
    TOwned<TStringList> hints{New<TStringList>()};
    hints->Add(L"Low end");
    C->SetHints(hints.get());
    const bool savedHV = HighVisibilityOn;
    HighVisibilityOn = true;
    std::vector<String> seen;
    Script.Then([&] {
        if (TQuickPopupMenuWindow* w = MenuRoot())
            for (Int32 i = 0; i < w->ParentItem()->Count(); ++i) seen.push_back(w->ParentItem()->Items(i)->Hint);
    }).Key(VK_ESCAPE);
    Script.Run([&] { Press(mbLeft); });
    HighVisibilityOn = savedHV;
    EXPECT_EQ(seen, (std::vector<String>{L"Low end", L"Treble"}));
}

// Popup_Top opens the list above the combo; loading sets Popup_Normal, so a
// loaded combo opens below itself.
TEST_F(ComboFixture, ListAboveWithPopupTopBelowOnceLoaded) {
    Lines({L"A", L"B"});
    C->SetPopupAlign(Popup_Top);
    TRect r{};
    Script.Then([&] { r = MenuRoot() ? MenuRoot()->BoundsRect() : TRect{}; }).Key(VK_ESCAPE);
    Script.Run([&] { Press(mbLeft); });
    const TPoint top = C->ClientToScreen(TPoint{0, 0});
    EXPECT_NEAR(r.Bottom, top.Y, 2);
    EXPECT_LT(r.Top, r.Bottom);
    C->BeginLoading();
    C->EndLoading();
    EXPECT_EQ(C->PopupAlign(), Popup_Normal);
    Script.Then([&] { r = MenuRoot() ? MenuRoot()->BoundsRect() : TRect{}; }).Key(VK_ESCAPE);
    Script.Run([&] { Press(mbLeft); });
    EXPECT_NEAR(r.Top, C->ClientToScreen(TPoint{0, CH}).Y, 2);
}
