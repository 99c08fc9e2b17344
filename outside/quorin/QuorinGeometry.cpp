// Image geometry entries of the stand-in primitive library: resizing, the
// perspective warp, constant-alpha composition, alpha premultiplication and box
// filters, computing what the published interface gives their names.
#include "QuorinExports.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Flag bit that callers may combine with the interpolation mode. The resize and warp code clears
// it before comparing modes, so setting it neither causes a rejection nor changes the result.
constexpr int kSubpixelEdge = 0x40000000;

// Converts a computed pixel value to a byte. Adding 0.5 and truncating rounds halves up, so an odd
// result that came from an exact half is stepped back: 2.5 gives 3 and then 2, while 3.5 gives 4
// and stays. The two range checks must come first because they keep the int conversion in range.
inline Ipp8u Sat8(double v) {
    if (!(v > 0)) return 0; // NaN too
    if (v >= 255) return 255;
    // Nearest, halves to even, without a library call per pixel.
    int i = static_cast<int>(v + 0.5);
    if (i - v == 0.5 && (i & 1)) --i;
    return static_cast<Ipp8u>(i);
}

// Floor of a value well inside the int range.
inline int FloorI(double v) {
    const int i = static_cast<int>(v);
    return v < i ? i - 1 : i;
}

// The step is in bytes and is widened before the multiplication, so offsets into large images do
// not overflow int. A negative y is allowed and addresses rows above the pointer, which the box
// filter relies on.
inline const Ipp8u* Row(const Ipp8u* p, int step, int y) { return p + static_cast<std::ptrdiff_t>(step) * y; }
inline Ipp8u* Row(Ipp8u* p, int step, int y) { return p + static_cast<std::ptrdiff_t>(step) * y; }

// ---- Constant-alpha composition

template <int N>
IppStatus AlphaCompC(const Ipp8u* s1, int st1, Ipp8u alpha1, const Ipp8u* s2, int st2, Ipp8u alpha2, Ipp8u* d,
                     int std, IppiSize roi, IppiAlphaType type) {
    if (!s1 || !s2 || !d) return ippStsNullPtrErr;
    if (roi.width <= 0 || roi.height <= 0) return ippStsSizeErr;
    // The range test and the subtraction in the switch both rely on the enum order: the
    // premultiplied types follow the plain ones in the same sequence, with Over first and Plus
    // last.
    if (type < ippAlphaOver || type > ippAlphaPlusPremul) return ippStsBadArgErr;
    // Both alphas stay in use for the premultiplied types. Only the factor a source carries for
    // itself becomes 1; the coverage factors such as 1 - a still apply.
    const double a = alpha1 / 255.0, b = alpha2 / 255.0;
    const bool premul = type >= ippAlphaOverPremul;
    // Weights of the first and second source by type; the premultiplied forms
    // take the pixels as already scaled by their constant alpha.
    const double k1 = premul ? 1.0 : a, k2 = premul ? 1.0 : b;
    double w1 = 0, w2 = 0;
    switch (premul ? type - ippAlphaOverPremul : type) {
    // With alpha1 = 51 and alpha2 = 255, a is 0.2 and b is 1, so the plain form weighs the sources
    // 0.2 and 0.8. The premultiplied form weighs them 1 and 0.8.
    case ippAlphaOver: w1 = k1; w2 = k2 * (1 - a); break;
    case ippAlphaIn: w1 = k1 * b; break;
    case ippAlphaOut: w1 = k1 * (1 - b); break;
    case ippAlphaATop: w1 = k1 * b; w2 = k2 * (1 - a); break;
    case ippAlphaXor: w1 = k1 * (1 - b); w2 = k2 * (1 - a); break;
    // The Plus types add both sources in full, so the sum can pass 255 and depends on Sat8 to clip
    // it.
    default: w1 = k1; w2 = k2; break;
    }
    for (int y = 0; y < roi.height; ++y) {
        const Ipp8u* p = Row(s1, st1, y);
        const Ipp8u* q = Row(s2, st2, y);
        Ipp8u* o = Row(d, std, y);
        // N channels lie side by side, so a row is handled as width * N independent bytes.
        for (int i = 0; i < roi.width * N; ++i) o[i] = Sat8(p[i] * w1 + q[i] * w2);
    }
    return ippStsNoErr;
}

// ---- Separable resampling

struct TTaps {
    std::vector<int> Start, Count; // per destination index
    std::vector<int> Index;        // source indices
    std::vector<float> Weight;
};

// Interpolation kernel that is 1 at distance 0 and 0 at distances 1 and 2. A sample falling
// exactly on a source pixel therefore returns that pixel unchanged. Weights between distances 1
// and 2 are negative, so results can overshoot the byte range.
double Cubic(double x) { // Catmull-Rom
    x = std::fabs(x);
    if (x < 1) return 1.5 * x * x * x - 2.5 * x * x + 1;
    if (x < 2) return -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2;
    return 0;
}
// Sinc windowed by a sinc three times as wide. The quotient is 0/0 at the origin, so distances
// near zero return the limit value 1 directly.
double Lanczos3(double x) {
    x = std::fabs(x);
    if (x < 1e-9) return 1;
    if (x >= 3) return 0;
    const double px = 3.14159265358979323846 * x;
    return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
}

