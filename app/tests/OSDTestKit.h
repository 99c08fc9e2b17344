// The units the visualisation window's form tests rest on: the layered
// forms, the system helpers, the primitive library, the window framework
// and the plug-in's own start-up.
#pragma once

#include <gtest/gtest.h>

#include "../../framework/tests/LayeredTestKit.h"
#include "DSP_IPP.h"
#include "NativeVantorPlug.h"
#include "QuickSysUtils.h"
#include "WPControl.h"

namespace lctest {
class TOSDEnvironment : public TLayeredTestEnvironment {
  public:
    void SetUp() override {
        TLayeredTestEnvironment::SetUp();
        QuickSysUtilsInit();
        ASSERT_TRUE(LoadIPP());
        WPControlInit();
        NativeVantorPlugInit();
    }
    void TearDown() override {
        NativeVantorPlugDone();
        QuickSysUtilsDone();
        TLayeredTestEnvironment::TearDown();
    }
};
} // namespace lctest
