// What the form tests share: the work areas the position limits keep the
// forms in, and a pump for the messages a show or a move leaves behind.
#pragma once

#include "PaintRootKit.h"
#include "WPControl.h"

namespace lctest {

struct WorkAreasEnvironment : testing::Environment {
    void SetUp() override { WPControlInit(); }
};

inline void PumpMessages() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

} // namespace lctest
