// portable
#include <gtest/gtest.h>

#include "QuickDispMetrics.h"

TEST(DispMetrics, SetPPIQuantisesWithTiesToEven) {
    struct Case {
        Int32 ppi;
        Single scale;
        Int32 effective;
    };
    // Up to scale 2 the steps are quarters: 108 / 96 is 4.5 quarters and goes to 4, 132 is 5.5 and
    // goes to 6. Above 2 they are halves: 216 is 4.5 halves and goes to 4, 264 is 5.5 and goes to
    // 6. The scale stays within 1 to 4.
    const Case cases[] = {{120, 1.25f, 120}, {108, 1, 96},  {132, 1.5f, 144}, {180, 2, 192}, {216, 2, 192},
                          {264, 3, 288},     {500, 4, 384}, {50, 1, 96},      {96, 1, 96},   {168, 1.75f, 168}};
    TOwned<TDispMetrics> m(New<TDispMetrics>());
    for (const Case& c : cases) {
        m->SetPPI(c.ppi, c.ppi);
        EXPECT_EQ(m->Scale, c.scale) << c.ppi;
        EXPECT_EQ(m->PPI, c.effective) << c.ppi;
        EXPECT_EQ(m->InvScale, 1 / c.scale) << c.ppi;
        EXPECT_EQ(m->TruePPI, c.ppi);
    }
    m->SetPPI(120, 120);
    EXPECT_EQ(m->IntScale, 1);
    EXPECT_EQ(m->LineWidth, 1);
    EXPECT_EQ(m->FineLineWidth, 1);
    EXPECT_EQ(TrueTwoPixels, 2); // 2 × 1.25
    // The first argument drives Scale, the second TrueScale; TrueTwoPixels follows the second, 2 ×
    // 1.5 here.
    m->SetPPI(96, 144);
    EXPECT_EQ(m->TrueScale, 1.5f);
    EXPECT_EQ(TrueTwoPixels, 3);
}

TEST(DispMetrics, LineWidthsFollowTheFlags) {
    TOwned<TDispMetrics> m(New<TDispMetrics>());
    PPIFlags = 0;
    m->SetPPI(288, 288);
    EXPECT_EQ(m->LineScale, 1.5f);
    EXPECT_EQ(m->LineWidth, 1);
    EXPECT_EQ(m->FineLineWidth, 1);
    EXPECT_EQ(m->HalfLineScale, 1);
    PPIFlags = 1;
    // The same PPI is set again because SetPPI reads PPIFlags as it runs: with 0 the LineScale is
    // half of 3, with 1 it is the full 3.
    m->SetPPI(288, 288);
    EXPECT_EQ(m->LineScale, 3);
    EXPECT_EQ(m->LineWidth, 3);
    EXPECT_EQ(m->LineWidthF, 3);
    EXPECT_EQ(m->FineLineWidth, 1); // 1.65
    EXPECT_EQ(m->HalfLineScale, 1.5f);
    EXPECT_EQ(m->IntScale, 3);
    m->SetPPI(96, 96);
    EXPECT_EQ(m->LineScale, 1);
}

TEST(DispMetrics, ScalingFunctions) {
    TOwned<TDispMetrics> m(New<TDispMetrics>());
    m->SetPPI(120, 120);
    EXPECT_EQ(m->ScaleInt(10), 12); // 12.5 rounds down
    // -1.25 goes down to -2: this is a floor, not a cut towards zero.
    EXPECT_EQ(m->ScaleInt(-1), -2);
    EXPECT_EQ(m->ScaleF(10), 12.5f);
    EXPECT_EQ(m->InvScaleF(10), 8);
    m->SetPPI(168, 96);
    // 1 × 1.75 floors to 1, and 4 × 1.75 is exactly 7.
    EXPECT_EQ(m->ScaleInt(1), 1);
    EXPECT_EQ(m->ScaleInt(4), 7);
    EXPECT_EQ(m->TrueScaleInt(7.9f), 7);
    EXPECT_EQ(m->TrueScaleInt2(7.9f), 7);
    EXPECT_EQ(m->TrueScaleF(3), 3);
    // Just below a whole number still counts as that number.
    EXPECT_EQ(FloorDM(3.0 - 1e-9), 3);
    EXPECT_EQ(FloorDM(2.9999), 2);
}

TEST(DispMetrics, GlobalInstances) {
    InitQuickDispMetrics();
    TDispMetrics* main = MainDispMetrics;
    ASSERT_NE(main, nullptr);
    InitQuickDispMetrics(); // safe to call again
    EXPECT_EQ(MainDispMetrics, main);
    for (TDispMetrics* m : {DefaultDispMetrics, MainDispMetrics, PopupDispMetrics, ToolbarDispMetrics, RoundedDispMetrics})
        EXPECT_EQ(m->PPI, 96);
    DoneQuickDispMetrics();
    EXPECT_EQ(MainDispMetrics, nullptr);
}
