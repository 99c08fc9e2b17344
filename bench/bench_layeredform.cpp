// One frame of the visualisation window's own work through the layered
// form: invalidate the view rectangle, paint it from a prepared background
// and push it; next to a plain copy of the same pixels and one bare push,
// at the window's default and largest sizes. Also one frame of the show
// transitions half-way. Needs a display (run under Xvfb).
#include "Bench.h"

#include <memory>

#include "DSP_IPP.h"
#include "LayeredForms.h"
#include "QuickDispMetrics.h"
#include "QuickSysUtils.h"
#include "SysTools.h"
#include "VistaUtil.h"

namespace {
// The reflection below the view.
constexpr TRect Margins{0, 0, 0, 64};

class TBenchForm : public TLayeredFormEx {
  public:
    explicit TBenchForm(TComponent* AOwner) : TLayeredFormEx(AOwner) {
        OnPaint = TNotifyEvent(this, &TBenchForm::Painted);
    }
    TOwned<TDIB> Background;
    TRect View{};
    void Painted(TObject*) { Background->CopyRectTo(BackBuffer(), 0, 0, DirtyRect()); }

  protected:
    ~TBenchForm() override = default;
};

struct TUnits {
    TUnits() {
        SysToolsInit();
        VistaUtilInit();
        QuickSysUtilsInit();
        InitQuickDispMetrics();
        LoadIPP();
        WPControlInit();
    }
};

TBenchForm* MakeForm(Int32 W, Int32 H) {
    static TUnits units; // the bench program only: started once
    auto* f = New<TBenchForm>(nullptr);
    f->SetBorderStyle(TFormBorderStyle::bsNone);
    f->SetNoAnimation(true);
    f->SetWindowMargins(Margins);
    f->SetLayeredBounds(TRect{40, 40, 40 + W, 40 + H}, false);
    TDIB* b = f->BackBuffer();
    f->Background.reset(New<TDIB>(b->GetWidth(), b->GetHeight(), 32, true));
    for (Int32 y = 0; y < b->GetHeight(); ++y) {
        auto* row = reinterpret_cast<TPixel*>(f->Background->ScanLine(y));
        const Cardinal a = 96 + y % 160;
        for (Int32 x = 0; x < b->GetWidth(); ++x) row[x] = (a << 24) | ((x % a) << 16) | ((y % a) << 8) | (a / 2);
    }
    f->View = TRect{9, 9, W - 9, H - 9};
    f->ShowLayered();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    return f;
}

TBenchForm* FormOf(bool Large) {
    static TBenchForm* forms[2] = {};
    TBenchForm*& f = forms[Large];
    if (!f) f = Large ? MakeForm(1041, 791) : MakeForm(292, 123);
    return f;
}

void Frame(TBenchForm* F, lcbench::TBenchResult& Result) {
    F->InvalidateRect(F->View);
    UpdateWindow(F->Handle()); // the paint message: PaintDirty
    Result.Items = 1;
    Result.Unit = "frames";
}

void CopyAndPush(TBenchForm* F, lcbench::TBenchResult& Result) {
    TDIB* b = F->BackBuffer();
    F->Background->CopyRectTo(b, 0, 0, F->View);
    SIZE size{b->GetWidth(), b->GetHeight()};
    POINT src{0, 0}, dst{F->LayeredBounds().Left, F->LayeredBounds().Top};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const RECT dirty{F->View.Left, F->View.Top, F->View.Right, F->View.Bottom};
    UPDATELAYEREDWINDOWINFO info{sizeof info, nullptr, &dst, &size, b->DC(), &src, 0, &blend, ULW_ALPHA, &dirty};
    VistaUtil::UpdateLayeredWindowIndirect(F->Handle(), &info);
    Result.Items = 1;
    Result.Unit = "frames";
}

// The form's own path without the paint message: the dirty rectangle, the
// paint and the push, called directly.
void DirectFrame(TBenchForm* F, lcbench::TBenchResult& Result) {
    F->InvalidateRect(F->View);
    F->PaintDirty();
    ValidateRect(F->Handle(), nullptr);
    Result.Items = 1;
    Result.Unit = "frames";
}

// The system's share of the frame besides the push: the window's
// invalidation and its validation (server calls under Wine).
void SystemInvalidation(TBenchForm* F, lcbench::TBenchResult& Result) {
    ::InvalidateRect(F->Handle(), nullptr, FALSE);
    ValidateRect(F->Handle(), nullptr);
    Result.Items = 1;
    Result.Unit = "frames";
}

// The paint message the frame rides on, with nothing dirty: invalidation,
// the message, BeginPaint and EndPaint.
void SystemPaintMessage(TBenchForm* F, lcbench::TBenchResult& Result) {
    ::InvalidateRect(F->Handle(), nullptr, FALSE);
    UpdateWindow(F->Handle());
    Result.Items = 1;
    Result.Unit = "frames";
}

// What the transition frame allocates: the temporary image, box 9 at 0.5.
void Temporary(TBenchForm* F, lcbench::TBenchResult& Result) {
    TDIB* b = F->BackBuffer();
    TOwned<TDIB> t(New<TDIB>(b->GetWidth() + 10, 2 * (b->GetHeight() + 10), 32, true));
    lcbench::Keep(t->Pixels());
    Result.Items = 1;
    Result.Unit = "frames";
}

// The same without the system's push (a push that does nothing), so that
// what is left is the form's work next to the plain copy.
BOOL WINAPI NoPush(HWND, const UPDATELAYEREDWINDOWINFO*) { return TRUE; }
template <void (*Body)(TBenchForm*, lcbench::TBenchResult&)> void WithoutPush(bool Large, lcbench::TBenchResult& R) {
    auto saved = VistaUtil::UpdateLayeredWindowIndirect;
    VistaUtil::UpdateLayeredWindowIndirect = &NoPush;
    Body(FormOf(Large), R);
    VistaUtil::UpdateLayeredWindowIndirect = saved;
}

void Transition(TBenchForm* F, Byte Type, lcbench::TBenchResult& Result) {
    F->SetAnimType(Type);
    F->SetAnimPos(0.5f);
    Frame(F, Result);
    F->SetAnimPos(0);
}
} // namespace

