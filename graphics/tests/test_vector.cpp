// Vector drawing on a bitmap, the frame record and corner shapes, classic
// frames, borders and the arrow shape, and the vector frame painter.
#include <gtest/gtest.h>

#include <cmath>

#include "AggRecorder.h"
#include "BtnFrames.h"
#include "VectorTestKit.h"

using namespace vectest;

namespace {

constexpr double Pi = 3.14159265358979323846;

struct Metrics {
    TDispMetrics* M;
    explicit Metrics(Int32 PPI) : M(New<TDispMetrics>()) { M->SetPPI(PPI, PPI); }
    ~Metrics() { M->Free(); }
};

class Vector : public ::testing::Test {
protected:
    void SetUp() override {
        InitQuickDispMetrics();
        ASSERT_NE(Factory(), nullptr);
    }
};

TBtnFrameParams Frame(Single L, Single T, Single R, Single B, Byte Corner, TDispMetrics* M = nullptr) {
    TBtnFrameParams p;
    p.Left = L;
    p.Top = T;
    p.Right = R;
    p.Bottom = B;
    SetAllCornerStyles(p.Corners, Corner);
    p.Metrics = M;
    return p;
}

TEST_F(Vector, SquareShapeIsAMoveThreeLinesAndTheClose) {
    TFreeDIB d{MakeDIB(10, 10)};
    TAggRecorder rec;
    d->Use(&rec);
    rec.Calls.clear();
    TBtnShape s;
    s.Bounds[0] = 1;
    s.Bounds[1] = 2;
    s.Bounds[2] = 8;
    s.Bounds[3] = 9;
    d->AddShapePath(s);
    EXPECT_EQ(rec.Calls, (std::vector<std::string>{"NewPath", "MoveTo 1 2", "LineTo 8 2", "LineTo 8 9", "LineTo 1 9",
                                                   "ClosePath"}));
    // Radii or tension that are not numbers give square corners; a rectangle
    // that is not a number gives no outline at all.
    rec.Calls.clear();
    s.RadiusX[1] = NAN;
    s.Kind[1] = 1;
    s.Tension[2] = INFINITY;
    s.Kind[2] = 1;
    s.RadiusX[2] = s.RadiusY[2] = 2;
    d->AddShapePath(s);
    EXPECT_EQ(rec.Only("Curve").size(), 0u);
    EXPECT_EQ(rec.Calls.size(), 6u);
    rec.Calls.clear();
    s.Bounds[3] = NAN;
    d->AddShapePath(s);
    EXPECT_EQ(rec.Calls, (std::vector<std::string>{"NewPath"}));
    // Kinds above 13 are straight chamfers.
    rec.Calls.clear();
    TBtnShape k;
    k.Bounds[2] = k.Bounds[3] = 10;
    k.RadiusX[0] = k.RadiusY[0] = 3;
    k.Kind[0] = 200;
    d->AddShapePath(k);
    EXPECT_EQ(rec.Calls[1], "MoveTo 0 3");
    EXPECT_EQ(rec.Calls[2], "LineTo 3 0");
    d->Forget();
}

TEST_F(Vector, RoundedLeftEndIsASemicircleThatClosesOnTheStart) {
    TFreeDIB d{MakeDIB(10, 10)};
    TAggRecorder rec;
    d->Use(&rec);
    rec.Calls.clear();
    TBtnFrameParams p = Frame(0, 0, 40, 20, BC_Square);
    p.Corners[0] = p.Corners[3] = BC_Rounded_Full_H; // radius d = 10, one cubic, tension 1
    p.AddPath(d.P);
    const double k = 10 * BezierArcFactor;
    char want0[80], want3[80];
    std::snprintf(want0, sizeof want0, "CurveTo 0 %.6g %.6g 0 10 0", k, k);
    std::snprintf(want3, sizeof want3, "CurveTo %.6g 20 0 %.6g 0 10", k, 20 - k);
    EXPECT_EQ(rec.Calls, (std::vector<std::string>{"NewPath", "MoveTo 0 10", want0, "LineTo 40 0", "LineTo 40 20",
                                                   "LineTo 10 20", want3, "ClosePath"}));
    d->Forget();
    // The two-curve kinds: a corner of kind 13 on each corner, checked on its
    // control points for the top-left and the reversed top-right corner.
    TFreeDIB e{MakeDIB(10, 10)};
    TAggRecorder r2;
    e->Use(&r2);
    r2.Calls.clear();
    TBtnShape s;
    s.Bounds[2] = 40;
    s.Bounds[3] = 20;
    for (int i = 0; i < 4; ++i) {
        s.RadiusX[i] = s.RadiusY[i] = 8;
        s.Kind[i] = 13;
        s.Tension[i] = 0.5f;
    }
    e->AddShapePath(s);
    // h = 4; t = (1, 1, 0, 0, 0, 0): Pa = (8 - 4, 8 - 4), Pb = C, Pc = (8, 8), M = (2, 2).
    const auto curves = r2.Only("CurveTo");
    ASSERT_EQ(curves.size(), 8u);
    EXPECT_EQ(curves[0], "CurveTo 0 8 0 4 2 2");
    EXPECT_EQ(curves[1], "CurveTo 4 0 8 0 8 0");
    // Top-right, reversed: from Ax (32, 0) to M (38, 2), then to Ay (40, 8).
    EXPECT_EQ(curves[2], "CurveTo 32 0 36 0 38 2");
    EXPECT_EQ(curves[3], "CurveTo 40 4 40 8 40 8");
    e->Forget();
}

// A caller's buffer whose row step does not fit the renderer's 32-bit stride.
class TStrideDIB : public TVecDIB {
public:
    using TVecDIB::TVecDIB;
    void Reattach() { AttachRendererBuffer(); }
};

TEST_F(Vector, BufferWithAStrideBeyond32BitsGetsNoRenderer) {
    Cardinal px[1] = {};
    for (Int64 stride : {(Int64(1) << 32) - 4, (Int64(1) << 31), -(Int64(1) << 32) + 4}) {
        TStrideDIB* d = New<TStrideDIB>(TDIBOnBuffer{}, px, 1, 2, stride, 32);
        TAggRecorder rec;
        d->Use(&rec);
        rec.Calls.clear();
        d->Reattach();
        ASSERT_FALSE(rec.Calls.empty());
        EXPECT_EQ(rec.Calls[0], "AttachBuffer 0 0 0 0") << stride;
        d->Forget();
        d->Free();
    }
}

TEST_F(Vector, PivotTransformsTurnAboutLogicalPoints) {
    TFreeDIB d{MakeDIB(30, 30)};
    d->MoveOrigin(5, 5, 0);
    d->UseReal();
    // A unit square right of the pivot (10, 10) turns to below it: logical
    // (9..10, 11..12), the pixel (14, 16) once the origin is added.
    d->RendererRotateAt(10, 10, Pi / 2, 0, 0);
    IAggRenderer* r = d->Renderer();
    r->SetFillColor(0xFFFFFFFFu);
    r->NewPath();
    r->MoveTo(11, 10);
    r->LineTo(12, 10);
    r->LineTo(12, 11);
    r->LineTo(11, 11);
    r->ClosePath();
    r->Render(0);
    int count = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) count += d->Px(x, y) != 0;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(d->Px(14, 16), 0xFFFFFFFFu);
    // The scaling form about (10, 10): (11, 11) -> (12, 13) logical.
    TFreeDIB e{MakeDIB(30, 30)};
    e->MoveOrigin(5, 5, 0);
    e->UseReal();
    e->RendererScaleAt(10, 10, 2, 3, 0, 0);
    EXPECT_EQ(e->Renderer()->HitTest(11, 11, 0), 0); // the point is transformed like the path
    e->Renderer()->NewPath();
    e->Renderer()->AddEllipse(11, 11, 0.1, 0.1, 0);
    e->Renderer()->SetFillColor(0xFFFFFFFFu);
    e->Renderer()->Render(0);
    EXPECT_GT(e->Px(17, 18) >> 24, 0u);
}

