// The effect instance with a real visualisation window (WindowEditor.h),
// and a fixture that starts the units both rest on.
#pragma once

#include "../../framework/tests/LayeredTestKit.h"
#include "../../host/tests/PlugTestKit.h"
#include "WindowEditor.h"
#include "WPControl.h"

// The layered windows' units on top of the instance's.
class OSDWindowTest : public TestPlugTest {
  protected:
    static void SetUpTestSuite() {
        TestPlugTest::SetUpTestSuite();
        Layered.SetUp();
        WPControlInit();
    }
    static void TearDownTestSuite() {
        Layered.TearDown();
        TestPlugTest::TearDownTestSuite();
    }
    // An instance at 44100 Hz whose window shows View.
    TTestPlug* MakeWindowed(Int32 View = 0) {
        Editor = new TWindowEditor;
        TTestPlug* p = Make(0x77, Editor);
        p->HostCommand(PC_SampleRate, 0, 44100);
        p->SetViewMode(View);
        return p;
    }
    TWindowEditor* Editor = nullptr;
    static inline lctest::TLayeredTestEnvironment Layered;
};
