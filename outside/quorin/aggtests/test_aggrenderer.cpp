// portable: the vector path renderer: slots, coverage, winding, strokes, gradients, clipping and buffer safety.
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "AggRenderer.h"
#include "SupersampleKit.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// Slot index of a virtual member (the Itanium C++ ABI, which both compilers
// here use, stores 1 + the byte offset in the vtable).
template <typename M> std::size_t SlotOf(M Member) {
    static_assert(sizeof(M) == 2 * sizeof(void*));
    std::uintptr_t raw[2];
    std::memcpy(raw, &Member, sizeof raw);
    return (raw[0] - 1) / sizeof(void*);
}

TEST(AggRenderer, EverySlotSitsAtItsNumber) {
    EXPECT_EQ(SlotOf(&IAggRenderer::Release), 0u);
    EXPECT_EQ(SlotOf(&IAggRenderer::AttachBuffer), 1u);
    EXPECT_EQ(SlotOf(&IAggRenderer::SetCompositionMode), 15u);
    EXPECT_EQ(SlotOf(&IAggRenderer::SetFillColor), 26u);
    EXPECT_EQ(SlotOf(&IAggRenderer::NoFill), 28u);
    EXPECT_EQ(SlotOf(&IAggRenderer::SetLineColor), 29u);
    EXPECT_EQ(SlotOf(&IAggRenderer::NoLine), 31u);
    EXPECT_EQ(SlotOf(&IAggRenderer::SetLineWidth), 42u);
    EXPECT_EQ(SlotOf(&IAggRenderer::SetLineCap), 44u);
    EXPECT_EQ(SlotOf(&IAggRenderer::SetJoin), 46u);
    EXPECT_EQ(SlotOf(&IAggRenderer::ResetTransform), 52u);
    EXPECT_EQ(SlotOf(&IAggRenderer::Rotate), 55u);
    EXPECT_EQ(SlotOf(&IAggRenderer::Scale), 56u);
    EXPECT_EQ(SlotOf(&IAggRenderer::Translate), 58u);
    EXPECT_EQ(SlotOf(&IAggRenderer::StrokeLine), 61u);
    EXPECT_EQ(SlotOf(&IAggRenderer::FillRect), 63u);
    EXPECT_EQ(SlotOf(&IAggRenderer::FillRoundRect), 64u);
    EXPECT_EQ(SlotOf(&IAggRenderer::FillEllipse), 67u);
    EXPECT_EQ(SlotOf(&IAggRenderer::StrokeArc), 68u);
    EXPECT_EQ(SlotOf(&IAggRenderer::NewPath), 82u);
    EXPECT_EQ(SlotOf(&IAggRenderer::MoveTo), 83u);
    EXPECT_EQ(SlotOf(&IAggRenderer::LineTo), 85u);
    EXPECT_EQ(SlotOf(&IAggRenderer::HLineTo), 87u);
    EXPECT_EQ(SlotOf(&IAggRenderer::ArcTo), 91u);
    EXPECT_EQ(SlotOf(&IAggRenderer::QuadTo), 93u);
    EXPECT_EQ(SlotOf(&IAggRenderer::CurveTo), 97u);
    EXPECT_EQ(SlotOf(&IAggRenderer::AddEllipse), 101u);
    EXPECT_EQ(SlotOf(&IAggRenderer::ClosePath), 102u);
    EXPECT_EQ(SlotOf(&IAggRenderer::Render), 103u);
    EXPECT_EQ(SlotOf(&IAggRenderer::GradientTable), 120u);
    EXPECT_EQ(SlotOf(&IAggRenderer::LinearGradient), 121u);
    EXPECT_EQ(SlotOf(&IAggRenderer::CircleGradient), 122u);
    EXPECT_EQ(SlotOf(&IAggRenderer::RadialGradient), 123u);
    EXPECT_EQ(SlotOf(&IAggRenderer::ClipBox), 124u);
    EXPECT_EQ(SlotOf(&IAggRenderer::HitTest), 126u);
    EXPECT_EQ(SlotOf(&IAggRenderer::SetOutputScale), 127u);
    EXPECT_EQ(SlotOf(&IAggRenderer::SetContour), 129u);
    // Nothing before the first slot: no virtual destructor, one table pointer.
    EXPECT_EQ(sizeof(IAggRenderer), sizeof(void*));
}

// A bitmap with a guard band of canary pixels all around it.
struct TCanvasFixture {
    static constexpr Cardinal Canary = 0xA5C3E1F7u;
    static constexpr int Pad = 16;
    int W, H, Full;
    std::vector<Cardinal> Mem;
    IAggRenderer* R;

