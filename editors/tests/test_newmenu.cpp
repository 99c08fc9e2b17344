// The menu bar over plain menus: its entries and layout, the hot item from
// the mouse and from Left and Right, the posted opening, and its painting
// on a coloured ground.
#include <gtest/gtest.h>

#include "EditorsTestKit.h"
#include "DIB.h"
#include "NewMenu.h"
#include "../../controls/tests/MenuScriptKit.h"

using namespace lctest;

namespace {
// googletest takes ownership of the environment and runs its SetUp before the first test, so
// nothing here deletes it; the constant exists so that the call happens during static
// initialisation.
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new EditorsEnvironment);

// Root is the owner passed to both the bar and the menu, so TearDown frees Root alone. Messages
// are sent straight to the bar's window, which lets a test check the result as soon as the call
// returns.
class NewMenuFixture : public testing::Test {
  public:
    TPaintRootWindow* Root = nullptr;
    TNewMenu* Bar = nullptr;
    TPopupMenu* Menu = nullptr;
    Int32 Popups = 0;
    void SetUp() override {
        Root = New<TPaintRootWindow>(nullptr);
        Root->ShowAt(40, 40, 300, 40);
        Bar = New<TNewMenu>(Root);
        Bar->SetBounds(0, 0, 300, 24);
        Bar->SetParent(Root);
        UseTestFont(Bar->QuickFont());
        Bar->OnPopup = TNotifyEvent(this, &NewMenuFixture::Popped);
        Menu = New<TPopupMenu>(Root);
    }
    void TearDown() override {
        FreeAndNil(Root);
        // Drains what the test left in the queue, so that it does not turn up in the next test.
        PumpPosted();
    }
    void Popped(TObject*) { ++Popups; }
    // Appends to whatever the menu already holds, so a second call in one test needs a Clear
    // first. The bar is given the menu again afterwards because its entries are built from the
    // items at that point.
    void Items(std::initializer_list<const wchar_t*> Captions) {
        for (const wchar_t* c : Captions) AddQuickMenuItem(Menu->Items(), -1, c, nullptr);
        Bar->SetMirrorMenu(Menu);
    }
    // The entry whose opening was posted, or -1; the message is taken.
    Int32 TakePostedOpening() {
        MSG m;
        // The filter lets through this one message for the bar's window, and PM_REMOVE takes it
        // without dispatching it. The opening therefore does not run, and a second call returns -1
        // unless another was posted.
        if (!PeekMessageW(&m, Bar->Handle(), WM_NEWMENU_OPENITEM, WM_NEWMENU_OPENITEM, PM_REMOVE)) return -1;
        return Int32(m.wParam);
    }
    void Press(Int32 X) {
        SendMessageW(Bar->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(X, 10));
        SendMessageW(Bar->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(X, 10));
    }
    void Key(WPARAM Vk) { SendMessageW(Bar->Handle(), WM_KEYDOWN, Vk, 0); }
};
} // namespace

TEST_F(NewMenuFixture, EntriesShareTheWidthWithVisibleItemsOnly) {
    Items({L"&File", L"Edit", L"-", L"Hidden", L"View"});
    Menu->Items()->Items(3)->SetVisible(false);
    // The item was hidden after Items had already mirrored the menu, so it is mirrored again.
    // Entry 3 is now View, as the hidden item takes no index.
    Bar->SetMirrorMenu(Menu);
    const auto& e = Bar->Entries();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].Caption, L"FILE");
    EXPECT_EQ(e[3].Caption, L"VIEW");
    EXPECT_EQ(e[0].Left, 0);
    EXPECT_EQ(e[3].Right, 300);
    // Together with the two outer edges this shows that the entries tile 0 to 300 without a gap or
    // an overlap.
    for (std::size_t i = 1; i < e.size(); ++i) EXPECT_EQ(e[i].Left, e[i - 1].Right) << i;
    // The separator gets only its share of the free width; the first entry
    // takes 3 pixels from the second.
    const Int32 sep = e[2].Right - e[2].Left, edit = e[1].Right - e[1].Left;
    EXPECT_LT(sep, edit);
    Double fw, ew, h;
    Bar->QuickFont()->MeasureTextF(L"FILE", fw, h);
    Bar->QuickFont()->MeasureTextF(L"EDIT", ew, h);
    // Both entries get the same share of the free width, so it cancels out and the text widths
    // remain. Moving 3 pixels from the second entry to the first changes the difference by 6, and
    // the tolerance covers edges rounded to whole pixels.
    EXPECT_NEAR((e[0].Right - e[0].Left) - edit, fw - ew + 6, 1.01);
}

