// The spectrogram as the window's own paint handler shows it, through the
// paint message of the shown window: a picture of opaque, clear and
// translucent columns, split at the write column, comes out exactly as the
// system's per-pixel alpha blend of the whole picture over the static layer
// gives it, whichever of its columns the paint copies, skips or blends, by
// the system or by our own rows.
#include <random>

#include "OSDWindowKit.h"

namespace {
TPixel PixelAt(TDIB* B, Int32 X, Int32 Y) { return reinterpret_cast<const TPixel*>(B->ScanLine(Y))[X]; }

// Premultiplied colour c at alpha a.
TPixel Premul(Cardinal c, Cardinal a) {
    TPixel v = a << 24;
    for (Int32 i = 0; i < 3; ++i) v |= (((c >> (8 * i)) & 255) * a / 255) << (8 * i);
    return v;
}
} // namespace

TEST_F(OSDWindowTest, SpectrogramPaintedAsTheSystemBlendsIt) {
    MakeWindowed(vmSpectrum);
    TSynthOSDForm* w = Editor->Window;
    w->FReflection = 0;
    Editor->Painter = [](TSynthOSDForm* F) { F->FormPaint(F); };
    w->ShowLayered();
    Host->Pump();
    TDIB* pic = w->FSpectroDIB;
    ASSERT_NE(pic, nullptr);
    const Int32 pw = pic->GetWidth(), ph = pic->GetHeight();
    ASSERT_GT(pw, 120);
    // Translucent pixels only in picture columns [a, b), clear and opaque
    // pixels everywhere: a write column inside the translucent band (the
    // first case, on the picture still in plain memory before any blend gave
    // it a device context), one right of it, none and all translucent.
    // The last case holds invalid pixels too, colour above alpha.
    struct Case {
        Int32 A, B, Column;
        bool Invalid;
    } cases[] = {{50, 90, 70, false}, {50, 90, 100, false}, {0, 0, 30, false}, {0, pw, 0, false}, {0, pw, 11, true}};
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        for (Int32 y = 0; y < ph; ++y)
            for (Int32 x = 0; x < pw; ++x) {
                const Cardinal r = rng();
                Cardinal a = (r >> 24) % 3 == 0 ? 0u : 255u;
                if (x >= c.A && x < c.B && (r & 1)) a = 1 + (r >> 8) % 254;
                TPixel p = a ? Premul(r, a) : 0;
                if (c.Invalid && (r >> 4) % 4 == 0) p = rng();
                reinterpret_cast<TPixel*>(pic->ScanLine(y))[x] = p;
            }
        w->FSpectroColumn = c.Column;
        w->InvalidateRect(w->FViewRect);
        UpdateWindow(w->Handle());
        TDIB* bb = w->BackBuffer();
        // What the system's blend makes of the two pieces over the layer.
        TOwned<TDIBmp> want(New<TDIBmp>());
        want->ToDIBSection();
        want->SetSize(bb->GetWidth(), bb->GetHeight(), 32);
        w->FBackDIB->CopyRectTo(want.get(), 0, 0, w->FBackDIB->BoundsRect());
        const TRect v = w->FViewRect;
        if (c.Column < pw) pic->AlphaBlendToDC(want->DC(), v.Left, v.Top, MakeRect(c.Column, 0, pw, ph), 255);
        if (c.Column > 0) pic->AlphaBlendToDC(want->DC(), v.Left + pw - c.Column, v.Top, MakeRect(0, 0, c.Column, ph), 255);
        GdiFlush();
        Int32 differ = 0;
        for (Int32 y = v.Top; y < v.Bottom; ++y)
            for (Int32 x = v.Left; x < v.Right; ++x) differ += PixelAt(bb, x, y) != PixelAt(want.get(), x, y);
        EXPECT_EQ(differ, 0) << c.A << ".." << c.B << " at column " << c.Column;
    }
}
