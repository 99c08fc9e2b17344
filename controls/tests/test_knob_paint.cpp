// The knob's paint: pixel probes of the value ring, pause marks, translucent
// fills, the chrome sheen, the disabled look and the gears at rest; the
// renderer calls of the pies, the ghost range and the pause arcs; and a
// reference sheet of every style, compared with the picture shipped beside
// this test (LC_REGEN_REFERENCE=1 writes it anew).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "AllTools.h"
#include "KnobTestKit.h"
#include "TestSupport.h"

using namespace lctest;

namespace {
// Registered during static initialisation, so its set-up runs before the first test and its
// tear-down after the last. googletest owns the object from here on, so nothing in this program
// may delete it.
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);
constexpr double Pi = 3.14159265358979323846;
// Opaque, with equal colour channels, so it reads the same whether red sits in the low or the high
// colour byte.
constexpr Cardinal Ground = 0xFF202020u;

// A knob of Size pixels on no parent, loaded at Value of 0..Max.
TKnobProbe* NewKnob(Int32 Size, Int32 Max = 100, Int32 Value = 50, TWheelOptions Options = wwAutoSize) {
    // The knob has no owner, so the caller must hold it; the tests put it straight into a TOwned.
    TKnobProbe* k = New<TKnobProbe>(nullptr);
    k->SetBounds(0, 0, Size, Size);
    k->Load(0, Max, Value, Options);
    return k;
}

// The knob painted on the ground, its local (0, 0) at (Pad, Pad).
constexpr Int32 Pad = 12;
TKnobDIB* Painted(TKnobProbe* K, Cardinal Back = Ground) {
    // The border of Pad pixels on each side keeps what a knob paints outside its bounds, such as
    // pause marks. The caller frees the bitmap.
    TKnobDIB* d = NewKnobDIB(K->Width() + 2 * Pad, K->Height() + 2 * Pad, Back);
    PaintKnob(K, d, Pad, Pad);
    return d;
}
// The pixel at angle A and radius R from the knob's centre.
Cardinal At(TKnobDIB* D, TKnobProbe* K, double A, double R) {
    // Angles run counter-clockwise from the right while bitmap rows grow downwards, hence the
    // minus before the sine. floor, not truncation, is needed for points above or left of the
    // knob: size 61, angle Pi / 2 and radius 34.025 give y = 30.5 - 34.025 = -3.525, which is row
    // -4 and, with Pad, row 8. Truncation would give row 9.
    const double c = K->Width() / 2.0;
    return D->Px(Pad + Int32(std::floor(c + R * std::cos(A))), Pad + Int32(std::floor(c - R * std::sin(A))));
}
// The darker shade the tests expect. The weights add up to 65536, so l is the brightness times
// 65536 and the amount given to ColorAdd is -80/256 of the brightness. For 0xFF4D483F the
// brightness is about 70 and the amount about -22. The weight for red goes to the low byte, so C
// must be in the control's colour order and pass through ToPx afterwards, not before.
Cardinal Darker80(Cardinal C) {
    const Int64 l = 19595LL * (C & 0xFF) + 38470LL * ((C >> 8) & 0xFF) + 7471LL * ((C >> 16) & 0xFF);
    return ColorAdd(C, Int32(MulDiv64(l, -80, 16777216)));
}

