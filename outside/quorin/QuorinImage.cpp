// portable: the 8-bit image entries of the stand-in primitive library: sets,
// copies between channel layouts, border copies, constant arithmetic with
// scale factors, mirroring and grey conversion.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "QuorinExports.h"

namespace {

// The step counts bytes, not pixels, and is widened to ptrdiff_t before the multiplication so that
// the offset of a late row in a large image cannot overflow int. A negative step also works and
// walks upwards from p.
inline const Ipp8u* Row(const Ipp8u* p, int step, int y) {
    return p + static_cast<std::ptrdiff_t>(step) * y;
}
inline Ipp8u* Row(Ipp8u* p, int step, int y) {
    return p + static_cast<std::ptrdiff_t>(step) * y;
}

// Zero and negative sizes are both errors here, not empty work. Callers use the returned status
// directly as a condition, which relies on ippStsNoErr being zero.
inline IppStatus CheckRoi(IppiSize roi) {
    return roi.width <= 0 || roi.height <= 0 ? ippStsSizeErr : ippStsNoErr;
}

// Integer result scaled by 2^-sf, rounded to nearest with ties to even, saturated.
inline Ipp8u Scale(int v, int sf) {
    // With no scaling there is nothing to round, and leaving here also keeps the shift by sf - 1
    // further down from becoming a shift by -1.
    if (sf == 0) return static_cast<Ipp8u>(std::clamp(v, 0, 255));
    if (sf < 0) {
        // A negative factor multiplies. The value is widened to 64 bits first, because 255 * 255 =
        // 65025 shifted by up to 31 places does not fit an int. The cap of 31 does not change the
        // result: a value of 1 already saturates after 8 places.
        const long long w = static_cast<long long>(v) << std::min(-sf, 31);
        return static_cast<Ipp8u>(std::clamp<long long>(w, 0, 255));
    }
    // The largest value passed in is 65025, which rounds to 0 from a factor of 17 on, so 0 is
    // exact here. The limit also keeps 1 << sf within int.
    if (sf > 30) return 0;
    // The shift rounds towards minus infinity and r is the non-negative remainder, so the same
    // rounding test serves negative differences. With sf = 1, 5 gives q = 2, r = 1, a tie on an
    // even q, so 2; 7 gives q = 3 and the tie goes up to 4; -3 gives q = -2, which the clamp turns
    // into 0.
    const int q = v >> sf, r = v & ((1 << sf) - 1), half = 1 << (sf - 1);
    const int out = r > half || (r == half && (q & 1)) ? q + 1 : q;
    return static_cast<Ipp8u>(std::clamp(out, 0, 255));
}

// Applies op(channel value, channel index) to the first n of every c channels.
template <int C, int N, typename Op>
IppStatus PerChannel(const Ipp8u* src, int srcStep, Ipp8u* dst, int dstStep, IppiSize roi, Op op) {
    // Null pointers are tested before the size, so a call with both faults reports the null
    // pointer. Nothing is written on either error.
    if (!src || !dst) return ippStsNullPtrErr;
    if (IppStatus s = CheckRoi(roi)) return s;
    for (int y = 0; y < roi.height; ++y) {
        const Ipp8u* s = Row(src, srcStep, y);
        Ipp8u* d = Row(dst, dstStep, y);
        // C is the pixel stride in bytes and N the number of channels handled, so with C = 4 and N
        // = 3 byte 4 * x + 3 is neither read nor written. An output byte depends on the source
        // byte at the same place alone, which lets the in-place entries pass one buffer as both
        // source and destination.
        for (int x = 0; x < roi.width; ++x)
            for (int c = 0; c < N; ++c)
                d[C * x + c] = op(s[C * x + c], c);
    }
    return ippStsNoErr;
}

// Fills the rectangle by copying the same C bytes into pixel after pixel; value must therefore
// hold at least C bytes. Bytes between the end of a row and the next step stay as they were.
template <int C> IppStatus SetC(const Ipp8u* value, Ipp8u* dst, int dstStep, IppiSize roi) {
    if (!value || !dst) return ippStsNullPtrErr;
    if (IppStatus s = CheckRoi(roi)) return s;
    for (int y = 0; y < roi.height; ++y) {
        Ipp8u* d = Row(dst, dstStep, y);
        for (int x = 0; x < roi.width; ++x)
            std::memcpy(d + C * x, value, C);
    }
    return ippStsNoErr;
}

// Copy for equal pixel layouts on both sides, where a row can move as one block. memmove keeps a
// row correct even when its source and destination overlap.
IppStatus CopyBytes(const Ipp8u* src, int srcStep, Ipp8u* dst, int dstStep, IppiSize roi, int bytesPerPixel) {
    if (!src || !dst) return ippStsNullPtrErr;
    if (IppStatus s = CheckRoi(roi)) return s;
    // Width times pixel size, not the step: the two images may have different steps, and padding
    // after the last pixel is left alone.
    const size_t n = static_cast<size_t>(roi.width) * bytesPerPixel;
    for (int y = 0; y < roi.height; ++y)
        std::memmove(Row(dst, dstStep, y), Row(src, srcStep, y), n);
    return ippStsNoErr;
}

// N bytes of every pixel of SrcC bytes into pixels of DstC bytes; the other
// destination bytes stay.
template <int SrcC, int DstC, int N>
IppStatus CopyPixels(const Ipp8u* src, int srcStep, Ipp8u* dst, int dstStep, IppiSize roi) {
    // N may not exceed SrcC or DstC, or a pixel would spill into its neighbour. The entries below
    // use <1, 4, 1>, <3, 4, 3> and <4, 3, 3>.
    if (!src || !dst) return ippStsNullPtrErr;
    if (IppStatus s = CheckRoi(roi)) return s;
    for (int y = 0; y < roi.height; ++y) {
        const Ipp8u* s = Row(src, srcStep, y);
        Ipp8u* d = Row(dst, dstStep, y);
        for (int x = 0; x < roi.width; ++x)
            std::memmove(d + DstC * x, s + SrcC * x, N);
    }
    return ippStsNoErr;
}

// Places the source at (left, top) inside the larger destination and fills the rest. A non-null
// value gives a constant border; a null one repeats the nearest source edge pixel. So null is a
// mode switch here, and entries that need a constant must reject it themselves.
template <int C>
IppStatus CopyBorder(const Ipp8u* src, int srcStep, IppiSize srcRoi, Ipp8u* dst, int dstStep, IppiSize dstRoi,
                     int top, int left, const Ipp8u* value) {
    if (!src || !dst) return ippStsNullPtrErr;
    // There are no right or bottom border arguments: they are whatever remains of dstRoi after the
    // offset and the source size. The source has to fit completely, and a border of zero width is
    // allowed.
    if (CheckRoi(srcRoi) || CheckRoi(dstRoi) || top < 0 || left < 0 || dstRoi.width < srcRoi.width + left ||
        dstRoi.height < srcRoi.height + top)
        return ippStsSizeErr;
    for (int y = 0; y < dstRoi.height; ++y) {
        // Border rows are mapped to the first or last source row, so s points at a real row even
        // when y lies outside the source. With top = 2 and 3 source rows, y = 0 to 6 gives sy = 0,
        // 0, 0, 1, 2, 2, 2.
        const int sy = std::clamp(y - top, 0, srcRoi.height - 1);
        // Needed besides sy, because after the clamp a border row looks like an edge row; without
        // it a constant border would show image pixels above and below.
        const bool inside = y >= top && y < top + srcRoi.height;
        const Ipp8u* s = Row(src, srcStep, sy);
        Ipp8u* d = Row(dst, dstStep, y);
        for (int x = 0; x < dstRoi.width; ++x) {
            // Negative in the left border and at least srcRoi.width in the right one. With left =
            // 2 and a source width of 4, x = 1 gives -1, clamped to column 0 when replicating, and
            // x = 6 gives 4, clamped to column 3.
            const int sx = x - left;
            if (inside && sx >= 0 && sx < srcRoi.width)
                std::memcpy(d + C * x, s + C * sx, C);
            else if (value)
                std::memcpy(d + C * x, value, C);
            else
                std::memcpy(d + C * x, s + C * std::clamp(sx, 0, srcRoi.width - 1), C);
        }
    }
    return ippStsNoErr;
}

// Reads the source in reversed row and/or column order while writing the destination forwards.
// Because later reads would hit pixels already written, a call with one buffer first moves the
// source into a temporary copy.
template <int C>
IppStatus MirrorC(const Ipp8u* src, int srcStep, Ipp8u* dst, int dstStep, IppiSize roi, IppiAxis flip) {
    if (!src || !dst) return ippStsNullPtrErr;
    if (IppStatus s = CheckRoi(roi)) return s;
    // Other values are refused first, since the two flags below are derived by exclusion and would
    // treat an unknown axis as a flip of both.
    if (flip != ippAxsHorizontal && flip != ippAxsVertical && flip != ippAxsBoth) return ippStsBadArgErr;
    // The axis names the line mirrored about: the horizontal axis swaps top and bottom, the
    // vertical one swaps left and right, and ippAxsBoth sets both flags, a turn by 180 degrees.
    const bool flipRows = flip != ippAxsVertical, flipCols = flip != ippAxsHorizontal;
    std::vector<Ipp8u> copy;
    if (src == dst) {
        // In place: mirror from a copy of the image.
        const size_t rowBytes = static_cast<size_t>(roi.width) * C;
        // The copy is packed without row padding, so the source step must change together with the
        // pointer. The vector is declared outside this block because src points into it until the
        // function returns.
        copy.resize(rowBytes * roi.height);
        for (int y = 0; y < roi.height; ++y)
            std::memcpy(&copy[rowBytes * y], Row(src, srcStep, y), rowBytes);
        src = copy.data();
        srcStep = static_cast<int>(rowBytes);
    }
    for (int y = 0; y < roi.height; ++y) {
        // With a height of 3, destination rows 0, 1, 2 read source rows 2, 1, 0; the middle row of
        // an odd height stays in place. Columns follow the same formula.
        const Ipp8u* s = Row(src, srcStep, flipRows ? roi.height - 1 - y : y);
        Ipp8u* d = Row(dst, dstStep, y);
        for (int x = 0; x < roi.width; ++x)
            std::memcpy(d + C * x, s + C * (flipCols ? roi.width - 1 - x : x), C);
    }
    return ippStsNoErr;
}

// Writes one byte per pixel from a weighted sum of the first three channels; with C = 4 the fourth
// is skipped. k follows the channel order in memory, so the caller's weights decide which channel
// counts as red.
template <int C>
IppStatus GrayC(const Ipp8u* src, int srcStep, Ipp8u* dst, int dstStep, IppiSize roi, const Ipp32f* k) {
    if (!src || !dst || !k) return ippStsNullPtrErr;
    if (IppStatus s = CheckRoi(roi)) return s;
    for (int y = 0; y < roi.height; ++y) {
        const Ipp8u* s = Row(src, srcStep, y);
        Ipp8u* d = Row(dst, dstStep, y);
        for (int x = 0; x < roi.width; ++x) {
            // The sum is kept in float and rounded once at the end, so the three products do not
            // add separate rounding errors.
            const float v = k[0] * s[C * x] + k[1] * s[C * x + 1] + k[2] * s[C * x + 2];
            // The clamp comes before the cast because weights from the caller may be negative or
            // add up to more than 1, and converting an out-of-range float to Ipp8u is undefined.
            // With GrayWeights, (255, 0, 0) gives 76.245 and so 76.
            d[x] = static_cast<Ipp8u>(std::clamp(std::nearbyint(v), 0.0f, 255.0f));
        }
    }
    return ippStsNoErr;
}

// The weights add up to 1, so a pixel with equal channels keeps its level: (100, 100, 100) gives
// 100.
const Ipp32f GrayWeights[3] = {0.299f, 0.587f, 0.114f};

} // namespace

