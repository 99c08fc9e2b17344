// portable: the visualisation window's margins, rectangles, lanes, blur
// region and level mapping at the three common display scales.
#include "SynthOSDLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Display metrics at a given resolution for one scope. It owns M and frees it at the end, so keep
// it a local and do not copy it: each copy would free the same object.
struct TScaled {
    TDispMetrics* M;
    explicit TScaled(Int32 Ppi) : M(New<TDispMetrics>()) { M->SetPPI(Ppi, Ppi); }
    ~TScaled() { M->Free(); }
    Int32 S(Int32 n) const { return M->ScaleInt(n); }
};

constexpr Int32 kPpis[] = {96, 144, 192};

// The margin is taken as given and not scaled here, so callers pass it already scaled for their
// resolution.
TOSDLayoutInput Input(Int32 W, Int32 H, Int32 Margin, Int32 Mode = vmOscilloscope) {
    TOSDLayoutInput in;
    in.Width = W;
    in.Height = H;
    in.Margin = Margin;
    in.ViewMode = Mode;
    return in;
}

} // namespace

TEST(SynthOSDLayout, InnerMarginsGrowWithTheShorterSide) {
    for (Int32 ppi : kPpis) {
        SCOPED_TRACE("ppi " + std::to_string(ppi));
        TScaled d(ppi);
        const TDispMetrics& m = *d.M;
        // The smallest side is scaled, but the growth step stays at 50 real pixels at every
        // resolution. The margin is 8 plus one for each full 50 pixels above lo, held at 14, and
        // is scaled last.
        const Int32 lo = d.S(41);
        EXPECT_EQ(OSDInnerMargin(lo, lo, false, true, m), d.S(8));
        EXPECT_EQ(OSDInnerMargin(lo + 49, 1000, false, true, m), d.S(8));
        EXPECT_EQ(OSDInnerMargin(lo + 50, 1000, false, true, m), d.S(9));
        // The height is the shorter side here, the width in the cases before it: 299 / 50 gives 5
        // full steps, so 8 + 5 = 13.
        EXPECT_EQ(OSDInnerMargin(1000, lo + 299, false, true, m), d.S(13));
        EXPECT_EQ(OSDInnerMargin(lo + 300, lo + 300, false, true, m), d.S(14));
        EXPECT_EQ(OSDInnerMargin(4000, 4000, false, true, m), d.S(14));
        // The mini view has a fixed margin of 7, whatever the size.
        EXPECT_EQ(OSDInnerMargin(lo, lo, true, true, m), d.S(7));
        EXPECT_EQ(OSDInnerMargin(4000, 4000, true, true, m), d.S(7));
        // Without an instance the margins stay unscaled.
        EXPECT_EQ(OSDInnerMargin(lo, lo, false, false, m), 8);
        EXPECT_EQ(OSDInnerMargin(4000, 4000, true, false, m), 7);
    }
    TScaled d(96);
    // Plain numbers at 96 dpi, so a mistake in the scaling that the expectations above share would
    // still show.
    EXPECT_EQ(OSDInnerMargin(41, 41, false, true, *d.M), 8);
    EXPECT_EQ(OSDInnerMargin(341, 341, false, true, *d.M), 14);
}

TEST(SynthOSDLayout, WindowMarginsMakeRoomForReflectionOrBevel) {
    EXPECT_EQ(OSDWindowMargins(600, 64, 0), MakeRect(0, 0, 0, 100));
    EXPECT_EQ(OSDWindowMargins(150, 64, 0), MakeRect(0, 0, 0, 50));
    // A third of one row rounds down to nothing, so the margin is empty and not negative.
    EXPECT_EQ(OSDWindowMargins(1, 64, 0), MakeRect(0, 0, 0, 0));
    EXPECT_EQ(OSDWindowMargins(600, 0, 3), MakeRect(3, 3, 3, 3));
    EXPECT_EQ(OSDWindowMargins(600, 0, 0), MakeRect(0, 0, 0, 0));
}