TEST_F(Vector, GradientTablesRunBetweenTheirColours) {
    TFreeDIB d{MakeDIB(4, 4)};
    TAggRecorder rec;
    d->Use(&rec);
    auto entry = [&](int t, int i, int lane) { return int(rec.Tables[t][i * 4 + lane]); };
    d->RendererGradient(0xFF102030u, 0x80F0E0D0u, 0, 0, 1);
    EXPECT_EQ(entry(1, 0, 0), 0x30 * 128);
    EXPECT_EQ(entry(1, 0, 2), 0x10 * 128);
    EXPECT_EQ(entry(1, 0, 3), 255 * 128);
    EXPECT_EQ(entry(1, 255, 0), 0xD0 * 128);
    EXPECT_EQ(entry(1, 255, 3), 0x80 * 128);
    // Three colours split at 100.
    d->RendererGradient3(0xFF000000u, 0xFF0000FFu, 0xFF00FF00u, 100, 0, 0, 0, 0);
    EXPECT_EQ(entry(0, 0, 0), 0);
    EXPECT_EQ(entry(0, 99, 0), 255 * 128);
    EXPECT_EQ(entry(0, 100, 0), 255 * 128);
    EXPECT_EQ(entry(0, 255, 1), 255 * 128);
    EXPECT_EQ(entry(0, 255, 0), 0);
    // Splits that would leave a part with fewer than two entries are held inside.
    for (Int32 split : {-5, 0, 1, 255, 256, 100000}) d->RendererGradient3(0, 0xFFFFFFFFu, 0, split, 0, 0, 0, 0);
    EXPECT_EQ(entry(0, 255, 0), 0);
    // Alpha form: the colour raised by 10 levels at the start and 40 at the end, alpha kept.
    d->RendererGradientAlpha(0x80404040u, 10, 40, 0, 0, 1);
    EXPECT_EQ(entry(1, 0, 0), (0x40 + 10) * 128);
    EXPECT_EQ(entry(1, 255, 1), (0x40 + 40) * 128);
    EXPECT_EQ(entry(1, 128, 3), 0x80 * 128);
    // Blend form: constant up to the split, then the ramp.
    d->RendererGradientBlend(0xFF404040u, 0, 64, 179, 0, 0);
    EXPECT_EQ(entry(0, 0, 0), entry(0, 179, 0));
    EXPECT_EQ(entry(0, 178, 2), entry(0, 179, 2));
    EXPECT_EQ(entry(0, 255, 0), (0x40 + 64) * 128);
    for (Int32 split : {-1, 255, 400}) d->RendererGradientBlend(0xFF404040u, 0, 64, split, 0, 0);
    d->Forget();
}

