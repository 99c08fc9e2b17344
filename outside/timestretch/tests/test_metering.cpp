// portable: the metering engine's readings against the standards its modes
// follow, each test generating its own signal; natively under the sanitizers
// and, in the Windows build, through the time-stretch library's export.
#include "MeteringKit.h"
#include "timestretch/Metering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Drives the metering engine through its function table with synthesised signals and compares the
// levels with computed ones. TSignal builds interleaved stereo by chained calls, TMeter owns one
// engine and feeds it block by block, and MaxOf scans a range of the result. Output 2 * i is the
// left level of frame i and 2 * i + 1 the right, so 2 * At(t) - 2 is the left level of the last
// frame before time t. Tests of the Metering fixture repeat at each rate listed in the
// instantiation near the end.
constexpr double Pi = 3.14159265358979323846;

// A stereo signal, frame by frame.
struct TSignal {
    std::vector<float> S;
    int Frames() const { return static_cast<int>(S.size() / 2); }
    // Appends to what is there and restarts the phase at zero, so a chained tone begins at a zero
    // crossing whatever came before. A channel switched off still gets its zeros, which keeps the
    // interleaving intact.
    TSignal& Tone(int rate, double freq, double amp, double seconds, bool left = true, bool right = true) {
        const int n = static_cast<int>(std::nearbyint(seconds * rate));
        for (int i = 0; i < n; ++i) {
            const float v = static_cast<float>(amp * std::sin(2 * Pi * freq * i / rate));
            S.push_back(left ? v : 0.0f);
            S.push_back(right ? v : 0.0f);
        }
        return *this;
    }
    TSignal& Square(int rate, double freq, double amp, double seconds) {
        const int n = static_cast<int>(std::nearbyint(seconds * rate));
        // Half a period in frames. At 48000 Hz and 100 Hz it is 240: frames 0 to 239 are positive,
        // 240 to 479 negative.
        const double half = rate / (2 * freq);
        for (int i = 0; i < n; ++i) {
            const float v = static_cast<float>(std::fmod(i / half, 2.0) < 1.0 ? amp : -amp);
            S.push_back(v);
            S.push_back(v);
        }
        return *this;
    }
    TSignal& Silence(int rate, double seconds) {
        S.resize(S.size() + 2 * static_cast<size_t>(std::nearbyint(seconds * rate)), 0.0f);
        return *this;
    }
};

double DB(double v) { return 20 * std::log10(v); }
// The inverse of DB: -20 gives an amplitude of 0.1.
double DBFS(double db) { return std::pow(10.0, db / 20); }

// One engine, fed in blocks of the plug-in's hop so the state has to carry.
struct TMeter {
    TMeteringEngine* M;
    // The mode comes before the channels here, the other way round than in the creation entry. M
    // is null when the engine refuses the arguments, which the creation test relies on.
    TMeter(int rate, int mode, int channels = 2) : M(MeteringEntry()(rate, channels, mode)) {}
    ~TMeter() {
        if (M) M->Vtbl->Release(M);
    }
    // The destructor releases M, so a copy would release the same engine twice.
    TMeter(const TMeter&) = delete;
    TMeter& operator=(const TMeter&) = delete;
    // Outputs, two per frame.
    std::vector<float> Run(const TSignal& s, int block = 882) {
        // Levels are never negative, so a frame the engine failed to write stands out as -1.
        std::vector<float> out(s.S.size(), -1.0f);
        for (int f = 0; f < s.Frames(); f += block) {
            // The last block may be short: 48000 frames in blocks of 882 make 54 full ones and a
            // rest of 372.
            const int n = std::min(block, s.Frames() - f);
            M->Vtbl->Process(M, s.S.data() + 2 * f, out.data() + 2 * f, n);
        }
        return out;
    }
};

float MaxOf(const std::vector<float>& out, int from, int to, int channel = 0) {
    // Starting from 0 means an empty range gives 0, and that negative outputs do not show here.
    float m = 0;
    for (int i = from; i < to; ++i) m = std::max(m, out[2 * i + channel]);
    return m;
}

class Metering : public testing::TestWithParam<int> {
protected:
    int Rate() const { return GetParam(); }
    // Rounds like the signal builders do, so a time maps to the same frame as the end of a signal
    // of that length.
    int At(double seconds) const { return static_cast<int>(std::nearbyint(seconds * Rate())); }
};

