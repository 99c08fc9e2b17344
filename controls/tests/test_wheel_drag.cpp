// The hidden-cursor drag: its warp, pen and failure rules with a fake
// cursor, and a probe wheel on a shown paint root driven by real input
// (absolute pointer moves, buttons and keys through SendInput).
#include <gtest/gtest.h>

#include "WheelTestKit.h"

using namespace lctest;

namespace {
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);

// The warp area is the monitor within the system's cursor clip, which the
// whole desktop shares: a clip another program left behind is let go first.
struct TDragGuard {
    TDragGuard() { ClipCursor(nullptr); }
    ~TDragGuard() { EndHiddenDrag(); }
};
} // namespace

// ---------------------------------------------------------------------------
TEST(HiddenDrag, WarpsAtTheClipEdgeReportingOnlyTheMovement) {
    TFakeCursor cursor(POINT{500, 400});
    TDragGuard guard;
    RECT sys{};
    GetClipCursor(&sys);
    ASSERT_TRUE(BeginHiddenDrag(nullptr, TPoint{500, 400}, 0))
        << "cursor clip " << sys.left << "," << sys.top << "," << sys.right << "," << sys.bottom;
    const TRect clip = HiddenDrag.Clip;
    ASSERT_GT(clip.Width(), 100);
    cursor.Pos = POINT{clip.Left - 50, 400};
    ASSERT_TRUE(ReadDragDelta());
    EXPECT_EQ(HiddenDrag.DX, 500 - (clip.Left - 50));
    EXPECT_EQ(cursor.Pos.x, clip.Right - 50); // warped to the other side
    EXPECT_EQ(cursor.Sets, 1);
    cursor.MoveBy(-5, 3);
    ASSERT_TRUE(ReadDragDelta());
    EXPECT_EQ(HiddenDrag.DX, 5); // no jump after the warp
    EXPECT_EQ(HiddenDrag.DY, -3);
    EXPECT_TRUE(EndHiddenDrag());
    EXPECT_EQ(cursor.Pos.x, 500); // back at the start
    EXPECT_EQ(cursor.Pos.y, 400);
    EXPECT_TRUE(CursorShowing());
}

TEST(HiddenDrag, PenMovesThreeTimesWithoutWarpOrReturn) {
    TFakeCursor cursor(POINT{500, 400});
    TDragGuard guard;
    ASSERT_TRUE(BeginHiddenDrag(nullptr, TPoint{500, 400}, ssPen));
    cursor.Pos = POINT{HiddenDrag.Clip.Left - 40, 390};
    ASSERT_TRUE(ReadDragDelta());
    EXPECT_EQ(HiddenDrag.DX, (500 - (HiddenDrag.Clip.Left - 40)) * 3);
    EXPECT_EQ(HiddenDrag.DY, 30);
    EXPECT_TRUE(EndHiddenDrag());
    EXPECT_EQ(cursor.Sets, 0);
}

TEST(HiddenDrag, OneDragAtATime) {
    TFakeCursor cursor(POINT{500, 400});
    TDragGuard guard;
    EXPECT_FALSE(EndHiddenDrag()); // none runs
    EXPECT_TRUE(CursorShowing());
    ASSERT_TRUE(BeginHiddenDrag(nullptr, TPoint{500, 400}, 0));
    EXPECT_FALSE(BeginHiddenDrag(nullptr, TPoint{10, 10}, 0));
    EXPECT_EQ(HiddenDrag.Start.X, 500);
    EXPECT_TRUE(EndHiddenDrag());
    // One hide and one show: the cursor shows again.
    EXPECT_TRUE(CursorShowing());
    EXPECT_FALSE(EndHiddenDrag());
}

TEST(HiddenDrag, FailuresAndTheLogicalFallback) {
    TFakeCursor cursor(POINT{500, 400});
    TDragGuard guard;
    ASSERT_TRUE(BeginHiddenDrag(nullptr, TPoint{500, 400}, 0));
    TFakeCursor::Fail = true;
    cursor.MoveBy(0, -10);
    EXPECT_FALSE(ReadDragDelta());
    EXPECT_EQ(HiddenDrag.DY, 0);
    TFakeCursor::Fail = false;
    EXPECT_TRUE(EndHiddenDrag());
    EXPECT_FALSE(ReadDragDelta()); // no drag

    // Without the physical-cursor functions the logical ones serve.
    VistaUtil::GetPhysicalCursorPos = nullptr;
    VistaUtil::SetPhysicalCursorPos = nullptr;
    SetCursorPos(400, 300);
    ASSERT_TRUE(BeginHiddenDrag(nullptr, TPoint{400, 300}, 0));
    SetCursorPos(400, 290);
    ASSERT_TRUE(ReadDragDelta());
    EXPECT_EQ(HiddenDrag.DY, 10);
    EXPECT_TRUE(EndHiddenDrag());
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.y, 300);
}

