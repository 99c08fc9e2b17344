// Drawing primitives of the bitmap library: fills, the dithered gradient, an
// oscilloscope frame, anti-aliased segments, discs and glows, blur and warp.
#include "Bench.h"

#include <cmath>

#include "DIB.h"
#include "DSP_IPP.h"

namespace {

// Every call allocates a new bitmap, fills it with opaque dark grey and hands it over for good:
// nothing here deletes it. Callers therefore keep the result in a function-local static, so only
// the first run of a benchmark pays for the allocation.
TDIB* Sheet(Int32 w, Int32 h) {
    // The static initialiser calls LoadIPP once, before the first bitmap is created or drawn on.
    static bool loaded = LoadIPP();
    (void)loaded;
    TDIB* d = New<TDIB>(w, h, 32, true);
    d->FillRect(TRect{0, 0, w, h}, 0xFF202020, 256);
    return d;
}

// One large bitmap shared by the fill, gradient and DrawAlpha benchmarks. Its pixels carry over,
// so blended drawing starts from whatever the previous run left there.
TDIB* Big() {
    static TDIB* d = Sheet(1920, 1080);
    return d;
}

} // namespace

LC_BENCHMARK("raster FillRect solid 1920x1080") {
    Big()->FillRect(TRect{0, 0, 1920, 1080}, 0xFF336699, 256);
    // The integer product 2,073,600 fits an int, and dividing by 1e6 makes it a double: 2.0736
    // Mpixel per run.
    result.Items = 1920 * 1080 / 1e6;
    result.Unit = "Mpixel";
}

LC_BENCHMARK("raster FillRect blended 128 1920x1080") {
    Big()->FillRect(TRect{0, 0, 1920, 1080}, 0xFF336699, 128);
    result.Items = 1920 * 1080 / 1e6;
    result.Unit = "Mpixel";
}

LC_BENCHMARK("raster GradientRect dithered 1920x1080") {
    Big()->GradientRect(TRect{0, 0, 1920, 1080}, 0xFF000000, 0xFFC08040, 256, 0);
    result.Items = 1920 * 1080 / 1e6;
    result.Unit = "Mpixel";
}

LC_BENCHMARK("raster oscilloscope frame 1024x400 two traces") {
    static TDIB* d = Sheet(1024, 400);
    d->FillRect(TRect{0, 0, 1024, 400}, 0xFF000000, 256);
    static float phase = 0;
    // The phase survives between runs, so successive frames draw a shifted wave instead of the
    // same columns.
    phase += 0.1f;
    for (Int32 trace = 0; trace < 2; ++trace) {
        // A fresh span for each trace, so the previous-column fields read below never come from
        // the other trace.
        TWaveSpan s;
        for (Int32 x = 0; x < 1024; ++x) {
            // Sample a stays within 50 to 350 and b within 3 of it, so both traces fit the 400
            // rows.
            const float a = 200 + 150 * std::sin(x * 0.02f + phase + trace), b = a + 3 * std::sin(x * 0.7f);
            s.Update(a, b, trace ? -1 : 0, x == 0 ? 1 : 0);
            d->DrawWaveColumn(x, s.PrevTop, s.Top, s.PrevBottom, s.Bottom, trace ? 0xFF40FF40 : 0xFFFFA040, 2, 256);
        }
    }
    result.Items = 1;
    result.Unit = "frames";
}

LC_BENCHMARK("raster LineAA 4000 vectorscope segments") {
    static TDIB* d = Sheet(512, 512);
    float x = 256, y = 256;
    for (Int32 i = 0; i < 4000; ++i) {
        // The end points stay within 56 to 456 on the 512 sheet. At i = 0 the point is (256, 456),
        // so the first segment runs 200 pixels from the centre; later ones are at most about 4.3
        // pixels long.
        const float nx = 256 + 200 * std::sin(i * 0.013f), ny = 256 + 200 * std::cos(i * 0.0171f);
        d->LineAA(x, y, nx, ny, 1.0f, 0xC0C0FFC0, 0, 1);
        x = nx;
        y = ny;
    }
    result.Items = 4000;
    result.Unit = "segments";
}

