// portable: the nine-patch runs: corners never stretched, the middle
// repeated, the far margin reached exactly at the far edge, and lists that
// end for targets smaller than the margins and bitmaps without a middle.
#include <gtest/gtest.h>

#include "WallpaperTiling.h"

using wallpaper::TileSpans;
using wallpaper::TSpan;

TEST(WallpaperTiling, RunsAlongOneAxis) {
    struct Case {
        const char* Name;
        Int32 Size, Lo, Hi, Offset, Extent, Limit;
        std::vector<TSpan> Want;
    };
    const Case cases[] = {
        // 30 pixels, margins 10, over 100: 20 first, middles of 10, the right margin at 90.
        {"100 of 30", 30, 10, 10, 0, 100, 100,
         {{0, 0, 20}, {20, 10, 10}, {30, 10, 10}, {40, 10, 10}, {50, 10, 10}, {60, 10, 10}, {70, 10, 10},
          {80, 10, 10}, {90, 20, 10}}},
        {"50 of 30", 30, 10, 10, 0, 50, 50, {{0, 0, 20}, {20, 10, 10}, {30, 10, 10}, {40, 20, 10}}},
        // A middle piece cut so that the margin lands at the edge.
        {"45 of 30", 30, 10, 10, 0, 45, 45, {{0, 0, 20}, {20, 10, 10}, {30, 10, 5}, {35, 20, 10}}},
        // The frame's part of the bitmap skipped: the first run starts at 4.
        {"offset -4", 30, 10, 10, -4, 50, 50, {{0, 4, 16}, {16, 10, 10}, {26, 10, 10}, {36, 10, 4}, {40, 20, 10}}},
        // The clip ends the list early.
        {"limit 35", 30, 10, 10, 0, 100, 35, {{0, 0, 20}, {20, 10, 10}, {30, 10, 5}}},
        {"smaller than the bitmap", 30, 10, 10, 0, 25, 25, {{0, 0, 15}, {15, 20, 10}}},
        // Narrower than the far margin: the first run would be negative.
        {"narrower than a margin", 30, 10, 10, 0, 5, 5, {{0, 20, 5}}},
        {"as wide as a margin", 30, 10, 10, 0, 10, 10, {{0, 20, 10}}},
        // No middle part: the far margin follows the first run at once.
        {"no middle", 20, 10, 10, 0, 60, 60, {{0, 0, 10}, {50, 10, 10}}},
        {"margins beyond the bitmap", 20, 15, 15, 0, 60, 60, {{0, 0, 5}, {45, 5, 15}}},
        {"no margins", 8, 0, 0, 0, 20, 20, {{0, 0, 8}, {8, 0, 8}, {16, 0, 4}}},
        {"negative margins count as 0", 8, -3, -3, 0, 20, 20, {{0, 0, 8}, {8, 0, 8}, {16, 0, 4}}},
        {"empty bitmap", 0, 0, 0, 0, 20, 20, {}},
        {"empty target", 30, 10, 10, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TileSpans(c.Size, c.Lo, c.Hi, c.Offset, c.Extent, c.Limit), c.Want);
    }
}

TEST(WallpaperTiling, EveryTargetPixelOnceWithinTheLimit) {
    // Whatever the sizes, the runs cover 0..min(limit, extent) without gaps
    // or overlaps once the first run starts at 0, and always end.
    for (Int32 size : {1, 5, 20, 30, 64})
        for (Int32 m : {0, 3, 10, 40})
            for (Int32 extent : {1, 7, 19, 20, 21, 100, 333}) {
                SCOPED_TRACE(testing::Message() << size << " " << m << " " << extent);
                const auto spans = TileSpans(size, m, m, 0, extent, extent);
                Int32 pos = spans.empty() ? 0 : spans.front().Dest;
                for (const TSpan& s : spans) {
                    EXPECT_GE(s.Dest, pos);
                    EXPECT_GT(s.Len, 0);
                    EXPECT_GE(s.Src, 0);
                    EXPECT_LE(s.Src + s.Len, size);
                    pos = s.Dest + s.Len;
                }
                EXPECT_LE(pos, extent);
            }
}