// Taps along one axis: destination pixel i (of dstLo..dstLo+n) takes its value from
// source pixels lo..hi-1 through the square-pixel mapping dst = src * factor + shift.
bool BuildTaps(TTaps& t, int dstLo, int n, int lo, int hi, double factor, double shift, int mode) {
    t.Start.assign(n, 0);
    t.Count.assign(n, 0);
    t.Index.clear();
    t.Weight.clear();
    auto clampIdx = [&](long long v) { return static_cast<int>(std::clamp<long long>(v, lo, hi - 1)); };
    for (int i = 0; i < n; ++i) {
        // Pixel i covers i to i + 1, so its centre is at i + 0.5. With factor 2 and shift 0,
        // destination pixels 0, 1 and 2 have source centres 0.25, 0.75 and 1.25, and nearest
        // neighbour picks source pixels 0, 0 and 1.
        const double centre = (dstLo + i + 0.5 - shift) / factor; // source coordinate of the centre
        t.Start[i] = static_cast<int>(t.Index.size());
        // A very small factor can push the quotient to infinity, and converting that to an integer
        // below would be undefined.
        if (!std::isfinite(centre)) return false;
        if (mode == IPPI_INTER_NN) {
            t.Index.push_back(clampIdx(static_cast<long long>(std::floor(centre))));
            t.Weight.push_back(1);
        } else if (mode == IPPI_INTER_SUPER) {
            // Area averaging: the destination pixel's two edges are mapped back, and each source
            // pixel counts by the length it shares with that span. With factor 0.4 and shift 0,
            // pixel 0 spans 0 to 2.5, giving overlaps 1, 1 and 0.5 and final weights 0.4, 0.4 and
            // 0.2.
            double a = (dstLo + i - shift) / factor, b = (dstLo + i + 1 - shift) / factor;
            a = std::max<double>(a, lo);
            b = std::min<double>(b, hi);
            // If clipping leaves no span, the nearest pixel stands in, so the entry is not empty
            // and the division by sum is not reached with zero.
            if (b <= a) {
                t.Index.push_back(clampIdx(static_cast<long long>(std::floor(centre))));
                t.Weight.push_back(1);
            } else {
                double sum = 0;
                const size_t first = t.Index.size();
                for (long long k = static_cast<long long>(std::floor(a)); k < b; ++k) {
                    const double w = std::min<double>(b, k + 1) - std::max<double>(a, k);
                    if (w <= 0) continue;
                    t.Index.push_back(clampIdx(k));
                    t.Weight.push_back(static_cast<float>(w));
                    sum += w;
                }
                for (size_t k = first; k < t.Index.size(); ++k) t.Weight[k] = static_cast<float>(t.Weight[k] / sum);
            }
        } else {
            // Kernel distances are measured between pixel centres, so the half pixel is taken off
            // again. For linear with factor 2 and shift 0, destination pixel 1 has centre 0.75 and
            // c = 0.25, giving source pixels 0 and 1 the weights 0.75 and 0.25.
            const double c = centre - 0.5;
            // The kernel reaches 2, 4 or 6 source pixels. This width does not grow when the image
            // shrinks; only the area-averaging mode covers the whole footprint then.
            const int radius = mode == IPPI_INTER_LINEAR ? 1 : mode == IPPI_INTER_CUBIC ? 2 : 3;
            const long long base = static_cast<long long>(std::floor(c));
            double sum = 0;
            const size_t first = t.Index.size();
            for (long long k = base - radius + 1; k <= base + radius; ++k) {
                const double x = c - k;
                const double w = mode == IPPI_INTER_LINEAR ? std::max(0.0, 1 - std::fabs(x))
                                 : mode == IPPI_INTER_CUBIC ? Cubic(x) : Lanczos3(x);
                // Dropping zero weights saves work in both passes. At an integral position, linear
                // and cubic are left with a single tap of weight 1.
                if (w == 0) continue;
                // The index is clamped but the weight still comes from the unclamped distance,
                // which has the effect of repeating the edge pixel outward.
                t.Index.push_back(clampIdx(k));
                t.Weight.push_back(static_cast<float>(w));
                sum += w;
            }
            if (sum != 0)
                for (size_t k = first; k < t.Index.size(); ++k) t.Weight[k] = static_cast<float>(t.Weight[k] / sum);
        }
        t.Count[i] = static_cast<int>(t.Index.size()) - t.Start[i];
    }
    return true;
}

