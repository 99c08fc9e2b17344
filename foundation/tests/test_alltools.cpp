// portable
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <thread>
#include <vector>

#include "AllTools.h"
#include "IppForTests.h"
#include "TestSupport.h"

namespace {
constexpr Single Pi = 3.14159265358979f;
}

TEST(ColorHelpers, PackedArithmetic) {
    struct Case {
        const char* what;
        Cardinal got, want;
    };
    // Weights and scales count 256 as one, and each byte is worked out on its own. Adding 200 to
    // 0x80FF8000 takes the low byte from 0 to 0xC8 and the next from 0x80 to 328, which is cut to
    // 0xFF. An even blend of 0 and 255 is 255 × 128 / 256 = 127.5, floored to 0x7F. ColorBlend
    // takes one weight per 16-bit lane, so 256 shifted by 48 selects A for byte 3 alone.
    const Case cases[] = {
        {"add saturates and keeps byte 3", ColorAdd(0x80FF8000u, 200), 0x80FFFFC8u},
        {"add -300 gives black", ColorAdd(0x7F123456u, -300), 0x7F000000u},
        // A huge amount saturates instead of wrapping in the 16-bit lane.
        {"add 65536 saturates", ColorAdd(0x00102030u, 65536), 0x00FFFFFFu},
        {"add -65536 saturates", ColorAdd(0x11102030u, -65536), 0x11000000u},
        {"scale 256 is identity", ColorScale(0x80FF4001u, 256), 0x80FF4001u},
        {"scale 512 saturates", ColorScale(0x80FF4001u, 512), 0xFFFF8002u},
        {"scale 128 rounds down", ColorScale(0x03050709u, 128), 0x01020304u},
        {"scale RGB 0 keeps byte 3", ColorScaleRGB(0xABFFFFFFu, 0), 0xAB000000u},
        {"scale RGB beyond 32767 stays saturated", ColorScaleRGB(0x00FFFFFFu, 40000), 0x00FFFFFFu},
        {"blend 256/0 gives A's colour, B's alpha", ColorBlend(0x11223344u, 0xAABBCCDDu, 256), 0xAA223344u},
        {"blend weight of byte 3", ColorBlend(0x11223344u, 0xAABBCCDDu, UInt64(256) << 48), 0x11BBCCDDu},
        {"uniform towards white floors down", ColorBlendUniform(0, 0xFFFFFFFFu, 128), 0x7F7F7F7Fu},
        {"uniform towards black", ColorBlendUniform(0xFFFFFFFFu, 0, 128), 0x7F7F7F7Fu},
        {"uniform 0 gives B", ColorBlendUniform(0x01020304u, 0x05060708u, 0), 0x05060708u},
        {"shade F 0,0 against brighter B", ShadeColor(0x00406080u, 0x00FFFFFFu, 0, 0), 0xFF406080u},
        {"HLS red", HLSToColor(0, 0.5f, 1), 0x000000FFu},
        {"HLS grey", HLSToColor(0.3f, 0.5f, 0), 0x00808080u},
        // Lightness beyond 1 must not spill into the next byte.
        {"HLS clamps", HLSToColor(0, 2.0f, 0), 0x00FFFFFFu},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(ColorHelpers, WideLanesAndLuminance) {
    // The wide forms keep each byte's result in a 16-bit lane without cutting it to 255: 0xFF ×
    // 512 / 256 = 0x1FE.
    EXPECT_EQ(ColorScaleWide(0xFF800100u, 512), 0x01FE010000020000ull);
    // The product keeps only the low 16 bits of a lane: 2 × 0x9000 = 0x12000 leaves 0x2000, and
    // the carry must not reach the lane above.
    EXPECT_EQ(ColorMulWide(0x00000102u, 0x9000), 0x0000000000009000ull << 16 | 0x2000ull);
    EXPECT_EQ(ColorLuminance(0xFFFFFFFFu), 255);
    EXPECT_EQ(ColorLuminance(0x000000FFu), 76);
    EXPECT_EQ(ColorLuminance(0x0000FF00u), 149);
}

TEST(ColorHelpers, Shades) {
    Cardinal dark, light;
    // White at amount 86: luminance 16711680 × 86 / 2^24 = 85.66.
    Single v = LuminanceShades(0xFFFFFFFFu, dark, light, 86);
    // 16711680 is 255 × 65536, so this is 255 × 86 / 256. Rounded to 86 it takes white down to
    // 169, 0xA9, while the light shade stays cut at 255.
    EXPECT_FLOAT_EQ(v, 16711680.0f * 86 / 16777216.0f);
    EXPECT_EQ(dark, 0xFFA9A9A9u);
    EXPECT_EQ(light, 0xFFFFFFFFu);
    // Amounts above 128 overflowed 32 bits: they now scale on.
    v = LuminanceShades(0x00FFFFFFu, dark, light, 200);
    // 255 × 200 / 256 = 199.22, and 255 − 199 = 56 = 0x38.
    EXPECT_NEAR(v, 199.22f, 0.01f);
    EXPECT_EQ(dark, 0x00383838u);

    // The dark and the light shade each have an amount of their own here, the dark one first.
    LuminanceShadesEx(0x00808080u, dark, light, 100, 50);
    EXPECT_EQ(dark, 0x004E4E4Eu);  // 128 − Round(0.5 × 100)
    EXPECT_EQ(light, 0x00999999u); // 128 + Round(0.5 × 50)

    TColorShades s;
    s.Init(0x00808080u, 86);
    // Grey 128 at amount 86 gives a step of 128 × 86 / 256 = 43 in both directions.
    EXPECT_EQ(s.Darker, ColorAdd(0x00808080u, -43));
    EXPECT_EQ(s.Lighter, ColorAdd(0x00808080u, 43));
    EXPECT_EQ(s.Shade(-1), s.Darker);
    EXPECT_EQ(s.Shade(0), 0x00808080u);

    // A darkened by F1 = 128: half its own luminance.
    EXPECT_EQ(ShadeColor(0x00FFFFFFu, 0x00FFFFFFu, 128, 0), 0xFF808080u);
    // A brighter than B: darkened by its excess over B's luminance.
    EXPECT_EQ(ShadeColor(0x00C0C0C0u, 0x00404040u, 0, 0), 0xFF404040u);
}

TEST(ColorHelpers, HueLightnessSaturation) {
    Single h, l, s;
    // A grey has no hue, so hue and saturation must come out as exactly 0 and not as the result of
    // a division by a zero range.
    ColorToHLS(0x00808080u, h, l, s);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s, 0);
    EXPECT_NEAR(l, 128 / 255.0f, 1e-6f);
    // Round trips through the six hue sectors.
    for (Cardinal c : {0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0x0000FFFFu, 0x00FF00FFu, 0x00FFFF00u, 0x00336699u,
                       0x00996633u, 0x0010E0A0u}) {
        ColorToHLS(c, h, l, s);
        EXPECT_GE(h, 0);
        EXPECT_LE(h, 1);
        // The way back has to hit the same packed colour exactly, so the rounding to bytes must
        // undo the float error.
        EXPECT_EQ(HLSToColor(h, l, s), c) << std::hex << c;
    }
    ColorToHLS(0x0000FF00u, h, l, s); // green
    // Hue runs from 0 to 1 round the circle, with red at 0 and green a third of the way.
    EXPECT_NEAR(h, 1 / 3.0f, 1e-6f);
    // Hue of B, lightness of A, saturation limited.
    Single hb, lb, sb;
    // The mixed colour passes through 8-bit channels before it is measured again, hence the wide
    // tolerances below.
    ColorToHLS(ColorMixHLS(0x00404040u, 0x000000FFu, 0.5f), hb, lb, sb);
    EXPECT_NEAR(hb, 0, 1e-3f);
    EXPECT_NEAR(lb, 64 / 255.0f, 3e-3f);
    EXPECT_NEAR(sb, 0.5f, 2e-2f);
}

TEST(NumberHelpers, IntegerTable) {
    EXPECT_TRUE(InRange(5, 5, 5));
    EXPECT_FALSE(InRange(6, 5, 5));
    EXPECT_EQ(Min64(-3, 2), -3);
    // With the limits reversed the upper one wins: 5 against 10 and 0 gives 0.
    EXPECT_EQ(Clamp64(5, 10, 0), 0);
    EXPECT_EQ(Clamp64(-5, 0, 10), 0);
    // 2^62 × 4 = 2^64 does not fit in 64 bits, so the product must be held wider before the
    // division by 8.
    EXPECT_EQ(MulDiv64(Int64(1) << 62, 4, 8), Int64(1) << 61);
    EXPECT_EQ(MulDiv64(-7, 3, 2), -10); // truncated toward zero
    EXPECT_EQ(MulDiv64(std::numeric_limits<Int64>::max(), std::numeric_limits<Int64>::max(),
                       std::numeric_limits<Int64>::max()),
              std::numeric_limits<Int64>::max());
    EXPECT_THROW(MulDiv64(1, 2, 0), EDivByZero);
    // The quotient would be 2^63, one more than Int64 holds; this overflow raises the same
    // exception as a zero divisor.
    EXPECT_THROW(MulDiv64(std::numeric_limits<Int64>::min(), -1, 1), EDivByZero);
    Cardinal rem = 0;
    EXPECT_EQ(DivMod(17, 5, rem), 3u);
    EXPECT_EQ(rem, 2u);
    EXPECT_THROW(DivMod(17, 0, rem), EDivByZero);
    // The shift count is taken modulo 64: 65 acts as 1, so −8 becomes −4.
    EXPECT_EQ(SAR64(-8, 65), -4);
    EXPECT_EQ(SAR64(-1, 63), -1);
}

TEST(NumberHelpers, FloatTable) {
    EXPECT_FLOAT_EQ(AngleOf(0, 0), 3 * Pi / 2);
    // The positive x axis gives a full turn, not 0.
    EXPECT_FLOAT_EQ(AngleOf(1, 0), 6.2831855f);
    EXPECT_FLOAT_EQ(AngleOf(0, -1), Pi / 2);
    // A tiny negative x beside the negative y axis must still give an angle above 0.
    EXPECT_GT(AngleOf(-1e-30f, -1), 0.0f);
    struct Pow {
        Single base, exponent, want;
    };
    // A negative base keeps its sign for odd whole exponents. The exponent 1e10 is beyond Int32,
    // so these rows fail if it is simply cast to an integer; it is even, so −1 gives 1.
    for (Pow p : {Pow{0, 2, 0}, Pow{2, 0, 1}, Pow{-2, 3, -8}, Pow{-2, -1, -0.5f}, Pow{4, 0.5f, 2}, Pow{1.5f, 2, 2.25f},
                  Pow{1, 1e10f, 1}, Pow{-1, 1e10f, 1}, Pow{0.5f, 1e10f, 0}})
        EXPECT_FLOAT_EQ(PowerF(p.base, p.exponent), p.want) << p.base << "^" << p.exponent;
    EXPECT_TRUE(std::isinf(PowerF(2, 1e10f)));
    // A negative base with a fractional exponent has no real result.
    EXPECT_TRUE(std::isnan(PowerF(-2, 0.5f)));
    EXPECT_TRUE(std::isinf(PowerFI(2, std::numeric_limits<Int32>::max())));
    // The smallest Int32 has no positive counterpart in 32 bits, so a plain negation of the
    // exponent would overflow.
    EXPECT_EQ(PowerFI(2, std::numeric_limits<Int32>::min()), 0.0f);
    EXPECT_EQ(PowerFI(-1, std::numeric_limits<Int32>::max()), -1.0f);
    EXPECT_DOUBLE_EQ(Log10D(1000), 3);
    EXPECT_EQ(Min3Single(3, 1, 2), 1);
    EXPECT_EQ(Max3Single(3, 1, 4), 4);
    EXPECT_EQ(MinSingle(1, 2), 1);
    Single s, c;
    SinCosF(Pi / 2, s, c);
    EXPECT_FLOAT_EQ(s, 1);
    EXPECT_NEAR(c, 0, 1e-7f);
    EXPECT_DOUBLE_EQ(InvSqrt2 * InvSqrt2, 0.5);
    // A range of zero or less gives 0 instead of dividing by it or failing.
    EXPECT_EQ(Random(0), 0);
    EXPECT_EQ(Random(-3), 0);
    int seen[6] = {};
    for (int i = 0; i < 600; ++i) {
        const Int32 r = Random(6);
        ASSERT_TRUE(r >= 0 && r < 6);
        ++seen[r];
        const Double d = Random();
        ASSERT_TRUE(d >= 0 && d < 1);
    }
    // 600 draws over 6 values average 100 each; the bound of 50 is loose enough that chance hardly
    // ever fails it.
    for (int n : seen) EXPECT_GT(n, 50);
    EXPECT_EQ(ClipTable[0], 0);
    // The table is read at value + 256 and clips to 0..255, so index 0 stands for −256 and index
    // 768 for 512.
    EXPECT_EQ(ClipTable[256 + 100], 100);
    EXPECT_EQ(ClipTable[768], 255);
}

TEST(RectHelpers, Table) {
    TRect r = MakeRect(0, 0, 10, 10);
    // The left edge becomes max(0, 20) = 20 and the right min(10, 30) = 10; a right edge left of
    // the left one is pulled to it, giving an empty rectangle at (20, 20).
    IntersectRectInPlace(r, MakeRect(20, 20, 30, 30));
    EXPECT_EQ(r, MakeRect(20, 20, 20, 20));
    r = MakeRect(0, 0, 10, 10);
    IntersectRectInPlace(r, MakeRect(5, -5, 8, 3));
    EXPECT_EQ(r, MakeRect(5, 0, 8, 3));
    // Empty on one axis only: the other axis collapses as well.
    const struct {
        TRect a, b, want;
    } oneAxis[] = {{MakeRect(0, 0, 10, 10), MakeRect(10, 0, 20, 10), MakeRect(10, 0, 10, 0)},
                   {MakeRect(0, 0, 10, 10), MakeRect(2, 12, 8, 20), MakeRect(2, 12, 2, 12)},
                   {MakeRect(0, 0, 10, 10), MakeRect(3, 3, 3, 7), MakeRect(3, 3, 3, 3)}};
    for (const auto& c : oneAxis) {
        SCOPED_TRACE(testing::Message() << c.b.Left << "," << c.b.Top);
        r = c.a;
        IntersectRectInPlace(r, c.b);
        EXPECT_EQ(r, c.want);
    }
    // Right and bottom edges lie outside a rectangle, so two that merely touch at x = 10 do not
    // overlap.
    EXPECT_FALSE(RectsOverlap(MakeRect(0, 0, 10, 10), MakeRect(10, 0, 20, 10)));
    EXPECT_TRUE(RectsOverlap(MakeRect(0, 0, 10, 10), MakeRect(9, 9, 20, 10)));
    EXPECT_FALSE(RectContainsPoint(MakeRect(0, 0, 10, 10), MakePoint(10, 5)));
    EXPECT_TRUE(RectContainsPoint(MakeRect(0, 0, 10, 10), MakePoint(0, 0)));
    EXPECT_TRUE(RectIsEmpty(MakeRect(5, 0, 5, 10)));
    r = MakeRect(1, 2, 3, 4);
    // Swaps x with y for both corners.
    TransposeRect(r);
    EXPECT_EQ(r, MakeRect(2, 1, 4, 3));
    InflateRectAll(r, 2);
    EXPECT_EQ(r, MakeRect(0, -1, 6, 5));
    r = MakeRect(-7, 7, 100, 3);
    ScaleRect(r, 1, 2);
    // Each edge is truncated toward zero: −7 / 2 gives −3 and 7 / 2 gives 3.
    EXPECT_EQ(r, MakeRect(-3, 3, 50, 1));
    // The product no longer overflows 32 bits, and the result saturates.
    r = MakeRect(100000, -100000, 2000000000, 0);
    // The factor is 30: 100000 becomes 3000000, while 2000000000 would become 6 × 10^10 and stops
    // at the Int32 maximum.
    ScaleRect(r, 30000, 1000);
    EXPECT_EQ(r, MakeRect(3000000, -3000000, std::numeric_limits<Int32>::max(), 0));
    EXPECT_THROW(ScaleRect(r, 1, 0), EDivByZero);
}

TEST(RectHelpers, SnapCloserTargetWins) {
    const TRect src = MakeRect(103, 50, 153, 90);
    TRect r = src;
    // dx and dy hold the reach on entry and the distance of the best snap so far on return, so
    // they are carried from one target to the next.
    Int32 dx = 8, dy = 8;
    SnapRectToRect(r, src, MakeRect(0, 0, 100, 200), dx, dy); // right edge 3 px to the left
    EXPECT_EQ(r, MakeRect(100, 50, 150, 90));
    EXPECT_EQ(dx, 3);
    EXPECT_EQ(dy, 8);
    // The distance is measured from src, not from the already moved r: 158 − 153 = 5, which does
    // not beat 3.
    SnapRectToRect(r, src, MakeRect(158, 0, 300, 200), dx, dy); // 5 px away: not closer
    EXPECT_EQ(r, MakeRect(100, 50, 150, 90));
    EXPECT_EQ(dx, 3);

    // Stacked below a target, aligned with its left edge.
    const TRect src2 = MakeRect(12, 204, 62, 244);
    r = src2;
    dx = 8;
    dy = 8;
    // The axes snap separately: left edge 12 to 10 is 2, top edge 204 to the target's bottom 200
    // is 4.
    SnapRectToRect(r, src2, MakeRect(10, 0, 110, 200), dx, dy);
    EXPECT_EQ(r, MakeRect(10, 200, 60, 240));
    EXPECT_EQ(dx, 2);
    EXPECT_EQ(dy, 4);
    // Out of reach: nothing moves.
    r = src2;
    dx = 4;
    // The vertical gap of 4 is not below a reach of 4. The left edges are only 2 apart, yet they
    // do not snap either, because the target is not near enough on the other axis.
    dy = 4;
    SnapRectToRect(r, src2, MakeRect(10, 0, 110, 200), dx, dy);
    EXPECT_EQ(r, src2);
}

TEST(MemoryHelpers, GrowBufferAndZero) {
    TGrowBuffer b;
    void* p = b.Need(100);
    // A new block has 512 bytes to spare: 100 + 512 = 612. A request for 612 is then met by the
    // same block, and 613 grows it to 613 + 512 = 1125.
    EXPECT_EQ(b.Size, 612);
    EXPECT_EQ(b.Need(612), p);
    b.Need(613);
    EXPECT_EQ(b.Size, 1125);
    // The spare bytes on top of the largest Int32 do not fit in 32 bits; the request must throw
    // instead of wrapping to a small or negative size.
    EXPECT_THROW(b.Need(std::numeric_limits<Int32>::max()), EOutOfMemory);
    EXPECT_EQ(b.Data, nullptr); // left empty, not pointing at the freed block
    EXPECT_EQ(b.Size, 0);
    b.Free();

    lctest::BindPrimitives();
    std::vector<Byte> m(10, 0xAA);
    // The bytes before and after the cleared five show a write outside the range.
    ZeroMemoryIPP(m.data() + 2, 5);
    EXPECT_EQ(m, (std::vector<Byte>{0xAA, 0xAA, 0, 0, 0, 0, 0, 0xAA, 0xAA, 0xAA}));
    ZeroMemoryIPP(m.data(), 0);
    EXPECT_EQ(m[0], 0xAA);

    Int32 counter = 2;
    // The return value is the count after the decrement, so 0 marks the last release.
    EXPECT_EQ(AtomicDecrement(counter), 1);
    EXPECT_EQ(AtomicDecrement(counter), 0);
}

namespace {
// Notes each call's numbers and reads the text during the call, which shows that it is set before
// the handler runs.
struct TProgressSpy : TObject {
    std::vector<std::pair<Int32, Int32>> Calls;
    String Text;
    void OnProgress(TObject*, Int32 pos, Int32 total) {
        Calls.emplace_back(pos, total);
        Text = ThreadProgress().ProgressText;
    }
};
} // namespace

TEST(ProgressHelpers, HandlerPerThread) {
    TOwned<TProgressSpy> spy(New<TProgressSpy>());
    ThreadProgress().ProgressText = L"old";
    ThreadProgress().ProgressHandler = nullptr;
    ReportProgressText(nullptr, L"new", 1, 2);
    // Without a handler the text is not even stored.
    EXPECT_EQ(ThreadProgress().ProgressText, L"old");

    ThreadProgress().ProgressHandler = MakeMethod(spy.get(), &TProgressSpy::OnProgress);
    ReportProgressText(nullptr, L"Loading", 0, 20);
    ReportProgress(nullptr, 5, 20);
    EXPECT_EQ(spy->Calls, (std::vector<std::pair<Int32, Int32>>{{0, 20}, {5, 20}}));
    EXPECT_EQ(spy->Text, L"Loading");

    // Another thread has a record of its own, without a handler.
    std::thread([] {
        ReportProgressText(nullptr, L"worker", 1, 1);
        ReportProgress(nullptr, 1, 1);
    }).join();
    EXPECT_EQ(spy->Calls.size(), 2u);
    EXPECT_EQ(ThreadProgress().ProgressText, L"Loading");
    // The thread's record outlives spy, so the handler must be cleared before the object it points
    // to goes away.
    ThreadProgress().ProgressHandler = nullptr;
    DoneAllTools();
}

TEST(TextHelpers, Table) {
    String s = L"a,b,c";
    EXPECT_EQ(SplitFirstToken(s), L"a");
    EXPECT_EQ(s, L"b,c");
    s = L"abc";
    // Without a comma the whole string is the token and the rest is empty.
    EXPECT_EQ(SplitFirstToken(s), L"abc");
    EXPECT_EQ(s, L"");
    s = L",x";
    // A leading comma yields an empty token; only that one comma is removed.
    EXPECT_EQ(SplitFirstToken(s), L"");
    EXPECT_EQ(s, L"x");
    EXPECT_EQ(IndexOfString(L"on", OnOffNames), 1);
    // The comparison is case-sensitive.
    EXPECT_EQ(IndexOfString(L"On", OnOffNames), -1);
    EXPECT_EQ(IndexOfString(L"x", std::span<const String>()), -1);
    // Indices count from 0, with C as the first note.
    EXPECT_EQ(IndexOfString(L"A#", NoteNames), 10);
    std::ifstream f;
    EXPECT_FALSE(TryOpenTextFile(f, L"no such file.txt"));
    EXPECT_FALSE(f.is_open());
    const String dir = lctest::TempDir(L"alltools");
    const String name = dir + L"/list.txt";
    // The temporary stream closes at the end of the statement, so the line is on disk before the
    // file is opened for reading.
    std::ofstream(std::filesystem::path(name)) << "first line\n";
    ASSERT_TRUE(TryOpenTextFile(f, name));
    std::string line;
    std::getline(f, line);
    EXPECT_EQ(line, "first line");
    EXPECT_FALSE(TryOpenTextFile(f, dir + L"/missing.txt")); // a failed reopen leaves it closed
    EXPECT_FALSE(f.is_open());
#ifdef _WIN32
    // The note sign is missing from the usual Western code pages, so the name survives only if it
    // is opened as wide characters.
    const String wide = dir + L"/\u00e9t\u00e9 \u266a.txt";
    std::ofstream(std::filesystem::path(wide)) << "x\n";
    EXPECT_TRUE(TryOpenTextFile(f, wide));
#endif
}
