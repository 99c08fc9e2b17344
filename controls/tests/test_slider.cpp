// The vector fader: the editor's fader as one fixture (layout, pauses, the
// ruler fitting, its rail and pause bars on real pixels), the size and
// scaling rules, the ruler pan, the value under a point, stepping toward a
// press beside the handle, and bad sizes and settings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "AggRecorder.h"
#include "QuickTimers.h"
#include "CommonQuickControls_Slider.h"
#include "DIB.h"
#include "WheelTestKit.h"
#include "FaderLook.h"

using namespace lctest;

namespace {
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);

class TSliderProbe : public TVectorSlider {
  public:
    using TVectorSlider::TVectorSlider;
    void IgnorePauses(bool V) { FIgnorePauses = V; }
    void SetDragState(Int32 V) { FDragState = V; }
    void SetFX(Single V) { FFXLevel = V; }

  protected:
    ~TSliderProbe() override = default;
};

// A bitmap that can take a recorder as its renderer.
class TRecDIB : public TDIBmp {
  public:
    using TDIBmp::TDIBmp;
    void Use(IAggRenderer* R) {
        FRenderer = R;
        R->ResetTransform();
    }
    void Forget() { FRenderer = nullptr; }
    Cardinal Px(Int32 X, Int32 Y) const {
        Cardinal v;
        std::memcpy(&v, PixelAddress(X - OriginX(), Y - OriginY()), 4);
        return v;
    }
};

constexpr Cardinal Red = 0x000000FF; // TColor: red in the low byte
// A bar pixel: the colour's RGB at full coverage, up to the primitive's
// last bit of coverage at whole-pixel edges.
bool IsRed(Cardinal P) { return (P & 0xFFFF) == 0 && (P >> 24) >= 0xFD && ((P >> 16) & 0xFF) >= 0xFD; }
bool IsBlack(Cardinal P) { return (P & 0xFFFFFF) == 0 && (P >> 24) >= 0xFD; }

class Fader : public testing::Test {
  public:
    TPaintRootWindow* Root = nullptr;
    TSliderProbe* F = nullptr;
    void SetUp() override {
        Root = New<TPaintRootWindow>(nullptr);
        Root->SetBounds(0, 0, 300, 300);
        F = New<TSliderProbe>(Root);
        F->SetParent(Root);
    }
    void TearDown() override { FreeAndNil(Root); }
    // The settings editor's gain fader at 96 PPI.
    void MakeEditorFader(Int32 Value = 0) {
        F->BeginLoading();
        F->SetBounds(100, 20, 38, 115);
        ApplyExampleFaderLook(F);
        F->SetValue(Value);
        F->RailSize = 2;
        F->SetColorByIndex(0, TColor(Red));
        F->EndLoading();
    }
    // Paints the fader into a cleared bitmap covering its outside
    // rectangle; the bitmap's (0, 0) is the control's (OX, OY).
    TRecDIB* PaintReal(Int32& OX, Int32& OY) {
        const TRect o = F->OutsideRect();
        OX = o.Left;
        OY = o.Top;
        auto* d = new TRecDIB(std::max(o.Width(), 1) + 8, std::max(o.Height(), 1) + 8, 32, true);
        d->FillRect(TRect{0, 0, d->Width(), d->Height()}, 0, 256);
        PaintControlToDIB(F, d, -o.Left + 4, -o.Top + 4);
        OX -= 4;
        OY -= 4;
        return d;
    }
};

TEST_F(Fader, EditorFaderLayout) {
    MakeEditorFader();
    EXPECT_EQ(F->Width(), 38);
    EXPECT_EQ(F->Height(), 115); // 88 is already four steps of 22
    EXPECT_EQ(F->HandleSize(), 27);
    EXPECT_EQ(F->HandleTo() - F->HandleFrom(), 20);
    EXPECT_EQ(F->HandleTop(), -13);
    EXPECT_EQ(F->HandleBottom(), 14);
    EXPECT_EQ(F->RailFrom(), 18);
    EXPECT_EQ(F->RailTo(), 20);
    EXPECT_EQ(F->TravelStart(), 13);
    EXPECT_EQ(F->PosAtMin(), 101);
    EXPECT_EQ(F->GetTravelLength(), 88);
    EXPECT_EQ(F->ShadowExtent(), 3);
    EXPECT_EQ(F->Pauses(), (std::vector<Int32>{-60, 0, 60}));
    EXPECT_EQ(F->OutsideRect(), (TRect{-3, 0, 41, 118}));
    Int32 v = 99;
    EXPECT_EQ(F->ValueFromPoint(5, 13, v), 3);
    EXPECT_EQ(v, 120);
    F->ValueFromPoint(5, 101, v);
    EXPECT_EQ(v, -120);
    F->ValueFromPoint(5, 57, v);
    EXPECT_EQ(v, 0);
}