TEST_F(Vector, CircleAAHasARimInTheLinePaintAndADiscInTheFill) {
    TFreeDIB d{MakeDIB(40, 40)};
    d->UseReal();
    IAggRenderer* r = d->Renderer();
    r->SetLineColor(0xFF0000FFu); // red
    r->SetFillColor(0xFFFF0000u); // blue
    d->RendererCircleAA(20, 20, 10, 3);
    EXPECT_EQ(d->Px(20, 20), 0xFF0000FFu);        // blue centre (pixel order)
    EXPECT_EQ(d->Px(20 + 11, 20), 0xFFFF0000u);   // red rim at radius 11.5
    EXPECT_EQ(d->Px(20 + 14, 20), 0u);            // nothing beyond 13
}

TEST_F(Vector, CornerShapesOfTheFrameRecord) {
    Metrics m15(144); // scale 1.5
    TBtnShape s;
    TBtnFrameParams p = Frame(0, 0, 40, 20, BC_Rounded_Full);
    p.MakeShape(s);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(s.RadiusX[i], 10);
        EXPECT_EQ(s.Kind[i], 1);
    }
    p.ShrinkToContent();
    const Single e = 1.0f / 65536;
    EXPECT_FLOAT_EQ(p.Left, 2.5f + e);
    EXPECT_FLOAT_EQ(p.Right, 40 - 2.5f - e);
    EXPECT_FLOAT_EQ(p.Top, 2.5f + e);
    Frame(0, 0, 40, 20, BC_Rounded_Light, m15.M).MakeShape(s);
    EXPECT_FLOAT_EQ(s.RadiusX[0], 0.5f);
    // Arrow-in: radius Round(-3.709) + 0.15; the left side moves in on corners 0 and 3.
    Frame(0, 0, 40, 20, BC_Arrow_In_H).MakeShape(s);
    EXPECT_FLOAT_EQ(s.RadiusX[0], -3.85f);
    EXPECT_EQ(s.Kind[0], 4);
    EXPECT_FLOAT_EQ(s.Bounds[0], 3.85f);
    EXPECT_FLOAT_EQ(s.Bounds[2], 40 - 3.85f);
    // Sharp skew: a straight corner from half the height in x to the full height.
    Frame(0, 0, 40, 20, BC_SharpSkew_H).MakeShape(s);
    EXPECT_FLOAT_EQ(s.RadiusX[0], 10);
    EXPECT_FLOAT_EQ(s.RadiusY[0], 20);
    EXPECT_EQ(s.Kind[0], 0);
    // Square and anything beyond the table: plain corners; content moves by 2^-16 only.
    for (Byte c : {Byte(BC_Square), Byte(38), Byte(255)}) {
        TBtnFrameParams q = Frame(1, 2, 30, 12, c);
        q.MakeShape(s);
        EXPECT_EQ(s.RadiusX[2], 0);
        EXPECT_EQ(s.Kind[2], 0);
        q.ShrinkToContent();
        EXPECT_FLOAT_EQ(q.Left, 1 + e);
        EXPECT_FLOAT_EQ(q.Bottom, 12 - e);
    }
    // Content span: Bean styles use no radius, Arrow_Out_H 0.85 of it; mixed corners.
    TBtnFrameParams q = Frame(0, 0, 40, 20, BC_Square);
    q.Corners[3] = BC_Rounded_Full;
    q.Corners[2] = BC_Arrow_Out_H; // Round(0.824 x 10) = 8
    q.Corners[1] = BC_Bean;        // radius d = 10, counted as 0
    Single a, b;
    GetBtnContentInsets(q, 0, a, b);
    EXPECT_FLOAT_EQ(a, 10);
    EXPECT_FLOAT_EQ(b, 40 - 0.85f * 8);
    GetBtnContentInsets(q, 1, a, b);
    EXPECT_FLOAT_EQ(a, 0);
    EXPECT_FLOAT_EQ(b, 20 - 0.85f * 10);
    // Corner setters.
    Byte cs[4] = {1, 2, 3, 4};
    SetCornerStyle(cs, 2, BC_Bean);
    SetCornerStyle(cs, 7, BC_Bean); // out of range: nothing
    EXPECT_EQ(cs[2], BC_Bean);
    ClearCornerStyles(cs);
    EXPECT_EQ(cs[0] + cs[1] + cs[2] + cs[3], 0);
}