LC_BENCHMARK("layered form frame 292x123 + reflection") { Frame(FormOf(false), result); }
LC_BENCHMARK("plain copy + bare push 292x123 + reflection") { CopyAndPush(FormOf(false), result); }
LC_BENCHMARK("layered form frame 1041x791 + reflection") { Frame(FormOf(true), result); }
LC_BENCHMARK("plain copy + bare push 1041x791 + reflection") { CopyAndPush(FormOf(true), result); }
LC_BENCHMARK("layered form direct paint + push 292x123 + reflection") { DirectFrame(FormOf(false), result); }
LC_BENCHMARK("layered form direct paint + push 1041x791 + reflection") { DirectFrame(FormOf(true), result); }
LC_BENCHMARK("no push: layered form frame 292x123 + reflection") { WithoutPush<Frame>(false, result); }
LC_BENCHMARK("no push: plain copy 292x123 + reflection") { WithoutPush<CopyAndPush>(false, result); }
LC_BENCHMARK("no push: layered form frame 1041x791 + reflection") { WithoutPush<Frame>(true, result); }
LC_BENCHMARK("no push: plain copy 1041x791 + reflection") { WithoutPush<CopyAndPush>(true, result); }
LC_BENCHMARK("layered window invalidate + validate (system only)") { SystemInvalidation(FormOf(false), result); }
LC_BENCHMARK("layered window paint message, nothing dirty (system only)") { SystemPaintMessage(FormOf(false), result); }
LC_BENCHMARK("layered transition temporary image 292x123") { Temporary(FormOf(false), result); }
LC_BENCHMARK("layered transition temporary image 1041x791") { Temporary(FormOf(true), result); }
LC_BENCHMARK("layered transition type 1 at 0.5, 292x123") { Transition(FormOf(false), atShrink, result); }
LC_BENCHMARK("layered transition type 3 at 0.5, 292x123") { Transition(FormOf(false), atTiltTop, result); }
LC_BENCHMARK("layered transition type 1 at 0.5, 1041x791") { Transition(FormOf(true), atShrink, result); }
LC_BENCHMARK("layered transition type 3 at 0.5, 1041x791") { Transition(FormOf(true), atTiltTop, result); }