// The array bound in the parameter is not enforced by the language; value arrives as a plain
// pointer and three bytes are read from it.
QUORIN_API IppStatus ippiSet_8u_C3R(const Ipp8u value[3], Ipp8u* pDst, int dstStep, IppiSize roiSize) {
    return SetC<3>(value, pDst, dstStep, roiSize);
}
QUORIN_API IppStatus ippiSet_8u_C4R(const Ipp8u value[4], Ipp8u* pDst, int dstStep, IppiSize roiSize) {
    return SetC<4>(value, pDst, dstStep, roiSize);
}

// Source and destination share the layout, so this is a row copy with 3 bytes per pixel. The other
// CopyBytes entries differ in that number.
QUORIN_API IppStatus ippiCopy_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                     IppiSize roiSize) {
    return CopyBytes(pSrc, srcStep, pDst, dstStep, roiSize, 3);
}
QUORIN_API IppStatus ippiCopy_8u_C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                     IppiSize roiSize) {
    return CopyBytes(pSrc, srcStep, pDst, dstStep, roiSize, 4);
}
// The unnamed last argument is ignored: whatever the caller passes, the copy is the ordinary one.
QUORIN_API IppStatus ippiCopyManaged_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                            IppiSize roiSize, int) {
    return CopyBytes(pSrc, srcStep, pDst, dstStep, roiSize, 1);
}

