// Anti-aliased discs, rings, glows and rounded rectangles of TDIB.
#include "DIB.h"

// Each method takes a fresh view of the bitmap from Surface() and passes it, with its own
// arguments, to the raster function of the same name. The view is a value that carries the pixel
// pointer, clip, pen mode, channel and dither state as they stand at the call. Whatever the raster
// code changes in it is lost unless the method stores it back, as DiscSubpixel and
// GradientRoundRect do.
void TDIB::Disc(Single X, Single Y, Single Inner, Single Radius, TPixel Color, Single Opacity) {
    raster::Disc(Surface(), X, Y, Inner, Radius, Color, Opacity);
}
void TDIB::DiscSpans(Single X, Single Y, Single Inner, Single Radius, TPixel Color, Single Opacity) {
    raster::DiscSpans(Surface(), X, Y, Inner, Radius, Color, Opacity);
}

void TDIB::DiscSubpixel(Single X, Single Y, Single Inner, Single Radius, TPixel Color, Single Opacity) {
    raster::TSurface s = Surface();
    raster::DiscSubpixel(s, X, Y, Inner, Radius, Color, Opacity);
    // The channel is stored back by hand, because s is a copy and FChannel would otherwise keep
    // its earlier value.
    FChannel = s.Channel;
    // Goes through SetPenMode so that the pixel function pointers change along with FPenMode. A
    // pen mode set before this call is gone afterwards and has to be set again.
    SetPenMode(0);
}

void TDIB::FillRoundRect(const TRect& Rect, Int32 Radius, TPixel Color, Int32 Opacity, bool TopLeft, bool TopRight,
                         bool BottomLeft, bool BottomRight) {
    raster::TSurface s = Surface();
    raster::FillRoundRect(s, Rect, Radius, Color, Opacity, TopLeft, TopRight, BottomLeft, BottomRight);
}
void TDIB::FrameRoundRect(const TRect& Rect, Int32 Radius, Int32 Thickness, TPixel Color, Int32 Opacity, bool TopLeft,
                          bool TopRight, bool BottomLeft, bool BottomRight) {
    raster::TSurface s = Surface();
    raster::FrameRoundRect(s, Rect, Radius, Thickness, Color, Opacity, TopLeft, TopRight, BottomLeft, BottomRight);
}
void TDIB::GradientRoundRect(const TRect& Rect, Int32 Radius, TPixel Color1, TPixel Color2, Int32 Opacity,
                             bool TopLeft, bool TopRight, bool BottomLeft, bool BottomRight) {
    raster::TSurface s = Surface();
    raster::GradientRoundRect(s, Rect, Radius, Color1, Color2, Opacity, TopLeft, TopRight, BottomLeft, BottomRight);
    // Carries the dither state on, so the next gradient starts from where this one left it.
    FDitherX = s.DitherX;
    FDitherY = s.DitherY;
}

void TDIB::Glow(Single X, Single Y, Single InnerRadius, Single OuterRadius, TPixel Color, Single Opacity,
                Single Falloff) {
    raster::Glow(Surface(), X, Y, InnerRadius, OuterRadius, Color, Opacity, Falloff);
}
void TDIB::GlowRing(Single X, Single Y, Single Radius, Single Aspect, TPixel Color, Single Opacity, Single Falloff) {
    raster::GlowRing(Surface(), X, Y, Radius, Aspect, Color, Opacity, Falloff);
}
void TDIB::Ring(Single X, Single Y, Single Inner, Single Outer, TPixel Color, Single Opacity, bool Steep) {
    raster::Ring(Surface(), X, Y, Inner, Outer, Color, Opacity, Steep);
}
void TDIB::Arc(Single X, Single Y, Single Inner, Single Radius, TPixel Color, Single Opacity, Int32 Lobes, Byte Flags,
               Single Angle, Single RingFreq, Single RingDepth, Single Bias) {
    raster::Arc(Surface(), X, Y, Inner, Radius, Color, Opacity, Lobes, Flags, Angle, RingFreq, RingDepth, Bias);
}
