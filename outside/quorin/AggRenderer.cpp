// portable: the vector path renderer object behind the primitive library's AggCreateInstance.
#include "AggRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "AggRaster.h"
#include "AggSpans.h"

namespace {

using agg::TPt;
constexpr double Pi = 3.14159265358979323846;
// Curves are flattened this close (pixels): fine enough that the chords lose
// well under a pixel of area on shapes of control size.
constexpr double FlatTolerance = 0.01;
constexpr double Kappa = 0.5522847498307936; // 4/3 (sqrt 2 - 1): quarter circle as one cubic

// An affine transform in column form, identity by default. The path stays in user space, and this
// maps it to buffer pixels when it is flattened.
struct TMatrix {
    double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0; // x' = A x + C y + E, y' = B x + D y + F
    TPt Map(double X, double Y) const { return {A * X + C * Y + E, B * X + D * Y + F}; }
    // This transform followed by M.
    void Then(const TMatrix& M) {
        // Each result element reads several old ones, so the product is built aside and copied at
        // the end. Scaling by 2 and then translating by 10 gives A = 2, E = 10, so x = 3 maps to
        // 16.
        TMatrix r;
        r.A = M.A * A + M.C * B;
        r.B = M.B * A + M.D * B;
        r.C = M.A * C + M.C * D;
        r.D = M.B * C + M.D * D;
        r.E = M.A * E + M.C * F + M.E;
        r.F = M.B * E + M.D * F + M.F;
        *this = r;
    }
    // The signed area factor of the transform. Render takes the square root of its magnitude as
    // the stroke scale.
    double Det() const { return A * D - B * C; }
    // Out must be a different object, since A to F are still read after Out.A has been written.
    // When a result is not finite, Out has already been overwritten although the return value is
    // false.
    bool Invert(TMatrix& Out) const {
        double det = Det();
        // This also stops NaN and infinity, before the divisions below could spread them.
        if (!std::isfinite(det) || std::fabs(det) < 1e-300) return false;
        Out.A = D / det;
        Out.B = -B / det;
        Out.C = -C / det;
        Out.D = A / det;
        // The inverse translation uses the inverted A to D, so these two lines must follow the
        // four above.
        Out.E = -(Out.A * E + Out.C * F);
        Out.F = -(Out.B * E + Out.D * F);
        return std::isfinite(Out.A) && std::isfinite(Out.B) && std::isfinite(Out.C) && std::isfinite(Out.D) &&
               std::isfinite(Out.E) && std::isfinite(Out.F);
    }
};

// A move or line uses P[0]; a quad has its control point in P[0] and its end in P[1]; a cubic has
// controls in P[0] and P[1] and its end in P[2]; a close uses no point.
enum TCmdKind : Byte { cmMove, cmLine, cmQuad, cmCubic, cmClose };
// Points are kept as given, in user space. A transform set after the path was built but before
// Render therefore still applies to all of it.
struct TCmd {
    TCmdKind Kind;
    TPt P[3];
};

enum TPaintKind : Byte { pkNone, pkSolid, pkLinear, pkRadial };
struct TPaint {
    TPaintKind Kind = pkSolid;
    Cardinal Color = 0xFF000000u;
    double G[6] = {}; // linear: x1, y1, x2, y2; radial: cx, cy, r, a, b
    // 256 entries of four values in the order red, green, blue, alpha, each with 7 fraction bits,
    // so 255 is stored as 32640. Changing the kind of paint leaves the table as it is.
    alignas(8) Int16 Table[256 * 4] = {};
};

// The modes that do not composite source over.
inline bool SpecialComposition(int Comp) {
    // A mode value not listed here, an unknown one included, ends up as source over.
    return Comp == aggCompCopy || Comp == aggCompScreen || Comp == aggCompOverlay || Comp == aggCompHardLight;
}

inline Byte ClampByte(int V) { return static_cast<Byte>(V < 0 ? 0 : V > 255 ? 255 : V); }
inline int Div255(int X) {
    // Rounded division by 255 without a divide, for products up to 255 * 255. For 128 * 128 =
    // 16384: adding 128 gives 16512, adding its high part 64 gives 16576, and the shift yields 64.
    X += 128;
    return (X + (X >> 8)) >> 8;
}

// Premultiplied B, G, R, A of a colour word with red low and straight alpha.
inline Cardinal Premultiply(int R, int G, int B, int A) {
    // A colour channel can't exceed alpha after this, which the blending relies on. Red 255 at
    // alpha 128 becomes 128, giving the pixel 0x80800000.
    auto pm = [A](int c) { return static_cast<Cardinal>(Div255(c * A)); };
    return pm(B) | pm(G) << 8 | pm(R) << 16 | Cardinal(A) << 24;
}
inline Cardinal PremultiplyWord(Cardinal C) {
    // Red and blue trade places on the way: the word 0xFF0000FF, opaque red, becomes the pixel
    // 0xFFFF0000.
    return Premultiply(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF, C >> 24);
}

// Where a paint comes from while one drawing call runs.
struct TPaintSource {
    // Decides which members hold data: Color for a solid paint, Lut for a gradient. Lut has no
    // initial values, so it must not be read while Solid is true.
    bool Solid = true;
    Cardinal Color = 0;   // premultiplied pixel
    Cardinal Lut[256];    // gradients
    bool Radial = false;
    bool Degenerate = false;
    // t (linear) or the unit-circle coordinates (radial) as affine functions
    // of the pixel centre.
    double U0 = 0, UX = 0, UY = 0, V0 = 0, VX = 0, VY = 0;
    // The fraction of the radius at which t is still 0. RadialGradient keeps it in [0, 1), so the
    // division by 1 - Inner in At is defined.
    double Inner = 0;

