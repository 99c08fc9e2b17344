// The popup menu window with 300 items in several columns (a long preset
// list): its layout, a full repaint of its back buffer at scale 1 and 2,
// and one hover-animation frame, which repaints only the animated rows.
#include <windows.h>

#include "Bench.h"
#include "BenchUnits.h"
#include "DSP_IPP.h"
#include "HNLibrary.h"
#include "QuickAnimTimer.h"
#include "QuickFont_Util.h"
#include "QuickPopupMenu.h"
#include "VistaUtil.h"
#include "WPControl.h"

namespace {
// Opens one level without running the modal loop.
class TBenchMenu : public TQuickPopupMenu {
  public:
    using TQuickPopupMenu::TQuickPopupMenu;
    TQuickPopupMenuWindow* Open() {
        SetRootItem(Items());
        return OpenMenuWindow(Items(), 20, 20, 0);
    }

  protected:
    ~TBenchMenu() override = default;
};

struct TMenuBench {
    TBenchMenu* Menu = nullptr;
    TQuickPopupMenuWindow* W = nullptr;
    TDIB* Target = nullptr;
    explicit TMenuBench(Single Scale) {
        lcbench::StartControlUnits();
        WPControlInit();
        InitQuickPopup();
        SetFancyAnimations(3);
        Menu = New<TBenchMenu>(nullptr);
        for (Int32 i = 0; i < 300; ++i) {
            TMenuItem* it = AddQuickMenuItem(Menu->Items(), -1, L"Preset number " + std::to_wstring(i), {});
            if (i % 25 == 0) it->Caption = L"-Bank " + std::to_wstring(i / 25);
            if (i % 7 == 0) it->SetChecked(true);
        }
        // Several columns within the work area.
        for (Int32 i = 60; i < 300; i += 60) Menu->Items()->Items(i)->Break = mbBarBreak;
        DefaultQuickMenuProp->SetScale(Scale);
        W = Menu->Open();
        DefaultQuickMenuProp->UpdateScale();
        Target = New<TDIB>(W->Width(), W->Height(), 32, false);
    }
    TRect RowRect(TMenuItem* Item) {
        const TRect r = W->ItemScreenRect(Item);
        const TPoint o = W->ClientToScreen(TPoint{0, 0});
        return TRect{r.Left - o.X, r.Top - o.Y, r.Right - o.X, r.Bottom - o.Y};
    }
    void Paint() {
        EnsurePaintList(W);
        W->Perform(WM_PAINT, reinterpret_cast<NativeUInt>(Target->DC()), PaintTargetParam(Target));
        GdiFlush();
    }
};

TMenuBench& Bench(Single Scale) {
    static TMenuBench one(1.0f);
    static TMenuBench two(2.0f);
    return Scale == 1.0f ? one : two;
}
} // namespace

namespace {
void ArrangeOnce(Single Scale, lcbench::TBenchResult& Result) {
    Bench(Scale).W->Arrange(20, 20, paLeft);
    Result.Items = 300;
    Result.Unit = "items";
}

void FullPaint(Single Scale, lcbench::TBenchResult& Result) {
    TMenuBench& b = Bench(Scale);
    b.W->Invalidate();
    b.Target->ResetClip();
    b.Paint();
    Result.Items = 1;
    Result.Unit = "frames";
}
} // namespace

LC_BENCHMARK("popup menu: Arrange of 300 items in 5 columns, scale 1") { ArrangeOnce(1.0f, result); }
LC_BENCHMARK("popup menu: Arrange of 300 items in 5 columns, scale 2") { ArrangeOnce(2.0f, result); }
LC_BENCHMARK("popup menu: full Paint of 300 items, scale 1") { FullPaint(1.0f, result); }
LC_BENCHMARK("popup menu: full Paint of 300 items, scale 2") { FullPaint(2.0f, result); }

LC_BENCHMARK("popup menu: one hover frame (two animated rows), scale 1") {
    TMenuBench& b = Bench(1.0f);
    // The selection moves, so the old row fades out and the new one in.
    static Int32 next = 1;
    TMenuItem* old = b.Menu->Items()->Items(next);
    next = next % 250 + 1;
    TMenuItem* now = b.Menu->Items()->Items(next);
    b.W->SelectItem(now, false, false);
    b.W->AnimTick();
    for (TMenuItem* row : {old, now}) {
        b.Target->SetClipRect(b.RowRect(row), 0);
        b.Paint();
    }
    result.Items = 1;
    result.Unit = "frames";
}
