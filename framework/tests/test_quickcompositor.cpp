// The compositor: paint lists with occlusion culling, composition into a
// bitmap through WM_PAINT at each control's paint alpha, invalidation through
// the root and painting on the screen under Xvfb.
#include <gtest/gtest.h>

#include <cmath>

#include "QuickFixture.h"

using namespace lctest;

namespace {
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);
template <class T> using Own = TOwned<T>;
} // namespace

// ---------------------------------------------------------------------------
// Paint lists

TEST_F(QuickFixture, PaintListOrderAndFlags) {
    // Front to back: windowed children (the panel; the plain window gets no
    // item), then the windowless ones top-most first, then the root itself.
    const auto items = Items(RootList());
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], std::make_pair(static_cast<TControl*>(Panel), Cardinal(piComposited)));
    EXPECT_EQ(items[1], std::make_pair(static_cast<TControl*>(B), Cardinal(piWindowless)));
    EXPECT_EQ(items[2], std::make_pair(static_cast<TControl*>(A), Cardinal(piWindowless)));
    EXPECT_EQ(items[3], std::make_pair(static_cast<TControl*>(Root), Cardinal(piOwner)));
    // The panel's own list: its two children and its background.
    const auto inner = Items(ListOf(Panel));
    ASSERT_EQ(inner.size(), 3u);
    EXPECT_EQ(inner[0].first, P2);
    EXPECT_EQ(inner[1].first, P1);
    EXPECT_EQ(inner[2].first, Panel);
    EXPECT_EQ(RootList()->State, 1);
}

