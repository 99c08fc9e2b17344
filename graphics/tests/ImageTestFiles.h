// portable: small image files built byte by byte for the file tests.
#pragma once

#include <vector>

#include "BaseTypes.h"

namespace imagetest {

using Bytes = std::vector<Byte>;

// An 18-byte TGA header, an identification field of IdLength bytes and a
// colour map (when MapType is 1), then Pixels.
inline Bytes TgaFile(Byte Type, Int32 W, Int32 H, Byte Depth, Byte Descriptor, const Bytes& Id, Byte MapType,
                     Word MapLength, Byte MapBits, const Bytes& Pixels) {
    Bytes f(18);
    f[0] = Byte(Id.size());
    f[1] = MapType;
    f[2] = Type;
    f[5] = Byte(MapLength);
    f[6] = Byte(MapLength >> 8);
    f[7] = MapBits;
    f[12] = Byte(W);
    f[13] = Byte(W >> 8);
    f[14] = Byte(H);
    f[15] = Byte(H >> 8);
    f[16] = Depth;
    f[17] = Descriptor;
    f.insert(f.end(), Id.begin(), Id.end());
    if (MapType == 1) f.resize(f.size() + std::size_t(MapLength) * ((MapBits + 7u) / 8u), 0x5A);
    f.insert(f.end(), Pixels.begin(), Pixels.end());
    return f;
}

} // namespace imagetest
