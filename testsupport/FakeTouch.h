// Touch contacts that the test puts into the touch engine's dispatched
// group, since Wine produces no touch input. Header only, for programs that
// link the foundation.
#pragma once

#include "TouchTools.h"

namespace lctest {
enum : Cardinal { TouchMove = 0x1, TouchDown = 0x2, TouchUp = 0x4 };

// A touch engine of its own for one scope; each contact joins the group the
// controls see through TTouchEngine.GetPoint.
struct TFakeTouch {
    TTouchEngine* Saved;
    TTouchEngine* Engine;
    TFakeTouch() : Saved(TouchEngine), Engine(New<TTouchEngine>(nullptr)) { TouchEngine = Engine; }
    ~TFakeTouch() {
        TouchEngine = Saved;
        Engine->Free();
    }
    TFakeTouch(const TFakeTouch&) = delete;
    TFakeTouch& operator=(const TFakeTouch&) = delete;

    // A new contact at (X, Y) of Control's client area; Primary: the first
    // on its control.
    TTouchPoint* Add(TComponent* Control, Single X, Single Y, Cardinal Event, bool Primary = true) {
        auto* p = static_cast<TTouchPoint*>(Engine->Points->Add());
        *p = TTouchPoint{};
        p->Control = Control;
        p->StartX = p->X = X;
        p->StartY = p->Y = Y;
        p->ContactId = Engine->PointCount();
        p->Flags = Event | (Primary ? Cardinal(TP_FirstOnControl) : 0u);
        Engine->DispatchStart = 0;
        Engine->DispatchCount = Engine->PointCount();
        return p;
    }
    // Only the contacts from Index on are dispatched.
    void Dispatch(Int32 Index) {
        Engine->DispatchStart = Index;
        Engine->DispatchCount = Engine->PointCount() - Index;
    }
    static void Move(TTouchPoint* P, Single X, Single Y, Cardinal Event = TouchMove) {
        P->X = X;
        P->Y = Y;
        P->Flags = (P->Flags & ~0x7u) | Event;
    }
};
} // namespace lctest
