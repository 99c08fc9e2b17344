// portable: colour layouts of 16- and 32-bit pixels, device-independent
// bitmap headers and their reader, and the RLE decoders, working on memory.
#include "DIBFormat.h"

#include <algorithm>

// The fields are stacked from bit 0 upwards: blue, then green, then red. A shift is the distance
// that brings bit 7 of an 8-bit colour to the top bit of its field, and a fill is the number of
// low bits the field lacks. Counts 5, 6, 5 give masks 0xF800, 0x7E0 and 0x1F, shifts 8, 3 and 3,
// and fills 3, 2 and 3. BlueShift counts the other way, so PackRGB and UnpackRGB swap directions
// for blue.
TDIBBitFields BitFieldsFromCounts(Int32 R, Int32 G, Int32 B) {
    R = std::clamp(R, 1, 8);
    G = std::clamp(G, 1, 8);
    B = std::clamp(B, 1, 8);
    TDIBBitFields f{};
    f.RedBits = R;
    f.GreenBits = G;
    f.BlueBits = B;
    f.BlueMask = (1 << B) - 1;
    f.GreenMask = ((1 << G) - 1) << B;
    f.RedMask = ((1 << R) - 1) << (G + B);
    f.RedShift = R + G + B - 8;
    f.GreenShift = G + B - 8;
    f.BlueShift = 8 - B;
    f.RedFill = 8 - R;
    f.GreenFill = 8 - G;
    f.BlueFill = 8 - B;
    return f;
}

Int32 CountMaskBits(Cardinal Mask) {
    // The lowest set bit among bits 0..30, then the run of ones from there;
    // the run may continue into bit 31.
    Int32 i = 0;
    while (i < 31 && !(Mask & (1u << i)))
        ++i;
    if (i == 31) return 0;
    Int32 n = 0;
    // Testing i + n first keeps the shift below 32, where it would be undefined. For 0x7E0 the run
    // starts at i = 5 and n ends at 6.
    while (i + n < 32 && (Mask & (1u << (i + n))))
        ++n;
    return n;
}

// Only the run lengths are passed on; positions come from the blue-lowest stacking. A zero mask
// counts 0 bits and is then clamped to 1.
TDIBBitFields BitFieldsFromMasks(Cardinal R, Cardinal G, Cardinal B) {
    return BitFieldsFromCounts(CountMaskBits(R), CountMaskBits(G), CountMaskBits(B));
}

namespace {
// Shifts that may be negative (a red field below bit 8) go the other way.
inline Cardinal ShiftLeft(Cardinal v, Int32 s) {
    return s >= 0 ? v << s : v >> -s;
}
inline Cardinal ShiftRight(Cardinal v, Int32 s) {
    return s >= 0 ? v >> s : v << -s;
}
} // namespace

// Each mask cuts off the low colour bits the field has no room for. In 5-6-5, red 0xFF shifts to
// 0xFF00 and is masked to 0xF800.
Cardinal PackRGB(const TDIBBitFields& F, Byte R, Byte G, Byte B) {
    return (ShiftLeft(R, F.RedShift) & Cardinal(F.RedMask)) |
           (ShiftLeft(G, F.GreenShift) & Cardinal(F.GreenMask)) |
           (ShiftRight(B, F.BlueShift) & Cardinal(F.BlueMask));
}

void UnpackRGB(const TDIBBitFields& F, Cardinal Pixel, Byte& R, Byte& G, Byte& B) {
    Cardinal r = ShiftRight(Pixel & Cardinal(F.RedMask), F.RedShift) & 0xFF;
    // The top bits are repeated in the empty low ones, so a full 5-bit field gives 0xF8 | 0x1F =
    // 0xFF and not 0xF8.
    r |= r >> F.RedFill;
    Cardinal g = ShiftRight(Pixel & Cardinal(F.GreenMask), F.GreenShift) & 0xFF;
    g |= g >> F.GreenFill;
    Cardinal b = ShiftLeft(Pixel & Cardinal(F.BlueMask), F.BlueShift) & 0xFF;
    b |= b >> F.BlueFill;
    R = static_cast<Byte>(r);
    G = static_cast<Byte>(g);
    B = static_cast<Byte>(b);
}

void SwapRedBlueTable(Cardinal* Table) {
    for (int i = 0; i < 256; ++i)
        Table[i] = SwapRedBlue(Table[i]);
}

bool ValidDIBBitCount(Int32 BitCount) {
    switch (BitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        return true;
    default:
        return false;
    }
}

// A zero width or bit count gives stride 0, which fits any height and must not reach the division.
// At 30000 pixels of 32 bits the stride is 120000, so at most 17895 rows pass.
bool DIBSizeFits(Int32 Width, Int32 Height, Int32 BitCount) {
    if (Width < 0 || Height < 0 || BitCount < 0 || BitCount > 32) return false;
    const Int64 stride = DIBStride(Width, BitCount);
    constexpr Int64 limit = (Int64(1) << 31) - 1;
    return stride <= limit && (stride == 0 || Int64(Height) <= limit / stride);
}

