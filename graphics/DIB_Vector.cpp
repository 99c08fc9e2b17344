// Vector drawing on a bitmap: the renderer's pivot transforms, its gradient
// tables, the anti-aliased circle and the outline of a shaped rectangle.
#include <algorithm>
#include <cmath>

#include "DIB.h"
#include "DIB_Vector.h"
#include "quorin/IAggRenderer.h"

const Single CornerShapes[12][6] = {
    {1, 0.5f, 0, 0, 1, 0.5f}, // 2
    {0.5f, 1, 0, 0, 0.5f, 1}, // 3
    {0, 1, 0, -1, 0, 1},      // 4
    {1, 0, -1, 0, 1, 0},      // 5
    {0, 0, 1, -1, 0, 0},      // 6
    {0, 0, -1, 1, 0, 0},      // 7
    {1, 0.5f, 0, 0, 1, 0.5f}, // 8
    {0.5f, 1, 0, 0, 0.5f, 1}, // 9
    {1, 0, 0, 0, 1, 0},       // 10
    {0, 1, 0, 0, 0, 1},       // 11
    {1, 1, 0, 0, 1, 1},       // 12
    {1, 1, 0, 0, 0, 0},       // 13
};

const Double BezierArcFactor = 1 - 4 * (std::sqrt(2.0) - 1) / 3;

void TDIB::RendererScaleAt(Double X, Double Y, Double SX, Double SY, Double DX, Double DY) {
    IAggRenderer* r = FRenderer;
    if (!r) return;
    const Double cx = X + FOriginX, cy = Y + FOriginY;
    r->Translate(-cx, -cy);
    r->Scale(SX, SY);
    r->Translate(cx + DX, cy + DY);
}

void TDIB::RendererRotateAt(Double X, Double Y, Double Angle, Double DX, Double DY) {
    IAggRenderer* r = FRenderer;
    if (!r) return;
    const Double cx = X + FOriginX, cy = Y + FOriginY;
    r->Translate(-cx, -cy);
    r->Rotate(Angle);
    r->Translate(cx + DX, cy + DY);
}

void TDIB::RendererStretchAt(Double X, Double Y, Double SX, Double SY, Double DX, Double DY) {
    SyncRenderer();
    RendererScaleAt(X, Y, SX, SY, DX, DY);
}

void TDIB::RendererTurnAt(Double X, Double Y, Double Angle, Double DX, Double DY) {
    SyncRenderer();
    RendererRotateAt(X, Y, Angle, DX, DY);
}

namespace {

// One ramp of Count entries from Base to Base + Delta into Out.
void TableRamp(Int16* Out, Int32 Count, const TColorVec& Base, const TColorVec& Delta, Single Curve, Byte Flags) {
    if (Count < 2) {
        // A ramp of one entry is its start colour (the table builder divides by Count - 1).
        for (int k = 0; k < 4 && Count == 1; ++k)
            Out[k] = static_cast<Int16>(std::clamp(Round(Base[k]), -32768, 32767));
        return;
    }
    BuildGradientTable(Out, Count, Base.V, Delta.V, std::isfinite(Curve) ? Curve : 0, Flags);
}

TColorVec Difference(Cardinal From, Cardinal To) {
    TColorVec a, b;
    ColorToVec128(a, From);
    ColorToVec128(b, To);
    VecSub(b, a);
    return b;
}

} // namespace

void TDIB::RendererGradient(Cardinal Color1, Cardinal Color2, Single Curve, Byte Flags, Int32 Target) {
    IAggRenderer* r = Renderer();
    Int16* t = r ? r->GradientTable(Target) : nullptr;
    if (!t) return;
    TColorVec base;
    ColorToVec128(base, Color1);
    TableRamp(t, 256, base, Difference(Color1, Color2), Curve, Flags);
}

void TDIB::RendererGradient3(Cardinal Color1, Cardinal Color2, Cardinal Color3, Int32 Split, Single Curve1,
                             Single Curve2, Byte Flags, Int32 Target) {
    IAggRenderer* r = Renderer();
    Int16* t = r ? r->GradientTable(Target) : nullptr;
    if (!t) return;
    // Both parts need two entries at least.
    Split = std::clamp(Split, 2, 254);
    TColorVec a, b;
    ColorToVec128(a, Color1);
    ColorToVec128(b, Color2);
    TableRamp(t, Split, a, Difference(Color1, Color2), Curve1, Flags);
    TableRamp(t + 4 * Split, 256 - Split, b, Difference(Color2, Color3), Curve2, Flags);
}

namespace {
void AlphaRamp(const TColorVec& Color, Single From, Single To, TColorVec& Base, TColorVec& Delta) {
    Base = Color;
    Delta = TColorVec{};
    for (int k = 0; k < 3; ++k) {
        Base[k] += From * 128;
        Delta[k] = (To - From) * 128;
    }
}
} // namespace

void TDIB::RendererGradientAlpha(Cardinal Color, Single From, Single To, Single Curve, Byte Flags, Int32 Target) {
    IAggRenderer* r = Renderer();
    Int16* t = r ? r->GradientTable(Target) : nullptr;
    if (!t) return;
    TColorVec c, base, delta;
    ColorToVec128(c, Color);
    AlphaRamp(c, From, To, base, delta);
    TableRamp(t, 256, base, delta, Curve, Flags);
}

