// Copies, blends, device drawing, resampling, the warp, blurs and image strips of
// TDIB, through the primitive library and GDI under Wine.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "BmpLists.h"
#include "DIB_Files.h"
#include "DIB.h"
#include "DSP_IPP.h"

namespace {

template <class T> using Own = TOwned<T>;

// Writes the fill byte by byte, lowest first, without using the drawing routines under test. This
// also defines the contents of memory-only blocks, which start uncleared. At 24 bits the top byte
// of fill is dropped.
TDIB* Make(Int32 w, Int32 h, Int32 bits = 32, bool memoryOnly = true, TPixel fill = 0) {
    TDIB* d = New<TDIB>(w, h, bits, memoryOnly);
    for (Int32 y = 0; y < h; ++y)
        for (Int32 x = 0; x < w; ++x) {
            Byte* p = d->PixelAddress(x, y);
            for (Int32 i = 0; i < bits / 8; ++i) p[i] = Byte(fill >> (8 * i));
        }
    return d;
}
// Goes through ReadPixel, so it works for 24-bit bitmaps too, where the top byte reads as 0.
TPixel Px(TDIB* d, Int32 x, Int32 y) { return d->ReadPixel(x, y); }

class DIBCopy : public testing::Test {
protected:
    // The copies, blends and filters below call into this library, so it is loaded once before the
    // first test of the suite.
    static void SetUpTestSuite() { ASSERT_TRUE(LoadIPP()); }
};

} // namespace

TEST_F(DIBCopy, CopyRectToByDepthAndClipping) {
    Own<TDIB> s24(Make(4, 4, 24, true, 0x102030));
    Own<TDIB> d32(Make(8, 8, 32, true, 0x01020304));
    s24->CopyRectTo(d32.get(), 2, 2, TRect{0, 0, 4, 4});
    // Widening 24 to 32 bits sets alpha to 255. The 4 x 4 block covers columns and rows 2 to 5, so
    // (6, 6) and (1, 2) keep the old value.
    EXPECT_EQ(Px(d32.get(), 2, 2), 0xFF102030u);
    EXPECT_EQ(Px(d32.get(), 5, 5), 0xFF102030u);
    EXPECT_EQ(Px(d32.get(), 6, 6), 0x01020304u);
    EXPECT_EQ(Px(d32.get(), 1, 2), 0x01020304u);
    Own<TDIB> d24(Make(4, 4, 24));
    d32->CopyRectTo(d24.get(), 0, 0, TRect{2, 2, 6, 6});
    EXPECT_EQ(Px(d24.get(), 3, 3), 0x102030u);
    // X = -5: only the part right of the clip's left edge, the source cut by 5.
    Own<TDIB> src(Make(10, 1, 32));
    // The blue byte holds the column, so a result tells which source pixel it came from.
    for (Int32 x = 0; x < 10; ++x) src->PlotPixel(x, 0, 0xFF000000u + x);
    Own<TDIB> dst(Make(10, 1, 32));
    src->CopyRectTo(dst.get(), -5, 0, TRect{0, 0, 10, 1});
    EXPECT_EQ(Px(dst.get(), 0, 0), 0xFF000005u);
    EXPECT_EQ(Px(dst.get(), 4, 0), 0xFF000009u);
    EXPECT_EQ(Px(dst.get(), 5, 0), 0u);
    // A source rectangle beyond the source is cut to it.
    Own<TDIB> beyond(Make(10, 1, 32));
    // The range 8 to 40 is cut to 8 to 10, which leaves two pixels to copy.
    src->CopyRectTo(beyond.get(), 0, 0, TRect{8, 0, 40, 1});
    EXPECT_EQ(Px(beyond.get(), 1, 0), 0xFF000009u);
    EXPECT_EQ(Px(beyond.get(), 2, 0), 0u);
}

TEST_F(DIBCopy, DrawAlphaOpacities) {
    // Opacity 256 and above draws at full strength and 0 draws nothing; -128 and 128 give the same
    // result on a clear ground. At half strength 255 * 128 / 256 truncates to 0x7F. Over opaque
    // black the alpha returns to 255, because 127 from the source joins the 128 the ground keeps.
    struct Case {
        Int32 opacity;
        TPixel src, dst, want;
    } cases[] = {
        {256, 0x00000000, 0xFF406080, 0xFF406080}, // transparent source leaves the destination
        {256, 0xFF112233, 0xFF406080, 0xFF112233}, // opaque replaces it
        {300, 0xFF112233, 0xFF406080, 0xFF112233},
        {0, 0xFF112233, 0xFF406080, 0xFF406080},
        {-128, 0xFFFFFFFF, 0xFF000000, 0xFF7F7F7F},
        {-128, 0xFFFFFFFF, 0x00000000, 0x7F7F7F7F},
        {128, 0xFFFFFFFF, 0x00000000, 0x7F7F7F7F},
    };
    for (const Case& c : cases) {
        Own<TDIB> s(Make(3, 3, 32, true, c.src)), d(Make(3, 3, 32, true, c.dst));
        // Placed at (1, 1), the 3 x 3 source is cut to 2 x 2 by the target's edge, and (0, 0)
        // shows that nothing is drawn before the start.
        s->DrawAlpha(d.get(), 1, 1, TRect{0, 0, 3, 3}, c.opacity);
        EXPECT_EQ(Px(d.get(), 1, 1), c.want) << c.opacity;
        EXPECT_EQ(Px(d.get(), 0, 0), c.dst);
    }
}

