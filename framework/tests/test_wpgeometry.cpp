// portable: the borderless form's geometry rules: size limits and grid,
// snapping to other forms and the container's inner edges, the position
// limit and the union of the work areas.
#include <gtest/gtest.h>

#include "WPGeometry.h"

using namespace wpgeometry;

namespace {
TSizingLimits Grid10() {
    TSizingLimits l;
    l.MinMax = TRect{100, 50, 8192, 8192};
    l.SizingSnap = TPoint{10, 10};
    l.CaptionSize = TPoint{100, 50};
    return l;
}

void Limit(const TSizingLimits& L, Int32& W, Int32& H) { LimitWindowSize(L, W, H); }
} // namespace

TEST(WPGeometry, SizingGridRoundsToTheNearestStepAboveTheMinimum) {
    const TSizingLimits l = Grid10();
    auto limit = [&](Int32& w, Int32& h) { Limit(l, w, h); };
    const struct {
        Int32 Code, W, H, WantW, WantH;
    } cases[] = {
        {2, 134, 80, 130, 80},  // right edge: the height keeps its size
        {2, 136, 80, 140, 80},
        {2, 60, 80, 100, 80},   // below the minimum: the minimum
        {1, 134, 83, 130, 83},  // left edge: no height grid either
        {6, 134, 83, 130, 80},  // bottom edge: both grids
        {8, 136, 86, 140, 90},
        {8, 20, 10, 100, 50},
        {3, 127, 64, 130, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.Code << " " << c.W << "x" << c.H);
        TRect r{200, 300, 200 + c.W, 300 + c.H};
        AdjustSizingRect(c.Code, r, l, limit, nullptr);
        EXPECT_EQ(r.Width(), c.WantW);
        EXPECT_EQ(r.Height(), c.WantH);
        // The dragged edges move, the others stay.
        if (MovesLeft(c.Code)) EXPECT_EQ(r.Right, 200 + c.W); else EXPECT_EQ(r.Left, 200);
        if (MovesTop(c.Code)) EXPECT_EQ(r.Bottom, 300 + c.H); else EXPECT_EQ(r.Top, 300);
    }
}

TEST(WPGeometry, FrameCountsInTheGridAndTheLimits) {
    TSizingLimits l = Grid10();
    l.NCBorder = TRect{4, 20, 4, 4};
    l.MinMax.Right = 300;
    auto limit = [&](Int32& w, Int32& h) { Limit(l, w, h); };
    TRect r{0, 0, 8 + 134, 24 + 50};
    AdjustSizingRect(8, r, l, limit, nullptr);
    EXPECT_EQ(r.Width(), 8 + 130);
    EXPECT_EQ(r.Height(), 24 + 50);
    r = TRect{0, 0, 1000, 74};
    AdjustSizingRect(2, r, l, limit, nullptr);
    EXPECT_EQ(r.Width(), 8 + 300); // the maximum client width
}

TEST(WPGeometry, WindowSizeLimitsLetTheFormCollapseAndKeepFixedForms) {
    TSizingLimits l;
    l.NCBorder = TRect{2, 2, 2, 2};
    l.MinMax = TRect{100, 60, 400, 300};
    l.CaptionSize = TPoint{100, 12};
    Int32 w = 10, h = 10;
    LimitWindowSize(l, w, h);
    EXPECT_EQ(w, 104);
    EXPECT_EQ(h, 16); // the collapsed height, below the minimum client height
    w = 5000, h = 5000;
    LimitWindowSize(l, w, h);
    EXPECT_EQ(w, 404);
    EXPECT_EQ(h, 304);
    l.MinMax = TRect{50, 50, 50, 50}; // fixed both ways: untouched
    w = 7, h = 9;
    LimitWindowSize(l, w, h);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 9);
}

TEST(WPGeometry, ZeroOrNegativeGridStepIsTakenAsOne) {
    TSizingLimits l = Grid10();
    l.SizingSnap = TPoint{0, -3};
    TRect r{0, 0, 133, 77};
    AdjustSizingRect(8, r, l, nullptr, nullptr);
    EXPECT_EQ(r.Width(), 133);
    EXPECT_EQ(r.Height(), 77);
    EXPECT_EQ(SnapClientSize(133, 100, 400, 0), 133);
    EXPECT_EQ(SnapClientSize(137, 100, 400, 10), 130);
    EXPECT_EQ(SnapClientSize(999, 100, 400, 10), 400);
    EXPECT_EQ(SnapClientSize(20, 100, 400, 10), 100);
}

