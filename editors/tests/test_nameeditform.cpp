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
