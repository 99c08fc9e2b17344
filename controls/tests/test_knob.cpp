// The knob's model: the value picked from a point (also by a posted right
// press), the precise hit test, the inc-mode zones, derived colours, the
// parent colour, scaling, the measured outside rectangle and its
// invalidation, the random look, and bad sizes, counts and angles.
#include <gtest/gtest.h>

#include <cmath>
#include <climits>
#include <limits>

#include "AllTools.h"

#include "KnobTestKit.h"

using namespace lctest;

namespace {
// GoogleTest runs this environment's SetUp before the first test and TearDown after the last. It
// takes ownership of the pointer, so nothing here may delete it. Storing the result in a
// namespace-scope constant makes the registration happen during static initialisation, before the
// tests are started.
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);
constexpr double Pi = 3.14159265358979323846;

// A shown 200 x 200 paint root holding a 29 x 29 knob at (50, 50), in a
// place of the screen that no other test program's window covers.
class Knob : public testing::Test {
  public:
    static constexpr Int32 RootX = 620, RootY = 80, KX = 50, KY = 50;
    TPaintRootWindow* Root = nullptr;
    TKnobProbe* K = nullptr;
    void SetUp() override {
        Root = New<TPaintRootWindow>(nullptr);
        Root->SetBounds(RootX, RootY, 200, 200);
        K = New<TKnobProbe>(Root);
        K->SetBounds(KX, KY, 29, 29);
        K->SetParent(Root);
        Root->ShowAt(RootX, RootY, 200, 200);
        Pump();
    }
    // Only Root is freed, because K was created with Root and parented to it. Pumping afterwards
    // drains what the destruction left in the queue, so the next test starts with no stale
    // messages.
    void TearDown() override {
        FreeAndNil(Root);
        Pump();
    }
    // Empties this thread's queue without blocking, returning as soon as PeekMessageW finds
    // nothing. Posted input and pending paints are handled only here, so a test that depends on
    // either must call this before it checks results.
    static void Pump() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    // The cast through Int16 and WORD keeps the sign bits of negative coordinates when they are
    // packed, so points left of or above the knob can be tested. Perform hands the message
    // straight to the knob, so neither the pointer nor the window layout matters.
    LRESULT HitTest(Int32 X, Int32 Y) {
        return K->Perform(CM_HITTEST, 0, MAKELPARAM(static_cast<WORD>(static_cast<Int16>(X)),
                                                    static_cast<WORD>(static_cast<Int16>(Y))));
    }
};

TEST_F(Knob, ValueFromPoint) {
    K->Load(0, 100, 10);
    // Angles grow counterclockwise with y upwards, hence the minus before each sine, while values
    // grow clockwise from the start angle. The default sweep is 12/7 Pi, about 308.6 degrees from
    // 244.3. "Right" is angle 0, so 244.3 / 308.6 = 0.79 gives 79; the top is 154.3 / 308.6, or
    // 50. Both ends of the dead zone give the maximum, even the one beside the minimum.
    const double start = K->StartAngle();
    struct Case {
        const char* Name;
        double X, Y;
        Int32 Want;
    } cases[] = {
        {"straight down", 14, 28, 100},
        {"in the dead zone, beside the minimum end", 14 + 14 * std::cos(start + 0.1), 14 - 14 * std::sin(start + 0.1), 100},
        {"in the dead zone, beside the maximum end", 14 + 14 * std::cos(start + 2 * Pi / 7 - 0.1),
         14 - 14 * std::sin(start + 2 * Pi / 7 - 0.1), 100},
        {"just clockwise of the start", 14 + 13 * std::cos(start - 0.06), 14 - 13 * std::sin(start - 0.06), 1},
        {"the top", 14, 0, 50},
        {"right", 28, 14, 79},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starting from -1, a value outside the range, exposes a call that reports success without
        // writing its result.
        Int32 v = -1;
        EXPECT_EQ(K->ValueFromPoint(Round(c.X), Round(c.Y), v), 1);
        EXPECT_EQ(v, c.Want);
    }
    // A knob wider than high: clicks take the centre the drawing has,
    // (22, 10) on the pixel grid of a 45 x 21 knob.
    K->SetBounds(KX, KY, 45, 21);
    Int32 v = -1;
    EXPECT_EQ(K->ValueFromPoint(32, 10, v), 1);
    EXPECT_EQ(v, 79) << "straight right of the drawn centre";
    K->SetPreciseHitTest(true);
    // The reach is half the height, 10, plus one pixel. Row -1 lies 11 from the centre row and
    // hits; row 22 lies 12 away and misses.
    EXPECT_EQ(HitTest(22, 10 - 11), 1);
    EXPECT_EQ(HitTest(22, 10 + 12), 0);
    // With right clicks switched off the call must return 0 and leave the output alone, so the -1
    // set beforehand has to survive.
    K->SetOptions(K->Options() | wwNoRightClick);
    v = -1;
    EXPECT_EQ(K->ValueFromPoint(14, 0, v), 0);
    EXPECT_EQ(v, -1);
}

