// portable: the host program's WAV reader, over a file's bytes in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testhost {

// Audio as the host plays it: two channels interleaved, full scale +-1.
struct TWavAudio {
    std::int32_t Rate = 0;
    std::int32_t SourceChannels = 0; // as stored; mono is doubled, beyond two the rest is dropped
    std::int32_t SourceBits = 0;
    bool SourceFloat = false;
    std::vector<float> Stereo;
    std::int64_t Frames() const { return std::int64_t(Stereo.size() / 2); }
};

// Rates outside this range are refused as damage rather than played.
constexpr std::int32_t WavMinRate = 1000, WavMaxRate = 1536000;

// Reads a RIFF/WAVE file: PCM of 8, 16, 24 or 32 bits, IEEE float of 32 or
// 64 bits, plain or extensible format. A data chunk whose size is
// 0xFFFFFFFF or runs past the end (a streamed or cut recording) reads to
// the end of the file, whole frames only; the RIFF size is not relied on.
// On failure returns false and says why in Error; Out is then left empty.
bool ReadWav(const std::uint8_t* Data, std::size_t Size, TWavAudio& Out, std::string& Error);

} // namespace testhost
