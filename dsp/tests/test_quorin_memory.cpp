// portable
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "IppEntries.h"
#include "IppForTests.h"

// The memory entries of the stand-in library, reached through the binding.
class QuorinMemory : public testing::Test {
protected:
    // Binds once for the whole fixture, as the tests call the entries directly and do not change
    // them.
    static void SetUpTestSuite() { ASSERT_TRUE(BindIppForTests()); }
};

TEST_F(QuorinMemory, MoveHandlesOverlapBothWays) {
    struct Case {
        int from, to, len;
    };
    // The cases move up, down, onto itself, and up to the very last byte (1 + 15 = 16). The first
    // turns 1 to 16 into 1 2 3, then 1 to 10, then 14 15 16. A plain copy from the front would
    // overwrite bytes before reading them and repeat 1 2 3 instead.
    for (Case c : {Case{0, 3, 10}, Case{3, 0, 10}, Case{2, 2, 5}, Case{0, 1, 15}}) {
        std::vector<Ipp8u> buf(16), want(16);
        std::iota(buf.begin(), buf.end(), Ipp8u(1));
        want = buf;
        // memmove is defined for overlapping ranges and so serves as the reference. Whole buffers
        // are compared, which also catches writes outside the target range.
        std::memmove(want.data() + c.to, want.data() + c.from, c.len);
        EXPECT_EQ(ippsMove_8u(buf.data() + c.from, buf.data() + c.to, c.len), ippStsNoErr);
        EXPECT_EQ(buf, want) << c.from << "->" << c.to;
    }
    Ipp32f f[6] = {1, 2, 3, 4, 5, 6};
    // The length counts elements, not bytes: four floats move up by two places.
    EXPECT_EQ(ippsMove_32f(f, f + 2, 4), ippStsNoErr);
    EXPECT_EQ(std::vector<Ipp32f>(f, f + 6), (std::vector<Ipp32f>{1, 2, 1, 2, 3, 4}));
}

TEST_F(QuorinMemory, CopyZeroAndSetWriteExactlyLenElements) {
    // The 9s on both sides are guards against writing one element too many. 1ll << 40 does not fit
    // into 32 bits, so a copy that cut the values short would show.
    Ipp64s src[3] = {-1, 2, 1ll << 40}, dst[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(ippsCopy_64s(src, dst + 1, 3), ippStsNoErr);
    EXPECT_EQ(std::vector<Ipp64s>(dst, dst + 5), (std::vector<Ipp64s>{9, -1, 2, 1ll << 40, 9}));

    Ipp16s z[4] = {5, 5, 5, 5};
    EXPECT_EQ(ippsZero_16s(z + 1, 2), ippStsNoErr);
    EXPECT_EQ(std::vector<Ipp16s>(z, z + 4), (std::vector<Ipp16s>{5, 0, 0, 5}));

    Ipp32s s[4] = {};
    EXPECT_EQ(ippsSet_32s(-7, s, 3), ippStsNoErr);
    EXPECT_EQ(std::vector<Ipp32s>(s, s + 4), (std::vector<Ipp32s>{-7, -7, -7, 0}));

    Ipp32fc c[2] = {};
    EXPECT_EQ(ippsSet_32fc(Ipp32fc{1.5f, -2.0f}, c, 2), ippStsNoErr);
    EXPECT_EQ(c[1].re, 1.5f);
    EXPECT_EQ(c[1].im, -2.0f);
}

TEST_F(QuorinMemory, BadArgumentsGiveErrorStatusAndTouchNothing) {
    Ipp8u buf[4] = {1, 2, 3, 4};
    EXPECT_EQ(ippsMove_8u(nullptr, buf, 4), ippStsNullPtrErr);
    EXPECT_EQ(ippsMove_8u(buf, nullptr, 4), ippStsNullPtrErr);
    // A length of 0 is an error here, not an empty operation, so callers have to handle empty
    // ranges themselves.
    EXPECT_EQ(ippsCopy_8u(buf, buf + 1, 0), ippStsSizeErr);
    EXPECT_EQ(ippsZero_8u(buf, -1), ippStsSizeErr);
    EXPECT_EQ(ippsZero_8u(nullptr, 4), ippStsNullPtrErr);
    EXPECT_EQ(ippsSet_8u(0, buf, 0), ippStsSizeErr);
    EXPECT_EQ(ippsSet_32f(0, nullptr, 2), ippStsNullPtrErr);
    // Compared once after all the failing calls, so a write by one of them into the buffer would
    // show here.
    EXPECT_EQ(std::vector<Ipp8u>(buf, buf + 4), (std::vector<Ipp8u>{1, 2, 3, 4}));
}

TEST_F(QuorinMemory, LibraryServices) {
    void* p = ippMalloc(100);
    ASSERT_NE(p, nullptr);
    // Blocks start on a 64-byte boundary. They go back through ippFree, which also accepts null.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u);
    ippFree(p);
    ippFree(nullptr);
    // A size of zero or less gives null instead of an empty block.
    EXPECT_EQ(ippMalloc(0), nullptr);
    EXPECT_EQ(ippMalloc(-5), nullptr);
    int n = 0;
    EXPECT_EQ(ippGetNumThreads(&n), ippStsNoErr);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(ippGetNumThreads(nullptr), ippStsNullPtrErr);
    ASSERT_NE(ippGetLibVersion(), nullptr);
    EXPECT_STREQ(ippGetLibVersion()->Name, "quorin");
}