TEST_F(Vector, ContainsPointFollowsTheOutline) {
    TFreeDIB d{MakeDIB(60, 40)};
    d->UseReal();
    TBtnFrameParams p = Frame(5, 5, 45, 25, BC_Rounded_Full);
    EXPECT_TRUE(p.ContainsPoint(d.P, 25, 15));
    EXPECT_FALSE(p.ContainsPoint(d.P, 50, 15));
    EXPECT_FALSE(p.ContainsPoint(d.P, 5, 5)); // cut off by the rounded corner
    EXPECT_TRUE(p.ContainsPoint(d.P, 15, 6));
    EXPECT_FALSE(p.ContainsPoint(nullptr, 25, 15));
}

TEST_F(Vector, BorderStylesAndFlags) {
    for (Byte s = 0; s < 20; ++s) EXPECT_EQ(FlagsToBorderStyle(BorderStyleToFlags(s)), s == bsUnknown ? Byte(bsNone) : s);
    EXPECT_EQ(FlagsToBorderStyle(bsxSingle | bsxDouble), bsUnknown);
    EXPECT_EQ(BorderFlagsWidth(bsxDouble | bsxSingle), 1);
    EXPECT_EQ(BorderFlagsWidth(bsxDoubleOutline), 2);
    EXPECT_EQ(BorderFlagsWidth(bsxRoom), 0);
    EXPECT_EQ(BorderStyleToFlags(200), 0);
}

TEST_F(Vector, ClassicFramesAtKnownPixels) {
    TColorShades sh;
    sh.Init(0x00806040, 64);
    const Cardinal face = 0xFF406080u; // Color in pixel order, opaque
    auto px = [](Cardinal c) { return 0xFF000000u | (c & 0x0000FF00u) | (c & 0xFF) << 16 | (c >> 16 & 0xFF); };
    TFreeDIB d{MakeDIB(5, 5)};
    DrawClassicFrame(FS_Raised, d.P, TRect{1, 1, 4, 4}, sh, 0);
    EXPECT_EQ(d->Px(2, 2), face);
    EXPECT_EQ(d->Px(1, 1), px(sh.Lighter));
    EXPECT_EQ(d->Px(3, 1), px(sh.Darker)); // top-right corner ends in the dark colour
    EXPECT_EQ(d->Px(1, 3), px(sh.Darker));
    EXPECT_EQ(d->Px(3, 3), px(sh.Darker));
    EXPECT_EQ(d->Px(0, 0), 0u);
    EXPECT_EQ(d->Px(4, 4), 0u);
    DrawClassicFrame(FS_Raised, d.P, TRect{1, 1, 4, 4}, sh, 1);
    EXPECT_EQ(d->Px(1, 1), px(sh.Darker));
    // Styles 0 and 1 and the vector styles draw nothing here.
    TFreeDIB e{MakeDIB(8, 8)};
    for (Byte s : {Byte(FS_Bitmap), Byte(FS_Transparent), Byte(FS_Sober), Byte(99)})
        DrawClassicFrame(s, e.P, TRect{0, 0, 8, 8}, sh, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(e->Px(x, y), 0u);
    // A glass frame one row high (its ramp would divide by zero) and empty rectangles.
    DrawClassicFrame(FS_Glass, e.P, TRect{0, 3, 8, 4}, sh, 0);
    EXPECT_NE(e->Px(3, 3), 0u);
    EXPECT_EQ(e->Px(3, 4), 0u);
    for (Byte s = FS_Zev3D; s <= FS_ZevFlatOld; ++s) {
        DrawClassicFrame(s, e.P, TRect{5, 5, 5, 9}, sh, 0);
        DrawClassicFrame(s, e.P, TRect{-100, -100, 100, 100}, sh, 1);
        DrawClassicFrame(s, e.P, TRect{2, 2, 3, 3}, sh, 0);
    }
    // Borders on the bitmap: bsSingle dark top-left, light bottom-right, the
    // last pixel brightened; bsDouble adds an opaque black frame inside.
    TFreeDIB b{MakeDIB(6, 6)};
    DrawQuickBorderDIB(bsDouble, b.P, TRect{0, 0, 6, 6}, sh);
    EXPECT_EQ(b->Px(0, 0), px(sh.Darker));
    EXPECT_EQ(b->Px(5, 0), px(sh.Lighter));
    EXPECT_EQ(b->Px(5, 5), px(sh.Shade(1.75f)));
    EXPECT_EQ(b->Px(1, 1), 0xFF000000u);
    EXPECT_EQ(b->Px(2, 2), 0u);
}

TEST_F(Vector, ClassicFramesOnABlackControlStayOpaque) {
    // On black the dark shades saturate to black; those lines and marker
    // pixels must still cover what lies below.
    TColorShades sh;
    sh.Init(0, 64);
    ASSERT_EQ(sh.Darker & 0xFFFFFF, 0u);
    ASSERT_EQ(sh.Shade(-0.3f) & 0xFFFFFF, 0u);
    auto allOpaque = [](TVecDIB* D, const TRect& R, bool RingsOnly, Int32 Rings) {
        for (Int32 y = R.Top; y < R.Bottom; ++y)
            for (Int32 x = R.Left; x < R.Right; ++x) {
                const Int32 ring = std::min(std::min(x - R.Left, R.Right - 1 - x), std::min(y - R.Top, R.Bottom - 1 - y));
                if (RingsOnly && ring >= Rings) continue;
                if ((D->Px(x, y) >> 24) != 255) return testing::AssertionFailure() << "clear at " << x << "," << y;
            }
        return testing::AssertionSuccess();
    };
    const TRect r{1, 1, 11, 9};
    for (Byte st = FS_Zev3D; st <= FS_ZevFlatOld; ++st)
        for (Int32 state : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "style " << int(st) << " state " << state);
            TFreeDIB d{MakeDIB(12, 10)};
            DrawClassicFrame(st, d.P, r, sh, state);
            EXPECT_TRUE(allOpaque(d.P, r, false, 0));
        }
    const struct {
        Byte Style;
        Int32 Rings;
    } borders[] = {{bsRaised, 1}, {bsSingle, 1}, {bsDouble, 2}, {bsFlatSingle, 1}, {bsFlatDouble, 2}, {bsBlack, 1}};
    for (const auto& b : borders) {
        SCOPED_TRACE(testing::Message() << "border " << int(b.Style));
        TFreeDIB d{MakeDIB(12, 10)};
        DrawQuickBorderDIB(b.Style, d.P, r, sh);
        EXPECT_TRUE(allOpaque(d.P, r, true, b.Rings));
        EXPECT_EQ(d->Px(5, 5), 0u); // the inside stays as it was
    }
}