// The call argument uses the d declared inside the macro, and each expansion has its own sheet.
// The r argument only goes into the title, so it must be kept equal to the radius written in the
// call.
#define RASTER_SHAPE_BENCH(name, r, call)                        \
    LC_BENCHMARK("raster " name " radius " #r) {                 \
        static TDIB* d = Sheet(300, 300);                        \
        call;                                                    \
        result.Items = 1;                                        \
        result.Unit = "shapes";                                  \
    }
RASTER_SHAPE_BENCH("Disc", 8, d->Disc(150.3f, 150.6f, 0, 8, 0xFFFFFFFF, 1))
RASTER_SHAPE_BENCH("Disc", 32, d->Disc(150.3f, 150.6f, 0, 32, 0xFFFFFFFF, 1))
RASTER_SHAPE_BENCH("Disc", 128, d->Disc(150.3f, 150.6f, 0, 128, 0xFFFFFFFF, 1))
RASTER_SHAPE_BENCH("Glow", 8, d->Glow(150.3f, 150.6f, 0, 8, 0xFFFFFFFF, 0.5f, 6))
RASTER_SHAPE_BENCH("Glow", 32, d->Glow(150.3f, 150.6f, 0, 32, 0xFFFFFFFF, 0.5f, 6))
RASTER_SHAPE_BENCH("Glow", 128, d->Glow(150.3f, 150.6f, 0, 128, 0xFFFFFFFF, 0.5f, 6))

LC_BENCHMARK("raster BlurRect 3x3 800x600") {
    static TDIB* d = Sheet(800, 600);
    // The blur works in place on a sheet that is not refilled, so each run takes the previous
    // result as its input.
    d->BlurRect(TRect{0, 0, 800, 600}, TPoint{3, 3}, TPoint{1, 1});
    result.Items = 800 * 600 / 1e6;
    result.Unit = "Mpixel";
}

LC_BENCHMARK("raster DrawBlurred 9x9 800x600") {
    static TDIB* s = Sheet(800, 600);
    static TDIB* d = Sheet(800, 600);
    s->DrawBlurred(d, 0, 0, TRect{0, 0, 800, 600}, TPoint{9, 9}, 0);
    result.Items = 800 * 600 / 1e6;
    result.Unit = "Mpixel";
}

LC_BENCHMARK("raster DrawPerspective 800x600") {
    static TDIB* s = Sheet(800, 600);
    static TDIB* d = Sheet(800, 600);
    // Corners run clockwise from the top left. The source is the whole image, with 799 and 599 as
    // its last pixels; the target moves three corners and keeps the bottom right one.
    const double sq[4][2] = {{0, 0}, {799, 0}, {799, 599}, {0, 599}};
    const double dq[4][2] = {{40, 20}, {760, 0}, {799, 599}, {0, 580}};
    s->DrawPerspective(d, TRect{0, 0, 800, 600}, TRect{0, 0, 800, 600}, sq, dq, 2);
    result.Items = 800 * 600 / 1e6;
    result.Unit = "Mpixel";
}

// The source is refilled with the same half-transparent colour in every run, so that fill is part
// of the measured body, while Items counts the area once.
#define RASTER_ALPHA_BENCH(op)                                              \
    LC_BENCHMARK("raster DrawAlpha opacity " #op " 1920x1080") {            \
        static TDIB* s = Sheet(1920, 1080);                                 \
        s->FillRect(TRect{0, 0, 1920, 1080}, 0x80402010, 256);              \
        s->DrawAlpha(Big(), 0, 0, TRect{0, 0, 1920, 1080}, op);             \
        result.Items = 1920 * 1080 / 1e6;                                   \
        result.Unit = "Mpixel";                                             \
    }
RASTER_ALPHA_BENCH(256)
RASTER_ALPHA_BENCH(128)
RASTER_ALPHA_BENCH(-128)