// Scales in two passes: the destination range is narrowed first, tap tables are built for both
// axes, the rows are resampled horizontally into floats, and the columns are then combined from
// those. Both image pointers refer to pixel (0, 0) of their images, not to the ROI corner, since
// all row and column offsets below are absolute.
template <int N>
IppStatus ResizeSqrPixel(const Ipp8u* src, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* dst, int dstStep,
                         IppiRect dstRoi, double xf, double yf, double xs, double ys, int interpolation) {
    if (!src || !dst) return ippStsNullPtrErr;
    if (srcSize.width <= 0 || srcSize.height <= 0 || dstRoi.width <= 0 || dstRoi.height <= 0) return ippStsSizeErr;
    // The negated comparison also rejects NaN factors.
    if (!(xf > 0) || !(yf > 0) || !std::isfinite(xf) || !std::isfinite(yf) || !std::isfinite(xs) || !std::isfinite(ys))
        return ippStsBadArgErr;
    const int mode = interpolation & ~kSubpixelEdge;
    if (mode != IPPI_INTER_NN && mode != IPPI_INTER_LINEAR && mode != IPPI_INTER_CUBIC && mode != IPPI_INTER_SUPER &&
        mode != IPPI_INTER_LANCZOS)
        return ippStsBadArgErr;
    // The part of the source ROI inside the image.
    const int sx0 = std::max(0, srcRoi.x), sy0 = std::max(0, srcRoi.y);
    const int sx1 = std::min(srcSize.width, srcRoi.x + srcRoi.width), sy1 = std::min(srcSize.height, srcRoi.y + srcRoi.height);
    if (sx0 >= sx1 || sy0 >= sy1) return ippStsNoOperation;
    // Destination pixels whose centre maps outside the source ROI are not written.
    auto range = [](int lo, int n, int s0, int s1, double f, double sh, int& a, int& b) {
        const double da = s0 * f + sh, db = s1 * f + sh; // edges of the source ROI in destination space
        // Both edges are held to the destination range before any integer
        // conversion: a far shift must leave it untouched, not wrap around.
        const double l = lo, h = double(lo) + n;
        a = static_cast<int>(std::ceil(std::clamp(da - 0.5, l, h)));
        b = static_cast<int>(std::ceil(std::clamp(db - 0.5, l, h)));
    };
    int dx0, dx1, dy0, dy1;
    range(dstRoi.x, dstRoi.width, sx0, sx1, xf, xs, dx0, dx1);
    range(dstRoi.y, dstRoi.height, sy0, sy1, yf, ys, dy0, dy1);
    if (dx0 >= dx1 || dy0 >= dy1) return ippStsNoOperation;
    TTaps tx, ty;
    try {
        if (!BuildTaps(tx, dx0, dx1 - dx0, sx0, sx1, xf, xs, mode) || !BuildTaps(ty, dy0, dy1 - dy0, sy0, sy1, yf, ys, mode))
            return ippStsBadArgErr;
        // Horizontal pass over the source rows that the vertical taps need, then vertical.
        const int w = dx1 - dx0, rows = sy1 - sy0;
        // Intermediate rows stay in float so that negative or oversized values from the cubic and
        // Lanczos kernels reach the vertical pass unclipped. Rows are numbered from sy0, hence the
        // subtraction wherever a vertical tap index is used.
        std::vector<float> mid(static_cast<size_t>(w) * N * rows);
        std::vector<char> need(rows, 0);
        // Strong reduction can leave many source rows unused: nearest neighbour at factor 0.25
        // with no shift reads only rows 2, 6, 10 and so on. Unmarked rows are not computed, and no
        // vertical tap refers to them.
        for (int v : ty.Index) need[v - sy0] = 1;
        for (int r = 0; r < rows; ++r) {
            if (!need[r]) continue;
            const Ipp8u* s = Row(src, srcStep, sy0 + r);
            float* m = &mid[static_cast<size_t>(r) * w * N];
            for (int i = 0; i < w; ++i) {
                float acc[N] = {};
                for (int k = tx.Start[i]; k < tx.Start[i] + tx.Count[i]; ++k) {
                    const Ipp8u* p = s + static_cast<std::ptrdiff_t>(tx.Index[k]) * N;
                    for (int c = 0; c < N; ++c) acc[c] += p[c] * tx.Weight[k];
                }
                for (int c = 0; c < N; ++c) m[i * N + c] = acc[c];
            }
        }
        // By now the source has been read completely and all buffers exist, so an allocation
        // failure is reported before any destination pixel has changed.
        for (int j = 0; j < dy1 - dy0; ++j) {
            Ipp8u* o = Row(dst, dstStep, dy0 + j) + static_cast<std::ptrdiff_t>(dx0) * N;
            for (int i = 0; i < w * N; ++i) {
                float acc = 0;
                for (int k = ty.Start[j]; k < ty.Start[j] + ty.Count[j]; ++k)
                    acc += mid[static_cast<size_t>(ty.Index[k] - sy0) * w * N + i] * ty.Weight[k];
                // The single point of rounding and clipping; doing this after the horizontal pass
                // as well would add error.
                o[i] = Sat8(acc);
            }
        }
    } catch (const std::bad_alloc&) {
        return ippStsNoMemErr;
    }
    return ippStsNoErr;
}

// ---- Perspective warp

