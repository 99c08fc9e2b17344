// portable: the readings of the visualisation window under the mouse and
// the view it picks from its shape, worked out without a window.
#pragma once

#include "BaseTypes.h"
#include "SoundProcs.h"

struct TOSDHintInput {
    Int32 ViewMode = 0;
    TRect View{};
    Int32 LaneY[2] = {0, 0};
    bool StereoSplit = false;
    Single Gain = 1; // the analyser's visual gain
    Single Curve = 0; // the meter curve
    const TFreqScale* FreqScale = nullptr; // the spectrum's axis
    Double SampleRate = 44100; // the analysis sample's rate
};

// The reading at view row Y: a level in dB and linear for the oscilloscope,
// meter and vectorscope, a frequency (with its note from about 33.7 Hz up)
// for the spectrum. Empty between the oscilloscope lanes and in views too
// small to map a row to a value.
String OSDHintText(const TOSDHintInput& In, Int32 Y, const String& Separator);

// The view a window of Width x Height shows when it picks by shape: the
// vectorscope when square within 5 percent, the meter when tall (under
// half as wide as high) and narrower than NarrowWidth, the spectrum up to
// the ratio 1.65, the oscilloscope beyond.
Int32 OSDAutoView(Int32 Width, Int32 Height, Int32 NarrowWidth);