TEST_F(DIBCopy, DrawBlendAndAlphaComposite) {
    Own<TDIB> s(Make(2, 2, 32, true, 0xFFFFFFFF)), d(Make(2, 2, 32, true, 0xFF000000));
    s->DrawBlend(d.get(), 0, 0, TRect{0, 0, 2, 2}, 128);
    // DrawBlend rounds: half of 255 comes out as 0x80 here, where DrawAlpha truncates to 0x7F.
    EXPECT_EQ(Px(d.get(), 1, 1), 0xFF808080u);
    s->DrawBlend(d.get(), 0, 0, TRect{0, 0, 2, 2}, 0);
    EXPECT_EQ(Px(d.get(), 1, 1), 0xFF808080u);
    // A cross-fade with weights 255 - A and 255, the second source moved with the clip.
    Own<TDIB> a(Make(4, 4, 32, true, 0xFFFFFFFF)), b(Make(4, 4, 32, true, 0xFF000000)), o(Make(4, 4, 32));
    o->SetClipRect(TRect{1, 0, 4, 4}, 0);
    // A is scaled by 255 - 64 = 191, which is 0xBF, and the black B fills up the alpha to 255.
    // Column 0 lies outside the clip and stays 0.
    a->AlphaCompositeTo(b.get(), 0, 0, o.get(), 0, 0, TRect{0, 0, 4, 4}, 0, 255 - 64, 255);
    EXPECT_EQ(Px(o.get(), 0, 0), 0u);
    EXPECT_EQ(Px(o.get(), 1, 0), 0xFFBFBFBFu);
    a->AlphaCompositeTo(b.get(), 3, 3, o.get(), 0, 0, TRect{0, 0, 4, 4}, 9, 1, 1); // bad type: nothing
    EXPECT_EQ(Px(o.get(), 0, 0), 0u);
}

TEST_F(DIBCopy, AlphaBlendToAMemoryDC) {
    // The bitmaps here are sections, since GDI needs a device context to draw with.
    Own<TDIB> s(Make(2, 2, 32, false, 0x80800000)); // half-transparent premultiplied red
    Own<TDIB> d(Make(2, 2, 32, false, 0xFF0000FF));
    HDC dc = d->Canvas()->Handle();
    s->AlphaBlendToDC(dc, 0, 0, TRect{0, 0, 2, 2}, 300); // per-pixel alpha, constant 255
    // GDI may hold drawing calls back in a batch, so they have to be flushed before the section's
    // memory is read directly.
    GdiFlush();
    const TPixel perPixel = Px(d.get(), 0, 0);
    // Red is the premultiplied 128 over a ground without red. Blue keeps 255 - 128 of its 255,
    // that is 127.
    EXPECT_NEAR(Int32((perPixel >> 16) & 255), 128, 1);
    EXPECT_NEAR(Int32(perPixel & 255), 127, 1);
    Own<TDIB> e(Make(2, 2, 32, false, 0xFF0000FF));
    // A negative opacity leaves the pixels' own alpha out of account: red is 128 * 200 / 255,
    // about 100, and blue keeps 55.
    s->AlphaBlendToDC(e->Canvas()->Handle(), 0, 0, TRect{0, 0, 2, 2}, -200); // constant 200 only
    GdiFlush();
    const TPixel constant = Px(e.get(), 0, 0);
    EXPECT_NEAR(Int32((constant >> 16) & 255), 128 * 200 / 255, 2);
    EXPECT_NEAR(Int32(constant & 255), 255 * 55 / 255, 2);
    Own<TDIB> f(Make(2, 2, 32, false, 0xFF0000FF));
    s->AlphaBlendToDC(f->Canvas()->Handle(), 0, 0, TRect{0, 0, 2, 2}, 0);
    GdiFlush();
    EXPECT_EQ(Px(f.get(), 0, 0), 0xFF0000FFu);
}