TEST_F(Fader, EditorFaderGaugeReachesFourPlusOnePastTheTravel) {
    MakeEditorFader();
    TRecDIB d(60, 140, 32, true);
    TAggRecorder rec;
    d.Use(&rec);
    PaintControlToDIB(F, &d, 0, 0);
    d.Forget();
    // Rail 18..20 grown by the outline; travel 13..102 plus e = 4 and the outline.
    EXPECT_NE(std::find(rec.Calls.begin(), rec.Calls.end(), "FillRoundRect 17 8 21 107 2"), rec.Calls.end());
}

TEST_F(Fader, EditorFaderPauseBarsOnBothSidesOnlyTheCurrentInFill) {
    MakeEditorFader(0);
    Int32 ox, oy;
    {
        std::unique_ptr<TRecDIB> d(PaintReal(ox, oy));
        // Bars two pixels long: x -3..-1 and 39..41; pause 0 at row 57, -60 at 79, 60 at 35.
        for (Int32 x : {-3, -2, 39, 40}) {
            SCOPED_TRACE(x);
            EXPECT_TRUE(IsRed(d->Px(x - ox, 57 - oy))) << std::hex << d->Px(x - ox, 57 - oy);
            EXPECT_TRUE(IsBlack(d->Px(x - ox, 79 - oy))) << std::hex << d->Px(x - ox, 79 - oy); // rail shade of black
            EXPECT_TRUE(IsBlack(d->Px(x - ox, 35 - oy)));
            EXPECT_EQ(d->Px(x - ox, 58 - oy), 0u);
        }
        EXPECT_EQ(d->Px(-4 - ox, 57 - oy), 0u);
        EXPECT_EQ(d->Px(41 - ox, 57 - oy), 0u);
    }
    F->IgnorePauses(true); // state 1: no bars
    EXPECT_EQ(F->GetPauseMarkState(), 1);
    std::unique_ptr<TRecDIB> d(PaintReal(ox, oy));
    EXPECT_EQ(d->Px(-2 - ox, 57 - oy), 0u);
    EXPECT_EQ(d->Px(40 - ox, 79 - oy), 0u);
}

TEST_F(Fader, HandleSizeTakesTheThinLineParity) {
    F->SetHandleSize(30);
    EXPECT_EQ(F->HandleSize(), 31);
    F->SetHandleSize(28);
    EXPECT_EQ(F->HandleSize(), 29);
}

TEST_F(Fader, ChangeScaleKeepsRailParityAndAcrossSize) {
    struct Case {
        Int32 M, D, Rail, Want;
    } cases[] = {{3, 2, 2, 2}, {3, 2, 3, 5}, {2, 1, 2, 4}, {2, 1, 3, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.M << "/" << c.D << " rail " << c.Rail);
        TSliderProbe* f = New<TSliderProbe>(Root);
        f->SetParent(Root);
        f->SetBounds(0, 0, 37, 120);
        f->RailSize = c.Rail;
        f->RailPressedSize = c.Rail;
        f->ChangeScale(c.M, c.D);
        EXPECT_EQ(f->RailSize, c.Want);
        EXPECT_EQ(f->RailPressedSize, c.Want);
        EXPECT_EQ(f->Width() & 1, 1);
        EXPECT_EQ(f->HandleSize() & 1, 1); // the thin line of 1 pixel
        f->Free();
    }
}

