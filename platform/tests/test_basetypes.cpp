// portable
#include <gtest/gtest.h>

#include "BaseTypes.h"

TEST(BaseTypes, RoundIsHalfToEvenAndSaturates) {
    struct { double in; Int32 out; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {0.49999999999999994, 0},
        {1e300, 2147483647}, {-1e300, -2147483647 - 1}, {std::nan(""), 0},
    };
    for (auto& c : cases) EXPECT_EQ(Round(c.in), c.out) << c.in;
    EXPECT_EQ(TruncSat(-2.7), -2);
    EXPECT_EQ(TruncSat(std::nan("")), 0);
}