// The reason names the first field that fails, and later checks rely on earlier ones having
// passed.
const wchar_t* CheckDIBHeader(const TDIBHeader& H) {
    if (H.HeaderSize != 12 && H.HeaderSize != 40) return L"header size";
    if (!ValidDIBBitCount(H.BitCount)) return L"bit count";
    if (H.Width <= 0) return L"width";
    // INT32_MIN has no positive counterpart, so it must be refused before the negation below.
    if (H.Height == 0 || H.Height == INT32_MIN) return L"height";
    const Int32 h = H.Height < 0 ? -H.Height : H.Height;
    if (!DIBSizeFits(H.Width, h, H.BitCount)) return L"image size";
    switch (H.Compression) {
    case 0:
        break;
    // Run-length data is accepted only at its own depth and with a positive height, as the
    // decoders place stream row 0 at the bottom.
    case 1:
        if (H.BitCount != 8 || H.Height < 0) return L"compression";
        break;
    case 2:
        if (H.BitCount != 4 || H.Height < 0) return L"compression";
        break;
    case 3:
        if (H.BitCount != 16 && H.BitCount != 32) return L"compression";
        break;
    default:
        return L"compression";
    }
    // The length of a compressed block can't be worked out from the dimensions, so the header has
    // to state it.
    if ((H.Compression == 1 || H.Compression == 2) && H.SizeImage <= 0) return L"image size";
    if (H.ColorsUsed < 0) return L"colour count";
    return nullptr;
}

namespace {

// Assembling little-endian values byte by byte works at any alignment and on any host byte order.
Word Get16(const Byte* p) { return Word(p[0] | (p[1] << 8)); }
Cardinal Get32(const Byte* p) { return Cardinal(Get16(p)) | (Cardinal(Get16(p + 2)) << 16); }

} // namespace

TDIBReadStatus ReadDIBLayout(const Byte* Data, std::size_t Size, Int64 Available, TDIBLayout& Out) {
    Out = TDIBLayout{};
    // Reads are bounded by both the bytes in hand and the stated total length.
    const Int64 have = std::min(Int64(Size), Available);
    auto fail = [&Out](TDIBReadStatus Status, const wchar_t* Why) {
        Out.Reason = Why;
        return Status;
    };
    if (!Data || have <= 0) return TDIBReadStatus::Empty;
    if (have < 4) return fail(TDIBReadStatus::Invalid, L"header size");
    TDIBHeader& h = Out.Header;
    const Cardinal headerSize = Get32(Data);
    if (headerSize == 12) {
        if (have < 12) return fail(TDIBReadStatus::Truncated, L"header");
        h.HeaderSize = 12;
        // These 16-bit fields are unsigned, so this form never yields a negative height, and
        // Compression stays 0.
        h.Width = Get16(Data + 4);
        h.Height = Get16(Data + 6);
        h.BitCount = Get16(Data + 10);
    } else if (headerSize == 40) {
        if (have < 40) return fail(TDIBReadStatus::Truncated, L"header");
        const Cardinal sizeImage = Get32(Data + 20), colorsUsed = Get32(Data + 32);
        // Sizes beyond the signed range are as hostile as negative ones.
        if (sizeImage > 0x7FFFFFFFu) return fail(TDIBReadStatus::Invalid, L"image size");
        if (colorsUsed > 0x7FFFFFFFu) return fail(TDIBReadStatus::Invalid, L"colour count");
        h.HeaderSize = 40;
        h.Width = Int32(Get32(Data + 4));
        h.Height = Int32(Get32(Data + 8));
        h.BitCount = Get16(Data + 14);
        h.Compression = Int32(Get32(Data + 16));
        h.SizeImage = Int32(sizeImage);
        h.ColorsUsed = Int32(colorsUsed);
    } else {
        return fail(TDIBReadStatus::Invalid, L"header size");
    }
    // Every field is checked before the rest is looked at.
    if (const wchar_t* why = CheckDIBHeader(h)) return fail(TDIBReadStatus::Invalid, why);
    Int64 pos = h.HeaderSize;
    if (h.Compression == 3) {
        // The three masks follow the 40-byte header and are not counted in it, so the colour table
        // then starts at 52.
        if (have < pos + 12) return fail(TDIBReadStatus::Truncated, L"colour masks");
        h.BitFields = BitFieldsFromMasks(Get32(Data + pos), Get32(Data + pos + 4), Get32(Data + pos + 8));
        pos += 12;
    } else {
        h.BitFields = h.BitCount == 16 ? BitFieldsFromCounts(5, 5, 5) : DefaultBitFields();
    }
    Int32 count = h.ColorsUsed;
    // Zero colours used means a full table at low depths: 16 entries for 4 bits.
    if (count == 0 && h.BitCount <= 8) count = 1 << h.BitCount;
    h.ColorCount = std::min(count, 256);
    const Int64 entry = h.HeaderSize == 12 ? 3 : 4; // core entries have no fourth byte
    if (have < pos + entry * h.ColorCount) return fail(TDIBReadStatus::Truncated, L"colour table");
    for (Int32 i = 0; i < h.ColorCount; ++i) {
        const Byte* e = Data + pos + entry * i;
        Out.ColorTable[i] = entry == 3 ? Cardinal(e[0]) | Cardinal(e[1]) << 8 | Cardinal(e[2]) << 16 : Get32(e);
    }
    pos += entry * h.ColorCount;
    // Entries beyond the 256 kept still stand between the table and the pixels.
    if (h.HeaderSize == 40 && h.ColorsUsed > h.ColorCount) pos += 4 * Int64(h.ColorsUsed - h.ColorCount);
    // This also keeps Available - pos from going negative in the pixel check.
    if (pos > Available) return fail(TDIBReadStatus::Truncated, L"colour table");
    const Int32 rows = h.Height < 0 ? -h.Height : h.Height;
    const bool compressed = h.Compression == 1 || h.Compression == 2;
    const Int64 expanded = DIBStride(h.Width, h.BitCount) * rows;
    // SizeImage counts only for compressed data; otherwise the length follows from stride and
    // rows.
    Out.PixelBytes = compressed ? Int64(h.SizeImage) : expanded;
    if (Out.PixelBytes > Available - pos) return fail(TDIBReadStatus::Truncated, L"pixels");
    if (compressed && expanded > DIBMaxExpandedRLE) return fail(TDIBReadStatus::Invalid, L"image size");
    Out.PixelOffset = pos;
    return TDIBReadStatus::Ok;
}

