#include <gtest/gtest.h>
#include <windows.h>

#include "Forms.h"

TEST(Forms, MessageBoxGoesThroughTheHandler) {
    ASSERT_NE(Application, nullptr);
    String text, caption;
    Int32 flags = 0;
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
    TMessageBoxHandler mine = Application->SetMessageBoxHandler(old);
    EXPECT_TRUE(static_cast<bool>(mine));
}

TEST(Forms, CursorTableFallsBackToTheDefault) {
    ASSERT_NE(Screen, nullptr);
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    EXPECT_EQ(Screen->Cursors(crDefault), arrow);
    EXPECT_EQ(Screen->Cursors(crIBeam), LoadCursorW(nullptr, IDC_IBEAM));
    EXPECT_EQ(Screen->Cursors(205), arrow); // no entry yet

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
    EXPECT_THROW(Screen->Monitors(Screen->MonitorCount()), EListError);
    TStringList* fonts = Screen->Fonts();
    ASSERT_NE(fonts, nullptr);
    EXPECT_TRUE(fonts->Sorted());
    for (Int32 i = 1; i < fonts->Count(); ++i)
        EXPECT_LT(_wcsicmp(fonts->Strings(i - 1).c_str(), fonts->Strings(i).c_str()), 0);
}
