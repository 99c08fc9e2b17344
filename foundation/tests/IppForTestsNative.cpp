// portable: in-process memory entries for the native test build.
#include "IppForTests.h"

#ifndef _WIN32
#include <cstring>

#include "IppEntries.h"

namespace {
IppStatus Move8u(const Ipp8u* src, Ipp8u* dst, int len) {
    if (!src || !dst) return ippStsNullPtrErr;
    if (len <= 0) return ippStsSizeErr;
    std::memmove(dst, src, static_cast<std::size_t>(len));
    return ippStsNoErr;
}
IppStatus Zero8u(Ipp8u* dst, int len) {
    if (!dst) return ippStsNullPtrErr;
    if (len <= 0) return ippStsSizeErr;
    std::memset(dst, 0, static_cast<std::size_t>(len));
    return ippStsNoErr;
}
IppStatus Set32s(Ipp32s val, Ipp32s* dst, int len) {
    if (!dst) return ippStsNullPtrErr;
    if (len <= 0) return ippStsSizeErr;
    for (int i = 0; i < len; ++i) dst[i] = val;
    return ippStsNoErr;
}
} // namespace

namespace lctest {
void BindPrimitives() {
    ippsMove_8u = Move8u;
    ippsCopy_8u = Move8u;
    ippsZero_8u = Zero8u;
    ippsSet_32s = Set32s;
}
} // namespace lctest
#endif
