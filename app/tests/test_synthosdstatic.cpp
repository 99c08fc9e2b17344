// The whole static layer at the editor's default look: scales, rulers,
// glows, glass, reflections and the meter picture, probed by pixels and by
// the rectangles the text calls measured.
#include "SynthOSDBackground.h"

#include <gtest/gtest.h>

#include "../../host/tests/EditorDouble.h"
#include "../../testsupport/FontUnits.h"
#include "AllTools.h"
#include "DSP_IPP.h"
#include "QuickFont.h"
#include "SoundProcs.h"

#include <cmath>
#include <string>
#include <memory>

namespace {

class TOSDStaticEnvironment : public lctest::TFontUnitsEnvironment {
  public:
    void SetUp() override {
        TFontUnitsEnvironment::SetUp();
        ASSERT_TRUE(LoadIPP());
    }
};
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new TOSDStaticEnvironment);

TPixel PixelAt(TDIB* B, Int32 X, Int32 Y) { return reinterpret_cast<const TPixel*>(B->ScanLine(Y))[X]; }

bool Overlap(const TRect& A, const TRect& B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// One render of the static layer of a W x H window in a view, with the
// default colours; the test adjusts the input before Render.
struct TStatic {
    TDispMetrics* M = New<TDispMetrics>();
    TDIB* Back = New<TDIB>();
    TDIB* Temp = New<TDIB>();
    TDIB* Meter = New<TDIB>();
    TQuickFont* Label = New<TQuickFont>();
    TQuickFont* Title = New<TQuickFont>();
    TFreqScale Axis{};
    TOSDLayoutInput Layout;
    TOSDStaticInput In;
    TOSDStaticOutput Out;
    TStatic(Int32 Mode, Int32 W, Int32 H) {
        Label->SetName(L"segoeui");
        Title->SetName(L"segoeui");
        Title->SetHeight(17);
        Axis.Setup(20, 22050, 0.7, 0);
        TEditorDouble e;
        e.SetDefaultTargets();
        for (Int32 i = 0; i < osSlotCount; ++i) In.Targets[i] = {e.Targets[i].Color, e.Targets[i].Opacity};
        Layout.Width = W;
        Layout.Height = H;
        Layout.Margin = OSDInnerMargin(W, H, false, true, *M);
        Layout.ViewMode = Mode;
        In.ViewMode = Mode;
        In.FreqScale = &Axis;
        In.LabelFont = Label;
        In.TitleFont = Title;
        In.Title = L"Lumacrest";
    }
    ~TStatic() {
        Title->Free();
        Label->Free();
        Meter->Free();
        Temp->Free();
        Back->Free();
        M->Free();
    }
    void Render() {
        In.Frame.Layout = OSDLayout(Layout, *M);
        In.Frame.Margin = Layout.Margin;
        In.Frame.Background = Layout.Background;
        In.Frame.Back = In.Targets[osBackground];
        In.Frame.Punches = In.Targets[osPunches];
        In.Frame.Border = In.Targets[osBorder];
        In.Frame.BevelTop = In.Targets[osBevelTop];
        In.Frame.BevelBottom = In.Targets[osBevelBottom];
        OSDRenderStatic(Back, Temp, In.ViewMode == vmMeter ? Meter : nullptr, In, Out, *M);
    }
    const TOSDLabel* Find(const String& Text) const {
        for (const TOSDLabel& l : Out.Labels)
            if (l.Text == Text) return &l;
        return nullptr;
    }
    void ExpectNoOverlap() const {
        for (size_t i = 0; i < Out.Labels.size(); ++i)
            for (size_t j = i + 1; j < Out.Labels.size(); ++j) {
                const TOSDLabel &a = Out.Labels[i], &b = Out.Labels[j];
                // "Hz" and "dB" sit beside their own label on its row.
                if (b.Text == L"Hz" || b.Text == L"dB" || a.Text == L"Lumacrest" || b.Text == L"Lumacrest") continue;
                EXPECT_FALSE(Overlap(a.Rect, b.Rect)) << std::string(a.Text.begin(), a.Text.end()) << " / "
                                                      << std::string(b.Text.begin(), b.Text.end());
            }
    }
};

} // namespace

