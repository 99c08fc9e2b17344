// The scroll bar and slider: a value range in doubles with an optional
// selection, an elastic margin, smoothing, inertia and page snapping, and
// the layout of track and knob along the bar.
#pragma once

#include "CommonQuickControls.h"
#include "DSP_Smoothing.h"

#include <cmath>

enum TTrackBarOrientation { trHorizontal, trVertical };

enum TNumBarOption : Cardinal {
    nbInteger = 0x1,
    nbCanSelect = 0x2,
    nbEndless = 0x4,
    nbPages = 0x8,
    nbSnapToPage = 0x10,
    nbElastic = 0x20,
    nbAutoElastic = 0x40,
    nbHideArrows = 0x80,
    nbArrowsOnly = 0x100,
    nbShowNumber = 0x200,
    nbNoGrip = 0x400,
    nbNotPressed = 0x800,
    nbSlideKnob = 0x1000,
    nbSlideKnobOnly = 0x2000,
    nbUpdateOnChange = 0x4000,
    nbSnapKnobWidth = 0x8000,
    nb1To1KnobWidth = 0x10000,
    nbPaint_Arrows = 0x20000,
    nbPaint_Handle = 0x40000,
    nbPaint_Background = 0x80000,
    nbIncrementalScroll = 0x100000,
    nbReversed = 0x200000,
};
using TNumBarOptions = Cardinal;

// Position flags of SetSpan.
enum : Int32 {
    spSmooth = 1, // the shown value may glide to the new one
    spTrackSpeed = 2, // sample the position for a later inertia
    spInertiaStep = 4, // leave a running inertia alone, take no sample
    spRelease = 8, // KnobReleased afterwards
    spKeepInside = 0x10, // keep the span inside MoveMin..MoveMax
};

using TSetKnobWidth = TMethod<void(TObject* Sender, Int32& KnobWidth)>;

class TQuickScroller : public TQuickBorderedControl {
  public:
    explicit TQuickScroller(TComponent* AOwner);

    // The shown values while no smoothing runs.
    static constexpr Double NotSmoothed = 2147483647.0;

    Double Min() const { return FMin; }
    Double Max() const { return FMax; }
    Double MoveMin() const { return FMoveMin; }
    Double MoveMax() const { return FMoveMax; }
    Double SelMin() const { return FSelMin; }
    Double Position() const { return FPosition; }
    Double SelLength() const { return FSelLength; }
    Double LineSize() const { return FLineSize; }
    Double PageSize() const { return FPageSize; }
    Int32 SmoothingTime() const { return FSmoothingTime; }
    Int32 InertiaTime() const { return FInertiaTime; }
    TNumBarOptions Options() const { return FOptions; }
    TTrackBarOrientation Orientation() const { return FOrientation; }
    Int32 ArrowsWidth() const { return FArrowsWidth; }
    Double DisplayedPosition() const { return FDispPos; }
    Double DisplayedLength() const { return FDispLen; }
    Double InertiaSpeed() const { return FSpeedLast; }
    bool InertiaRunning() const { return FInertiaOn; }
    bool SmoothingRunning() const { return FSmoothOn; }
    Int32 KnobLength() const { return FKnobLength; }
    Int32 KnobPos() const { return FKnobPos; }
    Int32 TrackStart() const { return FTrackStart; }
    Int32 TrackLength() const { return FTrackLength; }
    Int32 KnobReduction() const { return FKnobReduction; }
    bool KnobVisible() const { return FKnobVisible; }

    void SetMin(Double V) { if (V != FMin) SetRange(V, FMax); }
    void SetMax(Double V) { if (V != FMax) SetRange(FMin, V); }
    void SetMoveMin(Double V) { SetMoveRange(V, FMoveMax); }
    void SetMoveMax(Double V) { SetMoveRange(FMoveMin, V); }
    void SetSelMin(Double V);
    void SetSelLength(Double V);
    // LineSize and PageSize steps must be positive and finite; others are
    // refused.
    void SetLineSize(Double V);
    void SetPageSize(Double V);
    void SetSmoothingTime(Int32 V);
    void SetInertiaTime(Int32 V);
    void SetOrientation(TTrackBarOrientation V);
    void SetArrowsWidth(Int32 V);
    virtual void SetOptions(TNumBarOptions V);