// ---- creation and the slots ----

TEST(MeteringEngine, CreationAndSlots) {
    ASSERT_NE(MeteringEntry(), nullptr);
    // Both ends of the accepted rate range and the first value beyond each, the channel counts
    // around 2 and the modes just outside 0 to 4.
    struct {
        int Rate, Channels, Mode;
        bool Made;
    } cases[] = {{44100, 2, 0, true},   {44100, 2, 4, true},  {8000, 2, 3, true},    {384000, 2, 3, true},
                 {44100, 1, 0, false},  {44100, 3, 1, false}, {44100, 2, -1, false}, {44100, 2, 5, false},
                 {7999, 2, 0, false},   {384001, 2, 4, false}, {0, 2, 1, false},     {-48000, 2, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Rate << " Hz, " << c.Channels << " channels, mode " << c.Mode);
        TMeter m(c.Rate, c.Mode, c.Channels);
        EXPECT_EQ(m.M != nullptr, c.Made);
    }

    TMeter m(48000, MM_RMS);
    ASSERT_NE(m.M, nullptr);
    EXPECT_EQ(m.M->Vtbl->Slot2(m.M), 0);
    EXPECT_EQ(m.M->Vtbl->Slot3(m.M), 0);
    EXPECT_EQ(m.M->Vtbl->Slot4(m.M), 0);
    EXPECT_EQ(m.M->Vtbl->Slot5(m.M), 0);
    EXPECT_EQ(m.M->Vtbl->Slot6(m.M), 0);
    m.M->Vtbl->Setting(m.M, 0);

    // Nothing is written for no frames or without buffers.
    float in[4] = {0.5f, 0.5f, 0.5f, 0.5f}, out[4] = {-1, -1, -1, -1};
    m.M->Vtbl->Process(m.M, in, out, 0);
    m.M->Vtbl->Process(m.M, in, out, -3);
    m.M->Vtbl->Process(m.M, nullptr, out, 2);
    m.M->Vtbl->Process(m.M, in, nullptr, 2);
    for (float v : out) EXPECT_EQ(v, -1.0f);
}

// Callers on the other side of the library boundary find the operations by position, so moving a
// field would make them call the wrong one.
TEST(MeteringEngine, SlotLayout) {
    EXPECT_EQ(offsetof(TMeteringEngine, Vtbl), 0u);
    EXPECT_EQ(offsetof(TMeteringEngineVtbl, Release), 0u);
    EXPECT_EQ(offsetof(TMeteringEngineVtbl, Process), 1 * sizeof(void*));
    EXPECT_EQ(offsetof(TMeteringEngineVtbl, Slot2), 2 * sizeof(void*));
    EXPECT_EQ(offsetof(TMeteringEngineVtbl, Slot6), 6 * sizeof(void*));
    EXPECT_EQ(offsetof(TMeteringEngineVtbl, Setting), 7 * sizeof(void*));
}

// Slot 7 with 0 forgets everything: silence then reads 0 at once in every mode.
TEST_P(Metering, ResetForgetsTheSignal) {
    for (int mode = 0; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        TMeter m(Rate(), mode);
        m.Run(TSignal().Tone(Rate(), 1000, 0.5, 0.5));
        m.M->Vtbl->Setting(m.M, 1); // not a reset
        // The first silent frame must still show the tone in each mode, which proves that the
        // value 1 left the state alone.
        EXPECT_GT(m.Run(TSignal().Silence(Rate(), 0.01))[0], 0.1f);
        m.M->Vtbl->Setting(m.M, 0);
        const auto out = m.Run(TSignal().Silence(Rate(), 0.01));
        EXPECT_EQ(MaxOf(out, 0, out.size() / 2, 0), 0.0f);
        EXPECT_EQ(MaxOf(out, 0, out.size() / 2, 1), 0.0f);
    }
}

// ---- BS.1770 ----

