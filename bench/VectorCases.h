// portable: the shapes of the vector renderer's side-by-side benchmarks and
// the timing that both of them use: the native comparison with cairo
// (bench/native/VectorCompare.cpp) and the same shapes through the built
// primitive library under Wine (bench/vector/VectorDll.cpp).
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "quorin/IAggRenderer.h"

namespace vcases {

// The buffer every shape is drawn into, and its ground.
constexpr int W = 128, H = 122;
constexpr Cardinal Ground = 0xFF202020u;

struct TPoint2 {
    double X, Y;
};

struct TCase {
    const char* Name;
    std::vector<TPoint2> Points;
    bool Stroke;   // false: a closed polygon filled (nonzero); true: an open polyline stroked
    double Width;  // of the stroke: round joins and round caps
    Cardinal Color; // red in the low byte, straight alpha in the top byte
};

inline std::vector<TCase> SharedCases() {
    constexpr double Pi = 3.14159265358979323846;
    std::vector<TPoint2> decagon, star, sine, zigzag;
    for (int i = 0; i < 10; ++i) {
        const double a = 2 * Pi * i / 10;
        decagon.push_back({64 + 64 * std::cos(a), 61 + 61 * std::sin(a)});
        const double k = i % 2 ? 0.38 : 1.0, b = -Pi / 2 + a;
        star.push_back({64 + k * 64 * std::cos(b), 61 + k * 61 * std::sin(b)});
    }
    for (int i = 0; i < 64; ++i) {
        const double x = 2 + i * 124.0 / 63;
        sine.push_back({x, 61 + 50 * std::sin(2 * Pi * 2 * i / 63)});
        zigzag.push_back({x, i % 2 ? 112.0 : 10.0});
    }
    return {
        {"decagon translucent", decagon, false, 0, 0x80C08040u},
        {"decagon opaque", decagon, false, 0, 0xFFC08040u},
        {"10-vertex star", star, false, 0, 0x80C08040u},
        {"sine 64 points width 3", sine, true, 3, 0x80FFE0A0u},
        {"zigzag 64 points width 3", zigzag, true, 3, 0x80FFE0A0u},
    };
}

// One drawing of the case through the renderer interface, path included.
inline void DrawOurs(IAggRenderer* R, const TCase& C, Cardinal Color) {
    R->NewPath();
    R->MoveTo(C.Points[0].X, C.Points[0].Y);
    for (std::size_t i = 1; i < C.Points.size(); ++i) R->LineTo(C.Points[i].X, C.Points[i].Y);
    if (C.Stroke) {
        R->SetLineColor(Color);
        R->SetLineWidth(C.Width);
        R->SetJoin(aggJoinRound);
        R->SetLineCap(aggCapRound);
        R->Render(aggRenderStroke);
    } else {
        R->ClosePath();
        R->SetFillColor(Color);
        R->Render(aggRenderFill);
    }
}

// Covered area in pixels of what was drawn on a transparent ground.
inline double CoveredArea(const std::vector<Cardinal>& Pixels) {
    double s = 0;
    for (Cardinal p : Pixels) s += (p >> 24) / 255.0;
    return s;
}

using Clock = std::chrono::steady_clock;

// Runs of Draw long enough (at least 20 ms) that the clock's grain does not
// matter: the number of draws a batch takes.
inline int BatchSize(const std::function<void()>& Draw) {
    for (int n = 1;; n *= 2) {
        const auto t0 = Clock::now();
        for (int i = 0; i < n; ++i) Draw();
        if (Clock::now() - t0 >= std::chrono::milliseconds(20) || n >= (1 << 24)) return n;
    }
}

// Microseconds per draw for each side: Rounds rounds, each timing one batch
// of every side (the order turns round after round so that neither side
// always runs warm after the other); the median of the rounds. Prepare runs
// before every batch, untimed.
inline std::vector<double> MedianMicros(const std::vector<std::function<void()>>& Sides,
                                        const std::function<void()>& Prepare, int Rounds = 15) {
    const std::size_t n = Sides.size();
    std::vector<int> batch(n);
    for (std::size_t s = 0; s < n; ++s) {
        Prepare();
        batch[s] = BatchSize(Sides[s]);
    }
    std::vector<std::vector<double>> t(n);
    for (int r = 0; r < Rounds; ++r) {
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t s = r % 2 ? n - 1 - k : k;
            Prepare();
            const auto t0 = Clock::now();
            for (int i = 0; i < batch[s]; ++i) Sides[s]();
            t[s].push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / batch[s]);
        }
    }
    std::vector<double> med(n);
    for (std::size_t s = 0; s < n; ++s) {
        std::sort(t[s].begin(), t[s].end());
        med[s] = t[s][t[s].size() / 2];
    }
    return med;
}

} // namespace vcases
