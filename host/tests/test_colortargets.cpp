// portable
#include <gtest/gtest.h>

#include "ColorTargets.h"

TEST(ColorTargets, SelectorValuesMapToSlotsAndItemsSkipTitles) {
    struct Case {
        Int32 value, slot;
        const wchar_t* item;
    };
    for (const Case& c : {Case{0, 0, L"Background"}, Case{12, 12, L"Waveform"}, Case{23, 23, L"Meter gradient color +6dB"},
                          Case{24, 26, L"Vectorscope ruler"}, Case{25, 27, L"Lissajou"}, Case{26, 24, L"Glowing lights"},
                          Case{27, 25, L"Glass effect"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ColorTargetSlot(c.value), c.slot);
        EXPECT_EQ(ColorTargetSelectorValue(c.slot), c.value);
        // The value counts the items that are not section titles.
        Int32 v = -1;
        const wchar_t* found = nullptr;
        for (Int32 i = 0; i < ColorTargetItemCount && !found; ++i)
            if (ColorTargetItems[i][0] != L'-' && ++v == c.value) found = ColorTargetItems[i];
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found, c.item);
    }
    EXPECT_STREQ(ColorTargetItems[ColorTargetBreakItem], L"-Spectrum");
}

TEST(ColorTargets, DefaultPaletteRunsFromTransparentBlackToOpaqueWhite) {
    TColorTargets t;
    SetDefaultColorTargets(t);
    ComputeTargetColors(t);
    TPixel p[257];
    BuildSpectrumPalette(t, p);
    EXPECT_EQ(p[0], 0x00000000u);
    EXPECT_EQ(p[256], 0xFFFFFFFFu);
    // Each quarter starts at its spectrum colour and moves toward the next.
    for (Int32 k = 0; k < 4; ++k) EXPECT_EQ(p[64 * k], t[13 + k].Color) << k;
    // Halfway between colour 1 (transparent black) and colour 2 every byte is half of colour 2's.
    for (Int32 b = 0; b < 4; ++b) EXPECT_EQ((p[32] >> (8 * b)) & 0xFF, ((t[14].Color >> (8 * b)) & 0xFF) / 2) << b;
}

TEST(ColorTargets, GradientTargetsFollowTheObjectOpacityOthersTheColourOpacity) {
    TColorTargets t;
    SetDefaultColorTargets(t);
    t[20].ObjectOpacity = 128; // meter gradient -6dB
    t[20].ColorOpacity = 256;
    t[0] = {256, 128, 0, 256, 0, 0}; // background: white at half colour opacity
    ComputeTargetColors(t);
    EXPECT_EQ(t[20].Color >> 24, 127u);
    EXPECT_EQ(t[0].Color, 0x7F7F7F7Fu);
    // The colour-opacity knob shows only where the colour opacity counts.
    for (Int32 s = 0; s < ColorTargetCount; ++s) {
        SCOPED_TRACE(s);
        const bool hidden = (s >= 3 && s <= 6) || (s >= 13 && s <= 17) || (s >= 19 && s <= 23);
        EXPECT_EQ(TargetShowsColorOpacity(s), !hidden);
    }
    // Hue 0 is red, which a computed colour holds in its third byte.
    EXPECT_EQ(ComputeTargetColor(256, 0, 128, 256), 0xFFFF0000u);
}

TEST(ColorTargets, APickedColourSetsHueLightnessSaturationAndKeepsTheOpacities) {
    TColorTargetRec t{77, 99, 0, 0, 0, 0};
    SetTargetFromColor(t, TColor(0x0000FF)); // pure red, red in the low byte
    EXPECT_EQ(t.ObjectOpacity, 77);
    EXPECT_EQ(t.ColorOpacity, 99);
    EXPECT_EQ(t.Hue, 0);
    EXPECT_EQ(t.Lightness, 128);
    EXPECT_EQ(t.Saturation, 256);
    SetTargetFromColor(t, TColor(0xFF0000)); // pure blue
    EXPECT_EQ(t.Hue, Round(2.0 / 3 * 256));
}