TEST_F(Vector, CanvasBordersMatchTheBitmapBorders) {
    TColorShades sh;
    sh.Init(0x00806040, 64);
    for (Byte st = bsNone; st <= bsOpaqueDoubleAlt; ++st) {
        TVecDIB* g = New<TVecDIB>(8, 7, 32, false); // a DIB section, drawn by GDI
        TFreeDIB gf{g};
        TFreeDIB b{MakeDIB(8, 7)};
        ASSERT_NE(g->Canvas(), nullptr);
        for (Int32 y = 0; y < 7; ++y) std::memset(g->ScanLine(y), 0, 32);
        DrawQuickBorderCanvas(st, g->Canvas(), TRect{0, 0, 8, 7}, sh);
        DrawQuickBorderDIB(st, b.P, TRect{0, 0, 8, 7}, sh);
        GdiFlush();
        for (Int32 y = 0; y < 7; ++y)
            for (Int32 x = 0; x < 8; ++x) {
                Cardinal v;
                std::memcpy(&v, g->ScanLine(y) + 4 * x, 4);
                ASSERT_EQ(v & 0xFFFFFF, b->Px(x, y) & 0xFFFFFF) << int(st) << " at " << x << "," << y;
            }
    }
    // The row gradient: the first row is the top colour, the last the bottom one;
    // a one-row rectangle is left alone.
    TVecDIB* g = New<TVecDIB>(4, 6, 32, false);
    TFreeDIB gf{g};
    for (Int32 y = 0; y < 6; ++y) std::memset(g->ScanLine(y), 0, 16);
    GradientFillCanvas(g->Canvas(), TRect{0, 0, 4, 5}, 0x0000FF, 0xFF0000);
    GradientFillCanvas(g->Canvas(), TRect{0, 5, 4, 6}, 0x0000FF, 0xFF0000);
    GdiFlush();
    auto at = [&](Int32 y) {
        Cardinal v;
        std::memcpy(&v, g->ScanLine(y) + 4, 4);
        return v & 0xFFFFFF;
    };
    EXPECT_EQ(at(0), 0x0000FFu); // red low word 0xFF0000 is blue: pixel 0x0000FF
    EXPECT_EQ(at(4), 0xFF0000u);
    EXPECT_EQ(at(5), 0u);
}

