// Compositing rows of a 1920 x 1080 frame, the compositor's per-frame cost,
// next to a plain copy of the same bytes.
#include "Bench.h"

#include <cstring>
#include <vector>

#include "DIB.h"
#include "PixelRows.h"

namespace {
constexpr Int32 W = 1920, H = 1080, Stride = W * 4;

// Source and destination frame, built once and shared by the benchmarks that work on plain rows.
// Nothing resets Dst between runs, so a benchmark that reads it starts from what the previous one
// left.
struct TFrames {
    std::vector<Byte> Src, Dst;
    TFrames() : Src(size_t(Stride) * H), Dst(size_t(Stride) * H, 0x40) {
        for (size_t i = 0; i < Src.size(); i += 4) {
            // i is a byte offset, so alpha is 7 times the pixel number modulo 256: pixel 10 (i =
            // 40) gets 70, pixel 37 wraps from 259 to 3. As 7 is odd, 256 pixels in a row run
            // through all 256 alphas. The colour bytes are half of that, so they never exceed
            // alpha, as premultiplied pixels require.
            const Byte a = Byte(i * 7 / 4);
            Src[i] = Src[i + 1] = Src[i + 2] = Byte(a / 2);
            Src[i + 3] = a;
        }
    }
};
TFrames& Frames() {
    static TFrames f;
    return f;
}
void Done(lcbench::TBenchResult& result) {
    lcbench::Keep(Frames().Dst.data());
    result.Items = double(W) * H / 1e6;
    result.Unit = "Mpixel";
}
} // namespace

LC_BENCHMARK("dib composite opacity 256 (BlendRows) 1920x1080") {
    BlendRows(Frames().Src.data(), Frames().Dst.data(), W, H, Stride, Stride);
    Done(result);
}

LC_BENCHMARK("dib composite opacity 128 (BlendRowsOpacity) 1920x1080") {
    BlendRowsOpacity(Frames().Src.data(), Frames().Dst.data(), W, H, Stride, Stride, 128);
    Done(result);
}

LC_BENCHMARK("dib composite opacity -128 (LerpRows) 1920x1080") {
    // The title's minus sign does not reach LerpRows, which gets the plain 128; the DrawAlpha case
    // below passes -128 itself.
    LerpRows(Frames().Src.data(), Frames().Dst.data(), W, H, Stride, Stride, 128);
    Done(result);
}

LC_BENCHMARK("dib plain row copy 1920x1080") {
    for (Int32 y = 0; y < H; ++y)
        std::memcpy(Frames().Dst.data() + size_t(y) * Stride, Frames().Src.data() + size_t(y) * Stride,
                    Stride);
    Done(result);
}

LC_BENCHMARK("dib FillPixels 1920x1080") {
    for (Int32 y = 0; y < H; ++y)
        FillPixels(reinterpret_cast<Cardinal*>(Frames().Dst.data() + size_t(y) * Stride), 0x80402010, W);
    Done(result);
}

LC_BENCHMARK("dib FillBlendRow32 1920x1080") {
    for (Int32 y = 0; y < H; ++y) {
        Byte* r = Frames().Dst.data() + size_t(y) * Stride;
        // Source and destination are the same row, so each run works on the previous run's result.
        FillBlendRow32(r, r, W, PackLanes(0x1000, 0x2000, 0x3000, 0x4000), PackLanes(128, 128, 128, 128));
    }
    Done(result);
}

LC_BENCHMARK("dib ScaleBytes 1920x1080") {
    for (Int32 y = 0; y < H; ++y) {
        Byte* r = Frames().Dst.data() + size_t(y) * Stride;
        ScaleBytes(r, r, W, 255);
    }
    Done(result);
}

// The same through the bitmaps, as the compositor calls it.
namespace {
struct TBitmaps {
    TDIB* Src;
    TDIB* Dst;
    TBitmaps() : Src(New<TDIB>(W, H, 32, true)), Dst(New<TDIB>(W, H, 32, true)) {
        // Copying the frame in one go relies on the bitmap's rows being packed at W * 4 = 7680
        // bytes, like those in Frames().
        std::memcpy(Src->Bits(), Frames().Src.data(), Frames().Src.size());
        std::memset(Dst->Bits(), 0x40, size_t(Dst->ImageSize()));
    }
};
// The bitmaps are made on the first call and never deleted; they last until the program ends.
TBitmaps& Bitmaps() {
    static TBitmaps b;
    return b;
}
void DoneBitmaps(lcbench::TBenchResult& result) {
    lcbench::Keep(Bitmaps().Dst->Bits());
    result.Items = double(W) * H / 1e6;
    result.Unit = "Mpixel";
}
} // namespace

LC_BENCHMARK("dib DrawAlpha opacity 256 1920x1080") {
    Bitmaps().Src->DrawAlpha(Bitmaps().Dst, 0, 0, TRect{0, 0, W, H}, 256);
    DoneBitmaps(result);
}

LC_BENCHMARK("dib DrawAlpha opacity 128 1920x1080") {
    Bitmaps().Src->DrawAlpha(Bitmaps().Dst, 0, 0, TRect{0, 0, W, H}, 128);
    DoneBitmaps(result);
}

LC_BENCHMARK("dib DrawAlpha opacity -128 1920x1080") {
    Bitmaps().Src->DrawAlpha(Bitmaps().Dst, 0, 0, TRect{0, 0, W, H}, -128);
    DoneBitmaps(result);
}

LC_BENCHMARK("dib CopyRectTo 32 to 32 1920x1080") {
    Bitmaps().Src->CopyRectTo(Bitmaps().Dst, 0, 0, TRect{0, 0, W, H});
    DoneBitmaps(result);
}
