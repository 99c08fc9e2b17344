// The name, colour and icon dialog driven through its modal loop by a
// script of posted keys and mouse messages (ShowModal calls
// SetForegroundWindow; nothing waits for a click): the name row, Enter and
// Escape, the colour menu and its live preview, the recent colours, the
// function keys, Shift+right-click, and the hook the renaming controls call.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cwchar>
#include <thread>

#include "EditorsTestKit.h"
#include "NameEditForm.h"
#include "QuickMemo.h"
#include "QuickPopupMenu.h"
#include "../../controls/tests/MenuScriptKit.h"

using namespace lctest;

namespace {
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new EditorsEnvironment);

// The dialog that has the focus, inside its modal loop.
TNameEditForm* OpenDialog() {
    TWinControl* c = FindControl(GetFocus());
    return c ? dynamic_cast<TNameEditForm*>(GetParentForm(c)) : nullptr;
}

void PostToFocus(UINT Msg, WPARAM W) { PostMessageW(GetFocus(), Msg, W, 0); }

class NameEditFixture : public testing::Test {
  public:
    void SetUp() override {
        for (auto& c : RecentColors) c = 0;
        for (auto& n : RecentNames) n = TNameColor{};
        QuickMemoInit();
    }
    void TearDown() override { PumpPosted(); }
};
} // namespace

