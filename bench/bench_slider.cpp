// The vector fader of the settings editor: a full repaint at 96 and 192 PPI,
// and one smoothing step with wwInvalidateHandle (the handle's old and new
// boxes, repainted alone; the area is the throughput figure).
#include <windows.h>

#include <memory>

#include "../controls/tests/FaderLook.h"
#include "Bench.h"
#include "CommonQuickControls_Slider.h"
#include "DIB.h"
#include "DSP_IPP.h"
#include "QuickControls.h"
#include "QuickDispMetrics.h"

namespace {

// One fader at one PPI with the bitmap it is painted on. Full repaints and smoothing steps share
// both, so clip, options and handle position carry over between benchmarks.
struct TFaderScene {
    TDispMetrics* Metrics = New<TDispMetrics>();
    TVectorSlider* F = nullptr;
    TDIBmp* Target = nullptr;
    Int32 OX = 0, OY = 0;
    Double Pos = 0.5;

    explicit TFaderScene(Int32 PPI) {
        static const bool ipp = LoadIPP();
        (void)ipp;
        InitQuickDispMetrics();
        Metrics->SetPPI(PPI, PPI);
        F = New<TVectorSlider>(nullptr);
        SetDispMetrics(F, Metrics);
        F->BeginLoading();
        F->SetBounds(0, 0, 38, 115);
        ApplyExampleFaderLook(F);
        F->EndLoading();
        // Bounds and look are set in 96 PPI units first, then scaled as a whole; 192 against 96
        // gives a factor of 2.
        if (PPI != 96) F->ChangeScale(PPI, 96);
        // Read after scaling, because it sizes the bitmap. Negating its left and top puts that
        // corner at (0, 0): a left of -3 would give OX = 3.
        const TRect o = F->OutsideRect();
        OX = -o.Left;
        OY = -o.Top;
        Target = new TDIBmp(o.Width(), o.Height(), 32, true);
    }
    void PaintAll() {
        // Step leaves the clip narrowed to the handle's area, so the full repaint has to widen it
        // again.
        Target->SetClipRect(TRect{0, 0, Target->Width(), Target->Height()}, 0);
        Target->FillRect(TRect{0, 0, Target->Width(), Target->Height()}, 0xFF202020, 256);
        PaintControlToDIB(F, Target, OX, OY);
    }
    // One smoothing step: the boxes the handle leaves and enters, repainted.
    Int32 Step() {
        const TRect b0 = F->GetHandleBounds();
        // Pos starts at 0.5, so the steps go 0.51, 0.49, 0.51 and the handle gets a new position
        // every time.
        Pos = Pos > 0.5 ? 0.49 : 0.51;
        F->SetVisualPos(Pos);
        const TRect b1 = F->GetHandleBounds();
        // Union of both boxes, shifted from fader to bitmap coordinates. The old box must be read
        // before SetVisualPos, or the place the handle leaves would not be covered.
        const TRect u{std::min(b0.Left, b1.Left) + OX, std::min(b0.Top, b1.Top) + OY,
                      std::max(b0.Right, b1.Right) + OX, std::max(b0.Bottom, b1.Bottom) + OY};
        Target->SetClipRect(u, 0);
        Target->FillRect(u, 0xFF202020, 256);
        PaintControlToDIB(F, Target, OX, OY);
        return u.Width() * u.Height();
    }
};

// Scenes are built on first use and kept. Any PPI other than 96 shares the second slot, which
// keeps the PPI it was first built with.
TFaderScene& Scene(Int32 PPI) {
    static std::unique_ptr<TFaderScene> s96, s192;
    auto& s = PPI == 96 ? s96 : s192;
    if (!s) s = std::make_unique<TFaderScene>(PPI);
    return *s;
}

} // namespace

LC_BENCHMARK("fader 38x115 full repaint, 96 PPI") {
    TFaderScene& s = Scene(96);
    s.PaintAll();
    result.Items = 1;
    result.Unit = "paints";
}

LC_BENCHMARK("fader 38x115 full repaint, 192 PPI") {
    TFaderScene& s = Scene(192);
    s.PaintAll();
    result.Items = 1;
    result.Unit = "paints";
}

LC_BENCHMARK("fader smoothing step, wwInvalidateHandle, 96 PPI (items: pixels repainted)") {
    TFaderScene& s = Scene(96);
    // Adding the flag again changes nothing, but it stays set on the shared 96 PPI scene.
    s.F->SetOptions(s.F->Options() | wwInvalidateHandle);
    result.Items = s.Step();
    result.Unit = "pixel";
}