// The posted press takes the mouse capture for a moment, so this program
// takes turns with those that move the pointer (SendInput, SetCursorPos).
TEST_F(Knob, PostedRightPressPicksTheValue) {
    K->Load(0, 100, 10);
    // The coordinates are those of Root's client area, since the messages are posted to its
    // handle. In the knob's own terms the point is (14, 1), straight above the centre (14, 14),
    // which is the middle of the sweep and so 50.
    const LPARAM at = MAKELPARAM(KX + 14, KY + 1);
    PostMessageW(Root->Handle(), WM_RBUTTONDOWN, MK_RBUTTON, at);
    // The release is posted together with the press so that one Pump finishes the click and no
    // button state is carried into the teardown.
    PostMessageW(Root->Handle(), WM_RBUTTONUP, 0, at);
    Pump();
    EXPECT_EQ(K->Value(), 50);
}

TEST_F(Knob, PreciseHitTest) {
    K->SetHotSideX(2);
    K->SetHotSideY(6);
    EXPECT_EQ(HitTest(-20, -20), 1) << "without the precise test the flag answers";
    K->SetPreciseHitTest(true);
    EXPECT_EQ(HitTest(14, 14), 1);
    // Measured from the centre at 14: 14 of radius, 6 of hot side and 1 extra pixel make 21, so
    // row -7 is the last hit. Sideways the hot side is 2, so the limit is 17.
    EXPECT_EQ(HitTest(14, -7), 1) << "6 from the hot side and one more pixel";
    EXPECT_EQ(HitTest(14, -8), 0);
    EXPECT_EQ(HitTest(14 + 17, 14), 1);
    EXPECT_EQ(HitTest(14 + 18, 14), 0);
    K->SetHotSideX(0);
    K->SetHotSideY(0);
    K->SetBounds(KX, KY, 34, 34);
    // The corner is about 23 pixels from the centre of this even-sized knob, well beyond its
    // radius of 17, although it lies inside the bounds. The middle of the top edge still hits.
    EXPECT_EQ(HitTest(0, 0), 0) << "the corner of a 34 x 34 knob";
    EXPECT_EQ(HitTest(16, 0), 1);
}

TEST_F(Knob, IncModeZonesAreNotScaled) {
    K->Load(0, 100, 10, wwAutoSize | wwIncMode);
    struct Case {
        Int32 Y, Want;
    } cases[] = {{-10, 14}, {0, 4}, {4, 0}, {8, 0}, {15, 0}, {20, 0}, {25, -1}, {28, -4}, {40, -16}};
    TOwned<TDispMetrics> dm{New<TDispMetrics>()};
    // The same table must hold at both densities, which shows that the zones stay in plain pixels.
    for (Int32 ppi : {96, 192}) {
        dm->SetPPI(ppi, ppi);
        SetDispMetrics(K, dm.get());
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << ppi << " PPI, y " << c.Y);
            // The start value is planted again for every case because each call clears it,
            // including calls that return 0.
            K->SetStart(5);
            EXPECT_EQ(K->GetIncStep(c.Y), c.Want);
            EXPECT_EQ(K->StartValue(), NoValue) << "a stale start value is dropped";
        }
    }
    // Without wwIncMode the step is 0 even at a row that gave 14 before.
    K->SetOptions(wwAutoSize);
    EXPECT_EQ(K->GetIncStep(-10), 0);
}

