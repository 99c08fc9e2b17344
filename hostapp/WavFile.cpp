// portable: the host program's WAV reader.
#include "WavFile.h"

#include <cstring>

namespace testhost {

namespace {

// Builds the value byte by byte as little-endian, so neither alignment nor the machine's byte
// order matters. The top byte is widened to unsigned before its shift, since 0x80 or more moved up
// 24 bits would not fit a signed int.
std::uint32_t U32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t U16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

// Relies on ReadWav having checked Bits: a float that is not 32 bits is read as 8 bytes, and the
// default case takes 4. Float samples are passed on unclamped.
float Sample(const std::uint8_t* p, int Bits, bool Float) {
    if (Float) {
        if (Bits == 32) {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        double d;
        std::memcpy(&d, p, 8);
        return float(d);
    }
    switch (Bits) {
    // 8-bit samples are unsigned with silence at 128: 0 gives -1, 255 gives 127/128.
    case 8: return (int(p[0]) - 128) / 128.0f;
    case 16: return std::int16_t(U16(p)) / 32768.0f;
    // The three bytes fill the upper 24 bits so that their sign lands in bit 31: bytes 00 00 80
    // become 0x80000000, which gives -1.
    case 24: return std::int32_t(std::uint32_t(p[0] << 8 | p[1] << 16 | std::uint32_t(p[2]) << 24)) / 2147483648.0f;
    default: return float(std::int32_t(U32(p)) / 2147483648.0);
    }
}

// The data size of a file whose writer could not know its length.
constexpr std::uint32_t StreamedSize = 0xFFFFFFFF;

bool Fail(std::string& Error, const char* Text) {
    Error = Text;
    return false;
}

} // namespace

// Out is cleared first and filled only after the last check, so each failure leaves it empty. The
// format is judged after the chunk walk, which lets it follow a data chunk of known size.
bool ReadWav(const std::uint8_t* Data, std::size_t Size, TWavAudio& Out, std::string& Error) {
    Out = TWavAudio{};
    if (Size < 12 || std::memcmp(Data, "RIFF", 4) != 0 || std::memcmp(Data + 8, "WAVE", 4) != 0)
        return Fail(Error, "not a WAV file (no RIFF/WAVE header)");
    bool haveFmt = false;
    int format = 0, channels = 0, bits = 0, blockAlign = 0;
    std::uint32_t rate = 0;
    const std::uint8_t* samples = nullptr;
    std::size_t sampleBytes = 0;
    std::size_t pos = 12;
    while (pos + 8 <= Size) {
        const std::uint8_t* chunk = Data + pos;
        const std::uint32_t len = U32(chunk + 4);
        const std::uint8_t* body = chunk + 8;
        const std::size_t left = Size - pos - 8;
        const bool isData = std::memcmp(chunk, "data", 4) == 0;
        if (isData && !samples && (len == StreamedSize || len > left)) {
            // Written while recording or through a pipe: the size was never
            // filled in (or the file was cut), so the samples run to the end.
            samples = body;
            sampleBytes = left;
            // Nothing after this data is parsed, so the format chunk must already have come.
            break;
        }
        if (len > left) return Fail(Error, "damaged WAV file: a chunk runs past the end of the file");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (len < 16) return Fail(Error, "damaged WAV file: the format chunk is too short");
            format = U16(body);
            channels = U16(body + 2);
            rate = U32(body + 4);
            blockAlign = U16(body + 12);
            bits = U16(body + 14);
            if (format == 0xFFFE) {
                if (len < 40) return Fail(Error, "damaged WAV file: the extensible format chunk is too short");
                format = U16(body + 24); // the sub-format GUID starts with the plain format code
            }
            haveFmt = true;
        } else if (isData && !samples) {
            samples = body;
            sampleBytes = len;
        }
        // A length of 5 advances 14 bytes. If the final pad byte is absent, pos ends one past Size
        // and the loop stops.
        pos += 8 + std::size_t(len) + (len & 1); // chunks are padded to even sizes
    }
    if (!haveFmt) return Fail(Error, "damaged WAV file: no format chunk");
    if (!samples) return Fail(Error, "damaged WAV file: no data chunk");
    if (channels == 0) return Fail(Error, "damaged WAV file: zero channels");
    // Compared unsigned, so a huge rate is refused before the cast to a signed field.
    if (rate < std::uint32_t(WavMinRate) || rate > std::uint32_t(WavMaxRate))
        return Fail(Error, "unsupported WAV file: the sample rate is outside 1000..1536000 Hz");
    const bool isFloat = format == 3;
    if (format != 1 && !isFloat) return Fail(Error, "unsupported WAV file: only PCM and IEEE float samples are read");
    const bool bitsOk = isFloat ? (bits == 32 || bits == 64) : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!bitsOk) return Fail(Error, "unsupported WAV file: this sample size is not read");
    const int bytes = bits / 8;
    // With channels and bytes nonzero, equality also keeps the division below from dividing by
    // zero and Sample within its frame.
    if (blockAlign != channels * bytes) return Fail(Error, "damaged WAV file: the block size does not match the format");
    // A partial last frame is dropped: 10 bytes at 4 per frame give 2 frames.
    const std::size_t frames = sampleBytes / std::size_t(blockAlign);
    Out.Rate = std::int32_t(rate);
    Out.SourceChannels = channels;
    Out.SourceBits = bits;
    Out.SourceFloat = isFloat;
    Out.Stereo.resize(frames * 2);
    for (std::size_t f = 0; f < frames; ++f) {
        const std::uint8_t* p = samples + f * std::size_t(blockAlign);
        const float l = Sample(p, bits, isFloat);
        Out.Stereo[2 * f] = l;
        Out.Stereo[2 * f + 1] = channels > 1 ? Sample(p + bytes, bits, isFloat) : l;
    }
    Error.clear();
    return true;
}

} // namespace testhost