namespace {

// Reads byte pairs of an RLE stream; writes only inside the rows.
template <int Bits>
void DecodeRLE(const Byte* Src, Int64 SrcSize, Byte* Dst, Int32 Width, Int32 Height, Int64 Stride) {
    Int64 pos = 0;
    Int64 x = 0, y = 0;
    auto put = [&](Int64 px, Byte v) {
        // Runs, literals and deltas may all carry x or y out of the picture, so the test sits at
        // the one place that writes. Pixels the stream skips keep what Dst held.
        if (px < 0 || px >= Width || y < 0 || y >= Height) return;
        Byte* row = Dst + (Height - 1 - y) * Stride;
        if (Bits == 8) {
            row[px] = v;
        } else {
            Byte& b = row[px >> 1];
            // The even pixel of a pair lies in the high nibble; the neighbour's nibble is
            // preserved.
            b = (px & 1) ? Byte((b & 0xF0) | (v & 0x0F)) : Byte((b & 0x0F) | (v << 4));
        }
    };
    while (pos + 2 <= SrcSize && y < Height) {
        const Byte first = Src[pos], second = Src[pos + 1];
        pos += 2;
        if (first != 0) {
            // A 4-bit run alternates the two nibbles, high first: bytes 05 12 give 1, 2, 1, 2, 1.
            for (Int32 i = 0; i < first && x < Width; ++i, ++x)
                put(x, Bits == 8 ? second : Byte((i & 1) ? (second & 0x0F) : (second >> 4)));
        } else if (second == 0) {
            x = 0;
            ++y;
        } else if (second == 1) {
            return;
        } else if (second == 2) {
            if (pos + 2 > SrcSize) return;
            // Deltas are unsigned, so the position moves only right and to later stream rows.
            x += Src[pos];
            y += Src[pos + 1];
            pos += 2;
        } else {
            const Int32 n = second;
            // Five 4-bit literals take 3 bytes. If the input ends sooner, the pixels present are
            // still written.
            const Int64 bytes = Bits == 8 ? n : (n + 1) / 2;
            const Int64 avail = std::min<Int64>(bytes, SrcSize - pos);
            for (Int32 i = 0; i < n; ++i) {
                const Int64 at = Bits == 8 ? i : i / 2;
                if (at >= avail) break;
                const Byte b = Src[pos + at];
                put(x + i, Bits == 8 ? b : Byte((i & 1) ? (b & 0x0F) : (b >> 4)));
            }
            x += n;
            pos += bytes;
        }
        // Only literals can leave pos odd: three 8-bit ones move it from 2 to 5, and the next pair
        // starts at 6.
        pos = (pos + 1) & ~Int64(1); // word alignment
    }
}

} // namespace

// Dst must hold Height rows of Stride bytes, since writes are checked against Width and Height but
// not against Stride.
void DecodeRLE8(const Byte* Src, Int64 SrcSize, Byte* Dst, Int32 Width, Int32 Height, Int64 Stride) {
    DecodeRLE<8>(Src, SrcSize, Dst, Width, Height, Stride);
}

void DecodeRLE4(const Byte* Src, Int64 SrcSize, Byte* Dst, Int32 Width, Int32 Height, Int64 Stride) {
    DecodeRLE<4>(Src, SrcSize, Dst, Width, Height, Stride);
}