// Coefficients of the projective map from the unit square to a quadrangle.
bool SquareToQuad(const double q[4][2], double m[3][3]) {
    const double x0 = q[0][0], y0 = q[0][1], x1 = q[1][0], y1 = q[1][1], x2 = q[2][0], y2 = q[2][1], x3 = q[3][0],
                 y3 = q[3][1];
    // Both sums vanish exactly when the quadrangle is a parallelogram, where the map is affine.
    // For (0,0), (4,0), (4,2), (0,2) they are 0, giving a = 4, e = 2 and the other coefficients 0.
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    double a, b, c, d, e, f, g, h;
    if (std::fabs(sx) < 1e-12 && std::fabs(sy) < 1e-12) {
        a = x1 - x0; b = x2 - x1; c = x0;
        d = y1 - y0; e = y2 - y1; f = y0;
        g = h = 0;
    } else {
        const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        const double den = dx1 * dy2 - dx2 * dy1;
        // The denominator is the cross product of the two edges meeting at corner 2; it is zero
        // when corners 1, 2 and 3 lie on one line.
        if (std::fabs(den) < 1e-12) return false;
        g = (sx * dy2 - dx2 * sy) / den;
        h = (dx1 * sy - sx * dy1) / den;
        a = x1 - x0 + g * x1; b = x3 - x0 + h * x3; c = x0;
        d = y1 - y0 + g * y1; e = y3 - y0 + h * y3; f = y0;
    }
    m[0][0] = a; m[0][1] = b; m[0][2] = c;
    m[1][0] = d; m[1][1] = e; m[1][2] = f;
    m[2][0] = g; m[2][1] = h; m[2][2] = 1;
    // One infinite or NaN coefficient makes the whole sum non-finite, so a single test covers all
    // eight.
    return std::isfinite(a + b + c + d + e + f + g + h);
}

// Inverse by cofactors over the determinant. A destination parallelogram collapsed to a line
// passes SquareToQuad and is caught here by its near-zero determinant. The result must not share
// storage with the input, which is still read while r is being filled.
bool Invert(const double m[3][3], double r[3][3]) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (std::fabs(det) < 1e-15 || !std::isfinite(det)) return false;
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return true;
}

