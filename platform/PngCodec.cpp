// portable: PNG decoding and encoding over zlib.
#include "PngCodec.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <limits>

namespace {

// Turns PNG bytes into 8-bit RGBA pixels, and RGB rows into PNG bytes. Decoding walks the chunks,
// checks their CRCs and gathers header, palette, transparency and compressed data. The header then
// fixes the exact inflated size, which InflateExact must meet, and TDecoder unfilters the rows and
// converts them to RGBA, in one go for a plain image or pass by pass for an Adam7 one. The encoder
// writes a single IDAT chunk of rows, sharing the CRC and big-endian helpers' byte order with the
// decoder.
const Byte PngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

Cardinal ReadBE32(const Byte* p) {
    return (Cardinal(p[0]) << 24) | (Cardinal(p[1]) << 16) | (Cardinal(p[2]) << 8) | Cardinal(p[3]);
}

void PutBE32(std::vector<Byte>& v, Cardinal x) {
    v.push_back(Byte(x >> 24));
    v.push_back(Byte(x >> 16));
    v.push_back(Byte(x >> 8));
    v.push_back(Byte(x));
}

// Entry n is the CRC register after the eight bits of n are shifted out with the reflected
// polynomial, which lets PngCrc32 work a byte at a time. Built once, on first use.
const std::array<Cardinal, 256>& CrcTable() {
    static const std::array<Cardinal, 256> table = [] {
        std::array<Cardinal, 256> t{};
        for (Cardinal n = 0; n < 256; ++n) {
            Cardinal c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Samples per pixel; a palette pixel is one index. PngDecode calls this after DepthAllowed has
// turned unknown types away, so the 0 does not reach the row arithmetic.
int ChannelsOf(Byte colorType) {
    switch (colorType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
    }
}

// Later code relies on these pairs: depths below 8 divide a byte evenly, so Sample never has to
// join two bytes for them, and the default case of StorePixel can take colour type 6 for granted.
bool DepthAllowed(Byte colorType, Byte depth) {
    switch (colorType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
    }
}

// Picks the neighbour (a left, b above, c upper left) nearest to a + b - c. Ties go to a, then b,
// and the format depends on that order. With 50, 60 and 40 the estimate is 70, the distances are
// 20, 10 and 30, and b is returned.
Byte PaethPredictor(int a, int b, int c) {
    int p = a + b - c;
    int pa = p > a ? p - a : a - p;
    int pb = p > b ? p - b : b - p;
    int pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) return Byte(a);
    if (pb <= pc) return Byte(b);
    return Byte(c);
}

// Undoes the filter of one row in place; prev is the previous unfiltered row
// of the same pass (zeros for the first row).
bool Unfilter(Byte type, Byte* row, const Byte* prev, std::size_t len, std::size_t bpp) {
    switch (type) {
    case 0: return true;
    case 1:
        // The first pixel has no left neighbour and stays as it is. The loop must run left to
        // right, because row[i - bpp] has to be unfiltered already.
        for (std::size_t i = bpp; i < len; ++i) row[i] = Byte(row[i] + row[i - bpp]);
        return true;
    case 2:
        for (std::size_t i = 0; i < len; ++i) row[i] = Byte(row[i] + prev[i]);
        return true;
    case 3:
        for (std::size_t i = 0; i < len; ++i) {
            int left = i >= bpp ? row[i - bpp] : 0;
            // The sum is an int, so 200 and 100 average to 150; only the final addition wraps to a
            // byte.
            row[i] = Byte(row[i] + ((left + prev[i]) >> 1));
        }
        return true;
    case 4:
        for (std::size_t i = 0; i < len; ++i) {
            int left = i >= bpp ? row[i - bpp] : 0;
            int upLeft = i >= bpp ? prev[i - bpp] : 0;
            row[i] = Byte(row[i] + PaethPredictor(left, prev[i], upLeft));
        }
        return true;
    default: return false;
    }
}

struct TPass {
    int X0, Y0, DX, DY;
};
// First column, first row, column step and row step of the passes, in the order their data is
// stored. The size sum and the decoding loop both depend on that order.
const TPass Adam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// Conversion state for one decode. Img refers to the image being built, and Channels and
// BitsPerPixel must be set from the header before rows are measured or read.
struct TDecoder {
    TPngImageData& Img;
    int Channels = 0;
    std::size_t BitsPerPixel = 0;
    std::array<Byte, 256 * 4> Palette{}; // RGBA
    int PaletteSize = 0;
    // Set when a tRNS chunk names one gray or RGB colour as transparent. The colour is kept at the
    // file's own depth.
    bool HasTrnsKey = false;
    Word TrnsGray = 0;
    Word TrnsRgb[3] = {0, 0, 0};

    explicit TDecoder(TPngImageData& img) : Img(img) {}

    // Rounds up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes.
    std::size_t RowBytes(std::size_t width) const { return (width * BitsPerPixel + 7) / 8; }

    // Sample s (0-based) of an unfiltered row, at its stored depth.
    Word Sample(const Byte* row, std::size_t s) const {
        switch (Img.BitDepth) {
        case 16: return Word((row[2 * s] << 8) | row[2 * s + 1]);
        case 8: return row[s];
        default: {
            std::size_t bit = s * Img.BitDepth;
            // Packed samples start at the high bits. At depth 2, sample 5 begins at bit 10, so it
            // lies in byte 1 with a shift of 8 - 2 - 2 = 4.
            int shift = 8 - Img.BitDepth - int(bit & 7);
            return Word((row[bit >> 3] >> shift) & ((1 << Img.BitDepth) - 1));
        }
        }
    }

    // Scales a sample so that the largest value becomes 255: depth 4 repeats the nibble (0xA gives
    // 0xAA), depth 2 repeats the pair (2 gives 0xAA), and depth 16 keeps the high byte. Palette
    // indexes must not pass through here.
    Byte To8(Word v) const {
        switch (Img.BitDepth) {
        case 16: return Byte(v >> 8);
        case 8: return Byte(v);
        case 4: return Byte(v * 0x11);
        case 2: return Byte(v * 0x55);
        default: return Byte(v ? 255 : 0);
        }
    }

    void StorePixel(const Byte* row, std::size_t i, Byte* dst) const {
        const std::size_t s = i * std::size_t(Channels);
        switch (Img.ColorType) {
        case 0: {
            Word g = Sample(row, s);
            dst[0] = dst[1] = dst[2] = To8(g);
            // Compared before scaling: the 16-bit values 0x1234 and 0x1250 both shrink to 0x12,
            // yet only the exact key is transparent.
            dst[3] = (HasTrnsKey && g == TrnsGray) ? 0 : 255;
            break;
        }
        case 2: {
            Word r = Sample(row, s), g = Sample(row, s + 1), b = Sample(row, s + 2);
            dst[0] = To8(r);
            dst[1] = To8(g);
            dst[2] = To8(b);
            dst[3] = (HasTrnsKey && r == TrnsRgb[0] && g == TrnsRgb[1] && b == TrnsRgb[2]) ? 0 : 255;
            break;
        }
        case 3: {
            Word idx = Sample(row, s);
            // An index past the palette reads as opaque black.
            if (idx < PaletteSize) {
                std::memcpy(dst, &Palette[std::size_t(idx) * 4], 4);
            } else {
                dst[0] = dst[1] = dst[2] = 0;
                dst[3] = 255;
            }
            break;
        }
        case 4:
            dst[0] = dst[1] = dst[2] = To8(Sample(row, s));
            dst[3] = To8(Sample(row, s + 1));
            break;
        default:
            dst[0] = To8(Sample(row, s));
            dst[1] = To8(Sample(row, s + 1));
            dst[2] = To8(Sample(row, s + 2));
            dst[3] = To8(Sample(row, s + 3));
            break;
        }
    }

    // Unfilters and stores one pass (or the whole image) from the inflated data.
    bool DecodePass(const Byte*& src, const Byte* end, std::size_t x0, std::size_t y0, std::size_t dx,
                    std::size_t dy) {
        const std::size_t w = std::size_t(Img.Width), h = std::size_t(Img.Height);
        // A small image has no pixels in some passes. Such a pass takes no bytes, not even filter
        // bytes, and the size sum in PngDecode skips it likewise.
        if (x0 >= w || y0 >= h) return true;
        // Columns and rows of the pass, rounded up: width 10 with x0 4 and dx 8 gives (10 - 4 + 7)
        // / 8 = 1, column 4 alone.
        const std::size_t pw = (w - x0 + dx - 1) / dx, ph = (h - y0 + dy - 1) / dy;
        const std::size_t len = RowBytes(pw);
        // Filters work on bytes, so for pixels smaller than a byte the left neighbour is the byte
        // before.
        const std::size_t bpp = BitsPerPixel >= 8 ? BitsPerPixel / 8 : 1;
        std::vector<Byte> prev(len, 0), cur(len);
        for (std::size_t r = 0; r < ph; ++r) {
            if (std::size_t(end - src) < len + 1) return false;
            Byte type = *src++;
            std::memcpy(cur.data(), src, len);
            src += len;
            if (!Unfilter(type, cur.data(), prev.data(), len, bpp)) return false;
            Byte* out = Img.Rgba.data() + ((y0 + r * dy) * w + x0) * 4;
            for (std::size_t i = 0; i < pw; ++i) StorePixel(cur.data(), i, out + i * dx * 4);
            // The next row's filter needs this row unfiltered. Swapping avoids a copy, and the old
            // contents now in cur are overwritten in full.
            prev.swap(cur);
        }
        return true;
    }
};

// Inflates into exactly `expected` bytes; any other size is damaged data.
// The output grows as data arrives, so a header that claims a huge image
// over a few bytes of data allocates little before it is rejected.
TPngStatus InflateExact(const std::vector<Byte>& in, std::size_t expected, std::vector<Byte>& out) {
    out.clear();
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return TPngStatus::BadData;
    zs.next_in = const_cast<Byte*>(in.data());
    // PngDecode keeps the IDAT total within 0x7FFFFFFF, so the size fits in uInt.
    zs.avail_in = uInt(in.size());
    std::size_t produced = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (produced == out.size()) {
            if (out.size() == expected) {
                // Full: anything but the end of the stream is surplus data.
                Byte probe;
                // The spare byte gives inflate room to go on to the end marker and checksum when
                // the image bytes have just filled the buffer. If a byte lands in it, the stream
                // is too long.
                zs.next_out = &probe;
                zs.avail_out = 1;
                rc = inflate(&zs, Z_NO_FLUSH);
                if (zs.avail_out == 0) rc = Z_DATA_ERROR;
                break;
            }
            // Starts at 64 KiB and doubles, capped at expected: for 200000 the sizes are 65536,
            // 131072 and 200000.
            std::size_t grow = out.size() < 65536 ? 65536 : out.size();
            out.resize(expected - out.size() < grow ? expected : out.size() + grow);
        }
        zs.next_out = out.data() + produced;
        zs.avail_out = uInt(out.size() - produced);
        rc = inflate(&zs, Z_NO_FLUSH);
        produced = out.size() - zs.avail_out;
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;
    }
    inflateEnd(&zs);
    // Catches both kinds of short data: a stream that ends properly but too early, and input that
    // runs out before the stream's end.
    if (rc != Z_STREAM_END || produced != expected) return TPngStatus::BadData;
    return TPngStatus::Ok;
}

} // namespace

const char* PngStatusText(TPngStatus status) {
    switch (status) {
    case TPngStatus::Ok: return "ok";
    case TPngStatus::Truncated: return "PNG data is truncated";
    case TPngStatus::BadSignature: return "Not a PNG file";
    case TPngStatus::BadCrc: return "PNG chunk check value does not match";
    case TPngStatus::BadHeader: return "PNG header is invalid";
    case TPngStatus::TooLarge: return "PNG image is too large";
    case TPngStatus::BadData: return "PNG image data is damaged";
    case TPngStatus::Unsupported: return "PNG feature not supported";
    }
    return "?";
}

// Inverting on entry and exit lets data be split: passing one block's result as crc for the next
// gives the value of both joined. With size 0, crc comes back unchanged.
Cardinal PngCrc32(const Byte* data, std::size_t size, Cardinal crc) {
    const auto& t = CrcTable();
    Cardinal c = crc ^ 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = t[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

TPngStatus PngDecode(const Byte* data, std::size_t size, TPngImageData& out) {
    // Cleared first, and filled only at the very end, so after a failure the caller holds an empty
    // image.
    out = TPngImageData{};
    if (!data || size < 8) return TPngStatus::Truncated;
    if (std::memcmp(data, PngSignature, 8) != 0) return TPngStatus::BadSignature;

    TPngImageData img;
    TDecoder dec(img);
    std::vector<Byte> idat;
    bool haveHeader = false, haveEnd = false;
    std::size_t pos = 8;
    while (!haveEnd) {
        // A chunk has 12 bytes besides its body: length, type and CRC. pos never passes size, so
        // the unsigned subtraction cannot wrap.
        if (size - pos < 12) return TPngStatus::Truncated;
        const Cardinal len = ReadBE32(data + pos);
        if (len > 0x7FFFFFFFu || len > size - pos - 12) return TPngStatus::Truncated;
        const Byte* type = data + pos + 4;
        const Byte* body = data + pos + 8;
        // The CRC covers type and body but not the length. The limit on len above keeps len + 4
        // from wrapping.
        if (PngCrc32(type, len + 4) != ReadBE32(body + len)) return TPngStatus::BadCrc;
        pos += 12 + std::size_t(len);
        auto is = [type](const char* name) { return std::memcmp(type, name, 4) == 0; };

        if (!haveHeader && !is("IHDR")) return TPngStatus::BadHeader;
        if (is("IHDR")) {
            if (haveHeader || len != 13) return TPngStatus::BadHeader;
            haveHeader = true;
            Cardinal w = ReadBE32(body), h = ReadBE32(body + 4);
            img.BitDepth = body[8];
            img.ColorType = body[9];
            if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return TPngStatus::BadHeader;
            if (!DepthAllowed(img.ColorType, img.BitDepth)) return TPngStatus::BadHeader;
            if (body[10] != 0 || body[11] != 0 || body[12] > 1) return TPngStatus::BadHeader;
            // 8192 by 8192 is 67108864 pixels, exactly the limit, and still passes.
            if (std::size_t(w) * std::size_t(h) > PngMaxPixels) return TPngStatus::TooLarge;
            img.Width = Int32(w);
            img.Height = Int32(h);
            img.Interlaced = body[12] == 1;
            dec.Channels = ChannelsOf(img.ColorType);
            dec.BitsPerPixel = std::size_t(dec.Channels) * img.BitDepth;
            img.HasTransparency = img.ColorType == 4 || img.ColorType == 6;
        } else if (is("PLTE")) {
            if (len % 3 != 0 || len / 3 > 256 || len == 0) return TPngStatus::BadHeader;
            dec.PaletteSize = int(len / 3);
            for (int i = 0; i < dec.PaletteSize; ++i) {
                dec.Palette[i * 4 + 0] = body[i * 3 + 0];
                dec.Palette[i * 4 + 1] = body[i * 3 + 1];
                dec.Palette[i * 4 + 2] = body[i * 3 + 2];
                dec.Palette[i * 4 + 3] = 255;
            }
        } else if (is("tRNS")) {
            if (img.ColorType == 3) {
                // The chunk may be shorter than the palette; entries past its end keep the alpha
                // of 255 that PLTE gave them.
                for (Cardinal i = 0; i < len && i < 256; ++i) dec.Palette[i * 4 + 3] = body[i];
                img.HasTransparency = true;
            } else if (img.ColorType == 0 && len == 2) {
                dec.HasTrnsKey = true;
                dec.TrnsGray = Word((body[0] << 8) | body[1]);
                img.HasTransparency = true;
            } else if (img.ColorType == 2 && len == 6) {
                dec.HasTrnsKey = true;
                for (int i = 0; i < 3; ++i) dec.TrnsRgb[i] = Word((body[2 * i] << 8) | body[2 * i + 1]);
                img.HasTransparency = true;
            }
        } else if (is("pHYs")) {
            if (len == 9) {
                img.HasPhys = true;
                img.PhysX = ReadBE32(body);
                img.PhysY = ReadBE32(body + 4);
                img.PhysUnit = body[8];
            }
        } else if (is("IDAT")) {
            if (idat.size() + len > 0x7FFFFFFFu) return TPngStatus::TooLarge;
            // The compressed stream may be cut at any byte between IDAT chunks, so the pieces are
            // joined before inflating.
            idat.insert(idat.end(), body, body + len);
        } else if (is("IEND")) {
            haveEnd = true;
        } else if ((type[0] & 0x20) == 0) {
            // An unknown critical chunk cannot be skipped safely.
            return TPngStatus::Unsupported;
        }
    }
    if (!haveHeader) return TPngStatus::BadHeader;
    if (img.ColorType == 3 && dec.PaletteSize == 0) return TPngStatus::BadHeader;

    // The exact size of the filtered data follows from the header.
    const std::size_t w = std::size_t(img.Width), h = std::size_t(img.Height);
    std::size_t expected = 0;
    if (img.Interlaced) {
        for (const TPass& p : Adam7) {
            if (std::size_t(p.X0) >= w || std::size_t(p.Y0) >= h) continue;
            std::size_t pw = (w - p.X0 + p.DX - 1) / p.DX, ph = (h - p.Y0 + p.DY - 1) / p.DY;
            // The added 1 is the row's filter byte. An 8 by 8 gray image at depth 8 has 15 rows
            // over the seven passes, so it needs 64 + 15 = 79 bytes, against 72 without
            // interlacing.
            expected += ph * (dec.RowBytes(pw) + 1);
        }
    } else {
        expected = h * (dec.RowBytes(w) + 1);
    }
    // InflateExact passes buffer sizes to zlib as uInt, so expected has to fit in one.
    if (expected > std::size_t(std::numeric_limits<uInt>::max())) return TPngStatus::TooLarge;

    std::vector<Byte> raw;
    TPngStatus st = InflateExact(idat, expected, raw);
    if (st != TPngStatus::Ok) return st;
    img.Rgba.assign(w * h * 4, 0);
    const Byte* src = raw.data();
    const Byte* end = raw.data() + raw.size();
    if (img.Interlaced) {
        for (const TPass& p : Adam7)
            if (!dec.DecodePass(src, end, p.X0, p.Y0, p.DX, p.DY)) return TPngStatus::BadData;
    } else if (!dec.DecodePass(src, end, 0, 0, 1, 1)) {
        return TPngStatus::BadData;
    }
    // The move must come last, because dec refers to img and writes its pixels up to this point.
    out = std::move(img);
    return TPngStatus::Ok;
}

namespace {
// Appends length, type, body and CRC. start is taken after the length because the CRC leaves the
// length out. body may be null when len is 0, as for IEND.
void PutChunk(std::vector<Byte>& v, const char* type, const Byte* body, std::size_t len) {
    PutBE32(v, Cardinal(len));
    std::size_t start = v.size();
    v.insert(v.end(), type, type + 4);
    if (len) v.insert(v.end(), body, body + len);
    PutBE32(v, PngCrc32(v.data() + start, len + 4));
}
} // namespace

// A compression failure also gives an empty vector. With a negative stride, rgb points at the top
// row and later rows lie at lower addresses, so a bottom-up bitmap can be passed without
// reordering.
std::vector<Byte> PngEncodeRgb(const Byte* rgb, Int32 width, Int32 height, std::ptrdiff_t stride,
                               const TPngEncodeOptions& options) {
    std::vector<Byte> out;
    if (!rgb || width <= 0 || height <= 0 || std::size_t(width) * std::size_t(height) > PngMaxPixels)
        return out;
    const std::size_t rowLen = std::size_t(width) * 3;
    if (stride >= 0 ? std::size_t(stride) < rowLen : std::size_t(-stride) < rowLen) return out;

    // Each row gets filter type 0; zlib does the rest.
    std::vector<Byte> raw;
    raw.reserve((rowLen + 1) * std::size_t(height));
    for (Int32 y = 0; y < height; ++y) {
        raw.push_back(0);
        const Byte* row = rgb + std::ptrdiff_t(y) * stride;
        raw.insert(raw.end(), row, row + rowLen);
    }
    // Negative levels choose zlib's default and levels above 9 count as 9, since compress2 refuses
    // a level outside its range.
    int level = options.CompressionLevel < 0 ? Z_DEFAULT_COMPRESSION
                                             : (options.CompressionLevel > 9 ? 9 : options.CompressionLevel);
    // compressBound gives the worst case; compress2 then sets zlen to the size really used, and z
    // is cut to it.
    uLongf zlen = compressBound(uLong(raw.size()));
    std::vector<Byte> z(zlen);
    if (compress2(z.data(), &zlen, raw.data(), uLong(raw.size()), level) != Z_OK) return out;
    z.resize(zlen);

    out.insert(out.end(), PngSignature, PngSignature + 8);
    std::vector<Byte> ihdr;
    PutBE32(ihdr, Cardinal(width));
    PutBE32(ihdr, Cardinal(height));
    // Depth 8, colour type 2 (RGB), then compression, filter and interlace methods, all 0.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    PutChunk(out, "IHDR", ihdr.data(), ihdr.size());
    if (options.WritePhys) {
        std::vector<Byte> phys;
        PutBE32(phys, options.PhysX);
        PutBE32(phys, options.PhysY);
        phys.push_back(1);
        PutChunk(out, "pHYs", phys.data(), phys.size());
    }
    PutChunk(out, "IDAT", z.data(), z.size());
    PutChunk(out, "IEND", nullptr, 0);
    return out;
}
