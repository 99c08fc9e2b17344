// portable: scanline coverage, curve flattening and the stroke band of the vector renderer.
#include "AggRaster.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

namespace agg {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double CoordLimit = 1e7;

inline TPt Sub(TPt A, TPt B) { return {A.X - B.X, A.Y - B.Y}; }
inline TPt AddScaled(TPt A, TPt D, double S) { return {A.X + D.X * S, A.Y + D.Y * S}; }
inline double Dot(TPt A, TPt B) { return A.X * B.X + A.Y * B.Y; }
inline double Cross(TPt A, TPt B) { return A.X * B.Y - A.Y * B.X; }
inline double Len(TPt A) { return std::sqrt(A.X * A.X + A.Y * A.Y); }

// std::floor and std::ceil to the bit (signed zeros included), inline: the
// Windows runtime's are calls, and they run for every scanline of every edge.
inline double Floor(double V) {
    if (!(std::fabs(V) < 4503599627370496.0)) return V; // integral already, or not a number
    double t = static_cast<double>(static_cast<Int64>(V));
    if (t > V) t -= 1;
    return t == V ? V : t;
}
inline double Ceil(double V) { return -Floor(-V); }

} // namespace

double SafeCoord(double V) {
    if (std::isnan(V)) return 0;
    return std::clamp(V, -CoordLimit, CoordLimit);
}

void TPolylines::Add(double X, double Y) {
    if (Contours.empty()) Begin();
    Points.push_back({X, Y});
    ++Contours.back().Count;
}

bool TPolylines::Bounds(double& X0, double& Y0, double& X1, double& Y1) const {
    if (Points.empty()) return false;
    X0 = X1 = Points[0].X;
    Y0 = Y1 = Points[0].Y;
    for (const TPt& p : Points) {
        X0 = std::min(X0, p.X);
        X1 = std::max(X1, p.X);
        Y0 = std::min(Y0, p.Y);
        Y1 = std::max(Y1, p.Y);
    }
    return true;
}

static int SegmentsFor(double Need) {
    // Need is the square of the segment count that meets the tolerance.
    if (!(Need > 1)) return 1;
    double n = std::ceil(std::sqrt(Need));
    return n > 512 ? 512 : static_cast<int>(n);
}

void FlattenQuad(TPolylines& Out, TPt P0, TPt P1, TPt P2, double Tolerance) {
    double l = Len({P0.X - 2 * P1.X + P2.X, P0.Y - 2 * P1.Y + P2.Y});
    int n = SegmentsFor(l / (4 * Tolerance));
    for (int i = 1; i <= n; ++i) {
        double t = double(i) / n, u = 1 - t;
        double a = u * u, b = 2 * u * t, c = t * t;
        Out.Add(a * P0.X + b * P1.X + c * P2.X, a * P0.Y + b * P1.Y + c * P2.Y);
    }
}

void FlattenCubic(TPolylines& Out, TPt P0, TPt P1, TPt P2, TPt P3, double Tolerance) {
    double l1 = Len({P0.X - 2 * P1.X + P2.X, P0.Y - 2 * P1.Y + P2.Y});
    double l2 = Len({P1.X - 2 * P2.X + P3.X, P1.Y - 2 * P2.Y + P3.Y});
    int n = SegmentsFor(3 * std::max(l1, l2) / (4 * Tolerance));
    for (int i = 1; i <= n; ++i) {
        double t = double(i) / n, u = 1 - t;
        double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        Out.Add(a * P0.X + b * P1.X + c * P2.X + d * P3.X, a * P0.Y + b * P1.Y + c * P2.Y + d * P3.Y);
    }
}

int ArcSegments(double R, double Sweep, double Tolerance) {
    R = std::fabs(R);
    Sweep = std::fabs(Sweep);
    if (!(R > 0) || !(Sweep > 0) || !std::isfinite(R) || !std::isfinite(Sweep)) return 1;
    double step = R > Tolerance ? 2 * std::acos(1 - Tolerance / R) : Pi / 2;
    step = std::min(step, Pi / 4);
    double n = std::ceil(Sweep / step);
    return n > 1024 ? 1024 : std::max(1, static_cast<int>(n));
}

