// portable: the demo's generated test signals.
#include "DemoSignal.h"

#include <algorithm>
#include <cmath>

namespace testhost {

namespace {

// Computes each view's test signal sample by sample from closed formulas. DemoSeconds fixes the
// length, DemoSignal fills a buffer of that length, and DemoMeterExpect derives the readings for
// the meter signal's last level. The signal and the expectation take that level from the same
// table, so they change together.
constexpr double Pi = 3.14159265358979323846;
constexpr double MeterStepsDb[] = {-20, -12, -6, -3};

double Db(double D) { return std::pow(10.0, D / 20.0); }

} // namespace

double DemoSeconds(TDemoView View, double Scale) {
    // The negated comparison also sends NaN to 1, not just zero and negative scales.
    if (!(Scale > 0)) Scale = 1;
    switch (View) {
    case TDemoView::Spectrogram: return 6 * Scale;
    // At scale 0.5 this is 1.5 s for three steps plus 1 s for the last.
    case TDemoView::Meter: return 3 * Scale + std::max(Scale, DemoMeterSettleSeconds);
    default: return 2 * Scale;
    }
}

std::vector<float> DemoSignal(TDemoView View, std::int32_t Rate, double Scale) {
    if (!(Scale > 0)) Scale = 1;
    const double seconds = DemoSeconds(View, Scale);
    const std::int64_t frames = std::int64_t(seconds * Rate);
    std::vector<float> out(std::size_t(frames) * 2);
    const double dt = 1.0 / Rate;
    double sweepPhase = 0;
    for (std::int64_t i = 0; i < frames; ++i) {
        const double t = double(i) * dt;
        double l = 0, r = 0;
        switch (View) {
        case TDemoView::Oscilloscope: {
            auto tone = [t](double f) {
                return 0.5 * std::sin(2 * Pi * f * t) + 0.2 * std::sin(4 * Pi * f * t) + 0.1 * std::sin(6 * Pi * f * t);
            };
            l = tone(220);
            r = tone(330);
            break;
        }
        case TDemoView::Spectrogram: {
            // The sweep's phase is integrated so its pitch glides without clicks.
            const double f = 100 * std::pow(100.0, t / seconds);
            // Halfway through, f is 100 * sqrt(100) = 1000 Hz. Using f * t as the phase would give
            // a wrong pitch while f changes.
            sweepPhase += 2 * Pi * f * dt;
            const double s = 0.2 * std::sin(2 * Pi * 440 * t) + 0.1 * std::sin(2 * Pi * 3000 * t) + 0.3 * std::sin(sweepPhase);
            l = r = s;
            break;
        }
        case TDemoView::Meter: {
            // At scale 0.5, t = 1.2 gives step 2, the -6 dB one.
            const int step = std::min<int>(int(t / Scale), 3); // the last one lasts on
            const double a = Db(MeterStepsDb[step]);
            l = a * std::sin(2 * Pi * 1000 * t);
            r = 0.5 * l;
            break;
        }
        case TDemoView::Vectorscope:
            l = 0.5 * std::sin(2 * Pi * 500 * t);
            r = 0.5 * std::sin(2 * Pi * 500 * t - Pi / 2);
            break;
        }
        out[std::size_t(2 * i)] = float(l);
        out[std::size_t(2 * i + 1)] = float(r);
    }
    return out;
}

// A sine's RMS is its peak over sqrt(2): -3 dB gives about 0.708 peak and 0.501 RMS on the left.
TDemoMeterExpect DemoMeterExpect() {
    const double a = Db(MeterStepsDb[3]);
    return {a, a / 2, a / std::sqrt(2.0), a / 2 / std::sqrt(2.0)};
}

} // namespace testhost