TEST_F(NameEditFixture, NameOnlyDialogAcceptsWithEnterAndCancelsWithEscape) {
    String name = L"Kick";
    TMenuScript script;
    script
        .Then([] {
            TNameEditForm* f = OpenDialog();
            ASSERT_NE(f, nullptr);
            // Only the name row, with the caption bar below it.
            EXPECT_TRUE(f->NameEdit->Visible());
            EXPECT_FALSE(f->Color1Btn->Visible());
            EXPECT_FALSE(f->Color2Btn->Visible());
            EXPECT_FALSE(f->IconBtn->Visible());
            EXPECT_EQ(f->NewCaption->Top(), f->NameEdit->Top() + f->NameEdit->Height() - 1);
            TRect client;
            f->GetFormClientRect(client);
            EXPECT_EQ(f->NameEdit->Top(), client.Top);
            EXPECT_EQ(f->NewCaption->Top() + f->NewCaption->Height(), client.Bottom);
            EXPECT_EQ(GetFocus(), f->NameEdit->Handle());
            EXPECT_EQ(f->Caption(), L"Name");
            EXPECT_EQ(f->NameEdit->FStrings.Caret, 4); // the caret at the end
            PostToFocus(WM_CHAR, L's');
        })
        .Then([] { PostToFocus(WM_KEYDOWN, VK_RETURN); });
    bool ok = false;
    script.Run([&] { ok = ShowNameEditDialog(300, 300, L"Name", name, 0, 0); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(name, L"Kicks");

    script.Then([] { PostToFocus(WM_CHAR, L'x'); }).Then([] { PostToFocus(WM_KEYDOWN, VK_ESCAPE); });
    script.Run([&] { ok = ShowNameEditDialog(300, 300, L"Name", name, 0, 0); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(name, L"Kicks"); // left as it was
    EXPECT_EQ(RecentNames[0].Name, L"Kicks");
    EXPECT_TRUE(RecentNames[1].Name.empty());
}

TEST_F(NameEditFixture, ColourMenuHasItsColumnsAndHoverPreviewsUntilTheMenuCloses) {
    auto* f = New<TNameEditForm>(nullptr);
    f->Color1Btn->SetVisible(true);
    f->SetColor(0x123456, 1);
    f->BuildColorMenu();
    TMenuItem* root = f->ColMenu->Items();
    ASSERT_EQ(root->Count(), 537);
    EXPECT_EQ(root->Items(0)->Hint, L"More colors...");
    EXPECT_LT(root->Items(0)->Tag, 0);
    EXPECT_EQ(root->Items(1)->Hint, L"Random color");
    EXPECT_EQ(root->Items(2)->Hint, L"Most recently used color 1");
    EXPECT_EQ(root->Items(2)->Tag, 0x123456); // an empty recent slot shows the button's colour
    Int32 bars = 0;
    for (Int32 i = 12; i < 537; ++i)
        if (root->Items(i)->Break == mbBarBreak) {
            EXPECT_EQ((i - 12) % 25, 0) << i;
            ++bars;
        }
    EXPECT_EQ(bars, 21);
    EXPECT_EQ(root->Items(100)->Hint.substr(0, 6), L"Color ");

    f->SetBounds(300, 300, 233, 75);
    f->ShowNoActivate();
    PumpPosted();
    TMenuScript script;
    Int32 hovered = -1;
    TColor seen = 0;
    script
        .Then([&] {
            TQuickPopupMenuWindow* w = f->ColMenu->FirstWindow();
            ASSERT_NE(w, nullptr);
            TMenuScript::MoveTo(w, 40);
            hovered = Int32(root->Items(40)->Tag);
        })
        .Then([&] {
            seen = f->Color1Btn->Color();
            CloseActiveQuickMenu();
        });
    script.Run([&] { f->PopupColorMenu(1); });
    EXPECT_EQ(seen, TColor(hovered));
    EXPECT_EQ(f->Color1Btn->Color(), TColor(0x123456)); // closed without a click: restored
    EXPECT_FALSE(f->Chosen());

    // A click applies the colour.
    script.Then([&] { TMenuScript::ClickAt(f->ColMenu->FirstWindow(), 41); });
    script.Run([&] { f->PopupColorMenu(1); });
    PumpPosted(); // the chosen item's command
    EXPECT_EQ(f->Color1Btn->Color(), TColor(root->Items(41)->Tag));
    EXPECT_TRUE(f->Chosen());
    FreeAndNil(f);
}

TEST_F(NameEditFixture, AcceptedColoursBecomeRecentAndFunctionKeysPickColoursAndNames) {
    String name = L"Bus";
    Int32 c1 = 0x0000FF, c2 = 0x00FF00, icon = INT_MAX;
    TMenuScript script;
    script.Then([] { PostToFocus(WM_KEYDOWN, VK_RETURN); });
    script.Run([&] { ShowNameEditDialogEx(300, 300, L"Name", name, c1, c2, icon, 0, 0); });
    EXPECT_EQ(RecentColors[0], 0x0000FFu);
    c1 = 0x00FF00;
    script.Then([] { PostToFocus(WM_KEYDOWN, VK_RETURN); });
    script.Run([&] { ShowNameEditDialogEx(300, 300, L"Name", name, c1, c2, icon, 0, 0); });
    EXPECT_EQ(RecentColors[0], 0x00FF00u);
    EXPECT_EQ(RecentColors[1], 0x0000FFu);
    // A cancelled dialog puts its colour, as it stands, in front too.
    c1 = 0x0000FF;
    script.Then([] { PostToFocus(WM_KEYDOWN, VK_ESCAPE); });
    script.Run([&] { EXPECT_FALSE(ShowNameEditDialogEx(300, 300, L"Name", name, c1, c2, icon, 0, 0)); });
    EXPECT_EQ(RecentColors[0], 0x0000FFu);
    EXPECT_EQ(RecentColors[1], 0x00FF00u);

    // F3 puts the most recent colour on the button, Shift+F2 copies colour 1
    // into colour 2, Shift+right-click on colour 1 copies colour 2 back.
    c1 = 0x112233;
    c2 = 0x445566;
    icon = 15; // "Kick drum"
    TColor afterF3 = 0, afterShiftF2 = 0, afterCopy = 0;
    script
        .Then([] { PostToFocus(WM_KEYDOWN, VK_F3); })
        .Then([&] {
            TNameEditForm* f = OpenDialog();
            ASSERT_NE(f, nullptr);
            afterF3 = f->Color1Btn->Color();
            TKeysHeld shift({VK_SHIFT});
            SendMessageW(GetFocus(), WM_KEYDOWN, VK_F2, 0);
            afterShiftF2 = f->Color2Btn->Color();
            f->SetColor(0x778899, 2);
            const TPoint p{f->Color1Btn->Left() + 3, f->Color1Btn->Top() + 3};
            SendMessageW(f->Handle(), WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, MAKELPARAM(p.X, p.Y));
            SendMessageW(f->Handle(), WM_RBUTTONUP, MK_SHIFT, MAKELPARAM(p.X, p.Y));
            afterCopy = f->Color1Btn->Color();
            PostToFocus(WM_KEYDOWN, VK_F5);
        })
        .Then([] { PostToFocus(WM_KEYDOWN, VK_RETURN); });
    bool ok = false;
    script.Run([&] { ok = ShowNameEditDialogEx(300, 300, L"Name", name, c1, c2, icon, 0, 0x10); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(afterF3, TColor(0x0000FF));
    EXPECT_EQ(afterShiftF2, TColor(0x0000FF));
    EXPECT_EQ(afterCopy, TColor(0x778899));
    EXPECT_EQ(name, L"Kick drum");
    EXPECT_EQ(c1, 0x778899);
    EXPECT_EQ(icon, 15);
    // An equal colour moved to the front without a copy.
    EXPECT_EQ(std::count(std::begin(RecentColors), std::end(RecentColors), 0x778899u), 1);
}

TEST_F(NameEditFixture, TheRenamingControlsReachTheDialogThroughTheHook) {
    NameEditFormInit();
    ASSERT_NE(ShowNameEditDialogHook, nullptr);
    String name = L"Old";
    TMenuScript script;
    script.Then([] { PostToFocus(WM_KEYDOWN, VK_BACK); })
        .Then([] { PostToFocus(WM_CHAR, L'k'); })
        .Then([] { PostToFocus(WM_KEYDOWN, VK_RETURN); });
    bool ok = false;
    script.Run([&] { ok = ShowNameEditDialogHook(300, 300, L"Name", name, 0, 0); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(name, L"Olk");
    NameEditFormDone();
    EXPECT_EQ(ShowNameEditDialogHook, nullptr);
}

namespace {
// The visible system dialog among a thread's windows, or nil.
HWND FindDialogOf(DWORD Thread) {
    HWND found = nullptr;
    EnumThreadWindows(
        Thread,
        [](HWND w, LPARAM p) -> BOOL {
            wchar_t cls[16] = {};
            GetClassNameW(w, cls, 16);
            if (std::wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(w)) return TRUE;
            *reinterpret_cast<HWND*>(p) = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}
} // namespace

TEST_F(NameEditFixture, MiddleClickOpensTheColourDialogDrivenFromAThread) {
    auto* f = New<TNameEditForm>(nullptr);
    f->Color1Btn->SetVisible(true);
    f->SetColor(0x123456, 1);
    f->BuildColorMenu();
    f->SetBounds(300, 300, 233, 75);
    f->Color1Btn->SetBounds(150, 2, 30, 30);
    f->ShowNoActivate();
    PumpPosted();
    // The system dialog runs its own loop on this thread; a second thread
    // waits for it, types red 10, green 20 and blue 30 and presses OK.
    const DWORD gui = GetCurrentThreadId();
    std::atomic<bool> typed{false};
    std::thread driver([&] {
        for (int i = 0; i < 500; ++i) {
            if (HWND d = FindDialogOf(gui)) {
                SetDlgItemInt(d, 706, 10, FALSE);
                SetDlgItemInt(d, 707, 20, FALSE);
                SetDlgItemInt(d, 708, 30, FALSE);
                PostMessageW(d, WM_COMMAND, IDOK, 0);
                typed = true;
                return;
            }
            Sleep(10);
        }
    });
    SendMessageW(f->Handle(), WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(160, 10));
    SendMessageW(f->Handle(), WM_MBUTTONUP, 0, MAKELPARAM(160, 10));
    driver.join();
    EXPECT_TRUE(typed);
    EXPECT_EQ(f->Color1Btn->Color(), TColor(0x1E140A));
    FreeAndNil(f);
}

// ---------------------------------------------------------------------------
namespace {
TQuickPopupMenu* OpenMenu() { return dynamic_cast<TQuickPopupMenu*>(ActiveQuickMenu); }
} // namespace

// Flag 2 opens the icon menu alone, at the dialog's place once it is placed,
// also for a caller that has no icon yet; a click picks the icon.
TEST_F(NameEditFixture, IconMenuAloneOpensWhereTheDialogStands) {
    for (Int32 start : {5, INT_MAX}) {
        SCOPED_TRACE(start);
        String name = L"Kick";
        Int32 c1 = INT_MAX, c2 = 0, icon = start, picked = -1;
        TRect menuRect{}, client{};
        TMenuScript script;
        script.Then([&] {
            TQuickPopupMenu* menu = OpenMenu();
            ASSERT_NE(menu, nullptr);
            auto* f = dynamic_cast<TNameEditForm*>(menu->Owner());
            ASSERT_NE(f, nullptr);
            ASSERT_EQ(menu, f->IconMenu);
            f->GetClientScreenRect(client);
            TQuickPopupMenuWindow* w = menu->FirstWindow();
            ASSERT_NE(w, nullptr);
            menuRect = w->BoundsRect();
            TMenuItem* root = menu->Items();
            ASSERT_GT(root->Count(), 100);
            Int32 k = 0;
            while (k < root->Count() && (root->Items(k)->Tag <= 0 || root->Items(k)->Tag == start)) ++k;
            ASSERT_LT(k, root->Count());
            picked = Int32(root->Items(k)->Tag);
            TMenuScript::ClickAt(w, k);
        });
        bool ok = false;
        script.Run([&] { ok = ShowNameEditDialogEx(520, 80, L"Name", name, c1, c2, icon, 0, 2); });
        EXPECT_TRUE(ok);
        EXPECT_EQ(icon, picked);
        // Near the top of the screen, where the tall menu fits below the point.
        EXPECT_NEAR(menuRect.Left, client.Left, 8);
        EXPECT_NEAR(menuRect.Top, client.Top, 8);
        EXPECT_NEAR(client.Left, 520, 40);
        EXPECT_NEAR(client.Top, 80, 40);
    }
}

// Flag 8 opens the colour menu alone; its first column keeps positive
// heights under the tallest name font. Without a colour 1 nothing opens and
// the caller's colours stay.
TEST_F(NameEditFixture, ColourMenuAloneAndWithoutAColour) {
    String name = L"Bus";
    Int32 c1 = 0x123456, c2 = 0x654321, icon = INT_MAX, picked = -1;
    std::vector<Int32> heights;
    TMenuScript script;
    script.Then([&] {
        TQuickPopupMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        TQuickPopupMenuWindow* w = menu->FirstWindow();
        ASSERT_NE(w, nullptr);
        for (Int32 i = 0; i < 13; ++i) heights.push_back(w->ItemScreenRect(menu->Items()->Items(i)).Height());
        picked = Int32(menu->Items()->Items(41)->Tag);
        TMenuScript::ClickAt(w, 41);
    });
    bool ok = false;
    script.Run([&] { ok = ShowNameEditDialogEx(400, 300, L"Name", name, c1, c2, icon, 1000, 8); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(c1, picked);
    EXPECT_EQ(c2, 0x654321); // no second colour button: its colour stays
    ASSERT_EQ(heights.size(), 13u);
    for (Int32 i = 0; i < 13; ++i) EXPECT_GT(heights[std::size_t(i)], 0) << i;

    c1 = INT_MAX;
    c2 = 7;
    script.Run([&] { ok = ShowNameEditDialogEx(400, 300, L"Name", name, c1, c2, icon, 0, 8); }, 1500);
    EXPECT_FALSE(ok);
    EXPECT_EQ(c1, INT_MAX);
    EXPECT_EQ(c2, 7);
}

// With the icon and presets buttons shown the caption's text starts after
// every button on the bar's left; preset names are read as UTF-8.
TEST_F(NameEditFixture, PresetsAndIconButtonsLeaveTheCaptionItsRoom) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    const String file = String(dir) + L"lc_name_presets.txt";
    {
        HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        const char text[] = "\xEF\xBB\xBF" "B\xC3\xBChne,255,3\r\nStra\xC3\x9F" "e,0,0\r\n";
        DWORD written = 0;
        WriteFile(h, text, DWORD(sizeof text - 1), &written, nullptr);
        CloseHandle(h);
    }
    const String savedFile = NameEditPresetsFile;
    NameEditPresetsFile = file;
    String name = L"Kick";
    Int32 c1 = INT_MAX, c2 = 0, icon = 5;
    std::vector<String> presets;
    Int32 textLeft = 0, buttonsRight = 0, shownButtons = 0;
    TMenuScript script;
    script.Then([&] {
        TNameEditForm* f = OpenDialog();
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(f->MenuBtn->Visible());
        ASSERT_TRUE(f->IconBtn->Visible());
        for (Int32 i = 0; i < f->PresetsMenu->Items()->Count(); ++i)
            presets.push_back(f->PresetsMenu->Items()->Items(i)->Caption);
        textLeft = f->NewCaption->TextLeft();
        for (Int32 i = 0; i < f->NewCaption->ControlCount(); ++i) {
            TControl* c = f->NewCaption->Controls(i);
            if (!c->Visible() || c->Align() != alLeft) continue;
            ++shownButtons;
            buttonsRight = std::max(buttonsRight, c->Left() + c->Width());
        }
        PostToFocus(WM_KEYDOWN, VK_ESCAPE);
    });
    script.Run([&] { ShowNameEditDialogEx(300, 300, L"Name", name, c1, c2, icon, 0, 4); });
    NameEditPresetsFile = savedFile;
    DeleteFileW(file.c_str());
    EXPECT_EQ(presets, (std::vector<String>{L"B\u00FChne", L"Stra\u00DFe"}));
    EXPECT_EQ(shownButtons, 4); // accept, close, icon, presets
    EXPECT_GE(textLeft, buttonsRight);
    EXPECT_LE(textLeft, buttonsRight + 4);
}
