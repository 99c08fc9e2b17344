// portable: the enumerations of the font parameter block and the glyph-font
// character classes.
#pragma once

#include "BaseTypes.h"

enum TQFHinting : Word { QFH_None = 0, QFH_Default = 1, QFH_Light = 2, QFH_Internal = 3, QFH_LCD = 4 };

enum TQFFilter : Word {
    QFF_None = 0,
    QFF_Default = 1,
    QFF_Sharper = 2,
    QFF_Smoother = 3,
    QFF_Greyscale = 4,
    QFF_Blur = 5,
    QFF_LightShadow = 6,
    QFF_StrongShadow = 7,
    QFF_Glow = 8,
    QFF_OutGlow = 9,
};

// 1 for U+E400..U+E4FF, 2 for U+E500..U+E5FF (the switches to the maker's
// glyph fonts), else 0.
inline Int32 GlyphFontKind(wchar_t Ch) {
    const unsigned c = static_cast<unsigned>(static_cast<Word>(Ch));
    if (c >= 0xE400 && c <= 0xE4FF) return 1;
    if (c >= 0xE500 && c <= 0xE5FF) return 2;
    return 0;
}