// One channel into the channel of a four-channel image that pDst points at.
QUORIN_API IppStatus ippiCopy_8u_C1C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                       IppiSize roiSize) {
    // The channel is chosen by the caller's pointer offset: with pDst at image + 2, bytes 2, 6, 10
    // and so on are written and the others stay.
    return CopyPixels<1, 4, 1>(pSrc, srcStep, pDst, dstStep, roiSize);
}

QUORIN_API IppStatus ippiCopy_8u_P3C3R(const Ipp8u* const pSrc[3], int srcStep, Ipp8u* pDst, int dstStep,
                                       IppiSize roiSize) {
    // The planes are tested one by one, because the array of pointers can be valid while an entry
    // in it is null.
    if (!pSrc || !pSrc[0] || !pSrc[1] || !pSrc[2] || !pDst) return ippStsNullPtrErr;
    if (IppStatus s = CheckRoi(roiSize)) return s;
    for (int y = 0; y < roiSize.height; ++y) {
        Ipp8u* d = Row(pDst, dstStep, y);
        // The three planes share one srcStep. Plane c fills bytes c, c + 3, c + 6 of the row, so
        // pSrc[0] becomes the first channel.
        for (int c = 0; c < 3; ++c) {
            const Ipp8u* s = Row(pSrc[c], srcStep, y);
            for (int x = 0; x < roiSize.width; ++x)
                d[3 * x + c] = s[x];
        }
    }
    return ippStsNoErr;
}

