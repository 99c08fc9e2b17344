// The audio thread's real-time rules hold with the window live: while the
// GUI thread reconfigures, updates, paints and pushes the window and hands
// the host its picture, the audio thread allocates nothing in steady state
// and waits for no lock but the monitor's.
#include "OSDWindowKit.h"

TEST_F(OSDWindowTest, RealTimeAudioWhileTheWindowIsPaintedAndPictured) {
    TTestPlug* p = MakeWindowed();
    Editor->Window->ShowLayered();
    Host->Pump();
    const Int64 paints = OSDPaintTiming.Calls;
    testhost::THostImageBuffer picture(300, 120);
    Int32 pictures = 0;
    CheckRealTimeWhileTheGuiReconfigures(p, [&](int Step) {
        if (Step % 25) return;
        picture.Record.WrittenWidth = 0;
        p->HostCommand(35, 0, TPlugValue(picture.Value()));
        pictures += picture.Record.WrittenWidth > 0;
    });
    EXPECT_GT(OSDPaintTiming.Calls, paints);
    EXPECT_GT(pictures, 0);
}