TEST_F(NewMenuFixture, NothingToTrackWithoutVisibleItemsOrWithOnlySeparators) {
    Items({L"A", L"B"});
    for (Int32 i = 0; i < 2; ++i) Menu->Items()->Items(i)->SetVisible(false);
    Bar->SetMirrorMenu(Menu);
    EXPECT_TRUE(Bar->Entries().empty());
    Press(10);
    EXPECT_EQ(Bar->HotIndex(), -1);
    EXPECT_EQ(TakePostedOpening(), -1);

    // Without this the hidden A and B would stay in the menu beside the separators.
    Menu->Items()->Clear();
    Items({L"-", L"-"});
    ASSERT_EQ(Bar->Entries().size(), 2u);
    EXPECT_FALSE(Bar->SetHotIndex(0));
    EXPECT_FALSE(Bar->SetHotIndex(1));
    // One press near each end of the bar, so that both separators are tried.
    Press(10);
    Press(290);
    EXPECT_EQ(Bar->HotIndex(), -1);
    EXPECT_EQ(TakePostedOpening(), -1);
}

TEST_F(NewMenuFixture, LeftAndRightWrapAndSkipSeparators) {
    Items({L"-", L"A", L"B", L"-"});
    Key(VK_RIGHT); // no hot item: nothing
    EXPECT_EQ(TakePostedOpening(), -1);
    ASSERT_TRUE(Bar->SetHotIndex(2));
    // From 2 the step meets separator 3, wraps to separator 0 and stops at 1; Left then goes back
    // over 0 and 3 to 2.
    Key(VK_RIGHT);
    EXPECT_EQ(Bar->HotIndex(), 1);
    EXPECT_EQ(TakePostedOpening(), 1);
    Key(VK_LEFT);
    EXPECT_EQ(Bar->HotIndex(), 2);
    EXPECT_EQ(TakePostedOpening(), 2);
    Key(VK_DOWN);
    EXPECT_EQ(Bar->HotIndex(), 2);
    EXPECT_EQ(TakePostedOpening(), -1);
}

TEST_F(NewMenuFixture, APlainMenusItemsBecomeHotButOpenNothing) {
    Items({L"One", L"Two", L"Three"});
    // A move without the capture does nothing at all.
    SendMessageW(Bar->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(150, 10));
    EXPECT_EQ(Bar->HotIndex(), -1);
    EXPECT_EQ(Popups, 0);
    // With three entries across 300 pixels, x = 150 falls in the middle one, index 1.
    SendMessageW(Bar->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 10));
    EXPECT_EQ(Bar->HotIndex(), 1);
    EXPECT_GE(Popups, 1);
    SendMessageW(Bar->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(150, 10));
    const Int32 posted = TakePostedOpening();
    ASSERT_EQ(posted, 1);
    // Delivers by hand the message taken above. A plain TPopupMenu has nothing to open here, so
    // the call comes back with the hot item and the active menu already cleared.
    SendMessageW(Bar->Handle(), WM_NEWMENU_OPENITEM, WPARAM(posted), 0);
    EXPECT_EQ(Bar->HotIndex(), -1);
    EXPECT_FALSE(Bar->InLoop());
    EXPECT_EQ(ActiveNewMenu, nullptr);
    EXPECT_EQ(ActiveQuickMenu, nullptr);
}