TEST_F(Knob, Colours) {
    K->SetGearColor(0x00123456);
    EXPECT_EQ(K->GearColor(), 0xFF123456u);
    // One call sets the rail, gear, cap and outline together. The gear and outline colours carry
    // an opaque alpha byte, while the rail and cap colours read back without one.
    K->SetColor(0x00808080);
    EXPECT_EQ(K->RailColor(), 0x00808080);
    EXPECT_EQ(K->GearColor(), 0xFF808080u);
    EXPECT_EQ(K->CapColor(), 0x00808080u);
    EXPECT_EQ(K->Color(), 0x00808080);
    EXPECT_EQ(K->GearOutColor(), 0xFF585858u) << "the rail 40 steps darker";
    // The outline light: the outline 38 steps lighter (+112 × 0x58 / 256);
    // a grey has no saturation to raise.
    EXPECT_LE(ChannelDiff(K->GearOutLight(), 0xFF7E7E7Eu), 1) << std::hex << K->GearOutLight();
    K->SetVectorOptions(K->VectorOptions() | vwAutoGearOutColor);
    K->SetColor(0x00202020);
    EXPECT_EQ(K->GearOutColor(), 0xFF585858u) << "kept with the automatic outline";
    // The platform's parent colour reaches the platform colour only.
    Root->SetColor(0x000000FF);
    Pump();
    EXPECT_EQ(K->CapColor(), 0x00202020u);
    EXPECT_EQ(K->RailColor(), 0x00202020);
    EXPECT_EQ(K->GearColor(), 0xFF202020u);
}

TEST_F(Knob, ScalingKeepsTheWidthsParity) {
    // Doubling 29 gives 58, which moves up to 59 because the old width was odd. Below, 30 × 3 / 2
    // = 45 moves down to 44, so the correction can go either way.
    K->ChangeScale(2, 1);
    EXPECT_EQ(K->Width(), 59);
    EXPECT_EQ(K->Height(), 59);
    K->SetBounds(KX, KY, 30, 30);
    K->ChangeScale(3, 2);
    EXPECT_EQ(K->Width(), 44) << "45 takes the old even parity";
}