double ContourArea(const TPolylines& P, std::size_t Contour) {
    const auto& c = P.Contours[Contour];
    double a = 0;
    for (std::size_t i = 0; i < c.Count; ++i) {
        TPt p = P.Points[c.First + i], q = P.Points[c.First + (i + 1) % c.Count];
        a += p.X * q.Y - q.X * p.Y;
    }
    return a / 2;
}

int Winding(const TPolylines& P, double X, double Y) {
    int w = 0;
    for (const auto& c : P.Contours) {
        if (c.Count < 2) continue;
        for (std::size_t i = 0; i < c.Count; ++i) {
            TPt a = P.Points[c.First + i], b = P.Points[c.First + (i + 1) % c.Count];
            if (a.Y <= Y) {
                if (b.Y > Y && Cross(Sub(b, a), Sub({X, Y}, a)) > 0) ++w;
            } else if (b.Y <= Y && Cross(Sub(b, a), Sub({X, Y}, a)) < 0) {
                --w;
            }
        }
    }
    return w;
}

// ---------------------------------------------------------------------------
// Stroke band

namespace {

struct TBand {
    const TStrokeStyle& S;
    double Side;
    // Per segment and per vertex, see Offset.
    mutable std::vector<TPt> Dir;
    mutable std::vector<double> Length, Reach;

    TPt Normal(TPt Dir) const { return {Side * Dir.Y, -Side * Dir.X}; }

    void Arc(std::vector<TPt>& Out, TPt C, double R, double A0, double Sweep) const {
        int n = ArcSegments(R, Sweep, S.Tolerance);
        for (int i = 1; i < n; ++i) {
            double a = A0 + Sweep * i / n;
            Out.push_back({C.X + R * std::cos(a), C.Y + R * std::sin(a)});
        }
    }

    // How far back along both segments the offset lines at T meet on the
    // inner side of the vertex between directions DA and DB: 0 where the side
    // is not inner, infinite where the lines (nearly) coincide.
    double InnerReach(TPt DA, TPt DB, double T) const {
        const TPt na = Normal(DA), nb = Normal(DB);
        const double s = Dot(DB, na);
        if (T == 0 || std::fabs(s) < 1e-12 || T * s < 0) return 0;
        const double denom = 1 + Dot(na, nb);
        return denom > 1e-9 ? std::fabs(T * s) / denom : HUGE_VAL;
    }

    // The offset point(s) at vertex P between a segment of direction DA and
    // one of direction DB, at offset T. Reach is its inner reach, ReachA and
    // ReachB those of the joins at the far ends of the two segments.
    void Join(std::vector<TPt>& Out, TPt P, TPt DA, TPt DB, double T, double LenA, double LenB, double ReachA,
              double Reach, double ReachB) const {
        TPt na = Normal(DA), nb = Normal(DB);
        TPt a = AddScaled(P, na, T), b = AddScaled(P, nb, T);
        double s = Dot(DB, na), c = Dot(DA, DB);
        bool straight = std::fabs(s) < 1e-12;
        if (T == 0 || (straight && c > 0)) {
            Out.push_back(a);
            return;
        }
        bool outer = T * s < 0 || (straight && c < 0);
        if (!outer) {
            // The inner side: where the two offset lines meet, when that lies on
            // both segments short of where the far ends' joins meet theirs, so
            // that the outline does not run back over itself and count the
            // overlap twice (as it would where a line turns back on itself);
            // else through the vertex, inside what the neighbours cover.
            if (Reach <= 0.5 * std::min(LenA, LenB) || (Reach + ReachA <= LenA && Reach + ReachB <= LenB)) {
                const double denom = 1 + Dot(na, nb);
                Out.push_back(AddScaled(P, {na.X + nb.X, na.Y + nb.Y}, T / denom));
                return;
            }
            Out.push_back(a);
            Out.push_back(P);
            Out.push_back(b);
            return;
        }
        int join = S.Join;
        if (join == 0) {
            double denom = 1 + Dot(na, nb);
            if (denom > 1e-12 && std::sqrt(2 / denom) <= S.MiterLimit) {
                Out.push_back(a);
                Out.push_back(AddScaled(P, {na.X + nb.X, na.Y + nb.Y}, T / denom));
                Out.push_back(b);
                return;
            }
            join = 1;
        }
        Out.push_back(a);
        if (join == 2) {
            TPt va = Sub(a, P), vb = Sub(b, P);
            double a0 = std::atan2(va.Y, va.X);
            double sweep;
            if (straight) {
                // A reversal: round the end, through the point ahead of P.
                sweep = Cross(va, DA) > 0 ? Pi : -Pi;
            } else {
                sweep = std::atan2(Cross(va, vb), Dot(va, vb));
            }
            Arc(Out, P, std::fabs(T), a0, sweep);
        }
        Out.push_back(b);
    }

