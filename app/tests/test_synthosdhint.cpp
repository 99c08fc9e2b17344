// portable: the readings under the mouse per view, including views too
// small to map a row, and the view picked from the window's shape.
#include "SynthOSDHint.h"

#include <gtest/gtest.h>

#include "SynthOSDLayout.h"

namespace {
// Sets only the mode and the view. Lanes, axis, sample rate and stereo split keep their defaults
// until a test fills them in.
TOSDHintInput Input(Int32 Mode, TRect View) {
    TOSDHintInput in;
    in.ViewMode = Mode;
    in.View = View;
    return in;
}
} // namespace

TEST(OSDHintText, OscilloscopeReadsTheLaneAboveOrBelowAndNothingBetween) {
    // The first lane reads upwards and the second downwards: row 25 is (40 - 25) / 30 = 0.5, row
    // 95 is (80 - 95) / 30 = -0.5. The decibels come from the magnitude, so both give -6.02dB.
    TOSDHintInput in = Input(vmOscilloscope, MakeRect(0, 10, 200, 110));
    in.LaneY[0] = 40; // full scale 30 rows from a lane
    in.LaneY[1] = 80;
    struct Case {
        Int32 Y;
        bool Split;
        const wchar_t* Text;
    } cases[] = {
        {10, false, L"0.00dB  1.00"},      {25, false, L"-6.02dB  0.50"}, {40, false, L"-INFdB  0.00"},
        {41, false, L""},                  {79, false, L""},              {95, false, L"-6.02dB  -0.50"},
        {25, true, L"L: -6.02dB  0.50"},   {95, true, L"R: -6.02dB  -0.50"}, {60, true, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Y);
        in.StereoSplit = c.Split;
        EXPECT_EQ(OSDHintText(in, c.Y, L"  "), c.Text);
    }
    // Relies on the last case having left StereoSplit on, hence the L prefix. The separator goes
    // between the two readings, not after the prefix.
    EXPECT_EQ(OSDHintText(in, 25, L"\r"), L"L: -6.02dB\r0.50");
}

TEST(OSDHintText, SpectrumReadsFrequencyWithTheNoteFromAbout33Point7Hz) {
    TFreqScale axis{};
    axis.Setup(20, 1000, 0, 0x10); // linear: position p is p x Nyquist
    // 1001 rows give 1000 steps from DC at the bottom to Nyquist at the top. At 44100 Hz row 980
    // is 20 / 1000 x 22050 = 441 Hz.
    TOSDHintInput in = Input(vmSpectrum, MakeRect(0, 0, 50, 1001));
    in.FreqScale = &axis;
    struct Case {
        Double Rate;
        Int32 Y;
        const wchar_t* Text;
    } cases[] = {
        {44100, 0, L"Above Nyquist"}, // the top row is Nyquist itself
        {44100, 1000, L"DC"},
        {44100, 980, L"A4  441Hz"},
        {44100, 998, L"F1  44Hz"},
        {67200, 999, L"34Hz"},       // 33.6 Hz: note 12, no name
        {67600, 999, L"C#1  34Hz"},  // 33.8 Hz: note 13
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Y);
        in.SampleRate = c.Rate;
        EXPECT_EQ(OSDHintText(in, c.Y, L"  "), c.Text);
    }
}

TEST(OSDHintText, MeterAndVectorscopeReadLevels) {
    TOSDHintInput meter = Input(vmMeter, MakeRect(0, 0, 20, 100));
    EXPECT_EQ(OSDHintText(meter, 20, L"  "), L"0.00dB  1.00"); // level 1 sits at 0.8 of the bar
    EXPECT_EQ(OSDHintText(meter, 100, L"  "), L"-INFdB  0.00");
    // An odd height puts the centre on row 50 with 50 rows on either side, so both edges reach
    // full scale exactly.
    TOSDHintInput vector = Input(vmVectorscope, MakeRect(0, 0, 101, 101));
    EXPECT_EQ(OSDHintText(vector, 0, L"  "), L"0.00dB  1.00");
    EXPECT_EQ(OSDHintText(vector, 50, L"  "), L"-INFdB  0.00");
    EXPECT_EQ(OSDHintText(vector, 100, L"  "), L"0.00dB  -1.00");
}

// Row 10 lies at the top of the four tiny views, where the distance to divide by is zero: lane to
// view top, first to last row, or the height itself. The last input is tall enough but has no
// frequency axis.
TEST(OSDHintText, ViewsTooSmallToDivideByGiveNoText) {
    TFreqScale axis{};
    axis.Setup(20, 1000, 0, 0x10);
    TOSDHintInput scope = Input(vmOscilloscope, MakeRect(0, 10, 20, 11));
    scope.LaneY[0] = scope.LaneY[1] = 10; // lanes on the view top
    TOSDHintInput spectrum = Input(vmSpectrum, MakeRect(0, 10, 20, 11));
    spectrum.FreqScale = &axis;
    TOSDHintInput meter = Input(vmMeter, MakeRect(0, 10, 20, 10));
    TOSDHintInput vector = Input(vmVectorscope, MakeRect(0, 10, 20, 11));
    TOSDHintInput noAxis = Input(vmSpectrum, MakeRect(0, 0, 20, 100));
    for (const TOSDHintInput* in : {&scope, &spectrum, &meter, &vector, &noAxis}) {
        SCOPED_TRACE(in->ViewMode);
        EXPECT_EQ(OSDHintText(*in, 10, L"  "), L"");
    }
}

TEST(OSDAutoView, ViewByRatio) {
    // Near-square shapes give the vectorscope: 1.04 is still inside, 1.06 is not. From 1.65
    // upwards it is the oscilloscope. A height of zero also gives the oscilloscope, so the ratio
    // must not be formed by dividing blindly.
    struct Case {
        Int32 W, H, View;
    } cases[] = {
        {100, 100, vmVectorscope}, {104, 100, vmVectorscope}, {96, 100, vmVectorscope},
        {106, 100, vmSpectrum},    {94, 100, vmSpectrum},     {140, 300, vmMeter},
        {49, 100, vmMeter},        {160, 400, vmSpectrum}, // tall but not narrow
        {164, 100, vmSpectrum},    {165, 100, vmOscilloscope}, {300, 120, vmOscilloscope},
        {50, 0, vmOscilloscope},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
        // The 150 is the width limit for the meter: 140 x 300 is narrow enough, 160 x 400 is not,
        // although its ratio is lower.
        EXPECT_EQ(OSDAutoView(c.W, c.H, 150), c.View);
    }
}
