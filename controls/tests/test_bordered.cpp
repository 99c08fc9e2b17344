// The bordered windowed control with real child windows: client sizes per
// style, the hit test over the frame, the frame's pixels read back from the
// window's device context (also after the parent's colour changed), an
// update region inside the client area, and a composited control.
#include <gtest/gtest.h>

#include "CommonQuickControls.h"
#include "PaintRootKit.h"

using namespace lctest;

namespace {
// Puts bordered controls on a shown parent form and judges the frame by what Windows reports and
// by pixels copied from the window. The fixture builds a new form for each test, Add places a
// control on it, and the test frees that control before TearDown frees the form. The pixel tests
// share a fixed order: derive the expected shades from the parent's colour, cover the window with
// the marker or force a paint, then read the window back. Where the marker survives, nothing was
// painted. The last test needs neither form nor window.
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);

constexpr TColor ParentColor = static_cast<TColor>(0x00406080);
constexpr TColor OtherColor = static_cast<TColor>(0x00C0A020);
// Neither parent colour equals this, so a pixel that still has it after a paint message was left
// alone.
constexpr COLORREF Marker = RGB(255, 0, 255);

class TBordered : public TQuickBorderedControl {
  public:
    using TQuickBorderedControl::TQuickBorderedControl;

  protected:
    // Being protected, it rules out stack objects and a plain delete from the tests; they end a
    // control with Free.
    ~TBordered() override = default;
};

class BorderedTest : public testing::Test {
  public:
    // Parent of the controls that Add creates. Its colour is what the frame's shades derive from.
    TPlainChild* Form = nullptr;

    void SetUp() override {
        Form = New<TPlainChild>(nullptr);
        Form->SetBounds(1200, 100, 200, 100);
        Form->SetColor(ParentColor);
        // ShowWindow needs a handle, so the window is created here, after bounds and colour are
        // set. SW_SHOWNOACTIVATE leaves the focus where it was, and UpdateWindow paints the form
        // before a control goes on it.
        Form->HandleNeeded();
        ShowWindow(Form->Handle(), SW_SHOWNOACTIVATE);
        UpdateWindow(Form->Handle());
    }
    void TearDown() override { FreeAndNil(Form); }

    // A 100 x 20 child at (10, 10); with its own window (a paint root) unless
    // composited.
    TBordered* Add(TQuickBorderStyle Style, bool Composited = false) {
        // No owner is given, so the test that called Add has to free the control.
        TBordered* b = New<TBordered>(nullptr);
        if (!Composited) SetPaintRoot(b, true);
        // Style and bounds are in place before HandleNeeded, so the window is created with its
        // frame. StyleChangeOnAWindowRecomputesItsFrame covers a change made later.
        b->SetBorderStyle(Style);
        b->SetBounds(10, 10, 100, 20);
        b->SetParent(Form);
        b->HandleNeeded();
        ShowWindow(b->Handle(), SW_SHOWNOACTIVATE);
        // Handles paint messages still waiting from the creation; left in the queue, they could
        // later paint over the marker.
        Flush();
        return b;
    }

    static void Flush() {
        MSG m;
        // WM_PAINT is generated again for as long as a window has an update region, so this loop
        // ends only when painting has validated it.
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }

    static TRect Client(TWinControl* C) {
        RECT r;
        GetClientRect(C->Handle(), &r);
        return TRect{r.left, r.top, r.right, r.bottom};
    }

    // The whole window's pixels as colour references.
    static std::vector<COLORREF> ReadWindow(HWND Wnd, Int32 W, Int32 H) {
        TDIB* d = NewTarget(W, H);
        // A window DC has its origin at the window's top left corner, frame included, so (0, 0) is
        // the frame's first pixel and not the client's.
        HDC dc = GetWindowDC(Wnd);
        BitBlt(d->DC(), 0, 0, W, H, dc, 0, 0, SRCCOPY);
        ReleaseDC(Wnd, dc);
        // GDI may batch the copy; the bitmap's memory may be read directly only after the flush.
        GdiFlush();
        std::vector<COLORREF> v;
        for (Int32 y = 0; y < H; ++y)
            for (Int32 x = 0; x < W; ++x) {
                const TPixel p = PixelAt(d, x, y);
                // The bitmap's pixel has red in bits 16 to 23, a COLORREF has it in the low byte.
                // 0x00FF8000 becomes RGB(255, 128, 0), which is 0x000080FF. Pixels are appended
                // row by row, so (x, y) is found at y * W + x.
                v.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
            }
        d->Free();
        return v;
    }

