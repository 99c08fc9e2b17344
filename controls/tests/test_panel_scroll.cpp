// The vector panel's scroll bars on a shown paint root: their life with
// HMax and VMax, when they hide, the children following the smoothed
// position, the wheel's routing, the middle-button pan, the extent taken
// from the children and ScrollIntoView with a caption.
#include <gtest/gtest.h>

#include "CommonQuickControls_Panel.h"
#include "CommonQuickControls_Scroller.h"
#include "FakeAnimTimer.h"
#include "FontUnits.h"
#include "Forms.h"
#include "PaintRootKit.h"

using namespace lctest;

namespace {
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);
testing::Environment* const Fonts = testing::AddGlobalTestEnvironment(new TFontUnitsEnvironment);

// Takes what is already queued and returns. It does not wait for further messages.
void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

// A 200 x 150 panel at (10, 10) of a shown root, with one child at (30, 40).
struct PanelScroll : testing::Test {
    // Declared before Root: members are destroyed in reverse order, so the fake timer is still
    // there while the window and its panels go.
    TWithFakeAnimTimer Timer;
    TOwned<TPaintRootWindow> Root{New<TPaintRootWindow>(nullptr)};
    TVectorPanel* P = nullptr;
    TVectorPanel* Child = nullptr;
    // Root owns P and P owns Child, so freeing Root releases all three. The root is shown before
    // the handle is requested and the queue emptied, so the tests start with a settled window.
    void SetUp() override {
        P = New<TVectorPanel>(Root.get());
        P->QuickFont()->SetName(L"DejaVuSans");
        P->QuickFont()->SetHeight(16);
        P->SetBounds(10, 10, 200, 150);
        P->SetParent(Root.get());
        Child = New<TVectorPanel>(P);
        Child->SetBounds(30, 40, 40, 20);
        Child->SetParent(P);
        Root->ShowAt(300, 300, 240, 200);
        P->HandleNeeded();
        Pump();
    }
    // Runs the smoothing to its end, which is reached when nothing waits on the fake timer. The
    // limit of 400 steps keeps an animation that never ends from hanging the test.
    void Settle() {
        for (Int32 i = 0; i < 400 && !Timer.Fake.Ticks.empty(); ++i) Timer.Fake.Tick(16);
    }
};
} // namespace

TEST_F(PanelScroll, ScrollerLivesWhileMaxIsZeroOrMore) {
    EXPECT_EQ(P->Scroller(0), nullptr);
    EXPECT_FALSE(P->DoMouseWheel(0, -120, TPoint{})) << "no scrollers: the wheel is not handled";
    P->SetHMax(500);
    ASSERT_NE(P->Scroller(0), nullptr);
    EXPECT_TRUE(P->IsScrollerShown(0));
    // 500 less the panel's width of 200 leaves 300 to scroll.
    EXPECT_EQ(P->Scroller(0)->Max(), 300) << "the extent beyond the visible width";
    EXPECT_EQ(P->Scroller(0)->Top(), 150 - 17);
    P->SetHPos(100);
    Settle();
    EXPECT_EQ(P->HPos(), 100);
    EXPECT_EQ(Child->Left(), 30 - 100);
    EXPECT_EQ(P->Scroller(0)->Left(), 0) << "the scroller itself stays";
    // A negative extent removes the bar, and with it the position: HPos goes from 100 back to 0
    // and the child from -70 to 30.
    P->SetHMax(-1);
    EXPECT_EQ(P->Scroller(0), nullptr);
    EXPECT_EQ(P->HPos(), 0);
    EXPECT_EQ(Child->Left(), 30) << "the children come back";
    // Out of range positions are clamped; a huge extent is only a range.
    P->SetVMax(2147483647);
    P->SetVPos(2147483647);
    // Ends the smoothing with the position at its goal, so the result can be read without any
    // ticks.
    P->StopScrollerSmoothing();
    EXPECT_EQ(P->VPos(), 2147483647 - 150);
    P->SetVPos(-50);
    P->StopScrollerSmoothing();
    EXPECT_EQ(P->VPos(), 0);
}

