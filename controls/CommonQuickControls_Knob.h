// The vector-drawn rotary knob TVectorWheel: its look properties, the angle
// model that turns the drawn position into an angle, the value picked from a
// point, the precise hit test, and its paint in five stages (pause marks,
// rail, gear, cap, pointer) into the paint root's bitmap. GUI thread only.
#pragma once

#include "CommonQuickControls.h"

enum TVectorWheelPauseStepStyle : Byte { VWPS_InRuler, VWPS_None, VWPS_Dot, VWPS_Arc, VWPS_Arrow, VWPS_Ruler };
enum TVectorWheelRailStyle : Byte {
    VWR_None,
    VWR_RulerIn,
    VWR_RulerOut,
    VWR_InterFillIn,
    VWR_InterFill,
    VWR_SolidRulerIn,
    VWR_SolidRulerOut,
    VWR_Gauge,
    VWR_FlatGauge,
    VWR_Line,
    VWR_RulerInBelmo,
};
enum TVectorWheelGearStyle : Byte { VWG_None, VWG_Smooth, VWG_Cog, VWG_Dented };
enum TVectorWheelGearTexture : Byte {
    VWGT_Glossy,
    VWGT_AltGlossy,
    VWGT_BrightGlossy,
    VWGT_HardGlossy,
    VWGT_SmoothGlossy,
    VWGT_MidGlossy,
    VWGT_LinearGlossy,
    VWGT_UnderColor,
    VWGT_Glass,
    VWGT_Glow,
    VWGT_Plain,
    VWGT_BevelledGlossy,
};
enum TVectorWheelCapStyle : Byte {
    VWC_None,
    VWC_Nothing,
    VWC_SoftBump,
    VWC_SoftBump2,
    VWC_GearBumpIn,
    VWC_GearBumpOut,
    VWC_GearHole,
    VWC_GearChrome,
    VWC_SofterBump,
    VWC_Bevelled,
    VWC_GearGlow,
    VWC_GearGlass,
    VWC_GearOutline,
    VWC_Chrome,
    VWC_Chrome2,
    VWC_Chrome3,
    VWC_Chrome4,
    VWC_Chrome5,
    VWC_Chrome6,
    VWC_ColorRing,
    VWC_LEDRing,
    VWC_BevelledBelmo,
    VWC_Flat,
};
enum TVectorWheelPointerStyle : Byte {
    VWP_None,
    VWP_Dot,
    VWP_GlowDot,
    VWP_ShortLine,
    VWP_LongLine,
    VWP_LongestLine,
    VWP_BevelledLine,
    VWP_Hole,
    VWP_LongLineBelmo,
};
constexpr Int32 VWPauseStepStyleCount = 6, VWRailStyleCount = 11, VWGearStyleCount = 4, VWGearTextureCount = 12,
                VWCapStyleCount = 23, VWPointerStyleCount = 9;

// The colour the value arc and the fill are drawn with (TColor order, alpha
// high), for OnAdjustParams to change.
struct TParams_VectorWheel {
    Cardinal FillColor;
};
static_assert(sizeof(TParams_VectorWheel) == 4);

using TOnAdjustParams_VectorWheel = TMethod<void(TObject* Sender, TParams_VectorWheel& Params)>;
// Color, StartA and EndA are the handler's to set; A is the value angle.
using TOnGhostVectorCircle = TMethod<void(TObject* Sender, TColor& Color, Single& StartA, Single& EndA, Single& A)>;

// "No colour": CapPressedColor and RailRingColor left unset.
constexpr Cardinal clVWNone = 0x1FFFFFFF;

class TVectorWheel : public TBaseVectorWheel {
  public:
    explicit TVectorWheel(TComponent* AOwner);
    void Dispatch(TMessage& Message) override;
    void Loaded() override;
    void Paint() override;
    void GetRect_Outside(TRect& Rect) override { Rect = FOutsideRect; }
    // The measured paint area (without the invalidation of UpdateLayout).
    void UpdateOutsideRect() override;
    void ChangeScale(Int32 M, Int32 D) override;
    void Resize() override;

    Int32 GetPauseMarkState() override;
    void SetPressed(bool Value) override;
    Int32 GetIncStep(Int32 Coord) override;
    Int32 ValueFromPoint(Int32 X, Int32 Y, Int32& Value) override;
    void SetRailColor(TColor Value) override;
    void Randomize() override;
    void UpdateLayout() override;

    // ---- angle model
    Single StartAngle() const { return FStartAngle; }
    Single EndAngle() const { return FEndAngle; }
    void SetStartAngle(Single Value);
    void SetEndAngle(Single Value);
    void SetAngleSpan(Single HalfGap);
    // 2π − EndAngle + StartAngle.
    Single Sweep() const;
    void GetValueArc(Single Position, Single Half, Single& FromAngle, Single& ToAngle) const;
    // The centre and radius of the drawn knob, on the pixel grid.
    void GetKnobGeometry(Single& CX, Single& CY, Single& Radius) const;

