// The units the visualisation window's form tests rest on: the layered
// forms, the system helpers, the primitive library, the window framework
// and the plug-in's own start-up.
#pragma once

#include <gtest/gtest.h>

#include "../../framework/tests/LayeredTestKit.h"
#include "NativeVantorPlug.h"

namespace lctest {
class TOSDEnvironment : public TLayeredFormTestEnvironment {
  public:
    void SetUp() override {
        TLayeredFormTestEnvironment::SetUp();
        NativeVantorPlugInit();
    }
    void TearDown() override {
        NativeVantorPlugDone();
        TLayeredFormTestEnvironment::TearDown();
    }
};
} // namespace lctest