TEST_F(Fader, RulerPanMovesTheRailAndLeavesTheRulerOneSide) {
    struct Case {
        Single Pan;
        bool Alt;
        Single RailFrom, RulerFrom, RulerTo;
    } cases[] = {
        // room = 40 - 2 - 2 - 6 = 30, shift 15: the centre 20 moves to 30 (held
        // HA/2 from the far side) or to 10; half the pan moves it by 7.5, rounded.
        {1, false, 29, 0, 0},
        {-1, false, 9, 40, 40},
        {1, true, 19, 0, 0},
        {0.5f, false, 27, 0, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Pan << " alt " << c.Alt);
        F->SetBounds(0, 0, 40, 100);
        F->SetHandleSize(33); // HA = Round(33 x 0.6) = 20
        F->SetVectorOptions(c.Alt ? (F->VectorOptions() | vwAltRulerPan) : (F->VectorOptions() & ~vwAltRulerPan));
        F->RulerPan = c.Pan;
        F->CalcLayout();
        EXPECT_EQ(F->RulerFrom(), c.RulerFrom);
        EXPECT_EQ(F->RulerTo(), c.RulerTo);
        EXPECT_EQ(F->RailFrom(), c.RailFrom);
    }
}

TEST_F(Fader, HorizontalMinimumIsOnTheLeft) {
    F->SetOrientation(trHorizontal);
    F->BeginLoading();
    F->SetMin(-50);
    F->SetMax(50);
    F->SetBounds(0, 0, 120, 30);
    F->EndLoading();
    F->CalcLayout();
    Int32 v = 0;
    F->ValueFromPoint(120 - 1 - Int32(F->PosAtMin()), 5, v);
    EXPECT_EQ(v, -50);
    F->ValueFromPoint(0, 5, v);
    EXPECT_EQ(v, -50);
    F->ValueFromPoint(119, 5, v);
    EXPECT_EQ(v, 50);
}

TEST_F(Fader, IncModeStepsTowardThePointer) {
    MakeEditorFader(0);
    // 5 pixels beyond the maximum end: 5 + 1 steps.
    EXPECT_EQ(F->GetIncStep(Int32(F->TravelStart()) - 5), 6);
    // Inside the handle grown by 20 %: the inherited count (no inc mode: 0).
    EXPECT_EQ(F->GetIncStep(57), 0);
    EXPECT_EQ(F->GetIncStep(57 - 13 - 4), 0);
    EXPECT_EQ(F->GetIncStep(57 + 14 + 6), -1);
    // While stepping the start value is the pointer's own value.
    F->SetDragState(2);
    EXPECT_EQ(F->GetIncStep(35), 1);
    EXPECT_EQ(F->StartValue(), 60);
    F->SetDragState(0);
}

TEST_F(Fader, DefaultFaderShorterThanItsHandleKeepsItsEnds) {
    // 29 x 29 with HandleSize 31: no travel, never a swapped one.
    F->SetHandleSize(30);
    F->CalcLayout();
    EXPECT_LE(F->PosSpan(), 0);
    Int32 v = 7;
    F->ValueFromPoint(3, 3, v);
    EXPECT_EQ(v, F->Min());
    Single a, b;
    F->GetFillSpan(a, b, 0.5f);
    EXPECT_LE(a, b);
}

// Records one paint of the fader.
std::vector<std::string> Record(TVectorSlider* F, TAggRecorder& Rec) {
    TRecDIB d(80, 160, 32, true);
    d.Use(&Rec);
    Rec.Calls.clear();
    PaintControlToDIB(F, &d, 20, 10);
    d.Forget();
    return Rec.Calls;
}
bool Has(const std::vector<std::string>& Calls, const std::string& Call) {
    return std::find(Calls.begin(), Calls.end(), Call) != Calls.end();
}

TEST_F(Fader, EditorClassicHandleAtRestAndPressed) {
    MakeEditorFader(0);
    F->SetPointerStyle(VSP_CarvedLine);
    // H = (9, 44, 29, 71): pinch 2.5, border 0.9, mid 10, tlw 1.2; I.Left =
    // 9 + 0.6 + 0.9 + 1, band B = (I.Left + 2.5 - 0.6, 54, I.Right - 2.5 + 0.6, 61).
    TAggRecorder rec;
    std::vector<std::string> calls = Record(F, rec);
    EXPECT_TRUE(Has(calls, "FillRect 13.4 53 24.6 62"));
    EXPECT_TRUE(Has(calls, "LinearGradient 10.5 44.5 10.5 70.5 1")); // the body, half a pixel past H shrunk by LW
    // Pressed: one pixel shorter at each end, the border a pixel wider, the
    // band a pixel shorter at each end.
    F->SetFX(1);
    calls = Record(F, rec);
    EXPECT_TRUE(Has(calls, "FillRect 14.4 54 23.6 61"));
    EXPECT_TRUE(Has(calls, "LinearGradient 10.5 45.5 10.5 69.5 1"));
}