TEST_F(NewMenuFixture, PaintsFrameHotItemAndSeparatorOnAColouredGround) {
    Items({L"A", L"-", L"B"});
    // The greys fit 128 * (256 - 72) / 256 = 92, or 0x5C, and 128 * (256 - 88) / 256 = 84, or
    // 0x54, which are the pixel values expected below.
    Bar->SetColor(0x808080); // Dark(72) is 92 grey, Dark(88) 84 grey
    const TColor border = DefaultQuickMenuProp->FBorderColor;
    DefaultQuickMenuProp->FBorderColor = 0x0000C0; // red in the low byte
    // Opaque green appears in none of the bar's colours, so row 30, under the 24-pixel bar, shows
    // whether the painting stayed inside its bounds.
    Root->Fill = 0xFF00FF00;
    ASSERT_TRUE(Bar->SetHotIndex(2));
    TDIB* D = NewTarget(300, 40);
    PaintRootInto(Root, D);
    const auto& e = Bar->Entries();
    EXPECT_EQ(PixelAt(D, 0, 0), 0xFF5C5C5Cu);   // the frame
    EXPECT_EQ(PixelAt(D, 5, 12), 0xFF808080u);  // the inside of a plain entry
    const Int32 sx = (e[1].Left + e[1].Right) / 2;
    EXPECT_EQ(PixelAt(D, sx, 12), 0xFF5C5C5Cu); // the separator line
    EXPECT_EQ(PixelAt(D, sx, 2), 0xFF808080u);  // above its third
    const Int32 hx = e[2].Left + 6;
    EXPECT_EQ(PixelAt(D, hx, 4), 0xFF545454u);  // the hot entry's fill
    // Row 23 is the bar's last. TColor keeps red in the low byte and a pixel keeps it in bits 16
    // to 23, so 0x0000C0 must come out as 0xC00000.
    EXPECT_EQ(PixelAt(D, hx, 23), 0xFFC00000u); // its bottom band in the menu border colour
    EXPECT_EQ(PixelAt(D, hx, 30), 0xFF00FF00u); // the ground below the bar
    DefaultQuickMenuProp->FBorderColor = border;
    FreeAndNil(D);
}

TEST_F(NewMenuFixture, ASecondOpeningWhileASubmenuIsOpenWaitsForTheClose) {
    // Unlike the fixture's plain menu, this one opens submenus, and each top item gets a child so
    // that there is one to show.
    auto* menu = New<TQuickPopupMenu>(Root);
    for (const wchar_t* c : {L"One", L"Two"}) {
        TMenuItem* top = AddQuickMenuItem(menu->Items(), -1, c, nullptr);
        AddQuickMenuItem(top, -1, String(c) + L" sub", nullptr);
    }
    Bar->SetMirrorMenu(menu);
    std::vector<Int32> opened;
    TMenuScript script;
    script
        .Then([&] {
            ASSERT_TRUE(IsQuickMenuActive());
            EXPECT_TRUE(Bar->InLoop());
            EXPECT_EQ(ActiveNewMenu, Bar);
            opened.push_back(Bar->HotIndex());
            // Ignored: a submenu is open.
            SendMessageW(Bar->Handle(), WM_NEWMENU_OPENITEM, 1, 0);
            EXPECT_EQ(Bar->HotIndex(), 0);
            EXPECT_TRUE(IsQuickMenuActive());
        })
        .Then([&] {
            CloseActiveQuickMenu();
            // Posted, not sent: a sent message would be handled inside this step, before the
            // script's step has returned.
            PostMessageW(Bar->Handle(), WM_NEWMENU_OPENITEM, 1, 0);
        })
        .Then([&] {
            ASSERT_TRUE(IsQuickMenuActive());
            opened.push_back(Bar->HotIndex());
            CloseActiveQuickMenu();
        });
    script.Run([&] {
        SendMessageW(Bar->Handle(), WM_NEWMENU_OPENITEM, 0, 0);
        PumpPosted();
    });
    // Also fails if the script's steps never ran, since the list would then be empty.
    EXPECT_EQ(opened, (std::vector<Int32>{0, 1}));
    EXPECT_EQ(Bar->HotIndex(), -1);
    EXPECT_EQ(ActiveNewMenu, nullptr);
}
