/*
 * Checks the late-bound entries of VistaUtil and the wrappers that must cope when an entry is nil.
 * The fixture calls VistaUtilDone before and after each test, so a test starts with the entries
 * cleared and puts in just the fakes it needs. CompositionOn and CompositionResult steer the fake
 * composition query, while LastBlur and BlurCalls record what reached the fake blur entry. One
 * test binds the real system entries instead.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "VistaUtil.h"

namespace {
// Fakes put into the entry variables.
int BlurCalls = 0;
DWM_BLURBEHIND LastBlur{};
BOOL CompositionOn = FALSE;
HRESULT CompositionResult = S_OK;

HRESULT WINAPI FakeIsCompositionEnabled(BOOL* on) {
    *on = CompositionOn;
    return CompositionResult;
}
HRESULT WINAPI FakeBlur(HWND, const DWM_BLURBEHIND* bb) {
    ++BlurCalls;
    // Copied, because the record is the caller's and need not outlive the call.
    LastBlur = *bb;
    return S_OK;
}
// Doubling makes the call visible: 3, 4 becomes 6, 8.
BOOL WINAPI FakeLogicalToPhysical(HWND, LPPOINT p) {
    p->x *= 2;
    p->y *= 2;
    return TRUE;
}

class VistaUtilTest : public testing::Test {
  protected:
    void SetUp() override {
        VistaUtilDone();
        BlurCalls = 0;
        LastBlur = {};
        CompositionOn = FALSE;
        CompositionResult = S_OK;
    }
    void TearDown() override { VistaUtilDone(); }
};
} // namespace

TEST_F(VistaUtilTest, BindsTheSystemEntriesAndClearsThemAtUnload) {
    VistaUtilInit();
    EXPECT_NE(VistaUtil::IsProcessDPIAware, nullptr);
    EXPECT_NE(VistaUtil::AcquireSRWLockExclusive, nullptr);
    EXPECT_NE(VistaUtil::RegCopyTreeW, nullptr);
    int bound = 0, total = 0;
// Counts one entry and adds 1 to bound when it is not nil. The second pass raises total again, so
// total is checked after the first pass.
#define COUNT(name) ++total, bound += VistaUtil::name != nullptr;
    VISTAUTIL_ALL(COUNT)
    EXPECT_EQ(total, 56);
    EXPECT_GT(bound, 0);
    VistaUtilDone();
    bound = 0;
    VISTAUTIL_ALL(COUNT)
#undef COUNT
    EXPECT_EQ(bound, 0);
}

TEST_F(VistaUtilTest, MissingEntriesGiveTheFallbacks) {
    HWND wnd = GetDesktopWindow();
    EXPECT_FALSE(EnableBlurBehind(wnd, true));
    // The region 1 is a marker value, not a real region; BlurRecordByRegion shows that it is sent
    // on as nil.
    EXPECT_FALSE(EnableBlurBehindEx(wnd, true, true, reinterpret_cast<HRGN>(1)));
    EXPECT_FALSE(IsCompositionEnabled());
    EXPECT_FALSE(IsDwmAvailable());
    DWM_TIMING_INFO info{};
    info.cbSize = sizeof info;
    EXPECT_EQ(GetCompositionTimingInfo(wnd, &info), E_NOTIMPL);
    POINT p{3, 4};
    LogicalToPhysicalPointSafe(wnd, p);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 4);
    VistaUtil::LogicalToPhysicalPoint = FakeLogicalToPhysical;
    LogicalToPhysicalPointSafe(wnd, p);
    EXPECT_EQ(p.x, 6);
    EXPECT_EQ(sizeof(DWM_TIMING_INFO), 292u);
}

TEST_F(VistaUtilTest, CompositionOffOrFailingMeansNoBlurCall) {
    VistaUtil::DwmIsCompositionEnabled = FakeIsCompositionEnabled;
    VistaUtil::DwmEnableBlurBehindWindow = FakeBlur;
    // Having the entry is enough to count as available, even while composition is off.
    EXPECT_TRUE(IsDwmAvailable());
    EXPECT_FALSE(IsCompositionEnabled());
    EXPECT_FALSE(EnableBlurBehindEx(nullptr, true, false, nullptr));
    CompositionOn = TRUE;
    CompositionResult = E_FAIL; // a failed query counts as off
    EXPECT_FALSE(IsCompositionEnabled());
    EXPECT_FALSE(EnableBlurBehind(nullptr, true));
    EXPECT_EQ(BlurCalls, 0);
}

TEST_F(VistaUtilTest, BlurRecordByRegion) {
    VistaUtil::DwmIsCompositionEnabled = FakeIsCompositionEnabled;
    VistaUtil::DwmEnableBlurBehindWindow = FakeBlur;
    CompositionOn = TRUE;
    HRGN rgn = CreateRectRgn(0, 0, 10, 10);
    // Flags 5 are the enable and the transition fields; a real region adds 2 for the region field,
    // giving 7. A true transition arrives as -1, not 1.
    struct {
        HRGN Region;
        bool Transition;
        DWORD Flags;
        HRGN Sent;
        BOOL SentTransition;
    } cases[] = {
        {nullptr, false, 5, nullptr, 0},
        {reinterpret_cast<HRGN>(1), true, 5, nullptr, -1},
        {rgn, false, 7, rgn, 0},
    };
    for (auto& c : cases) {
        EXPECT_TRUE(EnableBlurBehindEx(nullptr, true, c.Transition, c.Region));
        EXPECT_EQ(LastBlur.dwFlags, c.Flags);
        EXPECT_EQ(LastBlur.hRgnBlur, c.Sent);
        EXPECT_EQ(LastBlur.fTransitionOnMaximized, c.SentTransition);
        EXPECT_TRUE(LastBlur.fEnable);
    }
    // Switching off is sent too, as the fourth call after the three cases.
    EXPECT_TRUE(EnableBlurBehind(nullptr, false));
    EXPECT_EQ(LastBlur.dwFlags, 5u);
    EXPECT_FALSE(LastBlur.fEnable);
    EXPECT_EQ(BlurCalls, 4);
    DeleteObject(rgn); // the region stays the caller's
}