TEST_F(Fader, HandleColourBlendsOnlyWithAPressedColour) {
    MakeEditorFader(0);
    F->SetHandleStyle(VSH_PointUp);
    F->SetColorByIndex(2, TColor(0x00336699));
    F->SetFX(1);
    TAggRecorder rec;
    Record(F, rec);
    EXPECT_NE(std::find(rec.FillColors.begin(), rec.FillColors.end(), 0xFF336699u), rec.FillColors.end());
    F->SetColorByIndex(3, TColor(0x00102030));
    rec.FillColors.clear();
    Record(F, rec);
    EXPECT_NE(std::find(rec.FillColors.begin(), rec.FillColors.end(), 0xFF102030u), rec.FillColors.end());
}

TEST_F(Fader, PointersThatDrawNothingOnAHandle) {
    MakeEditorFader(0);
    struct Case {
        TVectorSliderHandleStyle Handle;
        std::vector<TVectorSliderPointerStyle> Nothing;
    } cases[] = {
        {VSH_Classic, {VSP_ColorDots}},
        {VSH_Mixer, {VSP_Band, VSP_FullBand, VSP_Opening, VSP_Opening2, VSP_Grid, VSP_Holes, VSP_ColorDots}},
        {VSH_ChromeKnob, {VSP_Opening, VSP_Opening2, VSP_Grid, VSP_Holes}},
    };
    for (const Case& c : cases) {
        F->SetHandleStyle(c.Handle);
        F->SetPointerStyle(VSP_None);
        TAggRecorder rec;
        const std::vector<std::string> none = Record(F, rec);
        for (TVectorSliderPointerStyle p : c.Nothing) {
            SCOPED_TRACE(testing::Message() << "handle " << Int32(c.Handle) << " pointer " << Int32(p));
            F->SetPointerStyle(p);
            EXPECT_EQ(Record(F, rec), none);
        }
        // A pointer that draws does add calls.
        F->SetPointerStyle(VSP_ColorLine);
        EXPECT_NE(Record(F, rec), none);
    }
}

TEST_F(Fader, GridPointerDrawsDarkAndLightRows) {
    MakeEditorFader(0);
    Int32 ox, oy;
    F->SetPointerStyle(VSP_None);
    std::unique_ptr<TRecDIB> plain(PaintReal(ox, oy));
    F->SetPointerStyle(VSP_Grid);
    std::unique_ptr<TRecDIB> grid(PaintReal(ox, oy));
    // n = Round((8.2 + 0.25) / 4) = 2 line pairs from row 56 in the handle's middle column.
    Int32 darker = 0, lighter = 0;
    std::vector<Int32> rows;
    for (Int32 y = 40; y < 75; ++y) {
        const Cardinal a = plain->Px(19 - ox, y - oy), b = grid->Px(19 - ox, y - oy);
        if ((b & 0xFF) < (a & 0xFF)) ++darker, rows.push_back(-y);
        else if ((b & 0xFF) > (a & 0xFF)) ++lighter, rows.push_back(y);
    }
    EXPECT_EQ(darker, 2);
    EXPECT_EQ(lighter, 2);
    EXPECT_EQ(rows, (std::vector<Int32>{-56, 57, -58, 59}));
}

TEST_F(Fader, LineRailAtMinimumStillFillsOnePixel) {
    MakeEditorFader(-120);
    F->SetOptions(F->Options() & ~wwCentered);
    F->RailStyle = VSR_Line;
    TAggRecorder rec;
    const std::vector<std::string> calls = Record(F, rec);
    // The fill capsule from the minimum row 101 to 102.
    EXPECT_NE(std::find(rec.FillColors.begin(), rec.FillColors.end(), 0xFF0000FFu), rec.FillColors.end());
    EXPECT_TRUE(Has(calls, "MoveTo 18 101"));
    EXPECT_TRUE(Has(calls, "LineTo 20 102"));
}

