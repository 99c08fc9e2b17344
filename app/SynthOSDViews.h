// The moving parts of the visualisation window drawn over the static layer
// on every paint. GUI thread.
#pragma once

#include "DIB.h"
#include "SynthOSDLayout.h"
#include "SynthOSDBackground.h"
#include "WAVScope.h"

#include <climits>
#include <vector>

// One meter bar: rows of that channel's half of the pre-lit Meter picture
// copied into Back at (X, ViewTop). Level and Hold are fractions of the bar
// height; a hold more than two rows above the bar top is drawn as a line of
// HoldRows rows, a nearer one extends the bar.
void OSDPaintMeterBar(TDIB* Back, TDIB* Meter, Int32 Channel, Int32 BarWidth, Int32 X, Int32 ViewTop, Single Level,
                      Single Hold, Int32 HoldRows);

// The vectorscope: one primitive per sample frame of interleaved stereo
// Samples, left and right rotated by 45 degrees so that a mono signal runs
// up the centre column. Envelope follows the loudest sample at once and
// decays by Decay per frame; it dims the trace as the signal falls silent.
struct TOSDVectorInput {
    TRect View;
    const Single* Samples = nullptr;
    Int32 Frames = 0;
    Single Gain = 1;
    Int32 Mode = 0; // 0 string, 1 spaghetti, 2 tube, 3 glowstick
    Single TubeWidth = 0;
    Single Thickness = 3.5f;
    TPixel Color = 0;
    Int32 Opacity = 0; // 0..256
    bool Additive = false;
    Single Decay = 1;
};
void OSDPaintVectorscope(TDIB* Back, const TOSDVectorInput& In, Single& Envelope);

// The scrolling spectrogram: the circular picture Spectro (view-sized) in
// two pieces, so that its newest column, Column - 1, lands at the view's
// right edge and older columns lie to the left.
void OSDPaintSpectrogram(TDIB* Back, TDIB* Spectro, Int32 Column, const TRect& View);

// The oscilloscope: the scope's sample across View, one lane per channel on
// LaneY[i] with the stereo split, else the mixed channel on LaneY[0]. Full
// scale lies LaneY[0] - View top pixels from a lane's centre (times the
// scope's visual gain); the scope's own min/max drawer above its threshold
// of frames per pixel, else its interpolating one.
void OSDPaintOscilloscope(TDIB* Back, THQWAVScope* Scope, const TRect& View, const Int32 LaneY[2], Cardinal Color);

// The rectangle a paint refreshes: the dirty part of the static layer, and
// always the view, which changes every frame. Empty parts add nothing; an
// all-empty result is {0, 0, 0, 0} and means nothing is drawn.
TRect OSDPaintArea(const TRect& Layer, const TRect& Dirty, const TRect& View);

// What a paint needs to draw the current view.
struct TOSDViewState {
    Int32 Mode = vmOscilloscope;
    TRect View{};
    bool EdgeSizing = false; // the window is being sized by an edge
    // oscilloscope
    THQWAVScope* Scope = nullptr;
    Int32 LaneY[2] = {0, 0};
    Cardinal WaveColor = 0;
    // spectrum
    TDIB* Spectro = nullptr;
    Int32 SpectroColumn = 0;
    // meter: levels and holds as fractions of the bar height, left then right
    TDIB* Meter = nullptr;
    Int32 BarWidth = 0;
    Single Level[2] = {0, 0};
    Single Hold[2] = {0, 0};
    Int32 HoldRows = 2;
    // vectorscope; Envelope is carried from paint to paint
    TOSDVectorInput Vector;
    Single* Envelope = nullptr;
};
// Draws the view of State.Mode into Back, clipped to Back's clip and the
// view; the clip is restored afterwards. Left out while edge sizing, when
// only the static layer and the overlays are shown.
void OSDPaintView(TDIB* Back, const TOSDViewState& State);

// ---- overlays and reflection
class TQuickFont;

struct TOSDOverlayInput {
    TRect HintBand{0, INT_MAX, 0, INT_MAX}; // top INT_MAX: no band
    TRect Inner; // the band fades out near its top and bottom
    TRect HintRect;
    String HintText;
    TQuickFont* HintFont = nullptr;
    const std::vector<Int32>* GlowMarks = nullptr;
    Single GlowFalloff = 0;
    Single CornerScale = 1;
    TOSDTarget Hint, HintLocation, Glow;
};
// The hint location band with its glowing markers, and the hint text,
// clipped to Back's clip and Area; the clip is restored afterwards.
void OSDPaintOverlays(TDIB* Back, const TRect& Area, const TOSDOverlayInput& In, const TDispMetrics& M);

// The mirror image below the form (rows from FormHeight down), fading out
// downwards, of the form rows in Area at Reflection/256 at the top. Gives
// the rows it wrote, empty when none.
TRect OSDPaintReflection(TDIB* Back, Int32 FormHeight, const TRect& Area, Int32 Reflection);