TEST(SynthOSDLayout, DefaultWindowPerView) {
    // 301 x 125 at 96 dpi: margin 9, so the border band is 6 wide.
    struct Case {
        Int32 Mode;
        bool Background;
        // With a background each view is inset differently. The spectrum fills the frame, the
        // meter lies 4 pixels inside it horizontally and 6 vertically, the oscilloscope gives up
        // one column on each side and the vectorscope takes everything. Without a background the
        // views tested use the whole window.
        TRect View;
    } cases[] = {
        {vmOscilloscope, true, {1, 0, 300, 125}},   {vmSpectrum, true, {6, 6, 295, 119}},
        {vmMeter, true, {10, 12, 291, 113}},        {vmVectorscope, true, {0, 0, 301, 125}},
        {vmOscilloscope, false, {0, 0, 301, 125}}, {vmMeter, false, {0, 0, 301, 125}},
    };
    TScaled d(96);
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.Mode) + (c.Background ? " with background" : " bare"));
        TOSDLayoutInput in = Input(301, 125, 9, c.Mode);
        in.Background = c.Background;
        const TOSDLayout o = OSDLayout(in, *d.M);
        EXPECT_EQ(o.View, c.View);
        EXPECT_EQ(o.Inner, MakeRect(0, 0, 301, 125));
        EXPECT_EQ(o.Frame, MakeRect(6, 6, 295, 119));
        // Margin 9 + 10 - 3 = 16; the blur corner below is its diameter plus one, 33.
        EXPECT_EQ(o.Radius, 16);
        EXPECT_EQ(o.HintRect, MakeRect(10, 10, 288, 114));
        EXPECT_EQ(o.LabelHeight, 10); // lower than 150: one line less
        EXPECT_EQ(o.HasHintBand, c.Background);
        EXPECT_EQ(o.BlurCorner, c.Background ? 33 : -1);
        // The band's edges and the blur rectangle count only when there is a background, so they
        // are not checked for the bare window. The band runs 2 pixels inside the frame, 6 + 2 to
        // 295 - 2.
        if (c.Background) {
            EXPECT_EQ(o.HintBandLeft, 8);
            EXPECT_EQ(o.HintBandRight, 293);
            EXPECT_EQ(o.BlurRect, o.Inner);
        }
    }
}

TEST(SynthOSDLayout, BevelGrowsTheStaticLayer) {
    TScaled d(96);
    // The vectorscope is used because its view equals the inner rectangle, which makes the shift
    // by the bevel easy to see. The layer grows by twice the bevel, 301 + 4 by 125 + 4, and the
    // rectangles move by 2 without changing size.
    TOSDLayoutInput in = Input(301, 125, 9, vmVectorscope);
    in.BevelWidth = 2;
    const TOSDLayout o = OSDLayout(in, *d.M);
    EXPECT_EQ(o.BackWidth, 305);
    EXPECT_EQ(o.BackHeight, 129);
    EXPECT_EQ(o.Inner, MakeRect(2, 2, 303, 127));
    EXPECT_EQ(o.View, o.Inner);
    EXPECT_EQ(o.Frame, MakeRect(8, 8, 297, 121));
}

TEST(SynthOSDLayout, LabelsShrinkInLowViewsAndTheMeter) {
    for (Int32 ppi : kPpis) {
        SCOPED_TRACE("ppi " + std::to_string(ppi));
        TScaled d(ppi);
        // One pixel above the limit, while the low case below uses one pixel under it; a height of
        // exactly the limit is not pinned down.
        const Int32 tall = d.S(150) + 1;
        EXPECT_EQ(OSDLayout(Input(500, tall, d.S(14), vmVectorscope), *d.M).LabelHeight, d.S(11));
        EXPECT_EQ(OSDLayout(Input(500, tall, d.S(14), vmMeter), *d.M).LabelHeight, d.S(11) - d.M->LineWidth);
        EXPECT_EQ(OSDLayout(Input(500, d.S(150) - 1, d.S(14), vmVectorscope), *d.M).LabelHeight,
                  d.S(11) - d.M->LineWidth);
    }
}

