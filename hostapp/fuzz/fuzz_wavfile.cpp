// portable: libFuzzer target of the host program's WAV reader (tools/fuzz
// builds and runs it). A file that reads gives whole stereo frames that its
// bytes can hold; one that does not says why and gives nothing. No block
// the reader allocates is larger than the file's bytes can justify: two
// floats for each byte at most (an 8-bit mono frame).
#include <cstdlib>

#include "FuzzAllocations.h"
#include "WavFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzalloc::Watch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    testhost::TWavAudio audio;
    std::string error;
    fuzzalloc::Largest = 0;
    const bool read = testhost::ReadWav(Data, Size, audio, error);
    if (fuzzalloc::Largest > 8 * Size + 256) std::abort();
    if (!read) {
        if (error.empty() || !audio.Stereo.empty()) std::abort();
        return 0;
    }
    if (audio.Stereo.size() % 2 != 0 || audio.SourceChannels < 1 || audio.SourceBits < 8) std::abort();
    // Each frame takes at least one byte per channel of the file.
    if (std::size_t(audio.Frames()) * std::size_t(audio.SourceChannels) * std::size_t(audio.SourceBits / 8) > Size)
        std::abort();
    if (audio.Rate < testhost::WavMinRate || audio.Rate > testhost::WavMaxRate) std::abort();
    return 0;
}
