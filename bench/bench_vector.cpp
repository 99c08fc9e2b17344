// The vector renderer at full-screen size: a gradient rounded rectangle, a
// 64-point polygon and a stroked polyline, next to solid fills of the same area.
#include "Bench.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "AggRenderer.h"

namespace {

// Times drawing calls on one shared full-screen buffer. Screen() creates the pixels and the
// renderer on first use; each benchmark then sets up its own colour, gradient or path and draws
// once. Nothing clears the buffer in between, so a shape lands on whatever was drawn before it.
constexpr int W = 1920, H = 1080;
constexpr double Mpx = W * H / 1e6;

struct TScreen {
    // Declared before R and never resized: the renderer is given this storage, and a reallocation
    // would leave it a stale pointer.
    std::vector<Cardinal> Pixels = std::vector<Cardinal>(std::size_t(W) * H, 0xFF202020u);
    IAggRenderer* R = AggNewRenderer();
    TScreen() { R->AttachBuffer(Pixels.data(), W, H, W * 4); }
};

TScreen& Screen() {
    static TScreen s;
    return s;
}

} // namespace

LC_BENCHMARK("vector gradient rounded rect 1920x1080") {
    IAggRenderer* r = Screen().R;
    Int16* t = r->GradientTable(1);
    for (int i = 0; i < 256; ++i) {
        // Four Int16 values per entry, 8-bit levels scaled by 128; the largest, 255 * 128 = 32640,
        // still fits.
        t[4 * i] = Int16(i * 128);
        t[4 * i + 1] = Int16((255 - i) * 128);
        t[4 * i + 2] = 64 * 128;
        t[4 * i + 3] = 255 * 128;
    }
    r->LinearGradient(0, 0, 0, H, 1);
    r->FillRoundRect(0, 0, W, H, 60);
    lcbench::Keep(Screen().Pixels.data());
    result.Items = Mpx;
    result.Unit = "Mpixel";
}

LC_BENCHMARK("vector 64-point polygon 1920x1080") {
    IAggRenderer* r = Screen().R;
    r->SetFillColor(0xC08040FFu);
    r->NewPath();
    for (int i = 0; i < 64; ++i) {
        // Odd points sit at 80 % of the radius, which makes a star: point 0 is (1920, 540), on the
        // right edge.
        const double a = i * 2 * 3.14159265358979 / 64, k = i % 2 ? 0.8 : 1.0;
        const double x = W / 2 + k * W / 2 * std::cos(a), y = H / 2 + k * H / 2 * std::sin(a);
        if (i == 0)
            r->MoveTo(x, y);
        else
            r->LineTo(x, y);
    }
    r->ClosePath();
    r->Render(0);
    lcbench::Keep(Screen().Pixels.data());
    result.Items = Mpx;
    result.Unit = "Mpixel";
}

LC_BENCHMARK("vector stroked 64-point polyline 1920x1080, width 3") {
    IAggRenderer* r = Screen().R;
    r->SetLineColor(0xFFFFFFFFu);
    r->SetLineWidth(3);
    r->NewPath();
    for (int i = 0; i < 64; ++i) {
        // Dividing by 63 puts the last of 64 points at x = 1919; y alternates between 972 and 108.
        const double x = i * (W - 1.0) / 63, y = i % 2 ? H * 0.9 : H * 0.1;
        if (i == 0)
            r->MoveTo(x, y);
        else
            r->LineTo(x, y);
    }
    r->Render(1);
    lcbench::Keep(Screen().Pixels.data());
    result.Items = Mpx;
    result.Unit = "Mpixel";
}

LC_BENCHMARK("vector solid rect fill 1920x1080 (same area)") {
    IAggRenderer* r = Screen().R;
    r->SetFillColor(0xFF336699u);
    r->FillRect(0, 0, W, H);
    lcbench::Keep(Screen().Pixels.data());
    result.Items = Mpx;
    result.Unit = "Mpixel";
}

LC_BENCHMARK("plain pixel fill 1920x1080 (same area)") {
    // Bypasses the renderer and overwrites in place, so the attached pointer stays valid.
    std::fill(Screen().Pixels.begin(), Screen().Pixels.end(), 0xFF336699u);
    lcbench::Keep(Screen().Pixels.data());
    result.Items = Mpx;
    result.Unit = "Mpixel";
}
