// portable: colours as four floats for gradient arithmetic.
#include "ColorVec.h"

#include <algorithm>

// Unpacks a 32-bit colour into four floats, lowest byte first, so that gradient steps can add,
// subtract and scale channels in place before VecToColor packs them again.
void ColorToVec(TColorVec& V, Cardinal Color) {
    for (int i = 0; i < 4; ++i)
        V[i] = static_cast<Single>((Color >> (8 * i)) & 0xFF);
}

void ColorToVec128(TColorVec& V, Cardinal Color) {
    // Components reach 255 * 128 = 32640 here; VecToColor would limit them to 255 unless they are
    // scaled down first.
    for (int i = 0; i < 4; ++i)
        V[i] = static_cast<Single>((Color >> (8 * i)) & 0xFF) * 128;
}

Cardinal VecToColor(const TColorVec& V) {
    Cardinal c = 0;
    for (int i = 0; i < 4; ++i)
        c |= Cardinal(std::clamp(Round(V[i]), 0, 255)) << (8 * i);
    return c;
}

void SetVecRGB(TColorVec& V, Single X) {
    V[0] = V[1] = V[2] = X;
    // Zero alpha lets a VecAdd of this vector leave the target's alpha as it was.
    V[3] = 0;
}

void VecAdd(TColorVec& V, const TColorVec& W) {
    for (int i = 0; i < 4; ++i)
        V[i] += W[i];
}

void VecSub(TColorVec& V, const TColorVec& W) {
    for (int i = 0; i < 4; ++i)
        V[i] -= W[i];
}

void VecAddRGB(TColorVec& V, Single X) {
    for (int i = 0; i < 3; ++i)
        V[i] += X;
}

void VecScale(TColorVec& V, Single X) {
    for (int i = 0; i < 4; ++i)
        V[i] *= X;
}