// Three channels into the colour channels of four; the destination alpha stays.
QUORIN_API IppStatus ippiCopy_8u_C3AC4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                        IppiSize roiSize) {
    return CopyPixels<3, 4, 3>(pSrc, srcStep, pDst, dstStep, roiSize);
}

// Drops the fourth source byte, so source pixel 1 at byte 4 lands at destination byte 3.
QUORIN_API IppStatus ippiCopy_8u_AC4C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                        IppiSize roiSize) {
    return CopyPixels<4, 3, 3>(pSrc, srcStep, pDst, dstStep, roiSize);
}

QUORIN_API IppStatus ippiCopyConstBorder_8u_C3R(const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize,
                                                Ipp8u* pDst, int dstStep, IppiSize dstRoiSize,
                                                int topBorderHeight, int leftBorderWidth,
                                                const Ipp8u value[3]) {
    // Without this test a null value would reach CopyBorder and silently switch it to edge
    // replication.
    if (!value) return ippStsNullPtrErr;
    return CopyBorder<3>(pSrc, srcStep, srcRoiSize, pDst, dstStep, dstRoiSize, topBorderHeight,
                         leftBorderWidth, value);
}
QUORIN_API IppStatus ippiCopyConstBorder_8u_C4R(const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize,
                                                Ipp8u* pDst, int dstStep, IppiSize dstRoiSize,
                                                int topBorderHeight, int leftBorderWidth,
                                                const Ipp8u value[4]) {
    if (!value) return ippStsNullPtrErr;
    return CopyBorder<4>(pSrc, srcStep, srcRoiSize, pDst, dstStep, dstRoiSize, topBorderHeight,
                         leftBorderWidth, value);
}
// Passing nullptr as the value selects edge replication, so unlike the constant forms there is no
// value to check.
QUORIN_API IppStatus ippiCopyReplicateBorder_8u_C3R(const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize,
                                                    Ipp8u* pDst, int dstStep, IppiSize dstRoiSize,
                                                    int topBorderHeight, int leftBorderWidth) {
    return CopyBorder<3>(pSrc, srcStep, srcRoiSize, pDst, dstStep, dstRoiSize, topBorderHeight,
                         leftBorderWidth, nullptr);
}
QUORIN_API IppStatus ippiCopyReplicateBorder_8u_C4R(const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize,
                                                    Ipp8u* pDst, int dstStep, IppiSize dstRoiSize,
                                                    int topBorderHeight, int leftBorderWidth) {
    return CopyBorder<4>(pSrc, srcStep, srcRoiSize, pDst, dstStep, dstRoiSize, topBorderHeight,
                         leftBorderWidth, nullptr);
}