TEST(MeteringEngine, KWeightingAt48kHzIsThePublishedFilter) {
    TBiquadCoeffs shelf, hp;
    // The standard tabulates its coefficients for 48 kHz, so the design from analogue definitions
    // can be checked against them at this rate. The high-pass numerator is exactly 1, -2, 1 and is
    // compared without tolerance.
    DesignKWeighting(48000, shelf, hp);
    EXPECT_NEAR(shelf.B0, 1.53512485958697, 1e-6);
    EXPECT_NEAR(shelf.B1, -2.69169618940638, 1e-6);
    EXPECT_NEAR(shelf.B2, 1.19839281085285, 1e-6);
    EXPECT_NEAR(shelf.A1, -1.69065929318241, 1e-6);
    EXPECT_NEAR(shelf.A2, 0.73248077421585, 1e-6);
    EXPECT_EQ(hp.B0, 1.0);
    EXPECT_EQ(hp.B1, -2.0);
    EXPECT_EQ(hp.B2, 1.0);
    EXPECT_NEAR(hp.A1, -1.99004745483398, 1e-6);
    EXPECT_NEAR(hp.A2, 0.99007225036621, 1e-6);
}

TEST_P(Metering, LoudnessOfTones) {
    // 0 dBFS at 997 Hz on the left only: -3.01 LUFS, on both outputs.
    {
        TMeter m(Rate(), MM_BS1770);
        const auto out = m.Run(TSignal().Tone(Rate(), 997, 1.0, 1.0, true, false));
        // A full-scale sine on one side has a mean square of 0.5, which is -3.01 dB; the -0.691
        // offset cancels the gain of the K-weighting near 1 kHz.
        EXPECT_NEAR(DB(out[2 * At(1.0) - 2]), -3.01, 0.02);
        EXPECT_EQ(out[2 * At(1.0) - 2], out[2 * At(1.0) - 1]);
    }
    // Stereo 1 kHz at -23 and -33 dBFS read -23.0 and -33.0 from 400 ms on.
    for (double level : {-23.0, -33.0}) {
        SCOPED_TRACE(level);
        TMeter m(Rate(), MM_BS1770);
        const auto out = m.Run(TSignal().Tone(Rate(), 1000, DBFS(level), 2.0));
        // Two equal channels sum to amp^2 / 2 twice, so the loudness equals the tone's peak level
        // in dBFS. The check starts once the 400 ms window is full, and the step of 97 frames
        // lands on varying phases of the tone.
        for (int i = At(0.4); i < At(2.0); i += 97) ASSERT_NEAR(DB(out[2 * i]), level, 0.1) << i;
    }
    // Silence reads 0, also once a tone has left the window.
    {
        TMeter m(Rate(), MM_BS1770);
        const auto out = m.Run(TSignal().Silence(Rate(), 0.1).Tone(Rate(), 1000, 0.5, 0.5).Silence(Rate(), 1.0));
        EXPECT_EQ(MaxOf(out, 0, At(0.1)), 0.0f);
        // The tone ends at 0.6 s and has left the 400 ms window at 1.0 s; the remaining 0.2 s lets
        // the filters ring out, so that exactly 0 can be expected.
        EXPECT_EQ(MaxOf(out, At(1.2), At(1.6)), 0.0f);
        EXPECT_EQ(MaxOf(out, At(1.2), At(1.6), 1), 0.0f);
    }
}

// 25 periods of 180 ms at -20 and 220 ms at -30 dBFS: -23.0 from 1 s on.
TEST_P(Metering, LoudnessOfAlternatingLevels) {
    TSignal s;
    // One period lasts 400 ms, as long as the window, so each full window holds the same mix
    // wherever it starts: 0.45 * 0.01 + 0.55 * 0.001 = 0.00505, which is -22.97 dB.
    for (int k = 0; k < 25; ++k) s.Tone(Rate(), 1000, DBFS(-20), 0.18).Tone(Rate(), 1000, DBFS(-30), 0.22);
    TMeter m(Rate(), MM_BS1770);
    const auto out = m.Run(s);
    for (int i = At(1.0); i < s.Frames(); i += 101) ASSERT_NEAR(DB(out[2 * i]), -23.0, 0.1) << i;
}

// (k - 1) x 20 ms of silence, then 400 ms at -23 dBFS: the reading peaks at -23.0.
TEST_P(Metering, LoudnessPeaksOnceTheWindowHoldsTheTone) {
    // Shifts the onset by 0 to 380 ms. The tone just fills one window, so a meter moving its
    // window in coarse steps would miss the peak for some of the shifts.
    for (int k = 1; k <= 20; ++k) {
        SCOPED_TRACE(k);
        TMeter m(Rate(), MM_BS1770);
        const auto out = m.Run(TSignal().Silence(Rate(), (k - 1) * 0.02).Tone(Rate(), 1000, DBFS(-23), 0.4).Silence(Rate(), 0.5));
        EXPECT_NEAR(DB(MaxOf(out, 0, out.size() / 2)), -23.0, 0.1);
    }
}