    // X and Y are the pixel centre in buffer space, that is, the column and row plus 0.5.
    Cardinal At(double X, double Y) const {
        if (Solid) return Color;
        // A gradient without a usable axis, radius or inverse transform paints its last colour
        // everywhere.
        if (Degenerate) return Lut[255];
        double t;
        if (Radial) {
            double u = U0 + UX * X + UY * Y, v = V0 + VX * X + VY * Y;
            // Rescales the distance so that t runs from 0 at the inner circle to 1 at the rim:
            // with Inner 0.5, a distance of 0.75 gives t = 0.5.
            t = (std::sqrt(u * u + v * v) - Inner) / (1 - Inner);
        } else {
            t = U0 + UX * X + UY * Y;
        }
        // The negated test also catches NaN, which must not reach the cast to an index below; NaN
        // takes the last entry, t <= 0 the first.
        if (!(t > 0)) return t <= 0 ? Lut[0] : Lut[255];
        if (t >= 1) return Lut[255];
        // Rounds to the nearest entry: t = 0.5 gives 0.5 * 255 + 0.5 = 128.
        return Lut[static_cast<int>(t * 255 + 0.5)];
    }
};

// Path calls record commands in FPath, setters change paint, pen, transform and clip, and nothing
// is drawn until Render. Render flattens the path into buffer space, widens it into a stroke
// outline if asked, and hands the polylines to FillPolylines, which turns them into coverage and
// blends it into the attached buffer. The scratch members are shared by the drawing calls, so one
// object can't serve two threads at once.
class TAggRenderer final : public IAggRenderer {
public:
    /*   0 */ void Release() override { delete this; }
    /*   1 */ void AttachBuffer(void* Pixels, Int32 Width, Int32 Height, Int32 Stride) override {
        // Cleared first, so that a rejected buffer leaves no target and later drawing calls return
        // without touching memory.
        FBits = nullptr;
        FW = FH = 0;
        FStride = 0;
        Int64 rowBytes = Int64(Width) * 4;
        // A negative stride is accepted for rows stored bottom up; its magnitude must still hold
        // Width * 4 bytes. The 64-bit arithmetic keeps the product and the negation from
        // overflowing.
        if (Pixels && Width > 0 && Height > 0 && (Stride >= rowBytes || -Int64(Stride) >= rowBytes)) {
            FBits = static_cast<Byte*>(Pixels);
            FW = Width;
            FH = Height;
            FStride = Stride;
        }
        // Attaching resets the clip to the whole buffer, so a ClipBox has to be set after this
        // call.
        FClip = {0, 0, FW, FH};
    }
    /*   2 */ void Reserved2() override {}
    /*   3 */ void Reserved3() override {}
    /*   4 */ void Reserved4() override {}
    /*   5 */ void Reserved5() override {}
    /*   6 */ void Reserved6() override {}
    /*   7 */ void Reserved7() override {}
    /*   8 */ void Reserved8() override {}
    /*   9 */ void Reserved9() override {}
    /*  10 */ void Reserved10() override {}
    /*  11 */ void Reserved11() override {}
    /*  12 */ void Reserved12() override {}
    /*  13 */ void Reserved13() override {}
    /*  14 */ void Reserved14() override {}
    /*  15 */ void SetCompositionMode(Int32 Mode) override { FComp = Mode; }
    /*  16 */ void Reserved16() override {}
    /*  17 */ void Reserved17() override {}
    /*  18 */ void Reserved18() override {}
    /*  19 */ void Reserved19() override {}
    /*  20 */ void Reserved20() override {}
    /*  21 */ void Reserved21() override {}
    /*  22 */ void Reserved22() override {}
    /*  23 */ void Reserved23() override {}
    /*  24 */ void Reserved24() override {}
    /*  25 */ void Reserved25() override {}
    /*  26 */ void SetFillColor(Cardinal Color) override {
        FPaint[1].Kind = pkSolid;
        FPaint[1].Color = Color;
    }
    /*  27 */ void Reserved27() override {}
    /*  28 */ void NoFill() override { FPaint[1].Kind = pkNone; }
    /*  29 */ void SetLineColor(Cardinal Color) override {
        FPaint[0].Kind = pkSolid;
        FPaint[0].Color = Color;
    }
    /*  30 */ void Reserved30() override {}
    /*  31 */ void NoLine() override { FPaint[0].Kind = pkNone; }
    /*  32 */ void Reserved32() override {}
    /*  33 */ void Reserved33() override {}
    /*  34 */ void Reserved34() override {}
    /*  35 */ void Reserved35() override {}
    /*  36 */ void Reserved36() override {}
    /*  37 */ void Reserved37() override {}
    /*  38 */ void Reserved38() override {}
    /*  39 */ void Reserved39() override {}
    /*  40 */ void Reserved40() override {}
    /*  41 */ void Reserved41() override {}
    /*  42 */ void SetLineWidth(Double Width) override {
        // A width that is not finite becomes 0, which leaves an empty band that Render skips.
        // Otherwise the band is centred on the path: width 3 gives -1.5 to 1.5. It replaces a band
        // set by SetContour.
        double w = std::isfinite(Width) ? std::fabs(Width) : 0;
        FBandLo = -w / 2;
        FBandHi = w / 2;
    }
    /*  43 */ void Reserved43() override {}
    /*  44 */ void SetLineCap(Int32 Cap) override { FCap = Cap >= 0 && Cap <= 2 ? Cap : aggCapRound; }
    /*  45 */ void Reserved45() override {}
    /*  46 */ void SetJoin(Int32 Join) override { FJoin = Join >= 0 && Join <= 2 ? Join : aggJoinRound; }
    /*  47 */ void Reserved47() override {}
    /*  48 */ void Reserved48() override {}
    /*  49 */ void Reserved49() override {}
    /*  50 */ void Reserved50() override {}
    /*  51 */ void Reserved51() override {}
    /*  52 */ void ResetTransform() override { FM = TMatrix(); }
    /*  53 */ void Reserved53() override {}
    /*  54 */ void Reserved54() override {}
    /*  55 */ void Rotate(Double Angle) override {
        // The angle is in radians; a positive one turns the x axis towards the y axis, clockwise
        // with y down. The turn is applied after the transform so far, about the buffer origin.
        TMatrix r;
        r.A = std::cos(Angle);
        r.B = std::sin(Angle);
        r.C = -r.B;
        r.D = r.A;
        FM.Then(r);
    }
    /*  56 */ void Scale(Double SX, Double SY) override {
        // Scaling also multiplies a translation made earlier: after Translate by 10, a Scale by 2
        // maps x = 3 to 26.
        TMatrix s;
        s.A = SX;
        s.D = SY;
        FM.Then(s);
    }
    /*  57 */ void Reserved57() override {}
    /*  58 */ void Translate(Double DX, Double DY) override {
        // Added after the transform so far, so the shift is in buffer units whatever scale was set
        // before.
        TMatrix t;
        t.E = DX;
        t.F = DY;
        FM.Then(t);
    }
    /*  59 */ void Reserved59() override {}
    /*  60 */ void Reserved60() override {}
    /*  61 */ void StrokeLine(Double X1, Double Y1, Double X2, Double Y2) override {
        Immediate([&] {
            MoveTo(X1, Y1);
            LineTo(X2, Y2);
        }, aggRenderStroke);
    }
    /*  62 */ void Reserved62() override {}
    /*  63 */ void FillRect(Double X1, Double Y1, Double X2, Double Y2) override {
        Immediate([&] { AddRect(X1, Y1, X2, Y2); }, aggRenderFill);
    }
    /*  64 */ void FillRoundRect(Double X1, Double Y1, Double X2, Double Y2, Double R) override {
        Immediate([&] { AddRoundRect(X1, Y1, X2, Y2, R); }, aggRenderFill);
    }
    /*  65 */ void Reserved65() override {}
    /*  66 */ void Reserved66() override {}
    /*  67 */ void FillEllipse(Double CX, Double CY, Double RX, Double RY) override {
        Immediate([&] { AddEllipse(CX, CY, RX, RY, 0); }, aggRenderFill);
    }
    /*  68 */ void StrokeArc(Double CX, Double CY, Double RX, Double RY, Double Start, Double Sweep) override {
        Immediate([&] {
            // A negative radius is taken by its magnitude. ArcCubics only appends pieces, so the
            // path has to be moved to the arc's start point first, with the same radii.
            RX = std::fabs(RX);
            RY = std::fabs(RY);
            MoveTo(CX + RX * std::cos(Start), CY + RY * std::sin(Start));
            ArcCubics({CX, CY}, RX, RY, 0, Start, Sweep);
        }, aggRenderStroke);
    }
    /*  69 */ void Reserved69() override {}
    /*  70 */ void Reserved70() override {}
    /*  71 */ void Reserved71() override {}
    /*  72 */ void Reserved72() override {}
    /*  73 */ void Reserved73() override {}
    /*  74 */ void Reserved74() override {}
    /*  75 */ void Reserved75() override {}
    /*  76 */ void Reserved76() override {}
    /*  77 */ void Reserved77() override {}
    /*  78 */ void Reserved78() override {}
    /*  79 */ void Reserved79() override {}
    /*  80 */ void Reserved80() override {}
    /*  81 */ void Reserved81() override {}
    /*  82 */ void NewPath() override {
        // Only the path goes; paints, pen, transform and clip stay as they are.
        FPath.clear();
        FHasCurrent = false;
    }
    /*  83 */ void MoveTo(Double X, Double Y) override {
        FPath.push_back({cmMove, {{X, Y}}});
        // FStart remembers where the contour began, because ClosePath returns the current point to
        // it.
        FCur = FStart = {X, Y};
        FHasCurrent = true;
    }
    /*  84 */ void Reserved84() override {}
    /*  85 */ void LineTo(Double X, Double Y) override {
        if (!Ensure(X, Y)) return;
        FPath.push_back({cmLine, {{X, Y}}});
        FCur = {X, Y};
    }
    /*  86 */ void Reserved86() override {}
    /*  87 */ void HLineTo(Double X) override { LineTo(X, FHasCurrent ? FCur.Y : 0); }
    /*  88 */ void Reserved88() override {}
    /*  89 */ void Reserved89() override {}
    /*  90 */ void Reserved90() override {}
    /*  91 */ void ArcTo(Double RX, Double RY, Double Rotation, Int32 LargeArc, Int32 Sweep, Double X, Double Y) override;
    /*  92 */ void Reserved92() override {}
    /*  93 */ void QuadTo(Double X1, Double Y1, Double X, Double Y) override {
        // Without a current point the curve starts at its first control point.
        if (!Ensure(X1, Y1)) return;
        FPath.push_back({cmQuad, {{X1, Y1}, {X, Y}}});
        FCur = {X, Y};
    }
    /*  94 */ void Reserved94() override {}
    /*  95 */ void Reserved95() override {}
    /*  96 */ void Reserved96() override {}
    /*  97 */ void CurveTo(Double X1, Double Y1, Double X2, Double Y2, Double X, Double Y) override {
        if (!Ensure(X1, Y1)) return;
        FPath.push_back({cmCubic, {{X1, Y1}, {X2, Y2}, {X, Y}}});
        FCur = {X, Y};
    }
    /*  98 */ void Reserved98() override {}
    /*  99 */ void Reserved99() override {}
    /* 100 */ void Reserved100() override {}
    /* 101 */ void AddEllipse(Double CX, Double CY, Double RX, Double RY, Int32 Direction) override {
        RX = std::fabs(RX);
        RY = std::fabs(RY);
        // Direction 1 runs the ellipse through falling angles, anything else through rising ones,
        // clockwise on screen. This matters when contours overlap: an inner one of opposite
        // direction cancels the winding and leaves a hole.
        double s = Direction == 1 ? -1 : 1;
        MoveTo(CX + RX, CY);
        ArcCubics({CX, CY}, RX, RY, 0, 0, s * 2 * Pi);
        ClosePath();
    }
    /* 102 */ void ClosePath() override {
        // The current point stays valid after closing and goes back to the contour's start, so a
        // LineTo that follows draws from there.
        if (!FHasCurrent) return;
        FPath.push_back({cmClose, {}});
        FCur = FStart;
    }
    /* 103 */ void Render(Int32 Mode) override;
    /* 104 */ void Reserved104() override {}
    /* 105 */ void Reserved105() override {}
    /* 106 */ void Reserved106() override {}
    /* 107 */ void Reserved107() override {}
    /* 108 */ void Reserved108() override {}
    /* 109 */ void Reserved109() override {}
    /* 110 */ void Reserved110() override {}
    /* 111 */ void Reserved111() override {}
    /* 112 */ void Reserved112() override {}
    /* 113 */ void Reserved113() override {}
    /* 114 */ void Reserved114() override {}
    /* 115 */ void Reserved115() override {}
    /* 116 */ void Reserved116() override {}
    /* 117 */ void Reserved117() override {}
    /* 118 */ void Reserved118() override {}
    /* 119 */ void Reserved119() override {}
    /* 120 */ Int16* GradientTable(Int32 Target) override {
        // Target 0 is the line paint, 1 the fill paint. The pointer leads into this object and
        // dies with it. MakeSource reads the table at each drawing call, so new entries take
        // effect with the next one.
        return Target == 0 || Target == 1 ? FPaint[Target].Table : nullptr;
    }
    /* 121 */ void LinearGradient(Double X1, Double Y1, Double X2, Double Y2, Int32 Target) override {
        // The end points are user space coordinates; the transform in force at drawing time places
        // them, not the one in force now.
        if (Target != 0 && Target != 1) return;
        TPaint& p = FPaint[Target];
        p.Kind = pkLinear;
        p.G[0] = X1;
        p.G[1] = Y1;
        p.G[2] = X2;
        p.G[3] = Y2;
    }
    /* 122 */ void CircleGradient(Double CX, Double CY, Double R, Int32 Target) override {
        RadialGradient(CX, CY, R, 0, 1, Target);
    }
    /* 123 */ void RadialGradient(Double CX, Double CY, Double R, Double A, Double B, Int32 Target) override {
        if (Target != 0 && Target != 1) return;
        TPaint& p = FPaint[Target];
        p.Kind = pkRadial;
        p.G[0] = CX;
        p.G[1] = CY;
        p.G[2] = R;
        // A is the inner fraction and has to stay below 1, as At divides by 1 - A. NaN fails the
        // test and becomes 0.
        p.G[3] = A >= 0 && A < 1 ? A : 0;
        // B stretches the horizontal radius relative to R: B = 2 gives an ellipse twice as wide as
        // it is high.
        p.G[4] = std::isfinite(B) && B > 0 ? B : 1;
    }
    /* 124 */ void ClipBox(Int32 X1, Int32 Y1, Int32 X2, Int32 Y2) override {
        // Clamped to the buffer, which is what keeps the pixel writes inside it. A box with its
        // corners reversed comes out empty and nothing is drawn.
        FClip = {std::clamp(X1, 0, FW), std::clamp(Y1, 0, FH), std::clamp(X2, 0, FW), std::clamp(Y2, 0, FH)};
    }
    /* 125 */ void Reserved125() override {}
    /* 126 */ Int32 HitTest(Int32 X, Int32 Y, Int32 Flags) override;
    /* 127 */ void SetOutputScale(Double Scale) override {
        // Output enlarged later needs finer curves: a scale of 4 lowers the tolerance to 0.0025.
        // Scales up to 1 keep the default, and invalid ones leave the current value.
        if (std::isfinite(Scale) && Scale > 0) FTolerance = Scale > 1 ? FlatTolerance / Scale : FlatTolerance;
    }
    /* 128 */ void Reserved128() override {}
    /* 129 */ void SetContour(Double A, Double B) override {
        if (!std::isfinite(A) || !std::isfinite(B)) {
            FBandLo = FBandHi = 0;
            return;
        }
        // The band lies between A and A - B, sorted so that B may have either sign: A = 2, B = 5
        // gives -3 to 2. Unlike SetLineWidth, it need not be centred on the path.
        FBandLo = std::min(A, A - B);
        FBandHi = std::max(A, A - B);
    }

private:
    // Half open: X1 and Y1 are the first column and row outside.
    struct TBox {
        int X0, Y0, X1, Y1;
    };