TEST(WPGeometry, MovedFormSnapsToAnotherFormAndAlignsItsTop) {
    TSizingLimits l;
    TSnapTargets s;
    s.Buffer = 8;
    s.Forms = {TRect{100, 100, 200, 200}};
    s.Container = TRect{0, 0, 1000, 800};
    const struct {
        TRect From, Want;
    } cases[] = {
        // 5 px right of the other's right edge, 3 px below its top: both snap.
        {{205, 103, 255, 153}, {200, 100, 250, 150}},
        // 8 px away: no snap (the distance must be below the buffer).
        {{208, 103, 258, 153}, {208, 103, 258, 153}},
        // Left of it: its right edge to the other's left edge, bottom aligned.
        {{44, 146, 94, 196}, {50, 150, 100, 200}},
        // Near the container's inner left and top edges.
        {{6, 3, 56, 53}, {0, 0, 50, 50}},
        // Near the container's right edge.
        {{945, 400, 995, 450}, {950, 400, 1000, 450}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From.Left << "," << c.From.Top);
        TRect r = c.From;
        AdjustSizingRect(0, r, l, nullptr, &s);
        EXPECT_EQ(r, c.Want);
    }
}

TEST(WPGeometry, SizingSnapsOnlyTheDraggedEdgesAndNotAcrossAGrid) {
    TSizingLimits l;
    l.MinMax = TRect{0, 0, 8192, 8192};
    TSnapTargets s;
    s.Forms = {TRect{300, 0, 400, 100}};
    s.Container = TRect{0, 0, 1000, 800};
    // The right edge 4 px short of the other form: it snaps, the left stays.
    TRect r{100, 20, 296, 95};
    AdjustSizingRect(8, r, l, nullptr, &s);
    EXPECT_EQ(r, (TRect{100, 20, 300, 100}));
    // A vertical grid above 1: the bottom edge does not snap to the other's.
    l.SizingSnap = TPoint{1, 5};
    r = TRect{100, 20, 296, 95};
    AdjustSizingRect(8, r, l, nullptr, &s);
    EXPECT_EQ(r.Right, 300);
    EXPECT_EQ(r.Bottom, 95);
    // A bottom-edge drag near the container's bottom, no grid.
    l.SizingSnap = TPoint{1, 1};
    r = TRect{100, 500, 200, 795};
    AdjustSizingRect(6, r, l, nullptr, &s);
    EXPECT_EQ(r, (TRect{100, 500, 200, 800}));
}

TEST(WPGeometry, PositionLimitKeepsThirtyTwoPixelsAndTheTopReachable) {
    const TRect area{-1280, 0, 1920, 1040};
    const struct {
        Int32 L, T, W, WantL, WantT;
    } cases[] = {
        {-5000, 100, 300, -1280 - 300 + 32, 100},
        {5000, 100, 300, 1920 - 32, 100},
        {100, -500, 300, 100, -16},
        {100, 5000, 300, 100, 1040 - 16},
        {100, 200, 300, 100, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.L << "," << c.T);
        Int32 l = c.L, t = c.T;
        LimitPositionToArea(l, t, c.W, area);
        EXPECT_EQ(l, c.WantL);
        EXPECT_EQ(t, c.WantT);
    }
}

TEST(WPGeometry, UnionOfWorkAreas) {
    EXPECT_EQ(UnionOfWorkAreas(TRect{0, 0, 1920, 1040}, {}), (TRect{0, 0, 1920, 1040}));
    EXPECT_EQ(UnionOfWorkAreas(TRect{0, 0, 1920, 1040}, {TRect{0, 0, 1920, 1040}, TRect{-1280, 200, 0, 1224},
                                                         TRect{1920, -300, 3000, 500}}),
              (TRect{-1280, -300, 3000, 1224}));
}
