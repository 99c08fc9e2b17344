// portable: a plain parameter block at a given height for the font tests.
#pragma once

#include "GlyphVaultApi.h"

inline glyphvault::TQFParams TestParams(float height) {
    glyphvault::TQFParams p{};
    p.Height = height;
    p.Aspect = 1;
    p.Sharpness = 1;
    p.Filter = 1;
    p.Hinting = 1;
    return p;
}
