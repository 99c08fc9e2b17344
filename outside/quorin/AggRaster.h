// portable: scanline coverage, curve flattening and the stroke band of the vector renderer.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <emmintrin.h>

#include "BaseTypes.h"

namespace agg {

struct TPt {
    double X = 0;
    double Y = 0;
};

// Polylines in buffer space: points of all contours back to back.
struct TPolylines {
    std::vector<TPt> Points;
    struct TContour {
        std::size_t First = 0;
        std::size_t Count = 0;
        bool Closed = false;
    };
    std::vector<TContour> Contours;

    void Clear() {
        Points.clear();
        Contours.clear();
    }
    void Begin(bool Closed = false) { Contours.push_back({Points.size(), 0, Closed}); }
    void Add(double X, double Y);
    void Add(TPt P) { Add(P.X, P.Y); }
    void SetClosed(bool Closed) {
        if (!Contours.empty()) Contours.back().Closed = Closed;
    }
    // Bounds of all points; false when there are none.
    bool Bounds(double& X0, double& Y0, double& X1, double& Y1) const;
};

// Keeps every coordinate finite and far enough inside the double range that
// the arithmetic of the rasteriser cannot overflow.
double SafeCoord(double V);

// Appends the flattened curve (without its start point) to the last contour.
// Tolerance is the largest distance, in pixels, between curve and polyline.
void FlattenQuad(TPolylines& Out, TPt P0, TPt P1, TPt P2, double Tolerance);
void FlattenCubic(TPolylines& Out, TPt P0, TPt P1, TPt P2, TPt P3, double Tolerance);
// Number of segments for an arc of radius R over Sweep radians.
int ArcSegments(double R, double Sweep, double Tolerance);

// Signed area (shoelace, y down: positive runs clockwise on screen).
double ContourArea(const TPolylines& P, std::size_t Contour);

// The stroke band: the region between the offsets Lo and Hi (Lo < Hi) of
// every contour. Positive offsets lie to the side (dy, -dx) of a segment
// direction (dx, dy) times Side (+1 or -1). Join 0 miter, 1 bevel, 2 round;
// Cap 0 square, 1 butt, 2 round. The outlines it appends are filled with the
// nonzero rule.
struct TStrokeStyle {
    double Lo = -0.5;
    double Hi = 0.5;
    int Join = 2;
    int Cap = 2;
    double MiterLimit = 4;
    double Tolerance = 0.01;
};
void StrokeBand(const TPolylines& In, double Side, const TStrokeStyle& Style, TPolylines& Out);

// Nonzero winding of the point in the (implicitly closed) contours.
int Winding(const TPolylines& P, double X, double Y);

// The first of the cells Acc[From..Last] that is not zero (-0 counts as
// zero), or Last + 1: sixteen and four cells a step, reading nothing past Last.
int NextNonzeroCell(const float* Acc, int From, int Last);
// Whether the 8 cells from A on are all zero (-0 included).
inline bool EightEmptyCells(const float* A) {
    const __m128 zero = _mm_setzero_ps();
    return _mm_movemask_ps(_mm_or_ps(_mm_cmpneq_ps(_mm_loadu_ps(A), zero), _mm_cmpneq_ps(_mm_loadu_ps(A + 4), zero))) == 0;
}

// Exact-area coverage over a rectangle of the buffer. Lines add signed area to
// an accumulation row per scanline; a sweep turns the running sums into
// coverage 0..256 (nonzero: the magnitude, clamped to 1).
class TCoverage {
public:
    // The pixels [X0, X1) x [Y0, Y1) that the next lines may cover.
    void Reset(int X0, int Y0, int X1, int Y1);
    void AddLine(double XA, double YA, double XB, double YB);
    // All contours, each closed.
    void AddPolylines(const TPolylines& P);
    // Calls Span(y, x0, x1, cov, k) for the covered runs of every row: cov[i]
    // is the coverage of pixel x0 + i (0..256), or, when cov is nil, every
    // pixel of the run has coverage k. Leaves the accumulator empty.
    template <typename F> void Sweep(F&& Span);
    bool Empty() const { return FW <= 0 || FH <= 0; }

private:
    int FX0 = 0, FY0 = 0, FW = 0, FH = 0;
    std::vector<float> FAcc;       // (FW + 2) per row
    std::vector<int> FMinX, FMaxX; // touched cells per row
    std::vector<Word> FCov;
};

template <typename F> void TCoverage::Sweep(F&& Span) {
    const int stride = FW + 2;
    if (static_cast<int>(FCov.size()) < FW) FCov.resize(FW);
    Word* const cov = FCov.data();
    auto level = [](float Run) {
        // Full from 255.5/256 on, so the clamp may come after the rounding.
        return static_cast<int>(std::min(std::fabs(Run) * 256.0f + 0.5f, 256.0f));
    };
    for (int r = 0; r < FH; ++r) {
        int lo = FMinX[r], hi = FMaxX[r];
        if (lo > hi) continue;
        float* acc = FAcc.data() + std::size_t(r) * stride;
        const int end = hi < FW ? hi : FW - 1;
        const int y = FY0 + r;
        float run = 0;
        int x = lo, seg = lo; // [seg, x): pixels whose coverage is in FCov
        while (x <= end) {
            const float a = acc[x];
            if (a == 0.0f && x + 8 <= end + 1 && EightEmptyCells(acc + x)) {
                // A run of equal coverage, 8 cells or more, goes out on its own.
                const int z = NextNonzeroCell(acc, x + 8, end);
                const int c = level(run);
                if (seg < x) Span(y, FX0 + seg, FX0 + x, cov + seg, 0);
                if (c) Span(y, FX0 + x, FX0 + z, static_cast<const Word*>(nullptr), c);
                seg = x = z;
                continue;
            }
            // An empty cell of a shorter run adds nothing to the level.
            run += a;
            acc[x] = 0;
            cov[x] = static_cast<Word>(level(run));
            ++x;
        }
        if (seg < x) Span(y, FX0 + seg, FX0 + x, cov + seg, 0);
        // An edge beyond the right border leaves the run open to the end.
        const int tail = level(run);
        if (tail && end < FW - 1) Span(y, FX0 + end + 1, FX0 + FW, static_cast<const Word*>(nullptr), tail);
        for (int k = end + 1; k <= hi + 1 && k < stride; ++k) acc[k] = 0;
        FMinX[r] = 1 << 30;
        FMaxX[r] = -1;
    }
}

} // namespace agg
