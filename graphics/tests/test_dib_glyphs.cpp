// Text drawn into a bitmap by the font-cache library itself: structure only
// (where ink lands and that it stays premultiplied), not exact glyph pixels.
#include <gtest/gtest.h>

#include "DIB.h"
#include "FontUnits.h"
#include "Forms.h"
#include "HNLibrary.h"
#include "QuickFont.h"
#include "QuickFont_Util.h"
#include "VistaUtil.h"

namespace {
// Initialising this namespace-scope pointer registers the environment before main runs, so gtest
// sets it up ahead of the first test; gtest then owns and deletes the object.
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new lctest::TFontUnitsEnvironment);

struct TInk {
    // The edges start inverted so that the first inked pixel sets all four. Right and Bottom are
    // exclusive, and with no ink Count stays 0.
    Int32 Count = 0, Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
    bool Premultiplied = true;
};
TInk Ink(TDIB* d) {
    TInk k;
    for (Int32 y = 0; y < d->GetHeight(); ++y)
        for (Int32 x = 0; x < d->GetWidth(); ++x) {
            const Byte* p = d->PixelAddress(x, y);
            // Tested before transparent pixels are skipped, so colour left under zero alpha also
            // counts as not premultiplied.
            if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3]) k.Premultiplied = false;
            if (!p[3]) continue;
            ++k.Count;
            k.Left = std::min(k.Left, x), k.Top = std::min(k.Top, y);
            k.Right = std::max(k.Right, x + 1), k.Bottom = std::max(k.Bottom, y + 1);
        }
    return k;
}
} // namespace

TEST(DIBGlyphs, TextLandsInsideItsMeasuredBoxAndTheClip) {
    TOwned<TQuickFont> f(New<TQuickFont>());
    f->SetName(L"P_Normal");
    TOwned<TDIB> d(New<TDIB>(120, 40, 32, true));
    d->FillRect(TRect{0, 0, 120, 40}, 0, 256);
    Double box[4] = {10, 8, 110, 36};
    Double measured[4] = {10, 8, 110, 36};
    // Flag 0x100000 writes the extent back into the array and draws nothing, so the drawing call
    // below needs its own untouched box.
    d->TextOutQF(f.get(), L"Hg Wave", measured, 0x100000, 0xFFFFFFFF, 256);
    EXPECT_EQ(Ink(d.get()).Count, 0);
    ASSERT_GT(measured[2], measured[0]);
    ASSERT_GT(measured[3], measured[1]);
    d->TextOutQF(f.get(), L"Hg Wave", box, 0, 0xFFFFFFFF, 256);
    const TInk all = Ink(d.get());
    ASSERT_GT(all.Count, 20);
    EXPECT_TRUE(all.Premultiplied);
    // Ink may spill one pixel left of the box's 10 and two past the measured right edge.
    EXPECT_GE(all.Left, 9);
    EXPECT_LE(all.Right, Round(measured[2]) + 2);
    // Clipped to a box: nothing outside it, and the clip is back afterwards.
    TOwned<TDIB> c(New<TDIB>(120, 40, 32, true));
    c->FillRect(TRect{0, 0, 120, 40}, 0, 256);
    Double half[4] = {10, 8, 30, 36};
    c->TextOutQF(f.get(), L"Hg Wave", half, 0x40000, 0xFFFFFFFF, 256);
    const TInk part = Ink(c.get());
    EXPECT_GT(part.Count, 0);
    EXPECT_GE(part.Left, 10);
    EXPECT_LE(part.Right, 30);
    EXPECT_EQ(c->GetClipRect(), (TRect{0, 0, 120, 40}));
}