// Constant arithmetic, each result scaled by 2^-scaleFactor and saturated.
// The AC4 forms leave the alpha channel of the destination as it is.
QUORIN_API IppStatus ippiAddC_8u_C3RSfs(const Ipp8u* pSrc, int srcStep, const Ipp8u value[3], Ipp8u* pDst,
                                        int dstStep, IppiSize roiSize, int scaleFactor) {
    // Tested here because PerChannel knows nothing of value, which the lambda reads for each
    // channel. As an example, 200 + 100 gives 150 with a scale factor of 1 and saturates to 255
    // with 0.
    if (!value) return ippStsNullPtrErr;
    return PerChannel<3, 3>(pSrc, srcStep, pDst, dstStep, roiSize,
                            [&](int v, int c) { return Scale(v + value[c], scaleFactor); });
}
// The checks happen in the out-of-place form, which gets the same buffer and step for both sides.
QUORIN_API IppStatus ippiAddC_8u_C3IRSfs(const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep,
                                         IppiSize roiSize, int scaleFactor) {
    return ippiAddC_8u_C3RSfs(pSrcDst, srcDstStep, value, pSrcDst, srcDstStep, roiSize, scaleFactor);
}
// The channel index stops at 2, so three constants are enough even though pixels are four bytes
// apart.
QUORIN_API IppStatus ippiAddC_8u_AC4RSfs(const Ipp8u* pSrc, int srcStep, const Ipp8u value[3], Ipp8u* pDst,
                                         int dstStep, IppiSize roiSize, int scaleFactor) {
    if (!value) return ippStsNullPtrErr;
    return PerChannel<4, 3>(pSrc, srcStep, pDst, dstStep, roiSize,
                            [&](int v, int c) { return Scale(v + value[c], scaleFactor); });
}
// Unlike the AC4 form, this one changes the fourth channel too and reads four constants.
QUORIN_API IppStatus ippiAddC_8u_C4IRSfs(const Ipp8u value[4], Ipp8u* pSrcDst, int srcDstStep,
                                         IppiSize roiSize, int scaleFactor) {
    if (!value) return ippStsNullPtrErr;
    return PerChannel<4, 4>(pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize,
                            [&](int v, int c) { return Scale(v + value[c], scaleFactor); });
}
// The constant is subtracted from the pixel, not the reverse. The difference is formed in int, so
// 10 - 20 is -10 and saturates to 0 instead of wrapping to 246.
QUORIN_API IppStatus ippiSubC_8u_C3IRSfs(const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep,
                                         IppiSize roiSize, int scaleFactor) {
    if (!value) return ippStsNullPtrErr;
    return PerChannel<3, 3>(pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize,
                            [&](int v, int c) { return Scale(v - value[c], scaleFactor); });
}
QUORIN_API IppStatus ippiSubC_8u_C4IRSfs(const Ipp8u value[4], Ipp8u* pSrcDst, int srcDstStep,
                                         IppiSize roiSize, int scaleFactor) {
    if (!value) return ippStsNullPtrErr;
    return PerChannel<4, 4>(pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize,
                            [&](int v, int c) { return Scale(v - value[c], scaleFactor); });
}
// The single constant comes by value, so there is no pointer to test. Products reach 65025 and
// usually need a scale factor: 128 * 128 = 16384 gives 128 with a factor of 7 and 64 with 8.
QUORIN_API IppStatus ippiMulC_8u_C1RSfs(const Ipp8u* pSrc, int srcStep, Ipp8u value, Ipp8u* pDst, int dstStep,
                                        IppiSize roiSize, int scaleFactor) {
    return PerChannel<1, 1>(pSrc, srcStep, pDst, dstStep, roiSize,
                            [&](int v, int) { return Scale(v * value, scaleFactor); });
}
QUORIN_API IppStatus ippiMulC_8u_C3RSfs(const Ipp8u* pSrc, int srcStep, const Ipp8u value[3], Ipp8u* pDst,
                                        int dstStep, IppiSize roiSize, int scaleFactor) {
    if (!value) return ippStsNullPtrErr;
    return PerChannel<3, 3>(pSrc, srcStep, pDst, dstStep, roiSize,
                            [&](int v, int c) { return Scale(v * value[c], scaleFactor); });
}
QUORIN_API IppStatus ippiMulC_8u_C4RSfs(const Ipp8u* pSrc, int srcStep, const Ipp8u value[4], Ipp8u* pDst,
                                        int dstStep, IppiSize roiSize, int scaleFactor) {
    if (!value) return ippStsNullPtrErr;
    return PerChannel<4, 4>(pSrc, srcStep, pDst, dstStep, roiSize,
                            [&](int v, int c) { return Scale(v * value[c], scaleFactor); });
}
// Multiplies three channels of a four-byte pixel; alpha is not scaled along with the colours.
QUORIN_API IppStatus ippiMulC_8u_AC4RSfs(const Ipp8u* pSrc, int srcStep, const Ipp8u value[3], Ipp8u* pDst,
                                         int dstStep, IppiSize roiSize, int scaleFactor) {
    if (!value) return ippStsNullPtrErr;
    return PerChannel<4, 3>(pSrc, srcStep, pDst, dstStep, roiSize,
                            [&](int v, int c) { return Scale(v * value[c], scaleFactor); });
}
QUORIN_API IppStatus ippiMulC_8u_C3IRSfs(const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep,
                                         IppiSize roiSize, int scaleFactor) {
    return ippiMulC_8u_C3RSfs(pSrcDst, srcDstStep, value, pSrcDst, srcDstStep, roiSize, scaleFactor);
}
QUORIN_API IppStatus ippiMulC_8u_C4IRSfs(const Ipp8u value[4], Ipp8u* pSrcDst, int srcDstStep,
                                         IppiSize roiSize, int scaleFactor) {
    return ippiMulC_8u_C4RSfs(pSrcDst, srcDstStep, value, pSrcDst, srcDstStep, roiSize, scaleFactor);
}

