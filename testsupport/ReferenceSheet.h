// A painted sheet of looks against the picture shipped beside a test, with
// the allowance the sheets share: rounding differences of 2 per byte on up
// to one pixel in a thousand; a changed drawing fails.
#pragma once

#include "ReferenceImage.h"

namespace lctest {
inline std::wstring SourceFile(const char* SourceDir, const std::wstring& Name) {
    return SourceFilePath(SourceDir, Name);
}

inline void ExpectSheetMatches(TDIBmp& Sheet, const char* SourceDir, const std::wstring& Name) {
    ExpectMatchesReference(Sheet, SourceDir, Name, 2, Int64(Sheet.Width()) * Sheet.Height() / 1000);
}
} // namespace lctest
