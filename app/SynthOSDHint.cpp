// portable: the window's readings and its view by shape.
#include "SynthOSDHint.h"

#include <cmath>
#include <cstdio>

#include "AllTools.h"
#include "SynthOSDLayout.h"

namespace {
// Two decimals in fixed notation with ".", as the process formats numbers;
// the infinities and NaN by name.
String Fixed2(Double X) {
    if (std::isnan(X)) return L"NAN";
    if (std::isinf(X)) return X < 0 ? L"-INF" : L"INF";
    wchar_t b[64];
    std::swprintf(b, 64, L"%.2f", X);
    return b;
}

// The sign is dropped for the decibels and kept in the linear part: -0.5 reads -6.02dB and -0.50.
// Zero gives -INFdB.
String LevelText(Double V, const String& Separator) {
    return Fixed2(20 * std::log10(std::fabs(V))) + L"dB" + Separator + Fixed2(V);
}

const wchar_t* const ChannelPrefixes[2] = {L"L", L"R"};
} // namespace

String OSDHintText(const TOSDHintInput& In, Int32 Y, const String& Separator) {
    const TRect& v = In.View;
    const Int32 h = v.Height();
    auto level = [&](Double Display) {
        return Double(OSDDisplayToLevel(Single(Display), In.ViewMode, In.Gain, In.Curve));
    };
    switch (In.ViewMode) {
    case vmOscilloscope: {
        // Rows at or above the upper lane belong to it, rows at or below the lower lane to that
        // one. With the upper lane at 100 and the view's top at 0, row 50 reads as display 0.5.
        const Int32 k = Y <= In.LaneY[0] ? 0 : Y >= In.LaneY[1] ? 1 : -1;
        const Int32 amplitude = In.LaneY[0] - v.Top;
        if (k < 0 || amplitude == 0) return String();
        String t = LevelText(level(Double(In.LaneY[k] - Y) / amplitude), Separator);
        return In.StereoSplit ? String(ChannelPrefixes[k]) + L": " + t : t;
    }
    case vmSpectrum: {
        if (h - 1 == 0 || !In.FreqScale || !(In.FreqScale->MaxFreq != 0)) return String();
        const Double p = 1 - Double(Y - v.Top) / (h - 1);
        const Double nyquist = In.SampleRate / 2;
        // Stretches the axis to the sample's own Nyquist frequency: 11025 on an axis up to 22050
        // becomes 12000 Hz at a rate of 48000.
        const Double f = In.FreqScale->PosToFreq(p) / In.FreqScale->MaxFreq * nyquist;
        if (std::isnan(f)) return String();
        if (f <= 0) return L"DC";
        if (f >= nyquist) return L"Above Nyquist";
        String t;
        // Counts semitones so that 440 Hz gives 57: name index 9, octave 4. The test below also
        // keeps the index from going negative.
        const Int32 n = Round(std::log(f / 440) * 12 / std::log(2.0) + 57);
        if (n > 12) t = NoteNames[n % 12] + std::to_wstring(n / 12) + Separator;
        return t + std::to_wstring(Round(f)) + L"Hz";
    }
    case vmMeter:
        if (h == 0) return String();
        return LevelText(level(1 - Double(Y - v.Top) / h), Separator);
    case vmVectorscope:
        if (h - 1 == 0) return String();
        return LevelText(level(2 * (1 - Double(Y - v.Top) / (h - 1)) - 1), Separator);
    default:
        return String();
    }
}

Int32 OSDAutoView(Int32 Width, Int32 Height, Int32 NarrowWidth) {
    if (Height <= 0) return vmOscilloscope;
    const Double r = Double(Width) / Height;
    // The order matters, since a square would also pass the spectrum test. With NarrowWidth 150,
    // 100 x 300 gives the meter and 200 x 500 the spectrum.
    if (std::fabs(r - 1) < 0.05) return vmVectorscope;
    if (r < 0.5 && Width < NarrowWidth) return vmMeter;
    if (r < 1.65) return vmSpectrum;
    return vmOscilloscope;
}
