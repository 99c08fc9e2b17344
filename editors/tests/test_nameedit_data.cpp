// portable: the name dialog's icon table, palette, recent lists and presets
// lines.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "AllTools.h"
#include "NameEditData.h"

TEST(NameEditData, IconTableHasItsSectionsAndDistinctCodes) {
    int icons = 0, columns = 0, inner = 0;
    std::set<Int32> codes;
    for (const TMixerIcon& m : MixerIcons) {
        // A null name ends the test here, before strlen and the first-character checks would read
        // through it.
        ASSERT_NE(m.Name, nullptr);
        ASSERT_GT(std::strlen(m.Name), 0u);
        // Negative codes mark headings: -1 starts a column, -2 divides one. Many rows share them,
        // so they are counted apart and skipped before the range and uniqueness checks.
        if (m.Code == -1 || m.Code == -2) {
            EXPECT_EQ(m.Name[0], '-') << m.Name;
            (m.Code == -1 ? columns : inner)++;
            continue;
        }
        ++icons;
        EXPECT_GE(m.Code, 0);
        EXPECT_LE(m.Code, 239);
        EXPECT_NE(m.Name[0], '-');
        EXPECT_TRUE(codes.insert(m.Code).second) << m.Code;
    }
    EXPECT_EQ(icons, 131);
    EXPECT_EQ(columns, 13);
    EXPECT_EQ(inner, 3);
    EXPECT_EQ(MixerIcons[0].Code, -1); // the first row starts the first column
    // The std::string makes this compare the characters and not two pointers.
    EXPECT_EQ(FindMixerIcon(0)->Name, std::string("No icon"));
    // Headings carry -1 in the table, yet a lookup must not return one as an icon.
    EXPECT_EQ(FindMixerIcon(-1), nullptr);
    EXPECT_EQ(FindMixerIcon(1), nullptr); // a code no row has
}

TEST(NameEditData, PaletteRunsThroughLightnessAndSaturationPerHueColumn) {
    struct Case {
        Int32 J;
        Single H, L, S;
    };
    // A hue column holds 25 colours: J / 25 picks the hue, and within the column each run of five
    // keeps its lightness while saturation falls. Index 524 is column 20, last row: 0.2428571 +
    // 20/21 is about 1.1952, which wraps to 0.1952.
    const Case cases[] = {
        {0, 0.2428571f, 0.45f, 0.4f},
        {4, 0.2428571f, 0.45f, 0.075f},
        {20, 0.2428571f, 0.25f, 0.4f},
        {25, 0.2904762f, 0.45f, 0.4f},     // the next hue column
        {524, 0.1952381f, 0.25f, 0.075f}, // the last column wraps the hue past 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.J);
        Single h, l, s;
        ColorToHLS(NameColorPaletteColor(c.J), h, l, s);
        // The colour went through whole-number channels, so the values read back are only close.
        // Hue and saturation get wider margins because rounding shifts them more in dull colours.
        EXPECT_NEAR(l, c.L, 0.004);
        EXPECT_NEAR(s, c.S, 0.02);
        EXPECT_NEAR(h, c.H, 0.01);
    }
    std::set<Cardinal> all;
    // The mask leaves just the 24 colour bits, so a difference in the top byte does not count as
    // another colour.
    for (Int32 j = 0; j < PaletteColorCount; ++j) all.insert(NameColorPaletteColor(j) & 0xFFFFFF);
    EXPECT_GT(all.size(), 500u);
}

TEST(NameEditData, RecentEntriesMoveToTheFrontWithoutDuplicates) {
    Cardinal list[RecentCount] = {};
    for (Cardinal c = 1; c <= 10; ++c) PushRecentColor(list, c);
    EXPECT_EQ(list[0], 10u);
    EXPECT_EQ(list[9], 1u);
    PushRecentColor(list, 4); // already there: to the front, no copy
    // 4 stood at index 6: the six entries before it each move down one, while 3, 2 and 1 stay put.
    const Cardinal moved[RecentCount] = {4, 10, 9, 8, 7, 6, 5, 3, 2, 1};
    for (int i = 0; i < RecentCount; ++i) EXPECT_EQ(list[i], moved[i]) << i;
    PushRecentColor(list, 11); // an eleventh pushes out the oldest
    EXPECT_EQ(list[0], 11u);
    EXPECT_EQ(list[9], 2u);

    TNameColor names[RecentCount];
    PushRecentName(names, {L"Kick", 5, 15});
    PushRecentName(names, {L"Snare", 5, 17});
    PushRecentName(names, {L"Kick", 6, 15}); // another colour: a new entry
    // This entry matches the oldest of three, so it moves up from index 2 and the fourth slot
    // stays empty.
    PushRecentName(names, {L"Kick", 5, 15});
    EXPECT_EQ(names[0].Name, L"Kick");
    EXPECT_EQ(names[0].Color, 5u);
    EXPECT_EQ(names[1].Color, 6u);
    EXPECT_EQ(names[2].Name, L"Snare");
    EXPECT_TRUE(names[3].Name.empty());
}

TEST(NameEditData, PresetLinesReadNonNumbersAsZero) {
    struct Case {
        const wchar_t* Line;
        const wchar_t* Name;
        Cardinal Color;
        Int32 Icon;
    };
    // A colour may be decimal or hexadecimal after a dollar sign, so $FF00 reads as 65280. A
    // missing field gives 0, and so does a number too large to hold, without disturbing the icon
    // field after it.
    const Case cases[] = {
        {L"Lead vocal,16711680,42", L"Lead vocal", 16711680, 42},
        {L"Bass,$FF00,7", L"Bass", 0xFF00, 7},
        {L"Odd, red ,x", L"Odd", 0, 0},
        {L"Name only", L"Name only", 0, 0},
        {L",12", L"", 12, 0},
        {L"Big,99999999999999999999,1", L"Big", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        const TNameColor n = ParsePresetLine(c.Line);
        EXPECT_EQ(n.Name, c.Name);
        EXPECT_EQ(n.Color, c.Color);
        EXPECT_EQ(n.Icon, c.Icon);
    }
    // A line of any length.
    const TNameColor longLine = ParsePresetLine(String(100000, L'a') + L",1,2");
    EXPECT_EQ(longLine.Name.size(), 100000u);
    EXPECT_EQ(longLine.Icon, 2);
}
