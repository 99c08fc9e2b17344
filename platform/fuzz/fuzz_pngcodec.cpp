// portable: libFuzzer target of the PNG decoder (tools/fuzz builds and runs
// it). Check values stop most damage at the first chunk, so every input is
// also tried with them made right: a file as it stands and with its chunk
// check values rewritten; anything else is taken as a header and raw rows,
// which this target compresses into a file of its own, so that damage
// reaches the row filters and the sample unpacking past zlib's check value.
// No block the decoder allocates is larger than its data can justify: the
// inflated rows grow as they arrive (zlib gives at most 1032 bytes a byte),
// and the picture is allocated once the rows are all there.
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzAllocations.h"
#include "PngCodec.h"

namespace {

using Bytes = std::vector<Byte>;

void Be32(Bytes& v, Cardinal x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(Byte(x >> s));
}

Cardinal ReadBe32(const Byte* p) {
    return (Cardinal(p[0]) << 24) | (Cardinal(p[1]) << 16) | (Cardinal(p[2]) << 8) | Cardinal(p[3]);
}

void Chunk(Bytes& png, const char* type, const Byte* body, std::size_t len) {
    Be32(png, Cardinal(len));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body, body + len);
    Be32(png, PngCrc32(png.data() + start, len + 4));
}

void Decode(const Byte* data, std::size_t size) {
    TPngImageData img;
    fuzzalloc::Largest = 0;
    const TPngStatus status = PngDecode(data, size, img);
    if (fuzzalloc::Largest > 65536 + 2 * 1032 * size && fuzzalloc::Largest > img.Rgba.size()) std::abort();
    if (status == TPngStatus::Ok) {
        if (img.Width <= 0 || img.Height <= 0 || img.Rgba.size() != std::size_t(img.Width) * std::size_t(img.Height) * 4)
            std::abort();
    } else if (!img.Rgba.empty() || img.Width != 0) {
        std::abort();
    }
}

// The chunks' check values rewritten as far as the chunk lengths hold.
bool RepairCrcs(Bytes& p) {
    bool changed = false;
    std::size_t pos = 8;
    while (pos + 12 <= p.size()) {
        const Cardinal len = ReadBe32(p.data() + pos);
        if (len > p.size() - pos - 12) break;
        const Cardinal crc = PngCrc32(p.data() + pos + 4, len + 4);
        Byte* at = p.data() + pos + 8 + len;
        if (ReadBe32(at) != crc) {
            at[0] = Byte(crc >> 24), at[1] = Byte(crc >> 16), at[2] = Byte(crc >> 8), at[3] = Byte(crc);
            changed = true;
        }
        pos += 12 + std::size_t(len);
    }
    return changed;
}

// Header bytes: width, height, colour type, bit depth, interlace, palette
// entries, then a tRNS length; the rest are the filtered rows.
void DecodeBuilt(const Byte* data, std::size_t size) {
    if (size < 7) return;
    const Byte colorTypes[] = {0, 2, 3, 4, 6};
    const Byte depths[] = {1, 2, 4, 8, 16};
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    Be32(ihdr, Cardinal(data[0] % 64 + 1));
    Be32(ihdr, Cardinal(data[1] % 64 + 1));
    const Byte type = colorTypes[data[2] % 5];
    ihdr.insert(ihdr.end(), {depths[data[3] % 5], type, 0, 0, Byte(data[4] & 1)});
    Chunk(png, "IHDR", ihdr.data(), ihdr.size());
    const std::size_t paletteBytes = std::size_t(data[5]) * 3;
    std::size_t pos = 7;
    if (type == 3 || paletteBytes) {
        Bytes plte(paletteBytes ? paletteBytes : 3);
        for (std::size_t i = 0; i < plte.size(); ++i) plte[i] = Byte(i * 37);
        Chunk(png, "PLTE", plte.data(), plte.size());
    }
    const std::size_t trns = std::min<std::size_t>(data[6], size - pos);
    if (trns) {
        Chunk(png, "tRNS", data + pos, trns);
        pos += trns;
    }
    uLongf zlen = compressBound(uLong(size - pos));
    Bytes z(zlen);
    if (compress2(z.data(), &zlen, data + pos, uLong(size - pos), 1) != Z_OK) return;
    Chunk(png, "IDAT", z.data(), zlen);
    Chunk(png, "IEND", nullptr, 0);
    Decode(png.data(), png.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzalloc::Watch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const Byte* Data, std::size_t Size) {
    if (Size >= 2 && Data[0] == 0x89 && Data[1] == 'P') {
        Decode(Data, Size);
        Bytes fixed(Data, Data + Size);
        if (RepairCrcs(fixed)) Decode(fixed.data(), fixed.size());
    } else {
        DecodeBuilt(Data, Size);
    }
    return 0;
}