    TCanvasFixture(int AW, int AH, Cardinal Fill = 0) : W(AW), H(AH), Full(AW + 2 * Pad) {
        Mem.assign(std::size_t(Full) * (H + 2 * Pad), Canary);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) At(x, y) = Fill;
        R = AggNewRenderer();
        R->AttachBuffer(&At(0, 0), W, H, Full * 4);
    }
    ~TCanvasFixture() { R->Release(); }
    Cardinal& At(int X, int Y) { return Mem[std::size_t(Y + Pad) * Full + X + Pad]; }
    int Alpha(int X, int Y) { return At(X, Y) >> 24; }
    bool GuardIntact() {
        for (int y = -Pad; y < H + Pad; ++y)
            for (int x = -Pad; x < W + Pad; ++x)
                if ((x < 0 || y < 0 || x >= W || y >= H) && At(x, y) != Canary) return false;
        return true;
    }
    double AlphaSum() {
        double s = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) s += Alpha(x, y) / 255.0;
        return s;
    }
    void Rect(double L, double T, double Rt, double B) {
        R->NewPath();
        R->MoveTo(L, T);
        R->LineTo(Rt, T);
        R->LineTo(Rt, B);
        R->LineTo(L, B);
        R->ClosePath();
    }
};

TEST(AggRenderer, IntegerRectangleHasHardEdgesAndHalfPixelIsHalfCovered) {
    TCanvasFixture c(20, 20);
    c.R->SetFillColor(0xFFFFFFFFu);
    c.Rect(3, 4, 10, 12);
    c.R->Render(aggRenderFill);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            bool in = x >= 3 && x < 10 && y >= 4 && y < 12;
            ASSERT_EQ(c.At(x, y), in ? 0xFFFFFFFFu : 0u) << x << "," << y;
        }
    TCanvasFixture h(8, 8);
    h.R->SetFillColor(0xFF0000FFu); // red
    h.Rect(2, 2, 4.5, 5);
    h.R->Render(aggRenderFill);
    EXPECT_EQ(h.At(3, 3), 0xFFFF0000u);
    EXPECT_EQ(h.At(4, 3), 0x80800000u); // half of the pixel, premultiplied
    EXPECT_EQ(h.At(5, 3), 0u);
    // A quarter pixel: half in x and in y.
    TCanvasFixture q(4, 4);
    q.R->SetFillColor(0xFFFFFFFFu);
    q.Rect(1.5, 1.5, 3, 3);
    q.R->Render(aggRenderFill);
    EXPECT_EQ(q.Alpha(1, 1), 64);
    EXPECT_EQ(q.Alpha(2, 1), 128);
    EXPECT_EQ(q.Alpha(2, 2), 255);
}

TEST(AggRenderer, CircleAreaMatchesPiRSquared) {
    for (double r : {3.3, 10.0, 20.7}) {
        TCanvasFixture c(64, 64);
        c.R->SetFillColor(0xFF000000u);
        c.R->NewPath();
        c.R->AddEllipse(31.2, 30.6, r, r, 0);
        c.R->Render(aggRenderFill);
        EXPECT_NEAR(c.AlphaSum(), Pi * r * r, 1.0) << r;
        // The immediate ellipse draws the same and keeps the path.
        TCanvasFixture d(64, 64);
        d.R->FillEllipse(31.2, 30.6, r, r);
        EXPECT_NEAR(d.AlphaSum(), Pi * r * r, 1.0) << r;
    }
}

TEST(AggRenderer, NonzeroWindingCutsReversedHolesOnly) {
    TCanvasFixture c(40, 40);
    c.R->NewPath();
    c.R->AddEllipse(20, 20, 15, 15, 0);
    c.R->AddEllipse(20, 20, 6, 6, 1);
    c.R->Render(aggRenderFill);
    EXPECT_EQ(c.Alpha(20, 20), 0);
    EXPECT_EQ(c.Alpha(20, 8), 255);
    EXPECT_NEAR(c.AlphaSum(), Pi * (225 - 36), 1.5);
    TCanvasFixture s(40, 40);
    s.R->NewPath();
    s.R->AddEllipse(20, 20, 15, 15, 0);
    s.R->AddEllipse(20, 20, 6, 6, 0);
    s.R->Render(aggRenderFill);
    EXPECT_EQ(s.Alpha(20, 20), 255);
    EXPECT_NEAR(s.AlphaSum(), Pi * 225, 1.5);
    // A self-overlapping star: the centre winds twice and stays filled.
    TCanvasFixture t(40, 40);
    t.R->NewPath();
    for (int i = 0; i < 5; ++i) {
        double a = -Pi / 2 + i * 4 * Pi / 5;
        if (i == 0)
            t.R->MoveTo(20 + 18 * std::cos(a), 20 + 18 * std::sin(a));
        else
            t.R->LineTo(20 + 18 * std::cos(a), 20 + 18 * std::sin(a));
    }
    t.R->ClosePath();
    t.R->Render(aggRenderFill);
    EXPECT_EQ(t.Alpha(20, 20), 255);
    EXPECT_EQ(t.R->HitTest(20, 20, 0), 1);
    EXPECT_EQ(t.R->HitTest(1, 1, 0), 0);
}

