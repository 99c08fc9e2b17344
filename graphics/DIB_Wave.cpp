// Waveform columns and the anti-aliased line of TDIB.
#include "DIB.h"

// Passes its arguments on unchanged; the raster routine works on the view of this bitmap from
// Surface().
void TDIB::DrawWaveColumn(Int32 X, Single T1, Single T2, Single B1, Single B2, TPixel Color, Int32 Gamma,
                          Int32 Opacity) {
    raster::DrawWaveColumn(Surface(), X, T1, T2, B1, B2, Color, Gamma, Opacity);
}

// Nothing is checked here: limits on coordinates or width belong in raster::LineAA.
void TDIB::LineAA(Single X1, Single Y1, Single X2, Single Y2, Single HalfWidth, TPixel Color, Cardinal Flags,
                  Single Sharpness) {
    raster::LineAA(Surface(), X1, Y1, X2, Y2, HalfWidth, Color, Flags, Sharpness);
}