TEST_F(Vector, ArrowShapePointsAndCalls) {
    TFreeDIB d{MakeDIB(30, 30)};
    TAggRecorder rec;
    d->Use(&rec);
    rec.Calls.clear();
    d->DrawArrowShape(10, 10, 9, 1, 0, 3 * Pi / 2, 0xFF112233u, 0);
    // s = 5, g = -2.5: tip (10.5, 13), back corners on y = 8 at 10.5 -/+ 5.
    ASSERT_GE(rec.Calls.size(), 8u);
    EXPECT_EQ(rec.Calls[1], "MoveTo 5.5 8");
    EXPECT_EQ(rec.Calls[2], "CurveTo 9.9 13 9.9 13 10.5 13");
    EXPECT_EQ(rec.Calls[3], "CurveTo 11.1 13 11.1 13 15.5 8");
    EXPECT_EQ(rec.Calls[4], "LineTo 5.5 8");
    EXPECT_EQ(rec.Calls[5], "ClosePath");
    EXPECT_EQ(rec.Calls[6], "SetJoin 1");
    EXPECT_EQ(rec.Calls[7], "SetFillColor 4.28154e+09"); // 0xFF332211: red and blue exchanged
    EXPECT_EQ(rec.Calls.back(), "SetJoin 2");
    // Outline, keeping the renderer's colour: width from Notch, no close.
    rec.Calls.clear();
    d->DrawArrowShape(10, 10, 9, 1, 2, 3 * Pi / 2, 0xFF112233u, 1 | 4);
    EXPECT_EQ(rec.Only("SetLineWidth"), std::vector<std::string>{"SetLineWidth 2"});
    EXPECT_TRUE(rec.Only("SetLineColor").empty());
    EXPECT_TRUE(rec.Only("ClosePath").empty());
    EXPECT_EQ(rec.Calls.back(), "Render 1");
    // Size taken as given with bit 1; a notch bends the back edge.
    rec.Calls.clear();
    d->DrawArrowShape(0, 0, 8, 1, 0.5f, 3 * Pi / 2, 0, 2);
    EXPECT_EQ(rec.Calls[1], "MoveTo -3.5 -1.5"); // s = 4, g = -2
    EXPECT_EQ(rec.Only("QuadTo").size(), 1u);
    d->Forget();
}

TEST_F(Vector, VectorPainterBorderAndFace) {
    // A black face on a light background: the plain border's alpha would reach
    // 256 and wrap to a transparent border; it stays opaque black.
    TFreeDIB d{MakeDIB(40, 30, 0xFFC0C0C0u)};
    d->UseReal();
    TBtnFrameParams p = Frame(0, 0, 40, 30, BC_Square);
    p.Color = 0;
    p.BackColor = 0xC0C0C0;
    p.Border = bsxSingle;
    p.Style = FS_Sober;
    p.Paint(d.P);
    EXPECT_EQ(d->Px(0, 15), 0xFF000000u);  // border
    EXPECT_EQ(d->Px(20, 15), 0xFF000000u); // flat black face
    // The content rectangle: inset by line width + border line, grown by the line width.
    EXPECT_FLOAT_EQ(p.Left, 1 + 1.0f / 65536);
    EXPECT_FLOAT_EQ(p.Bottom, 29 - 1.0f / 65536);
    // Outline switch at level 0 paints nothing but reports the content rectangle.
    TFreeDIB e{MakeDIB(40, 30)};
    e->UseReal();
    TBtnFrameParams q = Frame(0, 0, 40, 30, BC_Square);
    q.Style = FS_SoberOutlineSwitch;
    q.Border = bsxSingle;
    q.Color = 0xFFFFFF;
    q.Paint(e.P);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(e->Px(x, y), 0u);
    EXPECT_FLOAT_EQ(q.Left, 1.0f / 65536); // the outline styles have no border line
    // The fade-in style at level 0 reports the same rectangle whatever its
    // border: the frame line only, no border lines.
    for (TQuickBorderStyleEx b : {TQuickBorderStyleEx(0), TQuickBorderStyleEx(bsxSingle), TQuickBorderStyleEx(bsxDouble)}) {
        SCOPED_TRACE(testing::Message() << "border " << b);
        q = Frame(0, 0, 40, 30, BC_Square);
        q.Style = FS_SoberPlainFadeIn;
        q.Border = b;
        q.Paint(e.P);
        EXPECT_FLOAT_EQ(q.Left, 1.0f / 65536);
        EXPECT_FLOAT_EQ(q.Top, 1.0f / 65536);
        EXPECT_FLOAT_EQ(q.Right, 40 - 1.0f / 65536);
        EXPECT_FLOAT_EQ(q.Bottom, 30 - 1.0f / 65536);
    }
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(e->Px(x, y), 0u);
    // An outline style without border paints nothing and leaves the rectangle.
    q = Frame(0, 0, 40, 30, BC_Square);
    q.Style = FS_SoberOutline;
    q.Paint(e.P);
    EXPECT_EQ(q.Left, 0);
    // Corners 0xFFFFFFFF: the caller's path is painted, no outline is built.
    TFreeDIB f{MakeDIB(40, 30)};
    TAggRecorder rec;
    f->Use(&rec);
    rec.Calls.clear();
    TBtnFrameParams c = Frame(0, 0, 40, 30, 255);
    c.Style = FS_Sober;
    c.Border = bsxSingle;
    c.Paint(f.P);
    EXPECT_TRUE(rec.Only("NewPath").empty());
    EXPECT_FALSE(rec.Only("Render").empty());
    // A double border of the normal level has a shadow layer moved down and
    // the transform reset afterwards.
    rec.Calls.clear();
    c.Corners[0] = c.Corners[1] = c.Corners[2] = c.Corners[3] = BC_Rounded_Medium;
    c.Border = bsxDouble;
    c.Left = c.Top = 0;
    c.Right = 40;
    c.Bottom = 30;
    c.Paint(f.P);
    const auto tr = rec.Only("Translate");
    ASSERT_GE(tr.size(), 1u);
    EXPECT_EQ(tr[0], "Translate 0 0.25");
    f->Forget();
    // FS_Pad with Color2 = 0 is its Color; with Lift and Color2, Level no longer mixes.
    TFreeDIB g{MakeDIB(40, 30)};
    TAggRecorder r2;
    g->Use(&r2);
    TBtnFrameParams pad = Frame(0, 0, 40, 30, BC_Square);
    pad.Style = FS_Pad;
    pad.Color = 0x204060;
    pad.Level = 0.5f;
    pad.Paint(g.P);
    EXPECT_FALSE(r2.Only("RadialGradient").empty());
    // Tiny and degenerate frames: nothing that is not a number reaches the renderer.
    r2.Calls.clear();
    for (Single h : {0.0f, 0.5f, -3.0f}) {
        TBtnFrameParams t = Frame(0, 0, 1, h, BC_Rounded_Full);
        t.Style = FS_Pad;
        t.Border = bsxDouble;
        t.Paint(g.P);
    }
    for (const auto& call : r2.Calls) EXPECT_EQ(call.find("nan"), std::string::npos) << call;
    g->Forget();
}

