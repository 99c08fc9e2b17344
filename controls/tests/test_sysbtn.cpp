// The caption system button on a borderless form, and the check box's
// defaults.
#include <gtest/gtest.h>

#include "ButtonTestKit.h"
#include "WPControl.h"

using namespace lctest;

namespace {
// Drives a caption button through its form: the fixture shows a borderless form with the button as
// child, and the tests send mouse messages or a dialog character to the form, then look at the
// form's state. The command set on the button decides what a click does. A separate test checks a
// check box that has no parent.
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);

class TTestForm : public TCustomWPForm {
  public:
    using TCustomWPForm::TCustomWPForm;

  protected:
    ~TTestForm() override = default;
};

class SysBtnFixture : public testing::Test {
  public:
    TTestForm* F = nullptr;
    TSysBtn* B = nullptr;
    void SetUp() override {
        WPControlInit();
        F = New<TTestForm>(nullptr);
        F->SetBounds(300, 600, 204, 154);
        F->ShowNoActivate();
        F->SetWindowBorder(TRect{2, 2, 2, 2});
        F->SetBounds(300, 600, 204, 154);
        F->SetMinMax(TRect{100, 60, 400, 300});
        F->SetCaptionSize(TPoint{100, 20});
        B = New<TSysBtn>(F);
        B->SetBounds(10, 2, 16, 16);
        B->SetParent(F);
        ButtonFixture::Pump();
    }
    void TearDown() override {
        FreeAndNil(F);
        ButtonFixture::Pump();
    }
    // Coordinates are relative to the form's client area: the button covers 10..25 by 2..17, so
    // (15, 8) lands inside it. SendMessageW returns only after handling, so a test can check the
    // result at once.
    void ClickWith(UINT Down, UINT Up) {
        SendMessageW(F->Handle(), Down, Down == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON, MAKELPARAM(15, 8));
        SendMessageW(F->Handle(), Up, 0, MAKELPARAM(15, 8));
    }
    void Click() { ClickWith(WM_LBUTTONDOWN, WM_LBUTTONUP); }
    TRect ClientRect() {
        TRect r;
        F->GetClientScreenRect(r);
        return r;
    }
};
} // namespace

TEST_F(SysBtnFixture, Defaults) {
    EXPECT_EQ(B->SysCommand(), scSystemMenu);
    EXPECT_FALSE(B->StayDown());
    // Only the command differs between the two style checks: double clicks are accepted for the
    // system menu and dropped for scClose.
    EXPECT_TRUE(B->ControlStyle & csDoubleClicks);
    B->SetSysCommand(scClose);
    EXPECT_FALSE(B->ControlStyle & csDoubleClicks);
}

TEST_F(SysBtnFixture, CaptionizeAroundEitherEdge) {
    B->SetSysCommand(scCaptionize);
    const TRect full = ClientRect();
    Click(); // around the right edge
    EXPECT_TRUE(F->GetCaptionized());
    // The last two fields hold width and height here, not right and bottom. The client area is 204
    // - 4 = 200 wide and the caption 100, so keeping the right edge moves the left one by 100.
    EXPECT_EQ(ClientRect(), (TRect{full.Left + 100, full.Top, 100, 20}));
    Click();
    EXPECT_FALSE(F->GetCaptionized());
    EXPECT_EQ(ClientRect(), full);
    ClickWith(WM_RBUTTONDOWN, WM_RBUTTONUP); // around the left edge
    EXPECT_TRUE(F->GetCaptionized());
    EXPECT_EQ(ClientRect(), (TRect{full.Left, full.Top, 100, 20}));
    EXPECT_FALSE(B->Down());
}

TEST_F(SysBtnFixture, MaximizeCloseAndModalOk) {
    B->SetSysCommand(scMaximize);
    Click();
    EXPECT_TRUE(F->GetMaximized());
    Click();
    EXPECT_FALSE(F->GetMaximized());
    B->SetSysCommand(scModalOk);
    Click();
    EXPECT_EQ(F->ModalResult, mrOk);
    // Closing comes last because it hides the form that the earlier steps click on.
    B->SetSysCommand(scClose);
    Click();
    EXPECT_FALSE(IsWindowVisible(F->Handle()));
}

TEST_F(SysBtnFixture, HelpPostsTheContextHelpCommand) {
    B->SetSysCommand(scHelp);
    Click();
    MSG m;
    bool found = false;
    // The command is posted, so it waits in the queue after the click. Removing it here also keeps
    // the pump in TearDown from dispatching it.
    while (PeekMessageW(&m, F->Handle(), WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE))
        found = found || m.wParam == SC_CONTEXTHELP;
    EXPECT_TRUE(found);
}

TEST_F(SysBtnFixture, EscapeClosesThroughTheAccelerator) {
    B->SetSysCommand(scClose);
    B->SetAccelKey(27);
    // The character goes to the form, not the button; a nonzero result means that it was handled.
    EXPECT_NE(F->Perform(CM_DIALOGCHAR, 27, 0), 0);
    EXPECT_FALSE(IsWindowVisible(F->Handle()));
}

TEST_F(SysBtnFixture, DoubleClickOnTheMenuButtonCloses) {
    Click(); // a single click alone does nothing
    EXPECT_TRUE(IsWindowVisible(F->Handle()));
    Click();
    // Completes the order Windows uses for a double click: down, up, double click, up. The message
    // is sent directly, so the test doesn't depend on the system's double-click time.
    SendMessageW(F->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(15, 8));
    SendMessageW(F->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(15, 8));
    EXPECT_FALSE(IsWindowVisible(F->Handle()));
}

TEST(QuickCheckBox, Defaults) {
    TOwned<TQuickCheckBox> c{New<TQuickCheckBox>(nullptr)};
    EXPECT_EQ(c->Style(), FS_Plain);
    EXPECT_EQ(c->Spacing(), 4);
    EXPECT_EQ(c->TextAlign(), ttaBitmapRight);
    EXPECT_EQ(c->PopupAlign(), Popup_Normal);
    c->SetChecked(true);
    EXPECT_TRUE(c->Checked());
    EXPECT_EQ(c->Value(), 1);
}