// A bar needs both something to scroll and a side longer than 1.5 times its thickness. 1.5 x 17 is
// 25.5, so a width of 25 hides it and 26 shows it. An extent of 150 fits into 200 and leaves no
// range.
TEST_F(PanelScroll, HiddenWithoutRangeOrRoom) {
    struct Case {
        const char* Name;
        Int32 Width, HMax;
        bool Shown;
    } cases[] = {{"range", 200, 500, true}, {"no range", 200, 150, false}, {"a long side of 1.5 x 17", 25, 500, false},
                 {"just longer", 26, 500, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Removes the bar before the width changes, so no case inherits the state of the one
        // before.
        P->SetHMax(-1);
        P->SetWidth(c.Width);
        P->SetHMax(c.HMax);
        EXPECT_EQ(P->IsScrollerShown(0), c.Shown);
    }
}

TEST_F(PanelScroll, ChildrenFollowTheSmoothedPosition) {
    P->SetVMax(1000);
    P->SetVPos(300);
    Int32 ticks = 0, last = 0;
    while (!Timer.Fake.Ticks.empty() && ticks < 200) {
        Timer.Fake.Tick(16);
        ++ticks;
        TNumBar* s = P->Scroller(1);
        ASSERT_EQ(P->VPos(), Round(s->GetDisplayPosition()));
        // Checked after every tick: the child may not lag a frame behind the position.
        ASSERT_EQ(Child->Top(), 40 - P->VPos());
        // The position only moves forward. Overshooting 300 and coming back would fail here.
        EXPECT_GE(P->VPos(), last);
        last = P->VPos();
    }
    EXPECT_GT(ticks, 2) << "smoothed over several frames";
    EXPECT_EQ(P->VPos(), 300);
}

TEST_F(PanelScroll, WheelRouting) {
    struct Case {
        const char* Name;
        Int32 HMax, VMax;
        TShiftState Shift;
        bool Handled;
        Int32 Axis; // that moves; -1 none
    } cases[] = {{"vertical by default", 500, 500, 0, true, 1},
                 {"Alt goes across", 500, 500, ssAlt, true, 0},
                 {"the horizontal mark goes across", 500, 500, ssHorizontal, true, 0},
                 {"only a horizontal bar", 500, -1, 0, true, 0},
                 {"no bars", -1, -1, 0, false, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Taking both bars away also resets their positions to 0, so the checks below see only
        // this case's turn.
        P->SetHMax(-1);
        P->SetVMax(-1);
        P->SetHMax(c.HMax);
        P->SetVMax(c.VMax);
        // A horizontal turn to the right counts the other way round.
        EXPECT_EQ(P->DoMouseWheel(c.Shift, (c.Shift & ssHorizontal) ? 120 : -120, TPoint{}), c.Handled);
        P->StopScrollerSmoothing();
        // Together with the next check this proves that the expected axis moved and that the other
        // one stayed.
        EXPECT_EQ(P->HPos() > 0, c.Axis == 0);
        EXPECT_EQ(P->VPos() > 0, c.Axis == 1);
    }
}

// From (100, 100) to (60, 40) the pointer goes up by 60 and left by 40. The content follows the
// pointer, so VPos becomes 60. The 40 across has no effect because only VMax is set.
TEST_F(PanelScroll, MiddleButtonPanOnOneAxis) {
    P->SetScrollOptions(sbScrollChildren | sbPan);
    P->SetVMax(1000);
    const HWND w = P->Handle();
    SendMessageW(w, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(100, 100));
    EXPECT_TRUE(P->Panning());
    // The cursor shows the one axis that can move.
    EXPECT_EQ(Screen->Cursor(), crSizeNS);
    SendMessageW(w, WM_MOUSEMOVE, MK_MBUTTON, MAKELPARAM(60, 40));
    P->StopScrollerSmoothing();
    EXPECT_EQ(P->VPos(), 60);
    EXPECT_EQ(P->HPos(), 0);
    SendMessageW(w, WM_MBUTTONUP, 0, MAKELPARAM(60, 40));
    EXPECT_FALSE(P->Panning());
    EXPECT_EQ(Screen->Cursor(), crDefault);
    Settle();
    EXPECT_EQ(Child->Top(), 40 - P->VPos());
}

TEST_F(PanelScroll, ExtentFromTheChildren) {
    P->SetScrollOptions(sbScrollChildren | sbAutoVMax);
    // The child is 20 high, so a top of 280 puts its bottom at 300, which becomes the extent.
    Child->SetTop(280); // bottom 300
    P->Realign();
    EXPECT_EQ(P->VMax(), 300);
    ASSERT_NE(P->Scroller(1), nullptr);
    // Without children the automatic extent falls to -1, not 0, and that removes the bar.
    FreeAndNil(Child);
    P->Realign();
    EXPECT_EQ(P->VMax(), -1);
    EXPECT_EQ(P->Scroller(1), nullptr);
}

TEST_F(PanelScroll, ScrollIntoViewWithACaption) {
    P->SetCaptionHeight(20);
    P->SetVMax(1000);
    TRect V;
    P->GetVisibleContentRect(V);
    // One more than the caption height of 20.
    ASSERT_EQ(V.Top, 21);
    const TRect late{0, 400, 10, 420}, early{0, 100, 10, 120};
    P->ScrollIntoView(late);
    P->StopScrollerSmoothing();
    EXPECT_EQ(late.Bottom - P->VPos(), V.Bottom) << "the end at the visible bottom";
    P->ScrollIntoView(early);
    P->StopScrollerSmoothing();
    // VPos becomes 100 - 21 = 79.
    EXPECT_EQ(early.Top - P->VPos(), V.Top) << "the start right below the caption";
    const Int32 keep = P->VPos();
    // At VPos 79 this rectangle shows from 31 to 51, below the caption and above the bottom, so
    // nothing has to move.
    P->ScrollIntoView(TRect{0, 110, 10, 130}); // already visible
    P->StopScrollerSmoothing();
    EXPECT_EQ(P->VPos(), keep);
}

// Both bars change sides: the horizontal one takes the 17 rows below the caption, 21 to 38, and
// the vertical one starts where that ends. The visible content loses 17 at the left instead of at
// the right.
TEST_F(PanelScroll, ReversedPositions) {
    P->SetCaptionHeight(20);
    P->SetScrollOptions(sbScrollChildren | sbReversedPosition);
    P->SetHMax(500);
    P->SetVMax(500);
    TNumBar* h = P->Scroller(0);
    TNumBar* v = P->Scroller(1);
    EXPECT_EQ(h->BoundsRect(), (TRect{0, 21, 200, 38})) << "under the caption";
    EXPECT_EQ(v->BoundsRect(), (TRect{0, 38, 17, 150})) << "at the left, below it";
    TRect c;
    P->GetVisibleContentRect(c);
    EXPECT_EQ(c, (TRect{17, 38, 200, 150}));
    // The same ranges as at the usual places: the extent past the other bar.
    EXPECT_EQ(h->Max(), 500 - (200 - 17));
    // 500 - 133 = 367. Only the other bar is taken off the height, not the caption.
    EXPECT_EQ(v->Max(), 500 - (150 - 17));
}

TEST_F(PanelScroll, ScalingBringsTheChildrenBackFirst) {
    P->SetVMax(1000);
    P->SetVPos(100);
    Settle();
    // The child stands at -60 now. Doubling that would give -120, while the place it has without
    // scrolling, 40, gives the 80 expected below.
    ASSERT_EQ(Child->Top(), 40 - 100);
    P->ChangeScale(2, 1);
    Settle();
    EXPECT_EQ(P->VPos(), 0);
    EXPECT_EQ(P->VMax(), 2000);
    EXPECT_EQ(P->VScrollerSize(), 34);
    EXPECT_EQ(Child->Top(), 80) << "scaled from its unscrolled place";
}
