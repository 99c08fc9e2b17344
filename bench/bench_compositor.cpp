// The compositor against plain copies of the same pixels: a panel with a
// background, 60 windowless controls of 24 to 64 pixels, two composited
// windowed groups and three controls at alpha 128, each Paint copying a
// prepared bitmap. Full repaints and one knob's rectangle, into a bitmap
// through WM_PAINT and on the screen, beside the same pixels composed by
// hand; the paint-list rebuild on its own.
#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Bench.h"
#include "DSP_IPP.h"
#include "QuickControls.h"
#include "QuickDispMetrics.h"

namespace {

// Makes an opaque bitmap with a repeatable pattern. The mask keeps the sum out of the top byte:
// seed 0x203040 at x = 1, y = 0 gives 0xFF203047.
TDIB* Prepared(Int32 W, Int32 H, TPixel Seed) {
    TDIB* d = New<TDIB>(W, H, 32, false);
    for (Int32 y = 0; y < H; ++y)
        for (Int32 x = 0; x < W; ++x)
            *reinterpret_cast<TPixel*>(d->PixelAddress(x, y)) = 0xFF000000u | ((Seed + x * 7 + y * 13) & 0xFFFFFF);
    return d;
}

// Copies its part of the prepared bitmap into the target's clip.
template <class Base> class TCopying : public Base {
  public:
    using Base::Base;
    TDIB* Image = nullptr;
    void Paint() override {
        TQuickControlCanvasEx* c = QuickCanvasOf(this);
        if (!c || !c->DIB || !Image) return;
        // The clip serves as both target position and source rectangle, so the bitmap must share
        // the control's origin and be at least as large as the control.
        const TRect clip = c->DIB->GetClipRect();
        Image->CopyRectTo(c->DIB, clip.Left, clip.Top, clip);
    }

  protected:
    ~TCopying() override = default;
};
using TKnob = TCopying<TQuickGraphicControl>;
using TGroup = TCopying<TExtraQuickCustomControl>;

class TRoot : public TCopying<TExtraQuickCustomControl> {
  public:
    using TCopying<TExtraQuickCustomControl>::TCopying;
    void AfterConstruction() override {
        TCopying<TExtraQuickCustomControl>::AfterConstruction();
        SetPaintRoot(this, true);
    }

  protected:
    ~TRoot() override = default;
};

// A window of the platform whose paint does nothing: the cost of the paint
// message round trip alone.
class TPlainWindow : public TCustomControl {
  public:
    using TCustomControl::TCustomControl;

  protected:
    ~TPlainWindow() override = default;
};

// One placed bitmap of the hand-made composition.
struct TPiece {
    TDIB* Image;
    TRect Place; // in the panel
    // 256 means opaque and is copied; a smaller value is blended.
    Int32 Alpha;
};

// Holds one panel twice: as a tree of controls for the compositor and as a flat list of pieces for
// the copy by hand. The two must stay in step, in position, alpha and stacking order, or the
// benchmarks compare different pictures. The bitmaps belong to the scene's controls and pieces
// together, so none may be freed while the scene is in use.
struct TScene {
    Int32 W, H;
    TRoot* Root;
    TKnob* Knob = nullptr; // an uncovered 48-pixel control
    std::vector<TPiece> Pieces; // back to front
    std::vector<TDIB*> Images;
    TDIB* Target;
    TDIB* Plain;
    HWND Wnd;
    TWinControl* PlainWindow;
    HWND PlainWnd;