// Source and destination are the same pointer, which is what makes MirrorC work from a temporary
// copy.
QUORIN_API IppStatus ippiMirror_8u_C3IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, IppiAxis flip) {
    return MirrorC<3>(pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize, flip);
}
QUORIN_API IppStatus ippiMirror_8u_C4IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, IppiAxis flip) {
    return MirrorC<4>(pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize, flip);
}
QUORIN_API IppStatus ippiMirror_8u_C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                       IppiSize roiSize, IppiAxis flip) {
    if (pSrc == pDst) return ippStsBadArgErr; // the in-place form is its own entry
    return MirrorC<4>(pSrc, srcStep, pDst, dstStep, roiSize, flip);
}

// Grey from the first three channels in the published weights (red first).
QUORIN_API IppStatus ippiRGBToGray_8u_AC4C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                             IppiSize roiSize) {
    return GrayC<4>(pSrc, srcStep, pDst, dstStep, roiSize, GrayWeights);
}
// The weights come from the caller; GrayC itself rejects a null coeffs.
QUORIN_API IppStatus ippiColorToGray_8u_C3C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                              IppiSize roiSize, const Ipp32f coeffs[3]) {
    return GrayC<3>(pSrc, srcStep, pDst, dstStep, roiSize, coeffs);
}
QUORIN_API IppStatus ippiColorToGray_8u_AC4C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                               IppiSize roiSize, const Ipp32f coeffs[3]) {
    return GrayC<4>(pSrc, srcStep, pDst, dstStep, roiSize, coeffs);
}