TEST_F(DIBCopy, OwnRowsGiveTheSystemsBlendOrNothing) {
    // Premultiplied pixels, invalid ones (colour above alpha) and the
    // extremes, over random grounds: our own rows give what the system's
    // AlphaBlend of the same pieces in turn gives, or draw nothing and say so.
    std::mt19937 rng(44);
    const Byte edge[] = {0, 1, 254, 255};
    auto fill = [&](TDIB* b, bool premultiplied) {
        for (Int32 y = 0; y < b->GetHeight(); ++y)
            for (Int32 x = 0; x < b->GetWidth(); ++x) {
                Byte* p = b->PixelAddress(x, y);
                // Kind 0 is premultiplied when asked for, kind 1 is plain random and may have
                // colour above alpha, and kind 2 takes each byte from the extremes, where rounding
                // errors show first.
                const Cardinal kind = rng() % 3;
                for (Int32 i = 0; i < 4; ++i) p[i] = kind == 2 ? edge[rng() % 4] : Byte(rng());
                if (kind == 0 && premultiplied)
                    for (Int32 i = 0; i < 3; ++i) p[i] = Byte(p[i] * p[3] / 255);
            }
    };
    Own<TDIB> s(Make(37, 23, 32, true));
    fill(s.get(), true);
    Own<TDIB> ground(Make(48, 32, 32, true));
    fill(ground.get(), false);
    // Count pieces are drawn in order, piece i taking Src[i] to At[i]. The order matters where
    // they overlap, because the second blends over the result of the first.
    struct Case {
        Int32 Count;
        TPoint At[2];
        TRect Src[2];
    } cases[] = {
        {1, {{5, 4}}, {{0, 0, 37, 23}}},
        {1, {{-7, -3}}, {{0, 0, 37, 23}}},                         // clipped left and top
        {1, {{20, 15}}, {{3, 2, 37, 21}}},                         // and right and bottom
        {2, {{4, 2}, {33, 2}}, {{8, 0, 37, 23}, {0, 0, 8, 23}}},    // the picture turned at a column
        {2, {{4, 2}, {6, 5}}, {{0, 0, 20, 20}, {0, 0, 20, 20}}},    // overlapping: in turn
        {1, {{0, 0}}, {{30, 0, 40, 10}}},                          // reaches past the picture: refused
    };
    // The target's device context as is, clipped to a rectangle, clipped to
    // two, with a moved viewport; a bitmap without one.
    for (Int32 target = 0; target < 5; ++target)
        for (const Case& c : cases) {
            // Two targets with the same ground and the same device state: one for our own rows,
            // one for the system's reference. Target 4 is memory-only and has no device context.
            Own<TDIB> own(Make(48, 32, 32, target == 4)), sys(Make(48, 32, 32, target == 4));
            for (TDIB* t : {own.get(), sys.get()}) {
                ground->CopyRectTo(t, 0, 0, TRect{0, 0, 48, 32});
                HDC dc = t->DC();
                if (target == 1 || target == 2) {
                    HRGN r = CreateRectRgn(3, 2, 40, 30);
                    if (target == 2) {
                        // Lies apart from the first rectangle, so the combined region cannot be
                        // described by a single one.
                        HRGN q = CreateRectRgn(41, 0, 44, 5);
                        CombineRgn(r, r, q, RGN_OR);
                        DeleteObject(q);
                    }
                    // SelectClipRgn takes a copy of the region, so the handle can be deleted at
                    // once.
                    SelectClipRgn(dc, r);
                    DeleteObject(r);
                }
                if (target == 3) SetViewportOrgEx(dc, 2, -1, nullptr);
            }
            const bool drawn = s->AlphaBlendOwnRows(own.get(), c.Count, c.At, c.Src);
            // Success is expected for the plain context and the single clip rectangle, as long as
            // the source ends within the 37 columns of the picture. The last case ends at 40 and
            // is refused on every target.
            EXPECT_EQ(drawn, target <= 1 && c.Src[0].Right <= 37) << target;
            if (drawn) {
                GdiFlush();
                // The canvas turns the memory-only source into a section the first time it is used
                // here, and its pixels carry over.
                for (Int32 i = 0; i < c.Count; ++i)
                    ::AlphaBlend(sys->DC(), c.At[i].X, c.At[i].Y, c.Src[i].Width(), c.Src[i].Height(),
                                 s->Canvas()->Handle(), c.Src[i].Left, c.Src[i].Top, c.Src[i].Width(),
                                 c.Src[i].Height(), BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
                GdiFlush();
            }
            // After a refusal both targets still hold the ground, so differ has to be 0 in that
            // case too; changed tells a refusal from a drawing that matched.
            Int32 differ = 0, changed = 0;
            for (Int32 y = 0; y < 32; ++y)
                for (Int32 x = 0; x < 48; ++x) {
                    differ += Px(own.get(), x, y) != Px(sys.get(), x, y);
                    changed += Px(own.get(), x, y) != Px(ground.get(), x, y);
                }
            EXPECT_EQ(differ, 0) << "target " << target << " pieces at " << c.At[0].X << "," << c.At[0].Y;
            EXPECT_EQ(changed > 0, drawn) << "target " << target;
        }
}

TEST_F(DIBCopy, DrawToDCTopDownRowsAndAWindow) {
    // A memory-only bitmap whose source rectangle does not start at row 0.
    Own<TDIB> s(Make(4, 6, 32, true));
    for (Int32 y = 0; y < 6; ++y)
        for (Int32 x = 0; x < 4; ++x) s->PlotPixel(x, y, 0xFF000000u | (y << 16) | x);
    Own<TDIB> d(Make(4, 6, 32, false));
    // The rectangle is 2 wide and 3 high. (0, 0) takes source (1, 2), read as 0x020001 with the
    // row in red and the column in blue, and (1, 2) takes source (2, 4). Taking the rows from the
    // wrong end would show in the red byte.
    s->DrawToDC(d->Canvas()->Handle(), 0, 0, TRect{1, 2, 3, 5});
    GdiFlush();
    EXPECT_EQ(Px(d.get(), 0, 0) & 0xFFFFFF, 0x020001u);
    EXPECT_EQ(Px(d.get(), 1, 2) & 0xFFFFFF, 0x040002u);
    EXPECT_EQ(Px(d.get(), 2, 0), 0u);
    // Into a window: what reaches its DC reads back the same.
    HWND wnd = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 16, 16, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(wnd, nullptr);
    HDC wdc = GetDC(wnd);
    s->DrawToDC(wdc, 0, 0, TRect{0, 0, 4, 6});
    GdiFlush();
    Own<TDIB> back(Make(4, 6, 32, false));
    // The window has no memory to read directly, so its pixels are copied back into a section.
    BitBlt(back->Canvas()->Handle(), 0, 0, 4, 6, wdc, 0, 0, SRCCOPY);
    GdiFlush();
    EXPECT_EQ(Px(back.get(), 3, 5) & 0xFFFFFF, 0x050003u);
    Own<TDIB> glow(Make(4, 6, 32, false, 0x80808080));
    // The earlier draw left black at (0, 0), so the half-transparent 128 is added to nothing and
    // stays 128.
    glow->AlphaBlendToDC(wdc, 0, 0, TRect{0, 0, 4, 6}, 255);
    BitBlt(back->Canvas()->Handle(), 0, 0, 4, 6, wdc, 0, 0, SRCCOPY);
    GdiFlush();
    EXPECT_NEAR(Int32(Px(back.get(), 0, 0) & 255), 128, 1);
    // The context goes back before its window is destroyed.
    ReleaseDC(wnd, wdc);
    DestroyWindow(wnd);
}

TEST_F(DIBCopy, CropEmptyBordersAndExpand) {
    Own<TDIB> d(Make(10, 10, 32));
    d->PlotPixel(3, 4, 0x80808080);
    // The one non-zero pixel is what remains, and CropLeft and CropTop keep the distance it moved.
    // A bitmap with nothing but zeros, as the next one, ends up empty.
    d->CropEmptyBorders();
    EXPECT_EQ(d->GetWidth(), 1);
    EXPECT_EQ(d->GetHeight(), 1);
    EXPECT_EQ(d->CropLeft, 3);
    EXPECT_EQ(d->CropTop, 4);
    EXPECT_EQ(Px(d.get(), 0, 0), 0x80808080u);
    Own<TDIB> z(Make(10, 10, 32));
    z->CropEmptyBorders();
    EXPECT_TRUE(z->GetEmpty());
    Own<TDIB> e(Make(2, 2, 32, true, 0xFF112233));
    e->PlotPixel(1, 1, 0xFF445566);
    // The margins are left 1, top 2, right 1 and bottom 0, so 2 x 2 grows to 4 x 4. The old (0, 0)
    // moves to (1, 2) and the old (1, 1) to (2, 3).
    e->Expand(TRect{1, 2, 1, 0}, 0, 0xFFAAAAAA);
    EXPECT_EQ(e->GetWidth(), 4);
    EXPECT_EQ(e->GetHeight(), 4);
    EXPECT_EQ(Px(e.get(), 0, 0), 0xFFAAAAAAu);
    EXPECT_EQ(Px(e.get(), 1, 2), 0xFF112233u);
    EXPECT_EQ(Px(e.get(), 2, 3), 0xFF445566u);
    EXPECT_EQ(Px(e.get(), 3, 3), 0xFFAAAAAAu);
    // Zero margins leave the size as it is, so the coordinates below still hold.
    e->Expand(TRect{0, 0, 0, 0}, 1, 0);
    e->FillBorder(TRect{1, 2, 1, 0}, 1, 0); // replicate the edges
    // The corner takes the nearest inner pixel, (1, 2); (3, 3) takes its left neighbour (2, 3).
    EXPECT_EQ(Px(e.get(), 0, 0), 0xFF112233u);
    EXPECT_EQ(Px(e.get(), 3, 3), 0xFF445566u);
    e->FillBorder(TRect{2, 2, 2, 2}, 1, 0); // no inner column: nothing
    EXPECT_EQ(Px(e.get(), 3, 3), 0xFF445566u);
}

TEST_F(DIBCopy, StretchDrawNearestAndPadding) {
    Own<TDIB> s(Make(2, 2, 32));
    s->PlotPixel(0, 0, 0xFF0000FF);
    s->PlotPixel(1, 0, 0xFF00FF00);
    s->PlotPixel(0, 1, 0xFFFF0000);
    s->PlotPixel(1, 1, 0xFFFFFFFF);
    Own<TDIB> d(Make(4, 4, 32));
    // Enlarged twice, each source pixel becomes a 2 x 2 block: (1, 1) comes from source (0, 0),
    // (2, 1) from (1, 0) and (3, 3) from (1, 1).
    s->StretchDraw(d.get(), TRect{0, 0, 2, 2}, TRect{0, 0, 4, 4}, 2, 2, 0, 0, 1);
    EXPECT_EQ(Px(d.get(), 1, 1), 0xFF0000FFu);
    EXPECT_EQ(Px(d.get(), 2, 1), 0xFF00FF00u);
    EXPECT_EQ(Px(d.get(), 3, 3), 0xFFFFFFFFu);
    // Linear enlargement: repeating the edges keeps the edge pixels opaque,
    // zero padding darkens them.
    Own<TDIB> white(Make(4, 4, 32, true, 0xFFFFFFFF));
    Own<TDIB> a(Make(8, 8, 32)), b(Make(8, 8, 32));
    white->StretchDraw(a.get(), TRect{0, 0, 4, 4}, TRect{0, 0, 8, 8}, 2, 2, 0, 0, 2 | 0x20000);
    white->StretchDraw(b.get(), TRect{0, 0, 4, 4}, TRect{0, 0, 8, 8}, 2, 2, 0, 0, 2 | 0x10000);
    EXPECT_EQ(Px(a.get(), 0, 0), 0xFFFFFFFFu);
    EXPECT_LT(Px(b.get(), 0, 0) >> 24, 255u);
    // An inner pixel has real neighbours on all sides, so the padding does not reach it.
    EXPECT_EQ(Px(b.get(), 4, 4), 0xFFFFFFFFu);
    // Lanczos keeps premultiplied pixels valid.
    Own<TDIB> edge(Make(8, 1, 32));
    for (Int32 x = 4; x < 8; ++x) edge->PlotPixel(x, 0, 0xFFFFFFFF);
    Own<TDIB> big(Make(24, 3, 32));
    // The source is a hard edge from clear to opaque white, where a filter with negative weights
    // overshoots the most.
    edge->StretchDraw(big.get(), TRect{0, 0, 8, 1}, TRect{0, 0, 24, 3}, 3, 3, 0, 0, 16 | 0x20000);
    for (Int32 x = 0; x < 24; ++x) {
        const TPixel p = Px(big.get(), x, 1);
        // Colour above alpha is not a valid premultiplied value, and overshoot not limited per
        // pixel would produce it.
        ASSERT_LE(p & 255, p >> 24) << x;
    }
}

TEST_F(DIBCopy, StripsRescaleByDPI) {
    Own<TDIBmp> s(New<TDIBmp>(64, 16, 32, true));
    s->SetILCount(4);
    for (Int32 f = 0; f < 4; ++f) s->FillRect(s->FrameRect(f), 0xFF000000u + f * 0x40, 256);
    // The new strip has no DPI set and counts as 96, so the factor is 144 / 96 = 1.5: 64 x 16
    // becomes 96 x 24 and a frame 24 wide.
    s->SetDPI(144, 0);
    EXPECT_EQ(s->GetWidth(), 96);
    EXPECT_EQ(s->GetHeight(), 24);
    EXPECT_EQ(s->FrameWidth(), 24);
    EXPECT_EQ(s->DPI(), 144);
    // Frames stay apart: each keeps its own colour up to its edges.
    EXPECT_EQ(Px(s.get(), 24, 12), 0xFF000040u);
    // Frame 1 covers columns 24 to 47. Resampling the strip as one picture would mix in the
    // colours of frames 0 and 2 at these edges.
    EXPECT_EQ(Px(s.get(), 47, 0), 0xFF000040u);
    s->SetDPI(96, 0);
    EXPECT_EQ(s->GetWidth(), 64);
    EXPECT_EQ(s->GetHeight(), 16);
    EXPECT_EQ(Px(s.get(), 63, 15), 0xFF0000C0u);
    Own<TDIBmp> w(New<TDIBmp>(64, 16, 32, true));
    // A negative count gives the frame width in pixels: 64 / 16 makes 4 frames. Rescaling must
    // therefore scale the number itself to -32, or the strip would appear to have 8 frames.
    w->SetILCount(-16);
    w->RescaleUniform(2, 0);
    EXPECT_EQ(w->ILCount, -32);
    EXPECT_EQ(w->FrameCount(), 4);
    Own<TDIBmp> n(New<TDIBmp>(6, 6, 8, true));
    n->RescaleUniform(2, 1); // nearest keeps 8 bits and does not overrun
    EXPECT_EQ(n->GetWidth(), 12);
    EXPECT_EQ(n->BitCount(), 8);
    Own<TDIBmp> h(New<TDIBmp>(6, 6, 16, true));
    h->RescaleUniform(2, 1);
    // 16-bit strips come out at 24 bits even with nearest, while the 8-bit one above keeps its
    // depth and so its colour table indexes.
    EXPECT_EQ(h->BitCount(), 24);
    EXPECT_EQ(h->GetWidth(), 12);
    // A scale past the size limit is refused for a strip as for a single
    // picture, and the bitmap keeps its size.
    Own<TDIBmp> big(New<TDIBmp>(64, 16, 32, true));
    big->SetILCount(4);
    EXPECT_THROW(big->RescaleUniform(1e9, 0), EInvalidGraphic);
    EXPECT_EQ(big->GetWidth(), 64);
    EXPECT_EQ(big->GetHeight(), 16);
}

TEST_F(DIBCopy, FrameBoundsAndDrawModes) {
    Own<TDIBmp> s(New<TDIBmp>(64, 16, 32, true));
    s->SetILCount(4);
    EXPECT_EQ(s->FrameRect(2), (TRect{32, 0, 48, 16}));
    s->SetILCount(-16);
    EXPECT_EQ(s->FrameCount(), 4);
    EXPECT_EQ(s->FrameRect(3).Left, 48);
    Int32 l, t, w, h;
    // A negative index is taken as a pixel offset, so -5 starts at column 5.
    s->FrameBounds(-5, l, t, w, h);
    EXPECT_EQ(l, 5);
    // Extreme counts and indexes, as a stored strip may carry, stay inside the bitmap.
    s->SetILCount(INT32_MIN);
    EXPECT_EQ(s->FrameCount(), 0);
    EXPECT_EQ(s->FrameRect(0), (TRect{0, 0, 64, 16}));
    s->FrameBounds(INT32_MIN, l, t, w, h);
    // The offset is held at the right edge, 64, which leaves a width of 0.
    EXPECT_EQ(l, 64);
    EXPECT_EQ(w, 0);
    Own<TDIBmp> odd(New<TDIBmp>(10, 4, 32, true));
    odd->SetILCount(3);
    // Two thirds of 10 is 6.67, so the last frame starts at column 7 and ends at the edge.
    EXPECT_EQ(odd->FrameRect(2), (TRect{7, 0, 10, 4})); // kept inside the bitmap
    EXPECT_EQ(odd->FrameRect(9), odd->FrameRect(2));     // never past the last frame
    odd->SetILCount(0);
    EXPECT_EQ(odd->FrameRect(0), (TRect{0, 0, 10, 4}));
    Own<TDIBmp> a(New<TDIBmp>(2, 2, 32, true));
    a->FillRect(TRect{0, 0, 2, 2}, 0x00000000, 256);
    Own<TDIB> d(Make(2, 2, 32, true, 0xFF123456));
    a->DrawMode = dmAlphaBlend;
    // With alpha blending a clear source leaves the ground as it was; with dmBlend below the same
    // pixels replace it, alpha included.
    a->DrawTo(d.get(), 0, 0, TRect{0, 0, 2, 2});
    EXPECT_EQ(Px(d.get(), 0, 0), 0xFF123456u);
    a->DrawMode = dmBlend;
    a->DrawTo(d.get(), 0, 0, TRect{0, 0, 2, 2});
    EXPECT_EQ(Px(d.get(), 0, 0), 0u);
    Own<TDIBmpList> list(New<TDIBmpList>(nullptr));
    Own<TDIBmp> g(New<TDIBmp>(48, 16, 32, true));
    g->SetILCount(3);
    list->SetGlyph(g.get());
    // The list takes its size from one frame, 48 / 3 = 16, and not from the whole strip.
    EXPECT_EQ(list->DefaultWidth, 16);
    EXPECT_EQ(list->DefaultHeight, 16);
}

TEST_F(DIBCopy, PerspectiveWarpAndBlurs) {
    Own<TDIB> s(Make(8, 8, 32));
    for (Int32 y = 0; y < 8; ++y)
        for (Int32 x = 0; x < 8; ++x) s->PlotPixel(x, y, 0xFF000000u | (x * 30) << 8 | y * 30);
    Own<TDIB> d(Make(8, 8, 32));
    // The corners are the centres of the outer pixels, hence 7 and not 8 for an 8-pixel side.
    // Equal quads give the identity, so pixels must come through unchanged.
    const double q[4][2] = {{0, 0}, {7, 0}, {7, 7}, {0, 7}};
    s->DrawPerspective(d.get(), TRect{0, 0, 8, 8}, TRect{0, 0, 8, 8}, q, q, 2);
    EXPECT_EQ(Px(d.get(), 5, 3), Px(s.get(), 5, 3));
    const double half[4][2] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
    Own<TDIB> e(Make(8, 8, 32));
    // Source corner 7 lands on 3, so (3, 3) shows source (7, 7). Pixel (5, 5) lies outside the
    // target quad and is not written.
    s->DrawPerspective(e.get(), TRect{0, 0, 8, 8}, TRect{0, 0, 8, 8}, q, half, 1);
    EXPECT_EQ(Px(e.get(), 5, 5), 0u);
    EXPECT_EQ(Px(e.get(), 3, 3), Px(s.get(), 7, 7));
    // BlurRect with a 3 x 3 mask and anchor (1, 1) changes the inner 8 x 8 only.
    Own<TDIB> b(Make(10, 10, 32));
    // On a checkerboard a 3 x 3 mean differs from its centre everywhere: a white centre has 5
    // white of 9 and gives about 142, a black one has 4 and gives about 113.
    for (Int32 y = 0; y < 10; ++y)
        for (Int32 x = 0; x < 10; ++x) b->PlotPixel(x, y, ((x + y) & 1) ? 0xFFFFFFFF : 0xFF000000);
    Own<TDIB> ref(Make(10, 10, 32));
    b->CopyRectTo(ref.get(), 0, 0, TRect{0, 0, 10, 10});
    // The mask reaches one pixel to each side of the anchor, so the outermost ring has no full
    // window and has to keep its values.
    b->BlurRect(TRect{0, 0, 10, 10}, TPoint{3, 3}, TPoint{1, 1});
    for (Int32 y = 0; y < 10; ++y)
        for (Int32 x = 0; x < 10; ++x) {
            const bool edge = x == 0 || y == 0 || x == 9 || y == 9;
            if (edge) ASSERT_EQ(Px(b.get(), x, y), Px(ref.get(), x, y));
            else ASSERT_NE(Px(b.get(), x, y), Px(ref.get(), x, y));
        }
    b->BlurRect(TRect{5, 5, 12, 12}, TPoint{3, 3}, TPoint{1, 1}); // outside the bitmap: nothing
    Own<TDIB> c(Make(6, 6, 32, true, 0xFFFFFFFF)), o(Make(6, 6, 32));
    c->DrawBlurred(o.get(), 0, 0, TRect{0, 0, 6, 6}, TPoint{3, 3}, ippBorderConst);
    // Two pixels in from the corner the window lies fully inside the white bitmap, so the border
    // value plays no part.
    EXPECT_EQ(Px(o.get(), 2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(Px(o.get(), 0, 0) & 255, 113u); // four of nine inside: 255 * 4 / 9
    c->DrawBlurred(o.get(), 2, 2, TRect{0, 0, 6, 6}, TPoint{3, 3}, ippBorderConst); // would not fit: nothing
    EXPECT_EQ(Px(o.get(), 0, 0) & 255, 113u);
}

TEST_F(DIBCopy, DrawBlurredInMemoryBorderReadsOnlyTheBitmap) {
    // A 4 x 4 bitmap of zeros inside a larger buffer of 0xFF bytes: an
    // in-memory border may use the bitmap's own pixels around SrcRect but
    // nothing beyond its edges.
    std::vector<Cardinal> buffer(8 * 8, 0xFFFFFFFFu);
    // The bitmap is zero and everything around it is 0xFF, so one byte read past an edge would
    // make a blurred result non-zero.
    for (Int32 y = 2; y < 6; ++y)
        for (Int32 x = 2; x < 6; ++x) buffer[size_t(y) * 8 + x] = 0;
    Own<TDIB> s(New<TDIB>(TDIBOnBuffer{}, &buffer[2 * 8 + 2], 4, 4, Int64(8 * 4), 32));
    Own<TDIB> o(Make(4, 4, 32, true, 0x77777777));
    // A full-size source rectangle needs column and row -1 for its first window. These lie outside
    // the bitmap, so the whole call is refused and the 0x77 filler stays.
    s->DrawBlurred(o.get(), 0, 0, TRect{0, 0, 4, 4}, TPoint{3, 3}, ippBorderInMem); // edges: nothing
    EXPECT_EQ(Px(o.get(), 0, 0), 0x77777777u);
    EXPECT_EQ(Px(o.get(), 3, 3), 0x77777777u);
    // The windows around (1, 1) to (2, 2) cover 0 to 3, exactly the bitmap. The 2 x 2 result goes
    // to (0, 0) to (1, 1), and (2, 2) keeps the filler.
    s->DrawBlurred(o.get(), 0, 0, TRect{1, 1, 3, 3}, TPoint{3, 3}, ippBorderInMem); // windows inside
    EXPECT_EQ(Px(o.get(), 0, 0), 0u);
    EXPECT_EQ(Px(o.get(), 1, 1), 0u);
    EXPECT_EQ(Px(o.get(), 2, 2), 0x77777777u);
}

TEST_F(DIBCopy, PrimitivesFollowTheOriginAndSkipOtherDepths) {
    Own<TDIB> d(Make(10, 10, 32));
    d->MoveOrigin(5, 5, 0);
    // Drawn at (0, 0) with the origin at (5, 5), so the pixel turns up at (5, 5) once the origin
    // is back.
    d->FillRect(TRect{0, 0, 1, 1}, 0xFFFFFFFF, 256);
    d->MoveOrigin(-5, -5, 0);
    EXPECT_EQ(Px(d.get(), 5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(Px(d.get(), 4, 4), 0u);
    Own<TDIB> p(New<TDIB>(8, 8, 8, true));
    std::memset(p->Bits(), 0, size_t(p->ImageSize())); // a memory-only block starts uncleared
    p->FillRect(TRect{0, 0, 8, 8}, 0xFFFFFFFF, 256);
    p->Disc(4, 4, 0, 3, 0xFFFFFFFF, 1);
    p->LineAA(0, 0, 8, 8, 1, 0xFFFFFFFF, 0, 1);
    p->DrawWaveColumn(2, 0, 0, 8, 8, 0xFFFFFFFF, 0, 256);
    // The fill, the disc and the diagonal line would each cover this pixel if they took the 8-bit
    // bitmap for a 32-bit one of the same size.
    EXPECT_EQ(p->PixelAddress(3, 3)[0], 0);
}

TEST_F(DIBCopy, StripClassRegisteredForTheClipboardFormat) {
    RegisterDIBPictureFormats();
    EXPECT_TRUE(TPicture::SupportsClipboardFormat(CF_DIB));
    // Two registrations share the format and the extension, and unregistering has to take both
    // away.
    EXPECT_EQ(TPicture::RegistrationCount(CF_DIB, L"dib"), 2);
    UnregisterDIBPictureFormats();
    EXPECT_FALSE(TPicture::SupportsClipboardFormat(CF_DIB));
    EXPECT_EQ(TPicture::RegistrationCount(CF_DIB, L"dib"), 0);
}

TEST_F(DIBCopy, DrawOntoACanvasAndPaletteCopiesThroughGDI) {
    // Both states have to give the same picture, though a memory-only source has no device context
    // to copy from.
    for (bool memoryOnly : {true, false}) {
        Own<TDIB> s(Make(4, 4, 32, memoryOnly));
        for (Int32 y = 0; y < 4; ++y)
            for (Int32 x = 0; x < 4; ++x) s->PlotPixel(x, y, 0xFF000000u | (y << 16) | (x << 8));
        Own<TDIB> d(Make(8, 8, 32, false));
        // The 4 x 4 target rectangle matches the source, so nothing is scaled: (5, 6) is source
        // (3, 3), with 3 in red for the row and 3 in green for the column.
        s->Draw(d->Canvas(), TRect{2, 3, 6, 7});
        GdiFlush();
        EXPECT_EQ(Px(d.get(), 2, 3) & 0xFFFFFF, 0x000000u) << memoryOnly;
        EXPECT_EQ(Px(d.get(), 5, 6) & 0xFFFFFF, 0x030300u) << memoryOnly;
        EXPECT_EQ(Px(d.get(), 1, 3), 0u);
    }
    // An 8-bit source reaches a 24-bit DIB section through its colour table.
    Own<TDIB> p(New<TDIB>(4, 2, 8, true));
    Cardinal table[256] = {};
    table[1] = 0x00336699;
    p->SetColorTable(table);
    // Odd columns hold index 1 and even ones index 0, so (1, 1) must come out as the table colour
    // 0x336699 and (2, 1) as black.
    for (Int32 x = 0; x < 4; ++x) p->PixelAddress(x, 0)[0] = p->PixelAddress(x, 1)[0] = Byte(x & 1);
    // A section this time, so that GDI has a device context to draw the indexed pixels into.
    Own<TDIB> d24(Make(4, 2, 24, false));
    p->CopyRectTo(d24.get(), 0, 0, TRect{0, 0, 4, 2});
    EXPECT_EQ(Px(d24.get(), 1, 1), 0x336699u);
    EXPECT_EQ(Px(d24.get(), 2, 1), 0u);
}