TEST(AggRenderer, ClipBoxLimitsEveryPixelWritten) {
    TCanvasFixture c(30, 30);
    c.R->ClipBox(5, 6, 15, 20);
    c.R->SetFillColor(0xFFFFFFFFu);
    c.Rect(-10, -10, 40, 40);
    c.R->Render(aggRenderFill);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(c.Alpha(x, y), (x >= 5 && x < 15 && y >= 6 && y < 20) ? 255 : 0);
    // A box beyond the buffer is cut to it.
    c.R->ClipBox(-100, -100, 1000, 1000);
    c.R->Render(aggRenderFill);
    EXPECT_EQ(c.Alpha(0, 0), 255);
    EXPECT_EQ(c.Alpha(29, 29), 255);
    EXPECT_TRUE(c.GuardIntact());
}

TEST(AggRenderer, TransformsApplyInCallOrderAfterThePresentOne) {
    // Translate then rotate: p -> R(p + t).
    TCanvasFixture c(40, 40);
    c.R->Translate(10, 0);
    c.R->Rotate(Pi / 2);
    c.R->Translate(20, 0);
    c.Rect(0, 0, 2, 1); // -> x from 10 to 12 -> y from 10 to 12, x from -1 to 0 -> +20
    c.R->Render(aggRenderFill);
    EXPECT_EQ(c.Alpha(19, 10), 255);
    EXPECT_EQ(c.Alpha(19, 11), 255);
    EXPECT_EQ(c.Alpha(20, 10), 0);
    EXPECT_NEAR(c.AlphaSum(), 2, 0.01);
    // A turn about a point: translate by minus the point, rotate, translate back.
    TCanvasFixture t(40, 40);
    const double W = 30;
    t.R->Translate(0, -W);
    t.R->Rotate(Pi / 2);
    t.R->Translate(0, W - W);
    t.Rect(5, 2, 6, 3); // (x, y) -> (W - y, x): pixel (27, 5)
    t.R->Render(aggRenderFill);
    EXPECT_EQ(t.Alpha(27, 5), 255);
    EXPECT_NEAR(t.AlphaSum(), 1, 0.01);
    // Scale about the origin, then reset.
    t.R->ResetTransform();
    t.R->Scale(2, 3);
    EXPECT_EQ(t.R->HitTest(3, 3, 0), 0);
    t.Rect(1, 1, 2, 2); // -> (2..4, 3..6)
    EXPECT_EQ(t.R->HitTest(1, 1, 0), 1); // the point is transformed like the path
    EXPECT_EQ(t.R->HitTest(2, 2, 0), 0);
}

TEST(AggRenderer, StrokesWithCapsAndJoins) {
    // A horizontal segment, width 2, on the pixel grid.
    for (int cap : {aggCapButt, aggCapSquare, aggCapRound}) {
        TCanvasFixture c(20, 12);
        c.R->SetLineWidth(2);
        c.R->SetLineCap(cap);
        c.R->StrokeLine(4, 5, 14, 5);
        EXPECT_EQ(c.Alpha(8, 4), 255);
        EXPECT_EQ(c.Alpha(8, 5), 255);
        EXPECT_EQ(c.Alpha(8, 3), 0);
        EXPECT_EQ(c.Alpha(8, 6), 0);
        double area = c.AlphaSum();
        double want = cap == aggCapButt ? 20 : cap == aggCapSquare ? 24 : 20 + Pi;
        EXPECT_NEAR(area, want, 0.1) << cap;
        if (cap != aggCapRound) {
            EXPECT_EQ(c.Alpha(3, 4), cap == aggCapSquare ? 255 : 0);
        }
    }
    // A right-angle corner: miter fills the corner square, bevel half of it.
    auto corner = [](int join) {
        TCanvasFixture c(20, 20);
        c.R->SetLineWidth(4);
        c.R->SetJoin(join);
        c.R->SetLineCap(aggCapButt);
        c.R->NewPath();
        c.R->MoveTo(2, 10);
        c.R->LineTo(10, 10);
        c.R->LineTo(10, 18);
        c.R->Render(aggRenderStroke);
        return c.AlphaSum();
    };
    // Two 8 x 4 arms overlapping in a 2 x 2 square, and the outer corner.
    EXPECT_NEAR(corner(aggJoinMiter), 60 + 4, 0.05);
    EXPECT_NEAR(corner(aggJoinBevel), 60 + 2, 0.05);
    EXPECT_NEAR(corner(aggJoinRound), 60 + Pi, 0.1);
    // Widths scale with the transform.
    TCanvasFixture s(20, 20);
    s.R->Scale(2, 2);
    s.R->SetLineWidth(1);
    s.R->SetLineCap(aggCapButt);
    s.R->StrokeLine(2, 5, 7, 5);
    EXPECT_NEAR(s.AlphaSum(), 20, 0.02);
}