TEST_F(Vector, VectorPainterFaceColours) {
    TFreeDIB d{MakeDIB(60, 40)};
    TAggRecorder rec;
    d->Use(&rec);
    // FS_SoberLightFill at level 1 scales the face by 384/256 and fills it flat.
    TBtnFrameParams p = Frame(0, 0, 40, 30, BC_Square);
    p.Style = FS_SoberLightFill;
    p.Color = 0x204060;
    p.Level = 1;
    p.Border = bsxSingle;
    rec.Calls.clear();
    p.Paint(d.P);
    char want[64];
    std::snprintf(want, sizeof want, "SetFillColor %.6g", double(0xFF306090u));
    EXPECT_EQ(rec.Only("SetFillColor"), std::vector<std::string>{want});
    EXPECT_EQ(rec.Calls.back(), "SetJoin 2");
    // FS_Pad: Color2 = 0 keeps Color; with Lift and Color2 the face is Color2
    // lifted, whatever the level. The face table 1 starts at the face colour
    // raised by (24 x Level + 24) F.
    auto padTable = [&](Cardinal C2, Single Lift, Single Level) {
        TBtnFrameParams q = Frame(0, 0, 40, 30, BC_Square);
        q.Style = FS_Pad;
        q.Color = 0x204060;
        q.Color2 = C2;
        q.Lift = Lift;
        q.Level = Level;
        q.Paint(d.P);
        return rec.Tables[1][0];
    };
    const double F = 3.85 * (0x60 * 0.001167968730442226 + 0x40 * 0.002292968798428774 + 0x20 * 0.00044531250023283064);
    EXPECT_NEAR(padTable(0, 0, 0), (0x60 + 24 * F) * 128, 2);
    const Int16 lifted = padTable(0x102030, 0.5f, 0);
    const double F2 = 3.85 * ((0x30 + 48) * 0.001167968730442226 + (0x20 + 48) * 0.002292968798428774 +
                              (0x10 + 48) * 0.00044531250023283064);
    EXPECT_NEAR(lifted, (0x30 + 48 + 24 * F2) * 128, 2);
    EXPECT_NEAR(padTable(0x102030, 0.5f, 1), (0x30 + 48 + 48 * F2) * 128, 2); // the level no longer mixes
    // FS_Pad2Color: the separator rows sit in the middle of the frame wherever it starts.
    TFreeDIB e{MakeDIB(60, 140)};
    e->UseReal();
    TBtnFrameParams t = Frame(0, 100, 40, 130, BC_Square);
    t.Style = FS_Pad2Color;
    t.Color = 0xFFFFFF;
    t.Color2 = 0x000080;
    t.Level = 0.5f;
    t.Border = bsxSingle;
    t.Paint(e.P);
    for (int y = 0; y < 95; ++y) ASSERT_EQ(e->Px(20, y), 0u) << y;
    d->Forget();
}

} // namespace

