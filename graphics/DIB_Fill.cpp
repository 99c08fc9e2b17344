// Rectangle fills, frames, gradients and alpha passes of TDIB, drawn by the
// pixel primitives on the bitmap's raw view.
#include "DIB.h"

// Builds the view through which the TDIB drawing methods reach the raster functions, and forwards
// the rectangle calls to them. Surface() copies the bitmap's pixels pointer, clip, origin and pen
// state into a value, so each call sees the state of that moment. Most methods pass this value
// straight on and drop it; GradientRect keeps it to copy the dither state back. The pixels
// themselves are shared, not copied.
raster::TSurface TDIB::Surface() const {
    raster::TSurface s;
    s.Pixels = FPixels;
    s.Stride = FStride;
    // Only 24- and 32-bit pixels are drawn on; other depths leave the view empty.
    s.BytesPerPixel = (FBitCount == 24 || FBitCount == 32) && FPixels ? FBytesPerPixel : 0;
    s.Clip = FClipRect;
    // Bounds are in drawing coordinates, where the origin is 0,0: a width of 100 with FOriginX at
    // 10 runs from -10 to 90.
    s.Bounds = TRect{-FOriginX, -FOriginY, FWidth - FOriginX, FHeight - FOriginY};
    // The clip is kept inside the bitmap; a scratch bitmap marked free has none.
    if (!raster::Intersect(s.Clip, s.Bounds)) s.Clip = TRect{};
    s.PenMode = FPenMode;
    s.Channel = FChannel;
    s.DitherX = FDitherX;
    s.DitherY = FDitherY;
    return s;
}

void TDIB::FillRect(const TRect& Rect, TPixel Color, Int32 Opacity) { raster::FillRect(Surface(), Rect, Color, Opacity); }
void TDIB::PlotClipped(Int32 X, Int32 Y, TPixel Color) { raster::PlotClipped(Surface(), X, Y, Color); }
void TDIB::MakeOpaque(const TRect& Rect) { raster::MakeOpaque(Surface(), Rect); }

void TDIB::FrameRect(const TRect& Rect, TPixel Color, Int32 Opacity, Int32 Thickness) {
    raster::FrameRect(Surface(), Rect, Color, Opacity, Thickness);
}
void TDIB::FillOutside(const TRect& Rect, TPixel Color, Int32 Opacity) {
    raster::FillOutside(Surface(), Rect, Color, Opacity);
}
void TDIB::BevelRect(const TRect& Rect, TPixel LightColor, TPixel DarkColor, Int32 Opacity) {
    raster::BevelRect(Surface(), Rect, LightColor, DarkColor, Opacity);
}
void TDIB::FrameAndFill(const TRect& Rect, TPixel FrameColor, TPixel FillColor, Int32 Opacity, Int32 Thickness) {
    raster::FrameAndFill(Surface(), Rect, FrameColor, FillColor, Opacity, Thickness);
}

void TDIB::GradientRect(const TRect& Rect, TPixel Color1, TPixel Color2, Int32 Opacity, Byte Flags) {
    raster::TSurface s = Surface();
    raster::GradientRect(s, Rect, Color1, Color2, Opacity, Flags);
    // The dither state advances in the local copy, so it is stored back for the next gradient to
    // continue from.
    FDitherX = s.DitherX;
    FDitherY = s.DitherY;
}
void TDIB::GradientRectEx(const TRect& Rect, TPixel ColorA, TPixel ColorB, TPixel ColorC, Int32 PatternType) {
    raster::GradientRectEx(Surface(), Rect, ColorA, ColorB, ColorC, PatternType);
}
void TDIB::FillRectF(Single Left, Single Top, Single Right, Single Bottom, TPixel Color, Int32 Opacity, Byte Curve) {
    raster::FillRectF(Surface(), Left, Top, Right, Bottom, Color, Opacity, Curve);
}
void TDIB::MultiplyRect(const TRect& Rect, Single Factor) { raster::MultiplyRect(Surface(), Rect, Factor); }
// The PNG and TGA loaders also use this pass, through a temporary bitmap wrapped around the new
// store.
void TDIB::PremultiplyRect(const TRect& Rect) { raster::PremultiplyRect(Surface(), Rect); }
void TDIB::UnpremultiplyRect(const TRect& Rect) { raster::UnpremultiplyRect(Surface(), Rect); }
