// The views painted into a back buffer from states the test sets, checked
// by pixels against a ground colour.
#include "SynthOSDViews.h"

#include <gtest/gtest.h>

#include "DSP_IPP.h"

#include <string>

namespace {
class TOSDViewsEnvironment : public testing::Environment {
  public:
    void SetUp() override { ASSERT_TRUE(LoadIPP()); }
};
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new TOSDViewsEnvironment);

TPixel PixelAt(TDIB* B, Int32 X, Int32 Y) { return reinterpret_cast<const TPixel*>(B->ScanLine(Y))[X]; }

constexpr TPixel kGround = 0xFF202020;
constexpr TPixel kLeftBar = 0xFF0000FF, kRightBar = 0xFF00FF00;
} // namespace

TEST(SynthOSDViews, MeterBarTopsAndHoldLines) {
    // A 100-row picture: left half blue, right half green; the back buffer
    // grey with the view starting at row 10.
    const Int32 h = 100, w = 6, top = 10;
    TDIB* meter = New<TDIB>();
    meter->SetSize(2 * w, h, 32);
    meter->FillRect(MakeRect(0, 0, w, h), kLeftBar, 256);
    meter->FillRect(MakeRect(w, 0, 2 * w, h), kRightBar, 256);
    TDIB* back = New<TDIB>();
    back->SetSize(40, h + 2 * top, 32);
    struct Case {
        const char* Name;
        Int32 Channel;
        Single Level, Hold;
        Int32 BarTop; // first lit row of the bar, h for none
        Int32 HoldRow; // -1 for no separate line
    } cases[] = {
        {"bar only", 0, 0.5f, 0, 50, -1},
        {"hold far above", 1, 0.5f, 0.8f, 50, 20},
        {"hold three rows above", 0, 0.5f, 0.53f, 50, 47},
        {"hold two rows above extends", 0, 0.5f, 0.52f, 48, -1},
        {"hold below draws nothing extra", 1, 0.5f, 0.3f, 50, -1},
        {"silent", 0, 0, 0, 100, -1},
        {"above the top is held at the top", 0, 1.7f, 2.5f, 0, -1},
        {"negative levels draw nothing", 1, -0.5f, -1, 100, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        back->FillRect(MakeRect(0, 0, 40, h + 2 * top), kGround, 256);
        const Int32 x = 17;
        OSDPaintMeterBar(back, meter, c.Channel, w, x, top, c.Level, c.Hold, 2);
        const TPixel lit = c.Channel ? kRightBar : kLeftBar;
        for (Int32 y = 0; y < h + 2 * top; ++y) {
            const Int32 r = y - top;
            const bool on = (r >= c.BarTop && r < h) || (c.HoldRow >= 0 && r >= c.HoldRow && r < c.HoldRow + 2);
            EXPECT_EQ(PixelAt(back, x, y), on ? lit : kGround) << "row " << y;
            EXPECT_EQ(PixelAt(back, x + w - 1, y), on ? lit : kGround) << "row " << y;
            EXPECT_EQ(PixelAt(back, x - 1, y), kGround);
            EXPECT_EQ(PixelAt(back, x + w, y), kGround);
        }
    }
    // No picture or no bar width: nothing drawn.
    back->FillRect(MakeRect(0, 0, 40, h + 2 * top), kGround, 256);
    OSDPaintMeterBar(back, nullptr, 0, w, 17, top, 1, 1, 2);
    OSDPaintMeterBar(back, meter, 0, 0, 17, top, 1, 1, 2);
    for (Int32 y = 0; y < h + 2 * top; ++y) EXPECT_EQ(PixelAt(back, 17, y), kGround);
    back->Free();
    meter->Free();
}
