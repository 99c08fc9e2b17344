// portable: the primitive library's types and entry signatures, under the
// published names. Shared by the binding and by the stand-in library.
#pragma once

#include <cstdint>

using Ipp8u = std::uint8_t;
using Ipp8s = std::int8_t;
using Ipp16u = std::uint16_t;
using Ipp16s = std::int16_t;
using Ipp32u = std::uint32_t;
using Ipp32s = std::int32_t;
using Ipp64u = std::uint64_t;
using Ipp64s = std::int64_t;
using Ipp32f = float;
using Ipp64f = double;

// Complex values are plain aggregates with the real part first and no padding between the two
// halves, so an array of n of them has the memory layout of 2n interleaved scalars. Adding a
// member or swapping the order would break calls that exchange these arrays with the library.
struct Ipp16sc { Ipp16s re, im; };
struct Ipp32sc { Ipp32s re, im; };
struct Ipp64sc { Ipp64s re, im; };
// The Ipp32fc form is what the single-precision complex entries read and write. The value 3+4i is
// stored as the floats 3, 4, eight bytes in total, and a length given to those entries counts such
// pairs, not floats.
struct Ipp32fc { Ipp32f re, im; };
struct Ipp64fc { Ipp64f re, im; };

// Status codes: 0 is success, negative values are errors, positive ones warnings.
using IppStatus = int;
// The enum is unnamed and based on int, so its constants compare directly with an IppStatus.
// IppStatus itself is a bare int, so a call can also return a code that has no name here; test the
// sign rather than listing the known errors.
enum : int {
    ippStsNotSupportedModeErr = -9999,
    ippStsCpuNotSupportedErr = -9998,
    ippStsStepErr = -14,
    ippStsNullPtrErr = -8,
    ippStsSizeErr = -6,
    ippStsBadArgErr = -5,
    ippStsNoMemErr = -4,
    ippStsErr = -2,
    ippStsNoErr = 0,
    // A positive code, so a check written as status != ippStsNoErr would treat this as a failure,
    // while status < 0 lets it through as the warning it is.
    ippStsNoOperation = 1,
};

// Measured in pixels, not bytes and not channel values. A region of 100 by 50 keeps the same
// IppiSize for one, three or four channels; the channel count comes from the entry's name.
struct IppiSize { int width, height; };
// The last two members are an extent, not a far corner: x = 10 with width = 20 covers columns 10
// to 29. Code that holds left, top, right, bottom must subtract before filling this in.
struct IppiRect { int x, y, width, height; };
struct IppiPoint { int x, y; };

// Passed to the entries that can trade speed against accuracy, such as the FFT set-up,
// ippsTone_Direct and ippsSum_32f. Give the FFT size query and the matching init call the same
// hint, because the sizes are computed for that hint.
enum IppHintAlgorithm { ippAlgHintNone, ippAlgHintFast, ippAlgHintAccurate };
// Matters where a floating-point value becomes an integer. For 2.5, ippRndZero gives 2, ippRndNear
// gives 2 because ties go to the even neighbour, and ippRndFinancial gives 3 because ties go away
// from zero. The first three values count up from 0; 0x10 stands apart from them as its own bit.
enum IppRoundMode { ippRndZero, ippRndNear, ippRndFinancial, ippRndHintAccurate = 0x10 };
enum IppBool { ippFalse = 0, ippTrue = 1 };
// Picks the window used to taper the ideal filter response in the ippsFIRGen entries. The
// numbering runs from 0 for Bartlett to 4 for the rectangular window and goes to the library as
// is, so the order of the names must not change.
enum IppWinType { ippWinBartlett, ippWinBlackman, ippWinHamming, ippWinHann, ippWinRect };
// The axis names the line that is mirrored about. ippAxsHorizontal therefore swaps top and bottom
// rows, and ippAxsVertical swaps left and right columns, which is easy to read the wrong way
// round.
enum IppiAxis { ippAxsHorizontal, ippAxsVertical, ippAxsBoth, ippAxs45, ippAxs135 };
// Each value is the two dimensions of the name written as decimal digits: 3x3 is 33 and 1x5 is 15.
// The values are not consecutive, so they can't serve as a table index.
enum IppiMaskSize {
    ippMskSize1x3 = 13, ippMskSize1x5 = 15, ippMskSize3x1 = 31,
    ippMskSize3x3 = 33, ippMskSize5x1 = 51, ippMskSize5x5 = 55
};
// The six operators are numbered 0 to 5 and their premultiplied versions follow in the same order
// at 6 to 11, so adding 6 moves from one to the other: ippAlphaOver is 0 and ippAlphaOverPremul is
// 6. A new name inserted in the middle would shift the rest and select the wrong operator in the
// library.
enum IppiAlphaType {
    ippAlphaOver, ippAlphaIn, ippAlphaOut, ippAlphaATop, ippAlphaXor, ippAlphaPlus,
    ippAlphaOverPremul, ippAlphaInPremul, ippAlphaOutPremul, ippAlphaATopPremul,
    ippAlphaXorPremul, ippAlphaPlusPremul
};
// States where a filter gets pixels that lie outside the source region. ippBorderConst uses the
// borderValue argument, ippBorderRepl repeats the edge pixel, and ippBorderInMem reads real memory
// around the region, which the caller must then own. The values are explicit and skip 5, so don't
// renumber them.
enum IppiBorderType {
    ippBorderConst = 0, ippBorderRepl = 1, ippBorderWrap = 2, ippBorderMirror = 3,
    ippBorderMirrorR = 4, ippBorderInMem = 6
};
// Only the first two values are written out; the rest count up from them, giving ipp8u = 1, ipp16s
// = 7, ipp32f = 13 and ipp64fc = 20. Each complex type directly follows its real one. The order is
// part of the binary interface, so new names can't be slotted in.
enum IppDataType {
    ippUndef = -1, ipp1u = 0, ipp8u, ipp8uc, ipp8s, ipp8sc, ipp16u, ipp16uc, ipp16s, ipp16sc,
    ipp32u, ipp32uc, ipp32s, ipp32sc, ipp32f, ipp32fc, ipp64u, ipp64uc, ipp64s, ipp64sc, ipp64f, ipp64fc
};
// Interpolation modes of the resize and warp entries.
enum : int { IPPI_INTER_NN = 1, IPPI_INTER_LINEAR = 2, IPPI_INTER_CUBIC = 4, IPPI_INTER_SUPER = 8,
             // The modes are distinct powers of two and belong to an unnamed int enum, so they
             // pass straight into the plain int interpolation parameter. The compiler can't catch
             // an unrelated integer there. Use the same mode for a buffer-size query and for the
             // resize that uses the buffer, since wider kernels need more work space.
             IPPI_INTER_LANCZOS = 16 };
// FFT normalisation flags.
enum : int { IPP_FFT_DIV_FWD_BY_N = 1, IPP_FFT_DIV_INV_BY_N = 2, IPP_FFT_DIV_BY_SQRTN = 4, IPP_FFT_NODIV_BY_ANY = 8 };

// Filled in by the library and read through the const pointer that ippGetLibVersion returns. The
// member order and types must match the library's own layout, because the fields are read directly
// from its memory.
struct IppLibraryVersion {
    int major, minor, majorBuild, build;
    // Four bytes in total. If all four hold characters there is no room for a terminating zero, so
    // read it with a length limit and not as a C string.
    char targetCpu[4];
    // The three text members are pointers, so copying the struct copies addresses and not the
    // text. The strings remain the library's property and must not be freed by the caller.
    const char* Name;
    const char* Version;
    const char* BuildDate;
};

// Opaque states that the library allocates or lays out in caller memory.
struct IppsFFTSpec_R_32f;
// A separate type from the 32f spec although both are opaque, so passing a single-precision spec
// to a double-precision transform fails to compile instead of misreading the tables.
struct IppsFFTSpec_R_64f;
// Holds the taps together with the delay line, so it changes with each filtering call. It comes
// from ippsFIRInitAlloc_32f or ippsFIRMRInitAlloc_32f and must go back through ippsFIRFree_32f.
struct IppsFIRState_32f;
// The 64f in the name refers to the taps and the 32f to the samples, as the signatures show: taps
// arrive as Ipp64f while source, destination and delay line are Ipp32f. It has its own free entry,
// ippsFIRFree64f_32f.
struct IppsFIRState64f_32f;
// Unlike the FIR states, this one is built inside a buffer supplied by the caller, and so has no
// free entry. The buffer must stay alive and unmoved for as long as the state pointer is in use.
struct IppsIIRState64f_32f;

// LC_IPP_RET(name) and LC_IPP_PARAMS(name) give an entry's return type and
// parameter list; LC_IPP_ENTRIES(X) applies X to every name in binding order.
#define LC_IPP_RET_(r, p) r
// Takes a signature already split in two and keeps the second half, brackets included. The commas
// between an entry's parameters don't split it further, because they sit inside those brackets and
// the preprocessor sees one argument.
#define LC_IPP_PARAMS_(r, p) p
// The extra step that makes the split work. A macro called directly with LC_IPP_SIG_x would see
// one argument, since the comma appears only after expansion. Here args is expanded first, and
// then the text m (...) is scanned again as a new call, now with two arguments.
#define LC_IPP_APPLY_(m, args) m args
// Traced for ippFree: the paste gives LC_IPP_SIG_ippFree, which expands within its brackets to
// (void, (void* ptr)), and LC_IPP_RET_ then yields void. The name is pasted, so it must be written
// literally or come from a macro parameter such as the X of LC_IPP_ENTRIES. A name without a
// signature macro leaves an undeclared identifier and fails to compile.
#define LC_IPP_RET(n) LC_IPP_APPLY_(LC_IPP_RET_, (LC_IPP_SIG_##n))
// For ippFree this yields (void* ptr) with its brackets, so a declaration is LC_IPP_RET(n) n
// LC_IPP_PARAMS(n), and a function pointer type is LC_IPP_RET(n) (*) LC_IPP_PARAMS(n). Adding
// another pair of brackets around the result would be wrong.
#define LC_IPP_PARAMS(n) LC_IPP_APPLY_(LC_IPP_PARAMS_, (LC_IPP_SIG_##n))