    TScene(Int32 AW, Int32 AH) : W(AW), H(AH) {
        // The static runs the load once, though two scenes may be built.
        static const bool ipp = LoadIPP();
        (void)ipp;
        InitQuickDispMetrics();
        Root = New<TRoot>(nullptr);
        Root->SetBounds(0, 0, W, H);
        Root->Image = Keep(Prepared(W, H, 0x203040));
        Pieces.push_back({Root->Image, TRect{0, 0, W, H}, 256});
        // Controls spread evenly over the panel, whatever its size.
        const Int32 stepX = W / 10, stepY = H / 6;
        Int32 n = 0;
        auto sizeOf = [](Int32 i) { return 24 + (i * 8) % 41; }; // 24 .. 64
        std::vector<TGroup*> groups;
        for (Int32 g = 0; g < 2; ++g) {
            auto* grp = New<TGroup>(nullptr);
            // At 800x500 the first group covers 400 to 552 across and 20 to 166 down; the second
            // begins at 560.
            const TRect r{W / 2 + g * stepX * 2, stepY / 4, W / 2 + g * stepX * 2 + stepX * 2 - 8, stepY * 2};
            grp->SetBounds(r.Left, r.Top, r.Width(), r.Height());
            grp->Image = Keep(Prepared(r.Width(), r.Height(), 0x500000 * (g + 1)));
            groups.push_back(grp);
        }
        std::vector<TPiece> groupPieces[2];
        for (Int32 row = 0; row < 6; ++row)
            for (Int32 col = 0; col < 10 && n < 60; ++col, ++n) {
                const Int32 s = sizeOf(n);
                auto* k = New<TKnob>(nullptr);
                Int32 x = col * stepX + 4, y = row * stepY + 4;
                TWinControl* parent = Root;
                Int32 gi = -1;
                // The control's top left corner alone decides its group, with right and bottom
                // edges excluded. At 800x500 control 15 starts at (404, 87) and joins the first
                // group, while control 5 at (404, 4) lies above it and stays on the root.
                for (Int32 g = 0; g < 2; ++g)
                    if (groups[g]->BoundsRect().Left <= x && x < groups[g]->BoundsRect().Right &&
                        groups[g]->BoundsRect().Top <= y && y < groups[g]->BoundsRect().Bottom)
                        gi = g;
                if (gi >= 0) {
                    parent = groups[gi];
                    // Bounds are relative to the parent: (404, 87) becomes (4, 67) inside a group
                    // at (400, 20).
                    x -= groups[gi]->Left();
                    y -= groups[gi]->Top();
                }
                k->SetBounds(x, y, s, s);
                k->Image = Keep(Prepared(s, s, 0x010101 * Cardinal(n)));
                k->SetParent(parent);
                const Int32 alpha = (n == 7 || n == 23 || n == 41) ? 128 : 256;
                if (alpha < 256) SetPaintAlpha(k, alpha);
                // Takes the first opaque 48-pixel control outside the groups, which is number 3:
                // 24 + 24 = 48. It lies left of both groups, so nothing covers it.
                if (!Knob && s == 48 && gi < 0 && alpha == 256) Knob = k;
                // Adds the group's origin back, since pieces are placed in panel coordinates.
                const TPoint o = gi >= 0 ? TPoint{groups[gi]->Left(), groups[gi]->Top()} : TPoint{};
                const TPiece p{k->Image, TRect{x + o.X, y + o.Y, x + o.X + s, y + o.Y + s}, alpha};
                // Children of a group wait in their own list, because the group's background has
                // to come before them in the back-to-front order.
                if (gi >= 0)
                    groupPieces[gi].push_back(p);
                else
                    Pieces.push_back(p);
            }
        // The groups follow the root's own controls because, as child windows, they lie above
        // them; each background is then followed by its children.
        for (Int32 g = 0; g < 2; ++g) {
            groups[g]->SetParent(Root);
            Pieces.push_back({groups[g]->Image, groups[g]->BoundsRect(), 256});
            for (const TPiece& p : groupPieces[g]) Pieces.push_back(p);
        }
        Root->HandleNeeded();
        Wnd = Root->Handle();
        // Showing and updating here gets the first paint done before the scene is used, without
        // taking the focus.
        ShowWindow(Wnd, SW_SHOWNOACTIVATE);
        UpdateWindow(Wnd);
        PlainWindow = New<TPlainWindow>(nullptr);
        PlainWindow->SetBounds(0, 0, W, H);
        PlainWindow->HandleNeeded();
        PlainWnd = PlainWindow->Handle();
        ShowWindow(PlainWnd, SW_SHOWNOACTIVATE);
        // The plain window was shown last at the same position, so the panel is raised above it
        // again for the on-screen runs.
        SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        Target = Keep(New<TDIB>(W, H, 32, false));
        Plain = Keep(New<TDIB>(W, H, 32, false));
        // Built once the tree is complete, so that a first composite does not have to pay for it.
        EnsurePaintList(Root);
    }

    // Returns its argument so that a bitmap can be recorded in the expression that creates it.
    TDIB* Keep(TDIB* D) {
        Images.push_back(D);
        return D;
    }

    TRect KnobRect() const { return Knob ? Knob->BoundsRect() : TRect{0, 0, 48, 48}; }

    // The compositor into the bitmap, over its clip.
    void Composite(const TRect& Clip) {
        Target->SetClipRect(Clip, 1);
        // Perform delivers the message directly, so no invalid region is needed; the bitmap's DC
        // and the target parameter travel with it.
        Root->Perform(WM_PAINT, reinterpret_cast<NativeUInt>(Target->DC()), PaintTargetParam(Target));
        // GDI may batch its calls, so the flush brings pending drawing into the timed run.
        GdiFlush();
    }

    // The same pixels composed by hand: every piece that meets Clip, back to
    // front, the translucent ones cross-faded.
    void ComposeByHand(const TRect& Clip) {
        Plain->SetClipRect(Clip, 1);
        for (const TPiece& p : Pieces) {
            const TRect r{std::max(p.Place.Left, Clip.Left), std::max(p.Place.Top, Clip.Top),
                          std::min(p.Place.Right, Clip.Right), std::min(p.Place.Bottom, Clip.Bottom)};
            if (r.Left >= r.Right || r.Top >= r.Bottom) continue;
            // Shifts the visible part into the bitmap's own coordinates: a piece at 244 clipped
            // from 250 is read from column 6.
            const TRect src{r.Left - p.Place.Left, r.Top - p.Place.Top, r.Right - p.Place.Left, r.Bottom - p.Place.Top};
            if (p.Alpha >= 256)
                p.Image->CopyRectTo(Plain, r.Left, r.Top, src);
            else
                p.Image->DrawAlpha(Plain, r.Left, r.Top, src, -p.Alpha);
        }
    }

