// Painting through the virtual Paint: into a DIB section and into the window.
#include "ControlsTestKit.h"

using namespace ctlkit;

namespace {
// A 32-bit top-down DIB section with its DC.
struct TDibDC {
    HDC DC = nullptr;
    HBITMAP Bmp = nullptr;
    // The bitmap the DC came with. It is selected back before Bmp is deleted, because GDI does not
    // delete a bitmap that is still selected into a DC.
    HGDIOBJ Old = nullptr;
    // Points into memory that belongs to Bmp, so it is not freed separately and is valid until the
    // bitmap is deleted.
    Cardinal* Bits = nullptr;
    Int32 W, H;
    TDibDC(Int32 w, Int32 h) : W(w), H(h) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        // The negative height makes row 0 the top one. With 32 bits per pixel the rows have no
        // filler either, so pixel x,y is at index y * W + x.
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        DC = CreateCompatibleDC(nullptr);
        Bmp = CreateDIBSection(DC, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        Bits = static_cast<Cardinal*>(bits);
        Old = SelectObject(DC, Bmp);
        // A known pattern tells untouched pixels from painted ones. At returns it as 0x563412,
        // with red and blue swapped.
        for (Int32 i = 0; i < w * h; ++i)
            Bits[i] = 0x00123456;
    }
    ~TDibDC() {
        SelectObject(DC, Old);
        DeleteObject(Bmp);
        DeleteDC(DC);
    }
    // As a TColor (red low).
    TColor At(Int32 x, Int32 y) const {
        // GDI may batch its drawing calls, so they are flushed before the memory is read directly.
        GdiFlush();
        // The top byte carries no colour and is masked off before comparing.
        const Cardinal p = Bits[y * W + x] & 0xFFFFFF;
        return static_cast<TColor>(((p & 0xFF) << 16) | (p & 0xFF00) | (p >> 16));
    }
};
} // namespace

using ControlsPaint = TWindowFixture;

// The DC travels in wParam of both messages, so the output lands in the section and can be checked
// pixel by pixel.
TEST_F(ControlsPaint, WindowAndChildrenPaintIntoADibSection) {
    Window->SetColor(0x00FF00);
    TDibDC dib(200, 120);
    // Paints from before this point must not count towards the single one expected below.
    Child->Paints = 0;
    // The window's own part, then the windowless child at its place.
    Send(Window->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dib.DC), 0);
    Send(Window->Handle(), WM_PAINT, reinterpret_cast<WPARAM>(dib.DC), 0);
    EXPECT_EQ(Child->Paints, 1);
    struct P {
        Int32 X, Y;
        // The points sit on both sides of the child's corners. 50,20 and 89,49 are its first and
        // last pixels; 49,19 and 90,50 are just outside, since the right and bottom edges are
        // exclusive.
        TColor C;
    } cases[] = {{0, 0, 0x00FF00}, {49, 19, 0x00FF00}, {50, 20, 0x0000FF}, {89, 49, 0x0000FF}, {90, 50, 0x00FF00}};
    for (const P& p : cases) {
        SCOPED_TRACE(std::to_string(p.X) + "," + std::to_string(p.Y));
        EXPECT_EQ(dib.At(p.X, p.Y), p.C);
    }
    // A windowed control paints through its PaintWindow into a given DC.
    TDibDC small(50, 40);
    // The windowed child draws from its own origin and not from its place in the parent, so it
    // fills the small section from 0,0 to 49,39.
    Send(WinChild->Handle(), WM_PAINT, reinterpret_cast<WPARAM>(small.DC), 0);
    EXPECT_EQ(small.At(0, 0), 0xFF0000);
    EXPECT_EQ(small.At(49, 39), 0xFF0000);
    // After painting the canvas gives the DC back.
    EXPECT_FALSE(Child->Canvas()->HandleAllocated());
    EXPECT_FALSE(WinChild->Canvas()->HandleAllocated());
}