TEST(SynthOSDStatic, SpectrumLabelsStopAtNyquistAndNeverOverlap) {
    struct Case {
        Int32 W, H;
        Double Rate;
        const wchar_t* Highest; // the highest frequency label expected
    } cases[] = {{301, 400, 44100, L"20k"}, {301, 125, 44100, nullptr}, {301, 72, 44100, nullptr}, {500, 600, 96000, L"40k"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H) + " at " + std::to_string(Int32(c.Rate)));
        TStatic s(vmSpectrum, c.W, c.H);
        s.In.SampleRate = c.Rate;
        s.Render();
        ASSERT_FALSE(s.Out.Labels.empty());
        for (const wchar_t* f : {L"30k", L"40k"})
            if (c.Rate < 60000) { EXPECT_EQ(s.Find(f), nullptr); }
        if (c.Highest) { EXPECT_NE(s.Find(c.Highest), nullptr); }
        // Every label lies between the inner top plus 14 and the bottom limit.
        const TRect& I = s.In.Frame.Layout.Inner;
        for (const TOSDLabel& l : s.Out.Labels) {
            if (l.Text == L"Lumacrest") continue;
            EXPECT_GT(l.Rect.Bottom, I.Top + 14);
            EXPECT_LT(l.Rect.Bottom, I.Bottom - 2 + 1);
        }
        s.ExpectNoOverlap();
        EXPECT_NE(s.Out.LabelStrip[0], INT_MAX);
        EXPECT_EQ(s.Out.LabelStrip[1] - s.Out.LabelStrip[0], 3);
    }
    // No room for a scale: no labels, no strip.
    TStatic low(vmSpectrum, 301, 60);
    low.Render();
    EXPECT_EQ(low.Find(L"1k"), nullptr);
    EXPECT_EQ(low.Out.LabelStrip[0], INT_MAX);
}

