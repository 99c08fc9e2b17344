// portable: colour targets and the spectrogram palette.
#include "ColorTargets.h"

#include "AllTools.h"
#include "DIBFormat.h"

// Holds the colour table behind the editor: the selector's texts, the defaults, and the steps from
// stored hue, lightness, saturation and opacity to finished pixels. SetDefaultColorTargets or
// SetTargetFromColor fills in the components, ComputeTargetColors turns them into Color, and
// BuildSpectrumPalette reads only Color. The calls must run in that order, since a palette built
// earlier blends zeros or outdated colours.
const wchar_t* const ColorTargetItems[] = {
    L"-Frame", L"Background", L"Background punches", L"Border", L"-Bevel", L"Bevel top", L"Bevel bottom",
    L"-Glass", L"Reflection top", L"Reflection bottom", L"-Text", L"Title", L"Labels", L"Hint", L"-Helpers",
    L"Hint location", L"-Oscilloscope", L"Oscilloscope ruler", L"Waveform", L"-Spectrum",
    L"Spectrum gradient color 1", L"Spectrum gradient color 2", L"Spectrum gradient color 3",
    L"Spectrum gradient color 4", L"Spectrum gradient color 5", L"-Peak meter", L"Meter background",
    L"Meter gradient color -INFdB", L"Meter gradient color -6dB", L"Meter gradient color -0dB",
    L"Meter gradient color +0dB", L"Meter gradient color +6dB", L"-Vectorscope", L"Vectorscope ruler",
    L"Lissajou", L"-Eye candy", L"Glowing lights", L"Glass effect",
};
// Section titles are counted too: 28 targets and 10 titles make 38, so this is no bound for slots.
const Int32 ColorTargetItemCount = Int32(sizeof(ColorTargetItems) / sizeof(ColorTargetItems[0]));

namespace {
// Object opacity, colour opacity, hue, lightness, saturation per slot.
constexpr Int32 Defaults[ColorTargetCount][5] = {
    {256, 100, 0, 0, 0},     {256, 80, 0, 0, 0},      {256, 160, 0, 0, 0},     {64, 256, 0, 0, 0},
    {64, 256, 0, 256, 0},    {64, 256, 0, 256, 0},    {64, 256, 0, 0, 0},      {128, 256, 0, 256, 0},
    {128, 256, 0, 256, 0},   {192, 256, 0, 256, 0},   {96, 256, 0, 256, 0},    {64, 256, 0, 256, 0},
    {256, 256, 0, 256, 128}, {0, 256, 0, 0, 0},       {120, 256, 0, 120, 128}, {200, 256, 168, 120, 256},
    {256, 256, 128, 160, 256}, {256, 256, 0, 256, 0}, {90, 200, 0, 0, 0},      {256, 256, 60, 90, 200},
    {256, 256, 80, 100, 220}, {256, 256, 80, 110, 256}, {256, 256, 128, 120, 256}, {256, 256, 160, 120, 256},
    {128, 256, 0, 256, 0},   {0, 0, 0, 256, 0},       {24, 256, 0, 256, 0},    {32, 256, 0, 256, 0},
};

// Slot 18, the meter background, sits between the two gradients and is weighed by colour opacity.
bool IsGradient(Int32 Slot) { return (Slot >= 13 && Slot <= 17) || (Slot >= 19 && Slot <= 23); }
} // namespace

// Selector value 24 gives slot 26 and 26 gives 24; values outside 0..27 are clamped, so the result
// can index a TColorTargets.
Int32 ColorTargetSlot(Int32 V) {
    switch (V) {
    case 24: return 26;
    case 25: return 27;
    case 26: return 24;
    case 27: return 25;
    default: return V < 0 ? 0 : V > 27 ? 27 : V;
    }
}

// The mapping swaps two pairs, so it is its own inverse.
Int32 ColorTargetSelectorValue(Int32 Slot) { return ColorTargetSlot(Slot); }

void SetDefaultColorTargets(TColorTargets& T) {
    for (Int32 i = 0; i < ColorTargetCount; ++i) {
        const Int32* d = Defaults[i];
        T[i] = TColorTargetRec{d[0], d[1], d[2], d[3], d[4], 0};
    }
}

bool TargetUsesObjectOpacity(Int32 Slot) { return IsGradient(Slot); }

// Slots 3 to 6 hide the knob too, yet ComputeTargetColors still weighs them by ColorOpacity, 256
// by default.
bool TargetShowsColorOpacity(Int32 Slot) { return !IsGradient(Slot) && !(Slot >= 3 && Slot <= 6); }

TPixel ComputeTargetColor(Int32 Opacity, Int32 Hue, Int32 Lightness, Int32 Saturation) {
    const Cardinal rgb = HLSToColor(Hue / 256.0f, Lightness / 256.0f, Saturation / 256.0f);
    // Alpha is made full before scaling, so it shrinks with the colour bytes and the pixel comes
    // out premultiplied; Opacity 128 roughly halves all four.
    return ColorScale(SwapRedBlue(rgb) | 0xFF000000u, Opacity);
}

void ComputeTargetColors(TColorTargets& T) {
    for (Int32 i = 0; i < ColorTargetCount; ++i) {
        TColorTargetRec& c = T[i];
        c.Color = ComputeTargetColor(IsGradient(i) ? c.ObjectOpacity : c.ColorOpacity, c.Hue, c.Lightness, c.Saturation);
    }
}

void BuildSpectrumPalette(const TColorTargets& T, TPixel (&Palette)[257]) {
    // Entry 96 is k = 1, j = 32: colours 2 and 3 mixed by 128/256. The weight stops at 252,
    // because the next segment starts with the pure colour.
    for (Int32 k = 0; k < 4; ++k)
        for (Int32 j = 0; j < 64; ++j)
            Palette[64 * k + j] = ColorBlendUniform(T[ctSpectrum1 + 1 + k].Color, T[ctSpectrum1 + k].Color, 4 * j);
    // No segment follows the last one, so the pure end colour needs its own entry.
    Palette[256] = T[ctSpectrum5].Color;
}

// Color keeps its old value until ComputeTargetColors runs again.
void SetTargetFromColor(TColorTargetRec& T, TColor Color) {
    Single h, l, s;
    ColorToHLS(Cardinal(Color), h, l, s);
    // Mirrors the division by 256 in ComputeTargetColor: 0.5 is stored as 128 and read back as
    // 0.5.
    T.Hue = Round(h * 256);
    T.Lightness = Round(l * 256);
    T.Saturation = Round(s * 256);
}