    // Gives a drawing command a start when the path has no current point, by moving to the point
    // passed in.
    bool Ensure(double X, double Y) {
        if (FHasCurrent) return true;
        MoveTo(X, Y);
        return true;
    }
    // Draws a shape without disturbing the path under construction: that path is swapped out, B
    // builds the shape into the empty FPath, Render draws it with the current state, and path and
    // current point are put back.
    template <typename Build> void Immediate(Build&& B, Int32 Mode) {
        std::vector<TCmd> saved;
        saved.swap(FPath);
        TPt cur = FCur, start = FStart;
        bool has = FHasCurrent;
        FHasCurrent = false;
        B();
        Render(Mode);
        FPath.swap(saved);
        FCur = cur;
        FStart = start;
        FHasCurrent = has;
    }
    void AddRect(double X1, double Y1, double X2, double Y2) {
        MoveTo(X1, Y1);
        LineTo(X2, Y1);
        LineTo(X2, Y2);
        LineTo(X1, Y2);
        ClosePath();
    }
    void AddRoundRect(double X1, double Y1, double X2, double Y2, double R) {
        double l = std::min(X1, X2), r = std::max(X1, X2), t = std::min(Y1, Y2), b = std::max(Y1, Y2);
        // Half the shorter side is the largest radius at which opposite corners still fit: a 20 by
        // 10 rectangle asked for R = 8 gets 5.
        double m = std::min(r - l, b - t) / 2;
        R = std::isfinite(R) ? std::clamp(R, 0.0, std::max(m, 0.0)) : 0;
        if (!(R > 0)) {
            AddRect(l, t, r, b);
            return;
        }
        // The distance of the control points from the corner, with each one Kappa * R from its
        // tangent point: about 4.48 for R = 10. The contour begins on the left side and runs
        // clockwise on screen.
        double k = R * (1 - Kappa);
        MoveTo(l, t + R);
        CurveTo(l, t + k, l + k, t, l + R, t);
        LineTo(r - R, t);
        CurveTo(r - k, t, r, t + k, r, t + R);
        LineTo(r, b - R);
        CurveTo(r, b - k, r - k, b, r - R, b);
        LineTo(l + R, b);
        CurveTo(l + k, b, l, b - k, l, b - R);
        ClosePath();
    }
    // Cubic pieces of the elliptic arc around C from angle A0 over Sweep; the
    // path is at the arc's start point.
    void ArcCubics(TPt C, double RX, double RY, double Phi, double A0, double Sweep) {
        if (!std::isfinite(Sweep) || !std::isfinite(A0)) return;
        // More than a full turn would cover the same ellipse again and add to its winding.
        Sweep = std::clamp(Sweep, -2 * Pi, 2 * Pi);
        // Pieces of at most a quarter turn keep the cubics close to the ellipse. The small
        // subtraction stops rounding from adding a piece, so a full turn gives 4. A zero sweep
        // still gives one piece, of no length.
        int n = std::max(1, static_cast<int>(std::ceil(std::fabs(Sweep) / (Pi / 2) - 1e-9)));
        // The handle length per unit of tangent. For a quarter turn it equals Kappa, and it is
        // negative for a negative sweep, so the handles point along the direction of travel.
        double d = Sweep / n, k = 4.0 / 3.0 * std::tan(d / 4);
        double cp = std::cos(Phi), sp = std::sin(Phi);
        auto pt = [&](double a) {
            double x = RX * std::cos(a), y = RY * std::sin(a);
            return TPt{C.X + cp * x - sp * y, C.Y + sp * x + cp * y};
        };
        // The derivative of pt by the angle, without the centre, as it is a direction and not a
        // position.
        auto tan = [&](double a) {
            double x = -RX * std::sin(a), y = RY * std::cos(a);
            return TPt{cp * x - sp * y, sp * x + cp * y};
        };
        for (int i = 0; i < n; ++i) {
            // Each angle is computed from A0 rather than summed up, so rounding doesn't build up
            // over the pieces.
            double a = A0 + d * i, b = a + d;
            TPt p0 = pt(a), p3 = pt(b), t0 = tan(a), t1 = tan(b);
            CurveTo(p0.X + k * t0.X, p0.Y + k * t0.Y, p3.X - k * t1.X, p3.Y - k * t1.Y, p3.X, p3.Y);
        }
    }