    // The offset polyline at T of the points Pts (distinct neighbours).
    void Offset(std::vector<TPt>& Out, const std::vector<TPt>& Pts, bool Closed, double T) const {
        const std::size_t n = Pts.size(), segs = Closed ? n : n - 1;
        Dir.resize(n);
        Length.resize(n);
        for (std::size_t i = 0; i < segs; ++i) {
            const TPt d = Sub(Pts[(i + 1) % n], Pts[i]);
            const double l = Len(d);
            Dir[i] = {d.X / l, d.Y / l};
            Length[i] = l;
        }
        // The inner reach of every vertex's join (none at the ends of an open line).
        Reach.assign(n, 0.0);
        for (std::size_t i = Closed ? 0 : 1; i < segs; ++i) Reach[i] = InnerReach(Dir[(i + n - 1) % n], Dir[i], T);
        auto join = [&](std::size_t h, std::size_t i) {
            Join(Out, Pts[i], Dir[h], Dir[i], T, Length[h], Length[i], Reach[h], Reach[i], Reach[(i + 1) % n]);
        };
        if (Closed) {
            for (std::size_t i = 0; i < n; ++i) join((i + n - 1) % n, i);
        } else {
            Out.push_back(AddScaled(Pts[0], Normal(Dir[0]), T));
            for (std::size_t i = 1; i + 1 < n; ++i) join(i - 1, i);
            Out.push_back(AddScaled(Pts[n - 1], Normal(Dir[n - 2]), T));
        }
    }

    // The cap at P where the path runs in direction D, from the Hi side to the
    // Lo side (on the end) when AtEnd, else from Lo to Hi.
    void Cap(std::vector<TPt>& Out, TPt P, TPt D, bool AtEnd) const {
        TPt n = Normal(D);
        double half = (S.Hi - S.Lo) / 2, mid = (S.Hi + S.Lo) / 2;
        TPt ahead = AtEnd ? D : TPt{-D.X, -D.Y};
        TPt from = AddScaled(P, n, AtEnd ? S.Hi : S.Lo), to = AddScaled(P, n, AtEnd ? S.Lo : S.Hi);
        if (S.Cap == 0) {
            Out.push_back(AddScaled(from, ahead, half));
            Out.push_back(AddScaled(to, ahead, half));
        } else if (S.Cap == 2) {
            TPt c = AddScaled(P, n, mid);
            TPt v = Sub(from, c);
            double a0 = std::atan2(v.Y, v.X);
            double sweep = Cross(v, ahead) > 0 ? Pi : -Pi;
            Arc(Out, c, half, a0, sweep);
        }
    }

    void Dot_(TPolylines& Out, TPt P) const {
        double r = (S.Hi - S.Lo) / 2;
        if (S.Cap == 1 || !(r > 0)) return;
        Out.Begin(true);
        if (S.Cap == 2) {
            int n = std::max(4, ArcSegments(r, 2 * Pi, S.Tolerance));
            for (int i = 0; i < n; ++i) Out.Add(P.X + r * std::cos(2 * Pi * i / n), P.Y + r * std::sin(2 * Pi * i / n));
        } else {
            Out.Add(P.X - r, P.Y - r);
            Out.Add(P.X + r, P.Y - r);
            Out.Add(P.X + r, P.Y + r);
            Out.Add(P.X - r, P.Y + r);
        }
    }
};

void AppendContour(TPolylines& Out, const std::vector<TPt>& Pts, bool Reverse) {
    Out.Begin(true);
    if (Reverse)
        for (std::size_t i = Pts.size(); i-- > 0;) Out.Add(Pts[i]);
    else
        for (const TPt& p : Pts) Out.Add(p);
}

} // namespace

