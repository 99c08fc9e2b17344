// portable: colours as four floats for gradient arithmetic.
#pragma once

#include "BaseTypes.h"

// Components in pixel byte order: blue, green, red, alpha.
struct TColorVec {
    Single V[4] = {0, 0, 0, 0};
    Single& operator[](int i) { return V[i]; }
    Single operator[](int i) const { return V[i]; }
};

void ColorToVec(TColorVec& V, Cardinal Color);
void ColorToVec128(TColorVec& V, Cardinal Color);
// Each component rounded (ties to even), limited to 0..255 and packed.
Cardinal VecToColor(const TColorVec& V);
void SetVecRGB(TColorVec& V, Single X);
void VecAdd(TColorVec& V, const TColorVec& W);
void VecSub(TColorVec& V, const TColorVec& W);
void VecAddRGB(TColorVec& V, Single X);
void VecScale(TColorVec& V, Single X);