TEST(SynthOSDStatic, MeterScaleRowsAndTheZeroDecibelGlow) {
    struct Case {
        Single Gain, Curve;
        Int32 W;
    } cases[] = {{1, 0, 150}, {1, 12.74f, 150}, {0.25f, 3, 150}, {3.98f, 0, 150}, {1, 0, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE("G " + std::to_string(c.Gain) + " s " + std::to_string(c.Curve) + " width " + std::to_string(c.W));
        TStatic s(vmMeter, c.W, 300);
        s.In.Gain = c.Gain;
        s.In.Curve = c.Curve;
        s.Render();
        const TRect v = s.Out.View;
        auto row = [&](Double Level) {
            return v.Bottom - Round(OSDLevelToDisplay(Single(Level), vmMeter, c.Gain, c.Curve) * v.Height());
        };
        // Each drawn label's bottom is its row plus 6.
        Int32 checked = 0;
        for (Int32 d = 0; d < 100; ++d)
            for (const wchar_t* sign : {L"-", L"+"}) {
                const String text = d == 0 ? String(L"0") : sign + IntToStr(d);
                const TOSDLabel* l = s.Find(text);
                if (!l) continue;
                const Double level = std::pow(10.0, (sign[0] == L'-' ? -d : d) / 20.0);
                EXPECT_EQ(l->Rect.Bottom - 6, row(level)) << std::string(text.begin(), text.end());
                // A narrow meter centres its scale across both bars.
                if (c.W < 100) { EXPECT_NEAR((l->Rect.Left + l->Rect.Right) / 2.0, (v.Left + v.Right) / 2.0, 1.5); }
                ++checked;
            }
        EXPECT_GE(checked, 3);
        s.ExpectNoOverlap();
        // The 0 dB glow and marker follow the curve and the gain; a 0 dB
        // row at or above the view's top has neither.
        const Int32 y0 = row(1);
        if (y0 - v.Top > 0) {
            ASSERT_EQ(s.Out.GlowMarks.size(), 1u);
            EXPECT_EQ(s.Out.GlowMarks[0], y0);
            EXPECT_FLOAT_EQ(s.Out.GlowFalloff, 0.5f / std::min(y0 - v.Top, 30));
            // The glow lights the border beside the row.
            EXPECT_NE(PixelAt(s.Back, s.In.Frame.Layout.Inner.Left + 1, y0),
                      PixelAt(s.Back, s.In.Frame.Layout.Inner.Left + 1, v.Bottom - 2));
        } else {
            EXPECT_TRUE(s.Out.GlowMarks.empty());
            EXPECT_EQ(s.Out.GlowFalloff, 0);
        }
    }
    // High gain lifts 0 dB above the view: no glow, no marker slope.
    TStatic loud(vmMeter, 150, 300);
    loud.In.Gain = 2;
    loud.Render();
    EXPECT_TRUE(loud.Out.GlowMarks.empty());
}

TEST(SynthOSDStatic, MeterPictureOverTheBackgroundAndMirroredSilhouettes) {
    for (Int32 w : {150, 60, 45}) {
        SCOPED_TRACE(w);
        TStatic s(vmMeter, w, 200);
        // Only the frame under the bars, so the silhouettes show alone.
        for (Int32 slot : {osLabels, osReflectionTop, osReflectionBottom, osGlowingLights, osTitle})
            s.In.Targets[slot].Opacity = 0;
        s.Render();
        const TRect v = s.Out.View;
        const Int32 bw = s.Out.BarWidth;
        ASSERT_GT(bw, 0);
        ASSERT_EQ(s.Meter->GetWidth(), 2 * bw);
        ASSERT_EQ(s.Meter->GetHeight(), v.Height());
        for (Int32 y = 0; y < v.Height(); y += 7)
            for (Int32 x = 0; x < bw; ++x) {
                // The unlit bars are mirror images.
                ASSERT_EQ(PixelAt(s.Back, v.Left + x, v.Top + y), PixelAt(s.Back, v.Right - 1 - x, v.Top + y)) << x << "," << y;
                // Between the shaded edges the lit picture is opaque, the
                // same in both halves.
                if (x < 4 || x >= bw - 4) continue;
                const TPixel lit = PixelAt(s.Meter, x, y);
                EXPECT_EQ(lit >> 24, 255u);
                EXPECT_EQ(PixelAt(s.Meter, bw + x, y), lit);
            }
        // The middle column of the picture is the gradient colour of its row.
        const Int32 h = v.Height(), mid = bw / 2;
        TPixel slots[5];
        for (Int32 i = 0; i < 5; ++i) slots[i] = s.In.Targets[osMeterGradient + i].Color;
        for (Int32 y : {0, h / 3, h / 2, h - 1}) {
            const Single level = OSDDisplayToLevel(Single(h - y) / h, vmMeter, 1, 0);
            EXPECT_EQ(PixelAt(s.Meter, mid, y), OSDMeterColor(level, slots)) << y;
        }
    }
    // A view too narrow for bars: no bars, an empty picture.
    TStatic thin(vmMeter, 41, 200);
    thin.Layout.Background = false;
    thin.Render();
    EXPECT_GE(thin.Out.BarWidth, 0);
    if (thin.Out.BarWidth == 0) { EXPECT_EQ(thin.Meter->GetWidth(), 0); }
}

TEST(SynthOSDStatic, VectorscopeRulerRaysAndLabels) {
    TStatic s(vmVectorscope, 301, 301);
    s.Render();
    const TRect v = s.Out.View;
    const Double cx = v.Left + v.Width() / 2.0, cy = v.Top + v.Height() / 2.0;
    struct Ray {
        const wchar_t* Text;
        Int32 J;
    } rays[] = {{L"+ L", 2}, {L"+ R", 6}, {L"- L", 10}, {L"- R", 14}};
    for (const Ray& r : rays) {
        SCOPED_TRACE(r.J);
        const TOSDLabel* l = s.Find(r.Text);
        ASSERT_NE(l, nullptr);
        const Double a = -r.J * 3.14159265358979 / 8;
        const Double px = cx - std::cos(a) * v.Width() / 2.0, py = cy + std::sin(a) * v.Height() / 2.0;
        EXPECT_NEAR((l->Rect.Left + l->Rect.Right) / 2.0, px, 2.5);
        EXPECT_NEAR((l->Rect.Top + l->Rect.Bottom) / 2.0, py, 2.5);
    }
    // "+ L" up left, "+ R" up right.
    EXPECT_LT(s.Find(L"+ L")->Rect.Left, cx);
    EXPECT_GT(s.Find(L"+ R")->Rect.Left, cx);
    EXPECT_LT(s.Find(L"+ L")->Rect.Bottom, cy);
    // A dash lies on the ray at its middle point; the centre stays clear.
    TStatic bare(vmVectorscope, 301, 301);
    bare.In.Targets[osVectorRuler].Opacity = 0;
    bare.Render();
    const Double a = -4 * 3.14159265358979 / 8; // straight up
    const Int32 x = Round(cx - std::cos(a) * 0.5 * v.Width() / 2.0), y = Round(cy + std::sin(a) * 0.5 * v.Height() / 2.0);
    EXPECT_NE(PixelAt(s.Back, x, y), PixelAt(bare.Back, x, y));
    // Too small for a ruler: no labels.
    TStatic small(vmVectorscope, 100, 100);
    small.Render();
    EXPECT_EQ(small.Find(L"+ L"), nullptr);
}

TEST(SynthOSDStatic, OscilloscopeGlowsNarrowingAndRuler) {
    struct Case {
        const char* Name;
        Int32 W, H, OSep;
        bool Background;
        Int32 GlowOpacity;
        bool EdgeSizing;
        size_t Marks;
        Int32 Narrowed; // by how much each side of the view moves in
    } cases[] = {
        {"one lane", 301, 125, 0, true, 128, false, 1, 0},
        {"two lanes", 301, 200, 1000, true, 128, false, 2, 0},
        {"no background narrows", 301, 125, 0, false, 128, false, 1, 9},
        {"no glow keeps the view", 301, 125, 0, false, 0, false, 0, 0},
        {"edge sizing: no glow", 301, 125, 0, false, 128, true, 0, 0},
        {"tiny: no room, no slope", 60, 3, 1000, true, 128, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TStatic s(vmOscilloscope, c.W, c.H);
        s.Layout.OSep = c.OSep;
        s.Layout.Background = c.Background;
        s.In.Targets[osGlowingLights].Opacity = c.GlowOpacity;
        s.In.EdgeSizing = c.EdgeSizing;
        s.Render();
        const TOSDLayout& o = s.In.Frame.Layout;
        EXPECT_EQ(s.Out.View.Left, o.View.Left + c.Narrowed);
        EXPECT_EQ(s.Out.View.Right, o.View.Right - c.Narrowed);
        ASSERT_EQ(s.Out.GlowMarks.size(), c.Marks);
        for (size_t i = 0; i < c.Marks; ++i) EXPECT_EQ(s.Out.GlowMarks[i], o.LaneY[i]);
        EXPECT_TRUE(std::isfinite(s.Out.GlowFalloff));
        if (c.Marks == 0) { EXPECT_EQ(s.Out.GlowFalloff, 0); }
    }
    // The ruler: the centre line at the lane, the dotted axis above it
    // fading out, ticks wider than the axis.
    TStatic s(vmOscilloscope, 301, 200);
    s.Layout.Background = false;
    s.In.Targets[osGlowingLights].Opacity = 0;
    s.In.Frame.Punches.Opacity = 0;
    s.Render();
    const TRect v = s.Out.View;
    const Int32 lane = s.In.Frame.Layout.LaneY[0], xc = v.Left + v.Width() / 2;
    EXPECT_EQ(PixelAt(s.Back, v.Left + 3, lane) >> 24, 64u * 255 / 256);
    EXPECT_EQ(PixelAt(s.Back, v.Left + 3, lane + 1), 0u);
    Int32 wide = 0;
    for (Int32 z = 1; z <= lane - v.Top; ++z) {
        // The axis fades out towards the view's top.
        if (z <= (lane - v.Top) * 3 / 4) { EXPECT_NE(PixelAt(s.Back, xc, lane - z), 0u) << z; }
        if (PixelAt(s.Back, xc + 5, lane - z)) ++wide;
    }
    // Ticks at 0.1 steps of the level: nine small, one large at 0.5, and full scale.
    EXPECT_GE(wide, 9);
    EXPECT_LE(wide, 11);
    EXPECT_GT(PixelAt(s.Back, xc, lane - 1) >> 24, PixelAt(s.Back, xc, v.Top) >> 24);
}

TEST(SynthOSDStatic, ChannelLabelsTitleAndBlurEdge) {
    TStatic s(vmOscilloscope, 301, 200);
    s.In.StereoSplit = true;
    s.Render();
    ASSERT_NE(s.Find(L"L"), nullptr);
    ASSERT_NE(s.Find(L"R"), nullptr);
    EXPECT_LT(s.Find(L"L")->Rect.Bottom, s.Find(L"R")->Rect.Top);
    // The title right-aligned at the top of the frame.
    const TOSDLabel* t = s.Find(L"Lumacrest");
    ASSERT_NE(t, nullptr);
    const TRect& C = s.In.Frame.Layout.Frame;
    EXPECT_LE(t->Rect.Right, C.Right - 7);
    EXPECT_GE(t->Rect.Right, C.Right - 9);
    EXPECT_LT(t->Rect.Top, C.Top + 8);
    // No title in the mini view; no channel labels in a low view.
    TStatic mini(vmOscilloscope, 301, 90);
    mini.In.StereoSplit = true;
    mini.In.MiniView = true;
    mini.Render();
    EXPECT_EQ(mini.Find(L"Lumacrest"), nullptr);
    EXPECT_EQ(mini.Find(L"L"), nullptr);

    struct Case {
        const char* Name;
        TOSDTarget Border;
        bool Dragged;
        Int32 Glass;
        bool Opaque;
    } cases[] = {
        {"opaque border", {0xFF000000, 256}, false, 0, true},
        {"translucent colour", {0x80000000, 256}, false, 0, false},
        {"translucent object", {0xFF000000, 255}, false, 0, false},
        {"dragged", {0xFF000000, 256}, true, 0, false},
        {"glass", {0xFF000000, 256}, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TStatic b(vmVectorscope, 120, 120);
        b.In.Targets[osBorder] = c.Border;
        b.In.Targets[osGlass].Opacity = c.Glass;
        b.In.Dragged = c.Dragged;
        b.In.BlurBehind = true;
        b.Render();
        EXPECT_EQ(b.Out.BorderOpaque, c.Opaque);
        // Only without an opaque border does the blur get its one-pixel edge:
        // the top row's middle is then opaque.
        const TPixel top = PixelAt(b.Back, 60, 0);
        if (c.Opaque) EXPECT_EQ(top, ColorScale(c.Border.Color, c.Dragged ? 192 : 256));
        else EXPECT_EQ(top >> 24, 255u);
    }
}

TEST(SynthOSDStatic, GlassShowsOnOpaquePartsOnly) {
    TDIB* b = New<TDIB>();
    b->SetSize(40, 20, 32);
    b->FillRect(MakeRect(0, 0, 40, 20), 0, 256);
    b->FillRect(MakeRect(0, 0, 20, 20), 0xFF000000, 256);
    OSDDrawGlassEffect(b, MakeRect(0, 0, 40, 20), 0xFFFFFFFF, 1);
    Int32 lit = 0;
    for (Int32 y = 0; y < 20; ++y) {
        for (Int32 x = 20; x < 40; ++x) ASSERT_EQ(PixelAt(b, x, y), 0u);
        for (Int32 x = 0; x < 20; ++x)
            if (PixelAt(b, x, y) != 0xFF000000) ++lit;
    }
    EXPECT_GT(lit, 200);
    // Neighbours differ by the dither of 8 on even pixels.
    EXPECT_NE(PixelAt(b, 4, 4), PixelAt(b, 5, 4));
    b->Free();
}

TEST(SynthOSDStatic, ReflectionsBrightenTowardsTheirEnds) {
    TStatic s(vmVectorscope, 200, 200);
    TStatic none(vmVectorscope, 200, 200);
    none.In.Targets[osReflectionTop].Opacity = 0;
    none.In.Targets[osReflectionBottom].Opacity = 0;
    s.Render();
    none.Render();
    const TRect I = s.In.Frame.Layout.Inner;
    // The top sheen lies over the upper part, the bottom glow over the lowest rows.
    Int32 topDiff = 0, bottomDiff = 0;
    for (Int32 y = I.Top; y < I.Bottom; ++y) {
        const bool differs = PixelAt(s.Back, 100, y) != PixelAt(none.Back, 100, y);
        if (differs && y < I.Top + I.Height() / 2) ++topDiff;
        if (differs && y > I.Bottom - I.Height() / 4) ++bottomDiff;
    }
    EXPECT_GT(topDiff, 20);
    EXPECT_GT(bottomDiff, 5);
    // Nothing outside the inner rectangle.
    EXPECT_EQ(PixelAt(s.Back, 100, I.Bottom - 1) >> 24, PixelAt(none.Back, 100, I.Bottom - 1) >> 24);
}

TEST(SynthOSDStatic, PinchEnvelope) {
    EXPECT_TRUE(OSDPinchEnvelope(0, 1).empty());
    const std::vector<Single> e = OSDPinchEnvelope(60, 1);
    ASSERT_EQ(e.size(), 60u);
    // n = 10: a Hann rise over 10 columns, 1 between, the fall mirrored.
    for (Int32 i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(e[i], e[59 - i]);
        if (i > 0) { EXPECT_GT(e[i], e[i - 1]); }
        EXPECT_LT(e[i], 1.0f);
    }
    for (Int32 i = 10; i < 50; ++i) EXPECT_EQ(e[i], 1.0f);
    EXPECT_NEAR(e[0], 0, 0.05f);
    // Narrower than the line width's two ramps: the ramps overlap, values stay in 0..1.
    for (Single v : OSDPinchEnvelope(3, 2)) EXPECT_TRUE(v >= 0 && v <= 1);
}

// At low sample rates the upper notes lie beyond Nyquist, above the window:
// the keyboard strip stops at the labels' bound, 14 pixels below the inner
// top, and the frame and title above it stay as they are without a scale.
TEST(SynthOSDStatic, TheKeyboardStaysBelowTheLabelsBoundAtLowRates) {
    for (Double rate : {8000.0, 11025.0}) {
        SCOPED_TRACE(rate);
        auto render = [&](Int32 LabelOpacity) {
            auto s = std::make_unique<TStatic>(vmSpectrum, 301, 400);
            s->Axis.Setup(440 * std::pow(2.0, -33.0 / 12), rate / 2, 0, 0);
            s->In.SampleRate = rate;
            s->In.Targets[osLabels].Opacity = LabelOpacity;
            s->Render();
            return s;
        };
        auto with = render(256), without = render(0);
        const TRect I = with->In.Frame.Layout.Inner;
        // The keys' columns: between the two axis lines, left of the labels' column x1.
        const Int32 m = with->Layout.Margin, kw = 18;
        const Int32 x1 = I.Left + kw + 2 * (m - 3) + 26;
        Int32 above = 0, keys = 0;
        for (Int32 y = 0; y < with->Back->GetHeight(); ++y)
            for (Int32 x = x1 - kw - 4; x < x1 - 7; ++x) {
                const bool differs = PixelAt(with->Back, x, y) != PixelAt(without->Back, x, y);
                (y < I.Top + 14 ? above : keys) += differs;
            }
        EXPECT_EQ(above, 0);
        EXPECT_GT(keys, 50); // the keyboard is there below the bound
    }
}