    void SetSpan(Double Value, Double Length, bool Notify, Int32 Flags);
    void SetPositionEx(Double Value, bool Notify, Int32 Flags) { SetSpan(Value, FSelLength, Notify, Flags); }
    void SetSelection(Double A, Double B, bool Notify, Int32 Flags);
    // Constrains, stores and places the knob; no notification, no smoothing.
    void SetPosition(Double Value);
    void SetRangeEx(Double AMin, Double AMax, Double ASelMin);
    void SetRange(Double AMin, Double AMax) { SetRangeEx(AMin, AMax, FSelMin); }
    void SetMoveRange(Double AMin, Double AMax);
    Double ConstrainValue(Double V) const;
    // The value to show: smoothed, clamped, elastic-compressed.
    virtual Double GetDisplayPosition() const;
    void StopSmoothing(bool Notify);
    void StopInertia();
    // End of a gesture: OnRelease, inertia or spring back, page snap.
    void KnobReleased();
    // Pixels-to-value factor of the endless drag.
    Single MoveSpeed() const { return FMoveSpeed; }
    void SetMoveSpeed(Single V) { if (std::isfinite(V)) FMoveSpeed = V; }
    // The bar that the cross axis of an endless drag moves; forgotten when
    // it goes.
    TQuickScroller* LinkedScroller() const { return FLinkedScroller; }
    void SetLinkedScroller(TQuickScroller* Value);
    Double StopThreshold() const { return (FOptions & nbInteger) ? 0.5 : 1.0 / 1048576.0; }
    Int32 ValueToPixel(Double V) const;
    Double PixelToValue(Int32 P) const;
    void UpdateLayout();
    void UpdateKnobSize();

    TNotifyEvent OnChange;
    TNotifyEvent OnRelease;
    TSetKnobWidth OnSetKnobWidth;

  protected:
    ~TQuickScroller() override;
    void Loaded() override;
    void BeforeDestruction() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void SmoothTick();
    void InertiaTick();
    void SnapBack();
    void SnapToPage();
    void SetupSmoother();
    void Changed(bool Notify);

    Double FMin = 0, FMax = 100, FSelMin = 0, FSelMax = 0;
    Double FMoveMin = 0, FMoveMax = 100;
    Double FPosition = 0, FDispPos = NotSmoothed;
    Double FSelLength = 0, FDispLen = NotSmoothed;
    Double FLineSize = 1, FPageSize = 10;
    Double FSmootherTime = -1;
    Int32 FSmoothingTime = 0;
    TSmoother FSmoother{};
    TSmootherState FPosState{}, FLenState{};
    Int32 FInertiaTime = 0;
    // During a drag the last and previous samples; after a release
    // FSpeedLast is the inertia speed in units per frame.
    Double FSpeedLast = 0, FSpeedPrev = 0;
    Cardinal FSpeedLastTime = 0, FSpeedPrevTime = 0;
    bool FHaveSample = false;
    bool FSmoothOn = false, FInertiaOn = false;
    Int32 FKnobReduction = 0;
    Int32 FArrowsWidth = 23;
    Int32 FPageTabWidth = 0;
    TTrackBarOrientation FOrientation = trHorizontal;
    TNumBarOptions FOptions = nbHideArrows | nbSlideKnob;
    Int32 FKnobLength = 0, FTrackStart = 0, FTrackLength = 0, FKnobPos = 0;
    bool FKnobVisible = false;
    Single FMoveSpeed = 1.0f;
    TQuickScroller* FLinkedScroller = nullptr;
};

// The scroll bar with integer accessors, used by menus, panels and editors.
// Its values are always whole and it never selects.
class TNumBar : public TQuickScroller {
  public:
    explicit TNumBar(TComponent* AOwner) : TQuickScroller(AOwner) { SetOptions(FOptions); }

    Int32 LineSize() const { return Round(FLineSize); }
    Int32 PageSize() const { return Round(FPageSize); }
    Int32 Min() const { return Round(FMin); }
    Int32 Max() const { return Round(FMax); }
    Int32 MoveMin() const { return Round(FMoveMin); }
    Int32 MoveMax() const { return Round(FMoveMax); }
    Int32 Position() const { return Round(FPosition); }
    void SetLineSize(Int32 V) { TQuickScroller::SetLineSize(V); }
    void SetPageSize(Int32 V) { TQuickScroller::SetPageSize(V); }
    void SetMin(Int32 V) { TQuickScroller::SetMin(V); }
    void SetMax(Int32 V) { TQuickScroller::SetMax(V); }
    void SetMoveMin(Int32 V) { TQuickScroller::SetMoveMin(V); }
    void SetMoveMax(Int32 V) { TQuickScroller::SetMoveMax(V); }
    // Places the value without notification.
    void SetPosition(Int32 V) { TQuickScroller::SetPosition(V); }
    TQuickScroller* LinkedNumBar() const { return FLinkedScroller; }
    void SetLinkedNumBar(TQuickScroller* Value) { SetLinkedScroller(Value); }

    void SetOptions(TNumBarOptions V) override;
    Double GetDisplayPosition() const override;

  protected:
    ~TNumBar() override = default;
};

// The scroll bar a vector panel makes for itself: no touch UI, and no
// context menu over it.
class TQuickScrollBoxScroller : public TNumBar {
  public:
    explicit TQuickScrollBoxScroller(TComponent* AOwner);
    void Dispatch(TMessage& Message) override;

  protected:
    ~TQuickScrollBoxScroller() override = default;
};