// Computes r = a * b, so applying r means applying b first and then a. The output must be a
// separate matrix from both inputs.
void Mul(const double a[3][3], const double b[3][3], double r[3][3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
}

// Walks the destination rather than the source, so every covered pixel gets a value without holes.
// Pixels outside the destination quadrangle, or whose source position is outside the source ROI,
// keep their old contents. The source is read while the destination is being written, so the two
// images must not overlap.
template <int N>
IppStatus WarpPerspectiveQuad(const Ipp8u* src, IppiSize srcSize, int srcStep, IppiRect srcRoi, const double sq[4][2],
                              Ipp8u* dst, int dstStep, IppiRect dstRoi, const double dq[4][2], int interpolation) {
    if (!src || !dst || !sq || !dq) return ippStsNullPtrErr;
    if (srcSize.width <= 0 || srcSize.height <= 0 || dstRoi.width <= 0 || dstRoi.height <= 0) return ippStsSizeErr;
    const int mode = interpolation & ~kSubpixelEdge;
    if (mode != IPPI_INTER_NN && mode != IPPI_INTER_LINEAR && mode != IPPI_INTER_CUBIC) return ippStsBadArgErr;
    double ms[3][3], md[3][3], mdi[3][3], m[3][3];
    // Destination pixel -> unit square -> source quadrangle.
    if (!SquareToQuad(sq, ms) || !SquareToQuad(dq, md) || !Invert(md, mdi)) return ippStsBadArgErr;
    // The order matters: mdi takes a destination pixel to the unit square first, and ms carries it
    // on to the source.
    Mul(ms, mdi, m);
    const int sx0 = std::max(0, srcRoi.x), sy0 = std::max(0, srcRoi.y);
    const int sx1 = std::min(srcSize.width, srcRoi.x + srcRoi.width), sy1 = std::min(srcSize.height, srcRoi.y + srcRoi.height);
    if (sx0 >= sx1 || sy0 >= sy1) return ippStsNoOperation;
    // Orientation of the destination quadrangle, for its edges' half-planes.
    double area2 = 0;
    // Twice the signed area, whose sign tells the winding direction. Multiplying the edge tests by
    // that sign makes both vertex orders work. The tests intersect four half-planes, which matches
    // the quadrangle only when it is convex.
    for (int i = 0; i < 4; ++i) area2 += dq[i][0] * dq[(i + 1) & 3][1] - dq[(i + 1) & 3][0] * dq[i][1];
    const double sign = area2 < 0 ? -1 : 1;
    for (int y = dstRoi.y; y < dstRoi.y + dstRoi.height; ++y) {
        Ipp8u* o = Row(dst, dstStep, y);
        // The columns of this row inside the quadrangle: each edge bounds x on one side.
        double lo = dstRoi.x, hi = dstRoi.x + dstRoi.width - 1;
        for (int i = 0; i < 4 && lo <= hi; ++i) {
            const int j = (i + 1) & 3;
            const double ex = dq[j][0] - dq[i][0], ey = dq[j][1] - dq[i][1];
            // sign * (ex * (y - yi) - ey * (x - xi)) >= 0
            const double a = -ey * sign, b = sign * ex * (y - dq[i][1]) + sign * ey * dq[i][0];
            // A horizontal edge does not limit x. It accepts or rejects the whole row, and
            // rejection is expressed by making the range empty.
            if (std::fabs(a) < 1e-12) {
                if (b < -1e-9) hi = lo - 1;
            } else if (a > 0) {
                lo = std::max(lo, (-b - 1e-9) / a);
            } else {
                hi = std::min(hi, (-b - 1e-9) / a);
            }
        }
        if (lo > hi) continue;
        // Rounding inward keeps only whole columns inside the range. lo and hi began as the ROI
        // limits and only move closer together, so xa and xb stay within the ROI apart from an
        // empty range.
        const int xa = static_cast<int>(std::ceil(lo)), xb = static_cast<int>(std::floor(hi));
        for (int x = xa; x <= xb; ++x) {
            const double w = m[2][0] * x + m[2][1] * y + m[2][2];
            // A zero divisor means that the pixel maps to infinity, so it has no source position.
            if (std::fabs(w) < 1e-12) continue;
            const double u = (m[0][0] * x + m[0][1] * y + m[0][2]) / w, v = (m[1][0] * x + m[1][1] * y + m[1][2]) / w;
            // Here integral coordinates are pixel centres, unlike in the resize code, so a source
            // pixel reaches half a unit to each side. Writing the test as a negated conjunction
            // also drops NaN, and passing it bounds u and v before they are converted to int.
            if (!(u > sx0 - 0.5 && u < sx1 - 0.5 && v > sy0 - 0.5 && v < sy1 - 0.5)) continue;
            Ipp8u* out = o + static_cast<std::ptrdiff_t>(x) * N;
            if (mode == IPPI_INTER_NN) {
                const int iu = std::clamp(FloorI(u + 0.5), sx0, sx1 - 1);
                const int iv = std::clamp(FloorI(v + 0.5), sy0, sy1 - 1);
                std::memcpy(out, Row(src, srcStep, iv) + static_cast<std::ptrdiff_t>(iu) * N, N);
                continue;
            }
            const int u0 = FloorI(u), v0 = FloorI(v);
            const double fu = u - u0, fv = v - v0;
            // Neighbours beyond the ROI fall back to its edge pixel. For u = -0.3 with sx0 = 0, u0
            // is -1 and fu is 0.7, but both ua and ub are 0, so the blend returns pixel 0 itself.
            const int ua = std::clamp(u0, sx0, sx1 - 1), ub = std::clamp(u0 + 1, sx0, sx1 - 1);
            const int va = std::clamp(v0, sy0, sy1 - 1), vb = std::clamp(v0 + 1, sy0, sy1 - 1);
            const Ipp8u* r0 = Row(src, srcStep, va);
            const Ipp8u* r1 = Row(src, srcStep, vb);
            for (int c = 0; c < N; ++c) {
                const double top = r0[ua * N + c] * (1 - fu) + r0[ub * N + c] * fu;
                const double bot = r1[ua * N + c] * (1 - fu) + r1[ub * N + c] * fu;
                out[c] = Sat8(top * (1 - fv) + bot * fv);
            }
        }
    }
    return ippStsNoErr;
}

// ---- Box filters

// The bordered copy of a ROI must stay addressable by int row lengths.
inline bool BoxCopyFits(IppiSize roi, IppiSize mask, int n) {
    const long long cw = static_cast<long long>(roi.width) + mask.width - 1;
    const long long ch = static_cast<long long>(roi.height) + mask.height - 1;
    return cw * n <= INT_MAX && ch <= INT_MAX;
}

// Average of the mask window at every ROI pixel, read from a copy so the filter
// can run in place. Window of (x, y): columns x - anchor.x .. x - anchor.x + mask.width - 1.
template <int N>
IppStatus FilterBox(const Ipp8u* src, int srcStep, Ipp8u* dst, int dstStep, IppiSize roi, IppiSize mask,
                    IppiPoint anchor) {
    if (!src || !dst) return ippStsNullPtrErr;
    if (roi.width <= 0 || roi.height <= 0 || mask.width <= 0 || mask.height <= 0) return ippStsSizeErr;
    if (anchor.x < 0 || anchor.x >= mask.width || anchor.y < 0 || anchor.y >= mask.height) return ippStsBadArgErr;
    if (!BoxCopyFits(roi, mask, N)) return ippStsSizeErr;
    const int cw = roi.width + mask.width - 1, ch = roi.height + mask.height - 1, rowLen = cw * N;
    try {
        std::vector<Ipp8u> copyBuf(static_cast<size_t>(rowLen) * ch);
        std::vector<int> colBuf(static_cast<size_t>(rowLen), 0);
        Ipp8u* copy = copyBuf.data();
        int* col = colBuf.data();
        // The copy begins at the window corner of ROI pixel (0, 0). From here on, the window of
        // pixel (x, y) starts at column x and row y of the copy, and the anchor is no longer
        // needed.
        for (int y = 0; y < ch; ++y)
            std::memcpy(copy + static_cast<size_t>(y) * rowLen,
                        Row(src, srcStep, y - anchor.y) - static_cast<std::ptrdiff_t>(anchor.x) * N, rowLen);
        // Column sums of the window's rows, slid down the image.
        for (int y = 0; y < mask.height; ++y) {
            const Ipp8u* r = copy + static_cast<size_t>(y) * rowLen;
            for (int i = 0; i < rowLen; ++i) col[i] += r[i];
        }
        // Window sums of large masks pass the int range: 255 * area.
        const long long area = static_cast<long long>(mask.width) * mask.height;
        const int mw = mask.width;
        // Sums to averages (nearest, halves to even) by table for the usual masks.
        std::vector<Ipp8u> lut;
        // The table has an entry for every possible sum, 0 to 255 * area, so the limit keeps it to
        // about one megabyte. Larger masks do the same arithmetic per pixel.
        if (area <= 4096) {
            lut.resize(static_cast<size_t>(255) * area + 1);
            for (int v = 0; v <= 255 * area; ++v) {
                // The doubled remainder is compared with the area to detect halves in integers.
                // With area 4, sum 10 gives q = 2 and r2 = 4, a tie that stays at the even 2; sum
                // 14 gives q = 3 and r2 = 4, a tie that moves to 4.
                const long long q = v / area, r2 = 2 * (v - q * area);
                lut[v] = static_cast<Ipp8u>(q + (r2 > area || (r2 == area && (q & 1))));
            }
        }
        const Ipp8u* avg = lut.empty() ? nullptr : lut.data();
        for (int y = 0; y < roi.height; ++y) {
            // The first row uses the sums built above. Later rows add the row entering at the
            // bottom and remove the one leaving at the top, so rows must be processed in order.
            if (y > 0) {
                const Ipp8u* in = copy + static_cast<size_t>(y + mask.height - 1) * rowLen;
                const Ipp8u* out = copy + static_cast<size_t>(y - 1) * rowLen;
                for (int i = 0; i < rowLen; ++i) col[i] += in[i] - out[i];
            }
            Ipp8u* o = Row(dst, dstStep, y);
            // The horizontal sum is rebuilt for each row from the first mw columns and then
            // slides. With mw = 3, moving to x = 1 adds column 3 and removes column 0.
            long long sum[N] = {};
            for (int k = 0; k < mw; ++k)
                for (int c = 0; c < N; ++c) sum[c] += col[k * N + c];
            for (int x = 0; x < roi.width; ++x) {
                if (x > 0)
                    for (int c = 0; c < N; ++c) sum[c] += col[(x + mw - 1) * N + c] - col[(x - 1) * N + c];
                // Rounded to nearest, halves to even.
                for (int c = 0; c < N; ++c) {
                    if (avg) {
                        o[x * N + c] = avg[sum[c]];
                        continue;
                    }
                    const long long q = sum[c] / area, r2 = 2 * (sum[c] - q * area);
                    o[x * N + c] = static_cast<Ipp8u>(q + (r2 > area || (r2 == area && (q & 1))));
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return ippStsNoMemErr;
    }
    return ippStsNoErr;
}

// Box filter of a ROI whose outside is supplied by the border type.
template <int N>
IppStatus FilterBoxBorder(const Ipp8u* src, int srcStep, Ipp8u* dst, int dstStep, IppiSize roi, IppiSize mask,
                          IppiBorderType border, const Ipp8u* borderValue) {
    if (!src || !dst) return ippStsNullPtrErr;
    if (roi.width <= 0 || roi.height <= 0 || mask.width <= 0 || mask.height <= 0) return ippStsSizeErr;
    // Only the low four bits select the border kind; higher bits are ignored.
    const int kind = border & 0xF;
    if (kind != ippBorderConst && kind != ippBorderRepl && kind != ippBorderWrap && kind != ippBorderMirror &&
        kind != ippBorderMirrorR && kind != ippBorderInMem)
        return ippStsBadArgErr;
    if (kind == ippBorderConst && !borderValue) return ippStsNullPtrErr;
    if (!BoxCopyFits(roi, mask, N)) return ippStsSizeErr;
    // The anchor is the mask centre. For even sizes the window extends one pixel further left and
    // up: width 4 gives ax = 2, covering x - 2 to x + 1.
    const int ax = mask.width / 2, ay = mask.height / 2;
    const int cw = roi.width + mask.width - 1, ch = roi.height + mask.height - 1;
    // Maps an index outside 0..n-1 to the ROI pixel that supplies its value. Indices already
    // inside come back unchanged for every kind.
    auto fold = [](int i, int n, int kind) {
        if (i >= 0 && i < n) return i;
        switch (kind) {
        // The remainder of a negative number is negative or zero in C++, so n is added before
        // reducing again: -1 with n = 5 gives 4.
        case ippBorderWrap: return ((i % n) + n) % n;
        case ippBorderMirror: // reflected without the edge pixel
            // A single pixel has no neighbour to reflect to; without this exit the loop would
            // alternate between -1 and 1 without end.
            if (n == 1) return 0;
            // One reflection is not enough when the mask reaches further than the image. With n =
            // 3, index -5 becomes 5, then -1, then 1.
            for (;;) {
                if (i < 0) i = -i;
                else if (i >= n) i = 2 * n - 2 - i;
                else return i;
            }
        case ippBorderMirrorR: // reflected with the edge pixel
            // The edge pixel is repeated here, so with n = 4, index -1 gives 0 and index 4 gives
            // 3.
            for (;;) {
                if (i < 0) i = -i - 1;
                else if (i >= n) i = 2 * n - 1 - i;
                else return i;
            }
        default: return std::clamp(i, 0, n - 1);
        }
    };
    try {
        // The bordered source, laid out like the ROI of the in-place filter.
        std::vector<Ipp8u> ext(static_cast<size_t>(cw) * ch * N);
        for (int y = 0; y < ch; ++y) {
            const int sy = y - ay;
            for (int x = 0; x < cw; ++x) {
                const int sx = x - ax;
                Ipp8u* e = &ext[(static_cast<size_t>(y) * cw + x) * N];
                const bool inside = sx >= 0 && sx < roi.width && sy >= 0 && sy < roi.height;
                if (!inside && kind == ippBorderConst) {
                    std::memcpy(e, borderValue, N);
                    continue;
                }
                // For the in-memory kind, the pixels around the ROI are read from the caller's
                // image as they are, so that memory must exist on all sides the mask reaches.
                const int rx = kind == ippBorderInMem ? sx : fold(sx, roi.width, kind);
                const int ry = kind == ippBorderInMem ? sy : fold(sy, roi.height, kind);
                std::memcpy(e, Row(src, srcStep, ry) + static_cast<std::ptrdiff_t>(rx) * N, N);
            }
        }
        const int extStep = cw * N;
        // Passing the address of ROI pixel (0, 0) inside the enlarged image, with the same anchor,
        // makes FilterBox read exactly the cw by ch pixels filled above.
        return FilterBox<N>(&ext[(static_cast<size_t>(ay) * cw + ax) * N], extStep, dst, dstStep, roi, mask,
                            IppiPoint{ax, ay});
    } catch (const std::bad_alloc&) {
        return ippStsNoMemErr;
    }
}

} // namespace

// ---- Exports

IppStatus ippiAlphaCompC_8u_C3R(const Ipp8u* pSrc1, int src1Step, Ipp8u alpha1, const Ipp8u* pSrc2, int src2Step,
                                Ipp8u alpha2, Ipp8u* pDst, int dstStep, IppiSize roiSize, IppiAlphaType alphaType) {
    return AlphaCompC<3>(pSrc1, src1Step, alpha1, pSrc2, src2Step, alpha2, pDst, dstStep, roiSize, alphaType);
}
IppStatus ippiAlphaCompC_8u_C4R(const Ipp8u* pSrc1, int src1Step, Ipp8u alpha1, const Ipp8u* pSrc2, int src2Step,
                                Ipp8u alpha2, Ipp8u* pDst, int dstStep, IppiSize roiSize, IppiAlphaType alphaType) {
    return AlphaCompC<4>(pSrc1, src1Step, alpha1, pSrc2, src2Step, alpha2, pDst, dstStep, roiSize, alphaType);
}

// Scales the three colour channels by the pixel's own alpha and keeps the alpha. Each pixel is
// read before it is overwritten, which is what lets the in-place variant pass one pointer for both
// images.
IppStatus ippiAlphaPremul_8u_AC4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
    if (!pSrc || !pDst) return ippStsNullPtrErr;
    if (roiSize.width <= 0 || roiSize.height <= 0) return ippStsSizeErr;
    for (int y = 0; y < roiSize.height; ++y) {
        const Ipp8u* s = Row(pSrc, srcStep, y);
        Ipp8u* d = Row(pDst, dstStep, y);
        for (int x = 0; x < roiSize.width; ++x, s += 4, d += 4) {
            const int a = s[3];
            // Adding 127 before the division rounds to nearest; as 255 is odd, exact halves cannot
            // occur. Colour 200 with alpha 128 gives (25600 + 127) / 255 = 100.
            for (int c = 0; c < 3; ++c) d[c] = static_cast<Ipp8u>((s[c] * a + 127) / 255);
            d[3] = static_cast<Ipp8u>(a);
        }
    }
    return ippStsNoErr;
}
IppStatus ippiAlphaPremul_8u_AC4IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize) {
    return ippiAlphaPremul_8u_AC4R(pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize);
}

// Checks the arguments and reports a fixed nominal size. The result is set to 0 before the other
// checks, so a caller that ignores an error status sees 0 rather than an old value.
IppStatus ippiResizeGetBufSize(IppiRect srcROI, IppiRect dstROI, int nChannel, int interpolation, int* pBufferSize) {
    if (!pBufferSize) return ippStsNullPtrErr;
    *pBufferSize = 0;
    if (srcROI.width <= 0 || srcROI.height <= 0 || dstROI.width <= 0 || dstROI.height <= 0) return ippStsSizeErr;
    if (nChannel != 1 && nChannel != 3 && nChannel != 4) return ippStsBadArgErr;
    const int mode = interpolation & ~kSubpixelEdge;
    if (mode != IPPI_INTER_NN && mode != IPPI_INTER_LINEAR && mode != IPPI_INTER_CUBIC && mode != IPPI_INTER_SUPER &&
        mode != IPPI_INTER_LANCZOS)
        return ippStsBadArgErr;
    // The work memory is the library's own; callers still get a valid block to pass.
    *pBufferSize = 64;
    return ippStsNoErr;
}
// The 1 by 1 source ROI only satisfies the positive-size check; the reported size does not depend
// on it.
IppStatus ippiResizeSqrPixelGetBufSize(IppiSize dstSize, int nChannel, int interpolation, int* pBufferSize) {
    return ippiResizeGetBufSize(IppiRect{0, 0, 1, 1}, IppiRect{0, 0, dstSize.width, dstSize.height}, nChannel,
                                interpolation, pBufferSize);
}

// Defines one exported resize function per channel layout: C is the name suffix and N the channel
// count, which must agree. The trailing work buffer parameter is unnamed and therefore unused.
#define QUORIN_RESIZE(C, N)                                                                                        \
    IppStatus ippiResizeSqrPixel_8u_##C(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,         \
                                        Ipp8u* pDst, int dstStep, IppiRect dstRoi, double xFactor, double yFactor, \
                                        double xShift, double yShift, int interpolation, Ipp8u*) {                \
        return ResizeSqrPixel<N>(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi, xFactor, yFactor, xShift, \
                                 yShift, interpolation);                                                          \
    }
