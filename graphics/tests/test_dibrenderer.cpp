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
