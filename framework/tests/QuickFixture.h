// The fixture of the quick control tests: a 100 x 100 paint root on the
// screen with solid-colour windowless children, a composited windowed child
// holding two windowless children, and one plain child window.
#pragma once

#include <algorithm>
#include <cmath>

#include "PaintRootKit.h"

namespace lctest {

constexpr TPixel RootFill = 0xFF204060;
constexpr TPixel AFill = 0xFF0000FF;
constexpr TPixel BFill = 0xFF00FF00;
constexpr TPixel PanelFill = 0xFFFF0000;
constexpr TPixel P1Fill = 0xFF00FFFF;
constexpr TPixel P2Fill = 0xFFFFFF00;

// Each test program puts its window elsewhere on the screen, so programs
// running side by side neither cover nor expose each other's windows.
#ifndef LC_FIXTURE_SLOT
#define LC_FIXTURE_SLOT 0
#endif

class QuickFixture : public testing::Test {
  public:
    static constexpr TPoint ScreenOrigin{1000 + LC_FIXTURE_SLOT * 150, 600};

    TPaintRootWindow* Root = nullptr;
    TSolidQuick* A = nullptr; // (10, 10, 30, 30)
    TSolidQuick* B = nullptr; // (50, 10, 30, 30)
    TSolidPanel* Panel = nullptr; // (10, 50, 40, 40), composited
    TSolidQuick* P1 = nullptr; // (0, 0, 20, 20) in the panel
    TSolidQuick* P2 = nullptr; // (20, 20, 20, 20) in the panel
    TPlainChild* Plain = nullptr; // (60, 60, 30, 30), paints itself

    template <class T> T* Add(TWinControl* Parent, Int32 L, Int32 T_, Int32 W, Int32 H, TPixel Fill) {
        T* c = New<T>(nullptr);
        c->SetBounds(L, T_, W, H);
        c->Fill = Fill;
        c->SetParent(Parent);
        return c;
    }

    void SetUp() override {
        Root = New<TPaintRootWindow>(nullptr);
        Root->Fill = RootFill;
        Root->SetBounds(ScreenOrigin.X, ScreenOrigin.Y, 100, 100);
        A = Add<TSolidQuick>(Root, 10, 10, 30, 30, AFill);
        B = Add<TSolidQuick>(Root, 50, 10, 30, 30, BFill);
        Panel = Add<TSolidPanel>(Root, 10, 50, 40, 40, PanelFill);
        P1 = Add<TSolidQuick>(Panel, 0, 0, 20, 20, P1Fill);
        P2 = Add<TSolidQuick>(Panel, 20, 20, 20, 20, P2Fill);
        Plain = New<TPlainChild>(nullptr);
        Plain->SetBounds(60, 60, 30, 30);
        Plain->SetParent(Root);
        Root->ShowAt(ScreenOrigin.X, ScreenOrigin.Y, 100, 100);
        FlushPaints();
    }

    void TearDown() override { FreeAndNil(Root); }

    // Lets every pending paint happen, then forgets the calls so far.
    void FlushPaints() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        ValidateAll(Root->Handle());
        for (auto* c : {A, B, P1, P2}) c->Calls.clear();
        Root->Calls.clear();
        Panel->Calls.clear();
    }

    TQuickPaintList* RootList() {
        EnsurePaintList(Root);
        return QuickCanvasOf(Root)->PaintList();
    }
    TQuickPaintList* ListOf(TWinControl* W) { return QuickCanvasOf(W)->PaintList(); }

    // The list's items as (control, flags), front to back.
    static std::vector<std::pair<TControl*, Cardinal>> Items(TQuickPaintList* L) {
        std::vector<std::pair<TControl*, Cardinal>> v;
        for (Int32 i = 0; i < L->Count(); ++i) v.emplace_back(L->Item(i)->Control, L->Item(i)->Flags);
        return v;
    }
    static bool Holds(TQuickPaintList* L, TControl* C) {
        for (Int32 i = 0; i < L->Count(); ++i)
            if (L->Item(i)->Control == C) return true;
        return false;
    }

    // The root composited into a fresh bitmap of its size.
    TDIB* Composite(TPixel Ground = 0) {
        TDIB* d = NewTarget(100, 100, Ground);
        PaintRootInto(Root, d);
        return d;
    }
};

// One channel of d moved toward s by Alpha / 256, as a cross-fade does.
inline TPixel Lerp(TPixel D, TPixel S, Int32 Alpha) {
    TPixel r = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        const Int32 d = (D >> sh) & 0xFF, s = (S >> sh) & 0xFF;
        Int32 v = d + static_cast<Int32>(std::floor((s - d) * Alpha / 256.0));
        r |= static_cast<TPixel>(std::clamp(v, 0, 255)) << sh;
    }
    return r;
}

// Counts the window-position changes a windowed control's window hears.
struct TPosSpy : TObject {
    TWndMethod Old;
    Int32 Changing = 0;
    UINT LastFlags = 0;
    void Proc(TMessage& M) {
        if (M.Msg == WM_WINDOWPOSCHANGING) {
            ++Changing;
            LastFlags = reinterpret_cast<WINDOWPOS*>(M.LParam)->flags;
        }
        Old(M);
    }
    void Attach(TControl* C) {
        Old = C->WindowProc;
        C->WindowProc = TWndMethod(this, &TPosSpy::Proc);
    }
};

inline bool Covers(HWND W, Int32 X, Int32 Y) {
    HRGN u = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(W, u, FALSE);
    const bool in = PtInRegion(u, X, Y) != 0;
    DeleteObject(u);
    return in;
}
} // namespace lctest