TEST(AggRenderer, RoundJoinKeepsTheTipOfAPathThatTurnsBack) {
    // Out to (14, 10) and back, width 4: the round join at the turn is a half
    // disc of radius 2 beyond x = 14, not the flat end of a bevel.
    const struct {
        const char* Name;
        double BackY;
    } paths[] = {{"straight back", 10}, {"back at a slant", 10.5}};
    for (const auto& p : paths) {
        SCOPED_TRACE(p.Name);
        TCanvasFixture c(24, 20);
        c.R->SetLineWidth(4);
        c.R->SetJoin(aggJoinRound);
        c.R->SetLineCap(aggCapButt);
        c.R->NewPath();
        c.R->MoveTo(2, 10);
        c.R->LineTo(14, 10);
        c.R->LineTo(2, p.BackY);
        c.R->Render(aggRenderStroke);
        // Pixels whose centres lie within the tip's radius of the turn are
        // covered; the ones past it are not.
        EXPECT_GT(c.Alpha(14, 9), 250);
        EXPECT_GT(c.Alpha(14, 10), 250);
        EXPECT_GT(c.Alpha(15, 9), 200);
        EXPECT_GT(c.Alpha(15, 10), 200);
        EXPECT_EQ(c.Alpha(16, 8), 0);
        EXPECT_EQ(c.Alpha(17, 10), 0);
        EXPECT_EQ(c.Alpha(15, 7), 0);
        // The band itself: full rows 8 to 11 along the arms, nothing outside.
        EXPECT_EQ(c.Alpha(8, 8), 255);
        EXPECT_EQ(c.Alpha(8, 7), 0);
        EXPECT_EQ(c.Alpha(8, 12 + (p.BackY > 10 ? 1 : 0)), 0);
        EXPECT_TRUE(c.GuardIntact());
    }
}

TEST(AggRenderer, StrokeThatTurnsBackCoversTheUnionOfItsPieces) {
    // Dense zigzags: neighbouring segments overlap over most of their length
    // and every join turns back (the tips), so each pixel must count the
    // covered part once, as the union of the round-ended segments does.
    const struct {
        const char* Name;
        double Width, Step;
    } cases[] = {{"width 3", 3, 124.0 / 63}, {"width 5, wider steps", 5, 3.1}, {"width 1.5", 1.5, 1.0}};
    for (const auto& z : cases) {
        SCOPED_TRACE(z.Name);
        constexpr int W = 128, H = 122;
        TCanvasFixture c(W, H);
        struct TPoint {
            double X, Y;
        };
        std::vector<TPoint> pts;
        for (int i = 0; 2 + i * z.Step <= 126; ++i) pts.push_back({2 + i * z.Step, i % 2 ? 112.0 : 10.0});
        c.R->SetLineColor(0xFFFFFFFFu);
        c.R->SetLineWidth(z.Width);
        c.R->SetJoin(aggJoinRound);
        c.R->SetLineCap(aggCapRound);
        c.R->NewPath();
        c.R->MoveTo(pts[0].X, pts[0].Y);
        for (std::size_t i = 1; i < pts.size(); ++i) c.R->LineTo(pts[i].X, pts[i].Y);
        c.R->Render(aggRenderStroke);
        const std::vector<double> ref = supersample::StrokeCoverage(pts, z.Width, W, H);
        EXPECT_NEAR(c.AlphaSum(), supersample::Sum(ref), 0.001 * supersample::Sum(ref));
        // The pixels around every turn, where the pieces overlap most, within
        // what 256 samples can tell of a curved edge (a few levels).
        int worst = 0, wx = 0, wy = 0;
        for (std::size_t v = 1; v + 1 < pts.size(); ++v)
            for (int y = int(pts[v].Y - z.Width); y <= int(pts[v].Y + z.Width); ++y)
                for (int x = int(pts[v].X - z.Width); x <= int(pts[v].X + z.Width); ++x) {
                    const int d = std::abs(c.Alpha(x, y) - int(std::lround(255 * ref[std::size_t(y) * W + x])));
                    if (d > worst) worst = d, wx = x, wy = y;
                }
        EXPECT_LE(worst, 6) << "at " << wx << "," << wy << ": " << c.Alpha(wx, wy) << " against "
                            << 255 * ref[std::size_t(wy) * W + wx];
    }
}

TEST(AggRenderer, ContourBandLiesBetweenItsTwoOffsets) {
    // Outside a clockwise rectangle from 3 px out to 1 px out.
    TCanvasFixture c(30, 30);
    c.R->SetJoin(aggJoinMiter);
    c.Rect(10, 10, 20, 20);
    c.R->SetContour(3, 2);
    c.R->Render(aggRenderStroke);
    EXPECT_EQ(c.Alpha(7, 15), 255);
    EXPECT_EQ(c.Alpha(8, 15), 255);
    EXPECT_EQ(c.Alpha(9, 15), 0);
    EXPECT_EQ(c.Alpha(6, 15), 0);
    EXPECT_EQ(c.Alpha(7, 7), 255); // mitred corner
    EXPECT_NEAR(c.AlphaSum(), 16 * 16 - 12 * 12, 0.05);
    // The same band on a counter-clockwise path still lies outside.
    TCanvasFixture d(30, 30);
    d.R->SetJoin(aggJoinMiter);
    d.R->NewPath();
    d.R->MoveTo(10, 10);
    d.R->LineTo(10, 20);
    d.R->LineTo(20, 20);
    d.R->LineTo(20, 10);
    d.R->ClosePath();
    d.R->SetContour(3, 2);
    d.R->Render(aggRenderStroke);
    EXPECT_EQ(d.Alpha(8, 15), 255);
    EXPECT_EQ(d.Alpha(11, 15), 0);
    // Negative offsets go inwards; the order of the two offsets does not matter.
    TCanvasFixture e(30, 30);
    e.R->SetJoin(aggJoinMiter);
    e.Rect(10, 10, 20, 20);
    e.R->SetContour(0, 2);
    e.R->Render(aggRenderStroke);
    EXPECT_EQ(e.Alpha(10, 15), 255);
    EXPECT_EQ(e.Alpha(11, 15), 255);
    EXPECT_EQ(e.Alpha(12, 15), 0);
    EXPECT_EQ(e.Alpha(9, 15), 0);
    EXPECT_NEAR(e.AlphaSum(), 100 - 36, 0.05);
}