TEST(SynthOSDLayout, OscilloscopeLanes) {
    // At 1000 each lane is a quarter of the height from the centre, and smaller values scale that
    // down: 200 / 4 x 20 / 1000 = 1 row. A value of 1 gives less than one row and leaves both
    // lanes on the centre, as -1 does.
    struct Case {
        Int32 OSep, Lane0, Lane1;
    } cases[] = {
        {-1, 100, 100}, {0, 100, 100}, {1000, 50, 150}, {500, 75, 125}, {1, 100, 100}, {20, 99, 101},
    };
    for (Int32 ppi : kPpis) {
        TScaled d(ppi);
        for (const Case& c : cases) {
            SCOPED_TRACE("ppi " + std::to_string(ppi) + " osep " + std::to_string(c.OSep));
            // The size stays unscaled while the margin varies, so equal results at every
            // resolution show that the lanes do not depend on the margin.
            TOSDLayoutInput in = Input(300, 200, d.S(14));
            in.OSep = c.OSep;
            const TOSDLayout o = OSDLayout(in, *d.M);
            EXPECT_EQ(o.LaneY[0], c.Lane0);
            EXPECT_EQ(o.LaneY[1], c.Lane1);
        }
    }
    // Lanes sit on the view, which a bevel moves.
    TScaled d(96);
    TOSDLayoutInput in = Input(300, 200, 14);
    in.BevelWidth = 3;
    in.OSep = 1000;
    const TOSDLayout o = OSDLayout(in, *d.M);
    EXPECT_EQ(o.LaneY[0], 53);
    EXPECT_EQ(o.LaneY[1], 153);
}

TEST(SynthOSDLayout, CornerRadiusAndBlurRegion) {
    for (Int32 ppi : kPpis) {
        SCOPED_TRACE("ppi " + std::to_string(ppi));
        TScaled d(ppi);
        const Int32 t = d.S(9);

        // No corner: square frame and a plain rectangle for the blur.
        TOSDLayoutInput in = Input(d.S(301), d.S(125), t);
        in.CornerScale = 0;
        TOSDLayout o = OSDLayout(in, *d.M);
        EXPECT_EQ(o.Radius, 0);
        EXPECT_EQ(o.BlurCorner, 1);
        // The flags are, in order: blur option, opaque border, animating, loading. The border is
        // opaque here, yet the square region keeps the full rectangle.
        TOSDBlurInput bi{o.BlurRect, o.BlurCorner, true, true, false, false};
        TOSDBlurRegion r = OSDBlurRegion(bi);
        EXPECT_TRUE(r.Enabled);
        EXPECT_FALSE(r.Rounded);
        EXPECT_EQ(r.Rect, MakeRect(0, 0, d.S(301), d.S(125)));

        // A huge corner is held to a quarter of the shorter side.
        in.CornerScale = 2;
        // First the height and then the width is the shorter side, so a cap that looked at just
        // one of them would fail.
        in.Width = d.S(41) + 40;
        in.Height = d.S(41);
        o = OSDLayout(in, *d.M);
        EXPECT_EQ(o.Radius, d.S(41) / 4);
        in.Width = d.S(41);
        in.Height = d.S(41) + 40;
        EXPECT_EQ(OSDLayout(in, *d.M).Radius, d.S(41) / 4);

        // The default corner at the default size is not capped.
        in = Input(d.S(301), d.S(125), t);
        o = OSDLayout(in, *d.M);
        EXPECT_EQ(o.Radius, t + d.S(10) - d.S(3));
        EXPECT_EQ(o.BlurCorner, 2 * o.Radius + 1);
    }
}