// A signature is the return type, a comma, then the bracketed parameter list; the return type must
// not contain a comma of its own. This entry returns memory instead of a status, so failure shows
// as a null pointer. The length is an int count of bytes, which caps one block just under 2 GiB.
#define LC_IPP_SIG_ippMalloc void*, (int length)
// The partner of ippMalloc. Blocks from ippMalloc are aligned by the library and must be released
// here, not with free or delete, and memory from other allocators must not be passed in.
#define LC_IPP_SIG_ippFree void, (void* ptr)
// Makes results too small for a normal float become zero, which avoids the heavy slowdown of
// denormal arithmetic. The mode is kept in the processor's floating-point control register, which
// belongs to a thread, so setting it on one thread doesn't change others that are already running.
#define LC_IPP_SIG_ippSetFlushToZero IppStatus, (int value, unsigned int* pUMask)
// Treats denormal inputs as zero, whereas ippSetFlushToZero deals with results. Filters with
// decaying feedback usually want both. This setting is per thread too.
#define LC_IPP_SIG_ippSetDenormAreZeros IppStatus, (int value)
#define LC_IPP_SIG_ippSetNumThreads IppStatus, (int numThr)
// The count comes back through the pointer because the return value is already taken by the
// status. Check the status before using the number.
#define LC_IPP_SIG_ippGetNumThreads IppStatus, (int* pNumThr)
// The parameter list is written as (void) so that LC_IPP_PARAMS still has a bracketed list to
// return. This entry gives no status; the result points to data owned by the library and is not to
// be freed.
#define LC_IPP_SIG_ippGetLibVersion const IppLibraryVersion*, (void)
// pSrc is an array of ch_num channel pointers and len counts samples per channel, so pDst needs
// ch_num * len elements. Two channels a and b of length 3 give a0 b0 a1 b1 a2 b2, six values. C++
// doesn't convert Ipp16s** to const Ipp16s** by itself, so callers with writable channels need a
// cast or an array of const pointers.
#define LC_IPP_SIG_ippsInterleave_16s IppStatus, (const Ipp16s** pSrc, int ch_num, int len, Ipp16s* pDst)
#define LC_IPP_SIG_ippsInterleave_32f IppStatus, (const Ipp32f** pSrc, int ch_num, int len, Ipp32f* pDst)
// The reverse of ippsInterleave_16s. len is again the length of one channel, not of the packed
// source: for stereo with 6 packed values pass 3, and each pointer in pDst must have room for 3.
// Passing 6 would read and write past the ends.
#define LC_IPP_SIG_ippsDeinterleave_16s IppStatus, (const Ipp16s* pSrc, int ch_num, int len, Ipp16s** pDst)
#define LC_IPP_SIG_ippsDeinterleave_32f IppStatus, (const Ipp32f* pSrc, int ch_num, int len, Ipp32f** pDst)
// The suffix A11, A21 or A24 is the number of correct bits in the result. A float has a 24-bit
// significand, so A24 is close to full precision and A11 is the fast, coarse choice. The variants
// share one signature, so they can be swapped without touching the call.
#define LC_IPP_SIG_ippsLog10_32f_A11 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsLog10_32f_A21 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsLog10_32f_A24 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
// For double precision the levels are A26, A50 and A53, measured against a 53-bit significand. Not
// each function has each level here: this logarithm has A50 and A53 alone.
#define LC_IPP_SIG_ippsLog10_64f_A50 IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsLog10_64f_A53 IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, Ipp32s len)
// For source and destination ranges that don't overlap. Use ippsMove when they might, for example
// when shifting the contents of a buffer down in place.
#define LC_IPP_SIG_ippsCopy_8u IppStatus, (const Ipp8u* pSrc, Ipp8u* pDst, int len)
#define LC_IPP_SIG_ippsCopy_16s IppStatus, (const Ipp16s* pSrc, Ipp16s* pDst, int len)
#define LC_IPP_SIG_ippsCopy_32f IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, int len)
#define LC_IPP_SIG_ippsCopy_64f IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, int len)
#define LC_IPP_SIG_ippsCopy_32s IppStatus, (const Ipp32s* pSrc, Ipp32s* pDst, int len)
#define LC_IPP_SIG_ippsCopy_64s IppStatus, (const Ipp64s* pSrc, Ipp64s* pDst, int len)
// Gives the right result when the two ranges overlap, as memmove does. Moving elements 1 to 9 of a
// buffer to positions 0 to 8 is a typical case that ippsCopy must not be used for.
#define LC_IPP_SIG_ippsMove_8u IppStatus, (const Ipp8u* pSrc, Ipp8u* pDst, int len)
#define LC_IPP_SIG_ippsMove_16s IppStatus, (const Ipp16s* pSrc, Ipp16s* pDst, int len)
#define LC_IPP_SIG_ippsMove_32f IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, int len)
#define LC_IPP_SIG_ippsMove_64f IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, int len)
#define LC_IPP_SIG_ippsMove_32s IppStatus, (const Ipp32s* pSrc, Ipp32s* pDst, int len)
#define LC_IPP_SIG_ippsMove_64s IppStatus, (const Ipp64s* pSrc, Ipp64s* pDst, int len)
// len counts elements of the named type, not bytes. It is the same number for 8u, but ippsZero_16s
// with len = 10 clears 20 bytes and ippsZero_64f clears 80, so a byte count passed to the wider
// forms would overrun the buffer.
#define LC_IPP_SIG_ippsZero_8u IppStatus, (Ipp8u* pDst, int len)
#define LC_IPP_SIG_ippsZero_16s IppStatus, (Ipp16s* pDst, int len)
#define LC_IPP_SIG_ippsZero_32f IppStatus, (Ipp32f* pDst, int len)
#define LC_IPP_SIG_ippsZero_64f IppStatus, (Ipp64f* pDst, int len)
#define LC_IPP_SIG_ippsZero_32s IppStatus, (Ipp32s* pDst, int len)
#define LC_IPP_SIG_ippsZero_64s IppStatus, (Ipp64s* pDst, int len)
// The value comes first and the length last, which differs from the order of memset.
#define LC_IPP_SIG_ippsSet_8u IppStatus, (Ipp8u val, Ipp8u* pDst, int len)
#define LC_IPP_SIG_ippsSet_16s IppStatus, (Ipp16s val, Ipp16s* pDst, int len)
// The complex value is a struct passed by value, so both halves are set at once. len counts
// complex elements; len = 4 writes eight Ipp16s values.
#define LC_IPP_SIG_ippsSet_16sc IppStatus, (Ipp16sc val, Ipp16sc* pDst, int len)
#define LC_IPP_SIG_ippsSet_32s IppStatus, (Ipp32s val, Ipp32s* pDst, int len)
#define LC_IPP_SIG_ippsSet_32sc IppStatus, (Ipp32sc val, Ipp32sc* pDst, int len)
#define LC_IPP_SIG_ippsSet_32f IppStatus, (Ipp32f val, Ipp32f* pDst, int len)
#define LC_IPP_SIG_ippsSet_32fc IppStatus, (Ipp32fc val, Ipp32fc* pDst, int len)
#define LC_IPP_SIG_ippsSet_64s IppStatus, (Ipp64s val, Ipp64s* pDst, int len)
#define LC_IPP_SIG_ippsSet_64sc IppStatus, (Ipp64sc val, Ipp64sc* pDst, int len)
#define LC_IPP_SIG_ippsSet_64f IppStatus, (Ipp64f val, Ipp64f* pDst, int len)
#define LC_IPP_SIG_ippsSet_64fc IppStatus, (Ipp64fc val, Ipp64fc* pDst, int len)
// In conversion names the source type comes first and the destination second. Without Sfs there is
// no scaling: 32767 becomes 32767.0, not a value near 1.0. Use the _Sfs form or a later multiply
// to normalise audio samples.
#define LC_IPP_SIG_ippsConvert_16s32f IppStatus, (const Ipp16s* pSrc, Ipp32f* pDst, int len)
#define LC_IPP_SIG_ippsConvert_32s64f IppStatus, (const Ipp32s* pSrc, Ipp64f* pDst, int len)
#define LC_IPP_SIG_ippsConvert_32s32f IppStatus, (const Ipp32s* pSrc, Ipp32f* pDst, int len)
// Sfs means the value is multiplied by 2 to the power of minus scaleFactor, rounded, and then
// clamped to the destination range. With scaleFactor = 0 an input of 1000.0 becomes 255; with
// scaleFactor = 2 it becomes 250. A negative factor scales up.
#define LC_IPP_SIG_ippsConvert_32f8u_Sfs IppStatus, (const Ipp32f* pSrc, Ipp8u* pDst, int len, IppRoundMode rndMode, int scaleFactor)
#define LC_IPP_SIG_ippsConvert_32f16s_Sfs IppStatus, (const Ipp32f* pSrc, Ipp16s* pDst, int len, IppRoundMode rndMode, int scaleFactor)
#define LC_IPP_SIG_ippsConvert_64f32s_Sfs IppStatus, (const Ipp64f* pSrc, Ipp32s* pDst, int len, IppRoundMode rndMode, int scaleFactor)
#define LC_IPP_SIG_ippsConvert_32f32s_Sfs IppStatus, (const Ipp32f* pSrc, Ipp32s* pDst, int len, IppRoundMode rndMode, int scaleFactor)
#define LC_IPP_SIG_ippsConvert_32f64f IppStatus, (const Ipp32f* pSrc, Ipp64f* pDst, int len)
#define LC_IPP_SIG_ippsConvert_64f32f IppStatus, (const Ipp64f* pSrc, Ipp32f* pDst, int len)
// The destination is floating point, so there is a scale but no rounding mode. A scaleFactor of 15
// maps 16-bit samples to the range from -1 up to just below 1: 16384 / 32768 = 0.5.
#define LC_IPP_SIG_ippsConvert_16s32f_Sfs IppStatus, (const Ipp16s* pSrc, Ipp32f* pDst, int len, int scaleFactor)
#define LC_IPP_SIG_ippsConvert_16s64f_Sfs IppStatus, (const Ipp16s* pSrc, Ipp64f* pDst, int len, int scaleFactor)
#define LC_IPP_SIG_ippsConvert_32s32f_Sfs IppStatus, (const Ipp32s* pSrc, Ipp32f* pDst, int len, int scaleFactor)
#define LC_IPP_SIG_ippsConvert_32s64f_Sfs IppStatus, (const Ipp32s* pSrc, Ipp64f* pDst, int len, int scaleFactor)
// Narrows with a scale and clamps what still doesn't fit. A scaleFactor of 16 keeps the upper half
// of each sample, so 196608 becomes 3. With 0, the same input would clamp to 32767.
#define LC_IPP_SIG_ippsConvert_32s16s_Sfs IppStatus, (const Ipp32s* pSrc, Ipp16s* pDst, int len, int scaleFactor)
#define LC_IPP_SIG_ippsConvert_16s32s IppStatus, (const Ipp16s* pSrc, Ipp32s* pDst, int len)
// There is no 24-bit type, so samples are packed as three bytes each behind an Ipp8u pointer. len
// still counts samples: 100 samples read 300 bytes and write 400.
#define LC_IPP_SIG_ippsConvert_24s32s IppStatus, (const Ipp8u* pSrc, Ipp32s* pDst, int len)
// The destination needs 3 * len bytes. Results outside -8388608 to 8388607 are clamped to that
// range, so full-scale 32-bit samples need a scaleFactor of 8 to fit.
#define LC_IPP_SIG_ippsConvert_32s24s_Sfs IppStatus, (const Ipp32s* pSrc, Ipp8u* pDst, int len, int scaleFactor)
#define LC_IPP_SIG_ippsConvert_24s32f IppStatus, (const Ipp8u* pSrc, Ipp32f* pDst, int len)
// Unlike the other conversions here from floating point to integer, this one has no rounding-mode
// parameter, so it can't be called through code that assumes the common signature.
#define LC_IPP_SIG_ippsConvert_32f24s_Sfs IppStatus, (const Ipp32f* pSrc, Ipp8u* pDst, int len, int scaleFactor)
// The suffix _I means in place: one pointer is both input and output. 0x1234 becomes 0x3412, and
// running the call twice restores the data, so a buffer swapped twice by mistake looks untouched.
#define LC_IPP_SIG_ippsSwapBytes_16u_I IppStatus, (Ipp16u* pSrcDst, int len)
// Swaps the outer two bytes of each packed three-byte sample. The pointer is to bytes but len
// counts samples, so 10 samples touch 30 bytes.
#define LC_IPP_SIG_ippsSwapBytes_24u_I IppStatus, (Ipp8u* pSrcDst, int len)
#define LC_IPP_SIG_ippsSwapBytes_32u_I IppStatus, (Ipp32u* pSrcDst, int len)
#define LC_IPP_SIG_ippsSwapBytes_16u IppStatus, (const Ipp16u* pSrc, Ipp16u* pDst, int len)
#define LC_IPP_SIG_ippsSwapBytes_24u IppStatus, (const Ipp8u* pSrc, Ipp8u* pDst, int len)
#define LC_IPP_SIG_ippsSwapBytes_32u IppStatus, (const Ipp32u* pSrc, Ipp32u* pDst, int len)
// Elementwise over two sources of equal length. The three pointers carry no lengths of their own,
// so the shortest buffer sets the largest len that may be passed.
#define LC_IPP_SIG_ippsAdd_32f IppStatus, (const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len)
#define LC_IPP_SIG_ippsAdd_32f_I IppStatus, (const Ipp32f* pSrc, Ipp32f* pSrcDst, int len)
// The constant stands between source and destination here, but comes first in the in-place form
// ippsAddC_32f_I. Changing a call from one form to the other means reordering the arguments as
// well as dropping one.
#define LC_IPP_SIG_ippsAddC_32f IppStatus, (const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len)
#define LC_IPP_SIG_ippsAddC_32fc IppStatus, (const Ipp32fc* pSrc, Ipp32fc val, Ipp32fc* pDst, int len)
// The first source is subtracted from the second: pDst = pSrc2 - pSrc1. With 3 in pSrc1 and 10 in
// pSrc2 the result is 7. Passing the operands in reading order gives results with the wrong sign.
#define LC_IPP_SIG_ippsSub_32f IppStatus, (const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len)
// Computes pSrcDst = pSrcDst - pSrc, which agrees with the two-source form if pSrcDst is seen as
// its second operand.
#define LC_IPP_SIG_ippsSub_32f_I IppStatus, (const Ipp32f* pSrc, Ipp32f* pSrcDst, int len)
// The reversed form: val - pSrc, not pSrc - val. With val = 1 it turns a fade-in ramp into the
// matching fade-out, 0.25 becoming 0.75. To subtract a constant, use ippsAddC with the negated
// value.
#define LC_IPP_SIG_ippsSubCRev_32f IppStatus, (const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len)
#define LC_IPP_SIG_ippsMul_32f IppStatus, (const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len)
#define LC_IPP_SIG_ippsMul_32f_I IppStatus, (const Ipp32f* pSrc, Ipp32f* pSrcDst, int len)
#define LC_IPP_SIG_ippsMulC_32f IppStatus, (const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len)
#define LC_IPP_SIG_ippsAddC_32f_I IppStatus, (Ipp32f val, Ipp32f* pSrcDst, int len)
#define LC_IPP_SIG_ippsMulC_32f_I IppStatus, (Ipp32f val, Ipp32f* pSrcDst, int len)
// A full complex product, not a product of the parts: (1+2i) times (3+4i) gives -5+10i. Spectra in
// one of the packed real formats must not go through here; ippsMulPack handles the Pack layout.
#define LC_IPP_SIG_ippsMul_32fc_I IppStatus, (const Ipp32fc* pSrc, Ipp32fc* pSrcDst, int len)
#define LC_IPP_SIG_ippsMul_32fc IppStatus, (const Ipp32fc* pSrc1, const Ipp32fc* pSrc2, Ipp32fc* pDst, int len)
// Scales both halves of each complex element by one real factor, so it changes the magnitude and,
// for positive factors, leaves the phase alone. len counts elements: the real array has len values
// and the complex one 2 * len floats.
#define LC_IPP_SIG_ippsMul_32f32fc_I IppStatus, (const Ipp32f* pSrc, Ipp32fc* pSrcDst, int len)
#define LC_IPP_SIG_ippsMul_32f32fc IppStatus, (const Ipp32f* pSrc1, const Ipp32fc* pSrc2, Ipp32fc* pDst, int len)
#define LC_IPP_SIG_ippsAdd_64f_I IppStatus, (const Ipp64f* pSrc, Ipp64f* pSrcDst, int len)
#define LC_IPP_SIG_ippsAdd_64fc_I IppStatus, (const Ipp64fc* pSrc, Ipp64fc* pSrcDst, int len)
#define LC_IPP_SIG_ippsAdd_64f IppStatus, (const Ipp64f* pSrc1, const Ipp64f* pSrc2, Ipp64f* pDst, int len)
#define LC_IPP_SIG_ippsAdd_64fc IppStatus, (const Ipp64fc* pSrc1, const Ipp64fc* pSrc2, Ipp64fc* pDst, int len)
#define LC_IPP_SIG_ippsAddC_64f IppStatus, (const Ipp64f* pSrc, Ipp64f val, Ipp64f* pDst, int len)
#define LC_IPP_SIG_ippsAddC_64f_I IppStatus, (Ipp64f val, Ipp64f* pSrcDst, int len)
#define LC_IPP_SIG_ippsSub_64f IppStatus, (const Ipp64f* pSrc1, const Ipp64f* pSrc2, Ipp64f* pDst, int len)
#define LC_IPP_SIG_ippsSub_64f_I IppStatus, (const Ipp64f* pSrc, Ipp64f* pSrcDst, int len)
#define LC_IPP_SIG_ippsMul_64f IppStatus, (const Ipp64f* pSrc1, const Ipp64f* pSrc2, Ipp64f* pDst, int len)
#define LC_IPP_SIG_ippsMul_64fc IppStatus, (const Ipp64fc* pSrc1, const Ipp64fc* pSrc2, Ipp64fc* pDst, int len)
#define LC_IPP_SIG_ippsMul_64f_I IppStatus, (const Ipp64f* pSrc, Ipp64f* pSrcDst, int len)
#define LC_IPP_SIG_ippsMul_64fc_I IppStatus, (const Ipp64fc* pSrc, Ipp64fc* pSrcDst, int len)
#define LC_IPP_SIG_ippsMulC_64f_I IppStatus, (Ipp64f val, Ipp64f* pSrcDst, int len)
#define LC_IPP_SIG_ippsMulC_64fc_I IppStatus, (Ipp64fc val, Ipp64fc* pSrcDst, int len)
#define LC_IPP_SIG_ippsMulC_64f IppStatus, (const Ipp64f* pSrc, Ipp64f val, Ipp64f* pDst, int len)
#define LC_IPP_SIG_ippsMulC_64fc IppStatus, (const Ipp64fc* pSrc, Ipp64fc val, Ipp64fc* pDst, int len)
// Here the first source is the numerator: pDst = pSrc1 / pSrc2. That is the opposite role order
// from ippsSub, so the two can't be treated as one pattern.
#define LC_IPP_SIG_ippsDiv_32f_A11 IppStatus, (const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsDiv_32f_A21 IppStatus, (const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsDiv_32f_A24 IppStatus, (const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsDiv_64f_A53 IppStatus, (const Ipp64f* pSrc1, const Ipp64f* pSrc2, Ipp64f* pDst, Ipp32s len)
// Raises each element of pSrc1 to the matching exponent in pSrc2. A negative base with a
// fractional exponent has no real result, so such inputs must be dealt with beforehand.
#define LC_IPP_SIG_ippsPow_32f_A11 IppStatus, (const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsPow_32f_A21 IppStatus, (const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsPow_32f_A24 IppStatus, (const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, Ipp32s len)
// One exponent is applied to the whole vector and passed by value, where ippsPow takes an array.
// With ConstValue = 3, an input of 2 gives 8.
#define LC_IPP_SIG_ippsPowx_32f_A11 IppStatus, (const Ipp32f* pSrc1, const Ipp32f ConstValue, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsPowx_32f_A21 IppStatus, (const Ipp32f* pSrc1, const Ipp32f ConstValue, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsPowx_32f_A24 IppStatus, (const Ipp32f* pSrc1, const Ipp32f ConstValue, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsPowx_64f_A53 IppStatus, (const Ipp64f* pSrc1, const Ipp64f ConstValue, Ipp64f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsExp_32f_I IppStatus, (Ipp32f* pSrcDst, int len)
#define LC_IPP_SIG_ippsExp_32f_A11 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsExp_32f_A21 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsExp_32f_A24 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
// The wider result extends the usable range as well as the precision: exp(100) is about 2.7e43,
// which overflows a float but fits easily in a double.
#define LC_IPP_SIG_ippsExp_32f64f IppStatus, (const Ipp32f* pSrc, Ipp64f* pDst, int len)
#define LC_IPP_SIG_ippsExp_64f_A50 IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsExp_64f_A53 IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, Ipp32s len)
// Computes exp(x) - 1 in one step so that small inputs keep their digits. For x = 1e-10 a float
// exp(x) rounds to exactly 1, and subtracting 1 afterwards would leave 0 instead of 1e-10.
#define LC_IPP_SIG_ippsExpm1_32f_A11 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsExpm1_32f_A21 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsExpm1_32f_A24 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsLn_32f_I IppStatus, (Ipp32f* pSrcDst, int len)
#define LC_IPP_SIG_ippsLn_32f_A11 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsLn_32f_A21 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsLn_32f_A24 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
// Takes doubles and stores floats, so it can't run in place by passing the same buffer as two
// types; the element sizes differ. Inputs must be positive for a finite result.
#define LC_IPP_SIG_ippsLn_64f32f IppStatus, (const Ipp64f* pSrc, Ipp32f* pDst, int len)
#define LC_IPP_SIG_ippsLn_64f_A50 IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsLn_64f_A53 IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, Ipp32s len)
// Angles are in radians, here and in the sine and sine-cosine entries.
#define LC_IPP_SIG_ippsCos_32f_A11 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsCos_32f_A21 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsCos_32f_A24 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsCos_64f_A26 IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsCos_64f_A50 IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsCos_64f_A53 IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsSin_32f_A11 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsSin_32f_A21 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsSin_32f_A24 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsSin_64f_A26 IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsSin_64f_A50 IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsSin_64f_A53 IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, Ipp32s len)
// pDst1 receives the sine and pDst2 the cosine, so an input of 0 writes 0 to the first and 1 to
// the second. Both pointers have the same type, and the compiler won't notice if they are swapped.
#define LC_IPP_SIG_ippsSinCos_32f_A11 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst1, Ipp32f* pDst2, Ipp32s len)
#define LC_IPP_SIG_ippsSinCos_32f_A21 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst1, Ipp32f* pDst2, Ipp32s len)
#define LC_IPP_SIG_ippsSinCos_32f_A24 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst1, Ipp32f* pDst2, Ipp32s len)
#define LC_IPP_SIG_ippsSinCos_64f_A26 IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst1, Ipp64f* pDst2, Ipp32s len)
#define LC_IPP_SIG_ippsSinCos_64f_A50 IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst1, Ipp64f* pDst2, Ipp32s len)
#define LC_IPP_SIG_ippsSinCos_64f_A53 IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst1, Ipp64f* pDst2, Ipp32s len)
#define LC_IPP_SIG_ippsSqr_32f_I IppStatus, (Ipp32f* pSrcDst, int len)
#define LC_IPP_SIG_ippsSqr_64f_I IppStatus, (Ipp64f* pSrcDst, int len)
#define LC_IPP_SIG_ippsSqr_32f IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, int len)
#define LC_IPP_SIG_ippsSqr_64f IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, int len)
// Adds pSrc1 * pSrc2 to what pSrcDst already holds, so clear the accumulator before the first
// call. Starting from 10, sources 2 and 3 leave 16.
#define LC_IPP_SIG_ippsAddProduct_32f IppStatus, (const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pSrcDst, int len)
#define LC_IPP_SIG_ippsAddProduct_64f IppStatus, (const Ipp64f* pSrc1, const Ipp64f* pSrc2, Ipp64f* pSrcDst, int len)
// The product is complex and neither operand is conjugated. A correlation in the frequency domain
// needs one spectrum passed through ippsConj first.
#define LC_IPP_SIG_ippsAddProduct_32fc IppStatus, (const Ipp32fc* pSrc1, const Ipp32fc* pSrc2, Ipp32fc* pSrcDst, int len)
#define LC_IPP_SIG_ippsAddProduct_64fc IppStatus, (const Ipp64fc* pSrc1, const Ipp64fc* pSrc2, Ipp64fc* pSrcDst, int len)
// Mixes a scaled copy into the accumulator: pSrcDst + pSrc * val. This is the one-call form of
// applying a gain to a track and adding it to a bus.
#define LC_IPP_SIG_ippsAddProductC_32f IppStatus, (const Ipp32f* pSrc, const Ipp32f val, Ipp32f* pSrcDst, int len)
// Gives the angle of each complex value in radians, between minus pi and pi. Neighbouring results
// can jump by nearly two pi where the angle wraps, so differences between them need unwrapping.
#define LC_IPP_SIG_ippsPhase_32fc IppStatus, (const Ipp32fc* pSrc, Ipp32f* pDst, int len)
#define LC_IPP_SIG_ippsPhase_64fc IppStatus, (const Ipp64fc* pSrc, Ipp64f* pDst, int len)
// Takes a square root, so 3+4i gives 5.
#define LC_IPP_SIG_ippsMagnitude_32fc IppStatus, (const Ipp32fc* pSrc, Ipp32f* pDst, int len)
#define LC_IPP_SIG_ippsMagnitude_64fc IppStatus, (const Ipp64fc* pSrc, Ipp64f* pDst, int len)
// Gives the squared magnitude, so 3+4i gives 25 where ippsMagnitude gives 5. When converted to
// decibels this needs a factor of 10, not 20.
#define LC_IPP_SIG_ippsPowerSpectr_32fc IppStatus, (const Ipp32fc* pSrc, Ipp32f* pDst, int len)
#define LC_IPP_SIG_ippsPowerSpectr_64fc IppStatus, (const Ipp64fc* pSrc, Ipp64f* pDst, int len)
// In these reducing entries the length comes before the output, since the output is a single value
// and not an array of len. An empty range has no maximum, so the caller must handle length 0
// itself.
#define LC_IPP_SIG_ippsMax_32f IppStatus, (const Ipp32f* pSrc, int len, Ipp32f* pMax)
#define LC_IPP_SIG_ippsMax_64f IppStatus, (const Ipp64f* pSrc, int len, Ipp64f* pMax)
#define LC_IPP_SIG_ippsMax_16s IppStatus, (const Ipp16s* pSrc, int len, Ipp16s* pMax)
#define LC_IPP_SIG_ippsMax_32s IppStatus, (const Ipp32s* pSrc, int len, Ipp32s* pMax)
#define LC_IPP_SIG_ippsMin_32f IppStatus, (const Ipp32f* pSrc, int len, Ipp32f* pMin)
#define LC_IPP_SIG_ippsMin_64f IppStatus, (const Ipp64f* pSrc, int len, Ipp64f* pMin)
#define LC_IPP_SIG_ippsMin_16s IppStatus, (const Ipp16s* pSrc, int len, Ipp16s* pMin)
#define LC_IPP_SIG_ippsMin_32s IppStatus, (const Ipp32s* pSrc, int len, Ipp32s* pMin)
// Finds both extremes in one pass over the data. The minimum is stored first; as with ippsSinCos,
// the two output pointers share a type and can be swapped unnoticed.
#define LC_IPP_SIG_ippsMinMax_64f IppStatus, (const Ipp64f* pSrc, int len, Ipp64f* pMin, Ipp64f* pMax)
#define LC_IPP_SIG_ippsMinMax_32f IppStatus, (const Ipp32f* pSrc, int len, Ipp32f* pMin, Ipp32f* pMax)
#define LC_IPP_SIG_ippsMinMax_32s IppStatus, (const Ipp32s* pSrc, int len, Ipp32s* pMin, Ipp32s* pMax)
#define LC_IPP_SIG_ippsMinMax_32u IppStatus, (const Ipp32u* pSrc, int len, Ipp32u* pMin, Ipp32u* pMax)
#define LC_IPP_SIG_ippsMinMax_16s IppStatus, (const Ipp16s* pSrc, int len, Ipp16s* pMin, Ipp16s* pMax)
#define LC_IPP_SIG_ippsMinMax_16u IppStatus, (const Ipp16u* pSrc, int len, Ipp16u* pMin, Ipp16u* pMax)
#define LC_IPP_SIG_ippsMinMax_8u IppStatus, (const Ipp8u* pSrc, int len, Ipp8u* pMin, Ipp8u* pMax)
// The result has the type of the input. The input -32768 has magnitude 32768, one more than an
// Ipp16s can hold, so don't rely on an exact answer for that single value.
#define LC_IPP_SIG_ippsMaxAbs_16s IppStatus, (const Ipp16s* pSrc, int len, Ipp16s* pMaxAbs)
#define LC_IPP_SIG_ippsMaxAbs_32s IppStatus, (const Ipp32s* pSrc, int len, Ipp32s* pMaxAbs)
#define LC_IPP_SIG_ippsMinAbs_16s IppStatus, (const Ipp16s* pSrc, int len, Ipp16s* pMinAbs)
#define LC_IPP_SIG_ippsMinAbs_32s IppStatus, (const Ipp32s* pSrc, int len, Ipp32s* pMinAbs)
// The float version takes a hint because a long running sum in single precision loses low digits;
// the accurate hint spends more time to keep them. ippsSum_64f has no such parameter, so the two
// signatures differ.
#define LC_IPP_SIG_ippsSum_32f IppStatus, (const Ipp32f* pSrc, int len, Ipp32f* pSum, IppHintAlgorithm hint)
#define LC_IPP_SIG_ippsSum_64f IppStatus, (const Ipp64f* pSrc, int len, Ipp64f* pSum)
#define LC_IPP_SIG_ippsAbs_32f IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, int len)
#define LC_IPP_SIG_ippsAbs_64f IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, int len)
#define LC_IPP_SIG_ippsAbs_32f_I IppStatus, (Ipp32f* pSrcDst, int len)
#define LC_IPP_SIG_ippsAbs_64f_I IppStatus, (Ipp64f* pSrcDst, int len)
// Multiplies two real-signal spectra in Pack layout. The zero-frequency bin, and the half-rate bin
// of an even length, are single real numbers and multiply as such; the values between are real and
// imaginary pairs and multiply as complex numbers. An ordinary elementwise multiply would be wrong
// for those pairs.
#define LC_IPP_SIG_ippsMulPack_32f_I IppStatus, (const Ipp32f* pSrc, Ipp32f* pSrcDst, int len)
#define LC_IPP_SIG_ippsMulPack_64f_I IppStatus, (const Ipp64f* pSrc, Ipp64f* pSrcDst, int len)
#define LC_IPP_SIG_ippsMulPack_32f IppStatus, (const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len)
#define LC_IPP_SIG_ippsMulPack_64f IppStatus, (const Ipp64f* pSrc1, const Ipp64f* pSrc2, Ipp64f* pDst, int len)
#define LC_IPP_SIG_ippsSqrt_32f_I IppStatus, (Ipp32f* pSrcDst, int len)
#define LC_IPP_SIG_ippsSqrt_64f_I IppStatus, (Ipp64f* pSrcDst, int len)
#define LC_IPP_SIG_ippsSqrt_32f IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, int len)
#define LC_IPP_SIG_ippsSqrt_64f IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, int len)
#define LC_IPP_SIG_ippsSqrt_32f_A11 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsSqrt_32f_A21 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsSqrt_32f_A24 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsSqrt_64f_A50 IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsSqrt_64f_A53 IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, Ipp32s len)
// Defined for negative inputs too: -8 gives -2. A power of one third through ippsPowx would have
// no real result there.
#define LC_IPP_SIG_ippsCbrt_32f_A11 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsCbrt_32f_A21 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsCbrt_32f_A24 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsReal_64fc IppStatus, (const Ipp64fc* pSrc, Ipp64f* pDstRe, int len)
#define LC_IPP_SIG_ippsReal_32fc IppStatus, (const Ipp32fc* pSrc, Ipp32f* pDstRe, int len)
#define LC_IPP_SIG_ippsImag_64fc IppStatus, (const Ipp64fc* pSrc, Ipp64f* pDstIm, int len)
#define LC_IPP_SIG_ippsImag_32fc IppStatus, (const Ipp32fc* pSrc, Ipp32f* pDstIm, int len)
// Splits interleaved pairs into two separate arrays of len values each. ippsRealToCplx is the
// inverse, so the pair together round-trips the data.
#define LC_IPP_SIG_ippsCplxToReal_64fc IppStatus, (const Ipp64fc* pSrc, Ipp64f* pDstRe, Ipp64f* pDstIm, int len)
#define LC_IPP_SIG_ippsCplxToReal_32fc IppStatus, (const Ipp32fc* pSrc, Ipp32f* pDstRe, Ipp32f* pDstIm, int len)
#define LC_IPP_SIG_ippsCplxToReal_16sc IppStatus, (const Ipp16sc* pSrc, Ipp16s* pDstRe, Ipp16s* pDstIm, int len)
#define LC_IPP_SIG_ippsRealToCplx_64f IppStatus, (const Ipp64f* pSrcRe, const Ipp64f* pSrcIm, Ipp64fc* pDst, int len)
#define LC_IPP_SIG_ippsRealToCplx_32f IppStatus, (const Ipp32f* pSrcRe, const Ipp32f* pSrcIm, Ipp32fc* pDst, int len)
#define LC_IPP_SIG_ippsRealToCplx_16s IppStatus, (const Ipp16s* pSrcRe, const Ipp16s* pSrcIm, Ipp16sc* pDst, int len)
// Builds the transform tables inside pSpec and returns the spec pointer through ppFFTSpec. order
// is the base-2 logarithm of the length, so 10 means 1024 points, not 10. pSpec must outlive the
// spec; pSpecBuffer is scratch space for this call alone. Take the sizes from ippsFFTGetSize_R_32f
// with the same order, flag and hint.
#define LC_IPP_SIG_ippsFFTInit_R_32f IppStatus, (IppsFFTSpec_R_32f** ppFFTSpec, int order, int flag, IppHintAlgorithm hint, Ipp8u* pSpec, Ipp8u* pSpecBuffer)
#define LC_IPP_SIG_ippsFFTInit_R_64f IppStatus, (IppsFFTSpec_R_64f** ppFFTSpec, int order, int flag, IppHintAlgorithm hint, Ipp8u* pSpec, Ipp8u* pSpecBuffer)
// Perm layout puts the two purely real bins first: R0, R(N/2), then R1, I1, R2, I2 and so on. It
// fills exactly N values, the same space as the signal.
#define LC_IPP_SIG_ippsFFTFwd_RToPerm_32f IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer)
// Pack layout also fills N values but keeps frequency order: R0, R1, I1, R2, I2 and so on, ending
// with R(N/2). The pairs start at an odd index, so the array can't simply be viewed as complex
// numbers.
#define LC_IPP_SIG_ippsFFTFwd_RToPack_32f IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer)
// CCS layout stores N/2 + 1 complete complex bins, with zero imaginary parts in the first and
// last. It therefore needs N + 2 floats: 1026 for order 10. A destination sized for N would be
// overrun by two values.
#define LC_IPP_SIG_ippsFFTFwd_RToCCS_32f IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer)
// The inverse must be the one that matches the layout the data is in. The three inverse entries
// take identical arguments, so using the wrong one compiles and produces a wrong signal without an
// error.
#define LC_IPP_SIG_ippsFFTInv_PermToR_32f IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer)
#define LC_IPP_SIG_ippsFFTInv_PackToR_32f IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer)
#define LC_IPP_SIG_ippsFFTInv_CCSToR_32f IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer)
#define LC_IPP_SIG_ippsFFTFwd_RToPerm_32f_I IppStatus, (Ipp32f* pSrcDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer)
#define LC_IPP_SIG_ippsFFTFwd_RToPack_32f_I IppStatus, (Ipp32f* pSrcDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer)
// In place, the one buffer must have the N + 2 values of the CCS result even though the input
// signal fills just N of them.
#define LC_IPP_SIG_ippsFFTFwd_RToCCS_32f_I IppStatus, (Ipp32f* pSrcDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer)
#define LC_IPP_SIG_ippsFFTInv_PermToR_32f_I IppStatus, (Ipp32f* pSrcDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer)
#define LC_IPP_SIG_ippsFFTInv_PackToR_32f_I IppStatus, (Ipp32f* pSrcDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer)
#define LC_IPP_SIG_ippsFFTInv_CCSToR_32f_I IppStatus, (Ipp32f* pSrcDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer)
// Same layouts and rules as the 32f transforms, with a spec from ippsFFTInit_R_64f. The spec is
// const here and can be shared, but pBuffer is work space that is written during the call, so
// concurrent transforms need one buffer each.
#define LC_IPP_SIG_ippsFFTFwd_RToPerm_64f IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, const IppsFFTSpec_R_64f* pFFTSpec, Ipp8u* pBuffer)
#define LC_IPP_SIG_ippsFFTFwd_RToPack_64f IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, const IppsFFTSpec_R_64f* pFFTSpec, Ipp8u* pBuffer)
#define LC_IPP_SIG_ippsFFTFwd_RToCCS_64f IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, const IppsFFTSpec_R_64f* pFFTSpec, Ipp8u* pBuffer)
#define LC_IPP_SIG_ippsFFTInv_PermToR_64f IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, const IppsFFTSpec_R_64f* pFFTSpec, Ipp8u* pBuffer)
#define LC_IPP_SIG_ippsFFTInv_PackToR_64f IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, const IppsFFTSpec_R_64f* pFFTSpec, Ipp8u* pBuffer)
#define LC_IPP_SIG_ippsFFTInv_CCSToR_64f IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, const IppsFFTSpec_R_64f* pFFTSpec, Ipp8u* pBuffer)
#define LC_IPP_SIG_ippsFFTFwd_RToPerm_64f_I IppStatus, (Ipp64f* pSrcDst, const IppsFFTSpec_R_64f* pFFTSpec, Ipp8u* pBuffer)
#define LC_IPP_SIG_ippsFFTFwd_RToPack_64f_I IppStatus, (Ipp64f* pSrcDst, const IppsFFTSpec_R_64f* pFFTSpec, Ipp8u* pBuffer)
#define LC_IPP_SIG_ippsFFTFwd_RToCCS_64f_I IppStatus, (Ipp64f* pSrcDst, const IppsFFTSpec_R_64f* pFFTSpec, Ipp8u* pBuffer)
#define LC_IPP_SIG_ippsFFTInv_PermToR_64f_I IppStatus, (Ipp64f* pSrcDst, const IppsFFTSpec_R_64f* pFFTSpec, Ipp8u* pBuffer)
#define LC_IPP_SIG_ippsFFTInv_PackToR_64f_I IppStatus, (Ipp64f* pSrcDst, const IppsFFTSpec_R_64f* pFFTSpec, Ipp8u* pBuffer)
#define LC_IPP_SIG_ippsFFTInv_CCSToR_64f_I IppStatus, (Ipp64f* pSrcDst, const IppsFFTSpec_R_64f* pFFTSpec, Ipp8u* pBuffer)
// The first call in setting up a transform. It returns three byte counts: for the spec itself, for
// scratch used during init, and for the work buffer of each transform. The scratch can be released
// after init, while the other two are needed as long as transforms run.
#define LC_IPP_SIG_ippsFFTGetSize_R_32f IppStatus, (int order, int flag, IppHintAlgorithm hint, int* pSpecSize, int* pSpecBufferSize, int* pBufferSize)
#define LC_IPP_SIG_ippsFFTGetSize_R_64f IppStatus, (int order, int flag, IppHintAlgorithm hint, int* pSpecSize, int* pSpecBufferSize, int* pBufferSize)
#define LC_IPP_SIG_ippsConj_64fc_I IppStatus, (Ipp64fc* pSrcDst, int len)
#define LC_IPP_SIG_ippsConj_32fc_I IppStatus, (Ipp32fc* pSrcDst, int len)
#define LC_IPP_SIG_ippsConj_64fc IppStatus, (const Ipp64fc* pSrc, Ipp64fc* pDst, int len)
#define LC_IPP_SIG_ippsConj_32fc IppStatus, (const Ipp32fc* pSrc, Ipp32fc* pDst, int len)
// Conjugates and reverses the order in one step, so the last source element becomes the first
// result. This yields the negative-frequency half of a real signal's spectrum from the positive
// half.
#define LC_IPP_SIG_ippsConjFlip_64fc IppStatus, (const Ipp64fc* pSrc, Ipp64fc* pDst, int len)
#define LC_IPP_SIG_ippsConjFlip_32fc IppStatus, (const Ipp32fc* pSrc, Ipp32fc* pDst, int len)
// Expands the half spectrum of a real signal to the full one, using the fact that bin N - k is the
// conjugate of bin k. lenDst is the full length in complex values. For lenDst = 8 the input fills
// bins 0 to 4 and the call adds bins 5 to 7 from bins 3 to 1, so the buffer must already have room
// for 8.
#define LC_IPP_SIG_ippsConjCcs_64fc_I IppStatus, (Ipp64fc* pSrcDst, int lenDst)
#define LC_IPP_SIG_ippsConjCcs_32fc_I IppStatus, (Ipp32fc* pSrcDst, int lenDst)
// The source is declared as plain reals and the destination as complex values. For lenDst = 8 it
// reads 10 reals and writes 8 complex values.
#define LC_IPP_SIG_ippsConjCcs_64fc IppStatus, (const Ipp64f* pSrc, Ipp64fc* pDst, int lenDst)
#define LC_IPP_SIG_ippsConjCcs_32fc IppStatus, (const Ipp32f* pSrc, Ipp32fc* pDst, int lenDst)
// Same expansion for data in Pack layout. The input fills lenDst reals, half the size of the
// lenDst complex values that replace it.
#define LC_IPP_SIG_ippsConjPack_64fc_I IppStatus, (Ipp64fc* pSrcDst, int lenDst)
#define LC_IPP_SIG_ippsConjPack_32fc_I IppStatus, (Ipp32fc* pSrcDst, int lenDst)
#define LC_IPP_SIG_ippsConjPack_64fc IppStatus, (const Ipp64f* pSrc, Ipp64fc* pDst, int lenDst)
#define LC_IPP_SIG_ippsConjPack_32fc IppStatus, (const Ipp32f* pSrc, Ipp32fc* pDst, int lenDst)
// Same expansion for Perm layout. Choose among the Ccs, Pack and Perm forms by the forward
// transform that made the data, as nothing in the arguments reveals the layout.
#define LC_IPP_SIG_ippsConjPerm_64fc_I IppStatus, (Ipp64fc* pSrcDst, int lenDst)
#define LC_IPP_SIG_ippsConjPerm_32fc_I IppStatus, (Ipp32fc* pSrcDst, int lenDst)
#define LC_IPP_SIG_ippsConjPerm_64fc IppStatus, (const Ipp64f* pSrc, Ipp64fc* pDst, int lenDst)
#define LC_IPP_SIG_ippsConjPerm_32fc IppStatus, (const Ipp32f* pSrc, Ipp32fc* pDst, int lenDst)
// Writes a cosine of amplitude magn. rFreq is the frequency divided by the sample rate: 0.25 with
// phase 0 gives magn, 0, -magn, 0. pPhase is read as the start phase and updated to the phase that
// follows the block, so keeping the variable between calls joins blocks without a click.
#define LC_IPP_SIG_ippsTone_Direct_32f IppStatus, (Ipp32f* pDst, int len, Ipp32f magn, Ipp32f rFreq, Ipp32f* pPhase, IppHintAlgorithm hint)
#define LC_IPP_SIG_ippsTone_Direct_32fc IppStatus, (Ipp32fc* pDst, int len, Ipp32f magn, Ipp32f rFreq, Ipp32f* pPhase, IppHintAlgorithm hint)
#define LC_IPP_SIG_ippsTone_Direct_64f IppStatus, (Ipp64f* pDst, int len, Ipp64f magn, Ipp64f rFreq, Ipp64f* pPhase, IppHintAlgorithm hint)
// The full convolution has src1Len + src2Len - 1 results: 100 samples with a 16-tap kernel write
// 115. The destination length is not a parameter, so the caller must size the buffer by this rule.
#define LC_IPP_SIG_ippsConv_32f IppStatus, (const Ipp32f* pSrc1, int src1Len, const Ipp32f* pSrc2, int src2Len, Ipp32f* pDst)
#define LC_IPP_SIG_ippsConv_64f IppStatus, (const Ipp64f* pSrc1, int src1Len, const Ipp64f* pSrc2, int src2Len, Ipp64f* pDst)
// The seed is read and then updated, so consecutive calls continue one sequence. Resetting it
// before each block would repeat the same noise, while a fixed start value makes a run
// reproducible. Threads should have seeds of their own.
#define LC_IPP_SIG_ippsRandUniform_Direct_32f IppStatus, (Ipp32f* pDst, int len, Ipp32f low, Ipp32f high, unsigned int* pSeed)
#define LC_IPP_SIG_ippsRandUniform_Direct_64f IppStatus, (Ipp64f* pDst, int len, Ipp64f low, Ipp64f high, unsigned int* pSeed)
#define LC_IPP_SIG_ippsRandGauss_Direct_32f IppStatus, (Ipp32f* pDst, int len, Ipp32f mean, Ipp32f stdev, unsigned int* pSeed)
#define LC_IPP_SIG_ippsRandGauss_Direct_64f IppStatus, (Ipp64f* pDst, int len, Ipp64f mean, Ipp64f stdev, unsigned int* pSeed)
// Fills a ramp, offset + slope * n: offset 10 with slope 2 gives 10, 12, 14. Here offset and slope
// are doubles although the output is 32-bit integer, so a fractional slope is possible.
#define LC_IPP_SIG_ippsVectorSlope_32s IppStatus, (Ipp32s* pDst, int len, Ipp64f offset, Ipp64f slope)
#define LC_IPP_SIG_ippsVectorSlope_32f IppStatus, (Ipp32f* pDst, int len, Ipp32f offset, Ipp32f slope)
#define LC_IPP_SIG_ippsVectorSlope_64f IppStatus, (Ipp64f* pDst, int len, Ipp64f offset, Ipp64f slope)
// Sets a floor: elements below level are raised to level, and the others are copied unchanged.
// Often used before a logarithm to keep zero out of it.
#define LC_IPP_SIG_ippsThreshold_LT_32f IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, int len, Ipp32f level)
#define LC_IPP_SIG_ippsThreshold_LT_32f_I IppStatus, (Ipp32f* pSrcDst, int len, Ipp32f level)
#define LC_IPP_SIG_ippsThreshold_LT_64f_I IppStatus, (Ipp64f* pSrcDst, int len, Ipp64f level)
#define LC_IPP_SIG_ippsThreshold_LT_32s IppStatus, (const Ipp32s* pSrc, Ipp32s* pDst, int len, Ipp32s level)
#define LC_IPP_SIG_ippsThreshold_LT_32s_I IppStatus, (Ipp32s* pSrcDst, int len, Ipp32s level)
// Compares the magnitude and keeps the sign. With level 0.1, an input of -0.05 becomes -0.1, where
// ippsThreshold_LT would have turned it into +0.1.
#define LC_IPP_SIG_ippsThreshold_LTAbs_32f IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, int len, Ipp32f level)
#define LC_IPP_SIG_ippsThreshold_LTAbs_32f_I IppStatus, (Ipp32f* pSrcDst, int len, Ipp32f level)
// Elements below level are replaced by value, which need not equal level. With level 0.01 and
// value 0, small positive samples are cut to silence; negative samples are below level as well and
// are replaced too.
#define LC_IPP_SIG_ippsThreshold_LTVal_32f_I IppStatus, (Ipp32f* pSrcDst, int len, Ipp32f level, Ipp32f value)
#define LC_IPP_SIG_ippsThreshold_LTVal_64f_I IppStatus, (Ipp64f* pSrcDst, int len, Ipp64f level, Ipp64f value)
#define LC_IPP_SIG_ippsThreshold_LTVal_32f IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, int len, Ipp32f level, Ipp32f value)
#define LC_IPP_SIG_ippsThreshold_LTVal_64f IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, int len, Ipp64f level, Ipp64f value)
// The upper counterpart of ippsThreshold_LT: elements above level are lowered to it. Using one
// after the other clamps a signal to a range.
#define LC_IPP_SIG_ippsThreshold_GT_32f IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, int len, Ipp32f level)
#define LC_IPP_SIG_ippsThreshold_GT_32f_I IppStatus, (Ipp32f* pSrcDst, int len, Ipp32f level)
#define LC_IPP_SIG_ippsThreshold_GT_32s IppStatus, (const Ipp32s* pSrc, Ipp32s* pDst, int len, Ipp32s level)
#define LC_IPP_SIG_ippsThreshold_GT_32s_I IppStatus, (Ipp32s* pSrcDst, int len, Ipp32s level)
#define LC_IPP_SIG_ippsThreshold_GT_64f_I IppStatus, (Ipp64f* pSrcDst, int len, Ipp64f level)
// Limits the magnitude and keeps the sign, so one call clips symmetrically: with level 1, -3
// becomes -1 and 3 becomes 1.
#define LC_IPP_SIG_ippsThreshold_GTAbs_32f IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, int len, Ipp32f level)
#define LC_IPP_SIG_ippsThreshold_GTAbs_32f_I IppStatus, (Ipp32f* pSrcDst, int len, Ipp32f level)
#define LC_IPP_SIG_ippsThreshold_GTVal_32f_I IppStatus, (Ipp32f* pSrcDst, int len, Ipp32f level, Ipp32f value)
#define LC_IPP_SIG_ippsThreshold_GTVal_32f IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, int len, Ipp32f level, Ipp32f value)
// Handles both ends in one pass. With levelLT = valueLT = -1 and levelGT = valueGT = 1 it is a
// clamp to -1 to 1. levelLT must not exceed levelGT, since an element could otherwise meet both
// conditions. Four neighbouring arguments share one type, so mind their order: level then value,
// low then high.
#define LC_IPP_SIG_ippsThreshold_LTValGTVal_32f IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, int len, Ipp32f levelLT, Ipp32f valueLT, Ipp32f levelGT, Ipp32f valueGT)
#define LC_IPP_SIG_ippsThreshold_LTValGTVal_32f_I IppStatus, (Ipp32f* pSrcDst, int len, Ipp32f levelLT, Ipp32f valueLT, Ipp32f levelGT, Ipp32f valueGT)
#define LC_IPP_SIG_ippsThreshold_LTValGTVal_32s IppStatus, (const Ipp32s* pSrc, Ipp32s* pDst, int len, Ipp32s levelLT, Ipp32s valueLT, Ipp32s levelGT, Ipp32s valueGT)
#define LC_IPP_SIG_ippsThreshold_LTValGTVal_32s_I IppStatus, (Ipp32s* pSrcDst, int len, Ipp32s levelLT, Ipp32s valueLT, Ipp32s levelGT, Ipp32s valueGT)
#define LC_IPP_SIG_ippsArctan_32f_I IppStatus, (Ipp32f* pSrcDst, int len)
#define LC_IPP_SIG_ippsAtan_32f_A11 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsAtan_32f_A21 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsAtan_32f_A24 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsAtan_64f_A53 IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, Ipp32s len)
// pSrc1 holds y and pSrc2 holds x. Both signs are used to find the quadrant: y = 1 and x = -1 give
// about 2.356, while a plain arctangent of the quotient would give -0.785.
#define LC_IPP_SIG_ippsAtan2_32f_A11 IppStatus, (const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsAtan2_32f_A21 IppStatus, (const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsAtan2_32f_A24 IppStatus, (const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsAtan2_64f_A53 IppStatus, (const Ipp64f* pSrc1, const Ipp64f* pSrc2, Ipp64f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsTanh_32f_A11 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsTanh_32f_A21 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsTanh_32f_A24 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsFlip_32f IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, int len)
#define LC_IPP_SIG_ippsFlip_32f_I IppStatus, (Ipp32f* pSrcDst, int len)
#define LC_IPP_SIG_ippsFlip_32fc_I IppStatus, (Ipp32fc* pSrcDst, int len)
// Allocates the state and returns it through ppState. pDlyLine supplies the tapsLen samples that
// precede the first input, which lets a filter start as if a stream were already running.
#define LC_IPP_SIG_ippsFIRInitAlloc_32f IppStatus, (IppsFIRState_32f** ppState, const Ipp32f* pTaps, int tapsLen, const Ipp32f* pDlyLine)
// The multi-rate form: it inserts zeros by upFactor, filters, and keeps one in downFactor. Each
// iteration then reads downFactor samples and writes upFactor, so buffers are sized from numIters
// times those factors. With up 2 and down 3, 10 iterations read 30 samples and write 20.
#define LC_IPP_SIG_ippsFIRMRInitAlloc_32f IppStatus, (IppsFIRState_32f** ppState, const Ipp32f* pTaps, int tapsLen, int upFactor, int upPhase, int downFactor, int downPhase, const Ipp32f* pDlyLine)
#define LC_IPP_SIG_ippsFIRInitAlloc64f_32f IppStatus, (IppsFIRState64f_32f** ppState, const Ipp64f* pTaps, int tapsLen, const Ipp32f* pDlyLine)
#define LC_IPP_SIG_ippsFIRMRInitAlloc64f_32f IppStatus, (IppsFIRState64f_32f** ppState, const Ipp64f* pTaps, int tapsLen, int upFactor, int upPhase, int downFactor, int downPhase, const Ipp32f* pDlyLine)
#define LC_IPP_SIG_ippsFIRFree_32f IppStatus, (IppsFIRState_32f* pState)
#define LC_IPP_SIG_ippsFIRFree64f_32f IppStatus, (IppsFIRState64f_32f* pState)
// The state is not const because the delay line moves on with the data. Blocks of one stream must
// go through in order, and two streams or threads must not share a state. For a single-rate filter
// numIters is the number of samples.
#define LC_IPP_SIG_ippsFIR_32f IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, int numIters, IppsFIRState_32f* pState)
#define LC_IPP_SIG_ippsFIR64f_32f IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, int numIters, IppsFIRState64f_32f* pState)
#define LC_IPP_SIG_ippsFIR_32f_I IppStatus, (Ipp32f* pSrcDst, int numIters, IppsFIRState_32f* pState)
#define LC_IPP_SIG_ippsFIR64f_32f_I IppStatus, (Ipp32f* pSrcDst, int numIters, IppsFIRState64f_32f* pState)
// Replaces the remembered past samples without rebuilding the filter, which is what a seek or a
// switch to another stream needs. Otherwise the tail of the old signal leaks into the first
// outputs of the new one.
#define LC_IPP_SIG_ippsFIRSetDlyLine_32f IppStatus, (IppsFIRState_32f* pState, const Ipp32f* pDlyLine)
#define LC_IPP_SIG_ippsFIRSetDlyLine64f_32f IppStatus, (IppsFIRState64f_32f* pState, const Ipp32f* pDlyLine)
// There is no length argument, so the new array must have as many taps as the state was created
// with; a shorter one would be read past its end. Note that the taps come first here, whereas
// ippsFIRSetDlyLine_32f takes the state first.
#define LC_IPP_SIG_ippsFIRSetTaps_32f IppStatus, (const Ipp32f* pTaps, IppsFIRState_32f* pState)
#define LC_IPP_SIG_ippsFIRSetTaps64f_32f IppStatus, (const Ipp64f* pTaps, IppsFIRState64f_32f* pState)
// Designs taps and filters nothing; the result goes to one of the FIR init entries. rFreq is the
// cutoff divided by the sample rate and lies below 0.5: 0.25 at 48000 Hz is 12000 Hz. Taps come
// out as doubles, ready for ippsFIRInitAlloc64f_32f, but must be converted first for the 32f-tap
// state.
#define LC_IPP_SIG_ippsFIRGenLowpass_64f IppStatus, (Ipp64f rFreq, Ipp64f* taps, int tapsLen, IppWinType winType, IppBool doNormal)
#define LC_IPP_SIG_ippsFIRGenHighpass_64f IppStatus, (Ipp64f rFreq, Ipp64f* taps, int tapsLen, IppWinType winType, IppBool doNormal)
// Both edges use the same relative scale as the lowpass design, and the low edge must be below the
// high one. They are adjacent doubles, so a swap compiles.
#define LC_IPP_SIG_ippsFIRGenBandpass_64f IppStatus, (Ipp64f rLowFreq, Ipp64f rHighFreq, Ipp64f* taps, int tapsLen, IppWinType winType, IppBool doNormal)
#define LC_IPP_SIG_ippsFIRGenBandstop_64f IppStatus, (Ipp64f rLowFreq, Ipp64f rHighFreq, Ipp64f* taps, int tapsLen, IppWinType winType, IppBool doNormal)
// Computes val - x in place. As in the other in-place constant forms, the value comes first.
#define LC_IPP_SIG_ippsSubCRev_32f_I IppStatus, (Ipp32f val, Ipp32f* pSrcDst, int len)
#define LC_IPP_SIG_ippsSubCRev_64f_I IppStatus, (Ipp64f val, Ipp64f* pSrcDst, int len)
// Computes val / x, not x / val, so val = 1 replaces each element by its reciprocal. Zero elements
// need attention beforehand.
#define LC_IPP_SIG_ippsDivCRev_32f_I IppStatus, (Ipp32f val, Ipp32f* pSrcDst, int len)
// Works on raw bits. On a float buffer viewed as 32-bit words, XOR with 0x80000000 flips the sign
// of each sample, and AND with 0x7FFFFFFF, through ippsAndC_32u_I, removes it.
#define LC_IPP_SIG_ippsXorC_32u_I IppStatus, (Ipp32u val, Ipp32u* pSrcDst, int len)
#define LC_IPP_SIG_ippsOrC_32u_I IppStatus, (Ipp32u val, Ipp32u* pSrcDst, int len)
#define LC_IPP_SIG_ippsAndC_32u_I IppStatus, (Ipp32u val, Ipp32u* pSrcDst, int len)
// The samples are single precision while taps and state are double, which keeps rounding errors
// from building up in the feedback path. The state carries history from block to block, so a
// stream needs its own state and must be fed in order.
#define LC_IPP_SIG_ippsIIR64f_32f_I IppStatus, (Ipp32f* pSrcDst, int len, IppsIIRState64f_32f* pState)
// Builds a cascade of numBq second-order sections inside pBuf. pTaps holds six values per section,
// b0, b1, b2, a0, a1, a2, so 3 sections need 18. The delay line has two values per section. Size
// pBuf with ippsIIRGetStateSize64f_BiQuad_32f for the same numBq.
#define LC_IPP_SIG_ippsIIRInit64f_BiQuad_32f IppStatus, (IppsIIRState64f_32f** ppState, const Ipp64f* pTaps, int numBq, const Ipp64f* pDlyLine, Ipp8u* pBuf)
#define LC_IPP_SIG_ippsIIRGetStateSize64f_BiQuad_32f IppStatus, (int numBq, int* pBufferSize)
// Multiplies the existing samples by the window rather than writing the window itself. To obtain
// the window's own values, fill the buffer with ones first.
#define LC_IPP_SIG_ippsWinKaiser_32f_I IppStatus, (Ipp32f* pSrcDst, int len, Ipp32f alpha)
// alpha stays Ipp32f here although the data is double, so a double argument is narrowed.
#define LC_IPP_SIG_ippsWinKaiser_64f_I IppStatus, (Ipp64f* pSrcDst, int len, Ipp32f alpha)
// Replaces each sample by the median of its neighbourhood, which removes single clicks without
// smearing edges. maskSize should be odd so that the neighbourhood has a middle element.
#define LC_IPP_SIG_ippsFilterMedian_32f_I IppStatus, (Ipp32f* pSrcDst, int len, int maskSize)
// Writes dstLen lags starting at lag 0, each sum divided by srcLen whatever the lag. For the input
// 1, 2, 3 lag 0 is 14/3 and lag 1 is (2 + 6)/3 = 8/3. Larger lags have fewer terms but the same
// divisor, so they shrink.
#define LC_IPP_SIG_ippsAutoCorr_NormA_32f IppStatus, (const Ipp32f* pSrc, int srcLen, Ipp32f* pDst, int dstLen)
#define LC_IPP_SIG_ippsFlip_16u_I IppStatus, (Ipp16u* pSrcDst, int len)
#define LC_IPP_SIG_ippsFlip_64f_I IppStatus, (Ipp64f* pSrcDst, int len)
// Computes dstLen consecutive lags beginning at lowLag, which may be negative. lowLag = -3 with
// dstLen = 7 covers -3 to 3, so lag 0 is at index 3. To turn the index of a peak into a delay, add
// lowLag.
#define LC_IPP_SIG_ippsCrossCorr_32f IppStatus, (const Ipp32f* pSrc1, int src1Len, const Ipp32f* pSrc2, int src2Len, Ipp32f* pDst, int dstLen, int lowLag)
#define LC_IPP_SIG_ippsInv_32f_A21 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsInv_32f_A24 IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
// Drops the fraction toward zero, so -1.7 becomes -1 and not -2 as a floor would give. The results
// stay floating point.
#define LC_IPP_SIG_ippsTrunc_32f IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsTrunc_64f IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsRound_32f IppStatus, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippsRound_64f IppStatus, (const Ipp64f* pSrc, Ipp64f* pDst, Ipp32s len)
#define LC_IPP_SIG_ippiRGBToGray_8u_AC4C1R IppStatus, (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize)
// The coefficients apply to the channels in memory order, so BGR data needs its weights listed as
// blue, green, red. The [3] in a parameter is just a pointer to the compiler, so a shorter array
// is accepted and read past its end.
#define LC_IPP_SIG_ippiColorToGray_8u_C3C1R IppStatus, (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize, const Ipp32f coeffs[3])
#define LC_IPP_SIG_ippiColorToGray_8u_AC4C1R IppStatus, (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize, const Ipp32f coeffs[3])
#define LC_IPP_SIG_ippiSet_8u_C3R IppStatus, (const Ipp8u value[3], Ipp8u* pDst, int dstStep, IppiSize roiSize)
#define LC_IPP_SIG_ippiSet_8u_C4R IppStatus, (const Ipp8u value[4], Ipp8u* pDst, int dstStep, IppiSize roiSize)
#define LC_IPP_SIG_ippiCopy_8u_C3R IppStatus, (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize)
#define LC_IPP_SIG_ippiCopy_8u_C4R IppStatus, (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize)
// Writes one channel of a four-channel image and leaves the other three as they are. The channel
// is chosen by offsetting pDst: pDst + 3 fills the fourth byte of each pixel, a common way to
// install an alpha plane.
#define LC_IPP_SIG_ippiCopy_8u_C1C4R IppStatus, (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize)
// pSrc is an array of three plane pointers that share a single srcStep, so planes with different
// row strides can't be combined in one call.
#define LC_IPP_SIG_ippiCopy_8u_P3C3R IppStatus, (const Ipp8u* const pSrc[3], int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize)
// Fills three channels and skips the fourth byte of each destination pixel. In a fresh buffer that
// byte is undefined, so alpha must be set separately.
#define LC_IPP_SIG_ippiCopy_8u_C3AC4R IppStatus, (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize)
#define LC_IPP_SIG_ippiCopy_8u_AC4C3R IppStatus, (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize)
// One channel of bytes is enough to copy other packed formats if the width is given in bytes: 100
// pixels of four channels become a width of 400.
#define LC_IPP_SIG_ippiCopyManaged_8u_C1R IppStatus, (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize, int flags)
// Scales the colour channels by alpha / 255, so 200 at alpha 128 becomes about 100. Precision is
// lost, and at alpha 0 the colour is gone, so the step can't be fully undone. Doing it twice
// darkens the image.
#define LC_IPP_SIG_ippiAlphaPremul_8u_AC4R IppStatus, (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize)
#define LC_IPP_SIG_ippiAlphaPremul_8u_AC4IR IppStatus, (Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize)
// pSrc1 is the upper image and pSrc2 the one below, so the order matters for operators such as
// over. The alphaType must suit the data: a Premul operator for premultiplied pixels, and a plain
// one otherwise.
#define LC_IPP_SIG_ippiAlphaComp_8u_AC4R IppStatus, (const Ipp8u* pSrc1, int src1Step, const Ipp8u* pSrc2, int src2Step, Ipp8u* pDst, int dstStep, IppiSize roiSize, IppiAlphaType alphaType)
// Three-channel pixels have no alpha, so one constant per image is passed instead, from 0 for
// transparent to 255 for opaque. This suits cross-fades between opaque frames.
#define LC_IPP_SIG_ippiAlphaCompC_8u_C3R IppStatus, (const Ipp8u* pSrc1, int src1Step, Ipp8u alpha1, const Ipp8u* pSrc2, int src2Step, Ipp8u alpha2, Ipp8u* pDst, int dstStep, IppiSize roiSize, IppiAlphaType alphaType)
#define LC_IPP_SIG_ippiAlphaCompC_8u_C4R IppStatus, (const Ipp8u* pSrc1, int src1Step, Ipp8u alpha1, const Ipp8u* pSrc2, int src2Step, Ipp8u alpha2, Ipp8u* pDst, int dstStep, IppiSize roiSize, IppiAlphaType alphaType)
#define LC_IPP_SIG_ippiAlphaCompC_8u_AC4R IppStatus, (const Ipp8u* pSrc1, int src1Step, Ipp8u alpha1, const Ipp8u* pSrc2, int src2Step, Ipp8u alpha2, Ipp8u* pDst, int dstStep, IppiSize roiSize, IppiAlphaType alphaType)
// This family has no border handling: it reads neighbours outside the region, and that memory must
// exist. A 5 by 5 mask with anchor (2, 2) reads two pixels beyond each side, so the pointer must
// be moved inwards and the region made smaller at the image edges.
#define LC_IPP_SIG_ippiFilterBox_8u_C1IR IppStatus, (Ipp8u* pSrcDst, int srcDstStep, IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor)
#define LC_IPP_SIG_ippiFilterBox_8u_C3IR IppStatus, (Ipp8u* pSrcDst, int srcDstStep, IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor)
#define LC_IPP_SIG_ippiFilterBox_8u_C4R IppStatus, (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor)
#define LC_IPP_SIG_ippiFilterBox_8u_C4IR IppStatus, (Ipp8u* pSrcDst, int srcDstStep, IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor)
#define LC_IPP_SIG_ippiFilterBox_8u_C3R IppStatus, (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor)
// Call this before the ippiFilterBoxBorder entries and allocate the returned number of bytes. The
// region, mask and channel count must be those of the later call; for the 8u entries the data type
// is ipp8u.
#define LC_IPP_SIG_ippiFilterBoxBorderGetBufferSize IppStatus, (IppiSize roiSize, IppiSize maskSize, IppDataType dataType, int numChannels, int* pBufferSize)
// The bordered version makes up the pixels beyond the edge according to border, so it can process
// a whole image without insets. borderValue matters for ippBorderConst. pBuffer is scratch, so
// parallel calls need separate buffers.
#define LC_IPP_SIG_ippiFilterBoxBorder_8u_C1R IppStatus, (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize, IppiSize maskSize, IppiBorderType border, const Ipp8u* borderValue, Ipp8u* pBuffer)
#define LC_IPP_SIG_ippiFilterBoxBorder_8u_C3R IppStatus, (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize, IppiSize maskSize, IppiBorderType border, const Ipp8u borderValue[3], Ipp8u* pBuffer)
#define LC_IPP_SIG_ippiFilterBoxBorder_8u_C4R IppStatus, (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize, IppiSize maskSize, IppiBorderType border, const Ipp8u borderValue[4], Ipp8u* pBuffer)
// Integer kernel with a divisor to bring the sum back in range: weights that add up to 16 need
// divisor 16 to keep brightness. The divisor must not be zero. Pixels around the region are read
// here too, as set by kernelSize and anchor.
#define LC_IPP_SIG_ippiFilter_8u_C4R IppStatus, (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize, const Ipp32s* pKernel, IppiSize kernelSize, IppiPoint anchor, int divisor)
// Takes one of the fixed mask sizes instead of a size and anchor; the mask is centred, so a 5x5
// mask reads two pixels outside each edge of the region.
#define LC_IPP_SIG_ippiFilterGauss_8u_C4R IppStatus, (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize, IppiMaskSize mask)
// The kernel is floating point and is applied without a divisor, so scale the weights to add up to
// 1 to keep brightness. roundMode decides how the sum becomes a byte. pBuffer must have the size
// given by ippiFilterRoundGetBufSize32f_8u_C1R.
#define LC_IPP_SIG_ippiFilter_Round32f_8u_C1R IppStatus, (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize, const Ipp32f* pKernel, IppiSize kernelSize, IppiPoint anchor, IppRoundMode roundMode, Ipp8u* pBuffer)
#define LC_IPP_SIG_ippiFilterRoundGetBufSize32f_8u_C1R IppStatus, (IppiSize kernelSize, int dstRoiWidth, int* pBufferSize)
// The sum is formed at full width, scaled by 2 to the power of minus scaleFactor, then clamped.
// 200 + 100 gives 255 with factor 0 and 150 with factor 1.
#define LC_IPP_SIG_ippiAddC_8u_C3RSfs IppStatus, (const Ipp8u* pSrc, int srcStep, const Ipp8u value[3], Ipp8u* pDst, int dstStep, IppiSize roiSize, int scaleFactor)
#define LC_IPP_SIG_ippiAddC_8u_C3IRSfs IppStatus, (const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor)
// value has three elements although pixels have four bytes, because alpha is not changed. The C4
// forms take four elements and do change it; passing a three-element array there reads one byte
// too far.
#define LC_IPP_SIG_ippiAddC_8u_AC4RSfs IppStatus, (const Ipp8u* pSrc, int srcStep, const Ipp8u value[3], Ipp8u* pDst, int dstStep, IppiSize roiSize, int scaleFactor)
#define LC_IPP_SIG_ippiAddC_8u_C4IRSfs IppStatus, (const Ipp8u value[4], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor)
// Subtracts and clamps at zero, so 50 - 80 gives 0 instead of wrapping round to 226.
#define LC_IPP_SIG_ippiSubC_8u_C3IRSfs IppStatus, (const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor)
#define LC_IPP_SIG_ippiSubC_8u_C4IRSfs IppStatus, (const Ipp8u value[4], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor)
// A fractional gain is written as an integer and a shift: value 192 with scaleFactor 8 is 0.75, so
// 200 becomes 150. With a single channel the value is passed directly, while the forms for more
// channels take an array.
#define LC_IPP_SIG_ippiMulC_8u_C1RSfs IppStatus, (const Ipp8u* pSrc, int srcStep, Ipp8u value, Ipp8u* pDst, int dstStep, IppiSize roiSize, int scaleFactor)
#define LC_IPP_SIG_ippiMulC_8u_C3RSfs IppStatus, (const Ipp8u* pSrc, int srcStep, const Ipp8u value[3], Ipp8u* pDst, int dstStep, IppiSize roiSize, int scaleFactor)
#define LC_IPP_SIG_ippiMulC_8u_C4RSfs IppStatus, (const Ipp8u* pSrc, int srcStep, const Ipp8u value[4], Ipp8u* pDst, int dstStep, IppiSize roiSize, int scaleFactor)
#define LC_IPP_SIG_ippiMulC_8u_AC4RSfs IppStatus, (const Ipp8u* pSrc, int srcStep, const Ipp8u value[3], Ipp8u* pDst, int dstStep, IppiSize roiSize, int scaleFactor)
#define LC_IPP_SIG_ippiMulC_8u_C3IRSfs IppStatus, (const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor)
#define LC_IPP_SIG_ippiMulC_8u_C4IRSfs IppStatus, (const Ipp8u value[4], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor)
// The factors are destination size divided by source size, so 0.5 halves the image. They are
// independent of dstRoiSize, which merely limits what is written, so both must be computed from
// the same sizes. srcRoi is relative to the image that pSrc points to.
#define LC_IPP_SIG_ippiResize_8u_C3R IppStatus, (const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize, double xFactor, double yFactor, int interpolation)
#define LC_IPP_SIG_ippiResize_8u_C4R IppStatus, (const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize, double xFactor, double yFactor, int interpolation)
// As ippiResize, but the point (xCenter, yCenter) keeps its place while the image scales around
// it, which suits zooming about a cursor.
#define LC_IPP_SIG_ippiResizeCenter_8u_C3R IppStatus, (const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize, double xFactor, double yFactor, double xCenter, double yCenter, int interpolation)
#define LC_IPP_SIG_ippiResizeCenter_8u_C4R IppStatus, (const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize, double xFactor, double yFactor, double xCenter, double yCenter, int interpolation)
// Differs from ippiResize in three ways: the destination region is a rectangle with an origin, the
// shifts move the result by fractions of a pixel, and the caller supplies the work buffer.
#define LC_IPP_SIG_ippiResizeSqrPixel_8u_C1R IppStatus, (const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst, int dstStep, IppiRect dstRoi, double xFactor, double yFactor, double xShift, double yShift, int interpolation, Ipp8u* pBuffer)
#define LC_IPP_SIG_ippiResizeSqrPixel_8u_C3R IppStatus, (const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst, int dstStep, IppiRect dstRoi, double xFactor, double yFactor, double xShift, double yShift, int interpolation, Ipp8u* pBuffer)
#define LC_IPP_SIG_ippiResizeSqrPixel_8u_C4R IppStatus, (const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst, int dstStep, IppiRect dstRoi, double xFactor, double yFactor, double xShift, double yShift, int interpolation, Ipp8u* pBuffer)
// Gives the byte count for the pBuffer of ippiResizeSqrPixel. nChannel and interpolation must
// match that call, since a mode with a wider kernel needs more rows in the buffer.
#define LC_IPP_SIG_ippiResizeSqrPixelGetBufSize IppStatus, (IppiSize dstSize, int nChannel, int interpolation, int* pBufferSize)
#define LC_IPP_SIG_ippiResizeGetBufSize IppStatus, (IppiRect srcROI, IppiRect dstROI, int nChannel, int interpolation, int* pBufferSize)
// Flips within one buffer, so the original is lost; applying the same flip again brings it back.
#define LC_IPP_SIG_ippiMirror_8u_C3IR IppStatus, (Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, IppiAxis flip)
#define LC_IPP_SIG_ippiMirror_8u_C4IR IppStatus, (Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, IppiAxis flip)
#define LC_IPP_SIG_ippiMirror_8u_C4R IppStatus, (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize, IppiAxis flip)
// coeffs maps source to destination: x' = c00 * x + c01 * y + c02, with the second row giving y'.
// {{1, 0, 10}, {0, 1, 5}} moves the image right by 10 and down by 5. Destination pixels that no
// source pixel reaches are left as they were, so clear the destination first.
#define LC_IPP_SIG_ippiWarpAffine_8u_C4R IppStatus, (const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst, int dstStep, IppiRect dstRoi, const double coeffs[2][3], int interpolation)
// Each quad is four (x, y) corners, and corner i of srcQuad goes with corner i of dstQuad, so both
// must be listed in the same order. An affine map has six free numbers while four corners give
// eight conditions, so parallelogram quads are the ones it can match exactly.
#define LC_IPP_SIG_ippiWarpAffineQuad_8u_C4R IppStatus, (const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, const double srcQuad[4][2], Ipp8u* pDst, int dstStep, IppiRect dstRoi, const double dstQuad[4][2], int interpolation)
// A perspective map has eight free numbers, enough to fit four corner pairs exactly, and it keeps
// straight lines straight. Use it for a picture placed on a tilted plane.
#define LC_IPP_SIG_ippiWarpPerspectiveQuad_8u_C4R IppStatus, (const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, const double srcQuad[4][2], Ipp8u* pDst, int dstStep, IppiRect dstRoi, const double dstQuad[4][2], int interpolation)
#define LC_IPP_SIG_ippiWarpBilinearQuad_8u_C4R IppStatus, (const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, const double srcQuad[4][2], Ipp8u* pDst, int dstStep, IppiRect dstRoi, const double dstQuad[4][2], int interpolation)
#define LC_IPP_SIG_ippiWarpAffine_8u_C3R IppStatus, (const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst, int dstStep, IppiRect dstRoi, const double coeffs[2][3], int interpolation)
#define LC_IPP_SIG_ippiWarpAffineQuad_8u_C3R IppStatus, (const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, const double srcQuad[4][2], Ipp8u* pDst, int dstStep, IppiRect dstRoi, const double dstQuad[4][2], int interpolation)
#define LC_IPP_SIG_ippiWarpPerspectiveQuad_8u_C3R IppStatus, (const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, const double srcQuad[4][2], Ipp8u* pDst, int dstStep, IppiRect dstRoi, const double dstQuad[4][2], int interpolation)
#define LC_IPP_SIG_ippiWarpBilinearQuad_8u_C3R IppStatus, (const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, const double srcQuad[4][2], Ipp8u* pDst, int dstStep, IppiRect dstRoi, const double dstQuad[4][2], int interpolation)
// Copies the source into a larger image and fills the rest with value. Only the top and left
// margins are passed; the others follow from the sizes. A source 100 wide in a destination 110
// wide with left margin 4 leaves 6 on the right. The destination must be at least source plus
// margin in both directions.
#define LC_IPP_SIG_ippiCopyConstBorder_8u_C3R IppStatus, (const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize, int topBorderHeight, int leftBorderWidth, const Ipp8u value[3])
#define LC_IPP_SIG_ippiCopyConstBorder_8u_C4R IppStatus, (const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize, int topBorderHeight, int leftBorderWidth, const Ipp8u value[4])
// Repeats the nearest edge pixel outwards, so no fill value is needed. This is a way to prepare an
// image for the filters above that read beyond their region.
#define LC_IPP_SIG_ippiCopyReplicateBorder_8u_C3R IppStatus, (const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize, int topBorderHeight, int leftBorderWidth)
#define LC_IPP_SIG_ippiCopyReplicateBorder_8u_C4R IppStatus, (const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize, int topBorderHeight, int leftBorderWidth)
// Works backwards: for each destination pixel the two maps give the source position to sample,
// which may be fractional. Both maps need an entry per pixel of dstRoiSize, and their steps are in
// bytes, so a tight map 100 wide has a step of 400.
#define LC_IPP_SIG_ippiRemap_8u_C3R IppStatus, (const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, const Ipp32f* pxMap, int xMapStep, const Ipp32f* pyMap, int yMapStep, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize, int interpolation)
#define LC_IPP_SIG_ippiRemap_8u_C4R IppStatus, (const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, const Ipp32f* pxMap, int xMapStep, const Ipp32f* pyMap, int yMapStep, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize, int interpolation)
// angle is in degrees, unlike the radians of the trigonometric entries, and the image turns about
// (xCenter, yCenter) in source coordinates.
#define LC_IPP_SIG_ippiRotateCenter_8u_C4R IppStatus, (const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst, int dstStep, IppiRect dstRoi, double angle, double xCenter, double yCenter, int interpolation)

