// portable: the signal primitives of the stand-in primitive library, under
// their published names without the "ipps" prefix, in namespace qsig. The
// library's exports are thin wrappers around these; tests call them directly.
#pragma once

#include "quorin/IppDefs.h"

namespace qsig {

// Status values of the real FFT beyond the common ones.
enum : int {
    ippStsMemAllocErr = -9,
    ippStsContextMatchErr = -13,
    ippStsFftOrderErr = -15,
    ippStsFftFlagErr = -16,
};

// Largest transform order the stand-in builds (2^26 values).
constexpr int FFTMaxOrder = 26;

// ---- real FFT, packed form Re0, Re1, Im1, ..., Re(N/2) ----
IppStatus FFTGetSize_R_32f(int order, int flag, int hint, int* specSize, int* specBufSize, int* bufSize);
IppStatus FFTGetSize_R_64f(int order, int flag, int hint, int* specSize, int* specBufSize, int* bufSize);
// *fftSpec receives the FFT set-up built inside specMem (specSize bytes, any alignment).
IppStatus FFTInit_R_32f(void** fftSpec, int order, int flag, int hint, Ipp8u* specMem, Ipp8u* specBuf);
IppStatus FFTInit_R_64f(void** fftSpec, int order, int flag, int hint, Ipp8u* specMem, Ipp8u* specBuf);
// A nil work buffer makes the transform allocate one for the call.
IppStatus FFTFwd_RToPack_32f(const Ipp32f* src, Ipp32f* dst, const void* fftSpec, Ipp8u* buf);
IppStatus FFTInv_PackToR_32f(const Ipp32f* src, Ipp32f* dst, const void* fftSpec, Ipp8u* buf);
// The instruction set a single-precision transform runs on: the best one
// available (what the entries above use), or one chosen, so that the paths can
// be compared. Every path gives the same results, bit for bit.
enum class FFTPath { Auto, SSE2, AVX };
bool FFTPathAvailable(FFTPath path);
// ippStsCpuNotSupportedErr when the path is not available here.
IppStatus FFTFwd_RToPack_32f_Path(const Ipp32f* src, Ipp32f* dst, const void* fftSpec, Ipp8u* buf, FFTPath path);
IppStatus FFTInv_PackToR_32f_Path(const Ipp32f* src, Ipp32f* dst, const void* fftSpec, Ipp8u* buf, FFTPath path);
IppStatus FFTFwd_RToPack_64f(const Ipp64f* src, Ipp64f* dst, const void* fftSpec, Ipp8u* buf);
IppStatus FFTInv_PackToR_64f(const Ipp64f* src, Ipp64f* dst, const void* fftSpec, Ipp8u* buf);

} // namespace qsig