TEST_F(Vector, PainterStylesAgainstValuesWorkedOutByHand) {
    // A 40 x 20 square-cornered frame at 96 dpi (line width 1). The numbers
    // come from the painter's formulas worked out by hand, not from a run:
    // grey 0x808080 has lum 0.5 and so F = 1.925; white has F = 3.835.
    using V = std::vector<std::string>;
    const V square0 = {"NewPath", "MoveTo 0 0", "LineTo 40 0", "LineTo 40 20", "LineTo 0 20", "ClosePath"};
    const struct {
        const char* Name;
        Byte Style;
        Cardinal Color, Back;
        Single Level;
        TQuickBorderStyleEx Border;
        V Calls;
        std::vector<Cardinal> Fills, Lines;
        Single ContentLeft;
    } cases[] = {
        // Face 255 + Round(-5 F) = 236; no line width, so one plain fill.
        {"plain, white, level 1", FS_SoberPlain, 0xFFFFFF, 0, 1, 0,
         V{"SetFillColor 4.29372e+09", "Render 0", "SetJoin 2"}, {0xFFECECEC}, {}, 1.0f / 65536},
        // Face 128 - Round(5 F) = 118. Border on white: Bc = 118 + Round(-14 F)
        // = 91; t = la 256 - lb 221 with la = 16384 x 255, lb = 16384 x 91 gives
        // black at alpha t div la = 177. Contours (1 + W, 1.707) and (W, W + 0.707).
        {"flat, grey, level 1, single border", FS_SoberFlat, 0x808080, 0xFFFFFF, 1, bsxSingle,
         V{"SetLineColor 2.96957e+09", "SetContour 2 1.70711", "Render 1", "SetContour 1 1.70711",
           "SetFillColor 4.28595e+09", "SetLineColor 4.28418e+09", "SetJoin 0", "Render 5", "SetJoin 2"},
         {0xFF767676}, {0xB1000000, 0xFF5B5B5B}, 1.0f + 1.0f / 65536},
        // W = 1 - 0.6071; face 128 + Round(20 x 0.5) = 138 at alpha 192; line
        // 138 + Round(14.4 F (0.5 / 2 + 1 / 3)) = 154.
        {"glass, grey, level 0.5", FS_SoberGlass, 0x808080, 0, 0.5f, 0,
         V{"SetContour 0.392893 1.1", "SetFillColor 3.2303e+09", "SetLineColor 4.28832e+09", "SetJoin 0", "Render 5",
           "SetJoin 2"},
         {0xC08A8A8A}, {0xFF9A9A9A}, 1.0f / 65536},
        // No line: the radial fill at the centre, radius hh sqrt 2 = 14.142 and
        // aspect hw / hh = 2, table 1.
        {"title bar, level 0.5", FS_TitleBar, 0x808080, 0, 0.5f, bsxSingle,
         V{"RadialGradient 20 10 14.1421 0 2 1", "GradientTable 1", "Render 0", "SetJoin 2"}, {}, {}, 1.0f / 65536},
        // Alpha 255 - Round(160 x 0.5) = 175; W = 1 - 0.4071; the outline's
        // inner contour W - 0.5.
        {"outline, level 0.5", FS_SoberOutline, 0x808080, 0, 0.5f, bsxSingle,
         V{"SetContour 0.592893 1.3", "SetJoin 0", "SetContour 0.0928932 1.3", "SetLineColor 2.94443e+09", "Render 1",
           "SetJoin 2"},
         {}, {0xAF808080}, 1.0f / 65536},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFreeDIB d{MakeDIB(60, 40)};
        TAggRecorder rec;
        d->Use(&rec);
        rec.Calls.clear();
        TBtnFrameParams p = Frame(0, 0, 40, 20, BC_Square);
        p.Style = c.Style;
        p.Color = c.Color;
        p.BackColor = c.Back;
        p.Level = c.Level;
        p.Border = c.Border;
        p.Paint(d.P);
        // The face outline first: the frame inset by W plus the border lines.
        ASSERT_GE(rec.Calls.size(), 6u);
        EXPECT_EQ(rec.Calls[0], "NewPath");
        const V rest(rec.Calls.begin() + 6, rec.Calls.end());
        EXPECT_EQ(rest, c.Calls);
        EXPECT_EQ(rec.FillColors, c.Fills);
        EXPECT_EQ(rec.LineColors, c.Lines);
        EXPECT_FLOAT_EQ(p.Left, c.ContentLeft);
        d->Forget();
    }
    // The outlines: plain and title bar on the frame itself, flat inset by its
    // line and border line (2), glass by W = 0.3929.
    TFreeDIB d{MakeDIB(60, 40)};
    TAggRecorder rec;
    d->Use(&rec);
    for (const auto& [style, want] : {std::pair{FS_SoberPlain, square0[1]}, std::pair{FS_SoberFlat, std::string("MoveTo 2 2")},
                                      std::pair{FS_SoberGlass, std::string("MoveTo 0.392893 0.392893")}}) {
        rec.Calls.clear();
        TBtnFrameParams p = Frame(0, 0, 40, 20, BC_Square);
        p.Style = style;
        p.Color = 0x808080;
        p.BackColor = 0xFFFFFF;
        p.Level = 1;
        p.Border = style == FS_SoberFlat ? bsxSingle : 0;
        p.Paint(d.P);
        ASSERT_GE(rec.Calls.size(), 2u);
        EXPECT_EQ(rec.Calls[1], want) << int(style);
    }
    d->Forget();
}