    static void PaintFrame(HWND Wnd) {
        // RDW_FRAME works only together with RDW_INVALIDATE, and RDW_UPDATENOW has the paint
        // messages sent before the call returns. The null rectangle and region invalidate the
        // whole window, so the client area is repainted too.
        RedrawWindow(Wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
        Flush();
    }

    // Covers the whole window, frame included, with the marker colour.
    static void FillMarker(HWND Wnd, Int32 W, Int32 H) {
        HDC dc = GetWindowDC(Wnd);
        FillSolidRectColor(dc, TRect{0, 0, W, H}, Marker);
        ReleaseDC(Wnd, dc);
        GdiFlush();
    }
};

// Drops the top byte, which a COLORREF from ReadWindow has as zero. The channels need no swap,
// unlike the bitmap's pixels.
COLORREF Rgb(Cardinal C) { return C & 0xFFFFFF; }

TEST_F(BorderedTest, ClientSizePerStyle) {
    struct Case {
        TQuickBorderStyle Style;
        Int32 W, H;
    };
    // The client loses the inset on both sides: bsDouble has inset 2, so 100 - 2 * 2 = 96 and 20 -
    // 2 * 2 = 16, while bsSingle with inset 1 gives 98 x 18.
    for (const Case& c : {Case{bsDouble, 96, 16}, Case{bsOpaqueDoubleAlt, 96, 16}, Case{bsSingle, 98, 18},
                          Case{bsRoomSingle, 98, 18}, Case{bsRaised, 100, 20}, Case{bsNone, 100, 20}}) {
        SCOPED_TRACE(static_cast<int>(c.Style));
        TBordered* b = Add(c.Style);
        const TRect r = Client(b);
        EXPECT_EQ(r.Width(), c.W);
        EXPECT_EQ(r.Height(), c.H);
        // Windows' client rectangle, ClientWidth and GetInnerRect have to agree, or children and
        // painting would use different areas.
        EXPECT_EQ(b->ClientWidth(), c.W);
        TRect inner;
        EXPECT_EQ(b->GetInnerRect(inner).Width(), c.W);
        b->Free();
    }
}

TEST_F(BorderedTest, StyleChangeOnAWindowRecomputesItsFrame) {
    TBordered* b = Add(bsNone);
    const HWND h = b->Handle();
    b->SetBorderStyle(bsDouble);
    // The same handle shows that the live window was kept, so the new client size comes from a
    // recomputed frame and not from a new window.
    EXPECT_EQ(b->Handle(), h);
    EXPECT_EQ(Client(b).Width(), 96);
    EXPECT_EQ(Client(b).Height(), 16);
    b->SetBorderStyle(bsSingle);
    EXPECT_EQ(Client(b).Width(), 98);
    b->Free();
}

TEST_F(BorderedTest, HitTestOverTheFrameIsClient) {
    TBordered* b = Add(bsDouble);
    RECT w;
    GetWindowRect(b->Handle(), &w);
    // Taken in turn: the outer ring's corner, the inner ring on the left, the last pixel at the
    // bottom right, and the client's middle. GetWindowRect's right and bottom are exclusive, hence
    // the - 1. WM_NCHITTEST expects screen coordinates, so the points are not converted.
    for (POINT p : {POINT{w.left, w.top}, POINT{w.left + 1, w.top + 10}, POINT{w.right - 1, w.bottom - 1},
                    POINT{w.left + 50, w.top + 10}}) {
        SCOPED_TRACE(p.x - w.left);
        EXPECT_EQ(SendMessageW(b->Handle(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTCLIENT);
    }
    b->Free();
}

TEST_F(BorderedTest, FramePixelsFollowTheParentColour) {
    TBordered* b = Add(bsDouble);
    for (TColor colour : {ParentColor, OtherColor}) {
        SCOPED_TRACE(colour);
        // The first pass uses the colour the form had when the control was added; the second
        // changes it under the existing control.
        if (colour != ParentColor) Form->SetColor(colour);
        TColorShades s;
        s.Init(colour, 86);
        // With equal shades the checks below could not tell the dark edges from the light ones.
        ASSERT_NE(Rgb(s.Darker), Rgb(s.Lighter));
        // Wipes the previous pass's frame, so stale pixels cannot satisfy the checks.
        FillMarker(b->Handle(), 100, 20);
        PaintFrame(b->Handle());
        const auto px = ReadWindow(b->Handle(), 100, 20);
        auto at = [&](Int32 x, Int32 y) { return px[static_cast<size_t>(y * 100 + x)]; };
        // Outer ring: dark top and left, light bottom and right; the inner ring black.
        EXPECT_EQ(at(50, 0), Rgb(s.Darker));
        EXPECT_EQ(at(0, 10), Rgb(s.Darker));
        EXPECT_EQ(at(50, 19), Rgb(s.Lighter));
        EXPECT_EQ(at(99, 10), Rgb(s.Lighter));
        // The corner where the two light edges meet is drawn in a shade of its own.
        EXPECT_EQ(at(99, 19), Rgb(s.Shade(1.75f)));
        EXPECT_EQ(at(50, 1), RGB(0, 0, 0));
        EXPECT_EQ(at(1, 10), RGB(0, 0, 0));
        EXPECT_EQ(at(98, 10), RGB(0, 0, 0));
        // The client area is not the frame's.
        EXPECT_NE(at(50, 10), Rgb(s.Darker));
        // With an inset of 2, column 2 is the first client column, right beside the black ring.
        EXPECT_NE(at(2, 10), Rgb(s.Lighter));
    }
    b->Free();
}

TEST_F(BorderedTest, ShadesAreDerivedAtInsertion) {
    // No colour change and no BevelDepth assignment: the parent's colour
    // reaches the shades when the control is put on it.
    TBordered* b = Add(bsSingle);
    TColorShades s;
    s.Init(ParentColor, 86);
    EXPECT_EQ(b->BevelShades().Darker, s.Darker);
    EXPECT_EQ(b->BevelShades().Lighter, s.Lighter);
    PaintFrame(b->Handle());
    const auto px = ReadWindow(b->Handle(), 100, 20);
    // Index 50 is (50, 0) on the top edge; 19 * 100 + 50 is (50, 19) on the bottom edge.
    EXPECT_EQ(px[50], Rgb(s.Darker));
    EXPECT_EQ(px[19 * 100 + 50], Rgb(s.Lighter));
    b->Free();
}

TEST_F(BorderedTest, UpdateRegionInsideTheClientPaintsNoFrame) {
    TBordered* b = Add(bsSingle);
    const HWND h = b->Handle();
    RECT w;
    GetWindowRect(h, &w);
    TColorShades s;
    s.Init(ParentColor, 86);

    FillMarker(h, 100, 20);
    // WM_NCPAINT takes its region in screen coordinates. This one spans columns 5 to 59 and rows 5
    // to 14, well inside the one pixel frame.
    HRGN inside = CreateRectRgn(w.left + 5, w.top + 5, w.left + 60, w.top + 15);
    SendMessageW(h, WM_NCPAINT, reinterpret_cast<WPARAM>(inside), 0);
    DeleteObject(inside);
    auto px = ReadWindow(h, 100, 20);
    // One pixel in the middle of each edge: top (50, 0), left (0, 10), bottom (50, 19) and right
    // (99, 10).
    for (size_t i : {size_t{50}, size_t{10 * 100}, size_t{19 * 100 + 50}, size_t{10 * 100 + 99}}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(px[i], Marker);
    }

    // A region over the left part of the top edge paints just that part.
    HRGN part = CreateRectRgn(w.left, w.top, w.left + 40, w.top + 5);
    SendMessageW(h, WM_NCPAINT, reinterpret_cast<WPARAM>(part), 0);
    DeleteObject(part);
    px = ReadWindow(h, 100, 20);
    EXPECT_EQ(px[20], Rgb(s.Darker));
    EXPECT_EQ(px[60], Marker);
    EXPECT_EQ(px[3 * 100 + 20], Marker); // client pixel under the region
    b->Free();
}

TEST_F(BorderedTest, CompositedControlKeepsItsWindowAndDrawsNoFrame) {
    TBordered* b = Add(bsNone, true);
    ASSERT_TRUE(IsComposited(b));
    const HWND h = b->Handle();
    b->SetBorderStyle(bsDouble);
    EXPECT_EQ(b->Handle(), h);
    EXPECT_TRUE(IsWindow(h));
    // A double border would leave 96 x 16; the composited control's window keeps its full client
    // area.
    EXPECT_EQ(Client(b).Width(), 100);
    EXPECT_EQ(Client(b).Height(), 20);
    FillMarker(h, 100, 20);
    // A region parameter of 1 stands for the whole frame, so the surviving marker is not due to a
    // region that missed the edges.
    SendMessageW(h, WM_NCPAINT, 1, 0);
    const auto px = ReadWindow(h, 100, 20);
    EXPECT_EQ(px[0], Marker);
    EXPECT_EQ(px[50], Marker);
    EXPECT_EQ(px[19 * 100 + 99], Marker);
    b->Free();
}

TEST(Bordered, InsetTableAndDefaults) {
    struct Case {
        TQuickBorderStyle Style;
        Int32 Inset;
    };
    // The inset is counted per side. BorderInset is static, so the table needs no control.
    for (const Case& c : {Case{bsNone, 0}, Case{bsUnknown, 0}, Case{bsRaised, 0}, Case{bsRounded, 1},
                          Case{bsBlack, 1}, Case{bsColorMiterSingle, 1}, Case{bsRoomSingle, 1}, Case{bsDouble, 2},
                          Case{bsFlatDouble, 2}, Case{bsOutlineDouble, 2}, Case{bsOpaqueDoubleAlt, 2}}) {
        SCOPED_TRACE(static_cast<int>(c.Style));
        EXPECT_EQ(TQuickBorderedControl::BorderInset(c.Style), c.Inset);
    }
    TBordered* b = New<TBordered>(nullptr);
    EXPECT_EQ(b->BorderStyle(), bsNone);
    EXPECT_EQ(b->BevelDepth(), 86);
    // Without a window the style is only stored.
    b->SetBorderStyle(bsSingle);
    // Reading the style back must not create a window as a side effect, which the next check
    // confirms.
    EXPECT_EQ(b->BorderStyle(), bsSingle);
    EXPECT_FALSE(b->HandleAllocated());
    b->Free();
}

} // namespace
