// Compares a drawn sheet with the reference picture shipped beside the test
// (LC_REGEN_REFERENCE=1 writes the picture anew instead). Header only: just
// the programs that include it need the graphics layer.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "DIB.h"
#include "TestSupport.h"

namespace lctest {

#ifdef LC_TEST_SOURCE_DIR
// The folder of the test's source, as a path the test process can open.
inline std::wstring TestSourceDir() {
    std::wstring w = L"Z:";
    for (const char* s = LC_TEST_SOURCE_DIR; *s; ++s) w.push_back(*s == '/' ? L'\\' : static_cast<unsigned char>(*s));
    return w;
}
#endif

inline bool RegenerateReferences() {
    const char* regen = std::getenv("LC_REGEN_REFERENCE");
    return regen && std::string(regen) == "1";
}

// The largest difference of one byte of the two pixels.
inline int ChannelDiff(Cardinal A, Cardinal B) {
    int m = 0;
    for (int s = 0; s < 32; s += 8) m = std::max(m, std::abs(int(A >> s & 0xFF) - int(B >> s & 0xFF)));
    return m;
}

// Sheet (opaque, 32 bits) against the PNG File: a pixel differs when one of
// its colour bytes is more than 2 off; at most one in a thousand may. A
// differing sheet is written to a temporary folder named after the file.
inline void ExpectMatchesReference(TDIB* Sheet, const std::wstring& Folder, const std::wstring& File) {
    const std::wstring ref = Folder + L"\\" + File;
    if (RegenerateReferences()) {
        Sheet->SavePNGFile(ref, 0);
        return;
    }
    const Int32 w = Sheet->Width(), h = Sheet->Height();
    TOwned<TDIB> want{New<TDIB>()};
    want->LoadPNGFile(ref);
    ASSERT_EQ(want->Width(), w) << "reference picture missing; run with LC_REGEN_REFERENCE=1";
    ASSERT_EQ(want->Height(), h);
    const Int32 bytes = want->BitCount() == 32 ? 4 : 3; // an opaque picture may come back at 24 bits
    size_t off = 0;
    for (Int32 y = 0; y < h; ++y)
        for (Int32 x = 0; x < w; ++x) {
            Cardinal a = 0, b = 0;
            std::memcpy(&a, Sheet->PixelAddress(x, y), 4);
            std::memcpy(&b, want->PixelAddress(x, y), bytes);
            if (ChannelDiff(a & 0xFFFFFF, b & 0xFFFFFF) > 2) ++off;
        }
    if (off) {
        const std::wstring stem = File.substr(0, File.find(L'.'));
        Sheet->SavePNGFile(TempDir(stem) + L"\\" + File, 0);
    }
    EXPECT_LE(off, size_t(w) * h / 1000) << off << " pixels differ from the reference picture";
}

} // namespace lctest