// ---------------------------------------------------------------------------
TEST(KnobPixels, ValueRingIsFillAndTheRestRail) {
    TOwned<TKnobProbe> k{NewKnob(61)};
    k->SetRailStyle(VWR_FlatGauge);
    k->SetCapSize(0.7f);
    TFreeKnobDIB d{Painted(k.get())};
    const Cardinal fill = ToPx(0xFF30A8FFu), rail = ToPx(0xFF4D483Fu);
    // The ring between the cap (about 19.5) and the rim (29.5).
    EXPECT_LE(ChannelDiff(At(d.P, k.get(), Pi, 24.5), fill), 3) << std::hex << At(d.P, k.get(), Pi, 24.5);
    // At value 50 the lit part ends at the top. Values run clockwise, so the left side (Pi) is
    // inside it and the right side (0.1) is past it.
    EXPECT_LE(ChannelDiff(At(d.P, k.get(), 0.1, 24.5), rail), 3) << std::hex << At(d.P, k.get(), 0.1, 24.5);
    // Ruler segments: Fill inside the value with vwFillRuler, else RailDark.
    k->SetRailStyle(VWR_SolidRulerIn);
    k->SetGearSize(0.5f);
    k->SetVectorOptions(vwFillRuler);
    TFreeKnobDIB e{Painted(k.get())};
    // The same knob is measured after its second set-up, so the probes follow the angles the
    // picture was painted with.
    const double start = k->StartAngle(), sweep = k->Sweep();
    // Counted in 32nds of the sweep, the extra half puts the probe midway between two boundaries.
    // 8.5/32 is about 0.27, below the value of 0.5 and so lit; 20.5/32 is about 0.64 and stays
    // dark.
    const double in = start - 8.5 / 32 * sweep, out = start - 20.5 / 32 * sweep;
    EXPECT_LE(ChannelDiff(At(e.P, k.get(), in, 23.5), fill), 3) << std::hex << At(e.P, k.get(), in, 23.5);
    EXPECT_LE(ChannelDiff(At(e.P, k.get(), out, 23.5), ToPx(Darker80(0xFF4D483Fu))), 3)
        << std::hex << At(e.P, k.get(), out, 23.5);
}