QUORIN_RESIZE(C1R, 1)
QUORIN_RESIZE(C3R, 3)
QUORIN_RESIZE(C4R, 4)
#undef QUORIN_RESIZE

IppStatus ippiWarpPerspectiveQuad_8u_C3R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                                         const double srcQuad[4][2], Ipp8u* pDst, int dstStep, IppiRect dstRoi,
                                         const double dstQuad[4][2], int interpolation) {
    return WarpPerspectiveQuad<3>(pSrc, srcSize, srcStep, srcRoi, srcQuad, pDst, dstStep, dstRoi, dstQuad,
                                  interpolation);
}
IppStatus ippiWarpPerspectiveQuad_8u_C4R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                                         const double srcQuad[4][2], Ipp8u* pDst, int dstStep, IppiRect dstRoi,
                                         const double dstQuad[4][2], int interpolation) {
    return WarpPerspectiveQuad<4>(pSrc, srcSize, srcStep, srcRoi, srcQuad, pDst, dstStep, dstRoi, dstQuad,
                                  interpolation);
}

// In-place use works because FilterBox copies the ROI and its surroundings before writing. The
// pointer addresses the ROI's first pixel, and the pixels the mask covers outside the ROI must be
// readable.
IppStatus ippiFilterBox_8u_C1IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize dstRoiSize, IppiSize maskSize,
                                IppiPoint anchor) {
    return FilterBox<1>(pSrcDst, srcDstStep, pSrcDst, srcDstStep, dstRoiSize, maskSize, anchor);
}
IppStatus ippiFilterBox_8u_C3IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize dstRoiSize, IppiSize maskSize,
                                IppiPoint anchor) {
    return FilterBox<3>(pSrcDst, srcDstStep, pSrcDst, srcDstStep, dstRoiSize, maskSize, anchor);
}
IppStatus ippiFilterBox_8u_C4IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize dstRoiSize, IppiSize maskSize,
                                IppiPoint anchor) {
    return FilterBox<4>(pSrcDst, srcDstStep, pSrcDst, srcDstStep, dstRoiSize, maskSize, anchor);
}
IppStatus ippiFilterBox_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize,
                               IppiSize maskSize, IppiPoint anchor) {
    return FilterBox<3>(pSrc, srcStep, pDst, dstStep, dstRoiSize, maskSize, anchor);
}
IppStatus ippiFilterBox_8u_C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize,
                               IppiSize maskSize, IppiPoint anchor) {
    return FilterBox<4>(pSrc, srcStep, pDst, dstStep, dstRoiSize, maskSize, anchor);
}