TEST(AggRenderer, RenderModesUseTheirPaints) {
    TCanvasFixture c(30, 30);
    c.R->SetFillColor(0xFF0000FFu);  // red fill
    c.R->SetLineColor(0xFF00FF00u);  // green line
    c.R->SetJoin(aggJoinMiter);
    c.Rect(10, 10, 20, 20);
    c.R->SetContour(2, 4); // 2 out .. 2 in
    c.R->Render(aggRenderStrokeFill); // band first, fill on top
    EXPECT_EQ(c.At(15, 15), 0xFFFF0000u);
    EXPECT_EQ(c.At(11, 15), 0xFFFF0000u);
    EXPECT_EQ(c.At(8, 15), 0xFF00FF00u);
    c.R->Render(aggRenderFillStroke); // fill, band on top
    EXPECT_EQ(c.At(11, 15), 0xFF00FF00u);
    c.R->Render(aggRenderFillWithLine);
    EXPECT_EQ(c.At(15, 15), 0xFF00FF00u);
    c.R->NoFill();
    c.R->NoLine();
    c.R->SetCompositionMode(aggCompCopy);
    c.R->Render(aggRenderFillStroke);
    EXPECT_EQ(c.At(15, 15), 0xFF00FF00u);
    c.R->Render(4); // not a mode
    EXPECT_EQ(c.At(15, 15), 0xFF00FF00u);
}

TEST(AggRenderer, GradientsReadTheirTables) {
    TCanvasFixture c(256, 4);
    Int16* t = c.R->GradientTable(aggFillPaint);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(c.R->GradientTable(2), nullptr);
    for (int i = 0; i < 256; ++i) {
        t[i * 4 + 0] = Int16(i * 128);         // red rises
        t[i * 4 + 1] = 0;
        t[i * 4 + 2] = Int16((255 - i) * 128); // blue falls
        t[i * 4 + 3] = Int16(255 * 128);
    }
    c.R->LinearGradient(0, 0, 256, 0, aggFillPaint);
    c.R->FillRect(0, 0, 256, 4);
    for (int x : {0, 1, 100, 200, 255}) {
        Cardinal p = c.At(x, 2);
        int red = (p >> 16) & 0xFF, blue = p & 0xFF;
        EXPECT_NEAR(red, x, 1) << x;
        EXPECT_EQ(red + blue, 255) << x;
        EXPECT_EQ(p >> 24, 255u);
    }
    // Radial: the centre takes entry 0, beyond the rim entry 255; an aspect of 2
    // stretches it across.
    TCanvasFixture r(64, 64);
    t = r.R->GradientTable(aggLinePaint);
    for (int i = 0; i < 256; ++i) {
        t[i * 4 + 0] = t[i * 4 + 1] = t[i * 4 + 2] = 0;
        t[i * 4 + 3] = Int16(i * 128);
    }
    r.R->RadialGradient(32, 32, 10, 0, 2, aggLinePaint);
    r.R->NewPath();
    r.Rect(0, 0, 64, 64);
    r.R->Render(aggRenderFillWithLine);
    EXPECT_LE(r.Alpha(32, 32), 16);
    EXPECT_EQ(r.Alpha(32, 50), 255);
    EXPECT_NEAR(r.Alpha(51, 32), r.Alpha(32, 41), 16); // 19.5 across ~ 9.5 down
    EXPECT_LT(r.Alpha(45, 32), 200);
    // Out-of-range lanes are clamped; a degenerate gradient paints its last entry.
    t[255 * 4 + 0] = 32767;
    t[255 * 4 + 3] = 32767;
    r.R->LinearGradient(5, 5, 5, 5, aggLinePaint);
    r.R->SetCompositionMode(aggCompCopy);
    r.R->Render(aggRenderFillWithLine);
    EXPECT_EQ(r.At(3, 3), 0xFFFF0000u);
}