// ---------------------------------------------------------------------------
// Real input on a shown window.
namespace {
// Check: the pointer must stay where it was sent (a drag may warp it).
void MoveTo(TPoint P, bool Check = true) {
    MovePointerTo(P);
    if (!Check) return;
    POINT c;
    GetCursorPos(&c);
    ASSERT_EQ(c.x, P.X);
    ASSERT_EQ(c.y, P.Y);
}
void Key(WORD VK, bool Down) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = VK;
    in.ki.dwFlags = Down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &in, sizeof(in));
    WheelFixture::Pump();
}
} // namespace

TEST_F(WheelFixture, DragsByRealInput) {
    struct Case {
        const char* Name;
        Int32 Min, Max, From;
        TWheelOptions Options;
        std::vector<Int32> Pauses;
        WORD Key; // held through the whole gesture, 0 for none
        std::vector<TPoint> Moves; // pointer offsets from the press point
        std::vector<Int32> Want; // the value after each move
    } cases[] = {
        {"10 px up", 0, 1000, 500, 0, {}, 0, {{0, -10}}, {520}},
        {"fine with Ctrl", 0, 1000, 500, 0, {}, VK_CONTROL, {{0, -10}}, {505}},
        {"a pause holds for 20 px", 0, 1000, 500, 0, {510}, 0, {{0, -5}, {0, -25}, {0, -30}}, {510, 510, 520}},
        {"starting on a pause, up", 0, 1000, 500, 0, {500}, 0, {{0, -5}}, {510}},
        {"starting on a pause, down", 0, 1000, 500, 0, {500}, 0, {{0, 5}}, {490}},
        {"Shift ignores pauses", 0, 1000, 500, 0, {510}, VK_SHIFT, {{0, -10}}, {520}},
        {"Ctrl ignores pauses", 0, 1000, 500, 0, {502}, VK_CONTROL, {{0, -20}}, {510}},
        {"endless wraps", 0, 127, 120, wwEndless, {}, 0, {{0, -10}}, {12}},
        {"112 px sideways halves the speed", 0, 1000, 500, 0, {}, 0, {{112, 0}, {112, -10}}, {500, 510}},
    };
    const TPoint press = WheelCentre();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Range(c.Min, c.Max, c.From, c.Options);
        W->SetPauses(c.Pauses);
        Events->Reset();
        MoveTo(press);
        if (c.Key) Key(c.Key, true);
        SendMouseInput(MOUSEEVENTF_LEFTDOWN);
        ASSERT_EQ(W->DragState(), 1);
        EXPECT_FALSE(CursorShowing());
        for (size_t i = 0; i < c.Moves.size(); ++i) {
            MoveTo(TPoint{press.X + c.Moves[i].X, press.Y + c.Moves[i].Y});
            EXPECT_EQ(W->Value(), c.Want[i]) << "after move " << i;
        }
        SendMouseInput(MOUSEEVENTF_LEFTUP);
        if (c.Key) Key(c.Key, false);
        EXPECT_EQ(W->DragState(), 0);
        EXPECT_TRUE(CursorShowing());
        POINT p;
        GetCursorPos(&p);
        EXPECT_EQ(p.x, press.X); // back at the press point
        EXPECT_EQ(p.y, press.Y);
        EXPECT_EQ(Events->Releases, 1);
    }
}

TEST_F(WheelFixture, RealDragWarpsAtTheScreenEdge) {
    Range(0, 100000, 50000);
    const TPoint press = WheelCentre();
    MoveTo(press);
    SendMouseInput(MOUSEEVENTF_LEFTDOWN);
    ASSERT_EQ(W->DragState(), 1);
    const TRect clip = HiddenDrag.Clip;
    const Int32 top = clip.Top - 10;
    MoveTo(TPoint{press.X, top}, false);
    EXPECT_EQ(W->Value(), 50000 + 2 * (press.Y - top));
    POINT c;
    GetCursorPos(&c);
    EXPECT_EQ(c.y, top + clip.Height()); // warped to the bottom
    const Int32 after = W->Value();
    MoveTo(TPoint{press.X, c.y - 10});
    EXPECT_EQ(W->Value(), after + 20); // only the real movement counts
    SendMouseInput(MOUSEEVENTF_LEFTUP);
    GetCursorPos(&c);
    EXPECT_EQ(c.y, press.Y);
}