// ---- Leq(A) ----

// IEC 61672-1 A-weighting from its poles, 0 dB at 1 kHz.
double AWeightingDB(double f) {
    auto r = [](double f) {
        const double f1 = 20.598997, f2 = 107.65265, f3 = 737.86223, f4 = 12194.217, f2s = f * f;
        return f4 * f4 * f2s * f2s / ((f2s + f1 * f1) * std::sqrt((f2s + f2 * f2) * (f2s + f3 * f3)) * (f2s + f4 * f4));
    };
    // Dividing by the response at 1 kHz puts the curve at 0 dB there without a separate gain
    // constant.
    return DB(r(f) / r(1000));
}

TEST_P(Metering, AWeightingWithinClassOne) {
    // Class 1 acceptance limits (+, -) at the one-third-octave frequencies.
    struct {
        double F, Up, Down;
    } bands[] = {{31.5, 2.0, 2.0},   {40, 1.5, 1.5},    {50, 1.5, 1.5},    {63, 1.5, 1.5},    {80, 1.5, 1.5},
                 {100, 1.5, 1.5},    {125, 1.5, 1.5},   {160, 1.5, 1.5},   {200, 1.4, 1.4},   {250, 1.4, 1.4},
                 {315, 1.4, 1.4},    {400, 1.4, 1.4},   {500, 1.4, 1.4},   {630, 1.4, 1.4},   {800, 1.4, 1.4},
                 {1000, 1.1, 1.1},   {1250, 1.4, 1.4},  {1600, 1.6, 1.6},  {2000, 1.6, 1.6},  {2500, 1.6, 1.6},
                 {3150, 1.6, 1.6},   {4000, 1.6, 1.6},  {5000, 2.1, 2.1},  {6300, 2.1, 2.6},  {8000, 2.1, 3.1},
                 {10000, 2.6, 3.6},  {12500, 3.0, 6.0}, {16000, 3.5, 17.0}};
    for (const auto& b : bands) {
        // Leaves out tones close to half the sample rate. At 44100 Hz the limit is 19845 Hz, above
        // the highest band, so it only bites at rates lower than those run here.
        if (b.F >= 0.45 * Rate()) continue;
        SCOPED_TRACE(b.F);
        TMeter m(Rate(), MM_LeqA);
        const double amp = 0.5;
        const auto out = m.Run(TSignal().Tone(Rate(), b.F, amp, 2.5));
        // Relative to the RMS of the unweighted sine, so what remains is the gain of the filter
        // alone. It is taken at the end of 2.5 s, when the 1 s window holds only settled signal.
        const double reading = DB(out[2 * At(2.5) - 2] / (amp / std::sqrt(2.0)));
        const double nominal = AWeightingDB(b.F);
        EXPECT_LE(reading - nominal, b.Up);
        EXPECT_GE(reading - nominal, -b.Down);
        // Below the region where the sample rate bends the response, the curve is held much
        // tighter than the class limits.
        if (b.F <= 2000) {
            EXPECT_NEAR(reading, nominal, 0.1);
        }
        if (b.F == 1000) {
            EXPECT_NEAR(reading, 0.0, 0.01); // a 1 kHz sine reads its RMS
        }
    }
}

// ---- PPM ----