TEST(AggRenderer, TranslucentLinearGradientMixesEachChannelWithItsOwn) {
    // Half-opaque orange-brown (red 200, green 100, blue 40, alpha 128) over
    // an opaque ground whose three channels all differ: each output channel
    // is the paint's share of its own channel plus the rest of the ground's.
    const int R = 200, G = 100, B = 40, A = 128;
    const int gb = 0x20, gg = 0x80, gr = 0xE0;
    const Cardinal ground = 0xFF000000u | Cardinal(gr) << 16 | Cardinal(gg) << 8 | Cardinal(gb);
    auto want = [&](int s, int d, double cover) {
        const double a = A / 255.0 * cover;
        return s * a + d * (1 - a);
    };
    // A whole-pixel rectangle (runs fully covered) and one with fractional
    // edges (runs with their own coverage).
    const struct {
        const char* Name;
        double L, T, Rt, Bt;
        int X, Y;
        double Cover;
    } fills[] = {{"whole pixels", 0, 0, 16, 4, 8, 2, 1.0}, {"fractional edge", 0.5, 0, 16, 4, 0, 2, 0.5}};
    for (const auto& f : fills) {
        SCOPED_TRACE(f.Name);
        TCanvasFixture c(16, 4, ground);
        Int16* t = c.R->GradientTable(aggFillPaint);
        for (int i = 0; i < 256; ++i) {
            t[i * 4 + 0] = Int16(R * 128);
            t[i * 4 + 1] = Int16(G * 128);
            t[i * 4 + 2] = Int16(B * 128);
            t[i * 4 + 3] = Int16(A * 128);
        }
        c.R->LinearGradient(0, 0, 16, 0, aggFillPaint);
        c.R->NewPath();
        c.Rect(f.L, f.T, f.Rt, f.Bt);
        c.R->Render(aggRenderFill);
        for (int x : {f.X, 12}) {
            SCOPED_TRACE(x);
            const double cover = x == f.X ? f.Cover : 1.0;
            const Cardinal p = c.At(x, f.Y);
            EXPECT_NEAR(double(p & 0xFF), want(B, gb, cover), 1.0);
            EXPECT_NEAR(double((p >> 8) & 0xFF), want(G, gg, cover), 1.0);
            EXPECT_NEAR(double((p >> 16) & 0xFF), want(R, gr, cover), 1.0);
            EXPECT_EQ(p >> 24, 255u);
        }
    }
}

TEST(AggRenderer, CompositionModes) {
    const Cardinal base = 0xFF406080u; // opaque pixel
    auto run = [&](Int32 Mode, Cardinal Color) {
        TCanvasFixture c(4, 4, base);
        c.R->SetCompositionMode(Mode);
        c.R->SetFillColor(Color);
        c.R->FillRect(0, 0, 4, 4);
        return c.At(1, 1);
    };
    EXPECT_EQ(run(aggCompNormal, 0x80FFFFFFu), 0xFFA0B0C0u);
    EXPECT_EQ(run(12345, 0x80FFFFFFu), 0xFFA0B0C0u); // unknown counts as normal
    EXPECT_EQ(run(aggCompCopy, 0x80FFFFFFu), 0x80808080u);
    // Overlay and hard light: mid grey leaves the pixel as it is.
    for (Int32 m : {aggCompOverlay, aggCompHardLight}) {
        Cardinal p = run(m, 0xFF808080u);
        for (int s = 0; s < 32; s += 8) EXPECT_NEAR(int((p >> s) & 0xFF), int((base >> s) & 0xFF), 2) << m;
    }
    // Screen with black leaves it, with white makes it white.
    EXPECT_EQ(run(aggCompScreen, 0xFF000000u), base);
    EXPECT_EQ(run(aggCompScreen, 0xFFFFFFFFu), 0xFFFFFFFFu);
}

TEST(AggRenderer, CurvesAndArcsFlattenToTheCurve) {
    // A circle from four SVG arcs and one from quarter cubics cover the disc.
    TCanvasFixture c(64, 64);
    c.R->NewPath();
    c.R->MoveTo(12, 32);
    c.R->ArcTo(20, 20, 0, 0, -1, 32, 12);
    c.R->ArcTo(20, 20, 0, 0, -1, 52, 32);
    c.R->ArcTo(20, 20, 0, -1, -1, 12, 32);
    c.R->ClosePath();
    c.R->Render(aggRenderFill);
    EXPECT_NEAR(c.AlphaSum(), Pi * 400, 1.5);
    // Too-small radii are scaled up to reach the end point: a half circle.
    TCanvasFixture h(64, 64);
    h.R->NewPath();
    h.R->MoveTo(12, 32);
    h.R->ArcTo(1, 1, 0, 0, -1, 52, 32);
    h.R->ClosePath();
    h.R->Render(aggRenderFill);
    EXPECT_NEAR(h.AlphaSum(), Pi * 200, 1.5);
    EXPECT_EQ(h.Alpha(32, 20), 255); // sweep set: clockwise on screen, over the top
    // A quadratic curve's area: the parabola segment is 2/3 of its triangle.
    TCanvasFixture q(64, 64);
    q.R->NewPath();
    q.R->MoveTo(0, 40);
    q.R->QuadTo(30, 0, 60, 40);
    q.R->ClosePath();
    q.R->Render(aggRenderFill);
    EXPECT_NEAR(q.AlphaSum(), 2.0 / 3.0 * 60 * 20, 1.5);
    // A thin stroked circle covers its ring's area: no beads where the pieces meet.
    for (double w : {1.0, 0.5, 3.0}) {
        TCanvasFixture r(64, 64);
        r.R->SetLineWidth(w);
        r.R->NewPath();
        r.R->AddEllipse(32.3, 31.8, 17, 17, 0);
        r.R->Render(aggRenderStroke);
        EXPECT_NEAR(r.AlphaSum(), 2 * Pi * 17 * w, 0.6) << w;
    }
    // Horizontal line and the stroked arc.
    TCanvasFixture a(64, 64);
    a.R->SetLineWidth(2);
    a.R->SetLineCap(aggCapButt);
    a.R->StrokeArc(32, 32, 20, 20, 0, Pi);
    EXPECT_NEAR(a.AlphaSum(), Pi * 20 * 2, 1.0);
    EXPECT_EQ(a.Alpha(32, 51), 255); // half-way: straight down
    a.R->NewPath();
    a.R->MoveTo(2, 2);
    a.R->HLineTo(30);
    a.R->Render(aggRenderStroke);
    EXPECT_EQ(a.Alpha(20, 1), 255);
}