void StrokeBand(const TPolylines& In, double Side, const TStrokeStyle& Style, TPolylines& Out) {
    TBand band{Style, Side < 0 ? -1.0 : 1.0, {}, {}, {}};
    if (!(Style.Hi > Style.Lo)) return;
    std::vector<TPt> pts, hi, lo;
    for (const auto& c : In.Contours) {
        pts.clear();
        for (std::size_t i = 0; i < c.Count; ++i) {
            TPt p = In.Points[c.First + i];
            if (pts.empty() || std::fabs(p.X - pts.back().X) > 1e-9 || std::fabs(p.Y - pts.back().Y) > 1e-9)
                pts.push_back(p);
        }
        bool closed = c.Closed;
        while (closed && pts.size() > 1 && std::fabs(pts.back().X - pts[0].X) <= 1e-9 &&
               std::fabs(pts.back().Y - pts[0].Y) <= 1e-9)
            pts.pop_back();
        if (pts.empty()) continue;
        if (pts.size() == 1) {
            band.Dot_(Out, pts[0]);
            continue;
        }
        std::size_t firstOut = Out.Contours.size();
        hi.clear();
        lo.clear();
        band.Offset(hi, pts, closed, Style.Hi);
        band.Offset(lo, pts, closed, Style.Lo);
        if (closed) {
            AppendContour(Out, hi, false);
            AppendContour(Out, lo, true);
        } else {
            std::size_t n = pts.size();
            TPt d0 = Sub(pts[1], pts[0]), d1 = Sub(pts[n - 1], pts[n - 2]);
            double l0 = Len(d0), l1 = Len(d1);
            d0 = {d0.X / l0, d0.Y / l0};
            d1 = {d1.X / l1, d1.Y / l1};
            std::vector<TPt> all(hi);
            band.Cap(all, pts[n - 1], d1, true);
            for (std::size_t i = lo.size(); i-- > 0;) all.push_back(lo[i]);
            band.Cap(all, pts[0], d0, false);
            AppendContour(Out, all, false);
        }
        // Every band winds positively, so that overlapping bands of different
        // contours add up instead of cancelling.
        double area = 0;
        for (std::size_t k = firstOut; k < Out.Contours.size(); ++k) area += ContourArea(Out, k);
        if (area < 0) {
            for (std::size_t k = firstOut; k < Out.Contours.size(); ++k) {
                auto& oc = Out.Contours[k];
                std::reverse(Out.Points.begin() + oc.First, Out.Points.begin() + oc.First + oc.Count);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Coverage

int NextNonzeroCell(const float* Acc, int From, int Last) {
    // Not equal is true for NaN and false for -0, as the scalar test is.
    const __m128 zero = _mm_setzero_ps();
    int x = From;
    for (; x + 16 <= Last + 1; x += 16) {
        const __m128 a = _mm_cmpneq_ps(_mm_loadu_ps(Acc + x), zero), b = _mm_cmpneq_ps(_mm_loadu_ps(Acc + x + 4), zero);
        const __m128 c = _mm_cmpneq_ps(_mm_loadu_ps(Acc + x + 8), zero), d = _mm_cmpneq_ps(_mm_loadu_ps(Acc + x + 12), zero);
        if (_mm_movemask_ps(_mm_or_ps(_mm_or_ps(a, b), _mm_or_ps(c, d)))) break;
    }
    for (; x + 4 <= Last + 1; x += 4) {
        const int m = _mm_movemask_ps(_mm_cmpneq_ps(_mm_loadu_ps(Acc + x), zero));
        if (m) return x + __builtin_ctz(unsigned(m));
    }
    while (x <= Last && Acc[x] == 0.0f) ++x;
    return x;
}

namespace {

// The common case of AddStrip below, for a strip that lies inside the row
// (0 < XA, XB < W): when it also lies within one cell it adds its share and
// gives true, else it adds nothing and gives false.
[[gnu::always_inline]] inline bool AddStripInCell(float* acc, int& mn, int& mx, double XA, double XB, double D) {
    const double lo = std::min(XA, XB), hi = std::max(XA, XB);
    // The floor of a positive lo is its truncation.
    const int c = static_cast<int>(lo);
    const double fl = c;
    if (!(hi - lo <= 1e-12 || hi <= fl + 1)) return false;
    double f = (XA + XB) / 2 - fl;
    acc[c] += static_cast<float>(D * (1 - f));
    acc[c + 1] += static_cast<float>(D * f);
    mn = std::min(mn, c);
    mx = std::max(mx, c + 1);
    return true;
}

// One scanline's part of an edge, from XA to XB, covering D (signed) of the
// row's height. Each cell receives the part of the edge's cover that lies
// within it in x, split between it and the next cell by where the edge
// crosses: the accumulated sum is then the exact covered area.
// acc is the row's accumulation cells, W its width, [mn, mx] the cells it
// has touched. Inlined into the scanline loops of AddLine.
[[gnu::always_inline]] inline void AddStrip(float* acc, int& mn, int& mx, double W, double XA, double XB, double D) {
    double lo = std::min(XA, XB), hi = std::max(XA, XB);
    double total = hi - lo;
    if (lo > 0 && hi < W && AddStripInCell(acc, mn, mx, XA, XB, D)) return;
    if (hi <= 0) {
        acc[0] += static_cast<float>(D);
        mn = std::min(mn, 0);
        mx = std::max(mx, 0);
        return;
    }
    if (lo >= W) return;
    double fl = Floor(lo);
    if (fl < 0 && total <= 1e-12) {
        // A vertical edge a hair left of the border: all of it lies left of pixel 0.
        acc[0] += static_cast<float>(D);
        mn = std::min(mn, 0);
        mx = std::max(mx, 0);
        return;
    }
    if (total <= 1e-12 || hi <= fl + 1) {
        int c = static_cast<int>(fl);
        double f = (XA + XB) / 2 - fl;
        acc[c] += static_cast<float>(D * (1 - f));
        acc[c + 1] += static_cast<float>(D * f);
        mn = std::min(mn, c);
        mx = std::max(mx, c + 1);
        return;
    }
    if (lo < 0) {
        acc[0] += static_cast<float>(D * (0 - lo) / total);
        lo = 0;
        mn = std::min(mn, 0);
    }
    double end = std::min(hi, W);
    int c0 = static_cast<int>(Floor(lo));
    int c1 = static_cast<int>(Ceil(end)) - 1;
    double k = D / total;
    for (int c = c0; c <= c1; ++c) {
        double a = std::max(lo, double(c)), b = std::min(end, double(c + 1));
        if (b <= a) continue;
        double share = k * (b - a);
        double f = (a + b) / 2 - c;
        acc[c] += static_cast<float>(share * (1 - f));
        acc[c + 1] += static_cast<float>(share * f);
    }
    mn = std::min(mn, c0);
    mx = std::max(mx, c1 + 1);
}

// AddStrip out of line, for the strips that cross cells inside the row.
[[gnu::noinline]] void AddStripAcross(float* acc, int& mn, int& mx, double W, double XA, double XB, double D) {
    AddStrip(acc, mn, mx, W, XA, XB, D);
}

} // namespace

void TCoverage::Reset(int X0, int Y0, int X1, int Y1) {
    FX0 = X0;
    FY0 = Y0;
    FW = std::max(0, X1 - X0);
    FH = std::max(0, Y1 - Y0);
    std::size_t need = std::size_t(FW + 2) * std::size_t(FH);
    if (FAcc.size() < need) FAcc.resize(need, 0.0f);
    if (static_cast<int>(FMinX.size()) < FH) {
        FMinX.resize(FH, 1 << 30);
        FMaxX.resize(FH, -1);
    }
}

void TCoverage::AddPolylines(const TPolylines& P) {
    for (const auto& c : P.Contours) {
        if (c.Count < 2) continue;
        for (std::size_t i = 0; i < c.Count; ++i) {
            TPt a = P.Points[c.First + i], b = P.Points[c.First + (i + 1 < c.Count ? i + 1 : 0)];
            AddLine(a.X, a.Y, b.X, b.Y);
        }
    }
}

void TCoverage::AddLine(double XA, double YA, double XB, double YB) {
    if (Empty()) return;
    if (!(std::isfinite(XA) && std::isfinite(YA) && std::isfinite(XB) && std::isfinite(YB))) return;
    if (!std::isfinite(XB - XA) || !std::isfinite(YB - YA)) {
        // Ends near opposite ends of the double range: halves have finite spans.
        const double mx = XA * 0.5 + XB * 0.5, my = YA * 0.5 + YB * 0.5;
        AddLine(XA, YA, mx, my);
        AddLine(mx, my, XB, YB);
        return;
    }
    XA -= FX0;
    XB -= FX0;
    YA -= FY0;
    YB -= FY0;
    if (YA == YB) return;
    double dir = 1;
    if (YA > YB) {
        std::swap(XA, XB);
        std::swap(YA, YB);
        dir = -1;
    }
    if (YB <= 0 || YA >= FH) return;
    // x at height y by the fraction of the height: a slope would overflow on
    // edges that are almost horizontal, giving inf and then NaN cells.
    const double dx = XB - XA, dy = YB - YA;
    auto xAt = [&](double Y) { return XA + dx * ((Y - YA) / dy); };
    double y0 = std::max(YA, 0.0), y1 = std::min(YB, double(FH));
    int r0 = static_cast<int>(Floor(y0));
    int r1 = static_cast<int>(Ceil(y1));
    r1 = std::min(r1, FH);
    double x = y0 == YA ? XA : xAt(y0);
    const std::size_t stride = std::size_t(FW) + 2;
    float* const cells = FAcc.data();
    int* const mn = FMinX.data();
    int* const mx = FMaxX.data();
    const double w = FW;
    // By copy, so that the loop below keeps its values in registers.
    auto row = [=, &x](int r) __attribute__((always_inline)) {
        double top = std::max(y0, double(r)), bottom = std::min(y1, double(r + 1));
        if (bottom <= top) return;
        double xn = bottom == YB ? XB : xAt(bottom);
        AddStrip(cells + std::size_t(r) * stride, mn[r], mx[r], w, x, xn, (bottom - top) * dir);
        x = xn;
    };
    if (r0 >= r1) return;
    row(r0);
    // The rows between the first and the last are crossed from top to bottom
    // (r0 <= y0 < r and r + 1 < y1 <= YB).
    const double xa = XA, ya = YA, ex = dx, ey = dy, d = dir;
    double xr = x;
    if (std::min(XA, XB) >= 1 && std::max(XA, XB) <= w - 1) {
        // Every x of the edge lies well inside the row (rounding moves x by
        // far less than a pixel): strips within one cell take the short way.
        for (int r = r0 + 1; r < r1 - 1; ++r) {
            const double xn = xa + ex * ((double(r + 1) - ya) / ey);
            float* const acc = cells + std::size_t(r) * stride;
            if (!AddStripInCell(acc, mn[r], mx[r], xr, xn, d)) AddStripAcross(acc, mn[r], mx[r], w, xr, xn, d);
            xr = xn;
        }
    } else {
        for (int r = r0 + 1; r < r1 - 1; ++r) {
            const double xn = xa + ex * ((double(r + 1) - ya) / ey);
            AddStrip(cells + std::size_t(r) * stride, mn[r], mx[r], w, xr, xn, d);
            xr = xn;
        }
    }
    x = xr;
    if (r1 - 1 > r0) row(r1 - 1);
}

} // namespace agg
