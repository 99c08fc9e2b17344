// portable: small image files built byte by byte for the file tests.
#pragma once

#include <cstddef>
#include <initializer_list>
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

// Device-independent bitmap data built field by field, little-endian.
struct TDibBytes {
    Bytes v;
    template <class T> TDibBytes& Put(T x) {
        const Byte* p = reinterpret_cast<const Byte*>(&x);
        v.insert(v.end(), p, p + sizeof x);
        return *this;
    }
    TDibBytes& Raw(std::initializer_list<Byte> b) {
        v.insert(v.end(), b);
        return *this;
    }
    TDibBytes& Fill(std::size_t n, Byte b) {
        v.resize(v.size() + n, b);
        return *this;
    }
};

// A 40-byte info header.
inline TDibBytes DibInfoHeader(Int32 w, Int32 h, Word bits, Cardinal compression = 0, Cardinal sizeImage = 0,
                               Cardinal used = 0) {
    TDibBytes b;
    b.Put(Cardinal(40)).Put(w).Put(h).Put(Word(1)).Put(bits).Put(compression).Put(sizeImage);
    b.Put(Int32(0)).Put(Int32(0)).Put(used).Put(Cardinal(0));
    return b;
}

} // namespace imagetest