// Accepts only 8-bit data with 1, 3 or 4 channels. The size reported is nominal, since
// FilterBoxBorder allocates its own memory and the exports below ignore the buffer argument.
IppStatus ippiFilterBoxBorderGetBufferSize(IppiSize roiSize, IppiSize maskSize, IppDataType dataType, int numChannels,
                                           int* pBufferSize) {
    if (!pBufferSize) return ippStsNullPtrErr;
    *pBufferSize = 0;
    if (roiSize.width <= 0 || roiSize.height <= 0 || maskSize.width <= 0 || maskSize.height <= 0) return ippStsSizeErr;
    if (dataType != ipp8u || (numChannels != 1 && numChannels != 3 && numChannels != 4)) return ippStsBadArgErr;
    *pBufferSize = 64;
    return ippStsNoErr;
}
// The border value is read only for the constant border and must then hold one byte per channel;
// for the other kinds it may be null.
IppStatus ippiFilterBoxBorder_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize,
                                     IppiSize maskSize, IppiBorderType border, const Ipp8u* borderValue, Ipp8u*) {
    return FilterBoxBorder<1>(pSrc, srcStep, pDst, dstStep, roiSize, maskSize, border, borderValue);
}
IppStatus ippiFilterBoxBorder_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize,
                                     IppiSize maskSize, IppiBorderType border, const Ipp8u borderValue[3], Ipp8u*) {
    return FilterBoxBorder<3>(pSrc, srcStep, pDst, dstStep, roiSize, maskSize, border, borderValue);
}
IppStatus ippiFilterBoxBorder_8u_C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize,
                                     IppiSize maskSize, IppiBorderType border, const Ipp8u borderValue[4], Ipp8u*) {
    return FilterBoxBorder<4>(pSrc, srcStep, pDst, dstStep, roiSize, maskSize, border, borderValue);
}