TEST_F(QuickFixture, PaintListEdgeCases) {
    struct TCase {
        const char* Name;
        void (*Arrange)(QuickFixture& F, TSolidQuick*& Extra);
        void (*Check)(QuickFixture& F, TSolidQuick* Extra, TQuickPaintList* L);
    };
    const TCase cases[] = {
        {"covering opaque child leaves no root item",
         [](QuickFixture& F, TSolidQuick*& X) { X = F.Add<TSolidQuick>(F.Root, 0, 0, 100, 100, 0xFF111111); },
         [](QuickFixture& F, TSolidQuick* X, TQuickPaintList* L) {
             EXPECT_TRUE(Holds(L, X));
             EXPECT_FALSE(Holds(L, F.Root));
             EXPECT_FALSE(Holds(L, F.A)); // culled behind it
             Own<TDIB> d(F.Composite());
             EXPECT_EQ(F.Root->Paints(), 0);
             EXPECT_EQ(F.A->Paints(), 0);
             EXPECT_EQ(PixelAt(d.get(), 5, 5), 0xFF111111u);
         }},
        {"alpha 128 over an opaque sibling keeps both",
         [](QuickFixture& F, TSolidQuick*& X) {
             X = F.Add<TSolidQuick>(F.Root, 10, 10, 30, 30, 0xFFFFFFFF);
             SetPaintAlpha(X, 128);
         },
         [](QuickFixture& F, TSolidQuick* X, TQuickPaintList* L) {
             EXPECT_TRUE(Holds(L, X));
             EXPECT_TRUE(Holds(L, F.A));
             Own<TDIB> d(F.Composite());
             // Blue 0xFF0000FF half way to white: each channel d + (s - d) * 128 / 256.
             EXPECT_EQ(PixelAt(d.get(), 20, 20), 0xFF7F7FFFu);
         }},
        {"alpha 0 stays in the list and draws nothing",
         [](QuickFixture& F, TSolidQuick*& X) {
             X = F.Add<TSolidQuick>(F.Root, 10, 10, 30, 30, 0xFFFFFFFF);
             SetPaintAlpha(X, 0);
         },
         [](QuickFixture& F, TSolidQuick* X, TQuickPaintList* L) {
             EXPECT_TRUE(Holds(L, X));
             Own<TDIB> d(F.Composite());
             EXPECT_EQ(PixelAt(d.get(), 20, 20), AFill);
             EXPECT_EQ(X->Paints(), 0);
             // 0 -> 1 on an opaque control: what it hides changes.
             SetPaintAlpha(X, 1);
             EXPECT_EQ(QuickCanvasOf(F.Root)->PaintList()->State, 0);
         }},
        {"the plain child window is cut out of the base clip",
         [](QuickFixture&, TSolidQuick*&) {},
         [](QuickFixture&, TSolidQuick*, TQuickPaintList* L) {
             ASSERT_NE(L->BaseClip, nullptr);
             EXPECT_FALSE(PtInRegion(L->BaseClip, 70, 70));
             EXPECT_TRUE(PtInRegion(L->BaseClip, 5, 5));
             EXPECT_TRUE(PtInRegion(L->BaseClip, 20, 60)); // the composited panel stays in
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        TSolidQuick* extra = nullptr;
        c.Arrange(*this, extra);
        InvalidatePaintList(Root);
        c.Check(*this, extra, RootList());
    }
}

TEST_F(QuickFixture, WithoutPlainChildTheBaseClipIsDropped) {
    FreeAndNil(Plain);
    InvalidatePaintList(Root);
    EXPECT_EQ(RootList()->BaseClip, nullptr);
}

TEST_F(QuickFixture, CompositedChildWithoutWindowCullsNothingBehindIt) {
    // A panel whose window is gone gets no item; what lies behind it must
    // still be painted, not culled by its opaque children.
    Own<TDIB> before(Composite());
    Panel->SetBounds(0, 0, 100, 100);
    P1->SetBounds(0, 0, 100, 100);
    DestroyWindow(Panel->Handle());
    ASSERT_FALSE(Panel->HandleAllocated());
    InvalidatePaintList(Root);
    TQuickPaintList* l = RootList();
    EXPECT_FALSE(Holds(l, Panel));
    EXPECT_TRUE(Holds(l, A));
    EXPECT_TRUE(Holds(l, Root));
    Own<TDIB> d(Composite());
    EXPECT_EQ(PixelAt(d.get(), 20, 20), AFill);
    EXPECT_EQ(PixelAt(d.get(), 95, 5), RootFill);
}

// ---------------------------------------------------------------------------
// Pixels through WM_PAINT with a bitmap target

TEST_F(QuickFixture, PaintAlphaTable) {
    const struct {
        Int32 Alpha;
        TPixel Expected; // at A's centre, over the root's colour
    } cases[] = {{0, RootFill}, {1, Lerp(RootFill, AFill, 1)}, {255, Lerp(RootFill, AFill, 255)}, {256, AFill}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Alpha);
        SetPaintAlpha(A, c.Alpha);
        Own<TDIB> d(Composite());
        EXPECT_EQ(PixelAt(d.get(), 25, 25), c.Expected);
        EXPECT_EQ(PixelAt(d.get(), 5, 5), RootFill); // outside A untouched
        EXPECT_EQ(PixelAt(d.get(), 65, 25), BFill);
    }
    EXPECT_EQ(Lerp(RootFill, AFill, 1), 0xFF1F3F60u); // a step down rounds toward minus infinity
}

TEST_F(QuickFixture, TranslucentWindowedChildIsBlendedOnceAsAGroup) {
    SetPaintAlpha(Panel, 100);
    Own<TDIB> d(Composite());
    // The group's pixels, each cross-faded once from the root's colour.
    EXPECT_EQ(PixelAt(d.get(), 15, 55), Lerp(RootFill, P1Fill, 100)); // P1
    EXPECT_EQ(PixelAt(d.get(), 35, 75), Lerp(RootFill, P2Fill, 100)); // P2
    EXPECT_EQ(PixelAt(d.get(), 45, 55), Lerp(RootFill, PanelFill, 100)); // the panel's own background
    // Blending the panel and then its child separately would differ.
    EXPECT_NE(Lerp(RootFill, P1Fill, 100), Lerp(Lerp(RootFill, PanelFill, 100), P1Fill, 100));
    EXPECT_EQ(PixelAt(d.get(), 25, 25), AFill);
}

TEST_F(QuickFixture, ControlBehindAnOpaqueChildOfATranslucentPanelIsBlendedIn) {
    // Wholly behind P1, which is opaque, but P1's group (the panel) is drawn
    // at 100/256 in a disabled fade: what lies behind shows through.
    const TPixel behindFill = 0xFF445566;
    auto* behind = Add<TSolidQuick>(Root, 12, 52, 8, 8, behindFill);
    SetPaintAlpha(Panel, 100);
    Own<TDIB> d(Composite());
    EXPECT_EQ(behind->Paints(), 1);
    EXPECT_EQ(PixelAt(d.get(), 15, 55), Lerp(behindFill, P1Fill, 100));
    EXPECT_EQ(PixelAt(d.get(), 25, 55), Lerp(RootFill, P1Fill, 100)); // P1 beside it
    // Opaque again, the panel's child hides it.
    SetPaintAlpha(Panel, 256);
    behind->Calls.clear();
    Own<TDIB> e(Composite());
    EXPECT_EQ(behind->Paints(), 0);
    EXPECT_EQ(PixelAt(e.get(), 15, 55), P1Fill);
}

TEST_F(QuickFixture, ControlBehindAnOpaqueSiblingIsNotPainted) {
    auto* hidden = Add<TSolidQuick>(Root, 15, 15, 10, 10, 0xFF445566);
    hidden->SetZOrderPosition(0); // below A
    Own<TDIB> d(Composite());
    EXPECT_EQ(hidden->Paints(), 0);
    EXPECT_EQ(A->Paints(), 1);
    EXPECT_EQ(PixelAt(d.get(), 20, 20), AFill);
}

TEST_F(QuickFixture, PaintPerRectGetsOneCallPerClipRectangle) {
    SetControlQuickFlags(A, GetQuickFlags(A) | qfPaintPerRect);
    Own<TDIB> d(NewTarget(100, 100));
    HRGN two = CreateRectRgn(0, 0, 20, 20);
    HRGN second = CreateRectRgn(30, 30, 100, 100);
    CombineRgn(two, two, second, RGN_OR);
    SelectClipRgn(d->DC(), two);
    PaintRootInto(Root, d.get());
    SelectClipRgn(d->DC(), nullptr);
    DeleteObject(two);
    DeleteObject(second);
    ASSERT_EQ(A->Paints(), 2);
    // In A's coordinates: its part of each rectangle.
    EXPECT_EQ(A->Calls[0].Clip, (TRect{0, 0, 10, 10}));
    EXPECT_EQ(A->Calls[1].Clip, (TRect{20, 20, 30, 30}));
    EXPECT_EQ(PixelAt(d.get(), 15, 15), AFill);
    // Between the rectangles A is not painted; the root, painted earlier
    // through its clip box, shows there.
    EXPECT_EQ(PixelAt(d.get(), 25, 25), RootFill);
    EXPECT_EQ(PixelAt(d.get(), 35, 35), AFill);
    // Without a clip region: one call.
    A->Calls.clear();
    Own<TDIB> e(Composite());
    EXPECT_EQ(A->Paints(), 1);
}

TEST_F(QuickFixture, PaintHostAndControlToDIB) {
    // The host's composition placed so that A's corner lands at (0, 0).
    Own<TDIBmp> host(New<TDIBmp>(20, 20, 32, false));
    PaintHostToDIB(A, host.get(), 0, 0);
    EXPECT_EQ(PixelAt(host.get(), 5, 5), AFill);
    EXPECT_EQ(host->OriginX(), 0);
    // The control alone at (4, 4), clipped to its outside rectangle.
    Own<TDIBmp> one(New<TDIBmp>(40, 40, 32, false));
    A->Calls.clear();
    PaintControlToDIB(A, one.get(), 4, 4);
    ASSERT_EQ(A->Paints(), 1);
    EXPECT_TRUE(A->Calls[0].PaintCopy);
    EXPECT_EQ(A->Calls[0].Clip, (TRect{0, 0, 30, 30}));
    EXPECT_EQ(PixelAt(one.get(), 4, 4), AFill);
    EXPECT_EQ(PixelAt(one.get(), 3, 3), 0u);
    EXPECT_EQ(PixelAt(one.get(), 34, 34), 0u);
    EXPECT_EQ(one->GetClipRect(), (TRect{0, 0, 40, 40}));
    EXPECT_EQ(A->ControlState & csPaintCopy, 0u);
}

// ---------------------------------------------------------------------------
// On the screen

TEST_F(QuickFixture, InvalidationReachesOnlyTheVisiblePart) {
    HWND w = Root->Handle();
    A->Invalidate();
    EXPECT_EQ(UpdateRects(w), (std::vector<TRect>{{10, 10, 40, 40}}));
    ValidateAll(w);
    // Partly behind B: only the uncovered part.
    auto* under = Add<TSolidQuick>(Root, 70, 10, 20, 20, 0xFF010203);
    under->SetZOrderPosition(0);
    FlushPaints();
    under->Invalidate();
    EXPECT_EQ(UpdateRects(w), (std::vector<TRect>{{80, 10, 90, 30}}));
    ValidateAll(w);
    // Wholly behind A: nothing.
    auto* hidden = Add<TSolidQuick>(Root, 15, 15, 10, 10, 0xFF010203);
    hidden->SetZOrderPosition(0);
    FlushPaints();
    hidden->Invalidate();
    EXPECT_TRUE(UpdateRects(w).empty());
    // InvalidateQuick takes the outside rectangle, visible or not.
    InvalidateQuick(P1);
    EXPECT_EQ(UpdateRects(w), (std::vector<TRect>{{10, 50, 30, 70}}));
}

TEST_F(QuickFixture, CompositedChildsOwnPaintOnlyValidates) {
    InvalidateRect(Panel->Handle(), nullptr, FALSE);
    UpdateWindow(Panel->Handle());
    RECT r;
    EXPECT_FALSE(GetUpdateRect(Panel->Handle(), &r, FALSE));
    EXPECT_EQ(Panel->Paints(), 0);
    EXPECT_EQ(P1->Paints(), 0);
}

TEST_F(QuickFixture, RootPaintsOnTheScreen) {
    SetPaintAlpha(B, 128);
    InvalidateRect(Root->Handle(), nullptr, FALSE);
    UpdateWindow(Root->Handle());
    EXPECT_EQ(Root->Paints(), 1);
    HDC wdc = GetDC(Root->Handle());
    HDC mem = CreateCompatibleDC(wdc);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 100, -100, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, 100, 100, wdc, 0, 0, SRCCOPY);
    GdiFlush();
    auto px = [&](int x, int y) { return static_cast<const TPixel*>(bits)[y * 100 + x] & 0xFFFFFF; };
    EXPECT_EQ(px(25, 25), AFill & 0xFFFFFF);
    EXPECT_EQ(px(5, 5), RootFill & 0xFFFFFF);
    EXPECT_EQ(px(65, 25), Lerp(RootFill, BFill, 128) & 0xFFFFFF);
    EXPECT_EQ(px(15, 55), P1Fill & 0xFFFFFF);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(Root->Handle(), wdc);
}

TEST_F(QuickFixture, HugeRectanglesAndZeroSizesAreSafe) {
    // Locked lists invalidate plain rectangles: the huge one meets the
    // panel's offset without wrapping.
    LockPaintList(Panel);
    InvalidateChildRect(Panel, P1, HugeRect);
    UnlockPaintList(Panel);
    EXPECT_EQ(UpdateBox(Root->Handle()), (TRect{0, 0, 100, 100}));
    ValidateAll(Root->Handle());
    auto* zero = Add<TSolidQuick>(Root, 5, 5, 0, 0, 0xFF999999);
    FlushPaints();
    zero->Invalidate();
    InvalidateQuick(zero);
    EXPECT_TRUE(UpdateRects(Root->Handle()).empty());
    InvalidatePaintList(Root);
    EXPECT_FALSE(Holds(RootList(), zero));
    Own<TDIB> d(Composite());
    EXPECT_EQ(zero->Paints(), 0);
    EXPECT_EQ(GetRegionRects(nullptr), nullptr);
}
