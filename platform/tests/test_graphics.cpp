/*
 * Draws into small bitmaps and reads single pixels back to check copying and stretching, then
 * checks the registration of picture formats. Sources are freed or cleared before their copies are
 * inspected, which shows that the copies stand alone. MakeBitmap is the factory under which the
 * formats are registered and removed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Graphics.h"

namespace {
TGraphic* MakeBitmap() {
    return New<TBitmap>();
}

Cardinal PixelOf(TBitmap* b, Int32 x, Int32 y) {
    return static_cast<Cardinal>(GetPixel(b->Canvas()->Handle(), x, y));
}
} // namespace

TEST(Graphics, BitmapCanvasAndCopies) {
    TBitmap* a = New<TBitmap>();
    a->SetSize(5, 4);
    EXPECT_EQ(a->Width(), 5);
    EXPECT_EQ(a->Height(), 4);
    int changes = 0;
    struct Counter {
        int* n;
        void Hit(TObject*) { ++*n; }
    } counter{&changes};
    a->Canvas()->OnChanging = TNotifyEvent(&counter, &Counter::Hit);
    a->Canvas()->Brush()->SetColor(0x0000FF);
    a->Canvas()->FillRect(TRect{1, 1, 3, 3});
    // Changing the brush colour does not raise OnChanging; the one fill does.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(PixelOf(a, 1, 1), 0x0000FFu);
    EXPECT_EQ(PixelOf(a, 0, 0), 0u);

    TBitmap* b = New<TBitmap>();
    b->Assign(a);
    EXPECT_EQ(b->Width(), 5);
    EXPECT_EQ(PixelOf(b, 2, 2), 0x0000FFu);
    a->Free();
    EXPECT_EQ(PixelOf(b, 2, 2), 0x0000FFu);

    // Drawing one bitmap onto another's canvas, stretched.
    TBitmap* c = New<TBitmap>();
    c->SetSize(10, 8);
    c->Canvas()->StretchDraw(TRect{0, 0, 10, 8}, b);
    // Stretching 5 by 4 to 10 by 8 doubles both axes, so 4,4 comes from the painted pixel 2,2.
    EXPECT_EQ(PixelOf(c, 4, 4), 0x0000FFu);
    EXPECT_EQ(PixelOf(c, 0, 0), 0u);
    b->Free();
    c->Free();
}

TEST(Graphics, PictureFormatsAndAssign) {
    TPicture::RegisterFileFormat(L".TSTBMP", L"Test bitmap", MakeBitmap);
    TPicture* p = New<TPicture>();
    EXPECT_THROW(p->LoadFromFile(L"missing.unknownext"), EInvalidGraphic);
    EXPECT_FALSE(TPicture::SupportsClipboardFormat(0x7777));
    TPicture::RegisterClipboardFormat(0x7777, MakeBitmap);
    EXPECT_TRUE(TPicture::SupportsClipboardFormat(0x7777));
    // Removing the factory also drops the clipboard format registered with it.
    TPicture::UnregisterGraphicClass(MakeBitmap);
    EXPECT_FALSE(TPicture::SupportsClipboardFormat(0x7777));

    TBitmap* g = New<TBitmap>();
    g->SetSize(3, 2);
    p->SetGraphic(g);
    TPicture* q = New<TPicture>();
    q->Assign(p);
    ASSERT_NE(q->Graphic(), nullptr);
    // Assign gives the second picture a graphic object of its own.
    EXPECT_NE(q->Graphic(), p->Graphic());
    EXPECT_EQ(q->Graphic()->Width(), 3);
    p->Assign(nullptr);
    EXPECT_EQ(p->Graphic(), nullptr);
    p->Free();
    q->Free();
}
