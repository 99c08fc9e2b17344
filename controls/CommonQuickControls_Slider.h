// The linear fader TVectorSlider of the value controls: rail, ruler, pause
// marks and handle drawn with vectors and anti-aliased primitives into the
// paint root's bitmap. The layout works in a frame of two axes, across and
// along the travel; a horizontal fader is the vertical one turned, with its
// minimum on the left. GUI thread only.
#pragma once

#include <cmath>

#include "CommonQuickControls.h"

enum TTrackBarOrientation : Byte { trHorizontal, trVertical };

enum TVectorSliderPauseStepStyle : Byte { VSPS_InRuler, VSPS_None, VSPS_Dot, VSPS_Bar, VSPS_Ruler, VSPS_HorseShoe };
enum TVectorSliderRulerStyle : Byte {
    VSRU_None,
    VSRU_Transparent,
    VSRU_RulerIn,
    VSRU_RulerOut,
    VSRU_InterFillIn,
    VSRU_InterFill
};
enum TVectorSliderRailStyle : Byte {
    VSR_None,
    VSR_Line,
    VSR_Gauge,
    VSR_AltGauge,
    VSR_Carved,
    VSR_GaugeDarkCenter,
    VSR_GaugeDarkCenterAlt
};
enum TVectorSliderHandleStyle : Byte {
    VSH_None,
    VSH_Classic,
    VSH_ClassicAlt,
    VSH_ClassicChromed,
    VSH_Mixer,
    VSH_Flat,
    VSH_SoftBumpKnob,
    VSH_ChromeKnob,
    VSH_ChromeKnob2,
    VSH_SimpleEqKnob,
    VSH_PointUp
};
enum TVectorSliderPointerStyle : Byte {
    VSP_None,
    VSP_CarvedLine,
    VSP_FullCarvedLine,
    VSP_CarvedLine2,
    VSP_Band,
    VSP_FullBand,
    VSP_Opening,
    VSP_Opening2,
    VSP_SideDots,
    VSP_Grid,
    VSP_Holes,
    VSP_ColorLine,
    VSP_ColorDots
};

// What a paint hands to OnAdjustParams; the handler may change it.
#pragma pack(push, 1)
struct TParams_VectorSlider {
    Cardinal FillColor; // red in the low byte, alpha $FF
    Single FillStart, FillEnd; // along, frame coordinates
    Single Shadow; // drop shadow of the handle, pixels
};
#pragma pack(pop)
static_assert(sizeof(TParams_VectorSlider) == 16);

using TOnAdjustParams_VectorSlider = TMethod<void(TObject* Sender, TParams_VectorSlider& Params)>;
using TOnAdjustFilling = TMethod<void(TObject* Sender, TColor& Color, TColor& PressedColor, TRect& R)>;

// A rectangle of Singles: left, top, right, bottom.
struct TRectF {
    Single Left = 0, Top = 0, Right = 0, Bottom = 0;
    Single Width() const { return Right - Left; }
    Single Height() const { return Bottom - Top; }
};

class TVectorSlider : public TBaseVectorWheel {
  public:
    explicit TVectorSlider(TComponent* AOwner);
    void BeforeDestruction() override;
    void Loaded() override;
    void Paint() override;
    void GetRect_Outside(TRect& Rect) override { Rect = FOutsideRect; }
    // Every move or resize lays the fader out again.
    void UpdateOutsideRect() override { CalcLayout(); }
    void ChangeScale(Int32 M, Int32 D) override;

