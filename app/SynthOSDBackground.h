// The visualisation window's static layer, drawn from the layout and the
// colours the window reads from its editor: the bevel band around the
// frame, the border and background, and the punched pattern. GUI thread.
#pragma once

#include "DIB.h"
#include "SynthOSDLayout.h"

#include <climits>
#include <vector>

// A colour target as the window uses it: the computed colour (premultiplied,
// blue low) and the object opacity 0..256.
struct TOSDTarget {
    TPixel Color = 0;
    Int32 Opacity = 0;
};

struct TOSDFrameInput {
    TOSDLayout Layout;
    Int32 Margin = 0;
    bool Background = true;
    Single BevelSize = 0; // pixels; the bevel band is its ceiling wide
    bool BevelGlow = false;
    Int32 PunchSize = 0; // signed: negative for rounded punches
    Int32 DragFactor = 256; // 192 while the window is dragged
    TOSDTarget Back, Punches, Border, BevelTop, BevelBottom;
};

// Fills Back (sized to the static layer) with transparency, then draws the
// bevel, frame and punches. Temp is scratch. Back's clip is left at the
// inner rectangle when there is a bevel band, so later layers stay off it.
void OSDRenderFrame(TDIB* Back, TDIB* Temp, const TOSDFrameInput& In, const TDispMetrics& M);

// ---- meter bars
// The meter's five gradient colours, -INF dB, -6 dB, -0 dB, +0 dB, +6 dB:
// the colour steps from the third to the fourth at exactly 0 dB.
TPixel OSDMeterColor(Double Level, const TPixel (&Slots)[5]);

struct TOSDMeterBars {
    Int32 BarWidth = 0; // 0 or less: no bars
    Int32 ViewLeft = 0; // moved right in the wide layout
    Int32 X0 = 0; // left of the scale column
    bool Wide = false; // the scale stands beside the bars, else across them
};
TOSDMeterBars OSDMeterBars(const TRect& View, const TRect& Inner, Int32 Margin, bool Background, const TDispMetrics& M);

// The lit picture of one bar, BarWidth x H, into the left part of Meter
// (which must be at least that size): each row coloured for its level,
// with shaded edges.
void OSDRenderMeterBar(TDIB* Meter, Int32 BarWidth, Int32 H, Single Gain, Single Curve, const TPixel (&Slots)[5],
                       const TDispMetrics& M);

// ---- the whole static layer
// The colour-target slots the static layer and the overlays read.
enum TOSDSlot : Int32 {
    osBackground = 0, osPunches = 1, osBorder = 2, osBevelTop = 3, osBevelBottom = 4, osReflectionTop = 5,
    osReflectionBottom = 6, osTitle = 7, osLabels = 8, osHint = 9, osHintLocation = 10, osScopeRuler = 11,
    osWaveform = 12, osMeterBackground = 18, osMeterGradient = 19, osGlowingLights = 24, osGlass = 25,
    osVectorRuler = 26, osLissajou = 27, osSlotCount = 28
};

class TQuickFont;
struct TFreqScale;

struct TOSDStaticInput {
    TOSDFrameInput Frame; // layout, margin, background, bevel, punches, drag factor
    TOSDTarget Targets[osSlotCount];
    Int32 ViewMode = vmOscilloscope;
    bool MiniView = false;
    bool Dragged = false; // moved or sized: the drag state is not 0
    bool EdgeSizing = false; // sized by an edge or corner
    bool BlurBehind = false;
    Single Gain = 1; // the scope's visual gain
    Single Curve = 0; // the meter curve s
    bool StereoSplit = false;
    Double SampleRate = 44100;
    const TFreqScale* FreqScale = nullptr; // nil: no spectrum scale
    TQuickFont* LabelFont = nullptr; // its height is set here
    TQuickFont* TitleFont = nullptr;
    String Title;
};

// A text the render drew, with the rectangle the text call measured.
struct TOSDLabel {
    String Text;
    TRect Rect;
};

struct TOSDStaticOutput {
    TRect View; // the view after the meter's wide layout and the glow narrowing
    Int32 BarWidth = 0;
    bool BorderOpaque = false;
    std::vector<Int32> GlowMarks;
    Single GlowFalloff = 0; // 0 when there are no marks
    Int32 LabelStrip[2] = {INT_MAX, 0};
    std::vector<TOSDLabel> Labels; // scale, ruler and channel labels, the title
};

// Renders every part of the static layer into Back (sized to the layer) in
// its order: bevel, frame, punches, glass, the meter's bars and silhouettes,
// reflections, blur edge, scales, glows, rulers, labels and title. Meter is
// the meter view's lit bar picture, nil in the other views. Temp is scratch.
// Back's clip is restored when done.
void OSDRenderStatic(TDIB* Back, TDIB* Temp, TDIB* Meter, const TOSDStaticInput& In, TOSDStaticOutput& Out,
                     const TDispMetrics& M);

// The sheen of soft rays fanning out from a point above and right of R,
// shown only on the opaque parts of Back; Strength 0..1.
void OSDDrawGlassEffect(TDIB* Back, const TRect& R, TPixel Color, Double Strength);

// The oscilloscope's pinch envelope for a view Width columns wide: a Hann
// rise over the first n = max(L, Width div 6) columns, the mirrored fall
// over the last n, 1 between.
std::vector<Single> OSDPinchEnvelope(Int32 Width, Int32 LineWidth);