TEST(AggRenderer, NeverWritesOutsideTheBufferWhateverTheInput) {
    const double bad[] = {1e300, -1e300, 1e9, -1e9, NAN, INFINITY, -INFINITY, -5, 5e4};
    TCanvasFixture c(17, 13);
    c.R->SetLineWidth(3);
    c.R->SetContour(1e6, 2e6);
    for (double v : bad) {
        for (int mode : {0, 1, 2, 3, 5}) {
            c.R->NewPath();
            c.R->MoveTo(v, 3);
            c.R->LineTo(8, v);
            c.R->CurveTo(v, v, -v, 2, 20, 20);
            c.R->QuadTo(v, -v, 4, 4);
            c.R->ArcTo(v, 3, v, 1, 1, 2, v);
            c.R->AddEllipse(v, 6, v, 7, 1);
            c.R->ClosePath();
            c.R->Render(mode);
            c.R->SetLineWidth(v);
            c.R->Render(mode);
        }
        c.R->LinearGradient(0, v, v, 0, 1);
        c.R->FillRect(-v, -v, v, v);
        c.R->RadialGradient(v, 0, v, v, v, 0);
        c.R->StrokeLine(-v, 0, v, 13);
        c.R->FillRoundRect(-3, -3, v, 30, v);
        c.R->StrokeArc(8, 6, v, v, v, v);
        c.R->FillEllipse(8, 6, v, v);
        c.R->Translate(v, v);
        c.R->HitTest(3, 3, 0);
        c.R->Scale(v, 0);
        c.R->Rotate(v);
        c.R->FillRect(0, 0, 5, 5);
        c.R->ResetTransform();
        c.R->ClipBox(-int(v > 0), 0, 1 << 30, 1 << 30);
    }
    // Edges a hair either side of the borders.
    for (double e : {-1e-13, 1e-13, -1e-300, 0.0}) {
        c.R->ResetTransform();
        c.R->ClipBox(0, 0, 17, 13);
        c.R->SetLineWidth(2);
        c.Rect(e, e, 17 + e, 13 - e);
        c.R->Render(aggRenderFillStroke);
        c.R->NewPath();
        c.R->MoveTo(-e, 0);
        c.R->LineTo(e, 13);
        c.R->LineTo(10, 13);
        c.R->LineTo(10, 0);
        c.R->ClosePath();
        c.R->Render(aggRenderFill);
        c.R->ClipBox(3, 3, 9, 9);
        c.Rect(3 + e, 3 - e, 9 + e, 9 - e);
        c.R->Render(aggRenderFillStroke);
    }
    EXPECT_TRUE(c.GuardIntact());
    // A buffer whose rows are too short for 32-bit pixels is refused, as is none.
    std::vector<Cardinal> small(40, 0x12345678u);
    IAggRenderer* r = AggNewRenderer();
    r->AttachBuffer(small.data(), 10, 4, 30); // a 24-bit stride
    r->FillRect(0, 0, 10, 4);
    r->AttachBuffer(nullptr, 10, 4, 40);
    r->FillRect(0, 0, 10, 4);
    r->AttachBuffer(small.data(), -3, 4, 40);
    r->FillRect(0, 0, 10, 4);
    for (Cardinal p : small) EXPECT_EQ(p, 0x12345678u);
    // Bottom-up rows (negative stride) are addressed from the given row.
    r->AttachBuffer(small.data() + 30, 10, 4, -40);
    r->SetFillColor(0xFFFFFFFFu);
    r->FillRect(0, 0, 1, 1);
    EXPECT_EQ(small[30], 0xFFFFFFFFu);
    EXPECT_EQ(small[0], 0x12345678u);
    r->Release();
}

