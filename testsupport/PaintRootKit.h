// A paint-root test window and solid-colour quick controls that record their
// Paint calls, for the tests of the framework and the controls built on it.
// Header only: just the programs that include it need the framework layer.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "DSP_IPP.h"
#include "QuickControls.h"
#include "QuickDispMetrics.h"

namespace lctest {

// Starts what the quick controls rest on: the primitive library (lists and
// bitmap blends) and the display metrics.
class QuickControlsEnvironment : public testing::Environment {
  public:
    void SetUp() override {
        ASSERT_TRUE(LoadIPP());
        InitQuickDispMetrics();
    }
    void TearDown() override {
        FreeScratchPool();
        DoneQuickDispMetrics();
    }
};

// What one Paint call saw.
struct TPaintCall {
    TRect Clip; // the target bitmap's clip, in the control's coordinates
    bool PaintCopy;
    bool HadDIB;
};

// Fills its target bitmap's clip with one premultiplied colour.
template <class Base> class TSolid : public Base {
  public:
    using Base::Base;
    TPixel Fill = 0xFF808080;
    std::vector<TPaintCall> Calls;
    void Paint() override {
        TQuickControlCanvasEx* c = QuickCanvasOf(this);
        TDIB* d = c ? c->DIB : nullptr;
        Calls.push_back({d ? d->GetClipRect() : TRect{}, (this->ControlState & csPaintCopy) != 0, d != nullptr});
        if (d) d->FillRect(TRect{-100000, -100000, 100000, 100000}, Fill, 256);
    }
    Int32 Paints() const { return static_cast<Int32>(Calls.size()); }

  protected:
    ~TSolid() override = default;
};

using TSolidQuick = TSolid<TQuickGraphicControl>;
using TSolidPanel = TSolid<TExtraQuickCustomControl>;

// A top-level popup window at (X, Y) of the screen that is a paint root.
class TPaintRootWindow : public TSolid<TExtraQuickCustomControl> {
  public:
    using TSolid<TExtraQuickCustomControl>::TSolid;
    void AfterConstruction() override {
        TSolid<TExtraQuickCustomControl>::AfterConstruction();
        SetPaintRoot(this, true);
    }
    // Creates the window and shows it without activation, above the
    // windows of other tests (the visualisation windows stay on top), so
    // real input at its place reaches it.
    void ShowAt(Int32 X, Int32 Y, Int32 W, Int32 H) {
        SetBounds(X, Y, W, H);
        HandleNeeded();
        ShowWindow(Handle(), SW_SHOWNOACTIVATE);
        SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        UpdateWindow(Handle());
    }

  protected:
    ~TPaintRootWindow() override = default;
};

// A plain child window of the platform that paints nothing.
class TPlainChild : public TWinControl {
  public:
    using TWinControl::TWinControl;

  protected:
    ~TPlainChild() override = default;
};

// Composites Root through its WM_PAINT into Target (its whole clip), with
// its paint list brought up to date first, as PaintHostToDIB does.
inline void PaintRootInto(TWinControl* Root, TDIB* Target) {
    EnsurePaintList(Root);
    Root->Perform(WM_PAINT, reinterpret_cast<NativeUInt>(Target->DC()), PaintTargetParam(Target));
    GdiFlush();
}

// A cleared 32-bit bitmap with a device context.
inline TDIB* NewTarget(Int32 W, Int32 H, TPixel Fill = 0) {
    TDIB* d = New<TDIB>(W, H, 32, false);
    for (Int32 y = 0; y < H; ++y)
        for (Int32 x = 0; x < W; ++x)
            *reinterpret_cast<TPixel*>(d->PixelAddress(x, y)) = Fill;
    return d;
}

inline TPixel PixelAt(TDIB* D, Int32 X, Int32 Y) { return *reinterpret_cast<TPixel*>(D->PixelAddress(X, Y)); }

// The rectangles of a window's pending update region, empty when none.
inline std::vector<TRect> UpdateRects(HWND Wnd) {
    std::vector<TRect> v;
    HRGN u = CreateRectRgn(0, 0, 0, 0);
    if (GetUpdateRgn(Wnd, u, FALSE) > NULLREGION) {
        if (RGNDATA* d = GetRegionRects(u)) {
            const auto* r = reinterpret_cast<const RECT*>(d->Buffer);
            for (DWORD i = 0; i < d->rdh.nCount; ++i)
                v.push_back(TRect{r[i].left, r[i].top, r[i].right, r[i].bottom});
            std::free(d);
        }
    }
    DeleteObject(u);
    return v;
}

// The bounding box of a window's pending update region.
inline TRect UpdateBox(HWND Wnd) {
    RECT r{};
    GetUpdateRect(Wnd, &r, FALSE);
    return TRect{r.left, r.top, r.right, r.bottom};
}

// Touch hit-testing evaluators in place of the bound ones for one scope
// (nil for none).
struct TWithTouchEvaluators {
    TQuickTouchFunctions& F = BindQuickTouchFunctions();
    const decltype(F.EvaluateProximityToRect) SavedEval = F.EvaluateProximityToRect;
    const decltype(F.PackTouchHitTestingProximityEvaluation) SavedPack = F.PackTouchHitTestingProximityEvaluation;
    TWithTouchEvaluators(decltype(SavedEval) Eval, decltype(SavedPack) Pack) { Set(Eval, Pack); }
    ~TWithTouchEvaluators() { Set(SavedEval, SavedPack); }
    void Set(decltype(SavedEval) Eval, decltype(SavedPack) Pack) {
        F.EvaluateProximityToRect = Eval;
        F.PackTouchHitTestingProximityEvaluation = Pack;
    }
    TWithTouchEvaluators(const TWithTouchEvaluators&) = delete;
    TWithTouchEvaluators& operator=(const TWithTouchEvaluators&) = delete;
};

// Drops every pending repaint of a window and its children.
inline void ValidateAll(HWND Wnd) { RedrawWindow(Wnd, nullptr, nullptr, RDW_VALIDATE | RDW_ALLCHILDREN); }

} // namespace lctest
