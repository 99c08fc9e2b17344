// The integer scroll bar and the panel's scroll bar: whole values, no
// selection, the rounded shown value, the link to another bar, and no touch
// UI or context menu over a panel's bar.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CommonQuickControls_Scroller.h"
#include "FakeAnimTimer.h"
#include "PaintRootKit.h"
#include "QuickControlHooks.h"

using namespace lctest;

namespace {
// Registered while the globals are constructed, so it is in place before any test runs. gtest
// takes ownership of it, so nothing here deletes it.
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);

// Records what a bar shows and counts menu requests. Bar must be set before Changed is hooked up,
// since Changed reads through it.
class TBarLog : public TObject {
  public:
    std::vector<double> Shown;
    TQuickScroller* Bar = nullptr;
    int Popups = 0;
    void Changed(TObject*) { Shown.push_back(Bar->GetDisplayPosition()); }
    // The form and the bars share this counter, so a request that reached both a bar and its form
    // would count 2.
    void Popup(TObject*, TPoint, bool& Handled) {
        ++Popups;
        Handled = true;
    }
};

TEST(NumBar, KeepsWholeValuesAndNeverSelects) {
    TNumBar* Bar = New<TNumBar>(nullptr);
    Bar->SetBounds(0, 0, 200, 20);
    EXPECT_TRUE(Bar->Options() & nbInteger); // from the start
    // Asks for selection and leaves out nbInteger. The bar drops the first and keeps the second,
    // so neither can be changed from outside.
    Bar->SetOptions(nbCanSelect | nbHideArrows | nbElastic);
    EXPECT_EQ(Bar->Options(), TNumBarOptions(nbInteger | nbHideArrows | nbElastic));
    Bar->SetSelLength(3);
    EXPECT_EQ(Bar->SelLength(), 0);

    Bar->SetRange(0, 5);
    Bar->SetPosition(7);
    EXPECT_EQ(Bar->Position(), 5);
    // The base type takes fractions, so this pointer can hand in values the whole-number bar has
    // to round itself.
    TQuickScroller* Base = Bar;
    struct Case {
        double Set;
        Int32 Read;
    } cases[] = {{2.6, 3}, {2.4, 2}, {-1, 0}, {4.5, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Set);
        Base->SetPositionEx(c.Set, false, 0);
        EXPECT_EQ(Bar->Position(), c.Read);
        EXPECT_EQ(Base->Position(), c.Read); // the stored value is whole too
    }
    Base->SetPageSize(7.6);
    Base->SetLineSize(2.4);
    EXPECT_EQ(Bar->PageSize(), 8);
    EXPECT_EQ(Bar->LineSize(), 2);
    Bar->SetMax(40);
    Bar->SetMoveMin(10);
    Bar->SetMoveMax(30);
    EXPECT_EQ(Bar->Max(), 40);
    EXPECT_EQ(Bar->MoveMin(), 10);
    EXPECT_EQ(Bar->MoveMax(), 30);
    FreeAndNil(Bar);
}

TEST(NumBar, ShowsTheSmoothedValueRounded) {
    TWithFakeAnimTimer Timer;
    TNumBar* Bar = New<TNumBar>(nullptr);
    TBarLog Log;
    Log.Bar = Bar;
    Bar->SetBounds(0, 0, 200, 20);
    Bar->SetRange(0, 1000);
    Bar->OnChange = TNotifyEvent(&Log, &TBarLog::Changed);
    Bar->SetSmoothingTime(350);
    Bar->SetPositionEx(999, true, 1);
    // At most 500 steps of 16, 8000 in all against a smoothing time of 350. The limit keeps a bar
    // that never settles from hanging the test.
    for (int i = 0; i < 500 && Bar->SmoothingRunning(); ++i) Timer.Fake.Tick(16);
    ASSERT_FALSE(Bar->SmoothingRunning());
    ASSERT_GT(Log.Shown.size(), 3u);
    bool between = false;
    for (double v : Log.Shown) {
        EXPECT_EQ(v, std::nearbyint(v));
        // Needs at least one value on the way. A jump straight to 999 would pass the rounding
        // check too.
        between |= v > 0 && v < 999;
    }
    EXPECT_TRUE(between);
    EXPECT_EQ(Log.Shown.back(), 999);
    FreeAndNil(Bar);
}

TEST(NumBar, LinkedBarIsForgottenWhenItGoes) {
    TNumBar* A = New<TNumBar>(nullptr);
    TNumBar* B = New<TNumBar>(nullptr);
    A->SetLinkedNumBar(B);
    EXPECT_EQ(A->LinkedScroller(), B);
    // Linking a bar to itself also drops the earlier link to B.
    A->SetLinkedScroller(A); // a bar cannot move itself
    EXPECT_EQ(A->LinkedNumBar(), nullptr);
    A->SetLinkedScroller(B);
    // A has to notice that B goes, or its link would point at a freed bar.
    FreeAndNil(B);
    EXPECT_EQ(A->LinkedNumBar(), nullptr);
    FreeAndNil(A);
}

TEST(ScrollBoxScroller, NoTouchUiAndNoContextMenu) {
    TPlainChild* Form = New<TPlainChild>(nullptr);
    Form->SetBounds(1200, 100, 200, 100);
    Form->HandleNeeded();
    TBarLog Log;
    Form->OnContextPopup = TContextPopupEvent(&Log, &TBarLog::Popup);
    TQuickScrollBoxScroller* Bar = New<TQuickScrollBoxScroller>(nullptr);
    TNumBar* Plain = New<TNumBar>(nullptr);
    struct Case {
        TNumBar* Bar;
        int Popups;
    } cases[] = {{Bar, 0}, {Plain, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Bar == Bar ? "panel's bar" : "plain bar");
        SetPaintRoot(c.Bar, true);
        c.Bar->SetBounds(0, 40, 200, 16);
        c.Bar->SetParent(Form);
        c.Bar->OnContextPopup = TContextPopupEvent(&Log, &TBarLog::Popup);
        Log.Popups = 0;
        // WM_CONTEXTMENU carries screen coordinates, so the client point (20, 8) inside the 200 x
        // 16 bar is converted first.
        const TPoint at = c.Bar->ClientToScreen(TPoint{20, 8});
        SendMessageW(c.Bar->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(c.Bar->Handle()),
                     MAKELPARAM(at.X, at.Y));
        EXPECT_EQ(Log.Popups, c.Popups);
    }
    EXPECT_FALSE(Bar->Touch()->ParentTabletOptions());
    EXPECT_EQ(Bar->Touch()->TabletOptions(), TTabletOptions(toTouchUIForceOff | toFlickFallbackKeys));
    EXPECT_TRUE(Bar->Options() & nbInteger);
    // The bars have no owner, so their release rests on the form, their parent.
    FreeAndNil(Form);
}
} // namespace
