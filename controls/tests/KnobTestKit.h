// The knob tests' kit: a knob that opens its protected state, bitmaps to
// paint it into (with the real renderer or a recorder), and pixel helpers.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "AggRecorder.h"
#include "CommonQuickControls_Knob.h"
#include "DIB.h"
#include "PaintRootKit.h"
#include "QuickDispMetrics.h"
#include "ReferenceSheet.h"

namespace lctest {

class TKnobProbe : public TVectorWheel {
  public:
    using TVectorWheel::TVectorWheel;
    void SetFX(Single X) { FFXLevel = X; }
    void SetIgnorePauses(bool V) { FIgnorePauses = V; }
    void SetStart(Int32 V) { FStartValue = V; }
    void SetPressedFlag(bool V) { FPressed = V; }
    TRect Outside() const { return FOutsideRect; }
    // A loaded knob of the range, at the value, drawn there at once.
    void Load(Int32 Min, Int32 Max, Int32 Value, TWheelOptions Options = wwAutoSize) {
        BeginLoading();
        SetOptions(Options);
        SetMin(Min);
        SetMax(Max);
        SetValue(Value);
        EndLoading();
        SetVisualPos(ValueFraction());
    }

  protected:
    ~TKnobProbe() override = default;
};

// A strip bitmap whose renderer the test may hand in.
class TKnobDIB : public TDIBmp {
  public:
    using TDIBmp::TDIBmp;
    void Use(IAggRenderer* R) {
        FRenderer = R;
        R->AttachBuffer(PixelAddress(-OriginX(), -OriginY()), Width(), Height(), static_cast<Int32>(Stride()));
        R->ClipBox(0, 0, Width(), Height());
        R->ResetTransform();
    }
    void Forget() { FRenderer = nullptr; }
    Cardinal Px(Int32 X, Int32 Y) const {
        Cardinal v;
        std::memcpy(&v, PixelAddress(X, Y), 4);
        return v;
    }
    void Fill(Cardinal C) {
        for (Int32 y = 0; y < Height(); ++y)
            for (Int32 x = 0; x < Width(); ++x) std::memcpy(PixelAddress(x, y), &C, 4);
    }

  protected:
    ~TKnobDIB() override = default;
};

struct TFreeKnobDIB {
    TKnobDIB* P;
    ~TFreeKnobDIB() {
        if (P) {
            P->Forget();
            P->Free();
        }
    }
    TKnobDIB* operator->() const { return P; }
};

inline TKnobDIB* NewKnobDIB(Int32 W, Int32 H, Cardinal Ground = 0) {
    TKnobDIB* d = New<TKnobDIB>(W, H, 32, true);
    d->Fill(Ground);
    return d;
}

// TColor order to the pixel order.
inline Cardinal ToPx(Cardinal C) { return (C & 0xFF00FF00u) | ((C & 0xFFu) << 16) | ((C >> 16) & 0xFFu); }

// Paints the knob at (X, Y) of the bitmap.
inline void PaintKnob(TVectorWheel* K, TKnobDIB* D, Int32 X, Int32 Y) { PaintControlToDIB(K, D, X, Y); }

// Paints the knob at (X, Y) without the clip to its outside rectangle, to see
// where its drawing really reaches.
inline void PaintKnobUnclipped(TVectorWheel* K, TKnobDIB* D, Int32 X, Int32 Y) {
    TQuickControlCanvasEx* c = QuickCanvasOf(K);
    ASSERT_TRUE(c);
    c->DIB = D;
    D->MoveOrigin(X, Y, 1);
    K->Paint();
    D->MoveOrigin(-X, -Y, 1);
    c->DIB = nullptr;
}

} // namespace lctest
