// portable: the demo's generated test signals, one a view, stereo interleaved.
#pragma once

#include <cstdint>
#include <vector>

namespace testhost {

enum class TDemoView { Oscilloscope, Spectrogram, Meter, Vectorscope };

// The least time the meter's last level step lasts, so the RMS meter has
// settled on it at any time scale.
constexpr double DemoMeterSettleSeconds = 1.0;

// Seconds of signal a view gets at a time scale.
double DemoSeconds(TDemoView View, double Scale = 1);

// Oscilloscope: a 220 Hz tone with two overtones on the left, the same a
// fifth higher on the right. Spectrogram: steady 440 Hz and 3 kHz tones
// under a 100 Hz..10 kHz logarithmic sweep. Meter: a 1 kHz sine stepping
// through -20, -12, -6 and -3 dBFS (a second each; the last at least
// DemoMeterSettleSeconds), the right channel 6 dB below. Vectorscope: a 500 Hz sine, the right channel 90 degrees behind,
// at -6 dBFS, so the trace is a circle. Scale shortens (or lengthens) the
// signal and each of its parts alike: the meter's first steps last Scale
// seconds.
std::vector<float> DemoSignal(TDemoView View, std::int32_t Rate, double Scale = 1);

// The meter signal's last step as the meters should read it, per channel:
// peak and RMS of the sine, linear.
struct TDemoMeterExpect {
    double PeakL, PeakR, RmsL, RmsR;
};
TDemoMeterExpect DemoMeterExpect();

} // namespace testhost
