// portable
#include <gtest/gtest.h>

#include "BaseTypes.h"

#include <cstring>
#include <vector>

TEST(BaseTypes, RoundIsHalfToEvenAndSaturates) {
    struct { double in; Int32 out; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {0.49999999999999994, 0},
        {1e300, 2147483647}, {-1e300, -2147483647 - 1}, {std::nan(""), 0},
    };
    for (auto& c : cases) EXPECT_EQ(Round(c.in), c.out) << c.in;
    EXPECT_EQ(TruncSat(-2.7), -2);
}

// The inline rounding gives std::nearbyint's result bit for bit, and the
// integer rounding its value held to the range: halves, the neighbours of
// halves, the size where the trick stops, the ends of the integer range,
// signed zeros, infinities and NaN.
TEST(BaseTypes, RoundDIsNearbyintBitForBit) {
    std::vector<double> xs = {0.0, -0.0, 0.4, -0.4, 0.5, -0.5, 2.5, -3.5, 1e300, -1e300,
                              INFINITY, -INFINITY, std::nan(""), 4503599627370495.5, 2251799813685247.5,
                              2251799813685248.0, 2251799813685249.0, -2251799813685247.5, 6755399441055744.0,
                              4.9e-324, -4.9e-324};
    for (int k = -60; k <= 60; ++k)
        for (double h : {0.5, 1.5, 1.0}) {
            const double v = std::ldexp(h, k);
            xs.insert(xs.end(), {v, -v, std::nextafter(v, 0.0), std::nextafter(v, INFINITY), -std::nextafter(v, 0.0)});
        }
    for (int i = -1000; i <= 1000; ++i) xs.push_back(i * 0.25 + 0.125 * (i % 3));
    // Where the integer rounding leaves its one-instruction range.
    for (const double edge : {2147483647.5, -2147483648.5, 2147483647.0, -2147483648.0})
        xs.insert(xs.end(), {edge, std::nextafter(edge, 0.0), std::nextafter(edge, INFINITY),
                             std::nextafter(edge, -INFINITY)});
    for (double x : xs) {
        const double a = RoundD(x), b = std::nearbyint(x);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << x << " gives " << a << ", not " << b;
        // The integer rounding: nearbyint's value held to the range, NaN as 0.
        const Int32 r = std::isnan(b) ? 0 : b <= -2147483648.0 ? INT32_MIN : b >= 2147483647.0 ? INT32_MAX : Int32(b);
        EXPECT_EQ(Round(x), r) << x;
    }
    EXPECT_EQ(TruncSat(std::nan("")), 0);
}
