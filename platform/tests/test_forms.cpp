/*
 * Exercises the global Application and Screen objects and the way a form routes characters and
 * focus among its controls. The message box test swaps in a handler, so no dialog appears. The
 * keyboard tests build small forms, send messages straight to a control's window and then look at
 * hit counters or at the system focus. Application and Screen outlive a test, so what is changed
 * in them can be seen by later ones.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "Forms.h"

TEST(Forms, MessageBoxGoesThroughTheHandler) {
    ASSERT_NE(Application, nullptr);
    String text, caption;
    Int32 flags = 0;
    // The previous handler is kept and put back at the end, since the lambda refers to locals of
    // this test.
    TMessageBoxHandler old =
        Application->SetMessageBoxHandler([&](const String& t, const String& c, Int32 f) {
            text = t;
            caption = c;
            flags = f;
            return IDCANCEL;
        });
    EXPECT_EQ(Application->MessageBox(L"Disk full", L"Error", MB_ICONSTOP), IDCANCEL);
    EXPECT_EQ(text, L"Disk full");
    EXPECT_EQ(caption, L"Error");
    EXPECT_EQ(flags, MB_ICONSTOP);
    // Setting a handler returns the one it replaces, here the lambda from above.
    TMessageBoxHandler mine = Application->SetMessageBoxHandler(old);
    EXPECT_TRUE(static_cast<bool>(mine));
}

TEST(Forms, CursorTableFallsBackToTheDefault) {
    ASSERT_NE(Screen, nullptr);
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    EXPECT_EQ(Screen->Cursors(crDefault), arrow);
    EXPECT_EQ(Screen->Cursors(crIBeam), LoadCursorW(nullptr, IDC_IBEAM));
    EXPECT_EQ(Screen->Cursors(205), arrow); // no entry yet

    // LoadCursorW returns a shared system cursor, which must not be destroyed. The copy is a
    // handle of its own that can be given to the table.
    HCURSOR own = CopyCursor(LoadCursorW(nullptr, IDC_CROSS));
    ASSERT_NE(own, nullptr);
    Screen->SetCursors(205, own);
    EXPECT_EQ(Screen->Cursors(205), own);
    Screen->SetCursors(205, nullptr); // removes it
    EXPECT_EQ(Screen->Cursors(205), arrow);
    Screen->SetCursors(crIBeam, nullptr);
    EXPECT_EQ(Screen->Cursors(crIBeam), arrow);

    Screen->SetCursor(crHourGlass);
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    Screen->SetCursor(crDefault);
}

TEST(Forms, ScreenMetrics) {
    EXPECT_GE(Screen->PixelsPerInch(), 96);
    EXPECT_GT(Screen->DesktopHeight(), 0);
    ASSERT_GE(Screen->MonitorCount(), 1);
    EXPECT_NE(Screen->Monitors(0)->Handle(), nullptr);
    // Valid indexes run from 0 to the count less one, so the count itself is the first that
    // throws.
    EXPECT_THROW(Screen->Monitors(Screen->MonitorCount()), EListError);
    TStringList* fonts = Screen->Fonts();
    ASSERT_NE(fonts, nullptr);
    EXPECT_TRUE(fonts->Sorted());
    // The comparison is strict and ignores case, so it demands sorted names and also rules out
    // duplicates.
    for (Int32 i = 1; i < fonts->Count(); ++i)
        EXPECT_LT(_wcsicmp(fonts->Strings(i - 1).c_str(), fonts->Strings(i).c_str()), 0);
}

namespace {
// A windowed control that takes one dialog character and records keys.
class TAccelControl : public TWinControl {
  public:
    using TWinControl::TWinControl;
    wchar_t Accel = 0;
    Int32 Hits = 0;
    void Dispatch(TMessage& M) override {
        // Accel stays 0 in controls that are not meant to answer, so a real character does not
        // match them.
        if (M.Msg == CM_DIALOGCHAR && static_cast<wchar_t>(M.WParam) == Accel) {
            ++Hits;
            // A nonzero result marks the character as taken. The base Dispatch is skipped for it.
            M.Result = 1;
            return;
        }
        TWinControl::Dispatch(M);
    }

  protected:
    ~TAccelControl() override = default;
};
} // namespace

// The character is sent to a, while the match sits in b, a child of panel. The search therefore
// has to leave the focused control and go down into nested ones.
TEST(Forms, DialogCharactersReachEveryControlOfTheForm) {
    auto* form = New<TForm>(nullptr);
    form->SetBorderStyle(TFormBorderStyle::bsNone);
    form->SetBounds(100, 700, 200, 100);
    auto* a = New<TAccelControl>(form);
    a->SetBounds(0, 0, 50, 20);
    a->SetParent(form);
    auto* panel = New<TAccelControl>(form);
    panel->SetBounds(0, 40, 100, 50);
    panel->SetParent(form);
    auto* b = New<TAccelControl>(form);
    b->SetBounds(0, 0, 50, 20);
    b->SetParent(panel); // one level down
    b->Accel = L'x';
    form->HandleNeeded();
    // A character the focused control leaves goes round the form's controls.
    SendMessageW(a->Handle(), WM_CHAR, L'x', 0);
    EXPECT_EQ(b->Hits, 1);
    SendMessageW(a->Handle(), WM_SYSCHAR, L'x', 0x20000000);
    EXPECT_EQ(b->Hits, 2);
    SendMessageW(a->Handle(), WM_CHAR, L'q', 0);
    EXPECT_EQ(b->Hits, 2);
    // A hidden control takes none.
    b->Hide();
    SendMessageW(a->Handle(), WM_CHAR, L'x', 0);
    EXPECT_EQ(b->Hits, 2);
    form->Free();
}

TEST(Forms, TabOrderAndSelectNext) {
    auto* form = New<TForm>(nullptr);
    form->SetBorderStyle(TFormBorderStyle::bsNone);
    form->SetBounds(100, 700, 200, 100);
    TWinControl* c[3];
    for (int i = 0; i < 3; ++i) {
        c[i] = New<TWinControl>(form);
        c[i]->SetBounds(i * 40, 0, 30, 20);
        c[i]->TabStop = true;
        c[i]->SetParent(form);
    }
    // The orders are set once all three controls are in the form and differ from the order of
    // creation. The resulting sequence is c[1], c[2], c[0].
    c[0]->TabOrder = 2;
    c[1]->TabOrder = 0;
    c[2]->TabOrder = 1;
    // Windows gives the focus to visible windows, and the checks below ask the system through
    // GetFocus.
    form->Show();
    // With no starting control, the search begins at the front of the tab order.
    form->SelectNext(nullptr, true);
    EXPECT_EQ(GetFocus(), c[1]->Handle());
    // Tab from the focused control goes through the form's dialog key.
    SendMessageW(c[1]->Handle(), WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), c[2]->Handle());
    form->SelectNext(c[2], true);
    EXPECT_EQ(GetFocus(), c[0]->Handle());
    form->SelectNext(c[0], true); // wraps
    EXPECT_EQ(GetFocus(), c[1]->Handle());
    // Going back from the first control wraps to the last one, the mirror of the step above.
    form->SelectNext(c[1], false);
    EXPECT_EQ(GetFocus(), c[0]->Handle());
    EXPECT_EQ(form->ActiveControl(), c[0]);
    form->Free();
}

TEST(Forms, ControlsThatWantCharactersKeepThem) {
    // A text editor's characters are its own: no accelerator fires.
    class TEditLike : public TWinControl {
      public:
        using TWinControl::TWinControl;
        void Dispatch(TMessage& M) override {
            // The dialog code is how a control claims input for itself. With DLGC_WANTCHARS in the
            // answer, WM_CHAR is not offered to the other controls, while WM_SYSCHAR still is.
            if (M.Msg == WM_GETDLGCODE) {
                M.Result = DLGC_WANTCHARS | DLGC_WANTTAB;
                return;
            }
            TWinControl::Dispatch(M);
        }

      protected:
        ~TEditLike() override = default;
    };
    auto* form = New<TForm>(nullptr);
    form->SetBorderStyle(TFormBorderStyle::bsNone);
    form->SetBounds(100, 700, 200, 100);
    auto* edit = New<TEditLike>(form);
    edit->SetBounds(0, 0, 50, 20);
    edit->SetParent(form);
    auto* b = New<TAccelControl>(form);
    b->SetBounds(60, 0, 50, 20);
    b->SetParent(form);
    b->Accel = L'x';
    form->HandleNeeded();
    SendMessageW(edit->Handle(), WM_CHAR, L'x', 0);
    EXPECT_EQ(b->Hits, 0);
    SendMessageW(edit->Handle(), WM_SYSCHAR, L'x', 0x20000000); // Alt+X still does
    EXPECT_EQ(b->Hits, 1);
    form->Free();
}
