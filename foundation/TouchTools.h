// Touch input: WM_TOUCH messages turned into a list of contacts that each
// control receives in groups, and the process-wide input device type.
#pragma once

#include <windows.h>

#include "Classes.h"
#include "QuickLists.h"

// 0 mouse, 1 touch.
extern Int32 InputDeviceType;
// The default of the "Input device type" setting.
extern Int32 DefaultInputDeviceType;

// Stores a changed type and, unless KeepCursors, rebuilds the cursor set;
// then, changed or not, re-applies the default popup-menu look.
void SetInputDeviceType(Int32 Value, bool KeepCursors);

enum : Cardinal {
    TP_FirstOnControl = 0x20000000, // the first contact on its control when it went down
    TP_Dispatched = 0x40000000, // dispatched once; later events update it
    TP_Unchanged = 0x80000000, // the latest event changed nothing
};

struct TTouchPoint {
    TComponent* Control; // nil when there is none or it went away
    Single StartX, StartY;
    Int32 StartTime, StartTime2;
    Int32 ContactId;
    Int32 EventTime;
    Cardinal Flags; // bits 0..28 the system's flags of the latest event
    Single X, Y; // client coordinates with the sub-pixel fraction
    Single ContactWidth, ContactHeight; // -1 when the system gives none
    Int32 UserData[4];

    bool IsPrimary() const { return (Flags & TP_FirstOnControl) != 0; }
    bool IsDown() const { return (Flags & 0x2) != 0; }
    bool IsUp() const { return (Flags & 0x4) != 0; }
    void Restart();
    // Movement since the start in the main display's true pixels; False when
    // the latest event is no move, down or up.
    bool GetDelta(Single& DX, Single& DY) const;
};

// What the engine needs of the controls: the enabled touch control at a
// screen point (nil when none accepts touch), screen to client coordinates,
// the control's DoTouch and a windowed control's window handle. They are the
// platform controls' own at start; tests may put fakes in their place.
extern TComponent* (*TouchTargetAtHook)(TPoint ScreenPoint);
extern TPoint (*TouchScreenToClientHook)(TComponent* Control, TPoint ScreenPoint);
extern void (*TouchDoTouchHook)(TComponent* Control);
extern HWND (*TouchWindowHandleHook)(TComponent* Window);

// The system's touch functions, bound at start-up; nil without them.
extern decltype(&::GetTouchInputInfo) GetTouchInputInfoProc;
extern decltype(&::CloseTouchInputHandle) CloseTouchInputHandleProc;

class TTouchEngine : public TComponent {
public:
    explicit TTouchEngine(TComponent* AOwner);

    TComponent* TouchWindow = nullptr;
    TBufList* Points = nullptr;
    Int32 DispatchStart = 0, DispatchCount = 0;

    // One WM_TOUCH of a windowed control: WParam's low word is the number of
    // inputs, LParam the touch input handle, which is always closed.
    void ProcessTouch(TComponent* Window, WPARAM WParam, LPARAM LParam);
    // The contact at DispatchStart + Index, or nil outside the dispatched group.
    TTouchPoint* GetPoint(Int32 Index);
    TTouchPoint* Point(Int32 Index) const { return static_cast<TTouchPoint*>(Points->GetItem(Index)); }
    Int32 PointCount() const { return Points->Count(); }
    Int32 IndexOfControl(TComponent* Control) const;
    TComponent* TargetAt(TPoint ScreenPoint) const;
    void ResetTouch();

    void AfterConstruction() override;
    void BeforeDestruction() override;

protected:
    ~TTouchEngine() override = default;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    Int32 IndexOfContact(Int32 Id) const;
    void Dispatch();
    bool FDispatching = false;
};

extern TTouchEngine* TouchEngine;

void InitTouch();
void DoneTouch();
