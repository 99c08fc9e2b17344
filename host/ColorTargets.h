// portable: the 28 colour targets of the visualisation window as the
// editor keeps them: their defaults, the target selector's order, the
// colours computed from hue, lightness, saturation and opacity, and the
// spectrogram's 257-entry palette built from the five spectrum targets.
#pragma once

#include "BaseTypes.h"
#include "StateBlock.h"

using TColorTargets = TColorTargetRec[ColorTargetCount];

enum : Int32 {
    ctBackground = 0,
    ctWaveform = 12,
    ctSpectrum1 = 13,
    ctSpectrum5 = 17,
};

// The selector's items; lines starting with "-" are section titles, which
// the selector does not count.
extern const wchar_t* const ColorTargetItems[];
extern const Int32 ColorTargetItemCount;
// The item that opens the drop-down list's second column ("-Spectrum").
constexpr Int32 ColorTargetBreakItem = 19;

// Selector value 0..27 to slot and back: the glowing lights and glass
// effect (slots 24, 25, kept in place for the blocks that hold 26 targets)
// are listed after the vectorscope's (slots 26, 27).
Int32 ColorTargetSlot(Int32 SelectorValue);
Int32 ColorTargetSelectorValue(Int32 Slot);

// Every target's defaults; the computed colours are left at 0.
void SetDefaultColorTargets(TColorTargets& Targets);
// The gradient targets (spectrum 13-17, meter 19-23) are weighed by their
// object opacity, every other by its colour opacity.
bool TargetUsesObjectOpacity(Int32 Slot);
// The colour-opacity knob is shown for the targets whose colour opacity
// counts.
bool TargetShowsColorOpacity(Int32 Slot);

// HLS from 0..256 fractions, alpha 255, all four bytes scaled by Opacity/256;
// blue in the low byte.
TPixel ComputeTargetColor(Int32 Opacity, Int32 Hue, Int32 Lightness, Int32 Saturation);
void ComputeTargetColors(TColorTargets& Targets);
// Entry 64k + j blends spectrum colour k+1 toward k+2 by 4j/256; entry 256
// is spectrum colour 5.
void BuildSpectrumPalette(const TColorTargets& Targets, TPixel (&Palette)[257]);
// A colour picked in the dialog (red in the low byte) as the target's hue,
// lightness and saturation; its opacities stay.
void SetTargetFromColor(TColorTargetRec& Target, TColor Color);
