// portable: where a recording is loudest.
#include "Loudest.h"

#include <algorithm>
#include <cmath>

namespace testhost {

// Finds the loudest window of a recording without summing each window's samples anew. Running sums
// of the energy per step reduce a window to one subtraction; the winner's RMS is then computed
// from its own frames. Step and Length are first brought into range, and empty audio gives an
// empty stretch with RMS 0.
TStretch LoudestStretch(const std::vector<float>& Stereo, std::int64_t Length, std::int64_t Step) {
    const std::int64_t frames = std::int64_t(Stereo.size() / 2);
    Step = std::max<std::int64_t>(Step, 1);
    Length = std::clamp<std::int64_t>(Length, 1, std::max<std::int64_t>(frames, 1));
    // Energy per step, then a window of whole steps slid along them.
    const std::int64_t steps = (frames + Step - 1) / Step;
    std::vector<double> energy(size_t(steps) + 1, 0.0); // running sums
    for (std::int64_t s = 0; s < steps; ++s) {
        double e = 0;
        for (std::int64_t f = s * Step; f < std::min(frames, (s + 1) * Step); ++f) {
            const double l = Stereo[size_t(2 * f)], r = Stereo[size_t(2 * f + 1)];
            e += l * l + r * r;
        }
        energy[size_t(s) + 1] = energy[size_t(s)] + e;
    }
    TStretch best;
    best.End = std::min(frames, Length);
    double top = -1;
    for (std::int64_t begin = 0; begin == 0 || begin + Length <= frames; begin += Step) {
        const std::int64_t end = std::min(frames, begin + Length);
        // The end is rounded up to a whole step: Length 5, Step 4 and begin 4 compare steps 1 and
        // 2.
        const std::int64_t s0 = begin / Step, s1 = std::min(steps, (end + Step - 1) / Step);
        const double e = energy[size_t(s1)] - energy[size_t(s0)];
        // Strictly greater, so a tie keeps the earlier window; top starts at -1 so that silence is
        // accepted too.
        if (e > top) {
            top = e;
            best.Begin = begin;
            best.End = end;
        }
    }
    if (frames > 0) {
        double e = 0;
        for (std::int64_t f = best.Begin; f < best.End; ++f)
            e += double(Stereo[size_t(2 * f)]) * Stereo[size_t(2 * f)] + double(Stereo[size_t(2 * f + 1)]) * Stereo[size_t(2 * f + 1)];
        best.Rms = std::sqrt(e / double(2 * (best.End - best.Begin)));
    }
    return best;
}

} // namespace testhost
