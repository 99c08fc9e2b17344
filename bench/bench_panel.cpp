// The vector panel as the editor and text editors use it: one full repaint
// of an 800 x 500 panel with a gradient, a border and a caption bar, and one
// scroll step of a panel holding 60 children (the pixels moved by
// ScrollQuickRect and the children by MoveChildren).
#include "Bench.h"
#include "BenchUnits.h"

#include <windows.h>

#include "CommonQuickControls_Panel.h"
#include "DSP_IPP.h"
#include "HNLibrary.h"
#include "QuickFont_Util.h"
#include "VistaUtil.h"

namespace {
struct TPanelBench {
    TVectorPanel* Painted;
    TDIBmp* Image;
    TExtraQuickCustomControl* Root;
    TVectorPanel* Scrolled;
    TPanelBench() {
        lcbench::StartControlUnits();
        Painted = New<TVectorPanel>(nullptr);
        Painted->QuickFont()->SetName(L"DejaVuSans");
        Painted->QuickFont()->SetHeight(13);
        Painted->SetParentColor(false);
        Painted->SetColor(0x404040);
        Painted->SetGradColor(0x202020);
        Painted->SetStyle(psSober);
        Painted->SetBorderStyle(bsOpaqueSingle);
        Painted->SetCaption(L"Oscilloscope settings");
        Painted->SetBounds(0, 0, 800, 500);
        Image = New<TDIBmp>(804, 504, 32, false);

        // A shown paint root with the scrolled panel and its children.
        Root = New<TExtraQuickCustomControl>(nullptr);
        SetPaintRoot(Root, true);
        Root->SetBounds(40, 40, 820, 520);
        Scrolled = New<TVectorPanel>(Root);
        Scrolled->SetBounds(10, 10, 800, 500);
        Scrolled->SetParent(Root);
        for (int i = 0; i < 60; ++i) {
            TVectorPanel* c = New<TVectorPanel>(Scrolled);
            c->SetBounds(10 + (i % 6) * 130, 10 + (i / 6) * 60, 120, 50);
            c->SetParent(Scrolled);
        }
        Root->HandleNeeded();
        ShowWindow(Root->Handle(), SW_SHOWNOACTIVATE);
        UpdateWindow(Root->Handle());
    }
};
TPanelBench& Bench() {
    static TPanelBench b;
    return b;
}
} // namespace

LC_BENCHMARK("Vector panel repaint, 800 x 500, gradient, border, caption") {
    TPanelBench& b = Bench();
    PaintControlToDIB(b.Painted, b.Image, 2, 2);
    lcbench::Keep(b.Image->PixelAddress(0, 0));
    result.Items = 800.0 * 500 / 1e6;
    result.Unit = "Mpixel";
}

LC_BENCHMARK("Vector panel scroll step, 60 children") {
    TPanelBench& b = Bench();
    static int dir = 1;
    dir = -dir; // back and forth: the children stay in range
    ScrollQuickRect(b.Scrolled, TRect{0, 0, 800, 500}, 0, 8 * dir, 1);
    MoveChildren(b.Scrolled, 0, 8 * dir, 21);
    lcbench::Keep(b.Scrolled);
    result.Items = 1;
    result.Unit = "steps";
}
