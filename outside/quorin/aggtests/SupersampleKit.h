// portable: reference coverage of shapes from 16 x 16 point samples per pixel,
// independent of the renderer's outlines: a stroke with round joins and caps as
// the union of its round-ended segments, a polygon by its nonzero winding.
// Shared by the renderer's tests and the side-by-side benchmark.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace supersample {

constexpr int Grain = 16;

// Where sample (Sx, Sy) of the buffer lies. Each row of a pixel's samples is
// shifted by a sixteenth of their spacing against the row above, each column
// against the one to its left, so that edges close to vertical or horizontal
// are resolved to 1/256 of a pixel, not 1/16.
inline double SampleX(int Sx, int Sy) { return (Sx + ((Sy % Grain) + 0.5) / Grain) / Grain; }
inline double SampleY(int Sx, int Sy) { return (Sy + ((Sx % Grain) + 0.5) / Grain) / Grain; }

// Coverage 0..1 of each pixel (row by row) from the samples marked in In.
inline std::vector<double> Collect(const std::vector<std::uint8_t>& In, int W, int H) {
    std::vector<double> cov(std::size_t(W) * H, 0.0);
    for (int sy = 0; sy < H * Grain; ++sy)
        for (int sx = 0; sx < W * Grain; ++sx)
            if (In[std::size_t(sy) * W * Grain + sx]) cov[std::size_t(sy / Grain) * W + sx / Grain] += 1.0 / (Grain * Grain);
    return cov;
}

// Marks the samples within the box [X0, X1] x [Y0, Y1] for which Inside(x, y) holds.
template <typename F>
void Mark(std::vector<std::uint8_t>& In, int W, int H, double X0, double Y0, double X1, double Y1, F&& Inside) {
    const int sw = W * Grain, sh = H * Grain;
    const int sx0 = std::max(0, int(std::floor(X0 * Grain)) - 1), sx1 = std::min(sw - 1, int(std::ceil(X1 * Grain)));
    const int sy0 = std::max(0, int(std::floor(Y0 * Grain)) - 1), sy1 = std::min(sh - 1, int(std::ceil(Y1 * Grain)));
    for (int sy = sy0; sy <= sy1; ++sy)
        for (int sx = sx0; sx <= sx1; ++sx)
            if (Inside(SampleX(sx, sy), SampleY(sx, sy))) In[std::size_t(sy) * sw + sx] = 1;
}

// Coverage 0..1 of every pixel of a W x H buffer (row by row) by the union of
// the discs of radius Width / 2 around every point of the polyline.
template <typename TPoint>
std::vector<double> StrokeCoverage(const std::vector<TPoint>& Pts, double Width, int W, int H) {
    std::vector<std::uint8_t> in(std::size_t(W) * H * Grain * Grain, 0);
    const double r = Width / 2;
    for (std::size_t i = 0; i + (Pts.size() > 1 ? 1 : 0) < Pts.size(); ++i) {
        const TPoint& a = Pts[i];
        const TPoint& b = Pts[std::min(i + 1, Pts.size() - 1)];
        const double dx = b.X - a.X, dy = b.Y - a.Y, l2 = dx * dx + dy * dy;
        Mark(in, W, H, std::min(a.X, b.X) - r, std::min(a.Y, b.Y) - r, std::max(a.X, b.X) + r,
             std::max(a.Y, b.Y) + r, [&](double X, double Y) {
                 const double px = X - a.X, py = Y - a.Y;
                 const double t = l2 > 0 ? std::clamp((px * dx + py * dy) / l2, 0.0, 1.0) : 0.0;
                 const double ex = px - t * dx, ey = py - t * dy;
                 return ex * ex + ey * ey <= r * r;
             });
    }
    return Collect(in, W, H);
}

// Coverage 0..1 of every pixel by the closed polygon, nonzero rule.
template <typename TPoint> std::vector<double> FillCoverage(const std::vector<TPoint>& Poly, int W, int H) {
    std::vector<std::uint8_t> in(std::size_t(W) * H * Grain * Grain, 0);
    double x0 = W, y0 = H, x1 = 0, y1 = 0;
    for (const TPoint& p : Poly) {
        x0 = std::min(x0, p.X), y0 = std::min(y0, p.Y), x1 = std::max(x1, p.X), y1 = std::max(y1, p.Y);
    }
    const std::size_t n = Poly.size();
    Mark(in, W, H, x0, y0, x1, y1, [&](double X, double Y) {
        int wind = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const TPoint& a = Poly[i];
            const TPoint& b = Poly[(i + 1) % n];
            if ((a.Y <= Y) == (b.Y <= Y)) continue;
            const double cross = (b.X - a.X) * (Y - a.Y) - (X - a.X) * (b.Y - a.Y);
            if (b.Y > a.Y && cross > 0) ++wind;
            if (b.Y <= a.Y && cross < 0) --wind;
        }
        return wind != 0;
    });
    return Collect(in, W, H);
}

inline double Sum(const std::vector<double>& Cov) {
    double s = 0;
    for (double c : Cov) s += c;
    return s;
}

} // namespace supersample