// The 421 entries, in binding order.
#define LC_IPP_ENTRIES(X) \
    X(ippMalloc) \
    X(ippFree) \
    X(ippSetFlushToZero) \
    X(ippSetDenormAreZeros) \
    X(ippSetNumThreads) \
    X(ippGetNumThreads) \
    X(ippGetLibVersion) \
    X(ippsInterleave_16s) \
    X(ippsInterleave_32f) \
    X(ippsDeinterleave_16s) \
    X(ippsDeinterleave_32f) \
    X(ippsLog10_32f_A11) \
    X(ippsLog10_32f_A21) \
    X(ippsLog10_32f_A24) \
    X(ippsLog10_64f_A50) \
    X(ippsLog10_64f_A53) \
    X(ippsCopy_8u) \
    X(ippsCopy_16s) \
    X(ippsCopy_32f) \
    X(ippsCopy_64f) \
    X(ippsCopy_32s) \
    X(ippsCopy_64s) \
    X(ippsMove_8u) \
    X(ippsMove_16s) \
    X(ippsMove_32f) \
    X(ippsMove_64f) \
    X(ippsMove_32s) \
    X(ippsMove_64s) \
    X(ippsZero_8u) \
    X(ippsZero_16s) \
    X(ippsZero_32f) \
    X(ippsZero_64f) \
    X(ippsZero_32s) \
    X(ippsZero_64s) \
    X(ippsSet_8u) \
    X(ippsSet_16s) \
    X(ippsSet_16sc) \
    X(ippsSet_32s) \
    X(ippsSet_32sc) \
    X(ippsSet_32f) \
    X(ippsSet_32fc) \
    X(ippsSet_64s) \
    X(ippsSet_64sc) \
    X(ippsSet_64f) \
    X(ippsSet_64fc) \
    X(ippsConvert_16s32f) \
    X(ippsConvert_32s64f) \
    X(ippsConvert_32s32f) \
    X(ippsConvert_32f8u_Sfs) \
    X(ippsConvert_32f16s_Sfs) \
    X(ippsConvert_64f32s_Sfs) \
    X(ippsConvert_32f32s_Sfs) \
    X(ippsConvert_32f64f) \
    X(ippsConvert_64f32f) \
    X(ippsConvert_16s32f_Sfs) \
    X(ippsConvert_16s64f_Sfs) \
    X(ippsConvert_32s32f_Sfs) \
    X(ippsConvert_32s64f_Sfs) \
    X(ippsConvert_32s16s_Sfs) \
    X(ippsConvert_16s32s) \
    X(ippsConvert_24s32s) \
    X(ippsConvert_32s24s_Sfs) \
    X(ippsConvert_24s32f) \
    X(ippsConvert_32f24s_Sfs) \
    X(ippsSwapBytes_16u_I) \
    X(ippsSwapBytes_24u_I) \
    X(ippsSwapBytes_32u_I) \
    X(ippsSwapBytes_16u) \
    X(ippsSwapBytes_24u) \
    X(ippsSwapBytes_32u) \
    X(ippsAdd_32f) \
    X(ippsAdd_32f_I) \
    X(ippsAddC_32f) \
    X(ippsAddC_32fc) \
    X(ippsSub_32f) \
    X(ippsSub_32f_I) \
    X(ippsSubCRev_32f) \
    X(ippsMul_32f) \
    X(ippsMul_32f_I) \
    X(ippsMulC_32f) \
    X(ippsAddC_32f_I) \
    X(ippsMulC_32f_I) \
    X(ippsMul_32fc_I) \
    X(ippsMul_32fc) \
    X(ippsMul_32f32fc_I) \
    X(ippsMul_32f32fc) \
    X(ippsAdd_64f_I) \
    X(ippsAdd_64fc_I) \
    X(ippsAdd_64f) \
    X(ippsAdd_64fc) \
    X(ippsAddC_64f) \
    X(ippsAddC_64f_I) \
    X(ippsSub_64f) \
    X(ippsSub_64f_I) \
    X(ippsMul_64f) \
    X(ippsMul_64fc) \
    X(ippsMul_64f_I) \
    X(ippsMul_64fc_I) \
    X(ippsMulC_64f_I) \
    X(ippsMulC_64fc_I) \
    X(ippsMulC_64f) \
    X(ippsMulC_64fc) \
    X(ippsDiv_32f_A11) \
    X(ippsDiv_32f_A21) \
    X(ippsDiv_32f_A24) \
    X(ippsDiv_64f_A53) \
    X(ippsPow_32f_A11) \
    X(ippsPow_32f_A21) \
    X(ippsPow_32f_A24) \
    X(ippsPowx_32f_A11) \
    X(ippsPowx_32f_A21) \
    X(ippsPowx_32f_A24) \
    X(ippsPowx_64f_A53) \
    X(ippsExp_32f_I) \
    X(ippsExp_32f_A11) \
    X(ippsExp_32f_A21) \
    X(ippsExp_32f_A24) \
    X(ippsExp_32f64f) \
    X(ippsExp_64f_A50) \
    X(ippsExp_64f_A53) \
    X(ippsExpm1_32f_A11) \
    X(ippsExpm1_32f_A21) \
    X(ippsExpm1_32f_A24) \
    X(ippsLn_32f_I) \
    X(ippsLn_32f_A11) \
    X(ippsLn_32f_A21) \
    X(ippsLn_32f_A24) \
    X(ippsLn_64f32f) \
    X(ippsLn_64f_A50) \
    X(ippsLn_64f_A53) \
    X(ippsCos_32f_A11) \
    X(ippsCos_32f_A21) \
    X(ippsCos_32f_A24) \
    X(ippsCos_64f_A26) \
    X(ippsCos_64f_A50) \
    X(ippsCos_64f_A53) \
    X(ippsSin_32f_A11) \
    X(ippsSin_32f_A21) \
    X(ippsSin_32f_A24) \
    X(ippsSin_64f_A26) \
    X(ippsSin_64f_A50) \
    X(ippsSin_64f_A53) \
    X(ippsSinCos_32f_A11) \
    X(ippsSinCos_32f_A21) \
    X(ippsSinCos_32f_A24) \
    X(ippsSinCos_64f_A26) \
    X(ippsSinCos_64f_A50) \
    X(ippsSinCos_64f_A53) \
    X(ippsSqr_32f_I) \
    X(ippsSqr_64f_I) \
    X(ippsSqr_32f) \
    X(ippsSqr_64f) \
    X(ippsAddProduct_32f) \
    X(ippsAddProduct_64f) \
    X(ippsAddProduct_32fc) \
    X(ippsAddProduct_64fc) \
    X(ippsAddProductC_32f) \
    X(ippsPhase_32fc) \
    X(ippsPhase_64fc) \
    X(ippsMagnitude_32fc) \
    X(ippsMagnitude_64fc) \
    X(ippsPowerSpectr_32fc) \
    X(ippsPowerSpectr_64fc) \
    X(ippsMax_32f) \
    X(ippsMax_64f) \
    X(ippsMax_16s) \
    X(ippsMax_32s) \
    X(ippsMin_32f) \
    X(ippsMin_64f) \
    X(ippsMin_16s) \
    X(ippsMin_32s) \
    X(ippsMinMax_64f) \
    X(ippsMinMax_32f) \
    X(ippsMinMax_32s) \
    X(ippsMinMax_32u) \
    X(ippsMinMax_16s) \
    X(ippsMinMax_16u) \
    X(ippsMinMax_8u) \
    X(ippsMaxAbs_16s) \
    X(ippsMaxAbs_32s) \
    X(ippsMinAbs_16s) \
    X(ippsMinAbs_32s) \
    X(ippsSum_32f) \
    X(ippsSum_64f) \
    X(ippsAbs_32f) \
    X(ippsAbs_64f) \
    X(ippsAbs_32f_I) \
    X(ippsAbs_64f_I) \
    X(ippsMulPack_32f_I) \
    X(ippsMulPack_64f_I) \
    X(ippsMulPack_32f) \
    X(ippsMulPack_64f) \
    X(ippsSqrt_32f_I) \
    X(ippsSqrt_64f_I) \
    X(ippsSqrt_32f) \
    X(ippsSqrt_64f) \
    X(ippsSqrt_32f_A11) \
    X(ippsSqrt_32f_A21) \
    X(ippsSqrt_32f_A24) \
    X(ippsSqrt_64f_A50) \
    X(ippsSqrt_64f_A53) \
    X(ippsCbrt_32f_A11) \
    X(ippsCbrt_32f_A21) \
    X(ippsCbrt_32f_A24) \
    X(ippsReal_64fc) \
    X(ippsReal_32fc) \
    X(ippsImag_64fc) \
    X(ippsImag_32fc) \
    X(ippsCplxToReal_64fc) \
    X(ippsCplxToReal_32fc) \
    X(ippsCplxToReal_16sc) \
    X(ippsRealToCplx_64f) \
    X(ippsRealToCplx_32f) \
    X(ippsRealToCplx_16s) \
    X(ippsFFTInit_R_32f) \
    X(ippsFFTInit_R_64f) \
    X(ippsFFTFwd_RToPerm_32f) \
    X(ippsFFTFwd_RToPack_32f) \
    X(ippsFFTFwd_RToCCS_32f) \
    X(ippsFFTInv_PermToR_32f) \
    X(ippsFFTInv_PackToR_32f) \
    X(ippsFFTInv_CCSToR_32f) \
    X(ippsFFTFwd_RToPerm_32f_I) \
    X(ippsFFTFwd_RToPack_32f_I) \
    X(ippsFFTFwd_RToCCS_32f_I) \
    X(ippsFFTInv_PermToR_32f_I) \
    X(ippsFFTInv_PackToR_32f_I) \
    X(ippsFFTInv_CCSToR_32f_I) \
    X(ippsFFTFwd_RToPerm_64f) \
    X(ippsFFTFwd_RToPack_64f) \
    X(ippsFFTFwd_RToCCS_64f) \
    X(ippsFFTInv_PermToR_64f) \
    X(ippsFFTInv_PackToR_64f) \
    X(ippsFFTInv_CCSToR_64f) \
    X(ippsFFTFwd_RToPerm_64f_I) \
    X(ippsFFTFwd_RToPack_64f_I) \
    X(ippsFFTFwd_RToCCS_64f_I) \
    X(ippsFFTInv_PermToR_64f_I) \
    X(ippsFFTInv_PackToR_64f_I) \
    X(ippsFFTInv_CCSToR_64f_I) \
    X(ippsFFTGetSize_R_32f) \
    X(ippsFFTGetSize_R_64f) \
    X(ippsConj_64fc_I) \
    X(ippsConj_32fc_I) \
    X(ippsConj_64fc) \
    X(ippsConj_32fc) \
    X(ippsConjFlip_64fc) \
    X(ippsConjFlip_32fc) \
    X(ippsConjCcs_64fc_I) \
    X(ippsConjCcs_32fc_I) \
    X(ippsConjCcs_64fc) \
    X(ippsConjCcs_32fc) \
    X(ippsConjPack_64fc_I) \
    X(ippsConjPack_32fc_I) \
    X(ippsConjPack_64fc) \
    X(ippsConjPack_32fc) \
    X(ippsConjPerm_64fc_I) \
    X(ippsConjPerm_32fc_I) \
    X(ippsConjPerm_64fc) \
    X(ippsConjPerm_32fc) \
    X(ippsTone_Direct_32f) \
    X(ippsTone_Direct_32fc) \
    X(ippsTone_Direct_64f) \
    X(ippsConv_32f) \
    X(ippsConv_64f) \
    X(ippsRandUniform_Direct_32f) \
    X(ippsRandUniform_Direct_64f) \
    X(ippsRandGauss_Direct_32f) \
    X(ippsRandGauss_Direct_64f) \
    X(ippsVectorSlope_32s) \
    X(ippsVectorSlope_32f) \
    X(ippsVectorSlope_64f) \
    X(ippsThreshold_LT_32f) \
    X(ippsThreshold_LT_32f_I) \
    X(ippsThreshold_LT_64f_I) \
    X(ippsThreshold_LT_32s) \
    X(ippsThreshold_LT_32s_I) \
    X(ippsThreshold_LTAbs_32f) \
    X(ippsThreshold_LTAbs_32f_I) \
    X(ippsThreshold_LTVal_32f_I) \
    X(ippsThreshold_LTVal_64f_I) \
    X(ippsThreshold_LTVal_32f) \
    X(ippsThreshold_LTVal_64f) \
    X(ippsThreshold_GT_32f) \
    X(ippsThreshold_GT_32f_I) \
    X(ippsThreshold_GT_32s) \
    X(ippsThreshold_GT_32s_I) \
    X(ippsThreshold_GT_64f_I) \
    X(ippsThreshold_GTAbs_32f) \
    X(ippsThreshold_GTAbs_32f_I) \
    X(ippsThreshold_GTVal_32f_I) \
    X(ippsThreshold_GTVal_32f) \
    X(ippsThreshold_LTValGTVal_32f) \
    X(ippsThreshold_LTValGTVal_32f_I) \
    X(ippsThreshold_LTValGTVal_32s) \
    X(ippsThreshold_LTValGTVal_32s_I) \
    X(ippsArctan_32f_I) \
    X(ippsAtan_32f_A11) \
    X(ippsAtan_32f_A21) \
    X(ippsAtan_32f_A24) \
    X(ippsAtan_64f_A53) \
    X(ippsAtan2_32f_A11) \
    X(ippsAtan2_32f_A21) \
    X(ippsAtan2_32f_A24) \
    X(ippsAtan2_64f_A53) \
    X(ippsTanh_32f_A11) \
    X(ippsTanh_32f_A21) \
    X(ippsTanh_32f_A24) \
    X(ippsFlip_32f) \
    X(ippsFlip_32f_I) \
    X(ippsFlip_32fc_I) \
    X(ippsFIRInitAlloc_32f) \
    X(ippsFIRMRInitAlloc_32f) \
    X(ippsFIRInitAlloc64f_32f) \
    X(ippsFIRMRInitAlloc64f_32f) \
    X(ippsFIRFree_32f) \
    X(ippsFIRFree64f_32f) \
    X(ippsFIR_32f) \
    X(ippsFIR64f_32f) \
    X(ippsFIR_32f_I) \
    X(ippsFIR64f_32f_I) \
    X(ippsFIRSetDlyLine_32f) \
    X(ippsFIRSetDlyLine64f_32f) \
    X(ippsFIRSetTaps_32f) \
    X(ippsFIRSetTaps64f_32f) \
    X(ippsFIRGenLowpass_64f) \
    X(ippsFIRGenHighpass_64f) \
    X(ippsFIRGenBandpass_64f) \
    X(ippsFIRGenBandstop_64f) \
    X(ippsSubCRev_32f_I) \
    X(ippsSubCRev_64f_I) \
    X(ippsDivCRev_32f_I) \
    X(ippsXorC_32u_I) \
    X(ippsOrC_32u_I) \
    X(ippsAndC_32u_I) \
    X(ippsIIR64f_32f_I) \
    X(ippsIIRInit64f_BiQuad_32f) \
    X(ippsIIRGetStateSize64f_BiQuad_32f) \
    X(ippsWinKaiser_32f_I) \
    X(ippsWinKaiser_64f_I) \
    X(ippsFilterMedian_32f_I) \
    X(ippsAutoCorr_NormA_32f) \
    X(ippsFlip_16u_I) \
    X(ippsFlip_64f_I) \
    X(ippsCrossCorr_32f) \
    X(ippsInv_32f_A21) \
    X(ippsInv_32f_A24) \
    X(ippsTrunc_32f) \
    X(ippsTrunc_64f) \
    X(ippsRound_32f) \
    X(ippsRound_64f) \
    X(ippiRGBToGray_8u_AC4C1R) \
    X(ippiColorToGray_8u_C3C1R) \
    X(ippiColorToGray_8u_AC4C1R) \
    X(ippiSet_8u_C3R) \
    X(ippiSet_8u_C4R) \
    X(ippiCopy_8u_C3R) \
    X(ippiCopy_8u_C4R) \
    X(ippiCopy_8u_C1C4R) \
    X(ippiCopy_8u_P3C3R) \
    X(ippiCopy_8u_C3AC4R) \
    X(ippiCopy_8u_AC4C3R) \
    X(ippiCopyManaged_8u_C1R) \
    X(ippiAlphaPremul_8u_AC4R) \
    X(ippiAlphaPremul_8u_AC4IR) \
    X(ippiAlphaComp_8u_AC4R) \
    X(ippiAlphaCompC_8u_C3R) \
    X(ippiAlphaCompC_8u_C4R) \
    X(ippiAlphaCompC_8u_AC4R) \
    X(ippiFilterBox_8u_C1IR) \
    X(ippiFilterBox_8u_C3IR) \
    X(ippiFilterBox_8u_C4R) \
    X(ippiFilterBox_8u_C4IR) \
    X(ippiFilterBox_8u_C3R) \
    X(ippiFilterBoxBorderGetBufferSize) \
    X(ippiFilterBoxBorder_8u_C1R) \
    X(ippiFilterBoxBorder_8u_C3R) \
    X(ippiFilterBoxBorder_8u_C4R) \
    X(ippiFilter_8u_C4R) \
    X(ippiFilterGauss_8u_C4R) \
    X(ippiFilter_Round32f_8u_C1R) \
    X(ippiFilterRoundGetBufSize32f_8u_C1R) \
    X(ippiAddC_8u_C3RSfs) \
    X(ippiAddC_8u_C3IRSfs) \
    X(ippiAddC_8u_AC4RSfs) \
    X(ippiAddC_8u_C4IRSfs) \
    X(ippiSubC_8u_C3IRSfs) \
    X(ippiSubC_8u_C4IRSfs) \
    X(ippiMulC_8u_C1RSfs) \
    X(ippiMulC_8u_C3RSfs) \
    X(ippiMulC_8u_C4RSfs) \
    X(ippiMulC_8u_AC4RSfs) \
    X(ippiMulC_8u_C3IRSfs) \
    X(ippiMulC_8u_C4IRSfs) \
    X(ippiResize_8u_C3R) \
    X(ippiResize_8u_C4R) \
    X(ippiResizeCenter_8u_C3R) \
    X(ippiResizeCenter_8u_C4R) \
    X(ippiResizeSqrPixel_8u_C1R) \
    X(ippiResizeSqrPixel_8u_C3R) \
    X(ippiResizeSqrPixel_8u_C4R) \
    X(ippiResizeSqrPixelGetBufSize) \
    X(ippiResizeGetBufSize) \
    X(ippiMirror_8u_C3IR) \
    X(ippiMirror_8u_C4IR) \
    X(ippiMirror_8u_C4R) \
    X(ippiWarpAffine_8u_C4R) \
    X(ippiWarpAffineQuad_8u_C4R) \
    X(ippiWarpPerspectiveQuad_8u_C4R) \
    X(ippiWarpBilinearQuad_8u_C4R) \
    X(ippiWarpAffine_8u_C3R) \
    X(ippiWarpAffineQuad_8u_C3R) \
    X(ippiWarpPerspectiveQuad_8u_C3R) \
    X(ippiWarpBilinearQuad_8u_C3R) \
    X(ippiCopyConstBorder_8u_C3R) \
    X(ippiCopyConstBorder_8u_C4R) \
    X(ippiCopyReplicateBorder_8u_C3R) \
    X(ippiCopyReplicateBorder_8u_C4R) \
    X(ippiRemap_8u_C3R) \
    X(ippiRemap_8u_C4R) \
    X(ippiRotateCenter_8u_C4R)

// A separate literal, not computed from LC_IPP_ENTRIES. Adding or removing an entry means changing
// three places together: its LC_IPP_SIG_ macro, its X(...) line and this number. An array sized by
// this constant and filled through the list would otherwise be too short or keep unfilled slots at
// the end.
constexpr int IppEntryCount = 421;