TEST(AggRenderer, OverflowingEdgesAndBandsStayDefined) {
    // A band so wide that its two sides lie at opposite ends of the double range.
    for (int cap : {0, 1, 2}) {
        TCanvasFixture c(20, 20);
        c.R->SetLineColor(0xFFFFFFFFu);
        c.R->SetLineCap(cap);
        c.R->SetJoin(0);
        c.R->SetLineWidth(1.7e308);
        c.R->Scale(1.9, 1.9);
        c.R->StrokeLine(0, 0, 5, 5);
        EXPECT_TRUE(c.GuardIntact()) << cap;
        EXPECT_EQ(c.At(0, 0), 0xFFFFFFFFu) << cap;
        EXPECT_EQ(c.At(9, 0), 0xFFFFFFFFu) << cap;
    }
    // An almost horizontal edge whose slope overflows, crossing the top border.
    TCanvasFixture c(20, 20);
    c.R->SetFillColor(0xFFFFFFFFu);
    c.R->NewPath();
    c.R->MoveTo(1e7, -1e-302);
    c.R->LineTo(10, 1e-302);
    c.R->LineTo(10, 5);
    c.R->LineTo(1e7, 5);
    c.R->ClosePath();
    c.R->Render(aggRenderFill);
    EXPECT_TRUE(c.GuardIntact());
    EXPECT_EQ(c.At(5, 2), 0u);
    EXPECT_EQ(c.At(15, 2), 0xFFFFFFFFu);
    EXPECT_EQ(c.At(15, 5), 0u);
}

TEST(AggRenderer, RandomPathsStayInsideTheBuffer) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> near(-3, 23), tiny(-1e-9, 1e-9), far(-1e8, 1e8);
    std::uniform_int_distribution<int> pick(0, 9);
    auto coord = [&]() {
        switch (pick(rng)) {
        case 0: return far(rng);
        case 1: return tiny(rng);
        case 2: return std::floor(near(rng)) + tiny(rng);
        default: return near(rng);
        }
    };
    TCanvasFixture c(19, 15, 0xFF101010u);
    for (int n = 0; n < 1500; ++n) {
        c.R->ResetTransform();
        if (pick(rng) == 0) c.R->Rotate(near(rng));
        if (pick(rng) == 0) c.R->Scale(near(rng) / 5, near(rng) / 5);
        c.R->ClipBox(pick(rng) - 2, pick(rng) - 2, 10 + pick(rng), 8 + pick(rng));
        c.R->SetJoin(pick(rng) % 3);
        c.R->SetLineCap(pick(rng) % 3);
        if (pick(rng) < 5)
            c.R->SetLineWidth(near(rng) / 4);
        else
            c.R->SetContour(near(rng) / 4, near(rng) / 4);
        c.R->SetCompositionMode(std::array<Int32, 5>{15, 16, 21, 28, 129}[pick(rng) % 5]);
        c.R->SetFillColor(rng());
        c.R->SetLineColor(rng());
        if (pick(rng) == 0) c.R->RadialGradient(coord(), coord(), coord(), near(rng) / 20, near(rng) / 5, 1);
        if (pick(rng) == 0) c.R->LinearGradient(coord(), coord(), coord(), coord(), 0);
        c.R->NewPath();
        const int points = 1 + pick(rng);
        for (int i = 0; i < points; ++i) {
            switch (pick(rng) % 6) {
            case 0: c.R->MoveTo(coord(), coord()); break;
            case 1: c.R->QuadTo(coord(), coord(), coord(), coord()); break;
            case 2: c.R->CurveTo(coord(), coord(), coord(), coord(), coord(), coord()); break;
            case 3: c.R->ArcTo(coord(), coord(), near(rng), pick(rng) % 2, pick(rng) % 2, coord(), coord()); break;
            case 4: c.R->ClosePath(); break;
            default: c.R->LineTo(coord(), coord()); break;
            }
        }
        c.R->Render(std::array<Int32, 5>{0, 1, 2, 3, 5}[pick(rng) % 5]);
        c.R->HitTest(pick(rng), pick(rng), 0);
    }
    EXPECT_TRUE(c.GuardIntact());
    // Every pixel is still a valid premultiplied value.
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 19; ++x) {
            const Cardinal p = c.At(x, y), a = p >> 24;
            ASSERT_TRUE((p & 0xFF) <= a && (p >> 8 & 0xFF) <= a && (p >> 16 & 0xFF) <= a) << x << "," << y;
        }
}

TEST(AggRenderer, OutputScaleNeverChangesGeometry) {
    TCanvasFixture a(40, 40), b(40, 40);
    b.R->SetOutputScale(1.5);
    b.R->SetOutputScale(NAN);
    a.R->FillEllipse(20, 20, 12, 12);
    b.R->FillEllipse(20, 20, 12, 12);
    EXPECT_NEAR(a.AlphaSum(), b.AlphaSum(), 0.5);
    EXPECT_EQ(a.Alpha(20, 20), b.Alpha(20, 20));
}

} // namespace