void TDIB::RendererGradientBlend(Cardinal Color, Single From, Single To, Int32 Split, Single Curve, Int32 Target) {
    IAggRenderer* r = Renderer();
    Int16* t = r ? r->GradientTable(Target) : nullptr;
    if (!t) return;
    Split = std::clamp(Split, 0, 254);
    TColorVec c, base, delta;
    ColorToVec128(c, Color);
    AlphaRamp(c, From, To, base, delta);
    TableRamp(t + 4 * Split, 256 - Split, base, delta, Curve, 2);
    for (Int32 i = 0; i < Split; ++i)
        for (int k = 0; k < 4; ++k) t[4 * i + k] = t[4 * Split + k];
}

void TDIB::RendererCircleAA(Double X, Double Y, Double R, Double W) {
    IAggRenderer* r = Renderer();
    if (!r) return;
    r->NewPath();
    r->AddEllipse(X, Y, R + W, R + W, 1);
    r->AddEllipse(X, Y, R - 0.70710678118, R - 0.70710678118, 0);
    r->Render(3);
    r->NewPath();
    r->AddEllipse(X, Y, R, R, 1);
    r->Render(0);
}

namespace {

constexpr Double Snap = 1.0 / 65536;

struct TShapePathBuilder {
    IAggRenderer* R;
    Double LX = 0, LY = 0;

    bool Same(Double X, Double Y) const { return std::fabs(X - LX) <= Snap && std::fabs(Y - LY) <= Snap; }
    void Move(Double X, Double Y) {
        R->MoveTo(X, Y);
        LX = X;
        LY = Y;
    }
    void Line(Double X, Double Y) {
        if (Same(X, Y)) return;
        R->LineTo(X, Y);
        LX = X;
        LY = Y;
    }
    void Curve(Double X1, Double Y1, Double X2, Double Y2, Double X, Double Y) {
        if (Same(X, Y)) return;
        R->CurveTo(X1, Y1, X2, Y2, X, Y);
        LX = X;
        LY = Y;
    }

    // Corner i around C with unit signs (UX, UY) into the rectangle; Ax on the
    // horizontal side, Ay on the vertical one. HorizontalFirst: the path meets
    // the horizontal side first (corners 1 and 3). The end point is the path's
    // next point (Ay or Ax), given so that it can be snapped by the caller.
    void Corner(const TBtnShape& S, int i, Double CX, Double CY, Double UX, Double UY, bool HorizontalFirst,
                Double EndX, Double EndY) {
        const Double rx = S.RadiusX[i], ry = S.RadiusY[i], f = S.Tension[i];
        const Double axX = CX + UX * rx; // the corner's point on its horizontal side (y = CY)
        const Double ayY = CY + UY * ry; // and on its vertical side (x = CX)
        const int kind = S.Kind[i] > 13 ? 0 : S.Kind[i];
        if (kind == 0) {
            Line(EndX, EndY);
        } else if (kind == 1) {
            const Double k = f * BezierArcFactor;
            const Double hx = CX + UX * rx * k, vy = CY + UY * ry * k; // controls on the two sides
            if (HorizontalFirst)
                Curve(hx, CY, CX, vy, EndX, EndY);
            else
                Curve(CX, vy, hx, CY, EndX, EndY);
        } else {
            const Single* t = CornerShapes[kind - 2];
            const Double h = std::min(std::fabs(rx), std::fabs(ry)) * f;
            const Double pax = axX - h * t[0] * UX, pay = ayY - h * t[1] * UY;
            const Double pbx = CX - h * t[2] * UX, pby = CY - h * t[3] * UY;
            const Double pcx = axX - h * t[4] * UX, pcy = ayY - h * t[5] * UY;
            const Double mx = (pax + pbx) / 2, my = (pay + pby) / 2;
            if (HorizontalFirst) {
                Curve(pcx, pby, pax, pby, mx, my);
                Curve(pbx, pay, pbx, pcy, EndX, EndY);
            } else {
                Curve(pbx, pcy, pbx, pay, mx, my);
                Curve(pax, pby, pcx, pby, EndX, EndY);
            }
        }
    }
};

bool Finite(Single V) { return std::isfinite(V); }

} // namespace

void TDIB::AddShapePath(const TBtnShape& Shape) {
    IAggRenderer* r = Renderer();
    if (!r) return;
    r->NewPath();
    for (Single v : Shape.Bounds)
        if (!Finite(v)) return; // no outline for a rectangle that is not a number
    // Radii or tensions that are not numbers make a square corner.
    TBtnShape s = Shape;
    for (int i = 0; i < 4; ++i)
        if (!Finite(s.RadiusX[i]) || !Finite(s.RadiusY[i]) || !Finite(s.Tension[i])) {
            s.RadiusX[i] = s.RadiusY[i] = 0;
            s.Tension[i] = 1;
            s.Kind[i] = 0;
        }
    const Double L = s.Bounds[0], T = s.Bounds[1], R = s.Bounds[2], B = s.Bounds[3];
    TShapePathBuilder b{r};
    const Double startY = T + s.RadiusY[0];
    b.Move(L, startY);
    b.Corner(s, 0, L, T, 1, 1, false, L + s.RadiusX[0], T);
    b.Line(R - s.RadiusX[1], T);
    b.Corner(s, 1, R, T, -1, 1, true, R, T + s.RadiusY[1]);
    b.Line(R, B - s.RadiusY[2]);
    b.Corner(s, 2, R, B, -1, -1, false, R - s.RadiusX[2], B);
    b.Line(L + s.RadiusX[3], B);
    Double e = B - s.RadiusY[3];
    if (std::fabs(e - startY) <= Snap) e = startY;
    b.Corner(s, 3, L, B, 1, -1, true, L, e);
    r->ClosePath();
}