    void OnScreen(const TRect& R) {
        RECT r{R.Left, R.Top, R.Right, R.Bottom};
        InvalidateRect(Wnd, &r, FALSE);
        // Sends the paint at once. Without it the message would wait in the queue and only the
        // invalidation would be timed.
        UpdateWindow(Wnd);
    }

    void ByHandOnScreen(const TRect& R) {
        ComposeByHand(R);
        HDC dc = GetDC(Wnd);
        // Finishes pending GDI work on the bitmap before it is read; the second flush makes the
        // blit itself count.
        GdiFlush();
        Plain->DrawToDC(dc, R.Left, R.Top, R);
        GdiFlush();
        ReleaseDC(Wnd, dc);
    }
};

// Builds a scene on first use, so a size that the filter excludes creates no windows. Widths other
// than 800 share the second slot, so 1600 is the only other one to pass.
TScene& Scene(Int32 W) {
    static std::unique_ptr<TScene> small, large;
    auto& s = W == 800 ? small : large;
    if (!s) s = std::make_unique<TScene>(W, W == 800 ? 500 : 1000);
    return *s;
}

void Pixels(lcbench::TBenchResult& R, const TRect& Rect) {
    R.Items = double(Rect.Width()) * Rect.Height() / 1e6;
    R.Unit = "Mpixel";
}

// Registers the benchmarks of one panel size.
int RegisterPanel(Int32 W, Int32 H) {
    // A deque's push_back leaves existing elements in place. In a vector, growth would move the
    // strings and could leave registered pointers dangling.
    static std::deque<std::string> names; // Register keeps the pointer
    auto add = [&](const char* what, std::function<void(TScene&, lcbench::TBenchResult&)> body) {
        names.push_back("compositor " + std::to_string(W) + "x" + std::to_string(H) + " " + what);
        // The scene is looked up inside the run, not here, because this code executes during
        // static initialisation, before main.
        lcbench::Register(names.back().c_str(), [W, body](lcbench::TBenchResult& r) { body(Scene(W), r); });
    };
    const TRect full{0, 0, W, H};
    add("full: WM_PAINT into TDIB", [full](TScene& s, lcbench::TBenchResult& r) {
        s.Composite(full);
        Pixels(r, full);
    });
    add("full: plain copy by hand", [full](TScene& s, lcbench::TBenchResult& r) {
        s.ComposeByHand(full);
        Pixels(r, full);
    });
    add("knob: WM_PAINT into TDIB", [](TScene& s, lcbench::TBenchResult& r) {
        s.Composite(s.KnobRect());
        Pixels(r, s.KnobRect());
    });
    add("knob: plain copy by hand", [](TScene& s, lcbench::TBenchResult& r) {
        s.ComposeByHand(s.KnobRect());
        Pixels(r, s.KnobRect());
    });
    add("full: on screen", [full](TScene& s, lcbench::TBenchResult& r) {
        s.OnScreen(full);
        Pixels(r, full);
    });
    add("full: plain copy + DrawToDC", [full](TScene& s, lcbench::TBenchResult& r) {
        s.ByHandOnScreen(full);
        Pixels(r, full);
    });
    add("knob: on screen", [](TScene& s, lcbench::TBenchResult& r) {
        s.OnScreen(s.KnobRect());
        Pixels(r, s.KnobRect());
    });
    add("knob: plain copy + DrawToDC", [](TScene& s, lcbench::TBenchResult& r) {
        s.ByHandOnScreen(s.KnobRect());
        Pixels(r, s.KnobRect());
    });
    add("knob: empty paint round trip of a plain window", [](TScene& s, lcbench::TBenchResult& r) {
        const TRect k = s.KnobRect();
        RECT rr{k.Left, k.Top, k.Right, k.Bottom};
        InvalidateRect(s.PlainWnd, &rr, FALSE);
        UpdateWindow(s.PlainWnd);
        Pixels(r, k);
    });
    add("paint list rebuild", [](TScene& s, lcbench::TBenchResult& r) {
        // Dropping the list first gives the next call something to rebuild in each run.
        InvalidatePaintList(s.Root);
        EnsurePaintList(s.Root);
        r.Items = 1;
        r.Unit = "builds";
    });
    return 0;
}

// The initialiser exists for its side effect: it registers both panel sizes before main reads the
// list.
const int Registered = RegisterPanel(800, 500) + RegisterPanel(1600, 1000);

} // namespace
