// portable: where a recording is loudest, found before the demo plays it, so
// that each view's picture shows the sound where a listener hears the most.
#pragma once

#include <cstdint>
#include <vector>

namespace testhost {

// A stretch of frames [Begin, End) and its RMS over both channels (linear).
struct TStretch {
    std::int64_t Begin = 0, End = 0;
    double Rms = 0;
};

// The stretch of Length frames with the highest RMS over both channels of
// the interleaved stereo audio, on a grid of Step frames (the earliest when
// several tie); the whole audio when it is shorter than Length.
TStretch LoudestStretch(const std::vector<float>& Stereo, std::int64_t Length, std::int64_t Step);

} // namespace testhost