TEST_F(Knob, MeasuredOutsideRectAndItsInvalidation) {
    K->Load(0, 100, 10);
    const TRect plain = K->Outside();
    EXPECT_EQ(plain.Left, 0);
    EXPECT_EQ(plain.Top, 0);
    EXPECT_EQ(plain.Right, 29);
    EXPECT_GE(plain.Bottom, 29) << "the cap shadow may reach below";
    K->SetPauses({25, 50, 75});
    // Pause marks need 4 more pixels on each side: the left edge goes from 0 to -4 and the right
    // from 29 to 33. Rectangles from Outside are relative to the knob and may have negative edges.
    const TRect marks = K->Outside();
    EXPECT_EQ(marks.Left, -4);
    EXPECT_EQ(marks.Top, -4);
    EXPECT_EQ(marks.Right, 33);
    EXPECT_GE(marks.Bottom, 33);
    // Ignored pauses keep their room.
    K->SetIgnorePauses(true);
    K->UpdateLayout();
    EXPECT_EQ(K->Outside(), marks);
    K->SetIgnorePauses(false);
    // Dropping the pauses repaints the old, larger area too.
    Pump();
    // Clearing Root's update region first means that whatever UpdateRects reports was invalidated
    // by the SetPauses call that follows.
    ValidateRect(Root->Handle(), nullptr);
    K->SetPauses({});
    EXPECT_EQ(K->Outside(), plain);
    const std::vector<TRect> u = UpdateRects(Root->Handle());
    // The union starts inverted, so if nothing was invalidated all four comparisons below fail
    // instead of passing by accident.
    TRect all{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
    for (const TRect& r : u) {
        all.Left = std::min(all.Left, r.Left);
        all.Top = std::min(all.Top, r.Top);
        all.Right = std::max(all.Right, r.Right);
        all.Bottom = std::max(all.Bottom, r.Bottom);
    }
    // Update rectangles are in Root's coordinates, so the knob's position is added: a left edge of
    // -4 becomes 46.
    EXPECT_LE(all.Left, KX + marks.Left);
    EXPECT_LE(all.Top, KY + marks.Top);
    EXPECT_GE(all.Right, KX + marks.Right);
    EXPECT_GE(all.Bottom, KY + marks.Bottom);
}

TEST_F(Knob, RandomizeKeepsItsRules) {
    bool sawBelmo = false, sawLine = false;
    for (int i = 0; i < 300; ++i) {
        K->Randomize();
        SCOPED_TRACE(i);
        ASSERT_NE(K->RailStyle(), VWR_None);
        ASSERT_NE(K->CapStyle(), VWC_None);
        ASSERT_NE(K->CapStyle(), VWC_Nothing);
        if (K->RailStyle() == VWR_RulerInBelmo) {
            sawBelmo = true;
            ASSERT_EQ(K->CapStyle(), VWC_BevelledBelmo);
            ASSERT_EQ(K->RailColor(), static_cast<TColor>(K->CapColor()));
        }
        if (K->RailStyle() == VWR_Line) {
            sawLine = true;
            ASSERT_EQ(K->GearSize(), 1.0f);
        } else {
            // The small slack allows for float rounding when a size lands on the lower limit of
            // 0.7.
            ASSERT_GT(K->GearSize(), 0.7f - 1e-6f);
            ASSERT_LE(K->GearSize(), 0.9f);
        }
        ASSERT_GE(K->DentCount(), 3);
        ASSERT_LE(K->DentCount(), 12);
        ASSERT_EQ(K->FillPressedColor(), ColorAdd(K->FillColor(), 64));
        ASSERT_GE(K->DentGap(), -1.0f);
        ASSERT_LT(K->DentGap(), 1.0f);
    }
    // Requiring a line rail at least once proves that its branch was exercised. The Belmo pair is
    // not required: at 1 in 231, 300 rounds miss it about a quarter of the time.
    EXPECT_TRUE(sawLine);
    (void)sawBelmo; // rare: 1 in 11 × 1 in 21
}

TEST_F(Knob, AnglesAndArcs) {
    EXPECT_FLOAT_EQ(K->StartAngle(), Single((1.5 - 1.0 / 7) * Pi));
    EXPECT_FLOAT_EQ(K->EndAngle(), Single((1.5 + 1.0 / 7) * Pi));
    K->Load(0, 127, 0, wwAutoSize | wwEndless);
    // A span of 0 makes both end angles meet at the bottom, giving a full turn. The second
    // argument of GetValueArc is half the arc's width: 3 Pi / 40 is 13.5 degrees, so the arc
    // covers 27. A quarter of the turn clockwise from the bottom puts its middle at Pi, on the
    // left.
    K->SetAngleSpan(0);
    Single f, t;
    K->GetValueArc(0.25f, Single(3 * Pi / 40), f, t);
    EXPECT_NEAR(t - f, 27 * Pi / 180, 1e-5) << "27 degrees around the value";
    EXPECT_NEAR((f + t) / 2, 1.5 * Pi - 0.25 * 2 * Pi, 1e-5);
    K->SetOptions(wwAutoSize | wwCentered);
    K->SetAngleSpan(1.0f / 7);
    // A centred arc starts at the top, Pi / 2, and runs clockwise to the value: 244.3 - 0.75 ×
    // 308.6 leaves about 12.9 degrees. Here f is therefore larger than t.
    K->GetValueArc(0.75f, 0, f, t);
    EXPECT_NEAR(f, Pi / 2, 1e-5) << "from the middle of the sweep";
    EXPECT_NEAR(t, K->StartAngle() - 0.75 * K->Sweep(), 1e-5);
    // Angles that are not numbers are not taken.
    K->SetStartAngle(std::numeric_limits<Single>::quiet_NaN());
    K->SetEndAngle(std::numeric_limits<Single>::infinity());
    EXPECT_FLOAT_EQ(K->StartAngle(), Single((1.5 - 1.0 / 7) * Pi));
    EXPECT_FLOAT_EQ(K->EndAngle(), Single((1.5 + 1.0 / 7) * Pi));
}

// Bad sizes, counts and angles: nothing drawn outside the outside rectangle,
// nothing crashes.
TEST(KnobBadInput, NothingOutsideTheOutsideRect) {
    const Single nan = std::numeric_limits<Single>::quiet_NaN();
    struct Case {
        const char* Name;
        Int32 W, H;
        Single Size;
        Int32 Dents;
        bool SameAngles, Endless;
    } cases[] = {
        {"0 x 0", 0, 0, 0.9f, 7, false, false},      {"1 x 1", 1, 1, 0.9f, 7, false, false},
        {"0 x 20", 0, 20, 0.9f, 7, false, false},    {"30 x 0", 30, 0, 0.9f, 7, false, false},
        {"NaN sizes", 29, 29, nan, 7, false, false}, {"negative sizes", 29, 29, -3, 7, false, false},
        {"huge sizes", 29, 29, 1e30f, 7, false, false}, {"no dents", 29, 29, 0.9f, 0, false, false},
        {"many dents", 29, 29, 0.9f, 1000, false, false}, {"full turn", 29, 29, 0.9f, 7, true, false},
        {"full turn, endless", 29, 29, 0.9f, 7, true, true}, {"wide", 45, 21, 0.9f, 7, false, false},
    };
    const TVectorWheelRailStyle rails[] = {VWR_Gauge, VWR_RulerIn, VWR_InterFill, VWR_SolidRulerOut, VWR_Line,
                                           VWR_RulerInBelmo};
    const TVectorWheelGearStyle gears[] = {VWG_None, VWG_Smooth, VWG_Cog, VWG_Dented};
    const TVectorWheelCapStyle caps[] = {VWC_SoftBump, VWC_GearChrome, VWC_GearGlass, VWC_LEDRing, VWC_BevelledBelmo};
    const TVectorWheelPauseStepStyle marks[] = {VWPS_Dot, VWPS_Arc, VWPS_Arrow, VWPS_Ruler};
    // Counts knobs across all cases and picks the pointer, cap, mark and option by remainder, so
    // these vary without multiplying the 12 × 6 × 4 = 288 combinations.
    Int32 n = 0;
    for (const Case& c : cases) {
        for (TVectorWheelRailStyle rail : rails)
            for (TVectorWheelGearStyle gear : gears) {
                SCOPED_TRACE(testing::Message() << c.Name << ", rail " << int(rail) << ", gear " << int(gear));
                TOwned<TKnobProbe> k{New<TKnobProbe>(nullptr)};
                k->Load(0, 100, 50, wwAutoSize | (c.Endless ? TWheelOptions(wwEndless) : TWheelOptions(0)));
                k->SetPauses({25, 50});
                k->SetBounds(0, 0, c.W, c.H);
                k->SetRailStyle(rail);
                k->SetGearStyle(gear);
                k->SetPointerStyle(TVectorWheelPointerStyle(n % VWPointerStyleCount));
                k->SetCapStyle(caps[n % 5]);
                k->SetPauseStepStyle(marks[n % 4]);
                k->SetVectorOptions((n & 1) ? vwPointerOnCap : 0);
                ++n;
                k->SetGearSize(c.Size);
                k->SetCapSize(c.Size);
                k->SetDentSize(c.Size);
                k->SetGearShadowSize(c.Size);
                k->SetCapShadowSize(c.Size);
                k->SetDentCount(c.Dents);
                if (c.SameAngles) k->SetAngleSpan(0);
                k->SetFX(1);
                // Dent counts are clamped to 1 to 28, so both 0 and 1000 from the table must come
                // back inside that range.
                ASSERT_GE(k->DentCount(), 1);
                ASSERT_LE(k->DentCount(), 28);
                const TRect o = k->Outside();
                // Checked before the bitmap is created, so a size such as 1e30 fails here instead
                // of asking for a huge width.
                ASSERT_LE(o.Width(), 29 * 64) << "a bounded area";
                // A ring 8 pixels wide surrounds the outside rectangle. Subtracting o.Left and
                // o.Top when painting puts the rectangle's corner at (8, 8), even when its edges
                // are negative.
                const Int32 pad = 8, w = o.Width() + 2 * pad, h = o.Height() + 2 * pad;
                TFreeKnobDIB d{NewKnobDIB(std::max(w, 1), std::max(h, 1), 0x11223344u)};
                PaintKnobUnclipped(k.get(), d.P, pad - o.Left, pad - o.Top);
                for (Int32 y = 0; y < h; ++y)
                    for (Int32 x = 0; x < w; ++x) {
                        const bool inside = x >= pad && x < pad + o.Width() && y >= pad && y < pad + o.Height();
                        if (!inside) {
                            // Any ring pixel that lost the fill colour was painted beyond the
                            // measured rectangle.
                            ASSERT_EQ(d->Px(x, y), 0x11223344u) << x << "," << y;
                        }
                    }
            }
    }
}

} // namespace
