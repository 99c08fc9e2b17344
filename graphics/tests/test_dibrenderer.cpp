#include <gtest/gtest.h>

#include <cstring>

#include "DIB.h"
#include "DSP_IPP.h"
#include "quorin/IAggRenderer.h"

class DIBRenderer : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(LoadIPP());
        LookUpRendererFactory();
        ASSERT_TRUE(RendererFactoryFound());
    }
};

namespace {
// Pixel (x, y) of the store, whatever the drawing origin.
Cardinal Px(TDIB* d, Int32 x, Int32 y) {
    Cardinal v;
    std::memcpy(&v, d->Image()->Bits() + y * d->Stride() + 4 * x, 4);
    return v;
}
} // namespace

TEST_F(DIBRenderer, DrawsThroughOriginAndClip) {
    TDIB* d = New<TDIB>(8, 8, 32, true);
    std::memset(d->Bits(), 0, size_t(d->ImageSize()));
    d->MoveOrigin(2, 2, 0);
    d->SetClipRect(TRect{0, 0, 3, 3}, 1);
    IAggRenderer* r = d->Renderer();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(d->Renderer(), r); // made once
    d->SyncRenderer();
    r->SetFillColor(0xFF0000FF); // opaque red, red in the low byte
    r->FillRect(-100, -100, 100, 100);
    EXPECT_EQ(Px(d, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(Px(d, 4, 4), 0xFFFF0000u);
    EXPECT_EQ(Px(d, 1, 2), 0u);
    EXPECT_EQ(Px(d, 5, 5), 0u);
    // A new store is attached again, with the whole bitmap as clip.
    d->SetSize(3, 3, 32);
    std::memset(d->Image()->Bits(), 0, size_t(d->ImageSize()));
    d->MoveOrigin(-2, -2, 1);
    r->FillRect(0, 0, 1, 1);
    EXPECT_EQ(Px(d, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Px(d, 1, 0), 0u);
    d->FreeRenderer();
    EXPECT_EQ(d->RendererIfMade(), nullptr);
    d->Free();
}

TEST_F(DIBRenderer, OtherDepthsGetNoBuffer) {
    TDIB* d = New<TDIB>(4, 4, 24, true);
    std::memset(d->Bits(), 0, size_t(d->ImageSize()));
    IAggRenderer* r = d->Renderer();
    ASSERT_NE(r, nullptr);
    r->SetFillColor(0xFFFFFFFF);
    r->FillRect(0, 0, 4, 4);
    for (Int32 i = 0; i < d->ImageSize(); ++i)
        ASSERT_EQ(d->Bits()[i], 0);
    d->Free(); // frees the renderer too
}

TEST_F(DIBRenderer, ScratchBitmapWithARendererSurvivesReuse) {
    // A borrower moves the origin and draws; the free bitmap's marked clip
    // must not reach the renderer's box arithmetic when its pixels come back.
    TDIB* d = GetScratchDIB(6, 6, true);
    d->MoveOrigin(5, 5, 1);
    ASSERT_NE(d->Renderer(), nullptr);
    ReleaseScratchDIB(d);
    TDIB* e = GetScratchDIB(6, 6, true);
    ASSERT_EQ(e, d);
    std::memset(e->Image()->Bits(), 0, size_t(e->ImageSize()));
    e->SyncRenderer();
    e->Renderer()->SetFillColor(0xFFFFFFFFu);
    e->Renderer()->FillRect(0, 0, 6, 6);
    EXPECT_EQ(Px(e, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Px(e, 5, 5), 0xFFFFFFFFu);
    ReleaseScratchDIB(e);
}
