// System helpers: message boxes, folders, message removal and the number
// format of the process.
#include <gtest/gtest.h>
#include <windows.h>

#include "Forms.h"
#include "QuickSysUtils.h"

TEST(QuickSysUtils, MessageBoxSplitsCaptionAtTheBar) {
    String text, caption;
    Int32 flags = 0;
    // The handler holds references to this test's locals, so the old one must be put back before
    // they go out of scope.
    auto old = Application->SetMessageBoxHandler([&](const String& t, const String& c, Int32 f) {
        text = t;
        caption = c;
        flags = f;
        return IDCANCEL;
    });
    EXPECT_EQ(ShowMessageBox(L"Error|Disk full", MB_ICONSTOP), IDCANCEL);
    EXPECT_EQ(caption, L"Error");
    EXPECT_EQ(text, L"Disk full");
    EXPECT_EQ(flags, MB_ICONSTOP);
    // Without a bar the whole string serves as both caption and text.
    ShowMessageBox(L"Plain", 0);
    EXPECT_EQ(caption, L"Plain");
    EXPECT_EQ(text, L"Plain");
    DebugMessage(L"x", true);
    EXPECT_EQ(caption, L"Debug");
    EXPECT_EQ(flags, 0x40);
    Application->SetMessageBoxHandler(old);
}

TEST(QuickSysUtils, FoldersAndFiles) {
    const String temp = GetTempDir();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), L'\\');
    // An unknown folder id falls back to the temp folder, with its trailing backslash.
    EXPECT_EQ(GetSpecialFolder(0x7FFF), temp); // no such folder id
    const String fonts = GetSpecialFolder(0x0014); // CSIDL_FONTS
    EXPECT_EQ(fonts.back(), L'\\');
    EXPECT_FALSE(FileExistsNoErrorBox(L"Q:\\surely\\not\\here.txt"));
    EXPECT_FALSE(FileExistsNoErrorBox(temp)); // a folder is not a file
}

TEST(QuickSysUtils, PendingMessagesAreRemovedOneAtATimeAndQuitSurvives) {
    HWND w = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    PostMessageW(w, WM_MOUSEMOVE, 0, 1);
    PostMessageW(w, WM_MOUSEMOVE, 0, 2);
    // Of the two queued moves the older one goes and the newest stays, so the next peek finds
    // lParam 2.
    RemovePendingMouseMoves(w);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, w, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    EXPECT_EQ(m.lParam, 2);
    // PeekMessage returns a pending WM_QUIT whatever the message filter, so a removal loop can
    // pick it up by accident. The quit must still be queued afterwards with its exit code, 9.
    PostQuitMessage(9);
    RemovePendingMessages(0, 0x20, w);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, 9u);
    DestroyWindow(w);
    SetMenuMouseDownPoint(3, 4);
    EXPECT_EQ(MenuMouseDownPoint, MakePoint(3, 4));
    EXPECT_TRUE(ShiftHasTouch(0x80));
    // 0x7F sets every bit below 0x80, so this shows that none of them counts as touch.
    EXPECT_FALSE(ShiftHasTouch(0x7F));
}

TEST(QuickSysUtils, StartUpSetsTheNumberFormatAndBindings) {
    // Start from separators that differ from the expected ones, so that the change made by the
    // start-up call shows.
    FormatSettings.DecimalSeparator = L',';
    FormatSettings.ThousandSeparator = L'.';
    QuickSysUtilsInit();
    EXPECT_EQ(FormatSettings.DecimalSeparator, L'.');
    // A zero separator means no grouping.
    EXPECT_EQ(FormatSettings.ThousandSeparator, 0);
    EXPECT_FALSE(Application->UpdateFormatSettings);
    EXPECT_EQ(FloatToStrDot(1234.5), L"1234.5");
    EXPECT_NE(UpdateLayeredWindowProc, nullptr);
    EXPECT_NE(GlobalMemoryStatusExProc, nullptr);
    EXPECT_TRUE(UIFontFile == L"arial" || UIFontFile == L"segoeui");
    SetTimerResolution(1);
    EXPECT_EQ(TimerPeriod, 1);
    QuickSysUtilsDone();
    // -1 marks that no timer period is set; shutting down resets it along with the bound
    // procedures.
    EXPECT_EQ(TimerPeriod, -1);
    EXPECT_EQ(UpdateLayeredWindowProc, nullptr);
}

TEST(QuickSysUtils, FontQualityOnlyChangesWhatIsAsked) {
    HFONT f = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    // A scale of 0 leaves the width alone, and in the second call a quality of 0 goes with a
    // changed scale. The source font stays valid, so it can be used again and all three handles
    // are deleted at the end.
    HFONT q = SetFontQualityAndScale(f, ANTIALIASED_QUALITY, 0);
    LOGFONTW lf{};
    GetObjectW(q, sizeof lf, &lf);
    EXPECT_EQ(lf.lfQuality, ANTIALIASED_QUALITY);
    EXPECT_EQ(lf.lfWidth, 0);
    EXPECT_EQ(lf.lfHeight, -20);
    HFONT s = SetFontQualityAndScale(f, 0, 0.5f);
    GetObjectW(s, sizeof lf, &lf);
    // The width comes from the height: 20 * 0.5 = 10.
    EXPECT_EQ(lf.lfWidth, 10);
    DeleteObject(f);
    DeleteObject(q);
    DeleteObject(s);
}
