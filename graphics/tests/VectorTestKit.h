// Bitmaps with a vector renderer of the test's choosing: the real one from the
// primitive library in the shared folder, or a recorder. Also a small BMP
// reader and writer for reference images.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DIB.h"
#include "TestSupport.h"
#include "quorin/IAggRenderer.h"

namespace vectest {

// The factory as the primitive library in the shared folder exports it.
inline TAggCreateInstance Factory() {
    static TAggCreateInstance f = [] {
        HMODULE m = LoadLibraryW((lctest::SharedDir() + L"\\quorin_x64.dll").c_str());
        return m ? reinterpret_cast<TAggCreateInstance>(reinterpret_cast<void*>(GetProcAddress(m, "AggCreateInstance")))
                 : nullptr;
    }();
    return f;
}

// A bitmap whose renderer the test hands in.
class TVecDIB : public TDIB {
public:
    using TDIB::TDIB;
    // Takes R as the bitmap's renderer, attached to the pixels, transform at the origin.
    void Use(IAggRenderer* R) {
        FRenderer = R;
        R->AttachBuffer(PixelAddress(-OriginX(), -OriginY()), Width(), Height(), static_cast<Int32>(Stride()));
        R->ClipBox(0, 0, Width(), Height());
        R->ResetTransform();
        R->Translate(OriginX(), OriginY());
    }
    void UseReal() { Use(Factory()()); }
    // Forgets a recorder before the bitmap is freed (it is not the bitmap's to release).
    void Forget() { FRenderer = nullptr; }
    // Pixel (X, Y) of the store, whatever the drawing origin.
    Cardinal Px(Int32 X, Int32 Y) const {
        Cardinal v;
        std::memcpy(&v, PixelAddress(X - OriginX(), Y - OriginY()), 4);
        return v;
    }

protected:
    ~TVecDIB() override = default;
};

struct TFreeDIB {
    TVecDIB* P;
    ~TFreeDIB() {
        if (P) P->Free();
    }
    TVecDIB* operator->() const { return P; }
};

inline TVecDIB* MakeDIB(Int32 W, Int32 H, Cardinal Fill = 0) {
    TVecDIB* d = New<TVecDIB>(W, H, 32, true);
    for (Int32 y = 0; y < H; ++y)
        for (Int32 x = 0; x < W; ++x) std::memcpy(d->PixelAddress(x, y), &Fill, 4);
    return d;
}

// 32-bit top-down BMP of the pixels as they are (premultiplied).
inline bool WriteBMP(const std::wstring& Path, Int32 W, Int32 H, const std::vector<Cardinal>& Pixels) {
    FILE* f = _wfopen(Path.c_str(), L"wb");
    if (!f) return false;
    const Cardinal dataSize = Cardinal(W) * H * 4, off = 14 + 40;
    Byte h[54] = {'B', 'M'};
    auto put32 = [&](int at, Cardinal v) { std::memcpy(h + at, &v, 4); };
    put32(2, off + dataSize);
    put32(10, off);
    put32(14, 40);
    put32(18, Cardinal(W));
    put32(22, Cardinal(-H));
    h[26] = 1;
    h[28] = 32;
    put32(34, dataSize);
    bool ok = std::fwrite(h, 1, 54, f) == 54 && std::fwrite(Pixels.data(), 4, Pixels.size(), f) == Pixels.size();
    return std::fclose(f) == 0 && ok;
}

// Reads what WriteBMP writes; false for anything else.
inline bool ReadBMP(const std::wstring& Path, Int32& W, Int32& H, std::vector<Cardinal>& Pixels) {
    FILE* f = _wfopen(Path.c_str(), L"rb");
    if (!f) return false;
    Byte h[54];
    bool ok = std::fread(h, 1, 54, f) == 54 && h[0] == 'B' && h[1] == 'M';
    Int32 w = 0, hh = 0;
    Cardinal off = 0;
    if (ok) {
        std::memcpy(&off, h + 10, 4);
        std::memcpy(&w, h + 18, 4);
        std::memcpy(&hh, h + 22, 4);
        ok = off == 54 && h[28] == 32 && w > 0 && w < 8192 && hh < 0 && hh > -8192;
    }
    if (ok) {
        W = w;
        H = -hh;
        Pixels.resize(std::size_t(W) * H);
        ok = std::fread(Pixels.data(), 4, Pixels.size(), f) == Pixels.size();
    }
    std::fclose(f);
    return ok;
}

} // namespace vectest
