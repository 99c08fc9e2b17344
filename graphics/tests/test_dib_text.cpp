// Text through the font cache: what the bitmap hands the font object and what it
// makes of the answer, with a font object that records the request.
#include <gtest/gtest.h>

#include "DIB.h"
#include "QuickFont.h"

namespace {

// The request record is packed: read its fields by value, never by reference.
template <class T> T Get(T v) { return v; }

// Fills its box with the colour and reports a fixed extent when measuring.
struct TBoxFont : IFontCacheFont {
    TQFTextRequest Last{};
    String Text;
    int Calls = 0;
    void Release() override {}
    std::int32_t Reserved1() override { return 0; }
    std::int32_t Reserved2() override { return 0; }
    void RenderText(TQFTextRequest* r) override {
        // Copied before the measuring branch moves the box, so Last keeps the request as it
        // arrived.
        Last = *r;
        Text = r->Text;
        ++Calls;
        if (r->Flags & 0x300000) {
            r->Left += 1;
            // Right and Bottom build on the shifted corner: a request at 5, 7 comes back as 6, 9,
            // 16, 14.
            r->Top += 2;
            r->Right = r->Left + 10;
            r->Bottom = r->Top + 5;
            return;
        }
        // Target is the clip's top left pixel, so the limits 0 and ClipHeight keep writes inside
        // the clip even when the box reaches beyond it.
        for (int y = std::max(0, int(r->Top)); y < std::min(r->ClipHeight, int(r->Bottom)); ++y)
            for (int x = std::max(0, int(r->Left)); x < std::min(r->ClipWidth, int(r->Right)); ++x)
                std::memcpy(static_cast<Byte*>(r->Target) + y * r->Stride + x * 4, &r->Color, 4);
    }
    void GetMetrics(TQFMetrics* m) override { *m = TQFMetrics{}; }
};

struct TextFixture : testing::Test {
    TBoxFont Fake;
    TQuickFont* Font = nullptr;
    TOwned<TDIB> Dib{New<TDIB>(40, 30, 32, true)};
    void SetUp() override {
        Font = New<TQuickFont>();
        Font->Font = &Fake;
        Font->Stale = false;
        // A non-zero offset makes the vertical shift visible in the expected values.
        Font->YOffset = 3;
        Dib->FillRect(TRect{0, 0, 40, 30}, 0, 256);
    }
    void TearDown() override {
        // The fake is a member of the fixture, so it is detached before the font is freed.
        Font->Font = nullptr;
        Font->Free();
    }
};

} // namespace

TEST_F(TextFixture, RequestIsRelativeToTheClipArea) {
    Dib->SetClipRect(TRect{5, 4, 35, 24}, 0);
    Double box[4] = {10, 8, 20, 12};
    Dib->TextOutQF(Font, L"Hello", box, 0x2, 0xFF112233, 200);
    ASSERT_EQ(Fake.Calls, 1);
    EXPECT_EQ(Get(Fake.Last.Target), Dib->PixelAddress(5, 4));
    EXPECT_EQ(Get(Fake.Last.Stride), Dib->Stride());
    EXPECT_EQ(Get(Fake.Last.ClipWidth), 30);
    EXPECT_EQ(Get(Fake.Last.ClipHeight), 20);
    EXPECT_DOUBLE_EQ(Get(Fake.Last.Left), 5);
    EXPECT_DOUBLE_EQ(Get(Fake.Last.Top), 7); // 8 - (4 - YOffset 3): the offset moves text down
    EXPECT_DOUBLE_EQ(Get(Fake.Last.Right), 15);
    EXPECT_EQ(Get(Fake.Last.Color), 0xFF112233u);
    EXPECT_EQ(Get(Fake.Last.Opacity), 200);
    EXPECT_EQ(Get(Fake.Last.Flags), 0x2u);
    EXPECT_EQ(Fake.Text, L"Hello");
    EXPECT_DOUBLE_EQ(Get(Fake.Last.MaxXSpacing), Font->MaxXSpacing);
    // Request position 5, 7 plus the clip corner 5, 4 is bitmap pixel 10, 11, the first one the
    // fake fills.
    EXPECT_EQ(Dib->ReadPixel(10, 11), 0xFF112233u);
    Dib->TextOutQF(Font, L"x", box, 0, 0xFF112233, 0); // opacity 0 draws nothing
    EXPECT_EQ(Fake.Calls, 1);
}

