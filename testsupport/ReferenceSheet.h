// The sheets of looks against the pictures shipped beside their tests, with
// the allowance the sheets share: rounding differences of 2 per byte on up
// to one pixel in a thousand; a changed drawing fails. The comparison
// itself is the one of ReferenceImage.h.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "ReferenceImage.h"

namespace lctest {
inline std::wstring SourceFile(const char* SourceDir, const std::wstring& Name) {
    return SourceFilePath(SourceDir, Name);
}

inline void ExpectSheetMatches(TDIB& Sheet, const char* SourceDir, const std::wstring& Name) {
    ExpectMatchesReference(Sheet, SourceDir, Name, 2, Int64(Sheet.Width()) * Sheet.Height() / 1000);
}

#ifdef LC_TEST_SOURCE_DIR
inline void ExpectSheetMatches(TDIB& Sheet, const std::wstring& Name) {
    ExpectSheetMatches(Sheet, LC_TEST_SOURCE_DIR, Name);
}
#endif

// The largest difference of one byte of the two pixels.
inline int ChannelDiff(Cardinal A, Cardinal B) {
    int m = 0;
    for (int s = 0; s < 32; s += 8) m = std::max(m, std::abs(int(A >> s & 0xFF) - int(B >> s & 0xFF)));
    return m;
}
} // namespace lctest
