// The wallpaper painter: an 800 x 500 panel tiled from a 64 x 64 nine-patch
// with margins of 16, next to a plain copy of the same number of pixels.
#include "Bench.h"

#include "DIB.h"
#include "WPControl_Panels.h"

namespace {
constexpr Int32 W = 800, H = 500;

struct TWallpaperBitmaps {
    TDIBmp* Patch = New<TDIBmp>(64, 64, 32, true);
    TDIB* Whole = New<TDIB>(W, H, 32, true);
    TDIB* Target = New<TDIB>(W, H, 32, true);
    TWallpaper Rec;
    TWallpaperBitmaps() {
        for (Int32 y = 0; y < 64; ++y)
            for (Int32 x = 0; x < 64; ++x)
                *reinterpret_cast<TPixel*>(Patch->PixelAddress(x, y)) = 0xFF000000u | (y << 8) | x;
        Rec.Bitmap = Patch;
        Rec.Margins = TRect{16, 16, 16, 16};
    }
};
TWallpaperBitmaps& Bitmaps() {
    static TWallpaperBitmaps b;
    return b;
}
} // namespace

LC_BENCHMARK("wallpaper PaintWallpaperToDIB 800x500 from 64x64") {
    TWallpaperBitmaps& b = Bitmaps();
    b.Target->SetClipRect(TRect{0, 0, W, H}, 0);
    PaintWallpaperToDIB(b.Rec, b.Target, W, H, 256);
    lcbench::Keep(b.Target->PixelAddress(0, 0));
    result.Items = double(W) * H / 1e6;
    result.Unit = "Mpixel";
}

LC_BENCHMARK("wallpaper plain copy 800x500") {
    TWallpaperBitmaps& b = Bitmaps();
    b.Whole->CopyRectTo(b.Target, 0, 0, TRect{0, 0, W, H});
    lcbench::Keep(b.Target->PixelAddress(0, 0));
    result.Items = double(W) * H / 1e6;
    result.Unit = "Mpixel";
}