TEST_F(Fader, TransparentRulerSmallTicksAt96) {
    MakeEditorFader(0);
    F->RulerStyle = VSRU_Transparent;
    F->PauseStepStyle = VSPS_None;
    F->SetRulerSmallSteps(2); // a tick every 11 px: big at 13, 35, .., 101; small at 24, 46, ..
    F->CalcLayout();
    Int32 ox, oy;
    std::unique_ptr<TRecDIB> d(PaintReal(ox, oy));
    const Cardinal big = d->Px(2 - ox, 13 - oy), small = d->Px(2 - ox, 24 - oy);
    EXPECT_GE(big >> 24, 0xFDu) << std::hex << big;
    EXPECT_NEAR(Int32(small >> 24), 96 * 255 / 256, 1) << std::hex << small;
    // Both at full length: the small tick reaches the control's edge too.
    EXPECT_NE(d->Px(0 - ox, 24 - oy), 0u);
}

TEST_F(Fader, DotMarksStayInsideTheOutsideRect) {
    // A dot of radius 2 centred on 10 inks columns 9 to 11 only: a mark
    // centred 3 pixels left of the ruler ends at column -4, which the
    // outside rectangle's d + S(1) = 4 already holds.
    TOwned<TDIBmp> d(New<TDIBmp>(20, 20, 32, true));
    d->FillRect(TRect{0, 0, 20, 20}, 0, 256);
    d->Disc(10, 10, 0, 2, 0xFFFFFFFFu, 1.0f);
    auto px = [&](Int32 X) {
        Cardinal v;
        std::memcpy(&v, d->PixelAddress(X, 10), 4);
        return v;
    };
    Int32 first = -1, last = -1;
    for (Int32 x = 0; x < 20; ++x)
        if (px(x) != 0) {
            if (first < 0) first = x;
            last = x;
        }
    EXPECT_EQ(first, 9);
    EXPECT_EQ(last, 11);
    MakeEditorFader(0);
    F->PauseStepStyle = VSPS_Dot;
    F->CalcLayout();
    EXPECT_EQ(F->OutsideRect().Left, -4);
    EXPECT_EQ(F->OutsideRect().Right, 38 + 4);
}

TEST_F(Fader, BadSizesAndSettingsDrawInsideTheOutsideRect) {
    struct Case {
        const char* Name;
        Int32 W, H, HandleSize, Rail, Min, Max;
        Single Aspect, Pinch, Shadow, Pan;
    } cases[] = {
        {"0x0", 0, 0, 30, 2, 0, 100, 0.6f, 0, 0.2f, 0},
        {"0xN", 0, 80, 30, 2, 0, 100, 0.6f, 0, 0.2f, 0},
        {"short", 20, 10, 30, 2, 0, 100, 0.6f, 0, 0.2f, 0},
        {"handle 0", 30, 100, 0, 2, 0, 100, 0.6f, 0, 0.2f, 0},
        {"handle negative", 30, 100, -9, 2, 0, 100, 0.6f, 0, 0.2f, 0},
        {"NaN", 30, 100, 30, 2, 0, 100, NAN, NAN, NAN, NAN},
        {"wide rail", 30, 100, 30, 1000, 0, 100, 0.6f, 0, 0.2f, 0},
        {"max = min", 30, 100, 30, 2, 5, 5, 0.6f, 0, 0.2f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        F->BeginLoading();
        F->SetMin(c.Min);
        F->SetMax(c.Max);
        F->SetBounds(0, 0, c.W, c.H);
        F->EndLoading();
        F->SetHandleSize(c.HandleSize);
        F->RailSize = c.Rail;
        F->HandleSizeAspect = c.Aspect;
        F->HandlePinch = c.Pinch;
        F->ShadowSize = c.Shadow;
        F->RulerPan = c.Pan;
        F->RailStyle = VSR_Gauge;
        F->CalcLayout();
        for (Single x : {F->RailFrom(), F->RailTo(), F->PosAtMin(), F->PosSpan(), F->HandleFrom(), F->RulerTo(),
                         F->ShadowExtent()})
            EXPECT_TRUE(std::isfinite(x));
        EXPECT_LE(F->PosSpan(), 0);
        const TRect o = F->OutsideRect();
        Int32 ox, oy;
        std::unique_ptr<TRecDIB> d(PaintReal(ox, oy));
        Int32 outside = 0;
        for (Int32 y = 0; y < d->Height(); ++y)
            for (Int32 x = 0; x < d->Width(); ++x) {
                const Int32 cx = x + ox, cy = y + oy;
                const bool in = cx >= o.Left && cx < o.Right && cy >= o.Top && cy < o.Bottom;
                if (!in && d->Px(x, y) != 0) ++outside;
            }
        EXPECT_EQ(outside, 0);
    }
}

} // namespace