    // ---- overrides of the interaction model, in slot order
    void SetVisualPos(Double Pos) override;
    Int32 GetPauseMarkState() override;
    void SetPressed(bool Value) override;
    void RepeatStep(Int32& Interval) override;
    Int32 GetIncStep(Int32 Coord) override;
    Int32 ValueFromPoint(Int32 X, Int32 Y, Int32& Value) override;
    void UpdateRulerPauses() override;
    void Randomize() override;
    void UpdateLayout() override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y) override;

    // ---- look
    TTrackBarOrientation Orientation() const { return FVertical ? trVertical : trHorizontal; }
    // Takes effect at the next resize or move.
    void SetOrientation(TTrackBarOrientation Value) { FVertical = Value == trVertical; }
    // 0 FillColor, 1 FillPressedColor, 2 HandleColor, 3 HandlePressedColor.
    void SetColorByIndex(Int32 Index, TColor Color);
    TColor FillColor() const { return FColors[0]; }
    TColor FillPressedColor() const { return FColors[1]; }
    TColor HandleColor() const { return FColors[2]; }
    TColor HandlePressedColor() const { return FColors[3]; }
    Int32 HandleSize() const { return FHandleSize; }
    void SetHandleSize(Int32 Value);
    TVectorSliderHandleStyle HandleStyle() const { return FHandleStyle; }
    void SetHandleStyle(TVectorSliderHandleStyle Value);
    TVectorSliderPointerStyle PointerStyle() const { return FPointerStyle; }
    void SetPointerStyle(TVectorSliderPointerStyle Value);

    // Plain fields: they show at the next paint or layout.
    Int32 RailSize = 2;
    Int32 RailPressedSize = 2;
    Single RailOutline = 1.0f;
    Single HandleSizeAspect = 0.6f;
    Single HandlePinch = 0;
    Single HandleMiddle = 0.7f;
    Single HandleBorder = 0;
    Single HandleCornerSize = 0;
    Single HandleCornerAspect = 1.0f;
    Single RulerPan = 0;
    Single ShadowSize = 0.2f;
    TVectorSliderPauseStepStyle PauseStepStyle = VSPS_Dot;
    TVectorSliderRulerStyle RulerStyle = VSRU_RulerOut;
    TVectorSliderRailStyle RailStyle = VSR_Line;
    TOnAdjustParams_VectorSlider OnAdjustParams;
    TOnAdjustFilling OnAdjustFilling;

    // ---- layout
    void CalcLayout();
    // The handle at relative position Pos, frame coordinates.
    TRectF GetHandleRect(Double Pos, bool SnapAlong) const;
    TRectF LayoutToControl(const TRectF& R) const;
    // The drawn handle with its shadow, in whole control pixels.
    TRect GetHandleBounds() const;
    void GetFillSpan(Single& From, Single& To, Single Pos) const;
    Int32 GetTravelLength() const { return Round(std::fabs(FPosSpan)); }
    void FitSizeToRuler(Double Step, Int32& StepPixels, Single Anchor);

    Single RailFrom() const { return FRailFrom; }
    Single RailTo() const { return FRailTo; }
    Single TravelStart() const { return FTravelStart; }
    Single TravelEnd() const { return FTravelEnd; }
    Single PosAtMin() const { return FPosAtMin; }
    Single PosSpan() const { return FPosSpan; }
    Single HandleFrom() const { return FHandleFrom; }
    Single HandleTo() const { return FHandleTo; }
    Single HandleTop() const { return FHandleTop; }
    Single HandleBottom() const { return FHandleBottom; }
    Single RulerFrom() const { return FRulerFrom; }
    Single RulerTo() const { return FRulerTo; }
    Single ShadowExtent() const { return FShadowExtent; }
    TRect OutsideRect() const { return FOutsideRect; }

  protected:
    ~TVectorSlider() override = default;

    // Fraction 0..1 of the along coordinate L; 0 on a fader without travel.
    Double FractionAt(Double L) const;
    // The along coordinate of a mouse point.
    Int32 AlongOf(Int32 X, Int32 Y) const { return FVertical ? Y : Width() - X - 1; }
    void PaintRail(TDIB* D, IAggRenderer* R);
    void PaintPauseMarks(TDIB* D, IAggRenderer* R);
    void PaintRuler(TDIB* D, IAggRenderer* R);
    void PaintHandle(TDIB* D, IAggRenderer* R);
    void PaintClassicHandle(TDIB* D, IAggRenderer* R, TRectF H);
    void PaintMixerHandle(TDIB* D, IAggRenderer* R, TRectF H);
    void PaintKnobHandle(TDIB* D, IAggRenderer* R, TRectF H);
    // What a handle family hands to its pointer.
    struct TPointerBox {
        Int32 Family = 0; // 0 classic, 1 mixer, 2 knob
        TRectF Ctl; // the handle as laid out, for the centre row
        TRectF H, I; // mixer: the handle and its middle
        TRectF B, B2; // classic: the grip band and its grown rows; mixer: the pointer rectangle
        Single BodyL = 0, BodyR = 0; // classic: the body's sides
        Single Pinch = 0, Rest = 0, Bright = 0;
        Single Cx = 0, Cy = 0, Pr = 0; // knob
        Cardinal Hc = 0;
    };
    void PaintPointer(TDIB* D, IAggRenderer* R, const TPointerBox& Q);
    Cardinal HandlePaintColor() const;
    void Capsule(IAggRenderer* R, const TRectF& Rect, Single Bulge) const;
    // A frame point (across, along) in control coordinates.
    void FramePoint(Single A, Single L, Single& X, Single& Y) const;

    TColor FColors[4] = {TColor(0xFFFFFFFF), TColor(0xFFFFFFFF), TColor(0x00978E8B), TColor(0x1FFFFFFF)};
    Int32 FHandleSize = 30;
    TVectorSliderHandleStyle FHandleStyle = VSH_Classic;
    TVectorSliderPointerStyle FPointerStyle = VSP_CarvedLine;

    Single FRailFrom = 0, FRailTo = 0;
    Single FTravelStart = 0, FTravelEnd = 0;
    Single FPosAtMin = 0, FPosSpan = 0;
    Single FHandleFrom = 0, FHandleTo = 0;
    Single FHandleTop = 0, FHandleBottom = 0;
    Single FRulerFrom = 0, FRulerTo = 0;
    Single FShadowExtent = 0;
    Single FRulerGap = 2.0f;

    // ---- per-paint values
    struct TPaintState {
        Single LW = 1, TLW = 1, H = 0, C = 0, Cap = -1;
        Single FX = 0;
        TRectF RR, FR;
        TParams_VectorSlider Params{};
        Cardinal RailShade = 0;
        Int32 State = 0;
        TDispMetrics* DM = nullptr;
    } P;
};