TEST(KnobPixels, PauseMarkIsFillOnlyAtTheExactValue) {
    struct Case {
        const char* Name;
        Int32 Value;
        double Drawn;
        bool Fill;
    } cases[] = {{"on the pause, drawn elsewhere", 50, 0.3, true}, {"beside it, drawn on it", 51, 0.5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TOwned<TKnobProbe> k{NewKnob(61, 100, c.Value)};
        // With a range of 0 to 100 the middle pause, 50, points straight up, which is why the
        // probe below uses Pi / 2.
        k->SetPauses({25, 50, 75});
        k->SetVisualPos(c.Drawn);
        TFreeKnobDIB d{Painted(k.get())};
        // d = min(0.1 s, 5 LW) = 3.05; the dot's centre at s + 2 LW + d/2.
        const Cardinal px = At(d.P, k.get(), Pi / 2, 30.5 + 2 + 1.525);
        const Cardinal want = c.Fill ? ToPx(0xFF30A8FFu) : ToPx(Darker80(0xFF4D483Fu));
        EXPECT_LE(ChannelDiff(px, want), 2) << std::hex << px;
    }
}

// A handler that swaps the fill colour through the parameter reference and counts its calls. Its
// colour has alpha $80, about half, and is pure green, whose byte lies in the middle in either
// channel order.
struct TFillSetter : TObject {
    Cardinal Color = 0x8000FF00u;
    Int32 Calls = 0;
    void Adjust(TObject*, TParams_VectorWheel& P) {
        ++Calls;
        EXPECT_EQ(P.FillColor >> 24, 0xFFu) << "handed over opaque";
        P.FillColor = Color;
    }
};

TEST(KnobPixels, AdjustedTranslucentFillShowsTheGround) {
    TOwned<TKnobProbe> k{NewKnob(61)};
    k->SetRailStyle(VWR_FlatGauge);
    k->SetCapSize(0.7f);
    TOwned<TFillSetter> h{New<TFillSetter>()};
    k->OnAdjustParams = TOnAdjustParams_VectorWheel(h.get(), &TFillSetter::Adjust);
    TFreeKnobDIB d{Painted(k.get())};
    EXPECT_EQ(h->Calls, 1) << "once per paint";
    // Half green over the rail: the rail's red and blue halved, green raised.
    const Cardinal px = At(d.P, k.get(), Pi, 24.5);
    const Cardinal rail = ToPx(0xFF4D483Fu);
    // Alpha 128 of 255 comes close to the mean of both colours: the rail's green is 72, so about
    // (72 + 255) / 2 = 163 is expected. The tolerance of 2 takes up the rounding and the slight
    // excess over one half.
    EXPECT_NEAR(Int32(px >> 16 & 0xFF), Int32(rail >> 16 & 0xFF) / 2, 2) << std::hex << px;
    EXPECT_NEAR(Int32(px >> 8 & 0xFF), (Int32(rail >> 8 & 0xFF) + 255) / 2, 2) << std::hex << px;
    // The fill is blended into the picture, so the bitmap itself must stay opaque.
    EXPECT_EQ(px >> 24, 0xFFu);
}

TEST(KnobPixels, ChromeSheenRaisesThePixels) {
    // With no gear, no lift and equal fill colours, the highlight changes
    // only the additive sheen of the chrome cap.
    TOwned<TKnobProbe> k{NewKnob(61)};
    k->SetCapStyle(VWC_GearChrome);
    k->SetDentSize(0);
    k->SetPointerStyle(VWP_None);
    TFreeKnobDIB rest{Painted(k.get())};
    k->SetFX(1);
    // Painted from the same knob with nothing but the highlight changed, so a difference between
    // the two pictures comes from the highlight.
    TFreeKnobDIB lit{Painted(k.get())};
    Int32 raised = 0;
    for (Int32 y = 0; y < rest->Height(); ++y)
        for (Int32 x = 0; x < rest->Width(); ++x) {
            const Cardinal a = rest->Px(x, y), b = lit->Px(x, y);
            // An additive sheen can raise a channel but not lower it, so one darker channel means
            // that something else changed with the highlight. The alpha byte is left out, as s
            // stops at 16. ASSERT ends the test at the first bad pixel instead of reporting
            // thousands.
            for (int s = 0; s < 24; s += 8) ASSERT_GE(Int32(b >> s & 0xFF), Int32(a >> s & 0xFF)) << x << "," << y;
            if (a != b) ++raised;
        }
    // Two identical pictures would pass the loop above; this makes sure that the sheen was painted
    // at all.
    EXPECT_GT(raised, 50);
}

// Compares four pictures of one knob: without a pointer, with the dot, with the dot disabled, and
// with the glowing dot disabled. The order matters, since wwShowDisabled is set before the third
// and stays set for the fourth.
TEST(KnobPixels, DisabledLookIsAThirdAndWithoutGlow) {
    TOwned<TKnobProbe> k{NewKnob(61)};
    k->SetVectorOptions(vwPointerOnCap);
    k->SetPointerStyle(VWP_None);
    TFreeKnobDIB bare{Painted(k.get())};
    k->SetPointerStyle(VWP_Dot);
    TFreeKnobDIB on{Painted(k.get())};
    k->SetOptions(k->Options() | wwShowDisabled);
    TFreeKnobDIB off{Painted(k.get())};
    k->SetPointerStyle(VWP_GlowDot);
    TFreeKnobDIB glowOff{Painted(k.get())};
    // The dot on the cap, straight up: find its most changed pixel.
    Int32 bx = 0, by = 0, best = -1;
    // The most changed pixel lies where the dot covers fully, so smoothed edge pixels don't spoil
    // the colour checks. best starts at -1, so the first pixel is taken even if it is unchanged;
    // on a tie the earlier pixel in row order stays.
    for (Int32 y = 0; y < on->Height(); ++y)
        for (Int32 x = 0; x < on->Width(); ++x)
            if (ChannelDiff(on->Px(x, y), bare->Px(x, y)) > best) {
                best = ChannelDiff(on->Px(x, y), bare->Px(x, y));
                bx = x;
                by = y;
            }
    // Stops here if the dot left no clear trace, since bx and by would then point at an arbitrary
    // pixel.
    ASSERT_GT(best, 40);
    EXPECT_LE(ChannelDiff(on->Px(bx, by), ToPx(0xFF30A8FFu)), 4);
    for (int s = 0; s < 24; s += 8) {
        // c is the enabled cap without a pointer and f the fill. One third of the way from c to f
        // is expected: a cap channel of 60 under a fill of 255 gives 60 + 195 / 3 = 125. As c
        // comes from the enabled picture, the cap itself must not be dimmed at this pixel.
        const Int32 c = Int32(bare->Px(bx, by) >> s & 0xFF), f = Int32(ToPx(0xFF30A8FFu) >> s & 0xFF);
        EXPECT_NEAR(Int32(off->Px(bx, by) >> s & 0xFF), c + (f - c) / 3, 4) << "channel " << s;
    }
    // With the disabled look the glowing dot has to match the plain dot pixel for pixel, which
    // leaves no room for a glow.
    for (Int32 y = 0; y < off->Height(); ++y)
        for (Int32 x = 0; x < off->Width(); ++x) ASSERT_EQ(glowOff->Px(x, y), off->Px(x, y)) << x << "," << y;
}

// ---------------------------------------------------------------------------
// With the recorder.

struct TRecPaint {
    TFreeKnobDIB D;
    TAggRecorder Rec;
    // The whole paint happens in the constructor, so a test sets up its knob first and reads Rec
    // straight afterwards.
    explicit TRecPaint(TKnobProbe* K) : D{NewKnobDIB(K->Width() + 2 * Pad, K->Height() + 2 * Pad)} {
        D->Use(&Rec);
        // Cleared between attaching the recorder and painting, so that the calls counted by the
        // tests are those of PaintKnob alone.
        Rec.Calls.clear();
        PaintKnob(K, D.P, Pad, Pad);
    }
    std::vector<std::string> Arcs() const { return Rec.Only("ArcTo"); }
};

// Takes the drawn value's angle from A and asks for a ghost range from there to one radian further
// clockwise, as angles fall while the value grows. The colour it sets, 0x0000FF, turns up in the
// test's search for 0x200000FF.
struct TGhost : TObject {
    Int32 Calls = 0;
    Single Seen = 0;
    void Ghost(TObject*, TColor& C, Single& SA, Single& EA, Single& A) {
        ++Calls;
        Seen = A;
        C = 0x0000FF;
        SA = A;
        EA = A - 1;
    }
};

// The tokens of a logged call.
std::vector<double> Args(const std::string& Call) {
    std::vector<double> v;
    // Starts at the first space and so skips the call's name; strtod stops at the next space by
    // itself. An ArcTo yields seven numbers: 3 and 4 are the large-arc and sweep flags, with -1
    // for true, and 5 and 6 the end point. A call without arguments gives an empty vector.
    size_t i = Call.find(' ');
    while (i != std::string::npos) {
        v.push_back(std::strtod(Call.c_str() + i + 1, nullptr));
        i = Call.find(' ', i + 1);
    }
    return v;
}

TEST(KnobRenderer, GaugePieFlags) {
    struct Case {
        Int32 Value;
        // A quarter of the sweep stays below half a turn and needs the small arc, 90 % exceeds it
        // and needs the large one. The sweep flag is the same for both, as the direction doesn't
        // change.
        double Large, Sweep; // of the value pie
    } cases[] = {{25, 0, -1}, {90, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        TOwned<TKnobProbe> k{NewKnob(29, 100, c.Value)};
        // Pointer, cap and shadow are switched off so that the rail and the value pie are the sole
        // sources of arcs.
        k->SetPointerStyle(VWP_None);
        k->SetCapStyle(VWC_None);
        k->SetCapShadowSize(0);
        TRecPaint p(k.get());
        const std::vector<std::string> arcs = p.Arcs();
        // ASSERT, because the lines below index both entries.
        ASSERT_EQ(arcs.size(), 2u) << "the rail and the value pie";
        // The rail: radius 13.5; the dead zone is below π, so the large arc.
        EXPECT_EQ(Args(arcs[0]), (std::vector<double>{13.5, 13.5, 0, -1, -1, Args(arcs[0])[5], Args(arcs[0])[6]}));
        const std::vector<double> pie = Args(arcs[1]);
        EXPECT_EQ(pie[3], c.Large) << arcs[1];
        EXPECT_EQ(pie[4], c.Sweep) << arcs[1];
        // It ends at the value angle.
        const double a = k->StartAngle() - c.Value / 100.0 * k->Sweep();
        // Recorded coordinates are the knob's own, without Pad: the centre is 29 / 2 = 14.5 and
        // the radius 13.5.
        EXPECT_NEAR(pie[5], 14.5 + 13.5 * std::cos(a), 1e-4);
        EXPECT_NEAR(pie[6], 14.5 - 13.5 * std::sin(a), 1e-4);
    }
}

// The full-turn VWR_Gauge still raises the event, in spite of having no dead zone; the flat gauge
// loses it on a full turn, and the ruler has none.
TEST(KnobRenderer, GhostEventOnlyForGaugesWithADeadZone) {
    struct Case {
        const char* Name;
        TVectorWheelRailStyle Rail;
        bool FullTurn;
        Int32 Calls;
    } cases[] = {{"gauge", VWR_Gauge, false, 1},
                 {"flat gauge", VWR_FlatGauge, false, 1},
                 {"full-turn gauge", VWR_Gauge, true, 1},
                 {"full-turn flat gauge", VWR_FlatGauge, true, 0},
                 {"ruler", VWR_RulerIn, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TOwned<TKnobProbe> k{NewKnob(29)};
        k->SetRailStyle(c.Rail);
        // A span of 0 stands for the full turn.
        if (c.FullTurn) k->SetAngleSpan(0);
        TOwned<TGhost> g{New<TGhost>()};
        k->OnGhostVectorCircle = TOnGhostVectorCircle(g.get(), &TGhost::Ghost);
        TRecPaint p(k.get());
        EXPECT_EQ(g->Calls, c.Calls);
        if (c.Calls) {
            // NewKnob loads 50 of 100, so the handler must be given the angle halfway along the
            // sweep.
            EXPECT_NEAR(g->Seen, k->StartAngle() - 0.5 * k->Sweep(), 1e-5);
            // The ghost pie in its colour with alpha $20.
            EXPECT_NE(std::find(p.Rec.FillColors.begin(), p.Rec.FillColors.end(), 0x200000FFu), p.Rec.FillColors.end());
        }
    }
}

TEST(KnobRenderer, PauseArcsOnlyWhilePausesAreActive) {
    TOwned<TKnobProbe> k{NewKnob(29)};
    k->SetRailStyle(VWR_None);
    k->SetCapStyle(VWC_None);
    k->SetPointerStyle(VWP_None);
    k->SetCapShadowSize(0);
    k->SetPauseStepStyle(VWPS_Arc);
    k->SetPauses({25, 50, 75});
    // Taken while the pauses are active, to be compared once they are ignored.
    const TRect room = k->Outside();
    {
        TRecPaint p(k.get());
        EXPECT_EQ(p.Arcs().size(), 3u);
    }
    k->SetIgnorePauses(true);
    // Works the layout out anew, so that the equal rectangle checked below is not just the old one
    // left over.
    k->UpdateLayout();
    {
        TRecPaint p(k.get());
        EXPECT_EQ(p.Arcs().size(), 0u);
    }
    EXPECT_EQ(k->Outside(), room);
    // Shows that the pauses do reach beyond the bounds; otherwise the equality above would hold
    // even if they had no effect on the room.
    EXPECT_LT(room.Left, 0);
}

TEST(KnobRenderer, DentedAndCogAreCirclesAtRest) {
    for (TVectorWheelGearStyle g : {VWG_Dented, VWG_Cog}) {
        SCOPED_TRACE(int(g));
        TOwned<TKnobProbe> k{NewKnob(29)};
        k->SetRailStyle(VWR_None);
        k->SetCapStyle(VWC_None);
        k->SetPointerStyle(VWP_None);
        k->SetCapShadowSize(0);
        k->SetGearStyle(g);
        // A real dent depth, so the circles at rest come from the missing highlight and not from a
        // gear with flat teeth.
        k->SetDentSize(0.3f);
        {
            TRecPaint p(k.get());
            // Either kind of curve would betray teeth, so both are counted together.
            EXPECT_EQ(p.Rec.Only("QuadTo").size() + p.Arcs().size(), 0u);
            EXPECT_EQ(p.Rec.Only("AddEllipse").size(), 2u) << "shadow and body";
        }
        k->SetFX(1);
        TRecPaint p(k.get());
        // With the highlight the shadow and the body both get a toothed outline, hence the factor
        // of 2.
        EXPECT_GE(p.Rec.Only("QuadTo").size() + p.Arcs().size(), 2u * 7);
    }
}

TEST(KnobRenderer, TwoTonePointerLeavesRoundCaps) {
    TOwned<TKnobProbe> k{NewKnob(29)};
    k->SetVectorOptions(vwPointerOnCap);
    for (TVectorWheelPointerStyle ps : {VWP_BevelledLine, VWP_LongLineBelmo}) {
        SCOPED_TRACE(int(ps));
        k->SetPointerStyle(ps);
        TRecPaint p(k.get());
        const auto caps = p.Rec.Only("SetLineCap");
        // front and back on an empty vector would be undefined behaviour.
        ASSERT_FALSE(caps.empty());
        EXPECT_EQ(caps.front(), "SetLineCap 1");
        // The cap is renderer state that outlasts a stroke. A pointer that ended on cap 1 would
        // change the ends of lines drawn after it, so the last call must bring back the round cap,
        // 2.
        EXPECT_EQ(caps.back(), "SetLineCap 2");
    }
}

TEST(KnobRenderer, CentredFillRulerRunsFromTheMiddle) {
    // Ticks are bitmap lines: probe them. Value ¾ of a centred knob: the
    // top tick (the middle) and the one at 0.625 lit, 0.25 and 0.875 not.
    TOwned<TKnobProbe> k{NewKnob(61, 100, 75, wwAutoSize | wwCentered)};
    k->SetRailStyle(VWR_RulerOut);
    k->SetVectorOptions(vwFillRuler);
    k->SetGearSize(0.5f);
    k->SetPointerStyle(VWP_None);
    TFreeKnobDIB d{Painted(k.get())};
    const Cardinal fill = ToPx(0xFF30A8FFu), dark = ToPx(Darker80(0xFF4D483Fu));
    struct Case {
        double Pos;
        bool Lit;
    } cases[] = {{0.5, true}, {0.625, true}, {0.25, false}, {0.875, false}, {0.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Pos);
        const double al = k->StartAngle() - c.Pos * k->Sweep();
        const Cardinal px = At(d.P, k.get(), al, 24.0);
        // A tick is thin and may cover the probed pixel in part, so the test asks which of the two
        // colours is nearer instead of wanting an exact match.
        EXPECT_LT(ChannelDiff(px, c.Lit ? fill : dark), ChannelDiff(px, c.Lit ? dark : fill)) << std::hex << px;
    }
}

// ---------------------------------------------------------------------------
// The reference sheet.

struct TSheet {
    // X and Y are the corner of the next free cell, RowH the tallest cell in the current row.
    Int32 W, H, X = 0, Y = 0, RowH = 0;
    TFreeKnobDIB D;
    TSheet(Int32 AW, Int32 AH) : W(AW), H(AH), D{NewKnobDIB(AW, AH, Ground)} {}
    void Put(TKnobProbe* K, Int32 Cell) {
        // Wraps before placing, not after filling a row: with W = 528, twelve cells of 44 fit and
        // the thirteenth starts a new row. A NewRow right after a full row therefore leaves no
        // empty one.
        if (X + Cell > W) {
            X = 0;
            Y += RowH;
            RowH = 0;
        }
        const TRect o = K->Outside();
        // Centres the bounds, not the outside rectangle: (44 - 29) / 2 = 7. The assertions below
        // check that what sticks out still stays in the cell; a failing one leaves Put before the
        // cell is used up.
        const Int32 ox = X + (Cell - K->Width()) / 2, oy = Y + (Cell - K->Height()) / 2;
        ASSERT_GE(ox + o.Left, X);
        ASSERT_LE(ox + o.Right, X + Cell);
        ASSERT_LE(oy + o.Bottom, Y + Cell);
        // A knob below the bottom edge is not painted, but the position still moves on, so Y can
        // tell the test how much height was needed.
        if (Y + Cell <= H) PaintKnob(K, D.P, ox, oy);
        X += Cell;
        RowH = std::max(RowH, Cell);
    }
    void NewRow() {
        X = 0;
        Y += RowH;
        RowH = 0;
    }
};

TEST(KnobSheet, EveryStyleAtThreeValuesAndTwoHighlights) {
    // A look takes 3 values times 2 highlights = 6 cells, so a row of 12 holds two looks and 33
    // rows hold up to 66. The further 44 and 72 are the editor's rows at 96 and 192 PPI. More
    // styles need a larger H and a new reference picture.
    constexpr Int32 W = 44 * 12, H = 44 * 33 + 44 + 72;
    TSheet sheet(W, H);
    // One knob per style value; each at values 0, ½, 1 and highlights 0, 1.
    struct Look {
        Int32 Kind, Value;
    };
    std::vector<Look> looks;
    // The position in this list is the Kind that the switch below decodes, so both must keep the
    // same order.
    const Int32 counts[] = {VWPauseStepStyleCount, VWRailStyleCount, VWGearStyleCount,
                            VWGearTextureCount, VWCapStyleCount, VWPointerStyleCount};
    for (Int32 kind = 0; kind < 6; ++kind)
        for (Int32 v = 0; v < counts[kind]; ++v) looks.push_back({kind, v});
    for (size_t i = 0; i < looks.size(); ++i) {
        const Look& l = looks[i];
        for (Int32 value : {0, 1, 2})
            for (Single fx : {0.0f, 1.0f}) {
                // A range of 0 to 2 makes the values 0, 1 and 2 the start, the middle and the end,
                // and puts the pause at 1 exactly on the middle.
                TOwned<TKnobProbe> k{NewKnob(29, 2, value)};
                k->SetPauses({1});
                // These defaults come before the switch, so that the style under test can replace
                // them.
                k->SetGearStyle(VWG_Dented);
                k->SetVectorOptions(vwFillRuler);
                k->SetColorByIndex(1, 0x0040FF40);
                switch (l.Kind) {
                case 0: k->SetPauseStepStyle(TVectorWheelPauseStepStyle(l.Value)); break;
                case 1: k->SetRailStyle(TVectorWheelRailStyle(l.Value)); break;
                case 2: k->SetGearStyle(TVectorWheelGearStyle(l.Value)); break;
                case 3: k->SetGearTexture(TVectorWheelGearTexture(l.Value)); break;
                case 4: k->SetCapStyle(TVectorWheelCapStyle(l.Value)); break;
                case 5:
                    k->SetPointerStyle(TVectorWheelPointerStyle(l.Value));
                    // i counts through the looks of every kind, so a style added to an earlier
                    // kind swaps which pointer styles are painted on the cap.
                    if (i % 2) k->SetVectorOptions(vwPointerOnCap);
                    break;
                }
                k->SetColor(0x00584838);
                k->SetFX(fx);
                sheet.Put(k.get(), 44);
            }
    }
    sheet.NewRow();
    // The editor's knobs: Dented gear, GearChrome cap, full-turn FlatGauge,
    // at 96 and 192 PPI, at rest and highlighted.
    TOwned<TDispMetrics> dm{New<TDispMetrics>()};
    for (Int32 ppi : {96, 192}) {
        dm->SetPPI(ppi, ppi);
        for (Single fx : {0.0f, 1.0f})
            for (Int32 value : {0, 40, 100}) {
                TOwned<TKnobProbe> k{New<TKnobProbe>(nullptr)};
                SetDispMetrics(k.get(), dm.get());
                k->SetBounds(0, 0, ppi == 96 ? 29 : 59, ppi == 96 ? 29 : 59);
                k->Load(0, 100, value);
                k->SetGearStyle(VWG_Dented);
                k->SetCapStyle(VWC_GearChrome);
                k->SetRailStyle(VWR_FlatGauge);
                k->SetAngleSpan(0);
                k->SetColor(0x00403830);
                k->SetFX(fx);
                sheet.Put(k.get(), ppi == 96 ? 44 : 72);
            }
        sheet.NewRow();
    }
    // Knobs beyond the bottom were skipped, so this reports the real cause before the comparison
    // runs.
    ASSERT_LE(sheet.Y, H) << "the sheet outgrew its picture";

    ExpectMatchesReference(sheet.D.P, TestSourceDir(), L"knob_sheet.png");
}

} // namespace
