// portable: library services and the memory entries (copies, moves, zero
// fills and sets) of the stand-in primitive library.
#include <cstdlib>
#include <cstring>
#include <xmmintrin.h>
#ifdef _WIN32
#include <malloc.h>
#endif

#include "QuorinExports.h"

namespace {
// Provides aligned allocation, denormal control, thread-count and version queries, and typed
// buffer copies and fills. Macros at the end stamp out the typed entries, which forward to three
// templates that check pointers first, then the length, so status codes agree across element
// types. Memory from ippMalloc must go back through ippFree, since the two use a matching platform
// pair. The denormal switches change the calling thread's MXCSR register, so each thread needing
// them makes its own calls.
constexpr int Alignment = 64;
constexpr unsigned MxcsrFlushToZero = 0x8000;
constexpr unsigned MxcsrDenormalsAreZero = 0x0040;
constexpr unsigned MxcsrUnderflowMask = 0x0800;

template <typename T> IppStatus CopyN(const T* src, T* dst, int len) {
    if (!src || !dst) return ippStsNullPtrErr;
    if (len <= 0) return ippStsSizeErr;
    // memmove: a copy between overlapping buffers must not corrupt data.
    std::memmove(dst, src, static_cast<std::size_t>(len) * sizeof(T));
    return ippStsNoErr;
}

template <typename T> IppStatus ZeroN(T* dst, int len) {
    if (!dst) return ippStsNullPtrErr;
    if (len <= 0) return ippStsSizeErr;
    // Widening before the multiply keeps the byte count out of int range trouble: 2^29 doubles are
    // 2^32 bytes.
    std::memset(static_cast<void*>(dst), 0, static_cast<std::size_t>(len) * sizeof(T));
    return ippStsNoErr;
}

template <typename T> IppStatus SetN(T val, T* dst, int len) {
    if (!dst) return ippStsNullPtrErr;
    if (len <= 0) return ippStsSizeErr;
    // Assigns whole elements because memset can repeat only a single byte, not a multi-byte value.
    for (int i = 0; i < len; ++i) dst[i] = val;
    return ippStsNoErr;
}

const IppLibraryVersion Version = {1, 0, 0, 0, {'p', 'x', 0, 0}, "quorin", "1.0", __DATE__};
} // namespace

void* ippMalloc(int length) {
    if (length <= 0) return nullptr;
#ifdef _WIN32
    return _aligned_malloc(static_cast<std::size_t>(length), Alignment);
#else
    void* p = nullptr;
    // Failure shows in the return code, not in p, so p is used only when the result is 0.
    return posix_memalign(&p, Alignment, static_cast<std::size_t>(length)) == 0 ? p : nullptr;
#endif
}

void ippFree(void* ptr) {
#ifdef _WIN32
    _aligned_free(ptr);
#else
    std::free(ptr);
#endif
}

IppStatus ippSetFlushToZero(int value, unsigned int* pUMask) {
    unsigned csr = _mm_getcsr();
    // Reports the mask bit as 0 or 1, taken from the register before it is rewritten; a null
    // pUMask skips the report.
    if (pUMask) *pUMask = (csr & MxcsrUnderflowMask) ? 1u : 0u;
    csr = value ? (csr | MxcsrFlushToZero) : (csr & ~MxcsrFlushToZero);
    _mm_setcsr(csr);
    return ippStsNoErr;
}

IppStatus ippSetDenormAreZeros(int value) {
    unsigned csr = _mm_getcsr();
    // Changes one bit and keeps the rest, so the flush-to-zero setting for results survives this
    // switch for inputs.
    csr = value ? (csr | MxcsrDenormalsAreZero) : (csr & ~MxcsrDenormalsAreZero);
    _mm_setcsr(csr);
    return ippStsNoErr;
}

// The stand-in runs every entry on the calling thread.
IppStatus ippSetNumThreads(int numThr) { return numThr <= 0 ? ippStsSizeErr : ippStsNoOperation; }

IppStatus ippGetNumThreads(int* pNumThr) {
    if (!pNumThr) return ippStsNullPtrErr;
    *pNumThr = 1;
    return ippStsNoErr;
}

const IppLibraryVersion* ippGetLibVersion(void) { return &Version; }

// S is the name suffix and T the element type. Copy and Move share CopyN, so both accept
// overlapping buffers.
#define QUORIN_MEMORY_ENTRIES(S, T)                                                      \
    IppStatus ippsCopy_##S(const T* pSrc, T* pDst, int len) { return CopyN(pSrc, pDst, len); } \
    IppStatus ippsMove_##S(const T* pSrc, T* pDst, int len) { return CopyN(pSrc, pDst, len); } \
    IppStatus ippsZero_##S(T* pDst, int len) { return ZeroN(pDst, len); }
QUORIN_MEMORY_ENTRIES(8u, Ipp8u)
QUORIN_MEMORY_ENTRIES(16s, Ipp16s)
QUORIN_MEMORY_ENTRIES(32f, Ipp32f)
QUORIN_MEMORY_ENTRIES(64f, Ipp64f)
QUORIN_MEMORY_ENTRIES(32s, Ipp32s)
QUORIN_MEMORY_ENTRIES(64s, Ipp64s)

#define QUORIN_SET_ENTRY(S, T) \
    IppStatus ippsSet_##S(T val, T* pDst, int len) { return SetN(val, pDst, len); }
QUORIN_SET_ENTRY(8u, Ipp8u)
QUORIN_SET_ENTRY(16s, Ipp16s)
QUORIN_SET_ENTRY(16sc, Ipp16sc)
QUORIN_SET_ENTRY(32s, Ipp32s)
QUORIN_SET_ENTRY(32sc, Ipp32sc)
QUORIN_SET_ENTRY(32f, Ipp32f)
QUORIN_SET_ENTRY(32fc, Ipp32fc)
QUORIN_SET_ENTRY(64s, Ipp64s)
QUORIN_SET_ENTRY(64sc, Ipp64sc)
QUORIN_SET_ENTRY(64f, Ipp64f)
QUORIN_SET_ENTRY(64fc, Ipp64fc)
