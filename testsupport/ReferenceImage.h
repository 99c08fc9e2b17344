// A picture a test draws, compared with the reference picture shipped beside
// the test; run with LC_REGEN_REFERENCE=1 to write the reference instead.
// Header only: just the programs that include it need the graphics layer.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "DIB.h"
#include "TestSupport.h"

namespace lctest {

// File Name in the source folder Dir (a path of the build machine), as the
// test process opens it.
inline std::wstring SourceFilePath(const char* Dir, const std::wstring& Name) {
    std::wstring w = L"Z:";
    for (const char* s = Dir; *s; ++s) w.push_back(*s == '/' ? L'\\' : static_cast<unsigned char>(*s));
    return w + L"\\" + Name;
}

// Sheet (opaque, 32 bits) against the reference: pixels whose colour bytes
// differ by more than Tolerance are counted, and at most Allowed may. A
// differing sheet is saved in a temporary folder for a look.
inline void ExpectMatchesReference(TDIBmp& Sheet, const char* Dir, const std::wstring& Name, Int32 Tolerance,
                                   Int64 Allowed) {
    const std::wstring ref = SourceFilePath(Dir, Name);
    const char* regen = std::getenv("LC_REGEN_REFERENCE");
    if (regen && std::string(regen) == "1") {
        Sheet.SavePNGFile(ref, 0);
        return;
    }
    TOwned<TDIBmp> wantOwner(New<TDIBmp>());
    TDIBmp& want = *wantOwner;
    want.LoadPNGFile(ref);
    const Int32 w = Sheet.GetWidth(), h = Sheet.GetHeight();
    ASSERT_EQ(want.GetWidth(), w) << "reference picture missing; run with LC_REGEN_REFERENCE=1";
    ASSERT_EQ(want.GetHeight(), h);
    want.ConvertBitCount(32);
    Int64 off = 0;
    for (Int32 y = 0; y < h; ++y)
        for (Int32 x = 0; x < w; ++x) {
            Cardinal a, b;
            std::memcpy(&a, Sheet.PixelAddress(x, y), 4);
            std::memcpy(&b, want.PixelAddress(x, y), 4);
            for (int s = 0; s < 24; s += 8)
                if (std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)) > Tolerance) {
                    ++off;
                    break;
                }
        }
    if (off) Sheet.SavePNGFile(TempDir(Name) + L"\\" + Name, 0);
    EXPECT_LE(off, Allowed) << off << " pixels differ from the reference picture";
}

} // namespace lctest