    // ---- styles
    TVectorWheelPauseStepStyle PauseStepStyle() const { return FPauseStepStyle; }
    TVectorWheelRailStyle RailStyle() const { return FRailStyle; }
    TVectorWheelGearStyle GearStyle() const { return FGearStyle; }
    TVectorWheelGearTexture GearTexture() const { return FGearTexture; }
    TVectorWheelCapStyle CapStyle() const { return FCapStyle; }
    TVectorWheelPointerStyle PointerStyle() const { return FPointerStyle; }
    void SetPauseStepStyle(TVectorWheelPauseStepStyle Value);
    void SetRailStyle(TVectorWheelRailStyle Value);
    void SetGearStyle(TVectorWheelGearStyle Value);
    void SetGearTexture(TVectorWheelGearTexture Value);
    void SetCapStyle(TVectorWheelCapStyle Value);
    void SetPointerStyle(TVectorWheelPointerStyle Value);

    // ---- colours (TColor order)
    Cardinal FillColor() const { return FFillColor; }
    Cardinal FillPressedColor() const { return FFillPressedColor; }
    Cardinal GearColor() const { return FGearColor; }
    Cardinal CapColor() const { return FCapColor; }
    Cardinal CapPressedColor() const { return FCapPressedColor; }
    // Index 0 FillColor, 1 FillPressedColor, 2 GearColor, 3 CapColor, 4
    // CapPressedColor.
    void SetColorByIndex(Int32 Index, Cardinal Color);
    void SetFillColor(Cardinal C) { SetColorByIndex(0, C); }
    void SetFillPressedColor(Cardinal C) { SetColorByIndex(1, C); }
    void SetGearColor(Cardinal C) { SetColorByIndex(2, C); }
    void SetCapColor(Cardinal C) { SetColorByIndex(3, C); }
    void SetCapPressedColor(Cardinal C) { SetColorByIndex(4, C); }
    // The knob's own Color, apart from the platform colour that follows the
    // parent: reads CapColor, writes rail, gear and cap colours.
    TColor Color() const { return static_cast<TColor>(FCapColor); }
    void SetColor(TColor Value);
    void SetGearOutColor(Cardinal Color);
    Cardinal GearOutColor() const { return FGearOutColor; }
    Cardinal GearOutLight() const { return FGearOutLight; }

    // ---- sizes, relative to the radius; values that are not finite are
    // ignored, the rest kept within ±4
    Single GearSize() const { return FGearSize; }
    Single CapSize() const { return FCapSize; }
    Single GearShadowSize() const { return FGearShadowSize; }
    Single CapShadowSize() const { return FCapShadowSize; }
    Single DentSize() const { return FDentSize; }
    Single PointerDentSize() const { return FPointerDentSize; }
    Single DentGap() const { return FDentGap; }
    Int32 DentCount() const { return FDentCount; }
    // The gear and the cap are at least 0 wide.
    void SetGearSize(Single V) { SetSize(FGearSize, V < 0 ? 0 : V); }
    void SetCapSize(Single V) { SetSize(FCapSize, V < 0 ? 0 : V); }
    void SetGearShadowSize(Single V) { SetSize(FGearShadowSize, V); }
    void SetCapShadowSize(Single V) { SetSize(FCapShadowSize, V); }
    void SetDentSize(Single V) { SetSize(FDentSize, V); }
    void SetPointerDentSize(Single V) { SetSize(FPointerDentSize, V); }
    void SetDentGap(Single V) { SetSize(FDentGap, V); }
    // 1..28.
    void SetDentCount(Int32 Value);

    TOnAdjustParams_VectorWheel OnAdjustParams;
    TOnGhostVectorCircle OnGhostVectorCircle;

  protected:
    friend struct TKnobPainter;
    ~TVectorWheel() override = default;
    void CMHitTest(TMessage& Message);
    void CMParentColorChanged(TMessage& Message);
    void SetSize(Single& Field, Single Value);
    void Changed();
    // Runs Paint in measuring mode on a scratch bitmap; FOutsideRect grows.
    void Measure();

    Single FStartAngle = 0, FEndAngle = 0;
    TVectorWheelPauseStepStyle FPauseStepStyle = VWPS_Dot;
    TVectorWheelRailStyle FRailStyle = VWR_Gauge;
    TVectorWheelGearStyle FGearStyle = VWG_None;
    TVectorWheelGearTexture FGearTexture = VWGT_Glossy;
    TVectorWheelCapStyle FCapStyle = VWC_SoftBump;
    TVectorWheelPointerStyle FPointerStyle = VWP_Dot;
    Cardinal FFillColor = 0x0030A8FF;
    Cardinal FFillPressedColor = 0x0030A8FF;
    Cardinal FGearColor = 0x004D483F;
    Cardinal FCapColor = 0x004D483F;
    Cardinal FCapPressedColor = clVWNone;
    Cardinal FGearOutColor = 0;
    Cardinal FGearOutLight = 0;
    Single FGearSize = 0.9f, FCapSize = 1.0f, FGearShadowSize = 0.1f, FCapShadowSize = 0.2f;
    Single FDentSize = 0.1f, FPointerDentSize = 0, FDentGap = 0;
    Int32 FDentCount = 7;
    bool FMeasuring = false;
    bool FInLayout = false;
};