TEST_F(TextFixture, MeasuringLeavesPixelsAndReturnsLogicalExtent) {
    Dib->SetClipRect(TRect{5, 4, 35, 24}, 0);
    Double box[4] = {10, 8, 20, 12};
    // Opacity 0 stops drawing but not measuring.
    Dib->TextOutQF(Font, L"Hi", box, 0x100000, 0xFFFFFFFF, 0);
    EXPECT_DOUBLE_EQ(box[0], 11);
    // The request's top is 7, the fake makes it 9, and undoing the shift of 4 - 3 gives 10.
    EXPECT_DOUBLE_EQ(box[1], 10);
    EXPECT_DOUBLE_EQ(box[2], 21);
    EXPECT_DOUBLE_EQ(box[3], 15);
    for (Int32 y = 0; y < 30; ++y)
        for (Int32 x = 0; x < 40; ++x) ASSERT_EQ(Dib->ReadPixel(x, y), 0u);
    Double top[4] = {10, 8, 20, 12};
    Dib->TextOutQF(Font, L"Hi", top, 0x200000, 0xFFFFFFFF, 0); // from the clip's top
    // Here the clip's top of 4 is added back without taking off the YOffset of 3: 7 + 2 + 4 = 13,
    // against 10 with 0x100000.
    EXPECT_DOUBLE_EQ(top[1], 8 - 1 + 2 + 4);
    TRect r{10, 8, 20, 12};
    Dib->TextRectQF(Font, L"Hi", r, 0x100000, 0xFFFFFFFF, 256);
    EXPECT_EQ(r, (TRect{11, 10, 21, 15}));
}

TEST_F(TextFixture, ClipToBoxRestoresTheClip) {
    Dib->SetClipRect(TRect{0, 0, 20, 20}, 0);
    // This box misses the 20 x 20 clip entirely, so the intersection is empty and the font is not
    // called, yet the old clip must still be in place afterwards.
    Double outside[4] = {25, 25, 30, 30};
    Dib->TextOutQF(Font, L"x", outside, 0x40000, 0xFFFFFFFF, 256);
    EXPECT_EQ(Fake.Calls, 0);
    EXPECT_EQ(Dib->GetClipRect(), (TRect{0, 0, 20, 20}));
    Double measured[4] = {25, 25, 30, 30};
    Dib->TextOutQF(Font, L"x", measured, 0x40000 | 0x100000, 0xFFFFFFFF, 256);
    // Measuring against an empty intersection reports a right edge of 0 instead of leaving the
    // caller's 30.
    EXPECT_DOUBLE_EQ(measured[2], 0);
    // Edges are rounded to whole pixels, halves to even: 2.4 gives 2, 2.6 gives 3, 8.5 gives 8 and
    // 9.5 gives 10.
    Double inside[4] = {2.4, 2.6, 8.5, 9.5};
    Dib->TextOutQF(Font, L"x", inside, 0x40000, 0xFFFFFFFF, 256);
    EXPECT_EQ(Get(Fake.Last.ClipWidth), 6);  // 2 .. 8
    EXPECT_EQ(Get(Fake.Last.ClipHeight), 7); // 3 .. 10
    EXPECT_EQ(Dib->GetClipRect(), (TRect{0, 0, 20, 20}));
}

TEST_F(TextFixture, WithoutAFontObjectNothingIsDrawn) {
    Font->Font = nullptr;
    Font->Stale = false;
    Double box[4] = {1, 1, 5, 5};
    Dib->TextOutQF(Font, L"x", box, 0x100000, 0xFFFFFFFF, 256);
    // With no font object the measured right edge is cleared, so the caller does not take its own
    // box for an extent.
    EXPECT_DOUBLE_EQ(box[2], 0);
    Dib->TextOutQF(nullptr, L"x", box, 0, 0xFFFFFFFF, 256);
    TOwned<TDIB> rgb(New<TDIB>(10, 10, 24, true));
    // The fake is put back so that the 24-bit depth alone can explain why no call arrives; the
    // final count covers the earlier calls too.
    Font->Font = &Fake;
    Double b2[4] = {1, 1, 5, 5};
    rgb->TextOutQF(Font, L"x", b2, 0, 0xFFFFFFFF, 256); // glyphs are 32-bit only
    EXPECT_EQ(Fake.Calls, 0);
}