TEST(SynthOSDLayout, BlurRegionArguments) {
    const TRect rc = MakeRect(0, 0, 301, 125);
    struct Case {
        const char* Name;
        TOSDBlurInput In;
        TOSDBlurRegion Out;
    } cases[] = {
        {"rounded, translucent border", {rc, 33, true, false, false, false}, {true, true, {0, 0, 302, 126}, 33}},
        {"rounded, opaque border", {rc, 33, true, true, false, false}, {true, true, {2, 2, 300, 124}, 29}},
        {"tiny corner, opaque border", {rc, 3, true, true, false, false}, {true, true, {2, 2, 300, 124}, 0}},
        {"square", {rc, 1, true, true, false, false}, {true, false, rc, 0}},
        {"no frame rendered", {rc, -1, true, false, false, false}, {}},
        {"blur option off", {rc, 33, false, false, false, false}, {}},
        {"animating", {rc, 33, true, false, true, false}, {}},
        {"loading", {rc, 33, true, false, false, true}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TOSDBlurRegion r = OSDBlurRegion(c.In);
        EXPECT_EQ(r.Enabled, c.Out.Enabled);
        EXPECT_EQ(r.Rounded, c.Out.Rounded);
        // When the blur is off the rectangle and diameter carry no meaning, so they are not
        // compared.
        if (r.Enabled) {
            EXPECT_EQ(r.Rect, c.Out.Rect);
            EXPECT_EQ(r.Diameter, c.Out.Diameter);
        }
    }
}

TEST(SynthOSDLayout, TinyAndHugeSizesStayOrdered) {
    const Int32 sizes[][2] = {{1, 1}, {41, 41}, {1, 1000}, {4000, 10}, {1041, 791}};
    for (Int32 ppi : kPpis) {
        TScaled d(ppi);
        for (const auto& s : sizes) {
            for (Int32 mode = 0; mode < 4; ++mode) {
                SCOPED_TRACE("ppi " + std::to_string(ppi) + " size " + std::to_string(s[0]) + "x" +
                             std::to_string(s[1]) + " mode " + std::to_string(mode));
                TOSDLayoutInput in = Input(s[0], s[1], OSDInnerMargin(s[0], s[1], false, true, *d.M), mode);
                in.OSep = 1000;
                const TOSDLayout o = OSDLayout(in, *d.M);
                EXPECT_GE(o.Radius, 0);
                // Together with the check above this forces a radius of exactly 0 for sides under
                // 4 pixels, where the quarter rounds down to nothing.
                EXPECT_LE(o.Radius, std::min(s[0], s[1]) / 4);
                EXPECT_GE(o.LaneY[1], o.LaneY[0]);
                // The size must not push the corner down to -1, which would mean that no frame was
                // rendered and turn the blur off.
                EXPECT_GE(o.BlurCorner, 1);
            }
        }
    }
}

TEST(SynthOSDLevels, RoundTrips) {
    const Single curves[] = {0, 12.74f, 1000};
    // Zero is left out because it maps every level to 0 and cannot be reversed; the next test
    // covers it.
    const Single gains[] = {0.25f, 1, 3.98f};
    const Single levels[] = {0, 0.001f, 0.1f, 0.5f, 1, 1.9f};
    for (Int32 mode = 0; mode < 4; ++mode)
        for (Single s : curves)
            for (Single g : gains)
                for (Single x : levels) {
                    SCOPED_TRACE("mode " + std::to_string(mode) + " s " + std::to_string(s) + " G " +
                                 std::to_string(g) + " x " + std::to_string(x));
                    const Single y = OSDLevelToDisplay(x, mode, g, s);
                    // The tolerance is about absolute near zero and grows with the level, as
                    // single precision does. Levels above full scale must come back too, so
                    // neither direction may clamp.
                    EXPECT_NEAR(OSDDisplayToLevel(y, mode, g, s), x, 2e-5 * (1 + x));
                }
}

TEST(SynthOSDLevels, KnownPoints) {
    // The meter's top is +1.9 dB at unit gain with no curve; unit level sits
    // at 0.8 for every curve.
    EXPECT_FLOAT_EQ(OSDLevelToDisplay(1.25f, vmMeter, 1, 0), 1);
    EXPECT_FLOAT_EQ(OSDLevelToDisplay(1, vmSpectrum, 1, 12.74f), 0.8f);
    // Level and gain multiply before the curve: 0.5 x 2 = 1, which is unit level and so lands on
    // 0.8.
    EXPECT_FLOAT_EQ(OSDLevelToDisplay(0.5f, vmMeter, 2, 1000), 0.8f);
    EXPECT_FLOAT_EQ(OSDDisplayToLevel(1, vmMeter, 1, 0), 1.25f);
    // The oscilloscope and vectorscope ignore the curve and have no headroom factor: 0.5 x 3 = 1.5
    // here, and 0.5 / 0.25 = 2 on the way back.
    EXPECT_FLOAT_EQ(OSDLevelToDisplay(0.5f, vmOscilloscope, 3, 1000), 1.5f);
    EXPECT_FLOAT_EQ(OSDDisplayToLevel(0.5f, vmVectorscope, 0.25f, 12.74f), 2);
    // No gain: everything maps to the bottom, in both directions.
    for (Int32 mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        // The inverse has to treat zero gain separately, because dividing by it would give
        // infinity instead of 0.
        EXPECT_EQ(OSDDisplayToLevel(0.7f, mode, 0, 12.74f), 0);
        EXPECT_EQ(OSDLevelToDisplay(0.7f, mode, 0, 12.74f), 0);
    }
}