TEST_F(ControlsPaint, WindowPaintReadBack) {
    Window->SetColor(0x00FF00);
    // RDW_UPDATENOW makes the painting finish before the call returns; otherwise the copy below
    // could read stale pixels.
    RedrawWindow(Window->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    TDibDC dib(200, 120);
    HDC wdc = GetDC(Window->Handle());
    BitBlt(dib.DC, 0, 0, 200, 120, wdc, 0, 0, SRCCOPY);
    ReleaseDC(Window->Handle(), wdc);
    EXPECT_EQ(dib.At(10, 10), 0x00FF00);
    EXPECT_EQ(dib.At(60, 30), 0x0000FF); // windowless child
    EXPECT_EQ(dib.At(130, 70), 0xFF0000); // windowed child
    // A lower bound, because the counters are not reset here and earlier paints may be included.
    EXPECT_GE(Child->Paints, 1);
    EXPECT_GE(WinChild->Paints, 1);
}

TEST_F(ControlsPaint, FreedResourcesLeaveACanvasThatStillTakesADC) {
    struct TProbe : TGraphicControl {
        using TGraphicControl::TGraphicControl;
        HDC Seen = nullptr;
        // The flags start as true, so the checks below also fail if Paint never runs.
        bool HadFont = true, HadPen = true, HadBrush = true;
        void Paint() override {
            Seen = Canvas()->Handle();
            HadFont = Canvas()->Font() != nullptr;
            HadPen = Canvas()->Pen() != nullptr;
            HadBrush = Canvas()->Brush() != nullptr;
            Canvas()->FillRect(TRect{0, 0, 5, 5}); // draws nothing without a brush
        }
    };
    auto* p = New<TProbe>(nullptr);
    p->SetBounds(0, 0, 10, 10);
    p->SetParent(Window);
    // Font, pen and brush are given up before the first paint. The canvas still has to accept the
    // DC passed in with WM_PAINT and hand out that same one.
    p->Canvas()->FreeUnusedResources();
    TDibDC dib(10, 10);
    Send(Window->Handle(), WM_PAINT, reinterpret_cast<WPARAM>(dib.DC), 0);
    EXPECT_EQ(p->Seen, dib.DC);
    EXPECT_FALSE(p->HadFont);
    EXPECT_FALSE(p->HadPen);
    EXPECT_FALSE(p->HadBrush);
    // This is the section's fill pattern as a TColor. It survives because no erase message is sent
    // and FillRect has no brush to draw with.
    EXPECT_EQ(dib.At(1, 1), 0x563412); // untouched
}

// The opaque rectangle is the whole control when csOpaque is set and alpha is 256 or more; alpha
// 255 already yields an empty one. The outside rectangle depends on neither. Both are in the
// control's own coordinates, so the position 7,8 does not appear.
TEST(ControlsOpacity, OpaqueRectFollowsStyleAndAlpha) {
    struct Case {
        bool Opaque;
        Int32 Alpha;
        TRect Expected;
    } cases[] = {{true, 255, {}}, {true, 256, {0, 0, 30, 20}}, {true, 300, {0, 0, 30, 20}},
                 {false, 256, {}}, {false, 300, {}}, {true, 0, {}}};
    auto* c = New<TSolidGraphic>(nullptr);
    c->SetBounds(7, 8, 30, 20);
    EXPECT_EQ(c->FPaintAlpha, 256);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.Opaque) + " alpha " + std::to_string(k.Alpha));
        c->ControlStyle = k.Opaque ? (c->ControlStyle | csOpaque) : (c->ControlStyle & ~csOpaque);
        c->FPaintAlpha = k.Alpha;
        // Starting from a value that is neither result exposes a call that leaves its argument
        // untouched.
        TRect r{1, 1, 1, 1};
        c->GetRect_Opacity(r);
        EXPECT_EQ(r, k.Expected);
        c->GetRect_Outside(r);
        EXPECT_EQ(r, (TRect{0, 0, 30, 20}));
    }
    HRGN rgn = c->GetRgn_BaseClip();
    RECT box;
    EXPECT_EQ(GetRgnBox(rgn, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 30);
    EXPECT_EQ(box.bottom, 20);
    // The caller owns the region it was given and has to delete it.
    DeleteObject(rgn);
    c->Free();
}

TEST_F(ControlsPaint, AWindowlessCanvasOutsidePaintDrawsOnTheParentWindowAtItsPlace) {
    Window->SetColor(0x00FF00);
    // The window is painted first, so the pixels around the child are known to be green when they
    // are compared.
    RedrawWindow(Window->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    TCanvas* c = Child->Canvas();
    c->Brush()->SetColor(0xFF00FF);
    c->FillRect(TRect{-10, -10, 100, 100}); // clipped to the control
    ASSERT_TRUE(c->HandleAllocated());
    // Outside Paint nobody takes the DC back after drawing, so the canvas still holds it and it is
    // released by hand.
    static_cast<TControlCanvas*>(c)->FreeHandle();
    EXPECT_FALSE(c->HandleAllocated());
    TDibDC dib(200, 120);
    HDC wdc = GetDC(Window->Handle());
    BitBlt(dib.DC, 0, 0, 200, 120, wdc, 0, 0, SRCCOPY);
    ReleaseDC(Window->Handle(), wdc);
    EXPECT_EQ(dib.At(50, 20), 0xFF00FF);
    EXPECT_EQ(dib.At(89, 49), 0xFF00FF);
    EXPECT_EQ(dib.At(90, 50), 0x00FF00);
    EXPECT_EQ(dib.At(49, 19), 0x00FF00);
}