TEST_P(Metering, PeakProgrammeBurstsAndReturn) {
    // Each burst gets a fresh meter, and the maximum runs into the silence so that the crest is
    // caught wherever it falls. Dividing by the amplitude makes 0 dB the tone's peak.
    auto reading = [&](double burst) {
        TMeter m(Rate(), MM_PPM);
        const auto out = m.Run(TSignal().Tone(Rate(), 5000, 0.5, burst).Silence(Rate(), 0.1));
        return DB(MaxOf(out, 0, out.size() / 2) / 0.5);
    };
    EXPECT_NEAR(reading(1.0), 0.0, 0.01); // a steady tone reads its peak
    EXPECT_NEAR(reading(0.010), -1.0, 0.5);
    EXPECT_NEAR(reading(0.005), -2.0, 0.1);

    // From the end of a steady tone, 20 dB down in 1.5 s.
    TMeter m(Rate(), MM_PPM);
    const auto out = m.Run(TSignal().Tone(Rate(), 1000, 0.5, 1.0).Silence(Rate(), 2.0));
    const float steady = out[2 * At(1.0) - 2];
    // Counts on from the end of the tone to the first frame at a tenth of the steady reading,
    // which is 20 dB down. The hold before the return is part of the measured time and lies within
    // the tolerance.
    int i = At(1.0);
    while (i < At(3.0) && out[2 * i] > steady * 0.1f) ++i;
    EXPECT_NEAR((i - At(1.0)) / double(Rate()), 1.5, 0.15);
    // 10 ms after the tone is well inside the 20 ms hold.
    EXPECT_GT(out[2 * At(1.01)], steady * 0.999f); // held at first
}

// ---- VU ----

TEST_P(Metering, VolumeUnitBallistics) {
    const double amp = 0.5;
    TMeter m(Rate(), MM_VU);
    const auto out = m.Run(TSignal().Tone(Rate(), 997, amp, 3.0));
    const double final = out[2 * At(3.0) - 2];
    EXPECT_NEAR(final, amp / std::sqrt(2.0), amp * 1e-3);
    // Finds the first frame at 99 % of the final reading. The search ends inside the buffer
    // because the last frame is that reading itself.
    int i = 0;
    while (out[2 * i] < 0.99 * final) ++i;
    EXPECT_NEAR(i / double(Rate()), 0.3, 0.03);
    const double overshoot = MaxOf(out, 0, At(3.0)) / final;
    EXPECT_GE(overshoot, 1.01);
    EXPECT_LE(overshoot, 1.015);

    TMeter sq(Rate(), MM_VU);
    const auto s = sq.Run(TSignal().Square(Rate(), 100, amp, 3.0));
    // The rectified average of a square is its amplitude, so only the factor pi / (2 sqrt 2) =
    // 1.1107 remains. The odd index takes the right channel.
    EXPECT_NEAR(s[2 * At(3.0) - 1] / amp, 1.1107, 0.002);
    EXPECT_GE(MaxOf(s, At(2.0), At(3.0), 1), 0.0f);
}

// ---- RMS ----

TEST_P(Metering, RMSOverItsWindow) {
    const int n = At(0.3);
    {
        TMeter m(Rate(), MM_RMS);
        const auto out = m.Run(TSignal().Tone(Rate(), 1000, 0.5, 1.0));
        EXPECT_NEAR(out[2 * At(1.0) - 1], 0.5 / std::sqrt(2.0), 1e-4);
    }
    // A square of amplitude A, exactly one window long, then silence.
    TSignal s;
    // Writes each value to both channels and flips the sign every 7 frames; squared, every frame
    // adds the same 0.0625.
    for (int i = 0; i < n; ++i) s.S.insert(s.S.end(), 2, (i / 7) % 2 ? -0.25f : 0.25f);
    s.Silence(Rate(), 0.5);
    TMeter m(Rate(), MM_RMS);
    const auto out = m.Run(s);
    // One square frame in a window of n, the rest still the initial silence.
    EXPECT_FLOAT_EQ(out[0], static_cast<float>(0.25 * std::sqrt(1.0 / n)));
    // Frame n / 2 is preceded by n / 2 others, hence the + 1.
    EXPECT_FLOAT_EQ(out[2 * (n / 2)], static_cast<float>(0.25 * std::sqrt((n / 2 + 1.0) / n)));
    // The window is exactly full; 0.0625 is a whole number of fixed-point steps, so no tolerance
    // is needed.
    EXPECT_EQ(out[2 * (n - 1)], 0.25f);
    // Frames n to n + 9 are 10 silent ones, which have pushed 10 square frames out.
    EXPECT_FLOAT_EQ(out[2 * (n + 9)], static_cast<float>(0.25 * std::sqrt((n - 10.0) / n)));
    // The window now covers frames n - 1 to 2n - 2, so a single square frame is left; one frame
    // later it is gone and the reading must be exactly 0. An error of one in the window length
    // fails here.
    EXPECT_EQ(out[2 * (2 * n - 2)], static_cast<float>(0.25 * std::sqrt(1.0 / n)));
    EXPECT_EQ(out[2 * (2 * n - 1)], 0.0f);
}

