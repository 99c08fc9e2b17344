// A panel scroll bar's smoothed scroll frame: one animation tick with a new
// target, the knob moved, and the old and new knob places repainted alone
// (the area is the throughput figure).
#include <windows.h>

#include <algorithm>
#include <memory>

#include "Bench.h"
#include "CommonQuickControls_Scroller.h"
#include "DIB.h"
#include "DSP_IPP.h"
#include "FakeAnimTimer.h"
#include "QuickControls.h"
#include "QuickDispMetrics.h"

namespace {

struct TScrollScene {
    lctest::TFakeAnimTimer Timer;
    TQuickScrollBoxScroller* Bar = nullptr;
    TDIBmp* Target = nullptr;
    Int32 Step = 0;
    Int32 Changes = 0;

    void Changed(TObject*) { ++Changes; }

    TScrollScene() {
        static const bool ipp = LoadIPP();
        (void)ipp;
        InitQuickDispMetrics();
        AnimTimer = &Timer;
        Bar = New<TQuickScrollBoxScroller>(nullptr);
        Bar->SetOrientation(trVertical);
        Bar->SetBounds(0, 0, 16, 400);
        Bar->SetOptions((Bar->Options() & ~TNumBarOptions(nbHideArrows)) | nb1To1KnobWidth);
        Bar->SetBtnStyle(FS_VectorTransparent);
        Bar->SetStyle(ssSimpleOpaque);
        Bar->SetSmoothingTime(350);
        Bar->SetMoveSpeed(2);
        Bar->SetRange(0, 300);
        Bar->OnChange = TNotifyEvent(this, &TScrollScene::Changed);
        Bar->UpdateLayout();
        Target = new TDIBmp(16, 400, 32, true);
    }
    // One frame: a new target on every fourth frame (a wheel notch), a tick,
    // and the knob's old and new places repainted.
    Int32 Frame() {
        const TRect k0 = Bar->Knob()->BoundsRect();
        if ((Step++ & 3) == 0) Bar->SetPositionEx(Bar->Position() >= 150 ? 60 : 240, true, spSmooth);
        Timer.Tick(16);
        const TRect k1 = Bar->Knob()->BoundsRect();
        const TRect u{0, std::min(k0.Top, k1.Top) - 1, 16, std::max(k0.Bottom, k1.Bottom) + 1};
        Target->SetClipRect(u, 0);
        Target->FillRect(u, 0xFF303030, 256);
        PaintControlToDIB(Bar, Target, 0, 0);
        for (Int32 i = 0; i < 2; ++i)
            if (TQuickScrollerBtn* a = Bar->Arrow(i); a && a->Visible()) PaintControlToDIB(a, Target, a->Left(), a->Top());
        TQuickScrollerHandle* k = Bar->Knob();
        if (k->Visible()) PaintControlToDIB(k, Target, k->Left(), k->Top());
        lcbench::Keep(Target->PixelAddress(8, 200));
        return u.Width() * u.Height();
    }
};

TScrollScene& Scene() {
    static std::unique_ptr<TScrollScene> s;
    if (!s) s = std::make_unique<TScrollScene>();
    return *s;
}

} // namespace

LC_BENCHMARK("panel scroller smoothed scroll frame, 16x400 (items: pixels repainted)") {
    TScrollScene& s = Scene();
    result.Items = s.Frame();
    result.Unit = "pixel";
}
