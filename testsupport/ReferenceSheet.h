// Compares a painted sheet of looks with the picture shipped beside a test:
// LC_REGEN_REFERENCE=1 writes the picture anew, and a sheet that differs is
// written to the temporary folder for a look. Header only: just the
// programs that include it need the graphics layer.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "DIB.h"
#include "TestSupport.h"

namespace lctest {
// File beside the test's source (a folder of the build machine).
inline std::wstring SourceFile(const char* SourceDir, const std::wstring& Name) {
    std::wstring w = L"Z:";
    for (const char* s = SourceDir; *s; ++s) w.push_back(*s == '/' ? L'\\' : static_cast<unsigned char>(*s));
    return w + L"\\" + Name;
}

// Small rounding differences (2 per byte) are allowed on up to one pixel in
// a thousand; a changed drawing is not.
inline void ExpectSheetMatches(TDIBmp& Sheet, const char* SourceDir, const std::wstring& Name) {
    const std::wstring ref = SourceFile(SourceDir, Name);
    const char* regen = std::getenv("LC_REGEN_REFERENCE");
    if (regen && std::string(regen) == "1") {
        Sheet.SavePNGFile(ref, 0);
        return;
    }
    TOwned<TDIBmp> want(New<TDIBmp>());
    want->LoadPNGFile(ref);
    ASSERT_EQ(want->Width(), Sheet.Width()) << "reference picture missing; run with LC_REGEN_REFERENCE=1";
    ASSERT_EQ(want->Height(), Sheet.Height());
    want->ConvertBitCount(32);
    ASSERT_EQ(want->BitCount(), 32);
    Int64 off = 0;
    for (Int32 y = 0; y < Sheet.Height(); ++y)
        for (Int32 x = 0; x < Sheet.Width(); ++x) {
            Cardinal a, b;
            std::memcpy(&a, Sheet.PixelAddress(x, y), 4);
            std::memcpy(&b, want->PixelAddress(x, y), 4);
            for (int s = 0; s < 24; s += 8)
                if (std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)) > 2) {
                    ++off;
                    break;
                }
        }
    if (off) Sheet.SavePNGFile(TempDir(Name) + L"\\" + Name, 0);
    EXPECT_LE(off, Int64(Sheet.Width()) * Sheet.Height() / 1000) << off << " pixels differ from the reference picture";
}
} // namespace lctest