// A full-scale square reads 1.0 in PPM and RMS.
TEST_P(Metering, FullScaleSquare) {
    for (int mode : {MM_PPM, MM_RMS}) {
        SCOPED_TRACE(mode);
        TMeter m(Rate(), mode);
        const auto out = m.Run(TSignal().Square(Rate(), 50, 1.0, 1.0));
        EXPECT_EQ(out[2 * At(1.0) - 2], 1.0f);
        EXPECT_EQ(out[2 * At(1.0) - 1], 1.0f);
    }
}

// Input that is not finite counts as 0: the readings equal those of the same
// signal with zeros there, finite and recovered at once.
TEST_P(Metering, NonFiniteInputCountsAsZero) {
    TSignal clean = TSignal().Tone(Rate(), 440, 0.5, 0.8);
    TSignal dirty = clean;
    const float bad[] = {NAN, INFINITY, -INFINITY, -NAN};
    for (int k = 0; k < 40; ++k) {
        // Counts samples, not frames. The largest offset is 997 * 39 + 1 = 38884, which stays
        // inside the 0.8 s signal at each tested rate.
        const size_t i = static_cast<size_t>(At(0.1) + 997 * k + (k % 2));
        dirty.S[i] = bad[k % 4];
        clean.S[i] = 0.0f;
    }
    for (int mode = 0; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        TMeter a(Rate(), mode), b(Rate(), mode);
        const auto want = a.Run(clean), got = b.Run(dirty);
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_TRUE(std::isfinite(got[i]) && got[i] >= 0) << i;
            // Exact equality, because both engines must go through identical states. A single NaN
            // taken into a recursive filter would stay in its feedback for good.
            ASSERT_EQ(got[i], want[i]) << i;
        }
    }
}

// Huge input gives large but finite readings.
TEST_P(Metering, HugeInputStaysFinite) {
    TSignal s;
    // Close to the largest float: squaring it overflows single precision but fits a double. The
    // two channels carry opposite signs.
    for (int i = 0; i < 1000; ++i) s.S.insert(s.S.end(), {3.4e38f, -3.4e38f});
    for (int mode = 0; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        TMeter m(Rate(), mode);
        for (float v : m.Run(s)) ASSERT_TRUE(std::isfinite(v) && v >= 0);
    }
}

// The generator names each run after its rate, so a failure shows 44100 rather than an index.
INSTANTIATE_TEST_SUITE_P(Rates, Metering, testing::Values(44100, 48000, 96000),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

#ifdef LC_NATIVE
// An hour of noise, then one window of a known square and then silence: the
// sliding sums read the square exactly and then exactly 0.
TEST(MeteringEngine, AnHourOfNoiseLeavesTheSumsExact) {
    const int rate = 44100, n = 13230; // 300 ms
    TMeter rms(rate, MM_RMS), loud(rate, MM_BS1770);
    std::uint32_t seed = 1;
    TSignal block;
    block.S.resize(2 * 44100);
    for (int second = 0; second < 3600; ++second) {
        for (float& v : block.S) {
            // A congruential generator relying on unsigned wraparound; the fixed seed makes each
            // run see the same noise.
            seed = seed * 1664525u + 1013904223u;
            // Reinterpreted as signed and divided by 2^31, the value spans -1 to 1.
            v = static_cast<float>(static_cast<std::int32_t>(seed) / 2147483648.0);
        }
        rms.Run(block, 44100);
        loud.Run(block, 44100);
    }
    TSignal sq;
    for (int i = 0; i < n; ++i) sq.S.insert(sq.S.end(), 2, i % 2 ? -0.75f : 0.75f);
    // 0.75 squared is 0.5625, a whole number of fixed-point steps, so any residue of the noise in
    // the sum would show.
    EXPECT_EQ(rms.Run(sq).back(), 0.75f);
    EXPECT_EQ(rms.Run(TSignal().Silence(rate, 0.3)).back(), 0.0f);
    // This meter never got the square; one second of silence outlasts its 400 ms window and the
    // decay of its filters.
    EXPECT_EQ(loud.Run(TSignal().Silence(rate, 1.0)).back(), 0.0f);
}
#endif

} // namespace