    // The path in buffer space; false when a point is not a number.
    bool Flatten(agg::TPolylines& Out) const;
    TPaintSource MakeSource(const TPaint& P) const;
    void FillPolylines(const agg::TPolylines& P, const TPaint& Paint);
    void Composite(int Y, int X0, int X1, const Word* Cov, int K, const TPaintSource& S);

    // The first byte of row 0. The memory belongs to the caller; nothing here frees it.
    Byte* FBits = nullptr;
    Int32 FW = 0, FH = 0;
    Int64 FStride = 0;
    TBox FClip{0, 0, 0, 0};
    TMatrix FM;
    // Index 0 is the line paint, index 1 the fill paint, the same numbering as the gradient
    // targets.
    TPaint FPaint[2];
    // In user units; Render scales both limits to pixels.
    double FBandLo = -0.5, FBandHi = 0.5;
    Int32 FJoin = aggJoinRound, FCap = aggCapRound, FComp = aggCompNormal;
    double FTolerance = FlatTolerance;
    std::vector<TCmd> FPath;
    TPt FCur, FStart;
    bool FHasCurrent = false;
    agg::TCoverage FCoverage;
    // Kept between calls so that their storage is reused. FFlat must stay intact while the stroke
    // is built in FStroke, since a fill may follow it.
    agg::TPolylines FFlat, FStroke;
};

// Takes the arc by its two end points, as SVG paths do, and turns it into the centre, start angle
// and sweep that ArcCubics wants.
void TAggRenderer::ArcTo(Double RX, Double RY, Double Rotation, Int32 LargeArc, Int32 Sweep, Double X, Double Y) {
    if (!FHasCurrent) {
        MoveTo(X, Y);
        return;
    }
    TPt p1 = FCur;
    // Equal end points fix no ellipse, so nothing is added.
    if (p1.X == X && p1.Y == Y) return;
    RX = std::fabs(RX);
    RY = std::fabs(RY);
    // A zero or non-finite radius can't be divided by below; the arc becomes a straight line.
    if (!(RX > 0) || !(RY > 0) || !std::isfinite(RX) || !std::isfinite(RY)) {
        LineTo(X, Y);
        return;
    }
    // Degrees here, unlike Rotate, which takes radians.
    double phi = std::isfinite(Rotation) ? Rotation * Pi / 180 : 0;
    double cp = std::cos(phi), sp = std::sin(phi);
    double hx = (p1.X - X) / 2, hy = (p1.Y - Y) / 2;
    // Half the chord, turned into the ellipse's own axes, where the equations below need no
    // rotation.
    double x1 = cp * hx + sp * hy, y1 = -sp * hx + cp * hy;
    double lambda = x1 * x1 / (RX * RX) + y1 * y1 / (RY * RY);
    // Above 1 the radii are too small to span the chord, and both grow by the same factor until
    // they just do. Radii of 5 over a chord of 20 give lambda = 100 / 25 = 4, so both become 10.
    if (lambda > 1) {
        double s = std::sqrt(lambda);
        RX *= s;
        RY *= s;
    }
    double num = RX * RX * RY * RY - RX * RX * y1 * y1 - RY * RY * x1 * x1;
    double den = RX * RX * y1 * y1 + RY * RY * x1 * x1;
    // After such growth the numerator is 0 in theory, but rounding can leave it slightly negative,
    // which the square root must not see.
    double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
    bool large = LargeArc != 0, sweep = Sweep != 0;
    // Two ellipses of this size pass through both points. The sign of the root picks the centre
    // that fits the pair of flags.
    if (large == sweep) coef = -coef;
    double cx1 = coef * RX * y1 / RY, cy1 = -coef * RY * x1 / RX;
    // Turns the centre back out of the ellipse's axes and adds the middle of the chord.
    TPt c{cp * cx1 - sp * cy1 + (p1.X + X) / 2, sp * cx1 + cp * cy1 + (p1.Y + Y) / 2};
    // Start and end as seen from the centre, scaled to the unit circle, so that plain angles can
    // be taken from them.
    double ux = (x1 - cx1) / RX, uy = (y1 - cy1) / RY, vx = (-x1 - cx1) / RX, vy = (-y1 - cy1) / RY;
    double a0 = std::atan2(uy, ux);
    // Cross and dot product give the signed angle between -Pi and Pi. The two lines below bring it
    // to the requested direction: -Pi / 2 with Sweep set becomes 3 Pi / 2.
    double d = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    if (!sweep && d > 0) d -= 2 * Pi;
    if (sweep && d < 0) d += 2 * Pi;
    ArcCubics(c, RX, RY, phi, a0, d);
    // Land exactly on the end point.
    if (!FPath.empty() && FPath.back().Kind == cmCubic) FPath.back().P[2] = {X, Y};
    // CurveTo left the computed end point here; the exact one keeps the next segment joined to the
    // arc without a gap.
    FCur = {X, Y};
}

bool TAggRenderer::Flatten(agg::TPolylines& Out) const {
    Out.Clear();
    bool ok = true;
    // A bad point is only noted and replaced by a finite one, so the walk can finish. The callers
    // drop the whole result when false comes back.
    auto map = [&](TPt p) {
        TPt q = FM.Map(p.X, p.Y);
        if (!std::isfinite(q.X) || !std::isfinite(q.Y)) ok = false;
        return TPt{agg::SafeCoord(q.X), agg::SafeCoord(q.Y)};
    };
    // Both are already mapped. Curves are flattened after the transform, so the tolerance counts
    // in pixels at any scale.
    TPt last{}, start{};
    bool open = false, closed = false;
    for (const TCmd& c : FPath) {
        if (c.Kind == cmMove) {
            last = start = map(c.P[0]);
            Out.Begin();
            Out.Add(last);
            open = true;
            closed = false;
            continue;
        }
        if (c.Kind == cmClose) {
            // Closing sets a flag and adds no point, so a repeated close changes nothing.
            if (open) Out.SetClosed(true);
            last = start;
            closed = true;
            continue;
        }
        if (closed || !open) {
            // Drawing on after a close starts a new contour at the start point.
            Out.Begin();
            Out.Add(last);
            open = true;
            closed = false;
        }
        switch (c.Kind) {
        case cmLine:
            last = map(c.P[0]);
            Out.Add(last);
            break;
        case cmQuad: {
            TPt p1 = map(c.P[0]), p2 = map(c.P[1]);
            // The start point is already in the output; the flattening adds only what follows it.
            agg::FlattenQuad(Out, last, p1, p2, FTolerance);
            last = p2;
            break;
        }
        case cmCubic: {
            TPt p1 = map(c.P[0]), p2 = map(c.P[1]), p3 = map(c.P[2]);
            agg::FlattenCubic(Out, last, p1, p2, p3, FTolerance);
            last = p3;
            break;
        }
        default:
            break;
        }
    }
    return ok;
}

TPaintSource TAggRenderer::MakeSource(const TPaint& P) const {
    TPaintSource s;
    if (P.Kind == pkSolid) {
        s.Solid = true;
        s.Color = PremultiplyWord(P.Color);
        return s;
    }
    s.Solid = false;
    for (int i = 0; i < 256; ++i) {
        const Int16* e = P.Table + i * 4;
        // Drops the 7 fraction bits with rounding, after limiting the entry to 0..255: 16384
        // becomes 128, and a negative entry 0.
        auto lane = [&](int k) { return (std::clamp(int(e[k]), 0, 255 * 128) + 64) >> 7; };
        s.Lut[i] = Premultiply(lane(0), lane(1), lane(2), lane(3));
    }
    TMatrix inv;
    // A transform that flattens the plane has no way back from pixels to gradient positions.
    if (!FM.Invert(inv)) {
        s.Degenerate = true;
        return s;
    }
    // f(u) in user space, sampled at three buffer points to get its affine
    // form in buffer space (pixel centres are at +0.5).
    auto affine = [&](auto f, double& k0, double& kx, double& ky) {
        // Three samples one pixel apart are enough because f and the inverse are both affine, so
        // their differences are the exact steps per column and row.
        TPt o = inv.Map(0.5, 0.5), ox = inv.Map(1.5, 0.5), oy = inv.Map(0.5, 1.5);
        double f0 = f(o);
        k0 = f0;
        kx = f(ox) - f0;
        ky = f(oy) - f0;
    };
    const double* g = P.G;
    if (P.Kind == pkLinear) {
        double vx = g[2] - g[0], vy = g[3] - g[1], l2 = vx * vx + vy * vy;
        // Start and end closer than about 1e-9 give no direction to project on. The negated
        // comparison lets NaN fail as well.
        if (!std::isfinite(l2) || !(l2 > 1e-18) || !std::isfinite(g[0]) || !std::isfinite(g[1])) {
            s.Degenerate = true;
            return s;
        }
        // Projects the point onto the gradient's axis, 0 at the start and 1 at the end: from (0,
        // 0) to (10, 0), a point at x = 4 gives 40 / 100 = 0.4.
        affine([&](TPt u) { return ((u.X - g[0]) * vx + (u.Y - g[1]) * vy) / l2; }, s.U0, s.UX, s.UY);
    } else {
        double ry = g[2], rx = g[2] * g[4];
        if (!std::isfinite(rx) || !std::isfinite(ry) || !(std::fabs(rx) > 1e-12) || !(std::fabs(ry) > 1e-12) ||
            !std::isfinite(g[0]) || !std::isfinite(g[1])) {
            s.Degenerate = true;
            return s;
        }
        s.Radial = true;
        s.Inner = g[3];
        // Dividing by the radii turns the ellipse into the unit circle, so At needs only a
        // distance.
        affine([&](TPt u) { return (u.X - g[0]) / rx; }, s.U0, s.UX, s.UY);
        affine([&](TPt u) { return (u.Y - g[1]) / ry; }, s.V0, s.VX, s.VY);
    }
    // The per-pixel steps are relative to the first pixel's centre.
    s.U0 -= 0.5 * s.UX + 0.5 * s.UY;
    // The samples put the constants at point (0.5, 0.5). Taking off half a step per axis moves
    // them to (0, 0), as expected by At and Composite, which add the 0.5 themselves.
    s.V0 -= 0.5 * s.VX + 0.5 * s.VY;
    return s;
}

// Blends pixels X0 to X1 - 1 of row Y. Cov points at the coverage of pixel X0, or is null and K
// holds for the whole run. There is no bounds check here: the clipped box in FillPolylines keeps
// the run inside the buffer.
void TAggRenderer::Composite(int Y, int X0, int X1, const Word* Cov, int K, const TPaintSource& S) {
    Byte* row = FBits + Int64(Y) * FStride;
    Cardinal* px = reinterpret_cast<Cardinal*>(row) + X0;
    const int comp = FComp;
    const bool special = SpecialComposition(comp);
    if (!Cov && K == 256 && !S.Solid && !special && !S.Radial && !S.Degenerate) {
        // A fully covered run of a linear gradient: t steps along the row.
        double t = S.U0 + S.UX * (X0 + 0.5) + S.UY * (Y + 0.5);
        for (int x = X0; x < X1; ++x, ++px, t += S.UX) {
            const Cardinal src = S.Lut[t > 0 ? (t < 1 ? static_cast<int>(t * 255 + 0.5) : 255) : 0];
            const int sa = src >> 24;
            // An opaque entry replaces the pixel, with no need to read it.
            if (sa == 255) {
                *px = src;
                continue;
            }
            const Cardinal d = *px;
            const int inv = 255 - sa;
            *px = Cardinal(std::min<int>(255, (src & 0xFF) + Div255((d & 0xFF) * inv))) |
                  Cardinal(std::min<int>(255, ((src >> 8) & 0xFF) + Div255(((d >> 8) & 0xFF) * inv))) << 8 |
                  Cardinal(std::min<int>(255, ((src >> 16) & 0xFF) + Div255(((d >> 16) & 0xFF) * inv))) << 16 |
                  Cardinal(std::min(255, sa + Div255((d >> 24) * inv))) << 24;
        }
        return;
    }
    for (int x = X0; x < X1; ++x, ++px) {
        // The pointer moves on with the fetch, so the skips below can't put coverage and pixels
        // out of step.
        int k = Cov ? *Cov++ : K;
        if (!k) continue;
        Cardinal src = S.Solid ? S.Color : S.At(x + 0.5, Y + 0.5);
        Cardinal dst = *px;
        int sb = src & 0xFF, sg = (src >> 8) & 0xFF, sr = (src >> 16) & 0xFF, sa = src >> 24;
        // Copy moves all four channels towards the source, so a transparent source erases. It has
        // to come before the test that skips empty sources. At k = 256 the result is exactly the
        // source.
        if (comp == aggCompCopy) {
            auto lerp = [k](int s, int d) { return (s * k + d * (256 - k) + 128) >> 8; };
            *px = Cardinal(lerp(sb, dst & 0xFF)) | Cardinal(lerp(sg, (dst >> 8) & 0xFF)) << 8 |
                  Cardinal(lerp(sr, (dst >> 16) & 0xFF)) << 16 | Cardinal(lerp(sa, dst >> 24)) << 24;
            continue;
        }
        // On premultiplied values coverage scales alpha and colour alike. At 256 the scaling would
        // change nothing.
        if (k < 256) {
            sb = (sb * k + 128) >> 8;
            sg = (sg * k + 128) >> 8;
            sr = (sr * k + 128) >> 8;
            sa = (sa * k + 128) >> 8;
        }
        // In the remaining modes an empty source leaves the pixel as it was.
        if (!sa && !sb && !sg && !sr) continue;
        if (comp == aggCompScreen || comp == aggCompOverlay || comp == aggCompHardLight) {
            double s[4] = {sb / 255.0, sg / 255.0, sr / 255.0, sa / 255.0};
            double d[4] = {(dst & 0xFF) / 255.0, ((dst >> 8) & 0xFF) / 255.0, ((dst >> 16) & 0xFF) / 255.0,
                           (dst >> 24) / 255.0};
            double Sa = s[3], Da = d[3];
            Cardinal out = 0;
            for (int c = 0; c < 4; ++c) {
                double r;
                // Alpha takes the screen formula in all three modes, the union of both coverages:
                // 0.5 and 0.5 give 0.75.
                if (c == 3 || comp == aggCompScreen) {
                    r = s[c] + d[c] - s[c] * d[c];
                } else {
                    // Overlay chooses by the destination, hard light by the source. The values are
                    // premultiplied, so the halfway mark is half of alpha and not 0.5. With both
                    // opaque, overlay of s = 0.5 on d = 0.25 takes the low branch and gives 0.25.
                    bool low = comp == aggCompOverlay ? 2 * d[c] <= Da : 2 * s[c] <= Sa;
                    double mix = low ? 2 * s[c] * d[c] : Sa * Da - 2 * (Da - d[c]) * (Sa - s[c]);
                    r = mix + s[c] * (1 - Da) + d[c] * (1 - Sa);
                }
                out |= Cardinal(ClampByte(static_cast<int>(r * 255 + 0.5))) << (8 * c);
            }
            // Keep the pixel a valid premultiplied value.
            Byte a = out >> 24;
            for (int c = 0; c < 3; ++c) {
                Byte v = (out >> (8 * c)) & 0xFF;
                if (v > a) out = (out & ~(0xFFu << (8 * c))) | Cardinal(a) << (8 * c);
            }
            *px = out;
            continue;
        }
        if (sa == 255) {
            *px = Cardinal(sb) | Cardinal(sg) << 8 | Cardinal(sr) << 16 | 0xFF000000u;
            continue;
        }
        int inv = 255 - sa;
        // Both terms are rounded separately, so the sum is capped to keep a channel from spilling
        // into its neighbour.
        auto over = [inv](int s, int d) { return std::min(255, s + Div255(d * inv)); };
        *px = Cardinal(over(sb, dst & 0xFF)) | Cardinal(over(sg, (dst >> 8) & 0xFF)) << 8 |
              Cardinal(over(sr, (dst >> 16) & 0xFF)) << 16 | Cardinal(over(sa, dst >> 24)) << 24;
    }
}

// The common end of fills and strokes: limits the work to the clipped bounds, gathers coverage
// there and blends it with the paint.
void TAggRenderer::FillPolylines(const agg::TPolylines& P, const TPaint& Paint) {
    if (!FBits || Paint.Kind == pkNone) return;
    double x0, y0, x1, y1;
    if (!P.Bounds(x0, y0, x1, y1)) return;
    // Stroke outlines of huge widths may lie far outside; keep the casts defined.
    auto px = [](double V) { return static_cast<int>(std::clamp(V, -1e9, 1e9)); };
    int bx0 = std::max(FClip.X0, px(std::floor(x0)));
    int by0 = std::max(FClip.Y0, px(std::floor(y0)));
    // The right and bottom limits are exclusive and leave one pixel to spare: bounds from 2.3 to
    // 7.6 give the columns 2 to 8.
    int bx1 = std::min(FClip.X1, px(std::ceil(x1)) + 1);
    int by1 = std::min(FClip.Y1, px(std::ceil(y1)) + 1);
    // Leaving here saves the gradient table that MakeSource would build.
    if (bx0 >= bx1 || by0 >= by1) return;
    TPaintSource src = MakeSource(Paint);
    // The order is fixed: Reset sets the rectangle, AddPolylines adds the edges, and Sweep reads
    // the sums and leaves them empty for the next shape.
    FCoverage.Reset(bx0, by0, bx1, by1);
    FCoverage.AddPolylines(P);
    if (src.Solid && !SpecialComposition(FComp)) {
        // One colour, source over: straight to the span routines.
        const agg::TSpanProcs& procs = agg::SpanProcs();
        const Cardinal color = src.Color;
        // Only a fully covered run of an opaque colour may overwrite pixels; other uniform runs
        // have to be blended.
        const bool opaque = (color >> 24) == 255;
        FCoverage.Sweep([&](int y, int xa, int xb, const Word* cov, int k) {
            Cardinal* px = reinterpret_cast<Cardinal*>(FBits + Int64(y) * FStride) + xa;
            if (cov)
                procs.BlendCovered(px, xb - xa, color, cov);
            else if (k == 256 && opaque)
                procs.Fill(px, xb - xa, color);
            else
                procs.BlendRun(px, xb - xa, color, k);
        });
        return;
    }
    FCoverage.Sweep([&](int y, int xa, int xb, const Word* cov, int k) { Composite(y, xa, xb, cov, k, src); });
}

// The path survives, so it can be rendered again in another mode or with another paint. An unknown
// mode draws nothing.
void TAggRenderer::Render(Int32 Mode) {
    bool fill = Mode == aggRenderFill || Mode == aggRenderFillStroke || Mode == aggRenderFillWithLine ||
                Mode == aggRenderStrokeFill;
    bool stroke = Mode == aggRenderStroke || Mode == aggRenderFillStroke || Mode == aggRenderStrokeFill;
    if (!fill && !stroke) return;
    if (!FBits || FPath.empty()) return;
    if (!Flatten(FFlat)) return;
    // This one mode fills the shape with the line paint.
    const TPaint& fillPaint = Mode == aggRenderFillWithLine ? FPaint[0] : FPaint[1];
    // The mode that strokes first has its fill drawn at the very end, over the part of the stroke
    // that lies inside the shape.
    if (fill && Mode != aggRenderStrokeFill) FillPolylines(FFlat, fillPaint);
    if (stroke && FPaint[0].Kind != pkNone) {
        // One factor for the pen in all directions, since the band is built in buffer space.
        // Scaling by 4 and 1 gives k = 2, so a width of 3 becomes 6 all round instead of being
        // stretched.
        double k = std::sqrt(std::fabs(FM.Det()));
        agg::TStrokeStyle st;
        // Wider than any buffer, yet small enough that offsets, miters and caps
        // stay finite.
        constexpr double BandLimit = 1e9;
        st.Lo = std::clamp(FBandLo * k, -BandLimit, BandLimit);
        st.Hi = std::clamp(FBandHi * k, -BandLimit, BandLimit);
        st.Join = FJoin;
        st.Cap = FCap;
        st.Tolerance = FTolerance;
        // Outside is judged by the largest closed contour's turning sense.
        double side = 1, best = 0;
        for (std::size_t i = 0; i < FFlat.Contours.size(); ++i) {
            // Open contours have no inside and don't count. With no closed contour the side stays
            // 1.
            if (!FFlat.Contours[i].Closed) continue;
            double a = agg::ContourArea(FFlat, i);
            if (std::fabs(a) > best) {
                best = std::fabs(a);
                // A negative area runs counterclockwise on screen. Turning the side round for it
                // keeps positive offsets outside, whichever way the shape was drawn.
                side = a < 0 ? -1 : 1;
            }
        }
        // StrokeBand appends, so the previous outline has to go. If the band is empty or not a
        // number, FStroke stays empty and the fill below finds no bounds.
        FStroke.Clear();
        if (std::isfinite(st.Lo) && std::isfinite(st.Hi) && st.Hi > st.Lo) agg::StrokeBand(FFlat, side, st, FStroke);
        FillPolylines(FStroke, FPaint[0]);
    }
    if (Mode == aggRenderStrokeFill) FillPolylines(FFlat, FPaint[1]);
}

Int32 TAggRenderer::HitTest(Int32 X, Int32 Y, Int32 Flags) {
    (void)Flags;
    // A local list, so the query leaves the drawing scratch data alone.
    agg::TPolylines p;
    if (FPath.empty() || !Flatten(p)) return 0;
    // The pixel centre goes through the same transform as the path. Only the filled shape is
    // tested, with open contours taken as closed; stroke, paint and clip play no part.
    TPt q = FM.Map(X + 0.5, Y + 0.5);
    return agg::Winding(p, q.X, q.Y) != 0 ? 1 : 0;
}

} // namespace

// The caller owns the object and ends it through Release, which deletes it.
IAggRenderer* AggNewRenderer() { return new TAggRenderer(); }
